// Fuzz target for the settings file's INI text. The input is a settings file, then (after the
// first NUL byte) a choice of entry and the value to write. Every entry of the program is read
// from the file; one is written; the write must change that one line only (or add the entry,
// or the section and the entry), keep every other line byte for byte, read back as the stored
// value, and leave every other entry reading as before. A whole number written must read back
// as itself.

#include "fuzz/fuzz_check.h"
#include "text/fields.h"
#include "text/ini_text.h"
#include "text/line_list.h"

#include <optional>
#include <string>
#include <string_view>
#include <vector>

using namespace krt;

namespace {

struct Entry {
    const char* section;
    const char* key;
};

// The program's entries, and two spellings that differ in letter case only.
constexpr Entry Entries[] = {
    {"COMMON", "GameName"},     {"COMMON", "GameSize"}, {"COMMON", "Races"},
    {"CLASTER", "ClasterSize"}, {"CLASTER", "HW"},      {"CLASTER", "DW"},
    {"CLASTER", "Normal"},      {"CLASTER", "Big"},     {"CLASTER", "Super"},
    {"CLASTER", "Rich"},        {"CLASTER", "Trash"},   {"WORK", "PixPerYe"},
    {"WORK", "GridSize"},       {"ABOUT", "About"},     {"ABOUT", "Program"},
    {"ABOUT", "Version"},       {"ABOUT", "Author"},    {"ABOUT", "e-mail"},
    {"common", "gamename"},     {" work ", "GRIDSIZE"},
};
constexpr std::size_t EntryCount = sizeof Entries / sizeof Entries[0];

bool SameEntry(const Entry& a, const Entry& b) {
    auto fold = [](std::string_view s) {
        std::string t = TrimBlanks(s);
        for (char& c : t)
            if (c >= 'A' && c <= 'Z')
                c = static_cast<char>(c - 'A' + 'a');
        return t;
    };
    return fold(a.section) == fold(b.section) && fold(a.key) == fold(b.key);
}

std::vector<std::optional<std::string>> ReadAll(const LineList& lines) {
    std::vector<std::optional<std::string>> values;
    for (const Entry& e : Entries)
        values.push_back(FindIniValue(lines, e.section, e.key));
    return values;
}

// What a read gives of a stored value: at most IniValueLimit characters, trimmed.
std::string ReadBack(const std::string& stored) {
    if (stored.size() <= IniValueLimit)
        return stored;
    return TrimBlanks(std::string_view(stored).substr(0, IniValueLimit));
}

// The write changed one line, inserted one, or appended the section (after an empty line).
void CheckOnlyTheEntryChanged(const LineList& before, const LineList& after, const Entry& e,
                              const std::string& stored) {
    const std::vector<std::string> b = before.toStrings();
    const std::vector<std::string> a = after.toStrings();
    std::size_t head = 0;
    while (head < b.size() && head < a.size() && b[head] == a[head])
        ++head;
    std::size_t tail = 0;
    while (tail < b.size() - head && tail < a.size() - head &&
           b[b.size() - 1 - tail] == a[a.size() - 1 - tail])
        ++tail;
    const std::size_t gone = b.size() - head - tail;
    const std::size_t added = a.size() - head - tail;
    const std::string key = TrimBlanks(e.key);
    if (gone == 1) {
        // Rewritten in place: up to and including the "=" as it stood, then the value.
        KRT_CHECK(added == 1);
        const std::size_t eq = b[head].find('=');
        KRT_CHECK(eq != std::string::npos);
        KRT_CHECK(a[head] == b[head].substr(0, eq + 1) + stored);
        return;
    }
    KRT_CHECK(gone == 0);
    if (added == 0)
        return; // rewritten to the very text it had
    if (added == 1) {
        KRT_CHECK(a[head] == key + "=" + stored);
        return;
    }
    // A new section at the end. (An identical line just before the new ones can make the
    // common head reach into them, so the end is compared as a whole.)
    const std::string header = "[" + TrimBlanks(e.section) + "]";
    KRT_CHECK(a.size() == b.size() + 2 || a.size() == b.size() + 3);
    KRT_CHECK(a[a.size() - 1] == key + "=" + stored);
    KRT_CHECK(a[a.size() - 2] == header);
    if (a.size() == b.size() + 3)
        KRT_CHECK(a[b.size()].empty());
    for (std::size_t i = 0; i < b.size(); ++i)
        KRT_CHECK(a[i] == b[i]);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view input(reinterpret_cast<const char*>(data), size);
    const std::size_t nul = input.find('\0');
    const std::string_view file = input.substr(0, nul);
    std::string_view rest =
        nul == std::string_view::npos ? std::string_view() : input.substr(nul + 1);
    const std::size_t pick = rest.empty() ? 0 : static_cast<unsigned char>(rest[0]) % EntryCount;
    const std::string_view value = rest.empty() ? rest : rest.substr(1);
    const Entry& entry = Entries[pick];

    const IniText text = IniFromBytes(file);
    KRT_CHECK(LinesFromBytes(IniToBytes(text)) == text.lines);
    const auto before = ReadAll(text.lines);
    for (const auto& v : before) {
        if (!v)
            continue;
        KRT_CHECK(v->size() <= IniValueLimit);
        KRT_CHECK(TrimBlanks(*v) == *v);
    }

    IniText written = text;
    KRT_CHECK(PutIniValue(written.lines, entry.section, entry.key, value));
    const std::string stored = IniStoredValue(value);
    KRT_CHECK(stored.find_first_of("\r\n") == std::string::npos);
    CheckOnlyTheEntryChanged(text.lines, written.lines, entry, stored);
    // Saved and loaded again, the file holds the same lines.
    KRT_CHECK(IniFromBytes(IniToBytes(written)).lines == written.lines);

    const auto after = ReadAll(written.lines);
    for (std::size_t k = 0; k < EntryCount; ++k) {
        if (SameEntry(Entries[k], entry))
            KRT_CHECK(after[k] == ReadBack(stored));
        else
            KRT_CHECK(after[k] == before[k]);
    }

    // A whole number, as SaveSettings writes the parameters, reads back as itself.
    std::int32_t number = 0;
    for (char c : value.substr(0, 4))
        number = static_cast<std::int32_t>(static_cast<std::uint32_t>(number) << 8 |
                                           static_cast<unsigned char>(c));
    IniText numbered = text;
    KRT_CHECK(PutIniValue(numbered.lines, entry.section, entry.key, PaddedInt(number, 0)));
    const auto read = FindIniValue(numbered.lines, entry.section, entry.key);
    KRT_CHECK(read && TextToInt(*read, number == 0 ? 1 : 0) == number);
    return 0;
}
