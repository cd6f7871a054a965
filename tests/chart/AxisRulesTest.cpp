// Axis rules as a caller meets them: the built-in axes' defaults, the
// automatic flags, custom axes leaving their series, depth mapping and
// offsets, inverse mapping ends, label measures and the label pass options.
#include "chart/axis/ChartAxis.h"
#include "chart/canvas/Canvas3D.h"
#include "chart/component/AxisPanel.h"
#include "chart/core/PlotExceptions.h"
#include "chart/series/ChartSeries.h"
#include "tests/common/TestSupport.h"

#include <QCoreApplication>
#include <QPointer>
#include <gtest/gtest.h>

#include <algorithm>
#include <clocale>
#include <cmath>
#include <cstdlib>
#include <string>
#include <vector>

using namespace cb::chart;

namespace {

// Drives TAxisPanel axes directly and checks what each call leaves behind: defaults, flags, pixel
// ends, value-pixel mappings, increments, label lists and ticks. Most tests set the chart
// rectangle or draw once so the axes have pixel ends, then set a working range and read results
// back. PlaceEnds has to run before any pixel mapping, and SetWorkingRange before ValueAtPixel or
// PixelSpanOfValue, because the expected numbers rest on those ends and that range. The last tests
// install label handlers that free the chart, delete points or swap custom labels in the middle of
// a paint, and expect the paint to end without fault.
TEST(AxisRules, BuiltInAndCustomAxesDefaults) {
    TAxisPanel chart;
    struct Row {
        const char* name;
        TChartAxis* axis;
        bool horizontal, otherSide;
        double z;
        int titleAngle;
        bool visible, depth;
        double gridZ;
    };
    // The custom axis is created before the rows so its pointer can fill the last row; Axes() is
    // expected to list it seventh, after the six built-in axes.
    TChartAxis* custom = chart.CustomAxes().Add();
    const Row rows[] = {
        {"bottom", &chart.BottomAxis(), true, false, 0, 0, true, false, 0},
        {"top", &chart.TopAxis(), true, true, 100, 0, true, false, 100},
        {"left", &chart.LeftAxis(), false, false, 0, 90, true, false, 0},
        {"right", &chart.RightAxis(), false, true, 100, 270, true, false, 100},
        {"depth", &chart.DepthAxis(), false, true, 0, 0, false, true, 0},
        {"depth top", &chart.DepthTopAxis(), false, false, 0, 0, false, true, 0},
        {"custom", custom, false, false, 0, 0, true, false, 0},
    };
    // Moving a custom axis to the other side leaves its grid at depth 0, unlike the built-in top
    // and right axes, whose grid sits at 100.
    custom->SetOtherSide(true);  // keeps the grid's ZPosition of its creation
    EXPECT_EQ(custom->GridZPosition(), 0);
    // Put back so the custom row, which expects OtherSide false, holds.
    custom->SetOtherSide(false);
    // The index also checks the order of Axes(): bottom, top, left, right, depth, depth top, then
    // custom.
    for (int i = 0; i < 7; ++i) {
        const Row& r = rows[i];
        TChartAxis& a = *r.axis;
        EXPECT_EQ(chart.Axes()[i], &a) << r.name;
        EXPECT_EQ(a.Horizontal(), r.horizontal) << r.name;
        EXPECT_EQ(a.OtherSide(), r.otherSide) << r.name;
        EXPECT_EQ(a.ZPosition(), r.z) << r.name;
        EXPECT_EQ(a.Title().Angle(), r.titleAngle) << r.name;
        EXPECT_EQ(a.Visible(), r.visible) << r.name;
        EXPECT_EQ(a.IsDepthAxis(), r.depth) << r.name;
        EXPECT_EQ(a.GridZPosition(), r.gridZ) << r.name;
        EXPECT_TRUE(a.Automatic() && a.AutomaticMinimum() && a.AutomaticMaximum()) << r.name;
        // With no series the range starts at 0..0.
        EXPECT_EQ(a.Maximum(), 0);
        EXPECT_EQ(a.Minimum(), 0);
        EXPECT_FALSE(a.Logarithmic());
        EXPECT_EQ(a.LogarithmicBase(), 10);
        EXPECT_FALSE(a.Inverted());
        EXPECT_EQ(a.StartPosition(), 0);
        EXPECT_EQ(a.EndPosition(), 100);
        EXPECT_EQ(a.PositionPercent(), 0);
        EXPECT_EQ(a.PositionUnits(), apuPercent);
        EXPECT_EQ(a.LabelsSeparation(), 10);
        // This default format is the one that gives "1,234.5" in the label-text test below.
        EXPECT_EQ(a.AxisValuesFormat(), "#,##0.###");
        EXPECT_EQ(a.LabelsAlign(), alDefault);
        EXPECT_EQ(a.LabelStyle(), talAuto);
        EXPECT_TRUE(a.LabelsOnAxis() && a.TickOnLabelsOnly() && a.RoundFirstLabel() && a.ExactDateTime());
        EXPECT_EQ(a.TickLength(), 4);
        EXPECT_EQ(a.MinorTickLength(), 2);
        EXPECT_EQ(a.MinorTickCount(), 3);
        EXPECT_EQ(a.TickInnerLength(), 0);
        EXPECT_EQ(a.Increment(), 0);
        EXPECT_EQ(a.LabelsAngle(), 0);
        EXPECT_TRUE(a.Labels());
        EXPECT_TRUE(a.AxisPen().Visible());
        EXPECT_EQ(a.AxisPen().Width(), 2);
        EXPECT_EQ(a.Grid().Color(), TColor(0x808080));
        EXPECT_EQ(a.Grid().Style(), cb::gfx::psDot) << r.name;
        EXPECT_FALSE(a.MinorGrid().Visible());
        EXPECT_FALSE(a.GridCentered());
        EXPECT_TRUE(a.Title().Visible());
        EXPECT_EQ(a.Title().Caption(), "");
    }
    // Only axes past the six built-in ones are custom axes.
    ASSERT_EQ(chart.CustomAxes().Count(), 1);
    EXPECT_EQ(chart.CustomAxes().AxisAt(0), custom);
}

// Automatic is derived from the two end flags: it reads true only when both ends are automatic,
// and setting it false clears both.
TEST(AxisRules, AutomaticFlagsFollowEachOther) {
    TAxisPanel chart;
    TChartAxis& a = chart.LeftAxis();
    a.SetAutomatic(false);
    EXPECT_FALSE(a.AutomaticMinimum());
    EXPECT_FALSE(a.AutomaticMaximum());
    a.SetAutomaticMinimum(true);  // the other end is fixed: still not automatic
    EXPECT_FALSE(a.Automatic());
    a.SetAutomaticMaximum(true);
    EXPECT_TRUE(a.Automatic());
    // Clearing one end turns Automatic off but leaves the other end's flag as it was.
    a.SetAutomaticMinimum(false);
    EXPECT_FALSE(a.Automatic());
    EXPECT_TRUE(a.AutomaticMaximum());

    // While a stored chart is read, Automatic leaves the two ends as stored.
    chart.SetLoading(true);  // as the stored chart reader does
    // Under loading only the Automatic flag itself changes; AutomaticMinimum keeps the false set
    // above.
    a.SetAutomatic(true);
    EXPECT_TRUE(a.Automatic());
    EXPECT_FALSE(a.AutomaticMinimum());
}

TEST(AxisRules, DeletedCustomAxisHandsItsSeriesBackToTheDefaultAxes) {
    TAxisPanel chart;
    auto* s = chart.CreateSeries<TChartSeries>();
    TChartAxis* h = chart.CustomAxes().Add();
    h->SetHorizontal(true);
    TChartAxis* v = chart.CustomAxes().Add();
    // The enum choices are first moved off their defaults, so the checks below show that a
    // deletion resets them to bottom and left rather than leaving top and right.
    s->SetHorizAxis(aTopAxis);
    s->SetVertAxis(aRightAxis);
    s->SetCustomHorizAxis(h);
    s->SetCustomVertAxis(v);
    // While a custom axis is assigned, GetHorizAxis resolves to it and not to the top axis.
    ASSERT_EQ(s->GetHorizAxis(), h);
    // Deleting index 0 removes h; v then moves to index 0, so the second Delete(0) removes v.
    chart.CustomAxes().Delete(0);
    EXPECT_EQ(s->CustomHorizAxis(), nullptr);
    EXPECT_EQ(s->HorizAxis(), aBottomAxis);
    EXPECT_EQ(s->GetHorizAxis(), &chart.BottomAxis());
    chart.CustomAxes().Delete(0);
    EXPECT_EQ(s->CustomVertAxis(), nullptr);
    EXPECT_EQ(s->VertAxis(), aLeftAxis);
    EXPECT_EQ(s->GetVertAxis(), &chart.LeftAxis());
    // Only the six built-in axes remain once both custom ones are gone.
    EXPECT_EQ(chart.Axes().Count(), 6);
}

TEST(AxisRules, AssignCopiesTheDepthFlagButNotZPositionNorTheLabelEvent) {
    TAxisPanel chart;
    TChartAxis& depth = chart.DepthAxis();
    // ZPosition 30 and a label handler on the source; the target must receive neither.
    depth.SetZPosition(30);
    depth.OnDrawLabel = [](TChartAxis*, int&, int&, int&, std::string&, bool&) {};
    TChartAxis& to = *chart.CustomAxes().Add();
    to.Assign(depth);
    EXPECT_TRUE(to.IsDepthAxis());
    // OtherSide comes across with the rest: the depth axis has it true by default.
    EXPECT_TRUE(to.OtherSide());
    EXPECT_EQ(to.ZPosition(), 0);
    EXPECT_FALSE(bool(to.OnDrawLabel));
    // The grid's ZPosition travels as the source draws it.
    to.Assign(chart.TopAxis());
    EXPECT_EQ(to.GridZPosition(), 100);
    chart.RightAxis().Assign(chart.LeftAxis());
    EXPECT_EQ(chart.RightAxis().GridZPosition(), 0);
}

// Inverted is shared between the two depth axes in both directions, but never between left and
// right.
TEST(AxisRules, DepthAxesInvertTogether) {
    TAxisPanel chart;
    chart.DepthTopAxis().SetInverted(true);
    EXPECT_TRUE(chart.DepthAxis().Inverted());
    chart.DepthAxis().SetInverted(false);
    EXPECT_FALSE(chart.DepthTopAxis().Inverted());
    chart.LeftAxis().SetInverted(true);
    EXPECT_FALSE(chart.RightAxis().Inverted());
}

TEST(AxisRules, EndsOffsetsAndDepthMapping) {
    TAxisPanel chart;
    // Left 100, top 50, right 300, bottom 450.
    chart.SetChartRect({100, 50, 300, 450});  // 200 wide, 400 high
    chart.SetWidth3D(80);
    struct Row {
        const char* name;
        TChartAxis* axis;
        int start, end;
    };
    // The cast gives the braced list a single element type.
    for (TChartAxis* a : {&chart.BottomAxis(), &chart.LeftAxis(), static_cast<TChartAxis*>(&chart.DepthAxis())}) {
        a->SetStartPosition(25);
        a->SetEndPosition(75);
    }
    // Worked: the bottom axis spans 100..300, so 25% and 75% of 200 give 150 and 250; the left
    // axis spans 50..450, 25% and 75% of 400 added to 50 give 150 and 350; the depth axis spans
    // 0..80 of Width3D, giving 20 and 60.
    const Row rows[] = {
        {"bottom", &chart.BottomAxis(), 150, 250},
        {"left", &chart.LeftAxis(), 150, 350},
        {"depth", &chart.DepthAxis(), 20, 60},
    };
    for (const Row& r : rows) {
        r.axis->PlaceEnds();
        EXPECT_EQ(r.axis->StartPixel(), r.start) << r.name;
        EXPECT_EQ(r.axis->EndPixel(), r.end) << r.name;
        // The centre is the integer midpoint: 200, 250 and 40.
        EXPECT_EQ(r.axis->CenterPixel(), (r.start + r.end) / 2) << r.name;
    }
    // Depth: measured from depth 0, without the start pixel.
    TChartAxis& d = chart.DepthAxis();
    // 20..60 is 40 pixels over four units, so value 1 maps to 10, not 20 + 10.
    d.SetWorkingRange(0, 4);  // 40 pixels: 10 a unit
    EXPECT_EQ(d.PixelOfValue(1), 10);
    EXPECT_EQ(d.PixelOfValue(2.5), 25);  // halves to even
    d.SetInverted(true);
    // Inverted counts from the far end of the 40 pixels: 40 - 10 = 30.
    EXPECT_EQ(d.PixelOfValue(1), 30);
    d.SetWorkingRange(2, 2);
    // 40 is the depth axis' centre pixel, (20 + 60) / 2.
    EXPECT_EQ(d.PixelOfValue(7), 40);  // zero range: the centre pixel

    // Depth offsets: ZPosition percent of the 3D width, of the chart height
    // for depth axes.
    chart.NormalizeChartRect();
    // 50% of the 3D width 80 gives the bottom axis an offset of 40 once RecalcScale has run.
    chart.BottomAxis().SetZPosition(50);
    chart.BottomAxis().RecalcScale();
    EXPECT_EQ(chart.BottomAxis().DepthOffset(), 40);
    chart.DepthAxis().SetZPosition(50);
    chart.DepthAxis().RecalcScale();
    // A depth axis takes its ZPosition percent of ChartHeight instead, rounded with Round.
    EXPECT_EQ(chart.DepthAxis().DepthOffset(), Round(chart.ChartHeight() * 0.5));
}

TEST(AxisRules, LogarithmicMappingInvertedAndInverse) {
    TAxisPanel chart;
    chart.SetChartRect({0, 0, 300, 300});
    struct Row {
        const char* name;
        bool horizontal, inverted;
        double value;
        int pixel;
        int atStart;  // value at the start pixel
    };
    // 300 pixels across three decades from 1 to 1000 give 100 pixels a decade; value 10 lies one
    // decade in, at 100 from the left on a horizontal axis and at 200 on a vertical one, whose low
    // end is at the bottom; inverting swaps each.
    const Row rows[] = {
        {"horizontal", true, false, 10, 100, 1},
        {"horizontal inverted", true, true, 10, 200, 1000},
        {"vertical", false, false, 10, 200, 1000},
        {"vertical inverted", false, true, 10, 100, 1},
        {"horizontal inverted 0", true, true, 0, 300, 1000},
        {"vertical inverted 0", false, true, -1, 0, 1},
    };
    for (const Row& r : rows) {
        // A fresh custom axis per row keeps earlier rows' settings out; the axes pile up in
        // CustomAxes, which nothing here draws.
        TChartAxis& a = *chart.CustomAxes().Add();
        a.SetHorizontal(r.horizontal);
        // The range 1..1000 is set before the logarithmic flag, so the flag is switched on over a
        // positive range.
        a.SetManualRange(1, 1000);
        a.SetLogarithmic(true);
        a.SetInverted(r.inverted);
        a.PlaceEnds();
        a.SetWorkingRange(1, 1000);
        // Values of 0 or below map to the low end's pixel: 300 on the inverted horizontal axis, 0
        // on the inverted vertical one.
        EXPECT_EQ(a.PixelOfValue(r.value), r.pixel) << r.name;
        EXPECT_EQ(a.ValueAtPixel(0), r.atStart) << r.name;
        // The two ends of the pixel span give back the two ends of the range, in the order the
        // row's atStart says.
        EXPECT_EQ(a.ValueAtPixel(300), r.atStart == 1 ? 1000 : 1) << r.name;
        // A span of 10 is one decade, 100 pixels in every direction; a span of 0 is 0.
        EXPECT_EQ(a.PixelSpanOfValue(10), 100) << r.name;
        EXPECT_EQ(a.PixelSpanOfValue(0), 0) << r.name;
    }
}

TEST(AxisRules, LinearInverseAndSpans) {
    TAxisPanel chart;
    // Zero width: the bottom axis starts and ends at pixel 100.
    chart.SetChartRect({100, 100, 100, 300});  // no width
    TChartAxis& b = chart.BottomAxis();
    b.PlaceEnds();
    b.SetWorkingRange(0, 10);
    // With no pixels to divide by, the inverse gives 0 at the start and past it.
    EXPECT_EQ(b.ValueAtPixel(100), 0);  // below one pixel: 0
    EXPECT_EQ(b.ValueAtPixel(150), 0);
    TChartAxis& l = chart.LeftAxis();
    l.PlaceEnds();
    l.SetWorkingRange(0, 100);                // 200 pixels: 2 a unit
    // 200 pixels over 100 units is 2 a unit; 7.25 * 2 = 14.5.
    EXPECT_EQ(l.PixelSpanOfValue(7.25), 14);  // 14.5 to even
    // A negative span gives 0, as does any span over the zero range 5..5 below.
    EXPECT_EQ(l.PixelSpanOfValue(-3), 0);
    l.SetWorkingRange(5, 5);
    EXPECT_EQ(l.PixelSpanOfValue(3), 0);
}

TEST(AxisRules, ScrollRangeWithLimits) {
    TAxisPanel chart;
    auto* s = chart.CreateSeries<TChartSeries>();
    s->AddValue(-5);
    s->AddValue(4);
    TChartAxis& a = chart.LeftAxis();
    a.ScrollRange(0, true);  // nothing at all
    EXPECT_TRUE(a.Automatic());
    a.SetManualRange(0, 10);
    // Worked: 0..10 shifted by -3 is -3..7; it moves because the series' lowest value, -5, is
    // below Minimum 0.
    a.ScrollRange(-3, true);  // the series go below Minimum
    EXPECT_EQ(a.Minimum(), -3);
    EXPECT_EQ(a.Maximum(), 7);
    a.ScrollRange(-3, true);
    EXPECT_EQ(a.Minimum(), -6);
    a.ScrollRange(-3, true);  // now the lowest (-5) is not below -6
    // After two shifts the range is -6..4 and -5 lies inside it, so this call leaves it alone.
    EXPECT_EQ(a.Minimum(), -6);
    a.SetAutomatic(true);
    // Unlike the zero scroll at the start with true, this zero scroll with false clears all three
    // automatic flags.
    a.ScrollRange(0, false);  // switches automatic scaling off
    EXPECT_FALSE(a.Automatic() || a.AutomaticMinimum() || a.AutomaticMaximum());
}

TEST(AxisRules, LabelLinesAndAngles) {
    struct Row {
        const char* text;
        int lines;
    };
    // One line per "\r" plus one, minus one when the text ends in "\r": "a\r" and "\r" count 1,
    // "\r\r" counts 2, and the empty text 0.
    for (const Row& r : {Row{"", 0}, Row{"a", 1}, Row{"a\r", 1}, Row{"a\rb", 2}, Row{"\r", 1}, Row{"\r\r", 2}})
        EXPECT_EQ(CountLabelLines(r.text), r.lines) << r.text;
    TAxisPanel chart;
    TChartAxis& a = chart.BottomAxis();
    // Angles are folded into 0..359: -90 becomes 270, 450 becomes 90, and 360 and -720 become 0;
    // the title angle follows the same rule.
    for (auto [in, out] : std::vector<std::pair<int, int>>{{-90, 270}, {450, 90}, {360, 0}, {-720, 0}}) {
        a.SetLabelsAngle(in);
        EXPECT_EQ(a.LabelsAngle(), out) << in;
        a.Title().SetAngle(in);
        EXPECT_EQ(a.Title().Angle(), out) << in;
    }
}

TEST(AxisRules, IncrementWithoutSeparationAndFixedIncrement) {
    TAxisPanel chart;
    chart.SetChartRect({0, 0, 300, 300});
    TChartAxis& a = chart.BottomAxis();
    a.PlaceEnds();
    a.SetWorkingRange(0, 100);
    // Asking for zero labels gives the tiny step 1e-12.
    EXPECT_EQ(a.CalcIncrementFor(0), 1e-12);
    a.SetLabelsSeparation(0);
    // The range 100 is divided by 10 + 1 labels.
    EXPECT_NEAR(a.CalcIncrementFor(10), 100.0 / 11, 1e-12);  // unchanged, not checked
    a.SetLabelsSeparation(10);
    // With the separation back at 10, nine labels over 0..100 give the step 20.
    EXPECT_EQ(a.CalcIncrementFor(9), 20);
    a.SetIncrement(7);  // at least 7, grown through the 1-2-5 sequence
    EXPECT_EQ(a.CalcIncrementFor(100), 7);
    // 100 labels fit at the fixed step 7; five do not, and the step grows to 20.
    EXPECT_EQ(a.CalcIncrementFor(5), 20);
    a.SetWorkingRange(3, 3);
    a.SetIncrement(0);
    // A zero range gives the step 1.
    EXPECT_EQ(a.CalcIncrementFor(5), 1);  // zero range
}

TEST(AxisRules, LabelPassOptions) {
    struct Row {
        const char* name;
        bool onAxis, tickOnLabelsOnly, labels;
        std::vector<double> labelValues;
        int ticks;
    };
    // Over 0..100 at step 20 the six labels run from 100 down to 0; off the axis the two end
    // labels drop; hidden labels leave no ticks unless ticks are not limited to labels, where all
    // six stay.
    const Row rows[] = {
        {"defaults", true, true, true, {100, 80, 60, 40, 20, 0}, 6},
        {"not on axis", false, true, true, {80, 60, 40, 20}, 4},
        {"labels hidden", true, true, false, {}, 0},
        {"ticks without labels", true, false, false, {}, 6},
    };
    for (const Row& r : rows) {
        TAxisPanel chart;
        chart.resize(400, 300);
        auto* s = chart.CreateSeries<TChartSeries>();
        s->AddPoint(0, 0);
        s->AddPoint(100, 1);
        chart.SetChartRect({0, 0, 300, 300});
        TChartAxis& a = chart.BottomAxis();
        a.SetManualRange(0, 100);
        a.SetIncrement(20);
        a.SetLabelsOnAxis(r.onAxis);
        a.SetTickOnLabelsOnly(r.tickOnLabelsOnly);
        a.SetLabels(r.labels);
        // Range, then pixel ends, then labels: ComputeLabels works from the range and the ends set
        // by the two calls before it.
        a.RefreshRange();
        a.PlaceEnds();
        a.ComputeLabels();
        std::vector<double> got;
        for (const TAxisLabel& l : a.LabelList()) got.push_back(l.Value);
        EXPECT_EQ(got, r.labelValues) << r.name;
        EXPECT_EQ(int(a.TickPositions().size()), r.ticks) << r.name;
    }
}

TEST(AxisRules, CustomLabelsWithinTheStoredLimits) {
    TAxisPanel chart;
    chart.SetChartRect({0, 0, 300, 300});
    TChartAxis& a = chart.BottomAxis();
    a.SetManualRange(0, 10);
    a.PlaceEnds();
    a.SetWorkingRange(-5, 15);  // widened: the items still follow Minimum..Maximum
    a.Items().AddLabel(0, "zero");
    a.Items().AddLabel(10, "");
    a.Items().AddLabel(-1, "out");
    a.Items().AddLabel(5, "hidden")->SetVisible(false);
    a.ComputeLabels();
    std::vector<std::string> texts;
    for (const TAxisLabel& l : a.LabelList()) texts.push_back(l.Text);
    // -1 lies outside 0..10 and the hidden item is skipped; the empty text at 10 is filled with
    // the formatted value "10".
    EXPECT_EQ(texts, (std::vector<std::string>{"zero", "10"}));
    EXPECT_EQ(a.TickPositions().size(), 2u);
    a.SetTickOnLabelsOnly(false);
    a.ComputeLabels();
    // The three ticks are 0, the hidden 5 and 10.
    EXPECT_EQ(a.TickPositions().size(), 3u);  // the hidden item keeps its tick
}

TEST(AxisRules, AutomaticLabelStyle) {
    TAxisPanel chart;
    // No series: the bottom axis shows no labels while the depth axis shows texts.
    EXPECT_EQ(chart.BottomAxis().EffectiveLabelStyle(), talNone);
    EXPECT_EQ(chart.DepthAxis().EffectiveLabelStyle(), talText);
    auto* plain = chart.CreateSeries<TChartSeries>();
    plain->AddValue(3);
    EXPECT_EQ(chart.BottomAxis().EffectiveLabelStyle(), talValue);
    auto* named = chart.CreateSeries<TChartSeries>();
    named->AddValue(4, std::string("Q1"));
    // Point labels run along the axis of the points' positions only.
    EXPECT_EQ(chart.BottomAxis().EffectiveLabelStyle(), talText);
    EXPECT_EQ(chart.LeftAxis().EffectiveLabelStyle(), talValue);
    EXPECT_EQ(chart.TopAxis().EffectiveLabelStyle(), talNone);
    named->SetActive(false);
    // An inactive series no longer counts, so the bottom axis returns to values.
    EXPECT_EQ(chart.BottomAxis().EffectiveLabelStyle(), talValue);
    chart.BottomAxis().SetLabelStyle(talMark);
    // An explicit style is used as set.
    EXPECT_EQ(chart.BottomAxis().EffectiveLabelStyle(), talMark);
}

TEST(AxisRules, LabelTextThroughTheEventThenLines) {
    TAxisPanel chart;
    TChartAxis& a = chart.BottomAxis();
    std::vector<std::string> handed;
    // For a value label the handler receives no series and index -1, and may rewrite the formatted
    // text.
    chart.OnGetAxisLabel = [&](TChartAxis* axis, TChartSeries* series, int index, std::string& text) {
        EXPECT_EQ(axis, &a);
        EXPECT_EQ(series, nullptr);
        EXPECT_EQ(index, -1);
        handed.push_back(text);
        text += " units";
    };
    a.SetLabelsMultiLine(true);
    // The handler runs before the multi-line split, so the space in "1,234.5 units" becomes the
    // "\r".
    EXPECT_EQ(a.FormatLabelValue(1234.5), "1,234.5\runits");
    EXPECT_EQ(handed, (std::vector<std::string>{"1,234.5"}));
    chart.OnGetAxisLabel = nullptr;
    a.SetLabelsMultiLine(false);
    a.SetAxisValuesFormat("0.00");
    EXPECT_EQ(a.FormatLabelValue(2.5), "2.50");

    auto* s = chart.CreateSeries<TChartSeries>();
    // Date-time X values make the bottom axis format its values as dates once RefreshRange has
    // run.
    s->XValues().SetDateTime(true);
    s->AddPoint(45000, 1);
    s->AddPoint(45010, 2);
    a.RefreshRange();
    // -1 formats to an empty text on the date-time axis.
    EXPECT_EQ(a.FormatLabelValue(-1), "");
    a.SetDateTimeFormat("yyyy-mm-dd");
    EXPECT_EQ(a.FormatLabelValue(45000), "2023-03-15");
}

TEST(AxisRules, LabelTextsAreTheSameUnderACommaLocale) {
    auto texts = [] {
        TAxisPanel chart;
        chart.resize(400, 300);
        auto* s = chart.CreateSeries<TChartSeries>();
        s->AddPoint(0, 0.5);
        s->AddPoint(1, 1234.5);
        chart.DrawToBitmap(clWhite, chart.PanelRect());
        std::vector<std::string> out;
        for (const TAxisLabel& l : chart.LeftAxis().LabelList()) out.push_back(l.Text);
        // FormatLabelValue is read as well, so grouping and decimals are checked with three
        // decimals and not only on the drawn labels.
        out.push_back(chart.LeftAxis().FormatLabelValue(1234.125));
        return out;
    };
    const std::vector<std::string> inC = texts();
    ASSERT_EQ(inC.back(), "1,234.125");
    cbtest::TempDir dir;
    // localedef builds a German locale into the temporary folder, and LOCPATH lets setlocale find
    // it; that locale writes a decimal comma, and the texts must still equal the C locale's.
    const std::string command = "localedef -i de_DE -f UTF-8 '" + dir.file("de_DE.UTF-8") + "' >/dev/null 2>&1";
    ASSERT_EQ(std::system(command.c_str()), 0) << "localedef (libc-bin, locales) is needed";
    ASSERT_EQ(setenv("LOCPATH", dir.path().c_str(), 1), 0);
    ASSERT_NE(std::setlocale(LC_ALL, "de_DE.UTF-8"), nullptr);
    const std::vector<std::string> inGerman = texts();
    // C locale and LOCPATH are put back so later tests run as before.
    std::setlocale(LC_ALL, "C");
    unsetenv("LOCPATH");
    EXPECT_EQ(inGerman, inC);
}

TEST(AxisRules, LabelBandThicknessAndExtents) {
    TAxisPanel chart;
    chart.resize(400, 300);
    auto* s = chart.CreateSeries<TChartSeries>();
    s->AddPoint(0, 0);
    s->AddPoint(100, 1000);
    // One draw first, so the labels are measured with the canvas and the axes' placed ends.
    chart.DrawToBitmap(clWhite, chart.PanelRect());
    TChartAxis& left = chart.LeftAxis();
    TChartAxis& bottom = chart.BottomAxis();
    TCanvas3D& c = *chart.Canvas();
    c.AssignFont(left.LabelsFont());
    const int h = c.FontHeight();
    // Worked: bottom is one font height h; left at angle 0 is its widest label, at 90 h,
    // alternating doubles to 2h, and a fixed size 33 alternating gives 66.
    EXPECT_EQ(bottom.LabelsThickness(), h);  // along the normal of a horizontal axis
    EXPECT_EQ(left.LabelsThickness(), left.MaxLabelWidth());
    // The widest value label is "1,000" plus the width of one space.
    EXPECT_EQ(left.MaxLabelWidth(), c.TextWidth("1,000") + c.TextWidth(" "));
    left.SetLabelsAngle(90);
    EXPECT_EQ(left.LabelsThickness(), h);
    left.SetLabelsAlternate(true);
    EXPECT_EQ(left.LabelsThickness(), 2 * h);
    left.SetLabelsSize(33);
    EXPECT_EQ(left.LabelsThickness(), 66);
    // Extent along the axis: across-running texts count their lines.
    c.AssignFont(left.LabelsFont());
    EXPECT_EQ(bottom.LabelExtentOfValue(true, 50), c.TextWidth("50"));
    bottom.SetLabelsAngle(270);
    // At 270 on a horizontal axis the text runs across it, so its extent is one line's height.
    EXPECT_EQ(bottom.LabelExtentOfValue(true, 50), h);
    EXPECT_EQ(left.LabelExtentOfValue(false, 1000), c.TextWidth("1,000"));  // 90 on a vertical axis
    // The measure of the widest value label leaves the label event alone.
    chart.OnGetAxisLabel = [&](TChartAxis*, TChartSeries*, int, std::string& t) { t = "a much longer text"; };
    left.SetLabelsAngle(0);
    left.SetLabelsSize(0);
    left.SetLabelsAlternate(false);
    const int widest = left.MaxLabelWidth();
    // MaxLabelWidth measures the formatted values without the label handler, so it stays below the
    // replacement text's width.
    EXPECT_LT(widest, c.TextWidth("a much longer text"));
}

TEST(AxisRules, DepthAxisLabelsTheSeriesSlots) {
    TAxisPanel chart;
    chart.resize(400, 300);
    chart.SetView3D(true);
    for (const char* title : {"North", "South", "East"}) {
        auto* s = chart.CreateSeries<TChartSeries>();
        s->SetTitle(title);
        s->AddValue(1);
    }
    // The middle series, South, goes inactive and must get no label.
    chart.SeriesList().Items()[1]->SetActive(false);
    chart.DepthAxis().SetVisible(true);
    chart.DrawToBitmap(clWhite, chart.PanelRect());
    TChartAxis& d = chart.DepthAxis();
    std::vector<std::string> texts;
    for (const TAxisLabel& l : d.LabelList()) {
        texts.push_back(l.Text);
        // Each label sits at the centre of its slot: its value is counted back from WorkingMaximum
        // with half a unit taken off.
        EXPECT_EQ(l.Pixel, d.VerticalPixelOfValue(d.WorkingMaximum() - l.Value - 0.5)) << l.Text;
    }
    ASSERT_FALSE(texts.empty());
    EXPECT_EQ(texts.front(), "North");
    EXPECT_NE(std::find(texts.begin(), texts.end(), "East"), texts.end());
    EXPECT_EQ(std::find(texts.begin(), texts.end(), "South"), texts.end());
}

// A label handler of an axis frees the whole chart in the middle of its
// paint, on the screen and on a bitmap: the paint ends and the chart goes.
TEST(AxisRules, ALabelHandlerFreesTheChart) {
    // Four points of a paint at which a handler frees the chart: drawing a label, the next-label
    // event, the value text event, and drawing the title, which goes through OnDrawLabel too.
    enum TFree {
        frDrawLabel,
        frNextLabel,
        frValueText,
        frTitle
    };
    for (TFree how : {frDrawLabel, frNextLabel, frValueText, frTitle})
        for (bool onScreen : {false, true}) {
            const std::string what = std::to_string(how) + (onScreen ? " on screen" : " on a bitmap");
            // The QPointer becomes null once the chart is deleted, which the check below and the
            // final delete rely on.
            QPointer<TAxisPanel> chart = new TAxisPanel;
            chart->resize(400, 300);
            auto* s = chart->CreateSeries<TChartSeries>();
            s->AddPoint(0, 1);
            s->AddPoint(10, 5);
            TChartAxis& a = chart->LeftAxis();
            bool done = false;
            // The guard keeps a second handler call from deleting the chart again.
            auto freeOnce = [&] {
                if (done) return;
                done = true;
                delete chart.data();
            };
            switch (how) {
            case frDrawLabel:
                a.OnDrawLabel = [&](TChartAxis*, int&, int&, int&, std::string&, bool&) { freeOnce(); };
                break;
            case frNextLabel:
                // The handler hands out 1, 2 and 3, stops past index 2, and frees the chart at
                // index 1, in the middle of the sequence.
                chart->OnGetNextAxisLabel = [&](TChartAxis* axis, int index, double& v, bool& stop) {
                    if (axis != &a) return;
                    stop = index > 2;
                    v = 1 + index;
                    if (index == 1) freeOnce();
                };
                break;
            case frValueText:
                chart->OnGetAxisLabel = [&](TChartAxis* axis, TChartSeries*, int, std::string&) {
                    if (axis == &a) freeOnce();
                };
                break;
            case frTitle:
                a.Title().SetCaption("Euros");
                // The title's caption reaches OnDrawLabel, so freeing on "Euros" frees while the
                // title is drawn.
                a.OnDrawLabel = [&](TChartAxis*, int&, int&, int&, std::string& text, bool&) {
                    if (text == "Euros") freeOnce();
                };
                break;
            }
            // grab paints through the widget's own path; DrawToBitmap paints to a bitmap.
            if (onScreen)
                (void)chart->grab();
            else
                chart->DrawToBitmap(clWhite, chart->PanelRect());
            EXPECT_TRUE(done) << what;
            // Posted deferred deletes are run before checking that the chart is gone.
            QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
            EXPECT_TRUE(chart.isNull()) << what;
            // Deletes the chart should it still exist; on a null pointer this does nothing.
            delete chart.data();
        }
}

// A label handler (the axis' point label, or the mark text asked for a
// mark label) that empties or shortens its series while the axis asks for
// its labels: the labels go on with the points that are left.
TEST(AxisRules, ALabelHandlerDeletesPointsOfTheSeries) {
    for (bool marks : {false, true})
        for (bool all : {true, false}) {
            const std::string what = std::string(marks ? "mark text" : "point label") + (all ? ", all" : ", last");
            TAxisPanel chart;
            chart.resize(400, 300);
            auto* s = chart.CreateSeries<TChartSeries>();
            for (int i = 0; i < 6; ++i) s->AddValue(i, "P" + std::to_string(i));
            int calls = 0;
            auto deleteOnce = [&] {
                // Points go on the second call, so one label is already made from the full series.
                if (++calls != 2) return;
                if (all)
                    s->DeletePoints(0, s->PointCount());
                else
                    s->DeletePoint(s->PointCount() - 1);
            };
            if (marks) {
                chart.BottomAxis().SetLabelStyle(talMark);
                s->OnGetMarkText = [&](TChartSeries*, int, std::string&) { deleteOnce(); };
            } else {
                chart.OnGetAxisLabel = [&](TChartAxis*, TChartSeries* series, int, std::string&) {
                    if (series == s) deleteOnce();
                };
            }
            // The first draw must survive the deletion, every label it leaves must have a text,
            // and a second draw runs on the shortened or empty series.
            EXPECT_NO_THROW(chart.DrawToBitmap(clWhite, chart.PanelRect())) << what;
            EXPECT_GE(calls, 2) << what;
            for (const TAxisLabel& l : chart.BottomAxis().LabelList()) EXPECT_FALSE(l.Text.empty()) << what;
            EXPECT_NO_THROW(chart.DrawToBitmap(clWhite, chart.PanelRect())) << what;
        }
}

// A label handler that clears or replaces the axis' custom labels while they
// are drawn: the labels it deleted are not drawn, and the next paint shows
// what the axis holds then.
TEST(AxisRules, ALabelHandlerChangesTheCustomLabels) {
    for (bool replace : {false, true}) {
        TAxisPanel chart;
        chart.resize(400, 300);
        auto* s = chart.CreateSeries<TChartSeries>();
        s->AddPoint(0, 0);
        s->AddPoint(10, 10);
        TChartAxis& a = chart.LeftAxis();
        for (int v : {2, 4, 6, 8}) a.Items().AddLabel(v, "L" + std::to_string(v))->SetTransparent(false);
        int calls = 0;
        a.OnDrawLabel = [&](TChartAxis*, int&, int&, int&, std::string&, bool&) {
            // Only the first label drawn clears the items, and with replace adds one at 5.
            if (++calls != 1) return;
            a.Items().ClearItems();
            if (replace) a.Items().AddLabel(5, "five");
        };
        chart.DrawToBitmap(clWhite, chart.PanelRect());
        // With the handler gone, the second paint shows what Items holds after the change.
        a.OnDrawLabel = nullptr;
        chart.DrawToBitmap(clWhite, chart.PanelRect());
        std::vector<std::string> texts;
        for (const TAxisLabel& l : a.LabelList()) texts.push_back(l.Text);
        if (replace)
            EXPECT_EQ(texts, std::vector<std::string>{"five"});
        else  // the automatic labels again
            EXPECT_TRUE(!texts.empty() && texts.front() == "10");
    }
}

}  // namespace
