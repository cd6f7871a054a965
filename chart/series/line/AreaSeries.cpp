/*
 * An area series is the shared line base with area drawing switched on and the pointer hidden. Its
 * stacking is read and written as a MultiArea value. An optional origin value replaces the stacked
 * or axis origin as the base of the fill and widens the value axis range to include it. The legend
 * symbol becomes a gradient when one is on, and a table of gallery styles feeds the base's gallery
 * listing. The horizontal variant makes X the value coordinate and puts its marks to the right of
 * the points.
 */
#include "chart/series/line/AreaSeries.h"

#include "chart/axis/ChartAxis.h"
#include "chart/canvas/Canvas3D.h"
#include "chart/canvas/StylePaint.h"
#include "chart/series/SeriesChart.h"

#include <algorithm>

namespace cb::chart {

TAreaSeries::TAreaSeries() {
    SetDrawArea(true);
    FAllowSinglePoint = false;
    Pointer().PutVisible(false);
}

TMultiArea TAreaSeries::MultiArea() const {
    // Only the two piled modes have their own value; any other stacking mode reads as maNone.
    switch (Stacked()) {
    case cssStack:
        return maStacked;
    case cssStack100:
        return maStacked100;
    default:
        return maNone;
    }
}

void TAreaSeries::SetMultiArea(TMultiArea m) {
    // So asking for maNone while the series uses some other stacking mode returns here and leaves
    // that mode in place.
    if (m == MultiArea()) return;
    SetStacked(m == maStacked ? cssStack : m == maStacked100 ? cssStack100 : cssNone);
}

int TAreaSeries::OriginPixel(int index) {
    // With the origin on, every fill piece reaches the origin's pixel on the value axis, stacked
    // or not.
    if (FUseYOrigin) return MandatoryToPixel(FYOrigin);
    return TCustomSeries::OriginPixel(index);
}

// The origin widens the value axis: values 5 to 20 with origin 0 give a lowest of 0. Only the
// functions for the mandatory coordinate take it in.
double TAreaSeries::HighestY() {
    const double v = TCustomSeries::HighestY();
    return FUseYOrigin && YMandatory() ? std::max(v, FYOrigin) : v;
}
double TAreaSeries::LowestY() {
    const double v = TCustomSeries::LowestY();
    return FUseYOrigin && YMandatory() ? std::min(v, FYOrigin) : v;
}
double TAreaSeries::HighestX() {
    const double v = TCustomSeries::HighestX();
    return FUseYOrigin && !YMandatory() ? std::max(v, FYOrigin) : v;
}
double TAreaSeries::LowestX() {
    const double v = TCustomSeries::LowestX();
    return FUseYOrigin && !YMandatory() ? std::min(v, FYOrigin) : v;
}

bool TAreaSeries::GroupDrawsForward(int index) {
    // Stacked areas draw forward unless the value axis is inverted; with no axis they draw
    // forward.
    if (MultiArea() != maNone) {
        TChartAxis* a = MandatoryAxis();
        return !(a && a->Inverted());
    }
    return TCustomSeries::GroupDrawsForward(index);
}

void TAreaSeries::PrepareGallerySample(bool coloured) {
    // The sample values call the series' handlers, which may free it.
    const cb::rtl::TObjectRef<TChartSeries> self(this);
    TCustomSeries::PrepareGallerySample(coloured);
    if (!self) return;
    Gradient().SetVisible(true);
    Gradient().SetEndColor(SeriesColor());
}

void TAreaSeries::PaintLegendSymbol(int item, const TRect& r) {
    TSeriesChart* chart = ParentChart();
    // The gradient fills the whole legend box; without it, or without a canvas, the base draws the
    // symbol.
    if (Gradient().Visible() && chart && chart->Canvas()) {
        PaintGradient(*chart->Canvas(), Gradient(), r);
        return;
    }
    TCustomSeries::PaintLegendSymbol(item, r);
}

void TAreaSeries::AdjustLegendBrush(int index, TColor& background, TBrushStyle& style) {
    (void)index;
    TSeriesChart* c = ParentChart();
    if (!c || !c->Canvas()) return;
    TCanvas3D& canvas = *c->Canvas();
    // The legend background is the area colour unless points are coloured one by one or none is
    // set. The border uses the area lines pen, or none, and the fill style copies the area brush.
    background = areaColorOf(canvas.Brush().Color());
    if (AreaLinesPen().Visible())
        canvas.SelectPen(AreaLinesPen());
    else
        canvas.Pen().SetStyle(cb::gfx::psClear);
    style = AreaChartBrush().Style();
}

namespace {

// ApplySubGalleryStyle takes style n as entry n - 1 of this table, so a stored style number
// depends on this order.
const TCustomSeries::TSubGalleryStyle kAreaSubGalleryStyles[] = {
    {TPlotText::txtStyleStairs, [](TCustomSeries& s) { s.SetStairs(true); }},
    {TPlotText::txtStyleMarks, [](TCustomSeries& s) { s.Marks().SetVisible(true); }},
    {TPlotText::txtStyleColors, [](TCustomSeries& s) { s.SetColorEachPoint(true); }},
    {TPlotText::txtStyleHollow, [](TCustomSeries& s) { s.AreaChartBrush().SetStyle(cb::gfx::bsClear); }},
    {TPlotText::txtStyleNoLines, [](TCustomSeries& s) { s.AreaLinesPen().Hide(); }},
    {TPlotText::txtStyleStack, [](TCustomSeries& s) { s.SetStacked(cssStack); }},
    {TPlotText::txtStyleStack100, [](TCustomSeries& s) { s.SetStacked(cssStack100); }},
    {TPlotText::txtStylePoints, [](TCustomSeries& s) { s.Pointer().Show(); }},
    {TPlotText::txtStyleGradient, [](TCustomSeries& s) { s.Gradient().SetVisible(true); }},
};

}  // namespace

std::span<const TCustomSeries::TSubGalleryStyle> TAreaSeries::SubGalleryStyles() const {
    return kAreaSubGalleryStyles;
}

void TAreaSeries::AssignSeries(const TChartSeries& source) {
    // The copy's clear handler may free this series or the source.
    const cb::rtl::TObjectRef<TChartSeries> self(this), from(const_cast<TChartSeries*>(&source));
    TCustomSeries::AssignSeries(source);
    if (!self) return;
    // The base copy brings the source's settings; area and line drawing are switched back on after
    // it, whatever the source held.
    SetDrawArea(true);
    SetDrawLine(true);
    // A source freed during the copy is treated as one of another class.
    auto* a = from ? dynamic_cast<const TAreaSeries*>(&source) : nullptr;
    // The origin comes only from a source of the same class; otherwise the pointer is hidden, as
    // in a new area series.
    if (a && IsSameSeriesClass(a)) {
        FUseYOrigin = a->FUseYOrigin;
        FYOrigin = a->FYOrigin;
    } else
        Pointer().PutVisible(false);
}

THorizAreaSeries::THorizAreaSeries() {
    // X carries the values, so ordering moves to Y: points are kept sorted by their vertical
    // position.
    MakeXMandatory();
    XValues().SetOrder(loNone);
    YValues().SetOrder(loAscending);
    Gradient().SetDirection(gdRightLeft);
}

void THorizAreaSeries::DrawPointMark(int index, const std::string& text, TSeriesMarkPosition& p) {
    // n is the callout's full reach. Length 10 and distance 5 give 15, so the arrow's end moves 15
    // right, its start moves 5 right, and the mark's left edge moves 15 plus half its width.
    const int n = Marks().Callout().Length() + Marks().Callout().Distance();
    p.LeftTop.Y = p.ArrowTo.Y - p.Height / 2;
    p.LeftTop.X += n + p.Width / 2;
    p.ArrowTo.X += n;
    p.ArrowFrom.Y = p.ArrowTo.Y;
    p.ArrowFrom.X += Marks().Callout().Distance();
    // The marks sit at the front depth. TChartSeries draws them directly, so the line base's
    // callout step is skipped.
    Marks().SetZPosition(StartZ());
    TChartSeries::DrawPointMark(index, text, p);
}

}  // namespace cb::chart
