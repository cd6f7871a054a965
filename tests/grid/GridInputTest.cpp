// Mouse, keyboard, wheel and drag-and-drop gestures on an offscreen grid,
// checked as the events they fire, in order.
#include "grid/ExtStringGrid.h"
#include "grid/GridAccess.h"
#include "grid/controls/InCellControls.h"
#include "grid/draw/ArrowWindow.h"
#include "grid/draw/PopupButton.h"
#include "grid/input/GridMouse.h"
#include "grid/markup/HTMLHintWindow.h"
#include "grid/selection/GridSelection.h"

#include <QComboBox>
#include <QDir>
#include <QDropEvent>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMimeData>
#include <QMouseEvent>
#include <QPainter>
#include <QSignalSpy>
#include <QTest>
#include <QUrl>
#include <QWheelEvent>

#include <gtest/gtest.h>

#include <algorithm>

#include <map>
#include <string>
#include <vector>

using namespace cb::grid;

namespace {

// A grid that records its drags instead of running the system's drag loop.
class TTestGrid : public TExtStringGrid {
public:
    // Text of each payload that reached ExecDrag, one entry per drag loop run. Tests count its
    // entries to tell a real drag from one that was only armed or that had no data.
    std::vector<std::string> Drags;
    // The action ExecDrag reports back, as if the drop target had chosen it. It defaults to
    // MoveAction, so a cell drag empties its source unless a test sets CopyAction.
    Qt::DropAction DragResult = Qt::MoveAction;
    // File names the grid asked to import, each prefixed "csv:". An empty vector after a file drop
    // means the import was never reached.
    std::vector<std::string> Imported;
    // Optional hook run inside ExecDrag with the live payload. Tests log through it or call
    // DragOnto on this or another grid, so the drop happens while the drag is still running, as it
    // would inside a real drag loop.
    std::function<void(QMimeData*)> OnExec;

    using TExtStringGrid::TExtStringGrid;

    // Records the request instead of reading the file, so the dropped path need not exist on disk.
    void ImportCSVFile(const std::string& name) override { Imported.push_back("csv:" + name); }

protected:
    // Returns at once with DragResult, so every drag finishes synchronously inside the mouse move
    // that started it. The allowed and default actions are ignored.
    Qt::DropAction ExecDrag(QMimeData* data, Qt::DropActions, Qt::DropAction) override {
        // ExecDrag owns the payload and deletes it on return. OnExec may use the pointer only
        // during the call and must not keep it.
        std::unique_ptr<QMimeData> owned(data);
        // Logged before OnExec runs, so a drop simulated in the hook already sees the drag
        // counted.
        Drags.push_back(data->text().toStdString());
        if (OnExec) OnExec(data);
        return DragResult;
    }
};

// Joins a label and two numbers, e.g. Cell("ClickCell", 3, 2) gives "ClickCell 3,2". The order of
// the numbers is whatever the caller passes: row first for the cell events, column first for the
// "cell" state line.
std::string Cell(const char* name, int a, int b) {
    return std::string(name) + " " + std::to_string(a) + "," + std::to_string(b);
}

// A mouse move without buttons, delivered at once on every platform (the
// cursor itself is not moved).
void Hover(QWidget& w, QPoint at) {
    // The global position is mapped from the widget point, so handlers that read either coordinate
    // see the same place.
    QMouseEvent e(QEvent::MouseMove, QPointF(at), QPointF(w.mapToGlobal(at)), Qt::NoButton, Qt::NoButton,
                  Qt::NoModifier);
    QApplication::sendEvent(&w, &e);
}

// Sends a whole drag over the grid: enter, one move, and the drop.
struct TDropResult {
    // Whether the target accepted the drag enter. When it is false DragOnto stops there, so
    // MoveAccepted and DropAccepted stay false as well.
    bool EnterAccepted = false;
    // Whether the target accepted the single drag move sent at the same point as the enter.
    bool MoveAccepted = false;
    // Whether the drop was accepted; tests use it to tell a taken drop from a refused one.
    bool DropAccepted = false;
};

// Sends enter, move and drop all at one client point with copy and move both offered, and records
// after each event whether the target accepted it. Modifiers ride on every event, so a drop with
// Ctrl can ask for a copy.
TDropResult DragOnto(QWidget& target, const QMimeData& data, QPoint at, Qt::KeyboardModifiers mods = Qt::NoModifier) {
    TDropResult r;
    // Offering both actions leaves the choice to the grid; CtrlDuringADropAsksForACopy checks
    // which one it picks.
    const Qt::DropActions actions = Qt::CopyAction | Qt::MoveAction;
    QDragEnterEvent enter(at, actions, &data, Qt::LeftButton, mods);
    QApplication::sendEvent(&target, &enter);
    r.EnterAccepted = enter.isAccepted();
    // A refused enter ends the gesture: no move and no drop reach the target.
    if (!r.EnterAccepted) return r;
    QDragMoveEvent move(at, actions, &data, Qt::LeftButton, mods);
    QApplication::sendEvent(&target, &move);
    r.MoveAccepted = move.isAccepted();
    // QDropEvent takes a QPointF where the enter and move events take a QPoint, hence the
    // conversion.
    QDropEvent drop(QPointF(at), actions, &data, Qt::LeftButton, mods);
    QApplication::sendEvent(&target, &drop);
    r.DropAccepted = drop.isAccepted();
    return r;
}

// Sends one vertical wheel event at client point (100, 100). The delta is in Qt's angle units,
// where 120 is one standard notch and a negative value turns towards the user, i.e. scrolls down.
void Wheel(QWidget& w, int delta, Qt::KeyboardModifiers mods = {}) {
    const QPoint p(100, 100);
    // No pixel delta, no scroll phase and no inverted direction, so only the angle delta drives
    // the grid.
    QWheelEvent e(p, w.mapToGlobal(p), QPoint(), QPoint(0, delta), Qt::NoButton, mods, Qt::NoScrollPhase, false);
    QApplication::sendEvent(&w, &e);
}

// Fixture of a shown 6 by 30 grid whose cells hold "rRcC" texts, so any cell tells where its text
// came from after moves and drops. The expectations treat row 0 and column 0 as headers, and the
// current cell starts at (1, 1).
class GridInput : public ::testing::Test {
protected:
    void SetUp() override {
        // Six columns at 60 pixels are 360 pixels wide, which fits in the 400 pixel wide window,
        // so a point beyond 360 lies right of every column.
        Grid.SetColCount(6);
        Grid.SetRowCount(30);
        Grid.SetDefaultColWidth(60);
        Grid.SetDefaultRowHeight(20);
        // Sets every column and row explicitly as well as the defaults, so CellRect and At give
        // the same geometry in every test.
        for (int c = 0; c < 6; ++c) Grid.SetColWidths(c, 60);
        for (int r = 0; r < 30; ++r) Grid.SetRowHeights(r, 20);
        // Fills every cell, fixed ones included, e.g. row 4 column 2 holds "r4c2".
        for (int r = 0; r < 30; ++r)
            for (int c = 0; c < 6; ++c) Grid.SetCells(c, r, "r" + std::to_string(r) + "c" + std::to_string(c));
        // 300 pixels show far fewer than 30 rows of 20, so paging, wheel steps and scrolling have
        // rows to move to.
        Grid.resize(400, 300);
        Grid.show();
        // Events reach a window only once it is exposed; an ASSERT in SetUp stops the test before
        // its gestures run.
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&Grid));
        // Handlers are installed after the cells are filled, so only the test's own gestures reach
        // Log.
        Record();
    }

    // The centre of a cell in client pixels.
    QPoint At(int col, int row) const {
        // CellRect is in client pixels; for a rect from 120 to 180 the integer midpoint is 150.
        const TRect r = Grid.CellRect(col, row);
        return QPoint((r.Left + r.Right) / 2, (r.Top + r.Bottom) / 2);
    }

    // Installs logging handlers for row and column changes, mouse buttons and cell clicks. Tests
    // and cases call it again to restore handlers that an earlier case replaced.
    void Record() {
        // Logs the old and new row and leaves allow as it came, so the move goes ahead.
        Grid.OnRowChanging = [this](QObject*, int from, int to, bool&) {
            Log.push_back(Cell("RowChanging", from, to));
        };
        Grid.OnColChanging = [this](QObject*, int from, int to, bool&) {
            Log.push_back(Cell("ColChanging", from, to));
        };
        Grid.OnMouseDown = [this](QObject*, Qt::MouseButton b, Qt::KeyboardModifiers, int, int) {
            // Only the right button gets its own entry; every other button logs plain "MouseDown".
            Log.push_back(b == Qt::RightButton ? "MouseDown right" : "MouseDown");
        };
        Grid.OnMouseUp = [this](QObject*, Qt::MouseButton, Qt::KeyboardModifiers, int, int) {
            Log.push_back("MouseUp");
        };
        Grid.OnClick = [this](QObject*) { Log.push_back("Click"); };
        Grid.OnDblClick = [this](QObject*) { Log.push_back("DblClick"); };
        // The handler receives the row before the column, so "ClickCell 3,2" means row 3, column
        // 2.
        Grid.OnClickCell = [this](QObject*, int row, int col) { Log.push_back(Cell("ClickCell", row, col)); };
        Grid.OnDblClickCell = [this](QObject*, int row, int col) { Log.push_back(Cell("DblClickCell", row, col)); };
        Grid.OnRightClickCell = [this](QObject*, int row, int col) { Log.push_back(Cell("RightClickCell", row, col)); };
    }

    // Scans every row, fixed ones included, in ascending order. The result is sorted whatever
    // order the rows were marked in, which lets tests compare it with a fixed vector.
    std::vector<int> MarkedRows() {
        std::vector<int> rows;
        for (int r = 0; r < Grid.RowCount(); ++r)
            if (Grid.IsRowSelected(r)) rows.push_back(r);
        return rows;
    }

    // Created before SetUp runs; every handler in Log's lambdas captures this fixture, so they
    // stay valid for the test's whole run.
    TTestGrid Grid;
    std::vector<std::string> Log;
};

using Events = std::vector<std::string>;

// MIME format of the application's own items; tests put it in AcceptedDragTypes so such drops go
// to OnDragOver and OnDragDrop.
const char* const kItemsType = "application/x-cubebrowser-dimension-item";

TEST_F(GridInput, ClickMovesTheCellThenFiresClickCellAndReleaseFiresClickThenMouseUp) {
    QTest::mouseClick(&Grid, Qt::LeftButton, {}, At(2, 3));
    // The cell change is asked on the press, before MouseDown fires; ClickCell also comes on the
    // press, and Click then MouseUp come on the release. "RowChanging 1,3" is from row 1 to row 3.
    EXPECT_EQ(Log, (Events{"RowChanging 1,3", "ColChanging 1,2", "MouseDown", "ClickCell 3,2", "Click", "MouseUp"}));
    EXPECT_EQ(Grid.Col(), 2);
    EXPECT_EQ(Grid.Row(), 3);
}

// Before the cell moves: OnRowChanging, OnColChanging, then OnCellChanging,
// each handed the one answer, so a refusal by the first is seen by the
// others; a move within the row asks no row change.
TEST_F(GridInput, CellChangingFollowsRowAndColumnChangingWithOneAnswer) {
    // Reinstalls the logging handlers before two of them are replaced below, so ColChanging still
    // logs.
    Record();
    bool refuse = false;
    // Logs every request and refuses it only while the current table row asks for a refusal.
    Grid.OnRowChanging = [&](QObject*, int from, int to, bool& allow) {
        Log.push_back(Cell("RowChanging", from, to));
        if (refuse) allow = false;
    };
    // Logs allow as it arrives, so " refused" shows a refusal made by an earlier handler for the
    // same move.
    Grid.OnCellChanging = [&](QObject*, int oldRow, int oldCol, int newRow, int newCol, bool& allow) {
        Log.push_back(Cell("CellChanging", oldRow, oldCol) + Cell(" to", newRow, newCol) + (allow ? "" : " refused"));
    };
    // Each row gives the target cell as (column, row), whether RowChanging refuses, the events
    // expected, and where the current cell must end up.
    const struct {
        int Col, Row;
        bool Refuse;
        Events Asked;
        int AtCol, AtRow;
    } moves[] = {
        {2, 3, false, {"RowChanging 1,3", "ColChanging 1,2", "CellChanging 1,1 to 3,2"}, 2, 3},
        {4, 3, false, {"ColChanging 2,4", "CellChanging 3,2 to 3,4"}, 4, 3},
        {1, 5, true, {"RowChanging 3,5", "ColChanging 4,1", "CellChanging 3,4 to 5,1 refused"}, 4, 3},
    };
    // The second move stays in row 3, so only ColChanging and CellChanging are asked. The third is
    // refused by RowChanging, and the cell stays at (4, 3) although ColChanging did not refuse.
    for (const auto& m : moves) {
        // Labels any failure with the first expected event of its table row.
        SCOPED_TRACE(m.Asked.front());
        Log.clear();
        refuse = m.Refuse;
        Grid.FocusCell(m.Col, m.Row, true);
        // Each table row's Log is compared whole, so an extra or missing request also fails.
        EXPECT_EQ(Log, m.Asked);
        EXPECT_EQ(Grid.Col(), m.AtCol);
        EXPECT_EQ(Grid.Row(), m.AtRow);
    }
}

// A refused row change also leaves the column, although OnColChanging, here left unset, did not
// refuse.
TEST_F(GridInput, RefusedRowChangeKeepsTheCurrentCell) {
    Grid.OnRowChanging = [](QObject*, int, int, bool& allow) { allow = false; };
    QTest::mouseClick(&Grid, Qt::LeftButton, {}, At(3, 4));
    // The current cell stays at (1, 1) after a click on (3, 4).
    EXPECT_EQ(Grid.Row(), 1);
    EXPECT_EQ(Grid.Col(), 1);
}

TEST_F(GridInput, DoubleClickFiresDblClickThenDblClickCellWithoutASecondClick) {
    // Qt delivers press, release, double click, release.
    QTest::mouseClick(&Grid, Qt::LeftButton, {}, At(2, 2));
    // The second press is delivered as a double click event.
    QTest::mouseDClick(&Grid, Qt::LeftButton, {}, At(2, 2));
    QTest::mouseRelease(&Grid, Qt::LeftButton, {}, At(2, 2));
    // The second press fires DblClick, then MouseDown and DblClickCell, with no second ClickCell
    // or Click. No change events are asked a second time, because the cell is already current.
    const Events want{"RowChanging 1,2", "ColChanging 1,2", "MouseDown", "ClickCell 2,2",    "Click",
                      "MouseUp",         "DblClick",        "MouseDown", "DblClickCell 2,2", "MouseUp"};
    EXPECT_EQ(Log, want);
}

TEST_F(GridInput, RightClickReportsTheCellOrMinusOneOutsideWithoutMovingTheCurrentCell) {
    // Right clicks report the cell as row then column; the point outside every cell reports -1 for
    // both.
    QTest::mouseClick(&Grid, Qt::RightButton, {}, At(4, 5));
    QTest::mouseClick(&Grid, Qt::RightButton, {}, QPoint(390, 290));  // beyond the last column
    EXPECT_EQ(Log, (Events{"MouseDown right", "RightClickCell 5,4", "MouseUp", "MouseDown right",
                           "RightClickCell -1,-1", "MouseUp"}));
    // Neither right click moves the current row away from 1.
    EXPECT_EQ(Grid.Row(), 1);
}

// Every gesture as a table: what it does, and the events it fires in order,
// followed by the state it leaves ("cell", "sel", "width", "marked").
TEST_F(GridInput, GesturesFireTheirEventsInOrder) {
    // Turns a key code into its key sequence name, such as "Down", "PgDown" or "Shift", for the
    // log.
    auto keyName = [](int key) { return QKeySequence(key).toString().toStdString(); };
    // The key is passed by reference; these handlers only log it and leave it unchanged.
    Grid.OnKeyDown = [&](QObject*, int& key, Qt::KeyboardModifiers) { Log.push_back("KeyDown " + keyName(key)); };
    Grid.OnKeyUp = [&](QObject*, int& key, Qt::KeyboardModifiers) { Log.push_back("KeyUp " + keyName(key)); };
    // The allow flag is left alone, so the column may always be sized here.
    Grid.OnColumnSize = [&](QObject*, int col, bool&) { Log.push_back("ColumnSize " + std::to_string(col)); };
    Grid.OnEndColumnSize = [&](QObject*, int col) { Log.push_back("EndColumnSize " + std::to_string(col)); };
    // Supplies a payload with the text "item", so the control drag case logs "drag item" from
    // OnExec.
    Grid.OnStartDrag = [&](QObject*, std::unique_ptr<QMimeData>& data) {
        Log.push_back("StartDrag");
        data = std::make_unique<QMimeData>();
        data->setText("item");
    };
    Grid.OnEndDrag = [&](QObject*, Qt::DropAction) { Log.push_back("EndDrag"); };
    // Logs the row, column and the text about to be dragged from the cells.
    Grid.OnOleDrag = [&](QObject*, int row, int col, const std::string& text, bool&) {
        Log.push_back(Cell("OleDrag", row, col) + " " + text);
    };
    Grid.OnOleDragStart = [&](QObject*, int row, int col) { Log.push_back(Cell("OleDragStart", row, col)); };
    Grid.OnOleDragStop = [&](QObject*, Qt::DropAction) { Log.push_back("OleDragStop"); };
    // Runs inside ExecDrag and shows where the drag loop falls among the grid's events.
    Grid.OnExec = [&](QMimeData* data) { Log.push_back("drag " + data->text().toStdString()); };
    Grid.OnDragOver = [&](QObject*, const QMimeData*, int, int, bool&) { Log.push_back("DragOver"); };
    // Logs the payload under the own item type, e.g. "DragDrop [Customer]".
    Grid.OnDragDrop = [&](QObject*, const QMimeData* d, int, int) {
        Log.push_back("DragDrop " + d->data(kItemsType).toStdString());
    };
    Grid.OnOleDrop = [&](QObject*, int row, int col, const std::string& text, bool&) {
        Log.push_back(Cell("OleDrop", row, col) + " " + text);
    };
    // Receives each dropped file with the cell under the drop, before the grid decides about
    // importing it.
    Grid.OnOleDropFile = [&](QObject*, int row, int col, const std::string& name, bool&) {
        Log.push_back(Cell("OleDropFile", row, col) + " " + name);
    };
    // Logs the filled block as Left,Top-Right,Bottom, the same form as the "sel" state line.
    Grid.OnOleDropped = [&](QObject*, const TGridRect& r) {
        Log.push_back("OleDropped " + std::to_string(r.Left) + "," + std::to_string(r.Top) + "-" +
                      std::to_string(r.Right) + "," + std::to_string(r.Bottom));
    };
    // Without this entry an own-item drop would be treated like foreign data.
    Grid.AcceptedDragTypes = {kItemsType};
    // Three lines per notch, so the wheel case moves from row 1 to row 4.
    Grid.WheelScrollLines = 3;
    // The divider case needs column sizing on.
    Grid.SetOptions(Grid.Options() | goColSizing);
    // Read once at the fixture's size; the page cases expect the row to change by exactly this
    // many.
    const int page = Grid.VisibleRowCount();
    const TRect divider = Grid.CellRect(2, 0);
    // One pixel inside the right edge of column 2's header cell, at y 10 within header row 0,
    // where the divider can be grabbed.
    const QPoint edge(divider.Right - 1, 10);

    // Setup runs after the per-case reset and before Log is cleared, so its own events stay out of
    // the log. Want lists the gesture's events followed by one state line.
    struct Case {
        const char* Name;
        std::function<void()> Setup;
        std::function<void()> Gesture;
        Events Want;
    } cases[] = {
        {"click",
         {},
         [&] { QTest::mouseClick(&Grid, Qt::LeftButton, {}, At(2, 3)); },
         {"RowChanging 1,3", "ColChanging 1,2", "MouseDown", "ClickCell 3,2", "Click", "MouseUp", "cell 2,3"}},
        {"double click",
         {},
         [&] {
             QTest::mouseClick(&Grid, Qt::LeftButton, {}, At(2, 2));
             QTest::mouseDClick(&Grid, Qt::LeftButton, {}, At(2, 2));
             QTest::mouseRelease(&Grid, Qt::LeftButton, {}, At(2, 2));
         },
         {"RowChanging 1,2", "ColChanging 1,2", "MouseDown", "ClickCell 2,2", "Click", "MouseUp", "DblClick",
          "MouseDown", "DblClickCell 2,2", "MouseUp", "cell 2,2"}},
        {"right click",
         {},
         [&] { QTest::mouseClick(&Grid, Qt::RightButton, {}, At(4, 5)); },
         {"MouseDown right", "RightClickCell 5,4", "MouseUp", "cell 1,1"}},
        {"quick second right click",
         {},
         [&] {
             QTest::mouseClick(&Grid, Qt::RightButton, {}, At(4, 5));
             QTest::mouseDClick(&Grid, Qt::RightButton, {}, At(4, 5));
             QTest::mouseRelease(&Grid, Qt::RightButton, {}, At(4, 5));
         },
         {"MouseDown right", "RightClickCell 5,4", "MouseUp", "MouseDown right", "RightClickCell 5,4", "MouseUp",
          "cell 1,1"}},
        {"shift click",
         {},
         [&] { QTest::mouseClick(&Grid, Qt::LeftButton, Qt::ShiftModifier, At(3, 4)); },
         {"RowChanging 1,4", "ColChanging 1,3", "MouseDown", "ClickCell 4,3", "Click", "MouseUp", "sel 1,1-3,4"}},
        {"ctrl click marks a second row",
         [&] { Grid.MouseActions.DisjunctRowSelect = true; },
         [&] {
             // The first click makes row 2 current and marks it. Its events are dropped, so only
             // the Ctrl click is checked.
             QTest::mouseClick(&Grid, Qt::LeftButton, {}, At(2, 2));
             Log.clear();
             QTest::mouseClick(&Grid, Qt::LeftButton, Qt::ControlModifier, At(2, 5));
         },
         {"RowChanging 2,5", "MouseDown", "ClickCell 5,2", "Click", "MouseUp", "marked 2 5"}},
        {"arrow down",
         {},
         [&] { QTest::keyClick(&Grid, Qt::Key_Down); },
         {"KeyDown Down", "RowChanging 1,2", "KeyUp Down", "cell 1,2"}},
        {"arrow right",
         {},
         [&] { QTest::keyClick(&Grid, Qt::Key_Right); },
         {"KeyDown Right", "ColChanging 1,2", "KeyUp Right", "cell 2,1"}},
        {"shift arrow",
         {},
         [&] { QTest::keyClick(&Grid, Qt::Key_Down, Qt::ShiftModifier); },
         {"KeyDown Shift", "KeyDown Down", "RowChanging 1,2", "KeyUp Down", "KeyUp Shift", "sel 1,1-1,2"}},
        {"end",
         {},
         [&] { QTest::keyClick(&Grid, Qt::Key_End); },
         {"KeyDown End", "ColChanging 1,5", "KeyUp End", "cell 5,1"}},
        {"home",
         [&] { Grid.FocusCell(4, 1, true); },
         [&] { QTest::keyClick(&Grid, Qt::Key_Home); },
         {"KeyDown Home", "ColChanging 4,1", "KeyUp Home", "cell 1,1"}},
        {"page down",
         {},
         [&] { QTest::keyClick(&Grid, Qt::Key_PageDown); },
         {"KeyDown PgDown", Cell("RowChanging", 1, 1 + page), "KeyUp PgDown", Cell("cell", 1, 1 + page)}},
        {"page up",
         [&] { Grid.FocusCell(1, 1 + page, true); },
         [&] { QTest::keyClick(&Grid, Qt::Key_PageUp); },
         {"KeyDown PgUp", Cell("RowChanging", 1 + page, 1), "KeyUp PgUp", "cell 1,1"}},
        {"wheel notch", {}, [&] { Wheel(Grid, -120); }, {"RowChanging 1,4", "cell 1,4"}},
        {"column divider dragged",
         {},
         [&] {
             Hover(Grid, edge);
             QTest::mousePress(&Grid, Qt::LeftButton, {}, edge);
             QTest::mouseMove(&Grid, edge + QPoint(20, 0));
             QTest::mouseRelease(&Grid, Qt::LeftButton, {}, edge + QPoint(20, 0));
         },
         {"ColumnSize 2", "ColumnSize 2", "MouseDown", "ClickCell 0,2", "EndColumnSize 2", "MouseUp", "width 80",
          "cell 1,1"}},
        {"control drag after the threshold",
         [&] {
             // Replaces MouseDown to arm a drag with a threshold of 5 pixels on every press.
             Grid.OnMouseDown = [&](QObject*, Qt::MouseButton, Qt::KeyboardModifiers, int, int) {
                 Log.push_back("MouseDown");
                 Grid.BeginDrag(false, 5);
             };
         },
         [&] {
             const QPoint p = At(3, 4);
             QTest::mousePress(&Grid, Qt::LeftButton, {}, p);
             // Exactly 5 pixels starts nothing; the "moved 5" marker proves that StartDrag comes
             // only after the 6 pixel move.
             QTest::mouseMove(&Grid, p + QPoint(5, 0));
             Log.push_back("moved 5");
             QTest::mouseMove(&Grid, p + QPoint(6, 0));
             QTest::mouseRelease(&Grid, Qt::LeftButton, {}, p + QPoint(6, 0));
         },
         {"RowChanging 1,4", "ColChanging 1,3", "MouseDown", "ClickCell 4,3", "moved 5", "StartDrag", "drag item",
          "EndDrag", "MouseUp", "cell 3,4"}},
        {"cell drag after the threshold",
         [&] {
             // The drag source option lets a press on a selected cell start a cell drag.
             Grid.DragDropSettings.OleDropSource = true;
             Grid.FocusCell(2, 3, true);
         },
         [&] {
             const QPoint p = At(2, 3);
             QTest::mousePress(&Grid, Qt::LeftButton, {}, p);
             // 3 pixels start nothing; the 4 pixel move starts the drag, so the cell drag
             // threshold lies between 3 and 4.
             QTest::mouseMove(&Grid, p + QPoint(3, 0));
             Log.push_back("moved 3");
             QTest::mouseMove(&Grid, p + QPoint(4, 0));
             QTest::mouseRelease(&Grid, Qt::LeftButton, {}, p + QPoint(4, 0));
         },
         {"ClickCell 3,2", "moved 3", "OleDrag 3,2 r3c2", "OleDragStart 3,2", "drag r3c2", "OleDragStop", "MouseUp",
          "cell 2,3"}},
        {"click on a selected cell of a drag source",
         [&] {
             // With the drag source option set, FocusCell makes (2, 3) current with false as its
             // third argument.
             Grid.DragDropSettings.OleDropSource = true;
             Grid.FocusCell(2, 3, false);
         },
         [&] { QTest::mouseClick(&Grid, Qt::LeftButton, {}, At(1, 2)); },
         {"ClickCell 2,1", "Click", "RowChanging 3,2", "ColChanging 2,1", "MouseUp", "cell 1,2"}},
        {"drop of the application's own item",
         {},
         [&] {
             QMimeData item;
             item.setData(kItemsType, "[Customer]");
             // The grid accepts this format because kItemsType is in AcceptedDragTypes.
             DragOnto(Grid, item, At(2, 3));
         },
         {"DragOver", "DragOver", "DragOver", "DragDrop [Customer]", "cell 1,1"}},
        {"drop of a file",
         [&] { Grid.DragDropSettings.OleDropTarget = true; },
         [&] {
             QMimeData file;
             // A local file URL, the form a file dragged in from outside arrives in.
             file.setUrls({QUrl::fromLocalFile("/tmp/report.csv")});
             DragOnto(Grid, file, At(2, 3));
             // The first, and here only, import request; .at throws if there was none.
             Log.push_back(Grid.Imported.at(0));
         },
         {"OleDropFile 3,2 /tmp/report.csv", "OleDrop -1,-1 /tmp/report.csv", "csv:/tmp/report.csv", "cell 1,1"}},
        {"drop of a text",
         [&] { Grid.DragDropSettings.OleDropTarget = true; },
         [&] {
             QMimeData text;
             // A tab between two values fills two cells of one row.
             text.setText("a\tb");
             DragOnto(Grid, text, At(2, 3));
         },
         {"OleDrop 3,2 a\tb", "OleDropped 2,3-3,3", "sel 2,3-3,3"}},
    };
    for (const Case& c : cases) {
        // Back to the default mouse and drop settings, so no case's Setup leaks into the next
        // case.
        Grid.MouseActions = {};
        Grid.DragDropSettings = {};
        Grid.Imported.clear();
        // Undoes the divider case's resize; the width line below is logged only when column 2 is
        // not 60.
        Grid.SetColWidths(2, 60);
        // Each case starts at (1, 1), the cell all the expected change events start from.
        Grid.FocusCell(1, 1, true);
        Grid.ClearRowSelection();
        // Restores the logging handlers a Setup such as the control drag case replaced.
        Record();
        if (c.Setup) c.Setup();
        // Cleared after Setup, so only the gesture's events and the state lines are compared.
        Log.clear();
        c.Gesture();
        // The state the gesture left.
        const TGridRect s = Grid.Selection();
        // A block of more than one cell is logged as "sel L,T-R,B"; otherwise the current cell is
        // logged as "cell col,row", column first, unlike ClickCell.
        if (s.Left != s.Right || s.Top != s.Bottom)
            Log.push_back("sel " + std::to_string(s.Left) + "," + std::to_string(s.Top) + "-" +
                          std::to_string(s.Right) + "," + std::to_string(s.Bottom));
        else
            Log.push_back(Cell("cell", Grid.Col(), Grid.Row()));
        // Inserted before the state line, so the divider case ends "width 80", "cell 1,1".
        if (Grid.ColWidths(2) != 60) Log.insert(Log.end() - 1, "width " + std::to_string(Grid.ColWidths(2)));
        // With disjunct rows the state line is replaced by the marked rows, e.g. "marked 2 5".
        if (Grid.MouseActions.DisjunctRowSelect) {
            std::string marked = "marked";
            for (int r : MarkedRows()) marked += " " + std::to_string(r);
            Log.back() = marked;
        }
        // A failure names the case, since all cases share one test.
        EXPECT_EQ(Log, c.Want) << c.Name;
    }
}

TEST_F(GridInput, ControlDragStartsOnlyAfterTheMouseMovedBeyondTheThreshold) {
    std::vector<std::string> drag;
    // Every press arms a drag with a 5 pixel threshold; the drag starts only once the mouse has
    // moved beyond it.
    Grid.OnMouseDown = [&](QObject*, Qt::MouseButton, Qt::KeyboardModifiers, int, int) { Grid.BeginDrag(false, 5); };
    Grid.OnStartDrag = [&](QObject*, std::unique_ptr<QMimeData>& data) {
        drag.push_back("start");
        data = std::make_unique<QMimeData>();
        // The payload is the current cell's text. The press has already made (3, 4) current, so
        // the text is "r4c3".
        data->setText(QString::fromStdString(Grid.Cells(Grid.Col(), Grid.Row())));
    };
    // An ended drag reports IgnoreAction when no drop happened.
    Grid.OnEndDrag = [&](QObject*, Qt::DropAction a) { drag.push_back(a == Qt::IgnoreAction ? "end ignored" : "end"); };

    // A click without moving is a click, not a drag.
    QTest::mouseClick(&Grid, Qt::LeftButton, {}, At(2, 2));
    EXPECT_TRUE(drag.empty());
    // The release also clears the armed drag, so a later move without a press cannot start one.
    EXPECT_FALSE(Grid.DragPending());

    const QPoint p = At(3, 4);
    QTest::mousePress(&Grid, Qt::LeftButton, {}, p);
    // A move of exactly the threshold does not start the drag.
    QTest::mouseMove(&Grid, p + QPoint(5, 0));
    EXPECT_TRUE(drag.empty());
    // One pixel more starts the drag, and ExecDrag returns within the same move, so both "start"
    // and "end" are logged before the release.
    QTest::mouseMove(&Grid, p + QPoint(6, 0));
    EXPECT_EQ(drag, (std::vector<std::string>{"start", "end"}));
    EXPECT_EQ(Grid.Drags, (std::vector<std::string>{"r4c3"}));
    QTest::mouseRelease(&Grid, Qt::LeftButton, {}, p + QPoint(6, 0));

    // No data: no drag loop, and the end is still reported.
    Grid.OnStartDrag = [&](QObject*, std::unique_ptr<QMimeData>&) { drag.push_back("start"); };
    QTest::mousePress(&Grid, Qt::LeftButton, {}, p);
    // 20 pixels down crosses the threshold, so StartDrag runs, but there is nothing to drag.
    QTest::mouseMove(&Grid, p + QPoint(0, 20));
    QTest::mouseRelease(&Grid, Qt::LeftButton, {}, p + QPoint(0, 20));
    // Without data the drag still ends, reported as IgnoreAction. Drags keeps its single entry, so
    // ExecDrag was not called.
    EXPECT_EQ(drag, (std::vector<std::string>{"start", "end", "start", "end ignored"}));
    EXPECT_EQ(Grid.Drags.size(), 1u);
}

TEST_F(GridInput, OwnItemDropIsDecidedByTheOwnerAndOtherDataIsRefused) {
    const char* itemType = "application/x-cubebrowser-dimension-item";
    Grid.AcceptedDragTypes = {itemType};
    std::vector<std::string> dropped;
    // The owner accepts only below y 50, so the drop at y 120 goes through and the one at y 30 is
    // refused.
    Grid.OnDragOver = [](QObject*, const QMimeData*, int, int y, bool& accept) { accept = y > 50; };
    Grid.OnDragDrop = [&](QObject*, const QMimeData* d, int, int) {
        // Reads the payload back under the own item type, which gives "[Customer]".
        dropped.push_back(d->data("application/x-cubebrowser-dimension-item").toStdString());
    };
    QMimeData item;
    item.setData(itemType, "[Customer]");
    // The item also carries plain text; since its own type is accepted, the owner decides it
    // rather than the text drop path.
    item.setText("[Customer]");

    TDropResult r = DragOnto(Grid, item, QPoint(100, 120));
    EXPECT_TRUE(r.MoveAccepted);
    EXPECT_TRUE(r.DropAccepted);
    // Refused on the move, the drop is not accepted either, and OnDragDrop is not called.
    r = DragOnto(Grid, item, QPoint(100, 30));  // the owner refuses here
    EXPECT_FALSE(r.MoveAccepted);
    EXPECT_FALSE(r.DropAccepted);
    EXPECT_EQ(dropped, (std::vector<std::string>{"[Customer]"}));

    // Plain text, a file, or another program's item: not for a grid that
    // enables no drops of other programs; the cells stay as they are.
    QMimeData text;
    text.setText("a\tb\r\nc\td");
    QMimeData file;
    file.setUrls({QUrl::fromLocalFile("/tmp/report.csv")});
    QMimeData other;
    other.setData("application/x-other-item", "x");
    // None of these payloads gets past the enter, because the grid has no drop target option and
    // none of them is of an accepted type.
    for (const QMimeData* d : {&text, &file, &other}) EXPECT_FALSE(DragOnto(Grid, *d, QPoint(100, 120)).EnterAccepted);
    // A data cell keeps its text after the three refused drags.
    EXPECT_EQ(Grid.Cells(1, 5), "r5c1");
    EXPECT_EQ(dropped.size(), 1u);

    // Without an OnDragOver handler nobody accepts the item.
    Grid.OnDragOver = nullptr;
    // With no handler nothing sets accept, so even the own item is refused.
    EXPECT_FALSE(DragOnto(Grid, item, QPoint(100, 120)).DropAccepted);
}

TEST_F(GridInput, TextDropFillsAndSelectsTheBlockOrInsertsRowsFirst) {
    // Drops of text need the drop target option.
    Grid.DragDropSettings.OleDropTarget = true;
    TGridRect dropped{};
    Grid.OnOleDropped = [&](QObject*, const TGridRect& r) { dropped = r; };
    QMimeData text;
    // Two lines of three tab-separated values; the trailing line break adds no third row.
    text.setText(QString::fromUtf8("a\tb\tc\r\nd\te\tf\r\n"));

    const QPoint at = At(2, 3);
    TDropResult r = DragOnto(Grid, text, at);
    EXPECT_TRUE(r.DropAccepted);
    // "a" lands at the drop cell (2, 3) and "f" at (4, 4); column 5 beyond the block keeps its
    // text.
    EXPECT_EQ(Grid.Cells(2, 3), "a");
    EXPECT_EQ(Grid.Cells(4, 4), "f");
    EXPECT_EQ(Grid.Cells(5, 3), "r3c5");
    // The filled block 2,3 to 4,4 is both selected and reported to OnOleDropped.
    EXPECT_EQ(Grid.Selection(), (TGridRect{2, 3, 4, 4}));
    EXPECT_EQ(dropped, (TGridRect{2, 3, 4, 4}));

    // With row inserting, two rows are inserted at row 6 before the text fills them, so 30 rows
    // become 32.
    Grid.DragDropSettings.OleInsertRows = true;
    DragOnto(Grid, text, At(1, 6));
    EXPECT_EQ(Grid.RowCount(), 32);
    EXPECT_EQ(Grid.Cells(1, 6), "a");
    EXPECT_EQ(Grid.Cells(1, 8), "r6c1");  // the old row 6 moved down by two

    // Unicode text arrives as it was dragged; a drop on a fixed row is refused.
    Grid.DragDropSettings.OleInsertRows = false;
    // fromUtf8 keeps the non-ASCII characters, which must reach the cell unchanged.
    text.setText(QString::fromUtf8("Zürich ✓"));
    DragOnto(Grid, text, At(1, 2));
    EXPECT_EQ(Grid.Cells(1, 2), "Zürich ✓");
    // Row 0 is a header row; a drop there is refused and its cell keeps its text.
    EXPECT_FALSE(DragOnto(Grid, text, At(2, 0)).DropAccepted);
    EXPECT_EQ(Grid.Cells(2, 0), "r0c2");

    // OnOleDrop can refuse; nothing is written.
    Grid.OnOleDrop = [](QObject*, int, int, const std::string&, bool& allow) { allow = false; };
    text.setText("refused");
    DragOnto(Grid, text, At(1, 2));
    EXPECT_EQ(Grid.Cells(1, 2), "Zürich ✓");
}

TEST_F(GridInput, FileDropsAreDecidedByTheExtensionAtTheEnd) {
    // Each case drops its files at (2, 2); the grid's default for accepting files is on, as the
    // imports below show.
    Grid.DragDropSettings.OleDropTarget = true;
    std::vector<std::string> files;
    Grid.OnOleDropFile = [&](QObject*, int, int, const std::string& name, bool&) { files.push_back(name); };
    struct Case {
        std::vector<const char*> Names;
        std::vector<std::string> Imported;
    } cases[] = {
        {{"/tmp/report.CSV"}, {"csv:/tmp/report.CSV"}},
        {{"/tmp/report.csv.txt"}, {}},                       // ".csv" inside the name is not the extension
        {{"/tmp/book.xls.csv"}, {"csv:/tmp/book.xls.csv"}},  // one import, by the last extension
        {{"/tmp/a.csv", "/tmp/b.csv"}, {}},                  // only a single file is taken
    };
    for (const Case& c : cases) {
        Grid.Imported.clear();
        QMimeData data;
        QList<QUrl> urls;
        for (const char* n : c.Names) urls.push_back(QUrl::fromLocalFile(n));
        data.setUrls(urls);
        // Taken (as a copy: the file stays) only when imported.
        EXPECT_EQ(DragOnto(Grid, data, At(2, 2)).DropAccepted, !c.Imported.empty()) << c.Names[0];
        EXPECT_EQ(Grid.Imported, c.Imported) << c.Names[0];
        // Whatever happens to the file, the cell under the drop keeps its text.
        EXPECT_EQ(Grid.Cells(2, 2), "r2c2") << "the file's address is not pasted as text";
    }
    // Only single files are offered to OnOleDropFile, the non-CSV one included; the two-file drop
    // offers neither file.
    EXPECT_EQ(files, (std::vector<std::string>{"/tmp/report.CSV", "/tmp/report.csv.txt", "/tmp/book.xls.csv"}));

    // Files not accepted by this grid: refused at entry.
    Grid.DragDropSettings.OleAcceptFiles = false;
    QMimeData data;
    data.setUrls({QUrl::fromLocalFile("/tmp/report.csv")});
    EXPECT_FALSE(DragOnto(Grid, data, At(2, 2)).EnterAccepted);

    // A workbook cannot be imported here: the failure is reported, not thrown.
    Grid.DragDropSettings.OleAcceptFiles = true;
    std::string error;
    // Receives the failure as a message instead of an exception escaping the drop.
    Grid.OnDropError = [&](QObject*, const std::string& message) { error = message; };
    data.setUrls({QUrl::fromLocalFile("/tmp/book.xls")});
    DragOnto(Grid, data, At(2, 2));
    // The message the grid reports when a .xls file is dropped.
    EXPECT_EQ(error, "Excel OLE server not found");
}

// ---------------------------------------------------------------------------
// Keyboard

TEST_F(GridInput, KeysMoveTheCurrentCell) {
    // Page Down is expected to move by exactly the number of rows visible at the fixture's size.
    const int page = Grid.VisibleRowCount();
    struct Case {
        const char* Name;
        int Key;
        Qt::KeyboardModifiers Mods;
        THomeEndAction HomeEnd;
        // From and To are (column, row). Home and End follow HomeEnd: by column they go to columns
        // 1 and 5 in the same row, by row they go to rows 1 and 29 in the same column.
        TGridCoord From, To;
    } cases[] = {
        {"down", Qt::Key_Down, {}, heFirstLastColumn, {2, 2}, {2, 3}},
        {"up at the first row", Qt::Key_Up, {}, heFirstLastColumn, {2, 1}, {2, 1}},
        {"right", Qt::Key_Right, {}, heFirstLastColumn, {2, 2}, {3, 2}},
        {"left at the first column", Qt::Key_Left, {}, heFirstLastColumn, {1, 2}, {1, 2}},
        {"home by column", Qt::Key_Home, {}, heFirstLastColumn, {4, 5}, {1, 5}},
        {"end by column", Qt::Key_End, {}, heFirstLastColumn, {2, 5}, {5, 5}},
        {"home by row", Qt::Key_Home, {}, heFirstLastRow, {3, 9}, {3, 1}},
        {"end by row", Qt::Key_End, {}, heFirstLastRow, {3, 2}, {3, 29}},
        {"page down", Qt::Key_PageDown, {}, heFirstLastColumn, {2, 1}, {2, 1 + page}},
        {"page up near the top", Qt::Key_PageUp, {}, heFirstLastColumn, {2, 3}, {2, 1}},
        {"ctrl end", Qt::Key_End, Qt::ControlModifier, heFirstLastColumn, {2, 3}, {5, 29}},
    };
    for (const Case& c : cases) {
        // Set before each key, since the Home and End cases differ in this setting only.
        Grid.Navigation.HomeEndKey = c.HomeEnd;
        Grid.FocusCell(c.From.X, c.From.Y, true);
        // Key is stored as an int, so it is cast back to Qt::Key for keyClick.
        QTest::keyClick(&Grid, Qt::Key(c.Key), c.Mods);
        EXPECT_EQ((TGridCoord{Grid.Col(), Grid.Row()}), c.To) << c.Name;
    }
}

// With the footer row fixed below the cells, Page Down and Ctrl+End go on to
// the last row above it and scroll it into view.
TEST_F(GridInput, PageDownWithAFixedFooterReachesTheLastRowAboveIt) {
    // 40 rows; the visible floating footer fixes row 39, so row 38 is the last row that paging can
    // reach.
    Grid.SetRowCount(40);
    Grid.FloatingFooter.SetVisible(true);  // the fixed last row
    // The checks below only make sense with the footer row fixed.
    ASSERT_TRUE(Grid.FooterRowFixed());
    Grid.FocusCell(2, 1, true);
    std::vector<int> rows;
    // At most six presses, stopping as soon as row 38 is reached, so a grid that stalls fails on
    // the row check below rather than looping.
    for (int i = 0; i < 6 && Grid.Row() < 38; ++i) {
        QTest::keyClick(&Grid, Qt::Key_PageDown);
        rows.push_back(Grid.Row());
    }
    EXPECT_EQ(Grid.Row(), 38) << "rows reached: " << ::testing::PrintToString(rows);
    // Paging never went back up on the way down.
    EXPECT_TRUE(std::is_sorted(rows.begin(), rows.end()));
    const TRect last = Grid.CellRect(2, 38);
    EXPECT_FALSE(last.IsEmpty());
    // Row 38 is shown, its bottom within the cell area and so not hidden under the footer.
    EXPECT_LE(last.Bottom, Grid.CellArea().Bottom);
    QTest::keyClick(&Grid, Qt::Key_PageDown);
    // A further Page Down leaves the cell on row 38.
    EXPECT_EQ(Grid.Row(), 38);
    Grid.FocusCell(2, 3, true);
    QTest::keyClick(&Grid, Qt::Key_End, Qt::ControlModifier);
    // Ctrl+End goes to the last column of row 38, not onto the footer row.
    EXPECT_EQ((TGridCoord{Grid.Col(), Grid.Row()}), (TGridCoord{5, 38}));
}

TEST_F(GridInput, ShiftArrowsExtendTheSelectionAndCtrlASelectsOnlyWithRowSelect) {
    Grid.FocusCell(2, 2, true);
    QTest::keyClick(&Grid, Qt::Key_Down, Qt::ShiftModifier);
    QTest::keyClick(&Grid, Qt::Key_Right, Qt::ShiftModifier);
    // Shift+Down then Shift+Right grow the block from (2, 2) to (3, 3).
    EXPECT_EQ(Grid.Selection(), (TGridRect{2, 2, 3, 3}));
    QTest::keyClick(&Grid, Qt::Key_A, Qt::ControlModifier);
    // Ctrl+A leaves the block unchanged while row select is off.
    EXPECT_EQ(Grid.Selection(), (TGridRect{2, 2, 3, 3}));
    Grid.SetOptions(Grid.Options() | goRowSelect);
    QTest::keyClick(&Grid, Qt::Key_A, Qt::ControlModifier);
    // With row select on, Ctrl+A selects every normal cell, columns 1 to 5 and rows 1 to 29.
    EXPECT_EQ(Grid.Selection(), (TGridRect{1, 1, 5, 29}));
}

TEST_F(GridInput, TypedLookupJumpsToTheFirstRowWithThePrefix) {
    const char* names[] = {"apple", "Banana", "berry", "cherry", "Äpfel"};
    // Column 1 of rows 1 to 5 gets the five names, so "Äpfel" is in row 5.
    for (int r = 1; r <= 5; ++r) Grid.SetCells(1, r, names[r - 1]);
    Grid.Navigation.AutoGotoWhenSorted = true;
    Grid.Navigation.AutoGotoIncremental = true;
    Grid.FocusCell(1, 1, true);
    // "b" reaches "Banana" in row 2 and "be" reaches "berry" in row 3, since "Banana" does not
    // start with "be".
    QTest::keyClicks(&Grid, "be");
    EXPECT_EQ(Grid.Row(), 3);
    // Backspace removes the last character typed, leaving "b".
    QTest::keyClick(&Grid, Qt::Key_Backspace);
    EXPECT_EQ(Grid.LookupText(), "b");
    // "ba" matches "Banana" although it starts with "B".
    QTest::keyClicks(&Grid, "a");
    EXPECT_EQ(Grid.Row(), 2);  // compared without case
    // The arrow key moves to row 3 and clears the lookup.
    QTest::keyClick(&Grid, Qt::Key_Down);
    EXPECT_EQ(Grid.LookupText(), "");  // an arrow key starts a new lookup
    QTest::keyClicks(&Grid, "x");
    // Row 3 is kept, since "x" matches nothing.
    EXPECT_EQ(Grid.Row(), 3);  // no match: the row stays
    Grid.SetLookupText("");
    // A key event carrying only text and no key code; the lookup works from the text.
    QKeyEvent umlaut(QEvent::KeyPress, 0, Qt::NoModifier, QString::fromUtf8("ä"));
    QApplication::sendEvent(&Grid, &umlaut);
    // "ä" finds "Äpfel", so the case folding covers letters beyond ASCII.
    EXPECT_EQ(Grid.Row(), 5);  // upper-cased beyond ASCII
    // FindRowByPrefix also compares without case and returns -1 when no row matches.
    EXPECT_EQ(Grid.FindRowByPrefix("CH"), 4);
    EXPECT_EQ(Grid.FindRowByPrefix("zz"), -1);
}

// ---------------------------------------------------------------------------
// Wheel

TEST_F(GridInput, OneWheelNotchMovesTheRowsOfOneNotchOnce) {
    // A notch moves the lines the system sets per notch: a toolkit step on
    // top of the grid's would make every notch one line longer than set.
    Grid.WheelScrollLines = 3;
    Grid.FocusCell(2, 5, true);
    // One notch at 3 lines moves from row 5 to row 8; one notch back returns to 5.
    Wheel(Grid, -120);  // towards the user
    EXPECT_EQ(Grid.Row(), 8);
    Wheel(Grid, 120);
    EXPECT_EQ(Grid.Row(), 5);
    // Four quarter notches of -30 add up to one notch, so the row moves once by 3, to 8.
    for (int i = 0; i < 4; ++i) Wheel(Grid, -30);  // a fine wheel: four steps make one notch
    EXPECT_EQ(Grid.Row(), 8);
    // 20 notches would pass 60 rows; the cell stops at the last row, 29, and going back stops at
    // row 1.
    for (int i = 0; i < 20; ++i) Wheel(Grid, -120);
    EXPECT_EQ(Grid.Row(), 29);
    for (int i = 0; i < 20; ++i) Wheel(Grid, 120);
    EXPECT_EQ(Grid.Row(), 1);

    // A handler that reports the wheel handled takes it whole: the grid
    // does not step under it, as widgets do for a handled wheel event.
    bool handled = true;
    // The handler sets its flag from handled, which is true here.
    Grid.OnMouseWheel = [&](QObject*, Qt::KeyboardModifiers, int, int, int, bool& h) { h = handled; };
    Wheel(Grid, -120);
    // The handled notch leaves the cell at row 1.
    EXPECT_EQ(Grid.Row(), 1);
}

TEST_F(GridInput, CtrlWheelZoomsWithinTenSteps) {
    // One zoom step per notch while a notch is one line.
    Grid.WheelScrollLines = 1;
    // Eleven notches with Ctrl stop at step 10, the highest; column 2 is then 70 pixels wide, and
    // the current row is untouched.
    for (int i = 0; i < 11; ++i) Wheel(Grid, -120, Qt::ControlModifier);
    EXPECT_EQ(Grid.ZoomStep(), 10);
    EXPECT_EQ(Grid.ColWidths(2), 70);
    EXPECT_EQ(Grid.Row(), 1);
    // Ten notches back return the zoom to its first step.
    for (int i = 0; i < 10; ++i) Wheel(Grid, 120, Qt::ControlModifier);
    // Three lines per notch make each Ctrl notch a zoom step of 3.
    Grid.WheelScrollLines = 3;
    std::vector<int> steps;
    for (int i = 0; i < 4; ++i) {
        Wheel(Grid, -120, Qt::ControlModifier);
        steps.push_back(Grid.ZoomStep());
    }
    // The fourth notch would reach 12, beyond 10, and leaves the step at 9 rather than clamping to
    // 10.
    EXPECT_EQ(steps, (std::vector<int>{3, 6, 9, 9}));
}

// ---------------------------------------------------------------------------
// Disjunct selections

TEST_F(GridInput, CtrlAndShiftClicksMarkDisjunctRows) {
    Grid.MouseActions.DisjunctRowSelect = true;
    // A plain click marks row 2 alone; the Ctrl click adds row 5.
    QTest::mouseClick(&Grid, Qt::LeftButton, {}, At(2, 2));
    QTest::mouseClick(&Grid, Qt::LeftButton, Qt::ControlModifier, At(2, 5));
    EXPECT_EQ(MarkedRows(), (std::vector<int>{2, 5}));
    // Shift extends from the last click, as in other programs; Ctrl adds.
    QTest::mouseClick(&Grid, Qt::LeftButton, Qt::ShiftModifier, At(3, 7));
    EXPECT_EQ(MarkedRows(), (std::vector<int>{5, 6, 7}));
    // Ctrl adds row 2 back without touching 5 to 7.
    QTest::mouseClick(&Grid, Qt::LeftButton, Qt::ControlModifier, At(2, 2));
    EXPECT_EQ(MarkedRows(), (std::vector<int>{2, 5, 6, 7}));
    // Ctrl on a marked row unmarks it.
    QTest::mouseClick(&Grid, Qt::LeftButton, Qt::ControlModifier, At(2, 6));
    EXPECT_EQ(MarkedRows(), (std::vector<int>{2, 5, 7}));
    // A plain click clears every mark and marks only the clicked row.
    QTest::mouseClick(&Grid, Qt::LeftButton, {}, At(1, 9));
    EXPECT_EQ(MarkedRows(), (std::vector<int>{9}));
}

TEST_F(GridInput, DisjunctCellsAreHeldOnceAndCtrlTogglesThemForGood) {
    Grid.MouseActions.DisjunctCellSelect = true;
    QTest::mouseClick(&Grid, Qt::LeftButton, {}, At(2, 3));
    QTest::mouseClick(&Grid, Qt::LeftButton, Qt::ControlModifier, At(4, 6));
    // The marked cells come back in the order they were added, as (column, row).
    EXPECT_EQ(TGridAccess::Selection(Grid).SelectedCells(), (std::vector<TGridCoord>{{2, 3}, {4, 6}}));
    // Ctrl on a marked cell takes it out.
    QTest::mouseClick(&Grid, Qt::LeftButton, Qt::ControlModifier, At(2, 3));
    EXPECT_EQ(TGridAccess::Selection(Grid).SelectedCells(), (std::vector<TGridCoord>{{4, 6}}));
    EXPECT_FALSE(TGridAccess::Selection(Grid).CellMarked(2, 3));

    // A dragged range adds each of its cells once; a Ctrl click then takes
    // one out for good.
    QTest::mousePress(&Grid, Qt::LeftButton, {}, At(1, 1));
    QTest::mouseMove(&Grid, At(2, 2));
    QTest::mouseRelease(&Grid, Qt::LeftButton, {}, At(2, 2));
    EXPECT_EQ(TGridAccess::Selection(Grid).SelectedCells().size(), 4u);
    // The Ctrl click removes (2, 2), and the range does not add it back, leaving three cells.
    QTest::mouseClick(&Grid, Qt::LeftButton, Qt::ControlModifier, At(2, 2));
    EXPECT_FALSE(TGridAccess::Selection(Grid).CellMarked(2, 2));
    EXPECT_EQ(TGridAccess::Selection(Grid).SelectedCells().size(), 3u);
}

TEST_F(GridInput, CellIsSelectedByTheMarksOfItsModeOrTheSelection) {
    // The block covers columns 2 to 3 and rows 2 to 4; row 7 and column 5 are marked as well.
    Grid.SetSelection({2, 2, 3, 4});
    Grid.SetRowSelected(7, true);
    Grid.SetColumnSelected(5, true);
    struct Case {
        bool Rows, Cols;
        int Col, Row;
        bool Want;
    } cases[] = {
        {false, false, 3, 4, true}, {false, false, 5, 7, false}, {false, false, 0, 3, false},
        {true, false, 3, 4, false}, {true, false, 1, 7, true},   {true, true, 1, 7, true},
        {false, true, 5, 1, true},  {false, true, 3, 4, false},  {true, false, 0, 7, false},
    };
    // Each case switches the modes on the same marks, so only the mode decides.
    for (const Case& c : cases) {
        Grid.MouseActions.DisjunctRowSelect = c.Rows;
        Grid.MouseActions.DisjunctColSelect = c.Cols;
        EXPECT_EQ(Grid.IsCellSelected(c.Col, c.Row), c.Want)
            << c.Col << "," << c.Row << " rows " << c.Rows << " cols " << c.Cols;
    }
}

TEST(DisjunctCells, RowsAndColumnsBeyond65535AreNotAliased) {
    // An unshown grid is enough, since no input is sent.
    TExtStringGrid grid;
    grid.SetColCount(3);
    // 70000 rows, so a row number above 65535 exists.
    grid.SetRowCount(70000);
    grid.SetCellSelected(1, 65537, true);
    // Marking the same cell twice still holds it once.
    grid.SetCellSelected(1, 65537, true);
    EXPECT_TRUE(TGridAccess::Selection(grid).CellMarked(1, 65537));
    // Row 65537 is 65536 past row 1; (1, 1) stays unmarked, so the two rows are not confused.
    EXPECT_FALSE(TGridAccess::Selection(grid).CellMarked(1, 1));
    EXPECT_EQ(TGridAccess::Selection(grid).SelectedCells().size(), 1u);
    // Unmarking the one cell leaves none.
    grid.SetCellSelected(1, 65537, false);
    EXPECT_TRUE(TGridAccess::Selection(grid).SelectedCells().empty());
}

// ---------------------------------------------------------------------------
// Sizing and moving

TEST_F(GridInput, DraggingAColumnDividerSizesTheColumn) {
    Grid.SetOptions(Grid.Options() | goColSizing);
    Grid.HintShowSizing = true;
    std::vector<std::string> events;
    Grid.OnColumnSize = [&](QObject*, int col, bool&) { events.push_back("size " + std::to_string(col)); };
    Grid.OnEndColumnSize = [&](QObject*, int col) { events.push_back("end " + std::to_string(col)); };
    const TRect r = Grid.CellRect(2, 0);
    // One pixel inside the right edge of column 2's header cell, halfway down the header row.
    const QPoint edge(r.Right - 1, (r.Top + r.Bottom) / 2);
    // Hovering asks OnColumnSize for column 2; the events are cleared below, so only the press's
    // request remains.
    Hover(Grid, edge);
    EXPECT_EQ(Grid.cursor().shape(), Qt::SplitHCursor);
    events.clear();
    QTest::mousePress(&Grid, Qt::LeftButton, {}, edge);
    // The press on the divider enters column sizing.
    EXPECT_EQ(Grid.GridState(), gsColSizing);
    QTest::mouseMove(&Grid, edge + QPoint(20, 0));
    EXPECT_TRUE(Grid.HintWindow().isVisible());
    // The hint shows the width the column would get, 60 plus the 20 pixels moved.
    EXPECT_EQ(Grid.HintWindow().Caption(), "cw=<b>80</b>");
    QTest::mouseRelease(&Grid, Qt::LeftButton, {}, edge + QPoint(20, 0));
    EXPECT_EQ(Grid.ColWidths(2), 80);
    EXPECT_FALSE(Grid.HintWindow().isVisible());
    // One size request on the press and one end on the release.
    EXPECT_EQ(events, (std::vector<std::string>{"size 2", "end 2"}));
    EXPECT_EQ(Grid.Row(), 1) << "sizing does not move the current cell";

    // Released beyond the control's right edge: the width stays.
    const TRect r3 = Grid.CellRect(3, 0);
    QTest::mousePress(&Grid, Qt::LeftButton, {}, QPoint(r3.Right - 1, 10));
    QTest::mouseMove(&Grid, QPoint(Grid.width() + 30, 10));
    QTest::mouseRelease(&Grid, Qt::LeftButton, {}, QPoint(Grid.width() + 30, 10));
    // The release is outside the control, so column 3 keeps its 60 pixels.
    EXPECT_EQ(Grid.ColWidths(3), 60);

    // A refusal keeps the border from sizing and from showing the sizing cursor.
    Grid.OnColumnSize = [](QObject*, int, bool& allow) { allow = false; };
    // Hovering a data cell first resets the cursor before the divider is hovered again.
    Hover(Grid, At(4, 5));
    // edge plus 20 is column 2's right border now that the column is 80 pixels wide.
    Hover(Grid, edge + QPoint(20, 0));
    EXPECT_NE(Grid.cursor().shape(), Qt::SplitHCursor);
    QTest::mousePress(&Grid, Qt::LeftButton, {}, edge + QPoint(20, 0));
    // The press does not enter sizing.
    EXPECT_NE(Grid.GridState(), gsColSizing);
    QTest::mouseRelease(&Grid, Qt::LeftButton, {}, edge + QPoint(20, 0));
}

TEST_F(GridInput, DoubleClickOnAHeaderBorderFitsTheColumn) {
    Grid.SetOptions(Grid.Options() | goColSizing);
    Grid.SetCells(2, 5, "a much longer text than the column holds");
    const TRect r = Grid.CellRect(2, 0);
    // A double click on column 2's header divider fits the column to its widest text.
    QTest::mouseDClick(&Grid, Qt::LeftButton, {}, QPoint(r.Right - 1, 10));
    EXPECT_GT(Grid.ColWidths(2), 150);
    // The header double click fits the column and is not reported as a double click on cell (2,
    // 0).
    EXPECT_TRUE(std::find(Log.begin(), Log.end(), "DblClickCell 0,2") == Log.end());
}

TEST_F(GridInput, ColumnMoveCarriesCellsAndTheSortColumnFollows) {
    Grid.SetOptions(Grid.Options() | goColMoving);
    Grid.SortSettings.Column = 2;
    Grid.SortSettings.IndexShow = true;
    // Two sort entries: column 2 with the descending flag, then column 4.
    Grid.SortIndexes.AddValue(int(2u | TSortIndexList::kDescending));
    Grid.SortIndexes.AddValue(4);
    // A width unlike the others, so it can be seen following its column.
    Grid.SetColWidths(1, 45);
    // Dragging column 1's header onto column 3 moves column 1 to position 3 and shifts columns 2
    // and 3 left by one.
    QTest::mousePress(&Grid, Qt::LeftButton, {}, At(1, 0));
    QTest::mouseMove(&Grid, At(3, 0));
    QTest::mouseRelease(&Grid, Qt::LeftButton, {}, At(3, 0));
    // Column 3 now holds column 1's cells and its 45 pixel width, and column 1 holds the old
    // column 2.
    EXPECT_EQ(Grid.Cells(3, 4), "r4c1");
    EXPECT_EQ(Grid.Cells(1, 4), "r4c2");
    EXPECT_EQ(Grid.ColWidths(3), 45);
    // The sort column 2 shifted to 1, keeping its descending flag; column 4 lies outside the move
    // and keeps its entry.
    EXPECT_EQ(Grid.SortSettings.Column, 1);
    EXPECT_EQ(Grid.SortIndexes.Items(), (std::vector<int>{int(1u | TSortIndexList::kDescending), 4}));

    // The sort column stays with its cells wherever the moved column lands.
    struct Case {
        int From, To, Sort, Want;
    } cases[] = {
        {1, 3, 3, 2}, {1, 3, 1, 3}, {1, 3, 4, 4}, {3, 1, 1, 2}, {3, 1, 3, 1}, {3, 1, 2, 3},
    };
    for (const Case& c : cases) {
        Grid.SortSettings.Column = c.Sort;
        // Three moves from 1 to 3 and three from 3 to 1 cancel out, so the cells end as they were
        // after the drag above.
        Grid.MoveColumn(c.From, c.To);
        EXPECT_EQ(Grid.SortSettings.Column, c.Want) << c.From << "->" << c.To << " sorted by " << c.Sort;
    }

    // OnColumnMove refusing on the first move cancels the move.
    Grid.OnColumnMove = [](QObject*, int, bool& allow) { allow = false; };
    QTest::mousePress(&Grid, Qt::LeftButton, {}, At(1, 0));
    QTest::mouseMove(&Grid, At(4, 0));
    QTest::mouseRelease(&Grid, Qt::LeftButton, {}, At(4, 0));
    // Column 1 still holds "r4c2", as it did before the refused drag.
    EXPECT_EQ(Grid.Cells(1, 4), "r4c2");
}

// ---------------------------------------------------------------------------
// Drags of cells

TEST_F(GridInput, CellDragStartsAfterMoreThanThreePixelsAndAMoveEmptiesTheSource) {
    // As a drag source, a press on a selected cell waits for a move before changing anything.
    Grid.DragDropSettings.OleDropSource = true;
    std::vector<std::string> events;
    Grid.OnOleDragStart = [&](QObject*, int row, int col) { events.push_back(Cell("start", row, col)); };
    Grid.OnOleDragStop = [&](QObject*, Qt::DropAction) { events.push_back("stop"); };
    // The first click makes (2, 3) current and selected, so the next press lands on a selected
    // cell.
    QTest::mouseClick(&Grid, Qt::LeftButton, {}, At(2, 3));  // selects the cell
    Log.clear();
    const QPoint p = At(2, 3);
    QTest::mousePress(&Grid, Qt::LeftButton, {}, p);
    EXPECT_EQ(Log, (Events{"ClickCell 3,2"})) << "a press on a selected cell waits for the move";
    // A 3 pixel move starts no drag.
    QTest::mouseMove(&Grid, p + QPoint(3, 0));
    EXPECT_TRUE(Grid.Drags.empty());
    // The 4 pixel move starts the drag, and ExecDrag returns inside it.
    QTest::mouseMove(&Grid, p + QPoint(4, 0));
    QTest::mouseRelease(&Grid, Qt::LeftButton, {}, p + QPoint(4, 0));
    EXPECT_EQ(Grid.Drags, (std::vector<std::string>{"r3c2"})) << "no line break after the selection's last row";
    // OleDragStart gets row 3, column 2; OleDragStop follows once ExecDrag returns.
    EXPECT_EQ(events, (std::vector<std::string>{"start 3,2", "stop"}));
    // The drag ended with DragResult's default MoveAction, so the source cell is emptied.
    EXPECT_EQ(Grid.Cells(2, 3), "");

    // A copy leaves the source as it was; so does a move with OleCopyAlways.
    Grid.SetCells(2, 3, "kept");
    // A copy result leaves the source text in place.
    Grid.DragResult = Qt::CopyAction;
    QTest::mousePress(&Grid, Qt::LeftButton, {}, p);
    // 8 pixels down is past the threshold, so this is a second drag.
    QTest::mouseMove(&Grid, p + QPoint(0, 8));
    QTest::mouseRelease(&Grid, Qt::LeftButton, {}, p + QPoint(0, 8));
    EXPECT_EQ(Grid.Cells(2, 3), "kept");

    // A press and release without a move selects the cell.
    QTest::mouseClick(&Grid, Qt::LeftButton, {}, At(4, 4));
    Log.clear();
    QTest::mouseClick(&Grid, Qt::LeftButton, {}, At(4, 4));
    // No further drag ran: only the two above.
    EXPECT_EQ(Grid.Drags.size(), 2u);
    // The press and release without a move leave (4, 4) current.
    EXPECT_EQ((TGridCoord{Grid.Col(), Grid.Row()}), (TGridCoord{4, 4}));
}

TEST_F(GridInput, DraggedTextCarriesTheMarkedRowsAndRichCellsAsPlainText) {
    Grid.DragDropSettings.OleDropSource = true;
    // Copy results keep the source cells as they were for the second drag below.
    Grid.DragResult = Qt::CopyAction;
    // A rich text cell, dragged as its plain text.
    Grid.SetCells(2, 3, "{\\rtf1 Hello {\\b bold}\\par next}");
    // A block of two rows: a line break between them, none after the last;
    // the rich cell's plain text holds a line break, so it goes quoted.
    QTest::mouseClick(&Grid, Qt::LeftButton, {}, At(2, 3));
    // Shift click makes the block columns 2 to 3, rows 3 to 4.
    QTest::mouseClick(&Grid, Qt::LeftButton, Qt::ShiftModifier, At(3, 4));
    QTest::mousePress(&Grid, Qt::LeftButton, {}, At(2, 3));
    QTest::mouseMove(&Grid, At(2, 3) + QPoint(0, 10));
    QTest::mouseRelease(&Grid, Qt::LeftButton, {}, At(2, 3) + QPoint(0, 10));
    ASSERT_EQ(Grid.Drags.size(), 1u);
    // Columns are joined by tabs and rows by CRLF, with nothing after the last row. The rich cell
    // becomes "Hello bold", a line break and "next", quoted because it holds a line break.
    EXPECT_EQ(Grid.Drags.back(), "\"Hello bold\nnext\"\tr3c3\r\nr4c2\tr4c3");

    // With marked rows, the marked rows go in row order, one line each,
    // whatever order they were marked in.
    Grid.MouseActions.DisjunctRowSelect = true;
    // Row select makes a drag carry whole rows.
    Grid.SetOptions(Grid.Options() | goRowSelect);
    // Marks rows 5 and 8 in both orders; the payload must not depend on the order.
    for (const auto& [first, second] : {std::pair{5, 8}, std::pair{8, 5}}) {
        Grid.Drags.clear();
        QTest::mouseClick(&Grid, Qt::LeftButton, {}, At(1, first));
        QTest::mouseClick(&Grid, Qt::LeftButton, Qt::ControlModifier, At(1, second));
        ASSERT_EQ(MarkedRows(), (std::vector<int>{5, 8}));
        // The press is on the second clicked row, which is already marked.
        QTest::mousePress(&Grid, Qt::LeftButton, {}, At(1, second));
        QTest::mouseMove(&Grid, At(1, second) + QPoint(0, 10));
        QTest::mouseRelease(&Grid, Qt::LeftButton, {}, At(1, second) + QPoint(0, 10));
        ASSERT_EQ(Grid.Drags.size(), 1u);
        // One line per marked row, columns 1 to 5 with the fixed column 0 left out, in row order.
        EXPECT_EQ(Grid.Drags.back(), "r5c1\tr5c2\tr5c3\tr5c4\tr5c5\r\nr8c1\tr8c2\tr8c3\tr8c4\tr8c5")
            << "marked " << first << " then " << second;
    }
}

TEST_F(GridInput, RowsDraggedWithinTheGridMove) {
    Grid.DragDropSettings.OleDropSource = true;
    Grid.DragDropSettings.OleDropTarget = true;
    // With row removal and insertion on, a move that lands in the same grid inserts the rows at
    // the drop and then removes the source rows.
    Grid.DragDropSettings.OleRemoveRows = true;
    Grid.DragDropSettings.OleInsertRows = true;
    // Row select makes the drag carry the whole row.
    Grid.SetOptions(Grid.Options() | goRowSelect);
    // The drop lands above the dragged rows while the drag runs.
    Grid.OnExec = [this](QMimeData* data) { DragOnto(Grid, *data, At(1, 2)); };
    // Makes row 6 current and selected, so the next press starts a drag.
    QTest::mouseClick(&Grid, Qt::LeftButton, {}, At(2, 6));
    const QPoint p = At(2, 6);
    QTest::mousePress(&Grid, Qt::LeftButton, {}, p);
    // 10 pixels up starts the drag; OnExec drops at row 2 while it runs.
    QTest::mouseMove(&Grid, p + QPoint(0, -10));
    QTest::mouseRelease(&Grid, Qt::LeftButton, {}, p + QPoint(0, -10));
    // One row was inserted and one removed, so the count stays 30.
    EXPECT_EQ(Grid.RowCount(), 30);
    // Row 6's text is now in row 2 and the old row 2 moved down to 3.
    EXPECT_EQ(Grid.Cells(1, 2), "r6c1");
    EXPECT_EQ(Grid.Cells(1, 3), "r2c1");
    // After the insert the source row sat at row 7; it was removed, bringing "r7c1" back to row 7.
    EXPECT_EQ(Grid.Cells(1, 7), "r7c1") << "the original row 6 was removed";

    // Without inserting, the dropped text takes the place of row 2 and the
    // dragged row itself goes, not the row below it.
    Grid.DragDropSettings.OleInsertRows = false;
    // At this point row 9 holds "r9c1", since the first move left rows from 7 on in place.
    QTest::mouseClick(&Grid, Qt::LeftButton, {}, At(2, 9));
    QTest::mousePress(&Grid, Qt::LeftButton, {}, At(2, 9));
    QTest::mouseMove(&Grid, At(2, 9) + QPoint(0, -10));
    QTest::mouseRelease(&Grid, Qt::LeftButton, {}, At(2, 9) + QPoint(0, -10));
    // No rows are inserted; row 2 is written over and the source row 9 removed, so 30 rows become
    // 29.
    EXPECT_EQ(Grid.RowCount(), 29);
    EXPECT_EQ(Grid.Cells(1, 2), "r9c1");
    EXPECT_EQ(Grid.Cells(1, 8), "r8c1");
    // The removal took row 9 itself, so "r10c1" moved up into row 9.
    EXPECT_EQ(Grid.Cells(1, 9), "r10c1") << "the row below the dragged one stays";
}

// A move dropped on or beside the dragged block: the dropped copy stays and
// only the source outside it goes, wherever the drop lands.
struct DropOnSelf : GridInput {
    void Reset(bool rows, bool insert) {
        // Each case starts from 30 rows holding their original texts.
        Grid.SetRowCount(30);
        for (int r = 0; r < 30; ++r)
            for (int c = 0; c < 6; ++c) Grid.SetCells(c, r, "r" + std::to_string(r) + "c" + std::to_string(c));
        // Row select only for the row cases; the cell cases clear it.
        Grid.SetOptions(rows ? Grid.Options() | goRowSelect : Grid.Options() & ~goRowSelect);
        Grid.DragDropSettings.OleDropSource = true;
        Grid.DragDropSettings.OleDropTarget = true;
        // Source rows are removed only in row mode, so cell moves only empty their source cells.
        Grid.DragDropSettings.OleRemoveRows = rows;
        Grid.DragDropSettings.OleInsertRows = insert;
        // Every drag reports a move, so each case's source is removed or emptied.
        Grid.DragResult = Qt::MoveAction;
        Grid.Drags.clear();
    }
    // Drags the block from its top-left cell and drops it on a cell.
    void Move(const TGridRect& block, TGridCoord drop) {
        // Captures drop by value, so the hook still holds the target when ExecDrag runs during the
        // drag.
        Grid.OnExec = [this, drop](QMimeData* data) { DragOnto(Grid, *data, At(drop.X, drop.Y)); };
        QTest::mouseClick(&Grid, Qt::LeftButton, {}, At(block.Left, block.Top));
        // A click on the top-left cell and a Shift click on the bottom-right select the block.
        QTest::mouseClick(&Grid, Qt::LeftButton, Qt::ShiftModifier, At(block.Right, block.Bottom));
        const QPoint p = At(block.Left, block.Top);
        QTest::mousePress(&Grid, Qt::LeftButton, {}, p);
        // 10 pixels down is past the 3 pixel threshold, so the drag starts and the drop runs in
        // OnExec.
        QTest::mouseMove(&Grid, p + QPoint(0, 10));
        QTest::mouseRelease(&Grid, Qt::LeftButton, {}, p + QPoint(0, 10));
    }
    // Cells of columns 1 to 4 and rows 2 to 6, "r.c" for the text "rRcC", "-"
    // for an empty cell.
    std::string Block() {
        // Rows 2 to 6 joined by " | ", cells joined by spaces.
        std::string out;
        for (int r = 2; r <= 6; ++r) {
            if (r > 2) out += " | ";
            for (int c = 1; c <= 4; ++c) {
                std::string t = Grid.Cells(c, r);
                // Original texts are shortened, e.g. "r3c2" becomes "3.2"; an empty cell becomes
                // "-".
                if (t.empty())
                    t = "-";
                else if (t[0] == 'r')
                    t = t.substr(1, t.find('c') - 1) + "." + t.substr(t.find('c') + 1);
                out += (c > 1 ? " " : "") + t;
            }
        }
        return out;
    }
};

TEST_F(DropOnSelf, RowsMovedToAnyPlaceKeepEveryRow) {
    const struct {
        const char* name;
        bool insert;
        int dropRow;
        std::vector<std::string> after;  // column 1 of rows 1 to 8
    } cases[] = {
        // Rows 3 to 5 inserted at the drop.
        {"above", true, 2, {"r1c1", "r3c1", "r4c1", "r5c1", "r2c1", "r6c1", "r7c1", "r8c1"}},
        {"on the top edge", true, 3, {"r1c1", "r2c1", "r3c1", "r4c1", "r5c1", "r6c1", "r7c1", "r8c1"}},
        {"inside", true, 4, {"r1c1", "r2c1", "r3c1", "r4c1", "r5c1", "r6c1", "r7c1", "r8c1"}},
        {"on the bottom edge", true, 5, {"r1c1", "r2c1", "r3c1", "r4c1", "r5c1", "r6c1", "r7c1", "r8c1"}},
        {"just below", true, 6, {"r1c1", "r2c1", "r3c1", "r4c1", "r5c1", "r6c1", "r7c1", "r8c1"}},
        {"below", true, 7, {"r1c1", "r2c1", "r6c1", "r3c1", "r4c1", "r5c1", "r7c1", "r8c1"}},
        // Rows 3 to 5 written over the rows at the drop.
        {"over the rows above", false, 2, {"r1c1", "r3c1", "r4c1", "r5c1", "r6c1", "r7c1", "r8c1", "r9c1"}},
        {"over themselves", false, 3, {"r1c1", "r2c1", "r3c1", "r4c1", "r5c1", "r6c1", "r7c1", "r8c1"}},
        {"over the rows inside", false, 4, {"r1c1", "r2c1", "r3c1", "r4c1", "r5c1", "r7c1", "r8c1", "r9c1"}},
        {"over the rows below", false, 7, {"r1c1", "r2c1", "r6c1", "r3c1", "r4c1", "r5c1", "r10c1", "r11c1"}},
    };
    for (const auto& c : cases) {
        Reset(true, c.insert);
        // Column 1 of rows 3 to 5, dropped in column 2 at the case's row; in row mode whole rows
        // move.
        Move({1, 3, 1, 5}, {2, c.dropRow});
        ASSERT_EQ(Grid.Drags.size(), 1u) << c.name;
        std::vector<std::string> got;
        // Column 1 of rows 1 to 8 shows where each row ended up.
        for (int r = 1; r <= 8; ++r) got.push_back(Grid.Cells(1, r));
        EXPECT_EQ(got, c.after) << c.name << (c.insert ? ", inserted" : ", written over");
    }
}

TEST_F(DropOnSelf, CellsMovedToAnyPlaceKeepTheDroppedCopy) {
    // Columns 2 and 3 of rows 3 and 4, dragged from (2, 3).
    const struct {
        const char* name;
        bool insert;
        TGridCoord drop;
        const char* after;
    } cases[] = {
        {"one row down",
         false,
         {2, 4},
         "2.1 2.2 2.3 2.4 | 3.1 - - 3.4 | 4.1 3.2 3.3 4.4 | 5.1 4.2 4.3 5.4 | 6.1 6.2 6.3 6.4"},
        {"one column right",
         false,
         {3, 3},
         "2.1 2.2 2.3 2.4 | 3.1 - 3.2 3.3 | 4.1 - 4.2 4.3 | 5.1 5.2 5.3 5.4 | 6.1 6.2 6.3 6.4"},
        {"up and left",
         false,
         {1, 2},
         "3.2 3.3 2.3 2.4 | 4.2 4.3 - 3.4 | 4.1 - - 4.4 | 5.1 5.2 5.3 5.4 | 6.1 6.2 6.3 6.4"},
        {"on itself",
         false,
         {2, 3},
         "2.1 2.2 2.3 2.4 | 3.1 3.2 3.3 3.4 | 4.1 4.2 4.3 4.4 | 5.1 5.2 5.3 5.4 | 6.1 6.2 6.3 6.4"},
        {"far away", false, {2, 6}, "2.1 2.2 2.3 2.4 | 3.1 - - 3.4 | 4.1 - - 4.4 | 5.1 5.2 5.3 5.4 | 6.1 3.2 3.3 6.4"},
        // Rows inserted at the drop move the block below them first.
        {"above, rows inserted",
         true,
         {2, 2},
         "- 3.2 3.3 - | - 4.2 4.3 - | 2.1 2.2 2.3 2.4 | 3.1 - - 3.4 | 4.1 - - 4.4"},
        {"inside, rows inserted",
         true,
         {2, 4},
         "2.1 2.2 2.3 2.4 | 3.1 - - 3.4 | - 3.2 3.3 - | - 4.2 4.3 - | 4.1 - - 4.4"},
    };
    for (const auto& c : cases) {
        Reset(false, c.insert);
        // Columns 2 and 3, rows 3 and 4, dragged from (2, 3) with cell selection.
        Move({2, 3, 3, 4}, c.drop);
        ASSERT_EQ(Grid.Drags.size(), 1u) << c.name;
        // Block shows rows 2 to 6 of columns 1 to 4, enough for every drop in the table.
        EXPECT_EQ(Block(), c.after) << c.name;
    }
}

// ---------------------------------------------------------------------------
// Mark-up cells

// A client point over the link or control of a mark-up cell.
QPoint HitPoint(TExtStringGrid& grid, int col, int row) {
    // Scans the cell pixel by pixel, row by row from the top left, and returns the first point
    // where the mouse hit test finds a link or control, or (-1, -1) when there is none.
    const TRect r = grid.CellRect(col, row);
    for (int y = r.Top; y < r.Bottom; ++y)
        for (int x = r.Left; x < r.Right; ++x) {
            THTMLRenderResult hit;
            if (TGridAccess::Mouse(grid).HitTestHTMLCell(col, row, x, y, hit)) return QPoint(x, y);
        }
    return QPoint(-1, -1);
}

TEST_F(GridInput, MarkupLinksAndControlsAnswerTheClick) {
    Grid.SetCells(1, 2, "<A href=\"cell://R9C4\">go</A>");
    // An unchecked check box control followed by bold text.
    Grid.SetCells(2, 2, "<CONTROL TYPE=\"CHECK\" ID=\"c1\" VALUE=\"FALSE\" WIDTH=\"16\"> <B>done</B>");
    std::vector<std::string> events;
    // Receives the link target; the allow flag is left alone.
    Grid.OnAnchorClick = [&](QObject*, int, int, const std::string& a, bool&) { events.push_back(a); };
    Grid.OnControlClick = [&](QObject*, int row, int col, const std::string& id, const std::string& type,
                              const std::string& value) {
        events.push_back(Cell(type.c_str(), row, col) + " " + id + "=" + value);
    };
    const QPoint link = HitPoint(Grid, 1, 2);
    ASSERT_GE(link.x(), 0);
    QTest::mouseClick(&Grid, Qt::LeftButton, {}, link);
    EXPECT_EQ((TGridCoord{Grid.Col(), Grid.Row()}), (TGridCoord{4, 9}));

    const QPoint box = HitPoint(Grid, 2, 2);
    ASSERT_GE(box.x(), 0);
    // Each click on the box toggles VALUE in the stored cell text, first to TRUE, then back to
    // FALSE.
    QTest::mouseClick(&Grid, Qt::LeftButton, {}, box);
    EXPECT_NE(Grid.Cells(2, 2).find("VALUE=\"TRUE\""), std::string::npos) << Grid.Cells(2, 2);
    QTest::mouseClick(&Grid, Qt::LeftButton, {}, box);
    EXPECT_NE(Grid.Cells(2, 2).find("VALUE=\"FALSE\""), std::string::npos) << Grid.Cells(2, 2);
    // OnControlClick receives the value after the toggle, with row then column.
    EXPECT_EQ(events, (std::vector<std::string>{"cell://R9C4", "CHECK 2,2 c1=TRUE", "CHECK 2,2 c1=FALSE"}));

    // Moving over the link fires the enter once and the exit on leaving it.
    std::vector<std::string> hover;
    Grid.OnAnchorEnter = [&](QObject*, int, int, const std::string& a) { hover.push_back("enter " + a); };
    Grid.OnAnchorExit = [&](QObject*, int, int, const std::string&) { hover.push_back("exit"); };
    Hover(Grid, link);
    // A second point on the same link fires no second enter.
    Hover(Grid, link + QPoint(1, 0));
    // Leaving the link fires the exit.
    Hover(Grid, At(4, 8));
    EXPECT_EQ(hover, (std::vector<std::string>{"enter cell://R9C4", "exit"}));

    // From one link of a cell straight onto the next: no exit between; a
    // cell address that is not R..C.. moves nowhere.
    Grid.SetColWidths(3, 150);
    // Two links side by side; the first has an address that is not in the R..C form.
    Grid.SetCells(3, 4, "<A href=\"cell://5,2\">aaaa</A><A href=\"b\">bbbb</A>");
    hover.clear();
    std::vector<std::string> targets;
    const TRect r = Grid.CellRect(3, 4);
    // Hovers once at the first pixel of each new link, going straight from the first link to the
    // second.
    for (int x = r.Left; x < r.Right; ++x) {
        THTMLRenderResult hit;
        if (TGridAccess::Mouse(Grid).HitTestHTMLCell(3, 4, x, (r.Top + r.Bottom) / 2, hit) &&
            (targets.empty() || targets.back() != hit.HitTarget)) {
            targets.push_back(hit.HitTarget);
            Hover(Grid, QPoint(x, (r.Top + r.Bottom) / 2));
        }
    }
    // Moving from one link onto the next fires the next enter without an exit between them.
    EXPECT_EQ(hover, (std::vector<std::string>{"enter cell://5,2", "enter b"}));
    Grid.FocusCell(1, 1, true);
    Grid.OnAnchorClick = nullptr;
    // A click 6 pixels into the cell, on the first link.
    QTest::mouseClick(&Grid, Qt::LeftButton, {}, QPoint(r.Left + 6, (r.Top + r.Bottom) / 2));
    EXPECT_EQ((TGridCoord{Grid.Col(), Grid.Row()}), (TGridCoord{1, 1}));

    // A cursor set over a link shows once the mouse leaves the link.
    Hover(Grid, link);
    // Over a link the cursor is the pointing hand.
    EXPECT_EQ(Grid.cursor().shape(), Qt::PointingHandCursor);
    Grid.SetCursor(Qt::IBeamCursor);
    // A cursor set while over a link is held back while the link is under the mouse.
    EXPECT_EQ(Grid.cursor().shape(), Qt::PointingHandCursor);
    Hover(Grid, At(4, 8));
    // Leaving the link shows the cursor set in the meantime.
    EXPECT_EQ(Grid.cursor().shape(), Qt::IBeamCursor);
}

// ---------------------------------------------------------------------------
// Hints and hovering

TEST_F(GridInput, HintWindowShowsTheCellTextWithoutTakingTheFocus) {
    // Shows a hint for a cell whose text is wider than its column.
    Grid.HintShowLargeText = true;
    Grid.HintColor = cb::gfx::RGB(255, 255, 225);
    Grid.SetCells(2, 3, "a text much wider than its column");
    Grid.activateWindow();
    Grid.setFocus();
    // Kept so the checks below can show that the hint never moved the focus.
    QWidget* const focused = QApplication::focusWidget();
    const QPoint p = At(2, 3);
    TPoint where;
    // Cell (3, 3) holds "r3c3", which fits, so it has no hint.
    EXPECT_EQ(Grid.GetCellHint(At(3, 3).x(), At(3, 3).y(), where), "") << "a text that fits shows no hint";
    Grid.ShowCellHint(p.x(), p.y());
    THTMLHintWindow& hint = Grid.HintWindow();
    ASSERT_TRUE(hint.isVisible());
    EXPECT_EQ(hint.Caption(), "a text much wider than its column");
    // The hint is placed at the cell's top left, in screen coordinates.
    EXPECT_EQ(hint.pos(), Grid.mapToGlobal(QPoint(Grid.CellRect(2, 3).Left, Grid.CellRect(2, 3).Top)));
    EXPECT_EQ(QApplication::focusWidget(), focused);
    // The hint window does not become the active window.
    EXPECT_FALSE(hint.isActiveWindow());

    // The toolkit's hint request over the cell shows the same hint.
    hint.hide();
    // The toolkit's hint request arrives as a ToolTip help event at the same point.
    QHelpEvent help(QEvent::ToolTip, p, Grid.mapToGlobal(p));
    QApplication::sendEvent(&Grid, &help);
    EXPECT_TRUE(hint.isVisible());
    EXPECT_EQ(QApplication::focusWidget(), focused);

    // The hint window shows mark-up: a plain text is escaped to show as it
    // stands; a mark-up cell shows its text without tags unless HTMLHint
    // asks for them.
    Grid.HintShowCells = true;
    struct Case {
        const char* Text;
        bool HTMLHint;
        const char* Hint;
    } cases[] = {
        {"a <br> b & c", false, "a &lt;br&gt; b &amp; c"},
        {"<B>bold</B> &lt;x&gt;", false, "bold &lt;x&gt;"},
        {"<B>bold</B>", true, "<B>bold</B>"},
    };
    for (const Case& c : cases) {
        Grid.SetCells(4, 6, c.Text);
        Grid.HTMLHint = c.HTMLHint;
        EXPECT_EQ(Grid.GetCellHint(At(4, 6).x(), At(4, 6).y(), where), c.Hint) << c.Text;
    }
    Grid.HintShowCells = false;
    Grid.HTMLHint = false;

    // OnGridHint may replace the text for any cell.
    Grid.OnGridHint = [](QObject*, int row, int col, std::string& h) { h = Cell("cell", row, col); };
    EXPECT_EQ(Grid.GetCellHint(At(3, 3).x(), At(3, 3).y(), where), "cell 3,3");

    // A picture of the hint over the grid, for a person to look at.
    QImage shot(Grid.size(), QImage::Format_RGB32);
    Grid.render(&shot);
    QPainter painter(&shot);
    painter.drawPixmap(Grid.mapFromGlobal(hint.pos()), hint.grab());
    painter.end();
    // CB_BIN_DIR comes from the build; the picture goes to a "screenshots" folder next to it,
    // created if missing.
    const QString shots = QString(CB_BIN_DIR) + "/../screenshots";
    QDir().mkpath(shots);
    // save returns false when the file cannot be written.
    EXPECT_TRUE(shot.save(shots + "/grid-hint.png"));
    Hover(Grid, At(4, 6));
    // A hover over another cell hides the hint.
    EXPECT_FALSE(hint.isVisible()) << "leaving the cell hides the hint";
}

// Hovering never takes the focus from the control the user is typing in.
TEST_F(GridInput, HoveringMovesTheCurrentCellButNotTheFocus) {
    QLineEdit other;
    other.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&other));
    other.activateWindow();
    // The line edit holds the focus, which hovering must not take.
    other.setFocus();
    // Hovering makes the cell under the mouse current; EnableBlink runs the timer whose phase
    // shows time has passed.
    Grid.Hovering = true;
    Grid.EnableBlink = true;
    // Remembered so a flip can be waited for.
    const bool phase = Grid.BlinkPhase();
    // Moves the real cursor, which only works on platforms that allow it.
    QCursor::setPos(Grid.mapToGlobal(At(3, 5)));
    // Where the cursor did not land on the grid, the test is skipped rather than failed.
    if (QApplication::widgetAt(QCursor::pos()) != &Grid) GTEST_SKIP() << "the platform places no cursor";
    // Waits up to 5 seconds for the phase to flip, which gives hovering time to move the cell.
    EXPECT_TRUE(QTest::qWaitFor([&] { return Grid.BlinkPhase() != phase; }, 5000)) << "the timer flips the blink phase";
    EXPECT_EQ((TGridCoord{Grid.Col(), Grid.Row()}), (TGridCoord{3, 5}));
    // The cell moved, but the focus stayed in the line edit.
    EXPECT_FALSE(Grid.hasFocus());
}

TEST_F(GridInput, TabWrapsOverTheNormalCellsAndSkipsMergedColumns) {
    Grid.SetOptions(Grid.Options() | goTabs);
    // Merges columns 2 and 3 of row 3, the same argument order as the wheel test's merge.
    Grid.MergeCellRange(2, 3, 2, 1);
    Grid.FocusCell(2, 3, true);
    // Tab from the merged cell skips column 3, which lies inside the range, and lands on column 4.
    QTest::keyClick(&Grid, Qt::Key_Tab);
    EXPECT_EQ((TGridCoord{Grid.Col(), Grid.Row()}), (TGridCoord{4, 3}));
    QTest::keyClick(&Grid, Qt::Key_Backtab, Qt::ShiftModifier);
    EXPECT_EQ((TGridCoord{Grid.Col(), Grid.Row()}), (TGridCoord{3, 3}));
    Grid.FocusCell(5, 29, true);
    // Tab in the last cell wraps to the first normal cell; Shift+Tab there wraps back.
    QTest::keyClick(&Grid, Qt::Key_Tab);
    EXPECT_EQ((TGridCoord{Grid.Col(), Grid.Row()}), (TGridCoord{1, 1}));
    QTest::keyClick(&Grid, Qt::Key_Backtab, Qt::ShiftModifier);
    EXPECT_EQ((TGridCoord{Grid.Col(), Grid.Row()}), (TGridCoord{5, 29}));

    // With TabToNextAtEnd, Tab in the last cell wraps and hands the focus on.
    QWidget form;
    // Both widgets are children of form and are deleted with it.
    auto* grid = new TExtStringGrid(&form);
    auto* next = new QLineEdit(&form);
    grid->SetColCount(3);
    grid->SetRowCount(3);
    grid->SetOptions(grid->Options() | goTabs);
    // At the last cell Tab also passes the focus to the next widget.
    grid->Navigation.TabToNextAtEnd = true;
    form.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&form));
    form.activateWindow();
    grid->setFocus();
    grid->FocusCell(2, 2, true);
    // (2, 2) is the last cell of this 3 by 3 grid, so Tab wraps to (1, 1) and the line edit gets
    // the focus.
    QTest::keyClick(grid, Qt::Key_Tab);
    EXPECT_EQ((TGridCoord{grid->Col(), grid->Row()}), (TGridCoord{1, 1}));
    EXPECT_TRUE(next->hasFocus());
}

TEST_F(GridInput, InsertAndDeleteKeysAddAndRemoveRows) {
    Grid.Navigation.AllowInsertRow = true;
    Grid.Navigation.AllowDeleteRow = true;
    // New rows go below the current row.
    Grid.Navigation.InsertPosition = pInsertAfter;
    std::vector<std::string> events;
    Grid.OnAutoInsertRow = [&](QObject*, int row) { events.push_back("insert " + std::to_string(row)); };
    Grid.OnAutoDeleteRow = [&](QObject*, int row) { events.push_back("delete " + std::to_string(row)); };
    Grid.FocusCell(2, 3, true);
    // Insert adds an empty row 4 below row 3 and makes it current.
    QTest::keyClick(&Grid, Qt::Key_Insert);
    EXPECT_EQ(Grid.RowCount(), 31);
    EXPECT_EQ(Grid.Row(), 4);
    EXPECT_EQ(Grid.Cells(2, 4), "");
    // Delete removes the current row 4, so the old row 4 is back there.
    QTest::keyClick(&Grid, Qt::Key_Delete);
    EXPECT_EQ(Grid.RowCount(), 30);
    EXPECT_EQ(Grid.Cells(2, 4), "r4c2");
    // Both events report row 4.
    EXPECT_EQ(events, (std::vector<std::string>{"insert 4", "delete 4"}));

    // The only normal row is emptied, not removed.
    Grid.SetRowCount(2);
    Grid.FocusCell(2, 1, true);
    // Deleting the only normal row empties its cells and keeps the row count at 2.
    QTest::keyClick(&Grid, Qt::Key_Delete);
    EXPECT_EQ(Grid.RowCount(), 2);
    EXPECT_EQ(Grid.Cells(2, 1), "");
}

TEST_F(GridInput, HeaderPressesSelectWholeColumnsRowsOrEverything) {
    Grid.MouseActions.ColSelect = true;
    Grid.MouseActions.RowSelect = true;
    // Enables selecting whole columns, whole rows and everything by header presses.
    Grid.MouseActions.AllSelect = true;
    // Over a header the cursor is an arrow pointing at what a press selects:
    // its tip (the hot spot) at the bottom for a column, at the right for a
    // row, at the bottom right for everything.
    struct Zone {
        QPoint At;
        int Zone;
        bool TipRight, TipDown;
    } zones[] = {{At(2, 0), 1, false, true}, {At(0, 5), 2, true, false}, {At(0, 0), 3, true, true}};
    for (const Zone& z : zones) {
        Hover(Grid, z.At);
        EXPECT_EQ(Grid.MouseZone(), z.Zone);
        const QCursor c = Grid.cursor();
        ASSERT_EQ(c.shape(), Qt::BitmapCursor) << z.Zone;
        const QSize size = c.pixmap().size();
        // A hot spot more than 2 pixels right of the middle counts as a tip at the right, and
        // likewise for the bottom.
        EXPECT_EQ(c.hotSpot().x() > size.width() / 2 + 2, z.TipRight) << z.Zone;
        EXPECT_EQ(c.hotSpot().y() > size.height() / 2 + 2, z.TipDown) << z.Zone;
    }
    Hover(Grid, At(3, 5));
    // Over a data cell the zone is 0 and the bitmap cursor is gone.
    EXPECT_EQ(Grid.MouseZone(), 0);
    EXPECT_NE(Grid.cursor().shape(), Qt::BitmapCursor);
    // Dragging across column headers 2 to 4 selects those columns over all normal rows.
    QTest::mousePress(&Grid, Qt::LeftButton, {}, At(2, 0));
    QTest::mouseMove(&Grid, At(4, 0));
    QTest::mouseRelease(&Grid, Qt::LeftButton, {}, At(4, 0));
    EXPECT_EQ(Grid.Selection(), (TGridRect{2, 1, 4, 29}));
    // A row header click selects row 5 over columns 1 to 5.
    QTest::mouseClick(&Grid, Qt::LeftButton, {}, At(0, 5));
    EXPECT_EQ(Grid.Selection(), (TGridRect{1, 5, 5, 5}));
    // The corner selects every normal cell.
    QTest::mouseClick(&Grid, Qt::LeftButton, {}, At(0, 0));
    EXPECT_EQ(Grid.Selection(), (TGridRect{1, 1, 5, 29}));
}

TEST_F(GridInput, MiddleButtonPansOneCellPerTickInItsDirection) {
    // Panning is limited to the vertical direction.
    Grid.IntelliPan = ipVertical;
    Grid.FocusCell(3, 5, true);
    const QPoint anchor = At(3, 5);
    // A middle click starts panning around its point.
    QTest::mouseClick(&Grid, Qt::MiddleButton, {}, anchor);
    ASSERT_TRUE(Grid.Panning());
    // 80 pixels left and 60 down of the anchor; only the downward part counts.
    QCursor::setPos(Grid.mapToGlobal(anchor + QPoint(-80, 60)));
    // Where the cursor could not be placed, the test is skipped.
    if (QCursor::pos() != Grid.mapToGlobal(anchor + QPoint(-80, 60))) GTEST_SKIP() << "the platform places no cursor";
    // A timer, not mouse events, moves the rows; the wait allows up to 5 seconds.
    EXPECT_TRUE(QTest::qWaitFor([&] { return Grid.Row() > 5; }, 5000)) << "the pan timer moves the rows";
    EXPECT_EQ(Grid.Col(), 3) << "vertical panning leaves the column";
    // A left click ends panning.
    QTest::mouseClick(&Grid, Qt::LeftButton, {}, At(2, 2));
    EXPECT_FALSE(Grid.Panning());
    // The cursor used while panning is no longer shown.
    EXPECT_NE(Grid.cursor().shape(), Qt::SizeAllCursor) << "the cursor before panning is back";

    // A second middle click ends panning; a third starts it again.
    QTest::mouseClick(&Grid, Qt::MiddleButton, {}, anchor);
    ASSERT_TRUE(Grid.Panning());
    QTest::mouseClick(&Grid, Qt::MiddleButton, {}, anchor);
    EXPECT_FALSE(Grid.Panning());
    QTest::mouseClick(&Grid, Qt::MiddleButton, {}, anchor);
    EXPECT_TRUE(Grid.Panning());
    // Escape also ends panning.
    QTest::keyClick(&Grid, Qt::Key_Escape);
    EXPECT_FALSE(Grid.Panning());

    // A grid whose rows are all fixed does not pan.
    Grid.SetRowCount(1);
    // With one row that stays fixed, no normal row is left to pan.
    Grid.SetFixedRowAlways(true);
    QTest::mouseClick(&Grid, Qt::MiddleButton, {}, QPoint(10, 10));
    EXPECT_FALSE(Grid.Panning());
}

// Children of a class without Q_OBJECT, found by their C++ type.
template <class T>
std::vector<T*> ChildrenOf(QWidget& grid) {
    // findChildren searches all descendants; dynamic_cast then keeps the widgets of the C++ type
    // T, so T needs no meta-object of its own.
    std::vector<T*> found;
    for (QWidget* w : grid.findChildren<QWidget*>())
        if (auto* t = dynamic_cast<T*>(w)) found.push_back(t);
    return found;
}

// Only the arrow windows currently shown; hidden ones remain children and are left out.
std::vector<TArrowWindow*> VisibleArrows(QWidget& grid) {
    std::vector<TArrowWindow*> shown;
    for (TArrowWindow* a : ChildrenOf<TArrowWindow>(grid))
        if (a->isVisible()) shown.push_back(a);
    return shown;
}

TEST_F(GridInput, EnhancedColumnMoveShowsTheCaptionAndArrowsWhileMoving) {
    Grid.SetOptions(Grid.Options() | goColMoving);
    // The enhanced move shows a caption button and arrows while a column is moved.
    Grid.EnhRowColMove = true;
    QTest::mousePress(&Grid, Qt::LeftButton, {}, At(1, 0));
    // The move to column 2 makes it the previous target when the mouse reaches column 3.
    QTest::mouseMove(&Grid, At(2, 0));
    QTest::mouseMove(&Grid, At(3, 0));
    auto captions = ChildrenOf<TPopupButton>(Grid);
    ASSERT_EQ(captions.size(), 1u);
    EXPECT_TRUE(captions[0]->isVisible());
    // The caption is the moved column's header text "r0c1", as wide as the column.
    EXPECT_EQ(captions[0]->Caption, "r0c1");
    EXPECT_EQ(captions[0]->width(), 60);
    const auto arrows = VisibleArrows(Grid);
    // One arrow above the header and one below it.
    ASSERT_EQ(arrows.size(), 2u);
    // Both arrows sit at the right edge of the previous target, column 2.
    EXPECT_EQ(arrows[0]->x(), Grid.mapToGlobal(QPoint(Grid.CellRect(2, 0).Right - 5, 0)).x());
    // The move cursor shows during the drag.
    EXPECT_EQ(Grid.cursor().shape(), Qt::DragMoveCursor);
    QTest::mouseRelease(&Grid, Qt::LeftButton, {}, At(3, 0));
    // The release hides the caption and the arrows and restores the cursor.
    EXPECT_FALSE(captions[0]->isVisible());
    EXPECT_TRUE(VisibleArrows(Grid).empty());
    // Column 1 landed at column 3, so its cells moved there.
    EXPECT_EQ(Grid.Cells(3, 2), "r2c1");
    EXPECT_NE(Grid.cursor().shape(), Qt::DragMoveCursor);
}

// The arrows of an enhanced move mark the previous target, on the side the
// moved column or row would land: a column's arrows 5 pixels left of the
// target's left edge (target before the source) or right edge (after it),
// the downward one 8 pixels above the header, the upward one under it; a
// row's arrows 5 pixels above its top or bottom edge, the rightward one 10
// pixels left of the row's header, the leftward one at its right edge.
TEST_F(GridInput, EnhancedMoveArrowsMarkTheSideTheMovedLineLandsOn) {
    Grid.SetOptions(Grid.Options() | goColMoving | goRowMoving);
    Grid.EnhRowColMove = true;
    const struct {
        bool Cols;
        int Source, Via, To;
    } cases[] = {{true, 1, 3, 4}, {true, 4, 2, 1}, {false, 2, 4, 5}, {false, 5, 3, 2}};
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.Cols ? "column " : "row ") + std::to_string(c.Source) + " via " +
                     std::to_string(c.Via));
        // Column cases press in header row 0; row cases press in header column 0.
        const auto at = [&](int i) { return c.Cols ? At(i, 0) : At(0, i); };
        QTest::mousePress(&Grid, Qt::LeftButton, {}, at(c.Source));
        QTest::mouseMove(&Grid, at(c.Via));
        QTest::mouseMove(&Grid, at(c.To));
        std::map<TArrowDirection, QPoint> shown;
        // Keyed by direction, so a duplicate direction or a missing arrow shows up in the
        // comparison.
        for (TArrowWindow* a : VisibleArrows(Grid)) shown[a->Dir()] = a->pos();
        const TRect r = c.Cols ? Grid.CellRect(c.Via, 0) : Grid.CellRect(0, c.Via);
        const auto global = [this](int x, int y) { return Grid.mapToGlobal(QPoint(x, y)); };
        if (c.Cols) {
            // The left edge when Via is before Source, the right edge otherwise, less 5.
            const int left = (c.Via < c.Source ? r.Left : r.Right) - 5;
            EXPECT_EQ(shown, (std::map<TArrowDirection, QPoint>{{TArrowDirection::Up, global(left, r.Bottom)},
                                                                {TArrowDirection::Down, global(left, r.Top - 8)}}));
        } else {
            // The same rule on the row edges.
            const int top = (c.Via < c.Source ? r.Top : r.Bottom) - 5;
            EXPECT_EQ(shown, (std::map<TArrowDirection, QPoint>{{TArrowDirection::Right, global(r.Left - 10, top)},
                                                                {TArrowDirection::Left, global(r.Right, top)}}));
        }
        QTest::mouseRelease(&Grid, Qt::LeftButton, {}, at(c.To));
        // The release hides every arrow before the next case starts.
        EXPECT_TRUE(VisibleArrows(Grid).empty());
    }
}

TEST_F(GridInput, DropMarkFollowsTheTargetCellAndGoesWithTheDrop) {
    Grid.DragDropSettings.OleDropTarget = true;
    QMimeData text;
    text.setText("x");
    const QPoint at = At(2, 3);
    QDragEnterEvent enter(at, Qt::CopyAction | Qt::MoveAction, &text, Qt::LeftButton, {});
    QApplication::sendEvent(&Grid, &enter);
    // The move the drag loop sends with every entry.
    QDragMoveEvent move(at, Qt::CopyAction | Qt::MoveAction, &text, Qt::LeftButton, {});
    QApplication::sendEvent(&Grid, &move);
    auto arrows = VisibleArrows(Grid);
    ASSERT_EQ(arrows.size(), 1u);
    // A single arrow pointing right.
    EXPECT_EQ(arrows[0]->Dir(), TArrowDirection::Right);
    // The arrow sits 10 pixels left of the target cell, at its top.
    EXPECT_EQ(arrows[0]->pos(), Grid.mapToGlobal(QPoint(Grid.CellRect(2, 3).Left - 10, Grid.CellRect(2, 3).Top)));
    QDragMoveEvent overHeader(At(2, 0), Qt::CopyAction | Qt::MoveAction, &text, Qt::LeftButton, {});
    QApplication::sendEvent(&Grid, &overHeader);
    // Over the header row the text drop is refused.
    EXPECT_FALSE(overHeader.isAccepted());
    EXPECT_TRUE(VisibleArrows(Grid).empty()) << "a refused place shows no mark";
    QDropEvent drop(QPointF(at), Qt::CopyAction | Qt::MoveAction, &text, Qt::LeftButton, {});
    QApplication::sendEvent(&Grid, &drop);
    // The drop also removes the mark and writes "x" into the cell.
    EXPECT_TRUE(VisibleArrows(Grid).empty());
    EXPECT_EQ(Grid.Cells(2, 3), "x");
}

TEST_F(GridInput, HeaderDragCarriesTheColumnToAHeaderOfAnotherGrid) {
    Grid.DragDropSettings.OleDropSource = true;
    Grid.DragDropSettings.OleColumnDragDrop = true;
    TExtStringGrid target;
    target.SetColCount(4);
    target.SetRowCount(5);
    target.resize(300, 200);
    // The other grid takes column drags as a drop target and is never shown.
    target.DragDropSettings.OleDropTarget = true;
    target.DragDropSettings.OleColumnDragDrop = true;
    std::vector<std::string> drops;
    // The handler gets the target row and column and the number of the dragged column.
    target.OnOleDropCol = [&](QObject*, int row, int col, int dragged) {
        drops.push_back(Cell("col", row, col) + " from " + std::to_string(dragged));
    };
    std::vector<TDropResult> results;
    Grid.OnExec = [&](QMimeData* data) {
        // The column drag carries the grid column format.
        EXPECT_TRUE(data->hasFormat(kGridColumnMimeType));
        // Dropped 5 pixels into target column 2's header and accepted.
        results.push_back(DragOnto(target, *data, QPoint(target.CellRect(2, 0).Left + 5, 5)));
        // The second drop, onto a data cell of the same column, is refused.
        results.push_back(
            DragOnto(target, *data, QPoint(target.CellRect(2, 3).Left + 5, target.CellRect(2, 3).Top + 5)));
    };
    // A press on column 3's header starts the column drag.
    const QPoint p = At(3, 0);
    QTest::mousePress(&Grid, Qt::LeftButton, {}, p);
    // 4 pixels past the press start the drag.
    QTest::mouseMove(&Grid, p + QPoint(0, 4));
    QTest::mouseRelease(&Grid, Qt::LeftButton, {}, p + QPoint(0, 4));
    ASSERT_EQ(results.size(), 2u);
    EXPECT_TRUE(results[0].DropAccepted);
    EXPECT_FALSE(results[1].DropAccepted) << "a column drag onto a data row is refused";
    // Only the header drop reached the handler: row 0, column 2, from column 3.
    EXPECT_EQ(drops, (std::vector<std::string>{"col 0,2 from 3"}));
    EXPECT_EQ(Grid.Cells(3, 0), "r0c3") << "the grid itself moves nothing";
}

// Where a drop lands at the edges of the grid: a drag held just below the
// last visible row scrolls one row, a column drag over a fixed column is
// refused, whole-row drops land in column 0, and a grid of only its fixed
// header row (FixedRowAlways) takes a drop under the header.
TEST_F(GridInput, DropsAtTheEdgesOfTheGrid) {
    Grid.DragDropSettings.OleDropTarget = true;
    // Column 0 is fixed, so drops of text start in column 1.
    Grid.SetFixedCols(1);
    QMimeData text;
    text.setText("a\tb\r\nc\td");

    // Held over the partly shown row below the last visible row: one row
    // down; over row 0: one up.
    Grid.resize(400, 310);
    // Scrolled to row 3, so scrolling up is possible too.
    Grid.SetTopRow(3);
    // The last row that TopRow and VisibleRowCount count as visible.
    const TRect last = Grid.CellRect(2, Grid.TopRow() + Grid.VisibleRowCount() - 1);
    ASSERT_LT(last.Bottom + 2, Grid.CellArea().Bottom) << "the row below is partly shown";
    const QPoint below(last.Left + 5, last.Bottom + 2);
    QDragEnterEvent enter(below, Qt::CopyAction | Qt::MoveAction, &text, Qt::LeftButton, {});
    QApplication::sendEvent(&Grid, &enter);
    // The move the drag loop sends with every entry.
    QDragMoveEvent move(below, Qt::CopyAction | Qt::MoveAction, &text, Qt::LeftButton, {});
    QApplication::sendEvent(&Grid, &move);
    // Held below the last visible row, the drag scrolls down one row.
    EXPECT_EQ(Grid.TopRow(), 4);
    QDragMoveEvent overHeader(At(2, 0), Qt::CopyAction | Qt::MoveAction, &text, Qt::LeftButton, {});
    QApplication::sendEvent(&Grid, &overHeader);
    // Held over row 0, it scrolls up one row and refuses the drop there.
    EXPECT_EQ(Grid.TopRow(), 3);
    EXPECT_FALSE(overHeader.isAccepted());
    // The leave ends this drag before the next one starts.
    QDragLeaveEvent leave;
    QApplication::sendEvent(&Grid, &leave);

    // A column drag over the header of a fixed column is refused.
    Grid.DragDropSettings.OleColumnDragDrop = true;
    std::vector<int> dropCols;
    Grid.OnOleDropCol = [&](QObject*, int, int col, int) { dropCols.push_back(col); };
    QMimeData column;
    // A column drag payload naming column 3.
    column.setData(kGridColumnMimeType, "3");
    // Back to the top, so At matches the rows hit by the drops below.
    Grid.SetTopRow(1);
    // Column 0 is fixed and refuses the column drop; column 2 takes it.
    EXPECT_FALSE(DragOnto(Grid, column, At(0, 0)).DropAccepted);
    EXPECT_TRUE(DragOnto(Grid, column, At(2, 0)).DropAccepted);
    EXPECT_EQ(dropCols, (std::vector<int>{2}));

    // Row selection: the drop starts after the fixed columns, or in column
    // 0 with OleEntireRows.
    Grid.SetOptions(Grid.Options() | goRowSelect);
    // With row select the text starts in column 1, after the fixed column, and column 0 keeps its
    // text.
    DragOnto(Grid, text, At(3, 5));
    EXPECT_EQ(Grid.Cells(1, 5), "a");
    EXPECT_EQ(Grid.Cells(0, 5), "r5c0");
    Grid.DragDropSettings.OleEntireRows = true;
    // With OleEntireRows the rows start in column 0, so "d" lands at (1, 9).
    DragOnto(Grid, text, At(3, 8));
    EXPECT_EQ(Grid.Cells(0, 8), "a");
    EXPECT_EQ(Grid.Cells(1, 9), "d");
    Grid.SetOptions(Grid.Options() & ~goRowSelect);

    // A dropped CSV file is offered to OnOleDrop as no cell with its name
    // before it is imported; refused there, it is not imported.
    std::vector<std::string> offered;
    bool refuse = false;
    // Logs the offered name with row and column, and refuses when refuse is set.
    Grid.OnOleDrop = [&](QObject*, int row, int col, const std::string& name, bool& allow) {
        offered.push_back(Cell(name.c_str(), row, col));
        allow = !refuse;
    };
    QMimeData file;
    file.setUrls({QUrl::fromLocalFile("/tmp/report.csv")});
    // Once allowed, once refused, with the same file.
    for (bool r : {false, true}) {
        refuse = r;
        Grid.Imported.clear();
        offered.clear();
        DragOnto(Grid, file, At(2, 2));
        // The file is offered once, as no cell (-1, -1), in both runs.
        EXPECT_EQ(offered, (std::vector<std::string>{"/tmp/report.csv -1,-1"}));
        // Imported only when OnOleDrop allowed it.
        EXPECT_EQ(Grid.Imported.size(), r ? 0u : 1u);
    }
    // Cleared so no later drop is refused by this handler.
    Grid.OnOleDrop = nullptr;

    // Only the header row: the dropped rows come in under it.
    TExtStringGrid header;
    header.SetColCount(3);
    header.SetRowCount(1);
    // The header row stays fixed although it is the only row.
    header.SetFixedRowAlways(true);
    header.SetCells(0, 0, "head");
    header.resize(300, 200);
    // Drops are taken, and rows are inserted for the text.
    header.DragDropSettings.OleDropTarget = true;
    header.DragDropSettings.OleInsertRows = true;
    const TRect h = header.CellRect(0, 0);
    // A drop on the header cell is accepted; the two text lines come in as new rows under the
    // header.
    EXPECT_TRUE(DragOnto(header, text, QPoint(h.Left + 5, h.Top + 5)).DropAccepted);
    // The header row plus two inserted rows.
    EXPECT_EQ(header.RowCount(), 3);
    EXPECT_EQ(header.Cells(0, 0), "head");
    EXPECT_EQ(header.Cells(0, 1), "a");
    EXPECT_EQ(header.Cells(1, 2), "d");
}

TEST_F(GridInput, CtrlDuringADropAsksForACopy) {
    Grid.DragDropSettings.OleDropTarget = true;
    QMimeData text;
    text.setText("x");
    for (auto [mods, want] : {std::pair{Qt::KeyboardModifiers(Qt::ControlModifier), Qt::CopyAction},
                              std::pair{Qt::KeyboardModifiers(), Qt::MoveAction}}) {
        // Built before the enter but sent after it; only the modifiers differ between the two
        // runs.
        QDropEvent drop(QPointF(At(2, 2)), Qt::CopyAction | Qt::MoveAction, &text, Qt::LeftButton, mods);
        QDragEnterEvent enter(At(2, 2), Qt::CopyAction | Qt::MoveAction, &text, Qt::LeftButton, mods);
        QApplication::sendEvent(&Grid, &enter);
        QApplication::sendEvent(&Grid, &drop);
        // Ctrl gives CopyAction, no modifier gives MoveAction.
        EXPECT_EQ(drop.dropAction(), want);
    }
}

TEST_F(GridInput, RowSizingShowsItsHeightAndTypedKeysAreNoShortcuts) {
    Grid.SetOptions(Grid.Options() | goRowSizing);
    Grid.HintShowSizing = true;
    const TRect r = Grid.CellRect(0, 4);
    // One pixel above the bottom of row 4's header cell, at x 10 in the fixed column.
    const QPoint edge(10, r.Bottom - 1);
    QTest::mousePress(&Grid, Qt::LeftButton, {}, edge);
    QTest::mouseMove(&Grid, edge + QPoint(0, 15));
    // 20 plus the 15 pixels moved gives 35.
    EXPECT_EQ(Grid.HintWindow().Caption(), "rh=<b>35</b>");
    QTest::mouseRelease(&Grid, Qt::LeftButton, {}, edge + QPoint(0, 15));
    EXPECT_EQ(Grid.RowHeights(4), 35);

    // A typed letter without modifiers is claimed by the grid, so it reaches the grid as a key
    // press rather than a shortcut.
    QKeyEvent typed(QEvent::ShortcutOverride, Qt::Key_S, Qt::NoModifier, "s");
    QApplication::sendEvent(&Grid, &typed);
    EXPECT_TRUE(typed.isAccepted());
    QKeyEvent withAlt(QEvent::ShortcutOverride, Qt::Key_S, Qt::AltModifier, "s");
    // Events are created accepted; resetting it lets the check show what the grid decided.
    withAlt.ignore();
    QApplication::sendEvent(&Grid, &withAlt);
    // With Alt the grid does not claim the key, so shortcuts still work.
    EXPECT_FALSE(withAlt.isAccepted());
}

TEST_F(GridInput, RichTextIsTakenOnlyByAGridThatEnablesIt) {
    TExtStringGrid plain;
    plain.SetColCount(4);
    plain.SetRowCount(4);
    plain.resize(300, 200);
    plain.DragDropSettings.OleDropTarget = true;
    Grid.DragDropSettings.OleDropTarget = true;
    // Only Grid takes rich text drops; plain never enables them.
    Grid.DragDropSettings.OleDropRTF = true;
    QMimeData rich;
    // A payload holding only the rich text format.
    rich.setData(kRichTextMimeType, "{\\rtf1 bold}");
    EXPECT_TRUE(DragOnto(Grid, rich, At(2, 2)).DropAccepted);
    // The rich text is stored in the cell as dragged.
    EXPECT_EQ(Grid.Cells(2, 2), "{\\rtf1 bold}");
    // The other grid did not enable rich text: enabling it on one grid does
    // not open every grid of the program.
    const TRect r = plain.CellRect(1, 1);
    // plain refuses a drag that carries only rich text.
    EXPECT_FALSE(DragOnto(plain, rich, QPoint(r.Left + 3, r.Top + 3)).EnterAccepted);
    rich.setText("plain words");
    // With plain text added, the same payload is taken by plain as text.
    EXPECT_TRUE(DragOnto(plain, rich, QPoint(r.Left + 3, r.Top + 3)).DropAccepted);
    EXPECT_EQ(plain.Cells(1, 1), "plain words");
}

TEST_F(GridInput, TheFirstColumnSizesByItsOwnLine) {
    // Lets the fixed column 0 be sized.
    Grid.MouseActions.SizeFixedCol = true;
    Grid.HintShowSizing = true;
    // One pixel inside column 0's right edge, at the height of row 4.
    const QPoint edge(Grid.ColWidths(0) - 1, At(0, 4).y());
    Hover(Grid, edge);
    EXPECT_EQ(Grid.cursor().shape(), Qt::SplitHCursor);
    QTest::mousePress(&Grid, Qt::LeftButton, {}, edge);
    // Column 0 starts at x 0, so releasing at x 90 makes it 90 wide.
    QTest::mouseMove(&Grid, QPoint(90, edge.y()));
    EXPECT_EQ(Grid.HintWindow().Caption(), "cw=<b>90</b>");
    QTest::mouseRelease(&Grid, Qt::LeftButton, {}, QPoint(90, edge.y()));
    EXPECT_EQ(Grid.ColWidths(0), 90);
    EXPECT_FALSE(Grid.HintWindow().isVisible());
}

TEST_F(GridInput, KeysMarkDisjunctRows) {
    Grid.MouseActions.DisjunctRowSelect = true;
    Grid.FocusCell(2, 3, true);
    // A plain arrow key marks only the row it moves to.
    QTest::keyClick(&Grid, Qt::Key_Down);
    EXPECT_EQ(MarkedRows(), (std::vector<int>{4}));
    // Shift+Down twice extends the marks from row 4 to row 6.
    QTest::keyClick(&Grid, Qt::Key_Down, Qt::ShiftModifier);
    QTest::keyClick(&Grid, Qt::Key_Down, Qt::ShiftModifier);
    EXPECT_EQ(MarkedRows(), (std::vector<int>{4, 5, 6}));
    // Space unmarks the current row 6.
    QTest::keyClick(&Grid, Qt::Key_Space);
    EXPECT_EQ(MarkedRows(), (std::vector<int>{4, 5}));
    // Ctrl+Down goes to row 7 and marks it, keeping the other marks.
    QTest::keyClick(&Grid, Qt::Key_Down, Qt::ControlModifier);
    EXPECT_EQ(MarkedRows(), (std::vector<int>{4, 5, 7}));
}

TEST_F(GridInput, InCellEditAndComboWriteTheirValueIntoTheTag) {
    Grid.SetCells(1, 2, "<B>n</B> <CONTROL TYPE=\"EDIT\" ID=\"e1\" VALUE=\"old\" WIDTH=\"50\">");
    Grid.SetCells(2, 2, "<B>c</B> <CONTROL TYPE=\"COMBO\" ID=\"k1\" VALUE=\"Green\" WIDTH=\"50\">");
    Grid.SetColWidths(1, 90);
    Grid.SetColWidths(2, 90);
    // Column width and row height large enough to hit the controls.
    Grid.SetRowHeights(2, 30);
    std::vector<std::string> done;
    Grid.OnControlEditDone = [&](QObject*, int row, int col, const std::string& id, const std::string&,
                                 const std::string& value) {
        done.push_back(Cell(id.c_str(), row, col) + "=" + value);
    };
    // Offers three values and leaves the list non-editable.
    Grid.OnControlComboList = [](QObject*, int, int, const std::string&, const std::string&, const std::string&,
                                 std::vector<std::string>& values, bool& edit, int&) {
        values = {"Red", "Green", "Blue"};
        edit = false;
    };
    const QPoint editAt = HitPoint(Grid, 1, 2);
    ASSERT_GE(editAt.x(), 0);
    // A click on the edit control opens a line edit showing its VALUE.
    QTest::mouseClick(&Grid, Qt::LeftButton, {}, editAt);
    auto edits = ChildrenOf<TControlEdit>(Grid);
    ASSERT_EQ(edits.size(), 1u);
    EXPECT_TRUE(edits[0]->isVisible());
    EXPECT_EQ(edits[0]->text(), "old");
    edits[0]->setText("new");
    // Return commits: the editor hides, the tag gets the new VALUE and OnControlEditDone reports
    // row 2, column 1.
    QTest::keyClick(edits[0], Qt::Key_Return);
    EXPECT_FALSE(edits[0]->isVisible());
    EXPECT_NE(Grid.Cells(1, 2).find("VALUE=\"new\""), std::string::npos) << Grid.Cells(1, 2);

    const QPoint comboAt = HitPoint(Grid, 2, 2);
    ASSERT_GE(comboAt.x(), 0);
    // A click on the combo control opens a combo child of the grid.
    QTest::mouseClick(&Grid, Qt::LeftButton, {}, comboAt);
    auto combos = ChildrenOf<TControlCombo>(Grid);
    ASSERT_EQ(combos.size(), 1u);
    EXPECT_TRUE(combos[0]->XPLook()) << "the combo takes the grid's look";
    EXPECT_EQ(combos[0]->currentText(), "Green");
    EXPECT_EQ(combos[0]->count(), 3);
    // With the popup closed, the arrow key goes to the combo itself.
    combos[0]->hidePopup();
    // Down moves from "Green" to "Blue".
    QTest::keyClick(combos[0], Qt::Key_Down);
    EXPECT_EQ(combos[0]->currentText(), "Blue");
    // Choosing a value does not commit it yet.
    EXPECT_EQ(done, (std::vector<std::string>{"e1 2,1=new"})) << "choosing is not leaving";
    // Leaving the combo (here: a click on another cell) commits its value.
    QTest::mouseClick(&Grid, Qt::LeftButton, {}, At(3, 4));
    EXPECT_FALSE(combos[0]->isVisible());
    EXPECT_NE(Grid.Cells(2, 2).find("VALUE=\"Blue\""), std::string::npos) << Grid.Cells(2, 2);
    EXPECT_EQ(done, (std::vector<std::string>{"e1 2,1=new", "k1 2,2=Blue"}));
    // Enter commits an edit at once.
    QTest::mouseClick(&Grid, Qt::LeftButton, {}, comboAt);
    combos[0]->hidePopup();
    // Up goes back to "Green"; Return commits it, making three reports in all.
    QTest::keyClick(combos[0], Qt::Key_Up);
    QTest::keyClick(combos[0], Qt::Key_Return);
    EXPECT_FALSE(combos[0]->isVisible());
    EXPECT_NE(Grid.Cells(2, 2).find("VALUE=\"Green\""), std::string::npos) << Grid.Cells(2, 2);
    EXPECT_EQ(done.size(), 3u);
}

// A click on an in-cell check box toggles the stored text: what the display
// hook adds stays out of it, and text beyond the drawn part is kept.
TEST_F(GridInput, CheckBoxClickTogglesTheStoredText) {
    const std::string tag = "<CONTROL TYPE=\"CHECK\" ID=\"c1\" VALUE=\"FALSE\" WIDTH=\"16\">";
    // The rewritten tag lists its attributes in a different order, with TYPE last.
    const std::string toggled = "<CONTROL ID=\"c1\" VALUE=\"TRUE\" WIDTH=\"16\" TYPE=\"CHECK\">";
    // Adds text only for display; the stored cell text must not gain it.
    Grid.OnGetDisplText = [](QObject*, int col, int row, std::string& value) {
        if (col == 2 && row == 2) value += " (shown only)";
    };
    // The second tail is very long, so the toggle must keep text that lies beyond the drawn part.
    for (const std::string& rest : {std::string(" <B>item</B>"), " <B>item</B>" + std::string(307200, 'x') + "end"}) {
        Grid.SetCells(2, 2, tag + rest);
        const QPoint box = HitPoint(Grid, 2, 2);
        ASSERT_GE(box.x(), 0);
        QTest::mouseClick(&Grid, Qt::LeftButton, {}, box);
        // Checked with EXPECT_TRUE so a failure prints only the first 120 characters and the
        // length, not the whole text.
        EXPECT_TRUE(Grid.Cells(2, 2) == toggled + rest)
            << Grid.Cells(2, 2).substr(0, 120) << "... of " << Grid.Cells(2, 2).size() << " bytes";
    }
}

// Values typed into in-cell edits and combos are kept whole, quotes, tags
// and ampersands included, and the control stays what it was.
TEST_F(GridInput, InCellValuesKeepQuotesAndAmpersands) {
    Grid.SetCells(1, 2, "<B>n</B> <CONTROL TYPE=\"EDIT\" ID=\"e1\" VALUE=\"old\" WIDTH=\"50\">");
    Grid.SetCells(2, 2, "<B>c</B> <CONTROL TYPE=\"COMBO\" ID=\"k1\" VALUE=\"Green\" WIDTH=\"50\">");
    Grid.SetColWidths(1, 90);
    Grid.SetColWidths(2, 90);
    Grid.SetRowHeights(2, 30);
    // A value with a quote, an attribute, a tag, an ampersand and an entity.
    const std::string typed = "x\" TYPE=\"BUTTON <b> & &quot;";
    for (int col : {1, 2}) {
        const QPoint at = HitPoint(Grid, col, 2);
        ASSERT_GE(at.x(), 0);
        QTest::mouseClick(&Grid, Qt::LeftButton, {}, at);
        // The widget that receives the Return and Escape keys.
        QWidget* editor = col == 1 ? static_cast<QWidget*>(ChildrenOf<TControlEdit>(Grid).at(0))
                                   : static_cast<QWidget*>(ChildrenOf<TControlCombo>(Grid).at(0));
        // Closes the combo's popup so the typing goes to its line edit.
        if (col == 2) ChildrenOf<TControlCombo>(Grid).at(0)->hidePopup();
        // The combo is used through its line edit; when it has none the assertion stops the test.
        QLineEdit* line =
            col == 1 ? ChildrenOf<TControlEdit>(Grid).at(0) : ChildrenOf<TControlCombo>(Grid).at(0)->lineEdit();
        ASSERT_NE(line, nullptr);
        // Selecting everything makes the typing replace the old value.
        line->selectAll();
        QTest::keyClicks(line, QString::fromStdString(typed));
        QTest::keyClick(editor, Qt::Key_Return);
        THTMLRenderResult hit;
        // A fresh hit test reads back the control from the stored text.
        ASSERT_TRUE(TGridAccess::Mouse(Grid).HitTestHTMLCell(col, 2, at.x(), at.y(), hit)) << Grid.Cells(col, 2);
        EXPECT_EQ(hit.ControlType, col == 1 ? "EDIT" : "COMBO") << Grid.Cells(col, 2);
        // The control type is unchanged and the value is exactly what was typed.
        EXPECT_EQ(hit.ControlValue, typed) << Grid.Cells(col, 2);
        // Opened again, the editor shows the whole value.
        QTest::mouseClick(&Grid, Qt::LeftButton, {}, at);
        if (col == 2) ChildrenOf<TControlCombo>(Grid).at(0)->hidePopup();
        // The reopened editor shows the whole stored value.
        EXPECT_EQ(line->text().toStdString(), typed);
        // Escape closes the editor before the next column.
        QTest::keyClick(editor, Qt::Key_Escape);
    }
}

// The wheel moves the current cell onto base cells only; a step down from a
// merged range counts from its last row, as the keys do.
TEST_F(GridInput, WheelStepsLandOnBaseCellsOfMergedRanges) {
    Grid.WheelScrollLines = 3;
    Grid.MergeCellRange(2, 6, 2, 4);  // columns 2 and 3, rows 6 to 9
    // Starts in column 3, inside the range's columns but above its rows.
    Grid.FocusCell(3, 4, true);
    const struct {
        int delta;
        TGridCoord cell;
    } steps[] = {{-120, {2, 6}}, {-120, {2, 12}}, {120, {2, 6}}, {120, {2, 3}}, {-30, {2, 3}}};
    for (const auto& st : steps) {
        Wheel(Grid, st.delta);
        EXPECT_EQ((TGridCoord{Grid.Col(), Grid.Row()}), st.cell) << st.delta;
        // The selection is just the current cell each time.
        EXPECT_EQ(Grid.Selection(), (TGridRect{st.cell.X, st.cell.Y, st.cell.X, st.cell.Y}));
    }
    // The base grid's own step of a row (EnableWheel off) leaves the range too.
    Grid.EnableWheel = false;
    Grid.FocusCell(2, 6, true);
    Wheel(Grid, -120);
    EXPECT_EQ((TGridCoord{Grid.Col(), Grid.Row()}), (TGridCoord{2, 10}));
}

TEST_F(GridInput, SelectingBeyondTheBottomScrollsAndGrowsTheSelection) {
    const QPoint p = At(2, 5);
    // Press at (2, 5) and hold while moving below the grid.
    QTest::mousePress(&Grid, Qt::LeftButton, {}, p);
    QTest::mouseMove(&Grid, QPoint(p.x(), Grid.height() + 20));
    // The grid keeps scrolling while the mouse stays below it; it waits up to 3 seconds for row
    // 16.
    QTRY_VERIFY_WITH_TIMEOUT(Grid.Row() >= 16, 3000);
    EXPECT_GT(Grid.TopRow(), 1);
    // The block stays anchored at the press, column 2, row 5.
    EXPECT_EQ(Grid.Selection().Top, 5);
    EXPECT_EQ(Grid.Selection().Left, 2);
    QTest::mouseRelease(&Grid, Qt::LeftButton, {}, QPoint(p.x(), Grid.height() + 20));
    const int row = Grid.Row();
    // 150 ms without a change shows that the release stopped the scrolling.
    QTest::qWait(150);
    EXPECT_EQ(Grid.Row(), row) << "the release stops the scrolling";
}

}  // namespace
