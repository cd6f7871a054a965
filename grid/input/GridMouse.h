#pragma once
// TGridMouse: the grid's mouse: presses,
// releases, double clicks and moves (cell events, header and disjunct
// selections, links and in-cell controls, sizing and moving rows and
// columns, the start of cell drags), the zone under the mouse and the
// cursor it shows. The grid's mouse event handlers and the base grid's
// mouse steps forward here; the parts the grid offers events to (GridPart.h:
// editing, then data) see each event first, as before the grid's own
// handling. What is kept between events is the grid's input state
// (input/GridInputState.h), which the keyboard, the wheel and drops share.
#include "grid/util/GridTypes.h"

#include <QPoint>
#include <Qt>

#include <optional>
#include <string>

class QCursor;
class QWidget;
class QEvent;
class QMouseEvent;

namespace cb::grid {

class TExtStringGrid;
struct TGridInputState;
struct THTMLRenderResult;

class TGridMouse {
public:
    explicit TGridMouse(TExtStringGrid& grid) : FGrid(grid) {}

    // --- the grid's mouse events ----------------------------------------------------
    void Press(QMouseEvent* event);
    void Release(QMouseEvent* event);
    void DoubleClick(QMouseEvent* event);
    void Move(QMouseEvent* event);
    void Leave(QEvent* event);

    // --- the base grid's steps ---------------------------------------------------
    // After the base grid's release: the selection a left release makes,
    // disjunct cells, sizing released beyond the edge.
    void GridMouseUp(Qt::MouseButton button, Qt::KeyboardModifiers shift, int x, int y);
    // A move while moving or selecting: the owner may refuse a move.
    void GridMouseMove(Qt::KeyboardModifiers shift, int x, int y);
    // Whether a press sizes a column or row: the owner may refuse it.
    void SizingState(int x, int y, TGridState& state, int& index, int& sizingPos, int& sizingOfs);
    // A column (row) moved: the sort columns and the current column (the
    // current row) follow.
    void ColumnMoved(int from, int to);
    void RowMoved(int from, int to);

    // --- zone, cursor, links and in-cell controls -------------------------------------
    int Zone() const;
    void SetCursor(const QCursor& cursor);
    // Shows a cursor of the grid's own (a code of GridCursor: a zone, a
    // link, a move, panning), or gives the user's cursor back (-1).
    void ApplyGridCursor(int code);
    bool HitTestHTMLCell(int col, int row, int x, int y, THTMLRenderResult& result);
    void CommitInlineControl();
    // The rows or their order are about to change: an edited in-cell
    // control writes a changed value into its record now and closes.
    void InlineStorageChanging();
    // The grid scrolled or its sizes changed (a zoom, a sizing): the
    // control follows its cell, or commits and closes when the cell left
    // the view.
    void InlineScrolled();
    // A merged range over the cells of rect is about to be made or split:
    // a control open on a cell whose range meets it writes its value
    // (when changed) and closes, before the cell's text moves to another
    // base.
    void InlineRangeChanging(const TGridRect& rect);
    // Whether a left release at x, y may sort by its header: not after a
    // double click that fitted a column, nor when the press sized a column
    // or row or moved one, nor on a column's sizing edge or over its filter
    // button. Asked once per release, before the grid ends the press.
    bool ReleaseMaySort(int x, int y);

private:
    TGridInputState& Input() const;
    void PressInCell(QMouseEvent* event);
    // Where the double click of the last left press goes: to the point of
    // the cell the press hit, wherever the grid has scrolled that cell since
    // (-1, -1 when it is out of view); none when the event is no double
    // click of that press.
    std::optional<QPoint> SecondClickAt(const QMouseEvent& event) const;
    void LeftButtonDown(QMouseEvent* event);
    void LeftButtonUp(QMouseEvent* event);
    void LeftReleaseSelects(int x, int y);
    void UpdateMouseZone(int x, int y, bool askSizing);
    void UpdateLinkCursor(int col, int row, int x, int y);
    // The mouse is at x, y (far away: off the grid): the mark-up cell with
    // controls it left and the one it is over are repainted.
    void TrackControlHover(int x, int y);
    bool FollowLinkOrControl(int col, int row, int x, int y);
    std::string StoredText(int col, int row) const;
    // The open in-cell control's widget (nullptr: none) and its value.
    QWidget* InlineWidget() const;
    std::string InlineValue() const;
    // Closes the control, writing its value when it changed (write) or
    // nothing.
    void CloseInlineControl(bool write);
    void RememberInlineStart(int col, int row, const std::string& value);

    TExtStringGrid& FGrid;  // owner
};

}  // namespace cb::grid
