#pragma once
// TDataSet: the records of one query over a connection of Qt's SQL module,
// walked with a cursor: First, Next, Eof, each field of the current record
// as text, bookmarks that come back to a record, and controls (a DB grid
// through a TDataSource) that stop following the cursor while an export
// walks it. The records a query gives are read as the cursor reaches them
// and kept, so a bookmark can go back; a DB grid reads any record without
// moving the cursor.
#include "platform/rtl/Exception.h"

#include <QObject>
#include <QPointer>

#include <memory>
#include <string>
#include <vector>

class QSqlQuery;
class QVariant;

namespace cb::tabexport {

// A failure of the data set or of its database, with the driver's text.
class EDatabaseError : public cb::rtl::Exception {
public:
    using cb::rtl::Exception::Exception;
};

enum TFieldType {
    ftUnknown,
    ftString,
    ftWideString,
    ftMemo,
    ftBlob,
    ftSmallint,
    ftInteger,
    ftWord,
    ftAutoInc,
    ftLargeint,
    ftBoolean,
    ftFloat,
    ftBCD,
    ftCurrency,
    ftDate,
    ftTime,
    ftDateTime,
    ftTimeStamp
};

class TDataSet;

// One column of a data set's records.
class TField {
public:
    TField(TDataSet* dataSet, int index, std::string name, TFieldType type);

    const std::string& FieldName() const { return FFieldName; }
    int Index() const { return FIndex; }
    TFieldType DataType() const { return FDataType; }
    bool IsBlob() const { return FDataType == ftBlob; }
    // The caption shown for the field: the field's name until one is set.
    std::string DisplayLabel() const { return FDisplayLabel.empty() ? FFieldName : FDisplayLabel; }
    void SetDisplayLabel(std::string label) { FDisplayLabel = std::move(label); }
    // Characters the field's values take, held to 0 .. 32767.
    int DisplayWidth() const { return FDisplayWidth; }
    void SetDisplayWidth(int width);
    bool Visible = true;

    // The value in the current record: null, and as text (empty for null;
    // numbers and dates in the locale's notation, booleans True and False).
    bool IsNull() const;
    std::string AsString() const;
    TDataSet* DataSet() const { return FDataSet; }

private:
    TDataSet* FDataSet;  // owner
    int FIndex;
    std::string FFieldName;
    TFieldType FDataType;
    std::string FDisplayLabel;
    int FDisplayWidth = 10;
};

// A remembered record; -1 is none.
using TBookmark = int;

class TDataSet : public QObject {
    Q_OBJECT

public:
    explicit TDataSet(QObject* parent = nullptr);
    ~TDataSet() override;

    // The connection of Qt's SQL module the query runs on (by its name) and
    // the query; set while the data set is closed.
    std::string ConnectionName;
    std::string SQL;

    // Runs the query and puts the cursor on its first record. A query that
    // fails throws EDatabaseError with the database's text, as does a
    // statement that gives no records (an UPDATE). Opening an open data set
    // does nothing.
    void Open();
    void Close();
    bool Active() const { return FQuery != nullptr; }

    // Fields of the open query, in its order. Fields() throws EListError
    // outside 0 .. FieldCount()-1; FieldByName throws "Field 'name' not
    // found" (names compared without regard to case).
    int FieldCount() const { return int(FFields.size()); }
    TField& Fields(int index) const;
    TField* FindField(const std::string& name) const;
    TField& FieldByName(const std::string& name) const;

    // The cursor. Next on the last record sets Eof and stays there. Each
    // throws "Cannot perform this operation on a closed dataset" when closed.
    void First();
    void Next();
    bool Eof() const { return FEof; }
    bool Bof() const { return FBof; }
    bool IsEmpty() const;
    // The current record's index from 0 (-1 on an empty or closed data set).
    int RecNo() const { return FRecNo; }
    // The records the query gives (reads them all).
    int RecordCount() const;

    TBookmark GetBookmark() const;
    // Back to a remembered record; one the query does not have throws
    // "Record not found".
    void GotoBookmark(TBookmark bookmark);
    void FreeBookmark(TBookmark) {}

    // While disabled (counted: each Disable needs its Enable) the controls
    // are not told of the cursor's moves; the last Enable tells them once
    // that the data changed.
    void DisableControls();
    void EnableControls();
    bool ControlsDisabled() const { return FDisabled > 0; }

    // A field's value in any record, without moving the cursor (for the
    // controls that show the records).
    std::string FieldText(int record, int field) const;
    bool FieldIsNull(int record, int field) const;

signals:
    // Opened, closed, or the controls enabled again: show the records anew.
    void DataChanged();
    // The cursor moved to another record.
    void RecordChanged();

private:
    void CheckActive() const;
    // The query on that record; false when it has none.
    bool Seek(int record) const;
    QVariant Value(int record, int field) const;
    void Moved();

    std::unique_ptr<QSqlQuery> FQuery;
    std::vector<std::unique_ptr<TField>> FFields;
    int FRecNo = -1;
    bool FEof = true;
    bool FBof = true;
    int FDisabled = 0;
};

// The link between a data set and the controls that show it.
class TDataSource : public QObject {
    Q_OBJECT

public:
    explicit TDataSource(QObject* parent = nullptr) : QObject(parent) {}
    TDataSet* DataSet() const { return FDataSet; }
    void SetDataSet(TDataSet* dataSet);

signals:
    void DataSetChanged();

private:
    QPointer<TDataSet> FDataSet;
};

}  // namespace cb::tabexport
