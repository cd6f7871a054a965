// The screen canvas: paint set-up, the buffer and the 2D primitives.
#include "chart/canvas/PlotCanvas3D.h"

#include "chart/canvas/View3DOptions.h"
#include "chart/core/PlotGeometry.h"
#include "platform/gfx/Bitmap.h"
#include "platform/gfx/Canvas.h"

#include <cmath>
#include <numbers>
#include <vector>

namespace cb::chart {

namespace {

// The points held to the coordinates a device can show: the points
// themselves when they all are, else a held copy kept in held.
std::span<const TPoint> HeldPoints(std::span<const TPoint> points, std::vector<TPoint>& held) {
    // A point counts as out of range when HeldPoint changes it; only then is a copy made.
    const auto far = [](const TPoint& p) { return HeldPoint(p) != p; };
    // The common case returns the caller's points without copying.
    if (std::none_of(points.begin(), points.end(), far)) return points;
    held.reserve(points.size());
    // held must start empty and outlive the returned span; DrawPolyline and DrawPolygon keep it as
    // a local for the whole device call.
    for (const TPoint& p : points) held.push_back(HeldPoint(p));
    return held;
}

}  // namespace

TPlotCanvas3D::TPlotCanvas3D() = default;

TPlotCanvas3D::~TPlotCanvas3D() {
    // FreeBuffer may move a buffer still attached into FDrawingBuffer, which is released next.
    FreeBuffer();
    FDrawingBuffer.reset();
}

cb::gfx::TCanvas& TPlotCanvas3D::C() {
    // Requires an attached platform canvas; every device operation here goes through it.
    return *ReferenceCanvas();
}

TRect TPlotCanvas3D::BeginDraw(cb::gfx::TCanvas* canvas, TView3DOptions* options, TColor /*background*/, bool is3D,
                               const TRect& r) {
    SetBounds(r);
    SetView3DOptions(options);
    // Font zoom follows the options on every paint that has them, 3D or not.
    if (options) SetFontZoom(options->FontZoom());
    FIs3D = is3D;
    // Defaults of a flat paint: no orthogonal projection and zoom 1; only a 3D paint with options
    // changes them.
    SetOrthogonalFlag(false);
    FZoom = 1.0;
    if (is3D && options) {
        SetOrthogonalFlag(options->Orthogonal());
        if (IsOrthogonal()) {
            int a = options->OrthoAngle();
            // Angles over 90 are mirrored: 135 gives FOrthoX -1 and a = 45, so FOrthoY = tan 45° =
            // 1.
            if (a > 90) {
                FOrthoX = -1;
                a = 180 - a;
            } else {
                FOrthoX = 1;
            }
            const double rad = a * kPiDiv180;
            // Near 90 degrees the tangent grows without bound; once the cosine falls under 0.01
            // (above about 89.4 degrees) the factor is set to 1.
            FOrthoY = std::cos(rad) < 0.01 ? 1.0 : std::sin(rad) / std::cos(rad);
        }
        // Zoom is a percentage: 150 gives 1.5.
        FZoom = options->Zoom() * 0.01;
        FZoomText = options->ZoomText();
    }
    // Rotation terms are refreshed only for a 3D paint; a flat paint keeps the previous ones.
    if (is3D) CalcRotation();
    if (FBuffered) {
        // Negative sizes clamp to zero; the bitmap is resized only when its size changes, so
        // paints of the same size reuse it.
        const int w = std::max(0, r.Width());
        const int h = std::max(0, r.Height());
        if (!FBuffer) FBuffer = std::make_unique<cb::gfx::TBitmap>();
        if (FBuffer->Width() != w || FBuffer->Height() != h) FBuffer->SetSize(w, h);
        AttachCanvas(&FBuffer->Canvas());
        FDrawingBuffer.reset();  // a drawing begun again leaves what it drew before
        // The buffer starts at the origin, so the caller draws in buffer coordinates: r =
        // {10,20,110,70} returns {0,0,100,50}, while Bounds keeps r.
        return {0, 0, w, h};
    }
    AttachCanvas(canvas);
    FDrawingBuffer.reset();
    return r;
}

void TPlotCanvas3D::EndDraw(cb::gfx::TCanvas* target, cb::gfx::TCanvas* reattach, const TRect& r) {
    if (FBuffered && FBuffer) {
        // Copied at r's top-left, undoing the origin shift of BeginDraw; the clean state lets
        // ShowBufferIfValid redraw from the buffer until the next MarkDirty.
        CopyBufferTo(r.Left, r.Top, target);
        FDirty = false;
    } else if (FDrawingBuffer) {
        // The buffer let go while this drawing went to it: the drawing is
        // shown whole, and the buffer goes now.
        FDrawingBuffer->Canvas().ReleasePainter();
        if (target && !FDrawingBuffer->Empty()) target->Draw(r.Left, r.Top, *FDrawingBuffer);
    }
    // reattach may differ from the canvas drawn on; AttachCanvas then resets the clip count.
    AttachCanvas(reattach);
    FDrawingBuffer.reset();
}

bool TPlotCanvas3D::ShowBufferIfValid() {
    // Returns true whenever a clean buffer exists, even when CopyBufferTo skips the copy because
    // the reference canvas is the buffer's own.
    if (FDirty || !FBuffer) return false;
    CopyBufferTo(0, 0, ReferenceCanvas());
    return true;
}

void TPlotCanvas3D::SetBuffered(bool on) {
    if (FBuffered == on) return;
    FBuffered = on;
    // Turning buffering off frees the buffer, or moves it to FDrawingBuffer while a drawing is on
    // it, and marks the image dirty.
    if (!on) {
        if (FBuffer) {
            FreeBuffer();
            FDirty = true;
        }
    } else if (FBuffer) {
        // Turning it back on reattaches an existing buffer at once.
        AttachCanvas(&FBuffer->Canvas());
    }
}

void TPlotCanvas3D::SetMonochromeMode(bool on) {
    if (FMonochrome == on) return;
    FMonochrome = on;
    // The buffer shows the old colours, so it is marked dirty before the repaint; OnRepaintRequest
    // takes precedence over the options' Repaint.
    FDirty = true;
    if (OnRepaintRequest)
        OnRepaintRequest();
    else if (View3DOptions())
        View3DOptions()->Repaint();
}

void TPlotCanvas3D::FreeBuffer() {
    // A drawing under way goes on to its end on the buffer it began on.
    if (FBuffer && ReferenceCanvas() == &FBuffer->Canvas())
        FDrawingBuffer = std::move(FBuffer);
    else
        FBuffer.reset();
}

void TPlotCanvas3D::CopyBufferTo(int x, int y, cb::gfx::TCanvas* canvas) {
    // Nothing is copied for a missing buffer or target, an empty buffer, or a copy onto the buffer
    // itself.
    if (!FBuffer || !canvas || canvas == &FBuffer->Canvas() || FBuffer->Empty()) return;
    FBuffer->Canvas().ReleasePainter();
    canvas->Draw(x, y, *FBuffer);
}

void TPlotCanvas3D::DrawStoredQuad() {
    // The stored points go to the device unheld; StoreQuad must have filled all four first.
    C().Polygon(FStoredQuad, 4);
}

void TPlotCanvas3D::StoreQuad(const TPoint3D& a, const TPoint3D& b, const TPoint3D& c, const TPoint3D& d) {
    FStoredQuad[0] = ProjectPoint3D(a);
    FStoredQuad[1] = ProjectPoint3D(b);
    FStoredQuad[2] = ProjectPoint3D(c);
    FStoredQuad[3] = ProjectPoint3D(d);
}

TColor TPlotCanvas3D::SolidFillColor() {
    return Brush().Style() == cb::gfx::bsSolid ? Brush().Color() : GetBackgroundColor();
}

// --- device state ---

TColor TPlotCanvas3D::GetBackgroundColor() {
    return C().BkColor();
}
int TPlotCanvas3D::GetBackgroundMode() {
    return C().BkMode();
}
cb::gfx::TCanvas* TPlotCanvas3D::GetDeviceContext() {
    return ReferenceCanvas();
}
TColor TPlotCanvas3D::GetPixelColor(int x, int y) {
    // Coordinates are held to the device range, as in each primitive below.
    return C().Pixel(HeldCoordinate(x), HeldCoordinate(y));
}
unsigned TPlotCanvas3D::GetTextAlignment() {
    return C().TextAlign();
}
void TPlotCanvas3D::SetBackgroundColor(TColor c) {
    // Colours go through ColorToRGB before reaching the device.
    C().SetBkColor(ColorToRGB(c));
}
void TPlotCanvas3D::SetBackgroundMode(int mode) {
    C().SetBkMode(mode);
}
void TPlotCanvas3D::PutPixel(int x, int y, TColor c) {
    C().SetPixel(HeldCoordinate(x), HeldCoordinate(y), ColorToRGB(c));
}
void TPlotCanvas3D::SetTextAlignment(unsigned flags) {
    C().SetTextAlign(flags);
}

// --- 2D primitives ---

void TPlotCanvas3D::DrawArc(int x1, int y1, int x2, int y2, int x3, int y3, int x4, int y4) {
    C().Arc(HeldCoordinate(x1), HeldCoordinate(y1), HeldCoordinate(x2), HeldCoordinate(y2), HeldCoordinate(x3),
            HeldCoordinate(y3), HeldCoordinate(x4), HeldCoordinate(y4));
}

void TPlotCanvas3D::DrawPie(int x1, int y1, int x2, int y2, int x3, int y3, int x4, int y4) {
    C().Pie(HeldCoordinate(x1), HeldCoordinate(y1), HeldCoordinate(x2), HeldCoordinate(y2), HeldCoordinate(x3),
            HeldCoordinate(y3), HeldCoordinate(x4), HeldCoordinate(y4));
}

void TPlotCanvas3D::DrawEllipse(int x1, int y1, int x2, int y2) {
    C().Ellipse(HeldCoordinate(x1), HeldCoordinate(y1), HeldCoordinate(x2), HeldCoordinate(y2));
}
void TPlotCanvas3D::DrawRect(int x0, int y0, int x1, int y1) {
    C().Rectangle(HeldCoordinate(x0), HeldCoordinate(y0), HeldCoordinate(x1), HeldCoordinate(y1));
}

void TPlotCanvas3D::DrawRoundedRect(int x1, int y1, int x2, int y2, int cw, int ch) {
    C().RoundRect(HeldCoordinate(x1), HeldCoordinate(y1), HeldCoordinate(x2), HeldCoordinate(y2), HeldCoordinate(cw),
                  HeldCoordinate(ch));
}

void TPlotCanvas3D::DrawGraphic(int x, int y, const cb::gfx::TGraphic* graphic) {
    // A null or empty graphic draws nothing.
    if (graphic && !graphic->Empty()) C().Draw(HeldCoordinate(x), HeldCoordinate(y), *graphic);
}

void TPlotCanvas3D::StretchGraphic(const TRect& r, const cb::gfx::TGraphic* graphic) {
    if (graphic && !graphic->Empty()) C().StretchDraw(HeldRect(r), *graphic);
}

void TPlotCanvas3D::FillRectangle(const TRect& r) {
    C().FillRect(HeldRect(r));
}
void TPlotCanvas3D::FillBackground(const TRect& r) {
    C().FillRect(HeldRect(r));
}
void TPlotCanvas3D::MoveToPoint(int x, int y) {
    C().MoveTo(HeldCoordinate(x), HeldCoordinate(y));
}
void TPlotCanvas3D::LineToPoint(int x, int y) {
    C().LineTo(HeldCoordinate(x), HeldCoordinate(y));
}

void TPlotCanvas3D::DrawLine(int x0, int y0, int x1, int y1) {
    C().MoveTo(HeldCoordinate(x0), HeldCoordinate(y0));
    C().LineTo(HeldCoordinate(x1), HeldCoordinate(y1));
}

void TPlotCanvas3D::DrawHorizontalLine(int x0, int x1, int y) {
    DrawLine(x0, y, x1, y);
}
void TPlotCanvas3D::DrawVerticalLine(int x, int y0, int y1) {
    DrawLine(x, y0, x, y1);
}
void TPlotCanvas3D::DrawPolyline(std::span<const TPoint> points) {
    std::vector<TPoint> held;
    C().Polyline(HeldPoints(points, held));
}
void TPlotCanvas3D::DrawPolygon(std::span<const TPoint> points) {
    std::vector<TPoint> held;
    C().Polygon(HeldPoints(points, held));
}

void TPlotCanvas3D::DrawDonutSlice(int xc, int yc, int rx, int ry, double a0, double a1, double hole) {
    // A slice without finite angles or hole has no outline to draw.
    if (!std::isfinite(a0) || !std::isfinite(a1) || !std::isfinite(hole)) return;
    xc = HeldCoordinate(xc);
    yc = HeldCoordinate(yc);
    rx = HeldCoordinate(rx);
    ry = HeldCoordinate(ry);
    // Inner radii stay fractional: rx 100 with hole 40 gives 40.0; hole 0 gives a zero-size inner
    // ellipse.
    const double irx = rx * hole * 0.01;
    const double iry = ry * hole * 0.01;
    auto at = [&](double p, double q, double a) {
        // Screen y grows downward, so the sine is subtracted: angle 0 lies right of the centre and
        // pi/2 straight above it.
        return TPoint{HeldCoordinate(std::rint(p * std::cos(a)) + xc), HeldCoordinate(yc - std::rint(q * std::sin(a)))};
    };
    // An arc whose ends meet is a whole ellipse: the angles say whether a
    // slice whose ends meet on the screen goes (almost) all round, a ring,
    // or is too thin for its ends to part, an edge without arcs.
    const double sweep = std::abs(a1 - a0);
    const bool whole = sweep >= 2 * std::numbers::pi;
    const bool round = sweep > std::numbers::pi;
    const TPoint o0 = at(rx, ry, a0);
    // A full turn reuses the first point, so both ends are exactly equal.
    const TPoint o1 = whole ? o0 : at(rx, ry, a1);
    const TPoint i0 = at(irx, iry, a0);
    const TPoint i1 = whole ? i0 : at(irx, iry, a1);
    const int ix = HeldCoordinate(irx);
    const int iy = HeldCoordinate(iry);
    cb::gfx::TCanvas& c = C();
    c.BeginPath();
    c.MoveTo(o0.X, o0.Y);
    // Equal end points make ArcTo draw a whole ellipse, so a sweep under pi whose ends round to
    // the same pixel skips the arc: a0 = 0, a1 = 0.001, rx = 100 gives (xc+100, yc) for both.
    if (round || !(o1 == o0)) c.ArcTo(xc - rx, yc - ry, xc + rx, yc + ry, o0.X, o0.Y, o1.X, o1.Y);
    c.LineTo(i1.X, i1.Y);
    // The inner arc runs back clockwise from i1 to i0; with hole 0 both inner points are the
    // centre and no inner arc is drawn.
    if (!(i1 == i0) || (round && (ix > 0 || iy > 0))) {
        c.SetArcDirection(cb::gfx::adClockwise);
        c.ArcTo(xc - ix, yc - iy, xc + ix, yc + iy, i1.X, i1.Y, i0.X, i0.Y);
        // Restored so later arcs on this canvas run counter-clockwise again.
        c.SetArcDirection(cb::gfx::adCounterClockwise);
    }
    c.LineTo(o0.X, o0.Y);
    c.EndPath();
    // The closed path is outlined with the pen and filled with the brush in one call.
    c.StrokeAndFillPath();
}

// --- clipping ---

void TPlotCanvas3D::ClipToRect(const TRect& r) {
    C().PushClipRect(HeldRect(r));
    NoteClipPushed();
}

void TPlotCanvas3D::RemoveClip() {
    // Pops the platform clip only while a push through this canvas is still counted.
    if (NoteClipPopped()) C().PopClip();
}

void TPlotCanvas3D::ClipToBox(const TRect& r, int z0, int z1) {
    if (FIs3D) {
        // The box's eight corners projected; their convex hull is its outline on screen, used as a
        // polygon clip.
        std::vector<TPoint> p = {
            ProjectCoords(r.Left, r.Bottom, z0), ProjectCoords(r.Left, r.Bottom, z1),
            ProjectCoords(r.Left, r.Top, z1),    ProjectCoords(r.Right, r.Top, z1),
            ProjectCoords(r.Right, r.Top, z0),   ProjectCoords(r.Right, r.Bottom, z0),
            ProjectCoords(r.Left, r.Top, z0),    ProjectCoords(r.Right, r.Bottom, z1),
        };
        // ConvexHull rewrites p in place; its result is not checked.
        ConvexHull(p);
        ClipToPolygon(p);
    } else {
        const TRect h = HeldRect(r);
        // The flat clip moves in one pixel at left, top and bottom but not at the right:
        // {0,0,100,50} clips to {1,1,100,49}.
        ClipToRect({h.Left + 1, h.Top + 1, h.Right, h.Bottom - 1});
    }
}

}  // namespace cb::chart
