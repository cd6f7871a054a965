// Keys, the wheel, header moves and sizing, hints and header-click sorts on
// a shown grid, each driven as a person gives it: which rows Insert and
// Delete touch and what they report, the left column kept under whole-row
// selection, the typed lookup, marks from the keyboard, refused row sizing
// and moves, where a hint shows, and what a sort hands its handlers.
#include "grid/ExtStringGrid.h"
#include "grid/GridAccess.h"
#include "grid/input/GridMouse.h"

#include <QApplication>
#include <QClipboard>
#include <QMouseEvent>
#include <QPlainTextEdit>
#include <QTest>
#include <QWheelEvent>

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

using namespace cb::grid;

namespace {

using Events = std::vector<std::string>;

class KeysWheelAndMoves : public ::testing::Test {
public:
    void SetUp() override {
        Grid.SetColCount(10);
        Grid.SetRowCount(30);
        for (int c = 0; c < 10; ++c) Grid.SetColWidths(c, 60);
        for (int r = 0; r < 30; ++r) Grid.SetRowHeights(r, 20);
        for (int r = 0; r < 30; ++r)
            for (int c = 0; c < 10; ++c) Grid.SetCells(c, r, "r" + std::to_string(r) + "c" + std::to_string(c));
        Grid.resize(400, 300);
        Grid.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&Grid));
        Grid.activateWindow();
        Grid.setFocus();
    }

    QPoint At(int col, int row) const {
        const TRect r = Grid.CellRect(col, row);
        return QPoint((r.Left + r.Right) / 2, (r.Top + r.Bottom) / 2);
    }

    void Hover(QPoint at) {
        QMouseEvent e(QEvent::MouseMove, QPointF(at), QPointF(Grid.mapToGlobal(at)), Qt::NoButton, Qt::NoButton,
                      Qt::NoModifier);
        QApplication::sendEvent(&Grid, &e);
    }

    void Wheel(int delta, Qt::KeyboardModifiers mods = {}) {
        const QPoint p = At(2, 2);
        QWheelEvent e(p, Grid.mapToGlobal(p), QPoint(), QPoint(0, delta), Qt::NoButton, mods, Qt::NoScrollPhase, false);
        QApplication::sendEvent(&Grid, &e);
    }

    std::vector<int> MarkedRows() {
        std::vector<int> rows;
        for (int r = 0; r < Grid.RowCount(); ++r)
            if (Grid.IsRowSelected(r)) rows.push_back(r);
        return rows;
    }

    TExtStringGrid Grid;
};

// Insert adds a row at or below the current one as InsertPosition says,
// asking first and reporting the row added; Delete asks and removes the
// current row. Only the plain keys do it (Delete also with Shift or Ctrl).
TEST_F(KeysWheelAndMoves, InsertAndDeleteAskThenReportTheRowTheyTouched) {
    const struct {
        const char* Name;
        int Key;
        Qt::KeyboardModifiers Mods;
        TInsertPosition Position;
        bool Allow;
        int Rows, Row;       // after the key
        const char* Cell13;  // the text of (1, 3) after the key
        Events Log;
    } cases[] = {
        {"insert after", Qt::Key_Insert, {}, pInsertAfter, true, 31, 4, "r3c1", {"can insert 3", "inserted 4"}},
        {"insert before", Qt::Key_Insert, {}, pInsertBefore, true, 31, 3, "", {"can insert 3", "inserted 3"}},
        {"insert refused", Qt::Key_Insert, {}, pInsertAfter, false, 30, 3, "r3c1", {"can insert 3"}},
        {"shift insert", Qt::Key_Insert, Qt::ShiftModifier, pInsertAfter, true, 30, 3, "r3c1", {}},
        {"ctrl insert", Qt::Key_Insert, Qt::ControlModifier, pInsertAfter, true, 30, 3, "r3c1", {}},
        {"delete", Qt::Key_Delete, {}, pInsertAfter, true, 29, 3, "r4c1", {"can delete 3", "deleted 3"}},
        {"delete refused", Qt::Key_Delete, {}, pInsertAfter, false, 30, 3, "r3c1", {"can delete 3"}},
        {"shift delete",
         Qt::Key_Delete,
         Qt::ShiftModifier,
         pInsertAfter,
         true,
         29,
         3,
         "r4c1",
         {"can delete 3", "deleted 3"}},
        {"alt delete", Qt::Key_Delete, Qt::AltModifier, pInsertAfter, true, 30, 3, "r3c1", {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name);
        TExtStringGrid& g = Grid;
        g.SetRowCount(30);
        for (int r = 0; r < 30; ++r) g.SetCells(1, r, "r" + std::to_string(r) + "c1");
        g.Navigation.AllowInsertRow = true;
        g.Navigation.AllowDeleteRow = true;
        g.Navigation.InsertPosition = c.Position;
        Events log;
        g.OnCanInsertRow = [&](QObject*, int row, bool& can) {
            log.push_back("can insert " + std::to_string(row));
            can = c.Allow;
        };
        g.OnCanDeleteRow = [&](QObject*, int row, bool& can) {
            log.push_back("can delete " + std::to_string(row));
            can = c.Allow;
        };
        g.OnAutoInsertRow = [&](QObject*, int row) { log.push_back("inserted " + std::to_string(row)); };
        g.OnAutoDeleteRow = [&](QObject*, int row) { log.push_back("deleted " + std::to_string(row)); };
        g.FocusCell(2, 3, true);
        QTest::keyClick(&g, Qt::Key(c.Key), c.Mods);
        EXPECT_EQ(g.RowCount(), c.Rows);
        EXPECT_EQ(g.Row(), c.Row);
        EXPECT_EQ(g.Cells(1, 3), c.Cell13);
        EXPECT_EQ(log, c.Log);
    }
}

// Each clipboard shortcut asks its event first and acts only when allowed;
// Shift+Insert and Shift+Delete then neither insert nor delete a row.
TEST_F(KeysWheelAndMoves, ClipboardShortcutsAskTheirEventFirst) {
    Grid.SetOptions(Grid.Options() | goEditing);
    Grid.Navigation.AllowClipboardShortCuts = true;
    Grid.Navigation.AllowInsertRow = true;
    Grid.Navigation.AllowDeleteRow = true;
    const struct {
        const char* Name;
        int Key;
        Qt::KeyboardModifiers Mods;
        const char* Event;
        const char* Cell;  // (2, 3) when allowed
        const char* Clip;  // the clipboard when allowed
    } cases[] = {
        {"ctrl c", Qt::Key_C, Qt::ControlModifier, "copy", "r3c2", "r3c2"},
        {"ctrl insert", Qt::Key_Insert, Qt::ControlModifier, "copy", "r3c2", "r3c2"},
        {"ctrl x", Qt::Key_X, Qt::ControlModifier, "cut", "", "r3c2"},
        {"shift delete", Qt::Key_Delete, Qt::ShiftModifier, "cut", "", "r3c2"},
        {"ctrl v", Qt::Key_V, Qt::ControlModifier, "paste", "pasted", "pasted"},
        {"shift insert", Qt::Key_Insert, Qt::ShiftModifier, "paste", "pasted", "pasted"},
    };
    for (const auto& c : cases) {
        for (const bool allow : {false, true}) {
            SCOPED_TRACE(std::string(c.Name) + (allow ? " allowed" : " refused"));
            Grid.SetCells(2, 3, "r3c2");
            QApplication::clipboard()->setText("pasted");
            Events log;
            const auto ask = [&](const char* name) {
                return [&, name](QObject*, bool& a) {
                    log.push_back(name);
                    a = allow;
                };
            };
            Grid.OnClipboardCopy = ask("copy");
            Grid.OnClipboardCut = ask("cut");
            Grid.OnClipboardPaste = ask("paste");
            Grid.FocusCell(2, 3, true);
            QTest::keyClick(&Grid, Qt::Key(c.Key), c.Mods);
            EXPECT_EQ(log, (Events{c.Event}));
            EXPECT_EQ(Grid.Cells(2, 3), allow ? c.Cell : "r3c2");
            EXPECT_EQ(QApplication::clipboard()->text().toStdString(), allow ? c.Clip : "pasted");
            EXPECT_EQ(Grid.RowCount(), 30);
        }
    }
}

// Home and End: by row, the last row is the one above a shown floating
// footer; by column with whole-row selection, the columns scroll to the
// first or the last page.
TEST_F(KeysWheelAndMoves, HomeAndEndGoToTheEndsTheirSettingNames) {
    Grid.FloatingFooter.SetVisible(true);
    Grid.Navigation.HomeEndKey = heFirstLastRow;
    Grid.FocusCell(3, 10, true);
    QTest::keyClick(&Grid, Qt::Key_End);
    EXPECT_EQ((TGridCoord{Grid.Col(), Grid.Row()}), (TGridCoord{3, 28}));
    QTest::keyClick(&Grid, Qt::Key_Home);
    EXPECT_EQ((TGridCoord{Grid.Col(), Grid.Row()}), (TGridCoord{3, 1}));

    Grid.FloatingFooter.SetVisible(false);
    Grid.Navigation.HomeEndKey = heFirstLastColumn;
    Grid.SetOptions(Grid.Options() | goRowSelect);
    QTest::keyClick(&Grid, Qt::Key_End);
    EXPECT_EQ(Grid.Col(), 9);
    EXPECT_EQ(Grid.LeftCol(), 10 - Grid.VisibleColCount());
    QTest::keyClick(&Grid, Qt::Key_Home);
    EXPECT_EQ(Grid.Col(), 1);
    EXPECT_EQ(Grid.LeftCol(), 1);
}

// RangeSelectAndEdit lets Space toggle a check box without goEditing.
TEST_F(KeysWheelAndMoves, SpaceTogglesACheckBoxWithRangeSelectAndEdit) {
    Grid.MouseActions.RangeSelectAndEdit = true;
    TCellGraphic* box = Grid.CreateCellGraphic(2, 3);
    box->CellType = ctCheckBox;
    int clicks = 0;
    Grid.OnCheckBoxClick = [&](QObject*, int, int, bool) { ++clicks; };
    Grid.FocusCell(2, 3, true);
    QTest::keyClick(&Grid, Qt::Key_Space);
    EXPECT_TRUE(box->CellBoolean);
    EXPECT_EQ(clicks, 1);
}

// With whole-row selection and KeepHorizScroll, moving between rows by
// keys, the wheel or a header-click sort leaves the columns scrolled as
// they were.
TEST_F(KeysWheelAndMoves, RowMovesKeepTheColumnsScrolledWithKeepHorizScroll) {
    Grid.SetOptions(Grid.Options() | goRowSelect);
    Grid.Navigation.KeepHorizScroll = true;
    Grid.SortSettings.Show = true;
    Grid.WheelScrollLines = 3;
    const struct {
        const char* Name;
        std::function<void(KeysWheelAndMoves&)> Move;
    } cases[] = {
        {"down", [](KeysWheelAndMoves& t) { QTest::keyClick(&t.Grid, Qt::Key_Down); }},
        {"up", [](KeysWheelAndMoves& t) { QTest::keyClick(&t.Grid, Qt::Key_Up); }},
        {"page down", [](KeysWheelAndMoves& t) { QTest::keyClick(&t.Grid, Qt::Key_PageDown); }},
        {"page up", [](KeysWheelAndMoves& t) { QTest::keyClick(&t.Grid, Qt::Key_PageUp); }},
        {"wheel", [](KeysWheelAndMoves& t) { t.Wheel(-120); }},
        {"header click", [](KeysWheelAndMoves& t) { QTest::mouseClick(&t.Grid, Qt::LeftButton, {}, t.At(6, 0)); }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name);
        Grid.FocusCell(1, 10, true);
        Grid.SetLeftCol(5);
        ASSERT_EQ(Grid.LeftCol(), 5);
        c.Move(*this);
        EXPECT_EQ(Grid.LeftCol(), 5);
    }
}

// The navigation keys, Insert and Delete start a new typed lookup when
// released; Home does not. The lookup reads the shown sort column.
TEST_F(KeysWheelAndMoves, ReleasedKeysClearTheLookupAndItReadsTheSortColumn) {
    const struct {
        int Key;
        bool Clears;
    } cases[] = {
        {Qt::Key_PageUp, true}, {Qt::Key_PageDown, true}, {Qt::Key_End, true},    {Qt::Key_Left, true},
        {Qt::Key_Up, true},     {Qt::Key_Right, true},    {Qt::Key_Down, true},   {Qt::Key_Insert, true},
        {Qt::Key_Delete, true}, {Qt::Key_Home, false},    {Qt::Key_Shift, false}, {Qt::Key_F5, false},
    };
    for (const auto& c : cases) {
        Grid.SetLookupText("ab");
        QTest::keyRelease(&Grid, Qt::Key(c.Key));
        EXPECT_EQ(Grid.LookupText(), c.Clears ? "" : "ab") << QTest::toString(QKeySequence(c.Key));
    }

    Grid.SetCells(1, 7, "kiwi");
    Grid.SetCells(4, 9, "kiwi");
    EXPECT_EQ(Grid.FindRowByPrefix("KI"), 7);
    Grid.SortSettings.Column = 4;
    EXPECT_EQ(Grid.FindRowByPrefix("KI"), 7) << "the sort column only when shown";
    Grid.SortSettings.Show = true;
    EXPECT_EQ(Grid.FindRowByPrefix("KI"), 9);
}

// Navigation keys mark rows and columns in disjunct mode: a plain key marks
// the new current row alone, Shift marks exactly the rows of the
// selection, Ctrl adds the new row; Space toggles the current one.
TEST_F(KeysWheelAndMoves, NavigationKeysMarkDisjunctRowsAndColumns) {
    Grid.MouseActions.DisjunctRowSelect = true;
    Grid.SetRowSelected(20, true);
    Grid.FocusCell(2, 4, true);
    QTest::keyClick(&Grid, Qt::Key_Down);
    EXPECT_EQ(MarkedRows(), (std::vector<int>{5}));
    QTest::keyClick(&Grid, Qt::Key_Down, Qt::ShiftModifier);
    QTest::keyClick(&Grid, Qt::Key_Down, Qt::ShiftModifier);
    EXPECT_EQ(MarkedRows(), (std::vector<int>{5, 6, 7}));
    QTest::keyClick(&Grid, Qt::Key_Up, Qt::ShiftModifier);
    EXPECT_EQ(MarkedRows(), (std::vector<int>{5, 6}));
    Grid.FocusCell(2, 10, true);
    QTest::keyClick(&Grid, Qt::Key_Down, Qt::ControlModifier);
    EXPECT_EQ(MarkedRows(), (std::vector<int>{5, 6, 11}));
    QTest::keyClick(&Grid, Qt::Key_Space);
    EXPECT_EQ(MarkedRows(), (std::vector<int>{5, 6}));

    Grid.MouseActions.DisjunctRowSelect = false;
    Grid.MouseActions.DisjunctColSelect = true;
    Grid.FocusCell(2, 4, true);
    QTest::keyClick(&Grid, Qt::Key_Right);
    QTest::keyClick(&Grid, Qt::Key_Right, Qt::ShiftModifier);
    std::vector<int> cols;
    for (int c = 0; c < Grid.ColCount(); ++c)
        if (Grid.IsColumnSelected(c)) cols.push_back(c);
    EXPECT_EQ(cols, (std::vector<int>{3, 4}));
}

// With AlwaysEdit an arrow key opens the editor on the cell it moves to,
// but not on a check box.
TEST_F(KeysWheelAndMoves, AlwaysEditOpensTheEditorWhereAnArrowLands) {
    Grid.SetOptions(Grid.Options() | goEditing);
    Grid.Navigation.AlwaysEdit = true;
    TCellGraphic* box = Grid.CreateCellGraphic(3, 5);
    box->CellType = ctCheckBox;
    Grid.FocusCell(2, 4, true);
    ASSERT_FALSE(Grid.EditorShown());
    QTest::keyClick(&Grid, Qt::Key_Down);
    ASSERT_TRUE(Grid.EditorShown());
    EXPECT_EQ((TGridCoord{Grid.Col(), Grid.Row()}), (TGridCoord{2, 5}));
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Escape);
    ASSERT_FALSE(Grid.EditorShown());
    QTest::keyClick(&Grid, Qt::Key_Right);
    EXPECT_EQ((TGridCoord{Grid.Col(), Grid.Row()}), (TGridCoord{3, 5}));
    EXPECT_FALSE(Grid.EditorShown()) << "a check box takes no editor";
}

// Tab from top to bottom steps over a range merged down and wraps to the
// next column; Shift+Tab at the first cell wraps to the last normal cell.
TEST_F(KeysWheelAndMoves, TabDownwardsStepsOverMergedRowsAndWraps) {
    Grid.SetOptions(Grid.Options() | goTabs);
    Grid.Navigation.TabAdvanceDirection = adTopBottom;
    Grid.SetFixedFooters(1);
    Grid.MergeCellRange(2, 3, 1, 3);
    const struct {
        const char* Name;
        TGridCoord From;
        bool Back;
        TGridCoord To;
    } cases[] = {
        {"over the merged rows", {2, 3}, false, {2, 6}},
        {"last row wraps to the next column", {2, 28}, false, {3, 1}},
        {"back one row", {2, 7}, true, {2, 6}},
        {"back from the top", {3, 1}, true, {2, 28}},
        {"back from the first cell", {1, 1}, true, {9, 28}},
    };
    for (const auto& c : cases) {
        Grid.FocusCell(c.From.X, c.From.Y, true);
        if (c.Back)
            QTest::keyClick(&Grid, Qt::Key_Backtab, Qt::ShiftModifier);
        else
            QTest::keyClick(&Grid, Qt::Key_Tab);
        EXPECT_EQ((TGridCoord{Grid.Col(), Grid.Row()}), c.To) << c.Name;
    }
}

// ---------------------------------------------------------------------------
// Wheel

// The arrows step over a merged range whose base cell stands in a fixed
// row (or column), as over any range: the current cell never stays on it.
TEST_F(KeysWheelAndMoves, ArrowsStepPastARangeBasedInTheFixedCells) {
    const struct {
        const char* Name;
        TGridRect Range;  // columns and rows
        int FromCol, FromRow;
        Qt::Key Key;
        int Steps;
        int ToCol, ToRow;
    } cases[] = {
        {"right past rows 0-3", {2, 0, 2, 3}, 1, 2, Qt::Key_Right, 1, 3, 2},
        {"left past rows 0-3", {2, 0, 2, 3}, 3, 2, Qt::Key_Left, 1, 1, 2},
        {"up into rows 0-3 stays below the fixed row", {2, 0, 2, 3}, 2, 5, Qt::Key_Up, 3, 2, 4},
        {"right past rows 0-3 and 0-1", {2, 0, 3, 1}, 1, 1, Qt::Key_Right, 1, 4, 1},
        {"down past columns 0-3", {0, 2, 3, 2}, 1, 1, Qt::Key_Down, 1, 1, 3},
        {"up past columns 0-3", {0, 2, 3, 2}, 2, 3, Qt::Key_Up, 1, 2, 1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name);
        SetUp();
        Grid.SetFixedRows(1);
        Grid.SetFixedCols(1);
        Grid.MergeCellRange(c.Range.Left, c.Range.Top, c.Range.Right - c.Range.Left + 1,
                            c.Range.Bottom - c.Range.Top + 1);
        Grid.setFocus();
        Grid.FocusCell(c.FromCol, c.FromRow, true);
        for (int i = 0; i < c.Steps; ++i) QTest::keyClick(&Grid, c.Key);
        EXPECT_EQ(Grid.Col(), c.ToCol);
        EXPECT_EQ(Grid.Row(), c.ToRow);
        Grid.SplitMergedRange(c.Range.Left, c.Range.Top);
    }
}

TEST_F(KeysWheelAndMoves, TheWheelStopsAboveTheFootersAndStepsOneRowWithoutEnableWheel) {
    Grid.WheelScrollLines = 3;
    Grid.SetFixedFooters(2);
    Grid.FocusCell(2, 25, true);
    Wheel(-120);
    EXPECT_EQ(Grid.Row(), 27);
    Wheel(-120);
    EXPECT_EQ(Grid.Row(), 27);

    Grid.EnableWheel = false;
    Grid.FocusCell(2, 10, true);
    Wheel(-240);
    EXPECT_EQ(Grid.Row(), 12) << "one row per notch";
    Wheel(120);
    EXPECT_EQ(Grid.Row(), 11);

    // A grid of its header row alone with FixedRowAlways takes no wheel.
    Grid.EnableWheel = true;
    Grid.SetFixedFooters(0);
    Grid.SetRowCount(1);
    Grid.SetFixedRowAlways(true);
    const int row = Grid.Row();
    Wheel(-120);
    Wheel(120);
    EXPECT_EQ(Grid.Row(), row);
}

// ---------------------------------------------------------------------------
// Sizing and moving rows

// A refusal by OnRowSize keeps a row border from sizing; a refusal by
// OnRowMove or OnColumnMove on the first move ends the move.
TEST_F(KeysWheelAndMoves, RefusedRowSizingAndMovesChangeNothing) {
    Grid.SetOptions(Grid.Options() | goRowSizing | goRowMoving | goColMoving);
    Events log;
    Grid.OnRowSize = [&](QObject*, int row, bool& allow) {
        log.push_back("row size " + std::to_string(row));
        allow = false;
    };
    const QPoint edge(10, Grid.CellRect(0, 4).Bottom - 1);
    Hover(edge);
    EXPECT_NE(Grid.cursor().shape(), Qt::SplitVCursor);
    QTest::mousePress(&Grid, Qt::LeftButton, {}, edge);
    EXPECT_NE(Grid.GridState(), gsRowSizing);
    QTest::mouseMove(&Grid, edge + QPoint(0, 15));
    QTest::mouseRelease(&Grid, Qt::LeftButton, {}, edge + QPoint(0, 15));
    EXPECT_EQ(Grid.RowHeights(4), 20);
    ASSERT_FALSE(log.empty());
    EXPECT_EQ(log.front(), "row size 4");

    Grid.OnRowMove = [&](QObject*, int row, bool& allow) {
        log.push_back("row move " + std::to_string(row));
        allow = false;
    };
    log.clear();
    QTest::mousePress(&Grid, Qt::LeftButton, {}, At(0, 3));
    QTest::mouseMove(&Grid, At(0, 5));
    QTest::mouseMove(&Grid, At(0, 6));
    QTest::mouseRelease(&Grid, Qt::LeftButton, {}, At(0, 6));
    EXPECT_EQ(Grid.Cells(1, 3), "r3c1");
    EXPECT_EQ(Grid.Cells(1, 6), "r6c1");
    ASSERT_FALSE(log.empty());
    EXPECT_EQ(log.front(), "row move 3");

    Grid.OnColumnMove = [&](QObject*, int col, bool& allow) {
        log.push_back("column move " + std::to_string(col));
        allow = false;
    };
    log.clear();
    QTest::mousePress(&Grid, Qt::LeftButton, {}, At(2, 0));
    QTest::mouseMove(&Grid, At(3, 0));
    QTest::mouseMove(&Grid, At(4, 0));
    QTest::mouseRelease(&Grid, Qt::LeftButton, {}, At(4, 0));
    EXPECT_EQ(Grid.Cells(2, 1), "r1c2");
    EXPECT_EQ(Grid.Cells(4, 1), "r1c4");
    ASSERT_FALSE(log.empty());
    EXPECT_EQ(log.front(), "column move 2");
}

// Dragged along a header, the selection takes whole rows or columns from
// the pressed one to the one under the mouse, never the fixed ones.
TEST_F(KeysWheelAndMoves, HeaderDragsSelectWholeRowsAndColumns) {
    Grid.SetOptions(Grid.Options() | goRangeSelect);
    Grid.MouseActions.RowSelect = true;
    Grid.MouseActions.ColSelect = true;
    const struct {
        const char* Name;
        TGridCoord From, To;
        TGridRect Selection;
    } cases[] = {
        {"rows down", {0, 5}, {0, 8}, {1, 5, 9, 8}},
        {"rows up onto the header", {0, 5}, {0, 0}, {1, 1, 9, 5}},
        {"rows beside the header column", {0, 5}, {3, 7}, {1, 5, 9, 7}},
        {"columns right", {2, 0}, {4, 0}, {2, 1, 4, 29}},
        {"columns left onto the fixed column", {3, 0}, {0, 0}, {1, 1, 3, 29}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name);
        Hover(At(c.From.X, c.From.Y));
        QTest::mousePress(&Grid, Qt::LeftButton, {}, At(c.From.X, c.From.Y));
        QTest::mouseMove(&Grid, At(c.To.X, c.To.Y));
        QTest::mouseRelease(&Grid, Qt::LeftButton, {}, At(c.To.X, c.To.Y));
        EXPECT_EQ(Grid.Selection(), c.Selection);
    }
}

// With RangeSelectAndEdit a drag selects: editing, which typing switched
// on, goes off while the button is held, so the block can then be dragged;
// the next typed character switches it on again.
TEST_F(KeysWheelAndMoves, ADragWithRangeSelectAndEditSelectsAndTheBlockCanBeDragged) {
    Grid.SetOptions(Grid.Options() | goRangeSelect);
    Grid.MouseActions.RangeSelectAndEdit = true;
    Grid.DragDropSettings.OleDropSource = true;
    Events drags;
    Grid.OnOleDrag = [&](QObject*, int row, int col, const std::string& data, bool& allow) {
        drags.push_back(std::to_string(row) + "," + std::to_string(col) + " " + data);
        allow = false;
    };
    Grid.FocusCell(2, 3, true);
    QTest::keyClicks(&Grid, "q");
    ASSERT_TRUE(Grid.Options() & goEditing);
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Escape);
    ASSERT_FALSE(Grid.EditorShown());

    QTest::mousePress(&Grid, Qt::LeftButton, {}, At(2, 4));
    QTest::mouseMove(&Grid, At(3, 6));
    QTest::mouseRelease(&Grid, Qt::LeftButton, {}, At(3, 6));
    EXPECT_EQ(Grid.Selection(), (TGridRect{2, 4, 3, 6}));
    EXPECT_FALSE(Grid.Options() & goEditing);

    QTest::mousePress(&Grid, Qt::LeftButton, {}, At(2, 5));
    QTest::mouseMove(&Grid, At(2, 5) + QPoint(0, 8));
    QTest::mouseRelease(&Grid, Qt::LeftButton, {}, At(2, 5) + QPoint(0, 8));
    EXPECT_EQ(drags, (Events{"5,2 r5c2"}));

    QTest::keyClicks(&Grid, "z");
    EXPECT_TRUE(Grid.Options() & goEditing);
    EXPECT_TRUE(Grid.EditorShown());
}

// An enhanced move dragged past the grid's edge scrolls one line per move,
// back as far as the first line after the fixed ones.
TEST_F(KeysWheelAndMoves, EnhancedMovesScrollPastTheEdges) {
    Grid.SetOptions(Grid.Options() | goColMoving | goRowMoving);
    Grid.EnhRowColMove = true;
    QTest::mousePress(&Grid, Qt::LeftButton, {}, At(2, 0));
    QTest::mouseMove(&Grid, At(3, 0));
    QTest::mouseMove(&Grid, QPoint(Grid.width() + 10, 10));
    EXPECT_EQ(Grid.LeftCol(), 2);
    QTest::mouseMove(&Grid, QPoint(Grid.width() + 12, 10));
    EXPECT_EQ(Grid.LeftCol(), 3);
    for (int i = 0; i < 5; ++i) QTest::mouseMove(&Grid, QPoint(5, 10 + i));
    EXPECT_EQ(Grid.LeftCol(), 1);
    QTest::mouseRelease(&Grid, Qt::LeftButton, {}, QPoint(5, 14));

    QTest::mousePress(&Grid, Qt::LeftButton, {}, At(0, 3));
    QTest::mouseMove(&Grid, At(0, 4));
    QTest::mouseMove(&Grid, QPoint(10, Grid.height() + 10));
    EXPECT_EQ(Grid.TopRow(), 2);
    for (int i = 0; i < 5; ++i) QTest::mouseMove(&Grid, QPoint(10 + i, 5));
    EXPECT_EQ(Grid.TopRow(), 1);
    QTest::mouseRelease(&Grid, Qt::LeftButton, {}, QPoint(14, 5));
}

// ---------------------------------------------------------------------------
// Hints

// A hint shows 6 pixels below a cell's left edge, at its top with the cell
// text, at its top-right corner for a comment; an anchor's hint is what
// OnAnchorHint makes of it.
TEST_F(KeysWheelAndMoves, HintsShowWhereTheirKindSays) {
    Grid.OnGridHint = [](QObject*, int row, int col, std::string& h) {
        if (h.empty()) h = "hint " + std::to_string(row) + "," + std::to_string(col);
    };
    TPoint where;
    const TRect r = Grid.CellRect(3, 4);
    EXPECT_EQ(Grid.GetCellHint(At(3, 4).x(), At(3, 4).y(), where), "hint 4,3");
    EXPECT_EQ(where, (TPoint{r.Left, r.Bottom + 6}));

    Grid.HintShowCells = true;
    EXPECT_EQ(Grid.GetCellHint(At(3, 4).x(), At(3, 4).y(), where), "r4c3");
    EXPECT_EQ(where, (TPoint{r.Left, r.Top}));
    EXPECT_EQ(Grid.GetCellHint(At(3, 0).x(), At(3, 0).y(), where), "hint 0,3") << "a header is no normal cell";
    Grid.HintShowCells = false;

    Grid.AnchorHint = true;
    Grid.SetCells(2, 6, "<A href=\"fruit\">apples</A>");
    Grid.OnAnchorHint = [](QObject*, int row, int col, std::string& anchor) {
        anchor = "go to " + anchor + " from " + std::to_string(row) + "," + std::to_string(col);
    };
    const TRect a = Grid.CellRect(2, 6);
    QPoint link(-1, -1);
    for (int x = a.Left; x < a.Right && link.x() < 0; ++x) {
        THTMLRenderResult hit;
        if (TGridAccess::Mouse(Grid).HitTestHTMLCell(2, 6, x, (a.Top + a.Bottom) / 2, hit))
            link = QPoint(x, (a.Top + a.Bottom) / 2);
    }
    ASSERT_GE(link.x(), 0);
    EXPECT_EQ(Grid.GetCellHint(link.x(), link.y(), where), "go to fruit from 6,2");
}

// ---------------------------------------------------------------------------
// Header-click sorts

// A new grid's sort settings, as stored forms rely on them.
TEST(SortSettingsDefaults, AsANewGridHoldsThem) {
    TExtStringGrid grid;
    const TSortSettings& s = grid.SortSettings;
    EXPECT_EQ(s.Column, 0);
    EXPECT_EQ(s.Direction, sdAscending);
    EXPECT_EQ(s.Row(), 0);
    EXPECT_EQ(s.IndexColor, cb::gfx::clYellow);
    EXPECT_EQ(s.BlankPos, blFirst);
    const struct {
        const char* Name;
        bool Value, Default;
    } flags[] = {
        {"Show", s.Show, false},
        {"IndexShow", s.IndexShow, false},
        {"Full", s.Full, true},
        {"SingleColumn", s.SingleColumn, false},
        {"IgnoreBlanks", s.IgnoreBlanks, false},
        {"AutoFormat", s.AutoFormat, true},
        {"FixedCols", s.FixedCols, false},
        {"NormalCellsOnly", s.NormalCellsOnly, false},
        {"AutoColumnMerge", s.AutoColumnMerge, false},
    };
    for (const auto& f : flags) EXPECT_EQ(f.Value, f.Default) << f.Name;
}

// A sort hands OnGetFormat the style AutoFormat starts with and empty
// prefix and suffix; OnCustomCompare the two rows' texts, OnRawCompare the
// column and two row numbers of the sorted range.
TEST_F(KeysWheelAndMoves, ASortHandsItsHandlersWhatTheyCompare) {
    Grid.SetRowCount(5);
    const char* fruit[] = {"", "pear", "fig", "apple", "kiwi"};
    for (int r = 1; r < 5; ++r) Grid.SetCells(3, r, fruit[r]);
    Grid.SortSettings.Column = 3;
    Grid.SortSettings.Full = false;
    for (const bool autoFormat : {true, false}) {
        SCOPED_TRACE(autoFormat);
        Grid.SortSettings.AutoFormat = autoFormat;
        Events seen;
        Grid.OnGetFormat = [&](QObject*, int col, TSortStyle& style, std::string& prefix, std::string& suffix) {
            seen.push_back(std::to_string(col) + " " + std::to_string(int(style)) + " [" + prefix + "][" + suffix +
                           "]");
        };
        Grid.SortByColumn();
        ASSERT_FALSE(seen.empty());
        EXPECT_EQ(seen.front(), "3 " + std::to_string(int(autoFormat ? ssAutomatic : ssAlphabetic)) + " [][]");
    }
    Grid.SortSettings.AutoFormat = true;
    for (int r = 1; r < 5; ++r) Grid.SetCells(3, r, fruit[r]);

    bool pairsHeld = true;
    Grid.OnGetFormat = [](QObject*, int, TSortStyle& style, std::string&, std::string&) { style = ssCustom; };
    Grid.OnCustomCompare = [&](QObject*, const std::string& a, const std::string& b, int& res) {
        pairsHeld = pairsHeld && res == 0;
        res = a < b ? -1 : a > b ? 1 : 0;
    };
    Grid.SortByColumn();
    EXPECT_TRUE(pairsHeld) << "Res arrives 0";
    EXPECT_EQ(Grid.Cells(3, 1), "apple");
    EXPECT_EQ(Grid.Cells(3, 4), "pear");

    Events raw;
    Grid.OnGetFormat = [](QObject*, int, TSortStyle& style, std::string&, std::string&) { style = ssRaw; };
    Grid.SortSettings.Direction = sdDescending;
    Grid.OnRawCompare = [&](QObject*, int col, int r1, int r2, int& res) {
        if (col != 3 || r1 < 1 || r1 > 4 || r2 < 1 || r2 > 4 || res != 0) raw.push_back("bad call");
        const std::string a = Grid.Cells(col, r1), b = Grid.Cells(col, r2);
        res = a < b ? -1 : a > b ? 1 : 0;
    };
    Grid.SortByColumn();
    EXPECT_TRUE(raw.empty());
    EXPECT_EQ(Grid.Cells(3, 1), "pear");
    EXPECT_EQ(Grid.Cells(3, 4), "apple");
}

// In index mode a plain header click on the only indexed column flips it;
// on another column it starts a new list with that column ascending.
TEST_F(KeysWheelAndMoves, APlainClickInIndexModeFlipsOrRestartsTheList) {
    Grid.SetRowCount(5);
    const char* fruit[] = {"", "pear", "fig", "apple", "kiwi"};
    for (int r = 1; r < 5; ++r) Grid.SetCells(3, r, fruit[r]);
    Grid.SortSettings.Show = true;
    Grid.SortSettings.IndexShow = true;
    std::vector<int> clicked;
    Grid.OnClickSort = [&](QObject*, int col) { clicked.push_back(col); };
    QTest::mouseClick(&Grid, Qt::LeftButton, {}, At(3, 0));
    EXPECT_EQ(Grid.SortIndexes.Items(), (std::vector<int>{3}));
    EXPECT_EQ(Grid.Cells(3, 1), "apple");
    QTest::mouseClick(&Grid, Qt::LeftButton, {}, At(3, 0));
    EXPECT_EQ(unsigned(Grid.SortIndexes.Item(0)), 3u | TSortIndexList::kDescending);
    EXPECT_EQ(Grid.Cells(3, 1), "pear");
    QTest::mouseClick(&Grid, Qt::LeftButton, Qt::ShiftModifier, At(4, 0));
    QTest::mouseClick(&Grid, Qt::LeftButton, {}, At(4, 0));
    EXPECT_EQ(Grid.SortIndexes.Items(), (std::vector<int>{4})) << "two entries: a new list";
    // OnClickSort names SortSettings.Column, which index clicks leave alone.
    EXPECT_EQ(clicked, (std::vector<int>{0, 0, 0, 0}));
}

// A header click ends an open edit with its value before sorting, and with
// AutoColumnMerge merges the listed columns' equal runs again after it.
TEST_F(KeysWheelAndMoves, AHeaderClickSortsTheEditedValueAndMergesAgain) {
    Grid.SetRowCount(6);
    const char* group[] = {"", "b", "a", "b", "a", "c"};
    const char* fruit[] = {"", "pear", "fig", "apple", "kiwi", "lime"};
    for (int r = 1; r < 6; ++r) {
        Grid.SetCells(1, r, group[r]);
        Grid.SetCells(3, r, fruit[r]);
    }
    Grid.SortSettings.Show = true;
    Grid.SetOptions(Grid.Options() | goEditing);
    Grid.FocusCell(3, 5, true);
    QTest::keyClick(&Grid, Qt::Key_B);
    ASSERT_TRUE(Grid.EditorShown());
    QTest::keyClicks(QApplication::focusWidget(), "anana");
    QTest::mouseClick(&Grid, Qt::LeftButton, {}, At(3, 0));
    EXPECT_FALSE(Grid.EditorShown());
    EXPECT_EQ(Grid.Cells(3, 2), "banana");

    Grid.SortSettings.AutoColumnMerge = true;
    Grid.MergeColumnList.AddValue(1);
    QTest::mouseClick(&Grid, Qt::LeftButton, {}, At(1, 0));
    EXPECT_EQ(Grid.GetMergedSpan(1, 1).Y, 1) << "rows 1 and 2 hold a";
    EXPECT_EQ(Grid.GetMergedSpan(1, 3).Y, 1) << "rows 3 and 4 hold b";
    QTest::mouseClick(&Grid, Qt::LeftButton, {}, At(1, 0));
    EXPECT_EQ(Grid.Cells(1, 1), "c");
    EXPECT_EQ(Grid.GetMergedSpan(1, 2).Y, 1) << "b, after the split";
    EXPECT_EQ(Grid.GetMergedSpan(1, 1).Y, 0);
}

}  // namespace
