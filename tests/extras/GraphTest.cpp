/*
 * Tests for the extras graphics helpers. The colour reducers (level tables, fixed cubes,
 * grayscale, channel cycle, popularity and median cut) are checked on small pixel blocks, and the
 * reduced-image stream is written to disk and read back by Python's PIL. Glyph tile cutting,
 * transparent stretching and painting a parent's background are checked by probing the pixels they
 * draw. makeBlock and entry connect the tests to the block layout and the palette lookup.
 */
#include "extras/BmpImage.h"
#include "extras/KitUtils.h"

#include "tests/common/TestSupport.h"

#include <QImage>
#include <QPainter>
#include <QWidget>
#include <gtest/gtest.h>

#include <climits>
#include <functional>
#include <set>
#include <tuple>
#include <vector>

using namespace cb::extras;
using namespace cb::gfx;

namespace {

// A block whose pixel (x, y) in stored rows comes from f.
TPixelBlock24 makeBlock(int w, int h, const std::function<TColor(int x, int y)>& f) {
    TPixelBlock24 b;
    b.Width = w;
    b.Height = h;
    // Zero-filling the whole Stride() times height leaves any row padding past the last pixel's
    // bytes at zero.
    b.Bits.assign(std::size_t(b.Stride()) * h, 0);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            const TColor c = f(x, y);
            // Each pixel is stored as three bytes in blue, green, red order.
            b.Row(y)[3 * x] = std::uint8_t(GetBValue(c));
            b.Row(y)[3 * x + 1] = std::uint8_t(GetGValue(c));
            b.Row(y)[3 * x + 2] = std::uint8_t(GetRValue(c));
        }
    return b;
}

// Looks up the palette index of pixel (x, y) in row y and rebuilds the table entry as a TColor, so
// tests can compare against RGB values.
TColor entry(const TReducedImage& r, int y, int x) {
    const TRGBQuad& q = r.Table[r.Index(y, x)];
    return RGB(q.Red, q.Green, q.Blue);
}

// The levels are spread evenly over 0..255, and NearestLevel rounds to the closest one. With 4
// levels (0, 85, 170, 255), 42 is 42 from 0 and 43 from 85, so it gives 0; 43 is 43 from 0 and 42
// from 85, so it gives 1.
TEST(ColorReduction, LevelTables) {
    EXPECT_EQ(LevelTable(4), (std::vector<std::uint8_t>{0, 85, 170, 255}));
    EXPECT_EQ(LevelTable(7), (std::vector<std::uint8_t>{0, 43, 85, 128, 170, 213, 255}));
    struct {
        int n, value, expected;
    } cases[] = {{4, 42, 0}, {4, 43, 1}, {4, 128, 2}, {6, 26, 1}, {6, 25, 0}, {7, 64, 1}, {8, 255, 7}, {8, 0, 0}};
    for (const auto& c : cases)
        EXPECT_EQ(NearestLevel(c.n, std::uint8_t(c.value)), c.expected) << c.n << " " << c.value;
}

// For rdCube666, red 250 goes to level 5 (255), green 10 to 0, and blue 130 to level 3 (153, which
// is 23 away against 28 for 102). That gives index 5·36 + 0·6 + 3. For rdCube784 with red 30,
// green 200 and blue 90, red lands on 43 of 7 levels, green on 182 of 8, and blue on 85 of 4. The
// entry counts that follow are 216 = 6·6·6 and 224 = 7·8·4.
TEST(ColorReduction, FixedPalettesMapEachPixel) {
    const TPixelBlock24 b = makeBlock(3, 2, [](int x, int y) {
        const TColor c[2][3] = {{RGB(250, 10, 130), RGB(30, 200, 90), RGB(77, 77, 77)},
                                {RGB(0, 0, 0), RGB(255, 255, 255), RGB(12, 140, 255)}};
        return c[y][x];
    });
    struct Case {
        TColorReduction method;
        int row, x;
        int index;
        TColor color;
        int important;
    } cases[] = {
        {rdCube666, 0, 0, 5 * 36 + 0 * 6 + 3, RGB(255, 0, 153), 216},
        {rdCube666, 1, 1, 215, RGB(255, 255, 255), 216},
        {rdCube784, 0, 1, 1 * 32 + 5 * 4 + 1, RGB(43, 182, 85), 224},
        {rdCube784, 1, 2, 0 * 32 + 4 * 4 + 3, RGB(0, 146, 255), 224},
        {rdGrayscale, 0, 2, 77, RGB(77, 77, 77), 0},
        {rdGrayscale, 1, 1, 255, RGB(255, 255, 255), 0},
        {rdChannelCycle, 0, 0, 250 >> 2, RGB(248, 0, 0), 0},          // (0 + 0) mod 3 = 0: red
        {rdChannelCycle, 0, 1, (200 >> 2) + 64, RGB(0, 200, 0), 0},   // 1: green
        {rdChannelCycle, 1, 1, (255 >> 2) + 128, RGB(0, 0, 252), 0},  // 2: blue
    };
    for (const Case& c : cases) {
        const TReducedImage r = ReduceColors(b, c.method);
        EXPECT_EQ(r.Index(c.row, c.x), c.index) << int(c.method);
        EXPECT_EQ(entry(r, c.row, c.x), c.color) << int(c.method);
        EXPECT_EQ(r.ImportantColors, c.important) << int(c.method);
    }
    // The first entry past the 216 cube colours holds 128 in all four fields.
    EXPECT_EQ(ReduceCube666(b).Table[216], (TRGBQuad{128, 128, 128, 128}));
    // The channel cycle fills 3 × 64 entries (indices 0..191), so entry 200 is left zero.
    EXPECT_EQ(ReduceChannelCycle(b).Table[200], (TRGBQuad{0, 0, 0, 0}));
}

TEST(ColorReduction, PopularityKeepsTheMostFrequentColours) {
    // 300 colours; colour i appears i + 1 times (stacked in rows of 300).
    const int n = 300;
    std::vector<TColor> pixels;
    for (int i = 0; i < n; ++i)
        for (int k = 0; k <= i; ++k) pixels.push_back(RGB(i % 256, i / 256 * 40, 7));
    // 300 colours, with colour i drawn i + 1 times, give 45150 pixels; at 300 per row that is 151
    // rows. The 150 padding pixels use colour 299, which makes it even more frequent.
    const int w = 300, h = int((pixels.size() + w - 1) / w);
    pixels.resize(std::size_t(w) * h, RGB(299 % 256, 40, 7));
    const TPixelBlock24 b = makeBlock(w, h, [&](int x, int y) { return pixels[std::size_t(y) * w + x]; });
    TPopularityStats stats;
    const TReducedImage r = ReducePopularity(b, &stats);
    EXPECT_EQ(stats.Entries, 300);
    // The 300 distinct colours fit without masking, so blue keeps all eight bits.
    EXPECT_EQ(stats.BlueMask, 0xFF);
    // The 44 rarest colours (0..43) are left out of the palette.
    std::set<TColor> palette;
    for (const TRGBQuad& q : r.Table) palette.insert(RGB(q.Red, q.Green, q.Blue));
    EXPECT_EQ(palette.size(), 256u);
    EXPECT_FALSE(palette.count(RGB(43, 0, 7)));
    EXPECT_TRUE(palette.count(RGB(44, 0, 7)));
    EXPECT_EQ(entry(r, h - 1, w - 1), RGB(299 % 256, 40, 7));  // most frequent keeps its colour
    // Table fields are blue, green, red and a fourth byte, so this entry is RGB(43, 40, 7), the
    // same as colour 299.
    EXPECT_EQ(r.Table[0], (TRGBQuad{7, 40, 43, 0}));           // 299 is the most frequent
    // Colour 0, RGB(0, 0, 7), was dropped; its closest kept colour is RGB(0, 40, 7), which is
    // colour 256.
    EXPECT_EQ(entry(r, 0, 0), RGB(0, 40, 7));                  // colour 0 maps to its nearest chosen
}

TEST(ColorReduction, PopularityDropsBlueBitFirstOnOverflow) {
    // 2100 distinct colours, pairs that differ in blue's lowest bit only.
    const TPixelBlock24 b = makeBlock(100, 21, [](int x, int y) {
        const int i = y * 100 + x, pair = i / 2;
        return RGB(pair % 256, pair / 256 * 20, 2 * (pair % 100) + (i & 1));
    });
    TPopularityStats stats;
    const TReducedImage r = ReducePopularity(b, &stats);
    EXPECT_EQ(stats.BlueMask, 0xFE);
    EXPECT_EQ(stats.RedMask, 0xFF);
    EXPECT_EQ(stats.GreenMask, 0xFF);
    EXPECT_EQ(stats.Entries, 1050);
    EXPECT_EQ(r.Index(0, 0), r.Index(0, 1));
}

TEST(ColorReduction, MedianCutEndsWithOneBoxPerOccupiedCell) {
    // 10 occupied cells, a few pixels each.
    const TPixelBlock24 b = makeBlock(10, 3, [](int x, int) { return RGB(x * 16 + 3, 255 - x * 16, x * 8); });
    const TReducedImage r = ReduceMedianCut(b);
    EXPECT_EQ(r.ImportantColors, 10);
    std::set<int> indices;
    for (int x = 0; x < 10; ++x) {
        indices.insert(r.Index(0, x));
        EXPECT_EQ(r.Index(1, x), r.Index(0, x));
        // One cell per box: the entry is the cell's value times 16 plus 15.
        const TColor c = entry(r, 0, x);
        EXPECT_EQ(GetRValue(c), (x * 16 + 3) / 16 * 16 + 15);
    }
    EXPECT_EQ(indices.size(), 10u);
    // Only 10 boxes exist, so the entry after them stays zero.
    EXPECT_EQ(r.Table[10], TRGBQuad{});
}

TEST(ColorReduction, MedianCutNearBlackBecomesBlack) {
    const TPixelBlock24 b = makeBlock(4, 1, [](int x, int) { return x < 2 ? RGB(1, 0, 0) : RGB(250, 250, 250); });
    // Two pixels of RGB(1, 0, 0) and two near white form the only boxes. The dark box comes out
    // black and the light one white.
    const TReducedImage r = ReduceMedianCut(b);
    EXPECT_EQ(entry(r, 0, 0), RGB(0, 0, 0));  // (0 + 15) div 1 = 15 on every channel
    EXPECT_EQ(entry(r, 0, 3), RGB(255, 255, 255));
}

TEST(ColorReduction, MedianCutSplitsLargeImagesInto256Boxes) {
    const TPixelBlock24 b = makeBlock(64, 64, [](int x, int y) { return RGB(x * 4, y * 4, (x + y) * 2); });
    const TReducedImage r = ReduceMedianCut(b);
    // 4096 distinct colours are enough to split down to a full 256 boxes. The probes below only
    // bound each entry within 48 of its pixel on red and green.
    EXPECT_EQ(r.ImportantColors, 256);
    // Each pixel's entry lies near the pixel.
    for (int y = 0; y < 64; y += 9)
        for (int x = 0; x < 64; x += 7) {
            const TColor c = entry(r, y, x);
            EXPECT_NEAR(GetRValue(c), x * 4, 48);
            EXPECT_NEAR(GetGValue(c), y * 4, 48);
        }
}

TEST(ReducedStream, BmpImagesReadByAnIndependentReader) {
    TBitmap bmp(7, 5, pf24bit);
    for (int y = 0; y < 5; ++y)
        for (int x = 0; x < 7; ++x) bmp.Image().setPixel(x, y, qRgb(x * 36, y * 60, 200));
    cbtest::TempDir dir;
    struct Case {
        TKitPixelFormat format;
        TColorReduction method;
        const char* mode;
    } cases[] = {{kpf8bit, rdGrayscale, "L"},  {kpf8bit, rdCube666, "P"},    {kpf8bit, rdMedianCut, "P"},
                 {kpf4bit, rdPopularity, "P"}, {kpf1bit, rdPopularity, "1"}, {kpf24bit, rdGrayscale, "RGB"}};
    for (const Case& c : cases) {
        auto s = BitmapToReducedStream(bmp, c.format, c.method);
        // The stream comes back positioned at its start, ready to be read or saved.
        EXPECT_EQ(s->Position(), 0);
        const std::string file = dir.file("image.bmp");
        s->SaveToFile(file);
        std::string out;
        // PIL prints the width, height, mode and the RGB value of pixel (6, 0). A nonzero exit
        // fails the whole case.
        ASSERT_EQ(
            cbtest::runCommand("/usr/bin/python3 -c \"from PIL import Image; im = Image.open('" + file +
                                   "'); print(im.size[0], im.size[1], im.mode, im.convert('RGB').getpixel((6, 0)))\"",
                               &out),
            0);
        std::string expectedPixel;
        if (c.method == rdGrayscale && c.format == kpf8bit) {
            // Luminance weights summing to 256: (77·216 + 29·200) >> 8 = 22432 >> 8 = 87.
            const int g = (77 * 216 + 150 * 0 + 29 * 200) >> 8;
            expectedPixel = "(" + std::to_string(g) + ", " + std::to_string(g) + ", " + std::to_string(g) + ")";
        } else if (c.format == kpf24bit) {
            // At 24 bits the reduction method is not applied, and the original colour is kept.
            expectedPixel = "(216, 0, 200)";
        }
        // rfind at position 0 is a starts-with check on "7 5 <mode> (". Palette cases check only
        // the size and mode, because their pixel depends on the chosen palette.
        EXPECT_EQ(out.rfind(std::string("7 5 ") + c.mode + " (", 0), 0u) << out;
        if (!expectedPixel.empty()) {
            EXPECT_NE(out.find(expectedPixel), std::string::npos) << out;
        }
    }
    TBitmap empty;
    // An empty bitmap has nothing to reduce, so the call throws instead of returning a stream.
    EXPECT_THROW(BitmapToReducedStream(empty, kpf8bit, rdGrayscale), EInvalidGraphic);
}

TEST(BitmapHelpers, CutGlyphTileTakesColumnAndRow) {
    TBitmap sheet(96, 39);
    for (int y = 0; y < 39; ++y)
        for (int x = 0; x < 96; ++x) sheet.Image().setPixel(x, y, qRgb(x / 16 * 40, y / 13 * 100, 0));
    sheet.SetTransparentColor(clFuchsia);
    sheet.SetTransparent(true);
    struct {
        int columns, rows, tile, w, h, col, row;
    } cases[] = {{6, 3, 7, 16, 13, 1, 1}, {6, 3, 17, 16, 13, 5, 2}, {6, 3, -3, 16, 13, 0, 0}, {0, 0, 0, 96, 39, 0, 0}};
    // Tile 7 is column 7 mod 6 = 1 and row 7 div 6 = 1, and tile 17 is column 5 and row 2.
    // Negative tile -3 cuts tile 0. Zero columns and rows take the whole sheet.
    for (const auto& c : cases) {
        TBitmap tile;
        CutGlyphTile(sheet, tile, c.columns, c.rows, c.tile);
        ASSERT_EQ(tile.Width(), c.w);
        ASSERT_EQ(tile.Height(), c.h);
        EXPECT_EQ(QColor(tile.Image().pixel(0, 0)), QColor(c.col * 40, c.row * 100, 0)) << c.tile;
        EXPECT_EQ(tile.TransparentColor(), clFuchsia);
        EXPECT_TRUE(tile.Transparent());
    }
    // In auto mode the tile keeps the sheet's bottom-left colour, not its own.
    TBitmap autoSheet(96, 39);
    // The sheet is fuchsia except one pixel at (16, 25), which is the bottom-left of tile 7 (x
    // 16..31, y 13..25).
    autoSheet.Image().fill(qRgb(255, 0, 255));
    autoSheet.Image().setPixel(16, 25, qRgb(1, 2, 3));  // bottom-left pixel of tile 7
    TBitmap tile;
    CutGlyphTile(autoSheet, tile, 6, 3, 7);
    // The tile is switched to a fixed transparent colour taken from the sheet's own bottom-left
    // pixel, fuchsia, not the tile's RGB(1, 2, 3).
    EXPECT_EQ(tile.TransparentMode(), tmFixed);
    EXPECT_EQ(tile.TransparentColor(), clFuchsia);
}

// Tile numbers and rectangles at the ends of an int: a tile past the sheet
// is blank, and nothing overflows working out where it lies.
TEST(BitmapHelpers, TilesAndRectanglesAtTheEndsOfAnInt) {
    TBitmap sheet(96, 39);
    sheet.Image().fill(qRgb(10, 20, 30));
    for (const auto& [columns, rows, tile] : std::vector<std::tuple<int, int, int>>{
             {1, 1, INT_MAX}, {6, 3, INT_MAX}, {1, 3, INT_MAX}, {INT_MAX, 1, INT_MAX}, {6, 3, 18}, {6, 3, INT_MIN}}) {
        SCOPED_TRACE(std::to_string(columns) + " x " + std::to_string(rows) + " tile " + std::to_string(tile));
        TBitmap tile_;
        CutGlyphTile(sheet, tile_, columns, rows, tile);
        // INT_MAX columns gives a width of 96 / INT_MAX = 0, so the height and pixel checks are
        // skipped for that case.
        EXPECT_EQ(tile_.Width(), 96 / std::max(columns, 1));
        if (tile_.Width() > 0) {
            EXPECT_EQ(tile_.Height(), 39 / std::max(rows, 1));
        }
        // columns × rows is multiplied in 64 bits so that INT_MAX tiles cannot overflow. Tile 18
        // of a 6 × 3 sheet is the first one past it and must come out blank. INT_MIN, like any
        // negative tile, counts as not past.
        const bool past = tile >= 0 && std::int64_t(tile) >= std::int64_t(std::max(columns, 1)) * std::max(rows, 1);
        if (tile_.Width() > 0 && tile_.Height() > 0) {
            EXPECT_EQ(tile_.Image().pixel(0, 0) == qRgb(10, 20, 30), !past);
        }
    }
    TBitmap src(4, 4);
    src.Image().fill(qRgb(0, 0, 255));
    // These extreme rectangles carry no expectation: the case passes when both calls return and
    // the painter is released.
    for (const auto& [left, top, w, h] : std::vector<std::tuple<int, int, int, int>>{
             {INT_MAX, 0, 4, 4}, {0, INT_MAX, 4, 4}, {INT_MIN, INT_MIN, 4, 4}, {2, 2, INT_MAX, INT_MAX}}) {
        TBitmap dest(8, 8);
        StretchTransparentBitmap(dest.Canvas(), left, top, 8, 8, src, left, top, w, h, clRed);
        StretchTransparentBitmap(dest.Canvas(), INT_MAX - 2, INT_MIN, 8, 8, src, 0, 0, 4, 4, clNone);
        dest.Canvas().ReleasePainter();
    }
}

TEST(BitmapHelpers, TransparentStretchLeavesOutTheMaskColour) {
    TBitmap src(4, 4);
    src.Image().fill(qRgb(0, 0, 255));
    src.Image().setPixel(1, 1, qRgb(255, 0, 0));
    src.Image().setPixel(0, 3, qRgb(0, 0, 255));  // bottom-left: the default mask colour
    struct {
        TColor transparent;
        TColor atBlue;
    } cases[] = {{clDefault, clWhite}, {clBlue, clWhite}, {clNone, clBlue}, {clRed, clBlue}};
    for (const auto& c : cases) {
        TBitmap dest(8, 8);
        // A zero source size still draws the whole 4 × 4 source at double scale into 8 × 8, so
        // source pixel (1, 1) covers (2, 2) and (3, 3). The white result at (0, 0) shows the blue
        // there was left out.
        StretchTransparentBitmap(dest.Canvas(), 0, 0, 8, 8, src, 0, 0, 0, 0, c.transparent);
        dest.Canvas().ReleasePainter();
        auto px = [&](int x, int y) {
            const QRgb v = dest.Image().pixel(x, y);
            return RGB(qRed(v), qGreen(v), qBlue(v));
        };
        EXPECT_EQ(px(0, 0), c.atBlue);
        // clDefault and clBlue both mask blue, since clDefault takes the bottom-left pixel, and
        // clNone masks nothing. Only clRed makes the doubled red pixel show the white destination.
        EXPECT_EQ(px(2, 2), c.transparent == clRed ? clWhite : clRed);  // pixel (1,1) doubled
        EXPECT_EQ(px(3, 3), c.transparent == clRed ? clWhite : clRed);
    }
    // The result has 0x02 in the top byte and red in the lowest byte. A system colour such as
    // clWindow gets the same top byte.
    EXPECT_EQ(PaletteRGB(clRed), 0x020000FFu);
    EXPECT_EQ(PaletteRGB(clWindow) & 0xFF000000, 0x02000000u);
}

}  // namespace

namespace {

TEST(BitmapHelpers, ParentBackgroundWithTheSiblingsBelow) {
    auto filled = [](QWidget* w, QColor colour) {
        QPalette p = w->palette();
        p.setColor(QPalette::Window, colour);
        w->setPalette(p);
        w->setAutoFillBackground(true);
    };
    QWidget parent;
    parent.resize(100, 100);
    filled(&parent, Qt::green);
    auto* below = new QWidget(&parent);
    below->setGeometry(0, 0, 50, 100);
    filled(below, Qt::red);
    auto* control = new QWidget(&parent);
    control->setGeometry(20, 20, 60, 60);
    filled(control, Qt::yellow);
    auto* above = new QWidget(&parent);
    above->setGeometry(60, 20, 40, 60);
    filled(above, Qt::blue);
    auto* hidden = new QWidget(&parent);
    hidden->setGeometry(0, 0, 30, 30);
    filled(hidden, Qt::magenta);
    // The hidden sibling lies under the first probe and is lowered to the bottom. The probe still
    // reads red, which shows hidden siblings are skipped.
    hidden->lower();
    hidden->hide();
    parent.show();

    // The image stands for the control's own area, so image point (p) is parent point (p + 20).
    QImage image(60, 60, QImage::Format_RGB32);
    image.fill(Qt::white);
    {
        QPainter painter(&image);
        cb::gfx::TCanvas canvas(&painter);
        // Only the parent and the siblings stacked below the control are painted, each offset by
        // the control's position in the parent.
        PaintParentBackground(control, canvas);
    }
    struct {
        int x, y;
        QColor colour;
    } probes[] = {
        {5, 5, Qt::red},      // the sibling below shows through
        {29, 30, Qt::red},    // its right edge, at parent x 49
        {30, 30, Qt::green},  // the parent beyond it
        {45, 45, Qt::green},  // the sibling above is not painted
        {59, 59, Qt::green},
    };
    // Probe (45, 45) is parent (65, 65), inside the blue sibling above the control; it stays green
    // because siblings above are not painted.
    for (const auto& p : probes) EXPECT_EQ(image.pixelColor(p.x, p.y), p.colour) << p.x << "," << p.y;

    // Without a parent nothing is painted.
    QWidget orphan;
    QImage untouched(10, 10, QImage::Format_RGB32);
    untouched.fill(Qt::white);
    QPainter painter(&untouched);
    cb::gfx::TCanvas canvas(&painter);
    PaintParentBackground(&orphan, canvas);
    EXPECT_EQ(untouched.pixelColor(5, 5), QColor(Qt::white));
}

}  // namespace
