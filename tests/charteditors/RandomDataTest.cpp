// The series page's random data on the series types that make samples of
// their own (Gantt, bubble, arrow, shape): Apply, clicked as a person does,
// draws a chart a person recognises. Pictures of the chart and the page are
// kept as screenshots.
#include "EditorTestSupport.h"
#include "UserActions.h"

#include "chart/series/SeriesHelpers.h"
#include "chart/series/arrow/ArrowSeries.h"
#include "chart/series/bubble/BubbleSeries.h"
#include "chart/series/gantt/GanttSeries.h"
#include "chart/series/shape/ShapeSeries.h"
#include "charteditors/StandardEditors.h"
#include "charteditors/gallery/ChartGalleryPanel.h"
#include "charteditors/gallery/GalleryChart.h"
#include "charteditors/series/RandomSourcePanel.h"
#include "charteditors/series/SeriesTab.h"

#include <QComboBox>
#include <QGuiApplication>
#include <QImage>
#include <QLineEdit>
#include <QPushButton>
#include <QScreen>
#include <QTabWidget>

using namespace cb::chart;
using namespace cb::charteditors;

namespace {

// Pixels of the chart rectangle that differ between two pictures.
int Changed(const QImage& before, const QImage& after, const TRect& r) {
    // Only pixels strictly inside the rectangle are counted, one pixel in from each edge. For Left
    // 10 and Right 20, x runs from 11 to 18, eight columns, so the rectangle's own edges never
    // count.
    int n = 0;
    for (int y = r.Top + 1; y < r.Bottom - 1; ++y)
        for (int x = r.Left + 1; x < r.Right - 1; ++x) n += before.pixel(x, y) != after.pixel(x, y);
    return n;
}

// The parameter is the name of a series class, turned into a series through FindSeriesClassByName.
class RandomData : public ::testing::TestWithParam<const char*> {};

TEST_P(RandomData, ApplyDrawsTheTypesOwnSamples) {
    // Registered first because the class lookup below is dereferenced without a check, so the name
    // must already be known.
    RegisterStandardSeriesTypes();
    RegisterExtendedSeriesTypes();
    RegisterStandardEditors();
    const std::string cls = GetParam();
    TChart chart;
    chart.resize(620, 420);
    // The chart and the page stand side by side, so a grab of the whole screen shows both.
    chart.move(10, 10);
    chart.setWindowTitle(QString::fromStdString(cls));
    TChartSeries* s = CreateSeriesOfClass(chart, *FindSeriesClassByName(cls));
    chart.show();
    // Waiting until the window is exposed makes the first grab a painted chart to compare with.
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&chart));
    TFormPlotSeries tab;
    tab.resize(460, 520);
    tab.move(650, 10);
    tab.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&tab));
    tab.SetSeries(s);
    tab.SelectSeries();
    int page = -1;
    for (int i = 0; i < tab.PageSeries->count(); ++i)
        if (tab.PageSeries->tabText(i) == "Data Source") page = i;
    ASSERT_GE(page, 0);
    tab.PageSeries->setCurrentIndex(page);
    // Chosen only when the combo is not already on random data.
    if (tab.CBDataSourcestyle->currentIndex() != TFormPlotSeries::dsRandom)
        cbtest::Choose(tab.CBDataSourcestyle, TFormPlotSeries::dsRandom);
    ASSERT_TRUE(tab.Panel4->isVisible());
    const QImage before = chart.grab().toImage();
    // The sample count typed is the series' own default, so each type is asked for the number of
    // samples it would make itself.
    cbtest::Type(tab.Panel4->ESamples, QString::number(s->DefaultSampleCount()));
    cbtest::Click(tab.Panel4->BApplyRandom);
    // Lets the chart repaint before the second grab; without it both pictures could be alike.
    QApplication::processEvents();
    const QImage after = chart.grab().toImage();
    cbtest::Screenshot(&chart, "random-data-" + cls);
    cbtest::Screenshot(&tab, "random-data-" + cls + "-page");
    // The whole screen is grabbed only on the xcb platform; elsewhere the two window screenshots
    // are all that is kept.
    if (QGuiApplication::platformName() == "xcb")
        QGuiApplication::primaryScreen()->grabWindow(0).save(QString(CB_BIN_DIR) + "/../screenshots/random-data-" +
                                                             QString::fromStdString(cls) + "-screen.png");
    EXPECT_FALSE(s->ManualData());

    // What a person sees: the series' own figures over much of the chart.
    const int changed = Changed(before, after, chart.ChartRect());
    // Each type has its own proof and pixel threshold. Gantt needs at least 11 tasks that end
    // after they start, over 8000 changed pixels. Bubble needs 8 points with positive radii, over
    // 20000. Arrow needs 25 points, more than 20 of them moving, over 2000. The shape is judged by
    // its box instead.
    if (auto* g = dynamic_cast<TGanttSeries*>(s)) {
        EXPECT_GE(g->PointCount(), 11);
        for (int i = 0; i < g->PointCount(); ++i) EXPECT_GT(g->EndValues().Value(i), g->StartValues().Value(i));
        EXPECT_GT(changed, 8000);
    } else if (auto* b = dynamic_cast<TBubbleSeries*>(s)) {
        EXPECT_EQ(b->PointCount(), 8);
        for (int i = 0; i < 8; ++i) EXPECT_GT(b->RadiusValues().Value(i), 0);
        EXPECT_GT(changed, 20000);
    } else if (auto* a = dynamic_cast<TArrowSeries*>(s)) {
        EXPECT_EQ(a->PointCount(), 25);
        int moving = 0;
        // An arrow counts as moving when its end differs from its start in x or in y.
        for (int i = 0; i < 25; ++i)
            moving += a->EndXValues().Value(i) != a->StartXValues().Value(i) ||
                      a->EndYValues().Value(i) != a->StartYValues().Value(i);
        EXPECT_GT(moving, 20);
        EXPECT_GT(changed, 2000);
    } else if (auto* shape = dynamic_cast<TChartShape*>(s)) {
        // Two points, whatever the count asked for: the figure in its
        // box, not 25 points that draw nothing.
        EXPECT_EQ(shape->PointCount(), 2);
        // abs is used because the box's edges are not assumed to come in order; each side must
        // span more than 100 pixels.
        const TRect box = shape->GetShapeBounds();
        EXPECT_GT(std::abs(box.Right - box.Left), 100);
        EXPECT_GT(std::abs(box.Bottom - box.Top), 100);
    }
}

// The gallery shows each of these types with its own samples: tasks that
// end after they start, bubbles that have a size, arrows with their heads,
// a triangle and a circle with their texts.
TEST(GallerySamples, EachTypeShowsSamplesOfItsOwn) {
    RegisterStandardSeriesTypes();
    RegisterExtendedSeriesTypes();
    TChartGalleryPanel standard, extended;
    for (TChartGalleryPanel* panel : {&standard, &extended}) {
        panel->resize(640, 480);
        panel->show();
    }
    standard.ShowPage("Standard");
    extended.ShowPage("Extended");
    // Finds a chart by the first line of its title, skipping charts without a title so that [0] is
    // never read on an empty list. If none matches, it records a failure and returns null, and the
    // assert below stops on that.
    auto chartOf = [](TChartGalleryPanel& panel, const std::string& title) -> TGalleryChart* {
        for (auto& c : panel.Charts())
            if (!c->Title().Text().empty() && c->Title().Text()[0] == title) return c.get();
        ADD_FAILURE() << "no chart " << title;
        return nullptr;
    };
    TGalleryChart* gantt = chartOf(standard, "Gantt");
    TGalleryChart* bubble = chartOf(standard, "Bubble");
    TGalleryChart* shape = chartOf(standard, "Shape");
    TGalleryChart* arrow = chartOf(extended, "Arrow");
    ASSERT_TRUE(gantt && bubble && shape && arrow);
    auto* g = dynamic_cast<TGanttSeries*>(gantt->SeriesAt(0));
    ASSERT_NE(g, nullptr);
    EXPECT_EQ(g->PointCount(), 4);
    for (int i = 0; i < 4; ++i) EXPECT_GT(g->EndValues().Value(i), g->StartValues().Value(i));
    EXPECT_EQ(g->Pointer().VertSize(), 3);
    auto* b = dynamic_cast<TBubbleSeries*>(bubble->SeriesAt(0));
    ASSERT_NE(b, nullptr);
    for (int i = 0; i < b->PointCount(); ++i) EXPECT_GT(b->RadiusValues().Value(i), 0);
    EXPECT_TRUE(b->Pointer().Gradient().Visible());
    // The shape chart holds two shapes of two points each, one with the text 123 and one with abc.
    ASSERT_EQ(shape->NumberOfSeries(), 2);
    EXPECT_EQ(dynamic_cast<TChartShape*>(shape->SeriesAt(0))->Text(), std::vector<std::string>{"123"});
    EXPECT_EQ(dynamic_cast<TChartShape*>(shape->SeriesAt(1))->Text(), std::vector<std::string>{"abc"});
    for (int i = 0; i < 2; ++i) EXPECT_EQ(shape->SeriesAt(i)->PointCount(), 2);
    for (int i = 0; i < arrow->NumberOfSeries(); ++i) {
        auto* a = dynamic_cast<TArrowSeries*>(arrow->SeriesAt(i));
        ASSERT_NE(a, nullptr);
        EXPECT_EQ(a->PointCount(), 3);
        EXPECT_EQ(a->ArrowWidth(), 12);
    }
    // Lets pending paints finish before the screenshots are taken.
    QApplication::processEvents();
    cbtest::Screenshot(&standard, "gallery-standard-samples");
    cbtest::Screenshot(&extended, "gallery-extended-samples");
}

// Each instance is named by its class name, so one case reads as
// Types/RandomData.ApplyDrawsTheTypesOwnSamples/TGanttSeries.
INSTANTIATE_TEST_SUITE_P(Types, RandomData,
                         ::testing::Values("TGanttSeries", "TBubbleSeries", "TArrowSeries", "TChartShape"),
                         [](const ::testing::TestParamInfo<const char*>& info) { return std::string(info.param); });

}  // namespace
