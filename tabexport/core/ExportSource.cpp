/*
 * Gives an exporter one way to walk five kinds of source, chosen by Kind: a data set, a DB grid's
 * data set, a list view, a string grid, or a custom source. A walk runs First, then Skip, then
 * Value for each column and Next, until Eof. The counter Next raises is the position of a list
 * view's item and the limit on a string grid's rows. Bookmarks bring the source back to where it
 * stood, and TSourceControlsLock stops the controls following the walk while it runs.
 */
#include "tabexport/core/ExportSource.h"

#include "grid/BaseGrid.h"
#include "platform/desktop/FreeableWidget.h"
#include "tabexport/core/CustomSource.h"

#include <algorithm>

namespace cb::tabexport {

namespace {

// Records left after the skip, at most exportRecCount when that is above 0.
long long RecordsToWalk(long long records, int skipRecCount, int exportRecCount) {
    // Negative skips count as 0 and the result is never below 0: 10 records, skip 3, export 5 give
    // 5; skip 12 gives 0.
    long long n = std::max<long long>(records - std::max(skipRecCount, 0), 0);
    // An exportRecCount of 0 or less sets no limit.
    if (exportRecCount > 0) n = std::min<long long>(exportRecCount, n);
    return n;
}

}  // namespace

std::string ExportSourceName(TTabExportSource kind) {
    switch (kind) {
    case esDataSet:
        return "DataSet";
    case esListView:
        return "ListView";
    case esDBGrid:
        return "DBGrid";
    case esStringGrid:
        return "StringGrid";
    case esCustom:
        return "CustomSource";
    }
    return {};
}

TDataSet* TExportSource::WalkedDataSet() const {
    // A DB grid's data set is looked up through its data source at each call, so a change of
    // source takes effect at once.
    if (Kind == esDataSet) return DataSet;
    if (Kind == esDBGrid && DBGrid) return DBGrid->DataSet();
    return nullptr;
}

bool TExportSource::IsAssigned() const {
    switch (Kind) {
    case esDataSet:
        return DataSet != nullptr;
    case esListView:
        return ListView != nullptr;
    case esDBGrid:
        // A DB grid is assigned only when its data source holds a data set.
        return DBGrid && DBGrid->DataSource() && DBGrid->DataSet();
    case esStringGrid:
        return StringGrid != nullptr;
    case esCustom:
        return CustomSource != nullptr;
    }
    return false;
}

void TExportSource::Check() const {
    if (!IsAssigned()) throw ETabExportError("Export source (" + Name() + ") is not assigned");
}

bool TExportSource::Went() const {
    switch (Kind) {
    case esDataSet:
        // A QPointer reads null once its object is destroyed, so a destroyed source counts as gone
        // here too.
        return !DataSet || cb::desktop::IsGone(DataSet.data());
    case esListView:
        return !ListView || cb::desktop::IsGone(ListView.data());
    case esDBGrid:
        return !DBGrid || cb::desktop::IsGone(DBGrid.data()) || !WalkedDataSet();
    case esStringGrid:
        return !StringGrid || cb::desktop::IsGone(StringGrid.data());
    case esCustom:
        // A custom source is never gone here; exporters watch it through its TObjectRef.
        return false;
    }
    return false;
}

bool TExportSource::IsActive() const {
    if (Kind == esDataSet || Kind == esDBGrid) {
        const TDataSet* set = WalkedDataSet();
        return set && set->Active();
    }
    // Kinds other than data sets have no open state and count as active.
    return true;
}

bool TExportSource::IsEmpty() const {
    switch (Kind) {
    case esDataSet:
    case esDBGrid: {
        const TDataSet* set = WalkedDataSet();
        return !set || !set->Active() || set->IsEmpty();
    }
    case esListView:
        return !ListView || ListView->ItemCount() == 0;
    case esStringGrid:
        // A grid of only fixed rows has no records: with 1 fixed row, RowCount 1 is empty.
        return !StringGrid || StringGrid->RowCount() <= StringGrid->FixedRows();
    // A custom source without a record handler yields nothing.
    case esCustom:
        return !CustomSource || !CustomSource->OnGetNextRecord;
    }
    return true;
}

int TExportSource::ColumnCount() const {
    switch (Kind) {
    case esDataSet:
        return DataSet && DataSet->Active() ? DataSet->FieldCount() : 0;
    case esListView:
        return ListView ? ListView->ColumnCount() : 0;
    case esDBGrid:
        return DBGrid ? DBGrid->ColumnCount() : 0;
    case esStringGrid:
        return StringGrid ? StringGrid->ColCount() : 0;
    case esCustom:
        return CustomSource ? CustomSource->Columns().Count() : 0;
    }
    return 0;
}

bool TExportSource::IsNull(int number) const {
    const TDataSet* set = WalkedDataSet();
    if (!set || !set->Active() || set->RecNo() < 0) return false;
    if (Kind == esDataSet) return number >= 0 && number < set->FieldCount() && set->Fields(number).IsNull();
    // Only a DB grid gets here: WalkedDataSet gives a data set only for the two data-set kinds,
    // and for esDBGrid only when the grid is there.
    if (number < 0 || number >= DBGrid->ColumnCount()) return false;
    const TField* field = DBGrid->ColumnField(number);
    return field && field->IsNull();
}

int TExportSource::GridRow() const {
    // Until MoveGridRow has recorded a row (FRow below 0), the grid's own current row is used.
    return FRow >= 0 ? FRow : StringGrid->Row();
}

void TExportSource::MoveGridRow(int row) {
    FRow = row;
    // The grid may refuse the row (a fixed one); the walk reads it all the same.
    if (MovesGrid) StringGrid->SetRow(row);
}

void TExportSource::First() {
    FAtEnd = false;
    switch (Kind) {
    case esDataSet:
    case esDBGrid:
        if (TDataSet* set = WalkedDataSet(); set && set->Active()) set->First();
        break;
    case esListView:
        // Focusing the item only shows the position; Value finds items by the counter.
        if (ListView && ListView->ItemCount() > 0) ListView->SetItemFocused(0);
        break;
    case esStringGrid:
        // The walk starts on the first row below the fixed rows; a grid of only fixed rows is left
        // as it is.
        if (StringGrid && StringGrid->FixedRows() < StringGrid->RowCount()) MoveGridRow(StringGrid->FixedRows());
        break;
    case esCustom:
        if (CustomSource) CustomSource->First();
        break;
    }
}

void TExportSource::Next(int& counter) {
    // The counter rises for every kind, even when a data set is already at its end.
    ++counter;
    switch (Kind) {
    case esDataSet:
    case esDBGrid:
        if (TDataSet* set = WalkedDataSet(); set && set->Active()) set->Next();
        break;
    case esListView:
        break;  // the counter is the position
    case esStringGrid:
        if (!StringGrid) break;
        // With RowCount 5, the walk moves up to row 4; the next call only sets FAtEnd.
        if (GridRow() < StringGrid->RowCount() - 1)
            MoveGridRow(GridRow() + 1);
        else
            FAtEnd = true;  // on the last row the walk ends
        break;
    case esCustom:
        if (CustomSource) CustomSource->Next();
        break;
    }
}

bool TExportSource::Exhausted(int counter) const {
    switch (Kind) {
    case esDataSet:
    case esDBGrid: {
        const TDataSet* set = WalkedDataSet();
        return !set || !set->Active() || set->Eof();
    }
    case esListView:
        return !ListView || counter >= ListView->ItemCount();
    case esStringGrid:
        return !StringGrid || FAtEnd;
    case esCustom:
        // Without OnGetNextRecord the source's Next would count records forever, so such a source
        // is exhausted at once.
        return !CustomSource || CustomSource->Eof() || !CustomSource->OnGetNextRecord;
    }
    return true;
}

void TExportSource::Skip(int& counter, int count) {
    // Stops early once the source runs out; each skipped record is reported with the counter as it
    // stands after the step.
    for (int i = 0; i < count && !Exhausted(counter); ++i) {
        Next(counter);
        if (OnSkippedRecord) OnSkippedRecord(counter);
    }
}

bool TExportSource::Eof(int skipRecCount, int exportRecCount, int counter) const {
    switch (Kind) {
    case esDataSet:
    case esDBGrid: {
        const TDataSet* set = WalkedDataSet();
        return !set || !set->Active() || set->Eof();
    }
    case esListView:
        // The walk ends once the counter reaches what is left after skip and limit: 10 items, skip
        // 3, no limit end at counter 7.
        return !ListView || counter >= RecordsToWalk(ListView->ItemCount(), skipRecCount, exportRecCount);
    case esStringGrid:
        if (!StringGrid || FAtEnd) return true;
        // Fixed rows are no records: RowCount 6 with 1 fixed row gives 5 before skip and limit;
        // FAtEnd ends the walk sooner.
        return counter >= RecordsToWalk(StringGrid->RowCount() - StringGrid->FixedRows(), skipRecCount, exportRecCount);
    case esCustom:
        return !CustomSource || CustomSource->Eof() || !CustomSource->OnGetNextRecord;
    }
    return true;
}

std::string TExportSource::Value(int number, int skipRecCount, int counter) const {
    switch (Kind) {
    case esDataSet:
        if (!DataSet || !DataSet->Active() || number < 0 || number >= DataSet->FieldCount()) return {};
        return DataSet->Fields(number).AsString();
    case esDBGrid: {
        if (!DBGrid || number < 0 || number >= DBGrid->ColumnCount()) return {};
        const TField* field = DBGrid->ColumnField(number);
        return field ? field->AsString() : std::string();
    }
    case esListView: {
        if (!ListView) return {};
        // The item is skip plus counter, summed in long long so it cannot overflow; column 0 is
        // the caption and column n the subitem n-1.
        const long long item = static_cast<long long>(std::max(skipRecCount, 0)) + counter;
        if (item < 0 || item >= ListView->ItemCount() || number < 0) return {};
        return number == 0 ? ListView->ItemCaption(int(item)) : ListView->SubItem(int(item), number - 1);
    }
    case esStringGrid: {
        if (!StringGrid) return {};
        const int row = GridRow();
        if (number < 0 || number >= StringGrid->ColCount() || row < 0 || row >= StringGrid->RowCount()) return {};
        return StringGrid->Cells(number, row);
    }
    case esCustom:
        if (!CustomSource || number < 0 || number >= CustomSource->Columns().Count()) return {};
        return CustomSource->Columns().Items(number).GetValue();
    }
    return {};
}

int TExportSource::KnownRecordCount() const {
    // Only string grids and list views know their count beforehand; -1 tells the caller it is
    // unknown.
    if (Kind == esStringGrid && StringGrid) return std::max(StringGrid->RowCount() - StringGrid->FixedRows(), 0);
    if (Kind == esListView && ListView) return ListView->ItemCount();
    return -1;
}

int TExportSource::GetBookmark() const {
    switch (Kind) {
    case esDataSet:
    case esDBGrid: {
        const TDataSet* set = WalkedDataSet();
        return set && set->Active() ? set->GetBookmark() : -1;
    }
    case esListView:
        // No selection, a negative index, is kept as item 0.
        return ListView ? std::max(ListView->Selected(), 0) : 0;
    case esStringGrid:
        return StringGrid ? GridRow() : 0;
    case esCustom:
        return CustomSource ? CustomSource->RecNo() : 0;
    }
    return 0;
}

void TExportSource::GotoBookmark(int bookmark) {
    // Going back clears the end flag, so a string grid can be walked again.
    FAtEnd = false;
    switch (Kind) {
    case esDataSet:
    case esDBGrid:
        // An empty data set's bookmark is no record: nothing to go back to.
        if (TDataSet* set = WalkedDataSet(); set && set->Active() && bookmark >= 0) set->GotoBookmark(bookmark);
        break;
    case esListView:
        if (ListView && bookmark >= 0 && bookmark < ListView->ItemCount()) ListView->SetItemFocused(bookmark);
        break;
    case esStringGrid:
        if (StringGrid && bookmark >= 0 && bookmark < StringGrid->RowCount()) MoveGridRow(bookmark);
        break;
    case esCustom:
        // A custom source takes any record number without a check.
        if (CustomSource) CustomSource->GoTo(bookmark);
        break;
    }
}

void TExportSource::FreeBookmark(int bookmark) {
    // Only data sets have bookmarks to free; the other kinds return plain positions.
    if (TDataSet* set = WalkedDataSet()) set->FreeBookmark(bookmark);
}

// The lock picks its object by kind when built and the destructor undoes only what it began.
TSourceControlsLock::TSourceControlsLock(const TExportSource& source) {
    if (source.Kind == esDataSet || source.Kind == esDBGrid) {
        FDataSet = source.WalkedDataSet();
        // DisableControls is counted, so locks on one data set can nest.
        if (FDataSet) FDataSet->DisableControls();
    } else if (source.Kind == esListView) {
        FListView = source.ListView;
        if (FListView) FListView->BeginUpdate();
    }
}

TSourceControlsLock::~TSourceControlsLock() {
    if (FDataSet) FDataSet->EnableControls();
    if (FListView) FListView->EndUpdate();
}

}  // namespace cb::tabexport
