// The spread: race centres as far from each other and from the clusters already there as they
// go, then their nearest distances evened out.
//
// 1. The start: the places of the lattice a lattice layout of N races takes (LatticeFor), the
//    surplus ones dropped at random, each moved at random by up to a tenth of the lattice's
//    spacing on either axis. (Starting from random places instead, best-candidate sampling
//    included, the relaxation needs five times the rounds to come as close to an even pattern.)
// 2. Relaxation, 60 rounds: every centre is pushed away from each centre or fixed cluster
//    closer than a target distance D, by (D - d) / 2 for a centre (which is pushed back as
//    much) and D - d for a fixed cluster; the pushes of a round are summed and then applied
//    with a step that shrinks from 0.8 to 0.24. D is 3 % above the mean nearest distance of
//    the round before, so the centres stay pressed together and settle into an even pattern
//    that keeps clear of the fixed clusters.
// 3. Evening out, at most 8 passes: a centre whose nearest distance is above m / 0.93 (m the
//    smallest nearest distance of all) moves towards its nearest neighbour until that distance
//    is m / 0.93, or half as far, up to 12 times, as long as it comes no closer than m to
//    anything. The smallest distance never shrinks, and the largest nearest distances come
//    down towards it.
//
// Every operation is IEEE arithmetic (+ - * / and the square root), in a fixed order, with the
// layout's own generator: the same seed gives the same centres everywhere.

#include "layout/layout_detail.h"

#include <algorithm>

namespace krt::layout {

namespace {

constexpr double kJitter = 0.2;
constexpr int kRounds = 60;
constexpr double kPressure = 0.03;
constexpr double kFirstStep = 0.8;
constexpr double kStepShrink = 0.7;
constexpr double kEvenGoal = 0.93;
constexpr int kEvenPasses = 8;
constexpr int kEvenTries = 12;

/// The largest distance two centres can have: half the diagonal of the wrap-around map, the
/// diagonal of the region otherwise.
double LargestDistance(const Geometry& g) {
    if (g.wrapAround())
        return g.size() * std::sqrt(0.5);
    return (g.hi() - g.lo()) * std::sqrt(2.0);
}

/// The mean of the centres' nearest distances (each at most `cap`) and their smallest.
struct Nearest {
    double mean = 0, smallest = 0;
};

Nearest MeasureNearest(const Grid& grid, int fixed, int count, double cap) {
    Nearest n;
    double sum = 0;
    n.smallest = cap;
    for (int i = 0; i < count; ++i) {
        const double d = std::min(grid.nearest(grid.at(fixed + i), fixed + i).second, cap);
        sum += d;
        n.smallest = std::min(n.smallest, d);
    }
    n.mean = sum / count;
    return n;
}

Grid MakeGrid(const Geometry& g, double cell, const std::vector<Point>& fixed,
              const std::vector<Point>& centres) {
    Grid grid(g, cell, fixed.size() + centres.size());
    for (const Point& p : fixed)
        grid.add(p);
    for (const Point& p : centres)
        grid.add(p);
    return grid;
}

/// The centres and fixed clusters sorted by the cells of a grid, each cell's points side by
/// side: a relaxation round reads its neighbours front to back instead of chasing a list.
class CellList {
  public:
    CellList(const Geometry& g, double cell, const std::vector<Point>& fixed,
             const std::vector<Point>& centres)
        : g_(g), fixed_(static_cast<int>(fixed.size())) {
        const std::size_t all = fixed.size() + centres.size();
        const double limit =
            std::min(4096.0, std::ceil(2 * std::sqrt(static_cast<double>(all) + 1)));
        double wanted = std::floor(g.size() / cell);
        if (!(wanted >= 1))
            wanted = 1;
        cells_ = static_cast<int>(std::min(wanted, limit));
        side_ = g.size() / cells_;
        const std::size_t cellCount = static_cast<std::size_t>(cells_) * cells_;
        std::vector<int> cellOf(all);
        start_.assign(cellCount + 1, 0);
        for (std::size_t i = 0; i < all; ++i) {
            const Point& p = i < fixed.size() ? fixed[i] : centres[i - fixed.size()];
            cellOf[i] = axisCell(p.y) * cells_ + axisCell(p.x);
            ++start_[static_cast<std::size_t>(cellOf[i]) + 1];
        }
        for (std::size_t c = 0; c < cellCount; ++c)
            start_[c + 1] += start_[c];
        std::vector<int> fill(start_.begin(), start_.end() - 1);
        x_.resize(all);
        y_.resize(all);
        index_.resize(all);
        for (std::size_t i = 0; i < all; ++i) {
            const Point& p = i < fixed.size() ? fixed[i] : centres[i - fixed.size()];
            const auto at = static_cast<std::size_t>(fill[static_cast<std::size_t>(cellOf[i])]++);
            x_[at] = p.x;
            y_[at] = p.y;
            index_[at] = static_cast<int>(i);
        }
    }

    /// The push on `self` (an index among fixed and centres, at p) from every point closer than
    /// `target`, and its nearest distance, at most `target`.
    void push(int self, Point p, double target, double& px, double& py, double& nearest) const {
        const double target2 = target * target;
        double nearest2 = target2;
        const int k = static_cast<int>(std::ceil(target / side_));
        const bool wrap = g_.wrapAround();
        const bool all = !(2 * k + 1 < cells_);
        const int cx = axisCell(p.x), cy = axisCell(p.y);
        const int x0 = all ? 0 : wrap ? cx - k : std::max(0, cx - k);
        const int x1 = all ? cells_ - 1 : wrap ? cx + k : std::min(cells_ - 1, cx + k);
        const int y0 = all ? 0 : wrap ? cy - k : std::max(0, cy - k);
        const int y1 = all ? cells_ - 1 : wrap ? cy + k : std::min(cells_ - 1, cy + k);
        for (int yy = y0; yy <= y1; ++yy) {
            const int row = yy < 0 ? yy + cells_ : yy >= cells_ ? yy - cells_ : yy;
            for (int xx = x0; xx <= x1; ++xx) {
                const int column = xx < 0 ? xx + cells_ : xx >= cells_ ? xx - cells_ : xx;
                const auto cell = static_cast<std::size_t>(row * cells_ + column);
                for (int s = start_[cell]; s < start_[cell + 1]; ++s) {
                    const auto at = static_cast<std::size_t>(s);
                    const int j = index_[at];
                    if (j == self)
                        continue;
                    double dx, dy;
                    if (wrap) {
                        dx = TorusAxisDelta(g_.size(), p.x, x_[at]);
                        dy = TorusAxisDelta(g_.size(), p.y, y_[at]);
                    } else {
                        dx = p.x - x_[at];
                        dy = p.y - y_[at];
                    }
                    const double d2 = dx * dx + dy * dy;
                    if (!(d2 < target2))
                        continue;
                    nearest2 = std::min(nearest2, d2);
                    if (d2 == 0) {
                        // Two on one spot part along the X axis, the earlier to the left.
                        px += (j < self ? 1.0 : -1.0) * target;
                        continue;
                    }
                    const double d = std::sqrt(d2);
                    const double share = (target - d) / d * (j < fixed_ ? 1.0 : 0.5);
                    px += share * g_.delta(p.x, x_[at]);
                    py += share * g_.delta(p.y, y_[at]);
                }
            }
        }
        nearest = std::sqrt(nearest2);
    }

  private:
    int axisCell(double v) const {
        const double c = std::floor(v / side_);
        if (!(c > 0))
            return 0;
        return c >= cells_ - 1 ? cells_ - 1 : static_cast<int>(c);
    }

    const Geometry& g_;
    int fixed_;
    int cells_ = 1;
    double side_ = 1;
    std::vector<int> start_;
    std::vector<double> x_, y_;
    std::vector<int> index_;
};

/// Returns the target distance it ended with, about the centres' spacing.
double Relax(const Geometry& g, const std::vector<Point>& fixed, std::vector<Point>& centres,
             double target, const Deadline& deadline) {
    const int f = static_cast<int>(fixed.size());
    const int n = static_cast<int>(centres.size());
    const double largest = LargestDistance(g);
    std::vector<Point> push(centres.size());
    for (int round = 0; round < kRounds; ++round) {
        deadline.check();
        const CellList cells(g, target, fixed, centres);
        double sum = 0;
        for (int i = 0; i < n; ++i) {
            double px = 0, py = 0, nearest = target;
            cells.push(f + i, centres[static_cast<std::size_t>(i)], target, px, py, nearest);
            push[static_cast<std::size_t>(i)] = {px, py};
            sum += nearest;
        }
        const double step = kFirstStep * (1.0 - kStepShrink * round / kRounds);
        for (int i = 0; i < n; ++i) {
            Point& p = centres[static_cast<std::size_t>(i)];
            const Point& d = push[static_cast<std::size_t>(i)];
            p = g.keepInside({p.x + step * d.x, p.y + step * d.y});
        }
        target = std::min(largest, (1.0 + kPressure) * sum / n);
        if (!(target > 0))
            target = largest;
    }
    return target;
}

void EvenOut(const Geometry& g, const std::vector<Point>& fixed, std::vector<Point>& centres,
             double spacing, const Deadline& deadline) {
    const int f = static_cast<int>(fixed.size());
    const int n = static_cast<int>(centres.size());
    const double largest = LargestDistance(g);
    for (int pass = 0; pass < kEvenPasses; ++pass) {
        deadline.check();
        Grid grid = MakeGrid(g, spacing, fixed, centres);
        const double smallest = MeasureNearest(grid, f, n, largest).smallest;
        const double goal = smallest / kEvenGoal;
        bool moved = false;
        for (int i = 0; i < n; ++i) {
            Point& p = centres[static_cast<std::size_t>(i)];
            const auto [j, d] = grid.nearest(p, f + i);
            if (j < 0 || !(d > goal))
                continue;
            const Point q = grid.at(j);
            const double dx = g.delta(q.x, p.x), dy = g.delta(q.y, p.y);
            double share = 1.0 - goal / d;
            for (int t = 0; t < kEvenTries; ++t, share *= 0.5) {
                const Point c = g.keepInside({p.x + share * dx, p.y + share * dy});
                const double now = grid.nearest(c, f + i).second;
                if (now >= smallest && now < d) {
                    p = c;
                    grid.move(f + i, c);
                    moved = true;
                    break;
                }
            }
        }
        if (!moved)
            break;
    }
}

} // namespace

std::vector<Point> SpreadPoints(const Geometry& g, const std::vector<Point>& fixed,
                                std::int64_t count, SplitMix64& random, const Deadline& deadline) {
    const int n = static_cast<int>(count);
    std::vector<Point> centres;
    const std::optional<LatticePlan> plan = LatticeFor(g, count);
    if (!plan || n < 1)
        return centres;
    std::vector<Site> places = LatticeSites(g, *plan, 0, 0);
    // The surplus places dropped: the first `surplus` of a partial shuffle.
    const std::size_t surplus = places.size() - static_cast<std::size_t>(n);
    std::vector<std::size_t> order(places.size());
    for (std::size_t i = 0; i < order.size(); ++i)
        order[i] = i;
    for (std::size_t k = 0; k < surplus; ++k)
        std::swap(order[k], order[k + static_cast<std::size_t>(random.below(order.size() - k))]);
    std::sort(order.begin() + static_cast<std::ptrdiff_t>(surplus), order.end());
    const double side = g.wrapsPositions() ? g.size() : g.hi() - g.lo();
    const double spacing = plan->nearestSquared > 0
                               ? std::sqrt(static_cast<double>(plan->nearestSquared)) / 100.0
                               : side;
    centres.reserve(static_cast<std::size_t>(n));
    for (std::size_t k = surplus; k < order.size(); ++k) {
        const Point p = PointOf(places[order[k]]);
        const double dx = (random.fraction() - 0.5) * kJitter * spacing;
        const double dy = (random.fraction() - 0.5) * kJitter * spacing;
        centres.push_back(g.keepInside({p.x + dx, p.y + dy}));
    }
    if (n < 2)
        return centres;
    deadline.check();
    const double largest = LargestDistance(g);
    const Grid grid = MakeGrid(g, spacing, fixed, centres);
    double target =
        (1.0 + kPressure) * MeasureNearest(grid, static_cast<int>(fixed.size()), n, largest).mean;
    if (!(target > 0))
        target = largest;
    const double settled = Relax(g, fixed, centres, std::min(target, largest), deadline);
    EvenOut(g, fixed, centres, settled, deadline);
    return centres;
}

} // namespace krt::layout
