/*
 * Checks the edits made on the map with the pointer: placing a cluster or planet, turning a
 * cluster's status over and deleting a line. Placing divides the clicked pixel by the scale,
 * appends one text line to the matching list and draws just the new object. The tests therefore
 * compare the list, the recorded drawing calls and the state of the random generator together.
 * That state matters because planet names and some sizes come from it, so one draw too many
 * changes the planets placed afterwards.
 */
#include "generator/planet_kinds.h"
#include "generator/random.h"
#include "view/map_editing.h"
#include "map/records.h"
#include "recording_surface.h"

#include <gtest/gtest.h>

namespace krt {
namespace {

using test::RecordingSurface;
using Calls = std::vector<std::string>;

// Mode 1 writes status 1 and draws in yellow, mode 2 writes 0 and draws in silver. In the first
// case 101 / 5 gives 20.20, and the radius of 25 * 5 = 125 pixels puts the left edge at 101 - 125
// = -24.
TEST(PlaceByMode, ClustersGetTheClickInLightYearsAndACircleOnTheClickedPixel) {
    krt::RandomState random;
    struct Case {
        int mode, scale, x, y;
        const char* line;
        Calls drawn;
    } cases[] = {
        {1,
         5,
         101,
         167,
         "20.20 33.40 1",
         {"pen yellow 1", "ellipse -24 42 226 292", "text 101 167 \"N=2\" yellow"}},
        // Exact halves 12.625 and 0.375 go away from zero.
        {2,
         8,
         101,
         3,
         "12.63 0.38 0",
         {"pen silver 1", "ellipse -99 -197 301 203", "text 101 3 \"N=2\" silver"}},
        {2,
         3,
         100,
         100,
         "33.33 33.33 0",
         {"pen silver 1", "ellipse 25 25 175 175", "text 100 100 \"N=2\" silver"}},
        // While the scale reads below 1 it counts as 1, as in DrawMap.
        {1,
         0,
         7,
         3,
         "7.00 3.00 1",
         {"pen yellow 1", "ellipse -18 -22 32 28", "text 7 3 \"N=2\" yellow"}},
        {2,
         -4,
         7,
         3,
         "7.00 3.00 0",
         {"pen silver 1", "ellipse -18 -22 32 28", "text 7 3 \"N=2\" silver"}},
    };
    for (const Case& c : cases) {
        RecordingSurface s;
        // The empty line takes an index too, so the new cluster is the third line and its label
        // reads N=2.
        LineList clusters{"1 1 1", ""}, planets;
        const Placed placed =
            PlaceByMode(random, s, {c.mode, c.scale, 25, 6}, c.x, c.y, clusters, planets);
        EXPECT_EQ(placed, Placed::Cluster);
        EXPECT_EQ(clusters, (LineList{"1 1 1", "", c.line})) << c.line;
        EXPECT_EQ(s.calls, c.drawn) << c.line;
        EXPECT_TRUE(planets.empty());
    }
}

// Mode 3 needs a kind entry from 1 to 7; 0 and 8 place nothing. Such a click must not touch the
// generator either, or it would change the planets placed later.
TEST(PlaceByMode, NothingHappensWithoutAPlacingMode) {
    krt::RandomState random;
    // Mode 0, mode 3 with "Ничего", and values no radio group gives.
    const PlaceInputs cases[] = {
        {0, 5, 25, 6}, {3, 5, 25, 0}, {4, 5, 25, 6}, {-1, 5, 25, 6}, {3, 5, 25, 8}};
    for (const PlaceInputs& in : cases) {
        random.value = 0;
        RecordingSurface s;
        LineList clusters{"1 1 1"}, planets{"x"};
        EXPECT_EQ(PlaceByMode(random, s, in, 10, 10, clusters, planets), Placed::Nothing);
        EXPECT_TRUE(s.calls.empty());
        EXPECT_EQ(clusters, LineList{"1 1 1"});
        EXPECT_EQ(planets, LineList{"x"});
        EXPECT_EQ(random.value, 0u) << in.mode << "/" << in.kindEntry;
    }
}

TEST(PlaceByMode, SingleHomeWorldOnAnEmptyList) {
    krt::RandomState random;
    RecordingSurface s;
    LineList clusters, planets;
    EXPECT_EQ(PlaceByMode(random, s, {3, 5, 25, 6}, 101, 167, clusters, planets), Placed::Planet);
    EXPECT_EQ(planets, LineList{"1 20.20 33.40 HW-0100-12 1000.00 0.00 0.00 10.00 Drive 0.00 "
                                "0.00 0.00 0.00 <\\Uninhabited\\>"});
    EXPECT_EQ(s.calls, (Calls{"pen lime 1", "ellipse 100 166 102 168"}));
    // Each draw multiplies the state by 134775813 and adds 1: 0 goes to 1, then to 134775814.
    EXPECT_EQ(random.value, 134775814u) << "only the name's two draws";
    EXPECT_TRUE(clusters.empty());

    // DW: size 500, no draw for the values either.
    PlaceByMode(random, s, {3, 5, 25, 7}, 0, 0, clusters, planets);
    const ParsedPlanet dw = ParsePlanetLine(planets.get(1));
    EXPECT_EQ(dw.values.number, 2);
    EXPECT_EQ(dw.values.name.substr(0, 3), "DW-");
    EXPECT_EQ(dw.values.size, 500);
    EXPECT_EQ(dw.values.resources, 10);
}

// The expected line is made from the same draws by hand, starting at state 0: first the values,
// then the name. With the two swapped, each would get the other's random numbers, even if the end
// state stayed the same.
TEST(PlaceByMode, DrawnKindsTakeTheirValuesBeforeTheName) {
    krt::RandomState random;
    const std::pair<int, PlanetKind> entries[] = {{1, PlanetKind::N},
                                                  {2, PlanetKind::B},
                                                  {3, PlanetKind::S},
                                                  {4, PlanetKind::R},
                                                  {5, PlanetKind::T}};
    for (auto [entry, kind] : entries) {
        random.value = 0;
        PlanetValues want;
        const KindValues kv = DrawKindValues(random, kind);
        want.name = PlanetName(random, kind);
        const std::uint32_t after = random.value;
        want.number = 1;
        want.x = 3.5;
        want.y = 0.5;
        want.size = kv.size;
        want.resources = kv.resources;
        want.production = "Drive";

        random.value = 0;
        RecordingSurface s;
        LineList clusters, planets;
        PlaceByMode(random, s, {3, 2, 25, entry}, 7, 1, clusters, planets);
        EXPECT_EQ(planets, LineList{BuildPlanetLine(1, want) + " <\\Uninhabited\\>"}) << entry;
        EXPECT_EQ(random.value, after);
    }
}

// Deleting the middle one of three planets leaves two lines, so the next is numbered 3 again.
// Numbers can repeat and do not identify a line.
TEST(PlaceByMode, PlanetNumberIsTheCountPlusOne) {
    krt::RandomState random;
    RecordingSurface s;
    LineList clusters, planets;
    for (int i = 0; i < 3; ++i)
        PlaceByMode(random, s, {3, 5, 25, 1}, 10, 10, clusters, planets);
    EXPECT_TRUE(DeleteSelectedLine(planets, 1));
    PlaceByMode(random, s, {3, 5, 25, 1}, 10, 10, clusters, planets);
    ASSERT_EQ(planets.count(), 3);
    EXPECT_EQ(ParsePlanetLine(planets.get(0)).values.number, 1);
    EXPECT_EQ(ParsePlanetLine(planets.get(1)).values.number, 3);
    EXPECT_EQ(ParsePlanetLine(planets.get(2)).values.number, 3);
}

TEST(ModeCoupling, ClusterModesSwitchTheViewToClusters) {
    for (int show = 0; show < 4; ++show) {
        for (int mode = 0; mode < 4; ++mode) {
            // Show 3 draws clusters as well, yet a cluster mode still asks for the switch there;
            // only show 1 needs none.
            const bool want = (mode == 1 || mode == 2) && show != 1;
            EXPECT_EQ(ModeCoupling(mode, show), want) << mode << "/" << show;
        }
    }
}

// A status above 0 counts as on and becomes 0; one that is 0, negative, unreadable or absent
// becomes 1. The line is put together again from the coordinate texts, so 12.50 keeps its zero
// while extra blanks and trailing fields go.
TEST(ToggleStatus, TurnsTheStatusOverAndKeepsTheCoordinateTexts) {
    const std::pair<const char*, const char*> cases[] = {
        {"12.5 7 1 x", "12.5 7 0"},   {"12.5 7", "12.5 7 1"},   {"12.5 7 2", "12.5 7 0"},
        {"12.5 7 0", "12.5 7 1"},     {"12.5 7 x", "12.5 7 1"}, {"12.5 7 -3", "12.5 7 1"},
        {"  12.50  7 1", "12.50 7 0"}};
    for (auto [line, want] : cases)
        EXPECT_EQ(ToggledStatusLine(line), want) << line;

    LineList clusters{"1 2 1", "3 4 0"};
    EXPECT_TRUE(ToggleStatus(clusters, 1));
    EXPECT_EQ(clusters, (LineList{"1 2 1", "3 4 1"}));
    for (int none : {-1, 2}) {
        EXPECT_FALSE(ToggleStatus(clusters, none));
        EXPECT_EQ(clusters, (LineList{"1 2 1", "3 4 1"}));
    }
}

TEST(DeleteSelectedLine, DeletesOnlyASelectedLine) {
    LineList list{"a", "b", "c"};
    EXPECT_FALSE(DeleteSelectedLine(list, -1));
    EXPECT_FALSE(DeleteSelectedLine(list, 3));
    EXPECT_EQ(list, (LineList{"a", "b", "c"}));
    EXPECT_TRUE(DeleteSelectedLine(list, 0));
    EXPECT_EQ(list, (LineList{"b", "c"}));
}

} // namespace
} // namespace krt
