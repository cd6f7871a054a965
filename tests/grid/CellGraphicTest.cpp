// The graphics cells hold: creating and removing them, check box and radio
// state, sizes, and pixel probes of each kind as it is drawn.
#include "grid/ExtStringGrid.h"
#include "grid/draw/GridImageList.h"
#include "tests/grid/GridTestSupport.h"

#include "platform/gfx/Bitmap.h"

#include <QImage>
#include <gtest/gtest.h>

#include <climits>
#include <memory>
#include <string>

using namespace cb::grid;
using namespace cb::grid::test;
using cb::gfx::TColor;

namespace {

// A 16x16 image of one colour, the size the image lists are created with.
QImage Filled(QColor colour) {
    QImage img(16, 16, QImage::Format_ARGB32);
    img.fill(colour);
    return img;
}

TEST(CellGraphic, FindingCreatingAndRemoving) {
    TExtStringGrid grid;
    EXPECT_EQ(grid.GetCellGraphicType(1, 1), ctEmpty);
    EXPECT_FALSE(grid.CellHasProperties(1, 1));
    // Removing from a cell that has no graphic reports false.
    EXPECT_FALSE(grid.RemoveCellGraphic(1, 1));

    // No image list: nothing happens.
    grid.SetCellImageIndex(1, 1, 2, haRight, vaCenter);
    EXPECT_FALSE(grid.CellHasProperties(1, 1));
    TGridImageList images(16, 16);
    grid.GridImages = &images;
    // Once the list is set, the same call makes an image-list graphic holding index 2, leaves the
    // text empty and makes the index the cell's sort key.
    grid.SetCellImageIndex(1, 1, 2, haRight, vaCenter);
    EXPECT_EQ(grid.GetCellGraphicType(1, 1), ctImageList);
    EXPECT_EQ(grid.GetCellGraphic(1, 1)->CellIndex, 2);
    EXPECT_EQ(grid.Cells(1, 1), "");
    EXPECT_EQ(grid.GetGraphicSortKey(1, 1), 2);
    EXPECT_TRUE(grid.RemoveCellGraphic(1, 1));
    EXPECT_EQ(grid.GetCellGraphicType(1, 1), ctEmpty);

    // A shared graphic (a virtual check box) is let go, never freed.
    TCellGraphic shared(true);
    shared.CellType = ctVirtCheckBox;
    // One object goes into two cells. Removing it from one and then clearing every cell must leave
    // it alive, which the last check relies on.
    grid.SetCellGraphicObject(1, 2, &shared);
    grid.SetCellGraphicObject(2, 2, &shared);
    EXPECT_TRUE(grid.IsCheckBoxCell(2, 2));
    EXPECT_TRUE(grid.RemoveCellGraphic(1, 2));
    EXPECT_EQ(grid.GetCellGraphic(1, 2), nullptr);
    grid.ClearAllCells();
    EXPECT_EQ(shared.CellType, ctVirtCheckBox);  // still alive
}

TEST(CellGraphic, CheckBoxes) {
    TExtStringGrid grid;
    grid.CreateCellGraphic(1, 1)->CellType = ctDataCheckBox;
    bool checked = true;
    // GetCheckBoxState returns true because a check box is there, and writes the state itself to
    // checked.
    EXPECT_TRUE(grid.GetCheckBoxState(1, 1, checked));
    EXPECT_FALSE(checked);  // empty text
    const struct {
        const char* before;
        const char* after;
    } toggles[] = {{"Y", "N"}, {"N", "Y"}, {"maybe", "Y"}};
    for (const auto& t : toggles) {
        grid.SetCellText(1, 1, t.before);
        EXPECT_TRUE(grid.ToggleCheckBox(1, 1, false));
        EXPECT_EQ(grid.Cells(1, 1), t.after);
    }

    TCellGraphic* box = grid.CreateCellGraphic(2, 1);
    box->CellType = ctCheckBox;
    // A plain check box keeps its state in CellBoolean, not in the text.
    EXPECT_TRUE(grid.ToggleCheckBox(2, 1, true));
    EXPECT_TRUE(box->CellBoolean);
    // A handler that refuses editing makes the toggle return false and keep the state, while
    // SetCheckBoxState still changes it.
    grid.OnCanEditCell = [](QObject*, int, int, bool& can) { can = false; };
    EXPECT_FALSE(grid.ToggleCheckBox(2, 1, true));
    EXPECT_TRUE(box->CellBoolean);
    grid.SetCheckBoxState(2, 1, false);
    EXPECT_FALSE(box->CellBoolean);
    EXPECT_FALSE(grid.ToggleCheckBox(3, 1, false));  // no check box
}

TEST(CellGraphic, RadioGroupsCycle) {
    TExtStringGrid grid;
    TCellGraphic* g = grid.CreateCellGraphic(1, 1);
    g->CellType = ctRadio;
    g->RadioItems = {"one", "two", "three"};
    // CellIndex -1 makes the group follow the text: "three", the last item, wraps to "one", and
    // the index stays -1.
    g->CellIndex = -1;
    grid.SetCellText(1, 1, "three");
    grid.CycleRadio(1, 1, false);
    EXPECT_EQ(grid.Cells(1, 1), "one");
    EXPECT_EQ(g->CellIndex, -1);
    // With an index of 0 or more the index itself moves on, from 1 to 2, and the text follows it.
    g->CellIndex = 1;
    grid.CycleRadio(1, 1, false);
    EXPECT_EQ(g->CellIndex, 2);
    EXPECT_EQ(grid.Cells(1, 1), "three");
    int index = 0;
    EXPECT_TRUE(grid.GetRadioIndex(1, 1, index));
    EXPECT_EQ(index, 2);
    EXPECT_TRUE(grid.IsCheckOrRadioCell(1, 1));
    EXPECT_EQ(grid.GetRadioItems(1, 1)->size(), 3u);
}

// The can-edit and text events asked while a check box toggles or a radio
// group moves on may take the graphic (or its row) away: the cell is left
// as the handler left it.
TEST(CellGraphic, ToggleAndCycleWhenTheirEventsTakeTheGraphicAway) {
    // How the handler changes the grid: it removes the graphic, cuts the row count so row 2 is
    // gone, or puts a comment graphic in its place.
    enum TTake {
        tkGraphic,
        tkRows,
        tkOtherGraphic
    };
    const struct {
        const char* name;
        TCellType kind;
        bool textEvent;
        TTake take;
    } cases[] = {
        {"check box, can-edit takes the graphic", ctCheckBox, false, tkGraphic},
        {"check box, can-edit takes the rows", ctCheckBox, false, tkRows},
        {"check box, can-edit puts another graphic in", ctCheckBox, false, tkOtherGraphic},
        {"data check box, can-edit takes the graphic", ctDataCheckBox, false, tkGraphic},
        {"radio group, can-edit takes the graphic", ctRadio, false, tkGraphic},
        {"radio group, can-edit takes the rows", ctRadio, false, tkRows},
        {"radio group, can-edit puts another graphic in", ctRadio, false, tkOtherGraphic},
        {"radio group, display text takes the graphic", ctRadio, true, tkGraphic},
        {"radio group, display text takes the rows", ctRadio, true, tkRows},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        TExtStringGrid grid;
        grid.SetRowCount(5);
        TCellGraphic* g = grid.CreateCellGraphic(1, 2);
        g->CellType = c.kind;
        g->RadioItems = {"one", "two", "three"};
        // The text-event cases use -1, the text-following mode seen in RadioGroupsCycle.
        g->CellIndex = c.textEvent ? -1 : 0;
        grid.SetCellText(1, 2, "two");
        bool taken = false;
        // Acts once and only for cell (1, 2), so later events in the same call leave the changed
        // grid alone.
        auto take = [&grid, &taken, &c](int col, int row) {
            if (taken || col != 1 || row != 2) return;
            taken = true;
            if (c.take == tkRows)
                grid.SetRowCount(1);
            else if (c.take == tkGraphic)
                grid.RemoveCellGraphic(1, 2);
            else
                grid.CreateCellGraphic(1, 2)->CellType = ctComment;
        };
        if (c.textEvent)
            grid.OnGetDisplText = [take](QObject*, int col, int row, std::string&) { take(col, row); };
        else
            grid.OnCanEditCell = [take](QObject*, int row, int col, bool&) { take(col, row); };
        // CycleRadio returns nothing, so the comma expression counts the radio cases as not
        // toggled; the check box cases use ToggleCheckBox's result.
        const bool toggled = c.kind == ctRadio ? (grid.CycleRadio(1, 2, true), false) : grid.ToggleCheckBox(1, 2, true);
        EXPECT_TRUE(taken);
        EXPECT_FALSE(toggled);
        // The graphic put in meanwhile keeps its fresh defaults, so the toggle wrote nothing into
        // it.
        if (c.take == tkOtherGraphic) {
            ASSERT_EQ(grid.GetCellGraphicType(1, 2), ctComment);
            EXPECT_FALSE(grid.GetCellGraphic(1, 2)->CellBoolean);
            EXPECT_EQ(grid.GetCellGraphic(1, 2)->CellIndex, 0);
        }
        // The text stays as set unless its row went away.
        if (c.take != tkRows) {
            EXPECT_EQ(grid.Cells(1, 2), "two");
        }
    }
}

TEST(CellGraphic, PictureSizeByStretchMode) {
    // Here CellAngle picks the stretch mode and CellIndex the margin. A 200x100 picture fitted
    // into 100x100 keeps its size in mode 0, fills the box in modes 1 and 3, and keeps its aspect
    // as 100x50 in modes 2 and 4; a margin of 10 brings mode 1 down to 90x90.
    TCellGraphic g;
    g.CellType = ctPicture;
    g.TakePicture(std::make_unique<cb::gfx::TBitmap>(200, 100));
    const struct {
        int mode, margin, w, h;
    } cases[] = {{0, 0, 200, 100}, {1, 0, 100, 100}, {2, 0, 100, 50},
                 {3, 0, 100, 100}, {4, 0, 100, 50},  {1, 10, 90, 90}};
    for (const auto& c : cases) {
        g.CellAngle = c.mode;
        g.CellIndex = c.margin;
        const cb::gfx::TSize s = g.GetPictureSize(100, 100);
        EXPECT_EQ(s.cx, c.w) << c.mode;
        EXPECT_EQ(s.cy, c.h) << c.mode;
    }
    // A picture that fits keeps its size in the shrink-only modes.
    g.CellIndex = 0;
    for (int mode : {3, 4}) {
        g.CellAngle = mode;
        // In modes 3 and 4 a 400x400 area leaves the 200-pixel width as it is.
        EXPECT_EQ(g.GetPictureSize(400, 400).cx, 200);
    }
}

TEST(CellGraphic, SizesOnScreen) {
    TExtStringGrid grid;
    TGridImageList images(16, 16);
    grid.GridImages = &images;
    grid.SetCellText(1, 1, "text");
    const struct {
        TCellType type;
        TCellHAlign h;
        TCellVAlign v;
        bool text;
        int w, hgt;
    } cases[] = {
        {ctImageList, haLeft, vaTop, true, 0, 16},  // beside text: no width
        {ctImageList, haBeforeText, vaTop, true, 16, 16},
        {ctImageList, haLeft, vaTop, false, 16, 16},  // empty text
        {ctCheckBox, haLeft, vaTop, true, 15, 15},
        {ctProgressPie, haLeft, vaTop, true, 20, 20},
        {ctComment, haLeft, vaTop, true, 0, 0},
        {ctCheckBox, haLeft, vaFull, true, 15, 21},  // the cell's height
    };
    for (const auto& c : cases) {
        grid.SetCellText(1, 1, c.text ? "text" : "");
        // Each round calls CreateCellGraphic on the same cell and sets the type and both
        // alignments afresh.
        TCellGraphic* g = grid.CreateCellGraphic(1, 1);
        g->CellType = c.type;
        g->CellHAlign = c.h;
        g->CellVAlign = c.v;
        const cb::gfx::TSize s = grid.GetCellGraphicSize(1, 1);
        EXPECT_EQ(s.cx, c.w) << int(c.type);
        EXPECT_EQ(s.cy, c.hgt) << int(c.type);
    }
    TCellGraphic* b = grid.CreateCellGraphic(2, 1);
    b->CellType = ctButton;
    // For a button the height and width are packed as the high and low 16 bits of CellIndex (12
    // and 30), and the top and left offsets into CellValue (3 and 4); the checks below read them
    // back as 30x12 at left + 4, top + 3.
    b->CellIndex = (12 << 16) | 30;
    b->CellValue = (3 << 16) | 4;
    EXPECT_EQ(grid.GetCellGraphicSize(2, 1).cx, 30);
    TRect r;
    ASSERT_TRUE(grid.GetButtonRect(2, 1, r));
    const TRect cell = grid.GetMergedCellRect(2, 1);
    EXPECT_EQ(r.Left, cell.Left + 4);
    EXPECT_EQ(r.Top, cell.Top + 3);
    EXPECT_EQ(r.Width(), 30);
    EXPECT_EQ(r.Height(), 12);
}

// ---------------------------------------------------------------------------
// Drawing

class TProbeGrid : public TExtStringGrid {
public:
    using TExtStringGrid::CalcRotatedTextOrigin;
};

// Each Drawn test paints a 500x200 white grid of five 104-pixel columns. The selection sits at
// cell (4, 5), away from the probes. The image list holds red, green and blue at indexes 0, 1 and
// 2.
struct Drawn : ::testing::Test {
    TProbeGrid grid;
    TGridImageList images{16, 16};
    void SetUp() override {
        grid.resize(500, 200);
        grid.SetColCount(5);
        grid.SetRowCount(6);
        grid.SetColor(cb::gfx::clWhite);
        grid.SetSelection({4, 5, 4, 5});  // away from the probed cells
        for (int c = 0; c < 5; ++c) grid.SetColWidths(c, 104);
        images.Add(Filled(Qt::red));
        images.Add(Filled(Qt::green));
        images.Add(Filled(Qt::blue));
        grid.GridImages = &images;
    }
    TRect Cell(int col, int row) const { return grid.CellRect(col, row); }
    QImage Shot() { return grid.RenderToImage(); }
};

TEST_F(Drawn, CheckBoxesByStateAndAlignment) {
    TCellGraphic* on = grid.CreateCellGraphic(1, 1);
    on->CellType = ctCheckBox;
    on->CellBoolean = true;
    grid.CreateCellGraphic(1, 2)->CellType = ctCheckBox;
    // Right-aligned text keeps the box left of it.
    TCellGraphic* right = grid.CreateCellGraphic(2, 1);
    right->CellType = ctCheckBox;
    grid.SetCellText(2, 1, "Label");
    grid.SetCellAlignment(2, 1, taRightJustify);
    const QImage img = Shot();

    const TRect a = Cell(1, 1);
    // The box begins one pixel inside the cell, so its centre is left + 1 + half the check size,
    // and likewise from the top.
    const int s = grid.ControlLook.CheckSize();
    const int cx = a.Left + 1 + s / 2;
    const int cy = a.Top + 1 + s / 2;
    EXPECT_TRUE(IsDark(Px(img, cx, cy)));                           // the tick
    EXPECT_EQ(Px(img, cx, Cell(1, 2).Top + 1 + s / 2), 0xFFFFFFu);  // empty box
    EXPECT_NE(Px(img, a.Left + 1, cy), 0xFFFFFFu);                  // its frame

    // The box's left edge: the text width + 4 and one more pixel stay free.
    cb::gfx::TCanvas measure;
    measure.Font().Assign(grid.Font());
    const int textWidth = measure.TextWidth("Label");
    const TRect b = Cell(2, 1);
    const int boxLeft = b.Right - (textWidth + 4) - s - 1;
    EXPECT_NE(Px(img, boxLeft, b.Top + 1 + s / 2), 0xFFFFFFu);
    // One pixel further left must be background, so the box begins exactly at boxLeft.
    EXPECT_EQ(Px(img, boxLeft - 1, b.Top + 1 + s / 2), 0xFFFFFFu);
    EXPECT_EQ(Px(img, boxLeft + s + 1, b.Top + 1 + s / 2 - 7), 0xFFFFFFu);  // free above the text
}

TEST_F(Drawn, CheckBoxStylesWithGlyphs) {
    for (TControlStyle style : {csExt, csWinXP, csQuintar, csFlat}) {
        grid.ControlLook.SetControlStyle(style);
        TCellGraphic* on = grid.CreateCellGraphic(1, 1);
        on->CellType = ctCheckBox;
        on->CellBoolean = true;
        grid.CreateCellGraphic(1, 2)->CellType = ctCheckBox;
        const QImage img = Shot();
        auto ink = [&](int row) {
            int n = 0;
            const TRect r = Cell(1, row);
            // Counts dark pixels in an 8x8 square 4 pixels inside the cell, where every style puts
            // its box.
            for (int x = r.Left + 4; x < r.Left + 12; ++x)
                for (int y = r.Top + 4; y < r.Top + 12; ++y) n += IsDark(Px(img, x, y));
            return n;
        };
        EXPECT_GT(ink(1), ink(2)) << int(style);  // the tick shows only when checked
    }
}

TEST_F(Drawn, NodesShowPlusWhenContracted) {
    grid.SetRowCount(6);
    TCellGraphic* node = grid.CreateCellGraphic(0, 1);
    node->CellType = ctNode;
    // The node starts expanded and draws a minus; ContractNode(1) turns it into a plus.
    node->CellIndex = 2;
    const TRect r = Cell(0, 1);
    const int left = r.Left + 4;
    // The 8-pixel box is 4 pixels in from the left and centred vertically. top + 3 lies on the
    // horizontal bar and top + 1 on the vertical bar that only a plus has.
    const int top = r.Top + (r.Height() - 8) / 2;
    QImage img = Shot();
    EXPECT_TRUE(IsDark(Px(img, left + 3, top + 3)));   // minus
    EXPECT_FALSE(IsDark(Px(img, left + 3, top + 1)));  // no plus bar
    EXPECT_TRUE(IsDark(Px(img, left - 1, top + 3)));   // the box
    grid.ContractNode(1);
    img = Shot();
    EXPECT_TRUE(IsDark(Px(img, left + 3, top + 1)));

    // Leaf glyphs and tree lines.
    grid.CellNode.SetNodeType(cnLeaf);
    grid.CellNode.SetShowTree(true);
    grid.ExpandNode(1);
    grid.EnsureCellProperties(0, 2)->NodeLevel = 1;
    img = Shot();
    EXPECT_NE(Px(img, r.Left + 5, r.Top + 8), 0xFFFFFFu);  // the glyph
    const TRect child = Cell(0, 2);
    const int mid = child.Top + (child.Height() - 1) / 2;
    EXPECT_EQ(Px(img, child.Left + 16 - 4, mid), 0xC0C0C0u);  // the tree line
}

// Whether the grid has node rows is remembered between paints (a paint
// costs what shows, not the row count) and follows every change: a node
// made, moved away with its row, turned into another kind, or given back.
TEST_F(Drawn, TheGridKnowsWhenNodesComeAndGo) {
    grid.SetRowCount(8);
    (void)Shot();
    EXPECT_EQ(grid.NodeCount(), 0);
    TCellGraphic* node = grid.CreateCellGraphic(0, 5);
    node->CellType = ctNode;
    (void)Shot();
    EXPECT_EQ(grid.NodeCount(), 1) << "a graphic made a node";
    // No paint comes between the removal and the count, so NodeCount must follow the change
    // itself.
    grid.RemoveRows(5, 1);
    EXPECT_EQ(grid.NodeCount(), 0) << "its row removed";
    TCellGraphic* other = grid.CreateCellGraphic(0, 2);
    (void)Shot();
    // A graphic that is not a node yet counts for nothing; turning it into a node later must be
    // noticed without another paint.
    EXPECT_EQ(grid.NodeCount(), 0);
    other->CellType = ctNode;
    EXPECT_EQ(grid.NodeCount(), 1) << "a graphic made a node after a paint";
    // The node moves with its row from 2 to 6.
    grid.ExchangeRows(2, 6);
    EXPECT_TRUE(grid.IsNodeRow(6));
    EXPECT_EQ(grid.NodeCount(), 1);
    other->CellType = ctCheckBox;
    EXPECT_EQ(grid.NodeCount(), 0) << "no longer a node";
    other->CellType = ctNode;
    // Hiding rows 5 to 7 hides the node on row 6.
    grid.HideRows(5, 7);
    EXPECT_EQ(grid.NodeCount(), 0) << "hidden";
    grid.UnhideAllRows();
    EXPECT_EQ(grid.NodeCount(), 1) << "back";
}

TEST_F(Drawn, ProgressBarsFillTheirShare) {
    TCellGraphic* bar = grid.CreateCellGraphic(1, 1);
    bar->CellType = ctProgress;
    bar->CellColor = 0x0000FF;    // red
    bar->CellColorTo = 0x00FF00;  // green
    grid.SetCellText(1, 1, "50");
    TCellGraphic* bad = grid.CreateCellGraphic(1, 2);
    bad->CellType = ctProgress;
    grid.SetCellText(1, 2, "half");
    QImage img;
    // A text that is no number must not throw while painting.
    ASSERT_NO_THROW(img = Shot());
    const TRect r = Cell(1, 1);  // 104 wide: 100 inside the frame
    const int y = r.Top + 3;
    // At 50 the first 50 of the 100 inner pixels, left + 2 to left + 51, take CellColor, and the
    // rest up to left + 101 take CellColorTo.
    EXPECT_EQ(Px(img, r.Left + 2, y), 0x0000FFu);
    EXPECT_EQ(Px(img, r.Left + 51, y), 0x0000FFu);
    EXPECT_EQ(Px(img, r.Left + 52, y), 0x00FF00u);
    EXPECT_EQ(Px(img, r.Left + 101, y), 0x00FF00u);
    EXPECT_EQ(Px(img, r.Left + 1, y), 0x000000u);  // the frame
    // The label "50%" in the inverted colours across both parts.
    bool cyan = false, magenta = false;
    // The label is drawn inverted over each part, red becoming cyan and green becoming magenta, so
    // finding both colours shows it crosses the boundary.
    for (int x = r.Left + 2; x < r.Left + 102; ++x)
        for (int yy = r.Top + 2; yy < r.Bottom - 3; ++yy) {
            const TColor c = Px(img, x, yy);
            auto r8 = cb::gfx::GetRValue(c), g8 = cb::gfx::GetGValue(c), b8 = cb::gfx::GetBValue(c);
            cyan = cyan || (r8 < 100 && g8 > 180 && b8 > 180);
            magenta = magenta || (r8 > 180 && g8 < 100 && b8 > 180);
        }
    EXPECT_TRUE(cyan);
    EXPECT_TRUE(magenta);
    // A text that is no number draws no bar.
    EXPECT_EQ(Px(img, Cell(1, 2).Left + 2, Cell(1, 2).Top + 3), 0xFFFFFFu);
}

TEST_F(Drawn, ImageListImagesByPlacementAndData) {
    grid.SetCellText(1, 1, "Header");
    grid.SetCellImageIndex(1, 1, 2, haRight, vaCenter);
    TCellGraphic* data = grid.CreateCellGraphic(2, 1);
    data->CellType = ctDataImage;
    grid.SetCellText(2, 1, "1");
    TCellGraphic* bad = grid.CreateCellGraphic(2, 2);
    bad->CellType = ctDataImage;
    grid.SetCellText(2, 2, "x");
    TCellGraphic* many = grid.CreateCellGraphic(3, 1);
    many->CellType = ctImages;
    many->ImageIndexes = {0, 2};
    many->CellBoolean = true;
    QImage img;
    ASSERT_NO_THROW(img = Shot());

    const TRect r = Cell(1, 1);
    // The 16-pixel image is centred vertically and ends one pixel inside the right edge, spanning
    // right - 17 to right - 2; the pixel at right - 18 is no longer blue.
    const int top = r.Top + (r.Height() - 16) / 2;
    EXPECT_EQ(Px(img, r.Right - 1 - 16, top + 8), 0xFF0000u);  // blue, 0x00BBGGRR
    EXPECT_EQ(Px(img, r.Right - 2, top + 8), 0xFF0000u);
    EXPECT_NE(Px(img, r.Right - 1 - 17, top + 8), 0xFF0000u);
    // ctDataImage takes the index from the text: "1" draws green, and the non-number "x" draws
    // nothing.
    EXPECT_EQ(Px(img, Cell(2, 1).Left + 8, Cell(2, 1).Top + 8), 0x00FF00u);
    EXPECT_EQ(Px(img, Cell(2, 2).Left + 8, Cell(2, 2).Top + 8), 0xFFFFFFu);
    // ctImages draws ImageIndexes side by side, 16 pixels apart: red centred at +8, blue at +24.
    EXPECT_EQ(Px(img, Cell(3, 1).Left + 8, Cell(3, 1).Top + 8), 0x0000FFu);
    EXPECT_EQ(Px(img, Cell(3, 1).Left + 24, Cell(3, 1).Top + 8), 0xFF0000u);
}

TEST_F(Drawn, RadioItemsCommentsAndPies) {
    // A 60-pixel row leaves room for all three items, one text line apart.
    grid.SetRowHeights(1, 60);
    TCellGraphic* radio = grid.CreateCellGraphic(1, 1);
    radio->CellType = ctRadio;
    radio->RadioItems = {"A", "B", "C"};
    radio->CellIndex = -1;
    grid.SetCellText(1, 1, "B");
    grid.CreateCellGraphic(2, 1)->CellType = ctComment;
    TCellGraphic* pie = grid.CreateCellGraphic(3, 1);
    pie->CellType = ctProgressPie;
    // For a pie CellAngle carries the value, here 50 of 100.
    pie->CellAngle = 50;
    pie->CellColor = 0x00FF00;
    const QImage img = Shot();

    cb::gfx::TCanvas measure;
    measure.Font().Assign(grid.Font());
    const int line = measure.TextHeight("gh");
    const TRect r = Cell(1, 1);
    const int centre = grid.ControlLook.RadioSize() / 2;
    // Item i's dot is at the centre of its circle, 2 pixels in and i lines down.
    auto dot = [&](int i) { return Px(img, r.Left + 2 + centre, r.Top + i * line + 2 + centre); };
    EXPECT_FALSE(IsDark(dot(0)));
    EXPECT_TRUE(IsDark(dot(1)));  // the item named by the text
    EXPECT_FALSE(IsDark(dot(2)));

    const TRect c = Cell(2, 1);
    // A comment marks its top right corner in red; a few pixels further in, the cell stays white.
    EXPECT_EQ(Px(img, c.Right - 2, c.Top + 2), 0x0000FFu);  // red corner
    EXPECT_EQ(Px(img, c.Right - 6, c.Top + 5), 0xFFFFFFu);

    const TRect p = Cell(3, 1);
    EXPECT_EQ(Px(img, p.Left + 1 + 15, p.Top + 1 + 10), 0x00FF00u);  // the filled right half
    EXPECT_EQ(Px(img, p.Left + 1 + 5, p.Top + 1 + 10), 0xFFFFFFu);
}

// Turned text is drawn whole at every angle and alignment: its ink keeps
// off the edges of the cell it is clipped to (a cut glyph leaves ink right
// on the cut) and lies on the side the alignment names.
TEST_F(Drawn, RotatedTextIsDrawnWholeAtEveryAngleAndAlignment) {
    grid.SetRowHeights(1, 110);
    grid.SetColWidths(1, 110);
    struct TPlace {
        const char* Name;
        TAlignment H;
        TVAlignment V;
    };
    const TPlace places[] = {{"top left", taLeftJustify, vtaTop},
                             {"bottom right", taRightJustify, vtaBottom},
                             {"centre", taCenter, vtaCenter}};
    for (const int angle : {0, 45, 90, 135, 180, 270, 315, -90})
        for (const TPlace& place : places) {
            SCOPED_TRACE(std::to_string(angle) + " " + place.Name);
            // The graphic is made afresh each round, so no angle carries over.
            grid.RemoveCellGraphic(1, 1);
            TCellGraphic* turned = grid.CreateCellGraphic(1, 1);
            turned->CellType = ctRotated;
            turned->CellAngle = angle;
            grid.SetCellText(1, 1, "Rotated");
            // The alignment is taken from OnGetAlignment at paint time, so each round only has to
            // change place.
            grid.OnGetAlignment = [&](QObject*, int, int, TAlignment& h, TVAlignment& v) {
                h = place.H;
                v = place.V;
            };
            const QImage img = Shot();
            const TRect cell = Cell(1, 1);
            // The bounds start inverted, with right and bottom at the cell's top left and left and
            // top at its bottom right, so the first dark pixel sets every edge.
            TRect ink{cell.Right, cell.Bottom, cell.Left, cell.Top};
            for (int x = cell.Left; x < cell.Right; ++x)
                for (int y = cell.Top; y < cell.Bottom; ++y)
                    if (IsDark(Px(img, x, y))) {
                        ink.Left = std::min(ink.Left, x);
                        ink.Top = std::min(ink.Top, y);
                        ink.Right = std::max(ink.Right, x + 1);
                        ink.Bottom = std::max(ink.Bottom, y + 1);
                    }
            ASSERT_LT(ink.Left, ink.Right);
            // The clip is the cell less two pixels on every side.
            EXPECT_GT(ink.Left, cell.Left + 2);
            EXPECT_GT(ink.Top, cell.Top + 2);
            EXPECT_LT(ink.Right, cell.Right - 2);
            EXPECT_LT(ink.Bottom, cell.Bottom - 2);
            const int midX = (cell.Left + cell.Right) / 2, midY = (cell.Top + cell.Bottom) / 2;
            // In the 110-pixel cell, aligned text must reach more than 20 pixels beyond the middle
            // on its side.
            if (place.H == taLeftJustify) EXPECT_LT(ink.Left, midX - 20);
            if (place.H == taRightJustify) EXPECT_GT(ink.Right, midX + 20);
            if (place.V == vtaTop) EXPECT_LT(ink.Top, midY - 20);
            if (place.V == vtaBottom) EXPECT_GT(ink.Bottom, midY + 20);
        }
    grid.OnGetAlignment = nullptr;
}

// Bars and pies at and past the ends of their range: nothing filled at 0
// or below, everything at 100 or above, and never a pixel outside the cell.
TEST_F(Drawn, BarsAndPiesAtTheEndsOfTheirRange) {
    grid.SetRowHeights(1, 30);
    const struct {
        int Value;
        bool Empty, Full;
    } cases[] = {{-25, true, false}, {0, true, false}, {100, false, true}, {150, false, true}, {INT_MAX, false, true}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Value);
        grid.RemoveCellGraphic(1, 1);
        grid.RemoveCellGraphic(2, 1);
        TCellGraphic* bar = grid.CreateCellGraphic(1, 1);
        bar->CellType = ctProgress;
        bar->CellColor = 0x0000FF;
        bar->CellColorTo = 0x00FF00;
        grid.SetCellText(1, 1, std::to_string(c.Value));
        TCellGraphic* pie = grid.CreateCellGraphic(2, 1);
        pie->CellType = ctProgressPie;
        pie->CellAngle = c.Value;
        pie->CellColor = 0x00FF00;
        const QImage img = Shot();
        const TRect b = Cell(1, 1);
        EXPECT_EQ(Px(img, b.Left + 2, b.Top + 3) == 0x0000FFu, !c.Empty);
        // The bar's first inner pixel is red whenever anything is filled, and its last, at right -
        // 3, only when full.
        EXPECT_EQ(Px(img, b.Right - 3, b.Top + 3) == 0x0000FFu, c.Full);
        const TRect p = Cell(2, 1);
        int filled = 0;
        // Five points spread around the pie, left, right, below and in both upper quarters: either
        // all are green or none is.
        for (const TPoint at : {TPoint{15, 10}, TPoint{5, 10}, TPoint{10, 16}, TPoint{14, 5}, TPoint{6, 5}})
            filled += Px(img, p.Left + 1 + at.X, p.Top + 1 + at.Y) == 0x00FF00u;
        EXPECT_EQ(filled, c.Full ? 5 : 0);
        // Neighbouring cells, less their one-pixel lines, must hold neither colour.
        for (const TRect& n : {Cell(0, 1), Cell(3, 1), Cell(1, 2), Cell(2, 2)})
            for (int x = n.Left + 1; x < n.Right - 1; ++x)
                for (int y = n.Top + 1; y < n.Bottom - 1; ++y) {
                    const TColor px = Px(img, x, y);
                    ASSERT_TRUE(px != 0x0000FFu && px != 0x00FF00u) << "spilled into a neighbour";
                }
    }
}

// The theme's check box and radio items need visual styles: without them
// nothing is drawn. A data check box whose text and check-true text are both
// empty is checked. Images of ctImages without an image list take no room.
TEST_F(Drawn, ThemedControlsDataCheckBoxesAndImagesWithoutTheirMeans) {
    // Counts the non-white pixels inside a cell, leaving out its border lines.
    const auto ink = [](const QImage& img, const TRect& c) {
        int n = 0;
        for (int x = c.Left + 1; x < c.Right - 2; ++x)
            for (int y = c.Top + 1; y < c.Bottom - 2; ++y) n += Px(img, x, y) != 0xFFFFFFu;
        return n;
    };
    grid.ControlLook.SetControlStyle(csTheme);
    grid.CreateCellGraphic(1, 1)->CellType = ctCheckBox;
    TCellGraphic* radio = grid.CreateCellGraphic(2, 1);
    radio->CellType = ctRadio;
    radio->RadioItems = {"", ""};
    radio->CellIndex = 0;
    for (const bool styles : {true, false}) {
        SCOPED_TRACE(styles);
        grid.XPLook = styles;
        const QImage img = Shot();
        EXPECT_EQ(ink(img, Cell(1, 1)) > 0, styles);
        EXPECT_EQ(ink(img, Cell(2, 1)) > 0, styles);
    }
    // Styles go back on so the data check box below is read with them.
    grid.XPLook = true;

    grid.CreateCellGraphic(1, 2)->CellType = ctDataCheckBox;
    std::string checkTrue;
    // OnGetCheckTrue supplies the text that means checked: with it and the cell text both empty
    // the box reads as checked, while "Y" over an empty text reads unchecked.
    grid.OnGetCheckTrue = [&](QObject*, int, int, std::string& text) { text = checkTrue; };
    for (const char* t : {"", "Y"}) {
        checkTrue = t;
        bool checked = false;
        ASSERT_TRUE(grid.GetCheckBoxState(1, 2, checked));
        EXPECT_EQ(checked, checkTrue.empty()) << t;
    }

    // Without an image list, the ctImages cell's text must start at the same x as the plain text
    // in row 3 below it, and still off the cell's edge.
    grid.GridImages = nullptr;
    TCellGraphic* many = grid.CreateCellGraphic(3, 2);
    many->CellType = ctImages;
    many->ImageIndexes = {0, 1};
    many->CellHAlign = haBeforeText;
    grid.SetCellText(3, 2, "Text");
    grid.SetCellText(3, 3, "Text");
    const QImage img = Shot();
    const auto firstDark = [&](const TRect& c) {
        for (int x = c.Left; x < c.Right; ++x)
            for (int y = c.Top; y < c.Bottom; ++y)
                if (IsDark(Px(img, x, y))) return x - c.Left;
        return -1;
    };
    EXPECT_EQ(firstDark(Cell(3, 2)), firstDark(Cell(3, 3)));
    EXPECT_GT(firstDark(Cell(3, 2)), 0);
}

// An image placed before or after the text stands beside it, not over it,
// however the text is aligned: before its first ink, or after its last.
TEST_F(Drawn, ImagesBeforeOrAfterTheTextStandBesideItInEveryAlignment) {
    for (const TCellHAlign place : {haBeforeText, haAfterText})
        for (const TAlignment align : {taLeftJustify, taCenter, taRightJustify}) {
            SCOPED_TRACE(std::to_string(int(place)) + " " + std::to_string(int(align)));
            grid.SetCellText(1, 1, "Member");
            grid.SetCellAlignment(1, 1, align);
            grid.SetCellImageIndex(1, 1, 0, place, vaCenter);
            const QImage img = Shot();
            const TRect c = Cell(1, 1);
            // The image and text extents start inverted, left at the cell's right and right at -1,
            // so the first matching pixel sets both.
            int imageLeft = c.Right, imageRight = -1, textLeft = c.Right, textRight = -1;
            for (int x = c.Left; x < c.Right; ++x)
                for (int y = c.Top; y < c.Bottom; ++y) {
                    const TColor px = Px(img, x, y);
                    if (px == 0x0000FFu) {  // the red image
                        imageLeft = std::min(imageLeft, x);
                        imageRight = std::max(imageRight, x);
                    } else if (IsDark(px)) {
                        textLeft = std::min(textLeft, x);
                        textRight = std::max(textRight, x);
                    }
                }
            // Exactly 16 columns of red: the image is whole and no text covers it.
            ASSERT_EQ(imageRight - imageLeft + 1, 16);
            ASSERT_LE(textLeft, textRight);
            if (place == haBeforeText)
                EXPECT_LT(imageRight, textLeft);
            else
                EXPECT_GT(imageLeft, textRight);
        }
}

TEST_F(Drawn, RotatedTextOrigin) {
    cb::gfx::TCanvas canvas;
    canvas.Font().Assign(grid.Font());
    const int w = canvas.TextWidth("Turned");
    const TRect r{10, 20, 110, 120};
    const TPoint o = grid.CalcRotatedTextOrigin(canvas, r, 90, vtaTop, taLeftJustify, "Turned");
    // Inside the lines' pixel and the text margins, as plain text starts.
    EXPECT_EQ(o.X, 10 + 1 + 2);
    // At 90 degrees the origin is one text width below the top margin, where text running upward
    // starts.
    EXPECT_EQ(o.Y, 20 + 1 + 2 + w);
    const TPoint flat = grid.CalcRotatedTextOrigin(canvas, r, 0, vtaTop, taLeftJustify, "Turned");
    // At 0 degrees the same 1 + 2 pixels are taken off both axes: 10 + 3 and 20 + 3.
    EXPECT_EQ(flat.X, 13);
    EXPECT_EQ(flat.Y, 23);
}

}  // namespace
