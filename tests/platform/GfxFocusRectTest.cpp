// The dotted focus frame: only what reaches the device is drawn, and what
// is drawn keeps the frame's dot pattern, whatever the rectangle's size.
#include "platform/gfx/Canvas.h"

#include <QImage>
#include <QPainter>

#include <gtest/gtest.h>

#include <climits>

using cb::gfx::TCanvas;
using cb::gfx::TRect;

namespace {

QImage Drawn(int size, const TRect& r, int dx, int dy) {
    QImage img(size, size, QImage::Format_RGB32);
    img.fill(Qt::black);
    QPainter painter(&img);
    painter.translate(dx, dy);
    TCanvas canvas(&painter);
    canvas.DrawFocusRect(r);
    return img;
}

// A frame reaching far past the device shows the same dots as the part of
// a frame drawn whole on a device large enough to hold it.
TEST(GfxFocusRect, APartlyShownFrameKeepsItsDots) {
    const TRect frames[] = {{-100, -50, 130, 35}, {-7, -9, 20, 25}, {5, 5, 6, 30}, {-200, 3, 200, 4}};
    for (const TRect& r : frames) {
        const QImage part = Drawn(40, r, 0, 0);
        const QImage whole = Drawn(600, r, 250, 250);
        for (int y = 0; y < 40; ++y)
            for (int x = 0; x < 40; ++x)
                ASSERT_EQ(part.pixel(x, y), whole.pixel(x + 250, y + 250))
                    << r.Left << "," << r.Top << "," << r.Right << "," << r.Bottom << " at " << x << "," << y;
    }
}

// A frame as wide as an int reaches draws what shows of it, at once.
TEST(GfxFocusRect, AFrameAtTheEndsOfIntDrawsWhatShows) {
    const QImage img = Drawn(30, {INT_MIN / 2, 2, INT_MAX / 2, 20}, 0, 0);
    int lit = 0;
    for (int x = 0; x < 30; ++x) lit += img.pixel(x, 2) != qRgb(0, 0, 0);
    EXPECT_EQ(lit, 15);
    const QImage none = Drawn(30, {INT_MIN, INT_MIN, INT_MAX, INT_MAX}, 0, 0);
    EXPECT_EQ(none.pixel(15, 15), qRgb(0, 0, 0));
}

}  // namespace
