// Where the legend stands along its side (TopPos) and how high its rows and
// how wide its symbols are, as laid out by a drawing of the chart.
#include "chart/component/Chart.h"
#include "chart/core/PlotHelpers.h"
#include "chart/series/bar/BarSeries.h"

#include <QImage>
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <string>

using namespace cb::chart;

namespace {

struct PlacedLegendChart {
    TChart chart;
    PlacedLegendChart() {
        chart.resize(600, 400);
        chart.SetView3D(false);
        for (int s = 0; s < 2; ++s) {
            auto* b = chart.CreateSeries<TBarSeries>();
            b->SetTitle("Series " + std::to_string(s + 1));
            b->Marks().SetVisible(false);
            for (int i = 0; i < 3; ++i) b->AddValue(10 + i);
        }
    }
    TChartLegend& Legend() { return chart.Legend(); }
    void Draw() { (void)chart.grab(); }
};

}  // namespace

// A side legend stands TopPos percent down the chart's bounds; a legend
// above or below the plot moves TopPos percent of what its width leaves
// across from the middle.
TEST(LegendPlacement, TopPosAlongEachSide) {
    for (const TLegendAlignment side : {laLeft, laRight, laTop, laBottom}) {
        int middle = 0;
        for (const int topPos : {0, 10, 50, 100}) {
            SCOPED_TRACE(std::to_string(int(side)) + " at " + std::to_string(topPos));
            PlacedLegendChart c;
            TChartLegend& l = c.Legend();
            l.SetAlignment(side);
            l.SetTopPos(topPos);
            c.Draw();
            const TRect b = c.chart.ChartBounds();
            const TRect box = l.Bounds();
            if (side == laLeft || side == laRight) {
                EXPECT_EQ(box.Top, b.Top + int(std::nearbyint(topPos * b.Height() / 100.0)));
            } else {
                if (topPos == 0) middle = box.Left;
                EXPECT_EQ(box.Left - middle, int(std::nearbyint(topPos * (b.Width() - box.Width()) / 100.0)));
            }
        }
    }
}

// Rows are as high as the font, at least 17 pixels with check boxes; the
// symbol is as wide as its units say: squared (row height less 5), pixels,
// or percent of the text columns (plus 10 beside the plot).
TEST(LegendPlacement, RowHeightAndSymbolWidth) {
    PlacedLegendChart c;
    TChartLegend& l = c.Legend();
    l.Font().SetSize(6);
    c.Draw();
    const int fontRow = l.ItemHeight();
    ASSERT_LT(fontRow, 17);
    l.SetCheckBoxes(true);
    c.Draw();
    EXPECT_EQ(l.ItemHeight(), 17);
    l.SetCheckBoxes(false);
    l.SetVertSpacing(4);
    c.Draw();
    EXPECT_EQ(l.ItemHeight(), fontRow + 4);

    EXPECT_EQ(l.SymbolWidth(), int(std::nearbyint(20 * (l.ColumnWidth(0) + l.ColumnWidth(1) + 10) / 100.0)));
    l.Symbol().SetWidthUnits(lcsPixels);
    l.Symbol().SetWidth(33);
    c.Draw();
    EXPECT_EQ(l.SymbolWidth(), 33);
    l.Symbol().SetSquared(true);
    c.Draw();
    EXPECT_EQ(l.SymbolWidth(), l.ItemHeight() - 5);
    l.Symbol().SetVisible(false);
    c.Draw();
    EXPECT_EQ(l.SymbolWidth(), 0);
    l.Symbol().SetVisible(true);
    l.Symbol().SetSquared(false);
    l.Symbol().SetWidthUnits(lcsPercent);
    l.SetAlignment(laBottom);
    c.Draw();
    EXPECT_EQ(l.SymbolWidth(), int(std::nearbyint(33 * (l.ColumnWidth(0) + l.ColumnWidth(1)) / 100.0)));
}

// Check boxes stand before each series, ticked for the active ones; radio
// style draws round buttons instead, ticked alike.
TEST(LegendPlacement, CheckBoxesAsDrawn) {
    QImage glyphs[2][2];  // [radio][row]
    for (const bool radio : {false, true}) {
        PlacedLegendChart c;
        c.chart.SeriesAt(1)->SetActive(false);
        TChartLegend& l = c.Legend();
        l.SetCheckBoxes(true);
        if (radio) l.SetCheckBoxesStyle(cbsRadio);
        const QImage shot = c.chart.grab().toImage();
        if (std::getenv("CB_SAVE_PICTURES")) shot.save(radio ? "/tmp/legend_radios.png" : "/tmp/legend_checks.png");
        for (int row = 0; row < 2; ++row) {
            const int y = l.ItemsTop() + 1 + l.ItemHeight() * row + (l.ItemHeight() - 11) / 2 - 1;
            glyphs[radio][row] = shot.copy(l.Bounds().Left + 4, y, kCheckGlyphSize, kCheckGlyphSize);
            int dark = 0;
            for (int gy = 0; gy < kCheckGlyphSize; ++gy)
                for (int gx = 0; gx < kCheckGlyphSize; ++gx) dark += qGray(glyphs[radio][row].pixel(gx, gy)) < 230;
            EXPECT_GT(dark, 4) << radio << row;
        }
        EXPECT_NE(glyphs[radio][0], glyphs[radio][1]) << "ticked and unticked alike";
    }
    EXPECT_NE(glyphs[0][0], glyphs[1][0]) << "check box and radio button alike";
    EXPECT_NE(glyphs[0][1], glyphs[1][1]) << "check box and radio button alike";
}
