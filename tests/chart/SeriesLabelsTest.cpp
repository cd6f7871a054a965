// The labels of a series' points as a caller writes them through Labels():
// padding, empty texts, indexes at the ends of their range, and writes made
// while a paint draws points of its own (a pie's other slice, an
// animation's values).
#include "chart/component/Chart.h"
#include "chart/series/SeriesContent.h"
#include "chart/series/line/LineSeries.h"
#include "chart/series/pie/PieSeries.h"

#include "platform/gfx/Bitmap.h"

#include <gtest/gtest.h>

#include <climits>
#include <functional>
#include <memory>
#include <string>

using namespace cb::chart;

namespace {

void Draw(TChart& chart) {
    auto b = chart.DrawToBitmap(clWhite, chart.PanelRect());
    b->Canvas().ReleasePainter();
}

}  // namespace

TEST(SeriesLabels, PaddingEmptyTextsAndEndsOfTheIndex) {
    TChart chart;
    chart.resize(600, 400);
    auto* s = chart.CreateSeries<TLineSeries>();
    for (int i = 0; i < 12; ++i) s->AddValue(i);
    TLabelsList& labels = s->Labels();
    EXPECT_TRUE(labels.Empty());
    labels.SetLabelText(10, "ten");
    EXPECT_EQ(labels.Count(), 11);
    for (int i = 3; i < 10; ++i) EXPECT_EQ(labels.LabelAt(i), "") << i;
    EXPECT_EQ(labels.LabelAt(20), "");
    // A point the series does not have gets no label.
    labels.SetLabelText(12, "past");
    EXPECT_EQ(labels.Count(), 11);
    // An empty text empties a slot that exists and pads nothing.
    labels.SetLabelText(10, "");
    EXPECT_EQ(labels.LabelAt(10), "");
    labels.SetLabelText(50, "");
    EXPECT_EQ(labels.Count(), 11);
    // Indexes no point can have are refused, not allocated for.
    for (int index : {INT_MIN, -1, INT_MAX, INT_MAX - 1, 1 << 30}) {
        labels.SetLabelText(index, "x");
        labels.InsertText(index, "x");
        labels.Exchange(index, 0);
        labels.RemoveAt(index, INT_MAX);
        EXPECT_EQ(labels.Count(), 11) << index;
        EXPECT_EQ(labels.LabelAt(index), "") << index;
    }
    labels.RemoveAt(0, INT_MAX);
    EXPECT_TRUE(labels.Empty());
    // An empty text into an empty list gives no point a label.
    labels.InsertText(0, "");
    EXPECT_TRUE(labels.Empty());
    EXPECT_FALSE(SeriesHasLabels(*s));
    s->AddValue(7, "");
    EXPECT_TRUE(labels.Empty());
    // Drawn with a label of 300 characters and none at all.
    labels.SetLabelText(1, std::string(300, 'w'));
    s->Marks().SetVisible(true);
    Draw(chart);
    EXPECT_EQ(s->PointLabel(1), std::string(300, 'w'));
}

// Copying takes the other list's texts slot by slot, empty slots included,
// and only at points the receiving series has; a list copied onto itself
// keeps its texts.
TEST(SeriesLabels, CopyLabelsSlotBySlot) {
    TChart chart;
    auto* from = chart.CreateSeries<TLineSeries>();
    auto* to = chart.CreateSeries<TLineSeries>();
    for (int i = 0; i < 5; ++i) from->AddValue(i);
    for (int i = 0; i < 3; ++i) to->AddValue(i, "old");
    from->Labels().SetLabelText(1, "one");
    from->Labels().SetLabelText(4, "four");
    to->Labels().CopyLabels(from->Labels());
    EXPECT_EQ(to->Labels().LabelAt(0), "");
    EXPECT_EQ(to->Labels().LabelAt(1), "one");
    EXPECT_EQ(to->Labels().LabelAt(2), "");
    EXPECT_EQ(to->Labels().Count(), 3);  // point 4 is not one of its points
    to->Labels().CopyLabels(to->Labels());
    EXPECT_EQ(to->Labels().LabelAt(1), "one");
    to->Labels().CopyLabels(TLabelsList());
    EXPECT_TRUE(to->Labels().Empty());
}

// Writes through Labels() made while a paint draws its own points reach the
// labels the series holds, whichever way the paint came to draw them.
TEST(SeriesLabels, WritesDuringAPaintAreKept) {
    struct Case {
        const char* name;
        std::function<TChartSeries*(TChart&)> make;
    };
    const Case cases[] = {
        {"pie with other slice",
         [](TChart& c) -> TChartSeries* {
             auto* p = c.CreateSeries<TPieSeries>();
             for (double v : {50.0, 40.0, 6.0, 3.0, 1.0}) p->AddValue(v, "P");
             p->OtherSlice().SetStyle(poBelowPercent);
             p->OtherSlice().SetValue(5);
             return p;
         }},
        {"animated line",
         [](TChart& c) -> TChartSeries* {
             auto* l = c.CreateSeries<TLineSeries>();
             for (double v : {5.0, 7.0, 3.0, 4.0, 6.0}) l->AddValue(v, "P");
             l->SetDrawnValues([](int, double v) { return v / 2; });
             return l;
         }},
    };
    for (const Case& c : cases) {
        TChart chart;
        chart.resize(600, 400);
        TChartSeries* s = c.make(chart);
        bool viewShown = false;
        auto during = s->BeforeDrawValues.Connect([&](TChartSeries* series) {
            viewShown = series->HasDrawingView();
            series->Labels().SetLabelText(0, "written");
            series->Labels().SetLabelText(4, "");
        });
        Draw(chart);
        EXPECT_TRUE(viewShown) << c.name;
        ASSERT_EQ(s->PointCount(), 5) << c.name;
        EXPECT_EQ(s->PointLabel(0), "written") << c.name;
        EXPECT_EQ(s->PointLabel(4), "") << c.name;
        EXPECT_EQ(s->PointLabel(1), "P") << c.name;
        EXPECT_EQ(s->Labels().Count(), 5) << c.name;  // no label of the other slice
        // The next paint draws what was written and keeps it.
        during = {};
        Draw(chart);
        EXPECT_EQ(s->PointLabel(0), "written") << c.name;
        EXPECT_EQ(s->YValues().Value(0), c.name[0] == 'p' ? 50 : 5) << c.name;
    }
}
