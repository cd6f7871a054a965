// Operators the PDF canvas writes for each drawing operation, its text,
// pixels and background, and every value its doors take at the ends of its
// type.
#include "chartexport/pdf/PDFCanvas.h"

#include "ChartExportTestSupport.h"
#include "chart/canvas/View3DOptions.h"
#include "chart/style/PlotFont.h"
#include "chartexport/pdf/PDFChartObject.h"
#include "platform/gfx/Canvas.h"

#include <gtest/gtest.h>

#include <climits>
#include <clocale>
#include <cstdlib>
#include <functional>
#include <limits>
#include <sstream>
#include <string>
#include <vector>

#include "tests/common/TestSupport.h"

using namespace cb::chartexport;
using cb::chart::TPoint;

namespace {

// A canvas on a page of width x height with a black solid pen of width 1
// and a solid white brush.
struct Page {
    TPDFChartObject object;
    TPDFCanvas canvas{object};
    cb::chart::TView3DOptions options;
    // The int constructor hands the page to the rectangle one with its corner at the origin; the
    // height is what the canvas subtracts y from, so a point at y = 20 on a page 300 high is
    // written at 280.
    explicit Page(int width = 400, int height = 300) : Page(cb::chart::TRect{0, 0, width, height}) {}
    explicit Page(const cb::chart::TRect& bounds) {
        canvas.BeginDraw(nullptr, &options, cb::chart::clWhite, false, bounds);
        // RestoreDefaults follows BeginDraw so that every case starts from the same pen and brush,
        // which is why each stroked expectation opens with "0.00 0.00 0.00 RG 1 w [ ] 0 d".
        canvas.RestoreDefaults();
    }
    std::string Text() { return std::string(object.Content.View()); }
    std::size_t Count(const std::string& what) {
        const std::string t = Text();
        std::size_t n = 0;
        // The search restarts one byte past each hit rather than past its end, so overlapping
        // occurrences are each counted.
        for (auto p = t.find(what); p != std::string::npos; p = t.find(what, p + 1)) ++n;
        return n;
    }
};

// Each case draws on a fresh page and, except the text case, must produce exactly the expected
// content; colours carry red in the low byte, so 0x0000FF is written as "1.00 0.00 0.00".
TEST(PDFCanvas, OperatorsOfTheBasicShapes) {
    struct Case {
        const char* name;
        int height;
        std::function<void(TPDFCanvas&)> draw;
        std::string expected;
    } cases[] = {
        {"line", 300, [](TPDFCanvas& c) { c.DrawLine(10, 20, 30, 40); },
         "0.00 0.00 0.00 RG 1 w [ ] 0 d 10.000 280.000 m 30.000 260.000 l S\r\n"},
        {"rectangle without pen", 300,
         [](TPDFCanvas& c) {
             c.Pen().SetStyle(cb::gfx::psClear);
             c.Brush().SetColor(0x0000FF);
             // The screen rectangle (10,10)-(110,60) becomes x 10, bottom 300 - 60 = 240, width
             // 100 and height 50, as the page's rectangles are placed by their lower left corner.
             c.DrawRect(10, 10, 110, 60);
         },
         "0.00 0.00 0.00 RG 1 w [ ] 0 d 1.00 0.00 0.00 rg 10.000 240.000 100.000 50.000 re f\r\n"},
        {"fill never strokes", 300,
         [](TPDFCanvas& c) {
             c.Brush().SetColor(0x00FF00);
             c.FillRectangle({10, 10, 110, 60});
         },
         "0.00 1.00 0.00 rg 10.000 240.000 100.000 50.000 re f\r\n"},
        {"dashed pen", 100,
         [](TPDFCanvas& c) {
             c.Pen().SetStyle(cb::gfx::psDash);
             c.Pen().SetWidth(2);
             // Width 2 is written as "2 w" and the dash as "[3 3]"; on the page 100 high, y = 0 is
             // written at 100.
             c.DrawLine(0, 0, 5, 0);
         },
         "0.00 0.00 0.00 RG 2 w [3 3] 0 d 0.000 100.000 m 5.000 100.000 l S\r\n"},
        {"clip rectangle", 300,
         [](TPDFCanvas& c) {
             // A clip opens a saved state with "q" and writes its numbers with two decimals rather
             // than three; the bottom edge 300 on a page 300 high gives 0.
             c.ClipToRect({0, 0, 400, 300});
         },
         "q\r\n0.00 0.00 400.00 300.00 re W n\r\n"},
        {"polygon with brush only", 100,
         [](TPDFCanvas& c) {
             c.Pen().SetStyle(cb::gfx::psClear);
             const TPoint p[3] = {{0, 0}, {10, 0}, {0, 10}};
             // With the pen clear only the default white brush fills the closed path, and (0, 10)
             // is written at 100 - 10 = 90.
             c.DrawPolygon(p);
         },
         "0.000 100.000 m\r\n10.000 100.000 l\r\n0.000 90.000 l\r\nh 1.00 1.00 1.00 rg f\r\n"},
        {"text escaped", 300, [](TPDFCanvas& c) { c.OutputText(0, 0, "a(b)c\\"); }, "(a\\(b\\)c\\\\) Tj "},
        {"arc without a pen", 300,
         [](TPDFCanvas& c) {
             // Only the pen draws an arc, whatever the brush.
             c.Pen().SetStyle(cb::gfx::psClear);
             c.Brush().SetColor(0x0000FF);
             c.DrawArc(0, 0, 10, 20, 10, 10, 0, 10);
         },
         ""},
        {"everything clear", 300,
         [](TPDFCanvas& c) {
             c.Pen().SetStyle(cb::gfx::psClear);
             c.Brush().SetStyle(cb::gfx::bsClear);
             c.DrawRect(0, 0, 10, 10);
             const TPoint p[3] = {{0, 0}, {10, 0}, {0, 10}};
             c.DrawPolygon(p);
             c.DrawEllipse(0, 0, 10, 20);
             c.DrawArc(0, 0, 10, 20, 10, 10, 0, 10);
             c.DrawPie(0, 0, 10, 20, 10, 10, 0, 10);
         },
         ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Page page(400, c.height);
        c.draw(page.canvas);
        // The written text also carries the font, size, spacing and matrix operators around the
        // string, so only the escaped string is searched for; every other case compares the whole
        // content.
        if (std::string(c.name) == "text escaped")
            EXPECT_NE(page.Text().find(c.expected), std::string::npos) << page.Text();
        else
            EXPECT_EQ(page.Text(), c.expected);
    }
}

// The vertical place of text written at y = 100 on a page 300 high: the
// sixth number of its text matrix.
double TextMatrixY(unsigned align, double angle = 0) {
    Page page(400, 300);
    page.canvas.SetTextAlignment(align);
    page.canvas.OutputRotatedText(50, 100, "Revenue", angle);
    const std::string t = page.Text();
    const auto tm = t.find(" Tm ");
    std::vector<double> numbers;
    // The six matrix numbers follow the last "Tc" before " Tm "; std::stod reports how many
    // characters each number used, so the next read starts right after it.
    std::size_t at = t.rfind("Tc", tm) + 2;
    for (int i = 0; i < 6; ++i) {
        std::size_t used = 0;
        numbers.push_back(std::stod(t.substr(at), &used));
        at += used;
    }
    // Unturned text moves vertically with its anchor, held in the sixth number; turned by 90
    // degrees the same offset lands in the fifth, the x translation.
    return angle == 0 ? numbers[5] : numbers[4];
}

TEST(PDFCanvas, TextSitsOnItsAnchorAsOnScreen) {
    // A top anchor puts the baseline the text's height below it, a baseline
    // anchor on it, a bottom anchor the descent above it: also turned.
    const double top = TextMatrixY(cb::gfx::TA_TOP), base = TextMatrixY(cb::gfx::TA_BASELINE),
                 bottom = TextMatrixY(cb::gfx::TA_BOTTOM);
    // Text anchored by its baseline at y = 100 sits at 300 - 100 = 200 on the page.
    EXPECT_DOUBLE_EQ(base, 200.0);
    // The page's y grows upward, so a top anchor gives a smaller y; more than 5 below the baseline
    // means the text's height was taken off, not just a few points.
    EXPECT_LT(top, base - 5);
    EXPECT_GT(bottom, base);
    EXPECT_LT(bottom, base + 5);
    // Turned by 90 degrees the offsets run along x: a bottom anchor keeps the
    // text left of it, as the screen draws a vertical axis title.
    EXPECT_DOUBLE_EQ(TextMatrixY(cb::gfx::TA_BASELINE, 90), 50.0);
    EXPECT_LT(TextMatrixY(cb::gfx::TA_BOTTOM | cb::gfx::TA_CENTER, 90), 50.0);
    // A top anchor moves the turned text more than 5 to the right of x = 50.
    EXPECT_GT(TextMatrixY(cb::gfx::TA_TOP | cb::gfx::TA_CENTER, 90), 55.0);
}

TEST(PDFCanvas, CirclesEllipticalPiesAndSegments) {
    {
        Page page;
        // A whole ellipse is written as four Bézier curves, with no saved state around them.
        page.canvas.DrawEllipse(0, 0, 100, 100);
        EXPECT_EQ(page.Count("q\r\n"), 0u);
        EXPECT_EQ(page.Count(" c\r\n"), 4u);
    }
    {
        Page page;
        // A pie on a box twice as wide as high goes through one "cm" transform inside one q/Q
        // pair, and the Q must end the content so the transform reaches no later drawing.
        page.canvas.DrawPie(0, 0, 200, 100, 200, 50, 100, 0);  // quarter of an ellipse
        EXPECT_EQ(page.Count("q\r\n"), 1u);
        EXPECT_EQ(page.Count(" cm\r\n"), 1u);
        EXPECT_EQ(page.Count("Q\r\n"), 1u);
        EXPECT_EQ(page.Text().rfind("Q\r\n"), page.Text().size() - 3);
    }
    struct Seg {
        int x3, y3, x4, y4;
        std::size_t segments;
    } segs[] = {
        {200, 100, 100, 0, 1},    // quarter
        {200, 100, 0, 100, 2},    // half
        {200, 100, 200, 100, 4},  // both to the right: full turn
        {100, 0, 200, 0, 1},      // end angle below the start: clockwise
    };
    for (const Seg& s : segs) {
        Page page;
        // The expected counts follow one curve per quarter turn or part of one: a quarter gives 1,
        // a half 2, a full turn 4.
        page.canvas.DrawPie(0, 0, 200, 200, s.x3, s.y3, s.x4, s.y4);
        EXPECT_EQ(page.Count(" c\r\n"), s.segments) << page.Text();
        EXPECT_EQ(page.Count(" l\r\n"), 1u);  // the edge from the centre
    }
}

TEST(PDFCanvas, ClipsBalanceEvenWhenLeftOpen) {
    Page page;
    page.canvas.ClipToRect({0, 0, 100, 100});
    page.canvas.ClipToRect({10, 10, 50, 50});  // nested
    page.canvas.RemoveClip();
    page.canvas.ClipToEllipse({0, 0, 40, 40});
    page.canvas.RemoveClip();
    page.canvas.RemoveClip();
    page.canvas.RemoveClip();                // one too many: nothing
    page.canvas.ClipToRect({0, 0, 10, 10});  // left open
    // EndDraw closes the clip left open: three q come from the rectangles and one from the
    // ellipse, three Q from the accepted RemoveClip calls and the fourth from EndDraw, giving 4
    // and 4.
    page.canvas.EndDraw(nullptr, nullptr, {0, 0, 400, 300});
    EXPECT_EQ(page.Count("q\r\n"), 4u);
    EXPECT_EQ(page.Count("Q\r\n"), 4u);
}

TEST(PDFCanvas, ShapesTheScreenDrawsOnItsDeviceReachThePage) {
    Page page;
    const TPoint line[3] = {{0, 0}, {10, 10}, {20, 0}};
    page.canvas.DrawPolyline(line);
    // Three points give one move and two line segments.
    EXPECT_EQ(page.Count(" l\r\n"), 2u);
    page.canvas.Brush().SetColor(0x0000FF);
    page.canvas.DrawDonutSlice(100, 100, 50, 50, 0, 1.5, 50);
    // The donut slice both fills and strokes ("B") in its brush colour, 0x0000FF written as red.
    EXPECT_NE(page.Text().find("1.00 0.00 0.00 rg B\r\n"), std::string::npos);
    cb::chart::TRect r{0, 0, 20, 20};
    const std::size_t before = page.Text().size();
    page.canvas.DrawBevelFrame(r, cb::chart::clWhite, cb::chart::clBlack, 2);
    // The bevel frame is only checked to add to the content.
    EXPECT_GT(page.Text().size(), before);
    page.canvas.FillGradient({0, 0, 100, 64}, 0x0000FF, 0xFF0000, cb::chart::gdTopBottom, 0);
    // The gradient is checked to write filled rectangle bands.
    EXPECT_NE(page.Text().find(" re f\r\n"), std::string::npos);
}

TEST(PDFCanvas, SameBytesUnderACommaLocale) {
    auto draw = [] {
        Page page;
        // The dotted pen, the uneven box sizes and the text at 33 degrees all give fractional
        // numbers, which are where a locale's decimal comma would show.
        page.canvas.Pen().SetStyle(cb::gfx::psDot);
        page.canvas.DrawPie(3, 7, 211, 97, 200, 11, 13, 90);
        page.canvas.DrawEllipse(1, 2, 33, 17);
        page.canvas.OutputRotatedText(50, 60, "x", 33);
        return page.Text();
    };
    const std::string dot = draw();
    cbtest::TempDir dir;
    // localedef builds a German locale into the temporary directory and LOCPATH makes setlocale
    // look there, so no such locale has to be installed on the machine.
    const std::string command = "localedef -i de_DE -f UTF-8 '" + dir.file("de_DE.UTF-8") + "' >/dev/null 2>&1";
    ASSERT_EQ(std::system(command.c_str()), 0) << "localedef (libc-bin, locales) is needed";
    ASSERT_EQ(setenv("LOCPATH", dir.path().c_str(), 1), 0);
    ASSERT_NE(std::setlocale(LC_ALL, "de_DE.UTF-8"), nullptr);
    // Checking the decimal point proves the comma locale is really in force before drawing again.
    ASSERT_EQ(std::string(std::localeconv()->decimal_point), ",");
    const std::string commaText = draw();
    // The C locale is put back before comparing, so a failed expectation does not leave later
    // tests under the comma.
    std::setlocale(LC_ALL, "C");
    EXPECT_EQ(commaText, dot);
    // The dot output must hold no comma at all, so the two runs agree on numbers written with a
    // dot.
    EXPECT_EQ(dot.find(','), std::string::npos);
}

}  // namespace

namespace {

TEST(PDFCanvas, CoordinatesAtTheEndsOfAnInt) {
    Page page;
    // Only checks that drawing through the shared helper and ending the page completes and writes
    // more than 1000 bytes.
    cetest::DrawAtTheEnds(page.canvas);
    page.canvas.EndDraw(nullptr, nullptr, {0, 0, 400, 300});
    EXPECT_GT(page.Text().size(), 1000u);
}

}  // namespace

namespace {

// The six numbers before each " Tm " of the text.
std::vector<std::vector<double>> Matrices(const std::string& t) {
    std::vector<std::vector<double>> out;
    for (auto tm = t.find(" Tm "); tm != std::string::npos; tm = t.find(" Tm ", tm + 1)) {
        // For each " Tm ", the text between the last " Tc " before it (skipping its four
        // characters) and the Tm holds the six matrix numbers, read in order.
        std::istringstream in(t.substr(t.rfind(" Tc ", tm) + 4, tm - t.rfind(" Tc ", tm) - 4));
        std::vector<double> m(6);
        for (double& v : m) in >> v;
        out.push_back(m);
    }
    return out;
}

TEST(PDFCanvasText, FontsAreListedOnFirstUseWithTheirSpacingAndColour) {
    Page page;
    cb::chart::TPlotFont big, small;
    big.SetName("Arial");
    big.SetSize(14);
    big.SetColor(0x0000FF);
    big.SetInterCharSize(3);
    small.SetName("Arial");
    small.SetSize(8);
    small.SetStyle(cb::gfx::fsBold);
    page.canvas.AssignFont(big);
    page.canvas.OutputText(10, 10, "one");
    page.canvas.OutputText(10, 30, "two");
    page.canvas.AssignFont(small);
    page.canvas.OutputText(10, 50, "three");
    // Two fonts are listed: F0 for the 14-point font, used again by the second text, and F1 for
    // the bold 8-point one.
    EXPECT_EQ(page.object.Fonts.Count(), 2);
    // Each text writes its colour before BT, then the font resource, its size and the
    // inter-character size as Tc; the small font sets no spacing, hence "0 Tc".
    EXPECT_EQ(page.Count("1.00 0.00 0.00 rg BT /F0 14 Tf 3 Tc "), 2u) << page.Text();
    EXPECT_EQ(page.Count("BT /F1 8 Tf 0 Tc "), 1u) << page.Text();
    // One ET for each of the three texts.
    EXPECT_EQ(page.Count("ET\r\n"), 3u);
}

TEST(PDFCanvasText, AShadowedFontIsWrittenTwiceAtItsOffsets) {
    Page page;
    cb::chart::TPlotFont font;
    font.Shadow().SetHorizSize(3);
    font.Shadow().SetVertSize(-2);
    page.canvas.AssignFont(font);
    page.canvas.SetTextAlignment(cb::gfx::TA_BASELINE);
    page.canvas.OutputText(100, 100, "x");
    const auto m = Matrices(page.Text());
    ASSERT_EQ(m.size(), 2u) << page.Text();
    // First the copy moved by the positive parts, then by the negative ones.
    EXPECT_DOUBLE_EQ(m[0][4], 103);
    // From the anchor at page y 200, the first copy is 3 to the right at the baseline height, the
    // second stays at x 100 and is 2 lower on the page.
    EXPECT_DOUBLE_EQ(m[0][5], 200);
    EXPECT_DOUBLE_EQ(m[1][4], 100);
    EXPECT_DOUBLE_EQ(m[1][5], 198);
}

TEST(PDFCanvasText, CentredAndRightAlignedTextEndsWhereItIsAnchored) {
    auto left = [](unsigned align) {
        Page page;
        page.canvas.SetTextAlignment(align | cb::gfx::TA_BASELINE);
        page.canvas.OutputText(200, 100, "Revenue");
        return Matrices(page.Text()).at(0)[4];
    };
    const double l = left(cb::gfx::TA_LEFT), c = left(cb::gfx::TA_CENTER), r = left(cb::gfx::TA_RIGHT);
    // The left-aligned text starts at its anchor, x = 200.
    EXPECT_DOUBLE_EQ(l, 200);
    EXPECT_LT(r, c);
    EXPECT_LT(c, l);
    // Right-aligned text ends at 200 and so starts a whole width to the left, centred text half a
    // width; the tolerance covers the three-decimal rounding of each x.
    EXPECT_NEAR(l - r, 2 * (l - c), 0.002);
}

TEST(PDFCanvasText, PixelsAndTheBackground) {
    Page page;
    // A pixel is a dot of no length in its own colour; none with a clear pen.
    page.canvas.PutPixel(10, 20, 0x0000FF);
    // A pixel at (10, 20) becomes a line from (10, 280) to itself in its own colour, with the
    // pen's width 1.
    EXPECT_EQ(page.Text(), "1.00 0.00 0.00 RG 1 w [ ] 0 d 10.000 280.000 m 10.000 280.000 l S\r\n");
    page.canvas.Pen().SetStyle(cb::gfx::psClear);
    page.canvas.PutPixel(30, 40, 0x00FF00);
    page.canvas.PutPixelAtDepth(30, 40, 5, 0x00FF00);
    // The background colour and mode are kept and given back, and draw nothing.
    EXPECT_EQ(page.canvas.GetBackgroundMode(), 1);
    page.canvas.SetBackgroundMode(2);
    page.canvas.SetBackgroundColor(0x123456);
    EXPECT_EQ(page.canvas.GetBackgroundMode(), 2);
    EXPECT_EQ(page.canvas.GetBackgroundColor(), 0x123456);
    EXPECT_FALSE(page.canvas.IsMonochrome());
    page.canvas.SetMonochromeMode(true);
    // Asking for monochrome does not change what IsMonochrome reports on this canvas.
    EXPECT_FALSE(page.canvas.IsMonochrome());
    // Only the first pixel's line ends in CRLF, so the clear-pen pixels and the background calls
    // wrote nothing.
    EXPECT_EQ(page.Count("\r\n"), 1u) << page.Text();
}

TEST(PDFCanvasText, LinesAlongEachAxis) {
    Page page;
    page.canvas.DrawHorizontalLine(10, 50, 20);
    page.canvas.DrawVerticalLine(10, 20, 60);
    // The horizontal line runs x 10 to 50 at y 20, written at 280; the vertical one runs at x 10
    // from y 20 to 60, written as 280 to 240; each restates the pen first.
    EXPECT_EQ(page.Text(), "0.00 0.00 0.00 RG 1 w [ ] 0 d 10.000 280.000 m 50.000 280.000 l S\r\n"
                           "0.00 0.00 0.00 RG 1 w [ ] 0 d 10.000 280.000 m 10.000 240.000 l S\r\n");
}

// Every value the canvas takes from the chart at the ends of its type: the
// page bounds, text angles, shadow offsets, spacing, font sizes and texts.
TEST(PDFCanvasText, ValuesAtTheEndsOfTheirTypes) {
    constexpr double kInf = std::numeric_limits<double>::infinity(), kNaN = std::numeric_limits<double>::quiet_NaN();
    const int ends[] = {INT_MIN, -1, 0, 1, INT_MAX};
    // Negating INT_MIN overflows, so it is paired with INT_MAX; every other value gets its
    // negative, giving shadow offsets of opposite signs.
    const auto other = [](int v) { return v == INT_MIN ? INT_MAX : -v; };
    // Empty bounds, bounds spanning the whole int range and bounds with their corners swapped must
    // each still give a page size of zero or more.
    const cb::chart::TRect pages[] = {
        {0, 0, 400, 300}, {0, 0, 0, 0}, {INT_MIN, INT_MIN, INT_MAX, INT_MAX}, {INT_MAX, INT_MAX, INT_MIN, INT_MIN}};
    // An empty text, high bytes with characters that need escaping, and a text with an inner NUL,
    // kept by giving the length 3.
    const std::string texts[] = {"", "\xff\xfe(\\", std::string("a\0b", 3)};
    for (const cb::chart::TRect& bounds : pages) {
        Page page(bounds);
        EXPECT_GE(page.canvas.PageWidth(), 0);
        EXPECT_GE(page.canvas.PageHeight(), 0);
        for (int size : ends) {
            cb::chart::TPlotFont font;
            font.SetSize(size);
            font.SetInterCharSize(size);
            font.Shadow().SetHorizSize(size);
            font.Shadow().SetVertSize(other(size));
            page.canvas.AssignFont(font);
            for (int at : ends)
                for (double angle : {0.0, 90.0, -1e300, 1e300, kInf, -kInf, kNaN})
                    for (const std::string& text : texts) page.canvas.OutputRotatedTextAtDepth(at, at, at, text, angle);
            page.canvas.OutputRotatedTextAtDepth(size, size, 0, std::string(100000, 'w'), kNaN);
            // Each clip is left open, so EndDraw must close all five on each page for the q and Q
            // counts to match.
            page.canvas.ClipToRect({size, size, other(size), INT_MAX});
            page.canvas.PutPixel(size, size, cb::chart::clRed);
            page.canvas.PutPixelAtDepth(size, other(size), size, cb::chart::clRed);
        }
        page.canvas.EndDraw(nullptr, nullptr, bounds);
        const std::string t = page.Text();
        EXPECT_EQ(page.Count("q\r\n"), page.Count("Q\r\n"));
        // None of these inputs may print NaN or an infinite value into the content.
        EXPECT_EQ(t.find("nan"), std::string::npos);
        EXPECT_EQ(t.find("inf"), std::string::npos);
    }
}

}  // namespace
