// The series gallery: a chart per registered type with its sample series,
// focus and keyboard, sub-styles, the two dialogs, and changing a series'
// type through them (its points, title, colour and sources kept; Cancel
// changes nothing).
#include "GalleryTestSupport.h"

#include "app/ui/main/Startup.h"
#include "chart/component/Chart.h"
#include "chart/component/StandardSeries.h"
#include "chart/core/PlotHelpers.h"
#include "chart/series/ChartSeries.h"
#include "chart/series/PlotFunction.h"
#include "chart/series/SeriesHelpers.h"
#include "chart/series/arrow/ArrowSeries.h"
#include "chart/series/bar/BarSeries.h"
#include "chart/series/bubble/BubbleSeries.h"
#include "chart/series/gantt/GanttSeries.h"
#include "chart/series/line/AreaSeries.h"
#include "chart/series/line/LineSeries.h"
#include "chart/series/line/PointSeries.h"
#include "chart/series/pie/PieSeries.h"
#include "chart/series/shape/ShapeSeries.h"
#include "charteditors/controls/ChartListBox.h"
#include "charteditors/gallery/ChartGalleryPanel.h"
#include "charteditors/gallery/GalleryChart.h"
#include "charteditors/gallery/SeriesGallery.h"
#include "platform/rtl/ScopeGuard.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGuiApplication>
#include <QListWidget>
#include <QPushButton>
#include <QScreen>
#include <QSettings>
#include <QSplitter>
#include <QTabBar>
#include <QTest>

#include <gtest/gtest.h>

#include <map>
#include <set>

using namespace cb::chart;
using namespace cb::charteditors;
using editortest::OnNextModal;

namespace {

struct GalleryTest : ::testing::Test {
    void SetUp() override {
        // The program's start-up registrations, once per process.
        static const bool kRegistered = (cb::app::RegisterProgramTypes(), true);
        (void)kRegistered;
        QSettings(QSettings::IniFormat, QSettings::UserScope, "Zivivu Software", "DezAvoze Pro").clear();
    }
};

TGalleryChart* ChartTitled(TChartGalleryPanel& panel, const std::string& firstLine) {
    for (auto& c : panel.Charts())
        if (!c->Title().Text().empty() && c->Title().Text()[0] == firstLine) return c.get();
    return nullptr;
}

// A gallery chart's title lines joined with blanks ("Horizontal Bar").
std::string TitleOf(const TGalleryChart& chart) {
    std::string t;
    for (const std::string& line : const_cast<TGalleryChart&>(chart).Title().Text()) t += (t.empty() ? "" : " ") + line;
    return t;
}

int Index(TChartGalleryPanel& panel, TGalleryChart* chart) {
    for (std::size_t i = 0; i < panel.Charts().size(); ++i)
        if (panel.Charts()[i].get() == chart) return int(i);
    return -1;
}

TEST_F(GalleryTest, StandardPageHasAChartPerTypeWithItsSampleSeries) {
    TChartGalleryPanel panel;
    panel.resize(480, 360);
    panel.ShowPage("Standard");
    TPlotSeriesTypes& registry = SeriesTypes();
    int expected = 0;
    for (int i = 0; i < registry.Count(); ++i)
        if (registry.GetItem(i)->GalleryPageText() == "Standard" && !registry.GetItem(i)->FunctionClass) ++expected;
    ASSERT_EQ(int(panel.Charts().size()), expected);
    // Rows: three, or as many as the types need in 4 columns.
    EXPECT_EQ(panel.NumRows(), expected > 12 ? (expected - 1) / 4 + 1 : 3);
    for (auto& c : panel.Charts()) {
        ASSERT_GE(c->NumberOfSeries(), 1);
        EXPECT_GT(c->SeriesAt(0)->PointCount(), 0) << c->Title().Text()[0];
        EXPECT_FALSE(c->Legend().Visible());
        EXPECT_TRUE(c->Zoom().Animated) << c->Title().Text()[0];
    }
    // Pie shows one series, line two; a two-part description is a two-line title.
    EXPECT_EQ(ChartTitled(panel, "Pie")->NumberOfSeries(), 1);
    EXPECT_EQ(ChartTitled(panel, "Line")->NumberOfSeries(), 2);
    EXPECT_EQ(ChartTitled(panel, "Horizontal")->Title().Text(), (std::vector<std::string>{"Horizontal", "Bar"}));
    // Cells: chart i at column i mod 4, row i div 4.
    TGalleryChart* fifth = panel.Charts()[5].get();
    EXPECT_EQ(fifth->x(), panel.ColWidth());
    EXPECT_EQ(fifth->y(), panel.RowHeight());
}

TEST_F(GalleryTest, FocusFollowsSelectedSeriesAndKeyboard) {
    TChart chart;
    auto* bar = static_cast<TChartSeries*>(chart.CreateSeries<TBarSeries>());
    TChartGalleryPanel panel;
    panel.resize(480, 360);
    panel.SetDisplaySub(false);
    panel.SetSelectedSeries(bar);
    panel.ShowPage("Standard");
    ASSERT_NE(panel.SelectedChart(), nullptr);
    EXPECT_EQ(panel.SelectedChart()->Title().Text()[0], "Bar");
    EXPECT_TRUE(panel.SelectedChart()->HasFocusLook());
    int chosen = 0;
    panel.OnSelectedChart = [&] { ++chosen; };

    struct Step {
        int from, key, to;
    };
    // 4 columns: right in the last column and down from the last chart
    // select nothing new.
    const int last = int(panel.Charts().size()) - 1;
    ASSERT_GE(last, 4);
    const Step steps[] = {{0, Qt::Key_Right, 1}, {1, Qt::Key_Left, 0}, {0, Qt::Key_Left, 0},      {3, Qt::Key_Right, 3},
                          {0, Qt::Key_Down, 4},  {4, Qt::Key_Up, 0},   {last, Qt::Key_Down, last}};
    for (const Step& s : steps) {
        panel.SelectChart(panel.Charts()[std::size_t(s.from)].get());
        panel.HandleKey(s.key, Qt::NoModifier);
        EXPECT_EQ(Index(panel, panel.SelectedChart()), s.to) << "from " << s.from << " key " << s.key;
    }
    for (auto& c : panel.Charts()) EXPECT_EQ(c->HasFocusLook(), c.get() == panel.SelectedChart());
    panel.HandleKey(Qt::Key_Return, Qt::NoModifier);
    EXPECT_EQ(chosen, 1);
}

TEST_F(GalleryTest, ZeroColumnsPlaceNothingAndRaiseNothing) {
    TChartGalleryPanel panel;
    panel.resize(400, 300);
    panel.SetNumCols(0);
    EXPECT_NO_THROW(panel.ShowPage("Standard"));
    EXPECT_EQ(panel.ColWidth(), 0);
    EXPECT_EQ(panel.RowHeight(), 0);
}

TEST_F(GalleryTest, SubStylesOfEachFamilyAreAppliedToTheirCharts) {
    struct Case {
        const char* cls;
        int minStyles;
    };
    for (const Case& k : {Case{"TLineSeries", 2}, Case{"TBarSeries", 8}, Case{"TPieSeries", 8}}) {
        const TSeriesClass* cls = FindSeriesClassByName(k.cls);
        ASSERT_NE(cls, nullptr) << k.cls;
        TChartGalleryPanel panel;
        panel.resize(480, 360);
        panel.FillWithSubStyles(*cls);
        std::vector<std::string> names;
        cls->Create()->ListSubGalleryStyles([&](const std::string& n) { names.push_back(n); });
        ASSERT_EQ(panel.Charts().size(), names.size()) << k.cls;
        EXPECT_GE(int(names.size()), k.minStyles) << k.cls;
        for (std::size_t i = 0; i < names.size(); ++i) {
            EXPECT_EQ(panel.Charts()[i]->Tag(), int(i));
            EXPECT_EQ(panel.Charts()[i]->Title().Text()[0], names[i]);
        }
        EXPECT_EQ(names[0], "Normal");
    }
    // The bar family's third sub-style is the pyramid.
    TChartGalleryPanel panel;
    panel.FillWithSubStyles(*FindSeriesClassByName("TBarSeries"));
    auto* pyramid = dynamic_cast<TCustomBarSeries*>(panel.Charts()[2]->SeriesAt(0));
    ASSERT_NE(pyramid, nullptr);
    EXPECT_EQ(pyramid->BarStyle(), bsPyramid);
}

TEST_F(GalleryTest, GalleryRendersBarsInThePaletteColourAndTheFocusGradient) {
    TChartGalleryPanel panel;
    panel.resize(480, 360);
    panel.SetView3D(false);
    panel.ShowPage("Standard");
    panel.show();
    QTest::qWait(20);
    panel.grab().save(QString::fromStdString(editortest::ScreenshotPath("gallery-standard.png")));
    TGalleryChart* bar = ChartTitled(panel, "Bar");
    panel.SelectChart(bar);
    const QImage image = bar->grab().toImage();
    image.save(QString::fromStdString(editortest::ScreenshotPath("gallery-bar-focused.png")));
    // The two sample series' bars overlap (random heights), in the
    // palette's first and fourth colours shaded by their gradient.
    const int bars = editortest::CountPixels(image, DefaultPaletteColor(0), 60) +
                     editortest::CountPixels(image, DefaultPaletteColor(3), 60);
    EXPECT_GT(bars, 300);
    // The focus look: a diagonal gradient between silver and white inside
    // the raised bevel.
    const int tl = qRed(image.pixel(4, 4)), br = qRed(image.pixel(image.width() - 5, image.height() - 5));
    EXPECT_LT(std::min(tl, br), 0xE8);
    EXPECT_GT(std::max(tl, br), 0xF0);
    EXPECT_NE(ChartTitled(panel, "Line"), nullptr);
    EXPECT_FALSE(ChartTitled(panel, "Line")->HasFocusLook());
}

// Pixels strictly between white and colour c on every channel, none of
// them within 24 of either end: the middle of a gradient between the two.
int GradientPixels(const QImage& image, cb::gfx::TColor c) {
    const int ends[3] = {int(c & 0xFF), int((c >> 8) & 0xFF), int((c >> 16) & 0xFF)};
    int n = 0;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x) {
            const QRgb p = image.pixel(x, y);
            const int v[3] = {qRed(p), qGreen(p), qBlue(p)};
            bool between = true, nearEnd = true, nearWhite = true;
            for (int k = 0; k < 3; ++k) {
                between &= v[k] >= std::min(ends[k], 255) - 2 && v[k] <= std::max(ends[k], 255) + 2;
                nearEnd &= std::abs(v[k] - ends[k]) <= 24;
                nearWhite &= v[k] >= 255 - 24;
            }
            if (between && !nearEnd && !nearWhite) ++n;
        }
    return n;
}

// Every kind of series the registry offers is prepared for its gallery
// picture as its type asks: points of 6 pixels, the second series'
// triangles; areas shaded by a gradient into their colour; wide gradient
// bars; eight gradient slices, one colour each.
TEST_F(GalleryTest, EverySeriesKindIsPreparedAsItsTypeAsks) {
    std::map<std::string, int> seen;
    for (const char* page : {"Standard", "Extended"}) {
        TChartGalleryPanel panel;
        panel.resize(480, 360);
        panel.SetView3D(false);
        panel.ShowPage(page);
        for (auto& chart : panel.Charts()) {
            const std::string title = TitleOf(*chart);
            for (int i = 0; i < chart->NumberOfSeries(); ++i) {
                TChartSeries* s = chart->SeriesAt(i);
                SCOPED_TRACE(title + ", series " + std::to_string(i));
                if (auto* point = dynamic_cast<TPointSeries*>(s); point && !dynamic_cast<TBubbleSeries*>(s)) {
                    // An arrow's pointer is its head, 12 pixels; a Gantt bar is 3 high.
                    const bool arrow = dynamic_cast<TArrowSeries*>(s);
                    EXPECT_EQ(point->Pointer().HorizSize(), arrow ? 12 : 6);
                    EXPECT_EQ(point->Pointer().VertSize(), arrow ? 12 : dynamic_cast<TGanttSeries*>(s) ? 3 : 6);
                    if (typeid(*s) == typeid(TPointSeries)) {
                        EXPECT_EQ(point->Pointer().Style(), i == 1 ? psTriangle : psRectangle);
                    }
                    ++seen["point"];
                } else if (auto* area = dynamic_cast<TAreaSeries*>(s)) {
                    EXPECT_TRUE(area->Gradient().Visible());
                    EXPECT_EQ(area->Gradient().EndColor(), area->SeriesColor());
                    ++seen["area"];
                } else if (auto* bar = dynamic_cast<TCustomBarSeries*>(s)) {
                    EXPECT_EQ(bar->BarStyle(), bsRectGradient);
                    EXPECT_EQ(bar->BarWidthPercent(), 85);
                    EXPECT_TRUE(bar->Gradient().Visible());
                    ++seen["bar"];
                } else if (auto* pie = dynamic_cast<TPieSeries*>(s)) {
                    EXPECT_EQ(pie->PointCount(), 8);
                    EXPECT_EQ(chart->Chart3DPercent(), 75);
                    EXPECT_TRUE(pie->Gradient().Visible());
                    EXPECT_TRUE(pie->ColorEachPoint());
                    ++seen["pie"];
                }
            }
        }
    }
    // The area's gradient shows, flat and in 3D: many shades between white
    // and the series' colours.
    for (bool view3D : {false, true}) {
        SCOPED_TRACE(view3D ? "3D" : "flat");
        TChartGalleryPanel panel;
        panel.resize(480, 360);
        panel.SetView3D(view3D);
        panel.ShowPage("Standard");
        const std::string suffix = view3D ? "-3d.png" : ".png";
        TGalleryChart* area = ChartTitled(panel, "Area");
        ASSERT_NE(area, nullptr);
        const QImage image = area->grab().toImage();
        image.save(QString::fromStdString(editortest::ScreenshotPath("gallery-area" + suffix)));
        // Sample values are random: in 3D the front series may hide most
        // of the one behind it, so the shades of both are counted.
        int shades = 0;
        for (int i = 0; i < area->NumberOfSeries(); ++i)
            shades += GradientPixels(image, area->SeriesAt(i)->SeriesColor());
        EXPECT_GT(shades, 200);
        ChartTitled(panel, "Point")
            ->grab()
            .save(QString::fromStdString(editortest::ScreenshotPath("gallery-point" + suffix)));
    }
    // Point and arrow charts of two series and Gantt of one; area of two
    // and the horizontal area of one; two bar charts of two; one pie.
    EXPECT_EQ(seen["point"], 5);
    EXPECT_EQ(seen["area"], 3);
    EXPECT_EQ(seen["bar"], 4);
    EXPECT_EQ(seen["pie"], 1);
}

TEST_F(GalleryTest, SubGalleryPopupChoosesAStyleForTheFocusedChart) {
    TChartGalleryPanel panel;
    panel.resize(480, 360);
    panel.ShowPage("Standard");
    panel.show();
    panel.SelectChart(ChartTitled(panel, "Bar"));
    bool subSelected = false;
    panel.OnSubSelected = [&] { subSelected = true; };
    OnNextModal([&](QWidget* popup) {
        TChartGalleryPanel* sub = panel.SubPanel();
        ASSERT_NE(sub, nullptr);
        EXPECT_GT(sub->Charts().size(), 6u);
        sub->grab().save(QString::fromStdString(editortest::ScreenshotPath("gallery-substyles.png")));
        sub->HandleKey(Qt::Key_Right, Qt::NoModifier);
        sub->HandleKey(Qt::Key_Right, Qt::NoModifier);
        sub->HandleKey(Qt::Key_Return, Qt::NoModifier);
        (void)popup;
    });
    panel.HandleKey(Qt::Key_Down, Qt::AltModifier);
    EXPECT_TRUE(subSelected);
    TGalleryChart* bar = ChartTitled(panel, "Bar");
    EXPECT_EQ(bar->Tag(), 2);
    EXPECT_EQ(dynamic_cast<TCustomBarSeries*>(bar->SeriesAt(0))->BarStyle(), bsPyramid);

    // Escape leaves the chart as it was.
    subSelected = false;
    OnNextModal([](QWidget* popup) { QTest::keyClick(popup, Qt::Key_Escape); });
    panel.HandleKey(Qt::Key_Down, Qt::AltModifier);
    EXPECT_FALSE(subSelected);
    EXPECT_EQ(bar->Tag(), 2);
}

TEST_F(GalleryTest, SmoothSettingWrittenOnlyWhenChanged) {
    auto stored = [] {
        QSettings s(QSettings::IniFormat, QSettings::UserScope, "Zivivu Software", "DezAvoze Pro");
        return s.value("Editor/SmoothGallery");
    };
    {
        TChartGalleryPanel panel;
        panel.SetSmooth(true);
        panel.SetSmooth(false);
    }
    EXPECT_FALSE(stored().isValid());
    {
        TChartGalleryPanel panel;
        panel.SetSmooth(true);
    }
    EXPECT_TRUE(stored().toBool());
}

TEST_F(GalleryTest, SmoothChartIsDrawnAndKeepsItsTitle) {
    TChartGalleryPanel panel;
    panel.resize(480, 360);
    panel.SetSmooth(true);
    panel.ShowPage("Standard");
    TGalleryChart* pie = ChartTitled(panel, "Pie");
    ASSERT_TRUE(pie->Smooth());
    const QImage image = pie->grab().toImage();
    EXPECT_TRUE(pie->Title().Visible());
    EXPECT_EQ(pie->MarginTop(), pie->View3D() ? 4 : 5);
    // Navy title text at the top, coloured slices below it.
    EXPECT_GT(editortest::CountPixels(image.copy(0, 0, image.width(), 20), 0x800000, 60), 3);
    // The samples are random, so count saturated pixels of any slice colour.
    int slices = 0;
    for (int y = 20; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x) {
            const QRgb p = image.pixel(x, y);
            const int hi = std::max({qRed(p), qGreen(p), qBlue(p)}), lo = std::min({qRed(p), qGreen(p), qBlue(p)});
            if (hi - lo > 80) ++slices;
        }
    EXPECT_GT(slices, 400);
}

TEST_F(GalleryTest, TabbedDialogPutsStandardFirstAndCancelChangesNothing) {
    TChart chart;
    chart.SetView3D(true);
    TChartSeries* line = chart.CreateSeries<TLineSeries>();
    line->AddValue(3);
    line->AddValue(5);
    OnNextModal([](QWidget* w) {
        auto* d = dynamic_cast<TPlotGallery*>(w);
        ASSERT_NE(d, nullptr);
        EXPECT_EQ(d->TabPages()->tabText(0), "Standard");
        EXPECT_EQ(d->TabTypes()->count(), 1);  // functions not offered for a change
        d->CB3D()->setChecked(false);
        d->grab().save(QString::fromStdString(editortest::ScreenshotPath("gallery-dialog.png")));
        QTest::mouseClick(d->BCancel(), Qt::LeftButton);
    });
    TChartSeries* before = line;
    ChangeSeriesTypeFromGallery(nullptr, line);
    EXPECT_EQ(line, before);
    EXPECT_EQ(chart.NumberOfSeries(), 1);
    EXPECT_TRUE(chart.View3D());
    EXPECT_EQ(line->PointCount(), 2);
}

// A chart clicked (selected, with the keyboard focus), then another page
// of the gallery: the charts of the first page go, the focus leaves each for
// the next as it hides, and the chart chosen by OK is one of the page shown.
TEST_F(GalleryTest, AnotherPageAfterAClickedChartChoosesFromThePageShown) {
    TChart chart;
    std::string chosenTitle;
    OnNextModal([&chosenTitle](QWidget* w) {
        auto* d = dynamic_cast<TPlotGallery*>(w);
        ASSERT_NE(d, nullptr);
        // A failed check below leaves by Cancel.
        const auto cancel = cb::rtl::OnScopeExit([d] {
            if (d->isVisible()) d->reject();
        });
        d->activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(d));
        TChartGalleryPanel* gallery = d->Gallery();
        TGalleryChart* pie = ChartTitled(*gallery, "Pie");
        ASSERT_NE(pie, nullptr);
        QTest::mouseClick(pie, Qt::LeftButton, {}, QPoint(5, 5));
        ASSERT_EQ(gallery->SelectedChart(), pie);
        ASSERT_TRUE(pie->hasFocus());
        const int extended = [&] {
            for (int i = 0; i < d->TabPages()->count(); ++i)
                if (d->TabPages()->tabText(i) == "Extended") return i;
            return -1;
        }();
        ASSERT_GE(extended, 0);
        QTest::mouseClick(d->TabPages(), Qt::LeftButton, {}, d->TabPages()->tabRect(extended).center());
        ASSERT_EQ(d->TabPages()->currentIndex(), extended);
        // The charts of the first page are deleted when the click's turn ends.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QCoreApplication::processEvents();
        TGalleryChart* selected = gallery->SelectedChart();
        ASSERT_NE(selected, nullptr);
        ASSERT_GE(Index(*gallery, selected), 0) << "the selected chart is not one of the page shown";
        chosenTitle = TitleOf(*selected);
        QTest::mouseClick(d->BOk(), Qt::LeftButton);
    });
    int subIndex = -1;
    TChartSeries* created = CreateSeriesFromGallery(nullptr, nullptr, chart, subIndex, false, true);
    ASSERT_NE(created, nullptr);
    EXPECT_EQ(dynamic_cast<TPieSeries*>(created), nullptr) << "the pie of the page left";
    EXPECT_FALSE(chosenTitle.empty());
}

TEST_F(GalleryTest, ChangingTypeKeepsPointsTitleColourNameAndSources) {
    TChart chart;
    TChartSeries* source = chart.CreateSeries<TLineSeries>();
    source->SetName("Source");
    for (double v : {4.0, 8.0, 6.0}) source->AddValue(v);
    TChartSeries* line = chart.CreateSeries<TLineSeries>();
    line->SetName("Sales");
    line->SetTitle("Sales 2026");
    line->SetSeriesColor(0x0000FF);
    line->AddDataSource(source);
    line->RequestDataRefresh();
    ASSERT_EQ(line->PointCount(), 3);

    OnNextModal([](QWidget* w) {
        auto* d = dynamic_cast<TPlotGallery*>(w);
        ASSERT_NE(d, nullptr);
        TChartGalleryPanel* g = d->Gallery();
        // The current type is pre-selected.
        ASSERT_NE(g->SelectedChart(), nullptr);
        EXPECT_EQ(g->SelectedChart()->Title().Text()[0], "Line");
        g->HandleKey(Qt::Key_Right, Qt::NoModifier);  // Bar
        d->CB3D()->setChecked(false);
        QTest::mouseClick(d->BOk(), Qt::LeftButton);
    });
    TChartSeries* changed = line;
    ChangeSeriesTypeFromGallery(nullptr, changed);
    ASSERT_NE(changed, line);
    ASSERT_NE(dynamic_cast<TBarSeries*>(changed), nullptr);
    EXPECT_EQ(chart.NumberOfSeries(), 2);
    EXPECT_EQ(chart.SeriesAt(1), changed);
    EXPECT_EQ(changed->Name(), "Sales");
    EXPECT_EQ(changed->Title(), "Sales 2026");
    EXPECT_EQ(changed->SeriesColor(), TColor(0x0000FF));
    ASSERT_EQ(changed->DataSources().size(), 1u);
    EXPECT_EQ(changed->DataSources()[0], source);
    ASSERT_EQ(changed->PointCount(), 3);
    EXPECT_EQ(changed->YValues().Value(1), 8.0);
    EXPECT_FALSE(chart.View3D());
}

TEST_F(GalleryTest, SameTypeChosenAgainStillReplacesTheSeries) {
    TChart chart;
    TChartSeries* bar = chart.CreateSeries<TBarSeries>();
    bar->SetName("Costs");
    dynamic_cast<TCustomBarSeries*>(bar)->SetBarWidthPercent(40);
    OnNextModal([](QWidget* w) { QTest::mouseClick(dynamic_cast<TPlotGallery*>(w)->BOk(), Qt::LeftButton); });
    TChartSeries* changed = bar;
    ChangeSeriesTypeFromGallery(nullptr, changed);
    ASSERT_NE(changed, bar);
    EXPECT_EQ(changed->Name(), "Costs");
    EXPECT_EQ(dynamic_cast<TCustomBarSeries*>(changed)->BarWidthPercent(), 40);
}

// A line series of the test's own that records the sub-styles applied to
// the series of one chart.
const TChart* GProbedChart = nullptr;
std::vector<int> GAppliedSubStyles;
class TSubStyleProbeSeries : public TLineSeries {
public:
    void ApplySubGalleryStyle(TChartSeries* series, int style) override {
        if (series->ParentChart() == GProbedChart) GAppliedSubStyles.push_back(style);
        TLineSeries::ApplySubGalleryStyle(series, style);
    }
};

// A type change to the first sub-style ("Normal", 0) applies it as any
// other: to the new series, and again once the old settings were copied.
TEST_F(GalleryTest, ChangingTypeAppliesTheFirstSubStyleAfterTheCopyToo) {
    RegisterSeriesType(SeriesClassOf<TSubStyleProbeSeries>("TSubStyleProbeSeries"), TPlotText::txtGalleryLine,
                       TPlotText::txtGalleryStandard, 1);
    const auto unregister = cb::rtl::OnScopeExit([] {
        UnregisterSeriesOrFunction(true, typeid(TSubStyleProbeSeries));
        GProbedChart = nullptr;
        GAppliedSubStyles.clear();
    });
    editortest::SetGalleryMode(1);
    TChart chart;
    GProbedChart = &chart;
    TChartSeries* changed = chart.CreateSeries<TBarSeries>();
    OnNextModal([](QWidget* w) {
        auto* d = dynamic_cast<TPlotGalleryForm*>(w);
        ASSERT_NE(d, nullptr);
        TChartListBox* list = d->TypeList();
        for (int row = 0; row < list->count(); ++row)
            if (dynamic_cast<TSubStyleProbeSeries*>(list->SeriesAtRow(row))) list->setCurrentRow(row);
        EXPECT_NE(dynamic_cast<TSubStyleProbeSeries*>(list->SelectedSeries()), nullptr);
        EXPECT_EQ(TitleOf(*d->Gallery()->Charts()[0]), "Normal");
        d->Gallery()->HandleKey(Qt::Key_Return, Qt::NoModifier);
    });
    ChangeSeriesTypeFromGallery(nullptr, changed);
    ASSERT_NE(dynamic_cast<TSubStyleProbeSeries*>(changed), nullptr);
    EXPECT_EQ(GAppliedSubStyles, (std::vector<int>{0, 0}));
}

TEST_F(GalleryTest, ListStyleDialogOpensForNonZeroModeAndListsPlainTypes) {
    editortest::SetGalleryMode(1);
    TChart chart;
    OnNextModal([](QWidget* w) {
        auto* d = dynamic_cast<TPlotGalleryForm*>(w);
        ASSERT_NE(d, nullptr);
        EXPECT_EQ(d->CBPage()->itemText(0), "(all)");
        EXPECT_EQ(d->CBPage()->currentText(), "Standard");
        TChartListBox* list = d->TypeList();
        ASSERT_GT(list->count(), 5);
        EXPECT_EQ(list->count(), d->TypesChart().NumberOfSeries());
        // The series list box: the types' icons and titles, sorted, one to
        // choose, nothing to tick, colour, drag or retype.
        EXPECT_TRUE(list->ShowSeriesIcon());
        EXPECT_FALSE(list->ShowActiveCheck());
        EXPECT_FALSE(list->ShowSeriesColor());
        EXPECT_FALSE(list->EnableChangeType);
        EXPECT_FALSE(list->EnableDragSeries);
        EXPECT_EQ(list->selectionMode(), QAbstractItemView::SingleSelection);
        const QImage rows = list->viewport()->grab().toImage();
        const QRgb base = list->palette().base().color().rgb();
        for (int row = 0; row < list->count(); ++row) {
            if (row > 0) {
                EXPECT_LT(list->item(row - 1)->text(), list->item(row)->text());
            }
            const QRect r = list->visualItemRect(list->item(row));
            if (r.bottom() >= rows.height()) break;
            int painted = 0;
            for (int y = r.top(); y < r.top() + 16; ++y)
                for (int x = 0; x < 16; ++x) painted += rows.pixel(x, y) != base;
            EXPECT_GT(painted, 10) << "icon of " << list->item(row)->text().toStdString();
        }
        // At its 560 x 400 the gallery starts right after the list and the
        // splitter, and reaches the dialog's right margin.
        EXPECT_EQ(d->size(), QSize(560, 400));
        const QRect listBox(list->mapTo(d, QPoint(0, 0)), list->size());
        const QRect gallery(d->Gallery()->mapTo(d, QPoint(0, 0)), d->Gallery()->size());
        EXPECT_NEAR(listBox.width(), 113, 2);
        EXPECT_LE(gallery.left() - listBox.right(), 12);
        EXPECT_GE(gallery.right(), d->width() - 16);
        // Picking "Pie" shows its sub-styles; the third one is chosen.
        const auto items = d->TypeList()->findItems("Pie", Qt::MatchExactly);
        ASSERT_EQ(items.size(), 1);
        d->TypeList()->setCurrentItem(items[0]);
        EXPECT_EQ(d->Gallery()->Charts()[0]->Title().Text()[0], "Normal");
        editortest::SaveScreenshot(d, "gallery-list-dialog.png");
        d->Gallery()->HandleKey(Qt::Key_Right, Qt::NoModifier);
        d->Gallery()->HandleKey(Qt::Key_Right, Qt::NoModifier);
        d->Gallery()->HandleKey(Qt::Key_Return, Qt::NoModifier);
    });
    int subIndex = -1;
    TChartSeries* created = CreateSeriesFromGallery(nullptr, nullptr, chart, subIndex, false, true);
    ASSERT_NE(created, nullptr);
    EXPECT_NE(dynamic_cast<TPieSeries*>(created), nullptr);
    EXPECT_EQ(subIndex, 2);
    EXPECT_EQ(dynamic_cast<TPieSeries*>(created)->ExplodeBiggest(), 30);
}

TEST_F(GalleryTest, HooksAreInstalledAndNeedAChart) {
    ASSERT_TRUE(bool(GalleryCreateSeriesHook()));
    ASSERT_TRUE(bool(GalleryChangeSeriesTypeHook()));
    EXPECT_EQ(GalleryCreateSeriesHook()(nullptr, nullptr, nullptr), nullptr);
    TChart chart;
    TChartSeries* line = chart.CreateSeries<TLineSeries>();
    OnNextModal([](QWidget* w) { QTest::mouseClick(dynamic_cast<TPlotGallery*>(w)->BCancel(), Qt::LeftButton); });
    // Cancelled: the series stays, and its class is answered.
    const TSeriesClass* cls = GalleryChangeSeriesTypeHook()(nullptr, line);
    ASSERT_NE(cls, nullptr);
    EXPECT_EQ(cls->Name, "TLineSeries");
    EXPECT_EQ(chart.SeriesAt(0), line);
}

// The Functions tab's charts, in the registry's order, hold series with the
// type's function, and choosing one answers that function's class.
TEST_F(GalleryTest, FunctionChartsHoldTheirFunctionAndTheSelectionAnswersIt) {
    std::map<std::string, const TFunctionClass*> functions;
    TPlotSeriesTypes& registry = SeriesTypes();
    for (int i = 0; i < registry.Count(); ++i)
        if (const TPlotSeriesType* t = registry.GetItem(i); t->FunctionClass && t->GalleryPageText() == "Standard")
            functions[t->DescriptionText()] = t->FunctionClass;
    ASSERT_GE(functions.size(), 10u) << "the program registers its functions";
    TChartGalleryPanel panel;
    panel.resize(480, 360);
    panel.SetDisplaySub(false);
    panel.SetFunctionsVisible(true);
    panel.ShowPage("Standard");
    ASSERT_EQ(panel.Charts().size(), functions.size());
    std::vector<std::string> shown;
    for (auto& c : panel.Charts()) shown.push_back(TitleOf(*c));
    EXPECT_EQ(shown, (std::vector<std::string>{"Add", "Subtract", "Multiply", "Divide", "High", "Low", "Average",
                                               "y = f(x)", "Median", "Mode"}));
    for (auto& c : panel.Charts()) {
        const std::string title = TitleOf(*c);
        SCOPED_TRACE(title);
        const TFunctionClass* expected = functions[title];
        ASSERT_NE(expected, nullptr);
        ASSERT_GE(c->NumberOfSeries(), 1);
        for (int i = 0; i < c->NumberOfSeries(); ++i) {
            EXPECT_EQ(FunctionClassOf(*c->SeriesAt(i)), expected);
            EXPECT_GT(c->SeriesAt(i)->PointCount(), 0) << "a sample to look at";
        }
        panel.SelectChart(c.get());
        const TSeriesClass* seriesClass = nullptr;
        const TFunctionClass* functionClass = nullptr;
        int sub = -1;
        ASSERT_TRUE(panel.GetSelection(seriesClass, functionClass, sub));
        EXPECT_EQ(functionClass, expected);
        EXPECT_EQ(seriesClass->Name, "TLineSeries");
    }
    // A plain chart answers no function.
    panel.SetFunctionsVisible(false);
    panel.ShowPage("Standard");
    panel.SelectChart(ChartTitled(panel, "Bar"));
    const TSeriesClass* seriesClass = nullptr;
    const TFunctionClass* functionClass = FunctionClassOf(*panel.Charts()[0]->SeriesAt(0));
    int sub = -1;
    ASSERT_TRUE(panel.GetSelection(seriesClass, functionClass, sub));
    EXPECT_EQ(functionClass, nullptr);
    EXPECT_EQ(seriesClass->Name, "TBarSeries");
}

// Changing a series' type: any type may take another's place, but shape,
// Gantt, arrow and bubble charts take only the place of their own class.
TEST_F(GalleryTest, OnlyShapeGanttArrowAndBubbleKeepToTheirOwnClass) {
    const std::set<std::string> ownOnly = {"Shape", "Gantt", "Bubble", "Arrow"};
    auto without = [&](const char* title) {
        std::set<std::string> s = ownOnly;
        s.erase(title);
        return s;
    };
    const struct {
        const char* selected;
        std::set<std::string> disabled;
    } cases[] = {
        {"TBarSeries", ownOnly},
        {"TLineSeries", ownOnly},
        {"TPieSeries", ownOnly},
        {"TPyramidSeries", ownOnly},
        {"TGanttSeries", without("Gantt")},
        {"TChartShape", without("Shape")},
        {"TBubbleSeries", without("Bubble")},
        {"TArrowSeries", without("Arrow")},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.selected);
        TChart chart;
        const TSeriesClass* cls = FindSeriesClassByName(c.selected);
        ASSERT_NE(cls, nullptr);
        TChartSeries* selected = CreateSeriesOfClass(chart, *cls);
        std::set<std::string> disabled;
        int shown = 0;
        for (const char* page : {"Standard", "Extended"}) {
            TChartGalleryPanel panel;
            panel.resize(480, 360);
            panel.SetDisplaySub(false);
            panel.SetSelectedSeries(selected);
            panel.SetCheckSeries(true);
            panel.ShowPage(page);
            for (auto& g : panel.Charts()) {
                ++shown;
                if (g->GalleryEnabled()) continue;
                disabled.insert(TitleOf(*g));
                EXPECT_EQ(g->cursor().shape(), Qt::ForbiddenCursor);
            }
            ASSERT_NE(panel.SelectedChart(), nullptr);
            EXPECT_TRUE(panel.SelectedChart()->GalleryEnabled());
        }
        EXPECT_GE(shown, 14);
        EXPECT_EQ(disabled, c.disabled);
    }
}

// The gallery's charts are small: their axis labels show only while the
// window holding them is maximised.
TEST_F(GalleryTest, ChartsShowTheirAxisLabelsWhileTheGalleryIsMaximised) {
    TPlotGallery d;
    d.CB3D()->setChecked(false);
    d.resize(520, 400);
    d.show();
    QCoreApplication::processEvents();
    // Dark pixels left of the plot, where the left axis writes its labels.
    const auto labelInk = [](TGalleryChart* g) {
        const QImage image = g->grab().toImage();
        const TRect plot = g->ChartRect();
        int ink = 0;
        for (int y = plot.Top; y <= plot.Bottom && y < image.height(); ++y)
            for (int x = 1; x < plot.Left - 2 && x < image.width(); ++x)
                ink += image.pixelColor(x, y).lightness() < 110;
        return ink;
    };
    TGalleryChart* line = ChartTitled(*d.Gallery(), "Line");
    ASSERT_NE(line, nullptr);
    EXPECT_FALSE(line->LeftAxis().Labels());
    const int small = labelInk(line);
    d.showMaximized();
    for (int i = 0; i < 100 && !d.isMaximized(); ++i) QTest::qWait(10);
    ASSERT_TRUE(d.isMaximized());
    QCoreApplication::processEvents();
    for (auto& g : d.Gallery()->Charts()) {
        EXPECT_TRUE(g->LeftAxis().Labels()) << TitleOf(*g);
        EXPECT_TRUE(g->BottomAxis().Labels()) << TitleOf(*g);
    }
    EXPECT_GT(labelInk(line), small + 30);
    editortest::SaveScreenshot(&d, "gallery-maximised.png");
    d.showNormal();
    for (int i = 0; i < 100 && d.isMaximized(); ++i) QTest::qWait(10);
    QCoreApplication::processEvents();
    EXPECT_FALSE(line->LeftAxis().Labels());
    EXPECT_FALSE(line->BottomAxis().Labels());
}

// The sub-style pop-up stays inside the screen's work area on every side the
// panel may stick out of: above the top, below the bottom, past the right.
TEST_F(GalleryTest, SubGalleryPopupStaysInsideTheWorkArea) {
    const QRect work = QGuiApplication::primaryScreen()->availableGeometry();
    const struct {
        const char* where;
        QPoint at;
    } cases[] = {
        {"above the top", QPoint(work.left() + 40, work.top() - 1200)},
        {"below the bottom", QPoint(work.left() + 40, work.bottom() - 100)},
        {"past the right", QPoint(work.right() - 200, work.top() + 40)},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.where);
        TChartGalleryPanel panel;
        panel.resize(480, 360);
        panel.ShowPage("Standard");
        panel.move(c.at);
        panel.show();
        QCoreApplication::processEvents();
        panel.SelectChart(ChartTitled(panel, "Bar"));
        QRect shown;
        OnNextModal([&](QWidget* popup) {
            shown = popup->frameGeometry();
            QTest::keyClick(popup, Qt::Key_Escape);
        });
        panel.HandleKey(Qt::Key_Down, Qt::AltModifier);
        ASSERT_TRUE(shown.isValid());
        EXPECT_GE(shown.top(), work.top());
        EXPECT_LE(shown.bottom(), work.bottom());
        EXPECT_LE(shown.right(), work.right());
        // Moved back from an edge it would cross, it ends 2 pixels inside.
        if (c.at.x() > work.left() + 40) EXPECT_EQ(shown.right(), work.right() - 2);
        if (c.at.y() > work.top() + 40) EXPECT_EQ(shown.bottom(), work.bottom() - 2);
    }
}

// A page whose types show no series in a gallery gets no tab on the Series
// tab; the list-style dialog's page filter still names it.
TEST_F(GalleryTest, SeriesTabLeavesOutPagesWithoutGallerySeries) {
    struct TNoGalleryLine : TLineSeries {};
    RegisterSeriesType(SeriesClassOf<TNoGalleryLine>("TNoGalleryLine"), TPlotText::txtGalleryLine, TPlotText::txtOther,
                       0);
    struct TUnregister {
        ~TUnregister() { UnregisterSeriesOrFunction(true, typeid(TNoGalleryLine)); }
    } unregister;
    TPlotGallery d;
    d.show();
    QStringList tabs;
    for (int i = 0; i < d.TabPages()->count(); ++i) tabs << d.TabPages()->tabText(i);
    EXPECT_TRUE(tabs.contains("Standard"));
    EXPECT_TRUE(tabs.contains("Extended"));
    EXPECT_FALSE(tabs.contains("Other")) << tabs.join(", ").toStdString();
    TPlotGalleryForm list;
    EXPECT_GE(list.CBPage()->findText("Other"), 0);
}

}  // namespace

namespace {

// The list-style dialog hands arrows and Enter to its gallery wherever the
// focus is: in the type list, the page filter or on a check box.
TEST_F(GalleryTest, ListStyleDialogHandsArrowsAndEnterToTheGalleryFromAnyControl) {
    editortest::SetGalleryMode(1);
    TChart chart;
    OnNextModal([](QWidget* w) {
        auto* d = dynamic_cast<TPlotGalleryForm*>(w);
        ASSERT_NE(d, nullptr);
        // As a person has it: the dialog active, its controls with the focus.
        d->activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(d));
        const auto items = d->TypeList()->findItems("Pie", Qt::MatchExactly);
        ASSERT_EQ(items.size(), 1);
        d->TypeList()->setCurrentItem(items[0]);
        TChartGalleryPanel* gallery = d->Gallery();
        ASSERT_GE(gallery->Charts().size(), 3u);
        ASSERT_EQ(Index(*gallery, gallery->SelectedChart()), 0);
        const auto* checkBox = d->findChild<QCheckBox*>();
        ASSERT_NE(checkBox, nullptr);
        for (QWidget* focus : {static_cast<QWidget*>(d->TypeList()), static_cast<QWidget*>(d->CBPage()),
                               static_cast<QWidget*>(const_cast<QCheckBox*>(checkBox))}) {
            SCOPED_TRACE(focus->metaObject()->className());
            focus->setFocus();
            QTest::keyClick(focus, Qt::Key_Right);
            EXPECT_EQ(Index(*gallery, gallery->SelectedChart()), 1);
            focus->setFocus();
            QTest::keyClick(focus, Qt::Key_Left);
            EXPECT_EQ(Index(*gallery, gallery->SelectedChart()), 0);
        }
        d->TypeList()->setFocus();
        QTest::keyClick(d->TypeList(), Qt::Key_Right);
        QTest::keyClick(d->TypeList(), Qt::Key_Right);
        d->TypeList()->setFocus();
        QTest::keyClick(d->TypeList(), Qt::Key_Return);
    });
    int subIndex = -1;
    TChartSeries* created = CreateSeriesFromGallery(nullptr, nullptr, chart, subIndex, false, true);
    ASSERT_NE(created, nullptr);
    EXPECT_NE(dynamic_cast<TPieSeries*>(created), nullptr);
    EXPECT_EQ(subIndex, 2);
}

}  // namespace
