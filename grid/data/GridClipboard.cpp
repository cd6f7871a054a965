/*
 * Copies, cuts and pastes a grid's cells through the system clipboard, and extends pasted values
 * over the selection. A copy always puts tab text on the clipboard. When the grid allows them, it
 * also adds the top-left cell's rich text and the grid's own cell stream. A paste takes the cell
 * stream first, then rich text, then plain text. Tab text is measured before anything changes, so
 * its limits are checked and the grid is grown once before any cell is written. Bulk changes run
 * between BeginUpdate and EndUpdate, and EndUpdate is skipped when a handler has destroyed the
 * grid.
 */
#include "grid/data/GridClipboard.h"

#include "grid/ExtStringGrid.h"
#include "grid/data/CellStream.h"
#include "grid/markup/MarkupText.h"
#include "grid/util/GridLimits.h"
#include "grid/util/TabText.h"
#include "platform/rtl/DateTime.h"
#include "platform/rtl/Event.h"
#include "platform/rtl/FormatSettings.h"
#include "platform/rtl/ScopeGuard.h"
#include "platform/rtl/Strings.h"

#include <QClipboard>
#include <QCoreApplication>
#include <QGuiApplication>
#include <QMimeData>

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstdint>

namespace cb::grid {

namespace {

// The last index of a block of count from first, held to what an int holds
// (a block that starts near the end of int reaches no further).
int BlockLast(int first, std::int64_t count) {
    // Summed in 64 bits before clamping: first = INT_MAX - 1 with count 5 gives INT_MAX, not a
    // wrapped negative index.
    return int(std::clamp<std::int64_t>(std::int64_t(first) + count - 1, INT_MIN, INT_MAX));
}

const QMimeData* ClipboardData() {
    return QGuiApplication::clipboard()->mimeData();
}

// The text splits at its first blank into a date and a time; a text without a blank and without
// the date separator is all time. Hours and minutes are required, seconds are optional, and each
// must lie in its range.
bool ReadDateTime(const std::string& text, double& value) {
    const auto& fs = cb::rtl::FormatSettings();
    std::string datePart = text, timePart;
    auto blank = text.find(' ');
    if (blank != std::string::npos) {
        datePart = text.substr(0, blank);
        timePart = text.substr(blank + 1);
    } else if (text.find(fs.DateSeparator) == std::string::npos) {
        datePart.clear();
        timePart = text;
    }
    value = 0;
    if (!datePart.empty() && !ParseShortDate(datePart, value)) return false;
    if (!timePart.empty()) {
        int h = 0, m = 0, s = 0;
        std::string t = timePart;
        // Time separators become blanks so sscanf can read the numbers; the trailing %c makes a
        // fourth item fail the n <= 3 test.
        std::replace(t.begin(), t.end(), fs.TimeSeparator, ' ');
        char extra = 0;
        int n = std::sscanf(t.c_str(), "%d %d %d %c", &h, &m, &s, &extra);
        if (n < 2 || n > 3 || h < 0 || h > 23 || m < 0 || m > 59 || s < 0 || s > 59) return false;
        // The time adds a fraction of a day: 12:30 gives 45000 / 86400 = 0.5208.
        value += (h * 3600 + m * 60 + s) / 86400.0;
    }
    return true;
}

// Digits are built lowest first and reversed at the end. Negating in unsigned lets the smallest
// __int128 through. Example: -120 gives "021-", then "-120"; zero still yields "0" through the
// do-while.
std::string DecimalText(__int128 value) {
    const bool negative = value < 0;
    unsigned __int128 n = negative ? -(unsigned __int128)value : (unsigned __int128)value;
    std::string digits;
    do {
        digits += char('0' + int(n % 10));
        n /= 10;
    } while (n != 0);
    if (negative) digits += '-';
    return std::string(digits.rbegin(), digits.rend());
}

}  // namespace

// Example: "a\tb\r\nc\r\n" ends in an empty field at column 0 of row 2, which neither counts as a
// field nor adds a row, so Cols 2, Fields 3, Rows 2.
TTabTextShape MeasureTabText(std::string_view text) {
    TTabTextShape shape{1, 0};
    int lastRow = 0;
    bool lastEmpty = true;
    ForEachTabField(text, [&](int col, int row, std::string_view field, bool last, bool quoted) {
        shape.Cols = std::max(shape.Cols, col + 1);
        lastRow = row;
        if (last) lastEmpty = col == 0 && field.empty() && !quoted;
        if (!last || !(col == 0 && field.empty() && !quoted && row > 0)) ++shape.Fields;
    });
    shape.Rows = std::max(1, lastEmpty ? lastRow : lastRow + 1);
    return shape;
}

TGridClipboard::TGridClipboard(TExtStringGrid& grid) : FGrid(grid) {}

// The process id in the high half, XOR the grid's address, so a stream pasted back into the grid
// that wrote it matches and ClipboardOrigin is reported only then.
std::uint64_t TGridClipboard::SourceId() const {
    return (std::uint64_t(QCoreApplication::applicationPid()) << 32) ^ std::uint64_t(std::uintptr_t(&FGrid));
}

// Checked in order: inside the grid and outside fixed rows, fixed columns and footer rows; editing
// allowed (goEditing, FillMode or RangeSelectAndEdit); no read-only cell object; and last
// CanEditCell, which may turn can to false.
bool TGridClipboard::CellWritable(int col, int row) const {
    if (col < FGrid.FixedCols() || row < FGrid.FixedRows() || col >= FGrid.ColCount() || row >= FGrid.RowCount())
        return false;
    if (row >= FGrid.RowCount() - FGrid.FixedFooters()) return false;
    if (!(FGrid.Options() & goEditing) && !FillMode && !FGrid.MouseActions.RangeSelectAndEdit) return false;
    if (const TCellProperties* p = FGrid.GetCellObject(col, row); p && p->ReadOnly) return false;
    bool can = true;
    FGrid.CanEditCell(col, row, can);
    return can;
}

// AllowClipboardAlways skips every rule of CellWritable, fixed and read-only cells included.
bool TGridClipboard::MayWrite(int col, int row) const {
    return FGrid.Navigation.AllowClipboardAlways || CellWritable(col, row);
}

// Each chosen cell is followed by a TAB, and the row's last TAB is popped; a row that chose no
// cell adds nothing. CR LF follows each row whenever rect spans several rows, so a disjunct copy
// of one marked row still ends in CR LF.
std::string TGridClipboard::RectAsTabText(const TGridRect& rect, bool disjunct) const {
    TExtStringGrid& g = FGrid;
    const bool rowMarks = disjunct && g.MouseActions.DisjunctRowSelect && !g.MouseActions.DisjunctColSelect;
    const bool colMarks = disjunct && g.MouseActions.DisjunctColSelect;
    const bool manyRows = rect.Bottom > rect.Top;
    std::string text;
    for (int r = rect.Top; r <= rect.Bottom; ++r) {
        if (rowMarks && !g.IsRowSelected(r)) continue;
        bool any = false;
        for (int c = rect.Left; c <= rect.Right; ++c) {
            if (colMarks && !g.IsColumnSelected(c)) continue;
            AppendTabField(text, g.CopyCellText(g.RealColIndex(c), r, !g.Navigation.CopyHTMLTagsToClipboard));
            text += '\t';
            any = true;
        }
        if (!any) continue;
        text.pop_back();
        if (manyRows) text += "\r\n";
    }
    return text;
}

void TGridClipboard::CopyRectToClipboard(const TGridRect& rect, bool disjunct) {
    ClipboardOrigin = {rect.Left, rect.Top};
    auto data = std::make_unique<QMimeData>();
    data->setText(QString::fromStdString(RectAsTabText(rect, disjunct)));
    // Rich text is offered only when the top-left cell's raw text holds "{\", and only that one
    // cell, whatever rect spans.
    if (FGrid.Navigation.AllowRTFClipboard && !FGrid.PlainTextCells) {
        const std::string_view cell = FGrid.RawCellView(FGrid.RealColIndex(rect.Left), rect.Top);
        if (cell.find("{\\") != std::string_view::npos)
            data->setData(kRichTextMimeType, QByteArray(cell.data(), qsizetype(cell.size())));
    }
    if (FGrid.Navigation.AllowFmtClipboard) {
        const std::string stream = WriteCellStream(FGrid, rect, SourceId());
        data->setData(kGridCellsMimeType, QByteArray(stream.data(), qsizetype(stream.size())));
    }
    QGuiApplication::clipboard()->setMimeData(data.release());
}

void TGridClipboard::CopySelection() {
    // Disjunct marks copy from the whole grid, and RectAsTabText keeps only the marked rows or
    // columns.
    if (FGrid.MouseActions.DisjunctRowSelect || FGrid.MouseActions.DisjunctColSelect)
        CopyRectToClipboard({0, 0, FGrid.ColCount() - 1, FGrid.RowCount() - 1}, true);
    else
        CopyRectToClipboard(FGrid.Selection(), false);
    ClipboardFromCopy = true;
}

void TGridClipboard::CutSelection() {
    CopySelection();
    TExtStringGrid& g = FGrid;
    g.BeginUpdate();
    cb::desktop::TWidgetAlive<TExtStringGrid> alive(&g);
    // EndUpdate runs on every exit, a throw included, but only while the grid still exists.
    auto resume = cb::rtl::OnScopeExit([&] {
        if (alive) g.EndUpdate();
    });
    if (g.MouseActions.DisjunctRowSelect) {
        // Marked rows and columns are cleared whole, without the MayWrite test the rectangle
        // branch makes.
        for (int r = g.FixedRows(); r < g.RowCount(); ++r)
            if (g.IsRowSelected(r)) g.ClearRowRange(r, 1);
    } else if (g.MouseActions.DisjunctColSelect) {
        for (int c = g.FixedCols(); c < g.ColCount(); ++c)
            if (g.IsColumnSelected(c)) g.ClearColumnRange(c, 1);
    } else {
        const TGridRect s = g.Selection();
        // With the formats the cut takes the ranges reaching into it apart:
        // each cell keeps or loses its own text.
        if (g.Navigation.AllowFmtClipboard) g.SplitRangesInto(s);
        for (int c = s.Left; c <= s.Right; ++c)
            for (int r = s.Top; r <= s.Bottom; ++r)
                if (MayWrite(c, r)) g.SetCellText(g.RealColIndex(c), r, {});
        if (g.Navigation.AllowFmtClipboard) g.FreeCellObjects(s.Left, s.Top, s.Right, s.Bottom);
        g.CellsChanged(s);
    }
    ClipboardFromCopy = false;
}

int TGridClipboard::PasteTabText(int c0, int r0, std::string_view text) {
    TExtStringGrid& g = FGrid;
    if (c0 < 0 || r0 < 0 || text.empty()) return 0;
    if (!(g.Options() & goEditing) && !g.Navigation.AllowClipboardAlways && !g.MouseActions.RangeSelectAndEdit &&
        !FillMode)
        return 0;
    // Held to what a paste of the own format may do, before the grid changes.
    if (text.size() > kMaxStreamBytes) throw EExtGridError("The pasted text is more than 256 MB: too large to paste");
    // Measured before any change, so the row, column and field limits refuse the text while the
    // grid is still untouched.
    const TTabTextShape shape = MeasureTabText(text);
    if (shape.Rows > kMaxPasteRows) throw EExtGridError("The pasted text has more than 1000000 rows");
    if (shape.Cols > kMaxPasteCols) throw EExtGridError("The pasted text has more than 10000 columns");
    if (shape.Fields > kMaxPasteCells)
        throw EExtGridError("The pasted text has more than " + std::to_string(kMaxPasteCells) +
                            " cells: too large to paste");
    // Positions in 64 bits: a text pasted near the end of int lands as far
    // as the grid reaches, and no further.
    const std::int64_t endCol = std::int64_t(c0) + shape.Cols, endRow = std::int64_t(r0) + shape.Rows;
    const bool lands = c0 < kMaxGridCols && r0 < kMaxGridRows;
    // An estimate of the cells made, in which each pasted row also fills the c0 cells to the left
    // of the block. Example: 3 rows holding 6 fields at column 1000 give 3 * 1000 + 6 = 3006. The
    // allowance scales with the text's length.
    const long long made = lands ? (long long)shape.Rows * c0 + shape.Fields : 0;
    if (made > std::max(kMinMadeCells, kMadeCellsPerByte * (long long)text.size()))
        throw EExtGridError("The pasted text would make " + std::to_string(made) + " cells from " +
                            std::to_string(text.size()) + " bytes: too large to paste");
    g.BeginUpdate();
    cb::desktop::TWidgetAlive<TExtStringGrid> alive(&g);
    auto resume = cb::rtl::OnScopeExit([&] {
        if (alive) g.EndUpdate();
    });
    // Grown once, before a cell is written.
    if (g.Navigation.AllowClipboardColGrow && c0 < kMaxGridCols && endCol > g.ColCount())
        g.SetColCount(int(std::min<std::int64_t>(endCol, kMaxGridCols)));
    if (g.Navigation.AllowClipboardRowGrow && r0 < kMaxGridRows && endRow > g.RowCount())
        g.SetRowCount(int(std::min<std::int64_t>(endRow, kMaxGridRows)));
    // The block's cells take the texts: ranges reaching into it are split.
    g.SplitRangesInto({c0, r0, BlockLast(c0, shape.Cols), BlockLast(r0, shape.Rows)});
    int count = 0;
    std::int64_t maxCol = c0, maxRow = r0;
    std::string value;
    ForEachTabField(text, [&](int col, int row, std::string_view field, bool last, bool quoted) {
        // The empty rest after a last line break is no field.
        if (last && field.empty() && !quoted && col == 0 && row > 0) return;
        ++count;
        const std::int64_t at = std::int64_t(c0) + col, atRow = std::int64_t(r0) + row;
        maxCol = std::max(maxCol, at);
        maxRow = std::max(maxRow, atRow);
        // A last empty field, as after a trailing TAB, widens the block but writes nothing.
        if (last && field.empty()) return;  // counted, not written
        if (at >= g.ColCount() || atRow >= g.RowCount()) return;
        const int c = int(at), r = int(atRow);
        if (!MayWrite(g.RealColIndex(c), r)) return;
        value.assign(field);
        bool allow = true;
        // The handler receives a copy of the text that it may change, and the changed value is
        // what gets written.
        if (OnClipboardBeforePasteCell) cb::rtl::CallOut(OnClipboardBeforePasteCell, &g, c, r, value, allow);
        // The handler may have taken the cell away.
        if (allow && c < g.ColCount() && r < g.RowCount()) g.SetCellText(g.RealColIndex(c), r, value);
    });
    // The pasted rect spans every counted field, including those that fell outside the grid,
    // clamped to int.
    const TGridRect pasted{c0, r0, int(std::min<std::int64_t>(maxCol, INT_MAX)),
                           int(std::min<std::int64_t>(maxRow, INT_MAX))};
    if (OnPasteNotify) cb::rtl::CallOut(OnPasteNotify, &g, ClipboardOrigin, pasted, ClipboardFromCopy);
    g.CellsChanged(pasted);
    return count;
}

int TGridClipboard::PasteFromClipboardAt(int col, int row) {
    const QMimeData* data = ClipboardData();
    if (!data) return 0;
    TExtStringGrid& g = FGrid;
    if (g.Navigation.AllowFmtClipboard && data->hasFormat(kGridCellsMimeType)) {
        const QByteArray bytes = data->data(kGridCellsMimeType);
        const std::string_view view(bytes.constData(), std::size_t(bytes.size()));
        g.BeginUpdate();
        cb::desktop::TWidgetAlive<TExtStringGrid> alive(&g);
        auto resume = cb::rtl::OnScopeExit([&] {
            if (alive) g.EndUpdate();
        });
        // ReadCellStream writes the cells and grows the grid itself, under the same grow settings
        // as a text paste.
        const TCellStreamHeader h =
            ReadCellStream(g, col, row, view, g.Navigation.AllowClipboardColGrow, g.Navigation.AllowClipboardRowGrow);
        // A copy from another grid or another process reports origin (-1, -1).
        const TGridCoord origin = h.SourceId == SourceId() ? ClipboardOrigin : TGridCoord{-1, -1};
        const TGridRect pasted = h.FullGrid ? TGridRect{0, 0, h.Cols - 1, h.Rows - 1}
                                            : TGridRect{col, row, BlockLast(col, h.Cols), BlockLast(row, h.Rows)};
        if (OnPasteNotify) cb::rtl::CallOut(OnPasteNotify, &g, origin, pasted, ClipboardFromCopy);
        g.CellsChanged(pasted);
        // Cols * Rows is computed in 64 bits and clamped to int; this is the count SmartFill works
        // from.
        return int(std::min<std::int64_t>(std::int64_t(h.Cols) * h.Rows, INT_MAX));
    }
    // Rich text goes into the one cell only, cut at its first NUL. It reports 0 cells, so no smart
    // fill follows.
    if (g.Navigation.AllowRTFClipboard && data->hasFormat(kRichTextMimeType)) {
        if (CellWritable(col, row)) {
            QByteArray rtf = data->data(kRichTextMimeType);
            const int zero = rtf.indexOf('\0');
            if (zero >= 0) rtf.truncate(zero);
            g.SetCellText(col, row, rtf.toStdString());
        }
        return 0;
    }
    if (data->hasText()) return PasteTabText(col, row, data->text().toStdString());
    return 0;
}

void TGridClipboard::PasteSelection() {
    const TGridRect s = FGrid.Selection();
    const int n = PasteFromClipboardAt(s.Left, s.Top);
    // The count decides SmartFill's case: 1 repeats the value, and 2 or more starts a series or a
    // repeat.
    if (FGrid.Navigation.AllowSmartClipboard) SmartFill(n);
}

void TGridClipboard::SmartFill(int n) {
    TExtStringGrid& g = FGrid;
    const TGridRect s = g.Selection();
    const bool oneCell = s.Left == s.Right && s.Top == s.Bottom;
    const bool oneCol = s.Left == s.Right, oneRow = s.Top == s.Bottom;
    g.BeginUpdate();
    cb::desktop::TWidgetAlive<TExtStringGrid> alive(&g);
    auto resume = cb::rtl::OnScopeExit([&] {
        if (alive) g.EndUpdate();
    });
    auto forEachCell = [&](auto write) {
        for (int c = s.Left; c <= s.Right; ++c)
            for (int r = s.Top; r <= s.Bottom; ++r)
                if (CellWritable(g.RealColIndex(c), r)) write(g.RealColIndex(c), r);
    };
    if (n == 1 && !oneCell) {
        const std::string p = g.GetCellText(g.RealColIndex(s.Left), s.Top);
        forEachCell([&](int c, int r) { g.SetCellText(c, r, p); });
        g.CellsChanged(s);
        return;
    }
    // A series needs at least two pasted cells and a selection one row high or one column wide.
    if (n <= 1 || !(oneCol || oneRow)) return;
    const auto& fs = cb::rtl::FormatSettings();
    const std::string p = g.GetCellText(g.RealColIndex(s.Left), s.Top);
    // q is the second cell: to the right in a row, below in a column, and to the right for a
    // one-cell selection.
    const std::string q =
        oneRow ? g.GetCellText(g.RealColIndex(s.Left + 1), s.Top) : g.GetCellText(g.RealColIndex(s.Left), s.Top + 1);
    auto holds = [](const std::string& t, char c) { return t.find(c) != std::string::npos; };
    auto read = [&](std::string t, double& v) {
        if (fs.DecimalSeparator != '.') std::replace(t.begin(), t.end(), fs.DecimalSeparator, '.');
        return cb::rtl::TryStrToFloat(t, v);
    };
    const bool pDate = holds(p, fs.DateSeparator) || holds(p, fs.TimeSeparator);
    const bool qDate = holds(q, fs.DateSeparator) || holds(q, fs.TimeSeparator);
    double a, b;
    // Texts with the separators that are no dates stop the fill, unless both
    // are numbers (negative ones where the date separator is "-"): those
    // make a number series.
    const bool dates = pDate && qDate && ReadDateTime(p, a) && ReadDateTime(q, b);
    if (pDate && qDate && !dates && !(read(p, a) && read(q, b))) return;
    if (dates) {
        int ya, ma, da, yb, mb, db;
        DecodeDate(a, ya, ma, da);
        DecodeDate(b, yb, mb, db);
        const bool asDate = holds(p, fs.DateSeparator);
        double value = a;
        // Each cell takes the current value. StepDate then advances it by p and q's year, month
        // and day differences and their distance b - a. The output is a short date when p holds
        // the date separator, else a time.
        forEachCell([&](int c, int r) {
            g.SetCellText(c, r, asDate ? FormatShortDate(value) : cb::rtl::TimeToStr(value));
            value = StepDate(yb - ya, mb - ma, db - da, value, b - a);
        });
    } else if (holds(p, fs.DecimalSeparator) || holds(q, fs.DecimalSeparator)) {
        if (!read(p, a) || !read(q, b)) return;
        double value = a;
        forEachCell([&](int c, int r) {
            g.SetCellFloat(c, r, value);
            value += b - a;
        });
    } else if (long long a, b; cb::rtl::TryStrToInt64(p, a) && cb::rtl::TryStrToInt64(q, b)) {
        // Counted wider than the texts read: the series goes on past the
        // largest 64-bit numbers instead of wrapping round.
        __int128 value = a;
        const __int128 step = __int128(b) - a;
        forEachCell([&](int c, int r) {
            g.SetCellText(c, r, DecimalText(value));
            value += step;
        });
    } else if (oneCol) {
        // The pasted run repeats with the period of its cells.
        const int period = n;
        // Other texts repeat. For example, with n = 2 pasted cells a and b in a five-row column,
        // rows three to five get a, b, a, each read from the cell n rows above.
        for (int r = s.Top + period; r <= s.Bottom; ++r)
            if (CellWritable(g.RealColIndex(s.Left), r))
                g.SetCellText(g.RealColIndex(s.Left), r, g.GetCellText(g.RealColIndex(s.Left), r - period));
    } else {
        for (int c = s.Left + n; c <= s.Right; ++c)
            if (CellWritable(g.RealColIndex(c), s.Top))
                g.SetCellText(g.RealColIndex(c), s.Top, g.GetCellText(g.RealColIndex(c - n), s.Top));
    }
    g.CellsChanged(s);
}

}  // namespace cb::grid
