// Panning with the middle button: each tick of the panning timer moves the
// current cell one column and one row towards the mouse, as far as the
// direction setting lets it, and the cursor is an arrow pointing the way
// the grid moves.
#include "grid/ExtStringGrid.h"
#include "grid/GridAccess.h"
#include "grid/input/GridCursors.h"

#include <QCursor>
#include <QDir>
#include <QImage>
#include <QMouseEvent>
#include <QPainter>
#include <QTest>
#include <QTimerEvent>

#include <gtest/gtest.h>

#include <string>

using namespace cb::grid;

namespace {

void Middle(QWidget& w, QPoint at) {
    for (QEvent::Type type : {QEvent::MouseButtonPress, QEvent::MouseButtonRelease}) {
        QMouseEvent e(type, QPointF(at), QPointF(w.mapToGlobal(at)), Qt::MiddleButton,
                      type == QEvent::MouseButtonPress ? Qt::MiddleButton : Qt::NoButton, Qt::NoModifier);
        QApplication::sendEvent(&w, &e);
    }
}

TEST(Panning, EachTickMovesOneStepTowardsTheMouseUnderAnArrowPointingThere) {
    TExtStringGrid grid;
    grid.SetColCount(20);
    grid.SetRowCount(40);
    grid.resize(400, 300);
    grid.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&grid));
    const QPoint anchor(150, 150);
    const struct {
        TIntelliPan Pan;
        int Dx, Dy;  // the mouse from the anchor, in steps of 40 pixels
        int WantDx, WantDy;
    } cases[] = {
        {ipBoth, 1, 0, 1, 0}, {ipBoth, -1, 0, -1, 0},    {ipBoth, 0, 1, 0, 1},         {ipBoth, 0, -1, 0, -1},
        {ipBoth, 1, 1, 1, 1}, {ipBoth, -1, -1, -1, -1},  {ipBoth, 1, -1, 1, -1},       {ipBoth, -1, 1, -1, 1},
        {ipBoth, 0, 0, 0, 0}, {ipVertical, -1, 1, 0, 1}, {ipHorizontal, -1, 1, -1, 0}, {ipVertical, 1, 0, 0, 0},
    };
    for (const auto& c : cases) {
        const std::string where =
            "pan " + std::to_string(int(c.Pan)) + ", mouse " + std::to_string(c.Dx) + "," + std::to_string(c.Dy);
        grid.IntelliPan = c.Pan;
        grid.FocusCell(8, 15, true);
        Middle(grid, anchor);
        ASSERT_TRUE(grid.Panning()) << where;
        QCursor::setPos(grid.mapToGlobal(anchor + QPoint(40 * c.Dx, 40 * c.Dy)));
        ASSERT_EQ(grid.mapFromGlobal(QCursor::pos()), anchor + QPoint(40 * c.Dx, 40 * c.Dy)) << where;
        QTimerEvent tick(TGridAccess::TimerId(grid, true));
        QApplication::sendEvent(&grid, &tick);
        EXPECT_EQ(grid.Col(), 8 + c.WantDx) << where;
        EXPECT_EQ(grid.Row(), 15 + c.WantDy) << where;
        EXPECT_EQ(grid.cursor().pixmap().toImage(), GridCursor(PanCursor(c.WantDx, c.WantDy)).pixmap().toImage())
            << where;
        if (c.WantDx || c.WantDy) {
            EXPECT_FALSE(grid.cursor().pixmap().isNull()) << where;
        }
        // The origin mark and the cursor, as a person sees them.
        if (c.Pan == ipBoth && c.Dx == 1 && c.Dy == 1) {
            QImage shot = grid.grab().toImage();
            QPainter painter(&shot);
            painter.drawPixmap(anchor + QPoint(40, 40) - grid.cursor().hotSpot(), grid.cursor().pixmap());
            painter.end();
            shot.save(QDir::temp().filePath("cb-grid-panning.png"));
        }
        Middle(grid, anchor);  // a press ends panning
        EXPECT_FALSE(grid.Panning()) << where;
    }
}

}  // namespace
