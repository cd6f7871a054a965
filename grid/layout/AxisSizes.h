#pragma once
// The widths of a grid's columns or the heights of its rows, as runs of
// equal sizes: a grid of forty million rows of one height holds one run.
//
// The runs are kept in blocks of at most kMaxRuns. Each block knows its
// count of sizes and its sum; the blocks' first indexes and positions are
// prefix sums, brought up to date from the first block that changed. Within
// a block each run knows its first index and position the same way. So a
// size, a position and the edge at a position cost O(log runs), and a
// change costs the runs of its block plus one pass over the blocks' sums
// (O(sqrt runs) for rows that all differ), whatever the count: hiding,
// moving or inserting a row of a grid of millions of rows of their own
// heights touches one block.
//
// A zoom (Grow) adds its step to a block's pending Delta when no size of
// the block meets a limit, so it costs one pass over the blocks.
// Loops that rewrite many sizes use the bulk members (Replace, Fill, resize)
// rather than one write per index. Sizes are not negative (the grid clamps
// them).
#include <cstddef>
#include <cstdint>
#include <initializer_list>
#include <utility>
#include <vector>

namespace cb::grid {

class TAxisSizes {
public:
    // A writable size: sizes[i] = v, sizes[i] = sizes[j].
    class TRef {
    public:
        TRef(TAxisSizes& sizes, std::size_t index) : FSizes(sizes), FIndex(index) {}
        TRef(const TRef&) = default;
        operator int() const { return std::as_const(FSizes)[FIndex]; }
        TRef& operator=(int size) {
            FSizes.Set(FIndex, size);
            return *this;
        }
        TRef& operator=(const TRef& other) { return *this = int(other); }

    private:
        TAxisSizes& FSizes;
        std::size_t FIndex;
    };

    TAxisSizes() = default;
    TAxisSizes(std::initializer_list<int> sizes);

    std::size_t size() const { return FCount; }
    bool empty() const { return FCount == 0; }
    // Runs held (for tests and benchmarks).
    std::size_t RunCount() const;

    int operator[](std::size_t index) const;
    TRef operator[](std::size_t index) { return {*this, index}; }
    void Set(std::size_t index, int size);

    // Grows with size, or drops the sizes from count on.
    void resize(std::size_t count, int size = 0);
    void push_back(int size) { resize(FCount + 1, size); }
    void reserve(std::size_t) {}  // runs grow as they are made
    // Every size becomes size.
    void Fill(int size) { assign(FCount, size); }
    void assign(std::size_t count, int size);
    void Insert(std::size_t at, std::size_t count, int size);
    void Erase(std::size_t at, std::size_t count);
    // Drops every index i whose gone[i] is set.
    void EraseMarked(const std::vector<std::uint8_t>& gone);
    // The size at from goes to to; the ones between shift by one towards from.
    void Move(std::size_t from, std::size_t to);
    void Swap(std::size_t a, std::size_t b);
    // sizes[at + i] = values[i] for every i.
    void Replace(std::size_t at, const std::vector<int>& values);
    // Every size s becomes s + delta where that is above 0 (held to the
    // largest a column or row can be); the others stay. O(blocks).
    void Grow(int delta);

    // Sum of the sizes before edge (0 .. size()).
    std::int64_t Pos(std::size_t edge) const;
    // The first edge whose position is at least v (above v), size() + 1 when
    // none is: lower_bound (upper_bound) over the size() + 1 edges.
    std::size_t LowerEdge(std::int64_t v) const;
    std::size_t UpperEdge(std::int64_t v) const;

    bool operator==(const TAxisSizes& other) const;

    // Runs in a block before it is split in two.
    static constexpr std::size_t kMaxRuns = 2048;

private:
    struct TRun {
        std::uint32_t Start;  // first index within the block; the run ends where the next starts
        int Size;             // without the block's Delta
    };
    struct TNewRun {
        std::size_t Count;
        int Size;
    };
    struct TBlock {
        std::vector<TRun> Runs;  // Runs[0].Start == 0; neighbours differ in size
        std::size_t Count = 0;
        std::int64_t Sum = 0;  // Delta included
        int Delta = 0;         // added to every size of the block (a zoom)
        // Bounds of the sizes, Delta included: no size lies outside them
        // (they may be loose after a removal).
        int Low = 0, High = 0;
        // Position of each run's first edge without Delta; the first
        // ValidRuns are current.
        mutable std::vector<std::int64_t> RunPos;
        mutable std::size_t ValidRuns = 0;
        // The run last found: paints, hit tests and loops look near it again.
        mutable std::size_t Hint = 0;

        std::size_t RunEnd(std::size_t run) const { return run + 1 < Runs.size() ? Runs[run + 1].Start : Count; }
        std::size_t RunOf(std::size_t index) const;
        int SizeAt(std::size_t run) const { return Runs[run].Size + Delta; }
        void Materialize();
        void Rebound();
        void Splice(std::size_t from, std::size_t to, const TNewRun* runs, std::size_t count);
        void UpdatePositions() const;
        std::int64_t RunStartPos(std::size_t run) const { return RunPos[run] + std::int64_t(Delta) * Runs[run].Start; }
        std::int64_t Pos(std::size_t edge) const;
        // Within the block, for 0 < v: the first edge at or above v (above
        // v), Count + 1 when none is.
        std::size_t LowerEdge(std::int64_t v) const;
        std::size_t UpperEdge(std::int64_t v) const;
        // The last run starting before v (at or before v when atOrBefore), from the hint on.
        std::size_t RunBefore(std::int64_t v, bool atOrBefore) const;
    };

    void UpdateBlocks() const;
    std::size_t BlockOf(std::size_t index) const;
    // Replaces the sizes [from, to) with the runs given.
    void Splice(std::size_t from, std::size_t to, const TNewRun* runs, std::size_t count);
    void Splice(std::size_t from, std::size_t to, TNewRun run) { Splice(from, to, &run, run.Count ? 1 : 0); }
    // Splits block b while it holds more than kMaxRuns; the last block made.
    std::size_t SplitLarge(std::size_t b);
    // Drops empty blocks, joins equal runs across the seams and small
    // neighbours, among blocks lo .. hi.
    void Tidy(std::size_t lo, std::size_t hi);
    void FromRuns(const std::vector<TNewRun>& runs);
    void Invalidate(std::size_t block) {
        if (block < FValidBlocks) FValidBlocks = block;
    }

    std::vector<TBlock> FBlocks;  // none empty
    std::size_t FCount = 0;
    // First index and position of each block; the first FValidBlocks are
    // current.
    mutable std::vector<std::size_t> FBlockStart;
    mutable std::vector<std::int64_t> FBlockPos;
    mutable std::size_t FValidBlocks = 0;
    mutable std::size_t FHintBlock = 0;
};

}  // namespace cb::grid
