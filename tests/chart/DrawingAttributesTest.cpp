// The look objects chart elements keep: pens, brushes, fonts, shadows,
// gradients and the 3D view, as an owner and an editor use them.
#include "ChartTestSupport.h"
#include "chart/canvas/StylePaint.h"
#include "chart/canvas/View3DOptions.h"
#include "chart/core/PlotGeometry.h"
#include "chart/core/PlotTexts.h"
#include "chart/style/ChartBrush.h"
#include "chart/style/ChartPen.h"
#include "chart/style/PlotFont.h"
#include "chart/style/PlotGradient.h"
#include "chart/style/PlotShadow.h"
#include "platform/gfx/Bitmap.h"

#include <QLocale>
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace {

using namespace cb::chart;
using charttest::Render;

// Each object is built without an owner callback, so only starting values and the stored flags are
// checked. The Is...Stored queries answer false while a value is untouched and true once it is
// moved away: the pen's end style turns stored after it is set to flat, and its visibility turns
// stored after Hide.
TEST(DrawingAttributes, FreshObjectsStartWithTheirDefaults) {
    TChartPen pen;
    EXPECT_TRUE(pen.Visible());
    EXPECT_FALSE(pen.SmallDots());
    EXPECT_EQ(pen.EndStyle(), cb::gfx::esRound);
    EXPECT_FALSE(pen.IsVisibleStored());
    EXPECT_FALSE(pen.IsEndStyleStored());
    pen.SetEndStyle(cb::gfx::esFlat);
    EXPECT_TRUE(pen.IsEndStyleStored());
    pen.Hide();
    EXPECT_FALSE(pen.Visible());
    EXPECT_TRUE(pen.IsVisibleStored());
    pen.Show();
    EXPECT_TRUE(pen.Visible());

    // TChartHiddenPen starts invisible and its DefaultVisible is false as well, so Show moves it
    // away from its own default and is stored, the reverse of a plain pen.
    TChartHiddenPen hidden;
    EXPECT_FALSE(hidden.Visible());
    EXPECT_FALSE(hidden.DefaultVisible());
    hidden.Show();
    EXPECT_TRUE(hidden.IsVisibleStored());
    EXPECT_EQ(TDarkGrayPen().Color(), 0x808080u);
    EXPECT_EQ(TWhitePen().Color(), 0xFFFFFFu);
    // The dotted pen has the same colour as TDarkGrayPen and differs from it in its dot style.
    TDottedGrayPen dotted;
    EXPECT_EQ(dotted.Color(), 0x808080u);
    EXPECT_EQ(dotted.Style(), cb::gfx::psDot);

    // A fresh brush carries no picture; HasImage stays false until SetImage is given one.
    EXPECT_EQ(TChartBrush().Color(), 0x20000000u);
    EXPECT_FALSE(TChartBrush().HasImage());

    // Both shadow sizes start at zero, and none of colour, horizontal or vertical size counts as
    // stored yet.
    const TPlotShadow shadow;
    EXPECT_EQ(shadow.Color(), 0xC0C0C0u);
    EXPECT_EQ(shadow.HorizSize(), 0);
    EXPECT_EQ(shadow.VertSize(), 0);
    EXPECT_TRUE(shadow.Smooth());
    EXPECT_EQ(shadow.Transparency(), 0);
    EXPECT_FALSE(shadow.IsColorStored() || shadow.IsHorizSizeStored() || shadow.IsVertSizeStored());

    // MidColor answers a value while HasMidColor is false, so a reader has to check the flag
    // before using the middle colour.
    const TPlotFontGradient g;
    EXPECT_EQ(g.Balance(), 50);
    EXPECT_EQ(g.Direction(), gdTopBottom);
    EXPECT_EQ(g.StartColor(), 0xFFFFFFu);
    EXPECT_EQ(g.EndColor(), 0x00FFFFu);
    EXPECT_EQ(g.MidColor(), 0x1FFFFFFFu);
    EXPECT_FALSE(g.HasMidColor());
    EXPECT_EQ(g.RadialX(), 0);
    EXPECT_EQ(g.RadialY(), 0);
    EXPECT_FALSE(g.Visible());
    EXPECT_FALSE(g.Outline());

    // The whole settings aggregate is compared at once, so a change to any one of the eleven
    // defaults fails this line.
    const TView3DOptions v;
    EXPECT_EQ(v.Settings(), TView3DOptions::TSettings({345, 100, 0, true, 45, 15, 345, 0, 0, 100, true}));
}

// Every setter tells the owner once per real change and never for the value
// it already holds.
TEST(DrawingAttributes, SettersNotifyOnlyOnChange) {
    // One counter is shared by all five owners and reset for each case, so each case counts only
    // the notifications of its own setter.
    int changes = 0;
    auto count = [&] { ++changes; };
    TChartPen pen(count);
    TChartBrush brush(count);
    TPlotShadow shadow(count);
    TPlotFontGradient gradient(count);
    TPlotFont font(count);
    // The lambdas capture the objects by reference, so state carries from one case to the next:
    // the shadow size case runs after the horizontal and vertical cases have already changed those
    // sizes.
    struct Case {
        const char* name;
        std::function<void()> set;
    };
    // The last four cases change a part reached through the font, and the count rises on the
    // font's own callback, so a part's change reaches the font's owner.
    const std::vector<Case> cases = {
        {"pen visible", [&] { pen.SetVisible(false); }},
        {"pen small dots", [&] { pen.SetSmallDots(true); }},
        {"pen end style", [&] { pen.SetEndStyle(cb::gfx::esSquare); }},
        {"brush colour", [&] { brush.SetColor(clRed); }},
        {"shadow colour", [&] { shadow.SetColor(clBlack); }},
        {"shadow horizontal", [&] { shadow.SetHorizSize(3); }},
        {"shadow vertical", [&] { shadow.SetVertSize(2); }},
        {"shadow smooth", [&] { shadow.SetSmooth(false); }},
        {"shadow transparency", [&] { shadow.SetTransparency(40); }},
        {"shadow size", [&] { shadow.SetSize(5); }},
        {"gradient balance", [&] { gradient.SetBalance(70); }},
        {"gradient direction", [&] { gradient.SetDirection(gdRadial); }},
        {"gradient start", [&] { gradient.SetStartColor(clBlue); }},
        {"gradient end", [&] { gradient.SetEndColor(clGreen); }},
        {"gradient middle", [&] { gradient.SetMidColor(clRed); }},
        {"gradient radial x", [&] { gradient.SetRadialX(-4); }},
        {"gradient radial y", [&] { gradient.SetRadialY(6); }},
        {"gradient visible", [&] { gradient.SetVisible(true); }},
        {"gradient outline", [&] { gradient.SetOutline(true); }},
        {"font spacing", [&] { font.SetInterCharSize(2); }},
        {"font shadow size", [&] { font.Shadow().SetSize(2); }},
        {"font outline shown", [&] { font.OutLine().Show(); }},
        {"font gradient shown", [&] { font.Gradient().SetVisible(true); }},
    };
    // Each setter is called twice: the first call must notify exactly once, and the second, with
    // the value now held, must not notify at all.
    for (const Case& c : cases) {
        changes = 0;
        c.set();
        EXPECT_EQ(changes, 1) << c.name;
        c.set();
        EXPECT_EQ(changes, 1) << c.name << " (same value again)";
    }
    // SetSize sets both sizes together: after the earlier cases left them at 3 and 2, both read 5,
    // and the pair gave one notification.
    EXPECT_EQ(shadow.Size(), 5);
    EXPECT_EQ(shadow.HorizSize(), 5);
    EXPECT_EQ(shadow.VertSize(), 5);

    // A middle colour that is not there is not removed again; a removed one
    // comes back with its value.
    changes = 0;
    // The middle colour was set to red by the earlier case; clNone removes it with one change, and
    // a second clNone finds nothing to remove.
    gradient.SetMidColor(clNone);
    EXPECT_EQ(changes, 1);
    gradient.SetMidColor(clNone);
    EXPECT_EQ(changes, 1);
    // EnableMidColor brings the middle colour back with the red it kept, which counts as the
    // second change.
    gradient.EnableMidColor();
    EXPECT_EQ(changes, 2);
    EXPECT_EQ(gradient.MidColor(), clRed);
}

// Taking a font's shadow, outline or gradient away changes what is drawn,
// so the owner hears of it, whether it is set to none or copied from a
// font without one.
TEST(DrawingAttributes, FontPartsTakenAwayNotifyOwner) {
    int changes = 0;
    TPlotFont font([&] { ++changes; });
    // Setting a value through each accessor makes sure the font holds all three parts before they
    // are taken away.
    font.Shadow().SetSize(3);
    font.OutLine().Show();
    font.Gradient().SetVisible(true);
    // The counter is reset after the set-up so that only the removals are counted.
    changes = 0;
    font.SetShadow(nullptr);
    EXPECT_EQ(font.ShadowIfAny(), nullptr);
    EXPECT_EQ(changes, 1);
    // Removing a shadow that is already gone changes nothing and does not notify.
    font.SetShadow(nullptr);
    EXPECT_EQ(changes, 1);
    font.SetOutLine(nullptr);
    EXPECT_EQ(changes, 2);
    font.SetGradient(nullptr);
    EXPECT_EQ(changes, 3);

    // Calling Gradient() gives the font a gradient again after its removal, so the Assign from a
    // plain font below has one to take away.
    font.Gradient().SetVisible(true);
    changes = 0;
    const TPlotFont plain;
    font.Assign(plain);
    EXPECT_EQ(font.GradientIfAny(), nullptr);
    EXPECT_EQ(changes, 1);

    // Copying parts in makes the font's own ones.
    TPlotFont source;
    source.Shadow().SetHorizSize(4);
    source.OutLine().SetColor(clRed);
    // Only at least one notification is required; how many come from copying several parts in is
    // left open.
    changes = 0;
    font.Assign(source);
    ASSERT_NE(font.ShadowIfAny(), nullptr);
    // The font's shadow is a distinct object from the source's, not a shared pointer.
    EXPECT_NE(font.ShadowIfAny(), source.ShadowIfAny());
    EXPECT_EQ(font.Shadow().HorizSize(), 4);
    EXPECT_EQ(font.OutLine().Color(), clRed);
    EXPECT_GE(changes, 1);
}

TEST(DrawingAttributes, BrushPictureAndCopies) {
    int changes = 0;
    TChartBrush brush([&] { ++changes; });
    cb::gfx::TBitmap picture(4, 3);
    // SetImage with a bitmap notifies once, and the brush then reports that picture's size, 4 by
    // 3.
    brush.SetImage(&picture);
    EXPECT_EQ(changes, 1);
    EXPECT_EQ(brush.Image().Width(), 4);
    TChartBrush copy;
    copy.Assign(brush);
    ASSERT_TRUE(copy.HasImage());
    EXPECT_EQ(copy.Image().Height(), 3);
    // Passing nullptr removes the picture with one change; passing nullptr again finds no picture
    // and does not notify.
    brush.SetImage(nullptr);
    EXPECT_FALSE(brush.HasImage());
    EXPECT_EQ(changes, 2);
    brush.SetImage(nullptr);
    EXPECT_EQ(changes, 2);
    // Copying a brush without a picture clears the picture the copy held.
    copy.Assign(brush);
    EXPECT_FALSE(copy.HasImage());

    // Copies of shadows and gradients take every value and tell nobody.
    changes = 0;
    TPlotShadow from;
    from.SetColor(clRed);
    from.SetHorizSize(2);
    from.SetVertSize(7);
    from.SetSmooth(false);
    from.SetTransparency(30);
    // The target has an owner callback, yet Assign copies all five shadow values and gives zero
    // notifications; the gradient copy below behaves the same.
    TPlotShadow to([&] { ++changes; });
    to.Assign(from);
    EXPECT_EQ(to.Settings(), from.Settings());
    TPlotGradient gFrom;
    // SetMidColor also turns HasMidColor on, and Assign carries that flag across.
    gFrom.SetMidColor(clBlue);
    gFrom.SetDirection(gdDiagonalUp);
    TPlotGradient gTo([&] { ++changes; });
    gTo.Assign(gFrom);
    EXPECT_EQ(gTo.Settings(), gFrom.Settings());
    EXPECT_TRUE(gTo.HasMidColor());
    EXPECT_EQ(changes, 0);
}

TEST(DrawingAttributes, View3DRepaintsScrollsAndZooms) {
    std::vector<std::string> events;
    // The constructor's callback is the repaint. OnScrolled receives true for horizontal and false
    // for vertical. OnZoomChanging receives the new zoom while Zoom() still reads the old value,
    // which gives "zoom 140 was 100".
    TView3DOptions v([&] { events.push_back("repaint"); });
    v.OnScrolled = [&](bool h) { events.push_back(h ? "scrolled h" : "scrolled v"); };
    v.OnZoomChanging = [&](int z) {
        events.push_back("zoom " + std::to_string(z) + " was " + std::to_string(v.Zoom()));
    };
    // These values equal the defaults (offsets 0, zoom 100, elevation 345), so none of the
    // callbacks fires.
    v.SetHorizOffset(0);
    v.SetVertOffset(0);
    v.SetZoom(100);
    v.SetElevation(345);
    EXPECT_TRUE(events.empty());
    v.SetHorizOffset(-12);
    v.SetVertOffset(7);
    v.SetZoom(140);
    // The order matters: each offset repaints before it reports its scroll, and the zoom announces
    // its change before it repaints.
    EXPECT_EQ(events, (std::vector<std::string>{"repaint", "scrolled h", "repaint", "scrolled v", "zoom 140 was 100",
                                                "repaint"}));
    events.clear();
    v.SetElevation(300);
    v.SetRotation(10);
    v.SetPerspective(0);
    v.SetTilt(5);
    v.SetFontZoom(80);
    v.SetOrthogonal(false);
    v.SetOrthoAngle(60);
    v.SetZoomText(false);
    // Eight setters, each given a new value, give eight events: repaints only, with no scroll or
    // zoom events.
    EXPECT_EQ(events.size(), 8u);

    events.clear();
    // Assign copies every setting without firing the target's repaint.
    TView3DOptions copy([&] { events.push_back("copy repaint"); });
    copy.Assign(v);
    EXPECT_EQ(copy.Settings(), v.Settings());
    EXPECT_TRUE(events.empty());

    // OrthoRatio is the tangent of the ortho angle: 45 degrees gives 1, and an angle of 120 gives
    // tan 60 degrees, about 1.732. Once orthogonal is off, the ratio is 1 whatever the angle.
    TView3DOptions o;
    EXPECT_NEAR(o.OrthoRatio(), 1.0, 1e-12);  // tan 45
    o.SetOrthoAngle(120);
    EXPECT_NEAR(o.OrthoRatio(), std::tan(60 * 0.017453292519943295), 1e-12);
    o.SetOrthogonal(false);
    EXPECT_EQ(o.OrthoRatio(), 1.0);
}

// End colour at the top, middle colour on the centre line, start colour at
// the bottom; the diagonals leave the middle colour out.
TEST(DrawingAttributes, GradientWithMiddleColour) {
    // The default direction is top to bottom: the top row is the red end colour, the bottom row is
    // the blue start colour, and the centre is near lime, with green above 200.
    Render r(60, 60);
    TPlotGradient g;
    g.SetStartColor(clBlue);
    g.SetEndColor(clRed);
    g.SetMidColor(cb::gfx::clLime);
    PaintGradient(r.canvas, g, {0, 0, 60, 60});
    EXPECT_EQ(r.At(30, 0), clRed);
    EXPECT_EQ(r.At(30, 59), clBlue);
    const TColor centre = r.At(30, 30);
    EXPECT_GT(cb::gfx::GetGValue(centre), 200);

    Render side(60, 60);
    // Left to right puts the lime on the centre column, while both side columns keep green below
    // 40.
    g.SetDirection(gdLeftRight);
    PaintGradient(side.canvas, g, {0, 0, 60, 60});
    EXPECT_GT(cb::gfx::GetGValue(side.At(30, 30)), 200);
    EXPECT_LT(cb::gfx::GetGValue(side.At(0, 30)), 40);
    EXPECT_LT(cb::gfx::GetGValue(side.At(59, 30)), 40);
}

// The fills from the centre and from a corner follow Balance as every other
// two-colour fill does; only with a middle colour do they leave both the
// middle colour and the balance out.
TEST(DrawingAttributes, CornerAndCentreFillsFollowTheBalance) {
    // expectedBalance is the balance the reference fill must be drawn with to match: the
    // gradient's own 85 without a middle colour, 50 with one.
    struct Case {
        const char* name;
        TGradientDirection direction;
        bool middle;
        int expectedBalance;
    };
    const Case cases[] = {
        {"from centre", gdFromCenter, false, 85},
        {"from top left", gdFromTopLeft, false, 85},
        {"from bottom left", gdFromBottomLeft, false, 85},
        {"from centre, middle colour", gdFromCenter, true, 50},
        {"from top left, middle colour", gdFromTopLeft, true, 50},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TPlotGradient g;
        g.SetDirection(c.direction);
        g.SetStartColor(clBlack);
        g.SetEndColor(clWhite);
        g.SetBalance(85);
        if (c.middle) g.SetMidColor(clRed);
        Render drawn(40, 40), expected(40, 40);
        PaintGradient(drawn.canvas, g, {0, 0, 40, 40});
        // The canvas's own FillGradient draws the reference, and the comparison is pixel exact: no
        // pixel may differ.
        expected.canvas.FillGradient({0, 0, 40, 40}, clBlack, clWhite, c.direction, c.expectedBalance);
        int differing = 0;
        for (int y = 0; y < 40; ++y)
            for (int x = 0; x < 40; ++x) differing += drawn.At(x, y) != expected.At(x, y);
        EXPECT_EQ(differing, 0);
    }
}

// A rectangle handed over from its right or bottom edge is the same area:
// the halves of a fill with a middle colour meet at the middle colour there
// too, as a fill without one does.
TEST(DrawingAttributes, GradientOverAReversedRectangleMatchesTheNormalOne) {
    const TRect normal{0, 0, 40, 40};
    // The three reversed rectangles swap both corners, only top and bottom, and only left and
    // right, each covering the same 40 by 40 area.
    const TRect reversed[] = {{40, 40, 0, 0}, {0, 40, 40, 0}, {40, 0, 0, 40}};
    for (const TGradientDirection direction : {gdTopBottom, gdBottomTop, gdLeftRight, gdRightLeft}) {
        TPlotGradient g;
        g.SetDirection(direction);
        g.SetStartColor(clBlue);
        g.SetEndColor(clRed);
        g.SetMidColor(cb::gfx::clLime);
        Render expected(40, 40);
        PaintGradient(expected.canvas, g, normal);
        for (const TRect& r : reversed) {
            // std::to_string prints the direction's numeric value in the trace.
            SCOPED_TRACE(std::to_string(direction) + ": " + std::to_string(r.Left) + "," + std::to_string(r.Top));
            Render drawn(40, 40);
            PaintGradient(drawn.canvas, g, r);
            int differing = 0;
            for (int y = 0; y < 40; ++y)
                for (int x = 0; x < 40; ++x) differing += drawn.At(x, y) != expected.At(x, y);
            EXPECT_EQ(differing, 0);
        }
    }
}

// Rings from the end colour outside to the start colour in the centre, for
// even and odd sides; the centre moves with RadialX and RadialY.
TEST(DrawingAttributes, RadialGradientRings) {
    // Sides 10 and 11 cover an even and an odd size, and 40 a larger one. The render is 60 wide,
    // so the pixel two past each rectangle still lies on the canvas.
    for (const int side : {10, 11, 40}) {
        Render r(60, 60);
        TPlotGradient g;
        g.SetDirection(gdRadial);
        g.SetStartColor(clBlack);
        g.SetEndColor(clWhite);
        PaintGradient(r.canvas, g, {0, 0, side, side});
        EXPECT_EQ(r.At(0, 0), clWhite) << side;
        // A centre with a red channel under 128 lies nearer the black start colour than the white
        // end colour.
        EXPECT_LT(cb::gfx::GetRValue(r.At(side / 2, side / 2)), 128) << side;
        EXPECT_EQ(r.At(side + 2, side / 2), clWhite) << side << ": drawn outside its rectangle";
    }
    Render moved(60, 60);
    TPlotGradient g;
    g.SetDirection(gdRadial);
    g.SetStartColor(clBlack);
    g.SetEndColor(clWhite);
    // RadialX of 10 moves the centre from 20 to 30 in the 40 pixel box, so the pixel at 31 is
    // darker than the one at 21.
    g.SetRadialX(10);
    PaintGradient(moved.canvas, g, {0, 0, 40, 40});
    EXPECT_LT(cb::gfx::GetRValue(moved.At(31, 21)), cb::gfx::GetRValue(moved.At(21, 21)));
}

// Four rows below and four columns to the right, each lighter than the one
// before; a shadow without colour or size draws nothing.
TEST(DrawingAttributes, SmoothShadowRowsAndColumns) {
    Render r(100, 100);
    TPlotShadow shadow;
    shadow.SetColor(clBlack);
    shadow.SetHorizSize(4);
    shadow.SetVertSize(4);
    // The shadow is painted between DisableRotation and EnableRotation, which restores the
    // canvas's state after the paint.
    r.canvas.DisableRotation();
    PaintShadow(r.canvas, shadow, {20, 20, 60, 60});
    r.canvas.EnableRotation();
    int last = -1;
    // The rectangle ends at 60, so the four shadow rows are y 60 to 63 and the four columns are x
    // 60 to 63. Each step's red channel rises, and none reaches white; row 64 and column 64 stay
    // white.
    for (int i = 0; i < 4; ++i) {
        const int below = cb::gfx::GetRValue(r.At(40, 60 + i));
        const int right = cb::gfx::GetRValue(r.At(60 + i, 40));
        EXPECT_GT(below, last) << i;
        EXPECT_LT(below, 255) << i;
        EXPECT_LT(right, 255) << i;
        if (i > 0) {
            EXPECT_GT(right, cb::gfx::GetRValue(r.At(60 + i - 1, 40))) << i;
        }
        last = below;
    }
    EXPECT_EQ(r.At(40, 64), clWhite);
    EXPECT_EQ(r.At(64, 40), clWhite);

    // The shadow with no colour has size 4 and the black shadow has both sizes 0; neither draws,
    // and neither does the ellipse shadow with no colour.
    TPlotShadow none;
    none.SetColor(clNone);
    none.SetSize(4);
    TPlotShadow flat;
    flat.SetColor(clBlack);
    Render blank(100, 100);
    PaintShadow(blank.canvas, none, {20, 20, 60, 60});
    PaintShadow(blank.canvas, flat, {20, 20, 60, 60});
    PaintShadowEllipse(blank.canvas, none, {20, 20, 60, 60});
    EXPECT_EQ(blank.At(40, 61), clWhite);
    EXPECT_EQ(blank.At(61, 40), clWhite);
}

}  // namespace

namespace {

// A brush's picture changed where it lies (loaded, resized, replaced) changes
// what the brush fills with: its owner hears of each change once, and of
// none once the picture is gone.
TEST(DrawingAttributes, BrushPictureChangedInPlaceTellsTheOwner) {
    // The 3 by 3 bitmap feeds the "loaded" case through its BMP bytes, and the "copied in" case
    // assigns it directly.
    cb::gfx::TBitmap other(3, 3);
    const std::vector<std::uint8_t> bmp = other.SaveToBmpBytes();
    struct Case {
        const char* name;
        std::function<void(cb::gfx::TBitmap&)> change;
    };
    const std::vector<Case> cases = {
        {"resized", [](cb::gfx::TBitmap& b) { b.SetSize(6, 2); }},
        {"loaded", [&](cb::gfx::TBitmap& b) { b.LoadFromBmpBytes(bmp.data(), bmp.size()); }},
        {"replaced", [](cb::gfx::TBitmap& b) { b.SetImage(QImage(2, 2, QImage::Format_RGB32)); }},
        {"copied in", [&](cb::gfx::TBitmap& b) { b.Assign(other); }},
        {"emptied", [](cb::gfx::TBitmap& b) { b.FreeImage(); }},
        {"other format", [](cb::gfx::TBitmap& b) { b.SetPixelFormat(cb::gfx::pf24bit); }},
        {"see-through", [](cb::gfx::TBitmap& b) { b.SetTransparent(true); }},
        {"see-through colour", [](cb::gfx::TBitmap& b) { b.SetTransparentColor(clRed); }},
    };
    // Each case gets a fresh brush and picture, and the counter is reset after SetImage so that
    // only the in-place change is counted.
    for (const Case& c : cases) {
        int changes = 0;
        TChartBrush brush([&] { ++changes; });
        cb::gfx::TBitmap picture(4, 4);
        brush.SetImage(&picture);
        changes = 0;
        // Image() hands out the brush's own bitmap by reference, so the case changes it where it
        // lies.
        c.change(brush.Image());
        EXPECT_EQ(changes, 1) << c.name;
    }
    int changes = 0;
    // A brush with no picture set still answers a bitmap from Image(). Resizing it notifies once,
    // resizing it to the same size does not, and removing it with nullptr notifies again.
    TChartBrush brush([&] { ++changes; });
    brush.Image().SetSize(2, 2);
    EXPECT_EQ(changes, 1);
    brush.Image().SetSize(2, 2);
    EXPECT_EQ(changes, 1);
    brush.SetImage(nullptr);
    EXPECT_EQ(changes, 2);
}

// In a Japanese locale the chart's default font is the platform's default
// font where the engine's texts name "Arial" and size 8; elsewhere, and for
// texts that name another font or size, the texts hold.
TEST(DrawingAttributes, JapaneseLocaleTakesTheToolkitFont) {
    struct Case {
        const char* name;
        QLocale locale;
        const char* fontText;
        const char* sizeText;
        std::string expectedName;
        int expectedSize;
    };
    // The platform's font name and size are read from a default TFont, giving the Japanese case
    // its expected values.
    const std::string platform = cb::gfx::TFont().Name();
    const int platformSize = cb::gfx::TFont().Size();
    const Case cases[] = {
        {"C", QLocale::c(), "Arial", "8", "Arial", 8},
        {"English", QLocale(QLocale::English, QLocale::UnitedStates), "Arial", "8", "Arial", 8},
        {"German", QLocale(QLocale::German, QLocale::Germany), "Arial", "8", "Arial", 8},
        {"Japanese", QLocale(QLocale::Japanese, QLocale::Japan), "Arial", "8", platform, platformSize},
        {"Japanese, other font and size", QLocale(QLocale::Japanese, QLocale::Japan), "Verdana", "10", "Verdana", 10},
    };
    // The default locale is kept here so that it can be restored after the loop.
    const QLocale before;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // QLocale::setDefault changes the process-wide default. LoadDefaultChartFont runs after
        // both texts are set, so the default font is derived from the locale and texts of this
        // case.
        QLocale::setDefault(c.locale);
        SetPlotText(TPlotText::txtDefaultFontName, c.fontText);
        SetPlotText(TPlotText::txtDefaultFontSize, c.sizeText);
        LoadDefaultChartFont();
        EXPECT_EQ(DefaultChartFontName(), c.expectedName);
        EXPECT_EQ(DefaultChartFontSize(), c.expectedSize);
        const TPlotFont font;
        EXPECT_EQ(font.Name(), c.expectedName);
        EXPECT_EQ(font.Size(), c.expectedSize);
        // The font's name counts as its default and is not stored, even when it comes from the
        // platform.
        EXPECT_FALSE(font.IsNameStored());
    }
    // The locale and the engine's texts are put back and the font reloaded, so later tests see
    // Arial at size 8.
    QLocale::setDefault(before);
    SetPlotText(TPlotText::txtDefaultFontName, "Arial");
    SetPlotText(TPlotText::txtDefaultFontSize, "8");
    LoadDefaultChartFont();
    EXPECT_EQ(DefaultChartFontName(), "Arial");
}

}  // namespace
