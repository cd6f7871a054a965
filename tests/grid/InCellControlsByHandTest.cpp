// In-cell controls of mark-up cells, driven by hand: an open EDIT or COMBO
// writes into the record it was opened on, whatever the grid does to its
// rows meanwhile, and the controls show hot and pressed under the mouse.
#include "GridTestSupport.h"
#include "grid/ExtStringGrid.h"
#include "grid/GridAccess.h"
#include "grid/controls/InCellControls.h"
#include "grid/input/GridMouse.h"

#include <QApplication>
#include <QComboBox>
#include <QImage>
#include <QLineEdit>
#include <QMouseEvent>
#include <QTest>
#include <QWheelEvent>

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

using namespace cb::grid;

namespace {

template <class T>
T* ChildOf(QWidget& grid) {
    for (QWidget* w : grid.findChildren<QWidget*>())
        if (auto* t = dynamic_cast<T*>(w)) return t;
    return nullptr;
}

void Hover(QWidget& w, QPoint at) {
    QMouseEvent e(QEvent::MouseMove, QPointF(at), QPointF(w.mapToGlobal(at)), Qt::NoButton, Qt::NoButton,
                  Qt::NoModifier);
    QApplication::sendEvent(&w, &e);
}

void WheelDown(QWidget& w, QPoint at, Qt::KeyboardModifiers mods = Qt::NoModifier) {
    QWheelEvent e(at, w.mapToGlobal(at), QPoint(), QPoint(0, -120), Qt::NoButton, mods, Qt::NoScrollPhase, false);
    QApplication::sendEvent(&w, &e);
}

// Record n of the grid: its number in column 2 (the sort key) and an
// editable value "r<n>" in column 1.
std::string RecordText(int n, const char* type) {
    return "<B>" + std::to_string(n) + "</B> <CONTROL TYPE=\"" + type + "\" ID=\"v\" VALUE=\"r" + std::to_string(n) +
           "\" WIDTH=\"60\">";
}

class InCellControlRecords : public ::testing::TestWithParam<const char*> {
protected:
    void SetUp() override {
        Grid.SetColCount(3);
        Grid.SetRowCount(30);
        Grid.SetDefaultRowHeight(26);
        Grid.SetColWidths(1, 120);
        for (int r = 1; r < 30; ++r) {
            Grid.SetCells(1, r, RecordText(r, GetParam()));
            Grid.SetCells(2, r, std::to_string(1000 - r));  // sorting reverses the records
        }
        Grid.SortSettings.Column = 2;
        Grid.OnControlComboList = [](QObject*, int, int, const std::string&, const std::string&, const std::string&,
                                     std::vector<std::string>& values, bool& edit, int&) {
            values = {"one", "two"};
            edit = true;
        };
        Grid.resize(300, 240);
        Grid.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&Grid));
    }

    // The row now holding record n (-1: none).
    int RowOf(int n) const {
        const std::string bold = "<B>" + std::to_string(n) + "</B>";
        for (int r = 1; r < Grid.RowCount(); ++r)
            if (Grid.Cells(1, r).rfind(bold, 0) == 0) return r;
        return -1;
    }

    QLineEdit* Line() {
        if (auto* edit = ChildOf<TControlEdit>(Grid)) return edit;
        auto* combo = ChildOf<TControlCombo>(Grid);
        return combo ? combo->lineEdit() : nullptr;
    }
    QWidget* Control() {
        if (auto* edit = ChildOf<TControlEdit>(Grid)) return edit;
        return ChildOf<TControlCombo>(Grid);
    }

    TExtStringGrid Grid;
};

// The control of row 4's record is opened; the grid changes under it; a
// person types and presses Enter where the focus is. Only record 4 may
// take the typed value, and a control still shown stands on record 4.
TEST_P(InCellControlRecords, TheValueGoesToTheRecordItWasOpenedOn) {
    const struct {
        const char* Name;
        std::function<void(TExtStringGrid&)> Change;
    } changes[] = {
        {"remove a row above", [](TExtStringGrid& g) { g.RemoveRows(2, 1); }},
        {"insert a row above", [](TExtStringGrid& g) { g.InsertRows(2, 1); }},
        {"sort", [](TExtStringGrid& g) { g.SortByColumn(); }},
        {"replace the cell by another record", [](TExtStringGrid& g) { g.SetCells(1, 4, RecordText(9, GetParam())); }},
        {"one wheel notch", [](TExtStringGrid& g) { WheelDown(g, QPoint(250, 100)); }},
        {"eight wheel notches",
         [](TExtStringGrid& g) {
             for (int i = 0; i < 8; ++i) WheelDown(g, QPoint(250, 100));
         }},
        {"three zoom notches",
         [](TExtStringGrid& g) {
             for (int i = 0; i < 3; ++i) WheelDown(g, QPoint(250, 100), Qt::ControlModifier);
         }},
        {"a row above made taller", [](TExtStringGrid& g) { g.SetRowHeights(2, 70); }},
        {"the column before made wider", [](TExtStringGrid& g) { g.SetColWidths(0, 100); }},
    };
    for (const auto& change : changes) {
        SCOPED_TRACE(change.Name);
        SetUp();
        Grid.SetTopRow(1);
        Grid.FocusCell(2, 1, true);
        const QPoint at = cb::grid::test::ControlPoint(Grid, 1, 4);
        ASSERT_GE(at.x(), 0);
        QTest::mouseClick(&Grid, Qt::LeftButton, {}, at);
        if (auto* combo = ChildOf<TControlCombo>(Grid)) combo->hidePopup();
        ASSERT_NE(Control(), nullptr);
        ASSERT_TRUE(Control()->isVisible());
        change.Change(Grid);
        const bool open = Control()->isVisible();
        if (open) {
            // Still open: it stands on its record's cell (a replaced record
            // takes nothing: see below).
            if (RowOf(4) >= 0) {
                const TRect cell = Grid.CellRect(1, RowOf(4));
                // (a combo may be taller than its row)
                EXPECT_TRUE(Control()->x() >= cell.Left && Control()->x() < cell.Right && Control()->y() >= cell.Top &&
                            Control()->y() < cell.Bottom)
                    << "control at y " << Control()->y() << ", record 4 at y " << cell.Top;
            }
            Line()->selectAll();
            QTest::keyClicks(Line(), "typed");
            QTest::keyClick(Control(), Qt::Key_Return);
        } else {
            QTest::keyClicks(&Grid, "typed");
            QTest::keyClick(&Grid, Qt::Key_Return);
        }
        for (int n = 1; n < 30; ++n) {
            const int row = RowOf(n);
            if (row < 0) continue;  // replaced
            const std::string text = Grid.Cells(1, row);
            const bool own = text.find("VALUE=\"r" + std::to_string(n) + "\"") != std::string::npos;
            const bool typed = text.find("VALUE=\"typed\"") != std::string::npos;
            EXPECT_TRUE(own || (n == 4 && typed)) << "record " << n << " in row " << row << ": " << text;
        }
        Grid.SetRowCount(1);
    }
}

// A value typed into the control before its cell joins or leaves a merged
// range is written into the cell, never dropped.
TEST_P(InCellControlRecords, AValueTypedBeforeAMergeIsKept) {
    const struct {
        const char* Name;
        std::function<void(TExtStringGrid&)> Change;
    } changes[] = {
        {"merged with the cell below", [](TExtStringGrid& g) { g.MergeCellRange(1, 4, 1, 2); }},
        {"merged under the cell above", [](TExtStringGrid& g) { g.MergeCellRange(1, 3, 1, 2); }},
        {"merged with the next column", [](TExtStringGrid& g) { g.MergeCellRange(1, 4, 2, 1); }},
    };
    for (const auto& change : changes) {
        SCOPED_TRACE(change.Name);
        SetUp();
        Grid.SetTopRow(1);
        const QPoint at = cb::grid::test::ControlPoint(Grid, 1, 4);
        ASSERT_GE(at.x(), 0);
        QTest::mouseClick(&Grid, Qt::LeftButton, {}, at);
        if (auto* combo = ChildOf<TControlCombo>(Grid)) combo->hidePopup();
        ASSERT_TRUE(Control() && Control()->isVisible());
        Line()->selectAll();
        QTest::keyClicks(Line(), "typed");
        change.Change(Grid);
        if (Control()->isVisible()) QTest::keyClick(Control(), Qt::Key_Return);
        EXPECT_NE(Grid.GetRawCellText(1, 4).find("VALUE=\"typed\""), std::string::npos) << Grid.GetRawCellText(1, 4);
        Grid.SetRowCount(1);
    }
}

// A control the grid scrolled keeps its place in its cell.
TEST_P(InCellControlRecords, AnOpenControlMovesWithItsCell) {
    Grid.SetTopRow(1);
    TRect control;
    const QPoint at = cb::grid::test::ControlPoint(Grid, 1, 4, &control);
    ASSERT_GE(at.x(), 0);
    QTest::mouseClick(&Grid, Qt::LeftButton, {}, at);
    if (auto* combo = ChildOf<TControlCombo>(Grid)) combo->hidePopup();
    ASSERT_TRUE(Control()->isVisible());
    const TRect before = Grid.CellRect(1, 4);
    const QPoint offset = Control()->pos() - QPoint(before.Left, before.Top);
    Grid.SetTopRow(2);
    ASSERT_TRUE(Control()->isVisible());
    const TRect after = Grid.CellRect(1, 4);
    EXPECT_EQ(Control()->pos(), QPoint(after.Left, after.Top) + offset);
}

INSTANTIATE_TEST_SUITE_P(EditAndCombo, InCellControlRecords, ::testing::Values("EDIT", "COMBO"));

// The pixels of a rectangle of the grid as drawn now.
QImage Shot(TExtStringGrid& grid, const TRect& r) {
    return grid.grab().toImage().copy(r.Left, r.Top, r.Right - r.Left, r.Bottom - r.Top);
}

// Under the mouse an in-cell control is drawn hot, and pressed while the
// left button is held on it; the look goes when the mouse does.
TEST(InCellControlLooks, HotAndPressedWhileTheMouseIsOverThem) {
    const struct {
        const char* Type;
        bool Hot;      // drawn otherwise under the mouse (the style has no hot radio)
        bool Pressed;  // drawn otherwise while held
    } cases[] = {{"BUTTON", true, true}, {"COMBO", true, false}, {"RADIO", false, true}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Type);
        TExtStringGrid grid;
        grid.SetColCount(3);
        grid.SetRowCount(5);
        grid.SetDefaultRowHeight(30);
        grid.SetColWidths(1, 140);
        grid.SetCells(1, 2,
                      std::string("<B>x</B> <CONTROL TYPE=\"") + c.Type + "\" ID=\"k\" VALUE=\"Go\" WIDTH=\"70\">");
        grid.OnControlComboList = [](QObject*, int, int, const std::string&, const std::string&, const std::string&,
                                     std::vector<std::string>& values, bool&, int&) { values = {"Go"}; };
        grid.resize(300, 200);
        grid.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&grid));
        TRect control;
        const QPoint at = cb::grid::test::ControlPoint(grid, 1, 2, &control);
        ASSERT_GE(at.x(), 0);
        const TRect cell = grid.CellRect(1, 2);
        const QPoint away((cell.Left + cell.Right) / 2, grid.CellRect(1, 4).Top + 5);
        Hover(grid, away);
        const QImage idle = Shot(grid, cell);
        Hover(grid, at);
        const QImage hot = Shot(grid, cell);
        EXPECT_EQ(hot != idle, c.Hot) << "hot look";
        if (std::string(c.Type) != "COMBO") {
            QTest::mousePress(&grid, Qt::LeftButton, {}, at);
            const QImage held = Shot(grid, cell);
            EXPECT_EQ(held != hot, c.Pressed) << "pressed look";
            QTest::mouseRelease(&grid, Qt::LeftButton, {}, at);
            EXPECT_TRUE(Shot(grid, cell) == hot) << "released";
        }
        Hover(grid, away);
        EXPECT_TRUE(Shot(grid, cell) == idle) << "the mouse left";
    }
}

}  // namespace
