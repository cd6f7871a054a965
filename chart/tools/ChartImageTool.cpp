/*
 * Stretches a bitmap across either its series' data extent or the full range of its axes, drawing
 * at csBeforeSeries so series paint over it. In 3D it is projected onto the chart's depth, or
 * drawn at depth when the view is not orthogonal.
 */
#include "chart/tools/ChartImageTool.h"

#include "chart/axis/ChartAxis.h"
#include "chart/core/PlotGeometry.h"
#include "chart/core/PlotTexts.h"
#include "chart/series/ChartSeries.h"
#include "chart/tools/CustomAxisPanel.h"

namespace cb::chart {

TChartImageTool::TChartImageTool() : FPicture(std::make_unique<cb::gfx::TBitmap>()) {}

TChartImageTool::~TChartImageTool() = default;

std::string TChartImageTool::DescriptionText() const {
    return PlotText(TPlotText::txtToolImage);
}

void TChartImageTool::SetPicture(const cb::gfx::TBitmap& picture) {
    FPicture->Assign(picture);
    InvalidateChart();
}

void TChartImageTool::SetSeries(TChartSeries* series) {
    TPlotCustomToolSeries::SetSeries(series);
    InvalidateChart();
}

TRect TChartImageTool::PictureRect() const {
    TChartSeries* s = Series();
    const TChartAxis* h = HorizontalAxis();
    const TChartAxis* v = VerticalAxis();
    // Without both axes the rectangle is empty and nothing useful is drawn.
    if (!h || !v) return {0, 0, 0, 0};
    // The highest Y value gives the top edge and the lowest the bottom.
    if (s)
        return {s->XToPixel(s->LowestX()), s->YToPixel(s->HighestY()), s->XToPixel(s->HighestX()),
                s->YToPixel(s->LowestY())};
    return {h->PixelOfValue(h->Minimum()), v->PixelOfValue(v->Maximum()), h->PixelOfValue(h->Maximum()),
            v->PixelOfValue(v->Minimum())};
}

void TChartImageTool::HandleChartStage(TChartStage code) {
    TCustomAxisPanel* chart = ParentChart();
    if (code != csBeforeSeries || !chart || !chart->Canvas() || FPicture->Empty()) return;
    TCanvas3D& c = *chart->Canvas();
    const TRect r = PictureRect();
    // When ClipToChartBox reports a clip, it is removed after drawing.
    const bool clipped = chart->ClipToChartBox();
    const int w = chart->Width3D();
    // NormalizeRect puts the edges in order after projection.
    if (!chart->View3D() || c.IsOrthogonal())
        c.StretchGraphic(NormalizeRect(chart->View3D() ? c.ProjectRect(r, w) : r), FPicture.get());
    else
        c.DrawPictureAtDepth(r, FPicture.get(), w);
    if (clipped) c.RemoveClip();
}

}  // namespace cb::chart
