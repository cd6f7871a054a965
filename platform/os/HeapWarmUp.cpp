#include "platform/os/HeapWarmUp.h"

#include <cstdint>
#include <cstdlib>
#include <system_error>
#include <unistd.h>

#if defined(__GLIBC__)
#include <malloc.h>
#include <sys/mman.h>
#endif

namespace cb::os {

namespace {

#if defined(__GLIBC__)
#ifndef MADV_POPULATE_WRITE
#define MADV_POPULATE_WRITE 23  // Linux 5.14; older kernels refuse it and the writes below fault the pages in
#endif

// Faults every page of the block in: the kernel's populate call does it in
// one pass where it can, and one write per page makes each page present in
// the process's page tables for every thread.
void FaultIn(char* block, size_t bytes) {
    const auto page = static_cast<size_t>(::sysconf(_SC_PAGESIZE));
    const uintptr_t first = (reinterpret_cast<uintptr_t>(block) + page - 1) & ~uintptr_t(page - 1);
    const uintptr_t end = reinterpret_cast<uintptr_t>(block) + bytes;
    if (end <= first) return;
    ::madvise(reinterpret_cast<void*>(first), (end - first) & ~uintptr_t(page - 1), MADV_POPULATE_WRITE);
    for (uintptr_t p = first; p < end; p += page) *reinterpret_cast<volatile char*>(p) = 0;
}
#endif

}  // namespace

THeapWarmUp::THeapWarmUp(size_t bytes) {
#if defined(__GLIBC__)
    if (bytes == 0) return;
    // Blocks below this come from the heap, so the block below does and so
    // do the windows' larger buffers; a freed top below the trim limit stays.
    constexpr int kHeapBlockLimit = 8 << 20;
    if (bytes >= size_t(kHeapBlockLimit)) bytes = size_t(kHeapBlockLimit) - (size_t(1) << 20);
    ::mallopt(M_MMAP_THRESHOLD, kHeapBlockLimit);
    ::mallopt(M_TRIM_THRESHOLD, 2 * kHeapBlockLimit);
    char* block = static_cast<char*>(std::malloc(bytes));
    if (!block) return;
    try {
        // The block is this thread's alone until it frees it.
        FThread = std::thread([block, bytes] {
            FaultIn(block, bytes);
            std::free(block);
        });
    } catch (const std::system_error&) {
        std::free(block);  // no thread: the pages are faulted in where they are used, as before
    }
#else
    (void)bytes;
#endif
}

THeapWarmUp::~THeapWarmUp() {
    Wait();
}

void THeapWarmUp::Wait() {
    if (FThread.joinable()) FThread.join();
}

}  // namespace cb::os
