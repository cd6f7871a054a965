// A series computed from another (a function of it) hears of every change
// of its source and starts again from it, for a source of every series class: its clear handler, called then, may free the source that
// is changing, or the chart of both. The change ends without reading the
// freed series, and the chart draws what is left.
#include "chart/component/Chart.h"
#include "chart/component/StandardSeries.h"
#include "chart/functions/ManySeriesFunctions.h"
#include "chart/series/ChartSeries.h"
#include "chart/series/SeriesHelpers.h"
#include "chart/series/SeriesTypes.h"
#include "chart/series/line/LineSeries.h"

#include "platform/gfx/Bitmap.h"
#include "platform/rtl/Streams.h"
#include "tests/chart/SeriesClasses.h"
#include "tests/common/DeferredDeletes.h"

#include <QPointer>
#include <QScopeGuard>

#include <gtest/gtest.h>

#include <cctype>
#include <functional>
#include <memory>
#include <set>
#include <string>
#include <vector>

using namespace cb::chart;

namespace {

enum TVictim {
    vSource,  // the series that is changing
    vChart    // the chart of both
};

struct TChange {
    const char* name;
    std::function<void(TChartSeries& source)> run;
};

// What a caller does to the source; each change reaches its dependents.
const TChange kChanges[] = {
    {"AddPoint", [](TChartSeries& s) { s.AddPoint(9, 1); }},
    {"DeletePoint", [](TChartSeries& s) { s.DeletePoint(1); }},
    {"DeletePoints", [](TChartSeries& s) { s.DeletePoints(0, 2); }},
    {"DeletePointsRenumbered", [](TChartSeries& s) { s.DeletePoints(0, 2, true); }},
    {"RemoveAllPoints", [](TChartSeries& s) { s.RemoveAllPoints(); }},
    {"SwapPoints", [](TChartSeries& s) { s.SwapPoints(0, 1); }},
    {"SortByMandatoryOrder",
     [](TChartSeries& s) {
         s.MandatoryList().SetOrder(loDescending);
         s.SortByMandatoryOrder();
     }},
    {"FillWithIndexes", [](TChartSeries& s) { s.XValues().FillWithIndexes(); }},
    {"ExchangeValues", [](TChartSeries& s) { s.YValues().ExchangeValues(0, 1); }},
    {"ReleaseUpdates",
     [](TChartSeries& s) {
         s.HoldUpdates();
         s.AddPoint(9, 1);
         s.ReleaseUpdates();
     }},
    {"FillSampleValues", [](TChartSeries& s) { s.FillSampleValues(5); }},
    // The source goes: the handler frees it again as it goes.
    {"Delete", [](TChartSeries& s) { delete &s; }},
    {"CopyPointsFrom",
     [](TChartSeries& s) {
         TLineSeries other;
         other.AddValue(7);
         s.CopyPointsFrom(other);
     }},
    {"Assign",
     [](TChartSeries& s) {
         TLineSeries other;
         other.AddValue(7);
         s.Assign(other);
     }},
    {"ReadData",
     [](TChartSeries& s) {
         cb::rtl::TMemoryStream data;
         s.WriteData(data);
         data.SetPosition(0);
         s.ReadData(data);
     }},
};

struct TRow {
    const TChange* change;
    TVictim victim;
    const TSeriesClass* cls;  // of the source
};

using charttest::RegisteredSeriesClasses;

std::vector<TRow> Rows() {
    std::vector<TRow> rows;
    for (const TChange& c : kChanges)
        for (TVictim v : {vSource, vChart})
            for (const TSeriesClass* cls : RegisteredSeriesClasses()) rows.push_back({&c, v, cls});
    return rows;
}

std::string RowName(const testing::TestParamInfo<TRow>& info) {
    const TRow& r = info.param;
    std::string name =
        std::string(r.change->name) + (r.victim == vSource ? "_FreesTheSource_" : "_FreesTheChart_") + r.cls->Name;
    for (char& c : name)
        if (!std::isalnum(static_cast<unsigned char>(c)) && c != '_') c = '_';
    return name;
}

void Draw(TChart& chart) {
    auto bitmap = chart.DrawToBitmap(clWhite, chart.PanelRect());
    bitmap->Canvas().ReleasePainter();
}

}  // namespace

class DependentFreesSource : public testing::TestWithParam<TRow> {};

TEST_P(DependentFreesSource, TheChangeEndsAndTheChartDrawsWhatIsLeft) {
    const TRow& r = GetParam();
    QPointer<TChart> chart = new TChart();
    auto end = qScopeGuard([&] { delete chart.data(); });
    chart->resize(400, 300);
    TChartSeries* source = chart->AdoptSeries(r.cls->Create());
    source->FillSampleValues(6);
    // A function computes again on every change of its source.
    auto* follower = chart->CreateSeries<TLineSeries>();
    follower->AttachFunction(std::make_unique<TAddPlotFunction>());
    follower->SetDataSource(source);
    Draw(*chart);

    cb::rtl::TObjectRef<TChartSeries> doomed(source);
    bool fired = false;
    follower->OnClearValues = [&](TChartSeries*) {
        if (fired) return;
        fired = true;
        if (r.victim == vChart)
            delete chart.data();
        else
            delete doomed.Get();
    };
    r.change->run(*source);
    // What the handler freed goes once the calls are over.
    cbtest::RunDeferredDeletes();

    EXPECT_TRUE(fired) << "the follower was not told";
    EXPECT_FALSE(doomed);
    if (!chart) return;
    ASSERT_EQ(chart->NumberOfSeries(), 1);
    EXPECT_EQ(chart->SeriesAt(0), follower);
    EXPECT_EQ(follower->DataSource(), nullptr);
    follower->OnClearValues = nullptr;
    Draw(*chart);
}

INSTANTIATE_TEST_SUITE_P(Rows, DependentFreesSource, testing::ValuesIn(Rows()), RowName);

// Changing the class of a source puts a new series in its place, which its
// followers take as their source; a follower's clear handler, called as it
// takes the new series, may free the old series, the new one or the chart.
// Without the new series the change ends and the old one stays; without the
// old one it goes on; the variable names the series that stands, or none.
enum TChangeVictim {
    cvOld,
    cvNew,
    cvChart
};

TEST(SourceClassChange, AFollowersHandlerThatFreesEndsTheChange) {
    for (const TChangeVictim victim : {cvOld, cvNew, cvChart})
        for (const TSeriesClass* to : RegisteredSeriesClasses()) {
            SCOPED_TRACE(to->Name + (victim == cvOld   ? " frees the old"
                                     : victim == cvNew ? " frees the new"
                                                       : " frees the chart"));
            QPointer<TChart> chart = new TChart();
            auto end = qScopeGuard([&] { delete chart.data(); });
            chart->resize(400, 300);
            TChartSeries* source = chart->CreateSeries<TLineSeries>();
            source->SetName("Sales");
            source->FillSampleValues(6);
            if (to->IsClassOf(*source)) continue;
            auto* follower = chart->CreateSeries<TLineSeries>();
            follower->AttachFunction(std::make_unique<TAddPlotFunction>());
            follower->SetDataSource(source);
            Draw(*chart);

            const cb::rtl::TObjectRef<TChartSeries> old(source);
            cb::rtl::TObjectRef<TChartSeries> made;
            bool fired = false;
            follower->OnClearValues = [&](TChartSeries*) {
                if (fired) return;
                for (int i = 0; i < chart->NumberOfSeries(); ++i)
                    if (TChartSeries* s = chart->SeriesAt(i); s != follower && s != old.Get()) made = s;
                if (!made) return;  // not yet the new series' turn
                fired = true;
                if (victim == cvChart)
                    delete chart.data();
                else
                    delete (victim == cvOld ? old.Get() : made.Get());
            };
            TChartSeries* variable = source;
            ChangeSeriesClass(variable, *to);

            EXPECT_TRUE(fired) << "the follower did not take the new series";
            if (!chart) {
                EXPECT_EQ(variable, nullptr);
                continue;
            }
            if (victim == cvNew) {
                EXPECT_EQ(variable, old.Get());
                ASSERT_TRUE(old);
                EXPECT_EQ(follower->DataSource(), old.Get());
            } else {
                EXPECT_FALSE(old);
                ASSERT_TRUE(made);
                EXPECT_EQ(variable, made.Get());
                EXPECT_TRUE(to->IsClassOf(*variable));
                EXPECT_EQ(variable->Name(), "Sales");
            }
            ASSERT_EQ(chart->NumberOfSeries(), 2);
            follower->OnClearValues = nullptr;
            Draw(*chart);
        }
}
