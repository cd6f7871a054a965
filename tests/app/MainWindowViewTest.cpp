// The grid and the chart of the main window as a person reads them: each
// chart point shows its measure as the grid does, grouping ends with the
// dimension it was made of, a zoomed grid keeps its numbers whole, the
// rotation slider and the measures agree with the chart, Print Graph drags
// and prints the chart with its panel, and the tutorial walks to each step's
// place.
#include "MainWindowTestSupport.h"
#include "SmallWindowsSupport.h"
#include "app/ui/dialogs/TutorialDisplay.h"
#include "app/ui/main/MainBottomContainer.h"
#include "app/ui/views/GridDisplay.h"
#include "app/ui/views/MainGraphDisplay.h"
#include "app/ui/widgets/ClickLabel.h"
#include "chart/panel/CustomPlotPanel.h"
#include "chartexport/preview/ChartPreview.h"
#include "chartexport/preview/PlotPreviewPanel.h"
#include "grid/CellProperties.h"
#include "platform/gfx/Canvas.h"

#include <QMenu>
#include <QSlider>
#include <QTest>
#include <QToolButton>
#include <QWheelEvent>

#include <gtest/gtest.h>

#include <algorithm>

using namespace cb::app;
using cbtest::DoubleClickDimension;
using cbtest::OnNextModal;
using cbtest::TChartProgram;
using cbtest::Ticked;
using cbtest::TProgram;

namespace {

// The item of a main-window menu whose text is the caption.
QAction* Item(QMenu* menu, const QString& caption) {
    for (QAction* a : menu->actions())
        if (a->text() == caption) return a;
    ADD_FAILURE() << "no item " << caption.toStdString();
    return nullptr;
}

void DoubleClick(TProgram& p, const std::string& key) {
    const auto cell = p.Cell(key);
    ASSERT_NE(cell.first, -1) << key;
    QTest::mouseDClick(p.Grid(), Qt::LeftButton, {}, p.Centre(cell.first, cell.second));
}

// A double click on the left menu's dimension, once the pause after the one
// before has ended.
void SendToRows(TProgram& p, const char* dimension) {
    ASSERT_TRUE(QTest::qWaitFor([&] { return !p.LeftMenu()->timDoubleClickJustRan->isActive(); }, 5000));
    DoubleClickDimension(p.LeftMenu(), dimension);
}

}  // namespace

TEST(MainWindowView, EachChartPointShowsItsMeasureAsTheGridDoes) {
    // Regions by three measures of three formats; each chosen as the chart's
    // measure shows its points, marks and legend values, as its grid column.
    TChartProgram p;
    TfrmMain& w = *p.Window;
    DoubleClick(p, "[Customer].[All]");
    p.TickMeasure("Units", true);
    p.TickMeasure("Margin", true);
    Item(w.mmiLabels, "Value")->trigger();
    Item(w.mmiLegendFormat, "Value")->trigger();
    cb::chart::TChart& chart = p.Chart();
    for (const char* measure : {"Units", "Revenue", "Margin"}) {
        SCOPED_TRACE(measure);
        Item(w.mmiCurrentMeasure, measure)->trigger();
        const auto header = p.Cell(std::string("[Measures].[") + measure + "]");
        ASSERT_NE(header.first, -1);
        std::vector<std::string> column;
        for (int r = header.second + 1; r < p.Grid()->RowCount(); ++r)
            if (p.DisplayManager->GetCellKey(header.first, r) == "d")
                column.push_back(p.Grid()->Cells(header.first, r));
        ASSERT_EQ(chart.NumberOfSeries(), 1);
        cb::chart::TChartSeries& series = *chart.SeriesAt(0);
        std::vector<std::string> marks, legend;
        for (int i = 0; i < series.PointCount(); ++i) {
            marks.push_back(series.BuildMarkText(i));
            legend.push_back(series.LegendItemText(i, cb::chart::ltsValue));
        }
        EXPECT_EQ(marks, column);
        EXPECT_EQ(legend, column);
        p.Shot(std::string("view-01-marks-") + measure);
    }
}

TEST(MainWindowView, GroupingEndsWithTheDimensionItWasMadeOf) {
    // Both ways a person takes a dimension out of the view, for the grouped
    // dimension and for another one: the chart is built ungrouped at once,
    // and the menu says so.
    enum class TWay {
        Menu,
        Drag
    };
    struct Case {
        const char* name;
        TWay way;
        const char* grouped;
        const char* removed;
    } cases[] = {
        {"Remove From Display on the grouped one", TWay::Menu, "Channel", "Channel"},
        {"dragged to the left menu, the grouped one", TWay::Drag, "Channel", "Channel"},
        {"Remove From Display on another", TWay::Menu, "Time", "Customer"},
        {"dragged to the left menu, another", TWay::Drag, "Time", "Customer"},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.name);
        TChartProgram p;
        TfrmMain& w = *p.Window;
        SendToRows(p, "Channel");
        SendToRows(p, "Time");
        DoubleClick(p, "[Channel].[All]");
        DoubleClick(p, "[Time].[All]");
        Item(w.mmiGroupGraphBy, k.grouped)->trigger();
        EXPECT_EQ(Ticked(w.mmiGroupGraphBy), k.grouped);
        EXPECT_NE(p.DisplayManager->GetChartGroupBy(), kNoGroupBy);
        EXPECT_GT(p.Chart().NumberOfSeries(), 1);
        EXPECT_FALSE(p.View()->tbShowLegendStyle->isEnabled());

        const std::string key = std::string("[") + k.removed + "]";
        const auto cell = p.Cell(key);
        ASSERT_NE(cell.first, -1) << key;
        const QPoint at = p.Centre(cell.first, cell.second);
        if (k.way == TWay::Menu) {
            QTest::mousePress(p.Grid(), Qt::RightButton, {}, at);
            QTest::mouseRelease(p.Grid(), Qt::RightButton, {}, at);
            auto* view = p.Window->HomeContainer()->GridView();
            view->pmGridPopup();
            ASSERT_TRUE(view->pmiRemoveFromDisplay->isVisible());
            view->pmiRemoveFromDisplay->trigger();
        } else {
            // The press makes the header the drag source; the left menu takes
            // the drop from the grid.
            QTest::mousePress(p.Grid(), Qt::LeftButton, {}, at);
            ASSERT_TRUE(p.LeftMenu()->DimensionsDragOver(p.Grid()));
            p.LeftMenu()->DimensionsDragDrop(p.Grid());
            QTest::mouseRelease(p.Grid(), Qt::LeftButton, {}, at);
        }
        EXPECT_FALSE(p.GridShows(k.removed)) << k.removed;
        EXPECT_EQ(p.DisplayManager->GetChartGroupBy(), kNoGroupBy);
        EXPECT_EQ(Ticked(w.mmiGroupGraphBy), "Don't group");
        EXPECT_EQ(p.Chart().NumberOfSeries(), 1);
        EXPECT_TRUE(p.View()->tbShowLegendStyle->isEnabled());
        // A refresh changes nothing of it.
        p.DisplayManager->Refresh();
        EXPECT_EQ(p.DisplayManager->GetChartGroupBy(), kNoGroupBy);
        EXPECT_EQ(Ticked(w.mmiGroupGraphBy), "Don't group");
        EXPECT_EQ(p.Chart().NumberOfSeries(), 1);
        p.Shot(std::string("view-02-ungrouped-") + (k.way == TWay::Menu ? "menu-" : "drag-") + k.removed);
    }
}

namespace {

// Whether every non-empty cell's text fits its column as the grid draws it.
std::vector<std::string> CutTexts(cb::grid::TExtStringGrid& grid) {
    std::vector<std::string> cut;
    for (int r = 0; r < grid.RowCount(); ++r)
        for (int c = 0; c < grid.ColCount(); ++c) {
            const std::string& text = grid.Cells(c, r);
            if (text.empty()) continue;
            cb::gfx::TCanvas canvas;
            canvas.Font().Assign(grid.Font());
            if (const auto* props = grid.GetCellObject(c, r)) {
                if (props->FontNameRef()) canvas.Font().SetName(*props->FontNameRef());
                if (props->FontSize) canvas.Font().SetSize(props->FontSize);
                if (props->FontStyle) canvas.Font().SetStyle(props->FontStyle);
            }
            canvas.Font().SetSize(canvas.Font().Size() + grid.ZoomStep());
            if (canvas.TextWidth(text) + 4 > grid.ColWidths(c) || canvas.TextHeight(text) + 2 > grid.RowHeights(r))
                cut.push_back(text);
        }
    return cut;
}

void Wheel(QWidget* w, int notches, Qt::KeyboardModifiers keys) {
    const QPoint at(w->width() / 2, w->height() / 2);
    for (int i = 0; i < std::abs(notches); ++i) {
        QWheelEvent e(at, w->mapToGlobal(at), QPoint(), QPoint(0, notches < 0 ? -120 : 120), Qt::NoButton, keys,
                      Qt::NoScrollPhase, false);
        QApplication::sendEvent(w, &e);
    }
}

}  // namespace

TEST(MainWindowView, AZoomedGridKeepsItsNumbersWhole) {
    TProgram p;
    TfrmMain& w = *p.Window;
    SendToRows(p, "Channel");
    DoubleClick(p, "[Channel].[All]");
    cb::grid::TExtStringGrid& grid = *p.Grid();
    ASSERT_TRUE(CutTexts(grid).empty());
    const int plainWidth = grid.ColWidths(1);
    // One notch towards the user is one step, whatever lines a notch
    // scrolls; three notches: the text grows, and so do the cells.
    Wheel(&grid, -1, Qt::ControlModifier);
    EXPECT_EQ(grid.ZoomStep(), 1);
    Wheel(&grid, -2, Qt::ControlModifier);
    EXPECT_EQ(grid.ZoomStep(), 3);
    EXPECT_EQ(CutTexts(grid), std::vector<std::string>{});
    EXPECT_GT(grid.ColWidths(1), plainWidth + 6);
    p.Shot("view-03-grid-zoomed");
    // Every later layout keeps to the zoom: a new view, undo, redo.
    SendToRows(p, "Time");
    EXPECT_EQ(CutTexts(grid), std::vector<std::string>{});
    w.acUndo->trigger();
    EXPECT_EQ(CutTexts(grid), std::vector<std::string>{});
    w.acRedo->trigger();
    EXPECT_EQ(CutTexts(grid), std::vector<std::string>{});
    p.Shot("view-04-grid-zoomed-after-redo");
    // And back: the cells shrink with the text.
    Wheel(&grid, 3, Qt::ControlModifier);
    EXPECT_EQ(grid.ZoomStep(), 0);
    EXPECT_EQ(CutTexts(grid), std::vector<std::string>{});
    EXPECT_EQ(grid.RowHeights(grid.RowCount() - 1), 21);
}

TEST(MainWindowView, TheRotationSliderAndTheMeasuresAgreeWithTheChart) {
    TChartProgram p;
    TfrmMain& w = *p.Window;
    TfrmMainGraphDisplay& view = *p.View();
    // The slider turned, hidden and shown again: both start from the middle.
    w.mmiShowRoationSlider->trigger();
    ASSERT_TRUE(view.panRotationValue->isVisible());
    view.tbRotation->setValue(30);
    EXPECT_EQ(p.Chart().View3DOptions().Rotation(), 300);
    w.mmiShowRoationSlider->trigger();
    w.mmiShowRoationSlider->trigger();
    EXPECT_EQ(view.tbRotation->value(), 90);
    EXPECT_EQ(p.Chart().View3DOptions().Rotation(), 0);
    p.Shot("view-05-rotation-shown-again");

    // Measures ticked while the chart is hidden are in its menu once it
    // shows, also when the view did not hear of them: the display manager's
    // event is held by the window that took it last.
    w.acShowHideGraph->trigger();
    ASSERT_FALSE(w.ChartPaneShown());
    p.DisplayManager->OnMeasuresChanged = nullptr;
    p.TickMeasure("Units", true);
    p.TickMeasure("Cost", true);
    w.acShowHideGraph->trigger();
    ASSERT_TRUE(w.ChartPaneShown());
    std::vector<std::string> items;
    for (QAction* a : w.mmiCurrentMeasure->actions()) items.push_back(a->text().toStdString());
    EXPECT_EQ(items, (std::vector<std::string>{"Revenue", "Cost", "Units"}));
    EXPECT_TRUE(p.DisplayManager->GetChartBuilder().GetMeasureFilter());
}

TEST(MainWindowView, PrintGraphDragsAndPrintsTheChartWithItsPanel) {
    TChartProgram p;
    TfrmMain& w = *p.Window;
    bool shown = false;
    const bool panelBefore = cb::chart::PlotPanelOptions().PrintPanelBackground;
    OnNextModal<cb::chartexport::TChartPreview>([&](cb::chartexport::TChartPreview* preview) {
        shown = true;
        EXPECT_EQ(preview->windowTitle(), "Print Graph");
        cb::chartexport::TPlotPreviewPanel& panel = *preview->PlotPreviewPanel1;
        EXPECT_TRUE(cb::chart::PlotPanelOptions().PrintPanelBackground);
        EXPECT_FALSE(panel.AsBitmap());
        EXPECT_TRUE(panel.AllowMove);
        EXPECT_TRUE(panel.DragImage);
        cbtest::SaveScreenshot(*preview, "view-06-print-graph.png");
        const auto drag = [&](QPoint from, QPoint by) {
            QTest::mousePress(&panel, Qt::LeftButton, {}, from);
            QTest::mouseMove(&panel, from + by / 2);
            QTest::mouseMove(&panel, from + by);
            QTest::mouseRelease(&panel, Qt::LeftButton, {}, from + by);
        };
        // The chart fills the page: dragged, it would leave the paper, and
        // it stays.
        const cb::gfx::TRect before = p.Chart().PrintMargins();
        EXPECT_EQ(before, (cb::gfx::TRect{0, 0, 0, 0}));
        drag(panel.rect().center(), QPoint(20, 24));
        EXPECT_EQ(p.Chart().PrintMargins(), before);
        // Its bottom-right corner dragged in, then the chart dragged: it
        // moves there whole.
        const cb::gfx::TRect page = panel.ImageRect();
        drag(QPoint(page.Right - 2, page.Bottom - 2), QPoint(-60, -50));
        const cb::gfx::TRect shrunk = p.Chart().PrintMargins();
        EXPECT_GT(shrunk.Right, 0);
        EXPECT_GT(shrunk.Bottom, 0);
        const cb::gfx::TRect image = panel.ImageRect();
        drag(QPoint((image.Left + image.Right) / 2, (image.Top + image.Bottom) / 2), QPoint(20, 24));
        const cb::gfx::TRect after = p.Chart().PrintMargins();
        EXPECT_GT(after.Left, shrunk.Left);
        EXPECT_GT(after.Top, shrunk.Top);
        EXPECT_LT(after.Right, shrunk.Right);
        EXPECT_LT(after.Bottom, shrunk.Bottom);
        EXPECT_EQ(panel.ImageRect().Width(), image.Width());
        EXPECT_EQ(panel.ImageRect().Height(), image.Height());
        cbtest::SaveScreenshot(*preview, "view-07-print-graph-dragged.png");
        preview->close();
    });
    w.mmiPrint->trigger();
    EXPECT_TRUE(shown);
    EXPECT_EQ(cb::chart::PlotPanelOptions().PrintPanelBackground, panelBefore);
}

TEST(MainWindowView, TheTutorialWalksToEachStepsPlace) {
    TProgram p(true, [](const std::string& folder) {
        std::filesystem::copy_file(cbtest::BinFolder() + "/tutorial_steps.ini", folder + "tutorial_steps.ini");
    });
    TfrmMain& w = *p.Window;
    w.mmiShowTips->trigger();
    auto* tutorial = w.findChild<TfrmTutorialDisplay*>(QString(), Qt::FindDirectChildrenOnly);
    ASSERT_NE(tutorial, nullptr);
    const auto& steps = tutorial->Steps();
    ASSERT_GE(steps.Count(), 3);
    auto place = [&](int i) {
        const auto& step = steps.GetStep(i);
        return w.pos() + QPoint(step.XLocation, step.YLocation);
    };
    EXPECT_EQ(tutorial->pos(), place(0));
    for (int i = 1; i < 3; ++i) {
        QTest::mouseClick(static_cast<QWidget*>(tutorial->lblNext), Qt::LeftButton);
        EXPECT_EQ(tutorial->CurrentStep(), i);
        EXPECT_EQ(tutorial->pos(), place(i));
    }
    QTest::mouseClick(static_cast<QWidget*>(tutorial->lblBack), Qt::LeftButton);
    EXPECT_EQ(tutorial->pos(), place(1));
    EXPECT_NE(place(1), place(2));
}
