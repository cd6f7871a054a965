#pragma once
// TGridAccess: the one way to what the grid keeps from its callers. The
// edit part (grid/edit) takes an editor's look and reports its errors
// through it, the data part (grid/data) keeps the row a sort follows, and
// the grid's own tests look through it at the objects behind the grid's
// selection and mouse members. Callers use TExtStringGrid's public
// members; the parts use those and this.
#include "platform/gfx/GdiObjects.h"

#include <exception>

class QMouseEvent;

namespace cb::grid {

class TExtStringGrid;
class TGridMouse;
class TGridSelection;

class TGridAccess {
public:
    // The colour and font an editor over the cell takes (no selection look).
    static void EditorLook(TExtStringGrid& grid, int realCol, int row, cb::gfx::TBrush& brush, cb::gfx::TFont& font);
    // Reports an error raised while an editor ended, as the grid reports a
    // part's errors (none escapes an event).
    static void ReportEditError(TExtStringGrid& grid, const std::exception& error);
    // The toolkit's handling of a left press (OnMouseDown; it may free the
    // grid), the selection and the grid's state put back after it (the
    // selection's resize handle).
    static void ToolkitPressKeepingSelection(TExtStringGrid& grid, QMouseEvent& event);
    // The row a sort follows: set before the rows move, read after; the
    // grid's row exchanges move it with its row.
    static int& SortTrackedRow(TExtStringGrid& grid);
    // The disjunct selections' marks (selection/GridSelection.h).
    static TGridSelection& Selection(TExtStringGrid& grid);
    // What lies under a point, the cursor and the hints (input/GridMouse.h).
    static TGridMouse& Mouse(TExtStringGrid& grid);
    // The id the ticks of the grid's hover and blink timer (of the panning
    // timer with panning) arrive with; 0 while it does not run.
    static int TimerId(const TExtStringGrid& grid, bool panning);
};

}  // namespace cb::grid
