#pragma once
// Line series: the points joined by lines; the horizontal variant takes
// its values along the horizontal axis.
#include "chart/series/line/CustomSeries.h"

namespace cb::chart {

class TLineSeries : public TCustomSeries {
public:
    TLineSeries();
    bool HasInstance(const TCustomChartSeries* s) const override { return dynamic_cast<const TLineSeries*>(s); }
    std::span<const TSubGalleryStyle> SubGalleryStyles() const override;
    void AdjustLegendBrush(int index, TColor& background, TBrushStyle& style) override;
    // Hides the pointer unless copied from a series of this class (or one
    // derived from it); line on, area off.
    void AssignSeries(const TChartSeries& source) override;
};

class THorizLineSeries : public TLineSeries {
public:
    THorizLineSeries();
    bool HasInstance(const TCustomChartSeries* s) const override { return dynamic_cast<const THorizLineSeries*>(s); }
    int MarkExtent() override { return WidestMarkText(); }
    void DrawPointMark(int index, const std::string& text, TSeriesMarkPosition& position) override;
};

}  // namespace cb::chart
