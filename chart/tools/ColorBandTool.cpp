/*
 * Fills the strip between two values of one axis, optionally with a gradient and transparency, and
 * owns two colour lines that mark and drag its edges. The lines never join a chart's tools list.
 * The band gives them its axis and its chart as their draw chart, paints them itself after the
 * fill, and turns their drag callbacks into SetStartValue and SetEndValue. BoundsRect maps the two
 * values to a screen rectangle, and both Clicked and paintBand start from it.
 */
#include "chart/tools/ColorBandTool.h"
#include "platform/rtl/Event.h"

#include "chart/axis/ChartAxis.h"
#include "chart/canvas/PlotBlend.h"
#include "chart/canvas/StylePaint.h"
#include "chart/core/PlotGeometry.h"
#include "chart/core/PlotHelpers.h"
#include "chart/core/PlotTexts.h"
#include "chart/core/PropertyRanges.h"
#include "chart/tools/CustomAxisPanel.h"

#include <algorithm>

namespace cb::chart {

TColorBandTool::TColorBandTool()
    : FGradient(std::make_unique<TPlotGradient>([this] { InvalidateChart(); })),
      FStartLine(std::make_unique<TColorLineTool>()), FEndLine(std::make_unique<TColorLineTool>()) {
    for (TColorLineTool* l : {FStartLine.get(), FEndLine.get()}) {
        // Lines start inactive, so the edges can't be dragged until SetResizeStart or SetResizeEnd
        // turns them on. DragRepaint makes each drag step set the line's value through SetValue,
        // which repaints the chart and the band with it, instead of moving the line as an overlay.
        l->SetActive(false);
        l->SetDragRepaint(true);
        // part: the band owns its two lines
        l->OnDragLine = [this](TColorLineTool* line) { lineDragged(line); };
        l->OnEndDragInternal = [this](TColorLineTool* line) { lineDragged(line); };    // part: the band's line
        l->Pen().OnChange = [this](cb::gfx::TGraphicsObject&) { InvalidateChart(); };  // part: the band's line
    }
}

TColorBandTool::~TColorBandTool() = default;

std::string TColorBandTool::DescriptionText() const {
    return PlotText(TPlotText::txtToolColorBand);
}

void TColorBandTool::SetStartValue(double v) {
    StoreDoubleAndRepaint(FStartValue, kValueRange.Hold(v));
    FStartLine->SetValue(FStartValue);
    FEndLine->SetValue(FEndValue);
}

void TColorBandTool::SetEndValue(double v) {
    StoreDoubleAndRepaint(FEndValue, kValueRange.Hold(v));
    FStartLine->SetValue(FStartValue);
    FEndLine->SetValue(FEndValue);
}

void TColorBandTool::SetResizeStart(bool on) {
    FStartLine->SetActive(on);
    InvalidateChart();
}

void TColorBandTool::SetResizeEnd(bool on) {
    FEndLine->SetActive(on);
    InvalidateChart();
}

void TColorBandTool::SetAxis(TChartAxis* axis) {
    TPlotCustomToolAxis::SetAxis(axis);
    for (TColorLineTool* l : {FStartLine.get(), FEndLine.get()}) {
        l->SetAxis(axis);
        // Clearing the line's parent chart keeps it out of any tools list, while its draw chart
        // still points it at this band's chart.
        l->SetParentChart(nullptr);
        l->SetDrawChart(ParentChart());
    }
}

void TColorBandTool::AxisDestroyed(const TChartAxis* axis) {
    TPlotCustomToolAxis::AxisDestroyed(axis);
    FStartLine->AxisDestroyed(axis);
    FEndLine->AxisDestroyed(axis);
}

void TColorBandTool::SetParentChart(TCustomAxisPanel* chart) {
    TPlotCustomToolAxis::SetParentChart(chart);
    FStartLine->SetDrawChart(chart);
    FEndLine->SetDrawChart(chart);
}

void TColorBandTool::lineDragged(TColorLineTool* line) {
    if (line == FStartLine.get())
        SetStartValue(line->Value());
    else
        SetEndValue(line->Value());
}

int TColorBandTool::depth() const {
    // Only a band drawn behind takes the chart's 3D width as its depth, which puts it on the back
    // plane; otherwise it lies at depth 0.
    return FDrawBehind && ParentChart() ? ParentChart()->Width3D() : 0;
}

TRect TColorBandTool::BoundsRect() const {
    const TChartAxis* a = Axis();
    TCustomAxisPanel* chart = ParentChart();
    if (!a || !chart) return {0, 0, 0, 0};
    double lo = std::min(FStartValue, FEndValue), hi = std::max(FStartValue, FEndValue);
    if (a->Inverted()) std::swap(lo, hi);
    // The band is empty only when it lies wholly beyond one end of the axis. On an axis from 0 to
    // 10, values 12 and 15 give lo 12, which is above the maximum, so the band is empty; values 8
    // and 15 still draw, held to the axis end below.
    const bool outside =
        a->Inverted() ? (hi > a->Maximum() || lo < a->Minimum()) : (lo > a->Maximum() || hi < a->Minimum());
    if (outside) return {0, 0, 0, 0};
    TRect r = chart->ChartRect();
    const bool pen = const_cast<TColorBandTool*>(this)->Pen().Visible();
    const int first = a->PixelOfValue(lo), second = a->PixelOfValue(hi);
    // On a horizontal axis the band spans the chart rect's full height between the two pixels. On
    // a vertical axis the pixel of hi gives the top and the pixel of lo gives the bottom.
    if (a->Horizontal()) {
        r.Left = std::max(a->StartPixel(), first);
        r.Right = std::min(a->EndPixel(), second);
        if (pen) ++r.Right;
    } else {
        r.Top = std::max(a->StartPixel(), second);
        r.Bottom = std::min(a->EndPixel(), first) + 1;
        ++r.Left;
        if (!pen) {
            ++r.Bottom;
            ++r.Right;
        }
    }
    return r;
}

bool TColorBandTool::Clicked(int x, int y) const {
    TCustomAxisPanel* chart = ParentChart();
    const TRect r = BoundsRect();
    if (!chart || !chart->Canvas() || r.Width() <= 0 || r.Height() <= 0) return false;
    TPoint p[4];
    // The hit test tries the triangle formed by the first three projected corners, and also the
    // box running from corner 0 to corner 2.
    chart->Canvas()->ProjectRectCorners(r, depth(), p);
    return PolygonContainsPoint({x, y}, p, 3) ||
           RectContainsPoint(NormalizeRect({p[0].X, p[0].Y, p[2].X, p[2].Y}), x, y);
}

void TColorBandTool::paintBand() {
    TCustomAxisPanel* chart = ParentChart();
    const TRect r = BoundsRect();
    if (!chart || !chart->Canvas() || r.Width() <= 0 || r.Height() <= 0) return;
    TCanvas3D& c = *chart->Canvas();
    const int z = depth();
    const bool is3D = chart->View3D();
    // Filled in Color; the brush's own colour is the ground of hatched styles.
    c.AssignBrush(Brush(), FColor);
    c.SelectPen(Pen());
    if (!Pen().Visible()) c.Pen().SetStyle(cb::gfx::psClear);
    std::unique_ptr<TPlotBlend> blend;
    // In 3D the blend covers the projected rectangle, so the transparent area matches the one
    // drawn at depth.
    if (FTransparency > 0) blend = c.BeginTransparency(is3D ? c.ProjectedBounds(r, z) : r, FTransparency);
    // The gradient is painted only in 2D or in orthogonal 3D, inset one pixel at the right and
    // bottom. Clearing the brush afterwards leaves the rectangle call to add just the outline.
    if (FGradient->Visible() && (!is3D || c.IsOrthogonal())) {
        const TRect g{r.Left, r.Top, r.Right - 1, r.Bottom - 1};
        PaintGradient(c, *FGradient, is3D ? NormalizeRect(c.ProjectRect(g, z)) : g);
        c.Brush().SetStyle(cb::gfx::bsClear);
    }
    if (is3D)
        c.DrawRectAtDepth(r, z);
    else
        c.DrawRectangle(r);
    if (blend) c.EndTransparency(std::move(blend));
    // The lines are drawn after the blend has ended, so transparency never applies to them.
    // Inactive lines are skipped.
    for (TColorLineTool* l : {FEndLine.get(), FStartLine.get()}) {
        if (!l->Active()) continue;
        // At the band's value: a drawing held the line to the axis range
        // it showed then.
        l->SetValue(l == FEndLine.get() ? FEndValue : FStartValue);
        if (FDrawBehind)
            l->DrawBehindPass();
        else
            l->DrawFrontPass();
    }
}

void TColorBandTool::HandleChartStage(TChartStage code) {
    // DrawBehindAxes takes precedence over DrawBehind. With neither set, the band paints at the
    // end of paint, over the series.
    const bool now = FDrawBehindAxes ? code == csBeforeAxes
                     : FDrawBehind   ? code == csBeforeSeries
                                     : code == csEndOfPaint;
    if (now) paintBand();
}

void TColorBandTool::HandleChartMouse(TPlotMouseEventKind kind, TPlotMouseButton button, unsigned shift, int x, int y) {
    TCustomAxisPanel* chart = ParentChart();
    if (!chart) return;
    // The lines' handlers may free this band (and its lines), or its chart.
    const cb::rtl::TObjectRef<TColorBandTool> alive(this);
    if (FStartLine->Active()) FStartLine->HandleChartMouse(kind, button, shift, x, y);
    if (!alive) return;
    // Once the start line has cancelled the mouse, the end line skips this event.
    if (FEndLine->Active() && !chart->CancelMouse()) FEndLine->HandleChartMouse(kind, button, shift, x, y);
    if (!alive) return;
    if (kind == meDown) {
        if (OnClick && Clicked(x, y)) cb::rtl::CallOut(OnClick, this, button, shift, x, y);
    } else if (kind == meMove && FCursor != 0 && !chart->CancelMouse() && Clicked(x, y)) {
        setChartCursor(FCursor);
        // The mouse is cancelled only when neither zoom nor panning is active, so those chart
        // actions still get moves over the band.
        if (!chart->Zoom().Active && !chart->Panning().Active) cancelMouse();
    }
}

}  // namespace cb::chart
