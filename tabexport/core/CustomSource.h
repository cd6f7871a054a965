#pragma once
// TqeCustomSource: a row source an application feeds through two events,
// one that tells whether a record follows and one that gives a column's
// value in the current record.
#include "platform/rtl/ObjectRef.h"
#include "tabexport/core/TabExportTypes.h"

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace cb::tabexport {

class TqeCustomSource;

class TqeCustomColumn {
public:
    explicit TqeCustomColumn(TqeCustomSource* source) : FSource(source) {}

    const std::string& ColumnName() const { return FColumnName; }
    // Ignored for an empty name, the current one, or a name another column
    // of the same source has (case ignored).
    void SetColumnName(const std::string& name);

    TTabExportColType ColumnType = ectString;
    std::string Caption;
    int Width = 15;
    int Size = 15;

    // The value of this column in the source's current record; empty
    // without a value handler.
    std::string GetValue();
    TqeCustomSource* Source() const { return FSource; }

private:
    friend class TqeCustomColumns;
    TqeCustomSource* FSource;  // owner
    std::string FColumnName;
};

class TqeCustomColumns {
public:
    explicit TqeCustomColumns(TqeCustomSource* source) : FSource(source) {}
    // A new column named "Column<n>" with the smallest free n.
    TqeCustomColumn& Add();
    int Count() const { return int(FItems.size()); }
    // An index outside 0 .. Count()-1 throws EListError and changes nothing.
    TqeCustomColumn& Items(int index) const;
    void Delete(int index);
    void Clear() { FItems.clear(); }
    int IndexOfName(const std::string& name) const;

private:
    TqeCustomSource* FSource;  // owner
    std::vector<std::unique_ptr<TqeCustomColumn>> FItems;
};

// Exporters hold a source through a TObjectRef: one that goes is no longer
// walked.
class TqeCustomSource : public cb::rtl::TReferencedObject {
public:
    TqeCustomSource() : FColumns(this) {}
    TqeCustomSource(const TqeCustomSource&) = delete;
    TqeCustomSource& operator=(const TqeCustomSource&) = delete;

    TqeCustomColumns& Columns() { return FColumns; }
    TqeCustomColumn* FindColumn(const std::string& name);

    // Asked for the record RecNo whether it is the last one (Eof := true).
    std::function<void(TqeCustomSource& sender, int recNo, bool& eof)> OnGetNextRecord;
    // Gives Column's value in record RecNo.
    std::function<void(TqeCustomSource& sender, int recNo, TqeCustomColumn& column, std::string& value)>
        OnGetColumnValue;

    int RecNo() const { return FRecNo; }
    bool Eof() const { return FEof; }
    void First();
    void Next();
    // Back to record recNo, read before.
    void GoTo(int recNo) {
        FRecNo = recNo;
        FEof = false;
    }

private:
    TqeCustomColumns FColumns;
    int FRecNo = 1;
    bool FEof = false;
};

}  // namespace cb::tabexport
