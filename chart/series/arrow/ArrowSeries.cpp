/*
 * Adds two value lists for arrow ends beside the inherited X and Y lists, which hold the starts.
 * AddArrowPoint sets the end values before AddPoint adds the start. DrawPoint reads all four
 * through ShownList, and the range methods widen the inherited ranges by the ends' extremes.
 * Sample and gallery code hold a reference that empties if handlers free the series, and stop when
 * it does.
 */
#include "chart/series/arrow/ArrowSeries.h"

#include "chart/canvas/Canvas3D.h"
#include "chart/core/PlotTexts.h"
#include "chart/series/SeriesChart.h"

#include <algorithm>

namespace cb::chart {

void TArrowSeries::AddSampleValues(int count, bool) {
    const TSampleRanges r = SampleRanges(count);
    // Starts and end offsets spread over count steps; for example, 3 arrows with step 1 use a
    // width of 3 from PositionLow.
    const double across = count * r.PositionStep;
    // OnBeforeAdd may free the series.
    const cb::rtl::TObjectRef<TChartSeries> self(this);
    // self is checked before each arrow because the previous AddArrowPoint may have freed the
    // series.
    for (int i = 0; self && i < count; ++i) {
        const double x0 = r.PositionLow + SampleRandomBelow(across);
        const double y0 = r.ValueLow + SampleRandomBelow(r.ValueRange);
        const double x1 = x0 + SampleRandomBelow(across);
        const double y1 = y0 + SampleRandomBelow(r.ValueRange);
        AddArrowPoint(x0, y0, x1, y1);
    }
}

void TArrowSeries::PrepareGallerySample(bool coloured) {
    // The sample values call the series' handlers, which may free it.
    const cb::rtl::TObjectRef<TChartSeries> self(this);
    TPointSeries::PrepareGallerySample(coloured);
    // The base sample may free the series, so it is checked before going on.
    if (!self) return;
    FillSampleValues(3);
    if (!self) return;
    SetArrowWidth(12);
    SetArrowHeight(12);
    // An uncoloured gallery sample is drawn in silver.
    if (!coloured) SetSeriesColor(clSilver);
}

TArrowSeries::TArrowSeries() {
    FCalcVisiblePoints = false;
    // Only the X lists, start and end, default to date-time; the Y lists keep their default.
    XValues().SetDefaultDateTime(true);
    FEndX = ValueLists().Make(this, PlotText(TPlotText::txtValueEndX));
    FEndX->SetDefaultDateTime(true);
    FEndY = ValueLists().Make(this, PlotText(TPlotText::txtValueEndY));
    Pointer().SetInflateMargins(false);
    Marks().Frame().Hide();
    Marks().SetTransparent(true);
}

void TArrowSeries::SetEndXValues(const TChartValueList& source) {
    FEndX->Assign(source);
    // The chart is redrawn so the copied ends show.
    InvalidateChart();
}

void TArrowSeries::SetEndYValues(const TChartValueList& source) {
    FEndY->Assign(source);
    InvalidateChart();
}

int TArrowSeries::AddArrowPoint(double x0, double y0, double x1, double y1, const std::optional<std::string>& label,
                                TColor color) {
    // The ends are parked before AddPoint runs, so they are in place when the point is added and
    // AddPoint's index is returned.
    FEndX->SetParkedValue(x1);
    FEndY->SetParkedValue(y1);
    return AddPoint(x0, y0, label, color);
}

void TArrowSeries::DrawPoint(int i) {
    TSeriesChart* chart = ParentChart();
    if (!chart || !chart->Canvas()) return;
    TCanvas3D& c = *chart->Canvas();
    const TPoint from{ScreenX(i), ScreenY(i)};
    // Ends are read through ShownList, the same lists EndXValues and EndYValues hand out.
    const TPoint to{XToPixel(ShownList(*FEndX).Value(i)), YToPixel(ShownList(*FEndY).Value(i))};
    const TColor col = PointColor(i);
    const bool is3D = chart->View3D();
    // In 3D the pointer's pen and brush fill the arrow; in 2D only a pen in the point's colour is
    // set.
    if (is3D)
        Pointer().ApplyPenAndBrush(c, col);
    else
        c.SelectPenWithColor(Pointer().Pen(), col);
    // The head's width and length are the pointer's sizes, drawn at the series' middle depth.
    c.DrawArrow(is3D, from, to, Pointer().HorizSize(), Pointer().VertSize(), MiddleZ());
}

double TArrowSeries::HighestX() {
    // An arrow from x 5 to x 2 gives LowestX 2 and HighestX 5.
    return std::max(TCustomSeries::HighestX(), ShownList(*FEndX).Highest());
}
double TArrowSeries::LowestX() {
    return std::min(TCustomSeries::LowestX(), ShownList(*FEndX).Lowest());
}
double TArrowSeries::HighestY() {
    return std::max(TCustomSeries::HighestY(), ShownList(*FEndY).Highest());
}
double TArrowSeries::LowestY() {
    return std::min(TCustomSeries::LowestY(), ShownList(*FEndY).Lowest());
}

}  // namespace cb::chart
