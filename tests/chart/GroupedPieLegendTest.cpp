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

// One step on: texts in their slice's colour, the list turned over and a
// list that starts further down still pair each item with its own slice.
TEST(GroupedPieLegend, ColouredTextsTurnedOverAndLaterStartsFollowTheSlices) {
    struct Case {
        bool inverted;
        int first;
        std::vector<std::string> texts;
        std::vector<int> symbolPoints;  // in drawing order
    } cases[] = {
        {false, 0, {"B", "D", "E", "Other"}, {1, 3, 4, 5}},
        {true, 0, {"B", "D", "E", "Other"}, {5, 4, 3, 1}},
        {false, 2, {"E", "Other"}, {4, 5}},
        {true, 1, {"D", "E", "Other"}, {5, 4, 3}},
    };
    const std::map<int, TColor> sliceColour = {{1, clLime}, {3, clYellow}, {4, clFuchsia}, {5, clAqua}};
    for (const Case& k : cases) {
        SCOPED_TRACE(testing::Message() << "inverted " << k.inverted << " first " << k.first);
        MiddleGroupedPie p;
        TChartLegend& l = p.chart.Legend();
        l.SetFontSeriesColor(true);
        l.SetInverted(k.inverted);
        l.SetFirstValue(k.first);
        std::vector<int> symbols;
        l.Symbol().OnDraw = [&](TLegendSymbol*, TChartSeries*, int index, const TRect&) { symbols.push_back(index); };
        std::vector<std::pair<int, TPoint>> textAt;  // point of the item, where its text starts
        p.chart.OnGetLegendPos = [&](TCustomChart*, int item, int& x, int& y, int&) {
            textAt.push_back({p.pie->ValueIndexOfLegendItem(item), {x, y}});
        };
        auto bitmap = p.chart.DrawToBitmap(clWhite, p.chart.PanelRect());
        bitmap->Canvas().ReleasePainter();
        const QImage picture = bitmap->Image();
        EXPECT_EQ(p.LegendColumn(), k.texts);
        EXPECT_EQ(symbols, k.symbolPoints);
        ASSERT_EQ(textAt.size(), k.symbolPoints.size());
        for (const auto& [point, at] : textAt) {
            SCOPED_TRACE(point);
            std::map<TColor, int> seen;
            for (int y = at.Y; y < at.Y + l.ItemHeight(); ++y)
                for (int x = at.X; x < l.Bounds().Right - 1; ++x) {
                    const QRgb c = picture.pixel(x, y);
                    ++seen[cb::gfx::RGB(qRed(c), qGreen(c), qBlue(c))];
                }
            EXPECT_GT(seen[sliceColour.at(point)], 0);
            for (const auto& [other, c] : sliceColour)
                if (other != point) EXPECT_EQ(seen[c], 0) << "colour of point " << other;
        }
    }
}
