// Where value labels stand across their axis: alternate rows, labels
// against the far side of their band, several lines, and the raised
// exponent, seen through the label event and the drawn picture of a chart
// of 600 x 400.
#include "chart/axis/ChartAxis.h"
#include "chart/canvas/Canvas3D.h"
#include "chart/component/Chart.h"
#include "chart/series/bar/BarSeries.h"

#include "platform/gfx/Bitmap.h"

#include <QImage>
#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

using namespace cb::chart;

namespace {

struct Seen {
    int x, y;
    std::string text;
};

struct RowChart {
    TChart chart;
    std::vector<Seen> seen;
    int fontHeight = 0;
    explicit RowChart(TChartAxis& (TChart::*axis)()) {
        chart.resize(600, 400);
        chart.SetView3D(false);
        chart.Legend().SetVisible(false);
        auto* bars = chart.CreateSeries<TBarSeries>();
        bars->Marks().SetVisible(false);
        for (double v : {1200.0, 3400.0, 2500.0, 4100.0}) bars->AddPoint(v / 100, v);
        Axis = &(chart.*axis)();
        Axis->SetLabelStyle(talValue);
        Axis->OnDrawLabel = [this](TChartAxis*, int& x, int& y, int&, std::string& text, bool&) {
            seen.push_back({x, y, text});
            fontHeight = chart.Canvas()->FontHeight();
        };
    }
    std::unique_ptr<cb::gfx::TBitmap> Draw() {
        seen.clear();
        auto b = chart.DrawToBitmap(clWhite, chart.PanelRect());
        b->Canvas().ReleasePainter();
        return b;
    }
    TChartAxis* Axis;
};

// Alternate labels take two rows, every second label a row further out: a
// font height lower on the bottom axis (its first label on the row at the
// axis), the widest label further left on the left one (its first label on
// the outer row); the band is twice as thick.
TEST(AxisLabelRows, AlternateRows) {
    for (auto axis : {&TChart::BottomAxis, &TChart::LeftAxis}) {
        RowChart plain(axis);
        plain.Draw();
        RowChart t(axis);
        t.Axis->SetLabelsAlternate(true);
        t.Draw();
        const bool bottom = t.Axis->Horizontal();
        ASSERT_GE(t.seen.size(), 4u);
        EXPECT_EQ(t.Axis->LabelsThickness(), 2 * plain.Axis->LabelsThickness());
        const int shift = bottom ? t.fontHeight : t.Axis->MaxLabelWidth();
        auto across = [&](const Seen& s) { return bottom ? s.y : s.x; };
        for (std::size_t i = 0; i + 1 < t.seen.size(); ++i)
            EXPECT_EQ(across(t.seen[i + 1]) - across(t.seen[i]), i % 2 == 0 ? shift : -shift) << i;
        // The step between labels is halved.
        EXPECT_LT(t.Axis->LabelIncrement(), plain.Axis->LabelIncrement());
    }
}

// With alOpposite a left axis' labels are written from the far side of
// their band, left aligned; several lines split at spaces.
TEST(AxisLabelRows, OppositeSideAndSeveralLines) {
    RowChart plain(&TChart::LeftAxis);
    plain.Draw();
    RowChart t(&TChart::LeftAxis);
    t.Axis->SetLabelsAlign(alOpposite);
    t.Draw();
    ASSERT_EQ(t.seen.size(), plain.seen.size());
    for (std::size_t i = 0; i < t.seen.size(); ++i)
        EXPECT_EQ(t.seen[i].x, plain.seen[i].x - t.Axis->LabelsThickness()) << i;

    RowChart lines(&TChart::LeftAxis);
    lines.Axis->SetAxisValuesFormat("0 'units'");
    lines.Axis->SetLabelsMultiLine(true);
    lines.Draw();
    ASSERT_FALSE(lines.seen.empty());
    for (const Seen& s : lines.seen) {
        EXPECT_EQ(CountLabelLines(s.text), 2) << s.text;
        EXPECT_NE(s.text.find("\runits"), std::string::npos) << s.text;
    }
}

// The exponent form writes "1.5E+03" as the mantissa and a smaller, raised
// exponent, without the E: narrower ink, reaching higher.
TEST(AxisLabelRows, RaisedExponent) {
    struct Ink {
        int left = 10000, right = -1, top = 10000;
    };
    auto inkOf = [](bool exponent) {
        RowChart t(&TChart::LeftAxis);
        t.Axis->SetAxisValuesFormat("0.0E+00");
        t.Axis->SetLabelsExponent(exponent);
        auto b = t.Draw();
        const TAxisLabel& l = t.Axis->LabelList().front();
        Ink ink;
        const int h = t.fontHeight;
        for (int y = l.Pixel - h; y <= l.Pixel + h; ++y)
            for (int x = 0; x < t.Axis->LabelsPosition() + 1; ++x) {
                const QRgb p = b->Image().pixel(x, y);
                if (qRed(p) < 128 && qGreen(p) < 128 && qBlue(p) < 128) {
                    ink.left = std::min(ink.left, x);
                    ink.right = std::max(ink.right, x);
                    ink.top = std::min(ink.top, y);
                }
            }
        return ink;
    };
    const Ink plain = inkOf(false), raised = inkOf(true);
    ASSERT_GT(plain.right, plain.left);
    ASSERT_GT(raised.right, raised.left);
    EXPECT_LT(raised.right - raised.left, plain.right - plain.left);
    EXPECT_LT(raised.top, plain.top);
}

// The exponent form takes only a number's exponent: point labels that
// hold an E elsewhere ("Sales", "Dec") are written as they are, a label
// "2.5E+03" loses its E.
TEST(AxisLabelRows, OnlyANumbersExponentIsRaised) {
    auto picture = [](const std::vector<std::string>& labels, bool exponent) {
        TChart chart;
        chart.resize(600, 400);
        chart.SetView3D(false);
        chart.Legend().SetVisible(false);
        auto* bars = chart.CreateSeries<TBarSeries>();
        bars->Marks().SetVisible(false);
        for (std::size_t i = 0; i < labels.size(); ++i) bars->AddValue(10.0 + double(i), labels[i]);
        chart.BottomAxis().SetLabelStyle(talText);
        chart.BottomAxis().SetLabelsExponent(exponent);
        auto b = chart.DrawToBitmap(clWhite, chart.PanelRect());
        b->Canvas().ReleasePainter();
        if (std::getenv("CB_SAVE_PICTURES"))
            b->Image().save(QString::fromStdString("exponent-" + labels[0] + (exponent ? "-on" : "-off") + ".png"));
        return b->Image().copy();
    };
    const std::vector<std::string> words = {"Sales", "Dec", "E", "1E", "Week 3E", "e-9x", "2E+"};
    EXPECT_TRUE(picture(words, true) == picture(words, false));
    const std::vector<std::string> numbers = {"2.5E+03", "1e-9", "7E5"};
    EXPECT_FALSE(picture(numbers, true) == picture(numbers, false));
}

}  // namespace
