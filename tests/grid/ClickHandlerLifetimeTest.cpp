// Click handlers that free the grid, or take its rows and columns away (as
// a view rebuilt on a double click does), while the click is under way.
#include "LifetimeTestSupport.h"
#include "grid/ExtStringGrid.h"

#include <QApplication>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPointer>
#include <QTest>
#include <gtest/gtest.h>

#include <functional>

using namespace cb::grid;

namespace {

// The centre is the midpoint of the plain cell rectangle, with integer division rounding down.
QPoint Centre(const TExtStringGrid& g, int col, int row) {
    const TRect r = g.GetPlainCellRect(col, row);
    return QPoint((r.Left + r.Right) / 2, (r.Top + r.Bottom) / 2);
}

// The mouse events of a gesture, each sent while the grid is there.
void Send(QPointer<TExtStringGrid>& g, QEvent::Type type, Qt::MouseButton button, QPoint at) {
    // The QPointer turns null once the grid is deleted, so the events of a gesture that follow a
    // freeing handler are dropped, not sent to freed memory.
    if (!g) return;
    // A press or double click reports its own button as held; a release reports none held.
    const Qt::MouseButtons held = type == QEvent::MouseButtonRelease ? Qt::NoButton : Qt::MouseButtons(button);
    // The global position is mapped from the grid's own coordinates, so both positions name the
    // same point.
    QMouseEvent e(type, QPointF(at), QPointF(g->mapToGlobal(at)), button, held, Qt::NoModifier);
    QApplication::sendEvent(g.data(), &e);
}

enum TGesture {
    kClick,
    kDoubleClick,
    kRightClick
};

// Left button for click and double click, right button for right click.
void Gesture(QPointer<TExtStringGrid>& g, TGesture gesture, QPoint at) {
    const Qt::MouseButton b = gesture == kRightClick ? Qt::RightButton : Qt::LeftButton;
    Send(g, QEvent::MouseButtonPress, b, at);
    Send(g, QEvent::MouseButtonRelease, b, at);
    // A click or right click ends after one press and release.
    if (gesture != kDoubleClick) return;
    // The second press, the double click and its release each go through Send, so a handler that
    // frees the grid at any one of them stops the rest.
    Send(g, QEvent::MouseButtonPress, b, at);
    Send(g, QEvent::MouseButtonDblClick, b, at);
    Send(g, QEvent::MouseButtonRelease, b, at);
}

}  // namespace

// Each case runs twice: its handler either frees the grid or empties it to one column and one row,
// while the click that fired it is still under way.
TEST(ClickHandlerLifetime, AHandlerThatFreesOrEmptiesTheGridEndsTheClick) {
    using TAct = std::function<void()>;
    const struct {
        const char* name;
        TGesture gesture;
        int col, row;
        std::function<void(TExtStringGrid&, TAct)> set;
    } cases[] = {
        {"click cell", kClick, 2, 3,
         [](TExtStringGrid& g, TAct act) { g.OnClickCell = [act](QObject*, int, int) { act(); }; }},
        {"click", kClick, 2, 3, [](TExtStringGrid& g, TAct act) { g.OnClick = [act](QObject*) { act(); }; }},
        {"double click cell", kDoubleClick, 2, 3,
         [](TExtStringGrid& g, TAct act) { g.OnDblClickCell = [act](QObject*, int, int) { act(); }; }},
        {"right click cell", kRightClick, 2, 3,
         [](TExtStringGrid& g, TAct act) { g.OnRightClickCell = [act](QObject*, int, int) { act(); }; }},
        {"check box click", kClick, 2, 3,
         [](TExtStringGrid& g, TAct act) {
             g.SetOptions(g.Options() | goEditing);
             g.CreateCellGraphic(2, 3)->CellType = ctCheckBox;
             g.OnCheckBoxClick = [act](QObject*, int, int, bool) { act(); };
         }},
        {"button click", kClick, 2, 3,
         [](TExtStringGrid& g, TAct act) {
             TCellGraphic* b = g.CreateCellGraphic(2, 3);
             b->CellType = ctButton;
             // With full alignment the button fills the cell, so the click at the cell's centre
             // falls on it.
             b->CellHAlign = haFull;
             b->CellVAlign = vaFull;
             g.OnButtonClick = [act](QObject*, int, int) { act(); };
         }},
        {"button press", kClick, 2, 3,
         [](TExtStringGrid& g, TAct act) {
             TCellGraphic* b = g.CreateCellGraphic(2, 3);
             b->CellType = ctButton;
             b->CellHAlign = haFull;
             b->CellVAlign = vaFull;
             g.OnClickCell = [act](QObject*, int, int) { act(); };
         }},
        {"anchor click", kClick, 2, 3,
         [](TExtStringGrid& g, TAct act) {
             g.SetCells(2, 3, "<a href=\"cell://R1C1\">xxxxxxxxxxxxxxxxxxxx</a>");
             // The column is widened to 200 so that the long anchor text sits under the cell's
             // centre.
             g.SetColWidths(2, 200);
             g.OnAnchorClick = [act](QObject*, int, int, const std::string&, bool&) { act(); };
         }},
        {"node expands", kClick, 0, 1,
         [](TExtStringGrid& g, TAct act) {
             TCellGraphic* node = g.CreateCellGraphic(0, 1);
             node->CellType = ctNode;
             // The node is contracted before the click, so the click expands it and fires
             // OnExpandNode.
             node->CellIndex = 2;
             g.ContractNode(1);
             g.OnExpandNode = [act](QObject*, int, int) { act(); };
         }},
    };
    for (const bool free : {false, true})
        for (const auto& c : cases) {
            SCOPED_TRACE(std::string(c.name) + (free ? ", frees" : ", empties"));
            // The grid is made with new so that a handler can delete it; g is the only handle the
            // test trusts afterwards.
            auto* grid = new TExtStringGrid;
            QPointer<TExtStringGrid> g(grid);
            grid->resize(400, 300);
            grid->SetColCount(5);
            grid->SetRowCount(8);
            // Column 0 is kept 40 wide; node clicks aim near its left edge.
            grid->SetColWidths(0, 40);
            int calls = 0;
            // The action comes from the support helper, built from the grid, the mode and the
            // counter, which the handler must raise for the check below.
            c.set(*grid, cb::grid::test::FreeOrEmpty(grid, free, calls));
            grid->show();
            ASSERT_TRUE(QTest::qWaitForWindowExposed(grid));
            // For column 0 the x becomes 8 whatever the centre is: with a centre x of 20, 20 - (20
            // - 8) = 8. The y stays the row's centre. Other columns use the centre.
            const QPoint at = c.col == 0 ? Centre(*grid, 0, c.row) - QPoint(Centre(*grid, 0, c.row).x() - 8, 0)
                                         : Centre(*grid, c.col, c.row);
            Gesture(g, c.gesture, at);
            EXPECT_GE(calls, 1) << "the handler ran";
            // When freeing, the check goes to the support helper with the guarded pointer; when
            // emptying, the grid must still exist.
            EXPECT_TRUE(free ? cbtest::WentOnceCallsAreOver(g) : bool(g));
            if (g) {
                // An emptied grid must paint at 1 x 1 without error.
                EXPECT_EQ(g->ColCount(), 1);
                EXPECT_EQ(g->RowCount(), 1);
                const QImage img = g->RenderToImage();
                EXPECT_FALSE(img.isNull());
            }
            // After a free, g.data() is null and deleting null does nothing, so this line serves
            // both modes.
            delete g.data();
        }
}

// The same for the handlers of the keys.
TEST(ClickHandlerLifetime, AKeyHandlerThatFreesOrEmptiesTheGridEndsTheKey) {
    using TAct = std::function<void()>;
    // Same table shape as the click test, with a key and its modifiers in place of a gesture and a
    // cell.
    const struct {
        const char* name;
        int key;
        Qt::KeyboardModifiers mods;
        std::function<void(TExtStringGrid&, TAct)> set;
    } cases[] = {
        {"key down", Qt::Key_Down, Qt::NoModifier,
         [](TExtStringGrid& g, TAct act) { g.OnKeyDown = [act](QObject*, int&, Qt::KeyboardModifiers) { act(); }; }},
        {"space on a check box", Qt::Key_Space, Qt::NoModifier,
         [](TExtStringGrid& g, TAct act) {
             g.SetOptions(g.Options() | goEditing);
             g.CreateCellGraphic(2, 3)->CellType = ctCheckBox;
             g.OnCheckBoxClick = [act](QObject*, int, int, bool) { act(); };
         }},
        {"space on a radio group", Qt::Key_Space, Qt::NoModifier,
         [](TExtStringGrid& g, TAct act) {
             g.SetOptions(g.Options() | goEditing);
             TCellGraphic* radio = g.CreateCellGraphic(2, 3);
             radio->CellType = ctRadio;
             radio->RadioItems = {"a", "b"};
             g.OnRadioClick = [act](QObject*, int, int, int) { act(); };
         }},
        {"copy", Qt::Key_C, Qt::ControlModifier,
         [](TExtStringGrid& g, TAct act) {
             // The clipboard shortcut option is turned on so that Ctrl+C reaches the copy handler.
             g.Navigation.AllowClipboardShortCuts = true;
             g.OnClipboardCopy = [act](QObject*, bool&) { act(); };
         }},
        {"insert asked", Qt::Key_Insert, Qt::NoModifier,
         [](TExtStringGrid& g, TAct act) {
             g.Navigation.AllowInsertRow = true;
             g.OnCanInsertRow = [act](QObject*, int, bool&) { act(); };
         }},
        {"insert done", Qt::Key_Insert, Qt::NoModifier,
         [](TExtStringGrid& g, TAct act) {
             g.Navigation.AllowInsertRow = true;
             // Inserting after the current row is chosen for the case that waits for the insert to
             // be done.
             g.Navigation.InsertPosition = pInsertAfter;
             g.OnAutoInsertRow = [act](QObject*, int) { act(); };
         }},
        {"delete asked", Qt::Key_Delete, Qt::NoModifier,
         [](TExtStringGrid& g, TAct act) {
             g.Navigation.AllowDeleteRow = true;
             g.OnCanDeleteRow = [act](QObject*, int, bool&) { act(); };
         }},
        {"delete done", Qt::Key_Delete, Qt::NoModifier,
         [](TExtStringGrid& g, TAct act) {
             g.Navigation.AllowDeleteRow = true;
             g.OnAutoDeleteRow = [act](QObject*, int) { act(); };
         }},
    };
    for (const bool free : {false, true})
        for (const auto& c : cases) {
            SCOPED_TRACE(std::string(c.name) + (free ? ", frees" : ", empties"));
            auto* grid = new TExtStringGrid;
            QPointer<TExtStringGrid> g(grid);
            grid->resize(400, 300);
            grid->SetColCount(5);
            grid->SetRowCount(8);
            // A text in cell (0, 0) shows afterwards whether the header row survived the emptying.
            grid->SetCells(0, 0, "head");
            int calls = 0;
            c.set(*grid, cb::grid::test::FreeOrEmpty(grid, free, calls));
            grid->show();
            ASSERT_TRUE(QTest::qWaitForWindowExposed(grid));
            // Focus goes to (2, 3), where the check box and radio cases put their graphic, so the
            // key lands on it.
            grid->FocusCell(2, 3, true);
            // Only Space carries text (a single space); the other keys are sent with empty text.
            QKeyEvent press(QEvent::KeyPress, c.key, c.mods, c.key == Qt::Key_Space ? " " : "");
            QApplication::sendEvent(grid, &press);
            EXPECT_GE(calls, 1) << "the handler ran";
            EXPECT_TRUE(free ? cbtest::WentOnceCallsAreOver(g) : bool(g));
            if (g) {
                EXPECT_EQ(g->ColCount(), 1);
                if (c.key == Qt::Key_Insert) {
                    // The key handling may still insert a row after the handler empties the grid,
                    // so up to two rows are allowed.
                    EXPECT_LE(g->RowCount(), 2) << "an insert asked for may follow";
                } else {
                    // Emptied to its header row: the key deletes nothing more.
                    EXPECT_EQ(g->RowCount(), 1);
                    // Emptying kept cell (0, 0)'s text.
                    EXPECT_EQ(g->Cells(0, 0), "head");
                }
                EXPECT_FALSE(g->RenderToImage().isNull());
            }
            delete g.data();
        }
}
