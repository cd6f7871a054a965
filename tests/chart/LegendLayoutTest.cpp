// How the legend lays out and writes its items, as drawn: text columns by
// text style, its title, the hooks of the chart, the order in which titles
// and legend take their room, and the legend the program's chart uses at
// the sizes people look at.
#include "chart/component/Chart.h"
#include "chart/series/bar/BarSeries.h"

#include "platform/gfx/Bitmap.h"

#include <QImage>
#include <gtest/gtest.h>

#include "tests/common/CaseNames.h"

#include <climits>
#include <cstdlib>
#include <memory>
#include <string>
#include <utility>
#include <vector>

using namespace cb::chart;

namespace {

struct LayoutChart {
    TChart chart;
    std::vector<TBarSeries*> series;
    explicit LayoutChart(int w = 600, int h = 400) {
        chart.resize(w, h);
        chart.SetView3D(false);
    }
    TBarSeries* Add(const std::string& title, const std::vector<std::pair<double, std::string>>& points,
                    TColor color = clDefault) {
        auto* s = chart.CreateSeries<TBarSeries>();
        s->SetTitle(title);
        if (color != clDefault) s->SetSeriesColor(color);
        s->Marks().SetVisible(false);
        for (const auto& [v, label] : points) s->AddValue(v, label);
        series.push_back(s);
        return s;
    }
    TChartLegend& Legend() { return chart.Legend(); }
    QImage Draw(const char* saveAs = nullptr) {
        auto b = chart.DrawToBitmap(clWhite, chart.PanelRect());
        b->Canvas().ReleasePainter();
        QImage img = b->Image().copy();
        if (saveAs && std::getenv("CB_SAVE_PICTURES")) img.save(QString("/tmp/") + saveAs + ".png");
        return img;
    }
};

// Leftmost and rightmost dark pixel in [x0, x1] x [y0, y1); {INT_MAX,
// INT_MIN} when there is none.
std::pair<int, int> Ink(const QImage& img, int x0, int x1, int y0, int y1) {
    std::pair<int, int> span{INT_MAX, INT_MIN};
    for (int y = y0; y < y1; ++y)
        for (int x = x0; x <= x1; ++x)
            if (qGray(img.pixel(x, y)) < 140) {
                span.first = std::min(span.first, x);
                span.second = std::max(span.second, x);
            }
    return span;
}

struct ColumnCase {
    const char* Name;
    TLegendStyle Style;
    TLegendTextStyle TextStyle;
    bool RightColumn0, RightColumn1;
};

void PrintTo(const ColumnCase& k, std::ostream* os) {
    *os << k.Name;
}

class LegendColumns : public ::testing::TestWithParam<ColumnCase> {};

}  // namespace

// Each column of a values legend is right-aligned at its right edge or
// left-aligned at its left edge as the text style says; a series legend
// is left-aligned. Probed on the written text: texts of very different
// widths share one edge.
TEST_P(LegendColumns, AlignAsTheTextStyleSays) {
    const ColumnCase& k = GetParam();
    LayoutChart c;
    // Values and labels (and x and percent) of very different widths.
    auto* s = c.Add("A", {{2, "a"}, {20, "bbbbbb"}, {178, "cccccccccccc"}});
    s->XValues().SetValue(0, 1);
    s->XValues().SetValue(1, 1000);
    s->XValues().SetValue(2, 1000000);
    if (k.Style == lsSeries) {
        c.Add("Bbbbbbb", {{1, ""}});
        c.Add("Cccccccccccccc", {{1, ""}});
    }
    TChartLegend& l = c.Legend();
    l.SetLegendStyle(k.Style);
    l.SetTextStyle(k.TextStyle);
    l.Symbol().SetVisible(false);
    const QImage img = c.Draw();
    ASSERT_EQ(l.Rows(), 3);
    const TRect& box = l.Bounds();
    // Symbol width 0: column 0 starts 10 pixels into the box.
    const int col0 = box.Left + 10;
    const int col0End = col0 + l.ColumnWidth(0);
    std::vector<std::pair<int, int>> first, second;
    for (int p = 0; p < 3; ++p) {
        const int y = l.ItemsTop() + 1 + p * l.ItemHeight();
        first.push_back(Ink(img, col0 - 2, col0End, y, y + l.ItemHeight()));
        second.push_back(Ink(img, col0End + 2, box.Right - 3, y, y + l.ItemHeight()));
    }
    auto check = [&](const std::vector<std::pair<int, int>>& spans, bool right, const char* which) {
        for (const auto& sp : spans) ASSERT_LE(sp.first, sp.second) << which << ": no text";
        const int edge = right ? spans[0].second : spans[0].first;
        const int other = right ? spans[0].first : spans[0].second;
        for (int p = 1; p < 3; ++p) {
            EXPECT_NEAR(right ? spans[p].second : spans[p].first, edge, 2) << which << " item " << p;
            EXPECT_GT(std::abs((right ? spans[p].first : spans[p].second) - other), 4) << which << " item " << p;
        }
    };
    check(first, k.RightColumn0, "column 0");
    if (k.Style != lsSeries) check(second, k.RightColumn1, "column 1");
}

INSTANTIATE_TEST_SUITE_P(Styles, LegendColumns,
                         ::testing::Values(ColumnCase{"LeftValue", lsValues, ltsLeftValue, true, false},
                                           ColumnCase{"RightValue", lsValues, ltsRightValue, false, true},
                                           ColumnCase{"XAndPercent", lsValues, ltsXAndPercent, true, true},
                                           ColumnCase{"LeftPercent", lsValues, ltsLeftPercent, true, false},
                                           ColumnCase{"SeriesTitles", lsSeries, ltsLeftValue, false, false}),
                         cbtest::PrintedCaseName());

// Plain labels: one column, left-aligned; a text with more than one column
// separator keeps its first two columns.
TEST(LegendText, PlainLabelsAndColumnsOfTheHook) {
    LayoutChart c;
    c.Add("A", {{1, "one"}, {2, "two"}, {3, "three"}});
    TChartLegend& l = c.Legend();
    l.SetTextStyle(ltsPlain);
    std::vector<std::pair<TLegendStyle, int>> asked;
    c.chart.OnGetLegendText = [&](TCustomAxisPanel*, TLegendStyle style, int index, std::string& text) {
        asked.emplace_back(style, index);
        if (index == 1) text = "left\x06right\x06gone";
    };
    c.Draw();
    ASSERT_EQ(l.ItemTexts().size(), 3u);
    EXPECT_EQ(l.ItemTexts()[0].Column[0], "one");
    EXPECT_EQ(l.ItemTexts()[0].Column[1], "");
    EXPECT_EQ(l.ItemTexts()[1].Column[0], "left");
    EXPECT_EQ(l.ItemTexts()[1].Column[1], "right");
    EXPECT_EQ(l.ItemTexts()[2].Column[0], "three");
    ASSERT_GE(asked.size(), 3u);
    EXPECT_EQ(asked[0], std::make_pair(lsValues, 0));
    EXPECT_EQ(asked[2], std::make_pair(lsValues, 2));
}

// Last values: one item per series, the text of its last point.
TEST(LegendText, LastValuesListEachSeriesLastPoint) {
    LayoutChart c;
    c.Add("A", {{1, "first"}, {7, "Jan"}});
    c.Add("B", {{2, "x"}, {9, "Feb"}});
    c.Legend().SetLegendStyle(lsLastValues);
    c.Legend().SetTextStyle(ltsRightValue);
    c.Draw();
    ASSERT_EQ(c.Legend().ItemTexts().size(), 2u);
    EXPECT_EQ(c.Legend().ItemTexts()[0].Column[0], "Jan");
    EXPECT_EQ(c.Legend().ItemTexts()[0].Column[1], "7");
    EXPECT_EQ(c.Legend().ItemTexts()[1].Column[0], "Feb");
    EXPECT_EQ(c.Legend().ItemTexts()[1].Column[1], "9");
}

// The chart's position hook sees every item shown, in drawn order, and
// moves its text; the symbol's draw hook sees each symbol's series, point
// and rectangle; the rectangle hook changes the box that is drawn.
TEST(LegendHooks, PositionSymbolAndRectangle) {
    LayoutChart c;
    c.Add("A", {{5, "a"}, {6, "b"}, {7, "c"}}, clRed);
    TChartLegend& l = c.Legend();
    l.SetInverted(true);
    std::vector<int> positions;
    c.chart.OnGetLegendPos = [&](TCustomChart*, int index, int& x, int&, int& xColor) {
        positions.push_back(index);
        if (index == 2) {
            x -= 200;
            xColor -= 200;
        }
    };
    std::vector<std::pair<int, TRect>> symbols;
    l.Symbol().OnDraw = [&](TLegendSymbol*, TChartSeries* s, int valueIndex, const TRect& r) {
        EXPECT_EQ(s, c.series[0]);
        symbols.emplace_back(valueIndex, r);
    };
    c.chart.OnGetLegendRect = [](TCustomChart*, TRect& r) { r.Left -= 30; };
    const QImage img = c.Draw("legend_hooks");
    EXPECT_EQ(positions, (std::vector<int>{2, 1, 0}));
    ASSERT_EQ(symbols.size(), 3u);
    EXPECT_EQ(symbols[0].first, 2);
    EXPECT_EQ(symbols[2].first, 0);
    // Item 2 (drawn first, at the top) was moved 200 pixels left: its
    // symbol rectangle too.
    EXPECT_EQ(symbols[1].second.Left - symbols[0].second.Left, 200);
    // The moved symbol is drawn where the hook put it.
    const TRect moved = symbols[0].second;
    const QRgb px = img.pixel((moved.Left + moved.Right) / 2, (moved.Top + moved.Bottom) / 2);
    EXPECT_EQ(cb::gfx::RGB(qRed(px), qGreen(px), qBlue(px)), clRed);
    // The frame is drawn 30 pixels further left than laid out.
    const int midY = (l.Bounds().Top + l.Bounds().Bottom) / 2;
    EXPECT_LT(qGray(img.pixel(l.Bounds().Left, midY)), 140);
}

// A legend title adds its lines above the items and is written there; the
// box grows by its height.
TEST(LegendTitleBox, WrittenAboveTheItems) {
    LayoutChart c;
    c.Add("A", {{5, "a"}, {6, "b"}});
    c.Add("B", {{5, "a"}, {6, "b"}});
    TChartLegend& l = c.Legend();
    c.Draw();
    const int plainHeight = l.Bounds().Height();
    const int plainItemsTop = l.ItemsTop();
    l.Title().SetText({"Regions", "2024"});
    const QImage img = c.Draw("legend_title");
    EXPECT_GT(l.ItemsTop(), plainItemsTop + 20);
    EXPECT_EQ(l.Bounds().Height() - plainHeight, l.ItemsTop() - plainItemsTop);
    // Bold text between the top of the box and the items.
    const auto ink = Ink(img, l.Bounds().Left + 2, l.Bounds().Right - 2, l.Bounds().Top + 2, l.ItemsTop());
    EXPECT_LE(ink.first, ink.second);
    // Hidden or empty, the title takes no room.
    l.Title().SetVisible(false);
    c.Draw();
    EXPECT_EQ(l.ItemsTop(), plainItemsTop);
}

// Character 13 divides the legend title's lines as a new line of its text
// does: the same box, items and picture.
TEST(LegendTitleBox, ACarriageReturnDividesTheLines) {
    LayoutChart divided, lines;
    for (LayoutChart* c : {&divided, &lines}) {
        c->Add("A", {{5, "a"}, {6, "b"}});
        c->Add("B", {{5, "a"}, {6, "b"}});
    }
    divided.Legend().Title().SetText({"Regions\r2024"});
    lines.Legend().Title().SetText({"Regions", "2024"});
    const QImage a = divided.Draw(), b = lines.Draw();
    EXPECT_EQ(divided.Legend().Bounds(), lines.Legend().Bounds());
    EXPECT_EQ(divided.Legend().ItemsTop(), lines.Legend().ItemsTop());
    EXPECT_TRUE(a == b);
}

// Item rows are never less than a pixel high: a small font with a negative
// spacing as large as its height still lays out and draws.
TEST(LegendEnds, RowsKeepAHeightWhateverTheSpacing) {
    for (TLegendAlignment a : {laRight, laBottom})
        for (int size : {1, 4, 6, 8})
            for (int spacing = -10; spacing <= 0; ++spacing) {
                LayoutChart c(300, 200);
                c.Add("A", {{1, "a"}, {2, "b"}});
                c.Add("B", {{1, "a"}, {2, "b"}});
                TChartLegend& l = c.Legend();
                l.SetAlignment(a);
                l.Font().SetSize(size);
                l.Symbol().SetSquared(true);
                l.SetVertSpacing(spacing);
                c.Draw();
                EXPECT_GE(l.ItemHeight(), 1) << size << " " << spacing;
                EXPECT_GE(l.SymbolWidth(), 0) << size << " " << spacing;
            }
}

// Titles and legend take their room in turn: a vertical legend its width
// first (the titles then centre over what is left), a horizontal one after
// the titles (below Title at the top, above Foot at the bottom).
TEST(LegendAndTitles, RoomIsTakenInTurn) {
    LayoutChart c;
    c.Add("North", {{5, "a"}, {6, "b"}});
    c.Add("South", {{5, "a"}, {6, "b"}});
    c.chart.Title().SetCaption("Sales");
    c.chart.Foot().SetCaption("Source");
    TChartLegend& l = c.Legend();
    l.SetHorizMargin(10);
    const TRect& title = c.chart.Title().Bounds();
    l.SetVisible(false);
    c.Draw();
    // Without the legend the title is centred over the whole room.
    const int wholeCentre = (title.Left + title.Right) / 2;
    l.SetVisible(true);
    c.Draw("legend_right_titles");
    const int titleCentre = (title.Left + title.Right) / 2;
    // Centred over the room the legend left: the right edge moved from
    // where the legend's box (with its shadow and frame) ends to 10 pixels
    // left of the box.
    const int fw = l.Frame().Visible() ? l.Frame().Width() : 0;
    const int roomRight = l.Bounds().Right + l.Shadow().HorizSize() + fw + 1;
    EXPECT_NEAR(titleCentre, wholeCentre - (roomRight - (l.Bounds().Left - 10)) / 2, 2);
    EXPECT_LT(titleCentre, wholeCentre - 20);

    l.SetAlignment(laTop);
    c.Draw("legend_top_titles");
    EXPECT_GT(l.Bounds().Top, c.chart.Title().Bounds().Bottom);
    EXPECT_LT(l.Bounds().Bottom, c.chart.ChartRect().Top);

    l.SetAlignment(laBottom);
    c.Draw("legend_bottom_titles");
    EXPECT_LT(l.Bounds().Bottom, c.chart.Foot().Bounds().Top);
    EXPECT_GT(l.Bounds().Top, c.chart.ChartRect().Bottom);
}

namespace {

struct AppLegendCase {
    int Width, Height, Series;
};

void PrintTo(const AppLegendCase& k, std::ostream* os) {
    *os << k.Width << "x" << k.Height << " " << k.Series << " series";
}

class ProgramLegend : public ::testing::TestWithParam<AppLegendCase> {};

}  // namespace

// The legend the program's chart view stores (bottom, squared 40-pixel
// symbols, up to 100 rows, bevel 1, transparency 20), at the sizes people
// use: every row inside the panel, below the plotting area, items in as
// many columns as fit and nothing past the chart's width.
TEST_P(ProgramLegend, WrapsBelowThePlot) {
    const AppLegendCase& k = GetParam();
    LayoutChart c(k.Width, k.Height);
    for (int s = 0; s < k.Series; ++s)
        c.Add("Member " + std::to_string(s + 1), {{double(5 + s), "a"}, {double(9 - s % 4), "b"}});
    TChartLegend& l = c.Legend();
    l.SetAlignment(laBottom);
    l.SetBevelWidth(1);
    l.SetColorWidth(40);
    l.SetCurrentPage(false);
    l.SetMaxNumRows(100);
    l.Symbol().SetSquared(true);
    l.Symbol().SetWidthUnits(lcsPixels);
    l.SetTransparency(20);
    c.chart.Title().SetVisible(false);
    const std::string name =
        "legend_program_" + std::to_string(k.Width) + "x" + std::to_string(k.Height) + "_" + std::to_string(k.Series);
    c.Draw(name.c_str());
    const TRect& box = l.Bounds();
    ASSERT_GE(l.Columns(), 1);
    EXPECT_EQ(l.Rows(), (k.Series + l.Columns() - 1) / l.Columns());
    EXPECT_EQ(l.LastValue(), k.Series - 1);
    EXPECT_GE(box.Left, 0);
    EXPECT_LE(box.Right, k.Width);
    EXPECT_LE(box.Bottom, k.Height);
    EXPECT_GE(box.Top, c.chart.ChartRect().Bottom);
    EXPECT_EQ(box.Height(), l.Rows() * l.ItemHeight() + 2);
}

INSTANTIATE_TEST_SUITE_P(Sizes, ProgramLegend,
                         ::testing::Values(AppLegendCase{600, 400, 3}, AppLegendCase{600, 400, 12},
                                           AppLegendCase{600, 400, 30}, AppLegendCase{400, 300, 8},
                                           AppLegendCase{900, 600, 20}),
                         cbtest::PrintedCaseName());

namespace {

bool Reddish(QRgb p) {
    return qRed(p) > 180 && qGreen(p) < 90 && qBlue(p) < 90;
}

}  // namespace

// Symbols on the right of the text, text in the series' colours, and
// dividing lines across the box between items, as drawn.
TEST(LegendLook, SymbolOnTheRightSeriesColoursAndDividingLines) {
    LayoutChart c;
    c.Add("Northern region", {{5, "a"}}, clRed);
    c.Add("South", {{6, "b"}}, clBlue);
    c.Add("East", {{7, "c"}}, clGreen);
    TChartLegend& l = c.Legend();
    l.Symbol().SetPosition(spRight);
    std::vector<TRect> symbols;
    l.Symbol().OnDraw = [&](TLegendSymbol*, TChartSeries*, int, const TRect& r) { symbols.push_back(r); };
    l.SetFontSeriesColor(true);
    l.DividingLines().SetVisible(true);
    l.DividingLines().SetColor(clRed);
    const QImage img = c.Draw("legend_look");
    ASSERT_EQ(symbols.size(), 3u);
    const TRect& box = l.Bounds();
    const int row0 = l.ItemsTop() + 1;
    const int textEnd = symbols[0].Left - 1;
    // The first item's text, left of its symbol, is written in red.
    bool redText = false;
    for (int y = row0; y < row0 + l.ItemHeight(); ++y)
        for (int x = box.Left + 2; x < textEnd; ++x) redText = redText || Reddish(img.pixel(x, y));
    EXPECT_TRUE(redText);
    // The second item's text is not.
    bool redSecond = false;
    for (int y = row0 + l.ItemHeight() + 2; y < row0 + 2 * l.ItemHeight() - 1; ++y)
        for (int x = box.Left + 2; x < textEnd; ++x) redSecond = redSecond || Reddish(img.pixel(x, y));
    EXPECT_FALSE(redSecond);
    // Symbols right of the longest text, in a column.
    const auto ink = Ink(img, box.Left + 2, textEnd, row0, row0 + l.ItemHeight());
    EXPECT_LT(ink.second, symbols[0].Left);
    EXPECT_EQ(symbols[1].Left, symbols[0].Left);
    // A red line across the box above the second and third items.
    for (int p : {1, 2}) {
        const int y = symbols[std::size_t(p)].Top - 2 - l.VertSpacing() / 2;
        int red = 0;
        for (int yy = y - 2; yy <= y + 2; ++yy) {
            int run = 0;
            for (int x = box.Left + 1; x < box.Right - 1; ++x) run += Reddish(img.pixel(x, yy));
            red = std::max(red, run);
        }
        EXPECT_GT(red, box.Width() * 3 / 4) << "line above item " << p;
    }
}

// Symbols stand apart, 2 pixels below each row's top and above its spacing;
// continuous ones join, from the first one's top to the last one's bottom.
TEST(LegendLook, ContinuousSymbolsJoin) {
    LayoutChart c;
    c.Add("A", {{5, "a"}, {6, "b"}, {7, "c"}});
    TChartLegend& l = c.Legend();
    l.SetVertSpacing(4);
    std::vector<TRect> rects;
    l.Symbol().OnDraw = [&](TLegendSymbol*, TChartSeries*, int, const TRect& r) { rects.push_back(r); };
    c.Draw();
    ASSERT_EQ(rects.size(), 3u);
    const int rowTop = l.ItemsTop() + 1 + l.VertSpacing() / 2;
    EXPECT_EQ(rects[0].Top, rowTop + 2);
    EXPECT_EQ(rects[0].Bottom, rowTop + l.ItemHeight() + 1 - (l.VertSpacing() + 3));
    EXPECT_LT(rects[0].Bottom, rects[1].Top);
    rects.clear();
    l.Symbol().SetContinuous(true);
    c.Draw("legend_continuous");
    ASSERT_EQ(rects.size(), 3u);
    EXPECT_EQ(rects[0].Top, rowTop + 2);
    EXPECT_GE(rects[0].Bottom, rects[1].Top);
    EXPECT_GE(rects[1].Bottom, rects[2].Top);
    EXPECT_EQ(rects[2].Bottom, rowTop + 2 * l.ItemHeight() + l.ItemHeight() + 1 - (l.VertSpacing() + 3));
}

// The legend takes its room and its margin from the side it stands on,
// and none when ResizeChart is off (it is then drawn over the plot).
TEST(LegendRoom, MarginAndResizeChart) {
    LayoutChart c;
    c.Add("North", {{5, "a"}, {6, "b"}});
    c.Add("South", {{5, "a"}, {6, "b"}});
    TChartLegend& l = c.Legend();
    l.SetVisible(false);
    c.Draw();
    const TRect whole = c.chart.ChartRect();
    l.SetVisible(true);
    l.SetHorizMargin(25);
    c.Draw();
    EXPECT_EQ(c.chart.ChartRect().Right, l.Bounds().Left - 25);
    l.SetAlignment(laLeft);
    c.Draw();
    EXPECT_GE(c.chart.ChartRect().Left, l.Bounds().Right + 25);
    l.SetAlignment(laRight);
    l.SetResizeChart(false);
    c.Draw("legend_no_resize");
    EXPECT_EQ(c.chart.ChartRect().Right, whole.Right);
    EXPECT_LT(l.Bounds().Left, whole.Right);
}
