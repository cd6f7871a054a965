// Every value the page control and the tree view take, at the ends of its
// type, through each door; then shown, painted and keyed.
#include "extras/KitPageControl.h"
#include "extras/KitTreeView.h"

#include "platform/rtl/Exception.h"

#include <QApplication>
#include <QTest>
#include <gtest/gtest.h>

#include <climits>

using namespace cb::extras;

namespace {

constexpr int kMin = INT_MIN, kMax = INT_MAX;

TEST(PageControlDoors, ValuesHeldAndUsable) {
    const struct { int border, held; } borders[] = {{kMin, 0}, {-1, 0}, {0, 0}, {4, 4}, {kMax, 0x7FFF}};
    for (const auto& b : borders) {
        TKitPageControl pages;
        pages.resize(300, 200);
        auto* page = new QWidget;
        pages.addTab(page, "One");
        pages.addTab(new QWidget, "Two");
        pages.show();
        pages.SetClientBorderWidth(b.border);
        EXPECT_EQ(pages.ClientBorderWidth(), b.held) << b.border;
        pages.resize(320, 220);
        QApplication::processEvents();
        EXPECT_GE(page->width(), 0);
        for (int i : {kMin, -1, 2, kMax}) {
            pages.SetActivePageIndex(i);
            EXPECT_EQ(pages.ActivePageIndex(), 0) << i;
            pages.SetPageEnabled(i, false);
            EXPECT_FALSE(pages.PageEnabled(i));
        }
        pages.SetOwnerDraw(true);
        pages.SetHideAllTabs(true);
        pages.SetHideAllTabs(true);
        ASSERT_FALSE(pages.grab().toImage().isNull());
        pages.SetHideAllTabs(false);
        ASSERT_FALSE(pages.grab().toImage().isNull());
    }
    TKitPageControl empty;
    empty.SetHandleGlobalTab(true);
    EXPECT_FALSE(empty.SelectNextPage(true));
    EXPECT_FALSE(empty.SelectNextPage(false));
    empty.SetHideAllTabs(true);
    ASSERT_FALSE(empty.grab().toImage().isNull());
}

TEST(TreeViewDoors, IndexesAndPointsAtTheEnds) {
    for (bool multi : {false, true}) {
        TKitTreeView tree;
        tree.resize(200, 150);
        tree.SetCheckboxes(true);
        tree.SetMultiSelect(multi);
        tree.SetAutoDragScroll(true);
        auto* root = tree.AddRootNode("All");
        for (int i = 0; i < 50; ++i) tree.AddChildNode(root, std::to_string(i));
        tree.show();
        for (int i : {kMin, -1, 51, kMax}) EXPECT_EQ(tree.Node(i), nullptr) << i;
        EXPECT_EQ(tree.SelectedCount(), multi ? 0 : -1);
        for (int i : {kMin, -1, 0, kMax}) EXPECT_THROW(tree.SelectedNode(i), cb::rtl::EListError) << i;
        tree.SetNodeChecked(nullptr, true);
        EXPECT_FALSE(tree.GetNodeChecked(nullptr));
        for (int y : {kMin, -1, 0, 19, 20, kMax}) tree.DragOverAt(y);
        EXPECT_EQ(tree.DragScrollDirection(), 1);
        tree.DragOverAt(kMin);
        EXPECT_EQ(tree.DragScrollDirection(), -1);
        tree.DragEnded();
        EXPECT_EQ(tree.DragScrollDirection(), 0);
        tree.SetSelected(tree.Node(3));
        QTest::keyClick(&tree, Qt::Key_Space);
        QTest::keyClick(&tree, Qt::Key_End);
        QTest::keyClick(&tree, Qt::Key_Home);
        if (multi) {
            ASSERT_GE(tree.SelectedCount(), 1);
            EXPECT_NE(tree.SelectedNode(tree.SelectedCount() - 1), nullptr);
        }
        ASSERT_FALSE(tree.grab().toImage().isNull());
    }
}

}  // namespace
