// Series benchmarks on a 1920 x 1080 image: line charts of 10 series x
// 1,000 points in 2D and 3D (with pointers), stacked areas, a fast line of
// 100,000 points, pies of 100 slices flat and in 3D, and pyramids of 20
// and of 100,000 slices.
#include "bench/QtBenchMain.h"
#include "chart/component/AxisPanel.h"
#include "chart/core/DrawDeadline.h"
#include "chart/series/fastline/FastLineSeries.h"
#include "chart/series/line/AreaSeries.h"
#include "chart/series/line/LineSeries.h"
#include "chart/series/pie/PieSeries.h"
#include "chart/series/pyramid/PyramidSeries.h"

#include "platform/gfx/Bitmap.h"

#include <QApplication>
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdlib>

using namespace cb::chart;

namespace {

// Gives a wave between 50 and 150 around 100, advancing 0.05 radians per point, so 1,000 points
// span about eight periods; s shifts the phase so the ten series do not overlap (i = 0, s = 0
// gives 100).
double Wave(int i, int s) {
    return 100 + 50 * std::sin(i * 0.05 + s);
}

// The chart and the bitmap are sized alike before the timed loop, so only the drawing is timed; it
// goes straight onto the bitmap's canvas, and ClobberMemory keeps the compiler from dropping that
// drawing's writes.
void Run(benchmark::State& state, TCustomAxisPanel& chart) {
    chart.resize(1920, 1080);
    cb::gfx::TBitmap target(1920, 1080);
    for (auto _ : state) {
        chart.DrawUnbuffered(&target.Canvas(), chart.PanelRect());
        benchmark::ClobberMemory();
    }
}

// Builds ten series of type T, with 1,000 points each, hidden marks and a 3-pixel pen, and
// pointers only when asked for; then it times their drawing through Run.
template <class T>
void Lines(benchmark::State& state, bool is3D, bool pointers, TCustomSeriesStack stack) {
    TAxisPanel chart;
    chart.SetView3D(is3D);
    for (int s = 0; s < 10; ++s) {
        auto* line = chart.CreateSeries<T>();
        line->Marks().SetVisible(false);
        line->LinePen().SetWidth(3);
        if (pointers) line->Pointer().Show();
        for (int i = 0; i < 1000; ++i) line->AddValue(Wave(i, s));
    }
    // The stacking mode is set through the first series only, reached by a cast to TCustomSeries.
    static_cast<TCustomSeries*>(chart.SeriesAt(0))->SetStacked(stack);
    Run(state, chart);
}

// The two line cases differ only in the 3D view and both show pointers; the stacked areas case
// draws no pointers.
void BM_Lines2D(benchmark::State& state) {
    Lines<TLineSeries>(state, false, true, cssNone);
}
void BM_Lines3D(benchmark::State& state) {
    Lines<TLineSeries>(state, true, true, cssNone);
}
void BM_StackedAreas2D(benchmark::State& state) {
    Lines<TAreaSeries>(state, false, false, cssStack);
}

// state.range(0) picks whether every point is drawn (1) or not (0); both arguments are registered
// below.
void BM_FastLine100k(benchmark::State& state) {
    TAxisPanel chart;
    chart.SetView3D(false);
    auto* line = chart.CreateSeries<TFastLineSeries>();
    line->Marks().SetVisible(false);
    line->SetDrawAllPoints(state.range(0) != 0);
    // Adding i % 7 puts a ripple of 0 to 6 on the wave, so neighbouring points differ.
    for (int i = 0; i < 100000; ++i) line->AddValue(Wave(i, 0) + (i % 7));
    Run(state, chart);
}

// Builds a pie of 100 slices; the 3D view gets a 40 percent donut hole, the flat pie none.
void Pie(benchmark::State& state, bool is3D) {
    TAxisPanel chart;
    chart.SetView3D(is3D);
    auto* pie = chart.CreateSeries<TPieSeries>();
    pie->SetDonutHolePercent(is3D ? 40 : 0);
    // Because 37 and 100 share no factor, i from 0 to 99 gives every value from 1 to 100 exactly
    // once, in scrambled order (i = 1 gives 38, i = 3 gives 12).
    for (int i = 0; i < 100; ++i) pie->AddValue(1 + (i * 37) % 100, "Slice " + std::to_string(i), clDefault);
    Run(state, chart);
}

void BM_Pie2D(benchmark::State& state) {
    Pie(state, false);
}
void BM_Donut3D(benchmark::State& state) {
    Pie(state, true);
}

void BM_Pyramid3D(benchmark::State& state) {
    TAxisPanel chart;
    chart.SetView3D(true);
    auto* p = chart.CreateSeries<TPyramidSeries>();
    p->Marks().SetVisible(false);
    // The 20 slices take the values 10 to 29.
    for (int i = 0; i < 20; ++i) p->AddValue(10 + i);
    Run(state, chart);
}

// A pyramid of 100,000 slices, as many as a screen drawing ends within its
// limit for: the whole drawing is timed (the limit is lifted) and the
// counter says whether the screen's limit would have cut it short.
void BM_Pyramid100k(benchmark::State& state) {
    TAxisPanel chart;
    chart.SetView3D(state.range(0) != 0);
    auto* p = chart.CreateSeries<TPyramidSeries>();
    p->Marks().SetVisible(false);
    // Slice values cycle through 1 to 13.
    for (int i = 0; i < 100000; ++i) p->AddValue(1 + i % 13);
    // The limit is raised to ten minutes for the timed loop and set back to kDrawTimeLimit after
    // it.
    SetDrawTimeLimit(std::chrono::minutes(10));
    chart.resize(1920, 1080);
    cb::gfx::TBitmap target(1920, 1080);
    double longest = 0;
    for (auto _ : state) {
        const auto start = std::chrono::steady_clock::now();
        chart.DrawUnbuffered(&target.Canvas(), chart.PanelRect());
        // Keeps the slowest single drawing in seconds, which is compared with the screen limit in
        // the same unit; the counter is then 1 or 0.
        longest = std::max(longest, std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
        benchmark::ClobberMemory();
    }
    SetDrawTimeLimit(kDrawTimeLimit);
    state.counters["over_screen_limit"] = longest > std::chrono::duration<double>(kDrawTimeLimit).count();
}

}  // namespace

BENCHMARK(BM_Lines2D)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Lines3D)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_StackedAreas2D)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_FastLine100k)->Arg(1)->Arg(0)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Pie2D)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Donut3D)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Pyramid3D)->Unit(benchmark::kMillisecond);
// Arg(0) is the flat pyramid, Arg(1) the 3D one.
BENCHMARK(BM_Pyramid100k)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

int main(int argc, char** argv) {
    return cbbench::RunWithQApplication(argc, argv);
}
