// The data part wired into the grid's input: header clicks sort, the
// clipboard keys, the selection's resize handle and a dropped CSV file.
#include "grid/data/GridDataPart.h"
#include "grid/ExtStringGrid.h"
#include "tests/common/ModalSupport.h"
#include "tests/common/TestSupport.h"

#include <QApplication>
#include <QClipboard>
#include <QMimeData>
#include <QMouseEvent>
#include <QTest>
#include <QUrl>
#include <gtest/gtest.h>

#include <filesystem>

using namespace cb::grid;

namespace {

// The grid is shown and exposed before any input, so cell rectangles and hit tests work on a
// laid-out widget.
struct Shown {
    TExtStringGrid grid;
    Shown(int cols, int rows) {
        grid.resize(500, 300);
        grid.SetColCount(cols);
        grid.SetRowCount(rows);
        grid.show();
        (void)QTest::qWaitForWindowExposed(&grid);
    }
    // The centre of a cell's plain rectangle serves as the click point.
    QPoint CellCentre(int col, int row) const {
        TRect r = grid.GetPlainCellRect(col, row);
        return QPoint((r.Left + r.Right) / 2, (r.Top + r.Bottom) / 2);
    }
};

// Enter, move and drop are sent in that order, as a real drag would send them, offering copy only.
void Drop(QWidget& target, const QMimeData& data, QPoint at) {
    const Qt::DropActions actions = Qt::CopyAction;
    QDragEnterEvent enter(at, actions, &data, Qt::LeftButton, {});
    QApplication::sendEvent(&target, &enter);
    QDragMoveEvent move(at, actions, &data, Qt::LeftButton, {});
    QApplication::sendEvent(&target, &move);
    QDropEvent drop(QPointF(at), actions, &data, Qt::LeftButton, {});
    QApplication::sendEvent(&target, &drop);
}

// Only the non-fixed rows are listed.
std::vector<std::string> Column(const TExtStringGrid& grid, int col) {
    std::vector<std::string> out;
    for (int r = grid.FixedRows(); r < grid.RowCount(); ++r) out.push_back(grid.Cells(col, r));
    return out;
}

}  // namespace

TEST(GridDataPartTest, HeaderClicksSort) {
    Shown s(3, 5);
    TExtStringGrid& g = s.grid;
    // These texts sort differently as text (-1, 10, 100, 9) than as numbers (-1, 9, 10, 100), so
    // the expected order shows that they are compared as numbers.
    const char* texts[] = {"10", "9", "100", "-1"};
    for (int r = 1; r <= 4; ++r) g.SetCells(1, r, texts[r - 1]);
    g.SortSettings.Show = true;
    int clicked = -1;
    g.OnClickSort = [&](QObject*, int col) { clicked = col; };
    // The click lands on row 0, the header of column 1.
    QTest::mouseClick(&g, Qt::LeftButton, {}, s.CellCentre(1, 0));
    EXPECT_EQ(Column(g, 1), (std::vector<std::string>{"-1", "9", "10", "100"}));
    EXPECT_EQ(clicked, 1);
    QTest::mouseClick(&g, Qt::LeftButton, {}, s.CellCentre(1, 0));
    EXPECT_EQ(Column(g, 1), (std::vector<std::string>{"100", "10", "9", "-1"})) << "a second click flips";
    // A handler that sets doSort to false leaves the third click without effect.
    g.OnCanSort = [](QObject*, int, bool& doSort) { doSort = false; };
    QTest::mouseClick(&g, Qt::LeftButton, {}, s.CellCentre(1, 0));
    EXPECT_EQ(Column(g, 1).front(), "100") << "refused by OnCanSort";

    // Index mode: Shift-clicks on 2, 1, 2 give [2 descending, 1 ascending].
    g.OnCanSort = nullptr;
    g.SortSettings.IndexShow = true;
    QTest::mouseClick(&g, Qt::LeftButton, Qt::ShiftModifier, s.CellCentre(2, 0));
    QTest::mouseClick(&g, Qt::LeftButton, Qt::ShiftModifier, s.CellCentre(1, 0));
    QTest::mouseClick(&g, Qt::LeftButton, Qt::ShiftModifier, s.CellCentre(2, 0));
    // The third Shift-click on column 2 flips that column rather than adding it twice, so the
    // count stays at 2.
    ASSERT_EQ(g.SortIndexes.Count(), 2);
    // Item 0 is column 2 with kDescending added in, and item 1 is plain 1 for ascending.
    EXPECT_EQ(unsigned(g.SortIndexes.Item(0)), 2u | TSortIndexList::kDescending);
    EXPECT_EQ(g.SortIndexes.Item(1), 1);
}

TEST(GridDataPartTest, ClipboardKeys) {
    Shown s(4, 4);
    TExtStringGrid& g = s.grid;
    g.SetOptions(g.Options() | goEditing);
    g.Navigation.AllowClipboardShortCuts = true;
    g.SetCells(1, 1, "a");
    g.SetCells(2, 1, "b");
    g.SetSelection({1, 1, 2, 1});
    // The two selected cells are copied as one line, separated by a tab.
    QTest::keyClick(&g, Qt::Key_C, Qt::ControlModifier);
    EXPECT_EQ(QApplication::clipboard()->text().toStdString(), "a\tb");
    g.SetSelection({1, 3, 1, 3});
    // Pasting at (1,3) fills as many cells as were copied, so "b" lands in column 2.
    QTest::keyClick(&g, Qt::Key_Insert, Qt::ShiftModifier);
    EXPECT_EQ(g.Cells(2, 3), "b");
    g.SetSelection({1, 1, 2, 1});
    // Shift+Delete cuts, which clears the selection.
    QTest::keyClick(&g, Qt::Key_Delete, Qt::ShiftModifier);
    EXPECT_EQ(g.Cells(1, 1), "");
    bool asked = false;
    // The handler refuses the paste and records that it was asked.
    g.OnClipboardPaste = [&](QObject*, bool& allow) {
        asked = true;
        allow = false;
    };
    QTest::keyClick(&g, Qt::Key_V, Qt::ControlModifier);
    EXPECT_TRUE(asked);
    EXPECT_EQ(g.Cells(1, 1), "") << "refused by OnClipboardPaste";
    g.OnClipboardPaste = nullptr;
    // With no handler the paste goes through, putting "a" back at (1,1).
    QTest::keyClick(&g, Qt::Key_V, Qt::ControlModifier);
    EXPECT_EQ(g.Cells(1, 1), "a");
}

TEST(GridDataPartTest, ResizeHandleFillsASeries) {
    Shown s(3, 8);
    TExtStringGrid& g = s.grid;
    g.SetOptions(g.Options() | goRangeSelect);
    g.Navigation.AllowSmartClipboard = true;
    g.SetSelectionResizer(true);
    g.SetSelectionRectangle(true);
    g.SetCells(1, 1, "1");
    g.SetCells(1, 2, "3");
    g.SetSelection({1, 1, 1, 2});
    // The handle point lies two pixels inside the bottom right of the selection's last cell.
    const TRect r = g.GetPlainCellRect(1, 2);
    const QPoint handle(r.Right - 2, r.Bottom - 2);
    // Moves go to the grid at once: the test's cursor may already stand
    // where a move would put it, which then moves nothing.
    const auto move = [&g](QPoint at, Qt::MouseButtons held) {
        QMouseEvent e(QEvent::MouseMove, QPointF(at), QPointF(g.mapToGlobal(at)), Qt::NoButton, held, Qt::NoModifier);
        QApplication::sendEvent(&g, &e);
    };
    move(handle, Qt::NoButton);
    // The mouse zone must be the one the test expects over the handle before pressing.
    ASSERT_EQ(g.MouseZone(), 5);
    QTest::mousePress(&g, Qt::LeftButton, {}, handle);
    // Dragging to row 5 continues the series 1, 3 with steps of 2, giving 5, 7 and 9, and leaves
    // rows 6 and 7 empty.
    move(s.CellCentre(1, 5), Qt::LeftButton);
    QTest::mouseRelease(&g, Qt::LeftButton, {}, s.CellCentre(1, 5));
    EXPECT_EQ(Column(g, 1), (std::vector<std::string>{"1", "3", "5", "7", "9", "", ""}));
}

TEST(GridDataPartTest, DroppedCsvIsImported) {
    cbtest::TempDir dir;
    // The CSV file holds two lines of two fields each, separated by semicolons.
    cbtest::writeFile(dir.file("drop.csv"), "x;y\n1;2\n");
    Shown s(2, 2);
    TExtStringGrid& g = s.grid;
    g.DragDropSettings.OleDropTarget = true;
    std::string error;
    g.OnDropError = [&](QObject*, const std::string& message) { error = message; };
    QMimeData data;
    data.setUrls({QUrl::fromLocalFile(QString::fromStdString(dir.file("drop.csv")))});
    Drop(g, data, s.CellCentre(1, 1));
    EXPECT_EQ(error, "");
    EXPECT_EQ(g.Cells(1, 1), "2");
    // The import must leave the row count at 2.
    EXPECT_EQ(g.RowCount(), 2);

    // A file that cannot be read (a folder of that name): the error goes
    // to OnDropError, the grid stays.
    std::filesystem::create_directory(dir.file("bad.csv"));
    data.setUrls({QUrl::fromLocalFile(QString::fromStdString(dir.file("bad.csv")))});
    Drop(g, data, s.CellCentre(1, 1));
    // The message must contain the path of the file that failed.
    EXPECT_NE(error.find("Cannot open file " + dir.file("bad.csv")), std::string::npos) << error;
    EXPECT_EQ(g.Cells(1, 1), "2");

    // A refused drop imports nothing.
    g.OnOleDropFile = [](QObject*, int, int, const std::string&, bool& allow) { allow = false; };
    cbtest::writeFile(dir.file("other.csv"), "a;b\n");
    data.setUrls({QUrl::fromLocalFile(QString::fromStdString(dir.file("other.csv")))});
    Drop(g, data, s.CellCentre(1, 1));
    EXPECT_EQ(g.Cells(1, 1), "2");
}

// Without OnDropError the failure shows in a box, as written: the file's
// name may look like mark-up.
TEST(GridDataPartTest, DropErrorBoxShowsMarkUpAsText) {
    cbtest::TempDir dir;
    // The directory's name holds tags, so showing it as rich text would alter it.
    const std::string name = dir.file("<b>bad<i>.csv");
    std::filesystem::create_directory(name);
    Shown s(2, 2);
    TExtStringGrid& g = s.grid;
    g.DragDropSettings.OleDropTarget = true;
    cbtest::TShownBox box;
    // The next message box is closed and recorded in box, so the test does not block.
    cbtest::CloseNextMessageBox(box);
    QMimeData data;
    data.setUrls({QUrl::fromLocalFile(QString::fromStdString(name))});
    Drop(g, data, s.CellCentre(1, 1));
    // The box must be plain text and show the name exactly as given.
    EXPECT_EQ(box.Format, Qt::PlainText);
    EXPECT_NE(box.Text.find("<b>bad<i>.csv"), std::string::npos) << box.Text;
}

// A grid that overrides the CSV import gets the dropped file, not the part.
TEST(GridDataPartTest, OverriddenImportTakesTheDrop) {
    // The override only records the name, so the dropped path need not exist.
    struct TLogGrid : TExtStringGrid {
        std::string Imported;
        void ImportCSVFile(const std::string& name) override { Imported = name; }
    };
    TLogGrid g;
    g.resize(300, 200);
    g.SetColCount(3);
    g.SetRowCount(3);
    g.show();
    g.DragDropSettings.OleDropTarget = true;
    const TRect cell = g.GetPlainCellRect(1, 1);
    QMimeData data;
    data.setUrls({QUrl::fromLocalFile("/nonexistent/in.csv")});
    Drop(g, data, QPoint((cell.Left + cell.Right) / 2, (cell.Top + cell.Bottom) / 2));
    EXPECT_EQ(g.Imported, "/nonexistent/in.csv");
}
