/*
 * Point series: each point is drawn as a pointer, with no line, no area and no clickable line, and
 * the constructor and AssignSeries both set that state. Transparency belongs to the pointer and is
 * held to kTransparencyRange. The gallery lists five shared styles and, when OffersPointerStyles
 * allows it, seven pointer shapes. ApplySubGalleryStyle numbers those choices 1 to 12 in the same
 * order.
 */
#include "chart/series/line/PointSeries.h"

#include "chart/core/PlotTexts.h"
#include "chart/series/SeriesChart.h"

namespace cb::chart {

TPointSeries::TPointSeries() {
    Pointer().PutVisible(true);
    SetDrawArea(false);
    SetDrawLine(false);
    SetClickableLine(false);
    Marks().Callout().SetLength(0);
}

int TPointSeries::GetTransparency() const {
    // Pointer() is not const, so the const getter casts constness away to read it.
    return const_cast<TPointSeries*>(this)->Pointer().Transparency();
}

void TPointSeries::SetTransparency(int percent) {
    Pointer().SetTransparency(kTransparencyRange.Hold(percent));
}

void TPointSeries::SetColorEachPoint(bool on) {
    TCustomSeries::SetColorEachPoint(on);
    // With each point coloured, the pointer brush goes back to clDefault; switching the option off
    // leaves the brush colour as it was.
    if (on) Pointer().Brush().SetColor(clDefault);
}

void TPointSeries::PrepareGallerySample(bool coloured) {
    // The sample values call the series' handlers, which may free it.
    const cb::rtl::TObjectRef<TChartSeries> self(this);
    TCustomSeries::PrepareGallerySample(coloured);
    if (!self) return;
    TSeriesChart* chart = ParentChart();
    // A chart under 50 pixels wide gets 4-pixel pointers; a wider chart, or no chart, gets 6.
    const int size = chart && chart->width() < 50 ? 4 : 6;
    Pointer().SetHorizSize(size);
    Pointer().SetVertSize(size);
    // Only the series at index 1 of a chart with two or more series switches to triangles.
    if (chart && chart->NumberOfSeries() > 1 && chart->SeriesAt(1) == this) Pointer().SetStyle(psTriangle);
}

void TPointSeries::ListSubGalleryStyles(const std::function<void(const std::string&)>& add) {
    TCustomSeries::ListSubGalleryStyles(add);
    for (const TPlotText s : {TPlotText::txtStyleColors, TPlotText::txtStyleMarks, TPlotText::txtStyleHollow,
                              TPlotText::txtStyleNoBorder, TPlotText::txtStyleGradient})
        add(PlotText(s));
    if (OffersPointerStyles())
        for (const TPlotText s : {TPlotText::txtStylePoint2D, TPlotText::txtStyleTriangle, TPlotText::txtStyleStar,
                                  TPlotText::txtStyleCircle, TPlotText::txtStyleDownTri, TPlotText::txtStyleCross,
                                  TPlotText::txtStyleDiamond})
            add(PlotText(s));
}

void TPointSeries::ApplySubGalleryStyle(TChartSeries* series, int style) {
    auto* s = dynamic_cast<TPointSeries*>(series);
    // A series that is not a point series is left unchanged, and so is any number outside 1 to 12.
    if (!s) return;
    TSeriesPointer& p = s->Pointer();
    switch (style) {
    case 1:
        s->SetColorEachPoint(true);
        break;
    case 2:
        s->Marks().SetVisible(true);
        break;
    case 3:
        p.Brush().SetStyle(cb::gfx::bsClear);
        break;
    case 4:
        p.Pen().Hide();
        break;
    case 5:
        p.Gradient().SetVisible(true);
        break;
    case 6:
        p.SetDraw3D(false);
        break;
    case 7:
        p.SetStyle(psTriangle);
        break;
    case 8:
        p.SetStyle(psStar);
        break;
    case 9:
        p.SetStyle(psCircle);
        // The circle style also sets an 8 by 8 pointer.
        p.SetHorizSize(8);
        p.SetVertSize(8);
        break;
    case 10:
        p.SetStyle(psDownTriangle);
        break;
    case 11:
        p.SetStyle(psCross);
        break;
    case 12:
        p.SetStyle(psDiamond);
        break;
    default:
        break;
    }
}

void TPointSeries::AssignSeries(const TChartSeries& source) {
    // The copy's clear handler may free this series: nothing more is set then.
    const cb::rtl::TObjectRef<TChartSeries> self(this);
    TCustomSeries::AssignSeries(source);
    if (!self) return;
    // This matches the constructor's state, except that the callout length is not reset.
    Pointer().PutVisible(true);
    SetDrawArea(false);
    SetDrawLine(false);
    SetClickableLine(false);
}

}  // namespace cb::chart
