/*
 * Drives the page control and tree view as shown widgets, through synthesized mouse, key,
 * enter/leave, drag and context-menu events and through grabbed images, and checks what they
 * report and paint. The page-control cases cover hidden tabs, stepping past disabled pages, the
 * client border, owner-drawn tab looks, the hint colour and the global Ctrl+Tab. The tree cases
 * cover per-node check states, the multi-select list and how it follows deleted or taken nodes,
 * custom drawing, drag scrolling, the link that turns pages from the selected node, editing,
 * events, clicks and context menus. Layout, focus and some notifications only happen once the
 * widget is shown and the event loop has run, so many cases show the widget, wait for it to be
 * exposed or active, or call processEvents before checking.
 */
#include "extras/KitPageControl.h"
#include "extras/KitTreeView.h"

#include <QApplication>
#include <QContextMenuEvent>
#include <QCursor>
#include <QDragMoveEvent>
#include <QElapsedTimer>
#include <QEnterEvent>
#include <QLineEdit>
#include <QMenu>
#include <QMimeData>
#include <QScrollBar>
#include <QStyle>
#include <QStyleOptionViewItem>
#include <QTabBar>
#include <QTest>
#include <QToolTip>
#include <QVBoxLayout>
#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <memory>

using namespace cb::extras;

namespace {

// The defaults of a new page control and tree view, as the property table
// gives them.
TEST(PageControl, DefaultsOfThePageControlAndTreeView) {
    TKitPageControl pages;
    EXPECT_FALSE(pages.HandleGlobalTab());
    EXPECT_EQ(pages.ClientBorderWidth(), 4);
    EXPECT_FALSE(pages.DrawTabShadow());
    EXPECT_FALSE(pages.HideAllTabs());
    EXPECT_EQ(pages.HintColor(), cb::gfx::clInfoBk);
    TKitTreeView tree;
    EXPECT_EQ(tree.HintColor(), cb::gfx::clInfoBk);
    EXPECT_FALSE(tree.Checkboxes());
    EXPECT_FALSE(tree.AutoDragScroll());
    EXPECT_FALSE(tree.MultiSelect());
    // A SelectedCount of -1 marks multi-select off, which is distinct from 0, an empty list while
    // multi-select is on.
    EXPECT_EQ(tree.SelectedCount(), -1);
    EXPECT_EQ(tree.PageControl(), nullptr);
    EXPECT_EQ(tree.DragScrollDirection(), 0);
}

TEST(PageControl, HiddenTabsKeepThePageAndLeaveTheTabOrder) {
    TKitPageControl pages;
    for (const char* name : {"One", "Two", "Three"}) pages.addTab(new QWidget, name);
    pages.SetActivePageIndex(1);
    pages.SetHideAllTabs(true);
    EXPECT_EQ(pages.ActivePageIndex(), 1);
    // Hiding the tabs keeps the active index, hides every tab, and takes the control out of the
    // focus chain through NoFocus.
    for (int i = 0; i < 3; ++i) EXPECT_FALSE(pages.tabBar()->isTabVisible(i));
    EXPECT_EQ(pages.focusPolicy(), Qt::NoFocus);
    pages.addTab(new QWidget, "Four");  // added later: hidden too
    EXPECT_FALSE(pages.tabBar()->isTabVisible(3));
    pages.SetActivePageIndex(3);
    EXPECT_EQ(pages.ActivePageIndex(), 3);
    // Showing the tabs again does not move the page that was chosen while they were hidden.
    pages.SetHideAllTabs(false);
    EXPECT_TRUE(pages.tabBar()->isTabVisible(0));
    EXPECT_EQ(pages.ActivePageIndex(), 3);
}

TEST(PageControl, NextPageSkipsDisabledPages) {
    TKitPageControl pages;
    for (const char* name : {"A", "B", "C"}) pages.addTab(new QWidget, name);
    // With B disabled, forward from A skips to C, and backward from C skips B and returns to A.
    // Once C is disabled as well, A has no enabled neighbour, so the call returns false and the
    // page stays where it is.
    pages.SetPageEnabled(1, false);
    EXPECT_TRUE(pages.SelectNextPage(true));
    EXPECT_EQ(pages.ActivePageIndex(), 2);
    EXPECT_TRUE(pages.SelectNextPage(false));
    EXPECT_EQ(pages.ActivePageIndex(), 0);
    pages.SetPageEnabled(2, false);
    EXPECT_FALSE(pages.SelectNextPage(true));
    EXPECT_EQ(pages.ActivePageIndex(), 0);
}

TEST(PageControl, ClientBorderWidthMovesThePageEdges) {
    // Builds a fresh, shown control with the given border and returns the page's rectangle in
    // control coordinates, so every border is measured from the same 300x200 start.
    auto pageRect = [](int border) {
        TKitPageControl pages;
        pages.resize(300, 200);
        pages.SetClientBorderWidth(border);
        auto* page = new QWidget;
        pages.addTab(page, "One");
        pages.show();
        QApplication::processEvents();
        return QRect(page->mapTo(&pages, QPoint(0, 0)), page->size());
    };
    const QRect standard = pageRect(4);
    ASSERT_TRUE(standard.isValid());
    for (int border : {0, 2, 6}) {
        // Each pixel of border below the default 4 widens the page by one pixel on every side.
        // Border 0 gives d = 4, so the page grows 8 in width and height around the standard rect;
        // border 6 gives d = -2 and shrinks it by 4.
        const int d = 4 - border;
        EXPECT_EQ(pageRect(border), standard.adjusted(-d, -d, d, d)) << border;
    }
    // Changed while shown, and back.
    TKitPageControl pages;
    pages.resize(300, 200);
    auto* page = new QWidget;
    pages.addTab(page, "One");
    pages.show();
    QApplication::processEvents();
    // A change made while the control is shown lays the page out again at once, with no
    // processEvents in between.
    pages.SetClientBorderWidth(0);
    EXPECT_EQ(QRect(page->mapTo(&pages, QPoint(0, 0)), page->size()), standard.adjusted(-4, -4, 4, 4));
    pages.resize(320, 220);
    QApplication::processEvents();
    // The resize adds 320 - 300 = 20 pixels of width, and the zero border adds 8 more, 4 on each
    // side.
    EXPECT_EQ(page->width(), standard.width() + 8 + 20);
    // Restoring the border of 4 takes the 8 pixels back immediately, leaving standard + 20.
    pages.SetClientBorderWidth(4);
    EXPECT_EQ(page->width(), standard.width() + 20);
}

TEST(PageControl, OwnerDrawnTabLooks) {
    TKitPageControl pages;
    pages.resize(300, 200);
    for (const char* name : {"First", "Second", "Third"}) pages.addTab(new QWidget, name);
    pages.SetPageEnabled(2, false);
    pages.SetOwnerDraw(true);
    pages.show();
    // Seen records, for each tab, what the handler received and how the control had set up the
    // canvas before calling it.
    struct Seen {
        int index;
        bool active, bold;
        cb::gfx::TColor font, brush;
    };
    std::vector<Seen> seen;
    pages.OnDrawTab = [&](TKitPageControl&, int index, const cb::gfx::TRect&, bool active, cb::gfx::TCanvas& c) {
        seen.push_back({index, active, c.Font().Bold(), c.Font().Color(), c.Brush().Color()});
    };
    using namespace cb::gfx;
    // Without the shadow, only the active tab is bold, and a disabled tab gets grey text. With the
    // shadow, no tab is bold, and every inactive tab, disabled or not, gets caption text on
    // clActiveCaption.
    struct Case {
        bool shadow;
        std::vector<Seen> looks;
    } cases[] = {
        {false,
         {{0, true, true, clBtnText, clBtnFace},
          {1, false, false, clBtnText, clBtnFace},
          {2, false, false, clGrayText, clBtnFace}}},
        {true,
         {{0, true, false, clBtnText, clBtnFace},
          {1, false, false, clInactiveCaptionText, clActiveCaption},
          {2, false, false, clInactiveCaptionText, clActiveCaption}}},
    };
    for (const Case& c : cases) {
        pages.SetDrawTabShadow(c.shadow);
        seen.clear();
        // Grabbing the tab bar paints it, which calls OnDrawTab once per tab in index order. That
        // order is what the index comparison below relies on.
        pages.tabBar()->grab();
        ASSERT_EQ(seen.size(), c.looks.size()) << c.shadow;
        for (std::size_t i = 0; i < seen.size(); ++i) {
            EXPECT_EQ(seen[i].index, c.looks[i].index);
            EXPECT_EQ(seen[i].active, c.looks[i].active);
            EXPECT_EQ(seen[i].bold, c.looks[i].bold) << c.shadow << " tab " << i;
            EXPECT_EQ(seen[i].font, c.looks[i].font) << c.shadow << " tab " << i;
            EXPECT_EQ(seen[i].brush, c.looks[i].brush) << c.shadow << " tab " << i;
        }
    }
    // Drawn by the control itself: the inactive tab's inside in the caption
    // colour, the active one's not.
    pages.OnDrawTab = nullptr;
    // With no handler the control paints the tabs itself. probe reads the pixel 5 in from a tab's
    // top-left corner and masks off alpha, so only RGB is compared.
    const QImage image = pages.tabBar()->grab().toImage();
    auto probe = [&](int tab) {
        const QRect r = pages.tabBar()->tabRect(tab);
        return image.pixelColor(r.left() + 5, r.top() + 5).rgb() & 0xFFFFFF;
    };
    EXPECT_EQ(probe(1), ToQColor(clActiveCaption).rgb() & 0xFFFFFF);
    EXPECT_NE(probe(0), ToQColor(clActiveCaption).rgb() & 0xFFFFFF);
    pages.SetDrawTabShadow(false);
    const QImage plain = pages.tabBar()->grab().toImage();
    const QRect r = pages.tabBar()->tabRect(1);
    // With the shadow off, the inside of an inactive tab is plain button face.
    EXPECT_EQ(plain.pixelColor(r.left() + 5, r.top() + 5).rgb() & 0xFFFFFF, ToQColor(clBtnFace).rgb() & 0xFFFFFF);
}

TEST(PageControl, HintColourWhileTheMouseIsOver) {
    QWidget form;
    auto* pages = new TKitPageControl(&form);
    pages->addTab(new QWidget, "One");
    pages->SetHintColor(0x00336699);
    std::vector<std::string> events;
    pages->OnMouseEnter = [&](TKitPageControl&) { events.push_back("enter"); };
    pages->OnMouseLeave = [&](TKitPageControl&) { events.push_back("leave"); };
    pages->OnParentColorChange = [&](TKitPageControl&) { events.push_back("parent colour"); };
    form.show();
    // ApplicationHintColor is switched to the control's colour on enter and back to the earlier
    // one on leave. The starting colour must therefore differ from the one set, or the checks
    // below could not tell the two apart.
    const cb::gfx::TColor before = ApplicationHintColor();
    ASSERT_NE(before, 0x00336699u);
    QEnterEvent enter(QPointF(5, 5), QPointF(5, 5), QPointF(5, 5));
    QApplication::sendEvent(pages, &enter);
    EXPECT_EQ(ApplicationHintColor(), 0x00336699u);
    QEvent leave(QEvent::Leave);
    QApplication::sendEvent(pages, &leave);
    EXPECT_EQ(ApplicationHintColor(), before);
    QPalette p = form.palette();
    p.setColor(form.backgroundRole(), Qt::darkGreen);
    form.setPalette(p);
    form.setPalette(p);  // unchanged: no second event
    // The events arrive in order, and setting the same palette twice yields a single parent-colour
    // event.
    EXPECT_EQ(events, (std::vector<std::string>{"enter", "leave", "parent colour"}));
}

TEST(TreeView, CheckBoxesPerNodeWithoutPropagation) {
    TKitTreeView tree;
    tree.SetCheckboxes(true);
    int object = 7;
    auto* root = tree.AddRootNode("All");
    auto* a = tree.AddChildNode(root, "A", &object);
    auto* b = tree.AddChildNode(root, "B");
    // NodeCount includes the root, and Node(i) follows the order root, A, B here, so index 1 is A
    // with its data pointer.
    EXPECT_EQ(tree.NodeCount(), 3);
    EXPECT_EQ(tree.Node(1), a);
    EXPECT_EQ(tree.Node(1)->Data(), &object);
    EXPECT_EQ(tree.GetFirstNode(), root);
    EXPECT_FALSE(tree.GetNodeChecked(a));
    tree.SetNodeChecked(root, true);
    EXPECT_TRUE(tree.GetNodeChecked(root));
    EXPECT_FALSE(tree.GetNodeChecked(a));  // each box is its own
    tree.SetNodeChecked(b, true);
    // Checking and then unchecking leaves B unchecked. A null node reads as unchecked instead of
    // failing.
    tree.SetNodeChecked(b, false);
    EXPECT_FALSE(tree.GetNodeChecked(b));
    EXPECT_FALSE(tree.GetNodeChecked(nullptr));
}

// A node's check state is its own: set while the boxes are hidden it shows
// no box, and turning the boxes off and on again keeps every state, also
// those the user clicked.
TEST(TreeView, CheckStatesOutliveTheBoxes) {
    TKitTreeView tree;
    tree.resize(200, 200);
    auto* a = tree.AddRootNode("A");
    auto* b = tree.AddRootNode("B");
    tree.show();
    // A node shows a box exactly when it carries a CheckStateRole value.
    const auto boxShown = [](TKitTreeNode* n) { return n->data(0, Qt::CheckStateRole).isValid(); };
    tree.SetNodeChecked(a, true);
    EXPECT_TRUE(tree.GetNodeChecked(a));
    EXPECT_FALSE(boxShown(a));
    // Snapshot taken without boxes, to compare with the view once they appear.
    const QImage plain = tree.viewport()->grab().toImage();

    tree.SetCheckboxes(true);
    ASSERT_TRUE(boxShown(a) && boxShown(b));
    EXPECT_EQ(a->checkState(0), Qt::Checked);
    EXPECT_EQ(b->checkState(0), Qt::Unchecked);
    EXPECT_NE(tree.viewport()->grab().toImage(), plain);
    // The user ticks B's box; Space on the selected node unticks A.
    QStyleOptionViewItem option;
    option.initFrom(&tree);
    option.rect = tree.visualItemRect(b);
    option.features |= QStyleOptionViewItem::HasCheckIndicator;
    const QRect box = tree.style()->subElementRect(QStyle::SE_ItemViewItemCheckIndicator, &option, &tree);
    QTest::mouseClick(tree.viewport(), Qt::LeftButton, {}, box.center());
    EXPECT_TRUE(tree.GetNodeChecked(b));
    tree.SetSelected(a);
    tree.setFocus();
    QTest::keyClick(&tree, Qt::Key_Space);
    EXPECT_FALSE(tree.GetNodeChecked(a));

    for (bool shown : {false, true}) {
        tree.SetCheckboxes(shown);
        EXPECT_EQ(boxShown(a), shown);
        EXPECT_FALSE(tree.GetNodeChecked(a));
        EXPECT_TRUE(tree.GetNodeChecked(b));
    }
    // The loop ends with the boxes shown again, and B's box reflects the state kept while they
    // were hidden.
    EXPECT_EQ(b->checkState(0), Qt::Checked);
}

TEST(TreeView, MultiSelectWithCtrlClicksAndSpace) {
    TKitTreeView tree;
    tree.resize(200, 200);
    auto* a = tree.AddRootNode("A");
    auto* b = tree.AddRootNode("B");
    auto* c = tree.AddRootNode("C");
    EXPECT_EQ(tree.SelectedCount(), -1);
    tree.SetMultiSelect(true);
    int changes = 0;
    tree.OnSelectionChange = [&](TKitTreeView&) { ++changes; };
    tree.show();
    auto at = [&](TKitTreeNode* n) { return tree.visualItemRect(n).center(); };
    // A plain click lists only A, and Ctrl+click adds C. A Ctrl+click on a listed node removes it,
    // and a plain click on B replaces the whole list with B.
    QTest::mouseClick(tree.viewport(), Qt::LeftButton, {}, at(a));
    QTest::mouseClick(tree.viewport(), Qt::LeftButton, Qt::ControlModifier, at(c));
    EXPECT_EQ(tree.SelectedCount(), 2);
    EXPECT_TRUE(tree.IsSelected(a) && tree.IsSelected(c));
    QTest::mouseClick(tree.viewport(), Qt::LeftButton, Qt::ControlModifier, at(a));
    EXPECT_FALSE(tree.IsSelected(a));
    QTest::mouseClick(tree.viewport(), Qt::LeftButton, {}, at(b));
    EXPECT_EQ(tree.SelectedCount(), 1);
    EXPECT_TRUE(tree.IsSelected(b));
    tree.setFocus();
    // Space on the current node B takes it out of the list, leaving 0. Down then moves to C and
    // lists it alone.
    QTest::keyClick(&tree, Qt::Key_Space);
    EXPECT_EQ(tree.SelectedCount(), 0);
    QTest::keyClick(&tree, Qt::Key_Down);
    EXPECT_EQ(tree.SelectedCount(), 1);
    EXPECT_TRUE(tree.IsSelected(c));
    // Deleting a listed node drops it from the list at once.
    delete c;
    EXPECT_EQ(tree.SelectedCount(), 0);
    // The clicks, keys and deletion that changed the list each fired OnSelectionChange, so more
    // than four calls are expected.
    EXPECT_GT(changes, 4);
}

TEST(TreeView, MultiSelectLooksAndCustomDrawing) {
    using namespace cb::gfx;
    QWidget form;
    auto* tree = new TKitTreeView(&form);
    auto* other = new QLineEdit(&form);
    other->move(0, 210);
    tree->resize(200, 200);
    auto* a = tree->AddRootNode("A");
    auto* b = tree->AddRootNode("B");
    auto* c = tree->AddRootNode("C");
    tree->SetMultiSelect(true);
    // Look keeps, per node, the state and colours the handler saw during the most recent paint.
    struct Look {
        TCustomDrawState state = 0;
        TColor font = 0, brush = 0;
        bool underline = false;
    };
    std::map<TKitTreeNode*, Look> seen;
    bool paintOwn = false;
    // Called for each item while painting. When paintOwn is set, it fills C's row red and clears
    // defaultDraw, so the control paints nothing over that row.
    tree->OnCustomDrawItem = [&](TKitTreeView& t, TKitTreeNode* node, TCustomDrawState state, TCanvas& canvas,
                                 bool& defaultDraw) {
        seen[node] = {state, canvas.Font().Color(), canvas.Brush().Color(), canvas.Font().Underline()};
        if (paintOwn && node == c) {
            canvas.Brush().SetColor(clRed);
            const QRect r = t.visualItemRect(node);
            // QRect right() and bottom() are the last pixels inside the rect, hence the +1 for the
            // far edges.
            canvas.FillRect({r.left(), r.top(), r.right() + 1, r.bottom() + 1});
            defaultDraw = false;
        }
    };
    form.resize(220, 240);
    form.show();
    form.activateWindow();
    // Focus-dependent looks need an active window, so the window must be active before anything is
    // painted.
    ASSERT_TRUE(QTest::qWaitForWindowActive(&form));
    tree->setFocus();
    // text and base are the palette's plain colours, the look expected for a node that is not
    // listed.
    const TColor text = FromQColor(tree->palette().color(QPalette::Text));
    const TColor base = FromQColor(tree->palette().color(QPalette::Base));
    QTest::mouseClick(tree->viewport(), Qt::LeftButton, {}, tree->visualItemRect(a).center());
    QTest::mouseMove(tree->viewport(), tree->visualItemRect(b).center());
    EXPECT_EQ(tree->HotNode(), b);
    QImage image = tree->viewport()->grab().toImage();
    // A, clicked and current, is seen as selected and focused in highlight colours. B, under the
    // mouse, is hot only: underlined, in plain colours.
    EXPECT_EQ(seen[a].state & (cdsSelected | cdsFocused | cdsHot), cdsSelected | cdsFocused);
    EXPECT_EQ(seen[a].font, clHighlightText);
    EXPECT_EQ(seen[a].brush, clHighlight);
    EXPECT_EQ(seen[b].state & (cdsSelected | cdsHot), unsigned(cdsHot));
    EXPECT_TRUE(seen[b].underline);  // hot: underlined
    EXPECT_EQ(seen[b].font, text);
    EXPECT_EQ(seen[b].brush, base);
    EXPECT_FALSE(seen[c].underline);
    const QRect ra = tree->visualItemRect(a);
    // Listed but no longer current (no focus frame): the highlight fill.
    QTest::mouseClick(tree->viewport(), Qt::LeftButton, Qt::ControlModifier, tree->visualItemRect(c).center());
    image = tree->viewport()->grab().toImage();
    EXPECT_EQ(seen[a].state & cdsSelected, 0u);
    // ra.right() - 3 lies inside A's row, while x = 5 lies in the indentation to the left of it.
    EXPECT_EQ(image.pixelColor(ra.right() - 3, ra.center().y()), ToQColor(clHighlight));
    EXPECT_EQ(image.pixelColor(5, ra.center().y()), ToQColor(base));  // branch area

    // Hot and listed: underlined in the highlight look.
    QTest::mouseMove(tree->viewport(), ra.center());
    tree->viewport()->grab();
    EXPECT_TRUE(seen[a].underline);
    EXPECT_EQ(seen[a].font, clHighlightText);

    // Without the focus the listed node shows plain, or grey with
    // HideSelection off.
    other->setFocus();
    ASSERT_FALSE(tree->hasFocus());
    tree->viewport()->grab();
    // With the focus elsewhere, before HideSelection is turned off, the listed A paints on base.
    // With HideSelection off, it gets the clInactiveBorder fill and plain text.
    EXPECT_EQ(seen[a].brush, base);
    tree->SetHideSelection(false);
    tree->viewport()->grab();
    EXPECT_EQ(seen[a].brush, clInactiveBorder);
    EXPECT_EQ(seen[a].font, text);

    // A handler that draws the item itself.
    paintOwn = true;
    image = tree->viewport()->grab().toImage();
    const QRect rc = tree->visualItemRect(c);
    // Sampling every third pixel across C's row, skipping the edge pixels, must find only the
    // handler's red.
    for (int x = rc.left() + 1; x < rc.right(); x += 3)
        ASSERT_EQ(image.pixelColor(x, rc.center().y()), QColor(Qt::red)) << x;
    paintOwn = false;

    // Nodes deleted with their parent, or by clearing, leave the list.
    auto* parent = tree->AddRootNode("P");
    auto* child = tree->AddChildNode(parent, "Q");
    // The child must be visible before it can be clicked.
    tree->expandAll();
    QTest::mouseClick(tree->viewport(), Qt::LeftButton, Qt::ControlModifier, tree->visualItemRect(child).center());
    ASSERT_TRUE(tree->IsSelected(child));
    const int before = tree->SelectedCount();
    // Deleting the parent deletes the child with it, so the child leaves the list. clear() then
    // empties the list entirely.
    delete parent;
    EXPECT_EQ(tree->SelectedCount(), before - 1);
    tree->clear();
    EXPECT_EQ(tree->SelectedCount(), 0);
}

// A listed node taken out of its tree leaves the list at once, whether it
// is then freed or kept, and so does a listed node below it.
TEST(TreeView, NodesTakenOutOfTheTreeLeaveTheList) {
    // Each case says which node, A or its child A1, is listed next to B, and how A is removed.
    // takeOut returns the removed node.
    struct TCase {
        const char* name;
        bool listChild;  // list the child "A1" rather than "A"
        bool free;
        std::function<TKitTreeNode*(TKitTreeView&, TKitTreeNode* a)> takeOut;
    };
    const TCase cases[] = {
        {"a root taken and freed", false, true,
         [](TKitTreeView& t, TKitTreeNode* a) {
             return static_cast<TKitTreeNode*>(t.takeTopLevelItem(t.indexOfTopLevelItem(a)));
         }},
        {"a child taken and freed", true, true,
         [](TKitTreeView&, TKitTreeNode* a) { return static_cast<TKitTreeNode*>(a->takeChild(0)); }},
        {"the parent of a listed child taken and freed", true, true,
         [](TKitTreeView& t, TKitTreeNode* a) {
             return static_cast<TKitTreeNode*>(t.takeTopLevelItem(t.indexOfTopLevelItem(a)));
         }},
        {"a root taken and kept", false, false,
         [](TKitTreeView& t, TKitTreeNode* a) {
             return static_cast<TKitTreeNode*>(t.takeTopLevelItem(t.indexOfTopLevelItem(a)));
         }},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.name);
        TKitTreeView tree;
        tree.resize(200, 200);
        auto* a = tree.AddRootNode("A");
        auto* a1 = tree.AddChildNode(a, "A1");
        auto* b = tree.AddRootNode("B");
        tree.expandAll();
        tree.SetMultiSelect(true);
        tree.show();
        tree.setFocus();
        // Space on the current node adds it to the list, so two nodes end up listed: A or A1, and
        // B.
        for (TKitTreeNode* n : {c.listChild ? a1 : a, b}) {
            tree.SetSelected(n);
            QTest::keyClick(&tree, Qt::Key_Space);
        }
        ASSERT_EQ(tree.SelectedCount(), 2);
        // The unique_ptr owns whatever was taken. Freeing it at once and keeping it alive are the
        // two paths, and in both only B must stay listed.
        std::unique_ptr<TKitTreeNode> taken(c.takeOut(tree, a));
        ASSERT_NE(taken, nullptr);
        if (c.free) taken.reset();
        ASSERT_EQ(tree.SelectedCount(), 1);
        EXPECT_EQ(tree.SelectedNode(0)->Text(), "B");
        // Paints once with the taken node already gone from the list.
        tree.viewport()->grab();
        // Space on B takes it out of the list, which leaves it empty.
        tree.SetSelected(b);
        QTest::keyClick(&tree, Qt::Key_Space);
        EXPECT_EQ(tree.SelectedCount(), 0);
        if (taken) {  // put back: not listed again
            tree.addTopLevelItem(taken.release());
            EXPECT_EQ(tree.SelectedCount(), 0);
        }
    }
}

TEST(TreeView, DragScrollBands) {
    TKitTreeView tree;
    tree.resize(200, 200);
    tree.show();
    // The bands are 20 pixels deep. y from 0 to 19 scrolls up (-1), the last 19 rows of the
    // viewport scroll down (1), and anything in between gives 0. With AutoDragScroll off, even y =
    // 0 gives 0.
    struct {
        bool on;
        int y;
        int direction;
    } cases[] = {{true, 0, -1},
                 {true, 19, -1},
                 {true, 20, 0},
                 {true, tree.viewport()->height() - 20, 0},
                 {true, tree.viewport()->height() - 19, 1},
                 {false, 0, 0}};
    for (const auto& c : cases) {
        tree.SetAutoDragScroll(c.on);
        tree.DragOverAt(c.y);
        EXPECT_EQ(tree.DragScrollDirection(), c.direction) << c.y;
    }
    tree.SetAutoDragScroll(true);
    tree.DragOverAt(0);
    // DragEnded resets the direction, whatever band the drag was in.
    tree.DragEnded();
    EXPECT_EQ(tree.DragScrollDirection(), 0);
}

}  // namespace

namespace {

TEST(TreeView, SelectedNodeShowsTheLastPageOfItsCaption) {
    auto* pages = new TKitPageControl;
    // Two tabs share the caption Sales, at indexes 0 and 2.
    for (const char* name : {"Sales", "Cost", "Sales", "Other"}) pages->addTab(new QWidget, name);
    TKitTreeView tree;
    tree.SetPageControl(pages);
    auto* sales = tree.AddRootNode("Sales");
    auto* none = tree.AddRootNode("Profit");
    auto* cost = tree.AddRootNode("Cost");
    std::vector<std::pair<std::string, int>> changes;
    tree.OnPageChanged = [&](TKitTreeView&, TKitTreeNode* node, QWidget* page) {
        changes.emplace_back(node->Text(), pages->indexOf(page));
    };
    // Selecting a node turns to the last page whose caption equals the node's text, so Sales goes
    // to 2, not 0. OnPageChanged reports the node and that page.
    tree.SetSelected(sales);
    EXPECT_EQ(pages->currentIndex(), 2);
    tree.SetSelected(none);  // no caption matches: nothing happens
    EXPECT_EQ(pages->currentIndex(), 2);
    tree.SetSelected(cost);
    EXPECT_EQ(pages->currentIndex(), 1);
    EXPECT_EQ(changes, (std::vector<std::pair<std::string, int>>{{"Sales", 2}, {"Cost", 1}}));
    delete pages;  // the link clears itself
    EXPECT_EQ(tree.PageControl(), nullptr);
    // Once the link is gone, selecting a node fires no further page change.
    tree.SetSelected(sales);
    EXPECT_EQ(changes.size(), 2u);
}

TEST(TreeView, EditCancelledOnlyWhenTheEditIsAbandoned) {
    TKitTreeView tree;
    auto* node = tree.AddRootNode("Name");
    int cancelled = 0;
    tree.OnEditCancelled = [&](TKitTreeView&) { ++cancelled; };
    tree.show();
    tree.SetSelected(node);
    struct {
        Qt::Key key;
        int cancelled;
        const char* text;
    } cases[] = {{Qt::Key_Escape, 1, "Name"}, {Qt::Key_Return, 1, "Renamed"}};
    for (const auto& c : cases) {
        tree.setFocus();
        QTest::keyClick(&tree, Qt::Key_F2);
        auto* editor = tree.viewport()->findChild<QLineEdit*>();
        ASSERT_NE(editor, nullptr);
        // Ctrl+A selects the editor's text, so the typing replaces it.
        QTest::keyClick(editor, Qt::Key_A, Qt::ControlModifier);
        QTest::keyClicks(editor, "Renamed");
        QTest::keyClick(editor, c.key);
        QApplication::processEvents();  // a submitted edit is committed queued
        EXPECT_EQ(cancelled, c.cancelled);
        EXPECT_EQ(node->Text(), c.text);
        // Deletes the closed editor now, so the next findChild finds only the new one.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
    // Read-only: F2 opens no editor.
    tree.SetReadOnly(true);
    tree.setFocus();
    QTest::keyClick(&tree, Qt::Key_F2);
    EXPECT_EQ(tree.viewport()->findChild<QLineEdit*>(), nullptr);
}

TEST(TreeView, ScrollMouseAndLookEvents) {
    QWidget form;
    auto* tree = new TKitTreeView(&form);
    tree->resize(80, 80);
    // Forty long captions in an 80x80 view make both scroll bars usable.
    for (int i = 0; i < 40; ++i) tree->AddRootNode("A rather long node caption number " + std::to_string(i));
    std::vector<std::string> events;
    // Each handler logs its own name, so the order in which they fire is checked in one comparison
    // at the end.
    for (auto [event, name] :
         {std::pair{&tree->OnVerticalScroll, "vertical"}, std::pair{&tree->OnHorizontalScroll, "horizontal"},
          std::pair{&tree->OnMouseEnter, "enter"}, std::pair{&tree->OnMouseLeave, "leave"},
          std::pair{&tree->OnCtl3DChanged, "3d"}, std::pair{&tree->OnParentColorChange, "parent colour"}})
        *event = [&events, name](TKitTreeView&) { events.push_back(name); };
    form.show();
    QApplication::processEvents();
    events.clear();  // the platform's own enter when shown under the pointer
    tree->verticalScrollBar()->triggerAction(QAbstractSlider::SliderSingleStepAdd);
    EXPECT_TRUE(events.empty());  // reported after the view moved
    QApplication::processEvents();
    tree->horizontalScrollBar()->triggerAction(QAbstractSlider::SliderPageStepAdd);
    // The horizontal report, like the vertical one, arrives only after the event loop runs.
    QApplication::processEvents();
    tree->SetHintColor(0x00112233);
    QEnterEvent enter(QPointF(5, 5), QPointF(5, 5), QPointF(5, 5));
    QApplication::sendEvent(tree, &enter);
    EXPECT_TRUE(tree->MouseOver());
    EXPECT_EQ(ApplicationHintColor(), 0x00112233u);
    QEvent leave(QEvent::Leave);
    QApplication::sendEvent(tree, &leave);
    EXPECT_FALSE(tree->MouseOver());
    // Leaving restores the hint colour that was in use before the enter.
    EXPECT_NE(ApplicationHintColor(), 0x00112233u);
    // Setting Ctl3D false twice yields a single 3d event, as the expected list shows.
    tree->SetCtl3D(false);
    tree->SetCtl3D(false);
    QPalette p = form.palette();
    p.setColor(form.backgroundRole(), Qt::darkRed);
    form.setPalette(p);
    EXPECT_EQ(events, (std::vector<std::string>{"vertical", "horizontal", "enter", "leave", "3d", "parent colour"}));
}

}  // namespace

namespace {

// Ctrl+Tab pressed in another control of the form turns the page, however the
// page control came into the form.
TEST(PageControl, GlobalCtrlTabWhereverTheControlWasMade) {
    // Each way gets the edit and the page control into the form by a different route of parenting.
    const std::vector<std::pair<const char*, std::function<void(QWidget&, TKitPageControl*&, QLineEdit*&)>>> ways = {
        {"made without a parent, then laid out",
         [](QWidget& form, TKitPageControl*& pages, QLineEdit*& edit) {
             auto* layout = new QVBoxLayout(&form);
             edit = new QLineEdit;
             pages = new TKitPageControl;
             layout->addWidget(edit);
             layout->addWidget(pages);
         }},
        {"made in a panel that is put in the form later",
         [](QWidget& form, TKitPageControl*& pages, QLineEdit*& edit) {
             auto* panel = new QWidget;
             pages = new TKitPageControl(panel);
             auto* layout = new QVBoxLayout(&form);
             edit = new QLineEdit;
             layout->addWidget(edit);
             layout->addWidget(panel);
         }},
        {"moved from another form",
         [](QWidget& form, TKitPageControl*& pages, QLineEdit*& edit) {
             // other is destroyed when the lambda returns, but addWidget on a layout installed on
             // form has already reparented the control into form.
             QWidget other;
             pages = new TKitPageControl(&other);
             auto* layout = new QVBoxLayout(&form);
             edit = new QLineEdit;
             layout->addWidget(edit);
             layout->addWidget(pages);
         }},
    };
    for (const auto& [way, make] : ways) {
        QWidget form;
        TKitPageControl* pages = nullptr;
        QLineEdit* edit = nullptr;
        make(form, pages, edit);
        for (const char* name : {"One", "Two", "Three"}) pages->addTab(new QWidget, name);
        pages->SetHandleGlobalTab(true);
        form.resize(300, 250);
        form.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&form));
        edit->setFocus();
        // Ctrl+Tab is pressed in the edit, not in the page control, and turns to page 1.
        // Ctrl+Shift+Backtab returns to page 0.
        QTest::keyClick(edit, Qt::Key_Tab, Qt::ControlModifier);
        EXPECT_EQ(pages->ActivePageIndex(), 1) << way;
        QTest::keyClick(edit, Qt::Key_Backtab, Qt::ControlModifier | Qt::ShiftModifier);
        EXPECT_EQ(pages->ActivePageIndex(), 0) << way;
    }
}

// A drag held at the top edge scrolls one line every 200 ms, and only with
// AutoDragScroll on.
TEST(TreeView, DragAtTheEdgeScrollsOnlyByItsOwnTimer) {
    for (bool on : {true, false}) {
        TKitTreeView tree;
        for (int i = 0; i < 200; ++i) tree.AddRootNode("Node " + std::to_string(i));
        tree.resize(200, 200);
        tree.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&tree));
        tree.SetAutoDragScroll(on);
        tree.setAcceptDrops(true);  // a drop target
        QScrollBar* bar = tree.verticalScrollBar();
        // Starts mid-range so the view has room to scroll up.
        bar->setValue(bar->maximum() / 2);
        // Each move of the view: how far, and how long after the one before.
        std::vector<std::pair<int, qint64>> steps;
        QElapsedTimer clock;
        int last = bar->value();
        // Records each scroll step's size and the time since the previous step. The first interval
        // is counted from the start of the drag.
        QObject::connect(bar, &QScrollBar::valueChanged, &tree, [&](int value) {
            steps.emplace_back(value - last, clock.restart());
            last = value;
        });
        QWidget* port = tree.viewport();
        // y = 2 lies inside the 20-pixel top band, and the pointer is placed on the same spot as
        // the drag events.
        const QPoint at(50, 2);
        QCursor::setPos(port->mapToGlobal(at));
        QMimeData data;
        data.setData("application/x-qabstractitemmodeldatalist", {});  // nodes from a tree
        clock.start();
        QDragEnterEvent enter(at, Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(port, &enter);
        QDragMoveEvent move(at, Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(port, &move);
        // Qt's own edge scrolling would move the view within 50 ms.
        if (on)
            EXPECT_TRUE(QTest::qWaitFor([&] { return steps.size() >= 2; }, 5000));
        else
            QTest::qWait(650);
        QDragLeaveEvent leave;
        QApplication::sendEvent(port, &leave);
        if (!on) {
            EXPECT_TRUE(steps.empty()) << steps.size();
            continue;
        }
        // Every step must be exactly one line up and come at least 180 ms after the one before,
        // which allows slack below the 200 ms interval.
        for (const auto& [by, after] : steps) {
            EXPECT_EQ(by, -bar->singleStep());
            EXPECT_GE(after, 180) << "ms";
        }
    }
}

// A left or right click selects the node under the mouse, also when it lands
// on the node's check box; on the expand button (where no node is) it
// selects the node 16 pixels to its right, which with check boxes is the
// node's box.
TEST(TreeView, AClickSelectsTheNodeOnItsCheckBoxAndWithBoxesOnItsButton) {
    for (bool boxes : {false, true}) {
        SCOPED_TRACE(boxes);
        TKitTreeView tree;
        tree.resize(200, 200);
        tree.SetCheckboxes(boxes);
        TKitTreeNode* a = tree.AddRootNode("Alpha");
        TKitTreeNode* b = tree.AddRootNode("Beta");
        tree.AddChildNode(b, "b1");
        tree.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&tree));
        const QRect r = tree.visualItemRect(b);
        const int y = r.center().y();
        struct {
            const char* where;
            int x;
            bool selects, toggles, expands;
        } cases[] = {
            {"label", r.right() - 20, true, false, false},
            {"check box (label without boxes)", r.left() + 10, true, boxes, false},
            {"expand button", r.left() - tree.indentation() / 2, boxes, false, true},
        };
        for (const auto& c : cases) {
            // Each case starts collapsed with A selected, to see whether the click selects B,
            // toggles its box or expands it.
            tree.collapseAll();
            tree.SetSelected(a);
            const bool checked = tree.GetNodeChecked(b);
            QTest::mouseClick(tree.viewport(), Qt::LeftButton, {}, QPoint(c.x, y));
            EXPECT_EQ(tree.Selected(), c.selects ? b : a) << c.where;
            // toggles means B's check state differs from its state before the click.
            EXPECT_EQ(tree.GetNodeChecked(b) != checked, c.toggles) << c.where;
            EXPECT_EQ(b->isExpanded(), c.expands) << c.where;
            // A right click selects the same node.
            tree.SetSelected(a);
            QTest::mouseClick(tree.viewport(), Qt::RightButton, {}, QPoint(c.x, y));
            EXPECT_EQ(tree.Selected(), c.selects ? b : a) << c.where << ", right";
        }
    }
}

// A right click shows the selected node's own menu at the mouse, also on the
// blank space below the nodes.
TEST(TreeView, RightClickShowsTheSelectedNodesMenu) {
    TKitTreeView tree;
    TKitTreeNode* a = tree.AddRootNode("A");
    TKitTreeNode* b = tree.AddRootNode("B");
    a->PopupMenu()->addAction("Open A");
    b->PopupMenu()->addAction("Open B");
    tree.resize(200, 200);
    tree.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&tree));
    QWidget* port = tree.viewport();
    const QPoint onB = tree.visualItemRect(b).center();
    // Ten pixels above the viewport's bottom, below both nodes, where itemAt finds no node.
    const QPoint blank(onB.x(), port->height() - 10);
    ASSERT_EQ(tree.itemAt(blank), nullptr);
    struct {
        const char* where;
        TKitTreeNode* selectedFirst;
        QPoint at;
        TKitTreeNode* shown;
    } cases[] = {{"on B", a, onB, b}, {"on blank space", a, blank, a}};
    for (const auto& c : cases) {
        tree.SetSelected(c.selectedFirst);
        // The right click selects B, or leaves A selected on blank space. The separate
        // context-menu event then shows the selected node's own menu.
        QTest::mouseClick(port, Qt::RightButton, {}, c.at);
        QContextMenuEvent menu(QContextMenuEvent::Mouse, c.at, port->mapToGlobal(c.at));
        QApplication::sendEvent(port, &menu);
        EXPECT_EQ(tree.Selected(), c.shown) << c.where;
        EXPECT_TRUE(c.shown->PopupMenu()->isVisible()) << c.where;
        // Hides both menus so the next case sees only the menu it opens.
        for (TKitTreeNode* n : {a, b}) n->PopupMenu()->hide();
    }
}

}  // namespace
