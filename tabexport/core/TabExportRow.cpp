/*
 * Holds the cells of one exported record and turns each cell's raw text into the text a writer
 * puts out. A row owns its cells and keeps a second vector of their positions sorted by name, case
 * ignored, so a name is found by binary search; SortIndex must run after the last AddCol before
 * any lookup by name. Text comes in through SetValue or SetValueAt, which clean it, and goes out
 * through GetExportedValue, which uses the row's columns, formats and cell hook.
 */
#include "tabexport/core/TabExportRow.h"

#include "platform/rtl/Exception.h"
#include "platform/rtl/Strings.h"
#include "tabexport/core/TabExportColumns.h"
#include "tabexport/core/TabExportFormats.h"
#include "tabexport/core/ValueFormat.h"

#include <algorithm>

namespace cb::tabexport {

TTabExportCol::TTabExportCol(TTabExportRow* row, std::string name, int columnIndex)
    : FRow(row), FName(cb::rtl::Trim(name)), FColumnIndex(columnIndex) {}

void TTabExportCol::SetRawValue(std::string value) {
    FRaw = std::move(value);
    FValue = FRaw;
}

std::string TTabExportCol::GetExportedValue(bool applyFormat) {
    TTabExportColumns* columns = FRow->Columns();
    // A cell whose position lies outside the row's columns, or a row with no columns, skips both
    // null text and formatting and gives its raw text.
    bool known = columns && FColumnIndex >= 0 && FColumnIndex < columns->Count();
    auto escape = [&](const std::string& s) {
        return columns && columns->ValueTransform ? columns->ValueTransform(s) : s;
    };
    if (known && columns->IsColumnNull(FColumnIndex)) {
        // Null text comes from the formats, or is empty when there are none, and still goes
        // through the value transform.
        FValue = escape(FRow->Formats() ? FRow->Formats()->NullString() : std::string());
    } else if (applyFormat && known) {
        const TTabExportColumn& c = columns->GetColumn(FColumnIndex);
        std::string formatted = FormatExportValue(FRaw, c.Format, c.ColType);
        // Boolean and unknown types skip the value transform, while every other formatted type
        // goes through it.
        FValue = (c.ColType == ectBoolean || c.ColType == ectUnknown) ? formatted : escape(formatted);
    } else {
        FValue = FRaw;
    }
    std::string result = FValue;
    // The hook edits a copy, so Value() keeps the text as it was before the hook ran.
    if (FRow->CellHook) FRow->CellHook(*this, result);
    return result;
}

std::string TTabExportRow::CleanText(const std::string& text) {
    // Control characters go from both ends and blanks from the end; line
    // breaks and tabs inside stay (the writers show them as their format
    // can). Leading blanks stay: they indent a pivot grid's captions.
    auto control = [](char c) { return static_cast<unsigned char>(c) < ' '; };
    // Example: "\t  ab \r\n" loses the tab at the front and the line break and blank at the end,
    // giving "  ab".
    size_t first = 0, last = text.size();
    while (first < last && control(text[first])) ++first;
    while (last > first && (control(text[last - 1]) || text[last - 1] == ' ')) --last;
    return text.substr(first, last - first);
}

void TTabExportRow::AddCol(const std::string& name, int position) {
    FCols.push_back(std::make_unique<TTabExportCol>(this, name, position));
    // The new position goes to the end of the name index unsorted, so lookups by name only work
    // after SortIndex.
    FIndex.push_back(int(FCols.size()) - 1);
}

void TTabExportRow::SortIndex() {
    // Stable, so cells with the same name keep the order they were added in, and IndexOfName,
    // which takes the lower bound, finds the first of them.
    std::stable_sort(FIndex.begin(), FIndex.end(), [&](int a, int b) {
        return cb::rtl::CompareText(FCols[size_t(a)]->Name(), FCols[size_t(b)]->Name()) < 0;
    });
}

int TTabExportRow::IndexOfName(const std::string& name) const {
    auto it = std::lower_bound(FIndex.begin(), FIndex.end(), name, [&](int i, const std::string& n) {
        return cb::rtl::CompareText(FCols[size_t(i)]->Name(), n) < 0;
    });
    if (it == FIndex.end() || !cb::rtl::SameText(FCols[size_t(*it)]->Name(), name)) return -1;
    return *it;
}

void TTabExportRow::SetValue(const std::string& name, const std::string& text) {
    int i = IndexOfName(name);
    if (i >= 0) SetValueAt(i, text);
}

namespace {

void CheckIndex(int index, size_t count) {
    if (index < 0 || size_t(index) >= count)
        throw cb::rtl::EListError("List index out of bounds (" + std::to_string(index) + ")");
}

}  // namespace

TTabExportCol& TTabExportRow::GetCol(int index) {
    CheckIndex(index, FCols.size());
    return *FCols[size_t(index)];
}

void TTabExportRow::SetValueAt(int index, const std::string& text) {
    GetCol(index).SetRawValue(CleanText(text));
}

void TTabExportRow::Clear() {
    FCols.clear();
    FIndex.clear();
}

void TTabExportRow::DeleteCol(int index) {
    CheckIndex(index, FCols.size());
    FCols.erase(FCols.begin() + index);
    FIndex.clear();
    // Every position after the erased cell shifts down by one, so the index is rebuilt from all
    // positions and sorted again.
    for (size_t i = 0; i < FCols.size(); ++i) FIndex.push_back(int(i));
    SortIndex();
}

}  // namespace cb::tabexport
