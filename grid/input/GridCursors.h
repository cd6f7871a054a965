#pragma once
// The grid's own mouse cursors: arrows that point at what a press selects.
#include <QCursor>

namespace cb::grid {

// Codes of the grid's cursors, above every Qt::CursorShape value: the input
// code passes them where it passes a Qt::CursorShape.
enum TGridCursor : int {
    gcColumnHeader = 100,  // a whole column (points down)
    gcRowHeader,           // a whole row (points right)
    gcSelectAll,           // everything, or the selection's resize handle
    // Panning with the middle button: the way the grid moves.
    gcPanDown,
    gcPanLeft,
    gcPanRight,
    gcPanUp,
    gcPanUpRight,
    gcPanUpLeft,
    gcPanDownRight,
    gcPanDownLeft
};

// The panning cursor for a horizontal and a vertical direction (-1, 0 or
// 1 each; down and right are 1); Qt::SizeAllCursor when the grid stands.
int PanCursor(int dx, int dy);

// The cursor of a code: a Qt::CursorShape or a TGridCursor.
QCursor GridCursor(int code);

}  // namespace cb::grid
