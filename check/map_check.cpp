#include "check/map_check.h"

#include "check/point_grid.h"
#include "check/texts.h"
#include "generator/cluster_generator.h"
#include "generator/planet_kinds.h"
#include "map/records.h"
#include "text/fields.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>
#include <string_view>
#include <tuple>
#include <utility>

namespace krt {

namespace {

using detail::Distance;
using detail::PointGrid;

constexpr std::string_view kUninhabited = "Uninhabited";

// Positions are written with two decimals; a planet "at" a place is one within that rounding.
constexpr double kSamePlace = 0.0051;
// Spacing is tested by the generator on the unrounded spot against the written positions, so a
// pair of written positions may come up to a rounding short of the threshold and still be fine.
constexpr double kSpacingSlack = 0.01;

std::string Int(std::int64_t v) {
    return std::to_string(v);
}
std::string Real(double v) {
    return FixedText(v, 2);
}

// The owner tag's name: the text between the first "<\" and the "\>" behind it.
std::string_view OwnerOf(std::string_view line) {
    const std::size_t open = line.find("<\\");
    if (open == std::string_view::npos)
        return {};
    const std::size_t close = line.find("\\>", open + 2);
    if (close == std::string_view::npos)
        return {};
    return line.substr(open + 2, close - open - 2);
}

// The first eight fields of a planet line, split as ParsePlanetLine splits it (runs of tabs and
// spaces separate fields), without reading the fields the check has no use for.
struct PlanetFields {
    std::string_view field[8];
    int count = 0;
};

// The position of the first space or tab at or after i, or the end: eight bytes a step while
// eight are left (a byte of the word equal to one of them is found by the borrow of a
// subtraction; the lowest such byte is exact), then byte by byte.
std::size_t NextSeparator(std::string_view t, std::size_t i) {
    constexpr std::uint64_t ones = 0x0101010101010101u, highs = 0x8080808080808080u;
    auto zeroBytes = [](std::uint64_t v) { return (v - ones) & ~v & highs; };
    while (t.size() - i >= 8) {
        std::uint64_t word = 0;
        std::memcpy(&word, t.data() + i, 8);
        const std::uint64_t found =
            zeroBytes(word ^ (ones * ' ')) | zeroBytes(word ^ (ones * '\t'));
        if (found != 0) {
            if constexpr (std::endian::native == std::endian::little)
                return i + static_cast<std::size_t>(std::countr_zero(found)) / 8;
            else
                break; // the byte order of the word is not the text's: byte by byte below
        }
        i += 8;
    }
    while (i < t.size() && t[i] != ' ' && t[i] != '\t')
        ++i;
    return i;
}

PlanetFields SplitPlanetLine(std::string_view t) {
    PlanetFields f;
    std::size_t i = 0;
    const std::size_t e = t.size();
    // Tab and space separate the fields, as TabSpaceDelimiters says.
    auto separates = [](char c) { return c == ' ' || c == '\t'; };
    while (i < e && f.count < 8) {
        while (i < e && separates(t[i]))
            ++i;
        if (i >= e)
            break;
        const std::size_t start = i;
        i = NextSeparator(t, i);
        f.field[f.count++] = t.substr(start, i - start);
    }
    return f;
}

// TextToReal, with a short way for the form every planet line the program writes has: an
// optional "-", up to 13 digits, "." and two decimals (below 2^53 as a whole number). The quotient
// of two whole numbers that a double holds exactly is correctly rounded, as from_chars rounds the
// decimal text, so the short way gives the same double.
double ReadReal(std::string_view t) {
    const std::size_t n = t.size();
    const bool negative = n > 0 && t[0] == '-';
    const std::size_t digits = n - (negative ? 1 : 0);
    if (digits >= 4 && digits <= 16 && t[n - 3] == '.') {
        // The digits before the point, then the two after it; a non-digit anywhere spoils it
        // (and the value, which is then not used; unsigned, it wraps instead of overflowing).
        std::uint64_t u = 0;
        bool plain = true;
        auto digit = [&](char c) {
            const unsigned d = static_cast<unsigned char>(c) - unsigned{'0'};
            plain &= d < 10;
            u = u * 10 + d;
        };
        for (std::size_t i = negative ? 1 : 0; i < n - 3; ++i)
            digit(t[i]);
        digit(t[n - 2]);
        digit(t[n - 1]);
        const auto v = static_cast<std::int64_t>(u);
        if (plain) {
            const double q = static_cast<double>(v) / 100.0;
            return negative ? -q : q;
        }
    }
    return TextToReal(t, 0.0);
}

bool IsInhabitedKind(std::string_view kind) {
    return kind == "HW" || kind == "DW";
}

// "998 000": a count with its thousands apart, as the count line shows it.
std::string GroupedInt(std::int64_t v) {
    const std::string digits = Int(v);
    std::string out;
    for (std::size_t i = 0; i < digits.size(); ++i) {
        if (i > 0 && (digits.size() - i) % 3 == 0)
            out += ' ';
        out += digits[i];
    }
    return out;
}

class Findings {
  public:
    /// A finding of a kind of its own.
    void add(Severity s, std::string text, std::vector<LineRef> lines = {}) {
        Finding f{s, std::move(text), std::move(lines)};
        if (f.lines.size() > MaxFindingLines) {
            f.lines.resize(MaxFindingLines);
            f.moreLines = true;
        }
        out_.push_back(std::move(f));
    }
    std::vector<Finding> take() { return std::move(out_); }

    /// The findings of one kind, one after another: the first ListedFindings are listed, the
    /// rest counted, and the count line follows them when the kind ends.
    class Kind {
      public:
        Kind(Findings& out, Severity severity) : out_(out), severity_(severity) {}
        ~Kind() {
            if (unlisted_ > 0)
                out_.out_.push_back({severity_,
                                     std::string(texts::MoreOfKind1) + GroupedInt(unlisted_) +
                                         std::string(texts::MoreOfKind2),
                                     {},
                                     false,
                                     unlisted_});
        }
        Kind(const Kind&) = delete;
        Kind& operator=(const Kind&) = delete;

        /// Whether the next finding is listed; a caller makes its text only then.
        bool listing() const { return listed_ < ListedFindings; }
        void add(std::string text, std::vector<LineRef> lines = {}) {
            if (!listing()) {
                ++unlisted_;
                return;
            }
            ++listed_;
            out_.add(severity_, std::move(text), std::move(lines));
        }
        /// `n` findings that are counted without being made.
        void count(std::int64_t n) { unlisted_ += n; }
        std::size_t listed() const { return listed_; }

      private:
        Findings& out_;
        Severity severity_;
        std::size_t listed_ = 0;
        std::int64_t unlisted_ = 0;
    };

  private:
    std::vector<Finding> out_;
};

LineRef ClusterRef(int line) {
    return {MapList::Clusters, line};
}
LineRef PlanetRef(int line) {
    return {MapList::Planets, line};
}

// ---- pairs of points nearer than a distance ---------------------------------------------------
//
// The overlaps of clusters and the spacing of planets look for pairs of points nearer than a
// distance. A crowded map may hold a million points at one spot, whose pairs no loop over pairs
// gets through; the structures below decide whole groups of points at once by their bounding
// boxes. A box's distances are worked out as Distance works out a pair's, from the differences
// along each axis, and every step of that (a difference, a square, a sum, the root) keeps the
// order of its operands in floating point: a box pair whose largest distance is below a limit
// holds only pairs that Distance finds below it, and one whose least distance is not below it
// holds none.

using Point = PointGrid::Point;

struct Box {
    double minX = std::numeric_limits<double>::infinity();
    double maxX = -std::numeric_limits<double>::infinity();
    double minY = std::numeric_limits<double>::infinity();
    double maxY = -std::numeric_limits<double>::infinity();
    void take(const Point& p) {
        minX = std::min(minX, p.x);
        maxX = std::max(maxX, p.x);
        minY = std::min(minY, p.y);
        maxY = std::max(maxY, p.y);
    }
    static Box Of(const Point& p) { return {p.x, p.x, p.y, p.y}; }
    /// All its points stand at one spot.
    bool spot() const { return minX == maxX && minY == maxY; }
    double extent() const { return std::max(maxX - minX, maxY - minY); }
};

double LeastDistance(const Box& a, const Box& b) {
    const double gx = std::max({0.0, b.minX - a.maxX, a.minX - b.maxX});
    const double gy = std::max({0.0, b.minY - a.maxY, a.minY - b.maxY});
    return std::sqrt(gx * gx + gy * gy);
}

double LargestDistance(const Box& a, const Box& b) {
    const double ex = std::max(a.maxX - b.minX, b.maxX - a.minX);
    const double ey = std::max(a.maxY - b.minY, b.maxY - a.minY);
    return std::sqrt(ex * ex + ey * ey);
}

// Points sorted into square cells, each cell's points in ascending order of their index, with
// their box and their largest index. A point's cell along an axis is floor(v / side), kept
// within +-2^40, so that far-off points share the outer cells (their boxes still tell them
// apart); the cells a lookup visits are those of the reach's ends, so that with the clamp and
// the rounding every point within the reach is still visited.
class Cells {
  public:
    struct Cell {
        std::int64_t cx = 0, cy = 0;
        std::uint32_t first = 0, last = 0; // the cell's points: slots [first, last)
        int top = -1;                      // the largest index in the cell
        Box box;
    };

    Cells(const std::vector<Point>& points, double side) : points_(points), side_(side) {
        struct Entry {
            std::int64_t cy, cx;
            int index;
        };
        std::vector<Entry> entries;
        entries.reserve(points.size());
        for (std::size_t i = 0; i < points.size(); ++i)
            entries.push_back({numberOf(points[i].y), numberOf(points[i].x), static_cast<int>(i)});
        std::sort(entries.begin(), entries.end(), [](const Entry& a, const Entry& b) {
            return std::tie(a.cy, a.cx, a.index) < std::tie(b.cy, b.cx, b.index);
        });
        slots_.reserve(entries.size());
        cellOfPoint_.resize(points.size());
        for (std::size_t s = 0; s < entries.size(); ++s) {
            const Entry& e = entries[s];
            if (cells_.empty() || cells_.back().cx != e.cx || cells_.back().cy != e.cy) {
                Cell c;
                c.cx = e.cx;
                c.cy = e.cy;
                c.first = static_cast<std::uint32_t>(s);
                cells_.push_back(c);
            }
            Cell& c = cells_.back();
            c.last = static_cast<std::uint32_t>(s + 1);
            c.top = e.index;
            c.box.take(points[static_cast<std::size_t>(e.index)]);
            slots_.push_back(e.index);
            cellOfPoint_[static_cast<std::size_t>(e.index)] =
                static_cast<std::uint32_t>(cells_.size() - 1);
        }
    }

    const Point& point(int i) const { return points_[static_cast<std::size_t>(i)]; }
    const Cell& cellOf(int i) const { return cells_[cellOfPoint_[static_cast<std::size_t>(i)]]; }

    /// The indexes of the cell's points above `after`, ascending.
    std::pair<const int*, const int*> pointsAfter(const Cell& c, int after) const {
        const int* first = slots_.data() + c.first;
        const int* last = slots_.data() + c.last;
        return {std::upper_bound(first, last, after), last};
    }

    /// Calls visit(cell) for every cell that holds a point within `reach` of (x, y) (and for
    /// some more) until it returns false.
    template <class Visit>
    void forCellsNear(double x, double y, double reach, Visit&& visit) const {
        const std::int64_t x0 = numberOf(x - reach), x1 = numberOf(x + reach);
        const std::int64_t y0 = numberOf(y - reach), y1 = numberOf(y + reach);
        for (std::int64_t cy = y0; cy <= y1; ++cy) {
            auto c = std::lower_bound(
                cells_.begin(), cells_.end(), std::pair{cy, x0},
                [](const Cell& cell, const std::pair<std::int64_t, std::int64_t>& key) {
                    return std::pair{cell.cy, cell.cx} < key;
                });
            for (; c != cells_.end() && c->cy == cy && c->cx <= x1; ++c)
                if (!visit(*c))
                    return;
        }
    }

  private:
    static constexpr double kLimit = 1099511627776.0; // 2^40
    // The number of the cell a coordinate falls into along its axis.
    std::int64_t numberOf(double v) const {
        return static_cast<std::int64_t>(std::clamp(std::floor(v / side_), -kLimit, kLimit));
    }

    const std::vector<Point>& points_;
    double side_;
    std::vector<Cell> cells_;
    std::vector<int> slots_;
    std::vector<std::uint32_t> cellOfPoint_;
};

// The later points j > i nearer than `limit` to point i: the first `most` of them in index
// order, with their distances (more may exist when `most` come back). The near cells' points
// are merged by index, so that only the points up to the last one taken are looked at.
std::vector<std::pair<int, double>> LaterNear(const Cells& cells, int i, double limit,
                                              std::size_t most) {
    std::vector<std::pair<int, double>> found;
    const Point& a = cells.point(i);
    const Box at = Box::Of(a);
    std::vector<std::pair<const int*, const int*>> streams;
    cells.forCellsNear(a.x, a.y, limit, [&](const Cells::Cell& c) {
        if (c.top > i && LeastDistance(at, c.box) < limit)
            streams.push_back(cells.pointsAfter(c, i));
        return true;
    });
    auto later = [](const std::pair<const int*, const int*>& x,
                    const std::pair<const int*, const int*>& y) { return *x.first > *y.first; };
    std::make_heap(streams.begin(), streams.end(), later);
    while (!streams.empty() && found.size() < most) {
        std::pop_heap(streams.begin(), streams.end(), later);
        auto& s = streams.back();
        const int j = *s.first;
        const Point& b = cells.point(j);
        if (const double d = Distance(a.x, a.y, b.x, b.y); d < limit)
            found.push_back({j, d});
        if (++s.first == s.second)
            streams.pop_back();
        else
            std::push_heap(streams.begin(), streams.end(), later);
    }
    return found;
}

// Whether a later point j > i lies nearer than `limit` to point i. The points of a cell whose
// box is narrower than the limit answer at once, all but its last one.
bool HasLaterNear(const Cells& cells, int i, double limit) {
    const Cells::Cell& own = cells.cellOf(i);
    if (own.top > i && LargestDistance(own.box, own.box) < limit)
        return true;
    const Point& a = cells.point(i);
    const Box at = Box::Of(a);
    bool found = false;
    cells.forCellsNear(a.x, a.y, limit, [&](const Cells::Cell& c) {
        if (c.top <= i || !(LeastDistance(at, c.box) < limit))
            return true;
        if (LargestDistance(at, c.box) < limit) {
            found = true;
            return false;
        }
        for (auto [j, end] = cells.pointsAfter(c, i); j != end; ++j) {
            const Point& b = cells.point(*j);
            if (Distance(a.x, a.y, b.x, b.y) < limit) {
                found = true;
                return false;
            }
        }
        return true;
    });
    return found;
}

// The least sum of squares whose root is not below `limit`: a pair is nearer than `limit`, as
// Distance takes it, exactly when its sum of squares is below this (the root keeps the order).
double SquareBound(double limit) {
    if (!(limit > 0))
        return 0;
    double t = limit * limit;
    while (t > 0 && std::sqrt(t) >= limit)
        t = std::nextafter(t, 0.0);
    while (std::sqrt(t) < limit)
        t = std::nextafter(t, std::numeric_limits<double>::infinity());
    return t;
}

// Counts the pairs of points nearer than a limit over a tree of boxes: a pair of boxes wholly
// within the limit counts all its pairs at once, one wholly beyond it none, and only boxes that
// straddle the limit are split. Points at one spot are never split apart.
class PairCount {
  public:
    PairCount(std::vector<Point> points, double limit)
        : limit_(limit), square_(SquareBound(limit)) {
        if (points.empty())
            return;
        build(points, 0, static_cast<int>(points.size()));
        xs_.reserve(points.size());
        ys_.reserve(points.size());
        for (const Point& p : points) {
            xs_.push_back(p.x);
            ys_.push_back(p.y);
        }
    }
    std::int64_t count() const { return nodes_.empty() ? 0 : within(0); }

  private:
    static constexpr int kLeaf = 16;
    struct Node {
        Box box;
        int lo = 0, hi = 0;
        int left = -1, right = -1;
        std::int64_t size() const { return hi - lo; }
        bool leaf() const { return left < 0; }
    };

    int build(std::vector<Point>& points, int lo, int hi) {
        const int at = static_cast<int>(nodes_.size());
        nodes_.push_back({});
        Box box;
        for (int k = lo; k < hi; ++k)
            box.take(points[static_cast<std::size_t>(k)]);
        nodes_[static_cast<std::size_t>(at)].box = box;
        nodes_[static_cast<std::size_t>(at)].lo = lo;
        nodes_[static_cast<std::size_t>(at)].hi = hi;
        if (hi - lo <= kLeaf || box.spot())
            return at;
        const bool alongX = box.maxX - box.minX >= box.maxY - box.minY;
        const int mid = lo + (hi - lo) / 2;
        std::nth_element(
            points.begin() + lo, points.begin() + mid, points.begin() + hi,
            [alongX](const Point& a, const Point& b) { return alongX ? a.x < b.x : a.y < b.y; });
        const int left = build(points, lo, mid);
        const int right = build(points, mid, hi);
        nodes_[static_cast<std::size_t>(at)].left = left;
        nodes_[static_cast<std::size_t>(at)].right = right;
        return at;
    }

    const Node& node(int n) const { return nodes_[static_cast<std::size_t>(n)]; }
    // Points [lo, hi) nearer than the limit to (x, y).
    std::int64_t nearTo(double x, double y, int lo, int hi) const {
        std::int64_t c = 0;
        for (int k = lo; k < hi; ++k) {
            const double dx = x - xs_[static_cast<std::size_t>(k)];
            const double dy = y - ys_[static_cast<std::size_t>(k)];
            c += dx * dx + dy * dy < square_;
        }
        return c;
    }

    // Pairs within one node.
    std::int64_t within(int n) const {
        const Node& a = node(n);
        if (LargestDistance(a.box, a.box) < limit_)
            return a.size() * (a.size() - 1) / 2;
        if (a.box.spot())
            return 0;
        if (!a.leaf())
            return within(a.left) + within(a.right) + across(a.left, a.right);
        std::int64_t c = 0;
        for (int i = a.lo; i < a.hi; ++i)
            c += nearTo(xs_[static_cast<std::size_t>(i)], ys_[static_cast<std::size_t>(i)], i + 1,
                        a.hi);
        return c;
    }

    // Pairs of a point of one node and a point of another.
    std::int64_t across(int na, int nb) const {
        const Node& a = node(na);
        const Node& b = node(nb);
        if (!(LeastDistance(a.box, b.box) < limit_))
            return 0;
        if (LargestDistance(a.box, b.box) < limit_)
            return a.size() * b.size();
        // One of them at a spot: its points count alike against every point of the other.
        if (a.box.spot() || b.box.spot()) {
            const int spot = a.box.spot() ? na : nb;
            const Node& other = node(a.box.spot() ? nb : na);
            if (!other.leaf())
                return across(spot, other.left) + across(spot, other.right);
            const auto at = static_cast<std::size_t>(node(spot).lo);
            return nearTo(xs_[at], ys_[at], other.lo, other.hi) * node(spot).size();
        }
        if (a.leaf() && b.leaf()) {
            std::int64_t c = 0;
            for (int i = a.lo; i < a.hi; ++i)
                c += nearTo(xs_[static_cast<std::size_t>(i)], ys_[static_cast<std::size_t>(i)],
                            b.lo, b.hi);
            return c;
        }
        // Split the wider of the two (a leaf is never split).
        if (b.leaf() || (!a.leaf() && a.box.extent() >= b.box.extent()))
            return across(a.left, nb) + across(a.right, nb);
        return across(na, b.left) + across(na, b.right);
    }

    double limit_, square_;
    std::vector<Node> nodes_;
    std::vector<double> xs_, ys_;
};

std::vector<Point> ClusterPoints(const std::vector<CheckedCluster>& clusters) {
    std::vector<Point> points;
    points.reserve(clusters.size());
    for (const CheckedCluster& c : clusters)
        points.push_back({c.x, c.y});
    return points;
}

// ---- the checks ---------------------------------------------------------------------------------

void CheckReadability(const MapReading& map, Findings& out) {
    {
        Findings::Kind kind(out, Severity::Warning);
        for (const UnreadLine& u : map.unusableClusterLines)
            kind.add(std::string(texts::ClusterLine) + Int(u.line) +
                         std::string(texts::ClusterUnreadable) + u.text +
                         std::string(texts::QuoteEnd),
                     {ClusterRef(u.line)});
        kind.count(map.unusableClusterCount -
                   static_cast<std::int64_t>(map.unusableClusterLines.size()));
    }
    Findings::Kind kind(out, Severity::Warning);
    for (const UnreadLine& u : map.unreadablePlanetLines)
        kind.add(std::string(texts::PlanetLine) + Int(u.line + 1) +
                     std::string(texts::PlanetUnreadable) + u.text + std::string(texts::QuoteEnd),
                 {PlanetRef(u.line)});
    kind.count(map.unreadablePlanetCount -
               static_cast<std::int64_t>(map.unreadablePlanetLines.size()));
}

void CheckStaleness(const MapReading& map, Findings& out) {
    if (map.raceClusters == 0) {
        out.add(Severity::Error, std::string(texts::NoRaceCluster));
        return;
    }
    if (map.raceClusters != map.params.races)
        out.add(Severity::Error, std::string(texts::StaleRaceCount1) + Int(map.raceClusters) +
                                     std::string(texts::StaleRaceCount2) + Int(map.params.races) +
                                     std::string(texts::StaleRaceCount3));

    // Whether each race of a cluster owns planets, and one of them stands at the centre.
    std::vector<const CheckedCluster*> clusterOf(static_cast<std::size_t>(map.raceClusters) + 1);
    for (const CheckedCluster& c : map.clusters)
        if (c.race > 0)
            clusterOf[static_cast<std::size_t>(c.race)] = &c;
    std::vector<char> owns(clusterOf.size()), atCentre(clusterOf.size());
    std::int32_t highest = 0;
    for (const CheckedPlanet& p : map.planets) {
        if (p.race <= 0)
            continue;
        highest = std::max(highest, p.race);
        if (p.race > map.raceClusters)
            continue;
        const auto r = static_cast<std::size_t>(p.race);
        owns[r] = 1;
        if (const CheckedCluster* c = clusterOf[r];
            c && std::abs(p.x - c->x) <= kSamePlace && std::abs(p.y - c->y) <= kSamePlace)
            atCentre[r] = 1;
    }
    if (highest == 0) {
        out.add(Severity::Error, std::string(texts::NoRacePlanets));
        return;
    }
    if (highest > map.raceClusters)
        out.add(Severity::Error, std::string(texts::StaleOwners1) + RaceName(highest) +
                                     std::string(texts::StaleOwners2) + Int(map.raceClusters));
    Findings::Kind kind(out, Severity::Error);
    for (const CheckedCluster& c : map.clusters) {
        if (c.race == 0)
            continue;
        const auto r = static_cast<std::size_t>(c.race);
        if (owns[r] && atCentre[r])
            continue;
        if (!kind.listing()) {
            kind.count(1);
            continue;
        }
        const std::string head =
            std::string(texts::Cluster) + Int(c.line) + " (" + RaceName(c.race);
        kind.add(head + std::string(owns[r] ? texts::StaleCentre : texts::RaceWithoutPlanets),
                 {ClusterRef(c.line)});
    }
}

void CheckOwners(const MapReading& map, Findings& out) {
    std::vector<LineRef> untagged;
    std::size_t untaggedCount = 0;
    // The planets of owners no report table takes, by owner and then in list order.
    std::vector<std::pair<std::string_view, int>> strangers;
    for (const CheckedPlanet& p : map.planets) {
        if (p.owner().empty() && !p.uninhabited) {
            if (untagged.size() <= MaxFindingLines)
                untagged.push_back(PlanetRef(p.line));
            ++untaggedCount;
        } else if (!p.uninhabited && (p.race < 1 || p.race > map.params.races)) {
            strangers.push_back({p.owner(), p.line});
        }
    }
    std::sort(strangers.begin(), strangers.end());
    {
        Findings::Kind kind(out, Severity::Warning);
        for (std::size_t i = 0; i < strangers.size();) {
            std::size_t j = i + 1;
            while (j < strangers.size() && strangers[j].first == strangers[i].first)
                ++j;
            if (kind.listing()) {
                std::vector<LineRef> lines;
                for (std::size_t k = i; k < j && lines.size() <= MaxFindingLines; ++k)
                    lines.push_back(PlanetRef(strangers[k].second));
                kind.add(std::string(texts::Owner1) + std::string(strangers[i].first) +
                             std::string(texts::Owner2) + Int(static_cast<std::int64_t>(j - i)) +
                             std::string(texts::Owner3) + Int(map.params.races) +
                             std::string(texts::Owner4),
                         std::move(lines));
            } else {
                kind.count(1);
            }
            i = j;
        }
    }
    if (untaggedCount > 0) {
        std::string text = std::string(texts::NoOwner1) +
                           Int(static_cast<std::int64_t>(untaggedCount)) +
                           std::string(texts::NoOwner2);
        out.add(Severity::Warning, std::move(text), std::move(untagged));
    }
}

void CheckClusters(const MapReading& map, Findings& out) {
    const double r = map.params.radius;
    const double size = map.params.mapSize;
    // One finding per cluster for the later clusters it overlaps: a crowded map gives one line
    // per cluster, not one per pair. Clusters overlap when their centres are nearer than two
    // radii; in cells of one radius the clusters of a cell all overlap each other.
    if (r > 0 && !map.clusters.empty()) {
        const double twice = 2 * r;
        const std::vector<Point> points = ClusterPoints(map.clusters);
        const Cells cells(points, r);
        constexpr std::size_t kListed = 8;
        Findings::Kind kind(out, Severity::Warning);
        for (std::size_t i = 0; i < map.clusters.size(); ++i) {
            const int index = static_cast<int>(i);
            if (!kind.listing()) {
                if (HasLaterNear(cells, index, twice))
                    kind.count(1);
                continue;
            }
            const auto partners = LaterNear(cells, index, twice, MaxFindingLines);
            if (partners.empty())
                continue;
            const CheckedCluster& a = map.clusters[i];
            std::vector<LineRef> lines = {ClusterRef(a.line)};
            for (const auto& [j, d] : partners)
                lines.push_back(ClusterRef(map.clusters[static_cast<std::size_t>(j)].line));
            std::string text;
            if (partners.size() == 1) {
                text = std::string(texts::Clusters) + Int(a.line) + std::string(texts::And) +
                       Int(lines[1].line) + std::string(texts::Overlap1) +
                       Real(partners[0].second) + std::string(texts::Overlap2) + Real(twice) + ")";
            } else {
                std::string others;
                for (std::size_t k = 0; k < partners.size() && k < kListed; ++k)
                    others += (k > 0 ? ", N=" : "N=") + Int(lines[k + 1].line);
                if (partners.size() > kListed)
                    others += ", " + std::string(texts::More);
                text = std::string(texts::Cluster) + Int(a.line) +
                       std::string(texts::OverlapMany1) + others +
                       std::string(texts::OverlapMany2) + Real(twice) + ")";
            }
            kind.add(std::move(text), std::move(lines));
        }
    }
    Findings::Kind kind(out, Severity::Warning);
    for (const CheckedCluster& c : map.clusters)
        if (c.x - r < 0 || c.y - r < 0 || c.x + r > size || c.y + r > size)
            kind.add(std::string(texts::Cluster) + Int(c.line) + std::string(texts::OverEdge),
                     {ClusterRef(c.line)});
}

// The race cluster that reaches (x, y), if exactly one does.
int OnlyReaching(const Cells& centres, double x, double y, double r) {
    int reaching = 0, cluster = -1;
    const Box at = Box::Of({x, y});
    centres.forCellsNear(x, y, r, [&](const Cells::Cell& c) {
        if (LeastDistance(at, c.box) > r)
            return true;
        if (c.last - c.first > 1 && LargestDistance(at, c.box) <= r) {
            reaching = 2;
            return false;
        }
        for (auto [i, end] = centres.pointsAfter(c, -1); i != end; ++i) {
            const Point& p = centres.point(*i);
            if (Distance(x, y, p.x, p.y) <= r) {
                cluster = *i;
                if (++reaching > 1)
                    return false;
            }
        }
        return true;
    });
    return reaching == 1 ? cluster : -1;
}

void CheckPlanets(const MapReading& map, Findings& out) {
    const double r = map.params.radius;
    const double size = map.params.mapSize;
    {
        Findings::Kind kind(out, Severity::Warning);
        for (const CheckedPlanet& p : map.planets)
            if (p.x < 0 || p.y < 0 || p.x > size || p.y > size) {
                if (!kind.listing()) {
                    kind.count(1);
                    continue;
                }
                kind.add(std::string(texts::Planet) + std::string(p.name) +
                             std::string(texts::OutsideMap) + Real(p.x) + " " + Real(p.y),
                         {PlanetRef(p.line)});
            }
    }

    // Spacing holds between the planets the generator put into one cluster: a race's planets
    // belong to its cluster, an uninhabited one to the race cluster that reaches it.
    std::vector<CheckedCluster> races;
    // The race clusters by race number (race numbers run from 1 in list order).
    std::vector<int> clusterOfRace(static_cast<std::size_t>(map.raceClusters) + 1, -1);
    for (const CheckedCluster& c : map.clusters)
        if (c.race > 0) {
            clusterOfRace[static_cast<std::size_t>(c.race)] = static_cast<int>(races.size());
            races.push_back(c);
        }
    if (races.empty() || !(r > 0))
        return;
    const std::vector<Point> centrePoints = ClusterPoints(races);
    const Cells centres(centrePoints, r);
    // Each planet's cluster, then the planets grouped by cluster in one flat list (a counting
    // sort), each group in list order.
    std::vector<int> clusterOf(map.planets.size(), -1);
    std::vector<int> groupSize(races.size() + 1, 0);
    for (std::size_t k = 0; k < map.planets.size(); ++k) {
        const CheckedPlanet& p = map.planets[k];
        int cluster = -1;
        if (p.race > 0) {
            if (p.race <= map.raceClusters)
                cluster = clusterOfRace[static_cast<std::size_t>(p.race)];
        } else {
            // Where race clusters overlap, nothing tells which one placed the planet, and
            // planets of two clusters are never held to each other's spacing: such a planet is
            // left out (the overlap is a finding of its own).
            cluster = OnlyReaching(centres, p.x, p.y, r);
        }
        clusterOf[k] = cluster;
        if (cluster >= 0)
            ++groupSize[static_cast<std::size_t>(cluster) + 1];
    }
    for (std::size_t c = 1; c < groupSize.size(); ++c)
        groupSize[c] += groupSize[c - 1];
    std::vector<int> start(groupSize.begin(), groupSize.end() - 1);
    std::vector<const CheckedPlanet*> grouped(static_cast<std::size_t>(groupSize.back()));
    for (std::size_t k = 0; k < map.planets.size(); ++k)
        if (clusterOf[k] >= 0)
            grouped[static_cast<std::size_t>(start[static_cast<std::size_t>(clusterOf[k])]++)] =
                &map.planets[k];

    const double inhabitedSpacing = PairSpacing(true, true, r);
    const double otherSpacing = PairSpacing(false, true, r);
    // A pair is too close below its rule's distance less the slack; the inhabited rule is never
    // the shorter one.
    const double inhabitedLimit = inhabitedSpacing - kSpacingSlack;
    const double otherLimit = otherSpacing - kSpacingSlack;
    auto inhabited = [](const CheckedPlanet& p) { return IsInhabitedKind(p.kind()) && p.race > 0; };
    // Groups up to this size are searched pair by pair.
    constexpr std::size_t kSmallGroup = 32;

    Findings::Kind kind(out, Severity::Warning);
    auto report = [&](const CheckedPlanet& a, const CheckedPlanet& b, double d, double need) {
        kind.add(std::string(texts::Planets) + std::string(a.name) +
                     std::string(texts::PlanetsAnd) + std::string(b.name) +
                     std::string(texts::Spacing1) + Real(d) + std::string(texts::Spacing2) +
                     Real(need) + std::string(texts::Spacing3),
                 {PlanetRef(a.line), PlanetRef(b.line)});
    };
    // The pairs in cluster order, and within a cluster in list order, until ListedFindings of
    // them are listed; then all of them are counted, and the listed ones taken off.
    for (std::size_t c = 0; c + 1 < groupSize.size() && kind.listing(); ++c) {
        const auto first = static_cast<std::size_t>(groupSize[c]);
        const auto last = static_cast<std::size_t>(groupSize[c + 1]);
        if (last - first <= kSmallGroup) {
            for (std::size_t i = first; i < last && kind.listing(); ++i)
                for (std::size_t j = i + 1; j < last && kind.listing(); ++j) {
                    const CheckedPlanet& a = *grouped[i];
                    const CheckedPlanet& b = *grouped[j];
                    const bool both = inhabited(a) && inhabited(b);
                    const double d = Distance(a.x, a.y, b.x, b.y);
                    if (d < (both ? inhabitedLimit : otherLimit))
                        report(a, b, d, both ? inhabitedSpacing : otherSpacing);
                }
            continue;
        }
        std::vector<Point> points;
        points.reserve(last - first);
        for (std::size_t i = first; i < last; ++i)
            points.push_back({grouped[i]->x, grouped[i]->y});
        const Cells cells(points, inhabitedLimit > 1 ? inhabitedLimit : 1);
        for (std::size_t i = first; i < last && kind.listing(); ++i) {
            const CheckedPlanet& a = *grouped[i];
            const bool aInhabited = inhabited(a);
            // The later planets within the longer rule, in list order, as many as may still be
            // listed; when some of them are not too near by their pair's rule, the next ones are
            // looked at too.
            std::size_t most = ListedFindings - kind.listed(), seen = 0;
            for (;;) {
                const auto near =
                    LaterNear(cells, static_cast<int>(i - first), inhabitedLimit, most);
                for (std::size_t k = seen; k < near.size() && kind.listing(); ++k) {
                    const auto [j, d] = near[k];
                    const CheckedPlanet& b = *grouped[first + static_cast<std::size_t>(j)];
                    const bool both = aInhabited && inhabited(b);
                    if (d < (both ? inhabitedLimit : otherLimit))
                        report(a, b, d, both ? inhabitedSpacing : otherSpacing);
                }
                if (near.size() < most || !kind.listing())
                    break;
                seen = near.size();
                most *= 2;
            }
        }
    }
    if (kind.listing())
        return;
    std::int64_t all = 0;
    for (std::size_t c = 0; c + 1 < groupSize.size(); ++c) {
        const auto first = static_cast<std::size_t>(groupSize[c]);
        const auto last = static_cast<std::size_t>(groupSize[c + 1]);
        std::vector<Point> everyOne, inhabitedOnes;
        for (std::size_t i = first; i < last; ++i) {
            everyOne.push_back({grouped[i]->x, grouped[i]->y});
            if (inhabited(*grouped[i]))
                inhabitedOnes.push_back({grouped[i]->x, grouped[i]->y});
        }
        // Inhabited pairs are held to their own rule, every other pair to the other one.
        all += PairCount(everyOne, otherLimit).count() -
               PairCount(inhabitedOnes, otherLimit).count() +
               PairCount(std::move(inhabitedOnes), inhabitedLimit).count();
    }
    kind.count(all - static_cast<std::int64_t>(kind.listed()));
}

// Whether the planets, in list order, are numbered as Generate numbers them: every cluster's
// planets 1, 2, 3, ... one cluster after the other.
bool NumberedAsGenerated(const MapReading& map) {
    std::int64_t previous = 0;
    for (const CheckedPlanet& p : map.planets) {
        if (p.number != 1 && p.number != previous + 1)
            return false;
        previous = p.number;
    }
    return true;
}

void CheckDuplicates(const MapReading& map, Findings& out) {
    // Names: sorted by their hash, so that equal names fall together without a string sort;
    // within one hash the names are told apart by comparing them.
    struct Named {
        std::size_t hash;
        int index;
    };
    std::vector<Named> named;
    named.reserve(map.planets.size());
    const std::hash<std::string_view> hash;
    for (std::size_t i = 0; i < map.planets.size(); ++i)
        named.push_back({hash(map.planets[i].name), static_cast<int>(i)});
    std::sort(named.begin(), named.end(), [](const Named& a, const Named& b) {
        return a.hash != b.hash ? a.hash < b.hash : a.index < b.index;
    });
    std::vector<std::vector<int>> groups; // planet indexes, in list order
    for (std::size_t i = 0; i < named.size();) {
        std::size_t j = i + 1;
        while (j < named.size() && named[j].hash == named[i].hash)
            ++j;
        if (j - i > 1) {
            std::vector<std::vector<int>> same;
            for (std::size_t k = i; k < j; ++k) {
                const std::string_view name =
                    map.planets[static_cast<std::size_t>(named[k].index)].name;
                auto it = std::find_if(same.begin(), same.end(), [&](const std::vector<int>& g) {
                    return map.planets[static_cast<std::size_t>(g.front())].name == name;
                });
                if (it == same.end())
                    same.push_back({named[k].index});
                else
                    it->push_back(named[k].index);
            }
            for (auto& g : same)
                if (g.size() > 1)
                    groups.push_back(std::move(g));
        }
        i = j;
    }
    std::sort(groups.begin(), groups.end());
    {
        Findings::Kind kind(out, Severity::Warning);
        for (const std::vector<int>& g : groups) {
            if (!kind.listing()) {
                kind.count(1);
                continue;
            }
            std::vector<LineRef> lines;
            for (std::size_t k = 0; k < g.size() && lines.size() <= MaxFindingLines; ++k)
                lines.push_back(PlanetRef(map.planets[static_cast<std::size_t>(g[k])].line));
            kind.add(std::string(texts::Name) +
                         std::string(map.planets[static_cast<std::size_t>(g.front())].name) +
                         std::string(texts::NameAt) + Int(static_cast<std::int64_t>(g.size())),
                     std::move(lines));
        }
    }

    // Before a report every cluster's planets are numbered from 1, so repeated numbers are
    // normal then; the report gives every planet its own number. A list numbered as Generate
    // numbers it (each number 1 or one more than the number of the planet before it) repeats
    // its numbers by design, and saying so would tell nothing.
    if (NumberedAsGenerated(map))
        return;
    // Number and line in one key, numbers first, so that one sort of plain integers does.
    std::vector<std::uint64_t> numbers;
    numbers.reserve(map.planets.size());
    for (const CheckedPlanet& p : map.planets)
        numbers.push_back(
            (std::uint64_t{static_cast<std::uint32_t>(p.number) ^ 0x80000000u} << 32) |
            static_cast<std::uint32_t>(p.line));
    std::sort(numbers.begin(), numbers.end());
    std::int64_t repeated = 0;
    std::vector<char> marked(
        map.planets.empty() ? 0 : static_cast<std::size_t>(map.planets.back().line) + 1);
    for (std::size_t i = 0; i < numbers.size();) {
        std::size_t j = i + 1;
        while (j < numbers.size() && numbers[j] >> 32 == numbers[i] >> 32)
            ++j;
        if (j - i > 1) {
            ++repeated;
            for (std::size_t k = i; k < j; ++k)
                marked[numbers[k] & 0xFFFFFFFFu] = 1;
        }
        i = j;
    }
    if (repeated > 0) {
        std::vector<LineRef> refs;
        for (std::size_t line = 0; line < marked.size() && refs.size() <= MaxFindingLines; ++line)
            if (marked[line])
                refs.push_back(PlanetRef(static_cast<int>(line)));
        out.add(Severity::Note,
                std::string(texts::Numbers1) + Int(repeated) + std::string(texts::Numbers2),
                std::move(refs));
    }
}

} // namespace

MapReading ReadMap(const LineList& clusters, const LineList& planets, const CheckParams& params) {
    MapReading map;
    map.params = params;
    for (int i = 0; i < clusters.count(); ++i) {
        const ClusterReading c = ReadClusterLine(clusters.get(i));
        if (c.blank)
            continue;
        // Generate numbers every race cluster, usable or not.
        const std::int32_t race = c.isRace() ? ++map.raceClusters : 0;
        if (!c.usable) {
            if (map.unusableClusterLines.size() < ListedFindings)
                map.unusableClusterLines.push_back({i, TrimBlanks(clusters.get(i))});
            ++map.unusableClusterCount;
            continue;
        }
        map.clusters.push_back({i, c.x, c.y, race});
    }
    map.planets.reserve(static_cast<std::size_t>(planets.count()));
    // Each planet's owner in its line, until the names and owners are copied below.
    std::vector<std::string_view> owners;
    owners.reserve(static_cast<std::size_t>(planets.count()));
    for (int i = 0; i < planets.count(); ++i) {
        const std::string_view line = planets.get(i);
        const PlanetFields f = SplitPlanetLine(line);
        // ParsePlanetLine's rule: a line is a planet when it has a name (a fourth field).
        if (f.count < 4) {
            if (std::string t = TrimBlanks(line); !t.empty()) {
                if (map.unreadablePlanetLines.size() < ListedFindings)
                    map.unreadablePlanetLines.push_back({i, std::move(t)});
                ++map.unreadablePlanetCount;
            }
            continue;
        }
        CheckedPlanet p;
        p.line = i;
        p.number = TextToInt(f.field[0], 0);
        p.x = ReadReal(f.field[1]);
        p.y = ReadReal(f.field[2]);
        p.name = f.field[3];
        p.kindLength = static_cast<std::uint16_t>(
            std::min({p.name.find('-'), p.name.size(), std::size_t{0xFFFF}}));
        p.size = f.count > 4 ? ReadReal(f.field[4]) : 0.0;
        p.resources = f.count > 7 ? ReadReal(f.field[7]) : 0.0;
        const std::string_view owner = OwnerOf(line);
        owners.push_back(owner);
        p.ownerLength = static_cast<std::uint32_t>(owner.size());
        p.uninhabited = owner == kUninhabited;
        p.race = RaceNumberOf(owner);
        map.planets.push_back(std::move(p));
    }
    // The names and owners are a small part of the lines: copied, they free the reading from the
    // lists, and a background check can let its copy of the lists go before it checks.
    std::size_t total = 0;
    for (const CheckedPlanet& p : map.planets)
        total += p.name.size() + p.ownerLength;
    map.texts.resize(total);
    char* at = map.texts.data();
    for (std::size_t k = 0; k < map.planets.size(); ++k) {
        CheckedPlanet& p = map.planets[k];
        const std::string_view owner = owners[k];
        at = std::copy(p.name.begin(), p.name.end(), at);
        p.name = std::string_view(at - p.name.size(), p.name.size());
        at = std::copy(owner.begin(), owner.end(), at);
    }
    return map;
}

std::string_view SeverityName(Severity severity) {
    switch (severity) {
    case Severity::Error:
        return texts::SeverityError;
    case Severity::Warning:
        return texts::SeverityWarning;
    case Severity::Note:
        break;
    }
    return texts::SeverityNote;
}

double PairSpacing(bool firstInhabited, bool secondInhabited, double radius) {
    return firstInhabited && secondInhabited ? InhabitedSpacing(radius)
                                             : UninhabitedSpacing(radius);
}

std::vector<Finding> CheckMap(const MapReading& map) {
    Findings out;
    CheckReadability(map, out);
    CheckStaleness(map, out);
    CheckOwners(map, out);
    CheckClusters(map, out);
    CheckPlanets(map, out);
    CheckDuplicates(map, out);
    return out.take();
}

std::vector<Finding> CheckMap(const LineList& clusters, const LineList& planets,
                              const CheckParams& params) {
    return CheckMap(ReadMap(clusters, planets, params));
}

FindingCounts CountFindings(const std::vector<Finding>& findings) {
    FindingCounts n;
    for (const Finding& f : findings) {
        const std::int64_t k = f.unlisted > 0 ? f.unlisted : 1;
        if (f.severity == Severity::Error)
            n.errors += k;
        else if (f.severity == Severity::Warning)
            n.warnings += k;
        else
            n.notes += k;
    }
    return n;
}

} // namespace krt
