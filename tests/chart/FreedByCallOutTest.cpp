// Handlers and listeners a chart calls while it walks its series or labels
// an axis may free what the walk holds: a series still to come, the series
// they are asked about, the axis they label. The walk skips what went, the
// chart stays whole and draws what is left.
#include "chart/axis/ChartAxes.h"
#include "chart/component/Chart.h"
#include "chart/panel/PlotEvents.h"
#include "chart/series/ChartSeriesList.h"
#include "chart/series/line/LineSeries.h"

#include "platform/gfx/Bitmap.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <utility>
#include <vector>

using namespace cb::chart;

namespace {

// Runs a function on every series event the chart broadcasts.
struct SeriesListener : TPlotEventListener {
    std::function<void(TPlotSeriesEvent&)> On;
    void HandleEvent(TPlotEvent& e) override {
        if (auto* s = dynamic_cast<TPlotSeriesEvent*>(&e); s && On) On(*s);
    }
};

struct ThreeSeries {
    TChart chart;
    std::vector<TLineSeries*> series;
    ThreeSeries() {
        chart.resize(400, 300);
        chart.SetView3D(false);
        for (const char* name : {"A", "B", "C"}) {
            auto* s = chart.CreateSeries<TLineSeries>();
            s->SetName(name);
            for (int i = 0; i < 4; ++i) s->AddValue(i + 1, std::string(name) + std::to_string(i));
            series.push_back(s);
        }
    }
    void Draw() {
        auto bitmap = chart.DrawToBitmap(clWhite, chart.PanelRect());
        bitmap->Canvas().ReleasePainter();
    }
    std::vector<std::string> Names() const {
        std::vector<std::string> names;
        for (int i = 0; i < chart.NumberOfSeries(); ++i) names.push_back(chart.SeriesAt(i)->Name());
        return names;
    }
};

enum TWalk {
    wGroupOff,
    wEveryOff,
    wEmptyAll
};

struct TWalkCase {
    const char* name;
    TWalk walk;
    int freed;  // the series the first call frees
};

const TWalkCase kWalks[] = {
    {"GroupFreesTheLast", wGroupOff, 2},     {"GroupFreesTheNext", wGroupOff, 1},
    {"GroupFreesItsFirst", wGroupOff, 0},    {"EveryFreesTheLast", wEveryOff, 2},
    {"EveryFreesTheNext", wEveryOff, 1},     {"EveryFreesItsFirst", wEveryOff, 0},
    {"EmptyAllFreesTheLast", wEmptyAll, 2},  {"EmptyAllFreesTheNext", wEmptyAll, 1},
    {"EmptyAllFreesItsFirst", wEmptyAll, 0},
};

class SeriesWalkFrees : public testing::TestWithParam<TWalkCase> {};

TEST_P(SeriesWalkFrees, TheWalkSkipsTheFreedSeries) {
    const TWalkCase& k = GetParam();
    ThreeSeries t;
    TChartSeriesList& list = t.chart.SeriesList();
    TSeriesGroup* group = list.NewSeriesGroup("All");
    for (TChartSeries* s : t.series) group->Series.Add(s);
    TChartSeries* freed = t.series[std::size_t(k.freed)];
    std::vector<std::string> told;
    bool done = false;
    auto freeOnce = [&](TChartSeries* s) {
        if (done && s == freed) return;  // it clears its points as it goes
        told.push_back(s->Name());
        if (done) return;
        done = true;
        delete freed;
    };
    SeriesListener listener;
    listener.On = [&](TPlotSeriesEvent& e) {
        if (e.Code == seChangeActive) freeOnce(e.Series);
    };
    t.chart.Listeners().Add(&listener);
    if (k.walk == wEmptyAll)
        for (TChartSeries* s : t.series) s->OnClearValues = freeOnce;

    if (k.walk == wGroupOff)
        group->SetActive(gaNo);
    else if (k.walk == wEveryOff)
        list.SetEverySeriesActive(false);
    else
        list.EmptyAllSeries();

    ASSERT_TRUE(done);
    ASSERT_EQ(t.chart.NumberOfSeries(), 2);
    EXPECT_EQ(group->Series.Count(), 2);
    // Every series left was reached once, the freed one not after it went.
    std::vector<std::string> left = t.Names();
    std::vector<std::string> expected = left;
    if (k.freed == 0) expected.insert(expected.begin(), "A");
    EXPECT_EQ(told, expected);
    for (int i = 0; i < t.chart.NumberOfSeries(); ++i) {
        TChartSeries* s = t.chart.SeriesAt(i);
        if (k.walk == wEmptyAll)
            EXPECT_EQ(s->PointCount(), 0) << s->Name();
        else
            EXPECT_FALSE(s->Active()) << s->Name();
    }
    if (k.walk == wGroupOff) {
        EXPECT_EQ(group->Active(), gaNo);
    }
    t.chart.Listeners().Remove(&listener);
    for (int i = 0; i < t.chart.NumberOfSeries(); ++i) t.chart.SeriesAt(i)->OnClearValues = nullptr;
    t.Draw();
}

INSTANTIATE_TEST_SUITE_P(Cases, SeriesWalkFrees, testing::ValuesIn(kWalks),
                         [](const testing::TestParamInfo<TWalkCase>& info) { return std::string(info.param.name); });

// The axis label handler frees what the labelling holds.
enum TLabelFree {
    lfOtherSeries,  // another series linked to the axis
    lfAskedSeries,  // the series it is asked about
    lfCustomAxis,   // the custom axis it labels
};

enum TLabelledAxis {
    laBottom,       // the bottom axis, labelled with the points' texts
    laCustomTexts,  // a custom axis along the points, with their texts
    laCustomValues  // a custom axis across them, with values
};

struct TLabelCase {
    const char* name;
    TLabelFree what;
    TLabelledAxis axis;
};

const TLabelCase kLabels[] = {
    {"FreesAnotherLinkedSeries", lfOtherSeries, laBottom},
    {"FreesTheSeriesAskedAbout", lfAskedSeries, laBottom},
    {"FreesAnotherSeriesOfACustomAxis", lfOtherSeries, laCustomTexts},
    {"FreesTheCustomAxisItLabelsWithTexts", lfCustomAxis, laCustomTexts},
    {"FreesTheCustomAxisItLabelsWithValues", lfCustomAxis, laCustomValues},
};

class AxisLabelFrees : public testing::TestWithParam<TLabelCase> {};

TEST_P(AxisLabelFrees, LabellingEndsAndTheChartDrawsWhatIsLeft) {
    const TLabelCase& k = GetParam();
    ThreeSeries t;
    TChartAxis* custom = nullptr;
    if (k.axis != laBottom) {
        custom = t.chart.CustomAxes().Add();
        custom->SetHorizontal(k.axis == laCustomTexts);
        for (TChartSeries* s : t.series)
            if (k.axis == laCustomTexts)
                s->SetCustomHorizAxis(custom);
            else
                s->SetCustomVertAxis(custom);
    }
    TChartAxis* labelled = custom ? custom : &t.chart.BottomAxis();
    ASSERT_EQ(labelled->EffectiveLabelStyle(), k.axis == laCustomValues ? talValue : talText);
    // The first series answers no text, so the labels ask the next ones;
    // freeing the last, the second answers none either.
    bool done = false;
    int calls = 0;
    t.chart.OnGetAxisLabel = [&](TChartAxis* axis, TChartSeries* series, int, std::string& text) {
        ++calls;
        if (series == t.series[0] || (k.what == lfOtherSeries && series == t.series[1])) text.clear();
        if (done || axis != labelled) return;
        if (k.what == lfCustomAxis) {
            t.chart.CustomAxes().Delete(0);
        } else if (k.what == lfOtherSeries) {
            if (series != t.series[0]) return;
            delete t.series[2];
        } else if (k.what == lfAskedSeries) {
            if (series != t.series[1]) return;
            delete series;
        }
        done = true;
    };
    t.Draw();
    ASSERT_TRUE(done);
    EXPECT_GT(calls, 0);
    if (k.what == lfCustomAxis) {
        EXPECT_EQ(t.chart.CustomAxes().Count(), 0);
    } else {
        EXPECT_EQ(t.chart.NumberOfSeries(), 2);
    }
    t.chart.OnGetAxisLabel = nullptr;
    t.Draw();
}

INSTANTIATE_TEST_SUITE_P(Cases, AxisLabelFrees, testing::ValuesIn(kLabels),
                         [](const testing::TestParamInfo<TLabelCase>& info) { return std::string(info.param.name); });

// A series whose own mark text handler frees it draws no further mark; the
// other series draw theirs and the next paint draws the two left.
TEST(MarkTextFrees, TheSeriesFreedByItsOwnHandlerDrawsNoMore) {
    ThreeSeries t;
    int asked = 0;
    for (TChartSeries* s : t.series) s->Marks().SetVisible(true);
    TChartSeries* doomed = t.series[1];
    doomed->OnGetMarkText = [&](TChartSeries* s, int, std::string&) {
        ++asked;
        delete s;
    };
    t.Draw();
    EXPECT_EQ(asked, 1);
    EXPECT_EQ(t.Names(), (std::vector<std::string>{"A", "C"}));
    t.Draw();
}

}  // namespace

// A listener that frees the chart while the chart tells its listeners: the
// telling ends (the listeners after it are not called) and neither the
// chart nor what the act was about is touched after.
struct FreesOnFirstEvent : TPlotEventListener {
    std::function<void()> Free;
    void HandleEvent(TPlotEvent& e) override {
        if (dynamic_cast<TPlotPanelGoing*>(&e)) return;
        if (Free) std::exchange(Free, nullptr)();
    }
};

struct CountsEvents : TPlotEventListener {
    int Events = 0;
    void HandleEvent(TPlotEvent& e) override {
        if (!dynamic_cast<TPlotPanelGoing*>(&e)) ++Events;
    }
};

TEST(ListenerFrees, TheChartWhileItTellsItsListeners) {
    struct Act {
        const char* name;
        std::function<void(TChart&)> run;
        std::function<void(TChart&)> prepare = [](TChart&) {};
    };
    const Act acts[] = {
        {"3D switched", [](TChart& c) { c.SetView3D(!c.View3D()); }},
        {"series switched off", [](TChart& c) { c.SeriesAt(1)->SetActive(false); }},
        {"series retitled", [](TChart& c) { c.SeriesAt(1)->SetTitle("New"); }},
        {"series recoloured", [](TChart& c) { c.SeriesAt(1)->SetSeriesColor(0x123456); }},
        {"series added", [](TChart& c) { c.CreateSeries<TLineSeries>(); }},
        {"series swapped", [](TChart& c) { c.ExchangeSeriesAt(0, 2); }},
        {"sample values", [](TChart& c) { c.SeriesAt(1)->FillSampleValues(5); }},
        {"page turned", [](TChart& c) { c.SetPage(2); }, [](TChart& c) { c.SetMaxPointsPerPage(2); }},
    };
    for (const Act& act : acts) {
        SCOPED_TRACE(act.name);
        auto* t = new ThreeSeries;
        act.prepare(t->chart);
        FreesOnFirstEvent first;
        CountsEvents second;
        bool freed = false;
        first.Free = [&] {
            delete t;
            freed = true;
        };
        t->chart.Listeners().Add(&first);
        t->chart.Listeners().Add(&second);
        act.run(t->chart);
        EXPECT_TRUE(freed);
        EXPECT_EQ(second.Events, 0);
        if (!freed) delete t;
    }
}
