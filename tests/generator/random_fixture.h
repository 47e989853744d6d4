#pragma once

// The random state is program-wide; tests that describe "right after program start" put it
// back to its start value themselves.

#include "generator/random.h"

#include <cstdint>

namespace krt::testing {

inline void StartOfProgram() {
    RandomState = 0;
}

/// Number of draws that lead from state `from` to state `to` (stops at `limit`).
inline long DrawsBetween(std::uint32_t from, std::uint32_t to, long limit = 100000000) {
    long n = 0;
    while (from != to && n < limit) {
        from = from * 134775813u + 1u;
        ++n;
    }
    return n;
}

} // namespace krt::testing
