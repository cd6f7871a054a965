// The 3D page's controls follow the chart: the orthogonal switch, rotation,
// elevation and the orthogonal angle are enabled as the chart's 3D, its
// orthogonal view and a pie as its first active series allow, when the
// page opens and when its own switches are clicked.
#include "ChartEditorTestSupport.h"

#include "chart/series/pie/PieSeries.h"
#include "charteditors/dialog/View3DPage.h"

#include <QCheckBox>
#include <QSlider>
#include <QSpinBox>

#include <vector>

using namespace cb::chart;
using namespace cb::charteditors;
using namespace cbtest::dialog;

namespace {

class View3DEnabling : public ChartEditor {};

struct TEnabled {
    bool orthogonal, elevation, rotation, angle;
};

TEnabled EnabledOf(const TFormPlot3D& page) {
    return {page.CBOrthogonal->isEnabled(), page.SBElevation->isEnabled(), page.SBRotation->isEnabled(),
            page.UDOrthoAngle->isEnabled()};
}

void ExpectEnabled(const TFormPlot3D& page, const TEnabled& want) {
    const TEnabled got = EnabledOf(page);
    EXPECT_EQ(got.orthogonal, want.orthogonal) << "orthogonal";
    EXPECT_EQ(got.elevation, want.elevation) << "elevation";
    EXPECT_EQ(got.rotation, want.rotation) << "rotation";
    EXPECT_EQ(got.angle, want.angle) << "angle";
}

TEST_F(View3DEnabling, ControlsFollowTheChartsView) {
    const struct {
        const char* name;
        bool view3D, orthogonal, pie;
        TEnabled want;
    } cases[] = {
        {"3D", true, false, false, {true, true, true, true}},
        {"3D orthogonal", true, true, false, {true, false, false, true}},
        {"2D", false, false, false, {false, false, false, false}},
        {"2D orthogonal", false, true, false, {false, false, false, false}},
        {"3D pie", true, false, true, {false, true, false, false}},
        {"2D pie", false, false, true, {false, false, false, false}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        TChartSeries* first = chart->SeriesAt(0);
        TPieSeries* pie = nullptr;
        // A pie after the chart's series, which are switched off.
        std::vector<bool> active;
        for (int i = 0; i < chart->NumberOfSeries(); ++i) active.push_back(chart->SeriesAt(i)->Active());
        if (c.pie) {
            for (int i = 0; i < chart->NumberOfSeries(); ++i) chart->SeriesAt(i)->SetActive(false);
            pie = chart->CreateSeries<TPieSeries>();
        }
        chart->SetView3D(c.view3D);
        chart->View3DOptions().SetOrthogonal(c.orthogonal);
        {
            auto form = Open();
            auto* page = SubPage<TFormPlot3D>(*form, form->Tab3D, cet3D);
            ASSERT_NE(page, nullptr);
            ExpectEnabled(*page, c.want);
        }
        if (pie) chart->FreeSeriesOfClass([pie](const TChartSeries* s) { return s == pie; });
        for (std::size_t i = 0; i < active.size(); ++i) chart->SeriesAt(int(i))->SetActive(active[i]);
        ASSERT_EQ(chart->SeriesAt(0), first);
    }
}

// Clicking "3 Dimensions" and "Orthogonal" on the page enables what the new
// view allows.
TEST_F(View3DEnabling, ClickedSwitchesEnableWhatTheViewAllows) {
    chart->SetView3D(true);
    chart->View3DOptions().SetOrthogonal(false);
    auto form = Open();
    auto* page = SubPage<TFormPlot3D>(*form, form->Tab3D, cet3D);
    ASSERT_NE(page, nullptr);
    Click(page->CBOrthogonal);
    EXPECT_TRUE(chart->View3DOptions().Orthogonal());
    ExpectEnabled(*page, {true, false, false, true});
    Click(page->CBView3d);
    EXPECT_FALSE(chart->View3D());
    ExpectEnabled(*page, {false, false, false, false});
    Click(page->CBView3d);
    Click(page->CBOrthogonal);
    EXPECT_TRUE(chart->View3D());
    EXPECT_FALSE(chart->View3DOptions().Orthogonal());
    ExpectEnabled(*page, {true, true, true, true});
}

}  // namespace
