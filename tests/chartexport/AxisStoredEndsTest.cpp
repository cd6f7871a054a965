// Axes at the ends of their numbers through the chart file: what the
// setters took is saved and read back alike, and stored points that are no
// finite number (a file's data holds any eight bytes) read as null points
// that no axis stretches to, drawn at 600 x 400 and exported as a PDF.
#include "ChartExportTestSupport.h"

#include "chart/axis/ChartAxis.h"
#include "chart/component/Chart.h"
#include "chart/component/StandardSeries.h"
#include "chart/component/StandardTools.h"
#include "chart/series/line/LineSeries.h"
#include "chartexport/native/NativeChartFile.h"
#include "chartexport/pdf/PDFExportFormat.h"
#include "chartexport/raster/ChartRaster.h"
#include "platform/rtl/Streams.h"
#include "tests/common/TestSupport.h"

#include <gtest/gtest.h>

#include <climits>
#include <cmath>
#include <cstring>
#include <limits>
#include <string>
#include <vector>

using namespace cb::chart;
using namespace cb::chartexport;

namespace {

using cetest::LoadChart;
using cetest::SavedChart;

constexpr double kInf = std::numeric_limits<double>::infinity();
constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();
constexpr double kLargest = std::numeric_limits<double>::max();

void RegisterTypes() {
    RegisterStandardSeriesTypes();
    RegisterExtendedSeriesTypes();
    RegisterStandardFunctionTypes();
    RegisterStandardToolTypes();
}

// The chart drawn as a picture and written as a PDF document, whole.
void DrawAndExport(TCustomAxisPanel& chart) {
    EXPECT_FALSE(DrawChartImage(chart, 0, 0, 600, 400).isNull());
    cbtest::TempDir dir;
    const std::string file = dir.file("chart.pdf");
    SaveChartToPDFFile(chart, file, 600, 400);
    const std::string pdf = cbtest::readFile(file);
    EXPECT_EQ(pdf.rfind("%PDF-", 0), 0u);
    EXPECT_NE(pdf.find("%%EOF"), std::string::npos);
}

// Every number of an axis set to one end of its type through its setter.
void SetAtEnd(TChartAxis& a, bool high) {
    const int whole = high ? INT_MAX : INT_MIN;
    const double real = high ? kInf : -kInf;
    a.SetMinimumOffset(whole);
    a.SetMaximumOffset(whole);
    a.SetLabelsSize(whole);
    a.SetTitleSize(whole);
    a.SetTickLength(whole);
    a.SetTickInnerLength(whole);
    a.SetMinorTickLength(whole);
    a.SetMinorTickCount(whole);
    a.SetLabelsAngle(whole);
    a.Title().SetAngle(whole);
    if (high) a.SetLabelsSeparation(whole);
    a.SetStartPosition(real);
    a.SetEndPosition(-real);
    a.SetPositionPercent(real);
    a.SetZPosition(real);
    a.SetGridZPosition(real);
    if (high) {
        a.SetIncrement(real);
        a.SetLogarithmicBase(real);
    }
    a.SetManualRange(-kInf, kInf);
    a.Items().AddLabel(real, "end");
}

// What the setters took is what a file keeps: saved at either end, in both
// forms, the chart reads back with every axis as it was, and draws.
TEST(AxisStoredEnds, AxesAtTheEndsReadBack) {
    RegisterTypes();
    for (bool high : {false, true})
        for (bool text : {false, true}) {
            TChart chart;
            chart.resize(600, 400);
            chart.CreateSeries<TLineSeries>()->AddValue(5);
            for (int i = 0; i < chart.Axes().Count(); ++i) SetAtEnd(*chart.Axes()[i], high);
            const std::string bytes = SavedChart(chart, text);
            TChart back;
            back.resize(600, 400);
            ASSERT_NO_THROW(LoadChart(back, bytes)) << high << text;
            for (int i = 0; i < chart.Axes().Count(); ++i) {
                const TChartAxis& a = *chart.Axes()[i];
                const TChartAxis& b = *back.Axes()[i];
                EXPECT_TRUE(a.Settings() == b.Settings()) << "axis " << i << " high " << high << " text " << text;
                EXPECT_EQ(a.ZPosition(), b.ZPosition()) << i;
                ASSERT_EQ(b.Items().Count(), 1) << i;
                EXPECT_EQ(b.Items().ItemAt(0)->Value(), high ? kLargest : -kLargest) << i;
            }
            DrawAndExport(back);
        }
}

// A file whose stored points hold infinity or no number (written here by
// the chart's own writer, the point's eight bytes changed after): the
// points read as null points, and a logarithmic axis over them labels its
// decades (its labels ran on at infinity without end, past 700 MB).
TEST(AxisStoredEnds, StoredPointsThatAreNoNumberReadAsNullPoints) {
    RegisterTypes();
    constexpr double kMark = 123456.75;  // the value the file's bytes replace
    for (double bad : {kInf, -kInf, kNaN})
        for (bool x : {false, true}) {
            TChart chart;
            auto* s = chart.CreateSeries<TLineSeries>();
            s->SetTitle("Line");
            for (double v : {1.0, 10.0, 100.0}) s->AddValue(v);
            if (x)
                s->AddPoint(kMark, 50);
            else
                s->AddValue(kMark);
            chart.LeftAxis().SetLogarithmic(true);
            chart.BottomAxis().SetLogarithmic(true);
            std::string bytes = SavedChart(chart, false);
            char mark[8], value[8];
            std::memcpy(mark, &kMark, 8);
            std::memcpy(value, &bad, 8);
            // The point's bytes in the series' data (the axes hold the value
            // as their automatic limit too).
            const std::size_t at = bytes.find(std::string(mark, 8), bytes.find("Data"));
            ASSERT_NE(at, std::string::npos);
            bytes.replace(at, 8, std::string(value, 8));

            TChart back;
            back.resize(600, 400);
            LoadChart(back, bytes);
            ASSERT_EQ(back.NumberOfSeries(), 1);
            TChartSeries* read = back.SeriesAt(0);
            ASSERT_EQ(read->PointCount(), 4);
            int empty = -1;
            for (int i = 0; i < read->PointCount(); ++i)
                if (read->IsEmptyPoint(i)) {
                    EXPECT_EQ(empty, -1) << "a second null point at " << i;
                    empty = i;
                }
            ASSERT_GE(empty, 0) << bad << " x " << x;
            EXPECT_EQ((x ? read->XValues() : read->YValues()).Value(empty), 0);
            DrawAndExport(back);
            for (TChartAxis* a : {&back.LeftAxis(), &back.BottomAxis()}) {
                EXPECT_TRUE(std::isfinite(a->WorkingMaximum())) << bad;
                EXPECT_LT(a->LabelList().size(), 100u) << bad;
            }
            // Saved again, the file holds numbers only and reads back.
            TChart again;
            EXPECT_NO_THROW(LoadChart(again, SavedChart(back, false))) << bad;
            EXPECT_NO_THROW(LoadChart(again, SavedChart(back, true))) << bad;
        }
}

// A logarithmic axis to the top of the double range, with a base just
// above 1 and a visible minor grid, read from a file and drawn.
TEST(AxisStoredEnds, LogarithmicAxisToTheTopOfTheDoubleRange) {
    RegisterTypes();
    TChart chart;
    auto* s = chart.CreateSeries<TLineSeries>();
    for (double v : {std::numeric_limits<double>::denorm_min(), 1.0, kLargest}) s->AddValue(v);
    for (TChartAxis* a : {&chart.LeftAxis(), &chart.RightAxis()}) {
        a->SetLogarithmicBase(std::nextafter(1.0, 2.0));
        a->SetLogarithmic(true);
        a->MinorGrid().SetVisible(true);
    }
    TChart back;
    back.resize(600, 400);
    LoadChart(back, SavedChart(chart, false));
    DrawAndExport(back);
    EXPECT_LE(back.LeftAxis().LabelList().size(), 10000u);
}

}  // namespace
