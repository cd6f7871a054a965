/*
 * Checks the chart engine's shared helpers against fixed cases with known answers. The cases cover
 * point hit tests for segments and shapes, convex hulls, small rectangle and colour arithmetic,
 * rounding and stepping dates, date pictures per step, a sort driven by callbacks, field and
 * number text helpers, and the engine's message texts. Later tests save export text to a file,
 * show an error box with mark-up in its text, and round-trip a number picture through several
 * locales. Tests that change global state (format settings, plot texts) put it back before they
 * end.
 */
#include "chart/core/PlotExceptions.h"
#include "chart/core/PlotGeometry.h"
#include "chart/core/PlotHelpers.h"
#include "chart/core/PlotTexts.h"
#include "platform/rtl/DateTime.h"
#include "platform/rtl/FormatSettings.h"
#include "tests/common/ModalSupport.h"

#include <gtest/gtest.h>

#include <vector>

using namespace cb::chart;

namespace {

TEST(HitTest, PointOnSegment) {
    struct Case {
        TPoint p;
        int tolerance;
        bool on;
    };
    // The segment runs from (0,0) to (10,0). The tolerance reaches past its ends along the line:
    // (12,0) is 2 beyond the end and counts as on it with tolerance 3 but not with 0, while
    // (14,0), 4 beyond, is off even with 3.
    for (const Case c : {Case{{5, 0}, 0, true}, Case{{5, 1}, 0, false}, Case{{12, 0}, 0, false}, Case{{12, 0}, 3, true},
                         Case{{14, 0}, 3, false}, Case{{0, 0}, 0, true}, Case{{-1, 0}, 0, false}})
        EXPECT_EQ(PointOnSegment(c.p, 0, 0, 10, 0, c.tolerance), c.on) << c.p.X << "," << c.p.Y << " t" << c.tolerance;
    EXPECT_TRUE(PointOnSegmentBetween({5, 5}, {0, 0}, {10, 10}));
    EXPECT_FALSE(PointOnSegmentBetween({5, 7}, {0, 0}, {10, 10}));
}

TEST(HitTest, Shapes) {
    const std::vector<TPoint> square = {{0, 0}, {10, 0}, {10, 10}, {0, 10}};
    struct Case {
        const char* what;
        bool got;
        bool want;
    };
    // Each case is evaluated when the array is built and only compared in the loop. A negative
    // point count ("no points") answers false.
    const Case cases[] = {
        {"inside square", PolygonContainsPoint({5, 5}, square), true},
        {"outside square", PolygonContainsPoint({15, 5}, square), false},
        {"no points", PolygonContainsPoint({0, 0}, square.data(), -1), false},
        {"triangle apex region", TriangleContainsPoint({10, 5}, 0, 20, 20, 0), true},
        {"triangle corner", TriangleContainsPoint({1, 2}, 0, 20, 20, 0), false},
        {"side triangle", SideTriangleContainsPoint({5, 10}, 0, 20, 0, 20), true},
        {"side triangle out", SideTriangleContainsPoint({18, 1}, 0, 20, 0, 20), false},
        {"ellipse centre", EllipseContainsPoint({10, 5}, 0, 0, 20, 10), true},
        {"ellipse corner", EllipseContainsPoint({1, 1}, 0, 0, 20, 10), false},
        {"zero-width ellipse", EllipseContainsPoint({0, 5}, 0, 0, 0, 10), false},
        {"ellipse rect", EllipseRectContainsPoint({10, 9}, {0, 0, 20, 20}), true},
    };
    for (const Case& c : cases) EXPECT_EQ(c.got, c.want) << c.what;
}

// ConvexHull rewrites the vector in place: the inner (5,5) goes and the four corners stay. Only
// the last corner's position is pinned; the others are just looked up.
TEST(Geometry, ConvexHullDropsInnerPoints) {
    std::vector<TPoint> pts = {{0, 0}, {10, 0}, {10, 10}, {0, 10}, {5, 5}};
    ASSERT_TRUE(ConvexHull(pts));
    ASSERT_EQ(pts.size(), 4u);
    EXPECT_EQ(pts.back(), (TPoint{10, 0}));
    for (const TPoint& corner : {TPoint{0, 0}, TPoint{10, 10}, TPoint{0, 10}})
        EXPECT_NE(std::find(pts.begin(), pts.end(), corner), pts.end());

    // With fewer than three points it returns false and leaves the vector as it was.
    std::vector<TPoint> two = {{0, 0}, {1, 1}};
    EXPECT_FALSE(ConvexHull(two));
    EXPECT_EQ(two.size(), 2u);
    // Three points not on one line are all kept, the middle one still at index 1.
    std::vector<TPoint> three = {{0, 0}, {5, 5}, {1, 9}};
    EXPECT_TRUE(ConvexHull(three));
    EXPECT_EQ(three[1], (TPoint{5, 5}));

    // Eight corners of an octagon; the two inner points (4,4) and (5,6) are dropped.
    std::vector<TPoint> octagon = {{3, 0}, {6, 0}, {9, 3}, {9, 6}, {6, 9}, {3, 9}, {0, 6}, {0, 3}, {4, 4}, {5, 6}};
    ASSERT_TRUE(ConvexHull(octagon));
    EXPECT_EQ(octagon.size(), 8u);
}

TEST(Geometry, SmallHelpers) {
    // The result is the second point moved back by the distance toward the first: (0,10) by 3
    // toward (0,0) gives (0,7).
    EXPECT_EQ(MovePointBack({0, 0}, {0, 10}, 3), (TPoint{0, 7}));
    EXPECT_EQ(MovePointBack({0, 10}, {0, 0}, 3), (TPoint{0, 3}));
    EXPECT_EQ(MovePointBack({0, 0}, {10, 0}, 4), (TPoint{6, 0}));
    // Halving -3 gives -1, not -2, so the centre truncates toward zero.
    EXPECT_EQ(RectCenter({-3, -3, 0, 0}), (TPoint{-1, -1}));
    // The right and bottom edges count as inside.
    EXPECT_TRUE(RectContainsPoint({0, 0, 10, 10}, 10, 10));
    EXPECT_EQ(NormalizeRect({10, 10, 0, 0}), (TRect{0, 0, 10, 10}));
    const TPoint tri[3] = {{0, 0}, {5, 9}, {2, 3}};
    // The largest coordinates are x 5 and y 9, yet Right and Bottom are 6 and 10, one past them.
    EXPECT_EQ(PolygonBounds(tri, 3), (TRect{0, 0, 6, 10}));
    // Each channel clamps at 0: 0x7F is 127, and 127 minus 128 would go below zero.
    EXPECT_EQ(DarkenColor(0x7F7F7F, 128), 0u);
    // 0xF0 plus 32 passes 0xFF and clamps; 0x10 plus 32 (0x20) gives 0x30.
    EXPECT_EQ(LightenColor(0xF0F0F0, 32), 0xFFFFFFu);
    EXPECT_EQ(LightenColor(0x101010, 32), 0x303030u);
}

TEST(Dates, RoundAndStep) {
    // 17 March 1999 at 13:00. The time of day must disappear in every rounded result.
    const TDateTime v = EncodeDate(1999, 3, 17) + EncodeTime(13, 0, 0, 0);
    EXPECT_EQ(RoundDateToStep(dtHalfMonth, v), EncodeDate(1999, 3, 15));
    EXPECT_EQ(RoundDateToStep(dtOneYear, v), EncodeDate(1999, 1, 1));
    EXPECT_EQ(RoundDateToStep(dtThreeMonths, v), EncodeDate(1999, 3, 1));
    // 31 December 1899 comes back unchanged instead of moving to the 15th.
    EXPECT_EQ(RoundDateToStep(dtHalfMonth, EncodeDate(1899, 12, 31)), EncodeDate(1899, 12, 31));

    struct Case {
        TDateTime from;
        bool up;
        int step;
        TDateTime to;
    };
    // Month steps cross a year; half-month steps go between the 1st and the 15th; a year up from
    // 29 February 2004 lands on 28 February 2005.
    const Case cases[] = {
        {EncodeDate(2001, 1, 20), false, dtOneMonth, EncodeDate(2000, 12, 1)},
        {EncodeDate(2001, 11, 5), true, dtThreeMonths, EncodeDate(2002, 2, 1)},
        {EncodeDate(2001, 3, 20), false, dtHalfMonth, EncodeDate(2001, 3, 15)},
        {EncodeDate(2001, 3, 1), false, dtHalfMonth, EncodeDate(2001, 2, 15)},
        {EncodeDate(2001, 3, 10), true, dtHalfMonth, EncodeDate(2001, 3, 15)},
        {EncodeDate(2001, 3, 15), true, dtHalfMonth, EncodeDate(2001, 4, 1)},
        {EncodeDate(2004, 2, 29), true, dtOneYear, EncodeDate(2005, 2, 28)},
    };
    for (const Case& c : cases) {
        TDateTime v2 = c.from;
        StepDateTime(true, c.up, v2, c.step, 0);
        EXPECT_EQ(v2, c.to) << c.step;
    }
    // With false as the first argument, the date moves by delta as plain days and keeps its time:
    // 100.5 + 2 = 102.5, and the month step plays no part.
    TDateTime plain = 100.5;
    StepDateTime(false, true, plain, dtOneMonth, 2);
    EXPECT_EQ(plain, 102.5);
    // Exact steps shorter than half a month move by the step and drop the
    // time of day, as the calendar steps do.
    const struct {
        bool up;
        int step;
        double delta, to;
    } shortSteps[] = {{true, 16, 1, 101}, {false, 16, 1, 99}, {true, 19, 7, 107}, {true, 27, 4, 104}};
    for (const auto& c : shortSteps) {
        TDateTime v3 = 100.5;
        StepDateTime(true, c.up, v3, c.step, c.delta);
        EXPECT_EQ(v3, c.to) << c.step << (c.up ? " up" : " down");
    }
    // These indices match the exact steps above: one day is step 16, four days step 27.
    EXPECT_EQ(DateTimeStepIndex(1.0), 16);
    EXPECT_EQ(DateTimeStepIndex(4.0), 27);
    EXPECT_EQ(NextDateTimeStep(1.0), 2.0);
    // 200 days lies past every step below a year, so the next step is 365.
    EXPECT_EQ(NextDateTimeStep(200.0), 365.0);
}

TEST(Dates, FormatForStepIsAPictureOfOurOwn) {
    // The engine's global format settings are copied and put back at the end. EXPECT failures do
    // not leave the test early, so the restore always runs.
    cb::rtl::TFormatSettings& fs = cb::rtl::FormatSettings();
    const cb::rtl::TFormatSettings keep = fs;
    fs.ShortDateFormat = "yyyy-mm-dd";
    fs.ShortTimeFormat = "hh.nn";
    const TDateTime v = EncodeDate(2024, 5, 1) + EncodeTime(18, 30, 0, 0);
    struct Case {
        double step;
        const char* text;
    };
    // A step longer than one day writes the date; one day or less writes the time.
    const Case cases[] = {{365, "2024-05-01"}, {1.5, "2024-05-01"}, {1, "18.30"}, {1.0 / 24, "18.30"}, {0, "18.30"}};
    for (const Case& c : cases) EXPECT_EQ(cb::rtl::FormatDateTime(DateTimeFormatForStep(c.step), v), c.text) << c.step;
    fs = keep;
}

TEST(Sort, CallbacksSortTheRange) {
    std::vector<int> v = {9, 3, 7, 1, 8, 2, 2, 6, 5, 4, 0};
    // The range 1 to 9 is sorted inclusive; v[0] = 9 and v[10] = 0 stay where they were.
    SortWithCallbacks(
        1, int(v.size()) - 2, [&](int a, int b) { return v[a] - v[b]; }, [&](int a, int b) { std::swap(v[a], v[b]); });
    EXPECT_EQ(v, (std::vector<int>{9, 1, 2, 2, 3, 4, 5, 6, 7, 8, 0}));
}

TEST(Texts, Fields) {
    EXPECT_EQ(CountSeparatedFields("a;b;c"), 3);
    EXPECT_EQ(CountSeparatedFields(""), 0);
    EXPECT_EQ(CountSeparatedFields("abc"), 1);
    EXPECT_EQ(ExtractFieldWithSeparator("a|b|c", 2, '|'), "b");
    EXPECT_EQ(ExtractFieldWithSeparator("a|b|c", 5, '|'), "c");
    EXPECT_EQ(ExtractFieldWithSeparator("a|b|c", 0, '|'), "");
    // A long list read at its far end: every field is where it was put.
    std::string many;
    // 100000 numbered fields and then "last": field i must read as i even far into the text.
    for (int i = 1; i <= 100000; ++i) many += std::to_string(i) + '|';
    many += "last";
    EXPECT_EQ(ExtractFieldWithSeparator(many, 100000, '|'), "100000");
    EXPECT_EQ(ExtractFieldWithSeparator(many, 100001, '|'), "last");
    EXPECT_EQ(ExtractFieldWithSeparator(many, INT_MAX, '|'), "last");
    EXPECT_EQ(ExtractFieldWithSeparator(many, 50000, '|'), "50000");
    EXPECT_EQ(ExtractSeparatedField("x;y", 1), "x");
    // With '\0' as the replacement, each ',' is removed instead of being replaced.
    EXPECT_EQ(ReplaceOrRemoveChar("a,b,c", ',', '\0'), "abc");
    EXPECT_EQ(ReplaceOrRemoveChar("a,b,c", ',', '-'), "a-b-c");
    // The two characters trade roles in one pass: every ',' becomes '.' and every '.' becomes ','.
    // NumberTextToInvariant undoes it.
    EXPECT_EQ(NumberTextToLocal("1,234.5", '.', ','), "1.234,5");
    EXPECT_EQ(NumberTextToInvariant("1.234,5", '.', ','), "1,234.5");
    const std::vector<std::string> names = {"Series1", "Series3"};
    auto exists = [&](const std::string& n) { return std::find(names.begin(), names.end(), n) != names.end(); };
    // Series1 and Series3 are taken, so the lowest free number, 2, is chosen rather than one past
    // the highest.
    EXPECT_EQ(MakeUniqueComponentName(exists, "Series"), "Series2");
    // An empty callback means no name is taken, so numbering starts at 1.
    EXPECT_EQ(MakeUniqueComponentName({}, "Series"), "Series1");
    EXPECT_EQ(DefaultPaletteColor(0), 0x0000FFu);
    EXPECT_EQ(DefaultPaletteColor(21), 0x008000u);
}

TEST(Texts, EngineTexts) {
    // The arguments fill the text's places in order.
    EXPECT_EQ(FormatPlotText(TPlotText::msgSeriesDelete, {"5", "2"}),
              "Series Delete: ValueIndex 5 out of bounds (0 to 2).");
    EXPECT_EQ(FormatPlotText(TPlotText::msg3DPercent, {"1", "100"}), "3D effect percent must be between 1 and 100");
    EXPECT_EQ(PlotText(TPlotText::txtChartFileFilter), "DezAvoze files (*.dza)|*.dza");
    EXPECT_EQ(PlotText(TPlotText::txtWrongFileFormat), "Wrong *.dza file format");
    EXPECT_EQ(PlotText(TPlotText::txtGalleryHorizBar), "Horizontal\rBar");
    // Plot texts are global and settable; the old text is restored so later tests see the default.
    const std::string keep = PlotText(TPlotText::txtOther);
    SetPlotText(TPlotText::txtOther, "Rest");
    EXPECT_EQ(PlotText(TPlotText::txtOther), "Rest");
    SetPlotText(TPlotText::txtOther, keep);
    const ChartException e(FormatPlotText(TPlotText::msgNoValidDataSource, {"Series1"}));
    EXPECT_EQ(e.Message(), "No valid DataSource: Series1");
}

}  // namespace

#include "chart/core/PlotExportData.h"
#include "tests/common/TestSupport.h"

namespace {

// Fixes the built text so the file's bytes, \r\n included, can be compared exactly.
struct FixedExport : cb::chart::TPlotExportData {
    std::string BuildText() override { return "a;b\r\n1;2"; }
};

TEST(ExportData, FileAndBadPath) {
    cbtest::TempDir dir;
    FixedExport e;
    e.SaveTextToFile(dir.file("data.csv"));
    EXPECT_EQ(cbtest::readFile(dir.file("data.csv")), "a;b\r\n1;2");
    // A path inside a directory that does not exist throws EInOutError.
    EXPECT_THROW(e.SaveTextToFile(dir.file("missing/data.csv")), cb::rtl::EInOutError);
}

// The engine's error box shows its text as written: a series' or a file's
// words may look like mark-up.
TEST(EngineError, BoxShowsMarkUpAsText) {
    const std::string text = "Cannot read <b>Sales</b> <a href=\"mailto:a@b\">here</a>";
    cbtest::TShownBox box;
    // Records the next message box into box and closes it, so ShowEngineError can return.
    cbtest::CloseNextMessageBox(box);
    ShowEngineError(text);
    // Plain-text format keeps the tags and the link from being rendered; the text arrives
    // unchanged.
    EXPECT_EQ(box.Format, Qt::PlainText);
    EXPECT_EQ(box.Text, text);
}

}  // namespace

#include "platform/desktop/RegionalSettings.h"
#include "platform/rtl/ScopeGuard.h"

#include <QLocale>

namespace {

// A number picture shown in the user's separators (those the axis labels are
// written with) and read back: the picture comes back as it was, also where
// the locale's separators are not one plain character.
TEST(Texts, NumberPictureRoundTripsThroughTheUsersSeparators) {
    const cb::rtl::TFormatSettings kept = cb::rtl::FormatSettings();
    // Puts the settings back on leaving the scope, even when a failed assertion leaves the test
    // early.
    auto restore = cb::rtl::OnScopeExit([&] { cb::rtl::FormatSettings() = kept; });
    const QLocale locales[] = {
        QLocale(QLocale::English, QLocale::UnitedStates), QLocale(QLocale::German, QLocale::Germany),
        QLocale(QLocale::French, QLocale::France),        QLocale(QLocale::German, QLocale::Switzerland),
        QLocale(QLocale::Russian, QLocale::Russia),       QLocale(QLocale::Arabic, QLocale::Egypt),
        QLocale(QLocale::Hindi, QLocale::India),
    };
    for (const QLocale& locale : locales) {
        SCOPED_TRACE(locale.name().toStdString());
        // Loading a locale refills the global settings that fs reads.
        cb::os::LoadRegionalSettings(locale);
        const cb::rtl::TFormatSettings& fs = cb::rtl::FormatSettings();
        const std::string shown = NumberTextToLocal("#,##0.###");
        // The one-argument form uses the user's separators: ',' becomes the thousand separator and
        // '.' the decimal one. The expectation is built by concatenation, so separators longer
        // than one character are covered.
        EXPECT_EQ(shown, std::string("#") + fs.ThousandSeparator + "##0" + fs.DecimalSeparator + "###");
        EXPECT_EQ(NumberTextToInvariant(shown), "#,##0.###");
    }
}

}  // namespace
