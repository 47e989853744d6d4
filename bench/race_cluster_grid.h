#pragma once

// The benchmarks' sample map: n race clusters on a square grid, 60 light years apart.

#include "text/fields.h"
#include "text/line_list.h"

namespace krt::bench {

inline LineList RaceClusterGrid(int n) {
    LineList clusters;
    int side = 1;
    while (side * side < n)
        ++side;
    for (int i = 0; i < n; ++i)
        clusters.add(FixedText(30 + 60 * (i % side), 2) + " " + FixedText(30 + 60 * (i / side), 2) +
                     " 1");
    return clusters;
}

} // namespace krt::bench
