/*
 * Runs the planet generator from known random states and compares the planet lines it writes, the
 * tries it needs and the numbers it draws with expected results. Each draw moves the value in
 * RandomState on, so a test repeats a run by setting that value back and counts draws from the
 * distance between two values. GeneratePlanets walks the cluster lines and collects the planets of
 * each usable cluster, while GenerateClusterPlanets is also tested alone for its counts, rings and
 * numbering. PlaceInRing looks for a spot clear of the planets already placed, and the two ways to
 * answer that question, from the lines and from kept positions, must agree.
 */
#include "generator/cluster_generator.h"
#include "generator/planet_kinds.h"
#include "generator/random.h"
#include "map/records.h"
#include "random_fixture.h"
#include "text/fields.h"

#include <cmath>
#include <fstream>
#include <gtest/gtest.h>
#include <sstream>

using namespace krt;
using krt::testing::DrawsBetween;

namespace {

LineList ReadFixture(const std::string& name) {
    // Binary mode hands the line ends to LinesFromBytes unchanged. A file that cannot be opened
    // gives empty text, which the check for 14 lines catches.
    std::ifstream in(std::string(KRT_FIXTURES) + "/" + name, std::ios::binary);
    std::stringstream bytes;
    bytes << in.rdbuf();
    return LinesFromBytes(bytes.str());
}

TEST(GeneratePlanets, WorkedExampleRightAfterStart) {
    krt::RandomState random;
    LineList clusters{"100.00 100.00 1"};
    // Both lists start with old text to show that a run replaces their contents instead of adding
    // to them.
    LineList planets{"stale line"}, scratch{"old memo"};
    std::vector<int> attempts;
    PlacementObserver observe = [&](const Spot& s) { attempts.push_back(s.attempts); };
    int events = 0;

    int races = GeneratePlanets(
        random, clusters, GenerateParams{}, planets, scratch, [&] { ++events; }, &observe);

    const LineList expected = ReadFixture("one_cluster_default_counts.txt");
    ASSERT_EQ(expected.count(), 14);
    EXPECT_EQ(planets, expected);
    EXPECT_EQ(scratch, expected);
    EXPECT_EQ(races, 1);
    EXPECT_EQ(events, 1);
    // Thirteen entries for fourteen planets: the first one goes to the cluster's centre and needs
    // no search. One planet took 105 tries, so a change in the distance test or in the order of
    // draws shows up here at once.
    EXPECT_EQ(attempts, (std::vector<int>{2, 3, 1, 2, 3, 8, 3, 6, 20, 3, 8, 105, 37}));
    // A new RandomState starts at 0. An extra or lost draw anywhere would shift every later
    // planet, so the total is pinned as well.
    EXPECT_EQ(DrawsBetween(0, random.value), 452);
}

TEST(GeneratePlanets, SecondRunContinuesTheSequence) {
    krt::RandomState random;
    LineList clusters{"100.00 100.00 1"};
    LineList first, second, scratch;
    GeneratePlanets(random, clusters, GenerateParams{}, first, scratch, {});
    std::uint32_t afterFirst = random.value;
    GeneratePlanets(random, clusters, GenerateParams{}, second, scratch, {});
    ASSERT_EQ(second.count(), 14);
    EXPECT_NE(first.get(0), second.get(0)); // same spot, new name
    // The first 16 characters are the number and both coordinates, each with its blank; the name
    // that follows differs between the runs.
    EXPECT_EQ(second.get(0).substr(0, 16), "1 100.00 100.00 ");
    for (int i = 1; i < 14; ++i)
        EXPECT_NE(first.get(i), second.get(i)) << i;
    // The second run starts from the state the first one left, not from 0.
    random.value = afterFirst;
    // With the state set back, the replay must equal the second run line by line. Nothing but the
    // random value carries over between runs, not even the lines left in scratch.
    LineList replay;
    GeneratePlanets(random, clusters, GenerateParams{}, replay, scratch, {});
    EXPECT_EQ(replay, second);
}

// Counts by kind code and owner of a generated list.
struct Tally {
    int hw = 0, dw = 0, s = 0, b = 0, n = 0, r = 0, t = 0;
    int raceOwned = 0;
};

Tally TallyOf(const LineList& lines) {
    Tally c;
    for (const std::string& line : lines.toStrings()) {
        ParsedPlanet p = ParsePlanetLine(line);
        // The kind code is the part of the name before the first dash, "HW" for instance.
        std::string code = p.values.name.substr(0, p.values.name.find('-'));
        (code == "HW"   ? c.hw
         : code == "DW" ? c.dw
         : code == "S"  ? c.s
         : code == "B"  ? c.b
         : code == "N"  ? c.n
         : code == "R"  ? c.r
                        : c.t)++;
        // An owned planet's line carries its race name in this form, and an uninhabited one has
        // another word there.
        if (line.find("<\\Race") != std::string::npos)
            ++c.raceOwned;
    }
    return c;
}

TEST(GenerateClusterPlanets, CountsRadiusAndStartNumber) {
    krt::RandomState random;
    struct Case {
        const char* what;
        double radius;
        int hw, dw, s, b, n, r, t;
        bool ok;
        Tally expected;
    };
    // Radius 20 is the smallest accepted. At least one HW or DW is needed, and a negative count is
    // taken as 0: with one HW, one DW and five negative counts, two planets remain, both owned.
    const Case cases[] = {
        {"radius 19", 19, 1, 2, 1, 2, 3, 2, 3, false, {}},
        {"radius 20", 20, 1, 2, 1, 2, 3, 2, 3, true, {1, 2, 1, 2, 3, 2, 3, 3}},
        {"no HW, three DW", 25, 0, 3, 0, 0, 0, 0, 0, true, {0, 3, 0, 0, 0, 0, 0, 3}},
        {"two HW, no DW", 25, 2, 0, 0, 0, 0, 0, 0, true, {2, 0, 0, 0, 0, 0, 0, 2}},
        {"neither HW nor DW", 25, 0, 0, 1, 2, 3, 2, 3, false, {}},
        {"negative HW and DW", 25, -1, -5, 1, 1, 1, 1, 1, false, {}},
        {"negative uninhabited", 25, 1, 1, -1, -2, -3, -4, -5, true, {1, 1, 0, 0, 0, 0, 0, 2}},
    };
    for (const Case& c : cases) {
        LineList list{"left from before"};
        // A set state makes a refused call checkable: it must empty the list, yet leave the value
        // at 4242 because nothing was drawn.
        random.value = 4242;
        bool ok = GenerateClusterPlanets(random, "Race007", 1, 50, 60, c.radius, c.hw, c.dw, c.s,
                                         c.b, c.n, c.r, c.t, list);
        EXPECT_EQ(ok, c.ok) << c.what;
        if (!c.ok) {
            EXPECT_TRUE(list.empty()) << c.what;
            EXPECT_EQ(random.value, 4242u) << c.what;
            continue;
        }
        Tally got = TallyOf(list);
        const Tally& e = c.expected;
        // Compared as vectors so that a failure prints all seven counts together.
        EXPECT_EQ(std::vector<int>({got.hw, got.dw, got.s, got.b, got.n, got.r, got.t}),
                  std::vector<int>({e.hw, e.dw, e.s, e.b, e.n, e.r, e.t}))
            << c.what;
        EXPECT_EQ(got.raceOwned, e.raceOwned) << c.what;
        // The first inhabited planet is at the centre; the others lie in [r/4, r/2).
        for (int i = 0; i < list.count(); ++i) {
            ParsedPlanet p = ParsePlanetLine(list.get(i));
            // Numbers run on without gaps from the start number, here 1.
            EXPECT_EQ(p.values.number, i + 1) << c.what;
            double d = std::hypot(p.values.x - 50, p.values.y - 60);
            if (i == 0) {
                EXPECT_EQ(list.get(i).substr(0, 14), "1 50.00 60.00 ") << c.what;
            } else if (i < e.hw + e.dw) {
                // For radius 25 the ring runs from 6.25 to 12.5. The 0.01 makes up for coordinates
                // written with two decimals, which can move a planet slightly over either edge.
                EXPECT_GE(d, c.radius / 4 - 0.01) << c.what << " " << list.get(i);
                EXPECT_LT(d, c.radius / 2 + 0.01) << c.what << " " << list.get(i);
            }
        }
    }

    LineList list;
    // A start number below 1 is taken as 1, while 40 is kept and makes the second planet 41.
    GenerateClusterPlanets(random, "Race001", -3, 0, 0, 25, 1, 1, 0, 0, 0, 0, 0, list);
    EXPECT_EQ(list.get(0).substr(0, 2), "1 ");
    GenerateClusterPlanets(random, "Race001", 40, 0, 0, 25, 1, 1, 0, 0, 0, 0, 0, list);
    EXPECT_EQ(list.get(1).substr(0, 3), "41 ");
}

TEST(GenerateClusterPlanets, InhabitedOrderAndValues) {
    krt::RandomState random;
    LineList list;
    ASSERT_TRUE(
        GenerateClusterPlanets(random, "Race012", 1, 10, 10, 40, 2, 2, 0, 0, 0, 0, 1, list));
    ASSERT_EQ(list.count(), 5);
    // HW and DW take turns while both last, and uninhabited planets follow.
    const char* prefixes[] = {"HW-", "DW-", "HW-", "DW-", "T-"};
    for (int i = 0; i < 5; ++i) {
        ParsedPlanet p = ParsePlanetLine(list.get(i));
        EXPECT_EQ(p.values.name.substr(0, std::string(prefixes[i]).size()), prefixes[i]);
        EXPECT_EQ(p.values.production, "Drive");
    }
    // The second planet is a DW and gets 500 where the HW after it gets 1000; both belong to the
    // given race.
    EXPECT_NE(list.get(1).find(" 500.00 500.00 500.00 10.00 Drive 0.00 0.00 0.00 500.00 "
                               "<\\Race012\\>"),
              std::string::npos);
    EXPECT_NE(list.get(2).find(" 1000.00 1000.00 1000.00 10.00 Drive 0.00 0.00 0.00 1000.00 "
                               "<\\Race012\\>"),
              std::string::npos);
    EXPECT_NE(list.get(4).find(" Drive 0.00 0.00 0.00 0.00 <\\Uninhabited\\>"), std::string::npos);
}

TEST(GenerateClusterPlanets, CoordinatesNearTheEdgeAreNotWrapped) {
    krt::RandomState random;
    // A fixed state keeps the layout the same in every run, so the check for negative coordinates
    // at the end does not depend on luck.
    random.value = 99;
    LineList list;
    ASSERT_TRUE(GenerateClusterPlanets(random, "Race001", 1, 5, 5, 25, 1, 2, 1, 2, 3, 2, 3, list));
    int negative = 0;
    for (const std::string& line : list.toStrings()) {
        ParsedPlanet p = ParsePlanetLine(line);
        // Every planet stays in its ring around the centre: nothing was wrapped into the map.
        EXPECT_LE(std::hypot(p.values.x - 5, p.values.y - 5), 7 * 25.0 / 8 + 0.01) << line;
        if (p.values.x < 0) {
            ++negative;
            // Field 2 is X. The sign is looked for in the text itself, not just in the parsed
            // number.
            EXPECT_EQ(FieldText(TabSpaceDelimiters, line, 2).text[0], '-') << line;
        }
    }
    // Without a planet beyond the edge, the loop above would have shown nothing about wrapping.
    EXPECT_GT(negative, 0);
}

TEST(GeneratePlanets, ListsChangedWhileEventsAreProcessed) {
    krt::RandomState random;
    // The window may handle a click between two clusters; the walk must not rely on what it
    // read before.
    LineList clusters{"100 100 1", "200 200 1", "300 300 1"};
    LineList planets, scratch;
    int calls = 0;
    // Emptying the list during the first cluster ends the walk after it: that cluster's 14 planets
    // stay, and the two others are not visited.
    int races = GeneratePlanets(random, clusters, GenerateParams{}, planets, scratch, [&] {
        if (++calls == 1)
            clusters.clear();
    });
    EXPECT_EQ(races, 1);
    EXPECT_EQ(planets.count(), 14);

    clusters = LineList{"100 100 1"};
    calls = 0;
    // A cluster added during the walk is still visited, giving 28 planets from two clusters. It is
    // added on the first call alone, as a new one on each call would keep the walk going.
    races = GeneratePlanets(random, clusters, GenerateParams{}, planets, scratch, [&] {
        if (++calls == 1)
            clusters.add("400 400 1");
    });
    EXPECT_EQ(races, 2);
    EXPECT_EQ(planets.count(), 28);
}

TEST(GeneratePlanets, SkipsAndRaceNumbers) {
    krt::RandomState random;
    LineList clusters{
        "",                  // blank
        "10.00 10.00 0",     // empty cluster
        "10.00 10.00",       // no status
        "10.00 10.00 x",     // unreadable status
        "100.00 100.00 1",   // Race001
        "abc 100.00 1",      // Race002, unreadable X
        "100.00 -999.25 2",  // Race003, Y reads as the unreadable value
        "  200.00 50.00 3 ", // Race004
        "10\t10\t1",         // tabs: unusable, but "1" is no field 3 either
    };
    LineList planets, scratch;
    int events = 0;
    GenerateParams params;
    // With these five at zero, a usable cluster gives just its three inhabited planets.
    params.big = params.normal = params.rich = params.trash = params.super_ = 0;
    int races = GeneratePlanets(random, clusters, params, planets, scratch, [&] { ++events; });
    // A cluster with a readable status above 0 uses up a race number even when its position is
    // unusable, so Race002 and Race003 have no planets. Events are processed for the two clusters
    // that do produce some.
    EXPECT_EQ(races, 4);
    EXPECT_EQ(events, 2);
    ASSERT_EQ(planets.count(), 6);
    EXPECT_NE(planets.get(0).find("<\\Race001\\>"), std::string::npos);
    // Planet numbers start again at 1 in each cluster, so the fourth line is Race004's first
    // planet.
    EXPECT_EQ(planets.get(3).substr(0, 15), "1 200.00 50.00 ");
    EXPECT_NE(planets.get(3).find("<\\Race004\\>"), std::string::npos);
    // scratch holds one cluster at a time, here the last, while planets collects both.
    EXPECT_EQ(scratch.count(), 3);
    EXPECT_EQ(scratch.get(0), planets.get(3));
}

TEST(GeneratePlanets, NothingToGenerate) {
    krt::RandomState random;
    LineList planets{"old"}, scratch{"memo stays"};
    GenerateParams small;
    small.radius = 19;
    // Without clusters the result list is still emptied, but scratch is not touched, since it is
    // rewritten for a cluster.
    EXPECT_EQ(GeneratePlanets(random, LineList{}, GenerateParams{}, planets, scratch, {}), 0);
    EXPECT_TRUE(planets.empty());
    EXPECT_EQ(scratch, LineList{"memo stays"});
    LineList clusters{"1 1 1", "2 2 1"};
    // Radius 19 is too small to place anything, yet both clusters still count as races. This time
    // scratch is emptied.
    EXPECT_EQ(GeneratePlanets(random, clusters, small, planets, scratch, {}), 2);
    EXPECT_TRUE(planets.empty());
    EXPECT_TRUE(scratch.empty());
}

TEST(GeneratePlanets, RaceNamesFromOneUpwards) {
    // Padded with zeros to at least three digits; longer numbers are not cut.
    EXPECT_EQ(RaceName(1), "Race001");
    EXPECT_EQ(RaceName(42), "Race042");
    EXPECT_EQ(RaceName(999), "Race999");
    EXPECT_EQ(RaceName(1000), "Race1000");
    // And back: only the names RaceName writes.
    for (std::int32_t r : {1, 42, 999, 1000, 123456, 2147483647})
        EXPECT_EQ(RaceNumberOf(RaceName(r)), r);
    // 0 stands for "not a race name". Wrong padding, wrong case, extra characters and a sign are
    // refused, and so is 2147483648, one more than a 32-bit signed number can hold.
    for (const char* other : {"Race000", "Race0100", "Race01", "Race12x", "race001", "Race",
                              "Uninhabited", "Race2147483648", "Race-01"})
        EXPECT_EQ(RaceNumberOf(other), 0) << other;
}

TEST(IsClearOfPlanets, ReadsTheWrittenPositions) {
    const LineList list{
        "1 10.00 10.00 N-1000-10",  "",
        "0 30.00 30.00 N-1000-10",  // number 0: never in the way
        "-4 40.00 40.00 N-1000-10", // negative number: never in the way
        "x 50.00 50.00 N-1000-10",  // unreadable number reads as 0
        "2\t60.00\t60.00\tN",       // tabs separate planet fields
    };
    // The map repeats every 100 units in both directions: X 110 is the same place as 10, and
    // -89.999 comes to 10.001, which is 0.001 from the first planet.
    const double period = 100;
    struct Case {
        double x, y, threshold;
        bool clear;
    } cases[] = {
        {10, 15, 5, true},          // exactly at the threshold
        {10, 14.999, 5, false},     //
        {30, 30, 5, true},          //
        {40, 40, 5, true},          //
        {50, 50, 5, true},          //
        {60, 60, 5, false},         //
        {110, 10, 1, false},        // one period away on X
        {-89.999, 10, 0.01, false}, // wrapped into [0, period]
        {80, 80, 5, true},          //
    };
    // The kept positions get every line, the blank one and the unusable numbers included, so they
    // have to ignore the same lines as the function that reads the list.
    PlanetPositions placed(period);
    for (const std::string& line : list.toStrings())
        placed.add(line);
    for (const Case& c : cases) {
        EXPECT_EQ(IsClearOfPlanets(list, period, c.x, c.y, c.threshold), c.clear)
            << c.x << " " << c.y;
        EXPECT_EQ(placed.isClear(c.x, c.y, c.threshold), c.clear) << c.x << " " << c.y;
    }
    // With no planets there is nothing to be near, however large the threshold.
    EXPECT_TRUE(IsClearOfPlanets(LineList{}, period, 0, 0, 1e9));
}

TEST(IsClearOfPlanets, KeptPositionsAnswerLikeTheLines) {
    krt::RandomState random;
    // Crowded and huge positions: both ways of testing a spot must agree on every spot.
    const double centres[][2] = {{100, 100}, {-3.125, 7.005}, {1e12, -1e12}, {1e300, 5}};
    for (auto [cx, cy] : centres) {
        random.value = 2024;
        LineList list;
        // 46 planets on a map with a period of 20, so most spots have neighbours and many
        // distances cross the edge.
        GenerateClusterPlanets(random, "Race001", 1, cx, cy, 20, 3, 3, 5, 5, 15, 5, 10, list);
        PlanetPositions placed(20);
        for (const std::string& line : list.toStrings())
            placed.add(line);
        for (int i = 0; i < 1500; ++i) {
            // The offsets reach beyond the period on purpose. At a centre of 1e300 they vanish in
            // rounding, so X is the same for each try there and only Y moves.
            double x = cx + RandomReal(random, -30, 30), y = cy + RandomReal(random, -30, 30);
            double threshold = RandomReal(random, 0, 12);
            ASSERT_EQ(IsClearOfPlanets(list, 20, x, y, threshold), placed.isClear(x, y, threshold))
                << cx << " " << x << " " << y << " " << threshold;
        }
    }
}

TEST(IsClearOfPlanets, KeptPositionsAnswerLikeTheLinesAtTheThreshold) {
    // Spots a hair inside, on and a hair outside the threshold, and thresholds whose square
    // is out of range or meaningless: the kept positions decide as the root of the distance.
    const LineList list{"1 10.00 10.00 N-1000-10"};
    PlanetPositions placed(100);
    placed.add(list.get(0));
    // A test that compared squares would go wrong on several of these: 1e-200 squared becomes 0,
    // 1e200 squared becomes infinite, and -5 squared loses its sign. Nothing compares as less than
    // NAN.
    const double thresholds[] = {5, 0.3, 7.071067811865476, 0, -5, 1e-200, 1e200, INFINITY, NAN};
    for (double t : thresholds)
        for (double along : {0.6, 0.8, 1.0}) {
            // The pair (along, across) is a direction of length 1, so the spot lies at distance t
            // from the planet: for 0.6 and t = 5 it is (13, 14), 3 and 4 away. The max keeps
            // rounding from putting a negative number under the root.
            const double across = std::sqrt(std::max(0.0, 1 - along * along));
            for (double x0 : {10 + along * t, 10 - along * t})
                for (double x : {std::nextafter(x0, -INFINITY), x0, std::nextafter(x0, INFINITY)}) {
                    // For an infinite t and a direction along X this is 0 times infinity, so Y is
                    // NAN and both ways must agree on that too.
                    const double y = 10 + across * t;
                    EXPECT_EQ(placed.isClear(x, y, t), IsClearOfPlanets(list, 100, x, y, t))
                        << t << " " << x << " " << y;
                }
        }
}

TEST(PlaceInRing, KeepsTheLastSpotWhenNoneIsClear) {
    krt::RandomState random;
    // A planet at every point: nothing is ever clear of it on a period of 1.
    LineList list{"1 0.00 0.00 N-1000-10"};
    random.value = 5;
    // On a period of 1 no point is farther than about 0.71 from the planet, far below the
    // threshold of 10, so each try fails.
    Spot s = PlaceInRing(random, list, 1, 50, 50, 2, 3, 10);
    EXPECT_FALSE(s.found);
    // The search ends after the 501st try and returns that spot with found unset, so a caller gets
    // coordinates in the ring either way.
    EXPECT_EQ(s.attempts, 501);
    // Two draws a try, one for the angle and one for the distance.
    EXPECT_EQ(DrawsBetween(5, random.value), 2 * 501);
    // The spot is that of the 501st attempt.
    random.value = 5;
    // Skips the 1000 draws of the first 500 tries.
    for (int i = 0; i < 500; ++i) {
        RandomFraction(random);
        RandomFraction(random);
    }
    // The angle has to be drawn before the distance; the other order would pair the same two
    // numbers differently and give another spot.
    double angle = RandomReal(random, 0, FullTurn), d = RandomReal(random, 2, 3);
    EXPECT_EQ(s.x, 50 + PolarX(d, angle));
    EXPECT_EQ(s.y, 50 + PolarY(d, angle));

    random.value = 5;
    Spot first =
        PlaceInRing(random, LineList{}, 25, 0, 0, 1, 1, 5); // degenerate ring: one draw each
    EXPECT_TRUE(first.found);
    EXPECT_EQ(first.attempts, 1);
    EXPECT_EQ(DrawsBetween(5, random.value), 1);
    EXPECT_DOUBLE_EQ(std::hypot(first.x, first.y), 1);
}

TEST(GenerateClusterPlanets, HugeAndOddCentresDoNotCrash) {
    krt::RandomState random;
    // At 1e300 an offset of a few units is lost in rounding, so the planets of such a cluster
    // share one spot and cannot be kept apart. The full 14 must be written all the same, as lines
    // that still parse.
    const double centres[][2] = {{1e300, 1e300}, {-1e308, 1e308}, {0, 0}, {-5000, 3}};
    for (auto [cx, cy] : centres) {
        LineList list;
        EXPECT_TRUE(
            GenerateClusterPlanets(random, "Race001", 1, cx, cy, 25, 1, 2, 1, 2, 3, 2, 3, list));
        EXPECT_EQ(list.count(), 14);
        // Just the start of a line is printed on failure, because 1e300 written out in full has
        // 301 digits.
        for (const std::string& line : list.toStrings())
            EXPECT_TRUE(ParsePlanetLine(line).valid) << line.substr(0, 80);
    }
}

} // namespace

TEST(PlanetsToGenerate, CountsWhatGeneratePlanetsWritesWithoutDrawing) {
    // Three of these six lines give planets: the first, the one with status 2 and the one with
    // blanks around it. "abc 5 1" has a good status but an unreadable X.
    const LineList clusters{"10 10 1", "20 20 0", "abc 5 1", "", "30 30 2", "  40 40 1  "};
    struct Case {
        const char* name;
        GenerateParams p;
    };
    // Negative counts must add 0 to the total and not lower it.
    GenerateParams negative;
    negative.normal = -5;
    negative.dw = -1;
    GenerateParams noInhabited;
    noInhabited.hw = 0;
    noInhabited.dw = 0;
    GenerateParams dwOnly;
    dwOnly.hw = -2;
    dwOnly.dw = 3;
    GenerateParams small;
    small.radius = 19;
    GenerateParams edge;
    edge.radius = 20;
    for (const Case& c : {Case{"defaults", {}}, Case{"negative counts", negative},
                          Case{"no HW and no DW", noInhabited}, Case{"DW alone", dwOnly},
                          Case{"radius 19", small}, Case{"radius 20", edge}}) {
        SCOPED_TRACE(c.name);
        RandomState random;
        LineList planets, scratch;
        GeneratePlanets(random, clusters, c.p, planets, scratch, {});
        // The real run serves as the expected value: three clusters of 14 for the defaults, and 0
        // where the radius is too small or there is neither HW nor DW.
        EXPECT_EQ(PlanetsToGenerate(clusters, c.p), planets.count());
    }
    // Counts far beyond the limit are counted exactly, without overflow.
    GenerateParams huge;
    for (int* n :
         {&huge.hw, &huge.dw, &huge.super_, &huge.big, &huge.normal, &huge.rich, &huge.trash})
        *n = 2147483647;
    // Three usable clusters, seven kinds and the largest int make 45097156587, far outside 32
    // bits; the 64-bit 3 in front keeps the expected product itself from overflowing.
    EXPECT_EQ(PlanetsToGenerate(clusters, huge), std::int64_t{3} * 7 * 2147483647);
    EXPECT_GT(PlanetsToGenerate(clusters, huge), MaxGeneratedPlanets);
}
