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

namespace {

// Puts back every text it replaced when the test ends.
struct ReplacedTexts {
    std::vector<std::pair<TPlotText, std::string>> kept;
    void Replace(TPlotText id, const std::string& value) {
        kept.emplace_back(id, PlotText(id));
        SetPlotText(id, value);
    }
    ~ReplacedTexts() {
        for (auto it = kept.rbegin(); it != kept.rend(); ++it) SetPlotText(it->first, it->second);
    }
};

// A text no literal of the engine holds, naming the text it stands for.
std::string Marker(TPlotText id) {
    return "@" + std::to_string(int(id)) + "@";
}

const std::pair<const char*, TPlotText> kTextIds[] = {
#define CB_TEXT_ID_ENTRY(id, value) {#id, TPlotText::id},
    CB_PLOT_TEXTS(CB_TEXT_ID_ENTRY)
#undef CB_TEXT_ID_ENTRY
};

struct EngineTextsShown : ::testing::Test {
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
    for (const auto& [name, id] : kTextIds)
        if (std::string(name).rfind("txtStyle", 0) == 0) {
            r.Replace(id, Marker(id));
            styles[Marker(id)] = id;
        }
    std::set<std::string> shown;
    for (int i = 0; i < SeriesTypes().Count(); ++i) {
        const TPlotSeriesType* type = SeriesTypes().GetItem(i);
        if (!type->SeriesClass || type->FunctionClass) continue;
        TChartGalleryPanel panel;
        panel.resize(480, 360);
        panel.FillWithSubStyles(*type->SeriesClass);
        ASSERT_FALSE(panel.Charts().empty()) << type->SeriesClass->Name;
        for (const auto& chart : panel.Charts()) {
            const std::string caption = chart->Title().Text().empty() ? "" : chart->Title().Text()[0];
            EXPECT_TRUE(styles.count(caption)) << type->SeriesClass->Name << " shows \"" << caption << "\"";
            shown.insert(caption);
        }
    }
    for (const auto& [marker, id] : styles) EXPECT_TRUE(shown.count(marker)) << marker << " is shown nowhere";
}

}  // namespace
