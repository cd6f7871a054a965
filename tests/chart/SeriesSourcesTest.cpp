// Data sources, functions attached to a series, sample values and copying
// one series into another.
#include "chart/component/AxisPanel.h"
#include "chart/core/PlotExceptions.h"
#include "chart/core/PlotTexts.h"
#include "chart/series/ChartSeries.h"
#include "chart/series/PlotFunction.h"
#include "chart/series/SeriesHelpers.h"
#include "chart/series/bar/BarSeries.h"
#include "chart/series/line/AreaSeries.h"
#include "chart/series/line/LineSeries.h"
#include "chart/series/pie/PieSeries.h"
#include "platform/rtl/ObjectRef.h"

#include <QCoreApplication>
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <optional>
#include <string>
#include <vector>

using namespace cb::chart;

namespace {

std::vector<double> Values(const TChartValueList& l) {
    return std::vector<double>(l.Data(), l.Data() + l.ValueCount());
}

std::string ErrorOf(const std::function<void()>& f) {
    try {
        f();
    } catch (const ChartException& e) {
        return e.what();
    }
    return "(no error)";
}

// Sums the first source point by point; records how often it ran.
struct TSumFunction : TPlotFunction {
    int runs = 0;
    double ValueOfRange(TChartSeries& source, int first, int last) override {
        ++runs;
        if (first < 0) first = 0, last = source.PointCount() - 1;
        double sum = 0;
        for (int i = first; i <= last; ++i) sum += SourceValues(source).Value(i);
        return sum;
    }
    std::unique_ptr<TPlotFunction> Clone() const override { return CloneFunction(*this); }
};

struct Chart {
    TAxisPanel chart;
    template <class T = TLineSeries>
    T* Add(const std::string& name) {
        T* s = chart.CreateSeries<T>();
        s->SetName(name);
        return s;
    }
};

TEST(DataSources, RefusalsNameTheirCauseAndChangeNothing) {
    Chart c;
    auto* a = c.Add("A");
    auto* b = c.Add("B");
    auto* d = c.Add("D");
    a->AddValue(1);
    b->SetDataSource(a);
    d->SetDataSource(b);
    TChartSeries loose;
    loose.SetName("Loose");
    EXPECT_EQ(ErrorOf([&] { loose.SetDataSource(a); }), "No ParentChart to validate DataSource");
    EXPECT_EQ(ErrorOf([&] { a->SetDataSource(a); }), "No valid DataSource: A");
    // D is fed by B, which is fed by A: A may not take D.
    a->AddValue(2);
    EXPECT_EQ(ErrorOf([&] { a->SetDataSource(d); }), "Circular Series dependences are not allowed");
    EXPECT_TRUE(a->DataSources().empty());
    EXPECT_EQ(Values(a->YValues()), (std::vector<double>{1, 2}));
    EXPECT_EQ(Values(d->YValues()), (std::vector<double>{1, 2}));
    // A function that refuses a source refuses it as a data source.
    struct TPicky : TSumFunction {
        bool AcceptsSource(TChartSeries*) override { return false; }
    };
    auto* f = c.Add("F");
    f->AttachFunction(std::make_unique<TPicky>());
    EXPECT_EQ(ErrorOf([&] { f->SetDataSource(a); }), "No valid DataSource: A");
}

TEST(DataSources, ConnectReplaceAndDrop) {
    Chart c;
    auto* a = c.Add("A");
    auto* b = c.Add("B");
    auto* t = c.Add("T");
    a->AddValue(1);
    b->AddValue(5);
    EXPECT_EQ(t->ConnectDataSource(a, false), 0);
    EXPECT_EQ(t->ConnectDataSource(b, false), 1);
    EXPECT_EQ(t->ConnectDataSource(b, false), -1);  // already there
    EXPECT_EQ(t->DataSources().size(), 2u);
    // A source already linked is not linked again, also when it would
    // replace the others: -1, and the sources stay as they were.
    EXPECT_EQ(t->ConnectDataSource(a, true), -1);
    t->SetDataSource(b);
    EXPECT_EQ(t->DataSources(), (std::vector<TChartSeries*>{a, b}));
    auto* u = c.Add("U");
    u->AddValue(9);
    t->SetDataSource(u);  // a new source replaces both
    EXPECT_EQ(t->DataSources(), std::vector<TChartSeries*>{u});
    EXPECT_EQ(b->Dependents().IndexOf(t), -1);
    t->SetDataSource(b);
    EXPECT_EQ(a->Dependents().IndexOf(t), -1);
    EXPECT_EQ(Values(t->YValues()), (std::vector<double>{5}));
    EXPECT_FALSE(t->ManualData());
    t->SetDataSource(nullptr);  // the points stay
    EXPECT_TRUE(t->DataSources().empty());
    EXPECT_EQ(b->Dependents().IndexOf(t), -1);
    EXPECT_EQ(Values(t->YValues()), (std::vector<double>{5}));
    b->AddValue(6);
    EXPECT_EQ(t->PointCount(), 1);
}

// Adding a source after the others makes the checks of setting one: a
// series out of any chart, itself, a source its function refuses and a
// source fed by the series are refused with the message of each, and the
// series keeps its sources and points; a source already there is not added
// again. An accepted one is followed at once.
TEST(DataSources, AddingASourceChecksItAsSettingOneDoes) {
    Chart c;
    auto* a = c.Add("A");
    auto* b = c.Add("B");
    auto* t = c.Add("T");
    a->AddValue(1);
    b->AddValue(5);
    t->AddDataSource(a);
    t->AddDataSource(b);
    t->AddDataSource(b);
    EXPECT_EQ(t->DataSources(), (std::vector<TChartSeries*>{a, b}));
    EXPECT_EQ(b->Dependents().IndexOf(t), 0);
    EXPECT_EQ(Values(t->YValues()), (std::vector<double>{1}));  // refilled from the first

    TChartSeries loose;
    loose.SetName("Loose");
    struct TPicky : TSumFunction {
        bool AcceptsSource(TChartSeries* s) override { return s->Name() != "B"; }
    };
    auto* f = c.Add("F");
    f->AttachFunction(std::make_unique<TPicky>());
    auto* fed = c.Add("Fed");
    fed->SetDataSource(t);
    const struct Case {
        const char* what;
        TChartSeries* series;
        TChartSeries* source;
        std::string error;
    } cases[] = {
        {"out of any chart", &loose, a, "No ParentChart to validate DataSource"},
        {"itself", t, t, "No valid DataSource: T"},
        {"refused by the function", f, b, "No valid DataSource: B"},
        {"fed by the series", t, fed, "Circular Series dependences are not allowed"},
        {"feeding itself through another", a, t, "Circular Series dependences are not allowed"},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.what);
        const std::vector<TChartSeries*> sources = k.series->DataSources();
        const std::vector<double> points = Values(k.series->YValues());
        EXPECT_EQ(ErrorOf([&] { k.series->AddDataSource(k.source); }), k.error);
        EXPECT_EQ(k.series->DataSources(), sources);
        EXPECT_EQ(Values(k.series->YValues()), points);
        EXPECT_EQ(k.source->Dependents().IndexOf(k.series), -1);
    }
    f->AddDataSource(a);
    EXPECT_EQ(f->DataSources(), std::vector<TChartSeries*>{a});
}

// Clearing a series' data sources takes away the points they gave, also
// a function's results; points entered by hand stay, and so do those of a
// series that had no source. The series leaves its sources' dependents and
// follows them no more.
TEST(DataSources, ClearingTheSourcesTakesTheirPointsAway) {
    Chart c;
    auto* a = c.Add("A");
    auto* b = c.Add("B");
    for (double v : {1.0, 2.0, 3.0}) a->AddValue(v);
    b->AddValue(10);
    const struct Case {
        const char* what;
        std::function<TChartSeries*(Chart&)> make;
        std::optional<std::vector<double>> left;  // none: the points it had
    } cases[] = {
        {"copies of one source",
         [&](Chart& k) {
             auto* t = k.Add("Copy");
             t->SetDataSource(a);
             return t;
         },
         std::vector<double>{}},
        {"a function of two sources",
         [&](Chart& k) {
             auto* t = k.Add("Sum");
             t->AttachFunction(std::make_unique<TSumFunction>());
             t->AddDataSource(a);
             t->AddDataSource(b);
             return t;
         },
         std::vector<double>{}},
        {"points entered by hand after the source's",
         [&](Chart& k) {
             auto* t = k.Add("Hand");
             t->SetDataSource(a);
             t->SetManualData(true);
             return t;
         },
         std::vector<double>{1, 2, 3}},
        {"no source, points by hand",
         [&](Chart& k) {
             auto* t = k.Add("Own");
             t->AddValue(7);
             return t;
         },
         std::vector<double>{7}},
        {"no source, sample values",
         [&](Chart& k) {
             auto* t = k.Add("Samples");
             t->FillSampleValues(4);
             return t;
         },
         std::nullopt},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.what);
        TChartSeries* t = k.make(c);
        const std::vector<double> before = Values(t->YValues());
        ClearDataSources(*t);
        EXPECT_TRUE(t->DataSources().empty());
        EXPECT_EQ(a->Dependents().IndexOf(t), -1);
        EXPECT_EQ(b->Dependents().IndexOf(t), -1);
        EXPECT_EQ(Values(t->YValues()), k.left.value_or(before));
        const int n = t->PointCount();
        a->AddValue(4);
        EXPECT_EQ(t->PointCount(), n);
        a->DeletePoint(a->PointCount() - 1);
    }
}

// A copy's after-add handler hears of every point it takes: each point of a
// refill, each point followed one by one, and the refill that a release of
// held updates brings. A handler that frees the copy ends the refill.
TEST(DataSources, ACopyHearsOfEveryPointItTakes) {
    Chart c;
    auto* a = c.Add("A");
    auto* b = c.Add("B");
    for (double v : {1.0, 2.0, 3.0}) a->AddValue(v);
    std::vector<int> heard;
    b->OnAfterAdd = [&heard](TChartSeries* s, int index) {
        heard.push_back(index);
        EXPECT_LT(index, s->PointCount());
    };
    b->SetDataSource(a);
    EXPECT_EQ(heard, (std::vector<int>{0, 1, 2}));
    heard.clear();
    a->AddValue(4);
    EXPECT_EQ(heard, (std::vector<int>{3}));
    heard.clear();
    a->HoldUpdates();
    a->AddValue(5);
    a->AddValue(6);
    EXPECT_TRUE(heard.empty());
    a->ReleaseUpdates();
    EXPECT_EQ(heard, (std::vector<int>{0, 1, 2, 3, 4, 5}));
    EXPECT_EQ(Values(b->YValues()), Values(a->YValues()));
    // A value list that changes the field it is filled from refills its series.
    heard.clear();
    b->YValues().SetValueSource("Sales");
    EXPECT_EQ(heard.size(), 6u);
    heard.clear();
    b->YValues().SetValueSource("Sales");
    EXPECT_TRUE(heard.empty());

    b->OnAfterAdd = [&b](TChartSeries*, int index) {
        if (index == 1) delete b;
    };
    const cb::rtl::TObjectRef<TChartSeries> copy(b);
    b->RequestDataRefresh();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_FALSE(copy);
    a->AddValue(7);
    EXPECT_EQ(a->PointCount(), 7);
}

TEST(DataSources, ManualDataFollowsWhereThePointsCameFrom) {
    Chart c;
    auto* a = c.Add("A");
    EXPECT_FALSE(a->ManualData());
    a->AddValue(3);
    EXPECT_TRUE(a->ManualData());
    a->FillSampleValues(5);
    EXPECT_FALSE(a->ManualData());
    a->AddValue(3);
    auto* b = c.Add("B");
    b->AddValue(1);
    b->SetDataSource(a);
    EXPECT_FALSE(b->ManualData());
    a->AddValue(4);  // followed, not added by hand
    EXPECT_FALSE(b->ManualData());
}

TEST(DataSources, FunctionComputesFromItsSourcesAndFollowsThem) {
    Chart c;
    auto* a = c.Add<TBarSeries>("A");
    auto* out = c.Add<TBarSeries>("Out");
    for (double v : {1.0, 2.0, 3.0}) a->AddValue(v);
    auto owned = std::make_unique<TSumFunction>();
    TSumFunction* f = owned.get();
    out->AttachFunction(std::move(owned));
    EXPECT_EQ(f->ParentSeries(), out);
    out->SetDataSource(a);
    EXPECT_EQ(Values(out->YValues()), (std::vector<double>{6}));
    EXPECT_EQ(Values(out->XValues()), (std::vector<double>{1}));  // middle of 0..2 on a bar series
    a->AddValue(4);                                               // one point added: the whole result again
    EXPECT_EQ(Values(out->YValues()), (std::vector<double>{10}));
    a->DeletePoint(0);
    EXPECT_EQ(Values(out->YValues()), (std::vector<double>{9}));
    f->SetPeriod(2);
    EXPECT_EQ(Values(out->YValues()), (std::vector<double>{5}));  // 2+3; the lone 4 adds nothing
    const int runs = f->runs;
    f->HoldRecalculation();
    f->SetPeriod(1);
    EXPECT_EQ(f->runs, runs);
    f->ReleaseRecalculation();
    EXPECT_EQ(Values(out->YValues()), (std::vector<double>{2, 3, 4}));
    EXPECT_EQ(ErrorOf([&] { f->SetPeriod(-1); }), "Function Period should be >= 0");
    EXPECT_EQ(f->Period(), 1);
    // Handed the function it holds, the series keeps it, alive.
    out->AttachFunction(std::unique_ptr<TPlotFunction>(f));
    EXPECT_EQ(out->Function(), f);
    EXPECT_EQ(f->ParentSeries(), out);
    a->AddValue(5);
    EXPECT_EQ(Values(out->YValues()), (std::vector<double>{2, 3, 4, 5}));
    out->AttachFunction(nullptr);
    EXPECT_EQ(out->Function(), nullptr);
}

TEST(SampleValues, CountsAndErrors) {
    Chart c;
    auto* line = c.Add("L");
    line->AddValue(1);
    EXPECT_EQ(ErrorOf([&] { line->FillSampleValues(-1); }), "FillSampleValues NumValues must be > 0");
    EXPECT_EQ(line->PointCount(), 1);
    line->FillSampleValues();
    EXPECT_EQ(line->PointCount(), 25);
    line->SetSampleCount(7);
    line->FillSampleValues(0);
    EXPECT_EQ(line->PointCount(), 7);
    line->FillSampleValues(1);
    EXPECT_EQ(line->PointCount(), 1);
    auto* pie = c.Add<TPieSeries>("P");
    pie->FillSampleValues();
    ASSERT_EQ(pie->PointCount(), 8);
    EXPECT_EQ(pie->PointLabel(0), "Cars");
    for (int i = 0; i < 8; ++i) {
        EXPECT_GE(pie->YValues().Value(i), 1);
        EXPECT_LE(pie->YValues().Value(i), 1000);
    }
    auto* area = c.Add<THorizAreaSeries>("Ar");
    area->FillSampleValues();
    EXPECT_EQ(area->PointCount(), 10);
}

TEST(SampleValues, FollowTheRangesOfTheOtherSeries) {
    Chart c;
    auto* alone = c.Add("Alone");
    alone->FillSampleValues(11);
    // Alone in the chart: X 0..10, Y starting within 0..1000, never negative.
    EXPECT_EQ(alone->XValues().Value(0), 0);
    EXPECT_EQ(alone->XValues().Value(10), 10);
    for (int i = 0; i < 11; ++i) EXPECT_GE(alone->YValues().Value(i), 0);
    alone->RemoveAllPoints();
    for (double x : {100.0, 150.0, 200.0}) alone->AddPoint(x, 5000 + x);
    auto* sample = c.Add("S");
    sample->FillSampleValues(5);
    EXPECT_EQ(Values(sample->XValues()), (std::vector<double>{100, 125, 150, 175, 200}));
    // A horizontal series takes its positions from the vertical axis.
    auto* across = c.Add<THorizLineSeries>("H");
    const double low = c.chart.AxisLowestY(&c.chart.LeftAxis()), high = c.chart.AxisHighestY(&c.chart.LeftAxis());
    across->FillSampleValues(3);
    EXPECT_EQ(Values(across->YValues()), (std::vector<double>{low, (low + high) / 2, high}));
    for (int i = 0; i < 3; ++i) EXPECT_GE(across->XValues().Value(i), 0);
}

// Bars stand at 0, 1, 2 ... whatever the other series' ranges, unless a bar
// series of their own kind stands at positions of its own.
TEST(SampleValues, BarsTakeValuesOnlyUnlessAnotherBarSeriesHasPositions) {
    enum TOther {
        none,
        atIndices,
        positioned,
        positionedOtherWay
    };
    struct Case {
        const char* name;
        TBarOrientation orientation;
        TOther other;  // the bar series beside the line, if any
        bool followsRanges;
    };
    const Case cases[] = {
        {"vertical alone with a line", boVertical, none, false},
        {"vertical beside bars at 0, 1, 2", boVertical, atIndices, false},
        {"vertical beside positioned bars", boVertical, positioned, true},
        {"vertical beside positioned horizontal bars", boVertical, positionedOtherWay, false},
        {"horizontal alone with a line", boHorizontal, none, false},
        {"horizontal beside positioned bars", boHorizontal, positioned, true},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.name);
        Chart c;
        auto* line = c.Add("L");
        for (double x : {100.0, 150.0, 200.0}) line->AddPoint(x, 5000 + x);
        if (k.other != none) {
            auto* other = c.Add<TBarSeries>("Other");
            const bool vertical = (k.orientation == boVertical) == (k.other != positionedOtherWay);
            other->SetOrientation(vertical ? boVertical : boHorizontal);
            for (int i = 0; i < 3; ++i) {
                const double at = k.other == atIndices ? i : 100 + 50 * i;
                vertical ? other->AddPoint(at, 10) : other->AddPoint(10, at);
            }
        }
        auto* bars = c.Add<TBarSeries>("B");
        bars->SetOrientation(k.orientation);
        bars->FillSampleValues(3);
        ASSERT_EQ(bars->PointCount(), 3);
        const bool vertical = k.orientation == boVertical;
        const std::vector<double> positions = Values(vertical ? bars->XValues() : bars->YValues());
        if (k.followsRanges)
            EXPECT_NE(positions, (std::vector<double>{0, 1, 2}));
        else
            EXPECT_EQ(positions, (std::vector<double>{0, 1, 2}));
        for (int i = 0; i < 3; ++i) EXPECT_GE((vertical ? bars->YValues() : bars->XValues()).Value(i), 0);
    }
}

TEST(SampleValues, DateTimePositionsStartToday) {
    Chart c;
    auto* s = c.Add("S");
    s->XValues().SetDateTime(true);
    s->FillSampleValues(3);
    const double today = std::floor(s->XValues().Value(0));
    EXPECT_EQ(Values(s->XValues()), (std::vector<double>{today, today + 1, today + 2}));
}

TEST(SampleValues, GallerySampleAndRefillAtRunTime) {
    Chart c;
    auto* first = c.Add("First");
    auto* second = c.Add("Second");
    first->PrepareGallerySample(false);
    EXPECT_EQ(first->PointCount(), 4);
    EXPECT_FALSE(first->Marks().Visible());
    EXPECT_EQ(first->Marks().Font().Size(), 7);
    EXPECT_EQ(first->Marks().DrawEvery(), 2);
    EXPECT_EQ(first->SeriesColor(), 0xC0C0C0u);
    first->PrepareGallerySample(true);
    second->PrepareGallerySample(true);
    EXPECT_EQ(first->SeriesColor(), c.chart.PaletteColor(0));
    EXPECT_EQ(second->SeriesColor(), c.chart.PaletteColor(3));

    // A series without data of its own fills itself only when asked to.
    auto* empty = c.Add("E");
    empty->RequestDataRefresh();
    EXPECT_EQ(empty->PointCount(), 0);
    RandomSampleValuesAtRunTime() = true;
    empty->RequestDataRefresh();
    RandomSampleValuesAtRunTime() = false;
    EXPECT_EQ(empty->PointCount(), 25);
    auto* manual = c.Add("M");
    manual->AddValue(1);
    RandomSampleValuesAtRunTime() = true;
    manual->RequestDataRefresh();
    RandomSampleValuesAtRunTime() = false;
    EXPECT_EQ(manual->PointCount(), 1);
}

TEST(Copying, AssignCopiesSettingsAndPoints) {
    Chart c;
    auto* src = c.Add("Src");
    src->SetSeriesColor(0x123456);
    src->SetValueFormat("0.0");
    src->SetColorEachPoint(true);
    src->Marks().SetVisible(false);
    src->SetRefreshOptions(roFollowClears);
    src->YValues().SetDateTime(true);
    src->AddPoint(1, 10, std::string("a"));
    src->AddPoint(2, 20, std::nullopt, 0x00FF00);
    src->AddPoint(5, 30);
    auto* copy = c.Add("Copy");
    copy->Assign(*src);
    EXPECT_EQ(copy->SeriesColor(), 0x123456u);
    EXPECT_EQ(copy->ValueFormat(), "0.0");
    EXPECT_TRUE(copy->ColorEachPoint());
    EXPECT_FALSE(copy->Marks().Visible());
    EXPECT_EQ(copy->RefreshOptions(), unsigned(roFollowClears));
    EXPECT_TRUE(copy->YValues().DateTime());
    EXPECT_EQ(Values(copy->XValues()), (std::vector<double>{1, 2, 5}));
    EXPECT_EQ(Values(copy->YValues()), (std::vector<double>{10, 20, 30}));
    EXPECT_EQ(copy->PointLabel(0), "a");
    EXPECT_EQ(copy->StoredPointColor(1), 0x00FF00u);
    EXPECT_EQ(copy->StoredPointColor(2), clDefault);
    EXPECT_TRUE(copy->ManualData());
    // A source without colours leaves the copy without them.
    auto* plain = c.Add("Plain");
    plain->AddValue(1);
    copy->Assign(*plain);
    EXPECT_FALSE(copy->HasColorList());
    EXPECT_EQ(copy->PointCount(), 1);
}

// The source's function comes along when the copy has none; a function of
// the copy's own stays.
TEST(Copying, AssignTakesTheFunctionAlongWhenTheCopyHasNone) {
    Chart c;
    auto* data = c.Add("Data");
    data->AddValue(2);
    data->AddValue(3);
    auto* sum = c.Add("Sum");
    sum->AttachFunction(std::make_unique<TSumFunction>());
    sum->SetDataSource(data);
    auto* copy = c.Add("Copy");
    copy->Assign(*sum);
    // Copied, not moved: a clone must not take the function of the series it copies.
    ASSERT_NE(sum->Function(), nullptr);
    ASSERT_NE(copy->Function(), nullptr);
    EXPECT_NE(copy->Function(), sum->Function());
    EXPECT_EQ(Values(copy->YValues()), Values(sum->YValues()));
    auto* own = c.Add("Own");
    own->AttachFunction(std::make_unique<TSumFunction>());
    TPlotFunction* kept = own->Function();
    own->Assign(*sum);
    EXPECT_EQ(own->Function(), kept);
}

TEST(Copying, HorizontalAndVerticalSeriesTradeXAndY) {
    Chart c;
    auto* line = c.Add("L");
    line->AddPoint(1, 10);
    line->AddPoint(2, 20);
    line->XValues().SetDateTime(true);
    auto* bars = c.Add<TBarSeries>("B");
    bars->SetOrientation(boHorizontal);
    bars->AssignSeries(*line);
    // The bars' values are their X: the line's Y values.
    EXPECT_EQ(Values(bars->XValues()), (std::vector<double>{10, 20}));
    EXPECT_EQ(Values(bars->YValues()), (std::vector<double>{1, 2}));
    EXPECT_TRUE(bars->YValues().DateTime());  // settings cross too
    EXPECT_FALSE(bars->XValues().DateTime());
    auto* back = c.Add("Back");
    back->AssignSeries(*bars);
    EXPECT_EQ(Values(back->XValues()), (std::vector<double>{1, 2}));
    EXPECT_EQ(Values(back->YValues()), (std::vector<double>{10, 20}));
}

TEST(Copying, DataSourcesAndFunctionTravelWithACopy) {
    Chart c;
    auto* a = c.Add("A");
    for (double v : {1.0, 2.0}) a->AddValue(v);
    auto* src = c.Add("Src");
    src->AttachFunction(std::make_unique<TSumFunction>());
    src->SetDataSource(a);
    auto* copy = c.Add("Copy");
    copy->Assign(*src);
    EXPECT_EQ(copy->DataSources(), std::vector<TChartSeries*>{a});
    ASSERT_NE(copy->Function(), nullptr);
    EXPECT_NE(copy->Function(), src->Function());  // the source keeps its own
    EXPECT_EQ(copy->Function()->ParentSeries(), copy);
    EXPECT_EQ(Values(copy->YValues()), (std::vector<double>{3, 3}));  // a line: a level line
    // A copy that would feed itself is refused and changes nothing.
    auto* victim = c.Add("V");
    victim->AddValue(9);
    a->SetDataSource(victim);
    EXPECT_EQ(ErrorOf([&] { victim->Assign(*src); }), "Circular Series dependences are not allowed");
    EXPECT_EQ(Values(victim->YValues()), (std::vector<double>{9}));
    EXPECT_EQ(victim->Function(), nullptr);
}

}  // namespace
