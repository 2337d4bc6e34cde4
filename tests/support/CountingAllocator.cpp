// The counting operator new and delete; CountingAllocator.h says what they
// count and how they differ from the preloaded counters in bench/.
#include "support/CountingAllocator.h"

#include <cstdlib>
#include <execinfo.h>
#include <new>
#include <unistd.h>

namespace ph::test {

namespace {
// Replaces the global allocation operators with versions that count per thread and pass the work
// on to the C heap. Each form of new ends in Allocate or AllocateAligned, which call Counted
// before they ask for memory, so a failed request is counted too. The state is thread-local:
// Count, Reset and Trace touch only the calling thread, and no lock is needed.
thread_local std::size_t allocations = 0;
thread_local bool tracing = false;
thread_local bool inTrace = false; // backtrace() may allocate itself

// An allocation made while a trace is being written is still counted, but inTrace stops it from
// starting another trace without end.
void Counted() {
    ++allocations;
    if (tracing && !inTrace) {
        inTrace = true;
        void* frames[32];
        int depth = backtrace(frames, 32);
        static const char kRule[] = "--- allocation\n";
        // write and backtrace_symbols_fd go straight to the descriptor and do not call malloc;
        // sizeof minus 1 leaves out the closing null.
        [[maybe_unused]] ssize_t written = write(STDERR_FILENO, kRule, sizeof kRule - 1);
        backtrace_symbols_fd(frames, depth, STDERR_FILENO);
        inTrace = false;
    }
}

void* Allocate(std::size_t size) {
    Counted();
    // malloc(0) may return null, while new must give a real pointer, so zero becomes one byte.
    if (void* p = std::malloc(size ? size : 1)) {
        return p;
    }
    throw std::bad_alloc();
}

void* AllocateAligned(std::size_t size, std::align_val_t align) {
    Counted();
    std::size_t alignment = static_cast<std::size_t>(align);
    // aligned_alloc wants a multiple of the alignment: 100 bytes at 64 become 163 / 64 * 64 = 128.
    // Zero bytes become one full alignment unit.
    std::size_t rounded = (size + alignment - 1) / alignment * alignment;
    if (void* p = std::aligned_alloc(alignment, rounded ? rounded : alignment)) {
        return p;
    }
    throw std::bad_alloc();
}
} // namespace

std::size_t CountingAllocator::Count() {
    return allocations;
}

void CountingAllocator::Reset() {
    allocations = 0;
}

void CountingAllocator::Trace(bool on) {
    tracing = on;
}

} // namespace ph::test

using ph::test::Allocate;
using ph::test::AllocateAligned;

void* operator new(std::size_t size) {
    return Allocate(size);
}
void* operator new[](std::size_t size) {
    return Allocate(size);
}
void* operator new(std::size_t size, const std::nothrow_t&) noexcept {
    // An exception leaving a noexcept function would end the program, so failure becomes null
    // here.
    try {
        return Allocate(size);
    } catch (...) {
        return nullptr;
    }
}
void* operator new[](std::size_t size, const std::nothrow_t&) noexcept {
    try {
        return Allocate(size);
    } catch (...) {
        return nullptr;
    }
}
void* operator new(std::size_t size, std::align_val_t align) {
    return AllocateAligned(size, align);
}
void* operator new[](std::size_t size, std::align_val_t align) {
    return AllocateAligned(size, align);
}
// All forms of delete can share free, since malloc and aligned_alloc memory are both released by
// it. Releases are not counted.
void operator delete(void* p) noexcept {
    std::free(p);
}
void operator delete[](void* p) noexcept {
    std::free(p);
}
void operator delete(void* p, std::size_t) noexcept {
    std::free(p);
}
void operator delete[](void* p, std::size_t) noexcept {
    std::free(p);
}
void operator delete(void* p, std::align_val_t) noexcept {
    std::free(p);
}
void operator delete[](void* p, std::align_val_t) noexcept {
    std::free(p);
}
void operator delete(void* p, std::size_t, std::align_val_t) noexcept {
    std::free(p);
}
void operator delete[](void* p, std::size_t, std::align_val_t) noexcept {
    std::free(p);
}
