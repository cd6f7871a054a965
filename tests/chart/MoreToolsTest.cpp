// Series animation, clip series, rotate, image, marks tip and extra legend
// tools, and the tools registry.
#include "chart/axis/ChartAxis.h"
#include "chart/component/Chart.h"
#include "chart/component/ExtraLegendTool.h"
#include "chart/component/StandardTools.h"
#include "chart/core/PlotExceptions.h"
#include "chart/series/bar/BarSeries.h"
#include "chart/series/line/LineSeries.h"
#include "chart/tools/ChartImageTool.h"
#include "chart/tools/ClipSeriesTool.h"
#include "chart/tools/MarksTipTool.h"
#include "chart/tools/RotateTool.h"
#include "chart/tools/SeriesAnimationTool.h"
#include "chart/tools/ToolTypes.h"
#include "platform/gfx/Canvas.h"
#include "platform/gfx/Color.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QHelpEvent>
#include <QImage>
#include <QTest>
#include <QToolTip>
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

using namespace cb::chart;

namespace {

// Fixture for the pixel tests: a shown 500 by 350 flat chart with one bar series whose marks are
// hidden, plus the last screenshot taken of it as RGB32 so that pixel colours can be compared
// exactly.
struct ShownChart {
    TChart chart;
    TBarSeries* bars = nullptr;
    QImage shot;
    // Point i gets the value 10 + 10 * i, so the default seven points hold 10 to 70, and
    // ShownChart(3) holds 10, 20, 30.
    explicit ShownChart(int points = 7) {
        chart.resize(500, 350);
        chart.SetView3D(false);
        bars = chart.CreateSeries<TBarSeries>();
        bars->Marks().SetVisible(false);
        for (int i = 0; i < points; ++i) bars->AddValue(10 + 10 * i);
        chart.show();
        (void)QTest::qWaitForWindowExposed(&chart);
        // Taken only after the window is exposed, so the first screenshot shows the chart as drawn
        // on screen.
        Grab();
    }
    // Each call replaces shot. Count reads only this last grab, so a test must call Grab again
    // after any change before counting.
    void Grab() { shot = chart.grab().toImage().convertToFormat(QImage::Format_RGB32); }
    // Counts the pixels whose colour equals c exactly, rebuilt as a TColor from the red, green and
    // blue channels. Blended edge pixels do not match, so tests compare against ranges rather than
    // exact areas.
    int Count(TColor c) const {
        int n = 0;
        for (int y = 0; y < shot.height(); ++y)
            for (int x = 0; x < shot.width(); ++x) {
                const QRgb p = shot.pixel(x, y);
                n += cb::gfx::RGB(qRed(p), qGreen(p), qBlue(p)) == c;
            }
        return n;
    }
};

// Reads the values the series stores, unlike DrawnValues below, which reads what a paint would
// draw during an animation.
std::vector<double> Values(TChartSeries& s) {
    std::vector<double> v;
    for (int i = 0; i < s.PointCount(); ++i) v.push_back(s.MandatoryList().Value(i));
    return v;
}

// The values a paint of the series draws now.
std::vector<double> DrawnValues(TChartSeries& s) {
    std::vector<double> v;
    for (int i = 0; i < s.PointCount(); ++i) v.push_back(s.DrawnValue(i));
    return v;
}

}  // namespace

// --- series animation ---

TEST(SeriesAnimationTool, StepsGrowEveryValueFromTheStartValue) {
    // Three bars (10, 20, 30) animated in four steps from a start value of 0 rather than from the
    // minimum, with no pause between steps.
    ShownChart t(3);
    auto* a = new TSeriesAnimationTool();
    t.chart.Tools().AddTool(a);
    a->SetSeries(t.bars);
    a->SetSteps(4);
    a->SetStartAtMin(false);
    a->SetStartValue(0);
    a->SetStepInterval(0);
    std::vector<std::vector<double>> seen;
    std::vector<int> steps;
    // OnStep gets the step number, and the drawn values are read inside it, so each entry shows
    // one step as it is painted.
    a->OnStep = [&](TSeriesAnimationTool*, int e) {
        steps.push_back(e);
        seen.push_back(DrawnValues(*t.bars));
    };
    a->Play();
    EXPECT_TRUE(a->Running());
    EXPECT_TRUE(QTest::qWaitFor([&] { return !a->Running(); }, 5000));
    EXPECT_EQ(steps, (std::vector<int>{0, 1, 2, 3, 4}));
    ASSERT_EQ(seen.size(), 5u);
    // Point 2 grows linearly to its real value: steps 0 to 4 give 0, 7.5, 15, 22.5 and 30.
    for (int e = 0; e <= 4; ++e) EXPECT_DOUBLE_EQ(seen[std::size_t(e)][2], 30 * e / 4.0) << e;
    // After the last step the stored values are unchanged, and the series no longer holds its
    // updates.
    EXPECT_EQ(Values(*t.bars), (std::vector<double>{10, 20, 30}));
    EXPECT_FALSE(t.bars->UpdatesHeld());
}

// Steps is left at its default start, so the points not yet reached sit at the series minimum, 10.
TEST(SeriesAnimationTool, GroupsOfDrawEveryPoints) {
    ShownChart t(7);
    auto* a = new TSeriesAnimationTool();
    t.chart.Tools().AddTool(a);
    a->SetSeries(t.bars);
    a->SetSteps(2);
    a->SetStepInterval(0);
    std::vector<std::vector<double>> seen;
    a->OnStep = [&](TSeriesAnimationTool*, int) { seen.push_back(DrawnValues(*t.bars)); };
    // DrawEvery 3 splits the seven points into groups of three, three and one. Each group runs
    // steps 0 to 2, which gives nine OnStep calls.
    a->SetDrawEvery(3);
    a->Play();
    EXPECT_TRUE(QTest::qWaitFor([&] { return !a->Running(); }, 5000));
    ASSERT_EQ(seen.size(), 9u);  // three groups of steps 0..2
    // Last step of the first group: points 0-2 real, the rest at the minimum.
    EXPECT_EQ(seen[2], (std::vector<double>{10, 20, 30, 10, 10, 10, 10}));
    // Last step of the second group: points 0 to 5 real, point 6 still at the minimum.
    EXPECT_EQ(seen[5], (std::vector<double>{10, 20, 30, 40, 50, 60, 10}));
    EXPECT_EQ(seen[8], (std::vector<double>{10, 20, 30, 40, 50, 60, 70}));
}

// A zero step count throws and leaves the default of 100 in place. The three blocks then free the
// series, the tool and the whole chart in turn while an animation runs.
TEST(SeriesAnimationTool, RefusesZeroStepsAndStopsWhenTheSeriesOrToolGoes) {
    TSeriesAnimationTool lone;
    EXPECT_THROW(lone.SetSteps(0), ChartException);
    EXPECT_EQ(lone.Steps(), 100);
    {
        ShownChart t(5);
        auto* a = new TSeriesAnimationTool();
        t.chart.Tools().AddTool(a);
        a->SetSeries(t.bars);
        // A circular loop with no interval never ends by itself, so only the freed series can stop
        // it.
        a->SetLoop(salCircular);
        a->SetStepInterval(0);
        a->Play();
        QTest::qWait(20);
        delete t.bars;  // the series goes mid-animation
        EXPECT_FALSE(a->Running());
        EXPECT_EQ(a->Series(), nullptr);
        // Lets any step already queued run; it must not reach the freed series.
        QTest::qWait(20);
    }
    {
        ShownChart t(5);
        auto* a = new TSeriesAnimationTool();
        t.chart.Tools().AddTool(a);
        a->SetSeries(t.bars);
        a->SetLoop(salOneWay);
        a->Play();
        QTest::qWait(30);
        // Freeing the tool mid-animation puts the real values 10 to 50 back and releases the
        // series' update hold.
        delete a;  // the tool goes: the series gets its values back
        EXPECT_EQ(Values(*t.bars), (std::vector<double>{10, 20, 30, 40, 50}));
        EXPECT_FALSE(t.bars->UpdatesHeld());
        QTest::qWait(20);
    }
    {
        // The chart goes with its tool and series while playing.
        auto t = std::make_unique<ShownChart>(5);
        auto* a = new TSeriesAnimationTool();
        t->chart.Tools().AddTool(a);
        a->SetSeries(t->bars);
        a->SetLoop(salOneWay);
        a->Play();
        QTest::qWait(20);
        // Destroys chart, tool and series together while playing. The wait after it gives a
        // leftover timer the chance to fire.
        t.reset();
        QTest::qWait(20);
    }
}

// A series changed by someone else while it is animated ends the animation
// as it now is: the tool put the values it kept back over a refilled series
// before (10 20 30 40 refilled with 1000 1001 1002 ended as 10 20 30, with six
// values as 10 20 30 40 1004 1005). Each change comes from a step's handler
// and, apart, from a timer between two steps.
TEST(SeriesAnimationTool, ASeriesChangedMeanwhileEndsTheAnimationAsItNowIs) {
    // One way of changing the series under a running animation, with the stored values it must end
    // with.
    struct Case {
        const char* name;
        std::function<void(TChartSeries&)> change;
        std::vector<double> expected;
    };
    // Builds a change that empties the series and adds the captured values in order.
    const auto refill = [](std::vector<double> values) {
        return [values](TChartSeries& s) {
            s.RemoveAllPoints();
            for (double v : values) s.AddValue(v);
        };
    };
    // Each case starts from ShownChart(4), that is 10, 20, 30, 40.
    const std::vector<Case> cases = {
        {"refilled with fewer", refill({1000, 1001, 1002}), {1000, 1001, 1002}},
        {"refilled with as many", refill({1000, 1001, 1002, 1003}), {1000, 1001, 1002, 1003}},
        {"refilled with more", refill({1000, 1001, 1002, 1003, 1004, 1005}), {1000, 1001, 1002, 1003, 1004, 1005}},
        {"cleared", [](TChartSeries& s) { s.RemoveAllPoints(); }, {}},
        // A value set: it stays, the others get their real values back.
        {"a value set", [](TChartSeries& s) { s.MandatoryList().SetValue(1, 99); }, {10, 99, 30, 40}},
    };
    // Every case runs twice: changed inside the third OnStep, or changed by the test after at
    // least three steps have passed.
    for (const Case& c : cases)
        for (const bool fromStep : {true, false}) {
            SCOPED_TRACE(std::string(c.name) + (fromStep ? ", from a step" : ", between steps"));
            ShownChart t(4);
            auto* a = new TSeriesAnimationTool();
            t.chart.Tools().AddTool(a);
            a->SetSeries(t.bars);
            a->SetSteps(8);
            // Without a handler-driven change, a 5 ms interval spreads the steps out, so the
            // test's own change lands between two of them.
            a->SetStepInterval(fromStep ? 0 : 5);
            a->SetLoop(salCircular);  // would run on without end
            int steps = 0;
            a->OnStep = [&](TSeriesAnimationTool*, int) {
                // steps counts every step, so the change is applied once, when the third step
                // arrives.
                if (++steps == 3 && fromStep) c.change(*t.bars);
            };
            a->Play();
            if (!fromStep) {
                EXPECT_TRUE(QTest::qWaitFor([&] { return steps >= 3; }, 5000));
                c.change(*t.bars);
            }
            // The circular loop would never stop, so ending at all shows that the change stopped
            // it.
            EXPECT_TRUE(QTest::qWaitFor([&] { return !a->Running(); }, 5000));
            EXPECT_EQ(Values(*t.bars), c.expected);
            EXPECT_FALSE(t.bars->UpdatesHeld());
            // The count is noted and checked again after 30 ms, to show that no step ran after the
            // animation ended.
            const int after = steps;
            QTest::qWait(30);
            EXPECT_EQ(steps, after) << "the animation went on";
        }
}

// --- clip series ---

// The series' own handlers run beside the tool's hooks and stay after it.
TEST(ClipSeriesTool, ClipsToTheAxesAndLeavesNothingBehindWhenFreed) {
    ShownChart t(5);
    int before = 0, after = 0;
    t.bars->BeforeDrawValues = [&](TChartSeries*) { ++before; };
    t.bars->AfterDrawValues = [&](TChartSeries*) { ++after; };
    // Bars of 40 and 50 reach past this range, so without clipping they would draw above the axes
    // rectangle.
    t.chart.LeftAxis().SetManualRange(0, 30);  // taller bars would cross the top
    t.bars->SetSeriesColor(clRed);
    auto* c = new TClipSeriesTool();
    t.chart.Tools().AddTool(c);
    c->SetSeries(t.bars);
    t.chart.SetClipPoints(false);
    t.Grab();
    const TRect& r = t.chart.ChartRect();
    int above = 0;
    // Scans the rows above the axes rectangle, within its width, stopping one row short of its
    // top. Any red pixel there would be a bar drawn outside the clip.
    for (int y = 0; y < r.Top - 1; ++y)
        for (int x = r.Left; x < r.Right; ++x) {
            const QRgb p = t.shot.pixel(x, y);
            above += cb::gfx::RGB(qRed(p), qGreen(p), qBlue(p)) == clRed;
        }
    EXPECT_EQ(above, 0);
    EXPECT_GT(before, 0);
    // Every BeforeDrawValues call was matched by an AfterDrawValues call, so the tool's hooks did
    // not suppress the series' own handlers.
    EXPECT_EQ(after, before);
    // The count covers only the tool's hook, not the handler assigned above, and freeing the tool
    // takes the count back to zero.
    EXPECT_EQ(t.bars->BeforeDrawValues.ListenerCount(), 1);
    delete c;
    EXPECT_EQ(t.bars->BeforeDrawValues.ListenerCount(), 0);
    EXPECT_EQ(t.bars->AfterDrawValues.ListenerCount(), 0);
    t.chart.Invalidate();
    t.Grab();  // draws without calling into the freed tool
    // The series' own AfterDrawValues handler still runs after the tool is gone.
    EXPECT_GT(after, 1);
}

// --- rotate ---

TEST(RotateTool, FullWidthTurnsByNinetyAndElevationStaysInRange) {
    // Dragging across the full chart width turns the view by 90 degrees, wrapping at 360: a
    // rotation of 345 would end at 75.
    ShownChart t;
    auto* r = new TRotateTool();
    t.chart.Tools().AddTool(r);
    t.chart.SetView3D(true);
    t.Grab();
    TView3DOptions& o = t.chart.View3DOptions();
    const int rotation = o.Rotation();
    const int w = t.chart.ChartWidth();
    const QPoint from{20, 200};
    QTest::mousePress(&t.chart, Qt::LeftButton, {}, from);
    QTest::mouseMove(&t.chart, from + QPoint(w, 0));
    QTest::mouseRelease(&t.chart, Qt::LeftButton, {}, from + QPoint(w, 0));
    EXPECT_EQ(o.Rotation(), (rotation + 90) % 360);
    EXPECT_FALSE(o.Orthogonal());
    const int h = t.chart.ChartHeight();
    // Three upward drags, each the chart's height, push the elevation as far as it goes; the test
    // expects it to stop at 360.
    QTest::mousePress(&t.chart, Qt::LeftButton, {}, {100, 300});
    for (int k = 1; k <= 3; ++k) QTest::mouseMove(&t.chart, {100, 300 - k * h});
    QTest::mouseRelease(&t.chart, Qt::LeftButton, {}, {100, 300 - 3 * h});
    EXPECT_EQ(o.Elevation(), 360);
    // The same drags downward from near the top; the test expects them to stop at 270.
    QTest::mousePress(&t.chart, Qt::LeftButton, {}, {100, 10});
    for (int k = 1; k <= 3; ++k) QTest::mouseMove(&t.chart, {100, 10 + k * h});
    QTest::mouseRelease(&t.chart, Qt::LeftButton, {}, {100, 10 + 3 * h});
    EXPECT_EQ(o.Elevation(), 270);
}

TEST(RotateTool, AClickWithoutMovingKeepsAutomaticRepaint) {
    ShownChart t;
    auto* r = new TRotateTool();
    // With the pen shown, a drag draws an outline and turns AutoRepaint off until release.
    r->Pen().Show();
    t.chart.Tools().AddTool(r);
    // A press and release without any move must leave AutoRepaint on.
    QTest::mouseClick(&t.chart, Qt::LeftButton, {}, {100, 100});
    EXPECT_TRUE(t.chart.AutoRepaint());
    QTest::mousePress(&t.chart, Qt::LeftButton, {}, {100, 100});
    QTest::mouseMove(&t.chart, {160, 100});
    EXPECT_FALSE(t.chart.AutoRepaint());  // the outline stands in while dragging
    QTest::mouseRelease(&t.chart, Qt::LeftButton, {}, {160, 100});
    EXPECT_TRUE(t.chart.AutoRepaint());
}

// --- image ---

TEST(ChartImageTool, PictureFillsTheAxesRangeBehindTheSeries) {
    ShownChart t(3);
    // The bars are inactive, so every red pixel comes from the picture.
    t.bars->SetActive(false);
    auto* img = new TChartImageTool();
    cb::gfx::TBitmap pic(4, 4);
    pic.Canvas().Brush().SetColor(clRed);
    pic.Canvas().FillRect({0, 0, 4, 4});
    // Painting on the bitmap is ended before the picture is handed to the tool.
    pic.Canvas().ReleasePainter();
    img->SetPicture(pic);
    t.chart.Tools().AddTool(img);
    t.chart.BottomAxis().SetManualRange(0, 10);
    t.chart.LeftAxis().SetManualRange(0, 10);
    t.Grab();
    const TRect r = img->PictureRect();
    // The red area should match PictureRect, with one edge row and column of slack; a 400 by 250
    // rectangle allows 100000 plus or minus 654.
    EXPECT_NEAR(t.Count(clRed), double(r.Width()) * r.Height(), r.Width() + r.Height() + 4);
}

// --- marks tip ---

TEST(MarksTipTool, HintOfThePointUnderTheMouseAndNoneOverEmptySpace) {
    ShownChart t(3);
    auto* m = new TMarksTipTool();
    t.chart.Tools().AddTool(m);
    m->SetStyle(smsValue);
    m->OnGetText = [](TMarksTipTool*, std::string& text) { text = "v=" + text; };
    t.Grab();
    // The value 15 lies inside bar 2, whose height is 30, so the mouse is over point 2.
    const int x = t.bars->ScreenX(2), y = t.chart.LeftAxis().PixelOfValue(15);
    QTest::mouseMove(&t.chart, {x, y});
    EXPECT_EQ(t.chart.toolTip().toStdString(), "v=30");
    // The tool changes the mark style only while it builds the text, then puts it back.
    EXPECT_EQ(t.bars->Marks().Style(), smsLabel);  // restored
    QTest::mouseMove(&t.chart, {5, 5});
    EXPECT_TRUE(t.chart.toolTip().isEmpty());
    // With a second tip tool the hint is left to the other.
    t.chart.Tools().AddTool(new TMarksTipTool());
    QTest::mouseMove(&t.chart, {x, y});
    QTest::mouseMove(&t.chart, {6, 6});
    EXPECT_FALSE(t.chart.toolTip().isEmpty());
}

// The hint of a point shows once the mouse has stayed MouseDelay
// milliseconds, at once with no delay; leaving the point drops a waiting one.
TEST(MarksTipTool, TheHintWaitsForTheMouseDelay) {
    // MouseDelay is shared by every tip tool, so it is put back when the test ends, however the
    // test ends.
    struct RestoreDelay {
        int saved = TMarksTipTool::MouseDelay();
        ~RestoreDelay() { TMarksTipTool::SetMouseDelay(saved); }
    } restore;
    // The default pause is 500 ms.
    EXPECT_EQ(TMarksTipTool::MouseDelay(), 500);
    ShownChart t(3);
    auto* m = new TMarksTipTool();
    t.chart.Tools().AddTool(m);
    m->SetStyle(smsValue);
    const int y = t.chart.LeftAxis().PixelOfValue(15);
    TMarksTipTool::SetMouseDelay(300);
    QElapsedTimer clock;
    clock.start();
    const QPoint over(t.bars->ScreenX(2), y);
    QTest::mouseMove(&t.chart, over);
    // The chart's tooltip text is set at once, but it stays pending and hidden until the delay has
    // passed.
    EXPECT_EQ(t.chart.toolTip().toStdString(), "30");
    EXPECT_TRUE(m->TipPending());
    EXPECT_FALSE(QToolTip::isVisible());
    // The toolkit's own tooltip of the chart waits as well.
    QHelpEvent early(QEvent::ToolTip, over, t.chart.mapToGlobal(over));
    QApplication::sendEvent(&t.chart, &early);
    EXPECT_FALSE(QToolTip::isVisible());
    // Waits up to 3 s for the pending hint to appear, and no sooner than the 300 ms delay.
    EXPECT_TRUE(QTest::qWaitFor([] { return QToolTip::isVisible(); }, 3000));
    EXPECT_GE(clock.elapsed(), 300);
    EXPECT_EQ(QToolTip::text().toStdString(), "30");
    // Once the pause is over the toolkit's tooltip is the hint.
    QToolTip::hideText();
    QHelpEvent later(QEvent::ToolTip, over, t.chart.mapToGlobal(over));
    QApplication::sendEvent(&t.chart, &later);
    EXPECT_TRUE(QToolTip::isVisible());
    // Over empty space before the pause ends: nothing shows.
    QToolTip::hideText();
    // Moving over point 1 starts a new pause, and moving on to empty space drops it; waiting past
    // the 300 ms shows nothing.
    QTest::mouseMove(&t.chart, {t.bars->ScreenX(1), y});
    EXPECT_TRUE(m->TipPending());
    QTest::mouseMove(&t.chart, {5, 5});
    EXPECT_FALSE(m->TipPending());
    QTest::qWait(400);
    EXPECT_FALSE(QToolTip::isVisible());
    // No delay: at once.
    TMarksTipTool::SetMouseDelay(0);
    QTest::mouseMove(&t.chart, {t.bars->ScreenX(0), t.chart.LeftAxis().PixelOfValue(5)});
    EXPECT_FALSE(m->TipPending());
    EXPECT_TRUE(QToolTip::isVisible());
    EXPECT_EQ(QToolTip::text().toStdString(), "10");
    QToolTip::hideText();
}

// --- extra legend ---

TEST(ExtraLegendTool, ListsItsSeriesAtItsOwnPlace) {
    // A legend tool outside any chart has no chart.
    TExtraLegendTool lone;
    EXPECT_EQ(lone.Legend().Chart(), nullptr);
    ShownChart t(4);
    t.bars->SetColorEachPoint(true);
    auto* e = new TExtraLegendTool();
    e->Legend().SetLeft(20);
    e->Legend().SetTop(20);
    // A colour of its own: the bars take the palette's (yellow among them).
    const TColor ground = cb::gfx::RGB(250, 230, 140);
    e->Legend().SetColor(ground);
    t.chart.Tools().AddTool(e);
    EXPECT_EQ(e->Legend().Chart(), &t.chart);
    t.Grab();
    // With no series bound, the legend draws nothing.
    EXPECT_EQ(t.Count(ground), 0);  // no series yet
    e->SetSeries(t.bars);
    t.Grab();
    EXPECT_GT(t.Count(ground), 200);
    e->Legend().SetVisible(false);
    t.Grab();
    EXPECT_EQ(t.Count(ground), 0);
}

// The legend is the tool's own from first use on: a reference taken before
// the tool joins a chart stays good, and the legend lists the series of
// whichever chart the tool is in.
TEST(ExtraLegendTool, TheLegendItOwnsMovesWithIt) {
    const TColor ground = cb::gfx::RGB(250, 230, 140);
    // The legend reference is taken before the tool joins any chart; the test expects it to stay
    // valid throughout.
    auto tool = std::make_unique<TExtraLegendTool>();
    TChartLegend* legend = &tool->Legend();
    legend->SetColor(ground);
    legend->SetLeft(30);
    legend->SetTop(30);
    ShownChart first(4), second(3);
    first.chart.Tools().AddTool(tool.release());
    // The first chart's only tool is the one just added.
    auto* e = dynamic_cast<TExtraLegendTool*>(first.chart.Tools().ToolAt(0));
    ASSERT_NE(e, nullptr);
    EXPECT_EQ(&e->Legend(), legend);
    EXPECT_EQ(legend->Chart(), &first.chart);
    EXPECT_EQ(legend->ParentPanel(), &first.chart);
    EXPECT_EQ(legend->Left(), 30);
    EXPECT_TRUE(legend->DividingLines().OnChange);
    e->SetSeries(first.bars);
    first.Grab();
    const int shown = first.Count(ground);
    EXPECT_GT(shown, 200);
    // To the second chart: the same legend, its series, its canvas.
    e->SetParentChart(&second.chart);
    EXPECT_EQ(&e->Legend(), legend);
    EXPECT_EQ(legend->Chart(), &second.chart);
    e->SetSeries(second.bars);
    first.Grab();
    second.Grab();
    EXPECT_EQ(first.Count(ground), 0);
    EXPECT_GT(second.Count(ground), 200);
    // Three items draw a shorter legend than four, so the legend shows fewer ground pixels.
    EXPECT_LT(second.Count(ground), shown);  // three items, not four
    e->SetParentChart(nullptr);
    EXPECT_EQ(legend->Chart(), nullptr);
    EXPECT_EQ(legend->ParentPanel(), nullptr);
    // Detaching from the chart also clears the change handler on DividingLines that was set while
    // the tool was attached.
    EXPECT_FALSE(legend->DividingLines().OnChange);
    // The test frees the detached tool itself.
    delete e;
}

// --- registry ---

TEST(ToolRegistry, StandardToolsInGalleryOrderOnce) {
    // Starts from an empty registry. Registering twice must still leave each standard type listed
    // once, 17 in all.
    UnregisterStandardToolTypes();
    RegisterStandardToolTypes();
    RegisterStandardToolTypes();
    std::vector<std::string> names, editors;
    for (int i = 0; i < ToolTypes().Count(); ++i) {
        // Each type creates a new tool, read for its names and freed at the end of the iteration.
        auto tool = ToolTypes().GetItem(i)->Create();
        names.push_back(tool->DescriptionText());
        editors.push_back(tool->EditorClassName());
    }
    const std::vector<std::string> expected = {
        "Cursor",     "Drag Marks",  "Axis Arrows", "Draw Line",   "Nearest Point", "Color Band",
        "Color Line", "Rotate",      "Image",       "Mark Tips",   "Annotation",    "Series Animation",
        "Grid Band",  "Axis Scroll", "Rectangle",   "Clip Series", "Extra Legend"};
    EXPECT_EQ(names, expected);
    // Indices 13 to 16 are Axis Scroll, Rectangle, Clip Series and Extra Legend, in the order
    // listed below.
    EXPECT_EQ(editors[13], "TAxisToolEditor");
    EXPECT_EQ(editors[14], "TAnnotationToolEdit");
    EXPECT_EQ(editors[15], "TSeriesToolEditor");
    EXPECT_EQ(editors[16], "TExtraLegendEditor");
    UnregisterStandardToolTypes();
    EXPECT_EQ(ToolTypes().Count(), 0);
}
