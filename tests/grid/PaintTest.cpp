#include "grid/ExtStringGrid.h"
#include "tests/grid/GridTestSupport.h"

#include "platform/gfx/Bitmap.h"
#include "platform/rtl/FormatSettings.h"
#include "platform/rtl/ScopeGuard.h"

#include <QApplication>
#include <QImage>
#include <QTest>
#include <gtest/gtest.h>

#include <functional>
#include <iterator>
#include <string>
#include <utility>
#include <vector>

using namespace cb::grid;
using namespace cb::grid::test;
using cb::gfx::TColor;

namespace {

// Leftmost and rightmost columns holding a dark pixel inside a rectangle;
// -1 when none.
std::pair<int, int> DarkSpan(const QImage& img, const TRect& r) {
    int lo = -1, hi = -1;
    for (int x = r.Left; x < r.Right; ++x)
        for (int y = r.Top; y < r.Bottom; ++y)
            if (IsDark(Px(img, x, y))) {
                if (lo < 0) lo = x;
                hi = x;
                break;
            }
    return {lo, hi};
}

struct PaintGrid : ::testing::Test {
    TExtStringGrid grid;
    void SetUp() override {
        grid.resize(420, 260);
        grid.SetColCount(5);
        grid.SetRowCount(8);
        grid.SetColor(cb::gfx::clWhite);
        grid.Font().SetColor(cb::gfx::clBlack);
        grid.SetSelection({4, 7, 4, 7});  // out of the probed cells
    }
    TRect Cell(int c, int r) const { return grid.GetPlainCellRect(c, r); }
    static int MidX(const TRect& r) { return (r.Left + r.Right) / 2; }
    static int MidY(const TRect& r) { return (r.Top + r.Bottom) / 2; }
};

TEST_F(PaintGrid, CellColoursAndGridLines) {
    grid.SetCellBrushColor(2, 2, 0x0000FF);
    grid.SetCellBrushColor(0, 3, 0x00FF00);  // a fixed cell with its own colour keeps it
    QImage img = grid.RenderToImage();
    TRect c = Cell(2, 2);
    EXPECT_EQ(Px(img, MidX(c), MidY(c)), 0x0000FFu);
    EXPECT_EQ(Px(img, MidX(Cell(1, 2)), MidY(Cell(1, 2))), cb::gfx::clWhite);
    TRect f = Cell(0, 3);
    EXPECT_EQ(Px(img, MidX(f), MidY(f)), 0x00FF00u);
    TRect n = Cell(1, 4);
    EXPECT_EQ(Px(img, MidX(n), n.Bottom - 1), cb::gfx::clSilver);  // horizontal line
    EXPECT_EQ(Px(img, n.Right - 1, MidY(n)), cb::gfx::clSilver);   // vertical line

    grid.SetGridLineColor(0xFF0000);
    img = grid.RenderToImage();
    EXPECT_EQ(Px(img, MidX(n), n.Bottom - 1), 0xFF0000u);
}

// The content of a cell lies inside its lines, as far in on every side:
// GridLineWidth for a normal cell, 1 for a fixed one. The application's
// drawing events are handed that rectangle one pixel wider on every side,
// OnDrawCell one pixel in from it at the left and top and GridLineWidth in
// at the right and bottom.
TEST_F(PaintGrid, TheContentLiesInsideTheLinesOnEverySide) {
    for (const int width : {0, 1, 3})
        for (const TGridCoord at : {TGridCoord{2, 2}, TGridCoord{0, 2}}) {
            SCOPED_TRACE("line width " + std::to_string(width) + ", column " + std::to_string(at.X));
            grid.SetGridLineWidth(width);
            TRect custom{}, drawn{};
            grid.OnCustomCellDraw = [&](QObject*, cb::gfx::TCanvas&, int c, int r, TGridDrawState, TRect rect, bool) {
                if (c == at.X && r == at.Y) custom = rect;
            };
            grid.OnDrawCell = [&](QObject*, int c, int r, TRect rect, TGridDrawState) {
                if (c == at.X && r == at.Y) drawn = rect;
            };
            (void)grid.RenderToImage();
            const int in = at.X < grid.FixedCols() ? 1 : width;
            const TRect c = Cell(at.X, at.Y);
            const TRect content{c.Left + in, c.Top + in, c.Right - in, c.Bottom - in};
            EXPECT_EQ(custom, (TRect{content.Left - 1, content.Top - 1, content.Right + 1, content.Bottom + 1}));
            EXPECT_EQ(drawn, (TRect{custom.Left + 1, custom.Top + 1, custom.Right - width, custom.Bottom - width}));
        }
}

TEST_F(PaintGrid, SelectionColourAndBands) {
    grid.SetSelection({2, 3, 3, 3});
    grid.SetSelectionColor(0x00FF0000);
    grid.Bands.SetPrimaryColor(0x00FFFF);
    grid.Bands.SetSecondaryColor(0xFF00FF);
    grid.Bands.SetActive(true);
    QImage img = grid.RenderToImage();
    EXPECT_EQ(Px(img, MidX(Cell(2, 3)), MidY(Cell(2, 3))), 0xFF0000u);
    EXPECT_EQ(Px(img, MidX(Cell(3, 3)), MidY(Cell(3, 3))), 0xFF0000u);
    EXPECT_EQ(Px(img, MidX(Cell(1, 1)), MidY(Cell(1, 1))), 0x00FFFFu);  // first normal row: primary
    EXPECT_EQ(Px(img, MidX(Cell(1, 2)), MidY(Cell(1, 2))), 0xFF00FFu);
    EXPECT_EQ(Px(img, MidX(Cell(1, 3)), MidY(Cell(1, 3))), 0x00FFFFu);

    grid.SetShowSelection(false);
    img = grid.RenderToImage();
    EXPECT_EQ(Px(img, MidX(Cell(2, 3)), MidY(Cell(2, 3))), 0x00FFFFu);
}

// The events of one painted cell, in one list: the colour and alignment
// events once for the background and once for the content, then the text's,
// the borders' and the drawing events. The colour event sees the brush
// before the selection's colour, which the cell is still drawn in.
TEST_F(PaintGrid, PaintEventsOfACellInTheirOrder) {
    struct TCase {
        const char* name;
        bool colourEvent;
        TCellType graphic;
        std::vector<std::string> expected;
    };
    const std::vector<std::string> all = {"colour", "alignment", "colour",    "alignment",  "float",
                                          "border", "pens",      "draw cell", "custom draw"};
    const TCase cases[] = {
        {"with the colour event", true, ctNone, all},
        {"without the colour event",
         false,
         ctNone,
         {"alignment", "alignment", "float", "border", "pens", "draw cell", "custom draw"}},
        {"rotated text", true, ctRotated, all},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.name);
        TExtStringGrid g;
        g.resize(420, 260);
        g.SetColCount(5);
        g.SetRowCount(8);
        g.SetColor(cb::gfx::clWhite);
        g.SetCells(2, 2, "1.5");
        g.SetSelection({2, 2, 2, 2});
        g.SetSelectionColor(0x00FF0000);
        if (c.graphic != ctNone) g.CreateCellGraphic(2, 2)->CellType = c.graphic;
        std::vector<std::string> seen;
        std::vector<TColor> brushes;
        auto note = [&seen](int col, int row, const char* what) {
            if (col == 2 && row == 2) seen.push_back(what);
        };
        if (c.colourEvent)
            g.OnGetCellColor = [&](QObject*, int row, int col, TGridDrawState, TBrush& brush, TFont&) {
                note(col, row, "colour");
                if (col == 2 && row == 2) brushes.push_back(brush.Color());
            };
        g.OnGetAlignment = [&](QObject*, int row, int col, TAlignment&, TVAlignment&) { note(col, row, "alignment"); };
        g.OnGetFloatFormat = [&](QObject*, int col, int row, bool&, std::string&) { note(col, row, "float"); };
        g.OnGetCellBorder = [&](QObject*, int row, int col, cb::gfx::TPen&, TCellBorders&) {
            note(col, row, "border");
        };
        g.OnGetCellBorderProp = [&](QObject*, int row, int col, cb::gfx::TPen&, cb::gfx::TPen&, cb::gfx::TPen&,
                                    cb::gfx::TPen&) { note(col, row, "pens"); };
        g.OnDrawCell = [&](QObject*, int col, int row, TRect, TGridDrawState) { note(col, row, "draw cell"); };
        g.OnCustomCellDraw = [&](QObject*, TCanvas&, int col, int row, TGridDrawState, TRect, bool) {
            note(col, row, "custom draw");
        };
        const QImage img = g.RenderToImage();
        EXPECT_EQ(seen, c.expected);
        for (TColor b : brushes) EXPECT_EQ(b, cb::gfx::clWhite);
        const TRect r = g.GetPlainCellRect(2, 2);
        EXPECT_EQ(Px(img, r.Left + 4, r.Bottom - 4), 0xFF0000u);
    }
}

TEST_F(PaintGrid, DisjunctCellsAreDrawnSelected) {
    grid.MouseActions.DisjunctCellSelect = true;
    grid.SetSelectionColor(0x00FF0000);
    grid.SetCellSelected(3, 5, true);
    QImage img = grid.RenderToImage();
    EXPECT_EQ(Px(img, MidX(Cell(3, 5)), MidY(Cell(3, 5))), 0xFF0000u);
    EXPECT_EQ(Px(img, MidX(Cell(2, 5)), MidY(Cell(2, 5))), cb::gfx::clWhite);
}

TEST_F(PaintGrid, AlignmentPlacesTheText) {
    grid.resize(600, 260);
    grid.SetColWidths(1, 150);
    grid.SetColWidths(2, 150);
    grid.SetCellText(1, 2, "WW");
    grid.SetCellText(2, 2, "WW");
    grid.SetCellAlignment(2, 2, taRightJustify);
    grid.SetCellText(3, 2, "WW");
    grid.SetCellAlignment(3, 2, taCenter);
    QImage img = grid.RenderToImage();
    TRect l = Cell(1, 2), r = Cell(2, 2), c = Cell(3, 2);
    auto left = DarkSpan(img, {l.Left, l.Top, l.Right - 1, l.Bottom - 1});
    auto right = DarkSpan(img, {r.Left, r.Top, r.Right - 1, r.Bottom - 1});
    auto centre = DarkSpan(img, {c.Left, c.Top, c.Right - 1, c.Bottom - 1});
    ASSERT_GE(left.first, 0);
    ASSERT_GE(right.first, 0);
    ASSERT_GE(centre.first, 0);
    EXPECT_LE(left.first - l.Left, 4);
    EXPECT_LE(r.Right - right.second, 6);
    EXPECT_GT(right.first - r.Left, 100);
    int mid = (centre.first + centre.second) / 2;
    EXPECT_NEAR(mid, MidX(c), 3);
}

TEST_F(PaintGrid, FontColourOfACell) {
    grid.SetCellText(1, 1, "MMMM");
    grid.SetCellFontColor(1, 1, 0x0000FF);
    grid.SetCellFontStyle(1, 1, cb::gfx::fsBold);
    grid.SetSelection({4, 7, 4, 7});
    QImage img = grid.RenderToImage();
    TRect r = Cell(1, 1);
    bool red = false;
    for (int x = r.Left; x < r.Right - 1 && !red; ++x)
        for (int y = r.Top; y < r.Bottom - 1; ++y)
            if (Px(img, x, y) == 0x0000FFu) {
                red = true;
                break;
            }
    EXPECT_TRUE(red);
}

// A password cell shows one mask character per character of its text,
// whatever the bytes of that character.
TEST_F(PaintGrid, PasswordCellsMaskEachCharacterOnce) {
    grid.OnIsPasswordCell = [](QObject*, int, int col, bool& isPassword) { isPassword = col >= 1 && col <= 3; };
    grid.SetCellText(1, 1, "日本");
    grid.SetCellText(2, 1, "ab");
    grid.SetCellText(3, 1, "Zürich");
    grid.SetCellText(1, 2, "abcdef");
    grid.SetCellText(2, 2, "abc");
    QImage img = grid.RenderToImage();
    // Each cell's ink, in its own cell's coordinates.
    auto ink = [&](int col, int row) {
        const TRect r = Cell(col, row);
        return img.copy(r.Left, r.Top, r.Right - r.Left - 1, r.Bottom - r.Top - 1);
    };
    EXPECT_EQ(ink(1, 1), ink(2, 1)) << "two characters, two masks";
    EXPECT_EQ(ink(3, 1), ink(1, 2)) << "six characters, six masks";
    EXPECT_NE(ink(1, 2), ink(2, 2));
}

// The number-format event sees whether the text is a number and the grid's
// format, and its answer decides the drawn text: the number in the format it
// gives (with the user's decimal comma), or the text as it stands.
TEST_F(PaintGrid, FloatFormatEventDecidesTheDrawnText) {
    const cb::rtl::TFormatSettings saved = cb::rtl::FormatSettings();
    auto restore = cb::rtl::OnScopeExit([&saved] { cb::rtl::FormatSettings() = saved; });
    cb::rtl::FormatSettings().DecimalSeparator = ',';
    cb::rtl::FormatSettings().ThousandSeparator = '.';
    const struct {
        const char* text;
        bool answer;
        bool seenFloat;
        const char* drawn;
    } cases[] = {
        {"2,5", true, true, "2,500"},  // a decimal number, formatted
        {"7", false, true, "7"},       // a number the event keeps as text
        {"abc", false, false, "abc"},  // not a number
    };
    std::vector<std::pair<bool, std::string>> seen(std::size(cases));
    grid.OnGetFloatFormat = [&](QObject*, int col, int row, bool& isFloat, std::string& format) {
        if (col != 1 || row < 1 || row > int(std::size(cases))) {
            isFloat = false;
            return;
        }
        seen[size_t(row - 1)] = {isFloat, format};
        isFloat = cases[row - 1].answer;
        format = "%.3f";
    };
    for (int i = 0; i < int(std::size(cases)); ++i) {
        grid.SetCellText(1, i + 1, cases[i].text);
        grid.SetCellText(2, i + 1, cases[i].drawn);
    }
    const QImage img = grid.RenderToImage();
    auto ink = [&](int col, int row) {
        const TRect r = Cell(col, row);
        return img.copy(r.Left, r.Top, r.Right - r.Left - 1, r.Bottom - r.Top - 1);
    };
    for (int i = 0; i < int(std::size(cases)); ++i) {
        SCOPED_TRACE(cases[i].text);
        EXPECT_EQ(seen[size_t(i)], std::make_pair(cases[i].seenFloat, grid.FloatFormat));
        EXPECT_EQ(ink(1, i + 1), ink(2, i + 1));
    }
}

// While repainting is suspended nothing is painted; the last resume paints
// everything once more, and clearing the suspension ends it at once.
TEST_F(PaintGrid, NothingIsPaintedWhileRepaintingIsSuspended) {
    grid.SetCellBrushColor(2, 2, 0x0000FF);
    const TRect c = Cell(2, 2);
    auto shows = [&] { return Px(grid.grab().toImage(), MidX(c), MidY(c)) == 0x0000FFu; };
    EXPECT_TRUE(shows());
    grid.SuspendRepaint();
    grid.SuspendRepaintQuietly();
    EXPECT_FALSE(shows());
    grid.ResumeRepaint();
    EXPECT_EQ(grid.RepaintSuspendCount(), 1);
    EXPECT_FALSE(shows());
    grid.ResumeRepaint();
    EXPECT_TRUE(shows());
    grid.ResumeRepaint();  // one more leaves the count at 0
    EXPECT_EQ(grid.RepaintSuspendCount(), 0);
    grid.SuspendRepaintQuietly();
    grid.SuspendRepaint();
    grid.ClearRepaintSuspension();
    EXPECT_EQ(grid.RepaintSuspendCount(), 0);
    EXPECT_TRUE(shows());
}

TEST_F(PaintGrid, MergedRangeIsDrawnOnceWithoutInnerLines) {
    grid.SetCellText(1, 1, "M");
    grid.SetCellBrushColor(1, 1, 0x00FF00);
    grid.MergeCellRange(1, 1, 3, 2);
    std::vector<std::pair<int, int>> drawn;
    grid.OnDrawCell = [&](QObject*, int col, int row, TRect, TGridDrawState) { drawn.push_back({col, row}); };
    QImage img = grid.RenderToImage();
    EXPECT_EQ(std::count(drawn.begin(), drawn.end(), std::make_pair(1, 1)), 1);
    for (int c = 2; c <= 3; ++c)
        for (int r = 1; r <= 2; ++r) EXPECT_EQ(std::count(drawn.begin(), drawn.end(), std::make_pair(c, r)), 0);
    TRect first = Cell(1, 1);
    // where the line between columns 1 and 2 and rows 1 and 2 would be
    EXPECT_EQ(Px(img, first.Right - 1, first.Bottom - 1), 0x00FF00u);
    TRect all = grid.GetMergedCellRect(1, 1);
    EXPECT_EQ(Px(img, all.Right - 1, MidY(all)), cb::gfx::clSilver);
    // text centred over the whole range by the base grid? no: left-aligned at the range's left
    auto span = DarkSpan(img, {all.Left, all.Top, all.Right - 1, all.Bottom - 1});
    EXPECT_LE(span.first - all.Left, 5);

    // scrolled so the base row is hidden: the first visible covered cell draws it
    grid.SetRowCount(60);
    grid.SetTopRow(2);
    drawn.clear();
    img = grid.RenderToImage();
    EXPECT_EQ(std::count(drawn.begin(), drawn.end(), std::make_pair(1, 1)), 1);
    TRect visible = Cell(2, 2);
    EXPECT_EQ(Px(img, MidX(visible), MidY(visible)), 0x00FF00u);
}

TEST_F(PaintGrid, RepaintSuspensionAndFixedLooks) {
    grid.BeginUpdate();
    EXPECT_EQ(grid.RepaintSuspendCount(), 1);
    grid.EndUpdate();
    EXPECT_EQ(grid.RepaintSuspendCount(), 0);

    grid.SetFixedColor(0xC0C0C0);
    grid.SetLook(glExt);
    QImage img = grid.RenderToImage();
    TRect h = Cell(2, 0);
    // gradient: lighter at the bottom than at the top
    TColor top = Px(img, MidX(h), h.Top + 3), bottom = Px(img, MidX(h), h.Bottom - 5);
    EXPECT_LT(cb::gfx::GetRValue(top), cb::gfx::GetRValue(bottom));
    grid.SetFlat(true);
    img = grid.RenderToImage();
    EXPECT_EQ(Px(img, MidX(h), h.Top + 3), 0xC0C0C0u);
}

TEST_F(PaintGrid, ActiveCellHeaders) {
    grid.SetFixedColor(0xC0C0C0);
    grid.SetActiveCellShow(true);
    grid.SetActiveCellColor(0x123456);
    grid.SetCol(2);
    grid.SetRow(3);
    grid.SetCellBrushColor(0, 3, 0x00FF00);  // own colour wins over the active colour
    QImage img = grid.RenderToImage();
    EXPECT_EQ(Px(img, MidX(Cell(2, 0)), MidY(Cell(2, 0))), 0x123456u);
    EXPECT_EQ(Px(img, MidX(Cell(3, 0)), MidY(Cell(3, 0))), 0xC0C0C0u);
    EXPECT_EQ(Px(img, MidX(Cell(0, 3)), MidY(Cell(0, 3))), 0x00FF00u);
}

// The header's sort glyph: shown only with more than two rows; beside a
// left-aligned text wider than its cell it stands 6 pixels in from the
// content's right edge (the content ends a pixel inside the fixed cell). Its
// white edges are the only pure white in the header.
TEST_F(PaintGrid, SortGlyphNeedsThreeRowsAndStaysInsideAWideHeader) {
    grid.SetCells(1, 0, "A header text far wider than its cell");
    grid.SortSettings.Show = true;
    grid.SortSettings.Column = 1;
    const auto whiteSpan = [&](const QImage& img) {
        const TRect c = Cell(1, 0);
        std::pair<int, int> span{-1, -1};
        for (int x = c.Left + 2; x < c.Right - 2; ++x)
            for (int y = c.Top + 2; y < c.Bottom - 2; ++y)
                if (Px(img, x, y) == cb::gfx::clWhite) {
                    if (span.first < 0) span.first = x;
                    span.second = x;
                }
        return span;
    };
    const auto [lo, hi] = whiteSpan(grid.RenderToImage());
    EXPECT_EQ((lo + hi) / 2, Cell(1, 0).Right - 1 - 6);
    EXPECT_EQ(hi - lo, 8);
    grid.SetRowCount(2);
    EXPECT_EQ(whiteSpan(grid.RenderToImage()).first, -1);
}

// With URLShow a link is drawn without its protocol, underlined, in the
// link colour: as wide as its text without the prefix with the underline,
// and a text holding both "mailto:" and "://" loses what comes up to "://".
TEST_F(PaintGrid, LinksShowWithoutTheirProtocolUnderlinedInTheLinkColour) {
    grid.SetURLShow(true);
    grid.SetURLColor(0xFF0000);
    const struct {
        const char* Text;
        const char* Shown;
    } cases[] = {{"http://x.org", "x.org"}, {"mailto:a@b.c", "a@b.c"}, {"mailto:a://bc", "bc"}};
    cb::gfx::TCanvas measure;
    measure.Font().Assign(grid.Font());
    int row = 1;
    for (const auto& c : cases) grid.SetCells(1, row++, c.Text);
    grid.SetCells(2, 1, "plain");
    const QImage img = grid.RenderToImage();
    row = 1;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Text);
        const TRect r = Cell(1, row++);
        int blue = 0, other = 0, left = r.Right, right = -1;
        for (int x = r.Left; x < r.Right - 1; ++x)
            for (int y = r.Top; y < r.Bottom - 1; ++y) {
                const TColor px = Px(img, x, y);
                if (px == cb::gfx::clWhite) continue;
                left = std::min(left, x);
                right = std::max(right, x);
                // Blue on white: the blue component stays full.
                (cb::gfx::GetBValue(px) == 0xFF && cb::gfx::GetRValue(px) < 0xFF ? blue : other)++;
            }
        EXPECT_GT(blue, 0);
        EXPECT_EQ(other, 0) << "drawn in the link colour only";
        // The underline runs the shown text's width.
        EXPECT_NEAR(right - left + 1, measure.TextWidth(c.Shown), 2);
    }
    const TRect p = Cell(2, 1);
    for (int x = p.Left; x < p.Right - 1; ++x)
        for (int y = p.Top; y < p.Bottom - 1; ++y) {
            const TColor px = Px(img, x, y);
            EXPECT_FALSE(px != cb::gfx::clWhite && cb::gfx::GetBValue(px) > cb::gfx::GetRValue(px))
                << "a text without a link keeps the font's colour";
        }
}

// A formula cell is drawn as what EvaluateCellText gives (its text here),
// and AutoNumAlign aligns it right only when that is a number.
TEST_F(PaintGrid, AFormulaIsAlignedByWhatItEvaluatesTo) {
    struct TFormulaGrid : TExtStringGrid {
        std::string EvaluateCellText(int col, int row) const override {
            const std::string text = GetCellText(col, row);
            return text == "=6*7" ? "42" : text;
        }
    };
    for (const bool evaluates : {false, true}) {
        SCOPED_TRACE(evaluates);
        TFormulaGrid formula;
        TExtStringGrid plain;
        TExtStringGrid& g = evaluates ? formula : plain;
        g.resize(420, 260);
        g.AutoNumAlign = true;
        g.SetCells(1, 1, "=6*7");
        TVAlignment v = vtaTop;
        EXPECT_EQ(g.ResolveTextAlignment(1, 1, v), evaluates ? taRightJustify : taLeftJustify);
    }
}

// What the focus, the selection frame and the row indicator add, seen as
// the pixels they change: the focus rectangle only on the edges of the
// current cell, only with the focus, without HideFocusRect and without
// goRowSelect; the selection frame on the selection's outer edges only, the
// resizer's square at its bottom-right; the indicator's first colour shows
// the fixed colour through.
TEST_F(PaintGrid, FocusRectangleSelectionFrameAndRowIndicator) {
    grid.show();
    QApplication::setActiveWindow(&grid);
    grid.setFocus();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&grid));
    ASSERT_TRUE(grid.hasFocus());
    grid.FocusCell(2, 2, true);
    const auto changed = [](const QImage& a, const QImage& b, const TRect& r) {
        std::vector<TPoint> at;
        for (int x = r.Left; x < r.Right; ++x)
            for (int y = r.Top; y < r.Bottom; ++y)
                if (a.pixel(x, y) != b.pixel(x, y)) at.push_back({x, y});
        return at;
    };
    const QImage without = [&] {
        grid.HideFocusRect = true;
        QImage img = grid.RenderToImage();
        grid.HideFocusRect = false;
        return img;
    }();
    const TRect c = Cell(2, 2);
    const std::vector<TPoint> focus = changed(without, grid.RenderToImage(), {0, 0, grid.width(), grid.height()});
    EXPECT_GT(focus.size(), size_t(c.Width()));
    for (const TPoint& p : focus) {
        ASSERT_TRUE(p.X >= c.Left - 1 && p.X < c.Right + 1 && p.Y >= c.Top - 1 && p.Y < c.Bottom + 1);
        ASSERT_TRUE(p.X <= c.Left || p.X >= c.Right - 2 || p.Y <= c.Top || p.Y >= c.Bottom - 2) << "on its edges only";
    }
    grid.SetOptions(grid.Options() | goRowSelect);
    const QImage rowSelect = grid.RenderToImage();
    grid.HideFocusRect = true;
    EXPECT_EQ(grid.RenderToImage(), rowSelect) << "no focus rectangle with goRowSelect";
    grid.HideFocusRect = false;
    grid.SetOptions(grid.Options() & ~goRowSelect);
    grid.clearFocus();
    EXPECT_EQ(grid.RenderToImage(), without);

    grid.SetSelection({2, 2, 3, 3});
    const QImage plain = grid.RenderToImage();
    grid.SetSelectionRectangle(true);
    const QImage framed = grid.RenderToImage();
    grid.SetSelectionResizer(true);
    const QImage resizer = grid.RenderToImage();
    const TRect a = Cell(2, 2), b = Cell(3, 3);
    EXPECT_EQ(Px(framed, a.Left + 1, MidY(a)), cb::gfx::clBlack);   // left edge
    EXPECT_EQ(Px(framed, MidX(a), a.Top + 1), cb::gfx::clBlack);    // top edge
    EXPECT_EQ(Px(framed, b.Right - 2, MidY(b)), cb::gfx::clBlack);  // right edge
    EXPECT_EQ(Px(framed, MidX(b), b.Bottom - 2), cb::gfx::clBlack);
    EXPECT_EQ(Px(framed, a.Right - 2, MidY(a)), Px(plain, a.Right - 2, MidY(a))) << "no inner line";
    EXPECT_EQ(Px(framed, MidX(Cell(1, 2)), MidY(Cell(1, 2))), Px(plain, MidX(Cell(1, 2)), MidY(Cell(1, 2))));
    EXPECT_NE(Px(framed, b.Right - 4, b.Bottom - 4), cb::gfx::clBlack);
    EXPECT_EQ(Px(resizer, b.Right - 4, b.Bottom - 4), cb::gfx::clBlack) << "the resizer's square";

    grid.SetSelection({4, 7, 4, 7});
    grid.SetFixedColor(0xC0C0C0);
    cb::gfx::TBitmap indicator(8, 8);
    QImage bits(8, 8, QImage::Format_ARGB32);
    bits.fill(Qt::red);
    bits.setPixel(4, 4, qRgb(0, 0, 255));
    indicator.SetImage(bits);
    grid.SetRowIndicator(indicator);
    grid.FocusCell(2, 3, true);
    const QImage shown = grid.RenderToImage();
    const TRect h = Cell(0, 3);
    // At the top-left of the content, a pixel inside the fixed cell's line.
    EXPECT_EQ(Px(shown, h.Left + 1 + 4, h.Top + 1 + 4), 0xFF0000u) << "the indicator's own pixel";
    EXPECT_EQ(Px(shown, h.Left + 1 + 1, h.Top + 1 + 1), 0xC0C0C0u) << "its first colour shows the fixed colour";
    const TRect other = Cell(0, 4);
    EXPECT_EQ(Px(shown, other.Left + 1 + 4, other.Top + 1 + 4), 0xC0C0C0u) << "only in the current row";
}

// Multi-line cells of one grid do not change how another grid draws.
TEST(PaintWordWrap, SettingIsPerGrid) {
    auto make = [](bool multi) {
        auto g = std::make_unique<TExtStringGrid>();
        g->resize(300, 200);
        g->SetColor(cb::gfx::clWhite);
        g->Font().SetColor(cb::gfx::clBlack);
        g->SetRowHeights(1, 60);
        g->SetColWidths(1, 120);
        g->SetMultilinecells(multi);
        g->SetCellText(1, 1, "Top\r\nBottom");
        g->SetSelection({4, 4, 4, 4});
        return g;
    };
    auto a = make(true);
    auto b = make(false);
    QImage ia = a->RenderToImage();
    QImage ib = b->RenderToImage();
    TRect r = a->GetPlainCellRect(1, 1);
    TRect lower{r.Left, r.Top + 22, r.Right - 1, r.Bottom - 1};
    EXPECT_GE(DarkSpan(ia, lower).first, 0);
    EXPECT_EQ(DarkSpan(ib, lower).first, -1);
    EXPECT_EQ(b->WordWrapOffFlags(), unsigned(cb::gfx::DT_SINGLELINE));
    EXPECT_EQ(a->WordWrapOffFlags(), 0u);
}

}  // namespace

namespace {

// A huge text is drawn as the part of it that shows: the cell looks as it
// does with a text that holds just that part and runs past the cell too.
// The huge text is made when its case runs: made with the list, every
// process of the test program would build and copy them as it starts.
struct THugeCase {
    const char* Name;
    std::function<std::string()> Huge;
    std::string Short;  // both run past the cell
    std::function<void(TExtStringGrid&)> Set;
};

std::string Lines(int count, char c) {
    std::string t;
    for (int i = 0; i < count; ++i) t += std::to_string(i) + std::string(300, c) + "\r\n";
    return t;
}

void PrintTo(const THugeCase& c, std::ostream* os) {
    *os << c.Name;
}

class HugeCells : public ::testing::TestWithParam<THugeCase> {};

TEST_P(HugeCells, DrawTheirVisiblePartAsTheWholeWouldShow) {
    const THugeCase& k = GetParam();
    auto render = [&](const std::string& text) {
        TExtStringGrid grid;
        grid.resize(420, 260);
        grid.SetColCount(4);
        grid.SetRowCount(5);
        grid.SetColWidths(1, 150);
        grid.SetRowHeights(1, 120);
        grid.SetColor(cb::gfx::clWhite);
        grid.SetSelection({3, 4, 3, 4});
        k.Set(grid);
        grid.SetCells(1, 1, text);
        const TRect r = grid.GetPlainCellRect(1, 1);
        return grid.RenderToImage().copy(r.Left, r.Top, r.Width(), r.Height());
    };
    const QImage huge = render(k.Huge());
    const QImage small = render(k.Short);
    EXPECT_EQ(huge, small);
    // And something shows.
    bool ink = false;
    for (int y = 0; y < small.height() && !ink; ++y)
        for (int x = 0; x < small.width() && !ink; ++x) ink = IsDark(Px(small, x, y));
    EXPECT_TRUE(ink);
}

const std::string Mb(std::size_t mb, char c) {
    return std::string(mb << 20, c);
}

INSTANTIATE_TEST_SUITE_P(
    PaintGrid, HugeCells,
    ::testing::Values(THugeCase{"OneLineLeft", [] { return "start" + Mb(10, 'x'); }, "start" + std::string(2000, 'x'),
                                [](TExtStringGrid&) {}},
                      // A cell is drawn from its first 256 KB: the end of a line within
                      // them shows right-aligned, its middle centred.
                      THugeCase{"OneLineRight", [] { return std::string(200000, 'x') + "end"; },
                                std::string(2000, 'x') + "end",
                                [](TExtStringGrid& g) { g.EnsureCellProperties(1, 1)->Alignment = taRightJustify; }},
                      THugeCase{"OneLineCentred",
                                [] { return std::string(100000, 'x') + "mid" + std::string(100000, 'x'); },
                                std::string(2000, 'x') + "mid" + std::string(2000, 'x'),
                                [](TExtStringGrid& g) { g.EnsureCellProperties(1, 1)->Alignment = taCenter; }},
                      THugeCase{"ManyLines", [] { return Lines(200000, 'y'); }, Lines(30, 'y'),
                                [](TExtStringGrid& g) { g.SetMultilinecells(true); }},
                      THugeCase{"WrappedWords", [] { return std::string(5 << 20, 'w') + " tail"; },
                                std::string(4000, 'w') + " tail", [](TExtStringGrid& g) { g.SetWordWrap(true); }},
                      THugeCase{"MultiByteCharacters",
                                [] {
                                    std::string s = "\xE2\x82\xAC";
                                    for (int i = 0; i < 2000000; ++i) s += "\xC3\xA9";
                                    return s;
                                },
                                "\xE2\x82\xAC" +
                                    [] {
                                        std::string s;
                                        for (int i = 0; i < 1000; ++i) s += "\xC3\xA9";
                                        return s;
                                    }(),
                                [](TExtStringGrid&) {}}),
    [](const ::testing::TestParamInfo<THugeCase>& info) { return std::string(info.param.Name); });

}  // namespace
