#pragma once

// Lines kept aside (an undo step's, a check's): a list of its own, or the lines of a moment's
// list shared with it until that list changes. Lines kept for long can be deflated with zlib to
// about a quarter of their bytes.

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
    /// The lines [from, to) of a list; all of them are shared with it rather than copied.
    PackedLines(const LineList& list, std::size_t from, std::size_t to);
    /// Lines [from, to) of other packed lines, which are not deflated.
    PackedLines(const PackedLines& other, std::size_t from, std::size_t to);

    std::size_t size() const {
        return deflated_ ? ends_.size() : static_cast<std::size_t>(lines_.count());
    }
    bool empty() const { return size() == 0; }
    /// The lines themselves (operator[], get, lines) are there only while not deflated;
    /// size(), bytes() and unpack() work either way.
    bool isDeflated() const { return deflated_; }
    /// The same lines with their bytes deflated; nothing when zlib cannot (out of memory).
    std::optional<PackedLines> deflatedCopy() const;
    std::string_view operator[](std::size_t i) const { return lines_.get(static_cast<int>(i)); }
    /// The LineList way of asking: count() lines, get(i) for i in [0, count()).
    int count() const { return static_cast<int>(size()); }
    std::string_view get(int i) const { return lines_.get(i); }
    const LineList& lines() const { return lines_; }
    /// The lines as a list (shared with this while not deflated).
    LineList unpack() const;
    /// Bytes this holds, counting a buffer it shares with a list.
    std::size_t bytes() const {
        return deflated_ ? bytes_.capacity() + ends_.capacity() * sizeof(std::size_t)
                         : lines_.heldBytes();
    }

  private:
    LineList lines_;                // while not deflated
    std::string bytes_;             // deflated: zlib's stream of the lines' bytes one after another
    std::vector<std::size_t> ends_; // deflated: where each line ends in the inflated bytes
    bool deflated_ = false;
};

/// All lines of a list, packed.
inline PackedLines Pack(const LineList& list) {
    return PackedLines(list, 0, static_cast<std::size_t>(list.count()));
}

} // namespace krt
