// Operations that refill a series in bulk (reading stored points, copying
// another series, sample values) call the series' own handlers on the way:
// its clear handler and its before-add handler may free the series, or the
// series it copies from. The operation ends there without reading what
// went, and the chart draws what is left.
#include "chart/component/Chart.h"
#include "chart/component/StandardSeries.h"
#include "chart/series/ChartSeries.h"
#include "chart/series/SeriesTypes.h"

#include "platform/gfx/Bitmap.h"
#include "platform/rtl/Streams.h"
#include "tests/chart/SeriesClasses.h"

#include <gtest/gtest.h>

#include <cctype>
#include <functional>
#include <set>
#include <string>
#include <vector>

using namespace cb::chart;

namespace {

enum THandler {
    hClear,     // OnClearValues
    hBeforeAdd  // OnBeforeAdd
};

enum TVictim {
    vItself,  // the series being filled
    vOther    // the series it copies from
};

struct TFill {
    const char* name;
    // Fills target from other (a series of the same class and chart).
    std::function<void(TChartSeries& target, TChartSeries& other)> run;
    bool addsOneByOne;  // through AddPoint, asking OnBeforeAdd (a copy does not)
};

const TFill kFills[] = {
    {"ReadData",
     [](TChartSeries& target, TChartSeries& other) {
         cb::rtl::TMemoryStream data;
         other.WriteData(data);
         data.SetPosition(0);
         target.ReadData(data);
     },
     true},
    {"CopyPointsFrom", [](TChartSeries& target, TChartSeries& other) { target.CopyPointsFrom(other); }, false},
    {"Assign", [](TChartSeries& target, TChartSeries& other) { target.Assign(other); }, false},
    // Each series class's own copy, which sets more after the points came.
    {"AssignSeries", [](TChartSeries& target, TChartSeries& other) { target.AssignSeries(other); }, false},
    {"FillSampleValues", [](TChartSeries& target, TChartSeries&) { target.FillSampleValues(6); }, true},
    {"PrepareGallerySample", [](TChartSeries& target, TChartSeries&) { target.PrepareGallerySample(true); }, true},
};

struct TRow {
    const TFill* fill;
    THandler handler;
    TVictim victim;
    const TSeriesClass* cls;
};

using charttest::RegisteredSeriesClasses;

std::vector<TRow> Rows() {
    std::vector<TRow> rows;
    for (const TFill& f : kFills)
        for (THandler h : {hClear, hBeforeAdd}) {
            if (h == hBeforeAdd && !f.addsOneByOne) continue;
            for (TVictim v : {vItself, vOther})
                for (const TSeriesClass* cls : RegisteredSeriesClasses()) rows.push_back({&f, h, v, cls});
        }
    return rows;
}

std::string RowName(const testing::TestParamInfo<TRow>& info) {
    const TRow& r = info.param;
    std::string name = std::string(r.fill->name) + (r.handler == hClear ? "_OnClearValues" : "_OnBeforeAdd") +
                       (r.victim == vItself ? "_FreesItself" : "_FreesTheOther") + "_" + r.cls->Name;
    for (char& c : name)
        if (!std::isalnum(static_cast<unsigned char>(c)) && c != '_') c = '_';
    return name;
}

void Draw(TChart& chart) {
    auto bitmap = chart.DrawToBitmap(clWhite, chart.PanelRect());
    bitmap->Canvas().ReleasePainter();
}

TChartSeries* Make(TChart& chart, const TSeriesClass& cls, int points) {
    TChartSeries* s = chart.AdoptSeries(cls.Create());
    s->FillSampleValues(points);
    return s;
}

}  // namespace

class BulkFillHandlerFrees : public testing::TestWithParam<TRow> {};

TEST_P(BulkFillHandlerFrees, TheFillEndsAndTheChartDrawsWhatIsLeft) {
    const TRow& r = GetParam();
    TChart chart;
    chart.resize(400, 300);
    TChartSeries* target = Make(chart, *r.cls, 4);
    TChartSeries* other = Make(chart, *r.cls, 5);
    Draw(chart);

    cb::rtl::TObjectRef<TChartSeries> doomed(r.victim == vItself ? target : other);
    cb::rtl::TObjectRef<TChartSeries> kept(r.victim == vItself ? other : target);
    bool fired = false;
    auto freeOnce = [&] {
        if (fired) return;
        fired = true;
        delete doomed.Get();
    };
    if (r.handler == hClear)
        target->OnClearValues = [&](TChartSeries*) { freeOnce(); };
    else
        target->OnBeforeAdd = [&](TChartSeries*) {
            freeOnce();
            return true;
        };
    r.fill->run(*target, *other);

    EXPECT_TRUE(fired) << "the handler was not called";
    EXPECT_FALSE(doomed);
    ASSERT_TRUE(kept);
    ASSERT_EQ(chart.NumberOfSeries(), 1);
    kept->OnClearValues = nullptr;
    kept->OnBeforeAdd = nullptr;
    Draw(chart);
}

INSTANTIATE_TEST_SUITE_P(Rows, BulkFillHandlerFrees, testing::ValuesIn(Rows()), RowName);
