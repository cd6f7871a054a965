/*
 * Builds the ordered column list of an export from a data set, DB grid, list view, string grid or
 * custom source, and answers lookups on it. Fill stores the settings and picks source column
 * numbers, either from the ExportedFields list or through Takes. It then gives each column a name,
 * type, caption, width, length, format and alignment, with the name=value override lists applied
 * last. GuessType reads string-grid and list-view cells when types must be inferred.
 * AutoCalcColWidth walks the records with the settings Fill stored and returns the source to where
 * it was.
 */
#include "tabexport/core/TabExportColumns.h"

#include "grid/BaseGrid.h"
#include "platform/gfx/Bitmap.h"
#include "platform/rtl/Exception.h"
#include "platform/rtl/ScopeGuard.h"
#include "platform/rtl/Strings.h"
#include "tabexport/core/CustomSource.h"
#include "tabexport/core/TabExportFormats.h"
#include "tabexport/core/TabExportRow.h"
#include "tabexport/core/Utf.h"
#include "tabexport/core/ValueFormat.h"

#include <algorithm>
#include <utility>

namespace cb::tabexport {

namespace {

// The entry "name=value" of an override list, or nothing.
bool Override(const cb::rtl::TStringList* list, const std::string& name, std::string& value) {
    // A null list is a setting the owner lacks, so no override applies.
    if (!list) return false;
    int i = list->IndexOfName(name);
    if (i < 0) return false;
    value = list->ValueFromIndex(i);
    return true;
}

// Measures "X" in the grid's font on a 1x1 scratch bitmap, giving the pixel width that grid column
// widths are divided by to get characters.
int CharWidth(const cb::grid::TBaseGrid& grid) {
    cb::gfx::TBitmap bitmap(1, 1);
    bitmap.Canvas().Font().Assign(grid.Font());
    // At least 1, so the divisions in Fill never divide by zero.
    return std::max(bitmap.Canvas().TextWidth("X"), 1);
}

}  // namespace

// Memos and blobs go out as text and BCD as float; any type not listed in the switch, ftUnknown
// included, ends at ectUnknown.
TTabExportColType FieldTypeColType(TFieldType type) {
    switch (type) {
    case ftString:
    case ftWideString:
    case ftMemo:
    case ftBlob:
        return ectString;
    case ftSmallint:
    case ftInteger:
    case ftWord:
    case ftAutoInc:
        return ectInteger;
    case ftLargeint:
        return ectBigint;
    case ftBoolean:
        return ectBoolean;
    case ftFloat:
    case ftBCD:
        return ectFloat;
    case ftCurrency:
        return ectCurrency;
    case ftDate:
        return ectDate;
    case ftTime:
        return ectTime;
    case ftDateTime:
    case ftTimeStamp:
        return ectDateTime;
    case ftUnknown:
        break;
    }
    return ectUnknown;
}

TTabExportColType FieldColType(const TField* field) {
    return field ? FieldTypeColType(field->DataType()) : ectUnknown;
}

TTabExportColumn& TTabExportColumns::GetColumn(int index) {
    if (index < 0 || index >= Count())
        throw cb::rtl::EListError("List index out of bounds (" + std::to_string(index) + ")");
    return FItems[size_t(index)];
}

// Reuses the checked non-const overload by casting away const; that overload only reads.
const TTabExportColumn& TTabExportColumns::GetColumn(int index) const {
    return const_cast<TTabExportColumns*>(this)->GetColumn(index);
}

TTabExportColType TTabExportColumns::GuessType(int number) {
    // The whole column decides, not its first row: a column is a number
    // column only when every non-empty cell reads as a number.
    TExportSource& source = *FSettings.Source;
    // Boolean words come from the formats when the owner has them, else the same "true"/"false"
    // defaults TTabExportFormats uses.
    const std::string yes = FSettings.Formats ? FSettings.Formats->BooleanTrue() : "true";
    const std::string no = FSettings.Formats ? FSettings.Formats->BooleanFalse() : "false";
    TTabExportColType type = ectUnknown;
    // Cells are cleaned and trimmed, and empty ones are ignored so blank cells never make a column
    // text; each other cell's detected type is merged into the running type.
    auto merge = [&](const std::string& cell) {
        std::string text = TTabExportRow::CleanText(cell);
        if (!text.empty()) type = MergeColTypes(type, DetectColType(cb::rtl::Trim(text), yes, no));
    };
    // A negative skip count counts as 0.
    const long long skip = std::max(FSettings.SkipRecCount, 0);
    // End of the scan: with ExportRecCount > 0 at most that many rows from first, e.g. first 1,
    // count 10, end 100 gives 11; otherwise end itself.
    auto last = [&](long long first, long long end) {
        return FSettings.ExportRecCount > 0 ? std::min(end, first + FSettings.ExportRecCount) : end;
    };
    if (source.Kind == esStringGrid && source.StringGrid) {
        const auto& grid = *source.StringGrid;
        // Fixed rows are headers, so the scan starts below them and below the skipped rows.
        const long long first = grid.FixedRows() + skip;
        // The loop stops as soon as the merged type is ectString.
        for (long long r = first, end = last(first, grid.RowCount()); r < end && type != ectString; ++r)
            merge(grid.Cells(number, int(r)));
    } else if (source.Kind == esListView && source.ListView) {
        const TListView& view = *source.ListView;
        for (long long i = skip, end = last(skip, view.ItemCount()); i < end && type != ectString; ++i)
            merge(number == 0 ? view.ItemCaption(int(i)) : view.SubItem(int(i), number - 1));
    }
    // A column with no non-empty cell, or a source of another kind, becomes string.
    return type == ectUnknown ? ectString : type;
}

// Only data-set and DB-grid columns can be refused; for other kinds every number is taken, even
// one out of range.
bool TTabExportColumns::Takes(int number) const {
    const TExportSource& source = *FSettings.Source;
    const TField* field = nullptr;
    bool visible = true;
    if (source.Kind == esDataSet) {
        if (number < 0 || number >= source.ColumnCount()) return false;
        field = &source.DataSet->Fields(number);
    } else if (source.Kind == esDBGrid) {
        if (number < 0 || number >= source.ColumnCount()) return false;
        field = source.DBGrid->ColumnField(number);
        // A DB grid column has its own visibility besides its field's.
        visible = source.DBGrid->Column(number).Visible;
    } else {
        return true;
    }
    // A column without a field is dropped, and so is a blob field unless IncludeBlobs is set.
    if (!field || (field->IsBlob() && !FSettings.IncludeBlobs)) return false;
    return !FSettings.OnlyVisibleFields || (visible && field->Visible);
}

// Previous columns are dropped first; with a null source the model stays empty but the settings
// are kept.
void TTabExportColumns::Fill(const TColumnSettings& settings) {
    FSettings = settings;
    FItems.clear();
    TExportSource* source = FSettings.Source;
    if (!source) return;
    const int columnCount = source->ColumnCount();
    std::vector<int> numbers;
    // A non-empty ExportedFields list decides the column order; a line matching nothing is dropped
    // and a repeated line gives a repeated column.
    if (FSettings.ExportedFields && FSettings.ExportedFields->Count() > 0) {
        for (int i = 0; i < FSettings.ExportedFields->Count(); ++i) {
            const std::string& line = FSettings.ExportedFields->Strings(i);
            int n = -1;
            switch (source->Kind) {
            case esDataSet:
                // A name the data set does not have fails the export.
                if (source->DataSet && source->DataSet->Active()) n = source->DataSet->FieldByName(line).Index();
                // With OnlyVisibleFields, an invisible field named in the list is dropped.
                if (n >= 0 && FSettings.OnlyVisibleFields && !source->DataSet->Fields(n).Visible) n = -1;
                break;
            case esListView:
                // The last column of that caption.
                for (int c = 0; c < columnCount; ++c)
                    if (cb::rtl::SameText(source->ListView->ColumnCaption(c), line)) n = c;
                break;
            case esDBGrid:
                for (int c = 0; c < columnCount; ++c) {
                    const TField* field = source->DBGrid->ColumnField(c);
                    // The last matching grid column that Takes accepts wins.
                    if (field && cb::rtl::SameText(field->FieldName(), line) && Takes(c)) n = c;
                }
                break;
            case esStringGrid:
                // String-grid lines are column numbers, e.g. " 3 " selects column 3; text that is
                // not a number or is out of range is dropped.
                if (!cb::rtl::TryStrToInt(cb::rtl::Trim(line), n) || n < 0 || n >= columnCount) n = -1;
                break;
            case esCustom:
                if (source->CustomSource) n = source->CustomSource->Columns().IndexOfName(line);
                break;
            }
            if (n >= 0) numbers.push_back(n);
        }
    } else {
        // Without a list, every column Takes accepts goes out in source order.
        for (int i = 0; i < columnCount; ++i)
            if (Takes(i)) numbers.push_back(i);
    }

    // Data-set and custom widths are already in characters and are not divided, so 8 is only a
    // fallback.
    int charWidth = 8;
    if (source->Kind == esStringGrid && source->StringGrid) charWidth = CharWidth(*source->StringGrid);
    if (source->Kind == esListView && source->ListView) charWidth = source->ListView->CharWidth();
    if (source->Kind == esDBGrid && source->DBGrid) charWidth = source->DBGrid->CharWidth();

    for (int number : numbers) {
        TTabExportColumn c;
        c.Number = number;
        std::string value;
        switch (source->Kind) {
        case esDataSet: {
            const TField& field = source->DataSet->Fields(number);
            c.Name = field.FieldName();
            c.ColType = FieldColType(&field);
            c.Caption = field.DisplayLabel();
            c.Width = field.DisplayWidth();
            break;
        }
        case esListView: {
            const TListView& view = *source->ListView;
            c.Name = view.ColumnCaption(number);
            c.ColType = FSettings.AutoCalcStrType ? GuessType(number) : ectString;
            c.Caption = c.Name;
            // Pixels to characters, e.g. 100 pixels at 8 per character gives 12.
            c.Width = view.ColumnWidth(number) / charWidth;
            break;
        }
        case esDBGrid: {
            const TField* field = source->DBGrid->ColumnField(number);
            // Without a field, the name falls back to the grid column's FieldName.
            c.Name = field ? field->FieldName() : source->DBGrid->Column(number).FieldName;
            c.ColType = FieldColType(field);
            c.Caption = source->DBGrid->ColumnTitle(number);
            c.Width = source->DBGrid->ColumnWidth(number) / charWidth;
            break;
        }
        case esStringGrid: {
            const auto& grid = *source->StringGrid;
            // The number is the name, so the override lists key string-grid columns by number,
            // e.g. "2=Total".
            c.Name = std::to_string(number);
            c.ColType = FSettings.AutoCalcStrType ? GuessType(number) : ectString;
            // A caption row outside the grid's rows gives a caption such as "ColNo_2".
            if (FSettings.CaptionRow >= 0 && FSettings.CaptionRow < grid.RowCount())
                c.Caption = grid.Cells(number, FSettings.CaptionRow);
            else
                c.Caption = "ColNo_" + std::to_string(number);
            c.Width = grid.ColWidths(number) / charWidth;
            break;
        }
        case esCustom: {
            auto& column = source->CustomSource->Columns().Items(number);
            c.Name = column.ColumnName();
            c.ColType = column.ColumnType;
            c.Caption = column.Caption;
            c.Width = column.Width;
            c.Length = std::clamp(column.Size, 0, 254);
            break;
        }
        }
        // Overrides are looked up by Name and replace whatever the source gave.
        if (Override(FSettings.Captions, c.Name, value)) c.Caption = value;
        // A width text that does not parse gives 0.
        if (Override(FSettings.ColumnsWidth, c.Name, value)) c.Width = cb::rtl::StrToIntDef(cb::rtl::Trim(value), 0);
        // The clamp runs after the override, so source and user widths both stay within 0 ..
        // kMaxColumnWidth.
        c.Width = std::clamp(c.Width, 0, kMaxColumnWidth);
        // Length overrides apply only to string-grid and list-view columns; an unparsable value
        // gives 254, and every value is clamped to 0 .. 254.
        if ((source->Kind == esStringGrid || source->Kind == esListView) &&
            Override(FSettings.ColumnsLength, c.Name, value))
            c.Length = std::clamp(cb::rtl::StrToIntDef(cb::rtl::Trim(value), 254), 0, 254);
        // Default formats need a formats object; boolean, string and unknown columns get none.
        if (const TTabExportFormats* f = FSettings.Formats) {
            switch (c.ColType) {
            case ectFloat:
                c.Format = f->FloatFormat();
                break;
            case ectCurrency:
                c.Format = f->CurrencyFormat();
                break;
            case ectDate:
                c.Format = f->DateFormat();
                break;
            case ectTime:
                c.Format = f->TimeFormat();
                break;
            case ectDateTime:
                c.Format = f->DateTimeFormat();
                break;
            case ectInteger:
            case ectBigint:
                c.Format = f->IntegerFormat();
                break;
            default:
                break;
            }
        }
        if (Override(FSettings.UserFormats, c.Name, value)) c.Format = value;
        // Alignment is set only when the owner has an alignment list; otherwise ColAlign keeps its
        // default, ecaLeft.
        if (FSettings.ColumnsAlign) {
            if (Override(FSettings.ColumnsAlign, c.Name, value)) {
                // Only the first letter counts, in any case: "center" centres, "r" right-aligns,
                // anything else or empty aligns left.
                std::string upper = cb::rtl::UpperCase(value);
                c.ColAlign = upper.empty()     ? ecaLeft
                             : upper[0] == 'C' ? ecaCenter
                             : upper[0] == 'R' ? ecaRight
                                               : ecaLeft;
            } else {
                // A column not in the list: numbers right, booleans centred, everything else left.
                switch (c.ColType) {
                case ectInteger:
                case ectBigint:
                case ectFloat:
                case ectCurrency:
                    c.ColAlign = ecaRight;
                    break;
                case ectBoolean:
                    c.ColAlign = ecaCenter;
                    break;
                default:
                    c.ColAlign = ecaLeft;
                    break;
                }
            }
        }
        FItems.push_back(std::move(c));
    }
}

// Widths only grow: each becomes the largest of its current width, its caption's length and every
// exported value's length as counted by Utf8Length, with each length capped at kMaxColumnWidth.
void TTabExportColumns::AutoCalcColWidth() {
    auto widen = [](TTabExportColumn& c, const std::string& text) {
        c.Width = std::max(c.Width, int(std::min<size_t>(Utf8Length(text), kMaxColumnWidth)));
    };
    for (auto& c : FItems) widen(c, c.Caption);
    TExportSource* source = FSettings.Source;
    if (!source) return;
    // The guard returns the source to this bookmark and frees it on every exit, an exception
    // included.
    const int bookmark = source->GetBookmark();
    auto restore = cb::rtl::OnScopeExit([&] {
        source->GotoBookmark(bookmark);
        source->FreeBookmark(bookmark);
    });
    source->First();
    FRecordCounter = 0;
    // The owner's OnSkippedRecord handler is detached so this pass does not fire it; the second
    // guard puts it back.
    auto skipped = std::exchange(source->OnSkippedRecord, nullptr);
    auto events = cb::rtl::OnScopeExit([&] { source->OnSkippedRecord = std::move(skipped); });
    source->Skip(FRecordCounter, FSettings.SkipRecCount);
    // Skip may advance the counter, so it is reset before counting the measured records.
    FRecordCounter = 0;
    // Stops at the source's end, or after ExportRecCount records when that is positive.
    while (!source->Eof(FSettings.SkipRecCount, FSettings.ExportRecCount, FRecordCounter) &&
           (FSettings.ExportRecCount <= 0 || FRecordCounter < FSettings.ExportRecCount)) {
        for (auto& c : FItems) widen(c, source->Value(c.Number, FSettings.SkipRecCount, FRecordCounter));
        source->Next(FRecordCounter);
    }
}

// No source or an index out of range reads as not null; Number maps the column to its source
// column.
bool TTabExportColumns::IsColumnNull(int index) const {
    if (!FSettings.Source || index < 0 || index >= Count()) return false;
    return FSettings.Source->IsNull(FItems[size_t(index)].Number);
}

// Case-insensitive; the first match wins and -1 means none.
int TTabExportColumns::IndexOfName(const std::string& name) const {
    for (size_t i = 0; i < FItems.size(); ++i)
        if (cb::rtl::SameText(FItems[i].Name, name)) return int(i);
    return -1;
}

void TTabExportColumns::ClearTags() {
    for (auto& c : FItems) c.Tag = 0;
}

}  // namespace cb::tabexport
