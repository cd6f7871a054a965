// TBaseGrid: painting of the visible cells, merged ranges and grid lines.
#include "grid/BaseGrid.h"
#include "grid/util/GridLimits.h"

#include <QPainter>

#include <algorithm>
#include <cstdint>

namespace cb::grid {

// ---------------------------------------------------------------------------
// Painting

void TBaseGrid::paintEvent(QPaintEvent*) {
    // When RepaintAllowed is false the event draws nothing.
    if (!RepaintAllowed()) return;
    // The cells' controls stand where their cells are drawn.
    PlaceCellControls();
    QPainter painter(this);
    {
        // The canvas exists only in this scope, which ends before PaintSizingLine draws on the
        // same painter, so the sizing line is drawn over the cells.
        TCanvas canvas(&painter);
        Paint(canvas);
    }
    PaintSizingLine(painter);
}

void TBaseGrid::Paint(TCanvas& canvas) {
    PaintCells(canvas);
}

void TBaseGrid::PaintCells(TCanvas& canvas) {
    // Stamps of merged ranges compare against the pass being drawn.
    ++FPaintPass;
    // Only the part of the cell area inside the canvas clip is drawn; with no overlap nothing is.
    TRect area = CellArea();
    TRect clip = canvas.ClipRect();
    TRect todo;
    if (!IntersectRect(todo, area, clip)) return;

    // Fixed counts are capped at the real counts, so a grid with fewer rows or columns than fixed
    // ones draws only what exists.
    const int fc = std::min(FixedCols(), ColCount());
    const int fr = std::min(FixedRows(), RowCount());
    const int fw = FixedWidth();
    const int fh = FixedHeight();
    // Positions in 64 bits: the sizes before the first column in view may
    // add up past an int.
    const std::int64_t left0 = FColAxis.Edge(FLeftCol);
    const std::int64_t top0 = FRowAxis.Edge(FTopRow);
    const bool focused = hasFocus();
    const TGridRect selection = Selection();

    // Visible column and row runs: fixed ones, then the scrolled ones that
    // reach into the area.
    int colEnd = FColAxis.EndBefore(FLeftCol, left0, todo.Right - fw);
    int rowEnd = FRowAxis.EndBefore(FTopRow, top0, todo.Bottom - fh);

    // The visible columns with their left and right edges on screen.
    struct TSpan {
        int Index, Left, Right;
    };
    std::vector<TSpan> cols;
    cols.reserve(size_t(fc + std::max(colEnd - FLeftCol, 0)));
    auto addCol = [&](int c) {
        // Fixed columns stand at their own edge; scrolled ones are shifted so that FLeftCol starts
        // right after the fixed width. Example: fixed width 50 and FLeftCol's edge at 400 put a
        // column whose edge is 480 at 130.
        const std::int64_t left = c < fc ? FColAxis.Edge(c) : FColAxis.Edge(c) - left0 + fw;
        cols.push_back({c, HoldPos(left), HoldPos(left + FColAxis.Sizes[size_t(c)])});
    };
    for (int c = 0; c < fc; ++c) addCol(c);
    for (int c = std::max(FLeftCol, fc); c < colEnd; ++c) addCol(c);

    auto drawRow = [&](int r) {
        const std::int64_t top64 = r < fr ? FRowAxis.Edge(r) : FRowAxis.Edge(r) - top0 + fh;
        const int top = HoldPos(top64);
        const int bottom = HoldPos(top64 + FRowAxis.Sizes[size_t(r)]);
        // Rows and columns wholly outside the area to draw are skipped.
        if (bottom <= todo.Top || top >= todo.Bottom) return;
        for (const TSpan& span : cols) {
            const int c = span.Index, left = span.Left, right = span.Right;
            if (right <= todo.Left || left >= todo.Right) continue;
            TGridDrawState state = 0;
            // Fixed cells get only gdFixed. Others may be focused and selected, and a focused cell
            // loses gdSelected unless goDrawFocusSelected is set.
            if (c < fc || r < fr) {
                state = gdFixed;
            } else {
                if (focused && c == FCol && r == FRow) state |= gdFocused;
                if (c >= selection.Left && c <= selection.Right && r >= selection.Top && r <= selection.Bottom)
                    state |= gdSelected;
                if ((state & gdFocused) && !(FOptions & goDrawFocusSelected)) state &= ~unsigned(gdSelected);
            }
            DrawCell(canvas, c, r, {left, top, right, bottom}, state);
        }
    };
    // Fixed rows first, then the scrolled rows from FTopRow.
    for (int r = 0; r < fr; ++r) drawRow(r);
    for (int r = std::max(FTopRow, fr); r < rowEnd; ++r) drawRow(r);

    // The area right of and below the cells.
    const int cellsRight = colEnd > FLeftCol ? HoldPos(FColAxis.Edge(colEnd) - left0 + fw) : fw;
    const int cellsBottom = rowEnd > FTopRow ? HoldPos(FRowAxis.Edge(rowEnd) - top0 + fh) : fh;
    canvas.Brush().SetStyle(cb::gfx::bsSolid);
    canvas.Brush().SetColor(FColor);
    if (cellsRight < area.Right) canvas.FillRect({cellsRight, area.Top, area.Right, area.Bottom});
    if (cellsBottom < area.Bottom)
        canvas.FillRect({area.Left, cellsBottom, std::min(cellsRight, area.Right), area.Bottom});
    if (area.Right < width() && area.Bottom < height()) {
        canvas.Brush().SetColor(cb::gfx::clBtnFace);
        canvas.FillRect({area.Right, area.Bottom, width(), height()});
    }
}

void TBaseGrid::DrawCell(TCanvas& canvas, int col, int row, TRect rect, TGridDrawState state) {
    using namespace cb::gfx;
    // The last row of a fixed footer is drawn only as a fill in the grid colour.
    if (FFooterRowFixed && row == RowCount() - 1) {
        canvas.Pen().SetColor(FColor);
        canvas.Brush().SetColor(FColor);
        canvas.FillRect(rect);
        return;
    }
    if (TCellProperties* p = CellProps(col, row)) {
        // PaintStamp makes a merged range draw once per pass. The first cell of the range met in
        // this pass, covered or base, draws the base cell's body and stamps it; the others return.
        if (!p->IsBaseCell && p->CellSpanX != -1 && p->CellSpanY != -1) {
            // A covered cell: the first one of a pass draws the whole range.
            TGridCoord b = FindBaseCell(col, row);
            TCellProperties* bp = CellProps(b.X, b.Y);
            if (bp && bp->PaintStamp != FPaintPass) {
                bp->PaintStamp = FPaintPass;
                DrawCellBody(canvas, b.X, b.Y, state);
            }
            return;
        }
        if (p->CellSpanX > 0 || p->CellSpanY > 0) {
            if (p->PaintStamp == FPaintPass) return;
            p->PaintStamp = FPaintPass;
        }
    }
    DrawCellBody(canvas, col, row, state);
}

void TBaseGrid::DrawCellBody(TCanvas& canvas, int col, int row, TGridDrawState state) {
    using namespace cb::gfx;
    // Cells drawn as fixed never show as selected.
    if (DrawAsFixed(col, row)) {
        state |= gdFixed;
        state &= ~unsigned(gdSelected);
    }
    TRect rect = GetMergedCellRect(col, row);

    int fixedW = col >= FixedCols() ? FixedWidth() : 0;
    int fixedH = row >= FixedRows() ? FixedHeight() : 0;
    bool clipped = false;
    // A scrolled cell whose rect reaches under the fixed columns or rows is clipped to the area
    // right of and below them, so it cannot paint over the fixed cells. The clip is popped at the
    // end.
    if ((col >= FixedCols() && FixedCols() > 0 && rect.Left < fixedW) ||
        (row >= FixedRows() && FixedRows() > 0 && rect.Top < fixedH)) {
        TRect area = CellArea();
        canvas.PushClipRect({fixedW, fixedH, area.Right, area.Bottom});
        clipped = true;
    }

    canvas.Pen().SetWidth(1);
    canvas.Font().Assign(FFont);
    canvas.Brush().SetStyle(bsSolid);
    canvas.Brush().SetColor((state & gdFixed) || col < FixedCols() || row < FixedRows() ? FFixedColor : FColor);
    TAlignment ha = taLeftJustify;
    TVAlignment va = vtaTop;
    // GetCellAppearance may change the brush, font and alignments from these defaults.
    GetCellAppearance(col, row, state, false, true, true, canvas.Brush(), canvas.Font(), ha, va);

    canvas.Pen().SetColor(canvas.Brush().Color());
    canvas.FillRect(rect);

    bool fixed = state & gdFixed;
    int b;
    if (fixed) {
        canvas.Pen().SetColor(clGray);
        canvas.Pen().SetWidth(1);
        b = 1;
    } else {
        canvas.Pen().SetWidth(std::max(FGridLineWidth, 1));
        // b is half the line width rounded up, so lines at Right - b and Bottom - b sit inside the
        // cell. Example: width 3 gives b 2.
        b = (FGridLineWidth + 1) / 2;
        if (FGridLineWidth > 0) canvas.Pen().SetColor(FGridLineColor);
    }
    // In column 0 of a body row the row indent moves the left edge, which also shortens the
    // horizontal line and narrows the content.
    if (col == 0 && row >= FixedRows()) rect.Left += GetRowIndent(row);
    if (!(col == 0 && SkipFirstColumnLine())) {
        if (((FOptions & goHorzLine) && !fixed) || ((FOptions & goFixedHorzLine) && fixed)) {
            canvas.MoveTo(rect.Left - b + 1, rect.Bottom - b);
            canvas.LineTo(rect.Right - b + 1, rect.Bottom - b);
        }
    }
    if (((FOptions & goVertLine) && !fixed) || ((FOptions & goFixedVertLine) && fixed)) {
        canvas.MoveTo(rect.Right - b, rect.Bottom - b);
        canvas.LineTo(rect.Right - b, rect.Top - b);
    }
    // The content sits inside the lines, the same inset on every side.
    const int shrink = fixed ? 1 : FGridLineWidth;
    TRect inner{rect.Left + shrink, rect.Top + shrink, rect.Right - shrink, rect.Bottom - shrink};
    DrawCellContent(canvas, col, row, inner, state);
    if (clipped) canvas.PopClip();
}

// ---------------------------------------------------------------------------

}  // namespace cb::grid
