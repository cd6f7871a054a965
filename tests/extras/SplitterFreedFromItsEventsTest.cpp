// The splitter's events, each with a handler that frees in turn the
// splitter and the window that owns it, fired by a click on its grip or
// caption buttons, a drag and its setters. The window is painted again
// afterwards; faults show under the sanitizers.
#include "extras/KitSplitter.h"

#include <QApplication>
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

// A press and, while the splitter is there, a release.
void click(TKitSplitter* s, QPoint at) {
    // Watches the splitter so the loop stops before the release if a handler fired by the press
    // has freed it.
    const QPointer<TKitSplitter> alive(s);
    for (QEvent::Type type : {QEvent::MouseButtonPress, QEvent::MouseButtonRelease}) {
        if (!alive) return;
        // The release reports no buttons still held, as a real left-button release would.
        QMouseEvent e(type, QPointF(at), QPointF(s->mapToGlobal(at)), Qt::LeftButton,
                      type == QEvent::MouseButtonPress ? Qt::LeftButton : Qt::NoButton, Qt::NoModifier);
        QApplication::sendEvent(s, &e);
    }
}

}  // namespace

TEST(SplitterFreedFromItsEvents, EveryEventFreesTheSplitterOrItsWindow) {
    // Form owns the whole widget tree, so a handler can free it with reset(); Splitter is a
    // QPointer, which turns null whether the splitter is deleted alone or together with the form.
    struct TRig {
        std::unique_ptr<QWidget> Form = std::make_unique<QWidget>();
        QPointer<TKitSplitter> Splitter;
    };
    using TCall = std::function<void(TRig&)>;
    // Each call drives the splitter down one path that can reach its handlers; the two-step calls
    // check the pointer again between steps, since the first step may already have freed it.
    const std::vector<std::pair<const char*, TCall>> calls = {
        {"a click on the grip", [](TRig& r) { click(r.Splitter, r.Splitter->ButtonRect().center()); }},
        {"two clicks on the grip",
         [](TRig& r) {
             click(r.Splitter, r.Splitter->ButtonRect().center());
             if (r.Splitter) click(r.Splitter, r.Splitter->ButtonRect().center());
         }},
        {"Maximized set", [](TRig& r) { r.Splitter->SetMaximized(true); }},
        {"Minimized set and cleared",
         [](TRig& r) {
             r.Splitter->SetMinimized(true);
             if (r.Splitter) r.Splitter->SetMinimized(false);
         }},
        {"a resize by code", [](TRig& r) { r.Splitter->ResizeControlTo(120); }},
        {"a click on the close button",
         [](TRig& r) {
             r.Splitter->SetButtonStyle(bsWindows);
             r.Splitter->SetWindowsButtons(wbMin | wbMax | wbClose);
             const QRect br = r.Splitter->ButtonRect();
             // Aims 2 pixels above the bottom of this left bar's 8 x 25 button strip, the end the
             // test takes for the close button.
             click(r.Splitter, QPoint(br.center().x(), br.bottom() - 2));
         }},
    };
    // Puts one handler on all five events, so whichever fires first runs f.
    const auto any = [](TKitSplitter& s, std::function<void()> f) {
        for (auto* e : {&s.OnMaximize, &s.OnMinimize, &s.OnRestore, &s.OnClose, &s.OnMoved})
            *e = [f](TKitSplitter*) { f(); };
    };
    // Every call runs twice: once freeing the splitter alone and once freeing its window.
    for (bool window : {false, true})
        for (const auto& [callName, call] : calls) {
            SCOPED_TRACE(std::string("an event frees ") + (window ? "its window" : "the splitter") + " on " + callName);
            TRig r;
            r.Form->resize(600, 400);
            auto* pane = new QWidget(r.Form.get());
            pane->setGeometry(0, 0, 200, 400);
            r.Splitter = new TKitSplitter(r.Form.get());
            r.Splitter->move(200, 0);
            r.Splitter->resize(10, 400);
            (new QWidget(r.Form.get()))->setGeometry(210, 0, 390, 400);
            r.Splitter->SetMinSize(30);
            r.Form->show();
            bool freed = false;
            // freed lets the handler free only once; any later events from the same call return at
            // once.
            any(*r.Splitter, [&r, &freed, window] {
                if (freed) return;
                freed = true;
                if (window)
                    r.Form.reset();
                else
                    delete r.Splitter.data();
            });
            call(r);
            // Repaints the window when it still exists, so painting runs after whatever state the
            // call left behind.
            if (r.Form) r.Form->grab();
        }
}

// A drag of the bar down to the pane's minimum and out again fires, in
// turn, OnMoved, OnMoved (the pane held at its minimum), OnMaximize,
// OnMoved and OnRestore; the handler frees the splitter or its window at
// each of them.
TEST(SplitterFreedFromItsEvents, EachEventOfADragToTheMinimumAndBack) {
    // Sends one mouse event straight to the splitter, and does nothing once it has been freed.
    const auto send = [](const QPointer<TKitSplitter>& s, QEvent::Type type, QPoint at, Qt::MouseButtons held) {
        if (!s) return;
        QMouseEvent e(type, QPointF(at), QPointF(s->mapToGlobal(at)), Qt::LeftButton, held, Qt::NoModifier);
        QApplication::sendEvent(s, &e);
    };
    // Drags the bar by dx from a point off the grip.
    const auto drag = [send](const QPointer<TKitSplitter>& s, int dx) {
        // Starts at x 5, y 20, away from the grip, so the press begins a drag and not a click;
        // -190 from x 200 would leave the pane 10 wide, below MinSize 30.
        const QPoint from(5, 20), to(5 + dx, 20);
        send(s, QEvent::MouseButtonPress, from, Qt::LeftButton);
        send(s, QEvent::MouseMove, to, Qt::LeftButton);
        send(s, QEvent::MouseButtonRelease, to, Qt::NoButton);
    };
    for (const bool window : {false, true})
        for (int victim = 1; victim <= 5; ++victim) {
            SCOPED_TRACE(std::string("event ") + std::to_string(victim) + " frees " +
                         (window ? "its window" : "the splitter"));
            auto form = std::make_unique<QWidget>();
            form->resize(600, 400);
            auto* pane = new QWidget(form.get());
            pane->setGeometry(0, 0, 200, 400);
            QPointer<TKitSplitter> splitter = new TKitSplitter(form.get());
            splitter->move(200, 0);
            splitter->resize(10, 400);
            (new QWidget(form.get()))->setGeometry(210, 0, 390, 400);
            splitter->SetMinSize(30);
            form->show();
            std::vector<std::string> fired;
            const auto on = [&](const char* name) {
                return [&, name](TKitSplitter*) {
                    fired.push_back(name);
                    // Every event is recorded, but only the victim-th one frees anything.
                    if (int(fired.size()) != victim) return;
                    if (window)
                        form.reset();
                    else
                        delete splitter.data();
                };
            };
            splitter->OnMoved = on("moved");
            splitter->OnMaximize = on("maximize");
            splitter->OnRestore = on("restore");
            drag(splitter, -190);
            // When the splitter outlives the first drag it must be collapsed, which shows that the
            // drag reached the minimum.
            if (splitter) EXPECT_TRUE(splitter->Maximized());
            drag(splitter, 100);
            // All five events fire across the two drags, so every victim is reached and the
            // splitter is gone by now, deleted alone or with its form.
            EXPECT_FALSE(splitter);
            const std::vector<std::string> all = {"moved", "moved", "maximize", "moved", "restore"};
            // Nothing may fire after the victim: the recorded names must be exactly the first
            // victim entries of the sequence.
            EXPECT_EQ(fired, std::vector<std::string>(all.begin(), all.begin() + victim));
            if (form) form->grab();
        }
}
