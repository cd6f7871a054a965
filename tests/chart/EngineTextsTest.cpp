// The engine's words as the user meets them: in its messages, gallery
// captions and file filters, including words replaced while running.
#include "chart/component/AxisPanel.h"
#include "chart/component/StandardSeries.h"
#include "chart/core/PlotExceptions.h"
#include "chart/core/PlotTexts.h"
#include "chart/series/SeriesTypes.h"
#include "chart/series/bar/BarSeries.h"

#include <gtest/gtest.h>

#include <climits>
#include <string>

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

}  // namespace
