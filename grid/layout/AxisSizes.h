#pragma once
// The widths of a grid's columns or the heights of its rows, as runs of
// equal sizes: a grid of forty million rows of one height holds one run.
// Each run knows the position of its first edge (the sum of the sizes
// before it, brought up to date from the first run that changed), so a
// size, a position and the edge at a position cost O(log runs).
//
// A change splices the runs: O(runs) at worst (the starts after it shift),
// O(1) amortised at the end. Loops that rewrite many sizes use the bulk
// members (Replace, Fill, resize) rather than one write per index.
// Sizes are not negative (the grid clamps them).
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
    std::size_t RunCount() const { return FRuns.size(); }

    int operator[](std::size_t index) const { return FRuns[RunOf(index)].Size; }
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
    // largest a column or row can be); the others stay. O(runs).
    void Grow(int delta);

    // Sum of the sizes before edge (0 .. size()).
    std::int64_t Pos(std::size_t edge) const;
    // The first edge whose position is at least v (above v), size() + 1 when
    // none is: lower_bound (upper_bound) over the size() + 1 edges.
    std::size_t LowerEdge(std::int64_t v) const;
    std::size_t UpperEdge(std::int64_t v) const;

    bool operator==(const TAxisSizes& other) const { return FCount == other.FCount && FRuns == other.FRuns; }

private:
    struct TRun {
        std::uint32_t Start;  // first index; the run ends where the next starts
        int Size;
        bool operator==(const TRun&) const = default;
    };
    struct TNewRun {
        std::size_t Count;
        int Size;
    };

    std::size_t RunOf(std::size_t index) const;
    // The last run whose first edge lies before v (at or before v with at).
    std::size_t RunBefore(std::int64_t v, bool at) const;
    std::size_t RunEnd(std::size_t run) const { return run + 1 < FRuns.size() ? FRuns[run + 1].Start : FCount; }
    // Replaces the sizes [from, to) with the runs given.
    void Splice(std::size_t from, std::size_t to, const TNewRun* runs, std::size_t count);
    void Splice(std::size_t from, std::size_t to, TNewRun run) { Splice(from, to, &run, run.Count ? 1 : 0); }
    void UpdatePositions() const;

    std::vector<TRun> FRuns;  // FRuns[0].Start == 0; neighbours differ in size
    std::size_t FCount = 0;
    // Position of each run's first edge; the first FValidRuns are current.
    mutable std::vector<std::int64_t> FRunPos;
    mutable std::size_t FValidRuns = 0;
    mutable std::int64_t FTotal = 0;  // the far edge, with the positions
    // The run last found: paints, hit tests and loops look near it again.
    mutable std::size_t FHint = 0;
};

}  // namespace cb::grid
