// TExtStringGrid: measuring what cells need and fitting columns and rows to
// it, exchanging rows, the stretch column, sizing that scales all columns,
// the grid following its window's and form's size, and the column widths
// kept in the settings store or an INI file.
#include "grid/ExtStringGridPrivate.h"
#include "grid/markup/RichText.h"

#include "grid/util/TextUtils.h"

#include "platform/os/RegistryIniFile.h"
#include "platform/rtl/IniFile.h"
#include "platform/rtl/ScopeGuard.h"

#include <QApplication>
#include <QResizeEvent>
#include <QStyle>

#include <algorithm>
#include <array>
#include <cmath>
#include <numbers>
#include <type_traits>
#include <unordered_map>

namespace cb::grid {

using cb::gfx::TSize;

// ---------------------------------------------------------------------------
// Measuring

namespace {

// Text of a cell as it is drawn, with its kind.
std::string DrawnText(TExtStringGrid& grid, int col, int row, TCellTextKind& kind) {
    // The drawn text is taken first, and its kind decides a second step: a formula is measured by
    // its evaluated result, cut to MaxDrawnCellBytes, and wide text is decoded to UTF-16 and
    // turned back into UTF-8, so the measured text is the text that is painted.
    std::string text = grid.DrawnCellText(col, row);
    kind = grid.TextKindOf(text);
    if (kind == ctkFormula) text = CutText(grid.EvaluateCellText(col, row), MaxDrawnCellBytes);
    if (kind == ctkWideText) text = QString::fromStdU16String(DecodeWideText(text)).toStdString();
    return text;
}

}  // namespace

// Measures with a canvas of its own that carries the cell's font, and with the cell's graphic.
// Code that measures many cells passes a shared canvas to MeasureContentWith instead.
TSize TExtStringGrid::MeasureCellContent(int col, int row, bool wrap) {
    TCanvas canvas;
    SelectCellFont(canvas, col, row);
    return MeasureContentWith(canvas, col, row, wrap, GetCellGraphic(col, row));
}

// Returns the pixel size the cell's content needs, margins included. The text kind and wrap choose
// one of four measures: rich text, HTML, wrapped plain text, or plain text line by line. A rotated
// graphic then turns the resulting box.
TSize TExtStringGrid::MeasureContentWith(TCanvas& canvas, int col, int row, bool wrap, const TCellGraphic* graphic) {
    using namespace cb::gfx;
    TCellTextKind kind = ctkPlain;
    std::string text = DrawnText(*this, col, row, kind);
    const int mx = TextMargin.X;
    const int my = TextMargin.Y;
    TSize size{0, 0};
    if (kind == ctkRichText) {
        // When wrapping, rich text is held to the column's width less both margins and 4 pixels;
        // -1 leaves its width free.
        const int w = wrap ? ColWidths(DisplColIndex(col)) - 2 * mx - 4 : -1;
        const QSize m = MeasureRichText(text, RichTextFont(canvas.Font()), w);
        size = {m.width() + 2 * mx + 2, m.height() + 2 * my};
    } else if (kind == ctkHTML) {
        const THTMLRenderInput in = HTMLPictureInput();
        // Unwrapped HTML gets 65535 pixels to run in, so its lines do not break on width.
        const int w = wrap ? ColWidths(DisplColIndex(col)) - 4 : 65535;
        const TPoint m = FD->FHTMLMeasure.Measure(canvas, text, w, wrap, &in);
        size = {m.X + 2 * mx + 2, m.Y + 2 * my + 2};
    } else if (wrap) {
        // Wrapped plain text is measured inside the cell's merged rectangle, moved to the origin
        // and shrunk by the margin plus 2 pixels on each side.
        TRect r = GetMergedCellRect(DisplColIndex(col), row);
        r = {0, 0, r.Width(), r.Height()};
        InflateRect(r, -(mx + 2), -(my + 2));
        // While the current cell is being edited and its text ends in a newline, one character is
        // appended, so that the empty last line counts in the height.
        if (EditInProgress && col == RealColIndex(Col()) && row == Row() && !text.empty() && text.back() == '\n')
            text += 'w';
        // With DT_CALCRECT the call leaves r as the wrapped text's box and returns its height;
        // both margins are then added to r's width and to that height.
        const int h = canvas.DrawText(text, r, DT_EDITCONTROL | DT_NOPREFIX | DT_CALCRECT | DT_WORDBREAK);
        size = {r.Right + 2 * mx - r.Left, h + 2 * my};
    } else {
        // Lines end at CR (an LF after it is dropped); only the first one
        // counts without multi-line cells.
        int widest = 0;
        int lines = 0;
        const bool plain = kind == ctkPlain || kind == ctkFormula;
        std::string_view rest = text;
        for (;;) {
            const size_t cr = rest.find('\r');
            std::string_view line = rest.substr(0, cr);
            // Only plain and formula text is tested for URLs. When URLs are shown without their
            // scheme, such a line is measured with its scheme stripped, as it is drawn.
            if (URLShow() && !URLFull() && plain && IsURLOrMail(line)) {
                std::string stripped(line);
                StripURLScheme(stripped);
                widest = std::max(widest, canvas.TextWidth(stripped));
            } else if (!line.empty()) {
                widest = std::max(widest, canvas.TextWidth(line));
            }
            ++lines;
            // Without multi-line cells the loop stops after the first line, so lines stays 1 and
            // later lines add neither width nor height.
            if (cr == std::string_view::npos || !Multilinecells()) break;
            rest.remove_prefix(cr + 1);
            if (!rest.empty() && rest.front() == '\n') rest.remove_prefix(1);
            if (rest.empty()) break;
        }
        // The height of "gh": the font's line height.
        size = {widest + 2 * mx, canvas.TextMetrics().Height * lines + 2 * my};
    }
    // A rotated graphic gets the bounding box of the rotated size plus 12 pixels each way. At 90
    // degrees (cos 0, sin 1) a 40×10 box becomes 22×52.
    if (graphic && graphic->CellType == ctRotated) {
        const double rad = graphic->CellAngle * std::numbers::pi / 180.0;
        const double c = std::abs(std::cos(rad));
        const double s = std::abs(std::sin(rad));
        size = {int(std::lround(c * size.cx)) + int(std::lround(s * size.cy)) + 12,
                int(std::lround(s * size.cx)) + int(std::lround(c * size.cy)) + 12};
    }
    return size;
}

namespace {

// Canvases for measuring, one per font a column's cells use, so cells that
// take their font from their properties alone cost no font change.
class TMeasureFonts {
public:
    // Returns a canvas whose font is base overridden by the properties' style, size and name, then
    // zoomed. The key compares the addresses of base and of the name string, so cells share a
    // canvas only when they refer to the same font objects.
    TCanvas& For(const TFont& base, const TCellProperties* p, int zoom) {
        const TKey key{&base, p ? p->FontNameRef() : nullptr, p ? p->FontSize : 0, p ? p->FontStyle : 0u};
        // Fonts change from cell to cell: a slot per hash first.
        TSlot& slot = FSlots[THash()(key) % FSlots.size()];
        if (slot.Canvas && slot.Key == key) return *slot.Canvas;
        auto& canvas = FCanvases[key];
        if (!canvas) {
            canvas = std::make_unique<TCanvas>();
            TFont& f = canvas->Font();
            f.Assign(base);
            if (key.Style != 0) f.SetStyle(key.Style);
            if (key.Size != 0) f.SetSize(key.Size);
            if (key.Name) f.SetName(*key.Name);
            // The zoom is not part of the key: a canvas keeps the zoom it was made with.
            if (zoom != 0) f.SetSize(f.Size() + zoom);
        }
        slot = {key, canvas.get()};
        return *canvas;
    }

private:
    struct TKey {
        const TFont* Base;
        const std::string* Name;
        int Size;
        TFontStyles Style;
        bool operator==(const TKey&) const = default;
    };
    struct THash {
        size_t operator()(const TKey& k) const {
            // Shifting by 4 drops the low bits, which aligned pointers share, before the fields
            // are mixed.
            const size_t a = reinterpret_cast<size_t>(k.Base) >> 4;
            const size_t b = reinterpret_cast<size_t>(k.Name) >> 4;
            return a ^ (b * 31) ^ (size_t(k.Size) * 7) ^ (size_t(k.Style) * 131);
        }
    };
    std::unordered_map<TKey, std::unique_ptr<TCanvas>, THash> FCanvases;
    struct TSlot {
        TKey Key{};
        TCanvas* Canvas = nullptr;
    };
    // Every slot starts with a null canvas, so an unused slot never answers a lookup.
    std::array<TSlot, 64> FSlots{};
};

}  // namespace

// For each display column first .. last, returns the widest need among its cells, plus grid lines
// on both sides, the horizontal margin and 2 pixels. When last < first the vector is empty.
std::vector<int> TExtStringGrid::MeasureColumnWidths(int first, int last) {
    const int n = last - first + 1;
    std::vector<int> largest(size_t(std::max(n, 0)), 0);
    // The look comes from the cell's properties alone unless the owner or
    // the active-cell headers change it.
    const bool propertyLook = !OnGetCellColor && !ActiveCellShow();
    TMeasureFonts fonts;
    TCanvas custom;
    const int fixedCols = FixedCols();
    const int fixedRows = FixedRows();
    // Row by row, as the cells are stored.
    for (int r = 0; r < RowCount(); ++r)
        for (int col = first; col <= last; ++col) {
            const int rc = RealColIndex(col);
            const TCellProperties* p = CellProps(rc, r);
            // Merged across: a base cell with a span, or a covered cell.
            if (p && (p->CellSpanX > 0 || !p->IsBaseCell) && IsMergedAcross(rc, r)) continue;
            TCanvas* canvas = &custom;
            if (propertyLook) {
                const bool fixed = col < fixedCols || r < fixedRows;
                // Cells in fixed rows or fixed columns are measured with the fixed font.
                canvas = &fonts.For(fixed ? FD->FFixedFont : Font(), p, ZoomStep);
            } else {
                SelectCellFont(custom, rc, r);
            }
            const TCellGraphic* g = p ? p->Graphic.get() : nullptr;
            int needed = MeasureContentWith(*canvas, rc, r, false, g).cx;
            if (g) {
                const int gw = GetCellGraphicSize(rc, r).cx;
                needed = g->CellVAlign == vaFull ? gw - 2 * GridLineWidth() - TextMargin.X - 2 : gw + needed;
            }
            int& most = largest[size_t(col - first)];
            most = std::max(most, needed);
        }
    // With grid lines of 1 pixel, a margin of 2 and a need of 50, the column gets 2 + 50 + 2 + 2 =
    // 56.
    for (int& w : largest) w = 2 * GridLineWidth() + w + TextMargin.X + 2;
    return largest;
}

// With onlyGrow, a column that is already as wide keeps its width. Otherwise OnUpdateColumnSize
// may change the width before it is held to MinColumnWidth .. MaxColumnWidth.
void TExtStringGrid::ApplyMeasuredWidth(int col, int width, bool onlyGrow) {
    if (onlyGrow && ColWidths(col) >= width) return;
    UpdateAutoColumnSize(col, width);
    SetColWidths(col, TGridSizing::ApplyLimits(width, MinColumnWidth, MaxColumnWidth));
}

void TExtStringGrid::MeasureColumnWidth(int col, bool onlyGrow) {
    if (col < 0 || col >= ColCount()) return;
    // A range of one column gives exactly one width, so front() is valid.
    ApplyMeasuredWidth(col, MeasureColumnWidths(col, col).front(), onlyGrow);
}

// All widths are measured in one pass over the rows, then set while repainting is suspended. The
// guard resumes repainting on every way out, including an exception.
void TExtStringGrid::FitColumnWidths(bool fromFirstColumn, int extra) {
    const int first = fromFirstColumn ? 0 : FixedCols();
    if (first >= ColCount()) return;
    const std::vector<int> widths = MeasureColumnWidths(first, ColCount() - 1);
    SuspendRepaint();
    auto resume = cb::rtl::OnScopeExit([this] { ResumeRepaint(); });
    for (int c = first; c < ColCount(); ++c) {
        ApplyMeasuredWidth(c, widths[size_t(c - first)], AutoSizeOnlyGrow);
        // extra is added after the measured width is applied, and the sum is held to the limits
        // again; SetAutoSize passes 10.
        if (extra != 0) SetColWidths(c, TGridSizing::ApplyLimits(ColWidths(c) + extra, MinColumnWidth, MaxColumnWidth));
    }
}

// Cells merged down are skipped, and cells that are not base cells count 0. Base cells are
// measured wrapped when the grid's WordWrap is on.
void TExtStringGrid::MeasureRowHeight(int row, bool onlyGrow) {
    if (row < 0 || row >= RowCount()) return;
    int largest = 0;
    TCanvas canvas;
    for (int c = 0; c < ColCount(); ++c) {
        const int rc = RealColIndex(c);
        if (IsMergedDown(rc, row)) continue;
        int needed = 0;
        if (IsBaseCellAt(rc, row)) {
            SelectCellFont(canvas, rc, row);
            const TCellGraphic* g = GetCellGraphic(rc, row);
            needed = MeasureContentWith(canvas, rc, row, WordWrap(), g).cy;
            if (g) {
                const int gh = GetCellGraphicSize(rc, row).cy;
                needed = g->CellVAlign == vaFull ? gh - 2 * GridLineWidth() - TextMargin.Y - 2 : gh + needed;
            }
        }
        largest = std::max(largest, needed);
    }
    // With grid lines of 1 pixel, a margin of 2 and a largest need of 17, the row gets 2 + 17 + 2
    // = 21 before the limits.
    const int height = 2 * GridLineWidth() + largest + TextMargin.Y;
    if (onlyGrow && RowHeights(row) >= height) return;
    SetRowHeights(row, TGridSizing::ApplyLimits(height, MinRowHeight, MaxRowHeight));
}

void TExtStringGrid::SetRowHeightForLines(int row, int lines, int extra) {
    TCanvas canvas;
    canvas.Font().Assign(Font());
    if (ZoomStep != 0) canvas.Font().SetSize(canvas.Font().Size() + ZoomStep);
    const int h = canvas.TextHeight("gh");
    // Each line takes the "gh" height plus an eighth of it: for a 16-pixel height, 3 lines and
    // extra 4, the result is 4 + 3 × 18 = 58.
    SetRowHeights(row, TGridSizing::ApplyLimits(extra + lines * (h + h / 8), MinRowHeight, MaxRowHeight));
}

int TExtStringGrid::GetRowLineCount(int row) {
    // Without multi-line cells every row counts one line. Otherwise the most lines among the
    // visible columns' cells is returned, and never less than 1.
    if (!Multilinecells()) return 1;
    int lines = 1;
    for (int c = 0; c < ColCount() - HiddenColumnCount(); ++c)
        lines = std::max(lines, CountTextLines(GetCellText(RealColIndex(c), row), true));
    return lines;
}

void TExtStringGrid::UpdateAutoColumnSize(int col, int& width) {
    // width is passed by reference so the handler can change it; without a handler the width stays
    // as it is.
    if (OnUpdateColumnSize) OnUpdateColumnSize(this, col, width);
}

void TExtStringGrid::UpdateColumnSize(int col, int& width) {
    if (OnUpdateColumnSize) OnUpdateColumnSize(this, col, width);
}

void TExtStringGrid::SetAutoSize(bool value) {
    FD->Sizing.SetAutoSize(value);
    // Turning auto-size on fits all non-fixed columns at once, 10 pixels wider than measured.
    if (value) FitColumnWidths(false, 10);
}

// ---------------------------------------------------------------------------
// Exchanging rows

void TExtStringGrid::ExchangeRows(int a, int b) {
    BeforeStorageChange();
    if (a == b || a < 0 || b < 0 || a >= RowCount() || b >= RowCount()) return;
    auto& rows = RowStore();
    // With single-column sorting, only the sort column's texts and cell objects swap. Otherwise
    // the whole rows swap, together with their heights, their selection marks and the row a sort
    // follows.
    if (SortSettings.SingleColumn) {
        const int col = SortSettings.Column;
        if (col < 0 || col >= ColCount()) return;
        const std::string ta = GetCellText(col, a);
        const std::string tb = GetCellText(col, b);
        SetCellText(col, a, tb);
        SetCellText(col, b, ta);
        // Both objects are taken out before either is placed, so each one moves to the other cell
        // instead of being replaced.
        std::unique_ptr<TCellProperties> pa = TakeCellObject(col, a);
        std::unique_ptr<TCellProperties> pb = TakeCellObject(col, b);
        ReplaceCellObject(col, a, std::move(pb));
        ReplaceCellObject(col, b, std::move(pa));
    } else {
        std::swap(rows[size_t(a)], rows[size_t(b)]);
        auto& heights = RowHeightStore();
        // Row sizes are summed again through StorageMoved only when the two heights differ.
        if (heights[size_t(a)] != heights[size_t(b)]) {
            std::swap(heights[size_t(a)], heights[size_t(b)]);
            StorageMoved();
        }
        if (MouseActions.DisjunctRowSelect && Navigation.MoveRowOnSort) FD->Selection.ExchangeRows(a, b);
        if (SortTrackedRow == a)
            SortTrackedRow = b;
        else if (SortTrackedRow == b)
            SortTrackedRow = a;
    }
    // The objects learn where they are now.
    for (int r : {a, b})
        for (int c = 0; c < ColCount(); ++c)
            if (TCellProperties* p = CellProps(c, r)) {
                // In both branches, every object in the two rows is told its new cell.
                p->OwnerCol = c;
                p->OwnerRow = r;
            }
    InvalidateRow(a);
    InvalidateRow(b);
}

// order[i] names the row that ends up at lo + i. dest inverts this mapping: for lo 2 and order {3,
// 2}, dest is {3, 2}, so row 2 goes to 3 and row 3 goes to 2.
void TExtStringGrid::PermuteRows(int lo, const std::vector<int>& order) {
    BeforeStorageChange();
    const int n = int(order.size());
    if (n < 2 || lo < 0 || lo + n > RowCount()) return;
    // dest[j]: where the row now at lo + j goes.
    std::vector<int> dest(order.size());
    for (int i = 0; i < n; ++i) dest[size_t(order[size_t(i)] - lo)] = lo + i;
    // Replays the permutation as exchanges. While position i is not marked as its own, its
    // occupant is exchanged to its destination and the marks are swapped with it. For dest {3, 2}
    // at lo 2, this is one exchange of rows 2 and 3.
    const auto walkCycles = [&](auto exchange) {
        std::vector<int> at = dest;
        for (int i = 0; i < n; ++i)
            while (at[size_t(i)] != lo + i) {
                const int to = at[size_t(i)];
                exchange(lo + i, to);
                std::swap(at[size_t(i)], at[size_t(to - lo)]);
            }
    };
    if (SortSettings.SingleColumn) {
        // Only the sort column's cells move: row by row.
        walkCycles([this](int a, int b) { ExchangeRows(a, b); });
        return;
    }
    auto& rows = RowStore();
    auto& heights = RowHeightStore();
    // The block's rows are moved out in the new order and then moved back from lo on, so each row
    // moves twice whatever the cycles are. The heights are copied alongside.
    std::vector<std::decay_t<decltype(rows[0])>> moved;
    moved.reserve(order.size());
    std::vector<int> movedHeights(order.size());
    for (int i = 0; i < n; ++i) {
        moved.push_back(std::move(rows[size_t(order[size_t(i)])]));
        movedHeights[size_t(i)] = heights[size_t(order[size_t(i)])];
    }
    std::move(moved.begin(), moved.end(), rows.begin() + lo);
    std::copy(movedHeights.begin(), movedHeights.end(), heights.begin() + lo);
    // Selection marks do not live in the rows, so they follow through the same exchanges.
    if (MouseActions.DisjunctRowSelect && Navigation.MoveRowOnSort)
        walkCycles([this](int a, int b) { FD->Selection.ExchangeRows(a, b); });
    // The row a sort follows is mapped through dest when it lies inside the block.
    if (SortTrackedRow >= lo && SortTrackedRow < lo + n) SortTrackedRow = dest[size_t(SortTrackedRow - lo)];
    // The objects learn where they are now; sizes from lo on are summed again.
    StorageMoved(lo);
    InvalidateGrid();
}

// ---------------------------------------------------------------------------
// Column widths: stretching and sizing

void TExtStringGrid::StretchColumnToFit(int col) {
    // -1 stands for the last column.
    if (col == -1) col = ColCount() - 1;
    // A column the grid no longer has is left alone.
    if (col < 0 || col >= ColCount() || !ColumnSize.Stretch()) return;
    // While the flag is set, ColWidthsChanged does not start another stretch. The guard clears the
    // flag on every way out.
    FD->Sizing.SetStretching(true);
    auto done = cb::rtl::OnScopeExit([this] { FD->Sizing.SetStretching(false); });
    // When the other widths sum below the cell area's width, the column takes the rest less 1
    // pixel: an area of 500 with others summing to 300 gives 199. Otherwise the column falls back
    // to the default width.
    const int client = CellArea().Width();
    if (ColCount() == 1) {
        SetColWidths(col, client);
    } else {
        int sum = 0;
        for (int c = 0; c < ColCount(); ++c)
            if (c != col) sum += ColWidths(c);
        SetColWidths(col, sum < client ? client - sum - 1 : DefaultColWidth());
    }
    if (FloatingFooter.Visible()) ScrollBarsPlaced();
}

void TExtStringGrid::SizeChanged(int oldColCount, int oldRowCount) {
    // The stretch column is fitted before the base class handles the change. Fixed footers or
    // right columns make the whole grid repaint.
    if (ColumnSize.Stretch()) StretchColumnToFit(ColumnSize.StretchColumn);
    TBaseGrid::SizeChanged(oldColCount, oldRowCount);
    if (FD->FFixedFooters > 0 || FD->FFixedRightCols > 0) InvalidateGrid();
}

void TExtStringGrid::ColWidthsChanged() {
    if (!FD->Sizing.Stretching()) StretchColumnToFit(ColumnSize.StretchColumn);
    RepaintFooterPanel();
}

// Multiplies each size from first on, all but except, by factor and rounds the result: 1.25 turns
// 64 into 80. Repainting waits until every size is set.
void TExtStringGrid::ScaleSizes(bool columns, int first, int except, double factor) {
    SuspendRepaint();
    const int count = columns ? ColCount() : RowCount();
    for (int i = first; i < count; ++i) {
        if (i == except) continue;
        if (columns)
            SetColWidths(i, int(std::lround(ColWidths(i) * factor)));
        else
            SetRowHeights(i, int(std::lround(RowHeights(i) * factor)));
    }
    ResumeRepaint();
}

// When AllColumnSize is on and the sizer returns a positive factor, the other non-fixed columns
// are scaled by it. OnEndColumnSize then runs, and OnUpdateColumnSize may still change the final
// width.
void TExtStringGrid::ColumnSized(int col) {
    // Sizing one column scales the others with it.
    if (const double factor = FD->Sizing.EndCol(col, ColWidths(col)); factor > 0 && MouseActions.AllColumnSize)
        ScaleSizes(true, FixedCols(), col, factor);
    if (OnEndColumnSize) OnEndColumnSize(this, col);
    int width = ColWidths(col);
    UpdateColumnSize(col, width);
    if (width != ColWidths(col)) SetColWidths(col, width);
}

void TExtStringGrid::RowSized(int row) {
    // As for columns: a positive factor with AllRowSize on scales the other non-fixed rows.
    if (const double factor = FD->Sizing.EndRow(row, RowHeights(row)); factor > 0 && MouseActions.AllRowSize)
        ScaleSizes(false, FixedRows(), row, factor);
    if (OnEndRowSize) OnEndRowSize(this, row);
}

// The size at the start of a drag is kept for EndCol or EndRow, which work out the factor.
void TExtStringGrid::NoteSizingStart(TGridState state, int index) {
    if (state == gsColSizing)
        FD->Sizing.NoteColStart(index, ColWidths(index));
    else if (state == gsRowSizing)
        FD->Sizing.NoteRowStart(index, RowHeights(index));
}

// A point is near an edge within 3 pixels of its merged cell's side. The left and right sides
// count in fixed rows with column sizing, and the top and bottom in fixed columns with row sizing;
// when both apply, the row test's result is returned.
bool TExtStringGrid::IsNearSizingEdge(int x, int y) const {
    const TGridCoord c = MouseCoord(x, y);
    if (c.X < 0 || c.Y < 0) return false;
    const TRect r = GetMergedCellRect(c.X, c.Y);
    bool near = false;
    if (c.Y <= FixedRows() && (Options() & goColSizing)) near = std::abs(x - r.Left) < 4 || std::abs(x - r.Right) < 4;
    if (c.X <= FixedCols() && (Options() & goRowSizing)) near = std::abs(y - r.Top) < 4 || std::abs(y - r.Bottom) < 4;
    return near;
}

void TExtStringGrid::SetIntegralHeight(bool value) {
    FD->Sizing.SetIntegralHeight(value);
    // Setting the current bounds again makes the height snap at once.
    SetBounds(x(), y(), width(), height());
}

// With integral height, the height snaps to the default row height d. For d 20 and h 105, when not
// every column fits, h becomes 105 − 5 − 1 = 99. Otherwise it grows to the next multiple, less 1
// and less the style's scroll-bar extent.
void TExtStringGrid::SetBounds(int left, int top, int w, int h) {
    const int d = DefaultRowHeight();
    if (FD->Sizing.IntegralHeight() && RepaintAllowed() && d > 0) {
        if (VisibleColCount() + FixedCols() < ColCount())
            h = h - h % d - 1;
        else
            h = h + d - h % d - 1 - QApplication::style()->pixelMetric(QStyle::PM_ScrollBarExtent);
    }
    // Negative sizes are held to 0.
    setGeometry(left, top, std::max(w, 0), std::max(h, 0));
}

// ---------------------------------------------------------------------------
// Following the window and the form

void TExtStringGrid::resizeEvent(QResizeEvent* event) {
    // After the base class, a stretch column is fitted when the other columns' widths sum below
    // the widget's width. Otherwise the sizer may return a positive factor that scales every
    // column to follow the cell area's width.
    TBaseGrid::resizeEvent(event);
    const int client = CellArea().Width();
    bool stretched = false;
    if (ColumnSize.Stretch()) {
        const int col = ColumnSize.StretchColumn == -1 ? ColCount() - 1 : ColumnSize.StretchColumn;
        int sum = 0;
        for (int c = 0; c < ColCount(); ++c)
            if (c != col) sum += ColWidths(c);
        if (sum < width()) {
            StretchColumnToFit(col);
            stretched = true;
        }
    }
    if (!stretched) {
        if (const double factor = FD->Sizing.FollowClientWidth(client, ColumnSize.SynchWithGrid); factor > 0)
            ScaleSizes(true, 0, -1, factor);
    }
    UpdateFlatScrollBars();
    if (OnResize) OnResize(this);
}

void TExtStringGrid::FormResized(int oldWidth, int oldHeight, int newWidth, int newHeight) {
    if (SizeWithForm) {
        // The grid keeps its distance to the form's edges: a form widened from 800 to 900 takes a
        // 600-pixel grid to 700. Sizes that come out at 0 or less are not applied.
        const int w = newWidth + width() - oldWidth;
        const int h = newHeight + height() - oldHeight;
        if (w > 0 && h > 0) resize(w, h);
    }
    StretchColumnToFit(ColumnSize.StretchColumn);
}

// ---------------------------------------------------------------------------
// Stored widths

namespace {
// The most a stored width may give, since widths read from the store are held to 0 .. this.
constexpr int kMaxStoredWidth = 100000;
}  // namespace

void TExtStringGrid::SaveColumnWidths() {
    // Nothing is stored without both a key and a section. Each width is written as "Col" plus its
    // index, and only the INI store is flushed with UpdateFile.
    if (ColumnSize.Key.empty() || ColumnSize.Section.empty()) return;
    if (ColumnSize.Location == clRegistry) {
        cb::os::TRegistryIniFile store(ColumnSize.Key);
        for (int c = 0; c < ColCount(); ++c)
            store.WriteInteger(ColumnSize.Section, "Col" + std::to_string(c), ColWidths(c));
    } else {
        cb::rtl::TMemIniFile store(ColumnSize.Key);
        for (int c = 0; c < ColCount(); ++c)
            store.WriteInteger(ColumnSize.Section, "Col" + std::to_string(c), ColWidths(c));
        store.UpdateFile();
    }
}

void TExtStringGrid::LoadColumnWidths() {
    if (ColumnSize.Key.empty() || ColumnSize.Section.empty()) return;
    // A generic lambda, so the registry store and the INI store share one reading loop.
    auto apply = [this](auto& store) {
        SuspendRepaint();
        auto resume = cb::rtl::OnScopeExit([this] { ResumeRepaint(); });
        for (int c = 0; c < ColCount(); ++c) {
            // Widths from the store are untrusted: kept within what a screen shows.
            const int w =
                std::clamp(store.ReadInteger(ColumnSize.Section, "Col" + std::to_string(c), DefaultColWidth()), 0,
                           kMaxStoredWidth);
            // Only widths that differ are set, which keeps the change reports to the columns that
            // actually change.
            if (w != ColWidths(c)) SetColWidths(c, w);
        }
    };
    if (ColumnSize.Location == clRegistry) {
        cb::os::TRegistryIniFile store(ColumnSize.Key);
        apply(store);
    } else {
        cb::rtl::TMemIniFile store(ColumnSize.Key);
        apply(store);
    }
}

}  // namespace cb::grid
