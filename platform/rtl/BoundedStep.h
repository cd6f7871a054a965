#pragma once
// The one rule for stepping a number within its range, used by every
// numeric editor and control: a step of any size, taken any number of
// times, lands within the range and never overflows. A range whose ends
// are equal is no range: the ends of the type hold then (a range given the
// other way round is read low to high).
//
//   StepClamped   the arrow keys and buttons: the result is held to the
//                 range (a step past an end stops at the end).
//   StepWithin    the page keys: the step is taken only when its result
//                 lies within the range, else nothing changes.
//   HoldInRange   a value typed or read is held to the range (a float that
//                 is no number reads as the low end).
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <limits>
#include <optional>

namespace cb::rtl {

template <class T>
struct TStepRange {
    T Low;
    T High;
};

// The range in force: low to high, or the whole type for equal ends.
template <class T>
constexpr TStepRange<T> StepRangeOf(T low, T high) {
    if (low == high) return {std::numeric_limits<T>::lowest(), std::numeric_limits<T>::max()};
    return {std::min(low, high), std::max(low, high)};
}

constexpr int HoldInRange(std::int64_t value, int low, int high) {
    const TStepRange<int> r = StepRangeOf(low, high);
    return int(std::clamp<std::int64_t>(value, r.Low, r.High));
}

inline double HoldInRange(double value, double low, double high) {
    const TStepRange<double> r = StepRangeOf(low, high);
    if (std::isnan(value)) return r.Low;
    return std::clamp(value, r.Low, r.High);
}

namespace detail {
// value + step * count, saturated to the 64-bit range: |step * count| is
// below 2^62, so the sum never overflows.
constexpr std::int64_t StepSum(int value, int step, int count) {
    return std::int64_t(value) + std::int64_t(step) * std::int64_t(count);
}
}  // namespace detail

constexpr int StepClamped(int value, int step, int count, int low, int high) {
    return HoldInRange(detail::StepSum(value, step, count), low, high);
}

inline double StepClamped(double value, double step, int count, double low, double high) {
    // An infinite or missing step moves nothing past the ends either.
    return HoldInRange(std::isnan(step) ? value : value + step * double(count), low, high);
}

constexpr std::optional<int> StepWithin(int value, int step, int count, int low, int high) {
    const TStepRange<int> r = StepRangeOf(low, high);
    const std::int64_t to = detail::StepSum(value, step, count);
    if (to < r.Low || to > r.High) return std::nullopt;
    return int(to);
}

inline std::optional<double> StepWithin(double value, double step, int count, double low, double high) {
    const TStepRange<double> r = StepRangeOf(low, high);
    const double to = value + step * double(count);
    if (!(to >= r.Low && to <= r.High)) return std::nullopt;
    return to;
}

}  // namespace cb::rtl
