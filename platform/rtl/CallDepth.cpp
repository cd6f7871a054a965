#include "platform/rtl/CallDepth.h"
#include "platform/rtl/LoopProbe.h"

#include <algorithm>
#include <utility>
#include <vector>

namespace cb::rtl {

namespace {

struct TWaiting {
    void* Object;  // part: deleted as the queue drains
    TFreeFn Destroy;
};

struct TFreeQueue {
    std::vector<TWaiting> Items;
    int Depth = 0;
    bool Turn = false;  // a turn of the toolkit's loop is under way
    int Floor = 0;      // the level settled (TSettled)
    int Quiet = 0;      // settled scopes open: events mark no turn
    bool Draining = false;
    bool Scheduled = false;  // a drain waits for the toolkit's loop
    // What still waits when the thread ends goes then.
    ~TFreeQueue() { Drain(); }

    int Level() const;

    void Drain() {
        if (Draining) return;
        Draining = true;
        // What waits goes now, and its parts with it.
        const TSettled settled;
        while (!Items.empty()) {
            const TWaiting w = Items.front();
            Items.erase(Items.begin());
            w.Destroy(w.Object);
        }
        Draining = false;
    }
};

TFreeQueue& Queue() {
    thread_local TFreeQueue queue;
    return queue;
}

TFreeScheduler& Scheduler() {
    static TFreeScheduler scheduler = nullptr;
    return scheduler;
}

TLoopProbe& LoopProbe() {
    static TLoopProbe probe = nullptr;
    return probe;
}

int TFreeQueue::Level() const {
    const TLoopProbe probe = LoopProbe();
    return Depth + (Turn && probe && probe() ? 1 : 0);
}

// The outermost call ended with objects waiting.
void CallsOver(TFreeQueue& q) {
    if (q.Items.empty() || q.Draining) return;
    if (q.Scheduled) return;
    if (const TFreeScheduler schedule = Scheduler(); schedule && schedule()) {
        q.Scheduled = true;
        return;
    }
    q.Drain();
}

}  // namespace

TCallDepth::TCallDepth() noexcept {
    ++Queue().Depth;
}

TCallDepth::~TCallDepth() {
    TFreeQueue& q = Queue();
    if (--q.Depth > 0) return;
    CallsOver(q);
}

bool TCallDepth::Busy() {
    const TFreeQueue& q = Queue();
    return q.Level() > q.Floor;
}

TSettled::TSettled() noexcept {
    TFreeQueue& q = Queue();
    FFloor = q.Floor;
    q.Floor = q.Level();
    ++q.Quiet;
}

TSettled::~TSettled() {
    TFreeQueue& q = Queue();
    q.Floor = FFloor;
    --q.Quiet;
}

void MarkTurn() {
    TFreeQueue& q = Queue();
    if (q.Turn || q.Quiet > 0) return;
    if (const TLoopProbe probe = LoopProbe(); !probe || !probe()) return;
    if (!q.Scheduled) {
        const TFreeScheduler schedule = Scheduler();
        if (!schedule || !schedule()) return;
        q.Scheduled = true;
    }
    q.Turn = true;
}

bool DeferFree(void* object, TFreeFn destroy) {
    if (FreeDeferred(object)) return false;
    Queue().Items.push_back({object, destroy});
    return true;
}

bool FreeDeferred(const void* object) {
    const auto& items = Queue().Items;
    return std::any_of(items.begin(), items.end(), [object](const TWaiting& w) { return w.Object == object; });
}

void ForgetDeferred(const void* object) {
    auto& items = Queue().Items;
    items.erase(std::remove_if(items.begin(), items.end(), [object](const TWaiting& w) { return w.Object == object; }),
                items.end());
}

void DrainFreed() {
    TFreeQueue& q = Queue();
    q.Scheduled = false;
    q.Turn = false;
    if (q.Depth > 0) return;  // the outermost call's end asks again
    q.Drain();
}

void DrainFreedAtExit() {
    TFreeQueue& q = Queue();
    q.Scheduled = false;
    q.Turn = false;
    q.Drain();
}

void SetFreeScheduler(TFreeScheduler schedule) {
    Scheduler() = schedule;
}

void SetLoopProbe(TLoopProbe probe) {
    LoopProbe() = probe;
}

}  // namespace cb::rtl
