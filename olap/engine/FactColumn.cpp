#include "olap/engine/FactColumn.h"

#include <sys/mman.h>
#include <unistd.h>

#include <cstdlib>

namespace cb::olap {

namespace {

// From this size on a column is mapped on its own, so closing a cube gives
// its memory back at once instead of leaving holes in the heap.
constexpr size_t kMappedFrom = size_t(1) << 20;

size_t MappedSize(size_t bytes) {
    static const size_t kPage = size_t(::sysconf(_SC_PAGESIZE));
    return (bytes + kPage - 1) / kPage * kPage;
}

}  // namespace

// No huge pages are asked for: with the kernel's usual setting a fault on a
// region that asks for them may compact memory and zeroes 2 MiB at a time,
// and an open that took 0.4 s took 1.6-2 s when the machine was busy. Small
// pages fault in at a steady cost that tracks the read.
void* AllocateFactStorage(size_t bytes) {
    if (bytes < kMappedFrom) {
        void* p = std::malloc(bytes ? bytes : 1);
        if (!p) throw std::bad_alloc();
        return p;
    }
    void* p = ::mmap(nullptr, MappedSize(bytes), PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (p == MAP_FAILED) throw std::bad_alloc();
    return p;
}

void FreeFactStorage(void* p, size_t bytes) noexcept {
    if (!p) return;
    if (bytes < kMappedFrom)
        std::free(p);
    else
        ::munmap(p, MappedSize(bytes));
}

}  // namespace cb::olap
