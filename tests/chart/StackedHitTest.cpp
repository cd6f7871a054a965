// Clicks and mouse moves over stacked series: the stack bases the hit
// tests stand on are worked out once, kept while the data stays as it is,
// and worked out again after any change of it.
#include "chart/component/Chart.h"
#include "chart/series/bar/BarSeries.h"
#include "chart/series/line/LineSeries.h"
#include "chart/tools/MarksTipTool.h"
#include "platform/rtl/ScopeGuard.h"

#include <QTest>
#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace cb::chart;

namespace {

// Series that count how often their stack values are read.
long long gReads = 0;

class TCountedLines : public TLineSeries {
public:
    double StackValue(int index) override {
        ++gReads;
        return TLineSeries::StackValue(index);
    }
};

class TCountedBars : public TBarSeries {
public:
    double StackValue(int index) override {
        ++gReads;
        return TBarSeries::StackValue(index);
    }
};

constexpr int kSeries = 20;
constexpr int kPoints = 30;

struct ShownStack {
    TChart chart;
    std::vector<TChartSeries*> series;
    int hit = -1;
    TChartSeries* hitSeries = nullptr;
    explicit ShownStack(bool bars) {
        chart.resize(700, 500);
        chart.SetView3D(false);
        chart.Legend().SetVisible(false);
        for (int k = 0; k < kSeries; ++k) {
            TChartSeries* s = nullptr;
            if (bars) {
                auto* b = chart.CreateSeries<TCountedBars>();
                b->SetMultiBar(mbStacked);
                s = b;
            } else {
                auto* l = chart.CreateSeries<TCountedLines>();
                l->SetStacked(cssStack);
                l->Pointer().SetVisible(true);
                s = l;
            }
            s->Marks().SetVisible(false);
            for (int i = 0; i < kPoints; ++i) s->AddValue(1 + (i + k) % 3);
            series.push_back(s);
        }
        chart.OnClickSeries = [this](TCustomChart*, TChartSeries* s, int index, TPlotMouseButton, unsigned, int, int) {
            hitSeries = s;
            hit = index;
        };
        chart.show();
        (void)QTest::qWaitForWindowExposed(&chart);
        (void)chart.grab();
    }
    void Click(QPoint p) {
        hit = -1;
        hitSeries = nullptr;
        QTest::mouseClick(&chart, Qt::LeftButton, {}, p);
    }
    // Where point i of series k stands: on the values of the series before it.
    QPoint Point(int k, int i) {
        double top = 0;
        for (int j = 0; j <= k; ++j)
            if (series[std::size_t(j)]->Active()) top += series[std::size_t(j)]->MandatoryValue(i);
        return {series[std::size_t(k)]->ScreenX(i) + (dynamic_cast<TBarSeries*>(series[0]) ? 2 : 0),
                chart.LeftAxis().PixelOfValue(top) + (dynamic_cast<TBarSeries*>(series[0]) ? 2 : 0)};
    }
};

}  // namespace

TEST(StackedHit, AClickWorksTheStacksOutOnceUntilTheDataChanges) {
    for (bool bars : {false, true}) {
        SCOPED_TRACE(bars ? "bars" : "lines");
        ShownStack s(bars);
        // Off the points: every series is asked, every point of each.
        const QPoint off(s.chart.ChartRect().Left + 3, s.chart.ChartRect().Top + 3);
        gReads = 0;
        s.Click(off);
        EXPECT_EQ(s.hit, -1);
        EXPECT_LE(gReads, 2LL * kSeries * kPoints);
        gReads = 0;
        s.Click(off);
        EXPECT_EQ(gReads, 0);

        // A point of the top series, as stacked.
        s.Click(s.Point(kSeries - 1, 10));
        EXPECT_EQ(s.hitSeries, s.series.back());
        EXPECT_EQ(s.hit, 10);

        // A value below it grows: the top series stands higher.
        s.series[0]->MandatoryList().SetValue(10, 6);
        (void)s.chart.grab();
        gReads = 0;
        s.Click(s.Point(kSeries - 1, 10));
        EXPECT_GT(gReads, 0);
        EXPECT_EQ(s.hitSeries, s.series.back());
        EXPECT_EQ(s.hit, 10);
        // A series less in the stack: the others stand lower.
        s.series[0]->SetActive(false);
        (void)s.chart.grab();
        s.Click(s.Point(kSeries - 1, 10));
        EXPECT_EQ(s.hitSeries, s.series.back());
        EXPECT_EQ(s.hit, 10);
    }
}

TEST(StackedHit, AMarkTipFollowingTheMouseReadsTheStacksOnce) {
    ShownStack s(false);
    const int delay = TMarksTipTool::MouseDelay();
    TMarksTipTool::SetMouseDelay(0);
    auto restore = cb::rtl::OnScopeExit([delay] { TMarksTipTool::SetMouseDelay(delay); });
    auto* tips = new TMarksTipTool();
    s.chart.Tools().AddTool(tips);
    tips->SetStyle(smsValue);
    QTest::mouseMove(&s.chart, s.Point(3, 4));
    EXPECT_EQ(s.chart.toolTip().toStdString(), std::to_string(1 + (4 + 3) % 3));
    gReads = 0;
    for (int i = 5; i < 15; ++i) QTest::mouseMove(&s.chart, s.Point(kSeries - 1, i));
    EXPECT_EQ(gReads, 0);
    EXPECT_EQ(s.chart.toolTip().toStdString(), std::to_string(1 + (14 + kSeries - 1) % 3));
}
