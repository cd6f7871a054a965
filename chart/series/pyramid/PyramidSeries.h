#pragma once
// Pyramid series: the points as stacked slices of one pyramid, the first
// the widest at the bottom, narrowing linearly to the apex at the total.
#include "chart/core/PropertyRanges.h"
#include "chart/series/ChartSeries.h"

namespace cb::chart {

struct TStackBases;

class TPyramidSeries : public TChartSeries {
public:
    TPyramidSeries();
    // Width of the base in percent of the horizontal axis' length.
    int SizePercent() const { return FSizePercent; }
    void SetSizePercent(int v) { StoreIntegerAndRepaint(FSizePercent, kPyramidSizeRange.Hold(v)); }

    // Magnitudes below the point. A drawing works them out once for all
    // its slices (asked slice by slice they walk every slice below).
    double SumBelow(int index);
    double Total();

    std::string EditorClassName() const override { return "TPyramidSeriesEditor"; }
    bool HasInstance(const TCustomChartSeries* s) const override { return dynamic_cast<const TPyramidSeries*>(s); }
    void HorizontalMargins(int& left, int& right) override;
    void DrawPoint(int index) override;
    void DrawPointMark(int index, const std::string& text, TSeriesMarkPosition& position) override;
    double HighestX() override { return positionInChart(); }
    double LowestX() override { return positionInChart(); }
    double HighestY() override { return YValues().SumOfMagnitudes(); }
    double LowestY() override { return 0; }
    int ScreenX(int index) override;
    bool DrawsAscending() override;

private:
    double positionInChart() const;
    // The running sums of the drawing under way; none outside a drawing.
    const TStackBases* keptSums();
    int FSizePercent = 50;
};

}  // namespace cb::chart
