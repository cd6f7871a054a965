// The timer's settings changed from its worker's event while the
// user-interface thread changes them too, and a worker's failure told after
// the application went.
#include "extras/KitTimer.h"
#include "platform/rtl/ErrorLog.h"

#include <QCoreApplication>
#include <QTest>
#include <gtest/gtest.h>

#include <array>
#include <atomic>
#include <chrono>
#include <cstdlib>
#include <mutex>
#include <stdexcept>
#include <string>
#include <thread>

using namespace cb::extras;

namespace {

// The worker's event changes the interval and the enabled flag over and over
// while the user-interface thread hands the timer new handlers (each big
// enough to live on the heap) and switches its priority and mode: each side
// reads what the other writes.
TEST(KitTimerThreads, SettingsChangedFromBothThreadsAtOnce) {
    TKitTimer timer;
    timer.SetSyncEvent(false);
    timer.SetInterval(1);
    std::atomic<int> fired = 0;
    std::atomic<int> lastHandler = -1;
    const auto handler = [&](int n) {
        std::array<char, 256> payload{};
        payload[0] = char(n);
        return [&timer, &fired, &lastHandler, payload, n] {
            for (int i = 0; i < 20; ++i) {
                timer.SetInterval(1 + std::uint32_t(i % 2));
                timer.SetEnabled(true);
            }
            lastHandler = payload[0] == char(n) ? n : -2;  // the handler's own copy, whole
            ++fired;
        };
    };
    timer.SetOnTimer(handler(0));
    for (int n = 1; n <= 3000; ++n) {
        timer.SetOnTimer(handler(n));
        if (n % 7 == 0) timer.SetThreadPriority(n % 14 == 0 ? tpNormal : tpLower);
        if (n % 500 == 0) QTest::qWait(2);
    }
    const int before = fired;
    for (int i = 0; i < 400 && fired < before + 3; ++i) QTest::qWait(5);
    EXPECT_GE(fired, before + 3);
    EXPECT_EQ(lastHandler, 3000);
}

// Frees the application, lets a worker's event fail, and ends the process:
// 0 when the failure was logged.
[[noreturn]] void failAfterTheApplicationWent() {
    std::atomic<bool> logged = false;
    std::mutex lock;
    std::string message;
    cb::rtl::SetErrorSink([&](const std::string&, const std::string& m) {
        std::lock_guard<std::mutex> guard(lock);
        message += m;
        logged = true;
    });
    QCoreApplication::instance()->~QCoreApplication();
    {
        TKitTimer timer;
        timer.SetSyncEvent(false);
        timer.SetInterval(1);
        std::atomic<int> fired = 0;
        timer.SetOnTimer([&] {
            if (++fired == 1) throw std::runtime_error("tick failed after the end");
        });
        for (int i = 0; i < 400 && !logged; ++i) std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    std::lock_guard<std::mutex> guard(lock);
    std::_Exit(message.find("tick failed after the end") != std::string::npos ? 0 : 3);
}

// The application went before the worker's event failed: the failure is
// still logged, and nothing is handed to an event loop that is gone.
TEST(KitTimerThreadsDeathTest, AFailureAfterTheApplicationWentIsLogged) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(failAfterTheApplicationWent(), ::testing::ExitedWithCode(0), "");
}

}  // namespace
