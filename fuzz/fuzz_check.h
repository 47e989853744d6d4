#pragma once

// What every fuzz target shares: its entry point and a check that stops the run when a
// property does not hold, so that libFuzzer (or the replay program) reports the input.

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size);

namespace krt::fuzz {

/// The file the replay program is running, for the failure message; null under libFuzzer,
/// which names the input itself.
inline const char* currentInput = nullptr;

[[noreturn]] inline void fail(const char* what, const char* file, int line) {
    std::fprintf(stderr, "%s:%d: property does not hold: %s\n", file, line, what);
    if (currentInput)
        std::fprintf(stderr, "input: %s\n", currentInput);
    std::abort();
}

} // namespace krt::fuzz

#define KRT_CHECK(cond)                                                                            \
    do {                                                                                           \
        if (!(cond))                                                                               \
            ::krt::fuzz::fail(#cond, __FILE__, __LINE__);                                          \
    } while (false)
