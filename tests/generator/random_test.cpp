/*
 * Pins the random generator to exact states and results, then checks the torus and polar helpers.
 * StateBefore runs the generator backwards, which lets a test choose the next draw and so reach
 * the ends of a range. WrapStepByStep is a plain loop that serves as the reference for TorusWrap,
 * and PolarX and PolarY do the same for Polar. Most comparisons are exact, so a change in rounding
 * counts as a failure.
 */
#include "generator/random.h"
#include "random_fixture.h"

#include <bit>
#include <cmath>
#include <cstdint>
#include <gtest/gtest.h>

using namespace krt;

namespace {

TEST(RandomSource, FirstStatesAfterStart) {
    krt::RandomState random;
    const std::uint32_t expected[] = {1u,         134775814u,  3698175007u,
                                      870078620u, 1172187917u, 2884733762u};
    for (std::uint32_t e : expected) {
        // A bound of 1 can only give 0, but the call still advances the state.
        RandomBelow(random, 1);
        EXPECT_EQ(random.value, e);
    }
}

TEST(RandomSource, IntAndFractionAfterStart) {
    krt::RandomState random;
    EXPECT_EQ(RandomInt(random, 100, 9999), 100);
    EXPECT_EQ(RandomInt(random, 10, 99), 12);

    random = {};
    EXPECT_EQ(RandomFraction(random), 2.3283064365386963e-10);
    EXPECT_NEAR(RandomFraction(random), 0.0313799, 1e-7);
}

// The state that the next draw advances to `next`.
std::uint32_t StateBefore(std::uint32_t next) {
    // Undoes one step: 0xD94FA8CD is the inverse of the multiplier 134775813 modulo 2^32. Unsigned
    // wrap-around makes this hold for next = 0 too.
    return (next - 1u) * 0xD94FA8CDu;
}

TEST(RandomSource, BelowIsTheHighHalfOfTheProduct) {
    krt::RandomState random;
    random.value = StateBefore(0xFFFFFFFFu);
    EXPECT_EQ(RandomBelow(random, 1000), 999u);
    EXPECT_EQ(random.value, 0xFFFFFFFFu);
    random.value = StateBefore(0x80000000u);
    EXPECT_EQ(RandomBelow(random, 7), 3u);
}

TEST(RandomSource, DegenerateRangesDrawNothing) {
    krt::RandomState random;
    random.value = 12345;
    // An empty or reversed range, or a NaN bound, returns min without a draw, so the state must
    // stay at 12345.
    EXPECT_EQ(RandomInt(random, 5, 5), 5);
    EXPECT_EQ(RandomInt(random, 7, 3), 7);
    EXPECT_EQ(RandomReal(random, 3, 3), 3);
    EXPECT_EQ(RandomReal(random, 10, 1), 10);
    EXPECT_EQ(RandomReal(random, 1, NAN), 1);
    EXPECT_EQ(random.value, 12345u);
}

TEST(RandomSource, ExtremeRanges) {
    krt::RandomState random;
    // The span of the widest range does not fit a signed 32-bit number.
    random.value = StateBefore(0xFFFFFFFFu);
    // The span is 2^32 - 1 and the largest draw gives an offset of 2^32 - 2, so the result ends
    // one below INT32_MAX.
    EXPECT_EQ(RandomInt(random, INT32_MIN, INT32_MAX), INT32_MAX - 1);
    random.value = StateBefore(0);
    EXPECT_EQ(RandomInt(random, INT32_MIN, INT32_MAX), INT32_MIN);
    // The largest fraction never yields more than max.
    random.value = StateBefore(0xFFFFFFFFu);
    // Doubles near 1e17 lie 16 apart, so a value just below max rounds to max itself. Real draws
    // can therefore reach their upper bound.
    EXPECT_EQ(RandomReal(random, 1e17, 1e17 + 16), 1e17 + 16);
    random.value = StateBefore(0xFFFFFFFFu);
    EXPECT_LT(RandomReal(random, 0, 6.283185307179586), 6.283185307179586);
}

struct WrapCase {
    double period, v, expected;
};

TEST(Torus, WrapAndAxisDelta) {
    // Both ends belong to the wrapped range: 20 stays 20 and does not become 0, while -40 takes
    // two steps to 0.
    const WrapCase wraps[] = {{20, -3, 17}, {20, 45, 5}, {20, 20, 20},
                              {20, 0, 0},   {0, 5, 5},   {20, -40, 0}};
    for (const auto& c : wraps)
        EXPECT_EQ(TorusWrap(c.period, c.v), c.expected) << c.period << " " << c.v;
    // Gives up after 1001 steps.
    EXPECT_EQ(TorusWrap(1, 5000), 5000 - 1001);

    EXPECT_EQ(TorusAxisDelta(20, 2, 19), 3);
    EXPECT_EQ(TorusAxisDelta(20, 0, 10), 10);
    // Only one period is taken off, so a gap of 30 gives 20 - 30 = -10 and the result can be
    // negative.
    EXPECT_EQ(TorusAxisDelta(20, 0, 30), -10);
}

// The wrap exactly as the game master's tools describe it: one step at a time, at most 1001.
double WrapStepByStep(double period, double v) {
    for (int step = 0; step < 1001; ++step) {
        double before = v;
        if (before < 0)
            v = before + period;
        // Both tests read the value from before the step. With a negative period both can hold,
        // and this result replaces the sum: period -5 and v = -3 give -8, then 2.
        if (before > period)
            v = before - period;
        if (v >= 0 && v <= period)
            break;
    }
    return v;
}

TEST(Torus, WrapGivesTheStepByStepResult) {
    krt::RandomState random;
    const double periods[] = {25, 20, 1, 0.3, 1e-3, 25.5, 1e6, 3e-320, 0x1p31, 0x1p31 + 1};
    // Several values sit at the step limit for period 25: 1001 * 25 reaches 25 after 1000 steps,
    // 1002 * 25 only on the last one allowed. The huge ones run out of steps.
    const double values[] = {0,
                             -0.0,
                             25,
                             25.000000000000004,
                             -1e-9,
                             1e-9,
                             -25,
                             50,
                             -50,
                             1001 * 25.0,
                             1002 * 25.0,
                             -25025,
                             -25000.5,
                             25050,
                             7e15,
                             1e12 + 0.37,
                             -1e12 - 0.37,
                             0x1p40 - 0.25,
                             -0x1p40 + 0.25,
                             0x1p40,
                             1e300,
                             -1e300,
                             123456.789,
                             -98765.4321,
                             0.1,
                             -0.1};
    for (double p : periods)
        for (double v : values) {
            EXPECT_EQ(TorusWrap(p, v), WrapStepByStep(p, v)) << p << " " << v;
            EXPECT_EQ(TorusWrap(p, v * p), WrapStepByStep(p, v * p)) << p << " " << v * p;
        }
    random.value = 31337;
    for (int i = 0; i < 100000; ++i) {
        // Odd rounds use whole periods, even rounds fractional ones. Values up to 1.2e5 need more
        // than 1001 steps when the period is small, so both normal endings and giving up are
        // covered.
        double p = i % 2 ? RandomInt(random, 1, 200) : RandomReal(random, 0.01, 100);
        double v = RandomReal(random, -1.2e5, 1.2e5) * (i % 3 ? 1 : 1e-3);
        ASSERT_EQ(TorusWrap(p, v), WrapStepByStep(p, v)) << p << " " << v;
    }
    // NaN never equals itself, so EXPECT_EQ could not check these two.
    EXPECT_TRUE(std::isnan(TorusWrap(NAN, -3)));
    EXPECT_TRUE(std::isnan(TorusWrap(20, NAN)));
    EXPECT_EQ(TorusWrap(-5, -3), WrapStepByStep(-5, -3));
    EXPECT_EQ(TorusWrap(INFINITY, -3), WrapStepByStep(INFINITY, -3));
    EXPECT_EQ(TorusWrap(20, -INFINITY), WrapStepByStep(20, -INFINITY));
}

TEST(Torus, Distance) {
    EXPECT_DOUBLE_EQ(TorusDistance(100, 1, 1, 99, 99), std::sqrt(8.0));
    EXPECT_EQ(TorusDistance(25, 10, 10, 35, 10), 0);
    EXPECT_EQ(TorusDistance(25, 3, 4, 0, 0), 5);
}

TEST(Helpers, MeanThousandthPolar) {
    EXPECT_EQ(WeightedMean(1000, 1000), 1000);
    // Industry weighs three times as much as population: 400 / 4 + 800 * 3 / 4 = 700, and swapping
    // the arguments gives 500.
    EXPECT_EQ(WeightedMean(400, 800), 700);
    EXPECT_EQ(WeightedMean(800, 400), 500);
    EXPECT_EQ(Thousandth(1500), 1.5);
    EXPECT_EQ(PolarX(2, 0), 2);
    EXPECT_EQ(PolarY(2, 0), 0);
    EXPECT_NEAR(PolarY(2, M_PI / 2), 2, 1e-15);
}

TEST(Helpers, PolarGivesTheBitsOfPolarXAndPolarY) {
    // Angles as the ring placement draws them, and a few beyond its range.
    RandomState random;
    for (int i = 0; i < 200000; ++i) {
        const double angle = RandomReal(random, 0, 6.283185307179586);
        const double r = RandomReal(random, 0, 30);
        const PolarOffset o = Polar(r, angle);
        // Comparing bits also tells 0.0 from -0.0, which EXPECT_EQ on doubles treats as equal.
        ASSERT_EQ(std::bit_cast<std::uint64_t>(o.x), std::bit_cast<std::uint64_t>(PolarX(r, angle)))
            << angle;
        ASSERT_EQ(std::bit_cast<std::uint64_t>(o.y), std::bit_cast<std::uint64_t>(PolarY(r, angle)))
            << angle;
    }
    for (double angle : {-1e6, -3.5, 0.0, 1e-300, 7.0, 1e22}) {
        const PolarOffset o = Polar(1.5, angle);
        EXPECT_EQ(o.x, PolarX(1.5, angle)) << angle;
        EXPECT_EQ(o.y, PolarY(1.5, angle)) << angle;
    }
}

} // namespace
