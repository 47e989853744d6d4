#pragma once

// The parameters of the map check, as the game's parameters hold them.

#include "check/map_check.h"
#include "game/parameters.h"

namespace krt {

inline CheckParams CheckParamsOf(const Settings& s) {
    return {s.gameSize, s.clasterSize, s.races};
}

} // namespace krt
