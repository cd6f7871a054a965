#include "platform/rtl/CallDepth.h"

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
    bool Draining = false;
    bool Scheduled = false;  // a drain waits for the toolkit's loop
    // What still waits when the thread ends goes then.
    ~TFreeQueue() { Drain(); }

    void Drain() {
        if (Draining) return;
        Draining = true;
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
    return Queue().Depth > 0;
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
    if (q.Depth > 0) return;  // the outermost call's end asks again
    q.Drain();
}

void DrainFreedAtExit() {
    TFreeQueue& q = Queue();
    q.Scheduled = false;
    q.Drain();
}

void SetFreeScheduler(TFreeScheduler schedule) {
    Scheduler() = schedule;
}

}  // namespace cb::rtl
