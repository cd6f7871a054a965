// The bitmap helpers one step past their other tests: a glyph sheet cut
// into itself, a transparent stretch onto a canvas of each copy mode, and
// pixel formats that name no format the reduced stream writes.
#include "extras/BmpImage.h"
#include "extras/KitErrors.h"
#include "extras/KitUtils.h"

#include <QApplication>
#include <QImage>
#include <QMessageBox>
#include <QTimer>
#include <gtest/gtest.h>

#include <string>

using namespace cb::extras;
using namespace cb::gfx;

// Tile 7 of a 6 x 3 sheet cut into the sheet itself: the sheet becomes the
// tile (column 1 of row 1) and keeps the sheet's transparent colour (in
// auto mode its bottom-left pixel before the cut).
TEST(GlyphTiles, ASheetCutIntoItselfBecomesTheTile) {
    TBitmap sheet(96, 39);
    for (int y = 0; y < 39; ++y)
        for (int x = 0; x < 96; ++x) sheet.Image().setPixel(x, y, qRgb(x / 16 * 40, y / 13 * 100, 7));
    sheet.SetTransparent(true);
    ASSERT_EQ(sheet.TransparentMode(), tmAuto);
    CutGlyphTile(sheet, sheet, 6, 3, 7);
    ASSERT_EQ(sheet.Width(), 16);
    ASSERT_EQ(sheet.Height(), 13);
    EXPECT_EQ(sheet.Image().pixel(0, 0), qRgb(40, 100, 7));
    EXPECT_EQ(sheet.Image().pixel(15, 12), qRgb(40, 100, 7));
    EXPECT_EQ(sheet.TransparentColor(), RGB(0, 200, 7));
    EXPECT_TRUE(sheet.Transparent());
}

// The masked stretch copies its picture as it is whatever the canvas's copy
// mode: the pixels of the mask colour leave the canvas as it was, the
// others land in their own colour; the canvas keeps its mode.
TEST(TransparentStretch, EveryCopyModeOfTheCanvas) {
    TBitmap src(2, 2);
    src.Image().fill(qRgb(0, 0, 255));
    src.Image().setPixel(1, 0, qRgb(255, 0, 0));
    for (const TCopyMode mode : {cmSrcCopy, cmSrcPaint, cmSrcAnd, cmSrcInvert, cmSrcErase, cmNotSrcCopy, cmNotSrcErase,
                                 cmMergePaint, cmDstInvert, cmBlackness, cmWhiteness}) {
        SCOPED_TRACE(int(mode));
        TBitmap dest(4, 4);
        dest.Image().fill(qRgb(0, 255, 0));
        dest.Canvas().SetCopyMode(mode);
        StretchTransparentBitmap(dest.Canvas(), 0, 0, 4, 4, src, 0, 0, 0, 0, clBlue);
        EXPECT_EQ(dest.Canvas().CopyMode(), mode);
        dest.Canvas().ReleasePainter();
        EXPECT_EQ(dest.Image().pixel(0, 0), qRgb(0, 255, 0));  // left out
        EXPECT_EQ(dest.Image().pixel(3, 3), qRgb(0, 255, 0));
        EXPECT_EQ(dest.Image().pixel(2, 0), qRgb(255, 0, 0));  // the red pixel, doubled
        EXPECT_EQ(dest.Image().pixel(3, 1), qRgb(255, 0, 0));
    }
}

// Stretched onto its own canvas, the bitmap is read as it was before the
// stretch, with and without a colour left out.
TEST(TransparentStretch, OntoTheBitmapsOwnCanvas) {
    struct TCase {
        TColor transparent;
        int reds[8];
    };
    // Column x starts with red 30 x; the left half is stretched over all of it.
    const TCase cases[] = {{clNone, {0, 0, 30, 30, 60, 60, 90, 90}},
                           {clLime, {0, 0, 30, 30, 60, 60, 90, 90}},
                           {clDefault, {0, 30, 30, 30, 60, 60, 90, 90}}};  // column 0's colour left out
    for (const TCase& c : cases) {
        SCOPED_TRACE(testing::Message() << std::hex << c.transparent);
        TBitmap bmp(8, 1);
        for (int x = 0; x < 8; ++x) bmp.Image().setPixel(x, 0, qRgb(x * 30, 0, 100));
        StretchTransparentBitmap(bmp.Canvas(), 0, 0, 8, 1, bmp, 0, 0, 4, 1, c.transparent);
        bmp.Canvas().ReleasePainter();
        for (int x = 0; x < 8; ++x) EXPECT_EQ(qRed(bmp.Image().pixel(x, 0)), c.reds[x]) << x;
    }
}

// Formats other than 1, 4, 8, 15, 16 and 24 bits (32 bits, and values that
// name none) are not written: the user is told "Function not yet
// implemented" and the conversion stops silently.
TEST(ReducedStream, FormatsThatNameNoneStopWithNotImplemented) {
    TBitmap bmp(64, 3, pf24bit);
    for (const int bits : {32, 0, 2, 3, 12, 63}) {
        SCOPED_TRACE(bits);
        std::string told;
        QTimer::singleShot(0, [&told] {
            if (auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget())) {
                told = box->text().toStdString();
                box->close();
            }
        });
        EXPECT_THROW(BitmapToReducedStream(bmp, TKitPixelFormat(bits), rdPopularity), EKitAbort);
        EXPECT_EQ(told, "Function not yet implemented");
    }
}
