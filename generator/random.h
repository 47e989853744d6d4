#pragma once

// The program's source of randomness and the small numeric helpers the planet generator places
// planets with. A game owns one RandomState; it starts at 0 in every run and is never reseeded,
// so the same commands in the same order give the same map. Every draw takes the state by
// reference, so the order of the draws is visible at every call.

#include <cmath>
#include <cstdint>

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
    double f = std::abs(a - b);
    return (period - f) < f ? period - f : f;
}

namespace detail {
double TorusWrapOutside(double period, double v);
}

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

} // namespace krt
