// A handler that frees the grid from any of the grid's calls: the paint's
// look and text handlers (on the screen and into an image), the handlers
// F2, a click and the focus ask, the sort's comparers and format handler
// run from code, the cell-move handlers as the editor is left by a key, and
// an in-cell edit's done handler. The grid's code goes on with the grid taken
// away (hidden, read as gone) and the grid is deleted once the calls are
// over; nothing reads it afterwards.
#include "GridTestSupport.h"
#include "grid/ExtStringGrid.h"
#include "grid/controls/InCellControls.h"
#include "platform/desktop/FreeableWidget.h"
#include "tests/common/DeferredDeletes.h"

#include <QApplication>
#include <QPointer>
#include <QTest>
#include <gtest/gtest.h>

#include <functional>
#include <string>

using namespace cb::grid;

namespace {

using TFree = std::function<void()>;

// A shown grid of 5 x 8 cells with numbers in its cells, editing on, its
// current cell (1, 1).
TExtStringGrid* ShownGrid() {
    auto* grid = new TExtStringGrid;
    grid->resize(400, 300);
    grid->SetColCount(5);
    grid->SetRowCount(8);
    for (int r = 1; r < 8; ++r)
        for (int c = 1; c < 5; ++c) grid->SetCells(c, r, std::to_string((r * 7 + c * 3) % 10));
    grid->SetOptions(grid->Options() | goEditing | goTabs);
    grid->FocusCell(1, 1, true);
    grid->show();
    if (!QTest::qWaitForWindowExposed(grid)) ADD_FAILURE() << "the grid shows";
    grid->setFocus();
    return grid;
}

QPoint Centre(const TExtStringGrid& g, int col, int row) {
    const TRect r = g.CellRect(col, row);
    return QPoint((r.Left + r.Right) / 2, (r.Top + r.Bottom) / 2);
}

using TDrive = std::function<void(QPointer<TExtStringGrid>&)>;

// Runs one case: set puts a handler that calls the act it is given (which
// frees the grid once) on the grid; drive drives the grid as its user (or
// its caller's code) does. A case that sets its handler midway (late) is
// handed the act by its drive instead.
struct TCase {
    std::string name;
    std::function<void(TExtStringGrid&, TFree)> set;
    TDrive drive;
    std::function<void(QPointer<TExtStringGrid>&, TFree)> late;
};

void RunCase(const TCase& c) {
    SCOPED_TRACE(c.name);
    QPointer<TExtStringGrid> g(ShownGrid());
    int calls = 0;
    TExtStringGrid* raw = g.data();
    const TFree act = [raw, &calls] {
        if (++calls == 1) delete raw;
    };
    if (c.set) c.set(*raw, act);
    if (c.drive) c.drive(g);
    if (c.late) c.late(g, act);
    EXPECT_GE(calls, 1) << "the handler ran and freed the grid";
    if (g) {
        EXPECT_TRUE(cb::desktop::IsGone(g.data())) << "a grid freed while its calls run reads as gone";
        EXPECT_FALSE(g->isVisible()) << "and is taken off the screen";
    }
    cbtest::RunDeferredDeletes();
    EXPECT_TRUE(g.isNull()) << "the grid is deleted once the calls are over";
    delete g.data();
}

void Repaint(QPointer<TExtStringGrid>& g) {
    g->repaint();
}
void Render(QPointer<TExtStringGrid>& g) {
    (void)g->RenderToImage();
}
void F2(QPointer<TExtStringGrid>& g) {
    QTest::keyClick(g.data(), Qt::Key_F2);
}
void Click(QPointer<TExtStringGrid>& g) {
    const QPoint at = Centre(*g, 2, 3);
    QTest::mousePress(g.data(), Qt::LeftButton, {}, at);
    if (g) QTest::mouseRelease(g.data(), Qt::LeftButton, {}, at);
}
// A click on the current cell with goAlwaysShowEditor: the editor opens
// once the click is done.
void ClickToEdit(QPointer<TExtStringGrid>& g) {
    const QPoint at = Centre(*g, g->Col(), g->Row());
    QTest::mouseClick(g.data(), Qt::LeftButton, {}, at);
    QCoreApplication::processEvents();
}
void FocusIn(QPointer<TExtStringGrid>& g) {
    QFocusEvent in(QEvent::FocusIn, Qt::OtherFocusReason);
    QApplication::sendEvent(g.data(), &in);
}
void Sort(QPointer<TExtStringGrid>& g) {
    g->SortSettings.Column = 1;
    g->SortByColumn();
}

}  // namespace

TEST(FreedWhileBusy, PaintHandlersThatFreeTheGrid) {
    const TDrive paints[] = {Repaint, Render};
    const TCase handlers[] = {
        {"cell colour",
         [](TExtStringGrid& g, TFree f) {
             g.OnGetCellColor = [f](QObject*, int, int, TGridDrawState, TBrush&, TFont&) { f(); };
         },
         nullptr, nullptr},
        {"alignment",
         [](TExtStringGrid& g, TFree f) {
             g.OnGetAlignment = [f](QObject*, int, int, TAlignment&, TVAlignment&) { f(); };
         },
         nullptr, nullptr},
        {"border",
         [](TExtStringGrid& g, TFree f) {
             g.OnGetCellBorder = [f](QObject*, int, int, cb::gfx::TPen&, TCellBorders&) { f(); };
         },
         nullptr, nullptr},
        {"display text",
         [](TExtStringGrid& g, TFree f) { g.OnGetDisplText = [f](QObject*, int, int, std::string&) { f(); }; }, nullptr,
         nullptr},
        {"draw cell",
         [](TExtStringGrid& g, TFree f) { g.OnDrawCell = [f](QObject*, int, int, TRect, TGridDrawState) { f(); }; },
         nullptr, nullptr},
        {"float format",
         [](TExtStringGrid& g, TFree f) { g.OnGetFloatFormat = [f](QObject*, int, int, bool&, std::string&) { f(); }; },
         nullptr, nullptr},
    };
    for (const auto& paint : paints)
        for (const TCase& h : handlers) RunCase({h.name, h.set, paint, nullptr});
}

TEST(FreedWhileBusy, HandlersOfF2AClickAndTheFocusThatFreeTheGrid) {
    const TCase cases[] = {
        {"can edit, F2", [](TExtStringGrid& g, TFree f) { g.OnCanEditCell = [f](QObject*, int, int, bool&) { f(); }; },
         F2, nullptr},
        {"editor type, F2",
         [](TExtStringGrid& g, TFree f) { g.OnGetEditorType = [f](QObject*, int, int, TEditorType&) { f(); }; }, F2,
         nullptr},
        {"password, click that opens the editor",
         [](TExtStringGrid& g, TFree f) {
             g.SetOptions(g.Options() | goAlwaysShowEditor);
             g.OnIsPasswordCell = [f](QObject*, int, int, bool&) { f(); };
         },
         ClickToEdit, nullptr},
        {"fixed cell, click",
         [](TExtStringGrid& g, TFree f) { g.OnIsFixedCell = [f](QObject*, int, int, bool&) { f(); }; }, Click, nullptr},
        {"fixed cell, focus",
         [](TExtStringGrid& g, TFree f) { g.OnIsFixedCell = [f](QObject*, int, int, bool&) { f(); }; }, FocusIn,
         nullptr},
    };
    for (const TCase& c : cases) RunCase(c);
}

TEST(FreedWhileBusy, SortHandlersThatFreeTheGridInASortFromCode) {
    const TCase cases[] = {
        {"raw compare",
         [](TExtStringGrid& g, TFree f) {
             g.OnGetFormat = [](QObject*, int, TSortStyle& style, std::string&, std::string&) { style = ssRaw; };
             g.OnRawCompare = [f](QObject*, int, int a, int b, int& res) {
                 res = a - b;
                 f();
             };
         },
         Sort, nullptr},
        {"custom compare",
         [](TExtStringGrid& g, TFree f) {
             g.OnGetFormat = [](QObject*, int, TSortStyle& style, std::string&, std::string&) { style = ssCustom; };
             g.OnCustomCompare = [f](QObject*, const std::string& a, const std::string& b, int& res) {
                 res = a.compare(b);
                 f();
             };
         },
         Sort, nullptr},
        {"format",
         [](TExtStringGrid& g, TFree f) {
             g.OnGetFormat = [f](QObject*, int, TSortStyle&, std::string&, std::string&) { f(); };
         },
         Sort, nullptr},
    };
    for (const TCase& c : cases) RunCase(c);
}

// The editor is open on (1, 1) and left by a key that moves the current
// cell; the handler of that move frees the grid.
TEST(FreedWhileBusy, CellMoveHandlersThatFreeTheGridAsTheEditorIsLeft) {
    using TSet = std::function<void(TExtStringGrid&, TFree)>;
    const TSet colChanging = [](TExtStringGrid& g, TFree f) {
        g.OnColChanging = [f](QObject*, int, int, bool&) { f(); };
    };
    const TSet rowChanging = [](TExtStringGrid& g, TFree f) {
        g.OnRowChanging = [f](QObject*, int, int, bool&) { f(); };
    };
    const TSet selectCell = [](TExtStringGrid& g, TFree f) {
        g.OnSelectCell = [f](QObject*, int, int, bool&) { f(); };
    };
    const struct {
        const char* name;
        Qt::Key key;
        TAdvanceDirection enter;
        const TSet& set;
    } cases[] = {
        {"tab, col changing", Qt::Key_Tab, adLeftRight, colChanging},
        {"tab, select cell", Qt::Key_Tab, adLeftRight, selectCell},
        {"down, row changing", Qt::Key_Down, adLeftRight, rowChanging},
        {"down, select cell", Qt::Key_Down, adLeftRight, selectCell},
        {"enter to the right, col changing", Qt::Key_Return, adLeftRight, colChanging},
        {"enter down, row changing", Qt::Key_Return, adTopBottom, rowChanging},
        {"enter, select cell", Qt::Key_Return, adLeftRight, selectCell},
    };
    for (const auto& k : cases)
        RunCase({k.name, nullptr, nullptr, [&k](QPointer<TExtStringGrid>& g, TFree f) {
                     g->Navigation.AdvanceOnEnter = true;
                     g->Navigation.AdvanceDirection = k.enter;
                     F2(g);
                     QPointer<QWidget> editor = QApplication::focusWidget();
                     ASSERT_NE(editor, nullptr);
                     ASSERT_NE(editor, g.data()) << "the editor is open";
                     k.set(*g, f);
                     QTest::keyClick(editor, k.key);
                 }});
}

TEST(FreedWhileBusy, AnInCellEditsDoneHandlerThatFreesTheGrid) {
    RunCase({"control edit done",
             [](TExtStringGrid& g, TFree f) {
                 g.SetCells(1, 2, "<B>1</B> <CONTROL TYPE=\"EDIT\" ID=\"e1\" VALUE=\"old\" WIDTH=\"50\">");
                 g.SetColWidths(1, 90);
                 g.SetRowHeights(2, 30);
                 g.OnControlEditDone = [f](QObject*, int, int, const std::string&, const std::string&,
                                           const std::string&) { f(); };
             },
             [](QPointer<TExtStringGrid>& g) {
                 const QPoint at = cb::grid::test::ControlPoint(*g, 1, 2);
                 ASSERT_GE(at.x(), 0) << "the cell shows its control";
                 QTest::mousePress(g.data(), Qt::LeftButton, {}, at);
                 QTest::mouseRelease(g.data(), Qt::LeftButton, {}, at);
                 const auto edits = g->findChildren<TControlEdit*>();
                 ASSERT_EQ(edits.size(), 1);
                 edits[0]->setText("new");
                 QTest::keyClick(edits[0], Qt::Key_Return);
             },
             nullptr});
}
