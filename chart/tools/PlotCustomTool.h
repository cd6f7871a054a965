#pragma once
// The tool bases: tools, tools bound to one series and tools bound to one
// axis.
#include "chart/panel/ChartElement.h"
#include "chart/panel/PlotEvents.h"
#include "chart/tools/ChartTools.h"

#include <string>
#include <vector>

namespace cb::chart {

class TChartAxis;
class TChartSeries;
class TCustomAxisPanel;

class TPlotCustomTool : public TCustomChartElement {
public:
    ~TPlotCustomTool() override;
    // Freed while calls are under way: it leaves its chart at once.
    void Withdraw() override { SetParentChart(nullptr); }
    virtual void HandleChartStage(TChartStage code) { (void)code; }
    virtual void HandleChartMouse(TPlotMouseEventKind kind, TPlotMouseButton button, unsigned shift, int x, int y) {
        (void)kind;
        (void)button;
        (void)shift;
        (void)x;
        (void)y;
    }
    virtual std::string DescriptionText() const { return {}; }
    // The chart the tool draws on and reacts for: its parent chart unless
    // a tool draws for another (the colour band's own lines).
    virtual TCustomAxisPanel* TargetChart() const { return ParentChart(); }
    // The chart the tool is in (none: in no chart).
    TCustomAxisPanel* ParentChart() const { return FChart; }
    // Leaves the old chart's tools, repainting it, and joins the new
    // chart's, repainting it.
    virtual void SetParentChart(TCustomAxisPanel* chart);

protected:
    void setChartCursor(int cursor);
    void cancelMouse();
    // The chart shows its picture again with the overlays drawn anew.
    void repaintOverlay();

private:
    TCustomAxisPanel* FChart = nullptr;  // owner
};

class TPlotCustomToolSeries : public TPlotCustomTool {
public:
    TPlotCustomToolSeries();
    TChartSeries* Series() const { return FSeries; }
    virtual void SetSeries(TChartSeries* series);
    std::string EditorClassName() const override { return "TSeriesToolEditor"; }
    // The series' axes, or BottomAxis and LeftAxis without a series.
    TChartAxis* HorizontalAxis() const;
    TChartAxis* VerticalAxis() const;

protected:
    // The series is being destroyed (Series already reads null).
    virtual void SeriesGone() {}

private:
    cb::rtl::TObjectRef<TChartSeries> FSeries;
};

class TPlotCustomToolAxis : public TPlotCustomTool {
public:
    TChartAxis* Axis() const { return FAxis; }
    // The tool joins the axis' chart.
    virtual void SetAxis(TChartAxis* axis);
    std::string EditorClassName() const override { return "TAxisToolEditor"; }
    // Index of Axis in the chart's axes list; -1 without an axis.
    int WriteAxisID() const;
    // Needs the chart; an index outside the list changes nothing.
    void ReadAxisID(int id);
    // Called by the chart as a custom axis of it goes (the reference to
    // the axis clears itself when it is freed).
    virtual void AxisDestroyed(const TChartAxis* axis) { (void)axis; }

protected:
    // The axis without joining its chart.
    void StoreAxis(TChartAxis* axis);

private:
    cb::rtl::TObjectRef<TChartAxis> FAxis;
};

}  // namespace cb::chart
