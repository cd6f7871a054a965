// The grid's data operations as its callers and users reach them: a
// header click while a cell is being edited, the CSV import through the
// grid's own doors (replace and append) and the workbook import.
#include "grid/ExtStringGrid.h"
#include "tests/common/TestSupport.h"

#include <QApplication>
#include <QDropEvent>
#include <QMimeData>
#include <QTest>
#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace cb::grid;

namespace {

std::vector<std::string> Column(const TExtStringGrid& grid, int col) {
    std::vector<std::string> out;
    for (int r = grid.FixedRows(); r < grid.RowCount(); ++r) out.push_back(grid.Cells(col, r));
    return out;
}

QPoint Centre(const TExtStringGrid& grid, int col, int row) {
    const TRect r = grid.GetPlainCellRect(col, row);
    return QPoint((r.Left + r.Right) / 2, (r.Top + r.Bottom) / 2);
}

}  // namespace

// A value typed into a cell and not yet entered is kept by a header click:
// it goes into its cell first and is sorted with its row.
TEST(DataOperations, AHeaderClickSortsTheValueBeingTyped) {
    TExtStringGrid g;
    g.resize(400, 200);
    g.SetColCount(3);
    g.SetRowCount(5);
    g.SetOptions(g.Options() | goEditing);
    const char* texts[] = {"30", "10", "40", "20"};
    for (int r = 1; r <= 4; ++r) {
        g.SetCells(1, r, texts[r - 1]);
        g.SetCells(2, r, "row" + std::to_string(r));
    }
    g.SortSettings.Show = true;
    g.SortSettings.Column = 2;
    g.show();
    QApplication::setActiveWindow(&g);
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&g));
    g.FocusCell(1, 3, true);
    QTest::keyClicks(&g, "5");
    ASSERT_TRUE(g.EditorShown());
    QTest::mouseClick(&g, Qt::LeftButton, {}, Centre(g, 1, 0));
    EXPECT_FALSE(g.EditorShown());
    EXPECT_EQ(Column(g, 1), (std::vector<std::string>{"5", "10", "20", "30"}));
    EXPECT_EQ(Column(g, 2), (std::vector<std::string>{"row3", "row2", "row4", "row1"}));
}

// ImportCSVFile replaces from cell (0, 0); ImportCSV with append adds the
// records below the normal rows, above a fixed footer; progress follows
// both. A workbook import reports that no spreadsheet program serves it,
// and the grid stays as it was.
TEST(DataOperations, ImportDoorsOfTheGrid) {
    cbtest::TempDir dir;
    cbtest::writeFile(dir.file("a.csv"), "a;b;c\n1;2;3\n");
    TExtStringGrid g;
    g.SetColCount(2);
    g.SetRowCount(6);
    g.SetCells(0, 5, "old");
    std::vector<int> progress;
    g.OnFileProgress = [&](QObject*, int percent) { progress.push_back(percent); };
    g.ImportCSVFile(dir.file("a.csv"));
    EXPECT_EQ(g.RowCount(), 2);
    EXPECT_EQ(g.ColCount(), 3);
    EXPECT_EQ(g.Cells(2, 1), "3");
    EXPECT_EQ(progress.back(), 100);

    g.SetFixedFooters(1);
    g.SetRowCount(3);
    g.SetCells(0, 2, "total");
    progress.clear();
    g.ImportCSV(dir.file("a.csv"), true);
    ASSERT_EQ(g.RowCount(), 5);
    EXPECT_EQ(g.Cells(0, 2), "a");
    EXPECT_EQ(g.Cells(2, 3), "3");
    EXPECT_EQ(g.Cells(0, 4), "total");
    EXPECT_EQ(progress.back(), 100);

    g.ImportCSV(dir.file("a.csv"), false);
    EXPECT_EQ(g.RowCount(), 3) << "the records and the footer row";

    for (const char* sheet : {"", "Sheet1"}) {
        try {
            if (*sheet)
                g.ImportWorksheet(dir.file("book.xls"), sheet);
            else
                g.ImportWorkbookFile(dir.file("book.xls"));
            ADD_FAILURE() << "a workbook was read";
        } catch (const EExtGridError& e) {
            EXPECT_STREQ(e.what(), "Excel OLE server not found");
        }
        EXPECT_EQ(g.RowCount(), 3);
        EXPECT_EQ(g.Cells(0, 0), "a");
    }
}

// With AutoColumnMerge a header click splits the listed columns' merges,
// sorts, and merges the equal runs again: the first listed column by its
// texts, a later one only inside the blocks of the earlier ones.
TEST(DataOperations, AHeaderClickMergesTheListedColumnsAgain) {
    TExtStringGrid g;
    g.resize(400, 240);
    g.SetColCount(3);
    g.SetRowCount(6);
    const char* region[] = {"B", "A", "B", "A", "A"};
    const char* kind[] = {"x", "x", "y", "x", "y"};
    for (int r = 1; r <= 5; ++r) {
        g.SetCells(1, r, region[r - 1]);
        g.SetCells(2, r, kind[r - 1]);
    }
    g.SortSettings.Show = true;
    g.SortSettings.AutoColumnMerge = true;
    g.SortSettings.Column = 2;
    g.MergeColumnList.AddValue(1);
    g.MergeColumnList.AddValue(2);
    // The list's change merged at once: "A" at rows 4 and 5 is the only run
    // (a span counts the rows a range has past its first).
    EXPECT_EQ(g.GetMergedSpan(1, 4), (TGridCoord{0, 1}));
    g.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&g));
    int clicked = -1;
    g.OnClickSort = [&](QObject*, int col) { clicked = col; };
    QTest::mouseClick(&g, Qt::LeftButton, {}, Centre(g, 1, 0));
    EXPECT_EQ(clicked, 1);
    EXPECT_EQ(Column(g, 1), (std::vector<std::string>{"A", "A", "A", "B", "B"}));
    EXPECT_EQ(Column(g, 2), (std::vector<std::string>{"x", "x", "y", "x", "y"}));
    EXPECT_EQ(g.GetMergedSpan(1, 1), (TGridCoord{0, 2}));
    EXPECT_EQ(g.GetMergedSpan(1, 4), (TGridCoord{0, 1}));
    EXPECT_EQ(g.GetMergedSpan(2, 1), (TGridCoord{0, 1}));
    EXPECT_FALSE(g.IsInMergedRange(2, 3));
    EXPECT_FALSE(g.IsInMergedRange(2, 4)) << "x of B does not join x of A across the block";
    EXPECT_FALSE(g.IsInMergedRange(2, 5));
    // Sorted back down: the old merges are gone, the new ones in place.
    QTest::mouseClick(&g, Qt::LeftButton, {}, Centre(g, 1, 0));
    EXPECT_EQ(Column(g, 1), (std::vector<std::string>{"B", "B", "A", "A", "A"}));
    EXPECT_EQ(g.GetMergedSpan(1, 1), (TGridCoord{0, 1}));
    EXPECT_EQ(g.GetMergedSpan(1, 3), (TGridCoord{0, 2}));
    g.RenderToImage();
}

// Text dropped from another program lands as a paste does: a merged range
// the block reaches into is split so every dropped field shows, the change
// is reported with the block, and the footer's sum follows.
TEST(DataOperations, ADroppedTextIsReportedAndShowsInEveryCell) {
    TExtStringGrid g;
    g.resize(400, 240);
    g.SetColCount(4);
    g.SetRowCount(6);
    for (int r = 1; r <= 4; ++r) g.SetCells(1, r, "1");
    g.MergeCellRange(2, 2, 2, 2);  // (2..3, 2..3)
    g.FloatingFooter.SetVisible(true);
    g.EnsureCellProperties(1, 5)->FooterCalcKind = 1;  // the sum of column 1
    g.UpdateFooter(1);
    ASSERT_EQ(g.Cells(1, 5), "4.00");
    g.DragDropSettings.OleDropTarget = true;
    std::vector<TGridRect> changed;
    g.OnCellsChanged = [&](QObject*, const TGridRect& r) { changed.push_back(r); };
    g.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&g));
    QMimeData data;
    data.setText("10\ta\r\n20\tb");
    const QPoint at = Centre(g, 1, 1);
    const Qt::DropActions actions = Qt::CopyAction | Qt::MoveAction;
    QDragEnterEvent enter(at, actions, &data, Qt::LeftButton, {});
    QApplication::sendEvent(&g, &enter);
    QDragMoveEvent move(at, actions, &data, Qt::LeftButton, {});
    QApplication::sendEvent(&g, &move);
    QDropEvent drop(QPointF(at), actions, &data, Qt::LeftButton, {});
    QApplication::sendEvent(&g, &drop);
    EXPECT_EQ(g.Cells(1, 1), "10");
    EXPECT_EQ(g.Cells(2, 2), "b");
    EXPECT_EQ(g.Selection(), (TGridRect{1, 1, 2, 2}));
    EXPECT_FALSE(g.IsInMergedRange(2, 2)) << "the dropped field in the range's base shows alone";
    EXPECT_EQ(g.Cells(1, 5), "32.00");
    ASSERT_FALSE(changed.empty());
    EXPECT_EQ(changed.back(), (TGridRect{1, 1, 2, 2}));
}
