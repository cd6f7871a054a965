// The marks tip tool's mouse actions on a shown chart: on a move or on a
// press, leaving the event to the tools after it; the series it reads; and
// what clears the chart's hint.
#include "chart/axis/ChartAxis.h"
#include "chart/component/Chart.h"
#include "chart/series/bar/BarSeries.h"
#include "chart/tools/DrawLineTool.h"
#include "chart/tools/MarksTipTool.h"

#include <QTest>
#include <gtest/gtest.h>

#include <memory>
#include <string>

using namespace cb::chart;

namespace {

struct TipChart {
    TChart chart;
    TBarSeries* bars;
    TMarksTipTool* tips = new TMarksTipTool();
    int delay = TMarksTipTool::MouseDelay();
    TipChart() {
        TMarksTipTool::SetMouseDelay(0);
        chart.resize(600, 400);
        chart.SetView3D(false);
        bars = chart.CreateSeries<TBarSeries>();
        bars->Marks().SetVisible(false);
        for (double v : {10, 20, 30}) bars->AddValue(v);
        chart.LeftAxis().SetManualRange(0, 40);
        chart.Tools().AddTool(tips);
        tips->SetStyle(smsValue);
        chart.show();
        (void)QTest::qWaitForWindowExposed(&chart);
        (void)chart.grab();
    }
    ~TipChart() { TMarksTipTool::SetMouseDelay(delay); }
    QPoint Over(int index) { return {bars->ScreenX(index), chart.LeftAxis().PixelOfValue(5)}; }
    std::string Hint() const { return chart.toolTip().toStdString(); }
};

}  // namespace

TEST(MarksTipActions, Defaults) {
    TMarksTipTool m;
    EXPECT_EQ(m.MouseAction(), mtmMove);
    EXPECT_EQ(m.Style(), smsLabel);
    EXPECT_EQ(m.Series(), nullptr);
    EXPECT_FALSE(m.OnGetText);
    EXPECT_EQ(m.DescriptionText(), "Mark Tips");
    EXPECT_EQ(m.EditorClassName(), "TMarksTipToolEdit");
}

// On a press the hint comes with the press, not with moves, and the press
// goes on to the next tool (a draw line tool starts a line there).
TEST(MarksTipActions, OnAPressTheEventGoesOn) {
    TipChart t;
    auto* lines = new TDrawLineTool();
    t.chart.Tools().AddTool(lines);
    t.tips->SetMouseAction(mtmClick);
    QTest::mouseMove(&t.chart, t.Over(2));
    EXPECT_EQ(t.Hint(), "");
    QTest::mousePress(&t.chart, Qt::LeftButton, {}, t.Over(2));
    EXPECT_EQ(t.Hint(), "30");
    EXPECT_TRUE(lines->Drawing());
    QTest::mouseRelease(&t.chart, Qt::LeftButton, {}, t.Over(2));
    // On a move, the move goes on too: the draw line tool's line follows.
    t.tips->SetMouseAction(mtmMove);
    EXPECT_EQ(t.Hint(), "") << "a new action clears the hint";
    QTest::mousePress(&t.chart, Qt::LeftButton, {}, {40, 40});
    QTest::mouseMove(&t.chart, t.Over(1));
    EXPECT_EQ(t.Hint(), "20");
    QTest::mouseRelease(&t.chart, Qt::LeftButton, {}, t.Over(1));
    EXPECT_EQ(lines->Lines().Count(), 1);
}

// Bound to a series the tool reads only that one; switched off it clears
// the hint and shows none.
TEST(MarksTipActions, ItsSeriesOnlyAndSwitchedOff) {
    TipChart t;
    auto* other = t.chart.CreateSeries<TBarSeries>();
    other->Marks().SetVisible(false);
    for (double v : {15, 25, 35}) other->AddValue(v);
    (void)t.chart.grab();
    const QPoint first{t.bars->ScreenX(1), t.chart.LeftAxis().PixelOfValue(5)};
    const QPoint second{other->ScreenX(1), t.chart.LeftAxis().PixelOfValue(5)};
    // Without a series: either series.
    QTest::mouseMove(&t.chart, first);
    EXPECT_EQ(t.Hint(), "20");
    QTest::mouseMove(&t.chart, second);
    EXPECT_EQ(t.Hint(), "25");
    // Bound to the second one: over the first there is no point.
    t.tips->SetSeries(other);
    QTest::mouseMove(&t.chart, first);
    EXPECT_EQ(t.Hint(), "");
    QTest::mouseMove(&t.chart, second);
    EXPECT_EQ(t.Hint(), "25");
    t.tips->SetActive(false);
    EXPECT_EQ(t.Hint(), "");
    QTest::mouseMove(&t.chart, first);
    QTest::mouseMove(&t.chart, second);
    EXPECT_EQ(t.Hint(), "");
}

// A tip tool bound to the series of another chart shows its tips on that
// chart; over empty space it leaves that chart's hint to the tip tool the
// chart has of its own.
TEST(MarksTipActions, TheHintOfAnotherChartIsLeftToItsOwnTipTool) {
    TipChart shown, other;
    other.tips->SetSeries(nullptr);
    shown.tips->SetSeries(other.bars);
    QTest::mouseMove(&shown.chart, other.Over(2));
    EXPECT_EQ(other.Hint(), "30");
    EXPECT_EQ(shown.Hint(), "");
    QTest::mouseMove(&shown.chart, {5, 5});
    EXPECT_EQ(other.Hint(), "30") << "left to the other chart's own tip tool";
    // Without one there, the hint goes.
    delete other.tips;
    QTest::mouseMove(&shown.chart, other.Over(1));
    EXPECT_EQ(other.Hint(), "20");
    QTest::mouseMove(&shown.chart, {5, 5});
    EXPECT_EQ(other.Hint(), "");
}

// The same text again shows nothing anew: only a new text starts the pause.
TEST(MarksTipActions, TheSameTextAgainStartsNoNewPause) {
    TipChart t;
    TMarksTipTool::SetMouseDelay(500);
    QTest::mouseMove(&t.chart, t.Over(2));
    EXPECT_TRUE(t.tips->TipPending());
    EXPECT_TRUE(QTest::qWaitFor([&] { return !t.tips->TipPending(); }, 3000));
    QTest::mouseMove(&t.chart, t.Over(2) + QPoint(1, -2));
    EXPECT_EQ(t.Hint(), "30");
    EXPECT_FALSE(t.tips->TipPending());
    QTest::mouseMove(&t.chart, t.Over(1));
    EXPECT_EQ(t.Hint(), "20");
    EXPECT_TRUE(t.tips->TipPending());
}

// A text handler that frees the chart of the tool's series (a chart other
// than the tool's own) ends the tip there: nothing of that chart is read.
TEST(MarksTipActions, ATextHandlerThatFreesTheSeriesChart) {
    TipChart shown;
    auto other = std::make_unique<TipChart>();
    other->tips->SetSeries(nullptr);
    shown.tips->SetSeries(other->bars);
    const QPoint over = other->Over(2);
    shown.tips->OnGetText = [&](TMarksTipTool*, std::string& text) {
        text = "gone";
        other.reset();
    };
    QTest::mouseMove(&shown.chart, over);
    EXPECT_EQ(other, nullptr);
    EXPECT_EQ(shown.tips->Series(), nullptr);
    EXPECT_EQ(shown.Hint(), "");
}
