#include "layout/race_layout.h"

#include "generator/random.h"
#include "layout/layout_detail.h"
#include "layout/texts.h"
#include "map/records.h"
#include "text/fields.h"

#include <algorithm>

namespace krt {

namespace lt = layout_texts;
using layout::Deadline;
using layout::Geometry;
using layout::Grid;
using layout::LatticePlan;
using layout::Point;
using layout::PointOf;
using layout::Site;

namespace {

// Beyond this many places the densest lattice is not listed as a fallback: such a map holds a
// request of MaxLayoutClusters many times over.
constexpr std::int64_t kMaxPackingSites = std::int64_t{1} << 22;
constexpr double kPi = 3.141592653589793;
constexpr double kTwoPi = 6.283185307179586;

std::string Int(std::int64_t v) {
    return std::to_string(v);
}

/// The Russian number form: 1 (21, 31...), 2 (2-4, 22-24...) or 5 (the rest and 11-14).
int PluralForm(std::int64_t n) {
    n %= 100;
    if (n >= 11 && n <= 14)
        return 5;
    switch (n % 10) {
    case 1:
        return 1;
    case 2:
    case 3:
    case 4:
        return 2;
    default:
        return 5;
    }
}

std::string Counted(std::int64_t n, std::string_view one, std::string_view two,
                    std::string_view five) {
    const int form = PluralForm(n);
    return Int(n) + " " + std::string(form == 1 ? one : form == 2 ? two : five);
}

/// "12 рас", "3 пустых кластера", "12 рас и 3 пустых кластера", and whether the verb that
/// follows is singular ("1 раса ... не помещается").
std::string RequestPhrase(std::int64_t races, std::int64_t empties, bool& single) {
    std::string out;
    if (races > 0)
        out = Counted(races, lt::Race1, lt::Race2, lt::Race5);
    if (empties > 0)
        out += (out.empty() ? "" : std::string(lt::And)) +
               Counted(empties, lt::Empty1, lt::Empty2, lt::Empty5);
    single = (races > 0) != (empties > 0) && PluralForm(races > 0 ? races : empties) == 1;
    return out;
}

/// "12 рас радиуса 25 не помещаются на карте 200 св.лет без перекрытия: не более 9".
std::string DoesNotFit(const LayoutOptions& o, std::int64_t mapSize, std::int64_t radius,
                       std::int64_t most, bool ring) {
    bool single = false;
    std::string out = RequestPhrase(o.races, o.empties, single);
    out += std::string(lt::OfRadius) + Int(radius);
    out += single ? lt::FitsNot1 : lt::FitsNot5;
    out += ring ? lt::OnRing : lt::OnMap;
    return out + Int(mapSize) + std::string(lt::NoOverlap) + Int(most);
}

/// "Не удалось расставить 12 рас радиуса 25 на карте 200 св.лет".
std::string NotPlaced(const LayoutOptions& o, std::int64_t mapSize, std::int64_t radius) {
    bool single = false;
    return std::string(lt::NotPlaced1) + RequestPhrase(o.races, o.empties, single) +
           std::string(lt::OfRadius) + Int(radius) + std::string(lt::OnMap) + Int(mapSize) +
           std::string(lt::LightYears);
}

/// The cluster lines already on the map that the layout keeps clear of.
struct Existing {
    std::vector<Point> points; // as the layout measures them
    struct Race {
        int line;
        double x, y;    // as the line reads
        std::size_t at; // into points
    };
    std::vector<Race> races;
};

Existing ReadExisting(const Geometry& g, const LineList& lines) {
    Existing e;
    for (int i = 0; i < lines.count(); ++i) {
        const ClusterReading c = ReadClusterLine(lines.get(i));
        if (!c.usable)
            continue;
        if (c.isRace())
            e.races.push_back({i, c.x, c.y, e.points.size()});
        e.points.push_back(g.fixedPoint(c.x, c.y));
    }
    return e;
}

/// The request placed, or why not.
struct Placement {
    std::vector<Site> races, empties;
    std::string note;
    std::optional<LayoutLattice> lattice;
    std::optional<std::string> failure;
};

class Layout {
  public:
    Layout(std::int64_t mapSize, std::int64_t radius, const LineList& existing,
           const LayoutOptions& options, const Deadline& deadline)
        : mapSize_(mapSize), radius_(radius), options_(options), deadline_(deadline),
          g_(mapSize, radius, options.distance, options.margin),
          existing_(ReadExisting(g_, existing)) {}

    const Geometry& geometry() const { return g_; }
    const Existing& existing() const { return existing_; }

    /// The densest lattice and how many places it has: more clusters than that never fit.
    std::int64_t capacity() {
        densest_ = layout::DensestLattice(g_);
        return densest_ ? densest_->places : 0;
    }
    /// As capacity(), less the places of the densest lattice the clusters already there cover.
    std::int64_t freeCapacity() {
        if (existing_.points.empty() || !densest_ || densest_->places > kMaxPackingSites)
            return densest_ ? densest_->places : 0;
        const Grid grid = fixedGrid(0);
        std::int64_t free = 0;
        for (const Site& s : packingSites())
            if (grid.nearest(PointOf(s)).second >= g_.twoRadii())
                ++free;
        return free;
    }

    Placement place() {
        Placement p;
        switch (options_.shape) {
        case LayoutShape::Spread:
            placeSpread(p);
            break;
        case LayoutShape::Lattice:
            placeLattice(p);
            break;
        case LayoutShape::Ring:
            placeRing(p);
            break;
        }
        if (p.failure)
            return p;
        const std::int64_t missing = options_.empties - static_cast<std::int64_t>(p.empties.size());
        if (missing > 0 && !fillGaps(p, missing)) {
            if (options_.shape == LayoutShape::Spread)
                packed(p);
            else
                p.failure = NotPlaced(options_, mapSize_, radius_);
        }
        return p;
    }

  private:
    Grid fixedGrid(std::size_t more) const {
        Grid grid(g_, g_.twoRadii(), existing_.points.size() + more);
        for (const Point& f : existing_.points)
            grid.add(f);
        return grid;
    }
    /// The candidates of a gap search: sixteen a cluster, about four between two neighbours on
    /// each axis.
    std::int64_t candidateCount() const {
        const auto all =
            static_cast<std::int64_t>(existing_.points.size()) + options_.races + options_.empties;
        return std::clamp<std::int64_t>(16 * all, 4096, std::int64_t{1} << 18);
    }
    const std::vector<Site>& packingSites() {
        if (!packingListed_) {
            packingListed_ = true;
            if (densest_ && densest_->places <= kMaxPackingSites)
                packing_ = layout::LatticeSites(g_, *densest_, 0, 0);
        }
        return packing_;
    }
    /// Picks `count` of `candidates` into `out` (and the grid); false when fewer fit.
    bool pick(Grid& grid, const std::vector<Site>& candidates, std::int64_t count,
              std::vector<Site>& out) {
        for (std::size_t i : layout::FarthestPicks(g_, grid, candidates, count, deadline_)) {
            out.push_back(candidates[i]);
            --count;
        }
        return count == 0;
    }
    /// The empty clusters still missing into the largest gaps left, then into free places of
    /// the densest lattice.
    bool fillGaps(Placement& p, std::int64_t missing) {
        Grid grid =
            fixedGrid(p.races.size() + p.empties.size() + static_cast<std::size_t>(missing));
        for (const Site& s : p.races)
            grid.add(PointOf(s));
        for (const Site& s : p.empties)
            grid.add(PointOf(s));
        const std::size_t had = p.empties.size();
        if (pick(grid, layout::CandidateSites(g_, candidateCount()), missing, p.empties))
            return true;
        missing -= static_cast<std::int64_t>(p.empties.size() - had);
        return pick(grid, packingSites(), missing, p.empties);
    }
    /// Everything on free places of the densest lattice, the races first.
    void packed(Placement& p) {
        p = Placement{};
        Grid grid = fixedGrid(static_cast<std::size_t>(options_.races + options_.empties));
        if (pick(grid, packingSites(), options_.races, p.races) &&
            pick(grid, packingSites(), options_.empties, p.empties)) {
            p.note = std::string(lt::Packed);
            return;
        }
        p.failure = DoesNotFit(options_, mapSize_, radius_, freeCapacity(), false);
    }

    void placeSpread(Placement& p) {
        const std::int64_t n = options_.races;
        if (n == 0)
            return;
        Grid grid = fixedGrid(static_cast<std::size_t>(n + options_.empties));
        if (n == 1) {
            if (!pick(grid, layout::CandidateSites(g_, candidateCount()), 1, p.races))
                packed(p);
            else
                p.note = std::string(lt::Alone);
            return;
        }
        layout::SplitMix64 random(static_cast<std::uint64_t>(options_.seed));
        const std::vector<Point> centres =
            layout::SpreadPoints(g_, existing_.points, n, random, deadline_);
        // Rounded to hundredths, a centre may come too close to another: it is placed again,
        // into the largest gap left.
        std::int64_t again = 0;
        for (const Point& c : centres) {
            const Site s = g_.siteOf(c);
            if (grid.nearest(PointOf(s)).second >= g_.twoRadii()) {
                grid.add(PointOf(s));
                p.races.push_back(s);
            } else {
                ++again;
            }
        }
        if (again > 0 && !pick(grid, layout::CandidateSites(g_, candidateCount()), again, p.races))
            packed(p);
    }

    /// The best of a few moves of the sites as a whole: the one farthest from the clusters
    /// already there (the first, unmoved, among equals). Nothing when every move overlaps one.
    template <class Make> std::optional<std::vector<Site>> clearOfExisting(int moves, Make&& make) {
        if (existing_.points.empty())
            return make(0);
        const Grid grid = fixedGrid(0);
        std::optional<std::vector<Site>> best;
        double bestClearance = -1;
        for (int m = 0; m < moves; ++m) {
            deadline_.check();
            std::vector<Site> sites = make(m);
            double clearance = std::numeric_limits<double>::infinity();
            for (const Site& s : sites)
                clearance = std::min(clearance, grid.nearest(PointOf(s)).second);
            if (clearance > bestClearance) {
                bestClearance = clearance;
                best = std::move(sites);
            }
        }
        if (bestClearance < g_.twoRadii())
            return std::nullopt;
        return best;
    }

    void placeLattice(Placement& p) {
        const std::int64_t n = options_.races;
        if (n == 0)
            return;
        const std::optional<LatticePlan> plan = layout::LatticeFor(g_, n);
        if (!plan) {
            p.failure = DoesNotFit(options_, mapSize_, radius_, freeCapacity(), false);
            return;
        }
        // Moves within the room the lattice leaves (on a wrap-around map without margin, within
        // one step), on quarters of a light year, eight a side.
        auto offsets = [this](std::int64_t origin, std::int64_t slack, std::int64_t step) {
            std::vector<std::int64_t> out;
            std::int64_t from = g_.loSite() - origin, room = slack;
            if (g_.wrapsPositions()) {
                from = 0;
                room = step > 0 && step < g_.period() ? step : g_.period();
            }
            out.push_back(0);
            for (int k = 1; k < 8; ++k)
                out.push_back((from + room * k / 8) / 25 * 25);
            return out;
        };
        const std::vector<std::int64_t> dx = offsets(plan->originX, plan->slackX, plan->stepX);
        const std::vector<std::int64_t> dy = offsets(plan->originY, plan->slackY, plan->stepY);
        const std::optional<std::vector<Site>> sites = clearOfExisting(64, [&](int m) {
            return layout::LatticeSites(g_, *plan, dx[static_cast<std::size_t>(m % 8)],
                                        dy[static_cast<std::size_t>(m / 8)]);
        });
        if (!sites) {
            p.failure = std::string(lt::LatticeBlocked);
            return;
        }
        // The surplus places, spread out among the lattice, stay free or take the empty
        // clusters first.
        const std::int64_t surplus = plan->places - n;
        std::vector<bool> hole(sites->size(), false);
        Grid holes(g_, g_.twoRadii(), static_cast<std::size_t>(surplus));
        const std::vector<std::size_t> holeOrder =
            layout::FarthestPicks(g_, holes, *sites, surplus, deadline_);
        for (std::size_t i : holeOrder)
            hole[i] = true;
        for (std::size_t i = 0; i < sites->size(); ++i)
            if (!hole[i])
                p.races.push_back((*sites)[i]);
        const std::int64_t toEmpties = std::min(options_.empties, surplus);
        for (std::int64_t k = 0; k < toEmpties; ++k)
            p.empties.push_back((*sites)[holeOrder[static_cast<std::size_t>(k)]]);
        p.lattice =
            LayoutLattice{plan->columns, plan->rows, plan->shifted(), plan->places, plan->even};
        p.note = std::string(lt::Lattice) + Int(plan->columns) + std::string(lt::By) +
                 Int(plan->rows) + (plan->shifted() ? std::string(lt::Shifted) : "") +
                 std::string(lt::Places) + Int(plan->places);
        if (surplus > toEmpties)
            p.note += std::string(lt::Free) + Int(surplus - toEmpties);
        if (toEmpties > 0)
            p.note += std::string(lt::ForEmpties) + Int(toEmpties);
    }

    /// The ring of `count` centres, turned by `turn` radians, rounded.
    std::vector<Site> ringSites(std::int64_t count, double ringRadius, double turn) const {
        std::vector<Site> out;
        const double centre = g_.size() / 2;
        for (std::int64_t k = 0; k < count; ++k) {
            // From the top of the map, clockwise on the screen (Y grows downwards).
            const double angle =
                -kPi / 2 + turn + kTwoPi * static_cast<double>(k) / static_cast<double>(count);
            out.push_back(g_.siteOf(
                {centre + PolarX(ringRadius, angle), centre + PolarY(ringRadius, angle)}));
        }
        return out;
    }
    bool ringKeepsApart(const std::vector<Site>& sites) const {
        Grid grid(g_, g_.twoRadii(), sites.size());
        for (const Site& s : sites) {
            if (grid.nearest(PointOf(s)).second < g_.twoRadii())
                return false;
            grid.add(PointOf(s));
        }
        return true;
    }

    void placeRing(Placement& p) {
        const std::int64_t n = options_.races;
        if (n == 0)
            return;
        // As wide as the margin lets it; on the wrap-around map its opposite ends keep two radii
        // apart the way round.
        const double ringRadius =
            g_.size() / 2 -
            (options_.margin || g_.wrapAround() ? static_cast<double>(radius_) : 0.0);
        if (ringRadius < 0 || !ringKeepsApart(ringSites(n, ringRadius, 0))) {
            // The most that fit: the spacing only shrinks with more centres.
            std::int64_t lo = 0, hi = n;
            while (hi - lo > 1) {
                const std::int64_t mid = lo + (hi - lo) / 2;
                if (ringRadius >= 0 && ringKeepsApart(ringSites(mid, ringRadius, 0)))
                    lo = mid;
                else
                    hi = mid;
            }
            p.failure = DoesNotFit(options_, mapSize_, radius_, lo, true);
            return;
        }
        const std::optional<std::vector<Site>> sites = clearOfExisting(16, [&](int m) {
            return ringSites(n, ringRadius, kTwoPi / static_cast<double>(n) * m / 16);
        });
        if (!sites) {
            p.failure = std::string(lt::RingBlocked);
            return;
        }
        p.races = *sites;
        p.note = std::string(lt::Ring1) + FixedText(ringRadius, 2) + std::string(lt::Ring2);
    }

    std::int64_t mapSize_, radius_;
    const LayoutOptions& options_;
    const Deadline& deadline_;
    Geometry g_;
    Existing existing_;
    std::optional<LatticePlan> densest_;
    bool packingListed_ = false;
    std::vector<Site> packing_;
};

/// What was placed checked once more against every rule, and the result's figures.
bool Finish(const Geometry& g, const Existing& existing, int existingLines, const Placement& p,
            LayoutResult& out) {
    std::vector<Site> all = p.races;
    all.insert(all.end(), p.empties.begin(), p.empties.end());
    Grid grid(g, g.twoRadii(), existing.points.size() + all.size());
    for (const Point& f : existing.points)
        grid.add(f);
    const int first = grid.size();
    for (const Site& s : all) {
        const bool inside =
            g.wrapsPositions()
                ? s.x >= 0 && s.x < g.period() && s.y >= 0 && s.y < g.period()
                : s.x >= g.loSite() && s.x <= g.hiSite() && s.y >= g.loSite() && s.y <= g.hiSite();
        if (!inside)
            return false;
        grid.add(PointOf(s));
    }
    for (std::size_t k = 0; k < all.size(); ++k) {
        const double d = grid.nearest(PointOf(all[k]), first + static_cast<int>(k)).second;
        if (d < g.twoRadii())
            return false;
        if (std::isfinite(d) && (!out.smallestGap || d < *out.smallestGap))
            out.smallestGap = d;
    }
    for (std::size_t k = 0; k < all.size(); ++k) {
        const Point at = PointOf(all[k]);
        out.lines.add(BuildClusterLine(at.x, at.y, k < p.races.size()));
    }
    out.raceLines = static_cast<int>(p.races.size());

    // The nearest rival of every race cluster, those already there included. Between two placed
    // races the distance is taken from the whole hundredths of their lines, so that equal
    // spacings give equal figures to the last bit.
    auto exact = [&g](Site a, Site b) {
        std::int64_t dx = a.x > b.x ? a.x - b.x : b.x - a.x;
        std::int64_t dy = a.y > b.y ? a.y - b.y : b.y - a.y;
        if (g.wrapAround()) {
            dx = std::min(dx, g.period() - dx);
            dy = std::min(dy, g.period() - dy);
        }
        return std::sqrt(static_cast<double>(dx * dx + dy * dy)) / 100.0;
    };
    const std::size_t placedFrom = existing.races.size();
    Grid races(g, g.twoRadii(), existing.races.size() + p.races.size());
    for (const Existing::Race& r : existing.races) {
        races.add(existing.points[r.at]);
        out.races.push_back({r.line, r.x, r.y, false, std::nullopt});
    }
    for (std::size_t k = 0; k < p.races.size(); ++k) {
        const Point at = PointOf(p.races[k]);
        races.add(at);
        out.races.push_back({existingLines + static_cast<int>(k), at.x, at.y, true, std::nullopt});
    }
    for (std::size_t i = 0; i < out.races.size(); ++i) {
        auto [j, d] = races.nearest(races.at(static_cast<int>(i)), static_cast<int>(i));
        if (j < 0)
            continue;
        if (i >= placedFrom && static_cast<std::size_t>(j) >= placedFrom)
            d = exact(p.races[i - placedFrom], p.races[static_cast<std::size_t>(j) - placedFrom]);
        out.races[i].nearestRival = d;
        if (!out.smallestRival || d < *out.smallestRival)
            out.smallestRival = d;
        if (!out.largestRival || d > *out.largestRival)
            out.largestRival = d;
    }
    if (out.largestRival && *out.largestRival > 0)
        out.rivalRatio = *out.smallestRival / *out.largestRival;
    return true;
}

} // namespace

std::string_view LayoutShapeName(LayoutShape shape) {
    switch (shape) {
    case LayoutShape::Spread:
        return lt::ShapeSpread;
    case LayoutShape::Lattice:
        return lt::ShapeLattice;
    case LayoutShape::Ring:
        return lt::ShapeRing;
    }
    return {};
}

LayoutResult LayOutRaces(std::int64_t mapSize, std::int64_t radius, const LineList& existing,
                         const LayoutOptions& options) {
    LayoutResult out;
    auto fail = [&out](std::string message) {
        out.message = std::move(message);
        return out;
    };
    if (options.races < 0)
        return fail(std::string(lt::NegativeRaces));
    if (options.empties < 0)
        return fail(std::string(lt::NegativeEmpties));
    if (options.races == 0 && options.empties == 0)
        return fail(std::string(lt::NothingToPlace));
    if (mapSize < 1 || mapSize > MaxLayoutMapSize)
        return fail(std::string(lt::MapSize1) + Int(MaxLayoutMapSize) +
                    std::string(lt::LightYears));
    if (radius < 1 || radius > mapSize)
        return fail(std::string(lt::BadRadius));
    if (options.seed < 0 || options.seed > MaxLayoutSeed)
        return fail(std::string(lt::BadSeed));
    // Both counts may be anything up to the largest 64-bit number: their sum saturates.
    const std::int64_t total = options.races > MaxLayoutMapSize * MaxLayoutMapSize ||
                                       options.empties > MaxLayoutMapSize * MaxLayoutMapSize
                                   ? std::numeric_limits<std::int64_t>::max()
                                   : options.races + options.empties;

    const Deadline deadline(options.timeLimit);
    try {
        Layout layout(mapSize, radius, existing, options, deadline);
        if (total > layout.capacity())
            return fail(DoesNotFit(options, mapSize, radius, layout.freeCapacity(), false));
        if (total > MaxLayoutClusters)
            return fail(std::string(lt::TooMany1) + Int(MaxLayoutClusters) +
                        std::string(lt::TooMany2));
        const Placement p = layout.place();
        if (p.failure)
            return fail(*p.failure);
        if (!Finish(layout.geometry(), layout.existing(), existing.count(), p, out)) {
            // Every placer keeps the rules; this is a guard, never the way a layout ends.
            LayoutResult none;
            none.message = NotPlaced(options, mapSize, radius);
            return none;
        }
        out.note = p.note;
        out.lattice = p.lattice;
        out.ok = true;
        return out;
    } catch (const layout::TimedOut&) {
        const auto seconds = (options.timeLimit.count() + 999) / 1000;
        return fail(std::string(lt::TimedOut1) + Int(seconds) + std::string(lt::Seconds));
    }
}

} // namespace krt
