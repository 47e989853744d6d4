#pragma once

// The fairness table: for every race, how far its rivals and the empty clusters are, what lies
// around its home world within one, two and three cluster radii, and the race's own share of
// the uninhabited planets. Distances are straight lines within the map (no way round its
// edges) unless the wrap-around distance is asked for, on the torus the map makes with the map
// size as period (as the race layout measures by default): the game's own distance rule is not
// known here.

#include "check/map_check.h"
#include "generator/map_distance.h"

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace krt {

/// The planet kinds the table counts, in the generator's order.
inline constexpr std::string_view FairnessKinds[] = {"HW", "DW", "S", "B", "N", "R", "T"};
inline constexpr int FairnessKindCount = 7;
/// The bands around a home world: within 1, 2 and 3 cluster radii.
inline constexpr int FairnessBands = 3;

/// The value columns in order: the distance to the nearest rival home world, to the nearest
/// empty cluster, then for each band the count of each kind, the sums of size and resources,
/// and the count of planets that belong to other races (all planets that lie in a band count,
/// the race's own, its rivals' and the uninhabited ones of every cluster), then the race's own
/// share (below).
enum FairnessColumn : int {
    ColumnToRival = 0,
    ColumnToEmpty = 1,
    ColumnFirstBand = 2,
};
/// Columns per band: the kinds, size, resources, rivals' planets.
inline constexpr int FairnessBandColumns = FairnessKindCount + 3;
/// After the bands, the race's own share: the uninhabited planets within three cluster radii
/// of its home world that lie nearer to it than to any rival home world (a planet as near to
/// two home worlds is nobody's), counted, and their sums of size and resources.
inline constexpr int ColumnShareCount = ColumnFirstBand + FairnessBands * FairnessBandColumns;
inline constexpr int ColumnShareSize = ColumnShareCount + 1;
inline constexpr int ColumnShareResources = ColumnShareCount + 2;
inline constexpr int FairnessColumnCount = ColumnShareResources + 1;

/// The column of kind k (0..6), or of the band's size (k = 7), resources (8) or rivals (9), in
/// band b (0..2).
constexpr int BandColumn(int band, int k) {
    return ColumnFirstBand + band * FairnessBandColumns + k;
}
/// Whether a column holds a distance or a sum (shown with two decimals) or a count.
bool IsRealColumn(int column);
/// The column's title, Windows-1251; the two distance columns say how they measure.
std::string FairnessColumnTitle(int column, MapDistance distance = MapDistance::Straight);

struct FairnessRow {
    std::int32_t race = 0;
    int clusterLine = 0; // the cluster's number N=
    double x = 0, y = 0; // the cluster centre, where the home world stands
    /// Empty where there is nothing to measure (no rival, no empty cluster).
    std::optional<double> values[FairnessColumnCount];
    /// More than 20 % below the median of the column over all races.
    bool low[FairnessColumnCount] = {};
};

struct FairnessTable {
    /// How the distances were measured.
    MapDistance distance = MapDistance::Straight;
    std::vector<FairnessRow> rows;
    /// Per column: the smallest value divided by the largest; empty when the column has no
    /// value above 0.
    std::optional<double> minMaxRatio[FairnessColumnCount];
};

/// One row per usable race cluster, in race order. With the wrap-around distance every distance,
/// the bands' and the shares' included, goes the shorter way round a map of the reading's map
/// size; a map size below 1 has no way round, and the table then measures straight.
FairnessTable BuildFairnessTable(const MapReading& map,
                                 MapDistance distance = MapDistance::Straight);

} // namespace krt
