/*
 * Paints a borderless tool-tip window holding one line of caption text: a frame, a button-face
 * fill, a raised bevel unless Flat is set, then the caption centred and cut short with an
 * ellipsis.
 */
#include "grid/draw/PopupButton.h"

#include "platform/gfx/Canvas.h"

#include <QPainter>

namespace cb::grid {

TPopupButton::TPopupButton(QWidget* owner) : QWidget(owner, Qt::ToolTip | Qt::FramelessWindowHint) {
    // Disabled and hidden at creation, so the window takes no input and appears only once its
    // owner shows it.
    setEnabled(false);
    hide();
}

void TPopupButton::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    cb::gfx::TCanvas canvas(&painter);
    // The window's border, then the client rectangle inside it.
    TRect r{0, 0, width(), height()};
    canvas.Brush().SetColor(cb::gfx::clWindowFrame);
    canvas.FrameRect(r);
    r = {r.Left + 1, r.Top + 1, r.Right - 1, r.Bottom - 1};
    canvas.Brush().SetColor(cb::gfx::clBtnFace);
    canvas.FillRect(r);
    // The bevel lies one pixel inside the frame: white along the left and top, gray along the
    // right and bottom.
    if (!Flat) {
        canvas.Pen().SetColor(cb::gfx::clWhite);
        canvas.MoveTo(r.Left, r.Bottom - 1);
        canvas.LineTo(r.Left, r.Top);
        canvas.LineTo(r.Right - 1, r.Top);
        canvas.Pen().SetColor(cb::gfx::clGray);
        canvas.LineTo(r.Right - 1, r.Bottom - 1);
        canvas.LineTo(r.Left, r.Bottom - 1);
    }
    canvas.SetBkMode(cb::gfx::TRANSPARENT);
    canvas.DrawText(Caption, r,
                    cb::gfx::DT_CENTER | cb::gfx::DT_VCENTER | cb::gfx::DT_SINGLELINE | cb::gfx::DT_END_ELLIPSIS);
}

}  // namespace cb::grid
