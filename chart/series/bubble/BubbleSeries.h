#pragma once
// Bubble series: a circle (or, unless Squared, an ellipse) per point whose
// radius is a value in axis units.
#include "chart/series/line/PointSeries.h"

namespace cb::chart {

class TBubbleSeries : public TPointSeries {
public:
    TBubbleSeries();

    TChartValueList& RadiusValues() { return ShownList(*FRadius); }
    // Copies Order, DateTime and ValueSource into the series' own list.
    void SetRadiusValues(const TChartValueList& source);
    // Circles sized by the vertical axis alone; False: ellipses.
    bool Squared() const { return FSquared; }
    void SetSquared(bool on) { StoreBooleanAndRepaint(FSquared, on); }

    int AddBubblePoint(double x, double y, double radius, const std::optional<std::string>& label = std::nullopt,
                       TColor color = clDefault);

    std::string EditorClassName() const override { return "TBubbleSeriesEditor"; }
    bool HasInstance(const TCustomChartSeries* s) const override { return dynamic_cast<const TBubbleSeries*>(s); }
    void PaintLegendSymbol(int item, const TRect& r) override;
    void DrawPoint(int index) override;
    double HighestY() override;
    double LowestY() override;
    double HighestZ() override;
    double LowestZ() override;
    TPlotGradient& GetGradient() override { return Pointer().Gradient(); }
    void PreparePointer(int index) override;
    bool CanCopyFrom(const TChartSeries* source) const override {
        return source != this && dynamic_cast<const TBubbleSeries*>(source);
    }
    void AssignSeries(const TChartSeries& source) override;
    int DefaultSampleCount() const override { return 8; }
    // count bubbles one step apart, Y from 0 within the sample range, each
    // with a radius of a tenth to a twenty-fourth of the range plus a
    // fifteenth.
    void AddSampleValues(int count, bool valuesOnly) override;
    // Bubbles with a gradient.
    void PrepareGallerySample(bool coloured) override;

private:
    TChartValueList* FRadius;  // part: one of its value lists
    bool FSquared = true;
};

}  // namespace cb::chart
