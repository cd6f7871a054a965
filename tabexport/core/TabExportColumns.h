#pragma once
// The column model of an export: which source columns go out, in which
// order, with their names, types, captions, widths, alignments and formats.
#include "tabexport/core/ExportSource.h"
#include "tabexport/core/TabExportTypes.h"

#include "platform/rtl/StringList.h"

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace cb::tabexport {

class TTabExportFormats;

// What the model's owner offers; a null list is a setting the owner does
// not have.
struct TColumnSettings {
    const cb::rtl::TStringList* ExportedFields = nullptr;  // owner: its exporter's own, which frees the columns
    TExportSource* Source = nullptr;                       // owner: its exporter's own, which frees the columns
    // Data-set and DB-grid sources: leave out invisible fields; take blob fields.
    bool OnlyVisibleFields = false;
    bool IncludeBlobs = false;
    bool AutoCalcStrType = false;
    int CaptionRow = -1;
    const TTabExportFormats* Formats = nullptr;           // owner: its exporter's own, which frees the columns
    const cb::rtl::TStringList* UserFormats = nullptr;    // owner: its exporter's own, which frees the columns
    const cb::rtl::TStringList* ColumnsWidth = nullptr;   // owner: its exporter's own, which frees the columns
    const cb::rtl::TStringList* Captions = nullptr;       // owner: its exporter's own, which frees the columns
    const cb::rtl::TStringList* ColumnsAlign = nullptr;   // owner: its exporter's own, which frees the columns
    const cb::rtl::TStringList* ColumnsLength = nullptr;  // owner: its exporter's own, which frees the columns
    int SkipRecCount = 0;
    int ExportRecCount = 0;
};

// A column's type by its field's type (ectUnknown without a field).
TTabExportColType FieldColType(const TField* field);
TTabExportColType FieldTypeColType(TFieldType type);

// Columns are at most this many characters wide.
constexpr int kMaxColumnWidth = 32767;

struct TTabExportColumn {
    int Number = 0;
    TTabExportColType ColType = ectString;
    std::string Name;
    std::string Caption;
    int Width = 0;  // characters
    TTabExportColAlign ColAlign = ecaLeft;
    std::string Format;
    int Tag = 0;
    int Length = 254;  // text length limit
};

class TTabExportColumns {
public:
    // Text transform of the owning export (its EscapeText).
    std::function<std::string(const std::string&)> ValueTransform;

    // Rebuilds the model from the source.
    void Fill(const TColumnSettings& settings);
    // Widens every column to its caption and its longest raw text.
    void AutoCalcColWidth();

    int Count() const { return int(FItems.size()); }
    // An index outside 0 .. Count()-1 throws EListError.
    TTabExportColumn& GetColumn(int index);
    const TTabExportColumn& GetColumn(int index) const;
    int IndexOfName(const std::string& name) const;
    void ClearTags();
    void Clear() { FItems.clear(); }
    // Whether the column's field (of a data set or a DB grid) is null in
    // the current record; other sources have no nulls.
    bool IsColumnNull(int index) const;
    const TColumnSettings& Settings() const { return FSettings; }
    int RecordCounter() const { return FRecordCounter; }

private:
    TTabExportColType GuessType(int number);
    // Whether the source's column number goes out (blobs, visibility).
    bool Takes(int number) const;
    TColumnSettings FSettings;
    std::vector<TTabExportColumn> FItems;
    int FRecordCounter = 0;
};

}  // namespace cb::tabexport
