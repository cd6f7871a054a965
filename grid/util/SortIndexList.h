#pragma once
// The columns a grid is sorted by, most significant first.
#include "grid/util/IntList.h"

namespace cb::grid {

// Column numbers; bit 31 marks a descending entry.
class TSortIndexList : public TIntList {
public:
    static constexpr unsigned kDescending = 0x80000000u;
    static int Column(int entry) { return int(unsigned(entry) & ~kDescending); }
    static bool Descending(int entry) { return unsigned(entry) & kDescending; }
    // Position of a column in the list, -1 when absent.
    int FindIndex(int col) const;
    // Appends a column; a column below 0, which an entry cannot hold, raises
    // EExtGridError and the list stays as it was.
    void AddIndex(int col, bool ascending);
    // Flips the direction of the column's first entry; nothing when absent.
    void ToggleIndex(int col);
};

}  // namespace cb::grid
