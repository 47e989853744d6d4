#include "app/free_memory.h"

// Any C library header tells whether this is glibc; without one __GLIBC__ is never defined here
// and the trim would silently be left out.
#include <cstdlib>

#ifdef __GLIBC__
#include <malloc.h>
#endif

namespace krt {

void ReleaseFreedMemory() {
#ifdef __GLIBC__
    malloc_trim(0);
#endif
}

} // namespace krt
