// TExtStringGrid's own members that belong to no concern folder: the
// counts and fixed parts, typed cell access and per-cell styles, headers,
// column sums, repaint suspension, the floating footer's placing, the cell
// hooks that fire the cell events, the simple property setters and the
// parts the grid offers its input to. The constructor and destructor are
// in assembly/, row and column operations in ExtStringGridRowsCols.cpp,
// footer sums and merged columns in ExtStringGridFooterMerges.cpp, editing
// in ExtStringGridEditing.cpp; each concern's members in its folder.
#include "grid/ExtStringGridPrivate.h"

#include "grid/CellGraphic.h"
#include "grid/input/GridInputState.h"
#include "grid/markup/HTMLHintWindow.h"
#include "grid/markup/MarkupText.h"
#include "grid/markup/RichText.h"
#include "grid/rows/MergedColumns.h"
#include "grid/util/GridLimits.h"
#include "grid/util/NumberUtils.h"
#include "grid/util/TextUtils.h"

#include "platform/desktop/PlainMessageBox.h"
#include "platform/rtl/Event.h"
#include "platform/rtl/Property.h"
#include "platform/rtl/Strings.h"

#include <QComboBox>
#include <QEvent>
#include <QLineEdit>
#include <QResizeEvent>

#include <algorithm>
#include <climits>
#include <clocale>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <exception>
#include <locale.h>
#include <string_view>

namespace cb::grid {

using cb::rtl::SetProperty;

namespace {

// A number printf wrote in the C notation, in the user's: the point
// becomes the decimal separator and, with thousands, a group mark stands
// after every third digit of the whole part counted from the point. The
// marks go in by place only, so that where '.' groups thousands the point
// is still told from them.
std::string LocalNumber(std::string_view printed, bool thousands, const cb::rtl::TFormatSettings& fs) {
    // The first digit found is where the whole part starts; a sign or padding before it never gets
    // a group mark. Example: for "-1234.5" digitsStart is 1 and point is 5.
    const size_t digitsStart = printed.find_first_of("0123456789");
    const size_t point = printed.find('.');
    // Without a point the whole part ends with its digits (before an
    // exponent or padding).
    size_t digitsEnd = point;
    // Without a point, the whole part ends at the first non-digit after the first digit. For
    // "1e+05" it ends at 1, so the exponent's digits are never grouped. For "   42", padded by a
    // width, it ends at 5.
    if (digitsEnd == std::string_view::npos) {
        digitsEnd = digitsStart == std::string_view::npos ? printed.size() : digitsStart;
        while (digitsEnd < printed.size() && printed[digitsEnd] >= '0' && printed[digitsEnd] <= '9') ++digitsEnd;
    }
    std::string out;
    // The reserve leaves room for at most one group mark per three characters, plus one spare, so
    // the loop does not reallocate.
    out.reserve(printed.size() + printed.size() / 3 + 1);
    for (size_t k = 0; k < printed.size(); ++k) {
        // Only the character at the point's own index is swapped for the separator. When point is
        // npos no index matches, and the text is copied unchanged apart from the marks.
        out += k == point ? fs.DecimalSeparator : printed[k];
        // A mark follows index k when a multiple of three digits still stands between k and the
        // end of the whole part. Example: "1234567.89" has digitsStart 0 and digitsEnd 7. Marks go
        // after k=0 and k=3, since 6 and 3 divide by three. None goes after k=6, whose k+1 is not
        // below 7. With ',' and '.' this gives "1,234,567.89".
        if (thousands && digitsStart != std::string_view::npos && k >= digitsStart && k + 1 < digitsEnd &&
            (digitsEnd - k - 1) % 3 == 0)
            out += fs.ThousandSeparator;
    }
    return out;
}

// printf under the C notation, whatever the process's locale ('.' the point).
void PrintCNumber(char* buf, size_t size, const char* conversion, double value) {
    // The C locale is made once on the first call and kept for the process. uselocale switches
    // only the calling thread, so other threads keep their own notation while this one prints.
    static const locale_t kCLocale = newlocale(LC_ALL_MASK, "C", locale_t(0));  // static
    // The thread's previous locale is kept here and put back right after the print. Any later
    // formatting in this thread then returns to the user's notation.
    const locale_t was = uselocale(kCLocale);
    // snprintf writes at most size bytes, the terminator included, so a very wide conversion is
    // cut at the buffer's end.
    std::snprintf(buf, size, conversion, value);
    uselocale(was);
}

// Formats a value with a printf-like picture holding one floating
// conversion (f, e, g or n; n adds thousand separators). Anything else in
// the picture is literal text; a picture without exactly one such
// conversion is refused.
std::string FormatFloatWith(const std::string& format, double value) {
    // The separators are read once per call, from the settings current at the time of the call.
    const auto& fs = cb::rtl::FormatSettings();
    std::string out;
    int conversions = 0;
    for (size_t i = 0; i < format.size(); ++i) {
        char c = format[i];
        if (c != '%') {
            out += c;
            continue;
        }
        // "%%" stands for a literal percent sign and counts as no conversion.
        if (i + 1 < format.size() && format[i + 1] == '%') {
            out += '%';
            ++i;
            continue;
        }
        size_t j = i + 1;
        std::string conversion = "%";
        // The conversion is built from flags, then a width of up to seven digits, then a
        // precision. A longer digit run leaves a digit where the type should be, and that raises
        // below.
        while (j < format.size() && std::string_view("-+ #0").find(format[j]) != std::string_view::npos)
            conversion += format[j++];
        // The size limits count the leading '%'. A width gets at most seven digits, and width and
        // precision together stay within twelve characters.
        while (j < format.size() && format[j] >= '0' && format[j] <= '9' && conversion.size() < 8)
            conversion += format[j++];
        if (j < format.size() && format[j] == '.') {
            conversion += format[j++];
            while (j < format.size() && format[j] >= '0' && format[j] <= '9' && conversion.size() < 12)
                conversion += format[j++];
        }
        // A '%' whose flags, width or precision run to the end of the picture has no type, so the
        // picture is refused.
        if (j >= format.size())
            throw cb::rtl::EConvertError("Format '" + format + "' invalid or incompatible with argument");
        char type = format[j];
        bool thousands = false;
        // 'n' prints as 'f' and adds the group marks afterwards. Example: with ',' and '.', "%.2n"
        // and 1234.5 print "1234.50" in C notation and come out as "1,234.50".
        if (type == 'n' || type == 'N') {
            thousands = true;
            type = 'f';
        }
        // The counter goes up only for a valid type, so a second float conversion raises as soon
        // as it is met. Integer and string types such as 'd' or 's' raise as well.
        if (std::string_view("fFeEgG").find(type) == std::string_view::npos || ++conversions > 1)
            throw cb::rtl::EConvertError("Format '" + format + "' invalid or incompatible with argument");
        conversion += type;
        char buf[512];
        // Printing in the C notation gives LocalNumber a '.' it can locate, whatever separators
        // the user has.
        PrintCNumber(buf, sizeof buf, conversion.c_str(), value);
        out += LocalNumber(buf, thousands, fs);
        // i is left on the type character, and the loop's ++i steps past it to the literal text
        // that follows.
        i = j;
    }
    // A picture with no conversion at all, such as plain text or only "%%", is refused too.
    if (conversions != 1) throw cb::rtl::EConvertError("Format '" + format + "' invalid or incompatible with argument");
    return out;
}

}  // namespace

// The destructor is the class's key function: the vtable and type info stand
// with it, below the parts that use them. The constructor, which makes the
// parts, stands above them in grid/assembly.
TExtStringGrid::~TExtStringGrid() {
    // Widths never loaded (a grid never shown) are not the person's: the
    // stored ones stay.
    if (ColumnSize.Save && FD->Sizer.WidthsLoaded()) {
        // A failure to write the stored widths is swallowed, so the grid goes on being destroyed.
        try {
            SaveColumnWidths();
        } catch (const std::exception&) {
            // The widths are not kept when the store cannot be written.
        }
    }
    // The grid is marked as going down before anything else is torn apart.
    SetDestroying();
    // The parts go first: they may still call on the grid; so do the
    // in-cell controls.
    for (auto& part : FD->Parts) part.reset();
    // The in-cell edit and combo are deleted through their guarded pointers. The data() of a
    // pointer whose widget has already gone is null, and deleting null does nothing.
    delete FD->Input.InlineEdit.data();
    delete FD->Input.InlineCombo.data();
    // The timers are stopped so that neither fires into a grid that is half torn down.
    FD->Input.GridTimer.stop();
    FD->Input.PanTimer.stop();
    // Removing the filter stops the form's resize events from reaching a freed grid.
    if (FD->FForm) FD->FForm->removeEventFilter(this);
    // The font change handlers are cleared so a font changed during teardown calls nothing on the
    // grid.
    FD->FFixedFont.OnChange = nullptr;
    FD->FActiveCellFont.OnChange = nullptr;
    FreeAllCellObjects();
}

// The hint window is made on first use and owned by the private data from then on.
THTMLHintWindow& TExtStringGrid::HintWindow() {
    if (!FD->FHintWindow) FD->FHintWindow = std::make_unique<THTMLHintWindow>();
    return *FD->FHintWindow;
}

// ---------------------------------------------------------------------------
// The form the grid sits on: watched through an event filter that goes with
// the grid, so the form never calls into a freed grid.

void TExtStringGrid::WatchForm() {
    // window() is the grid itself when the grid has no parent. There is then no form to watch.
    QWidget* form = window();
    if (form == this) form = nullptr;
    // If the top-level window has not changed, its filter stays as it is; a second
    // installEventFilter is never made.
    if (form == FD->FForm) return;
    if (FD->FForm) FD->FForm->removeEventFilter(this);
    FD->FForm = form;
    if (FD->FForm) {
        FD->FForm->installEventFilter(this);
        // The form's size at the time watching begins is the baseline the first resize is measured
        // from.
        FD->FFormWidth = FD->FForm->width();
        FD->FFormHeight = FD->FForm->height();
    }
}

void TExtStringGrid::changeEvent(QEvent* event) {
    // A change of parent may put the grid on another form, so the watch follows it.
    if (event->type() == QEvent::ParentChange) WatchForm();
    TBaseGrid::changeEvent(event);
}

bool TExtStringGrid::eventFilter(QObject* watched, QEvent* event) {
    // The call-depth guard keeps anything freed during FormResized alive until this call returns.
    const cb::rtl::TCallDepth call;
    // Only the watched form's resizes are handled. A resize that keeps both sides unchanged is
    // ignored.
    if (watched == FD->FForm && event->type() == QEvent::Resize) {
        int w = FD->FForm->width();
        int h = FD->FForm->height();
        if (w != FD->FFormWidth || h != FD->FFormHeight) {
            int ow = FD->FFormWidth;
            int oh = FD->FFormHeight;
            // Sizing with the form, a size the grid cannot take (the form
            // narrower or lower than the grid's distance to its edges) is
            // not remembered: grown back, the form gives the grid back the
            // size it had, not that size plus what the form lost.
            const bool taken =
                !SizeWithForm || (std::int64_t{w} + width() - ow > 0 && std::int64_t{h} + height() - oh > 0);
            // The 64-bit sums keep a very wide or tall form from overflowing int. Example: a grid
            // 300 wide on a form 400 wide, and the form shrinks to 50. 50 + 300 - 400 = -50, so
            // 400 stays the baseline.
            if (taken) {
                FD->FFormWidth = w;
                FD->FFormHeight = h;
            }
            // FormResized gets the old baseline and the new size whether or not the new size is
            // taken as the baseline.
            FormResized(ow, oh, w, h);
        }
    }
    // false lets the form handle its own events as usual.
    return false;
}

void TExtStringGrid::showEvent(QShowEvent* event) {
    // The base handler runs first; the sizer is told about the show only afterwards.
    TBaseGrid::showEvent(event);
    // The stored widths come once the window exists.
    FD->Sizer.Shown();
}

// ---------------------------------------------------------------------------
// Counts

void TExtStringGrid::SetRowCount(int count) {
    // The grid keeps at least one row, so a count of 0 or below becomes 1.
    count = std::max(count, 1);
    const int old = RowCount();
    // Open edits and in-cell input are told only when the count really changes.
    if (count != old) BeforeStorageChange();
    if (old == TBaseGrid::FixedRows() && FD->FFixedRowAlways && FD->Selection.Hidden()) RestoreSelection();
    // Fewer rows: as if the rows from count on were removed (ranges keep the
    // rows left, rows out of view keep their place before the rows shown);
    // more rows come after every row, hidden ones too.
    std::vector<TGridRect> ranges;
    // Merged ranges that cross the new last row are recorded before the rows go, and marked again
    // afterwards over the rows that are left.
    if (count < old) {
        for (int c = 0; c < ColCount(); ++c) {
            // Only a merged range that reaches row count is cut. A range whose base row is count
            // or below goes with the removed rows.
            if (!IsInMergedRange(c, count)) continue;
            const TGridCoord base = FindBaseCell(c, count);
            if (base.Y >= count) continue;
            const TGridCoord span = GetMergedSpan(c, count);
            ranges.push_back({base.X, base.Y, base.X + span.X, base.Y + span.Y});
            // Assigning c skips the columns the range covers. The loop's ++c then moves to the
            // first column after it, so each range is recorded once.
            c = base.X + span.X;
        }
        // The hidden rows and the selection marks are cut down before the base grid shrinks, while
        // the old row numbers still apply.
        FD->RowHider.Rows().RowsRemoved(count, old - count);
        // Rows that go take their marks along: none comes back marked.
        FD->Selection.RowsRemoved(count, old - count);
    }
    TBaseGrid::SetRowCount(count);
    // The stored range is marked again only down to the new last row. Example: columns 2..3, rows
    // 3..8, with count 6. The range is stored as {2,3,3,8}, and MarkRange(2,3,2,3) leaves rows
    // 3..5 merged.
    for (const TGridRect& r : ranges) MarkRange(r.Left, r.Top, r.Right - r.Left + 1, count - r.Top);
    // A grid set to keep a fixed row always has row 0 fixed once it holds more than one row.
    if (RowCount() > 1 && FD->FFixedRowAlways) SetFixedRows(1);
    SetDisplayTextRowLimit(RowCount());
    // Rows that are added may come into the selection's reach, so the selection is told.
    if (count > old) FD->Selection.RowsCameIn();
    RepaintFooterPanel();
}

void TExtStringGrid::SetColCount(int count) {
    // The grid keeps at least one column, so a count of 0 or below becomes 1.
    count = std::max(count, 1);
    if (count != ColCount()) BeforeStorageChange();
    // Fewer columns: every row loses the cells from count on, the rows out
    // of view too; ranges keep the columns left.
    if (count < ColCount()) {
        // The cells are cut from the visible rows and from the rows held out of view alike. A row
        // hidden now then has no extra cells when it is shown again.
        for (auto& r : RowStore()) RemoveRowColumns(r, count, r.Size() - count);
        VisitRowsOutOfView([&](TGridRow& r, int) { RemoveRowColumns(r, count, r.Size() - count); });
        // The selection loses the removed columns, measured against the old count, which still
        // stands at this point.
        FD->Selection.ColsRemoved(count, ColCount() - count);
    }
    TBaseGrid::SetColCount(count);
    if (ColCount() > 1 && FD->FFixedColAlways) SetFixedCols(1);
    RepaintFooterPanel();
    // Setting the current bounds again lets the integral-height sizing run against the new column
    // count.
    if (FD->Sizer.IntegralHeight()) SetBounds(x(), y(), width(), height());
}

void TExtStringGrid::VisitRowsOutOfView(const std::function<void(TGridRow& row, int realRow)>& visit) {
    // The visitor gets each hidden row's cells together with its real row index.
    FD->RowHider.Rows().ForEach([&](THiddenRow& item) { visit(item.Items, item.Idx); });
}

int TExtStringGrid::FixedRows() const {
    // With FFixedRowAlways, at least one fixed row is reported even when the base grid holds none.
    int n = TBaseGrid::FixedRows();
    return n == 0 && FD->FFixedRowAlways ? 1 : n;
}

int TExtStringGrid::FixedCols() const {
    // With FFixedColAlways, at least one fixed column is reported even when the base grid holds
    // none.
    int n = TBaseGrid::FixedCols();
    return n == 0 && FD->FFixedColAlways ? 1 : n;
}

void TExtStringGrid::SetFixedRows(int count) {
    // The selection is told after the base grid has changed its count, so it sees the new fixed
    // rows.
    TBaseGrid::SetFixedRows(count);
    // Fewer fixed rows may give normal rows back.
    FD->Selection.RowsCameIn();
}

void TExtStringGrid::SetDefaultRowHeight(int height) {
    TBaseGrid::SetDefaultRowHeight(height);
    // The floating footer takes the height of a normal row.
    FloatingFooter.SetFooterHeight(height);
}

void TExtStringGrid::SetFixedFooters(int value) {
    // The value passes through HoldCount with kMaxGridRows before it is stored.
    SetProperty(FD->FFixedFooters, HoldCount(value, kMaxGridRows), [this] {
        // Fewer footer rows may give normal rows back.
        FD->Selection.RowsCameIn();
        InvalidateGrid();
    });
}

void TExtStringGrid::SetFixedRowAlways(bool value) {
    SetProperty(FD->FFixedRowAlways, value, [this] { InvalidateGrid(); });
}

void TExtStringGrid::SetFixedColAlways(bool value) {
    SetProperty(FD->FFixedColAlways, value, [this] { InvalidateGrid(); });
}

void TExtStringGrid::SetFixedRightCols(int value) {
    SetProperty(FD->FFixedRightCols, HoldCount(value, kMaxGridCols), [this] { InvalidateGrid(); });
}

void TExtStringGrid::LastRowChanged() {
    // Only the last row and the footer panel are repainted, not the whole grid.
    InvalidateRow(RowCount() - 1);
    RepaintFooterPanel();
}

// ---------------------------------------------------------------------------
// Floating footer

void TExtStringGrid::RepaintFooterPanel() {
    // The footer panel is updated only when it exists, the floating footer is visible and
    // repainting is not suspended.
    if (FD->FFooterPanel && FloatingFooter.Visible() && RepaintAllowed()) FD->FFooterPanel->update();
}

void TExtStringGrid::LayoutFloatingFooter() {
    const bool visible = FloatingFooter.Visible();
    // The panel is shown or hidden, and the fixed footer count changed, only when the panel's
    // state differs from the wanted one. Repeated layouts therefore do not set the footer count
    // again.
    if (FD->FFooterPanel->isHidden() == visible) {
        FD->FFooterPanel->setVisible(visible);
        SetFixedFooters(visible ? 1 : 0);
    }
    // The rows keep clear of the footer's height less one pixel, presumably so the footer and the
    // last row share a line; with no footer nothing is reserved.
    SetBottomReserve(visible ? FloatingFooter.FooterHeight() - 1 : 0);
    SetFooterRowFixed(visible && FloatingFooter.FooterStyle() == fsFixedLastRow);
    InvalidateGrid();
    RepaintFooterPanel();
}

// The scroll first changes the base grid's view; the footer and in-cell input then follow it.
void TExtStringGrid::TopLeftChanged() {
    TBaseGrid::TopLeftChanged();
    RepaintFooterPanel();
    // The editing part's Scrolled call may free the grid. The mouse part is reached only if the
    // grid still exists.
    const cb::desktop::TWidgetAlive<TExtStringGrid> alive(this);
    if (TGridEditing* edit = EditingOf(*this)) edit->Scrolled();
    if (alive) FD->Mouse.InlineScrolled();
}

void TExtStringGrid::BeforeStorageChange() {
    // The counter goes up on every storage change, before anything else is told about it.
    ++FD->StorageChanges;
    const cb::desktop::TWidgetAlive<TExtStringGrid> alive(this);
    // An open edit hears about the change first. The guard then checks whether that left the grid
    // standing.
    if (TGridEditing* edit = EditingOf(*this)) edit->BeforeStorageChange();
    if (alive) FD->Mouse.InlineStorageChanging();
}

void TExtStringGrid::MergeCellRange(int col, int row, int colCount, int rowCount) {
    // Inline input is told about the range first. The base merge runs only if the grid survived
    // that call.
    const cb::desktop::TWidgetAlive<TExtStringGrid> alive(this);
    // Counts as given: the far corner is held to what an int holds.
    const auto last = [](int from, int count) {
        // Example: from 5 with count 3, the last cell is 7. A count of 0 or less counts as 1, so
        // it gives 5. From INT_MAX-1 with count 10, the result is held at INT_MAX.
        return int(std::min<std::int64_t>(std::int64_t(from) + std::max(count, 1) - 1, INT_MAX));
    };
    FD->Mouse.InlineRangeChanging({col, row, last(col, colCount), last(row, rowCount)});
    if (alive) TBaseGrid::MergeCellRange(col, row, colCount, rowCount);
}

void TExtStringGrid::SplitMergedRange(int col, int row) {
    const cb::desktop::TWidgetAlive<TExtStringGrid> alive(this);
    // Inline input sees the split as a change to the one cell given.
    FD->Mouse.InlineRangeChanging({col, row, col, row});
    if (alive) TBaseGrid::SplitMergedRange(col, row);
}

bool TExtStringGrid::SelectCell(int col, int row) {
    // With a negative column or row, the events and the edit commit are skipped, and only the
    // checks from DrawAsFixed on run.
    if (col >= 0 && row >= 0) {
        bool allow = true;
        const int oldCol = Col();
        const int oldRow = Row();
        // A handler may take the cell away: the move ends there.
        const auto gone = [&] { return col >= ColCount() || row >= RowCount(); };
        // The events fire in this order: row changing, then column changing, then cell changing.
        // Any handler may clear allow, and each one sees what the one before decided.
        if (row != oldRow) Fire(OnRowChanging, this, oldRow, row, allow);
        if (gone()) return false;
        if (col != oldCol) Fire(OnColChanging, this, oldCol, col, allow);
        if (gone()) return false;
        TGridEditing* edit = EditingOf(*this);
        // While an edit is advancing to the next cell, OnCellChanging is not fired.
        if ((row != oldRow || col != oldCol) && !(edit && edit->Advancing()))
            Fire(OnCellChanging, this, oldRow, oldCol, row, col, allow);
        if (!allow || gone()) return false;
        // Column 0 of a tree holds its nodes: the cursor keeps out of it
        // unless it takes whole rows.
        if (col == 0 && !(Options() & goRowSelect) && NodeCount() > 0) return false;
        // An open edit is committed first; a refused value keeps the cell.
        // The handlers may have put another edit part in place of the one
        // asked above (and freed that one): the part now in place is asked.
        edit = EditingOf(*this);
        // The commit runs after every handler, so a value the edit refuses keeps the cursor where
        // it is, even though all events have fired.
        if (edit && !edit->CellChanging(col, row)) return false;
    }
    // Fixed cells and cells drawn as fixed, such as footers and right-hand fixed columns, never
    // take the cursor.
    if (DrawAsFixed(col, row)) return false;
    bool can = TBaseGrid::SelectCell(col, row);
    // With a fixed last-row footer the panel is not repainted; other footer styles may show values
    // of the current cell.
    if (can && FloatingFooter.FooterStyle() != fsFixedLastRow) RepaintFooterPanel();
    return can;
}

// ---------------------------------------------------------------------------
// Typed cell access

void TExtStringGrid::SetCellInt(int col, int row, int value) {
    SetCellText(col, row, std::to_string(value));
}

int TExtStringGrid::GetCellInt(int col, int row) const {
    std::string t = GetCellText(col, row);
    // An empty cell reads as 0. Any other text that does not parse as an int raises EExtGridError.
    if (t.empty()) t.assign(1, '0');
    int v = 0;
    if (!cb::rtl::TryStrToInt(t, v)) throw EExtGridError("Cell does not contain integer value");
    return v;
}

void TExtStringGrid::SetCellFloat(int col, int row, double value) {
    // The text is written in the grid's FloatFormat, so the same value read back depends on that
    // picture and on the separators.
    SetCellText(col, row, FormatCellFloat(value));
}

std::string TExtStringGrid::FormatCellFloat(double value) const {
    return FormatFloatWith(FloatFormat, value);
}

double TExtStringGrid::GetCellFloat(int col, int row) const {
    // The text is normalised before it is parsed; empty text after that reads as 0.
    std::string t = NormaliseNumberText(GetCellText(col, row));
    if (t.empty()) t.assign(1, '0');
    double v = 0;
    if (!cb::rtl::TryStrToFloat(t, v)) throw EExtGridError("Cell does not contain a float value");
    return v;
}

void TExtStringGrid::SetCellDate(int col, int row, TDateTime date) {
    SetCellText(col, row, FormatShortDate(date));
}

std::u16string TExtStringGrid::GetWideCellText(int col, int row) const {
    std::string t = GetCellText(col, row);
    // Text that starts with "|\" is taken as encoded wide text. Any other text is read as UTF-8.
    if (t.size() >= 2 && t[0] == '|' && t[1] == '\\') return DecodeWideText(t);
    return QString::fromStdString(t).toStdU16String();
}

void TExtStringGrid::SetWideCellText(int col, int row, const std::u16string& text) {
    SetCellText(col, row, EncodeWideText(text));
}

// ---------------------------------------------------------------------------
// Per-cell styles

void TExtStringGrid::SetCellBrushColor(int col, int row, TColor color) {
    // The setter creates the cell's properties when it needs them. Only a cell for which
    // EnsureCellProperties returns null is skipped.
    if (TCellProperties* p = EnsureCellProperties(col, row)) {
        p->SetBrushColor(color);
        // The repaint uses the display column, so the right cell is redrawn when columns are
        // hidden.
        InvalidateCellArea(DisplColIndex(col), row);
    }
}

TColor TExtStringGrid::GetCellBrushColor(int col, int row) const {
    TCellProperties* p = CellProps(col, row);
    // A cell with no properties reports clNone, the same as one whose colour was never set.
    return p ? p->BrushColor() : clNone;
}

void TExtStringGrid::SetCellFontColor(int col, int row, TColor color) {
    if (TCellProperties* p = EnsureCellProperties(col, row)) {
        p->FontColor = color;
        InvalidateCellArea(DisplColIndex(col), row);
    }
}

TColor TExtStringGrid::GetCellFontColor(int col, int row) const {
    TCellProperties* p = CellProps(col, row);
    return p ? p->FontColor : clNone;
}

void TExtStringGrid::SetCellFontStyle(int col, int row, TFontStyles style) {
    if (TCellProperties* p = EnsureCellProperties(col, row)) {
        p->FontStyle = style;
        InvalidateCellArea(DisplColIndex(col), row);
    }
}

TFontStyles TExtStringGrid::GetCellFontStyle(int col, int row) const {
    TCellProperties* p = CellProps(col, row);
    return p ? p->FontStyle : 0;
}

void TExtStringGrid::SetCellFontName(int col, int row, const std::string& name) {
    if (TCellProperties* p = EnsureCellProperties(col, row)) {
        p->SetFontName(name);
        InvalidateCellArea(DisplColIndex(col), row);
    }
}

std::string TExtStringGrid::GetCellFontName(int col, int row) const {
    TCellProperties* p = CellProps(col, row);
    return p ? p->FontName() : std::string();
}

void TExtStringGrid::SetCellFontSize(int col, int row, int size) {
    if (TCellProperties* p = EnsureCellProperties(col, row)) {
        p->FontSize = size;
        InvalidateCellArea(DisplColIndex(col), row);
    }
}

int TExtStringGrid::GetCellFontSize(int col, int row) const {
    TCellProperties* p = CellProps(col, row);
    return p ? p->FontSize : 0;
}

void TExtStringGrid::SetCellAlignment(int col, int row, TAlignment alignment) {
    if (TCellProperties* p = EnsureCellProperties(col, row)) {
        p->Alignment = alignment;
        InvalidateCellArea(DisplColIndex(col), row);
    }
}

TAlignment TExtStringGrid::GetCellAlignment(int col, int row) const {
    TCellProperties* p = CellProps(col, row);
    return p ? p->Alignment : taLeftJustify;
}

QWidget* TExtStringGrid::GetCellControl(int col, int row) const {
    TCellProperties* p = CellProps(col, row);
    return p ? p->Control.data() : nullptr;
}

void TExtStringGrid::SetCellControl(int col, int row, QWidget* control) {
    // Clearing a control with null never creates properties. A cell that has none then keeps none.
    TCellProperties* p = control ? EnsureCellProperties(col, row) : CellProps(col, row);
    if (!p) return;
    p->Control = control;
    // Every cell control is placed again, not just this one.
    PlaceCellControls();
}

// ---------------------------------------------------------------------------
// Headers and navigation

void TExtStringGrid::SetColumnHeaders(const std::vector<std::string>& headers) {
    FD->FColumnHeaders = headers;
    // Row 0 is cleared across every column first. Headers beyond the new list then leave no old
    // text behind.
    if (FixedRows() > 0)
        for (int c = 0; c < ColCount(); ++c) SetCellText(c, 0, std::string());
    WriteColumnHeaders();
}

void TExtStringGrid::WriteColumnHeaders() {
    if (FixedRows() <= 0) return;
    // The header count is limited to the number of columns, so extra headers are dropped.
    for (int i = 0; i < int(FD->FColumnHeaders.size()) && i < ColCount(); ++i)
        SetCellText(i, 0, BackslashNToCR(FD->FColumnHeaders[size_t(i)]));
}

void TExtStringGrid::SetRowHeaders(const std::vector<std::string>& headers) {
    FD->FRowHeaders = headers;
    WriteRowHeaders();
}

void TExtStringGrid::WriteRowHeaders() {
    if (FixedCols() <= 0) return;
    // The header count is limited to the number of rows, so extra headers are dropped.
    for (int i = 0; i < int(FD->FRowHeaders.size()) && i < RowCount(); ++i)
        SetCellText(0, i, BackslashNToCR(FD->FRowHeaders[size_t(i)]));
}

void TExtStringGrid::InvalidateCellRange(const TGridRect& r) {
    // A range with any negative corner is ignored.
    if (r.Left < 0 || r.Top < 0 || r.Right < 0 || r.Bottom < 0) return;
    TRect a = GetMergedCellRect(r.Left, r.Top);
    TRect b = GetMergedCellRect(r.Right, r.Bottom);
    // When a corner cell has no rectangle, the whole grid is repainted instead.
    if (a.IsEmpty() || b.IsEmpty()) {
        InvalidateGrid();
        return;
    }
    if (!RepaintAllowed() || !isVisible()) return;
    TRect u;
    // The repainted area is the union of the two corner cells' merged rectangles, so merged cells
    // at the corners are covered whole.
    UnionRect(u, a, b);
    update(QRect(u.Left, u.Top, u.Width(), u.Height()));
}

void TExtStringGrid::GotoCell(int col, int row) {
    // Coordinates outside the grid are ignored without moving anything.
    if (col >= ColCount() || row >= RowCount() || col < 0 || row < 0) return;
    int left = LeftCol();
    int top = TopRow();
    int visCols = VisibleColCount();
    int visRows = VisibleRowCount();
    // A fixed column or row is never out of view, so it causes no scroll.
    bool colOut = col >= FixedCols() && (col < left || col >= left + visCols);
    bool rowOut = row >= FixedRows() && (row < top || row >= top + visRows);
    if (colOut || rowOut) FocusCell(colOut ? col : Col(), rowOut ? row : Row(), true);
    // A cell out of view is brought to the middle. Example: 100 rows, one fixed, 10 visible. Row
    // 50 gives top max(45,1) = 45. Row 98 gives 93, which the clamp below lowers to 100-10+1 = 91.
    if (colOut) left = std::max(col - visCols / 2, FixedCols());
    if (rowOut) top = std::max(row - visRows / 2, FixedRows());
    left = std::min(left, ColCount() - visCols + 1);
    top = std::min(top, RowCount() - visRows + 1);
    // The top-left never goes into the fixed area.
    SetLeftCol(std::max(left, FixedCols()));
    SetTopRow(std::max(top, FixedRows()));
}

bool TExtStringGrid::CellIsPassword(int col, int row) {
    // The hook starts from false, so a grid with no handler has no password cells.
    bool flag = false;
    IsPasswordCell(col, row, flag);
    return flag;
}

void TExtStringGrid::ScreenToCell(const QPoint& screen, int& col, int& row) const {
    QPoint p = mapFromGlobal(screen);
    MouseToCell(p.x(), p.y(), col, row);
}

// ---------------------------------------------------------------------------
// Column calculations

namespace {

// A cell of a column calculation: an empty cell is 0; a number, in the
// user's notation ("1.500" is fifteen hundred where '.' marks thousands) or
// the plain one ("1e5", "+3"), reads as GetCellFloat reads it; any other
// text raises, also one that a number starts ("12 kg").
double CalcValue(const TExtStringGrid& grid, int col, int row) {
    const std::string text = cb::rtl::Trim(grid.GetCellText(col, row));
    if (text.empty()) return 0;
    if (!IsWholeNumberText(text)) throw EExtGridError("Cell does not contain a float value");
    return grid.GetCellFloat(col, row);
}

}  // namespace

// The rows of a range that the grid has are read; a row it lacks is an
// empty cell, 0, as when it is read.
double TExtStringGrid::SumColumnRange(int col, int firstRow, int lastRow) const {
    // Only the rows the grid has are read. A range that starts before row 0 or ends after the last
    // row adds nothing for the missing rows.
    double sum = 0;
    for (int r = std::max(firstRow, 0), last = std::min(lastRow, RowCount() - 1); r <= last; ++r)
        sum += CalcValue(*this, col, r);
    return sum;
}

double TExtStringGrid::AverageColumnRange(int col, int firstRow, int lastRow) const {
    if (lastRow < firstRow) return 0;  // an empty range averages to nothing
    // The divisor counts every row of the range, rows the grid lacks included. Example: rows 0..9
    // in a grid of 5 rows, with each cell 2, average 10/10 = 1. The 64-bit count keeps a range
    // from INT_MIN to INT_MAX from overflowing.
    return SumColumnRange(col, firstRow, lastRow) / double(std::int64_t(lastRow) - firstRow + 1);
}

// Minimum and maximum start from the first row's value, also for a range
// that ends before it.
double TExtStringGrid::MinColumnRange(int col, int firstRow, int lastRow) const {
    double m = CalcValue(*this, col, firstRow);
    // A range that reaches past the grid's rows brings in 0 from the rows it lacks. Example: rows
    // 2..10 in a grid of 5 rows, every value 4, gives a minimum of 0.
    if (lastRow > firstRow && (firstRow < 0 || lastRow >= RowCount())) m = std::min(m, 0.0);
    // The loop starts after the first row, since that row already gave the starting value, and
    // stops at the grid's last row.
    for (int r = HoldCount(std::int64_t(firstRow) + 1, RowCount()), last = std::min(lastRow, RowCount() - 1); r <= last;
         ++r)
        m = std::min(m, CalcValue(*this, col, r));
    return m;
}

double TExtStringGrid::MaxColumnRange(int col, int firstRow, int lastRow) const {
    double m = CalcValue(*this, col, firstRow);
    // As for the minimum, rows past the grid's end bring 0 into the maximum.
    if (lastRow > firstRow && (firstRow < 0 || lastRow >= RowCount())) m = std::max(m, 0.0);
    for (int r = HoldCount(std::int64_t(firstRow) + 1, RowCount()), last = std::min(lastRow, RowCount() - 1); r <= last;
         ++r)
        m = std::max(m, CalcValue(*this, col, r));
    return m;
}

std::string TExtStringGrid::ExpandFooterTemplate(const std::string& text) const {
    return FD->FFooterPanel->ExpandTemplate(text);
}

// ---------------------------------------------------------------------------
// Repaint suspension

void TExtStringGrid::SuspendRepaint() {
    // The two suspension calls raise the same counter. Each needs one ResumeRepaint to undo it.
    ++FD->FRepaintSuspendCount;
}

void TExtStringGrid::SuspendRepaintQuietly() {
    ++FD->FRepaintSuspendCount;
}

void TExtStringGrid::ResumeRepaint() {
    // The counter never drops below zero, so an extra resume is harmless.
    if (FD->FRepaintSuspendCount > 0) --FD->FRepaintSuspendCount;
    if (FD->FRepaintSuspendCount == 0) {
        // Only the resume that reaches zero updates the scroll bars and repaints the grid. Nested
        // suspensions repaint once, at the last resume.
        UpdateScrollBars();
        InvalidateGrid();
    }
}

// ---------------------------------------------------------------------------
// Cell hooks

TCellTextKind TExtStringGrid::TextKindOf(std::string_view text) const {
    // PlainTextCells makes every cell plain text, whatever markup it holds.
    return PlainTextCells ? ctkPlain : CellTextKind(text, EnableHTML);
}

TCellTextKind TExtStringGrid::CellTextKindAt(int col, int row) const {
    return TextKindOf(DrawnCellText(col, row));
}

std::string TExtStringGrid::DrawnCellText(int col, int row) const {
    // Without a hook that may change it, the stored text is read in place:
    // a huge cell costs no copy.
    const TGridCoord b = FindBaseCell(col, row);
    // The display-text hook applies only to rows below DisplayTextRowLimit. Rows past it are drawn
    // from the stored text, unless a float-format hook is set.
    if (!OnGetFloatFormat && !(OnGetDisplText && b.Y < DisplayTextRowLimit()))
        return std::string(CutText(RawCellView(b.X, b.Y), kMaxDrawnCellBytes));
    std::string text = GetFloatFormattedText(col, row);
    // The formatted text is cut to the same byte limit as the stored text.
    text.resize(CutText(text, kMaxDrawnCellBytes).size());
    return text;
}

std::string TExtStringGrid::CopyCellText(int col, int row, bool stripTags) const {
    std::string text = GetCellText(col, row);
    // An empty cell with a check box of its own goes out as its check text.
    if (text.empty() && GetCellGraphicType(col, row) == ctCheckBox) {
        // The check hooks are not const, so they are reached through a cast of the const grid.
        auto& self = const_cast<TExtStringGrid&>(*this);
        bool checked = false;
        self.GetCheckBoxState(col, row, checked);
        if (checked)
            self.GetCheckTrue(col, row, text);
        else
            self.GetCheckFalse(col, row, text);
        return text;
    }
    if (PlainTextCells) return text;
    // HTML is turned into plain text only when stripTags is set and the text holds a closing tag.
    // Rich text is converted in either case.
    if (stripTags && text.find("</") != std::string::npos) return HTMLToPlainText(text);
    if (IsRichText(text)) return RichTextToPlain(text);
    return text;
}

void TExtStringGrid::StoreCellText(int col, int row, std::string_view text) {
    // The text is stored as given, raw.
    SetRawCellText(col, row, text);
}

std::string TExtStringGrid::GetFloatFormattedText(int col, int row) const {
    std::string text = GetCellText(col, row);
    if (!OnGetFloatFormat) return text;
    TNumberTextKind kind = NumberTextKind(text);
    bool isFloat = kind == ntkInteger || kind == ntkFloat;
    std::string fmt = FloatFormat;
    // The handler may change both the picture and whether the cell counts as a number. Example: it
    // may set isFloat to false to have a number shown as stored.
    cb::rtl::CallOut(OnGetFloatFormat, const_cast<TExtStringGrid*>(this), col, row, isFloat, fmt);
    if (!isFloat) return text;
    // If the picture or the cell's value raises a cb::rtl::Exception, the stored text is shown
    // instead.
    try {
        return FormatFloatWith(fmt, GetCellFloat(col, row));
    } catch (const cb::rtl::Exception&) {
        return text;
    }
}

std::string TExtStringGrid::EvaluateCellText(int col, int row) const {
    return GetCellText(col, row);
}

void TExtStringGrid::GridHint(int col, int row, std::string& hint) {
    // The hint event gets the row before the column. Most cell events below follow that order; the
    // editor, check text and editor property events get the column first.
    Fire(OnGridHint, this, row, col, hint);
}

void TExtStringGrid::ApplyCellProperties(int col, int row, TBrush& brush, TFont& font, bool setBrush) {
    TCellProperties* p = CellProps(col, row);
    if (!p) return;
    // Only values a cell has set override the drawing defaults. With setBrush false the brush
    // stays as it was.
    if (setBrush && p->BrushColor() != clNone) brush.SetColor(p->BrushColor());
    if (p->FontColor != clNone) font.SetColor(p->FontColor);
    if (p->FontStyle != 0) font.SetStyle(p->FontStyle);
    if (p->FontSize != 0) font.SetSize(p->FontSize);
    if (p->FontNameRef()) font.SetName(*p->FontNameRef());
}

void TExtStringGrid::GetCellColor(int col, int row, TGridDrawState state, TBrush& brush, TFont& font) {
    if (FD->FActiveCellShow) {
        int r = DisplColIndex(col);
        // With FActiveCellShow on, the header cells of the current cell take the active look. That
        // is the fixed column's cell on the current row and the fixed row's cell in the current
        // column.
        if ((row == Row() && r == 0 && FixedCols() > 0) || (r == Col() && row == 0 && FixedRows() > 0)) {
            font.Assign(FD->FActiveCellFont);
            brush.SetColor(FD->FActiveCellColor);
        }
    }
    // The cell's own properties go on after the active look, and the handler runs last, so each
    // later step can override the ones before.
    ApplyCellProperties(col, row, brush, font, true);
    if (OnGetCellColor) cb::rtl::CallOut(OnGetCellColor, this, row, col, state, brush, font);
}

void TExtStringGrid::GetCellPrintColor(int col, int row, TGridDrawState state, TBrush& brush, TFont& font) {
    if (OnGetCellPrintColor) cb::rtl::CallOut(OnGetCellPrintColor, this, row, col, state, brush, font);
}

void TExtStringGrid::GetCellBorder(int col, int row, cb::gfx::TPen& pen, TCellBorders& borders) {
    if (OnGetCellBorder) cb::rtl::CallOut(OnGetCellBorder, this, row, col, pen, borders);
}

void TExtStringGrid::GetCellPrintBorder(int col, int row, cb::gfx::TPen& pen, TCellBorders& borders) {
    if (OnGetCellPrintBorder) cb::rtl::CallOut(OnGetCellPrintBorder, this, row, col, pen, borders);
}

void TExtStringGrid::QueryCellAlignment(int col, int row, TAlignment& hAlign, TVAlignment& vAlign) {
    if (OnGetAlignment) cb::rtl::CallOut(OnGetAlignment, this, row, col, hAlign, vAlign);
}

void TExtStringGrid::GetCellFormat(int col, TSortStyle& style, std::string& prefix, std::string& suffix) {
    Fire(OnGetFormat, this, col, style, prefix, suffix);
}

void TExtStringGrid::GetCellEditor(int col, int row, TEditorType& editor) {
    if (OnGetEditorType) cb::rtl::CallOut(OnGetEditorType, this, col, row, editor);
}

void TExtStringGrid::IsFixedCell(int col, int row, bool& fixed) {
    // A cell that comes in as fixed stays fixed. With FFixedRowAlways, row 0 of a grid with one
    // row is fixed; FFixedColAlways does the same for column 0.
    fixed = fixed || (FD->FFixedRowAlways && row == 0 && RowCount() == 1) ||
            (FD->FFixedColAlways && col == 0 && ColCount() == 1) || col < FixedCols() || row < FixedRows();
    // The handler is asked only about cells not already fixed, so it can add fixed cells but never
    // remove one.
    if (!fixed && OnIsFixedCell) cb::rtl::CallOut(OnIsFixedCell, this, row, col, fixed);
}

void TExtStringGrid::CanEditCell(int col, int row, bool& canEdit) {
    // Edit rights belong to the base cell of a merged range, and the handler gets the base cell's
    // coordinates.
    TGridCoord b = FindBaseCell(col, row);
    // A cell marked read-only refuses editing, whatever a handler would say.
    if (const TCellProperties* p = CellProps(b.X, b.Y); p && p->ReadOnly) {
        canEdit = false;
        return;
    }
    if (OnCanEditCell) cb::rtl::CallOut(OnCanEditCell, this, b.Y, b.X, canEdit);
}

void TExtStringGrid::IsPasswordCell(int col, int row, bool& isPassword) {
    if (OnIsPasswordCell) cb::rtl::CallOut(OnIsPasswordCell, this, row, col, isPassword);
}

void TExtStringGrid::GetCheckTrue(int col, int row, std::string& text) {
    // Without a handler, checked copies as "Y".
    text.assign(1, 'Y');
    if (OnGetCheckTrue) cb::rtl::CallOut(OnGetCheckTrue, this, col, row, text);
}

void TExtStringGrid::GetCheckFalse(int col, int row, std::string& text) {
    // Without a handler, unchecked copies as "N".
    text.assign(1, 'N');
    if (OnGetCheckFalse) cb::rtl::CallOut(OnGetCheckFalse, this, col, row, text);
}

bool TExtStringGrid::HasColumnFilterButton(int) {
    return false;
}

// A whole row ends before the fixed right columns.
int TExtStringGrid::RowSelectLastCol() const {
    // Example: 10 columns, two of them fixed on the right, gives column 7 as the last one a row
    // selection takes.
    return ColCount() - FD->FFixedRightCols - 1;
}

bool TExtStringGrid::DrawAsFixed(int col, int row) {
    // The display column is turned into a real index, and fixed or footer status is read from the
    // base cell of any merged range.
    int rc = RealColIndex(col);
    TGridCoord b = FindBaseCell(rc, row);
    if (b.Y >= RowCount() - FD->FFixedFooters) return true;
    // Real indexes count the hidden columns, so the right-hand fixed area is measured from
    // ColCount plus hidden columns. Example: 8 columns, 2 hidden, 1 fixed right: real index 9 or
    // more is fixed.
    if (b.X >= ColCount() + HiddenColumnCount() - FD->FFixedRightCols) return true;
    bool fixed = false;
    IsFixedCell(b.X, b.Y, fixed);
    return fixed;
}

TAlignment TExtStringGrid::ResolveTextAlignment(int col, int row, TVAlignment& vAlign) {
    vAlign = FD->FVAlignment;
    TAlignment h = taLeftJustify;
    // Text that reads as an integer or float aligns right. Text starting with '=' is judged by
    // what EvaluateCellText gives for it.
    if (AutoNumAlign) {
        std::string t = GetCellText(col, row);
        if (!t.empty() && t[0] == '=') t = EvaluateCellText(col, row);
        TNumberTextKind kind = NumberTextKind(t);
        if (kind == ntkInteger || kind == ntkFloat) h = taRightJustify;
    }
    // A cell's own alignment overrides the automatic choice, and the handler gets the final say on
    // both axes.
    if (TCellProperties* p = CellProps(col, row)) h = p->Alignment;
    QueryCellAlignment(col, row, h, vAlign);
    return h;
}

// ---------------------------------------------------------------------------
// Look setters

void TExtStringGrid::SetActiveCellShow(bool value) {
    // Each look setter stores its value through SetProperty, with a callback that repaints the
    // grid.
    SetProperty(FD->FActiveCellShow, value, [this] { InvalidateGrid(); });
}
void TExtStringGrid::SetActiveCellColor(TColor value) {
    SetProperty(FD->FActiveCellColor, value, [this] { InvalidateGrid(); });
}
void TExtStringGrid::SetSelectionColor(TColor value) {
    SetProperty(FD->FSelectionColor, value, [this] { InvalidateGrid(); });
}
void TExtStringGrid::SetSelectionTextColor(TColor value) {
    SetProperty(FD->FSelectionTextColor, value, [this] { InvalidateGrid(); });
}
void TExtStringGrid::SetSelectionRectangle(bool value) {
    SetProperty(FD->FSelectionRectangle, value, [this] { InvalidateGrid(); });
}
void TExtStringGrid::SetSelectionResizer(bool value) {
    SetProperty(FD->FSelectionResizer, value, [this] { InvalidateGrid(); });
}

void TExtStringGrid::SetShowSelection(bool value) {
    SetProperty(FD->FShowSelection, value, [this] { InvalidateGrid(); });
}

void TExtStringGrid::SetLook(TGridLook value) {
    SetProperty(FD->FLook, value, [this] {
        InvalidateGrid();
        RepaintFooterPanel();
    });
}

void TExtStringGrid::SetFlat(bool value) {
    SetProperty(FD->FFlat, value, [this] { InvalidateGrid(); });
}
void TExtStringGrid::SetBorderStyle(TBorderStyle value) {
    SetProperty(FD->FBorderStyle, value, [this] { InvalidateGrid(); });
}

void TExtStringGrid::SetURLColor(TColor value) {
    SetProperty(FD->FURLColor, value, [this] {
        // The URL colour and full flag repaint the grid only while URLs are shown.
        if (FD->FURLShow) InvalidateGrid();
    });
}

void TExtStringGrid::SetURLShow(bool value) {
    SetProperty(FD->FURLShow, value, [this] { InvalidateGrid(); });
}

void TExtStringGrid::SetURLFull(bool value) {
    SetProperty(FD->FURLFull, value, [this] {
        if (FD->FURLShow) InvalidateGrid();
    });
}

void TExtStringGrid::SetVAlignment(TVAlignment value) {
    SetProperty(FD->FVAlignment, value, [this] { InvalidateGrid(); });
}
void TExtStringGrid::SetWordWrap(bool value) {
    SetProperty(FD->FWordWrap, value, [this] {
        // An open edit is told, so it can take the new wrap setting.
        if (TGridEditing* editing = EditingOf(*this)) editing->EditSettingsChanged();
        InvalidateGrid();
    });
}
int TExtStringGrid::MaxEditLength() const {
    return FD->FMaxEditLength;
}
void TExtStringGrid::SetMaxEditLength(int value) {
    // Negative lengths are stored as 0. An open edit is told of the new limit.
    SetProperty(FD->FMaxEditLength, std::max(value, 0), [this] {
        if (TGridEditing* editing = EditingOf(*this)) editing->EditSettingsChanged();
    });
}
void TExtStringGrid::SetMultilinecells(bool value) {
    SetProperty(FD->FMultilinecells, value, [this] { InvalidateGrid(); });
}

unsigned TExtStringGrid::WordWrapOffFlags() const {
    // Single-line drawing is on unless multi-line cells are allowed.
    return FD->FMultilinecells ? 0u : unsigned(cb::gfx::DT_SINGLELINE);
}

void TExtStringGrid::SetRowIndicator(const cb::gfx::TBitmap& bitmap) {
    FD->FRowIndicator.Assign(bitmap);
    // Only column 0 of the current row is repainted, the cell the indicator is drawn in.
    InvalidateCellArea(0, Row());
}

// ---------------------------------------------------------------------------
// Parts

TGridPart* TExtStringGrid::Part(TGridPartKind kind) const {
    // The parts are kept in an array indexed by kind.
    return FD->Parts[size_t(kind)].get();
}

void TExtStringGrid::SetPart(TGridPartKind kind, std::unique_ptr<TGridPart> part) {
    // Setting a part replaces and frees any part that kind had.
    FD->Parts[size_t(kind)] = std::move(part);
}

bool TExtStringGrid::OfferToParts(const std::function<bool(TGridPart&)>& offer) {
    // The parts are offered in the array's order, and the first one that takes the input ends the
    // offer.
    for (auto& part : FD->Parts) {
        if (!part) continue;
        try {
            if (offer(*part)) return true;
        } catch (const std::exception& e) {
            // A part that throws is reported, and the input counts as taken, so no later part is
            // offered it.
            ReportError(e);
            return true;
        }
    }
    return false;
}

void TExtStringGrid::ReportError(const std::exception& error) {
    // The OnDropError handler gets the message when one is set. Otherwise a warning box titled
    // with the window's title shows it.
    if (OnDropError)
        cb::rtl::CallOut(OnDropError, this, error.what());
    else
        cb::os::PlainMessageBox(window(), QMessageBox::Warning, window()->windowTitle(),
                                QString::fromStdString(error.what()));
}

// ---------------------------------------------------------------------------
// State kept in the private data

int TExtStringGrid::FixedRowHeight() const {
    return FD->FFixedRowHeight;
}

void TExtStringGrid::SetFixedRowHeight(int height) {
    FD->FFixedRowHeight = HoldExtent(height);
}

int TExtStringGrid::FixedFooters() const {
    return FD->FFixedFooters;
}

int TExtStringGrid::FixedRightCols() const {
    return FD->FFixedRightCols;
}

bool TExtStringGrid::FixedRowAlways() const {
    return FD->FFixedRowAlways;
}

bool TExtStringGrid::FixedColAlways() const {
    return FD->FFixedColAlways;
}

const std::vector<std::string>& TExtStringGrid::ColumnHeaders() const {
    return FD->FColumnHeaders;
}

const std::vector<std::string>& TExtStringGrid::RowHeaders() const {
    return FD->FRowHeaders;
}

void TExtStringGrid::ClearRepaintSuspension() {
    // Suspension is cleared outright, whatever the nesting. The scroll bars are updated but the
    // grid is not repainted here.
    FD->FRepaintSuspendCount = 0;
    UpdateScrollBars();
}

int TExtStringGrid::RepaintSuspendCount() const {
    return FD->FRepaintSuspendCount;
}

TFooterPanel* TExtStringGrid::FooterPanel() const {
    return FD->FFooterPanel;
}

TScrollType TExtStringGrid::ScrollType() const {
    return FD->FScrollType;
}

TColor TExtStringGrid::ScrollColor() const {
    return FD->FScrollColor;
}

int TExtStringGrid::ScrollWidth() const {
    return FD->FScrollWidth;
}

bool TExtStringGrid::ScrollProportional() const {
    return FD->FScrollProportional;
}

bool TExtStringGrid::FlatScrollActive() const {
    return FD->FFlatScrollActive;
}

TBorderStyle TExtStringGrid::BorderStyle() const {
    return FD->FBorderStyle;
}

TFont& TExtStringGrid::FixedFont() {
    return FD->FFixedFont;
}

TFont& TExtStringGrid::ActiveCellFont() {
    return FD->FActiveCellFont;
}

bool TExtStringGrid::ActiveCellShow() const {
    return FD->FActiveCellShow;
}

TColor TExtStringGrid::ActiveCellColor() const {
    return FD->FActiveCellColor;
}

TColor TExtStringGrid::SelectionColor() const {
    return FD->FSelectionColor;
}

TColor TExtStringGrid::SelectionTextColor() const {
    return FD->FSelectionTextColor;
}

bool TExtStringGrid::ShowSelection() const {
    return FD->FShowSelection;
}

bool TExtStringGrid::SelectionRectangle() const {
    return FD->FSelectionRectangle;
}

bool TExtStringGrid::SelectionResizer() const {
    return FD->FSelectionResizer;
}

TGridLook TExtStringGrid::Look() const {
    return FD->FLook;
}

bool TExtStringGrid::Flat() const {
    return FD->FFlat;
}

TColor TExtStringGrid::URLColor() const {
    return FD->FURLColor;
}

bool TExtStringGrid::URLShow() const {
    return FD->FURLShow;
}

bool TExtStringGrid::URLFull() const {
    return FD->FURLFull;
}

TVAlignment TExtStringGrid::VAlignment() const {
    return FD->FVAlignment;
}

bool TExtStringGrid::WordWrap() const {
    return FD->FWordWrap;
}

bool TExtStringGrid::Multilinecells() const {
    return FD->FMultilinecells;
}

cb::gfx::TBitmap& TExtStringGrid::RowIndicator() {
    return FD->FRowIndicator;
}

THTMLPictureCache& TExtStringGrid::PictureCache() {
    return FD->FPictureCache;
}

bool TExtStringGrid::RepaintAllowed() const {
    // Repainting is allowed only while no suspension is under way.
    return FD->FRepaintSuspendCount <= 0;
}

}  // namespace cb::grid
