// The grid's small routines and the row filter's matcher at the ends of what
// they accept: numbers at the ends of an int or a double, texts empty,
// huge and malformed.
#include "grid/draw/DrawUtils.h"
#include "grid/util/DateUtils.h"
#include "grid/util/FilterMatch.h"
#include "grid/util/NumberUtils.h"
#include "grid/util/TextUtils.h"
#include "platform/gfx/Bitmap.h"
#include "platform/gfx/Canvas.h"
#include "tests/grid/GridTestSupport.h"

#include <QImage>
#include <QPainter>
#include <gtest/gtest.h>

#include <climits>
#include <cmath>
#include <limits>
#include <string>

using namespace cb::grid;
using namespace cb::grid::test;

namespace {

const int kInts[] = {INT_MIN, INT_MIN + 1, -1000000, -1, 0, 1, 99, 100, 101, 1000000, INT_MAX - 1, INT_MAX};
const double kDoubles[] = {std::numeric_limits<double>::quiet_NaN(),
                           std::numeric_limits<double>::infinity(),
                           -std::numeric_limits<double>::infinity(),
                           -1e300,
                           -1.0,
                           0.0,
                           1.5,
                           1e300};

// Drawing helpers with every number at its ends: nothing is drawn outside
// the canvas's own pixels, and a sane call still draws.
TEST(UtilDoors, DrawingHelpersAtTheEnds) {
    QImage image(120, 60, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::white);
    QPainter painter(&image);
    cb::gfx::TCanvas c;
    c.Attach(&painter);
    c.Font().SetName("Arial");
    c.Font().SetSize(10);
    cb::gfx::TBitmap bitmap;
    bitmap.SetSize(4, 3);
    const TRect rects[] = {{0, 0, 40, 20},
                           {0, 0, 0, 0},
                           {30, 30, 10, 10},
                           {INT_MIN, INT_MIN, INT_MAX, INT_MAX},
                           {INT_MAX - 1, INT_MAX - 1, INT_MAX, INT_MAX},
                           {INT_MIN, INT_MIN, INT_MIN + 1, INT_MIN + 1}};
    for (const TRect& r : rects)
        for (int n : kInts) {
            DrawPieProgress(c, r, cb::gfx::clRed, n);
            DrawErrorUnderline(c, "some text", n, 2, 0, r);
            DrawErrorUnderline(c, "some text", 3, n, 0, r);
            DrawErrorUnderline(c, "some text", 3, 2, n, r);
            DrawErrorUnderline(c, "", n, n, n, r);
            DrawBitmapTransparent(c, bitmap, cb::gfx::TColor(n), r);
            DrawResourceBitmapTransparent(c, cb::gfx::TColor(n), r, "grid-test-picture.xpm");
        }
    DrawResourceBitmapTransparent(c, cb::gfx::clRed, {0, 0, 10, 10}, "");
    DrawResourceBitmapTransparent(c, cb::gfx::clRed, {0, 0, 10, 10}, "no-such-bitmap.bmp");

    // The resource's colour at its top-left corner is the transparent one:
    // the test picture (4 x 3, all blue) is drawn as the background alone.
    image.fill(Qt::white);
    DrawResourceBitmapTransparent(c, cb::gfx::clRed, {50, 40, 60, 50}, "grid-test-picture.xpm");
    int red = 0, blue = 0;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x) {
            red += Px(image, x, y) == cb::gfx::clRed;
            blue += Px(image, x, y) == cb::gfx::clBlue;
        }
    EXPECT_EQ(red, 4 * 3);
    EXPECT_EQ(Px(image, 50, 40), cb::gfx::clRed);
    EXPECT_EQ(blue, 0);
}

// Numbers, dates and text helpers at their ends.
TEST(UtilDoors, NumbersDatesAndTextsAtTheEnds) {
    for (int a : kInts)
        for (int b : kInts) {
            EXPECT_EQ(MaxOfTwo(a, b), std::max(a, b));
            EXPECT_EQ(MinOfTwo(a, b), std::min(a, b));
            ClampToLimits(a, b, 100);
            ClampToLimits(a, b, b);
            EXPECT_TRUE(CellInGridRect({a, a, b, b}, a, a) == (a <= b));
            for (int c : {INT_MIN, 0, INT_MAX}) {
                const TDateTime d = StepDate(a, b, c, 38000.25, 1.0);
                EXPECT_TRUE(std::isfinite(d)) << a << " " << b << " " << c;
            }
        }
    for (double d : kDoubles)
        for (int n : {INT_MIN, -1, 1, INT_MAX}) {
            StepDate(n, 0, 0, d, 1.0);
            StepDate(0, n, 0, d, d);
            StepDate(0, 0, n, d, d);
        }
    // A day of a month that the year moved to does not have holds to its end.
    int y = 0, m = 0, day = 0;
    DecodeDate(StepDate(1, 0, 0, EncodeDate(2004, 2, 29), 0), y, m, day);
    EXPECT_EQ(y * 10000 + m * 100 + day, 20050228);
    DecodeDate(StepDate(0, -1, 0, EncodeDate(2004, 1, 31), 0), y, m, day);
    EXPECT_EQ(y * 10000 + m * 100 + day, 20031231);

    const std::string texts[] = {"",
                                 "\r",
                                 "\r\n\r\n",
                                 std::string(1 << 16, '\r'),
                                 "R",
                                 "RC",
                                 "R1C",
                                 "R2147483647C2147483647",
                                 "R2147483648C1",
                                 "R-1C-1",
                                 "r99999999999999c1",
                                 std::string(100000, '"'),
                                 "\"" + std::string(99999, 'x'),
                                 "~~~~",
                                 "\\n\\"};
    for (const std::string& t : texts) {
        TGridCoord cell{-7, -7};
        if (ParseRowColRef(t, cell)) {
            EXPECT_TRUE(cell.X >= INT_MIN && cell.Y >= INT_MIN);
        }
        int pos = -5;
        const int closing = ClosingQuotePos('"', t, pos);
        EXPECT_TRUE(closing == 0 || (closing >= 1 && size_t(closing) <= t.size())) << t.substr(0, 20);
        EXPECT_GE(CountClosingQuotes('"', t), 0);
        EXPECT_EQ(CountTextLines(t, true), 1 + CountChar('\r', t));
        std::string rest = t, line;
        ExtractFirstLine(rest, true, line);
        EXPECT_LE(line.size() + rest.size(), t.size());
        std::string lf = t;
        LFToCRLF(lf);
        QuoteMultiLineText(lf);
        TildeToCRLF(lf);
        EXPECT_EQ(CapitaliseName(t).size(), t.size());
        NumberTextKind(t);
        NormaliseNumberText(t);
        TDateTime date = 0;
        ParseShortDate(t, date);
        try {
            ParseMDYDate(t);
            ParseDMYDate(t);
        } catch (const std::exception&) {}
    }
    // Fields at the ends of an int are no date; a day or month out of range
    // is the caller's error.
    TDateTime date = 0;
    EXPECT_FALSE(ParseShortDate("2147483647/2147483647/2147483647", date));
    EXPECT_FALSE(ParseShortDate("-1/-1/-1", date));
    EXPECT_THROW(ParseMDYDate("2147483647/1/1"), std::exception);
    EXPECT_EQ(ParseMDYDate("1/2/3/4"), 0);
}

// The filter's terms, one by one with their case rule, and conditions at
// the ends: empty, huge, nothing but operators, numbers that are no
// numbers.
TEST(UtilDoors, FilterTermsAndConditionsAtTheEnds) {
    const struct {
        const char* Term;
        const char* Value;
        bool CaseSensitive;
        bool Match;
    } terms[] = {
        {"A*", "apple", false, true}, {"A*", "apple", true, false}, {"!A*", "Pear", false, true},
        {">10", "15", true, true},    {"<10", "15", true, false},   {">b", "Cherry", false, true},
        {"", "", true, true},         {"", "x", true, false},
    };
    for (const auto& t : terms)
        EXPECT_EQ(MatchFilterTerm(t.Term, t.Value, t.CaseSensitive), t.Match)
            << t.Term << " " << t.Value << " " << t.CaseSensitive;

    // NaN has no order: "nan" on either side is compared as text.
    EXPECT_FALSE(MatchFilterPattern(">=nan", "5"));
    EXPECT_FALSE(MatchFilterPattern("<=5", "nan"));  // "nan" after "5" as text
    EXPECT_TRUE(MatchFilterPattern(">1e308", "inf"));
    EXPECT_FALSE(MatchFilterPattern("<-1e308", "inf"));

    const std::string conditions[] = {"",
                                      "&&&&",
                                      ";;;;^^^^||||",
                                      "= = =",
                                      ">",
                                      "<",
                                      "!",
                                      "> & <",
                                      ">\"",
                                      "\"",
                                      std::string(20000, '*') + "x",
                                      std::string(10000, '?'),
                                      std::string(5000, '&') + "a",
                                      ">99999999999999999999999999999",
                                      "<-1e400",
                                      ">2147483648/1/1"};
    const std::string values[] = {"", "x", std::string(20000, 'x'), "1e308", "-0", "nan", "31/12/2004"};
    for (const std::string& c : conditions)
        for (const std::string& v : values)
            for (bool cs : {false, true}) {
                const bool a = MatchFilterCondition(c, v, cs);
                EXPECT_EQ(TFilterCondition(c, cs).Matches(v), a) << c.substr(0, 30) << " " << v.substr(0, 30);
            }
    EXPECT_TRUE(MatchFilterCondition(std::string(20000, '*') + "x", std::string(20000, 'x'), true));
    EXPECT_FALSE(MatchFilterCondition(std::string(10000, '?'), std::string(100000, 'x'), true));
}

}  // namespace
