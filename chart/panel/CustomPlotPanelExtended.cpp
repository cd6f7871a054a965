/*
 * Adds to the base plot panel a gradient and a background picture that are made on first use, zoom
 * settings and state, and panning. The gradient and picture objects call SettingChanged through
 * their callbacks, and the setters here call it after each change. DrawPanelBackground draws the
 * shadow, then FillPanelRect with the gradient or a solid colour, then the picture and the frame.
 * paintEvent lets the base class paint with FPaintingBuffer set, and then draws the overlays and
 * the zoom rectangle straight on the widget.
 */
#include "chart/panel/CustomPlotPanelExtended.h"

#include "chart/canvas/Canvas3D.h"
#include "chart/canvas/StylePaint.h"
#include "chart/core/DrawDeadline.h"
#include "chart/core/PlotGeometry.h"
#include "chart/core/PropertyRanges.h"
#include "platform/gfx/Canvas.h"
#include "platform/rtl/Exception.h"
#include "platform/rtl/Strings.h"

#include <QPainter>

#include <sstream>

namespace cb::chart {

TCustomPlotPanelExtended::TCustomPlotPanelExtended(QWidget* parent) : TCustomPlotPanel(parent) {
    // FZoom is made here and never reset, so every member that dereferences it may rely on it
    // being non-null.
    FZoom = std::make_unique<TPlotZoom>();
}

TCustomPlotPanelExtended::~TCustomPlotPanelExtended() = default;

TPlotGradient& TCustomPlotPanelExtended::Gradient() {
    // The callback lets later edits to the gradient itself reach SettingChanged without going
    // through SetGradient.
    if (!FGradient) FGradient = std::make_unique<TPlotGradient>([this] { SettingChanged(); });
    return *FGradient;
}

void TCustomPlotPanelExtended::SetGradient(const TCustomPlotGradient* g) {
    // A null source frees the gradient. Passing the current object skips Assign, so it never
    // copies onto itself. SettingChanged runs in all three cases.
    if (!g)
        FGradient.reset();
    else if (g != FGradient.get())
        Gradient().Assign(*g);
    SettingChanged();
}

TBackImage& TCustomPlotPanelExtended::BackImage() {
    if (!FBackImage) FBackImage = std::make_unique<TBackImage>([this] { SettingChanged(); });
    return *FBackImage;
}

void TCustomPlotPanelExtended::SetBackImage(const TBackImage* image) {
    if (!image)
        FBackImage.reset();
    else if (image != FBackImage.get())
        BackImage().Assign(*image);
    SettingChanged();
}

void TCustomPlotPanelExtended::SetBackImageTransp(bool on) {
    // HasBackImage also requires a graphic; without one nothing changes and SettingChanged is not
    // called.
    if (!HasBackImage()) return;
    FBackImage->Graphic()->SetTransparent(on);
    SettingChanged();
}

void TCustomPlotPanelExtended::UndoZoom() {
    // The OnUndoZoom handler may destroy the panel, so self is checked before any member is
    // touched.
    const cb::desktop::TWidgetAlive<TCustomPlotPanelExtended> self(this);
    if (OnUndoZoom) OnUndoZoom(this);
    if (!self) return;
    Invalidate();
    FZoomed = false;
}

void TCustomPlotPanelExtended::leaveEvent(QEvent* e) {
    // Leaving the widget ends any pan drag, so it does not carry on when the pointer comes back.
    FPanning.Active = false;
    TCustomPlotPanel::leaveEvent(e);
}

void TCustomPlotPanelExtended::paintEvent(QPaintEvent* e) {
    // While the flag is set ZoomActive returns false, so the base paint keeps the zoom rectangle
    // out of the buffer; it is drawn afterwards over the shown picture.
    FPaintingBuffer = true;
    TCustomPlotPanel::paintEvent(e);
    FPaintingBuffer = false;
    if (!Canvas() || Printing()) return;
    QPainter painter(this);
    ToolkitCanvas().Attach(&painter);
    Canvas()->AttachCanvas(&ToolkitCanvas());
    DrawOverlays();
    if (FZoom->Active) DrawZoomRectangle();
    // The painter is detached before it goes out of scope at the end of the method.
    ToolkitCanvas().Attach(nullptr);
}

// --- background ---

void TCustomPlotPanelExtended::FillPanelRect(const TRect& r) {
    TCanvas3D* c = Canvas();
    if (!c) return;
    // Rotation is off so the fill stays flat in screen coordinates; it is turned back on at the
    // end.
    c->DisableRotation();
    if (FGradient && FGradient->Visible()) {
        PaintGradient(*c, *FGradient, r);
    } else if (!(Printing() && !PlotPanelOptions().PrintPanelBackground) && Color() != clNone) {
        c->Brush().SetStyle(cb::gfx::bsSolid);
        c->Brush().SetColor(Color());
        c->FillBackground(r);
    }
    c->EnableRotation();
}

void TCustomPlotPanelExtended::DrawPanelBackground(const TRect& bounds) {
    TCanvas3D* c = Canvas();
    if (!c) return;
    c->DisableRotation();
    TRect r = bounds;
    // With a shadow, the whole bounds get the parent's window colour, then the panel shrinks by
    // the shadow size. For example, bounds 0,0,200,100 with a 4×3 shadow leave a panel of
    // 0,0,196,97.
    if (Shadow().Size() > 0) {
        const TColor parentColor =
            parentWidget() ? cb::gfx::FromQColor(parentWidget()->palette().color(QPalette::Window)) : Color();
        c->Brush().SetStyle(cb::gfx::bsSolid);
        c->Brush().SetColor(parentColor);
        c->FillBackground(r);
        r.Right -= Shadow().HorizSize();
        r.Bottom -= Shadow().VertSize();
        PaintShadow(*c, Shadow(), r);
    }
    FillPanelRect(r);
    if (FBackImage && !FBackImage->Inside()) DrawBackImage(r, 0);
    DrawPanelFrame(r);
    c->EnableRotation();
}

void TCustomPlotPanelExtended::DrawBackImage(const TRect& rect, int z) {
    TCanvas3D* c = Canvas();
    if (!c || !HasBackImage()) return;
    const cb::gfx::TBitmap* g = FBackImage->Graphic();
    TRect r = rect;
    // When the view is orthogonal, drawing at a depth reduces to projecting the rectangle and
    // drawing it flat.
    const bool orthogonal = !View3D() || View3DOptions().Orthogonal();
    auto project = [&] {
        r = c->ProjectRect(r, z);
        if (!View3D()) ++r.Top;
    };
    // Stretch mode never clips: at z below 1 it draws into the rectangle as given, otherwise it
    // projects or draws at depth.
    if (FBackImage->Mode() == pbmStretch) {
        if (z < 1) {
            c->StretchGraphic(r, g);
        } else if (orthogonal) {
            project();
            c->StretchGraphic(r, g);
        } else {
            c->DrawPictureAtDepth(r, g, z);
        }
        return;
    }
    const bool clip = ClippingAllowed();
    // At a nonzero depth the clip is a box from 0 to Width3D; otherwise it is the rectangle. It is
    // removed at the end.
    if (clip) {
        if (z != 0)
            c->ClipToBox(r, 0, Width3D());
        else
            c->ClipToRect(r);
    }
    if (z > 0 && orthogonal) project();
    const int w = g->Width(), h = g->Height();
    if (FBackImage->Mode() == pbmTile) {
        // A zero-sized graphic is skipped, since a step of 0 would never end the loop. For
        // example, w=50 and a width of 120 place tiles at x=0, 50 and 100. Both loops stop once
        // DrawTimeIsUp.
        if (w > 0 && h > 0)
            for (int y = 0; y < r.Height() && !DrawTimeIsUp(); y += h)
                for (int x = 0; x < r.Width() && !DrawTimeIsUp(); x += w) {
                    if (z > 0 && !orthogonal)
                        c->DrawPictureAtDepth({r.Left + x, r.Top + y, r.Left + x + w, r.Top + y + h}, g, z);
                    else
                        c->DrawGraphic(r.Left + x, r.Top + y, g);
                }
    } else {
        // The area is filled first because a centred or placed picture may not cover it.
        FillPanelRect(r);
        TRect p;
        if (FBackImage->Mode() == pbmCustom) {
            p = {r.Left + FBackImage->Left(), r.Top + FBackImage->Top(), 0, 0};
            p.Right = p.Left + w;
            p.Bottom = p.Top + h;
        } else {
            p = r;
            // For example, w=100 and a width of 60 give dx=20, so p starts 20 pixels left of r and
            // the picture is centred. A smaller picture gives a negative dx and moves p inward.
            const int dx = (w - r.Width()) / 2, dy = (h - r.Height()) / 2;
            p.Left -= dx;
            p.Top -= dy;
            p.Right += dx;
            p.Bottom += dy;
        }
        if (z < 1 || orthogonal)
            c->DrawGraphic(p.Left, p.Top, g);
        else
            c->DrawPictureAtDepth(p, g, z);
    }
    if (clip) c->RemoveClip();
}

void TCustomPlotPanelExtended::DrawZoomRectangle() {
    TCanvas3D* c = Canvas();
    if (!c) return;
    const TColor b = ColorToRGB(PanelBackColor()) & 0xFFFFFF;
    // With pmNotXor, drawing colour pen^~b over background b yields ~(pen^~b^b) = pen in the low
    // 24 bits. The rectangle therefore shows in its own colour over the panel, and drawing it a
    // second time restores the pixels.
    const TColor inverse = 0xFFFFFF - b;
    if (FZoom->BrushIfAny()) {
        TPlotZoomBrush& brush = FZoom->Brush();
        SelectBrushOverBackground((ColorToRGB(brush.Color()) & 0xFFFFFF) ^ inverse, brush, b);
    } else {
        c->Brush().SetStyle(cb::gfx::bsClear);
    }
    TPlotZoomPen& pen = FZoom->Pen();
    c->SelectPenWithColor(pen, (ColorToRGB(pen.Color()) & 0xFFFFFF) ^ inverse);
    c->Pen().SetMode(cb::gfx::pmNotXor);
    if (!FZoom->BrushIfAny() || FZoom->Brush().Style() == cb::gfx::bsClear) c->SetBackgroundMode(1);
    c->DrawRect(FZoom->X0, FZoom->Y0, FZoom->X1, FZoom->Y1);
    // Pen mode goes back to copy so that later drawing is not XORed.
    c->Pen().SetMode(cb::gfx::pmCopy);
}

// --- stored properties ---

bool TCustomPlotPanelExtended::ReadLegacyProperty(const std::string& name, const std::string& value) {
    // "True" in any case, or "1", reads as true; every other value reads as false.
    auto boolean = [&] { return cb::rtl::SameText(value, "True") || value == "1"; };
    if (name == "AllowZoom") {
        FZoom->Allow = boolean();
        return true;
    }
    if (name == "AnimatedZoom") {
        FZoom->Animated = boolean();
        return true;
    }
    if (name == "AnimatedZoomSteps") {
        // The step count is clamped into kZoomStepsRange.
        FZoom->AnimatedSteps = kZoomStepsRange.Hold(cb::rtl::StrToInt(value));
        return true;
    }
    if (name == "PrintMargins") {
        std::istringstream in(value);
        int m[4];
        for (int& v : m)
            if (!(in >> v)) throw cb::rtl::Exception("Invalid PrintMargins value: " + value);
        SetPrintMargins({m[0], m[1], m[2], m[3]});
        return true;
    }
    return TCustomPlotPanel::ReadLegacyProperty(name, value);
}

std::string TCustomPlotPanelExtended::PrintMarginsText() const {
    const TRect& m = PrintMargins();
    if (m.Left == 15 && m.Top == 15 && m.Right == 15 && m.Bottom == 15) return {};
    // The order Left, Top, Right, Bottom matches what ReadLegacyProperty reads back.
    return std::to_string(m.Left) + " " + std::to_string(m.Top) + " " + std::to_string(m.Right) + " " +
           std::to_string(m.Bottom);
}

void TCustomPlotPanelExtended::Assign(const TCustomPlotPanelExtended& s) {
    if (this == &s) return;
    // A source without a picture or gradient frees ours.
    SetBackImage(s.FBackImage.get());
    SetGradient(s.FGradient.get());
    FAllowPanning = s.FAllowPanning;
    FZoom->Assign(*s.FZoom);
    TCustomPlotPanel::Assign(s);
}

}  // namespace cb::chart
