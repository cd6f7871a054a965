// A series' items in the legend: the symbol in the item's colour over the
// legend's background.
#include "chart/canvas/Canvas3D.h"
#include "chart/series/ChartSeries.h"
#include "chart/series/SeriesChart.h"
#include "platform/gfx/Bitmap.h"
#include "platform/rtl/ObjectRef.h"
#include "platform/rtl/ScopeGuard.h"

namespace cb::chart {

// Draws one legend item: index -1 stands for the whole series and is skipped when each point has
// its own colour. Auto repaint stays off while it draws. The scope guard turns it back on at every
// exit, and it resets FLegendColor and FLegendPenSelected only if the series still exists.
void TChartSeries::DrawLegendItem(int index, const TRect& r, TColor legendColor, const TChartPen* legendPen) {
    TSeriesChart* c = ParentChart();
    if (!c || !c->Canvas() || (index == -1 && ColorEachPoint())) return;
    const bool keep = c->AutoRepaint();
    c->SetAutoRepaint(false);
    // The symbol's handlers (a pointer's style) may free this series.
    const cb::rtl::TObjectRef<TChartSeries> self(this);
    auto restore = cb::rtl::OnScopeExit([&] {
        c->SetAutoRepaint(keep);
        if (!self) return;
        FLegendColor = clDefault;
        FLegendPenSelected = false;
    });
    TCanvas3D& canvas = *c->Canvas();
    const TColor colour = index == -1 ? SeriesColor() : LegendItemColor(index);
    canvas.Brush().SetColor(colour);
    // A clNone colour draws no symbol, but the guard still restores auto repaint.
    if (colour == clNone) return;
    TColor background = legendColor;
    TBrushStyle style = Brush().Style();
    canvas.SelectPen(Pen());
    if (!Pen().Visible()) canvas.Pen().SetStyle(cb::gfx::psClear);
    // AdjustLegendBrush may replace the background and brush style used for this item only.
    AdjustLegendBrush(index, background, style);
    if (legendPen) canvas.SelectPen(*legendPen);
    FLegendPenSelected = legendPen != nullptr;
    // A clDefault background falls back to the legend's colour, or to the chart's colour when the
    // legend has none. FLegendColor gets the same choice, for PaintLegendSymbol to compare with.
    if (background == clDefault) background = legendColor != clDefault ? legendColor : c->Color();
    FLegendColor = legendColor != clDefault ? legendColor : c->Color();
    const TBrushStyle old = Brush().Style();
    const bool picture = Brush().HasImage() && !Brush().Image().Empty();
    // A brush that shows a picture keeps its style. Otherwise the item's style is set silently for
    // the symbol and put back after it.
    const bool change = style != old && !picture;
    if (change) WithoutChangeEvent(Brush(), [&] { Brush().SetStyle(style); });
    c->SelectBrushOverBackground(colour, Brush(), background);
    PaintLegendSymbol(index, r);
    // If painting the symbol freed the series, its brush is left alone.
    if (!self) return;
    if (change) WithoutChangeEvent(Brush(), [&] { Brush().SetStyle(old); });
}

void TChartSeries::PaintLegendSymbol(int index, const TRect& r) {
    (void)index;
    TSeriesChart* c = ParentChart();
    if (!c || !c->Canvas()) return;
    TCanvas3D& canvas = *c->Canvas();
    canvas.DrawRectangle(r);
    const TColor fill = canvas.Brush().Color();
    // The outline pass runs only when the fill equals FLegendColor. DrawLegendItem sets that
    // colour and resets it to clDefault afterwards.
    if (fill != FLegendColor) return;
    // A symbol in the legend's own colour keeps an outline: drawn also
    // where the series draws no border, and never in the symbol's colour.
    const TColor pen = canvas.Pen().Color();
    const cb::gfx::TPenStyle penStyle = canvas.Pen().Style();
    const cb::gfx::TBrushStyle brush = canvas.Brush().Style();
    canvas.Brush().SetStyle(cb::gfx::bsClear);
    // On a black fill the outline is white. If the pen matches the fill it is black, else it keeps
    // the pen's colour: a white fill with a white pen gets a black outline.
    canvas.Pen().SetColor(fill == clBlack ? clWhite : (pen == fill ? clBlack : pen));
    if (penStyle == cb::gfx::psClear) canvas.Pen().SetStyle(cb::gfx::psSolid);
    canvas.DrawRectangle(r);
    // Pen and brush go back to what they were before the outline.
    canvas.Pen().SetStyle(penStyle);
    canvas.Pen().SetColor(pen);
    canvas.Brush().SetStyle(brush);
}

}  // namespace cb::chart
