/*
 * Checks how planet kinds turn into names, sizes, resources, spacings and placement rings. Tests
 * that draw start from a fresh RandomState or set it to a chosen value, so the expected results
 * follow exactly from the generator's sequence. The number and order of draws are checked too,
 * because an extra or swapped draw would shift later results from the same state.
 */
#include "generator/planet_kinds.h"
#include "generator/random.h"
#include "random_fixture.h"

#include <gtest/gtest.h>

using namespace krt;

namespace {

const PlanetKind AllKinds[] = {PlanetKind::HW, PlanetKind::DW, PlanetKind::S, PlanetKind::B,
                               PlanetKind::N,  PlanetKind::R,  PlanetKind::T};
const PlanetKind Uninhabited[] = {PlanetKind::S, PlanetKind::B, PlanetKind::N, PlanetKind::R,
                                  PlanetKind::T};

TEST(PlanetName, RightAfterStart) {
    krt::RandomState random;
    // The first draw leaves state 1, too small to lift the four-digit part above its minimum, 100,
    // padded to 0100. The second, 134775814, is about 0.0314 of 2^32 and gives 10 + 2 = 12.
    EXPECT_EQ(PlanetName(random, PlanetKind::HW), "HW-0100-12");
    EXPECT_EQ(random.value, 134775814u);
}

TEST(PlanetName, PartsStayInsideTheirRanges) {
    krt::RandomState random;
    // States whose next draw is the largest and the smallest possible value.
    random.value = (0xFFFFFFFFu - 1u) * 0xD94FA8CDu; // the four-digit draw sees 0xFFFFFFFF
    std::string high = PlanetName(random, PlanetKind::T);
    // The largest draw stops at 9998, as in a range from 100 to 9999 whose upper end is exclusive.
    EXPECT_EQ(high.substr(0, 7), "T-9998-");
    EXPECT_NE(high.substr(7), "99");
    for (int i = 0; i < 2000; ++i) {
        std::string n = PlanetName(random, PlanetKind::N);
        // The fixed offsets below need this length: 1 + 1 + 4 + 1 + 2 = 9. ASSERT ends the test
        // before a shorter name reaches substr or stoi.
        ASSERT_EQ(n.size(), 9u) << n;
        int four = std::stoi(n.substr(2, 4)), two = std::stoi(n.substr(7, 2));
        ASSERT_GE(four, 100);
        ASSERT_LE(four, 9998);
        ASSERT_GE(two, 10);
        ASSERT_LE(two, 98);
    }
}

TEST(PlanetKinds, CodesAndNames) {
    const char* codes[] = {"HW", "DW", "S", "B", "N", "R", "T"};
    const char* names[] = {"HW", "DW", "Super", "Big", "Normal", "Rich", "Trash"};
    for (int i = 0; i < 7; ++i) {
        EXPECT_EQ(KindCode(AllKinds[i]), codes[i]);
        EXPECT_EQ(KindDisplayName(AllKinds[i]), names[i]);
    }
}

TEST(PlanetKinds, DrawKindValuesTakesTwoDrawsSizeFirst) {
    krt::RandomState random;
    for (PlanetKind k : Uninhabited) {
        random.value = 777;
        KindValues v = DrawKindValues(random, k);
        EXPECT_EQ(krt::testing::DrawsBetween(777, random.value), 2) << KindCode(k);
        KindRanges r = KindValueRanges(k);
        // Going back to 777 replays the same two draws by hand, so the exact comparisons fail if
        // resources are drawn before size.
        random.value = 777;
        EXPECT_EQ(v.size, RandomReal(random, r.sizeMin, r.sizeMax));
        EXPECT_EQ(v.resources, RandomReal(random, r.resourcesMin, r.resourcesMax));
        EXPECT_GE(v.size, r.sizeMin);
        EXPECT_LE(v.size, r.sizeMax);
    }
    const KindRanges s = KindValueRanges(PlanetKind::S);
    EXPECT_EQ(s.sizeMin, 1500);
    EXPECT_EQ(s.resourcesMax, 3);
}

TEST(PlanetKinds, InhabitedProfiles) {
    InhabitedValues hw = InhabitedProfile(PlanetKind::HW);
    InhabitedValues dw = InhabitedProfile(PlanetKind::DW);
    EXPECT_EQ(hw.size, 1000);
    EXPECT_EQ(hw.resources, 10);
    EXPECT_EQ(WeightedMean(hw.population, hw.industry), 1000);
    EXPECT_EQ(dw.size, 500);
    EXPECT_EQ(dw.resources, 10);
    EXPECT_EQ(WeightedMean(dw.population, dw.industry), 500);
}

TEST(PlanetKinds, ManualPlacementEntries) {
    krt::RandomState random;
    EXPECT_FALSE(KindForEntry(0));
    EXPECT_FALSE(KindForEntry(-1));
    EXPECT_FALSE(KindForEntry(8));
    // Entries count from 1 and have their own order, not that of AllKinds.
    const PlanetKind byEntry[] = {PlanetKind::N, PlanetKind::B,  PlanetKind::S, PlanetKind::R,
                                  PlanetKind::T, PlanetKind::HW, PlanetKind::DW};
    for (int i = 1; i <= 7; ++i)
        EXPECT_EQ(KindForEntry(i), byEntry[i - 1]) << i;

    random.value = 99;
    KindValues hw = ManualKindValues(random, PlanetKind::HW);
    KindValues dw = ManualKindValues(random, PlanetKind::DW);
    // HW and DW have fixed values, so the state has not moved; R below takes two draws.
    EXPECT_EQ(random.value, 99u);
    EXPECT_EQ(hw.size, 1000);
    EXPECT_EQ(hw.resources, 10);
    EXPECT_EQ(dw.size, 500);
    EXPECT_EQ(dw.resources, 10);
    ManualKindValues(random, PlanetKind::R);
    EXPECT_EQ(krt::testing::DrawsBetween(99, random.value), 2);
}

TEST(PlanetKinds, SpacingThresholds) {
    // The rows fit a fifth of the radius with a floor of 10 for inhabited and 5 for uninhabited:
    // radius 30 gives 6, raised to 10 in the first column only, and 60 gives 12 in both.
    struct {
        double radius, inhabited, uninhabited;
    } cases[] = {{20, 10, 5}, {25, 10, 5}, {30, 10, 6}, {50, 10, 10}, {60, 12, 12}};
    for (const auto& c : cases) {
        EXPECT_EQ(InhabitedSpacing(c.radius), c.inhabited) << c.radius;
        EXPECT_EQ(UninhabitedSpacing(c.radius), c.uninhabited) << c.radius;
    }
}

TEST(PlanetKinds, RingsAreNonEmptyFromTheMinimumRadius) {
    for (PlanetKind k : AllKinds) {
        Ring r = KindRing(k, MinClusterRadius);
        EXPECT_LT(r.minD, r.maxD) << KindCode(k);
    }
    Ring n = KindRing(PlanetKind::N, 25);
    EXPECT_EQ(n.minD, 1);
    EXPECT_EQ(n.maxD, 50.0 / 3);
    Ring t = KindRing(PlanetKind::T, 40);
    EXPECT_EQ(t.minD, 0);
    EXPECT_EQ(t.maxD, 35);
    Ring s = KindRing(PlanetKind::S, 40);
    EXPECT_EQ(s.minD, 32);
    EXPECT_EQ(s.maxD, 35);
}

} // namespace
