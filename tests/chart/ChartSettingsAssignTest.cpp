// Assign copies every setting of a chart and of its parts: the source chart
// gets every setting of each part changed, a fresh chart is assigned from
// it, and each part's settings record must equal the source's, so a setting
// that an Assign leaves behind fails here.
#include "chart/axis/ChartAxis.h"
#include "chart/canvas/View3DOptions.h"
#include "chart/component/Chart.h"
#include "chart/component/ChartLegend.h"
#include "chart/component/ChartTitle.h"
#include "chart/component/ChartWalls.h"
#include "chart/panel/BackImage.h"
#include "chart/series/arrow/ArrowSeries.h"
#include "chart/series/bar/BarSeries.h"
#include "chart/series/bubble/BubbleSeries.h"
#include "chart/series/gantt/GanttSeries.h"
#include "chart/series/line/LineSeries.h"
#include "chart/series/pie/PieSeries.h"
#include "chart/series/shape/ShapeSeries.h"
#include "chart/tools/AnnotationTool.h"
#include "chart/tools/ColorBandTool.h"
#include "chart/tools/ColorLineTool.h"
#include "chart/tools/DrawLineTool.h"
#include "chart/tools/GridBandTool.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

using namespace cb::chart;
using cb::gfx::clLime;
using cb::gfx::clMaroon;
using cb::gfx::clNavy;
using cb::gfx::clOlive;

namespace {

// Transparent is flipped from whatever the shape holds, so it differs from a fresh shape's value
// whichever that is; the other settings get fixed values.
void SetShape(TPlotCustomShape& s) {
    s.SetBevel(bcRaised);
    s.SetBevelWidth(5);
    s.SetColor(clOlive);
    s.SetShapeStyle(fosRoundRectangle);
    s.SetTransparent(!s.Transparent());
    s.SetTransparency(30);
}

// The qualified call compares only the TPlotCustomShape settings record, without virtual dispatch,
// even when a derived part has its own Settings; the derived records are compared separately in
// SameTitle, SameLegend and SameWall.
bool SameShape(const TPlotCustomShape& a, const TPlotCustomShape& b) {
    return a.TPlotCustomShape::Settings() == b.TPlotCustomShape::Settings();
}

// The caller's text goes first, so the four titles get different first lines; the second line is
// the same for all of them.
void SetTitle(TChartTitle& t, const std::string& text) {
    SetShape(t);
    t.SetAdjustFrame(false);
    t.SetAlignment(taRightJustify);
    t.SetText({text, "second line"});
}

// A title matches only when both its shape record and its own title record are equal.
bool SameTitle(const TChartTitle& a, const TChartTitle& b) {
    return SameShape(a, b) && a.TChartTitle::Settings() == b.TChartTitle::Settings();
}

// The left, bottom and depth axes all get these same values. Each axis is later compared with the
// same axis of the other chart, never with another axis, so sharing the values hides nothing.
void SetAxis(TChartAxis& a) {
    a.Title().SetCaption("Revenue");
    a.Title().SetAngle(270);
    a.Title().SetVisible(false);
    a.SetAutomatic(false);
    a.SetAutomaticMaximum(false);
    a.SetAutomaticMinimum(false);
    a.SetMaximum(90);
    a.SetMinimum(1);
    a.SetLogarithmic(true);
    a.SetLogarithmicBase(2);
    a.SetInverted(true);
    a.SetMinimumOffset(3);
    a.SetMaximumOffset(4);
    a.SetStartPosition(10);
    a.SetEndPosition(80);
    a.SetPositionPercent(5);
    a.SetPositionUnits(apuPixels);
    a.SetOtherSide(true);
    a.SetVisible(false);
    a.SetIncrement(2.5);
    a.SetLabelStyle(talValue);
    a.SetAxisValuesFormat("0.00");
    a.SetDateTimeFormat("yyyy");
    a.SetExactDateTime(false);
    a.SetRoundFirstLabel(false);
    a.SetLabelsSeparation(20);
    a.SetLabelsAngle(90);
    a.SetLabelsSize(30);
    a.SetLabelsMultiLine(true);
    a.SetLabelsExponent(true);
    a.SetLabelsAlternate(true);
    a.SetLabelsAlign(alOpposite);
    a.SetLabelsOnAxis(false);
    a.SetTickOnLabelsOnly(false);
    a.SetTickLength(7);
    a.SetMinorTickLength(5);
    a.SetMinorTickCount(6);
    a.SetTitleSize(40);
    a.SetTickInnerLength(3);
    a.SetGridCentered(true);
    a.SetGridZPosition(50);
}

// The axis title's record is compared next to the axis's own, so a title setting left behind shows
// as a differing axis.
bool SameAxis(TChartAxis& a, TChartAxis& b) {
    return a.Settings() == b.Settings() && a.Title().Settings() == b.Title().Settings();
}

// The legend's shape, its own settings, its symbol and its title's shape are all set here, because
// SameLegend compares each of these records.
void SetLegend(TCustomChartLegend& l) {
    SetShape(l);
    l.SetAlignment(laBottom);
    l.SetCheckBoxes(true);
    l.SetCheckBoxesStyle(cbsRadio);
    l.SetCurrentPage(false);
    l.SetFirstValue(2);
    l.SetFontSeriesColor(true);
    l.SetHorizMargin(6);
    l.SetInverted(true);
    l.SetLegendStyle(lsValues);
    l.SetMaxNumRows(4);
    l.SetResizeChart(false);
    l.SetTextStyle(ltsPlain);
    l.SetTopPos(25);
    l.SetVertMargin(7);
    l.SetVertSpacing(2);
    TLegendSymbol& s = l.Symbol();
    s.SetContinuous(true);
    s.SetPosition(spRight);
    s.SetSquared(true);
    s.SetVisible(false);
    s.SetWidth(35);
    s.SetWidthUnits(lcsPixels);
    l.Title().SetText({"Series"});
    l.Title().SetTextAlignment(taCenter);
    SetShape(l.Title());
}

// The legend title is checked twice: through its TLegendTitle record and through its shape record.
bool SameLegend(TCustomChartLegend& a, TCustomChartLegend& b) {
    return SameShape(a, b) && a.TCustomChartLegend::Settings() == b.TCustomChartLegend::Settings() &&
           a.Symbol().Settings() == b.Symbol().Settings() &&
           a.Title().TLegendTitle::Settings() == b.Title().TLegendTitle::Settings() && SameShape(a.Title(), b.Title());
}

// The shape settings come first, then the three settings that belong to the wall itself.
void SetWall(TCustomChartWall& w) {
    SetShape(w);
    w.SetAutoHide(true);
    w.SetDark3D(false);
    w.SetSize(9);
}

bool SameWall(const TCustomChartWall& a, const TCustomChartWall& b) {
    return SameShape(a, b) && a.TCustomChartWall::Settings() == b.TCustomChartWall::Settings();
}

// Every part that DifferingParts checks is changed here. The first test asserts that all 17 parts
// differ from a fresh chart, so a part this misses makes that assertion fail.
void SetChart(TChart& c) {
    SetTitle(c.Title(), "Title");
    SetTitle(c.SubTitle(), "Sub title");
    SetTitle(c.Foot(), "Foot");
    SetTitle(c.SubFoot(), "Sub foot");
    SetLegend(c.Legend());
    SetWall(c.Walls().Back());
    SetWall(c.Walls().Bottom());
    SetWall(c.Walls().Left());
    SetWall(c.Walls().Right());
    SetAxis(c.LeftAxis());
    SetAxis(c.BottomAxis());
    SetAxis(c.DepthAxis());
    c.SetScrollMouseButton(mbLeft);
    c.SetColorPaletteIndex(3);
    c.SetAxisBehind(false);
    c.SetAxisVisible(false);
    c.SetChart3DPercent(40);
    c.SetClipPoints(false);
    c.SetMaxPointsPerPage(12);
    c.SetScaleLastPage(false);
    c.SetView3DWalls(false);
    c.ColorPalette() = {clNavy, clLime};
    c.SetBorderRound(8);
    // The four margins get 10, 11, 12 and 13. With distinct values, an Assign that mixes up the
    // sides still gives a differing record.
    for (int i = 0; i < 4; ++i) c.SetMargin(i, 10 + i);
    c.SetMarginUnits(muPixels);
    c.SetPrintMargins({1, 2, 3, 4});
    c.SetPrintProportional(false);
    c.SetPrintResolution(-50);
    c.SetView3D(false);
    c.SetColor(clMaroon);
    c.SetBevelInner(bvLowered);
    c.SetBevelOuter(bvNone);
    c.SetBevelWidth(3);
    c.SetBorderWidth(2);
    TView3DOptions& v = c.View3DOptions();
    v.SetElevation(300);
    v.SetFontZoom(80);
    v.SetHorizOffset(12);
    v.SetOrthogonal(false);
    v.SetOrthoAngle(60);
    v.SetPerspective(40);
    v.SetRotation(320);
    v.SetTilt(10);
    v.SetVertOffset(-8);
    v.SetZoom(120);
    v.SetZoomText(false);
    TBackImage& image = c.BackImage();
    image.SetInside(true);
    image.SetLeft(4);
    image.SetTop(6);
    image.SetMode(pbmTile);
}

// The parts whose settings differ between a and b.
std::vector<std::string> DifferingParts(TChart& a, TChart& b) {
    // Each comparison runs once, when the array is built. Names are reported in array order.
    const std::pair<const char*, bool> parts[] = {
        {"title", SameTitle(a.Title(), b.Title())},
        {"sub title", SameTitle(a.SubTitle(), b.SubTitle())},
        {"foot", SameTitle(a.Foot(), b.Foot())},
        {"sub foot", SameTitle(a.SubFoot(), b.SubFoot())},
        {"legend", SameLegend(a.Legend(), b.Legend())},
        {"back wall", SameWall(a.Walls().Back(), b.Walls().Back())},
        {"bottom wall", SameWall(a.Walls().Bottom(), b.Walls().Bottom())},
        {"left wall", SameWall(a.Walls().Left(), b.Walls().Left())},
        {"right wall", SameWall(a.Walls().Right(), b.Walls().Right())},
        {"left axis", SameAxis(a.LeftAxis(), b.LeftAxis())},
        {"bottom axis", SameAxis(a.BottomAxis(), b.BottomAxis())},
        {"depth axis", SameAxis(a.DepthAxis(), b.DepthAxis())},
        {"chart", a.TCustomChart::Settings() == b.TCustomChart::Settings()},
        {"axis panel", a.TCustomAxisPanel::Settings() == b.TCustomAxisPanel::Settings()},
        {"panel", a.TCustomPlotPanel::Settings() == b.TCustomPlotPanel::Settings()},
        {"3D view", a.View3DOptions().Settings() == b.View3DOptions().Settings()},
        {"back image", a.BackImage().Settings() == b.BackImage().Settings()},
    };
    // Only the names whose records differ are kept, in the order of the parts array.
    std::vector<std::string> differ;
    for (const auto& [name, same] : parts)
        if (!same) differ.push_back(name);
    return differ;
}

// Puts ", " between names. For example {"title", "legend"} gives "title, legend", and an empty
// list gives the empty string the test expects.
std::string Joined(const std::vector<std::string>& names) {
    std::string s;
    // The conditional yields a const char*, and adding the std::string n makes the result a
    // std::string.
    for (const std::string& n : names) s += (s.empty() ? "" : ", ") + n;
    return s;
}

}  // namespace

TEST(ChartSettingsAssign, ChartCopiesEverySettingOfEveryPart) {
    // fresh is never set and serves as the default baseline. target starts out equally default
    // before it is assigned.
    TChart source, fresh, target;
    SetChart(source);
    // Every part of the source is set, or the comparison proves nothing.
    ASSERT_EQ(DifferingParts(source, fresh).size(), 17u);
    // The fresh target takes everything from source through the chart's Assign.
    target.Assign(source);
    // Comparing the joined names, not a count, makes a failure list exactly the parts that Assign
    // left behind.
    EXPECT_EQ(Joined(DifferingParts(target, source)), "");
}

TEST(ChartSettingsAssign, SeriesAndToolsCopyEverySetting) {
    // Each row builds its own source and target and returns true only when everything it checks
    // was copied.
    struct Row {
        const char* name;
        std::function<bool()> copiedAll;
    };
    const Row rows[] = {
        {"bars",
         [] {
             TBarSeries source, target;
             source.SetAutoBarSize(true);
             source.SetAutoMarkPosition(false);
             source.SetBarStyle(bsPyramid);
             source.SetBarWidthPercent(40);
             source.SetBevelSize(3);
             source.SetCustomBarSize(12);
             source.SetDark3D(false);
             source.SetDepthPercent(60);
             source.SetMultiBar(mbStacked);
             source.SetOffsetPercent(10);
             source.SetSideMargins(false);
             source.SetStackGroup(2);
             source.SetTransparency(25);
             source.SetUseYOrigin(false);
             source.SetYOrigin(5.5);
             // If the setters left the record equal to a default-built bar series, the later
             // comparison would prove nothing, so the row fails here instead.
             if (source.TCustomBarSeries::Settings() == TBarSeries().TCustomBarSeries::Settings()) return false;
             target.AssignSeries(source);
             // AutoBarSize stays the target's own.
             TCustomBarSeries::TSettings copied = source.TCustomBarSeries::Settings();
             // The expected record is the source's with AutoBarSize set back to false. Every other
             // field must match the source.
             copied.AutoBarSize = false;
             return target.TCustomBarSeries::Settings() == copied;
         }},
        {"pie",
         [] {
             TPieSeries source, target;
             source.SetCircleBackColor(clNavy);
             source.SetCircled(true);
             source.SetCustomXRadius(40);
             source.SetCustomYRadius(30);
             source.SetRotationAngle(45);
             target.AssignSeries(source);
             // The rotation angle is checked on its own, beside the TCircledSeries record.
             return target.TCircledSeries::Settings() == source.TCircledSeries::Settings() &&
                    target.RotationAngle() == 45;
         }},
        {"colour line",
         [] {
             // Every setting of the tool is set and then compared through its whole record.
             TColorLineTool source, target;
             source.SetValue(12.5);
             source.SetStyle(clMaximum);
             source.SetAllowDrag(false);
             source.SetNoLimitDrag(true);
             source.SetDragRepaint(true);
             source.SetDraw3D(false);
             source.SetDrawBehind(true);
             target.Assign(source);
             return target.Settings() == source.Settings();
         }},
        {"annotation box",
         [] {
             TPlotShapePosition source, target;
             source.SetVisible(false);
             source.Shadow().SetSize(6);
             source.SetTransparency(40);
             source.SetBevel(bcRaised);
             source.Gradient().SetVisible(true);
             source.Bounds() = {5, 6, 70, 30};
             source.SetCustomPosition(true);
             source.Pen().SetWidth(2);
             source.SetColor(clNavy);
             source.Font().SetSize(14);
             target.Assign(source);
             // Besides the record, the pen, visibility, bounds, custom position, shadow, gradient
             // and font are each checked one by one.
             return target.Settings() == source.Settings() && target.Pen().Width() == 2 && !target.Visible() &&
                    target.Bounds() == source.Bounds() && target.CustomPosition() && target.Shadow().Size() == 6 &&
                    target.Gradient().Visible() && target.Font().Size() == 14;
         }},
        {"drawn line",
         [] {
             // Both end points and the style are set, and the whole record is compared.
             TDrawLine source, target;
             source.SetX0(1);
             source.SetY0(2);
             source.SetX1(3);
             source.SetY1(4);
             source.SetStyle(dlVertParallel);
             target.Assign(source);
             return target.Settings() == source.Settings();
         }},
    };
    // The row's name is streamed into a failing expectation, so the report says which series or
    // tool lost a setting.
    for (const Row& r : rows) EXPECT_TRUE(r.copiedAll()) << r.name;
}

// The write accessor of an owned part copies what it is given into the
// part, which stays the owner's own object.
TEST(ChartSettingsAssign, OwnedPartsTakeWhatTheirSettersAreGiven) {
    struct Row {
        const char* name;
        std::function<bool()> copied;
    };
    // set(owner, given): hands given to the setter; part(owner): the part.
    const auto check = [](auto& owner, auto& given, auto set, auto part, auto same) {
        // The part's address is taken before the setter runs. If it is unchanged afterwards, the
        // setter copied into the existing part and did not put another object in its place.
        auto* before = &part(owner);
        set(owner, given);
        // Both conditions must hold: the owner keeps its own part object, and that part now
        // matches given under the row's comparison.
        return &part(owner) == before && same(part(owner), given);
    };
    const auto penSame = [](const TChartPen& a, const TChartPen& b) { return a.Settings() == b.Settings(); };
    // Only DateTime and Order are compared, the two flags the value-list rows set.
    const auto listSame = [](const TChartValueList& a, const TChartValueList& b) {
        return a.DateTime() == b.DateTime() && a.Order() == b.Order();
    };
    const auto gradientSame = [](TPlotGradient& a, TPlotGradient& b) { return a.Settings() == b.Settings(); };
    // The pen and gradient are shared by several rows through the by-reference captures, and each
    // row hands them to a setter as given.
    TChartPen pen;
    pen.SetColor(clNavy);
    pen.SetWidth(3);
    TPlotGradient gradient;
    gradient.SetVisible(true);
    gradient.SetStartColor(clLime);
    const Row rows[] = {
        {"annotation shape",
         [&] {
             TAnnotationTool t;
             TPlotShapePosition given;
             given.SetTransparency(40);
             // Only the two settings that were changed, transparency 40 and left 25, are compared
             // after the copy.
             given.SetLeft(25);
             return check(
                 t, given, [](auto& o, auto& g) { o.SetShape(g); }, [](auto& o) -> auto& { return o.Shape(); },
                 [](auto& a, auto& b) { return a.Transparency() == b.Transparency() && a.Left() == b.Left(); });
         }},
        {"annotation callout",
         [&] {
             TAnnotationTool t;
             TAnnotationCallout given;
             given.SetXPosition(33);
             given.SetZPosition(4);
             return check(
                 t, given, [](auto& o, auto& g) { o.SetCallout(g); }, [](auto& o) -> auto& { return o.Callout(); },
                 [](auto& a, auto& b) { return a.XPosition() == b.XPosition() && a.ZPosition() == b.ZPosition(); });
         }},
        {"colour band gradient",
         [&] {
             TColorBandTool t;
             return check(
                 t, gradient, [](auto& o, auto& g) { o.SetGradient(g); }, [](auto& o) -> auto& { return o.Gradient(); },
                 gradientSame);
         }},
        {"colour band start and end line pens",
         [&] {
             TColorBandTool t;
             // The same pen goes to both the start-line and end-line setters, and each check
             // watches its own part's address.
             return check(
                        t, pen, [](auto& o, auto& g) { o.SetStartLinePen(g); },
                        [](auto& o) -> auto& { return o.StartLinePen(); }, penSame) &&
                    check(
                        t, pen, [](auto& o, auto& g) { o.SetEndLinePen(g); },
                        [](auto& o) -> auto& { return o.EndLinePen(); }, penSame);
         }},
        {"grid band brushes",
         [&] {
             TGridBandTool t;
             TGridBandBrush given;
             given.SetColor(clNavy);
             given.SetBackColor(clLime);
             given.SetTransparency(30);
             const auto same = [](auto& a, auto& b) {
                 return a.Color() == b.Color() && a.BackColor() == b.BackColor() &&
                        a.Transparency() == b.Transparency();
             };
             // One given brush is set into both bands, so each band must end up with all three of
             // its settings.
             return check(
                        t, given, [](auto& o, auto& g) { o.SetBand1(g); }, [](auto& o) -> auto& { return o.Band1(); },
                        same) &&
                    check(
                        t, given, [](auto& o, auto& g) { o.SetBand2(g); }, [](auto& o) -> auto& { return o.Band2(); },
                        same);
         }},
        {"shape font and gradient",
         [&] {
             TChartShape s;
             TPlotFont font;
             font.SetSize(21);
             font.SetColor(clNavy);
             return check(
                        s, font, [](auto& o, auto& g) { o.SetFont(g); }, [](auto& o) -> auto& { return o.Font(); },
                        [](auto& a, auto& b) { return a.Size() == b.Size() && a.Color() == b.Color(); }) &&
                    check(
                        s, gradient, [](auto& o, auto& g) { o.SetGradient(g); },
                        [](auto& o) -> auto& { return o.Gradient(); }, gradientSame);
         }},
        {"gantt, arrow and bubble value lists",
         [&] {
             // Each given list belongs to a second series of the same type, with DateTime or Order
             // set on it, and is handed to the first series' setter.
             TGanttSeries g, gFrom;
             TArrowSeries a, aFrom;
             TBubbleSeries b, bFrom;
             gFrom.EndValues().SetDateTime(false);
             gFrom.NextTask().SetOrder(loDescending);
             aFrom.EndXValues().SetDateTime(false);
             aFrom.EndYValues().SetOrder(loAscending);
             bFrom.RadiusValues().SetOrder(loDescending);
             return check(
                        g, gFrom.EndValues(), [](auto& o, auto& l) { o.SetEndValues(l); },
                        [](auto& o) -> auto& { return o.EndValues(); }, listSame) &&
                    check(
                        g, gFrom.NextTask(), [](auto& o, auto& l) { o.SetNextTask(l); },
                        [](auto& o) -> auto& { return o.NextTask(); }, listSame) &&
                    check(
                        a, aFrom.EndXValues(), [](auto& o, auto& l) { o.SetEndXValues(l); },
                        [](auto& o) -> auto& { return o.EndXValues(); }, listSame) &&
                    check(
                        a, aFrom.EndYValues(), [](auto& o, auto& l) { o.SetEndYValues(l); },
                        [](auto& o) -> auto& { return o.EndYValues(); }, listSame) &&
                    check(
                        b, bFrom.RadiusValues(), [](auto& o, auto& l) { o.SetRadiusValues(l); },
                        [](auto& o) -> auto& { return o.RadiusValues(); }, listSame);
         }},
        {"line series parts",
         [&] {
             // These setters are checked by value only: the parts' addresses are not compared,
             // unlike in check.
             TLineSeries s, from;
             from.AreaChartBrush().SetColor(clNavy);
             from.Pointer().SetHorizSize(9);
             from.Shadow().SetSize(4);
             s.SetAreaChartBrush(from.AreaChartBrush());
             s.SetAreaLinesPen(pen);
             s.SetOutLine(pen);
             s.SetPointer(from.Pointer());
             s.SetShadow(from.Shadow());
             s.SetGradient(gradient);
             return s.AreaChartBrush().Color() == clNavy && penSame(s.AreaLinesPen(), pen) &&
                    penSame(s.OutLine(), pen) && s.Pointer().HorizSize() == 9 && s.Shadow().Size() == 4 &&
                    gradientSame(s.Gradient(), gradient);
         }},
    };
    // The row's name is streamed into a failing expectation to say which setter lost its value.
    for (const Row& r : rows) EXPECT_TRUE(r.copied()) << r.name;
}
