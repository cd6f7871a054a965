// Handlers that free the control Qt is still running: the tree view's and
// the page control's change events, fired from a key, a click or a setter
// while Qt's own code for the control is below the handler; the page
// change the tree starts for its linked page; and the tree's nodes and
// hint colour as a caller uses them. Each control, when freed, is gone
// once the events are processed; the window is painted again afterwards.
// Faults show under the sanitizers.
#include "extras/KitGIFAnimator.h"
#include "extras/KitHover.h"
#include "extras/KitPageControl.h"
#include "extras/KitTreeView.h"
#include "platform/gfx/Color.h"

#include <QApplication>
#include <QContextMenuEvent>
#include <QEnterEvent>
#include <QMenu>
#include <QMouseEvent>
#include <QPointer>
#include <QTabBar>
#include <QTest>
#include <QToolTip>
#include <QWidget>
#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

using namespace cb::extras;

namespace {

void Settle(std::unique_ptr<QWidget>& owner) {
    QApplication::processEvents();
    QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    if (owner) (void)owner->grab();
}

void Click(QWidget* w, QPoint at, Qt::MouseButton button = Qt::LeftButton) {
    const QPointer<QWidget> target(w);
    for (QEvent::Type type : {QEvent::MouseButtonPress, QEvent::MouseButtonRelease}) {
        if (!target) return;
        QMouseEvent e(type, at, target->mapToGlobal(at), button,
                      type == QEvent::MouseButtonPress ? button : Qt::NoButton, {});
        QApplication::sendEvent(target, &e);
    }
}

enum class TVictim {
    Control,
    Owner,
    Item  // a node of the tree, the shown page of the page control
};
const char* VictimName(TVictim v) {
    return v == TVictim::Control ? "the control" : v == TVictim::Owner ? "its window" : "the item";
}

struct TTreeRig {
    std::unique_ptr<QWidget> Owner = std::make_unique<QWidget>();
    QPointer<TKitTreeView> Tree;
    TKitTreeNode *A = nullptr, *B = nullptr, *C = nullptr;
    TTreeRig() {
        Owner->resize(200, 200);
        Tree = new TKitTreeView(Owner.get());
        Tree->resize(200, 200);
        A = Tree->AddRootNode("A");
        B = Tree->AddRootNode("B");
        C = Tree->AddRootNode("C");
        Owner->show();
        (void)QTest::qWaitForWindowExposed(Owner.get());
        Tree->setFocus();
        Tree->SetSelected(A);
    }
};

}  // namespace

// OnChange, fired from inside Qt's change of the current node.
TEST(FreedWhileQtRuns, TheTreesChangeEvent) {
    using TCall = std::function<void(TTreeRig&)>;
    const std::vector<std::pair<const char*, TCall>> calls = {
        {"the Down key", [](TTreeRig& r) { QTest::keyClick(r.Tree, Qt::Key_Down); }},
        {"the End key", [](TTreeRig& r) { QTest::keyClick(r.Tree, Qt::Key_End); }},
        {"a click on a node", [](TTreeRig& r) { Click(r.Tree->viewport(), r.Tree->visualItemRect(r.C).center()); }},
        {"SetSelected", [](TTreeRig& r) { r.Tree->SetSelected(r.B); }},
    };
    for (const bool multi : {false, true})
        for (TVictim victim : {TVictim::Control, TVictim::Owner, TVictim::Item})
            for (const auto& [name, call] : calls) {
                SCOPED_TRACE(std::string("OnChange frees ") + VictimName(victim) + " after " + name +
                             (multi ? ", MultiSelect" : ""));
                TTreeRig r;
                r.Tree->SetMultiSelect(multi);
                bool freed = false;
                r.Tree->OnChange = [&](TKitTreeView& tree) {
                    if (freed) return;
                    freed = true;
                    if (victim == TVictim::Control) delete &tree;
                    if (victim == TVictim::Owner) r.Owner.reset();
                    if (victim == TVictim::Item) delete tree.Selected();
                };
                call(r);
                EXPECT_TRUE(freed);
                Settle(r.Owner);
                EXPECT_EQ(bool(r.Tree), victim == TVictim::Item);
                if (!r.Tree) continue;
                r.Tree->OnChange = nullptr;
                QTest::keyClick(r.Tree, Qt::Key_Up);
                QTest::keyClick(r.Tree, Qt::Key_Space);
                for (int i = 0; i < r.Tree->SelectedCount(); ++i) EXPECT_FALSE(r.Tree->SelectedNode(i)->Text().empty());
                Settle(r.Owner);
            }
}

// OnChange of the page control, fired from inside Qt's change of page.
TEST(FreedWhileQtRuns, ThePageControlsChangeEvent) {
    struct TRig {
        std::unique_ptr<QWidget> Owner = std::make_unique<QWidget>();
        QPointer<TKitPageControl> Pages;
    };
    using TCall = std::function<void(TRig&)>;
    const std::vector<std::pair<const char*, TCall>> calls = {
        {"a click on a tab", [](TRig& r) { Click(r.Pages->tabBar(), r.Pages->tabBar()->tabRect(2).center()); }},
        {"the Right key on the tabs", [](TRig& r) { QTest::keyClick(r.Pages->tabBar(), Qt::Key_Right); }},
        {"Ctrl+Tab", [](TRig& r) { QTest::keyClick(r.Pages, Qt::Key_Tab, Qt::ControlModifier); }},
        {"setCurrentIndex", [](TRig& r) { r.Pages->setCurrentIndex(1); }},
        {"SelectNextPage", [](TRig& r) { r.Pages->SelectNextPage(true); }},
    };
    for (TVictim victim : {TVictim::Control, TVictim::Owner, TVictim::Item})
        for (const auto& [name, call] : calls) {
            SCOPED_TRACE(std::string("OnChange frees ") + VictimName(victim) + " after " + name);
            TRig r;
            r.Owner->resize(300, 200);
            r.Pages = new TKitPageControl(r.Owner.get());
            r.Pages->resize(300, 200);
            for (const char* caption : {"One", "Two", "Three"}) r.Pages->addTab(new QWidget, caption);
            r.Owner->show();
            (void)QTest::qWaitForWindowExposed(r.Owner.get());
            r.Pages->setFocus();
            bool freed = false;
            r.Pages->OnChange = [&](TKitPageControl& pages) {
                if (freed) return;
                freed = true;
                if (victim == TVictim::Control) delete &pages;
                if (victim == TVictim::Owner) r.Owner.reset();
                if (victim == TVictim::Item) delete pages.currentWidget();
            };
            call(r);
            EXPECT_TRUE(freed);
            Settle(r.Owner);
            EXPECT_EQ(bool(r.Pages), victim == TVictim::Item);
            if (!r.Pages) continue;
            r.Pages->OnChange = nullptr;
            EXPECT_EQ(r.Pages->count(), 2);
            QTest::keyClick(r.Pages->tabBar(), Qt::Key_Left);
            Settle(r.Owner);
        }
}

// A node selected in a tree linked to a page control shows the page of its
// caption; the page control's change event then frees the page control,
// the tree, the node or the page. OnPageChanged tells of no freed thing.
TEST(FreedWhileQtRuns, TheLinkedPageChangeStartedByTheTree) {
    enum TLinkedVictim {
        lvPages,
        lvTree,
        lvNode,
        lvPage
    };
    const char* const names[] = {"the page control", "the tree", "the node", "the page"};
    for (TLinkedVictim victim : {lvPages, lvTree, lvNode, lvPage})
        for (const bool key : {true, false}) {
            SCOPED_TRACE(std::string("the page change frees ") + names[victim] +
                         (key ? " after the Down key" : " after SetSelected"));
            auto owner = std::make_unique<QWidget>();
            owner->resize(400, 200);
            QPointer<TKitTreeView> tree = new TKitTreeView(owner.get());
            tree->setGeometry(0, 0, 150, 200);
            QPointer<TKitPageControl> pages = new TKitPageControl(owner.get());
            pages->setGeometry(150, 0, 250, 200);
            for (const char* caption : {"A", "B", "C"}) pages->addTab(new QWidget, caption);
            TKitTreeNode* a = tree->AddRootNode("A");
            cb::rtl::TObjectRef<TKitTreeNode> b = tree->AddRootNode("B");
            tree->AddRootNode("C");
            tree->SetPageControl(pages);
            owner->show();
            (void)QTest::qWaitForWindowExposed(owner.get());
            tree->setFocus();
            tree->SetSelected(a);
            ASSERT_EQ(pages->currentIndex(), 0);
            QPointer<QWidget> pageB = pages->widget(1);
            bool freed = false;
            pages->OnChange = [&](TKitPageControl& p) {
                if (freed) return;
                freed = true;
                if (victim == lvPages) delete &p;
                if (victim == lvTree) delete tree.data();
                if (victim == lvNode) delete b.Get();
                if (victim == lvPage) delete pageB.data();
            };
            // Told of the node and page that were freed, or of another node
            // the tree moved to when the node went.
            const TKitTreeNode* const nodeB = b.Get();
            bool toldOfB = false;
            tree->OnPageChanged = [&](TKitTreeView&, TKitTreeNode* node, QWidget* page) {
                toldOfB |= node == nodeB;
                ASSERT_TRUE(node && page && pages);
                EXPECT_EQ(pages->tabText(pages->indexOf(page)).toStdString(), node->Text());
            };
            if (key)
                QTest::keyClick(tree, Qt::Key_Down);
            else
                tree->SetSelected(b);
            EXPECT_TRUE(freed);
            EXPECT_FALSE(toldOfB);
            Settle(owner);
            EXPECT_EQ(bool(pages), victim != lvPages);
            EXPECT_EQ(bool(tree), victim != lvTree);
            if (tree) {
                tree->OnPageChanged = nullptr;
                QTest::keyClick(tree, Qt::Key_Down);
                QTest::keyClick(tree, Qt::Key_Up);
            }
            Settle(owner);
        }
}

// Items of the plain toolkit class put in the tree through its toolkit
// interface read as no node; the tree draws them, selects them and opens
// no menu for them.
TEST(FreedWhileQtRuns, PlainItemsInTheTreeAreNoNodes) {
    auto owner = std::make_unique<QWidget>();
    owner->resize(200, 200);
    auto* tree = new TKitTreeView(owner.get());
    tree->resize(200, 200);
    auto* plain = new QTreeWidgetItem(QStringList{"plain"});
    tree->addTopLevelItem(plain);
    plain->addChild(new QTreeWidgetItem(QStringList{"plain child"}));
    plain->setExpanded(true);
    TKitTreeNode* node = tree->AddRootNode("node");
    tree->SetMultiSelect(true);
    int drawn = 0;
    tree->OnCustomDrawItem = [&](TKitTreeView&, TKitTreeNode* n, cb::extras::TCustomDrawState, cb::gfx::TCanvas&,
                                 bool&) {
        ++drawn;
        EXPECT_EQ(n, node);
    };
    owner->show();
    (void)QTest::qWaitForWindowExposed(owner.get());
    tree->setFocus();
    tree->setCurrentItem(plain);
    EXPECT_EQ(tree->Selected(), nullptr);
    EXPECT_EQ(tree->GetFirstNode(), nullptr);
    EXPECT_EQ(tree->Node(0), nullptr);
    EXPECT_EQ(tree->Node(2), node);
    QTest::keyClick(tree, Qt::Key_Space);
    EXPECT_EQ(tree->SelectedCount(), 0);
    Click(tree->viewport(), tree->visualItemRect(plain).center());
    EXPECT_EQ(tree->SelectedCount(), 0);
    QTest::mouseMove(tree->viewport(), tree->visualItemRect(plain).center());
    EXPECT_EQ(tree->HotNode(), nullptr);
    const QPoint at = tree->visualItemRect(plain).center();
    QContextMenuEvent menu(QContextMenuEvent::Mouse, at, tree->viewport()->mapToGlobal(at));
    QApplication::sendEvent(tree->viewport(), &menu);
    (void)owner->grab();
    EXPECT_GT(drawn, 0);
}

// A node's menu goes where the node goes: taken to another tree, it pops
// up there after its first tree is freed.
TEST(FreedWhileQtRuns, ANodesMenuGoesWithTheNode) {
    auto first = std::make_unique<TKitTreeView>();
    TKitTreeNode* node = first->AddRootNode("node");
    QMenu* menu = node->PopupMenu();
    menu->addAction("Open");
    first->takeTopLevelItem(0);
    TKitTreeView second;
    second.resize(200, 200);
    second.addTopLevelItem(node);
    first.reset();
    second.show();
    (void)QTest::qWaitForWindowExposed(&second);
    ASSERT_EQ(node->PopupMenu(), menu);
    const QPoint at = second.visualItemRect(node).center();
    QContextMenuEvent e(QContextMenuEvent::Mouse, at, second.viewport()->mapToGlobal(at));
    QApplication::sendEvent(second.viewport(), &e);
    EXPECT_TRUE(menu->isVisible());
    menu->hide();
}

// Hint colours of controls the mouse enters one inside the other and
// leaves in any order: the last entered that is still entered shows, and
// the application's own comes back when all have left.
TEST(FreedWhileQtRuns, NestedHintColoursComeBackInAnyOrder) {
    const auto hint = [] { return cb::gfx::FromQColor(QToolTip::palette().color(QPalette::ToolTipBase)); };
    const cb::gfx::TColor own = hint();
    QWidget window;
    window.resize(400, 200);
    auto* pages = new TKitPageControl(&window);
    pages->setGeometry(0, 0, 400, 200);
    auto* page = new QWidget;
    pages->addTab(page, "One");
    auto* tree = new TKitTreeView(page);
    tree->setGeometry(0, 0, 100, 100);
    pages->SetHintColor(0x0000FF);
    tree->SetHintColor(0x00FF00);
    window.show();
    (void)QTest::qWaitForWindowExposed(&window);
    const auto enter = [](QWidget* w) {
        QEnterEvent e(QPointF(1, 1), QPointF(1, 1), w->mapToGlobal(QPointF(1, 1)));
        QApplication::sendEvent(w, &e);
    };
    const auto leave = [](QWidget* w) {
        QEvent e(QEvent::Leave);
        QApplication::sendEvent(w, &e);
    };
    for (const bool outerFirst : {true, false}) {
        SCOPED_TRACE(outerFirst ? "the page control leaves first" : "the tree leaves first");
        enter(pages);
        EXPECT_EQ(hint(), 0x0000FFu);
        enter(tree);
        EXPECT_EQ(hint(), 0x00FF00u);
        leave(outerFirst ? static_cast<QWidget*>(pages) : tree);
        EXPECT_EQ(hint(), outerFirst ? 0x00FF00u : 0x0000FFu);
        leave(outerFirst ? static_cast<QWidget*>(tree) : pages);
        EXPECT_EQ(hint(), own);
    }
    // A control freed while entered gives its colour back.
    enter(pages);
    enter(tree);
    delete tree;
    EXPECT_EQ(hint(), 0x0000FFu);
    leave(pages);
    EXPECT_EQ(hint(), own);
}

// The draw events of the tree and the page control, fired from Qt's paint
// of the control, free the control. (Not its window: Qt paints the window
// around the control, and a window of the toolkit's own class goes at once.)
TEST(FreedWhileQtRuns, TheDrawEventsFreeTheControl) {
    for (const bool tree : {true, false})
        for (const bool window : {false}) {
            SCOPED_TRACE(std::string(tree ? "OnCustomDrawItem" : "OnDrawTab") + " frees " +
                         (window ? "the window" : "the control"));
            auto owner = std::make_unique<QWidget>();
            owner->resize(300, 200);
            QPointer<QWidget> control;
            bool freed = false;
            const auto free = [&] {
                if (freed) return;
                freed = true;
                if (window)
                    owner.reset();
                else
                    delete control.data();
            };
            if (tree) {
                auto* t = new TKitTreeView(owner.get());
                t->resize(300, 200);
                for (const char* text : {"A", "B", "C"}) t->AddRootNode(text);
                t->OnCustomDrawItem = [free](TKitTreeView&, TKitTreeNode*, TCustomDrawState, cb::gfx::TCanvas&, bool&) {
                    free();
                };
                control = t;
            } else {
                auto* p = new TKitPageControl(owner.get());
                p->resize(300, 200);
                for (const char* caption : {"One", "Two"}) p->addTab(new QWidget, caption);
                p->SetOwnerDraw(true);
                p->OnDrawTab = [free](TKitPageControl&, int, const cb::gfx::TRect&, bool, cb::gfx::TCanvas&) {
                    free();
                };
                control = p;
            }
            owner->show();
            (void)QTest::qWaitForWindowExposed(owner.get());
            Settle(owner);
            EXPECT_TRUE(freed);
            EXPECT_FALSE(control);
            Settle(owner);
        }
}

// The animator's frame error, told from inside its paint, frees the
// animator. (Not its window, as above.)
TEST(FreedWhileQtRuns, TheAnimatorsFrameErrorFreesTheAnimator) {
    // A logical screen too large to paint around a 1 x 1 frame.
    const std::string gif("GIF89a\xff\xff\xff\xff\x80\x00\x00\x00\x00\x00\xff\xff\xff"
                          ",\x00\x00\x00\x00\x01\x00\x01\x00\x00\x02\x02\x4c\x01\x00"
                          ",\x00\x00\x00\x00\x01\x00\x01\x00\x00\x02\x02\x44\x01\x00;",
                          50);
    for (const bool window : {false}) {
        SCOPED_TRACE(window ? "the window" : "the animator");
        auto owner = std::make_unique<QWidget>();
        owner->resize(40, 40);
        QPointer<TKitGIFAnimator> anim = new TKitGIFAnimator(owner.get());
        anim->Image().ReadGIF(reinterpret_cast<const std::uint8_t*>(gif.data()), gif.size(), true);
        anim->SetAutoSize(false);
        anim->resize(20, 20);
        bool freed = false;
        anim->OnFrameError = [&](int, const std::string&) {
            if (freed) return;
            freed = true;
            if (window)
                owner.reset();
            else
                delete anim.data();
        };
        owner->show();
        (void)QTest::qWaitForWindowExposed(owner.get());
        Settle(owner);
        EXPECT_TRUE(freed);
        EXPECT_FALSE(anim);
        Settle(owner);
    }
}
