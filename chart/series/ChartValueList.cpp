/*
 * Holds one column of a series' point values in a vector whose size runs ahead of a separate
 * count, storing any non-finite input as 0. Each change runs inside a points-change scope on the
 * owner series and ends in changed(). The lowest, highest, sum and magnitude-sum are cached and
 * recomputed lazily when FModified is set. A list joins its owner's value lists when built and
 * leaves them when destroyed, dropping the owner's drawing view both times. Adds keep an ascending
 * or descending order, and sorting builds one permutation that the owner applies to all of its
 * lists.
 */
#include "chart/series/ChartValueList.h"

#include "chart/core/PlotExceptions.h"
#include "chart/core/PlotHelpers.h"
#include "chart/core/PlotTexts.h"
#include "chart/series/ChartSeries.h"
#include "chart/series/GuardedPointsChange.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <numeric>

namespace cb::chart {

namespace {

// What a list stores of a value: infinity and NaN have no place on an axis
// (nor in a sum), and a file keeps numbers only.
double stored(double v) {
    return std::isfinite(v) ? v : 0.0;
}

}  // namespace

// Process-wide and writable through the returned reference; grow clamps it to 1..kMaxGrowStep on
// each use, so 0 or a negative value acts as 1.
int& ValueListGrowStep() {
    static int step = 1000;
    return step;
}

// The drawing view is dropped before the list count changes, because drawn lists are paired with
// ValueLists by position and would no longer line up.
TChartValueList::TChartValueList(TChartSeries* owner, const std::string& name) : FName(name), FOwner(owner) {
    const THeldPointsScope held;
    if (FOwner) FOwner->DropDrawingView();
    if (FOwner) FOwner->ValueLists().Add(this);
    ClearValues();
}

TChartValueList::~TChartValueList() {
    const THeldPointsScope held;
    if (FOwner) FOwner->DropDrawingView();
    if (FOwner) FOwner->ValueLists().Remove(this);
}

void TChartValueList::SetDateTime(bool on) {
    if (FDateTime == on) return;
    FDateTime = on;
    if (FOwner) FOwner->InvalidateChart();
}

void TChartValueList::SetDefaultDateTime(bool on) {
    FDateTime = on;
    FDefaultDateTime = on;
}

void TChartValueList::SetValueSource(const std::string& source) {
    if (FValueSource == source) return;
    FValueSource = source;
    if (FOwner) FOwner->RequestDataRefresh();
}

// No checks and no points change: the caller gets back the old vector and count, and the
// statistics are marked stale.
void TChartValueList::ExchangeStorage(std::vector<double>& values, int& count) {
    std::swap(FValues, values);
    std::swap(FCount, count);
    FModified = true;
}

void TChartValueList::checkIndex(int index, int limit) const {
    if (index < 0 || index > limit)
        throw ChartException("ValueList " + FName + ": index " + std::to_string(index) + " out of bounds (0 to " +
                             std::to_string(limit) + ").");
}

// Only the vector's size grows, never FCount. With a step of 1000 and size 0, needing 1 gives
// 1000, and needing 1001 gives 2000.
void TChartValueList::grow(int needed) {
    if (needed > kMaxValueCount)
        throw ChartException("ValueList " + FName + ": " + std::to_string(needed) +
                             " values are more than a list holds (" + std::to_string(kMaxValueCount) + ").");
    // Steps of the growth step (held to 1..kMaxGrowStep), the last one
    // stopping at the most a list holds.
    const std::size_t step = std::size_t(std::clamp(ValueListGrowStep(), 1, kMaxGrowStep));
    while (int(FValues.size()) < needed) FValues.resize(std::min(FValues.size() + step, std::size_t(kMaxValueCount)));
}

void TChartValueList::SetValueCount(int n) {
    const TPointsChange change(FOwner);
    if (n < 0) throw ChartException("ValueList Count must be greater than zero.");
    grow(n);  // raises before anything changed
    // Slots past the old count may still hold values left by a delete, so new slots are set to 0
    // explicitly.
    for (int i = FCount; i < n; ++i) FValues[std::size_t(i)] = 0;
    FCount = n;
    changed(true);
}

// Past the count, a drawn list may answer; otherwise checkIndex throws.
double TChartValueList::Value(int index) const {
    // A point a paint drew after the held ones (a pie's other slice).
    if (index >= FCount && FOwner)
        if (const TChartValueList* drawn = FOwner->DrawnBeyondHeld(*this, index)) return drawn->Value(index);
    checkIndex(index, FCount - 1);
    return FValues[std::size_t(index)];
}

void TChartValueList::SetValue(int index, double value) {
    const TPointsChange change(FOwner);
    checkIndex(index, FCount - 1);
    FValues[std::size_t(index)] = stored(value);
    changed(false);
    // A non-finite value is stored as 0 and its point coloured clNone, but only when the index is
    // below the owner's point count.
    if (!std::isfinite(value) && FOwner && index < FOwner->PointCount()) FOwner->SetPointColor(index, clNone);
}

int TChartValueList::AddValue(double value) {
    // The value is parked in FParked, so InsertParkedValue can also be called on its own with a
    // value set earlier.
    FParked = value;
    return InsertParkedValue();
}

int TChartValueList::InsertParkedValue() {
    const TPointsChange change(FOwner);
    const double v = stored(FParked);
    const int n = FCount;
    int index = n;
    // For example, ascending 1,3,5 with 4 added: 4 is below the last value, so i walks back past 5
    // and stops at 3, giving index 2 and shifting 5 to slot 3. Equal values land after existing
    // equals.
    if (FOrder != loNone && n > 0 &&
        !((FOrder == loAscending && v >= FValues[std::size_t(n - 1)]) ||
          (FOrder == loDescending && v <= FValues[std::size_t(n - 1)]))) {
        int i = n - 1;
        if (FOrder == loAscending)
            while (i >= 0 && FValues[std::size_t(i)] > v) --i;
        else
            while (i >= 0 && v > FValues[std::size_t(i)]) --i;
        index = i + 1;
    }
    grow(n + 1);
    std::copy_backward(FValues.begin() + index, FValues.begin() + n, FValues.begin() + n + 1);
    FValues[std::size_t(index)] = v;
    FCount = n + 1;
    changed(true);
    return index;
}

// Index may equal the count, which appends; the list's order is not kept here.
void TChartValueList::InsertValueAt(int index, double value) {
    const TPointsChange change(FOwner);
    checkIndex(index, FCount);
    grow(FCount + 1);
    std::copy_backward(FValues.begin() + index, FValues.begin() + FCount, FValues.begin() + FCount + 1);
    FValues[std::size_t(index)] = stored(value);
    ++FCount;
    changed(true);
}

void TChartValueList::DeleteValue(int index) {
    DeleteRange(index, 1);
}

void TChartValueList::DeleteRange(int index, int n) {
    const TPointsChange change(FOwner);
    // The index must name a real point even when n is 0; the vector is not shrunk.
    checkIndex(index, FCount - 1);
    if (n < 0 || n > FCount - index)
        throw ChartException("ValueList " + FName + ": cannot delete " + std::to_string(n) + " values from index " +
                             std::to_string(index) + " of " + std::to_string(FCount) + ".");
    std::copy(FValues.begin() + index + n, FValues.begin() + FCount, FValues.begin() + index);
    FCount -= n;
    changed(true);
}

void TChartValueList::ClearValues() {
    const TPointsChange change(FOwner);
    FCount = 0;
    // Swapping with an empty vector frees the storage, unlike DeleteRange, which keeps it.
    std::vector<double>().swap(FValues);
    changed(true);
}

double TChartValueList::FirstValue() const {
    if (FCount == 0) throw ChartException("ValueList " + FName + " is empty.");
    return FValues[0];
}

double TChartValueList::LastValue() const {
    if (FCount == 0) throw ChartException("ValueList " + FName + " is empty.");
    return FValues[std::size_t(FCount - 1)];
}

// Exact equality only; the bounds are clipped to the list, and an empty range returns -1.
int TChartValueList::FindValueBetween(int first, int last, double value) const {
    first = std::max(first, 0);
    last = std::min(last, FCount - 1);
    for (int i = first; i <= last; ++i)
        if (FValues[std::size_t(i)] == value) return i;
    return -1;
}

void TChartValueList::RecalcStats() {
    FLowest = FHighest = FSum = FAbsSum = 0;
    // An empty list leaves all four at 0. The else-if is enough because both start at the first
    // value.
    if (FCount > 0) {
        FLowest = FHighest = FValues[0];
        for (int i = 0; i < FCount; ++i) {
            const double x = FValues[std::size_t(i)];
            if (x < FLowest)
                FLowest = x;
            else if (x > FHighest)
                FHighest = x;
            FSum += x;
            FAbsSum += std::fabs(x);
        }
    }
    FModified = false;
}

double TChartValueList::Highest() {
    if (FModified) RecalcStats();
    return FHighest;
}

double TChartValueList::Lowest() {
    if (FModified) RecalcStats();
    return FLowest;
}

double TChartValueList::Sum() {
    if (FModified) RecalcStats();
    return FSum;
}

double TChartValueList::SumOfMagnitudes() {
    if (FModified) RecalcStats();
    return FAbsSum;
}

void TChartValueList::SwapValues(TChartValueList& other) {
    // Each owner gets its own change scope, so lists of two different series can swap.
    const TPointsChange change(FOwner), otherChange(other.FOwner);
    std::swap(FValues, other.FValues);
    std::swap(FCount, other.FCount);
    changed(true);
    other.changed(true);
}

void TChartValueList::ExchangeValues(int i, int j) {
    const TGuardedPointsChange change(FOwner);
    checkIndex(i, FCount - 1);
    checkIndex(j, FCount - 1);
    std::swap(FValues[std::size_t(i)], FValues[std::size_t(j)]);
    changed(true);
    // Dependents hear only of index i, though j changed as well.
    if (FOwner) FOwner->NotifyDependents(dcModified, i);
}

void TChartValueList::FillWithIndexes() {
    const TGuardedPointsChange change(FOwner);
    for (int i = 0; i < FCount; ++i) FValues[std::size_t(i)] = i;
    changed(true);
    if (FOwner) FOwner->NotifyDependents(dcModified, 0);
}

void TChartValueList::RotateValues() {
    const TPointsChange change(FOwner);
    if (FCount < 2) return;
    // For example, 1,2,3 becomes 2,3,1.
    std::rotate(FValues.begin(), FValues.begin() + 1, FValues.begin() + FCount);
    // The same values in another order: the statistics still stand.
    const bool modified = FModified;
    changed(true);
    FModified = modified;
}

int TChartValueList::CompareValues(int i, int j) const {
    const double a = Value(i), b = Value(j);
    const int r = a < b ? -1 : (a > b ? 1 : 0);
    // Negating for descending lets one ascending comparison serve both orders, and Value() lets it
    // read drawn points past the count.
    return FOrder == loDescending ? -r : r;
}

void TChartValueList::SortByOrder() {
    if (FOrder == loNone || FCount < 2) return;
    const TGuardedPointsChange change(FOwner);
    // Points already in order are no change (a pie sorts at every paint).
    bool sorted = true;
    for (int i = 1; i < FCount && sorted; ++i) sorted = CompareValues(i - 1, i) <= 0;
    if (sorted) return;
    // One sort of the places; the points then move at once, and the
    // owner's dependents hear of it once.
    std::vector<int> from(static_cast<std::size_t>(FCount), 0);
    std::iota(from.begin(), from.end(), 0);
    std::stable_sort(from.begin(), from.end(), [this](int a, int b) { return CompareValues(a, b) < 0; });
    // With an owner, all of its lists are reordered together through ReorderPoints rather than
    // this list alone.
    if (FOwner)
        FOwner->ReorderPoints(from);
    else
        Reorder(from);
}

void TChartValueList::Reorder(const std::vector<int>& from) {
    // A permutation of the wrong length is ignored silently. For example, from {2,0,1} over
    // 10,20,30 gives 30,10,20.
    if (int(from.size()) != FCount) return;
    std::vector<double> values(FValues.size());
    for (int i = 0; i < FCount; ++i) values[std::size_t(i)] = FValues[std::size_t(from[std::size_t(i)])];
    FValues.swap(values);
    changed(true);
}

void TChartValueList::Assign(const TChartValueList& source) {
    // Copies settings only, never values; the setters let the owner repaint or refresh its data.
    FOrder = source.FOrder;
    SetDateTime(source.FDateTime);
    SetValueSource(source.FValueSource);
}

bool TChartValueList::ReadLegacyProperty(const std::string& name, const std::string& value) {
    if (name != "Multiplier") return false;
    // The value is discarded; a text that is not a number counts as not 1.
    double m = 0;
    const char* end = value.data() + value.size();
    // "1" and "1.0" parse as 1, while an empty or partly numeric text shows the message. Returning
    // true marks the name as handled.
    const auto [at, ec] = std::from_chars(value.data(), end, m);
    const bool one = ec == std::errc() && at == end && m == 1;
    if (!one) ShowEngineError(PlotText(TPlotText::msgMultiplierObsolete));
    return true;
}

// --- TChartValueLists ---

TChartValueLists::~TChartValueLists() {
    Clear();
}

TChartValueList* TChartValueLists::ValueListAt(int index) const {
    if (index < 0 || index >= Count())
        throw ChartException("Value list index " + std::to_string(index) + " out of bounds.");
    return FItems.At(index);
}

void TChartValueLists::Add(TChartValueList* list) {
    FItems.Adopt(list);
}

TChartValueList* TChartValueLists::Make(TChartSeries* owner, const std::string& name) {
    return FItems.Make(owner, name);
}

void TChartValueLists::Remove(TChartValueList* list) {
    (void)FItems.Release(list).release();  // the list is on its way out
}

void TChartValueLists::Clear() {
    FItems.Clear();
}

}  // namespace cb::chart
