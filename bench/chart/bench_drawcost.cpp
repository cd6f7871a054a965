// What the elements of a chart cost to draw at 600 x 400, the figures the
// draw cost model (chart/component/DrawCost.h) is made from: for each kind
// of element that a chart draws once per point or per label (pointers,
// marks, bars, axis labels, legend items) and each effect (seen through,
// gradient, 3D, shadow), a chart of n such elements of a given size is
// drawn as the fuzz targets and the export draw it, and the time of an
// element is its chart's time less that of the same chart without them.
// Prints, per case: the pixels of one element, the model's figure for it
// and the measured one (min / median / max of the runs, processor time, in
// microseconds), so that the model is seen beside what it models.
//   bench_drawcost [runs [group [case]]]   default 5 runs of every case; a
//   group (pointers, marks, foot, bars, labels, legend, points) alone, its cases whose
//   name holds case
#include "bench/BenchTiming.h"
#include "chart/component/Chart.h"
#include "chart/component/DrawCost.h"
#include "chart/series/bar/BarSeries.h"
#include "chart/series/line/PointSeries.h"
#include "chart/series/pie/PieSeries.h"
#include "chartexport/raster/ChartRaster.h"

#include <QApplication>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <memory>
#include <string>
#include <vector>

using namespace cb::chart;

namespace {

int gRuns = 5;
std::string gOnlyCase;  // a case runs only when its name holds this

struct TFigures {
    double Min = 0, Median = 0, Max = 0;
};

// Processor time of drawing the chart, per draw, in microseconds.
TFigures DrawTimes(TChart& chart) {
    (void)cb::chartexport::DrawChartImage(chart, 0, 0, 600, 400);  // warm: fonts, glyphs, layout
    std::vector<double> us;
    for (int i = 0; i < gRuns; ++i)
        us.push_back(cbbench::CpuSeconds([&] { (void)cb::chartexport::DrawChartImage(chart, 0, 0, 600, 400); }) * 1e6);
    std::sort(us.begin(), us.end());
    return {us.front(), cbbench::Median(us), us.back()};
}

std::unique_ptr<TChart> NewChart(bool view3D) {
    auto chart = std::make_unique<TChart>();
    chart->resize(600, 400);
    chart->SetView3D(view3D);
    chart->Legend().SetVisible(false);
    return chart;
}

// One case: the chart with n elements against the same chart with none;
// prints the cost of one element, measured and modelled.
void Case(const std::string& what, int n, bool view3D, const std::function<void(TChart&, int)>& fill) {
    if (what.find(gOnlyCase) == std::string::npos) return;
    auto with = NewChart(view3D), without = NewChart(view3D);
    fill(*with, n);
    fill(*without, 0);
    const TFigures a = DrawTimes(*with), b = DrawTimes(*without);
    const double modelled = (ChartDrawCost(*with).Total() - ChartDrawCost(*without).Total()) / 1000.0 / n;
    if (std::getenv("CB_BENCH_ITEMS"))
        for (const TDrawCostItem& i : ChartDrawCost(*with).Items)
            std::printf("  %s: %lld %s, %.2f us each\n", i.Element.c_str(), (long long)i.Count, i.Look.c_str(),
                        i.Each / 1000);
    std::printf("%-44s n=%5d  model %9.2f us  measured %9.2f / %9.2f / %9.2f us per element\n", what.c_str(), n,
                modelled, (a.Min - b.Median) / n, (a.Median - b.Median) / n, (a.Max - b.Median) / n);
    std::fflush(stdout);
}

void Points(TChart& chart, int n, const std::function<void(TPointSeries&)>& style) {
    auto* s = chart.CreateSeries<TPointSeries>();
    s->Marks().SetVisible(false);
    style(*s);
    for (int i = 0; i < n; ++i) s->AddPoint(i, 100 + 50 * std::sin(i * 0.1));
    // The axes as with many points, so the chart without them lays out alike.
    chart.BottomAxis().SetManualRange(0, 2000);
    chart.LeftAxis().SetManualRange(0, 200);
}

void Pointers() {
    struct Effect {
        const char* name;
        bool view3D;
        std::function<void(TSeriesPointer&)> set;
    } effects[] = {
        {"flat", false, [](TSeriesPointer&) {}},
        {"seen through", false, [](TSeriesPointer& p) { p.SetTransparency(50); }},
        {"gradient", false, [](TSeriesPointer& p) { p.Gradient().SetVisible(true); }},
        {"3D", true, [](TSeriesPointer&) {}},
        {"3D seen through", true, [](TSeriesPointer& p) { p.SetTransparency(50); }},
        {"3D gradient", true, [](TSeriesPointer& p) { p.Gradient().SetVisible(true); }},
        {"circle", false, [](TSeriesPointer& p) { p.SetStyle(psCircle); }},
    };
    for (const Effect& e : effects)
        for (int half : {1, 4, 16, 64, 300}) {
            const int n = half >= 64 ? 100 : 2000;
            Case("pointer " + std::to_string(2 * half + 1) + " px, " + e.name, n, e.view3D, [&](TChart& c, int k) {
                Points(c, k, [&](TPointSeries& s) {
                    s.Pointer().SetHorizSize(half);
                    s.Pointer().SetVertSize(half);
                    s.Pointer().SetInflateMargins(false);
                    e.set(s.Pointer());
                });
            });
        }
}

void Marks() {
    struct Effect {
        const char* name;
        std::function<void(TSeriesMarks&)> set;
    } effects[] = {
        {"box", [](TSeriesMarks&) {}},
        {"no box", [](TSeriesMarks& m) { m.SetTransparent(true); }},
        {"no shadow", [](TSeriesMarks& m) { m.Shadow().SetHorizSize(0), m.Shadow().SetVertSize(0); }},
        {"seen through", [](TSeriesMarks& m) { m.SetTransparency(50); }},
        {"gradient", [](TSeriesMarks& m) { m.Gradient().SetVisible(true); }},
        {"shadow 20", [](TSeriesMarks& m) { m.Shadow().SetHorizSize(20), m.Shadow().SetVertSize(20); }},
        {"shadow 20 sharp",
         [](TSeriesMarks& m) { m.Shadow().SetHorizSize(20), m.Shadow().SetVertSize(20), m.Shadow().SetSmooth(false); }},
        {"shadow 20 seen through",
         [](TSeriesMarks& m) {
             m.Shadow().SetHorizSize(20), m.Shadow().SetVertSize(20), m.Shadow().SetTransparency(50);
         }},
    };
    for (const Effect& e : effects)
        for (int height : {11, 40, 100, 160, 250, 400, 600, 1000}) {
            const int n = height >= 160 ? 40 : height >= 100 ? 200 : 1000;
            Case("mark of " + std::to_string(height) + " px text, " + e.name, n, false, [&](TChart& c, int k) {
                Points(c, k, [&](TPointSeries& s) {
                    s.Pointer().SetVisible(false);
                    s.Marks().SetVisible(true);
                    s.Marks().SetStyle(smsValue);
                    s.Marks().Font().SetHeight(-height);
                    e.set(s.Marks());
                });
            });
        }
}

// Marks of points along the foot of the chart, so that a tall text stands
// over the whole chart: the most of a large text the chart shows.
void MarksAtTheFoot() {
    struct Effect {
        const char* name;
        std::function<void(TSeriesMarks&)> set;
    } effects[] = {
        {"no box", [](TSeriesMarks& m) { m.SetTransparent(true); }},
        {"box", [](TSeriesMarks&) {}},
        {"seen through", [](TSeriesMarks& m) { m.SetTransparency(50); }},
        {"gradient text", [](TSeriesMarks& m) { m.Font().Gradient().SetVisible(true); }},
        {"outlined text", [](TSeriesMarks& m) { m.Font().OutLine().SetVisible(true); }},
        {"30 characters", [](TSeriesMarks& m) { m.SetStyle(smsLabel); }},
        {"30 characters, gradient text",
         [](TSeriesMarks& m) {
             m.SetStyle(smsLabel);
             m.Font().Gradient().SetVisible(true);
         }},
    };
    for (const Effect& e : effects)
        for (int height : {11, 40, 64, 100, 160, 250, 400, 600, 1000}) {
            const int n = 40;
            Case("mark at the foot of " + std::to_string(height) + " px text, " + e.name, n, false,
                 [&](TChart& c, int k) {
                     auto* s = c.CreateSeries<TPointSeries>();
                     s->Pointer().SetVisible(false);
                     s->Marks().SetVisible(true);
                     s->Marks().SetStyle(smsValue);
                     s->Marks().Font().SetHeight(-height);
                     e.set(s->Marks());
                     for (int i = 0; i < k; ++i) s->AddPoint(i * 50, 0.123456, "a label of thirty characters..");
                     c.BottomAxis().SetManualRange(0, 2000);
                     c.LeftAxis().SetManualRange(0, 200);
                 });
        }
}

void Bars() {
    struct Effect {
        const char* name;
        bool view3D;
        std::function<void(TBarSeries&)> set;
    } effects[] = {
        {"flat", false, [](TBarSeries&) {}},
        {"seen through", false, [](TBarSeries& b) { b.SetTransparency(50); }},
        {"gradient", false, [](TBarSeries& b) { b.SetBarStyle(bsRectGradient); }},
        {"3D", true, [](TBarSeries&) {}},
        {"cylinder 3D", true, [](TBarSeries& b) { b.SetBarStyle(bsCilinder); }},
    };
    for (const Effect& e : effects)
        for (int width : {2, 20, 200, 2000}) {
            const int n = width >= 200 ? 50 : 500;
            Case("bar " + std::to_string(width) + " px wide, " + e.name, n, e.view3D, [&](TChart& c, int k) {
                auto* b = c.CreateSeries<TBarSeries>();
                b->Marks().SetVisible(false);
                b->SetCustomBarSize(width);
                e.set(*b);
                for (int i = 0; i < k; ++i) b->AddValue(100 + 50 * std::sin(i * 0.1));
                c.BottomAxis().SetManualRange(-1, 500);
                c.LeftAxis().SetManualRange(0, 200);
            });
        }
}

void AxisLabels() {
    for (int height : {11, 40, 100, 160, 250, 400, 600, 1000})
        for (int transparency : {-1, 0, 50}) {
            const int n = height >= 100 ? 40 : 400;
            const char* look = transparency < 0 ? "" : transparency == 0 ? ", box" : ", seen through box";
            Case("axis label of " + std::to_string(height) + " px text" + look, n, false, [&](TChart& c, int k) {
                Points(c, 0, [](TPointSeries&) {});
                TChartAxis& a = c.LeftAxis();
                a.LabelsFont().SetHeight(-height);
                for (int i = 0; i < k; ++i) {
                    TAxisItem* item = a.Items().AddLabel(i * 0.5, std::to_string(i));
                    item->SetTransparent(transparency < 0);
                    item->SetTransparency(std::max(0, transparency));
                    item->Font().SetHeight(-height);
                }
                if (k == 0) a.Items().AddLabel(0, "0");
            });
        }
}

void SeriesPoints() {
    struct Kind {
        const char* name;
        bool view3D;
        std::function<void(TChart&, int)> fill;
    } kinds[] = {
        {"line point", false,
         [](TChart& c, int k) {
             Points(c, k, [](TPointSeries& s) {
                 s.Pointer().SetVisible(false);
                 s.SetDrawLine(true);
             });
         }},
        {"area point", false,
         [](TChart& c, int k) {
             Points(c, k, [](TPointSeries& s) {
                 s.Pointer().SetVisible(false);
                 s.SetDrawArea(true);
             });
         }},
        {"area point seen through", false,
         [](TChart& c, int k) {
             Points(c, k, [](TPointSeries& s) {
                 s.Pointer().SetVisible(false);
                 s.SetDrawArea(true);
                 s.SetTransparency(50);
             });
         }},
        {"pie slice", false,
         [](TChart& c, int k) {
             auto* p = c.CreateSeries<TPieSeries>();
             p->Marks().SetVisible(false);
             for (int i = 0; i < std::max(k, 1); ++i) p->AddValue(1 + i % 7);
         }},
        {"pie slice, gradient", false,
         [](TChart& c, int k) {
             auto* p = c.CreateSeries<TPieSeries>();
             p->Marks().SetVisible(false);
             p->Gradient().SetVisible(true);
             for (int i = 0; i < std::max(k, 1); ++i) p->AddValue(1 + i % 7);
         }},
        {"pie slice 3D", true,
         [](TChart& c, int k) {
             auto* p = c.CreateSeries<TPieSeries>();
             p->Marks().SetVisible(false);
             for (int i = 0; i < std::max(k, 1); ++i) p->AddValue(1 + i % 7);
         }},
    };
    for (const Kind& k : kinds)
        for (int n : {100, 1000}) Case(k.name, n, k.view3D, k.fill);
}

void LegendItems() {
    for (int height : {11, 40, 160})
        Case("legend item of " + std::to_string(height) + " px text", 60, false, [&](TChart& c, int k) {
            c.Legend().SetVisible(true);
            c.Legend().Font().SetHeight(-height);
            auto* s = c.CreateSeries<TPointSeries>();
            s->SetColorEachPoint(true);
            for (int i = 0; i < k; ++i) s->AddPoint(i, i, "item " + std::to_string(i));
            if (k == 0) s->AddPoint(0, 0, "item 0");
        });
}

}  // namespace

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    if (argc > 1) gRuns = std::max(1, std::atoi(argv[1]));
    const std::string only = argc > 2 ? argv[2] : "";
    if (argc > 3) gOnlyCase = argv[3];
    if (only.empty() || only == "pointers") Pointers();
    if (only.empty() || only == "marks") Marks();
    if (only.empty() || only == "foot") MarksAtTheFoot();
    if (only.empty() || only == "bars") Bars();
    if (only.empty() || only == "labels") AxisLabels();
    if (only.empty() || only == "legend") LegendItems();
    if (only.empty() || only == "points") SeriesPoints();
    return 0;
}
