// Values at the ends of what an axis can show: values that are no number
// entering a series, ranges near the largest double, label values past the
// digits of a double, narrow logarithmic ranges, and the labels at both ends
// of an automatic range; each drawn as a chart of 600 x 400.
#include "chart/axis/ChartAxis.h"
#include "chart/component/Chart.h"
#include "chart/series/bar/BarSeries.h"
#include "chart/series/line/LineSeries.h"

#include "platform/gfx/Bitmap.h"

#include <QImage>
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <limits>
#include <memory>
#include <string>
#include <vector>

using namespace cb::chart;

namespace {

constexpr double kInf = std::numeric_limits<double>::infinity();
constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();
constexpr double kLargest = std::numeric_limits<double>::max();

std::unique_ptr<cb::gfx::TBitmap> Draw(TChart& chart, const std::string& picture = {}) {
    auto b = chart.DrawToBitmap(clWhite, chart.PanelRect());
    b->Canvas().ReleasePainter();
    if (!picture.empty() && std::getenv("CB_SAVE_PICTURES")) b->Image().save(QString::fromStdString(picture));
    return b;
}

int CountColor(cb::gfx::TBitmap& b, TColor c) {
    int n = 0;
    const QImage& img = b.Image();
    for (int y = 0; y < img.height(); ++y)
        for (int x = 0; x < img.width(); ++x) {
            const QRgb p = img.pixel(x, y);
            n += cb::gfx::RGB(qRed(p), qGreen(p), qBlue(p)) == c;
        }
    return n;
}

// The digits of a label text (mantissa and exponent).
int DigitCount(const std::string& text) {
    return int(std::count_if(text.begin(), text.end(), [](char c) { return c >= '0' && c <= '9'; }));
}

// The number a label text reads as ("1,000" and "1.5E+22" alike).
double ReadLabel(const std::string& text) {
    std::string plain;
    for (char c : text)
        if (c != ',') plain += c;
    return std::stod(plain);
}

// A point that is no finite number is kept as a null point (counted,
// labelled, stored as 0): no axis stretches to infinity for it, and a
// logarithmic axis labels its decades only (its labels ran on at infinity
// without end).
TEST(AxisValueEnds, ValuesThatAreNoNumberEnterAsNullPoints) {
    for (double bad : {kInf, -kInf, kNaN})
        for (bool logarithmic : {true, false}) {
            TChart chart;
            chart.resize(600, 400);
            auto* s = chart.CreateSeries<TLineSeries>();
            for (double v : {1.0, 10.0, 100.0, bad}) s->AddValue(v);
            TChartAxis& left = chart.LeftAxis();
            left.SetLogarithmic(logarithmic);
            Draw(chart);
            const std::string what = std::to_string(bad) + (logarithmic ? " log" : " linear");
            ASSERT_EQ(s->PointCount(), 4) << what;
            EXPECT_TRUE(s->IsEmptyPoint(3)) << what;
            EXPECT_EQ(s->YValues().Value(3), 0) << what;
            EXPECT_FALSE(s->IsEmptyPoint(2)) << what;
            EXPECT_LE(left.WorkingMaximum(), 1000) << what;
            ASSERT_FALSE(left.LabelList().empty()) << what;
            EXPECT_LT(left.LabelList().size(), 50u) << what;
            for (const TAxisLabel& l : left.LabelList()) EXPECT_TRUE(std::isfinite(l.Value)) << what;
        }

    // The other doors of a value list: a value set or inserted.
    TChart chart;
    chart.resize(600, 400);
    auto* s = chart.CreateSeries<TBarSeries>();
    for (double v : {5.0, 6.0, 7.0}) s->AddValue(v);
    s->YValues().SetValue(1, kInf);
    EXPECT_EQ(s->YValues().Value(1), 0);
    EXPECT_TRUE(s->IsEmptyPoint(1));
    EXPECT_FALSE(s->IsEmptyPoint(0));
    s->AddPoint(kNaN, 3);  // no X: a null point too, at X 0
    int empty = 0;
    for (int i = 0; i < s->PointCount(); ++i)
        if (s->IsEmptyPoint(i)) {
            ++empty;
            EXPECT_TRUE(s->YValues().Value(i) == 0 || s->YValues().Value(i) == 3) << i;
        }
    EXPECT_EQ(empty, 2);
    s->AddValue(8);  // the next point is itself again
    EXPECT_FALSE(s->IsEmptyPoint(s->PointCount() - 1));
    s->YValues().InsertValueAt(0, -kInf);
    EXPECT_EQ(s->YValues().Value(0), 0);
    Draw(chart);
    EXPECT_TRUE(std::isfinite(chart.LeftAxis().WorkingMaximum()));
}

// Label values are counted from the increment, each the number it stands
// for: the zero line of 0..1e23 reads "0" (it read 1,048,576), and a label
// of a range past the digits of a double is written with the digits its
// number has, in the scientific form of the axis' picture, so that the
// labels leave the plot its room.
TEST(AxisValueEnds, LabelsOfHugeValuesReadAsTheirNumbers) {
    struct Case {
        std::vector<double> values;
        bool legend;
    };
    const Case cases[] = {
        {{1e22, 1e23}, false}, {{1e30, 1.05e31}, true}, {{2e16, 3e16}, true},
        {{6e15, 9e15}, false}, {{-4e25, 7e25}, true},   {{1e300, 1.7e308}, true},
    };
    for (const Case& c : cases) {
        TChart chart;
        chart.resize(600, 400);
        // The legend names the bars (its values are the series' texts).
        chart.Legend().SetVisible(c.legend);
        chart.Legend().SetTextStyle(ltsPlain);
        auto* bars = chart.CreateSeries<TBarSeries>();
        bars->Marks().SetVisible(false);
        for (double v : c.values) bars->AddValue(v, "Total");
        Draw(chart, "/tmp/axis_huge_" + std::to_string(&c - cases) + ".png");
        const TChartAxis& left = chart.LeftAxis();
        const std::string what = std::to_string(c.values.back());
        ASSERT_GE(left.LabelList().size(), 2u) << what;
        const double step = left.LabelList()[0].Value - left.LabelList()[1].Value;
        bool zero = false;
        for (const TAxisLabel& l : left.LabelList()) {
            EXPECT_LE(DigitCount(l.Text), 17) << what << ": " << l.Text;
            EXPECT_NEAR(ReadLabel(l.Text), l.Value, std::fabs(l.Value) * 1e-14) << what << ": " << l.Text;
            const double steps = l.Value / step;
            EXPECT_NEAR(steps, std::round(steps), 1e-6) << what << ": " << l.Text;
            if (l.Value == 0) {
                zero = true;
                EXPECT_EQ(l.Text, "0") << what;
            }
        }
        EXPECT_TRUE(zero) << what;  // bars stand on 0
        // The labels leave the plot most of the chart's width.
        EXPECT_GE(chart.ChartRect().Width(), 300) << what;
    }
    // Below the digits of a double the picture is used as it stands.
    TChart chart;
    chart.resize(600, 400);
    chart.CreateSeries<TBarSeries>()->AddValue(9e15);
    TChartAxis& left = chart.LeftAxis();
    left.SetManualRange(0, 9e15);
    Draw(chart);
    EXPECT_EQ(left.FormatLabelValue(5e15), "5,000,000,000,000,000");
    EXPECT_EQ(left.LabelList().front().Text, "9,000,000,000,000,000");
    const struct {
        const char* picture;
        double value;
        const char* text;
    } pictures[] = {
        {"#,##0.###", 1.05e31, "1.05E+31"},           {"0", 1.05e31, "1.05E+31"},
        {"$#,##0.00 'tons'", 2e20, "$2.00E+20 tons"}, {"0.0E+00", 2e20, "2.0E+20"},
        {"#,##0;(#,##0)", -3e17, "(3E+17)"},          {"#,##0", 0, "0"},
    };
    for (const auto& p : pictures) {
        left.SetAxisValuesFormat(p.picture);
        EXPECT_EQ(left.FormatLabelValue(p.value), p.text) << p.picture;
    }
}

// Value to pixel and back on ranges near the largest double and on a
// logarithmic range narrower than a pixel's worth: the range stays a range
// of numbers, and every value maps within the pixel limit on its side.
TEST(AxisValueEnds, MappingHoldsRangesNearTheLargestDouble) {
    {
        // A bar of 1e306: the pixel margins widen the range from just below
        // 0 (the widening multiplied pixels by the range and went to -inf).
        TChart chart;
        chart.resize(600, 400);
        chart.Legend().SetVisible(false);
        auto* bars = chart.CreateSeries<TBarSeries>();
        bars->Marks().SetVisible(false);
        bars->SetSeriesColor(0x0000FF);
        bars->AddValue(1e306);
        auto b = Draw(chart, "/tmp/axis_1e306.png");
        const TChartAxis& left = chart.LeftAxis();
        EXPECT_TRUE(std::isfinite(left.WorkingMinimum()));
        EXPECT_LE(left.WorkingMinimum(), 0);
        EXPECT_GT(left.WorkingMinimum(), -1e306);
        EXPECT_GT(CountColor(*b, 0x0000FF), 5000);  // the bar is drawn
    }
    {
        // Points at both ends of the double range.
        TChart chart;
        chart.resize(600, 400);
        chart.Legend().SetVisible(false);
        auto* s = chart.CreateSeries<TLineSeries>();
        s->AddPoint(-kLargest, -kLargest);
        s->AddPoint(0, 1);
        s->AddPoint(kLargest, kLargest);
        Draw(chart, "/tmp/axis_both_ends.png");
        for (TChartAxis* a : {&chart.LeftAxis(), &chart.BottomAxis()}) {
            SCOPED_TRACE(a == &chart.LeftAxis() ? "left" : "bottom");
            EXPECT_TRUE(std::isfinite(a->Range()));
            EXPECT_LT(a->WorkingMinimum(), 0);
            EXPECT_GT(a->WorkingMaximum(), 0);
            const int middle = a->PixelOfValue(0);
            EXPECT_GT(middle, std::min(a->StartPixel(), a->EndPixel()));
            EXPECT_LT(middle, std::max(a->StartPixel(), a->EndPixel()));
            // The axis covers the points: they lie on it, at its ends, and 0
            // halfway (the range was halved, the points drawn off the chart).
            EXPECT_EQ(a->WorkingMinimum(), -kLargest);
            EXPECT_EQ(a->WorkingMaximum(), kLargest);
            const int low = a->PixelOfValue(-kLargest), high = a->PixelOfValue(kLargest);
            EXPECT_EQ(std::min(low, high), std::min(a->StartPixel(), a->EndPixel()));
            EXPECT_EQ(std::max(low, high), std::max(a->StartPixel(), a->EndPixel()));
            EXPECT_NEAR(middle, (a->StartPixel() + a->EndPixel()) / 2.0, 1);
            EXPECT_NEAR(a->ValueAtPixel(middle) / kLargest, 0, 0.01);
            EXPECT_EQ(a->ValueAtPixel(low), -kLargest);
            EXPECT_EQ(a->ValueAtPixel(high), kLargest);
            EXPECT_NEAR(a->ValueAtPixel((low + 3 * high) / 4) / kLargest, 0.5, 0.01);
            // Labels at both signs, a label's height or more apart.
            const auto& labels = a->LabelList();
            ASSERT_GE(labels.size(), 2u);
            EXPECT_LE(int(labels.size()), std::abs(a->EndPixel() - a->StartPixel()) / 10);
            EXPECT_LT(labels.back().Value * labels.front().Value, 0);
            for (double v : {-kLargest, kLargest, -kInf, kInf, kNaN})
                EXPECT_LE(std::abs(a->PixelOfValue(v)), kAxisPixelLimit) << v;
            for (int p : {a->StartPixel(), a->EndPixel(), -kAxisPixelLimit, kAxisPixelLimit, 0})
                EXPECT_TRUE(std::isfinite(a->ValueAtPixel(p))) << p;
            EXPECT_FALSE(a->LabelList().empty());
        }
    }
    {
        // 120 on a logarithmic axis of 100..100.0000001 lies far above its
        // top: held there, not wrapped around the int range (it was drawn at
        // pixel 1,158,878,640, below the chart).
        TChart chart;
        chart.resize(600, 400);
        auto* s = chart.CreateSeries<TLineSeries>();
        s->AddValue(100);
        s->AddValue(100.0000001);
        TChartAxis& left = chart.LeftAxis();
        left.SetLogarithmic(true);
        Draw(chart);
        EXPECT_EQ(left.PixelOfValue(120), -kAxisPixelLimit);
        EXPECT_EQ(left.PixelOfValue(80), kAxisPixelLimit);
        left.SetInverted(true);
        Draw(chart);
        EXPECT_EQ(left.PixelOfValue(120), kAxisPixelLimit);
        TChartAxis& bottom = chart.BottomAxis();
        bottom.SetManualRange(100, 100.0000001);
        bottom.SetLogarithmic(true);
        Draw(chart);
        EXPECT_EQ(bottom.PixelOfValue(120), kAxisPixelLimit);
        EXPECT_EQ(bottom.PixelOfValue(80), -kAxisPixelLimit);
    }
}

// An automatic end between two labels is moved out to the label beyond it,
// at the bottom as at the top: bars of -1e9 and -6.99e9 get an axis down to
// -7e9 with its label there (the lowest bar touched the frame).
TEST(AxisValueEnds, AutomaticEndsReachTheLabelsBeyondThem) {
    struct Case {
        std::vector<double> values;
        double minimum, maximum;  // NaN: the label beyond, whatever the step
    };
    const Case cases[] = {
        {{-1e9, -6.99e9}, -7e9, 0},
        {{2.1e9, 6.99e9}, 0, 7e9},
        {{-3.3, 4.2}, kNaN, kNaN},
        {{-97.2, -3.7}, kNaN, 0},
    };
    for (const Case& c : cases) {
        TChart chart;
        chart.resize(600, 400);
        auto* bars = chart.CreateSeries<TBarSeries>();
        bars->Marks().SetVisible(false);
        for (double v : c.values) bars->AddValue(v);
        Draw(chart, "/tmp/axis_ends_" + std::to_string(&c - cases) + ".png");
        const TChartAxis& left = chart.LeftAxis();
        const std::string what = std::to_string(c.values.back());
        ASSERT_GE(left.LabelList().size(), 2u) << what;
        const double step = left.LabelList()[0].Value - left.LabelList()[1].Value;
        const double lowest = std::min(0.0, *std::min_element(c.values.begin(), c.values.end()));
        const double highest = std::max(0.0, *std::max_element(c.values.begin(), c.values.end()));
        if (std::isnan(c.minimum)) {
            EXPECT_LE(left.WorkingMinimum(), lowest) << what;
            EXPECT_GT(left.WorkingMinimum(), lowest - step) << what;
        } else {
            EXPECT_DOUBLE_EQ(left.WorkingMinimum(), c.minimum) << what;
        }
        if (std::isnan(c.maximum)) {
            EXPECT_GE(left.WorkingMaximum(), highest) << what;
            EXPECT_LT(left.WorkingMaximum(), highest + step) << what;
        } else {
            EXPECT_DOUBLE_EQ(left.WorkingMaximum(), c.maximum) << what;
        }
        EXPECT_DOUBLE_EQ(left.LabelList().front().Value, left.WorkingMaximum()) << what;
        EXPECT_DOUBLE_EQ(left.LabelList().back().Value, left.WorkingMinimum()) << what;
        EXPECT_EQ(left.LabelList().front().Pixel, left.StartPixel()) << what;
        EXPECT_EQ(left.LabelList().back().Pixel, left.EndPixel()) << what;
    }
    // A fixed minimum stays where it is set.
    TChart chart;
    chart.resize(600, 400);
    auto* bars = chart.CreateSeries<TBarSeries>();
    for (double v : {-1e9, -6.99e9}) bars->AddValue(v);
    chart.LeftAxis().SetAutomaticMinimum(false);
    chart.LeftAxis().SetMinimum(-6.99e9);
    Draw(chart);
    EXPECT_DOUBLE_EQ(chart.LeftAxis().WorkingMinimum(), -6.99e9);
}

}  // namespace
