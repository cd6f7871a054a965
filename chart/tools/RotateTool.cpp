/*
 * Turns a 3D chart while the chosen button is dragged: meDown starts the drag, each meMove turns
 * the mouse movement since the last move into degrees, and meUp ends it. With a visible pen, the
 * first move saves AutoRepaint and switches it off. Moves then repaint only the overlays, where
 * HandleChartStage draws the chart box outline. endDrag gives the saved setting back and
 * invalidates the chart; the destructor, switching off and a change of chart all call it.
 */
#include "chart/tools/RotateTool.h"
#include "platform/rtl/Event.h"

#include "chart/canvas/View3DOptions.h"
#include "chart/core/PlotTexts.h"
#include "chart/tools/CustomAxisPanel.h"

#include <algorithm>
#include <cmath>

namespace cb::chart {

TRotateTool::TRotateTool() {
    Pen().SetColor(clWhite);
    Pen().SetMode(cb::gfx::pmXor);
    // With the pen hidden, a drag draws no outline and holds no repaints.
    Pen().Hide();
}

TRotateTool::~TRotateTool() {
    endDrag();
}

void TRotateTool::SetActive(bool on) {
    if (!on) endDrag();
    TPlotCustomTool::SetActive(on);
}

void TRotateTool::SetParentChart(TCustomAxisPanel* chart) {
    // Runs while ParentChart is still the old chart, so that chart gets its AutoRepaint back.
    if (chart != ParentChart()) endDrag();
    TPlotCustomTool::SetParentChart(chart);
}

void TRotateTool::endDrag() {
    FDragging = false;
    // Only a drag that held repaints restores AutoRepaint; the chart is invalidated to draw at its
    // new angle.
    if (!FSaved) return;
    FSaved = false;
    if (TCustomAxisPanel* chart = ParentChart()) {
        chart->SetAutoRepaint(FSavedRepaint);
        chart->Invalidate();
    }
}

std::string TRotateTool::DescriptionText() const {
    return PlotText(TPlotText::txtToolRotate);
}

void TRotateTool::drawOutline() {
    TCustomAxisPanel* chart = ParentChart();
    if (!chart || !chart->Canvas()) return;
    TCanvas3D& c = *chart->Canvas();
    c.SetProjectionCenter(chart->Width3D(), chart->ChartBounds(), chart->ChartRect());
    // XOR: the outline shows over any colour of the chart.
    c.SelectPen(Pen());
    c.Pen().SetMode(cb::gfx::pmXor);
    c.Brush().SetStyle(cb::gfx::bsClear);
    const TRect& r = chart->ChartRect();
    const int w = chart->Width3D();
    // Front and back rectangles at depths 0 and Width3D, joined at their four corners by depth
    // lines.
    c.DrawRectAtDepth(r, 0);
    c.DrawRectAtDepth(r, w);
    c.DrawDepthLine(r.Left, r.Top, 0, w);
    c.DrawDepthLine(r.Right, r.Top, 0, w);
    c.DrawDepthLine(r.Left, r.Bottom, 0, w);
    c.DrawDepthLine(r.Right, r.Bottom, 0, w);
}

void TRotateTool::HandleChartStage(TChartStage code) {
    // The outline is drawn only while a drag holds the chart's repaints.
    if (code == csOverlay && FDragging && FSaved && Pen().Visible()) drawOutline();
}

void TRotateTool::HandleChartMouse(TPlotMouseEventKind kind, TPlotMouseButton button, unsigned, int x, int y) {
    TCustomAxisPanel* chart = ParentChart();
    if (!chart) return;
    switch (kind) {
    case meDown:
        if (button != FButton) return;
        FDragging = true;
        FFirstStep = true;
        FLastX = x;
        FLastY = y;
        cancelMouse();
        break;
    case meMove: {
        if (!FDragging) return;
        // A move across the whole chart width turns 90 degrees: width 400 and dx 50 give 11.25,
        // rounded to 11. Moving up raises elevation. The minimum of 1 keeps the division away from
        // zero.
        const int w = std::max(1, chart->ChartWidth()), h = std::max(1, chart->ChartHeight());
        int rot = int(std::nearbyint((x - FLastX) * 90.0 / w));
        int elev = int(std::nearbyint((FLastY - y) * 90.0 / h));
        if (FInverted) {
            rot = -rot;
            elev = -elev;
        }
        // Saved only on the first move of a drag, so the original setting is what comes back.
        if (Pen().Visible() && FFirstStep) {
            FSavedRepaint = chart->AutoRepaint();
            FSaved = true;
            chart->SetAutoRepaint(false);
        }
        FFirstStep = false;
        TView3DOptions& o = chart->View3DOptions();
        chart->SetView3D(true);
        o.SetOrthogonal(false);
        if (FStyle != rsElevation) {
            int r = o.Rotation() + rot;
            // Rotation wraps: 350 + 20 becomes 10, and 5 - 10 becomes 355.
            if (rot > 0 && r > 360) r -= 360;
            if (rot < 0 && r < 0) r += 360;
            o.SetRotation(r);
        }
        if (FStyle != rsRotation) {
            const int e = o.Elevation() + elev;
            // Elevation rises to at most 360 and falls to at least 270: 350 + 15 gives 360. A zero
            // step leaves it unchanged.
            o.SetElevation(elev > 0 ? std::min(360, e) : elev < 0 ? std::max(270, e) : o.Elevation());
        }
        // Each move is measured from the previous one, not from the press.
        FLastX = x;
        FLastY = y;
        cancelMouse();
        if (FSaved) repaintOverlay();
        cb::rtl::CallOut(OnRotate, this);
        break;
    }
    case meUp:
        // Any button's release ends the drag.
        if (FDragging) endDrag();
        break;
    }
}

}  // namespace cb::chart
