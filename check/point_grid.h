#pragma once

// Points sorted into square cells, so that the check and the fairness table look only at the
// points near a place instead of at every point of the map.

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <limits>
#include <vector>

namespace krt::detail {

/// Straight-line distance; std::hypot's care for overflow costs more than the whole search.
inline double Distance(double x1, double y1, double x2, double y2) {
    const double dx = x1 - x2, dy = y1 - y2;
    return std::sqrt(dx * dx + dy * dy);
}

class PointGrid {
  public:
    struct Point {
        double x, y;
    };

    /// `cell` is the side of a cell; below 1 it counts as 1.
    PointGrid(const std::vector<Point>& points, double cell)
        : cell_(cell >= 1 ? cell : 1), points_(points) {
        entries_.reserve(points.size());
        for (std::size_t i = 0; i < points.size(); ++i) {
            const std::int64_t cx = cellOf(points[i].x), cy = cellOf(points[i].y);
            entries_.push_back({key(cx, cy), static_cast<int>(i)});
            minX_ = std::min(minX_, cx);
            maxX_ = std::max(maxX_, cx);
            minY_ = std::min(minY_, cy);
            maxY_ = std::max(maxY_, cy);
        }
        std::sort(entries_.begin(), entries_.end(),
                  [](const Entry& a, const Entry& b) { return a.key < b.key; });
        indexCells();
    }

    std::size_t size() const { return points_.size(); }
    const Point& point(int i) const { return points_[static_cast<std::size_t>(i)]; }

    /// Calls f(index) for every point in the cells that the square of half side `reach` around
    /// (x, y) touches: every point within `reach` and some farther ones.
    template <class F> void forEachNear(double x, double y, double reach, F&& f) const {
        if (entries_.empty())
            return;
        const std::int64_t x0 = std::max(cellOf(x - reach), minX_);
        const std::int64_t x1 = std::min(cellOf(x + reach), maxX_);
        const std::int64_t y0 = std::max(cellOf(y - reach), minY_);
        const std::int64_t y1 = std::min(cellOf(y + reach), maxY_);
        for (std::int64_t cy = y0; cy <= y1; ++cy)
            forEachInRow(cy, x0, x1, f);
    }

    /// The points in cell order: slot s holds point slotIndex(s). Data laid out in this order
    /// is read front to back by forEachSlotNear, cell row by cell row.
    std::size_t slotIndex(std::size_t slot) const {
        return static_cast<std::size_t>(entries_[slot].index);
    }
    /// As forEachNear, calling f(slot) with the point's slot instead of its index.
    template <class F> void forEachSlotNear(double x, double y, double reach, F&& f) const {
        if (entries_.empty())
            return;
        const std::int64_t x0 = std::max(cellOf(x - reach), minX_);
        const std::int64_t x1 = std::min(cellOf(x + reach), maxX_);
        const std::int64_t y0 = std::max(cellOf(y - reach), minY_);
        const std::int64_t y1 = std::min(cellOf(y + reach), maxY_);
        for (std::int64_t cy = y0; cy <= y1; ++cy) {
            const auto [first, last] = rowSlots(cy, x0, x1);
            for (std::size_t s = first; s < last; ++s)
                f(s);
        }
    }

    /// The nearest point to (x, y) that `accept(index)` takes, with its distance; index -1 when
    /// there is none. Looks ring by ring of cells outwards and stops once no cell farther out can
    /// hold a nearer point.
    template <class A> std::pair<int, double> nearest(double x, double y, A&& accept) const {
        int best = -1;
        double bestD = std::numeric_limits<double>::infinity();
        auto visit = [&](int i) {
            if (!accept(i))
                return;
            const double d = Distance(points_[i].x, points_[i].y, x, y);
            if (d < bestD) {
                bestD = d;
                best = i;
            }
        };
        if (points_.size() <= kScanAll) {
            for (std::size_t i = 0; i < points_.size(); ++i)
                visit(static_cast<int>(i));
            return {best, bestD};
        }
        const std::int64_t cx = cellOf(x), cy = cellOf(y);
        const std::int64_t rings =
            std::max({cx - minX_, maxX_ - cx, cy - minY_, maxY_ - cy, std::int64_t{0}});
        for (std::int64_t k = 0; k <= rings; ++k) {
            // Every point outside rings 0..k lies more than k cells away.
            if (best >= 0 && bestD <= static_cast<double>(k - 1) * cell_)
                break;
            if (k == 0) {
                forEachInRow(cy, cx, cx, visit);
                continue;
            }
            const std::int64_t x0 = std::max(cx - k, minX_), x1 = std::min(cx + k, maxX_);
            if (cy - k >= minY_)
                forEachInRow(cy - k, x0, x1, visit);
            if (cy + k <= maxY_)
                forEachInRow(cy + k, x0, x1, visit);
            for (std::int64_t row = std::max(cy - k + 1, minY_); row <= std::min(cy + k - 1, maxY_);
                 ++row) {
                if (cx - k >= minX_)
                    forEachInRow(row, cx - k, cx - k, visit);
                if (cx + k <= maxX_)
                    forEachInRow(row, cx + k, cx + k, visit);
            }
        }
        return {best, bestD};
    }

  private:
    struct Entry {
        std::uint64_t key;
        int index;
    };
    // A small set is searched whole: cheaper than rings over a sparse grid.
    static constexpr std::size_t kScanAll = 256;
    // Cell numbers are kept within 2^30 either way, so that far-off points share the outer cells
    // instead of overflowing.
    static constexpr std::int64_t kLimit = std::int64_t{1} << 30;

    std::int64_t cellOf(double v) const {
        const double c = std::floor(v / cell_);
        if (!(c > -static_cast<double>(kLimit)))
            return -kLimit;
        if (c > static_cast<double>(kLimit))
            return kLimit;
        return static_cast<std::int64_t>(c);
    }
    static std::uint64_t key(std::int64_t cx, std::int64_t cy) {
        return (static_cast<std::uint64_t>(cy + kLimit) << 32) |
               static_cast<std::uint64_t>(cx + kLimit);
    }
    // Where the box of the points' cells holds not many more cells than there are points, the
    // first slot of every cell, row by row, so that a row's slots need no search.
    void indexCells() {
        if (entries_.empty())
            return;
        const auto width = static_cast<std::uint64_t>(maxX_ - minX_ + 1);
        const auto height = static_cast<std::uint64_t>(maxY_ - minY_ + 1);
        const std::uint64_t cells = width * height; // both below 2^31 + 1
        if (cells > 8 * entries_.size() + 4096 || entries_.size() >= 0xFFFFFFFFu)
            return;
        width_ = static_cast<std::int64_t>(width);
        cellStart_.resize(cells + 1);
        std::size_t slot = 0;
        for (std::uint64_t c = 0; c < cells; ++c) {
            const std::int64_t cy = minY_ + static_cast<std::int64_t>(c / width);
            const std::int64_t cx = minX_ + static_cast<std::int64_t>(c % width);
            const std::uint64_t k = key(cx, cy);
            while (slot < entries_.size() && entries_[slot].key < k)
                ++slot;
            cellStart_[c] = static_cast<std::uint32_t>(slot);
        }
        cellStart_[cells] = static_cast<std::uint32_t>(entries_.size());
    }

    // The slots [first, last) of the cells x0..x1 in row cy.
    std::pair<std::size_t, std::size_t> rowSlots(std::int64_t cy, std::int64_t x0,
                                                 std::int64_t x1) const {
        if (!cellStart_.empty() && cy >= minY_ && cy <= maxY_ && x0 >= minX_ && x1 <= maxX_) {
            if (x0 > x1)
                return {0, 0};
            const std::int64_t row = (cy - minY_) * width_ - minX_;
            return {cellStart_[static_cast<std::size_t>(row + x0)],
                    cellStart_[static_cast<std::size_t>(row + x1 + 1)]};
        }
        auto less = [](const Entry& e, std::uint64_t k) { return e.key < k; };
        const auto first = std::lower_bound(entries_.begin(), entries_.end(), key(x0, cy), less);
        // A row of a few cells holds a few points: stepping over them beats a second search.
        const std::uint64_t end = key(x1, cy);
        auto last = first;
        while (last != entries_.end() && last->key <= end)
            ++last;
        return {static_cast<std::size_t>(first - entries_.begin()),
                static_cast<std::size_t>(last - entries_.begin())};
    }
    template <class F>
    void forEachInRow(std::int64_t cy, std::int64_t x0, std::int64_t x1, F&& f) const {
        const auto [first, last] = rowSlots(cy, x0, x1);
        for (std::size_t s = first; s < last; ++s)
            f(entries_[s].index);
    }

    double cell_;
    std::vector<Point> points_;
    std::vector<Entry> entries_;
    std::int64_t minX_ = kLimit, maxX_ = -kLimit, minY_ = kLimit, maxY_ = -kLimit;
    std::int64_t width_ = 0;
    std::vector<std::uint32_t> cellStart_; // empty: rows are searched
};

} // namespace krt::detail
