#pragma once
// The walk over a row source: one small object per export that names the
// source and moves through its records. The position lives in the source
// (a data set's cursor, the grid's current row, the custom source's record
// number); the caller keeps the record counter, which is the list view's
// position. A string grid's walk keeps its own row as well: the grid's
// current row follows it where the grid lets it (it refuses a fixed footer
// row, for one), and every row is read once.
#include "grid/BaseGrid.h"
#include "platform/rtl/ObjectRef.h"
#include "tabexport/core/CustomSource.h"
#include "tabexport/core/DBGrid.h"
#include "tabexport/core/DataSet.h"
#include "tabexport/core/ListView.h"
#include "tabexport/core/TabExportTypes.h"

#include <QPointer>

#include <functional>
#include <string>

namespace cb::tabexport {

// On the reference base: its skip handler is its exporter's, which waits
// when freed in a call, and takes it along.
class TExportSource : public cb::rtl::TReferencedObject {
public:
    TTabExportSource Kind = esStringGrid;
    // The five references, of which Kind selects one; none is owned, and
    // each is null once its object goes.
    QPointer<TDataSet> DataSet;
    QPointer<TListView> ListView;
    QPointer<TDBGrid> DBGrid;
    QPointer<cb::grid::TBaseGrid> StringGrid;
    cb::rtl::TObjectRef<TqeCustomSource> CustomSource;
    // Fired by Skip with the number of records skipped so far.
    std::function<void(int recNo)> OnSkippedRecord;
    // Whether the string grid's current row follows the walk (a walk that
    // only reads the records again leaves the grid where it is).
    bool MovesGrid = true;

    std::string Name() const { return ExportSourceName(Kind); }
    // Throws "Export source (%s) is not assigned"; a DB grid needs its data
    // source and that source's data set too.
    void Check() const;
    bool IsAssigned() const;
    // The control or data set walked went (or waits to be deleted) since it
    // was checked: a handler freed it. A custom source's own handler may free
    // it to end the walk, so that one never counts as gone.
    bool Went() const;
    // A data set (of its own or a DB grid's) is open; the others always are.
    bool IsActive() const;
    bool IsEmpty() const;
    // Columns the source has.
    int ColumnCount() const;
    // The data set walked: DataSet, or the DB grid's; null for the others.
    TDataSet* WalkedDataSet() const;
    // Whether the value of column number is null in the current record:
    // only a data set's field (of its own or a DB grid's) can be.
    bool IsNull(int number) const;

    // Forgets the walk's own row: the next read is at the grid's current row.
    void Restart() {
        FAtEnd = false;
        FRow = -1;
    }
    void First();
    void Next(int& counter);
    // Skips count records (none past the source's last), firing
    // OnSkippedRecord after each.
    void Skip(int& counter, int count);
    bool Eof(int skipRecCount, int exportRecCount, int counter) const;
    // Raw text of column number in the current record.
    std::string Value(int number, int skipRecCount, int counter) const;
    // The number of data records the source holds, -1 when unknown.
    int KnownRecordCount() const;

    int GetBookmark() const;
    void GotoBookmark(int bookmark);
    void FreeBookmark(int bookmark);

private:
    // No record follows to move to (a skip stops there).
    bool Exhausted(int counter) const;
    // The string grid's row being read: the walk's own, else the grid's current row.
    int GridRow() const;
    void MoveGridRow(int row);

    bool FAtEnd = false;  // a string-grid step found no row to move to
    int FRow = -1;        // -1: the grid's current row
};

// Keeps a source's controls from following the walk while it lives: a data
// set's controls are disabled, a list view's items locked for update. Ends
// on the objects it began on, also when the references change meanwhile.
class TSourceControlsLock {
public:
    explicit TSourceControlsLock(const TExportSource& source);
    ~TSourceControlsLock();
    TSourceControlsLock(const TSourceControlsLock&) = delete;
    TSourceControlsLock& operator=(const TSourceControlsLock&) = delete;

private:
    QPointer<TDataSet> FDataSet;
    QPointer<TListView> FListView;
};

}  // namespace cb::tabexport
