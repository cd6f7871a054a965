#pragma once
// The cases every numeric editor and control is tried with, at the ends of
// its type and of its range (the grid's spins and pickers, the chart
// editors' fields and scroll bar): ranges, steps, starting values, typed
// texts, and what a step or a typed text should give, worked out in 64 bits
// (long double for floats) apart from the code under test (the rule itself:
// platform/rtl/BoundedStep.h).
#include <algorithm>
#include <cfloat>
#include <climits>
#include <cstdint>
#include <limits>
#include <string>
#include <type_traits>
#include <utility>
#include <vector>

namespace cbtest::bounds {

// Ranges of whole numbers: a small one, the ends of int, equal ends (for a
// spin: no range), the other way round.
inline constexpr std::pair<int, int> kIntRanges[] = {{0, 100}, {INT_MIN, INT_MAX}, {0, 0}, {-5, -5}, {100, 0}};
// Steps of any size and sign, none too.
inline constexpr int kIntSteps[] = {1, 5, INT_MAX, INT_MIN, -1, 0};
inline constexpr std::pair<double, double> kFloatRanges[] = {{0, 100}, {-DBL_MAX, DBL_MAX}, {0, 0}};
inline constexpr double kFloatSteps[] = {0.5, DBL_MAX, -1.0, 0.0};
// Numbers typed past the ends of int.
inline constexpr const char* kTypedPastInt[] = {"99999999999", "-99999999999", "2147483648", "-2147483649"};

// The starting values of a range: its ends and the type's.
template <class T>
std::vector<T> Starts(T low, T high) {
    return {low, high, std::numeric_limits<T>::lowest(), std::numeric_limits<T>::max()};
}

// How a step is taken: held to the range (arrows, buttons, a scroll bar's
// steps), taken only when it lands within the range (a spin's page keys),
// or a jump to the end given as high or as low (held to the range).
enum class TStep {
    Clamped,
    Within,
    ToHigh,
    ToLow
};

// What equal ends mean: no range (a spin: the type's ends hold), or one
// value (a scroll bar).
enum class TEqualEnds {
    NoRange,
    OneValue
};

template <class T>
using TWide = std::conditional_t<std::is_integral_v<T>, std::int64_t, long double>;

// The range in force, in the wide type.
template <class T>
std::pair<TWide<T>, TWide<T>> RangeOf(T low, T high, TEqualEnds equal = TEqualEnds::NoRange) {
    using W = TWide<T>;
    if (low == high && equal == TEqualEnds::NoRange)
        return {W(std::numeric_limits<T>::lowest()), W(std::numeric_limits<T>::max())};
    return {W(std::min(low, high)), W(std::max(low, high))};
}

// A value typed or set, held to the range.
template <class T>
T Held(TWide<T> value, T low, T high, TEqualEnds equal = TEqualEnds::NoRange) {
    const auto [lo, hi] = RangeOf(low, high, equal);
    return T(std::clamp(value, lo, hi));
}

// The value after one step of step times sign from value (first held to
// the range).
template <class T>
T Expected(T value, T step, int sign, T low, T high, TStep how, TEqualEnds equal = TEqualEnds::NoRange) {
    using W = TWide<T>;
    const auto [lo, hi] = RangeOf(low, high, equal);
    const W v = W(Held(W(value), low, high, equal));
    const W to = v + W(step) * sign;
    switch (how) {
    case TStep::Clamped:
        return T(std::clamp(to, lo, hi));
    case TStep::Within:
        return to >= lo && to <= hi ? T(to) : T(v);
    case TStep::ToHigh:
        return Held(W(high), low, high, equal);
    default:
        return Held(W(low), low, high, equal);
    }
}

// A number typed as text (any number of digits), held to the range.
inline int HeldTyped(const std::string& typed, int low, int high, TEqualEnds equal = TEqualEnds::NoRange) {
    const long double v = std::stold(typed);
    const auto [lo, hi] = RangeOf(low, high, equal);
    return int(std::clamp<long double>(v, lo, hi));
}

}  // namespace cbtest::bounds
