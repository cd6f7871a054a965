#pragma once
// The annotation tool: a text box drawn over the finished chart, with an
// optional callout to a chart position and a click event; and the
// rectangle tool, an annotation box the user moves and resizes.
#include "chart/core/PropertyRanges.h"
#include "chart/panel/CustomPlotPanel.h"
#include "chart/panel/PlotShape.h"
#include "chart/series/SeriesPointer.h"
#include "chart/style/PlotFont.h"
#include "chart/tools/PlotCustomTool.h"
#include "platform/rtl/Property.h"

#include <functional>
#include <memory>
#include <string>
#include <utility>

namespace cb::chart {

// The positioned box of an annotation: the chart's positioned shape
// (frame, fill, bevel, gradient, rounded corners, shadow, transparency,
// font), whose Left and Top give it a position of its own.
class TPlotShapePosition : public TPlotCustomShapePosition {
public:
    using TPlotCustomShapePosition::TPlotCustomShapePosition;
    // Also copies the box's size (a rectangle tool's box is sized by hand).
    void Assign(const TPlotShapePosition& source);
};

// The callout of an annotation: an arrow to a chart position.
class TAnnotationCallout : public TCallout {
public:
    TAnnotationCallout();
    int XPosition() const { return FX; }
    void SetXPosition(int v) { store(FX, kCoordinateRange.Hold(v)); }
    int YPosition() const { return FY; }
    void SetYPosition(int v) { store(FY, kCoordinateRange.Hold(v)); }
    int ZPosition() const { return FZ; }
    void SetZPosition(int v) { store(FZ, kCoordinateRange.Hold(v)); }
    void Assign(const TSeriesPointer& source) override;

private:
    int FX = 0, FY = 0, FZ = 0;
};

enum TAnnotationPosition {
    ppLeftTop,
    ppLeftBottom,
    ppRightTop,
    ppRightBottom
};

class TAnnotationTool;
using TAnnotationClick =
    std::function<void(TAnnotationTool* sender, TPlotMouseButton button, unsigned shift, int x, int y)>;

class TAnnotationTool : public TPlotCustomTool {
public:
    TAnnotationTool();
    ~TAnnotationTool() override;

    bool AutoSize() const { return FAutoSize; }
    void SetAutoSize(bool on) { StoreBooleanAndRepaint(FAutoSize, on); }
    TAnnotationCallout& Callout() { return *FCallout; }
    // Copies into the callout (and the box below): both stay the tool's own.
    void SetCallout(const TAnnotationCallout& callout);
    int Cursor() const { return FCursor; }
    void SetCursor(int c) { FCursor = kCursorRange.Hold(c); }
    TAnnotationPosition Position() const { return FPosition; }
    // Also puts the box back into the chosen corner.
    void SetPosition(TAnnotationPosition p);
    TPlotUnits PositionUnits() const { return FPositionUnits; }
    void SetPositionUnits(TPlotUnits u) { StoreAndRepaint(FPositionUnits, u); }
    TPlotShapePosition& Shape() { return *FShape; }
    void SetShape(const TPlotShapePosition& shape);
    const std::string& Text() const { return FText; }
    void SetText(const std::string& t) { StoreStringAndRepaint(FText, t); }
    TAlignment TextAlignment() const { return FTextAlignment; }
    void SetTextAlignment(TAlignment a) { StoreAndRepaint(FTextAlignment, a); }
    int Width() const { return FShape->BoxWidth(); }
    // A new size (held to 0..the chart's largest coordinate) switches
    // AutoSize off.
    void SetWidth(int v);
    int Height() const { return FShape->BoxHeight(); }
    void SetHeight(int v);
    TAnnotationClick OnClick;

    virtual std::string GetDisplayText() { return FText; }
    // The box as the next drawing places it, and its text origin.
    TRect LayoutBox(TPoint* textOrigin = nullptr);
    bool Clicked(int x, int y);

    void SetParentChart(TCustomAxisPanel* chart) override;
    void HandleChartStage(TChartStage code) override;
    void HandleChartMouse(TPlotMouseEventKind kind, TPlotMouseButton button, unsigned shift, int x, int y) override;
    std::string DescriptionText() const override;
    std::string EditorClassName() const override { return "TAnnotationToolEdit"; }

private:
    void draw();
    void drawCallout(const TRect& box);

    bool FAutoSize = true;
    std::unique_ptr<TAnnotationCallout> FCallout;
    int FCursor = 0;
    TAnnotationPosition FPosition = ppLeftTop;
    TPlotUnits FPositionUnits = muPixels;
    std::unique_ptr<TPlotShapePosition> FShape;
    std::string FText;
    TAlignment FTextAlignment = taLeftJustify;
};

class TRectangleTool : public TAnnotationTool {
public:
    TRectangleTool();
    std::function<void(TRectangleTool*)> OnDragging;
    std::function<void(TRectangleTool*)> OnResizing;
    bool Dragging() const { return FDragging; }
    // 0 left, 1 top, 2 right, 3 bottom; -1 none.
    int ResizingEdge() const { return FEdge; }
    void HandleChartMouse(TPlotMouseEventKind kind, TPlotMouseButton button, unsigned shift, int x, int y) override;
    std::string DescriptionText() const override;

private:
    TRect shownBox();
    int edgeAt(int x, int y);
    bool FDragging = false;
    int FEdge = -1;
    int FOffsetX = 0, FOffsetY = 0;
};

}  // namespace cb::chart
