#pragma once
// The act of a handler in the grid's lifetime tables: it frees the grid, or
// empties it to one cell, and counts its calls.
#include "tests/common/DeferredDeletes.h"

#include <functional>

namespace cb::grid::test {

template <class TGrid>
std::function<void()> FreeOrEmpty(TGrid* grid, bool free, int& calls) {
    return [grid, free, &calls] {
        ++calls;
        if (free) {
            delete grid;
        } else {
            grid->SetColCount(1);
            grid->SetRowCount(1);
        }
    };
}

}  // namespace cb::grid::test
