#pragma once
// TBaseGrid: the string grid the grid control stands on. Cells hold text and
// may own a lazily created TCellProperties; rectangles of cells can be merged
// (reads and writes of any cell of a range go to its base cell); the grid
// draws its own cells and lines through a TCanvas.
//
// Storage: one row of cells per grid row (grid/CellStore.h: a cell is one
// word holding its text, or its text and property object; a row never
// written holds no cells). Column widths and row heights are kept as runs
// of equal sizes with their positions (TGridAxis), so hit tests, visible
// ranges and cell rectangles cost O(log runs) and painting touches only the
// visible cells.
//
// The code is spread by concern: BaseGrid.cpp (cells, merged ranges),
// layout/BaseGridLayout.cpp (sizes, scrolling, geometry),
// input/BaseGridInput.cpp and paint/BaseGridPaint.cpp.
#include "grid/CellProperties.h"
#include "grid/CellStore.h"
#include "grid/layout/GridAxis.h"
#include "grid/util/GridTypes.h"
#include "grid/util/RowAllocator.h"

#include "platform/desktop/FreeableWidget.h"
#include "platform/gfx/Canvas.h"
#include "platform/rtl/Event.h"

#include <QBasicTimer>
#include <QPoint>
#include <QPointer>
#include <QWidget>

#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

class QMimeData;
class QPainter;
class QPixmap;

namespace cb::grid {

class TGridScrollBar;

// Thrown through the grid's own frames when an event handler freed the grid
// during one of its mouse gestures: the gesture's entry catches it and
// touches nothing of the freed grid.
struct TGridGone {};

using cb::gfx::TBrush;
using cb::gfx::TCanvas;
using cb::gfx::TFont;

// A kit widget (platform/desktop/FreeableWidget.h): freed by a handler while
// its code runs, it is taken away and deleted once the calls are over.
class TBaseGrid : public QWidget, public cb::desktop::TFreeableWidget {
public:
    explicit TBaseGrid(QWidget* parent = nullptr);
    ~TBaseGrid() override;

    // --- size and layout ---------------------------------------------------
    int ColCount() const { return FColAxis.Count(); }
    int RowCount() const { return FRowAxis.Count(); }
    virtual void SetColCount(int count);
    virtual void SetRowCount(int count);
    virtual int FixedCols() const { return FFixedCols; }
    virtual int FixedRows() const { return FFixedRows; }
    virtual void SetFixedCols(int count);
    virtual void SetFixedRows(int count);
    int DefaultColWidth() const { return FDefaultColWidth; }
    void SetDefaultColWidth(int width);
    int DefaultRowHeight() const { return FDefaultRowHeight; }
    virtual void SetDefaultRowHeight(int height);
    int ColWidths(int col) const;
    void SetColWidths(int col, int width);
    int RowHeights(int row) const;
    void SetRowHeights(int row, int height);
    TGridOptions Options() const { return FOptions; }
    void SetOptions(TGridOptions options);
    TScrollStyle ScrollBars() const { return FScrollBars; }
    void SetScrollBars(TScrollStyle style);

    TColor Color() const { return FColor; }
    void SetColor(TColor color);
    TColor FixedColor() const { return FFixedColor; }
    void SetFixedColor(TColor color);
    TFont& Font() { return FFont; }
    const TFont& Font() const { return FFont; }

    int GridLineWidth() const { return FGridLineWidth; }
    void SetGridLineWidth(int width);
    TColor GridLineColor() const { return FGridLineColor; }
    void SetGridLineColor(TColor color);
    bool DefaultDrawing() const { return FDefaultDrawing; }
    void SetDefaultDrawing(bool value) { FDefaultDrawing = value; }

    // --- position ----------------------------------------------------------
    int Col() const { return FCol; }
    int Row() const { return FRow; }
    void SetCol(int col);
    void SetRow(int row);
    // With goRowSelect the selection spans every normal column of its rows.
    TGridRect Selection() const;
    void SetSelection(const TGridRect& rect);
    int TopRow() const { return FTopRow; }
    int LeftCol() const { return FLeftCol; }
    void SetTopRow(int row);
    void SetLeftCol(int col);
    // Fully visible scrollable columns (rows) from LeftCol (TopRow); at least
    // 1 while there are scrollable columns (rows).
    int VisibleColCount() const;
    int VisibleRowCount() const;
    // The cell's rectangle in client pixels; empty when it is not visible.
    TRect CellRect(int col, int row) const;
    // The cell under a client point; -1 and -1 outside the cells.
    void MouseToCell(int x, int y, int& col, int& row) const;
    TGridCoord MouseCoord(int x, int y) const;
    // The area the cells are drawn in (the client area without scroll bars).
    TRect CellArea() const;
    // Total width of the fixed columns / height of the fixed rows.
    int FixedWidth() const;
    int FixedHeight() const;

    void InvalidateCell(int col, int row);
    void InvalidateRow(int row);
    void InvalidateCol(int col);
    void InvalidateGrid();

    // --- cell text and properties -----------------------------------------
    // The stored cell string: no redirection, hook or repaint.
    std::string Cells(int col, int row) const { return GetRawCellText(col, row); }
    // Writes the stored string and repaints the cell.
    void SetCells(int col, int row, std::string_view text);

    std::string GetCellText(int col, int row) const;
    void SetCellText(int col, int row, const std::string& text);
    std::string GetRawCellText(int col, int row) const { return std::string(RawCellView(col, row)); }
    // The stored string without a copy: valid until the cell changes.
    std::string_view RawCellView(int col, int row) const {
        const TGridCell* c = CellIn(col, row);
        return c ? c->Text() : std::string_view();
    }
    void SetRawCellText(int col, int row, std::string_view text);
    // The cells a row stores: every cell from there on is empty and has no
    // properties.
    int StoredCellCount(int row) const { return row >= 0 && row < int(FRows.size()) ? FRows[size_t(row)].Size() : 0; }
    bool CellHasProperties(int col, int row) const { return CellProps(col, row) != nullptr; }
    // The cell's property object, made first when the cell has none; nullptr
    // for a cell outside the grid.
    TCellProperties* EnsureCellProperties(int col, int row);
    // Where a property object of this grid lives: its recorded owner when it
    // still holds there, else the cell in view that holds it, else (unless
    // inViewOnly) any shown cell; {-1, -1} when none does.
    TGridCoord LocateCellObject(const TCellProperties* object, bool inViewOnly) const;
    // Object slot access. SetCellObject frees the object it replaces
    // (ReplaceCellObject does the same); TakeCellObject hands the object, with
    // its graphic, to the caller and empties the slot.
    TCellProperties* GetCellObject(int col, int row) const { return CellProps(col, row); }
    void SetCellObject(int col, int row, std::unique_ptr<TCellProperties> object);
    void ReplaceCellObject(int col, int row, std::unique_ptr<TCellProperties> object);
    std::unique_ptr<TCellProperties> TakeCellObject(int col, int row);
    // The cell's graphic (owned by its property object, freed with it).
    TCellGraphic* GetCellGraphicObject(int col, int row) const;
    void SetCellGraphicObject(int col, int row, std::unique_ptr<TCellGraphic> graphic);
    // Takes ownership of the graphic unless it is shared (a cell outside
    // the grid frees an unshared one).
    void SetCellGraphicObject(int col, int row, TCellGraphic* graphic);
    // Empties the text and the object slot (the object is freed: each object
    // has one owner here, so nothing can still refer to it).
    void ClearCell(int col, int row);
    void ClearColumnCells(int col);
    void ClearRowCells(int row);
    // Frees every property object of the rectangle (and its graphic).
    void FreeCellObjects(int col1, int row1, int col2, int row2);
    void FreeAllCellObjects();

    // --- merged ranges ----------------------------------------------------
    // Merges the block's cells as one range (held to the grid's cells);
    // ranges it overlaps are split first.
    virtual void MergeCellRange(int col, int row, int colCount, int rowCount);
    virtual void SplitMergedRange(int col, int row);
    // Splits every range with a cell in the block (with crossingOnly, those
    // that also reach outside it).
    void SplitRangesInto(const TGridRect& block, bool crossingOnly = false);
    // Splits the ranges over more than one row with a cell in the row (with
    // continuedOnly, those that begin above it).
    void SplitTallRanges(int row, bool continuedOnly = false);
    // Makes the block's cells one range as they stand, whatever their
    // objects said before (the block being what is left of one range); a
    // block of one cell is a plain cell. What is left outside the block of
    // a range it crosses becomes plain cells.
    void MarkRange(int col, int row, int colCount, int rowCount);
    // A range is read as the grid can hold it, whatever numbers its
    // property objects carry: a covered cell's base lies at or before it,
    // and a range ends at the grid's last cell.
    TGridCoord FindBaseCell(int col, int row) const {
        const TCellProperties* p = CellProps(col, row);
        if (!p || p->IsBaseCell || p->CellSpanX == -1 || p->CellSpanY == -1) return {col, row};
        return {col - std::clamp(p->CellSpanX, 0, col), row - std::clamp(p->CellSpanY, 0, row)};
    }
    // The last cell of the range whose base cell is given (the cell itself
    // when it is no range's base).
    TGridCoord MergedRangeEnd(int baseCol, int baseRow) const;
    bool ResolveBaseCell(int col, int row, int& baseCol, int& baseRow) const;
    bool IsBaseCellAt(int col, int row) const;
    bool IsInMergedRange(int col, int row) const;
    bool IsMergedAcross(int col, int row) const;
    bool IsMergedDown(int col, int row) const;
    TGridCoord GetMergedSpan(int col, int row) const;
    bool RowsShareMergedRange(int rowA, int rowB) const;
    void SnapToBaseCell();

    // --- geometry -----------------------------------------------------------
    TRect GetPlainCellRect(int col, int row) const;
    TRect GetMergedCellRect(int col, int row) const;
    cb::gfx::TSize GetMergedCellSize(int col, int row) const;
    void InvalidateCellArea(int col, int row);

    // --- painting -----------------------------------------------------------
    std::uint32_t PaintPass() const { return FPaintPass; }
    // Changes whenever cell objects or graphics are put into cells or rows
    // move in storage: what is remembered about the cells' objects is good
    // while it stays.
    std::uint32_t CellObjectStamp() const { return FCellObjectStamp; }
    // The node graphics the grid's cells hold, out of view too (kept as
    // graphics are put into cells, change their kind and go).
    const TNodeTally& NodeTally() const { return FNodeTally; }
    // The property objects the grid's cells hold, out of view too; and
    // whether a merged range was ever made in the grid. Work over every row
    // that only concerns property objects or ranges is left out without
    // them (a sort of plain rows costs no look at their cells' objects).
    std::size_t CellObjectCount() const { return FCellObjects; }
    bool RangesMade() const { return FRangesMade; }
    // Kept by the property objects themselves and by merging.
    void CellObjectCounted(int delta) { FCellObjects += std::size_t(std::ptrdiff_t(delta)); }
    // Kept by the cells' controls (TCellControl): a control put into a cell
    // (+1) or taken out of one (-1). The grid then places it; one no cell
    // holds any more is given no size once and forgotten.
    void CellControlCounted(QWidget* control, int delta);
    void RangeMade() { FRangesMade = true; }
    bool FooterRowFixed() const { return FFooterRowFixed; }
    void SetFooterRowFixed(bool value) { FFooterRowFixed = value; }
    int DisplayTextRowLimit() const { return FDisplayTextRowLimit; }
    void SetDisplayTextRowLimit(int limit) { FDisplayTextRowLimit = limit; }
    // Paints the visible cells on a canvas of the widget's size (used by the
    // paint event; also usable to paint into an image).
    void PaintCells(TCanvas& canvas);

    // --- events -------------------------------------------------------------
    std::function<void(QObject* sender, int col, int row, std::string& value)> OnGetDisplText;
    std::function<void(QObject* sender, int col, int row, bool& canSelect)> OnSelectCell;
    std::function<void(QObject* sender)> OnTopLeftChanged;

    // The toolkit's mouse and key events (x and y in client pixels).
    std::function<void(QObject* sender, Qt::MouseButton button, Qt::KeyboardModifiers shift, int x, int y)> OnMouseDown;
    std::function<void(QObject* sender, Qt::MouseButton button, Qt::KeyboardModifiers shift, int x, int y)> OnMouseUp;
    std::function<void(QObject* sender, Qt::KeyboardModifiers shift, int x, int y)> OnMouseMove;
    std::function<void(QObject* sender)> OnClick;
    std::function<void(QObject* sender)> OnDblClick;
    std::function<void(QObject* sender, int& key, Qt::KeyboardModifiers shift)> OnKeyDown;
    std::function<void(QObject* sender, int& key, Qt::KeyboardModifiers shift)> OnKeyUp;
    std::function<void(QObject* sender)> OnEnter;
    std::function<void(QObject* sender)> OnExit;

    // Drags of the grid to other controls. BeginDrag(false) starts the drag
    // once the mouse has moved more than threshold pixels with the button
    // held (-1: the system's distance); a release before that cancels it.
    // OnStartDrag supplies the data (none: no drag); OnEndDrag reports how
    // the drag ended (Qt::IgnoreAction: cancelled or refused), always once
    // for every drag that OnStartDrag was asked for.
    void BeginDrag(bool immediate, int threshold = -1);
    bool DragPending() const { return FDragPending; }
    bool Dragging() const { return FDragging; }
    std::function<void(QObject* sender, std::unique_ptr<QMimeData>& data)> OnStartDrag;
    std::function<void(QObject* sender, Qt::DropAction action)> OnEndDrag;

    TGridState GridState() const { return FGridState; }
    // Moves a column (row) with its cells and width (height) from one
    // position to another, then calls ColumnMoved (RowMoved). A column move
    // that would tear a merged range is refused; a row move splits the
    // ranges over more than one row whose rows it parts (ReorderRows).
    void MoveColumn(int from, int to);
    void MoveRow(int from, int to);

    // Moves the current cell (through SelectCell); with moveAnchor the
    // selection becomes the cell, else it stretches from the anchor. Scrolls
    // the cell into view.
    void FocusCell(int col, int row, bool moveAnchor);

    // Calls an event handler when it is assigned, as a call under way
    // (cb::rtl::CallOut). A handler that frees the grid during one of its
    // gestures ends the gesture there (TGridGone, caught where the gesture
    // entered the grid); elsewhere the grid's code goes on with the grid
    // taken away.
    template <class F, class... A>
    void Fire(const F& handler, A&&... args) {
        if (!handler) return;
        cb::rtl::CallOut(handler, std::forward<A>(args)...);
        if (Gone() && InGesture(this)) throw TGridGone{};
    }

protected:
    // Hooks descendants override.
    virtual bool DrawAsFixed(int col, int row);
    // The last column a whole row selected with goRowSelect takes.
    virtual int RowSelectLastCol() const { return ColCount() - 1; }
    virtual int GetRowIndent(int row);
    virtual bool SkipFirstColumnLine();
    virtual void DrawCellContent(TCanvas& canvas, int col, int row, TRect rect, TGridDrawState state);
    virtual void LastRowChanged();
    virtual void GetCellAppearance(int col, int row, TGridDrawState& state, bool printing, bool selectable,
                                   bool mapColumn, TBrush& brush, TFont& font, TAlignment& hAlign, TVAlignment& vAlign);
    virtual void GetDisplayText(int col, int row, std::string& text) const;

    // Behaviour that descendants extend.
    virtual void Paint(TCanvas& canvas);
    virtual void DrawCell(TCanvas& canvas, int col, int row, TRect rect, TGridDrawState state);
    virtual bool SelectCell(int col, int row);
    virtual void TopLeftChanged();
    virtual void SizeChanged(int oldColCount, int oldRowCount);
    virtual void ColWidthsChanged() {}
    virtual void RowHeightsChanged() {}
    virtual void KeyDown(int key, Qt::KeyboardModifiers modifiers);
    virtual void DoMouseWheelDown();
    virtual void DoMouseWheelUp();

    // The toolkit's mouse handling: range selection, column and row sizing
    // (applied on release), column and row moving, the control drag, and
    // the OnMouseDown, OnMouseMove and OnMouseUp events.
    virtual void MouseDown(Qt::MouseButton button, Qt::KeyboardModifiers shift, int x, int y);
    virtual void MouseMove(Qt::KeyboardModifiers shift, int x, int y);
    virtual void MouseUp(Qt::MouseButton button, Qt::KeyboardModifiers shift, int x, int y);
    virtual void Click();
    virtual void DblClick();
    // Whether a press at (x, y) would size a column or a row: state becomes
    // gsColSizing or gsRowSizing with the index sized, the line position and
    // the offset of the press from the edge.
    virtual void CalcSizingState(int x, int y, TGridState& state, int& index, int& sizingPos, int& sizingOfs);
    virtual void ColumnMoved(int from, int to);
    virtual void RowMoved(int from, int to);
    // A column (row) got its new size from the mouse.
    virtual void ColumnSized(int) {}
    virtual void RowSized(int) {}
    // Runs the system drag loop for data (taking it) and returns the action
    // the target chose.
    virtual Qt::DropAction ExecDrag(QMimeData* data, Qt::DropActions actions, Qt::DropAction defaultAction);
    // The picture the next drag shows at the mouse.
    void SetDragPixmap(const QPixmap& pixmap);
    // Starts the pending control drag now.
    void StartControlDrag();
    void CancelDrag() { FDragPending = false; }
    // The release that follows raises no OnClick.
    void SuppressClick() { FClicked = false; }
    // A left press the toolkit's handling may not see: its release clicks,
    // and a drag begun now measures from it.
    void NoteLeftPress(const QPoint& at) {
        FClicked = true;
        FLastPress = at;
    }
    void SetGridState(TGridState state);
    int SizingIndex() const { return FSizingIndex; }
    int SizingPos() const { return FSizingPos; }
    int MoveIndex() const { return FMoveIndex; }
    int MoveTarget() const { return FMoveTarget; }
    // Draws the sizing line of a column or row being sized over the cells.
    void PaintSizingLine(QPainter& painter);
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void keyReleaseEvent(QKeyEvent* event) override;
    void timerEvent(QTimerEvent* event) override;
    // While a range is selected or a column or row moved with the mouse
    // beyond the cells, the grid scrolls towards it on a timer.
    void AutoScrollTick();
    // Whether a repaint may happen now (the extended grid suspends repaints).
    virtual bool RepaintAllowed() const { return true; }

    // Every event Qt hands the grid is a call under way.
    bool event(QEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    // The toolkit's handling of the mouse events, which descendants call;
    // they leave by TGridGone when a handler freed the grid.
    void BaseMousePress(QMouseEvent* event);
    void BaseMouseMove(QMouseEvent* event);
    void BaseMouseRelease(QMouseEvent* event);
    void BaseMouseDoubleClick(QMouseEvent* event);
    // Runs one gesture of a grid (a mouse or key event, the wheel, a timer
    // tick, the focus, a hint): a handler that frees the grid ends it (Fire),
    // and nothing more of the grid is touched. A gesture inside another of
    // the same grid (one Qt delivers while the outer one runs: the focus
    // leaving as a freed window hides) ends there too and never hands the
    // end on through Qt's frames; the freed grid stands until the calls are
    // over, and the outer gesture ends at its next call out.
    template <class Body>
    static void Gesture(const TBaseGrid* grid, Body body) {
        EnterGesture(grid);
        try {
            body();
        } catch (const TGridGone&) {
            LeaveGesture(grid);
            return;
        } catch (...) {
            LeaveGesture(grid);
            throw;
        }
        LeaveGesture(grid);
    }
    static void EnterGesture(const TBaseGrid* grid);
    static void LeaveGesture(const TBaseGrid* grid);
    static bool InGesture(const TBaseGrid* grid);
    void keyPressEvent(QKeyEvent* event) override;
    void wheelEvent(QWheelEvent* event) override;
    void focusInEvent(QFocusEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;

    // Rows a descendant keeps out of view, each with its real row: column
    // operations change them as they change the rows shown.
    virtual void VisitRowsOutOfView(const std::function<void(TGridRow& row, int realRow)>& visit) { (void)visit; }

    // Row storage, for the row and column operations of descendants. A row
    // may hold fewer cells than the grid has columns (see TGridRow).
    using TCell = TGridCell;
    TGridRows& RowStore() { return FRows; }
    // After rows or columns moved in storage: sizes, fixed counts, the
    // scroll position and the cell controls are brought up to date. The
    // objects' owner positions are not (TCellProperties::Owner finds them):
    // moving rows costs nothing per object.
    void StorageMoved();
    // The one way rows change places (moves, exchanges, sorts): each row
    // named in moves (sorted by From, a permutation of the rows it names)
    // goes to its To. Only the cells of columns firstCol .. lastCol move,
    // and the rows' heights with heights. A merged range a moving cell
    // belongs to stays whole when all its cells move and land one under the
    // other in their order; any other is split first, its cells keeping
    // their texts.
    void ReorderRows(const std::vector<TIndexMove>& moves, int firstCol, int lastCol, bool heights);
    // MoveRow's storage: the row at from goes to to with its cells and
    // height, those between shift by one towards from; the merged ranges
    // ReorderRows would part are split.
    void ShiftRow(int from, int to);
    // Every control of a cell in view (the Control of its property object)
    // stands on the cell's rectangle (a merged range's whole rectangle);
    // every other control a cell holds or held (its cell out of view,
    // hidden or freed) keeps its corner at zero size. Run after every
    // change of what shows where, when a control is put in, and on every
    // paint; while repaints are suspended, when they resume.
    void PlaceCellControls();
    // Cell objects moved between rows (what is remembered of them is
    // stale), when StorageMoved is not called.
    void CellObjectsMoved() { ++FCellObjectStamp; }
    // Rows, columns or their order are about to change (a descendant ends
    // an open edit first).
    virtual void BeforeStorageChange() {}
    TAxisSizes& ColWidthStore() { return FColAxis.Sizes; }
    TAxisSizes& RowHeightStore() { return FRowAxis.Sizes; }
    // Every width (height) grows by delta where the result stays above 0,
    // in one change whatever the count (zoom).
    void GrowSizes(TGridAxisKind kind, int delta);
    // Grows or shrinks the storage without moving the selection, scrolling or
    // repainting.
    void ResizeStorage(int colCount, int rowCount);

    TCellProperties* CellProps(int col, int row) const {
        const TGridCell* c = CellIn(col, row);
        return c ? c->Props() : nullptr;
    }
    // The cell as stored, or null when it was never made (it reads empty).
    const TCell* CellIn(int col, int row) const {
        return row >= 0 && row < int(FRows.size()) ? FRows[size_t(row)].Cell(col) : nullptr;
    }
    // The cell, made first; null outside the grid.
    TCell* CellAt(int col, int row) {
        if (row < 0 || col < 0 || row >= int(FRows.size()) || col >= ColCount()) return nullptr;
        return &FRows[size_t(row)].Make(col, ColCount());
    }
    void UpdateScrollBars();
    // Room kept free below the cells (a panel aligned to the bottom).
    int BottomReserve() const { return FBottomReserve; }
    void SetBottomReserve(int pixels);
    // Called after the scroll bars were placed.
    virtual void ScrollBarsPlaced() {}
    // The first scrolled column (row) a scroll bar position stands for.
    virtual int ScrollBarToFirst(TGridAxisKind, int value) const { return value; }
    TGridScrollBar* HorzBar() const { return FHorzBar; }
    TGridScrollBar* VertBar() const { return FVertBar; }
    int MaxFirstCol() const { return MaxFirst(TGridAxisKind::Cols); }
    int MaxFirstRow() const { return MaxFirst(TGridAxisKind::Rows); }
    bool Destroying() const { return FDestroying; }
    void SetDestroying() { FDestroying = true; }

private:
    // The state of one direction, for code shared by columns and rows.
    struct TAxisRefs {
        TGridAxis& Axis;   // local
        int& Fixed;        // fixed count as stored
        int& Current;      // the current column (row)
        int& Anchor;       // the selection anchor's column (row)
        int& First;        // the first scrolled column (row) shown
        int& DefaultSize;  // width (height) of new columns (rows)
    };
    TAxisRefs Refs(TGridAxisKind kind);
    int Fixed(TGridAxisKind kind) const;  // FixedCols() or FixedRows()
    // Pixels left for the scrolled columns (rows) beside the fixed ones.
    int Avail(TGridAxisKind kind) const;
    void SetCount(TGridAxisKind kind, int count);
    void SetFixed(TGridAxisKind kind, int count);
    void SetDefaultSize(TGridAxisKind kind, int size);
    void SetSize(TGridAxisKind kind, int index, int size);
    // The sizes from index from on changed.
    void SizesChanged(TGridAxisKind kind);
    int VisibleCount(TGridAxisKind kind) const;
    int MaxFirst(TGridAxisKind kind) const;
    // The first scrolled index that shows index whole (the current one when
    // index is fixed or out of range).
    int FirstShowing(TGridAxisKind kind, int index) const;
    // The column (row) at a client coordinate, or -1.
    int IndexAt(TGridAxisKind kind, int v) const;

    void DrawCellBody(TCanvas& canvas, int col, int row, TGridDrawState state);
    void ScrollIntoView(int col, int row);
    // Calls visit for each cell in view (rows that hold no cells left out),
    // until it returns true; true then.
    bool VisitCellsInView(const std::function<bool(int col, int row)>& visit) const;
    void ClampTopLeft();
    void SetTopLeft(int leftCol, int topRow);
    void OnScrollBarMoved();

    int FFixedCols = 1;
    int FFixedRows = 1;
    int FDefaultColWidth = 64;
    int FDefaultRowHeight = 24;
    TGridAxis FColAxis;
    TGridAxis FRowAxis;
    // Before the rows: the graphics and objects in them report as they go.
    TNodeTally FNodeTally;
    std::size_t FCellObjects = 0;
    bool FRangesMade = false;
    TGridRows FRows;

    TGridOptions FOptions = goFixedVertLine | goFixedHorzLine | goVertLine | goHorzLine | goRangeSelect;
    TScrollStyle FScrollBars = ssBoth;
    TColor FColor = cb::gfx::clWindow;
    TColor FFixedColor = cb::gfx::clBtnFace;
    TFont FFont;
    int FGridLineWidth = 1;
    TColor FGridLineColor = cb::gfx::clSilver;
    bool FDefaultDrawing = false;

    int FCol = 1;
    int FRow = 1;
    TGridCoord FAnchor{1, 1};
    TGridRect FSelection{1, 1, 1, 1};
    int FTopRow = 1;
    int FLeftCol = 1;
    TGridState FGridState = gsNormal;
    int FSizingIndex = -1;
    int FSizingPos = 0;
    int FSizingOfs = 0;
    int FMoveIndex = -1;
    int FMoveTarget = -1;
    bool FClicked = false;
    bool FDragPending = false;
    bool FDragging = false;
    QPoint FDragStart;
    QPoint FLastPress;
    QPoint FAutoScrollPoint;
    QBasicTimer FAutoScrollTimer;
    std::unique_ptr<QPixmap> FDragPixmap;
    int FDragThreshold = 0;

    std::uint32_t FPaintPass = 0;
    std::uint32_t FCellObjectStamp = 0;
    bool FFooterRowFixed = false;
    int FDisplayTextRowLimit = 0;
    bool FDestroying = false;
    int FBottomReserve = 0;
    bool FSyncingScrollBars = false;

    TGridScrollBar* FHorzBar = nullptr;  // part
    TGridScrollBar* FVertBar = nullptr;  // part
    // The controls cells hold, with the number of cells holding each, and
    // those no cell holds any more, still to be given no size (count 0).
    struct TCellControlUse {
        QPointer<QWidget> Control;
        int Cells = 0;
    };
    std::unordered_map<const QWidget*, TCellControlUse> FCellControls;  // tag: the key; the use holds the control
    bool FPlacingControls = false;
};

}  // namespace cb::grid
