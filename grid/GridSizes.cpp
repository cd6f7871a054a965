/*
 * Keeps one int size per index of a sequence as runs of equal sizes: each TRun holds its first
 * index and the size shared up to the next run's start, and FCount counts the indices. Every edit
 * but assign goes through Splice, which rewrites a range of indices and merges equal neighbours.
 * Start offsets of the runs are cached lazily in FRunPos: edits only lower FValidRuns, and Pos and
 * the edge searches call UpdatePositions before reading it.
 */
#include "grid/GridSizes.h"

#include <algorithm>

namespace cb::grid {

TGridSizes::TGridSizes(std::initializer_list<int> sizes) {
    Replace(0, std::vector<int>(sizes));
}

// upper_bound finds the first run starting after index, so the one before holds it; this needs a
// non-empty FRuns whose first run starts at 0.
std::size_t TGridSizes::RunOf(std::size_t index) const {
    auto it = std::upper_bound(FRuns.begin(), FRuns.end(), index,
                               [](std::size_t i, const TRun& run) { return i < run.Start; });
    return std::size_t(it - FRuns.begin()) - 1;
}

// Replaces indices [from, to) by runs. Example: runs {0:10},{5:20}, FCount 8, Splice(2, 3, {{1,
// 30}}) gives {0:10},{2:30},{3:10},{5:20}.
void TGridSizes::Splice(std::size_t from, std::size_t to, const std::vector<TNewRun>& runs) {
    std::size_t added = 0;
    for (const TNewRun& r : runs) added += r.Count;
    // Runs [first, last) go; the one holding from keeps its start and ends
    // at from; the rest of the one holding to starts after the new runs.
    std::size_t first = FRuns.size(), last = FRuns.size();
    std::vector<TRun> middle;
    middle.reserve(runs.size() + 1);
    // When from equals FCount (appending), first stays at the end and no run is split.
    if (from < FCount) {
        first = RunOf(from);
        if (FRuns[first].Start < from) ++first;
    }
    std::size_t at = from;
    for (const TNewRun& r : runs) {
        if (r.Count == 0) continue;
        middle.push_back({at, r.Size});
        at += r.Count;
    }
    // With to equal to FCount there is no tail left to restart.
    if (to < FCount) {
        const std::size_t holder = RunOf(to);
        middle.push_back({at, FRuns[holder].Size});
        last = holder + 1;
    }
    // Later runs move by the count added minus the count removed.
    const std::ptrdiff_t shift = std::ptrdiff_t(added) - std::ptrdiff_t(to - from);
    for (std::size_t j = last; j < FRuns.size(); ++j) FRuns[j].Start = std::size_t(std::ptrdiff_t(FRuns[j].Start) + shift);
    FCount = std::size_t(std::ptrdiff_t(FCount) + shift);
    // Replace [first, last) by middle, then join equal neighbours at the seams.
    const std::size_t keep = std::min(middle.size(), last - first);
    std::copy(middle.begin(), middle.begin() + std::ptrdiff_t(keep), FRuns.begin() + std::ptrdiff_t(first));
    if (middle.size() > keep)
        FRuns.insert(FRuns.begin() + std::ptrdiff_t(first + keep), middle.begin() + std::ptrdiff_t(keep), middle.end());
    else
        FRuns.erase(FRuns.begin() + std::ptrdiff_t(first + keep), FRuns.begin() + std::ptrdiff_t(last));
    // Only the seams can hold equal neighbours: the window spans one run before and one after the
    // new runs, compacted in place through w.
    const std::size_t lo = first > 0 ? first - 1 : 0;
    const std::size_t hi = std::min(first + middle.size() + 1, FRuns.size());
    std::size_t w = lo;
    for (std::size_t j = lo; j < hi; ++j) {
        if (j > lo && FRuns[j].Size == FRuns[w].Size) continue;
        if (j > lo) ++w;
        FRuns[w] = FRuns[j];
    }
    if (hi > lo) FRuns.erase(FRuns.begin() + std::ptrdiff_t(w + 1), FRuns.begin() + std::ptrdiff_t(hi));
    // Cached offsets stay right only for runs before the window.
    FValidRuns = std::min(FValidRuns, lo);
}

void TGridSizes::Set(std::size_t index, int size) {
    // An unchanged size skips the splice and keeps the cache.
    if (index >= FCount || (*this)[index] == size) return;
    Splice(index, index + 1, {{1, size}});
}

void TGridSizes::resize(std::size_t count, int size) {
    if (count < FCount)
        Splice(count, FCount, {});
    else if (count > FCount)
        Splice(FCount, FCount, {{count - FCount, size}});
}

void TGridSizes::assign(std::size_t count, int size) {
    FRuns.clear();
    FCount = count;
    if (count > 0) FRuns.push_back({0, size});
    FValidRuns = 0;
}

void TGridSizes::Insert(std::size_t at, std::size_t count, int size) {
    // An insert position past the end appends.
    Splice(std::min(at, FCount), std::min(at, FCount), {{count, size}});
}

void TGridSizes::Erase(std::size_t at, std::size_t count) {
    if (at >= FCount) return;
    Splice(at, at + std::min(count, FCount - at), {});
}

void TGridSizes::Move(std::size_t from, std::size_t to) {
    if (from == to || from >= FCount || to >= FCount) return;
    const int size = (*this)[from];
    // Erasing first means to counts in the shortened sequence, so the size ends up at index to.
    Erase(from, 1);
    Insert(to, 1, size);
}

void TGridSizes::Swap(std::size_t a, std::size_t b) {
    if (a >= FCount || b >= FCount) return;
    const int sa = (*this)[a];
    Set(a, (*this)[b]);
    Set(b, sa);
}

void TGridSizes::Replace(std::size_t at, const std::vector<int>& values) {
    if (at > FCount) return;
    std::vector<TNewRun> runs;
    for (int v : values)
        if (!runs.empty() && runs.back().Size == v)
            ++runs.back().Count;
        else
            runs.push_back({1, v});
    // to is clamped at FCount while every value is added, so values past the end extend the
    // sequence: FCount 3, Replace(2, {7, 7, 9}) gives FCount 5.
    Splice(at, std::min(at + values.size(), FCount), runs);
}

void TGridSizes::UpdatePositions() const {
    if (FValidRuns >= FRuns.size() && FRunPos.size() == FRuns.size()) return;
    FRunPos.resize(FRuns.size());
    std::size_t j = FValidRuns;
    // The first run starts at offset 0; later offsets add the previous run's length times its
    // size.
    if (j == 0 && !FRuns.empty()) FRunPos[j++] = 0;
    for (; j < FRuns.size(); ++j)
        FRunPos[j] = FRunPos[j - 1] + std::int64_t(FRuns[j].Start - FRuns[j - 1].Start) * FRuns[j - 1].Size;
    FValidRuns = FRuns.size();
}

std::int64_t TGridSizes::Pos(std::size_t edge) const {
    if (FRuns.empty()) return 0;
    UpdatePositions();
    edge = std::min(edge, FCount);
    // Edge FCount lies one past the last index, so it is measured from the last run, giving the
    // total length.
    const std::size_t j = RunOf(edge == FCount ? edge - 1 : edge);
    return FRunPos[j] + std::int64_t(edge - FRuns[j].Start) * FRuns[j].Size;
}

// Both searches find the last run that starts before (at or before) v; the
// edge lies within it, since the next run starts at or beyond v.
std::size_t TGridSizes::LowerEdge(std::int64_t v) const {
    // Returns the first edge whose offset is at least v, or FCount + 1 (1 when empty) past the
    // end. One run of size 10: v 25 gives ceil(25/10) = 3, v 20 gives 2.
    if (v <= 0) return 0;
    if (FRuns.empty()) return 1;
    UpdatePositions();
    const std::size_t j = std::size_t(std::lower_bound(FRunPos.begin(), FRunPos.end(), v) - FRunPos.begin()) - 1;
    const TRun& run = FRuns[j];
    if (run.Size <= 0) return FCount + 1;
    const std::int64_t steps = (v - FRunPos[j] + run.Size - 1) / run.Size;
    const std::size_t edge = run.Start + std::size_t(steps);
    return edge > RunEnd(j) ? FCount + 1 : edge;
}

std::size_t TGridSizes::UpperEdge(std::int64_t v) const {
    // Returns the first edge whose offset exceeds v: one run of size 10, v 20 gives 20/10 + 1 = 3.
    if (v < 0) return 0;
    if (FRuns.empty()) return 1;
    UpdatePositions();
    const std::size_t j = std::size_t(std::upper_bound(FRunPos.begin(), FRunPos.end(), v) - FRunPos.begin()) - 1;
    const TRun& run = FRuns[j];
    if (run.Size <= 0) return FCount + 1;
    const std::int64_t steps = (v - FRunPos[j]) / run.Size + 1;
    const std::size_t edge = run.Start + std::size_t(steps);
    return edge > RunEnd(j) ? FCount + 1 : edge;
}

}  // namespace cb::grid
