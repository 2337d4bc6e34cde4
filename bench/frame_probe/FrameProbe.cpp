// A preloaded probe (LD_PRELOAD) that counts a process's heap allocations a
// frame at a time, for the whole-process benchmarks (bench/frame_compare.sh).
//
// A frame ends when SDL_PollEvent finds the event queue empty: the game and
// the minimal GL program both drain the queue once per frame. Allocations
// are counted apart by their entry point: operator new (C++ code: ours, the
// standard library) and malloc/calloc/realloc/memalign (C code: the GL
// driver, SDL, the C library). At exit the probe writes one line to stderr:
//
//   frame-probe: frames F, new/frame N, malloc/frame M, rss MB R, peak rss MB P
//
// where the per-frame figures are medians over the second half of the frames
// (the steady state), and R / P are VmRSS / VmHWM at exit.
//
// The probe allocates nothing itself; it forwards to the C library's own
// allocator (__libc_malloc and friends).
//
// One of three allocation counters. It alone splits operator new from malloc
// and reads frames, by taking SDL_PollEvent's place: that ties it to SDL2 and
// the backend build, and it sees no frames in a headless run, which polls no
// events. There bench/alloc_count_preload.c counts a whole run instead.
// tests/support/CountingAllocator counts inside a test or benchmark program,
// around the code it measures; this probe watches a program it cannot change
// (the game as shipped, the minimal GL baseline, the GL driver's allocations).

#include <SDL2/SDL.h>

#include <dlfcn.h>

#include <algorithm>
#include <atomic>
#include <cstddef>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <new>

extern "C" {
void* __libc_malloc(std::size_t size);
void* __libc_calloc(std::size_t count, std::size_t size);
void* __libc_realloc(void* pointer, std::size_t size);
void* __libc_memalign(std::size_t alignment, std::size_t size);
void __libc_free(void* pointer);
}

namespace {

std::atomic<unsigned long> gNew{0};
std::atomic<unsigned long> gMalloc{0};

constexpr int kMaxFrames = 100000;
unsigned long gNewAt[kMaxFrames];
unsigned long gMallocAt[kMaxFrames];
int gFrames = 0;

void* CountedNew(std::size_t size) {
    gNew.fetch_add(1, std::memory_order_relaxed);
    void* p = __libc_malloc(size ? size : 1);
    if (!p) {
        throw std::bad_alloc();
    }
    return p;
}

void* CountedAlignedNew(std::size_t size, std::size_t alignment) {
    gNew.fetch_add(1, std::memory_order_relaxed);
    void* p = __libc_memalign(alignment, size ? size : 1);
    if (!p) {
        throw std::bad_alloc();
    }
    return p;
}

long StatusKb(const char* key) {
    std::FILE* f = std::fopen("/proc/self/status", "r");
    if (!f) {
        return -1;
    }
    char line[256];
    long value = -1;
    const std::size_t length = std::strlen(key);
    while (std::fgets(line, sizeof line, f)) {
        if (std::strncmp(line, key, length) == 0) {
            value = std::strtol(line + length, nullptr, 10);
            break;
        }
    }
    std::fclose(f);
    return value;
}

// Median of the per-frame differences over the second half of the frames.
double SteadyMedian(const unsigned long* at) {
    static unsigned long deltas[kMaxFrames];
    int first = gFrames / 2;
    int n = 0;
    for (int i = std::max(first, 1); i < gFrames; ++i) {
        deltas[n++] = at[i] - at[i - 1];
    }
    if (n == 0) {
        return 0;
    }
    std::sort(deltas, deltas + n);
    return n % 2 ? static_cast<double>(deltas[n / 2])
                 : (static_cast<double>(deltas[n / 2 - 1]) + static_cast<double>(deltas[n / 2])) /
                       2.0;
}

__attribute__((destructor)) void Report() {
    std::fprintf(stderr,
                 "frame-probe: frames %d, new/frame %.1f, malloc/frame %.1f, rss MB %.0f, peak rss "
                 "MB %.0f\n",
                 gFrames, SteadyMedian(gNewAt), SteadyMedian(gMallocAt),
                 static_cast<double>(StatusKb("VmRSS:")) / 1024.0,
                 static_cast<double>(StatusKb("VmHWM:")) / 1024.0);
}

} // namespace

extern "C" {

void* malloc(std::size_t size) {
    gMalloc.fetch_add(1, std::memory_order_relaxed);
    return __libc_malloc(size);
}

void* calloc(std::size_t count, std::size_t size) {
    gMalloc.fetch_add(1, std::memory_order_relaxed);
    return __libc_calloc(count, size);
}

void* realloc(void* pointer, std::size_t size) {
    gMalloc.fetch_add(1, std::memory_order_relaxed);
    return __libc_realloc(pointer, size);
}

void* memalign(std::size_t alignment, std::size_t size) {
    gMalloc.fetch_add(1, std::memory_order_relaxed);
    return __libc_memalign(alignment, size);
}

void* aligned_alloc(std::size_t alignment, std::size_t size) {
    gMalloc.fetch_add(1, std::memory_order_relaxed);
    return __libc_memalign(alignment, size);
}

int posix_memalign(void** out, std::size_t alignment, std::size_t size) {
    gMalloc.fetch_add(1, std::memory_order_relaxed);
    void* p = __libc_memalign(alignment, size);
    if (!p) {
        return ENOMEM;
    }
    *out = p;
    return 0;
}

void free(void* pointer) {
    __libc_free(pointer);
}

// The real SDL_PollEvent. The game loads SDL2 with its window module
// (dlopen, local scope), where RTLD_NEXT does not look: then SDL2 is found by
// its name among the libraries already loaded.
using Poll = int (*)(SDL_Event*);
static Poll RealPollEvent() {
    if (void* next = dlsym(RTLD_NEXT, "SDL_PollEvent")) {
        return reinterpret_cast<Poll>(next);
    }
    void* sdl = dlopen("libSDL2-2.0.so.0", RTLD_LAZY | RTLD_NOLOAD);
    void* found = sdl ? dlsym(sdl, "SDL_PollEvent") : nullptr;
    if (!found) {
        std::fputs("frame-probe: SDL_PollEvent called but SDL2 is not loaded\n", stderr);
        std::abort();
    }
    return reinterpret_cast<Poll>(found);
}

int SDL_PollEvent(SDL_Event* event) {
    static Poll real = RealPollEvent();
    int pending = real(event);
    if (!pending && gFrames < kMaxFrames) {
        gNewAt[gFrames] = gNew.load(std::memory_order_relaxed);
        gMallocAt[gFrames] = gMalloc.load(std::memory_order_relaxed);
        ++gFrames;
    }
    return pending;
}

} // extern "C"

void* operator new(std::size_t size) {
    return CountedNew(size);
}
void* operator new[](std::size_t size) {
    return CountedNew(size);
}
void* operator new(std::size_t size, const std::nothrow_t&) noexcept {
    try {
        return CountedNew(size);
    } catch (...) {
        return nullptr;
    }
}
void* operator new[](std::size_t size, const std::nothrow_t&) noexcept {
    try {
        return CountedNew(size);
    } catch (...) {
        return nullptr;
    }
}
void* operator new(std::size_t size, std::align_val_t alignment) {
    return CountedAlignedNew(size, static_cast<std::size_t>(alignment));
}
void* operator new[](std::size_t size, std::align_val_t alignment) {
    return CountedAlignedNew(size, static_cast<std::size_t>(alignment));
}
void operator delete(void* p) noexcept {
    __libc_free(p);
}
void operator delete[](void* p) noexcept {
    __libc_free(p);
}
void operator delete(void* p, std::size_t) noexcept {
    __libc_free(p);
}
void operator delete[](void* p, std::size_t) noexcept {
    __libc_free(p);
}
void operator delete(void* p, std::align_val_t) noexcept {
    __libc_free(p);
}
void operator delete[](void* p, std::align_val_t) noexcept {
    __libc_free(p);
}
void operator delete(void* p, std::size_t, std::align_val_t) noexcept {
    __libc_free(p);
}
void operator delete[](void* p, std::size_t, std::align_val_t) noexcept {
    __libc_free(p);
}
