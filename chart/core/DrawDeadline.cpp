#include "chart/core/DrawDeadline.h"

#include <time.h>

#include <cstdint>

namespace cb::chart {

namespace {

std::int64_t Nanoseconds(clockid_t clock) {
    timespec t{};
    clock_gettime(clock, &t);
    return std::int64_t(t.tv_sec) * 1000000000 + t.tv_nsec;
}

struct TDeadlineState {
    bool Active = false;
    bool Up = false;
    std::int64_t ProcessorEnd = 0;  // thread processor time the drawing ends at
    std::int64_t NextLook = 0;      // coarse wall time before which it cannot have
};
thread_local TDeadlineState tState;

std::chrono::nanoseconds gLimit = kDrawTimeLimit;

}  // namespace

std::chrono::nanoseconds DrawTimeLimit() {
    return gLimit;
}

void SetDrawTimeLimit(std::chrono::nanoseconds limit) {
    gLimit = limit < std::chrono::nanoseconds(0) ? std::chrono::nanoseconds(0) : limit;
}

TDrawDeadline::TDrawDeadline(std::chrono::nanoseconds limit) {
    if (tState.Active) return;
    FOuter = true;
    tState.Active = true;
    tState.Up = false;
    tState.ProcessorEnd = Nanoseconds(CLOCK_THREAD_CPUTIME_ID) + limit.count();
    tState.NextLook = Nanoseconds(CLOCK_MONOTONIC_COARSE);
}

TDrawDeadline::~TDrawDeadline() {
    if (FOuter) tState = {};
}

bool TDrawDeadline::CutShort() const {
    return tState.Up;
}

bool DrawTimeIsUp() {
    TDeadlineState& s = tState;
    if (!s.Active) return false;
    if (s.Up) return true;
    const std::int64_t wall = Nanoseconds(CLOCK_MONOTONIC_COARSE);
    if (wall < s.NextLook) return false;
    const std::int64_t left = s.ProcessorEnd - Nanoseconds(CLOCK_THREAD_CPUTIME_ID);
    if (left <= 0) {
        s.Up = true;
        return true;
    }
    // The thread cannot use more processor time than passes.
    s.NextLook = wall + left;
    return false;
}

}  // namespace cb::chart
