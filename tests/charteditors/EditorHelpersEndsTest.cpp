// The editors' list helpers given one list as both source and target.
#include "charteditors/common/EditorHelpers.h"

#include <QListWidget>
#include <QStringList>
#include <gtest/gtest.h>

using namespace cb::charteditors;

namespace {

// Collects every item's text in row order, so each expectation compares a list's whole contents
// and order in one check.
QStringList texts(const QListWidget& list) {
    QStringList out;
    for (int i = 0; i < list.count(); ++i) out << list.item(i)->text();
    return out;
}

}  // namespace

TEST(EditorHelpersEnds, MovingAListsItemsToItselfLeavesThemAsTheyAre) {
    // Runs the same setup through both helpers, with items 0 and 2 selected before each call.
    for (const bool all : {true, false}) {
        SCOPED_TRACE(all ? "all items" : "the selected items");
        QListWidget list;
        list.setSelectionMode(QAbstractItemView::MultiSelection);
        list.addItems({"a", "b", "c"});
        list.item(0)->setSelected(true);
        list.item(2)->setSelected(true);
        if (all)
            MoveAllItems(&list, &list);
        else
            MoveSelectedItems(&list, &list);
        // With the same list as source and target, neither the items nor their order change.
        EXPECT_EQ(texts(list), (QStringList{"a", "b", "c"}));
    }
    // Between two lists they still move.
    QListWidget from, to;
    from.setSelectionMode(QAbstractItemView::MultiSelection);
    from.addItems({"a", "b", "c"});
    from.item(1)->setSelected(true);
    MoveSelectedItems(&from, &to);
    EXPECT_EQ(texts(from), (QStringList{"a", "c"}));
    EXPECT_EQ(texts(to), (QStringList{"b"}));
    MoveAllItems(&from, &to);
    EXPECT_EQ(texts(from), QStringList{});
    // MoveAllItems appends the source's items after what the target already holds, in their order:
    // "b" then "a", "c".
    EXPECT_EQ(texts(to), (QStringList{"b", "a", "c"}));
}
