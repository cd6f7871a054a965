// TGridAccess: the grid's private data, reached for the parts and tests.
#include "grid/GridAccess.h"

#include "grid/ExtStringGridPrivate.h"

namespace cb::grid {

void TGridAccess::EditorLook(TExtStringGrid& grid, int realCol, int row, cb::gfx::TBrush& brush, cb::gfx::TFont& font) {
    // The state stays 0 and the three flags false, so the selected or focused look is never asked
    // for; the alignments are only outputs and are dropped.
    TGridDrawState state = 0;
    TAlignment h = taLeftJustify;
    TVAlignment v = vtaTop;
    grid.GetCellAppearance(realCol, row, state, false, false, false, brush, font, h, v);
}

void TGridAccess::ReportEditError(TExtStringGrid& grid, const std::exception& error) {
    grid.ReportError(error);
}

void TGridAccess::ToolkitPressKeepingSelection(TExtStringGrid& grid, QMouseEvent& event) {
    const TGridRect s = grid.Selection();
    // The base press may start range selecting. Resetting the state to gsNormal stops that, and
    // the saved selection replaces whatever the press chose.
    grid.BaseMousePress(&event);
    grid.SetGridState(gsNormal);
    grid.SetSelection(s);
}

int& TGridAccess::SortTrackedRow(TExtStringGrid& grid) {
    return grid.FD->SortTrackedRow;
}

TGridSelection& TGridAccess::Selection(TExtStringGrid& grid) {
    return grid.FD->Selection;
}

TGridMouse& TGridAccess::Mouse(TExtStringGrid& grid) {
    return grid.FD->Mouse;
}

int TGridAccess::TimerId(const TExtStringGrid& grid, bool panning) {
    // Picks which of the two timers is asked for its id.
    return panning ? grid.FD->Input.PanTimer.timerId() : grid.FD->Input.GridTimer.timerId();
}

}  // namespace cb::grid
