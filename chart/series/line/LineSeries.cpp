/*
 * Line series and its horizontal variant. The constructor and AssignSeries leave the line drawn
 * and the area off, and hide the pointer unless the source is of a matching class. The horizontal
 * variant keeps Y ascending with X unordered, and shifts each mark sideways before the base class
 * draws it.
 */
#include "chart/series/line/LineSeries.h"

#include "chart/canvas/Canvas3D.h"
#include "chart/series/SeriesChart.h"

namespace cb::chart {

TLineSeries::TLineSeries() {
    SetDrawLine(true);
    FAllowSinglePoint = false;
    Pointer().PutVisible(false);
}

namespace {

// Each entry pairs a style text with the change made to a series when that style is picked.
const TCustomSeries::TSubGalleryStyle kLineSubGalleryStyles[] = {
    {TPlotText::txtStyleStairs, [](TCustomSeries& s) { s.SetStairs(true); }},
    {TPlotText::txtStylePoints, [](TCustomSeries& s) { s.Pointer().Show(); }},
    {TPlotText::txtStyleHeight, [](TCustomSeries& s) { s.SetLineHeight(5); }},
    {TPlotText::txtStyleHollow, [](TCustomSeries& s) { s.LineBrush().SetStyle(cb::gfx::bsClear); }},
    {TPlotText::txtStyleColors, [](TCustomSeries& s) { s.SetColorEachPoint(true); }},
    {TPlotText::txtStyleMarks, [](TCustomSeries& s) { s.Marks().SetVisible(true); }},
    {TPlotText::txtStyleNoBorder, [](TCustomSeries& s) { s.LinePen().Hide(); }},
    {TPlotText::txtStyleOutline, [](TCustomSeries& s) { s.OutLine().Show(); }},
};

}  // namespace

std::span<const TCustomSeries::TSubGalleryStyle> TLineSeries::SubGalleryStyles() const {
    return kLineSubGalleryStyles;
}

void TLineSeries::AdjustLegendBrush(int index, TColor& background, TBrushStyle& style) {
    (void)index;
    (void)background;
    // The legend symbol is drawn with the line's pen and the line brush's style; index and
    // background are not used.
    if (TSeriesChart* c = ParentChart(); c && c->Canvas()) c->Canvas()->SelectPen(LinePen());
    style = LineBrush().Style();
}

void TLineSeries::AssignSeries(const TChartSeries& source) {
    // The copy's clear handler may free this series or the source.
    const cb::rtl::TObjectRef<TChartSeries> self(this), from(const_cast<TChartSeries*>(&source));
    TCustomSeries::AssignSeries(source);
    if (!self) return;
    // The pointer is hidden when the copy freed the source, or when the source is not of this
    // series' class or one derived from it.
    if (!from || !HasInstance(&source)) Pointer().PutVisible(false);
    SetDrawArea(false);
    SetDrawLine(true);
}

THorizLineSeries::THorizLineSeries() {
    MakeXMandatory();
    XValues().SetOrder(loNone);
    YValues().SetOrder(loAscending);
    FCalcVisiblePoints = false;
}

void THorizLineSeries::DrawPointMark(int index, const std::string& text, TSeriesMarkPosition& p) {
    int n = Marks().Callout().Length() + Marks().Callout().Distance();
    const bool left = p.ArrowFrom.X < OriginPixel(index);
    // The mark goes to the side the arrow leaves from. With callout length 10, distance 5 and mark
    // width 40, a right-hand mark moves 15 + 20 = 35 pixels right; a left-hand one gets n = -55
    // and moves 35 left.
    if (left) n = -n - p.Width;
    p.LeftTop.X += n + p.Width / 2;
    p.LeftTop.Y += p.Height / 2;
    p.ArrowTo.X += n;
    p.ArrowFrom.X += left ? -Marks().Callout().Distance() : Marks().Callout().Distance();
    Marks().SetZPosition(StartZ());
    TChartSeries::DrawPointMark(index, text, p);
}

}  // namespace cb::chart
