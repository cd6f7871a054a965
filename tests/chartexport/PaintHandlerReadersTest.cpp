// Whoever reads a series from a handler of a paint (the chart's
// OnAfterDraw, the series' own AfterDrawValues), also while an animation
// steps, sees the points the series holds and changes them: a grouped pie's
// other slice and an animation's values on their way are the paint's own.
// Each reader runs once per series and moment on a chart of its own, and
// what it made is checked during the paint and again after it.
#include "chart/component/Chart.h"
#include "chart/component/StandardSeries.h"
#include "chart/functions/ManySeriesFunctions.h"
#include "chart/series/SeriesHelpers.h"
#include "chart/series/bar/BarSeries.h"
#include "chart/series/line/LineSeries.h"
#include "chart/series/pie/PieSeries.h"
#include "chart/tools/SeriesAnimationTool.h"
#include "chartexport/native/SeriesData.h"

#include <QTest>
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

using namespace cb::chart;
using namespace cb::chartexport;

namespace {

using Values = std::vector<double>;

Values ValuesOf(TChartSeries& s) {
    Values v;
    for (int i = 0; i < s.PointCount(); ++i) v.push_back(s.MandatoryList().Value(i));
    return v;
}

std::string Text(const Values& v) {
    std::string t;
    for (double d : v) t += (t.empty() ? "" : " ") + std::to_string(d).substr(0, std::to_string(d).find('.'));
    return t;
}

enum class Subject {
    GroupedPie,
    FunctionOfTwo,
    Bars
};
enum class Moment {
    AfterDraw,
    AfterDrawValues,
    AnimationStep
};

const char* Name(Subject s) {
    switch (s) {
    case Subject::GroupedPie:
        return "GroupedPie";
    case Subject::FunctionOfTwo:
        return "FunctionOfTwo";
    case Subject::Bars:
        return "Bars";
    }
    return "";
}
const char* Name(Moment m) {
    switch (m) {
    case Moment::AfterDraw:
        return "AfterDraw";
    case Moment::AfterDrawValues:
        return "AfterDrawValues";
    case Moment::AnimationStep:
        return "AnimationStep";
    }
    return "";
}

// A chart with the series read, a line fed from it before any paint, and
// for an animation the tool that animates it.
struct Scene {
    TChart chart;
    TChartSeries* subject = nullptr;
    TLineSeries* fedBefore = nullptr;
    TSeriesAnimationTool* animation = nullptr;
    Values held;

    explicit Scene(Subject s) {
        RegisterStandardSeriesTypes();
        chart.resize(400, 300);
        chart.SetView3D(false);
        switch (s) {
        case Subject::GroupedPie: {
            auto* pie = chart.CreateSeries<TPieSeries>();
            const char* names[] = {"A", "B", "C", "D", "E"};
            int i = 0;
            for (double v : {50, 40, 6, 3, 1}) pie->AddValue(v, std::string(names[i++]), clDefault);
            pie->OtherSlice().SetStyle(poBelowPercent);
            pie->OtherSlice().SetValue(5);
            subject = pie;
            break;
        }
        case Subject::FunctionOfTwo: {
            auto* a = chart.CreateSeries<TBarSeries>();
            auto* b = chart.CreateSeries<TBarSeries>();
            for (double v : {10, 20, 30}) a->AddValue(v);
            for (double v : {1, 2, 3}) b->AddValue(v);
            auto* sum = chart.CreateSeries<TLineSeries>();
            sum->AttachFunction(std::make_unique<TAddPlotFunction>());
            sum->ConnectDataSource(a, false);
            sum->ConnectDataSource(b, false);
            subject = sum;
            break;
        }
        case Subject::Bars: {
            auto* bars = chart.CreateSeries<TBarSeries>();
            for (double v : {10, 20, 30, 40}) bars->AddValue(v);
            subject = bars;
            break;
        }
        }
        fedBefore = chart.CreateSeries<TLineSeries>();
        fedBefore->SetDataSource(subject);
        held = ValuesOf(*subject);
    }

    void Paint() { (void)chart.DrawToBitmap(clWhite, chart.PanelRect()); }

    // Runs what at the moment, once, within a paint.
    void At(Moment m, const std::function<void()>& what) {
        bool done = false;
        auto once = [&] {
            if (done) return;
            done = true;
            what();
        };
        switch (m) {
        case Moment::AfterDraw:
            chart.OnAfterDraw = [&](TCustomAxisPanel*) { once(); };
            Paint();
            chart.OnAfterDraw = nullptr;
            break;
        case Moment::AfterDrawValues: {
            const cb::rtl::TObjectRef<TChartSeries> s(subject);
            subject->AfterDrawValues = [&](TChartSeries*) { once(); };
            Paint();
            if (s) s->AfterDrawValues = nullptr;
            // A series that took the subject's place took its handlers.
            subject->AfterDrawValues = nullptr;
            break;
        }
        case Moment::AnimationStep: {
            // Half way up from the smallest value the paint draws other
            // values than the series holds.
            animation = new TSeriesAnimationTool();
            chart.Tools().AddTool(animation);
            animation->SetSeries(subject);
            animation->SetSteps(4);
            animation->SetStepInterval(0);
            animation->OnStep = [&](TSeriesAnimationTool*, int e) {
                if (e != 2) return;
                const cb::rtl::TObjectRef<TChartSeries> s(subject);
                subject->AfterDrawValues = [&](TChartSeries*) { once(); };
                Paint();
                if (s) s->AfterDrawValues = nullptr;
                // A series that took the subject's place took its handlers.
                subject->AfterDrawValues = nullptr;
            };
            animation->Play();
            EXPECT_TRUE(QTest::qWaitFor([&] { return !animation->Running(); }, 5000));
            break;
        }
        }
        EXPECT_TRUE(done) << "the handler ran";
    }
};

// A reader: what it makes of the series during the paint, and of that
// after the paint; both must be the held values (Expected may say how).
struct Reader {
    const char* name;
    // Runs in the handler; gives a function read after the paint.
    std::function<std::function<Values()>(Scene&, Values& during)> read;
    // From the held values: what the reader must make.
    std::function<Values(const Values&)> expected = [](const Values& v) { return v; };
};

// Each line's last field as a number.
Values DataTextValues(TChart& chart, TChartSeries* s) {
    TSeriesDataText text(&chart, s);
    text.Delimiter = " ";
    Values v;
    std::istringstream in(text.BuildText());
    for (std::string line; std::getline(in, line);) {
        while (!line.empty() && (line.back() == '\r' || line.back() == ' ')) line.pop_back();
        if (line.empty()) continue;
        v.push_back(std::stod(line.substr(line.find_last_of(' ') + 1)));
    }
    return v;
}

const std::vector<Reader>& Readers() {
    static const std::vector<Reader> readers = {
        {"Read",
         [](Scene& s, Values& during) {
             during = ValuesOf(*s.subject);
             return std::function<Values()>([&s] { return ValuesOf(*s.subject); });
         }},
        {"Duplicate",
         [](Scene& s, Values& during) {
             TChartSeries* copy = DuplicateSeries(*s.subject);
             during = ValuesOf(*copy);
             const cb::rtl::TObjectRef<TChartSeries> kept(copy);
             return std::function<Values()>([kept] { return kept ? ValuesOf(*kept) : Values{-1}; });
         }},
        {"FedFrom",
         [](Scene& s, Values& during) {
             auto* fed = s.chart.CreateSeries<TLineSeries>();
             fed->SetDataSource(s.subject);
             during = ValuesOf(*fed);
             return std::function<Values()>([fed] { return ValuesOf(*fed); });
         }},
        {"DataText",
         [](Scene& s, Values& during) {
             during = DataTextValues(s.chart, s.subject);
             return std::function<Values()>([&s] { return DataTextValues(s.chart, s.subject); });
         }},
        {"ChangeClass",
         [](Scene& s, Values& during) {
             TChartSeries* changed = s.subject;
             ChangeSeriesClass(changed, dynamic_cast<TBarSeries*>(changed) ? HorizBarSeriesClass() : BarSeriesClass());
             s.subject = changed;
             during = ValuesOf(*changed);
             return std::function<Values()>([&s] { return ValuesOf(*s.subject); });
         }},
        {"NotifyDataChanged",
         [](Scene& s, Values& during) {
             s.subject->NotifyDataChanged();
             during = ValuesOf(*s.fedBefore);
             return std::function<Values()>([&s] { return ValuesOf(*s.fedBefore); });
         }},
        {"AddFunction",
         [](Scene& s, Values& during) {
             auto* ones = s.chart.CreateSeries<TBarSeries>();
             for (int i = 0; i < 6; ++i) ones->AddValue(1);
             auto* sum = s.chart.CreateSeries<TLineSeries>();
             sum->AttachFunction(std::make_unique<TAddPlotFunction>());
             sum->ConnectDataSource(s.subject, false);
             sum->ConnectDataSource(ones, false);
             during = ValuesOf(*sum);
             return std::function<Values()>([sum] { return ValuesOf(*sum); });
         },
         [](const Values& held) {
             Values v(std::max<std::size_t>(held.size(), 6), 1);
             for (std::size_t i = 0; i < held.size(); ++i) v[i] += held[i];
             return v;
         }},
    };
    return readers;
}

struct Case {
    Subject subject;
    Moment moment;
    int reader;
};

std::vector<Case> Cases() {
    std::vector<Case> cases;
    for (Subject s : {Subject::GroupedPie, Subject::FunctionOfTwo, Subject::Bars})
        for (Moment m : {Moment::AfterDraw, Moment::AfterDrawValues, Moment::AnimationStep})
            for (int r = 0; r < int(Readers().size()); ++r) cases.push_back({s, m, r});
    return cases;
}

class PaintHandlerReaders : public ::testing::TestWithParam<Case> {};

}  // namespace

TEST_P(PaintHandlerReaders, SeeAndKeepTheHeldPoints) {
    const Case c = GetParam();
    const Reader& reader = Readers()[std::size_t(c.reader)];
    Scene s(c.subject);
    s.Paint();
    const Values want = reader.expected(s.held);
    Values during;
    std::function<Values()> after;
    s.At(c.moment, [&] { after = reader.read(s, during); });
    EXPECT_EQ(Text(during), Text(want)) << "during the paint";
    ASSERT_TRUE(after);
    EXPECT_EQ(Text(after()), Text(want)) << "after the paint";
    s.Paint();
    EXPECT_EQ(Text(after()), Text(want)) << "after the next paint";
    EXPECT_EQ(Text(ValuesOf(*s.fedBefore)), Text(ValuesOf(*s.subject))) << "the series fed before";
}

INSTANTIATE_TEST_SUITE_P(All, PaintHandlerReaders, ::testing::ValuesIn(Cases()),
                         [](const ::testing::TestParamInfo<Case>& info) {
                             return std::string(Name(info.param.subject)) + "_" + Name(info.param.moment) + "_" +
                                    Readers()[std::size_t(info.param.reader)].name;
                         });

// The export of a grouped pie read during a paint holds no other slice.
TEST(PaintHandlerReadersText, AGroupedPieExportedInItsPaintHasNoOtherLine) {
    Scene s(Subject::GroupedPie);
    std::string text;
    s.At(Moment::AfterDraw, [&] {
        TSeriesDataText data(&s.chart, s.subject);
        data.Delimiter = " ";
        text = data.BuildText();
    });
    EXPECT_EQ(text.find("Other"), std::string::npos) << text;
    EXPECT_NE(text.find("E 1"), std::string::npos) << text;
}

// An animation stopped by a handler of a paint that draws it leaves every
// series with its values: a fed series was never refilled from the values
// on their way.
TEST(PaintHandlerReadersText, AnAnimationStoppedInAPaintLeavesTheFedSeriesWhole) {
    Scene s(Subject::Bars);
    s.At(Moment::AnimationStep, [&] { s.animation->Stop(); });
    EXPECT_EQ(Text(ValuesOf(*s.fedBefore)), "10 20 30 40");
    s.Paint();
    EXPECT_EQ(Text(ValuesOf(*s.fedBefore)), "10 20 30 40");
    EXPECT_EQ(Text(ValuesOf(*s.subject)), "10 20 30 40");
}
