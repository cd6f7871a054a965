/*
 * Implements TListView on a QTreeWidget as a flat list: each column is a header section, and each
 * item is a top-level row whose column 0 holds its caption and whose later columns hold its
 * sub-items. Readers that take an index check it through CheckIndex, which throws EListError.
 * Update calls nest by a counter, so only the outermost pair turns repainting off and on.
 */
#include "tabexport/core/ListView.h"

#include "platform/rtl/Exception.h"

#include <QHeaderView>

#include <algorithm>

namespace cb::tabexport {

namespace {

constexpr int kMaxColumnWidth = 32767;

void CheckIndex(int index, int count) {
    if (index < 0 || index >= count)
        throw cb::rtl::EListError("List index out of bounds (" + std::to_string(index) + ")");
}

}  // namespace

TListView::TListView(QWidget* parent) : QTreeWidget(parent) {
    // A list in report style: no tree, whole rows.
    setRootIsDecorated(false);
    setItemsExpandable(false);
    setUniformRowHeights(true);
    setAllColumnsShowFocus(true);
    setColumnCount(0);
    header()->setStretchLastSection(false);
}

void TListView::AddColumn(const std::string& caption, int width) {
    const int n = columnCount();
    // The column count grows first, so that the caption and width set at n apply to a section that
    // exists.
    setColumnCount(n + 1);
    headerItem()->setText(n, QString::fromStdString(caption));
    setColumnWidth(n, std::clamp(width, 0, kMaxColumnWidth));
}

std::string TListView::ColumnCaption(int index) const {
    CheckIndex(index, columnCount());
    return headerItem()->text(index).toStdString();
}

int TListView::ColumnWidth(int index) const {
    CheckIndex(index, columnCount());
    return columnWidth(index);
}

int TListView::AddItem(const std::string& caption, const std::vector<std::string>& subItems) {
    auto* item = new QTreeWidgetItem(this);
    item->setText(0, QString::fromStdString(caption));
    for (size_t i = 0; i < subItems.size(); ++i) item->setText(int(i) + 1, QString::fromStdString(subItems[i]));
    // The new item is appended last, so its index is the count minus one.
    return topLevelItemCount() - 1;
}

QTreeWidgetItem* TListView::Item(int index) const {
    CheckIndex(index, topLevelItemCount());
    return topLevelItem(index);
}

std::string TListView::ItemCaption(int index) const {
    return Item(index)->text(0).toStdString();
}

std::string TListView::SubItem(int index, int subItem) const {
    const QTreeWidgetItem* item = Item(index);
    // Column 0 is the caption, so sub-item k is column k+1; one past the item's columns gives an
    // empty string instead of throwing.
    if (subItem < 0 || subItem >= item->columnCount() - 1) return {};
    return item->text(subItem + 1).toStdString();
}

int TListView::SubItemCount(int index) const {
    // An item with no columns would give -1; max holds it at 0.
    return std::max(Item(index)->columnCount() - 1, 0);
}

int TListView::ItemFocused() const {
    return currentItem() ? indexOfTopLevelItem(currentItem()) : -1;
}

void TListView::SetItemFocused(int index) {
    setCurrentItem(index >= 0 && index < topLevelItemCount() ? topLevelItem(index) : nullptr);
}

int TListView::Selected() const {
    int first = -1;
    for (QTreeWidgetItem* item : selectedItems()) {
        const int i = indexOfTopLevelItem(item);
        // The least top-level index is kept, whatever order selectedItems returns; an item not at
        // top level (index -1) is passed over.
        if (i >= 0 && (first < 0 || i < first)) first = i;
    }
    return first;
}

void TListView::BeginUpdate() {
    if (FUpdates++ == 0) setUpdatesEnabled(false);
}

void TListView::EndUpdate() {
    // An unmatched EndUpdate is ignored, so the count never goes below zero.
    if (FUpdates == 0) return;
    if (--FUpdates == 0) setUpdatesEnabled(true);
}

int TListView::CharWidth() const {
    return std::max(fontMetrics().horizontalAdvance(QLatin1Char('X')), 1);
}

}  // namespace cb::tabexport
