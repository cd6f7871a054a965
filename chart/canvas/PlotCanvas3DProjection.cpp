// Projection of the screen canvas: flat, orthogonal (oblique) and rotated
// with perspective and tilt, and its exact inverse.
#include "chart/canvas/PlotCanvas3D.h"

#include "chart/canvas/View3DOptions.h"

#include <algorithm>
#include <cmath>

namespace cb::chart {

void TPlotCanvas3D::CalcRotation() {
    if (IsOrthogonal()) return;
    const TView3DOptions* o = View3DOptions();
    const double e = o ? -o->Elevation() : 0.0;
    const double r = o ? -o->Rotation() : 0.0;
    const double t = o ? o->Tilt() : 0.0;
    FHasPerspective = false;
    FZoomPerspective = 0;
    s1 = std::sin(e * kPiDiv180);
    c1 = std::cos(e * kPiDiv180);
    s2 = std::sin(r * kPiDiv180);
    c2 = std::cos(r * kPiDiv180);
    s3 = std::sin(t * kPiDiv180);
    c3 = std::cos(t * kPiDiv180);
    FHasTilt = t != 0;
    c2s3 = c2 * s3;
    c2c3 = std::max(c2 * c3, 1e-5);
    xx = std::max(s1 * s2 * s3 + c1 * c3, 1e-5);
    yx = c3 * s1 * s2 - c1 * s3;
    xz = c1 * s2 * s3 - c3 * s1;
    yz = c1 * c3 * s2 + s1 * s3;
}

void TPlotCanvas3D::CalcPerspective(const TRect& chartRect) {
    const TView3DOptions* o = View3DOptions();
    FHasPerspective = o && o->Perspective() > 0;
    if (FHasPerspective) {
        const int w = chartRect.Right - chartRect.Left;
        // A chart rectangle without width has no perspective to scale by.
        if (w == 0) {
            FHasPerspective = false;
            FZoomPerspective = 0;
            return;
        }
        FZoomPerspective = o->Perspective() * FZoom * 0.0066666666666666667 / w;
    }
}

void TPlotCanvas3D::SetProjectionCenter(int depth, const TRect& /*bounds*/, const TRect& chartRect) {
    FXCenter = (chartRect.Left + chartRect.Right) / 2;
    FYCenter = (chartRect.Top + chartRect.Bottom) / 2;
    FZCenter = Round(depth * 0.5);
    FXOffset = FXCenter;
    FYOffset = FYCenter;
    if (const TView3DOptions* o = View3DOptions()) {
        FXOffset += o->HorizOffset();
        FYOffset += o->VertOffset();
        CalcPerspective(chartRect);
    }
}

void TPlotCanvas3D::ProjectPoint(int& x, int& y, int z) const {
    const double dx = double(x) - FXCenter;
    const double dy = double(y) - FYCenter;
    if (IsOrthogonal()) {
        x = Round((z * FOrthoX + dx) * FZoom) + FXOffset;
        y = Round((dy - z * FOrthoY) * FZoom) + FYOffset;
        return;
    }
    if (!FIs3D) return;
    const double dz = double(z) - FZCenter;
    const double f = dz * c2 - dx * s2;
    const double g = FHasPerspective ? FZoom / ((c1 * f + dy * s1) * FZoomPerspective + 1) : FZoom;
    const double u = dx * c2 + dz * s2;
    const double v = dy * c1 - s1 * f;
    if (!FHasTilt) {
        x = Round(u * g) + FXOffset;
        y = Round(v * g) + FYOffset;
    } else {
        x = Round((c3 * u - s3 * v) * g) + FXOffset;
        y = Round((c3 * v + s3 * u) * g) + FYOffset;
    }
}

TPoint TPlotCanvas3D::ProjectCoords(int x, int y, int z) const {
    ProjectPoint(x, y, z);
    return {x, y};
}

TPoint TPlotCanvas3D::ProjectFloatPoint(double x, double y, int z) const {
    const double dx = x - FXCenter;
    const double dy = y - FYCenter;
    if (IsOrthogonal())
        return {Round((z * FOrthoX + dx) * FZoom) + FXOffset, Round((dy - z * FOrthoY) * FZoom) + FYOffset};
    if (!FIs3D) return {Round(x), Round(y)};
    const double dz = double(z) - FZCenter;
    const double f = dz * c2 - dx * s2;
    const double g = FHasPerspective ? FZoom / ((c1 * f + dy * s1) * FZoomPerspective + 1) : FZoom;
    const double u = dx * c2 + dz * s2;
    const double v = dy * c1 - s1 * f;
    return {Round((c3 * u - s3 * v) * g) + FXOffset, Round((c3 * v + s3 * u) * g) + FYOffset};
}

// Solves the rotated projection for (X, Y) on the plane of depth z, the
// perspective division included, so that a point found on the screen is
// the point that was drawn there.
namespace {

// v rounded, plus centre, held to what an int holds (a pixel far off the
// chart, as a hit test may be asked for, stays a pixel).
int offCentre(double v, int centre) {
    constexpr double kLimit = 2147483647.0;
    if (!(v == v)) return centre;
    const double whole = std::nearbyint(std::clamp(v, -2 * kLimit, 2 * kLimit)) + centre;
    return int(std::clamp(whole, -kLimit - 1, kLimit));
}

}  // namespace

void TPlotCanvas3D::UnprojectPoint(int& x, int& y, int z) {
    if (FZoom == 0) return;
    const double k = 1.0 / FZoom;
    if (IsOrthogonal()) {
        x = offCentre(k * (double(x) - FXOffset) - z * FOrthoX, FXCenter);
        y = offCentre(k * (double(y) - FYOffset) + z * FOrthoY, FYCenter);
        return;
    }
    if (!FIs3D) return;
    const double a = double(x) - FXOffset;
    const double b = double(y) - FYOffset;
    // Undo the tilt: ug and vg are the projected u and v times the scale g.
    const double ug = c3 * a + s3 * b;
    const double vg = c3 * b - s3 * a;
    const double dz = double(z) - FZCenter;
    const double zp = FHasPerspective ? FZoomPerspective : 0.0;
    const double base = zp * c1 * c2 * dz + 1;
    const double a11 = c2 + ug * k * zp * c1 * s2;
    const double a12 = -ug * k * zp * s1;
    const double a21 = s1 * s2 + vg * k * zp * c1 * s2;
    const double a22 = c1 - vg * k * zp * s1;
    const double r1 = ug * k * base - dz * s2;
    const double r2 = vg * k * base + s1 * c2 * dz;
    const double det = a11 * a22 - a12 * a21;
    if (std::fabs(det) < 1e-12) return;
    x = offCentre((r1 * a22 - a12 * r2) / det, FXCenter);
    y = offCentre((a11 * r2 - a21 * r1) / det, FYCenter);
}

void TPlotCanvas3D::Suspend3D() {
    FWas3D = FIs3D;
    FIs3D = false;
}

void TPlotCanvas3D::Resume3D() {
    FIs3D = FWas3D;
}

}  // namespace cb::chart
