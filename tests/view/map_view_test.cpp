/*
 * Checks the drawing of the map by comparing the calls a recording surface receives, as texts and
 * in order. DrawMap sizes the surface to map size times scale, fills it black, then draws the
 * grid, the cluster circles and last the planet dots; show 1 selects clusters, 2 planets, 3 both
 * and 0 neither. One effect outlasts the picture: in views with clusters the cluster list is
 * tidied in place, even when the bitmap is refused. Rounding, drawing from a given line onwards
 * and the pointer's readout have tests of their own.
 */
#include "recording_surface.h"
#include "view/map_view.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <gtest/gtest.h>

namespace krt {
namespace {

using test::RecordingSurface;
using Calls = std::vector<std::string>;

// The radius is in light years and is multiplied by the scale, while the grid step is in pixels.
MapViewInputs Inputs(int size, int scale, int step, int radius = 25, int show = 3) {
    return {size, scale, step, radius, show};
}

// The calls that start with `prefix`.
Calls Only(const Calls& calls, std::string_view prefix) {
    Calls out;
    for (const auto& c : calls)
        if (c.starts_with(prefix))
            out.push_back(c);
    return out;
}

TEST(RoundHalfEven, HalvesGoToTheEvenNeighbour) {
    const std::pair<double, std::int64_t> cases[] = {
        {0.5, 0},   {1.5, 2},      {2.5, 2},  {-0.5, 0},   {-1.5, -2}, {12.5, 12},
        {37.5, 38}, {166.65, 167}, {2.49, 2}, {-2.51, -3}, {7, 7},     {0, 0}};
    for (auto [v, want] : cases)
        EXPECT_EQ(RoundHalfEven(v), want) << v;
    // Converting NaN or a double outside the integer's range is undefined in C++, so such values
    // must be caught before the cast: NaN becomes 0, and huge ones become a large number of the
    // same sign.
    EXPECT_EQ(RoundHalfEven(std::nan("")), 0);
    EXPECT_GT(RoundHalfEven(1e300), std::int64_t{1} << 60);
    EXPECT_LT(RoundHalfEven(-HUGE_VAL), -(std::int64_t{1} << 60));
}

TEST(DrawMap, GridOfMap200AtScale5Step100) {
    RecordingSurface s;
    LineList clusters, planets;
    const DrawMapResult r = DrawMap(s, Inputs(200, 5, 100, 25, 0), clusters, planets);
    EXPECT_TRUE(r.drawn);
    EXPECT_EQ(r.scale, 5);
    ASSERT_GE(s.calls.size(), 3u);
    EXPECT_EQ(s.calls[0], "size 1000x1000");
    EXPECT_EQ(s.calls[1], "fill black");
    EXPECT_EQ(s.calls[2], "pen navy 1");
    // The first step in full: the labels' boxes are 6 x 13 per character.
    const Calls first(s.calls.begin() + 3, s.calls.begin() + 9);
    // Each step draws two lines and four labels. The text "20" is 12 pixels wide, so the right
    // label starts at 1000 - 12 - 5 = 983, five pixels short of the edge, and its top at 100 - 13
    // = 87 makes it rest on the line. The number is 100 / 5, the line's position in light years.
    EXPECT_EQ(first,
              (Calls{"line 0 100 1000 100", "text 0 87 \"20\" gray", "text 983 87 \"20\" gray",
                     "line 100 0 100 1000", "text 83 0 \"20\" gray", "text 83 987 \"20\" gray"}));
    // Ten steps, the last at p = W with its lines outside and its labels in the margins.
    const Calls lines = Only(s.calls, "line");
    ASSERT_EQ(lines.size(), 20u);
    EXPECT_EQ(lines[18], "line 0 1000 1000 1000");
    EXPECT_EQ(lines[19], "line 1000 0 1000 1000");
    const Calls texts = Only(s.calls, "text");
    ASSERT_EQ(texts.size(), 40u);
    for (int k = 0; k < 10; ++k)
        EXPECT_NE(texts[4 * k].find("\"" + std::to_string(20 * (k + 1)) + "\""), std::string::npos)
            << texts[4 * k];
    EXPECT_EQ(texts[39], "text 977 987 \"200\" gray");
}

TEST(DrawMap, GridLabelsRoundHalvesToEvenAndLastStepPassesTheWidth) {
    RecordingSurface s;
    LineList clusters, planets;
    DrawMap(s, Inputs(50, 8, 100, 25, 0), clusters, planets); // W = 400
    Calls labels;
    // The prefix picks the labels at the left edge, one for each step. 100 / 8 = 12.5 goes down to
    // 12, while 300 / 8 = 37.5 goes up to 38.
    for (const auto& t : Only(s.calls, "text 0 "))
        labels.push_back(t.substr(t.find('"')));
    EXPECT_EQ(labels, (Calls{"\"12\" gray", "\"25\" gray", "\"38\" gray", "\"50\" gray"}));

    s.calls.clear();
    // Steps go on until one reaches or passes the width, so a width of 210 gets three and the line
    // at 300 lies outside the bitmap.
    DrawMap(s, Inputs(210, 1, 100, 25, 0), clusters, planets); // W = 210: p = 100, 200, 300
    EXPECT_EQ(Only(s.calls, "line 0 "),
              (Calls{"line 0 100 210 100", "line 0 200 210 200", "line 0 300 210 300"}));
}

// A step of 0 would never advance and a negative one would move away from the width, so neither
// may enter the grid's loop.
TEST(DrawMap, NoGridForStepZeroOrBelow) {
    for (int step : {0, -100}) {
        RecordingSurface s;
        LineList clusters, planets;
        DrawMap(s, Inputs(200, 5, step, 25, 0), clusters, planets);
        EXPECT_EQ(s.calls, (Calls{"size 1000x1000", "fill black"})) << step;
    }
}

TEST(DrawMap, MapSizeZeroOrBelowDrawsNothingAndKeepsTheLists) {
    for (int size : {0, -7}) {
        RecordingSurface s;
        LineList clusters{"  12 7 1", "abc"}, planets;
        const DrawMapResult r = DrawMap(s, Inputs(size, 0, 100, 25, 3), clusters, planets);
        // Unlike a bitmap that is too large, a map without a size leaves the cluster list alone as
        // well.
        EXPECT_FALSE(r.drawn);
        EXPECT_EQ(r.scale, 0) << "the scale is corrected only when there is a map to draw";
        EXPECT_TRUE(s.calls.empty());
        EXPECT_EQ(clusters, (LineList{"  12 7 1", "abc"}));
    }
}

TEST(DrawMap, ScaleBelowOneIsCorrectedToOne) {
    for (int scale : {0, -3}) {
        RecordingSurface s;
        LineList clusters{"20 30 1"}, planets;
        const DrawMapResult r = DrawMap(s, Inputs(200, scale, 0, 25, 1), clusters, planets);
        EXPECT_TRUE(r.drawn);
        EXPECT_EQ(r.scale, 1);
        EXPECT_EQ(s.calls, (Calls{"size 200x200", "fill black", "pen yellow 1",
                                  "ellipse -5 5 45 55", "text 20 30 \"N=0\" yellow"}));
    }
}

TEST(DrawMap, TooLargeABitmapIsRefusedQuietly) {
    // 8192 x 8192 is the largest square under the cap; one more light year is refused before
    // the surface is asked, and sizes whose pixel count overflows 32 bits are refused too.
    {
        RecordingSurface s;
        LineList clusters, planets;
        EXPECT_TRUE(DrawMap(s, Inputs(8192, 1, 0), clusters, planets).drawn);
        EXPECT_EQ(s.calls[0], "size 8192x8192");
    }
    // The pixels are refused, the cluster list's write-back is not: an unusable line is
    // emptied as a drawing would empty it, so it cannot take a race number later.
    for (auto [size, scale] : {std::pair{8193, 1}, {INT_MAX, 20}, {46341, 1}, {4097, 2}}) {
        for (int show : {0, 1, 2, 3}) {
            RecordingSurface s;
            LineList clusters{"  12 7 1", "abc"}, planets;
            const DrawMapResult r =
                DrawMap(s, Inputs(size, scale, 100, 25, show), clusters, planets);
            const bool writesBack = show == 1 || show == 3;
            EXPECT_FALSE(r.drawn) << size;
            EXPECT_EQ(r.scale, scale);
            EXPECT_EQ(r.clustersWrittenBack, writesBack);
            EXPECT_TRUE(s.calls.empty());
            const LineList after =
                writesBack ? LineList{"12 7 1", ""} : LineList{"  12 7 1", "abc"};
            EXPECT_EQ(clusters, after) << size << " show " << show;
        }
    }
    // A surface that refuses (e.g. out of memory) stops the drawing the same way.
    RecordingSurface s;
    // The map of 20 x 20 has 400 pixels, more than this surface accepts. The refusal must be the
    // last call, yet the cluster line is still trimmed.
    s.refuseAbove = 100;
    LineList clusters{"  12 7 1"}, planets;
    EXPECT_FALSE(DrawMap(s, Inputs(20, 1, 5, 25, 3), clusters, planets).drawn);
    EXPECT_EQ(s.calls, (Calls{"refused 20x20"}));
    EXPECT_EQ(clusters.get(0), "12 7 1");
}

TEST(DrawMap, ClusterCircleAndLabel) {
    RecordingSurface s;
    LineList clusters{"20.20 33.33 1", "12.5 7", "12.5 7 x", "12.5 7 -2", "12.5 7 3 extra"};
    LineList planets;
    // 12.5 * 5 = 62.5 goes to the even 62. A status that is missing, unreadable or below 0 gives
    // silver; 3 gives yellow like 1, and text after it is ignored.
    DrawMap(s, Inputs(200, 5, 0, 25, 1), clusters, planets);
    EXPECT_EQ(Calls(s.calls.begin() + 2, s.calls.end()),
              (Calls{"pen yellow 1", "ellipse -24 42 226 292", "text 101 167 \"N=0\" yellow",
                     "pen silver 1", "ellipse -63 -90 187 160", "text 62 35 \"N=1\" silver",
                     "pen silver 1", "ellipse -63 -90 187 160", "text 62 35 \"N=2\" silver",
                     "pen silver 1", "ellipse -63 -90 187 160", "text 62 35 \"N=3\" silver",
                     "pen yellow 1", "ellipse -63 -90 187 160", "text 62 35 \"N=4\" yellow"}));
}

TEST(DrawClustersFrom, DrawsTheLinesFromThereOnAsDrawMapDoesAndWritesNothingBack) {
    RecordingSurface s;
    const LineList clusters{"20.20 33.33 1", "12.5 7", "  abc", "12.5 7 3 extra"};
    DrawClustersFrom(s, 5, 25, clusters, 1);
    EXPECT_EQ(s.calls,
              (Calls{"pen silver 1", "ellipse -63 -90 187 160", "text 62 35 \"N=1\" silver",
                     "pen yellow 1", "ellipse -63 -90 187 160", "text 62 35 \"N=3\" yellow"}));
    EXPECT_EQ(clusters.get(2), "  abc");
}

// An unusable line is emptied but not removed, so the other lines keep their indexes and with them
// their N labels. Neither a tab nor a comma separates the fields of a cluster line, and an X of
// -999.25 makes the line unusable.
TEST(DrawMap, ClusterLinesAreWrittenBackTrimmedAndUnusableOnesEmptied) {
    const LineList original{"  12 7 1",    "",         "abc", "12.5", "12.5,7 1",
                            "-999.25 7 1", "12\t7\t1", "  "};
    RecordingSurface s;
    LineList clusters = original, planets;
    EXPECT_TRUE(DrawMap(s, Inputs(200, 5, 0, 25, 1), clusters, planets).clustersChanged);
    EXPECT_EQ(clusters, (LineList{"12 7 1", "", "", "", "", "", "", ""}));
    EXPECT_EQ(Only(s.calls, "text"), (Calls{"text 60 35 \"N=0\" yellow"}));
    EXPECT_FALSE(DrawMap(s, Inputs(200, 5, 0, 25, 3), clusters, planets).clustersChanged)
        << "written back once, the lines stay as they are";

    // Views without clusters leave the list as it is.
    for (int show : {0, 2}) {
        LineList untouched = original;
        DrawMap(s, Inputs(200, 5, 0, 25, show), untouched, planets);
        EXPECT_EQ(untouched, original) << show;
    }
}

// Grid and dots leave no trace but the picture, so they can be left out when the surface keeps
// none. The write-back changes the list and must not depend on that.
TEST(DrawMap, ASurfaceThatShowsNothingGetsNoGridNorDotsButTheSameWriteBack) {
    struct Blind : RecordingSurface {
        bool keepsPicture() const override { return false; }
    } s;
    LineList clusters{"  12 7 1", "abc"};
    const LineList planets{"1 10.00 10.00 N-1-1"};
    const DrawMapResult r = DrawMap(s, Inputs(200, 5, 100, 25, 3), clusters, planets);
    EXPECT_TRUE(r.drawn);
    EXPECT_TRUE(r.clustersChanged);
    EXPECT_EQ(clusters, (LineList{"12 7 1", ""}));
    EXPECT_EQ(s.calls, (Calls{"size 1000x1000", "fill black", "pen yellow 1",
                              "ellipse -65 -90 185 160", "text 60 35 \"N=0\" yellow"}));
}

TEST(DrawMap, PlanetsAreDrawnAfterAllClustersAndInvalidLinesSkipped) {
    RecordingSurface s;
    LineList clusters{"10 10 1", "30 30 0"};
    const LineList planets{
        "1 20.20 33.33 N-4711-42 512.34 0.00 0.00 3.50 Drive 0.00 0.00 0.00 0.00 <\\Uninhabited\\>",
        "5 1.00 2.00", "", "7 x y T-1234-56", "8\t2.5\t0.3\tS-1000-10"};
    // The radius of 2 * 5 = 10 gives a circle from 40 to 60 around (50, 50). The lime pen is set
    // once for all dots. A planet line without a name is skipped, and one with unreadable
    // coordinates goes to (0, 0). Tabs do separate the fields of a planet line.
    DrawMap(s, Inputs(200, 5, 0, 2, 3), clusters, planets);
    EXPECT_EQ(
        Calls(s.calls.begin() + 2, s.calls.end()),
        (Calls{"pen yellow 1", "ellipse 40 40 60 60", "text 50 50 \"N=0\" yellow", "pen silver 1",
               "ellipse 140 140 160 160", "text 150 150 \"N=1\" silver", "pen lime 1",
               "ellipse 100 166 102 168", "ellipse -1 -1 1 1", "ellipse 11 1 13 3"}));
    // 12.5 x 5 = 12.5 goes to 12; 0.3 x 5 = 1.5 goes to 2.

    s.calls.clear();
    DrawMap(s, Inputs(200, 5, 0, 2, 2), clusters, planets);
    EXPECT_EQ(Only(s.calls, "pen"), (Calls{"pen lime 1"}));
}

// A long list is read a block at a time while the block before is drawn: every valid line gets
// its dot once, in the list's order, across the blocks' edges and in a last short block.
TEST(DrawMap, AllDotsOfALongListInItsOrder) {
    RecordingSurface s;
    LineList clusters;
    LineList planets;
    Calls expected;
    const int count = 40 * DrawStep + 17;
    for (int i = 0; i < count; ++i) {
        // Both values stay between 0 and 199, so at scale 1 no dot lies off the map of 200 and
        // gets skipped.
        const int x = i * 7 % 200, y = i * 13 % 200;
        const bool valid = i % 1000 != 999; // a line without a name has no dot
        planets.add(std::to_string(i + 1) + " " + std::to_string(x) + ".00 " + std::to_string(y) +
                    ".00" + (valid ? " N-1234-56" : ""));
        if (valid)
            expected.push_back("ellipse " + std::to_string(x - 1) + " " + std::to_string(y - 1) +
                               " " + std::to_string(x + 1) + " " + std::to_string(y + 1));
    }
    int events = 0;
    DrawMap(s, Inputs(200, 1, 0, 2, 2), clusters, planets, [&] { ++events; });
    EXPECT_EQ(Only(s.calls, "ellipse"), expected);
    EXPECT_GE(events, count / DrawStep) << "the window answers between the parts";
}

TEST(DrawMap, FarAwayCoordinatesAndHugeRadiiStayInRange) {
    RecordingSurface s;
    LineList clusters{"1e300 -1e300 1", "10 10 1"}, planets{"1 1e300 1e300 T-1000-10"};
    // INT_MAX * 20 does not fit in 32 bits, so the radius needs a wider type before the edges are
    // limited to 2^28 = 268435456. The far cluster's label is not skipped with its circle but goes
    // to the limited position.
    DrawMap(s, Inputs(100, 20, 0, INT_MAX, 3), clusters, planets);
    // The far circle and the far dot lie wholly off the bitmap and are skipped; the huge
    // circle around (200, 200) is pulled into the pixel range and still covers the bitmap.
    EXPECT_EQ(Only(s.calls, "ellipse"),
              (Calls{"ellipse -268435456 -268435456 268435456 268435456"}));
    EXPECT_EQ(Only(s.calls, "text"),
              (Calls{"text 268435456 -268435456 \"N=0\" yellow", "text 200 200 \"N=1\" yellow"}));
}

// Pixel / scale is rounded half to even: 5 / 2 = 2.5 shows 2, 3 / 2 = 1.5 shows 2 and -3 / 2 =
// -1.5 shows -2. A scale below 1 counts as 1, which also avoids dividing by zero.
TEST(PointerReadout, LightYearsUnderThePointer) {
    struct Case {
        int x, y, scale;
        const char* want;
    } cases[] = {{101, 167, 5, "X=20  Y=33"}, {5, 0, 2, "X=2  Y=0"},  {1, 3, 2, "X=0  Y=2"},
                 {7, 3, 0, "X=7  Y=3"},       {7, 3, -4, "X=7  Y=3"}, {-3, 0, 2, "X=-2  Y=0"}};
    for (const Case& c : cases)
        EXPECT_EQ(PointerReadout(c.x, c.y, c.scale), c.want) << c.x << "," << c.y << "/" << c.scale;
}

} // namespace
} // namespace krt
