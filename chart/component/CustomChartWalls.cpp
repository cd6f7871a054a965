// Walls of the chart: the room they take, which side walls stand in front
// of the series, and drawing them before and after the series.
#include "chart/canvas/PlotBlend.h"
#include "chart/canvas/PlotCanvas3D.h"
#include "chart/canvas/StylePaint.h"
#include "chart/component/CustomChart.h"
#include "chart/core/PlotGeometry.h"
#include "platform/gfx/Bitmap.h"

#include <cstdlib>

namespace cb::chart {

// Outside 3D, or with 3D walls off, every axis gets 0. The left, bottom and right axes map to
// their walls; every other axis (top, depth, custom) gets the back wall's size. A hidden wall
// gives 0: a hidden left wall of size 5 leaves the left axis at 0.
int TCustomChart::WallSizeOfAxis(const TChartAxis* axis) {
    if (!View3D() || !View3DWalls()) return 0;
    const TCustomChartWall* wall = &FWalls->Back();
    if (axis == &LeftAxis())
        wall = &FWalls->Left();
    else if (axis == &BottomAxis())
        wall = &FWalls->Bottom();
    else if (axis == &RightAxis())
        wall = &FWalls->Right();
    return wall->Visible() ? wall->Size() : 0;
}

void TCustomChart::ComputeChartArea() {
    TAxisPanel::ComputeChartArea();
    // Only orthogonal 3D changes the base rectangle, and the back wall's size counts only when an
    // active series uses axes.
    if (!View3D() || !View3DOptions().Orthogonal()) return;
    const int s = UsesAxesArea() ? FWalls->Back().Size() : 0;
    TRect& r = ChartRect();
    // Example: Width3D 15, back size 4, visible left wall size 3, angle 135: Left grows by 15 + 4
    // + 3 + 1 = 23 and Top by 4 plus the depth height. At 90 or less the same amount comes off the
    // right side instead.
    if (View3DOptions().OrthoAngle() > 90) {
        r.Left += std::abs(Width3D()) + s;
        if (FWalls->Left().Visible()) r.Left += FWalls->Left().Size() + 1;
    } else {
        r.Right -= std::abs(Width3D()) + s;
        if (FWalls->Right().Visible()) r.Right -= FWalls->Right().Size() + 1;
    }
    r.Top += s + std::abs(Height3D());
    NormalizeChartRect();
}

// The plane x seen from its back: P0 top front, P1 bottom front, P2 bottom
// back. Projected with the current 3D options, whenever it is asked.
bool TCustomChart::SidePlaneCulled(int x) {
    // An unbuffered canvas on a 1 x 1 bitmap supplies the projection only; whatever it draws is
    // thrown away.
    TPlotCanvas3D c;
    c.SetBuffered(false);
    cb::gfx::TBitmap scratch(1, 1);
    const TRect bounds = ChartBounds();
    c.BeginDraw(&scratch.Canvas(), &View3DOptions(), Color(), View3D(), bounds);
    c.SetProjectionCenter(Width3D(), bounds, ChartRect());
    const TRect& r = ChartRect();
    const int bottom = r.Bottom + WallSizeOfAxis(&BottomAxis());
    const TPoint p0 = c.ProjectToPoint(x, r.Top, 0);
    const TPoint p1 = c.ProjectToPoint(x, bottom, 0);
    const TPoint p2 = c.ProjectToPoint(x, bottom, FWalls->Back().Size() + Width3D());
    // The z part of the cross product of P0 - P1 and P2 - P1; the 64-bit products keep large
    // projected coordinates from overflowing int. Negative means the three points turn the way of
    // a plane seen from its back.
    const long long cross = (long long)(p0.X - p1.X) * (p2.Y - p1.Y) - (long long)(p2.X - p1.X) * (p0.Y - p1.Y);
    return cross < 0;
}

bool TCustomChart::RightWallFacesAway() {
    // The same winding is tested at both edges, and the two side walls face opposite ways, so the
    // result is negated for the right wall and not for the left.
    return !SidePlaneCulled(ChartRect().Right);
}

bool TCustomChart::LeftWallFacesAway() {
    return SidePlaneCulled(ChartRect().Left);
}

void TCustomChart::DrawWallBrush(TCustomChartWall& wall) {
    TCanvas3D& c = *Canvas();
    c.SelectPen(wall.Pen());
    // A transparent wall keeps only its pen, with a clear brush.
    if (wall.Transparent())
        c.Brush().SetStyle(cb::gfx::bsClear);
    else
        SelectBrushOverBackground(wall.Color(), wall.Brush(), wall.Brush().Color());
}

namespace {
// Transparency and gradient of a wall over its projected outline.
struct TWallFill {  // local: one wall's drawing
    std::unique_ptr<TPlotBlend> Blend;
    // A transparent wall gets neither effect. A positive transparency opens a blend over the
    // outline's bounds that End closes; a visible gradient is painted into the quad and the brush
    // cleared, so the shape drawn next adds only its outline.
    void Begin(TCanvas3D& c, TCustomChartWall& wall, const TPoint pts[4]) {
        if (wall.Transparent()) return;
        if (wall.Transparency() > 0) Blend = c.BeginTransparency(PolygonBounds(pts, 4), wall.Transparency());
        if (wall.GradientIfAny() && wall.GradientIfAny()->Visible()) {
            PaintGradientQuad(static_cast<TPlotCanvas&>(c), wall.Gradient(), pts);
            c.Brush().SetStyle(cb::gfx::bsClear);
        }
    }
    void End(TCanvas3D& c) {
        if (Blend) c.EndTransparency(std::move(Blend));
    }
};

// The last argument of DrawBox: true only with Dark3D on, a brush that fills and no image in the
// wall's brush.
bool Darkens(const TCustomChartWall& w, const TCanvas3D& c) {
    return w.Dark3D() && const_cast<TCanvas3D&>(c).Brush().Style() != cb::gfx::bsClear &&
           !const_cast<TCustomChartWall&>(w).Brush().HasImage();
}
}  // namespace

void TCustomChart::DrawRightOrLeftWall(bool right) {
    TCanvas3D& c = *Canvas();
    TCustomChartWall& wall = right ? static_cast<TCustomChartWall&>(FWalls->Right()) : FWalls->Left();
    const TRect& r = ChartRect();
    // The outline runs from the top down to the bottom edge extended by the bottom wall's size,
    // and from depth 0 to Width3D.
    const int x = right ? r.Right : r.Left;
    const int bottom = r.Bottom + WallSizeOfAxis(&BottomAxis());
    const int w3 = Width3D();
    DrawWallBrush(wall);
    TPoint pts[4] = {c.ProjectToPoint(x, r.Top, 0), c.ProjectToPoint(x, r.Top, w3), c.ProjectToPoint(x, bottom, w3),
                     c.ProjectToPoint(x, bottom, 0)};
    TWallFill fill;
    fill.Begin(c, wall, pts);
    // Size 0 or less draws a plane at x one pixel deeper than Width3D. A thick right wall grows
    // rightward from the edge and also reaches through a visible back wall's thickness; a thick
    // left wall grows leftward.
    if (wall.Size() <= 0) {
        c.DrawRectAtX(x, r.Top, bottom, 0, w3 + 1);
    } else if (right) {
        const int back = FWalls->Back().Visible() ? FWalls->Back().Size() : 0;
        c.DrawBox(x, x + wall.Size(), r.Top, bottom, 0, w3 + back, Darkens(wall, c));
    } else {
        c.DrawBox(x - wall.Size(), x, r.Top, bottom, 0, w3, Darkens(wall, c));
    }
    fill.End(c);
}

void TCustomChart::DrawBackWall() {
    TCanvas3D& c = *Canvas();
    TChartBackWall& wall = FWalls->Back();
    const TRect& cr = ChartRect();
    DrawWallBrush(wall);
    std::unique_ptr<TPlotBlend> blend;
    const bool gradient = !wall.Transparent() && wall.GradientIfAny() && wall.GradientIfAny()->Visible();
    const int w3 = Width3D();
    if (!View3D()) {
        // The 2D wall is the chart rectangle widened by one pixel right and bottom.
        const TRect r{cr.Left, cr.Top, cr.Right + 1, cr.Bottom + 1};
        if (wall.Transparency() > 0 && !wall.Transparent()) blend = c.BeginTransparency(r, wall.Transparency());
        if (gradient) {
            PaintGradient(c, wall.Gradient(), r);
            c.Brush().SetStyle(cb::gfx::bsClear);
        }
        c.DrawRectangle(r);
    } else {
        TRect r = cr;
        // A thick back wall reaches left over the left wall's size and down over the bottom
        // wall's, so its corners meet theirs.
        if (wall.Size() >= 1) {
            r.Left -= WallSizeOfAxis(&LeftAxis());
            r.Bottom += WallSizeOfAxis(&BottomAxis());
        }
        if (wall.Transparency() > 0 && !wall.Transparent())
            blend = c.BeginTransparency(c.ProjectedBounds(r, w3), wall.Transparency());
        if (gradient) {
            // Orthogonal views fill the projected rectangle; a full 3D canvas fills at the wall's
            // depth, which is reset to 0 afterwards; other views fill the projected quad. Only a
            // canvas that is not full 3D clears the brush afterwards.
            if (View3DOptions().Orthogonal()) {
                PaintGradient(c, wall.Gradient(), NormalizeRect(c.ProjectRect(r, w3)));
            } else if (c.IsFull3D()) {
                c.SetGradientDepth(unsigned(std::max(w3, 0)));
                PaintGradient(c, wall.Gradient(), r);
                c.SetGradientDepth(0);
            } else {
                TPoint pts[4];
                c.ProjectRectCorners(r, w3, pts);
                PaintGradientQuad(static_cast<TPlotCanvas&>(c), wall.Gradient(), pts);
            }
            if (!c.IsFull3D()) c.Brush().SetStyle(cb::gfx::bsClear);
        }
        // The box's depth starts at Width3D and extends Size further in its sign: Width3D -10 with
        // size 4 spans -10 to -14.
        if (wall.Size() < 1)
            c.DrawRectAtDepth(r, w3);
        else
            c.DrawBoxRect(r, w3, w3 + (w3 < 0 ? -wall.Size() : wall.Size()), Darkens(wall, c));
    }
    if (BackImageInside()) {
        TRect r = cr;
        // The back image is drawn inside the blend, moved one pixel when a pen frames the wall.
        if (wall.Pen().Visible()) cb::gfx::OffsetRect(r, 1, 1);
        DrawBackImage(r, w3);
    }
    if (blend) c.EndTransparency(std::move(blend));
}

void TCustomChart::DrawWalls() {
    if (!UsesAxesArea() || !Canvas()) return;
    TCanvas3D& c = *Canvas();
    const bool walls3D = View3D() && View3DWalls();
    // Walls behind the series go first: the right wall when it doesn't face away, the back wall
    // when its plane doesn't face the viewer, then in 3D the left and bottom walls. Walls facing
    // away are left to DrawFrontWalls.
    if (walls3D && FWalls->Right().Visible() && !RightWallFacesAway()) DrawRightOrLeftWall(true);
    if (View3DWalls() && FWalls->Back().Visible() && !DepthPlaneFacesViewer(Width3D())) DrawBackWall();
    if (!walls3D) return;
    if (FWalls->Left().Visible() && !LeftWallFacesAway()) DrawRightOrLeftWall(false);
    if (FWalls->Bottom().Visible()) {
        TChartWall& wall = FWalls->Bottom();
        const TRect& r = ChartRect();
        // A full 3D canvas puts the bottom wall one pixel lower.
        const int y = r.Bottom + (c.IsFull3D() ? 1 : 0);
        int left = r.Left;
        // The bottom wall extends under a visible left wall's thickness unless that wall
        // auto-hides while not facing away.
        if (FWalls->Left().Visible() && (!FWalls->Left().AutoHide() || LeftWallFacesAway()))
            left -= WallSizeOfAxis(&LeftAxis());
        const int w3 = Width3D();
        DrawWallBrush(wall);
        TPoint pts[4] = {c.ProjectToPoint(left, y, 0), c.ProjectToPoint(r.Right, y, 0),
                         c.ProjectToPoint(r.Right, y, w3), c.ProjectToPoint(left, y, w3)};
        TWallFill fill;
        fill.Begin(c, wall, pts);
        if (wall.Size() < 1)
            c.DrawRectAtY(left, y, r.Right, 0, w3);
        else
            c.DrawBox(left, r.Right, y, y + wall.Size(), 0, w3, Darkens(wall, c));
        fill.End(c);
    }
    // With the front depth plane facing the viewer, the top and bottom axes are drawn again here,
    // after the walls.
    if (DepthPlaneFacesViewer(0)) {
        if (TopAxis().IsShown()) TopAxis().Draw();
        if (BottomAxis().IsShown()) BottomAxis().Draw();
    }
}

void TCustomChart::DrawFrontWalls() {
    if (!UsesAxesArea() || !View3D() || !View3DWalls() || !Canvas()) return;
    auto drawSide = [&](bool right) {
        TCustomChartWall& wall = right ? static_cast<TCustomChartWall&>(FWalls->Right()) : FWalls->Left();
        // A side wall is drawn over the series only when it faces away and doesn't auto-hide; its
        // axis is then redrawn with HideBackGrid set for that one call.
        if (!wall.Visible() || wall.AutoHide()) return;
        if (!(right ? RightWallFacesAway() : LeftWallFacesAway())) return;
        DrawRightOrLeftWall(right);
        TChartAxis& axis = right ? RightAxis() : LeftAxis();
        if (axis.IsShown()) {
            axis.HideBackGrid = true;
            axis.Draw(false);
            axis.HideBackGrid = false;
        }
    };
    drawSide(true);
    drawSide(false);
    TChartBackWall& back = FWalls->Back();
    // The back wall is drawn over the series when its plane faces the viewer; the top and bottom
    // grids go first, with HideSideGrid set only for that call.
    if (back.Visible() && !back.AutoHide() && DepthPlaneFacesViewer(Width3D())) {
        for (TChartAxis* axis : {&TopAxis(), &BottomAxis()})
            if (axis->IsShown()) {
                axis->HideSideGrid = true;
                axis->DrawGrid(int(axis->TickPositions().size()));
                axis->HideSideGrid = false;
            }
        DrawBackWall();
    }
}

TColor TCustomChart::BackWallColor() {
    // The wall's colour even when it is transparent, unlike PanelBackColor.
    return Walls().Back().Color();
}

}  // namespace cb::chart
