#pragma once
// Makes the first megabytes of heap that start-up will fill resident on a
// thread of its own. The first touch of a fresh page costs a page fault, and
// a start-up's windows, fonts and first paint touch a few thousand pages on
// the user-interface thread; on virtual machines each fault costs several
// microseconds, which adds up to milliseconds before the first window is
// painted. The block is taken from the heap, faulted in here and handed back
// to the allocator, so later allocations land in pages that are present.
//
// Also sets the allocator to serve blocks of up to 8 MiB from the heap (the
// window's backing store among them) and to keep up to 16 MiB free at the
// heap's top; the allocator's own adaptive limits would reach about the
// same after the first large block was freed.
#include <cstddef>
#include <thread>

namespace cb::os {

class THeapWarmUp {
public:
    // bytes: how much heap to make resident; 0 does nothing.
    explicit THeapWarmUp(size_t bytes);
    ~THeapWarmUp();
    // Waits until the block has been faulted in and handed back.
    void Wait();
    THeapWarmUp(const THeapWarmUp&) = delete;
    THeapWarmUp& operator=(const THeapWarmUp&) = delete;

private:
    std::thread FThread;
};

}  // namespace cb::os
