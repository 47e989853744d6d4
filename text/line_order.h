#pragma once

// The order of a list box in its sorted mode, over Windows-1251 lines.

#include "text/line_list.h"

#include <cstdint>
#include <functional>
#include <string_view>
#include <vector>

namespace krt {

/// Ascending order of the sorted list mode: whole lines compared byte by byte without regard
/// to letter case (ASCII and the Windows-1251 Cyrillic letters), the space before every digit.
/// Letters compare as their lower-case forms; a line that is the start of another comes first.
bool SortedLess(std::string_view a, std::string_view b);

/// Sorts the list in that order (stable, so lines equal but for case keep their order).
void SortLines(LineList& list);

/// A line given as two pieces, the head followed by the tail.
struct SplitLine {
    std::string_view head, tail;
};

/// The order SortLines gives the lines head + tail, without writing them out: the lines' old
/// positions in their new order. A long list is sorted in parts with `between` called after each
/// (a few milliseconds of work apart), where the caller's window may handle its events; the
/// order is the same either way.
std::vector<std::uint32_t> SortedOrder(const std::vector<SplitLine>& lines,
                                       const std::function<void()>& between = {});

} // namespace krt
