#include "text/packed_lines.h"

namespace krt {

PackedLines::PackedLines(std::vector<std::string>::const_iterator first,
                         std::vector<std::string>::const_iterator last) {
    std::size_t size = 0;
    for (auto it = first; it != last; ++it)
        size += it->size();
    bytes_.reserve(size);
    ends_.reserve(static_cast<std::size_t>(last - first));
    for (auto it = first; it != last; ++it) {
        bytes_ += *it;
        ends_.push_back(bytes_.size());
    }
}

PackedLines::PackedLines(const PackedLines& other, std::size_t from, std::size_t to) {
    if (from >= to)
        return;
    const std::size_t start = from == 0 ? 0 : other.ends_[from - 1];
    bytes_.assign(other.bytes_, start, other.ends_[to - 1] - start);
    ends_.reserve(to - from);
    for (std::size_t i = from; i < to; ++i)
        ends_.push_back(other.ends_[i] - start);
}

bool PackedLines::heldBy(const std::vector<std::string>& lines, std::size_t at) const {
    if (at > lines.size() || size() > lines.size() - at)
        return false;
    for (std::size_t i = 0; i < size(); ++i)
        if ((*this)[i] != lines[at + i])
            return false;
    return true;
}

std::vector<std::string> PackedLines::unpack() const {
    std::vector<std::string> lines;
    lines.reserve(size());
    for (std::size_t i = 0; i < size(); ++i)
        lines.emplace_back((*this)[i]);
    return lines;
}

} // namespace krt
