#pragma once
// The walk over a row source: one small object per export that names the
// source and moves through its records. The position lives in the source
// (the grid's current row, the custom source's record number); the caller
// keeps the record counter. A string grid's walk keeps its own row as well:
// the grid's current row follows it where the grid lets it (it refuses a
// fixed footer row, for one), and every row is read once.
#include "grid/BaseGrid.h"
#include "tabexport/core/TabExportTypes.h"

#include <QPointer>

#include <functional>
#include <string>

namespace cb::tabexport {

class TqeCustomSource;

class TExportSource {
public:
    TTabExportSource Kind = esStringGrid;
    QPointer<cb::grid::TBaseGrid> StringGrid;  // not owned: null once the grid goes
    TqeCustomSource* CustomSource = nullptr;   // owner: its user's, set by the exporter's owner
    // Fired by Skip with the number of records skipped so far.
    std::function<void(int recNo)> OnSkippedRecord;
    // Whether the string grid's current row follows the walk (a walk that
    // only reads the records again leaves the grid where it is).
    bool MovesGrid = true;

    std::string Name() const { return ExportSourceName(Kind); }
    // Throws "Export source (%s) is not assigned".
    void Check() const;
    bool IsAssigned() const;
    bool IsActive() const { return true; }
    bool IsEmpty() const;
    // Columns the source has.
    int ColumnCount() const;

    // Forgets the walk's own row: the next read is at the grid's current row.
    void Restart() {
        FAtEnd = false;
        FRow = -1;
    }
    void First();
    void Next(int& counter);
    void Skip(int& counter, int count);
    bool Eof(int skipRecCount, int exportRecCount, int counter) const;
    // Raw text of column number in the current record.
    std::string Value(int number, int skipRecCount, int counter) const;
    // The number of data records the source holds, -1 when unknown.
    int KnownRecordCount() const;

    int GetBookmark() const;
    void GotoBookmark(int bookmark);

private:
    // The string grid's row being read: the walk's own, else the grid's current row.
    int GridRow() const;
    void MoveGridRow(int row);

    bool FAtEnd = false;  // a string-grid step found no row to move to
    int FRow = -1;        // -1: the grid's current row
};

}  // namespace cb::tabexport
