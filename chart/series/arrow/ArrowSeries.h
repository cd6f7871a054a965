#pragma once
// Arrow series: one arrow per point from (X, Y) to (EndX, EndY); outlines
// in 2D, filled in 3D. The pointer's sizes are the head's width and length.
#include "chart/series/line/PointSeries.h"

namespace cb::chart {

class TArrowSeries : public TPointSeries {
public:
    TArrowSeries();

    TChartValueList& StartXValues() { return XValues(); }
    TChartValueList& StartYValues() { return YValues(); }
    TChartValueList& EndXValues() { return ShownList(*FEndX); }
    TChartValueList& EndYValues() { return ShownList(*FEndY); }
    // Copy Order, DateTime and ValueSource into the series' own lists.
    void SetStartXValues(const TChartValueList& source) { SetXValues(source); }
    void SetStartYValues(const TChartValueList& source) { SetYValues(source); }
    void SetEndXValues(const TChartValueList& source);
    void SetEndYValues(const TChartValueList& source);
    // The pointer's sizes, through its checked setters.
    int ArrowWidth() { return Pointer().HorizSize(); }
    void SetArrowWidth(int v) { Pointer().SetHorizSize(v); }
    int ArrowHeight() { return Pointer().VertSize(); }
    void SetArrowHeight(int v) { Pointer().SetVertSize(v); }

    int AddArrowPoint(double x0, double y0, double x1, double y1,
                      const std::optional<std::string>& label = std::nullopt, TColor color = clDefault);

    std::string EditorClassName() const override { return "TArrowSeriesEditor"; }
    bool HasInstance(const TCustomChartSeries* s) const override { return dynamic_cast<const TArrowSeries*>(s); }
    bool OffersPointerStyles() const override { return false; }
    void DrawPoint(int index) override;
    double HighestX() override;
    double LowestX() override;
    double HighestY() override;
    double LowestY() override;
    bool CanCopyFrom(const TChartSeries* source) const override {
        return source != this && dynamic_cast<const TArrowSeries*>(source);
    }
    // count arrows, each from a random point to a random point above and
    // right of it, within the sample ranges.
    void AddSampleValues(int count, bool valuesOnly) override;
    // Three arrows with 12-pixel heads.
    void PrepareGallerySample(bool coloured) override;

private:
    TChartValueList* FEndX;  // part: one of its value lists
    TChartValueList* FEndY;  // part: one of its value lists
};

}  // namespace cb::chart
