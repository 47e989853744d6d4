#pragma once

// Counting draws between two random states.

#include <cstdint>

namespace krt::testing {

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
