// The PDF canvas's text, pixels and background, and every value its doors
// take at the ends of its type.
#include "ChartExportTestSupport.h"
#include "chart/canvas/View3DOptions.h"
#include "chart/style/PlotFont.h"
#include "chartexport/pdf/PDFCanvas.h"
#include "chartexport/pdf/PDFChartObject.h"
#include "platform/gfx/Canvas.h"

#include <gtest/gtest.h>

#include <climits>
#include <limits>
#include <sstream>
#include <string>
#include <vector>

using namespace cb::chartexport;

namespace {

struct Page {
    TPDFChartObject object;
    TPDFCanvas canvas{object};
    cb::chart::TView3DOptions options;
    // The default bounds give a page 400 by 300, so y is written as 300 minus its screen value;
    // RestoreDefaults sets the pen and brush every expectation starts from.
    explicit Page(cb::chart::TRect bounds = {0, 0, 400, 300}) {
        canvas.BeginDraw(nullptr, &options, cb::chart::clWhite, false, bounds);
        canvas.RestoreDefaults();
    }
    std::string Text() { return std::string(object.Content.View()); }
    std::size_t Count(const std::string& what) {
        const std::string t = Text();
        std::size_t n = 0;
        // Restarting one byte past each hit counts overlapping matches too.
        for (auto p = t.find(what); p != std::string::npos; p = t.find(what, p + 1)) ++n;
        return n;
    }
};

// The six numbers before each " Tm " of the text.
std::vector<std::vector<double>> Matrices(const std::string& t) {
    std::vector<std::vector<double>> out;
    for (auto tm = t.find(" Tm "); tm != std::string::npos; tm = t.find(" Tm ", tm + 1)) {
        // The six numbers of a text matrix lie between the last " Tc " before " Tm " and the Tm
        // itself; adding four skips the " Tc ".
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
    // The 14-point font is listed once though used twice, and the bold 8-point font adds F1.
    EXPECT_EQ(page.object.Fonts.Count(), 2);
    // Colour, font resource, size and inter-character size (Tc) are written for each text; the
    // second font sets no spacing, so it writes "0 Tc".
    EXPECT_EQ(page.Count("1.00 0.00 0.00 rg BT /F0 14 Tf 3 Tc "), 2u) << page.Text();
    EXPECT_EQ(page.Count("BT /F1 8 Tf 0 Tc "), 1u) << page.Text();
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
    EXPECT_DOUBLE_EQ(m[0][5], 200);
    EXPECT_DOUBLE_EQ(m[1][4], 100);
    // From the anchor at page y 300 - 100 = 200, the first copy is at x 100 + 3 and y 200, the
    // second at x 100 and y 200 - 2.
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
    EXPECT_DOUBLE_EQ(l, 200);
    EXPECT_LT(r, c);
    EXPECT_LT(c, l);
    // The right-aligned text starts a whole width left of 200 and the centred one half a width;
    // the tolerance allows for three-decimal rounding.
    EXPECT_NEAR(l - r, 2 * (l - c), 0.002);
}

TEST(PDFCanvasText, PixelsAndTheBackground) {
    Page page;
    // A pixel is a dot of no length in its own colour; none with a clear pen.
    page.canvas.PutPixel(10, 20, 0x0000FF);
    // The pixel is a zero-length line at (10, 280) in red, as 0x0000FF carries red in the low
    // byte.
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
    // Asking for monochrome leaves IsMonochrome false here.
    EXPECT_FALSE(page.canvas.IsMonochrome());
    // One CRLF in all shows that the clear-pen pixels and the background settings wrote nothing.
    EXPECT_EQ(page.Count("\r\n"), 1u) << page.Text();
}

TEST(PDFCanvasText, LinesAlongEachAxis) {
    Page page;
    page.canvas.DrawHorizontalLine(10, 50, 20);
    page.canvas.DrawVerticalLine(10, 20, 60);
    // Screen y 20 and 60 become 280 and 240; each line restates the pen before it.
    EXPECT_EQ(page.Text(), "0.00 0.00 0.00 RG 1 w [ ] 0 d 10.000 280.000 m 50.000 280.000 l S\r\n"
                           "0.00 0.00 0.00 RG 1 w [ ] 0 d 10.000 280.000 m 10.000 240.000 l S\r\n");
}

// Every value the canvas takes from the chart at the ends of its type: the
// page bounds, text angles, shadow offsets, spacing, font sizes and texts.
TEST(PDFCanvasText, ValuesAtTheEndsOfTheirTypes) {
    constexpr double kInf = std::numeric_limits<double>::infinity(), kNaN = std::numeric_limits<double>::quiet_NaN();
    const int ends[] = {INT_MIN, -1, 0, 1, INT_MAX};
    // INT_MIN has no negative in an int, so it maps to INT_MAX; other values map to their
    // negatives.
    const auto other = [](int v) { return v == INT_MIN ? INT_MAX : -v; };
    const cb::chart::TRect pages[] = {
        {0, 0, 400, 300}, {0, 0, 0, 0}, {INT_MIN, INT_MIN, INT_MAX, INT_MAX}, {INT_MAX, INT_MAX, INT_MIN, INT_MIN}};
    // The NUL text is built with an explicit length, as the literal alone would stop at the NUL.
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
            // The clips stay open, so EndDraw must close them all for the q and Q counts to match.
            page.canvas.ClipToRect({size, size, other(size), INT_MAX});
            page.canvas.PutPixel(size, size, cb::chart::clRed);
            page.canvas.PutPixelAtDepth(size, other(size), size, cb::chart::clRed);
        }
        page.canvas.EndDraw(nullptr, nullptr, bounds);
        const std::string t = page.Text();
        EXPECT_EQ(page.Count("q\r\n"), page.Count("Q\r\n"));
        // No input may print NaN or infinity into the content.
        EXPECT_EQ(t.find("nan"), std::string::npos);
        EXPECT_EQ(t.find("inf"), std::string::npos);
    }
}

}  // namespace
