// Stacked bars, areas and lines in a drawing: the stack bases a drawing
// works with are those each point asks for on its own, and the drawing
// works them out once, looking at its deadline while it does.
#include "chart/component/Chart.h"
#include "chart/core/DrawDeadline.h"
#include "chart/series/bar/BarSeries.h"
#include "chart/series/line/AreaSeries.h"
#include "chart/series/line/LineSeries.h"

#include "platform/gfx/Bitmap.h"

#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <memory>
#include <string>
#include <vector>

using namespace cb::chart;

namespace {

std::unique_ptr<TChart> NewChart() {
    auto chart = std::make_unique<TChart>();
    chart->resize(600, 400);
    chart->SetView3D(false);
    chart->Legend().SetVisible(false);
    return chart;
}

void Draw(TChart& chart) {
    auto b = chart.DrawToBitmap(clWhite, chart.PanelRect());
    b->Canvas().ReleasePainter();
}

// Series that count how often their stack values are read.
long long gStackReads = 0;

class TCountedBars : public TBarSeries {
public:
    double StackValue(int index) override {
        ++gStackReads;
        return TBarSeries::StackValue(index);
    }
};

class TCountedAreas : public TAreaSeries {
public:
    double StackValue(int index) override {
        ++gStackReads;
        return TAreaSeries::StackValue(index);
    }
};

class TCountedLines : public TLineSeries {
public:
    double StackValue(int index) override {
        ++gStackReads;
        return TLineSeries::StackValue(index);
    }
};

// A value of series k at point i: both signs, and zeros, in every stack.
double ValueAt(int k, int i) {
    const int v = (i * 7 + k * 13) % 23 - 8;
    return v == 3 ? 0 : v * 1.25;
}

// Series with the values of ValueAt; the first of a stack sets the layout.
template <class T>
T* AddValues(TChart& chart, int k, int points) {
    auto* s = chart.CreateSeries<T>();
    s->Marks().SetVisible(false);
    for (int i = 0; i < points; ++i) s->AddValue(ValueAt(k, i));
    return s;
}

struct TStackCase {
    std::string name;
    // Fills the chart; answers the series whose bases are compared.
    std::function<std::vector<TChartSeries*>(TChart&)> make;
    // The bases of series s at point i, asked one by one.
    std::function<double(TChartSeries*, int, bool)> base;
};

double BarBase(TChartSeries* s, int i, bool all) {
    return static_cast<TBarSeries*>(s)->StackBase(i, all);
}
double LineBase(TChartSeries* s, int i, bool all) {
    return static_cast<TCustomSeries*>(s)->StackBase(i, all);
}

std::vector<TStackCase> StackCases() {
    return {
        {"bars stacked, in two stack groups, one series inactive, of uneven lengths",
         [](TChart& c) {
             std::vector<TChartSeries*> all;
             for (int k = 0; k < 6; ++k) {
                 auto* s = AddValues<TBarSeries>(c, k, 12 - k);
                 s->SetMultiBar(mbStacked);
                 s->SetStackGroup(k % 2);
                 all.push_back(s);
             }
             all[2]->SetActive(false);
             return all;
         },
         BarBase},
        {"bars stacked to 100 %",
         [](TChart& c) {
             std::vector<TChartSeries*> all;
             for (int k = 0; k < 4; ++k) {
                 auto* s = AddValues<TBarSeries>(c, k, 10);
                 s->SetMultiBar(mbStacked100);
                 all.push_back(s);
             }
             return all;
         },
         BarBase},
        {"horizontal bars stacked beside vertical ones, which stack apart",
         [](TChart& c) {
             std::vector<TChartSeries*> all;
             for (int k = 0; k < 4; ++k) {
                 auto* s = AddValues<TBarSeries>(c, k, 8);
                 if (k % 2) s->SetOrientation(boHorizontal);
                 s->SetMultiBar(mbStacked);
                 all.push_back(s);
             }
             return all;
         },
         BarBase},
        {"bars each stacked on themselves",
         [](TChart& c) {
             std::vector<TChartSeries*> all;
             for (int k = 0; k < 3; ++k) {
                 auto* s = AddValues<TBarSeries>(c, k, 15);
                 s->SetMultiBar(mbSelfStack);
                 all.push_back(s);
             }
             return all;
         },
         BarBase},
        {"areas and lines stacked, each class on its own",
         [](TChart& c) {
             std::vector<TChartSeries*> all;
             for (int k = 0; k < 6; ++k) {
                 TCustomSeries* s = k % 2 ? static_cast<TCustomSeries*>(AddValues<TAreaSeries>(c, k, 9 + k))
                                          : AddValues<TLineSeries>(c, k, 9 + k);
                 s->SetStacked(k % 2 ? cssStack100 : cssStack);
                 all.push_back(s);
             }
             all[3]->SetActive(false);
             return all;
         },
         LineBase},
        {"lines of a class and of its subclass stack together",
         [](TChart& c) {
             std::vector<TChartSeries*> all;
             for (int k = 0; k < 4; ++k) {
                 TCustomSeries* s = k % 2 ? static_cast<TCustomSeries*>(AddValues<TCountedLines>(c, k, 7))
                                          : AddValues<TLineSeries>(c, k, 7);
                 s->SetStacked(cssStack);
                 all.push_back(s);
             }
             return all;
         },
         LineBase},
    };
}

// The bases a drawing works with are the ones each point asks for outside
// a drawing, for every series and point, below and whole; and so are the
// value extremes the axes span.
TEST(StackedSeries, ADrawingStacksAsEveryPointAskedAlone) {
    for (const TStackCase& c : StackCases()) {
        SCOPED_TRACE(c.name);
        auto chart = NewChart();
        const std::vector<TChartSeries*> series = c.make(*chart);
        std::vector<std::vector<double>> below, whole;
        std::vector<double> highest, lowest;
        for (TChartSeries* s : series) {
            below.emplace_back();
            whole.emplace_back();
            for (int i = 0; i < s->PointCount(); ++i) {
                below.back().push_back(c.base(s, i, false));
                whole.back().push_back(c.base(s, i, true));
            }
            highest.push_back(s->YMandatory() ? s->HighestY() : s->HighestX());
            lowest.push_back(s->YMandatory() ? s->LowestY() : s->LowestX());
        }
        int asked = 0;
        chart->OnAfterDraw = [&](TCustomAxisPanel*) {
            ASSERT_NE(DrawingUnderWay(), 0u);
            for (std::size_t k = 0; k < series.size(); ++k) {
                TChartSeries* s = series[k];
                for (int i = 0; i < s->PointCount(); ++i, ++asked) {
                    EXPECT_EQ(c.base(s, i, false), below[k][std::size_t(i)]) << "series " << k << " point " << i;
                    EXPECT_EQ(c.base(s, i, true), whole[k][std::size_t(i)]) << "series " << k << " point " << i;
                }
                EXPECT_EQ(s->YMandatory() ? s->HighestY() : s->HighestX(), highest[k]) << "series " << k;
                EXPECT_EQ(s->YMandatory() ? s->LowestY() : s->LowestX(), lowest[k]) << "series " << k;
            }
        };
        Draw(*chart);
        EXPECT_FALSE(chart->LastDrawCutShort());
        EXPECT_GT(asked, 0);
    }
}

// A drawing of stacked series reads each stack value a few times, not
// once for every series below it and every time an axis asks: the work of
// stacking follows the points, not points times series squared.
TEST(StackedSeries, ADrawingReadsEachStackValueAFewTimes) {
    constexpr int kSeries = 40, kPoints = 60;
    struct Case {
        const char* name;
        std::function<void(TChart&, int)> add;
    } cases[] = {
        {"bars stacked", [](TChart& c, int k) { AddValues<TCountedBars>(c, k, kPoints)->SetMultiBar(mbStacked); }},
        {"bars stacked to 100 %",
         [](TChart& c, int k) { AddValues<TCountedBars>(c, k, kPoints)->SetMultiBar(mbStacked100); }},
        {"bars stacked in 3D",
         [](TChart& c, int k) {
             c.SetView3D(true);
             AddValues<TCountedBars>(c, k, kPoints)->SetMultiBar(mbStacked);
         }},
        {"areas stacked", [](TChart& c, int k) { AddValues<TCountedAreas>(c, k, kPoints)->SetStacked(cssStack); }},
        {"lines stacked to 100 %",
         [](TChart& c, int k) { AddValues<TCountedLines>(c, k, kPoints)->SetStacked(cssStack100); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto chart = NewChart();
        for (int k = 0; k < kSeries; ++k) c.add(*chart, k);
        gStackReads = 0;
        Draw(*chart);
        EXPECT_FALSE(chart->LastDrawCutShort());
        // Asked point by point the stack reads kSeries / 2 values per point
        // on average, for each base and each extreme.
        EXPECT_LE(gStackReads, 2LL * kSeries * kPoints);
    }
}

// A drawing whose deadline has passed before it begins stacks nothing: the
// preparation (stack bases, the axes' ranges) asks the deadline too.
TEST(StackedSeries, TheStackingOfADrawingStopsAtItsDeadline) {
    auto chart = NewChart();
    for (int k = 0; k < 30; ++k) AddValues<TCountedBars>(*chart, k, 50)->SetMultiBar(mbStacked);
    for (int k = 0; k < 30; ++k) AddValues<TCountedAreas>(*chart, k, 50)->SetStacked(cssStack);
    SetDrawTimeLimit(std::chrono::nanoseconds(0));
    gStackReads = 0;
    Draw(*chart);
    SetDrawTimeLimit(kDrawTimeLimit);
    EXPECT_TRUE(chart->LastDrawCutShort());
    EXPECT_EQ(gStackReads, 0);
    // The next drawing, within its limit, stacks whole.
    Draw(*chart);
    EXPECT_FALSE(chart->LastDrawCutShort());
    EXPECT_GT(gStackReads, 0);
}

}  // namespace
