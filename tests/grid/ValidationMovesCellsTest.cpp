// An ended edit whose validation handlers move the grid's rows or columns:
// the edited cell is no longer where the edit began, and the value goes
// into no other cell.
#include "tests/grid/EditingTestSupport.h"

#include <QTest>

#include <algorithm>
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

using namespace cb::grid;
using namespace cb::grid::test;

namespace {

class ValidationMovesCells : public EditingFixture {};

// Every cell's text, row by row.
std::vector<std::string> AllTexts(TExtStringGrid& grid) {
    std::vector<std::string> texts;
    for (int r = 0; r < grid.RowCount(); ++r)
        for (int c = 0; c < grid.ColCount(); ++c) texts.push_back(grid.Cells(c, r));
    return texts;
}

TEST_F(ValidationMovesCells, AValidatorThatMovesRowsOrColumnsWritesIntoNoOtherCell) {
    const struct {
        const char* Name;
        bool Valid;  // what the validator answers (with its own value when refusing)
        std::function<void(TExtStringGrid&)> Move;
        int RemovedCol, RemovedRow;  // -1: none
    } cases[] = {
        {"removes the edited row", true, [](TExtStringGrid& g) { g.RemoveRows(2, 1); }, -1, 2},
        {"inserts a row above", true, [](TExtStringGrid& g) { g.InsertRows(1, 1); }, -1, -1},
        {"removes the edited column", true, [](TExtStringGrid& g) { g.RemoveCols(2, 1); }, 2, -1},
        {"inserts a column before", true, [](TExtStringGrid& g) { g.InsertCols(1, 1); }, -1, -1},
        {"refuses with its value and removes the row", false, [](TExtStringGrid& g) { g.RemoveRows(2, 1); }, -1, 2},
        {"refuses with its value and inserts a row", false, [](TExtStringGrid& g) { g.InsertRows(1, 1); }, -1, -1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name);
        Grid.SetColCount(5);
        Grid.SetRowCount(6);
        for (int r = 0; r < 6; ++r)
            for (int col = 0; col < 5; ++col)
                Grid.SetCells(col, r, "c" + std::to_string(col) + "r" + std::to_string(r));
        Grid.FocusCell(2, 2, true);
        Open(TOpen::F2);
        ASSERT_TRUE(Grid.EditorShown());
        QTest::keyClick(Focus(), Qt::Key_A, Qt::ControlModifier);
        QTest::keyClicks(Focus(), "typed");
        Grid.OnCellValidate = [&](QObject*, int, int, std::string& value, bool& valid) {
            // The grid as the handler changes it.
            c.Move(Grid);
            if (!c.Valid) {
                valid = false;
                value = "corrected";
            }
        };
        QTest::keyClick(Focus(), Qt::Key_Return);
        const std::vector<std::string> after = AllTexts(Grid);
        for (const std::string& text : after) {
            EXPECT_NE(text, "typed");
            EXPECT_NE(text, "corrected");
        }
        // Every text stays but those of the row or column the handler
        // removed.
        for (int r = 0; r < 6; ++r)
            for (int col = 0; col < 5; ++col) {
                if (r == c.RemovedRow || col == c.RemovedCol) continue;
                const std::string text = "c" + std::to_string(col) + "r" + std::to_string(r);
                EXPECT_NE(std::find(after.begin(), after.end(), text), after.end()) << text;
            }
        Grid.OnCellValidate = nullptr;
        if (Grid.EditorShown()) QTest::keyClick(Focus(), Qt::Key_Escape);
        QApplication::processEvents();
    }
}

}  // namespace
