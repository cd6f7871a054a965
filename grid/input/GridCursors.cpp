/*
 * Builds the grid's own mouse cursors. PanCursor maps a pan direction to a cursor code, and
 * GridCursor turns any code into a QCursor. Each TGridCursor code gets an arrow drawn at runtime
 * and rotated to its angle; any other code goes to Qt as a standard cursor shape.
 */
#include "grid/input/GridCursors.h"

#include <QPainter>
#include <QPainterPath>
#include <QPixmap>
#include <QTransform>

#include <array>

namespace cb::grid {

namespace {

// A black arrow with a white rim pointing down, turned by angle degrees
// (clockwise); the hot spot is its tip.
QCursor ArrowCursor(qreal angle) {
    constexpr int kSize = 24;
    const QPointF centre(kSize / 2.0, kSize / 2.0);
    // The translation is applied after the rotation, so each point turns about the arrow's own
    // origin and then moves to the pixmap centre. At -90, the tip (0, 7) turns to (7, 0) and lands
    // on the hot spot (19, 12).
    QTransform turn;
    turn.translate(centre.x(), centre.y());
    turn.rotate(angle);
    QPolygonF arrow;
    for (QPointF p :
         {QPointF(-2, -8), QPointF(2, -8), QPointF(2, 0), QPointF(6, 0), QPointF(0, 7), QPointF(-6, 0), QPointF(-2, 0)})
        arrow << turn.map(p);
    QPixmap pixmap(kSize, kSize);
    pixmap.fill(Qt::transparent);
    QPainter painter(&pixmap);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(QPen(Qt::white, 1.5));
    painter.setBrush(Qt::black);
    painter.drawPolygon(arrow);
    // The painter ends before the pixmap is handed to QCursor.
    painter.end();
    const QPointF tip = turn.map(QPointF(0, 7));
    return QCursor(pixmap, qRound(tip.x()), qRound(tip.y()));
}

}  // namespace

// A negative dx with a positive dy gives gcPanDownLeft.
int PanCursor(int dx, int dy) {
    if (dy > 0) return dx > 0 ? gcPanDownRight : dx < 0 ? gcPanDownLeft : gcPanDown;
    if (dy < 0) return dx > 0 ? gcPanUpRight : dx < 0 ? gcPanUpLeft : gcPanUp;
    return dx > 0 ? gcPanRight : dx < 0 ? gcPanLeft : int(Qt::SizeAllCursor);
}

QCursor GridCursor(int code) {
    switch (code) {
    case gcPanDown:
        return ArrowCursor(0);
    case gcPanLeft:
        return ArrowCursor(90);
    case gcPanRight:
        return ArrowCursor(-90);
    case gcPanUp:
        return ArrowCursor(180);
    case gcPanUpRight:
        return ArrowCursor(-135);
    case gcPanUpLeft:
        return ArrowCursor(135);
    case gcPanDownRight:
        return ArrowCursor(-45);
    case gcPanDownLeft:
        return ArrowCursor(45);
    case gcColumnHeader:
        return ArrowCursor(0);
    case gcRowHeader:
        return ArrowCursor(-90);
    case gcSelectAll:
        return ArrowCursor(-45);
    default:
        // Any code not listed above is taken as a Qt::CursorShape value.
        return QCursor(Qt::CursorShape(code));
    }
}

}  // namespace cb::grid
