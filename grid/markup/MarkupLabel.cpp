// The mark-up label.
#include "grid/markup/MarkupLabel.h"

#include "grid/markup/HTMLHintWindow.h"
#include "grid/markup/MarkupText.h"
#include "platform/desktop/Shell.h"
#include "platform/rtl/Event.h"
#include "platform/rtl/ScopeGuard.h"

#include <QEnterEvent>
#include <QHelpEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QTextDocument>
#include <QToolTip>

#include <algorithm>
#include <utility>

namespace cb::grid {

using namespace cb::gfx;

namespace {
using TAlive = cb::desktop::TWidgetAlive<TMarkupLabel>;
}  // namespace

TMarkupLabel::TMarkupLabel(QWidget* parent) : QWidget(parent), TFreeableWidget(this) {
    setMouseTracking(true);
    Images.OnChanged = [this] { update(); };
    FFont.SetName("Tahoma");
    FFont.SetSize(8);
}

TMarkupLabel::~TMarkupLabel() = default;

void TMarkupLabel::SetHTMLText(const std::string& text) {
    std::string t;
    t.reserve(text.size());
    for (char c : text)
        if (c != '\r' && c != '\n') t += c;
    if (t == FText) return;
    FText = std::move(t);
    FCache.Clear();
    FHoveredLink = -1;
    Changed();
}

void TMarkupLabel::SetHover(bool on) {
    FHover = on;
    update();
}
void TMarkupLabel::SetEllipsis(bool on) {
    if (on == FEllipsis) return;
    FEllipsis = on;
    Changed();
}
void TMarkupLabel::SetURLColor(TColor c) {
    if (c == FURLColor) return;
    FURLColor = c;
    update();
}
void TMarkupLabel::SetVAlignment(TVAlignment v) {
    if (v == FVAlignment) return;
    FVAlignment = v;
    update();
}
void TMarkupLabel::SetAutoSizing(bool on) {
    FAutoSizing = on;
    if (on && (Align == alLeft || Align == alRight)) resize(6, height());
    if (on && (Align == alTop || Align == alBottom)) resize(width(), 6);
    Changed();
}
void TMarkupLabel::SetAutoSizeType(TAutoSizeType t) {
    FAutoSizeType = t;
    SetAutoSizing(FAutoSizing);
}

void TMarkupLabel::Changed() {
    applyAutoSize();
    update();
}

// A frame line further in than the label's middle would draw over lines
// already drawn: a width is held to half the label before it is summed or
// drawn line by line.
int TMarkupLabel::frameWidth(int w) const {
    return std::clamp(w, 0, std::max(std::min(width(), height()), 0) / 2);
}

TRect TMarkupLabel::TextArea() const {
    TRect r{0, 0, width(), height()};
    int inset = frameWidth(BorderWidth);
    if (BevelOuter != bvNone) inset += frameWidth(BevelWidth);
    if (BevelInner != bvNone) inset += frameWidth(BevelWidth);
    if (BorderSingle) inset += frameWidth(BorderWidth);
    inset = frameWidth(inset);
    r.Left += inset;
    r.Top += inset;
    r.Right -= inset;
    r.Bottom -= inset;
    return r;
}

// The rectangle the text is laid out in: the text area, unbounded in the
// directions the label sizes itself in (its size follows the text, not the
// frames). Drawing and finding links use the same one, so a link is found
// where it is drawn.
TRect TMarkupLabel::layoutArea() const {
    TRect area = TextArea();
    if (FAutoSizing && sizesWidth()) area.Right += 65535;
    if (FAutoSizing && sizesHeight()) area.Bottom += 65535;
    return area;
}

THTMLRenderInput TMarkupLabel::input(const TRect& area) const {
    THTMLRenderInput in;
    in.Rect = area;
    in.Images = Images;
    in.Container = PictureContainer;
    in.Cache = const_cast<THTMLPictureCache*>(&FCache);
    in.ShadowOffset = ShadowOffset;
    in.ShadowColor = ShadowColor;
    in.LinkColor = FURLColor;
    in.HoverBackColor = HoverColor;
    in.HoverTextColor = HoverFontColor;
    in.HoverOnly = FHover;
    in.HoverLink = FHoveredLink;
    in.WordWrap = !FEllipsis;
    in.BlinkPhase = false;  // blinking text stays invisible
    in.Controls = false;
    return in;
}

// The text placed in the text area by the vertical alignment: its top
// moves down by the room the text leaves inside the frames (all of it, or
// half), so the last line ends at the area's bottom, never in a frame.
TRect TMarkupLabel::alignedArea(TCanvas& canvas, TRect area) {
    if (FVAlignment == vtaTop) return area;
    THTMLRenderInput in = input(area);
    in.MeasureOnly = true;
    THTMLRenderResult out;
    RenderHTML(canvas, FText, in, out);
    const TRect box = TextArea();
    const int free = box.Bottom - box.Top - out.Height;
    if (free > 0) area.Top = box.Top + (FVAlignment == vtaCenter ? free / 2 : free);
    return area;
}

// Sizing to the content changes the height unless the label is aligned to
// a side (its height is the parent's), the width unless aligned to the top
// or the bottom.
bool TMarkupLabel::sizesHeight() const {
    return (Align == alNone || Align == alTop || Align == alBottom) && FAutoSizeType != asHorizontal;
}
bool TMarkupLabel::sizesWidth() const {
    return (Align == alNone || Align == alLeft || Align == alRight) && FAutoSizeType != asVertical;
}

// Sizing to the content is decided here, never while painting: on every
// change of the text or a setting, and on every resize (a label made
// narrower grows taller).
void TMarkupLabel::applyAutoSize() {
    if (!FAutoSizing || FSizing) return;
    FSizing = true;
    auto done = cb::rtl::OnScopeExit([this] { FSizing = false; });
    const bool vert = sizesHeight();
    const bool horz = sizesWidth();
    TCanvas canvas;
    canvas.Font().Assign(FFont);
    TRect area = TextArea();
    if (horz) area.Right += 65535;
    THTMLRenderInput in = input(area);
    in.MeasureOnly = true;
    THTMLRenderResult out;
    RenderHTML(canvas, FText, in, out);
    int w = width(), h = height();
    if (vert) h = out.Height + 6;
    if (horz) w = out.Width + 6;
    if (w != width() || h != height()) resize(w, h);
}

void TMarkupLabel::resizeEvent(QResizeEvent* e) {
    QWidget::resizeEvent(e);
    applyAutoSize();
}

std::string TMarkupLabel::LinkAt(int x, int y, TRect* rect, int* number) {
    TCanvas canvas;
    canvas.Font().Assign(FFont);
    const TRect area = alignedArea(canvas, layoutArea());
    THTMLRenderInput in = input(area);
    in.HitTestOnly = true;
    in.HoverLink = -1;
    in.Point = {x, y};
    THTMLRenderResult out;
    if (rect) *rect = {-1, -1, -1, -1};
    if (number) *number = -1;
    if (!RenderHTML(canvas, FText, in, out) || out.HitTarget == "ctrl") return {};
    if (rect) *rect = out.HitLinkRect;
    if (number) *number = out.HitLink;
    return out.HitTarget;
}

std::string TMarkupLabel::HintText(int x, int y, bool* markup) {
    if (markup) *markup = false;
    if (AnchorHint) {
        std::string target = LinkAt(x, y);
        if (!target.empty()) {
            // The handler may free the label: the text is the caller's then.
            if (OnAnchorHint) cb::rtl::CallOut(OnAnchorHint, this, target);
            return target;
        }
    }
    if (!HintShowFull) return {};
    if (markup) *markup = HTMLHint;
    return HTMLHint ? FText : HTMLToPlainText(FText);
}

void TMarkupLabel::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    TCanvas canvas(&painter);
    TRect r{0, 0, width(), height()};
    if (!Transparent) {
        canvas.Brush().SetColor(Color);
        canvas.FillRect(r);
    }
    // Outer bevel, the border band in the label's colour, inner bevel, each
    // taking its width off the rectangle; the single border inside them.
    auto bevel = [&](TBevelCut cut) {
        if (cut == bvNone) return;
        for (int i = frameWidth(BevelWidth); i > 0 && r.Left < r.Right && r.Top < r.Bottom; --i)
            canvas.DrawEdge(r, cut == bvLowered ? BDR_SUNKENOUTER : BDR_RAISEDINNER, BF_RECT | BF_ADJUST);
    };
    const int border = frameWidth(BorderWidth);
    bevel(BevelOuter);
    if (border > 0) {
        canvas.Brush().SetColor(Color);
        for (int i = 0; i < border && r.Left < r.Right && r.Top < r.Bottom; ++i) {
            canvas.FrameRect(r);
            r = {r.Left + 1, r.Top + 1, r.Right - 1, r.Bottom - 1};
        }
    }
    bevel(BevelInner);
    if (BorderSingle && border > 0) {
        canvas.Pen().SetColor(clBlack);
        canvas.Brush().SetStyle(bsClear);
        for (int i = 0; i < border && r.Left + i < r.Right - i && r.Top + i < r.Bottom - i; ++i)
            canvas.Rectangle({r.Left + i, r.Top + i, r.Right - i, r.Bottom - i});
        canvas.Pen().SetWidth(1);
    }
    canvas.Font().Assign(FFont);
    canvas.Brush().SetStyle(bsSolid);
    canvas.Brush().SetColor(Color);
    canvas.SetBkColor(Color);
    const TRect area = alignedArea(canvas, layoutArea());
    const QPoint mouse = mapFromGlobal(QCursor::pos());
    THTMLRenderInput in = input(area);
    in.Point = {mouse.x(), mouse.y()};
    THTMLRenderResult out;
    RenderHTML(canvas, FText, in, out);
}

void TMarkupLabel::mouseMoveEvent(QMouseEvent* e) {
    const QPoint p = e->position().toPoint();
    int number = -1;
    const std::string target = LinkAt(p.x(), p.y(), nullptr, &number);
    if (!target.empty()) {
        if (!FHandCursor || target != FLastTarget || number != FLastLink) {
            if (AnchorHint) QToolTip::hideText();
            setCursor(Qt::PointingHandCursor);
            FHandCursor = true;
            if (OnAnchorEnter) {
                const TAlive alive(this);  // the handler may free the label
                OnAnchorEnter(this, target);
                if (!alive) return;
            }
            FLastTarget = target;
            FLastLink = number;
            FHoveredLink = number;
            if (FHover) update();
        } else if (FHoveredLink != number) {
            // The same link, no longer marked (the text changed under the mouse).
            FHoveredLink = number;
            if (FHover) update();
        }
    } else if (FHandCursor) {
        unsetCursor();
        FHandCursor = false;
        FLastTarget.clear();
        FLastLink = -1;
        FHoveredLink = -1;
        if (OnAnchorExit) {
            const TAlive alive(this);  // the handler may free the label
            OnAnchorExit(this, std::string());
            if (!alive) return;
        }
        if (FHover) update();
    }
    QWidget::mouseMoveEvent(e);
    if (OnMouseMove) cb::rtl::CallOut(OnMouseMove, this, p.x(), p.y());
}

void TMarkupLabel::mousePressEvent(QMouseEvent* e) {
    const QPoint p = e->position().toPoint();
    FClicked = e->button() == Qt::LeftButton && e->type() == QEvent::MouseButtonPress;
    if (OnMouseDown) {
        const TAlive alive(this);  // the handler may free the label
        OnMouseDown(this, p.x(), p.y());
        if (!alive) return;
    }
    const std::string target = LinkAt(p.x(), p.y());
    if (target.empty()) return;
    // Web and mail addresses go to the desktop; other targets to OnAnchorClick.
    if (cb::os::IsWebAddress(target) || cb::os::IsMailAddress(target)) {
        cb::os::OpenWebOrMailAddress(target);
    } else if (OnAnchorClick) {
        OnAnchorClick(this, target);
    }
}

void TMarkupLabel::mouseReleaseEvent(QMouseEvent* e) {
    const QPoint p = e->position().toPoint();
    if (e->button() == Qt::LeftButton && std::exchange(FClicked, false) && rect().contains(p) && OnClick) {
        const TAlive alive(this);  // the handler may free the label
        OnClick(this);
        if (!alive) return;
    }
    if (OnMouseUp) cb::rtl::CallOut(OnMouseUp, this, p.x(), p.y());
}

void TMarkupLabel::mouseDoubleClickEvent(QMouseEvent* e) {
    if (e->button() == Qt::LeftButton && OnDblClick) {
        const TAlive alive(this);  // the handler may free the label
        OnDblClick(this);
        if (!alive) return;
    }
    // The second press: OnMouseDown and the link, but no click on release.
    mousePressEvent(e);
}

void TMarkupLabel::enterEvent(QEnterEvent* e) {
    QWidget::enterEvent(e);
    if (OnMouseEnter) cb::rtl::CallOut(OnMouseEnter, this);
}

void TMarkupLabel::leaveEvent(QEvent* e) {
    if (FHintWindow) FHintWindow->hide();
    if (FHover && FHoveredLink >= 0) update();
    FHoveredLink = -1;
    if (FHandCursor) {
        unsetCursor();
        FHandCursor = false;
    }
    QWidget::leaveEvent(e);
    if (OnMouseLeave) cb::rtl::CallOut(OnMouseLeave, this);
}

bool TMarkupLabel::event(QEvent* e) {
    if (!Counts(e)) return QWidget::event(e);
    // Freed and waiting for Qt: its handlers are not called again.
    if (Gone()) {
        switch (e->type()) {
        case QEvent::MouseButtonPress:
        case QEvent::MouseButtonRelease:
        case QEvent::MouseButtonDblClick:
        case QEvent::MouseMove:
        case QEvent::Enter:
        case QEvent::Leave:
        case QEvent::ToolTip:
            return true;
        default:
            break;
        }
    }
    const cb::desktop::TWidgetBusy busy(*this);
    if (e->type() == QEvent::ToolTip) {
        auto* help = static_cast<QHelpEvent*>(e);
        bool markup = false;
        const TAlive alive(this);  // OnAnchorHint may free the label
        const std::string hint = HintText(help->pos().x(), help->pos().y(), &markup);
        if (!alive) return true;
        if (hint.empty()) {
            // No link or whole-text hint: the label's own tool tip, if any.
            if (FHintWindow) FHintWindow->hide();
            if (!toolTip().isEmpty()) return QWidget::event(e);
            QToolTip::hideText();
        } else if (markup) {
            // The whole mark-up, drawn by the mark-up's own hint window.
            if (!FHintWindow) FHintWindow = std::make_unique<THTMLHintWindow>();
            const QPoint g = help->globalPos();
            FHintWindow->ActivateHint({g.x(), g.y() + 20, g.x(), g.y() + 20}, hint);
        } else {
            // A link target or plain text, shown as it stands: the tip window
            // would take text that looks like rich text as rich text.
            if (FHintWindow) FHintWindow->hide();
            QString text = QString::fromStdString(hint);
            if (Qt::mightBeRichText(text)) text = "<p style='white-space:pre'>" + text.toHtmlEscaped() + "</p>";
            QToolTip::showText(help->globalPos() + QPoint(10, -10), text, this);
        }
        return true;
    }
    return QWidget::event(e);
}

}  // namespace cb::grid
