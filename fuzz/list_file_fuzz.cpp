// Fuzz target for the list files: any bytes load into lines; saving those lines and loading
// the saved bytes gives the same lines, and saving again gives the same bytes.

#include "fuzz/fuzz_check.h"
#include "text/line_list.h"

#include <string>
#include <string_view>

using namespace krt;

namespace {

// The bytes a save must give for a file that was loaded: every line end (CR, LF or CR LF)
// written as CR LF, and a last line without one given one.
std::string normalised(std::string_view bytes) {
    std::string out;
    for (std::size_t i = 0; i < bytes.size(); ++i) {
        char c = bytes[i];
        if (c == '\r' || c == '\n') {
            out += "\r\n";
            if (c == '\r' && i + 1 < bytes.size() && bytes[i + 1] == '\n')
                ++i;
        } else {
            out += c;
        }
    }
    if (!bytes.empty() && bytes.back() != '\r' && bytes.back() != '\n')
        out += "\r\n";
    return out;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    std::string_view bytes(reinterpret_cast<const char*>(data), size);
    LineList loaded = LinesFromBytes(bytes);
    for (const auto& line : loaded.toStrings())
        KRT_CHECK(line.find_first_of("\r\n") == std::string::npos);
    const std::string saved = LinesToBytes(loaded);
    KRT_CHECK(saved == normalised(bytes));
    LineList reloaded = LinesFromBytes(saved);
    KRT_CHECK(reloaded == loaded);
    KRT_CHECK(LinesToBytes(reloaded) == saved);
    return 0;
}
