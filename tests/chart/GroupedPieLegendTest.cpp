// A pie whose other slice groups points in the middle of the series: the
// legend's texts and symbols and the marks that show legend texts name the
// slice they stand beside, whichever points went into the other slice.
#include "chart/component/Chart.h"
#include "chart/component/PieOtherLegend.h"
#include "chart/series/pie/PieSeries.h"
#include "platform/gfx/Bitmap.h"

#include <QImage>
#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

using namespace cb::chart;
using cb::gfx::clAqua;
using cb::gfx::clFuchsia;
using cb::gfx::clGray;
using cb::gfx::clLime;

namespace {

// 3 A, 50 B, 1 C, 40 D, 6 E below 5 percent: A and C go into the other
// slice (point 5), so the chart's legend lists B, D, E and Other.
struct MiddleGroupedPie {
    TChart chart;
    TPieSeries* pie;
    explicit MiddleGroupedPie(TLegendTextStyle style = ltsPlain) {
        chart.resize(500, 400);
        chart.SetView3D(false);
        chart.Legend().SetLegendStyle(lsValues);
        chart.Legend().SetTextStyle(style);
        pie = chart.CreateSeries<TPieSeries>();
        pie->Marks().SetVisible(false);
        const std::pair<double, const char*> points[] = {{3, "A"}, {50, "B"}, {1, "C"}, {40, "D"}, {6, "E"}};
        const TColor colours[] = {clRed, clLime, clBlue, clYellow, clFuchsia};
        int i = 0;
        for (const auto& [v, name] : points) pie->AddValue(v, std::string(name), colours[i++]);
        pie->OtherSlice().SetStyle(poBelowPercent);
        pie->OtherSlice().SetValue(5);
        pie->OtherSlice().SetColor(clAqua);
    }
    std::vector<std::string> LegendColumn() {
        std::vector<std::string> texts;
        for (const TLegendItemText& t : chart.Legend().ItemTexts()) texts.push_back(t.Column[0]);
        return texts;
    }
};

}  // namespace

TEST(GroupedPieLegend, TheLegendNamesTheSlicesItListsInEveryTextStyle) {
    struct Case {
        TLegendTextStyle style;
        std::vector<std::string> column0;
    } cases[] = {{ltsPlain, {"B", "D", "E", "Other"}}, {ltsLeftValue, {"50", "40", "6", "4"}}};
    for (const Case& c : cases) {
        SCOPED_TRACE(int(c.style));
        MiddleGroupedPie p(c.style);
        p.chart.DrawToBitmap(clWhite, p.chart.PanelRect());
        EXPECT_EQ(p.LegendColumn(), c.column0);
    }
}

// The symbol beside each text is its slice's: a gradient symbol ends in the
// slice's colour, whatever the pie groups.
TEST(GroupedPieLegend, EachSymbolIsInItsSlicesColour) {
    MiddleGroupedPie p;
    p.pie->Gradient().SetVisible(true);
    p.pie->Gradient().SetStartColor(clWhite);
    std::map<int, TRect> symbols;
    p.chart.Legend().Symbol().OnDraw = [&](TLegendSymbol*, TChartSeries*, int index, const TRect& r) {
        symbols[index] = r;
    };
    auto bitmap = p.chart.DrawToBitmap(clWhite, p.chart.PanelRect());
    bitmap->Canvas().ReleasePainter();
    const QImage picture = bitmap->Image();
    const std::map<int, TColor> expected = {{1, clLime}, {3, clYellow}, {4, clFuchsia}, {5, clAqua}};
    ASSERT_EQ(symbols.size(), expected.size());
    for (const auto& [index, colour] : expected) {
        SCOPED_TRACE(index);
        ASSERT_EQ(symbols.count(index), 1u);
        const TRect& r = symbols[index];
        // Pixels of the slice's colour, and of no other slice's.
        std::map<TColor, int> seen;
        for (int y = r.Top; y < r.Bottom; ++y)
            for (int x = r.Left; x < r.Right; ++x) {
                const QRgb c = picture.pixel(x, y);
                ++seen[cb::gfx::RGB(qRed(c), qGreen(c), qBlue(c))];
            }
        EXPECT_GT(seen[colour], 0);
        for (const auto& [other, c] : expected)
            if (other != index) EXPECT_EQ(seen[c], 0) << "colour of point " << other;
    }
}

// Marks showing the legend's text name the slice they mark (the grouped
// points' texts, asked for the room the marks take, name them too).
TEST(GroupedPieLegend, LegendMarksNameTheirOwnSlice) {
    MiddleGroupedPie p;
    p.pie->Marks().SetVisible(true);
    p.pie->Marks().SetStyle(smsLegend);
    std::map<int, std::string> marks;
    p.pie->OnGetMarkText = [&](TChartSeries*, int index, std::string& text) { marks[index] = text; };
    p.chart.DrawToBitmap(clWhite, p.chart.PanelRect());
    EXPECT_EQ(marks, (std::map<int, std::string>{{0, "A"}, {1, "B"}, {2, "C"}, {3, "D"}, {4, "E"}, {5, "Other"}}));
}

// The other slice's own legend lists the grouped points, A, C and F.
TEST(GroupedPieLegend, TheOtherSlicesLegendNamesTheGroupedPoints) {
    MiddleGroupedPie p;
    p.pie->AddValue(2, std::string("F"), clGray);
    TChartLegend& other = OtherSliceLegend(*p.pie);
    other.SetTextStyle(ltsPlain);
    other.Show();
    p.chart.DrawToBitmap(clWhite, p.chart.PanelRect());
    std::vector<std::string> texts;
    for (const TLegendItemText& t : other.ItemTexts()) texts.push_back(t.Column[0]);
    EXPECT_EQ(texts, (std::vector<std::string>{"A", "C", "F"}));
}
