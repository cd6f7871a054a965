/*
 * Draws the small figure at a series point, and the callout that puts such a figure at the end of
 * an arrow. Setters go through store, which calls Changed, and Changed invalidates the chart that
 * ParentPanel finds: the series' chart, or the panel set for previews. DrawPointer and DrawCallout
 * fetch that chart's canvas and pass it to DrawShape. DrawShape draws the figure for the chosen
 * style in 2D or at the series' depths, wraps it in a transparency blend when Transparency is
 * above 0, and then lets fillGradient paint over it. Pen and brush must be selected beforehand,
 * through ApplyPenAndBrush or PrepareCanvas.
 */
#include "chart/series/SeriesPointer.h"

#include "chart/canvas/Canvas3D.h"
#include "chart/canvas/PlotBlend.h"
#include "chart/canvas/StylePaint.h"
#include "chart/core/PlotExceptions.h"
#include "chart/core/PlotGeometry.h"
#include "chart/core/PlotTexts.h"
#include "chart/core/PropertyRanges.h"
#include "chart/series/ChartSeries.h"
#include "chart/series/SeriesChart.h"

#include <algorithm>

namespace cb::chart {

// Brush, pen and gradient each call Changed when they change, so editing any of them repaints the
// chart.
TSeriesPointer::TSeriesPointer(TChartSeries* series)
    : FSeries(series), FBrush([this] { Changed(); }), FPen([this] { Changed(); }),
      FGradient(std::make_unique<TPlotGradient>([this] { Changed(); })) {
    // The default colours are set with the change event held back, so building a pointer repaints
    // nothing; clDefault makes ApplyPenAndBrush use the point's colour at draw time.
    WithoutChangeEvent(FBrush, [&] { FBrush.SetColor(clDefault); });
    WithoutChangeEvent(FPen, [&] { FPen.SetColor(clDefault); });
}

TSeriesPointer::~TSeriesPointer() = default;

// When there is a series, its chart wins even if a panel was set; FPanel is used only when FSeries
// is null.
TSeriesChart* TSeriesPointer::ParentPanel() const {
    return FSeries ? FSeries->ParentChart() : FPanel;
}

void TSeriesPointer::Changed() {
    // With no chart there is nothing to repaint, so changes to a detached pointer are silent.
    if (TSeriesChart* p = ParentPanel()) p->Invalidate();
}

// The check runs before store, so a refused size keeps the old value and causes no repaint.
static void checkSize(int v) {
    if (v <= 0) throw ChartException(PlotText(TPlotText::msgPointerSize));
}

// A size of 0 or less is refused; a larger one than a chart keeps is held
// to kPointerSizeRange.
void TSeriesPointer::SetHorizSize(int v) {
    checkSize(v);
    store(FSettings.HorizSize, kPointerSizeRange.Hold(v));
}

void TSeriesPointer::SetVertSize(int v) {
    checkSize(v);
    store(FSettings.VertSize, kPointerSizeRange.Hold(v));
}

void TSeriesPointer::HorizMargins(int& left, int& right) const {
    // A hidden pointer, or one with InflateMargins off, leaves the caller's margins as they are.
    if (!FSettings.Visible || !FSettings.InflateMargins) return;
    // Margins only grow: with HorizSize 4, a left of 3 becomes 5, while a left of 9 stays 9.
    left = std::max(left, FSettings.HorizSize + 1);
    right = std::max(right, FSettings.HorizSize + 1);
}

void TSeriesPointer::VertMargins(int& top, int& bottom) const {
    if (!FSettings.Visible || !FSettings.InflateMargins) return;
    top = std::max(top, FSettings.VertSize + 1);
    bottom = std::max(bottom, FSettings.VertSize + 1);
}

int TSeriesPointer::StartDepth() const {
    // Without a series all three depths are 0, so a preview pointer draws on the z = 0 plane.
    return FSeries ? FSeries->StartZ() : 0;
}
int TSeriesPointer::MiddleDepth() const {
    return FSeries ? FSeries->MiddleZ() : 0;
}
int TSeriesPointer::EndDepth() const {
    return FSeries ? FSeries->EndZ() : 0;
}

void TSeriesPointer::ApplyPenAndBrush(TCanvas3D& canvas, TColor k) {
    // An invisible pen clears the pen style, so the figure has no outline; a pen left at clDefault
    // is drawn in the point colour k.
    if (FPen.Visible()) {
        if (FPen.Color() == clDefault)
            canvas.SelectPenWithColor(FPen, k);
        else
            canvas.SelectPen(FPen);
    } else
        canvas.Pen().SetStyle(cb::gfx::psClear);
    TColor b = FBrush.Color();
    // A default brush with solid style takes k; with any other style black is passed as the brush
    // colour, and k is still handed to AssignBrushColor.
    if (b == clDefault) b = FBrush.Style() == cb::gfx::bsSolid ? k : clBlack;
    canvas.AssignBrushColor(FBrush, b, k);
}

void TSeriesPointer::PrepareCanvas() {
    TSeriesChart* p = ParentPanel();
    // The brush's own colour stands in for the point colour, so a pen left at default is drawn in
    // the brush colour.
    if (p && p->Canvas()) ApplyPenAndBrush(*p->Canvas(), FBrush.Color());
}

void TSeriesPointer::DrawPointer(int x, int y, TColor k, TSeriesPointerStyle style) {
    TSeriesChart* p = ParentPanel();
    // Uses the pointer's stored half sizes and the chart's View3D flag; nothing is drawn without a
    // chart or a canvas.
    if (p && p->Canvas()) DrawShape(*p->Canvas(), p->View3D(), x, y, FSettings.HorizSize, FSettings.VertSize, k, style);
}

void TSeriesPointer::DrawShape(TCanvas3D& c, bool is3D, int x, int y, int h, int v, TColor k,
                               TSeriesPointerStyle style) {
    // h and v are half sizes: x 10 with h 4 gives left 6 and right 14. The +1 on right and bottom
    // in several calls below carries those edges one pixel further.
    const int left = x - h, right = x + h, top = y - v, bottom = y + v;
    const int z0 = StartDepth(), zm = MiddleDepth(), z1 = EndDepth();
    std::unique_ptr<TPlotBlend> blend;
    // For an orthogonal 3D box, the blend rectangle is widened right and raised by the depth, so
    // the box's side and top fall inside it: a depth z1 − z0 of 10 adds 10 to Right and takes 10
    // from Top.
    if (FSettings.Transparency > 0) {
        TRect r{left, top, right + 1, bottom + 1};
        if (style == psRectangle && is3D && FSettings.Draw3D && c.IsOrthogonal()) {
            r.Right += z1 - z0;
            r.Top -= z1 - z0;
        }
        blend = c.BeginTransparency(c.ProjectedBounds(r, z0), FSettings.Transparency);
    }
    // Flat polygons: projected at z0 in 3D.
    auto polygon = [&](std::initializer_list<TPoint> pts) {
        std::vector<TPoint> p(pts);
        if (is3D)
            for (TPoint& q : p) q = c.ProjectTPoint(q, z0);
        c.DrawPolygon(p);
    };
    // In 3D, lines also lie on the series' front plane z0.
    auto line = [&](int x0, int y0, int x1, int y1) {
        if (is3D)
            c.DrawLineAtDepth(x0, y0, x1, y1, z0);
        else
            c.DrawLine(x0, y0, x1, y1);
    };
    // Both strokes pass through the centre (x, y); the +1 ends make them reach bottom and right.
    auto cross = [&] {
        if (is3D) {
            c.DrawVerticalLineAtDepth(x, top, bottom + 1, z0);
            c.DrawHorizontalLineAtDepth(left, right + 1, y, z0);
        } else {
            c.DrawVerticalLine(x, top, bottom + 1);
            c.DrawHorizontalLine(left, right + 1, y);
        }
    };
    // The second diagonal ends at left − 1, mirroring the first one's right + 1, so both diagonals
    // span the same width.
    auto diagCross = [&] {
        line(left, top, right + 1, bottom + 1);
        line(right, top, left - 1, bottom + 1);
    };
    switch (style) {
    case psRectangle:
        // With Draw3D, a box from z0 to z1 shaded according to Dark3D; otherwise a flat rectangle,
        // at z0 in 3D or on screen in 2D.
        if (is3D && FSettings.Draw3D)
            c.DrawBox(left, right, top, bottom, z0, z1, FSettings.Dark3D);
        else if (is3D)
            c.DrawRectAtDepth({left, top, right + 1, bottom + 1}, z0);
        else
            c.DrawRect(left, top, right + 1, bottom + 1);
        break;
    case psCircle:
        // A true circle at the middle depth only on a full 3D canvas with Draw3D. It takes h as
        // its radius, so VertSize has no effect there; every other case draws an ellipse on the
        // bounding box.
        if (is3D && FSettings.Draw3D && c.IsFull3D())
            c.DrawCircleAtDepth(x, y, zm, h);
        else if (is3D)
            c.DrawEllipseAtDepth(left, top, right, bottom, z0);
        else
            c.DrawEllipse(left, top, right, bottom);
        break;
    case psTriangle:
        // With Draw3D a pyramid; psDownTriangle makes the same call with the two y values swapped.
        if (is3D && FSettings.Draw3D)
            c.DrawPyramid(true, left, y - v, right, y + v, z0, z1, FSettings.Dark3D);
        else
            polygon({{left, y + v}, {right, y + v}, {x, y - v}});
        break;
    case psDownTriangle:
        if (is3D && FSettings.Draw3D)
            c.DrawPyramid(true, left, y + v, right, y - v, z0, z1, FSettings.Dark3D);
        else
            polygon({{left, y - v}, {right, y - v}, {x, y + v}});
        break;
    case psCross:
        cross();
        break;
    case psDiagCross:
        diagCross();
        break;
    case psStar:
        cross();
        diagCross();
        break;
    case psDiamond:
        // The diamond is always flat, even when Draw3D is on.
        polygon({{left, y}, {x, top}, {right, y}, {x, bottom}});
        break;
    case psSmallDot:
        // One pixel in the canvas' current brush colour, not k; h and v play no part.
        if (is3D)
            c.PutPixelAtDepth(x, y, zm, c.Brush().Color());
        else
            c.PutPixel(x, y, c.Brush().Color());
        break;
    case psNothing:
        break;
    case psLeftTriangle:
        // The tip is at (left, y) and the base lies on the right edge; psRightTriangle mirrors
        // this.
        polygon({{left, y}, {right, bottom}, {right, top}});
        break;
    case psRightTriangle:
        polygon({{right, y}, {left, bottom}, {left, top}});
        break;
    }
    // The gradient is painted after the figure so that it lies over the brush fill; the blend ends
    // last, so the gradient falls inside the transparency too.
    if (FGradient->Visible()) fillGradient(c, is3D, x, y, h, v, k, style);
    if (blend) c.EndTransparency(std::move(blend));
}

void TSeriesPointer::fillGradient(TCanvas3D& c, bool is3D, int x, int y, int h, int v, TColor k,
                                  TSeriesPointerStyle style) {
    // The area is inset by the pen width at left and top: pen width 2 with x 10 and h 4 gives
    // g.Left 8 and g.Right 14.
    const int w = FPen.Visible() ? FPen.Width() : 0;
    TRect g{x - h + w, y - v + w, x + h, y + v};
    // The point's colour ends the gradient of this drawing only.
    TPlotGradient drawn;
    drawn.Assign(*FGradient);
    // Callouts set FOwnGradientColors, so their gradient keeps its own end colour; plain pointers
    // end theirs in the point colour k.
    if (!FOwnGradientColors) drawn.SetEndColor(k);
    const int z0 = StartDepth();
    // On a non-orthogonal 3D view the rectangle's front face is not axis-aligned on screen, so its
    // four projected corners are painted as a quad, with right and bottom inset by the pen as
    // well.
    if (style == psRectangle && is3D && !c.IsOrthogonal()) {
        g.Right -= w;
        g.Bottom -= w;
        TPoint q[4];
        c.ProjectRectCorners(g, z0, q);
        PaintGradientQuad(c, drawn, q);
        return;
    }
    // The other 3D cases project the rectangle at z0 and normalize it, so Left ≤ Right and Top ≤
    // Bottom before clipping.
    if (is3D) g = NormalizeRect(c.ProjectRect(g, z0));
    switch (style) {
    case psRectangle:
        c.ClipToRect(g);
        PaintGradient(c, drawn, g);
        c.RemoveClip();
        break;
    case psCircle:
        c.ClipToEllipse(g);
        PaintGradient(c, drawn, g);
        c.RemoveClip();
        break;
    case psTriangle:
    case psDownTriangle:
    case psLeftTriangle:
    case psRightTriangle: {
        // Up and down triangles that are drawn as pyramids in 3D get no gradient; left and right
        // triangles have no pyramid form, so they always get one.
        if ((style == psTriangle || style == psDownTriangle) && FSettings.Draw3D && is3D) break;
        // The vertices mirror DrawShape's polygons, taken from g: for g from 6 to 14, the tip xm
        // is 10.
        const int xm = (g.Left + g.Right) / 2, ym = (g.Top + g.Bottom) / 2;
        std::vector<TPoint> t;
        if (style == psTriangle)
            t = {{g.Left, g.Bottom}, {g.Right, g.Bottom}, {xm, g.Top}};
        else if (style == psDownTriangle)
            t = {{g.Left, g.Top}, {g.Right, g.Top}, {xm, g.Bottom}};
        else if (style == psLeftTriangle)
            t = {{g.Left, ym}, {g.Right, g.Bottom}, {g.Right, g.Top}};
        else
            t = {{g.Right, ym}, {g.Left, g.Bottom}, {g.Left, g.Top}};
        // The whole rectangle is painted through a triangular clip, so only the triangle shows;
        // removing the clip keeps later drawing unclipped.
        c.ClipToPolygon(t);
        PaintGradient(c, drawn, g);
        c.RemoveClip();
        break;
    }
    case psDiamond: {
        const int xm = (g.Left + g.Right) / 2, ym = (g.Top + g.Bottom) / 2;
        const TPoint d[4] = {{g.Left, ym}, {xm, g.Top}, {g.Right, ym}, {xm, g.Bottom}};
        // The diamond is painted as a quad from its four vertices instead of through a clip.
        PaintGradientQuad(c, drawn, d);
        break;
    }
    // Cross, diagonal cross, star, dot and nothing enclose no area and get no gradient.
    default:
        break;
    }
}

void TSeriesPointer::Assign(const TSeriesPointer& s) {
    // Assigning a pointer to itself returns at once and skips the repaint.
    if (this == &s) return;
    FSettings = s.FSettings;
    FGradient->Assign(*s.FGradient);
    FBrush.Assign(s.FBrush);
    FPen.Assign(s.FPen);
    // FSettings is copied directly rather than through store, so this call repaints for it.
    Changed();
}

// --- callout ---

TCallout::TCallout(TChartSeries* series) : TSeriesPointer(series), FArrow([this] { Changed(); }) {
    // Own gradient colours keep the point colour from replacing the callout's gradient end; the
    // black brush is set silently, while SetDraw3D goes through store.
    SetOwnGradientColors(true);
    WithoutChangeEvent(Brush(), [&] { Brush().SetColor(clBlack); });
    SetDraw3D(false);
}

// The arrow is drawn first, from m to a; DrawArrow takes m then a, with ArrowHeadSize for both of
// its size arguments.
void TCallout::DrawCallout(const TPoint& a, const TPoint& m, int z) {
    TSeriesChart* p = ParentPanel();
    if (!p || !p->Canvas()) return;
    TCanvas3D& c = *p->Canvas();
    const bool is3D = p->View3D();
    if (FArrow.Visible()) {
        c.Brush().SetStyle(cb::gfx::bsClear);
        PrepareCanvas();
        // Selected after PrepareCanvas, so the arrow line uses FArrow and not the pointer's pen.
        c.SelectPen(FArrow);
        if (FSettings.ArrowHead == ahNone) {
            if (is3D)
                c.DrawLineAtDepth(a.X, a.Y, m.X, m.Y, z);
            else
                c.DrawLine(a.X, a.Y, m.X, m.Y);
        } else
            c.DrawArrow(FSettings.ArrowHead == ahSolid, m, a, FSettings.ArrowHeadSize, FSettings.ArrowHeadSize, z);
    }
    // The figure is drawn only when there is no arrow head. Point a is projected at z first and
    // then drawn with is3D false, so the figure lies flat on screen at that point, with the brush
    // colour as k.
    if (FSettings.ArrowHead == ahNone && Visible()) {
        PrepareCanvas();
        const TPoint at = is3D ? c.ProjectTPoint(a, z) : a;
        DrawShape(c, false, at.X, at.Y, HorizSize(), VertSize(), GetBrushColor(), Style());
    }
}

void TCallout::Assign(const TSeriesPointer& source) {
    // From a plain pointer, only the base settings are copied and the callout keeps its own; the
    // base Assign runs last, so its Changed repaints after the callout fields are in.
    if (auto* s = dynamic_cast<const TCallout*>(&source)) {
        FSettings = s->FSettings;
        FArrow.Assign(s->FArrow);
    }
    TSeriesPointer::Assign(source);
}

}  // namespace cb::chart
