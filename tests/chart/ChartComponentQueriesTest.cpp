// What the chart control answers about itself: its first active series,
// whether it draws axes, the legend text of a point, the wall beside each
// axis and the back colour read from older files.
#include "chart/component/Chart.h"
#include "chart/component/ExtraLegendTool.h"
#include "chart/component/PieOtherLegend.h"
#include "chart/series/bar/BarSeries.h"
#include "chart/series/pie/PieSeries.h"

#include <QWidget>
#include <gtest/gtest.h>

#include <climits>
#include <memory>
#include <string>
#include <utility>
#include <vector>

using namespace cb::chart;

TEST(ChartQueries, FirstActiveSeriesAndAxesArea) {
    TChart chart;
    EXPECT_EQ(FirstActiveSeries(chart), nullptr);
    // No active series: an axis chart.
    EXPECT_TRUE(chart.UsesAxesArea());
    auto* pie = chart.CreateSeries<TPieSeries>();
    pie->AddValue(3);
    auto* bar = chart.CreateSeries<TBarSeries>();
    bar->AddValue(4);
    EXPECT_EQ(FirstActiveSeries(chart), pie);
    EXPECT_TRUE(chart.UsesAxesArea());
    bar->SetActive(false);
    EXPECT_FALSE(chart.UsesAxesArea());
    pie->SetActive(false);
    EXPECT_EQ(FirstActiveSeries(chart), nullptr);
    EXPECT_TRUE(chart.UsesAxesArea());
    bar->SetActive(true);
    EXPECT_EQ(FirstActiveSeries(chart), bar);
}

// A point's legend text: none without a series or for index -1, lines
// joined by blanks, in the text style of the legend that asks.
TEST(ChartQueries, LegendTextOfPoint) {
    TChart chart;
    auto* bar = chart.CreateSeries<TBarSeries>();
    bar->AddValue(12, "North\rEast");
    chart.Legend().SetTextStyle(ltsPlain);
    EXPECT_EQ(chart.LegendTextOfPoint(nullptr, 0), "");
    EXPECT_EQ(chart.LegendTextOfPoint(bar, -1), "");
    EXPECT_EQ(chart.LegendTextOfPoint(bar, 0), "North East");
    chart.Legend().SetTextStyle(ltsRightValue);
    EXPECT_EQ(chart.LegendTextOfPoint(bar, 0), "North East\x06"
                                               "12");
    // The chart's hook sees the effective style and may replace the text.
    chart.OnGetLegendText = [](TCustomAxisPanel*, TLegendStyle style, int index, std::string& text) {
        text = std::to_string(int(style)) + ":" + std::to_string(index);
    };
    std::string text;
    chart.LegendItemText(chart.Legend(), 0, text);
    EXPECT_EQ(text, std::to_string(int(lsValues)) + ":0");
}

// The wall beside each axis gives its thickness only in 3D with walls,
// and only while it is shown.
TEST(ChartQueries, WallSizeOfEachAxis) {
    TChart chart;
    chart.LeftWall().SetSize(3);
    chart.BottomWall().SetSize(4);
    chart.RightWall().SetSize(5);
    chart.BackWall().SetSize(6);
    chart.SetView3D(true);
    chart.SetView3DWalls(true);
    EXPECT_EQ(chart.WallSizeOfAxis(&chart.LeftAxis()), 3);
    EXPECT_EQ(chart.WallSizeOfAxis(&chart.BottomAxis()), 4);
    EXPECT_EQ(chart.WallSizeOfAxis(&chart.RightAxis()), 0);  // hidden at first
    EXPECT_EQ(chart.WallSizeOfAxis(&chart.TopAxis()), 6);
    EXPECT_EQ(chart.WallSizeOfAxis(&chart.DepthAxis()), 6);
    chart.RightWall().SetVisible(true);
    EXPECT_EQ(chart.WallSizeOfAxis(&chart.RightAxis()), 5);
    chart.LeftWall().SetVisible(false);
    EXPECT_EQ(chart.WallSizeOfAxis(&chart.LeftAxis()), 0);
    chart.SetView3DWalls(false);
    EXPECT_EQ(chart.WallSizeOfAxis(&chart.BottomAxis()), 0);
    chart.SetView3DWalls(true);
    chart.SetView3D(false);
    EXPECT_EQ(chart.WallSizeOfAxis(&chart.BottomAxis()), 0);
}

// An older file's back colour, by name or number, colours the back wall;
// read into a chart that stands in a window and is not loading, the wall
// is filled as well.
TEST(ChartQueries, BackColorOfOlderFiles) {
    QWidget window;
    auto* chart = new TChart(&window);
    EXPECT_TRUE(chart->BackWall().Transparent());
    const auto before = chart->BackWall().Brush().Style();
    chart->BeginLoading();
    EXPECT_TRUE(chart->ReadLegacyProperty("BackColor", "255"));
    EXPECT_EQ(chart->BackWall().Color(), clRed);
    EXPECT_EQ(chart->BackWall().Brush().Style(), before);
    chart->Loaded();
    EXPECT_TRUE(chart->ReadLegacyProperty("BackColor", "clYellow"));
    EXPECT_EQ(chart->BackWall().Color(), clYellow);
    EXPECT_EQ(chart->BackWall().Brush().Style(), cb::gfx::bsSolid);
    // The colour is stored again only while it differs from the default.
    EXPECT_TRUE(chart->BackWall().IsColorStored());
    chart->BackWall().SetColor(clSilver);
    EXPECT_FALSE(chart->BackWall().IsColorStored());
}

// The stored chart reader's loading (SetLoading) and the form's
// (BeginLoading until Loaded) are one state: either way the round window
// region waits for its end, and an older file's back colour leaves the back
// wall's brush as stored; read after loading, it fills the wall.
TEST(ChartQueries, OneLoadingStateForEveryReader) {
    for (bool reader : {false, true}) {
        SCOPED_TRACE(reader ? "SetLoading" : "BeginLoading");
        QWidget window;
        window.resize(400, 250);
        auto* chart = new TChart(&window);
        chart->BackWall().Brush().SetStyle(cb::gfx::bsCross);
        if (reader)
            chart->SetLoading(true);
        else
            chart->BeginLoading();
        EXPECT_TRUE(chart->Loading());
        chart->SetBorderRound(40);
        EXPECT_TRUE(chart->mask().isEmpty());
        EXPECT_TRUE(chart->ReadLegacyProperty("BackColor", "clWhite"));
        EXPECT_EQ(chart->BackWall().Color(), clWhite);
        EXPECT_EQ(chart->BackWall().Brush().Style(), cb::gfx::bsCross);
        if (reader)
            chart->SetLoading(false);
        else
            chart->Loaded();
        EXPECT_FALSE(chart->Loading());
        EXPECT_FALSE(chart->mask().contains(QPoint(0, 0)));
        EXPECT_TRUE(chart->mask().contains(QPoint(200, 125)));
        EXPECT_TRUE(chart->ReadLegacyProperty("BackColor", "clYellow"));
        EXPECT_EQ(chart->BackWall().Brush().Style(), cb::gfx::bsSolid);
    }
}

// OnGetLegendText changes the items of every legend of the chart, each
// handed with the style it shows: the chart's legend, a pie's other-slice
// legend and an extra legend, asked through LegendItemText and drawn.
TEST(ChartQueries, OnGetLegendTextReachesEveryLegend) {
    TChart chart;
    chart.resize(500, 400);
    chart.SetView3D(false);
    auto* pie = chart.CreateSeries<TPieSeries>();
    for (int v : {50, 40, 6, 3, 1}) pie->AddValue(v, "p" + std::to_string(v));
    pie->OtherSlice().SetStyle(poBelowPercent);
    pie->OtherSlice().SetValue(5);
    TChartLegend& other = OtherSliceLegend(*pie);
    other.SetVisible(true);
    auto* tool = new TExtraLegendTool();
    chart.Tools().AddTool(tool);
    tool->SetSeries(pie);
    TChartLegend& extra = tool->Legend();
    chart.Legend().SetLegendStyle(lsSeries);
    std::vector<TLegendStyle> styles;
    chart.OnGetLegendText = [&](TCustomAxisPanel* sender, TLegendStyle style, int, std::string& text) {
        EXPECT_EQ(sender, &chart);
        styles.push_back(style);
        text = "<" + text;
    };
    const auto marked = [](const std::string& text) { return !text.empty() && text.front() == '<'; };
    const std::pair<TChartLegend*, TLegendStyle> legends[] = {
        {&chart.Legend(), lsSeries}, {&other, lsValues}, {&extra, lsValues}};
    for (const auto& [legend, style] : legends) {
        SCOPED_TRACE(legend == &chart.Legend() ? "chart's" : legend == &other ? "other slice's" : "extra");
        legend->EffectiveStyle();
        styles.clear();
        std::string text;
        chart.LegendItemText(*legend, 0, text);
        EXPECT_TRUE(marked(text)) << text;
        EXPECT_EQ(styles, std::vector<TLegendStyle>{style});
    }
    chart.DrawToBitmap(clWhite, chart.PanelRect());
    for (const auto& [legend, style] : legends) {
        SCOPED_TRACE(legend == &chart.Legend() ? "chart's" : legend == &other ? "other slice's" : "extra");
        ASSERT_FALSE(legend->ItemTexts().empty());
        for (const TLegendItemText& item : legend->ItemTexts()) EXPECT_TRUE(marked(item.Column[0])) << item.Column[0];
    }
}

// A new chart's titles, legend and walls as the program and the editors
// find them.
TEST(ChartQueries, PartsOfANewChart) {
    TChart chart;
    EXPECT_EQ(chart.ScrollMouseButton(), mbRight);
    EXPECT_TRUE(chart.ScalesRestored());
    EXPECT_EQ(chart.ColorPaletteIndex(), 0);
    for (TChartTitle* t : {&chart.Title(), static_cast<TChartTitle*>(&chart.SubTitle())}) {
        EXPECT_TRUE(t->Visible());
        EXPECT_TRUE(t->OnTop());
        EXPECT_TRUE(t->AdjustFrame());
        EXPECT_EQ(t->Alignment(), taCenter);
        EXPECT_TRUE(t->Transparent());
        EXPECT_FALSE(t->CustomPosition());
        EXPECT_EQ(t->Font().Color(), clBlue);
        EXPECT_EQ(t->Color(), clWhite);
        EXPECT_EQ(t->Bevel(), bcNone);
        EXPECT_EQ(t->BevelWidth(), 2);
        EXPECT_TRUE(t->Text().empty());
    }
    for (TChartFootTitle* t : {&chart.Foot(), &chart.SubFoot()}) {
        EXPECT_FALSE(t->OnTop());
        EXPECT_EQ(t->Font().Color(), clRed);
        EXPECT_TRUE(t->Font().Style() & cb::gfx::fsItalic);
        EXPECT_EQ(t->Alignment(), taCenter);
    }
    TChartLegend& l = chart.Legend();
    EXPECT_EQ(l.Alignment(), laRight);
    EXPECT_FALSE(l.CheckBoxes());
    EXPECT_EQ(l.CheckBoxesStyle(), cbsCheck);
    EXPECT_TRUE(l.CurrentPage());
    EXPECT_FALSE(l.DividingLines().Visible());
    EXPECT_EQ(l.FirstValue(), 0);
    EXPECT_EQ(l.LastValue(), -1);
    EXPECT_FALSE(l.FontSeriesColor());
    EXPECT_EQ(l.HorizMargin(), 0);
    EXPECT_EQ(l.VertMargin(), 0);
    EXPECT_EQ(l.VertSpacing(), 0);
    EXPECT_FALSE(l.Inverted());
    EXPECT_EQ(l.LegendStyle(), lsAuto);
    EXPECT_EQ(l.MaxNumRows(), 10);
    EXPECT_TRUE(l.ResizeChart());
    EXPECT_EQ(l.TextStyle(), ltsLeftValue);
    EXPECT_EQ(l.TopPos(), 10);
    EXPECT_EQ(l.Color(), clWhite);
    EXPECT_FALSE(l.Transparent());
    EXPECT_EQ(l.ColorWidth(), 20);
    EXPECT_EQ(l.Gradient().Direction(), gdRightLeft);
    EXPECT_EQ(l.Gradient().StartColor(), clSilver);
    EXPECT_EQ(l.Gradient().EndColor(), clWhite);
    EXPECT_FALSE(l.Gradient().Visible());
    TLegendSymbol& s = l.Symbol();
    EXPECT_FALSE(s.Continuous());
    EXPECT_TRUE(s.DefaultPen());
    EXPECT_EQ(s.Position(), spLeft);
    EXPECT_FALSE(s.Squared());
    EXPECT_TRUE(s.Visible());
    EXPECT_EQ(s.Width(), 20);
    EXPECT_EQ(s.WidthUnits(), lcsPercent);
    TLegendTitle& t = l.Title();
    EXPECT_TRUE(t.Transparent());
    EXPECT_TRUE(t.Font().Bold());
    EXPECT_EQ(t.TextAlignment(), taLeftJustify);
    EXPECT_EQ(t.Shadow().Size(), 2);
    EXPECT_EQ(t.Shadow().Color(), clSilver);
    // Walls: AutoHide off, Dark3D on, Size 0.
    for (TCustomChartWall* w :
         {static_cast<TCustomChartWall*>(&chart.BackWall()), static_cast<TCustomChartWall*>(&chart.BottomWall()),
          static_cast<TCustomChartWall*>(&chart.LeftWall()), static_cast<TCustomChartWall*>(&chart.RightWall())}) {
        EXPECT_FALSE(w->AutoHide());
        EXPECT_TRUE(w->Dark3D());
        EXPECT_EQ(w->Size(), 0);
        EXPECT_FALSE(w->IsColorStored());
    }
    EXPECT_EQ(&chart.Frame(), &chart.BackWall().Pen());
}

// A legend item's text asked at the ends of the index, in every style:
// an index with no item has no text.
TEST(ChartQueries, LegendItemTextAtTheEndsOfTheIndex) {
    TChart chart;
    auto* a = chart.CreateSeries<TBarSeries>();
    a->SetTitle("A");
    auto* b = chart.CreateSeries<TBarSeries>();
    b->SetTitle("B");
    for (int i = 0; i < 3; ++i) {
        a->AddValue(i + 1, "a" + std::to_string(i));
        b->AddValue(i + 4, "b" + std::to_string(i));
    }
    for (TLegendStyle style : {lsSeries, lsValues, lsLastValues}) {
        chart.Legend().SetLegendStyle(style);
        chart.Legend().EffectiveStyle();
        const int count = style == lsValues ? 3 : 2;
        EXPECT_NE(chart.Legend().ItemText(count - 1), "") << int(style);
        for (int index : {INT_MIN, -2, -1, count, INT_MAX}) {
            std::string text = "x";
            chart.LegendItemText(chart.Legend(), index, text);
            EXPECT_EQ(text, "") << int(style) << " at " << index;
        }
    }
}
