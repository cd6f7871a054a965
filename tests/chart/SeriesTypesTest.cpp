// Series type registry, series helpers, palettes and series groups.
#include "ChartTestSupport.h"

#include "chart/component/Chart.h"
#include "chart/component/StandardSeries.h"
#include "chart/core/ColorPalettes.h"
#include "chart/core/PlotExceptions.h"
#include "chart/core/PlotHelpers.h"
#include "chart/functions/AverageFunction.h"
#include "chart/series/ChartSeriesList.h"
#include "chart/series/SeriesContent.h"
#include "chart/series/SeriesHelpers.h"
#include "chart/series/bar/BarSeries.h"
#include "chart/series/line/LineSeries.h"
#include "chart/series/pie/PieSeries.h"
#include "chart/tools/PlotCustomTool.h"
#include "tests/chart/RegistryKept.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <memory>
#include <string>
#include <vector>

using namespace cb::chart;
using charttest::TestChart;

namespace {

// Empty tag types that only supply two distinct typeids for the function class entries below.
struct Fn1 {};
struct Fn2 {};

// Registering twice adds no duplicates, since each Standard type still appears once. Entries are
// read in registration order, and only those with a series class are kept; each is listed with the
// series count it was registered with.
TEST(SeriesTypes, StandardTypesInGalleryOrder) {
    RegisterStandardSeriesTypes();
    RegisterStandardSeriesTypes();
    TPlotSeriesTypes& types = SeriesTypes();
    std::vector<std::string> names;
    std::vector<int> counts;
    for (int i = 0; i < types.Count(); ++i)
        if (types.GetItem(i)->GalleryPageText() == "Standard" && types.GetItem(i)->SeriesClass) {
            names.push_back(types.GetItem(i)->DescriptionText());
            counts.push_back(types.GetItem(i)->GallerySeriesCount);
        }
    const std::vector<std::string> expected = {"Line",
                                               "Bar",
                                               "Horizontal\rBar",
                                               "Area",
                                               "Point",
                                               "Pie",
                                               "Fast Line",
                                               "Horizontal\rLine",
                                               "Horizontal\rArea",
                                               "Shape",
                                               "Gantt",
                                               "Bubble"};
    EXPECT_EQ(names, expected);
    EXPECT_EQ(counts, (std::vector<int>{2, 2, 2, 2, 2, 1, 2, 1, 1, 2, 1, 1}));
    TLineSeries line;
    EXPECT_EQ(SeriesTypeDescription(line), "Line");
    // Class lookup by name ignores case, so "tpieseries" finds TPieSeries.
    EXPECT_NE(FindSeriesClassByName("tpieseries"), nullptr);
}

TEST(SeriesTypes, RegistrationKeepsOneEntryPerClassPair) {
    // The types taken out and put back are put back where they stood.
    const charttest::TRegistryKept kept;
    struct TLocalSeries : TChartSeries {};
    const TSeriesClass& c = SeriesClassOf<TLocalSeries>("TLocalSeries");
    const TFunctionClass f1{"TFn1", typeid(Fn1)}, f2{"TFn2", typeid(Fn2)};
    const int before = SeriesTypes().Count();
    TLocalSeries s;
    // Registering the same series and function pair twice leaves one entry. An entry that carries
    // a function class does not count as the series' own type: FindSeriesClass returns null, and
    // the description falls back to the class name.
    RegisterSeriesOrFunction(&c, &f1, TPlotText::txtGalleryLine, TPlotText::txtGalleryStandard, 2);
    RegisterSeriesOrFunction(&c, &f1, TPlotText::txtGalleryLine, TPlotText::txtGalleryStandard, 2);
    EXPECT_EQ(SeriesTypes().Count(), before + 1);
    EXPECT_EQ(SeriesTypes().FindSeriesClass(typeid(TLocalSeries)), nullptr);
    EXPECT_EQ(SeriesTypeDescription(s), "TLocalSeries");
    // A different function class makes a second entry, and a plain series registration makes a
    // third. Only that third entry supplies the description "Area".
    RegisterSeriesOrFunction(&c, &f2, TPlotText::txtGalleryBar, TPlotText::txtGalleryStandard, 2);
    RegisterSeriesType(c, TPlotText::txtGalleryArea, TPlotText::txtGalleryExtended, 1);
    EXPECT_EQ(SeriesTypes().Count(), before + 3);
    EXPECT_EQ(SeriesTypeDescription(s), "Area");
    // Unregistering by typeid removes all three entries for the class.
    UnregisterSeriesTypes({typeid(TLocalSeries)});
    EXPECT_EQ(SeriesTypes().Count(), before);
    // A class never registered is described by its class name.
    TPieSeries pie;
    // With the pie entry removed, its description falls back to the class name. Registering the
    // standard types again puts the entry back.
    UnregisterSeriesOrFunction(true, typeid(TPieSeries));
    EXPECT_EQ(SeriesTypeDescription(pie), "TPieSeries");
    RegisterStandardSeriesTypes();
}

// IsSameSeriesClass is true when either class is built on the other, and true against a plain
// TChartSeries. THorizBarSeries is not listed as built on TBarSeries, so the two count as
// different.
TEST(SeriesTypes, SameSeriesClassWhenEitherIsBuiltOnTheOther) {
    RegisterStandardSeriesTypes();
    RegisterExtendedSeriesTypes();
    // Each registered class with the registered classes it is built on.
    const std::vector<std::vector<std::string>> builtOn = {
        {"TLineSeries"},
        {"THorizLineSeries", "TLineSeries"},
        {"TAreaSeries"},
        {"THorizAreaSeries", "TAreaSeries"},
        {"TPointSeries"},
        {"TGanttSeries", "TPointSeries"},
        {"TBubbleSeries", "TPointSeries"},
        {"TArrowSeries", "TPointSeries"},
        {"TBarSeries"},
        {"THorizBarSeries"},
        {"TPieSeries"},
        {"TFastLineSeries"},
        {"TChartShape"},
        {"TPyramidSeries"},
    };
    // Creates an instance through the registered class. When the name is not found, the failure is
    // recorded and a plain TChartSeries is used so the loop can go on.
    auto make = [](const std::string& name) {
        const TSeriesClass* c = FindSeriesClassByName(name);
        EXPECT_NE(c, nullptr) << name;
        return c ? c->Create() : std::make_unique<TChartSeries>();
    };
    // Whether the given name appears in a class's chain of registered bases.
    auto on = [](const std::vector<std::string>& chain, const std::string& name) {
        return std::find(chain.begin(), chain.end(), name) != chain.end();
    };
    const TChartSeries plain;
    for (const auto& a : builtOn) {
        const auto sa = make(a[0]);
        EXPECT_TRUE(sa->IsSameSeriesClass(sa.get())) << a[0];
        EXPECT_FALSE(sa->IsSameSeriesClass(nullptr)) << a[0];
        EXPECT_TRUE(sa->IsSameSeriesClass(&plain)) << a[0];
        EXPECT_TRUE(plain.IsSameSeriesClass(sa.get())) << a[0];
        for (const auto& b : builtOn) {
            const auto sb = make(b[0]);
            // Expected result: equal when either chain contains the other's class. For example,
            // Gantt against Point is true because Gantt's chain holds TPointSeries, while Gantt
            // against Bubble is false.
            EXPECT_EQ(sa->IsSameSeriesClass(sb.get()), on(a, b[0]) || on(b, a[0])) << a[0] << " / " << b[0];
        }
    }
}

// The horizontal bar class makes a TBarSeries with horizontal orientation, yet is its own class:
// BarSeriesClass() does not claim it.
TEST(SeriesTypes, HorizontalBarsAreBarsOfTheirOwnKind) {
    RegisterStandardSeriesTypes();
    TestChart t;
    const TSeriesClass* horizontal = FindSeriesClassByName("THorizBarSeries");
    ASSERT_NE(horizontal, nullptr);
    TChartSeries* s = CreateSeriesOfClass(t.chart, *horizontal);
    auto* bar = dynamic_cast<TBarSeries*>(s);
    ASSERT_NE(bar, nullptr);
    EXPECT_EQ(bar->Orientation(), boHorizontal);
    EXPECT_EQ(SeriesClassName(*s), "THorizBarSeries");
    EXPECT_EQ(SeriesTypeDescription(*s), "Horizontal\rBar");
    EXPECT_FALSE(BarSeriesClass().IsClassOf(*s));
    s->AddValue(7);
    // The other kind is another series, as between any two classes.
    ChangeSeriesClass(s, BarSeriesClass());
    ASSERT_NE(s, bar);
    bar = dynamic_cast<TBarSeries*>(s);
    ASSERT_NE(bar, nullptr);
    EXPECT_EQ(bar->Orientation(), boVertical);
    EXPECT_EQ(SeriesClassName(*s), "TBarSeries");
    EXPECT_EQ(SeriesTypeDescription(*s), "Bar");
    EXPECT_EQ(s->PointCount(), 1);
}

// Minimal concrete series tool, used to check that a tool follows its series to the replacement.
struct TTestSeriesTool : TPlotCustomToolSeries {};

TEST(SeriesHelpers, ChangeSeriesClassKeepsNameSettingsPlaceAndTools) {
    RegisterStandardSeriesTypes();
    TestChart t;
    TChartSeries* first = CreateSeriesOfClass(t.chart, SeriesClassOf<TLineSeries>("TLineSeries"));
    // A new series is named "Series" plus the next free number.
    EXPECT_EQ(first->Name(), "Series1");
    TChartSeries* s = CreateSeriesOfClass(t.chart, SeriesClassOf<TLineSeries>("TLineSeries"));
    EXPECT_EQ(s->Name(), "Series2");
    CreateSeriesOfClass(t.chart, SeriesClassOf<TLineSeries>("TLineSeries"));
    s->SetTitle("Sales");
    s->SetSeriesColor(clGreen);
    s->AddValue(3, "a");
    s->AddValue(4, "b");
    int marks = 0;
    // Only whether the handler survives is checked, not how often it runs.
    s->OnGetMarkText = [&](TChartSeries*, int, std::string&) { ++marks; };
    auto owned = std::make_unique<TTestSeriesTool>();
    owned->SetParentChart(&t.chart);
    owned->SetSeries(s);
    auto* dependent = t.chart.CreateSeries<TLineSeries>();
    dependent->AddDataSource(s);
    TChartSeries* keep = s;
    // ChangeSeriesClass rewrites s to point at the replacement. The name, title, colour, points,
    // labels, list position 1, mark text handler, the tool's series and the dependent's data
    // source all carry over. The chart still has 4 series: three line series plus the dependent.
    ChangeSeriesClass(s, BarSeriesClass());
    ASSERT_NE(s, keep);
    ASSERT_NE(dynamic_cast<TBarSeries*>(s), nullptr);
    EXPECT_EQ(s->Name(), "Series2");
    EXPECT_EQ(s->Title(), "Sales");
    EXPECT_EQ(s->SeriesColor(), clGreen);
    EXPECT_EQ(s->PointCount(), 2);
    EXPECT_EQ(s->PointLabel(1), "b");
    EXPECT_EQ(t.chart.SeriesList().IndexOf(s), 1);
    EXPECT_EQ(owned->Series(), s);
    EXPECT_TRUE(s->OnGetMarkText != nullptr);
    ASSERT_EQ(dependent->DataSources().size(), 1u);
    EXPECT_EQ(dependent->DataSources()[0], s);
    EXPECT_EQ(t.chart.NumberOfSeries(), 4);
    // The same class changes nothing.
    TChartSeries* same = s;
    // Changing to the class the series already has does not replace it.
    ChangeSeriesClass(s, BarSeriesClass());
    EXPECT_EQ(s, same);
    // The tool is detached from the chart before the unique_ptr destroys it at the end of the
    // scope.
    owned->SetParentChart(nullptr);
}

TEST(SeriesHelpers, DuplicateSeriesCopiesIntoTheSameChart) {
    RegisterStandardSeriesTypes();
    TestChart t;
    auto* pie = static_cast<TPieSeries*>(CreateSeriesOfClass(t.chart, SeriesClassOf<TPieSeries>("TPieSeries")));
    pie->SetDonutHolePercent(40);
    pie->SetAngleSize(180);
    pie->AddValue(1);
    pie->AddValue(2);
    // DuplicateSeries adds a copy of the same class to the same chart under the next free name.
    // The copy keeps the angle size and the points, but its donut hole stays at 0.
    auto* copy = dynamic_cast<TPieSeries*>(DuplicateSeries(*pie));
    ASSERT_NE(copy, nullptr);
    EXPECT_EQ(copy->AngleSize(), 180);
    EXPECT_EQ(copy->DonutHolePercent(), 0);  // the hole is not copied
    EXPECT_EQ(copy->PointCount(), 2);
    EXPECT_EQ(copy->Name(), "Series2");
}

// A series made with a function class gets a new function of that class;
// a copy of it gets a function of its own.
TEST(SeriesHelpers, CreateSeriesOfClassAttachesAFunctionOfTheClass) {
    RegisterStandardSeriesTypes();
    TestChart t;
    auto* source = CreateSeriesOfClass(t.chart, SeriesClassOf<TLineSeries>("TLineSeries"));
    const TFunctionClass& average = FunctionClassOf<TAveragePlotFunction>("TAveragePlotFunction");
    // Passing a function class gives the new series a fresh function of that class, whose parent
    // series is the new series.
    TChartSeries* s = CreateSeriesOfClass(t.chart, SeriesClassOf<TLineSeries>("TLineSeries"), &average);
    ASSERT_NE(s->Function(), nullptr);
    EXPECT_TRUE(average.InstanceOf(*s->Function()));
    EXPECT_EQ(s->Function()->ParentSeries(), s);
    EXPECT_EQ(s->Name(), "Series2");
    s->SetDataSource(source);
    EXPECT_EQ(s->DataSource(), source);
    // CreateSeriesFunction returns the function the series holds afterwards.
    TPlotFunction* again = CreateSeriesFunction(*s, average);
    EXPECT_EQ(s->Function(), again);
    // The copy gets its own function instance, parented to the copy rather than shared with s.
    TChartSeries* copy = DuplicateSeries(*s);
    ASSERT_NE(copy, nullptr);
    ASSERT_NE(copy->Function(), nullptr);
    EXPECT_NE(copy->Function(), s->Function());
    EXPECT_EQ(copy->Function()->ParentSeries(), copy);
    // Without a function class, a new series has no function.
    EXPECT_EQ(CreateSeriesOfClass(t.chart, SeriesClassOf<TLineSeries>("TLineSeries"))->Function(), nullptr);
}

// Applying a palette records its number and recolours automatic series;
// setting the number applies it; palette colours wrap both ways round.
TEST(ColorPalettes, ApplyRecordsTheIndexAndRecoloursAutomaticSeries) {
    TChart chart;
    auto* s = chart.CreateSeries<TLineSeries>();
    auto* fixed = chart.CreateSeries<TLineSeries>();
    fixed->SetSeriesColor(RGBColor(1, 2, 3));
    // Ten palettes are named, and the last one, index 9, is "Win. XP".
    ASSERT_EQ(ColorPaletteNames().size(), 10u);
    EXPECT_EQ(ColorPaletteNames()[9], "Win. XP");
    // Applying palette 4 recolours the series with an automatic colour to that palette's colour
    // (0xFF0000 here). The series with a stored colour keeps it.
    ApplyColorPalette(chart, 4);
    EXPECT_EQ(chart.ColorPaletteIndex(), 4);
    EXPECT_EQ(s->SeriesColor(), 0xFF0000u);
    EXPECT_EQ(fixed->SeriesColor(), RGBColor(1, 2, 3));
    // Palette indices wrap around the palette's length, so negative indices count back from the
    // end: -1 and -9 both give the last colour, and 8 gives the first.
    EXPECT_EQ(chart.PaletteColor(-1), ColorPaletteColors(4).back());
    EXPECT_EQ(chart.PaletteColor(-9), ColorPaletteColors(4).back());
    EXPECT_EQ(chart.PaletteColor(8), ColorPaletteColors(4).front());
    // Palette 0 leaves the chart's own palette empty, and colours then come from the default
    // palette: index -1 wraps to DefaultPaletteColor(19).
    ApplyColorPalette(chart, 0);
    EXPECT_EQ(chart.ColorPaletteIndex(), 0);
    EXPECT_TRUE(chart.ColorPalette().empty());
    EXPECT_EQ(s->SeriesColor(), chart.PaletteColor(0));
    EXPECT_EQ(chart.PaletteColor(-1), DefaultPaletteColor(19));
    // A number that names no palette gives the default one, and the chart
    // keeps the default's number: a stored chart holds only 0 to 9.
    for (int index : {12, -1, INT_MIN, INT_MAX}) {
        // Palette 3 is applied first each time, so the fall back to index 0 is visible.
        ApplyColorPalette(chart, 3);
        ApplyColorPalette(chart, index);
        EXPECT_EQ(chart.ColorPaletteIndex(), 0) << index;
        EXPECT_TRUE(chart.ColorPalette().empty());
    }
    // Setting the index applies that palette and recolours the automatic series.
    chart.SetColorPaletteIndex(2);
    EXPECT_EQ(chart.ColorPalette(), ColorPaletteColors(2));
    EXPECT_EQ(s->SeriesColor(), ColorPaletteColors(2).front());
    // Palettes differ in length: palette 8 has 25 colours and palette 1 has 22.
    EXPECT_EQ(ColorPaletteColors(8).size(), 25u);
    EXPECT_EQ(ColorPaletteColors(1).size(), 22u);
}

TEST(SeriesGroups, ActiveOfAGroup) {
    TestChart t;
    TSeriesGroup* g = t.chart.SeriesList().NewSeriesGroup("G");
    // An empty group reports gaYes; a group with some series on and some off reports gaSome.
    EXPECT_EQ(g->Active(), gaYes);  // empty
    std::vector<TLineSeries*> s;
    for (int i = 0; i < 3; ++i) {
        s.push_back(t.chart.CreateSeries<TLineSeries>());
        g->Series.Add(s.back());
    }
    s[0]->SetActive(false);
    s[1]->SetActive(false);
    EXPECT_EQ(g->Active(), gaSome);
    // Setting gaSome leaves the members' states as they are, while gaNo and gaYes switch every
    // member.
    g->SetActive(gaSome);
    EXPECT_EQ(g->Active(), gaSome);
    g->SetActive(gaNo);
    EXPECT_EQ(g->Active(), gaNo);
    for (auto* x : s) EXPECT_FALSE(x->Active());
    g->SetActive(gaYes);
    EXPECT_EQ(g->Active(), gaYes);
    // GroupIndexOfSeries gives the index of the group holding the series, or -1 for null.
    EXPECT_EQ(t.chart.SeriesList().GroupIndexOfSeries(s[2]), 0);
    EXPECT_EQ(t.chart.SeriesList().GroupIndexOfSeries(nullptr), -1);
}

// The chart's groups are a collection of their own: groups by index, the
// group of a series, and groups that follow the chart's series as they
// trade places or leave.
TEST(SeriesGroups, TheGroupsFollowTheChartsSeries) {
    TestChart t;
    TSeriesGroups& groups = t.chart.SeriesList().Groups();
    auto* a = t.chart.CreateSeries<TLineSeries>();
    auto* b = t.chart.CreateSeries<TLineSeries>();
    auto* c = t.chart.CreateSeries<TLineSeries>();
    TSeriesGroup* g = t.chart.SeriesList().NewSeriesGroup("G");
    TSeriesGroup* h = groups.Add("H");
    ASSERT_EQ(groups.Count(), 2);
    EXPECT_EQ(groups.GroupAt(0), g);
    EXPECT_EQ(groups.GroupAt(1)->Name, "H");
    // GroupAt with an index past the last group throws.
    EXPECT_THROW(groups.GroupAt(2), ChartException);
    g->Series.Add(a);
    g->Series.Add(c);
    TCustomSeriesList justC;
    justC.Add(c);
    // SetSeries replaces the group's members with the series in the given list.
    h->SetSeries(justC);
    EXPECT_EQ(h->Series.Items(), std::vector<TChartSeries*>{c});
    // c is in both g and h, and the lookup reports 0, the first group holding it.
    EXPECT_EQ(groups.GroupIndexOfSeries(c), 0);
    EXPECT_EQ(groups.GroupIndexOfSeries(b), -1);
    // Swapping two chart series swaps them inside the group lists too, so {a, c} becomes {c, a}.
    t.chart.SwapSeries(a, c);
    EXPECT_EQ(g->Series.Items(), (std::vector<TChartSeries*>{c, a}));
    // Deleting a series removes it from every group that held it.
    delete c;
    EXPECT_EQ(g->Series.Items(), std::vector<TChartSeries*>{a});
    EXPECT_EQ(h->Series.Count(), 0);
    // Deleting group 0 moves h to index 0. Deleting an index that does not exist throws.
    groups.Delete(0);
    EXPECT_EQ(groups.Count(), 1);
    EXPECT_EQ(groups.GroupAt(0), h);
    EXPECT_THROW(groups.Delete(3), ChartException);
    EXPECT_EQ(b->ParentChart(), &t.chart);
}

TEST(SeriesContent, FlagsLookAtEveryPointAndListSeries) {
    TestChart t;
    auto* s = t.chart.CreateSeries<TLineSeries>();
    for (int i = 0; i < 200; ++i) s->AddValue(i);
    // Content flags scan every point: 200 plain points give no flags, and a colour on point 150
    // alone sets scfPointColors.
    EXPECT_EQ(ComputeSeriesContentFlags(*s), 0u);
    s->SetPointColor(150, clBlue);
    EXPECT_EQ(ComputeSeriesContentFlags(*s), unsigned(scfPointColors));
    s->Labels().SetLabelText(150, "late");  // beyond the first 101 points: still seen
    EXPECT_TRUE(SeriesHasLabels(*s));
    // A non-integer X value at point 150 makes X values needed. The pie with default X values does
    // not need them.
    s->XValues().SetValue(150, 150.5);
    EXPECT_TRUE(SeriesNeedsXValues(*s));
    auto* pie = t.chart.CreateSeries<TPieSeries>();
    pie->AddValue(1);
    EXPECT_FALSE(SeriesNeedsXValues(*pie));
    s->SetTitle("Sales");
    pie->SetInternal(true);
    std::vector<std::pair<std::string, TChartSeries*>> lines;
    // The internal pie is left out, so only the titled line series is listed, paired with its
    // title.
    ListSeriesInStrings(lines, t.chart.SeriesList(), true);
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_EQ(lines[0].first, "Sales");
    EXPECT_EQ(lines[0].second, s);
}

}  // namespace
