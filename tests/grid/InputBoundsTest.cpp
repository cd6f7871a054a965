// What the wheel, zoom, panning, the timers, hints, sizing by mouse, the
// keys and the measuring take, at the ends of their types: each value held
// to what the grid works with, the grid then painted and scrolled, and the
// outcome checked against a model worked out in 64 bits beside it. Under
// the sanitizers an overflow anywhere on the way fails the run.
#include "grid/ExtStringGrid.h"
#include "grid/GridAccess.h"
#include "grid/markup/HTMLHintWindow.h"
#include "grid/markup/MarkupRenderer.h"

#include "platform/rtl/BoundedStep.h"

#include <QCursor>
#include <QTest>
#include <QTimerEvent>
#include <QWheelEvent>

#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <cstdint>
#include <string>
#include <vector>

using namespace cb::grid;

namespace {

constexpr int kEnds[] = {INT_MIN, -1, 0, 1, INT_MAX};

void Wheel(QWidget& w, int delta, bool ctrl) {
    const QPointF p(100, 100);
    QWheelEvent e(p, w.mapToGlobal(p), QPoint(), QPoint(0, delta), Qt::NoButton,
                  ctrl ? Qt::ControlModifier : Qt::NoModifier, Qt::NoScrollPhase, false);
    QApplication::sendEvent(&w, &e);
}

void Mouse(QWidget& w, QEvent::Type type, Qt::MouseButton button, QPointF at, Qt::MouseButtons held = {}) {
    QMouseEvent e(type, at, w.mapToGlobal(QPointF(0, 0)) + at, button, held | button, Qt::NoModifier);
    QApplication::sendEvent(&w, &e);
}

// One tick of a timer of the grid, as the event loop delivers it.
void Tick(TExtStringGrid& grid, bool panning) {
    const int id = TGridAccess::TimerId(grid, panning);
    ASSERT_NE(id, 0);
    QTimerEvent e(id);
    QApplication::sendEvent(&grid, &e);
}

class InputBounds : public ::testing::Test {
protected:
    void SetUp() override {
        Grid.SetColCount(6);
        Grid.SetRowCount(30);
        Grid.SetDefaultColWidth(60);
        Grid.SetDefaultRowHeight(20);
        for (int r = 0; r < 30; ++r)
            for (int c = 0; c < 6; ++c) Grid.SetCells(c, r, "r" + std::to_string(r) + "c" + std::to_string(c));
        Grid.resize(400, 300);
        Grid.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&Grid));
    }
    // Painted, scrolled to the far corner and back, painted again.
    void Exercise() {
        (void)Grid.RenderToImage();
        Grid.SetLeftCol(Grid.ColCount() - 1);
        Grid.SetTopRow(Grid.RowCount() - 1);
        (void)Grid.RenderToImage();
        Grid.SetLeftCol(Grid.FixedCols());
        Grid.SetTopRow(Grid.FixedRows());
    }
    TExtStringGrid Grid;
};

// The wheel: the lines per notch at the ends of int, deltas of any size in
// a row (the part of a notch left over carries on to the next event), with
// and without Ctrl, with the grid's own step and with the base grid's.
TEST_F(InputBounds, WheelLinesAndDeltasAtTheEnds) {
    const std::vector<std::vector<int>> deltas = {{120},
                                                  {-120},
                                                  {100, INT_MAX},
                                                  {INT_MAX},
                                                  {INT_MIN},
                                                  {-1, -119},
                                                  {0},
                                                  {INT_MAX, INT_MAX},
                                                  {INT_MIN, INT_MIN},
                                                  {-INT_MAX, INT_MIN},
                                                  {119},
                                                  {1},
                                                  {-240}};
    // The model: what is left of a notch, the zoom step and the row.
    std::int64_t remainder = 0;
    int cases = 0;
    for (int lines : {INT_MIN, -1, 0, 1, 3, INT_MAX})
        for (bool ctrl : {false, true})
            for (bool enable : {true, false})
                for (const std::vector<int>& events : deltas) {
                    ++cases;
                    Grid.WheelScrollLines = lines;
                    Grid.EnableWheel = enable;
                    Grid.Zoom(-Grid.ZoomStep());
                    Grid.FocusCell(2, 5, true);
                    int zoom = 0;
                    std::int64_t row = 5;
                    for (int delta : events) {
                        Wheel(Grid, delta, ctrl);
                        remainder += delta;
                        const std::int64_t notches = remainder / 120;
                        remainder -= notches * 120;
                        const std::int64_t down = std::int64_t(std::max(lines, 0)) * -notches;
                        if (notches == 0) continue;
                        if (ctrl) {
                            if (down >= -10 - zoom && down <= 10 - zoom) zoom += int(down);
                        } else if (enable) {
                            row = std::clamp<std::int64_t>(row + down, 1, 29);
                        } else {
                            row = std::clamp<std::int64_t>(row - notches, 1, 29);
                        }
                    }
                    const std::string where = "lines " + std::to_string(lines) + (ctrl ? " ctrl" : "") +
                                              (enable ? "" : " base step") + ", case " + std::to_string(cases);
                    EXPECT_EQ(Grid.ZoomStep(), zoom) << where;
                    EXPECT_EQ(Grid.Row(), row) << where;
                    EXPECT_EQ(Grid.ColWidths(3), 60 + zoom) << where;
                    EXPECT_EQ(Grid.RowHeights(4), 20 + zoom) << where;
                    Exercise();
                }
}

// Zoom with any delta over widths and heights at the ends of int: a size
// grows only where the result stays above 0, and never past what a column
// or row can be. The same through a Ctrl+wheel notch.
TEST_F(InputBounds, ZoomOverSizesAtTheEnds) {
    for (int size : {0, 1, 2, 60, INT_MAX - 1, INT_MAX})
        for (int delta : {INT_MIN, -11, -2, -1, 0, 1, 10, 11, INT_MAX})
            for (bool wheel : {false, true}) {
                const std::string where =
                    "size " + std::to_string(size) + ", delta " + std::to_string(delta) + (wheel ? " (wheel)" : "");
                Grid.Zoom(-Grid.ZoomStep());
                Grid.SetColWidths(2, size);
                Grid.SetRowHeights(3, size);
                Grid.SetColWidths(1, 60);
                Grid.SetRowHeights(1, 20);
                if (wheel) {
                    if (delta == 0 || delta < -10 || delta > 10) continue;
                    Grid.WheelScrollLines = std::abs(delta);
                    Wheel(Grid, delta > 0 ? -120 : 120, true);
                } else {
                    Grid.Zoom(delta);
                }
                const bool taken = delta >= -10 && delta <= 10;
                EXPECT_EQ(Grid.ZoomStep(), taken ? delta : 0) << where;
                const auto grown = [&](std::int64_t s) {
                    s = std::min<std::int64_t>(s, kMaxCellExtent);
                    if (!taken || s + delta <= 0) return int(s);
                    return int(std::min<std::int64_t>(s + delta, kMaxCellExtent));
                };
                EXPECT_EQ(Grid.ColWidths(2), grown(size)) << where;
                EXPECT_EQ(Grid.RowHeights(3), grown(size)) << where;
                EXPECT_EQ(Grid.ColWidths(1), grown(60)) << where;
                EXPECT_EQ(Grid.RowHeights(1), grown(20)) << where;
                // Positions follow the sizes at once.
                EXPECT_EQ(Grid.GetPlainCellRect(1, 1).Width(), Grid.ColWidths(1)) << where;
                EXPECT_EQ(Grid.GetPlainCellRect(2, 1).Left, Grid.ColWidths(0) + Grid.ColWidths(1)) << where;
                Exercise();
            }
}

// Panning: the press point and the mouse at the ends of the grid's reach,
// each direction setting, and grids with nothing to pan over. A tick moves
// the current cell one column and one row at most, towards the mouse.
TEST_F(InputBounds, PanningTicksAtTheEnds) {
    const double far = 1e12;  // beyond any int
    const QPointF presses[] = {{100, 100}, {0, 0}, {-far, -far}, {far, far}, {far, -far}};
    const QPoint mice[] = {{-100000, -100000}, {100000, 100000}, {INT_MAX / 2, INT_MIN / 2}, {0, 0}};
    for (TIntelliPan pan : {ipVertical, ipHorizontal, ipBoth, ipNone})
        for (const QPointF& press : presses)
            for (const QPoint& mouse : mice) {
                const std::string where = "pan " + std::to_string(int(pan)) + " press " + std::to_string(press.x()) +
                                          " mouse " + std::to_string(mouse.x()) + "," + std::to_string(mouse.y());
                Grid.IntelliPan = pan;
                Grid.FocusCell(3, 10, true);
                Mouse(Grid, QEvent::MouseButtonPress, Qt::MiddleButton, press);
                Mouse(Grid, QEvent::MouseButtonRelease, Qt::MiddleButton, press);
                EXPECT_EQ(Grid.Panning(), pan != ipNone) << where;
                if (!Grid.Panning()) continue;
                QCursor::setPos(Grid.mapToGlobal(QPoint(0, 0)) + mouse);
                Tick(Grid, true);
                EXPECT_LE(std::abs(Grid.Col() - 3), pan == ipVertical ? 0 : 1) << where;
                EXPECT_LE(std::abs(Grid.Row() - 10), pan == ipHorizontal ? 0 : 1) << where;
                (void)Grid.RenderToImage();
                // Any press ends panning.
                Mouse(Grid, QEvent::MouseButtonPress, Qt::MiddleButton, press);
                Mouse(Grid, QEvent::MouseButtonRelease, Qt::MiddleButton, press);
                EXPECT_FALSE(Grid.Panning()) << where;
            }
}

// The grid's timer: hover and blink in grids scrolled to their ends, with
// one row or one column, and a blinking text in every cell.
TEST_F(InputBounds, GridTimerTicksAtTheEnds) {
    Grid.Hovering = true;
    Grid.EnableBlink = true;
    for (int r = 0; r < Grid.RowCount(); r += 3) Grid.SetCells(2, r, "<BLINK>on</BLINK>");
    for (int rows : {1, 2, 30, 100000})
        for (int cols : {1, 2, 6}) {
            Grid.SetRowCount(rows);
            Grid.SetColCount(cols);
            for (int corner = 0; corner < 2; ++corner) {
                Grid.SetTopRow(corner ? Grid.RowCount() - 1 : 0);
                Grid.SetLeftCol(corner ? Grid.ColCount() - 1 : 0);
                for (const QPoint& mouse : {QPoint(30, 30), QPoint(-5, -5), QPoint(100000, 100000)}) {
                    QCursor::setPos(Grid.mapToGlobal(mouse));
                    const bool phase = Grid.BlinkPhase();
                    Tick(Grid, false);
                    EXPECT_NE(Grid.BlinkPhase(), phase);
                    EXPECT_GE(Grid.Row(), 0);
                    EXPECT_LT(Grid.Row(), Grid.RowCount());
                    EXPECT_LT(Grid.Col(), Grid.ColCount());
                }
            }
            (void)Grid.RenderToImage();
        }
}

// Hints at points at the ends of int, over cells of a huge text and a
// comment, in every hint colour the colour type holds.
TEST_F(InputBounds, HintsAtTheEnds) {
    // Past what a cell draws of its text (kMaxDrawnCellBytes).
    Grid.SetCells(2, 2, std::string(300'000, 'w'));
    Grid.SetCells(3, 3, "<b>" + std::string(3'000, 'x') + "</b>");
    Grid.CreateCellGraphic(4, 4)->CellType = ctComment;
    Grid.GetCellGraphic(4, 4)->CellText = "a note";
    for (cb::gfx::TColor color : {cb::gfx::TColor(0), cb::gfx::TColor(0x00FFFFFF), cb::gfx::clNone,
                                  cb::gfx::TColor(0xFF0000FF), cb::gfx::TColor(0xFFFFFFFF)})
        for (int mode = 0; mode < 4; ++mode) {
            Grid.HintColor = color;
            Grid.HintShowCells = mode == 1;
            Grid.HintShowLargeText = mode == 2;
            Grid.HTMLHint = mode == 3;
            for (int cell = 2; cell <= 4; ++cell) {
                const TRect r = Grid.CellRect(cell, cell);
                for (QPoint at : {QPoint(r.Left + 3, r.Top + 3), QPoint(INT_MIN, INT_MIN), QPoint(INT_MAX, INT_MAX),
                                  QPoint(-1, 0)}) {
                    TPoint where;
                    const std::string hint = Grid.GetCellHint(at.x(), at.y(), where);
                    // A hint shows what is drawn of the cell at most.
                    EXPECT_LE(hint.size(), 300'000u);
                    if (cell == 2 && mode != 0) continue;  // the long text's hint window: once is enough
                    Grid.ShowCellHint(at.x(), at.y());
                    if (Grid.HintWindow().isVisible()) (void)Grid.HintWindow().grab();
                }
            }
        }
}

// Sizing by mouse: a column border and a row border dragged to the ends of
// the grid's reach and released inside and beyond the grid, the first
// column's own sizing, with the others following (AllColumnSize) or not,
// and the size hint shown. Sizes stay within int and the grid paints.
TEST_F(InputBounds, SizingByMouseToHugeSizes) {
    Grid.SetOptions(Grid.Options() | goColSizing | goRowSizing);
    Grid.HintShowSizing = true;
    const double far = 1e12;
    for (bool all : {false, true})
        for (double to : {-far, -1.0, 0.0, 399.0, 5000.0, far}) {
            const std::string where = std::string(all ? "all, " : "") + "to " + std::to_string(to);
            Grid.MouseActions.AllColumnSize = all;
            Grid.MouseActions.AllRowSize = all;
            for (int c = 0; c < Grid.ColCount(); ++c) Grid.SetColWidths(c, 60);
            for (int r = 0; r < Grid.RowCount(); ++r) Grid.SetRowHeights(r, 20);
            // Column 2's right border in the header, then row 3's bottom
            // border in the fixed column.
            const TRect col = Grid.CellRect(2, 0);
            const TRect row = Grid.CellRect(0, 3);
            for (const auto& [from, dest] : {std::pair{QPointF(col.Right - 1, 10), QPointF(to, 10)},
                                             std::pair{QPointF(20, row.Bottom - 1), QPointF(20, to)}}) {
                Mouse(Grid, QEvent::MouseMove, Qt::NoButton, from);
                Mouse(Grid, QEvent::MouseButtonPress, Qt::LeftButton, from);
                Mouse(Grid, QEvent::MouseMove, Qt::NoButton, dest, Qt::LeftButton);
                Mouse(Grid, QEvent::MouseButtonRelease, Qt::LeftButton, dest);
            }
            for (int c = 0; c < Grid.ColCount(); ++c) EXPECT_GE(Grid.ColWidths(c), 0) << where;
            for (int r = 0; r < Grid.RowCount(); ++r) EXPECT_GE(Grid.RowHeights(r), 0) << where;
            EXPECT_FALSE(Grid.HintWindow().isVisible()) << where;
            Exercise();
        }
    // The first column's own sizing line, released anywhere.
    Grid.MouseActions.SizeFixedCol = true;
    for (double to : {-far, 0.0, 200.0, far}) {
        Grid.SetColWidths(0, 60);
        Mouse(Grid, QEvent::MouseMove, Qt::NoButton, {60, 50});
        Mouse(Grid, QEvent::MouseButtonPress, Qt::LeftButton, {60, 50});
        Mouse(Grid, QEvent::MouseMove, Qt::NoButton, {to, 50}, Qt::LeftButton);
        Mouse(Grid, QEvent::MouseButtonRelease, Qt::LeftButton, {to, 50});
        EXPECT_GE(Grid.ColWidths(0), 1) << to;
        Exercise();
    }
}

// The keys in grids of every shape at the ends: one row, one column, only
// fixed cells, footers and fixed right columns taking the rest; the
// current cell stays a cell of the grid.
TEST_F(InputBounds, KeysInGridsAtTheEnds) {
    Grid.SetOptions(Grid.Options() | goTabs | goRangeSelect);
    Grid.Navigation.AllowInsertRow = true;
    Grid.Navigation.AllowDeleteRow = true;
    const int keys[] = {Qt::Key_Home,   Qt::Key_End,   Qt::Key_Tab,      Qt::Key_Backtab, Qt::Key_Insert,
                        Qt::Key_Delete, Qt::Key_Space, Qt::Key_PageDown, Qt::Key_PageUp,  Qt::Key_A,
                        Qt::Key_Down,   Qt::Key_Up,    Qt::Key_Left,     Qt::Key_Right};
    const struct {
        int Cols, Rows, FixedCols, FixedRows, Footers, RightCols;
    } shapes[] = {{1, 1, 0, 0, 0, 0},   {2, 2, 1, 1, 0, 0}, {6, 3, 1, 1, 1, 1},
                  {6, 30, 5, 29, 0, 0}, {6, 4, 1, 1, 2, 4}, {3, 3, 0, 0, 0, 0}};
    for (const auto& shape : shapes)
        for (bool rowSelect : {false, true})
            for (THomeEndAction homeEnd : {heFirstLastColumn, heFirstLastRow})
                for (bool rows : {false, true}) {
                    Grid.SetColCount(shape.Cols);
                    Grid.SetRowCount(shape.Rows);
                    Grid.SetFixedCols(shape.FixedCols);
                    Grid.SetFixedRows(shape.FixedRows);
                    Grid.SetFixedFooters(shape.Footers);
                    Grid.SetFixedRightCols(shape.RightCols);
                    Grid.SetOptions(rowSelect ? Grid.Options() | goRowSelect : Grid.Options() & ~goRowSelect);
                    Grid.Navigation.HomeEndKey = homeEnd;
                    Grid.MouseActions.DisjunctRowSelect = rows;
                    Grid.MouseActions.DisjunctColSelect = !rows;
                    for (int key : keys)
                        for (Qt::KeyboardModifiers mods :
                             {Qt::KeyboardModifiers(), Qt::KeyboardModifiers(Qt::ShiftModifier),
                              Qt::KeyboardModifiers(Qt::ControlModifier)}) {
                            QTest::keyClick(&Grid, Qt::Key(key), mods);
                            ASSERT_GE(Grid.Col(), 0);
                            ASSERT_GE(Grid.Row(), 0);
                            ASSERT_LT(Grid.Col(), Grid.ColCount());
                            ASSERT_LT(Grid.Row(), Grid.RowCount());
                        }
                    (void)Grid.RenderToImage();
                    Grid.SetRowCount(shape.Rows);
                }
}

// Measuring and fitting with counts, extras and indexes at the ends.
TEST_F(InputBounds, MeasuringAtTheEnds) {
    Grid.MinRowHeight = 0;
    Grid.MaxRowHeight = 0;
    Grid.MinColumnWidth = 0;
    Grid.MaxColumnWidth = 0;
    for (int lines : kEnds)
        for (int extra : kEnds) {
            Grid.SetRowHeightForLines(3, lines, extra);
            EXPECT_GE(Grid.RowHeights(3), 0) << lines << " lines, extra " << extra;
            Grid.FitColumnWidths(true, extra);
            for (int c = 0; c < Grid.ColCount(); ++c) EXPECT_GE(Grid.ColWidths(c), 0) << "extra " << extra;
            Exercise();
        }
    for (int at : kEnds) {
        (void)Grid.MeasureCellContent(at, at, false);
        (void)Grid.MeasureCellContent(at, 2, true);
        Grid.MeasureColumnWidth(at, false);
        Grid.MeasureRowHeight(at, true);
        EXPECT_GE(Grid.GetRowLineCount(at), 1);
        Grid.SetRowHeightForLines(at, 2, 2);
        Grid.ExchangeRows(at, 2);
        Grid.ExchangeRows(2, at);
    }
    // Margins at the ends of int.
    for (int margin : kEnds) {
        Grid.TextMargin = {margin, margin};
        Grid.FitColumnWidths(false, 0);
        Grid.MeasureRowHeight(2, false);
        EXPECT_GE(Grid.ColWidths(2), 0) << margin;
        Exercise();
    }
}

// An image list of any size and count (it draws nothing).
struct TSizedImages : THTMLImageList {
    int N = 1, W = 16, H = 16;
    int Count() const override { return N; }
    int Width() const override { return W; }
    int Height() const override { return H; }
    void Draw(TCanvas&, const TRect&, int) const override {}
};

// The graphics cells hold, with their numbers at the ends of int: sizes of
// the image list, counts of images, angles, progress values, button sizes;
// each cell painted, measured and clicked.
TEST_F(InputBounds, CellGraphicsAtTheEnds) {
    TSizedImages images;
    Grid.GridImages = &images;
    Grid.SetOptions(Grid.Options() | goEditing);
    const auto add = [&](int col, int row, TCellType type) {
        TCellGraphic* g = Grid.CreateCellGraphic(col, row);
        g->CellType = type;
        return g;
    };
    for (int value : kEnds) {
        const std::string where = "value " + std::to_string(value);
        images.N = std::max(value, 0);
        images.W = std::max(value, 0);
        images.H = std::max(value, 0);
        for (bool across : {false, true}) {
            TCellGraphic* list = add(1, 1, ctImages);
            list->CellBoolean = across;
            list->ImageIndexes = {0, value, 1, INT_MAX};
        }
        add(2, 1, ctImageList)->CellIndex = value;
        TCellGraphic* data = add(3, 1, ctDataImage);
        data->CellIndex = value;
        Grid.SetCells(3, 1, std::to_string(value));
        add(4, 1, ctRotated)->CellAngle = value;
        add(5, 1, ctProgressPie)->CellAngle = value;
        add(1, 2, ctProgress);
        Grid.SetCells(1, 2, std::to_string(value));
        add(2, 2, ctButton)->CellIndex = value;
        add(3, 2, ctBitButton)->CellIndex = value;
        TCellGraphic* radio = add(4, 2, ctRadio);
        radio->RadioItems = {"one", "two"};
        radio->CellIndex = value;
        add(5, 2, ctCheckBox);
        Grid.ControlLook.SetCheckSize(value);
        Grid.ControlLook.SetRadioSize(value);
        for (TControlStyle style : {csClassic, csFlat, csWinXP, csQuintar, csExt, csGlyph, csTheme}) {
            Grid.ControlLook.SetControlStyle(style);
            (void)Grid.RenderToImage();
        }
        for (TCellHAlign h : {haLeft, haRight, haCenter, haBeforeText, haAfterText, haFull})
            for (TCellVAlign v : {vaTop, vaBottom, vaCenter, vaUnderText, vaAboveText, vaFull}) {
                for (int c = 1; c <= 5; ++c)
                    for (int r = 1; r <= 2; ++r)
                        if (TCellGraphic* g = Grid.GetCellGraphic(c, r)) {
                            g->CellHAlign = h;
                            g->CellVAlign = v;
                        }
                (void)Grid.RenderToImage();
            }
        Grid.FitColumnWidths(false, 0);
        for (int r = 1; r <= 2; ++r) Grid.MeasureRowHeight(r, false);
        for (int c = 1; c <= 5; ++c)
            for (int r = 1; r <= 2; ++r) {
                const TRect cell = Grid.CellRect(c, r);
                if (cell.IsEmpty()) continue;
                const QPointF at(cell.Left + 3, cell.Top + 3);
                Mouse(Grid, QEvent::MouseButtonPress, Qt::LeftButton, at);
                Mouse(Grid, QEvent::MouseButtonRelease, Qt::LeftButton, at);
                QTest::keyClick(&Grid, Qt::Key_Space);
            }
        for (int c = 0; c < Grid.ColCount(); ++c) EXPECT_GE(Grid.ColWidths(c), 0) << where;
        Exercise();
        Grid.SetRowCount(30);
        Grid.SetColCount(6);
        for (int c = 0; c < 6; ++c) Grid.SetColWidths(c, 60);
        for (int r = 0; r < 30; ++r) Grid.SetRowHeights(r, 20);
    }
    Grid.GridImages = nullptr;
}

}  // namespace
