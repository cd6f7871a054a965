/*
 * Declares an area series, whose fill runs from the line to an origin, with stacking exposed as
 * TMultiArea and an optional fixed origin value, and a horizontal variant whose values lie along
 * X.
 */
#pragma once
// Area series: the region between the line and an origin filled; the
// horizontal variant takes its values along the horizontal axis.
#include "chart/series/line/CustomSeries.h"

namespace cb::chart {

// maStacked and maStacked100 pile onto earlier series of the same class; maNone stands for every
// other stacking mode.
enum TMultiArea {
    maNone,
    maStacked,
    maStacked100
};

class TAreaSeries : public TCustomSeries {
public:
    TAreaSeries();
    bool HasInstance(const TCustomChartSeries* s) const override { return dynamic_cast<const TAreaSeries*>(s); }
    TChartBrush& AreaBrush() { return AreaChartBrush(); }
    TMultiArea MultiArea() const;
    void SetMultiArea(TMultiArea m);
    // When on, YOrigin is the base of the fill and is kept inside the value axis range.
    bool UseYOrigin() const { return FUseYOrigin; }
    void SetUseYOrigin(bool on) { StoreBooleanAndRepaint(FUseYOrigin, on); }
    double YOrigin() const { return FYOrigin; }
    void SetYOrigin(double v) { StoreDoubleAndRepaint(FYOrigin, kValueRange.Hold(v)); }

    int OriginPixel(int index) override;
    double HighestX() override;
    double HighestY() override;
    double LowestX() override;
    double LowestY() override;
    bool GroupDrawsForward(int index) override;
    void PaintLegendSymbol(int item, const TRect& r) override;
    void AdjustLegendBrush(int index, TColor& background, TBrushStyle& style) override;
    std::string EditorClassName() const override { return "TAreaSeriesEditor"; }
    std::span<const TSubGalleryStyle> SubGalleryStyles() const override;
    // A gradient that ends in the series' colour.
    void PrepareGallerySample(bool coloured) override;
    void AssignSeries(const TChartSeries& source) override;

private:
    // Off by default, so a new area series fills to the axis or stack origin.
    bool FUseYOrigin = false;
    double FYOrigin = 0;
};

class THorizAreaSeries : public TAreaSeries {
public:
    THorizAreaSeries();
    bool HasInstance(const TCustomChartSeries* s) const override { return dynamic_cast<const THorizAreaSeries*>(s); }
    void DrawPointMark(int index, const std::string& text, TSeriesMarkPosition& position) override;
    int DefaultSampleCount() const override { return 10; }
};

}  // namespace cb::chart
