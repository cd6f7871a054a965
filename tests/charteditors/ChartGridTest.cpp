// The data grid and its navigator: the table of a chart's points, edited
// with the keyboard and the navigator; the chart follows.
#include "charteditors/controls/ChartGrid.h"
#include "EditorTestSupport.h"
#include "XYZSeriesSupport.h"
#include "chart/series/ChartValueList.h"
#include "chart/series/line/LineSeries.h"
#include "charteditors/controls/ChartGridNavigator.h"
#include "platform/rtl/FormatFloat.h"
#include "platform/rtl/Strings.h"

#include <QApplication>
#include <QImage>
#include <QLineEdit>

using namespace cb::charteditors;
using cb::chart::TChartSeries;
using cb::chartexport::nbCancel;
using cb::chartexport::nbDelete;
using cb::chartexport::nbEdit;
using cb::chartexport::nbInsert;
using cb::chartexport::nbLast;
using cb::chartexport::nbNext;
using cb::chartexport::nbPost;
using cb::chartexport::nbPrior;
using cb::chartexport::TPlotNavigateBtn;

namespace {

// Builds a 400 x 300 chart with one line series titled Sales, holding five points with Y 10 to 14
// and labels a to e, shown in a focused grid; with two header rows, point i sits on row i + 2.
class ChartGrid : public ::testing::Test {
protected:
    void SetUp() override {
        chart = std::make_unique<cb::chart::TChart>();
        chart->resize(400, 300);
        line = chart->AdoptSeries(std::make_unique<cb::chart::TLineSeries>());
        line->SetTitle("Sales");
        for (int i = 0; i < 5; ++i) line->AddValue(10 + i, std::string(1, char('a' + i)));
        grid.resize(400, 260);
        grid.SetChart(chart.get());
        grid.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&grid));
        grid.setFocus();
    }
    // Moves to the cell and types text there, then Enter.
    void Type(int col, int row, const QString& text) {
        grid.setCurrentIndex(grid.model()->index(row, col));
        // F2 opens the cell editor, which takes the focus, so the focused widget must be a
        // QLineEdit or the helper stops.
        QTest::keyClick(&grid, Qt::Key_F2);
        auto* editor = qobject_cast<QLineEdit*>(QApplication::focusWidget());
        ASSERT_NE(editor, nullptr) << "no cell editor";
        editor->selectAll();
        // Empty text is entered as Delete on the selected text, because typing nothing would leave
        // the old text in place.
        if (text.isEmpty())
            QTest::keyClick(editor, Qt::Key_Delete);
        else
            QTest::keyClicks(editor, text);
        QTest::keyClick(editor, Qt::Key_Return);
        QApplication::processEvents();
    }
    // Reads point i's Y straight from the series, not through the grid.
    double Y(int i) { return line->YValues().Value(i); }

    std::unique_ptr<cb::chart::TChart> chart;
    TChartSeries* line = nullptr;
    TChartGrid grid;
};

TEST(ChartGridLayout, WithoutChartOnlyTheNumberColumn) {
    TChartGrid grid;
    EXPECT_EQ(grid.ColCount(), 1);
    // With no chart the grid keeps its number column and one row below the header rows.
    EXPECT_EQ(grid.RowCount(), grid.HeaderRows() + 1);
}

TEST_F(ChartGrid, ColumnsFollowTheSeriesAndTheirXValues) {
    EXPECT_EQ(grid.ColCount(), 3);  // #, Text, Y
    // Row 0 holds series titles, row 1 the value names, and then there is one row per point.
    EXPECT_EQ(grid.RowCount(), 2 + 5);
    EXPECT_EQ(grid.CellText(0, 1), "#");
    EXPECT_EQ(grid.CellText(1, 1), "Text");
    EXPECT_EQ(grid.CellText(2, 0), "Sales");
    EXPECT_EQ(grid.CellText(2, 1), "Y");
    // Row 4 is point 2: number 2, label c, Y 12.
    EXPECT_EQ(grid.CellText(0, 4), "2");
    EXPECT_EQ(grid.CellText(1, 4), "c");
    EXPECT_EQ(grid.CellText(2, 4), "12");

    // X values 10, 20, 30, 40 and 50 differ from the point positions, and the grid is rebuilt by
    // hand after the change.
    for (int i = 0; i < 5; ++i) line->XValues().SetValue(i, 10.0 * (i + 1));
    grid.RecalcDimensions();
    EXPECT_EQ(grid.ColCount(), 4) << "X values of their own get a column";
    EXPECT_EQ(grid.CellText(2, 1), "X");
    // Row 3 is point 1, whose X is 20.
    EXPECT_EQ(grid.CellText(2, 3), "20");
    // cgsNo hides the X column even though the series has X values of its own.
    grid.SetShowXValues(cgsNo);
    EXPECT_EQ(grid.ColCount(), 3);
    // Turning colours on puts the colour column at 1, moves the labels to 2 and the Y list to 3.
    grid.SetShowColors(true);
    EXPECT_EQ(grid.ColorsColumn(), 1);
    EXPECT_EQ(grid.LabelsColumn(), 2);
    EXPECT_EQ(grid.ColumnList(3), &line->YValues());

    // Points added elsewhere show once the series says its data changed.
    line->AddValue(99);
    // The new point's X is 5, below the others' 10 to 50, so it lands on the first data row, row
    // 2, in the Y column, 3.
    line->NotifyDataChanged();
    EXPECT_EQ(grid.RowCount(), 2 + 6);
    EXPECT_EQ(grid.CellText(3, 2), "99") << "X 5 sorts before X 10";
}

TEST_F(ChartGrid, TypedValuesAndLabelsGoIntoTheSeries) {
    // Column 2 is Y and row 3 is point 1.
    Type(2, 3, "42.5");
    EXPECT_DOUBLE_EQ(Y(1), 42.5);
    EXPECT_TRUE(line->ManualData());
    Type(2, 3, "abc");
    EXPECT_DOUBLE_EQ(Y(1), 42.5) << "text that is no number changes nothing";
    // Column 1, row 2 is point 0's label.
    Type(1, 2, "first");
    EXPECT_EQ(line->PointLabel(0), "first");
    cbtest::Screenshot(&grid, "data_grid");

    // Clearing a value makes the point null; its colour cell shows no colour.
    grid.SetShowColors(true);
    Type(3, 4, "");
    EXPECT_TRUE(line->IsEmptyPoint(2));
    EXPECT_EQ(grid.CellText(3, 4), "");
    // Row 4 (point 2, now null) has no background brush, while row 5 (point 3) still has one.
    EXPECT_FALSE(grid.model()->index(4, 1).data(Qt::BackgroundRole).isValid());
    EXPECT_TRUE(grid.model()->index(5, 1).data(Qt::BackgroundRole).isValid());
    // Typing a number into the null point makes it a point with a value again.
    Type(3, 4, "7");
    EXPECT_FALSE(line->IsEmptyPoint(2));
    EXPECT_DOUBLE_EQ(Y(2), 7);
}

TEST_F(ChartGrid, EscapeCancelsTheEdit) {
    // Row 2, column 2 is point 0's Y, which is 10.
    grid.setCurrentIndex(grid.model()->index(2, 2));
    QTest::keyClick(&grid, Qt::Key_F2);
    auto* editor = qobject_cast<QLineEdit*>(QApplication::focusWidget());
    ASSERT_NE(editor, nullptr);
    editor->selectAll();
    QTest::keyClicks(editor, "77");
    // Escape closes the editor without writing: both the series and the cell still show 10.
    QTest::keyClick(editor, Qt::Key_Escape);
    EXPECT_FALSE(grid.Editing());
    EXPECT_DOUBLE_EQ(Y(0), 10);
    EXPECT_EQ(grid.CellText(2, 2), "10");
}

TEST_F(ChartGrid, DownOnTheLastRowAppendsAndUpTakesItBack) {
    // Starts on the last point's Y cell.
    grid.setCurrentIndex(grid.model()->index(grid.RowCount() - 1, 2));
    // Down past the last row appends an empty point and moves onto its row.
    QTest::keyClick(&grid, Qt::Key_Down);
    EXPECT_EQ(line->PointCount(), 6);
    EXPECT_TRUE(line->IsEmptyPoint(5));
    EXPECT_EQ(grid.Row(), grid.RowCount() - 1);
    EXPECT_EQ(grid.RowCount(), 2 + 6);
    // Up from the still empty appended row removes it again.
    QTest::keyClick(&grid, Qt::Key_Up);
    EXPECT_EQ(line->PointCount(), 5);
    EXPECT_EQ(grid.RowCount(), 2 + 5);
    // A point with a value stays.
    QTest::keyClick(&grid, Qt::Key_Up);
    EXPECT_EQ(line->PointCount(), 5);
    // After the first Up the cursor stood on the last row; this Up only moves it one row higher.
    EXPECT_EQ(grid.Row(), grid.RowCount() - 2);
}

TEST_F(ChartGrid, NavigatorMovesInsertsAndDeletes) {
    // Binds a navigator that is never shown; its buttons' enabled states follow the grid's current
    // row.
    TChartGridNavigator nav;
    nav.SetGrid(&grid);
    EXPECT_FALSE(nav.Button(nbPrior)->isEnabled()) << "on the first row";
    EXPECT_TRUE(nav.Button(nbNext)->isEnabled());
    nav.BtnClick(nbLast);
    EXPECT_EQ(grid.Row(), grid.RowCount() - 1);
    EXPECT_FALSE(nav.Button(nbNext)->isEnabled());
    EXPECT_TRUE(nav.Button(nbPrior)->isEnabled());
    nav.BtnClick(nbPrior);
    EXPECT_EQ(grid.Row(), grid.RowCount() - 2);

    // Insert from the second-to-last row still gives a sixth point and moves to the new last row,
    // where 5 is typed as point 5's Y.
    nav.BtnClick(nbInsert);
    EXPECT_EQ(line->PointCount(), 6);
    EXPECT_EQ(grid.Row(), grid.RowCount() - 1);
    Type(2, grid.RowCount() - 1, "5");
    EXPECT_DOUBLE_EQ(Y(5), 5);

    // Deleting point 1 renumbers the positions 0 .. n-1.
    grid.setCurrentIndex(grid.model()->index(3, 2));
    ASSERT_TRUE(nav.Button(nbDelete)->isEnabled());
    nav.BtnClick(nbDelete);
    EXPECT_EQ(line->PointCount(), 5);
    EXPECT_DOUBLE_EQ(Y(1), 12);
    for (int i = 0; i < 5; ++i) EXPECT_DOUBLE_EQ(line->XValues().Value(i), i);
    EXPECT_EQ(grid.RowCount(), 2 + 5);
}

// A host that shows the navigator's edit, post and cancel buttons, clicked
// with the mouse beside the grid: Post writes what was typed, Cancel leaves
// the point as it was, and post and cancel are enabled exactly while the
// cell editor is open, however it closes.
TEST_F(ChartGrid, NavigatorEditsPostsAndCancelsByTheMouse) {
    // The grid and the navigator share one window, so a mouse click on a button reaches the
    // navigator while the grid's editor stays open.
    QWidget window;
    auto* g = new TChartGrid(&window);
    g->setGeometry(0, 0, 400, 200);
    g->SetChart(chart.get());
    auto* nav = new TChartGridNavigator(&window);
    // Edit, post and cancel are shown by hand here, since the mouse clicks need visible buttons.
    for (const TPlotNavigateBtn b : {nbEdit, nbPost, nbCancel}) nav->Button(b)->show();
    nav->setGeometry(0, 210, 300, 25);
    nav->SetGrid(g);
    window.resize(420, 240);
    window.show();
    window.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
    // Each click first checks that its button is enabled, so a disabled Post or Cancel fails the
    // test instead of clicking nothing.
    const auto click = [&](TPlotNavigateBtn b) {
        QWidget* button = nav->Button(b);
        EXPECT_TRUE(button->isEnabled()) << b;
        QTest::mouseClick(button, Qt::LeftButton, {}, button->rect().center());
        QApplication::processEvents();
    };
    const struct {
        const char* how;
        double written;
    } ends[] = {{"Post", 77}, {"Cancel", 10}, {"Enter", 77}, {"Escape", 10}};
    for (const auto& end : ends) {
        SCOPED_TRACE(end.how);
        // Y goes back to 10 at the start of each round, so a Cancel or Escape round can tell 10
        // from the 77 left by the round before.
        line->YValues().SetValue(0, 10);
        // First data row, column 2: point 0's Y.
        g->setCurrentIndex(g->model()->index(g->HeaderRows(), 2));
        click(nbEdit);
        ASSERT_TRUE(g->Editing());
        EXPECT_TRUE(nav->Button(nbPost)->isEnabled());
        EXPECT_TRUE(nav->Button(nbCancel)->isEnabled());
        auto* editor = qobject_cast<QLineEdit*>(QApplication::focusWidget());
        ASSERT_NE(editor, nullptr);
        editor->selectAll();
        QTest::keyClicks(editor, "77");
        const std::string how = end.how;
        // Post and Cancel go through the navigator's buttons; Enter and Escape are keys pressed in
        // the editor itself.
        if (how == "Post" || how == "Cancel")
            click(how == "Post" ? nbPost : nbCancel);
        else
            QTest::keyClick(editor, how == "Enter" ? Qt::Key_Return : Qt::Key_Escape);
        QApplication::processEvents();
        EXPECT_FALSE(g->Editing());
        EXPECT_DOUBLE_EQ(Y(0), end.written);
        EXPECT_FALSE(nav->Button(nbPost)->isEnabled());
        EXPECT_FALSE(nav->Button(nbCancel)->isEnabled());
    }
}

// A grid handler that a navigator's button reaches may free the navigator:
// the click ends there.
TEST_F(ChartGrid, AGridHandlerThatFreesTheNavigatorEndsItsClick) {
    for (const TPlotNavigateBtn b : {nbEdit, nbPost}) {
        SCOPED_TRACE(b);
        auto nav = std::make_unique<TChartGridNavigator>();
        nav->SetGrid(&grid);
        grid.setCurrentIndex(grid.model()->index(grid.HeaderRows(), 2));
        // For nbPost the editor is opened first, so the click has an edit to post.
        if (b == nbPost) {
            grid.EditCell();
            ASSERT_TRUE(grid.Editing());
        }
        // Both hooks free the navigator, so whichever one the clicked button reaches ends the
        // navigator mid-click.
        grid.OnEditingCell = [&](int, int, bool&) { nav.reset(); };
        grid.OnSetEditText = [&](int, int, const std::string&) { nav.reset(); };
        nav->BtnClick(b);
        // The hooks are cleared so later grid events do not call into the freed navigator, and an
        // editor still open is closed.
        grid.OnEditingCell = nullptr;
        grid.OnSetEditText = nullptr;
        if (grid.Editing()) grid.EndEdit(true);
        // The freed navigator has left the grid with no navigator and no update hook.
        EXPECT_EQ(grid.Navigator(), nullptr);
        EXPECT_FALSE(grid.UpdateHook);
    }
}

// A navigator that counts how often the grid tells it something.
class TCountingNavigator : public TChartGridNavigator {
public:
    // Counts the call, then runs the usual update so the buttons stay right.
    void EnableButtons() override {
        ++Calls;
        TChartGridNavigator::EnableButtons();
    }
    int Calls = 0;
};

TEST_F(ChartGrid, ANavigatorThatLeavesTakesItsHooksAlong) {
    enum Leave {
        ToNone,
        ToAnotherGrid,
        Freed,
        Replaced
    };
    // Each way a navigator can part from the grid: bound to nothing, bound to another grid,
    // destroyed, or pushed out by a second navigator on the same grid.
    for (Leave how : {ToNone, ToAnotherGrid, Freed, Replaced}) {
        auto nav = std::make_unique<TCountingNavigator>();
        nav->SetGrid(&grid);
        ASSERT_TRUE(grid.UpdateHook);
        // Rebuilding the grid reaches the navigator through its update hook, which shows the
        // binding is live before it is broken.
        grid.RecalcDimensions();
        EXPECT_GT(nav->Calls, 0);
        TChartGrid other;
        TCountingNavigator second;
        switch (how) {
        case ToNone:
            nav->SetGrid(nullptr);
            break;
        case ToAnotherGrid:
            nav->SetGrid(&other);
            break;
        case Freed:
            nav.reset();
            break;
        case Replaced:
            second.SetGrid(&grid);
            break;
        }
        // The pushed-out navigator reports no grid; the second one is then unbound too, so the
        // checks below hold in every case.
        if (how == Replaced) {
            EXPECT_EQ(nav->Grid(), nullptr);
            EXPECT_EQ(grid.Navigator(), &second);
            second.SetGrid(nullptr);
        }
        EXPECT_FALSE(grid.UpdateHook) << how;
        EXPECT_FALSE(grid.SelectCellHook) << how;
        EXPECT_EQ(grid.Navigator(), nullptr) << how;
        // Grid activity afterwards must not reach a navigator that is still alive: its call count
        // stays where it was.
        const int calls = nav ? nav->Calls : 0;
        grid.AppendRow();
        grid.setCurrentIndex(grid.model()->index(2, 2));
        if (nav) {
            EXPECT_EQ(nav->Calls, calls) << how;
        }
    }
}

TEST_F(ChartGrid, AGridThatGoesLeavesTheNavigatorWithoutOne) {
    TChartGridNavigator nav;
    {
        TChartGrid gone;
        gone.SetChart(chart.get());
        // The grid is destroyed at the end of this block while the navigator still points at it.
        nav.SetGrid(&gone);
    }
    EXPECT_EQ(nav.Grid(), nullptr);
    // A click and an update with the grid gone still run, and Next ends up disabled.
    nav.BtnClick(nbNext);
    nav.EnableButtons();
    EXPECT_FALSE(nav.Button(nbNext)->isEnabled());
}

TEST_F(ChartGrid, OneSeriesAloneAndAChartThatGoes) {
    TChartSeries* second = chart->AdoptSeries(std::make_unique<cb::chart::TLineSeries>());
    second->AddValue(1);
    grid.RecalcDimensions();
    // The second series adds its own Y column: #, Text, Sales' Y and the new Y.
    EXPECT_EQ(grid.ColCount(), 4);
    // Binding one series drops the chart binding: #, Text and Y over that series' single point
    // row.
    grid.SetSeries(second);
    EXPECT_EQ(grid.Chart(), nullptr);
    EXPECT_EQ(grid.ColCount(), 3);
    EXPECT_EQ(grid.RowCount(), 3);
    // Deleting the bound series empties the grid down to its number column.
    delete second;
    EXPECT_EQ(grid.Series(), nullptr);
    EXPECT_EQ(grid.ColCount(), 1);
    grid.SetChart(chart.get());
    // Destroying the chart bound to the grid clears it the same way.
    chart.reset();
    EXPECT_EQ(grid.Chart(), nullptr);
    EXPECT_EQ(grid.ColCount(), 1);
}

// The matrix view: Y over the distinct X values (columns) and Z values
// (rows), in ascending order, whatever the values are; a missing point
// leaves its cell empty.
TEST_F(ChartGrid, MatrixViewShowsYOverXAndZ) {
    // One plain grid of X and Z values, and one with zero, negative and fractional entries.
    const struct { std::vector<double> xs, zs; } cases[] = {{{1, 2, 3}, {1, 2}}, {{0, 5, 10}, {-1, 0.5, 4}}};
    for (const auto& c : cases) {
        auto* xyz = static_cast<cbtest::TXYZPoints*>(chart->AdoptSeries(std::make_unique<cbtest::TXYZPoints>()));
        xyz->SetTitle("Surface");
        // As the checks below show, FillGrid gives the point at X x and Z z the Y 10 x + z, and
        // leaves out the point at the last X and the last Z.
        xyz->FillGrid(c.xs, c.zs);
        grid.SetGrid3DMode(true);
        SCOPED_TRACE(std::to_string(c.xs.size()) + " x " + std::to_string(c.zs.size()));
        EXPECT_EQ(grid.MatrixSeries(), xyz) << "the first series with Z values";
        ASSERT_EQ(grid.ColCount(), 1 + int(c.xs.size()));
        // One column for each distinct X beside the number column, and one row for each distinct Z
        // below the two header rows.
        ASSERT_EQ(grid.RowCount(), 2 + int(c.zs.size()));
        EXPECT_FALSE(grid.ShowLabels());
        EXPECT_FALSE(grid.ShowColors());
        EXPECT_EQ(grid.CellText(0, 1), "#");
        EXPECT_EQ(grid.CellText(1, 0), "Surface");
        EXPECT_EQ(grid.CellText(2, 0), "");
        // Row 1 heads each column with its X, and column 0 of each data row holds its Z.
        for (size_t k = 0; k < c.xs.size(); ++k) EXPECT_EQ(grid.CellText(int(k) + 1, 1), cb::rtl::FloatToStr(c.xs[k]));
        for (size_t r = 0; r < c.zs.size(); ++r) {
            EXPECT_EQ(grid.CellText(0, int(r) + 2), cb::rtl::FloatToStr(c.zs[r]));
            for (size_t k = 0; k < c.xs.size(); ++k) {
                // For example, in the first case the cell at X 2, Z 1 shows 10 * 2 + 1 = 21 in the
                // series' ValueFormat, while the cell at X 3, Z 2 has no point and stays empty.
                const bool missing = k + 1 == c.xs.size() && r + 1 == c.zs.size();
                EXPECT_EQ(grid.CellText(int(k) + 1, int(r) + 2),
                          missing ? "" : cb::rtl::FormatFloat(xyz->ValueFormat(), 10 * c.xs[k] + c.zs[r]))
                    << k << "," << r;
            }
        }
        delete xyz;
        EXPECT_EQ(grid.MatrixSeries(), nullptr) << "the series went";
        EXPECT_EQ(grid.ColCount(), 2) << "the usual table again (labels stay off)";
        // Matrix mode is turned off so that the next round's SetGrid3DMode(true) builds the view
        // for its new series.
        grid.SetGrid3DMode(false);
    }
    // A series leaving the chart leaves the usual table at once too.
    TChartSeries* other = chart->AdoptSeries(std::make_unique<cb::chart::TLineSeries>());
    other->AddValue(1);
    // Labels are still off after the matrix view, so the columns are #, Sales' Y and the new
    // series' Y, at column 2.
    EXPECT_EQ(grid.ColCount(), 3);
    EXPECT_EQ(grid.ColumnSeries(2), other);
    delete other;
    EXPECT_EQ(grid.ColCount(), 2);
    EXPECT_EQ(grid.ColumnSeries(2), nullptr);
}

TEST_F(ChartGrid, TypingIntoTheMatrixWritesThatPointsY) {
    auto* xyz = static_cast<cbtest::TXYZPoints*>(chart->AdoptSeries(std::make_unique<cbtest::TXYZPoints>()));
    xyz->FillGrid({1, 2, 3}, {1, 2});
    grid.SetGrid3DMode(true);
    ASSERT_EQ(grid.MatrixSeries(), xyz);
    // Column 2, row 3 is the cell at X 2, Z 2.
    Type(2, 3, "55");
    EXPECT_DOUBLE_EQ(xyz->YAt(2, 2), 55);
    EXPECT_EQ(grid.CellText(2, 3), "55");
    EXPECT_TRUE(xyz->ManualData());
    Type(1, 2, "abc");
    // The cell at X 1, Z 1 keeps 10 * 1 + 1 = 11.
    EXPECT_DOUBLE_EQ(xyz->YAt(1, 1), 11) << "text that is no number changes nothing";
    // X 3, Z 2 is the point that FillGrid left out.
    Type(3, 3, "7");
    EXPECT_EQ(xyz->PointCount(), 5) << "no point at X 3, Z 2: nothing is stored";
    EXPECT_EQ(grid.CellText(3, 3), "");
    Type(1, 2, "");
    EXPECT_EQ(grid.CellText(1, 2), "");
    EXPECT_EQ(xyz->PointCount(), 5);
    EXPECT_EQ(line->PointCount(), 5) << "the other series is left alone";

    // Points added elsewhere show; rows are Z values, not points: no row
    // is appended, inserted or deleted here.
    xyz->AddXYZ(4, 43, 3);
    xyz->NotifyDataChanged();
    EXPECT_EQ(grid.ColCount(), 1 + 4);
    EXPECT_EQ(grid.RowCount(), 2 + 3);
    EXPECT_EQ(grid.CellText(4, 4), "43");
    TChartGridNavigator nav;
    nav.SetGrid(&grid);
    // Down and Up on the last row, then Insert and Delete from the navigator; the counts below
    // show that none of them changed either series.
    grid.setCurrentIndex(grid.model()->index(grid.RowCount() - 1, 4));
    QTest::keyClick(&grid, Qt::Key_Down);
    QTest::keyClick(&grid, Qt::Key_Up);
    grid.setCurrentIndex(grid.model()->index(2, 1));
    nav.BtnClick(nbInsert);
    nav.BtnClick(nbDelete);
    EXPECT_EQ(xyz->PointCount(), 6);
    EXPECT_EQ(line->PointCount(), 5);

    grid.SetGrid3DMode(false);
    EXPECT_EQ(grid.MatrixSeries(), nullptr);
    EXPECT_EQ(grid.ColumnList(2), &xyz->XValues()) << "# and Sales' Y, then the XYZ series' X, Y and Z";
    EXPECT_EQ(grid.ColumnList(4), xyz->Z);
}

// The matrix view needs a series with Z values: the bound one, else the
// chart's first that has them; without one the grid stays the usual table.
TEST_F(ChartGrid, MatrixViewOfTheBoundSeriesOrNone) {
    grid.SetGrid3DMode(true);
    // The only series, Sales, has no Z values, so the grid stays the usual table.
    EXPECT_EQ(grid.MatrixSeries(), nullptr);
    EXPECT_EQ(grid.ColCount(), 3) << "#, Text, Y";
    EXPECT_EQ(grid.RowCount(), 2 + 5);
    auto* xyz = static_cast<cbtest::TXYZPoints*>(chart->AdoptSeries(std::make_unique<cbtest::TXYZPoints>()));
    xyz->FillGrid({1, 2}, {1, 2, 3});
    // Binding the XYZ series picks it for the matrix, with one row for each of its three Z values.
    grid.SetSeries(xyz);
    EXPECT_EQ(grid.MatrixSeries(), xyz);
    EXPECT_EQ(grid.RowCount(), 2 + 3);
    EXPECT_FALSE(grid.ShowLabels());
    grid.SetSeries(line);
    EXPECT_EQ(grid.MatrixSeries(), nullptr) << "a bound series without Z values";
    EXPECT_EQ(grid.ColCount(), 2) << "#, Y";
}

// How many pixels of the cell's top-left 12 x 12 square (from 4, 4) are near
// the colour (0x00BBGGRR).
int SymbolPixels(const QImage& image, const QRect& cell, unsigned color) {
    // The low byte is red: 0x0000FF gives red 255, green 0, blue 0.
    const QColor want(int(color & 0xFF), int((color >> 8) & 0xFF), int((color >> 16) & 0xFF));
    int n = 0;
    // Checks 144 pixels, 4 to 15 pixels in from the cell's left and top; each channel must lie
    // within 39 of the wanted value.
    for (int y = cell.top() + 4; y < cell.top() + 16; ++y)
        for (int x = cell.left() + 4; x < cell.left() + 16; ++x) {
            const QColor c = image.pixelColor(x, y);
            n += std::abs(c.red() - want.red()) < 40 && std::abs(c.green() - want.green()) < 40 &&
                 std::abs(c.blue() - want.blue()) < 40;
        }
    return n;
}

// Rows are 16 pixels high (the titles' row 20); a column is sized by
// dragging its line in the header rows, a row by dragging its line in the
// number column, and the sizes stay when the points change.
TEST_F(ChartGrid, RowsAndColumnsAreSizedByDraggingTheirLines) {
    EXPECT_EQ(grid.rowHeight(0), 20);
    for (int r = 1; r < grid.RowCount(); ++r) EXPECT_EQ(grid.rowHeight(r), 16) << r;
    QWidget* view = grid.viewport();
    struct Drag {
        const char* what;
        QPoint line, by;
        Qt::CursorShape cursor;
    };
    // Width and height are taken before the drags, so the growth is measured from them.
    const int width = grid.columnWidth(2), height = grid.rowHeight(3);
    const Drag drags[] = {
        {"column 2, in the value names' row",
         {grid.columnViewportPosition(2) + width - 1, grid.rowViewportPosition(1) + 5},
         {30, 0},
         Qt::SplitHCursor},
        {"row 3, in the number column", {10, grid.rowViewportPosition(3) + height - 1}, {0, 12}, Qt::SplitVCursor},
    };
    int updates = 0;
    grid.UpdateHook = [&] { ++updates; };
    for (const Drag& d : drags) {
        SCOPED_TRACE(d.what);
        // Hovering on the line must already show the split cursor before the button is pressed.
        QTest::mouseMove(view, d.line);
        EXPECT_EQ(view->cursor().shape(), d.cursor);
        QTest::mousePress(view, Qt::LeftButton, {}, d.line);
        QTest::mouseMove(view, d.line + d.by);
        QTest::mouseRelease(view, Qt::LeftButton, {}, d.line + d.by);
    }
    EXPECT_EQ(updates, 2) << "the navigator hears of each new size";
    grid.UpdateHook = nullptr;
    EXPECT_EQ(grid.columnWidth(2), width + 30);
    EXPECT_EQ(grid.rowHeight(3), height + 12);
    EXPECT_EQ(grid.Col(), 1) << "a drag selects nothing";
    // Away from a line the cursor is the usual one.
    QTest::mouseMove(view, {grid.columnViewportPosition(2) + width / 2, grid.rowViewportPosition(1) + 5});
    EXPECT_EQ(view->cursor().shape(), Qt::ArrowCursor);

    // A new point adds row 7 at the default 16 pixels, while the dragged column and row keep their
    // sizes.
    line->AddValue(99);
    line->NotifyDataChanged();
    EXPECT_EQ(grid.RowCount(), 2 + 6);
    EXPECT_EQ(grid.columnWidth(2), width + 30);
    EXPECT_EQ(grid.rowHeight(3), height + 12);
    EXPECT_EQ(grid.rowHeight(7), 16);
    cbtest::Screenshot(&grid, "data_grid_sized");
}

// Row 0 shows each series' legend symbol in its series' colour over the
// series' first column, and nowhere else; the matrix view over its first
// column only.
TEST_F(ChartGrid, HeadersShowEachSeriesLegendSymbol) {
    auto* xyz = static_cast<cbtest::TXYZPoints*>(chart->AdoptSeries(std::make_unique<cbtest::TXYZPoints>()));
    xyz->SetTitle("Surface");
    xyz->FillGrid({1, 2, 3}, {1, 2});
    // With colours read as 0x00BBGGRR, Sales is drawn in red and Surface in blue.
    line->SetSeriesColor(0x0000FF);
    xyz->SetSeriesColor(0xFF0000);
    // cgsYes gives every series an X column of its own, so each series starts with its X column.
    grid.SetShowXValues(cgsYes);
    grid.resize(520, 200);
    QApplication::processEvents();
    const auto symbols = [&](int col, unsigned color) {
        // The viewport is grabbed afresh on each call, so the image matches the current layout and
        // mode.
        const QImage image = grid.viewport()->grab().toImage();
        return SymbolPixels(image, grid.visualRect(grid.model()->index(0, col)), color);
    };
    // #, Text, Sales X, Sales Y, Surface X, Y, Z
    ASSERT_EQ(grid.ColCount(), 7);
    // At least 6 of the 144 pixels near the colour counts as a drawn symbol; Sales' Y column, the
    // series' second, shows none.
    EXPECT_GE(symbols(2, 0x0000FF), 6);
    EXPECT_EQ(symbols(3, 0x0000FF), 0);
    EXPECT_GE(symbols(4, 0xFF0000), 6);
    for (int col : {1, 5, 6}) EXPECT_EQ(symbols(col, 0xFF0000) + symbols(col, 0x0000FF), 0) << col;
    cbtest::Screenshot(&grid, "data_grid_symbols");

    grid.SetGrid3DMode(true);
    QApplication::processEvents();
    // In the matrix view there is # plus three X columns, and only column 1 carries Surface's
    // symbol.
    ASSERT_EQ(grid.ColCount(), 4);
    EXPECT_GE(symbols(1, 0xFF0000), 6);
    for (int col : {2, 3}) EXPECT_EQ(symbols(col, 0xFF0000), 0) << col;
    cbtest::Screenshot(&grid, "data_grid_matrix");
}

}  // namespace
