/*
 * Implements the brush-and-pen base, the framed shape and the positioned shape. The brush, pen and
 * font, and the gradient and shadow once made, report each change through RepaintParent, which
 * invalidates the parent panel when there is one. Shadow and gradient are made on first read and
 * freed by passing nullptr to their setters. DrawBoxOn works in a fixed order: it opens the
 * shape's transparency blend, draws the shadow, then the gradient or brush fill, then the outline
 * and bevel, and closes the blend last, so every part is drawn inside it.
 */
#include "chart/panel/PlotShape.h"

#include "chart/canvas/Canvas3D.h"
#include "chart/canvas/PlotBlend.h"
#include "chart/canvas/StylePaint.h"
#include "chart/core/PlotGeometry.h"
#include "chart/core/PropertyRanges.h"
#include "chart/panel/CustomPlotPanel.h"
#include "platform/rtl/Strings.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstdint>

namespace cb::chart {

// --- brush and pen ---

TPlotCustomShapeBrushPen::TPlotCustomShapeBrushPen(TCustomPlotPanel* panel) : FParent(panel) {
    // Brush and pen are owned here and their change callbacks capture this, so any edit to them
    // invalidates the parent panel.
    FBrush = std::make_unique<TChartBrush>([this] { RepaintParent(); });
    FPen = std::make_unique<TChartPen>([this] { RepaintParent(); });
}

TPlotCustomShapeBrushPen::~TPlotCustomShapeBrushPen() = default;

void TPlotCustomShapeBrushPen::RepaintParent() {
    if (FParent) FParent->Invalidate();
}

void TPlotCustomShapeBrushPen::SetVisible(bool on) {
    Store(FVisible, on);
}

void TPlotCustomShapeBrushPen::Assign(const TPlotCustomShapeBrushPen& s) {
    if (this == &s) return;
    FBrush->Assign(*s.FBrush);
    FPen->Assign(*s.FPen);
    // Visibility is copied directly, so a change to it alone causes no repaint here.
    FVisible = s.FVisible;
}

// --- shape ---

TPlotCustomShape::TPlotCustomShape(TCustomPlotPanel* panel) : TPlotCustomShapeBrushPen(panel) {
    FFont = std::make_unique<TPlotFont>([this] { RepaintParent(); });
}

TPlotCustomShape::~TPlotCustomShape() = default;

std::unique_ptr<TPlotGradient> TPlotCustomShape::CreateGradient() const {
    return std::make_unique<TPlotGradient>();
}

// Called only by Shadow(), on a freshly made shadow; a subclass overrides it to give its boxes
// other shadow defaults.
void TPlotCustomShape::ApplyShadowDefaults(TPlotShadow& s) {
    s.SetColor(clBlack);
    s.SetSize(3);
    s.SetDefaultColor(clBlack);
    s.SetDefaultSize(3);
}

TPlotShadow& TPlotCustomShape::Shadow() {
    if (!FShadow) {
        FShadow = std::make_unique<TPlotShadow>();
        ApplyShadowDefaults(*FShadow);
        FShadow->OnChange = [this] { RepaintParent(); };
    }
    return *FShadow;
}

void TPlotCustomShape::SetShadow(const TPlotShadow* s) {
    if (!s) {
        FShadow.reset();
        RepaintParent();
    } else if (s != FShadow.get()) {
        // Shadow() makes the shadow with its defaults before the copy overwrites them.
        Shadow().Assign(*s);
        RepaintParent();
    }
}

TPlotGradient& TPlotCustomShape::Gradient() {
    if (!FGradient) {
        // Virtual, so a subclass can supply a gradient of its own kind; the change hook is
        // attached only once, when it is made.
        FGradient = CreateGradient();
        FGradient->OnChange = [this] { RepaintParent(); };
    }
    return *FGradient;
}

void TPlotCustomShape::SetGradient(const TCustomPlotGradient* g) {
    if (!g) {
        FGradient.reset();
        RepaintParent();
    } else if (g != FGradient.get()) {
        Gradient().Assign(*g);
        RepaintParent();
    }
}

void TPlotCustomShape::SetTransparency(int v) {
    // Out-of-range values are held, not refused: 150 becomes 100 and -5 becomes 0.
    Store(FSettings.Transparency, std::clamp(v, 0, 100));
}

void TPlotCustomShape::Assign(const TPlotCustomShape& s) {
    if (this == &s) return;
    // Settings are copied without a repaint; the gradient and shadow setters that follow repaint,
    // and a source without a gradient or shadow frees this shape's own.
    FSettings = s.FSettings;
    FFont->Assign(*s.FFont);
    SetGradient(s.FGradient.get());
    SetShadow(s.FShadow.get());
    TPlotCustomShapeBrushPen::Assign(s);
}

// Both names make the shadow if it is missing; any other name returns false.
bool TPlotCustomShape::ReadLegacyProperty(const std::string& name, const std::string& value) {
    if (name == "ShadowColor") {
        Shadow().SetColor(cb::gfx::StringToColor(value));
        return true;
    }
    if (name == "ShadowSize") {
        Shadow().SetSize(int(cb::rtl::StrToInt(value)));
        return true;
    }
    return false;
}

std::array<TPoint, 4> TPlotCustomShape::RotatedCorners(const TRect& r, double angle) {
    // The sum is taken in 64 bits so Left + Right cannot overflow int before halving.
    const int mx = int((std::int64_t(r.Left) + r.Right) / 2);
    const int my = int((std::int64_t(r.Top) + r.Bottom) / 2);
    const double a = angle * M_PI / 180;
    const double c = std::cos(a), s = std::sin(a);
    // For r = (0,0,10,10) and 90 degrees, c = 0 and s = 1, so the top-left corner (dx = dy = -5)
    // lands at (0,10).
    const TPoint corners[4] = {{r.Left, r.Top}, {r.Right, r.Top}, {r.Right, r.Bottom}, {r.Left, r.Bottom}};
    // A turned corner beyond int (or no number, for an angle that is none)
    // stays at the nearest end.
    const auto held = [](double v, int m) {
        const double p = std::nearbyint(v) + m;
        return !(p >= INT_MIN) ? INT_MIN : p > INT_MAX ? INT_MAX : int(p);
    };
    std::array<TPoint, 4> out;
    for (int i = 0; i < 4; ++i) {
        const double dx = double(corners[i].X) - mx, dy = double(corners[i].Y) - my;
        out[i] = {held(dx * c + dy * s, mx), held(-dx * s + dy * c, my)};
    }
    return out;
}

void TPlotCustomShape::DrawBox(const TRect& r, double angle, int z) {
    if (TCustomPlotPanel* p = ParentPanel(); p && p->Canvas()) DrawBoxOn(*p->Canvas(), r, angle, z);
}

void TPlotCustomShape::DrawOutline(TCanvas3D& c, const TRect& r, double angle, int z) {
    // Only a positive angle turns the outline; zero or a negative angle draws the box unturned.
    if (angle > 0) {
        const auto pts = RotatedCorners(r, angle);
        c.DrawPolygon(pts);
    } else if (c.IsFull3D()) {
        c.DrawRectAtDepth(r, z);
    } else if (FSettings.ShapeStyle == fosRectangle) {
        c.DrawRectangle(r);
    } else {
        c.DrawRoundedRectangle(r, 16, 16);
    }
}

void TPlotCustomShape::DrawShadow(TCanvas3D& c, const TRect& r, double angle, int z) {
    // The canvas shadow painter runs only for an unturned rectangle; outside full 3D, rotation is
    // switched off around it and switched back on afterwards.
    if (angle == 0 && FSettings.ShapeStyle == fosRectangle) {
        const bool full = c.IsFull3D();
        if (!full) c.DisableRotation();
        PaintShadow(c, *FShadow, r, z);
        if (!full) c.EnableRotation();
    }
    // The offset outline shadow below is drawn only when the shape itself is partly transparent.
    if (FSettings.Transparency <= 0) return;
    int h = FShadow->HorizSize(), v = FShadow->VertSize();
    // With a visible pen, the offset grows by its held width: a shadow size of 3 and a pen width
    // of 2 move the shadow by 5.
    if (std::max(h, v) > 0 && Pen().Visible()) {
        h += kPenWidthRange.Hold(Pen().Width());
        v += kPenWidthRange.Hold(Pen().Width());
    }
    // A clear pen and a solid brush make the offset copy a flat fill in the shadow's colour.
    c.Pen().SetStyle(cb::gfx::psClear);
    c.Brush().SetStyle(cb::gfx::bsSolid);
    c.Brush().SetColor(FShadow->Color());
    const TRect moved{r.Left + h, r.Top + v, r.Right + h, r.Bottom + v};
    std::unique_ptr<TPlotBlend> blend;
    if (FShadow->Transparency() > 0) blend = c.BeginTransparency(moved, FShadow->Transparency());
    DrawOutline(c, moved, angle, z);
    if (blend) c.EndTransparency(std::move(blend));
}

void TPlotCustomShape::DrawBoxOn(TCanvas3D& c, const TRect& box, double angle, int z) {
    // A transparent shape draws nothing at all, not even its shadow.
    if (FSettings.Transparent) return;
    // Held to the chart's coordinates: a box beyond them shows the same on
    // any canvas, and the shadow and bevel can add to its sides.
    const TRect r{kCoordinateRange.Hold(box.Left), kCoordinateRange.Hold(box.Top), kCoordinateRange.Hold(box.Right),
                  kCoordinateRange.Hold(box.Bottom)};
    const bool rotated = angle > 0;
    std::unique_ptr<TPlotBlend> blend;
    // For any nonzero angle, the blend covers the bounds of the turned corners.
    if (FSettings.Transparency > 0) {
        TRect area = r;
        if (angle != 0) {
            const auto pts = RotatedCorners(r, angle);
            area = PolygonBounds(pts.data(), 4);
        }
        blend = c.BeginTransparency(area, FSettings.Transparency);
    }
    // A shadow is drawn only when it exists, has a nonzero size and the brush fills.
    if (FShadow && FShadow->Size() != 0 && Brush().Style() != cb::gfx::bsClear) DrawShadow(c, r, angle, z);
    bool clearAfter = false;
    if (FGradient && FGradient->Visible()) {
        if (!rotated) {
            if (c.IsFull3D()) {
                // The depth is never negative, and it is reset to 0 afterwards so later gradients
                // on this canvas are flat.
                c.SetGradientDepth(unsigned(std::max(z, 0)));
                PaintGradient(c, *FGradient, r);
                c.SetGradientDepth(0);
            } else {
                PaintGradient(c, *FGradient, r, FSettings.ShapeStyle == fosRoundRectangle ? 16 : 0);
            }
        } else {
            const auto pts = RotatedCorners(r, angle);
            if (c.IsFull3D())
                PaintGradientQuad(c, *FGradient, pts.data(), z);
            else
                PaintGradientQuad(static_cast<TPlotCanvas&>(c), *FGradient, pts.data());
        }
        clearAfter = true;
    } else {
        c.AssignBrush(Brush(), FSettings.Color);
    }
    // After a gradient the brush is cleared, so the outline draws only the pen and does not paint
    // over the gradient.
    if (clearAfter) c.Brush().SetStyle(cb::gfx::bsClear);
    c.SelectPen(Pen());
    DrawOutline(c, r, angle, z);
    // A bevel is drawn only on an unturned box. bcLowered passes the shadow colour first and the
    // highlight second, bcRaised the reverse, and bcSpace the highlight for both.
    if (angle == 0 && FSettings.Bevel != bcNone) {
        const TColor hi = clBtnHighlight, lo = clBtnShadow;
        TRect inner = r;
        c.DrawBevelFrame(inner, FSettings.Bevel == bcLowered ? lo : hi, FSettings.Bevel == bcRaised ? lo : hi,
                         kBevelWidthRange.Hold(FSettings.BevelWidth));
    }
    if (blend) c.EndTransparency(std::move(blend));
}

// --- positioned shape ---

void TPlotCustomShapePosition::SetLeft(int v) {
    // Moving Left keeps the width. Bounds with Left 10 and Right 60, set to 20, give Right 70.
    // CustomPosition is switched on even when the value is unchanged.
    v = kCoordinateRange.Hold(v);
    SetCustomPosition(true);
    TRect& b = Bounds();
    if (b.Left != v) {
        b.Right += v - b.Left;
        b.Left = v;
        RepaintParent();
    }
}

void TPlotCustomShapePosition::SetTop(int v) {
    v = kCoordinateRange.Hold(v);
    SetCustomPosition(true);
    TRect& b = Bounds();
    if (b.Top != v) {
        b.Bottom += v - b.Top;
        b.Top = v;
        RepaintParent();
    }
}

void TPlotCustomShapePosition::Assign(const TPlotCustomShapePosition& s) {
    if (this == &s) return;
    FCustomPosition = s.FCustomPosition;
    // Positions are copied only from a custom-positioned source; otherwise this box keeps its own
    // bounds.
    if (FCustomPosition) {
        SetLeft(s.Left());
        SetTop(s.Top());
    }
    TPlotCustomShape::Assign(s);
}

}  // namespace cb::chart
