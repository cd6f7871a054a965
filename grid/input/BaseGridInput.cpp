// TBaseGrid: the toolkit's mouse, keyboard, wheel and focus handling: range
// selection, sizing and moving by mouse, the control drag, key movement.
#include "grid/BaseGrid.h"
#include "grid/rows/MergedColumns.h"
#include "platform/rtl/Event.h"

#include <QApplication>
#include <QCursor>
#include <QDrag>
#include <QKeyEvent>
#include <QMimeData>
#include <QMouseEvent>
#include <QPainter>
#include <QPixmap>
#include <QTimerEvent>
#include <QWheelEvent>

#include <algorithm>
#include <cstdlib>
#include <vector>

namespace cb::grid {

// ---------------------------------------------------------------------------
// Qt's events

void TBaseGrid::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    // The scroll bars are recomputed after the base class has taken the new size.
    UpdateScrollBars();
}

// The grids in a mouse gesture now, innermost last (only compared, never
// read: a grid freed by a handler is still found by its address).
namespace {
std::vector<const TBaseGrid*>& Gestures() {
    // Each thread has its own stack, so a grid in a gesture on one thread is not seen on another.
    static thread_local std::vector<const TBaseGrid*> gestures;
    return gestures;
}
}  // namespace

bool TBaseGrid::event(QEvent* event) {
    return TakeEvent(event, [&] { return QWidget::event(event); });
}

void TBaseGrid::EnterGesture(const TBaseGrid* grid) {
    Gestures().push_back(grid);
}

void TBaseGrid::LeaveGesture(const TBaseGrid* grid) {
    // Searching from the back removes only the innermost entry for this grid, so an outer, nested
    // gesture of the same grid stays recorded; std::next(it).base() is the forward iterator to
    // that same element.
    auto& g = Gestures();
    const auto it = std::find(g.rbegin(), g.rend(), grid);
    if (it != g.rend()) g.erase(std::next(it).base());
}

bool TBaseGrid::InGesture(const TBaseGrid* grid) {
    const auto& g = Gestures();
    return std::find(g.begin(), g.end(), grid) != g.end();
}

void TBaseGrid::mousePressEvent(QMouseEvent* event) {
    Gesture(this, [&] { BaseMousePress(event); });
}

void TBaseGrid::mouseMoveEvent(QMouseEvent* event) {
    Gesture(this, [&] { BaseMouseMove(event); });
}

void TBaseGrid::mouseReleaseEvent(QMouseEvent* event) {
    Gesture(this, [&] { BaseMouseRelease(event); });
}

void TBaseGrid::mouseDoubleClickEvent(QMouseEvent* event) {
    Gesture(this, [&] { BaseMouseDoubleClick(event); });
}

void TBaseGrid::BaseMousePress(QMouseEvent* event) {
    // A grid whose focus policy is NoFocus is not focused by a press. FClicked is armed only by
    // the left button, and FLastPress is kept so that BeginDrag can measure from it.
    if (focusPolicy() != Qt::NoFocus) setFocus(Qt::MouseFocusReason);
    FClicked = event->button() == Qt::LeftButton;
    FLastPress = event->position().toPoint();
    MouseDown(event->button(), event->modifiers(), int(event->position().x()), int(event->position().y()));
}

void TBaseGrid::BaseMouseMove(QMouseEvent* event) {
    const int x = int(event->position().x());
    const int y = int(event->position().y());
    // While a drag is pending, a move with the left button up drops the pending drag and is
    // handled as a normal move. With the button held, the move is swallowed, and leaving the
    // threshold on either axis starts the drag: threshold 4, start (10,10), mouse at (15,11) gives
    // 5 > 4.
    if (FDragPending) {
        if (!(event->buttons() & Qt::LeftButton)) {
            FDragPending = false;
        } else {
            if (std::abs(x - FDragStart.x()) > FDragThreshold || std::abs(y - FDragStart.y()) > FDragThreshold)
                StartControlDrag();
            return;
        }
    }
    MouseMove(event->modifiers(), x, y);
}

void TBaseGrid::BaseMouseRelease(QMouseEvent* event) {
    // Click fires only if a left press armed FClicked and nothing disarmed it in between, such as
    // a double click or a drag start.
    FDragPending = false;
    if (event->button() == Qt::LeftButton && FClicked) Click();
    FClicked = false;
    MouseUp(event->button(), event->modifiers(), int(event->position().x()), int(event->position().y()));
}

void TBaseGrid::BaseMouseDoubleClick(QMouseEvent* event) {
    // Disarming FClicked keeps the release after a double click from firing Click. The second
    // press still runs MouseDown, so selecting and sizing start as for a single press.
    FClicked = false;
    if (event->button() == Qt::LeftButton) DblClick();
    MouseDown(event->button(), event->modifiers(), int(event->position().x()), int(event->position().y()));
}

void TBaseGrid::keyPressEvent(QKeyEvent* event) {
    Gesture(this, [&] {
        int key = event->key();
        Fire(OnKeyDown, this, key, event->modifiers());
        // The grid moves only if key is still nonzero once OnKeyDown has run.
        if (key) KeyDown(key, event->modifiers());
    });
}

void TBaseGrid::keyReleaseEvent(QKeyEvent* event) {
    int key = event->key();
    // A key release does nothing in the grid beyond OnKeyUp.
    if (OnKeyUp) cb::rtl::CallOut(OnKeyUp, this, key, event->modifiers());
}

// A handler that frees the grid ends the focus change there (Fire).
void TBaseGrid::focusInEvent(QFocusEvent* event) {
    Gesture(this, [&] {
        QWidget::focusInEvent(event);
        // The current cell is repainted so that its focus drawing follows the change, before
        // OnEnter fires.
        InvalidateCellArea(FCol, FRow);
        Fire(OnEnter, this);
    });
}

void TBaseGrid::focusOutEvent(QFocusEvent* event) {
    Gesture(this, [&] {
        QWidget::focusOutEvent(event);
        InvalidateCellArea(FCol, FRow);
        Fire(OnExit, this);
    });
}

// ---------------------------------------------------------------------------
// Mouse

void TBaseGrid::SetGridState(TGridState state) {
    // Leaving a sizing state repaints the whole grid so that the XOR sizing line disappears.
    if (FGridState == state) return;
    const bool repaintLine = FGridState == gsColSizing || FGridState == gsRowSizing;
    FGridState = state;
    if (repaintLine) update();
}

void TBaseGrid::CalcSizingState(int x, int y, TGridState& state, int& index, int& sizingPos, int& sizingOfs) {
    state = gsNormal;
    index = -1;
    const TGridCoord c = MouseCoord(x, y);
    // A point outside every cell can start no sizing.
    if (c.X < 0) return;
    // Column edges are taken in the fixed rows, row edges in the fixed columns.
    if ((FOptions & goColSizing) && c.Y < FixedRows()) {
        // Both the cell under the mouse and its left neighbour are tried, so the zone reaches
        // either side of the edge. A zero-width neighbour, such as a hidden column, is skipped so
        // that the edge of the visible column wins.
        for (int col : {c.X, c.X - 1}) {
            if (col < 0) continue;
            const TRect r = GetPlainCellRect(col, c.Y);
            if (r.Right <= r.Left && col != c.X) continue;
            if (InSizingZone(x, r.Right)) {
                state = gsColSizing;
                index = col;
                sizingPos = x;
                // The offset keeps the grab point's distance from the true edge. Pressing at x 202
                // on an edge at 200 gives 2, which MouseUp subtracts again.
                sizingOfs = x - r.Right;
                return;
            }
        }
    }
    if ((FOptions & goRowSizing) && c.X < FixedCols()) {
        for (int row : {c.Y, c.Y - 1}) {
            if (row < 0) continue;
            const TRect r = GetPlainCellRect(c.X, row);
            if (InSizingZone(y, r.Bottom)) {
                state = gsRowSizing;
                index = row;
                sizingPos = y;
                sizingOfs = y - r.Bottom;
                return;
            }
        }
    }
}

void TBaseGrid::MouseDown(Qt::MouseButton button, Qt::KeyboardModifiers shift, int x, int y) {
    if (button == Qt::LeftButton) {
        TGridState state = gsNormal;
        int index = -1;
        int pos = 0;
        int ofs = 0;
        CalcSizingState(x, y, state, index, pos, ofs);
        // Sizing wins over moving, and moving over selecting. Columns move from the fixed rows
        // outside the fixed columns, rows from the fixed columns outside the fixed rows, and the
        // selection starts only in scrolling cells.
        if (state != gsNormal) {
            FSizingIndex = index;
            FSizingPos = pos;
            FSizingOfs = ofs;
            SetGridState(state);
            update();
        } else {
            const TGridCoord c = MouseCoord(x, y);
            if (c.X >= 0) {
                if ((FOptions & goColMoving) && c.Y < FixedRows() && c.X >= FixedCols()) {
                    FMoveIndex = c.X;
                    FMoveTarget = c.X;
                    SetGridState(gsColMoving);
                } else if ((FOptions & goRowMoving) && c.X < FixedCols() && c.Y >= FixedRows()) {
                    FMoveIndex = c.Y;
                    FMoveTarget = c.Y;
                    SetGridState(gsRowMoving);
                } else if (c.X >= FixedCols() && c.Y >= FixedRows()) {
                    // Shift extends the selection only when goRangeSelect is set. Otherwise the
                    // press starts a new selection at the cell.
                    const bool extend = (shift & Qt::ShiftModifier) && (FOptions & goRangeSelect);
                    FocusCell(c.X, c.Y, !extend);
                    SetGridState(gsSelecting);
                }
            }
        }
    }
    // OnMouseDown fires for every button, whether or not a state started.
    Fire(OnMouseDown, this, button, shift, x, y);
}

void TBaseGrid::MouseMove(Qt::KeyboardModifiers shift, int x, int y) {
    if (FGridState == gsSelecting || FGridState == gsColMoving || FGridState == gsRowMoving) {
        // Beyond the scrolled cells the grid scrolls on its own.
        const TRect area = CellArea();
        // The timer starts only once per excursion outside the cell area, with ticks every 60 ms,
        // and it stops as soon as the mouse is back inside.
        const bool outside = x < FixedWidth() || y < FixedHeight() || x >= area.Right || y >= area.Bottom;
        FAutoScrollPoint = QPoint(x, y);
        if (outside && !FAutoScrollTimer.isActive())
            FAutoScrollTimer.start(60, this);
        else if (!outside)
            FAutoScrollTimer.stop();
    }
    switch (FGridState) {
    case gsSelecting: {
        TGridCoord c = MouseCoord(x, y);
        // Dragging over scrolling cells extends the selection from its anchor, and only when the
        // cell under the mouse differs from the current one.
        if (c.X >= FixedCols() && c.Y >= FixedRows() && (c.X != FCol || c.Y != FRow)) FocusCell(c.X, c.Y, false);
        break;
    }
    case gsColSizing:
    case gsRowSizing: {
        // Sizing only tracks the line's position here; the new size is applied on release.
        const int pos = FGridState == gsColSizing ? x : y;
        if (pos != FSizingPos) {
            FSizingPos = pos;
            update();
        }
        break;
    }
    case gsColMoving:
    case gsRowMoving: {
        TGridCoord c = MouseCoord(x, y);
        // Over fixed cells the target keeps its last value; the move itself happens on release.
        if (FGridState == gsColMoving && c.X >= FixedCols()) FMoveTarget = c.X;
        if (FGridState == gsRowMoving && c.Y >= FixedRows()) FMoveTarget = c.Y;
        break;
    }
    default:
        break;
    }
    Fire(OnMouseMove, this, shift, x, y);
}

void TBaseGrid::MouseUp(Qt::MouseButton button, Qt::KeyboardModifiers shift, int x, int y) {
    // The autoscroll timer stops on the release of any button.
    FAutoScrollTimer.stop();
    if (button == Qt::LeftButton) {
        const TGridState state = FGridState;
        // The state goes back to normal before the size is applied, so the repaint erases the
        // sizing line.
        SetGridState(gsNormal);
        if (state == gsColSizing && FSizingIndex >= 0 && FSizingIndex < ColCount()) {
            const TRect r = GetPlainCellRect(FSizingIndex, 0);
            // For example, a column whose left edge is at 100, released at 250 with an offset of
            // 2, gets a width of 148. Widths and heights never drop below 1, and ColumnSized runs
            // even when the width is unchanged.
            const int width = std::max(FSizingPos - FSizingOfs - r.Left, 1);
            if (width != ColWidths(FSizingIndex)) SetColWidths(FSizingIndex, width);
            ColumnSized(FSizingIndex);
        } else if (state == gsRowSizing && FSizingIndex >= 0 && FSizingIndex < RowCount()) {
            const TRect r = GetPlainCellRect(0, FSizingIndex);
            const int height = std::max(FSizingPos - FSizingOfs - r.Top, 1);
            if (height != RowHeights(FSizingIndex)) SetRowHeights(FSizingIndex, height);
            RowSized(FSizingIndex);
        } else if (state == gsColMoving && FMoveTarget != FMoveIndex && FMoveTarget >= 0) {
            MoveColumn(FMoveIndex, FMoveTarget);
        } else if (state == gsRowMoving && FMoveTarget != FMoveIndex && FMoveTarget >= 0) {
            MoveRow(FMoveIndex, FMoveTarget);
        }
        FSizingIndex = -1;
        FMoveIndex = FMoveTarget = -1;
    }
    Fire(OnMouseUp, this, button, shift, x, y);
}

void TBaseGrid::timerEvent(QTimerEvent* event) {
    if (event->timerId() == FAutoScrollTimer.timerId())
        Gesture(this, [&] { AutoScrollTick(); });
    else
        QWidget::timerEvent(event);
}

void TBaseGrid::AutoScrollTick() {
    const bool selecting = FGridState == gsSelecting;
    // The timer stops itself once no selecting or moving is under way, or once the left button is
    // up, which also covers a release made outside the grid.
    if ((!selecting && FGridState != gsColMoving && FGridState != gsRowMoving) ||
        !(QApplication::mouseButtons() & Qt::LeftButton)) {
        FAutoScrollTimer.stop();
        return;
    }
    const TRect area = CellArea();
    const int x = FAutoScrollPoint.x();
    const int y = FAutoScrollPoint.y();
    // The direction comes from the last point recorded by MouseMove: -1 over the fixed area, +1
    // beyond the cell area, and 0 in between.
    const int dx = x < FixedWidth() ? -1 : x >= area.Right ? 1 : 0;
    const int dy = y < FixedHeight() ? -1 : y >= area.Bottom ? 1 : 0;
    if (!selecting) {
        // Moving: only the view scrolls.
        if (FGridState != gsRowMoving && dx)
            SetLeftCol(std::clamp(FLeftCol + dx, FixedCols(), MaxFirst(TGridAxisKind::Cols)));
        if (FGridState != gsColMoving && dy)
            SetTopRow(std::clamp(FTopRow + dy, FixedRows(), MaxFirst(TGridAxisKind::Rows)));
        return;
    }
    // Selecting: the selection grows by a column or row towards the mouse.
    const int col = std::clamp(FCol + dx, FixedCols(), ColCount() - 1);
    const int row = std::clamp(FRow + dy, FixedRows(), RowCount() - 1);
    if (col != FCol || row != FRow) FocusCell(col, row, false);
}

void TBaseGrid::Click() {
    Fire(OnClick, this);
}

void TBaseGrid::DblClick() {
    Fire(OnDblClick, this);
}

void TBaseGrid::PaintSizingLine(QPainter& painter) {
    if (FGridState != gsColSizing && FGridState != gsRowSizing) return;
    QPen pen(Qt::black, 1, Qt::DotLine);
    painter.setPen(pen);
    // The XOR dotted line is erased by drawing it again in the same place.
    painter.setCompositionMode(QPainter::RasterOp_SourceXorDestination);
    if (FGridState == gsColSizing)
        painter.drawLine(FSizingPos, 0, FSizingPos, height());
    else
        painter.drawLine(0, FSizingPos, width(), FSizingPos);
}

// ---------------------------------------------------------------------------
// Moving columns and rows

void TBaseGrid::MoveColumn(int from, int to) {
    // Equal or out-of-range indexes leave the columns unchanged.
    if (from == to || from < 0 || to < 0 || from >= ColCount() || to >= ColCount()) return;
    // A merged range would be torn apart: such columns stay where they are.
    // The rows out of view move their cells too.
    const int lo = std::min(from, to);
    const int hi = std::max(from, to);
    bool torn = false;
    // The move is refused if any row, stored or out of view, reports a merged range across the
    // span between the two columns.
    for (const TGridRow& row : FRows) torn = torn || RowMergedAcross(row, lo, hi);
    VisitRowsOutOfView([&](TGridRow& row, int) { torn = torn || RowMergedAcross(row, lo, hi); });
    if (torn) return;
    BeforeStorageChange();
    // The cells of every row and the column widths move together, inside the BeforeStorageChange
    // and StorageMoved pair, before ColumnMoved runs.
    for (auto& row : FRows) row.Move(from, to);
    VisitRowsOutOfView([&](TGridRow& row, int) { row.Move(from, to); });
    FColAxis.Sizes.Move(size_t(from), size_t(to));
    StorageMoved();
    ColumnMoved(from, to);
    InvalidateGrid();
}

void TBaseGrid::MoveRow(int from, int to) {
    // Unlike columns, rows are moved without a check for merged ranges.
    if (from == to || from < 0 || to < 0 || from >= RowCount() || to >= RowCount()) return;
    BeforeStorageChange();
    ShiftRow(from, to);
    RowMoved(from, to);
    InvalidateGrid();
}

// The hooks do nothing here.
void TBaseGrid::ColumnMoved(int, int) {}

void TBaseGrid::RowMoved(int, int) {}

// ---------------------------------------------------------------------------
// The control drag

void TBaseGrid::BeginDrag(bool immediate, int threshold) {
    // A second request during a drag is ignored.
    if (FDragging) return;
    // Measured from the press that led here.
    FDragStart = QApplication::mouseButtons() == Qt::NoButton && !FClicked ? mapFromGlobal(QCursor::pos()) : FLastPress;
    // A negative threshold means the platform's start-drag distance. Unless immediate is set,
    // BaseMouseMove starts the drag once the threshold is passed.
    FDragThreshold = threshold < 0 ? QApplication::startDragDistance() : threshold;
    FDragPending = true;
    if (immediate) StartControlDrag();
}

void TBaseGrid::StartControlDrag() {
    FDragPending = false;
    if (FDragging) return;
    // The drag ends any selecting, sizing or moving state.
    SetGridState(gsNormal);
    // The release that ends a drag is no click.
    FClicked = false;
    std::unique_ptr<QMimeData> data;
    if (OnStartDrag) cb::rtl::CallOut(OnStartDrag, this, data);
    Qt::DropAction action = Qt::IgnoreAction;
    // Without data from OnStartDrag no drag runs, yet OnEndDrag still fires, with IgnoreAction.
    if (data) {
        FDragging = true;
        cb::desktop::TWidgetAlive<TBaseGrid> self(this);
        action = ExecDrag(data.release(), Qt::CopyAction | Qt::MoveAction, Qt::MoveAction);
        // The drag runs a nested event loop. If the grid is gone afterwards, nothing more touches
        // it, and OnEndDrag is not fired.
        if (!self) return;
        FDragging = false;
    }
    if (OnEndDrag) cb::rtl::CallOut(OnEndDrag, this, action);
}

void TBaseGrid::SetDragPixmap(const QPixmap& pixmap) {
    // The pixmap serves only the next drag, because ExecDrag resets it.
    FDragPixmap = std::make_unique<QPixmap>(pixmap);
}

Qt::DropAction TBaseGrid::ExecDrag(QMimeData* data, Qt::DropActions actions, Qt::DropAction defaultAction) {
    // Qt frees the drag object when the drag is over.
    auto* drag = new QDrag(this);
    // QDrag takes ownership of the mime data.
    drag->setMimeData(data);
    if (FDragPixmap) {
        drag->setPixmap(*FDragPixmap);
        FDragPixmap.reset();
    }
    return drag->exec(actions, defaultAction);
}

// ---------------------------------------------------------------------------
// Keys

void TBaseGrid::KeyDown(int key, Qt::KeyboardModifiers modifiers) {
    // Without a scrolling column and a scrolling row, keys move nothing.
    if (ColCount() <= FixedCols() || RowCount() <= FixedRows()) return;
    TCellProperties* p = CellProps(FCol, FRow);
    TGridCoord base = FindBaseCell(FCol, FRow);
    TCellProperties* bp = p ? CellProps(base.X, base.Y) : nullptr;
    const TGridCoord was{FCol, FRow};
    // Inside a merged range the arrow steps from the range's far edge, so
    // that one step leaves it; the current cell itself moves only by the
    // step, which the selection events may refuse.
    int col = FCol;
    int row = FRow;
    // Merged handling applies only when the current cell has properties. For a range from column 2
    // to 4 with the current cell at 3, Right first jumps to 4 and then steps to 5.
    if (bp) {
        const TGridCoord end = MergedRangeEnd(base.X, base.Y);
        if (key == Qt::Key_Right) {
            const int last = end.X;
            if (last >= col && col < ColCount() - 1 && base.X < ColCount() - 1 && last < ColCount()) col = last;
        } else if (key == Qt::Key_Down) {
            const int last = end.Y;
            if (last >= row && row < RowCount() - 1 && base.Y < RowCount() - 1 && last < RowCount()) row = last;
        } else if (key == Qt::Key_Left) {
            if (base.X < col) col = base.X;
        } else if (key == Qt::Key_Up) {
            if (base.Y < row) row = base.Y;
        }
    }
    bool extend = (modifiers & Qt::ShiftModifier) && (FOptions & goRangeSelect);
    bool ctrl = modifiers & Qt::ControlModifier;
    int minCol = FixedCols();
    int minRow = FixedRows();
    // A fixed footer row is no cell to go to: the keys stop on the row above.
    const int maxRow = FFooterRowFixed && RowCount() - 2 >= minRow ? RowCount() - 2 : RowCount() - 1;
    switch (key) {
    case Qt::Key_Up:
        row = std::max(row - 1, minRow);
        break;
    case Qt::Key_Down:
        row = std::min(row + 1, maxRow);
        break;
    case Qt::Key_Left:
        col = std::max(col - 1, minCol);
        break;
    case Qt::Key_Right:
        col = std::min(col + 1, ColCount() - 1);
        break;
    case Qt::Key_PageUp:
        row = std::max(row - VisibleRowCount(), minRow);
        break;
    case Qt::Key_PageDown:
        row = std::min(row + VisibleRowCount(), maxRow);
        break;
    case Qt::Key_Home:
        col = minCol;
        if (ctrl) row = minRow;
        break;
    case Qt::Key_End:
        col = ColCount() - 1;
        if (ctrl) row = maxRow;
        break;
    case Qt::Key_Tab:
        // Tab moves one column right only with goTabs. It stops at the last column without
        // wrapping.
        if (FOptions & goTabs) col = std::min(col + 1, ColCount() - 1);
        break;
    default:
        // Any other key returns before SnapToBaseCell.
        return;
    }
    // A range whose base stands in the fixed cells is drawn as fixed and
    // takes no current cell: an arrow steps past it (and stays when
    // nothing lies beyond it).
    const bool arrow = key == Qt::Key_Up || key == Qt::Key_Down || key == Qt::Key_Left || key == Qt::Key_Right;
    // The guard caps the walk at ColCount plus RowCount steps. A step out of bounds resets to the
    // starting cell, which then ends the loop.
    for (int guard = 0; arrow && FRangesMade && guard < ColCount() + RowCount(); ++guard) {
        if ((col == was.X && row == was.Y) || !IsInMergedRange(col, row) || !DrawAsFixed(col, row)) break;
        const TGridCoord b = FindBaseCell(col, row);
        const TGridCoord e = MergedRangeEnd(b.X, b.Y);
        if (key == Qt::Key_Right) col = e.X + 1;
        if (key == Qt::Key_Left) col = b.X - 1;
        if (key == Qt::Key_Down) row = e.Y + 1;
        if (key == Qt::Key_Up) row = b.Y - 1;
        if (col < minCol || col >= ColCount() || row < minRow || row > maxRow) {
            col = was.X;
            row = was.Y;
        }
    }
    // FocusCell runs only when the cell changed or Shift extends the selection, with the
    // coordinates clamped to the grid.
    if (col != was.X || row != was.Y || extend)
        FocusCell(std::clamp(col, 0, ColCount() - 1), std::clamp(row, 0, RowCount() - 1), !extend);
    SnapToBaseCell();
}

// ---------------------------------------------------------------------------
// Wheel

void TBaseGrid::wheelEvent(QWheelEvent* event) {
    // The wheel event is always accepted. Only the sign of the vertical delta counts, so each
    // event moves one row whatever its size.
    event->accept();
    const int dy = event->angleDelta().y();
    Gesture(this, [&] {
        if (dy < 0)
            DoMouseWheelDown();
        else if (dy > 0)
            DoMouseWheelUp();
    });
}

void TBaseGrid::DoMouseWheelDown() {
    // From the last row of a merged range, so that the step leaves it.
    const int last = std::max(FRow, FindBaseCell(FCol, FRow).Y + GetMergedSpan(FCol, FRow).Y);
    if (last < RowCount() - 1) FocusCell(FCol, last + 1, true);
    // With a fixed footer, the top row scrolls by one once the current row reaches the bottom of
    // the visible scrolling rows.
    if (FFooterRowFixed && FRow < RowCount() - 1 && FRow - FTopRow >= VisibleRowCount() - FixedRows())
        SetTopRow(FTopRow + 1);
    SnapToBaseCell();
}

void TBaseGrid::DoMouseWheelUp() {
    // Wheeling up stops at the first scrolling row and does not step out of merged ranges.
    if (FRow > FixedRows()) FocusCell(FCol, FRow - 1, true);
    SnapToBaseCell();
}

}  // namespace cb::grid
