/*
 * Clips one series' drawing to the rectangle spanned by its horizontal and vertical axes.
 * SetSeries drops the old pair of connections and hooks the new series' before-draw and after-draw
 * events. The first handler clips the canvas and sets FClipped; the second removes the clip only
 * when that flag shows a clip was set.
 */
#include "chart/tools/ClipSeriesTool.h"

#include "chart/axis/ChartAxis.h"
#include "chart/core/PlotGeometry.h"
#include "chart/core/PlotTexts.h"
#include "chart/series/ChartSeries.h"
#include "chart/tools/CustomAxisPanel.h"

namespace cb::chart {

std::string TClipSeriesTool::DescriptionText() const {
    return PlotText(TPlotText::txtToolClipSeries);
}

void TClipSeriesTool::SetSeries(TChartSeries* series) {
    // Setting the same series again keeps the existing connections instead of reconnecting them.
    if (series == Series()) return;
    // Both connections are dropped before the base call, so the previous series is no longer
    // hooked to these handlers.
    FBefore.Disconnect();
    FAfter.Disconnect();
    TPlotCustomToolSeries::SetSeries(series);
    if (!series) return;
    FBefore = series->BeforeDrawValues.Connect([this](TChartSeries* s) {
        TSeriesChart* chart = s->ParentChart();
        const TChartAxis* h = s->GetHorizAxis();
        const TChartAxis* v = s->GetVertAxis();
        if (!Active() || !chart || !chart->Canvas() || !h || !v || !chart->ClippingAllowed()) return;
        chart->Canvas()->ClipToRect(NormalizeRect({h->StartPixel(), v->StartPixel(), h->EndPixel(), v->EndPixel()}));
        FClipped = true;
    });
    FAfter = series->AfterDrawValues.Connect([this](TChartSeries* s) {
        if (!FClipped) return;
        FClipped = false;
        if (TSeriesChart* chart = s->ParentChart(); chart && chart->Canvas()) chart->Canvas()->RemoveClip();
    });
}

}  // namespace cb::chart
