#pragma once
// The row of the current record: one cell per column, each turning its raw
// text into the text a writer puts out.
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace cb::tabexport {

class TTabExportColumns;
class TTabExportFormats;
class TTabExportRow;

class TTabExportCol {
public:
    TTabExportCol(TTabExportRow* row, std::string name, int columnIndex);

    const std::string& Name() const { return FName; }
    int ColumnIndex() const { return FColumnIndex; }
    // The raw text of the current record.
    const std::string& RawValue() const { return FRaw; }
    void SetRawValue(std::string value);
    // The last output form (the raw text until GetExportedValue ran).
    const std::string& Value() const { return FValue; }
    // The text a writer puts out: null text, or the raw text formatted by
    // the column's type, then passed through the export's cell hook. Always
    // computed from the raw text, so calling it twice gives the same result.
    std::string GetExportedValue(bool applyFormat);

private:
    TTabExportRow* FRow;  // owner
    std::string FName;
    int FColumnIndex;
    std::string FRaw;
    std::string FValue;
};

class TTabExportRow {
public:
    TTabExportRow(TTabExportColumns* columns, const TTabExportFormats* formats)
        : FColumns(columns), FFormats(formats) {}

    // The export's per-cell hook (its GetColData).
    std::function<void(TTabExportCol& col, std::string& text)> CellHook;

    void AddCol(const std::string& name, int position);
    // Sorts the name index; call after the last AddCol.
    void SortIndex();
    // The cell of that name (case ignored) gets the text, control
    // characters and trailing blanks removed; leading blanks are kept
    // (indented captions). Unknown names are ignored.
    void SetValue(const std::string& name, const std::string& text);
    void SetValueAt(int index, const std::string& text);
    int Count() const { return int(FCols.size()); }
    // An index outside 0 .. Count()-1 throws EListError (and deletes nothing).
    TTabExportCol& GetCol(int index);
    int IndexOfName(const std::string& name) const;
    void Clear();
    void DeleteCol(int index);

    TTabExportColumns* Columns() const { return FColumns; }
    const TTabExportFormats* Formats() const { return FFormats; }
    void SetFormats(const TTabExportFormats* formats) { FFormats = formats; }

    // Cell text as SetValue stores it.
    static std::string CleanText(const std::string& text);

private:
    TTabExportColumns* FColumns;        // owner: the exporter's, freed after the row
    const TTabExportFormats* FFormats;  // owner: the exporter's, freed after the row
    std::vector<std::unique_ptr<TTabExportCol>> FCols;
    std::vector<int> FIndex;  // positions sorted by name, case ignored
};

}  // namespace cb::tabexport
