#pragma once

// The race layout's inner parts, shared by its sources: the map as the layout measures it, the
// layout's own random generator, a grid of points for near and nearest questions, and the
// shapes' placers. Positions that become lines are kept in whole hundredths of a light year
// (Site), the very values the lines hold; the spread moves real points (Point) and rounds them
// at the end.

#include "generator/random.h"
#include "layout/race_layout.h"

#include <chrono>
#include <cmath>
#include <cstdint>
#include <optional>
#include <utility>
#include <vector>

namespace krt::layout {

struct Point {
    double x = 0, y = 0;
};

/// A position in whole hundredths of a light year: the two decimals of a cluster line.
struct Site {
    std::int64_t x = 0, y = 0;
    friend bool operator==(const Site&, const Site&) = default;
};

/// The value the line's number text reads back as: hundredths / 100, one correctly rounded
/// division, as the text's reading is correctly rounded.
inline Point PointOf(Site s) {
    return {static_cast<double>(s.x) / 100.0, static_cast<double>(s.y) / 100.0};
}

/// The layout's random generator: SplitMix64. The state is 64 bits, set to the seed; every draw
/// adds 0x9E3779B97F4A7C15 to it and returns the state mixed by two xor-shift-multiplies. Ranges
/// and fractions come from the 64-bit draw by integer steps and exact operations only.
class SplitMix64 {
  public:
    explicit SplitMix64(std::uint64_t seed) : state_(seed) {}
    std::uint64_t next() {
        std::uint64_t z = (state_ += 0x9E3779B97F4A7C15ull);
        z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
        z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
        return z ^ (z >> 31);
    }
    /// [0, n): the high 64 bits of the 128-bit product of the draw and n. n >= 1.
    std::uint64_t below(std::uint64_t n) {
        return static_cast<std::uint64_t>((static_cast<unsigned __int128>(next()) * n) >> 64);
    }
    /// [0, 1): the draw's top 53 bits times 2^-53, exact.
    double fraction() { return static_cast<double>(next() >> 11) * 0x1p-53; }

  private:
    std::uint64_t state_;
};

/// The wall clock a layout may use; past it the layout stops (TimedOut).
class Deadline {
  public:
    explicit Deadline(std::chrono::milliseconds limit)
        : end_(std::chrono::steady_clock::now() + limit) {}
    /// Throws TimedOut once the time is up.
    void check() const;

  private:
    std::chrono::steady_clock::time_point end_;
};
struct TimedOut {};

/// The map as the layout measures it: its side, the region the centres may take, and the
/// distance.
class Geometry {
  public:
    Geometry(std::int64_t mapSize, std::int64_t radius, MapDistance distance, bool margin);

    double size() const { return size_; }
    bool wrapAround() const { return wrap_; }
    /// The centres' region [lo, hi] on both axes, in light years and in hundredths. Without the
    /// margin on the wrap-around map it is [0, size), and positions wrap instead of stopping.
    double lo() const { return lo_; }
    double hi() const { return hi_; }
    std::int64_t loSite() const { return loSite_; }
    std::int64_t hiSite() const { return hiSite_; }
    bool wrapsPositions() const { return wrapsPositions_; }
    /// The hundredths of one period (the map size).
    std::int64_t period() const { return period_; }
    /// Two radii: no two centres closer.
    double twoRadii() const { return twoRadii_; }
    std::int64_t radiusSite() const { return radiusSite_; }

    /// The distance by the layout's rule: TorusDistance with the map size as period, or the
    /// straight line (MapDistanceBetween), for points inside the map.
    double distance(Point a, Point b) const {
        if (wrap_) {
            const double dx = TorusAxisDelta(size_, a.x, b.x), dy = TorusAxisDelta(size_, a.y, b.y);
            return std::sqrt(dx * dx + dy * dy);
        }
        const double dx = a.x - b.x, dy = a.y - b.y;
        return std::sqrt(dx * dx + dy * dy);
    }
    /// a - b the shorter way round (wrap-around) or straight: the direction of a push.
    double delta(double a, double b) const {
        double d = a - b;
        if (wrap_) {
            if (d > size_ / 2)
                d -= size_;
            else if (d < -size_ / 2)
                d += size_;
        }
        return d;
    }
    /// The point brought into the region: wrapped, or pulled to its edge.
    Point keepInside(Point p) const;
    /// The point rounded to hundredths and brought into the region.
    Site siteOf(Point p) const;
    /// An existing cluster's centre as the layout measures it: wrapped into the map on the
    /// wrap-around map (TorusWrap), as it stands otherwise.
    Point fixedPoint(double x, double y) const;

  private:
    double size_;
    bool wrap_;
    bool wrapsPositions_;
    double lo_, hi_;
    std::int64_t loSite_, hiSite_, period_, radiusSite_;
    double twoRadii_;
};

/// Points sorted into square cells that tile the map (wrapping round on the wrap-around map),
/// for the questions "which points lie near" and "which point is nearest". Points may be added
/// and moved; a point outside the map counts in the cells at its edge.
class Grid {
  public:
    /// Cells of side at least `cell` (fewer when the map would need more than about four cells a
    /// point of `expected`).
    Grid(const Geometry& geometry, double cell, std::size_t expected);

    int add(Point p);
    void move(int index, Point p);
    const Point& at(int index) const { return points_[static_cast<std::size_t>(index)]; }
    int size() const { return static_cast<int>(points_.size()); }

    /// Calls f(index) for every point in the cells the square of half side `reach` around q
    /// touches: every point within `reach` and some farther ones, each once.
    template <class F> void forEachNear(Point q, double reach, F&& f) const {
        const auto [x0, x1, wrapX] = span(q.x, reach);
        const auto [y0, y1, wrapY] = span(q.y, reach);
        for (int yy = y0; yy <= y1; ++yy) {
            const int row = wrapY ? wrapIndex(yy) : yy;
            for (int xx = x0; xx <= x1; ++xx) {
                const int column = wrapX ? wrapIndex(xx) : xx;
                for (int i = heads_[static_cast<std::size_t>(row * cells_ + column)]; i >= 0;
                     i = next_[static_cast<std::size_t>(i)])
                    f(i);
            }
        }
    }
    /// The nearest point to q other than `skip`, with its distance; index -1 and infinity when
    /// there is none.
    std::pair<int, double> nearest(Point q, int skip = -1) const;

  private:
    struct Span {
        int first, last;
        bool wraps;
    };
    int cellOf(double v) const;
    /// A cell index at most one turn of the map off, brought back into it.
    int wrapIndex(int i) const { return i < 0 ? i + cells_ : i >= cells_ ? i - cells_ : i; }
    Span span(double v, double reach) const;
    void link(int index);
    void unlink(int index);

    const Geometry& geometry_;
    int cells_ = 1;
    double side_ = 1;
    std::vector<Point> points_;
    std::vector<int> heads_, next_, cellOfPoint_;
};

/// The lattices a layout builds: a columns by b rows. Square: every row the same; Shifted: every
/// second row moved by half a column, all rows a places; ShiftedShortOdd / ShiftedShortEven: the
/// moved rows (the odd or the even ones) one place short, so that every row spans the region
/// (straight distances only).
enum class LatticeKind { Square, Shifted, ShiftedShortOdd, ShiftedShortEven };

struct LatticePlan {
    LatticeKind kind = LatticeKind::Square;
    std::int64_t columns = 1, rows = 1;
    /// Spacing of the columns and the rows, and the first place, in hundredths.
    std::int64_t stepX = 0, stepY = 0;
    std::int64_t originX = 0, originY = 0;
    /// How far the lattice may be moved as a whole and stay in the region, in hundredths.
    std::int64_t slackX = 0, slackY = 0;
    std::int64_t places = 1;
    /// The square of the smallest distance between two places, in hundredths squared; -1 when
    /// there is one place only.
    std::int64_t nearestSquared = -1;
    /// Every place has a neighbour at that smallest distance: filled, the lattice gives every
    /// race the same nearest rival.
    bool even = true;
    bool shifted() const { return kind != LatticeKind::Square; }
};

/// The plan of a lattice of that kind and size on the map, or nothing when it does not fit.
std::optional<LatticePlan> PlanLattice(const Geometry& geometry, LatticeKind kind,
                                       std::int64_t columns, std::int64_t rows);
/// The lattice places in row order, the plan moved by (dx, dy) hundredths.
std::vector<Site> LatticeSites(const Geometry& geometry, const LatticePlan& plan, std::int64_t dx,
                               std::int64_t dy);
/// The lattice with the most places whose places keep two radii apart: the densest packing the
/// layout knows for this map. Nothing when not even one centre fits.
std::optional<LatticePlan> DensestLattice(const Geometry& geometry);
/// The lattice for `count` races: the widest spacing among the lattices of at least `count`
/// places that keep two radii apart, an exact one (no surplus, every place the same nearest
/// distance) preferred while its spacing is within 10 % of the widest.
std::optional<LatticePlan> LatticeFor(const Geometry& geometry, std::int64_t count);

/// Picks `count` of `candidates` one after another, each time the one farthest from every point
/// of `grid` (nearest the map's centre among equals), and adds it to the grid; a pick closer
/// than two radii to any point stops it. Returns the picks' indexes in `candidates`, in the
/// order picked; fewer than `count` when it stopped.
std::vector<std::size_t> FarthestPicks(const Geometry& geometry, Grid& grid,
                                       const std::vector<Site>& candidates, std::int64_t count,
                                       const Deadline& deadline);
/// About `count` candidate places evenly over the region, on whole hundredths.
std::vector<Site> CandidateSites(const Geometry& geometry, std::int64_t count);

/// The race centres of the spread, before rounding: the places of LatticeFor(count) moved a little
/// at random, then a relaxation that pushes centres apart and a pass that evens out their
/// nearest distances. `fixed` are the clusters already there, which do not move.
std::vector<Point> SpreadPoints(const Geometry& geometry, const std::vector<Point>& fixed,
                                std::int64_t count, SplitMix64& random, const Deadline& deadline);

} // namespace krt::layout
