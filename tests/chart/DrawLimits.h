#pragma once
// The screen's drawing limit and the limit of whole drawings (exports,
// prints, copies) set for a scope, as a test of a chart too large for one
// or both needs them; the usual limits come back at the scope's end.
#include "chart/core/DrawDeadline.h"

#include <chrono>

namespace charttest {

struct TDrawLimits {
    TDrawLimits(std::chrono::nanoseconds screen, std::chrono::nanoseconds whole) {
        cb::chart::SetDrawTimeLimit(screen);
        cb::chart::SetWholeDrawTimeLimit(whole);
    }
    ~TDrawLimits() {
        cb::chart::SetDrawTimeLimit(cb::chart::kDrawTimeLimit);
        cb::chart::SetWholeDrawTimeLimit(cb::chart::kWholeDrawTimeLimit);
    }
    TDrawLimits(const TDrawLimits&) = delete;
    TDrawLimits& operator=(const TDrawLimits&) = delete;
};

// No time at all: any drawing is past it.
inline constexpr std::chrono::nanoseconds kNoTime{0};

}  // namespace charttest
