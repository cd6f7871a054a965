/*
 * Paints alternating bands between the grid ticks of one axis, from inside the axis' own grid
 * drawing. SetAxis connects DrawBands to the axis. DrawBands walks the tick pixels and hands each
 * gap to band, using Band1 and Band2 in turn. band fills one gap across the chart rectangle: flat,
 * or at the back wall's depth in 3D, blended when the brush has a transparency.
 */
#include "chart/tools/GridBandTool.h"

#include "chart/axis/ChartAxis.h"
#include "chart/canvas/PlotBlend.h"
#include "chart/core/DrawDeadline.h"
#include "chart/core/PlotTexts.h"
#include "chart/core/PropertyRanges.h"
#include "chart/tools/CustomAxisPanel.h"

#include <algorithm>

namespace cb::chart {

void TGridBandBrush::SetBackColor(TColor c) {
    if (c == FBackColor || !kColorRange.Holds(c)) return;  // a number that is no colour: passed over
    FBackColor = c;
    if (OnChange) OnChange(*this);
}

void TGridBandBrush::SetTransparency(int percent) {
    // The value is held in range before it is compared, so an out-of-range value equal to the
    // stored one after clamping changes nothing.
    percent = kTransparencyRange.Hold(percent);
    if (percent == FTransparency) return;
    FTransparency = percent;
    if (OnChange) OnChange(*this);
}

void TGridBandBrush::Assign(const cb::gfx::TBrush& source) {
    if (&source == this) return;
    TChartBrush::Assign(source);
    // From a plain brush only the common brush settings are copied; BackColor and Transparency
    // stay as they were.
    if (auto* band = dynamic_cast<const TGridBandBrush*>(&source)) {
        SetBackColor(band->FBackColor);
        SetTransparency(band->FTransparency);
    }
}

// A change to either brush repaints the chart.
TGridBandTool::TGridBandTool()
    : FBand1(std::make_unique<TGridBandBrush>([this] { InvalidateChart(); })),
      FBand2(std::make_unique<TGridBandBrush>([this] { InvalidateChart(); })) {}

TGridBandTool::~TGridBandTool() = default;

std::string TGridBandTool::DescriptionText() const {
    return PlotText(TPlotText::txtToolGridBand);
}

void TGridBandTool::SetAxis(TChartAxis* axis) {
    // Reconnecting to an axis already hooked does nothing. Otherwise the old hook is dropped
    // first, so only one axis feeds the bands.
    if (axis == Axis() && FGridHook.Connected()) return;
    FGridHook.Disconnect();
    TPlotCustomToolAxis::SetAxis(axis);
    if (axis) FGridHook = axis->HookGrid([this](TChartAxis* a) { DrawBands(*a); });
}

void TGridBandTool::AxisDestroyed(const TChartAxis* axis) {
    TPlotCustomToolAxis::AxisDestroyed(axis);
}

void TGridBandTool::band(TChartAxis& axis, TGridBandBrush& brush, int a, int b) {
    if (brush.Style() == cb::gfx::bsClear) return;
    TCustomAxisPanel* chart = ParentChart();
    TCanvas3D& c = *chart->Canvas();
    // The two ends are ordered so the rectangle never has a negative extent.
    if (a > b) std::swap(a, b);
    const TRect& cr = chart->ChartRect();
    const bool is3D = chart->View3D();
    // A horizontal axis' band is vertical, spanning the chart's height between the two tick
    // pixels. A vertical axis' band spans the chart's width.
    TRect r = axis.Horizontal() ? TRect{a, cr.Top + 1, b, cr.Bottom} : TRect{cr.Left + 1, a, cr.Right, b + 1};
    // Flat, a band of either axis reaches the chart rectangle's right side.
    if (!is3D) ++r.Right;
    const TColor back = brush.BackColor() == clNone ? chart->BackWallColor() : brush.BackColor();
    c.AssignBrushColor(brush, brush.Color(), back);
    c.Pen().SetStyle(cb::gfx::psClear);
    std::unique_ptr<TPlotBlend> blend;
    const int z = chart->Width3D();
    // In 3D the blended area is the rectangle as projected at the back depth, not the flat
    // rectangle.
    if (brush.Transparency() > 0) blend = c.BeginTransparency(is3D ? c.ProjectedBounds(r, z) : r, brush.Transparency());
    if (is3D)
        c.DrawRectAtDepth(r, z);
    else
        c.DrawRectangle(r);
    if (blend) c.EndTransparency(std::move(blend));
}

void TGridBandTool::DrawBands(TChartAxis& axis) {
    TCustomAxisPanel* chart = ParentChart();
    if (!Active() || !chart || !chart->Canvas()) return;
    const std::vector<int>& ticks = axis.TickPositions();
    const bool clear1 = FBand1->Style() == cb::gfx::bsClear, clear2 = FBand2->Style() == cb::gfx::bsClear;
    // Nothing to band without grid positions.
    if (ticks.empty() || !((!clear1 && ticks.size() >= 2) || !clear2)) return;
    // The alternation always starts with Band1. For example, with ticks at 100, 150 and 200 and a
    // leading band, the bands run Band1, then Band2 for 100 to 150, Band1 for 150 to 200, and
    // Band2 for the trailing band.
    bool first = true;
    const auto next = [&]() -> TGridBandBrush& {
        TGridBandBrush& b = first ? *FBand1 : *FBand2;
        first = !first;
        return b;
    };
    const bool horizontal = axis.Horizontal();
    const int lo = std::min(axis.StartPixel(), axis.EndPixel()), hi = std::max(axis.StartPixel(), axis.EndPixel());
    // A leading band is drawn from just inside the axis' edge to the first tick, only when that
    // tick lies more than a pixel away from the edge.
    if (horizontal ? ticks.front() < axis.EndPixel() - 1 : ticks.front() > axis.StartPixel() + 1) {
        TGridBandBrush& b = next();
        band(axis, b, horizontal ? axis.EndPixel() - 1 : axis.StartPixel() + 1, ticks.front());
    }
    // Each gap between neighbouring ticks gets the next brush. The loop stops early once the
    // chart's draw time runs out.
    for (std::size_t i = 1; i < ticks.size() && !DrawTimeIsUp(); ++i) band(axis, next(), ticks[i - 1], ticks[i]);
    const int last = ticks.back();
    // A trailing band is drawn from the last tick to the axis' far end, only when the last tick
    // lies strictly inside the axis.
    if (last > lo && last < hi) band(axis, next(), last, horizontal ? axis.StartPixel() : axis.EndPixel());
}

}  // namespace cb::chart
