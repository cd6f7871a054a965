// Keys and clicks on a shown grid, as a person gives them: the Delete key
// after a handler that reshaped the grid, the order of a header click's
// events, the resize handle's events, and the grid's rules for typed
// characters, Home, End and select-all.
#include "grid/ExtStringGrid.h"

#include <QApplication>
#include <QMouseEvent>
#include <QPlainTextEdit>
#include <QTest>

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

using namespace cb::grid;

namespace {

class KeyAndClickRules : public ::testing::Test {
protected:
    void SetUp() override {
        Grid.SetColCount(5);
        Grid.SetRowCount(10);
        Grid.SetDefaultRowHeight(20);
        for (int r = 0; r < 10; ++r)
            for (int c = 0; c < 5; ++c) Grid.SetCells(c, r, "r" + std::to_string(r) + "c" + std::to_string(c));
        Grid.resize(420, 300);
        Grid.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&Grid));
        Grid.setFocus();
    }

    QPoint At(int col, int row) const {
        const TRect r = Grid.CellRect(col, row);
        return QPoint((r.Left + r.Right) / 2, (r.Top + r.Bottom) / 2);
    }

    // A move delivered at once (the cursor itself stays).
    void Move(QPoint at, Qt::MouseButtons held) {
        QMouseEvent e(QEvent::MouseMove, QPointF(at), QPointF(Grid.mapToGlobal(at)), Qt::NoButton, held,
                      Qt::NoModifier);
        QApplication::sendEvent(&Grid, &e);
    }

    void RecordClicks() {
        Grid.OnMouseDown = [this](QObject*, Qt::MouseButton, Qt::KeyboardModifiers, int, int) {
            Log.push_back("MouseDown");
        };
        Grid.OnClick = [this](QObject*) { Log.push_back("Click"); };
        Grid.OnMouseUp = [this](QObject*, Qt::MouseButton, Qt::KeyboardModifiers, int, int) {
            Log.push_back("MouseUp");
        };
        Grid.OnCanSort = [this](QObject*, int col, bool&) { Log.push_back("CanSort " + std::to_string(col)); };
        Grid.OnClickSort = [this](QObject*, int col) { Log.push_back("ClickSort " + std::to_string(col)); };
    }

    TExtStringGrid Grid;
    std::vector<std::string> Log;
};

using Events = std::vector<std::string>;

// Delete asks about the current row; a handler that reshapes or reorders
// the grid while it is asked ends the key: the record approved is the
// record deleted, or nothing is, and no deletion is reported.
TEST_F(KeyAndClickRules, DeleteAfterAHandlerThatReshapedTheGridDeletesNothing) {
    const struct {
        const char* Name;
        int Row;  // where Delete is pressed
        std::function<void(TExtStringGrid&)> Reshape;
        int Rows;                  // rows after the key
        std::string Kept;          // a cell text still there: row 2's, or the header's
        std::vector<int> Deleted;  // OnAutoDeleteRow
    } cases[] = {
        {"emptied to its header row", 3, [](TExtStringGrid& g) { g.SetRowCount(1); }, 1, "r0c1", {}},
        {"shrunk to three rows", 5, [](TExtStringGrid& g) { g.SetRowCount(3); }, 3, "r2c1", {}},
        {"the cursor moved", 5, [](TExtStringGrid& g) { g.FocusCell(1, 2, true); }, 10, "r2c1", {}},
        {"its row exchanged with the next",
         5,
         [](TExtStringGrid& g) { g.ExchangeRows(g.Row(), g.Row() + 1); },
         10,
         "r2c1",
         {}},
        {"sorted descending",
         3,
         [](TExtStringGrid& g) {
             g.SortSettings.Column = 1;
             g.SortSettings.Direction = sdDescending;
             g.SortByColumn();
         },
         10,
         "r7c1",
         {}},
        {"a row above removed and one appended",
         5,
         [](TExtStringGrid& g) {
             g.RemoveRows(1, 1);
             g.AppendRow();
         },
         10,
         "r3c1",
         {}},
        {"left as it was", 5, [](TExtStringGrid&) {}, 9, "r2c1", {5}},
    };
    // The records in the grid's order, by their second column.
    const auto records = [this] {
        std::vector<std::string> texts;
        for (int r = 0; r < Grid.RowCount(); ++r) texts.push_back(Grid.Cells(1, r));
        return texts;
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name);
        SetUp();
        Grid.Navigation.AllowDeleteRow = true;
        std::vector<int> deleted;
        Grid.OnAutoDeleteRow = [&](QObject*, int row) { deleted.push_back(row); };
        std::vector<std::string> left;  // the records as the handler left them
        Grid.OnCanDeleteRow = [&](QObject*, int, bool&) {
            c.Reshape(Grid);
            left = records();
        };
        Grid.FocusCell(1, c.Row, true);
        QTest::keyClick(&Grid, Qt::Key_Delete);
        EXPECT_EQ(Grid.RowCount(), c.Rows);
        EXPECT_EQ(Grid.Cells(1, c.Kept == "r0c1" ? 0 : 2), c.Kept);
        EXPECT_EQ(deleted, c.Deleted);
        // Only the record asked about may go.
        if (c.Deleted.empty()) {
            EXPECT_EQ(records(), left);
        } else {
            std::erase(left, "r" + std::to_string(c.Row) + "c1");
            EXPECT_EQ(records(), left);
        }
        Grid.OnCanDeleteRow = nullptr;
        Grid.OnAutoDeleteRow = nullptr;
    }
}

// A click on a sorting header: the release's OnClick and OnMouseUp come
// first, then the sort is asked for and done.
TEST_F(KeyAndClickRules, AHeaderClickSortsAfterTheReleaseEvents) {
    Grid.SortSettings.Show = true;
    RecordClicks();
    QTest::mouseClick(&Grid, Qt::LeftButton, {}, At(2, 0));
    EXPECT_EQ(Log, (Events{"MouseDown", "Click", "MouseUp", "CanSort 2", "ClickSort 2"}));
    Log.clear();
    // A handler may refuse the sort: the release events stay.
    Grid.OnCanSort = [this](QObject*, int, bool& doSort) {
        Log.push_back("CanSort");
        doSort = false;
    };
    QTest::mouseClick(&Grid, Qt::LeftButton, {}, At(3, 0));
    EXPECT_EQ(Log, (Events{"MouseDown", "Click", "MouseUp", "CanSort"}));
}

// Dragging the selection's resize handle is a press and a release like any
// other: the grid's mouse events fire (OnMouseDown only without editing,
// whose press the grid keeps for the handle), and the block is filled.
TEST_F(KeyAndClickRules, TheResizeHandleDragFiresTheMouseEvents) {
    for (const bool editing : {false, true}) {
        SCOPED_TRACE(editing ? "editing" : "not editing");
        SetUp();
        Grid.SetOptions(editing ? Grid.Options() | goEditing : Grid.Options() & ~goEditing);
        Grid.Navigation.AllowSmartClipboard = true;
        Grid.SetSelectionResizer(true);
        Grid.SetSelectionRectangle(true);
        Grid.SetCells(1, 1, "1");
        Grid.SetCells(1, 2, "3");
        Grid.SetSelection({1, 1, 1, 2});
        RecordClicks();
        Log.clear();
        const TRect r = Grid.GetPlainCellRect(1, 2);
        const QPoint handle(r.Right - 2, r.Bottom - 2);
        Move(handle, Qt::NoButton);
        ASSERT_EQ(Grid.MouseZone(), 5);
        QTest::mousePress(&Grid, Qt::LeftButton, {}, handle);
        EXPECT_EQ(Grid.Selection(), (TGridRect{1, 1, 1, 2})) << "the press keeps the selection";
        Move(At(1, 5), Qt::LeftButton);
        QTest::mouseRelease(&Grid, Qt::LeftButton, {}, At(1, 5));
        const Events want = editing ? Events{"MouseUp"} : Events{"MouseDown", "Click", "MouseUp"};
        EXPECT_EQ(Log, want);
        std::vector<std::string> filled;
        for (int row = 1; row <= 5; ++row) filled.push_back(Grid.Cells(1, row));
        EXPECT_EQ(filled, (std::vector<std::string>{"1", "3", "5", "7", "9"}));
        Grid.OnMouseDown = nullptr;
        Grid.OnClick = nullptr;
        Grid.OnMouseUp = nullptr;
    }
}

// A character typed on a check box or radio cell is dropped: it neither
// looks a row up nor opens an editor.
TEST_F(KeyAndClickRules, ACharacterOnACheckBoxOrRadioCellIsDropped) {
    Grid.Navigation.AutoGotoWhenSorted = true;
    Grid.SetCells(1, 6, "melon");
    for (const TCellType type : {ctCheckBox, ctRadio}) {
        SCOPED_TRACE(type == ctCheckBox ? "check box" : "radio");
        TCellGraphic* g = Grid.CreateCellGraphic(2, 3);
        g->CellType = type;
        if (type == ctRadio) g->RadioItems = {"a", "b"};
        Grid.FocusCell(2, 3, true);
        QTest::keyClicks(&Grid, "m");
        EXPECT_EQ(Grid.Row(), 3);
        // A plain cell looks the row up.
        Grid.FocusCell(3, 3, true);
        QTest::keyClicks(&Grid, "m");
        EXPECT_EQ(Grid.Row(), 6);
        Grid.SetLookupText("");
    }
}

// Typing into a cell with RangeSelectAndEdit opens the editor and keeps
// editing on, as a double click does.
TEST_F(KeyAndClickRules, TypingWithRangeSelectAndEditSwitchesEditingOn) {
    Grid.MouseActions.RangeSelectAndEdit = true;
    ASSERT_FALSE(Grid.Options() & goEditing);
    Grid.FocusCell(2, 3, true);
    QTest::keyClicks(&Grid, "q");
    ASSERT_NE(Grid.GetInplaceEdit(), nullptr);
    EXPECT_TRUE(Grid.GetInplaceEdit()->isVisible());
    EXPECT_TRUE(Grid.Options() & goEditing);
}

// A double click with RangeSelectAndEdit switches editing on and opens the
// editor, on a cell that may be edited only.
TEST_F(KeyAndClickRules, DoubleClickWithRangeSelectAndEditSwitchesEditingOn) {
    for (const bool editable : {false, true}) {
        SCOPED_TRACE(editable ? "editable" : "refused");
        SetUp();
        Grid.MouseActions.RangeSelectAndEdit = true;
        Grid.OnCanEditCell = [editable](QObject*, int, int, bool& can) { can = editable; };
        ASSERT_FALSE(Grid.Options() & goEditing);
        const QPoint at = At(2, 3);
        QTest::mouseClick(&Grid, Qt::LeftButton, {}, at);
        QMouseEvent dbl(QEvent::MouseButtonDblClick, QPointF(at), QPointF(Grid.mapToGlobal(at)), Qt::LeftButton,
                        Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(&Grid, &dbl);
        QTest::mouseRelease(&Grid, Qt::LeftButton, {}, at);
        QCoreApplication::processEvents();
        EXPECT_EQ(Grid.EditorShown(), editable);
        EXPECT_EQ(bool(Grid.Options() & goEditing), editable);
        Grid.OnCanEditCell = nullptr;
    }
}

// End and select-all with whole rows keep out of the fixed right column;
// Home and End with Ctrl follow the heFirstLastRow rule too.
TEST_F(KeyAndClickRules, HomeEndAndSelectAllKeepTheGridsRules) {
    Grid.SetOptions(Grid.Options() | goRowSelect | goRangeSelect);
    Grid.SetFixedRightCols(1);
    Grid.Navigation.HomeEndKey = heFirstLastColumn;
    Grid.FocusCell(1, 4, true);
    QTest::keyClick(&Grid, Qt::Key_End);
    EXPECT_EQ(Grid.Col(), 3) << "the last column before the fixed right one";
    QTest::keyClick(&Grid, Qt::Key_Home);
    EXPECT_EQ(Grid.Col(), 1);
    QTest::keyClick(&Grid, Qt::Key_A, Qt::ControlModifier);
    EXPECT_EQ(Grid.Selection(), (TGridRect{1, 1, 3, 9}));

    Grid.SetOptions(Grid.Options() & ~(goRowSelect | goRangeSelect));
    Grid.SetFixedRightCols(0);
    Grid.Navigation.HomeEndKey = heFirstLastRow;
    Grid.FocusCell(2, 4, true);
    QTest::keyClick(&Grid, Qt::Key_End, Qt::ControlModifier);
    EXPECT_EQ((TGridCoord{Grid.Col(), Grid.Row()}), (TGridCoord{2, 9}));
    QTest::keyClick(&Grid, Qt::Key_Home, Qt::ControlModifier);
    EXPECT_EQ((TGridCoord{Grid.Col(), Grid.Row()}), (TGridCoord{2, 1}));
}

}  // namespace
