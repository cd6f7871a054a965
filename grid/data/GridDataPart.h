#pragma once
// The grid's data part: header clicks sort, the clipboard keys copy, cut
// and paste, the selection's resize handle copies on the press and fills
// on the release, and the grid's CSV import (a dropped ".csv" file) reads
// the file. It reaches the grid through its public interface and keeps the
// clipboard's state.
#include "grid/GridPart.h"
#include "grid/data/GridClipboard.h"
#include "grid/data/GridSort.h"

namespace cb::grid {

class TGridDataPart : public TGridPart {
public:
    explicit TGridDataPart(TExtStringGrid& grid);

    TGridClipboard& Clipboard() { return FClipboard; }

    // The steps of a header-click sort on a column (Shift: index mode adds
    // or toggles the column).
    void ClickSort(int col, bool shift);
    bool ImportCSV(const std::string& fileName, bool append) override;
    bool Sort(TGridSortKind kind) override;

    bool KeyPress(QKeyEvent& event) override;
    bool MousePress(QMouseEvent& event) override;
    bool MouseMove(QMouseEvent& event) override;
    bool MouseRelease(QMouseEvent& event) override;
    void MouseReleased(QMouseEvent& event) override;

private:
    TExtStringGrid& FGrid;  // owner
    TGridClipboard FClipboard;
    TGridCoord FPress{-1, -1};
    // Dragging the selection's resize handle: the block copied and its
    // top-left cell.
    bool FFilling = false;
    TGridCoord FFillFrom{-1, -1};
    // What the release does after the grid's own handling of it (OnClick,
    // OnMouseUp): fill the dragged block, or sort by a header (-1: none).
    bool FFillOnReleased = false;
    int FSortOnReleased = -1;
    bool FSortShift = false;
};

}  // namespace cb::grid
