/*
 * Keeps one int size per index, such as a row height or column width, as runs of equal sizes
 * grouped into blocks, so that reading a size, the pixel position of an edge and the edge nearest
 * a pixel stay fast over very many indices. Each TBlock holds runs by local start index, with its
 * count, pixel Sum, Low and High bounds and a pending Delta that Grow adds without touching the
 * runs until Materialize folds it in. TAxisSizes caches each block's first index and first pixel
 * in FBlockStart and FBlockPos, and UpdateBlocks rebuilds them from FValidBlocks onward, so
 * readers call it before using them. Every edit ends in a Splice, after which SplitLarge and Tidy
 * keep the number of runs per block within kMaxRuns.
 */
#include "grid/layout/AxisSizes.h"

#include "grid/util/GridLimits.h"

#include <algorithm>
#include <iterator>
#include <limits>

namespace cb::grid {

namespace {

// Start values of a min and max fold: the first real size lowers kNoLow and raises kNoHigh.
constexpr int kNoLow = std::numeric_limits<int>::max();
constexpr int kNoHigh = std::numeric_limits<int>::min();

}  // namespace

// ---------------------------------------------------------------------------
// One block

std::size_t TAxisSizes::TBlock::RunOf(std::size_t index) const {
    // The cached Hint is tried first, then the run after it, so a walk over the indices in order
    // costs no search.
    if (Hint < Runs.size() && Runs[Hint].Start <= index) {
        if (index < RunEnd(Hint)) return Hint;
        if (Hint + 1 < Runs.size() && index < RunEnd(Hint + 1)) return ++Hint;
    }
    // Otherwise the last run whose Start is at or before index. With runs starting at 0, 5 and 9,
    // index 7 finds the run at 9, and one back gives run 1.
    auto it =
        std::upper_bound(Runs.begin(), Runs.end(), index, [](std::size_t i, const TRun& run) { return i < run.Start; });
    return Hint = std::size_t(it - Runs.begin()) - 1;
}

// RunPos is built from the stored sizes, so changing every one of them makes every cached position
// stale.
void TAxisSizes::TBlock::Materialize() {
    if (Delta == 0) return;
    for (TRun& run : Runs) run.Size += Delta;
    Delta = 0;
    ValidRuns = 0;
}

// Rebuilds Sum, Low and High from the runs, each run adding its length times its size in 64 bits.
void TAxisSizes::TBlock::Rebound() {
    Sum = 0;
    Low = kNoLow;
    High = kNoHigh;
    for (std::size_t j = 0; j < Runs.size(); ++j) {
        const int size = SizeAt(j);
        Sum += std::int64_t(RunEnd(j) - Runs[j].Start) * size;
        Low = std::min(Low, size);
        High = std::max(High, size);
    }
}

// With Delta 0 (the caller materialises first).
void TAxisSizes::TBlock::Splice(std::size_t from, std::size_t to, const TNewRun* runs, std::size_t count) {
    // Sum gains the new runs and, below, loses the part of each old run inside [from, to). Low and
    // High only widen, so after a removal they can be looser than the sizes held.
    std::size_t added = 0;
    for (std::size_t i = 0; i < count; ++i) {
        added += runs[i].Count;
        Sum += std::int64_t(runs[i].Count) * runs[i].Size;
        Low = std::min(Low, runs[i].Size);
        High = std::max(High, runs[i].Size);
    }
    if (from < to)
        for (std::size_t j = RunOf(from); j < Runs.size() && Runs[j].Start < to; ++j)
            Sum -= std::int64_t(std::min(RunEnd(j), to) - std::max<std::size_t>(Runs[j].Start, from)) * Runs[j].Size;
    // Runs [first, last) give way to the new ones; the run holding from
    // keeps its start and ends at from; the rest of the one holding to
    // follows the new runs.
    std::size_t first = Runs.size(), last = Runs.size();
    // A run that starts before from keeps its head, which now ends where the new runs begin, so it
    // is skipped. When from is at or past Count, nothing is replaced and the new runs go at the
    // end.
    if (from < Count) {
        first = RunOf(from);
        if (Runs[first].Start < from) ++first;
    }
    bool tail = false;
    int tailSize = 0;
    // The run holding to is rewritten as a tail with its old size, so the indices from to up to
    // that run's end survive after the new runs.
    if (to < Count) {
        const std::size_t holder = RunOf(to);
        tail = true;
        tailSize = Runs[holder].Size;
        last = holder + 1;
    }
    // Example: runs 0..9 of 20 and 10..14 of 30, Splice(3, 12) with 2 of 25. The first run stays,
    // the second becomes the tail, shift is 2 - 9 = -7 and Count 8, giving 0..2 of 20, 3..4 of 25,
    // 5..7 of 30. Sum goes 350 + 50 - 140 - 60 = 200.
    const std::ptrdiff_t shift = std::ptrdiff_t(added) - std::ptrdiff_t(to - from);
    for (std::size_t j = last; j < Runs.size(); ++j)
        Runs[j].Start = std::uint32_t(std::ptrdiff_t(Runs[j].Start) + shift);
    Count = std::size_t(std::ptrdiff_t(Count) + shift);
    // Make room for the new runs (and the tail) in place of [first, last).
    const std::size_t room = count + (tail ? 1 : 0);
    if (room > last - first)
        Runs.insert(Runs.begin() + std::ptrdiff_t(last), room - (last - first), TRun{});
    else
        Runs.erase(Runs.begin() + std::ptrdiff_t(first + room), Runs.begin() + std::ptrdiff_t(last));
    std::size_t w = first, at = from;
    for (std::size_t i = 0; i < count; ++i) {
        Runs[w++] = {std::uint32_t(at), runs[i].Size};
        at += runs[i].Count;
    }
    if (tail) Runs[w++] = {std::uint32_t(at), tailSize};
    // Join equal neighbours at the seams.
    const std::size_t lo = first > 0 ? first - 1 : 0;
    const std::size_t hi = std::min(w + 1, Runs.size());
    std::size_t keep = lo;
    for (std::size_t j = lo + 1; j < hi; ++j)
        if (Runs[j].Size != Runs[keep].Size) Runs[++keep] = Runs[j];
    if (hi > lo) Runs.erase(Runs.begin() + std::ptrdiff_t(keep + 1), Runs.begin() + std::ptrdiff_t(hi));
    ValidRuns = std::min(ValidRuns, lo);
    Hint = lo;
}

// RunPos[j] is the pixel where run j starts, counted with the stored sizes and without Delta. Runs
// of 20 at 0 and 30 at 10 give 0 and 200. Only entries from ValidRuns on are recomputed.
void TAxisSizes::TBlock::UpdatePositions() const {
    if (ValidRuns >= Runs.size() && RunPos.size() == Runs.size()) return;
    RunPos.resize(Runs.size());
    std::size_t j = std::min(ValidRuns, Runs.size());
    if (j == 0 && !Runs.empty()) RunPos[j++] = 0;
    for (; j < Runs.size(); ++j)
        RunPos[j] = RunPos[j - 1] + std::int64_t(Runs[j].Start - Runs[j - 1].Start) * Runs[j - 1].Size;
    ValidRuns = Runs.size();
}

// Delta times edge adds the pending growth of every index before edge. With the runs above and
// Delta 2, edge 12 gives 200 + 2 × 30 + 24 = 284, which is ten sizes of 22 and two of 32.
std::int64_t TAxisSizes::TBlock::Pos(std::size_t edge) const {
    if (edge == 0) return 0;
    if (edge >= Count) return Sum;
    UpdatePositions();
    const std::size_t j = RunOf(edge);
    return RunPos[j] + std::int64_t(edge - Runs[j].Start) * Runs[j].Size + std::int64_t(Delta) * std::int64_t(edge);
}

// Both searches find the last run that starts before (at or before) v; the
// edge lies within it, since the next run starts at or beyond v.
std::size_t TAxisSizes::TBlock::RunBefore(std::int64_t v, bool atOrBefore) const {
    UpdatePositions();
    const auto before = [&](std::size_t run) { return atOrBefore ? RunStartPos(run) <= v : RunStartPos(run) < v; };
    std::size_t lo = 0, hi = Runs.size();
    if (Hint < Runs.size() && before(Hint)) {
        lo = Hint + 1;
        if (lo < Runs.size() && !before(lo)) hi = lo;
    }
    while (lo < hi) {
        const std::size_t mid = lo + (hi - lo) / 2;
        if (before(mid))
            lo = mid + 1;
        else
            hi = mid;
    }
    Hint = lo - 1;
    return lo - 1;
}

// The first edge at or after v, by rounding up. With a run starting at pixel 200, index 10, size
// 30, v 245 gives 2 steps, so edge 12 at 260. A run of size 0 or less, or an edge past its run,
// gives Count + 1, which means not found.
std::size_t TAxisSizes::TBlock::LowerEdge(std::int64_t v) const {
    const std::size_t j = RunBefore(v, false);
    const int size = SizeAt(j);
    if (size <= 0) return Count + 1;
    const std::int64_t steps = (v - RunStartPos(j) + size - 1) / size;
    const std::size_t edge = Runs[j].Start + std::size_t(steps);
    return edge > RunEnd(j) ? Count + 1 : edge;
}

// The first edge strictly after v: v 230 gives edge 12 at 260, and v 229 gives edge 11 at 230.
std::size_t TAxisSizes::TBlock::UpperEdge(std::int64_t v) const {
    const std::size_t j = RunBefore(v, true);
    const int size = SizeAt(j);
    if (size <= 0) return Count + 1;
    const std::int64_t steps = (v - RunStartPos(j)) / size + 1;
    const std::size_t edge = Runs[j].Start + std::size_t(steps);
    return edge > RunEnd(j) ? Count + 1 : edge;
}

// ---------------------------------------------------------------------------
// The blocks

TAxisSizes::TAxisSizes(std::initializer_list<int> sizes) {
    Replace(0, std::vector<int>(sizes));
}

std::size_t TAxisSizes::RunCount() const {
    std::size_t runs = 0;
    for (const TBlock& block : FBlocks) runs += block.Runs.size();
    return runs;
}

// Prefix sums of block counts and pixel sums, rebuilt only from the first stale block.
void TAxisSizes::UpdateBlocks() const {
    const std::size_t n = FBlocks.size();
    if (FValidBlocks >= n && FBlockStart.size() == n) return;
    FBlockStart.resize(n);
    FBlockPos.resize(n);
    std::size_t b = std::min(FValidBlocks, n);
    if (b == 0 && n > 0) {
        FBlockStart[0] = 0;
        FBlockPos[0] = 0;
        b = 1;
    }
    for (; b < n; ++b) {
        FBlockStart[b] = FBlockStart[b - 1] + FBlocks[b - 1].Count;
        FBlockPos[b] = FBlockPos[b - 1] + FBlocks[b - 1].Sum;
    }
    FValidBlocks = n;
}

// Same hint-then-search scheme as RunOf. It reads FBlockStart, so UpdateBlocks must have run.
std::size_t TAxisSizes::BlockOf(std::size_t index) const {
    const std::size_t h = FHintBlock;
    if (h < FBlocks.size() && FBlockStart[h] <= index) {
        if (index < FBlockStart[h] + FBlocks[h].Count) return h;
        if (h + 1 < FBlocks.size() && index < FBlockStart[h + 1] + FBlocks[h + 1].Count) return FHintBlock = h + 1;
    }
    const auto it = std::upper_bound(FBlockStart.begin(), FBlockStart.end(), index);
    return FHintBlock = std::size_t(it - FBlockStart.begin()) - 1;
}

int TAxisSizes::operator[](std::size_t index) const {
    if (FBlocks.empty()) return 0;
    // An index past the end reads as the last stored size.
    if (index >= FCount) return FBlocks.back().SizeAt(FBlocks.back().Runs.size() - 1);
    UpdateBlocks();
    const std::size_t b = BlockOf(index);
    const TBlock& block = FBlocks[b];
    return block.SizeAt(block.RunOf(index - FBlockStart[b]));
}

// Replaces indices [from, to) with the given runs. from may equal FCount, which appends to the
// last block, but must not exceed it. Example: blocks of 10, 5 and 8 and Splice(7, 18): block 0
// loses 3, block 1 is dropped whole, and block 2 loses its first 3.
void TAxisSizes::Splice(std::size_t from, std::size_t to, const TNewRun* runs, std::size_t count) {
    std::size_t added = 0;
    for (std::size_t i = 0; i < count; ++i) added += runs[i].Count;
    if (from >= to && added == 0) return;
    // An empty sequence gets one empty block with fold start bounds to write into.
    if (FBlocks.empty()) {
        FBlocks.emplace_back();
        FBlocks.back().Low = kNoLow;
        FBlocks.back().High = kNoHigh;
        FValidBlocks = 0;
    }
    UpdateBlocks();
    const std::size_t b = from < FCount ? BlockOf(from) : FBlocks.size() - 1;
    const std::size_t local = from - FBlockStart[b];
    const std::size_t gone = to - from;
    const std::size_t take = std::min(gone, FBlocks[b].Count - local);
    // The blocks the rest covers whole go; the one it ends in loses its head.
    std::size_t rest = gone - take;
    std::size_t e = b + 1;
    while (rest > 0 && e < FBlocks.size() && FBlocks[e].Count <= rest) rest -= FBlocks[e++].Count;
    if (rest > 0 && e < FBlocks.size()) {
        FBlocks[e].Materialize();
        FBlocks[e].Splice(0, rest, nullptr, 0);
    }
    FBlocks[b].Materialize();
    FBlocks[b].Splice(local, local + take, runs, count);
    FBlocks.erase(FBlocks.begin() + std::ptrdiff_t(b + 1), FBlocks.begin() + std::ptrdiff_t(e));
    FCount = FCount + added - gone;
    Invalidate(b > 0 ? b - 1 : 0);
    const std::size_t last = SplitLarge(b);
    Tidy(b > 0 ? b - 1 : 0, last + 1);
    // Block indices have shifted, so a cached block hint could point anywhere.
    FHintBlock = 0;
}

std::size_t TAxisSizes::SplitLarge(std::size_t b) {
    const std::size_t runs = FBlocks[b].Runs.size();
    if (runs <= kMaxRuns) return b;
    TBlock whole = std::move(FBlocks[b]);
    whole.Materialize();
    // parts is runs over half of kMaxRuns, rounded up, and per spreads the runs evenly, so no part
    // holds more than kMaxRuns / 2 runs. Each part's starts are made local to it. Returns the
    // index of the last part.
    const std::size_t parts = (runs + kMaxRuns / 2 - 1) / (kMaxRuns / 2);
    const std::size_t per = (runs + parts - 1) / parts;
    std::vector<TBlock> made;
    for (std::size_t at = 0; at < runs; at += per) {
        const std::size_t end = std::min(at + per, runs);
        const std::size_t first = whole.Runs[at].Start;
        TBlock part;
        part.Runs.reserve(end - at);
        for (std::size_t j = at; j < end; ++j)
            part.Runs.push_back({std::uint32_t(whole.Runs[j].Start - first), whole.Runs[j].Size});
        part.Count = whole.RunEnd(end - 1) - first;
        part.Rebound();
        made.push_back(std::move(part));
    }
    FBlocks[b] = std::move(made.front());
    FBlocks.insert(FBlocks.begin() + std::ptrdiff_t(b + 1), std::make_move_iterator(made.begin() + 1),
                   std::make_move_iterator(made.end()));
    Invalidate(b);
    return b + made.size() - 1;
}

// Between lo and hi this drops empty blocks, hands the first run of a block to its neighbour when
// their sizes match, and merges neighbours that are small enough. Neither merge moves i, so the
// same pair is checked again.
void TAxisSizes::Tidy(std::size_t lo, std::size_t hi) {
    std::size_t i = lo;
    while (i < FBlocks.size() && i <= hi) {
        if (FBlocks[i].Count == 0) {
            Invalidate(i);
            FBlocks.erase(FBlocks.begin() + std::ptrdiff_t(i));
            if (hi > i) --hi;
            continue;
        }
        if (i + 1 >= FBlocks.size() || i + 1 > hi) break;
        TBlock& a = FBlocks[i];
        TBlock& c = FBlocks[i + 1];
        if (c.Count == 0) {
            Invalidate(i + 1);
            FBlocks.erase(FBlocks.begin() + std::ptrdiff_t(i + 1));
            --hi;
            continue;
        }
        Invalidate(i + 1);
        if (a.SizeAt(a.Runs.size() - 1) == c.SizeAt(0)) {
            // The first run of c joins the last of a.
            a.Materialize();
            c.Materialize();
            // a.Count grows with no run added, which lengthens a's last run.
            const std::size_t n = c.RunEnd(0);
            const std::int64_t pixels = std::int64_t(n) * c.Runs[0].Size;
            a.Count += n;
            a.Sum += pixels;
            c.Runs.erase(c.Runs.begin());
            for (TRun& run : c.Runs) run.Start -= std::uint32_t(n);
            c.Count -= n;
            c.Sum -= pixels;
            c.ValidRuns = 0;
            c.Hint = 0;
            continue;
        }
        // Merged when either block is under a quarter of kMaxRuns and both fit in one. c's starts
        // move by a.Count.
        if ((a.Runs.size() < kMaxRuns / 4 || c.Runs.size() < kMaxRuns / 4) &&
            a.Runs.size() + c.Runs.size() <= kMaxRuns) {
            a.Materialize();
            c.Materialize();
            for (const TRun& run : c.Runs) a.Runs.push_back({std::uint32_t(run.Start + a.Count), run.Size});
            a.Count += c.Count;
            a.Sum += c.Sum;
            a.Low = std::min(a.Low, c.Low);
            a.High = std::max(a.High, c.High);
            FBlocks.erase(FBlocks.begin() + std::ptrdiff_t(i + 1));
            --hi;
            continue;
        }
        ++i;
    }
}

// Builds from scratch. Zero counts are skipped and a run of the same size as the last one
// lengthens it. A new block opens once the current one holds kMaxRuns / 2 runs, leaving room for
// later splices.
void TAxisSizes::FromRuns(const std::vector<TNewRun>& runs) {
    FBlocks.clear();
    FCount = 0;
    FValidBlocks = 0;
    FHintBlock = 0;
    for (const TNewRun& run : runs) {
        if (run.Count == 0) continue;
        if (!FBlocks.empty() && FBlocks.back().Runs.back().Size == run.Size) {
            FBlocks.back().Count += run.Count;
        } else {
            if (FBlocks.empty() || FBlocks.back().Runs.size() >= kMaxRuns / 2) {
                if (!FBlocks.empty()) FBlocks.back().Rebound();
                FBlocks.emplace_back();
            }
            TBlock& block = FBlocks.back();
            block.Runs.push_back({std::uint32_t(block.Count), run.Size});
            block.Count += run.Count;
        }
        FCount += run.Count;
    }
    if (!FBlocks.empty()) FBlocks.back().Rebound();
}

void TAxisSizes::Set(std::size_t index, int size) {
    if (index >= FCount) return;
    UpdateBlocks();
    const std::size_t b = BlockOf(index);
    TBlock& block = FBlocks[b];
    const std::size_t local = index - FBlockStart[b];
    const std::size_t j = block.RunOf(local);
    const int old = block.SizeAt(j);
    if (old == size) return;
    // The first index of a run taking its predecessor's size (a loop that
    // sets every size in turn): the boundary moves by one.
    if (j > 0 && block.Runs[j].Start == local && block.SizeAt(j - 1) == size && local + 1 < block.RunEnd(j)) {
        ++block.Runs[j].Start;
        block.ValidRuns = std::min(block.ValidRuns, j);
        block.Sum += size - old;
        Invalidate(b + 1);
        return;
    }
    Splice(index, index + 1, {1, size});
}

void TAxisSizes::resize(std::size_t count, int size) {
    // Growing by the last size only lengthens the last run: rows appended one by one cost no
    // splice.
    if (count > FCount && !FBlocks.empty() && FBlocks.back().SizeAt(FBlocks.back().Runs.size() - 1) == size) {
        // The last run grows (rows appended one by one).
        TBlock& block = FBlocks.back();
        block.Sum += std::int64_t(count - FCount) * size;
        block.Count += count - FCount;
        FCount = count;
    } else if (count < FCount) {
        Splice(count, FCount, nullptr, 0);
    } else if (count > FCount) {
        Splice(FCount, FCount, {count - FCount, size});
    }
}

void TAxisSizes::assign(std::size_t count, int size) {
    FromRuns({{count, size}});
}

void TAxisSizes::Insert(std::size_t at, std::size_t count, int size) {
    Splice(std::min(at, FCount), std::min(at, FCount), {count, size});
}

void TAxisSizes::Erase(std::size_t at, std::size_t count) {
    if (at >= FCount) return;
    Splice(at, at + std::min(count, FCount - at), nullptr, 0);
}

// Index i is dropped where gone[i] is nonzero, and indices past the end of gone are kept. Sizes
// 20, 20, 20, 30 with gone {0, 1, 1} keep one 20 and the 30, rebuilt in a single pass.
void TAxisSizes::EraseMarked(const std::vector<std::uint8_t>& gone) {
    std::vector<TNewRun> kept;
    std::size_t base = 0;
    for (const TBlock& block : FBlocks) {
        for (std::size_t j = 0; j < block.Runs.size(); ++j) {
            std::size_t n = 0;
            for (std::size_t i = base + block.Runs[j].Start, end = base + block.RunEnd(j); i < end; ++i)
                n += i >= gone.size() || !gone[i];
            if (n > 0) kept.push_back({n, block.SizeAt(j)});
        }
        base += block.Count;
    }
    FromRuns(kept);
}

// The insert works on the shortened sequence, so the size ends at index to: A B C D with Move(0,
// 2) gives B C A D.
void TAxisSizes::Move(std::size_t from, std::size_t to) {
    if (from == to || from >= FCount || to >= FCount) return;
    const int size = (*this)[from];
    Erase(from, 1);
    Insert(to, 1, size);
}

void TAxisSizes::Swap(std::size_t a, std::size_t b) {
    if (a >= FCount || b >= FCount) return;
    // a's size is read before the first Set overwrites it.
    const int sa = (*this)[a];
    Set(a, (*this)[b]);
    Set(b, sa);
}

// Overwrites from at, and values past the end are appended. at past the end is ignored. Equal
// neighbouring values become one run.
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
    if (delta == 0 || FBlocks.empty()) return;
    for (TBlock& block : FBlocks) {
        // No size of the block meets a limit: every one moves by delta.
        if (std::int64_t(block.Low) + delta > 0 && std::int64_t(block.High) + delta <= kMaxCellExtent) {
            block.Delta += delta;
            block.Low += delta;
            block.High += delta;
            block.Sum += std::int64_t(delta) * std::int64_t(block.Count);
            continue;
        }
        block.Materialize();
        std::size_t keep = 0;
        for (std::size_t j = 0; j < block.Runs.size(); ++j) {
            TRun run = block.Runs[j];
            const std::int64_t grown = std::int64_t(run.Size) + delta;
            if (grown > 0) run.Size = HoldExtent(grown);
            // Runs that grew and runs that stayed may meet at one size.
            if (keep > 0 && block.Runs[keep - 1].Size == run.Size) continue;
            block.Runs[keep++] = run;
        }
        block.Runs.resize(keep);
        block.ValidRuns = 0;
        block.Hint = 0;
        block.Rebound();
    }
    Invalidate(0);
    FHintBlock = 0;
    // Grown runs can now match across block edges, so every block is tidied.
    Tidy(0, FBlocks.size());
}

std::int64_t TAxisSizes::Pos(std::size_t edge) const {
    if (edge == 0 || FBlocks.empty()) return 0;
    UpdateBlocks();
    if (edge >= FCount) return FBlockPos.back() + FBlocks.back().Sum;
    const std::size_t b = BlockOf(edge);
    return FBlockPos[b] + FBlocks[b].Pos(edge - FBlockStart[b]);
}

// The last block whose first edge lies before (at or before) v holds the
// edge, or ends at it.
std::size_t TAxisSizes::LowerEdge(std::int64_t v) const {
    if (v <= 0) return 0;
    if (FBlocks.empty()) return 1;
    UpdateBlocks();
    // lower_bound less one gives the last block whose first pixel is below v. A v past the total
    // reaches the last block, whose Count + 1 becomes FCount + 1. An empty sequence answers 1, the
    // same past-the-end value.
    const std::size_t b = std::size_t(std::lower_bound(FBlockPos.begin(), FBlockPos.end(), v) - FBlockPos.begin()) - 1;
    const std::size_t edge = FBlocks[b].LowerEdge(v - FBlockPos[b]);
    return edge > FBlocks[b].Count ? FCount + 1 : FBlockStart[b] + edge;
}

std::size_t TAxisSizes::UpperEdge(std::int64_t v) const {
    if (v < 0) return 0;
    if (FBlocks.empty()) return 1;
    UpdateBlocks();
    const std::size_t b = std::size_t(std::upper_bound(FBlockPos.begin(), FBlockPos.end(), v) - FBlockPos.begin()) - 1;
    const std::size_t edge = FBlocks[b].UpperEdge(v - FBlockPos[b]);
    return edge > FBlocks[b].Count ? FCount + 1 : FBlockStart[b] + edge;
}

// Runs are compared with global starts, equal sizes joined across blocks, so the same sequence
// split into different blocks compares equal.
bool TAxisSizes::operator==(const TAxisSizes& other) const {
    if (FCount != other.FCount) return false;
    const auto runs = [](const TAxisSizes& sizes) {
        std::vector<std::pair<std::size_t, int>> out;
        std::size_t base = 0;
        for (const TBlock& block : sizes.FBlocks) {
            for (std::size_t j = 0; j < block.Runs.size(); ++j)
                if (out.empty() || out.back().second != block.SizeAt(j))
                    out.emplace_back(base + block.Runs[j].Start, block.SizeAt(j));
            base += block.Count;
        }
        return out;
    };
    return runs(*this) == runs(other);
}

}  // namespace cb::grid
