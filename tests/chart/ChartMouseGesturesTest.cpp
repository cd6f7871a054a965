// The chart's own mouse gestures in the settings the tests elsewhere leave
// at their defaults: the zoom's button, keys and direction, panning in each
// mode and out of the plot, clicks on each part of the chart with their
// events in order, a press while a drag is under way, and the wheel up.
#include "ShownLineChart.h"
#include "chart/core/PlotResources.h"
#include "chart/tools/PlotCustomTool.h"

#include <QApplication>
#include <QTest>
#include <QWheelEvent>
#include <gtest/gtest.h>

#include <string>
#include <vector>

using charttest::ShownLineChart;
using namespace cb::chart;

namespace {

// Counts the mouse events it is handed.
struct GestureCountingTool : TPlotCustomTool {
    int downs = 0;
    void HandleChartMouse(TPlotMouseEventKind kind, TPlotMouseButton, unsigned, int, int) override {
        downs += kind == meDown;
    }
};

void GestureDrag(TChart& chart, Qt::MouseButton button, Qt::KeyboardModifiers keys, QPoint from, QPoint to) {
    QTest::mousePress(&chart, button, keys, from);
    QTest::mouseMove(&chart, (from + to) / 2);
    QTest::mouseMove(&chart, to);
    QTest::mouseRelease(&chart, button, keys, to);
}

}  // namespace

// A zoom starts only with its own button and every one of its keys; a
// horizontal zoom keeps the vertical range whatever the drag's height.
TEST(ChartMouseGestures, ZoomButtonKeysAndDirection) {
    struct Case {
        const char* name;
        Qt::MouseButton button;
        Qt::KeyboardModifiers keys;
        TPlotMouseButton zoomButton;
        unsigned keyShift;
        TPlotZoomDirection direction;
        bool zooms, bottomZooms, leftZooms;
    };
    const Case cases[] = {
        {"key not held", Qt::LeftButton, {}, mbLeft, ssShift, tzdBoth, false, false, false},
        {"key held", Qt::LeftButton, Qt::ShiftModifier, mbLeft, ssShift, tzdBoth, true, true, true},
        {"one of two keys", Qt::LeftButton, Qt::ShiftModifier, mbLeft, ssShift | ssCtrl, tzdBoth, false, false, false},
        {"other button", Qt::LeftButton, {}, mbRight, 0, tzdBoth, false, false, false},
        {"its button", Qt::RightButton, {}, mbRight, 0, tzdBoth, true, true, true},
        {"horizontal", Qt::LeftButton, {}, mbLeft, 0, tzdHorizontal, true, true, false},
        {"vertical", Qt::LeftButton, {}, mbLeft, 0, tzdVertical, true, false, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ShownLineChart t;
        t.chart.SetAllowPanning(pmNone);
        t.chart.Zoom().MouseButton = c.zoomButton;
        t.chart.Zoom().KeyShift = c.keyShift;
        t.chart.Zoom().Direction = c.direction;
        // Wide and tall enough for any direction.
        GestureDrag(t.chart, c.button, c.keys, t.Value(20, 80), t.Value(60, 30));
        EXPECT_EQ(t.chart.Zoomed(), c.zooms);
        TChartAxis& bottom = t.chart.BottomAxis();
        TChartAxis& left = t.chart.LeftAxis();
        EXPECT_EQ(bottom.Minimum() != 0 || bottom.Maximum() != 100, c.bottomZooms);
        EXPECT_EQ(left.Minimum() != 0 || left.Maximum() != 100, c.leftZooms);
        if (c.bottomZooms) {
            EXPECT_NEAR(bottom.Minimum(), 20, 0.5);
            EXPECT_NEAR(bottom.Maximum(), 60, 0.5);
        }
        if (c.leftZooms) {
            EXPECT_NEAR(left.Minimum(), 30, 0.5);
            EXPECT_NEAR(left.Maximum(), 80, 0.5);
        }
    }
}

// Panning moves the axes of its mode by the pointer's way, an OnAllowScroll
// may change the range it is offered, and a pointer that leaves the plot
// ends the pan: coming back moves nothing more.
TEST(ChartMouseGestures, PanningModesRangesAndLeavingThePlot) {
    struct Case {
        TPanningMode mode;
        bool bottomMoves, leftMoves;
    };
    for (const Case& c : {Case{pmHorizontal, true, false}, Case{pmVertical, false, true}, Case{pmBoth, true, true}}) {
        SCOPED_TRACE(int(c.mode));
        ShownLineChart t;
        t.chart.SetAllowZoom(false);
        t.chart.SetAllowPanning(c.mode);
        GestureDrag(t.chart, Qt::RightButton, {}, t.Value(60, 40), t.Value(40, 70));
        EXPECT_NEAR(t.chart.BottomAxis().Minimum(), c.bottomMoves ? 20 : 0, 0.5);
        EXPECT_NEAR(t.chart.LeftAxis().Minimum(), c.leftMoves ? -30 : 0, 0.5);
        EXPECT_NEAR(t.chart.BottomAxis().Maximum() - t.chart.BottomAxis().Minimum(), 100, 1e-9);
    }

    ShownLineChart t;
    t.chart.SetAllowZoom(false);
    t.chart.OnAllowScroll = [](TChartAxis*, double& min, double& max, bool&) { max = min + 50; };
    GestureDrag(t.chart, Qt::RightButton, {}, t.Value(60, 50), t.Value(50, 50));
    EXPECT_NEAR(t.chart.BottomAxis().Minimum(), 10, 0.5);
    EXPECT_NEAR(t.chart.BottomAxis().Maximum(), t.chart.BottomAxis().Minimum() + 50, 1e-9);

    // The application's scroll button, the middle one: the right one no
    // longer pans.
    for (const Qt::MouseButton button : {Qt::RightButton, Qt::MiddleButton}) {
        ShownLineChart m;
        m.chart.SetAllowZoom(false);
        m.chart.SetScrollMouseButton(mbMiddle);
        GestureDrag(m.chart, button, {}, m.Value(60, 50), m.Value(50, 50));
        EXPECT_NEAR(m.chart.BottomAxis().Minimum(), button == Qt::MiddleButton ? 10 : 0, 0.5);
    }

    ShownLineChart u;
    u.chart.SetAllowZoom(false);
    const TRect r = u.chart.ChartRect();
    int scrolls = 0;
    u.chart.OnScroll = [&](TCustomPlotPanelExtended*) { ++scrolls; };
    QTest::mousePress(&u.chart, Qt::RightButton, {}, u.Value(50, 50));
    QTest::mouseMove(&u.chart, u.Value(40, 50));
    const double afterStep = u.chart.BottomAxis().Minimum();
    EXPECT_EQ(scrolls, 1);
    QTest::mouseMove(&u.chart, {r.Right + 20, r.Top + 10});
    QTest::mouseMove(&u.chart, {r.Left + 10, r.Top + 10});
    QTest::mouseRelease(&u.chart, Qt::RightButton, {}, {r.Left + 10, r.Top + 10});
    EXPECT_EQ(u.chart.BottomAxis().Minimum(), afterStep);
    EXPECT_EQ(scrolls, 1);
}

// A press while a zoom rectangle or a pan is under way reaches neither the
// tools nor the chart's click events and starts nothing.
TEST(ChartMouseGestures, APressDuringADragDoesNothing) {
    for (const bool zooming : {true, false}) {
        SCOPED_TRACE(zooming ? "zoom" : "pan");
        ShownLineChart t;
        auto* tool = new GestureCountingTool;
        t.chart.Tools().AddTool(tool);
        int clicks = 0;
        t.chart.OnClickBackground = [&](TCustomChart* chart, TPlotMouseButton, unsigned, int, int) {
            ++clicks;
            chart->SetCancelMouse(false);
        };
        const Qt::MouseButton first = zooming ? Qt::LeftButton : Qt::RightButton;
        QTest::mousePress(&t.chart, first, {}, t.Value(20, 80));
        QTest::mouseMove(&t.chart, t.Value(40, 60));
        ASSERT_EQ(tool->downs, 1);
        ASSERT_EQ(clicks, 1);
        ASSERT_TRUE(zooming ? t.chart.Zoom().Active : t.chart.Panning().Active);
        QTest::mousePress(&t.chart, zooming ? Qt::RightButton : Qt::LeftButton, {}, t.Value(50, 50));
        EXPECT_EQ(tool->downs, 1);
        EXPECT_EQ(clicks, 1);
        EXPECT_EQ(t.chart.Panning().Active, !zooming);
        EXPECT_EQ(t.chart.Zoom().Active, zooming);
    }
}

// What a press on each part of the chart raises, in order, with the zoom
// and panning of the application off (nothing starts) and on (the drag
// zooms unless a handler took the press).
TEST(ChartMouseGestures, ClickOnEachPartRaisesItsEventsInOrder) {
    enum Part {
        onPoint,
        onAxis,
        onLegend,
        onMark,
        outside
    };
    struct Case {
        const char* name;
        Part part;
        bool letGo;  // the handlers clear cancel-mouse
        bool zoomOn;
        std::vector<std::string> events;
        bool zooms;
    };
    const Case cases[] = {
        {"point, taken", onPoint, false, true, {"series", "chart series"}, false},
        {"point, let go, nothing starts", onPoint, true, false, {"series", "chart series", "background"}, false},
        {"point, let go, zoom", onPoint, true, true, {"series", "chart series"}, true},
        {"axis, taken", onAxis, false, true, {"axis"}, false},
        {"axis, let go, nothing starts", onAxis, true, false, {"axis", "background"}, false},
        {"axis, let go, zoom", onAxis, true, true, {"axis"}, true},
        // The legend never starts a zoom: a handler that lets the press go
        // hands it to the background.
        {"legend, taken", onLegend, false, true, {"legend"}, false},
        {"legend, let go", onLegend, true, true, {"legend", "background"}, false},
        // A mark starts nothing and raises no series event.
        {"mark", onMark, true, true, {"background"}, false},
        {"outside the plot", outside, true, true, {"background"}, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ShownLineChart t;
        t.chart.SetAllowZoom(c.zoomOn);
        t.chart.SetAllowPanning(pmNone);
        t.series->Marks().SetVisible(c.part == onMark);
        t.Grab();
        std::vector<std::string> events;
        const auto note = [&](const char* what) {
            events.push_back(what);
            if (c.letGo) t.chart.SetCancelMouse(false);
        };
        t.series->OnClick = [&](TChartSeries*, int, TPlotMouseButton, unsigned, int, int) {
            events.push_back("series");
        };
        t.chart.OnClickSeries = [&](TCustomChart*, TChartSeries* s, int index, TPlotMouseButton, unsigned, int, int) {
            EXPECT_EQ(s, t.series);
            EXPECT_EQ(index, 3);
            note("chart series");
        };
        t.chart.OnClickAxis = [&](TCustomChart*, TChartAxis* a, TPlotMouseButton b, unsigned, int, int) {
            EXPECT_EQ(a, &t.chart.LeftAxis());
            EXPECT_EQ(b, mbLeft);
            note("axis");
        };
        t.chart.OnClickLegend = [&](TCustomChart*, TPlotMouseButton, unsigned, int, int) { note("legend"); };
        t.chart.OnClickBackground = [&](TCustomChart*, TPlotMouseButton, unsigned, int, int) { note("background"); };
        QPoint from;
        switch (c.part) {
        case onPoint:
            from = t.Value(30, 80);
            break;
        case onAxis:
            from = {t.chart.LeftAxis().AxisLinePosition(), t.Value(0, 50).y()};
            break;
        case onLegend: {
            const TRect l = t.chart.Legend().Bounds();
            from = {(l.Left + l.Right) / 2, t.chart.Legend().ItemsTop() + 3};
            break;
        }
        case onMark: {
            const TRect m = t.series->Marks().Positions().PositionAt(3)->MarkRect();
            from = {(m.Left + m.Right) / 2, (m.Top + m.Bottom) / 2};
            ASSERT_EQ(t.chart.HitTest(from.x(), from.y(), true).Kind, cpSeriesMarks);
            break;
        }
        case outside:
            from = {t.chart.ChartRect().Right + 3, t.chart.ChartRect().Bottom + 12};
            ASSERT_EQ(t.chart.HitTest(from.x(), from.y(), true).Kind, cpNone);
            break;
        }
        GestureDrag(t.chart, Qt::LeftButton, {}, from, from + QPoint(120, 80));
        EXPECT_EQ(events, c.events);
        EXPECT_EQ(t.chart.Zoomed(), c.zooms);
    }
}

// The wheel turned up moves the vertical axes down by 3 percent of their
// range; the horizontal ones stay.
TEST(ChartMouseGestures, WheelUpScrollsTheVerticalAxesDown) {
    ShownLineChart t;
    const QPoint p = t.Value(50, 50);
    QWheelEvent e(p, t.chart.mapToGlobal(p), {}, {0, 120}, Qt::NoButton, {}, Qt::NoScrollPhase, false);
    QApplication::sendEvent(&t.chart, &e);
    EXPECT_NEAR(t.chart.LeftAxis().Minimum(), -3, 1e-9);
    EXPECT_NEAR(t.chart.LeftAxis().Maximum(), 97, 1e-9);
    EXPECT_EQ(t.chart.BottomAxis().Minimum(), 0);
    EXPECT_EQ(t.chart.BottomAxis().Maximum(), 100);
}

// A pan and then a zoom keep the scales from before the pan: undo brings
// them back. OnZoom sees the axes at their target and the chart zoomed.
TEST(ChartMouseGestures, UndoAfterPanAndZoomReturnsToBeforeThePan) {
    ShownLineChart t;
    int zooms = 0;
    t.chart.OnZoom = [&](TCustomPlotPanelExtended* p) {
        ++zooms;
        EXPECT_TRUE(p->Zoomed());
        EXPECT_NEAR(t.chart.BottomAxis().Minimum(), 30, 1e-9);
    };
    GestureDrag(t.chart, Qt::RightButton, {}, t.Value(60, 50), t.Value(40, 50));
    EXPECT_FALSE(t.chart.ScalesRestored());
    t.chart.ZoomAxesToValues(30, 60, 30, 60, 10, 20, 10, 20);
    EXPECT_EQ(zooms, 1);
    t.chart.UndoZoom();
    EXPECT_TRUE(t.chart.ScalesRestored());
    EXPECT_FALSE(t.chart.Zoomed());
    EXPECT_EQ(t.chart.BottomAxis().Minimum(), 0);
    EXPECT_EQ(t.chart.BottomAxis().Maximum(), 100);
    EXPECT_EQ(t.chart.LeftAxis().Minimum(), 0);
    EXPECT_FALSE(t.chart.BottomAxis().Automatic());
}

// A series under the pointer shows its own pointer; a press there that
// starts a zoom or a pan puts the chart's own pointer back.
TEST(ChartMouseGestures, AStartPutsTheChartsPointerBack) {
    for (const bool zoom : {true, false}) {
        SCOPED_TRACE(zoom ? "zoom" : "pan");
        ShownLineChart t;
        t.series->SetCursor(crHandPoint);
        const QPoint onLine = t.Value(30, 80);
        QTest::mouseMove(&t.chart, onLine + QPoint(0, 50));
        QTest::mouseMove(&t.chart, onLine);
        ASSERT_EQ(t.chart.cursor().shape(), Qt::PointingHandCursor);
        QTest::mousePress(&t.chart, zoom ? Qt::LeftButton : Qt::RightButton, {}, onLine);
        EXPECT_TRUE(zoom ? t.chart.Zoom().Active : t.chart.Panning().Active);
        EXPECT_EQ(t.chart.cursor().shape(), t.chart.SavedCursor().shape());
        QTest::mouseRelease(&t.chart, zoom ? Qt::LeftButton : Qt::RightButton, {}, onLine);
    }
}
