/*
 * Draws a line across the chart at one value of an axis and lets the user drag it. The value comes
 * from Style: the axis' maximum, centre or minimum, or the stored Value for custom. DrawnValue
 * holds it inside the axis' pixel range when dragging is limited, and Pixel maps it to the screen.
 * Drawing splits into a behind pass before the series and a front pass at the end of paint; both
 * run on the overlay instead while a drag runs without repaints.
 */
#include "chart/tools/ColorLineTool.h"
#include "platform/rtl/Event.h"

#include "chart/axis/ChartAxis.h"
#include "chart/core/PlotGeometry.h"
#include "chart/core/PlotResources.h"
#include "chart/core/PlotTexts.h"
#include "chart/core/PropertyRanges.h"
#include "chart/tools/CustomAxisPanel.h"

#include <algorithm>
#include <cstdlib>

namespace cb::chart {

std::string TColorLineTool::DescriptionText() const {
    return PlotText(TPlotText::txtToolColorLine);
}

void TColorLineTool::SetValue(double v) {
    // During a load the stored Style is kept, so a value read back does not override a maximum,
    // centre or minimum style.
    if (!(TargetChart() && TargetChart()->Loading())) FSettings.Style = clCustom;
    StoreDoubleAndRepaint(FSettings.Value, kValueRange.Hold(v));
}

void TColorLineTool::Assign(const TColorLineTool& source) {
    FSettings = source.FSettings;
    TCustomChartElement::Assign(source);
}

double TColorLineTool::EffectiveValue() const {
    const TChartAxis* a = Axis();
    if (!a) return FSettings.Value;
    switch (FSettings.Style) {
    case clMaximum:
        return a->Maximum();
    case clCenter:
        // For example, an axis from -4 to 10 gives a centre of 3.
        return (a->Maximum() + a->Minimum()) * 0.5;
    case clMinimum:
        return a->Minimum();
    case clCustom:
    default:
        return FSettings.Value;
    }
}

double TColorLineTool::limited(double v) const {
    const TChartAxis* a = Axis();
    if (!a || FSettings.NoLimitDrag) return v;
    // The range ends come from the axis' end pixels, so v0 can exceed v1; min and max put them in
    // order before clamping.
    const double v0 = a->ValueAtPixel(a->StartPixel()), v1 = a->ValueAtPixel(a->EndPixel());
    return std::clamp(v, std::min(v0, v1), std::max(v0, v1));
}

double TColorLineTool::DrawnValue() const {
    return FSettings.AllowDrag ? limited(EffectiveValue()) : EffectiveValue();
}

int TColorLineTool::Pixel() const {
    return Axis() ? Axis()->PixelOfValue(DrawnValue()) : 0;
}

bool TColorLineTool::chartIs3D() const {
    return TargetChart() && TargetChart()->View3D();
}

bool TColorLineTool::Clicked(int x, int y) const {
    const TCustomAxisPanel* chart = TargetChart();
    if (!Axis() || !chart) return false;
    const TRect& r = const_cast<TCustomAxisPanel*>(chart)->ChartRect();
    // A point within two pixels of the line, and inside the chart rect along the line's length,
    // counts as a hit.
    if (Axis()->Horizontal()) return std::abs(x - Pixel()) <= 2 && y >= r.Top && y <= r.Bottom;
    return std::abs(y - Pixel()) <= 2 && x >= r.Left && x <= r.Right;
}

TCustomAxisPanel* TColorLineTool::penChart() {
    TCustomAxisPanel* chart = TargetChart();
    if (!Axis() || !chart || !chart->Canvas()) return nullptr;
    TCanvas3D& c = *chart->Canvas();
    c.SelectPen(Pen());
    if (!Pen().Visible()) return nullptr;
    c.SetBackgroundMode(1);
    return chart;
}

void TColorLineTool::DrawBehindPass() {
    drawPass(false);
}

void TColorLineTool::DrawFrontPass() {
    drawPass(true);
}

// Behind: the depth edge at the bottom (or left) and the line on the back
// plane; in front: the depth edge at the top (or right) and the line at 0.
void TColorLineTool::drawPass(bool front) {
    if (Axis() && FSettings.AllowDrag) FSettings.Value = limited(FSettings.Value);
    TCustomAxisPanel* chart = penChart();
    if (!chart) return;
    TCanvas3D& c = *chart->Canvas();
    const TRect& r = chart->ChartRect();
    const int p = Pixel(), w = chart->Width3D();
    // In 2D the front pass draws no depth edge, while the behind pass still draws one when Draw3D
    // is set.
    const bool edge = FSettings.Draw3D && (!front || chartIs3D());
    // With DrawBehind set, the line is drawn only on the back plane. Otherwise it is drawn at
    // depth 0, and also on the back plane when Draw3D is set.
    const bool line = front ? !FSettings.DrawBehind : FSettings.DrawBehind || FSettings.Draw3D;
    const int z = front ? 0 : w;
    if (Axis()->Horizontal()) {
        if (edge) c.DrawDepthLine(p, front ? r.Top : r.Bottom, 0, w);
        if (line) c.DrawVerticalLineAtDepth(p, r.Top, r.Bottom, z);
    } else {
        if (edge) c.DrawDepthLine(front ? r.Right : r.Left, p, 0, w);
        if (line) c.DrawHorizontalLineAtDepth(r.Left, r.Right, p, z);
    }
}

void TColorLineTool::HandleChartStage(TChartStage code) {
    // While a drag without repaints runs, the line is an overlay.
    const bool overlay = FDragging && !FSettings.DragRepaint;
    if ((code == csBeforeSeries && !overlay) || (code == csOverlay && overlay)) DrawBehindPass();
    if ((code == csEndOfPaint && !overlay) || (code == csOverlay && overlay)) DrawFrontPass();
}

void TColorLineTool::NotifyEndDrag() {
    cb::rtl::CallOut(OnEndDragInternal, this);
    cb::rtl::CallOut(OnEndDragLine, this);
}

void TColorLineTool::HandleChartMouse(TPlotMouseEventKind kind, TPlotMouseButton button, unsigned, int x, int y) {
    TCustomAxisPanel* chart = TargetChart();
    if (!FSettings.AllowDrag || !Axis() || !chart) return;
    switch (kind) {
    case meDown:
        if (button != mbLeft) return;
        // Each left press resets FDragging to whether it hit the line.
        FDragging = Clicked(x, y);
        if (FDragging) {
            cancelMouse();
            // The picture is drawn once without the line, which then moves
            // as an overlay.
            if (!FSettings.DragRepaint) chart->Invalidate();
            cb::rtl::CallOut(OnBeginDragLine, this);
        }
        break;
    case meMove:
        if (FDragging) {
            // The pointer's coordinate along the axis becomes a value, clamped the same way as the
            // drawn value.
            const double v = limited(Axis()->ValueAtPixel(Axis()->Horizontal() ? x : y));
            if (FSettings.DragRepaint)
                SetValue(v);
            else if (v != EffectiveValue()) {
                FSettings.Style = clCustom;
                FSettings.Value = v;
                repaintOverlay();
            }
            cancelMouse();
            cb::rtl::CallOut(OnDragLine, this);
        } else if (Clicked(x, y)) {
            setChartCursor(Axis()->Horizontal() ? crHSplit : crVSplit);
            cancelMouse();
        }
        break;
    case meUp:
        if (!FDragging) return;
        FDragging = false;
        // A full redraw returns the line to the normal passes.
        if (!FSettings.DragRepaint) chart->Invalidate();
        // The owner's internal callback runs before the user's OnEndDragLine.
        NotifyEndDrag();
        break;
    }
}

}  // namespace cb::chart
