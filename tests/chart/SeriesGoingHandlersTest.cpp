// A series that goes (freed alone, or by its chart as the chart goes) still
// tells its clear handler that its points are gone, and the chart's
// listeners that it left. Such a handler may free a sibling, the chart or
// the going series itself (whose going is under way: it goes once):
// for every registered series class, the going ends without touching the
// freed objects, the chart (when it lives) lists only what is left and
// draws, and a chart freed meanwhile goes once the going is over.
#include "chart/component/Chart.h"
#include "chart/panel/PlotEvents.h"
#include "chart/series/ChartSeries.h"

#include "platform/gfx/Bitmap.h"
#include "tests/chart/SeriesClasses.h"

#include <QCoreApplication>
#include <QPointer>

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

using namespace cb::chart;

namespace {

struct RemoveListener : TPlotEventListener {
    std::function<void(TChartSeries*)> On;
    void HandleEvent(TPlotEvent& e) override {
        if (auto* s = dynamic_cast<TPlotSeriesEvent*>(&e); s && s->Code == seRemove && On) On(s->Series);
    }
};

enum TWay {
    wSeriesFreed,  // the first series is freed
    wChartFreed    // the chart is freed, and its series with it
};
enum THandler {
    hClear,    // the going series' OnClearValues
    hListener  // a chart listener told of the series leaving
};
enum TVictim {
    vSibling,  // the last series
    vChart,
    vSelf  // the going series
};

struct TRow {
    const TSeriesClass* cls;
    TWay way;
    THandler handler;
    TVictim victim;
};

std::string RowName(const testing::TestParamInfo<TRow>& info) {
    std::string name = info.param.cls->Name;
    name += info.param.way == wSeriesFreed ? "_SeriesFreed" : "_ChartFreed";
    name += info.param.handler == hClear ? "_OnClearValues" : "_Listener";
    name += info.param.victim == vSibling ? "_FreesSibling"
            : info.param.victim == vChart ? "_FreesChart"
                                          : "_FreesSelf";
    std::string out;
    for (char ch : name)
        if (std::isalnum(static_cast<unsigned char>(ch)) || ch == '_') out += ch;
    return out;
}

std::vector<TRow> Rows() {
    std::vector<TRow> rows;
    for (const TSeriesClass* cls : charttest::RegisteredSeriesClasses())
        for (TWay way : {wSeriesFreed, wChartFreed})
            for (THandler handler : {hClear, hListener})
                for (TVictim victim : {vSibling, vChart, vSelf})
                    // A chart being freed is not freed again here.
                    if (way == wSeriesFreed || victim != vChart) rows.push_back({cls, way, handler, victim});
    return rows;
}

class SeriesGoing : public testing::TestWithParam<TRow> {};

}  // namespace

TEST_P(SeriesGoing, AHandlerOfTheGoingSeriesFreesASiblingOrTheChart) {
    const TRow& row = GetParam();
    auto* chart = new TChart;
    const QPointer<TChart> alive(chart);
    chart->resize(320, 240);
    std::vector<TChartSeries*> series;
    for (int i = 0; i < 3; ++i) {
        TChartSeries* s = chart->AdoptSeries(row.cls->Create());
        s->FillSampleValues(5);
        series.push_back(s);
    }
    TChartSeries* going = series[0];
    const cb::rtl::TObjectRef<TChartSeries> sibling(series[2]);
    bool done = false;
    auto freeOnce = [&](TChartSeries* s) {
        if (done || s != going) return;
        done = true;
        if (row.victim == vSibling) {
            if (sibling) delete sibling.Get();
        } else if (row.victim == vSelf) {
            delete s;
        } else {
            delete chart;
        }
    };
    RemoveListener listener;
    if (row.handler == hClear)
        going->OnClearValues = freeOnce;
    else {
        listener.On = freeOnce;
        chart->Listeners().Add(&listener);
    }
    if (row.way == wSeriesFreed)
        delete going;
    else
        delete chart;
    if (alive && !alive->Gone()) alive->Listeners().Remove(&listener);
    // A listener hears nothing from a chart that is going.
    EXPECT_EQ(done, row.handler == hClear || row.way == wSeriesFreed);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    if (row.way == wChartFreed || row.victim == vChart) {
        EXPECT_TRUE(alive.isNull());
        return;
    }
    ASSERT_FALSE(alive.isNull());
    EXPECT_EQ(chart->NumberOfSeries(), done && row.victim == vSibling ? 1 : 2);
    EXPECT_TRUE(sibling || row.victim == vSibling);
    auto bitmap = chart->DrawToBitmap(clWhite, chart->PanelRect());
    bitmap->Canvas().ReleasePainter();
    delete chart;
}

INSTANTIATE_TEST_SUITE_P(Registry, SeriesGoing, testing::ValuesIn(Rows()), RowName);

// A series of no chart whose clear handler, run as it goes, frees it again:
// the going under way goes on, once.
TEST(SeriesGoingAlone, ItsClearHandlerFreeingItDestroysItOnce) {
    for (const TSeriesClass* cls : charttest::RegisteredSeriesClasses()) {
        SCOPED_TRACE(cls->Name);
        TChartSeries* s = cls->Create().release();
        s->FillSampleValues(5);
        const cb::rtl::TObjectRef<TChartSeries> held(s);
        int cleared = 0;
        s->OnClearValues = [&cleared](TChartSeries* going) {
            ++cleared;
            delete going;
        };
        delete s;
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        EXPECT_EQ(cleared, 1);
        EXPECT_FALSE(held);
    }
}
