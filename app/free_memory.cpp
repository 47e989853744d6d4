#include "app/free_memory.h"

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
