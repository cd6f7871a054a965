// The series gallery at the ends of what it accepts: rows and columns set
// to the ends of int and around zero before and after a page is shown, then
// laid out, walked with every arrow key from the first and the last chart,
// its sub-styles opened, resized and painted. The charts stay inside the
// panel, the keys never leave the charts that exist, and under the
// sanitizers no size or index overflows on the way.
#include "ChartEditorTestSupport.h"
#include "GalleryTestSupport.h"

#include "chart/component/Chart.h"
#include "chart/series/ChartSeries.h"
#include "chart/series/SeriesTypes.h"
#include "charteditors/gallery/ChartGalleryPanel.h"
#include "charteditors/gallery/GalleryChart.h"
#include "charteditors/gallery/SeriesGallery.h"

#include <QSettings>
#include <QTest>

#include <gtest/gtest.h>

#include <climits>
#include <memory>

using namespace cb::chart;
using namespace cb::charteditors;
using editortest::OnNextModal;

namespace {

struct GalleryDoors : ::testing::Test {
    void SetUp() override {
        cbtest::dialog::RegisterProgramTypesOnce();
        QSettings(QSettings::IniFormat, QSettings::UserScope, "Zivivu Software", "DezAvoze Pro").clear();
    }
};

int IndexOf(const TChartGalleryPanel& panel, const TGalleryChart* chart) {
    for (std::size_t i = 0; i < panel.Charts().size(); ++i)
        if (panel.Charts()[i].get() == chart) return int(i);
    return -1;
}

// Every chart lies inside the panel (or has no size at all).
void ExpectInside(const TChartGalleryPanel& panel, const char* when) {
    for (const auto& c : panel.Charts()) {
        const QRect g = c->geometry();
        if (g.isEmpty()) continue;
        EXPECT_GE(g.left(), 0) << when;
        EXPECT_GE(g.top(), 0) << when;
        EXPECT_LE(g.right(), panel.width() - 1) << when;
    }
}

// Arrow keys from the first and the last chart: the selection stays on a
// chart of the panel.
void WalkKeys(TChartGalleryPanel& panel) {
    const int n = int(panel.Charts().size());
    if (n == 0) return;
    for (int from : {0, n - 1})
        for (int key : {Qt::Key_Left, Qt::Key_Right, Qt::Key_Up, Qt::Key_Down}) {
            panel.SetSelectedChart(panel.Charts()[std::size_t(from)].get());
            panel.HandleKey(key, Qt::NoModifier);
            const int at = IndexOf(panel, panel.SelectedChart());
            EXPECT_TRUE(at >= 0 && at < n) << "from " << from << " key " << key << ": " << at;
        }
}

TEST_F(GalleryDoors, RowsAndColumnsAtTheEndsOfInt) {
    const int counts[] = {INT_MIN, -1, 0, 1, INT_MAX};
    struct TCase {
        int rows, cols;
    };
    std::vector<TCase> cases;
    for (int v : counts) {
        cases.push_back({v, 4});
        cases.push_back({3, v});
    }
    cases.push_back({INT_MAX, INT_MAX});
    cases.push_back({INT_MIN, INT_MIN});

    for (const TCase& c : cases) {
        SCOPED_TRACE("rows " + std::to_string(c.rows) + ", cols " + std::to_string(c.cols));
        TChartGalleryPanel panel;
        panel.SetDisplaySub(false);
        panel.resize(480, 360);
        panel.SetNumRows(c.rows);
        panel.SetNumCols(c.cols);
        panel.ShowPage("Standard");
        const int n = int(panel.Charts().size());
        ASSERT_GT(n, 0);
        if (c.cols > 0) {
            // Enough rows for every chart, three when they fit.
            EXPECT_GE(static_cast<long long>(panel.NumRows()) * c.cols, static_cast<long long>(n));
        }
        ExpectInside(panel, "shown");
        WalkKeys(panel);

        // Set again once the page is shown, the panel laid out anew.
        panel.SetNumRows(c.rows);
        panel.SetNumCols(c.cols);
        ExpectInside(panel, "set again");
        WalkKeys(panel);
        // Rows or columns of 0 or less leave the charts where they were.
        panel.resize(97, 31);
        panel.show();
        if (c.rows > 0 && c.cols > 0) ExpectInside(panel, "resized");
        (void)panel.grab();

        // The sub-styles of the focused chart, opened from the keyboard.
        if (panel.SelectedChart()) {
            panel.SetDisplaySub(true);
            auto opened = std::make_shared<bool>(false);
            OnNextModal([opened](QWidget* popup) {
                *opened = true;
                QTest::keyClick(popup, Qt::Key_Escape);
            });
            panel.HandleKey(Qt::Key_Down, Qt::AltModifier);
            ASSERT_TRUE(*opened);
        }
    }
}

// A sub-style gallery filled into a panel of any shape: placed inside it
// when it has columns, walked and drawn.
TEST_F(GalleryDoors, SubStylesInAPanelOfAnyShape) {
    const TSeriesClass* bar = FindSeriesClassByName("TBarSeries");
    ASSERT_NE(bar, nullptr);
    for (int cols : {INT_MIN, 0, 1, INT_MAX}) {
        SCOPED_TRACE(cols);
        TChartGalleryPanel panel;
        panel.resize(300, 200);
        panel.SetNumCols(cols);
        panel.FillWithSubStyles(*bar);
        EXPECT_GT(panel.Charts().size(), 1u);
        if (cols > 0) ExpectInside(panel, "filled");
        panel.RefreshFocusLook();
        WalkKeys(panel);
        (void)panel.grab();
    }
}

// The stored "GalleryMode" at the ends of int and as text: 0 (or no number
// at all) opens the tabbed dialog, any other number the list; Cancel adds
// no series.
TEST_F(GalleryDoors, StoredGalleryModeAtTheEnds) {
    const struct {
        QVariant stored;
        bool tabbed;
    } cases[] = {
        {QVariant(), true}, {0, true},        {INT_MIN, false}, {-1, false},
        {1, false},         {INT_MAX, false}, {"abc", true},    {"", true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.stored.toString().toStdString());
        QSettings s(QSettings::IniFormat, QSettings::UserScope, "Zivivu Software", "DezAvoze Pro");
        if (c.stored.isValid())
            s.setValue("Editor/GalleryMode", c.stored);
        else
            s.remove("Editor/GalleryMode");
        s.sync();
        TChart chart;
        bool tabbed = false, seen = false;
        OnNextModal([&](QWidget* w) {
            seen = true;
            tabbed = dynamic_cast<TPlotGallery*>(w) != nullptr;
            EXPECT_TRUE(tabbed || dynamic_cast<TPlotGalleryForm*>(w));
            static_cast<QDialog*>(w)->reject();
        });
        int subIndex = 0;
        EXPECT_EQ(CreateSeriesFromGallery(nullptr, nullptr, chart, subIndex, false, true), nullptr);
        EXPECT_TRUE(seen);
        EXPECT_EQ(tabbed, c.tabbed);
        EXPECT_EQ(chart.NumberOfSeries(), 0);
    }
}

}  // namespace
