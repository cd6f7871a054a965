// Axis labels of the mark style: the marks' own texts, given room as wide
// as the widest of them, on a chart of 600 x 400.
#include "chart/axis/ChartAxis.h"
#include "chart/component/Chart.h"
#include "chart/series/bar/BarSeries.h"

#include "platform/gfx/Bitmap.h"

#include <QImage>
#include <gtest/gtest.h>

#include <cstdlib>
#include <set>
#include <string>

using namespace cb::chart;

namespace {

const char* const kNames[] = {"Northern Territories", "Cape", "Lowlands"};

// Horizontal bars whose left axis shows the marks (or the point labels).
struct MarkChart {
    TChart chart;
    TBarSeries* bars;
    MarkChart(TAxisLabelStyle style, bool marksShown, TSeriesMarksStyle marks = smsLabel) {
        chart.resize(600, 400);
        bars = chart.CreateSeries<TBarSeries>();
        bars->SetOrientation(boHorizontal);
        bars->Marks().SetVisible(marksShown);
        bars->Marks().SetStyle(marks);
        double v = 10;
        for (const char* name : kNames) bars->AddValue(v += 10, name);
        chart.LeftAxis().SetLabelStyle(style);
        auto b = chart.DrawToBitmap(clWhite, chart.PanelRect());
        if (std::getenv("CB_SAVE_PICTURES"))
            b->Image().save(QString("/tmp/axis_marks_%1_%2.png").arg(int(style)).arg(marksShown));
    }
    std::set<std::string> Texts() {
        std::set<std::string> t;
        for (const TAxisLabel& l : chart.LeftAxis().LabelList()) t.insert(l.Text);
        return t;
    }
};

// The labels are the marks' texts (they were the values, "20 30 40"), and
// the axis takes the room of the widest, as the same texts as point labels
// take: the chart rectangle starts past them, shown marks or not.
TEST(AxisMarkLabels, MarkTextsWithTheirRoom) {
    MarkChart text(talText, false);
    const int room = text.chart.ChartRect().Left;
    ASSERT_GT(room, 60);  // "Northern Territories" is wide
    for (bool shown : {true, false}) {
        MarkChart marks(talMark, shown);
        EXPECT_EQ(marks.Texts(), (std::set<std::string>(std::begin(kNames), std::end(kNames)))) << shown;
        EXPECT_EQ(marks.chart.ChartRect().Left, room) << shown;
    }
    // Another mark style: each label as its mark reads.
    MarkChart both(talMark, true, smsLabelValue);
    EXPECT_EQ(both.Texts(), (std::set<std::string>{"Northern Territories 20", "Cape 30", "Lowlands 40"}));
    EXPECT_GT(both.chart.ChartRect().Left, room);
}

// The widest mark of the chart's active series, measured on the marks it
// shows (what a pie keeps room for); none shown measures 0.
TEST(AxisMarkLabels, WidestMarkOfSeries) {
    MarkChart shown(talMark, true);
    const int widest = shown.chart.WidestMarkOfSeries();
    EXPECT_GT(widest, 0);
    EXPECT_EQ(widest, shown.bars->WidestMarkText());
    shown.bars->SetActive(false);
    EXPECT_EQ(shown.chart.WidestMarkOfSeries(), 0);
    MarkChart hidden(talMark, false);
    EXPECT_EQ(hidden.chart.WidestMarkOfSeries(), 0);
}

}  // namespace
