// The chart engine's texts where the chart editors show them, each replaced
// by a marker: the sub-gallery's captions, the axis page and the titles of
// its dialogs, the paging page.
#include "EditorTestSupport.h"

#include "app/ui/main/Startup.h"
#include "chart/axis/ChartAxis.h"
#include "chart/core/PlotTexts.h"
#include "chart/series/bar/BarSeries.h"
#include "charteditors/StandardEditors.h"
#include "charteditors/dialog/AxisPage.h"
#include "charteditors/dialog/ChartEditForm.h"
#include "charteditors/dialog/PagingPage.h"
#include "charteditors/gallery/ChartGalleryPanel.h"
#include "charteditors/gallery/GalleryChart.h"
#include "tests/chart/ReplacedTexts.h"

#include <QLabel>
#include <QPushButton>
#include <QTabBar>
#include <QTabWidget>

#include <map>
#include <set>
#include <string>
#include <vector>

using namespace cb::chart;
using namespace cb::charteditors;

using namespace charttest;

namespace {

struct EngineTextsShown : ::testing::Test {
    // A function-local static runs the program's start-up registrations on the first SetUp only,
    // so each later test in the process reuses them.
    void SetUp() override {
        // The program's start-up registrations, once per process.
        static const bool kRegistered = (cb::app::RegisterProgramTypes(), true);
        (void)kRegistered;
    }
};

// The sub-gallery of every registered series type captions its charts with
// the engine's style texts, all of them among the types.
TEST_F(EngineTextsShown, SubGalleryCaptionsAreTheStyleTexts) {
    ReplacedTexts r;
    std::map<std::string, TPlotText> styles;
    // A name starting with "txtStyle" (rfind at position 0) picks the style texts; each gets its
    // own marker, and styles maps the marker back to its id so a caption can be matched.
    for (const auto& [name, id] : kTextIds)
        if (std::string(name).rfind("txtStyle", 0) == 0) {
            r.Replace(id, Marker(id));
            styles[Marker(id)] = id;
        }
    std::set<std::string> shown;
    for (int i = 0; i < SeriesTypes().Count(); ++i) {
        const TPlotSeriesType* type = SeriesTypes().GetItem(i);
        // Types without a series class, or that carry a function class, have no sub-gallery of
        // their own and are skipped.
        if (!type->SeriesClass || type->FunctionClass) continue;
        TChartGalleryPanel panel;
        panel.resize(480, 360);
        panel.FillWithSubStyles(*type->SeriesClass);
        ASSERT_FALSE(panel.Charts().empty()) << type->SeriesClass->Name;
        for (const auto& chart : panel.Charts()) {
            // The caption is the first line of the title, or an empty string when the title has no
            // lines.
            const std::string caption = chart->Title().Text().empty() ? "" : chart->Title().Text()[0];
            EXPECT_TRUE(styles.count(caption)) << type->SeriesClass->Name << " shows \"" << caption << "\"";
            shown.insert(caption);
        }
    }
    // Every style marker must appear on at least one chart of some type; one that no type shows
    // fails here.
    for (const auto& [marker, id] : styles) EXPECT_TRUE(shown.count(marker)) << marker << " is shown nowhere";
}

// Texts the editors read as numbers take any text: one that is no number
// leaves the built-in size.
TEST_F(EngineTextsShown, SizesInTextsTakeAnyText) {
    // Each text is not a plain positive size: words, empty, negative, too large for an int, or a
    // number with a unit.
    for (const char* text : {"not a size", "", "-3", "99999999999999999999", "12px"}) {
        ReplacedTexts r;
        r.Replace(TPlotText::txtDefaultFontSize, text);
        TChartGalleryPanel panel;
        panel.resize(480, 360);
        panel.FillWithSubStyles(*FindSeriesClassByName("TBarSeries"));
        ASSERT_GE(panel.Charts().size(), 2u);
        panel.SelectChart(panel.Charts()[0].get());
        // Selecting the second chart puts the first one back to its plain look, whose title font
        // takes its size from the replaced text.
        panel.SelectChart(panel.Charts()[1].get());  // the first one looks plain again
        EXPECT_GT(panel.Charts()[0]->Title().Font().Size(), 0) << text;
    }
    for (const auto& [width, shown] :
         std::vector<std::pair<std::string, int>>{{"500", 500}, {"wide", 414}, {"0", 414}}) {
        ReplacedTexts r;
        r.Replace(TPlotText::txtEditorWidth, width);
        TChartEditForm form;
        // The width is scaled by the logical DPI over 96: at 144 DPI, for example, a width of 500
        // becomes 750.
        EXPECT_EQ(form.width(), shown * form.logicalDpiX() / 96) << width;
    }
}

TEST_F(EngineTextsShown, AxisPageAndItsDialogs) {
    RegisterStandardEditors();
    ReplacedTexts r;
    for (const TPlotText id : {TPlotText::txtValuesFormatLabel, TPlotText::txtMaximum, TPlotText::txtMinimum})
        r.Replace(id, Marker(id));
    r.Replace(TPlotText::txtDesiredIncrement, "Step of %s wanted");
    TChart chart;
    chart.resize(400, 300);
    chart.CreateSeries<TBarSeries>()->AddValue(3);
    TChartAxis& axis = chart.LeftAxis();
    // A manual axis from 10 to 100 gives the Maximum and Minimum buttons values to edit.
    axis.SetAutomatic(false);
    axis.SetMaximum(100);
    axis.SetMinimum(10);
    auto page = std::make_unique<TFormPlotAxis>();
    page->BindObject(TEditedObject::Part(&axis, static_cast<QObject*>(&chart)));
    page->show();
    // Tab 2 is clicked at its centre to show the page that holds the format label.
    QTest::mouseClick(page->PageControl->tabBar(), Qt::LeftButton, {},
                      page->PageControl->tabBar()->tabRect(2).center());
    EXPECT_EQ(page->LabelAxisFormat->text().toStdString(), Marker(TPlotText::txtValuesFormatLabel));

    const std::string name = chart.AxisTitleOrName(&axis);
    // Each case pairs a pointer to a button member with the title its dialog must show: the marker
    // and the axis name, or the increment text with its %s filled by the name.
    const struct {
        QPushButton* TFormPlotAxis::*button;
        std::string title;
    } cases[] = {
        {&TFormPlotAxis::BAxisMax, Marker(TPlotText::txtMaximum) + " " + name},
        {&TFormPlotAxis::BAxisMin, Marker(TPlotText::txtMinimum) + " " + name},
        {&TFormPlotAxis::BIncre, "Step of " + name + " wanted"},
    };
    for (const auto& c : cases) {
        std::string title;
        // The handler reads the title and closes the window from inside the modal's own loop, so
        // title is set by the time click() returns.
        cbtest::OnNextModal([&](QWidget* w) {
            title = w->windowTitle().toStdString();
            w->close();
        });
        (page.get()->*c.button)->click();
        EXPECT_EQ(title, c.title);
    }
}

TEST_F(EngineTextsShown, PagingPageCountsPagesInTheText) {
    RegisterStandardEditors();
    ReplacedTexts r;
    r.Replace(TPlotText::txtPageOf, "Seite %d von %d");
    TChart chart;
    chart.resize(400, 300);
    auto* s = chart.CreateSeries<TBarSeries>();
    for (int i = 0; i < 5; ++i) s->AddValue(i + 1);
    // Five points shown one per page give five pages.
    chart.SetMaxPointsPerPage(1);
    auto page = std::make_unique<TFormPlotPage>();
    page->BindObject(TEditedObject::Part(static_cast<TCustomChart*>(&chart), static_cast<QObject*>(&chart)));
    page->show();
    page->RefreshLabel();
    EXPECT_EQ(page->LabelPages->text().toStdString(), "Seite 1 von 5");
    // A text with no places, or too many, shows what it can.
    r.Replace(TPlotText::txtPageOf, "%d/%d (%s)");
    page->RefreshLabel();
    EXPECT_EQ(page->LabelPages->text().toStdString(), "1/5 ()");
}

}  // namespace
