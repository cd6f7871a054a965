// The engine's shared helpers at the ends of what they accept: hit tests
// with corners at the ends of int, fields at any index, dates that are no
// number or past the calendar, sorts of empty and reversed ranges.
#include "chart/core/PlotHelpers.h"

#include <gtest/gtest.h>

#include <climits>
#include <cmath>
#include <limits>
#include <string>
#include <vector>

using namespace cb::chart;

namespace {

// Both ends of int, their neighbours one step in, and the values around zero; the difference of
// the two ends does not fit in an int.
const std::vector<int> kInts = {INT_MIN, INT_MIN + 1, -1, 0, 1, INT_MAX - 1, INT_MAX};

// All 49 pairs (a, b) serve as coordinates. Every result is thrown away, so the loop asserts
// nothing and only requires each call to return.
TEST(HelperDoors, HitTestsWithCornersAtTheEndsOfInt) {
    for (int a : kInts)
        for (int b : kInts) {
            SCOPED_TRACE(std::to_string(a) + " " + std::to_string(b));
            // Four probes per pair: the pair itself, the pair swapped, the origin, and a point on
            // the diagonal.
            const TPoint ps[] = {{a, b}, {b, a}, {0, 0}, {a, a}};
            for (const TPoint& p : ps) {
                (void)PointOnSegment(p, a, b, b, a, INT_MAX);
                (void)PointOnSegment(p, a, a, b, b, INT_MIN);
                (void)TriangleContainsPoint(p, a, b, a, b);
                (void)SideTriangleContainsPoint(p, a, b, a, b);
                (void)EllipseContainsPoint(p, a, a, b, b);
                // The rectangle has four corners, but only 3 are passed, so a count smaller than
                // the array is also exercised.
                const TPoint poly[] = {{a, a}, {b, a}, {b, b}, {a, b}};
                (void)PolygonContainsPoint(p, poly, 3);
            }
        }
    // Still right far out: the middle of a box spanning all of int.
    EXPECT_TRUE(EllipseContainsPoint({0, 0}, INT_MIN + 1, INT_MIN + 1, INT_MAX, INT_MAX));
    // The origin must still be found inside a shape whose extents span nearly all of int, where
    // the differences of coordinates exceed int.
    EXPECT_TRUE(TriangleContainsPoint({0, 0}, INT_MIN + 1, INT_MAX, INT_MAX, INT_MIN + 1));
    EXPECT_TRUE(PolygonContainsPoint(
        {0, 0}, std::vector<TPoint>{{INT_MIN, INT_MIN}, {INT_MAX, INT_MIN}, {INT_MAX, INT_MAX}, {INT_MIN, INT_MAX}}));
    // The segment along y = 0 runs from INT_MIN to INT_MAX with tolerance 0, and its INT_MAX end
    // counts as on it.
    EXPECT_TRUE(PointOnSegment({INT_MAX, 0}, INT_MIN, 0, INT_MAX, 0, 0));
    // INT_MIN lies left of a segment that starts at 0, so it is off the segment even though the
    // span involved is wider than int.
    EXPECT_FALSE(PointOnSegment({INT_MIN, 0}, 0, 0, INT_MAX, 0, 0));
}

// Every index in kInts is tried against four texts: empty, a lone separator, three fields, and two
// separators with nothing between them.
TEST(HelperDoors, FieldsAtAnyIndex) {
    for (int i : kInts)
        for (const std::string text : {"", ";", "a;b;c", ";;"}) {
            const std::string f = ExtractFieldWithSeparator(text, i, ';');
            // A field is a piece of its text, so it is never longer than the text.
            EXPECT_LE(f.size(), text.size());
            // Indices count from 1, so 0 and every negative index, INT_MIN included, give an empty
            // field.
            if (i < 1) {
                EXPECT_EQ(f, "");
            }
        }
    // An index past the last field yields the last field, even at INT_MAX.
    EXPECT_EQ(ExtractFieldWithSeparator("a;b;c", INT_MAX, ';'), "c");
    // Empty fields count: two separators make three fields.
    EXPECT_EQ(CountFieldsWithSeparator(";;", ';'), 3);
    // NUL works as a separator like any other character: one NUL splits the text into two empty
    // fields.
    EXPECT_EQ(CountFieldsWithSeparator(std::string(1, '\0'), '\0'), 2);
    EXPECT_EQ(ReplaceOrRemoveChar(std::string("a\0b", 3), '\0', 'x'), "axb");
}

TEST(HelperDoors, DatesThatAreNoNumberOrPastTheCalendar) {
    const double kNaN = std::numeric_limits<double>::quiet_NaN();
    const double kInf = std::numeric_limits<double>::infinity();
    // The probes are no number, both infinities, huge finite values, the first and last calendar
    // days, and zero.
    const double edge[] = {kNaN, kInf, -kInf, 1e308, -1e308, EncodeDate(9999, 12, 31), EncodeDate(1, 1, 1), 0};
    for (double v : edge)
        for (int step : {INT_MIN, -1, 0, 19, 20, 21, 22, 23, 24, 25, 26, 27, INT_MAX}) {
            SCOPED_TRACE(std::to_string(v) + " step " + std::to_string(step));
            (void)RoundDateToStep(step, v);
            for (bool up : {false, true})
                for (double delta : {0.0, 1.0, kNaN, kInf}) {
                    // StepDateTime changes the date through its reference, so each call gets a
                    // fresh copy of v.
                    TDateTime w = v;
                    StepDateTime(true, up, w, step, delta);
                    TDateTime x = v;
                    StepDateTime(false, up, x, step, delta);
                }
        }
    // The last month steps on without wrapping back to the first.
    TDateTime last = EncodeDate(9999, 12, 15);
    // Stepping up from mid-December of the calendar's last year must not land earlier than where
    // it started.
    StepDateTime(true, true, last, 21, 0);
    EXPECT_GE(last, EncodeDate(9999, 12, 15));
    TDateTime first = EncodeDate(1, 1, 15);
    // Likewise, stepping down from mid-January of year 1 must not land later than where it
    // started.
    StepDateTime(true, false, first, 21, 0);
    EXPECT_LE(first, EncodeDate(1, 1, 15));
}

TEST(HelperDoors, SortsOfAnyRange) {
    std::vector<int> items = {5, 3, 9, 1, 7, 3};
    // Returns negative, zero or positive like a three-way compare; the small values keep the
    // difference in range.
    const auto compare = [&](int a, int b) { return items[std::size_t(a)] - items[std::size_t(b)]; };
    const auto swap = [&](int a, int b) { std::swap(items[std::size_t(a)], items[std::size_t(b)]); };
    SortWithCallbacks(5, 0, compare, swap);  // reversed: nothing
    // The most reversed range possible; no index of items may be touched.
    SortWithCallbacks(INT_MAX, INT_MIN, compare, swap);
    SortWithCallbacks(2, 2, compare, swap);
    // The empty and one-item ranges left everything in place, including the two equal 3s.
    EXPECT_EQ(items, (std::vector<int>{5, 3, 9, 1, 7, 3}));
    SortWithCallbacks(0, 5, compare, swap);
    EXPECT_EQ(items, (std::vector<int>{1, 3, 3, 5, 7, 9}));
    // Sorting a range that is already sorted keeps the same order.
    SortWithCallbacks(0, 5, compare, swap);  // already sorted
    EXPECT_EQ(items, (std::vector<int>{1, 3, 3, 5, 7, 9}));
}

}  // namespace
