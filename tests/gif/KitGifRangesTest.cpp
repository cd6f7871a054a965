// The display GIF image at the ends of what it takes: active frame indexes
// and drawing rectangles, each drawn on a canvas.
#include "gif/KitGIFImage.h"

#include "platform/gfx/Canvas.h"

#include <QImage>
#include <gtest/gtest.h>

#include <climits>

using cb::gif::TKitGIFImage;

TEST(KitGifRanges, ActiveFramesAndDrawRectangles) {
    TKitGIFImage img;
    // Two uniform 4 x 4 frames, red then green, so the colour of one pixel tells which frame was
    // drawn.
    for (const QRgb c : {qRgb(255, 0, 0), qRgb(0, 255, 0)}) {
        QImage picture(4, 4, QImage::Format_RGB32);
        picture.fill(c);
        img.AppendFrame(picture);
    }
    for (const int index : {INT_MIN, -2, -1, 0, 1, 2, INT_MAX}) {
        SCOPED_TRACE(index);
        // Frame 1 is set first each round, so a refused index shows as frame 1 staying active.
        img.SetActiveFrame(1);
        img.SetActiveFrame(index);
        // With two frames only -1 to 1 are taken, -1 meaning no active frame; for example 2 or
        // INT_MIN leaves frame 1.
        const bool taken = index >= -1 && index < 2;
        EXPECT_EQ(img.ActiveFrame(), taken ? index : 1);
        EXPECT_EQ(img.Width(), img.ActiveFrame() >= 0 ? 4 : 0);
        EXPECT_EQ(img.Height(), img.ActiveFrame() >= 0 ? 4 : 0);
        EXPECT_NE(img.CurrentBitmap(), nullptr);  // frame 0 when none is active
    }
    const cb::gfx::TRect rects[] = {{0, 0, 0, 0},
                                    {8, 8, 0, 0},
                                    {INT_MIN, INT_MIN, INT_MAX, INT_MAX},
                                    {INT_MAX - 1, INT_MAX - 1, INT_MAX, INT_MAX},
                                    {-6, -6, 2, 2},
                                    {0, 0, 1 << 30, 1 << 30},
                                    {0, 0, 8, 8}};
    // Frame -1 means none is active, so nothing is drawn for any rectangle.
    for (const int active : {-1, 0, 1}) {
        img.SetActiveFrame(active);
        for (const cb::gfx::TRect& r : rects) {
            SCOPED_TRACE(testing::Message()
                         << "frame " << active << " " << r.Left << "," << r.Top << "," << r.Right << "," << r.Bottom);
            QImage screen(8, 8, QImage::Format_ARGB32);
            screen.fill(Qt::white);
            {
                // The block ends the canvas before the screen is read.
                cb::gfx::TCanvas canvas(&screen);
                img.Draw(canvas, r);
            }
            // A rectangle counts only if it is not empty and overlaps the 8 x 8 screen; {-6, -6,
            // 2, 2} reaches pixel (1, 1), while {8, 8, 0, 0} is empty.
            const bool shown = active >= 0 && !r.IsEmpty() && r.Left < 8 && r.Right > 0 && r.Top < 8 && r.Bottom > 0;
            const QRgb want = !shown ? qRgb(255, 255, 255) : active == 0 ? qRgb(255, 0, 0) : qRgb(0, 255, 0);
            EXPECT_EQ(screen.pixel(1, 1), want);
        }
    }
}
