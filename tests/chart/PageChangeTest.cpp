// Paging as the chart's listeners and the program see it: the page-change
// notices, the axes a page count is taken from, and the last page's scale.
#include "chart/axis/ChartAxis.h"
#include "chart/component/Chart.h"
#include "chart/panel/ChartPanel.h"
#include "chart/series/bar/BarSeries.h"
#include "chart/series/line/LineSeries.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>

using namespace cb::chart;

namespace {

struct PageNotes : TPlotEventListener {
    int pages = 0;
    void HandleEvent(TPlotEvent& e) override {
        if (dynamic_cast<TChartChangePage*>(&e)) ++pages;
    }
};

}  // namespace

// Setting the points a page tells the listeners every time, also to the
// same value; a page that no longer exists moves to the last one, with its
// own notice and OnPageChange. Setting the page tells only on a change.
TEST(PageChange, NoticesAndOnPageChange) {
    TChart chart;
    auto* line = chart.CreateSeries<TLineSeries>();
    for (int i = 0; i < 25; ++i) line->AddValue(i);
    PageNotes notes;
    chart.Listeners().Add(&notes);
    int changes = 0;
    chart.OnPageChange = [&](TCustomAxisPanel* sender) {
        EXPECT_EQ(sender, &chart);
        ++changes;
    };
    struct Step {
        const char* what;
        std::function<void()> act;
        int page, notices, changes;
    };
    const Step steps[] = {
        {"10 a page", [&] { chart.SetMaxPointsPerPage(10); }, 1, 1, 0},
        {"10 again", [&] { chart.SetMaxPointsPerPage(10); }, 1, 2, 0},
        {"page 3", [&] { chart.SetPage(3); }, 3, 3, 1},
        {"page 3 again", [&] { chart.SetPage(3); }, 3, 3, 1},
        {"page 9", [&] { chart.SetPage(9); }, 3, 3, 1},
        {"20 a page", [&] { chart.SetMaxPointsPerPage(20); }, 2, 5, 2},
        {"no paging", [&] { chart.SetMaxPointsPerPage(0); }, 1, 7, 3},
    };
    for (const Step& s : steps) {
        s.act();
        EXPECT_EQ(chart.Page(), s.page) << s.what;
        EXPECT_EQ(notes.pages, s.notices) << s.what;
        EXPECT_EQ(changes, s.changes) << s.what;
    }
    chart.Listeners().Remove(&notes);
}

// Pages are counted on the position axes of the first series (bottom and
// top for an upright series, left and right for a lying one), from the
// largest active series on them.
TEST(PageChange, PagesOfTheFirstSeriesAxes) {
    struct Case {
        const char* what;
        TBarOrientation first;
        int firstPoints, otherPoints;
        bool otherActive;
        int pages;
    };
    const Case cases[] = {
        {"upright", boVertical, 5, 25, true, 3},
        {"inactive largest", boVertical, 5, 25, false, 1},
        {"lying", boHorizontal, 12, 3, true, 2},
        {"no points", boVertical, 0, 0, true, 1},
    };
    for (const Case& c : cases) {
        TChart chart;
        auto* a = chart.CreateSeries<TBarSeries>();
        a->SetOrientation(c.first);
        auto* b = chart.CreateSeries<TBarSeries>();
        b->SetOrientation(c.first);
        for (int i = 0; i < c.firstPoints; ++i) a->AddValue(i);
        for (int i = 0; i < c.otherPoints; ++i) b->AddValue(i);
        b->SetActive(c.otherActive);
        chart.SetMaxPointsPerPage(10);
        EXPECT_EQ(chart.NumPages(), c.pages) << c.what;
    }
}

// Without ScaleLastPage a short last page keeps a full page's spacing; a
// last page of one point spans MaxPointsPerPage over its count.
TEST(PageChange, ShortLastPageKeepsTheSpacing) {
    struct Case {
        int points;
        bool scaleLast;
        double low, high;
    };
    // 10 a page: the last page of 25 points holds x 20..24 (5 points), of
    // 21 points x 20 alone.
    const Case cases[] = {
        {25, true, 20, 24},
        {25, false, 20, 20 + 10 * 4.0 / 5},
        {21, true, 20, 20},
        {21, false, 20, 20 + 10.0 / 1},
    };
    for (const Case& c : cases) {
        TChart chart;
        chart.resize(600, 400);
        auto* line = chart.CreateSeries<TLineSeries>();
        for (int i = 0; i < c.points; ++i) line->AddPoint(i, i % 7);
        chart.SetMaxPointsPerPage(10);
        chart.SetScaleLastPage(c.scaleLast);
        chart.SetPage(3);
        chart.BottomAxis().RefreshRange();
        EXPECT_DOUBLE_EQ(chart.BottomAxis().WorkingMinimum(), c.low) << c.points << " " << c.scaleLast;
        EXPECT_DOUBLE_EQ(chart.BottomAxis().WorkingMaximum(), c.high) << c.points << " " << c.scaleLast;
    }
}
