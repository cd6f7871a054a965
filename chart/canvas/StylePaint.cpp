/*
 * Paints style fills onto a plot canvas: linear, corner and centre gradients, radial gradients,
 * gradient-filled quadrilaterals and drop shadows for rectangles and ellipses. PaintGradient
 * chooses how a TCustomPlotGradient is painted and passes the work to the canvas's FillGradient or
 * to PaintRadialGradient. The quad and shadow painters clip or project first and then call those.
 * PaintRadialGradient saves and restores the pen style, brush and clip it changes. The shadow
 * painters leave the brush and pen set to the shadow's. Long loops stop early once DrawTimeIsUp
 * reports the deadline passed.
 */
#include "chart/canvas/StylePaint.h"

#include "chart/canvas/Canvas3D.h"
#include "chart/canvas/PlotBlend.h"
#include "chart/core/DrawDeadline.h"
#include "chart/core/PlotGeometry.h"
#include "chart/core/PropertyRanges.h"
#include "platform/gfx/Canvas.h"

#include <algorithm>
#include <cmath>
#include <memory>

namespace cb::chart {

void PaintGradient(TPlotCanvas& canvas, const TCustomPlotGradient& g, const TRect& rect, int cornerSize) {
    const bool mono = canvas.IsMonochrome();
    // In monochrome mode all three colours go through ColorToGray before any fill, so the same
    // gradient paints in greys.
    auto conv = [mono](TColor c) { return mono ? ColorToGray(c) : c; };
    const TColor start = conv(g.StartColor());
    const TColor end = conv(g.EndColor());
    const TColor mid = conv(g.MidColor());
    // The round-rect clip is taken before painting and removed at the end; with cornerSize 0 or
    // less the fill covers the whole rectangle.
    if (cornerSize > 0) canvas.ClipToRoundRect(rect, cornerSize);
    // Given from its right or bottom edge, the rectangle is the same area:
    // the halves split below must keep their places.
    const TRect r = NormalizeRect(HeldRect(rect));
    const int cx = (r.Left + r.Right) / 2;
    const int cy = (r.Top + r.Bottom) / 2;
    if (g.Direction() == gdRadial) {
        PaintRadialGradient(canvas, g, r);
    } else if (g.HasMidColor() && g.Direction() != gdDiagonalUp && g.Direction() != gdDiagonalDown &&
               g.Direction() != gdFromCenter && g.Direction() != gdFromTopLeft && g.Direction() != gdFromBottomLeft) {
        // Each pair is ordered to work with FillGradient's own band order and its swap for
        // gdBottomTop and gdRightLeft, so both halves meet in the middle colour on the split line;
        // balance is forced to 50. For example, gdTopBottom over {0,0,100,50} fills the lower half
        // from start at the bottom edge to mid at y 25. It fills the upper half from mid at y 25
        // to end at the top.
        switch (g.Direction()) {
        case gdTopBottom:
            canvas.FillGradient({r.Left, r.Top, r.Right, cy}, mid, end, g.Direction(), 50);
            canvas.FillGradient({r.Left, cy, r.Right, r.Bottom}, start, mid, g.Direction(), 50);
            break;
        case gdBottomTop:
            canvas.FillGradient({r.Left, r.Top, r.Right, cy}, start, mid, g.Direction(), 50);
            canvas.FillGradient({r.Left, cy, r.Right, r.Bottom}, mid, end, g.Direction(), 50);
            break;
        case gdLeftRight:
            canvas.FillGradient({r.Left, r.Top, cx, r.Bottom}, mid, end, g.Direction(), 50);
            canvas.FillGradient({cx, r.Top, r.Right, r.Bottom}, start, mid, g.Direction(), 50);
            break;
        case gdRightLeft:
            canvas.FillGradient({r.Left, r.Top, cx, r.Bottom}, start, mid, g.Direction(), 50);
            canvas.FillGradient({cx, r.Top, r.Right, r.Bottom}, mid, end, g.Direction(), 50);
            break;
        default:
            break;
        }
    } else {
        // From the centre or a corner a middle colour is left out, and the
        // balance with it.
        const bool corner =
            g.Direction() == gdFromCenter || g.Direction() == gdFromTopLeft || g.Direction() == gdFromBottomLeft;
        // The diagonal directions also reach this call when a middle colour is set; they drop that
        // colour but keep g.Balance().
        canvas.FillGradient(r, start, end, g.Direction(), corner && g.HasMidColor() ? 50 : g.Balance());
    }
    if (cornerSize > 0) canvas.RemoveClip();
}

namespace {

// Rings wider or taller than this are first checked against the picture.
constexpr int kLargeRing = 1 << 14;

// True when every pixel of r lies inside the ellipse in box e.
bool EllipseCovers(const TRect& e, const TRect& r) {
    const double cx = (double(e.Left) + e.Right) / 2, cy = (double(e.Top) + e.Bottom) / 2;
    const double hx = (double(e.Right) - e.Left) / 2, hy = (double(e.Bottom) - e.Top) / 2;
    // Half-axes of one pixel or less leave nothing after the one-pixel shrink below, so the answer
    // is false.
    if (hx <= 1 || hy <= 1) return false;
    // Each corner of r, pushed one pixel outward, is tested against the ellipse with both
    // half-axes one pixel shorter. An ellipse is convex, so four corners inside mean the whole
    // rectangle is inside. For example, e = {0,0,100,100} has centre 50 and shrunk half-axes 49; a
    // corner at -1 gives u = -51/49, so the result is false.
    for (const double x : {double(r.Left) - 1, double(r.Right) + 1})
        for (const double y : {double(r.Top) - 1, double(r.Bottom) + 1}) {
            const double u = (x - cx) / (hx - 1), v = (y - cy) / (hy - 1);
            if (u * u + v * v > 1) return false;
        }
    return true;
}

}  // namespace

void PaintRadialGradient(TPlotCanvas& canvas, const TCustomPlotGradient& g, const TRect& rect) {
    const TRect r = NormalizeRect(HeldRect(rect));
    const int w = r.Width();
    const int h = r.Height();
    if (w <= 0 || h <= 0) return;
    canvas.ClipToRect(r);
    // a caps the rings at 256. For example, a 100 × 60 rectangle gives a = 100 and k = 0.01, and
    // ring 50 has half-axes 25 by 15. An odd width or height drops the outermost ring (m = a − 1).
    const int a = std::min(255, std::max(w, h));
    const double k = 1.0 / a;
    const int m = (w % 2 != 0 || h % 2 != 0) ? a - 1 : a;
    cb::gfx::TPen& pen = canvas.Pen();
    const cb::gfx::TPenStyle ps = pen.Style();
    // The ellipses are drawn with a clear pen, so the rings show no outline between them.
    pen.SetStyle(cb::gfx::psClear);
    cb::gfx::TBrush& brush = canvas.Brush();
    const TColor bc = brush.Color();
    const cb::gfx::TBrushStyle bs = brush.Style();
    brush.SetColor(g.EndColor());
    brush.SetStyle(cb::gfx::bsSolid);
    // The whole rectangle is filled with the end colour first, covering the corners that the
    // largest ring leaves out.
    canvas.FillRectangle(r);
    const TColor s = ColorToRGB(g.StartColor());
    const TColor e = ColorToRGB(g.EndColor());
    const int sr = GetRValue(s), sg = GetGValue(s), sb = GetBValue(s);
    const int dr = GetRValue(e) - sr, dg = GetGValue(e) - sg, db = GetBValue(e) - sb;
    // The centre is the rectangle's middle, moved by RadialX and RadialY plus one pixel each way.
    const double cxm = double(g.RadialX()) + 1 + (r.Left + r.Right) * 0.5;
    const double cym = double(g.RadialY()) + 1 + (r.Top + r.Bottom) * 0.5;
    auto clampByte = [](int v) { return std::clamp(v, 0, 255); };
    // Rings run from the largest down to n = 0, and each smaller one is painted over the middle of
    // the one before. The start colour therefore ends up in the centre, and ring n gets start +
    // (end − start)·n/a.
    for (int n = m; n >= 0 && !DrawTimeIsUp(); --n) {
        TColor c;
        if (g.Balance() == 50) {
            c = RGBColor(clampByte(sr + Round(dr * k * n)), clampByte(sg + Round(dg * k * n)),
                         clampByte(sb + Round(db * k * n)));
        } else {
            // With any other balance the colour follows ((n + 1)/(m + 1)) raised to balance·0.015
            // + 0.5: the exponent is 0.5 for balance 0 and 2.0 for balance 100. clampByte keeps
            // each channel within 0..255.
            const double f = std::pow(double(n + 1) / (m + 1), g.Balance() * 0.015 + 0.5);
            c = RGBColor(clampByte(sr + Round(dr * f)), clampByte(sg + Round(dg * f)), clampByte(sb + Round(db * f)));
        }
        brush.SetColor(c);
        const double hx = k * w * 0.5 * n;
        const double hy = k * h * 0.5 * n;
        const TRect e{HeldCoordinate(cxm - hx), HeldCoordinate(cym - hy), HeldCoordinate(cxm + hx),
                      HeldCoordinate(cym + hy)};
        // A ring far larger than the picture: where it covers all that can
        // show, the same pixels are filled as a rectangle; where it misses
        // it, there is nothing to draw.
        if (e.Width() > kLargeRing || e.Height() > kLargeRing) {
            // Without a reference canvas there is no clip to test against, so a ring this large is
            // skipped.
            if (!canvas.ReferenceCanvas()) continue;
            const TRect reach = canvas.ReferenceCanvas()->ClipRect();
            TRect meet;
            if (!cb::gfx::IntersectRect(meet, e, reach)) continue;
            if (EllipseCovers(e, reach)) {
                canvas.FillRectangle(reach);
                continue;
            }
        }
        canvas.DrawEllipse(e.Left, e.Top, e.Right, e.Bottom);
    }
    brush.SetColor(bc);
    brush.SetStyle(bs);
    pen.SetStyle(ps);
    canvas.RemoveClip();
}

// The quad is clipped to its four corners, and the gradient is filled over the rectangle
// PolygonBounds gives for them, so the gradient runs across that rectangle rather than along the
// quad's sides.
void PaintGradientQuad(TPlotCanvas& canvas, const TCustomPlotGradient& g, const TPoint points[4]) {
    canvas.ClipToPolygon(std::span<const TPoint>(points, 4));
    PaintGradient(canvas, g, PolygonBounds(points, 4));
    canvas.RemoveClip();
}

// Projects the four corners at depth z and paints the projected quad through the flat overload.
void PaintGradientQuad(TCanvas3D& canvas, const TCustomPlotGradient& g, const TPoint points[4], int z) {
    TPoint p[4];
    for (int i = 0; i < 4; ++i) p[i] = canvas.ProjectToPoint(points[i].X, points[i].Y, z);
    PaintGradientQuad(static_cast<TPlotCanvas&>(canvas), g, p);
}

namespace {

// Returns false, with blend null, when the shadow colour is clNone or both sizes are zero.
// Otherwise it sets a solid brush of the shadow colour with no bitmap and clears the pen. When
// Transparency is above zero it also begins a blend over the projected, offset area and returns
// that blend as a raw pointer the caller must own.
bool PrepareShadow(TCanvas3D& canvas, const TPlotShadow& s, const TRect& r, int z, TPlotBlend*& blend) {
    const int hs = s.HorizSize(), vs = s.VertSize();
    blend = nullptr;
    if (s.Color() == clNone || (hs == 0 && vs == 0)) return false;
    canvas.Brush().SetBitmap(nullptr);
    canvas.Brush().SetColor(s.Color());
    canvas.Brush().SetStyle(cb::gfx::bsSolid);
    canvas.Pen().SetStyle(cb::gfx::psClear);
    if (s.Transparency() > 0) {
        TRect moved = r;
        cb::gfx::OffsetRect(moved, hs, vs);
        blend = canvas.BeginTransparency(canvas.ProjectedBounds(moved, z), s.Transparency()).release();
    }
    return true;
}

}  // namespace

void PaintShadow(TCanvas3D& canvas, const TPlotShadow& s, const TRect& shadowed, int z) {
    const TRect r = HeldRect(shadowed);
    const int hs = s.HorizSize(), vs = s.VertSize();
    TPlotBlend* blendRaw = nullptr;
    if (!PrepareShadow(canvas, s, r, z, blendRaw)) return;
    std::unique_ptr<TPlotBlend> blend(blendRaw);
    // While the rotation lock count is above zero, the shadow is drawn on the flat canvas;
    // otherwise it is drawn at depth z.
    const bool flat = canvas.RotationLockCount() > 0;
    auto line = [&](int x0, int y0, int x1, int y1) {
        if (flat)
            canvas.DrawLine(x0, y0, x1, y1);
        else
            canvas.DrawLineAtDepth(x0, y0, x1, y1, z);
    };
    auto pixel = [&](int x, int y, TColor c) {
        if (flat)
            canvas.PutPixel(x, y, c);
        else
            canvas.PutPixelAtDepth(x, y, z, c);
    };
    auto rect = [&](int l, int t, int rr, int b) {
        if (flat)
            canvas.DrawRect(l, t, rr, b);
        else
            canvas.DrawRectAtDepth({l, t, rr, b}, z);
    };
    const TColor rgb = ColorToRGB(s.Color());
    // grey is how far the mean channel lies from white: a black shadow gives 255, so with vs = 5
    // each row lightens by Round(255 / 5) = 51.
    const double grey = 255 - (GetRValue(rgb) + GetGValue(rgb) + GetBValue(rgb)) / 3.0;
    // A smooth shadow is vs rows under the rectangle and hs columns to its right, each one step
    // lighter than the last. Row i ends at r.Right + hs + i − vs − 1 and column i ends at r.Bottom
    // + i + vs − hs, so the two strips meet in a stepped corner.
    if (s.Smooth() && std::max(hs, vs) > 1) {
        cb::gfx::TPen& pen = canvas.Pen();
        pen.SetStyle(cb::gfx::psSolid);
        pen.SetWidth(1);
        if (vs != 0) {
            TColor c = rgb;
            const int step = Round(grey / vs);
            for (int i = 1; i <= vs && !DrawTimeIsUp(); ++i) {
                pen.SetColor(c);
                line(r.Left + hs, r.Bottom + i - 1, r.Right + hs + i - vs - 1, r.Bottom + i - 1);
                c = LightenColor(c, step);
            }
        }
        if (hs != 0) {
            TColor c = rgb;
            const int step = Round(grey / hs);
            for (int i = 0; i < hs && !DrawTimeIsUp(); ++i) {
                pen.SetColor(c);
                line(r.Right + i, r.Top + vs, r.Right + i, r.Bottom + i + vs - hs);
                pixel(r.Right + i - 1, r.Bottom + i + vs - hs - 1, c);
                c = LightenColor(c, step);
            }
        }
    } else {
        // A plain shadow is two solid rectangles in the brush PrepareShadow set: one below the
        // rectangle shifted right by hs, one to its right shifted down by vs.
        rect(r.Left + hs, r.Bottom, r.Right + hs, r.Bottom + vs);
        rect(r.Right, r.Top + vs, r.Right + hs, r.Bottom + vs);
    }
    if (blend) canvas.EndTransparency(std::move(blend));
}

void PaintShadowEllipse(TCanvas3D& canvas, const TPlotShadow& s, const TRect& shadowed, int z) {
    const TRect r = HeldRect(shadowed);
    const int hs = s.HorizSize(), vs = s.VertSize();
    TPlotBlend* blendRaw = nullptr;
    if (!PrepareShadow(canvas, s, r, z, blendRaw)) return;
    std::unique_ptr<TPlotBlend> blend(blendRaw);
    TRect moved = r;
    cb::gfx::OffsetRect(moved, hs, vs);
    // A smooth ellipse shadow is a radial gradient clipped to the projected, offset ellipse. It
    // runs from the shadow colour darkened by 128 in the centre to the colour lightened by 32 at
    // the edge.
    if (s.Smooth()) {
        const TRect p = canvas.ProjectRect(moved, z);
        canvas.ClipToEllipse(p);
        TCustomPlotGradient g;
        g.SetDirection(gdRadial);
        g.SetStartColor(DarkenColor(s.Color(), 128));
        g.SetEndColor(LightenColor(s.Color(), 32));
        PaintRadialGradient(canvas, g, p);
        canvas.RemoveClip();
    } else {
        canvas.DrawEllipseAtDepth(moved.Left, moved.Top, moved.Right, moved.Bottom, z);
    }
    if (blend) canvas.EndTransparency(std::move(blend));
}

}  // namespace cb::chart
