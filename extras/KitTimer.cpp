#include "extras/KitTimer.h"

#include "extras/KitErrors.h"
#include "platform/rtl/ErrorLog.h"

#include <QCoreApplication>
#include <QThread>
#include <QTimer>

#include <algorithm>
#include <chrono>
#include <climits>
#include <condition_variable>
#include <mutex>
#include <thread>

namespace cb::extras {

// The worker sleeps while armed, for Interval, and runs Handler; any change
// wakes it and starts the sleep again. Quit ends its loop.
struct TKitTimer::TWorker {
    std::mutex Lock;
    std::condition_variable Wake;
    bool Armed = false;
    bool Quit = false;
    std::uint32_t Interval = 1000;
    std::uint64_t Changes = 0;
    TThreadPriority Priority = tpNormal;
    std::function<void()> Handler;
    std::thread Thread;
};

namespace {

// A call handed to the user-interface thread.
struct TSyncCall {
    bool Done = false;
    bool Dropped = false;
    std::exception_ptr Failure;
};

bool OnUiThread(const QObject* object) {
    return object->thread() == QThread::currentThread();
}

}  // namespace

TKitTimer::TKitTimer() : FTimer(std::make_unique<QTimer>()) {
    FTimer->setSingleShot(true);
    QObject::connect(FTimer.get(), &QTimer::timeout, [this]() { onTimeout(); });
}

TKitTimer::~TKitTimer() {
    *FAlive = false;
    FDestroying = true;
    FEnabled = false;
    std::function<void()> handler;
    {
        std::lock_guard<std::mutex> lock(FHandlerLock);
        handler.swap(FOnTimer);
    }
    if (FWorker) {
        {
            std::lock_guard<std::mutex> lock(FWorker->Lock);
            FWorker->Quit = true;
            FWorker->Handler = nullptr;
        }
        FWorker->Wake.notify_all();
        // Freed from its own event on the worker: the loop ends by itself.
        if (FWorker->Thread.get_id() == std::this_thread::get_id())
            FWorker->Thread.detach();
        else
            FWorker->Thread.join();
    }
    FTimer->stop();
    FTimer->disconnect();
    // Freed from its own event: the Qt timer is still delivering it.
    if (FFiring) FTimer.release()->deleteLater();
}

void TKitTimer::SetEnabled(bool v) {
    if (v == FEnabled) return;
    FEnabled = v;
    Rearm();
}

void TKitTimer::SetInterval(std::uint32_t ms) {
    if (ms == FInterval) return;
    FInterval = ms;
    if (!FFiring || UsesWorker()) Rearm();
}

void TKitTimer::SetSyncEvent(bool v) {
    if (v == FSyncEvent) return;
    FSyncEvent = v;
    Rearm();
}

void TKitTimer::SetThreaded(bool v) {
    if (v == FThreaded) return;
    FThreaded = v;
    Rearm();
}

void TKitTimer::SetThreadPriority(TThreadPriority p) {
    if (p == FPriority) return;
    FPriority = p;
    if (FThreaded) Rearm();
}

std::function<void()> TKitTimer::OnTimer() const {
    std::lock_guard<std::mutex> lock(FHandlerLock);
    return FOnTimer;
}

void TKitTimer::SetOnTimer(std::function<void()> handler) {
    bool changed = false;
    {
        std::lock_guard<std::mutex> lock(FHandlerLock);
        changed = bool(handler) != bool(FOnTimer);
        FOnTimer.swap(handler);
    }
    // The old handler goes outside the lock: its captures may free anything.
    handler = nullptr;
    if (changed || UsesWorker()) Rearm();
}

bool TKitTimer::Active() const {
    if (UsesWorker() && FWorker) {
        std::lock_guard<std::mutex> lock(FWorker->Lock);
        return FWorker->Armed;
    }
    return FTimer->isActive();
}

void TKitTimer::Rearm() {
    const std::function<void()> handler = OnTimer();
    const bool run = !FDestroying && FInterval != 0 && FEnabled && handler;
    // Only the user-interface thread touches the Qt timer; the worker's
    // events change the worker's state alone.
    const bool ui = OnUiThread(FTimer.get());
    if (ui) FTimer->stop();
    if (!UsesWorker()) {
        if (FWorker) {
            std::lock_guard<std::mutex> lock(FWorker->Lock);
            FWorker->Armed = false;
            FWorker->Handler = nullptr;
            ++FWorker->Changes;
        }
        if (FWorker) FWorker->Wake.notify_all();
        // Qt waits at most INT_MAX ms (some 24 days); a longer interval waits that long.
        if (run && ui) FTimer->start(int(std::min<std::uint32_t>(FInterval, INT_MAX)));
        return;
    }
    if (!FWorker) {
        if (!run) return;
        FWorker = std::make_shared<TWorker>();
        const std::shared_ptr<bool> alive = FAlive;
        FWorker->Thread = std::thread([w = FWorker, alive, timer = this]() {
            const auto report = [&](std::exception_ptr failure) {
                // Told on the user-interface thread, while the timer lives;
                // logged here once the application is gone.
                QCoreApplication* const app = QCoreApplication::instance();
                if (!app) {
                    cb::rtl::LogCurrentException("A timer's event");
                    return;
                }
                QMetaObject::invokeMethod(
                    app,
                    [alive, timer, failure]() {  // guarded: the timer is followed only while alive holds
                        try {
                            std::rethrow_exception(failure);
                        } catch (const std::exception& e) {
                            // From a copy: the handler may free the timer, and itself with it.
                            const auto heard = *alive ? timer->OnException : nullptr;
                            if (heard)
                                heard(e);
                            else
                                cb::rtl::LogCurrentException("A timer's event");
                        } catch (...) {
                            cb::rtl::LogCurrentException("A timer's event");
                        }
                    },
                    Qt::QueuedConnection);
            };
            TThreadPriority applied = tpNormal;
            std::unique_lock<std::mutex> lock(w->Lock);
            while (!w->Quit) {
                if (!w->Armed) {
                    w->Wake.wait(lock);
                    continue;
                }
                if (w->Priority != applied) {
                    applied = w->Priority;
                    cb::os::ApplyToCurrentThread(applied);
                }
                const std::uint64_t changes = w->Changes;
                const auto wait = std::chrono::milliseconds(std::min<std::uint32_t>(w->Interval, INT_MAX));
                if (w->Wake.wait_for(lock, wait, [&] { return w->Quit || w->Changes != changes; })) continue;
                std::function<void()> handler = w->Handler;
                if (!handler) continue;
                lock.unlock();
                try {
                    handler();
                } catch (const EKitAbort&) {
                    // silent
                } catch (...) {
                    report(std::current_exception());
                }
                handler = nullptr;
                lock.lock();
            }
        });
    }
    {
        std::lock_guard<std::mutex> lock(FWorker->Lock);
        FWorker->Armed = run;
        FWorker->Interval = FInterval;
        FWorker->Priority = FPriority;
        FWorker->Handler = run ? handler : nullptr;
        ++FWorker->Changes;
    }
    FWorker->Wake.notify_all();
}

void TKitTimer::Fire() {
    if (!FEnabled || FDestroying) return;
    const std::function<void()> handler = OnTimer();  // the event may replace it, or free the timer
    if (handler) handler();
}

void TKitTimer::RunSynchronized(const std::function<void()>& fn) {
    const std::shared_ptr<TWorker> w = FWorker;
    if (!w || std::this_thread::get_id() != w->Thread.get_id()) {
        fn();
        return;
    }
    const auto call = std::make_shared<TSyncCall>();
    // Dropped with the Qt timer, or once the timer is being freed.
    QMetaObject::invokeMethod(
        FTimer.get(),
        [w, call, fn]() {
            {
                std::lock_guard<std::mutex> lock(w->Lock);
                if (w->Quit || call->Dropped) return;
            }
            try {
                fn();
            } catch (...) {
                call->Failure = std::current_exception();
            }
            {
                std::lock_guard<std::mutex> lock(w->Lock);
                call->Done = true;
            }
            w->Wake.notify_all();
        },
        Qt::QueuedConnection);
    std::unique_lock<std::mutex> lock(w->Lock);
    w->Wake.wait(lock, [&] { return call->Done || w->Quit; });
    if (!call->Done) {
        call->Dropped = true;
        return;
    }
    lock.unlock();
    if (call->Failure) std::rethrow_exception(call->Failure);
}

void TKitTimer::onTimeout() {
    const std::shared_ptr<bool> alive = FAlive;
    FFiring = true;
    std::exception_ptr failure;
    try {
        Fire();
    } catch (const EKitAbort&) {
        // silent
    } catch (const std::exception& e) {
        const auto heard = *alive ? OnException : nullptr;  // a copy: it may free the timer
        if (heard)
            heard(e);
        else
            failure = std::current_exception();
    }
    if (*alive) {
        FFiring = false;
        // An event's failure stops nothing; the next event comes as usual.
        if (!FDestroying) Rearm();
    }
    if (failure) std::rethrow_exception(failure);
}

}  // namespace cb::extras
