// The mark-up hint window.
#include "grid/markup/HTMLHintWindow.h"

#include <QGuiApplication>
#include <QPainter>
#include <QScreen>

#include <algorithm>

namespace cb::grid {

using namespace cb::gfx;

THTMLHintWindow::THTMLHintWindow(QWidget* parent)
    : QWidget(parent, Qt::ToolTip | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint) {
    // Showing the pop-up does not make it the active window, so it does not activate itself over
    // the grid's window.
    setAttribute(Qt::WA_ShowWithoutActivating);
    FFont.SetName("Tahoma");
    FFont.SetSize(8);
}

THTMLHintWindow::~THTMLHintWindow() = default;

// Measuring and painting both start from these settings, so the text is laid out with the same
// word wrap and link look in both.
THTMLRenderInput THTMLHintWindow::renderInput() const {
    THTMLRenderInput in;
    in.Point = {0, 0};
    in.HoverLink = 0;
    in.ShadowOffset = 1;
    in.BlinkPhase = false;
    in.LinkColor = clBlue;
    in.ShadowColor = clGray;
    in.WordWrap = true;
    return in;
}

TRect THTMLHintWindow::CalcHintRect(int maxWidth, const std::string& hint) {
    TCanvas canvas;
    canvas.Font().Assign(FFont);
    THTMLRenderInput in = renderInput();
    // A zero height with MeasureOnly makes RenderHTML report the laid-out size in out.Width and
    // out.Height.
    in.Rect = {0, 0, maxWidth, 0};
    in.MeasureOnly = true;
    THTMLRenderResult out;
    RenderHTML(canvas, hint, in, out);
    return {0, 0, out.Width, out.Height};
}

TRect THTMLHintWindow::PlaceHint(const TRect& rect, int w, int h, const TRect& screen) {
    // Worked out in 64 bits: a corner at the ends of an int moves inside.
    constexpr long long kMaxSide = 1 << 24;
    // The text gets 16 pixels of width and 4 of height as padding.
    const long long width = std::clamp<long long>(w, 0, kMaxSide) + 16;
    const long long height = std::clamp<long long>(h, 0, kMaxSide) + 4;
    long long left = rect.Left, top = rect.Top;
    // For example, with the screen's right edge at 1920, Left 1800 and w 200, the width is 216 and
    // left becomes 1920 - 216 - 2 = 1702. The left edge is checked after the right, so a window
    // wider than the screen sticks to the screen's left edge.
    if (left + width > screen.Right) left = screen.Right - width - 2;
    if (left < screen.Left) left = screen.Left;
    if (top + height > screen.Bottom) top = screen.Bottom - height - 2;
    if (top < screen.Top) top = screen.Top;
    return {int(left), int(top), int(left + width), int(top + height)};
}

void THTMLHintWindow::SetColor(TColor color) {
    // An unchanged colour does not cause a repaint.
    if (color == FColor) return;
    FColor = color;
    update();
}

void THTMLHintWindow::SetCaption(const std::string& text) {
    if (text == FCaption) return;
    FCaption = text;
    update();
}

void THTMLHintWindow::ActivateHint(const TRect& rect, const std::string& hint, int maxWidth) {
    SetCaption(hint);
    // A zero or negative width becomes 1, and anything wider becomes kMaxHintWidth.
    maxWidth = std::clamp(maxWidth, 1, kMaxHintWidth);
    const TRect m = CalcHintRect(maxWidth, hint);
    // A word longer than the width is cut at its edge.
    FTextWidth = std::min(m.Right, maxWidth);
    FTextHeight = m.Bottom;
    // The screen under the hint's top-left is used, then the primary screen. With no screen at
    // all, a large fixed area still lets PlaceHint work.
    QScreen* screen = QGuiApplication::screenAt(QPoint(rect.Left, rect.Top));
    if (!screen) screen = QGuiApplication::primaryScreen();
    TRect area{0, 0, 1 << 20, 1 << 20};
    if (screen) {
        const QRect g = screen->geometry();
        area = {g.left(), g.top(), g.left() + g.width(), g.top() + g.height()};
    }
    const TRect r = PlaceHint(rect, FTextWidth, FTextHeight, area);
    setGeometry(r.Left, r.Top, r.Right - r.Left, r.Bottom - r.Top);
    show();
    update();
}

void THTMLHintWindow::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    TCanvas canvas(&painter);
    const int w = width(), h = height();
    canvas.Brush().SetColor(FColor);
    canvas.FillRect({0, 0, w, h});
    // The light pen draws the left and top edges and the dark pen the bottom and right edges,
    // giving a raised border.
    canvas.Pen().SetColor(cl3DLight);
    canvas.MoveTo(0, h - 2);
    canvas.LineTo(0, 0);
    canvas.LineTo(w - 1, 0);
    canvas.Pen().SetColor(cl3DDkShadow);
    canvas.MoveTo(0, h - 1);
    canvas.LineTo(w - 1, h - 1);
    canvas.LineTo(w - 1, -1);  // the last pixel drawn is the top-right corner
    canvas.Font().Assign(FFont);
    canvas.SetBkColor(FColor);
    THTMLRenderInput in = renderInput();
    // The text is centred vertically. The window is FTextHeight + 4 tall as placed, so top is 2.
    const int top = (h - FTextHeight) / 2;
    // Painted with the wrapping it was measured with.
    in.Rect = {4, top, w - 4, top + FTextHeight + 8};
    THTMLRenderResult out;
    RenderHTML(canvas, FCaption, in, out);
}

}  // namespace cb::grid
