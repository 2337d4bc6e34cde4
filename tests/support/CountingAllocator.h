#pragma once
// Counts the heap allocations of the calling thread. The program that links
// CountingAllocator.cpp replaces the global operator new and delete with ones
// that bump a thread-local counter; nothing else changes.
//
//   CountingAllocator::Reset();
//   engine.Step(dt);
//   std::size_t made = CountingAllocator::Count();
//
// With tracing on (Trace(true)), each allocation of the thread also writes its
// call stack to standard error (for finding where a frame allocates; the
// addresses resolve with addr2line).
//
// One of three allocation counters, and the only one a program reads itself:
// it counts one thread's operator new between Reset and Count, so a test can
// check a single frame (and the benchmarks report it) without the other
// threads' or the C libraries' allocations. The two preloaded counters,
// bench/frame_probe (per frame, new and malloc apart, via SDL_PollEvent) and
// bench/alloc_count_preload.c (a whole run's malloc calls), watch a whole
// executable from outside instead and cannot be asked about a span of code.

#include <cstddef>

namespace ph::test {

class CountingAllocator {
public:
    // Allocations made by this thread since the last Reset.
    static std::size_t Count();
    static void Reset();
    static void Trace(bool on);
};

} // namespace ph::test
