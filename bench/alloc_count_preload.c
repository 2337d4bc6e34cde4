/* Counts the heap allocations of a whole process: preloaded (LD_PRELOAD), it
 * stands in for malloc, calloc, realloc and the aligned allocations, forwards
 * them to the C library's own, and at exit writes the count to the file named
 * by $PH_ALLOC_COUNT_FILE (to standard error without it). Used by
 * bench/frame_syscalls.sh for the allocations per frame of the executable.
 *
 * One of three allocation counters. It counts one total for the whole run
 * (operator new included: the C++ library's new calls malloc), and the script
 * takes the difference of two runs of different lengths. Unlike
 * bench/frame_probe it needs no SDL and sees no frames, so it counts headless
 * runs (which never poll SDL's events) and builds without the backend; unlike
 * tests/support/CountingAllocator it is preloaded into the executable as
 * shipped, not linked into a test program. */
#define _GNU_SOURCE
#include <stdatomic.h>
#include <stdio.h>
#include <stdlib.h>

extern void* __libc_malloc(size_t size);
extern void* __libc_calloc(size_t count, size_t size);
extern void* __libc_realloc(void* p, size_t size);
extern void* __libc_memalign(size_t alignment, size_t size);

static atomic_ulong allocations;

void* malloc(size_t size) {
    atomic_fetch_add_explicit(&allocations, 1, memory_order_relaxed);
    return __libc_malloc(size);
}

void* calloc(size_t count, size_t size) {
    atomic_fetch_add_explicit(&allocations, 1, memory_order_relaxed);
    return __libc_calloc(count, size);
}

void* realloc(void* p, size_t size) {
    atomic_fetch_add_explicit(&allocations, 1, memory_order_relaxed);
    return __libc_realloc(p, size);
}

void* aligned_alloc(size_t alignment, size_t size) {
    atomic_fetch_add_explicit(&allocations, 1, memory_order_relaxed);
    return __libc_memalign(alignment, size);
}

int posix_memalign(void** out, size_t alignment, size_t size) {
    atomic_fetch_add_explicit(&allocations, 1, memory_order_relaxed);
    void* p = __libc_memalign(alignment, size);
    if (!p) {
        return 12; /* ENOMEM */
    }
    *out = p;
    return 0;
}

__attribute__((destructor)) static void WriteCount(void) {
    const char* path = getenv("PH_ALLOC_COUNT_FILE");
    FILE* out = path ? fopen(path, "w") : stderr;
    if (!out) {
        return;
    }
    fprintf(out, "%lu\n", (unsigned long)atomic_load(&allocations));
    if (out != stderr) {
        fclose(out);
    }
}
