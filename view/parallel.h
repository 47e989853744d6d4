#pragma once

// Work split over a few threads: the drawing of a large map does parts that share nothing (the
// rows of separate bands, the reading of separate planet lines) side by side.

#include <algorithm>
#include <atomic>
#include <thread>
#include <vector>

namespace krt {

/// Threads a split uses at most, the calling one among them: a few cores, not the whole
/// machine, which may be busy with other work.
inline int WorkerCount() {
    const unsigned cores = std::thread::hardware_concurrency();
    return static_cast<int>(std::clamp(cores, 1u, 4u));
}

/// Runs work(i) for every i in [0, count), each once, on up to `most` threads (the calling one
/// among them), and returns when all are done. The parts may run in any order and at the same
/// time, so work(i) must only touch what is its own; it must not throw.
template <class Work> void ParallelFor(int count, const Work& work, int most = WorkerCount()) {
    const int threads = std::min(count, most);
    if (threads <= 1) {
        for (int i = 0; i < count; ++i)
            work(i);
        return;
    }
    std::atomic<int> next{0};
    auto run = [&] {
        for (int i = next++; i < count; i = next++)
            work(i);
    };
    std::vector<std::jthread> helpers;
    helpers.reserve(static_cast<std::size_t>(threads - 1));
    for (int t = 1; t < threads; ++t)
        helpers.emplace_back(run);
    run();
}

} // namespace krt
