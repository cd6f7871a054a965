#include "grid/layout/AxisSizes.h"

#include "grid/util/GridLimits.h"

#include <algorithm>

namespace cb::grid {

TAxisSizes::TAxisSizes(std::initializer_list<int> sizes) {
    Replace(0, std::vector<int>(sizes));
}

std::size_t TAxisSizes::RunOf(std::size_t index) const {
    if (FHint < FRuns.size() && FRuns[FHint].Start <= index) {
        if (index < RunEnd(FHint)) return FHint;
        if (FHint + 1 < FRuns.size() && index < RunEnd(FHint + 1)) return ++FHint;
    }
    auto it = std::upper_bound(FRuns.begin(), FRuns.end(), index,
                               [](std::size_t i, const TRun& run) { return i < run.Start; });
    return FHint = std::size_t(it - FRuns.begin()) - 1;
}

std::size_t TAxisSizes::RunBefore(std::int64_t v, bool at) const {
    const auto before = [&](std::size_t j) { return at ? FRunPos[j] <= v : FRunPos[j] < v; };
    for (std::size_t j = FHint; j < FRuns.size() && j <= FHint + 1 && before(j); ++j)
        if (j + 1 == FRuns.size() || !before(j + 1)) return FHint = j;
    const auto it =
        at ? std::upper_bound(FRunPos.begin(), FRunPos.end(), v) : std::lower_bound(FRunPos.begin(), FRunPos.end(), v);
    return FHint = std::size_t(it - FRunPos.begin()) - 1;
}

void TAxisSizes::Splice(std::size_t from, std::size_t to, const TNewRun* runs, std::size_t count) {
    std::size_t added = 0;
    for (std::size_t i = 0; i < count; ++i) added += runs[i].Count;
    // Runs [first, last) give way to the new ones; the run holding from
    // keeps its start and ends at from; the rest of the one holding to
    // follows the new runs.
    std::size_t first = FRuns.size(), last = FRuns.size();
    if (from < FCount) {
        first = RunOf(from);
        if (FRuns[first].Start < from) ++first;
    }
    bool tail = false;
    int tailSize = 0;
    if (to < FCount) {
        const std::size_t holder = RunOf(to);
        tail = true;
        tailSize = FRuns[holder].Size;
        last = holder + 1;
    }
    const std::ptrdiff_t shift = std::ptrdiff_t(added) - std::ptrdiff_t(to - from);
    for (std::size_t j = last; j < FRuns.size(); ++j)
        FRuns[j].Start = std::uint32_t(std::ptrdiff_t(FRuns[j].Start) + shift);
    FCount = std::size_t(std::ptrdiff_t(FCount) + shift);
    // Make room for the new runs (and the tail) in place of [first, last).
    const std::size_t room = count + (tail ? 1 : 0);
    if (room > last - first)
        FRuns.insert(FRuns.begin() + std::ptrdiff_t(last), room - (last - first), TRun{});
    else
        FRuns.erase(FRuns.begin() + std::ptrdiff_t(first + room), FRuns.begin() + std::ptrdiff_t(last));
    std::size_t w = first, at = from;
    for (std::size_t i = 0; i < count; ++i) {
        FRuns[w++] = {std::uint32_t(at), runs[i].Size};
        at += runs[i].Count;
    }
    if (tail) FRuns[w++] = {std::uint32_t(at), tailSize};
    // Join equal neighbours at the seams.
    const std::size_t lo = first > 0 ? first - 1 : 0;
    const std::size_t hi = std::min(w + 1, FRuns.size());
    std::size_t keep = lo;
    for (std::size_t j = lo + 1; j < hi; ++j)
        if (FRuns[j].Size != FRuns[keep].Size) FRuns[++keep] = FRuns[j];
    if (hi > lo) FRuns.erase(FRuns.begin() + std::ptrdiff_t(keep + 1), FRuns.begin() + std::ptrdiff_t(hi));
    FValidRuns = std::min(FValidRuns, lo);
    FHint = lo;
}

void TAxisSizes::Set(std::size_t index, int size) {
    if (index >= FCount) return;
    const std::size_t j = RunOf(index);
    if (FRuns[j].Size == size) return;
    // The first index of a run taking its predecessor's size (a loop that
    // sets every size in turn): the boundary moves by one.
    if (j > 0 && FRuns[j].Start == index && FRuns[j - 1].Size == size && index + 1 < RunEnd(j)) {
        ++FRuns[j].Start;
        FValidRuns = std::min(FValidRuns, j);
        return;
    }
    Splice(index, index + 1, {1, size});
}

void TAxisSizes::resize(std::size_t count, int size) {
    if (count > FCount && !FRuns.empty() && FRuns.back().Size == size) {
        // The last run grows (rows appended one by one).
        FCount = count;
        FValidRuns = std::min(FValidRuns, FRuns.size() - 1);
    } else if (count < FCount)
        Splice(count, FCount, {0, size});
    else if (count > FCount)
        Splice(FCount, FCount, {count - FCount, size});
}

void TAxisSizes::assign(std::size_t count, int size) {
    FRuns.clear();
    FCount = count;
    if (count > 0) FRuns.push_back({0, size});
    FValidRuns = 0;
    FHint = 0;
}

void TAxisSizes::Insert(std::size_t at, std::size_t count, int size) {
    Splice(std::min(at, FCount), std::min(at, FCount), {count, size});
}

void TAxisSizes::Erase(std::size_t at, std::size_t count) {
    if (at >= FCount) return;
    Splice(at, at + std::min(count, FCount - at), {0, 0});
}

void TAxisSizes::EraseMarked(const std::vector<std::uint8_t>& gone) {
    std::vector<TRun> kept;
    std::size_t count = 0;
    for (std::size_t j = 0; j < FRuns.size(); ++j) {
        std::size_t n = 0;
        for (std::size_t i = FRuns[j].Start, end = RunEnd(j); i < end; ++i) n += i >= gone.size() || !gone[i];
        if (n == 0) continue;
        if (kept.empty() || kept.back().Size != FRuns[j].Size) kept.push_back({std::uint32_t(count), FRuns[j].Size});
        count += n;
    }
    FRuns = std::move(kept);
    FCount = count;
    FValidRuns = 0;
    FHint = 0;
}

void TAxisSizes::Move(std::size_t from, std::size_t to) {
    if (from == to || from >= FCount || to >= FCount) return;
    const int size = (*this)[from];
    Erase(from, 1);
    Insert(to, 1, size);
}

void TAxisSizes::Swap(std::size_t a, std::size_t b) {
    if (a >= FCount || b >= FCount) return;
    const int sa = (*this)[a];
    Set(a, (*this)[b]);
    Set(b, sa);
}

void TAxisSizes::Replace(std::size_t at, const std::vector<int>& values) {
    if (at > FCount) return;
    std::vector<TNewRun> runs;
    for (int v : values)
        if (!runs.empty() && runs.back().Size == v)
            ++runs.back().Count;
        else
            runs.push_back({1, v});
    Splice(at, std::min(at + values.size(), FCount), runs.data(), runs.size());
}

void TAxisSizes::Grow(int delta) {
    if (delta == 0 || FRuns.empty()) return;
    std::size_t keep = 0;
    for (std::size_t j = 0; j < FRuns.size(); ++j) {
        const std::int64_t grown = std::int64_t(FRuns[j].Size) + delta;
        TRun run = FRuns[j];
        if (grown > 0) run.Size = HoldExtent(grown);
        // Runs that grew and runs that stayed may meet at one size.
        if (keep > 0 && FRuns[keep - 1].Size == run.Size) continue;
        FRuns[keep++] = run;
    }
    FRuns.resize(keep);
    FValidRuns = 0;
    FHint = 0;
}

void TAxisSizes::UpdatePositions() const {
    if (FValidRuns >= FRuns.size() && FRunPos.size() == FRuns.size()) return;
    FRunPos.resize(FRuns.size());
    std::size_t j = FValidRuns;
    if (j == 0 && !FRuns.empty()) FRunPos[j++] = 0;
    for (; j < FRuns.size(); ++j)
        FRunPos[j] = FRunPos[j - 1] + std::int64_t(FRuns[j].Start - FRuns[j - 1].Start) * FRuns[j - 1].Size;
    FValidRuns = FRuns.size();
    FTotal = FRuns.empty() ? 0 : FRunPos.back() + std::int64_t(FCount - FRuns.back().Start) * FRuns.back().Size;
}

std::int64_t TAxisSizes::Pos(std::size_t edge) const {
    if (edge == 0 || FRuns.empty()) return 0;
    UpdatePositions();
    if (edge >= FCount) return FTotal;
    const std::size_t j = edge < RunEnd(0) ? 0 : RunOf(edge);
    return FRunPos[j] + std::int64_t(edge - FRuns[j].Start) * FRuns[j].Size;
}

// Both searches find the last run that starts before (at or before) v; the
// edge lies within it, since the next run starts at or beyond v.
std::size_t TAxisSizes::LowerEdge(std::int64_t v) const {
    if (v <= 0) return 0;
    if (FRuns.empty()) return 1;
    UpdatePositions();
    const std::size_t j = RunBefore(v, false);
    const TRun& run = FRuns[j];
    if (run.Size <= 0) return FCount + 1;
    const std::int64_t steps = (v - FRunPos[j] + run.Size - 1) / run.Size;
    const std::size_t edge = run.Start + std::size_t(steps);
    return edge > RunEnd(j) ? FCount + 1 : edge;
}

std::size_t TAxisSizes::UpperEdge(std::int64_t v) const {
    if (v < 0) return 0;
    if (FRuns.empty()) return 1;
    UpdatePositions();
    const std::size_t j = RunBefore(v, true);
    const TRun& run = FRuns[j];
    if (run.Size <= 0) return FCount + 1;
    const std::int64_t steps = (v - FRunPos[j]) / run.Size + 1;
    const std::size_t edge = run.Start + std::size_t(steps);
    return edge > RunEnd(j) ? FCount + 1 : edge;
}

}  // namespace cb::grid
