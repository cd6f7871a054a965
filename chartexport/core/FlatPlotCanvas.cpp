/*
 * Turns the depth calls of a 3D plot canvas into its flat drawing calls, and narrows the flat
 * calls down to a few primitives. Each depth call first runs its points through ProjectPoint,
 * which rewrites x and y for depth z, and then makes the matching flat call. A line becomes a
 * MoveToPoint followed by a LineToPoint, and a pixel becomes a line of no length. FX and FY hold
 * the pen position that MoveToPoint sets. A donut slice is drawn as a single polygon.
 */
#include "chartexport/core/FlatPlotCanvas.h"

#include "platform/gfx/Canvas.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <numbers>
#include <vector>

namespace cb::chartexport {

bool TFlatPlotCanvas::PenClear() {
    return Pen().Style() == cb::gfx::psClear;
}

bool TFlatPlotCanvas::BrushClear() {
    return Brush().Style() == cb::gfx::bsClear;
}

// A dot is a line of no length in the pixel's colour.
void TFlatPlotCanvas::PutPixel(int x, int y, TColor c) {
    // With a clear pen nothing is drawn; otherwise the pen keeps colour c after the call returns.
    if (PenClear()) return;
    Pen().SetColor(c);
    MoveToPoint(x, y);
    LineToPoint(x, y);
}

// Only records the pen position; nothing is drawn.
void TFlatPlotCanvas::MoveToPoint(int x, int y) {
    FX = x;
    FY = y;
}

void TFlatPlotCanvas::DrawLine(int x0, int y0, int x1, int y1) {
    MoveToPoint(x0, y0);
    LineToPoint(x1, y1);
}

void TFlatPlotCanvas::DrawHorizontalLine(int x0, int x1, int y) {
    DrawLine(x0, y, x1, y);
}

void TFlatPlotCanvas::DrawVerticalLine(int x, int y0, int y1) {
    DrawLine(x, y0, x, y1);
}

void TFlatPlotCanvas::DrawEllipse(int x1, int y1, int x2, int y2) {
    DrawEllipseAtDepth(x1, y1, x2, y2, 0);
}

void TFlatPlotCanvas::OutputText(int x, int y, const std::string& text) {
    OutputTextAtDepth(x, y, 0, text);
}

void TFlatPlotCanvas::PutPixelAtDepth(int x, int y, int z, TColor c) {
    ProjectPoint(x, y, z);
    PutPixel(x, y, c);
}

void TFlatPlotCanvas::MoveToAtDepth(int x, int y, int z) {
    ProjectPoint(x, y, z);
    MoveToPoint(x, y);
}

void TFlatPlotCanvas::LineToAtDepth(int x, int y, int z) {
    ProjectPoint(x, y, z);
    LineToPoint(x, y);
}

void TFlatPlotCanvas::DrawHorizontalLineAtDepth(int x0, int x1, int y, int z) {
    MoveToAtDepth(x0, y, z);
    LineToAtDepth(x1, y, z);
}

void TFlatPlotCanvas::DrawVerticalLineAtDepth(int x, int y0, int y1, int z) {
    MoveToAtDepth(x, y0, z);
    LineToAtDepth(x, y1, z);
}

// Both ends share x and y and are projected at their own depths, so the line runs along the depth
// axis.
void TFlatPlotCanvas::DrawDepthLine(int x, int y, int z0, int z1) {
    MoveToAtDepth(x, y, z0);
    LineToAtDepth(x, y, z1);
}

void TFlatPlotCanvas::DrawLineAtDepth(int x0, int y0, int x1, int y1, int z) {
    MoveToAtDepth(x0, y0, z);
    LineToAtDepth(x1, y1, z);
}

void TFlatPlotCanvas::DrawPolylineAtDepth(std::span<const TPoint> points, int z) {
    // The caller's points are copied, so projecting them in place leaves the span untouched.
    std::vector<TPoint> p(points.begin(), points.end());
    for (TPoint& q : p) ProjectPoint(q.X, q.Y, z);
    DrawPolyline(p);
}

void TFlatPlotCanvas::DrawStoredQuad() {
    DrawPolygon(FStoredQuad);
}

// Outer edge from a0 to a1, inner edge back, as one polygon.
void TFlatPlotCanvas::DrawDonutSlice(int xc, int yc, int rx, int ry, double a0, double a1, double holePercent) {
    // More than a turn is a whole ring; a slice of no number of turns is
    // not drawn.
    const double sweep = std::clamp(a1 - a0, -2 * std::numbers::pi, 2 * std::numbers::pi);
    if (!std::isfinite(a0) || std::isnan(sweep)) return;
    // One step per two degrees, with at least two steps. A quarter turn gives 45 steps; a full
    // turn gives 180 steps, that is 181 outer and 181 inner points.
    const int steps = std::max(2, int(std::ceil(std::abs(sweep) / (std::numbers::pi / 90))));
    // A NaN hole counts as 0, which puts every inner point at the centre and draws a pie slice. A
    // value of 50 becomes 0.5, making the inner radii half the outer ones.
    const double hole = std::isnan(holePercent) ? 0 : std::clamp(holePercent, 0.0, 100.0) / 100.0;
    // Coordinates past the ends of an int stop at them.
    const auto at = [](double v) { return int(std::clamp(std::round(v), double(INT_MIN), double(INT_MAX))); };
    std::vector<TPoint> p;
    p.reserve(std::size_t(steps + 1) * 2);
    for (int i = 0; i <= steps; ++i) {
        const double a = a0 + sweep * i / steps;
        // Y subtracts the sine because screen y grows downward, so angles turn counterclockwise on
        // screen: a = pi/2 lands at (xc, yc - ry).
        p.push_back({at(xc + double(rx) * std::cos(a)), at(yc - double(ry) * std::sin(a))});
    }
    // The inner edge is walked from a1 back to a0 so that the outline closes without crossing
    // itself.
    for (int i = steps; i >= 0; --i) {
        const double a = a0 + sweep * i / steps;
        p.push_back({at(xc + double(rx) * hole * std::cos(a)), at(yc - double(ry) * hole * std::sin(a))});
    }
    DrawPolygon(p);
}

}  // namespace cb::chartexport
