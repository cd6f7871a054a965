#pragma once
// TDBGrid: a table view of the records of a data set, bound to it through
// a TDataSource. Its columns name the fields they show, with a title and a
// width; without columns of its own it shows every field. Its current row
// follows the data set's cursor, except while the data set's controls are
// disabled (an export walking it), after which it shows the records anew.
#include "tabexport/core/DataSet.h"

#include <QPointer>
#include <QTableView>

#include <memory>
#include <string>
#include <vector>

namespace cb::tabexport {

struct TDBGridColumn {
    std::string FieldName;
    std::string TitleCaption;  // empty: the field's display label
    int Width = -1;            // pixels; -1: the field's display width
    bool Visible = true;
};

class TDBGridModel;

class TDBGrid : public QTableView {
    Q_OBJECT

public:
    explicit TDBGrid(QWidget* parent = nullptr);
    ~TDBGrid() override;

    TDataSource* DataSource() const { return FDataSource; }
    void SetDataSource(TDataSource* source);
    // The data set of the data source (null without one).
    TDataSet* DataSet() const;

    // Columns of its own (empty: one per field of the open data set).
    void SetColumns(std::vector<TDBGridColumn> columns);
    int ColumnCount() const { return int(FColumns.size()); }
    // Column index throws EListError outside 0 .. ColumnCount()-1.
    const TDBGridColumn& Column(int index) const;
    // The field a column shows; null when the data set has none of its name.
    TField* ColumnField(int index) const;
    std::string ColumnTitle(int index) const;
    // Pixels, at least 0.
    int ColumnWidth(int index) const;
    // Pixels of an "X" in the grid's font, at least 1.
    int CharWidth() const;

private:
    void Bind();
    // Columns and records from the data set as it now is.
    void Reload();
    // The current row to the data set's cursor.
    void FollowCursor();

    QPointer<TDataSource> FDataSource;
    QPointer<TDataSet> FBound;  // the data set whose signals the grid follows
    std::vector<TDBGridColumn> FColumns;
    bool FOwnColumns = false;
    TDBGridModel* FModel;  // part: a child of the grid
    std::vector<QMetaObject::Connection> FConnections;
};

}  // namespace cb::tabexport
