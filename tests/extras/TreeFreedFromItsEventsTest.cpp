// The tree view's selection event and the look events of the tree and the
// page control. The selection event, fired from the tree's own handling of a
// key, a click or a setter, with a handler that frees in turn the tree, the
// window that owns it and another listed node; the window is painted again
// afterwards. Faults show under the sanitizers.
#include "extras/KitPageControl.h"
#include "extras/KitTreeView.h"

#include <QApplication>
#include <QMouseEvent>
#include <QPointer>
#include <QTest>
#include <QWidget>
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

using namespace cb::extras;

TEST(TreeFreedFromItsEvents, TheSelectionEvent) {
    struct TRig {
        std::unique_ptr<QWidget> Owner = std::make_unique<QWidget>();
        QPointer<TKitTreeView> Tree;
        TKitTreeNode *A = nullptr, *B = nullptr, *C = nullptr;
    };
    enum class TVictim {
        Tree,
        Owner,
        Sibling
    };
    using TCall = std::function<void(TRig&)>;
    // A press and, while the tree is there, a release (the press may free it).
    const auto click = [](TRig& r, TKitTreeNode* n, Qt::KeyboardModifiers keys) {
        const QPointer<QWidget> viewport = r.Tree->viewport();
        const QPointF at = r.Tree->visualItemRect(n).center();
        for (QEvent::Type type : {QEvent::MouseButtonPress, QEvent::MouseButtonRelease}) {
            if (!viewport) return;
            QMouseEvent e(type, at, viewport->mapToGlobal(at), Qt::LeftButton,
                          type == QEvent::MouseButtonPress ? Qt::LeftButton : Qt::NoButton, keys);
            QApplication::sendEvent(viewport, &e);
        }
    };
    // B and C are listed, A is current; each call fires the event below.
    const std::vector<std::pair<const char*, TCall>> selection = {
        {"Space lists the current node", [](TRig& r) { QTest::keyClick(r.Tree, Qt::Key_Space); }},
        {"a click lists one node", [click](TRig& r) { click(r, r.A, {}); }},
        {"a Ctrl+click unlists a node", [click](TRig& r) { click(r, r.B, Qt::ControlModifier); }},
        {"ClearSelection", [](TRig& r) { r.Tree->ClearSelection(); }},
        {"MultiSelect turned off", [](TRig& r) { r.Tree->SetMultiSelect(false); }},
    };
    for (TVictim victim : {TVictim::Tree, TVictim::Owner, TVictim::Sibling})
        for (const auto& [callName, call] : selection) {
            SCOPED_TRACE(std::string("OnSelectionChange frees ") +
                         (victim == TVictim::Tree    ? "the tree"
                          : victim == TVictim::Owner ? "its window"
                                                     : "a node") +
                         " after " + callName);
            TRig r;
            r.Owner->resize(200, 200);
            r.Tree = new TKitTreeView(r.Owner.get());
            r.Tree->resize(200, 200);
            r.A = r.Tree->AddRootNode("A");
            r.B = r.Tree->AddRootNode("B");
            r.C = r.Tree->AddRootNode("C");
            r.Tree->SetMultiSelect(true);
            r.Owner->show();
            r.Tree->setFocus();
            for (TKitTreeNode* n : {r.B, r.C}) {
                r.Tree->SetSelected(n);
                QTest::keyClick(r.Tree, Qt::Key_Space);
            }
            r.Tree->SetSelected(r.A);
            bool freed = false;
            const auto free = [&r, &freed, victim] {
                if (freed) return;
                freed = true;
                if (victim == TVictim::Tree) delete r.Tree.data();
                if (victim == TVictim::Owner) r.Owner.reset();
                if (victim == TVictim::Sibling) delete r.C;
            };
            r.Tree->OnSelectionChange = [free](TKitTreeView&) { free(); };
            call(r);
            if (r.Owner) r.Owner->grab();
            if (r.Tree) {
                for (int i = 0; i < r.Tree->SelectedCount(); ++i) EXPECT_FALSE(r.Tree->SelectedNode(i)->Text().empty());
                r.Tree->OnChange = nullptr;
                r.Tree->OnSelectionChange = nullptr;
                QTest::keyClick(r.Tree, Qt::Key_Up);
                r.Tree->viewport()->grab();
            }
        }
}

// A click on a node's check box selects the node after the tree's own
// handling; the change event then fired frees the tree, its window or the
// node itself.
TEST(TreeFreedFromItsEvents, TheChangeOfAClickOnACheckBox) {
    for (int victim = 0; victim < 3; ++victim) {
        SCOPED_TRACE(victim);
        auto owner = std::make_unique<QWidget>();
        owner->resize(200, 200);
        QPointer<TKitTreeView> tree = new TKitTreeView(owner.get());
        tree->resize(200, 200);
        tree->SetCheckboxes(true);
        TKitTreeNode* a = tree->AddRootNode("A");
        TKitTreeNode* b = tree->AddRootNode("B");
        owner->show();
        tree->SetSelected(a);
        tree->OnChange = [&, victim](TKitTreeView& t) {
            t.OnChange = nullptr;
            if (victim == 0) delete tree.data();
            if (victim == 1) owner.reset();
            if (victim == 2) delete b;
        };
        const QRect r = tree->visualItemRect(b);
        QTest::mouseClick(tree->viewport(), Qt::LeftButton, {}, QPoint(r.left() + 10, r.center().y()));
        if (owner) owner->grab();
        if (tree) {
            EXPECT_EQ(tree->NodeCount(), victim == 2 ? 1 : 2);
            tree->viewport()->grab();
        }
    }
}

// The look events (mouse enter and leave, the 3D look, the parent's colour)
// of the tree and the page control, each with a handler that frees the
// control and with it the handler itself: what the handler holds stays
// until it returns.
TEST(TreeFreedFromItsEvents, TheLookEventsOfTreeAndPages) {
    enum TEvent {
        Enter,
        Leave,
        Look3D,
        ParentColour
    };
    for (bool pages : {false, true})
        for (TEvent event : {Enter, Leave, Look3D, ParentColour}) {
            if (pages && event == Look3D) continue;  // the page control has no 3D look event
            SCOPED_TRACE(std::string(pages ? "page control" : "tree") + ", event " + std::to_string(int(event)));
            QWidget form;
            form.resize(100, 100);
            QPointer<QWidget> control;
            std::string seen;
            const std::string held(200, 'h');  // on the heap, as a handler's own state is
            const auto freeThenRead = [&control, &seen, held] {
                delete control.data();
                seen = held;
            };
            if (pages) {
                auto* p = new TKitPageControl(&form);
                control = p;
                TKitPageControl::TNotifyEvent handler = [freeThenRead](TKitPageControl&) { freeThenRead(); };
                (event == Enter   ? p->OnMouseEnter
                 : event == Leave ? p->OnMouseLeave
                                  : p->OnParentColorChange) = handler;
            } else {
                auto* t = new TKitTreeView(&form);
                control = t;
                TKitTreeView::TNotifyEvent handler = [freeThenRead](TKitTreeView&) { freeThenRead(); };
                (event == Enter    ? t->OnMouseEnter
                 : event == Leave  ? t->OnMouseLeave
                 : event == Look3D ? t->OnCtl3DChanged
                                   : t->OnParentColorChange) = handler;
            }
            form.show();
            QApplication::processEvents();
            if (event == Enter) {
                QEnterEvent enter(QPointF(5, 5), QPointF(5, 5), QPointF(5, 5));
                QApplication::sendEvent(control, &enter);
            } else if (event == Leave) {
                QEvent leave(QEvent::Leave);
                QApplication::sendEvent(control, &leave);
            } else if (event == Look3D) {
                static_cast<TKitTreeView*>(control.data())->SetCtl3D(false);
            } else {
                QPalette p = form.palette();
                p.setColor(form.backgroundRole(), Qt::darkRed);
                form.setPalette(p);
            }
            QApplication::processEvents();
            QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
            EXPECT_TRUE(control.isNull());
            EXPECT_EQ(seen, held);
        }
}
