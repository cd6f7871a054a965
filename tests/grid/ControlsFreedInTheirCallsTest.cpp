// The grid's controls and pictures freed inside their own calls: a handler
// run by a click, a key, the focus leaving or a held arrow's timer frees the
// control (or the window it sits on), and a picture's change handler frees
// the picture's collection in the middle of its loading. Each gesture ends
// without reading what went; what went reads as gone (hidden, IsGone, a
// reference cleared) and is deleted once the calls are over.
#include "GridTestSupport.h"
#include "grid/ExtStringGrid.h"
#include "grid/GridAccess.h"
#include "grid/controls/EditWithButton.h"
#include "grid/controls/InCellControls.h"
#include "grid/controls/SpinEdit.h"
#include "grid/edit/GridEditPart.h"
#include "grid/edit/GridEditorControls.h"
#include "grid/markup/HTMLPicture.h"
#include "platform/rtl/FileIO.h"
#include "platform/rtl/ObjectRef.h"

#include "tests/common/DeferredDeletes.h"
#include "tests/grid/EditingTestSupport.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QComboBox>
#include <QMouseEvent>
#include <QPointer>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <gtest/gtest.h>

#include <functional>
#include <stdexcept>
#include <string>
#include <vector>

using namespace cb::grid;

namespace {

// What a handler frees: the control it belongs to, or the plain window the
// control sits on (which goes at once, as Qt's rule says).
enum TVictim {
    vControl,
    vWindow
};

// A control of the components on a shown window, driven by a person.
struct TControlCase {
    const char* Name;
    // Makes the control on the window with its handler set to act; answers
    // the control (the one a free takes away) and, through target, the
    // widget the gesture goes to.
    std::function<QWidget*(QWidget& window, const std::function<void()>& act, QWidget*& target)> Make;
    std::function<void(QWidget& target)> Give;
    // The focus moves to a plain widget of the window, which the toolkit's
    // focus change holds: a plain window is freed there only later
    // (deleteLater), as Qt's rule says, so the handler frees the control.
    bool FocusMoves = false;
};

void Click(QWidget& w) {
    QTest::mouseClick(&w, Qt::LeftButton, {}, QPoint(3, 3));
}

void Key(QWidget& w, Qt::Key key) {
    QTest::keyClick(&w, key);
}

template <class T>
T* Shown(T* control, QWidget*& target, QWidget* targetWidget = nullptr) {
    control->setGeometry(5, 5, 140, 24);
    target = targetWidget ? targetWidget : control;
    return control;
}

const TControlCase kControlCases[] = {
    {"button alone, pressed",
     [](QWidget& window, const std::function<void()>& act, QWidget*& target) -> QWidget* {
         auto* b = Shown(new TExtSpeedButton(&window), target);
         b->OnMouseDown = [act](QObject*) { act(); };
         return b;
     },
     Click},
    {"button's container, pressed",
     [](QWidget& window, const std::function<void()>& act, QWidget*& target) -> QWidget* {
         auto* c = new TExtGridEditButton(&window);
         c->OnClick = [act](QObject*) { act(); };
         return Shown(c, target, &c->Button());
     },
     Click},
    {"edit with button, button pressed",
     [](QWidget& window, const std::function<void()>& act, QWidget*& target) -> QWidget* {
         auto* e = new TExtGridEditBtn(&window);
         e->OnClickBtn = [act](QObject*) { act(); };
         return Shown(e, target, &e->ButtonContainer().Button());
     },
     Click},
    {"edit with button, F4",
     [](QWidget& window, const std::function<void()>& act, QWidget*& target) -> QWidget* {
         auto* e = new TExtGridEditBtn(&window);
         e->OnClickBtn = [act](QObject*) { act(); };
         return Shown(e, target);
     },
     [](QWidget& w) { Key(w, Qt::Key_F4); }},
    {"arrow, pressed (its press handler)",
     [](QWidget& window, const std::function<void()>& act, QWidget*& target) -> QWidget* {
         auto* a = Shown(new TExtTimerSpeedButton(&window), target);
         a->OnPress = [act](QObject*) { act(); };
         return a;
     },
     Click},
    {"arrow, pressed (its click handler)",
     [](QWidget& window, const std::function<void()>& act, QWidget*& target) -> QWidget* {
         auto* a = Shown(new TExtTimerSpeedButton(&window), target);
         a->OnClick = [act](QObject*) { act(); };
         return a;
     },
     Click},
    {"arrow, held until the timer repeats",
     [](QWidget& window, const std::function<void()>& act, QWidget*& target) -> QWidget* {
         auto* a = Shown(new TExtTimerSpeedButton(&window), target);
         a->RepeatAllowed = true;
         // The press clicks once; the handler frees at the repeat.
         a->OnClick = [act, clicks = 0](QObject*) mutable {
             if (++clicks == 2) act();
         };
         return a;
     },
     [](QWidget& w) {
         QPointer<QWidget> arrow(&w);
         QTest::mousePress(&w, Qt::LeftButton, {}, QPoint(3, 3));
         // The first repeat comes after 400 ms.
         QTest::qWait(600);
         if (arrow) QTest::mouseRelease(arrow, Qt::LeftButton, {}, QPoint(3, 3));
     }},
    {"in-cell edit, Enter",
     [](QWidget& window, const std::function<void()>& act, QWidget*& target) -> QWidget* {
         auto* e = Shown(new TControlEdit(&window), target);
         e->OnExit = act;
         return e;
     },
     [](QWidget& w) { Key(w, Qt::Key_Return); }},
    {"in-cell edit, Tab takes the focus away",
     [](QWidget& window, const std::function<void()>& act, QWidget*& target) -> QWidget* {
         auto* e = Shown(new TControlEdit(&window), target);
         e->OnExit = act;
         return e;
     },
     [](QWidget& w) { Key(w, Qt::Key_Tab); }, true},
    {"in-cell combo, Enter",
     [](QWidget& window, const std::function<void()>& act, QWidget*& target) -> QWidget* {
         auto* c = Shown(new TControlCombo(&window), target);
         c->setEditable(true);
         c->addItems({"one", "two"});
         c->OnExit = act;
         return c;
     },
     [](QWidget& w) { Key(w, Qt::Key_Return); }},
    {"in-cell combo, Tab takes the focus away",
     [](QWidget& window, const std::function<void()>& act, QWidget*& target) -> QWidget* {
         auto* c = Shown(new TControlCombo(&window), target);
         c->addItems({"one", "two"});
         c->OnExit = act;
         return c;
     },
     [](QWidget& w) { Key(w, Qt::Key_Tab); }, true},
};

// Each control's handler frees the control, or its window, from inside
// the gesture that ran it: the gesture ends there, the handler ran once (an
// in-cell control's exit freeing the window loses the focus inside that
// exit, which starts no second one), and what went is taken away at once
// and deleted once the calls are over.
TEST(ControlsFreedInTheirCalls, AHandlerFreesTheControlOrItsWindow) {
    for (const TControlCase& c : kControlCases)
        for (const TVictim victim : {vControl, vWindow}) {
            if (victim == vWindow && c.FocusMoves) continue;
            SCOPED_TRACE(std::string(c.Name) + (victim == vControl ? ", frees the control" : ", frees the window"));
            auto* window = new QWidget;
            window->resize(200, 80);
            QWidget* control = nullptr;
            QWidget* target = nullptr;
            int calls = 0;
            const std::function<void()> act = [&] {
                ++calls;
                if (victim == vControl)
                    delete control;
                else
                    delete window;
            };
            control = c.Make(*window, act, target);
            // Something else on the window to take the focus.
            auto* other = new QLineEdit(window);
            other->setGeometry(5, 40, 100, 24);
            window->show();
            QApplication::setActiveWindow(window);
            ASSERT_TRUE(QTest::qWaitForWindowExposed(window));
            target->setFocus();
            QPointer<QWidget> keptWindow(window);
            QPointer<QWidget> kept(control);
            c.Give(*target);
            EXPECT_EQ(calls, 1);
            // A kit widget freed in its call waits, taken away; the plain
            // window goes at once.
            EXPECT_TRUE(kept && cb::desktop::IsGone(kept) ? kept->isHidden() : kept.isNull());
            EXPECT_EQ(keptWindow.isNull(), victim == vWindow);
            cbtest::RunDeferredDeletes();
            EXPECT_TRUE(kept.isNull());
            delete keptWindow.data();
        }
}

// The in-cell edit and combo of a mark-up cell, opened by a click on the
// cell's control: the grid's handler of the edit's end, run by the
// control's exit (Enter, or a click back into the grid taking the focus),
// frees the grid or the window around it.
TEST(ControlsFreedInTheirCalls, AnInCellControlsEndFreesTheGridOrItsWindow) {
    const struct {
        const char* Name;
        const char* Type;
        // Ends the edit of the open control, as a person does.
        std::function<void(TExtStringGrid&, QWidget& control)> End;
    } cases[] = {
        {"edit, Enter", "EDIT", [](TExtStringGrid&, QWidget& control) { QTest::keyClick(&control, Qt::Key_Return); }},
        {"edit, a click into the grid", "EDIT",
         [](TExtStringGrid& grid, QWidget&) { QTest::mouseClick(&grid, Qt::LeftButton, {}, QPoint(250, 100)); }},
        {"combo, Enter", "COMBO",
         [](TExtStringGrid&, QWidget& control) {
             if (auto* combo = qobject_cast<QComboBox*>(&control)) combo->hidePopup();
             QTest::keyClick(&control, Qt::Key_Return);
         }},
    };
    for (const auto& c : cases)
        for (const bool wholeWindow : {false, true}) {
            SCOPED_TRACE(std::string(c.Name) + (wholeWindow ? ", frees the window" : ", frees the grid"));
            auto* window = new QWidget;
            window->resize(320, 160);
            auto* grid = new TExtStringGrid(window);
            grid->setGeometry(0, 0, 300, 140);
            grid->SetColCount(3);
            grid->SetRowCount(4);
            grid->SetDefaultRowHeight(26);
            grid->SetColWidths(1, 120);
            grid->SetCells(
                1, 1, std::string("<B>1</B> <CONTROL TYPE=\"") + c.Type + "\" ID=\"v\" VALUE=\"one\" WIDTH=\"60\">");
            grid->OnControlComboList = [](QObject*, int, int, const std::string&, const std::string&,
                                          const std::string&, std::vector<std::string>& values, bool& edit, int&) {
                values = {"one", "two"};
                edit = true;
            };
            window->show();
            QApplication::setActiveWindow(window);
            ASSERT_TRUE(QTest::qWaitForWindowExposed(window));
            const QPoint at = cb::grid::test::ControlPoint(*grid, 1, 1);
            ASSERT_GE(at.x(), 0);
            QTest::mouseClick(grid, Qt::LeftButton, {}, at);
            QWidget* control = nullptr;
            for (QWidget* w : grid->findChildren<QWidget*>())
                if (dynamic_cast<TControlEdit*>(w) || dynamic_cast<TControlCombo*>(w)) control = w;
            ASSERT_NE(control, nullptr);
            ASSERT_TRUE(control->isVisible());
            QPointer<QWidget> keptWindow(window);
            QPointer<TExtStringGrid> keptGrid(grid);
            QPointer<QWidget> keptControl(control);
            int calls = 0;
            grid->OnControlEditDone = [&](QObject*, int, int, const std::string&, const std::string&,
                                          const std::string&) {
                ++calls;
                if (wholeWindow)
                    delete window;
                else
                    delete grid;
            };
            c.End(*grid, *control);
            EXPECT_EQ(calls, 1);
            EXPECT_EQ(keptWindow.isNull(), wholeWindow);
            EXPECT_TRUE(cbtest::WentOnceCallsAreOver(keptGrid));
            EXPECT_TRUE(keptControl.isNull());
            delete keptWindow.data();
        }
}

// A freed arrow clicks no more, the press that freed it nor its timer.
TEST(ControlsFreedInTheirCalls, AnArrowFreedByItsPressClicksNoMore) {
    auto* arrow = new TExtTimerSpeedButton;
    arrow->RepeatAllowed = true;
    arrow->resize(20, 20);
    arrow->show();
    QPointer<TExtTimerSpeedButton> kept(arrow);
    int clicks = 0;
    arrow->OnPress = [&](QObject*) { delete arrow; };
    arrow->OnClick = [&](QObject*) { ++clicks; };
    QTest::mousePress(arrow, Qt::LeftButton, {}, QPoint(3, 3));
    EXPECT_TRUE(cb::desktop::IsGone(kept.data()));
    EXPECT_EQ(clicks, 0);
    if (kept) {
        EXPECT_TRUE(!kept->RepeatTimer() || !kept->RepeatTimer()->isActive());
        kept->RepeatTick();
    }
    EXPECT_EQ(clicks, 0);
    EXPECT_TRUE(cbtest::WentOnceCallsAreOver(kept));
}

// The grid's combo editors: their own Enter handler and the grid's handlers
// they run (the list closing, a typed text, a choice by the wheel) free the
// window the grid sits on, or the grid; the combo goes with them.
TEST(ControlsFreedInTheirCalls, AGridComboEditorsHandlerFreesItsWindow) {
    const struct {
        const char* Name;
        TEditorType Kind;
        // Sets the handler to act; gives the gesture to the combo.
        std::function<void(TExtStringGrid&, QComboBox&, const std::function<void()>&)> Arm;
        std::function<void(QComboBox&)> Give;
    } cases[] = {
        {"Enter (OnReturnKey)", edComboList,
         [](TExtStringGrid&, QComboBox& combo, const std::function<void()>& act) {
             if (auto* narrow = dynamic_cast<TGridCombo*>(&combo)) narrow->OnReturnKey = [act](QObject*) { act(); };
         },
         [](QComboBox&) { QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return); }},
        {"Enter in the wide combo (OnReturnKey)", edUniComboList,
         [](TExtStringGrid&, QComboBox& combo, const std::function<void()>& act) {
             if (auto* wide = dynamic_cast<TGridUniCombo*>(&combo)) wide->OnReturnKey = [act](QObject*) { act(); };
         },
         [](QComboBox&) { QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return); }},
        {"the list closed by Escape (OnComboCloseUp)", edComboList,
         [](TExtStringGrid& grid, QComboBox&, const std::function<void()>& act) {
             grid.OnComboCloseUp = [act](QObject*, int, int) { act(); };
         },
         [](QComboBox& combo) {
             combo.showPopup();
             QTest::qWait(20);
             QTest::keyClick(static_cast<QWidget*>(combo.view()), Qt::Key_Escape);
         }},
        {"a typed text (OnComboChange)", edComboEdit,
         [](TExtStringGrid& grid, QComboBox&, const std::function<void()>& act) {
             grid.OnComboChange = [act](QObject*, int, int, int, const std::string&) { act(); };
         },
         [](QComboBox& combo) { QTest::keyClick(combo.lineEdit(), Qt::Key_X); }},
        {"a choice by the wheel (OnComboChange)", edUniComboList,
         [](TExtStringGrid& grid, QComboBox&, const std::function<void()>& act) {
             grid.OnComboChange = [act](QObject*, int, int, int, const std::string&) { act(); };
         },
         [](QComboBox& combo) {
             const QPointF at(combo.width() / 2.0, combo.height() / 2.0);
             QWheelEvent wheel(at, combo.mapToGlobal(at), {}, {0, -120}, Qt::NoButton, Qt::NoModifier,
                               Qt::NoScrollPhase, false);
             QApplication::sendEvent(&combo, &wheel);
         }},
    };
    for (const auto& c : cases)
        for (const bool wholeWindow : {false, true}) {
            SCOPED_TRACE(std::string(c.Name) + (wholeWindow ? ", frees the window" : ", frees the grid"));
            auto* window = new QWidget;
            window->resize(320, 140);
            auto* grid = cb::grid::test::GridWithComboOpen(c.Kind, window);
            auto* combo = qobject_cast<QComboBox*>(EditPartOf(*grid)->EditorWidget());
            ASSERT_NE(combo, nullptr);
            QPointer<QWidget> keptWindow(window);
            QPointer<TExtStringGrid> keptGrid(grid);
            QPointer<QComboBox> keptCombo(combo);
            int calls = 0;
            c.Arm(*grid, *combo, [&] {
                ++calls;
                if (wholeWindow)
                    delete window;
                else
                    delete grid;
            });
            c.Give(*combo);
            EXPECT_EQ(calls, 1);
            EXPECT_EQ(keptWindow.isNull(), wholeWindow);
            EXPECT_TRUE(cbtest::WentOnceCallsAreOver(keptGrid));
            EXPECT_TRUE(keptCombo.isNull());
            delete keptWindow.data();
        }
}

// Three frames of a GIF (the smallest the reader takes: 1 x 1, two colours).
std::vector<uint8_t> SmallGif() {
    std::vector<uint8_t> b = {'G', 'I', 'F', '8', '9', 'a', 1, 0, 1, 0, 0x80, 0, 0, 0, 0, 0, 0xFF, 0xFF, 0xFF};
    for (int frame = 0; frame < 3; ++frame) {
        const std::vector<uint8_t> f = {0x21, 0xF9, 4, 0, 10, 0, 0, 0, 0x2C, 0, 0, 0,
                                        0,    1,    0, 1, 0,  0, 2, 2, 0x4C, 1, 0};
        b.insert(b.end(), f.begin(), f.end());
    }
    b.push_back(0x3B);
    return b;
}

// A picture's change handler frees the collection that holds it (the
// address cache or the named container) while the picture loads or
// decodes, and may then fail: the loading ends untouched by the rest, the
// picture reads as gone and is deleted once the calls are over.
TEST(ControlsFreedInTheirCalls, APictureFreedByItsChangeHandler) {
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const std::string file = dir.filePath("p.gif").toStdString();
    {
        const std::vector<uint8_t> bytes = SmallGif();
        cb::rtl::WriteFileAtomic(file, std::string(bytes.begin(), bytes.end()));
    }
    THTMLPicture source;
    source.LoadFromBytes(SmallGif());
    ASSERT_FALSE(source.Empty());
    const struct {
        const char* Name;
        bool FrameEvent;
        std::function<void(THTMLPicture&)> Change;
    } ways[] = {
        {"LoadFromBytes", false, [](THTMLPicture& p) { p.LoadFromBytes(SmallGif()); }},
        {"LoadFromFile", false, [&](THTMLPicture& p) { p.LoadFromFile(file); }},
        {"LoadFromAddress", false, [&](THTMLPicture& p) { p.LoadFromAddress("file://" + file); }},
        {"Assign", false, [&](THTMLPicture& p) { p.Assign(&source); }},
        {"SetFrame", true, [](THTMLPicture& p) { p.SetFrame(2); }},
    };
    for (const auto& way : ways)
        for (const bool inCache : {true, false})
            for (const bool thenFails : {false, true}) {
                SCOPED_TRACE(std::string(way.Name) + (inCache ? ", cache" : ", container") +
                             (thenFails ? ", the handler then fails" : ""));
                THTMLPictureCache cache;
                TPictureContainer container;
                THTMLPicture* picture = inCache ? cache.Add() : &container.Add("pic").Picture;
                picture->LoadFromBytes(SmallGif());
                cb::rtl::TObjectRef<THTMLPicture> kept(picture);
                int calls = 0;
                const std::function<void()> handler = [&, thenFails] {
                    ++calls;
                    if (inCache)
                        cache.Clear();
                    else
                        container.Clear();
                    if (thenFails) throw std::runtime_error("handler failed");
                };
                if (way.FrameEvent)
                    picture->OnFrameChange = handler;
                else
                    picture->OnChange = handler;
                try {
                    way.Change(*picture);
                } catch (const std::runtime_error&) {
                    // The handler's failure reaches the caller where the
                    // loading does not take it.
                }
                EXPECT_EQ(calls, 1);
                EXPECT_EQ(inCache ? cache.Count() : container.Count(), 0);
                // Taken away from the cache, the picture reads as gone at
                // once; in the container it goes with its item.
                if (inCache) {
                    EXPECT_EQ(kept.Get(), nullptr);
                }
                cbtest::RunDeferredDeletes();
                EXPECT_EQ(kept.Get(), nullptr);
            }
}

}  // namespace
