// Handlers that free the grid, or take its rows and columns away, from the
// events the grid fires while the user drives it: the selection events of a
// click, a key, the wheel and the timers; the sort's format and compare
// events; the paste's per-cell event; the wheel and hint events; and the
// key event of a bare TBaseGrid. Each gesture ends quietly, and a grid that
// is left still paints.
#include "LifetimeTestSupport.h"
#include "grid/EditLink.h"
#include "grid/ExtStringGrid.h"
#include "grid/GridAccess.h"
#include "grid/controls/EditWithButton.h"
#include "grid/controls/SpinEdit.h"

#include <QApplication>
#include <QClipboard>
#include <QCursor>
#include <QDir>
#include <QFile>
#include <QHelpEvent>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPointer>
#include <QTest>
#include <QTimerEvent>
#include <QWheelEvent>
#include <QWindow>
#include <gtest/gtest.h>

#include <functional>
#include <string>

using namespace cb::grid;

namespace {

using TAct = std::function<void()>;

// The centre of the cell's plain rectangle, used as the point for clicks, the wheel and tooltips.
QPoint Centre(const TBaseGrid& g, int col, int row) {
    const TRect r = g.GetPlainCellRect(col, row);
    return QPoint((r.Left + r.Right) / 2, (r.Top + r.Bottom) / 2);
}

// When a handler has freed the grid, the QPointer is null and the event is not sent. The press
// carries its own button as held, and the release carries none, as a real release would.
template <class G>
void Mouse(QPointer<G>& g, QEvent::Type type, Qt::MouseButton button, QPoint at) {
    if (!g) return;
    const Qt::MouseButtons held = type == QEvent::MouseButtonRelease ? Qt::NoButton : Qt::MouseButtons(button);
    QMouseEvent e(type, QPointF(at), QPointF(g->mapToGlobal(at)), button, held, Qt::NoModifier);
    QApplication::sendEvent(g.data(), &e);
}

// Only the press is sent; the tests watch the handlers that the press fires.
template <class G>
void Key(QPointer<G>& g, int key, Qt::KeyboardModifiers mods = Qt::NoModifier) {
    if (!g) return;
    QKeyEvent press(QEvent::KeyPress, key, mods);
    QApplication::sendEvent(g.data(), &press);
}

// The vertical angle delta is in eighths of a degree, so -120 is one notch turned toward the user.
template <class G>
void Wheel(QPointer<G>& g, QPoint at, int delta) {
    if (!g) return;
    QWheelEvent e(QPointF(at), QPointF(g->mapToGlobal(at)), QPoint(), QPoint(0, delta), Qt::NoButton, Qt::NoModifier,
                  Qt::NoScrollPhase, false);
    QApplication::sendEvent(g.data(), &e);
}

// A grid of 5 x 8 cells on the screen, current cell (1, 1), with the
// handler set once it shows; act frees it (free) or leaves it one cell.
TExtStringGrid* ShownGrid(bool free, int& calls, std::function<void(TExtStringGrid&, TAct)> set, int height = 300) {
    // The grid is on the heap because a handler may delete it. The handler is installed only after
    // the grid is shown, so showing it and setting the first current cell cannot fire it.
    auto* grid = new TExtStringGrid;
    grid->resize(400, height);
    grid->SetColCount(5);
    grid->SetRowCount(8);
    grid->FocusCell(1, 1, true);
    grid->show();
    if (!QTest::qWaitForWindowExposed(grid)) ADD_FAILURE() << "the grid shows";
    set(*grid, cb::grid::test::FreeOrEmpty(grid, free, calls));
    return grid;
}

// What is left after the gesture: a grid of one cell that paints, or none.
void ExpectLeft(QPointer<TExtStringGrid>& g, bool free, int calls) {
    // When free is set, the pointer is checked with WentOnceCallsAreOver; otherwise the grid must
    // still be alive.
    EXPECT_GE(calls, 1) << "the handler ran";
    EXPECT_TRUE(free ? cbtest::WentOnceCallsAreOver(g) : bool(g));
    if (!g) return;
    EXPECT_EQ(g->ColCount(), 1);
    EXPECT_EQ(g->RowCount(), 1);
    // Either -1 or 0 is allowed, so the cell is never outside the single cell left.
    EXPECT_LE(g->Col(), 0) << "the current cell stays in the grid";
    EXPECT_LE(g->Row(), 0) << "the current cell stays in the grid";
    // A zero count means every repaint suspension the gesture began was ended, even though a
    // handler cut the gesture short.
    EXPECT_EQ(g->RepaintSuspendCount(), 0);
    EXPECT_FALSE(g->RenderToImage().isNull());
}

}  // namespace

// The events of a move of the current cell, from every way the user moves
// it: a click, a key, the wheel, the hover timer and the panning timer.
TEST(HandlerLifetimePaths, SelectionHandlersThatFreeOrEmptyTheGridEndTheMove) {
    // colOnly marks a handler that fires only when the column changes; such a handler is skipped
    // for drivers that leave the column alone.
    const struct {
        const char* name;
        std::function<void(TExtStringGrid&, TAct)> set;
        bool colOnly;  // fires only when the column changes
        bool rowOnly;  // fires only when the row changes
    } handlers[] = {
        {"select cell",
         [](TExtStringGrid& g, TAct act) { g.OnSelectCell = [act](QObject*, int, int, bool&) { act(); }; }, false,
         false},
        {"row changing",
         [](TExtStringGrid& g, TAct act) { g.OnRowChanging = [act](QObject*, int, int, bool&) { act(); }; }, false,
         true},
        {"col changing",
         [](TExtStringGrid& g, TAct act) { g.OnColChanging = [act](QObject*, int, int, bool&) { act(); }; }, true,
         false},
        {"cell changing",
         [](TExtStringGrid& g, TAct act) { g.OnCellChanging = [act](QObject*, int, int, int, int, bool&) { act(); }; },
         false, false},
        {"top left changed", [](TExtStringGrid& g, TAct act) { g.OnTopLeftChanged = [act](QObject*) { act(); }; },
         false, true},
    };
    // movesCol and scrolls say what each gesture can trigger; the loop below uses them to skip
    // pairings that could never fire the handler.
    const struct {
        const char* name;
        bool movesCol;
        bool scrolls;
        std::function<bool(QPointer<TExtStringGrid>&)> drive;  // false: the platform cannot drive it
    } drivers[] = {
        {"click", true, false,
         [](QPointer<TExtStringGrid>& g) {
             // Moving from (1, 1) to (2, 3) changes both the column and the row, so every
             // selection handler fires.
             const QPoint at = Centre(*g, 2, 3);
             Mouse(g, QEvent::MouseButtonPress, Qt::LeftButton, at);
             Mouse(g, QEvent::MouseButtonRelease, Qt::LeftButton, at);
             return true;
         }},
        {"focus in", true, false,
         [](QPointer<TExtStringGrid>& g) {
             // The focus comes back: the current cell is selected again.
             QFocusEvent in(QEvent::FocusIn, Qt::OtherFocusReason);
             QApplication::sendEvent(g.data(), &in);
             return true;
         }},
        {"key", true, true,
         [](QPointer<TExtStringGrid>& g) {
             // Ctrl+End goes to the last cell, which moves the column and scrolls the short grid.
             Key(g, Qt::Key_End, Qt::ControlModifier);
             return true;
         }},
        {"wheel", false, true,
         [](QPointer<TExtStringGrid>& g) {
             // Six lines per notch, so one notch scrolls far enough to change the top row and the
             // current cell.
             g->WheelScrollLines = 6;
             Wheel(g, Centre(*g, 2, 3), -120);
             return true;
         }},
        {"hover timer", true, false,
         [](QPointer<TExtStringGrid>& g) {
             // The hover tick acts only when the cursor is really over the grid; if the cursor
             // cannot be placed there, the driver reports that it cannot drive the case.
             g->Hovering = true;
             QCursor::setPos(g->mapToGlobal(Centre(*g, 2, 3)));
             if (QApplication::widgetAt(QCursor::pos()) != g.data()) return false;
             // The hover driver asks TGridAccess for the timer id with false, and the panning
             // driver asks with true; the tick is sent as if the timer had fired.
             QTimerEvent tick(TGridAccess::TimerId(*g, false));
             QApplication::sendEvent(g.data(), &tick);
             return true;
         }},
        {"panning timer", true, false,
         [](QPointer<TExtStringGrid>& g) {
             // A middle click starts panning when IntelliPan allows it. The cursor then moves 40
             // pixels right and 40 down from the anchor, so the tick has a direction to pan in.
             g->IntelliPan = ipBoth;
             const QPoint anchor = Centre(*g, 1, 1);
             Mouse(g, QEvent::MouseButtonPress, Qt::MiddleButton, anchor);
             Mouse(g, QEvent::MouseButtonRelease, Qt::MiddleButton, anchor);
             if (!g->Panning()) return false;
             QCursor::setPos(g->mapToGlobal(anchor + QPoint(40, 40)));
             QTimerEvent tick(TGridAccess::TimerId(*g, true));
             QApplication::sendEvent(g.data(), &tick);
             return true;
         }},
    };
    // Pairings that cannot fire are skipped: column-only handlers with gestures that keep the
    // column, top-left changes with gestures that do not scroll, and focus-in with anything but
    // cell selection.
    for (const bool free : {false, true})
        for (const auto& d : drivers)
            for (const auto& h : handlers) {
                if (h.colOnly && !d.movesCol) continue;
                if (std::string(h.name) == "top left changed" && !d.scrolls) continue;
                if (std::string(d.name) == "focus in" && std::string(h.name) != "select cell") continue;
                SCOPED_TRACE(std::string(d.name) + ", " + h.name + (free ? ", frees" : ", empties"));
                int calls = 0;
                // At 90 pixels high, the 8 rows do not fit, so a scroll can actually change the
                // top-left cell.
                const bool scrolls = std::string(h.name) == "top left changed";
                QPointer<TExtStringGrid> g(ShownGrid(free, calls, h.set, scrolls ? 90 : 300));
                // A gesture the platform cannot produce is not a failure; the grid is deleted and
                // the pairing is left out.
                if (!d.drive(g)) {
                    delete g.data();
                    continue;
                }
                ExpectLeft(g, free, calls);
                if (g) {
                    // If panning is still under way in the grid that survives, a left press is
                    // sent before the grid is deleted.
                    if (g->Panning()) Mouse(g, QEvent::MouseButtonPress, Qt::LeftButton, QPoint(2, 2));
                    delete g.data();
                }
            }
}

// A header click sorts; the sort's format and compare events free the grid.
TEST(HandlerLifetimePaths, SortEventsThatFreeTheGridEndTheClick) {
    // A header click sorts, and each case reaches a different sort callback. Custom and raw
    // compares run only when the format handler picks ssCustom or ssRaw.
    const struct {
        const char* name;
        std::function<void(TExtStringGrid&, TAct)> set;
    } cases[] = {
        {"format",
         [](TExtStringGrid& g, TAct act) {
             g.OnGetFormat = [act](QObject*, int, TSortStyle&, std::string&, std::string&) { act(); };
         }},
        {"custom compare",
         [](TExtStringGrid& g, TAct act) {
             g.OnGetFormat = [](QObject*, int, TSortStyle& style, std::string&, std::string&) { style = ssCustom; };
             g.OnCustomCompare = [act](QObject*, const std::string&, const std::string&, int&) { act(); };
         }},
        {"raw compare",
         [](TExtStringGrid& g, TAct act) {
             g.OnGetFormat = [](QObject*, int, TSortStyle& style, std::string&, std::string&) { style = ssRaw; };
             g.OnRawCompare = [act](QObject*, int, int, int, int&) { act(); };
         }},
    };
    // Each case runs with full sorting off and then on.
    for (const bool full : {false, true})
        for (const auto& c : cases) {
            SCOPED_TRACE(std::string(c.name) + (full ? ", full" : ""));
            auto* grid = new TExtStringGrid;
            QPointer<TExtStringGrid> g(grid);
            grid->resize(300, 200);
            grid->SetColCount(3);
            grid->SetRowCount(5);
            // Rows 1 to 4 hold "d", "c", "b", "a" ('e' - r), so an ascending sort must move every
            // row and call the compares.
            for (int r = 1; r < 5; ++r) grid->SetCells(1, r, std::string(1, char('e' - r)));
            grid->SortSettings.Show = true;
            grid->SortSettings.Full = full;
            grid->Navigation.MoveRowOnSort = true;
            // With MoveRowOnSort set, the sort also carries the current row 2 to wherever its
            // contents go.
            grid->FocusCell(1, 2, true);
            int calls = 0;
            // Only the first call deletes, so compares that run later in the same sort only count
            // and touch nothing that is gone.
            c.set(*grid, [grid, &calls] {
                if (calls++ == 0) delete grid;
            });
            grid->show();
            ASSERT_TRUE(QTest::qWaitForWindowExposed(grid));
            // Row 0 is the header; clicking column 1 there starts the sort.
            QTest::mouseClick(grid, Qt::LeftButton, {}, Centre(*grid, 1, 0));
            EXPECT_GE(calls, 1);
            EXPECT_TRUE(cbtest::WentOnceCallsAreOver(g));
            // Deleting the null pointer left by the freed grid does nothing.
            delete g.data();
        }
}

// Ctrl+V with the smart clipboard: the paste's per-cell event frees the grid
// or takes its cells away, and the fill that follows the paste touches none
// of what went.
TEST(HandlerLifetimePaths, APasteCellEventThatFreesOrEmptiesTheGridEndsThePaste) {
    // Each case pairs a clipboard text with a selection that makes the smart paste fill around it:
    // one value repeated over a block, two lines extended down a column, or two tab-separated
    // values extended along a row.
    const struct {
        const char* name;
        const char* text;
        TGridRect selection;
    } cases[] = {
        {"one value over a block", "7", {1, 1, 3, 4}},
        {"a series down a column", "1\r\n2", {1, 1, 1, 6}},
        {"a run along a row", "a\tb", {1, 1, 4, 1}},
    };
    for (const bool free : {false, true})
        for (const auto& c : cases) {
            SCOPED_TRACE(std::string(c.name) + (free ? ", frees" : ", empties"));
            int calls = 0;
            QPointer<TExtStringGrid> g(ShownGrid(free, calls, [](TExtStringGrid& g, TAct act) {
                g.OnClipboardBeforePasteCell = [act](QObject*, int, int, std::string&, bool&) { act(); };
            }));
            // Ctrl+V pastes only with editing on, the clipboard shortcuts allowed and smart
            // clipboard enabled; range select lets the selection span several cells.
            g->SetOptions(g->Options() | goEditing | goRangeSelect);
            g->Navigation.AllowClipboardShortCuts = true;
            g->Navigation.AllowSmartClipboard = true;
            g->SetSelection(c.selection);
            QApplication::clipboard()->setText(c.text);
            Key(g, Qt::Key_V, Qt::ControlModifier);
            ExpectLeft(g, free, calls);
            delete g.data();
        }
}

// The wheel's own event, the hint's events and the focus events.
TEST(HandlerLifetimePaths, WheelHintAndFocusEventsThatFreeOrEmptyTheGrid) {
    // Each case has its own handler and the gesture that fires it: a wheel notch, a tooltip
    // request, or focus coming in or going out.
    const struct {
        const char* name;
        std::function<void(TExtStringGrid&, TAct)> set;
        std::function<void(QPointer<TExtStringGrid>&)> drive;
    } cases[] = {
        {"wheel",
         [](TExtStringGrid& g, TAct act) {
             g.OnMouseWheel = [act](QObject*, Qt::KeyboardModifiers, int, int, int, bool&) { act(); };
         },
         [](QPointer<TExtStringGrid>& g) { Wheel(g, Centre(*g, 2, 3), -120); }},
        {"grid hint",
         [](TExtStringGrid& g, TAct act) {
             // With HintShowCells on and the cell (2, 3) holding text, the tooltip over it asks
             // OnGridHint for the hint.
             g.HintShowCells = true;
             g.SetCells(2, 3, "text");
             // The hint is set before the act, so the grid may go on to use a value the handler
             // set on the way out.
             g.OnGridHint = [act](QObject*, int, int, std::string& hint) {
                 hint = "hint";
                 act();
             };
         },
         [](QPointer<TExtStringGrid>& g) {
             const QPoint at = Centre(*g, 2, 3);
             QHelpEvent e(QEvent::ToolTip, at, g->mapToGlobal(at));
             QApplication::sendEvent(g.data(), &e);
         }},
        {"enter", [](TExtStringGrid& g, TAct act) { g.OnEnter = [act](QObject*) { act(); }; },
         [](QPointer<TExtStringGrid>& g) {
             QFocusEvent e(QEvent::FocusIn, Qt::OtherFocusReason);
             QApplication::sendEvent(g.data(), &e);
         }},
        {"exit", [](TExtStringGrid& g, TAct act) { g.OnExit = [act](QObject*) { act(); }; },
         [](QPointer<TExtStringGrid>& g) {
             QFocusEvent e(QEvent::FocusOut, Qt::OtherFocusReason);
             QApplication::sendEvent(g.data(), &e);
         }},
    };
    for (const bool free : {false, true})
        for (const auto& c : cases) {
            SCOPED_TRACE(std::string(c.name) + (free ? ", frees" : ", empties"));
            int calls = 0;
            QPointer<TExtStringGrid> g(ShownGrid(free, calls, c.set));
            c.drive(g);
            ExpectLeft(g, free, calls);
            delete g.data();
        }
}

// Selecting with the button held below the grid: the grid scrolls on its
// own, tick by tick. A selection or scroll handler that frees or empties
// the grid during a tick ends the scrolling. The press and moves go through
// the window system, which keeps the held button the tick asks for.
TEST(HandlerLifetimePaths, AutoScrollHandlersThatFreeOrEmptyTheGridEndTheScrolling) {
    const struct {
        const char* name;
        std::function<void(TExtStringGrid&, TAct)> set;
    } cases[] = {
        {"select cell",
         [](TExtStringGrid& g, TAct act) { g.OnSelectCell = [act](QObject*, int, int, bool&) { act(); }; }},
        {"top left changed", [](TExtStringGrid& g, TAct act) { g.OnTopLeftChanged = [act](QObject*) { act(); }; }},
    };
    // Once the grid is freed, the release still needs a window to go to, so the held button is
    // cleared before the next case asserts that none is held.
    QWidget other;  // takes the release once the grid is gone
    other.resize(50, 50);
    other.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&other));
    for (const bool free : {false, true})
        for (const auto& c : cases) {
            SCOPED_TRACE(std::string(c.name) + (free ? ", frees" : ", empties"));
            int calls = 0;
            bool armed = false;
            // Forty rows in a grid 120 pixels high leave plenty to scroll through while the button
            // is held below it.
            QPointer<TExtStringGrid> g(ShownGrid(
                free, calls,
                [&](TExtStringGrid& grid, TAct act) {
                    grid.SetRowCount(40);
                    // The handler acts only once armed, so the press on (1, 1) and its own
                    // selection events do not end the case early.
                    c.set(grid, [&armed, act] {
                        if (armed) act();
                    });
                },
                120));
            QWindow* window = g->windowHandle();
            ASSERT_NE(window, nullptr);
            const QPoint start = Centre(*g, 1, 1);
            ASSERT_EQ(int(QGuiApplication::mouseButtons()), 0) << "no button is held before the press";
            // The press goes through the QWindow, so the application records the held button that
            // the auto-scroll tick reads.
            QTest::mousePress(window, Qt::LeftButton, {}, start);
            armed = true;
            // Moving 30 pixels below the grid's bottom edge starts the automatic scrolling.
            QTest::mouseMove(window, QPoint(start.x(), g->height() + 30));
            // Waits up to 40 x 20 ms = 800 ms, stopping as soon as the handler has run or the grid
            // is gone.
            for (int i = 0; i < 40 && g && calls == 0; ++i) QTest::qWait(20);
            if (g)
                QTest::mouseRelease(g->windowHandle(), Qt::LeftButton, {}, QPoint(start.x(), g->height() + 30));
            else
                QTest::mouseRelease(other.windowHandle(), Qt::LeftButton, {}, QPoint(5, 5));
            // Gives pending timers and deferred deletes time to run before the results are
            // checked.
            QTest::qWait(100);
            ExpectLeft(g, free, calls);
            delete g.data();
        }
}

// A bare TBaseGrid: its key, wheel and selection events.
TEST(HandlerLifetimePaths, ABareBaseGridFreedByItsKeyOrSelectionEvents) {
    // Same idea with the plain base grid, which has none of the extended grid's events; its
    // handler is set before showing, and the check below looks only at rows.
    const struct {
        const char* name;
        std::function<void(TBaseGrid&, TAct)> set;
        std::function<void(QPointer<TBaseGrid>&)> drive;
    } cases[] = {
        {"key down",
         [](TBaseGrid& g, TAct act) { g.OnKeyDown = [act](QObject*, int&, Qt::KeyboardModifiers) { act(); }; },
         [](QPointer<TBaseGrid>& g) { Key(g, Qt::Key_Down); }},
        {"select cell by key",
         [](TBaseGrid& g, TAct act) { g.OnSelectCell = [act](QObject*, int, int, bool&) { act(); }; },
         [](QPointer<TBaseGrid>& g) { Key(g, Qt::Key_Down); }},
        {"select cell by wheel",
         [](TBaseGrid& g, TAct act) { g.OnSelectCell = [act](QObject*, int, int, bool&) { act(); }; },
         [](QPointer<TBaseGrid>& g) { Wheel(g, Centre(*g, 2, 3), -120); }},
        {"select cell by click",
         [](TBaseGrid& g, TAct act) { g.OnSelectCell = [act](QObject*, int, int, bool&) { act(); }; },
         [](QPointer<TBaseGrid>& g) {
             const QPoint at = Centre(*g, 2, 3);
             Mouse(g, QEvent::MouseButtonPress, Qt::LeftButton, at);
             Mouse(g, QEvent::MouseButtonRelease, Qt::LeftButton, at);
         }},
    };
    for (const bool free : {false, true})
        for (const auto& c : cases) {
            SCOPED_TRACE(std::string(c.name) + (free ? ", frees" : ", empties"));
            auto* grid = new TBaseGrid;
            QPointer<TBaseGrid> g(grid);
            grid->resize(400, 300);
            grid->SetColCount(5);
            grid->SetRowCount(8);
            grid->FocusCell(1, 1, true);
            int calls = 0;
            c.set(*grid, cb::grid::test::FreeOrEmpty(grid, free, calls));
            grid->show();
            ASSERT_TRUE(QTest::qWaitForWindowExposed(grid));
            c.drive(g);
            EXPECT_GE(calls, 1) << "the handler ran";
            EXPECT_TRUE(free ? cbtest::WentOnceCallsAreOver(g) : bool(g));
            if (g) {
                EXPECT_EQ(g->RowCount(), 1);
                EXPECT_LE(g->Row(), 0) << "the current cell stays in the grid";
                EXPECT_LE(g->Col(), 0) << "the current cell stays in the grid";
                // The base grid is checked with a widget grab, which makes it paint.
                EXPECT_FALSE(g->grab().isNull());
            }
            delete g.data();
        }
}

// A validation handler that takes the edited cell away while the user ends
// an edit with Enter: the value goes nowhere and nothing is thrown out of
// the key.
TEST(HandlerLifetimePaths, AValidationThatEmptiesTheGridEndsTheEdit) {
    int calls = 0;
    QPointer<TExtStringGrid> g(ShownGrid(false, calls, [](TExtStringGrid& g, TAct act) {
        g.OnCellValidate = [act](QObject*, int, int, std::string&, bool&) { act(); };
    }));
    g->SetOptions(g->Options() | goEditing);
    g->activateWindow();
    g->setFocus();
    g->FocusCell(2, 3, true);
    // Typing into the grid opens the editor on (2, 3) and moves the focus into it, so the focus
    // widget read next is that editor.
    QTest::keyClicks(g.data(), "typed");
    QWidget* editor = QApplication::focusWidget();
    ASSERT_NE(editor, nullptr);
    // Return is sent to the editor itself and ends the edit, which runs the validation handler
    // that empties the grid.
    QTest::keyClick(editor, Qt::Key_Return);
    ExpectLeft(g, false, calls);
    delete g.data();
}

// The validation and change handlers of an edit that a click on another
// cell ends: a handler that frees or empties the grid ends the click, and
// the value goes nowhere.
TEST(HandlerLifetimePaths, ValidationAndChangeHandlersThatFreeOrEmptyTheGridEndTheClick) {
    const struct {
        const char* name;
        std::function<void(TExtStringGrid&, TAct)> set;
    } cases[] = {
        {"validate", [](TExtStringGrid& g,
                        TAct act) { g.OnCellValidate = [act](QObject*, int, int, std::string&, bool&) { act(); }; }},
        {"cells changed",
         [](TExtStringGrid& g, TAct act) { g.OnCellsChanged = [act](QObject*, const TGridRect&) { act(); }; }},
    };
    for (const bool free : {false, true})
        for (const auto& c : cases) {
            SCOPED_TRACE(std::string(c.name) + (free ? ", frees" : ", empties"));
            int calls = 0;
            QPointer<TExtStringGrid> g(ShownGrid(free, calls, [&](TExtStringGrid& grid, TAct act) {
                grid.SetOptions(grid.Options() | goEditing);
                grid.FloatingFooter.SetVisible(true);
                c.set(grid, act);
            }));
            g->activateWindow();
            g->setFocus();
            g->FocusCell(2, 3, true);
            QTest::keyClicks(g.data(), "typed");
            // The typed text must have opened the editor; otherwise the click would end no edit.
            ASSERT_TRUE(g->EditorShown());
            const QPoint other = Centre(*g, 3, 5);
            // A click on (3, 5) ends the open edit; validation and the change report run on the
            // way to the new cell.
            Mouse(g, QEvent::MouseButtonPress, Qt::LeftButton, other);
            Mouse(g, QEvent::MouseButtonRelease, Qt::LeftButton, other);
            ExpectLeft(g, free, calls);
            delete g.data();
        }
}

// Enter on a check box in the last normal cell advances past the end: the
// handlers that allow and report the added row (or column) may free or
// empty the grid, and the advance ends there.
TEST(HandlerLifetimePaths, AdvanceHandlersThatFreeOrEmptyTheGridEndTheAdvance) {
    // Left-right advancing adds a row past the last cell, and top-bottom adds a column, so each
    // case names the event its direction fires.
    const struct {
        const char* name;
        TAdvanceDirection direction;
        std::function<void(TExtStringGrid&, TAct)> set;
    } cases[] = {
        {"can add row", adLeftRight,
         [](TExtStringGrid& g, TAct act) { g.OnCanAddRow = [act](QObject*, bool&) { act(); }; }},
        {"row added", adLeftRight,
         [](TExtStringGrid& g, TAct act) { g.OnAutoAddRow = [act](QObject*, int) { act(); }; }},
        {"column added", adTopBottom,
         [](TExtStringGrid& g, TAct act) { g.OnAutoInsertCol = [act](QObject*, int) { act(); }; }},
    };
    for (const bool free : {false, true})
        for (const auto& c : cases) {
            SCOPED_TRACE(std::string(c.name) + (free ? ", frees" : ", empties"));
            int calls = 0;
            QPointer<TExtStringGrid> g(ShownGrid(free, calls, [&](TExtStringGrid& grid, TAct act) {
                grid.SetOptions(grid.Options() | goEditing);
                grid.Navigation.AdvanceOnEnter = true;
                grid.Navigation.AdvanceInsert = true;
                grid.Navigation.AdvanceDirection = c.direction;
                // In a 5 x 8 grid, (4, 7) is the last cell; a check box there takes the Enter as
                // an advance instead of opening a text editor.
                grid.CreateCellGraphic(4, 7)->CellType = ctCheckBox;
                grid.FocusCell(4, 7, true);
                c.set(grid, act);
            }));
            Key(g, Qt::Key_Return);
            ExpectLeft(g, free, calls);
            delete g.data();
        }
}

// The operations that insert, remove and clear rows and columns, and the
// file import, report their change through OnCellsChanged; a handler that
// frees or empties the grid there ends the operation.
TEST(HandlerLifetimePaths, ACellsChangedHandlerThatFreesOrEmptiesTheGridEndsTheOperation) {
    // A three-line CSV with ';' between fields, used by both import cases.
    const QString csv = QDir::temp().filePath("cells_changed_frees_the_grid.csv");
    {
        QFile f(csv);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("a;b;c\n1;2;3\n4;5;6\n");
    }
    const struct {
        const char* name;
        std::function<void(TExtStringGrid&)> act;
    } cases[] = {
        {"remove rows", [](TExtStringGrid& g) { g.RemoveRows(2, 3); }},
        {"remove columns", [](TExtStringGrid& g) { g.RemoveCols(1, 2); }},
        {"clear a block", [](TExtStringGrid& g) { g.ClearRect(1, 1, 3, 4); }},
        {"clear a row range", [](TExtStringGrid& g) { g.ClearRowRange(2, 2); }},
        {"clear all cells", [](TExtStringGrid& g) { g.ClearAllCells(); }},
        {"cut rows", [](TExtStringGrid& g) { g.CutRows(1, 2); }},
        {"remove the selected rows",
         [](TExtStringGrid& g) {
             g.SetSelection({1, 2, 3, 5});
             g.RemoveSelectedRows();
         }},
        {"import a file", [&csv](TExtStringGrid& g) { g.ImportCSVFile(csv.toStdString()); }},
        {"append a file", [&csv](TExtStringGrid& g) { g.ImportCSV(csv.toStdString(), true); }},
    };
    for (const bool free : {false, true})
        for (const auto& c : cases) {
            SCOPED_TRACE(std::string(c.name) + (free ? ", frees" : ", empties"));
            int calls = 0;
            QPointer<TExtStringGrid> g(ShownGrid(free, calls, [](TExtStringGrid& g, TAct act) {
                // Every cell gets "x", so each operation changes something and reports it through
                // OnCellsChanged.
                for (int r = 0; r < g.RowCount(); ++r)
                    for (int col = 0; col < g.ColCount(); ++col) g.SetCells(col, r, "x");
                g.FloatingFooter.SetVisible(true);
                g.OnCellsChanged = [act](QObject*, const TGridRect&) { act(); };
            }));
            c.act(*g);
            ExpectLeft(g, free, calls);
            delete g.data();
        }
    // The temporary file is removed once all cases are done.
    QFile::remove(csv);
}

// A handler that frees the grid while calls run leaves it standing, gone,
// until they are over: the operations that go on from row to row (the
// selected rows removed one by one) stop at the first change, and the
// handler hears of no other row.
TEST(HandlerLifetimePaths, ARemovalOfTheSelectedRowsEndsWithTheGridItsChangeHandlerFreed) {
    int calls = 0;
    QPointer<TExtStringGrid> g(ShownGrid(true, calls, [](TExtStringGrid& g, TAct act) {
        g.OnCellsChanged = [act](QObject*, const TGridRect&) { act(); };
    }));
    // The selection covers rows 2 to 5. Removing them one at a time would report several changes,
    // so a count of exactly 1 shows the loop stopped at the first one.
    g->SetSelection({1, 2, 3, 5});
    g->RemoveSelectedRows();
    EXPECT_EQ(calls, 1) << "no row after the first is removed from the freed grid";
    EXPECT_TRUE(cbtest::WentOnceCallsAreOver(g));
    delete g.data();
}

namespace {

// A link whose line edit the grid holds while it edits (a grid freed with
// the edit open takes it along).
class TGuardedLink : public TEditLink {
public:
    // The QPointer becomes null if the grid deletes the line edit with its children, so the link
    // never touches a widget that is gone.
    QPointer<QLineEdit> Edit;
    QWidget* EditorControl() override { return Edit; }
    // The line edit is built only once and then reused across cases.
    void BuildEditor(QWidget* parent) override {
        if (!Edit) Edit = new QLineEdit(parent);
    }
    std::string ReadEditorValue() override { return Edit ? Edit->text().toStdString() : std::string(); }
    void WriteEditorValue(const std::string& v) override {
        if (Edit) Edit->setText(QString::fromStdString(v));
    }
    // Only a line edit still alive is deleted; one the grid already took along leaves a null
    // pointer here.
    ~TGuardedLink() override { delete Edit.data(); }
};

}  // namespace

// The events the cell editors fire while the user works in them: a handler
// that frees or empties the grid ends the gesture in the editor.
TEST(HandlerLifetimePaths, EditorEventsThatFreeOrEmptyTheGridEndTheGesture) {
    // The link is declared before the table and the loop, so it outlives every grid that uses it
    // in the last case.
    TGuardedLink link;
    const struct {
        const char* name;
        TEditorType kind;
        std::function<void(TExtStringGrid&, TAct)> set;
        std::function<void(QWidget* editor)> drive;
    } cases[] = {
        {"spin arrow", edSpinEdit,
         [](TExtStringGrid& g, TAct act) { g.OnSpinClick = [act](QObject*, int, int, int, bool) { act(); }; },
         [](QWidget* editor) {
             // After the press, the QPointer tells whether the handler freed the grid and the
             // button with it; if it did, no release is sent.
             auto* spin = dynamic_cast<TExtGridSpinEdit*>(editor);
             ASSERT_NE(spin, nullptr);
             QPointer<QWidget> up(&spin->Button().UpButton());
             QMouseEvent press(QEvent::MouseButtonPress, QPointF(3, 3), QPointF(3, 3), Qt::LeftButton, Qt::LeftButton,
                               Qt::NoModifier);
             QApplication::sendEvent(up, &press);
             if (!up) return;
             QMouseEvent release(QEvent::MouseButtonRelease, QPointF(3, 3), QPointF(3, 3), Qt::LeftButton, Qt::NoButton,
                                 Qt::NoModifier);
             QApplication::sendEvent(up, &release);
         }},
        {"spin Page Up", edSpinEdit,
         [](TExtStringGrid& g, TAct act) { g.OnSpinClick = [act](QObject*, int, int, int, bool) { act(); }; },
         [](QWidget* editor) { QTest::keyClick(editor, Qt::Key_PageUp); }},
        {"ellipsis button", edEditBtn,
         [](TExtStringGrid& g, TAct act) { g.OnEllipsClick = [act](QObject*, int, int, std::string&) { act(); }; },
         [](QWidget* editor) {
             // Only a press is sent to the ellipsis button, because the handler runs on that
             // press.
             auto* edit = dynamic_cast<TExtGridEditBtn*>(editor);
             ASSERT_NE(edit, nullptr);
             QPointer<QWidget> button(&edit->ButtonContainer().Button());
             QMouseEvent press(QEvent::MouseButtonPress, QPointF(3, 3), QPointF(3, 3), Qt::LeftButton, Qt::LeftButton,
                               Qt::NoModifier);
             QApplication::sendEvent(button, &press);
         }},
        {"ellipsis key", edEditBtn,
         [](TExtStringGrid& g, TAct act) { g.OnEllipsClick = [act](QObject*, int, int, std::string&) { act(); }; },
         [](QWidget* editor) { QTest::keyClick(editor, Qt::Key_F4); }},
        {"paste asked per cell", edNormal,
         [](TExtStringGrid& g, TAct act) {
             g.OnClipboardBeforePasteCell = [act](QObject*, int, int, std::string&, bool&) { act(); };
         },
         [](QWidget* editor) { QTest::keyClick(editor, Qt::Key_V, Qt::ControlModifier); }},
        {"paste", edNormal, [](TExtStringGrid& g, TAct act) { g.OnClipboardPaste = [act](QObject*, bool&) { act(); }; },
         [](QWidget* editor) { QTest::keyClick(editor, Qt::Key_V, Qt::ControlModifier); }},
        {"cut", edNormal, [](TExtStringGrid& g, TAct act) { g.OnClipboardCut = [act](QObject*, bool&) { act(); }; },
         [](QWidget* editor) {
             // Ctrl+A selects the editor's text first, so the cut has something to take.
             QTest::keyClick(editor, Qt::Key_A, Qt::ControlModifier);
             QTest::keyClick(editor, Qt::Key_X, Qt::ControlModifier);
         }},
        {"copy", edNormal, [](TExtStringGrid& g, TAct act) { g.OnClipboardCopy = [act](QObject*, bool&) { act(); }; },
         [](QWidget* editor) {
             // The copy likewise needs selected text to act on.
             QTest::keyClick(editor, Qt::Key_A, Qt::ControlModifier);
             QTest::keyClick(editor, Qt::Key_C, Qt::ControlModifier);
         }},
        {"link's editor settings", edCustom,
         [&link](TExtStringGrid& g, TAct act) {
             // The editor-settings event fires while F2 opens the custom editor, so this case
             // needs no drive of its own.
             g.SetEditLink(&link);
             g.OnGetEditorProp = [act](QObject*, int, int, TEditLink*) { act(); };
         },
         [](QWidget*) {}},
    };
    for (const bool free : {false, true})
        for (const auto& c : cases) {
            SCOPED_TRACE(std::string(c.name) + (free ? ", frees" : ", empties"));
            int calls = 0;
            // The editor kind is copied out, so the type handler captures a plain value and not
            // the table row.
            const TEditorType kind = c.kind;
            QPointer<TExtStringGrid> g(ShownGrid(free, calls, [&](TExtStringGrid& grid, TAct act) {
                grid.SetOptions(grid.Options() | goEditing);
                grid.OnGetEditorType = [kind](QObject*, int, int, TEditorType& k) { k = kind; };
                grid.SetCells(2, 3, "12");
                grid.FocusCell(2, 3, true);
                c.set(grid, act);
            }));
            // The clipboard holds "34" for the paste cases; the cell itself holds "12".
            QApplication::clipboard()->setText("34");
            g->activateWindow();
            g->setFocus();
            // F2 opens the editor chosen by OnGetEditorType on (2, 3).
            Key(g, Qt::Key_F2);
            // The focus widget is read only if the grid survived opening the editor; the drive is
            // skipped when no editor took the focus.
            QWidget* editor = g ? QApplication::focusWidget() : nullptr;
            if (g && editor && editor != g.data()) c.drive(editor);
            ExpectLeft(g, free, calls);
            delete g.data();
        }
}
