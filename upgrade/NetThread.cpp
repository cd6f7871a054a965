#include "upgrade/NetThread.h"

#include "platform/desktop/HeldInput.h"
#include "platform/rtl/CallDepth.h"
#include "platform/rtl/ErrorLog.h"

#include <QCoreApplication>
#include <QMetaObject>
#include <QThread>

#include <chrono>
#include <condition_variable>
#include <exception>
#include <mutex>
#include <thread>

namespace cb::upgrade {

struct TNetWorkerState {
    std::mutex M;
    std::condition_variable CV;
    std::atomic<bool> Terminated{false};
    std::atomic<bool> Abandoned{false};
    std::atomic<bool> Running{false};
    // The finish step has begun: the component is no longer running.
    std::atomic<bool> Finishing{false};
    std::atomic<bool> Finished{false};
    bool CatchExceptions = true;
    // Guarded by M: what the worker's thread runs at, and that thread's id
    // once it has begun (0 before).
    TThreadPriority Priority = TThreadPriority::tpNormal;
    long ThreadId = 0;
    TNetCustomThread::TExecuteEvent Execute;
    TNetCustomThread::TExceptionEvent OnException;
    TNetCustomThread::TFinishEvent OnFinish;
};

namespace {

std::atomic<int> GLiveWorkers{0};

bool OnUserInterfaceThread() {
    auto* app = QCoreApplication::instance();
    return app && QThread::currentThread() == app->thread();
}

// Wakes the user-interface thread's event loop (a start waiting for its
// worker sleeps in it).
void WakeUserInterface() {
    if (auto* app = QCoreApplication::instance())
        QMetaObject::invokeMethod(
            app, [] {}, Qt::QueuedConnection);
}

struct TSyncCall {
    std::function<void()> Fn;
    std::exception_ptr Error;
    bool Done = false;
    bool Ran = false;
};

// Held by the queued call: a call dropped unrun (the application object
// went with it still queued) wakes its worker all the same.
struct TSyncCallTicket {
    std::shared_ptr<TNetWorkerState> State;
    std::shared_ptr<TSyncCall> Call;
    TSyncCallTicket(std::shared_ptr<TNetWorkerState> state, std::shared_ptr<TSyncCall> call)
        : State(std::move(state)), Call(std::move(call)) {}
    TSyncCallTicket(const TSyncCallTicket&) = delete;
    TSyncCallTicket& operator=(const TSyncCallTicket&) = delete;
    ~TSyncCallTicket() {
        {
            std::lock_guard<std::mutex> lock(State->M);
            Call->Done = true;
        }
        State->CV.notify_all();
    }
};

void RunWork(std::shared_ptr<TNetWorkerState> s) {
    {
        std::lock_guard<std::mutex> lock(s->M);
        s->ThreadId = cb::os::CurrentThreadId();
        cb::os::ApplyToThread(s->ThreadId, s->Priority);
    }
    TNetWorker worker(s);
    s->Running = true;
    try {
        if (s->Execute) s->Execute(worker);
    } catch (const std::exception& e) {
        if (s->CatchExceptions && s->OnException && !s->Abandoned) {
            std::string message = e.what();
            try {
                worker.Synchronize([s, message] { s->OnException(message); });
            } catch (...) {
                cb::rtl::LogCurrentException("Reporting a network worker's error");
            }
        }
    } catch (...) {
        if (s->CatchExceptions && s->OnException && !s->Abandoned) {
            try {
                worker.Synchronize([s] { s->OnException("Unknown error"); });
            } catch (...) {
                cb::rtl::LogCurrentException("Reporting a network worker's error");
            }
        }
    }
    s->Running = false;
    if (s->OnFinish && !s->Abandoned) {
        try {
            // finished as soon as the finish step has run, so that it may start the next request
            worker.Synchronize([s] {
                s->Finishing = true;
                auto done = [s] { s->Finished = true; };
                try {
                    s->OnFinish();
                } catch (...) {
                    done();
                    throw;
                }
                done();
            });
        } catch (...) {
            cb::rtl::LogCurrentException("Finishing a network worker");
        }
    }
    s->Finished = true;
    WakeUserInterface();
}

void RunWorker(std::shared_ptr<TNetWorkerState> s) {
    // The handlers (and what they hold) of an abandoned worker go with its
    // state, on this thread: the worker counts as live until they are gone.
    std::shared_ptr<TNetWorkerState> state = s;
    RunWork(std::move(s));
    {
        // The thread's id may serve another thread once this one has ended.
        std::lock_guard<std::mutex> lock(state->M);
        state->ThreadId = 0;
    }
    state.reset();
    --GLiveWorkers;
}

}  // namespace

bool TNetWorker::Terminated() const {
    return FState->Terminated || FState->Abandoned;
}

bool TNetWorker::Abandoned() const {
    return FState->Abandoned;
}

bool TNetWorker::Synchronize(const std::function<void()>& fn) {
    if (FState->Abandoned) return false;
    if (OnUserInterfaceThread()) {
        const cb::rtl::TCallDepth call;
        fn();
        return true;
    }
    auto* app = QCoreApplication::instance();
    if (!app) return false;  // no user-interface thread (any more) to run it
    auto call = std::make_shared<TSyncCall>();
    call->Fn = fn;
    auto ticket = std::make_shared<TSyncCallTicket>(FState, call);
    QMetaObject::invokeMethod(
        app,
        [ticket] {
            // Abandoned is set on this thread, so the check cannot race.
            if (!ticket->State->Abandoned) {
                try {
                    ticket->Call->Ran = true;
                    // A call under way: what it frees waits until it is over.
                    const cb::rtl::TCallDepth call;
                    ticket->Call->Fn();
                } catch (...) {
                    ticket->Call->Error = std::current_exception();
                }
            }
        },
        Qt::QueuedConnection);
    ticket.reset();  // the queued call holds it alone now
    std::unique_lock<std::mutex> lock(FState->M);
    FState->CV.wait(lock, [&] { return call->Done || FState->Abandoned; });
    if (!call->Done || !call->Ran) return false;
    if (call->Error) std::rethrow_exception(call->Error);
    return !FState->Abandoned;
}

TNetCustomThread::TNetCustomThread() = default;

TNetCustomThread::~TNetCustomThread() {
    *FAlive = false;
    if (IsRunning()) Stop(true);
}

void TNetCustomThread::Withdraw() {
    *FAlive = false;
    if (IsRunning()) Stop(true);
}

void TNetCustomThread::SetPriority(TThreadPriority value) {
    FPriority = value >= TThreadPriority::tpIdle && value <= TThreadPriority::tpTimeCritical
                    ? value
                    : TThreadPriority::tpNormal;
    if (!FState) return;
    std::lock_guard<std::mutex> lock(FState->M);
    FState->Priority = FPriority;
    if (FState->ThreadId != 0) cb::os::ApplyToThread(FState->ThreadId, FPriority);
}

bool TNetCustomThread::IsRunning() const {
    return FState && !FState->Abandoned && !FState->Finishing && !FState->Finished;
}

void TNetCustomThread::Stop(bool hard) {
    if (!FState) return;
    FState->Terminated = true;
    if (!hard) return;
    {
        std::lock_guard<std::mutex> lock(FState->M);
        FState->Abandoned = true;
    }
    FState->CV.notify_all();
    FState.reset();
}

void TNetCustomThread::Start() {
    Stop(true);
    auto state = std::make_shared<TNetWorkerState>();
    state->CatchExceptions = FCatchExceptions;
    state->Priority = FPriority;
    state->Execute = FOnExecute;
    state->OnException = FOnException;
    state->OnFinish = FOnFinish;
    FState = state;
    ++GLiveWorkers;
    std::thread(RunWorker, state).detach();
    if (!FWaitThread) return;
    auto alive = FAlive;
    while (!state->Finished && !state->Abandoned) {
        if (QCoreApplication::instance() && OnUserInterfaceThread()) {
            // The request's window is held still meanwhile: the user's input
            // waits for the answer.
            cb::os::WaitForEventsHoldingInput();
        } else {
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
        }
        if (!*alive) return;  // freed by a handler while we waited
    }
}

int TNetCustomThread::LiveWorkers() {
    return GLiveWorkers;
}

bool TNetCustomThread::WaitForWorkers(int timeoutMs) {
    auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
    while (GLiveWorkers > 0 && std::chrono::steady_clock::now() < until) {
        if (QCoreApplication::instance() && OnUserInterfaceThread()) cb::os::ProcessEventsHoldingInput();
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    return GLiveWorkers == 0;
}

}  // namespace cb::upgrade
