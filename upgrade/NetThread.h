#pragma once
// TNetCustomThread: runs one piece of work at a time on a worker thread and
// lets the work call back into the user-interface thread synchronously.
//
// Every start gets a fresh worker. A hard stop abandons the running worker at
// once: its later calls to the user-interface thread are skipped, its finish
// step never runs, and the thread ends on its own once the work notices
// (Terminated() / Abandoned()). The work and the worker share only a state
// object, so a worker never touches a component that was freed.
//
// The calls the work makes to the user-interface thread (Synchronize, and
// with it the exception notice and the finish step) run there as calls under
// way (platform/rtl/CallDepth.h): a component freed by them waits until the
// call is over. The component itself lives on the user-interface thread; a
// free from its own handler takes its worker away at once.
#include "platform/os/ThreadPriority.h"
#include "platform/rtl/ObjectRef.h"

#include <atomic>
#include <functional>
#include <memory>
#include <string>

namespace cb::upgrade {

using cb::os::TThreadPriority;

struct TNetWorkerState;

// What the work sees of its worker while it runs on the worker thread.
class TNetWorker {
public:
    explicit TNetWorker(std::shared_ptr<TNetWorkerState> state) : FState(std::move(state)) {}
    // Soft or hard stop requested.
    bool Terminated() const;
    // Hard stop: nothing the worker does is wanted any more.
    bool Abandoned() const;
    // Runs fn on the user-interface thread and waits for it. False when the
    // worker was abandoned (fn did not run, or its result is not wanted) and
    // when no user-interface thread can run it (the application object is
    // gone, or went with the call still queued); an exception raised by fn
    // is raised again here.
    bool Synchronize(const std::function<void()>& fn);

private:
    std::shared_ptr<TNetWorkerState> FState;
};

class TNetCustomThread : public cb::rtl::TReferencedObject {
public:
    using TExecuteEvent = std::function<void(TNetWorker& worker)>;
    using TExceptionEvent = std::function<void(const std::string& message)>;
    using TFinishEvent = std::function<void()>;

    TNetCustomThread();
    virtual ~TNetCustomThread();
    TNetCustomThread(const TNetCustomThread&) = delete;
    TNetCustomThread& operator=(const TNetCustomThread&) = delete;

    // Runs the work once on a fresh worker. With WaitThread set it returns
    // only after the finish step has ran, serving the user-interface
    // thread's events meanwhile.
    virtual void Start();
    // From Start until the finish step begins: false inside OnFinish.
    bool IsRunning() const;
    // hard: the worker is abandoned at once and its finish step never runs.
    // Not hard: the work is asked to stop (Terminated()).
    void Stop(bool hard);

    TThreadPriority Priority() const { return FPriority; }
    // A value that is none of the seven priorities is taken as tpNormal. A
    // running worker takes it at once, every later one when it starts.
    void SetPriority(TThreadPriority value);
    bool WaitThread() const { return FWaitThread; }
    void SetWaitThread(bool value) { FWaitThread = value; }
    bool CatchExceptions() const { return FCatchExceptions; }
    void SetCatchExceptions(bool value) { FCatchExceptions = value; }

    // The work (worker thread), the exception notice and the finish step
    // (both on the user-interface thread).
    void SetOnExecute(TExecuteEvent handler) { FOnExecute = std::move(handler); }
    void SetOnException(TExceptionEvent handler) { FOnException = std::move(handler); }
    void SetOnFinish(TFinishEvent handler) { FOnFinish = std::move(handler); }

    // Worker threads still running in the process (abandoned ones included).
    static int LiveWorkers();
    // Waits up to timeoutMs for every worker thread to end, the handlers an
    // abandoned worker held freed with it; true when none is left.
    static bool WaitForWorkers(int timeoutMs);

protected:
    // Freed while a call is under way: the worker is abandoned now (none of
    // its handlers runs again); the rest goes with the deletion.
    void Withdraw() override;

private:
    std::shared_ptr<TNetWorkerState> FState;
    TThreadPriority FPriority = TThreadPriority::tpNormal;
    bool FWaitThread = false;
    bool FCatchExceptions = true;
    TExecuteEvent FOnExecute;
    TExceptionEvent FOnException;
    TFinishEvent FOnFinish;
    // Cleared by the destructor; a start waiting in its event loop checks it
    // before touching the component again.
    std::shared_ptr<bool> FAlive = std::make_shared<bool>(true);
};

}  // namespace cb::upgrade
