#include "platform/os/HeapWarmUp.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <sys/mman.h>
#include <unistd.h>
#include <vector>

namespace {

#if defined(__SANITIZE_ADDRESS__)
constexpr bool kOwnAllocator = true;
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
constexpr bool kOwnAllocator = true;
#else
constexpr bool kOwnAllocator = false;
#endif
#else
constexpr bool kOwnAllocator = false;
#endif

// How many of the whole pages inside [block, block + bytes) are resident.
size_t ResidentPages(const char* block, size_t bytes, size_t& pages) {
    const auto page = static_cast<uintptr_t>(::sysconf(_SC_PAGESIZE));
    const uintptr_t first = (reinterpret_cast<uintptr_t>(block) + page - 1) & ~(page - 1);
    const uintptr_t end = (reinterpret_cast<uintptr_t>(block) + bytes) & ~(page - 1);
    pages = end > first ? (end - first) / page : 0;
    std::vector<unsigned char> in(pages);
    if (pages == 0 || ::mincore(reinterpret_cast<void*>(first), end - first, in.data()) != 0) return 0;
    size_t resident = 0;
    for (unsigned char c : in) resident += c & 1;
    return resident;
}

}  // namespace

// A block allocated after the warm-up lies in pages that are already present,
// so filling it costs no page faults; the allocator keeps working as before.
TEST(OsHeapWarmUpTest, LaterAllocationsLandInResidentPages) {
    if (kOwnAllocator) GTEST_SKIP() << "the sanitizer's allocator does not use the heap this warms";
    {
        cb::os::THeapWarmUp warm(size_t(3) << 20);
        warm.Wait();
    }
    // Without the warm-up a fresh megabyte is a new mapping nothing has touched.
    const size_t bytes = size_t(1) << 20;
    char* block = static_cast<char*>(std::malloc(bytes));
    ASSERT_NE(block, nullptr);
    size_t pages = 0;
    const size_t resident = ResidentPages(block, bytes, pages);
    ASSERT_GT(pages, 0u);
    EXPECT_EQ(resident, pages);
    std::memset(block, 0x5A, bytes);
    EXPECT_EQ(static_cast<unsigned char>(block[bytes - 1]), 0x5A);
    std::free(block);

    // Many blocks of every size still come and go.
    std::vector<char*> blocks;
    for (size_t size = 16; size <= (size_t(16) << 20); size *= 4) {
        blocks.push_back(static_cast<char*>(std::malloc(size)));
        ASSERT_NE(blocks.back(), nullptr);
        std::memset(blocks.back(), 1, size);
    }
    for (char* b : blocks) std::free(b);
}

// The threads of this process, as the kernel lists them.
size_t ThreadCount() {
    size_t n = 0;
    for ([[maybe_unused]] const auto& e : std::filesystem::directory_iterator("/proc/self/task")) ++n;
    return n;
}

TEST(OsHeapWarmUpTest, NothingToWarmStartsNothing) {
    const size_t before = ThreadCount();
    cb::os::THeapWarmUp warm(0);
    EXPECT_EQ(ThreadCount(), before);  // no thread for nothing to warm
    warm.Wait();                       // returns at once
    warm.Wait();                       // and twice is harmless
    EXPECT_EQ(ThreadCount(), before);
}

// A warm-up that started its thread is waited for, once or twice, and the
// thread is gone afterwards.
TEST(OsHeapWarmUpTest, WaitJoinsTheThread) {
    const size_t before = ThreadCount();
    {
        cb::os::THeapWarmUp warm(size_t(3) << 20);
        warm.Wait();
        EXPECT_EQ(ThreadCount(), before);
        warm.Wait();
    }
    EXPECT_EQ(ThreadCount(), before);
}
