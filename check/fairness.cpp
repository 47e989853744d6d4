#include "check/fairness.h"

#include "check/point_grid.h"
#include "check/texts.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <string_view>

namespace krt {

namespace {

using detail::Distance;
using detail::PointGrid;

int KindIndex(std::string_view kind) {
    for (int k = 0; k < FairnessKindCount; ++k)
        if (kind == FairnessKinds[k])
            return k;
    return -1;
}

double Median(std::vector<double> v) {
    const std::size_t mid = v.size() / 2;
    std::nth_element(v.begin(), v.begin() + static_cast<std::ptrdiff_t>(mid), v.end());
    const double upper = v[mid];
    if (v.size() % 2 == 1)
        return upper;
    const double lower = *std::max_element(v.begin(), v.begin() + static_cast<std::ptrdiff_t>(mid));
    return (lower + upper) / 2;
}

} // namespace

bool IsRealColumn(int column) {
    if (column < ColumnFirstBand)
        return true;
    if (column >= ColumnShareCount)
        return column != ColumnShareCount;
    const int k = (column - ColumnFirstBand) % FairnessBandColumns;
    return k == FairnessKindCount || k == FairnessKindCount + 1;
}

std::string FairnessColumnTitle(int column) {
    if (column == ColumnToRival)
        return std::string(texts::ToRivalHW);
    if (column == ColumnToEmpty)
        return std::string(texts::ToEmptyCluster);
    if (column == ColumnShareCount)
        return std::string(texts::ShareCount);
    if (column == ColumnShareSize)
        return std::string(texts::ShareSize);
    if (column == ColumnShareResources)
        return std::string(texts::ShareResources);
    const int band = (column - ColumnFirstBand) / FairnessBandColumns;
    const int k = (column - ColumnFirstBand) % FairnessBandColumns;
    std::string what = k < FairnessKindCount        ? std::string(FairnessKinds[k])
                       : k == FairnessKindCount     ? std::string(texts::Size)
                       : k == FairnessKindCount + 1 ? std::string(texts::Resources)
                                                    : std::string(texts::Rivals);
    return what + std::string(texts::Within) + std::to_string(band + 1) + "R";
}

FairnessTable BuildFairnessTable(const MapReading& map) {
    FairnessTable table;
    const double r = map.params.radius;

    std::vector<PointGrid::Point> raceCentres, emptyCentres;
    for (const CheckedCluster& c : map.clusters) {
        if (c.race > 0) {
            FairnessRow row;
            row.race = c.race;
            row.clusterLine = c.line;
            row.x = c.x;
            row.y = c.y;
            table.rows.push_back(row);
            raceCentres.push_back({c.x, c.y});
        } else {
            emptyCentres.push_back({c.x, c.y});
        }
    }
    if (table.rows.empty())
        return table;

    // Cells of about a cluster's size: a band query then looks at a few cells only.
    const double cell = std::max(r, 1.0);
    const PointGrid races(raceCentres, cell);
    const PointGrid empties(emptyCentres, cell);
    std::vector<PointGrid::Point> planetPoints;
    planetPoints.reserve(map.planets.size());
    for (const CheckedPlanet& p : map.planets)
        planetPoints.push_back({p.x, p.y});
    const PointGrid planets(planetPoints, cell);
    // What the bands add up, laid out in the grid's cell order, so that a band query reads
    // neighbouring memory instead of jumping through the whole planet list.
    struct BandPlanet {
        double x, y, size, resources;
        int kind;
        std::int32_t race;
        bool uninhabited;
    };
    std::vector<BandPlanet> slots;
    slots.reserve(map.planets.size());
    for (std::size_t s = 0; s < map.planets.size(); ++s) {
        const CheckedPlanet& p = map.planets[planets.slotIndex(s)];
        slots.push_back(
            {p.x, p.y, p.size, p.resources, KindIndex(p.kind()), p.race, p.uninhabited});
    }
    // The row whose home world an uninhabited planet lies strictly nearest to (-1: a tie),
    // found when the bands of a home world `reach` away first take the planet in: a home world
    // nearer than that one lies within `reach` as well.
    constexpr int kNotSought = -2;
    std::vector<int> nearestHome(slots.size(), kNotSought);
    auto nearestHomeOf = [&](std::size_t s, double reach) {
        if (nearestHome[s] == kNotSought) {
            const BandPlanet& p = slots[s];
            int best = -1;
            bool tie = false;
            double bestD2 = std::numeric_limits<double>::infinity();
            races.forEachNear(p.x, p.y, reach, [&](int j) {
                const PointGrid::Point& c = races.point(j);
                const double dx = p.x - c.x, dy = p.y - c.y;
                const double d2 = dx * dx + dy * dy;
                if (d2 < bestD2) {
                    best = j;
                    bestD2 = d2;
                    tie = false;
                } else if (d2 == bestD2) {
                    tie = true;
                }
            });
            nearestHome[s] = tie ? -1 : best;
        }
        return nearestHome[s];
    };

    for (std::size_t i = 0; i < table.rows.size(); ++i) {
        FairnessRow& row = table.rows[i];
        const auto rival =
            races.nearest(row.x, row.y, [&](int j) { return static_cast<std::size_t>(j) != i; });
        if (rival.first >= 0)
            row.values[ColumnToRival] = rival.second;
        const auto empty = empties.nearest(row.x, row.y, [](int) { return true; });
        if (empty.first >= 0)
            row.values[ColumnToEmpty] = empty.second;

        double sums[FairnessBands][FairnessBandColumns] = {};
        double share[3] = {};
        const double reach = FairnessBands * r;
        // Squared band limits, so that no root is taken per planet.
        double limits[FairnessBands];
        for (int b = 0; b < FairnessBands; ++b)
            limits[b] = ((b + 1) * r) * ((b + 1) * r);
        if (r > 0)
            planets.forEachSlotNear(row.x, row.y, reach, [&](std::size_t s) {
                const BandPlanet& p = slots[s];
                const double dx = p.x - row.x, dy = p.y - row.y;
                const double d2 = dx * dx + dy * dy;
                for (int b = FairnessBands - 1; b >= 0 && d2 <= limits[b]; --b) {
                    if (p.kind >= 0)
                        sums[b][p.kind] += 1;
                    sums[b][FairnessKindCount] += p.size;
                    sums[b][FairnessKindCount + 1] += p.resources;
                    if (p.race > 0 && p.race != row.race)
                        sums[b][FairnessKindCount + 2] += 1;
                }
                if (p.uninhabited && d2 <= limits[FairnessBands - 1] &&
                    nearestHomeOf(s, std::sqrt(d2)) == static_cast<int>(i)) {
                    share[0] += 1;
                    share[1] += p.size;
                    share[2] += p.resources;
                }
            });
        for (int b = 0; b < FairnessBands; ++b)
            for (int k = 0; k < FairnessBandColumns; ++k)
                row.values[BandColumn(b, k)] = sums[b][k];
        for (int k = 0; k < 3; ++k)
            row.values[ColumnShareCount + k] = share[k];
    }

    for (int col = 0; col < FairnessColumnCount; ++col) {
        std::vector<double> present;
        for (const FairnessRow& row : table.rows)
            if (row.values[col])
                present.push_back(*row.values[col]);
        if (present.empty())
            continue;
        const double median = Median(present);
        for (FairnessRow& row : table.rows)
            row.low[col] = row.values[col] && median > 0 && *row.values[col] < 0.8 * median;
        const auto [lo, hi] = std::minmax_element(present.begin(), present.end());
        if (*hi > 0)
            table.minMaxRatio[col] = *lo / *hi;
    }
    return table;
}

} // namespace krt
