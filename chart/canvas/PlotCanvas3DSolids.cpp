// Solids of the screen canvas: box, cone and cylinder, pyramid, frustum,
// pie slice and arrow, built from projected polygons with back faces left
// out and side faces darkened.
#include "chart/canvas/PlotCanvas3D.h"

#include "chart/canvas/StylePaint.h"
#include "chart/core/PlotGeometry.h"
#include "platform/gfx/Canvas.h"

#include <algorithm>
#include <cmath>
#include <numbers>
#include <vector>

namespace cb::chart {

namespace {

// Facets of a cone or cylinder at most: more show no rounder.
constexpr int kMostFacets = 360;

// Passes every argument through HeldCoordinate in place, using a fold expression over the pack.
template <class... T>
void HoldAll(T&... v) {
    ((v = HeldCoordinate(v)), ...);
}

// Returns the cross product of the edges q2→q3 and q2→q1, computed in 64 bits so products of large
// coordinates cannot overflow. Its sign gives the winding of the projected quad. For example, q1 =
// (10,0), q2 = (0,0), q3 = (0,10) gives 0·0 − 10·10 = −100.
long long QuadOrientation(const TPoint q[4]) {
    return (long long)(q[3].X - q[2].X) * (q[1].Y - q[2].Y) - (long long)(q[1].X - q[2].X) * (q[3].Y - q[2].Y);
}
}  // namespace

// Each face is stored and drawn only when its winding shows it faces the screen. A clear brush
// draws every face, since hidden faces show through. When darken is set, the left and right faces
// darken the fill by 128 and the top and bottom by 64.
void TPlotCanvas3D::DrawBox(int left, int right, int top, int bottom, int z0, int z1, bool darken) {
    HoldAll(left, right, top, bottom, z0, z1);
    // The undarkened colour is taken once, so each SetDarkerFill starts from it and the darkening
    // does not build up face after face.
    const TColor f = SolidFillColor();
    const bool clear = Brush().Style() == cb::gfx::bsClear;

    StoreQuad({left, top, z0}, {right, top, z0}, {right, bottom, z0}, {left, bottom, z0});
    // If the z0 face turns away, the z1 face is drawn in its place without a further test.
    if (clear || QuadOrientation(FStoredQuad) > 0)
        DrawStoredQuad();
    else {
        StoreQuad({left, top, z1}, {right, top, z1}, {right, bottom, z1}, {left, bottom, z1});
        DrawStoredQuad();
    }

    StoreQuad({right, top, z0}, {right, top, z1}, {right, bottom, z1}, {right, bottom, z0});
    if (clear || QuadOrientation(FStoredQuad) > 0) {
        if (darken) SetDarkerFill(f, 128);
        DrawStoredQuad();
    }

    StoreQuad({left, top, z0}, {left, top, z1}, {left, bottom, z1}, {left, bottom, z0});
    {
        // The left face is tested about corner 0 instead of corner 2.
        const TPoint* q = FStoredQuad;
        const long long v =
            (long long)(q[3].X - q[0].X) * (q[1].Y - q[0].Y) - (long long)(q[1].X - q[0].X) * (q[3].Y - q[0].Y);
        if (clear || v > 0) {
            if (darken) SetDarkerFill(f, 128);
            DrawStoredQuad();
        }
    }

    StoreQuad({left, top, z0}, {right, top, z0}, {right, top, z1}, {left, top, z1});
    {
        // The top face's winding comes from the cross product of the edges b→a and b→q.
        const TPoint a = FStoredQuad[0], b = FStoredQuad[1], q = FStoredQuad[2];
        const long long v = (long long)(a.X - b.X) * (q.Y - b.Y) - (long long)(q.X - b.X) * (a.Y - b.Y);
        if (clear || v > 0) {
            if (darken) SetDarkerFill(f, 64);
            DrawStoredQuad();
        }
    }

    StoreQuad({left, bottom, z0}, {left, bottom, z1}, {right, bottom, z1}, {right, bottom, z0});
    // The bottom face's corners run the other way round the face, so here a negative result marks
    // it as facing the screen.
    if (clear || QuadOrientation(FStoredQuad) < 0) {
        if (darken) SetDarkerFill(f, 64);
        DrawStoredQuad();
    }
}

// A cylinder is drawn as a cone whose top is 100 percent of its base.
void TPlotCanvas3D::DrawCylinder(bool vertical, int left, int top, int right, int bottom, int z0, int z1, bool darken) {
    cone(vertical, left, top, right, bottom, z0, z1, darken, 100);
}

void TPlotCanvas3D::DrawCone(bool vertical, int left, int top, int right, int bottom, int z0, int z1, bool darken,
                             int topPercent) {
    cone(vertical, left, top, right, bottom, z0, z1, darken, topPercent);
}

// Builds an apex ring and a base ring of n points each. It draws the side facets between them that
// face the screen, darkening each facet 8 more than the one before. It then draws a cap polygon
// from the apex ring.
void TPlotCanvas3D::cone(bool vertical, int left, int top, int right, int bottom, int z0, int z1, bool darken,
                         int percent) {
    HoldAll(left, top, right, bottom, z0, z1);
    // The facet count is held to 3..360. For example, 2 becomes 3 and 1000 becomes 360.
    const int n = std::clamp(FacetCount(), 3, kMostFacets);
    const double step = 2 * std::numbers::pi / n;
    const TColor f = SolidFillColor();
    const int zr = (z1 - z0) / 2;
    const int zc = (z0 + z1) / 2;
    int r1, c1v, height;
    if (vertical) {
        r1 = (right - left) / 2;
        c1v = (left + right) / 2;
        height = std::abs(bottom - top);
    } else {
        r1 = (bottom - top) / 2;
        c1v = (top + bottom) / 2;
        height = std::abs(right - left);
    }
    // The apex ring's radii are percent of the base ring's. For example, r1 = 20 at 50 percent
    // gives 10, and 0 percent closes the ring to a point.
    const int ar1 = HeldCoordinate(r1 * (percent * 0.01));
    const int azr = HeldCoordinate(zr * (percent * 0.01));
    // Both rings are indexed 1..n; element 0 is never used.
    std::vector<TPoint3D> apex(static_cast<std::size_t>(n) + 1), base(static_cast<std::size_t>(n) + 1);
    for (int k = 1; k <= n; ++k) {
        const double a = (k - (vertical ? 4 : 5)) * step;
        const double sa = std::sin(a), ca = std::cos(a);
        if (vertical) {
            const int yTop = std::min(top, bottom);
            // When vertical, the apex ring lies at the smaller y and the base ring lies height
            // below it, each a circle in the x–z plane.
            apex[k] = {Round(sa * ar1) + c1v, yTop, zc - Round(ca * azr)};
            base[k] = {Round(sa * r1) + c1v, yTop + height, zc - Round(ca * zr)};
        } else {
            // When horizontal, the apex ring lies at the larger x and the base ring lies height to
            // its left, each a circle in the y–z plane.
            const int xRight = std::max(left, right);
            apex[k] = {xRight, Round(sa * ar1) + c1v, zc - Round(ca * azr)};
            base[k] = {xRight - height, Round(sa * r1) + c1v, zc - Round(ca * zr)};
        }
    }
    TPoint p0 = ProjectPoint3D(apex[1]);
    TPoint p1 = ProjectPoint3D(base[1]);
    int facet = 0;
    // p0 and p1 carry the previous apex and base points, so each ring point is projected once in
    // this loop.
    for (int k = 2; k <= n; ++k, ++facet) {
        const TPoint p2 = ProjectPoint3D(base[k]);
        const TPoint p3 = ProjectPoint3D(apex[k]);
        if (!IsBackFace(p0, p1, p2)) {
            if (darken) SetDarkerFill(f, 8 * facet);
            const TPoint q[4] = {p0, p1, p2, p3};
            DrawPolygon(q);
        }
        p0 = p3;
        p1 = p2;
    }
    // The facet from the last ring point back to the first is drawn only when percent is 100.
    if (percent == 100) {
        const TPoint p2 = ProjectPoint3D(base[1]);
        const TPoint p3 = ProjectPoint3D(apex[1]);
        if (!IsBackFace(p0, p1, p2)) {
            if (darken) SetDarkerFill(f, 0);
            const TPoint q[4] = {p0, p1, p2, p3};
            DrawPolygon(q);
        }
    }
    std::vector<TPoint> cap(static_cast<std::size_t>(n));
    bool capAtLeft = false;
    // For a horizontal solid, the winding of a fixed y–z triangle decides whether the cap is moved
    // to x = left.
    if (!vertical) capAtLeft = IsBackFace(ProjectCoords(0, 0, 0), ProjectCoords(0, 10, 0), ProjectCoords(0, 10, 10));
    for (int k = 1; k <= n; ++k) {
        TPoint3D p = apex[k];
        if (capAtLeft) p.X = left;
        cap[k - 1] = ProjectPoint3D(p);
    }
    if (darken) SetDarkerFill(f, 64);
    DrawPolygon(std::span<const TPoint>(cap));
}

// The apex sits at the middle of the top edge and of the depth range, over a base rectangle at y =
// bottom, or at x = left for a horizontal pyramid. The up and rightward flags flip every winding
// test when the apex points the other way.
void TPlotCanvas3D::DrawPyramid(bool vertical, int left, int top, int right, int bottom, int z0, int z1, bool darken) {
    HoldAll(left, top, right, bottom, z0, z1);
    const TColor f = SolidFillColor();
    if (vertical) {
        const bool up = top < bottom;
        // A pyramid with no height skips the side faces and draws only its base.
        if (top != bottom) {
            const TPoint p0 = ProjectCoords(left, bottom, z0), p1 = ProjectCoords(right, bottom, z0);
            const TPoint p2 = ProjectCoords(left, bottom, z1), p3 = ProjectCoords(right, bottom, z1);
            const TPoint a = ProjectCoords((left + right) / 2, top, (z0 + z1) / 2);
            // The front face at z0 is drawn without a winding test.
            const TPoint front[3] = {p0, a, p1};
            DrawPolygon(front);
            if (IsBackFace(p0, a, p2) != up) {
                const TPoint t[3] = {p0, a, p2};
                DrawPolygon(t);
            }
            // The darker fill set here stays in force for every face drawn after it.
            if (darken) SetDarkerFill(f, 128);
            if (IsBackFace(p1, a, p3) == up) {
                const TPoint t[3] = {p1, a, p3};
                DrawPolygon(t);
            }
            if (up && IsBackFace(a, p2, p3)) {
                const TPoint t[3] = {a, p2, p3};
                DrawPolygon(t);
            }
        }
        if (IsBackFace(ProjectCoords(left, bottom, z0), ProjectCoords(right, bottom, z0),
                       ProjectCoords(left, bottom, z1)) == up) {
            if (darken) SetDarkerFill(f, 64);
            DrawRectAtY(left, bottom, right, z0, z1);
        }
        return;
    }
    const bool rightward = left < right;
    if (left != right) {
        const TPoint q0 = ProjectCoords(left, top, z0), q1 = ProjectCoords(left, bottom, z0);
        const TPoint q2 = ProjectCoords(left, top, z1), q3 = ProjectCoords(left, bottom, z1);
        const TPoint a = ProjectCoords(right, (top + bottom) / 2, (z0 + z1) / 2);
        const TPoint front[3] = {q0, a, q1};
        DrawPolygon(front);
        if (IsBackFace(q2, a, q3) != rightward) {
            const TPoint t[3] = {q2, a, q3};
            DrawPolygon(t);
        }
        if (darken) SetDarkerFill(f, 64);
        if (IsBackFace(q0, a, q2) != rightward) {
            const TPoint t[3] = {q0, a, q2};
            DrawPolygon(t);
        }
        if (IsBackFace(q3, a, q1) != rightward) {
            const TPoint t[3] = {q3, a, q1};
            DrawPolygon(t);
        }
    }
    if (IsBackFace(ProjectCoords(left, top, z0), ProjectCoords(left, bottom, z0), ProjectCoords(left, top, z1)) ==
        rightward) {
        if (darken) SetDarkerFill(f, 128);
        DrawRectAtX(left, top, bottom, z0, z1);
    }
}

// The base is a rectangle at y = bottom spanning left..right and z0..z1. The top rectangle at y =
// top has half-widths tx and tz about the centre. The cap that comes first in the order below is
// drawn first and the other last, with the four sides between.
void TPlotCanvas3D::DrawFrustum(const TRect& held, int z0, int z1, int tx, int tz) {
    HoldAll(z0, z1, tx, tz);
    const TRect base = HeldRect(held);
    const int left = base.Left, top = base.Top, right = base.Right, bottom = base.Bottom;
    const int xc = (left + right) / 2;
    const int zc = (z0 + z1) / 2;
    auto drawTop = [&] {
        if (tx != 0) DrawRectAtY(xc - tx, top, xc + tx, zc - tz, zc + tz);
    };
    auto drawBase = [&] { DrawRectAtY(left, bottom, right, z0, z1); };
    auto face = [&](int zt, int zb) {
        const TPoint p0 = ProjectCoords(xc - tx, top, zt);
        const TPoint p1 = ProjectCoords(xc + tx, top, zt);
        const TPoint p2 = ProjectCoords(right, bottom, zb);
        // A face that ends in an apex (tx 0) takes its winding from the base edge.
        const bool back = tx != 0 ? IsBackFace(p0, p1, p2) : IsBackFace(p1, p2, ProjectCoords(left, bottom, zb));
        // A face is drawn when its back-face result matches whether its top edge lies at or behind
        // its bottom edge in depth.
        if (zt >= zb ? back : !back) {
            const TPoint q[4] = {{xc - tx, top}, {xc + tx, top}, {right, bottom}, {left, bottom}};
            FStoredQuad[0] = ProjectFloatPoint(q[0].X, q[0].Y, zt);
            FStoredQuad[1] = ProjectFloatPoint(q[1].X, q[1].Y, zt);
            FStoredQuad[2] = ProjectFloatPoint(q[2].X, q[2].Y, zb);
            FStoredQuad[3] = ProjectFloatPoint(q[3].X, q[3].Y, zb);
            DrawStoredQuad();
        }
    };
    const bool baseFirst = top < bottom;
    if (baseFirst)
        drawBase();
    else
        drawTop();
    face(zc + tz, z1);
    StoreQuad({xc - tx, top, zc - tz}, {xc - tx, top, zc + tz}, {left, bottom, z1}, {left, bottom, z0});
    // The left and right sides are stored in the same corner order but face opposite ways, so only
    // the right side's test is negated.
    if (IsBackFace(FStoredQuad[3], FStoredQuad[2], FStoredQuad[1])) DrawStoredQuad();
    face(zc - tz, z0);
    StoreQuad({xc + tx, top, zc - tz}, {xc + tx, top, zc + tz}, {right, bottom, z1}, {right, bottom, z0});
    if (!IsBackFace(FStoredQuad[3], FStoredQuad[2], FStoredQuad[1])) DrawStoredQuad();
    if (baseFirst)
        drawTop();
    else
        drawBase();
}

// Paints the gradient over the polygon's bounding box, clipped to the polygon. It then draws the
// outline with the brush cleared, so the gradient is not filled over, and restores the brush
// style.
void TPlotCanvas3D::DrawGradientPolygon(std::span<const TPoint> points, const TCustomPlotGradient& gradient) {
    ClipToPolygon(points);
    PaintGradient(*this, gradient, PolygonBounds(points.data(), int(points.size())));
    RemoveClip();
    if (Pen().Style() != cb::gfx::psClear) {
        const cb::gfx::TBrushStyle bs = Brush().Style();
        Brush().SetStyle(cb::gfx::bsClear);
        DrawPolygon(points);
        Brush().SetStyle(bs);
    }
}

void TPlotCanvas3D::DrawPieSlice3D(int xc, int yc, int rx, int ry, int z0, int z1, double a0, double a1, bool darken,
                                   bool drawSides, int d, const TCustomPlotGradient* gradient) {
    // A slice without finite angles has no outline to draw.
    if (!std::isfinite(a0) || !std::isfinite(a1)) return;
    HoldAll(xc, yc, rx, ry, z0, z1);
    d = std::clamp(d, 0, 100);
    // The point count is the slice angle in degrees, halved, capped at 94, plus 2. A full turn
    // (180 after halving) is capped, so it gets 96 points.
    const int n = std::min(HeldCoordinate(std::fabs(a1 - a0) * 180 / std::numbers::pi / 2), 94) + 2;
    // The step puts point 0 at a0 and point n−1 at a1.
    const double step = (a1 - a0) / (n - 1);
    const double irx = rx * (d * 0.01);
    const double iry = ry * (d * 0.01);
    auto outer = [&](int i, int z) {
        const double a = a0 + i * step;
        // Sine is subtracted because screen y grows downward, so larger angles turn
        // counterclockwise on the screen.
        return ProjectFloatPoint(xc + rx * std::cos(a), yc - ry * std::sin(a), z);
    };
    auto inner = [&](int i, int z) {
        // With no hole (d of 0), every inner point is the centre.
        if (d <= 0) return ProjectCoords(xc, yc, z);
        const double a = a0 + i * step;
        return ProjectFloatPoint(xc + irx * std::cos(a), yc - std::rint(iry * std::sin(a)), z);
    };
    const TColor f = SolidFillColor();

    std::vector<TPoint> face;
    // The top face at z1 runs from the first inner point along the outer arc. With a hole, it then
    // returns along the inner arc.
    face.push_back(inner(0, z1));
    for (int i = 0; i < n; ++i) face.push_back(outer(i, z1));

    if (d > 0) {
        // The inner wall runs along the inner arc backward at z1, then forward at z0.
        std::vector<TPoint> wall;
        for (int i = n - 1; i >= 0; --i) wall.push_back(inner(i, z1));
        for (int i = 0; i < n; ++i) wall.push_back(inner(i, z0));
        if (darken) SetDarkerFill(f, 32);
        DrawPolygon(wall);
        for (int i = n - 1; i >= 0; --i) face.push_back(inner(i, z1));
    }

    if (drawSides) {
        // The end wall at a1 is drawn only when its outer point lies left of FXOffset. The end
        // wall at a0 is drawn only when its outer point lies right of it.
        const int centreX = FXOffset;
        if (outer(n - 1, z1).X < centreX) {
            FStoredQuad[0] = inner(n - 1, z1);
            FStoredQuad[1] = outer(n - 1, z1);
            FStoredQuad[2] = outer(n - 1, z0);
            FStoredQuad[3] = inner(n - 1, z0);
            if (darken) SetDarkerFill(f, 32);
            DrawStoredQuad();
        }
        if (outer(0, z1).X > centreX) {
            FStoredQuad[0] = inner(0, z1);
            FStoredQuad[1] = outer(0, z1);
            FStoredQuad[2] = outer(0, z0);
            FStoredQuad[3] = inner(0, z0);
            if (darken) SetDarkerFill(f, 32);
            DrawStoredQuad();
        }
    }

    // A solid brush takes f as its colour. Any other brush style instead sets f as the background
    // colour.
    if (Brush().Style() == cb::gfx::bsSolid)
        Brush().SetColor(f);
    else
        SetBackgroundColor(f);
    if (gradient)
        DrawGradientPolygon(face, *gradient);
    else
        DrawPolygon(face);

    // Outer wall: the runs of the front arc that move right on the screen.
    std::vector<TPoint> o(n + 1);
    // The array o is 1-based: o[i] is outer arc point i−1 at z1.
    for (int i = 1; i <= n; ++i) o[i] = outer(i - 1, z1);
    // Each band is a closed polygon running along the arc from s to e at z1 and back at z0.
    auto band = [&](int s, int e) {
        std::vector<TPoint> p;
        for (int i = s; i <= e; ++i) p.push_back(o[i]);
        for (int i = e; i >= s; --i) p.push_back(outer(i - 1, z0));
        if (darken) SetDarkerFill(f, 32);
        if (gradient)
            DrawGradientPolygon(p, *gradient);
        else
            DrawPolygon(p);
    };
    // s is the first index where the arc moves right on the screen. If there is none, s stays 0
    // and no outer wall is drawn.
    int s = 0;
    for (int i = 1; i <= n - 1; ++i)
        if (o[i + 1].X > o[i].X) {
            s = i;
            break;
        }
    if (s == 0) return;
    int e = 0;
    // The run ends at the first later point after which x decreases. If there is none and the last
    // step does not move left, the run reaches n.
    for (int i = s + 2; i <= n - 1; ++i)
        if (o[i + 1].X < o[i].X) {
            e = i;
            break;
        }
    if (e == 0 && n >= 2 && o[n].X >= o[n - 1].X) e = n;
    if (e == 0) return;
    band(s, std::min(e, n));
    // If the arc turns right again near its end, the walk goes back from n while x keeps
    // increasing to find where that second run starts.
    if (e < n && o[n].X > o[n - 1].X) {
        int start = n - 1;
        while (start > 1 && o[start].X > o[start - 1].X) --start;
        if (start > 1) band(start, n);
    }
}

// The arrow is built in a frame turned to the shaft, with u along it and v across it, then turned
// back and projected at z. The head length is capped at the shaft length, so a shaft of length 30
// with headLength 50 gives h = 30.
void TPlotCanvas3D::DrawArrow(bool filled, const TPoint& heldFrom, const TPoint& heldTo, int headWidth, int headLength,
                              int z) {
    const TPoint from = HeldPoint(heldFrom), to = HeldPoint(heldTo);
    HoldAll(headWidth, headLength, z);
    const double dx = double(to.X) - from.X;
    // dy is taken as from.Y − to.Y so the angle is measured with y upward. sn and cs are the sine
    // and cosine of the shaft direction.
    const double dy = double(from.Y) - to.Y;
    const double len = std::sqrt(dx * dx + dy * dy);
    if (len == 0) return;
    const int h = std::min(headLength, Round(len));
    const double sn = dy / len, cs = dx / len;
    auto back = [&](double u, double v) {
        return ProjectCoords(HeldCoordinate(u * cs + v * sn), HeldCoordinate(-u * sn + v * cs), z);
    };
    // The tip is turned into the shaft frame, and back() applies the inverse turn. ub is h back
    // from the tip along the shaft.
    const double uT = to.X * cs - to.Y * sn;
    const double vT = to.X * sn + to.Y * cs;
    const double ub = uT - h;
    const TPoint k1 = back(ub, vT - headWidth * 0.5);
    const TPoint k2 = back(ub, vT + headWidth * 0.5);
    const TPoint pt = ProjectCoords(to.X, to.Y, z);
    if (filled) {
        const double uF = from.X * cs - from.Y * sn;
        const double q = headWidth * 0.25;
        // The filled outline has seven points: a shaft half the head width across, from the tail
        // to the head base, then the head corner k1, the tip and the corner k2.
        const TPoint p[7] = {back(uF, vT + q), back(uF, vT - q), back(ub, vT - q), k1, pt, k2, back(ub, vT + q)};
        DrawPolygon(p);
    } else {
        // An unfilled arrow is the shaft line plus two barbs from the tip to the head corners.
        const TPoint pf = ProjectCoords(from.X, from.Y, z);
        DrawLine(pf.X, pf.Y, pt.X, pt.Y);
        DrawLine(pt.X, pt.Y, k2.X, k2.Y);
        DrawLine(pt.X, pt.Y, k1.X, k1.Y);
    }
}

}  // namespace cb::chart
