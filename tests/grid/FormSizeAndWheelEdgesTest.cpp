// The grid following its form's size past the end of what it can take, and
// the wheel on a grid of its header row alone.
#include "grid/ExtStringGrid.h"

#include <QApplication>
#include <QTest>
#include <QWheelEvent>
#include <gtest/gtest.h>

#include <string>

using namespace cb::grid;

namespace {

// With SizeWithForm the grid keeps its distance to the form's edges; a form
// made too small for that leaves the grid as it is, and grown back gives
// the grid back the size it had.
TEST(FormSizeEdges, AFormTooSmallForTheGridLeavesItAndGrownBackRestoresIt) {
    QWidget form;
    form.resize(400, 300);
    auto* grid = new TExtStringGrid(&form);
    grid->SetColCount(3);
    grid->SetRowCount(5);
    grid->SizeWithForm = true;
    grid->setGeometry(10, 10, 300, 200);
    form.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&form));
    const struct {
        int FormWidth, FormHeight;
        int Width, Height;
    } steps[] = {
        {500, 350, 400, 250},                       // grows with the form
        {50, 50, 400, 250},                         // nothing left for the grid: stays
        {500, 350, 400, 250},                       // back: as it was
        {450, 320, 350, 220},                       // and on from there
        {60, 320, 350, 220},                        // too narrow only
        {450, 420, 350, 320}, {350, 40, 350, 320},  // too low only
        {350, 220, 250, 120},
    };
    for (const auto& s : steps) {
        SCOPED_TRACE(std::to_string(s.FormWidth) + " x " + std::to_string(s.FormHeight));
        form.resize(s.FormWidth, s.FormHeight);
        QApplication::processEvents();
        EXPECT_EQ(grid->width(), s.Width);
        EXPECT_EQ(grid->height(), s.Height);
    }
}

void Wheel(TExtStringGrid& grid, int delta, Qt::KeyboardModifiers mods) {
    const QPoint p(20, 10);
    QWheelEvent e(p, grid.mapToGlobal(p), QPoint(), QPoint(0, delta), Qt::NoButton, mods, Qt::NoScrollPhase, false);
    QApplication::sendEvent(&grid, &e);
}

// A grid of its header row alone with FixedRowAlways ignores the wheel
// entirely, its OnMouseWheel not asked; Ctrl with IntelliZoom still zooms,
// and without EnableWheel the base grid's own step asks its handler.
TEST(WheelEdges, AHeaderRowAloneTakesNoWheelButTheZoom) {
    const struct {
        bool EnableWheel;
        Qt::KeyboardModifiers Mods;
        int Asked;
        int Zoom;
    } cases[] = {
        {true, Qt::NoModifier, 0, 0},
        {true, Qt::ControlModifier, 1, 3},
        {false, Qt::NoModifier, 1, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.EnableWheel ? "wheel" : "no wheel") + (c.Mods ? ", Ctrl" : ""));
        TExtStringGrid grid;
        grid.SetColCount(4);
        grid.SetRowCount(1);
        grid.SetFixedRowAlways(true);
        grid.EnableWheel = c.EnableWheel;
        grid.WheelScrollLines = 3;
        grid.resize(300, 100);
        grid.show();
        int asked = 0;
        grid.OnMouseWheel = [&](QObject*, Qt::KeyboardModifiers, int, int, int, bool&) { ++asked; };
        const int row = grid.Row();
        Wheel(grid, -120, c.Mods);
        EXPECT_EQ(asked, c.Asked);
        EXPECT_EQ(grid.ZoomStep(), c.Zoom);
        EXPECT_EQ(grid.Row(), row);
    }
}

}  // namespace
