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
        return deflated_ ? count_ : static_cast<std::size_t>(lines_.count());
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
    std::size_t bytes() const { return deflated_ ? held_ : lines_.heldBytes(); }

  private:
    LineList lines_; // while not deflated
    // Deflated: zlib's stream of the lines' bytes one after another, in blocks (so that it grows
    // and shrinks without copying tens of megabytes), and each line's length as a variable-length
    // number (seven bits a byte, the lowest first, the high bit telling that more follow).
    std::vector<std::string> blocks_;
    std::string lengths_;
    std::size_t count_ = 0;     // deflated: lines
    std::size_t textBytes_ = 0; // deflated: the lines' bytes inflated
    std::size_t held_ = 0;      // deflated: bytes the blocks and lengths hold
    bool deflated_ = false;
};

/// All lines of a list, packed.
inline PackedLines Pack(const LineList& list) {
    return PackedLines(list, 0, static_cast<std::size_t>(list.count()));
}

} // namespace krt
