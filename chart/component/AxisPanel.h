/*
 * Declares the concrete axis panel, which owns its tools, series list, axis containers and custom
 * axes through unique_ptr. The six standard axes are kept as raw pointers into FAxes. It overrides
 * TCustomAxisPanel's series, colour, axis, paging and paint-stage methods, whose bodies are split
 * between the series/axis source and the paint source. Series may arrive raw or as unique_ptr;
 * FOwnedSeries holds the ones the chart frees, and the published axis setters copy into the
 * existing axes instead of replacing them.
 */
#pragma once
// The chart panel with axes, series, tools and paging: it owns them and
// its DrawContents is the paint pipeline (layout, depths, axes, walls,
// series and legend, with hooks for tools and events).
#include "chart/axis/ChartAxes.h"
#include "chart/axis/ChartAxis.h"
#include "chart/core/OwnedList.h"
#include "chart/series/ChartSeriesList.h"
#include "chart/series/SeriesOnAxes.h"
#include "chart/tools/ChartTools.h"
#include "chart/tools/CustomAxisPanel.h"
#include "chart/tools/PlotCustomTool.h"

#include <functional>
#include <memory>
#include <string>

namespace cb::chart {

// Its axes read their series through its TSeriesOnAxes.
class TAxisPanel : public TCustomAxisPanel, public TSeriesOnAxes {
public:
    explicit TAxisPanel(QWidget* parent = nullptr);
    ~TAxisPanel() override;

    // Each accessor returns an axis built in the constructor and owned by FAxes, valid until the
    // destructor clears FAxes.
    TChartAxis& BottomAxis() override { return *FBottomAxis; }
    TChartAxis& TopAxis() override { return *FTopAxis; }
    TChartAxis& LeftAxis() override { return *FLeftAxis; }
    TChartAxis& RightAxis() override { return *FRightAxis; }
    TChartDepthAxis& DepthAxis() override { return *FDepthAxis; }
    TChartDepthAxis& DepthTopAxis() override { return *FDepthTopAxis; }
    TChartCustomAxes& CustomAxes() override { return *FCustomAxes; }
    TChartSeriesList& SeriesList() override { return *FSeriesList; }
    // The published axes are assigned into the chart's own; handed its own,
    // the chart keeps it.
    void SetBottomAxis(const TChartAxis& a) { AssignAxis(*FBottomAxis, a); }
    void SetTopAxis(const TChartAxis& a) { AssignAxis(*FTopAxis, a); }
    void SetLeftAxis(const TChartAxis& a) { AssignAxis(*FLeftAxis, a); }
    void SetRightAxis(const TChartAxis& a) { AssignAxis(*FRightAxis, a); }
    void SetDepthAxis(const TChartDepthAxis& a) { AssignAxis(*FDepthAxis, a); }
    void SetDepthTopAxis(const TChartDepthAxis& a) { AssignAxis(*FDepthTopAxis, a); }
    // The custom axes become copies of the given ones.
    void SetCustomAxes(const TChartCustomAxes& axes);
    TChartAxes& Axes() override { return *FAxes; }
    TChartTools& Tools() override { return *FTools; }
    // The tools' overlays over the shown picture.
    void DrawOverlays() override;
    void SetMaxPointsPerPage(int v) override;
    void SetPage(int v) override;

    // --- series ---
    TChartSeries* SeriesAt(int index) const override { return FSeriesList->SeriesAt(index); }
    int NumberOfSeries() const override { return FSeriesList->Count(); }
    int ActiveSeriesCount() const override;
    int MaxPointCount() const override;
    // The raw form only sets the parent chart; the unique_ptr form first moves ownership into
    // FOwnedSeries.
    TChartSeries* AdoptSeries(TChartSeries* series) override;
    TChartSeries* AdoptSeries(std::unique_ptr<TChartSeries> series) override;
    // A series is listed only once its parent is this chart; removal releases ownership to the
    // caller.
    void InsertSeries(TChartSeries* series) override;
    void RemoveSeries(TChartSeries* series) override;
    // With no predicate, every listed series is freed.
    void FreeSeriesOfClass(const std::function<bool(const TChartSeries*)>& match = {}) override;
    void ExchangeSeriesAt(int i, int j) override;
    void SwapSeries(TChartSeries* a, TChartSeries* b) override;
    // Marks stack inputs changed, then broadcasts; a swap passes a null series.
    void BroadcastSeriesEvent(TChartSeries* series, TPlotSeriesEventCode code) override;
    TChartSeries* LegendSeriesAt(int n, bool activeOnly) const override;
    std::string SeriesLegendTitle(int n, bool activeOnly) const override;

    // --- colours ---
    TColor FirstFreeColor(bool checkBackgrounds, const TChartSeries* except) override;
    void ReassignAutomaticColors() override;
    bool IsColorFree(TColor color, bool checkBackgrounds, const TChartSeries* except) override;

    // --- axes ---
    void AxisGoing(TChartAxis* axis) override;
    bool IsAxisShown(const TChartAxis* axis) const override;
    bool NoActiveSeriesOnAxis(const TChartAxis* axis) const override;
    TChartSeries* FirstSeriesOnAxis(const TChartAxis* axis) const override;
    TChartSeries* LargestSeriesOnAxis(const TChartAxis* axis) const override;
    // Returns the lowest or highest value across series on the axis, and 0 when none contributes;
    // horizontal picks X rather than Y values.
    double AxisValueLimit(const TChartAxis* axis, bool lowest, bool horizontal) const override;
    int WidestSeriesLabel() override;
    int WidestMarkOfSeries() override;
    std::string MarkTextOfPoint(TChartSeries* series, int index) override;

    // Returns 1 when paging is off or there are no series.
    int NumPages() const override;
    void NotifyTools(TChartStage code) override;
    void RetargetSeriesTools(const TChartSeries* from, TChartSeries* to) override;

    // --- pipeline stages ---
    void DrawContents(const TRect& bounds) override;
    // Does nothing while loading, while the chart is going away, or once FDestroying is set.
    void RefillSeries(TChartSeries* series) override;
    void DrawOneSeries(TChartSeries* series) override;
    void DrawSeriesMarks(TChartSeries* series) override;
    void ComputeZOrder() override;
    void LayOutAxes() override;
    void PlaceAxisEnds() override;
    void ComputeSeriesDepths() override;
    void ApplyAxisPixelMargins(TChartAxis* axis) override;
    void DrawAxes() override;
    void DrawAllSeries() override;

    // Copies every axis, then the base panel state; self-assignment is ignored.
    void Assign(const TCustomAxisPanel& source) override;

private:
    // Copies into the existing axis object, so pointers held to it stay valid.
    static void AssignAxis(TChartAxis& own, const TChartAxis& given) {
        if (&own != &given) own.Assign(given);
    }

    // The destructor clears the tools before the axes.
    std::unique_ptr<TChartTools> FTools;
    std::unique_ptr<TChartSeriesList> FSeriesList;
    TOwnedList<TChartSeries> FOwnedSeries;  // every series of the chart
    // Holds the standard axes in creation order, and the paint code walks it by index.
    std::unique_ptr<TChartAxes> FAxes;
    std::unique_ptr<TChartCustomAxes> FCustomAxes;
    // Set once in the constructor; these objects are owned by FAxes, not by these pointers.
    TChartAxis* FBottomAxis = nullptr;         // part
    TChartAxis* FTopAxis = nullptr;            // part
    TChartAxis* FLeftAxis = nullptr;           // part
    TChartAxis* FRightAxis = nullptr;          // part
    TChartDepthAxis* FDepthAxis = nullptr;     // part
    TChartDepthAxis* FDepthTopAxis = nullptr;  // part
    // Set by the destructor so that RefillSeries stops refilling while series are freed.
    bool FDestroying = false;
};

}  // namespace cb::chart
