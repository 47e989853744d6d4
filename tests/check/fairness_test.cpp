#include "check/check_text.h"
#include "check/fairness.h"
#include "check/texts.h"
#include "tests/check/check_fixture.h"

#include <cmath>
#include <gtest/gtest.h>

namespace krt {
namespace {

using test::Planet;

// Three races, radius 25: Race001 at (50, 50) with a DW, Race002 at (100, 50), Race003 at
// (50, 150); an N between the first two, a T below the first, an empty cluster at (200, 200).
// The reading points into the lists, which live as long as the program.
const MapReading& ThreeRaces() {
    static const LineList clusters = {"50.00 50.00 1", "100.00 50.00 1", "50.00 150.00 1",
                                      "200.00 200.00 0"};
    static const LineList planets = {
        Planet(1, 50, 50, "HW-1000-10", 1000, 10, "Race001"),
        Planet(2, 60, 50, "DW-1000-11", 500, 10, "Race001"),
        Planet(3, 100, 50, "HW-2000-10", 1000, 10, "Race002"),
        Planet(4, 50, 150, "HW-3000-10", 1000, 10, "Race003"),
        Planet(5, 75, 50, "N-4000-10", 100, 5, "Uninhabited"),
        Planet(6, 50, 100, "T-5000-10", 4, 0.5, "Uninhabited"),
    };
    static const MapReading map = ReadMap(clusters, planets, {300, 25, 3});
    return map;
}

constexpr int HW = 0, DW = 1, N = 4, T = 6, Size = 7, Res = 8, Rivals = 9;

TEST(FairnessTable, ThreeRacesWorkedOutByHand) {
    const FairnessTable t = BuildFairnessTable(ThreeRaces());
    ASSERT_EQ(t.rows.size(), 3u);
    const FairnessRow& a = t.rows[0];
    const FairnessRow& b = t.rows[1];
    const FairnessRow& c = t.rows[2];
    EXPECT_EQ(c.race, 3);
    EXPECT_EQ(c.clusterLine, 2);

    // Race003's nearest rival is Race001, 100 away (Race002 is 111.80 away).
    EXPECT_DOUBLE_EQ(*a.values[ColumnToRival], 50);
    EXPECT_DOUBLE_EQ(*b.values[ColumnToRival], 50);
    EXPECT_DOUBLE_EQ(*c.values[ColumnToRival], 100);
    EXPECT_NEAR(*a.values[ColumnToEmpty], 212.13, 0.01);
    EXPECT_NEAR(*b.values[ColumnToEmpty], 180.28, 0.01);
    EXPECT_NEAR(*c.values[ColumnToEmpty], 158.11, 0.01);

    struct Expect {
        const FairnessRow* row;
        int band, k;
        double value;
    };
    const Expect expected[] = {
        // Race001 within 25: its HW and DW, and the N right at 25.
        {&a, 0, HW, 1},
        {&a, 0, DW, 1},
        {&a, 0, N, 1},
        {&a, 0, Size, 1600},
        {&a, 0, Res, 25},
        // Within 50: Race002's HW and the T at 50 join.
        {&a, 1, HW, 2},
        {&a, 1, T, 1},
        {&a, 1, Size, 2604},
        {&a, 1, Res, 35.5},
        {&a, 1, Rivals, 1},
        {&a, 2, Size, 2604},
        // Race002 within 50: the N, Race001's HW and DW (2 rivals' planets); the T at 70.71.
        {&b, 0, Size, 1100},
        {&b, 1, DW, 1},
        {&b, 1, Rivals, 2},
        {&b, 1, T, 0},
        {&b, 2, T, 1},
        {&b, 2, Size, 2604},
        // Race003 alone with the T at 50.
        {&c, 0, Size, 1000},
        {&c, 0, N, 0},
        {&c, 1, T, 1},
        {&c, 1, Res, 10.5},
        {&c, 2, Size, 1004},
        {&c, 2, Rivals, 0},
    };
    for (const Expect& e : expected)
        EXPECT_DOUBLE_EQ(*e.row->values[BandColumn(e.band, e.k)], e.value)
            << "race " << e.row->race << " band " << e.band << " column " << e.k;

    // Marks: more than 20 % below the median of the three.
    EXPECT_FALSE(c.low[ColumnToRival]);      // 100 against a median of 50
    EXPECT_FALSE(c.low[ColumnToEmpty]);      // 158.11 against 180.28: 12 % below
    EXPECT_TRUE(c.low[BandColumn(0, Res)]);  // 10 against 15
    EXPECT_FALSE(b.low[BandColumn(0, Res)]); // the median itself
    EXPECT_TRUE(c.low[BandColumn(0, N)]);    // 0 against 1
    EXPECT_FALSE(b.low[BandColumn(0, DW)]);  // a median of 0 marks nothing
    EXPECT_TRUE(c.low[BandColumn(1, Size)]); // 1004 against 2600
    EXPECT_FALSE(a.low[BandColumn(0, Size)]);

    EXPECT_DOUBLE_EQ(*t.minMaxRatio[ColumnToRival], 0.5);
    EXPECT_DOUBLE_EQ(*t.minMaxRatio[BandColumn(0, Size)], 1000.0 / 1600.0);
    EXPECT_FALSE(t.minMaxRatio[BandColumn(0, T)]); // no T within 25 of anyone
}

TEST(FairnessTable, TheOwnShareTakesTheUninhabitedPlanetsNearerToTheHomeWorldThanToAnyRival) {
    // Race001 at (50, 50), Race002 at (150, 50), radius 25 (three radii: 75).
    const LineList clusters = {"50.00 50.00 1", "150.00 50.00 1"};
    const LineList planets = {
        Planet(1, 50, 50, "HW-1000-10", 1000, 10, "Race001"),
        Planet(2, 70, 50, "DW-1001-10", 500, 10, "Race001"),    // a race's own: not counted
        Planet(3, 60, 50, "S-1002-10", 2000, 1, "Uninhabited"), // Race001's
        Planet(4, 50, 125, "T-1003-10", 4, 0.5, "Uninhabited"), // exactly 75 away: Race001's
        Planet(5, 100, 50, "R-1004-10", 50, 3, "Uninhabited"),  // as near to both: nobody's
        Planet(6, 110, 50, "N-1005-10", 100, 5, "Uninhabited"), // within 75 of both, Race002's
        Planet(1, 150, 50, "HW-2000-10", 1000, 10, "Race002"),
        Planet(2, 140, 60, "B-2001-10", 10, 2, "Uninhabited"), // Race002's
        Planet(3, 150, 126, "N-2002-10", 7, 1, "Uninhabited"), // 76 away: nobody's
    };
    const FairnessTable t = BuildFairnessTable(ReadMap(clusters, planets, {300, 25, 2}));
    ASSERT_EQ(t.rows.size(), 2u);
    struct Expect {
        int row;
        double count, size, resources;
    };
    for (const Expect& e : {Expect{0, 2, 2004, 1.5}, Expect{1, 2, 110, 7}}) {
        const FairnessRow& r = t.rows[static_cast<std::size_t>(e.row)];
        EXPECT_DOUBLE_EQ(*r.values[ColumnShareCount], e.count) << e.row;
        EXPECT_DOUBLE_EQ(*r.values[ColumnShareSize], e.size) << e.row;
        EXPECT_DOUBLE_EQ(*r.values[ColumnShareResources], e.resources) << e.row;
    }
    // The band sums still count everything in reach, the planets of the rival's share too.
    EXPECT_DOUBLE_EQ(*t.rows[0].values[BandColumn(2, N)], 1);
    EXPECT_DOUBLE_EQ(*t.minMaxRatio[ColumnShareSize], 110.0 / 2004.0);
    EXPECT_TRUE(t.rows[1].low[ColumnShareSize]);
    EXPECT_FALSE(t.rows[0].low[ColumnShareCount]);

    // The text and CSV forms carry the share after the bands, a count and two sums.
    const std::string csv = FairnessCsv(t);
    const std::string head = csv.substr(0, csv.find("\r\n"));
    EXPECT_NE(head.find(std::string(texts::ShareCount) + "," + std::string(texts::ShareSize) + "," +
                        std::string(texts::ShareResources) + "," + std::string(texts::BelowMedian)),
              std::string::npos)
        << head;
    EXPECT_NE(csv.find(",2,2004.00,1.50,"), std::string::npos) << csv;
    const LineList lines = FairnessTextLines(t);
    EXPECT_NE(lines.get(2).find("\t2\t2004.00\t1.50*"), std::string::npos) << lines.get(2);
    EXPECT_NE(lines.get(3).find("\t2\t110.00*\t7.00"), std::string::npos) << lines.get(3);
}

TEST(FairnessTable, MissingRivalsAndEmptyMaps) {
    EXPECT_TRUE(BuildFairnessTable(ReadMap({}, {}, CheckParams{})).rows.empty());
    const FairnessTable one = BuildFairnessTable(ReadMap({"50.00 50.00 1"}, {}, CheckParams{}));
    ASSERT_EQ(one.rows.size(), 1u);
    EXPECT_FALSE(one.rows[0].values[ColumnToRival]);
    EXPECT_FALSE(one.rows[0].values[ColumnToEmpty]);
    EXPECT_FALSE(one.minMaxRatio[ColumnToRival]);
    const std::string csv = FairnessCsv(one);
    EXPECT_NE(csv.find("\r\nRace001,0,50.00,50.00,,,0,"), std::string::npos) << csv;
}

TEST(FairnessTable, NearestRivalOverManyRacesMatchesAFullScan) {
    // More races than the grid searches whole: rings of cells must find the same neighbours.
    LineList clusters;
    for (int i = 0; i < 600; ++i)
        clusters.add(std::to_string((i * 7919) % 3000) + ".00 " +
                     std::to_string((i * 104729) % 2900) + ".00 " + (i % 5 ? "1" : "0"));
    CheckParams p;
    p.mapSize = 3000;
    const MapReading map = ReadMap(clusters, {}, p);
    const FairnessTable t = BuildFairnessTable(map);
    for (std::size_t i = 0; i < t.rows.size(); ++i) {
        double rival = 1e300, empty = 1e300;
        for (const CheckedCluster& c : map.clusters) {
            const double d = std::hypot(c.x - t.rows[i].x, c.y - t.rows[i].y);
            if (c.race == 0)
                empty = std::min(empty, d);
            else if (c.race != t.rows[i].race)
                rival = std::min(rival, d);
        }
        ASSERT_DOUBLE_EQ(*t.rows[i].values[ColumnToRival], rival) << i;
        ASSERT_DOUBLE_EQ(*t.rows[i].values[ColumnToEmpty], empty) << i;
    }
}

TEST(FairnessTable, WrapAroundGoesTheShorterWayRoundAndCountsEachPlanetOnce) {
    // A map of 100 with radius 25: three radii reach past half the map, so a planet could be
    // met through two images of it; it counts once, at its wrap-around distance.
    const LineList clusters = {"5.00 50.00 1", "95.00 50.00 1", "50.00 95.00 0", "-20.00 50.00 0"};
    const LineList planets = {
        Planet(1, 5, 50, "HW-1000-10", 1000, 10, "Race001"),
        Planet(2, 95, 50, "HW-2000-10", 1000, 10, "Race002"),
        Planet(3, 99, 52, "N-3000-10", 100, 5, "Uninhabited"),
        Planet(4, 55, 50, "T-4000-10", 4, 0.5, "Uninhabited"),
    };
    const MapReading map = ReadMap(clusters, planets, {100, 25, 2});
    const FairnessTable straight = BuildFairnessTable(map);
    const FairnessTable wrap = BuildFairnessTable(map, MapDistance::WrapAround);
    EXPECT_EQ(straight.distance, MapDistance::Straight);
    EXPECT_EQ(wrap.distance, MapDistance::WrapAround);
    ASSERT_EQ(wrap.rows.size(), 2u);
    EXPECT_DOUBLE_EQ(*straight.rows[0].values[ColumnToRival], 90);
    EXPECT_DOUBLE_EQ(*wrap.rows[0].values[ColumnToRival], 10);
    // The empty cluster at -20 is the one at 80 on the wrap-around map: 15 from Race002.
    EXPECT_DOUBLE_EQ(*wrap.rows[1].values[ColumnToEmpty], 15);
    EXPECT_DOUBLE_EQ(*straight.rows[1].values[ColumnToEmpty], std::hypot(45, 45));
    const FairnessRow& a = wrap.rows[0];
    // Race001 within 25: its HW, Race002's HW and the N across the edge; the T 50 away only in
    // the outer bands; every planet once in the band of 75, which spans more than the map.
    EXPECT_EQ(*a.values[BandColumn(0, HW)], 2);
    EXPECT_EQ(*a.values[BandColumn(0, N)], 1);
    EXPECT_EQ(*a.values[BandColumn(0, Rivals)], 1);
    EXPECT_EQ(*a.values[BandColumn(1, T)], 1);
    EXPECT_EQ(*a.values[BandColumn(2, HW)], 2);
    EXPECT_EQ(*a.values[BandColumn(2, N)], 1);
    EXPECT_EQ(*a.values[BandColumn(2, T)], 1);
    EXPECT_EQ(*straight.rows[0].values[BandColumn(0, N)], 0);

    // The own share goes to the home world nearer the wrap-around way: the N at 97 lies 8 from
    // Race001 round the edge, 37 from Race002 straight.
    const LineList twoClusters = {"5.00 50.00 1", "60.00 50.00 1"};
    const LineList share = {Planet(1, 5, 50, "HW-1000-10", 1000, 10, "Race001"),
                            Planet(2, 60, 50, "HW-2000-10", 1000, 10, "Race002"),
                            Planet(3, 97, 50, "N-3000-10", 100, 5, "Uninhabited")};
    const MapReading shareMap = ReadMap(twoClusters, share, {100, 25, 2});
    const FairnessTable shareStraight = BuildFairnessTable(shareMap);
    const FairnessTable shareWrap = BuildFairnessTable(shareMap, MapDistance::WrapAround);
    EXPECT_EQ(*shareStraight.rows[0].values[ColumnShareCount], 0);
    EXPECT_EQ(*shareStraight.rows[1].values[ColumnShareCount], 1);
    EXPECT_EQ(*shareWrap.rows[0].values[ColumnShareCount], 1);
    EXPECT_EQ(*shareWrap.rows[1].values[ColumnShareCount], 0);
    EXPECT_EQ(*shareWrap.rows[0].values[ColumnShareSize], 100);

    // The text and the CSV say how they measured; without a map size there is no way round.
    const LineList lines = FairnessTextLines(wrap);
    EXPECT_EQ(lines.get(0), texts::TableHeaderWrap);
    EXPECT_NE(lines.get(1).find(texts::ToRivalHWWrap), std::string::npos);
    EXPECT_NE(FairnessCsv(wrap).find(texts::ToEmptyClusterWrap), std::string::npos);
    EXPECT_EQ(FairnessTextLines(straight).get(0), texts::TableHeader);
    const MapReading noSize = ReadMap(clusters, planets, {0, 25, 2});
    EXPECT_EQ(BuildFairnessTable(noSize, MapDistance::WrapAround).distance, MapDistance::Straight);
}

TEST(FairnessTable, WrapAroundNearestOverManyRacesMatchesAFullScan) {
    LineList clusters;
    for (int i = 0; i < 600; ++i)
        clusters.add(std::to_string((i * 7919) % 3000) + ".00 " +
                     std::to_string((i * 104729) % 2900) + ".00 " + (i % 5 ? "1" : "0"));
    CheckParams p;
    p.mapSize = 3000;
    const MapReading map = ReadMap(clusters, {}, p);
    const FairnessTable t = BuildFairnessTable(map, MapDistance::WrapAround);
    for (std::size_t i = 0; i < t.rows.size(); ++i) {
        double rival = 1e300, empty = 1e300;
        for (const CheckedCluster& c : map.clusters) {
            const double d = TorusDistance(3000, c.x, c.y, t.rows[i].x, t.rows[i].y);
            if (c.race == 0)
                empty = std::min(empty, d);
            else if (c.race != t.rows[i].race)
                rival = std::min(rival, d);
        }
        ASSERT_DOUBLE_EQ(*t.rows[i].values[ColumnToRival], rival) << i;
        ASSERT_DOUBLE_EQ(*t.rows[i].values[ColumnToEmpty], empty) << i;
    }
}

TEST(CheckText, LinesAndCsvOfFindingsAndTable) {
    const MapReading& map = ThreeRaces();
    std::vector<Finding> findings = {
        {Severity::Warning, "a, \"b\"", {{MapList::Clusters, 0}, {MapList::Planets, 4}}}};
    const LineList lines = CheckTextLines(findings, BuildFairnessTable(map));
    // Clusters go by their map labels from N=0, planets by their lines from 1.
    EXPECT_EQ(lines.get(1), std::string(texts::SeverityWarning) + ": a, \"b\" (" +
                                std::string(texts::ListClusters) + " N=0; " +
                                std::string(texts::ListPlanets) + " 5)");
    EXPECT_EQ(lines.get(2), "");
    EXPECT_EQ(lines.get(3), texts::TableHeader);
    // Race003's resources within 1R are marked.
    EXPECT_NE(lines.get(7).find("\t10.00*\t"), std::string::npos) << lines.get(7);
    EXPECT_EQ(lines.get(8).substr(0, texts::Summary.size()), texts::Summary);

    EXPECT_EQ(FindingsCsv(findings),
              std::string(texts::ColumnSeverity) + "," + std::string(texts::ColumnText) + "," +
                  std::string(texts::ColumnLines) + "\r\n" + std::string(texts::SeverityWarning) +
                  ",\"a, \"\"b\"\"\"," + std::string(texts::ListClusters) + " N=0; " +
                  std::string(texts::ListPlanets) + " 5\r\n");
    // More lines than a text line lists end in "…".
    Finding many{Severity::Note, "n", {}};
    for (int i = 0; i < 10; ++i)
        many.lines.push_back({MapList::Planets, i});
    EXPECT_EQ(FindingPlaces(many, 3),
              std::string(texts::ListPlanets) + " 1, 2, 3, " + std::string(texts::More));
}

} // namespace
} // namespace krt
