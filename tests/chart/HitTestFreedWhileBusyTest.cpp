// Handlers a shown chart calls while it hit-tests the mouse free a series or
// a tool: a pointer-style or bar-style handler freeing another series in the
// click's walk, a click handler freeing its own series, the mark text handler
// or the tip's own handler freeing the series or the tip tool, a hover
// handler freeing its series, and a style handler asked by a hit test from
// code. What went is taken off the chart at once, is never reported as hit,
// and nothing of it is read.
#include "chart/axis/ChartAxis.h"
#include "chart/component/Chart.h"
#include "chart/series/bar/BarSeries.h"
#include "chart/series/line/PointSeries.h"
#include "chart/tools/MarksTipTool.h"
#include "tests/common/DeferredDeletes.h"

#include "platform/rtl/ObjectRef.h"

#include <QTest>
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

using namespace cb::chart;

namespace {

// A shown chart with three series of one kind, A, B and C, drawn in that
// order (the hit test walks them from C back to A), A's points above the
// others'.
template <class S>
struct Shown {
    TChart chart;
    std::vector<S*> series;
    Shown() {
        chart.resize(600, 400);
        chart.SetView3D(false);
        chart.Legend().SetVisible(false);
        for (int k = 0; k < 3; ++k) {
            auto* s = chart.template CreateSeries<S>();
            s->SetName(std::string(1, char('A' + k)));
            s->Marks().SetVisible(false);
            for (int i = 0; i < 4; ++i) s->AddValue(k == 0 ? 30 + i : 5 + k + i);
            series.push_back(s);
        }
        chart.LeftAxis().SetManualRange(0, 40);
        chart.show();
        (void)QTest::qWaitForWindowExposed(&chart);
        (void)chart.grab();
    }
    QPoint AtA(int index) { return {series[0]->ScreenX(index), series[0]->ScreenY(index)}; }
    bool Listed(const TChartSeries* s) const {
        for (int i = 0; i < chart.NumberOfSeries(); ++i)
            if (chart.SeriesAt(i) == s) return true;
        return false;
    }
};

}  // namespace

// A style handler of the series walked first frees the one walked next: the
// click still finds A's point, and B is taken off the chart.
TEST(HitTestFreedWhileBusy, AStyleHandlerFreesASiblingInTheClickWalk) {
    {
        SCOPED_TRACE("pointer style");
        Shown<TPointSeries> t;
        TPointSeries* b = t.series[1];
        const cb::rtl::TObjectRef<TChartSeries> held(b);
        bool freed = false;
        std::vector<std::string> clicked;
        t.chart.OnClickSeries = [&](TCustomChart*, TChartSeries* s, int, TPlotMouseButton, unsigned, int, int) {
            clicked.push_back(s->Name());
        };
        t.series[2]->OnGetPointerStyle = [&](TChartSeries*, int) {
            if (!freed) {
                freed = true;
                delete b;
            }
            return psRectangle;
        };
        QTest::mouseClick(&t.chart, Qt::LeftButton, {}, t.AtA(1));
        EXPECT_TRUE(freed);
        EXPECT_EQ(held.Get(), nullptr);
        EXPECT_FALSE(t.Listed(b));
        EXPECT_EQ(clicked, std::vector<std::string>{"A"});
        cbtest::RunDeferredDeletes();
    }
    {
        SCOPED_TRACE("bar style");
        Shown<TBarSeries> t;
        // Bars over each other: C's bar under the click is walked first.
        for (TBarSeries* s : t.series) s->SetMultiBar(mbNone);
        TBarSeries* b = t.series[1];
        bool freed = false;
        int clicks = 0;
        t.chart.OnClickSeries = [&](TCustomChart*, TChartSeries*, int, TPlotMouseButton, unsigned, int, int) {
            ++clicks;
        };
        t.series[2]->OnGetBarStyle = [&](TCustomBarSeries*, int, TBarStyle&) {
            if (freed) return;
            freed = true;
            delete b;
        };
        const QPoint at(t.series[0]->ScreenX(1), t.chart.LeftAxis().PixelOfValue(20));
        QTest::mouseClick(&t.chart, Qt::LeftButton, {}, at);
        EXPECT_TRUE(freed);
        EXPECT_FALSE(t.Listed(b));
        EXPECT_LE(clicks, 1);
        cbtest::RunDeferredDeletes();
    }
}

TEST(HitTestFreedWhileBusy, AClickHandlerFreesItsOwnSeries) {
    for (const bool dbl : {false, true}) {
        SCOPED_TRACE(dbl ? "double click" : "click");
        Shown<TPointSeries> t;
        TPointSeries* a = t.series[0];
        int chartClicks = 0;
        t.chart.OnClickSeries = [&](TCustomChart*, TChartSeries*, int, TPlotMouseButton, unsigned, int, int) {
            ++chartClicks;
        };
        auto frees = [](TChartSeries* sender, int, TPlotMouseButton, unsigned, int, int) { delete sender; };
        if (dbl)
            a->OnDblClick = frees;
        else
            a->OnClick = frees;
        if (dbl)
            QTest::mouseDClick(&t.chart, Qt::LeftButton, {}, t.AtA(2));
        else
            QTest::mouseClick(&t.chart, Qt::LeftButton, {}, t.AtA(2));
        EXPECT_FALSE(t.Listed(a));
        EXPECT_EQ(chartClicks, 0) << "the chart is not handed a series that went";
        cbtest::RunDeferredDeletes();
    }
}

// The hover: the series' enter handler frees it, or the mark tip's text
// handlers free the series or the tip tool.
TEST(HitTestFreedWhileBusy, HoverAndMarkTipHandlersFreeTheSeriesOrTheTool) {
    {
        SCOPED_TRACE("mouse enter");
        Shown<TPointSeries> t;
        TPointSeries* a = t.series[0];
        bool ran = false;
        a->OnMouseEnter = [&](TChartSeries* s) {
            ran = true;
            delete s;
        };
        QTest::mouseMove(&t.chart, t.AtA(1));
        EXPECT_TRUE(ran);
        EXPECT_FALSE(t.Listed(a));
        QTest::mouseMove(&t.chart, t.AtA(2));
        cbtest::RunDeferredDeletes();
    }
    const int delay = TMarksTipTool::MouseDelay();
    TMarksTipTool::SetMouseDelay(0);
    for (const char* what : {"series by mark text", "tool by mark text", "tool by its own text"}) {
        SCOPED_TRACE(what);
        Shown<TBarSeries> t;
        auto* tips = new TMarksTipTool();
        t.chart.Tools().AddTool(tips);
        tips->SetStyle(smsValue);
        const cb::rtl::TObjectRef<TMarksTipTool> heldTool(tips);
        TBarSeries* a = t.series[0];
        const std::string w = what;
        bool ran = false;
        if (w == "series by mark text")
            a->OnGetMarkText = [&](TChartSeries* s, int, std::string&) {
                if (!ran) delete s;
                ran = true;
            };
        else if (w == "tool by mark text")
            a->OnGetMarkText = [&](TChartSeries*, int, std::string&) {
                if (!ran) delete tips;
                ran = true;
            };
        else
            tips->OnGetText = [&](TMarksTipTool* sender, std::string&) {
                if (!ran) delete sender;
                ran = true;
            };
        QTest::mouseMove(&t.chart, QPoint(a->ScreenX(1), t.chart.LeftAxis().PixelOfValue(20)));
        EXPECT_TRUE(ran);
        if (w == "series by mark text") {
            EXPECT_FALSE(t.Listed(a));
        } else {
            EXPECT_EQ(heldTool.Get(), nullptr);
        }
        EXPECT_EQ(t.chart.toolTip().toStdString(), "") << "nothing of what went is shown";
        QTest::mouseMove(&t.chart, QPoint(a->ScreenX(2), t.chart.LeftAxis().PixelOfValue(20)));
        cbtest::RunDeferredDeletes();
    }
    TMarksTipTool::SetMouseDelay(delay);
}

// A hit test from code whose style handler frees the series answers no hit.
TEST(HitTestFreedWhileBusy, AHitTestFromCodeWhoseHandlerFreesTheSeriesAnswersNone) {
    Shown<TPointSeries> t;
    TPointSeries* a = t.series[0];
    const QPoint at = t.AtA(2);
    a->OnGetPointerStyle = [](TChartSeries* s, int) {
        delete s;
        return psRectangle;
    };
    EXPECT_EQ(a->PointAtPixel(at.x(), at.y()), -1);
    EXPECT_FALSE(t.Listed(a));
    cbtest::RunDeferredDeletes();
}
