#pragma once

// Lines kept in one buffer with the end of each line: a copy of a long list costs one
// allocation and one memcpy-like pass instead of one allocation per line. Lines kept for long
// (an undo step's) can be deflated with zlib to about a quarter of their bytes.

#include "text/line_list.h"

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace krt {

class PackedLines {
  public:
    PackedLines() = default;
    /// The lines [from, to) of a list.
    PackedLines(const LineList& list, std::size_t from, std::size_t to);
    /// Lines [from, to) of other packed lines.
    PackedLines(const PackedLines& other, std::size_t from, std::size_t to);

    std::size_t size() const { return ends_.size(); }
    bool empty() const { return ends_.empty(); }
    /// The lines themselves (operator[], get) are there only while not deflated;
    /// size(), bytes() and unpack() work either way.
    bool isDeflated() const { return deflated_; }
    /// The same lines with their bytes deflated; nothing when zlib cannot (out of memory).
    std::optional<PackedLines> deflatedCopy() const;
    std::string_view operator[](std::size_t i) const {
        const std::size_t from = i == 0 ? 0 : ends_[i - 1];
        return std::string_view(bytes_).substr(from, ends_[i] - from);
    }
    /// The LineList way of asking: count() lines, get(i) for i in [0, count()).
    int count() const { return static_cast<int>(size()); }
    std::string_view get(int i) const { return (*this)[static_cast<std::size_t>(i)]; }
    LineList unpack() const;
    /// Bytes this holds.
    std::size_t bytes() const { return bytes_.capacity() + ends_.capacity() * sizeof(std::size_t); }

  private:
    std::string bytes_; // deflated: zlib's stream of the lines' bytes
    std::vector<std::size_t> ends_;
    bool deflated_ = false;
};

/// All lines of a list, packed.
inline PackedLines Pack(const LineList& list) {
    return PackedLines(list, 0, static_cast<std::size_t>(list.count()));
}

} // namespace krt
