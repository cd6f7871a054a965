// Every editor control of the grid used with real keys under an X server
// with a window manager (run by hand: Xvfb, openbox, then this test with
// --gtest_also_run_disabled_tests and CB_SHOTS naming a folder for the
// screenshots). It belongs to the suite of the editors' door table, so that
// the suite list gains no process that runs nothing. Each row of the grid edits with one kind of editor; the
// keys are typed with xdotool, and a screenshot is taken while each editor
// is open and after it committed.
#include "grid/ExtStringGrid.h"
#include "grid/edit/GridEditPart.h"
#include "tests/grid/EditingTestSupport.h"

#include <QApplication>
#include <QProcess>
#include <QTest>

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

using namespace cb::grid;
using cb::grid::test::RunTool;

namespace {

void Shot(const std::string& name) {
    const char* dir = std::getenv("CB_SHOTS");
    if (dir) RunTool("import", {"-window", "root", QString::fromStdString(std::string(dir) + "/" + name + ".png")});
}

struct TRowKind {
    TEditorType Kind;
    const char* Start;
    const char* Keys;  // xdotool key names, blank-separated
    const char* Name;
};

}  // namespace

TEST(EditorDoors, DISABLED_EveryEditorTypedByHand) {
    ASSERT_EQ(QGuiApplication::platformName(), "xcb");
    const std::vector<TRowKind> rows = {
        {edSpinEdit, "7", "Up Up Up", "spin"},
        {edFloatSpinEdit, "1.5", "ctrl+a 2 period 7 5 Up", "float-spin"},
        {edDateSpinEdit, "01/02/2024", "Home Up", "date-spin"},
        {edTimeSpinEdit, "00:00:30", "Home Down", "time-spin"},
        {edComboList, "Green", "Down", "combo-list"},
        {edComboEdit, "", "B", "combo-edit"},
        {edEditBtn, "text", "End x y", "edit-button"},
        {edNumericEditBtn, "12", "End a 3", "numeric-button"},
        {edUnitEditBtn, "12mm", "End 5", "unit-edit"},
        {edUniEdit, "wide", "End Greek_alpha", "wide-edit"},
        {edNumeric, "12", "End x 4", "numeric"},
    };
    TExtStringGrid grid;
    grid.setWindowTitle("Editors");
    grid.SetColCount(3);
    grid.SetRowCount(int(rows.size()) + 1);
    grid.SetColWidths(1, 160);
    grid.SetColWidths(2, 160);
    grid.SetOptions(grid.Options() | goEditing);
    grid.ComboItems() = {"Red", "Green", "Blue"};
    for (std::size_t i = 0; i < rows.size(); ++i) {
        grid.SetCells(0, int(i) + 1, rows[i].Name);
        grid.SetCells(1, int(i) + 1, rows[i].Start);
    }
    grid.OnGetEditorType = [&](QObject*, int, int row, TEditorType& kind) {
        if (row >= 1 && row <= int(rows.size())) kind = rows[std::size_t(row - 1)].Kind;
    };
    grid.resize(420, 320);
    grid.move(40, 40);
    grid.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&grid));
    ASSERT_TRUE(QTest::qWaitFor(
        [&] {
            grid.activateWindow();
            QTest::qWait(100);
            return grid.isActiveWindow();
        },
        15000));
    grid.setFocus();
    for (std::size_t i = 0; i < rows.size(); ++i) {
        const int row = int(i) + 1;
        grid.FocusCell(1, row, true);
        QTest::qWait(50);
        ASSERT_TRUE(RunTool("xdotool", {"key", "F2"}));
        ASSERT_TRUE(QTest::qWaitFor([&] { return grid.EditorShown(); }, 5000)) << rows[i].Name;
        ASSERT_TRUE(RunTool("xdotool", QStringList{"key", "--delay", "60"} + QString(rows[i].Keys).split(' ')));
        QTest::qWait(150);
        Shot(std::string("open-") + rows[i].Name);
        ASSERT_TRUE(RunTool("xdotool", {"key", "Return"}));
        (void)QTest::qWaitFor([&] { return !grid.EditorShown(); }, 3000);
        if (grid.EditorShown()) RunTool("xdotool", {"key", "Escape"});
        QTest::qWait(100);
        std::printf("%-16s %-12s -> %s\n", rows[i].Name, rows[i].Start, grid.Cells(1, row).c_str());
    }
    Shot("all-committed");
}
