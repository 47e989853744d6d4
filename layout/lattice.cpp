// The lattices: their plans on the map, their places, the densest one (the layout's measure of
// how many clusters fit) and the one a lattice layout of N races takes.

#include "layout/layout_detail.h"

#include <algorithm>

namespace krt::layout {

namespace {

/// One axis of a lattice: the step, the span from the first place to the last and the first
/// place, in hundredths.
struct Axis {
    std::int64_t step = 0, span = 0, origin = 0, slack = 0;
};

/// `count` places along an axis, `halfSteps` being twice the number of steps the places span
/// (an odd number when the moved rows reach half a step further). The wrap-around map keeps the
/// step within a period / count, so that the way round is never shorter than a step; the step is
/// even where half of it is a position.
std::optional<Axis> PlanAxis(const Geometry& g, std::int64_t count, std::int64_t halfSteps,
                             bool evenStep) {
    Axis a;
    const std::int64_t lo = g.loSite(), hi = g.hiSite();
    if (hi < lo)
        return std::nullopt;
    const std::int64_t room = hi - lo;
    if (g.wrapAround()) {
        a.step = g.period() / count;
        if (!g.wrapsPositions() && halfSteps > 0)
            a.step = std::min(a.step, 2 * room / halfSteps);
    } else if (halfSteps > 0) {
        a.step = 2 * room / halfSteps;
    }
    if (evenStep)
        a.step -= a.step % 2;
    if (halfSteps > 0 && a.step <= 0)
        return std::nullopt;
    a.span = halfSteps * a.step / 2;
    if (a.span > room)
        return std::nullopt;
    a.slack = room - a.span;
    // Centred, on a quarter of a light year: a step of whole light years then gives centres whose
    // differences the read-back values give exactly.
    a.origin = lo + (a.slack / 2) / 25 * 25;
    return a;
}

std::int64_t Square(std::int64_t v) {
    return v * v;
}

bool ShortRow(LatticeKind kind, std::int64_t row) {
    return (kind == LatticeKind::ShiftedShortOdd && row % 2 == 1) ||
           (kind == LatticeKind::ShiftedShortEven && row % 2 == 0);
}

std::int64_t PlacesOf(LatticeKind kind, std::int64_t columns, std::int64_t rows) {
    switch (kind) {
    case LatticeKind::Square:
    case LatticeKind::Shifted:
        return columns * rows;
    case LatticeKind::ShiftedShortOdd:
        return (rows + 1) / 2 * columns + rows / 2 * (columns - 1);
    case LatticeKind::ShiftedShortEven:
        return (rows + 1) / 2 * (columns - 1) + rows / 2 * columns;
    }
    return 0;
}

std::vector<LatticeKind> KindsFor(const Geometry& g) {
    if (g.wrapAround())
        return {LatticeKind::Square, LatticeKind::Shifted};
    return {LatticeKind::Square, LatticeKind::Shifted, LatticeKind::ShiftedShortOdd,
            LatticeKind::ShiftedShortEven};
}

/// Whether the plan's places keep two radii apart.
bool KeepsApart(const Geometry& g, const LatticePlan& plan) {
    return plan.nearestSquared < 0 || plan.nearestSquared >= Square(2 * g.radiusSite());
}

/// Whether a lattice of this kind may have that many rows at all.
bool RowsAllowed(const Geometry& g, LatticeKind kind, std::int64_t rows) {
    if (kind == LatticeKind::Square)
        return rows >= 1;
    return rows >= 2 && (!g.wrapAround() || rows % 2 == 0);
}

/// The nearest-distance order of two plans: a single place counts as infinitely far.
bool Wider(std::int64_t a, std::int64_t b) {
    if (a < 0 || b < 0)
        return a < 0 && b >= 0;
    return a > b;
}

} // namespace

std::optional<LatticePlan> PlanLattice(const Geometry& g, LatticeKind kind, std::int64_t columns,
                                       std::int64_t rows) {
    if (columns < 1 || !RowsAllowed(g, kind, rows))
        return std::nullopt;
    const bool shortRows =
        kind == LatticeKind::ShiftedShortOdd || kind == LatticeKind::ShiftedShortEven;
    if (shortRows && (columns < 2 || g.wrapAround()))
        return std::nullopt;
    // Twice the steps a row spans: the moved rows of the plain shifted kind reach half a step
    // further than the others.
    const std::int64_t halfStepsX =
        kind == LatticeKind::Shifted ? 2 * columns - 1 : 2 * (columns - 1);
    const std::optional<Axis> x = PlanAxis(g, columns, halfStepsX, kind != LatticeKind::Square);
    const std::optional<Axis> y = PlanAxis(g, rows, 2 * (rows - 1), false);
    if (!x || !y)
        return std::nullopt;
    LatticePlan p;
    p.kind = kind;
    p.columns = columns;
    p.rows = rows;
    p.stepX = x->step;
    p.stepY = y->step;
    p.originX = x->origin;
    p.originY = y->origin;
    p.slackX = x->slack;
    p.slackY = y->slack;
    p.places = PlacesOf(kind, columns, rows);
    // The neighbours a place may have, with whether every place has one: on the wrap-around
    // map the steps are at most a period / count, so the way round is never shorter.
    struct Neighbour {
        std::int64_t squared;
        bool everyPlace;
    };
    std::vector<Neighbour> neighbours;
    // Beside it in its row: every row holds two places or more.
    if (columns >= (shortRows ? 3 : 2))
        neighbours.push_back({Square(p.stepX), true});
    else if (columns >= 2)
        neighbours.push_back({Square(p.stepX), false});
    if (kind == LatticeKind::Square) {
        if (rows >= 2)
            neighbours.push_back({Square(p.stepY), true});
    } else {
        // Half a step aside in the next row: every place has one.
        neighbours.push_back({Square(p.stepX / 2) + Square(p.stepY), true});
        // Straight above or below, two rows away: on the wrap-around map two rows are one row
        // apart both ways; within the map a middle row of three has none.
        if (rows >= (g.wrapAround() ? 4 : 3))
            neighbours.push_back({Square(2 * p.stepY), rows >= 4});
    }
    std::int64_t nearest = -1;
    for (const Neighbour& n : neighbours)
        if (nearest < 0 || n.squared < nearest)
            nearest = n.squared;
    p.even = true;
    if (nearest >= 0) {
        p.even = false;
        for (const Neighbour& n : neighbours)
            p.even = p.even || (n.squared == nearest && n.everyPlace);
    }
    p.nearestSquared = nearest;
    return p;
}

std::vector<Site> LatticeSites(const Geometry& g, const LatticePlan& plan, std::int64_t dx,
                               std::int64_t dy) {
    std::vector<Site> out;
    out.reserve(static_cast<std::size_t>(plan.places));
    auto at = [&g](std::int64_t v) {
        return g.wrapsPositions() ? ((v % g.period()) + g.period()) % g.period() : v;
    };
    for (std::int64_t row = 0; row < plan.rows; ++row) {
        const bool shortRow = ShortRow(plan.kind, row);
        const bool moved = plan.kind == LatticeKind::Shifted ? row % 2 == 1 : shortRow;
        const std::int64_t inRow = shortRow ? plan.columns - 1 : plan.columns;
        const std::int64_t y = plan.originY + dy + row * plan.stepY;
        for (std::int64_t c = 0; c < inRow; ++c) {
            const std::int64_t x =
                plan.originX + dx + (moved ? plan.stepX / 2 : 0) + c * plan.stepX;
            out.push_back({at(x), at(y)});
        }
    }
    return out;
}

std::optional<LatticePlan> DensestLattice(const Geometry& g) {
    std::optional<LatticePlan> best;
    auto consider = [&best](const LatticePlan& p) {
        if (!best || p.places > best->places ||
            (p.places == best->places && Wider(p.nearestSquared, best->nearestSquared)))
            best = p;
    };
    // Rows fewer than a period / radius: neighbouring rows keep at least a radius apart.
    const std::int64_t maxRows = g.period() / std::max<std::int64_t>(g.radiusSite(), 1) + 2;
    for (const LatticeKind kind : KindsFor(g)) {
        const std::int64_t rowStep = kind == LatticeKind::Square || !g.wrapAround() ? 1 : 2;
        const std::int64_t firstRows = kind == LatticeKind::Square ? 1 : 2;
        const std::int64_t firstColumns =
            kind == LatticeKind::ShiftedShortOdd || kind == LatticeKind::ShiftedShortEven ? 2 : 1;
        for (std::int64_t columns = firstColumns;; ++columns) {
            auto fits = [&](std::int64_t rows) {
                const std::optional<LatticePlan> p = PlanLattice(g, kind, columns, rows);
                return p && KeepsApart(g, *p) ? p : std::nullopt;
            };
            if (!fits(firstRows))
                break;
            // The most rows that still keep apart: the spacing only shrinks with more rows.
            std::int64_t lo = 0, hi = (maxRows - firstRows) / rowStep + 1;
            while (hi - lo > 1) {
                const std::int64_t mid = lo + (hi - lo) / 2;
                if (fits(firstRows + mid * rowStep))
                    lo = mid;
                else
                    hi = mid;
            }
            consider(*fits(firstRows + lo * rowStep));
        }
    }
    return best;
}

std::optional<LatticePlan> LatticeFor(const Geometry& g, std::int64_t count) {
    std::optional<LatticePlan> widest, widestExact;
    auto better = [](const LatticePlan& p, const std::optional<LatticePlan>& than) {
        if (!than)
            return true;
        if (p.nearestSquared != than->nearestSquared)
            return Wider(p.nearestSquared, than->nearestSquared);
        return p.places < than->places;
    };
    for (const LatticeKind kind : KindsFor(g)) {
        for (std::int64_t columns = 1; columns <= count; ++columns) {
            // The fewest rows that give `count` places: a row holds `columns` places, a short
            // row one less.
            std::int64_t rows = (count + columns - 1) / columns;
            while (PlacesOf(kind, columns, rows) < count || !RowsAllowed(g, kind, rows))
                ++rows;
            const std::optional<LatticePlan> p = PlanLattice(g, kind, columns, rows);
            if (!p || !KeepsApart(g, *p))
                continue;
            if (better(*p, widest))
                widest = p;
            if (p->places == count && p->even && better(*p, widestExact))
                widestExact = p;
        }
    }
    // An exact lattice gives every race the same spacing: it is taken unless another spacing is
    // more than 10 % wider (0.9 squared is 0.81).
    if (widestExact && widest &&
        (widestExact->nearestSquared < 0 ||
         100 * widestExact->nearestSquared >= 81 * widest->nearestSquared))
        return widestExact;
    return widest;
}

} // namespace krt::layout
