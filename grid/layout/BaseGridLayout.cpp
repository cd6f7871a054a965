// TBaseGrid: counts, sizes, scrolling, cell geometry and repaint requests.
// Columns and rows run through the same code, picked by TGridAxisKind.
#include "grid/BaseGrid.h"

#include "platform/rtl/Property.h"

#include "grid/draw/GridScrollBar.h"
#include "grid/util/GridLimits.h"

#include <QRegion>

#include <algorithm>
#include <cstdint>

namespace cb::grid {

using cb::rtl::SetProperty;

namespace {
// Qt rectangles take a corner and a size, so the TRect's edges become its Width and Height here.
QRect ToQRect(const TRect& r) {
    return QRect(r.Left, r.Top, r.Width(), r.Height());
}
}  // namespace

// ---------------------------------------------------------------------------
// The two directions

TBaseGrid::TAxisRefs TBaseGrid::Refs(TGridAxisKind kind) {
    // Bundles the column-side members, or the row-side ones, so SetCount, SetFixed and
    // SetDefaultSize run one body for both directions and write back through the fields they get.
    if (kind == TGridAxisKind::Cols) return {FColAxis, FFixedCols, FCol, FAnchor.X, FLeftCol, FDefaultColWidth};
    return {FRowAxis, FFixedRows, FRow, FAnchor.Y, FTopRow, FDefaultRowHeight};
}

int TBaseGrid::Fixed(TGridAxisKind kind) const {
    return kind == TGridAxisKind::Cols ? FixedCols() : FixedRows();
}

// The room left for scrolling cells once the fixed ones are drawn: an area 500 wide with fixed
// columns 120 wide leaves 380.
int TBaseGrid::Avail(TGridAxisKind kind) const {
    TRect area = CellArea();
    return kind == TGridAxisKind::Cols ? area.Width() - FixedWidth() : area.Height() - FixedHeight();
}

// The edge after the last fixed column is the fixed columns' summed width, brought into an int by
// HoldPos.
int TBaseGrid::FixedWidth() const {
    return HoldPos(FColAxis.Edge(FixedCols()));
}

int TBaseGrid::FixedHeight() const {
    return HoldPos(FRowAxis.Edge(FixedRows()));
}

// The widget's size less any bar shown and the bottom reserve, never below zero; isVisibleTo asks
// about the grid, so a bar counts even while the grid itself is hidden.
TRect TBaseGrid::CellArea() const {
    int w = width();
    int h = height();
    if (FVertBar && FVertBar->isVisibleTo(const_cast<TBaseGrid*>(this))) w -= FVertBar->width();
    if (FHorzBar && FHorzBar->isVisibleTo(const_cast<TBaseGrid*>(this))) h -= FHorzBar->height();
    h -= FBottomReserve;
    return {0, 0, std::max(w, 0), std::max(h, 0)};
}

// ---------------------------------------------------------------------------
// Size and layout

void TBaseGrid::ResizeStorage(int colCount, int rowCount) {
    // Both counts are held to the grid limits before any storage changes.
    colCount = HoldCount(colCount, kMaxGridCols);
    rowCount = HoldCount(rowCount, kMaxGridRows);
    // New rows hold no cells until one is written: growing by rows costs a
    // pointer per row, and growing by columns costs nothing.
    FRows.resize(size_t(rowCount));
    // Cells past the new last column are cut from each row only when the count shrinks; growing by
    // columns leaves the rows untouched.
    if (colCount < ColCount())
        for (auto& r : FRows) r.Truncate(colCount);
    // Indexes added on either axis take the current default size.
    FColAxis.Sizes.resize(size_t(colCount), FDefaultColWidth);
    FRowAxis.Sizes.resize(size_t(rowCount), FDefaultRowHeight);
}

void TBaseGrid::SetCount(TGridAxisKind kind, int count) {
    TAxisRefs a = Refs(kind);
    // At least one column and one row always remain: a count of 0 becomes 1. An unchanged count
    // returns before any storage or repaint work.
    count = std::clamp(count, 1, kind == TGridAxisKind::Cols ? kMaxGridCols : kMaxGridRows);
    if (count == a.Axis.Count()) return;
    const int oldCols = ColCount();
    const int oldRows = RowCount();
    if (kind == TGridAxisKind::Cols)
        ResizeStorage(count, RowCount());
    else
        ResizeStorage(ColCount(), count);
    // The fixed part keeps one scrolling index: with fixed rows at 5 and the count cut to 3, fixed
    // becomes 2.
    if (a.Fixed >= count) a.Fixed = count - 1;
    SizeChanged(oldCols, oldRows);
}

void TBaseGrid::SetColCount(int count) {
    SetCount(TGridAxisKind::Cols, count);
}

void TBaseGrid::SetRowCount(int count) {
    SetCount(TGridAxisKind::Rows, count);
}

void TBaseGrid::SizeChanged(int, int) {
    // The first scrolling index, or the last index when the fixed part takes all but one.
    int firstCol = std::min(FFixedCols, ColCount() - 1);
    int firstRow = std::min(FFixedRows, RowCount() - 1);
    // When the cursor falls off the grid it is held to the first scrolling index and the last one,
    // and the anchor and selection collapse onto it: cursor row 80 with rows cut to 50 gives row
    // 49.
    if (FCol >= ColCount() || FRow >= RowCount()) {
        FCol = std::clamp(FCol, firstCol, ColCount() - 1);
        FRow = std::clamp(FRow, firstRow, RowCount() - 1);
        FAnchor = {FCol, FRow};
        FSelection = {FCol, FRow, FCol, FRow};
    } else {
        // The anchor and every side of the selection are held to the grid,
        // so the selection stays on it, around the cursor, never inverted.
        FAnchor = {std::min(FAnchor.X, ColCount() - 1), std::min(FAnchor.Y, RowCount() - 1)};
        FSelection = {std::min(FSelection.Left, ColCount() - 1), std::min(FSelection.Top, RowCount() - 1),
                      std::min(FSelection.Right, ColCount() - 1), std::min(FSelection.Bottom, RowCount() - 1)};
    }
    // The first shown indexes are held before the bars read them for their ranges and values.
    ClampTopLeft();
    UpdateScrollBars();
    InvalidateGrid();
}

void TBaseGrid::SetFixed(TGridAxisKind kind, int count) {
    TAxisRefs a = Refs(kind);
    // The fixed count is held so one index stays scrollable.
    count = std::clamp(count, 0, a.Axis.Count() - 1);
    if (count == a.Fixed) return;
    a.Fixed = count;
    // A cursor or anchor inside the new fixed part moves to the first scrolling index: fixed rows
    // 0 to 2 with the cursor on row 0 puts it on row 2. The selection is then rebuilt as the
    // rectangle between anchor and cursor.
    if (a.Current < count) a.Current = std::min(count, a.Axis.Count() - 1);
    if (a.Anchor < count) a.Anchor = a.Current;
    FSelection = {std::min(FAnchor.X, FCol), std::min(FAnchor.Y, FRow), std::max(FAnchor.X, FCol),
                  std::max(FAnchor.Y, FRow)};
    ClampTopLeft();
    UpdateScrollBars();
    InvalidateGrid();
}

void TBaseGrid::SetFixedCols(int count) {
    SetFixed(TGridAxisKind::Cols, count);
}

void TBaseGrid::SetFixedRows(int count) {
    SetFixed(TGridAxisKind::Rows, count);
}

// The direction's hook runs first, then the bars and the repaint follow the new sizes.
void TBaseGrid::SizesChanged(TGridAxisKind kind) {
    if (kind == TGridAxisKind::Cols)
        ColWidthsChanged();
    else
        RowHeightsChanged();
    UpdateScrollBars();
    InvalidateGrid();
}

void TBaseGrid::SetDefaultSize(TGridAxisKind kind, int size) {
    TAxisRefs a = Refs(kind);
    // Every existing size is overwritten, not only indexes added later; Fill is one bulk assign
    // rather than a write per index.
    size = HoldExtent(size);
    a.DefaultSize = size;
    a.Axis.Sizes.Fill(size);
    SizesChanged(kind);
}

void TBaseGrid::SetDefaultColWidth(int width) {
    SetDefaultSize(TGridAxisKind::Cols, width);
}

void TBaseGrid::SetDefaultRowHeight(int height) {
    SetDefaultSize(TGridAxisKind::Rows, height);
}

void TBaseGrid::SetSize(TGridAxisKind kind, int index, int size) {
    TAxisRefs a = Refs(kind);
    // Out-of-range indexes are ignored; the size is held before it is compared, so a request held
    // to the current size changes nothing and fires no hook.
    if (index < 0 || index >= a.Axis.Count()) return;
    size = HoldExtent(size);
    if (a.Axis.Sizes[size_t(index)] == size) return;
    a.Axis.Sizes.Set(size_t(index), size);
    SizesChanged(kind);
}

// A zero step returns early. Grow adds the step to every size that stays above zero; cell controls
// are placed again since cells moved.
void TBaseGrid::GrowSizes(TGridAxisKind kind, int delta) {
    if (delta == 0) return;
    Refs(kind).Axis.Sizes.Grow(delta);
    SizesChanged(kind);
    PlaceCellControls();
}

// Indexes off the grid report the default width rather than failing.
int TBaseGrid::ColWidths(int col) const {
    return col >= 0 && col < ColCount() ? FColAxis.Sizes[size_t(col)] : FDefaultColWidth;
}

void TBaseGrid::SetColWidths(int col, int width) {
    SetSize(TGridAxisKind::Cols, col, width);
    PlaceCellControls();
}

int TBaseGrid::RowHeights(int row) const {
    return row >= 0 && row < RowCount() ? FRowAxis.Sizes[size_t(row)] : FDefaultRowHeight;
}

void TBaseGrid::SetRowHeights(int row, int height) {
    SetSize(TGridAxisKind::Rows, row, height);
    PlaceCellControls();
}

void TBaseGrid::SetOptions(TGridOptions options) {
    // goDrawFocusSelected is always added, so callers cannot clear it.
    SetProperty(FOptions, options | goDrawFocusSelected, [this] { InvalidateGrid(); });
}

void TBaseGrid::SetScrollBars(TScrollStyle style) {
    SetProperty(FScrollBars, style, [this] {
        UpdateScrollBars();
        InvalidateGrid();
    });
}

void TBaseGrid::SetColor(TColor color) {
    SetProperty(FColor, color, [this] { InvalidateGrid(); });
}

void TBaseGrid::SetFixedColor(TColor color) {
    SetProperty(FFixedColor, color, [this] { InvalidateGrid(); });
}

void TBaseGrid::SetGridLineWidth(int width) {
    // The line width is held to kMaxLineWidth by HoldCount.
    SetProperty(FGridLineWidth, HoldCount(width, kMaxLineWidth), [this] { InvalidateGrid(); });
}

void TBaseGrid::SetGridLineColor(TColor color) {
    SetProperty(FGridLineColor, color, [this] { InvalidateGrid(); });
}

void TBaseGrid::StorageMoved() {
    ++FCellObjectStamp;
    // Row sizes follow the stored row count; rows added take the default height.
    FRowAxis.Sizes.resize(FRows.size(), FDefaultRowHeight);
    // The fixed counts keep one scrolling index, falling to 0 on an empty axis.
    FFixedCols = std::clamp(FFixedCols, 0, std::max(ColCount() - 1, 0));
    FFixedRows = std::clamp(FFixedRows, 0, std::max(RowCount() - 1, 0));
    ClampTopLeft();
    PlaceCellControls();
}

// Stops at, and returns true for, the first cell visit accepts; false after every cell in view is
// visited.
bool TBaseGrid::VisitCellsInView(const std::function<bool(int col, int row)>& visit) const {
    // The fixed cells, then those scrolled into view.
    const TRect area = CellArea();
    const int fc = std::min(FixedCols(), ColCount());
    const int fr = std::min(FixedRows(), RowCount());
    // colEnd and rowEnd bound the scrolling indexes that fit in the room past the fixed part,
    // starting at the first one shown.
    const int colEnd = FColAxis.EndBefore(FLeftCol, FColAxis.Edge(FLeftCol), area.Right - FixedWidth());
    const int rowEnd = FRowAxis.EndBefore(FTopRow, FRowAxis.Edge(FTopRow), area.Bottom - FixedHeight());
    const auto row = [&](int r) {
        // Rows with no stored cells are skipped whole.
        if (r >= int(FRows.size()) || FRows[size_t(r)].Size() == 0) return false;
        for (int c = 0; c < fc; ++c)
            if (visit(c, r)) return true;
        // Starting at the later of FLeftCol and the fixed count keeps fixed columns from being
        // visited twice.
        for (int c = std::max(FLeftCol, fc); c < colEnd; ++c)
            if (visit(c, r)) return true;
        return false;
    };
    for (int r = 0; r < fr; ++r)
        if (row(r)) return true;
    for (int r = std::max(FTopRow, fr); r < rowEnd; ++r)
        if (row(r)) return true;
    return false;
}

void TBaseGrid::CellControlCounted(QWidget* control, int delta) {
    // The entry is made on first use, and its count never drops below zero; entries at zero are
    // dropped by PlaceCellControls.
    TCellControlUse& use = FCellControls[control];
    use.Control = control;
    use.Cells = std::max(use.Cells + delta, 0);
    // A control put in is placed now, or when repaints resume.
    if (delta > 0 && !FDestroying) PlaceCellControls();
}

void TBaseGrid::PlaceCellControls() {
    // A nested call made while placing returns at once, as does any call while repaints are held.
    if (FCellControls.empty() || FDestroying || FPlacingControls) return;
    if (!RepaintAllowed()) return;
    FPlacingControls = true;
    std::vector<const QWidget*> placed;
    const TRect area = CellArea();
    // A control stands on its cell's whole merged range while any cell of
    // the range shows, the cell holding it scrolled away or not; what lies
    // under the fixed cells or beyond the cells is not shown, as the
    // range's painting is clipped there.
    const auto place = [&](QWidget* control, TGridCoord base) {
        // Each control is placed once per pass, though several cells of its merged range may show;
        // a range with no area is skipped, and the loop below then collapses its control.
        if (!control || std::find(placed.begin(), placed.end(), control) != placed.end()) return;
        const TRect cell = GetMergedCellRect(base.X, base.Y);
        if (cell.Right <= cell.Left || cell.Bottom <= cell.Top) return;
        const QRect want(cell.Left, cell.Top, cell.Right - cell.Left, cell.Bottom - cell.Top);
        if (control->geometry() != want) control->setGeometry(want);
        // A control whose base cell scrolls is clipped at the fixed part's edge, one in the fixed
        // part only at the area's edge. With a fixed width of 60 and a cell from x 40 to 140, the
        // shown part is 60 to 140 and the mask, in the control's own coordinates, starts at 20 and
        // is 80 wide.
        const int left = base.X >= FixedCols() ? FixedWidth() : 0;
        const int top = base.Y >= FixedRows() ? FixedHeight() : 0;
        const QRect shown = want.intersected(QRect(left, top, area.Right - left, area.Bottom - top));
        // Geometry and mask are compared before they are set, so a pass that changes nothing makes
        // no Qt calls.
        if (shown == want) {
            if (!control->mask().isEmpty()) control->clearMask();
        } else {
            const QRegion mask(shown.translated(-want.topLeft()));
            if (control->mask() != mask) control->setMask(mask);
        }
        placed.push_back(control);
    };
    // Each cell in view places its own control and, for a merged cell, the base cell's control,
    // both at the base cell's range.
    if (FCellObjects > 0)
        VisitCellsInView([&](int c, int r) {
            const TGridCoord b = FindBaseCell(c, r);
            const TCellProperties* own = CellProps(c, r);
            place(own ? own->Control.data() : nullptr, b);
            if (b.X != c || b.Y != r) {
                const TCellProperties* range = CellProps(b.X, b.Y);
                place(range ? range->Control.data() : nullptr, b);
            }
            return false;
        });
    // The others keep their corner at zero size; those no cell holds any
    // more (or gone) are forgotten.
    for (auto it = FCellControls.begin(); it != FCellControls.end();) {
        // Controls not placed this pass shrink to zero size at their current corner; entries with
        // no control or no counting cell are erased.
        QWidget* control = it->second.Control;
        if (control && std::find(placed.begin(), placed.end(), control) == placed.end() && !control->size().isEmpty())
            control->setGeometry(control->x(), control->y(), 0, 0);
        it = !control || it->second.Cells == 0 ? FCellControls.erase(it) : std::next(it);
    }
    FPlacingControls = false;
}

// ---------------------------------------------------------------------------
// Position and scrolling

int TBaseGrid::VisibleCount(TGridAxisKind kind) const {
    const TGridAxis& axis = kind == TGridAxisKind::Cols ? FColAxis : FRowAxis;
    // Counting starts at the first scrolling index shown, never inside the fixed part; none are
    // visible when it lies past the end.
    int first = std::max(kind == TGridAxisKind::Cols ? FLeftCol : FTopRow, Fixed(kind));
    if (first >= axis.Count()) return 0;
    return axis.VisibleCount(first, Avail(kind));
}

int TBaseGrid::VisibleColCount() const {
    return VisibleCount(TGridAxisKind::Cols);
}

int TBaseGrid::VisibleRowCount() const {
    return VisibleCount(TGridAxisKind::Rows);
}

int TBaseGrid::MaxFirst(TGridAxisKind kind) const {
    const TGridAxis& axis = kind == TGridAxisKind::Cols ? FColAxis : FRowAxis;
    int fixed = Fixed(kind);
    // When the fixed part takes the whole axis, the fixed count itself is returned.
    if (fixed >= axis.Count()) return fixed;
    return axis.MaxFirst(fixed, Avail(kind));
}

void TBaseGrid::ClampTopLeft() {
    // The first shown column lies between the first scrolling column (or the last column) and the
    // largest first index MaxFirst allows, never below 0; rows likewise.
    FLeftCol = std::clamp(FLeftCol, std::min(FixedCols(), ColCount() - 1), std::max(MaxFirst(TGridAxisKind::Cols), 0));
    FTopRow = std::clamp(FTopRow, std::min(FixedRows(), RowCount() - 1), std::max(MaxFirst(TGridAxisKind::Rows), 0));
}

void TBaseGrid::SetTopLeft(int leftCol, int topRow) {
    int oldLeft = FLeftCol;
    int oldTop = FTopRow;
    // Values are set then held, and compared with the old ones, so a request clamped back to where
    // it was raises no event.
    FLeftCol = leftCol;
    FTopRow = topRow;
    ClampTopLeft();
    if (FLeftCol == oldLeft && FTopRow == oldTop) return;
    UpdateScrollBars();
    InvalidateGrid();
    TopLeftChanged();
}

void TBaseGrid::SetTopRow(int row) {
    SetTopLeft(FLeftCol, row);
}

void TBaseGrid::SetLeftCol(int col) {
    SetTopLeft(col, FTopRow);
}

void TBaseGrid::TopLeftChanged() {
    Fire(OnTopLeftChanged, this);
}

int TBaseGrid::FirstShowing(TGridAxisKind kind, int index) const {
    const TGridAxis& axis = kind == TGridAxisKind::Cols ? FColAxis : FRowAxis;
    int first = kind == TGridAxisKind::Cols ? FLeftCol : FTopRow;
    // Fixed indexes always show and out-of-range ones cannot, so both leave the first shown index
    // as it is.
    if (index < Fixed(kind) || index >= axis.Count()) return first;
    return axis.FirstShowing(first, index, Avail(kind));
}

void TBaseGrid::ScrollIntoView(int col, int row) {
    SetTopLeft(FirstShowing(TGridAxisKind::Cols, col), FirstShowing(TGridAxisKind::Rows, row));
}

void TBaseGrid::UpdateScrollBars() {
    // While painting is suspended the bars follow once, when it resumes.
    if (!FHorzBar || FSyncingScrollBars || !RepaintAllowed()) return;
    FSyncingScrollBars = true;
    bool wantH = false;
    bool wantV = false;
    // Two rounds: one bar taking room may make the other necessary.
    for (int round = 0; round < 2; ++round) {
        int w = width() - (wantV ? FVertBar->sizeHint().width() : 0);
        int h = height() - FBottomReserve - (wantH ? FHorzBar->sizeHint().height() : 0);
        wantH = (FScrollBars == ssHorizontal || FScrollBars == ssBoth) && FColAxis.Pos(ColCount()) > w;
        wantV = (FScrollBars == ssVertical || FScrollBars == ssBoth) && FRowAxis.Pos(RowCount()) > h;
    }
    int vw = FVertBar->sizeHint().width();
    int hh = FHorzBar->sizeHint().height();
    FHorzBar->setVisible(wantH);
    FVertBar->setVisible(wantV);
    // The horizontal bar runs along the bottom, short of the vertical bar's width when that shows;
    // the vertical bar runs down the right side.
    if (wantH) FHorzBar->setGeometry(0, height() - hh, width() - (wantV ? vw : 0), hh);
    if (wantV) FVertBar->setGeometry(width() - vw, 0, vw, height() - (wantH ? hh : 0));
    // Shown bars take room, so the first shown indexes are held again before the ranges are set.
    // FSyncingScrollBars makes OnScrollBarMoved ignore the value changes made here.
    ClampTopLeft();
    FHorzBar->setRange(std::min(FixedCols(), ColCount() - 1), MaxFirst(TGridAxisKind::Cols));
    FHorzBar->setPageStep(std::max(VisibleColCount(), 1));
    FHorzBar->setValue(FLeftCol);
    FVertBar->setRange(std::min(FixedRows(), RowCount() - 1), MaxFirst(TGridAxisKind::Rows));
    FVertBar->setPageStep(std::max(VisibleRowCount(), 1));
    FVertBar->setValue(FTopRow);
    FSyncingScrollBars = false;
    ScrollBarsPlaced();
    PlaceCellControls();
}

void TBaseGrid::SetBottomReserve(int pixels) {
    // A negative reserve counts as none.
    pixels = std::max(pixels, 0);
    SetProperty(FBottomReserve, pixels, [this] {
        UpdateScrollBars();
        InvalidateGrid();
    });
}

void TBaseGrid::OnScrollBarMoved() {
    if (FSyncingScrollBars) return;
    SetTopLeft(ScrollBarToFirst(TGridAxisKind::Cols, FHorzBar->value()),
               ScrollBarToFirst(TGridAxisKind::Rows, FVertBar->value()));
}

TRect TBaseGrid::CellRect(int col, int row) const {
    // Empty for indexes off the grid, for scrolling cells scrolled away before the first shown,
    // and for cells starting past the area; cells cut by its right or bottom edge come back whole.
    if (col < 0 || row < 0 || col >= ColCount() || row >= RowCount()) return {};
    TRect area = CellArea();
    if (col >= FixedCols() && col < FLeftCol) return {};
    if (row >= FixedRows() && row < FTopRow) return {};
    TRect r = GetPlainCellRect(col, row);
    if (r.Left >= area.Right || r.Top >= area.Bottom) return {};
    return r;
}

void TBaseGrid::MouseToCell(int x, int y, int& col, int& row) const {
    TGridCoord c = MouseCoord(x, y);
    col = c.X;
    row = c.Y;
}

int TBaseGrid::IndexAt(TGridAxisKind kind, int v) const {
    const TGridAxis& axis = kind == TGridAxisKind::Cols ? FColAxis : FRowAxis;
    // A position inside the fixed part is looked up among the fixed indexes; otherwise it becomes
    // an axis position: fixed extent 50, first shown index 10 at 300 and v of 80 search 330 from
    // index 10 on.
    const int fixedCount = std::min(Fixed(kind), axis.Count());
    const std::int64_t fixedExtent = axis.Edge(fixedCount);
    const int first = kind == TGridAxisKind::Cols ? FLeftCol : FTopRow;
    if (v < fixedExtent) return axis.IndexAt(v, 0, fixedCount);
    return axis.IndexAt(v - fixedExtent + axis.Edge(first), first, axis.Count());
}

TGridCoord TBaseGrid::MouseCoord(int x, int y) const {
    TRect area = CellArea();
    // Points outside the cell area, or over no cell, give (-1, -1).
    if (x < 0 || y < 0 || x >= area.Right || y >= area.Bottom) return {-1, -1};
    int col = IndexAt(TGridAxisKind::Cols, x);
    int row = IndexAt(TGridAxisKind::Rows, y);
    if (col < 0 || row < 0) return {-1, -1};
    return {col, row};
}

void TBaseGrid::FocusCell(int col, int row, bool moveAnchor) {
    if (col < 0 || row < 0 || col >= ColCount() || row >= RowCount()) throw EExtGridError("Grid index out of range");
    // The selection events may take the cell away: the current cell stays.
    if (!SelectCell(col, row) || col >= ColCount() || row >= RowCount()) return;
    TGridRect old = FSelection;
    FCol = col;
    FRow = row;
    // Without range selection the anchor always follows the cursor, collapsing the selection to
    // one cell.
    if (moveAnchor || !(FOptions & goRangeSelect)) FAnchor = {col, row};
    FSelection = {std::min(FAnchor.X, col), std::min(FAnchor.Y, row), std::max(FAnchor.X, col),
                  std::max(FAnchor.Y, row)};
    // The grid repaints only when the selection changed, but the cell is always scrolled into
    // view.
    if (!(old == FSelection)) InvalidateGrid();
    ScrollIntoView(col, row);
}

void TBaseGrid::SetCol(int col) {
    if (col != FCol) FocusCell(col, FRow, true);
}

void TBaseGrid::SetRow(int row) {
    if (row != FRow) FocusCell(FCol, row, true);
}

TGridRect TBaseGrid::Selection() const {
    if (!(FOptions & goRowSelect)) return FSelection;
    // With row selection the range spans from the first scrolling column (or the last column) to
    // RowSelectLastCol, never ending before it starts.
    const int first = std::min(FFixedCols, ColCount() - 1);
    return {first, FSelection.Top, std::max(RowSelectLastCol(), first), FSelection.Bottom};
}

void TBaseGrid::SetSelection(const TGridRect& rect) {
    // Held to the grid's cells, or to the cell just past its last one
    // (where a hidden selection stands).
    const auto col = [this](int c) { return std::clamp(c, 0, ColCount()); };
    const auto row = [this](int r) { return std::clamp(r, 0, RowCount()); };
    const TGridRect held{col(rect.Left), row(rect.Top), col(rect.Right), row(rect.Bottom)};
    FAnchor = {held.Left, held.Top};
    FCol = held.Right;
    FRow = held.Bottom;
    FSelection = held;
    InvalidateGrid();
}

bool TBaseGrid::SelectCell(int col, int row) {
    // The old cursor cell repaints before the event and the new one after it, unless the handler
    // left it off the grid; can starts true, so the move stands unless a handler clears it.
    InvalidateCellArea(FCol, FRow);
    bool can = true;
    Fire(OnSelectCell, this, col, row, can);
    if (col >= ColCount() || row >= RowCount()) return false;
    InvalidateCellArea(col, row);
    return can;
}

// ---------------------------------------------------------------------------
// Geometry

TRect TBaseGrid::GetPlainCellRect(int col, int row) const {
    // In 64 bits, then held to the screen's reach: a cell far out of view
    // lies far out of view, whatever the sizes before it add up to.
    std::int64_t left = FColAxis.Edge(col);
    std::int64_t top = FRowAxis.Edge(row);
    // Scrolling cells shift by the extent scrolled away: first shown column 5 at 400, fixed width
    // 60 and column 7 at 520 give a left of 180.
    if (col >= FixedCols()) left = left - FColAxis.Edge(FLeftCol) + FixedWidth();
    if (row >= FixedRows()) top = top - FRowAxis.Edge(FTopRow) + FixedHeight();
    return {HoldPos(left), HoldPos(top), HoldPos(left + ColWidths(col)), HoldPos(top + RowHeights(row))};
}

TRect TBaseGrid::GetMergedCellRect(int col, int row) const {
    TCellProperties* p = CellProps(col, row);
    // A cell whose spans are both -1 takes its own rectangle; otherwise the union runs from the
    // base cell's rectangle to that of the range's last cell.
    if (!p || (p->CellSpanX == -1 && p->CellSpanY == -1)) return GetPlainCellRect(col, row);
    const TGridCoord b = FindBaseCell(col, row);
    const TRect first = GetPlainCellRect(b.X, b.Y);
    const TGridCoord end = MergedRangeEnd(b.X, b.Y);
    const TRect last = GetPlainCellRect(end.X, end.Y);
    TRect r;
    UnionRect(r, first, last);
    return r;
}

cb::gfx::TSize TBaseGrid::GetMergedCellSize(int col, int row) const {
    TRect r = GetMergedCellRect(col, row);
    return {r.Width(), r.Height()};
}

// ---------------------------------------------------------------------------
// Repaint

void TBaseGrid::InvalidateGrid() {
    // Nothing is queued while repaints are held or the grid is hidden.
    if (!RepaintAllowed() || !isVisible()) return;
    update();
}

void TBaseGrid::InvalidateCell(int col, int row) {
    if (!RepaintAllowed() || !isVisible()) return;
    TRect r = CellRect(col, row);
    if (!r.IsEmpty()) update(ToQRect(r));
}

void TBaseGrid::InvalidateRow(int row) {
    if (!RepaintAllowed() || !isVisible() || row < 0 || row >= RowCount()) return;
    TRect r = GetPlainCellRect(0, row);
    // The whole widget width repaints, fixed columns included.
    update(QRect(0, r.Top, width(), r.Height()));
}

void TBaseGrid::InvalidateCol(int col) {
    if (!RepaintAllowed() || !isVisible() || col < 0 || col >= ColCount()) return;
    TRect r = GetPlainCellRect(col, 0);
    // The whole widget height repaints, fixed rows included.
    update(QRect(r.Left, 0, r.Width(), height()));
}

void TBaseGrid::InvalidateCellArea(int col, int row) {
    if (!RepaintAllowed() || !isVisible()) return;
    // The merged range is clipped to the cell area, and nothing repaints when they do not meet.
    TRect r = GetMergedCellRect(col, row);
    TRect area = CellArea();
    TRect vis;
    if (IntersectRect(vis, r, area)) update(ToQRect(vis));
}

}  // namespace cb::grid
