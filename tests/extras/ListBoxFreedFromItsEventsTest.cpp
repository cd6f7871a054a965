// The check list box's and the items panel's events, each with a handler
// that frees in turn the control and the window that owns it, fired by what
// a user does: a click on an item's text or on its box, a double click, a
// move, Space, "+" and the arrow keys. The window is painted again
// afterwards; faults show under the sanitizers.
#include "extras/KitCheckListBox.h"
#include "extras/KitItemsPanel.h"

#include <QApplication>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPointer>
#include <QWidget>
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

using namespace cb::extras;

namespace {

// Sends each event while the list box is there (an earlier one may free it).
void sendWhileThere(QWidget* to, const std::vector<std::function<std::unique_ptr<QEvent>()>>& events) {
    // The QPointer reads null once the widget is destroyed, so the loop stops instead of sending
    // to freed memory when an earlier event's handler deleted the receiver or its owner window.
    const QPointer<QWidget> receiver(to);
    for (const auto& make : events) {
        if (!receiver) return;
        // Each event is built only just before it is sent, and the unique_ptr deletes it after
        // sendEvent returns, whether or not the receiver survived.
        const std::unique_ptr<QEvent> e = make();
        QApplication::sendEvent(receiver, e.get());
    }
}

// Returns a maker rather than an event, so the event exists only if the receiver is still there. A
// release holds no buttons; a press or double click holds the left button. The same point serves
// as local and window position.
std::function<std::unique_ptr<QEvent>()> mouse(QEvent::Type type, QPointF at) {
    return [=] {
        return std::make_unique<QMouseEvent>(type, at, at, Qt::LeftButton,
                                             type == QEvent::MouseButtonRelease ? Qt::NoButton : Qt::LeftButton,
                                             Qt::NoModifier);
    };
}

// The text is what the key types, e.g. " " for Space; it stays empty for the arrow keys.
std::function<std::unique_ptr<QEvent>()> key(QEvent::Type type, int k, const QString& text = {}) {
    return [=] { return std::make_unique<QKeyEvent>(type, k, Qt::NoModifier, text); };
}

}  // namespace

// Crosses two targets (the box, or its owner window), four hooks and six actions: 2 × 4 × 6 = 48
// runs, each on a fresh window. Not every action fires every hook, so nothing asserts that the
// handler ran; each run must only pass without a fault.
TEST(ListBoxFreedFromItsEvents, EveryEventFreesTheBoxOrItsWindow) {
    struct TRig {
        // The box is a child of Owner, so resetting Owner destroys the box too, and the QPointer
        // Box then reads null.
        std::unique_ptr<QWidget> Owner = std::make_unique<QWidget>();
        QPointer<TKitCheckListBox> Box;
    };
    using TCall = std::function<void(TRig&)>;
    const auto itemAt = [](TRig& r, int index, bool onBox) {
        // Probe points sit 4 pixels in for the item's check box and 40 pixels in for its text, at
        // the item's vertical middle: a rect from Top 20 to Bottom 40 gives y 30.
        const cb::gfx::TRect rect = r.Box->ItemRect(index);
        return QPointF(onBox ? rect.Left + 4 : rect.Left + 40, (rect.Top + rect.Bottom) / 2);
    };
    const std::vector<std::pair<const char*, TCall>> calls = {
        {"a click on an item's text",
         [itemAt](TRig& r) {
             const QPointF at = itemAt(r, 2, false);
             // Mouse input goes to the viewport, which is where the scroll area receives it.
             sendWhileThere(r.Box->viewport(),
                            {mouse(QEvent::MouseButtonPress, at), mouse(QEvent::MouseButtonRelease, at)});
         }},
        {"a click on an item's box",
         [itemAt](TRig& r) {
             const QPointF at = itemAt(r, 1, true);
             sendWhileThere(r.Box->viewport(),
                            {mouse(QEvent::MouseButtonPress, at), mouse(QEvent::MouseButtonRelease, at)});
         }},
        {"a double click",
         [itemAt](TRig& r) {
             const QPointF at = itemAt(r, 2, false);
             // The double click follows Qt's own order: press, release, double-click event,
             // release.
             sendWhileThere(r.Box->viewport(),
                            {mouse(QEvent::MouseButtonPress, at), mouse(QEvent::MouseButtonRelease, at),
                             mouse(QEvent::MouseButtonDblClick, at), mouse(QEvent::MouseButtonRelease, at)});
         }},
        {"Space", [](TRig& r) { sendWhileThere(r.Box, {key(QEvent::KeyPress, Qt::Key_Space, " ")}); }},
        {"+", [](TRig& r) { sendWhileThere(r.Box, {key(QEvent::KeyPress, Qt::Key_Plus, "+")}); }},
        {"the arrow down", [](TRig& r) { sendWhileThere(r.Box, {key(QEvent::KeyPress, Qt::Key_Down)}); }},
    };
    using THook = std::function<void(TKitCheckListBox&, std::function<void()>)>;
    // Each hook sets one event's handler to the freeing function and drops the event's arguments,
    // so a single function fits every handler signature.
    const std::vector<std::pair<const char*, THook>> events = {
        {"OnClick", [](TKitCheckListBox& b, std::function<void()> f) { b.OnClick = [f](auto&) { f(); }; }},
        {"OnDblClick", [](TKitCheckListBox& b, std::function<void()> f) { b.OnDblClick = [f](auto&) { f(); }; }},
        {"OnStateChange",
         [](TKitCheckListBox& b, std::function<void()> f) { b.OnStateChange = [f](auto&, int) { f(); }; }},
        {"OnClickCheck", [](TKitCheckListBox& b, std::function<void()> f) { b.OnClickCheck = [f](auto&) { f(); }; }},
    };
    for (bool window : {false, true})
        for (const auto& [eventName, hook] : events)
            for (const auto& [callName, call] : calls) {
                SCOPED_TRACE(std::string(eventName) + " frees " + (window ? "its window" : "the list box") + " on " +
                             callName);
                TRig r;
                r.Owner->resize(200, 200);
                // Heap allocation with Owner as parent lets the handler free it either by a direct
                // delete or through Owner.
                r.Box = new TKitCheckListBox(r.Owner.get());
                r.Box->resize(200, 200);
                for (int i = 0; i < 5; ++i) r.Box->Items().Add("Item " + std::to_string(i));
                r.Owner->show();
                // Focus and a current item at index 0 give the key actions something to act on:
                // Space and "+" on that item, the down arrow moving from it.
                r.Box->setFocus();
                r.Box->SetItemIndex(0);
                bool freed = false;
                // The freed flag makes only the first firing free anything; a second event fired
                // by the same action returns at once instead of deleting again.
                hook(*r.Box, [&r, &freed, window] {
                    if (freed) return;
                    freed = true;
                    if (window)
                        r.Owner.reset();
                    else
                        delete r.Box.data();
                });
                call(r);
                // Painting what survived touches the window after the action, so a dangling
                // pointer left in it shows under the sanitizers; a freed window has nothing to
                // paint.
                if (r.Owner) r.Owner->grab();
            }
}

// Five panel hooks, each freeing the panel or its window, against one fixed sequence: press, move,
// release, double click, release.
TEST(ListBoxFreedFromItsEvents, EveryEventOfTheItemsPanel) {
    using THook = std::function<void(TKitItemsPanel&, std::function<void()>)>;
    const std::vector<std::pair<const char*, THook>> events = {
        {"OnMouseDown",
         [](TKitItemsPanel& p, std::function<void()> f) { p.OnMouseDown = [f](auto&, auto, auto, int, int) { f(); }; }},
        {"OnMouseMove",
         [](TKitItemsPanel& p, std::function<void()> f) { p.OnMouseMove = [f](auto&, auto, auto, int, int) { f(); }; }},
        {"OnMouseUp",
         [](TKitItemsPanel& p, std::function<void()> f) { p.OnMouseUp = [f](auto&, auto, auto, int, int) { f(); }; }},
        {"OnItemClick", [](TKitItemsPanel& p, std::function<void()> f) { p.OnItemClick = [f](auto&, int) { f(); }; }},
        {"OnDblClick", [](TKitItemsPanel& p, std::function<void()> f) { p.OnDblClick = [f](auto&) { f(); }; }},
    };
    for (bool window : {false, true})
        for (const auto& [eventName, hook] : events) {
            SCOPED_TRACE(std::string(eventName) + " frees " + (window ? "its window" : "the panel"));
            auto owner = std::make_unique<QWidget>();
            owner->resize(200, 200);
            // The panel is a child of owner, so resetting owner also turns the QPointer null.
            QPointer<TKitItemsPanel> panel = new TKitItemsPanel(owner.get());
            for (int i = 0; i < 4; ++i) panel->Items().Add("Item " + std::to_string(i));
            panel->SetItemHeight(20);
            panel->resize(200, 200);
            owner->show();
            bool freed = false;
            hook(*panel, [&] {
                if (freed) return;
                freed = true;
                if (window)
                    owner.reset();
                else
                    delete panel.data();
            });
            // The move target lies 20 pixels, one item height, below the press point.
            const QPointF at(30, 30), next(30, 50);
            sendWhileThere(panel, {mouse(QEvent::MouseButtonPress, at),
                                   [=] {
                                       // The move has no triggering button but holds the left one,
                                       // as a drag from the press would.
                                       return std::make_unique<QMouseEvent>(QEvent::MouseMove, next, next, Qt::NoButton,
                                                                            Qt::LeftButton, Qt::NoModifier);
                                   },
                                   mouse(QEvent::MouseButtonRelease, at), mouse(QEvent::MouseButtonDblClick, at),
                                   mouse(QEvent::MouseButtonRelease, at)});
            // Unlike the list box test, this sequence must fire every hook, so the handler must
            // have run.
            EXPECT_TRUE(freed);
            if (owner) owner->grab();
        }
}
