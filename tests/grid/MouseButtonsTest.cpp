// The header release that sorts, and the right click on a link: a release
// sorts only as the end of a plain click on the header, never as the end
// of sizing, moving or a double click's fit; a right click on a link cell
// with URLEdit opens its editor. A press on the partly shown last column
// or row selects no range with NoAutoRangeScroll; a link or control beside
// a cell's graphic answers where it is drawn.
#include "grid/ExtStringGrid.h"
#include "grid/GridAccess.h"
#include "grid/input/GridMouse.h"

#include <QMouseEvent>
#include <QTest>

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <functional>
#include <string>
#include <vector>

using namespace cb::grid;

namespace {

// A grid whose column 2 shows the header's filter button.
class TFilterGrid : public TExtStringGrid {
public:
    bool HasColumnFilterButton(int col) override { return col == 2; }
};

// Events go to the grid as they stand: no double click is made of two
// clicks in a row.
void Send(QWidget& w, QEvent::Type type, QPoint at, Qt::MouseButtons held, Qt::MouseButton button = Qt::LeftButton) {
    QMouseEvent e(type, QPointF(at), QPointF(w.mapToGlobal(at)), type == QEvent::MouseMove ? Qt::NoButton : button,
                  held, Qt::NoModifier);
    QApplication::sendEvent(&w, &e);
}

void Click(QWidget& w, QPoint at, Qt::MouseButton button = Qt::LeftButton) {
    Send(w, QEvent::MouseButtonPress, at, button, button);
    Send(w, QEvent::MouseButtonRelease, at, Qt::NoButton, button);
}

// As the window system delivers one: press, release, double click, release.
void DoubleClick(QWidget& w, QPoint at) {
    Click(w, at);
    Send(w, QEvent::MouseButtonDblClick, at, Qt::LeftButton);
    Send(w, QEvent::MouseButtonRelease, at, Qt::NoButton);
}

// A press at from, moves to to, and the release there.
void Drag(QWidget& w, QPoint from, QPoint to) {
    Send(w, QEvent::MouseMove, from, Qt::NoButton);
    Send(w, QEvent::MouseButtonPress, from, Qt::LeftButton);
    for (int i = 1; i <= 4; ++i) Send(w, QEvent::MouseMove, from + (to - from) * i / 4, Qt::LeftButton);
    Send(w, QEvent::MouseButtonRelease, to, Qt::NoButton);
}

class HeaderRelease : public ::testing::Test {
protected:
    void SetUp() override {
        Grid.SetColCount(5);
        Grid.SetRowCount(6);
        Grid.SetDefaultColWidth(64);
        const std::vector<std::string> texts = {"c", "a", "d", "b", "e"};
        for (int r = 1; r < 6; ++r) {
            Grid.SetCells(2, r, texts[size_t(r - 1)]);
            Grid.SetCells(3, r, texts[size_t(5 - r)]);
        }
        Grid.SetOptions(Grid.Options() | goColSizing);
        Grid.SortSettings.Show = true;
        Grid.SortSettings.Column = 4;
        Grid.OnClickSort = [this](QObject*, int col) { Sorts.push_back(col); };
        Grid.resize(400, 200);
        Grid.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&Grid));
    }
    TRect Header(int col) const { return Grid.CellRect(col, 0); }

    TFilterGrid Grid;
    std::vector<int> Sorts;
};

TEST_F(HeaderRelease, OnlyAPlainClickOnTheHeaderSorts) {
    const int width = Grid.ColWidths(2);
    const TRect h = Header(2);
    const int mid = (h.Left + h.Right) / 2 - 12;  // clear of the filter button
    const struct {
        const char* Gesture;
        std::function<void()> Do;
        std::vector<int> Want;
    } cases[] = {
        {"a click in the header", [&] { Click(Grid, QPoint(mid, 8)); }, {2}},
        {"a click on the column's sizing edge", [&] { Click(Grid, QPoint(h.Right - 1, 8)); }, {}},
        {"a click over the filter button", [&] { Click(Grid, QPoint(h.Right - 10, 8)); }, {}},
        {"the edge dragged 10 pixels in, released inside the column",
         [&] { Drag(Grid, QPoint(h.Right - 1, 8), QPoint(h.Right - 11, 8)); },
         {}},
        {"a double click on the edge", [&] { DoubleClick(Grid, QPoint(h.Right - 1, 8)); }, {}},
        {"a click in the header after the double click", [&] { Click(Grid, QPoint(mid, 8)); }, {2}},
    };
    for (const auto& c : cases) {
        Sorts.clear();
        Grid.SetColWidths(2, width);
        c.Do();
        EXPECT_EQ(Sorts, c.Want) << c.Gesture;
    }
    // The drag sized the column, the double click fitted it.
    Grid.SetColWidths(2, width);
    Drag(Grid, QPoint(h.Right - 1, 8), QPoint(h.Right - 11, 8));
    EXPECT_EQ(Grid.ColWidths(2), width - 10);
    Grid.SetColWidths(2, width);
    DoubleClick(Grid, QPoint(h.Right - 1, 8));
    EXPECT_LT(Grid.ColWidths(2), width);
}

TEST_F(HeaderRelease, AColumnMovedByItsHeaderIsNotSorted) {
    Grid.SetOptions(Grid.Options() | goColMoving);
    const TRect from = Header(3), to = Header(1);
    Drag(Grid, QPoint(from.Left + 20, 8), QPoint(to.Left + 20, 8));
    EXPECT_EQ(Grid.Cells(1, 1), "e") << "column 3 moved to 1";
    EXPECT_TRUE(Sorts.empty());
    // A plain click on a movable header still sorts, ascending then descending.
    const TRect h = Header(3);
    Click(Grid, QPoint(h.Left + 20, 8));
    Click(Grid, QPoint(h.Left + 20, 8));
    EXPECT_EQ(Sorts, (std::vector<int>{3, 3}));
    EXPECT_EQ(Grid.SortSettings.Direction, sdDescending);
}

// A right click on a link cell with URLShow and URLEdit makes it current and
// opens its editor; without URLEdit, or on another cell, it does neither.
TEST(RightClick, OnALinkWithURLEditOpensTheCellsEditor) {
    TExtStringGrid grid;
    grid.SetColCount(4);
    grid.SetRowCount(5);
    grid.SetOptions(grid.Options() | goEditing);
    grid.SetURLShow(true);
    grid.SetCells(2, 3, "https://example.org/a");
    grid.SetCells(1, 2, "mailto:someone@example.org");
    grid.SetCells(3, 1, "no link");
    grid.resize(400, 200);
    grid.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&grid));
    const auto rightClick = [&](int col, int row) {
        const TRect r = grid.CellRect(col, row);
        Click(grid, QPoint((r.Left + r.Right) / 2, (r.Top + r.Bottom) / 2), Qt::RightButton);
    };
    const struct {
        bool URLEdit;
        int Col, Row;
        bool Opens;
    } cases[] = {{false, 2, 3, false}, {true, 3, 1, false}, {true, 2, 3, true}, {true, 1, 2, true}};
    for (const auto& c : cases) {
        grid.URLEdit = c.URLEdit;
        grid.FocusCell(3, 4, true);
        rightClick(c.Col, c.Row);
        EXPECT_EQ(grid.EditorShown(), c.Opens) << c.Col << "," << c.Row << (c.URLEdit ? " URLEdit" : "");
        if (c.Opens) {
            EXPECT_EQ(grid.Col(), c.Col);
            EXPECT_EQ(grid.Row(), c.Row);
        } else {
            EXPECT_EQ(grid.Row(), 4);
        }
    }
}

// A press on the last column or row, shown only in part, scrolls it into
// view; with NoAutoRangeScroll it starts no range selection that the
// scroll would stretch: dragged on, the selection stays the pressed cell.
// Without the setting, and on a cell shown whole, the drag selects a range.
TEST(PartlyShownCell, NoAutoRangeScrollSelectsOnlyThePressedCell) {
    enum TPlace {
        LastColumn,
        LastRow,
        Whole
    };
    const struct {
        const char* Name;
        bool NoAutoRangeScroll;
        TPlace Place;
        bool Range;
    } cases[] = {
        {"last column, setting off", false, LastColumn, true}, {"last column, setting on", true, LastColumn, false},
        {"last row, setting off", false, LastRow, true},       {"last row, setting on", true, LastRow, false},
        {"a whole cell, setting on", true, Whole, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name);
        TExtStringGrid grid;
        grid.SetColCount(12);
        grid.SetRowCount(20);
        grid.SetDefaultColWidth(64);
        grid.SetDefaultRowHeight(20);
        grid.MouseActions.NoAutoRangeScroll = c.NoAutoRangeScroll;
        grid.resize(420, 230);
        grid.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&grid));
        const TRect area = grid.CellArea();
        const int lastCol = grid.LeftCol() + grid.VisibleColCount();
        const int lastRow = grid.TopRow() + grid.VisibleRowCount();
        ASSERT_LT(grid.CellRect(lastCol, 3).Left + 6, area.Right) << "the last column shows in part";
        ASSERT_LT(grid.CellRect(2, lastRow).Top + 6, area.Bottom) << "the last row shows in part";
        const int col = c.Place == LastColumn ? lastCol : 3;
        const int row = c.Place == LastRow ? lastRow : 3;
        const TRect r = grid.CellRect(col, row);
        const QPoint at(r.Left + 4, r.Top + 4);
        Send(grid, QEvent::MouseMove, at, Qt::NoButton);
        Send(grid, QEvent::MouseButtonPress, at, Qt::LeftButton);
        EXPECT_EQ(grid.Col(), col);
        EXPECT_EQ(grid.Row(), row);
        for (int step = 1; step <= 3; ++step)
            Send(grid, QEvent::MouseMove, at - QPoint(step * 30, step * 12), Qt::LeftButton);
        Send(grid, QEvent::MouseButtonRelease, at - QPoint(90, 36), Qt::NoButton);
        const TGridRect s = grid.Selection();
        const bool range = s.Left != s.Right || s.Top != s.Bottom;
        EXPECT_EQ(range, c.Range) << s.Left << "," << s.Top << " - " << s.Right << "," << s.Bottom;
    }
}

// A mark-up cell with a check box before its text: the press on the box
// toggles it, one on the link where it is drawn follows the link, and the
// hit test finds the link where its pixels are. A cell whose graphic
// shows instead of the text (a data check box) has no link to press.
TEST(GraphicBesideMarkup, LinksAnswerWhereTheyAreDrawn) {
    TExtStringGrid grid;
    grid.SetColCount(4);
    grid.SetRowCount(4);
    grid.SetDefaultColWidth(150);
    grid.SetDefaultRowHeight(24);
    grid.SetOptions(grid.Options() | goEditing);
    grid.SetCells(2, 2, "<a href=\"x\">linklinklink</a>");
    TCellGraphic* box = grid.CreateCellGraphic(2, 2);
    box->CellType = ctCheckBox;
    box->CellHAlign = haBeforeText;
    grid.resize(500, 150);
    grid.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&grid));
    std::vector<std::string> events;
    grid.OnAnchorClick = [&](QObject*, int, int, const std::string& anchor, bool& autoHandle) {
        events.push_back("anchor " + anchor);
        autoHandle = false;
    };
    grid.OnCheckBoxClick = [&](QObject*, int, int, bool state) { events.push_back(state ? "checked" : "unchecked"); };

    // Where the link is drawn (its blue pixels) and where the hit test finds it.
    const QImage shot = grid.grab().toImage();
    const TRect r = grid.CellRect(2, 2);
    const int y = (r.Top + r.Bottom) / 2;
    int drawnLeft = -1, drawnRight = -1, hitLeft = -1, hitRight = -1;
    for (int x = r.Left; x < r.Right; ++x) {
        for (int yy = r.Top; yy < r.Bottom; ++yy) {
            const QColor c = shot.pixelColor(x, yy);
            if (c.blue() > 150 && c.red() < 80 && c.green() < 80) {
                if (drawnLeft < 0) drawnLeft = x;
                drawnRight = x;
            }
        }
        THTMLRenderResult hit;
        if (TGridAccess::Mouse(grid).HitTestHTMLCell(2, 2, x, y, hit) && hit.HitTarget == "x") {
            if (hitLeft < 0) hitLeft = x;
            hitRight = x;
        }
    }
    ASSERT_GE(drawnLeft, r.Left + 12) << "the text stands after the box";
    EXPECT_LE(std::abs(hitLeft - drawnLeft), 3) << hitLeft << " / " << drawnLeft;
    EXPECT_LE(std::abs(hitRight - drawnRight), 3) << hitRight << " / " << drawnRight;

    QTest::mouseClick(&grid, Qt::LeftButton, {}, QPoint(r.Left + 8, y));
    QTest::mouseClick(&grid, Qt::LeftButton, {}, QPoint((drawnLeft + drawnRight) / 2, y));
    EXPECT_EQ(events, (std::vector<std::string>{"checked", "anchor x"}));

    // A data check box shows no text: nothing there is a link.
    box->CellType = ctDataCheckBox;
    THTMLRenderResult hit;
    EXPECT_FALSE(TGridAccess::Mouse(grid).HitTestHTMLCell(2, 2, (drawnLeft + drawnRight) / 2, y, hit));
}

}  // namespace
