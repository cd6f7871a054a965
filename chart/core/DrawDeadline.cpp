/*
 * Keeps one drawing deadline per thread in thread_local state. The outermost TDrawDeadline on a
 * thread arms it and clears it when destroyed, and drawing loops poll it through DrawTimeIsUp.
 * TWholeDrawing and TScreenDrawing change which limit the next deadline takes, through a
 * per-thread count and outcome text. The two limits themselves are process-wide and are shared by
 * every thread.
 */
#include "chart/core/DrawDeadline.h"

#include <time.h>

#include <atomic>
#include <cstdint>

namespace cb::chart {

namespace {

// Whole seconds scaled to nanoseconds plus the nanosecond part, in 64 bits.
std::int64_t Nanoseconds(clockid_t clock) {
    timespec t{};
    clock_gettime(clock, &t);
    return std::int64_t(t.tv_sec) * 1000000000 + t.tv_nsec;
}

struct TDeadlineState {
    // Active spans the outermost deadline's life; Up latches true once the limit has passed, until
    // the state is reset.
    bool Active = false;
    bool Up = false;
    std::int64_t ProcessorEnd = 0;  // thread processor time the drawing ends at
    std::int64_t NextLook = 0;      // coarse wall time before which it cannot have
    std::uint64_t Drawing = 0;      // the number of the drawing under way
};
thread_local TDeadlineState tState;
// Count of TWholeDrawing objects alive on this thread; TScreenDrawing hides it by setting it to
// zero.
thread_local int tWholeDrawings = 0;
thread_local const char* tOutcome = nullptr;
thread_local std::uint64_t tDrawings = 0;

std::chrono::nanoseconds gLimit = kDrawTimeLimit;
std::chrono::nanoseconds gWholeLimit = kWholeDrawTimeLimit;

std::chrono::nanoseconds NotNegative(std::chrono::nanoseconds limit) {
    return limit < std::chrono::nanoseconds(0) ? std::chrono::nanoseconds(0) : limit;
}

}  // namespace

std::chrono::nanoseconds DrawTimeLimit() {
    return gLimit;
}

void SetDrawTimeLimit(std::chrono::nanoseconds limit) {
    gLimit = NotNegative(limit);
}

std::chrono::nanoseconds WholeDrawTimeLimit() {
    return gWholeLimit;
}

void SetWholeDrawTimeLimit(std::chrono::nanoseconds limit) {
    gWholeLimit = NotNegative(limit);
}

// The enclosing outcome is saved in FOuter and restored by the destructor, so nested whole
// drawings must end in reverse order.
TWholeDrawing::TWholeDrawing(const char* outcome) : FOuter(tOutcome) {
    ++tWholeDrawings;
    tOutcome = outcome;
}

TWholeDrawing::~TWholeDrawing() {
    --tWholeDrawings;
    tOutcome = FOuter;
}

// Zeroing the count makes Asked false, so a deadline started inside takes the screen limit; the
// destructor puts the count back.
TScreenDrawing::TScreenDrawing() : FHidden(tWholeDrawings) {
    tWholeDrawings = 0;
}

TScreenDrawing::~TScreenDrawing() {
    tWholeDrawings = FHidden;
}

std::string TWholeDrawing::TooLongText() {
    // Truncated to whole seconds: a limit of 1500 ms reads "1 second", and 60 s reads "60
    // seconds".
    const auto seconds = std::chrono::duration_cast<std::chrono::seconds>(gWholeLimit).count();
    std::string text = "The chart takes longer than " + std::to_string(seconds) +
                       (seconds == 1 ? " second" : " seconds") + " to draw, so it could not be drawn whole";
    if (tOutcome && *tOutcome) text += std::string(": ") + tOutcome;
    return text + ".";
}

bool TWholeDrawing::Asked() {
    return tWholeDrawings > 0;
}

std::chrono::nanoseconds CurrentDrawTimeLimit() {
    return TWholeDrawing::Asked() ? gWholeLimit : gLimit;
}

TDrawDeadline::TDrawDeadline(std::chrono::nanoseconds limit) {
    // A nested deadline leaves FOuter false, so its destructor does not reset the outer drawing's
    // state.
    if (tState.Active) return;
    FOuter = true;
    tState.Active = true;
    tState.Up = false;
    tState.ProcessorEnd = Nanoseconds(CLOCK_THREAD_CPUTIME_ID) + limit.count();
    // NextLook is set to now, so the first poll reads the processor clock.
    tState.NextLook = Nanoseconds(CLOCK_MONOTONIC_COARSE);
    // Numbers of one thread's drawings, apart from every other thread's.
    static std::atomic<std::uint64_t> threads{0};
    // Thread k (counting from 1) starts at k·2^40, so its drawings are numbered k·2^40+1, +2 and
    // so on; no drawing number is ever 0.
    if (tDrawings == 0) tDrawings = (threads.fetch_add(1) + 1) << 40;
    tState.Drawing = ++tDrawings;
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
    // Before NextLook the limit cannot have passed, so only the cheap wall clock is read.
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

std::uint64_t DrawingUnderWay() {
    return tState.Active ? tState.Drawing : 0;
}

}  // namespace cb::chart
