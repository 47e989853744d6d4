#pragma once

// Planet lines as the generator and the placing write them, for the check's small maps.

#include "map/records.h"

#include <string>

namespace krt::test {

inline std::string Planet(int number, double x, double y, const std::string& name, double size,
                          double resources, const std::string& owner) {
    PlanetValues v;
    v.number = number;
    v.x = x;
    v.y = y;
    v.name = name;
    v.size = size;
    v.resources = resources;
    v.production = "Drive";
    return BuildPlanetLine(1, v) + " " + OwnerTag(owner);
}

} // namespace krt::test
