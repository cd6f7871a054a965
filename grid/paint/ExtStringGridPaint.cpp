// Painting of TExtStringGrid: the appearance chain of a cell (cell
// properties, fixed and normal defaults, bands, active-cell headers, the
// colour event, selection), its text, borders, sort glyph and the looks of
// fixed cells.
#include "grid/ExtStringGridPrivate.h"
#include "grid/markup/RichText.h"

#include "grid/draw/DrawUtils.h"
#include "grid/input/GridInputState.h"
#include "grid/util/TextUtils.h"
#include "platform/rtl/Event.h"

#include <QImage>
#include <QPainter>

#include <algorithm>
#include <cstdint>
#include <memory>

namespace cb::grid {

using namespace cb::gfx;

namespace {

// The header's filter button: a funnel on a key colour (pixel 0, 0) that is
// drawn transparent.
const TBitmap& FilterGlyph() {
    // Built once on first use and kept for the program's life. The image is a 16×16 square filled
    // with the key colour. Rows 3 to 7 hold a black band that narrows by one pixel on each side
    // per row, from x 3–12 at row 3 to x 7–8 at row 7. Rows 8 to 12 add a two-pixel stem at x 7–8.
    static const std::unique_ptr<TBitmap> kGlyph = [] {
        auto b = std::make_unique<TBitmap>();
        QImage img(16, 16, QImage::Format_RGB32);
        img.fill(QColor(0, 128, 128));
        for (int y = 3; y <= 7; ++y)
            for (int x = 3 + (y - 3); x <= 12 - (y - 3); ++x) img.setPixel(x, y, qRgb(0, 0, 0));
        for (int y = 8; y <= 12; ++y)
            for (int x = 7; x <= 8; ++x) img.setPixel(x, y, qRgb(0, 0, 0));
        b->SetImage(img);
        return b;
    }();
    return *kGlyph;
}

}  // namespace

// Builds a cell's brush, font and alignment in a fixed order, each step able to override the last.
// First come the font and base colour from cell properties, the grid colour or bands. Then cell
// properties are applied, then the fixed-cell look, then the colour event, then selection colours.
// The colours seen before selection are cached for DrawCellContent. The `state` flags are updated
// to match the look chosen.
void TExtStringGrid::GetCellAppearance(int col, int row, TGridDrawState& state, bool printing, bool selectable,
                                       bool mapColumn, TBrush& brush, TFont& font, TAlignment& hAlign,
                                       TVAlignment& vAlign) {
    // Fixed only by the fixed row and column counts; cells shown as fixed for other reasons are
    // added at the `fixed` test below.
    const bool fixedByCounts = col < FixedCols() || row < FixedRows();
    // one change notification for the whole chain
    struct FontBatch {
        TFont& f;
        explicit FontBatch(TFont& font) : f(font) { f.BeginUpdate(); }
        ~FontBatch() { f.EndUpdate(); }
    } batch(font);
    font.Assign(printing ? PrintSettings.Font : fixedByCounts ? FD->FFixedFont : Font());
    // Cell properties, the colour event and alignment are looked up by `rc`. The fixed tests,
    // bands and selection use the displayed `col`.
    const int rc = mapColumn ? RealColIndex(col) : col;

    // clNone means "no choice yet". A cell property colour of clNone falls through to the grid
    // colour or band.
    TColor bc = clNone;
    if (TCellProperties* p = CellProps(rc, row))
        if (p->BrushColor() != clNone) bc = p->BrushColor();
    if (bc == clNone) {
        bc = Color();
        // Bands cover only normal cells: after the fixed columns, before the right-hand fixed
        // columns and before the footer rows. When printing they apply only if `Bands.Print` is
        // set. `Period() > 0` keeps the modulo below from dividing by zero.
        if (Bands.Active() && (!printing || Bands.Print) && col >= FixedCols() &&
            col < ColCount() - FD->FFixedRightCols + HiddenColumnCount() && row >= FixedRows() &&
            row < RowCount() - FD->FFixedFooters && Bands.Period() > 0) {
            // Counted from the first normal row. With FixedRows 1, Period 3 and PrimaryLength 2,
            // rows 1 and 2 get the primary colour, row 3 the secondary, and row 4 starts over with
            // the primary.
            bc = (row - FixedRows()) % Bands.Period() < Bands.PrimaryLength() ? Bands.PrimaryColor()
                                                                              : Bands.SecondaryColor();
        }
    }
    brush.SetColor(bc);
    // Runs after the brush colour has been chosen, so cell properties can still change brush and
    // font.
    ApplyCellProperties(rc, row, brush, font, false);

    // Fixed cells take the fixed colour and fixed font colour on screen only, even over colours
    // set by cell properties. Printed fixed cells keep the chain's colours and get no gdFixed
    // flag.
    const bool fixed = fixedByCounts || DrawAsFixed(col, row);
    if (fixed && !printing) {
        brush.SetColor(FixedColor());
        font.SetColor(FD->FFixedFont.Color());
        state |= gdFixed;
    }
    // The colour event gets the last word before selection colours, with a separate variant for
    // printing.
    if (!printing)
        GetCellColor(rc, row, state, brush, font);
    else
        GetCellPrintColor(rc, row, state, brush, font);
    // The look is cached only for on-screen calls from cell painting, marked by selectable and
    // mapped. Every other call clears the cache flag.
    FD->FPaintLook.Valid = !printing && selectable && mapColumn;
    // Stores the colours before any selection colour is applied. DrawCellContent reuses them for
    // the same cell and adds only the disjunct-cell selection.
    if (FD->FPaintLook.Valid) FD->FPaintLook = {true, col, row, brush.Color(), font.Color()};

    // A selection colour of clNone leaves the matching brush or font colour as it is.
    auto applySelection = [&]() {
        if (FD->FSelectionColor != clNone) brush.SetColor(FD->FSelectionColor);
        if (FD->FSelectionTextColor != clNone) font.SetColor(FD->FSelectionTextColor);
    };
    // Selection colours are never applied to fixed cells here, nor when printing or when selection
    // display is off.
    if (selectable && !printing && FD->FShowSelection && !fixed) {
        bool normal = col >= FixedCols() && row >= FixedRows();
        // Disjunct row mode: a marked row shows as selected, except the current row during a drag.
        // During a drag, unmarked cells that already carry gdSelected keep the selection look.
        // `state = gdSelected` replaces all other flags, gdFocused included.
        if (MouseActions.DisjunctRowSelect && normal) {
            bool marked = FD->Selection.RowMarked(row);
            if (marked && (!FD->Selection.Dragging() || row != Row())) {
                applySelection();
                state = gdSelected;
            } else if (FD->Selection.Dragging() && !marked && (state & gdSelected)) {
                applySelection();
                state = gdSelected;
            }
        }
        // The same rule for disjunct column mode, using the current column.
        if (MouseActions.DisjunctColSelect && normal) {
            bool marked = FD->Selection.ColMarked(col);
            if (marked && (!FD->Selection.Dragging() || col != Col())) {
                applySelection();
                state = gdSelected;
            } else if (FD->Selection.Dragging() && !marked && (state & gdSelected)) {
                applySelection();
                state = gdSelected;
            }
        }
        // A plain range selection counts only when neither disjunct row nor disjunct column mode
        // is on; those modes decide from their marks alone.
        if (IsCellSelected(col, row) && !MouseActions.DisjunctRowSelect && !MouseActions.DisjunctColSelect) {
            applySelection();
            state |= gdSelected;
        }
    }
    // While dragging, any cell flagged selected gets the selection colours, including cells the
    // block above skipped.
    if (selectable && (state & gdSelected) && FD->Selection.Dragging()) applySelection();
    // Disjunct cell marks apply even to fixed cells and when printing, unlike the block above.
    if (MouseActions.DisjunctCellSelect && !FD->Selection.Cells().Empty() && FD->Selection.CellMarked(col, row)) {
        applySelection();
        state |= gdSelected;
    }
    // Alignment is resolved last. It also fills `vAlign` through its out parameter.
    hAlign = ResolveTextAlignment(rc, row, vAlign);
}

// Paints one cell's content inside `rect`: looks, text, then borders, fixed-cell looks, tree
// lines, graphic, application drawing and focus rectangle, in that order. Later steps draw over
// earlier ones.
void TExtStringGrid::DrawCellContent(TCanvas& canvas, int col, int row, TRect rect, TGridDrawState state) {
    const int rc = RealColIndex(col);
    TAlignment ha = taLeftJustify;
    TVAlignment va = vtaTop;
    // The cache is used only for the very cell it was built for. When a colour event is assigned,
    // the full chain runs again so the event is asked anew.
    if (FD->FPaintLook.Valid && FD->FPaintLook.Col == col && FD->FPaintLook.Row == row && !OnGetCellColor) {
        // The canvas holds this cell's looks from painting its background;
        // the content wants them without the selection colours, which only
        // touched the two colours (disjunct cells excepted).
        canvas.Brush().SetColor(FD->FPaintLook.Brush);
        canvas.Font().SetColor(FD->FPaintLook.FontColor);
        if (MouseActions.DisjunctCellSelect && !FD->Selection.Cells().Empty() && FD->Selection.CellMarked(col, row)) {
            if (FD->FSelectionColor != clNone) canvas.Brush().SetColor(FD->FSelectionColor);
            if (FD->FSelectionTextColor != clNone) canvas.Font().SetColor(FD->FSelectionTextColor);
            state |= gdSelected;
        }
        ha = ResolveTextAlignment(rc, row, va);
    } else {
        GetCellAppearance(col, row, state, false, false, true, canvas.Brush(), canvas.Font(), ha, va);
    }
    // Cleared after every use, so a cached look never carries over to another cell.
    FD->FPaintLook.Valid = false;

    // A selected cell without focus and without its own selection colour falls back to the system
    // highlight colour.
    if ((state & gdSelected) && !(state & gdFocused) && FD->FSelectionColor == clNone)
        canvas.Brush().SetColor(clHighlight);
    // The zoom step is added after the appearance chain, so every font source above is zoomed the
    // same way.
    AddZoomStep(canvas.Font(), ZoomStep());

    int indicator = 0;
    // The row indicator goes only in column 0 of the current row, and only when fixed columns
    // exist. Content is pushed right by its width; the shift is undone after the borders.
    if (col == 0 && row == Row() && FixedCols() > 0 && !FD->FRowIndicator.Empty()) {
        DrawBitmapTransparent(canvas, FD->FRowIndicator, FixedColor(), rect);
        indicator = FD->FRowIndicator.Width();
        rect.Left += indicator;
    }

    // These are the content colours before DrawCellText applies selection colours. They are
    // restored after the text and used as the graphic's background.
    const TColor savedBrush = canvas.Brush().Color();
    const TColor savedFont = canvas.Font().Color();
    const bool fixed = state & gdFixed;
    // Only non-flat fixed cells in the ext look get the gradient: ten vertical bands from 0xC0C0C0
    // to 0xFFFFFF.
    if (fixed && FD->FLook == glExt && !FD->FFlat) DrawGradient(canvas, 0xC0C0C0, 0xFFFFFF, 10, false, rect);

    // Taken before the text is drawn, because the text's paint events can change the cell's
    // graphic; it is checked again before the graphic is drawn.
    const TGraphicLayout layout = GetCellGraphicLayout(rc, row);
    int textWidth = 0;
    DrawCellText(canvas, col, row, rect, state, savedBrush, savedFont, layout, ha, va, textWidth);

    canvas.Brush().SetColor(savedBrush);
    canvas.Font().SetColor(savedFont);
    // From here on the rectangle is one pixel wider on every side than the
    // content: borders, looks, graphics and the application's drawing take it.
    InflateRect(rect, 1, 1);
    // Borders are drawn only when one of the two border events is assigned. They use the real
    // column index.
    if (OnGetCellBorder || OnGetCellBorderProp) DrawCellBorders(canvas, rc, row, rect);
    rect.Left -= indicator;

    if (fixed && !FD->FFlat) {
        // Classic look: raised edges on each side, then a black line down the right edge and along
        // the bottom.
        if (FD->FLook == glClassic) {
            TRect e = rect;
            canvas.DrawEdge(e, BDR_RAISEDINNER, BF_LEFT);
            e = rect;
            canvas.DrawEdge(e, BDR_RAISEDINNER, BF_TOP);
            e = rect;
            canvas.DrawEdge(e, BDR_RAISEDINNER | BDR_RAISEDOUTER, BF_RIGHT | BF_BOTTOM);
            canvas.Pen().SetColor(clBlack);
            canvas.MoveTo(rect.Right - 1, rect.Top);
            canvas.LineTo(rect.Right - 1, rect.Bottom - 1);
            canvas.LineTo(rect.Left - 1, rect.Bottom - 1);
        } else if (FD->FLook == glExt || FD->FLook == glSoft) {
            // The rectangle grows one more pixel on each side, then loses one at the bottom. The
            // ext look always draws the dark bottom line and white top-left lines. The soft look
            // draws them only with goFixedHorzLine.
            TRect r = rect;
            InflateRect(r, 1, 1);
            r.Bottom -= 1;
            bool horz = FD->FLook == glExt || (Options() & goFixedHorzLine);
            canvas.Pen().SetWidth(1);
            if (horz) {
                canvas.Pen().SetColor(HalveColor(FixedColor()));
                canvas.MoveTo(r.Left, r.Bottom - 1);
                canvas.LineTo(r.Right - 1, r.Bottom - 1);
                canvas.Pen().SetColor(clWhite);
                canvas.MoveTo(r.Right, r.Top + 1);
                canvas.LineTo(r.Left + 1, r.Top + 1);
                canvas.LineTo(r.Left + 1, r.Bottom - 1);
            }
            // Vertical dark and white lines at the right edge, only in the soft look with
            // goFixedVertLine.
            if (FD->FLook == glSoft && (Options() & goFixedVertLine)) {
                canvas.Pen().SetColor(HalveColor(FixedColor()));
                canvas.MoveTo(r.Right - 2, r.Top);
                canvas.LineTo(r.Right - 2, r.Bottom - 1);
                canvas.Pen().SetColor(clWhite);
                canvas.MoveTo(r.Right - 1, r.Top);
                canvas.LineTo(r.Right - 1, r.Bottom - 1);
            }
        }
    }

    // Marks the right-hand fixed columns, counted on real indexes. With ColCount 10, no hidden
    // columns and two right fixed columns, rc 8 and 9 qualify (10−8 = 2, 10−9 = 1). Used only for
    // flat, non-classic grids.
    if (FD->FFixedRightCols > 0 && ColCount() + HiddenColumnCount() - rc <= FD->FFixedRightCols &&
        FD->FLook != glClassic && FD->FFlat) {
        canvas.Pen().SetColor(clBlack);
        canvas.Pen().SetWidth(1);
        if (Options() & goFixedHorzLine) {
            canvas.MoveTo(rect.Left - 1, rect.Top - 1);
            canvas.LineTo(rect.Right + 1, rect.Top - 1);
            canvas.MoveTo(rect.Left - 1, rect.Bottom + 1);
            canvas.LineTo(rect.Right + 1, rect.Bottom + 1);
        }
        if (Options() & goFixedVertLine) {
            canvas.MoveTo(rect.Left - 1, rect.Top - 1);
            canvas.LineTo(rect.Left - 1, rect.Bottom + 1);
            canvas.MoveTo(rect.Right + 1, rect.Top - 1);
            canvas.LineTo(rect.Right + 1, rect.Bottom + 1);
        }
    }

    // Tree lines go in column 0 of normal rows. A short stub runs from 8 px left of the cell to
    // its left edge at mid-height. Position 1 adds a vertical line from the top to the stub, and 2
    // adds one over the full height plus 4 px below. Any other value leaves only the stub.
    if (col == 0 && row >= FixedRows() && CellNode.ShowTree() && FD->TreeNodes.PaintHasNodes()) {
        const int mid = rect.Top + (rect.Bottom - rect.Top) / 2;
        canvas.Pen().SetColor(clSilver);
        canvas.Pen().SetWidth(1);
        canvas.MoveTo(rect.Left - 8, mid);
        canvas.LineTo(rect.Left, mid);
        const int position = GetTreeLinePosition(row);
        if (position == 1) {
            canvas.MoveTo(rect.Left - 8, rect.Top);
            canvas.LineTo(rect.Left - 8, mid);
        } else if (position == 2) {
            canvas.MoveTo(rect.Left - 8, rect.Top);
            canvas.LineTo(rect.Left - 8, rect.Bottom + 4);
        }
        canvas.Pen().SetStyle(psSolid);
    }
    // The text's paint events may have taken the graphic away (or the row
    // that held it): only the graphic the cell still holds is drawn.
    if (layout.Graphic && GetCellGraphic(rc, row) == layout.Graphic) {
        // The graphic is drawn on the content background saved before the text; the brush is then
        // put back.
        const TColor keepBrush = canvas.Brush().Color();
        canvas.Brush().SetColor(savedBrush);
        DrawCellGraphic(canvas, rect, layout, rc, row, state, ha, va, textWidth);
        canvas.Brush().SetColor(keepBrush);
    }

    // OnDrawCell receives a rectangle one pixel in from the top-left and one grid-line width in
    // from the bottom-right of the grown rectangle.
    if (OnDrawCell)
        cb::rtl::CallOut(
            OnDrawCell, this, rc, row,
            TRect{rect.Left + 1, rect.Top + 1, rect.Right - GridLineWidth(), rect.Bottom - GridLineWidth()}, state);
    // OnCustomCellDraw receives the full grown rectangle.
    if (OnCustomCellDraw) cb::rtl::CallOut(OnCustomCellDraw, this, canvas, rc, row, state, rect, false);

    // For a merged cell, the focus rectangle is drawn on whichever part is being painted when its
    // base cell is the current cell. It is never drawn in row-select mode or when the grid lacks
    // focus.
    if (!HideFocusRect && hasFocus() && !(Options() & goRowSelect)) {
        TGridCoord b = FindBaseCell(col, row);
        if (b.X == Col() && b.Y == Row()) {
            TRect f = rect;
            // With a grid line width of 1 there is no growth, and the rectangle then loses one
            // pixel at right and bottom.
            InflateRect(f, GridLineWidth() - 1, GridLineWidth() - 1);
            f.Right -= 1;
            f.Bottom -= 1;
            canvas.DrawFocusRect(f);
        }
    }
}

// Shows a glyph only in the sort row, which must be a fixed row, and only when the grid has more
// than two rows. The column must be the sort column or appear in the sort index list, and fixed
// columns need the FixedCols setting. A column at list position 1 or later needs IndexShow; for
// example, position 2 with IndexShow off gives false.
bool TExtStringGrid::SortGlyphShown(int col, int row) const {
    if (!SortSettings.Show || row != SortSettings.Row() || row >= FixedRows() || RowCount() <= 2) return false;
    int index = SortIndexes.FindIndex(col);
    if (col != SortSettings.Column && index < 0) return false;
    if (col < FixedCols() && !SortSettings.FixedCols) return false;
    return index <= 0 || SortSettings.IndexShow;
}

// Sets selection colours, draws the filter button, background image and selection rectangle, then
// draws the text in one of four ways: HTML, wide, rich or plain. `textWidth` is set only for HTML
// and plain text while a graphic is present; DrawCellContent uses it to place the graphic.
void TExtStringGrid::DrawCellText(TCanvas& canvas, int col, int row, TRect rect, TGridDrawState state,
                                  TColor savedBrush, TColor savedFont, const TGraphicLayout& layout, TAlignment ha,
                                  TVAlignment va, int& textWidth) {
    const int rc = RealColIndex(col);
    textWidth = 0;
    TColor link = FD->FURLColor;
    // `link` starts as the URL colour and may turn into the selection text colour.
    const bool selected = ApplySelectionColors(canvas, col, row, state, savedBrush, savedFont, link);

    std::string text = DrawnCellText(rc, row);
    // The kind is taken from the stored text, before the formula result replaces it.
    const TCellTextKind kind = TextKindOf(text);
    if (kind == ctkFormula) text = CutText(EvaluateCellText(rc, row), kMaxDrawnCellBytes);
    int errorStart = 0;
    int errorLength = 0;
    GetErrorRange(rc, row, errorStart, errorLength);
    // Masking comes after formula evaluation, so a password cell hides the computed result.
    if (CellIsPassword(rc, row)) FillWithChar(text, PasswordChar);

    // Only row 0 can show a filter button. It takes the rightmost 16 px, and the text areas below
    // leave room for it.
    const bool filterButton = row == 0 && HasColumnFilterButton(rc);
    if (filterButton) {
        const TColor keep = canvas.Brush().Color();
        DrawBitmapTransparent(canvas, FilterGlyph(), FixedColor(),
                              {rect.Right - 16, rect.Top, rect.Right, rect.Bottom});
        canvas.Brush().SetColor(keep);
    }

    // Disjunct modes: unmarked rows and columns go back to normal colours.
    if (!FD->Selection.Dragging() && col >= FixedCols() && row >= FixedRows() &&
        ((MouseActions.DisjunctRowSelect && !FD->Selection.RowMarked(row)) ||
         (MouseActions.DisjunctColSelect && !FD->Selection.ColMarked(col)))) {
        link = FD->FURLColor;
        canvas.Brush().SetColor(Color());
        canvas.Font().SetColor(Font().Color());
        GetCellColor(rc, row, state, canvas.Brush(), canvas.Font());
    }

    // Drawn after the colours are settled and before any text, so the text lies on top of the
    // image.
    DrawCellBackgroundImage(canvas, col, row, rect, state, selected);

    if (FD->FSelectionRectangle && IsCellSelected(col, row)) DrawSelectionRectangle(canvas, col, row, rect);

    // A graphic shown instead of text stops here, once the background work is done.
    if (!layout.DrawText) return;

    // The cell rectangle before margins and reserved room; the plain-text sort glyph is placed
    // from it.
    const TRect cell = rect;
    TRect tr = rect;
    const TPoint margin = HeldTextMargin(*this);
    tr.Left += margin.X;
    tr.Right -= margin.X;
    tr.Top += margin.Y;
    // Room for the graphic beside, above or below the text.
    int glyphOffset = 0;
    if (layout.Graphic) {
        // Centred text ignores before- and after-text graphics. haLeft leaves the text where it is
        // but moves the plain-text sort glyph right by the graphic's width.
        if (layout.HAlign == haBeforeText && ha != taCenter) tr.Left += layout.Width;
        if (layout.HAlign == haLeft) glyphOffset = layout.Width;
        if (layout.HAlign == haAfterText && ha != taCenter) tr.Right -= layout.Width;
        if (layout.VAlign == vaAboveText) tr.Top += layout.Height;
        if (layout.VAlign == vaUnderText) tr.Bottom -= layout.Height;
    }

    const unsigned hFlag = ha == taRightJustify ? DT_RIGHT : ha == taCenter ? DT_CENTER : DT_LEFT;
    const unsigned vFlag = va == vtaCenter ? DT_VCENTER : va == vtaBottom ? DT_BOTTOM : DT_TOP;
    // Wrapping is on if the grid or the cell's properties ask for it.
    bool wrap = FD->FWordWrap;
    if (TCellProperties* p = CellProps(rc, row)) wrap = wrap || p->WordWrap();
    const bool glyph = SortGlyphShown(col, row);
    // The glyph's vertical centre follows the text: 8 px below the top, the middle, or 8 px above
    // the bottom.
    auto glyphY = [&](const TRect& r) {
        return va == vtaTop ? r.Top + 8 : va == vtaCenter ? r.Top + (r.Bottom - r.Top) / 2 : r.Bottom - 8;
    };
    canvas.SetBkMode(TRANSPARENT);

    if (kind == ctkHTML) {
        // Room is reserved on the right for the filter button (18 px) and the sort glyph (10 px).
        // The glyph is then drawn 2 px past the narrowed text edge.
        if (filterButton) tr.Right -= 18;
        if (glyph) tr.Right -= 10;
        const int used = DrawHTMLCellText(canvas, rc, row, text, tr, ha, va, link);
        if (layout.Graphic) textWidth = used + 2;
        if (glyph) DrawSortGlyph(canvas, col, tr.Right + 2, glyphY(cell));
        return;
    }
    // Wide and rich text get no sort glyph, URL styling or error underline, and leave `textWidth`
    // at 0.
    if (kind == ctkWideText) {
        DrawWideCellText(canvas, text, tr, state, vFlag | hFlag | DT_NOPREFIX, wrap, ha);
        return;
    }

    if (kind == ctkRichText) {
        DrawRichCellText(canvas, text, tr, state);
        return;
    }

    // Plain text.
    if (SortSettings.Show && row == SortSettings.Row() && col == SortSettings.Column && ha == taCenter) tr.Left += 10;
    // This 14 px room keys on row 0, not on the sort row. It is taken from the right for
    // left-aligned text and from the left otherwise.
    int glyphRoom = row == 0 && col == SortSettings.Column && SortSettings.Show ? 14 : 0;
    bool underline = false;
    // Link text is underlined and coloured; the scheme is stripped unless full URLs are shown.
    // Only the underline is removed at the end.
    if (FD->FURLShow && IsURLOrMail(text)) {
        if (!FD->FURLFull) StripURLScheme(text);
        canvas.Font().SetStyle(canvas.Font().Style() | fsUnderline);
        canvas.Font().SetColor(link);
        underline = true;
    }
    unsigned flags = DT_EDITCONTROL;
    // One-line text without wrapping is cut to its first line and drawn single-line, with an
    // ellipsis when EnhTextSize is set. `rest` is a copy, so the extraction leaves nothing else
    // changed.
    if (CountTextLines(text, FD->FMultilinecells) == 1 && !wrap) {
        std::string line;
        std::string rest = text;
        ExtractFirstLine(rest, false, line);
        text = line;
        flags = DT_SINGLELINE;
        if (EnhTextSize) flags |= DT_END_ELLIPSIS;
    }
    flags |= DT_EXPANDTABS | DT_NOPREFIX | (wrap ? unsigned(DT_WORDBREAK | DT_EDITCONTROL) : WordWrapOffFlags()) |
             hFlag | vFlag;
    if (ha == taLeftJustify)
        tr.Right -= glyphRoom;
    else
        tr.Left += glyphRoom;
    if (filterButton) tr.Right -= 16;
    // Only what can show is measured and drawn.
    text = VisibleText(text,
                       {tr.Width(), tr.Height(), canvas.TextMetrics().Height, bool(flags & DT_SINGLELINE), wrap, ha});
    if (layout.Graphic && !text.empty()) {
        TRect measured = tr;
        // DT_CALCRECT measures into a copy without drawing. The 2 px added matches the HTML
        // branch.
        canvas.DrawText(text, measured, flags | DT_CALCRECT);
        textWidth = measured.Right - measured.Left + 2;
    }
    if (!text.empty()) canvas.DrawText(text, tr, flags);
    // The error underline is placed by the error range over the text as drawn.
    if (errorLength > 0) DrawErrorUnderline(canvas, text, errorLength, errorStart, 0, tr);

    if (glyph) {
        TRect gr = cell;
        if (filterButton) gr.Right -= 16;
        int w = canvas.TextWidth(text);
        // The text width is capped at the cell width minus 16. With a 100 px cell and 120 px of
        // text, k is 84, and a left-aligned glyph sits at left + 84 + glyphOffset + 10.
        int k = std::max(0, std::min(gr.Right - gr.Left - 16, w));
        int x = ha == taLeftJustify    ? gr.Left + k + glyphOffset + 10
                : ha == taRightJustify ? gr.Right - k - 10
                                       : gr.Left + 8;
        DrawSortGlyph(canvas, col, x, glyphY(gr));
    }
    if (underline) canvas.Font().SetStyle(canvas.Font().Style() & ~unsigned(fsUnderline));
}

// Counts a cell as selected if its state says so, or in row-select mode if its row is marked and
// it lies outside the fixed columns. Colours change only when the cell is unfocused or
// goDrawFocusSelected is set. With selection display off and no focus, the saved colours come back
// instead. The return value reports selection whether or not colours changed.
bool TExtStringGrid::ApplySelectionColors(TCanvas& canvas, int col, int row, TGridDrawState state, TColor savedBrush,
                                          TColor savedFont, TColor& link) {
    const bool selected =
        (state & gdSelected) || ((Options() & goRowSelect) && col >= FixedCols() && FD->Selection.RowMarked(row));
    if (selected && (!(state & gdFocused) || (Options() & goDrawFocusSelected))) {
        if (FD->FShowSelection) {
            if (FD->FSelectionColor != clNone) canvas.Brush().SetColor(FD->FSelectionColor);
            if (FD->FSelectionTextColor != clNone) {
                canvas.Font().SetColor(FD->FSelectionTextColor);
                link = FD->FSelectionTextColor;
            }
        } else if (!hasFocus()) {
            canvas.Brush().SetColor(savedBrush);
            canvas.Font().SetColor(savedFont);
            link = FD->FURLColor;
        }
    }
    return selected;
}

// The image covers only cells of the matching kind (all, fixed or normal). It is skipped wherever
// selection colours were painted, using the same test as ApplySelectionColors.
void TExtStringGrid::DrawCellBackgroundImage(TCanvas& canvas, int col, int row, const TRect& rect, TGridDrawState state,
                                             bool selected) {
    if (!BackGround.Bitmap().Empty()) {
        const bool fixedCell = state & gdFixed;
        const TBackGroundCells cells = BackGround.Cells();
        const bool matches = cells == bcAll || (fixedCell ? cells == bcFixed : cells == bcNormal);
        const bool drawnSelected =
            selected && (!(state & gdFocused) || (Options() & goDrawFocusSelected)) && FD->FShowSelection;
        if (matches && !drawnSelected) {
            if (BackGround.Display() == bdFixed)
                DrawFixedBackground(canvas, rect);
            else
                DrawTiledBackground(canvas, col, row, rect);
        }
    }
}

// Draws a 2 px frame along the outer edges of the selection, one side per edge cell. Left and top
// lines sit in the grid-line gap, shifted by the line width. The bottom-right cell gets a 4×4
// resize square when the resizer is on. The pen width goes back to 1 afterwards.
void TExtStringGrid::DrawSelectionRectangle(TCanvas& canvas, int col, int row, const TRect& rect) {
    TGridRect s = Selection();
    canvas.Pen().SetColor(SelectionRectangleColor);
    canvas.Pen().SetWidth(2);
    int glw = GridLineWidth();
    if (col == s.Left) {
        canvas.MoveTo(rect.Left - glw + 1, rect.Bottom - 1);
        canvas.LineTo(rect.Left - glw + 1, rect.Top - glw + 1);
    }
    if (col == s.Right) {
        canvas.MoveTo(rect.Right - 1, rect.Top);
        canvas.LineTo(rect.Right - 1, rect.Bottom);
    }
    if (row == s.Top) {
        canvas.MoveTo(rect.Left, rect.Top - glw + 1);
        canvas.LineTo(rect.Right, rect.Top - glw + 1);
    }
    if (row == s.Bottom) {
        canvas.MoveTo(rect.Left, rect.Bottom - 1);
        canvas.LineTo(rect.Right, rect.Bottom - 1);
    }
    if (FD->FSelectionResizer && col == s.Right && row == s.Bottom) {
        canvas.Brush().SetColor(SelectionRectangleColor);
        canvas.FillRect({rect.Right - 4, rect.Bottom - 4, rect.Right, rect.Bottom});
    }
    canvas.Pen().SetWidth(1);
}

void TExtStringGrid::DrawWideCellText(TCanvas& canvas, const std::string& text, TRect tr, TGridDrawState state,
                                      unsigned flags, bool wrap, TAlignment ha) {
    // The pen takes the brush colour so any edge drawn by FillRect matches the fill.
    canvas.Pen().SetColor(canvas.Brush().Color());
    // An unfocused selected cell with no selection colour is not filled, which keeps the highlight
    // background already there.
    if (!((state & gdSelected) && !(state & gdFocused) && FD->FSelectionColor == clNone)) canvas.FillRect(tr);
    // Single-line with an ellipsis only when neither word wrap nor multi-line cells are on.
    const bool oneLine = !wrap && !FD->FMultilinecells;
    if (oneLine) flags |= DT_SINGLELINE | DT_END_ELLIPSIS;
    // The decoded UTF-16 text becomes UTF-8 for the canvas by way of QString.
    const std::string wide = QString::fromStdU16String(DecodeWideText(text)).toStdString();
    canvas.DrawText(VisibleText(wide, {tr.Width(), tr.Height(), canvas.TextMetrics().Height, oneLine, wrap, ha}), tr,
                    flags);
}

// Fills the text rectangle by the same rule as wide text, then draws the rich text inside a
// margin. Nothing is drawn when the canvas has no QPainter.
void TExtStringGrid::DrawRichCellText(TCanvas& canvas, const std::string& text, const TRect& tr, TGridDrawState state) {
    canvas.Pen().SetColor(canvas.Brush().Color());
    const bool keepSelection = (state & gdSelected) && !(state & gdFocused) && FD->FSelectionColor == clNone;
    if (!keepSelection) canvas.FillRect(tr);
    if (QPainter* painter = canvas.Painter()) {
        // Text is recoloured to the selection text colour only for an unfocused selected cell, and
        // only when SelectionRTFKeep is off.
        const bool recolor = (state & gdSelected) && !(state & gdFocused) && !SelectionRTFKeep;
        const QColor selected = cb::gfx::ToQColor(FD->FSelectionTextColor);
        // The text keeps the horizontal text margin on every side of the
        // text rectangle.
        const int m = HeldTextMargin(*this).X;
        // Width and height are clamped at 0, so a margin larger than the rectangle gives an empty
        // area rather than a negative one.
        const QRect area(tr.Left + m, tr.Top + m, std::max(tr.Right - tr.Left - 2 * m, 0),
                         std::max(tr.Bottom - tr.Top - 2 * m, 0));
        DrawRichText(*painter, area, text, RichTextFont(canvas.Font()), recolor ? &selected : nullptr);
    }
}

// Sets up a font for measuring that matches what painting uses: the fixed or grid font, the colour
// event with empty state on a scratch brush, then the zoom step. The given column is used as it
// is, without mapping.
void TExtStringGrid::SelectCellFont(TCanvas& canvas, int col, int row) {
    TBrush brush;
    TFont font;
    font.Assign(col < FixedCols() || row < FixedRows() ? FixedFont() : Font());
    GetCellColor(col, row, 0, brush, font);
    canvas.Font().Assign(font);
    // As DrawCellContent draws it.
    AddZoomStep(canvas.Font(), ZoomStep());
}

// Collects the image sources and the shared picture cache that HTML measuring and rendering both
// need.
THTMLRenderInput TExtStringGrid::HTMLPictureInput() {
    THTMLRenderInput in;
    in.Images = GridImages;
    in.Container = PictureContainer;
    in.Cache = &FD->FPictureCache;
    return in;
}

// Where a mark-up cell's text is drawn, in client pixels: the cell inside
// its margins, moved by the cell's alignment as DrawHTMLCellText places it.
TRect TExtStringGrid::HTMLCellTextRect(int col, int row, const std::string& text) {
    // Starts from the full merged rectangle. The steps below repeat the insets that drawing
    // applies, so the result matches the drawn text.
    TRect rect = GetMergedCellRect(col, row);
    // The content rectangle DrawCell hands on: inside the lines on every side.
    const int shrink = col < FixedCols() || row < FixedRows() || DrawAsFixed(col, row) ? 1 : GridLineWidth();
    rect.Left += shrink;
    rect.Top += shrink;
    rect.Right -= shrink;
    rect.Bottom -= shrink;
    const TPoint margin = HeldTextMargin(*this);
    rect.Left += margin.X;
    rect.Right -= margin.X;
    rect.Top += margin.Y;
    TVAlignment vAlign = vtaTop;
    const TAlignment hAlign = ResolveTextAlignment(col, row, vAlign);
    // The room the cell's graphic takes beside, above or below the text, as
    // DrawCellText leaves it; a graphic shown instead of the text leaves
    // none for it.
    const TGraphicLayout layout = GetCellGraphicLayout(col, row);
    // No text is drawn, so an empty rectangle at the top-left corner is returned.
    if (!layout.DrawText) return {rect.Left, rect.Top, rect.Left, rect.Top};
    if (layout.Graphic) {
        if (layout.HAlign == haBeforeText && hAlign != taCenter) rect.Left += layout.Width;
        if (layout.HAlign == haAfterText && hAlign != taCenter) rect.Right -= layout.Width;
        if (layout.VAlign == vaAboveText) rect.Top += layout.Height;
        if (layout.VAlign == vaUnderText) rect.Bottom -= layout.Height;
    }
    // The same 18 px and 10 px that the HTML branch of DrawCellText reserves.
    if (HasColumnFilterButton(col) && row == 0) rect.Right -= 18;
    if (SortGlyphShown(col, row)) rect.Right -= 10;
    // Top-left text needs no measuring. Otherwise the text is measured with the cell's font on a
    // scratch canvas.
    if (hAlign != taLeftJustify || vAlign != vtaTop) {
        TCanvas canvas;
        SelectCellFont(canvas, col, row);
        const THTMLRenderInput in = HTMLPictureInput();
        const TPoint size = FD->FHTMLMeasure.Measure(canvas, text, rect.Right - rect.Left, FD->FWordWrap, &in);
        // Free room is split as drawing splits it. A 100 px width with 60 px of text gives freeX
        // 38; centred text then starts 19 px further right.
        const int freeX = rect.Right - rect.Left - size.X - 2;
        if (freeX > 0) rect.Left += hAlign == taRightJustify ? freeX : hAlign == taCenter ? freeX / 2 : 0;
        const int freeY = rect.Bottom - rect.Top - size.Y;
        if (freeY > 0) rect.Top += vAlign == vtaBottom ? freeY : vAlign == vtaCenter ? freeY / 2 : 0;
    }
    return rect;
}

// Renders HTML text into `rect` and returns the width the renderer reports. Before rendering it
// works out whether the mouse is hot over this cell's controls, and moves the text by its
// alignment the same way HTMLCellTextRect does.
int TExtStringGrid::DrawHTMLCellText(TCanvas& canvas, int col, int row, const std::string& text, TRect rect,
                                     TAlignment hAlign, TVAlignment vAlign, TColor linkColor) {
    THTMLRenderInput in = HTMLPictureInput();
    // The controls of the cell under the mouse are hot, and pressed while
    // the left button that pressed this cell is down.
    const TGridInputState& mouse = FD->Input;
    const QPoint at = mouse.MousePoint;
    // The hot cell's column is mapped to a real index to compare with `col`. The mouse must also
    // be inside the text rectangle itself, not just the cell.
    if (mouse.HotControlCell.Y == row && RealColIndex(mouse.HotControlCell.X) == col && at.x() >= rect.Left &&
        at.x() < rect.Right && at.y() >= rect.Top && at.y() < rect.Bottom) {
        in.Point = {at.x(), at.y()};
        const TGridCoord press = mouse.PressCell;
        // A press coordinate below 0 means no press; it becomes {−1, −1}, which can match no cell.
        const TGridCoord pressBase = press.X >= 0 && press.Y >= 0 ? FindBaseCell(press.X, press.Y) : TGridCoord{-1, -1};
        // The pressed cell's base cell is compared with the hot cell, so a press anywhere in a
        // merged cell counts.
        in.MouseDown = mouse.MouseDown && pressBase.X == mouse.HotControlCell.X && pressBase.Y == row;
    }
    if (hAlign != taLeftJustify || vAlign != vtaTop) {
        // Measuring uses the same input, hot point included, that rendering gets.
        const TPoint size = FD->FHTMLMeasure.Measure(canvas, text, rect.Right - rect.Left, FD->FWordWrap, &in);
        const int freeX = rect.Right - rect.Left - size.X - 2;
        if (freeX > 0) rect.Left += hAlign == taRightJustify ? freeX : hAlign == taCenter ? freeX / 2 : 0;
        const int freeY = rect.Bottom - rect.Top - size.Y;
        if (freeY > 0) rect.Top += vAlign == vtaBottom ? freeY : vAlign == vtaCenter ? freeY / 2 : 0;
    }
    in.Rect = rect;
    in.LinkColor = linkColor;
    in.BlinkPhase = BlinkPhase();
    in.WordWrap = FD->FWordWrap;
    THTMLRenderResult out;
    RenderHTML(canvas, text, in, out);
    return out.Width;
}

// A column in the sort index list (with IndexShow) gets a filled triangle or index glyph plus its
// 1-based position. The triangle points down for descending and up otherwise. Any other column
// gets the single sort arrow, drawn as a two-tone outlined triangle or the up/down glyphs.
void TExtStringGrid::DrawSortGlyph(TCanvas& canvas, int col, int x, int y) {
    int index = SortIndexes.FindIndex(col);
    if (SortSettings.IndexShow && index >= 0) {
        bool desc = TSortIndexList::Descending(SortIndexes.Item(index));
        canvas.Brush().SetColor(SortSettings.IndexColor);
        canvas.SetBkMode(TRANSPARENT);
        canvas.Font().SetColor(clBlack);
        canvas.Font().SetSize(6);
        canvas.Pen().SetColor(clBlack);
        std::string number = std::to_string(index + 1);
        if (desc) {
            // Index glyphs are used only when both are present; otherwise a triangle is drawn.
            if (SortSettings.IndexUpGlyph.Empty() || SortSettings.IndexDownGlyph.Empty()) {
                TPoint pts[3] = {{x - 7, y - 5}, {x + 7, y - 5}, {x, y + 8}};
                canvas.Polygon(pts, 3);
            } else {
                canvas.DrawTransparent(x - 7, y - 7, SortSettings.IndexUpGlyph,
                                       SortSettings.IndexUpGlyph.TransparentColor());
            }
            canvas.TextOut(x - 2, y - 4, number);
        } else {
            if (SortSettings.IndexUpGlyph.Empty() || SortSettings.IndexDownGlyph.Empty()) {
                TPoint pts[3] = {{x - 6, y + 8}, {x + 6, y + 8}, {x, y - 4}};
                canvas.Polygon(pts, 3);
            } else {
                canvas.DrawTransparent(x - 7, y - 7, SortSettings.IndexDownGlyph,
                                       SortSettings.IndexDownGlyph.TransparentColor());
            }
            canvas.TextOut(x - 2, y - 2, number);
        }
        return;
    }
    // Both arrow glyphs must be present, or else the outlined triangle is drawn.
    bool glyphs = !SortSettings.UpGlyph.Empty() && !SortSettings.DownGlyph.Empty();
    canvas.Pen().SetWidth(1);
    if (SortSettings.Direction == sdDescending) {
        if (!glyphs) {
            canvas.Pen().SetColor(clWhite);
            // Descending: the point is at the bottom (y + 4). The right side is white, and the
            // left side and top are grey.
            canvas.MoveTo(x + 4, y - 4);
            canvas.LineTo(x, y + 4);
            canvas.Pen().SetColor(clGray);
            canvas.LineTo(x - 4, y - 4);
            canvas.LineTo(x + 4, y - 4);
            canvas.Pen().SetColor(clBlack);
        } else {
            canvas.DrawTransparent(x - 4, y - 4, SortSettings.DownGlyph, SortSettings.DownGlyph.TransparentColor());
            canvas.SetBkColor(FixedColor());
        }
    } else {
        if (!glyphs) {
            // Ascending: the point is at the top (y − 4). The bottom and right sides are white,
            // and the left side is grey.
            canvas.Pen().SetColor(clWhite);
            canvas.MoveTo(x - 4, y + 4);
            canvas.LineTo(x + 4, y + 4);
            canvas.LineTo(x, y - 4);
            canvas.Pen().SetColor(clGray);
            canvas.LineTo(x - 4, y + 4);
            canvas.Pen().SetColor(clBlack);
        } else {
            canvas.DrawTransparent(x - 4, y - 4, SortSettings.UpGlyph, SortSettings.UpGlyph.TransparentColor());
        }
    }
}

// GetCellBorder sets a base pen and the set of sides. Each side gets its own copy of that pen,
// which OnGetCellBorderProp may change (it takes row before column). The canvas pen is restored at
// the end.
void TExtStringGrid::DrawCellBorders(TCanvas& canvas, int col, int row, TRect rect) {
    TPen saved;
    saved.Assign(canvas.Pen());
    TCellBorders borders = 0;
    GetCellBorder(col, row, canvas.Pen(), borders);
    TPen left, top, right, bottom;
    left.Assign(canvas.Pen());
    top.Assign(canvas.Pen());
    right.Assign(canvas.Pen());
    bottom.Assign(canvas.Pen());
    if (OnGetCellBorderProp) cb::rtl::CallOut(OnGetCellBorderProp, this, row, col, left, top, right, bottom);
    // Width 0 covers a pixel too; the widest pen does not overflow.
    const int d = int((std::int64_t(std::max(1, canvas.Pen().Width())) + 1) / 2);
    rect.Left += d;
    rect.Top += d;
    rect.Right -= d;
    rect.Bottom -= d;
    if (borders & cbLeft) {
        canvas.Pen().Assign(left);
        canvas.MoveTo(rect.Left, rect.Top);
        canvas.LineTo(rect.Left, rect.Bottom);
    }
    if (borders & cbRight) {
        canvas.Pen().Assign(right);
        canvas.MoveTo(rect.Right - 1, rect.Top);
        canvas.LineTo(rect.Right - 1, rect.Bottom);
    }
    if (borders & cbTop) {
        canvas.Pen().Assign(top);
        canvas.MoveTo(rect.Left, rect.Top);
        canvas.LineTo(rect.Right, rect.Top);
    }
    if (borders & cbBottom) {
        canvas.Pen().Assign(bottom);
        canvas.MoveTo(rect.Left, rect.Bottom - 1);
        canvas.LineTo(rect.Right, rect.Bottom - 1);
    }
    canvas.Pen().Assign(saved);
}

// Splits the rectangle into `steps` bands along one axis. Band k takes the colour k/steps of the
// way from `from` to `to`, so the last band stops one step short of `to`. Each band is one pixel
// longer than its share, so rounding leaves no gaps, and is clipped at the far edge. For height 25
// and 10 steps: size 2.5, and band 1 covers 3 to 7.
void TExtStringGrid::DrawGradient(TCanvas& canvas, TColor from, TColor to, int steps, bool horizontal, const TRect& r) {
    // A step count of zero or less becomes 1, so the division below never divides by zero.
    if (steps <= 0) steps = 1;
    from = ColorToRGB(from);
    to = ColorToRGB(to);
    double size = (horizontal ? r.Width() : r.Height()) / double(steps);
    for (int k = 0; k < steps; ++k) {
        auto comp = [&](int a, int b) { return int(std::lround(a + k * double(b - a) / steps)); };
        TColor c = RGB(comp(GetRValue(from), GetRValue(to)), comp(GetGValue(from), GetGValue(to)),
                       comp(GetBValue(from), GetBValue(to)));
        canvas.Brush().SetColor(c);
        canvas.Pen().SetColor(c);
        int start = int(std::lround(k * size));
        int end = start + int(std::lround(size)) + 1;
        if (horizontal)
            canvas.FillRect({r.Left + start, r.Top, std::min(r.Left + end, r.Right), r.Bottom});
        else
            canvas.FillRect({r.Left, r.Top + start, r.Right, std::min(r.Top + end, r.Bottom)});
    }
}

// The image sits at the background's Left/Top position in client pixels. Only the part overlapping
// this cell is copied from the matching spot in the image, so neighbouring cells join up.
void TExtStringGrid::DrawFixedBackground(TCanvas& canvas, const TRect& rect) {
    const TBitmap& b = BackGround.Bitmap();
    TRect pic = Bounds(BackGround.Left(), BackGround.Top(), b.Width(), b.Height());
    TRect part;
    if (!IntersectRect(part, pic, rect)) return;
    canvas.DrawImage(part, b.Image(), Bounds(part.Left - pic.Left, part.Top - pic.Top, part.Width(), part.Height()));
}

// Tiles the image as one sheet across the cells. Its offset is the sum of the column widths and
// row heights before this cell, counted from the first cell when fixed cells are included and from
// the first normal cell otherwise. With a 64 px image and 150 px of columns before, x0 is 22, so
// the first tile is 42 px wide.
void TExtStringGrid::DrawTiledBackground(TCanvas& canvas, int col, int row, const TRect& rect) {
    const TBitmap& b = BackGround.Bitmap();
    const int bw = b.Width();
    const int bh = b.Height();
    // An empty image would make the modulo divide by zero and the loops never advance.
    if (bw <= 0 || bh <= 0) return;
    const bool all = BackGround.Cells() != bcNormal;
    long sx = 0;
    for (int c = all ? 0 : FixedCols(); c < col; ++c) sx += ColWidths(c);
    long sy = 0;
    for (int r = all ? 0 : FixedRows(); r < row; ++r) sy += RowHeights(r);
    const int x0 = int(((sx % bw) + bw) % bw);
    const int y0 = int(((sy % bh) + bh) % bh);
    int srcY = y0;
    // Tiling starts one pixel above and left of the rectangle to cover the grid-line pixel.
    for (int y = rect.Top - 1; y < rect.Bottom;) {
        int h = std::min(bh - srcY, rect.Bottom - y);
        int srcX = x0;
        for (int x = rect.Left - 1; x < rect.Right;) {
            int w = std::min(bw - srcX, rect.Right - x);
            canvas.DrawImage(Bounds(x, y, w, h), b.Image(), Bounds(srcX, srcY, w, h));
            x += w;
            srcX = 0;
        }
        y += h;
        srcY = 0;
    }
}

// Draws a grey frame 1 px inside the control and, when a parent exists, an outer frame in the
// parent's background colour. Only soft and ext looks with a single border and no flat style get
// it. The pen ends black.
void TExtStringGrid::PaintLookFrame(TCanvas& canvas) {
    if ((FD->FLook != glSoft && FD->FLook != glExt) || FD->FBorderStyle != bsSingle || FD->FFlat) return;
    const int w = width();
    const int h = height();
    canvas.Pen().SetStyle(psSolid);
    canvas.Pen().SetWidth(1);
    canvas.Pen().SetColor(clGray);
    canvas.MoveTo(1, h);
    canvas.LineTo(1, 1);
    canvas.LineTo(w - 2, 1);
    canvas.LineTo(w - 2, h - 2);
    canvas.LineTo(1, h - 2);
    if (QWidget* parent = parentWidget()) {
        canvas.Pen().SetColor(FromQColor(parent->palette().color(parent->backgroundRole())));
        canvas.MoveTo(0, h);
        canvas.LineTo(0, 0);
        canvas.LineTo(w - 1, 0);
        canvas.LineTo(w - 1, h - 1);
        canvas.LineTo(0, h - 1);
    }
    canvas.Pen().SetColor(clBlack);
}

// The base grid paints the cells first, then input marks go on top. While editing, the current
// merged cell is outlined in the grid-line colour, or in the grid colour when no lines show. The
// look frame goes last so nothing covers it.
void TExtStringGrid::Paint(TCanvas& canvas) {
    canvas.Pen().SetStyle(psSolid);
    TBaseGrid::Paint(canvas);
    PaintInputMarks(canvas);
    if (EditInProgress()) {
        TColor c = GridLineWidth() < 1 || !(Options() & (goHorzLine | goVertLine)) ? Color() : GridLineColor();
        TRect r = GetMergedCellRect(Col(), Row());
        canvas.Pen().SetColor(c);
        canvas.Brush().SetStyle(bsClear);
        canvas.Rectangle(r);
        canvas.Brush().SetStyle(bsSolid);
        canvas.Pen().SetColor(clBlack);
    }
    PaintLookFrame(canvas);
}

QImage TExtStringGrid::RenderToImage() {
    // Cell controls are placed first so the image shows them where they currently belong.
    PlaceCellControls();
    // The image matches the control's size and starts white, so unpainted areas come out white.
    QImage image(size(), QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::white);
    QPainter painter(&image);
    TCanvas canvas(&painter);
    Paint(canvas);
    return image;
}

}  // namespace cb::grid
