// The views' doors at the ends of what they take: the chart builder, the
// grid layout, the chart view, the grid view and the left menu, each driven
// with the ends of its numbers from one table, then drawn and used again.
#include "ChartViewTestSupport.h"
#include "MDXTestSupport.h"
#include "app/core/cube/CubeModel.h"
#include "app/core/query/DisplayManager.h"
#include "app/core/query/GraphDisplayManager.h"
#include "app/core/query/MDXDisplayManager.h"
#include "app/ui/main/MainLeftMenu.h"
#include "app/ui/main/MainMenuContainer.h"
#include "app/ui/views/GridDisplay.h"
#include "app/ui/views/MainGraphDisplay.h"
#include "app/ui/widgets/ContentForm.h"
#include "chart/component/Chart.h"
#include "extras/KitCheckListBox.h"
#include "extras/KitItemsPanel.h"
#include "grid/ExtStringGrid.h"
#include "platform/gfx/Bitmap.h"

#include <QAction>
#include <QApplication>
#include <QMenu>
#include <QSlider>
#include <QToolButton>
#include <QWheelEvent>
#include <QtTest/QTest>
#include <gtest/gtest.h>

#include <climits>
#include <stdexcept>

using namespace cb::app;

namespace {

const int kInts[] = {INT_MIN, -2, -1, 0, 1, 2, 3, 5, 6, 7, 8, 9, 10, 179, 180, 181, 1000000, INT_MAX};

const std::string kYearsByProduct =
    "SELECT {[Measures].[Revenue], [Measures].[Cost]} ON COLUMNS, "
    "CROSSJOIN({[Time].[All].CHILDREN}, {[Product].[All].CHILDREN}) ON ROWS FROM [Tavo_sample]";

std::shared_ptr<cb::olap::Cellset> Query(const std::string& mdx) {
    auto cellset = std::make_shared<cb::olap::Cellset>();
    cellset->SetActiveConnection(cbtest::LocalCubeConnectionString(cbtest::SampleCubePath()));
    cellset->Open(mdx);
    return cellset;
}

// The tag of the ticked item of a menu; none gives INT_MIN.
int TickedTag(QMenu* menu) {
    for (QAction* a : menu->actions())
        if (a->isChecked()) return a->data().toInt();
    return INT_MIN;
}

int TickedCount(QMenu* menu) {
    int n = 0;
    for (QAction* a : menu->actions()) n += a->isChecked() ? 1 : 0;
    return n;
}

}  // namespace

// The chart builder keeps a type, data mode and marks style it can build
// with: a value outside them leaves the one before; columns, rows and
// group-by levels outside the cellset chart nothing or one series. Every
// build is drawn.
TEST(ViewDoors, ChartBuilderHoldsItsSettingsAndDrawsAtTheirEnds) {
    cb::chart::TChart chart;
    chart.resize(500, 300);
    TGraphDisplayManager builder;
    EXPECT_FALSE(builder.Render());  // no chart, no cellset
    builder.SetChart(&chart);
    builder.SetEnabled(true);
    EXPECT_FALSE(builder.Render());
    builder.SetCellset(nullptr);
    EXPECT_FALSE(builder.Render());
    const auto cellset = Query(kYearsByProduct);
    const int cells = cellset->Axes().Item(0)->Positions().Count() * cellset->Axes().Item(1)->Positions().Count();
    builder.SetCellset(cellset);
    for (const int value : kInts) {
        SCOPED_TRACE(value);
        const int type = builder.GetChartType();
        const TChartDataMode mode = builder.GetDataMode();
        const int marks = builder.GetMarksStyle();
        builder.SetChartType(value);
        builder.SetDataMode(static_cast<TChartDataMode>(value));
        builder.SetMarksStyle(value);
        builder.SetGroupBy(value);
        builder.SetColumn(value);
        builder.SetRow(value);
        EXPECT_EQ(builder.GetChartType(), value >= ctcBar && value <= ctcLine ? value : type);
        EXPECT_EQ(builder.GetDataMode(), value >= cdmSelectedColumn && value <= cdmAllCells ? value : mode);
        EXPECT_EQ(builder.GetMarksStyle(), value >= -1 && value <= cb::chart::smsXY ? value : marks);
        EXPECT_TRUE(builder.Render());
        EXPECT_LE(builder.GetTotalPointCount(), cells);
        for (int i = 0; i < chart.NumberOfSeries(); ++i) {
            auto& series = *chart.SeriesAt(i);
            EXPECT_EQ(series.Marks().Visible(), builder.GetMarksStyle() != -1);
        }
        chart.DrawToBitmap(cb::gfx::clWhite, cb::gfx::TRect{0, 0, 500, 300});
    }
    // Every cell of one series again, with its marks: the settings held work.
    builder.SetChartType(ctcBar);
    builder.SetDataMode(cdmAllCells);
    builder.SetGroupBy(kNoGroupBy);
    builder.SetMarksStyle(cb::chart::smsValue);
    ASSERT_TRUE(builder.Render());
    EXPECT_EQ(builder.GetTotalPointCount(), cells);
    EXPECT_TRUE(chart.SeriesAt(0)->Marks().Visible());
    chart.DrawToBitmap(cb::gfx::clWhite, cb::gfx::TRect{0, 0, 500, 300});
    // A chart that goes is let go.
    {
        cb::chart::TChart gone;
        builder.SetChart(&gone);
    }
    EXPECT_EQ(builder.GetChart(), nullptr);
    EXPECT_FALSE(builder.Render());
    EXPECT_EQ(builder.GetTotalPointCount(), 0);
}

// The grid layout's keys and positions at the ends of the grid's numbers,
// before any layout, after one, and without a grid or a cellset.
TEST(ViewDoors, GridLayoutKeysAndPositionsAtTheirEnds) {
    TMDXDisplayManager layout;
    const auto check = [&](int keyColumns, int keyRows) {
        for (const int col : kInts)
            for (const int row : kInts) {
                const bool inside = col >= 0 && row >= 0 && col < keyColumns && row < keyRows;
                if (!inside) {
                    EXPECT_EQ(layout.GetCellKey(col, row), "-1") << col << ", " << row;
                }
            }
        for (const int value : kInts) {
            SCOPED_TRACE(value);
            EXPECT_GE(layout.GridColumnToPosition(value), 0);
            EXPECT_LE(layout.GridColumnToPosition(value), std::max(layout.ColumnPositionCount() - 1, 0));
            EXPECT_GE(layout.GridRowToPosition(value), 0);
            EXPECT_LE(layout.GridRowToPosition(value), std::max(layout.RowPositionCount() - 1, 0));
        }
    };
    check(0, 0);
    EXPECT_FALSE(layout.Render());  // neither grid nor cellset
    cb::grid::TExtStringGrid grid;
    grid.resize(600, 400);
    layout.SetGrid(&grid);
    EXPECT_FALSE(layout.Render());  // no cellset
    layout.SetCellset(Query(kYearsByProduct));
    EXPECT_TRUE(layout.Render());
    check(layout.KeyColumnCount(), layout.KeyRowCount());
    EXPECT_EQ(layout.GetCellKey(0, 0), "");
    // Zoomed to both ends, the columns are sized again from their texts.
    for (const int delta : {INT_MIN, -10, 10, INT_MAX, -10}) {
        grid.Zoom(delta);
        layout.FitToZoom();
        for (int c = 0; c < grid.ColCount(); ++c) EXPECT_GT(grid.ColWidths(c), 0);
    }
    grid.grab();
    layout.SetGrid(nullptr);
    EXPECT_FALSE(layout.Render());
    layout.FitToZoom();
}

class ChartViewDoors : public cbtest::ChartViewFixture {};

// The chart view's commands take the codes its menus offer: any other type,
// data mode, label, legend style or group-by level leaves the view and its
// menus as they were. The slider holds to 0..180, the annotation follows any
// mouse position, and the view draws at any width.
TEST_F(ChartViewDoors, CommandsHoldToTheirMenusAndTheViewDraws) {
    OpenChartView();
    dm->SetChartEnabled(true);
    dm->Refresh();
    QApplication::processEvents();
    auto* chart = view->chartGraph();
    for (const int value : kInts) {
        SCOPED_TRACE(value);
        const int type = dm->GetChartType();
        view->SelectChartType(value);
        const bool offered = value == 0 || value == 1 || value == 3 || value == 6 || value == 7;
        EXPECT_EQ(dm->GetChartType(), offered ? value : type);
        EXPECT_EQ(TickedCount(view->pmGraphType), dm->GetChartType() == ctcLine ? 0 : 1);

        const int mode = TickedTag(view->pmDisplayType);
        view->SelectDataMode(value);
        EXPECT_EQ(TickedTag(view->pmDisplayType), value >= 0 && value <= 2 ? value : mode);
        EXPECT_EQ(int(dm->GetChartDataMode()), TickedTag(view->pmDisplayType));

        for (QMenu* menu : {view->pmMarkType, view->pmLegendDisplayText, view->pmGroupBy}) {
            bool listed = false;
            for (QAction* a : menu->actions()) listed = listed || a->data().toInt() == value;
            const int before = TickedTag(menu);
            if (menu == view->pmMarkType) view->SelectMarksStyle(value);
            if (menu == view->pmLegendDisplayText) view->SelectLegendStyle(value);
            if (menu == view->pmGroupBy && view->tbbGroupBy->isEnabled()) view->SelectGroupBy(value);
            if (menu == view->pmGroupBy && !view->tbbGroupBy->isEnabled()) continue;
            EXPECT_EQ(TickedTag(menu), listed ? value : before) << menu->objectName().toStdString();
            EXPECT_EQ(TickedCount(menu), 1) << menu->objectName().toStdString();
        }
        EXPECT_EQ(dm->GetChartBuilder().GetMarksStyle(), TickedTag(view->pmMarkType));
        EXPECT_EQ(dm->GetChartGroupBy(), TickedTag(view->pmGroupBy));
        EXPECT_EQ(chart->Legend().Visible(), TickedTag(view->pmLegendDisplayText) != -1);

        view->SelectMeasure(value);
        EXPECT_EQ(TickedCount(view->pmMeasure), 1);

        view->SetRotationSlider(true);
        view->SetRotationPosition(value);
        const int position = std::clamp(value, 0, 180);
        EXPECT_EQ(view->tbRotation->value(), position);
        EXPECT_EQ(chart->View3DOptions().Rotation(), TfrmMainGraphDisplay::RotationOfPosition(position));

        view->PlaceAnnotation(value, value);
        view->PlaceAnnotation(value, ~value);
        view->grab();
    }
    for (const int width : {0, 1, 748, 749, 4000}) {
        SCOPED_TRACE(width);
        container->setGeometry(0, 0, width, 300);
        QApplication::processEvents();
        EXPECT_EQ(view->tbGraphOptions->height(), view->width() >= 749 ? 28 : 59);
        view->grab();
    }
}

// The grid view's gestures at the ends of the grid's cells and positions;
// then the view still drills and draws.
TEST(ViewDoors, GridViewGesturesAtTheirEnds) {
    cbtest::TTestContext app;
    const auto connection = cbtest::OpenLocalCube(cbtest::SampleCubePath(), app.Context());
    TDisplayManager dm(app.Context(), std::make_unique<TMDXDisplayManager>(app.Context()));
    TfrmGridDisplay view(nullptr, &dm, app.Context());
    view.resize(700, 400);
    dm.OpenCube(connection.get(), view.gridDisplay, nullptr);
    view.show();
    const auto before = dm.GetMDX();
    for (const int a : kInts)
        for (const int b : {INT_MIN, -1, 0, 1, INT_MAX}) {
            // A header cell's double click opens the member selection or drills.
            const std::string key = dm.GetCellKey(b, a);
            if (key != "" && key != "d" && key != "-1") continue;
            view.gridDisplayClickCell(a, b);
            view.gridDisplayDblClickCell(a, b);
            view.gridDisplayRightClickCell(a, b);
            view.pmGridPopup();
        }
    for (const int y : kInts) EXPECT_EQ(view.DropAxis(y), y < view.gridDisplay->y() ? axColumns : axRows);
    view.pmiRowSelectClick();
    view.pmiSelectEntireColumnClick();
    view.gridDisplayClickCell(INT_MAX, INT_MIN);
    for (const std::string& text : {std::string(), std::string(100000, 'W'), std::string("\0x", 2)}) {
        view.SetCubeName(text);
        view.SetLastProcessed(text);
        EXPECT_EQ(view.LastProcessed(), text);
        view.grab();
    }
    // Ctrl and the wheel turned by any amount: the zoom stops at its last
    // step either way, and one notch back leaves it.
    const auto wheel = [&](int delta) {
        const QPointF at(view.gridDisplay->width() / 2.0, view.gridDisplay->height() / 2.0);
        QWheelEvent e(at, view.gridDisplay->mapToGlobal(at), QPoint(), QPoint(0, delta), Qt::NoButton,
                      Qt::ControlModifier, Qt::NoScrollPhase, false);
        QApplication::sendEvent(view.gridDisplay, &e);
    };
    for (const int delta : {INT_MIN, INT_MIN, -1, INT_MIN}) wheel(delta);
    EXPECT_EQ(view.gridDisplay->ZoomStep(), 10);
    wheel(120);
    EXPECT_EQ(view.gridDisplay->ZoomStep(), 9);
    for (const int delta : {INT_MAX, INT_MAX, 1, INT_MAX}) wheel(delta);
    EXPECT_EQ(view.gridDisplay->ZoomStep(), -10);
    wheel(-120);
    EXPECT_EQ(view.gridDisplay->ZoomStep(), -9);
    view.grab();
    EXPECT_TRUE(app.UI.Errors.empty()) << app.UI.Errors[0];
    // A double click at the ends changed nothing: only a real member drills.
    EXPECT_EQ(dm.GetMDX(), before);
    for (int r = 0; r < view.gridDisplay->RowCount(); ++r)
        if (dm.GetCellKey(0, r).find("].[") != std::string::npos) {
            view.gridDisplayDblClickCell(r, 0);
            break;
        }
    EXPECT_NE(dm.GetMDX(), before);
    view.grab();
}

// The left menu's mouse, pop-up and tick doors at the ends of its lists and
// of the screen.
TEST(ViewDoors, LeftMenuGesturesAtTheirEnds) {
    cbtest::TTestContext app;
    const auto connection = cbtest::OpenLocalCube(cbtest::SampleCubePath(), app.Context());
    TDisplayManager dm(app.Context(), std::make_unique<TMDXDisplayManager>(app.Context()));
    cb::grid::TExtStringGrid grid;
    dm.OpenCube(connection.get(), &grid, nullptr);
    TfrmMainMenuContainer container(nullptr, &dm, app.Context());
    container.ShowLeftMenu(nullptr);
    EXPECT_FALSE(container.HasLeftMenu());
    container.ShowLeftMenu(connection->GetCurrentCubeDef());
    container.ShowLeftMenu(nullptr);  // keeps the menu it has
    ASSERT_TRUE(container.HasLeftMenu());
    auto* menu = container.findChild<TfrmMainLeftMenu*>();
    ASSERT_NE(menu, nullptr);
    container.resize(215, 500);
    container.show();
    const auto before = dm.GetMDX();
    for (const int a : kInts) {
        EXPECT_EQ(menu->DimensionItem(a) != nullptr, a >= 0 && a < menu->ipDimensions->Items().Count());
        EXPECT_EQ(menu->MeasureItem(a) != nullptr, a >= 0 && a < menu->cblMeasures->Items().Count());
        for (const int b : {INT_MIN, -1, 0, INT_MAX}) {
            if (menu->ipDimensions->ItemAtPoint(a, b) >= 0) continue;  // a real item moves the view
            menu->DimensionsMouseDown(Qt::LeftButton, a, b);
            menu->DimensionsDblClick(a, b);
            menu->SetPopupPosition(QPoint(a, b));
            menu->PopupAddToAxis(1);
            menu->PopupAddToAxis(a);
        }
        menu->AddToAxis(nullptr, a);
    }
    EXPECT_FALSE(menu->DoubleClickJustRan());
    EXPECT_EQ(dm.GetMDX(), before);
    // Unticking every measure leaves one: the last is refused and ticked again.
    for (int i = menu->cblMeasures->Items().Count() - 1; i >= 0; --i) menu->cblMeasures->SetChecked(i, false);
    int ticked = 0;
    for (int i = 0; i < menu->cblMeasures->Items().Count(); ++i) ticked += menu->cblMeasures->GetChecked(i) ? 1 : 0;
    EXPECT_EQ(ticked, 1);
    EXPECT_EQ(dm.CountPlainMeasures(), 1);
    container.grab();
}

TEST(ViewDoors, FormListIndexesAtTheirEnds) {
    TContentFormList list;
    TContentForm form;
    EXPECT_EQ(list.GetCount(), 0);
    EXPECT_EQ(list.Add(&form), 0);
    for (const int index : kInts) {
        if (index == 0) {
            EXPECT_EQ(list.GetForm(index), &form);
        } else {
            EXPECT_THROW(list.GetForm(index), std::out_of_range) << index;
        }
    }
}
