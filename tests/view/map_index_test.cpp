/*
 * Checks the index that tells which clusters and planets lie under the pointer or inside an area
 * of the map. Build reads the same lines as DrawMap and keeps each object's pixel position with
 * the index of its line. Queries return positions in clusters() or planets(), and a second step
 * leads from there to the list line, since skipped lines make the two differ. Lines appended later
 * are taken in by extend, so a placed object is found without building again.
 */
#include "recording_surface.h"
#include "view/map_index.h"

#include <algorithm>
#include <gtest/gtest.h>
#include <utility>

namespace krt {
namespace {

using test::RecordingSurface;

const char* const kPlanetA =
    "1 20.00 20.00 HW-0100-12 1000.00 1000.00 1000.00 10.00 Drive 0.00 0.00 0.00 1000.00 "
    "<\\Race001\\>";
const char* const kPlanetB =
    "2 20.20 20.00 T-0200-34 5.50 0.00 0.00 0.40 Drive 0.00 0.00 0.00 0.00 <\\Uninhabited\\>";
const char* const kPlanetC = "3 20.00 20.00 Q-1-1 7 0 0 1";

// The index holds exactly the circles and dots DrawMap draws: the same centres, the same
// lines left out, for every show.
TEST(MapIndex, HoldsWhatDrawMapDraws) {
    // The lists mix usable lines with ones the drawing skips. A planet line with unreadable X and
    // Y is still drawn, at (0, 0), while a cluster line with an unreadable coordinate gets no
    // circle.
    const LineList clusters{"20.20 33.33 1", "", "abc 5 1", "  150 150 0", "7 x 1", "60 60 2"};
    const LineList planets{kPlanetA, "1 2 3", kPlanetB, "", "9 x y Name", kPlanetC};
    for (int show = 0; show <= 3; ++show) {
        SCOPED_TRACE(show);
        const MapViewInputs in{200, 5, 0, 25, show};
        // DrawMap may rewrite the cluster list, so it works on a copy and the original remains for
        // the second Build.
        LineList drawnClusters = clusters;
        RecordingSurface s;
        DrawMap(s, in, drawnClusters, planets);
        std::vector<std::string> ellipses;
        for (const std::string& c : s.calls)
            if (c.starts_with("ellipse"))
                ellipses.push_back(c);

        // Built from the lines as the drawing wrote them back, and from the lines as they were.
        for (const LineList* from : {&std::as_const(drawnClusters), &clusters}) {
            const MapIndex index = MapIndex::Build(in, *from, planets);
            std::vector<std::string> fromIndex;
            for (const MapCluster& c : index.clusters())
                fromIndex.push_back("ellipse " + std::to_string(c.x - c.radius) + " " +
                                    std::to_string(c.y - c.radius) + " " +
                                    std::to_string(c.x + c.radius) + " " +
                                    std::to_string(c.y + c.radius));
            for (const MapPlanet& p : index.planets())
                fromIndex.push_back("ellipse " + std::to_string(p.x - 1) + " " +
                                    std::to_string(p.y - 1) + " " + std::to_string(p.x + 1) + " " +
                                    std::to_string(p.y + 1));
            // The order is compared too: clusters first, then planets, each in list order. Which
            // object is on top follows from that order, as a later one is drawn over an earlier
            // one.
            EXPECT_EQ(fromIndex, ellipses);
        }
    }
    const MapIndex index = MapIndex::Build({200, 5, 0, 25, 3}, clusters, planets);
    ASSERT_EQ(index.clusters().size(), 3u);
    EXPECT_EQ(index.side(), 1000);
    // Races are numbered as Generate numbers them: "abc 5 1" and "7 x 1" are not drawn, yet
    // take the race numbers 2 and 3.
    EXPECT_EQ(index.clusters()[0].raceNumber, 1);
    EXPECT_EQ(index.clusters()[1].raceNumber, 0);
    EXPECT_FALSE(index.clusters()[1].race);
    EXPECT_EQ(index.clusters()[2].line, 5);
    EXPECT_EQ(index.clusters()[2].raceNumber, 4);
    ASSERT_EQ(index.planets().size(), 4u);
    EXPECT_EQ(index.planets()[0].kind, PlanetKind::HW);
    EXPECT_EQ(index.planets()[1].kind, PlanetKind::T);
    EXPECT_EQ(index.planets()[2].line, 4) << "unreadable X and Y: drawn at (0, 0)";
    EXPECT_EQ(index.planets()[2].x, 0);
    EXPECT_EQ(index.planets()[3].kind, std::nullopt) << "an unknown code has no kind";
}

TEST(MapIndex, OverlappingPlanetsAnswerNearestFirstThenTheOneOnTop) {
    // A and C share pixel (100, 100); B is at (101, 100).
    const MapIndex index = MapIndex::Build({200, 5, 0, 25, 2}, {}, {kPlanetA, kPlanetB, kPlanetC});
    auto lines = [&](const std::vector<int>& found) {
        std::vector<int> out;
        for (int i : found)
            out.push_back(index.planets()[static_cast<std::size_t>(i)].line);
        return out;
    };
    EXPECT_EQ(lines(index.planetsNear(100, 100, 2)), (std::vector<int>{2, 0, 1}))
        << "C is drawn after A, so it is the one on top";
    // (101.5, 100.5) is the middle of B's pixel. Measured from the corner (101, 100), B would be
    // about 0.71 away and beyond the reach of 0.5. The middle of the pixel shared by A and C is 1
    // away.
    EXPECT_EQ(lines(index.planetsNear(101.5, 100.5, 0.5)), (std::vector<int>{1}));
    EXPECT_TRUE(index.planetsNear(140, 100, 3).empty());
    EXPECT_TRUE(index.planetsNear(0, 0, -1).empty());
}

TEST(MapIndex, ClustersUnderThePointerTopmostFirstAcrossCells) {
    // Two overlapping circles of radius 125 pixels, and one of radius 0.
    const LineList clusters{"20 20 1", "40 20 0", "150 150 1"};
    const MapIndex index = MapIndex::Build({200, 5, 0, 25, 1}, clusters, {});
    auto lines = [&](double x, double y, double tolerance = 0) {
        std::vector<int> out;
        for (int i : index.clustersAt(x, y, tolerance))
            out.push_back(index.clusters()[static_cast<std::size_t>(i)].line);
        return out;
    };
    // The centres are (100, 100) and (200, 100). The point (150, 100) is 50 from both, and the
    // later line comes first because it is drawn on top. (320, 100) is 220 from the first centre
    // but 120 from the second, within its radius of 125.
    EXPECT_EQ(lines(150, 100), (std::vector<int>{1, 0}));
    EXPECT_EQ(lines(0, 100), (std::vector<int>{0}));
    EXPECT_EQ(lines(320, 100), (std::vector<int>{1}));
    EXPECT_TRUE(lines(100, 250).empty()) << "inside the box, outside the circle";

    const MapIndex dots = MapIndex::Build({200, 5, 0, 0, 1}, clusters, {});
    EXPECT_TRUE(dots.clustersAt(752, 750, 0).empty());
    EXPECT_EQ(dots.clustersAt(752, 750, 3).size(), 1u) << "a circle of no size is found near";
}

TEST(MapIndex, PlanetsInAnAreaAndTheSpotsOfSelectedLines) {
    LineList planets;
    for (int i = 0; i < 400; ++i)
        planets.add(std::to_string(i + 1) + " " + std::to_string(i % 20 * 10) + " " +
                    std::to_string(i / 20 * 10) + " N-1-1 1 0 0 1");
    const MapIndex index = MapIndex::Build({200, 2, 0, 25, 3}, {}, planets);
    std::vector<int> seen;
    // The right and bottom edges are left out: 161 is needed to take in the column at pixel 160,
    // and 60 leaves out the row at pixel 60. Planets stand 20 pixels apart, so columns 5 to 8 of
    // row 2 remain: 2 * 20 + 5 = 45 up to 48.
    index.forPlanetsIn({100, 40, 161, 60}, [&](int i) { seen.push_back(i); });
    std::sort(seen.begin(), seen.end());
    // x pixel 100..160 (ly 50..80), y pixel 40..59 (ly 20 only, row 2).
    EXPECT_EQ(seen, (std::vector<int>{45, 46, 47, 48}));

    const auto c = ClusterSpot("  20.20 33.33 1", 5, 25);
    ASSERT_TRUE(c);
    EXPECT_EQ(std::tuple(c->x, c->y, c->radius), std::tuple(101, 167, 125));
    EXPECT_FALSE(ClusterSpot("abc", 5, 25));
    EXPECT_FALSE(ClusterSpot("", 5, 25));
    EXPECT_TRUE(PlanetSpot(kPlanetA, 0)) << "a scale below 1 counts as 1";
    EXPECT_FALSE(PlanetSpot("1 2 3", 5));

    // The details are the line's own texts, so 5.50 keeps its last zero. The owner is empty when
    // the line has no owner mark.
    const PlanetDetails d = ReadPlanetDetails(kPlanetB);
    EXPECT_EQ(d.number, "2");
    EXPECT_EQ(d.name, "T-0200-34");
    EXPECT_EQ(d.size, "5.50");
    EXPECT_EQ(d.resources, "0.40");
    EXPECT_EQ(d.owner, "Uninhabited");
    EXPECT_EQ(ReadPlanetDetails(kPlanetC).owner, "");
}

// Placing appends a line and draws it: the index takes it in without a rebuild, with the
// race number Generate would give it.
TEST(MapIndex, ExtendTakesInLinesAddedAtTheEnd) {
    LineList clusters{"20 20 1", "x y 1"};
    LineList planets{kPlanetA};
    MapIndex index = MapIndex::Build({200, 5, 0, 25, 3}, clusters, planets);
    clusters.add("150 150 1");
    planets.add("2 150.00 150.00 R-0100-10 1 0 0 9");
    // Race numbers go on from the races counted so far, not from the circles held: "x y 1" has no
    // circle but took number 2, so the added line gets 3.
    index.extend(clusters, planets);
    index.extend(clusters, planets); // nothing new: nothing doubled
    ASSERT_EQ(index.clusters().size(), 2u);
    const std::vector<int> at = index.clustersAt(750, 750, 0);
    ASSERT_EQ(at.size(), 1u);
    EXPECT_EQ(index.clusters()[static_cast<std::size_t>(at[0])].line, 2);
    EXPECT_EQ(index.clusters()[static_cast<std::size_t>(at[0])].raceNumber, 3);
    const std::vector<int> near = index.planetsNear(750.5, 750.5, 1);
    ASSERT_EQ(near.size(), 1u);
    EXPECT_EQ(index.planets()[static_cast<std::size_t>(near[0])].kind, PlanetKind::R);
    int inArea = 0;
    index.forPlanetsIn({700, 700, 800, 800}, [&](int) { ++inArea; });
    EXPECT_EQ(inArea, 1);
    EXPECT_EQ(index.planets().size(), 2u);
}

// The given scale is lowered until size * scale fits in 8192: 1000 * 8 = 8000 fits, 1000 * 9 =
// 9000 does not. A scale below 1 counts as 1, a size of 0 leaves the scale alone, and the answer 0
// means that not even scale 1 fits.
TEST(MapIndex, LargestFittingScale) {
    EXPECT_EQ(MaxMapSide(), 8192);
    const std::tuple<int, int, int> cases[] = {{200, 5, 5},  {1000, 20, 8}, {8192, 3, 1},
                                               {8193, 1, 0}, {600, 0, 1},   {0, 7, 7}};
    for (auto [size, scale, want] : cases)
        EXPECT_EQ(LargestFittingScale(size, scale), want) << size << " " << scale;
}

} // namespace
} // namespace krt
