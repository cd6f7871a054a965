// Axis drawing as it reaches the canvas: which lines are drawn at which
// depth and in which order, in 2D and in 3D, and where the axis places its
// line, labels and title.
#include "chart/axis/ChartAxis.h"
#include "chart/canvas/PlotCanvas3D.h"
#include "chart/component/AxisPanel.h"
#include "chart/series/ChartSeries.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

using namespace cb::chart;

namespace {

// Records the axis-level lines it is asked for, in order, with the pen's
// colour.
class TLineLog : public TPlotCanvas3D {
public:
    struct Line {
        char kind;  // 'h' horizontal, 'v' vertical, 'd' along the depth, 't' text
        int a, b, c, z0, z1;
        TColor color;
        std::string text;
    };
    std::vector<Line>* log = nullptr;
    void DrawHorizontalLineAtDepth(int x0, int x1, int y, int z) override {
        add({'h', x0, x1, y, z, z, Pen().Color(), {}});
        ++FInside;
        TPlotCanvas3D::DrawHorizontalLineAtDepth(x0, x1, y, z);
        --FInside;
    }
    void DrawVerticalLineAtDepth(int x, int y0, int y1, int z) override {
        add({'v', x, y0, y1, z, z, Pen().Color(), {}});
        ++FInside;
        TPlotCanvas3D::DrawVerticalLineAtDepth(x, y0, y1, z);
        --FInside;
    }
    // Lines of the plane: depth 0.
    void DrawHorizontalLine(int x0, int x1, int y) override {
        if (!FInside) add({'h', x0, x1, y, 0, 0, Pen().Color(), {}});
        TPlotCanvas3D::DrawHorizontalLine(x0, x1, y);
    }
    void DrawVerticalLine(int x, int y0, int y1) override {
        if (!FInside) add({'v', x, y0, y1, 0, 0, Pen().Color(), {}});
        TPlotCanvas3D::DrawVerticalLine(x, y0, y1);
    }
    void DrawDepthLine(int x, int y, int z0, int z1) override {
        add({'d', x, y, 0, z0, z1, Pen().Color(), {}});
        TPlotCanvas3D::DrawDepthLine(x, y, z0, z1);
    }
    void OutputTextAtDepth(int x, int y, int z, const std::string& text) override {
        add({'t', x, y, 0, z, z, 0, text});
        TPlotCanvas3D::OutputTextAtDepth(x, y, z, text);
    }

private:
    int FInside = 0;
    void add(Line l) {
        if (log) log->push_back(std::move(l));
    }
};

constexpr TColor kAxis = 0x0000F0, kTicks = 0x00F000, kGrid = 0xF00000, kInner = 0x00F0F0, kMinor = 0xF000F0,
                 kMinorGrid = 0xF0F000;

// A chart whose axes are drawn with pens of their own colours; other axes
// and the series draw nothing of those colours.
struct Drawn {
    TAxisPanel chart;
    std::vector<TLineLog::Line> lines;
    explicit Drawn(bool view3D) {
        chart.resize(400, 300);
        chart.SetView3D(view3D);
        chart.SetBevelOuter(bvNone);
        auto canvas = std::make_unique<TLineLog>();
        canvas->log = &lines;
        chart.ReplaceCanvas(std::move(canvas));
        auto* s = chart.CreateSeries<TChartSeries>();
        for (int i = 0; i <= 4; ++i) s->AddPoint(i * 25, i * 25);
        for (TChartAxis* a : {&chart.BottomAxis(), &chart.LeftAxis()}) {
            a->SetManualRange(0, 100);
            a->SetIncrement(25);
        }
    }
    // Gives the axis its colours and a visible, solid pen of each kind.
    TChartAxis& Colour(TChartAxis& a) {
        a.AxisPen().SetColor(kAxis);
        a.Ticks().SetColor(kTicks);
        a.Grid().SetColor(kGrid);
        a.Grid().SetStyle(cb::gfx::psSolid);
        a.TicksInner().SetColor(kInner);
        a.SetTickInnerLength(3);
        a.MinorTicks().SetColor(kMinor);
        a.MinorGrid().SetColor(kMinorGrid);
        a.MinorGrid().SetVisible(true);
        return a;
    }
    std::vector<TLineLog::Line> Draw() {
        lines.clear();
        chart.DrawToBitmap(clWhite, chart.PanelRect());
        return lines;
    }
    // The kinds of pen in the order they first draw, each once.
    static std::vector<TColor> Order(const std::vector<TLineLog::Line>& lines) {
        std::vector<TColor> order;
        for (const auto& l : lines) {
            const bool ours = l.color == kAxis || l.color == kTicks || l.color == kGrid || l.color == kInner ||
                              l.color == kMinor || l.color == kMinorGrid;
            if (l.kind != 't' && ours && (order.empty() || order.back() != l.color)) order.push_back(l.color);
        }
        return order;
    }
};

TEST(AxisDrawOrder, LineTicksGridInnerMinorThenMinorGrid) {
    for (bool view3D : {false, true}) {
        Drawn d(view3D);
        d.Colour(d.chart.LeftAxis());
        const auto order = Drawn::Order(d.Draw());
        EXPECT_EQ(order, (std::vector<TColor>{kAxis, kTicks, kGrid, kInner, kMinor, kMinorGrid})) << view3D;
    }
}

// Grid lines of a horizontal axis in 3D: on the back wall (or the front
// plane), and with AxisBehind along the floor from the grid's ZPosition to
// the back: 0 for every axis but the top and right ones (100, none).
TEST(AxisDrawOrder, GridOnTheBackWallAndAlongTheFloor) {
    enum TWhich {
        whBottom,
        whTop,
        whCustomAbove
    };
    struct Row {
        const char* name;
        TWhich which;
        bool behind;
        int backDepthLines, depthLines;
    };
    const Row rows[] = {
        {"bottom behind", whBottom, true, 3, 3},  // the inner ticks 25, 50, 75
        {"top behind (grid ZPosition 100)", whTop, true, 3, 0},
        {"bottom in front", whBottom, false, 3, 0},
        {"custom axis on the top side (grid ZPosition 0)", whCustomAbove, true, 3, 3},
    };
    for (const Row& r : rows) {
        Drawn d(true);
        d.chart.SetAxisBehind(r.behind);
        auto* s = d.chart.SeriesList().Items().front();
        TChartAxis* axis = &d.chart.BottomAxis();
        if (r.which == whTop) {
            axis = &d.chart.TopAxis();
            s->SetHorizAxis(aTopAxis);
        } else if (r.which == whCustomAbove) {
            axis = d.chart.CustomAxes().Add();
            axis->SetHorizontal(true);
            axis->SetOtherSide(true);
            s->SetCustomHorizAxis(axis);
        }
        TChartAxis& a = *axis;
        a.SetManualRange(0, 100);
        a.SetIncrement(25);
        d.Colour(a);
        a.MinorGrid().SetVisible(false);
        const auto lines = d.Draw();
        const int w3 = d.chart.Width3D();
        ASSERT_GT(w3, 0);
        int back = 0, depth = 0;
        for (const auto& l : lines) {
            if (l.color != kGrid) continue;
            if (l.kind == 'v' && l.z0 == (r.behind ? w3 : 0)) ++back;
            if (l.kind == 'd') {
                ++depth;
                EXPECT_EQ(l.z0, 0) << r.name;
                EXPECT_EQ(l.z1, w3) << r.name;
            }
        }
        EXPECT_EQ(back, r.backDepthLines) << r.name;
        EXPECT_EQ(depth, r.depthLines) << r.name;
    }
}

TEST(AxisDrawOrder, GridHookRunsWithTheGridHidden) {
    Drawn d(false);
    TChartAxis& a = d.Colour(d.chart.LeftAxis());
    a.Grid().SetVisible(false);
    int hooked = 0;
    const auto connection = a.HookGrid([&](TChartAxis* axis) {
        EXPECT_EQ(axis, &a);
        ++hooked;
    });
    const auto lines = d.Draw();
    EXPECT_EQ(hooked, 1);
    for (const auto& l : lines) EXPECT_NE(l.color, kGrid);
}

TEST(AxisDrawOrder, DefaultGridColourDrawsGrey) {
    Drawn d(false);
    TChartAxis& a = d.chart.LeftAxis();
    a.Grid().SetColor(clDefault);
    a.Grid().SetStyle(cb::gfx::psSolid);
    int grey = 0;
    for (const auto& l : d.Draw())
        if (l.kind == 'h' && l.color == TColor(0x808080) && l.b - l.a > 100) ++grey;  // across the chart
    EXPECT_EQ(grey, 3);  // at 25, 50 and 75; none at the axis' ends
}

TEST(AxisDrawOrder, TitleIsWrittenBeforeTheLabels) {
    Drawn d(false);
    TChartAxis& a = d.chart.BottomAxis();
    a.Title().SetCaption("Time");
    std::vector<std::string> seen;
    a.OnDrawLabel = [&](TChartAxis*, int&, int&, int&, std::string& text, bool&) { seen.push_back(text); };
    d.Draw();
    ASSERT_GE(seen.size(), 2u);
    EXPECT_EQ(seen.front(), "Time");
    EXPECT_EQ(std::count(seen.begin(), seen.end(), "Time"), 1);
}

TEST(AxisDrawOrder, PlacedWithoutShrinkingTheRectangle) {
    Drawn d(false);
    TChartAxis& a = d.chart.BottomAxis();
    d.Draw();
    const TRect r{10, 20, 210, 220};
    TRect copy = r;
    a.PlaceInRect(copy, false);
    EXPECT_EQ(copy, r);
    const int line = r.Bottom;
    EXPECT_EQ(a.AxisLinePosition(), line);
    EXPECT_EQ(a.LabelsPosition(), line + a.LineAndTicksThickness());
    EXPECT_EQ(a.TitlePosition(), a.LabelsPosition() + a.LabelsThickness());
    // 25% of the rectangle's height moves the bottom axis up into the chart.
    a.SetPositionPercent(25);
    a.PlaceInRect(copy, false);
    EXPECT_EQ(a.AxisLinePosition(), line - 50);
    a.SetPositionUnits(apuPixels);
    EXPECT_EQ(a.ApplyPositionPercent(100, r), 75);
    TChartAxis& top = d.chart.TopAxis();
    top.SetPositionPercent(10);
    top.SetPositionUnits(apuPixels);
    EXPECT_EQ(top.ApplyPositionPercent(100, r), 110);  // OtherSide: down, into the chart
    TChartAxis& right = d.chart.RightAxis();
    right.SetPositionPercent(10);
    right.SetPositionUnits(apuPixels);
    EXPECT_EQ(right.ApplyPositionPercent(100, r), 90);
}

TEST(AxisDrawOrder, LineAndTicksThicknessByPens) {
    TAxisPanel chart;
    TChartAxis& a = chart.LeftAxis();
    EXPECT_EQ(a.LineAndTicksThickness(), 2 + 1 + 4);
    a.AxisPen().SetVisible(false);
    EXPECT_EQ(a.LineAndTicksThickness(), 4);
    a.Ticks().SetVisible(false);
    EXPECT_EQ(a.LineAndTicksThickness(), 2);  // the minor ticks' length
    a.MinorTicks().SetVisible(false);
    EXPECT_EQ(a.LineAndTicksThickness(), 0);
}

TEST(AxisDrawOrder, DepthAxisPlacesItsTitleAtTheRectangleSide) {
    TAxisPanel chart;
    for (TChartAxis* a :
         {static_cast<TChartAxis*>(&chart.DepthAxis()), static_cast<TChartAxis*>(&chart.DepthTopAxis())}) {
        a->Title().SetCaption("Series");
        TRect r{10, 20, 210, 220};
        a->PlaceInRect(r, true);
        // The title takes no room; the labels' band (none without series)
        // and the line and ticks (2 + 1 + 4) are taken from the axis' side.
        EXPECT_EQ(r, (a->OtherSide() ? TRect{10, 20, 203, 220} : TRect{17, 20, 210, 220}));
        EXPECT_EQ(a->TitlePosition(), a->OtherSide() ? 210 : 10);
        EXPECT_EQ(a->DepthLabelAlign(), a->OtherSide() ? cb::gfx::TA_LEFT : cb::gfx::TA_RIGHT);
    }
}

// Where each label is anchored and aligned, by side and angle, for
// one-line labels: the anchor the label handler is handed, against the
// label's pixel P along the axis and the label position L across it.
TEST(AxisDrawOrder, LabelAnchorsByAngleAndSide) {
    using cb::gfx::TA_BOTTOM;
    using cb::gfx::TA_CENTER;
    using cb::gfx::TA_LEFT;
    using cb::gfx::TA_RIGHT;
    enum TSide {
        sdBottom,
        sdTop,
        sdLeft,
        sdRight
    };
    struct Row {
        TSide side;
        int angle;
        unsigned align;
        // anchor = (along, across) offsets in units: h font height, q half
        // of it, w45 the sloped width of the text, wj the width of "Wj"
        int alongH, alongQ, acrossH, acrossQ;
        int w45, wj;  // -1, 0 or 1 times those widths, along and across alike
    };
    const Row rows[] = {
        {sdBottom, 0, TA_CENTER, 0, 0, -1, 0, 0, 0},
        {sdTop, 0, TA_CENTER | TA_BOTTOM, 0, 0, -1, 0, 0, 0},
        {sdBottom, 90, TA_RIGHT, -1, -1, 0, 0, 0, 0},
        {sdTop, 90, TA_LEFT, -1, -1, 0, 0, 0, 0},
        {sdBottom, 180, TA_CENTER | TA_BOTTOM, 0, 0, 1, 0, 0, 0},
        {sdTop, 180, TA_CENTER, 0, 0, 1, 0, 0, 0},
        {sdBottom, 270, TA_LEFT, 1, 1, 0, 0, 0, 0},
        {sdTop, 270, TA_RIGHT, 1, 1, 0, 0, 0, 0},
        {sdBottom, 45, TA_LEFT, 0, 0, 0, 0, 1, 0},
        {sdTop, 45, TA_LEFT, 0, 0, 0, 0, 0, 1},
        {sdBottom, 30, TA_LEFT, 0, 0, 0, 0, 0, 0},
        {sdLeft, 0, TA_RIGHT, -1, -1, 0, 0, 0, 0},
        {sdRight, 0, TA_LEFT, -1, -1, 0, 0, 0, 0},
        {sdLeft, 90, TA_CENTER | TA_BOTTOM, 0, 0, -1, 0, 0, 0},
        {sdRight, 90, TA_CENTER, 0, 0, -1, 0, 0, 0},
        {sdLeft, 180, TA_LEFT, 1, 1, 0, 0, 0, 0},
        {sdRight, 180, TA_RIGHT, 1, 1, 0, 0, 0, 0},
        {sdLeft, 270, TA_CENTER, 0, 0, 1, 0, 0, 0},
        {sdRight, 270, TA_CENTER | TA_BOTTOM, 0, 0, 1, 0, 0, 0},
        {sdLeft, 30, TA_LEFT, 0, 0, 0, 0, 0, 0},
    };
    for (const Row& r : rows) {
        Drawn d(false);
        TChartAxis* axes[] = {&d.chart.BottomAxis(), &d.chart.TopAxis(), &d.chart.LeftAxis(), &d.chart.RightAxis()};
        TChartAxis& a = *axes[r.side];
        auto* s = d.chart.SeriesList().Items().front();
        if (r.side == sdTop) s->SetHorizAxis(aTopAxis);
        if (r.side == sdRight) s->SetVertAxis(aRightAxis);
        a.SetManualRange(0, 100);
        a.SetIncrement(25);
        a.SetLabelsAngle(r.angle);
        struct Seen {
            int x, y;
            unsigned align;
            std::string text;
        };
        std::vector<Seen> seen;
        TCanvas3D* c = nullptr;
        a.OnDrawLabel = [&](TChartAxis*, int& x, int& y, int&, std::string& text, bool&) {
            c = d.chart.Canvas();
            seen.push_back({x, y, c->GetTextAlignment(), text});
        };
        d.Draw();
        const std::string what = std::to_string(r.side) + " at " + std::to_string(r.angle);
        ASSERT_FALSE(seen.empty()) << what;
        c->AssignFont(a.LabelsFont());
        const int h = c->FontHeight(), q = h / 2;
        for (const Seen& v : seen) {
            const auto& list = a.LabelList();
            const auto label =
                std::find_if(list.begin(), list.end(), [&](const TAxisLabel& l) { return l.Text == v.text; });
            ASSERT_NE(label, list.end()) << what << " " << v.text;
            const int w45 = Round(c->TextWidth(v.text) * std::sin(45 * kPiDiv180)), wj = c->TextWidth("Wj");
            const int along = label->Pixel + r.alongH * h + r.alongQ * q - r.w45 * w45 - r.wj * wj;
            const int across = a.LabelsPosition() + r.acrossH * h + r.acrossQ * q + r.w45 * w45 - r.wj * wj;
            EXPECT_EQ(v.align, r.align) << what;
            EXPECT_EQ(a.Horizontal() ? v.x : v.y, along) << what << " " << v.text;
            EXPECT_EQ(a.Horizontal() ? v.y : v.x, across) << what << " " << v.text;
        }
    }
}

TEST(AxisDrawOrder, FixedTitleBandTakesItsSize) {
    TAxisPanel chart;
    TChartAxis& a = chart.BottomAxis();
    a.Title().SetCaption("Time");
    a.SetLabels(false);
    a.SetTitleSize(40);
    TRect r{0, 0, 200, 200};
    a.PlaceInRect(r, true);
    EXPECT_EQ(r.Bottom, 200 - 40 - a.LineAndTicksThickness());
    EXPECT_EQ(a.TitlePosition(), 160);
}

// The depth axes write their title halfway down the depth and their labels
// at the depth of each series slot, beside the chart's bottom (DepthAxis)
// or top (DepthTopAxis) edge.
TEST(AxisDrawOrder, DepthAxisTitleAndLabels) {
    for (bool orthogonal : {true, false}) {
        for (bool top : {false, true}) {
            Drawn d(true);
            d.chart.View3DOptions().SetOrthogonal(orthogonal);
            d.chart.SeriesList().Items().front()->SetTitle("Sales");
            TChartAxis& a = top ? static_cast<TChartAxis&>(d.chart.DepthTopAxis()) : d.chart.DepthAxis();
            a.SetVisible(true);
            a.Title().SetCaption("Depth");
            const auto lines = d.Draw();
            TCanvas3D& c = *d.chart.Canvas();
            const std::string what = std::string(top ? "top" : "bottom") + (orthogonal ? " orthogonal" : "");
            const TRect& r = d.chart.ChartRect();
            const int y = top ? r.Top : r.Bottom;
            bool title = false, label = false;
            for (const auto& l : lines) {
                if (l.kind != 't') continue;
                if (l.text == "Depth") {
                    title = true;
                    EXPECT_EQ(l.a, a.TitlePosition()) << what;
                    EXPECT_EQ(l.b, y) << what;
                    EXPECT_EQ(l.z0, d.chart.Width3D() / 2) << what;
                }
                if (l.text == "Sales") {
                    label = true;
                    ASSERT_FALSE(a.LabelList().empty()) << what;
                    c.AssignFont(a.LabelsFont());
                    const int x = a.OtherSide() ? a.LabelsPosition() : a.LabelsPosition() - c.TextWidth("W") / 2 - 2;
                    EXPECT_EQ(l.a, x) << what;
                    EXPECT_EQ(l.b, y) << what;
                    const int shift = orthogonal ? c.FontHeight() / 2 : 0;
                    EXPECT_EQ(l.z0, a.LabelList().front().Pixel + shift) << what;
                }
            }
            EXPECT_TRUE(title) << what;
            EXPECT_TRUE(label) << what;
        }
    }
}

// The exponent form, for text aligned right (left axis) and left (right
// axis): the mantissa at the anchor or before the exponent, the exponent in
// a quarter smaller font, raised, and no "E".
TEST(AxisDrawOrder, ExponentWrittenRaisedBesideTheMantissa) {
    for (bool right : {false, true}) {
        Drawn d(false);
        TChartAxis& a = right ? d.chart.RightAxis() : d.chart.LeftAxis();
        if (right) d.chart.SeriesList().Items().front()->SetVertAxis(aRightAxis);
        a.SetManualRange(1000, 2000);
        a.SetIncrement(500);
        a.SetAxisValuesFormat("0.0E+00");
        a.SetLabelsExponent(true);
        int x = 0, y = 0;
        a.OnDrawLabel = [&](TChartAxis*, int& lx, int& ly, int&, std::string& text, bool&) {
            if (text == "1.5E+03") x = lx, y = ly;
        };
        const auto lines = d.Draw();
        TCanvas3D& c = *d.chart.Canvas();
        c.AssignFont(a.LabelsFont());
        const int size = a.LabelsFont().Size(), h = c.FontHeight();
        const int mantissaWidth = c.TextWidth("1.5");
        c.Font().SetSize(size - size / 4);
        const int exponentWidth = c.TextWidth("+03");
        const int base = y + h;  // one line down from the anchor
        std::vector<TLineLog::Line> texts;
        for (const auto& l : lines)
            if (l.kind == 't' && std::abs(l.b - base) < h &&
                (l.text == "1.5" || l.text == "+03" || l.text.find('E') != std::string::npos))
                texts.push_back(l);
        ASSERT_EQ(texts.size(), 2u) << right;
        const auto& mantissa = texts[right ? 0 : 1];
        const auto& exponent = texts[right ? 1 : 0];
        EXPECT_EQ(mantissa.text, "1.5");
        EXPECT_EQ(exponent.text, "+03");
        EXPECT_EQ(mantissa.b, base) << right;
        EXPECT_EQ(exponent.b, base - (h - 1) / 2 + 2) << right;
        if (right) {
            EXPECT_EQ(mantissa.a, x);
            EXPECT_EQ(exponent.a, x + mantissaWidth + 1);
        } else {
            EXPECT_EQ(exponent.a, x);
            EXPECT_EQ(mantissa.a, x - (exponentWidth + 1));
        }
    }
}

}  // namespace
