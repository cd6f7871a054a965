/*
 * A Qt scroll bar with a settable thickness, groove colour and look. With sblNormal and no colour
 * it paints as Qt does. With sblNormal and a colour, the style draws it and the page areas are
 * then repainted in the colour. Any other look draws flat boxes for the arrows and the thumb, and
 * sblEncarta also lights the part under the mouse. The size hint is cached until the thickness,
 * style or font changes.
 */
#include "grid/draw/GridScrollBar.h"

#include "platform/gfx/Color.h"

#include <QMouseEvent>
#include <QPainter>
#include <QStyleOptionSlider>

namespace cb::grid {

TGridScrollBar::TGridScrollBar(Qt::Orientation orientation, QWidget* parent) : QScrollBar(orientation, parent) {}

void TGridScrollBar::SetLook(TScrollBarLook look) {
    if (look == FLook) return;
    FLook = look;
    // Mouse tracking delivers moves without a pressed button, which the Encarta hover needs.
    setMouseTracking(look == sblEncarta);
    update();
}

void TGridScrollBar::SetBarColor(TColor color) {
    if (color == FColor) return;
    FColor = color;
    update();
}

void TGridScrollBar::SetThickness(int pixels) {
    if (pixels == FThickness) return;
    // Zero, which negative input also becomes, keeps the style's own thickness; the cached hint is
    // dropped so the next sizeHint recomputes it.
    FThickness = std::max(pixels, 0);
    FHint = QSize();
    updateGeometry();
}

QSize TGridScrollBar::sizeHint() const {
    if (FHint.isValid()) return FHint;
    QSize s = QScrollBar::sizeHint();
    if (FThickness > 0) {
        if (orientation() == Qt::Vertical)
            s.setWidth(FThickness);
        else
            s.setHeight(FThickness);
    }
    FHint = s;
    return s;
}

void TGridScrollBar::changeEvent(QEvent* event) {
    // Style and font changes can change the style's thickness, so the cached hint is dropped.
    if (event->type() == QEvent::StyleChange || event->type() == QEvent::FontChange) FHint = QSize();
    QScrollBar::changeEvent(event);
}

QRect TGridScrollBar::ThumbRect() const {
    QStyleOptionSlider opt;
    initStyleOption(&opt);
    return style()->subControlRect(QStyle::CC_ScrollBar, &opt, QStyle::SC_ScrollBarSlider, this);
}

void TGridScrollBar::enterEvent(QEnterEvent* event) {
    QScrollBar::enterEvent(event);
    if (FLook == sblEncarta) update();
}

void TGridScrollBar::leaveEvent(QEvent* event) {
    QScrollBar::leaveEvent(event);
    // The point (-1, -1) lies outside every part, so nothing stays lit after the mouse leaves.
    FHover = {-1, -1};
    if (FLook == sblEncarta) update();
}

void TGridScrollBar::mouseMoveEvent(QMouseEvent* event) {
    QScrollBar::mouseMoveEvent(event);
    if (FLook == sblEncarta) {
        FHover = event->position().toPoint();
        update();
    }
}

void TGridScrollBar::paintEvent(QPaintEvent* event) {
    if (FLook == sblNormal && FColor == clNone) {
        QScrollBar::paintEvent(event);
        return;
    }
    if (FLook == sblNormal) {
        // The regular look in a colour: the arrows and the thumb as the
        // style draws them, the groove beside the thumb in the colour.
        QPainter p(this);
        QStyleOptionSlider opt;
        initStyleOption(&opt);
        style()->drawComplexControl(QStyle::CC_ScrollBar, &opt, &p, this);
        for (const QStyle::SubControl page : {QStyle::SC_ScrollBarAddPage, QStyle::SC_ScrollBarSubPage})
            p.fillRect(style()->subControlRect(QStyle::CC_ScrollBar, &opt, page, this), cb::gfx::ToQColor(FColor));
        return;
    }
    QStyleOptionSlider opt;
    initStyleOption(&opt);
    auto rectOf = [&](QStyle::SubControl sc) { return style()->subControlRect(QStyle::CC_ScrollBar, &opt, sc, this); };
    const QColor face = palette().color(QPalette::Button);
    const QColor shadow = palette().color(QPalette::Mid);
    const QColor dark = palette().color(QPalette::Dark);
    const QColor light = palette().color(QPalette::Light);
    const QColor groove = FColor == clNone ? face.lighter(108) : cb::gfx::ToQColor(FColor);
    QPainter p(this);
    p.fillRect(rect(), groove);

    const bool vertical = orientation() == Qt::Vertical;
    // A bar whose range is empty counts as disabled: its arrows are grey and it has no thumb.
    const bool enabled = isEnabled() && maximum() > minimum();
    auto lit = [&](const QRect& r) { return FLook == sblEncarta && r.contains(FHover); };
    auto flatBox = [&](const QRect& r, bool hot) {
        if (r.isEmpty()) return;
        p.fillRect(r, hot ? light : face);
        p.setPen(hot ? dark : shadow);
        // The outline is drawn one pixel in from the right and bottom, so it stays inside r.
        p.drawRect(r.adjusted(0, 0, -1, -1));
    };
    auto arrow = [&](const QRect& r, int direction) {
        flatBox(r, lit(r));
        const QPoint c = r.center();
        // The triangle's half-width is a quarter of the button's smaller side, at least 2: a 16 by
        // 16 button gives a triangle 8 pixels wide and 4 deep.
        const int s = std::max(std::min(r.width(), r.height()) / 4, 2);
        QPolygon tri;
        switch (direction) {
        case 0:  // up
            tri << QPoint(c.x() - s, c.y() + s / 2) << QPoint(c.x() + s, c.y() + s / 2) << QPoint(c.x(), c.y() - s / 2);
            break;
        case 1:  // down
            tri << QPoint(c.x() - s, c.y() - s / 2) << QPoint(c.x() + s, c.y() - s / 2) << QPoint(c.x(), c.y() + s / 2);
            break;
        case 2:  // left
            tri << QPoint(c.x() + s / 2, c.y() - s) << QPoint(c.x() + s / 2, c.y() + s) << QPoint(c.x() - s / 2, c.y());
            break;
        default:  // right
            tri << QPoint(c.x() - s / 2, c.y() - s) << QPoint(c.x() - s / 2, c.y() + s) << QPoint(c.x() + s / 2, c.y());
            break;
        }
        p.setPen(Qt::NoPen);
        p.setBrush(enabled ? palette().color(QPalette::ButtonText) : shadow);
        p.drawPolygon(tri);
        p.setBrush(Qt::NoBrush);
    };
    // Sub line is the up or left button; add line is the down or right one.
    arrow(rectOf(QStyle::SC_ScrollBarSubLine), vertical ? 0 : 2);
    arrow(rectOf(QStyle::SC_ScrollBarAddLine), vertical ? 1 : 3);
    if (enabled) {
        const QRect thumb = rectOf(QStyle::SC_ScrollBarSlider);
        // The thumb also lights while it is being dragged, in any look other than the normal one.
        flatBox(thumb, lit(thumb) || isSliderDown());
    }
}

}  // namespace cb::grid
