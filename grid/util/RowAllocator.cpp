#include "grid/util/RowAllocator.h"

#include <sys/mman.h>

// GCC says it builds with the address checker one way, clang (the fuzz
// build) another.
#if defined(__SANITIZE_ADDRESS__)
#define CB_ADDRESS_CHECKED 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define CB_ADDRESS_CHECKED 1
#endif
#endif

#if defined(CB_ADDRESS_CHECKED)
#include <sanitizer/asan_interface.h>
#include <sanitizer/lsan_interface.h>
// The leak checker looks for pointers in the blocks too, and the address
// checker sees the blocks as it sees the heap: only rows handed out and not
// yet freed may be touched.
#define CB_ROOT_REGION(p, n) __lsan_register_root_region(p, n)
#define CB_UNROOT_REGION(p, n) __lsan_unregister_root_region(p, n)
#define CB_POISON(p, n) __asan_poison_memory_region(p, n)
#define CB_UNPOISON(p, n) __asan_unpoison_memory_region(p, n)
#else
#define CB_ROOT_REGION(p, n) ((void)0)
#define CB_UNROOT_REGION(p, n) ((void)0)
#define CB_POISON(p, n) ((void)0)
#define CB_UNPOISON(p, n) ((void)0)
#endif

#include <atomic>
#include <cstdint>
#include <map>
#include <mutex>

namespace cb::grid {

namespace {

// Blocks are a multiple of the huge page size; a row larger than a quarter
// of one is allocated on its own.
constexpr std::size_t kBlockBytes = std::size_t(32) << 20;
constexpr std::size_t kMaxBulkBytes = kBlockBytes / 4;

struct TBlock {
    char* Base = nullptr;
    std::size_t Used = 0;
    std::size_t Live = 0;  // allocations not yet freed
};

struct TStore {
    std::mutex Lock;
    std::map<std::uintptr_t, TBlock> Blocks;  // part: its own blocks, by base address
    TBlock* Current = nullptr;                // part: one of Blocks
    std::atomic<std::size_t> Count{0};        // Blocks.size(), read without the lock
};

TStore& Store() {
    static TStore* store = new TStore;  // outlives every grid, freed never
    return *store;
}

thread_local int gBulkDepth = 0;

void FreeBlock(TStore& s, std::map<std::uintptr_t, TBlock>::iterator it) {
    CB_UNROOT_REGION(it->second.Base, kBlockBytes);
    CB_UNPOISON(it->second.Base, kBlockBytes);
    ::munmap(it->second.Base, kBlockBytes);
    s.Blocks.erase(it);
    s.Count = s.Blocks.size();
}

void* OrdinaryAllocate(std::size_t bytes, std::size_t align) {
    if (align > __STDCPP_DEFAULT_NEW_ALIGNMENT__) return ::operator new(bytes, std::align_val_t(align));
    return ::operator new(bytes);
}

TBlock* NewBlock(TStore& s) {
    void* p = ::mmap(nullptr, kBlockBytes, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (p == MAP_FAILED) return nullptr;
    ::madvise(p, kBlockBytes, MADV_HUGEPAGE);  // advice only: 4 KB pages if refused
    CB_ROOT_REGION(p, kBlockBytes);
    CB_POISON(p, kBlockBytes);
    TBlock& b = s.Blocks[std::uintptr_t(p)];
    b.Base = static_cast<char*>(p);
    s.Count = s.Blocks.size();
    return &b;
}

}  // namespace

namespace rowstore {

void* Allocate(std::size_t bytes, std::size_t align) {
    if (gBulkDepth == 0 || bytes == 0 || bytes > kMaxBulkBytes) return OrdinaryAllocate(bytes, align);
    TStore& s = Store();
    std::lock_guard<std::mutex> guard(s.Lock);
    for (int attempt = 0; attempt < 2; ++attempt) {
        if (TBlock* b = s.Current) {
            const std::size_t at = (b->Used + align - 1) & ~(align - 1);
            if (at + bytes <= kBlockBytes) {
                b->Used = at + bytes;
                ++b->Live;
                CB_UNPOISON(b->Base + at, bytes);
                return b->Base + at;
            }
            if (b->Live == 0) FreeBlock(s, s.Blocks.find(std::uintptr_t(b->Base)));
        }
        s.Current = NewBlock(s);
        if (!s.Current) break;
    }
    return OrdinaryAllocate(bytes, align);
}

void Deallocate(void* p, std::size_t bytes, std::size_t align) noexcept {
    if (!p) return;
    const auto at = std::uintptr_t(p);
    TStore& s = Store();
    if (s.Count.load(std::memory_order_relaxed) > 0) {
        std::lock_guard<std::mutex> guard(s.Lock);
        auto it = s.Blocks.upper_bound(at);
        if (it != s.Blocks.begin()) {
            --it;
            if (at < it->first + kBlockBytes) {
                TBlock& b = it->second;
                CB_POISON(p, bytes);
                if (--b.Live == 0) {
                    if (&b == s.Current) s.Current = nullptr;
                    FreeBlock(s, it);
                }
                return;
            }
        }
    }
    if (align > __STDCPP_DEFAULT_NEW_ALIGNMENT__)
        ::operator delete(p, std::align_val_t(align));
    else
        ::operator delete(p);
}

namespace {
constexpr std::size_t kHugePage = std::size_t(2) << 20;
std::size_t MappedBytes(std::size_t bytes) {
    return (bytes + kHugePage - 1) & ~(kHugePage - 1);
}
}  // namespace

void* AllocateLarge(std::size_t bytes) {
    // Mapped larger and trimmed, so that the array starts on a huge page.
    const std::size_t size = MappedBytes(bytes);
    void* p = ::mmap(nullptr, size + kHugePage, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (p == MAP_FAILED) throw std::bad_alloc();
    const auto at = std::uintptr_t(p);
    const std::uintptr_t base = (at + kHugePage - 1) & ~std::uintptr_t(kHugePage - 1);
    if (base > at) ::munmap(p, base - at);
    if (base + size < at + size + kHugePage)
        ::munmap(reinterpret_cast<void*>(base + size), at + size + kHugePage - base - size);
    ::madvise(reinterpret_cast<void*>(base), size, MADV_HUGEPAGE);  // advice only
    CB_ROOT_REGION(reinterpret_cast<void*>(base), size);
    return reinterpret_cast<void*>(base);
}

void DeallocateLarge(void* p, std::size_t bytes) noexcept {
    if (!p) return;
    const std::size_t size = MappedBytes(bytes);
    CB_UNROOT_REGION(p, size);
    ::munmap(p, size);
}

std::size_t BlockCount() {
    TStore& s = Store();
    std::lock_guard<std::mutex> guard(s.Lock);
    return s.Blocks.size();
}

}  // namespace rowstore

TRowBulkScope::TRowBulkScope() {
    ++gBulkDepth;
}

TRowBulkScope::~TRowBulkScope() {
    --gBulkDepth;
}

}  // namespace cb::grid
