// The transparency blender, the smooth resampler, the geometry and colour
// helpers and the editor's small controls, at the ends of what they take.
#include "ChartTestSupport.h"

#include "chart/canvas/PlotBlend.h"
#include "chart/core/PlotGeometry.h"
#include "chart/panel/PlotButtons.h"
#include "platform/rtl/Exception.h"
#include "tests/common/ModalSupport.h"

#include <QColorDialog>
#include <QTest>

#include <gtest/gtest.h>

#include <climits>
#include <cmath>
#include <limits>

using namespace cb::chart;
using charttest::Render;

namespace {

constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();
constexpr double kInf = std::numeric_limits<double>::infinity();

// The cases expect RectCenter to add the corners in a wider type and divide with truncation toward
// zero, so {-3..0} gives -1, {2..5} gives 3 and {INT_MIN..INT_MIN + 1} gives INT_MIN + 1 with no
// overflow. GetRectExtent returns Right - Left and Bottom - Top, held at INT_MAX or INT_MIN when
// the difference leaves int, and kept negative for a reversed rectangle.
TEST(GeometryEnds, RectangleHelpers) {
    struct Case {
        TRect r;
        TPoint center;
        int width, height;
    };
    const Case cases[] = {
        {{-3, -3, 0, 0}, {-1, -1}, 3, 3},
        {{1, 2, 11, 5}, {6, 3}, 10, 3},
        {{INT_MAX - 1, INT_MAX - 1, INT_MAX, INT_MAX}, {INT_MAX - 1, INT_MAX - 1}, 1, 1},
        {{INT_MIN, INT_MIN, INT_MIN + 1, INT_MIN + 1}, {INT_MIN + 1, INT_MIN + 1}, 1, 1},
        {{INT_MIN, INT_MIN, INT_MAX, INT_MAX}, {0, 0}, INT_MAX, INT_MAX},
        {{INT_MAX, 0, INT_MIN, -1}, {0, 0}, INT_MIN, -1},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(RectCenter(c.r), c.center) << c.r.Left << "," << c.r.Right;
        int w = 0, h = 0;
        GetRectExtent(c.r, w, h);
        EXPECT_EQ(w, c.width) << c.r.Left << "," << c.r.Right;
        EXPECT_EQ(h, c.height) << c.r.Left << "," << c.r.Right;
    }
    // A point on Right or Top (INT_MAX, INT_MIN) still counts as inside, so the check includes
    // those edges.
    EXPECT_TRUE(RectContainsPoint({INT_MIN, INT_MIN, INT_MAX, INT_MAX}, INT_MAX, INT_MIN));
    EXPECT_FALSE(RectContainsPoint({0, 0, 10, 10}, 11, 10));
    // NormalizeRect swaps reversed corners so that Left <= Right and Top <= Bottom.
    EXPECT_EQ(NormalizeRect({INT_MAX, INT_MAX, INT_MIN, INT_MIN}), (TRect{INT_MIN, INT_MIN, INT_MAX, INT_MAX}));
    EXPECT_EQ(MakeRect(1, 2, 3, 4), (TRect{1, 2, 3, 4}));
    EXPECT_EQ(MakePoint(INT_MIN, INT_MAX), (TPoint{INT_MIN, INT_MAX}));

    // One past the largest coordinate, held where int ends.
    const TPoint far[2] = {{INT_MIN, INT_MIN}, {INT_MAX, INT_MAX}};
    EXPECT_EQ(PolygonBounds(far, 2), (TRect{INT_MIN, INT_MIN, INT_MAX, INT_MAX}));
    EXPECT_EQ(PolygonBounds(far, 1), (TRect{INT_MIN, INT_MIN, INT_MIN + 1, INT_MIN + 1}));
    // A zero or negative count, or a null array, yields the empty TRect rather than reading any
    // point.
    for (int count : {0, -1, INT_MIN}) EXPECT_EQ(PolygonBounds(far, count), TRect{}) << count;
    EXPECT_EQ(PolygonBounds(nullptr, 3), TRect{});
}

// A point order that turns one way is a back face and the reverse order is not. Stretching the
// same turn to INT_MIN and INT_MAX keeps the answer, so the turn sign is computed without int
// wraparound.
TEST(GeometryEnds, BackFaceKeepsItsTurnFarOut) {
    // The same turn, small and stretched to the ends of int.
    EXPECT_TRUE(IsBackFace({-1, 0}, {1, 0}, {1, 1}));
    EXPECT_FALSE(IsBackFace({1, 1}, {1, 0}, {-1, 0}));
    EXPECT_TRUE(IsBackFace({INT_MIN, 0}, {INT_MAX, 0}, {INT_MAX, INT_MAX}));
    EXPECT_FALSE(IsBackFace({INT_MAX, INT_MAX}, {INT_MAX, 0}, {INT_MIN, 0}));
    EXPECT_TRUE(IsBackFace({INT_MIN, INT_MIN}, {INT_MAX, INT_MIN}, {INT_MAX, INT_MAX}));
    const TPoint pts[3] = {{INT_MIN, INT_MIN}, {INT_MAX, INT_MIN}, {INT_MAX, INT_MAX}};
    // IsBackFacePoints reads the three points of an array, and a null array counts as not a back
    // face.
    EXPECT_TRUE(IsBackFacePoints(pts));
    EXPECT_FALSE(IsBackFacePoints(nullptr));
}

TEST(GeometryEnds, MovePointBack) {
    struct Case {
        TPoint start, end;
        int d;
        TPoint expected;
    };
    // The end point moves back toward start by d along the line: 0,10 by 3 gives 0,7, and 3,4 by
    // its own length 5 lands on 0,0. A negative d moves past the end instead. Results that leave
    // int are held at its ends: -10 - INT_MAX becomes INT_MIN, and INT_MIN + INT_MAX stays -1.
    const Case cases[] = {
        {{0, 0}, {0, 10}, 3, {0, 7}},
        {{0, 10}, {0, 0}, 3, {0, 3}},
        {{0, 0}, {10, 0}, 4, {6, 0}},
        {{0, 0}, {3, 4}, 5, {0, 0}},
        {{INT_MIN, 0}, {INT_MAX, 0}, 3, {INT_MAX - 3, 0}},
        {{INT_MAX, 0}, {INT_MIN, 0}, 3, {INT_MIN + 3, 0}},
        {{-11, 0}, {-10, 0}, INT_MAX, {INT_MIN, 0}},
        {{0, 20}, {0, 10}, INT_MAX, {0, INT_MAX}},
        {{0, 0}, {0, INT_MIN}, INT_MAX, {0, -1}},
        {{0, 0}, {0, 10}, INT_MIN, {0, INT_MAX}},
        {{0, 0}, {0, INT_MIN}, INT_MIN, {0, INT_MIN}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(MovePointBack(c.start, c.end, c.d), c.expected)
            << c.start.X << "," << c.start.Y << " -> " << c.end.X << "," << c.end.Y << " by " << c.d;
}

TEST(GeometryEnds, ColourAndNumberHelpers) {
    struct Case {
        TColor c;
        int amount;
        TColor darker, lighter;
    };
    // Each channel is shifted by amount and clamped to 0..255. For 0x102030 darkened by 0x20, the
    // channels 0x10, 0x20 and 0x30 give 0, 0 and 0x10. A negative amount, including INT_MIN,
    // changes nothing, and 256 or INT_MAX saturate.
    const Case cases[] = {
        {0x808080, 0, 0x808080, 0x808080},       {0x7F7F7F, 128, 0, 0xFFFFFF},
        {0x102030, 0x20, 0x000010, 0x304050},    {0x808080, -1, 0x808080, 0x808080},
        {0x808080, INT_MIN, 0x808080, 0x808080}, {0x808080, 256, 0, 0xFFFFFF},
        {0x010203, INT_MAX, 0, 0xFFFFFF},        {0xFFFFFF, 255, 0, 0xFFFFFF},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(DarkenColor(c.c, c.amount), c.darker) << std::hex << c.c << " " << std::dec << c.amount;
        EXPECT_EQ(LightenColor(c.c, c.amount), c.lighter) << std::hex << c.c << " " << std::dec << c.amount;
    }
    // The triple is written blue first, so RGB 1,2,3 comes out as 3,2,1.
    unsigned char bgr[3] = {};
    ColorToRGBTriple(RGBColor(1, 2, 3), bgr);
    EXPECT_EQ(bgr[0], 3);
    EXPECT_EQ(bgr[1], 2);
    EXPECT_EQ(bgr[2], 1);

    // The alternate dot pen takes any colour as red, green and blue.
    for (const TColor c : {clRed, cb::gfx::clBtnFace, cb::gfx::clWindow}) {
        // System colours such as clBtnFace are resolved through ColorToRGB before they reach the
        // pen.
        const auto pen = CreateAlternateDotPen(c);
        EXPECT_EQ(pen->Style(), cb::gfx::psAlternate);
        EXPECT_EQ(pen->Width(), 1);
        EXPECT_EQ(pen->Mode(), cb::gfx::pmCopy);
        EXPECT_EQ(pen->Color(), ColorToRGB(c)) << std::hex << c;
    }

    // The 1e200 case would overflow to infinity if squared directly, so Hypotenuse must scale its
    // operands. NaN propagates, and an infinite side gives infinity.
    EXPECT_DOUBLE_EQ(Hypotenuse(3, 4), 5);
    EXPECT_DOUBLE_EQ(Hypotenuse(-3, 4), 5);
    EXPECT_TRUE(std::isfinite(Hypotenuse(1e200, 1e200)));
    EXPECT_NEAR(Hypotenuse(1e200, 1e200) / 1e200, std::sqrt(2.0), 1e-12);
    EXPECT_TRUE(std::isnan(Hypotenuse(kNaN, 1)));
    EXPECT_EQ(Hypotenuse(kInf, 1), kInf);

    int a = INT_MIN, b = INT_MAX;
    ExchangeIntegers(a, b);
    EXPECT_EQ(a, INT_MAX);
    EXPECT_EQ(b, INT_MIN);
    // NaN is checked with isnan because it never compares equal, even to itself.
    double x = kNaN, y = -kInf;
    ExchangeDoubles(x, y);
    EXPECT_EQ(x, -kInf);
    EXPECT_TRUE(std::isnan(y));
}

// A background of one byte value under a drawing of another, one pixel.
struct BlendCase {
    // amount is the percentage of the drawing that remains, and x, y are the offsets passed to
    // BlendBitmaps.
    double amount;
    int x, y;
    int expected;  // the target's blue byte afterwards
};

// With a background of 200 and a drawing of 0, an amount of 50 gives 100. Amounts below 0 clamp to
// 0, leaving 200, and amounts above 100 clamp to 100, leaving 0. NaN and +inf act as 100 and -inf
// as 0. An offset of 1,0 or INT_MAX leaves the target's 0 in place even at amount 0.
TEST(BlendEnds, AmountAndPlaceAreHeld) {
    // Background 200, drawing 0: the target keeps amount % of the drawing.
    const BlendCase cases[] = {
        {100, 0, 0, 0},        {0, 0, 0, 200},  {50, 0, 0, 100},    {-27, 0, 0, 200},
        {200, 0, 0, 0},        {kNaN, 0, 0, 0}, {kInf, 0, 0, 0},    {-kInf, 0, 0, 200},
        {0, -1, INT_MIN, 200}, {0, 1, 0, 0},    {0, INT_MAX, 0, 0}, {0, 0, INT_MAX, 0},
    };
    for (const BlendCase& c : cases) {
        for (cb::gfx::TPixelFormat format : {cb::gfx::pf24bit, cb::gfx::pf32bit}) {
            cb::gfx::TBitmap copy(1, 1, format);
            cb::gfx::TBitmap target(1, 1, format);
            // Only the first three bytes are set, so the 32-bit format's fourth byte plays no part
            // in the result.
            for (int k = 0; k < 3; ++k) {
                copy.ScanLine(0)[k] = 200;
                target.ScanLine(0)[k] = 0;
            }
            BlendBitmaps(copy, target, c.x, c.y, c.amount);
            // Bytes 0 and 2 are the blue and red channels in the blue-first layout that
            // ColorToRGBTriple also uses.
            EXPECT_EQ(target.ScanLine(0)[0], c.expected) << c.amount << " at " << c.x << "," << c.y;
            EXPECT_EQ(target.ScanLine(0)[2], c.expected) << c.amount << " at " << c.x << "," << c.y;
        }
    }
}

// Seen through at each end of the percentage the canvas takes, a black
// fill over white shows the fill, the background, or something between:
// never a colour of neither.
TEST(BlendEnds, TransparencyThroughTheCanvas) {
    struct Case {
        int percent;
        int low, high;  // red byte at the middle
    };
    // At 0 the black fill shows fully. At 100, 127, -1 and INT_MAX the white background shows, at
    // INT_MIN the fill shows, and at 50 the result lies in between.
    const Case cases[] = {{0, 0, 0},           {100, 255, 255}, {127, 255, 255}, {-1, 255, 255},
                          {INT_MAX, 255, 255}, {INT_MIN, 0, 0}, {50, 100, 160}};
    for (const Case& c : cases) {
        Render r;
        r.canvas.Brush().SetColor(clBlack);
        auto blend = r.canvas.BeginTransparency({10, 10, 90, 90}, c.percent);
        r.canvas.FillRectangle({0, 0, 100, 100});
        r.canvas.EndTransparency(std::move(blend));
        const int red = cb::gfx::GetRValue(r.At(50, 50));
        EXPECT_GE(red, c.low) << c.percent;
        EXPECT_LE(red, c.high) << c.percent;
        // 5,5 lies outside the blended rectangle 10..90, so the fill there stays plain black
        // whatever the percentage.
        EXPECT_EQ(r.At(5, 5), clBlack) << c.percent;
    }
    // The blender's own door takes any int.
    for (int t : {INT_MIN, -1, 101, INT_MAX}) {
        Render r;
        // The blender is built before the fill, so the white it brings back for t above 100 must
        // come from what it held before the fill was drawn.
        TPlotBlend blend(r.canvas, {10, 10, 90, 90});
        r.canvas.Brush().SetColor(clBlack);
        r.canvas.FillRectangle({0, 0, 100, 100});
        blend.DoBlend(t);
        EXPECT_EQ(r.At(50, 50), t < 0 ? clBlack : clWhite) << t;
    }
}

TEST(BlendEnds, SmoothStretchSizes) {
    // A two-pixel source, black then white, is smaller than the resampling filter.
    cb::gfx::TBitmap src(2, 1, cb::gfx::pf24bit);
    for (int k = 0; k < 3; ++k) {
        src.ScanLine(0)[k] = 0;
        src.ScanLine(0)[3 + k] = 255;
    }
    // A source narrower than the filter reads inside itself only.
    for (bool fast : {true, false}) {
        cb::gfx::TBitmap dst(9, 7, cb::gfx::pf32bit);
        SmoothStretch(src, dst, fast);
        // The 32-bit destination comes back as 24-bit, with its requested width kept.
        EXPECT_EQ(dst.PixelFormat(), cb::gfx::pf24bit);
        EXPECT_EQ(dst.Width(), 9);
        // Byte 0 of the row is the leftmost pixel and byte 8 * 3 is the ninth, so the stretch
        // keeps black on the left and white on the right.
        EXPECT_LE(dst.ScanLine(3)[0], 2) << fast;
        EXPECT_GE(dst.ScanLine(3)[8 * 3], 253) << fast;
    }
    // Shrinking a plain picture keeps its colour.
    cb::gfx::TBitmap plain(40, 30, cb::gfx::pf24bit);
    for (int y = 0; y < 30; ++y)
        for (int x = 0; x < 40 * 3; ++x) plain.ScanLine(y)[x] = 90;
    for (bool fast : {true, false}) {
        cb::gfx::TBitmap dst(7, 5, cb::gfx::pf24bit);
        SmoothStretch(plain, dst, fast);
        for (int y = 0; y < 5; ++y)
            for (int x = 0; x < 7 * 3; ++x) EXPECT_NEAR(dst.ScanLine(y)[x], 90, 2) << fast << " " << x << "," << y;
    }
    // Down to one column, one row or one pixel: the picture's colour still.
    const struct { int w, h; } thin[] = {{1, 1}, {1, 5}, {7, 1}};
    for (const auto& t : thin) {
        for (bool fast : {true, false}) {
            cb::gfx::TBitmap dst(t.w, t.h, cb::gfx::pf24bit);
            SmoothStretch(plain, dst, fast);
            for (int y = 0; y < t.h; ++y)
                for (int x = 0; x < t.w * 3; ++x)
                    EXPECT_NEAR(dst.ScanLine(y)[x], 90, 2) << t.w << "x" << t.h << " " << fast << " " << x << "," << y;
        }
    }
    // The lambda returns the message of the thrown cb::rtl::Exception, or an empty string when
    // nothing is thrown.
    auto message = [](cb::gfx::TBitmap& s, cb::gfx::TBitmap& d) {
        try {
            SmoothStretch(s, d, true);
        } catch (const cb::rtl::Exception& e) {
            return e.Message();
        }
        return std::string();
    };
    // A default bitmap and a 5x0 one both have no pixels. The source is reported before the
    // destination when both are too small.
    cb::gfx::TBitmap empty, wide(5, 0), one(1, 1);
    EXPECT_EQ(message(empty, one), "SmoothStretch: Source bitmap too small");
    EXPECT_EQ(message(wide, one), "SmoothStretch: Source bitmap too small");
    EXPECT_EQ(message(one, empty), "SmoothStretch: Destination bitmap too small");
    EXPECT_EQ(message(one, wide), "SmoothStretch: Destination bitmap too small");
}

// --- the editor's small controls ---

TEST(EditorControls, DefaultsAndColourQuery) {
    // A plain button defaults to 75x25 pixels, and a flat combo to 21 pixels high and not
    // editable.
    TPlotButton plain;
    EXPECT_EQ(plain.width(), 75);
    EXPECT_EQ(plain.height(), 25);
    TComboFlat combo;
    EXPECT_EQ(combo.height(), 21);
    EXPECT_FALSE(combo.isEditable());
    EXPECT_FALSE(combo.MouseInside());

    // Unlinked, the colour button reports clNone. OnGetColor takes precedence over the linked
    // getter, and linking a null instance gives clNone even when a getter is supplied.
    TButtonColor button;
    EXPECT_EQ(button.GetColor(), clNone);
    int object = 0;
    TColor value = clRed;
    button.LinkProperty(&object, {[&] { return value; }, [&](TColor c) { value = c; }});
    EXPECT_EQ(button.GetColor(), clRed);
    value = cb::gfx::clBtnFace;  // resolved to RGB
    EXPECT_EQ(button.GetColor(), ColorToRGB(cb::gfx::clBtnFace));
    button.OnGetColor = [] { return TColor(0x123456); };
    EXPECT_EQ(button.GetColor(), 0x123456u);
    button.OnGetColor = nullptr;
    button.LinkProperty(nullptr, {[] { return clBlue; }, {}});
    EXPECT_EQ(button.GetColor(), clNone);
    EXPECT_EQ(button.Instance(), nullptr);
}

TEST(EditorControls, ColourButtonDrawsItsSwatch) {
    TButtonColor button;
    int object = 0;
    // TColor keeps red in its low byte, so 0x0000FF appears as QColor(255, 0, 0).
    button.LinkProperty(&object, {[] { return TColor(0x0000FF); }, [](TColor) {}});
    const QImage on = button.grab().toImage();
    // W - 19 .. W - 6 across, H - (H div 4) * 3 .. H - H div 4 down.
    EXPECT_EQ(on.pixelColor(75 - 12, 25 / 2), QColor(255, 0, 0));
    EXPECT_NE(on.pixelColor(75 - 30, 25 / 2), QColor(255, 0, 0));
    // A disabled button still draws its swatch in full colour.
    button.setEnabled(false);
    const QImage off = button.grab().toImage();
    EXPECT_EQ(off.pixelColor(75 - 12, 25 / 2), QColor(255, 0, 0));
    // Nothing linked, no swatch.
    button.LinkProperty(nullptr, {});
    button.setEnabled(true);
    EXPECT_NE(button.grab().toImage().pixelColor(75 - 12, 25 / 2), QColor(255, 0, 0));
}

TEST(EditorControls, ColourButtonClickEditsTheLinkedColour) {
    TButtonColor button;
    int object = 0;
    TColor value = clRed;
    int sets = 0, clicks = 0;
    button.LinkProperty(&object, {[&] { return value; },
                                  [&](TColor c) {
                                      value = c;
                                      ++sets;
                                  }});
    QObject::connect(&button, &QPushButton::clicked, [&] { ++clicks; });
    button.show();
    // OnNextModal answers the next modal QColorDialog. Accepting writes the chosen colour through
    // the setter once, and rejecting leaves value and sets unchanged.
    cbtest::OnNextModal<QColorDialog>([](QColorDialog* d) {
        d->setCurrentColor(QColor(0, 0, 255));
        d->accept();
    });
    QTest::mouseClick(&button, Qt::LeftButton);
    EXPECT_EQ(value, clBlue);
    EXPECT_EQ(sets, 1);
    EXPECT_EQ(clicks, 1);
    cbtest::OnNextModal<QColorDialog>([](QColorDialog* d) {
        d->setCurrentColor(QColor(0, 255, 0));
        d->reject();
    });
    QTest::mouseClick(&button, Qt::LeftButton);
    EXPECT_EQ(value, clBlue);
    EXPECT_EQ(sets, 1);
    EXPECT_EQ(clicks, 2);  // the ordinary click follows in every case
}

// Custom colours added in the dialog stay for the next use when it is
// accepted, and are undone when it is cancelled.
TEST(EditorControls, ColourDialogKeepsCustomColoursOnlyWhenAccepted) {
    const QColor before = QColorDialog::customColor(0);
    // added always differs from slot 0's current colour, so the check can see whether the change
    // was kept.
    const QColor added = before == QColor(1, 2, 3) ? QColor(4, 5, 6) : QColor(1, 2, 3);
    for (bool accept : {false, true}) {
        cbtest::OnNextModal<QColorDialog>([&](QColorDialog* d) {
            QColorDialog::setCustomColor(0, added);
            d->setCurrentColor(QColor(0, 255, 0));
            accept ? d->accept() : d->reject();
        });
        // On accept, ShowColorDialog returns the dialog's colour, which is pure green and equal to
        // clLime. On cancel it returns the colour it was given.
        const TColor chosen = ShowColorDialog(nullptr, clRed);
        EXPECT_EQ(chosen, accept ? cb::gfx::clLime : clRed) << accept;
        EXPECT_EQ(QColorDialog::customColor(0), accept ? added : before) << accept;
    }
    // Slot 0 is restored so the shared custom colour does not carry over into other tests.
    QColorDialog::setCustomColor(0, before);
}

TEST(EditorControls, FlatComboFollowsTheMouse) {
    TComboFlat combo;
    combo.show();
    // Entering sets MouseInside and leaving clears it. Gaining focus also clears it, even while
    // the mouse is still inside.
    QEnterEvent enter(QPointF(1, 1), QPointF(1, 1), QPointF(1, 1));
    QEvent leave(QEvent::Leave);
    QFocusEvent focusIn(QEvent::FocusIn);
    QApplication::sendEvent(&combo, &enter);
    EXPECT_TRUE(combo.MouseInside());
    QApplication::sendEvent(&combo, &leave);
    EXPECT_FALSE(combo.MouseInside());
    QApplication::sendEvent(&combo, &enter);
    QApplication::sendEvent(&combo, &focusIn);
    EXPECT_FALSE(combo.MouseInside());
}

}  // namespace
