#include "check/fairness.h"
#include "check/map_check.h"
#include "check/texts.h"
#include "generator/cluster_generator.h"
#include "tests/check/check_fixture.h"

#include <gtest/gtest.h>

namespace krt {
namespace {

using test::Planet;

bool Has(const std::string& text, std::string_view part) {
    return text.find(part) != std::string::npos;
}

// The findings whose text holds `part`.
std::vector<Finding> With(const std::vector<Finding>& all, std::string_view part) {
    std::vector<Finding> out;
    for (const Finding& f : all)
        if (Has(f.text, part))
            out.push_back(f);
    return out;
}

LineRef C(int line) {
    return {MapList::Clusters, line};
}
LineRef P(int line) {
    return {MapList::Planets, line};
}

CheckParams Params(int races) {
    CheckParams p;
    p.mapSize = 200;
    p.radius = 25;
    p.races = races;
    return p;
}

// One race at (50, 50) with an HW at the centre and a DW in its ring: a map with nothing wrong.
LineList OneRacePlanets() {
    return {Planet(1, 50, 50, "HW-0100-12", 1000, 10, "Race001"),
            Planet(2, 62, 50, "DW-3254-24", 500, 10, "Race001"),
            Planet(3, 50, 30, "S-7006-85", 2000, 1, "Uninhabited")};
}

TEST(CheckMap, AGeneratedMapHasNoFinding) {
    // Generate's own output, before a report: its numbers repeat per cluster by design.
    LineList clusters = {"40.00 40.00 1", "100.00 40.00 1", "40.00 100.00 0", "160.00 160.00 1"};
    RandomState random;
    LineList planets, scratch;
    const int races = GeneratePlanets(random, clusters, GenerateParams{}, planets, scratch, {});
    const std::vector<Finding> findings = CheckMap(clusters, planets, Params(races));
    EXPECT_TRUE(findings.empty()) << findings.front().text;

    // Once a planet inside a cluster's run is gone, the numbers are no longer Generate's own:
    // the repeats are noted again, with the lines they are on.
    LineList edited = planets;
    edited.remove(1);
    const auto numbers = With(CheckMap(clusters, edited, Params(races)), texts::Numbers1);
    ASSERT_EQ(numbers.size(), 1u);
    EXPECT_EQ(numbers[0].severity, Severity::Note);
    EXPECT_FALSE(numbers[0].lines.empty());
}

TEST(CheckMap, AnEmptyMapSaysThereIsNoRaceCluster) {
    const std::vector<Finding> findings = CheckMap({}, {}, Params(0));
    ASSERT_EQ(findings.size(), 1u);
    EXPECT_EQ(findings[0].severity, Severity::Error);
    EXPECT_EQ(findings[0].text, texts::NoRaceCluster);
}

TEST(CheckMap, ARaceClusterAddedAfterGenerateMakesTheListStale) {
    // The one-race planet list of cluster 0, then a second race cluster clicked on.
    const LineList clusters = {"50.00 50.00 1", "150.00 150.00 1"};
    const std::vector<Finding> findings = CheckMap(clusters, OneRacePlanets(), Params(1));
    const auto count = With(findings, texts::StaleRaceCount1);
    ASSERT_EQ(count.size(), 1u);
    EXPECT_EQ(count[0].severity, Severity::Error);
    const auto empty = With(findings, texts::RaceWithoutPlanets);
    ASSERT_EQ(empty.size(), 1u);
    EXPECT_TRUE(Has(empty[0].text, "N=1 (Race002"));
    EXPECT_EQ(empty[0].lines, std::vector<LineRef>{C(1)});
    EXPECT_EQ(CountFindings(findings).errors, 2);
}

TEST(CheckMap, StaleListsAreFoundByTheirCentresAndOwners) {
    struct Case {
        const char* name;
        LineList clusters;
        int races;
        std::string_view expected;
    };
    const Case cases[] = {
        // The cluster was moved: its centre no longer holds the race's HW.
        {"moved cluster", {"55.00 50.00 1"}, 1, texts::StaleCentre},
        // A race cluster was deleted: planets belong to a race that has no cluster.
        {"deleted cluster", {"30.00 170.00 0"}, 1, texts::NoRaceCluster},
        {"race count", {"50.00 50.00 1"}, 3, texts::StaleRaceCount1},
    };
    for (const Case& c : cases) {
        const auto found =
            With(CheckMap(c.clusters, OneRacePlanets(), Params(c.races)), c.expected);
        ASSERT_EQ(found.size(), 1u) << c.name;
        EXPECT_EQ(found[0].severity, Severity::Error) << c.name;
    }
    // Planets of Race002 with one race cluster left.
    LineList planets = OneRacePlanets();
    planets.add(Planet(4, 150, 150, "HW-1111-11", 1000, 10, "Race002"));
    const auto owners = With(CheckMap({"50.00 50.00 1"}, planets, Params(1)), texts::StaleOwners1);
    ASSERT_EQ(owners.size(), 1u);
    EXPECT_TRUE(Has(owners[0].text, "Race002"));
}

TEST(CheckMap, PlanetsNoReportTableTakesAreGroupedByOwner) {
    LineList planets = OneRacePlanets();
    planets.add(Planet(4, 60, 60, "N-1111-11", 100, 1, "Race009"));
    planets.add(Planet(5, 61, 61, "N-2222-22", 100, 1, "Race009"));
    planets.add("6 40.00 60.00 T-3333-33 1.00 0.00 0.00 0.50 Drive 0 0 0 0");
    const std::vector<Finding> findings = CheckMap({"50.00 50.00 1"}, planets, Params(1));
    const auto strangers = With(findings, texts::Owner1);
    ASSERT_EQ(strangers.size(), 1u);
    EXPECT_TRUE(Has(strangers[0].text, "Race009" + std::string(texts::Owner2) + "2" +
                                           std::string(texts::Owner3) + "1"));
    EXPECT_EQ(strangers[0].lines, (std::vector<LineRef>{P(3), P(4)}));
    const auto untagged = With(findings, texts::NoOwner1);
    ASSERT_EQ(untagged.size(), 1u);
    EXPECT_EQ(untagged[0].lines, std::vector<LineRef>{P(5)});
}

TEST(CheckMap, OverlapsAndEdgesConcernTheirClusterLines) {
    // Radius 25: centres 49.99 apart overlap, 50 apart only touch.
    const LineList clusters = {"50.00 50.00 1", "99.99 50.00 0", "50.00 100.00 0",
                               "10.00 150.00 0"};
    const std::vector<Finding> findings = CheckMap(clusters, OneRacePlanets(), Params(1));
    const auto overlaps = With(findings, texts::Overlap1);
    ASSERT_EQ(overlaps.size(), 1u);
    EXPECT_EQ(overlaps[0].severity, Severity::Warning);
    EXPECT_EQ(overlaps[0].lines, (std::vector<LineRef>{C(0), C(1)}));
    // A cluster overlapping several later ones gives one finding that names them all.
    const LineList crowded = {"50.00 50.00 1", "60.00 50.00 0", "50.00 60.00 0", "150.00 50.00 0"};
    const auto many = With(CheckMap(crowded, OneRacePlanets(), Params(1)), texts::OverlapMany1);
    ASSERT_EQ(many.size(), 1u);
    EXPECT_TRUE(Has(many[0].text, "N=0" + std::string(texts::OverlapMany1) + "N=1, N=2"));
    EXPECT_EQ(many[0].lines, (std::vector<LineRef>{C(0), C(1), C(2)}));
    const auto edges = With(findings, texts::OverEdge);
    ASSERT_EQ(edges.size(), 1u);
    EXPECT_EQ(edges[0].lines, std::vector<LineRef>{C(3)});
}

TEST(CheckMap, PlanetsCloserThanTheirSpacingRule) {
    // Radius 25: inhabited planets keep 10 apart, every other pair 5; a pair right at its
    // threshold is fine, as the generator takes it.
    struct Case {
        const char* name;
        std::string second;
        bool unmet;
    };
    const Case cases[] = {
        {"DW 9 from HW", Planet(2, 59, 50, "DW-1-1", 500, 10, "Race001"), true},
        {"DW 10 from HW", Planet(2, 60, 50, "DW-1-1", 500, 10, "Race001"), false},
        {"N 4.9 from HW", Planet(2, 54.9, 50, "N-1-1", 10, 1, "Uninhabited"), true},
        {"N 5 from HW", Planet(2, 55, 50, "N-1-1", 10, 1, "Uninhabited"), false},
        // A hand-placed HW is uninhabited: the 5 light year rule applies.
        {"hand HW 6 from HW", Planet(2, 56, 50, "HW-1-1", 1000, 10, "Uninhabited"), false},
    };
    for (const Case& c : cases) {
        const LineList planets = {Planet(1, 50, 50, "HW-0100-12", 1000, 10, "Race001"), c.second};
        const auto unmet = With(CheckMap({"50.00 50.00 1"}, planets, Params(1)), texts::Spacing3);
        ASSERT_EQ(unmet.size(), c.unmet ? 1u : 0u) << c.name;
        if (c.unmet) {
            EXPECT_EQ(unmet[0].lines, (std::vector<LineRef>{P(0), P(1)})) << c.name;
        }
    }
    // Planets of two clusters are never held to each other's spacing.
    const LineList two = {"50.00 50.00 1", "100.00 50.00 1"};
    const LineList planets = {Planet(1, 50, 50, "HW-1-1", 1000, 10, "Race001"),
                              Planet(1, 100, 50, "HW-2-2", 1000, 10, "Race002"),
                              Planet(2, 74, 50, "N-3-3", 10, 1, "Uninhabited"),
                              Planet(3, 77, 50, "N-4-4", 10, 1, "Uninhabited")};
    EXPECT_TRUE(With(CheckMap(two, planets, Params(2)), texts::Spacing3).empty());
    // Nor where two clusters overlap, and nothing tells which one placed a planet.
    const LineList overlapping = {"50.00 50.00 1", "80.00 50.00 1"};
    const LineList crowded = {Planet(1, 50, 50, "HW-1-1", 1000, 10, "Race001"),
                              Planet(1, 80, 50, "HW-2-2", 1000, 10, "Race002"),
                              Planet(2, 64, 50, "N-3-3", 10, 1, "Uninhabited"),
                              Planet(3, 63, 50, "N-4-4", 10, 1, "Uninhabited")};
    EXPECT_TRUE(With(CheckMap(overlapping, crowded, Params(2)), texts::Spacing3).empty());
}

TEST(CheckMap, DuplicatesAndPlanetsOutsideTheMap) {
    LineList planets = OneRacePlanets();
    planets.add(Planet(3, 50, 80, "S-7006-85", 2000, 1, "Uninhabited"));
    planets.add(Planet(9, 50, -0.5, "T-1000-10", 1, 0.5, "Uninhabited"));
    const std::vector<Finding> findings = CheckMap({"50.00 50.00 1"}, planets, Params(1));
    const auto names = With(findings, texts::NameAt);
    ASSERT_EQ(names.size(), 1u);
    EXPECT_EQ(names[0].severity, Severity::Warning);
    EXPECT_EQ(names[0].lines, (std::vector<LineRef>{P(2), P(3)}));
    const auto numbers = With(findings, texts::Numbers1);
    ASSERT_EQ(numbers.size(), 1u);
    EXPECT_EQ(numbers[0].severity, Severity::Note);
    EXPECT_EQ(numbers[0].lines, (std::vector<LineRef>{P(2), P(3)}));
    const auto outside = With(findings, texts::OutsideMap);
    ASSERT_EQ(outside.size(), 1u);
    EXPECT_EQ(outside[0].lines, std::vector<LineRef>{P(4)});
}

TEST(CheckMap, UnreadableLinesAreQuotedBeforeARedrawEmptiesThem) {
    const LineList clusters = {"50.00 50.00 1", "", "  12.5,7 1  ", "1\t2\t0"};
    LineList planets = OneRacePlanets();
    planets.add("5 1.00 2.00");
    planets.add("   ");
    const std::vector<Finding> findings = CheckMap(clusters, planets, Params(1));
    const auto clusterLines = With(findings, texts::ClusterUnreadable);
    ASSERT_EQ(clusterLines.size(), 2u);
    // The line is named by the label the map gives its place in the list, as the others are.
    EXPECT_TRUE(Has(clusterLines[0].text, std::string(texts::ClusterLine) + "2" +
                                              std::string(texts::ClusterUnreadable) + "12.5,7 1" +
                                              std::string(texts::QuoteEnd)));
    EXPECT_EQ(clusterLines[0].lines, std::vector<LineRef>{C(2)});
    EXPECT_EQ(clusterLines[1].lines, std::vector<LineRef>{C(3)});
    const auto planetLines = With(findings, texts::PlanetUnreadable);
    ASSERT_EQ(planetLines.size(), 1u);
    EXPECT_EQ(planetLines[0].lines, std::vector<LineRef>{P(3)});
    // Neither unreadable line is a race cluster (no third field): nothing is stale.
    EXPECT_EQ(CountFindings(findings).errors, 0);
}

} // namespace
} // namespace krt

namespace krt {
namespace {

TEST(CheckMap, OddValuesGiveFindingsNotFaults) {
    // Far-off and huge coordinates, a radius of 0 or below and an empty map size.
    const LineList clusters = {"1e300 -1e300 1", "0 0 1", "-0.00 0.00 0", "1e-300 5 1"};
    const LineList planets = {test::Planet(1, 1e300, -1e300, "HW-1-1", 1e308, -1e308, "Race001"),
                              test::Planet(2, 0, 0, "HW-2-2", 1000, 10, "Race002"),
                              "3 nan inf N-3-3 x y z w Drive <\\Race9999999999\\>"};
    for (int radius : {0, -25, 25, 2000000000}) {
        CheckParams p;
        p.mapSize = radius == 25 ? 0 : 200;
        p.radius = radius;
        p.races = 3;
        const MapReading map = ReadMap(clusters, planets, p);
        const std::vector<Finding> findings = CheckMap(map);
        EXPECT_FALSE(findings.empty()) << radius;
        const FairnessTable table = BuildFairnessTable(map);
        EXPECT_EQ(table.rows.size(), 3u) << radius;
    }
}

} // namespace
} // namespace krt
