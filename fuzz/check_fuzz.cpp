// Fuzz target for the map check and the fairness table. The input is a small list file: its
// first line holds the map size, the cluster radius and the race count; the lines up to the
// first empty one are the cluster list, the rest the planet list. Whatever the lines hold, the
// check must read every planet as ParsePlanetLine reads it, point only at lines that exist,
// and give a table of one row per usable race cluster whose marks and ratios agree with its
// values.

#include "check/check_text.h"
#include "check/fairness.h"
#include "check/map_check.h"
#include "fuzz/fuzz_check.h"
#include "map/records.h"
#include "text/fields.h"
#include "text/line_list.h"

#include <cmath>
#include <cstring>
#include <string>
#include <string_view>

using namespace krt;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const LineList all =
        LinesFromBytes(std::string_view(reinterpret_cast<const char*>(data), size));
    if (all.empty())
        return 0;
    CheckParams params;
    params.mapSize = FieldInt(SpaceDelimiters, all.get(0), 1);
    params.radius = FieldInt(SpaceDelimiters, all.get(0), 2);
    params.races = FieldInt(SpaceDelimiters, all.get(0), 3);
    LineList clusters, planets;
    bool inPlanets = false;
    for (int i = 1; i < all.count(); ++i) {
        if (!inPlanets && all.get(i).empty()) {
            inPlanets = true;
            continue;
        }
        (inPlanets ? planets : clusters).add(all.get(i));
    }

    const MapReading map = ReadMap(clusters, planets, params);
    for (const CheckedPlanet& p : map.planets) {
        const ParsedPlanet parsed = ParsePlanetLine(planets.get(p.line));
        KRT_CHECK(parsed.valid);
        const PlanetValues& v = parsed.values;
        KRT_CHECK(p.number == v.number && p.name == v.name);
        // The check's own number reading must give the very doubles the program reads.
        KRT_CHECK(std::memcmp(&p.x, &v.x, sizeof p.x) == 0);
        KRT_CHECK(std::memcmp(&p.y, &v.y, sizeof p.y) == 0);
        KRT_CHECK(std::memcmp(&p.size, &v.size, sizeof p.size) == 0);
        KRT_CHECK(std::memcmp(&p.resources, &v.resources, sizeof p.resources) == 0);
    }

    const std::vector<Finding> findings = CheckMap(map);
    const FindingCounts n = CountFindings(findings);
    // A count line stands for the findings it counts; of a kind at most ListedFindings are
    // listed, and no finding names more than MaxFindingLines lines.
    std::int64_t counted = 0;
    for (const Finding& f : findings)
        counted += f.unlisted > 0 ? f.unlisted : 1;
    KRT_CHECK(n.errors + n.warnings + n.notes == counted);
    for (const Finding& f : findings) {
        KRT_CHECK(!f.text.empty());
        KRT_CHECK(f.lines.size() <= MaxFindingLines);
        KRT_CHECK(f.unlisted == 0 || f.lines.empty());
        for (const LineRef& ref : f.lines) {
            const LineList& list = ref.list == MapList::Clusters ? clusters : planets;
            KRT_CHECK(ref.line >= 0 && ref.line < list.count());
        }
    }
    // A map without race clusters always says so, as an error.
    if (map.raceClusters == 0)
        KRT_CHECK(n.errors > 0);

    const FairnessTable table = BuildFairnessTable(map);
    std::size_t races = 0;
    for (const CheckedCluster& c : map.clusters)
        races += c.race > 0 ? 1 : 0;
    KRT_CHECK(table.rows.size() == races);
    for (const FairnessRow& row : table.rows)
        for (int col = 0; col < FairnessColumnCount; ++col)
            KRT_CHECK(!row.low[col] || row.values[col]);
    for (int col = 0; col < FairnessColumnCount; ++col)
        if (table.minMaxRatio[col])
            KRT_CHECK(!(*table.minMaxRatio[col] > 1));

    const std::string csv = FairnessCsv(table);
    std::size_t records = 0;
    for (std::size_t at = csv.find("\r\n"); at != std::string::npos; at = csv.find("\r\n", at + 2))
        ++records;
    KRT_CHECK(records >= table.rows.size() + 2);
    (void)CheckTextLines(findings, table);
    (void)FindingsCsv(findings);
    return 0;
}
