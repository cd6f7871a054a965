/*
 * Paints the editors' small buttons. TControlButton tracks whether the mouse is over it and
 * repaints on each change. ButtonThemeState turns the down, hover and enabled flags into a theme
 * state. DrawButtonFace draws one of three looks and returns the inner rectangle, which
 * DrawArrowGlyph or DrawCentredGlyph then fill, so a caller draws the face first and its content
 * into the returned rectangle.
 */
#include "grid/controls/ControlPaint.h"

#include "grid/draw/DrawUtils.h"
#include "grid/draw/FrameControls.h"
#include "platform/gfx/Bitmap.h"
#include "platform/gfx/Canvas.h"

#include <algorithm>

namespace cb::grid {

using namespace cb::gfx;

TControlButton::TControlButton(QWidget* parent) : QWidget(parent) {
    // The hover attribute makes hover changes repaint the widget; NoFocus keeps a click from
    // moving the keyboard focus onto the button.
    setAttribute(Qt::WA_Hover);
    setFocusPolicy(Qt::NoFocus);
}

void TControlButton::enterEvent(QEnterEvent*) {
    FMouseInside = true;
    update();
}

void TControlButton::leaveEvent(QEvent*) {
    FMouseInside = false;
    update();
}

TThemePartState ButtonThemeState(bool down, bool mouseInside, bool enabled) {
    // Disabled wins over pressed and pressed over hot, so a disabled button held down still draws
    // disabled.
    if (!enabled) return TThemePartState::Disabled;
    if (down) return TThemePartState::Pressed;
    return mouseInside ? TThemePartState::Hot : TThemePartState::Normal;
}

TRect DrawButtonFace(TCanvas& canvas, TRect r, TButtonLook look, TThemePart part, bool down, bool mouseInside,
                     bool enabled) {
    switch (look) {
    case TButtonLook::XP: {
        // The theme class follows the part: both spin parts share SPIN, and any part other than
        // push, combo or spin falls to SCROLLBAR.
        const char* cls = part == TThemePart::PushButton                               ? "BUTTON"
                          : part == TThemePart::ComboButton                            ? "COMBOBOX"
                          : part == TThemePart::SpinUp || part == TThemePart::SpinDown ? "SPIN"
                                                                                       : "SCROLLBAR";
        auto theme = OpenThemeData(cls);
        DrawThemeBackground(theme.get(), canvas, part, ButtonThemeState(down, mouseInside, enabled), r);
        return r;
    }
    case TButtonLook::Flat:
        canvas.Brush().SetColor(clBtnFace);
        // The brush fills the middle with the button face colour; the edge is one pixel wide, so
        // the content rectangle shrinks by one on each side.
        canvas.DrawEdge(r, down ? BDR_SUNKENOUTER : BDR_RAISEDINNER, BF_RECT | BF_MIDDLE);
        r.Left += 1;
        r.Top += 1;
        r.Right -= 1;
        r.Bottom -= 1;
        return r;
    case TButtonLook::Push:
        break;
    }
    // The Push look: a frame button with two pixels of frame cut from each side, so {0,0,20,18}
    // leaves {2,2,18,16}.
    DrawFrameButton(canvas, r, down, false);
    return TRect{r.Left + 2, r.Top + 2, r.Right - 2, r.Bottom - 2};
}

void DrawArrowGlyph(TCanvas& canvas, const TRect& r, int direction, bool enabled) {
    // direction: 0 left, 1 right, 2 up, 3 down
    int w = r.Right - r.Left, h = r.Bottom - r.Top;
    // The triangle's half-height is a third of the shorter side, at least 2: a 12 by 9 rectangle
    // gives size 3, and a left arrow has its tip at cx-1 and its base at cx+1 from cy-3 to cy+3.
    int size = std::max(2, std::min(w, h) / 3);
    int cx = r.Left + w / 2, cy = r.Top + h / 2;
    TPoint pts[3];
    switch (direction) {
    case 0:
        pts[0] = {cx - size / 2, cy};
        pts[1] = {cx + size / 2, cy - size};
        pts[2] = {cx + size / 2, cy + size};
        break;
    case 1:
        pts[0] = {cx + size / 2, cy};
        pts[1] = {cx - size / 2, cy - size};
        pts[2] = {cx - size / 2, cy + size};
        break;
    case 2:
        pts[0] = {cx, cy - size / 2 - 1};
        pts[1] = {cx - size, cy + size / 2};
        pts[2] = {cx + size, cy + size / 2};
        break;
    // Any direction other than 0, 1 or 2 draws down; the up and down tips sit one pixel further
    // out than size/2.
    default:
        pts[0] = {cx, cy + size / 2 + 1};
        pts[1] = {cx - size, cy - size / 2};
        pts[2] = {cx + size, cy - size / 2};
        break;
    }
    TColor c = enabled ? clBtnText : clGrayText;
    canvas.Pen().SetColor(c);
    canvas.Brush().SetColor(c);
    canvas.Polygon(pts, 3);
}

void DrawCentredGlyph(TCanvas& canvas, const TBitmap& glyph, const TRect& r, bool down) {
    if (glyph.Empty()) return;
    int gw = glyph.Width(), gh = glyph.Height();
    // Centred when the glyph is narrower than r, otherwise pinned to the left or top edge: a
    // 16-wide glyph in a 20-wide r starts 2 pixels in.
    int x = r.Left + (gw < r.Right - r.Left ? (r.Right - r.Left - gw) / 2 : 0);
    int y = r.Top + (gh < r.Bottom - r.Top ? (r.Bottom - r.Top - gh) / 2 : 0);
    if (down) {
        ++x;
        ++y;
    }
    // Pixels in the bitmap's transparent colour are not drawn, so the face shows through them.
    DrawBitmapTransparent(canvas, glyph, glyph.TransparentColor(), Bounds(x, y, gw, gh));
}

}  // namespace cb::grid
