#include "generator/random.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <optional>

namespace krt {

namespace {

// One wrap step; both tests look at the value before the step, and the second decides when
// both hold (only possible for a negative period).
double wrapStep(double period, double v) {
    double r = v;
    if (v < 0)
        r = v + period;
    if (v > period)
        r = v - period;
    return r;
}

} // namespace

std::uint32_t RandomBelow(RandomState& random, std::uint32_t n) {
    std::uint64_t product = static_cast<std::uint64_t>(n) * AdvanceRandom(random);
    return static_cast<std::uint32_t>(product >> 32);
}

std::int32_t RandomInt(RandomState& random, std::int32_t low, std::int32_t high) {
    if (high <= low)
        return low;
    // The span of two 32-bit values always fits an unsigned 32-bit number, and low plus a value
    // below the span stays inside [low, high).
    std::uint32_t span = static_cast<std::uint32_t>(high) - static_cast<std::uint32_t>(low);
    return static_cast<std::int32_t>(static_cast<std::int64_t>(low) + RandomBelow(random, span));
}

namespace {

constexpr int WrapStepLimit = 1001;

double powerOfTwo(int exponent) {
    return std::bit_cast<double>(static_cast<std::uint64_t>(exponent + 1023) << 52);
}

// n / d rounded down for 0 <= n < 2^54 and 0 < d < 2^53, `dd` being d as a double: the
// double quotient lies within a few units of the true one, and the remainder corrects it.
// One floating division is much cheaper than a 64-bit integer one.
std::int64_t quotient(std::int64_t n, std::int64_t d, double dd) {
    auto k = static_cast<std::int64_t>(static_cast<double>(n) / dd);
    std::int64_t r = n - k * d;
    for (; r < 0; r += d)
        --k;
    for (; r >= d; r -= d)
        ++k;
    return k;
}

// TorusWrap without walking the steps, for the common case where every step is exact: when v
// and the period are whole multiples of the spacing u of the doubles at M = max(|v|, period),
// every value v -/+ j * period on the way is a multiple of u no larger than M, so each step
// adds or subtracts exactly, and k steps give exactly v -/+ k * period. Counted in units of u
// the values are integers below 2^53, and k comes from one integer division. Far-away clusters
// would otherwise cost up to 1001 steps per coordinate on every attempt.
std::optional<double> jumpSteps(double period, double v, int limit) {
    if (!(period > 0) || !std::isfinite(period) || !std::isfinite(v))
        return std::nullopt;
    double m = std::max(std::abs(v), period);
    int biased = static_cast<int>(std::bit_cast<std::uint64_t>(m) >> 52);
    int q = biased - 1075; // m = mantissa * 2^q with a 53-bit mantissa
    if (biased == 0 || q < -1022 || q > 1022)
        return std::nullopt;
    double unit = powerOfTwo(q), inverse = powerOfTwo(-q);
    // Both scaled values lie below 2^53 in magnitude, so they convert to int64 without loss
    // exactly when they are whole numbers.
    double vu = v * inverse, pu = period * inverse;
    auto V = static_cast<std::int64_t>(vu), Q = static_cast<std::int64_t>(pu);
    if (static_cast<double>(V) != vu || static_cast<double>(Q) != pu || vu * unit != v ||
        pu * unit != period || Q < 1)
        return std::nullopt;
    if (V > Q) {
        // The first k with V - k * Q <= Q.
        std::int64_t k = std::min<std::int64_t>(quotient(V - 1, Q, pu), limit);
        return static_cast<double>(V - k * Q) * unit;
    }
    // V < 0: the first k with V + k * Q >= 0.
    std::int64_t k = std::min<std::int64_t>(quotient(Q - 1 - V, Q, pu), limit);
    return static_cast<double>(V + k * Q) * unit;
}

} // namespace

double detail::TorusWrapOutside(double period, double v) {
    if (detail::WholePeriodApplies(period, v))
        return detail::WrapWholePeriod(period, v);
    // Values near the period's range take a few steps, far ones up to 1001: the first few are
    // walked, the rest jumped over when that gives the same value.
    constexpr int WalkedSteps = 1;
    for (int step = 0; step < WrapStepLimit; ++step) {
        if (step == WalkedSteps)
            if (std::optional<double> jumped = jumpSteps(period, v, WrapStepLimit - step))
                return *jumped;
        double next = wrapStep(period, v);
        // A step that changes nothing (a period below the spacing of v, or NaN) would change
        // nothing for the rest of the 1001 steps either.
        bool stuck = next == v || std::isnan(next);
        v = next;
        if ((v >= 0 && v <= period) || stuck)
            break;
    }
    return v;
}

double TorusDistance(double period, double x1, double y1, double x2, double y2) {
    x1 = TorusWrap(period, x1);
    y1 = TorusWrap(period, y1);
    x2 = TorusWrap(period, x2);
    y2 = TorusWrap(period, y2);
    double dx = TorusAxisDelta(period, x1, x2);
    double dy = TorusAxisDelta(period, y1, y2);
    return std::sqrt(dx * dx + dy * dy);
}

double WeightedMean(double a, double b) {
    return 0.25 * a + 0.75 * b;
}

double Thousandth(double x) {
    return x * 0.001;
}

double PolarX(double r, double angle) {
    return r * std::cos(angle);
}

double PolarY(double r, double angle) {
    return r * std::sin(angle);
}

} // namespace krt
