// TGridSizer: measuring what cells need and fitting columns and rows to it,
// the stretch column, sizing that scales all columns, the grid following its
// window's and form's size, and the column widths kept in the settings store
// or an INI file.
#include "grid/layout/GridSizer.h"

#include "grid/ExtStringGridPrivate.h"
#include "grid/markup/RichText.h"
#include "grid/util/GridLimits.h"
#include "grid/util/TextUtils.h"

#include "platform/os/RegistryIniFile.h"
#include "platform/rtl/BoundedStep.h"
#include "platform/rtl/Event.h"
#include "platform/rtl/Exception.h"
#include "platform/rtl/IniFile.h"
#include "platform/rtl/ScopeGuard.h"

#include <QApplication>
#include <QResizeEvent>
#include <QStyle>

#include <algorithm>
#include <array>
#include <climits>
#include <cmath>
#include <cstdint>
#include <memory>
#include <numbers>
#include <string>
#include <unordered_map>
#include <utility>
#include <vector>

namespace cb::grid {

using cb::gfx::TSize;

// ---------------------------------------------------------------------------
// The grid's entry points

TSize TExtStringGrid::MeasureCellContent(int col, int row, bool wrap) {
    return FD->Sizer.MeasureCellContent(col, row, wrap);
}

void TExtStringGrid::MeasureColumnWidth(int col, bool onlyGrow) {
    FD->Sizer.MeasureColumnWidth(col, onlyGrow);
}

void TExtStringGrid::FitColumnWidths(bool fromFirstColumn, int extra) {
    FD->Sizer.FitColumnWidths(fromFirstColumn, extra);
}

void TExtStringGrid::MeasureRowHeight(int row, bool onlyGrow) {
    FD->Sizer.MeasureRowHeight(row, onlyGrow);
}

void TExtStringGrid::SetRowHeightForLines(int row, int lines, int extra) {
    FD->Sizer.SetRowHeightForLines(row, lines, extra);
}

int TExtStringGrid::GetRowLineCount(int row) {
    return FD->Sizer.RowLineCount(row);
}

bool TExtStringGrid::AutoSize() const {
    return FD->Sizer.AutoSize();
}

void TExtStringGrid::SetAutoSize(bool value) {
    FD->Sizer.SetAutoSize(value);
}

bool TExtStringGrid::IntegralHeight() const {
    return FD->Sizer.IntegralHeight();
}

void TExtStringGrid::SetIntegralHeight(bool value) {
    FD->Sizer.SetIntegralHeight(value);
}

void TExtStringGrid::SetBounds(int left, int top, int width, int height) {
    FD->Sizer.SetBounds(left, top, width, height);
}

void TExtStringGrid::StretchColumnToFit(int col) {
    // Asked for a column the grid lacks: an error for the caller (the
    // grid's own stretching leaves such a column alone).
    if (col != -1 && (col < 0 || col >= ColCount())) throw cb::rtl::Exception("Stretch column index out of range");
    FD->Sizer.StretchColumnToFit(col);
}

bool TExtStringGrid::IsNearSizingEdge(int x, int y) const {
    return FD->Sizer.IsNearSizingEdge(x, y);
}

void TExtStringGrid::ColumnSized(int col) {
    FD->Sizer.ColumnSized(col);
}

void TExtStringGrid::RowSized(int row) {
    FD->Sizer.RowSized(row);
}

void TExtStringGrid::SaveColumnWidths() {
    FD->Sizer.SaveColumnWidths();
}

void TExtStringGrid::LoadColumnWidths() {
    FD->Sizer.LoadColumnWidths();
}

void TExtStringGrid::UpdateAutoColumnSize(int col, int& width) {
    if (OnUpdateColumnSize) cb::rtl::CallOut(OnUpdateColumnSize, this, col, width);
}

void TExtStringGrid::UpdateColumnSize(int col, int& width) {
    Fire(OnUpdateColumnSize, this, col, width);
}

void TExtStringGrid::SizeChanged(int oldColCount, int oldRowCount) {
    if (ColumnSize.Stretch()) FD->Sizer.StretchColumnToFit(ColumnSize.StretchColumn);
    TBaseGrid::SizeChanged(oldColCount, oldRowCount);
    if (FD->FFixedFooters > 0 || FD->FFixedRightCols > 0) InvalidateGrid();
}

void TExtStringGrid::ColWidthsChanged() {
    FD->Sizer.ColWidthsChanged();
    // An open in-cell control follows its cell (a zoom, a sizing).
    FD->Mouse.InlineScrolled();
}

void TExtStringGrid::RowHeightsChanged() {
    FD->Mouse.InlineScrolled();
}

void TExtStringGrid::resizeEvent(QResizeEvent* event) {
    TBaseGrid::resizeEvent(event);
    FD->Sizer.Resized();
}

void TExtStringGrid::FormResized(int oldWidth, int oldHeight, int newWidth, int newHeight) {
    FD->Sizer.FormResized(oldWidth, oldHeight, newWidth, newHeight);
}

// ---------------------------------------------------------------------------
// Measuring

TSize TGridSizer::MeasureCellContent(int col, int row, bool wrap) {
    TCanvas canvas;
    FGrid.SelectCellFont(canvas, col, row);
    return MeasureContentWith(canvas, col, row, wrap, nullptr);
}

TSize TGridSizer::MeasureContentWith(TCanvas& canvas, int col, int row, bool wrap, const TCellGraphic* graphic) {
    using namespace cb::gfx;
    TExtStringGrid& g = FGrid;
    // The text as it is drawn, with its kind.
    std::string text = g.DrawnCellText(col, row);
    const TCellTextKind kind = g.TextKindOf(text);
    if (kind == ctkFormula) text = CutText(g.EvaluateCellText(col, row), kMaxDrawnCellBytes);
    if (kind == ctkWideText) text = QString::fromStdU16String(DecodeWideText(text)).toStdString();
    const TPoint margin = HeldTextMargin(g);
    const int mx = margin.X;
    const int my = margin.Y;
    TSize size{0, 0};
    if (kind == ctkRichText) {
        const int w = wrap ? g.ColWidths(g.DisplColIndex(col)) - 2 * mx - 4 : -1;
        const QSize m = MeasureRichText(text, RichTextFont(canvas.Font()), w);
        size = {m.width() + 2 * mx + 2, m.height() + 2 * my};
    } else if (kind == ctkHTML) {
        const THTMLRenderInput in = g.HTMLPictureInput();
        const int w = wrap ? g.ColWidths(g.DisplColIndex(col)) - 4 : 65535;
        const TPoint m = g.FD->FHTMLMeasure.Measure(canvas, text, w, wrap, &in);
        size = {m.X + 2 * mx + 2, m.Y + 2 * my + 2};
    } else if (wrap) {
        TRect r = g.GetMergedCellRect(g.DisplColIndex(col), row);
        r = {0, 0, r.Width(), r.Height()};
        InflateRect(r, -(mx + 2), -(my + 2));
        if (g.EditInProgress() && col == g.RealColIndex(g.Col()) && row == g.Row() && !text.empty() &&
            text.back() == '\n')
            text += 'w';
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
            if (g.URLShow() && !g.URLFull() && plain && IsURLOrMail(line)) {
                std::string stripped(line);
                StripURLScheme(stripped);
                widest = std::max(widest, canvas.TextWidth(stripped));
            } else if (!line.empty()) {
                widest = std::max(widest, canvas.TextWidth(line));
            }
            ++lines;
            if (cr == std::string_view::npos || !g.Multilinecells()) break;
            rest.remove_prefix(cr + 1);
            if (!rest.empty() && rest.front() == '\n') rest.remove_prefix(1);
            if (rest.empty()) break;
        }
        // The height of "gh": the font's line height.
        size = {widest + 2 * mx, canvas.TextMetrics().Height * lines + 2 * my};
    }
    // The events the text asked may have taken the graphic handed in away:
    // the rotation is the one the cell holds now.
    graphic = g.GetCellGraphic(col, row);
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

// What a cell needs across (or down) with its graphic beside its content of
// that size: the graphic's screen size plus the content, or for a graphic
// filling the cell that size less the lines and margins. The graphic is the
// one the cell holds after the events its size asks (they may take it away).
std::int64_t WithGraphic(TExtStringGrid& g, int col, int row, bool across, std::int64_t content) {
    const TSize size = g.GetCellGraphicSize(col, row);
    const TCellGraphic* graphic = g.GetCellGraphic(col, row);
    if (!graphic) return content;
    const std::int64_t room = across ? size.cx : size.cy;
    if (graphic->CellVAlign != vaFull) return room + content;
    const TPoint margin = HeldTextMargin(g);
    return room - 2 * std::int64_t(g.GridLineWidth()) - (across ? margin.X : margin.Y) - 2;
}

// Canvases for measuring, one per font a column's cells use, so cells that
// take their font from their properties alone cost no font change.
class TMeasureFonts {  // local: one measuring
public:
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
            AddZoomStep(f, zoom);
        }
        slot = {key, canvas.get()};
        return *canvas;
    }

private:
    struct TKey {
        const TFont* Base;        // local
        const std::string* Name;  // local
        int Size;
        TFontStyles Style;
        bool operator==(const TKey&) const = default;
    };
    struct THash {
        size_t operator()(const TKey& k) const {
            const size_t a = reinterpret_cast<size_t>(k.Base) >> 4;
            const size_t b = reinterpret_cast<size_t>(k.Name) >> 4;
            return a ^ (b * 31) ^ (size_t(k.Size) * 7) ^ (size_t(k.Style) * 131);
        }
    };
    std::unordered_map<TKey, std::unique_ptr<TCanvas>, THash> FCanvases;
    struct TSlot {
        TKey Key{};
        TCanvas* Canvas = nullptr;  // local
    };
    std::array<TSlot, 64> FSlots{};
};

}  // namespace

std::vector<int> TGridSizer::MeasureColumnWidths(int first, int last) {
    TExtStringGrid& g = FGrid;
    const int n = last - first + 1;
    std::vector<int> largest(size_t(std::max(n, 0)), 0);
    // The look comes from the cell's properties alone unless the owner or
    // the active-cell headers change it.
    const bool propertyLook = !g.OnGetCellColor && !g.ActiveCellShow();
    TMeasureFonts fonts;
    TCanvas custom;
    const std::int64_t lines = 2 * std::int64_t(g.GridLineWidth());
    const int mx = HeldTextMargin(g).X;
    std::vector<std::int64_t> most(largest.size(), 0);
    const int fixedCols = g.FixedCols();
    const int fixedRows = g.FixedRows();
    // Row by row, as the cells are stored.
    for (int r = 0; r < g.RowCount(); ++r)
        for (int col = first; col <= last; ++col) {
            const int rc = g.RealColIndex(col);
            const TCellProperties* p = g.GetCellObject(rc, r);
            // Merged across: a base cell with a span, or a covered cell.
            if (p && (p->CellSpanX > 0 || !p->IsBaseCell) && g.IsMergedAcross(rc, r)) continue;
            // Read before the events below, which may take the cell away.
            const TCellGraphic* graphic = p ? p->Graphic.get() : nullptr;
            TCanvas* canvas = &custom;
            if (propertyLook) {
                const bool fixed = col < fixedCols || r < fixedRows;
                canvas = &fonts.For(fixed ? g.FixedFont() : g.Font(), p, g.ZoomStep());
            } else {
                g.SelectCellFont(custom, rc, r);
            }
            std::int64_t needed = MeasureContentWith(*canvas, rc, r, false, nullptr).cx;
            if (graphic) needed = WithGraphic(g, rc, r, true, needed);
            std::int64_t& m = most[size_t(col - first)];
            m = std::max(m, needed);
        }
    for (size_t i = 0; i < largest.size(); ++i) largest[i] = cb::rtl::HoldInRange(lines + most[i] + mx + 2, 0, INT_MAX);
    return largest;
}

void TGridSizer::ApplyMeasuredWidth(int col, int width, bool onlyGrow) {
    if (onlyGrow && FGrid.ColWidths(col) >= width) return;
    FGrid.UpdateAutoColumnSize(col, width);
    FGrid.SetColWidths(col, TSizingState::ApplyLimits(width, FGrid.MinColumnWidth, FGrid.MaxColumnWidth));
}

void TGridSizer::MeasureColumnWidth(int col, bool onlyGrow) {
    if (col < 0 || col >= FGrid.ColCount()) return;
    ApplyMeasuredWidth(col, MeasureColumnWidths(col, col).front(), onlyGrow);
}

void TGridSizer::FitColumnWidths(bool fromFirstColumn, int extra) {
    TExtStringGrid& g = FGrid;
    const int first = fromFirstColumn ? 0 : g.FixedCols();
    if (first >= g.ColCount()) return;
    const std::vector<int> widths = MeasureColumnWidths(first, g.ColCount() - 1);
    g.SuspendRepaint();
    auto resume = cb::rtl::OnScopeExit([&g] { g.ResumeRepaint(); });
    for (int c = first; c < g.ColCount(); ++c) {
        ApplyMeasuredWidth(c, widths[size_t(c - first)], g.AutoSizeOnlyGrow);
        if (extra != 0)
            g.SetColWidths(
                c, TSizingState::ApplyLimits(cb::rtl::HoldInRange(std::int64_t(g.ColWidths(c)) + extra, 0, INT_MAX),
                                             g.MinColumnWidth, g.MaxColumnWidth));
    }
}

void TGridSizer::MeasureRowHeight(int row, bool onlyGrow) {
    TExtStringGrid& g = FGrid;
    if (row < 0 || row >= g.RowCount()) return;
    std::int64_t largest = 0;
    TCanvas canvas;
    const std::int64_t lines = 2 * std::int64_t(g.GridLineWidth());
    const int my = HeldTextMargin(g).Y;
    for (int c = 0; c < g.ColCount(); ++c) {
        const int rc = g.RealColIndex(c);
        if (g.IsMergedDown(rc, row)) continue;
        std::int64_t needed = 0;
        if (g.IsBaseCellAt(rc, row)) {
            g.SelectCellFont(canvas, rc, row);
            needed = MeasureContentWith(canvas, rc, row, g.WordWrap(), nullptr).cy;
            if (g.GetCellGraphic(rc, row)) needed = WithGraphic(g, rc, row, false, needed);
        }
        largest = std::max(largest, needed);
    }
    const int height = cb::rtl::HoldInRange(lines + largest + my, 0, INT_MAX);
    if (onlyGrow && g.RowHeights(row) >= height) return;
    g.SetRowHeights(row, TSizingState::ApplyLimits(height, g.MinRowHeight, g.MaxRowHeight));
}

void TGridSizer::SetRowHeightForLines(int row, int lines, int extra) {
    TExtStringGrid& g = FGrid;
    TCanvas canvas;
    canvas.Font().Assign(g.Font());
    AddZoomStep(canvas.Font(), g.ZoomStep());
    const std::int64_t h = canvas.TextHeight("gh");
    // |lines * (h + h / 8)| stays below 2^62 for any line count and font.
    const int height = cb::rtl::HoldInRange(std::int64_t(extra) + std::int64_t(lines) * (h + h / 8), 0, INT_MAX);
    g.SetRowHeights(row, TSizingState::ApplyLimits(height, g.MinRowHeight, g.MaxRowHeight));
}

int TGridSizer::RowLineCount(int row) {
    TExtStringGrid& g = FGrid;
    if (!g.Multilinecells()) return 1;
    int lines = 1;
    for (int c = 0; c < g.ColCount() - g.HiddenColumnCount(); ++c)
        lines = std::max(lines, CountTextLines(g.GetCellText(g.RealColIndex(c), row), true));
    return lines;
}

void TGridSizer::SetAutoSize(bool value) {
    FState.SetAutoSize(value);
    if (value) FitColumnWidths(false, 10);
}

// ---------------------------------------------------------------------------
// Column widths: stretching and sizing

std::int64_t TGridSizer::OtherColumnsWidth(int col) const {
    const TAxisSizes& widths = FGrid.ColWidthStore();
    return widths.Pos(widths.size()) - (col >= 0 && col < FGrid.ColCount() ? FGrid.ColWidths(col) : 0);
}

void TGridSizer::StretchColumnToFit(int col) {
    TExtStringGrid& g = FGrid;
    if (col == -1) col = g.ColCount() - 1;
    // A column the grid no longer has is left alone.
    if (col < 0 || col >= g.ColCount() || !g.ColumnSize.Stretch()) return;
    FState.SetStretching(true);
    auto done = cb::rtl::OnScopeExit([this] { FState.SetStretching(false); });
    const int client = g.CellArea().Width();
    if (g.ColCount() == 1) {
        g.SetColWidths(col, client);
    } else {
        const std::int64_t sum = OtherColumnsWidth(col);
        g.SetColWidths(col, sum < client ? client - int(sum) - 1 : g.DefaultColWidth());
    }
    if (g.FloatingFooter.Visible()) g.ScrollBarsPlaced();
}

void TGridSizer::ColWidthsChanged() {
    if (!FState.Stretching()) StretchColumnToFit(FGrid.ColumnSize.StretchColumn);
    FGrid.RepaintFooterPanel();
}

void TGridSizer::ScaleSizes(bool columns, int first, int except, double factor) {
    TExtStringGrid& g = FGrid;
    g.SuspendRepaint();
    const int count = columns ? g.ColCount() : g.RowCount();
    for (int i = first; i < count; ++i) {
        if (i == except) continue;
        // Held within int, whatever the factor.
        if (columns)
            g.SetColWidths(i, int(cb::rtl::HoldInRange(std::round(g.ColWidths(i) * factor), 0.0, double(INT_MAX))));
        else
            g.SetRowHeights(i, int(cb::rtl::HoldInRange(std::round(g.RowHeights(i) * factor), 0.0, double(INT_MAX))));
    }
    g.ResumeRepaint();
}

void TGridSizer::ColumnSized(int col) {
    TExtStringGrid& g = FGrid;
    // Sizing one column scales the others with it.
    if (const double factor = FState.EndCol(col, g.ColWidths(col)); factor > 0 && g.MouseActions.AllColumnSize)
        ScaleSizes(true, g.FixedCols(), col, factor);
    // The handlers may free the grid (the gesture ends in Fire) or take the
    // column away (nothing more to size).
    g.Fire(g.OnEndColumnSize, &g, col);
    if (col >= g.ColCount()) return;
    int width = g.ColWidths(col);
    g.UpdateColumnSize(col, width);
    if (col >= g.ColCount()) return;
    if (width != g.ColWidths(col)) g.SetColWidths(col, width);
}

void TGridSizer::RowSized(int row) {
    TExtStringGrid& g = FGrid;
    if (const double factor = FState.EndRow(row, g.RowHeights(row)); factor > 0 && g.MouseActions.AllRowSize)
        ScaleSizes(false, g.FixedRows(), row, factor);
    g.Fire(g.OnEndRowSize, &g, row);
}

void TGridSizer::NoteSizingStart(TGridState state, int index) {
    if (state == gsColSizing)
        FState.NoteColStart(index, FGrid.ColWidths(index));
    else if (state == gsRowSizing)
        FState.NoteRowStart(index, FGrid.RowHeights(index));
}

bool TGridSizer::IsNearSizingEdge(int x, int y) const {
    const TExtStringGrid& g = FGrid;
    const TGridCoord c = g.MouseCoord(x, y);
    if (c.X < 0 || c.Y < 0) return false;
    const TRect r = g.GetMergedCellRect(c.X, c.Y);
    bool near = false;
    if (c.Y <= g.FixedRows() && (g.Options() & goColSizing)) near = InSizingZone(x, r.Left) || InSizingZone(x, r.Right);
    if (c.X <= g.FixedCols() && (g.Options() & goRowSizing)) near = InSizingZone(y, r.Top) || InSizingZone(y, r.Bottom);
    return near;
}

void TGridSizer::SetIntegralHeight(bool value) {
    FState.SetIntegralHeight(value);
    SetBounds(FGrid.x(), FGrid.y(), FGrid.width(), FGrid.height());
}

void TGridSizer::SetBounds(int left, int top, int w, int h) {
    TExtStringGrid& g = FGrid;
    // A window's place and size are held to what the window system takes,
    // so that its right and bottom edges are numbers too.
    const auto hold = [](long long v, long long lo) { return int(std::clamp<long long>(v, lo, QWIDGETSIZE_MAX)); };
    long long height = h;
    const int d = g.DefaultRowHeight();
    if (FState.IntegralHeight() && g.RepaintAllowed() && d > 0) {
        if (g.VisibleColCount() + g.FixedCols() < g.ColCount())
            height = height - height % d - 1;
        else
            height = height + d - height % d - 1 - QApplication::style()->pixelMetric(QStyle::PM_ScrollBarExtent);
    }
    g.setGeometry(hold(left, -QWIDGETSIZE_MAX), hold(top, -QWIDGETSIZE_MAX), hold(w, 0), hold(height, 0));
}

// ---------------------------------------------------------------------------
// Following the window and the form

void TGridSizer::Resized() {
    TExtStringGrid& g = FGrid;
    const int client = g.CellArea().Width();
    bool stretched = false;
    if (g.ColumnSize.Stretch()) {
        const int col = g.ColumnSize.StretchColumn == -1 ? g.ColCount() - 1 : g.ColumnSize.StretchColumn;
        if (OtherColumnsWidth(col) < g.width()) {
            StretchColumnToFit(col);
            stretched = true;
        }
    }
    if (!stretched) {
        if (const double factor = FState.FollowClientWidth(client, g.ColumnSize.SynchWithGrid); factor > 0) {
            // A control editor open on a cell is closed with its value
            // written; the plain edit moves with its cell.
            const cb::desktop::TWidgetAlive<TExtStringGrid> alive(&g);
            if (g.EditorShown() && g.EditorKind() != edNormal) g.HideControlEditor();
            if (!alive) return;
            ScaleSizes(true, 0, -1, factor);
            if (TGridEditing* edit = EditingOf(g); edit && g.EditorShown()) edit->Scrolled();
        }
    }
    g.UpdateFlatScrollBars();
    if (g.OnResize) cb::rtl::CallOut(g.OnResize, &g);
}

void TGridSizer::FormResized(int oldWidth, int oldHeight, int newWidth, int newHeight) {
    TExtStringGrid& g = FGrid;
    if (g.SizeWithForm) {
        const int w = newWidth + g.width() - oldWidth;
        const int h = newHeight + g.height() - oldHeight;
        if (w > 0 && h > 0) g.resize(w, h);
    }
    StretchColumnToFit(g.ColumnSize.StretchColumn);
}

// ---------------------------------------------------------------------------
// Stored widths

void TGridSizer::Shown() {
    if (FState.WidthsLoaded() || !FGrid.ColumnSize.Save) return;
    FState.SetWidthsLoaded(true);
    try {
        LoadColumnWidths();
    } catch (const std::exception&) {
        // An unreadable store leaves the widths as they are.
    }
}

void TGridSizer::SaveColumnWidths() {
    TExtStringGrid& g = FGrid;
    const TColumnSize& size = g.ColumnSize;
    if (size.Key.empty() || size.Section.empty()) return;
    if (size.Location == clRegistry) {
        // One change of the store for all columns: each change rewrites its file.
        std::vector<std::pair<std::string, int>> widths;
        widths.reserve(size_t(g.ColCount()));
        for (int c = 0; c < g.ColCount(); ++c) widths.emplace_back("Col" + std::to_string(c), g.ColWidths(c));
        cb::os::TRegistryIniFile(size.Key).WriteIntegers(size.Section, widths);
    } else {
        cb::rtl::TMemIniFile store(size.Key);
        for (int c = 0; c < g.ColCount(); ++c)
            store.WriteInteger(size.Section, "Col" + std::to_string(c), g.ColWidths(c));
        store.UpdateFile();
    }
}

void TGridSizer::LoadColumnWidths() {
    TExtStringGrid& g = FGrid;
    const TColumnSize& size = g.ColumnSize;
    if (size.Key.empty() || size.Section.empty()) return;
    FState.SetWidthsLoaded(true);
    // The stored values, read once: with clRegistry a copy of the section
    // (every reading of the store reads its whole file).
    std::unique_ptr<cb::rtl::TMemIniFile> store;
    std::string section = size.Section;
    if (size.Location == clRegistry) {
        std::string text = "[W]\n";
        for (const std::string& line : cb::os::TRegistryIniFile(size.Key).ReadSectionValues(size.Section))
            text += line + "\n";
        store = std::make_unique<cb::rtl::TMemIniFile>("");
        store->SetText(text);
        section = "W";
    } else {
        store = std::make_unique<cb::rtl::TMemIniFile>(size.Key);
    }
    g.SuspendRepaint();
    auto resume = cb::rtl::OnScopeExit([&g] { g.ResumeRepaint(); });
    for (int c = 0; c < g.ColCount(); ++c) {
        // Widths from the store are untrusted: kept within what a column can be.
        const int w = HoldExtent(store->ReadInteger(section, "Col" + std::to_string(c), g.DefaultColWidth()));
        if (w != g.ColWidths(c)) g.SetColWidths(c, w);
    }
}

}  // namespace cb::grid
