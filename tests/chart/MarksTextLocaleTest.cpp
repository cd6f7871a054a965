// Mark and legend texts of a series are written with the program's own
// number pictures, whatever the process's C locale says (the toolkit sets
// the user's locale at start: a German one writes 1,5 from printf).
#include "chart/component/Chart.h"
#include "chart/series/ChartSeries.h"
#include "chart/series/line/LineSeries.h"
#include "chart/series/pie/PieSeries.h"
#include "tests/common/TestSupport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <clocale>
#include <cstdlib>
#include <string>
#include <vector>

using namespace cb::chart;

namespace {

// Every mark and legend text of every point of a line and a pie.
std::vector<std::string> Texts() {
    TChart chart;
    chart.resize(400, 300);
    auto* line = chart.CreateSeries<TLineSeries>();
    auto* pie = chart.CreateSeries<TPieSeries>();
    for (TChartSeries* s : std::vector<TChartSeries*>{line, pie}) {
        s->AddPoint(0.25, 1.5, "a");
        s->AddPoint(1.75, 1234.125);
        s->AddPoint(2.5, -0.0625, "c");
    }
    std::vector<std::string> out;
    for (TChartSeries* s : std::vector<TChartSeries*>{line, pie})
        for (int i = 0; i < s->PointCount(); ++i) {
            for (int style = smsValue; style <= smsXY; ++style) {
                s->Marks().SetStyle(TSeriesMarksStyle(style));
                out.push_back(s->BuildMarkText(i));
            }
            for (int style = ltsPlain; style <= ltsXAndPercent; ++style)
                out.push_back(s->LegendItemText(i, TLegendTextStyle(style)));
        }
    return out;
}

}  // namespace

TEST(MarksTextLocale, ACommaLocaleWritesTheSameTexts) {
    const std::vector<std::string> inC = Texts();
    ASSERT_NE(std::find(inC.begin(), inC.end(), "1.5"), inC.end());
    ASSERT_NE(std::find(inC.begin(), inC.end(), "1,234.125"), inC.end());

    // A German locale, built for the test (its decimal separator is ',').
    cbtest::TempDir dir;
    const std::string command = "localedef -i de_DE -f UTF-8 '" + dir.file("de_DE.UTF-8") + "' >/dev/null 2>&1";
    ASSERT_EQ(std::system(command.c_str()), 0) << "localedef (libc-bin, locales) is needed";
    ASSERT_EQ(setenv("LOCPATH", dir.path().c_str(), 1), 0);
    ASSERT_NE(std::setlocale(LC_NUMERIC, "de_DE.UTF-8"), nullptr);
    ASSERT_EQ(std::strtod("1.5", nullptr), 1.0);  // the locale is in force
    const std::vector<std::string> inGerman = Texts();
    std::setlocale(LC_NUMERIC, "C");
    unsetenv("LOCPATH");

    ASSERT_EQ(inGerman.size(), inC.size());
    for (std::size_t i = 0; i < inC.size(); ++i) EXPECT_EQ(inGerman[i], inC[i]) << "text " << i;
}
