/*
 * Unit tests for TChartSeries covering point storage, deletion, colours, chart membership, axis
 * binding, dependent series, paging, Z order, legend titles and mouse hover. Each test builds a
 * series either alone or inside a TAxisPanel. Tests that watch notifications add a SeriesEvents
 * object to the chart's listeners, compare the received codes as an ordered vector, and remove the
 * listener before the chart ends. Series made by CreateSeries are never deleted by the test. A
 * series made with new and detached with SetParentChart(nullptr) is deleted explicitly.
 */
#include "chart/component/AxisPanel.h"
#include "chart/core/PlotExceptions.h"
#include "chart/core/PlotHelpers.h"
#include "chart/core/PlotResources.h"
#include "chart/series/ChartSeries.h"
#include "tests/chart/SeriesEvents.h"

#include <gtest/gtest.h>

#include <vector>

using namespace cb::chart;

namespace {

using charttest::SeriesEvents;
using charttest::Values;

// AddValue without an X numbers the points by index, so 5, 7 and 9 get X values 0, 1 and 2. The
// colour list and the labels stay absent until a point brings a colour or a label.
TEST(Series, AddValueNumbersPointsAndCreatesListsOnDemand) {
    TChartSeries s;
    for (double v : {5.0, 7.0, 9.0}) s.AddValue(v);
    EXPECT_EQ(Values(s.XValues()), (std::vector<double>{0, 1, 2}));
    EXPECT_EQ(Values(s.YValues()), (std::vector<double>{5, 7, 9}));
    EXPECT_FALSE(s.HasColorList());
    EXPECT_TRUE(s.Labels().Empty());

    // Once the colour list exists, earlier points read back clDefault and earlier labels read back
    // as empty, while point 3 keeps its own colour and label.
    s.AddValue(11, "d", 0x112233);
    EXPECT_TRUE(s.HasColorList());
    EXPECT_EQ(s.StoredPointColor(0), clDefault);
    EXPECT_EQ(s.StoredPointColor(3), 0x112233u);
    EXPECT_EQ(s.PointLabel(3), "d");
    EXPECT_EQ(s.PointLabel(0), "");

    TChartSeries h;  // drawn horizontally: X is the value
    // After MakeXMandatory the given value goes into X and Y takes the index instead, so 4 and 6
    // get Y values 0 and 1.
    h.MakeXMandatory();
    h.AddValue(4);
    h.AddValue(6);
    EXPECT_EQ(Values(h.XValues()), (std::vector<double>{4, 6}));
    EXPECT_EQ(Values(h.YValues()), (std::vector<double>{0, 1}));
}

// AddPoint returns the index where the point lands in X order. X=3 goes to 0; X=1 is then inserted
// before it at 0; X=2 lands between them at 1. Labels and colours move with their points, so "c"
// ends at index 2 and the blue colour at index 1.
TEST(Series, AddPointKeepsXOrderAcrossColumns) {
    TChartSeries s;
    EXPECT_EQ(s.AddPoint(3, 30, "c"), 0);
    EXPECT_EQ(s.AddPoint(1, 10, "a"), 0);
    EXPECT_EQ(s.AddPoint(2, 20, "b", 0x0000FF), 1);
    EXPECT_EQ(Values(s.XValues()), (std::vector<double>{1, 2, 3}));
    EXPECT_EQ(Values(s.YValues()), (std::vector<double>{10, 20, 30}));
    EXPECT_EQ(s.PointLabel(0), "a");
    EXPECT_EQ(s.PointLabel(2), "c");
    EXPECT_EQ(s.StoredPointColor(1), 0x0000FFu);
    EXPECT_EQ(s.StoredPointColor(2), clDefault);
}

// A value list constructed with the series as owner becomes an extra column, and each AddPoint
// stores that list's parked value at the point's sorted position. X=2 takes 7, then X=1 is
// inserted before it with 5, giving 5, 7.
TEST(Series, ExtraListsTakeTheirParkedValue) {
    TChartSeries s;
    auto* end = new TChartValueList(&s, "End");
    end->SetParkedValue(7);
    s.AddPoint(2, 1);
    end->SetParkedValue(5);
    s.AddPoint(1, 1);
    EXPECT_EQ(Values(*end), (std::vector<double>{5, 7}));
    // Lookup by name ignores case ("End" is found as "end"), and an unknown name yields the Y list
    // rather than failing.
    EXPECT_EQ(&s.ValueListByName("end"), end);
    EXPECT_EQ(&s.ValueListByName("nothing"), &s.YValues());
}

TEST(Series, NullPointsAndRefusedAdds) {
    TAxisPanel chart;
    auto* s = chart.CreateSeries<TChartSeries>();
    // A null point is counted in PointCount but is reported as empty.
    s->AddNullValue("gap");
    EXPECT_EQ(s->PointCount(), 1);
    EXPECT_TRUE(s->IsEmptyPoint(0));
    // An OnBeforeAdd handler that returns false refuses the add: AddValue returns -1 and the count
    // stays at 1.
    s->OnBeforeAdd = [](TChartSeries*) { return false; };
    EXPECT_EQ(s->AddValue(3), -1);
    EXPECT_EQ(s->PointCount(), 1);
}

TEST(Series, DeleteChecksIndexAndCarriesColumns) {
    TChartSeries s;
    s.AddValue(1, "a", 0x10);
    s.AddValue(2, "b");
    s.AddValue(3, "c");
    // With 3 points the valid range is 0 to 2, so index 3 throws with a message naming those
    // bounds. Index -1 throws too, and neither call removes anything.
    try {
        s.DeletePoint(3);
        FAIL() << "no exception";
    } catch (const ChartException& e) {
        EXPECT_STREQ(e.what(), "Series Delete: ValueIndex 3 out of bounds (0 to 2).");
    }
    EXPECT_THROW(s.DeletePoint(-1), ChartException);
    EXPECT_EQ(s.PointCount(), 3);
    // Deleting point 0 shifts Y values, labels and colours together, so "b" and its clDefault
    // colour move to index 0.
    s.DeletePoint(0);
    EXPECT_EQ(Values(s.YValues()), (std::vector<double>{2, 3}));
    EXPECT_EQ(s.PointLabel(0), "b");
    EXPECT_EQ(s.StoredPointColor(0), clDefault);
    // A range running past the end is clipped to the points that exist. On an empty series,
    // DeletePoints does nothing.
    s.DeletePoints(0, 5, true);  // clipped to what is there
    EXPECT_EQ(s.PointCount(), 0);
    s.DeletePoints(0, 1);  // nothing to delete: no error
}

// PointColor uses the stored point colour when one is set, and otherwise the series colour. With
// ColorEachPoint on, an unset point takes the chart palette colour for its index instead.
TEST(Series, PointColourFallsBackToSeriesOrPalette) {
    TAxisPanel chart;
    auto* s = chart.CreateSeries<TChartSeries>();
    s->AddValue(1);
    s->AddValue(2, {}, 0x123456);
    EXPECT_EQ(s->PointColor(0), s->SeriesColor());
    EXPECT_EQ(s->PointColor(1), 0x123456u);
    s->SetColorEachPoint(true);
    EXPECT_EQ(s->PointColor(0), chart.PaletteColor(0));
    // Once a colour list exists, SetPointColor overwrites the entry even with clDefault. An index
    // past the last point (5 of 2) throws.
    s->SetPointColor(0, clDefault);  // with a list: replaces the entry
    EXPECT_THROW(s->SetPointColor(5, clRed), ChartException);
}

// A series with no stored colour reports clDefault as stored, but shows the chart palette colour
// for its creation position. That is why the second series differs from the first.
TEST(Series, AutomaticColourFromTheChart) {
    TAxisPanel chart;
    SeriesEvents events;
    chart.Listeners().Add(&events);
    auto* a = chart.CreateSeries<TChartSeries>();
    auto* b = chart.CreateSeries<TChartSeries>();
    EXPECT_EQ(a->StoredSeriesColor(), clDefault);
    EXPECT_EQ(a->SeriesColor(), DefaultPaletteColor(0));
    EXPECT_NE(b->SeriesColor(), a->SeriesColor());
    events.codes.clear();
    // Setting a colour equal to the automatic one stores nothing and sends no event. A different
    // colour is stored and sends exactly one seChangeColor.
    a->SetSeriesColor(a->SeriesColor());  // same as automatic: nothing stored
    EXPECT_EQ(a->StoredSeriesColor(), clDefault);
    EXPECT_TRUE(events.codes.empty());
    a->SetSeriesColor(0x123456);
    EXPECT_EQ(a->StoredSeriesColor(), 0x123456u);
    EXPECT_EQ(events.codes, (std::vector<int>{seChangeColor}));
    chart.Listeners().Remove(&events);
}

TEST(Series, JoiningLeavingAndEvents) {
    TAxisPanel chart;
    SeriesEvents events;
    chart.Listeners().Add(&events);
    auto* s = new TChartSeries;
    chart.AdoptSeries(s);
    // An adopted series is bound to the bottom and left axes by default.
    EXPECT_EQ(s->GetHorizAxis(), &chart.BottomAxis());
    EXPECT_EQ(s->GetVertAxis(), &chart.LeftAxis());
    s->SetTitle("Sales");
    s->SetActive(false);
    // While updates are held, the two adds produce a single seDataChanged on release. The second
    // release finds the hold count already at zero and sends nothing.
    s->HoldUpdates();
    s->AddValue(1);
    s->AddValue(2);
    s->ReleaseUpdates();
    s->ReleaseUpdates();  // at 0: nothing
    // Detaching removes the series from the chart with seRemove and unbinds its axes. The test
    // then owns the series and deletes it.
    s->SetParentChart(nullptr);
    EXPECT_EQ(chart.NumberOfSeries(), 0);
    EXPECT_EQ(s->GetHorizAxis(), nullptr);
    // The automatic colour is announced as the series joins.
    EXPECT_EQ(events.codes,
              (std::vector<int>{seChangeColor, seAdd, seChangeTitle, seChangeActive, seDataChanged, seRemove}));
    delete s;
    chart.Listeners().Remove(&events);
}

// The axis setters pick chart axes by enum value. aBothVertAxis links the series to the left and
// the right axis at once.
TEST(Series, AxisBindingFollowsCustomAxesAndTheirRemoval) {
    TAxisPanel chart;
    auto* s = chart.CreateSeries<TChartSeries>();
    s->SetHorizAxis(aTopAxis);
    s->SetVertAxis(aRightAxis);
    EXPECT_EQ(s->GetHorizAxis(), &chart.TopAxis());
    EXPECT_EQ(s->GetVertAxis(), &chart.RightAxis());
    EXPECT_FALSE(s->IsLinkedToAxis(&chart.BottomAxis()));
    s->SetVertAxis(aBothVertAxis);
    EXPECT_TRUE(s->IsLinkedToAxis(&chart.RightAxis()));
    EXPECT_TRUE(s->IsLinkedToAxis(&chart.LeftAxis()));

    TChartAxis* custom = chart.CustomAxes().Add();
    // Custom axes follow the chart's own axes in the axis list, so the first custom axis sits at
    // index 6.
    EXPECT_EQ(chart.Axes().IndexOf(custom), 6);
    s->SetCustomVertAxis(custom);
    EXPECT_EQ(s->VertAxis(), aCustomVertAxis);
    EXPECT_EQ(s->GetVertAxis(), custom);
    // Deleting the custom axis rebinds the series to the left axis and clears its custom axis
    // pointer.
    chart.CustomAxes().Delete(0);
    EXPECT_EQ(s->VertAxis(), aLeftAxis);
    EXPECT_EQ(s->CustomVertAxis(), nullptr);
    EXPECT_EQ(s->GetVertAxis(), &chart.LeftAxis());
}

// A series linked to a source copies the source's values and labels, and mirrors deletes made in
// the source.
TEST(Series, DependentsFollowTheirSource) {
    TChartSeries source, copy;
    copy.LinkSourceComponent(&source);
    source.AddValue(1, "a");
    source.AddValue(2);
    EXPECT_EQ(Values(copy.YValues()), (std::vector<double>{1, 2}));
    EXPECT_EQ(copy.PointLabel(0), "a");
    source.DeletePoint(0);
    EXPECT_EQ(Values(copy.YValues()), (std::vector<double>{2}));

    // While the source holds updates, the dependent keeps its single point. The release then
    // refills it to 2, 5, 6, 7.
    source.HoldUpdates();  // one refill at the release
    for (double v : {5.0, 6.0, 7.0}) source.AddValue(v);
    EXPECT_EQ(copy.PointCount(), 1);
    source.ReleaseUpdates();
    EXPECT_EQ(Values(copy.YValues()), (std::vector<double>{2, 5, 6, 7}));

    // DeletePoints takes a start index and a count: removing 2 points from index 1 drops 5 and 6,
    // leaving 2, 7.
    source.DeletePoints(1, 2);  // a range: the dependent refills
    EXPECT_EQ(Values(copy.YValues()), (std::vector<double>{2, 7}));

    // With only roFollowDeletes set, the dependent ignores the source being cleared and keeps its
    // 2 points. Making copy a source of source would create a cycle, so validation throws.
    copy.SetRefreshOptions(roFollowDeletes);
    source.RemoveAllPoints();
    EXPECT_EQ(copy.PointCount(), 2);                                   // does not follow clears
    EXPECT_THROW(source.ValidateSourceSeries(&copy), ChartException);  // circular
}

// A source destroyed before its dependent unlinks itself. The dependent, under its default refresh
// options, follows this as a clear and ends with no points.
TEST(Series, DestroyedSourceLeavesDependents) {
    TChartSeries copy;
    {
        TChartSeries source;
        copy.LinkSourceComponent(&source);
        source.AddValue(1);
    }
    EXPECT_TRUE(copy.DataSources().empty());
    EXPECT_EQ(copy.PointCount(), 0);  // followed the clear
}

// One paging case: points per page, point count and 1-based page in; expected first and last point
// index out.
struct PageCase {
    int perPage, points, page;
    int first, last;
};

TEST(Series, PageRange) {
    // Page n covers indices (n-1)*perPage to n*perPage-1, clipped to the point count. For example,
    // 4 per page, 10 points, page 3 gives 8 to 9. A perPage of 0 shows every point; no points
    // gives -1, -1; 3 points on 4-point pages gives 0 to 2.
    const PageCase cases[] = {
        {4, 10, 1, 0, 3}, {4, 10, 3, 8, 9}, {4, 8, 2, 4, 7}, {0, 10, 1, 0, 9}, {4, 0, 1, -1, -1}, {4, 3, 1, 0, 2},
    };
    for (const PageCase& c : cases) {
        TAxisPanel chart;
        auto* s = chart.CreateSeries<TChartSeries>();
        for (int i = 0; i < c.points; ++i) s->AddValue(i);
        chart.SetMaxPointsPerPage(c.perPage);
        chart.SetPage(c.page);
        EXPECT_EQ(s->PageRange(), std::make_pair(c.first, c.last)) << c.perPage << " " << c.points << " " << c.page;
    }
}

// The chart pages through its longest series; a shorter one shows its last
// full page on the pages past its end (all of it when it is shorter than
// a page).
TEST(Series, PagePastTheLastShowsTheLastFullPage) {
    struct Case {
        int points, page, first, last;
    };
    // The 12-point series makes three pages of 4. A 5-point series on page 3 shows its last full
    // page, 0 to 3, but on page 2 it shows its own 4 to 4. A 9-point series still has a page 3 and
    // shows 8 to 8.
    const Case cases[] = {{5, 3, 0, 3}, {5, 2, 4, 4}, {3, 3, 0, 2}, {8, 3, 4, 7}, {9, 3, 8, 8}, {0, 3, -1, -1}};
    for (const Case& c : cases) {
        TAxisPanel chart;
        auto* big = chart.CreateSeries<TChartSeries>();
        auto* small = chart.CreateSeries<TChartSeries>();
        for (int i = 0; i < 12; ++i) big->AddValue(i);
        for (int i = 0; i < c.points; ++i) small->AddValue(i);
        chart.SetMaxPointsPerPage(4);
        chart.SetPage(c.page);
        // The longest series always shows its own page, for example page 3 gives 8 to 11.
        EXPECT_EQ(big->PageRange(), std::make_pair(4 * (c.page - 1), 4 * c.page - 1));
        EXPECT_EQ(small->PageRange(), std::make_pair(c.first, c.last)) << c.points << " points, page " << c.page;
    }
}

// By default the first series gets position 1 and the second position 0. Inverting the depth axis
// also inverts the depth top axis and swaps the two positions.
TEST(Series, ZOrderPutsTheFirstSeriesAtTheBack) {
    TAxisPanel chart;
    auto* a = chart.CreateSeries<TChartSeries>();
    auto* b = chart.CreateSeries<TChartSeries>();
    chart.ComputeZOrder();
    EXPECT_EQ(a->ZPosition(), 1);
    EXPECT_EQ(b->ZPosition(), 0);
    chart.DepthAxis().SetInverted(true);
    EXPECT_TRUE(chart.DepthTopAxis().Inverted());
    chart.ComputeZOrder();
    EXPECT_EQ(a->ZPosition(), 0);
    EXPECT_EQ(b->ZPosition(), 1);
    // Giving b order 0 puts it in a's slot, so a reports sharing. Without 3D, both series get
    // position 0.
    b->SetZOrder(0);
    EXPECT_TRUE(a->SharesZOrder());
    chart.SetView3D(false);
    chart.ComputeZOrder();
    EXPECT_EQ(a->ZPosition(), 0);
    EXPECT_EQ(b->ZPosition(), 0);
}

// A legend title is the series title, else its name, else "Series" plus the 1-based chart
// position. An index past the listed series gives "". Series 4 is hidden from the legend in both
// modes; series 5 is inactive, so it is skipped only when activeOnly is true.
TEST(Series, DisplayTitlesForLegendAndDepthLabels) {
    TAxisPanel chart;
    auto* titled = chart.CreateSeries<TChartSeries>();
    titled->SetTitle("Sales");
    auto* named = chart.CreateSeries<TChartSeries>();
    named->SetName("Costs");
    chart.CreateSeries<TChartSeries>();  // no title, no name
    auto* hidden = chart.CreateSeries<TChartSeries>();
    hidden->SetShowInLegend(false);
    auto* off = chart.CreateSeries<TChartSeries>();
    off->SetActive(false);
    const std::pair<bool, std::vector<std::string>> cases[] = {
        {true, {"Sales", "Costs", "Series3", ""}},
        {false, {"Sales", "Costs", "Series3", "Series5", ""}},
    };
    for (const auto& [activeOnly, titles] : cases)
        for (int n = 0; n < int(titles.size()); ++n)
            EXPECT_EQ(chart.SeriesLegendTitle(n, activeOnly), titles[std::size_t(n)]) << activeOnly << " " << n;
    TChartSeries alone;
    // A series outside any chart, with neither title nor name, gets an empty display title.
    EXPECT_EQ(GetSeriesDisplayTitle(alone), "");
}

// Point 0 covers the square 10..20 x 10..20.
struct BoxSeries : TChartSeries {
    // Both ranges are half-open, so x or y equal to 20 is outside the point.
    int PointAtPixel(int x, int y) override { return x >= 10 && x < 20 && y >= 10 && y < 20 ? 0 : -1; }
};

TEST(Series, MouseHoverEntersAndLeavesOnce) {
    TAxisPanel chart;
    auto* s = chart.CreateSeries<BoxSeries>();
    s->AddValue(1);
    // Hover tracking needs a cursor or an enter/leave handler; with neither, UpdateMouseHover
    // returns false even over the point.
    EXPECT_FALSE(s->UpdateMouseHover(15, 15));  // no cursor, no events: not tracked
    EXPECT_FALSE(s->MouseInside());

    std::string log;
    s->OnMouseEnter = [&](TChartSeries*) { log += "E"; };
    s->OnMouseLeave = [&](TChartSeries*) { log += "L"; };
    s->SetCursor(crHandPoint);
    struct Move {
        int x, y;
        bool over;
        const char* log;
    };
    // Enter fires once on first reaching the point, and moving within it to (18,18) adds nothing.
    // Leave fires once, and staying outside adds nothing. (11,19) is inside because 19 is below
    // 20, so enter fires again.
    const Move moves[] = {{5, 5, false, ""},     {12, 12, true, "E"},   {18, 18, true, "E"},
                          {25, 12, false, "EL"}, {30, 30, false, "EL"}, {11, 19, true, "ELE"}};
    for (const Move& m : moves) {
        EXPECT_EQ(s->UpdateMouseHover(m.x, m.y), m.over) << m.x << "," << m.y;
        EXPECT_EQ(log, m.log) << m.x << "," << m.y;
    }
    // While the mouse is over the point, the chart shows the series cursor; crHandPoint appears as
    // Qt's pointing hand.
    EXPECT_EQ(chart.cursor().shape(), Qt::PointingHandCursor);
    s->SetParentChart(nullptr);  // leaving takes the series' cursor off the chart
    EXPECT_EQ(chart.cursor().shape(), chart.SavedCursor().shape());
    EXPECT_FALSE(s->MouseInside());
    delete s;
}

// The base series offers the single sub-gallery style "Normal", and legend item n maps to point n.
// A legend colour is the point colour when one is stored, else the series colour.
// ApplyGallery3D(true) switches the chart's 3D view on.
TEST(Series, GalleryAndLegendDefaults) {
    TAxisPanel chart;
    auto* s = chart.CreateSeries<TChartSeries>();
    s->AddValue(3);
    s->AddValue(4, std::nullopt, 0x00FF00);
    std::vector<std::string> styles;
    s->ListSubGalleryStyles([&](const std::string& name) { styles.push_back(name); });
    EXPECT_EQ(styles, std::vector<std::string>{"Normal"});
    EXPECT_EQ(s->ValueIndexOfLegendItem(1), 1);
    EXPECT_EQ(s->LegendItemColor(1), 0x00FF00u);
    EXPECT_EQ(s->LegendItemColor(0), s->SeriesColor());
    chart.SetView3D(false);
    s->ApplyGallery3D(true);
    EXPECT_TRUE(chart.View3D());
}

}  // namespace
