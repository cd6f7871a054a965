// A fast line without automatic repaint, added to on a shown chart: the new
// segment shows only where the chart's own drawing would show it, and the
// series that take their points from the line still get every point.
#include "chart/axis/ChartAxis.h"
#include "chart/component/Chart.h"
#include "chart/component/StandardSeries.h"
#include "chart/series/SeriesHelpers.h"
#include "chart/series/SeriesTypes.h"
#include "chart/series/fastline/FastLineSeries.h"

#include <QApplication>
#include <QImage>
#include <QTest>
#include <gtest/gtest.h>

#include <functional>

using namespace cb::chart;

namespace {

// Builds a shown 500x300 flat chart with no legend, holding a red fast line of four values. The
// manual ranges fix the pixel mapping, so a value of 400 lies far above the 0..50 axis. The
// constructor waits until the window is exposed, so a grab shows painted content.
struct ShownFastLine {
    TChart chart;
    TFastLineSeries* line = nullptr;
    ShownFastLine() {
        RegisterStandardSeriesTypes();
        chart.resize(500, 300);
        chart.SetView3D(false);
        chart.Legend().SetVisible(false);
        line = static_cast<TFastLineSeries*>(CreateSeriesOfClass(chart, *FindSeriesClassByName("TFastLineSeries")));
        line->SetSeriesColor(clRed);
        for (double v : {10, 30, 20, 40}) line->AddValue(v);
        chart.BottomAxis().SetManualRange(0, 4);
        chart.LeftAxis().SetManualRange(0, 50);
        chart.show();
        EXPECT_TRUE(QTest::qWaitForWindowExposed(&chart));
        QApplication::processEvents();
    }
    // Red pixels of the window's picture that pass the test.
    int Red(const std::function<bool(int x, int y)>& where) {
        // Lets pending paint events run before the grab, so the picture is current.
        QApplication::processEvents();
        const QImage shot = chart.grab().toImage().convertToFormat(QImage::Format_RGB32);
        int n = 0;
        for (int y = 0; y < shot.height(); ++y)
            for (int x = 0; x < shot.width(); ++x) n += shot.pixel(x, y) == qRgb(255, 0, 0) && where(x, y);
        return n;
    }
};

}  // namespace

TEST(FastLineAddedPoints, TheNewSegmentShowsOnlyWhereTheChartWouldDrawIt) {
    struct Case {
        const char* what;
        double value;
        bool active;
        bool clipPoints;
        bool outsideBox;  // red beyond the chart box afterwards
        bool inside;      // red inside the box along the new segment
    };
    const Case cases[] = {
        {"a point above the axis range is held to the chart box", 400, true, true, false, true},
        {"unless the chart lets its points run out", 400, true, false, true, true},
        {"an inactive line draws nothing", 25, false, true, false, false},
    };
    for (const Case& c : cases) {
        ShownFastLine t;
        t.chart.SetClipPoints(c.clipPoints);
        if (!c.active) {
            t.line->SetActive(false);
            QApplication::processEvents();
        }
        // Before anything is added, red shows exactly when the line is active.
        ASSERT_EQ(t.Red([](int, int) { return true; }) > 0, c.active) << c.what;
        // With automatic repaint off, AddValue does not trigger a full repaint of the chart.
        t.line->SetAutoRepaint(false);
        t.line->AddValue(c.value);
        const TRect box = t.chart.ChartRect();
        // The new segment starts at the pixel of x = 3, the last old point. The +2 margin below
        // keeps the old segments ending there out of the count.
        const int from = t.chart.BottomAxis().PixelOfValue(3);
        // A one-pixel slack past the box's top and right edges keeps the frame itself from
        // counting as outside.
        EXPECT_EQ(t.Red([&](int x, int y) { return y < box.Top - 1 || x > box.Right + 1; }) > 0, c.outsideBox)
            << c.what;
        EXPECT_EQ(t.Red([&](int x, int y) { return x > from + 2 && y >= box.Top && x <= box.Right; }) > 0, c.inside)
            << c.what;
    }
}

TEST(FastLineAddedPoints, SeriesTakingTheLinesPointsGetTheNewOne) {
    ShownFastLine t;
    auto* copy = static_cast<TChartSeries*>(CreateSeriesOfClass(t.chart, *FindSeriesClassByName("TLineSeries")));
    copy->SetDataSource(t.line);
    ASSERT_EQ(copy->PointCount(), 4);
    t.line->SetAutoRepaint(false);
    int added = 0;
    t.line->OnAfterAdd = [&](TChartSeries*, int) { ++added; };
    t.line->AddValue(25);
    ASSERT_EQ(copy->PointCount(), 5);
    EXPECT_EQ(copy->MandatoryList().Value(4), 25);
    // The linked copy gets the added point even though the OnAfterAdd handler is never called.
    EXPECT_EQ(added, 0);
}
