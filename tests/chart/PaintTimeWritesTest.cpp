// Handlers that change a series' points while the chart paints it: a mark
// text handler, the series' draw events, the chart's before-series event and
// a tool's paint stage add, change, delete or clear points. The paint goes
// on with the points it started with; every change reaches the series, and
// the next paint draws it.
#include "chart/component/Chart.h"
#include "chart/component/StandardSeries.h"
#include "chart/series/SeriesMarks.h"
#include "chart/series/bar/BarSeries.h"
#include "chart/series/pie/PieSeries.h"
#include "chart/tools/PlotCustomTool.h"
#include "platform/gfx/Bitmap.h"
#include "tests/chart/EdgeCharts.h"

#include <QImage>
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <set>
#include <string>
#include <vector>

using namespace cb::chart;

namespace {

using charttest::HeldValues;
using charttest::PointLabels;

enum class Kind {
    GroupedPie,
    Pie,
    Bar
};
enum class Place {
    MarkText,
    BeforeDraw,
    AfterDraw,
    BeforeSeries,
    ToolStage
};
enum class Write {
    Add,
    Set,
    Delete,
    Clear
};

const char* Name(Kind k) {
    return k == Kind::GroupedPie ? "GroupedPie" : k == Kind::Pie ? "Pie" : "Bar";
}
const char* Name(Place p) {
    const char* n[] = {"MarkText", "BeforeDraw", "AfterDraw", "BeforeSeries", "ToolStage"};
    return n[int(p)];
}
const char* Name(Write w) {
    const char* n[] = {"Add", "Set", "Delete", "Clear"};
    return n[int(w)];
}

// A tool that runs a handler when the series have been drawn.
struct StageTool : TPlotCustomTool {
    std::function<void()> run;
    void HandleChartStage(TChartStage code) override {
        if (code == csAfterSeries && run) run();
    }
};

struct Fixture {
    TChart chart;
    TChartSeries* series = nullptr;
    StageTool* tool = nullptr;
    // Mark texts asked for during the last paint: index and value.
    std::vector<std::pair<int, std::string>> marks;
    std::function<void()> write;
    bool written = false;

    explicit Fixture(Kind kind) {
        chart.resize(600, 400);
        chart.SetView3D(false);
        if (kind == Kind::Bar)
            series = chart.CreateSeries<TBarSeries>();
        else {
            auto* pie = chart.CreateSeries<TPieSeries>();
            if (kind == Kind::GroupedPie) {
                pie->OtherSlice().SetStyle(poBelowPercent);
                pie->OtherSlice().SetValue(5);
            }
            series = pie;
        }
        const char* names[] = {"A", "B", "C", "D", "E"};
        int i = 0;
        for (double v : {50, 40, 6, 3, 1}) series->AddValue(v, std::string(names[i++]), clDefault);
        series->Marks().SetVisible(true);
        series->Marks().SetStyle(smsValue);
        tool = new StageTool;
        chart.Tools().AddTool(tool);
        series->OnGetMarkText = [this](TChartSeries*, int index, std::string& text) {
            marks.emplace_back(index, text);
        };
    }

    // The write runs once, the first time its place is reached.
    void WriteAt(Place place) {
        auto once = [this] {
            if (written || !write) return;
            written = true;
            write();
        };
        switch (place) {
        case Place::MarkText:
            series->OnGetMarkText = [this, once](TChartSeries*, int index, std::string& text) {
                marks.emplace_back(index, text);
                once();
            };
            break;
        case Place::BeforeDraw:
            series->BeforeDrawValues = [once](TChartSeries*) { once(); };
            break;
        case Place::AfterDraw:
            series->AfterDrawValues = [once](TChartSeries*) { once(); };
            break;
        case Place::BeforeSeries:
            chart.OnBeforeDrawSeries = [once](TCustomAxisPanel*) { once(); };
            break;
        case Place::ToolStage:
            tool->run = once;
            break;
        }
    }

    std::unique_ptr<cb::gfx::TBitmap> Paint() {
        marks.clear();
        return chart.DrawToBitmap(clWhite, chart.PanelRect());
    }
};

void Apply(Write w, TChartSeries& s) {
    switch (w) {
    case Write::Add:
        s.AddValue(7, std::string("F"), clDefault);
        break;
    case Write::Set:
        s.MandatoryList().SetValue(0, 45);
        break;
    case Write::Delete:
        s.DeletePoint(0);
        break;
    case Write::Clear:
        s.RemoveAllPoints();
        break;
    }
}

struct Expected {
    std::vector<double> values;
    std::vector<std::string> labels;
};

Expected After(Write w) {
    switch (w) {
    case Write::Add:
        return {{50, 40, 6, 3, 1, 7}, {"A", "B", "C", "D", "E", "F"}};
    case Write::Set:
        return {{45, 40, 6, 3, 1}, {"A", "B", "C", "D", "E"}};
    case Write::Delete:
        return {{40, 6, 3, 1}, {"B", "C", "D", "E"}};
    case Write::Clear:
        return {{}, {}};
    }
    return {};
}

// The marks a paint of the five starting points asks for.
std::set<std::pair<int, std::string>> StartingMarks(Kind kind) {
    if (kind == Kind::GroupedPie) return {{0, "50"}, {1, "40"}, {2, "6"}, {3, "3"}, {4, "1"}, {5, "4"}};
    return {{0, "50"}, {1, "40"}, {2, "6"}, {3, "3"}, {4, "1"}};
}

}  // namespace

TEST(PaintTimeWrites, APaintDrawsWhatItStartedWithAndEveryWriteReachesTheSeries) {
    for (Kind kind : {Kind::GroupedPie, Kind::Pie, Kind::Bar})
        for (Place place :
             {Place::MarkText, Place::BeforeDraw, Place::AfterDraw, Place::BeforeSeries, Place::ToolStage})
            for (Write write : {Write::Add, Write::Set, Write::Delete, Write::Clear}) {
                SCOPED_TRACE(std::string(Name(kind)) + " " + Name(place) + " " + Name(write));
                Fixture f(kind);
                f.write = [&] { Apply(write, *f.series); };
                f.WriteAt(place);
                auto picture = f.Paint();
                ASSERT_TRUE(picture);
                EXPECT_TRUE(f.written);
                // Whatever the handler did, the marks of this paint are those
                // of the points it started with.
                const std::set<std::pair<int, std::string>> seen(f.marks.begin(), f.marks.end());
                EXPECT_EQ(seen, StartingMarks(kind));
                // The series holds the change ...
                const Expected e = After(write);
                EXPECT_EQ(HeldValues(*f.series), e.values);
                EXPECT_EQ(PointLabels(*f.series), e.labels);
                // A point added mid-paint is numbered after the points held.
                if (write == Write::Add) {
                    EXPECT_EQ(f.series->XValues().Value(5), 5);
                }
                // ... and the next paint draws it.
                f.Paint();
                std::set<int> indexes;
                for (const auto& m : f.marks) indexes.insert(m.first);
                if (write == Write::Clear)
                    EXPECT_TRUE(indexes.empty());
                else
                    EXPECT_FALSE(indexes.empty());
                EXPECT_EQ(HeldValues(*f.series), e.values);
            }
}

// A write from a handler, then more writes after the paint: nothing of the
// paint's own points (the other slice) is left among the series' points.
TEST(PaintTimeWrites, AGroupedPieWrittenMidPaintKeepsNoOtherSlice) {
    Fixture f(Kind::GroupedPie);
    int writes = 0;
    f.series->OnGetMarkText = [&](TChartSeries* s, int, std::string&) {
        if (writes++ < 3) s->AddValue(2, std::string("G"), clRed);
    };
    f.Paint();
    EXPECT_EQ(HeldValues(*f.series), (std::vector<double>{50, 40, 6, 3, 1, 2, 2, 2}));
    EXPECT_EQ(f.series->StoredPointColor(7), clRed);
    EXPECT_EQ(f.series->StoredPointColor(0), clDefault);
    f.series->OnGetMarkText = nullptr;
    auto picture = f.Paint();
    auto* pie = static_cast<TPieSeries*>(f.series);
    // 50 40 6, five small slices grouped, then the other slice.
    EXPECT_TRUE(pie->IsOtherPoint(8));
    EXPECT_EQ(pie->Angles().size(), 9u);
    EXPECT_EQ(f.series->PointCount(), 8);
    EXPECT_FALSE(picture->Image().isNull());
}
