// The handlers a drawing or a hit test calls read and write the points the
// series holds, whatever the paint draws in their place (an animation's
// values on their way); a point only a paint draws (a grouped pie's other
// slice) reads as drawn when a handler is handed its index; and a handler
// that fails in a paint never takes the program down.
#include "chart/component/Chart.h"
#include "chart/core/PlotExceptions.h"
#include "chart/core/PlotHelpers.h"
#include "chart/series/line/LineSeries.h"
#include "chart/series/pie/PieSeries.h"
#include "chart/tools/SeriesAnimationTool.h"
#include "platform/gfx/Bitmap.h"
#include "platform/rtl/ScopeGuard.h"
#include "platform/rtl/Streams.h"
#include "tests/chart/EdgeCharts.h"

#include <QTest>
#include <gtest/gtest.h>

#include <map>
#include <string>
#include <utility>
#include <vector>

using namespace cb::chart;

namespace {

using charttest::HeldValues;

// 50 40 6 3 1 grouped below 5 percent: the other slice (4) is drawn as point 5.
struct ShownGroupedPie {
    TChart chart;
    TPieSeries* pie;
    ShownGroupedPie() {
        chart.resize(400, 400);
        chart.SetView3D(false);
        pie = chart.CreateSeries<TPieSeries>();
        const char* names[] = {"A", "B", "C", "D", "E"};
        int i = 0;
        for (double v : {50, 40, 6, 3, 1}) pie->AddValue(v, std::string(names[i++]), clDefault);
        pie->OtherSlice().SetStyle(poBelowPercent);
        pie->OtherSlice().SetValue(5);
    }
    void Show() {
        chart.show();
        (void)QTest::qWaitForWindowExposed(&chart);
        (void)chart.grab();
    }
    QPoint Inside(int slice) const {
        const TPieAngle& a = pie->Angles().at(std::size_t(slice));
        const TPoint p = pie->AngleToPos(a.Mid, pie->XRadius() / 2.0, pie->YRadius() / 2.0);
        return {p.X, p.Y};
    }
};

}  // namespace

TEST(HandlersReadHeldPoints, AClickOnAPointerMidAnimationReadsAndWritesTheHeldValues) {
    TChart chart;
    chart.resize(500, 400);
    chart.SetView3D(false);
    chart.Legend().SetVisible(false);
    auto* line = chart.CreateSeries<TLineSeries>();
    line->Marks().SetVisible(false);
    line->Pointer().SetVisible(true);
    for (double v : {10, 20, 30, 40}) line->AddValue(v);
    chart.LeftAxis().SetManualRange(0, 50);
    chart.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&chart));
    // A click handler makes the chart hit-test the series.
    int clicked = -1;
    line->OnClick = [&](TChartSeries*, int index, TPlotMouseButton, unsigned, int, int) { clicked = index; };
    double read = -1;
    std::vector<double> stored;
    line->OnClickPointer = [&](TCustomSeries* s, int index, int, int) {
        read = s->MandatoryList().Value(index);
        s->MandatoryList().SetValue(index, read + 1);
        // A file written there holds what the series holds.
        cb::rtl::TMemoryStream data;
        s->WriteData(data);
        data.SetPosition(0);
        TLineSeries back;
        back.ReadData(data);
        stored = HeldValues(back);
    };
    auto* animation = new TSeriesAnimationTool();
    chart.Tools().AddTool(animation);
    animation->SetSeries(line);
    animation->SetSteps(4);
    animation->SetStepInterval(0);
    bool shown = false;
    animation->OnStep = [&](TSeriesAnimationTool*, int step) {
        if (step != 2) return;
        chart.Invalidate();
        (void)chart.grab();
        // Half way from the smallest value: point 3 is drawn at 25.
        const QPoint p(chart.BottomAxis().PixelOfValue(3), chart.LeftAxis().PixelOfValue(25));
        shown = true;
        QTest::mouseClick(&chart, Qt::LeftButton, {}, p);
    };
    animation->Play();
    ASSERT_TRUE(QTest::qWaitFor([&] { return !animation->Running(); }, 5000));
    ASSERT_TRUE(shown);
    EXPECT_EQ(clicked, 3);
    EXPECT_EQ(read, 40);
    EXPECT_EQ(stored, (std::vector<double>{10, 20, 30, 41}));
    EXPECT_EQ(HeldValues(*line), (std::vector<double>{10, 20, 30, 41}));
    (void)chart.grab();
    EXPECT_EQ(HeldValues(*line), (std::vector<double>{10, 20, 30, 41}));
}

TEST(HandlersReadHeldPoints, TheMarkAndValueHandlersOfAGroupedPieReadEveryPointTheyAreHanded) {
    ShownGroupedPie p;
    p.pie->Marks().SetStyle(smsLabelValue);
    std::map<int, std::pair<double, std::string>> marks, values;
    p.pie->OnGetMarkText = [&](TChartSeries* s, int i, std::string&) {
        marks[i] = {s->MandatoryList().Value(i), s->PointLabel(i)};
    };
    p.pie->OnGetValueText = [&](TChartSeries* s, int i, std::string&) {
        values[i] = {s->MandatoryList().Value(i), s->PointLabel(i)};
    };
    // Each point handed reads as the series holds it, the other slice as drawn.
    const std::vector<std::pair<double, std::string>> points = {{50, "A"}, {40, "B"}, {6, "C"},
                                                                {3, "D"},  {1, "E"},  {4, "Other"}};
    auto check = [&](const std::map<int, std::pair<double, std::string>>& seen) {
        ASSERT_EQ(seen.count(5), 1u);
        for (const auto& [i, point] : seen) {
            ASSERT_LT(i, 6);
            EXPECT_EQ(point, points[std::size_t(i)]) << i;
        }
    };
    // Into a bitmap, and on the screen.
    auto bitmap = p.chart.DrawToBitmap(clWhite, p.chart.PanelRect());
    bitmap->Canvas().ReleasePainter();
    check(marks);
    check(values);
    marks.clear();
    p.Show();
    check(marks);
    // The series holds its five points meanwhile.
    EXPECT_EQ(HeldValues(*p.pie), (std::vector<double>{50, 40, 6, 3, 1}));

    // A click on the other slice hands its index to the click handlers.
    p.pie->Marks().SetVisible(false);
    (void)p.chart.grab();
    std::pair<double, std::string> clicked;
    p.pie->OnClick = [&](TChartSeries* s, int i, TPlotMouseButton, unsigned, int, int) {
        clicked = {s->MandatoryList().Value(i), s->PointLabel(i)};
    };
    QTest::mouseClick(&p.chart, Qt::LeftButton, {}, p.Inside(5));
    EXPECT_EQ(clicked, (std::pair<double, std::string>{4, "Other"}));
}

TEST(HandlersReadHeldPoints, AHandlerThatFailsInAPaintIsSaidOnceAndTheProgramGoesOn) {
    std::vector<std::string> said;
    SetEngineErrorSink([&](const std::string& text) { said.push_back(text); });
    auto restore = cb::rtl::OnScopeExit([] { SetEngineErrorSink(nullptr); });
    ShownGroupedPie p;
    p.pie->OnGetMarkText = [](TChartSeries*, int, std::string&) { throw ChartException("no text today"); };
    p.Show();
    p.chart.Invalidate();
    (void)p.chart.grab();
    QTest::qWait(20);
    EXPECT_EQ(said, (std::vector<std::string>{"no text today"}));
    // Once the handler mends its ways the chart draws whole again.
    p.pie->OnGetMarkText = nullptr;
    p.chart.Invalidate();
    (void)p.chart.grab();
    QTest::qWait(20);
    EXPECT_EQ(said.size(), 1u);
    EXPECT_EQ(p.pie->Angles().size(), 6u);
}

// The chart's axis label handler asked for the X text of a mark (smsXValue)
// or of a legend item (ltsXValue) mid-animation reads the values the series
// holds, and what it writes stays.
TEST(HandlersReadHeldPoints, TheAxisLabelHandlerOfAnXTextMidAnimationReadsAndWritesTheHeldValues) {
    struct Case {
        const char* name;
        bool marks;
        bool legend;
    } cases[] = {{"marks", true, false}, {"legend", false, true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TChart chart;
        chart.resize(500, 400);
        chart.SetView3D(false);
        chart.Legend().SetVisible(c.legend);
        chart.Legend().SetLegendStyle(lsValues);
        chart.Legend().SetTextStyle(ltsXValue);
        // The axes' own labels are left out: only the X texts ask.
        chart.BottomAxis().SetLabels(false);
        chart.LeftAxis().SetLabels(false);
        auto* line = chart.CreateSeries<TLineSeries>();
        line->Marks().SetVisible(c.marks);
        line->Marks().SetStyle(smsXValue);
        for (double v : {10, 20, 30, 40}) line->AddValue(v);
        chart.LeftAxis().SetManualRange(0, 50);
        chart.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&chart));
        bool during = false, wrote = false;
        std::vector<double> read;
        chart.OnGetAxisLabel = [&](TChartAxis*, TChartSeries*, int, std::string&) {
            if (!during) return;
            read.push_back(line->MandatoryList().Value(3));
            if (!wrote) {
                wrote = true;
                line->MandatoryList().SetValue(0, 11);
            }
        };
        auto* animation = new TSeriesAnimationTool();
        chart.Tools().AddTool(animation);
        animation->SetSeries(line);
        animation->SetSteps(4);
        animation->SetStepInterval(0);
        animation->OnStep = [&](TSeriesAnimationTool*, int step) {
            if (step != 2) return;
            during = true;
            chart.Invalidate();
            (void)chart.grab();
            during = false;
        };
        animation->Play();
        ASSERT_TRUE(QTest::qWaitFor([&] { return !animation->Running(); }, 5000));
        ASSERT_FALSE(read.empty());
        for (double v : read) EXPECT_EQ(v, 40);
        (void)chart.grab();
        EXPECT_EQ(HeldValues(*line), (std::vector<double>{11, 20, 30, 40}));
    }
}
