// What the numbers of a stored chart can ask of its drawing: a chart of
// 600 x 400 (bars with marks, a line with points, an area, a legend, a
// title, every axis with minor ticks and a minor grid, a custom label and
// a drawn line) is read from its native file with one stored number at one
// end of its range (each of them in turn, as the file's bounds list them)
// and drawn. Prints the chart as it is (the floor) and the slowest ends,
// each as min / median / max of 5 drawings, with the machine's load.
#include "chart/component/Chart.h"
#include "chart/component/StandardSeries.h"
#include "chart/component/StandardTools.h"
#include "chart/series/bar/BarSeries.h"
#include "chart/series/line/AreaSeries.h"
#include "chart/series/line/LineSeries.h"
#include "chart/tools/DrawLineTool.h"
#include "chartexport/native/FileObject.h"
#include "chartexport/native/NativeChartFile.h"
#include "chartexport/native/PropertyIO.h"
#include "chartexport/raster/ChartRaster.h"

#include <QApplication>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <fstream>
#include <string>
#include <vector>

using namespace cb::chart;
using namespace cb::chartexport;

namespace {

void BuildChart(TChart& chart) {
    chart.resize(600, 400);
    chart.Title().SetCaption("Revenue by city");
    for (TChartAxis* a : {&chart.BottomAxis(), &chart.LeftAxis(), &chart.TopAxis(), &chart.RightAxis()}) {
        a->MinorTicks().SetVisible(true);
        a->MinorGrid().SetVisible(true);
    }
    chart.LeftAxis().Items().AddLabel(250, "quarter");
    chart.LeftAxis().Items().AddLabel(500, "half");
    auto* bars = chart.CreateSeries<TBarSeries>();
    bars->SetName("Bars");
    bars->Marks().SetVisible(true);
    auto* line = chart.CreateSeries<TLineSeries>();
    line->SetName("Line");
    line->Pointer().SetVisible(true);
    auto* area = chart.CreateSeries<TAreaSeries>();
    area->SetName("Area");
    for (int i = 0; i < 12; ++i) {
        bars->AddValue(100 + (i * 97) % 800, "City " + std::to_string(i));
        line->AddValue(200 + (i * 53) % 600);
        area->AddValue(50 + (i * 31) % 300);
    }
    auto* lines = new TDrawLineTool();
    chart.Tools().AddTool(lines);
    lines->SetName("Lines");
    lines->Lines().Add(1, 100, 8, 700);
}

struct TFigures {
    double Min, Median, Max;
};

TFigures Draw(TChart& chart, int runs = 5) {
    std::vector<double> ms;
    for (int i = 0; i < runs; ++i) {
        const auto t0 = std::chrono::steady_clock::now();
        (void)DrawChartImage(chart, 0, 0, 600, 400);
        ms.push_back(std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0).count());
    }
    std::sort(ms.begin(), ms.end());
    return {ms.front(), ms[ms.size() / 2], ms.back()};
}

TFileObject& ObjectAt(TFileObject& root, const std::vector<std::size_t>& path) {
    TFileObject* o = &root;
    for (std::size_t i : path) o = &o->Children.at(i);
    return *o;
}

std::string Load() {
    std::ifstream in("/proc/loadavg");
    std::string a, b, c;
    in >> a >> b >> c;
    return a + " " + b + " " + c;
}

}  // namespace

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    RegisterStandardSeriesTypes();
    RegisterStandardToolTypes();
    TChart chart;
    BuildChart(chart);
    const std::vector<TStoredObjectBounds> table = StoredChartBounds(chart);
    const TFileObject all = StoreChartObjects(chart, true, true);

    std::printf("load average %s\n", Load().c_str());
    const TFigures floor = Draw(chart, 9);
    std::printf("%-58s %8.1f / %8.1f / %8.1f ms\n", "the chart as it is (floor)", floor.Min, floor.Median, floor.Max);

    struct TEnd {
        std::string Name;
        TFigures Figures;
    };
    std::vector<TEnd> ends;
    int numbers = 0, refused = 0;
    for (const TStoredObjectBounds& object : table)
        for (const TStoredBound& b : object.Bounds) {
            if (b.Kind == TStoredBound::bkColor) continue;
            ++numbers;
            for (double v : {b.Low, b.High}) {
                TFileObject file = all;
                TFileObject& o = ObjectAt(file, object.Path);
                TFileValue value = b.Kind == TStoredBound::bkReal ? TFileValue::Of(v) : TFileValue::Of(std::int64_t(v));
                if (b.List)
                    value = TFileValue::Of(std::vector<std::int64_t>(b.Name == "Bounds" ? 4 : 1, std::int64_t(v)));
                bool set = false;
                for (TFileProperty& p : o.Properties)
                    if (p.Name == b.Name) p.Value = value, set = true;
                if (!set) o.Properties.push_back({b.Name, value});
                TChart probe;
                probe.resize(600, 400);
                try {
                    LoadChartObjects(probe, file);
                } catch (const std::exception&) {
                    ++refused;  // an end the other settings of this chart do not allow
                    continue;
                }
                (void)DrawChartImage(probe, 0, 0, 600, 400);  // once to warm up
                const std::string where =
                    (o.Name.empty() ? o.ClassName : o.Name) + " " + b.Name + " = " +
                    (b.Kind == TStoredBound::bkReal ? std::to_string(v) : std::to_string(std::int64_t(v)));
                ends.push_back({where, Draw(probe)});
            }
        }
    std::sort(ends.begin(), ends.end(),
              [](const TEnd& a, const TEnd& b) { return a.Figures.Median > b.Figures.Median; });
    std::printf("%d stored numbers, %zu ends drawn (%d ends this chart refuses with its other settings)\n", numbers,
                ends.size(), refused);
    for (std::size_t i = 0; i < std::min<std::size_t>(ends.size(), 12); ++i)
        std::printf("%-58s %8.1f / %8.1f / %8.1f ms  %5.1f x floor\n", ends[i].Name.c_str(), ends[i].Figures.Min,
                    ends[i].Figures.Median, ends[i].Figures.Max, ends[i].Figures.Median / floor.Median);
    std::printf("load average %s\n", Load().c_str());
    return 0;
}
