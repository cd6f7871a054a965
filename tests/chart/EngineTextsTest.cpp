// The engine's words as the user meets them: in its messages, gallery
// captions and file filters, including words replaced while running.
#include "ChartTestSupport.h"
#include "DrawnTexts.h"

#include "chart/component/AxisPanel.h"
#include "chart/component/StandardSeries.h"
#include "chart/core/PlotExceptions.h"
#include "chart/core/PlotTexts.h"
#include "chart/series/SeriesTypes.h"
#include "chart/series/bar/BarSeries.h"

#include <gtest/gtest.h>

#include <climits>
#include <string>
#include <vector>

namespace {

using namespace cb::chart;

// Puts a text back when the test ends, passed or not.
struct ReplacedText {
    TPlotText id;
    std::string keep;
    ReplacedText(TPlotText i, const std::string& value) : id(i), keep(PlotText(i)) { SetPlotText(id, value); }
    ~ReplacedText() { SetPlotText(id, keep); }
};

template <class F>
std::string MessageOf(F&& f) {
    try {
        f();
    } catch (const std::exception& e) {
        return e.what();
    }
    return "(nothing raised)";
}

TEST(EngineTexts, MessagesCarryTheirNumbers) {
    TBarSeries s;
    s.AddValue(1);
    s.AddValue(2);
    s.AddValue(3);
    EXPECT_THROW(s.DeletePoint(5), ChartException);
    EXPECT_EQ(MessageOf([&] { s.DeletePoint(5); }), "Series Delete: ValueIndex 5 out of bounds (0 to 2).");
    EXPECT_EQ(s.PointCount(), 3);

    TAxisPanel panel;
    for (const int bad : {0, -1, 101, INT_MIN, INT_MAX})
        EXPECT_EQ(MessageOf([&] { panel.SetChart3DPercent(bad); }), "3D effect percent must be between 1 and 100")
            << bad;
}

TEST(EngineTexts, ReplacedTextShowsAtNextUse) {
    RegisterStandardSeriesTypes();
    TBarSeries bar;
    EXPECT_EQ(SeriesTypeDescription(bar), "Bar");
    {
        const ReplacedText caption(TPlotText::txtGalleryBar, "Columns");
        EXPECT_EQ(SeriesTypeDescription(bar), "Columns");
        const ReplacedText message(TPlotText::msgSeriesDelete, "No point %d (last is %d)");
        EXPECT_EQ(MessageOf([&] { bar.DeletePoint(0); }), "No point 0 (last is -1)");
    }
    EXPECT_EQ(SeriesTypeDescription(bar), "Bar");
}

TEST(EngineTexts, ChartFileTextsFollowTheExtension) {
    EXPECT_EQ(BuildChartFileFilter(), "(*.dza)|*.dza");
    EXPECT_EQ(PlotText(TPlotText::txtChartFileFilter), "DezAvoze files (*.dza)|*.dza");
    EXPECT_EQ(PlotText(TPlotText::txtInvalidChartFile), "Invalid Chart in *.dza file");
    EXPECT_EQ(PlotText(TPlotText::txtWrongFileFormat), "Wrong *.dza file format");
    EXPECT_EQ(PlotText(TPlotText::txtEmptyChartFile), "Empty *.dza file");
    EXPECT_EQ(PlotText(TPlotText::txtPercentOfLines), "%s\rof %s");
    EXPECT_EQ(PlotText(TPlotText::txtPercentOfLines)[2], '\r');
}

// A percentage with its total takes any text in place of "%s of %s": one
// with fewer places, none, others, or more of them is filled as far as it
// goes, and the chart paints.
TEST(EngineTexts, PercentOfTakesAnyText) {
    const char* const texts[] = {"%s of %s",     "",  "no places", "%s",     "%s only", "of %s",
                                 "%d: %s %s %s", "%", "100%",      "%s%s%s", "%x%s",    "%s of %s%"};
    for (const bool lines : {false, true})
        for (const char* text : texts) {
            const ReplacedText replaced(lines ? TPlotText::txtPercentOfLines : TPlotText::txtPercentOf, text);
            charttest::TestChart t(300, 200);
            auto* s = t.chart.CreateSeries<TBarSeries>();
            s->AddValue(1);
            s->AddValue(3);
            s->Marks().SetVisible(true);
            s->Marks().SetStyle(smsPercentTotal);
            s->Marks().SetMultiLine(lines);
            const std::string expected = FormatPlotText(text, {"25 %", "4"});
            EXPECT_EQ(s->BuildMarkText(0), expected) << text << (lines ? " on lines" : "");
            const std::vector<std::string> drawn = charttest::DrawnTexts(t.chart);
            const std::string firstLine = expected.substr(0, expected.find('\r'));
            if (firstLine.find_first_not_of(' ') != std::string::npos) {
                EXPECT_TRUE(charttest::Drawn(drawn, firstLine.substr(0, firstLine.find_last_not_of(' ') + 1)))
                    << text << (lines ? " on lines" : "");
            }
        }
}

}  // namespace
