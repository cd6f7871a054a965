#pragma once
// One direction of the grid's layout: the sizes of its columns (or rows)
// and their prefix sums, so positions, hit tests and visible ranges cost
// O(log n). The grid keeps one for columns and one for rows and runs the
// same code on both. The sums are brought up to date from the first size
// that changed, so adding a row at the end costs that row.
#include "grid/util/RowAllocator.h"

#include <cstddef>
#include <vector>

namespace cb::grid {

// Sizes or positions, one per column or row (arrays of a large grid's rows
// are mapped with huge-page advice).
using TGridSizes = std::vector<int, TLargeAllocator<int>>;

enum class TGridAxisKind {
    Cols,
    Rows
};

class TGridAxis {
public:
    TGridSizes Sizes;  // width of each column (height of each row)

    int Count() const { return int(Sizes.size()); }
    // Call after Sizes changed.
    void Invalidate() { FValidEdges = 0; }
    // Call after the sizes from index on changed, were added or removed: the
    // edges before it stay.
    void InvalidateFrom(int index) {
        if (index < 0) index = 0;
        if (std::size_t(index) + 1 < FValidEdges) FValidEdges = std::size_t(index) + 1;
    }
    // Left edge of each index, and the far edge at [Count()].
    const TGridSizes& Positions() const;
    // Edge of index i (clamped to 0 .. Count()).
    int Pos(int i) const;
    // The index in [from, to) whose span holds v, or -1.
    int IndexAt(int v, int from, int to) const;
    // Indexes from first that fit fully into avail pixels; at least 1 while
    // first is an index.
    int VisibleCount(int first, int avail) const;
    // The largest first scrollable index that still fills avail pixels
    // (fixed .. Count() - 1).
    int MaxFirst(int fixed, int avail) const;
    // The first index, from first on, that shows all of index within avail
    // pixels; index itself when it is larger than avail.
    int FirstShowing(int first, int index, int avail) const;
    // The first index from from on whose edge lies at or beyond limit, with
    // from's edge at origin (exclusive end of what reaches limit).
    int EndBefore(int from, int origin, int limit) const;

private:
    mutable TGridSizes FPositions;
    // Leading entries of FPositions that hold the sums of the sizes now.
    mutable std::size_t FValidEdges = 0;
};

}  // namespace cb::grid
