// The timer as a component drives it: where its event runs in each mode,
// an event's failure from the worker, and the timer stopped, changed and
// freed while its worker runs an event.
#include "extras/KitTimer.h"
#include "extras/KitErrors.h"
#include "extras/KitGIFAnimator.h"
#include "tests/gif/GifTestSupport.h"

#include <QCoreApplication>
#include <QTest>
#include <QWidget>
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <mutex>
#include <set>
#include <stdexcept>
#include <string>
#include <thread>

using namespace cb::extras;

namespace {

template <class TDone>
void waitFor(TDone done, int ms = 2000) {
    for (int i = 0; i < ms / 5 && !done(); ++i) QTest::qWait(5);
}

}  // namespace

// Threaded with SyncEvent off the event runs on the timer's worker thread;
// in every other mode on the user-interface thread. Switching the mode of a
// running timer moves its event; disabling or freeing it stops the event.
TEST(KitTimer, TheEventRunsOnAWorkerOnlyThreadedWithoutSync) {
    const std::thread::id ui = std::this_thread::get_id();
    const struct { bool threaded, sync; } cases[] = {{true, true}, {false, true}, {false, false}, {true, false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.threaded ? "threaded" : "window timer") + (c.sync ? ", synchronised" : ""));
        std::mutex lock;
        std::set<std::thread::id> threads[2];
        int phase = 0;
        std::atomic<int> fired = 0;
        {
            TKitTimer timer;
            timer.SetThreaded(c.threaded);
            timer.SetSyncEvent(c.sync);
            timer.SetInterval(5);
            timer.SetOnTimer([&] {
                std::lock_guard<std::mutex> guard(lock);
                threads[phase].insert(std::this_thread::get_id());
                ++fired;
            });
            EXPECT_TRUE(timer.Active());
            waitFor([&] { return fired >= 3; });
            EXPECT_GE(fired, 3);
            timer.SetEnabled(false);
            EXPECT_FALSE(timer.Active());
            QTest::qWait(10);
            const int stopped = fired;
            QTest::qWait(40);
            EXPECT_EQ(fired, stopped);
            {
                std::lock_guard<std::mutex> guard(lock);
                phase = 1;
            }
            timer.SetSyncEvent(!c.sync);
            timer.SetEnabled(true);
            waitFor([&] { return fired >= stopped + 3; });
            EXPECT_GE(fired, stopped + 3);
        }
        const int atEnd = fired;
        QTest::qWait(30);
        EXPECT_EQ(fired, atEnd);  // none after the timer went
        for (int p = 0; p < 2; ++p) {
            const bool worker = c.threaded && (p == 0 ? !c.sync : c.sync);
            ASSERT_EQ(threads[p].size(), 1u) << p;
            EXPECT_EQ(*threads[p].begin() != ui, worker) << p;
        }
    }
}

// A worker's event may change the interval and stop the timer; its failure
// reaches the timer's OnException on the user-interface thread (the silent
// abort stays silent), and the timer goes on.
TEST(KitTimer, AWorkersEventChangesTheTimerAndReportsItsFailure) {
    TKitTimer timer;
    timer.SetSyncEvent(false);
    timer.SetInterval(5);
    std::vector<std::string> heard;
    std::thread::id heardOn;
    timer.OnException = [&](const std::exception& e) {
        heard.push_back(e.what());
        heardOn = std::this_thread::get_id();
    };
    std::atomic<int> fired = 0;
    timer.SetOnTimer([&] {
        const int n = ++fired;
        if (n == 1) throw std::runtime_error("tick failed");
        if (n == 2) throw EKitAbort();
        if (n == 3) timer.SetInterval(10);
        if (n == 5) timer.SetEnabled(false);
    });
    waitFor([&] { return fired >= 5 && !heard.empty(); });
    EXPECT_EQ(fired, 5);
    EXPECT_EQ(heard, std::vector<std::string>{"tick failed"});
    EXPECT_EQ(heardOn, std::this_thread::get_id());
    EXPECT_EQ(timer.Interval(), 10u);
    EXPECT_FALSE(timer.Enabled());
    QTest::qWait(40);
    EXPECT_EQ(fired, 5);
}

// Freed while its worker runs an event (the free waits for it), while the
// event waits for the user-interface thread (the call is dropped), and from
// its own event on the worker.
TEST(KitTimer, FreedWhileItsWorkerRunsAnEvent) {
    const std::thread::id ui = std::this_thread::get_id();
    enum class TWhere {
        Sleeping,
        Synchronising,
        OwnEvent
    };
    for (TWhere where : {TWhere::Sleeping, TWhere::Synchronising, TWhere::OwnEvent}) {
        SCOPED_TRACE(int(where));
        auto* timer = new TKitTimer;
        timer->SetSyncEvent(false);
        timer->SetInterval(5);
        std::atomic<bool> inside = false, freed = false;
        std::atomic<int> fired = 0, synchronised = 0;
        timer->SetOnTimer([&, timer] {
            ++fired;
            inside = true;
            switch (where) {
            case TWhere::Sleeping:
                std::this_thread::sleep_for(std::chrono::milliseconds(40));
                break;
            case TWhere::Synchronising:
                timer->RunSynchronized([&] {
                    EXPECT_EQ(std::this_thread::get_id(), ui);
                    ++synchronised;
                });
                break;
            case TWhere::OwnEvent:
                if (!freed.exchange(true)) delete timer;
                break;
            }
            inside = false;
        });
        if (where == TWhere::OwnEvent) {
            waitFor([&] { return freed && !inside; });
        } else {
            // Busy here (no events handled) until the worker is inside its event.
            const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(5);
            while (!inside && std::chrono::steady_clock::now() < until) std::this_thread::yield();
            ASSERT_TRUE(inside);
            delete timer;
            EXPECT_FALSE(inside);
        }
        const int atEnd = fired;
        QTest::qWait(40);
        EXPECT_EQ(fired, atEnd);
        if (where == TWhere::OwnEvent) {
            EXPECT_EQ(atEnd, 1);
        }
        EXPECT_EQ(synchronised, 0);  // the user-interface thread was busy freeing the timer
    }
}

// An animator drawing asynchronously ticks from its timer's worker; each
// step, its events and its painting run on the user-interface thread, and
// the animator may be freed while the worker ticks.
TEST(KitTimer, AnAsynchronousAnimatorPaintsOnTheUserInterfaceThread) {
    const std::thread::id ui = std::this_thread::get_id();
    QWidget parent;
    parent.resize(60, 60);
    parent.show();
    auto* anim = new TKitGIFAnimator(&parent);
    anim->show();
    anim->Image().LoadFromFile(giftest::Fixture("anim_restore.gif"));
    anim->SetAsyncDrawing(true);
    EXPECT_FALSE(anim->Timer().SyncEvent());
    int changes = 0;
    bool elsewhere = false;
    anim->OnFrameChanged = [&] {
        ++changes;
        elsewhere |= std::this_thread::get_id() != ui;
    };
    anim->SetKitAnimate(true);
    waitFor([&] { return changes >= 4; });
    EXPECT_GE(changes, 4);
    EXPECT_FALSE(elsewhere);
    parent.repaint();
    delete anim;
    QTest::qWait(80);
}

// The handler that hears an event's failure may free the timer, and with it
// the handler itself; what the handler holds stays until it returns. Both
// ways: the failure of an event on the user-interface thread, and one passed
// over from the worker.
TEST(KitTimer, AFailureHandlerThatFreesTheTimerRunsToItsEnd) {
    for (bool worker : {false, true}) {
        SCOPED_TRACE(worker ? "worker" : "user-interface thread");
        auto* timer = new TKitTimer;
        timer->SetSyncEvent(!worker);
        timer->SetInterval(5);
        std::atomic<int> fired = 0;
        std::string seen;
        bool freed = false;
        const std::string held(200, 'h');  // on the heap, as a handler's own state is
        timer->OnException = [&freed, &seen, timer, held](const std::exception& e) {
            delete timer;
            freed = true;
            seen = held + e.what();
        };
        timer->SetOnTimer([&fired] {
            ++fired;
            throw std::runtime_error("x");
        });
        if (!worker) timer->FireNowForTest();
        waitFor([&] { return freed; });
        ASSERT_TRUE(freed);
        EXPECT_EQ(seen, held + "x");
        const int atEnd = fired;
        QTest::qWait(30);
        EXPECT_EQ(fired, atEnd);
    }
}
