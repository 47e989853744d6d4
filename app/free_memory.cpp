#include "app/free_memory.h"

// Any C library header tells whether this is glibc; without one __GLIBC__ is never defined here
// and the trim would silently be left out.
#include <condition_variable>
#include <cstdlib>
#include <mutex>

#ifdef __GLIBC__
#include <malloc.h>
#endif

namespace krt {

void ReleaseFreedMemory() {
#ifdef __GLIBC__
    malloc_trim(0);
#endif
}

namespace {

struct Deflates {
    std::mutex mutex;
    std::condition_variable none;
    int inFlight = 0;
};

Deflates& TheDeflates() {
    static Deflates d;
    return d;
}

} // namespace

void DeflateStarts() {
    Deflates& d = TheDeflates();
    const std::lock_guard lock(d.mutex);
    ++d.inFlight;
}

void DeflateEnds() {
    Deflates& d = TheDeflates();
    {
        const std::lock_guard lock(d.mutex);
        --d.inFlight;
    }
    d.none.notify_all();
}

void WaitForDeflates(std::chrono::milliseconds most) {
    Deflates& d = TheDeflates();
    std::unique_lock lock(d.mutex);
    d.none.wait_for(lock, most, [&d] { return d.inFlight <= 0; });
}

} // namespace krt
