/*
 * Stores each sort column with its direction in one int, bit kDescending marking descending
 * entries; lookups compare columns with that bit stripped.
 */
#include "grid/util/SortIndexList.h"

#include "grid/util/GridTypes.h"

#include <string>

namespace cb::grid {

void TSortIndexList::AddIndex(int col, bool ascending) {
    if (col < 0) throw EExtGridError("Sort index column " + std::to_string(col) + " is not a column");
    AddValue(ascending ? col : int(unsigned(col) | kDescending));
}

int TSortIndexList::FindIndex(int col) const {
    for (size_t i = 0; i < FItems.size(); ++i)
        if (Column(FItems[i]) == col) return int(i);
    return -1;
}

void TSortIndexList::ToggleIndex(int col) {
    int i = FindIndex(col);
    // XOR flips only the direction bit, and only of the first entry FindIndex finds.
    if (i >= 0) SetItem(i, int(unsigned(FItems[size_t(i)]) ^ kDescending));
}

}  // namespace cb::grid
