/*
 * Turns cluster and planet lines into pixel places and finds those near a point. Build reads the
 * lines the view shows and sorts them into two grids of square cells; extend later reads only
 * lines added behind those already read, and these stay outside the grids. Lookups return indexes
 * into the vectors kept here, not line numbers. The free functions at the end work on a single
 * line, name or size and need no index.
 */
#include "view/map_index.h"

#include "map/records.h"
#include "text/fields.h"
#include "view/parallel.h"

#include <algorithm>
#include <cmath>

namespace krt {

namespace {

// Planet cells of 32 pixels hold a handful of dots even on a crowded map, and a 8192-pixel map
// needs 65536 of them.
constexpr std::int64_t PlanetCell = 32;

// Halves go to the even pixel: 0.25 light years at scale 10 is 2.5 and gives 2. The index and the
// spot functions both round here, so they agree on every place.
std::int64_t PixelOf(double lightYears, int scale) {
    return RoundHalfEven(lightYears * scale);
}

// The cells an item's box covers, clamped to the grid: items off the bitmap land in the edge
// cells, where the exact tests of a lookup still see them.
struct CellSpan {
    // Both ends are inclusive; a single cell has c0 == c1 and r0 == r1.
    int c0, c1, r0, r1;
};

// Leaves the items of cell k in items[start[k]] up to, but not including, items[start[k + 1]].
// spanOf runs twice for each item and must answer the same both times, or the second pass would
// write outside the places counted in the first.
template <class Span>
void FillGrid(std::int64_t side, std::int64_t cell, std::size_t n, Span&& spanOf, int& columns,
              int& rows, std::vector<int>& start, std::vector<int>& items) {
    // Rounded up so that a partial last cell counts: side 100 with cell 32 gives 4. This must come
    // before the first spanOf call, because the callbacks clamp with these same columns and rows
    // through the grid.
    columns = rows = static_cast<int>(std::max<std::int64_t>(1, (side + cell - 1) / cell));
    const std::size_t cells = static_cast<std::size_t>(columns) * rows;
    start.assign(cells + 1, 0);
    // Counting sort by cell: one pass to count, one to place, in item order within a cell.
    for (std::size_t i = 0; i < n; ++i) {
        const CellSpan s = spanOf(i);
        for (int r = s.r0; r <= s.r1; ++r)
            for (int c = s.c0; c <= s.c1; ++c)
                ++start[static_cast<std::size_t>(r) * columns + c + 1];
    }
    // Counts were stored one place further on, so running sums turn them into starts: counts 2, 0,
    // 3 stand as 0, 2, 0, 3 and become 0, 2, 2, 5, the last being the total.
    for (std::size_t k = 0; k < cells; ++k)
        start[k + 1] += start[k];
    items.assign(static_cast<std::size_t>(start[cells]), 0);
    // A copy serves as each cell's next free place, since start itself has to survive for the
    // lookups.
    std::vector<int> next(start.begin(), start.end() - 1);
    for (std::size_t i = 0; i < n; ++i) {
        const CellSpan s = spanOf(i);
        for (int r = s.r0; r <= s.r1; ++r)
            for (int c = s.c0; c <= s.c1; ++c)
                items[static_cast<std::size_t>(next[static_cast<std::size_t>(r) * columns + c]++)] =
                    static_cast<int>(i);
    }
}

// From a position to the centre of pixel (px, py).
double Distance2(double x, double y, std::int64_t px, std::int64_t py) {
    // The square is enough, as callers compare it with a squared radius. Position (10.5, 10.5) is
    // at distance 0 from pixel (10, 10).
    const double dx = x - (static_cast<double>(px) + 0.5), dy = y - (static_cast<double>(py) + 0.5);
    return dx * dx + dy * dy;
}

} // namespace

// With cell 32 and 4 columns, x = -5 gives 0, 40 gives 1 and 500 gives 3. The clamp needs columns
// to be at least 1, which FillGrid ensures.
int MapIndex::Grid::column(std::int64_t x) const {
    return static_cast<int>(std::clamp<std::int64_t>(x < 0 ? -1 : x / cell, 0, columns - 1));
}

int MapIndex::Grid::row(std::int64_t y) const {
    return static_cast<int>(std::clamp<std::int64_t>(y < 0 ? -1 : y / cell, 0, rows - 1));
}

// races_ carries over between calls, so each line must be passed once and in list order for the
// numbers to hold.
void MapIndex::addCluster(int line, std::string_view text) {
    const ClusterReading c = ReadClusterLine(text);
    if (c.blank)
        return;
    // Generate numbers the races in list order and counts a race line even when its place
    // cannot be read, so the numbers here are the ones it gives.
    const std::int32_t race = c.isRace() ? ++races_ : 0;
    if (!c.usable)
        return;
    // A negative radius setting still gives a radius that is not negative, which the cell spans
    // and distance tests count on.
    const std::int64_t r = std::abs(std::int64_t{in_.clusterRadius} * scale_);
    clusters_.push_back({line, PixelOf(c.x, scale_), PixelOf(c.y, scale_), r, c.isRace(), race});
}

namespace {

// A planet's dot as the drawing reads it: its place, when the line has a name (ParsePlanetLine
// finds it valid), and the kind of its name.
bool ReadPlanet(int line, std::string_view text, int scale, MapPlanet& planet) {
    PlanetPosition p;
    std::string_view name;
    if (!ReadNamedPlanetPosition(text, p, name))
        return false;
    // Written only on success. It touches nothing but its arguments, which lets addPlanets run it
    // on several threads.
    planet = {line, PixelOf(p.x, scale), PixelOf(p.y, scale), KindOfName(name)};
    return true;
}

} // namespace

void MapIndex::addPlanet(int line, std::string_view text) {
    MapPlanet p;
    if (ReadPlanet(line, text, scale_, p))
        planets_.push_back(p);
}

// Begins at planetLines_ and moves it to the end of the list, so the extend call that follows in
// Build finds no planet left to read.
void MapIndex::addPlanets(const LineList& planets) {
    // A block at a time on a few threads (each line's own), then kept in the order of the list.
    constexpr int Block = 1 << 14, Part = 1 << 10;
    std::vector<MapPlanet> read(static_cast<std::size_t>(std::min(planets.count(), Block)));
    // Chars rather than vector<bool>, whose packed bits would make threads writing neighbouring
    // entries touch the same byte.
    std::vector<char> valid(read.size());
    for (int begin = planetLines_; begin < planets.count(); begin += Block) {
        const int size = std::min(Block, planets.count() - begin);
        // Rounded up to cover a short last part: 2500 lines make 3 parts, the last of 452. The
        // loop below relies on all parts being done when this returns.
        ParallelFor((size + Part - 1) / Part, [&](int part) {
            for (int k = part * Part; k < std::min(size, (part + 1) * Part); ++k)
                valid[static_cast<std::size_t>(k)] = ReadPlanet(
                    begin + k, planets.get(begin + k), scale_, read[static_cast<std::size_t>(k)]);
        });
        // The flag must be checked, since a rejected slot may still hold a planet from the block
        // before.
        for (int k = 0; k < size; ++k)
            if (valid[static_cast<std::size_t>(k)])
                planets_.push_back(read[static_cast<std::size_t>(k)]);
    }
    planetLines_ = std::max(planetLines_, planets.count());
}

// Assumes the lists have only grown: a line changed or removed before the counters goes unnoticed
// and needs a new Build.
void MapIndex::extend(const LineList& clusters, const LineList& planets) {
    if (in_.mapSize <= 0)
        return;
    if (in_.show == 1 || in_.show == 3)
        for (int i = clusterLines_; i < clusters.count(); ++i)
            addCluster(i, clusters.get(i));
    if (in_.show == 2 || in_.show == 3)
        for (int i = planetLines_; i < planets.count(); ++i)
            addPlanet(i, planets.get(i));
    // Both counters advance even for a kind the view leaves out, and max keeps a shorter list from
    // moving them back.
    clusterLines_ = std::max(clusterLines_, clusters.count());
    planetLines_ = std::max(planetLines_, planets.count());
}

// Settings and scale are set before any line is read, as the readers use them; the grids come last
// because they need the finished vectors. A map size of 0 or less gives an empty index.
MapIndex MapIndex::Build(const MapViewInputs& in, const LineList& clusters,
                         const LineList& planets) {
    MapIndex m;
    if (in.mapSize <= 0)
        return m;
    m.in_ = in;
    m.scale_ = EffectiveScale(in.scale);
    m.side_ = MapPixels(in.mapSize, m.scale_);
    m.planets_.reserve(static_cast<std::size_t>(planets.count()));
    if (in.show == 2 || in.show == 3)
        m.addPlanets(planets);
    m.extend(clusters, planets);
    // Marks where the gridded entries end; whatever extend appends later lies behind these counts.
    m.griddedPlanets_ = m.planets_.size();
    m.griddedClusters_ = m.clusters_.size();

    Grid& pg = m.planetGrid_;
    // Set before FillGrid, because column() and row() divide by it.
    pg.cell = PlanetCell;
    FillGrid(
        m.side_, pg.cell, m.planets_.size(),
        [&](std::size_t i) {
            // A planet is a point, so it is entered in just one cell.
            const MapPlanet& p = m.planets_[i];
            const int c = pg.column(p.x), r = pg.row(p.y);
            return CellSpan{c, c, r, r};
        },
        pg.columns, pg.rows, pg.start, pg.items);

    // Cluster cells at least as large as a circle's radius: a circle then covers at most three
    // cells a side, however large the clusters are.
    Grid& cg = m.clusterGrid_;
    std::int64_t largest = 0;
    for (const MapCluster& c : m.clusters_)
        largest = std::max(largest, c.radius);
    // The last term limits the grid to 1024 cells a side: side 65536 gives cell 65 and 1009
    // columns.
    cg.cell = std::max<std::int64_t>({PlanetCell, largest, m.side_ / 1024 + 1});
    FillGrid(
        m.side_, cg.cell, m.clusters_.size(),
        [&](std::size_t i) {
            const MapCluster& c = m.clusters_[i];
            // clustersAt looks into one cell only, so a small circle is entered as if its radius
            // were 32 pixels; that covers click tolerances up to 32.
            const std::int64_t reach = std::max<std::int64_t>(c.radius, PlanetCell);
            return CellSpan{cg.column(c.x - reach), cg.column(c.x + reach), cg.row(c.y - reach),
                            cg.row(c.y + reach)};
        },
        cg.columns, cg.rows, cg.start, cg.items);
    return m;
}

// Gives the planets whose dot centre lies within the radius, nearest first.
std::vector<int> MapIndex::planetsNear(double x, double y, double radius) const {
    std::vector<int> found;
    // Written as a negation so that a NaN radius is refused too; a coordinate that is not finite
    // could not be converted to an integer below.
    if (planets_.empty() || !(radius >= 0) || !std::isfinite(x) || !std::isfinite(y))
        return found;
    // Rounded outwards, so the box may hold too many planets but none too few; the distance test
    // drops the rest.
    const PixelRect area{static_cast<std::int64_t>(std::floor(x - radius)),
                         static_cast<std::int64_t>(std::floor(y - radius)),
                         static_cast<std::int64_t>(std::ceil(x + radius)) + 1,
                         static_cast<std::int64_t>(std::ceil(y + radius)) + 1};
    const double r2 = radius * radius;
    forPlanetsIn(area, [&](int i) {
        const MapPlanet& p = planets_[static_cast<std::size_t>(i)];
        if (Distance2(x, y, p.x, p.y) <= r2)
            found.push_back(i);
    });
    std::sort(found.begin(), found.end(), [&](int a, int b) {
        const MapPlanet& pa = planets_[static_cast<std::size_t>(a)];
        const MapPlanet& pb = planets_[static_cast<std::size_t>(b)];
        const double da = Distance2(x, y, pa.x, pa.y), db = Distance2(x, y, pb.x, pb.y);
        // Equal distances put the higher index first, so the order does not depend on how the
        // cells were walked.
        return da != db ? da < db : a > b;
    });
    return found;
}

std::vector<int> MapIndex::clustersAt(double x, double y, double tolerance) const {
    std::vector<int> found;
    // Build without a map size leaves the grid unfilled and no clusters, so this return also keeps
    // start from being indexed then.
    if (clusters_.empty() || !std::isfinite(x) || !std::isfinite(y))
        return found;
    const Grid& g = clusterGrid_;
    const auto xi = static_cast<std::int64_t>(std::floor(x));
    const auto yi = static_cast<std::int64_t>(std::floor(y));
    // One cell suffices, because each circle was entered in every cell its box touches; it also
    // means no cluster is found twice.
    const std::size_t cell = static_cast<std::size_t>(g.row(yi)) * g.columns + g.column(xi);
    for (int k = g.start[cell]; k < g.start[cell + 1]; ++k) {
        const MapCluster& c = clusters_[static_cast<std::size_t>(g.items[k])];
        const double reach = std::max(static_cast<double>(c.radius), tolerance);
        if (Distance2(x, y, c.x, c.y) <= reach * reach)
            found.push_back(g.items[k]);
    }
    // Clusters added by extend since Build are in no cell and are tested one by one.
    for (std::size_t i = griddedClusters_; i < clusters_.size(); ++i) {
        const MapCluster& c = clusters_[i];
        const double reach = std::max(static_cast<double>(c.radius), tolerance);
        if (Distance2(x, y, c.x, c.y) <= reach * reach)
            found.push_back(static_cast<int>(i));
    }
    // Highest index first, so the cluster latest in the list leads.
    std::sort(found.begin(), found.end(), std::greater<>());
    return found;
}

std::optional<PlanetKind> KindOfName(std::string_view name) {
    // Without a hyphen find gives npos and the whole name is compared. The part must equal a code
    // exactly: "HW-12" is compared as "HW".
    const std::string_view code = name.substr(0, name.find('-'));
    for (PlanetKind k : {PlanetKind::HW, PlanetKind::DW, PlanetKind::S, PlanetKind::B,
                         PlanetKind::N, PlanetKind::R, PlanetKind::T})
        if (code == KindCode(k))
            return k;
    return std::nullopt;
}

PlanetDetails ReadPlanetDetails(std::string_view line) {
    const std::string t = TrimBlanks(line);
    PlanetDetails d;
    d.number = FieldText(TabSpaceDelimiters, t, 1).text;
    d.name = FieldText(TabSpaceDelimiters, t, 4).text;
    d.size = FieldText(TabSpaceDelimiters, t, 5).text;
    d.resources = FieldText(TabSpaceDelimiters, t, 8).text;
    const std::size_t open = t.find("<\\");
    if (open != std::string::npos) {
        // Searching from open + 2 keeps the backslash of the opening mark from serving as the
        // closing one. "<\Uninhabited\>" gives "Uninhabited".
        const std::size_t close = t.find("\\>", open + 2);
        if (close != std::string::npos)
            d.owner = t.substr(open + 2, close - open - 2);
    }
    return d;
}

// Uses the same rounding and radius as addCluster, so the spot matches the cluster's entry in an
// index of the same scale.
std::optional<MapSpot> ClusterSpot(std::string_view line, int scale, int clusterRadius) {
    const ClusterReading c = ReadClusterLine(line);
    if (!c.usable)
        return std::nullopt;
    const int s = EffectiveScale(scale);
    return MapSpot{PixelOf(c.x, s), PixelOf(c.y, s), std::abs(std::int64_t{clusterRadius} * s)};
}

std::optional<MapSpot> PlanetSpot(std::string_view line, int scale) {
    const std::string t = TrimBlanks(line);
    // A line without a name in field 4 has no spot, whatever its coordinates say.
    if (FieldText(TabSpaceDelimiters, t, 4).text.empty())
        return std::nullopt;
    const PlanetPosition p = ParsePlanetPosition(t);
    const int s = EffectiveScale(scale);
    return MapSpot{PixelOf(p.x, s), PixelOf(p.y, s), 1};
}

// The floating-point root is only a first guess; the two loops settle it in whole numbers on the
// largest side whose square fits, here 8192.
std::int64_t MaxMapSide() {
    auto side = static_cast<std::int64_t>(std::sqrt(static_cast<double>(MaxSurfacePixels)));
    while (side * side > MaxSurfacePixels)
        --side;
    while ((side + 1) * (side + 1) <= MaxSurfacePixels)
        ++side;
    return side;
}

// Map size 1000 at scale 10 gives 8192 / 1000 = 8. A map larger than 8192 gives 0, meaning that no
// scale fits, so callers must check for it before using the result.
int LargestFittingScale(int mapSize, int scale) {
    if (mapSize <= 0)
        return EffectiveScale(scale);
    const std::int64_t fits = MaxMapSide() / mapSize;
    return static_cast<int>(std::min<std::int64_t>(EffectiveScale(scale), fits));
}

} // namespace krt
