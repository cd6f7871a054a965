// The engine's worker pool and its thread-count setting.
#include "olap/engine/WorkerPool.h"

#include <gtest/gtest.h>
#include <sched.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstdlib>
#include <stdexcept>
#include <thread>

namespace {

using namespace cb::olap;

TEST(WorkerPoolTest, ThreadCountFromSettingOrEnvironment) {
    cpu_set_t all;
    ASSERT_EQ(sched_getaffinity(0, sizeof all, &all), 0);
    const size_t cores = size_t(CPU_COUNT(&all));
    struct Case {
        size_t setting;
        const char* env;  // nullptr: unset
        size_t expected;
    } cases[] = {
        {0, nullptr, cores}, {0, "3", 3},    {0, "1", 1}, {0, "0", cores}, {0, "two", cores},
        {0, "4x", cores},    {0, "", cores}, {2, "5", 2}, {7, nullptr, 7}, {0, "100000", 256},
    };
    // An explicit setting wins over CB_ENGINE_THREADS (setting 2 with "5" gives 2). The variable
    // counts only as a whole positive number, so "0", "two", "4x" and "" fall back to the cores in
    // the affinity mask, and 100000 is capped at 256.
    for (const Case& c : cases) {
        if (c.env)
            setenv("CB_ENGINE_THREADS", c.env, 1);
        else
            unsetenv("CB_ENGINE_THREADS");
        SetEngineThreadCount(c.setting);
        EXPECT_EQ(EngineThreadCount(), c.expected) << c.setting << " / " << (c.env ? c.env : "unset");
    }
    // Clears both the variable and the setting so later tests see the default count.
    unsetenv("CB_ENGINE_THREADS");
    SetEngineThreadCount(0);

    // Started on one core of several, the engine keeps to one thread.
    cpu_set_t one;
    CPU_ZERO(&one);
    for (int cpu = 0; cpu < CPU_SETSIZE; ++cpu)
        if (CPU_ISSET(cpu, &all)) {
            CPU_SET(cpu, &one);
            break;
        }
    // Pins the process to the first allowed CPU. The count follows the mask at each call, as the
    // restored mask giving cores again shows.
    ASSERT_EQ(sched_setaffinity(0, sizeof one, &one), 0);
    const size_t onOne = EngineThreadCount();
    ASSERT_EQ(sched_setaffinity(0, sizeof all, &all), 0);
    EXPECT_EQ(onOne, 1u);
    EXPECT_EQ(EngineThreadCount(), cores);
}

TEST(WorkerPoolTest, EveryChunkOnceOnFewerWorkersThanAsked) {
    WorkerPool pool;
    for (size_t workers : {1, 3, 8}) {
        for (size_t chunks : {0, 1, 5, 200}) {
            // Counts each chunk's runs: every chunk must run exactly once, and no worker index may
            // reach the number asked for, including when there are zero chunks.
            std::vector<std::atomic<int>> done(chunks);
            std::atomic<size_t> badWorker{0};
            pool.Run(workers, chunks, [&](size_t worker, size_t chunk) {
                if (worker >= workers) ++badWorker;
                ++done[chunk];
            });
            for (size_t c = 0; c < chunks; ++c) EXPECT_EQ(done[c], 1) << workers << " workers, chunk " << c;
            EXPECT_EQ(badWorker, 0u);
        }
    }
}

TEST(WorkerPoolTest, FirstErrorReachesTheCallerAndThePoolServesOn) {
    WorkerPool pool;
    std::atomic<int> ran{0};
    EXPECT_THROW(pool.Run(4, 1000,
                          [&](size_t, size_t chunk) {
                              ++ran;
                              if (chunk == 0) throw std::runtime_error("chunk 0");
                              // The sleep keeps most chunks unstarted when chunk 0 throws, so
                              // skipping them shows in ran; the next Run sums chunks 0 to 9 to 45.
                              std::this_thread::sleep_for(std::chrono::microseconds(200));
                          }),
                 std::runtime_error);
    EXPECT_LT(ran, 1000);  // chunks not yet started are skipped
    std::atomic<int> sum{0};
    pool.Run(4, 10, [&](size_t, size_t chunk) { sum += int(chunk); });
    EXPECT_EQ(sum, 45);
}

// A child forked from a process whose pool has threads has none of them:
// its work runs on the calling thread instead of waiting for ever.
TEST(WorkerPoolTest, ForkedChildRunsItsWorkAlone) {
    WorkerPool pool;
    // Starts the pool's threads before forking, so the child inherits a pool whose threads it does
    // not have.
    pool.Run(4, 8, [](size_t, size_t) {});
    const pid_t pid = ::fork();
    if (pid == 0) {
        size_t sum = 0;
        // Any chunk run on a worker other than 0 adds 100 instead of its index, so only all ten
        // chunks on the calling thread sum to 45 and exit 0.
        pool.Run(4, 10, [&](size_t worker, size_t chunk) { sum += worker == 0 ? chunk : 100; });
        ::_exit(sum == 45 ? 0 : 1);
    }
    int status = -1;
    ::waitpid(pid, &status, 0);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
}

}  // namespace
