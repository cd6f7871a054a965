// Sorting. The part of the work that may fail (reading cells, asking the
// format and compare events) runs before any row moves: every row's key for
// a column (its kind, number, date, collation key or prepared text) is read
// once, when a comparison first needs that column; the order of the rows is
// then found with a stable sort over their numbers comparing those keys,
// and applied with at most n - 1 row exchanges (each cycle of the
// permutation walked once). So a comparison that throws leaves the grid
// untouched, and the cursor and column 0 (NormalCellsOnly) are put back by
// scope guards on every path. The format event is asked once per column
// and sort; the custom and raw compare events are asked per comparison.
//
// Automatic styles read both cells and order them by kind first (empty,
// check box, number, date, text), so a mixed column still has one total
// order; cells of one kind compare by that kind's rule.
#include "grid/data/GridSort.h"

#include "grid/ExtStringGrid.h"
#include "grid/markup/MarkupText.h"
#include "grid/util/NumberUtils.h"
#include "platform/rtl/FormatSettings.h"
#include "platform/rtl/ScopeGuard.h"
#include "platform/rtl/Strings.h"

#include <QCollator>
#include <QLocale>
#include <QString>

#include <algorithm>
#include <cstdio>
#include <memory>
#include <numeric>
#include <optional>

namespace cb::grid {

namespace {

int Sign(double d) {
    return d > 0 ? 1 : d < 0 ? -1 : 0;
}

int ByteCompare(const std::string& a, const std::string& b) {
    int r = a.compare(b);
    return r > 0 ? 1 : r < 0 ? -1 : 0;
}

// The user's locale orders the texts; the collators are made again when
// the default locale changes.
const QCollator& Collator(bool caseSensitive) {
    struct TCache {
        QLocale Locale;
        QCollator Sensitive, Insensitive;
    };
    static thread_local std::unique_ptr<TCache> cache;
    if (!cache || cache->Locale != QLocale()) {
        cache = std::make_unique<TCache>(TCache{QLocale(), QCollator(QLocale()), QCollator(QLocale())});
        cache->Sensitive.setCaseSensitivity(Qt::CaseSensitive);
        cache->Insensitive.setCaseSensitivity(Qt::CaseInsensitive);
    }
    return caseSensitive ? cache->Sensitive : cache->Insensitive;
}

void EraseFirst(std::string& text, const std::string& part) {
    if (part.empty()) return;
    auto at = text.find(part);
    if (at != std::string::npos) text.erase(at, part.size());
}

// A number written in the cell: strict, whole text, after the prefix and
// suffix are taken out (and the thousand separators for financial).
bool ReadNumber(std::string text, const std::string& prefix, const std::string& suffix, bool financial, double& value) {
    const auto& fs = cb::rtl::FormatSettings();
    EraseFirst(text, suffix);
    EraseFirst(text, prefix);
    if (financial) text.erase(std::remove(text.begin(), text.end(), fs.ThousandSeparator), text.end());
    if (fs.DecimalSeparator != '.') {
        auto at = text.find(fs.DecimalSeparator);
        if (at != std::string::npos) text[at] = '.';
    }
    return cb::rtl::TryStrToFloat(text, value);
}

// Date (and an optional time after a blank) in the short date format; 0
// when the text is none.
double ReadDate(const std::string& text) {
    TDateTime date = 0;
    auto blank = text.find(' ');
    if (!ParseShortDate(text.substr(0, blank), date)) return 0;
    if (blank == std::string::npos) return date;
    int h = 0, m = 0, s = 0;
    char sep = cb::rtl::FormatSettings().TimeSeparator;
    std::string t = text.substr(blank + 1);
    std::replace(t.begin(), t.end(), sep, ' ');
    if (std::sscanf(t.c_str(), "%d %d %d", &h, &m, &s) >= 1) date += (h * 3600 + m * 60 + s) / 86400.0;
    return date;
}

template <class Parse>
double ReadDateWith(Parse parse, const std::string& text) {
    try {
        return parse(text);
    } catch (const std::exception&) {
        return 0;  // a day or month out of range
    }
}

// The date rule of the automatic style: the first "/" at position 2 or 3
// (1-based), not last, with a digit on either side.
bool LooksLikeDate(const std::string& t) {
    auto slash = t.find('/');
    if (slash != 1 && slash != 2) return false;
    if (slash + 1 >= t.size()) return false;
    auto digit = [](char c) { return c >= '0' && c <= '9'; };
    return digit(t[slash - 1]) && digit(t[slash + 1]);
}

enum TCellKind : unsigned char {
    ckEmpty,
    ckCheck,
    ckNumber,
    ckDate,
    ckText
};

bool IsCheckCell(TExtStringGrid& grid, int col, int row) {
    const TCellType t = grid.GetCellGraphicType(col, row);
    return t == ctCheckBox || t == ctDataCheckBox || t == ctVirtCheckBox;
}

bool Checked(TExtStringGrid& grid, int col, int row) {
    bool checked = false;
    grid.GetCheckBoxState(col, row, checked);
    return checked;
}

// How a column compares: its style as the format event leaves it.
struct TColumnFormat {
    TSortStyle Style = ssAutomatic;
    std::string Prefix, Suffix;
};

TColumnFormat ReadFormat(TExtStringGrid& grid, int col) {
    TColumnFormat f;
    f.Style = grid.SortSettings.AutoFormat ? ssAutomatic : ssAlphabetic;
    grid.GetCellFormat(col, f.Style, f.Prefix, f.Suffix);
    return f;
}

// What one cell contributes to the order under its column's style.
struct TCellKey {
    std::string Text;   // the text as compared byte-wise (upper-cased, mark-up removed), else the cell text
    double Number = 0;  // numbers, dates and check states
    std::intptr_t Image = 0;
    std::optional<QCollatorSortKey> Collation;
    TCellKind Kind = ckText;  // the automatic style's kind of the cell
    bool Empty = false;       // the cell text is empty (the blank rule)
    bool Read = true;         // numbers: the text reads as one (an empty text counts as 0)
};

void ReadNumberKey(TCellKey& k, const TColumnFormat& f, bool financial) {
    double v = 0;
    k.Read = ReadNumber(k.Text, f.Prefix, f.Suffix, financial, v) || k.Empty;
    k.Number = k.Empty ? 0 : v;
}

TCellKey ReadKey(TExtStringGrid& grid, const TColumnFormat& f, int col, int row) {
    TCellKey k;
    k.Text = grid.GetCellText(col, row);
    k.Empty = k.Text.empty();
    switch (f.Style) {
    case ssAutomatic:
        if (IsCheckCell(grid, col, row)) {
            k.Kind = ckCheck;
            k.Number = Checked(grid, col, row);
        } else if (k.Empty) {
            k.Kind = ckEmpty;
        } else if (NumberTextKind(k.Text) != ntkNotANumber) {
            k.Kind = ckNumber;
            ReadNumberKey(k, f, true);
        } else if (LooksLikeDate(k.Text)) {
            k.Kind = ckDate;
            k.Number = ReadDate(k.Text);
        }
        break;
    case ssAlphaNoCase:
        k.Text = cb::rtl::UpperCase(k.Text);
        break;
    case ssAnsiAlphaCase:
    case ssAnsiAlphaNoCase:
        k.Collation = Collator(f.Style == ssAnsiAlphaCase).sortKey(QString::fromStdString(k.Text));
        break;
    case ssHTML:
        k.Text = HTMLToPlainText(k.Text);
        break;
    case ssNumeric:
    case ssFinancial:
        ReadNumberKey(k, f, f.Style == ssFinancial);
        break;
    case ssDate:
        k.Number = k.Empty ? 0 : ReadDate(k.Text);
        break;
    case ssShortDateEU:
        k.Number = ReadDateWith(ParseDMYDate, k.Text);
        break;
    case ssShortDateUS:
        k.Number = ReadDateWith(ParseMDYDate, k.Text);
        break;
    case ssImages:
        k.Image = grid.GetGraphicSortKey(col, row);
        break;
    case ssCheckBox:
        k.Number = Checked(grid, col, row);
        break;
    case ssUnicode:
        k.Collation = Collator(false).sortKey(QString::fromStdU16String(grid.GetWideCellText(col, row)));
        break;
    default:
        break;
    }
    return k;
}

// Numbers; text that is no number sorts as text, after the numbers.
int CompareNumberKeys(const TCellKey& a, const TCellKey& b) {
    if (!a.Read && !b.Read) return ByteCompare(a.Text, b.Text);
    if (!a.Read) return 1;
    if (!b.Read) return -1;
    return Sign(a.Number - b.Number);
}

int CompareKeys(TExtStringGrid& grid, const TSortHooks& hooks, TSortStyle style, int col, int r1, const TCellKey& a,
                int r2, const TCellKey& b) {
    int res = 0;
    switch (style) {
    case ssAutomatic:
        if (a.Kind != b.Kind) {
            res = a.Kind > b.Kind ? 1 : -1;
            break;
        }
        switch (a.Kind) {
        case ckCheck:
        case ckDate:
            res = Sign(a.Number - b.Number);
            break;
        case ckNumber:
            res = CompareNumberKeys(a, b);
            break;
        default:
            res = ByteCompare(a.Text, b.Text);
        }
        break;
    case ssAlphabetic:
    case ssAlphaCase:
    case ssAlphaNoCase:
    case ssHTML:
        res = ByteCompare(a.Text, b.Text);
        break;
    case ssAnsiAlphaCase:
    case ssAnsiAlphaNoCase:
    case ssUnicode:
        res = Sign(a.Collation->compare(*b.Collation));
        break;
    case ssNumeric:
    case ssFinancial:
        res = CompareNumberKeys(a, b);
        break;
    case ssDate:
    case ssShortDateEU:
    case ssShortDateUS:
    case ssCheckBox:
        res = Sign(a.Number - b.Number);
        break;
    case ssCustom:
        if (hooks.OnCustomCompare) hooks.OnCustomCompare(&grid, a.Text, b.Text, res);
        res = Sign(res);
        break;
    case ssRaw:
        if (hooks.OnRawCompare) hooks.OnRawCompare(&grid, col, r1, r2, res);
        res = Sign(res);
        break;
    case ssImages:
        res = b.Image < a.Image ? 1 : a.Image == b.Image ? 0 : -1;
        break;
    }
    const TSortSettings& ss = grid.SortSettings;
    if (ss.IgnoreBlanks && a.Empty != b.Empty) {
        // Empty cells first (blFirst) or last in either direction.
        const bool first = ss.BlankPos == blFirst;
        const bool ascending = ss.Direction == sdAscending;
        const int emptyFirst = (first == ascending) ? -1 : 1;
        res = a.Empty ? emptyFirst : -emptyFirst;
    }
    return res;
}

// The keys of one column for the rows first .. last.
class TColumnKeys {
public:
    TColumnKeys(TExtStringGrid& grid, const TSortHooks& hooks, int col, int first, int last)
        : FGrid(grid), FHooks(hooks), FCol(col), FFirst(first), FFormat(ReadFormat(grid, col)) {
        FKeys.reserve(size_t(std::max(last - first + 1, 0)));
        for (int r = first; r <= last; ++r) FKeys.push_back(ReadKey(grid, FFormat, col, r));
    }
    int Compare(int r1, int r2) const {
        return CompareKeys(FGrid, FHooks, FFormat.Style, FCol, r1, FKeys[size_t(r1 - FFirst)], r2,
                           FKeys[size_t(r2 - FFirst)]);
    }

private:
    TExtStringGrid& FGrid;
    const TSortHooks& FHooks;
    int FCol, FFirst;
    TColumnFormat FFormat;
    std::vector<TCellKey> FKeys;
};

// The keys of the rows first .. last, a column's read when a comparison
// first needs it (ties reach the columns to the right only when rows tie).
class TSortKeys {
public:
    TSortKeys(TExtStringGrid& grid, const TSortHooks& hooks, int first, int last)
        : FGrid(grid), FHooks(hooks), FFirst(first), FLast(last), FColumns(size_t(grid.ColCount())) {}
    int CompareCells(int col, int r1, int r2) {
        auto& keys = FColumns[size_t(col)];
        if (!keys) keys = std::make_unique<TColumnKeys>(FGrid, FHooks, col, FFirst, FLast);
        return keys->Compare(r1, r2);
    }
    // With SortSettings.Full, ties go to the columns right of col.
    int CompareRows(int col, int r1, int r2) {
        for (;; ++col) {
            const int res = CompareCells(col, r1, r2);
            if (res != 0 || !FGrid.SortSettings.Full || col > FGrid.ColCount() - 2) return res;
        }
    }
    int CompareRowsIndexed(int k, int r1, int r2) {
        const TSortIndexList& list = FGrid.SortIndexes;
        for (; k < list.Count(); ++k) {
            const int entry = list.Item(k);
            const int res = CompareCells(TSortIndexList::Column(entry), r1, r2);
            if (res != 0) return TSortIndexList::Descending(entry) ? -res : res;
            if (!FGrid.SortSettings.Full) return 0;
        }
        return 0;
    }

private:
    TExtStringGrid& FGrid;
    const TSortHooks& FHooks;
    int FFirst, FLast;
    std::vector<std::unique_ptr<TColumnKeys>> FColumns;
};

// Rows lo..hi in the order of before(a, b); exchanged into place.
template <class Less>
void SortRange(TExtStringGrid& grid, int lo, int hi, Less less) {
    if (hi <= lo) return;
    const int n = hi - lo + 1;
    std::vector<int> order(static_cast<std::size_t>(n));
    std::iota(order.begin(), order.end(), lo);
    std::stable_sort(order.begin(), order.end(), less);
    // at[i]: the original row now at lo + i; where[r - lo]: where row r is.
    std::vector<int> at(order.size()), where(order.size());
    std::iota(at.begin(), at.end(), lo);
    std::iota(where.begin(), where.end(), 0);
    for (int i = 0; i < n; ++i) {
        const int want = order[size_t(i)];
        const int from = where[size_t(want - lo)];
        if (from == i) continue;
        grid.ExchangeRows(lo + i, lo + from);
        const int displaced = at[size_t(i)];
        at[size_t(from)] = displaced;
        where[size_t(displaced - lo)] = from;
        at[size_t(i)] = want;
        where[size_t(want - lo)] = i;
    }
}

// What every sort shares: painting suspended, column 0 kept in place with
// NormalCellsOnly, the cursor following its row with MoveRowOnSort.
template <class Body>
void SortFrame(TExtStringGrid& grid, Body body) {
    grid.BeginUpdate();
    auto resume = cb::rtl::OnScopeExit([&] { grid.EndUpdate(); });
    struct TKept {
        std::string Text;
        std::unique_ptr<TCellProperties> Object;
    };
    std::vector<TKept> column0;
    const bool keepColumn0 = grid.SortSettings.NormalCellsOnly && grid.FixedCols() > 0;
    if (keepColumn0) {
        column0.resize(size_t(grid.RowCount()));
        for (int r = 0; r < grid.RowCount(); ++r) {
            column0[size_t(r)].Text = grid.Cells(0, r);
            column0[size_t(r)].Object = grid.TakeCellObject(0, r);
            grid.SetRawCellText(0, r, {});
        }
    }
    auto putBack = cb::rtl::OnScopeExit([&] {
        for (int r = 0; r < int(column0.size()) && r < grid.RowCount(); ++r) {
            grid.SetRawCellText(0, r, column0[size_t(r)].Text);
            if (column0[size_t(r)].Object) grid.SetCellObject(0, r, std::move(column0[size_t(r)].Object));
        }
    });
    grid.SortTrackedRow = grid.Row();
    body();
    if (grid.Navigation.MoveRowOnSort && grid.SortTrackedRow >= 0 && grid.SortTrackedRow != grid.Row())
        grid.FocusCell(grid.Col(), grid.SortTrackedRow, true);
}

int LastNormalRow(const TExtStringGrid& grid) {
    return grid.RowCount() - grid.FixedFooters() - 1;
}

}  // namespace

int CompareCells(TExtStringGrid& grid, const TSortHooks& hooks, int col, int r1, int r2) {
    const TColumnFormat f = ReadFormat(grid, col);
    const TCellKey a = ReadKey(grid, f, col, r1);
    const TCellKey b = ReadKey(grid, f, col, r2);
    return CompareKeys(grid, hooks, f.Style, col, r1, a, r2, b);
}

int CompareRows(TExtStringGrid& grid, const TSortHooks& hooks, int col, int row1, int row2) {
    for (;; ++col) {
        const int res = CompareCells(grid, hooks, col, row1, row2);
        if (res != 0 || !grid.SortSettings.Full || col > grid.ColCount() - 2) return res;
    }
}

int CompareRowsIndexed(TExtStringGrid& grid, const TSortHooks& hooks, int k, int row1, int row2) {
    const TSortIndexList& list = grid.SortIndexes;
    for (; k < list.Count(); ++k) {
        const int entry = list.Item(k);
        const int res = CompareCells(grid, hooks, TSortIndexList::Column(entry), row1, row2);
        if (res != 0) return TSortIndexList::Descending(entry) ? -res : res;
        if (!grid.SortSettings.Full) return 0;
    }
    return 0;
}

void SortByColumn(TExtStringGrid& grid, const TSortHooks& hooks) {
    grid.SortIndexes.Clear();
    const int col = grid.SortSettings.Column;
    if (col < 0 || col >= grid.ColCount()) return;
    const int s = grid.SortSettings.Direction == sdDescending ? -1 : 1;
    SortFrame(grid, [&] {
        const int first = grid.FixedRows(), last = LastNormalRow(grid);
        TSortKeys keys(grid, hooks, first, last);
        SortRange(grid, first, last, [&](int a, int b) { return s * keys.CompareRows(col, a, b) < 0; });
    });
}

void SortByIndex(TExtStringGrid& grid, const TSortHooks& hooks) {
    if (grid.SortIndexes.Count() == 0) throw EExtGridError("No indexes specified for indexed sort");
    for (int entry : grid.SortIndexes.Items())
        if (TSortIndexList::Column(entry) >= grid.ColCount())
            throw EExtGridError("Sort index column " + std::to_string(TSortIndexList::Column(entry)) +
                                " is not a column of the grid");
    SortFrame(grid, [&] {
        const int first = grid.FixedRows(), last = LastNormalRow(grid);
        TSortKeys keys(grid, hooks, first, last);
        SortRange(grid, first, last, [&](int a, int b) { return keys.CompareRowsIndexed(0, a, b) < 0; });
    });
}

void SortNodeGroups(TExtStringGrid& grid, const TSortHooks& hooks) {
    const int col = grid.SortSettings.Column;
    if (col < 0 || col >= grid.ColCount()) return;
    const int s = grid.SortSettings.Direction == sdDescending ? -1 : 1;
    const int end = LastNormalRow(grid) + 1;  // the footer rows stay out
    SortFrame(grid, [&] {
        for (int r = 0; r < end; ++r) {
            if (!grid.IsNodeRow(r)) continue;
            int last = r + 1;
            while (last < end && !grid.IsNodeRow(last)) ++last;
            if (last - 1 > r + 1) {
                TSortKeys keys(grid, hooks, r + 1, last - 1);
                SortRange(grid, r + 1, last - 1, [&](int a, int b) { return s * keys.CompareRows(col, a, b) < 0; });
            }
            r = last - 1;
        }
    });
}

}  // namespace cb::grid
