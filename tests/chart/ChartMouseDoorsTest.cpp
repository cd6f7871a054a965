// The chart's zoom settings at the ends of int, driven by a real drag: the
// zoom ends on its target after a bounded number of repaints, and the size
// a drag needs follows MinimumPixels at either end.
#include "ShownLineChart.h"
#include "tests/common/DeferredDeletes.h"

#include <QApplication>
#include <QMouseEvent>
#include <QPointer>
#include <QTest>
#include <gtest/gtest.h>

#include <climits>
#include <functional>
#include <string>

using charttest::ShownLineChart;
using namespace cb::chart;

TEST(ChartMouseDoors, ZoomSettingsAtTheEndsOfInt) {
    struct Case {
        int steps;
        int minimumPixels;
        bool zooms;
    };
    const Case cases[] = {{INT_MIN, 16, true}, {-1, 16, true},           {0, 16, true}, {1, 16, true},
                          {INT_MAX, 16, true}, {8, INT_MIN, true},       {8, -1, true}, {8, 0, true},
                          {8, INT_MAX, false}, {INT_MAX, INT_MAX, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.steps) + " steps, " + std::to_string(c.minimumPixels) + " pixels");
        ShownLineChart t;
        t.chart.Zoom().Animated = true;
        t.chart.Zoom().AnimatedSteps = c.steps;
        t.chart.Zoom().MinimumPixels = c.minimumPixels;
        int repaints = 0;
        t.chart.OnAfterDraw = [&](TCustomAxisPanel*) { ++repaints; };
        const QPoint from = t.Value(20, 80), to = t.Value(60, 20);
        const double left = t.chart.BottomAxis().ValueAtPixel(from.x());
        const double right = t.chart.BottomAxis().ValueAtPixel(to.x());
        t.Drag(from, to);
        EXPECT_LE(repaints, 110);
        if (c.zooms) {
            EXPECT_TRUE(t.chart.Zoomed());
            EXPECT_DOUBLE_EQ(t.chart.BottomAxis().Minimum(), left);
            EXPECT_DOUBLE_EQ(t.chart.BottomAxis().Maximum(), right);
        } else {
            EXPECT_FALSE(t.chart.Zoomed());
            EXPECT_EQ(t.chart.BottomAxis().Minimum(), 0);
        }
    }
}

// The hit test at any point, with every part it looks at present: marks,
// a legend at a place of its own, titles, a bar and a line series.
TEST(ChartMouseDoors, HitTestAnywhere) {
    ShownLineChart t;
    t.series->Marks().SetVisible(true);
    t.series->OnClick = [](TChartSeries*, int, TPlotMouseButton, unsigned, int, int) {};
    t.chart.Title().SetCaption("Title");
    t.chart.Foot().SetCaption("Foot");
    t.chart.Foot().SetVisible(true);
    t.chart.Legend().SetCustomPosition(true);
    t.Grab();
    const int ends[] = {INT_MIN, -1, 0, 300, INT_MAX};
    for (int x : ends)
        for (int y : ends)
            for (bool onlyWithHandlers : {false, true}) {
                const TChartHit hit = t.chart.HitTest(x, y, onlyWithHandlers);
                if (x == INT_MIN || x == INT_MAX || y == INT_MIN || y == INT_MAX) {
                    EXPECT_EQ(hit.Kind, cpNone) << x << "," << y;
                }
            }
    const QPoint point = t.Value(30, 80);
    EXPECT_EQ(t.chart.HitTest(point.x(), point.y(), true).Kind, cpSeries);
}

namespace {

// What a chart handler frees while the mouse drives the chart.
enum TMouseVictim {
    mvChart,
    mvSeries,
    mvCustomAxis
};

// One chart handler, how it is put in and the gesture that fires it.
struct TMouseFreeRow {
    const char* name;
    TMouseVictim victim;
    std::function<void(TChart&, std::function<void()>)> install;
    // The part of the chart the gesture starts on.
    TChartClickedPartStyle on;
    enum {
        gClick,
        gDoubleClick,
        gZoom,
        gUndoZoom,
        gPan
    } gesture;
};

// A heap chart with a line series, a custom vertical axis the series
// stands on, a legend, a title and marks; gestures stop once it went.
struct FreeableMouseChart {
    QPointer<TChart> chart = new TChart();
    TLineSeries* series;
    TChartAxis* custom;
    FreeableMouseChart() {
        chart->resize(600, 400);
        chart->SetView3D(false);
        series = chart->CreateSeries<TLineSeries>();
        for (int i = 0; i < 11; ++i) series->AddPoint(i * 10.0, (i * 37) % 100);
        custom = chart->CustomAxes().Add();
        chart->Title().SetCaption("Title");
        chart->BottomAxis().SetManualRange(0, 100);
        chart->LeftAxis().SetManualRange(0, 100);
        chart->show();
        (void)QTest::qWaitForWindowExposed(chart.data());
        (void)chart->grab();
    }
    ~FreeableMouseChart() { delete chart.data(); }
    // A point the hit test finds on that part.
    QPoint On(TChartClickedPartStyle kind) {
        for (int y = 2; y < chart->height(); y += 3)
            for (int x = 2; x < chart->width(); x += 3)
                if (chart->HitTest(x, y, false).Kind == kind) return {x, y};
        ADD_FAILURE() << "no point of kind " << int(kind);
        return {};
    }
    void Send(QEvent::Type type, Qt::MouseButton button, QPoint p) {
        if (!chart) return;
        const Qt::MouseButtons held = type == QEvent::MouseButtonRelease ? Qt::NoButton : Qt::MouseButtons(button);
        QMouseEvent e(type, p, chart->mapToGlobal(p), type == QEvent::MouseMove ? Qt::NoButton : button, held, {});
        QApplication::sendEvent(chart.data(), &e);
    }
    void Drag(Qt::MouseButton button, QPoint from, QPoint to) {
        Send(QEvent::MouseButtonPress, button, from);
        Send(QEvent::MouseMove, button, (from + to) / 2);
        Send(QEvent::MouseMove, button, to);
        Send(QEvent::MouseButtonRelease, button, to);
    }
};

const TMouseFreeRow kMouseFreeRows[] = {
    {"OnClickLegend", mvChart, [](TChart& c, auto f) { c.OnClickLegend = [f](auto...) { f(); }; }, cpLegend,
     TMouseFreeRow::gClick},
    {"OnClickAxis", mvChart, [](TChart& c, auto f) { c.OnClickAxis = [f](auto...) { f(); }; }, cpAxis,
     TMouseFreeRow::gClick},
    {"OnClickTitle", mvChart, [](TChart& c, auto f) { c.OnClickTitle = [f](auto...) { f(); }; }, cpTitle,
     TMouseFreeRow::gClick},
    {"OnClickSeries", mvChart, [](TChart& c, auto f) { c.OnClickSeries = [f](auto...) { f(); }; }, cpSeries,
     TMouseFreeRow::gClick},
    {"OnClickBackground", mvChart, [](TChart& c, auto f) { c.OnClickBackground = [f](auto...) { f(); }; }, cpChartRect,
     TMouseFreeRow::gClick},
    {"OnDblClick", mvChart, [](TChart& c, auto f) { c.OnDblClick = [f] { f(); }; }, cpChartRect,
     TMouseFreeRow::gDoubleClick},
    {"Series.OnClick", mvChart, [](TChart& c, auto f) { c.SeriesList()[0]->OnClick = [f](auto...) { f(); }; }, cpSeries,
     TMouseFreeRow::gClick},
    {"Series.OnClick", mvSeries,
     [](TChart& c, auto f) {
         c.SeriesList()[0]->OnClick = [f](auto...) { f(); };
         c.OnClickSeries = [](auto...) { ADD_FAILURE() << "raised for a series that went"; };
     },
     cpSeries, TMouseFreeRow::gClick},
    {"Series.OnDblClick", mvChart, [](TChart& c, auto f) { c.SeriesList()[0]->OnDblClick = [f](auto...) { f(); }; },
     cpSeries, TMouseFreeRow::gDoubleClick},
    {"OnZoom", mvChart, [](TChart& c, auto f) { c.OnZoom = [f](auto...) { f(); }; }, cpChartRect, TMouseFreeRow::gZoom},
    {"OnAfterDraw", mvSeries,
     [](TChart& c, auto f) {
         c.Zoom().Animated = true;
         c.OnAfterDraw = [f](auto...) { f(); };
     },
     cpChartRect, TMouseFreeRow::gZoom},
    // A drawing handler that frees the chart in one of the animated zoom's
    // repaints: the chart goes once the repaint is over, and the zoom ends.
    {"OnAfterDraw", mvChart,
     [](TChart& c, auto f) {
         c.Zoom().Animated = true;
         c.OnAfterDraw = [f](auto...) { f(); };
     },
     cpChartRect, TMouseFreeRow::gZoom},
    {"OnBeforeDrawSeries", mvChart,
     [](TChart& c, auto f) {
         c.Zoom().Animated = true;
         c.OnBeforeDrawSeries = [f](auto...) { f(); };
     },
     cpChartRect, TMouseFreeRow::gZoom},
    {"OnUndoZoom", mvChart, [](TChart& c, auto f) { c.OnUndoZoom = [f](auto...) { f(); }; }, cpChartRect,
     TMouseFreeRow::gUndoZoom},
    {"OnScroll", mvChart, [](TChart& c, auto f) { c.OnScroll = [f](auto...) { f(); }; }, cpChartRect,
     TMouseFreeRow::gPan},
    {"OnAllowScroll", mvChart, [](TChart& c, auto f) { c.OnAllowScroll = [f](auto...) { f(); }; }, cpChartRect,
     TMouseFreeRow::gPan},
    {"OnAllowScroll", mvCustomAxis,
     [](TChart& c, auto f) {
         c.OnAllowScroll = [f, &c](TChartAxis* a, auto&...) {
             if (c.CustomAxes().Count() > 0 && a == c.CustomAxes().AxisAt(0)) f();
         };
     },
     cpChartRect, TMouseFreeRow::gPan},
};

}  // namespace

// Each chart handler the mouse fires frees, once, the chart, the series it
// is handed or an axis the chart walks: the gesture ends quietly and what
// is left still draws.
TEST(ChartMouseDoors, AHandlerFreesWhatTheGestureHolds) {
    const char* const victims[] = {"chart", "series", "custom axis"};
    for (const TMouseFreeRow& row : kMouseFreeRows) {
        SCOPED_TRACE(std::string(row.name) + " frees the " + victims[row.victim]);
        FreeableMouseChart m;
        m.chart->SetScrollMouseButton(mbLeft);
        if (row.gesture == TMouseFreeRow::gPan) m.chart->Zoom().Allow = false;
        const TRect& r = m.chart->ChartRect();
        const QPoint at = row.gesture == TMouseFreeRow::gClick || row.gesture == TMouseFreeRow::gDoubleClick
                              ? m.On(row.on)
                              : QPoint((r.Left + r.Right) / 2, (r.Top + r.Bottom) / 2);
        bool fired = false;
        row.install(*m.chart, [&] {
            if (fired) return;
            fired = true;
            if (row.victim == mvChart)
                delete m.chart.data();
            else if (row.victim == mvSeries)
                delete m.series;
            else
                m.chart->CustomAxes().Delete(0);
        });
        switch (row.gesture) {
        case TMouseFreeRow::gClick:
            m.Send(QEvent::MouseButtonPress, Qt::LeftButton, at);
            m.Send(QEvent::MouseButtonRelease, Qt::LeftButton, at);
            break;
        case TMouseFreeRow::gDoubleClick:
            m.Send(QEvent::MouseButtonPress, Qt::LeftButton, at);
            m.Send(QEvent::MouseButtonRelease, Qt::LeftButton, at);
            m.Send(QEvent::MouseButtonDblClick, Qt::LeftButton, at);
            m.Send(QEvent::MouseButtonRelease, Qt::LeftButton, at);
            break;
        case TMouseFreeRow::gZoom:
            m.Drag(Qt::LeftButton, at - QPoint(40, 40), at + QPoint(40, 40));
            break;
        case TMouseFreeRow::gUndoZoom:
            m.Drag(Qt::LeftButton, at + QPoint(40, 40), at - QPoint(40, 40));
            break;
        case TMouseFreeRow::gPan:
            m.Drag(Qt::LeftButton, at, at + QPoint(30, 20));
            break;
        }
        EXPECT_TRUE(fired);
        if (m.chart) (void)m.chart->grab();
    }
}

// A double click whose handler frees the chart: the chart, gone while the
// click's calls run, hands the click to none of its other handlers.
TEST(ChartMouseDoors, ADoubleClickWhoseHandlerFreesTheChartGoesNoFurther) {
    FreeableMouseChart m;
    const QPoint at = m.On(cpChartRect);
    int background = 0;
    m.chart->OnClickBackground = [&background](auto...) { ++background; };
    TChart* chart = m.chart.data();
    m.chart->OnDblClick = [chart] { delete chart; };
    m.Send(QEvent::MouseButtonDblClick, Qt::LeftButton, at);
    EXPECT_EQ(background, 0) << "the click went on in the freed chart";
    EXPECT_TRUE(cbtest::WentOnceCallsAreOver(m.chart));
}
