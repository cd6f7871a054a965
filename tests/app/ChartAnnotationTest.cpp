// The chart view's note holds its tool without owning it: the chart's tool
// list may free the tool first (an editor deletes it), and the note may go
// first while the chart draws on with the tool.
#include "app/ui/views/ChartAnnotation.h"
#include "chart/component/Chart.h"
#include "chart/series/bar/BarSeries.h"
#include "chart/tools/PlotCustomTool.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

using namespace cb::app;
using namespace cb::chart;

namespace {

struct NoteChart {
    TChart chart;
    TBarSeries* series;
    NoteChart() {
        chart.resize(400, 300);
        chart.SetView3D(false);
        series = chart.CreateSeries<TBarSeries>();
        for (int i = 0; i < 4; ++i) series->AddValue(10 + 5 * i, "P" + std::to_string(i));
        Draw();
    }
    void Draw() { chart.DrawToBitmap(clWhite, chart.PanelRect()); }
    void PointAt(TChartAnnotation& note, int i) { note.PlaceNear(series->ScreenX(i) + 2, series->ScreenY(i) - 2); }
};

}  // namespace

TEST(ChartAnnotation, TheToolFreedFirstLeavesTheNoteSilent) {
    NoteChart c;
    TChartAnnotation note(c.chart);
    note.SetActive(true);
    c.PointAt(note, 1);
    c.Draw();
    ASSERT_TRUE(note.Shown());
    EXPECT_EQ(note.Text(), c.series->BuildMarkText(1));
    ASSERT_EQ(c.chart.Tools().Count(), 1);
    delete c.chart.Tools()[0];
    EXPECT_EQ(c.chart.Tools().Count(), 0);
    EXPECT_EQ(note.Text(), "");
    note.SetActive(false);
    note.SetActive(true);
    c.PointAt(note, 2);
    c.Draw();
    EXPECT_FALSE(note.Shown());
}

TEST(ChartAnnotation, TheNoteGoneFirstLeavesTheToolToTheChart) {
    NoteChart c;
    auto note = std::make_unique<TChartAnnotation>(c.chart);
    note->SetActive(true);
    c.PointAt(*note, 1);
    c.Draw();
    ASSERT_TRUE(note->Shown());
    note.reset();
    ASSERT_EQ(c.chart.Tools().Count(), 1);
    c.Draw();  // the tool draws without its note
    c.chart.Tools().Clear();
    c.Draw();
}
