// Passes over a chart's data that once ran per point or per exchange:
// - a pie of 2,000 points (and of 10,000, 80,000 and 320,000) in random
//   order sorted by its paint, with a line series fed from it, beside the
//   same pie without the fed series (the paint sorts once and tells the fed
//   series once, which takes the points in its own order in one sort);
//   "cut_short" says whether the drawing ran out of time;
// - a click off the points of 1,000 stacked lines of 200 points (and of
//   10,000: the cost follows the lines), beside the same click on as many
//   plain lines, and the same click after a change of one value (the stack
//   bases are worked out again once).
// The clicks are real mouse events on a shown chart with a click handler,
// so that every series is hit-tested.
#include "bench/QtBenchMain.h"
#include "chart/component/Chart.h"
#include "chart/core/DrawDeadline.h"
#include "chart/series/line/LineSeries.h"
#include "chart/series/pie/PieSeries.h"
#include "platform/gfx/Bitmap.h"

#include <QApplication>
#include <QMouseEvent>
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <memory>
#include <numeric>
#include <random>
#include <vector>

using namespace cb::chart;

namespace {

void SortedPie(benchmark::State& state, bool fed) {
    const int points = int(state.range(0));
    std::mt19937 random(7);
    bool cut = false;
    for (auto _ : state) {
        state.PauseTiming();
        auto chart = std::make_unique<TChart>();
        chart->resize(800, 600);
        chart->SetView3D(false);
        auto* pie = chart->CreateSeries<TPieSeries>();
        pie->Marks().SetVisible(false);
        std::vector<int> values(static_cast<std::size_t>(points));
        std::iota(values.begin(), values.end(), 1);
        std::shuffle(values.begin(), values.end(), random);
        for (int v : values) pie->AddValue(v);
        if (fed) chart->CreateSeries<TLineSeries>()->SetDataSource(pie);
        pie->PieValues().SetOrder(loAscending);
        state.ResumeTiming();
        auto bitmap = chart->DrawToBitmap(clWhite, chart->PanelRect());
        benchmark::DoNotOptimize(bitmap.get());
        cut = cut || chart->LastDrawCutShort();
    }
    state.counters["cut_short"] = cut ? 1 : 0;
}

void BM_SortedPie(benchmark::State& state) {
    SortedPie(state, false);
}
void BM_SortedPieWithFedSeries(benchmark::State& state) {
    SortedPie(state, true);
}

constexpr int kLinePoints = 200;

struct ManyLines {
    TChart chart;
    std::vector<TLineSeries*> lines;
    ManyLines(int count, bool stacked) {
        chart.resize(1280, 800);
        chart.SetView3D(false);
        chart.Legend().SetVisible(false);
        for (int k = 0; k < count; ++k) {
            auto* s = chart.CreateSeries<TLineSeries>();
            s->Marks().SetVisible(false);
            for (int i = 0; i < kLinePoints; ++i) s->AddValue(1 + (i * 7 + k * 3) % 11);
            if (stacked) s->SetStacked(cssStack);
            lines.push_back(s);
        }
        chart.OnClickSeries = [](TCustomChart*, TChartSeries*, int, TPlotMouseButton, unsigned, int, int) {};
        chart.show();
        // Drawn whole once, so that every series has its visible points.
        SetDrawTimeLimit(std::chrono::seconds(120));
        (void)chart.grab();
        SetDrawTimeLimit(kDrawTimeLimit);
    }
    // A click in the chart's top left corner, off every point.
    void Click() {
        const TRect& r = chart.ChartRect();
        const QPointF p(r.Left + 2, r.Top + 2);
        QMouseEvent press(QEvent::MouseButtonPress, p, chart.mapToGlobal(p), Qt::LeftButton, Qt::LeftButton,
                          Qt::NoModifier);
        QApplication::sendEvent(&chart, &press);
        QMouseEvent release(QEvent::MouseButtonRelease, p, chart.mapToGlobal(p), Qt::LeftButton, Qt::NoButton,
                            Qt::NoModifier);
        QApplication::sendEvent(&chart, &release);
    }
};

void Click(benchmark::State& state, bool stacked, bool change) {
    const int count = int(state.range(0));
    ManyLines m(count, stacked);
    int n = 0;
    for (auto _ : state) {
        if (change) m.lines[std::size_t(n % count)]->MandatoryList().SetValue(n % kLinePoints, 1 + n % 5);
        ++n;
        m.Click();
    }
    state.counters["visible_series"] =
        double(std::count_if(m.lines.begin(), m.lines.end(), [](TLineSeries* s) { return s->LastVisible() >= 0; }));
}

void BM_ClickOnPlainLines(benchmark::State& state) {
    Click(state, false, false);
}
void BM_ClickOnStackedLines(benchmark::State& state) {
    Click(state, true, false);
}
void BM_ClickOnPlainLinesAfterAChange(benchmark::State& state) {
    Click(state, false, true);
}
void BM_ClickOnStackedLinesAfterAChange(benchmark::State& state) {
    Click(state, true, true);
}

}  // namespace

BENCHMARK(BM_SortedPie)->Arg(2000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SortedPieWithFedSeries)->Arg(2000)->Unit(benchmark::kMillisecond);
// The large pies once each, the fed one beside its peer.
BENCHMARK(BM_SortedPie)->Arg(10000)->Arg(80000)->Arg(320000)->Iterations(1)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SortedPieWithFedSeries)->Arg(10000)->Arg(80000)->Arg(320000)->Iterations(1)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ClickOnPlainLines)->Arg(1000)->Arg(10000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ClickOnStackedLines)->Arg(1000)->Arg(10000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ClickOnPlainLinesAfterAChange)->Arg(1000)->Arg(10000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ClickOnStackedLinesAfterAChange)->Arg(1000)->Arg(10000)->Unit(benchmark::kMillisecond);

int main(int argc, char** argv) {
    return cbbench::RunWithQApplication(argc, argv);
}
