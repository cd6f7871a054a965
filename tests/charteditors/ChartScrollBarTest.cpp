// The chart scroll bar: axes follow the bar and the bar follows the axes;
// its hooks on the chart end with it, beside the chart's own handlers.
#include "charteditors/controls/ChartScrollBar.h"
#include "EditorTestSupport.h"
#include "chart/axis/ChartAxis.h"
#include "chart/series/line/LineSeries.h"
#include "tests/common/DeferredDeletes.h"

#include <QPointer>

#include <vector>

using namespace cb::charteditors;
using cb::chart::TChart;

namespace {

// A line chart of 100 points (x 0 .. 99) on the bottom and left axes.
std::unique_ptr<TChart> LineChart() {
    auto chart = std::make_unique<TChart>();
    chart->resize(400, 300);
    auto* s = chart->CreateSeries<cb::chart::TLineSeries>();
    for (int i = 0; i < 100; ++i) s->AddPoint(i, i % 7);
    return chart;
}

TEST(ChartScrollBar, StartsDetachedWithItsDefaults) {
    TChartScrollBar bar;
    EXPECT_FALSE(bar.isEnabled());
    EXPECT_EQ(bar.Min(), 0);
    EXPECT_EQ(bar.Max(), 30000);
    EXPECT_EQ(bar.maximum(), 30000);  // no page: the thumb runs to Max
    EXPECT_EQ(bar.Position(), 0);
    EXPECT_EQ(bar.LargeChange(), 3000);
    EXPECT_EQ(bar.SmallChange(), 300);
    EXPECT_EQ(bar.PageSize(), 0);
    EXPECT_EQ(bar.Axis(), TScrollBarAxis::sbBoth);
}

TEST(ChartScrollBar, AutomaticAxisGivesAThumbOverTheWholeBarAndMovingDoesNothing) {
    auto chart = LineChart();
    TChartScrollBar bar;
    bar.SetChart(chart.get());
    EXPECT_TRUE(bar.isEnabled());
    EXPECT_EQ(bar.PageSize(), 30001);
    // The thumb fills the bar: it has one place.
    EXPECT_EQ(bar.pageStep(), 30001);
    EXPECT_EQ(bar.minimum(), bar.maximum());
    bar.setValue(100);
    EXPECT_TRUE(chart->BottomAxis().Automatic());
}

// The left or bottom axis shows 1..4 of data 0..6 (half of it): the bar's
// thumb is half of it, and moving the bar a step and back, or asking it to
// follow the axis again, gives back the same place in every direction. Its
// ends show the first and the last half of the data, never beyond.
TEST(ChartScrollBar, EveryDirectionRoundTripsAndStaysOnTheData) {
    struct Case {
        const char* name;
        Qt::Orientation orientation;
        bool inverted;
    };
    for (const Case& c : {Case{"horizontal", Qt::Horizontal, false}, Case{"horizontal inverted", Qt::Horizontal, true},
                          Case{"vertical", Qt::Vertical, false}, Case{"vertical inverted", Qt::Vertical, true}}) {
        SCOPED_TRACE(c.name);
        TChart chart;
        chart.resize(400, 300);
        auto* s = chart.CreateSeries<cb::chart::TLineSeries>();
        for (int i = 0; i <= 6; ++i) s->AddPoint(i, i);
        const bool vertical = c.orientation == Qt::Vertical;
        cb::chart::TChartAxis& axis = vertical ? chart.LeftAxis() : chart.BottomAxis();
        axis.SetManualRange(1, 4);
        TChartScrollBar bar;
        bar.setOrientation(c.orientation);
        bar.SetInverted(c.inverted);
        bar.SetAxis(TScrollBarAxis::sbDefault);
        bar.SetChart(&chart);
        EXPECT_EQ(bar.PageSize(), 15000);
        EXPECT_EQ(bar.pageStep(), 15000);  // the thumb: half the bar
        EXPECT_EQ(bar.maximum(), 15001);
        const bool againstData = vertical != c.inverted;
        const int start = bar.Position();
        EXPECT_EQ(start, againstData ? 10000 : 5000);
        bar.triggerAction(QAbstractSlider::SliderSingleStepAdd);
        EXPECT_EQ(bar.Position(), start + 300);
        EXPECT_NEAR(axis.Minimum(), againstData ? 0.94 : 1.06, 1e-9);
        bar.triggerAction(QAbstractSlider::SliderSingleStepSub);
        EXPECT_NEAR(axis.Minimum(), 1, 1e-9);
        EXPECT_NEAR(axis.Maximum(), 4, 1e-9);
        bar.RecalcPosition();
        EXPECT_EQ(bar.Position(), start);
        // The large step is LargeChange, not the thumb's size.
        bar.triggerAction(QAbstractSlider::SliderPageStepAdd);
        EXPECT_EQ(bar.Position(), start + 3000);
        bar.triggerAction(QAbstractSlider::SliderPageStepSub);
        EXPECT_EQ(bar.Position(), start);
        bar.SetPosition(bar.minimum());
        EXPECT_NEAR(axis.Minimum(), againstData ? 3 : 0, 1e-3);
        EXPECT_NEAR(axis.Maximum(), againstData ? 6 : 3, 1e-3);
        bar.SetPosition(bar.maximum());
        EXPECT_NEAR(axis.Minimum(), againstData ? 0 : 3, 1e-3);
        EXPECT_NEAR(axis.Maximum(), againstData ? 3 : 6, 1e-3);
        bar.RecalcPosition();
        EXPECT_EQ(bar.Position(), bar.maximum());
    }
}

// A click in the bar's trough beside the thumb pages by LargeChange.
TEST(ChartScrollBar, AClickBesideTheThumbMovesByTheLargeChange) {
    auto chart = LineChart();
    chart->BottomAxis().SetManualRange(0, 10);
    TChartScrollBar bar;
    bar.resize(400, 18);
    bar.SetAxis(TScrollBarAxis::sbDefault);
    bar.SetChart(chart.get());
    bar.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&bar));
    const int start = bar.Position();
    QTest::mouseClick(&bar, Qt::LeftButton, {}, QPoint(bar.width() - 40, bar.height() / 2));
    EXPECT_EQ(bar.Position(), start + 3000);
    EXPECT_NEAR(chart->BottomAxis().Minimum(), 3000.0 / 30000 * 99, 0.01);
}

TEST(ChartScrollBar, ManualRangeRoundTripsAndBothAxesFollow) {
    auto chart = LineChart();
    chart->TopAxis().SetManualRange(0, 10);  // top has no series: left alone
    chart->BottomAxis().SetManualRange(20, 40);
    TChartScrollBar bar;
    bar.SetChart(chart.get());
    // Centre 30 of 0..99: 30/99 of 30000, minus half the page (20/99 of it).
    EXPECT_NEAR(bar.PageSize(), 20.0 / 99 * 30000, 1);
    EXPECT_NEAR(bar.value(), 30.0 / 99 * 30000 - bar.PageSize() / 2, 1);
    bar.setValue(15000 - bar.PageSize() / 2);
    EXPECT_NEAR(chart->BottomAxis().Minimum(), 39.5, 0.01);
    EXPECT_NEAR(chart->BottomAxis().Maximum(), 59.5, 0.01);
    EXPECT_EQ(chart->TopAxis().Minimum(), 0);
    EXPECT_EQ(chart->TopAxis().Maximum(), 10);
    const int moved = bar.value();
    bar.RecalcPosition();
    EXPECT_NEAR(bar.value(), moved, 1);
}

TEST(ChartScrollBar, PagingModeRunsFromOneToTheNumberOfPages) {
    auto chart = LineChart();
    chart->SetMaxPointsPerPage(10);
    TChartScrollBar bar;
    bar.SetChart(chart.get());
    EXPECT_EQ(bar.Min(), 1);
    EXPECT_EQ(bar.Max(), chart->NumPages());
    EXPECT_EQ(bar.maximum(), chart->NumPages());  // a page a step: every page reachable
    EXPECT_EQ(bar.SmallChange(), 1);
    EXPECT_EQ(bar.LargeChange(), 1);
    bar.setValue(4);
    EXPECT_EQ(chart->Page(), 4);
    // A vertical bar has the first page at its bottom.
    TChartScrollBar up;
    up.setOrientation(Qt::Vertical);
    up.SetChart(chart.get());
    EXPECT_EQ(up.Position(), 1 + chart->NumPages() - 4);
    up.triggerAction(QAbstractSlider::SliderSingleStepSub);
    EXPECT_EQ(chart->Page(), 5);
    up.SetPosition(up.maximum());
    EXPECT_EQ(chart->Page(), 1);
    up.RecalcPosition();
    EXPECT_EQ(up.Position(), up.maximum());
}

// The chart's own handler runs beside the bar, and on after the bar left.
TEST(ChartScrollBar, TheChartsOwnHandlerRunsBesideTheBarAndAfterIt) {
    auto chart = LineChart();
    int pageChanges = 0;
    chart->OnPageChange = [&](cb::chart::TCustomAxisPanel*) { ++pageChanges; };
    for (const bool freeBar : {false, true}) {
        auto bar = std::make_unique<TChartScrollBar>();
        bar->SetChart(chart.get());
        chart->OnPageChange(chart.get());
        EXPECT_EQ(pageChanges, 1);
        if (freeBar)
            bar.reset();
        else
            bar->SetChart(nullptr);
        ASSERT_TRUE(chart->OnPageChange);
        chart->OnPageChange(chart.get());  // would reach a freed bar before
        EXPECT_EQ(pageChanges, 2);
        EXPECT_FALSE(chart->OnScroll);
        pageChanges = 0;
    }
}

// One bar for each axis of a chart: the first freed and the second detached,
// undoing a zoom reached the first bar through the handlers the second put
// back. Now each bar's hooks end with it, in either order.
TEST(ChartScrollBar, TwoBarsOnOneChartLeaveInEitherOrder) {
    for (const bool firstFreedFirst : {true, false}) {
        SCOPED_TRACE(firstFreedFirst ? "horizontal freed, then vertical detached"
                                     : "vertical detached, then horizontal freed");
        auto chart = LineChart();
        int undone = 0;
        chart->OnUndoZoom = [&](cb::chart::TCustomPlotPanelExtended*) { ++undone; };
        auto across = std::make_unique<TChartScrollBar>();
        auto up = std::make_unique<TChartScrollBar>();
        up->setOrientation(Qt::Vertical);
        across->SetChart(chart.get());
        up->SetChart(chart.get());
        chart->ZoomAxesToValues(0, 99, 20, 40, 1, 3, 1, 3);
        if (firstFreedFirst) {
            across.reset();
            up->SetChart(nullptr);
        } else {
            up->SetChart(nullptr);
            across.reset();
        }
        chart->UndoZoom();
        EXPECT_EQ(undone, 1);
        // A bar attached again follows the chart alone.
        up->SetChart(chart.get());
        chart->ZoomAxesToValues(0, 99, 20, 40, 1, 3, 1, 3);
        EXPECT_LT(up->PageSize(), up->Max());
        chart->UndoZoom();
        EXPECT_EQ(undone, 2);
        EXPECT_EQ(up->PageSize(), up->Max() - up->Min() + 1);
    }
}

TEST(ChartScrollBar, AChartThatGoesDetachesTheBar) {
    auto chart = LineChart();
    TChartScrollBar bar;
    bar.SetChart(chart.get());
    chart.reset();
    EXPECT_EQ(bar.Chart(), nullptr);
    EXPECT_FALSE(bar.isEnabled());
}

// The bar's own change event comes first, with the axes where they were;
// then the axes follow the bar, for handlers connected before or after the
// chart was set.
TEST(ChartScrollBar, TheBarsChangeEventRunsBeforeTheAxesFollow) {
    auto chart = LineChart();
    chart->BottomAxis().SetManualRange(20, 40);
    TChartScrollBar bar;
    std::vector<double> seen;
    QObject::connect(&bar, &QScrollBar::valueChanged, [&] { seen.push_back(chart->BottomAxis().Minimum()); });
    bar.SetChart(chart.get());
    QObject::connect(&bar, &QScrollBar::valueChanged, [&] { seen.push_back(chart->BottomAxis().Minimum()); });
    seen.clear();
    bar.setValue(15000 - bar.PageSize() / 2);
    EXPECT_EQ(seen, (std::vector<double>{20, 20}));
    EXPECT_NEAR(chart->BottomAxis().Minimum(), 39.5, 0.01);
}

// A page-change handler of the chart may free the bar that turned the
// page, or the chart itself, while the bar pages both axes of its side.
TEST(ChartScrollBar, APageHandlerThatFreesTheBarOrTheChartEndsTheMove) {
    for (const bool freeChart : {false, true}) {
        SCOPED_TRACE(freeChart ? "frees the chart" : "frees the bar");
        auto chart = LineChart();
        chart->SeriesAt(0)->SetHorizAxis(cb::chart::aBothHorizAxis);
        chart->SetMaxPointsPerPage(10);
        auto* bar = new TChartScrollBar;
        QPointer<TChartScrollBar> alive(bar);
        bar->SetChart(chart.get());
        int calls = 0;
        chart->OnPageChange = [&](cb::chart::TCustomAxisPanel*) {
            if (++calls > 1) return;
            if (freeChart)
                chart.reset();
            else
                delete bar;
        };
        bar->setValue(4);
        EXPECT_EQ(calls, 1);
        // A freed bar is taken away at once and deleted once the calls are over.
        if (!freeChart) EXPECT_TRUE(cbtest::WentOnceCallsAreOver(alive));
        EXPECT_EQ(bool(alive), freeChart);
        if (alive) {
            EXPECT_EQ(alive->Chart(), nullptr);
            EXPECT_FALSE(alive->isEnabled());
        } else {
            EXPECT_EQ(chart->Page(), 4);
        }
        delete alive.data();
    }
}

// Which axes a bar scrolls: the other axis of a vertical bar is the right
// one; with both, each axis of the side is moved from the same bar place;
// turning the bar round after it was attached puts the thumb where the
// axes are on the turned bar.
TEST(ChartScrollBar, AxisChoiceAndInvertingFollowTheAxes) {
    {
        SCOPED_TRACE("vertical, other axis");
        auto chart = LineChart();
        chart->SeriesAt(0)->SetVertAxis(cb::chart::aRightAxis);
        chart->RightAxis().SetManualRange(1, 4);
        chart->LeftAxis().SetManualRange(1, 4);
        TChartScrollBar bar;
        bar.setOrientation(Qt::Vertical);
        bar.SetAxis(TScrollBarAxis::sbOther);
        bar.SetChart(chart.get());
        EXPECT_EQ(bar.PageSize(), 15000);  // 1..4 of the values 0..6
        bar.SetPosition(bar.minimum());
        EXPECT_NEAR(chart->RightAxis().Maximum(), 6, 1e-3) << "the top of a vertical bar is the end of the data";
        EXPECT_EQ(chart->LeftAxis().Maximum(), 4) << "the left axis has no series";
    }
    {
        SCOPED_TRACE("horizontal, both axes");
        auto chart = LineChart();
        auto* top = chart->CreateSeries<cb::chart::TLineSeries>();
        for (int i = 0; i <= 990; i += 10) top->AddPoint(i, 1);
        top->SetHorizAxis(cb::chart::aTopAxis);
        chart->BottomAxis().SetManualRange(10, 30);
        chart->TopAxis().SetManualRange(500, 700);
        TChartScrollBar bar;
        bar.SetChart(chart.get());
        bar.SetPosition(6000);
        const double bottomMiddle = (chart->BottomAxis().Minimum() + chart->BottomAxis().Maximum()) / 2;
        const double topMiddle = (chart->TopAxis().Minimum() + chart->TopAxis().Maximum()) / 2;
        EXPECT_NEAR(bottomMiddle / 99, topMiddle / 990, 1e-9) << "both axes at the same place of their data";
        EXPECT_NEAR(chart->BottomAxis().Maximum() - chart->BottomAxis().Minimum(), 20, 1e-9);
        EXPECT_NEAR(chart->TopAxis().Maximum() - chart->TopAxis().Minimum(), 200, 1e-9);
    }
    {
        SCOPED_TRACE("inverted after attaching");
        auto chart = LineChart();
        chart->BottomAxis().SetManualRange(9, 39);
        TChartScrollBar bar;
        bar.SetAxis(TScrollBarAxis::sbDefault);
        bar.SetChart(chart.get());
        const int plain = bar.Position();
        bar.SetInverted(true);
        // Middle 24 of 0..99 is 7273 along the data; the thumb (9091) starts
        // half of it before that place, counted from the other end now.
        EXPECT_EQ(plain, 7273 - 4545);
        EXPECT_EQ(bar.Position(), 30000 - 7273 - 4545);
        EXPECT_EQ(chart->BottomAxis().Minimum(), 9) << "turning the bar moves no axis";
    }
}

// The chart's own page, scroll, zoom and undo-zoom handlers run after the
// bar has followed the axes: one that looks at the bar finds it where the
// chart now is.
TEST(ChartScrollBar, TheChartsOwnHandlersFindTheBarAlreadyFollowing) {
    struct Seen {
        int position = -1, pageSize = -1;
    };
    auto chart = LineChart();
    TChartScrollBar bar;
    bar.SetAxis(TScrollBarAxis::sbDefault);
    bar.SetChart(chart.get());
    Seen seen;
    const auto look = [&](auto*) { seen = {bar.Position(), bar.PageSize()}; };
    chart->OnZoom = look;
    chart->OnUndoZoom = look;
    chart->OnScroll = look;
    chart->OnPageChange = look;
    const std::vector<std::pair<const char*, std::function<void()>>> gestures = {
        {"zoom", [&] { chart->ZoomAxesToValues(0, 99, 20, 40, 0, 6, 0, 6); }},
        {"scroll",
         [&] {
             chart->BottomAxis().SetManualRange(50, 60);
             chart->OnScroll(chart.get());
         }},
        {"undo zoom", [&] { chart->UndoZoom(); }},
        {"page",
         [&] {
             chart->SetMaxPointsPerPage(10);
             chart->SetPage(3);
         }},
    };
    for (const auto& [name, gesture] : gestures) {
        SCOPED_TRACE(name);
        seen = {};
        gesture();
        EXPECT_EQ(seen.position, bar.Position());
        EXPECT_EQ(seen.pageSize, bar.PageSize());
    }
    EXPECT_EQ(bar.Position(), 3);
}

// A bar whose range does not start at 0 moves the axis to where its place
// says and finds that place again.
TEST(ChartScrollBar, ABarThatDoesNotStartAtZeroRoundTrips) {
    for (const auto& [min, max] : {std::pair{10000, 40000}, std::pair{-30000, 0}}) {
        SCOPED_TRACE(std::to_string(min) + " .. " + std::to_string(max));
        auto chart = LineChart();
        chart->BottomAxis().SetManualRange(0, 20);  // the first fifth of 0 .. 99
        TChartScrollBar bar;
        bar.SetAxis(TScrollBarAxis::sbDefault);
        bar.SetMinMax(min, max);
        bar.SetChart(chart.get());
        EXPECT_EQ(bar.Position(), min) << "the start of the data is the start of the bar";
        EXPECT_NEAR(bar.PageSize(), 20.0 / 99 * 30000, 1);
        const int start = bar.Position();
        bar.SetPosition(start + 3000);
        EXPECT_NEAR(chart->BottomAxis().Minimum(), 9.9, 0.01);
        bar.SetPosition(start);
        EXPECT_NEAR(chart->BottomAxis().Minimum(), 0, 0.01);
        EXPECT_NEAR(chart->BottomAxis().Maximum(), 20, 0.01);
        bar.RecalcPosition();
        EXPECT_EQ(bar.Position(), start);
    }
}

// Data out to the ends of double: its span is past them, yet the thumb
// shows the axis' place and size, and a step keeps the axis' width.
TEST(ChartScrollBar, DataNearTheEndsOfDoubleScrollsAsAnyOther) {
    auto chart = std::make_unique<TChart>();
    auto* s = chart->CreateSeries<cb::chart::TLineSeries>();
    s->AddPoint(-1e308, 1);
    s->AddPoint(1e308, 2);
    chart->BottomAxis().SetManualRange(-1e307, 1e307);
    TChartScrollBar bar;
    bar.SetAxis(TScrollBarAxis::sbDefault);
    bar.SetChart(chart.get());
    EXPECT_EQ(bar.PageSize(), 3000);
    EXPECT_EQ(bar.Position(), 13500);
    bar.triggerAction(QAbstractSlider::SliderSingleStepAdd);
    EXPECT_NEAR(chart->BottomAxis().Minimum(), -0.8e307, 1e293);
    EXPECT_NEAR(chart->BottomAxis().Maximum(), 1.2e307, 1e293);
    bar.RecalcPosition();
    EXPECT_EQ(bar.Position(), 13800);
}

}  // namespace
