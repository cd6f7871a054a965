#pragma once
// A timer component: fires OnTimer every Interval milliseconds while it is
// enabled and has a handler. Threaded with SyncEvent off, a worker thread
// sleeps for the interval and runs the event itself; otherwise the event
// runs on the user-interface thread from a single-shot Qt timer, armed again
// after each event, so an interval changed inside the event applies to the
// next wait.
//
// The timer is made, set and freed on the user-interface thread; an event
// on the worker may change Interval and Enabled, hand work to the
// user-interface thread with RunSynchronized, and free the timer. Freeing
// it waits until an event running on the worker has returned (one waiting
// in RunSynchronized returns at once without its call).
#include "platform/os/ThreadPriority.h"
#include <atomic>
#include <cstdint>
#include <exception>

#include <functional>
#include <memory>
#include <mutex>

class QTimer;

namespace cb::extras {

using cb::os::TThreadPriority;
using enum cb::os::TThreadPriority;

class TKitTimer {
public:
    TKitTimer();
    ~TKitTimer();
    TKitTimer(const TKitTimer&) = delete;
    TKitTimer& operator=(const TKitTimer&) = delete;

    bool Enabled() const { return FEnabled; }
    void SetEnabled(bool v);
    std::uint32_t Interval() const { return FInterval; }
    // 0 stops firing; more than INT_MAX ms waits INT_MAX ms.
    void SetInterval(std::uint32_t ms);
    bool SyncEvent() const { return FSyncEvent; }
    void SetSyncEvent(bool v);
    bool Threaded() const { return FThreaded; }
    void SetThreaded(bool v);
    TThreadPriority ThreadPriority() const { return FPriority; }
    void SetThreadPriority(TThreadPriority p);
    // A copy: a worker's event may read the handler while it is replaced.
    std::function<void()> OnTimer() const;
    void SetOnTimer(std::function<void()> handler);

    // Calls OnTimer when enabled, assigned and not being destroyed. The
    // timer may be freed from its own event.
    void Fire();
    // Runs `fn` on the user-interface thread and waits for it: at once there,
    // through the event loop from the worker (not at all once the timer is
    // being freed). A failure of `fn` passes on to the caller.
    void RunSynchronized(const std::function<void()>& fn);
    // Hears an exception an event raised; the timer goes on. Without it the
    // exception passes on to the application's handler (the silent abort
    // EKitAbort excepted); from the worker it is logged. It runs on the
    // user-interface thread.
    std::function<void(const std::exception&)> OnException;
    // The timer is armed (for tests).
    bool Active() const;
    // Tests step the timer without waiting.
    void FireNowForTest() { onTimeout(); }

private:
    struct TWorker;
    void Rearm();
    void onTimeout();
    bool UsesWorker() const { return FThreaded && !FSyncEvent; }
    std::unique_ptr<QTimer> FTimer;
    std::atomic<bool> FEnabled = true;
    std::atomic<std::uint32_t> FInterval = 1000;
    // The settings are read by a worker's event (which may change Interval
    // and Enabled) while the user-interface thread changes them.
    std::atomic<bool> FSyncEvent = true;
    std::atomic<bool> FThreaded = true;
    std::atomic<TThreadPriority> FPriority = tpNormal;
    mutable std::mutex FHandlerLock;  // guards FOnTimer
    std::function<void()> FOnTimer;
    std::atomic<bool> FDestroying = false;
    std::atomic<bool> FFiring = false;
    // Cleared when the timer goes: an event that freed it stops touching it.
    std::shared_ptr<bool> FAlive = std::make_shared<bool>(true);
    // The worker's state, shared with its thread (made when first needed).
    std::shared_ptr<TWorker> FWorker;
};

}  // namespace cb::extras
