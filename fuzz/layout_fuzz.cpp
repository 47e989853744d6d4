// Fuzz target for the race layout. The input's first line holds the map size, the radius, the
// number of race clusters and of empty clusters, the shape (0 spread, 1 lattice, 2 ring), the
// seed and the options (1: straight distances, 2: no margin); the lines after it are the
// cluster list already there. Whatever they hold, the layout must answer within its time: a
// message and no line, or exactly the lines asked for, races first, each a cluster line that
// reads back inside the map (within the margin when it is kept), no two clusters closer than
// two radii by the layout's distance, and the same lines when asked again.

#include "fuzz/fuzz_check.h"
#include "generator/map_distance.h"
#include "layout/race_layout.h"
#include "map/records.h"
#include "text/fields.h"
#include "text/line_list.h"

#include <charconv>
#include <string>
#include <string_view>
#include <vector>

using namespace krt;

namespace {

std::int64_t Number(std::string_view line, FieldIndex index) {
    const Field f = FieldText(SpaceDelimiters, line, index);
    std::int64_t v = 0;
    std::from_chars(f.text.data(), f.text.data() + f.text.size(), v);
    return v;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const LineList all =
        LinesFromBytes(std::string_view(reinterpret_cast<const char*>(data), size));
    if (all.empty())
        return 0;
    const std::string_view head = all.get(0);
    const std::int64_t mapSize = Number(head, 1), radius = Number(head, 2);
    LayoutOptions o;
    o.races = Number(head, 3);
    o.empties = Number(head, 4);
    const std::int64_t shape = Number(head, 5);
    o.shape = shape == 1   ? LayoutShape::Lattice
              : shape == 2 ? LayoutShape::Ring
                           : LayoutShape::Spread;
    o.seed = Number(head, 6);
    const std::int64_t flags = Number(head, 7);
    o.distance = (flags & 1) ? MapDistance::Straight : MapDistance::WrapAround;
    o.margin = (flags & 2) == 0;
    o.timeLimit = std::chrono::milliseconds(3000);
    LineList existing;
    for (int i = 1; i < all.count(); ++i)
        existing.add(all.get(i));

    const LayoutResult r = LayOutRaces(mapSize, radius, existing, o);
    if (!r.ok) {
        KRT_CHECK(!r.message.empty());
        KRT_CHECK(r.lines.empty() && r.races.empty());
        return 0;
    }
    KRT_CHECK(r.message.empty());
    KRT_CHECK(r.lines.count() == o.races + o.empties && r.raceLines == o.races);
    const double s = static_cast<double>(mapSize), rad = static_cast<double>(radius);
    const double lo = o.margin ? rad : 0, hi = o.margin ? s - rad : s;
    struct Centre {
        double x, y;
    };
    std::vector<Centre> placed, others;
    for (std::string_view line : existing) {
        const ClusterReading c = ReadClusterLine(line);
        if (c.usable)
            others.push_back({c.x, c.y});
    }
    for (int i = 0; i < r.lines.count(); ++i) {
        const ClusterReading c = ReadClusterLine(r.lines.get(i));
        KRT_CHECK(c.usable);
        KRT_CHECK(c.isRace() == (i < r.raceLines));
        KRT_CHECK(c.x >= lo && c.x <= hi && c.y >= lo && c.y <= hi);
        KRT_CHECK(r.lines.get(i) == BuildClusterLine(c.x, c.y, c.isRace()));
        placed.push_back({c.x, c.y});
    }
    // Every pair that involves a placed cluster, when there are few enough to look at all.
    if (placed.size() * (placed.size() + others.size()) <= 4000000) {
        for (std::size_t i = 0; i < placed.size(); ++i) {
            for (std::size_t j = i + 1; j < placed.size(); ++j)
                KRT_CHECK(MapDistanceBetween(o.distance, s, placed[i].x, placed[i].y, placed[j].x,
                                             placed[j].y) >= 2 * rad);
            for (const Centre& c : others)
                KRT_CHECK(MapDistanceBetween(o.distance, s, placed[i].x, placed[i].y, c.x, c.y) >=
                          2 * rad);
        }
    }
    for (const LayoutRace& race : r.races)
        KRT_CHECK(!race.nearestRival || !r.smallestRival || *race.nearestRival >= *r.smallestRival);
    if (r.rivalRatio)
        KRT_CHECK(*r.rivalRatio >= 0 && *r.rivalRatio <= 1);
    // The same request gives the same lines (unless the second run ran out of time).
    const LayoutResult again = LayOutRaces(mapSize, radius, existing, o);
    KRT_CHECK(!again.ok || again.lines == r.lines);
    return 0;
}
