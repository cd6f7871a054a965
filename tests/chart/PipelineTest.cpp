/*
 * Drives an axis panel through whole draws and checks the order of its draw stages, how it lays
 * out axes and scales series, its 3D depth sizes, its paging and how it keeps its lists of series
 * and tools. Recorder joins a panel, a recording tool and four event handlers that all append to
 * one log, so a single draw gives the whole sequence of stages, handler calls and drawn points to
 * compare. The 3D size test must call NormalizeChartRect, ComputeZOrder and Compute3DSizes in that
 * order before it reads the sizes.
 */
#include "chart/component/AxisPanel.h"
#include "chart/component/Chart.h"
#include "chart/core/PlotExceptions.h"

#include "platform/gfx/Bitmap.h"

#include <QImage>

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

using namespace cb::chart;

namespace {

// Writes every stage and event it hears into one shared log.
struct RecordingTool : TPlotCustomTool {
    // Points at the Recorder's log, so the tool's entries and the handlers' entries land in one
    // vector in the order they happen.
    std::vector<std::string>* log;
    explicit RecordingTool(std::vector<std::string>* l) : log(l) {}
    // The stage code is written as its integer, which is why the expected logs hold entries such
    // as "tool 2".
    void HandleChartStage(TChartStage code) override { log->push_back("tool " + std::to_string(code)); }
};

struct RecordingSeries : TChartSeries {
    std::vector<std::string>* log = nullptr;
    // The log stays null until Recorder::Add sets it, so such a series drawn before then records
    // nothing.
    void DrawPoint(int index) override {
        if (log) log->push_back(Title() + " point " + std::to_string(index));
    }
};

struct AxislessSeries : TChartSeries {
    // A series that reports using no axes, for the axis-visibility and free-by-type tests.
    bool UsesAxes() const override { return false; }
};

struct Recorder {
    TAxisPanel chart;
    std::vector<std::string> log;
    Recorder() {
        // This is the panel's first tool, index 0, which the inactive-tools test switches off.
        chart.Tools().AddTool(new RecordingTool(&log));
        chart.OnBeforeDrawChart = [this](TCustomAxisPanel*) { log.push_back("before chart"); };
        chart.OnBeforeDrawAxes = [this](TCustomAxisPanel*) { log.push_back("before axes"); };
        chart.OnBeforeDrawSeries = [this](TCustomAxisPanel*) { log.push_back("before series"); };
        chart.OnAfterDraw = [this](TCustomAxisPanel*) { log.push_back("after draw"); };
    }
    RecordingSeries* Add(const std::string& title, int points) {
        auto* s = chart.CreateSeries<RecordingSeries>();
        s->SetTitle(title);
        s->log = &log;
        // Values 0 to points-1, one DrawPoint call per point when drawn.
        for (int i = 0; i < points; ++i) s->AddValue(i);
        return s;
    }
    void Draw() { chart.DrawToBitmap(clWhite, chart.PanelRect()); }
};

// With the axes behind, stage 3 and "before axes" come before the series; otherwise they follow
// the series, after stage 4 and before stage 0. Stages 2, 0 and 6 keep their places in both runs.
TEST(Pipeline, StageOrder) {
    struct Case {
        bool axisBehind;
        std::vector<std::string> expected;
    };
    const Case cases[] = {
        {true,
         {"tool 2", "before chart", "tool 3", "before axes", "tool 1", "before series", "A point 0", "A point 1",
          "tool 4", "tool 0", "tool 6", "after draw"}},
        {false,
         {"tool 2", "before chart", "tool 1", "before series", "A point 0", "A point 1", "tool 4", "tool 3",
          "before axes", "tool 0", "tool 6", "after draw"}},
    };
    for (const Case& c : cases) {
        Recorder r;
        r.chart.SetView3D(false);
        r.chart.SetAxisBehind(c.axisBehind);
        r.Add("A", 2);
        r.Draw();
        EXPECT_EQ(r.log, c.expected) << c.axisBehind;
        // The draw leaves automatic repainting switched on.
        EXPECT_TRUE(r.chart.AutoRepaint());
    }
}

// With its only tool off, no "tool" entries appear, the inactive series B draws no point, and the
// panel's handlers still fire.
TEST(Pipeline, InactiveToolsAndSeriesAreSkipped) {
    Recorder r;
    r.chart.SetView3D(false);
    r.Add("A", 1);
    r.Add("B", 1)->SetActive(false);
    r.chart.Tools()[0]->SetActive(false);
    r.Draw();
    EXPECT_EQ(r.log,
              (std::vector<std::string>{"before chart", "before axes", "before series", "A point 0", "after draw"}));
}

// In an orthogonal 3D view A, first in the list, is drawn before B.
TEST(Pipeline, ThreeDDrawsTheBackSeriesFirst) {
    Recorder r;
    r.chart.View3DOptions().SetOrthogonal(true);
    r.Add("A", 1);
    r.Add("B", 1);
    r.Draw();
    std::vector<std::string> points;
    for (const std::string& s : r.log)
        if (s.find("point") != std::string::npos) points.push_back(s);
    EXPECT_EQ(points, (std::vector<std::string>{"A point 0", "B point 0"}));
}

// With no active series the left axis shows; the depth axis starts hidden; an ordinary series
// shows the bottom axis but not the top one.
TEST(Pipeline, AxesShownBySeries) {
    TAxisPanel chart;
    EXPECT_TRUE(chart.IsAxisShown(&chart.LeftAxis()));    // no active series
    EXPECT_FALSE(chart.IsAxisShown(&chart.DepthAxis()));  // invisible by default
    auto* line = chart.CreateSeries<TChartSeries>();
    EXPECT_TRUE(chart.IsAxisShown(&chart.BottomAxis()));
    EXPECT_FALSE(chart.IsAxisShown(&chart.TopAxis()));
    line->SetActive(false);
    // Once the only active series uses no axes, neither bottom nor left axis shows.
    chart.CreateSeries<AxislessSeries>();
    EXPECT_FALSE(chart.IsAxisShown(&chart.BottomAxis()));
    EXPECT_FALSE(chart.IsAxisShown(&chart.LeftAxis()));
    // Switching the axes off hides them even though the ordinary series is active again.
    chart.SetAxisVisible(false);
    line->SetActive(true);
    EXPECT_FALSE(chart.IsAxisShown(&chart.BottomAxis()));
}

// Points 10, 30, 20 sit at x indices 0 to 2, so index 0 maps to the rect's left edge and index 2
// to its right; 30, the highest, maps to the top and 10 to the bottom.
TEST(Pipeline, LayoutPlacesAxesAndScalesSeries) {
    TAxisPanel chart;
    chart.SetView3D(false);
    auto* s = chart.CreateSeries<TChartSeries>();
    for (double v : {10.0, 30.0, 20.0}) s->AddValue(v);
    chart.DrawToBitmap(clWhite, chart.PanelRect());
    const TRect& r = chart.ChartRect();
    TChartAxis& left = chart.LeftAxis();
    TChartAxis& bottom = chart.BottomAxis();
    EXPECT_EQ(bottom.StartPixel(), r.Left);
    EXPECT_EQ(bottom.EndPixel(), r.Right);
    EXPECT_EQ(left.StartPixel(), r.Top);
    EXPECT_EQ(s->ScreenX(0), r.Left);
    EXPECT_EQ(s->ScreenX(2), r.Right);
    EXPECT_EQ(s->ScreenY(1), r.Top);     // highest value at the top
    EXPECT_EQ(s->ScreenY(0), r.Bottom);  // lowest at the bottom
    EXPECT_GT(r.Left, 12);               // room for the left axis labels
    EXPECT_FALSE(left.LabelList().empty());
    EXPECT_EQ(s->FirstVisible(), 0);
    EXPECT_EQ(s->LastVisible(), 2);
}

// Two series in a 45 degree orthogonal view on a 400 by 200 rect: each takes 6 pixels of depth and
// the 3D width is their sum, 12.
TEST(Pipeline, ThreeDSizes) {
    TAxisPanel chart;
    chart.View3DOptions().SetOrthogonal(true);
    chart.View3DOptions().SetOrthoAngle(45);
    chart.CreateSeries<TChartSeries>();
    chart.CreateSeries<TChartSeries>();
    chart.SetChartRect({0, 0, 400, 200});
    chart.NormalizeChartRect();
    chart.ComputeZOrder();
    chart.Compute3DSizes();
    EXPECT_EQ(chart.DepthPerSeries(), 6);
    EXPECT_EQ(chart.Width3D(), 12);
    // The 3D percent accepts 1 to 100; 0 and 101 throw.
    for (int bad : {0, 101}) EXPECT_THROW(chart.SetChart3DPercent(bad), cb::rtl::Exception);
    chart.SetChart3DPercent(1);
    chart.SetChart3DPercent(100);
    EXPECT_EQ(chart.Chart3DPercent(), 100);
}

// Turned so that its front plane faces away (seen from behind), a chart
// still draws its bottom axis: in the walls' pass when it draws 3D walls,
// else with the other axes.
TEST(Pipeline, BottomAxisSeenFromBehindIsDrawn) {
    // The count below matches only pixels of exactly this colour, so it measures the bottom axis
    // pen alone.
    constexpr TColor kAxis = 0x0000F0;
    struct Row {
        const char* name;
        bool component, walls;
    };
    const Row rows[] = {
        {"chart with 3D walls", true, true}, {"chart without 3D walls", true, false}, {"axis panel", false, true}};
    for (const Row& r : rows)
        for (int rotation : {345, 180}) {
            SCOPED_TRACE(testing::Message() << r.name << ", rotation " << rotation);
            std::unique_ptr<TAxisPanel> chart;
            if (r.component)
                chart = std::make_unique<TChart>();
            else
                chart = std::make_unique<TAxisPanel>();
            chart->resize(400, 300);
            chart->SetView3DWalls(r.walls);
            TView3DOptions& view = chart->View3DOptions();
            view.SetOrthogonal(false);
            view.SetPerspective(0);
            view.SetElevation(345);
            view.SetRotation(rotation);
            auto* s = chart->CreateSeries<TChartSeries>();
            for (int i = 0; i <= 4; ++i) s->AddPoint(i * 25, i * 25);
            chart->BottomAxis().AxisPen().SetColor(kAxis);
            auto bitmap = chart->DrawToBitmap(clWhite, chart->PanelRect());
            // The painter is released before the image's pixels are read.
            bitmap->Canvas().ReleasePainter();
            const QImage& image = bitmap->Image();
            int n = 0;
            for (int y = 0; y < image.height(); ++y)
                for (int x = 0; x < image.width(); ++x) {
                    const QRgb p = image.pixel(x, y);
                    // Rebuilt with cb::gfx::RGB so the pixel compares in the same colour layout as
                    // kAxis.
                    n += cb::gfx::RGB(qRed(p), qGreen(p), qBlue(p)) == kAxis;
                }
            EXPECT_GT(n, 100);
        }
}

// 25 points at 10 per page make 3 pages; asking for page 5 lands on page 3 and fires the
// page-change handler once.
TEST(Pipeline, Paging) {
    TAxisPanel chart;
    auto* s = chart.CreateSeries<TChartSeries>();
    for (int i = 0; i < 25; ++i) s->AddValue(i * 2);
    EXPECT_EQ(chart.NumPages(), 1);
    int changes = 0;
    chart.OnPageChange = [&](TCustomAxisPanel*) { ++changes; };
    chart.SetMaxPointsPerPage(10);
    EXPECT_EQ(chart.NumPages(), 3);
    chart.SetPage(5);
    EXPECT_EQ(chart.Page(), 3);
    EXPECT_EQ(changes, 1);

    struct Case {
        bool scaleLast;
        int page;
        double lo, hi;
    };
    // With ScaleLastPage the last page spans only its 5 points, 20 to 24; without it the axis
    // reaches 28; full pages span 10 indices, such as 10 to 19.
    const Case cases[] = {{true, 1, 0, 9}, {true, 3, 20, 24}, {false, 3, 20, 28}, {false, 2, 10, 19}};
    for (const Case& c : cases) {
        chart.SetScaleLastPage(c.scaleLast);
        chart.SetPage(c.page);
        chart.BottomAxis().RefreshRange();
        EXPECT_EQ(chart.BottomAxis().WorkingMinimum(), c.lo) << c.page;
        EXPECT_EQ(chart.BottomAxis().WorkingMaximum(), c.hi) << c.page;
    }
    // A negative page size throws and keeps 10.
    EXPECT_THROW(chart.SetMaxPointsPerPage(-1), ChartException);
    EXPECT_EQ(chart.MaxPointsPerPage(), 10);
    // At 20 per page, 25 points fill only 2 pages, so the current page drops from 3 to 2.
    chart.SetMaxPointsPerPage(20);  // page 3 no longer exists
    EXPECT_EQ(chart.Page(), 2);
    // Zero turns paging off: one page.
    chart.SetMaxPointsPerPage(0);
    EXPECT_EQ(chart.NumPages(), 1);
}

TEST(Pipeline, FreeSeriesOfType) {
    TAxisPanel chart;
    auto* a = chart.CreateSeries<TChartSeries>();
    chart.CreateSeries<AxislessSeries>();
    auto* c = chart.CreateSeries<TChartSeries>();
    // Only the AxislessSeries goes; the other two keep their order.
    chart.FreeSeriesOfType<AxislessSeries>();
    ASSERT_EQ(chart.NumberOfSeries(), 2);
    EXPECT_EQ(chart.SeriesAt(0), a);
    EXPECT_EQ(chart.SeriesAt(1), c);
    chart.ExchangeSeriesAt(0, 1);
    EXPECT_EQ(chart.SeriesAt(0), c);
    EXPECT_TRUE(chart.SeriesList().EverySeriesActive());
    a->SetActive(false);
    EXPECT_FALSE(chart.SeriesList().EverySeriesActive());
    // With no type given every series is freed, and an empty list counts as every series active.
    chart.FreeSeriesOfClass();
    EXPECT_EQ(chart.NumberOfSeries(), 0);
    EXPECT_TRUE(chart.SeriesList().EverySeriesActive());
}

TEST(Pipeline, ToolsAndTheirReferences) {
    TAxisPanel chart;
    auto* series = chart.CreateSeries<TChartSeries>();
    series->SetHorizAxis(aTopAxis);
    auto* seriesTool = new TPlotCustomToolSeries;
    chart.Tools().AddTool(seriesTool);
    seriesTool->SetSeries(series);
    EXPECT_EQ(seriesTool->HorizontalAxis(), &chart.TopAxis());
    // Deleting the series clears the tool's reference, and its axes fall back to bottom and left.
    delete series;
    EXPECT_EQ(seriesTool->Series(), nullptr);
    EXPECT_EQ(seriesTool->HorizontalAxis(), &chart.BottomAxis());
    EXPECT_EQ(seriesTool->VerticalAxis(), &chart.LeftAxis());

    auto* axisTool = new TPlotCustomToolAxis;
    // Setting the axis also joins the tool to the axis's chart, making the panel's second tool.
    axisTool->SetAxis(&chart.LeftAxis());
    EXPECT_EQ(axisTool->ParentChart(), &chart);
    EXPECT_EQ(chart.Tools().Count(), 2);
    EXPECT_EQ(axisTool->WriteAxisID(), 2);
    TChartAxis* custom = chart.CustomAxes().Add();
    // ID 6 resolves to the custom axis just added; deleting that axis clears the tool's reference.
    axisTool->ReadAxisID(6);
    EXPECT_EQ(axisTool->Axis(), custom);
    chart.CustomAxes().Delete(0);
    EXPECT_EQ(axisTool->Axis(), nullptr);

    // Detaching removes the tool from the list, so the test deletes it itself.
    seriesTool->SetParentChart(nullptr);
    EXPECT_EQ(chart.Tools().Count(), 1);
    delete seriesTool;
    chart.Tools().Clear();
    EXPECT_EQ(chart.Tools().Count(), 0);
}

}  // namespace
