/*
 * Checks the extended string grid's floating footer panel, background picture, header filter
 * button, look frame and fixed right columns by rendering the grid or its footer panel to an image
 * and testing pixels at positions taken from cell rectangles. Two fixtures set up a sized grid
 * with known colours and text: FooterGrid for the footer styles and BackGroundGrid for the
 * pictures. DarkPixels counts dark pixels in an area, so a test can tell whether text or an icon
 * was drawn there without matching exact glyphs.
 */
#include "grid/ExtStringGrid.h"
#include "tests/grid/GridTestSupport.h"

#include <QApplication>
#include <QImage>
#include <QTest>
#include <gtest/gtest.h>

using namespace cb::grid;
using namespace cb::grid::test;
using cb::gfx::TColor;

namespace {

// Counts over a half-open area, clipped to the image: Right and Bottom are excluded, so a rect
// {-5, 0, 10, 4} on an image 8 wide visits x 0..7 and y 0..3.
int DarkPixels(const QImage& img, const TRect& r) {
    int n = 0;
    for (int x = std::max(r.Left, 0); x < std::min(r.Right, img.width()); ++x)
        for (int y = std::max(r.Top, 0); y < std::min(r.Bottom, img.height()); ++y) n += IsDark(Px(img, x, y));
    return n;
}

QImage Solid(int w, int h, QColor c) {
    QImage img(w, h, QImage::Format_RGB32);
    img.fill(c);
    return img;
}

// Column 2 of rows 1 to 5 holds "row1" to "row5" and cell (1, 5) holds "total", so the last row
// has text the footer can show. White cells and black fonts make any drawn text count as dark.
struct FooterGrid : ::testing::Test {
    TExtStringGrid grid;
    void SetUp() override {
        grid.resize(400, 200);
        grid.SetColCount(4);
        grid.SetRowCount(6);
        grid.SetColor(cb::gfx::clWhite);
        grid.Font().SetColor(cb::gfx::clBlack);
        grid.FixedFont().SetColor(cb::gfx::clBlack);
        grid.FloatingFooter.SetColor(0x00FFFF);
        for (int r = 1; r < 6; ++r) grid.SetCellText(2, r, "row" + std::to_string(r));
        grid.SetCellText(1, 5, "total");
    }
    // Left is the sum of the widths of the columns before col, and Right is that plus the width
    // minus 1. Because DarkPixels excludes Right, the column's last pixel, where a grid line may
    // fall, is not counted.
    TRect PanelCol(int col) const {
        int x = 0;
        for (int c = 0; c < col; ++c) x += grid.ColWidths(c);
        return {x, 0, x + grid.ColWidths(col) - 1, grid.FooterPanel()->height()};
    }
};

TEST_F(FooterGrid, VisibilitySetsFooterCountAndPanelHeight) {
    const int fullArea = grid.CellArea().Height();
    grid.FloatingFooter.SetVisible(true);
    EXPECT_EQ(grid.FixedFooters(), 1);
    EXPECT_TRUE(grid.FooterRowFixed());
    // The panel is one pixel shorter than a row, and the cell area shrinks by exactly that height.
    EXPECT_EQ(grid.FooterPanel()->height(), grid.DefaultRowHeight() - 1);
    EXPECT_EQ(grid.CellArea().Height(), fullArea - (grid.DefaultRowHeight() - 1));
    EXPECT_EQ(grid.FooterPanel()->y(), grid.CellArea().Bottom);

    grid.SetDefaultRowHeight(30);  // the panel follows the row height
    EXPECT_EQ(grid.FooterPanel()->height(), 29);

    // Preview styles still reserve one footer, but the last row is no longer pinned.
    grid.FloatingFooter.SetFooterStyle(fsColumnPreview);
    EXPECT_FALSE(grid.FooterRowFixed());
    EXPECT_EQ(grid.FixedFooters(), 1);

    grid.FloatingFooter.SetVisible(false);
    EXPECT_EQ(grid.FixedFooters(), 0);
    EXPECT_EQ(grid.CellArea().Height(), fullArea);
    EXPECT_TRUE(grid.FooterPanel()->isHidden());
}

// A new look repaints the footer panel, which draws the fixed columns in it.
TEST_F(FooterGrid, ANewLookRepaintsThePanel) {
    grid.FloatingFooter.SetVisible(true);
    grid.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&grid));
    // Counts paint events reaching the panel; returning false lets each event through, so the
    // panel still paints.
    struct PaintCounter : QObject {
        int Paints = 0;
        bool eventFilter(QObject*, QEvent* e) override {
            if (e->type() == QEvent::Paint) ++Paints;
            return false;
        }
    } counter;
    grid.FooterPanel()->installEventFilter(&counter);
    // Flushes the paints left over from showing the grid, so that the count reset next holds only
    // paints caused by SetLook.
    QApplication::processEvents();
    counter.Paints = 0;
    grid.SetLook(glStandard);
    QApplication::processEvents();
    EXPECT_GE(counter.Paints, 1);
    counter.Paints = 0;
    grid.SetLook(glStandard);  // no change, no repaint
    QApplication::processEvents();
    EXPECT_EQ(counter.Paints, 0);
}

TEST_F(FooterGrid, FixedLastRowShowsTheLastRowInThePanel) {
    // Gives cell (3, 5) its own brush, so the panel must show that colour rather than the footer
    // colour in column 3.
    grid.SetCellBrushColor(3, 5, 0xFF0000);
    grid.FloatingFooter.SetVisible(true);
    QImage img = grid.FooterPanel()->RenderToImage();
    ASSERT_FALSE(img.isNull());
    EXPECT_GT(DarkPixels(img, PanelCol(1)), 0);  // "total"
    EXPECT_GT(DarkPixels(img, PanelCol(2)), 0);  // "row5"
    TRect own = PanelCol(3);
    EXPECT_EQ(Px(img, own.Left + 20, own.Bottom / 2), 0xFF0000u);  // the cell's own colour
    TRect fixed = PanelCol(0);
    EXPECT_EQ(Px(img, fixed.Left + 20, fixed.Bottom / 2), 0x00FFFFu);  // footer colour
    const int w = grid.FooterPanel()->FooterWidth();
    // Makes sure the probe just past the footer columns lies inside the image.
    ASSERT_LT(w + 5, img.width());
    EXPECT_EQ(Px(img, w + 5, img.height() / 2), cb::gfx::clWhite);  // the grid colour beyond the columns

    // the grid itself leaves the last row blank
    QImage cells = grid.RenderToImage();
    TRect last = grid.GetPlainCellRect(2, 5);
    // An empty rect means row 5 is out of view, and then there is nothing in the grid to check.
    if (!last.IsEmpty()) {
        EXPECT_EQ(DarkPixels(cells, last), 0);
    }

    // fixed vertical lines down the columns' right edges
    grid.SetLook(glStandard);
    img = grid.FooterPanel()->RenderToImage();
    EXPECT_EQ(Px(img, fixed.Right, fixed.Bottom / 2), cb::gfx::clGray);  // x = right - 1 of the column
}

TEST_F(FooterGrid, ColumnPreviewFollowsTheCurrentRow) {
    // Previews column 2 of the focused row: after FocusCell(1, 1) that is "row1".
    grid.FloatingFooter.SetColumn(2);
    grid.FloatingFooter.SetFooterStyle(fsColumnPreview);
    grid.FloatingFooter.SetVisible(true);
    grid.SetSelectionTextColor(0xFFFFFF);
    grid.FocusCell(1, 1, true);
    QImage a = grid.FooterPanel()->RenderToImage();
    const int w = grid.FooterPanel()->FooterWidth();
    const int h = a.height();
    EXPECT_EQ(Px(a, 0, h / 2), cb::gfx::clWhite);  // frame: white left, grey right
    EXPECT_EQ(Px(a, w - 1, h / 2), cb::gfx::clGray);
    // Skips the frame: 2 pixels at the left and right edges and 1 at the top and bottom.
    TRect inside{2, 1, w - 2, h - 1};
    int rowOne = DarkPixels(a, inside);
    EXPECT_GT(rowOne, 0);  // drawn in black although the selection text is white
    // With cell (2, 3) emptied, focusing row 3 must leave the preview blank, so the panel follows
    // the current row and shows no stale text.
    grid.SetCellText(2, 3, "");
    grid.FocusCell(1, 3, true);
    EXPECT_EQ(DarkPixels(grid.FooterPanel()->RenderToImage(), inside), 0);
}

TEST_F(FooterGrid, CustomPreviewExpandsTheTemplate) {
    grid.FloatingFooter.SetFooterStyle(fsCustomPreview);
    grid.FloatingFooter.SetVisible(true);
    grid.FocusCell(1, 2, true);
    const int w = grid.FooterPanel()->FooterWidth();
    TRect inside{2, 1, w - 2, grid.FooterPanel()->height() - 1};
    grid.FloatingFooter.SetCustomTemplate("<#7>");
    EXPECT_EQ(DarkPixels(grid.FooterPanel()->RenderToImage(), inside), 0);  // empty cell outside the grid
    grid.FloatingFooter.SetCustomTemplate("Value <#2>");
    // "<#2>" takes column 2 of the focused row 2, which holds "row2".
    EXPECT_EQ(grid.FooterPanel()->ExpandTemplate("Value <#2>"), "Value row2");
    EXPECT_GT(DarkPixels(grid.FooterPanel()->RenderToImage(), inside), 0);
}

// Asks for a filter button in column 2 only, so column 1 serves as the header without one.
struct FilterGrid : TExtStringGrid {
    bool HasColumnFilterButton(int col) override { return col == 2; }
};

TEST(HeaderFilter, ButtonDrawnAtTheRightOfTheHeader) {
    FilterGrid grid;
    grid.resize(300, 150);
    grid.SetColCount(4);
    grid.SetRowCount(4);
    // Moves the selection away from the probed cells, so selection colours do not add dark pixels
    // there.
    grid.SetSelection({3, 3, 3, 3});
    QImage img = grid.RenderToImage();
    for (int col : {1, 2}) {
        TRect c = grid.GetPlainCellRect(col, 0);
        // The button is taken as the 16 pixels at the header's right edge; the icon is probed 3 to
        // 13 pixels into it, and more than 20 dark pixels count as drawn.
        TRect funnel{c.Right - 16 + 3, c.Top + 3, c.Right - 16 + 13, c.Top + 13};
        if (col == 2)
            EXPECT_GT(DarkPixels(img, funnel), 20) << col;
        else
            EXPECT_EQ(DarkPixels(img, funnel), 0) << col;
    }
    TRect normal = grid.GetPlainCellRect(2, 1);
    EXPECT_EQ(DarkPixels(img, {normal.Right - 13, normal.Top + 3, normal.Right - 3, normal.Top + 13}), 0);
}

// Selecting only (4, 4) keeps every probed cell unselected, so it shows the picture.
struct BackGroundGrid : ::testing::Test {
    TExtStringGrid grid;
    void SetUp() override {
        grid.resize(400, 200);
        grid.SetColCount(5);
        grid.SetRowCount(5);
        grid.SetSelection({4, 4, 4, 4});
    }
    void SetPicture(const QImage& img) {
        cb::gfx::TBitmap b;
        b.SetImage(img);
        grid.BackGround.SetBitmap(b);
    }
    // Reads the pixel at offset (dx, dy) from the cell's top-left corner.
    TColor At(const QImage& img, int col, int row, int dx, int dy) const {
        TRect r = grid.GetPlainCellRect(col, row);
        return Px(img, r.Left + dx, r.Top + dy);
    }
};

TEST_F(BackGroundGrid, FixedPictureCoversTheCellsItMatches) {
    struct Case {
        TBackGroundCells cells;
        bool onNormal, onFixed;
    } cases[] = {{bcNormal, true, false}, {bcFixed, false, true}, {bcAll, true, true}};
    // A red picture compares as 0x0000FF in these values, and blue as 0xFF0000.
    SetPicture(Solid(400, 200, QColor(255, 0, 0)));
    grid.BackGround.SetDisplay(bdFixed);
    for (const Case& k : cases) {
        grid.BackGround.SetCells(k.cells);
        QImage img = grid.RenderToImage();
        EXPECT_EQ(At(img, 2, 2, 10, 8) == 0x0000FFu, k.onNormal) << k.cells;
        EXPECT_EQ(At(img, 0, 2, 10, 8) == 0x0000FFu, k.onFixed) << k.cells;
    }
    // placed at Left, Top with its own size
    SetPicture(Solid(10, 10, QColor(255, 0, 0)));
    grid.BackGround.SetCells(bcNormal);
    TRect c = grid.GetPlainCellRect(2, 2);
    grid.BackGround.SetLeft(c.Left + 20);
    grid.BackGround.SetTop(c.Top + 5);
    QImage img = grid.RenderToImage();
    EXPECT_EQ(At(img, 2, 2, 25, 10), 0x0000FFu);
    EXPECT_NE(At(img, 2, 2, 35, 10), 0x0000FFu);
    EXPECT_NE(At(img, 2, 2, 15, 10), 0x0000FFu);
    // a selected cell shows its selection instead
    grid.SetSelectionColor(0x00FF00);
    // The selection (2, 2)-(3, 2) covers cell (2, 2), which then shows the selection colour over
    // the picture.
    grid.SetSelection({2, 2, 3, 2});
    img = grid.RenderToImage();
    EXPECT_EQ(At(img, 2, 2, 25, 10), 0x00FF00u);
}

TEST_F(BackGroundGrid, TilesFollowTheColumnsNotTheScreen) {
    // 64 pixels wide: red left half, blue right half
    QImage pic = Solid(64, 300, QColor(255, 0, 0));
    for (int y = 0; y < pic.height(); ++y)
        for (int x = 32; x < 64; ++x) pic.setPixel(x, y, qRgb(0, 0, 255));
    SetPicture(pic);
    grid.BackGround.SetDisplay(bdTile);
    QImage img = grid.RenderToImage();
    // Each of columns 1 to 3 starts a new tile at phase 0, so dx 10 lands in the red half and dx
    // 40 in the blue half.
    for (int col : {1, 2, 3}) {
        EXPECT_EQ(At(img, col, 2, 10, 8), 0x0000FFu) << col;
        EXPECT_EQ(At(img, col, 2, 40, 8), 0xFF0000u) << col;
    }
    // a wider first column shifts the phase of the next by 70 mod 64 = 6
    grid.SetColWidths(1, 70);
    img = grid.RenderToImage();
    // With phase 6, dx 24 reads picture x 30, which is red, and dx 28 reads picture x 34, which is
    // blue.
    EXPECT_EQ(At(img, 2, 2, 24, 8), 0x0000FFu);
    EXPECT_EQ(At(img, 2, 2, 28, 8), 0xFF0000u);
    // counted from column 0 with bcAll
    grid.BackGround.SetCells(bcAll);
    img = grid.RenderToImage();
    EXPECT_EQ(At(img, 1, 2, 10, 8), 0x0000FFu);  // 64 mod 64 = 0
    EXPECT_EQ(At(img, 2, 2, 24, 8), 0x0000FFu);  // 134 mod 64 = 6 as before
    EXPECT_EQ(At(img, 2, 2, 28, 8), 0xFF0000u);
}

// Only glSoft and glExt, when not flat and with bsSingle, give a frame; each other case in the
// table lacks one of these.
TEST(LookFrame, DrawnForTheSoftAndGradientLooksOnly) {
    struct Case {
        TGridLook look;
        bool flat;
        TBorderStyle border;
        bool framed;
    } cases[] = {{glSoft, false, bsSingle, true},      {glExt, false, bsSingle, true},
                 {glStandard, false, bsSingle, false}, {glClassic, false, bsSingle, false},
                 {glSoft, true, bsSingle, false},      {glSoft, false, bsNone, false}};
    for (const Case& k : cases) {
        QWidget form;
        QPalette pal = form.palette();
        // A green form background shows through at the grid's outermost pixel when the frame is
        // drawn; the grey line sits one pixel inside, at x 1 and at y 1.
        pal.setColor(form.backgroundRole(), QColor(0, 255, 0));
        form.setPalette(pal);
        TExtStringGrid grid(&form);
        grid.resize(200, 120);
        grid.SetColCount(2);
        grid.SetRowCount(2);
        grid.SetLook(k.look);
        grid.SetFlat(k.flat);
        grid.SetBorderStyle(k.border);
        QImage img = grid.RenderToImage();
        const int y = img.height() / 2;
        EXPECT_EQ(Px(img, 1, y) == cb::gfx::clGray, k.framed) << k.look << k.flat << k.border;
        EXPECT_EQ(Px(img, 0, y) == 0x00FF00u, k.framed) << k.look << k.flat << k.border;
        EXPECT_EQ(Px(img, 100, 1) == cb::gfx::clGray, k.framed) << k.look << k.flat << k.border;
    }
}

}  // namespace

namespace {

// The same grid is drawn non-flat and flat, and a black pixel is looked for near the left edge of
// the fixed right column 3.
TEST(FixedRightColumns, BlackLinesInTheFlatLookOnly) {
    for (bool flat : {false, true}) {
        TExtStringGrid grid;
        grid.resize(400, 150);
        grid.SetColCount(4);
        grid.SetRowCount(4);
        grid.SetFixedRightCols(1);
        grid.SetFlat(flat);
        grid.SetLook(glStandard);
        grid.SetSelection({1, 1, 1, 1});
        QImage img = grid.RenderToImage();
        TRect c = grid.GetPlainCellRect(3, 2);
        int blackOnLeft = 0;
        // Scans 2 pixels left of the cell's left edge through 1 pixel right of it, at mid-height,
        // where the line between the scrolling and fixed right columns falls.
        for (int x = c.Left - 2; x <= c.Left + 1; ++x)
            blackOnLeft += Px(img, x, (c.Top + c.Bottom) / 2) == cb::gfx::clBlack;
        EXPECT_EQ(blackOnLeft > 0, flat) << flat;
    }
}

}  // namespace
