// Sorting. The part of the work that may fail (reading cells, asking the
// format and compare events) runs before any row moves: the format of every
// column a comparison may reach is asked once, each row's key in a column
// (its kind, number, date, collation key or text) is read once, and the
// order of the rows is found with a stable sort; it is then applied in one
// move of the rows (TExtStringGrid::PermuteRows, which leaves column 0 in
// place with NormalCellsOnly). So a comparison that throws leaves the grid
// untouched, and painting resumes on every path.
//
// A plain sort sorts the rows' keys in the sort column as values (a class,
// then a number or a text, in the sort's direction), so most comparisons
// touch neither the grid nor a row number; rows equal there are ordered by
// the keys of the columns to the right, read only for the rows that tie.
// Styles that compare through events (custom, raw) or collation keys sort
// row numbers through the same keys; the custom and raw events are asked
// per comparison. Texts are views of the cells' own texts while no event
// can change a cell, else copies.
//
// Automatic styles read both cells and order them by kind first (empty,
// check box, number, date, text), so a mixed column still has one total
// order; cells of one kind compare by that kind's rule.
#include "grid/data/GridSort.h"

#include "grid/ExtStringGrid.h"
#include "grid/GridAccess.h"
#include "grid/markup/MarkupText.h"
#include "grid/util/NumberUtils.h"
#include "platform/rtl/FormatSettings.h"
#include "platform/rtl/ScopeGuard.h"
#include "platform/rtl/Strings.h"

#include <QCollator>
#include <QLocale>
#include <QString>

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <deque>
#include <limits>
#include <memory>
#include <numeric>
#include <optional>
#include <string_view>
#include <type_traits>
#include <unordered_map>
#include <utility>

namespace cb::grid {

namespace {

int Sign(double d) {
    return d > 0 ? 1 : d < 0 ? -1 : 0;
}

int ByteCompare(std::string_view a, std::string_view b) {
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
bool ReadNumber(std::string_view text, const std::string& prefix, const std::string& suffix, bool financial,
                double& value) {
    const auto& fs = cb::rtl::FormatSettings();
    const auto has = [&](char c) { return text.find(c) != std::string_view::npos; };
    const bool plain = (suffix.empty() || text.find(suffix) == std::string_view::npos) &&
                       (prefix.empty() || text.find(prefix) == std::string_view::npos) &&
                       !(financial && has(fs.ThousandSeparator)) &&
                       (fs.DecimalSeparator == '.' || (!has(fs.DecimalSeparator) && !has('.')));
    if (plain) return cb::rtl::TryStrToFloat(text, value);
    std::string t(text);
    EraseFirst(t, suffix);
    EraseFirst(t, prefix);
    if (financial) t.erase(std::remove(t.begin(), t.end(), fs.ThousandSeparator), t.end());
    if (fs.DecimalSeparator != '.') {
        // A point is no decimal point here (most often it groups
        // thousands): such a text is no plain number.
        if (t.find('.') != std::string::npos) return false;
        auto at = t.find(fs.DecimalSeparator);
        if (at != std::string::npos) t[at] = '.';
    }
    return cb::rtl::TryStrToFloat(t, value);
}

// A time of day as the settings write it: "h", "h:n" or "h:n:s", on the
// 12-hour clock when the AM or PM string follows (case ignored). False when
// the text is none.
bool ReadTimeOfDay(std::string_view text, double& time) {
    const auto& fs = cb::rtl::FormatSettings();
    std::string t = cb::rtl::Trim(text);
    int half = 0;  // 1 AM, 2 PM
    const auto dropSuffix = [&](const std::string& marker, int which) {
        if (half || marker.empty() || t.size() <= marker.size()) return;
        if (cb::rtl::CompareText(t.substr(t.size() - marker.size()), marker) != 0) return;
        t = cb::rtl::Trim(t.substr(0, t.size() - marker.size()));
        half = which;
    };
    dropSuffix(fs.TimeAMString, 1);
    dropSuffix(fs.TimePMString, 2);
    dropSuffix("AM", 1);
    dropSuffix("PM", 2);
    if (!ParseTimeText(t, time)) return false;
    if (half) {
        const int hour = int(time * 24 + 1e-9);
        if (hour > 12) return false;               // 13:00 PM
        if (half == 1 && hour == 12) time -= 0.5;  // 12:30 AM is after midnight
        if (half == 2 && hour != 12) time += 0.5;
    }
    return true;
}

// A date in the short date format with its year written in one or two
// digits given the century the day-month-year readers give it (up to 25 the
// 2000s, else the 1900s); other texts as they are.
std::string WithFullYear(std::string_view date) {
    const auto& fs = cb::rtl::FormatSettings();
    const std::string f = cb::rtl::UpperCase(fs.ShortDateFormat);
    const std::size_t d = f.find('D'), m = f.find('M'), y = f.find('Y');
    if (d == std::string::npos || m == std::string::npos || y == std::string::npos) return std::string(date);
    const int yearField = int(y > d) + int(y > m);
    const std::size_t s1 = date.find(fs.DateSeparator);
    const std::size_t s2 = s1 == std::string_view::npos ? s1 : date.find(fs.DateSeparator, s1 + 1);
    if (s2 == std::string_view::npos) return std::string(date);
    const std::size_t from = yearField == 0 ? 0 : yearField == 1 ? s1 + 1 : s2 + 1;
    const std::size_t to = yearField == 0 ? s1 : yearField == 1 ? s2 : date.size();
    const std::string_view year = date.substr(from, to - from);
    const auto digit = [](char c) { return c >= '0' && c <= '9'; };
    if (year.empty() || year.size() > 2 || !std::all_of(year.begin(), year.end(), digit)) return std::string(date);
    const int value = std::stoi(std::string(year));
    std::string full(date.substr(0, from));
    full += std::to_string(value <= 25 ? 2000 + value : 1900 + value);
    full += date.substr(to);
    return full;
}

// Date (and an optional time after a blank) in the short date format, or a
// time alone; 0 when the text is none.
double ReadDate(std::string_view text) {
    TDateTime date = 0;
    auto blank = text.find(' ');
    if (!ParseShortDate(WithFullYear(text.substr(0, blank)), date)) {
        double time = 0;
        return ReadTimeOfDay(text, time) ? time : 0;
    }
    if (blank == std::string_view::npos) return date;
    double time = 0;
    if (ReadTimeOfDay(text.substr(blank + 1), time)) return date + time;
    // Hours, minutes and seconds as far as they read.
    int h = 0, m = 0, s = 0;
    char sep = cb::rtl::FormatSettings().TimeSeparator;
    std::string t(text.substr(blank + 1));
    std::replace(t.begin(), t.end(), sep, ' ');
    if (std::sscanf(t.c_str(), "%d %d %d", &h, &m, &s) >= 1) date += (h * 3600 + m * 60 + s) / 86400.0;
    return date;
}

template <class Parse>
double ReadDateWith(Parse parse, std::string_view text) {
    try {
        return parse(text);
    } catch (const std::exception&) {
        return 0;  // a day or month out of range
    }
}

// The date rule of the automatic style: the first "/" at position 2 or 3
// (1-based), not last, with a digit on either side.
bool LooksLikeDate(std::string_view t) {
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
    if (grid.CellObjectCount() == 0) return false;  // no object, no graphic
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

// The texts keys hold are views of the cells' own texts where nothing can
// change a cell while the order is found; otherwise, and for texts the
// style changes (upper case, mark-up removed, a display text), copies.
static_assert(std::is_same_v<decltype(std::declval<TBaseGrid&>().RawCellView(0, 0)), std::string_view>,
              "sort keys view the stored cell texts");

// A row in a plain sort, its key in one column as one value: rows of
// different classes order by class; within one, in the sort's direction, by
// Key (a number's bits in numeric order, or a text's first 8 bytes, big
// endian, so most comparisons of texts compare two integers), then by the
// rest of a text (the class's lowest bit marks texts).
struct TSortItem {
    std::uint64_t Key = 0;
    const char* Data = nullptr;
    std::uint32_t Length = 0;
    std::uint32_t Class = 0;
    int Row = 0;
};

std::uint64_t TextKey(std::string_view text) {
    std::uint64_t key = 0;
    for (std::size_t i = 0; i < 8; ++i) key = key << 8 | (i < text.size() ? std::uint8_t(text[i]) : 0u);
    return key;
}

std::uint64_t NumberKey(double value) {
    if (value == 0) value = 0;  // -0 is 0
    if (std::isnan(value)) value = std::numeric_limits<double>::quiet_NaN();
    const auto bits = std::bit_cast<std::uint64_t>(value);
    constexpr std::uint64_t kSign = std::uint64_t(1) << 63;
    return bits & kSign ? ~bits : bits | kSign;
}

// Two items of one class in ascending order: <0, 0, >0 (texts byte by
// byte, a text before the longer ones it begins).
int CompareItems(const TSortItem& a, const TSortItem& b) {
    if (a.Key != b.Key) return a.Key < b.Key ? -1 : 1;
    if (!(a.Class & 1)) return 0;
    if (a.Length > 8 && b.Length > 8)
        if (const int r = std::memcmp(a.Data + 8, b.Data + 8, std::min(a.Length, b.Length) - 8)) return r < 0 ? -1 : 1;
    return a.Length < b.Length ? -1 : a.Length > b.Length ? 1 : 0;
}

// The keys of one column for the rows first .. last, each row's read when a
// comparison first needs it: its kind (automatic style), number (numbers,
// dates, check states, image keys), text and collation key as the style
// asks. Per row one state byte, and only the arrays the style needs.
class TColumnKeys {
public:
    TColumnKeys(TExtStringGrid& grid, int col, int first, int last, TColumnFormat format, bool views)
        : FGrid(grid), FCol(col), FFirst(first), FLast(last), FFormat(std::move(format)), FViews(views) {}

    // One row's key as a plain sort in direction s orders it: a class
    // (blanks, kinds, numbers that did not read) and the number or the text
    // compared within the class. False for the styles that compare through
    // events or collation keys.
    bool ItemKeys() const {
        switch (FFormat.Style) {
        case ssAnsiAlphaCase:
        case ssAnsiAlphaNoCase:
        case ssUnicode:
        case ssCustom:
        case ssRaw:
            return false;
        default:
            return true;
        }
    }
    TSortItem Item(int row, int s) {
        TRowKey key;
        ReadRow(row, key);
        const unsigned char state = key.State;
        const TCellKind kind = TCellKind(state >> 4);
        const bool numberRead = state & kNumberRead;
        const TSortSettings& ss = FGrid.SortSettings;
        const auto flip = [s](std::uint32_t v, std::uint32_t top) { return s > 0 ? v : top - v; };
        std::uint32_t group = 1, kindClass = 0, unread = 0;
        if (ss.IgnoreBlanks && (state & kEmpty)) group = ss.BlankPos == blFirst ? 0 : 2;
        bool text = false;
        switch (FFormat.Style) {
        case ssAutomatic:
            kindClass = flip(kind, ckText);
            if (kind == ckNumber) {
                unread = flip(numberRead ? 0 : 1, 1);
                text = !numberRead;
            } else {
                text = kind == ckEmpty || kind == ckText;
            }
            break;
        case ssNumeric:
        case ssFinancial:
            unread = flip(numberRead ? 0 : 1, 1);
            text = !numberRead;
            break;
        case ssAlphabetic:
        case ssAlphaCase:
        case ssAlphaNoCase:
        case ssHTML:
            text = true;
            break;
        default:
            break;
        }
        TSortItem item;
        item.Class = group << 8 | kindClass << 4 | unread << 1 | (text ? 1u : 0u);
        item.Row = row;
        if (text) {
            item.Data = key.Text.data();
            item.Length = std::uint32_t(key.Text.size());
            item.Key = TextKey(key.Text);
        } else {
            item.Key = NumberKey(key.Number);
        }
        return item;
    }

    // Ascending: the order the caller applies the result in (the sort's
    // direction, or an index entry's), which the blank rule keeps blanks
    // first or last in.
    int Compare(int r1, int r2, bool ascending) {
        const std::size_t a = Read(r1), b = Read(r2);
        int res = 0;
        switch (FFormat.Style) {
        case ssAutomatic:
            if (Kind(a) != Kind(b)) {
                res = Kind(a) > Kind(b) ? 1 : -1;
                break;
            }
            switch (Kind(a)) {
            case ckCheck:
            case ckDate:
                res = Sign(FNumber[a] - FNumber[b]);
                break;
            case ckNumber:
                res = CompareNumbers(a, b);
                break;
            default:
                res = ByteCompare(FText[a], FText[b]);
            }
            break;
        case ssAlphabetic:
        case ssAlphaCase:
        case ssAlphaNoCase:
        case ssHTML:
            res = ByteCompare(FText[a], FText[b]);
            break;
        case ssAnsiAlphaCase:
        case ssAnsiAlphaNoCase:
        case ssUnicode:
            res = Sign(FCollation[a]->compare(*FCollation[b]));
            break;
        case ssNumeric:
        case ssFinancial:
            res = CompareNumbers(a, b);
            break;
        case ssDate:
        case ssShortDateEU:
        case ssShortDateUS:
        case ssCheckBox:
            res = Sign(FNumber[a] - FNumber[b]);
            break;
        case ssImages:
            res = FNumber[b] < FNumber[a] ? 1 : FNumber[a] == FNumber[b] ? 0 : -1;
            break;
        case ssCustom:
            FGrid.Fire(FGrid.OnCustomCompare, &FGrid, FStrings[a], FStrings[b], res);
            res = Sign(res);
            break;
        case ssRaw:
            FGrid.Fire(FGrid.OnRawCompare, &FGrid, FCol, r1, r2, res);
            res = Sign(res);
            break;
        }
        const TSortSettings& ss = FGrid.SortSettings;
        if (ss.IgnoreBlanks && Empty(a) != Empty(b)) {
            // Empty cells first (blFirst) or last in either direction.
            const bool firstPlace = ss.BlankPos == blFirst;
            const int emptyFirst = (firstPlace == ascending) ? -1 : 1;
            res = Empty(a) ? emptyFirst : -emptyFirst;
        }
        return res;
    }

private:
    // The arrays the style needs, when the first comparison reaches the
    // column (most tie-break columns never are).
    void Allocate() {
        const std::size_t n = std::size_t(std::max(FLast - FFirst + 1, 0));
        FState.assign(n, 0);
        switch (FFormat.Style) {
        case ssAnsiAlphaCase:
        case ssAnsiAlphaNoCase:
        case ssUnicode:
            FCollation.resize(n);
            break;
        case ssCustom:
            FStrings.resize(n);
            break;
        case ssAlphabetic:
        case ssAlphaCase:
        case ssAlphaNoCase:
        case ssHTML:
            FText.resize(n);
            break;
        case ssAutomatic:
        case ssNumeric:
        case ssFinancial:
            FText.resize(n);
            FNumber.resize(n);
            break;
        default:
            FNumber.resize(n);
        }
    }

    // The state byte: read, empty, a number that read, and the kind.
    static constexpr unsigned char kRead = 1, kEmpty = 2, kNumberRead = 4;
    TCellKind Kind(std::size_t i) const { return TCellKind(FState[i] >> 4); }
    bool Empty(std::size_t i) const { return FState[i] & kEmpty; }
    bool NumberRead(std::size_t i) const { return FState[i] & kNumberRead; }

    // Numbers; text that is no number sorts as text, after the numbers.
    int CompareNumbers(std::size_t a, std::size_t b) const {
        const bool ra = NumberRead(a), rb = NumberRead(b);
        if (!ra && !rb) return ByteCompare(FText[a], FText[b]);
        if (!ra) return 1;
        if (!rb) return -1;
        return Sign(FNumber[a] - FNumber[b]);
    }

    // One row's key as the style reads it.
    struct TRowKey {
        unsigned char State = kRead;
        double Number = 0;
        std::string_view Text;
        std::optional<QCollatorSortKey> Collation;
        std::string Custom;
    };

    // The text compared is a view of the cell's own text when that is the
    // text shown and the style takes it as it stands, else a copy kept here.
    void ReadRow(int row, TRowKey& key) {
        std::string copy;
        std::string_view text;
        if (FViews) {
            const TGridCoord base = FGrid.FindBaseCell(FCol, row);
            text = FGrid.RawCellView(base.X, base.Y);
        } else {
            copy = FGrid.GetCellText(FCol, row);
            text = copy;
        }
        const auto replace = [&](std::string changed) {
            copy = std::move(changed);
            text = copy;
        };
        if (text.empty()) key.State |= kEmpty;
        TCellKind kind = ckText;
        const auto number = [&](bool financial) {
            double v = 0;
            // "nan" reads as no number: it would order as equal to every one.
            if ((ReadNumber(text, FFormat.Prefix, FFormat.Suffix, financial, v) && !std::isnan(v)) || text.empty())
                key.State |= kNumberRead;
            key.Number = text.empty() ? 0 : v;
        };
        switch (FFormat.Style) {
        case ssAutomatic:
            if (IsCheckCell(FGrid, FCol, row)) {
                kind = ckCheck;
                key.Number = Checked(FGrid, FCol, row);
            } else if (text.empty()) {
                kind = ckEmpty;
            } else if (NumberTextKind(text) != ntkNotANumber) {
                kind = ckNumber;
                number(true);
            } else if (LooksLikeDate(text)) {
                kind = ckDate;
                key.Number = ReadDate(text);
            }
            break;
        case ssNumeric:
        case ssFinancial:
            number(FFormat.Style == ssFinancial);
            break;
        case ssAlphaNoCase:
            replace(cb::rtl::UpperCase(text));
            break;
        case ssHTML:
            replace(HTMLToPlainText(text));
            break;
        case ssAnsiAlphaCase:
        case ssAnsiAlphaNoCase:
            key.Collation = Collator(FFormat.Style == ssAnsiAlphaCase)
                                .sortKey(QString::fromUtf8(text.data(), qsizetype(text.size())));
            break;
        case ssUnicode:
            key.Collation = Collator(false).sortKey(QString::fromStdU16String(FGrid.GetWideCellText(FCol, row)));
            break;
        case ssDate:
            key.Number = text.empty() ? 0 : ReadDate(text);
            break;
        case ssShortDateEU:
            key.Number = ReadDateWith(ParseDMYDate, text);
            break;
        case ssShortDateUS:
            key.Number = ReadDateWith(ParseMDYDate, text);
            break;
        case ssImages:
            key.Number = double(FGrid.GetGraphicSortKey(FCol, row));
            break;
        case ssCheckBox:
            key.Number = Checked(FGrid, FCol, row);
            break;
        case ssCustom:
            key.Custom = copy.empty() ? std::string(text) : std::move(copy);
            break;
        case ssAlphabetic:
        case ssAlphaCase:
        case ssRaw:
            break;
        }
        key.State |= (kind << 4);
        if (!TextCompared() || text.empty()) return;
        key.Text = copy.empty() ? text : std::string_view(FOwned.emplace_back(std::move(copy)));
    }

    // The styles that compare texts (as they stand, or numbers that did not
    // read).
    bool TextCompared() const {
        switch (FFormat.Style) {
        case ssAutomatic:
        case ssAlphabetic:
        case ssAlphaCase:
        case ssAlphaNoCase:
        case ssHTML:
        case ssNumeric:
        case ssFinancial:
            return true;
        default:
            return false;
        }
    }

    std::size_t Read(int row) {
        if (FState.empty()) Allocate();
        const std::size_t i = std::size_t(row - FFirst);
        if (FState[i] & kRead) return i;
        TRowKey key;
        ReadRow(row, key);
        if (!FNumber.empty()) FNumber[i] = key.Number;
        if (!FText.empty()) FText[i] = key.Text;
        if (!FCollation.empty()) FCollation[i] = std::move(key.Collation);
        if (!FStrings.empty()) FStrings[i] = std::move(key.Custom);
        FState[i] = key.State;
        return i;
    }

    TExtStringGrid& FGrid;  // local
    int FCol, FFirst, FLast;
    TColumnFormat FFormat;
    bool FViews;
    std::vector<unsigned char> FState;
    std::vector<double> FNumber;
    std::vector<std::string_view> FText;
    std::vector<std::optional<QCollatorSortKey>> FCollation;
    std::vector<std::string> FStrings;  // the custom compare's texts
    std::deque<std::string> FOwned;     // texts the views cannot take from the cells
};

// The keys of the rows first .. last by column. The format of every column
// a comparison may reach is read before the order is found.
class TSortKeys {
public:
    // A column's keys are made when a comparison first reaches it (a grid
    // of millions of columns whose rows tie in few costs those few). The
    // format of every column a comparison may reach is asked of the owner
    // before the order is found; without OnGetFormat it is the settings'.
    TSortKeys(TExtStringGrid& grid, int first, int last, const std::vector<int>& columns)
        : FGrid(grid), FFirst(first), FLast(last) {
        FUserCode = bool(grid.OnGetDisplText) || bool(grid.OnGetCheckTrue) || bool(grid.OnGetCheckFalse);
        if (!grid.OnGetFormat) return;
        for (int col : columns) {
            if (FFormats.count(col)) continue;
            const TSortStyle style = FFormats.emplace(col, ReadFormat(grid, col)).first->second.Style;
            FUserCode = FUserCode || style == ssCustom || style == ssRaw;
        }
    }
    int CompareCells(int col, int r1, int r2, bool ascending) { return Keys(col).Compare(r1, r2, ascending); }
    // With SortSettings.Full, ties go to the columns right of col.
    int CompareRows(int col, int r1, int r2) {
        for (;; ++col) {
            const int res = CompareCells(col, r1, r2, FGrid.SortSettings.Direction == sdAscending);
            if (res != 0 || !FGrid.SortSettings.Full || col > FGrid.ColCount() - 2) return res;
        }
    }
    int CompareRowsIndexed(int r1, int r2) {
        const TSortIndexList& list = FGrid.SortIndexes;
        for (int k = 0; k < list.Count(); ++k) {
            const int entry = list.Item(k);
            // Blanks keep their place in the entry's own direction.
            const bool descending = TSortIndexList::Descending(entry);
            const int res = CompareCells(TSortIndexList::Column(entry), r1, r2, !descending);
            if (res != 0) return descending ? -res : res;
            if (!FGrid.SortSettings.Full) return 0;
        }
        return 0;
    }

    // The rows first .. last in the order of a plain sort by col in direction
    // s (stable): the sort column's keys as values where its style allows,
    // the rows that tie there ordered by the columns right of it.
    std::vector<int> PlainOrder(int col, int s) {
        TColumnKeys& keys = Keys(col);
        std::vector<int> order;
        order.reserve(size_t(std::max(FLast - FFirst + 1, 0)));
        if (!keys.ItemKeys()) {
            for (int r = FFirst; r <= FLast; ++r) order.push_back(r);
            std::stable_sort(order.begin(), order.end(), [&](int a, int b) { return s * CompareRows(col, a, b) < 0; });
            return order;
        }
        std::vector<TSortItem> items;
        items.reserve(order.capacity());
        for (int r = FFirst; r <= FLast; ++r) items.push_back(keys.Item(r, s));
        SortItems(items.begin(), items.end(), col, s);
        for (const TSortItem& item : items) order.push_back(item.Row);
        return order;
    }

    // Items of column col in the order of direction s (stable); with
    // SortSettings.Full each run of equal keys then by the columns right of
    // it, whose keys are read for those rows alone. The columns are taken
    // one after the other (no call per column: a grid may have millions),
    // each column's keys let go once its runs are done, and a run stays as
    // it is once its rows hold no cell further right.
    using TItems = std::vector<TSortItem>::iterator;
    void SortItems(TItems first, TItems last, int col, int s) {
        SortRun(first, last, s);
        if (!FGrid.SortSettings.Full) return;
        std::vector<std::pair<TItems, TItems>> runs;
        AddTiedRuns(first, last, runs);
        for (int c = col + 1; !runs.empty() && c < FGrid.ColCount(); ++c) {
            std::vector<std::pair<TItems, TItems>> next;
            for (const auto& [from, to] : runs) {
                if (!FUserCode && c >= LastStoredCell(from, to)) continue;
                TColumnKeys& keys = Keys(c);
                if (!keys.ItemKeys()) {
                    std::stable_sort(from, to, [&](const TSortItem& a, const TSortItem& b) {
                        return s * CompareRows(c, a.Row, b.Row) < 0;
                    });
                    continue;
                }
                for (TItems i = from; i != to; ++i) *i = keys.Item(i->Row, s);
                SortRun(from, to, s);
                AddTiedRuns(from, to, next);
            }
            FColumns.erase(c);
            runs = std::move(next);
        }
    }
    static void SortRun(TItems first, TItems last, int s) {
        const auto less = [s](const TSortItem& a, const TSortItem& b) {
            if (a.Class != b.Class) return a.Class < b.Class;
            return s * CompareItems(a, b) < 0;
        };
        if (last - first <= 16) {
            // A run of ties: in place, without the buffer a stable sort takes.
            for (TItems i = first + 1; i < last; ++i)
                for (TItems j = i; j != first && less(*j, *(j - 1)); --j) std::iter_swap(j, j - 1);
        } else {
            std::stable_sort(first, last, less);
        }
    }
    static void AddTiedRuns(TItems first, TItems last, std::vector<std::pair<TItems, TItems>>& runs) {
        for (TItems run = first; run != last;) {
            TItems end = run + 1;
            while (end != last && end->Class == run->Class && CompareItems(*end, *run) == 0) ++end;
            if (end - run > 1) runs.emplace_back(run, end);
            run = end;
        }
    }
    // The first column from which the rows of items hold no cell.
    int LastStoredCell(TItems first, TItems last) const {
        int most = 0;
        for (TItems i = first; i != last; ++i) most = std::max(most, FGrid.StoredCellCount(i->Row));
        return most;
    }

    // The columns a plain sort by col reaches (ties: those right of it).
    static std::vector<int> PlainColumns(const TExtStringGrid& grid, int col) {
        std::vector<int> columns;
        columns.push_back(col);
        if (grid.SortSettings.Full)
            for (int c = col + 1; c < grid.ColCount(); ++c) columns.push_back(c);
        return columns;
    }
    static std::vector<int> IndexColumns(const TExtStringGrid& grid) {
        const std::vector<int>& entries = grid.SortIndexes.Items();
        const std::size_t count = grid.SortSettings.Full ? entries.size() : std::min<std::size_t>(entries.size(), 1);
        std::vector<int> columns(count);
        for (std::size_t k = 0; k < count; ++k) columns[k] = TSortIndexList::Column(entries[k]);
        return columns;
    }

private:
    // Views of the cells' texts only where no event can change a cell
    // while the order is found.
    TColumnKeys& Keys(int col) {
        std::unique_ptr<TColumnKeys>& keys = FColumns[col];
        if (!keys) {
            const auto f = FFormats.find(col);
            keys = std::make_unique<TColumnKeys>(FGrid, col, FFirst, FLast,
                                                 f != FFormats.end() ? f->second : ReadFormat(FGrid, col), !FUserCode);
        }
        return *keys;
    }

    TExtStringGrid& FGrid;  // local
    int FFirst, FLast;
    bool FUserCode = false;
    std::unordered_map<int, TColumnFormat> FFormats;
    std::unordered_map<int, std::unique_ptr<TColumnKeys>> FColumns;
};

// Rows lo .. lo + order.size() - 1 put in the order given (order[i]: the
// row that goes to lo + i), all at once; with NormalCellsOnly and fixed
// columns, column 0 keeps its cells.
void ApplyOrder(TExtStringGrid& grid, int lo, const std::vector<int>& order) {
    const bool keepColumn0 = grid.SortSettings.NormalCellsOnly && grid.FixedCols() > 0;
    grid.PermuteRows(lo, order, keepColumn0 ? 1 : 0);
}

// What every sort shares: painting suspended, the cursor following its row
// when follow is set (MoveRowOnSort; a sort of the node groups always). A
// format or compare handler that frees the grid during one of its gestures
// ends the sort (Fire) and leaves the grid untouched.
template <class Body>
void SortFrame(TExtStringGrid& grid, bool follow, Body body) {
    grid.BeginUpdate();
    cb::desktop::TWidgetAlive<TExtStringGrid> alive(&grid);
    auto resume = cb::rtl::OnScopeExit([&] {
        if (alive) grid.EndUpdate();
    });
    int& tracked = TGridAccess::SortTrackedRow(grid);
    tracked = grid.Row();
    body();
    if (follow && tracked >= 0 && tracked != grid.Row()) grid.FocusCell(grid.Col(), tracked, true);
}

int LastNormalRow(const TExtStringGrid& grid) {
    return grid.RowCount() - grid.FixedFooters() - 1;
}

}  // namespace

void SortByColumn(TExtStringGrid& grid) {
    grid.SortIndexes.Clear();
    const int col = grid.SortSettings.Column;
    if (col < 0 || col >= grid.ColCount()) return;
    const int s = grid.SortSettings.Direction == sdDescending ? -1 : 1;
    SortFrame(grid, grid.Navigation.MoveRowOnSort, [&] {
        const int first = grid.FixedRows(), last = LastNormalRow(grid);
        if (last <= first) return;
        TSortKeys keys(grid, first, last, TSortKeys::PlainColumns(grid, col));
        ApplyOrder(grid, first, keys.PlainOrder(col, s));
    });
}

void SortByIndex(TExtStringGrid& grid) {
    if (grid.SortIndexes.Count() == 0) throw EExtGridError("No indexes specified for indexed sort");
    for (int entry : grid.SortIndexes.Items())
        if (TSortIndexList::Column(entry) >= grid.ColCount())
            throw EExtGridError("Sort index column " + std::to_string(TSortIndexList::Column(entry)) +
                                " is not a column of the grid");
    SortFrame(grid, grid.Navigation.MoveRowOnSort, [&] {
        const int first = grid.FixedRows(), last = LastNormalRow(grid);
        if (last <= first) return;
        TSortKeys keys(grid, first, last, TSortKeys::IndexColumns(grid));
        std::vector<int> order(size_t(last - first + 1));
        std::iota(order.begin(), order.end(), first);
        std::stable_sort(order.begin(), order.end(), [&](int a, int b) { return keys.CompareRowsIndexed(a, b) < 0; });
        ApplyOrder(grid, first, order);
    });
}

void SortNodeGroups(TExtStringGrid& grid) {
    const int col = grid.SortSettings.Column;
    if (col < 0 || col >= grid.ColCount()) return;
    const int s = grid.SortSettings.Direction == sdDescending ? -1 : 1;
    const int end = LastNormalRow(grid) + 1;  // the footer rows stay out
    // The cursor follows its row through the groups' sort.
    SortFrame(grid, true, [&] {
        for (int r = 0; r < end; ++r) {
            if (!grid.IsNodeRow(r)) continue;
            int last = r + 1;
            while (last < end && !grid.IsNodeRow(last)) ++last;
            if (last - 1 > r + 1) {
                TSortKeys keys(grid, r + 1, last - 1, TSortKeys::PlainColumns(grid, col));
                ApplyOrder(grid, r + 1, keys.PlainOrder(col, s));
            }
            r = last - 1;
        }
    });
}

}  // namespace cb::grid
