#include "generator/random.h"

#include <cmath>

namespace krt {

std::uint32_t RandomState = 0;

namespace {

std::uint32_t advance() {
    RandomState = RandomState * 134775813u + 1u;
    return RandomState;
}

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

std::uint32_t RandomBelow(std::uint32_t n) {
    std::uint64_t product = static_cast<std::uint64_t>(n) * advance();
    return static_cast<std::uint32_t>(product >> 32);
}

double RandomFraction() {
    return static_cast<double>(advance()) * 0x1p-32;
}

std::int32_t RandomInt(std::int32_t low, std::int32_t high) {
    if (high <= low)
        return low;
    // The span of two 32-bit values always fits an unsigned 32-bit number, and low plus a value
    // below the span stays inside [low, high).
    std::uint32_t span = static_cast<std::uint32_t>(high) - static_cast<std::uint32_t>(low);
    return static_cast<std::int32_t>(static_cast<std::int64_t>(low) + RandomBelow(span));
}

double RandomReal(double min, double max) {
    double span = max - min;
    if (!(span > 0))
        return min;
    double v = min + RandomFraction() * span;
    return v > max ? max : v;
}

double TorusAxisDelta(double period, double a, double b) {
    double f = std::abs(a - b);
    return (period - f) < f ? period - f : f;
}

double TorusWrap(double period, double v) {
    for (int step = 0; step < 1001; ++step) {
        v = wrapStep(period, v);
        if (v >= 0 && v <= period)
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
