#pragma once

// The program's source of randomness and the small numeric helpers the planet generator places
// planets with. A game owns one RandomState; it starts at 0 in every run and is never reseeded,
// so the same commands in the same order give the same map. Every draw takes the state by
// reference, so the order of the draws is visible at every call.

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <math.h> // sincos, where the C library has it

namespace krt {

/// The state of the 32-bit linear congruential generator. 0 when a run starts; every draw first
/// advances it to state * 134775813 + 1 (mod 2^32) and takes its result from the new state.
struct RandomState {
    std::uint32_t value = 0;
    friend bool operator==(const RandomState&, const RandomState&) = default;
};

/// Advances the state by one draw and returns the new state.
inline std::uint32_t AdvanceRandom(RandomState& random) {
    random.value = random.value * 134775813u + 1u;
    return random.value;
}
/// [0, n - 1]: the high half of the 64-bit product n * state. One draw. No rejection and no
/// modulo, so the mapping from states to values is fixed.
std::uint32_t RandomBelow(RandomState& random, std::uint32_t n);
/// [0, 1): the state times 2^-32. One draw.
inline double RandomFraction(RandomState& random) {
    return static_cast<double>(AdvanceRandom(random)) * 0x1p-32;
}
/// [low, high - 1]; `low` itself, without a draw, when high <= low.
std::int32_t RandomInt(RandomState& random, std::int32_t low, std::int32_t high);
/// min + fraction * (max - min), capped at max; `min` itself, without a draw, when the span is
/// not above 0 (a NaN span included).
inline double RandomReal(RandomState& random, double min, double max) {
    double span = max - min;
    if (!(span > 0))
        return min;
    double v = min + RandomFraction(random) * span;
    return v > max ? max : v;
}

/// The shorter way round between a and b on an axis that repeats after `period`.
inline double TorusAxisDelta(double period, double a, double b) {
    const double f = std::abs(a - b);
    return std::min(f, period - f); // period - f when that is less, else f (NaN included)
}

namespace detail {
double TorusWrapOutside(double period, double v);

/// The wrap steps at once for a whole-number period from 1 to 2^31 and period <= |v| < 2^40
/// (every cluster's coordinates away from the first period): each step is exact there (v and
/// the period are whole multiples of the spacing of the doubles at v, and no value on the way
/// is larger than |v|), so k steps give v -/+ k * period exactly, and k comes from one floating
/// division, off by at most one, which the remainder corrects.
inline bool WholePeriodApplies(double period, double v) {
    return period >= 1 && period <= 0x1p31 && period == std::trunc(period) &&
           std::abs(v) >= period && std::abs(v) < 0x1p40;
}
inline double WrapWholePeriod(double period, double v) {
    constexpr double limit = 1001; // steps
    if (v > period) {
        // The first k with v - k * period <= period, that is 0 < v - k * period <= period.
        double k = std::ceil(v / period) - 1;
        double r = v - k * period;
        if (r > period)
            r -= period, k += 1;
        else if (r <= 0)
            r += period, k -= 1;
        return k > limit ? v - limit * period : r;
    }
    // v < 0: the first k with v + k * period >= 0, that is 0 <= v + k * period < period.
    double k = std::ceil(-v / period);
    double r = v + k * period;
    if (r < 0)
        r += period, k += 1;
    else if (r >= period)
        r -= period, k -= 1;
    return k > limit ? v + limit * period : r;
}
} // namespace detail

/// v brought into [0, period] (both ends included) by whole periods, one step at a time; gives
/// up after 1001 steps and returns the value reached.
inline double TorusWrap(double period, double v) {
    // A value already in range is left as it is by the first step.
    return v >= 0 && v <= period ? v : detail::TorusWrapOutside(period, v);
}
/// Wrap-around Euclidean distance between (x1, y1) and (x2, y2).
double TorusDistance(double period, double x1, double y1, double x2, double y2);

/// 0.25 * a + 0.75 * b.
double WeightedMean(double a, double b);
/// x * 0.001.
double Thousandth(double x);
/// r * cos(angle): the X offset of a polar placement.
double PolarX(double r, double angle);
/// r * sin(angle): the Y offset of a polar placement.
double PolarY(double r, double angle);

/// Both offsets of a polar placement.
struct PolarOffset {
    double x, y;
};
/// {PolarX(r, angle), PolarY(r, angle)} from one sincos call where the C library has one: the
/// GNU C library's sincos gives exactly the bits of its sin and cos (every angle the ring
/// placement can draw has been checked), at little more than the cost of one of them.
inline PolarOffset Polar(double r, double angle) {
#if defined(__GLIBC__)
    double s = 0, c = 0;
    ::sincos(angle, &s, &c);
    return {r * c, r * s};
#else
    return {r * std::cos(angle), r * std::sin(angle)};
#endif
}

} // namespace krt
