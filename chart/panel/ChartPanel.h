#pragma once
// The chart panel as its panel-level parts see it: the stored settings of
// the axis panel, 3D sizes, paging, the palette and the pipeline stages
// that name no axis, series or tool. Each folder above adds its own level
// (axis/AxisChart.h, series/SeriesChart.h, tools/CustomAxisPanel.h), and
// TAxisPanel (chart/component) owns axes, series and tools and runs the
// paint pipeline; walls, titles and the legend are drawn by the chart
// component through the virtual stages declared here and above.
#include "chart/panel/CustomPlotPanelExtended.h"
#include "chart/panel/PlotEvents.h"

#include <string>
#include <vector>

namespace cb::chart {

// The chart's page or page size changed.
class TChartChangePage : public TPlotEvent {};

// What printing says when a handler freed the chart while its pages printed.
inline constexpr const char* kChartGoneWhilePrinting =
    "The chart was freed while it printed: the print job was cancelled.";

class TChartPanel : public TCustomPlotPanelExtended {
public:
    // Every setting of its own Assign copies.
    struct TSettings {
        int Chart3DPercent = 15;
        bool AxisBehind = true, AxisVisible = true, ClipPoints = true;
        bool View3DWalls = true;
        int Page = 1;
        int MaxPointsPerPage = 0;
        bool ScaleLastPage = true;
        std::vector<TColor> Palette;
        bool operator==(const TSettings&) const = default;
    };

    explicit TChartPanel(QWidget* parent = nullptr);
    ~TChartPanel() override;

    // --- stored settings ---
    bool AxisBehind() const { return FSettings.AxisBehind; }
    void SetAxisBehind(bool on) { StoreBooleanAndInvalidate(FSettings.AxisBehind, on); }
    bool AxisVisible() const { return FSettings.AxisVisible; }
    void SetAxisVisible(bool on) { StoreBooleanAndInvalidate(FSettings.AxisVisible, on); }
    int Chart3DPercent() const { return FSettings.Chart3DPercent; }
    void SetChart3DPercent(int v);
    bool ClipPoints() const { return FSettings.ClipPoints; }
    void SetClipPoints(bool on) { StoreBooleanAndInvalidate(FSettings.ClipPoints, on); }
    int MaxPointsPerPage() const { return FSettings.MaxPointsPerPage; }
    virtual void SetMaxPointsPerPage(int v) = 0;
    int Page() const { return FSettings.Page; }
    virtual void SetPage(int v) = 0;
    bool ScaleLastPage() const { return FSettings.ScaleLastPage; }
    void SetScaleLastPage(bool on) { StoreBooleanAndInvalidate(FSettings.ScaleLastPage, on); }
    bool View3DWalls() const { return FSettings.View3DWalls; }
    void SetView3DWalls(bool on) { StoreBooleanAndInvalidate(FSettings.View3DWalls, on); }
    // While a stored chart is read (the panel's loading, Loading()), axis
    // limits are accepted in any order; ending it runs Loaded() (the cursor
    // to restore and the round window region are taken then).
    void SetLoading(bool on) {
        if (on)
            BeginLoading();
        else if (Loading())
            Loaded();
    }

    // --- series, by count and title ---
    virtual int NumberOfSeries() const = 0;
    virtual int ActiveSeriesCount() const = 0;
    virtual int MaxPointCount() const = 0;
    virtual std::string SeriesLegendTitle(int n, bool activeOnly) const = 0;
    int HighestZPosition() const { return FHighestZ; }
    void SetHighestZPosition(int z) { FHighestZ = z; }
    int DepthPerSeries() const { return FDepthPerSeries; }
    int HeightPerSeries() const { return FHeightPerSeries; }
    bool InvertedRotation() const { return FInvertedRotation; }

    // --- colours ---
    // The colour the legend draws symbols on, and the pen it wants for
    // their outlines (none: the series' own pen; not owned), set by the
    // legend while it draws.
    TColor LegendColor() const { return FLegendColor; }
    void SetLegendColor(TColor c) { FLegendColor = c; }
    TChartPen* LegendPen() const { return FLegendPen; }
    void SetLegendPen(TChartPen* pen) { FLegendPen = pen; }
    std::vector<TColor>& ColorPalette() { return FSettings.Palette; }
    TColor PaletteColor(int index) const;
    virtual void ReassignAutomaticColors() = 0;

    // The back wall's colour (the chart component has walls).
    virtual TColor BackWallColor() { return PanelBackColor(); }

    // Widest point label of every series and widest mark text.
    virtual int WidestSeriesLabel() = 0;
    virtual int WidestMarkOfSeries() { return 0; }

    // --- paging and printing ---
    virtual int NumPages() const = 0;
    // Pages from..to (0: first, last) on the printer, one sheet each; pages
    // past the last are left out and an empty range starts no job. Page
    // comes back to its value also when printing fails (the job is aborted
    // and the failure propagates).
    void PrintPageRange(QPrinter& printer, int from, int to);

    // --- tools ---
    virtual void NotifyTools(TChartStage code) = 0;

    // --- pipeline stages ---
    virtual void ComputeChartArea() { Compute3DSizes(); }
    virtual void DrawTitlesAndLegend(bool beforeSeries) { (void)beforeSeries; }
    virtual bool DepthPlaneFacesViewer(int depth);
    virtual void DrawWalls() {}
    // Whether the walls' pass draws the top and bottom axes when the front
    // plane faces the viewer (a chart that draws 3D walls); the axes' pass
    // then leaves the bottom axis to it.
    virtual bool WallsDrawFrontAxes() { return false; }
    // Clips to the chart box when clipping is allowed; True when it did.
    bool ClipToChartBox();

    void ComputeInvertedRotation();
    virtual void ComputeZOrder() = 0;
    void Compute3DSizes();
    virtual void LayOutAxes() = 0;
    virtual void PlaceAxisEnds() = 0;
    virtual void ComputeSeriesDepths() = 0;
    virtual void DrawAxes() = 0;
    virtual void DrawAllSeries() = 0;

    // Font metrics of the canvas for label texts.
    int MultiLineTextWidth(const std::string& text, int* lines = nullptr);
    const TSettings& Settings() const { return FSettings; }

protected:
    void leaveEvent(QEvent* e) override;
    // The page without the checks and notices of SetPage.
    void StorePage(int v) { FSettings.Page = v; }
    void StoreMaxPointsPerPage(int v) { StoreIntegerAndInvalidate(FSettings.MaxPointsPerPage, v); }
    // The settings of this level and those of the plot panel.
    void AssignPanel(const TChartPanel& source);

private:
    TSettings FSettings;
    int FHighestZ = 0;
    int FDepthPerSeries = 0, FHeightPerSeries = 0;
    bool FInvertedRotation = false;
    TColor FLegendColor = clWhite;
    TChartPen* FLegendPen = nullptr;  // guarded: set while a legend draws its items, null after
};

}  // namespace cb::chart
