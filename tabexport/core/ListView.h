#pragma once
// TListView: a list of items in columns, each item a caption (the first
// column) and sub-items (the columns after it), over the toolkit's item
// view. An item may be focused and selected; BeginUpdate and EndUpdate
// (counted) keep the view from repainting while its items are read or
// changed.
#include <QTreeWidget>

#include <string>
#include <vector>

namespace cb::tabexport {

class TListView : public QTreeWidget {
    Q_OBJECT

public:
    explicit TListView(QWidget* parent = nullptr);

    // Columns: a caption and a width in pixels (held to 0 .. 32767).
    void AddColumn(const std::string& caption, int width);
    int ColumnCount() const { return columnCount(); }
    // Column and item indexes throw EListError outside their range.
    std::string ColumnCaption(int index) const;
    int ColumnWidth(int index) const;

    // Items: a caption and its sub-items.
    int AddItem(const std::string& caption, const std::vector<std::string>& subItems = {});
    int ItemCount() const { return topLevelItemCount(); }
    std::string ItemCaption(int index) const;
    // The item's sub-item (empty where it has fewer).
    std::string SubItem(int index, int subItem) const;
    int SubItemCount(int index) const;

    // The focused item (-1: none); focusing one outside the items focuses none.
    int ItemFocused() const;
    void SetItemFocused(int index);
    // The first selected item (-1: none).
    int Selected() const;

    void BeginUpdate();
    void EndUpdate();
    int UpdateCount() const { return FUpdates; }

    // Pixels of an "X" in the view's font, at least 1.
    int CharWidth() const;

private:
    QTreeWidgetItem* Item(int index) const;

    int FUpdates = 0;
};

}  // namespace cb::tabexport
