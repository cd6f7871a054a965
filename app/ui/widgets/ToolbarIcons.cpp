/*
 * Draws each tool bar picture as vector shapes on a 24-unit grid, scaled to the list's pixel size,
 * and keeps the result in the list the first time it is asked for. PaletteOf picks four colours by
 * look, Draw picks the shapes by image, and TToolbarImageList::Get joins the two and caches the
 * pixmap. TToolbarIconEngine serves a QIcon from three shared lists: the disabled list for
 * Disabled mode, the hot list for Active mode and the normal list otherwise. The lists are held by
 * shared_ptr, so an icon and its clones keep them alive.
 */
#include "app/ui/widgets/ToolbarIcons.h"

#include <QIconEngine>
#include <QPainter>
#include <QPainterPath>

#include <algorithm>
#include <cmath>

namespace cb::app {

namespace {

// The colours every picture uses: Ink for outlines, Fill and Accent for faces, and Paper for
// page-like backgrounds.
struct TPalette {
    QColor Ink, Fill, Accent, Paper;
};

// Normal, and any look without a case, falls to the default palette; Disabled uses greys only, so
// a disabled picture loses its colour.
TPalette PaletteOf(TToolbarLook look) {
    switch (look) {
    case TToolbarLook::Disabled:
        return {QColor(0x9A, 0x9A, 0x9A), QColor(0xD8, 0xD8, 0xD8), QColor(0xB4, 0xB4, 0xB4), QColor(0xF2, 0xF2, 0xF2)};
    case TToolbarLook::Hot:
        return {QColor(0x10, 0x30, 0x70), QColor(0xFF, 0xD8, 0x60), QColor(0x20, 0x80, 0xF0), QColor(0xFF, 0xFF, 0xFF)};
    default:
        return {QColor(0x30, 0x30, 0x40), QColor(0xF0, 0xC0, 0x40), QColor(0x30, 0x70, 0xC0), QColor(0xFA, 0xFA, 0xFA)};
    }
}

// Draws on a 24 x 24 design grid.
void Draw(QPainter& p, TToolbarImage image, const TPalette& c) {
    // Each picture starts with an ink outline with round caps and joins; cases that need a heavier
    // or coloured stroke set their own pen.
    QPen ink(c.Ink, 1.5, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin);
    p.setPen(ink);
    // Each image from tiOpenCube to tiHelp has its own case.
    switch (image) {
    case tiOpenCube: {
        // A cube.
        QPolygonF top({{12, 3}, {21, 7.5}, {12, 12}, {3, 7.5}});
        // The left face shares the top's edge (3,7.5)-(12,12) and the right face shares
        // (12,12)-(21,7.5), so the three faces meet at (12,12) with no gap.
        QPolygonF left({{3, 7.5}, {12, 12}, {12, 21}, {3, 16.5}});
        QPolygonF right({{12, 12}, {21, 7.5}, {21, 16.5}, {12, 21}});
        p.setBrush(c.Fill);
        p.drawPolygon(top);
        p.setBrush(c.Accent);
        p.drawPolygon(left);
        // The right face takes a darker shade of Fill, so it stays apart from the top, which also
        // uses Fill.
        p.setBrush(c.Fill.darker(120));
        p.drawPolygon(right);
        break;
    }
    case tiExport: {
        // A page with an arrow leaving it.
        p.setBrush(c.Paper);
        p.drawRect(QRectF(4, 3, 12, 17));
        // Three text lines at y 7, 10 and 13 sit inside the page, which spans x 4..16.
        for (double y : {7.0, 10.0, 13.0}) p.drawLine(QPointF(6.5, y), QPointF(13.5, y));
        QPen arrow(c.Accent, 2.2, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin);
        p.setPen(arrow);
        p.drawLine(QPointF(11, 17), QPointF(20, 17));
        p.drawPolyline(QPolygonF({{17, 14}, {20.5, 17}, {17, 20}}));
        break;
    }
    case tiUndo:
    case tiRedo: {
        QPen arrow(c.Accent, 2.4, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin);
        p.setPen(arrow);
        p.setBrush(Qt::NoBrush);
        p.save();
        // Redo is undo mirrored: translate(24, 0) then scale(-1, 1) maps x to 24 - x, so the
        // head's tip at x 6 lands at x 18; save and restore keep the flip to this picture.
        if (image == tiRedo) {
            p.translate(24, 0);
            p.scale(-1, 1);
        }
        QPainterPath path;
        path.moveTo(6, 9);
        path.lineTo(14, 9);
        // The curve carries the line from (14,9) around to (14,20), bulging right to about x 20,
        // so the arrow turns back on itself.
        path.cubicTo(22, 9, 22, 20, 14, 20);
        path.lineTo(9, 20);
        p.drawPath(path);
        // The head is a chevron pointing left at the path's start (6,9).
        p.drawPolyline(QPolygonF({{10, 5}, {6, 9}, {10, 13}}));
        p.restore();
        break;
    }
    case tiResetCube: {
        // A circular arrow around a small cube.
        QPen arrow(c.Accent, 2.2, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin);
        p.setPen(arrow);
        p.setBrush(Qt::NoBrush);
        // Qt angles are sixteenths of a degree: the arc starts at 30 degrees and runs 290
        // counter-clockwise, which leaves a 40-degree gap on the right. The head in the next line
        // is drawn near that gap.
        p.drawArc(QRectF(3, 3, 18, 18), 30 * 16, 290 * 16);
        p.drawPolyline(QPolygonF({{20, 3.5}, {20, 8.5}, {15, 8.5}}));
        p.setPen(ink);
        p.setBrush(c.Fill);
        p.drawRect(QRectF(9, 9, 6, 6));
        break;
    }
    case tiChart: {
        // Bars on an axis.
        p.drawLine(QPointF(3, 3), QPointF(3, 21));
        p.drawLine(QPointF(3, 21), QPointF(21, 21));
        // Bar i starts at x 5 + 4i and is 3 wide, so a 1-unit space separates the bars. Each bar
        // rises from the axis at y 21 by its height, so bar 3 spans y 5..21.
        const double heights[] = {7, 13, 10, 16};
        for (int i = 0; i < 4; ++i) {
            p.setBrush(i % 2 ? c.Accent : c.Fill);
            p.drawRect(QRectF(5 + i * 4, 21 - heights[i], 3, heights[i]));
        }
        break;
    }
    case tiCopyCube: {
        // Two overlapping cubes drawn as squares.
        p.setBrush(c.Fill.lighter(110));
        p.drawRect(QRectF(3, 3, 11, 11));
        p.setBrush(c.Accent);
        p.drawRect(QRectF(10, 10, 11, 11));
        break;
    }
    case tiSettings: {
        // A cog.
        p.setBrush(c.Fill);
        QPainterPath cog;
        const int teeth = 8;
        // The 16 points alternate between the outer radius 9.5 (even i) and the inner 6.5 (odd i),
        // one every pi/8. That gives 8 teeth, and closeSubpath joins the last point back to the
        // first.
        for (int i = 0; i < teeth * 2; ++i) {
            const double a = i * M_PI / teeth;
            const double r = (i % 2) ? 6.5 : 9.5;
            const QPointF pt(12 + r * std::cos(a), 12 + r * std::sin(a));
            if (i == 0)
                cog.moveTo(pt);
            else
                cog.lineTo(pt);
        }
        cog.closeSubpath();
        p.drawPath(cog);
        p.setBrush(c.Paper);
        p.drawEllipse(QPointF(12, 12), 3, 3);
        break;
    }
    case tiSendComment: {
        // A speech bubble.
        p.setBrush(c.Paper);
        QPainterPath bubble;
        bubble.addRoundedRect(QRectF(3, 4, 18, 12), 3, 3);
        bubble.moveTo(7, 16);
        bubble.lineTo(6, 21);
        bubble.lineTo(12, 16);
        // simplified() merges the tail triangle with the rounded rectangle, so one outline is
        // drawn without a seam where they overlap.
        p.drawPath(bubble.simplified());
        p.setPen(QPen(c.Accent, 1.5));
        for (double y : {8.0, 11.5}) p.drawLine(QPointF(6.5, y), QPointF(17.5, y));
        break;
    }
    case tiWebsite: {
        // A globe.
        p.setBrush(c.Paper);
        p.drawEllipse(QRectF(3, 3, 18, 18));
        p.setPen(QPen(c.Accent, 1.3));
        p.setBrush(Qt::NoBrush);
        // The narrow 8-wide ellipse draws the meridian; the two lines draw the equator and the
        // axis.
        p.drawEllipse(QRectF(8, 3, 8, 18));
        p.drawLine(QPointF(3, 12), QPointF(21, 12));
        p.drawLine(QPointF(12, 3), QPointF(12, 21));
        break;
    }
    case tiHelp: {
        p.setBrush(c.Accent);
        p.drawEllipse(QRectF(3, 3, 18, 18));
        QFont f("DejaVu Sans");
        // The pixel size is in design units, so the scale set in Get shrinks or grows the question
        // mark with the picture.
        f.setPixelSize(14);
        f.setBold(true);
        p.setFont(f);
        p.setPen(c.Paper);
        p.drawText(QRectF(3, 3, 18, 18), Qt::AlignCenter, "?");
        break;
    }
    default:
        break;
    }
}

}  // namespace

// FImages starts with tiCount null pixmaps, one slot per image; a null slot means that picture has
// not been drawn yet.
TToolbarImageList::TToolbarImageList(TToolbarLook look, int size) : FLook(look), FSize(size), FImages(tiCount) {}

const QPixmap& TToolbarImageList::Get(int image) const {
    // at() throws std::out_of_range for any image outside 0..tiCount-1. Get is const but fills the
    // mutable vector, and the vector never resizes, so the returned reference stays valid for the
    // list's lifetime.
    QPixmap& pm = FImages.at(static_cast<size_t>(image));
    if (pm.isNull()) {
        pm = QPixmap(FSize, FSize);
        pm.fill(Qt::transparent);
        QPainter p(&pm);
        p.setRenderHint(QPainter::Antialiasing);
        // The scale maps the design grid onto the pixmap: size 32 gives a factor of 32/24, so
        // tiHelp's 18-unit circle becomes 24 pixels.
        p.scale(FSize / 24.0, FSize / 24.0);
        Draw(p, static_cast<TToolbarImage>(image), PaletteOf(FLook));
    }
    return pm;
}

namespace {

// Hands out the lists' pictures as the toolkit asks for them; other sizes
// are scaled from the list's.
class TToolbarIconEngine : public QIconEngine {
public:
    TToolbarIconEngine(std::shared_ptr<const TToolbarImageList> on, std::shared_ptr<const TToolbarImageList> off,
                       std::shared_ptr<const TToolbarImageList> over, TToolbarImage image)
        : FOn(std::move(on)), FOff(std::move(off)), FOver(std::move(over)), FImage(image) {}

    QPixmap pixmap(const QSize& size, QIcon::Mode mode, QIcon::State) override {
        // Qt uses Active for the mouse being over the button, hence the hot list; Normal and
        // Selected use the normal list.
        const TToolbarImageList& list = mode == QIcon::Disabled ? *FOff : mode == QIcon::Active ? *FOver : *FOn;
        const QPixmap& pm = list.Get(FImage);
        // Never scales up. An empty request, or one at least as large as the list's size, gets the
        // pixmap as drawn; a smaller one gets a smooth copy that keeps the aspect ratio, such as
        // 16x16 from 24.
        if (size.isEmpty() || (size.width() >= pm.width() && size.height() >= pm.height())) return pm;
        return pm.scaled(size, Qt::KeepAspectRatio, Qt::SmoothTransformation);
    }
    void paint(QPainter* painter, const QRect& rect, QIcon::Mode mode, QIcon::State state) override {
        // Centres the pixmap in rect: a 24-pixel picture in a 32x32 rect goes at offset (4,4).
        const QPixmap pm = pixmap(rect.size(), mode, state);
        painter->drawPixmap(
            QRect(rect.topLeft() + QPoint((rect.width() - pm.width()) / 2, (rect.height() - pm.height()) / 2),
                  pm.size()),
            pm);
    }
    // Reports at most the list's size on each side, matching pixmap's refusal to enlarge.
    QSize actualSize(const QSize& size, QIcon::Mode, QIcon::State) override {
        const int side = FOn->Size();
        return QSize(std::min(side, size.width()), std::min(side, size.height()));
    }
    QList<QSize> availableSizes(QIcon::Mode, QIcon::State) override { return {QSize(FOn->Size(), FOn->Size())}; }
    // The clone shares the same three lists, so the pictures already drawn are not drawn again.
    QIconEngine* clone() const override { return new TToolbarIconEngine(FOn, FOff, FOver, FImage); }
    QString key() const override { return QStringLiteral("cb.toolbar"); }

private:
    std::shared_ptr<const TToolbarImageList> FOn, FOff, FOver;
    TToolbarImage FImage;
};

}  // namespace

// The QIcon takes ownership of the engine.
QIcon ToolbarIcon(std::shared_ptr<const TToolbarImageList> on, std::shared_ptr<const TToolbarImageList> off,
                  std::shared_ptr<const TToolbarImageList> over, TToolbarImage image) {
    return QIcon(new TToolbarIconEngine(std::move(on), std::move(off), std::move(over), image));
}

}  // namespace cb::app
