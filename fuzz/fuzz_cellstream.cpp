// The grid's own clipboard format: any bytes pasted into a grid either fail
// with nothing of the grid changed, or paste, and what was pasted copies
// and pastes again into another grid to the same texts. The first byte
// picks where the paste lands and whether the grid may grow.
// Built with Qt, then:
//   ./fuzz_cellstream corpus_cellstream /work/main/fuzz/seeds/cellstream -max_total_time=600 -rss_limit_mb=2048 -timeout=5
#include "fuzz/FuzzApplication.h"
#include "grid/ExtStringGrid.h"
#include "grid/data/CellStream.h"

#include <cstdint>
#include <cstdlib>
#include <string>

using namespace cb::grid;

namespace {

constexpr int kCols = 4, kRows = 4;

bool Untouched(const TExtStringGrid& grid) {
    if (grid.ColCount() != kCols || grid.RowCount() != kRows) return false;
    for (int c = 0; c < kCols; ++c)
        for (int r = 0; r < kRows; ++r)
            if (grid.Cells(c, r) != "k" + std::to_string(c) + std::to_string(r) || grid.CellHasProperties(c, r))
                return false;
    return true;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size == 0) return 0;
    const std::uint8_t mode = data[0];
    const std::string_view payload(reinterpret_cast<const char*>(data) + 1, size - 1);
    TExtStringGrid grid;
    grid.SetColCount(kCols);
    grid.SetRowCount(kRows);
    for (int c = 0; c < kCols; ++c)
        for (int r = 0; r < kRows; ++r) grid.SetCells(c, r, "k" + std::to_string(c) + std::to_string(r));
    const int col = mode & 3, row = (mode >> 2) & 3;
    const bool grow = mode & 0x10;
    TCellStreamHeader h;
    try {
        h = ReadCellStream(grid, col, row, payload, grow, grow);
    } catch (const ECellStreamError&) {
        if (!Untouched(grid)) std::abort();  // a refused paste changed the grid
        return 0;
    }
    // The pasted block copies and pastes again to the same texts.
    const int left = h.FullGrid ? 0 : col, top = h.FullGrid ? 0 : row;
    const int right = std::min(left + h.Cols, grid.ColCount()) - 1;
    const int bottom = std::min(top + h.Rows, grid.RowCount()) - 1;
    if (right < left || bottom < top) return 0;
    const std::string copy = WriteCellStream(grid, {left, top, right, bottom}, 7);
    TExtStringGrid again;
    ReadCellStream(again, 0, 0, copy, true, true);
    for (int c = left; c <= right; ++c)
        for (int r = top; r <= bottom; ++r)
            if (grid.GetCellText(c, r) != again.GetCellText(c - left, r - top)) std::abort();
    return 0;
}
