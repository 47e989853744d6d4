// The map as the layout measures it, its grid of points, and the farthest-point picking that
// fills the largest gaps.

#include "layout/layout_detail.h"

#include <algorithm>
#include <queue>

namespace krt::layout {

void Deadline::check() const {
    if (std::chrono::steady_clock::now() > end_)
        throw TimedOut{};
}

// ---- Geometry ---------------------------------------------------------------------------------

Geometry::Geometry(std::int64_t mapSize, std::int64_t radius, MapDistance distance, bool margin)
    : size_(static_cast<double>(mapSize)), wrap_(distance == MapDistance::WrapAround),
      wrapsPositions_(wrap_ && !margin), period_(100 * mapSize), radiusSite_(100 * radius),
      twoRadii_(2.0 * static_cast<double>(radius)) {
    if (margin) {
        loSite_ = radiusSite_;
        hiSite_ = period_ - radiusSite_;
    } else {
        // On the wrap-around map the edge at the map size is the edge at 0.
        loSite_ = 0;
        hiSite_ = wrap_ ? period_ - 1 : period_;
    }
    lo_ = static_cast<double>(loSite_) / 100.0;
    hi_ = wrapsPositions_ ? size_ : static_cast<double>(hiSite_) / 100.0;
}

Point Geometry::keepInside(Point p) const {
    if (wrapsPositions_) {
        auto wrap = [this](double v) {
            v -= std::floor(v / size_) * size_;
            if (v >= size_)
                v -= size_;
            return v < 0 ? 0.0 : v;
        };
        return {wrap(p.x), wrap(p.y)};
    }
    return {std::clamp(p.x, lo_, hi_), std::clamp(p.y, lo_, hi_)};
}

Site Geometry::siteOf(Point p) const {
    auto round = [this](double v) {
        std::int64_t h = std::llround(v * 100.0);
        if (wrapsPositions_)
            return ((h % period_) + period_) % period_;
        return std::clamp(h, loSite_, hiSite_);
    };
    return {round(p.x), round(p.y)};
}

Point Geometry::fixedPoint(double x, double y) const {
    if (wrap_)
        return {TorusWrap(size_, x), TorusWrap(size_, y)};
    return {x, y};
}

// ---- Grid -------------------------------------------------------------------------------------

namespace {
// Beyond this a grid gains nothing but memory.
constexpr int kMaxCells = 4096;
} // namespace

Grid::Grid(const Geometry& geometry, double cell, std::size_t expected) : geometry_(geometry) {
    // About four cells a point at most, so that an empty map's cells cost no more than its
    // points; cells tile the map exactly, so that they wrap round with it.
    const double limit =
        std::min<double>(kMaxCells, std::ceil(2 * std::sqrt(static_cast<double>(expected) + 1)));
    double wanted = cell > 0 ? std::floor(geometry.size() / cell) : limit;
    if (!(wanted >= 1))
        wanted = 1;
    cells_ = static_cast<int>(std::min(wanted, limit));
    side_ = geometry.size() / cells_;
    heads_.assign(static_cast<std::size_t>(cells_) * static_cast<std::size_t>(cells_), -1);
    points_.reserve(expected);
    next_.reserve(expected);
    cellOfPoint_.reserve(expected);
}

int Grid::cellOf(double v) const {
    const double c = std::floor(v / side_);
    if (!(c > 0))
        return 0;
    return c >= cells_ - 1 ? cells_ - 1 : static_cast<int>(c);
}

Grid::Span Grid::span(double v, double reach) const {
    const int c = cellOf(v);
    const double k = std::ceil(reach / side_);
    if (geometry_.wrapAround()) {
        if (!(2 * k + 1 < cells_))
            return {0, cells_ - 1, false};
        const int ki = static_cast<int>(k);
        return {c - ki, c + ki, true};
    }
    if (!(k < cells_))
        return {0, cells_ - 1, false};
    const int ki = static_cast<int>(k);
    return {std::max(0, c - ki), std::min(cells_ - 1, c + ki), false};
}

void Grid::link(int index) {
    const Point& p = points_[static_cast<std::size_t>(index)];
    const int cell = cellOf(p.y) * cells_ + cellOf(p.x);
    next_[static_cast<std::size_t>(index)] = heads_[static_cast<std::size_t>(cell)];
    heads_[static_cast<std::size_t>(cell)] = index;
    cellOfPoint_[static_cast<std::size_t>(index)] = cell;
}

void Grid::unlink(int index) {
    int* at = &heads_[static_cast<std::size_t>(cellOfPoint_[static_cast<std::size_t>(index)])];
    while (*at != index)
        at = &next_[static_cast<std::size_t>(*at)];
    *at = next_[static_cast<std::size_t>(index)];
}

int Grid::add(Point p) {
    const int index = static_cast<int>(points_.size());
    points_.push_back(p);
    next_.push_back(-1);
    cellOfPoint_.push_back(0);
    link(index);
    return index;
}

void Grid::move(int index, Point p) {
    unlink(index);
    points_[static_cast<std::size_t>(index)] = p;
    link(index);
}

std::pair<int, double> Grid::nearest(Point q, int skip) const {
    int best = -1;
    double bestD = std::numeric_limits<double>::infinity();
    auto visitCell = [&](int row, int column) {
        for (int i = heads_[static_cast<std::size_t>(row * cells_ + column)]; i >= 0;
             i = next_[static_cast<std::size_t>(i)]) {
            if (i == skip)
                continue;
            const double d = geometry_.distance(q, points_[static_cast<std::size_t>(i)]);
            if (d < bestD) {
                bestD = d;
                best = i;
            }
        }
    };
    auto scanAll = [&] {
        for (int row = 0; row < cells_; ++row)
            for (int column = 0; column < cells_; ++column)
                visitCell(row, column);
    };
    if (cells_ <= 4 || points_.size() <= 16) {
        scanAll();
        return {best, bestD};
    }
    const bool wrap = geometry_.wrapAround();
    const int cx = cellOf(q.x), cy = cellOf(q.y);
    // On the wrap-around map the rings 0..(cells - 1) / 2 are every cell once at most.
    const int rings =
        wrap ? (cells_ - 1) / 2 : std::max({cx, cells_ - 1 - cx, cy, cells_ - 1 - cy});
    auto inRange = [&](int i) { return wrap || (i >= 0 && i < cells_); };
    auto index = [&](int i) { return wrap ? wrapIndex(i) : i; };
    for (int k = 0; k <= rings; ++k) {
        // Every point outside the rings 0..k - 1 lies at least k - 1 cells away.
        if (best >= 0 && bestD <= (k - 1) * side_)
            return {best, bestD};
        if (k == 0) {
            visitCell(cy, cx);
            continue;
        }
        for (int x = cx - k; x <= cx + k; ++x) {
            if (!inRange(x))
                continue;
            if (inRange(cy - k))
                visitCell(index(cy - k), index(x));
            if (inRange(cy + k))
                visitCell(index(cy + k), index(x));
        }
        for (int y = cy - k + 1; y <= cy + k - 1; ++y) {
            if (!inRange(y))
                continue;
            if (inRange(cx - k))
                visitCell(index(y), index(cx - k));
            if (inRange(cx + k))
                visitCell(index(y), index(cx + k));
        }
    }
    // An even number of cells on the wrap-around map leaves one row and one column beyond the
    // rings.
    if (wrap && cells_ % 2 == 0 && !(best >= 0 && bestD <= rings * side_)) {
        best = -1;
        bestD = std::numeric_limits<double>::infinity();
        scanAll();
    }
    return {best, bestD};
}

// ---- Gaps -------------------------------------------------------------------------------------

std::vector<Site> CandidateSites(const Geometry& geometry, std::int64_t count) {
    std::vector<Site> out;
    const std::int64_t lo = geometry.loSite(), hi = geometry.hiSite();
    if (hi < lo)
        return out;
    const auto perAxis = static_cast<std::int64_t>(
        std::ceil(std::sqrt(static_cast<double>(std::max<std::int64_t>(count, 1)))));
    // Even steps from the map's centre to the region's edge (on the wrap-around map without
    // margin, to the edge at 0), so that the centre and the edges are candidates.
    const std::int64_t centre = geometry.period() / 2;
    const std::int64_t half = geometry.wrapsPositions() ? centre : centre - lo;
    const std::int64_t wanted = std::max<std::int64_t>(1, 2 * half / perAxis);
    std::int64_t parts = std::max<std::int64_t>(1, (half + wanted - 1) / wanted);
    while (half > 0 && half % parts != 0)
        ++parts;
    const std::int64_t step = half > 0 ? half / parts : 1;
    std::vector<std::int64_t> axis;
    if (geometry.wrapsPositions()) {
        for (std::int64_t v = 0; v < geometry.period(); v += step)
            axis.push_back(v);
    } else {
        for (std::int64_t v = lo; v <= hi; v += step)
            axis.push_back(v);
    }
    out.reserve(axis.size() * axis.size());
    for (std::int64_t y : axis)
        for (std::int64_t x : axis)
            out.push_back({x, y});
    return out;
}

std::vector<std::size_t> FarthestPicks(const Geometry& geometry, Grid& grid,
                                       const std::vector<Site>& candidates, std::int64_t count,
                                       const Deadline& deadline) {
    std::vector<std::size_t> picks;
    if (count <= 0 || candidates.empty())
        return picks;
    // The heap holds each candidate with its distance to the nearest point as last measured:
    // an upper bound, as points are only added. The top is measured again before it is taken;
    // when it still leads, it is the farthest.
    struct Entry {
        double distance;
        double fromCentre;
        std::size_t index;
    };
    auto before = [](const Entry& a, const Entry& b) {
        if (a.distance != b.distance)
            return a.distance < b.distance;
        if (a.fromCentre != b.fromCentre)
            return a.fromCentre > b.fromCentre;
        return a.index > b.index;
    };
    const double centre = geometry.size() / 2;
    std::vector<Entry> entries;
    entries.reserve(candidates.size());
    for (std::size_t i = 0; i < candidates.size(); ++i) {
        if (i % 4096 == 4095)
            deadline.check();
        const Point p = PointOf(candidates[i]);
        const double dx = p.x - centre, dy = p.y - centre;
        entries.push_back({grid.nearest(p).second, std::sqrt(dx * dx + dy * dy), i});
    }
    std::priority_queue<Entry, std::vector<Entry>, decltype(before)> heap(before,
                                                                          std::move(entries));
    std::size_t rounds = 0;
    while (static_cast<std::int64_t>(picks.size()) < count && !heap.empty()) {
        if (++rounds % 1024 == 0)
            deadline.check();
        Entry top = heap.top();
        heap.pop();
        const Point p = PointOf(candidates[top.index]);
        const double now = grid.nearest(p).second;
        if (now < top.distance) {
            top.distance = now;
            heap.push(top);
            continue;
        }
        // The farthest candidate is too close: so is every other.
        if (now < geometry.twoRadii())
            break;
        grid.add(p);
        picks.push_back(top.index);
    }
    return picks;
}

} // namespace krt::layout
