// Every series class of the chart's registry, with each handler and
// listener a series fires while the chart draws or walks it: a handler that
// frees, once, the series that fired (the sender), one drawn before it or
// one still to come. The chart then draws again. And every series class and
// tool class given itself to Assign. And a handler that frees the chart
// itself while it draws. Run under the sanitizers, a freed
// object read afterwards fails the run.
#include "chart/component/Chart.h"
#include "chart/component/StandardSeries.h"
#include "chart/component/StandardTools.h"
#include "chart/panel/PlotEvents.h"
#include "chart/series/ChartSeriesList.h"
#include "chart/series/SeriesTypes.h"
#include "chart/tools/PlotCustomTool.h"
#include "chart/tools/ToolTypes.h"

#include "platform/gfx/Bitmap.h"
#include "tests/chart/SeriesClasses.h"

#include <QCoreApplication>
#include <QPointer>
#include <QScopeGuard>
#include <gtest/gtest.h>

#include <array>
#include <cctype>
#include <functional>
#include <set>
#include <string>
#include <vector>

using namespace cb::chart;

namespace {

enum TFired {
    fMarkText,    // OnGetMarkText, while the marks are drawn
    fBeforeDraw,  // BeforeDrawValues
    fAfterDraw,   // AfterDrawValues
    fClear,       // OnClearValues, while the chart empties every series
    fActive,      // the chart's listeners, while every series is switched off
    fAxisLabel    // the chart's axis label handler, asked of the series
};
const std::array<TFired, 6> kFired = {fMarkText, fBeforeDraw, fAfterDraw, fClear, fActive, fAxisLabel};
const char* const kFiredNames[] = {"OnGetMarkText", "BeforeDrawValues", "AfterDrawValues",
                                   "OnClearValues", "Listener",         "OnGetAxisLabel"};

enum TVictim {
    vSender,
    vBefore,
    vAfter
};
const std::array<TVictim, 3> kVictims = {vSender, vBefore, vAfter};
const char* const kVictimNames[] = {"Sender", "OneBefore", "OneAfter"};

struct SeriesListener : TPlotEventListener {
    std::function<void(TPlotSeriesEvent&)> On;
    void HandleEvent(TPlotEvent& e) override {
        if (auto* s = dynamic_cast<TPlotSeriesEvent*>(&e); s && On) On(*s);
    }
};

using charttest::RegisteredSeriesClasses;

void Draw(TChart& chart) {
    auto bitmap = chart.DrawToBitmap(clWhite, chart.PanelRect());
    bitmap->Canvas().ReleasePainter();
}

// Runs one row: three series of the class, the middle one fires.
std::string RunRow(const TSeriesClass& cls, TFired fired, TVictim victim, bool view3D) {
    TChart chart;
    chart.resize(360, 260);
    chart.SetView3D(view3D);
    std::vector<TChartSeries*> series;
    for (int i = 0; i < 3; ++i) {
        TChartSeries* s = chart.AdoptSeries(cls.Create());
        s->FillSampleValues(6);
        s->Marks().SetVisible(true);
        series.push_back(s);
    }
    TChartSeries* sender = series[1];
    TChartSeries* doomed = victim == vSender ? sender : victim == vBefore ? series[0] : series[2];
    bool done = false;
    auto freeOnce = [&](TChartSeries* s) {
        if (done || s != sender) return;
        done = true;
        delete doomed;
    };
    SeriesListener listener;
    chart.Listeners().Add(&listener);
    switch (fired) {
    case fMarkText:
        sender->OnGetMarkText = [&](TChartSeries* s, int, std::string&) { freeOnce(s); };
        Draw(chart);
        break;
    case fBeforeDraw:
        sender->BeforeDrawValues = [&](TChartSeries* s) { freeOnce(s); };
        Draw(chart);
        break;
    case fAfterDraw:
        sender->AfterDrawValues = [&](TChartSeries* s) { freeOnce(s); };
        Draw(chart);
        break;
    case fClear:
        sender->OnClearValues = [&](TChartSeries* s) { freeOnce(s); };
        chart.SeriesList().EmptyAllSeries();
        break;
    case fActive:
        listener.On = [&](TPlotSeriesEvent& e) {
            if (e.Code == seChangeActive) freeOnce(e.Series);
        };
        chart.SeriesList().SetEverySeriesActive(false);
        chart.SeriesList().SetEverySeriesActive(true);
        break;
    case fAxisLabel:
        chart.OnGetAxisLabel = [&](TChartAxis*, TChartSeries* s, int, std::string&) { freeOnce(s); };
        Draw(chart);
        break;
    }
    chart.Listeners().Remove(&listener);
    chart.OnGetAxisLabel = nullptr;
    for (int i = 0; i < chart.NumberOfSeries(); ++i) {
        chart.SeriesAt(i)->OnClearValues = nullptr;
        chart.SeriesAt(i)->OnGetMarkText = nullptr;
    }
    Draw(chart);
    if (done && chart.NumberOfSeries() != 2) return "the freed series is still listed";
    return {};
}

}  // namespace

struct TRow {
    const TSeriesClass* cls;
    TFired fired;
    TVictim victim;
    bool view3D;
};

std::vector<TRow> Rows() {
    std::vector<TRow> rows;
    for (const TSeriesClass* cls : RegisteredSeriesClasses())
        for (TFired fired : kFired)
            for (TVictim victim : kVictims)
                for (bool view3D : {false, true}) rows.push_back({cls, fired, victim, view3D});
    return rows;
}

std::string RowName(const TRow& r) {
    std::string name =
        r.cls->Name + "_" + kFiredNames[r.fired] + "_Frees" + kVictimNames[r.victim] + (r.view3D ? "_3D" : "_2D");
    for (char& c : name)
        if (!std::isalnum(static_cast<unsigned char>(c)) && c != '_') c = '_';
    return name;
}

class HandlerFreesTable : public testing::TestWithParam<TRow> {};

// A row whose handler never ran (a class that draws no marks, asks for no
// label) passes: it has nothing to free.
TEST_P(HandlerFreesTable, TheChartDrawsWhatIsLeft) {
    const TRow& r = GetParam();
    EXPECT_EQ(RunRow(*r.cls, r.fired, r.victim, r.view3D), "");
}

INSTANTIATE_TEST_SUITE_P(Rows, HandlerFreesTable, testing::ValuesIn(Rows()),
                         [](const testing::TestParamInfo<TRow>& info) { return RowName(info.param); });

// The chart itself freed by a handler it calls while it draws, on a bitmap
// or on the screen: the drawing ends, and the chart goes once it is over.
namespace {

struct TChartRow {
    const TSeriesClass* cls;
    TFired fired;
    bool onScreen;
};

std::vector<TChartRow> ChartRows() {
    std::vector<TChartRow> rows;
    for (const TSeriesClass* cls : RegisteredSeriesClasses())
        for (TFired fired : {fMarkText, fBeforeDraw, fAfterDraw, fAxisLabel})
            for (bool onScreen : {false, true}) rows.push_back({cls, fired, onScreen});
    return rows;
}

}  // namespace

class HandlerFreesChartTable : public testing::TestWithParam<TChartRow> {};

TEST_P(HandlerFreesChartTable, TheChartGoesWhenItsDrawingEnds) {
    const TChartRow& r = GetParam();
    QPointer<TChart> chart = new TChart();
    auto end = qScopeGuard([&] { delete chart.data(); });
    chart->resize(360, 260);
    TChartSeries* sender = nullptr;
    for (int i = 0; i < 3; ++i) {
        TChartSeries* s = chart->AdoptSeries(r.cls->Create());
        s->FillSampleValues(6);
        s->Marks().SetVisible(true);
        if (i == 1) sender = s;
    }
    bool done = false;
    auto freeOnce = [&](TChartSeries* s) {
        if (done || s != sender) return;
        done = true;
        delete chart.data();
    };
    switch (r.fired) {
    case fMarkText:
        sender->OnGetMarkText = [&](TChartSeries* s, int, std::string&) { freeOnce(s); };
        break;
    case fBeforeDraw:
        sender->BeforeDrawValues = [&](TChartSeries* s) { freeOnce(s); };
        break;
    case fAfterDraw:
        sender->AfterDrawValues = [&](TChartSeries* s) { freeOnce(s); };
        break;
    default:
        chart->OnGetAxisLabel = [&](TChartAxis*, TChartSeries* s, int, std::string&) { freeOnce(s); };
        break;
    }
    if (r.onScreen)
        (void)chart->grab();
    else
        Draw(*chart);
    if (!done) return;  // a class that draws no marks or asks for no label
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(chart.isNull());
}

INSTANTIATE_TEST_SUITE_P(Rows, HandlerFreesChartTable, testing::ValuesIn(ChartRows()),
                         [](const testing::TestParamInfo<TChartRow>& info) {
                             std::string name = info.param.cls->Name + "_" + kFiredNames[info.param.fired] +
                                                (info.param.onScreen ? "_OnScreen" : "_OnABitmap");
                             for (char& c : name)
                                 if (!std::isalnum(static_cast<unsigned char>(c)) && c != '_') c = '_';
                             return name;
                         });

// Given itself, an Assign keeps what it had.
TEST(AssignedItself, EverySeriesAndToolClassKeepsWhatItHad) {
    for (const TSeriesClass* cls : RegisteredSeriesClasses()) {
        SCOPED_TRACE(cls->Name);
        TChart chart;
        chart.resize(300, 200);
        TChartSeries* s = chart.AdoptSeries(cls->Create());
        s->FillSampleValues(5);
        const int points = s->PointCount();
        s->Assign(*s);
        EXPECT_EQ(s->PointCount(), points);
        Draw(chart);
    }
    RegisterStandardToolTypes();
    for (int i = 0; i < ToolTypes().Count(); ++i) {
        const TToolClass* cls = ToolTypes().GetItem(i);
        SCOPED_TRACE(cls->Name);
        TChart chart;
        chart.resize(300, 200);
        chart.AdoptSeries(RegisteredSeriesClasses().front()->Create())->FillSampleValues(5);
        TPlotCustomTool* tool = chart.Tools().AddTool(cls->Create().release());
        tool->Assign(*tool);
        Draw(chart);
    }
}
