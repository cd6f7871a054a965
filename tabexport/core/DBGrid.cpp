/*
 * Shows a data set's records in a Qt table view through a model that reads each cell straight from
 * the data set by record and field index, without moving its cursor. SetDataSource connects to a
 * data source, and Bind attaches to whichever data set it holds at the time. Reload rebuilds the
 * columns, resets the model, sets each column's visibility and width, then puts the current row on
 * the cursor. The data set's DataChanged and destroyed signals reload; RecordChanged only follows
 * the cursor. The model is a Qt child of the grid.
 */
#include "tabexport/core/DBGrid.h"

#include <QAbstractTableModel>
#include <QHeaderView>

#include <algorithm>

namespace cb::tabexport {

// The grid's records and titles for the view, read from the data set.
class TDBGridModel : public QAbstractTableModel {
public:
    explicit TDBGridModel(TDBGrid* grid) : QAbstractTableModel(grid), FGrid(grid) {}

    // Wrapping the change in beginResetModel and endResetModel makes the view drop what it held
    // and ask rowCount, columnCount and data again.
    void Reset(int rows, std::vector<int> fields) {
        beginResetModel();
        FRows = rows;
        FFields = std::move(fields);
        endResetModel();
    }

    int rowCount(const QModelIndex& parent) const override { return parent.isValid() ? 0 : FRows; }
    int columnCount(const QModelIndex& parent) const override { return parent.isValid() ? 0 : int(FFields.size()); }

    QVariant data(const QModelIndex& index, int role) const override {
        if (role != Qt::DisplayRole || !index.isValid()) return {};
        const TDataSet* set = FGrid->DataSet();
        // The column's field index is fixed at the last Reload; -1, for a field name the data set
        // lacks, gives an empty cell.
        const int field = FFields[size_t(index.column())];
        if (!set || field < 0) return {};
        return QString::fromStdString(set->FieldText(index.row(), field));
    }

    QVariant headerData(int section, Qt::Orientation orientation, int role) const override {
        // Only horizontal titles of existing columns come from the grid; row headers and other
        // roles keep the base class's answer.
        if (role != Qt::DisplayRole || orientation != Qt::Horizontal || section < 0 || section >= FGrid->ColumnCount())
            return QAbstractTableModel::headerData(section, orientation, role);
        return QString::fromStdString(FGrid->ColumnTitle(section));
    }

private:
    TDBGrid* FGrid;  // owner
    int FRows = 0;
    std::vector<int> FFields;  // each column's field index, -1: none
};

TDBGrid::TDBGrid(QWidget* parent) : QTableView(parent), FModel(new TDBGridModel(this)) {
    setModel(FModel);
    setSelectionBehavior(QAbstractItemView::SelectRows);
    setSelectionMode(QAbstractItemView::SingleSelection);
    setEditTriggers(QAbstractItemView::NoEditTriggers);
}

TDBGrid::~TDBGrid() = default;

void TDBGrid::SetDataSource(TDataSource* source) {
    if (FDataSource == source) return;
    // Drops every connection from the old source to this grid, so its signals no longer rebind it.
    if (FDataSource) FDataSource->disconnect(this);
    FDataSource = source;
    if (source) {
        connect(source, &TDataSource::DataSetChanged, this, [this] { Bind(); });
        // Once the source is destroyed the QPointer reads null, so Bind then detaches from any
        // data set.
        connect(source, &QObject::destroyed, this, [this] { Bind(); });
    }
    Bind();
}

TDataSet* TDBGrid::DataSet() const {
    return FDataSource ? FDataSource->DataSet() : nullptr;
}

void TDBGrid::Bind() {
    // Connections to the data set bound before are dropped first; otherwise a replaced data set
    // would still drive Reload and FollowCursor.
    for (auto& c : FConnections) disconnect(c);
    FConnections.clear();
    FBound = DataSet();
    if (FBound) {
        FConnections.push_back(connect(FBound, &TDataSet::DataChanged, this, [this] { Reload(); }));
        FConnections.push_back(connect(FBound, &TDataSet::RecordChanged, this, [this] { FollowCursor(); }));
        FConnections.push_back(connect(FBound, &QObject::destroyed, this, [this] { Reload(); }));
    }
    Reload();
}

void TDBGrid::SetColumns(std::vector<TDBGridColumn> columns) {
    // An empty list hands the columns back to the data set: Reload then makes one column per
    // field.
    FOwnColumns = !columns.empty();
    FColumns = std::move(columns);
    Reload();
}

const TDBGridColumn& TDBGrid::Column(int index) const {
    if (index < 0 || index >= ColumnCount())
        throw cb::rtl::EListError("List index out of bounds (" + std::to_string(index) + ")");
    return FColumns[size_t(index)];
}

TField* TDBGrid::ColumnField(int index) const {
    const TDataSet* set = DataSet();
    // A closed data set gives no field, so every column then has none.
    return set && set->Active() ? set->FindField(Column(index).FieldName) : nullptr;
}

std::string TDBGrid::ColumnTitle(int index) const {
    const TDBGridColumn& c = Column(index);
    if (!c.TitleCaption.empty()) return c.TitleCaption;
    const TField* field = ColumnField(index);
    return field ? field->DisplayLabel() : c.FieldName;
}

int TDBGrid::CharWidth() const {
    return std::max(fontMetrics().horizontalAdvance(QLatin1Char('X')), 1);
}

int TDBGrid::ColumnWidth(int index) const {
    const TDBGridColumn& c = Column(index);
    if (c.Width >= 0) return c.Width;
    const TField* field = ColumnField(index);
    // Without a field the width is 10 characters; a field 20 characters wide in a font whose X is
    // 7 pixels gives 140 pixels.
    return (field ? field->DisplayWidth() : 10) * CharWidth();
}

void TDBGrid::Reload() {
    TDataSet* set = DataSet();
    const bool open = set && set->Active();
    if (!FOwnColumns) {
        FColumns.clear();
        // The open check in the loop condition leaves the columns empty for a closed or missing
        // data set.
        for (int i = 0; open && i < set->FieldCount(); ++i) {
            TDBGridColumn c;
            c.FieldName = set->Fields(i).FieldName();
            c.Visible = set->Fields(i).Visible;
            FColumns.push_back(std::move(c));
        }
    }
    std::vector<int> fields;
    for (int i = 0; i < ColumnCount(); ++i) {
        const TField* field = ColumnField(i);
        fields.push_back(field ? field->Index() : -1);
    }
    // Only an open data set has rows; RecordCount reads every record of the query to count them.
    FModel->Reset(open ? set->RecordCount() : 0, std::move(fields));
    for (int i = 0; i < ColumnCount(); ++i) {
        setColumnHidden(i, !FColumns[size_t(i)].Visible);
        horizontalHeader()->resizeSection(i, ColumnWidth(i));
    }
    FollowCursor();
}

void TDBGrid::FollowCursor() {
    const TDataSet* set = DataSet();
    // Nothing moves while the cursor is on no record (-1) or beyond the rows the model was last
    // given.
    if (!set || !set->Active() || set->RecNo() < 0 || set->RecNo() >= FModel->rowCount({})) return;
    const int column = std::max(currentIndex().column(), 0);
    // Keeps the current column, held to the last one; with no current index column() is -1, read
    // as 0.
    setCurrentIndex(FModel->index(set->RecNo(), std::min(column, std::max(ColumnCount() - 1, 0))));
}

}  // namespace cb::tabexport
