#pragma once
// One direction of the grid's layout: the sizes of its columns (or rows),
// kept as runs (TAxisSizes), so positions, hit tests and visible ranges cost
// O(log runs) and a row of the default height costs nothing. The grid keeps
// one for columns and one for rows and runs the same code on both.
#include "grid/layout/AxisSizes.h"

#include <algorithm>
#include <cstdint>

namespace cb::grid {

enum class TGridAxisKind {
    Cols,
    Rows
};

class TGridAxis {
public:
    TAxisSizes Sizes;  // width of each column (height of each row)

    int Count() const { return int(Sizes.size()); }
    // Edge of index i (clamped to 0 .. Count()); Pos holds it to an int.
    std::int64_t Edge(int i) const { return Sizes.Pos(std::size_t(std::clamp(i, 0, Count()))); }
    int Pos(int i) const;
    // The index in [from, to) whose span holds v, or -1.
    int IndexAt(std::int64_t v, int from, int to) const;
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
    int EndBefore(int from, std::int64_t origin, int limit) const;

private:
    // The first edge (in from .. to) at or above v, or above v.
    int Lower(std::int64_t v, int from, int to) const;
    int Upper(std::int64_t v, int from, int to) const;
};

}  // namespace cb::grid
