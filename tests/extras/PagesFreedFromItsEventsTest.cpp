// The page control's OnChanging, asked before every change the user makes
// (Ctrl+Tab, a click on a tab, the arrow keys and the wheel on the tabs) and
// by SelectNextPage, with a handler that frees in turn the control, the
// window that owns it, the page being left and the page that would be
// shown. The window is painted again afterwards; faults show under the
// sanitizers.
#include "extras/KitPageControl.h"

#include <QApplication>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPointer>
#include <QTabBar>
#include <QWheelEvent>
#include <QWidget>
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

using namespace cb::extras;

namespace {

// Sends each event while its receiver is there (an earlier one may free it).
void sendWhileThere(QWidget* to, const std::vector<std::function<std::unique_ptr<QEvent>()>>& events) {
    // QPointer clears itself when the widget is destroyed, so the check below sees a receiver
    // freed by an earlier event's handler and drops the rest of the events. For example, a key
    // press whose OnChanging deletes the control means the key release is never sent.
    const QPointer<QWidget> receiver(to);
    for (const auto& make : events) {
        if (!receiver) return;
        // Each event is built just before it is sent, so nothing is made for a receiver that is
        // already gone.
        const std::unique_ptr<QEvent> e = make();
        QApplication::sendEvent(receiver, e.get());
    }
}

}  // namespace

TEST(PagesFreedFromItsEvents, OnChangingFreesWhatTheChangeConcerns) {
    // Owner is a unique_ptr so that the handler can free the window with reset() and the test can
    // check it afterwards. Pages is a QPointer so it reads null once the control goes, whether it
    // is deleted directly or along with its owner.
    struct TRig {
        std::unique_ptr<QWidget> Owner = std::make_unique<QWidget>();
        QPointer<TKitPageControl> Pages;
    };
    using TCall = std::function<void(TRig&)>;
    const auto key = [](QWidget* to, int k, Qt::KeyboardModifiers mods) {
        sendWhileThere(to, {[=] { return std::make_unique<QKeyEvent>(QEvent::KeyPress, k, mods); },
                            [=] { return std::make_unique<QKeyEvent>(QEvent::KeyRelease, k, mods); }});
    };
    const std::vector<std::pair<const char*, TCall>> calls = {
        {"SelectNextPage", [](TRig& r) { r.Pages->SelectNextPage(true); }},
        {"Ctrl+Tab", [key](TRig& r) { key(r.Pages, Qt::Key_Tab, Qt::ControlModifier); }},
        {"an arrow key on the tabs", [key](TRig& r) { key(r.Pages->tabBar(), Qt::Key_Right, {}); }},
        {"a click on a tab",
         [](TRig& r) {
             // The click lands on the second tab, so the change is from page 0 to page 1. Page 1
             // is the one the "page to show" case frees.
             const QPointF at = r.Pages->tabBar()->tabRect(1).center();
             sendWhileThere(r.Pages->tabBar(),
                            {[=] {
                                 return std::make_unique<QMouseEvent>(QEvent::MouseButtonPress, at, at, Qt::LeftButton,
                                                                      Qt::LeftButton, Qt::NoModifier);
                             },
                             [=] {
                                 return std::make_unique<QMouseEvent>(QEvent::MouseButtonRelease, at, at,
                                                                      Qt::LeftButton, Qt::NoButton, Qt::NoModifier);
                             }});
         }},
        {"the wheel on the tabs",
         [](TRig& r) {
             const QPointF at = r.Pages->tabBar()->tabRect(0).center();
             sendWhileThere(r.Pages->tabBar(), {[=] {
                                // The wheel event carries an angle delta of -120, one standard
                                // wheel step, over the first tab.
                                return std::make_unique<QWheelEvent>(at, at, QPoint(), QPoint(0, -120), Qt::NoButton,
                                                                     Qt::NoModifier, Qt::NoScrollPhase, false);
                            }});
         }},
    };
    const std::vector<const char*> victims = {"the control", "its window", "the page left", "the page to show"};
    for (const char* victim : victims)
        for (const auto& [callName, call] : calls) {
            SCOPED_TRACE(std::string("OnChanging frees ") + victim + " on " + callName);
            // A fresh rig for each victim and call pair keeps a control or window freed in one
            // case out of the next.
            TRig r;
            r.Owner->resize(300, 200);
            r.Pages = new TKitPageControl(r.Owner.get());
            r.Pages->resize(300, 200);
            for (const char* name : {"One", "Two", "Three"}) r.Pages->addTab(new QWidget, name);
            r.Pages->SetHandleGlobalTab(true);
            r.Owner->show();
            r.Pages->setFocus();
            bool freed = false;
            const std::string which = victim;
            // The freed flag makes the handler act only once, so one change frees one thing even
            // if OnChanging is asked again during it. r and freed are captured by reference and
            // live through this loop body.
            r.Pages->OnChanging = [&r, &freed, which](TKitPageControl& p, bool&) {
                if (freed) return;
                freed = true;
                if (which == "the control") delete &p;
                if (which == "its window") r.Owner.reset();
                // ActivePageIndex is read before the delete, so the page freed is the one being
                // left.
                if (which == "the page left") delete p.widget(p.ActivePageIndex());
                if (which == "the page to show") delete p.widget(1);
            };
            call(r);
            // grab() paints the window again after the change, so any use of a freed page or
            // control shows under the sanitizers.
            if (r.Owner) r.Owner->grab();
            if (r.Pages) {
                // The handler is cleared so the follow-up page move frees nothing more. Whatever
                // pages remain, the active index must still name a real page.
                r.Pages->OnChanging = nullptr;
                r.Pages->SelectNextPage(true);
                EXPECT_GE(r.Pages->ActivePageIndex(), 0);
                r.Pages->grab();
            }
        }
}
