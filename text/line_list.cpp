#include "text/line_list.h"

namespace krt {

LineList LinesFromBytes(std::string_view bytes) {
    LineList list;
    std::size_t start = 0, i = 0, n = bytes.size();
    while (i < n) {
        char c = bytes[i];
        if (c == '\r' || c == '\n') {
            list.add(std::string(bytes.substr(start, i - start)));
            if (c == '\r' && i + 1 < n && bytes[i + 1] == '\n')
                ++i;
            start = ++i;
        } else {
            ++i;
        }
    }
    if (start < n)
        list.add(std::string(bytes.substr(start)));
    return list;
}

std::string LinesToBytes(const LineList& list) {
    std::size_t total = 0;
    for (const auto& line : list.lines())
        total += line.size() + 2;
    std::string out;
    out.reserve(total);
    for (const auto& line : list.lines()) {
        out += line;
        out += "\r\n";
    }
    return out;
}

} // namespace krt
