#pragma once

// The race layout: N race clusters and M empty clusters placed evenly on the map in one go,
// with the fairness they give (each race's distance to its nearest rival) computed before
// they are kept. LayOutRaces is a pure function of the map, the cluster lines already there and
// the options: it returns the lines to append, written exactly as a click writes a cluster line,
// and draws nothing from the game's random source. Its own generator is seeded by the options'
// seed, so the same request gives the same lines in every build and on every machine
// (docs/laying-out-races.md gives the algorithm).

#include "generator/map_distance.h"
#include "text/line_list.h"

#include <chrono>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace krt {

enum class LayoutShape {
    /// "Равномерно": as far from each other and from the clusters already there as they go.
    Spread,
    /// "Решётка": a square, rectangular or row-shifted lattice; every race the same spacing.
    Lattice,
    /// "Кольцо": at equal angles on a circle around the map centre.
    Ring,
};

/// The shape's name as the game master chooses it (Windows-1251).
std::string_view LayoutShapeName(LayoutShape shape);

/// Limits of a request, beyond which it is refused with a message.
inline constexpr std::int64_t MaxLayoutMapSize = 100000;
inline constexpr std::int64_t MaxLayoutClusters = 50000;
inline constexpr std::int64_t MaxLayoutSeed = 4294967295;

struct LayoutOptions {
    std::int64_t races = 0;   // N, race clusters to add
    std::int64_t empties = 0; // M, empty clusters to add
    LayoutShape shape = LayoutShape::Spread;
    /// 0 to MaxLayoutSeed.
    std::int64_t seed = 0;
    /// How distances are measured: wrap-around by default, as the generator's spacing rules.
    MapDistance distance = MapDistance::WrapAround;
    /// Every centre at least one radius inside the map's edge.
    bool margin = true;
    /// A layout still running after this long stops with a message and places nothing.
    std::chrono::milliseconds timeLimit{5000};
};

/// One race cluster of the map as the layout leaves it (those already there included).
struct LayoutRace {
    int clusterLine = 0; // the cluster's number N= once the lines are appended
    double x = 0, y = 0; // the centre as its line reads back
    bool placed = false; // one of the lines the layout adds
    /// Distance to the nearest other race cluster; nothing when it is the only one.
    std::optional<double> nearestRival;
};

/// The lattice a lattice layout built.
struct LayoutLattice {
    std::int64_t columns = 0, rows = 0;
    /// Every second row moved by half a column.
    bool shifted = false;
    std::int64_t places = 0;
    /// Every place has a neighbour at the lattice's spacing: with as many races as places,
    /// every race has the same nearest rival.
    bool even = false;
};

struct LayoutResult {
    /// False: nothing is placed and `message` says why.
    bool ok = false;
    /// Windows-1251.
    std::string message;
    /// The lines to append: the race clusters ("X Y 1") first, then the empty ones ("X Y 0").
    LineList lines;
    int raceLines = 0;
    /// Every race cluster of the map after the append, in list order, with its nearest rival
    /// by the layout's distance.
    std::vector<LayoutRace> races;
    /// The smallest and largest nearest-rival distance and smallest / largest.
    std::optional<double> smallestRival, largestRival, rivalRatio;
    /// The smallest distance between a placed cluster and any other cluster.
    std::optional<double> smallestGap;
    /// A lattice layout: the lattice it built.
    std::optional<LayoutLattice> lattice;
    /// What the preview should say beside the figures (the lattice used and its surplus places,
    /// a packed fallback), Windows-1251; may be empty.
    std::string note;
};

/// Lays out `options.races` race clusters and `options.empties` empty clusters on a map of side
/// `mapSize` with clusters of radius `radius` (light years), beside the cluster lines `existing`
/// (unusable lines are left alone and not counted). No two clusters come closer than two radii.
LayoutResult LayOutRaces(std::int64_t mapSize, std::int64_t radius, const LineList& existing,
                         const LayoutOptions& options);

} // namespace krt
