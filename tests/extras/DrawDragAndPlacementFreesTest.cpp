// The controls' draw, measure, drag and placement events, each with a
// handler that frees in turn what it was handed (the node, the tab's page,
// the item), another of its kind, and, where the event does not come from
// the control's own paint, the control and the window that owns it. The
// window is painted again afterwards; faults show under the sanitizers.
//
// The controls freed from their own paint are in FreedWhileQtRunsTest.cpp
// (the tree and the page control) and ListBoxFreedWhileItRunsTest.cpp (the
// list boxes).
#include "extras/KitItemsPanel.h"
#include "extras/KitListBox.h"
#include "extras/KitPageControl.h"
#include "extras/KitPlacement.h"
#include "extras/KitTreeView.h"
#include "platform/os/RegistryStore.h"
#include "platform/rtl/IniFile.h"
#include "tests/common/TestSupport.h"

#include <QApplication>
#include <QDropEvent>
#include <QMimeData>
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

namespace {

// A handler may have reset the owner, so this returns at once when it is gone; otherwise grab()
// renders the whole widget tree off screen, running the paint events now, and processEvents then
// delivers whatever those paints posted.
void Repaint(std::unique_ptr<QWidget>& owner) {
    if (!owner) return;
    (void)owner->grab();
    QApplication::processEvents();
}

}  // namespace

TEST(DrawEventsFree, TheTreesCustomDrawFreesTheNodeItWasHandedOrAnother) {
    // With handed set, the handler frees b, the node it is drawing; otherwise it frees a, a
    // different node that has a child of its own.
    for (const bool handed : {true, false}) {
        SCOPED_TRACE(handed ? "the node drawn" : "another node");
        auto owner = std::make_unique<QWidget>();
        owner->resize(200, 200);
        auto* tree = new TKitTreeView(owner.get());
        tree->resize(200, 200);
        TKitTreeNode* a = tree->AddRootNode("A");
        tree->AddChildNode(a, "A1");
        a->setExpanded(true);
        TKitTreeNode* b = tree->AddRootNode("B");
        tree->AddRootNode("C");
        owner->show();
        // The first paint runs before any handler is set, so the handler only sees the repaint
        // asked for below.
        Repaint(owner);
        bool freed = false;
        tree->OnCustomDrawItem = [&](TKitTreeView&, TKitTreeNode* node, TCustomDrawState, cb::gfx::TCanvas&, bool&) {
            // The freed flag keeps this to one deletion, since later paints call the handler
            // again; the node != b check picks the second root.
            if (freed || node != b) return;
            freed = true;
            delete (handed ? node : a);
        };
        // update() only schedules the paint; the Repaint that follows is what runs the handler.
        tree->viewport()->update();
        Repaint(owner);
        EXPECT_TRUE(freed);
        // Clearing the handler before the key press and the last paint means those reach the freed
        // node's neighbours through the tree itself, not through the test.
        tree->OnCustomDrawItem = nullptr;
        QTest::keyClick(tree, Qt::Key_Down);
        Repaint(owner);
    }
}

TEST(DrawEventsFree, ThePageControlsDrawTabFreesThePageItWasHandedOrAnother) {
    for (const bool handed : {true, false}) {
        SCOPED_TRACE(handed ? "the tab's page" : "another page");
        auto owner = std::make_unique<QWidget>();
        owner->resize(300, 200);
        auto* pages = new TKitPageControl(owner.get());
        pages->resize(300, 200);
        for (const char* name : {"One", "Two", "Three"}) pages->addTab(new QWidget, name);
        // Owner draw is switched on so that painting the tab bar calls OnDrawTab.
        pages->SetOwnerDraw(true);
        owner->show();
        Repaint(owner);
        bool freed = false;
        pages->OnDrawTab = [&](TKitPageControl& p, int index, const cb::gfx::TRect&, bool, cb::gfx::TCanvas&) {
            if (freed || index != 1) return;
            freed = true;
            // Tab 1 is the one being drawn; with handed unset the page of tab 2 goes instead, so
            // in both runs one of the three pages is freed and count() must drop to 2.
            delete p.widget(handed ? index : 2);
        };
        pages->tabBar()->update();
        Repaint(owner);
        EXPECT_TRUE(freed);
        pages->OnDrawTab = nullptr;
        Repaint(owner);
        EXPECT_EQ(pages->count(), 2);
    }
}

TEST(DrawEventsFree, TheListBoxsDrawAndMeasureEvents) {
    enum TVictim {
        vItem,
        vOther,
        vBox,
        vOwner
    };
    struct TCase {
        const char* name;
        bool measure;
        TVictim victim;
    };
    // The draw cases free only items; each measure case is told one victim, from the item measured
    // up to the box's window.
    const std::vector<TCase> cases = {
        {"OnDrawItem frees the item drawn", false, vItem},      {"OnDrawItem frees another item", false, vOther},
        {"OnMeasureItem frees the item measured", true, vItem}, {"OnMeasureItem frees another item", true, vOther},
        {"OnMeasureItem frees the list box", true, vBox},       {"OnMeasureItem frees its window", true, vOwner},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.name);
        auto owner = std::make_unique<QWidget>();
        owner->resize(200, 200);
        // QPointer turns null when the box is deleted, either directly or with its owner, which
        // the checks after the handler rely on.
        QPointer<TKitCustomListBox> box = new TKitCustomListBox(owner.get());
        box->resize(200, 200);
        box->SetStyle(lbOwnerDrawVariable);
        for (const char* s : {"a", "b", "c", "d"}) box->Items().Add(s);
        owner->show();
        Repaint(owner);
        bool freed = false;
        // Index 1 is "b", so vItem frees the row being drawn or measured, while vOther frees "d",
        // a row after it.
        auto free = [&](int index) {
            if (freed || index != 1) return;
            freed = true;
            if (c.victim == vItem) box->Items().Delete(1);
            if (c.victim == vOther) box->Items().Delete(3);
            if (c.victim == vBox) delete box.data();
            // Resetting the owner deletes the window and, as its Qt child, the list box with it.
            if (c.victim == vOwner) owner.reset();
        };
        if (c.measure) {
            box->OnMeasureItem = [free](TKitCustomListBox&, int index, int& height) {
                free(index);
                height = 18;
            };
            // RemeasureItems asks for the heights at once, not from inside a paint.
            box->RemeasureItems();
        } else {
            box->OnDrawItem = [free](TKitCustomListBox&, int index, const cb::gfx::TRect&, TOwnerDrawState) {
                free(index);
            };
            box->viewport()->update();
        }
        Repaint(owner);
        EXPECT_TRUE(freed);
        // The box survives only for vItem and vOther, each of which removed one of the four rows,
        // leaving 3.
        if (box) {
            box->OnMeasureItem = nullptr;
            box->OnDrawItem = nullptr;
            EXPECT_EQ(box->Items().Count(), 3);
            // Selecting row 0 and pressing Down walks the list that is left after the deletion.
            box->SetItemIndex(0);
            QTest::keyClick(box, Qt::Key_Down);
        }
        Repaint(owner);
    }
}

namespace {

// A list box whose drag ends at once, as a drop target would end it, first
// running what the target does with it.
class DropHere : public TKitCustomListBox {
public:
    using TKitCustomListBox::TKitCustomListBox;
    // Run from inside ExecuteDrag, in place of what a drop target would do.
    std::function<void()> OnDropped;

protected:
    // Overrides the drag loop: the mime data is deleted here rather than passed to a real drag,
    // the handler runs, and a move is reported as if a target had accepted the drop.
    Qt::DropAction ExecuteDrag(QMimeData* data) override {
        delete data;
        // The handler is copied first because deleting the list box destroys the OnDropped member,
        // and calling through the member would run a destroyed std::function.
        const auto dropped = OnDropped;  // it may free this list box
        if (dropped) dropped();
        return Qt::MoveAction;
    }
};

}  // namespace

TEST(DragEventsFree, TheListBoxsDragAndTheItemsPanelsDrop) {
    enum TVictim {
        vControl,
        vOwner
    };
    for (const TVictim victim : {vControl, vOwner}) {
        // The list box: the drop and the end of the drag.
        for (const bool atDrop : {true, false}) {
            SCOPED_TRACE(std::string(atDrop ? "the drop" : "OnEndDrag") + " frees " +
                         (victim == vControl ? "the list box" : "its window"));
            auto owner = std::make_unique<QWidget>();
            owner->resize(200, 200);
            QPointer<DropHere> box = new DropHere(owner.get());
            box->resize(200, 200);
            // The press-move-release sequence below expects automatic drag mode to start a drag
            // and so reach ExecuteDrag.
            box->SetDragMode(dmAutomatic);
            for (const char* s : {"a", "b", "c"}) box->Items().Add(s);
            owner->show();
            bool freed = false;
            auto free = [&] {
                if (freed) return;
                freed = true;
                if (victim == vControl) delete box.data();
                if (victim == vOwner) owner.reset();
            };
            // atDrop frees from inside ExecuteDrag; otherwise the drag ends normally and OnEndDrag
            // does the freeing.
            if (atDrop)
                box->OnDropped = free;
            else
                box->OnEndDrag = [free](TKitCustomListBox&, bool) { free(); };
            const QRect r(box->ItemRect(0).Left, box->ItemRect(0).Top, box->ItemRect(0).Width(),
                          box->ItemRect(0).Height());
            const QPointF p = r.center();
            // The viewport dies with the box, so the event loop below stops sending once this
            // pointer is null.
            const QPointer<QWidget> v = box->viewport();
            // Qt's usual start-drag distance is 10, which makes this a 14-pixel move, past the
            // threshold that turns the press into a drag.
            const QPointF moved = p + QPointF(QApplication::startDragDistance() + 4, 0);
            for (const auto& [type, at] : {std::pair{QEvent::MouseButtonPress, p}, std::pair{QEvent::MouseMove, moved},
                                           std::pair{QEvent::MouseButtonRelease, moved}}) {
                if (!v) break;
                QMouseEvent e(type, at, v->mapToGlobal(at), Qt::LeftButton,
                              type == QEvent::MouseButtonRelease ? Qt::NoButton : Qt::LeftButton, Qt::NoModifier);
                QApplication::sendEvent(v, &e);
            }
            EXPECT_TRUE(freed);
            Repaint(owner);
        }
        // The items panel as a drop target: over and drop.
        for (const bool atDrop : {false, true}) {
            SCOPED_TRACE(std::string(atDrop ? "OnDragDrop" : "OnDragOver") + " frees " +
                         (victim == vControl ? "the items panel" : "its window"));
            auto owner = std::make_unique<QWidget>();
            owner->resize(200, 200);
            QPointer<TKitItemsPanel> panel = new TKitItemsPanel(owner.get());
            panel->resize(200, 200);
            // Without accepting drops, Qt does not deliver drag events to the panel.
            panel->setAcceptDrops(true);
            owner->show();
            bool freed = false;
            auto free = [&] {
                if (freed) return;
                freed = true;
                if (victim == vControl) delete panel.data();
                if (victim == vOwner) owner.reset();
            };
            // Returning true accepts the drag so the drop is reached; only in the OnDragOver runs
            // does this handler free anything.
            panel->OnDragOver = [free, atDrop](TKitItemsPanel&, const QMimeData*, int, int) {
                if (!atDrop) free();
                return true;
            };
            panel->OnDragDrop = [free](TKitItemsPanel&, const QMimeData*, int, int) { free(); };
            // The mime data lives on the stack for all three events, since the events only point
            // at it.
            QMimeData data;
            data.setText("x");
            const QPoint at(50, 50);
            // Each event is sent only if the panel still exists; once the move has freed it, no
            // drop follows.
            if (panel) {
                QDragEnterEvent enter(at, Qt::MoveAction, &data, Qt::LeftButton, Qt::NoModifier);
                QApplication::sendEvent(panel, &enter);
            }
            if (panel) {
                QDragMoveEvent move(at, Qt::MoveAction, &data, Qt::LeftButton, Qt::NoModifier);
                QApplication::sendEvent(panel, &move);
            }
            if (panel) {
                QDropEvent drop(at, Qt::MoveAction, &data, Qt::LeftButton, Qt::NoModifier);
                QApplication::sendEvent(panel, &drop);
            }
            EXPECT_TRUE(freed);
            Repaint(owner);
        }
    }
}

class PlacementEventsFree : public ::testing::Test {
protected:
    // SetUp points the registry store at the temporary directory for each test, and TearDown
    // resets it afterwards.
    void SetUp() override { cb::os::TRegistryStore::SetRootPath(dir.path().string()); }
    void TearDown() override { cb::os::TRegistryStore::SetRootPath(""); }
    cbtest::TempDir dir;
};

// Save runs as the form closes, Restore as it shows; a handler of either
// frees the placement. (Freeing the form there is left out: Qt's show and
// close go on with the form after the event, and a form of any class is
// freed by its own destructor at once.) What the save wrote before its
// handler stays in the file.
TEST_F(PlacementEventsFree, SaveAndRestoreHandlersFreeThePlacement) {
    const std::string ini = dir.file("forms.ini");
    for (const bool save : {true, false})
        for (const bool form : {false}) {
            SCOPED_TRACE(std::string(save ? "OnSavePlacement" : "OnRestorePlacement") + " frees " +
                         (form ? "the form" : "the placement"));
            // The file is rewritten on each run so that the restore finds a stored position and
            // the save starts from FormVersion=1.
            cbtest::writeFile(ini, "[Main]\nFormVersion=1\nNormPos=10,20,110,220\n");
            QPointer<QWidget> window = new QWidget();
            window->resize(80, 60);
            QPointer<TKitFormPlacement> p = new TKitFormPlacement(window);
            p->SetIniFileName(ini);
            p->SetIniSection("Main");
            bool freed = false;
            auto free = [&] {
                if (freed) return;
                freed = true;
                if (form)
                    delete window.data();
                else
                    delete p.data();
            };
            if (save)
                p->OnSavePlacement = [free](TKitFormPlacement&) { free(); };
            else
                p->OnRestorePlacement = [free](TKitFormPlacement&) { free(); };
            // Each step is guarded because a handler may already have freed the placement; the
            // explicit Save gives the save handler a second path in case closing did not run it.
            if (window) window->show();
            if (window) window->close();
            if (p) p->Save();
            EXPECT_TRUE(freed);
            if (window) (void)window->grab();
            // The window has no parent, so it is deleted here; deleting the null pointer left
            // after a freed window does nothing.
            delete window.data();
            if (save) {
                // ReadInteger returns 0 both for a stored 0 and for a missing key, so the check
                // only shows that the 1 written at the start was replaced by the save.
                EXPECT_EQ(cb::rtl::TMemIniFile(ini).ReadInteger("Main", "FormVersion", 0), 0);
            }
        }
}
