/*
 * Passes allocator settings to glibc; with other C libraries these functions do nothing.
 */
#include "platform/os/FreedMemory.h"

#include <cstdlib> // defines __GLIBC__ on glibc systems

#if defined(__GLIBC__)
#include <malloc.h>
#endif

namespace pelomir {

void returnFreedMemory() {
#if defined(__GLIBC__)
    malloc_trim(0);
#endif
}

void keepLargeBlocksMapped() {
#if defined(__GLIBC__)
    // The threshold is 1 MiB; setting it also stops glibc adjusting it.
    mallopt(M_MMAP_THRESHOLD, 1 << 20);
#endif
}

void shareOneArena() {
#if defined(__GLIBC__)
    mallopt(M_ARENA_MAX, 1);
#endif
}

} // namespace pelomir
