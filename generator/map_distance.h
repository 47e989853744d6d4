#pragma once

// The two ways a distance on the map is measured: wrap-around, on the torus the square map makes
// when its opposite edges are joined (period: the map size, as the generator's spacing rules
// measure within a cluster), or as a straight line within the map, no way round its edges.

#include "generator/random.h"

#include <cmath>

namespace krt {

enum class MapDistance { WrapAround, Straight };

/// The distance of (x1, y1) and (x2, y2) on a map of side `mapSize`: TorusDistance with the map
/// size as the period, or the straight line.
inline double MapDistanceBetween(MapDistance kind, double mapSize, double x1, double y1, double x2,
                                 double y2) {
    if (kind == MapDistance::WrapAround)
        return TorusDistance(mapSize, x1, y1, x2, y2);
    const double dx = x1 - x2, dy = y1 - y2;
    return std::sqrt(dx * dx + dy * dy);
}

} // namespace krt
