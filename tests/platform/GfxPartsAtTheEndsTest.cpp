// Themed parts and text at the ends of an int: a part far larger than the
// picture draws as far as it shows (never an image of its whole size), and
// nothing overflows wherever a part or a text is put.
#include "GfxSupport.h"

#include "platform/gfx/StylePainter.h"

#include <gtest/gtest.h>

#include <climits>
#include <functional>
#include <string>

using namespace cb::gfx;
using gfxtest::inkIn;

namespace {

constexpr int kEnds[] = {INT_MIN, -1, 0, INT_MAX};

struct Part {
    std::string Name;
    std::function<void(TCanvas&, const TRect&)> Draw;
};

const Part kParts[] = {
    {"push button", [](TCanvas& c, const TRect& r) { DrawThemedPushButton(c, r, TThemeState::Normal, "OK"); }},
    {"pressed button", [](TCanvas& c, const TRect& r) { DrawThemedPushButton(c, r, TThemeState::Pressed); }},
    {"check box", [](TCanvas& c, const TRect& r) { DrawThemedCheckBox(c, r, TCheckState::Checked, TThemeState::Hot); }},
    {"radio button", [](TCanvas& c, const TRect& r) { DrawThemedRadioButton(c, r, true, TThemeState::Disabled); }},
    {"combo button", [](TCanvas& c, const TRect& r) { DrawThemedComboButton(c, r, TThemeState::Normal); }},
    {"scroll arrow",
     [](TCanvas& c, const TRect& r) { DrawThemedScrollArrow(c, r, TScrollDirection::Left, TThemeState::Pressed); }},
};

TEST(GfxPartsAtTheEnds, EveryPartAtEveryCornerOfInt) {
    TBitmap b(60, 40);
    for (const Part& part : kParts)
        for (int l : kEnds)
            for (int t : kEnds)
                for (int r : kEnds)
                    for (int bottom : kEnds) part.Draw(b.Canvas(), {l, t, r, bottom});
}

// A rectangle's width and height at the ends of an int are held to an int.
TEST(GfxPartsAtTheEnds, RectangleSizesAtTheEndsOfInt) {
    struct Case {
        TRect R;
        int Width, Height;
    };
    for (const Case& c :
         {Case{{INT_MIN, INT_MIN, INT_MAX, INT_MAX}, INT_MAX, INT_MAX},
          Case{{INT_MAX, INT_MAX, INT_MIN, INT_MIN}, INT_MIN, INT_MIN},
          Case{{-1, 0, INT_MAX, INT_MAX}, INT_MAX, INT_MAX}, Case{{1, 2, 11, 22}, 10, 20}, Case{{5, 5, 5, 5}, 0, 0}}) {
        EXPECT_EQ(c.R.Width(), c.Width);
        EXPECT_EQ(c.R.Height(), c.Height);
    }
}

// A part a hundred thousand pixels wide and tall (an image of 40 GB were it
// drawn whole) shows its face where the picture is; its edges lie outside.
TEST(GfxPartsAtTheEnds, HugePartShowsItsFaceOnly) {
    for (const Part& part : kParts) {
        TBitmap b(60, 40);
        part.Draw(b.Canvas(), {-50000, -50000, 50000, 50000});
        b.Canvas().ReleasePainter();
        SCOPED_TRACE(part.Name);
        if (part.Name.find("button") != std::string::npos && part.Name != "radio button") {
            EXPECT_TRUE(inkIn(b, {0, 0, 60, 40}, clWhite));
        }
    }
    TBitmap whole(60, 40);
    DrawThemedPushButton(whole.Canvas(), {-50000, -50000, 50000, 50000}, TThemeState::Normal);
    whole.Canvas().ReleasePainter();
    // Each row of the face is one colour here: no frame of a cut edge shows.
    for (int y : {0, 20, 39})
        for (int x : {0, 59}) EXPECT_EQ(whole.Image().pixel(x, y), whole.Image().pixel(30, y)) << x << "," << y;
}

// Text written at the ends of an int under every alignment, through every
// door that writes it, with the widest character spacing.
TEST(GfxPartsAtTheEnds, TextAtTheEndsOfAnInt) {
    TBitmap b(60, 40);
    TCanvas& c = b.Canvas();
    c.Font().SetName("Arial");
    c.Font().SetSize(12);
    const unsigned aligns[] = {TA_LEFT | TA_TOP, TA_RIGHT | TA_BOTTOM, TA_CENTER | TA_BASELINE, TA_UPDATECP};
    for (int extra : {0, INT_MIN, INT_MAX}) {
        c.SetTextCharacterExtra(extra);
        for (unsigned align : aligns) {
            c.SetTextAlign(align);
            for (int x : kEnds)
                for (int y : kEnds) {
                    c.MoveTo(x, y);
                    c.TextOut(x, y, "Wide text");
                    c.Font().SetOrientation(900);
                    c.TextOut(x, y, "W");
                    c.Font().SetOrientation(0);
                    const TRect r{y, x, x, y};
                    c.ExtTextOut(x, y, ETO_CLIPPED | ETO_OPAQUE, &r, "W");
                    c.TextRect(r, x, y, "W");
                    (void)c.TextWidth(std::string(300, 'W'));
                }
        }
    }
}

}  // namespace
