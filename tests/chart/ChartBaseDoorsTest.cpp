// Every value the panel, a value list and a series take, at the ends of
// their type: each number is held to what a stored chart keeps (so a chart
// saved with it is read back), a number that is no colour leaves a colour as
// it was, and an index outside the points raises ChartException or is
// passed over, nothing changed; then the chart is drawn flat and in 3D and
// copied, under the sanitizers.
#include "chart/component/Chart.h"
#include "chart/core/PlotExceptions.h"
#include "chart/core/PropertyRanges.h"
#include "chart/series/ChartSeries.h"
#include "chart/series/ChartValueList.h"
#include "chart/series/SeriesHelpers.h"
#include "chart/series/bar/BarSeries.h"
#include "chart/series/line/LineSeries.h"
#include "tests/chart/EdgeCharts.h"

#include <gtest/gtest.h>

#include <climits>
#include <cmath>
#include <functional>
#include <limits>
#include <string>
#include <vector>

using namespace cb::chart;

namespace {

const long kEnds[] = {LONG_MIN, INT_MIN, -1, 0, 1, INT_MAX, LONG_MAX};

void DrawBoth(TChart& chart) {
    for (bool view3D : {false, true}) {
        chart.SetView3D(view3D);
        (void)chart.DrawToBitmap(clWhite, chart.PanelRect());
    }
}

// A number of the panel or a series: how it is set and read, and the range a
// stored chart keeps it in.
template <class O>
struct Door {
    const char* name;
    std::function<void(O&, long)> set;
    std::function<long(const O&)> get;
    TIntRange range;
};

TEST(PanelDoors, EveryNumberIsHeldToWhatAStoredChartKeeps) {
    using P = TCustomPlotPanel;
    auto margin = [](int i) {
        return Door<P>{"Margin", [i](P& p, long v) { p.SetMargin(i, int(std::clamp<long>(v, INT_MIN, INT_MAX))); },
                       [i](const P& p) { return long(p.GetMargin(i)); }, kMarginRange};
    };
    auto whole = [](long v) { return int(std::clamp<long>(v, INT_MIN, INT_MAX)); };
    auto printMargin = [&](int side) {
        return Door<P>{"PrintMargins",
                       [=](P& p, long v) {
                           TRect m = p.PrintMargins();
                           (&m.Left)[side] = whole(v);
                           p.SetPrintMargins(m);
                       },
                       [=](const P& p) { return long((&p.PrintMargins().Left)[side]); }, kPercentRange};
    };
    const Door<P> doors[] = {
        margin(0),
        margin(1),
        margin(2),
        margin(3),
        {"BorderRound", [&](P& p, long v) { p.SetBorderRound(whole(v)); },
         [](const P& p) { return long(p.BorderRound()); }, kBorderRoundRange},
        {"BevelWidth", [&](P& p, long v) { p.SetBevelWidth(whole(v)); },
         [](const P& p) { return long(p.BevelWidth()); }, kPanelBevelRange},
        {"BorderWidth", [&](P& p, long v) { p.SetBorderWidth(whole(v)); },
         [](const P& p) { return long(p.BorderWidth()); }, kPanelBevelRange},
        {"PrintResolution", [&](P& p, long v) { p.SetPrintResolution(whole(v)); },
         [](const P& p) { return long(p.PrintResolution()); }, kPrintResolutionRange},
        printMargin(0),
        printMargin(1),
        printMargin(2),
        printMargin(3),
    };
    for (const Door<P>& d : doors)
        for (long v : kEnds) {
            SCOPED_TRACE(std::string(d.name) + " = " + std::to_string(v));
            TChart chart;
            chart.resize(300, 200);
            chart.CreateSeries<TBarSeries>()->AddValue(3);
            d.set(chart, v);
            const long held = d.get(chart);
            EXPECT_TRUE(d.range.Holds(held)) << held;
            if (d.range.Holds(whole(v)) && whole(v) == v) {
                EXPECT_EQ(held, v);
            }
            DrawBoth(chart);
            TChart copy;
            copy.Assign(chart);
            EXPECT_EQ(d.get(copy), held);
        }
}

TEST(PanelDoors, MarginIndexesOutsideTheFourSidesSetAndReadNothing) {
    TChart chart;
    for (int side = 0; side < 4; ++side) chart.SetMargin(side, 7);
    for (int index : {INT_MIN, -1, 4, INT_MAX}) {
        chart.SetMargin(index, 50);
        EXPECT_EQ(chart.GetMargin(index), 0) << index;
    }
    for (int side = 0; side < 4; ++side) EXPECT_EQ(chart.GetMargin(side), 7) << side;
}

// A number that is no colour (above the system colours, or between the
// colours and none) leaves the panel's and a series' colour as they were;
// a point given one takes the series' colour.
TEST(PanelDoors, NumbersThatAreNoColourLeaveTheColour) {
    const TColor kNoColours[] = {0x01000000, 0x12345678, 0x20000001, 0x80000000, 0xFF000100, 0xFFFFFFFF};
    TChart chart;
    chart.resize(300, 200);
    auto* s = chart.CreateSeries<TBarSeries>();
    chart.SetColor(0x123456);
    s->SetSeriesColor(0x00AA00);
    s->AddValue(1, "one", 0x0000FF);
    s->AddValue(2, "two");
    for (TColor c : kNoColours) {
        SCOPED_TRACE(c);
        chart.SetColor(c);
        EXPECT_EQ(chart.Color(), 0x123456u);
        s->SetSeriesColor(c);
        EXPECT_EQ(s->SeriesColor(), 0x00AA00u);
        s->SetPointColor(0, c);
        EXPECT_EQ(s->StoredPointColor(0), clDefault);
        const int at = s->AddValue(4, "four", c);
        EXPECT_EQ(s->StoredPointColor(at), clDefault);
        EXPECT_EQ(s->PointColor(at), 0x00AA00u);
        DrawBoth(chart);
    }
    // Colours, none, the default and the system colours are taken.
    for (TColor c : {TColor(0), TColor(0xFFFFFF), clNone, TColor(0xFF00000F)}) {
        s->SetPointColor(1, c);
        EXPECT_EQ(s->StoredPointColor(1), c);
    }
}

TEST(SeriesBaseDoors, EveryNumberIsHeldToWhatAStoredChartKeeps) {
    using S = TChartSeries;
    auto whole = [](long v) { return int(std::clamp<long>(v, INT_MIN, INT_MAX)); };
    const Door<S> doors[] = {
        {"Depth", [&](S& s, long v) { s.SetDepth(whole(v)); }, [](const S& s) { return long(s.Depth()); },
         kSeriesDepthRange},
        {"ZOrder", [&](S& s, long v) { s.SetZOrder(whole(v)); }, [](const S& s) { return long(s.ZOrder()); },
         kZOrderRange},
        {"Cursor", [&](S& s, long v) { s.SetCursor(whole(v)); }, [](const S& s) { return long(s.Cursor()); },
         kCursorRange},
        {"Style", [](S& s, long v) { s.SetStyle(unsigned(v)); }, [](const S& s) { return long(s.Style()); },
         kSeriesStyleRange},
        {"RefreshOptions", [](S& s, long v) { s.SetRefreshOptions(unsigned(v)); },
         [](const S& s) { return long(s.RefreshOptions()); }, kRefreshOptionsRange},
        {"SampleCount", [&](S& s, long v) { s.SetSampleCount(whole(v)); },
         [](const S& s) { return long(s.SampleCount()); }, kSampleCountRange},
        {"Tag", [](S& s, long v) { s.SetTag(v); }, [](const S& s) { return s.Tag(); }, kTagRange},
    };
    for (const Door<S>& d : doors)
        for (long v : kEnds) {
            SCOPED_TRACE(std::string(d.name) + " = " + std::to_string(v));
            TChart chart;
            chart.resize(300, 200);
            auto* s = chart.CreateSeries<TBarSeries>();
            chart.CreateSeries<TLineSeries>()->AddValue(1);
            for (int i = 0; i < 5; ++i) s->AddValue(i + 1, "p");
            d.set(*s, v);
            const long held = d.get(*s);
            EXPECT_TRUE(d.range.Holds(held)) << held;
            DrawBoth(chart);
            TChartSeries* copy = DuplicateSeries(*s);
            ASSERT_NE(copy, nullptr);
            EXPECT_TRUE(d.range.Holds(d.get(*copy))) << d.get(*copy);
            DrawBoth(chart);
        }
}

// Sample values at the ends of a count: a negative count raises, a count
// past the most a series makes at once stops there.
TEST(SeriesBaseDoors, SampleCountsAtTheEndsOfAnInt) {
    TChart chart;
    auto* s = chart.CreateSeries<TLineSeries>();
    for (int bad : {INT_MIN, -1}) EXPECT_THROW(s->FillSampleValues(bad), ChartException) << bad;
    s->FillSampleValues(kSampleCountRange.High + 1);
    EXPECT_EQ(s->PointCount(), kSampleCountRange.High);
    s->SetSampleCount(INT_MAX);
    s->FillSampleValues(0);
    EXPECT_EQ(s->PointCount(), kSampleCountRange.High);
}

// Point indexes at the ends of an int and just past the points, through
// each door that takes one: refused with ChartException or passed over,
// the points as they were.
TEST(SeriesBaseDoors, PointIndexesOutsideThePoints) {
    TChart chart;
    chart.resize(300, 200);
    auto* s = chart.CreateSeries<TLineSeries>();
    for (int i = 0; i < 4; ++i) s->AddValue(10 * (i + 1), "p" + std::to_string(i), i == 2 ? 0x0000FF : clDefault);
    auto points = [&] {
        std::string t;
        for (int i = 0; i < s->PointCount(); ++i)
            t +=
                std::to_string(s->YValues().Value(i)) + s->PointLabel(i) + std::to_string(s->StoredPointColor(i)) + ";";
        return t;
    };
    const std::string before = points();
    for (int index : {INT_MIN, -1, 4, INT_MAX}) {
        SCOPED_TRACE(index);
        EXPECT_THROW(s->DeletePoint(index), ChartException);
        EXPECT_THROW(s->SwapPoints(index, 0), ChartException);
        EXPECT_THROW(s->SwapPoints(0, index), ChartException);
        EXPECT_THROW(s->SetPointColor(index, 0x00FF00), ChartException);
        EXPECT_THROW((void)s->MandatoryValue(index), ChartException);
        EXPECT_THROW((void)s->XValues().Value(index), ChartException);
        s->DeletePoints(index, 1, false);
        s->Labels().SetLabel(index, "past the points");
        s->Labels().Exchange(index, 0);
        s->Labels().Insert(index, "past the points");
        s->Labels().Delete(index, INT_MAX);
        EXPECT_EQ(s->PointLabel(index), "");
        EXPECT_EQ(s->StoredPointColor(index), clDefault);
        EXPECT_EQ(s->PointColor(index), s->SeriesColor());
        EXPECT_EQ(points(), before);
    }
    EXPECT_EQ(s->Labels().Count(), 4);
    // Counts past the points stop at the last point.
    for (int n : {INT_MIN, -1, 0}) s->DeletePoints(1, n, false);
    EXPECT_EQ(points(), before);
    s->DeletePoints(2, INT_MAX, true);
    EXPECT_EQ(s->PointCount(), 2);
    EXPECT_EQ(s->Labels().Count(), 2);
    DrawBoth(chart);
}

// Every series kind holding the doubles at the ends of their type, drawn
// flat and in 3D, then asked for the point at pixels at the ends of the
// chart's coordinates
// (hovered at the ends of an int), and for the mark and legend texts of every point in
// every style: an answer is a point of the series or -1, and each text is
// written.
TEST(SeriesBaseDoors, EveryKindAnswersHitsAndTextsAtTheEnds) {
    // A hit test takes a pixel of the chart's coordinates; hovering takes
    // any int and holds it to them.
    const int pixels[] = {kCoordinateRange.Low, -1, 0, 150, kCoordinateRange.High};
    const int ends[] = {INT_MIN, -1, 0, 150, INT_MAX};
    for (const std::string& kind : charttest::EdgeSeriesKinds()) {
        SCOPED_TRACE(kind);
        TChart chart;
        chart.resize(300, 200);
        TChartSeries* s = charttest::AddEdgeSeries(chart, kind);
        ASSERT_NE(s, nullptr);
        charttest::FillWithEveryEdge(*s);
        s->SetCursor(1);  // hovering asks for the point under the mouse
        for (bool view3D : {false, true}) {
            chart.SetView3D(view3D);
            (void)chart.DrawToBitmap(clWhite, chart.PanelRect());
            for (int x : pixels)
                for (int y : pixels) {
                    const int at = s->PointAtPixel(x, y);
                    EXPECT_TRUE(at >= -1 && at < s->PointCount()) << x << ", " << y << ": " << at;
                }
            for (int x : ends)
                for (int y : ends) (void)s->UpdateMouseHover(x, y);
        }
        for (bool multiLine : {false, true}) {
            s->Marks().SetMultiLine(multiLine);
            for (int style = smsValue; style <= smsXY; ++style) {
                s->Marks().SetStyle(TSeriesMarksStyle(style));
                for (int i = 0; i < s->PointCount(); ++i) (void)s->BuildMarkText(i);
            }
            (void)chart.DrawToBitmap(clWhite, chart.PanelRect());
        }
        for (int style = ltsPlain; style <= ltsXAndPercent; ++style)
            for (int i = 0; i < s->LegendItemCount(); ++i) (void)s->LegendItemText(i, TLegendTextStyle(style));
    }
}

// A value list at the ends of its indexes and counts: refused with
// ChartException and left as it was, or searched within its values.
TEST(ValueListDoors, IndexesAndCountsAtTheEndsOfAnInt) {
    TChartValueList l(nullptr, "V");
    for (double v : {1.0, 2.0, 3.0}) l.AddValue(v);
    auto values = [&] {
        std::vector<double> v;
        for (int i = 0; i < l.ValueCount(); ++i) v.push_back(l.Value(i));
        return v;
    };
    const std::vector<double> before = values();
    for (int index : {INT_MIN, -1, 3, INT_MAX}) {
        SCOPED_TRACE(index);
        EXPECT_THROW(l.SetValue(index, 5), ChartException);
        EXPECT_THROW(l.DeleteValue(index), ChartException);
        EXPECT_THROW(l.DeleteRange(index, 1), ChartException);
        EXPECT_THROW(l.ExchangeValues(index, 0), ChartException);
        EXPECT_THROW((void)l.CompareValues(0, index), ChartException);
        if (index != 3) {
            EXPECT_THROW(l.InsertValueAt(index, 5), ChartException);
        }
        EXPECT_EQ(l.FindValueBetween(index, INT_MAX, 2), index <= 1 ? 1 : -1);
        EXPECT_EQ(values(), before);
    }
    for (int n : {INT_MIN, -1, 4, INT_MAX}) EXPECT_THROW(l.DeleteRange(0, n), ChartException) << n;
    // A count the list cannot hold is refused before any memory is asked for.
    for (int n : {INT_MIN, -1, kMaxValueCount + 1, INT_MAX}) EXPECT_THROW(l.SetValueCount(n), ChartException) << n;
    EXPECT_EQ(values(), before);
    EXPECT_EQ(l.FindValue(std::numeric_limits<double>::quiet_NaN()), -1);
    l.SetValueCount(0);
    EXPECT_THROW((void)l.FirstValue(), ChartException);
    EXPECT_THROW((void)l.LastValue(), ChartException);
    EXPECT_EQ(l.Sum(), 0);
}

// The process-wide growth step at the ends of an int: a list grows by at
// most kMaxGrowStep values at once, and by one value at least.
TEST(ValueListDoors, GrowthStepAtTheEndsOfAnInt) {
    const int saved = ValueListGrowStep();
    for (int step : {INT_MIN, -1, 0, INT_MAX}) {
        ValueListGrowStep() = step;
        TChartValueList l(nullptr, "V");
        l.AddValue(1);
        l.AddValue(2);
        EXPECT_GE(l.Capacity(), 2) << step;
        EXPECT_LE(l.Capacity(), kMaxGrowStep) << step;
    }
    ValueListGrowStep() = saved;
}

}  // namespace
