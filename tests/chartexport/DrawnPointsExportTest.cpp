// The points a series exports are those it holds, whatever the last paint
// drew in their place (a grouped pie's other slice).
#include "chart/component/Chart.h"
#include "chart/series/pie/PieSeries.h"
#include "chartexport/native/SeriesData.h"

#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

using namespace cb::chart;
using namespace cb::chartexport;

TEST(DrawnPointsExport, APaintedGroupedPieExportsItsOwnPoints) {
    TChart chart;
    chart.resize(300, 300);
    auto* pie = chart.CreateSeries<TPieSeries>();
    const char* names[] = {"A", "B", "C", "D", "E"};
    int i = 0;
    // The values sum to 100, so with the other slice set below 5 percent, D (3) and E (1) are
    // candidates for grouping when drawn, while C (6) stays on its own.
    for (double v : {50, 40, 6, 3, 1}) pie->AddValue(v, std::string(names[i++]), clDefault);
    pie->OtherSlice().SetStyle(poBelowPercent);
    pie->OtherSlice().SetValue(5);
    // The chart is painted twice so that whatever a paint leaves behind in the series is in place
    // when the data is exported.
    chart.DrawToBitmap(clWhite, chart.PanelRect());
    chart.DrawToBitmap(clWhite, chart.PanelRect());

    TSeriesDataText text(&chart, pie);
    text.Delimiter = " ";
    std::vector<std::string> lines;
    std::istringstream in(text.BuildText());
    // Splitting on '\n' can leave a trailing '\r' on each line; empty lines and lone "\r" lines
    // are dropped before counting.
    for (std::string line; std::getline(in, line);)
        if (!line.empty() && line != "\r") lines.push_back(line);
    // All five held points must be exported, not the four slices a grouped drawing shows.
    ASSERT_EQ(lines.size(), 5u) << text.BuildText();
    // ends checks that the line begins with first and a space, and that it ends with last once any
    // trailing '\r' is skipped.
    const auto ends = [](const std::string& line, const std::string& first, const std::string& last) {
        return line.rfind(first + " ", 0) == 0 && line.size() > last.size() &&
               line.compare(line.find_last_not_of("\r") + 1 - last.size(), last.size(), last) == 0;
    };
    EXPECT_TRUE(ends(lines[0], "A", "50")) << lines[0];
    EXPECT_TRUE(ends(lines[4], "E", "1")) << lines[4];
    EXPECT_EQ(text.BuildText().find("Other"), std::string::npos);
    EXPECT_EQ(text.BuildText().find("2147483647"), std::string::npos);
}
