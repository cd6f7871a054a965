// What drawing a chart costs at most: every drawing ends at its deadline
// (chart/core/DrawDeadline.h), whatever the chart holds. Draws, at
// 600 x 400 as the fuzz targets and the exports draw them, the charts of
// tests/chart/BoundCharts.h (far more than a drawing can show, and many
// points of which little shows) and the generated charts of
// tests/chart/EdgeCharts.h (every series kind with its numbers at the ends
// of what it takes, flat and in 3D), and prints for each the processor and
// wall time of a drawing (median of the runs) and whether it was cut
// short, the charts of 100,000 points also with a tenth of the limit;
// then stacked bars, areas and lines of 200,000 points (and of a million)
// beside the same series unstacked and beside one fast line of
// the same points, drawn in turn (min / median / max of the runs, and the
// ratios run by run); then thousands of bar series of a few points,
// stacked and side by side, beside as many line series of the same points
// (the bars' layout is worked out once a drawing for all of them); last
// the worst of them beside the limit and beside the floor, an empty chart
// drawn in the same run.
//   bench_drawcost [runs] [--unbounded] [--stacked] [--many] [--only TEXT]
//   default 3 runs; --unbounded draws the heavy charts once more with a limit of a
//   minute, to show what they cost without the deadline; --stacked draws
//   only the stacked series and their peers, --many only the many series
//   and their peers; --only TEXT draws only the charts of the first three
//   parts whose name holds TEXT.
#include "bench/BenchTiming.h"
#include "chart/component/Chart.h"
#include "chart/core/DrawDeadline.h"
#include "chart/series/bar/BarSeries.h"
#include "chart/series/fastline/FastLineSeries.h"
#include "chart/series/line/AreaSeries.h"
#include "chart/series/line/CustomSeries.h"
#include "chart/series/line/LineSeries.h"
#include "chartexport/raster/ChartRaster.h"
#include "tests/chart/BoundCharts.h"
#include "tests/chart/EdgeCharts.h"

#include <QApplication>

#include <time.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <memory>
#include <string>
#include <vector>

using namespace cb::chart;

namespace {

int gRuns = 3;

double ProcessorSeconds() {
    timespec t{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return double(t.tv_sec) + t.tv_nsec * 1e-9;
}

struct TTimes {
    double Processor = 0, Wall = 0;  // seconds, medians
    bool CutShort = false;
};

TTimes Draw(TChart& chart) {
    std::vector<double> processor, wall;
    bool cut = false;
    for (int i = 0; i < gRuns; ++i) {
        const double p0 = ProcessorSeconds();
        const auto w0 = std::chrono::steady_clock::now();
        (void)cb::chartexport::DrawChartImage(chart, 0, 0, 600, 400);
        wall.push_back(std::chrono::duration<double>(std::chrono::steady_clock::now() - w0).count());
        processor.push_back(ProcessorSeconds() - p0);
        cut = cut || chart.LastDrawCutShort();
    }
    return {cbbench::Median(processor), cbbench::Median(wall), cut};
}

struct TWorst {
    double Processor = 0, Wall = 0;
    std::string Name;
    void Note(const std::string& name, const TTimes& t) {
        if (t.Wall > Wall) Name = name;
        Processor = std::max(Processor, t.Processor);
        Wall = std::max(Wall, t.Wall);
    }
};

void Print(const std::string& name, const TTimes& t) {
    std::printf("%-72s %8.1f ms processor %8.1f ms wall%s\n", name.c_str(), t.Processor * 1e3, t.Wall * 1e3,
                t.CutShort ? "  cut short" : "");
    std::fflush(stdout);
}

// Processor seconds of one drawing; cut notes whether it was cut short.
double DrawOnce(TChart& chart, bool& cut) {
    const double p0 = ProcessorSeconds();
    (void)cb::chartexport::DrawChartImage(chart, 0, 0, 600, 400);
    const double p = ProcessorSeconds() - p0;
    cut = cut || chart.LastDrawCutShort();
    return p;
}

double Max(const std::vector<double>& v) {
    return *std::max_element(v.begin(), v.end());
}

// min / median / max of seconds as ms, or of ratios (unit "x").
void PrintSpread(const std::string& name, const std::vector<double>& v, bool cut, const char* unit = "ms") {
    const bool ms = std::strcmp(unit, "ms") == 0;
    const double k = ms ? 1e3 : 1;
    std::printf("%-44s %9.2f / %9.2f / %9.2f %s%s\n", name.c_str(), *std::min_element(v.begin(), v.end()) * k,
                cbbench::Median(v) * k, Max(v) * k, unit, cut ? "  cut short" : "");
    std::fflush(stdout);
}

std::unique_ptr<TChart> NewChart() {
    auto chart = std::make_unique<TChart>();
    chart->resize(600, 400);
    return chart;
}

// A value of series k at point i, of both signs.
double StackedValue(int k, int i) {
    return double((i * 7 + k * 13) % 23) - 6;
}

// series x points of one kind, stacked or not.
std::unique_ptr<TChart> StackedChart(const std::string& kind, int series, int points, bool stacked) {
    auto chart = NewChart();
    chart->SetView3D(false);
    for (int k = 0; k < series; ++k) {
        TChartSeries* s;
        if (kind == "bars") {
            auto* b = chart->CreateSeries<TBarSeries>();
            b->SetMultiBar(stacked ? mbStacked : mbSide);
            s = b;
        } else if (kind == "areas") {
            auto* a = chart->CreateSeries<TAreaSeries>();
            a->SetStacked(stacked ? cssStack : cssNone);
            s = a;
        } else {
            auto* l = chart->CreateSeries<TLineSeries>();
            l->SetStacked(stacked ? cssStack100 : cssNone);
            s = l;
        }
        s->Marks().SetVisible(false);
        s->HoldUpdates();
        for (int i = 0; i < points; ++i) s->AddValue(StackedValue(k, i));
        s->ReleaseUpdates();
    }
    return chart;
}

std::unique_ptr<TChart> OneFastLine(int points) {
    auto chart = NewChart();
    auto* s = chart->CreateSeries<TFastLineSeries>();
    s->HoldUpdates();
    for (int i = 0; i < points; ++i) s->AddPoint(i, StackedValue(0, i));
    s->ReleaseUpdates();
    return chart;
}

}  // namespace

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    bool unbounded = false, stackedOnly = false, manyOnly = false;
    std::string only;
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--only") == 0 && i + 1 < argc)
            only = argv[++i];
        else if (std::strcmp(argv[i], "--unbounded") == 0)
            unbounded = true;
        else if (std::strcmp(argv[i], "--stacked") == 0)
            stackedOnly = true;
        else if (std::strcmp(argv[i], "--many") == 0)
            manyOnly = stackedOnly = true;
        else
            gRuns = std::max(1, std::atoi(argv[i]));
    }
    const double limit = std::chrono::duration<double>(DrawTimeLimit()).count();
    TWorst worst;

    auto empty = NewChart();
    const TTimes floor = Draw(*empty);
    Print("an empty chart (the floor)", floor);

    std::printf("-- charts that hold more than a drawing shows, and many points of which little shows\n");
    for (const charttest::TBoundChart& b :
         stackedOnly ? std::vector<charttest::TBoundChart>{} : charttest::BoundCharts()) {
        if (b.Name.find(only) == std::string::npos) continue;
        auto chart = NewChart();
        b.Fill(*chart, 1);
        const TTimes t = Draw(*chart);
        Print(b.Name, t);
        worst.Note(b.Name, t);
        if (unbounded && b.Heavy) {
            SetDrawTimeLimit(std::chrono::minutes(1));
            const int keep = gRuns;
            gRuns = 1;
            Print("  the same without the deadline", Draw(*chart));
            gRuns = keep;
            SetDrawTimeLimit(kDrawTimeLimit);
        }
    }

    std::printf("-- every series kind holding the ends of a double, marks at the ends of an int\n");
    for (const std::string& kind : stackedOnly ? std::vector<std::string>{} : charttest::EdgeSeriesKinds())
        for (bool view3D : {false, true}) {
            const std::string name = kind + (view3D ? ", 3D" : ", flat");
            if (name.find(only) == std::string::npos) continue;
            auto chart = NewChart();
            chart->SetView3D(view3D);
            TChartSeries* s = charttest::AddEdgeSeries(*chart, kind);
            charttest::FillWithEveryEdge(*s);
            const TTimes t = Draw(*chart);
            Print(name, t);
            worst.Note(name, t);
        }

    std::printf("-- every series kind with 100000 points, marks shown, seen through\n");
    double worstTenth = 0;
    for (const std::string& kind : stackedOnly ? std::vector<std::string>{} : charttest::EdgeSeriesKinds())
        for (bool view3D : {false, true}) {
            const std::string name = kind + " x 100000" + (view3D ? ", 3D" : ", flat");
            if (name.find(only) == std::string::npos) continue;
            auto chart = NewChart();
            chart->SetView3D(view3D);
            TChartSeries* s = charttest::AddEdgeSeries(*chart, kind);
            s->HoldUpdates();
            charttest::FillWithEdge(*s, 100000, -1, 0);
            s->ReleaseUpdates();
            s->Marks().SetVisible(true);
            s->Marks().SetTransparency(50);
            if (auto* c = dynamic_cast<TCustomSeries*>(s)) c->Pointer().SetTransparency(50);
            const TTimes t = Draw(*chart);
            Print(name, t);
            worst.Note(name, t);
            // With a tenth of the limit the deadline falls in the middle of
            // the drawing's work (the solids held back to be written last
            // too): what a drawing runs past its deadline shows apart from
            // what it draws before it.
            SetDrawTimeLimit(kDrawTimeLimit / 10);
            const TTimes tenth = Draw(*chart);
            SetDrawTimeLimit(kDrawTimeLimit);
            Print("  the same with a tenth of the limit", tenth);
            worstTenth = std::max(worstTenth, tenth.Processor);
        }
    if (worstTenth > 0)
        std::printf("   with a tenth of the limit (%.0f ms) the worst drawing took %.1f ms processor\n", limit * 1e2,
                    worstTenth * 1e3);

    // The stacked chart, its unstacked peer and the fast line are drawn in
    // turn, so that each ratio is of drawings of one moment; each figure is
    // min / median / max of the runs, the ratios taken run by run.
    std::printf("-- stacked series beside the same series unstacked and one fast line of the same points\n");
    std::printf("   (processor ms, min / median / max of %d runs; the ratios run by run)\n", gRuns);
    const struct { int Series, Points; } shapes[] = {{50, 4000}, {200, 1000}, {1000, 200}, {1000, 1000}};
    for (const auto& shape : shapes) {
        if (manyOnly || !only.empty()) break;
        const int all = shape.Series * shape.Points;
        auto line = OneFastLine(all);
        const std::string lineName = "one fast line of " + std::to_string(all) + " points";
        // Stacked lines go to 100 % (each point asks for the whole stack).
        for (const char* kind : {"bars", "areas", "lines"}) {
            const std::string shapeName =
                std::to_string(shape.Series) + " x " + std::to_string(shape.Points) + " " + kind;
            auto plain = StackedChart(kind, shape.Series, shape.Points, false);
            auto stacked = StackedChart(kind, shape.Series, shape.Points, true);
            std::vector<double> p, t, f, overPlain, overLine;
            bool plainCut = false, stackedCut = false, lineCut = false;
            for (int run = 0; run < gRuns; ++run) {
                p.push_back(DrawOnce(*plain, plainCut));
                t.push_back(DrawOnce(*stacked, stackedCut));
                f.push_back(DrawOnce(*line, lineCut));
                overPlain.push_back(t.back() / p.back());
                overLine.push_back(t.back() / f.back());
            }
            PrintSpread(shapeName + ", not stacked", p, plainCut);
            PrintSpread(shapeName + ", stacked", t, stackedCut);
            PrintSpread("  " + lineName, f, lineCut);
            PrintSpread("  stacked / unstacked", overPlain, false, "x");
            PrintSpread("  stacked / the fast line", overLine, false, "x");
            worst.Note(shapeName + ", not stacked", {Max(p), Max(p), plainCut});
            worst.Note(shapeName + ", stacked", {Max(t), Max(t), stackedCut});
            worst.Note(lineName, {Max(f), Max(f), lineCut});
        }
    }

    // Many bar series of a few points: what a drawing costs over the
    // series, beside as many lines of the same points drawn in turn.
    std::printf("-- many bar series of 4 points beside as many line series of the same points\n");
    std::printf("   (processor ms, min / median / max of %d runs; the ratios run by run)\n", gRuns);
    for (int series : {2500, 5000, 10000}) {
        if (!only.empty()) break;
        auto lines = StackedChart("lines", series, 4, false);
        const std::string linesName = "  " + std::to_string(series) + " line series";
        for (bool stacked : {true, false}) {
            const std::string name =
                std::to_string(series) + (stacked ? " stacked bar series" : " bar series side by side");
            auto bars = StackedChart("bars", series, 4, stacked);
            std::vector<double> b, l, ratio;
            bool barsCut = false, linesCut = false;
            for (int run = 0; run < gRuns; ++run) {
                b.push_back(DrawOnce(*bars, barsCut));
                l.push_back(DrawOnce(*lines, linesCut));
                ratio.push_back(b.back() / l.back());
            }
            PrintSpread(name, b, barsCut);
            PrintSpread(linesName, l, linesCut);
            PrintSpread("  bars / lines", ratio, false, "x");
            worst.Note(name, {Max(b), Max(b), barsCut});
            worst.Note(linesName, {Max(l), Max(l), linesCut});
        }
    }

    std::printf("worst drawing %.1f ms wall, %.1f ms processor (%s); the limit %.0f ms processor; the floor %.1f ms\n",
                worst.Wall * 1e3, worst.Processor * 1e3, worst.Name.c_str(), limit * 1e3, floor.Wall * 1e3);
    return 0;
}
