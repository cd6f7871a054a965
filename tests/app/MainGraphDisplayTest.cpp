// The chart view over the sample cube: tool bar, menus, chart types,
// grouping, measures, rotation and printing, driven as a person would.
#include "app/ui/views/MainGraphDisplay.h"
#include "ChartViewTestSupport.h"
#include "SmallWindowsSupport.h"
#include "app/core/query/DisplayManager.h"
#include "app/ui/main/MainBottomContainer.h"
#include "app/ui/views/ChartAnnotation.h"
#include "app/ui/widgets/ClickLabel.h"
#include "app/ui/widgets/HelpTopics.h"
#include "chart/component/Chart.h"
#include "chartexport/preview/ChartPreview.h"
#include "chartexport/preview/ChartPreviewer.h"
#include "extras/HelpHook.h"
#include "extras/HelpWindow.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QImage>
#include <QLabel>
#include <QMenu>
#include <QPushButton>
#include <QSlider>
#include <QTimer>
#include <QToolButton>
#include <QtTest/QTest>
#include <gtest/gtest.h>

using namespace cb::app;

namespace {

// Collects the text of every action in menu order, whether shown or hidden, so tests compare a
// menu's whole contents against an expected list.
std::vector<std::string> Captions(QMenu* menu) {
    std::vector<std::string> captions;
    for (QAction* a : menu->actions()) captions.push_back(a->text().toStdString());
    return captions;
}

// Returns the text of the first checked action, or an empty string when none is checked; the
// line-chart step relies on that empty result because no Graph Type item is ticked for a line
// chart.
std::string Ticked(QMenu* menu) {
    for (QAction* a : menu->actions())
        if (a->isChecked()) return a->text().toStdString();
    return {};
}

// Drives the chart view that the shared fixture opens over the sample cube; each test gets a fresh
// view from SetUp.
class MainGraphDisplayTest : public cbtest::ChartViewFixture {
protected:
    void SetUp() override {
        // Hands OpenChartView a callback that hooks the view's OnMenusChanged, so every call
        // raises menusChanged for the tests to read.
        OpenChartView([this] { view->OnMenusChanged = [this](TfrmMainGraphDisplay*) { ++menusChanged; }; });
    }
    // Dereferences the view's chart without a null check; the first test checks that it is the
    // same object the container returns.
    cb::chart::TChart& Chart() { return *view->chartGraph(); }
    void Shot(const char* name) {
        // Handles pending events first so the saved image shows the latest state; for example,
        // Shot("pie") writes chart-view-pie.png.
        QCoreApplication::processEvents();
        cbtest::SaveScreenshot(*view, std::string("chart-view-") + name + ".png");
    }

    // Counts OnMenusChanged calls; a test resets it to 0 just before a single action so that only
    // that action's rebuilds are counted.
    int menusChanged = 0;
};

// Checks the bar chart and its one-measure menus as first built, then shows that a second measure
// on the columns turns on the builder's measure filter and makes the measure menu switchable.
TEST_F(MainGraphDisplayTest, StartsAsABarChartOfTheViewsMeasure) {
    EXPECT_EQ(container->GetChart(), view->chartGraph());
    EXPECT_EQ(Chart().Legend().Alignment(), cb::chart::laBottom);
    // Up to 100 rows, as many as a third of the chart holds.
    EXPECT_GE(Chart().Legend().MaxNumRows(), 1);
    EXPECT_LE(Chart().Legend().MaxNumRows(), 100);
    EXPECT_EQ(Chart().Legend().Transparency(), 20);
    EXPECT_EQ(Captions(view->pmMeasure), (std::vector<std::string>{"Revenue"}));
    EXPECT_EQ(Ticked(view->pmMeasure), "Revenue");
    EXPECT_FALSE(dm->GetChartBuilder().GetMeasureFilter());  // one measure: no filter
    EXPECT_EQ(Ticked(view->pmDisplayType), "&Chart All");
    EXPECT_EQ(Ticked(view->pmMarkType), "Dont show");
    EXPECT_EQ(Ticked(view->pmLegendDisplayText), "Label");
    EXPECT_EQ(Captions(view->pmGroupBy), (std::vector<std::string>{"Don't group"}));
    EXPECT_TRUE(view->tbbBarGraph->isChecked());
    EXPECT_TRUE(view->AnnotationOn());
    EXPECT_FALSE(view->BottomLabelsOn());
    EXPECT_EQ(dm->GetChartType(), ctcBar);
    EXPECT_EQ(Chart().LeftAxis().Title().Caption(), "Revenue");
    EXPECT_EQ(dm->GetChartBuilder().GetTotalPointCount(), 1);
    // A second measure switches the filter on.
    dm->AddToAxis("{[Measures].[Revenue],[Measures].[Units]}", axColumns, true);
    // Rebuilds the measure menu directly after the axis change, so the captions checked afterwards
    // come from this call.
    view->BuildMeasureMenu();
    EXPECT_EQ(Captions(view->pmMeasure), (std::vector<std::string>{"Revenue", "Units"}));
    EXPECT_TRUE(dm->GetChartBuilder().GetMeasureFilter());
    // Picking Units sets the chart measure to its full unique name and the left axis title to its
    // caption, while the point count stays at 1.
    cbtest::MenuItem(view->pmMeasure, "Units")->trigger();
    EXPECT_EQ(dm->GetChartMeasure(), "[Measures].[Units]");
    EXPECT_EQ(Chart().LeftAxis().Title().Caption(), "Units");
    EXPECT_EQ(dm->GetChartBuilder().GetTotalPointCount(), 1);
    Shot("start");
}

// What the chart and its annotation are set to when the view is made.
TEST_F(MainGraphDisplayTest, ChartStartsWithTheViewsSettings) {
    // Reads the chart's starting settings without acting on the view.
    auto& chart = Chart();
    EXPECT_TRUE(chart.Legend().Visible());
    EXPECT_EQ(chart.Legend().Symbol().Width(), 40);
    EXPECT_EQ(chart.Legend().Symbol().WidthUnits(), cb::chart::lcsPixels);
    EXPECT_TRUE(chart.Legend().Symbol().Squared());
    EXPECT_EQ(chart.Legend().TextStyle(), cb::chart::ltsPlain);
    EXPECT_FALSE(chart.Title().Visible());
    EXPECT_EQ(chart.MarginUnits(), cb::chart::muPixels);
    // Checks the pixel margins side by side: sides 0 and 3 are 0, and sides 1 and 2 are 5. The
    // side index goes into the failure message.
    for (auto [side, margin] : {std::pair{0, 0}, {1, 5}, {2, 5}, {3, 0}})
        EXPECT_EQ(chart.GetMargin(side), margin) << side;
    EXPECT_EQ(chart.BottomAxis().LabelsAngle(), 270);
    EXPECT_EQ(chart.BottomAxis().LabelsFont().Height(), -9);
    EXPECT_FALSE(chart.BottomAxis().Visible());  // bottom labels start off
    EXPECT_EQ(chart.Chart3DPercent(), 25);
    EXPECT_EQ(chart.View3DOptions().Elevation(), 360);
    EXPECT_EQ(chart.View3DOptions().Rotation(), 340);  // the bar chart's turn, seen once 3D is on
    EXPECT_EQ(chart.View3DOptions().Perspective(), 20);
    EXPECT_FALSE(chart.View3DOptions().Orthogonal());
    EXPECT_FALSE(chart.View3D());
    // The print margins are expected to be exactly {15, 29, 15, 29}.
    EXPECT_EQ(chart.PrintMargins(), (cb::gfx::TRect{15, 29, 15, 29}));
    EXPECT_EQ(chart.AllowPanning(), cb::chart::pmNone);
    EXPECT_TRUE(view->panRotationValue->isHidden());
    // The slider runs from 0 to 180 and starts in the middle at 90, the position that
    // RotationOfPosition maps to rotation 0.
    EXPECT_EQ(view->tbRotation->minimum(), 0);
    EXPECT_EQ(view->tbRotation->maximum(), 180);
    EXPECT_EQ(view->tbRotation->value(), 90);
    EXPECT_EQ(view->lblGraphEmptyText->text().toStdString(),
              "The Graph will redisplay when either the current dimension is expanded or by selecting the Show "
              "All Members.");
    EXPECT_EQ(view->tbbShowAnnotation->toolTip(), "Hide Annotations");
    EXPECT_EQ(view->tbShowBottomLabels->toolTip(), "Show Bottom Labels");
    EXPECT_EQ(view->tbbRotation->toolTip(), "Show Rotation Slider");
}

TEST_F(MainGraphDisplayTest, ToolBarWrapsBelow749PixelsAndSliderTurnsTheChart) {
    // At 748 pixels wide the tool bar is 59 high, and at 749 it is 28 high, so it takes a second
    // row only below 749.
    for (auto [width, height] : {std::pair{748, 59}, {749, 28}}) {
        view->resize(width, 300);
        EXPECT_EQ(view->tbGraphOptions->height(), height) << width;
    }
    // Every pair in the table fits (position + 270) mod 360; for example, 135 gives 405, which
    // wraps to 45.
    for (auto [position, rotation] : {std::pair{0, 270}, {45, 315}, {90, 0}, {135, 45}, {180, 90}})
        EXPECT_EQ(TfrmMainGraphDisplay::RotationOfPosition(position), rotation) << position;
    // Clicking the rotation button shows the slider, turns 3D on and flips the button's tooltip;
    // the second click below undoes all three.
    QTest::mouseClick(view->tbbRotation, Qt::LeftButton);
    EXPECT_FALSE(view->panRotationValue->isHidden());
    EXPECT_TRUE(Chart().View3D());
    EXPECT_EQ(view->tbbRotation->toolTip(), "Hide Rotation Slider");
    view->tbRotation->setValue(135);
    EXPECT_EQ(Chart().View3DOptions().Rotation(), 45);
    // Reset brings the rotation back to 0, the same rotation as the slider's middle position.
    view->btnResetRotation->click();
    EXPECT_EQ(Chart().View3DOptions().Rotation(), 0);
    Shot("rotation");
    QTest::mouseClick(view->tbbRotation, Qt::LeftButton);
    EXPECT_TRUE(view->panRotationValue->isHidden());
    EXPECT_FALSE(Chart().View3D());
}

// Runs chart types, marks, labels, chart data and legend choices in sequence on one view, so each
// step starts from the state the previous one left.
TEST_F(MainGraphDisplayTest, ChartTypesAndGrouping) {
    // Three row dimensions: one group-by item each.
    dm->AddToAxis("[Channel].[All].Children", axRows, true);
    dm->AddToAxis("[Time].[All].Children", axRows, true);
    // The group-by menu lists "Don't group" first, then one item per row dimension in axis order.
    // Picking Channel, the second dimension, therefore gives group-by index 1.
    EXPECT_EQ(Captions(view->pmGroupBy), (std::vector<std::string>{"Don't group", "Customer", "Channel", "Time"}));
    cbtest::MenuItem(view->pmGroupBy, "Channel")->trigger();
    EXPECT_EQ(dm->GetChartGroupBy(), 1);
    EXPECT_EQ(Chart().NumberOfSeries(), 4);
    // The legend style button is expected to be disabled while the chart is grouped.
    EXPECT_FALSE(view->tbShowLegendStyle->isEnabled());
    Shot("grouped");
    // Moving the grouped dimension to the columns drops the grouping.
    dm->RemoveFromAxes("[Channel].[All].Children", false);
    dm->AddToAxis("[Channel].[All].Children", axColumns, true);
    EXPECT_EQ(Ticked(view->pmGroupBy), "Don't group");
    EXPECT_EQ(dm->GetChartGroupBy(), kNoGroupBy);
    EXPECT_EQ(Chart().NumberOfSeries(), 1);

    // Resets the counter here so that only the pie click's menu rebuilds are counted by the check
    // below.
    menusChanged = 0;
    QTest::mouseClick(view->tbbPie, Qt::LeftButton);
    EXPECT_EQ(dm->GetChartType(), ctcPie);
    EXPECT_FALSE(view->tbbGroupBy->isEnabled());
    EXPECT_FALSE(view->tbShowBottomLabels->isEnabled());
    EXPECT_FALSE(view->tbbShowAnnotation->isEnabled());
    // A pie shows the measure's name as its title and disables the group-by, bottom-label and
    // annotation buttons.
    EXPECT_TRUE(Chart().Title().Visible());
    EXPECT_EQ(Chart().Title().Text(), (std::vector<std::string>{"Revenue"}));
    EXPECT_EQ(Ticked(view->pmGraphType), "Pie");
    EXPECT_GT(menusChanged, 0);
    Shot("pie");
    // Marks turned on for the pie are reset to "Dont show" once the chart becomes a pyramid.
    cbtest::MenuItem(view->pmMarkType, "Value")->trigger();
    EXPECT_TRUE(Chart().SeriesAt(0)->Marks().Visible());
    cbtest::MenuItem(view->pmGraphType, "Pyramid")->trigger();
    EXPECT_TRUE(view->tbbPyramid->isChecked());
    EXPECT_EQ(Ticked(view->pmMarkType), "Dont show");
    EXPECT_FALSE(Chart().SeriesAt(0)->Marks().Visible());
    EXPECT_FALSE(Chart().BottomAxis().Visible());
    QTest::mouseClick(view->tbLineGraph, Qt::LeftButton);
    EXPECT_EQ(dm->GetChartType(), ctcLine);
    // The line chart has no item in the Graph Type menu, so nothing is ticked there.
    EXPECT_EQ(Ticked(view->pmGraphType), "");
    EXPECT_TRUE(view->tbShowBottomLabels->isEnabled());
    QTest::mouseClick(view->tbShowBottomLabels, Qt::LeftButton);
    EXPECT_TRUE(Chart().BottomAxis().Visible());
    EXPECT_EQ(view->tbShowBottomLabels->toolTip(), "Hide Bottom Labels");
    // Chart data: the selected row.
    cbtest::MenuItem(view->pmDisplayType, "Selected &Row")->trigger();
    EXPECT_EQ(dm->GetChartDataMode(), cdmSelectedRow);
    EXPECT_EQ(Ticked(view->pmDisplayType), "Selected &Row");
    // Legend hidden and shown again.
    cbtest::MenuItem(view->pmLegendDisplayText, "Dont show")->trigger();
    EXPECT_FALSE(Chart().Legend().Visible());
    cbtest::MenuItem(view->pmLegendDisplayText, "Value")->trigger();
    EXPECT_TRUE(Chart().Legend().Visible());
    EXPECT_EQ(Chart().Legend().TextStyle(), cb::chart::ltsValue);
}

// The legend names the points of a bar chart, gives value and name on a pie
// or a pyramid, and goes back to the text it had once the chart turns to
// another type; a text picked on the pie is the user's and stays.
TEST_F(MainGraphDisplayTest, TheLegendTextOfAPieLastsWhileThePieIsShown) {
    using namespace cb::chart;
    // Builds a deferred action from a pointer to one of the view's tool buttons, so the table
    // below can list its clicks before any of them run.
    auto click = [this](QToolButton* TfrmMainGraphDisplay::*button) {
        return [this, button] { QTest::mouseClick(view->*button, Qt::LeftButton); };
    };
    // Builds a deferred pick of a legend-text item by its caption.
    auto pick = [this](const char* caption) {
        return [this, caption] { cbtest::MenuItem(view->pmLegendDisplayText, caption)->trigger(); };
    };
    struct Step {
        const char* name;
        std::function<void()> act;
        TLegendTextStyle style;
        std::string ticked;
    };
    // The steps run in order on one view. For example, "line" expects Value because that was
    // picked on the bar before the pie, whereas "stacked" keeps Label Value because it was picked
    // on the pie itself.
    const Step steps[] = {
        {"made", [] {}, ltsPlain, "Label"},
        {"pie", click(&TfrmMainGraphDisplay::tbbPie), ltsLeftValue, "Value Label"},
        {"pyramid", click(&TfrmMainGraphDisplay::tbbPyramid), ltsLeftValue, "Value Label"},
        {"bar", click(&TfrmMainGraphDisplay::tbbBarGraph), ltsPlain, "Label"},
        {"value picked", pick("Value"), ltsValue, "Value"},
        {"pie again", click(&TfrmMainGraphDisplay::tbbPie), ltsLeftValue, "Value Label"},
        {"line", click(&TfrmMainGraphDisplay::tbLineGraph), ltsValue, "Value"},
        {"pie, third time", click(&TfrmMainGraphDisplay::tbbPie), ltsLeftValue, "Value Label"},
        {"label value picked", pick("Label Value"), ltsRightValue, "Label Value"},
        {"stacked", click(&TfrmMainGraphDisplay::tbbShowStackedGraph), ltsRightValue, "Label Value"},
    };
    // Holds the first step's legend text, the point's plain name, as the reference for the later
    // steps.
    std::string named;
    for (const Step& step : steps) {
        SCOPED_TRACE(step.name);
        step.act();
        EXPECT_TRUE(Chart().Legend().Visible());
        EXPECT_EQ(Chart().Legend().TextStyle(), step.style);
        EXPECT_EQ(Ticked(view->pmLegendDisplayText), step.ticked);
        // What the legend shows: the point's name, with its value on the pie.
        const std::string text = Chart().Legend().ItemText(0);
        // Plain steps must match the reference exactly; value-and-name steps must differ from it
        // yet contain it.
        if (named.empty()) named = text;
        if (step.style == ltsPlain) EXPECT_EQ(text, named);
        if (step.style == ltsLeftValue) {
            EXPECT_NE(text, named);
            EXPECT_NE(text.find(named), std::string::npos) << text;
        }
        // Saves one screenshot per step, such as chart-view-legend-pie.png.
        Shot((std::string("legend-") + step.name).c_str());
    }
}

// Toggling Show All Members off leaves only the (All) customer, so the chart hides and the
// empty-text label shows; toggling it on reverses both.
TEST_F(MainGraphDisplayTest, ShowAllMembersAndEmptyText) {
    EXPECT_TRUE(view->tbbShowAllMember->isChecked());
    QTest::mouseClick(view->tbbShowAllMember, Qt::LeftButton);
    EXPECT_FALSE(dm->GetChartShowAllMembers());
    // The tooltip names what the next click will do, so it reads "Show All Members" while they are
    // hidden.
    EXPECT_EQ(view->tbbShowAllMember->toolTip(), "Show All Members");
    // Only the (All) customer is in the view: nothing to chart.
    EXPECT_TRUE(Chart().isHidden());
    EXPECT_FALSE(view->lblGraphEmptyText->isHidden());
    Shot("empty");
    QTest::mouseClick(view->tbbShowAllMember, Qt::LeftButton);
    EXPECT_TRUE(dm->GetChartShowAllMembers());
    EXPECT_FALSE(Chart().isHidden());
    EXPECT_TRUE(view->lblGraphEmptyText->isHidden());
}

// Prints twice from a pie chart and checks that the print-time title and margins are undone after
// each print.
TEST_F(MainGraphDisplayTest, PrintingTwiceLeavesTheScreenTitleAsItWas) {
    QTest::mouseClick(view->tbbPie, Qt::LeftButton);
    const auto before = Chart().Title().Text();
    std::vector<std::string> printedTitles;
    // OnShow records the chart's title while the preview is up. That title is the cube caption
    // followed by the measure, and margin 0 is 0 at that moment.
    view->chartGraphPreviewer().OnShow = [&](QDialog* form) {
        printedTitles.push_back(Chart().Title().Text().empty() ? "" : Chart().Title().Text().front());
        EXPECT_EQ(form->windowTitle(), "Print Graph");
        EXPECT_EQ(Chart().GetMargin(0), 0);
        // Queues the accept for after the preview's own event loop starts; with form as the
        // context, the queued call is dropped if the form is destroyed first.
        QTimer::singleShot(0, form, [form] {
            form->grab().save("/tmp/appchart_preview.png");
            form->accept();
        });
    };
    view->tbbPrintClick();
    view->tbbPrintClick();
    // The cube's caption, as the screen shows it.
    EXPECT_EQ(printedTitles, (std::vector<std::string>{"Tavo sample - Revenue", "Tavo sample - Revenue"}));
    // After both prints, the title text, its visibility and margin 1's value of 5 are back to what
    // the screen showed before.
    EXPECT_EQ(Chart().Title().Text(), before);
    EXPECT_TRUE(Chart().Title().Visible());
    EXPECT_TRUE(view->AnnotationOn() == false);  // pie: annotation was off before
    EXPECT_EQ(Chart().GetMargin(1), 5);
}

// The copied image is expected to have the chart widget's own size.
TEST_F(MainGraphDisplayTest, CopiesTheChartToTheClipboard) {
    QGuiApplication::clipboard()->clear();
    QTest::mouseClick(view->tbbCopyToClipboard, Qt::LeftButton);
    const QImage copied = QGuiApplication::clipboard()->image();
    ASSERT_FALSE(copied.isNull());
    EXPECT_EQ(copied.size(), Chart().size());
}

// Uses a bare container with no fixture: given a null cube it makes no chart view, and GetChart
// returns null.
TEST(MainBottomContainer, MakesAChartViewOnlyForACube) {
    QWidget host;
    TfrmMainBottomContainer container(&host);
    container.ShowChartView(nullptr);
    EXPECT_FALSE(container.HasChartView());
    EXPECT_EQ(container.GetChart(), nullptr);
}

}  // namespace

// Points help at the installed help file, clicks the header picture in the options tool bar, and
// expects the chart view topic. It then closes every help window and clears the help state so
// later tests start without one.
TEST_F(MainGraphDisplayTest, HeaderPictureOpensTheChartViewTopic) {
    cb::extras::HHSetupState({"cubebrowser"});
    SetApplicationHelpFile(std::string(CB_BIN_DIR) + "/help/Tavo.chm");
    EXPECT_EQ(view->imgSectionHeader->parentWidget(), view->tbGraphOptions);
    QTest::mouseClick(view->imgSectionHeader, Qt::LeftButton);
    ASSERT_NE(cb::extras::HHHelpWindow(), nullptr);
    EXPECT_EQ(cb::extras::HHHelpWindow()->CurrentTopic(), "/chart view.htm");
    cb::extras::HHCloseAll();
    cb::extras::HHCleanupState();
}

TEST_F(MainGraphDisplayTest, AnnotationFollowsThePointNearestTheMouse) {
    // Customer children on the rows give a single series with more than three points to hover
    // over.
    dm->AddToAxis("[Customer].[All].Children", axRows, true);
    // Grabbing the chart forces a layout and a paint, without which ScreenX and ScreenY have no
    // placed points to report.
    Chart().grab();  // laid out and drawn once, so that points have places
    ASSERT_EQ(Chart().NumberOfSeries(), 1);
    cb::chart::TChartSeries& series = *Chart().SeriesAt(0);
    ASSERT_GT(series.PointCount(), 3);
    TChartAnnotation& note = *view->ctAnnotator;
    EXPECT_TRUE(note.Active());
    EXPECT_EQ(note.CalloutColor(), 9868950u);
    // Visits points out of order, each time with the mouse a few pixels off the point (3 right, 2
    // up). The annotation must still pick that point, anchor its callout on the point's exact
    // screen position, and show its mark text.
    for (int i : {2, 0, 3}) {
        QTest::mouseMove(&Chart(), QPoint(series.ScreenX(i) + 3, series.ScreenY(i) - 2));
        EXPECT_EQ(note.Text(), series.BuildMarkText(i)) << i;
        EXPECT_EQ(note.CalloutX(), series.ScreenX(i));
        EXPECT_EQ(note.CalloutY(), series.ScreenY(i));
        EXPECT_TRUE(note.CalloutVisible());
        EXPECT_TRUE(note.Shown());
    }
    Shot("annotation");
    // Off for a pie: it no longer follows.
    QTest::mouseClick(view->tbbPie, Qt::LeftButton);
    EXPECT_FALSE(note.Active());
    EXPECT_FALSE(note.Shown());
    // Keeps the current text so the move below can show that an inactive annotation no longer
    // changes it.
    const std::string text = note.Text();
    QTest::mouseMove(&Chart(), QPoint(5, 5));
    EXPECT_EQ(note.Text(), text);
}

// The window's theme on the chart view: the chart and the panels in the
// background colour, the walls in the accent colour (the back wall filled
// with the background); the same theme object again still recolours them.
TEST_F(MainGraphDisplayTest, ThemeColoursTheChartItsWallsAndPanels) {
    // Applies the same theme object twice with changed colours; the second application must still
    // recolour the chart, walls and panels.
    TTheme theme;
    theme.BackgroundColor = 0x203040;
    theme.AccentColor = 0x607080;
    view->ApplyTheme(&theme);
    // Compares the chart, its walls and its panels against the expected background and accent
    // colours, then checks pixels actually painted on screen.
    const auto checkColours = [this](TColor back, TColor accent) {
        EXPECT_EQ(view->Color(), 0x203040u);  // the form's own colour: taken with the theme object once
        EXPECT_EQ(Chart().Color(), back);
        EXPECT_EQ(Chart().BackWall().Color(), accent);
        EXPECT_EQ(Chart().BackWall().Brush().Color(), back);
        EXPECT_EQ(Chart().BackWall().Pen().Color(), accent);
        for (const cb::chart::TChartWall* wall : {&Chart().LeftWall(), &Chart().BottomWall()}) {
            EXPECT_EQ(wall->Color(), accent);
            EXPECT_EQ(wall->Brush().Color(), accent);
            EXPECT_EQ(wall->Pen().Color(), accent);
        }
        for (QWidget* panel : {view->panRotationValue, view->tbGraphOptions})
            EXPECT_EQ(cb::gfx::FromQColor(panel->palette().color(QPalette::Window)), back)
                << panel->objectName().toStdString();
        // Seen on the screen: the chart's corner and the tool bar's free end.
        QCoreApplication::processEvents();
        const QImage chart = Chart().grab().toImage();
        EXPECT_EQ(cb::gfx::FromQColor(chart.pixelColor(2, 2)), back);
        const QImage bar = view->tbGraphOptions->grab().toImage();
        EXPECT_EQ(cb::gfx::FromQColor(bar.pixelColor(bar.width() - 2, bar.height() - 2)), back);
    };
    checkColours(0x203040, 0x607080);
    // Changes the colours on the same object before applying it again, rather than making a new
    // theme.
    theme.BackgroundColor = 0x102030;
    theme.AccentColor = 0x506070;
    view->ApplyTheme(&theme);
    checkColours(0x102030, 0x506070);
}

// With the rotation slider up, the chart stands turned as the slider says,
// also once the chart was built again by a command of the view or by a new
// view from the grid.
TEST_F(MainGraphDisplayTest, TheChartKeepsTheSlidersTurnThroughEveryBuild) {
    // The slider's page step is 5, with a tick mark every 6 positions drawn above it.
    EXPECT_EQ(view->tbRotation->pageStep(), 5);
    EXPECT_EQ(view->tbRotation->tickInterval(), 6);
    EXPECT_EQ(view->tbRotation->tickPosition(), QSlider::TicksAbove);
    EXPECT_EQ(view->btnResetRotation->text(), "Reset");
    EXPECT_EQ(view->btnResetRotation->toolTip(), "Reset Rotation");
    dm->AddToAxis("[Channel].[All].Children", axRows, true);
    // Raising the slider turns 3D on at rotation 0, matching the slider's starting position of 90.
    QTest::mouseClick(view->tbbRotation, Qt::LeftButton);
    ASSERT_TRUE(Chart().View3D());
    EXPECT_EQ(Chart().View3DOptions().Rotation(), 0);
    // A command of the view: the slider goes back to 90, the chart to 0.
    cbtest::MenuItem(view->pmDisplayType, "Selected &Row")->trigger();
    EXPECT_EQ(view->tbRotation->value(), 90);
    EXPECT_EQ(Chart().View3DOptions().Rotation(), 0);
    // A stacked chart is also rebuilt at rotation 0, the value the slider was reset to.
    QTest::mouseClick(view->tbbShowStackedGraph, Qt::LeftButton);
    EXPECT_EQ(Chart().View3DOptions().Rotation(), 0);
    // A new view from elsewhere keeps the slider where the user left it.
    view->SetRotationPosition(135);
    EXPECT_EQ(Chart().View3DOptions().Rotation(), 45);
    // A new axis rebuilds the chart from the grid; the slider keeps 135 and the chart keeps 45,
    // unlike the view's own commands above.
    dm->AddToAxis("[Time].[All].Children", axColumns, true);
    EXPECT_EQ(view->tbRotation->value(), 135);
    EXPECT_EQ(Chart().View3DOptions().Rotation(), 45);
    Shot("turned-after-a-new-view");
}
