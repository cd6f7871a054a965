// Text on the canvas at the ends of the coordinates, sizes and lengths it
// takes: measured and drawn without overflowing, held where no device shows
// anything.
#include "platform/gfx/Bitmap.h"
#include "platform/gfx/Canvas.h"

#include <gtest/gtest.h>

#include <climits>
#include <string>

using namespace cb::gfx;

namespace {

TEST(CanvasTextDoors, LongTextsAtTheLargestSizeAreHeldToAnInt) {
    TBitmap b(40, 40);
    TCanvas& c = b.Canvas();
    c.Font().SetHeight(INT_MIN);  // the largest em the fonts give
    c.SetTextCharacterExtra(INT_MAX);
    const std::string text(1'200'000, 'W');
    EXPECT_EQ(c.TextWidth(text), INT_MAX);
    c.SetTextCharacterExtra(0);
    EXPECT_EQ(c.TextWidth(text), INT_MAX);
    EXPECT_GT(c.TextWidth("W"), 0);
    c.TextOut(0, 0, text.substr(0, 10));
}

TEST(CanvasTextDoors, PositionsAtTheEnds) {
    TBitmap b(40, 40);
    TCanvas& c = b.Canvas();
    c.SetBkMode(OPAQUE);
    for (unsigned align :
         {unsigned(TA_LEFT), unsigned(TA_RIGHT), unsigned(TA_CENTER), unsigned(TA_BASELINE), unsigned(TA_BOTTOM)})
        for (int x : {INT_MIN, -1, 0, INT_MAX})
            for (int y : {INT_MIN, 0, INT_MAX}) {
                c.SetTextAlign(align);
                c.TextOut(x, y, "Wg");
                c.ExtTextOut(x, y, 0, nullptr, "Wg");
            }
    // The current position moves with the text and stops at the end of an int.
    c.SetTextAlign(TA_UPDATECP);
    c.SetPenPos({INT_MAX - 1, 10});
    c.TextOut(0, 0, "WWW");
    EXPECT_EQ(c.PenPos().X, INT_MAX);
    c.SetTextAlign(TA_UPDATECP | TA_RIGHT);
    c.SetPenPos({INT_MIN + 1, 10});
    c.TextOut(0, 0, "WWW");
    EXPECT_EQ(c.PenPos().X, INT_MIN);
    c.SetPenPos({5, 10});
    c.TextOut(0, 0, "W");
    EXPECT_EQ(c.PenPos().X, 5 - c.TextWidth("W"));
}

}  // namespace
