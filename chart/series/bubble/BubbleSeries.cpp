#include "chart/series/bubble/BubbleSeries.h"

#include "chart/axis/ChartAxis.h"
#include "chart/core/PlotTexts.h"

#include <algorithm>
#include <cmath>

namespace cb::chart {

TBubbleSeries::TBubbleSeries() {
    FRadius = ValueLists().Make(this, PlotText(TPlotText::txtValueRadius));
    Pointer().SetInflateMargins(false);
    Pointer().SetStyle(psCircle);
    Pointer().SetSizeEditable(false);
    Marks().Frame().Hide();
    Marks().SetTransparent(true);
    TChartSeries::SetColorEachPoint(true);
}

void TBubbleSeries::AddSampleValues(int count, bool) {
    const TSampleRanges r = SampleRanges(count);
    const double dy = r.ValueRange;
    double x = r.PositionLow;
    // OnBeforeAdd may free the series.
    const cb::rtl::TObjectRef<TChartSeries> self(this);
    for (int i = 0; self && i < count; ++i) {
        const double y = SampleRandomBelow(dy);
        const double radius = std::nearbyint(dy / (SampleRandom(15) + 10)) + dy / 15;
        AddBubblePoint(x, y, radius);
        x += r.PositionStep;
    }
}

void TBubbleSeries::PrepareGallerySample(bool coloured) {
    // The sample values call the series' handlers, which may free it.
    const cb::rtl::TObjectRef<TChartSeries> self(this);
    TPointSeries::PrepareGallerySample(coloured);
    if (!self) return;
    GetGradient().SetVisible(true);
}

void TBubbleSeries::SetRadiusValues(const TChartValueList& source) {
    FRadius->Assign(source);
    InvalidateChart();
}

int TBubbleSeries::AddBubblePoint(double x, double y, double radius, const std::optional<std::string>& label,
                                  TColor color) {
    FRadius->SetParkedValue(radius);
    return AddPoint(x, y, label, color);
}

namespace {
// The pixels a radius spans on an axis. A radius that is no number, or not
// above 0, spans none; one past 64 times the axis' range covers the chart
// whatever it is, and is taken as that, so its pixels stay a whole number.
int RadiusPixels(const TChartAxis* axis, double r) {
    if (!axis || !(r > 0)) return 0;
    if (!axis->Logarithmic()) r = std::min(r, std::fabs(axis->Range()) * 64);
    return axis->PixelSpanOfValue(r);
}
}  // namespace

void TBubbleSeries::PreparePointer(int i) {
    TChartAxis* v = GetVertAxis();
    TChartAxis* h = GetHorizAxis();
    const double r = ShownList(*FRadius).Value(i);
    const int vs = RadiusPixels(v, r);
    Pointer().PutVertSize(vs);
    Pointer().PutHorizSize(FSquared || !h ? vs : RadiusPixels(h, r));
}

void TBubbleSeries::DrawPoint(int i) {
    TPointerSizesKept kept(Pointer());
    PreparePointer(i);
    // The pointer style handler may free the series, and its pointer.
    const cb::rtl::TObjectRef<TChartSeries> self(this);
    DrawPointer(ScreenX(i), ScreenY(i), PointColor(i), i);
    if (!self) kept.Dismiss();
}

void TBubbleSeries::PaintLegendSymbol(int item, const TRect& r) {
    const int s = std::min(r.Width(), r.Height());
    TPointerSizesKept kept(Pointer());
    Pointer().PutHorizSize(s);
    Pointer().PutVertSize(s);
    const cb::rtl::TObjectRef<TChartSeries> self(this);
    TPointSeries::PaintLegendSymbol(item, r);
    if (!self) kept.Dismiss();
}

double TBubbleSeries::HighestY() {
    double v = TCustomSeries::HighestY();
    for (int i = 0; i < PointCount(); ++i) v = std::max(v, YValues().Value(i) + ShownList(*FRadius).Value(i));
    return v;
}

double TBubbleSeries::LowestY() {
    double v = TCustomSeries::LowestY();
    for (int i = 0; i < PointCount(); ++i) v = std::min(v, YValues().Value(i) - ShownList(*FRadius).Value(i));
    return v;
}

double TBubbleSeries::HighestZ() {
    return Pointer().Draw3D() ? ShownList(*FRadius).Highest() : TPointSeries::HighestZ();
}

double TBubbleSeries::LowestZ() {
    return Pointer().Draw3D() ? -ShownList(*FRadius).Highest() : TPointSeries::LowestZ();
}

void TBubbleSeries::AssignSeries(const TChartSeries& source) {
    if (auto* b = dynamic_cast<const TBubbleSeries*>(&source); b && b != this) FSquared = b->FSquared;
    TPointSeries::AssignSeries(source);
}

}  // namespace cb::chart
