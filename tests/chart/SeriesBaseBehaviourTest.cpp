// What a series is when made, and what its settings and point operations do
// beyond adding and deleting: titles and axes, list settings, exchanges and
// sorting, the order of a clear, depth and visible ranges.
#include "chart/component/Chart.h"
#include "chart/series/ChartSeries.h"
#include "chart/series/SeriesMarks.h"
#include "chart/series/bar/BarSeries.h"
#include "tests/chart/SeriesEvents.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace cb::chart;

namespace {

using charttest::SeriesEvents;
using charttest::Values;

}  // namespace

// A series made outside any chart, with no points.
TEST(SeriesBase, ANewSeriesStartsWithTheDocumentedSettings) {
    TChartSeries s;
    EXPECT_TRUE(s.Active());
    EXPECT_TRUE(s.ShowInLegend());
    EXPECT_FALSE(s.ColorEachPoint());
    EXPECT_EQ(s.Cursor(), 0);
    EXPECT_EQ(s.Depth(), -1);
    EXPECT_EQ(s.ZOrder(), -1);
    EXPECT_EQ(s.HorizAxis(), aBottomAxis);
    EXPECT_EQ(s.VertAxis(), aLeftAxis);
    EXPECT_EQ(s.PercentFormat(), "##0.## %");
    EXPECT_EQ(s.ValueFormat(), "#,##0.###");
    // The refresh options start with all four follow flags: deletes, modifications, inserts and
    // clears.
    EXPECT_EQ(s.RefreshOptions(), unsigned(roFollowDeletes | roFollowModifications | roFollowInserts | roFollowClears));
    EXPECT_EQ(s.StoredSeriesColor(), clDefault);
    EXPECT_EQ(s.AutomaticColor(), clDefault);
    EXPECT_EQ(s.FirstVisible(), -1);
    EXPECT_EQ(s.LastVisible(), -1);
    EXPECT_EQ(s.XValues().Name(), "X");
    EXPECT_EQ(s.XValues().Order(), loAscending);
    EXPECT_EQ(s.YValues().Name(), "Y");
    EXPECT_EQ(s.YValues().Order(), loNone);
    EXPECT_TRUE(s.YMandatory());
    // Compared by address: Y is the mandatory list and X the other one.
    EXPECT_EQ(&s.MandatoryList(), &s.YValues());
    EXPECT_EQ(&s.OtherList(), &s.XValues());
    EXPECT_TRUE(s.UsesAxes());
    EXPECT_TRUE(s.CalculatesVisiblePoints());
    EXPECT_FALSE(s.DrawsBetweenPoints());
    EXPECT_TRUE(s.AllowsSinglePoint());
    EXPECT_FALSE(s.HasOwnZValues());
    EXPECT_TRUE(s.UsesOtherList());
    EXPECT_EQ(s.DefaultSampleCount(), 25);
    EXPECT_EQ(s.PointAtPixel(0, 0), -1);
    // Both start at 7, so an untouched pair could not sum to 0.
    int a = 7, b = 7;
    s.HorizontalMargins(a, b);
    EXPECT_EQ(a + b, 0);
    s.VerticalMargins(a, b);
    EXPECT_EQ(a + b, 0);
    // A series cannot copy from itself, but it is accepted as a function's source.
    EXPECT_FALSE(s.CanCopyFrom(&s));
    EXPECT_TRUE(s.FunctionAcceptsSource(&s));
}

// Writing the same title twice reports twice; SetActive(true) on an active series reports nothing,
// so three codes arrive.
TEST(SeriesBase, TitleTellsTheChartOnEveryWriteActiveOnlyOnAChange) {
    TAxisPanel chart;
    auto* s = chart.CreateSeries<TChartSeries>();
    SeriesEvents events;
    chart.Listeners().Add(&events);
    s->SetTitle("Sales");
    s->SetTitle("Sales");
    s->SetActive(true);  // already active
    s->SetActive(false);
    EXPECT_EQ(events.codes, (std::vector<int>{seChangeTitle, seChangeTitle, seChangeActive}));
    // events is destroyed before chart, so it leaves the listener list first.
    chart.Listeners().Remove(&events);
}

// Choosing a standard axis drops the custom one, and setting a null custom horizontal axis falls
// back to the bottom axis.
TEST(SeriesBase, AxisSettingsDropTheCustomAxisUnlessItIsChosen) {
    TAxisPanel chart;
    auto* s = chart.CreateSeries<TChartSeries>();
    TChartAxis* custom = chart.CustomAxes().Add();
    s->SetCustomHorizAxis(custom);
    EXPECT_EQ(s->HorizAxis(), aCustomHorizAxis);
    EXPECT_EQ(s->GetHorizAxis(), custom);
    s->SetHorizAxis(aTopAxis);
    EXPECT_EQ(s->CustomHorizAxis(), nullptr);
    EXPECT_EQ(s->GetHorizAxis(), &chart.TopAxis());
    s->SetCustomHorizAxis(nullptr);
    EXPECT_EQ(s->HorizAxis(), aBottomAxis);

    s->SetCustomVertAxis(custom);
    EXPECT_EQ(s->VertAxis(), aCustomVertAxis);
    s->SetVertAxis(aRightAxis);
    EXPECT_EQ(s->CustomVertAxis(), nullptr);
    EXPECT_EQ(s->GetVertAxis(), &chart.RightAxis());

    // Which value list each axis reads.
    s->SetVertAxis(aLeftAxis);
    // With the series on bottom and left, the bottom axis reads X and the left reads Y; axes the
    // series is not on give nullptr.
    s->SetHorizAxis(aBottomAxis);
    EXPECT_EQ(s->ValueListForAxis(&chart.BottomAxis()), &s->XValues());
    EXPECT_EQ(s->ValueListForAxis(&chart.LeftAxis()), &s->YValues());
    EXPECT_EQ(s->ValueListForAxis(&chart.TopAxis()), nullptr);
    EXPECT_EQ(s->ValueListForAxis(&chart.RightAxis()), nullptr);
}

// SetXValues and SetYValues take order, date-time and value source from the given list but keep
// their own name and values; the 9 in settings is never copied.
TEST(SeriesBase, ListSettingsCopyOrderDateTimeAndSourceButNotValues) {
    TChartSeries s;
    s.AddValue(1);
    s.AddValue(2);
    TChartValueList settings(nullptr, "Other");
    settings.SetOrder(loNone);
    settings.SetDateTime(true);
    settings.SetValueSource("When");
    settings.AddValue(9);
    s.SetXValues(settings);
    EXPECT_EQ(s.XValues().Order(), loNone);
    EXPECT_TRUE(s.XValues().DateTime());
    EXPECT_EQ(s.XValues().ValueSource(), "When");
    EXPECT_EQ(s.XValues().Name(), "X");
    // 0 and 1 are the X values the two AddValue calls gave, one per index.
    EXPECT_EQ(Values(s.XValues()), (std::vector<double>{0, 1}));
    s.SetYValues(settings);
    EXPECT_TRUE(s.YValues().DateTime());
    EXPECT_EQ(Values(s.YValues()), (std::vector<double>{1, 2}));
}

// With refresh options 0, the copy keeps its own deletions. An unchanged source field leaves it
// alone, and a changed one refills it from the source's two points.
TEST(SeriesBase, SourceFieldsAskForARefillOnlyWhenTheyChange) {
    TAxisPanel chart;
    auto* source = chart.CreateSeries<TChartSeries>();
    auto* copy = chart.CreateSeries<TChartSeries>();
    source->AddValue(1);
    source->AddValue(2);
    copy->SetDataSource(source);
    ASSERT_EQ(copy->PointCount(), 2);
    copy->SetRefreshOptions(0);
    copy->DeletePoint(0);
    copy->SetColorSource("");  // unchanged: no refill
    EXPECT_EQ(copy->PointCount(), 1);
    copy->SetColorSource("Colour");
    EXPECT_EQ(copy->PointCount(), 2);
    copy->DeletePoint(0);
    copy->SetXLabelsSource("Name");
    EXPECT_EQ(copy->PointCount(), 2);
}

// The copy is linked to source; each test comment here gives the values expected.
TEST(SeriesBase, SwappingAndSortingMoveWholePoints) {
    TChartSeries source, copy;
    copy.LinkSourceComponent(&source);
    source.AddValue(3, std::string("c"), clRed);
    source.AddValue(1, std::string("a"));
    source.AddValue(2, std::string("b"));
    source.SwapPoints(0, 1);
    EXPECT_EQ(Values(source.YValues()), (std::vector<double>{1, 3, 2}));
    EXPECT_EQ(source.PointLabel(1), "c");
    EXPECT_EQ(source.StoredPointColor(1), clRed);
    EXPECT_EQ(source.StoredPointColor(0), clDefault);
    // Each exchange tells the dependents, which follow modifications: the
    // copy holds the swapped points, in the order of their X values.
    EXPECT_EQ(Values(source.XValues()), (std::vector<double>{1, 0, 2}));
    // After the swap source holds (X1,Y1), (X0,Y3), (X2,Y2); the copy orders them by ascending X
    // and gets Y 3, 1, 2.
    EXPECT_EQ(Values(copy.YValues()), (std::vector<double>{3, 1, 2}));

    // Sorting by ascending Y moves each point's label and colour with it and, since X has no value
    // source, renumbers X from 0.
    source.YValues().SetOrder(loAscending);
    source.SortByMandatoryOrder();
    EXPECT_EQ(Values(source.YValues()), (std::vector<double>{1, 2, 3}));
    EXPECT_EQ(Values(source.XValues()), (std::vector<double>{0, 1, 2}));  // renumbered
    EXPECT_EQ(source.PointLabel(0), "a");
    EXPECT_EQ(source.PointLabel(2), "c");
    EXPECT_EQ(source.StoredPointColor(2), clRed);

    // An X list with a source of its own keeps its values.
    TChartSeries sourced;
    // X with a value source: the points (5,2) and (6,1) sort to Y 1, 2 and take their X values 6,
    // 5 with them.
    sourced.XValues().SetValueSource("When");
    sourced.AddPoint(5, 2);
    sourced.AddPoint(6, 1);
    sourced.YValues().SetOrder(loAscending);
    sourced.SortByMandatoryOrder();
    EXPECT_EQ(Values(sourced.YValues()), (std::vector<double>{1, 2}));
    EXPECT_EQ(Values(sourced.XValues()), (std::vector<double>{6, 5}));
}

TEST(SeriesBase, ADefaultColourMakesNoColourList) {
    TChartSeries s;
    s.AddValue(1);
    s.SetPointColor(0, clDefault);
    EXPECT_FALSE(s.HasColorList());
    s.SetPointColor(0, clBlue);
    EXPECT_TRUE(s.HasColorList());
    EXPECT_EQ(s.StoredPointColor(0), clBlue);
    // Index 5 is past the one stored colour and still gives clDefault.
    EXPECT_EQ(s.StoredPointColor(5), clDefault);  // beyond the list
}

TEST(SeriesBase, ClearingTellsItsHandlerBeforeTheDependents) {
    TChartSeries source, copy;
    copy.LinkSourceComponent(&source);
    source.AddValue(1);
    source.AddValue(2);
    int copyPointsSeen = -1;
    // The handler checks that source is already empty while copy still has its two points, so the
    // dependents are cleared after it.
    source.OnClearValues = [&](TChartSeries* s) {
        EXPECT_EQ(s->PointCount(), 0);
        copyPointsSeen = copy.PointCount();
    };
    source.RemoveAllPoints();
    // The handler captures copy by reference and is cleared once it has been seen to run.
    source.OnClearValues = nullptr;
    EXPECT_EQ(copyPointsSeen, 2);
    EXPECT_EQ(copy.PointCount(), 0);
    EXPECT_EQ(source.FirstVisible(), -1);
}

TEST(SeriesBase, AutomaticColourAndDepthRange) {
    TChart chart;
    chart.resize(600, 400);
    auto* a = chart.CreateSeries<TBarSeries>();
    auto* b = chart.CreateSeries<TBarSeries>();
    a->AddValue(1);
    b->AddValue(2);
    // The automatic colour is kept apart from the stored colour, and SeriesColor falls back to it
    // while the stored one is clDefault.
    b->AssignAutomaticColor(0x123456);
    EXPECT_EQ(b->AutomaticColor(), 0x123456u);
    EXPECT_EQ(b->StoredSeriesColor(), clDefault);
    EXPECT_EQ(b->SeriesColor(), 0x123456u);

    // A fixed ZOrder of 3 makes both HighestZ and LowestZ 3; -1 then hands the order back.
    b->SetZOrder(3);
    EXPECT_EQ(b->HighestZ(), 3);
    EXPECT_EQ(b->LowestZ(), 3);
    b->SetZOrder(-1);
    a->SetDepth(10);
    // Drawing works out the depth each series gets. With per 20 and ZPosition 1, a series of depth
    // -1 spans 20 to 40 with middle 30, and its marks sit at 30.
    chart.DrawToBitmap(clWhite, chart.PanelRect());
    const int per = chart.DepthPerSeries();
    ASSERT_GT(per, 0);
    for (TChartSeries* s : {static_cast<TChartSeries*>(a), static_cast<TChartSeries*>(b)}) {
        EXPECT_EQ(s->StartZ(), per * s->ZPosition());
        EXPECT_EQ(s->EndZ(), s->StartZ() + (s->Depth() == -1 ? per : s->Depth()));
        EXPECT_EQ(s->MiddleZ(), (s->StartZ() + s->EndZ()) / 2);
        EXPECT_EQ(s->Marks().ZPosition(), s->MiddleZ());
    }
    EXPECT_EQ(a->EndZ() - a->StartZ(), 10);
}

// The visible range follows the horizontal axis' range, inverted or not.
TEST(SeriesBase, TheVisibleRangeIsThePointsWithinTheAxis) {
    // The points have X 0..9 (their indices) and Y 1..10.
    struct Case {
        double min, max;
        bool inverted;
        TChartListOrder order;
        int first, last;
    };
    // 2.5..5.5 holds X 3, 4 and 5 whether inverted or not; -5..20 holds all ten; 20..30 holds
    // none, so both are -1; unordered X gives the whole series, 0..9.
    const Case cases[] = {
        {2.5, 5.5, false, loAscending, 3, 5}, {2.5, 5.5, true, loAscending, 3, 5}, {-5, 20, false, loAscending, 0, 9},
        {20, 30, false, loAscending, -1, -1}, {2.5, 5.5, false, loNone, 0, 9},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.min) + ".." + std::to_string(c.max) + (c.inverted ? " inverted" : ""));
        TChart chart;
        chart.resize(600, 400);
        chart.SetView3D(false);
        auto* s = chart.CreateSeries<TBarSeries>();
        s->XValues().SetOrder(c.order);
        for (int i = 0; i < 10; ++i) s->AddValue(i + 1);
        chart.BottomAxis().SetManualRange(c.min, c.max);
        chart.BottomAxis().SetInverted(c.inverted);
        chart.DrawToBitmap(clWhite, chart.PanelRect());
        s->ComputeVisibleRange();
        EXPECT_EQ(s->FirstVisible(), c.first);
        EXPECT_EQ(s->LastVisible(), c.last);
    }
}

TEST(SeriesBase, AssignCopiesTheElementAndTheSeriesSettings) {
    TChartSeries from, to;
    from.SetActive(false);
    from.Brush().SetColor(clRed);
    from.Pen().SetWidth(3);
    from.SetTag(42);
    from.SetTitle("Sales");
    from.SetShowInLegend(false);
    from.SetIdentifier("id");
    from.SetStyle(5);
    // The call names the TCustomChartSeries base, so its Assign runs. It copies active, brush, pen
    // and tag, and also title, legend, identifier and style.
    to.TCustomChartSeries::Assign(from);
    EXPECT_FALSE(to.Active());
    EXPECT_EQ(to.Brush().Color(), clRed);
    EXPECT_EQ(to.Pen().Width(), 3);
    EXPECT_EQ(to.Tag(), 42);
    EXPECT_EQ(to.Title(), "Sales");
    EXPECT_FALSE(to.ShowInLegend());
    EXPECT_EQ(to.Identifier(), "id");
    EXPECT_EQ(to.Style(), 5u);
}
