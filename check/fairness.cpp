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

/// The map as the table measures it: straight, or round a torus of side `size`. Points are kept
/// wrapped into [0, size] there, and a search looks at the images of the map beside it too.
class Measure {
  public:
    Measure(MapDistance distance, double size)
        : wrap_(distance == MapDistance::WrapAround), size_(size) {}
    bool wraps() const { return wrap_; }
    PointGrid::Point at(double x, double y) const {
        if (!wrap_)
            return {x, y};
        return {TorusWrap(size_, x), TorusWrap(size_, y)};
    }
    double squared(double x1, double y1, double x2, double y2) const {
        const double dx = wrap_ ? TorusAxisDelta(size_, x1, x2) : x1 - x2;
        const double dy = wrap_ ? TorusAxisDelta(size_, y1, y2) : y1 - y2;
        return dx * dx + dy * dy;
    }
    /// The nearest point of `grid` to (x, y) that `accept` takes, with its distance.
    template <class A>
    std::pair<int, double> nearest(const PointGrid& grid, double x, double y, A&& accept) const {
        std::pair<int, double> best = grid.nearest(x, y, accept);
        if (!wrap_ || best.first < 0)
            return best;
        // An image of a point in the map beside this one is nearer only within the distance found
        // so far: the images are looked for around (x, y) moved back by the map's offset.
        double bestD = best.second;
        for (const double ox : {-size_, 0.0, size_})
            for (const double oy : {-size_, 0.0, size_}) {
                if (ox == 0 && oy == 0)
                    continue;
                const double qx = x - ox, qy = y - oy;
                if (qx + bestD < 0 || qx - bestD > size_ || qy + bestD < 0 || qy - bestD > size_)
                    continue;
                grid.forEachNear(qx, qy, bestD, [&](int j) {
                    if (!accept(j))
                        return;
                    const PointGrid::Point& p = grid.point(j);
                    const double d = Distance(p.x, p.y, qx, qy);
                    if (d < bestD || (d == bestD && j < best.first)) {
                        bestD = d;
                        best.first = j;
                    }
                });
            }
        const PointGrid::Point& p = grid.point(best.first);
        best.second = std::sqrt(squared(p.x, p.y, x, y));
        return best;
    }
    /// Calls f(slot) once for every slot of `grid` whose point (pointOf(slot), wrapped) may lie
    /// within `reach` of (x, y), on the wrap-around map through whichever image of it is
    /// nearest.
    template <class P, class F>
    void forEachSlotNear(const PointGrid& grid, P&& pointOf, double x, double y, double reach,
                         F&& f) const {
        if (!wrap_) {
            grid.forEachSlotNear(x, y, reach, f);
            return;
        }
        forEachImage(x, y, reach, [&](double qx, double qy, double ox, double oy) {
            grid.forEachSlotNear(qx, qy, reach, [&](std::size_t s) {
                if (nearestImage(pointOf(s), x, y, ox, oy))
                    f(s);
            });
        });
    }
    /// As forEachSlotNear, calling f(index) with the point's index.
    template <class F>
    void forEachNear(const PointGrid& grid, double x, double y, double reach, F&& f) const {
        if (!wrap_) {
            grid.forEachNear(x, y, reach, f);
            return;
        }
        forEachImage(x, y, reach, [&](double qx, double qy, double ox, double oy) {
            grid.forEachNear(qx, qy, reach, [&](int j) {
                if (nearestImage(grid.point(j), x, y, ox, oy))
                    f(j);
            });
        });
    }

  private:
    /// Calls f(qx, qy, ox, oy) for each of the nine offsets (ox, oy) of the map and its
    /// neighbours whose points p + offset may lie within `reach` of (x, y): the points p near
    /// (qx, qy) = (x, y) - offset.
    template <class F> void forEachImage(double x, double y, double reach, F&& f) const {
        for (const double ox : {-size_, 0.0, size_})
            for (const double oy : {-size_, 0.0, size_}) {
                const double qx = x - ox, qy = y - oy;
                if (qx + reach < 0 || qx - reach > size_ || qy + reach < 0 || qy - reach > size_)
                    continue;
                f(qx, qy, ox, oy);
            }
    }
    /// Whether p + (ox, oy) is the image of p nearest to (x, y): each point is met once.
    bool nearestImage(const PointGrid::Point& p, double x, double y, double ox, double oy) const {
        const double half = size_ / 2;
        const double dx = p.x - x, dy = p.y - y;
        const double nearX = dx > half ? -size_ : dx < -half ? size_ : 0.0;
        const double nearY = dy > half ? -size_ : dy < -half ? size_ : 0.0;
        return nearX == ox && nearY == oy;
    }

    bool wrap_;
    double size_;
};

} // namespace

bool IsRealColumn(int column) {
    if (column < ColumnFirstBand)
        return true;
    if (column >= ColumnShareCount)
        return column != ColumnShareCount;
    const int k = (column - ColumnFirstBand) % FairnessBandColumns;
    return k == FairnessKindCount || k == FairnessKindCount + 1;
}

std::string FairnessColumnTitle(int column, MapDistance distance) {
    const bool wrap = distance == MapDistance::WrapAround;
    if (column == ColumnToRival)
        return std::string(wrap ? texts::ToRivalHWWrap : texts::ToRivalHW);
    if (column == ColumnToEmpty)
        return std::string(wrap ? texts::ToEmptyClusterWrap : texts::ToEmptyCluster);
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

FairnessTable BuildFairnessTable(const MapReading& map, MapDistance distance) {
    FairnessTable table;
    if (map.params.mapSize < 1)
        distance = MapDistance::Straight;
    table.distance = distance;
    const Measure measure(distance, map.params.mapSize);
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
            raceCentres.push_back(measure.at(c.x, c.y));
        } else {
            emptyCentres.push_back(measure.at(c.x, c.y));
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
        planetPoints.push_back(measure.at(p.x, p.y));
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
        const std::size_t i = planets.slotIndex(s);
        const CheckedPlanet& p = map.planets[i];
        const PointGrid::Point at = planetPoints[i];
        slots.push_back(
            {at.x, at.y, p.size, p.resources, KindIndex(p.kind()), p.race, p.uninhabited});
    }
    const auto slotPoint = [&slots](std::size_t s) {
        return PointGrid::Point{slots[s].x, slots[s].y};
    };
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
            measure.forEachNear(races, p.x, p.y, reach, [&](int j) {
                const PointGrid::Point& c = races.point(j);
                const double d2 = measure.squared(p.x, p.y, c.x, c.y);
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
        const PointGrid::Point centre = raceCentres[i];
        const auto rival = measure.nearest(races, centre.x, centre.y,
                                           [&](int j) { return static_cast<std::size_t>(j) != i; });
        if (rival.first >= 0)
            row.values[ColumnToRival] = rival.second;
        const auto empty = measure.nearest(empties, centre.x, centre.y, [](int) { return true; });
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
            measure.forEachSlotNear(
                planets, slotPoint, centre.x, centre.y, reach, [&](std::size_t s) {
                    const BandPlanet& p = slots[s];
                    const double d2 = measure.squared(p.x, p.y, centre.x, centre.y);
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
