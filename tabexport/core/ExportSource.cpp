#include "tabexport/core/ExportSource.h"

#include "grid/BaseGrid.h"
#include "tabexport/core/CustomSource.h"

#include <algorithm>

namespace cb::tabexport {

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

bool TExportSource::IsAssigned() const {
    switch (Kind) {
    case esStringGrid:
        return StringGrid != nullptr;
    case esCustom:
        return CustomSource != nullptr;
    default:
        return false;  // no such sources in this program
    }
}

void TExportSource::Check() const {
    if (!IsAssigned()) throw ETabExportError("Export source (" + Name() + ") is not assigned");
}

bool TExportSource::IsEmpty() const {
    switch (Kind) {
    case esStringGrid:
        return !StringGrid || StringGrid->RowCount() <= StringGrid->FixedRows();
    // A custom source without a record handler yields nothing.
    case esCustom:
        return !CustomSource || !CustomSource->OnGetNextRecord;
    default:
        return true;
    }
}

int TExportSource::ColumnCount() const {
    switch (Kind) {
    case esStringGrid:
        return StringGrid ? StringGrid->ColCount() : 0;
    case esCustom:
        return CustomSource ? CustomSource->Columns().Count() : 0;
    default:
        return 0;
    }
}

int TExportSource::GridRow() const {
    return FRow >= 0 ? FRow : StringGrid->Row();
}

void TExportSource::MoveGridRow(int row) {
    FRow = row;
    // The grid may refuse the row (a fixed one); the walk reads it all the same.
    if (MovesGrid) StringGrid->SetRow(row);
}

void TExportSource::First() {
    FAtEnd = false;
    if (Kind == esStringGrid && StringGrid) {
        if (StringGrid->FixedRows() < StringGrid->RowCount()) MoveGridRow(StringGrid->FixedRows());
    } else if (Kind == esCustom && CustomSource) {
        CustomSource->First();
    }
}

void TExportSource::Next(int& counter) {
    ++counter;
    if (Kind == esStringGrid && StringGrid) {
        if (GridRow() < StringGrid->RowCount() - 1)
            MoveGridRow(GridRow() + 1);
        else
            FAtEnd = true;  // on the last row the walk ends
    } else if (Kind == esCustom && CustomSource) {
        CustomSource->Next();
    }
}

void TExportSource::Skip(int& counter, int count) {
    for (int i = 0; i < count; ++i) {
        Next(counter);
        if (OnSkippedRecord) OnSkippedRecord(counter);
    }
}

bool TExportSource::Eof(int skipRecCount, int exportRecCount, int counter) const {
    switch (Kind) {
    case esStringGrid: {
        if (!StringGrid || FAtEnd) return true;
        int n = std::max(StringGrid->RowCount() - StringGrid->FixedRows() - skipRecCount, 0);
        if (exportRecCount > 0) n = std::min(exportRecCount, n);
        return counter >= n;
    }
    case esCustom:
        return !CustomSource || CustomSource->Eof() || !CustomSource->OnGetNextRecord;
    default:
        return true;
    }
}

std::string TExportSource::Value(int number, int, int) const {
    if (Kind == esStringGrid && StringGrid) {
        const int row = GridRow();
        if (number < 0 || number >= StringGrid->ColCount() || row < 0 || row >= StringGrid->RowCount()) return {};
        return StringGrid->Cells(number, row);
    }
    if (Kind == esCustom && CustomSource) {
        if (number < 0 || number >= CustomSource->Columns().Count()) return {};
        return CustomSource->Columns().Items(number).GetValue();
    }
    return {};
}

int TExportSource::KnownRecordCount() const {
    if (Kind == esStringGrid && StringGrid) return std::max(StringGrid->RowCount() - StringGrid->FixedRows(), 0);
    return -1;
}

int TExportSource::GetBookmark() const {
    if (Kind == esStringGrid && StringGrid) return GridRow();
    if (Kind == esCustom && CustomSource) return CustomSource->RecNo();
    return 0;
}

void TExportSource::GotoBookmark(int bookmark) {
    FAtEnd = false;
    if (Kind == esStringGrid && StringGrid && bookmark >= 0 && bookmark < StringGrid->RowCount()) MoveGridRow(bookmark);
    if (Kind == esCustom && CustomSource) CustomSource->GoTo(bookmark);
}

}  // namespace cb::tabexport
