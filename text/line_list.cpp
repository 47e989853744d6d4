#include "text/line_list.h"

#include <cstring>

namespace krt {

LineList::LineList(std::initializer_list<std::string_view> lines) {
    std::size_t bytes = 0;
    for (std::string_view line : lines)
        bytes += line.size();
    reserve(lines.size(), bytes);
    for (std::string_view line : lines)
        add(line);
}

LineList::LineList(const std::vector<std::string>& lines) {
    std::size_t bytes = 0;
    for (const std::string& line : lines)
        bytes += line.size();
    reserve(lines.size(), bytes);
    for (const std::string& line : lines)
        add(line);
}

void LineList::put(int i, std::string_view line) {
    Span& s = spans_[static_cast<std::size_t>(i)];
    if (line.size() <= s.size) {
        // In place; the new text may be a view of this very buffer, even of the line itself.
        std::memmove(bytes_.data() + s.from, line.data(), line.size());
        unused_ += s.size - line.size();
        s.size = line.size();
    } else {
        const std::size_t from = bytes_.size();
        bytes_.append(line); // copes with a view of this buffer
        unused_ += s.size;
        s = {from, line.size()};
    }
    compactIfSparse();
}

void LineList::remove(int i) {
    unused_ += spans_[static_cast<std::size_t>(i)].size;
    spans_.erase(spans_.begin() + i);
    compactIfSparse();
}

void LineList::append(const LineList& other) {
    if (&other == this) {
        const LineList copy = other;
        append(copy);
        return;
    }
    spans_.reserve(spans_.size() + other.spans_.size());
    bytes_.reserve(bytes_.size() + other.textBytes());
    for (std::size_t k = 0; k < other.spans_.size(); ++k)
        add(other.at(k));
}

void LineList::replace(int at, int count, const LineList& incoming) {
    if (&incoming == this) {
        const LineList copy = incoming;
        replace(at, count, copy);
        return;
    }
    const auto first = spans_.begin() + at;
    const auto last = first + count;
    for (auto it = first; it != last; ++it)
        unused_ += it->size;
    // The incoming bytes go to the end of the buffer, their spans where the old ones were.
    std::vector<Span> added;
    added.reserve(incoming.spans_.size());
    bytes_.reserve(bytes_.size() + incoming.textBytes());
    for (std::size_t k = 0; k < incoming.spans_.size(); ++k) {
        const std::string_view line = incoming.at(k);
        added.push_back({bytes_.size(), line.size()});
        bytes_.append(line);
    }
    const auto tail = spans_.erase(first, last);
    spans_.insert(tail, added.begin(), added.end());
    compactIfSparse();
}

std::vector<std::string> LineList::toStrings() const {
    std::vector<std::string> out;
    out.reserve(spans_.size());
    for (std::size_t k = 0; k < spans_.size(); ++k)
        out.emplace_back(at(k));
    return out;
}

void LineList::compactIfSparse() {
    // Small lists and lists with few dead bytes are left alone: the copy would cost more than
    // the bytes it gives back.
    constexpr std::size_t kMinUnused = 64 * 1024;
    if (unused_ < kMinUnused || unused_ * 2 < bytes_.size())
        return;
    std::string bytes;
    bytes.reserve(bytes_.size() - unused_);
    for (Span& s : spans_) {
        const std::size_t from = bytes.size();
        bytes.append(bytes_, s.from, s.size);
        s.from = from;
    }
    bytes_.swap(bytes);
    unused_ = 0;
}

bool operator==(const LineList& a, const LineList& b) {
    if (a.spans_.size() != b.spans_.size())
        return false;
    for (std::size_t k = 0; k < a.spans_.size(); ++k)
        if (a.at(k) != b.at(k))
            return false;
    return true;
}

LineList LinesFromBytes(std::string_view bytes) {
    LineList list;
    // A line a few dozen bytes long is the common case; the bytes are at most the file's.
    list.reserve(0, bytes.size());
    std::size_t start = 0, i = 0, n = bytes.size();
    while (i < n) {
        char c = bytes[i];
        if (c == '\r' || c == '\n') {
            list.add(bytes.substr(start, i - start));
            if (c == '\r' && i + 1 < n && bytes[i + 1] == '\n')
                ++i;
            start = ++i;
        } else {
            ++i;
        }
    }
    if (start < n)
        list.add(bytes.substr(start));
    return list;
}

std::string LinesToBytes(const LineList& list) {
    std::string out;
    out.reserve(list.textBytes() + 2 * static_cast<std::size_t>(list.count()));
    for (std::string_view line : list) {
        out += line;
        out += "\r\n";
    }
    return out;
}

} // namespace krt
