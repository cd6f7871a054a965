// The page a chart shows is kept in its chart file: it reopens on that
// page, held to the pages its points fill as the setter holds it.
#include "ChartExportTestSupport.h"

#include "chart/component/Chart.h"
#include "chart/component/StandardSeries.h"
#include "chart/series/line/LineSeries.h"

#include <gtest/gtest.h>

#include <climits>
#include <string>

using namespace cb::chart;

namespace {

using cetest::LoadChart;
using cetest::SavedChart;

// 30 points at 10 a page: three pages.
void FillChart(TChart& chart) {
    chart.resize(600, 400);
    auto* line = chart.CreateSeries<TLineSeries>();
    for (int i = 0; i < 30; ++i) line->AddValue(i);
    chart.SetMaxPointsPerPage(10);
}

std::string Replaced(std::string text, const std::string& from, const std::string& to) {
    const auto at = text.find(from);
    EXPECT_NE(at, std::string::npos) << from;
    if (at != std::string::npos) text.replace(at, from.size(), to);
    return text;
}

}  // namespace

TEST(StoredPage, AChartReopensOnThePageItShowed) {
    RegisterStandardSeriesTypes();
    for (int page : {1, 2, 3}) {
        TChart chart;
        FillChart(chart);
        chart.SetPage(page);
        ASSERT_EQ(chart.Page(), page);
        for (bool text : {false, true}) {
            SCOPED_TRACE(std::to_string(page) + (text ? " text" : " binary"));
            TChart back;
            back.resize(600, 400);
            int changes = 0;
            back.OnPageChange = [&](TCustomAxisPanel*) { ++changes; };
            LoadChart(back, SavedChart(chart, text));
            EXPECT_EQ(back.Page(), page);
            EXPECT_EQ(changes, page == 1 ? 0 : 1);
            // The bottom axis spans the page's points, and the chart draws.
            EXPECT_EQ(back.AxisValueLimit(&back.BottomAxis(), true, true), (page - 1) * 10.0);
            EXPECT_EQ(back.AxisValueLimit(&back.BottomAxis(), false, true), page * 10.0 - 1);
            EXPECT_FALSE(back.DrawToBitmap(clWhite, back.PanelRect())->Empty());
        }
    }
}

// A page the file names beyond its points, or below the first, is held to
// the pages there are, as the setter holds it; the file is read.
TEST(StoredPage, AStoredPageIsHeldToThePagesThereAre) {
    RegisterStandardSeriesTypes();
    TChart chart;
    FillChart(chart);
    chart.SetPage(2);
    const std::string text = SavedChart(chart, true);
    const struct {
        const char* stored;
        int page;
    } cases[] = {{"4", 3}, {"2147483647", 3}, {"0", 1}, {"-1", 1}, {"-2147483648", 1}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.stored);
        TChart back;
        ASSERT_NO_THROW(LoadChart(back, Replaced(text, "Page = 2", std::string("Page = ") + c.stored)));
        EXPECT_EQ(back.Page(), c.page);
    }
    // Without paging every page is the first.
    TChart flat;
    ASSERT_NO_THROW(LoadChart(
        flat, Replaced(Replaced(text, "MaxPointsPerPage = 10", "MaxPointsPerPage = 0"), "Page = 2", "Page = 3")));
    EXPECT_EQ(flat.Page(), 1);
}
