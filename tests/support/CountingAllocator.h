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
