#pragma once

// The values the game's commands read: the thirteen that the settings file keeps, and the three
// view and placing choices that live only as long as a run (what the map shows, what a click
// does, which planet kind a click places).

#include <algorithm>
#include <cstdint>
#include <string>

namespace krt {

/// The thirteen stored parameters; a default-made value holds the read defaults.
struct Settings {
    std::string gameName = "norvik2"; // Windows-1251 bytes
    std::int32_t gameSize = 200;
    std::int32_t races = 0;
    std::int32_t clasterSize = 25;
    std::int32_t hw = 1;
    std::int32_t dw = 2;
    std::int32_t normal = 3;
    std::int32_t big = 2;
    std::int32_t super = 1;
    std::int32_t rich = 2;
    std::int32_t trash = 3;
    std::int32_t pixPerYe = 2;
    std::int32_t gridSize = 50;

    friend bool operator==(const Settings&, const Settings&) = default;
};

/// The range of the scale (pixels per light year); the only stored value with a range.
inline constexpr std::int32_t MinPixPerYe = 1;
inline constexpr std::int32_t MaxPixPerYe = 20;

/// The stored values as the controls hold them once set: the scale brought to its nearest
/// bound, everything else as stored.
inline Settings InControlRanges(Settings s) {
    s.pixPerYe = std::clamp(s.pixPerYe, MinPixPerYe, MaxPixPerYe);
    return s;
}

/// What the map shows (the view switch): 0 nothing, 1 clusters, 2 planets, 3 all.
enum MapShow : int { ShowNothing = 0, ShowClusters = 1, ShowPlanets = 2, ShowAll = 3 };

/// Every value a command reads, one member per control of the window. The stored part slices
/// off as the Settings to save.
struct GameParameters : Settings {
    int show = ShowAll; // RG2
    int mode = 0;       // RG1, a PlaceMode
    int kindEntry = 0;  // CB_What's item index

    friend bool operator==(const GameParameters&, const GameParameters&) = default;
};

} // namespace krt
