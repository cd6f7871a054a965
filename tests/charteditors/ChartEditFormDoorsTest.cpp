// The chart editor at the ends of what its creator and its stored settings
// give it: start pages and hidden pages past the pages it has, every option
// on and off, stored switches that are not Booleans, in and out of tree
// mode. Each dialog is shown, every page it shows is opened, the chart is
// drawn, and the dialog is closed and freed under the sanitizers; a page
// is always open unless every page is hidden.
#include "ChartEditorTestSupport.h"

#include "chart/core/PlotHelpers.h"
#include "chart/series/ChartSeriesList.h"
#include "charteditors/controls/ChartListBox.h"
#include "charteditors/series/SeriesTab.h"
#include "platform/rtl/CallDepth.h"
#include "tests/common/DeferredDeletes.h"

#include <QGuiApplication>
#include <QPointer>
#include <QScreen>
#include <QSettings>
#include <QTabBar>
#include <QTreeWidget>

#include <algorithm>
#include <climits>
#include <set>
#include <string>

using namespace cb::charteditors;
using namespace cbtest::dialog;

namespace {

QSettings EditorStore() {
    return QSettings(QSettings::IniFormat, QSettings::UserScope, "Zivivu Software", "DezAvoze Pro");
}

// Every visible tab of the dialog clicked, main pages and the Chart tab's
// sub-pages.
void VisitEveryPage(TChartEditForm& form) {
    for (QTabWidget* tabs : {form.MainPage, form.SubPage}) {
        if (!tabs->isVisible()) continue;
        for (int i = 0; i < tabs->count(); ++i)
            if (tabs->isTabVisible(i)) {
                QTest::mouseClick(tabs->tabBar(), Qt::LeftButton, {}, tabs->tabBar()->tabRect(i).center());
                QCoreApplication::processEvents();
            }
    }
}

class ChartEditorDoors : public ChartEditor {};

TEST_F(ChartEditorDoors, StartAndHiddenPagesPastThePagesItHas) {
    const std::set<int> everyPage = {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16};
    const struct {
        int start;
        std::set<int> hidden;
        unsigned options;
    } cases[] = {
        {INT_MIN, {}, kDefaultEditorOptions},
        {-2, {INT_MIN, -1, 17, INT_MAX}, kDefaultEditorOptions},
        {cetSeriesGeneral, {cetSeriesGeneral}, kDefaultEditorOptions},
        {cetSeriesMarks, {cetSeriesMarks}, kDefaultEditorOptions},
        {cetSeriesMarks, {cetSeriesMarks, cetMainSeries}, 0u},
        {cetMainSeries, {}, ~0u},
        {cetExportNative, {cetExportNative}, ~0u},
        {17, {}, kDefaultEditorOptions},
        {INT_MAX, {0}, kDefaultEditorOptions},
        {cetGeneral, everyPage, kDefaultEditorOptions},
        {cetData, everyPage, ~0u},
    };
    for (bool tree : {false, true})
        for (const auto& c : cases) {
            SCOPED_TRACE("start " + std::to_string(c.start) + (tree ? ", tree" : ""));
            WriteEditorSettingInteger("TreeMode", tree ? 1 : 0);
            auto form = Open([&](TChartEditForm& f) {
                f.StartPage = c.start;
                f.HiddenPages = c.hidden;
                f.Options = c.options;
            });
            bool anyVisible = false;
            for (int i = 0; i < form->MainPage->count(); ++i)
                anyVisible = anyVisible || form->MainPage->isTabVisible(i);
            if (anyVisible && !tree) {
                EXPECT_TRUE(form->MainPage->isTabVisible(form->MainPage->currentIndex()));
            }
            if (TFormPlotSeries* series = form->SeriesPage()) {
                EXPECT_TRUE(series->PageSeries->isTabVisible(series->PageSeries->currentIndex()));
            }
            if (tree) {
                EXPECT_TRUE(form->Tree->isVisible());
                EXPECT_GT(form->Tree->topLevelItemCount(), 0);
                for (int i = 0; i < form->Tree->topLevelItemCount(); ++i) {
                    form->Tree->setCurrentItem(form->Tree->topLevelItem(i));
                    QCoreApplication::processEvents();
                }
            } else {
                VisitEveryPage(*form);
            }
            (void)Render(chart);
            QTest::keyClick(form.get(), Qt::Key_Escape);
            form.reset();
            (void)Render(chart);
        }
    RemoveEditorSetting("TreeMode");
}

// Switches stored as anything but a Boolean: the dialog opens, shows its
// pages and goes, and what it stores on closing reads back as a place.
TEST_F(ChartEditorDoors, StoredSwitchesThatAreNotBooleans) {
    for (const char* stored : {"", "abc", "2", "-1", "2147483648", "true", "false", "0"}) {
        SCOPED_TRACE(std::string("stored \"") + stored + "\"");
        {
            QSettings s = EditorStore();
            for (const char* key : {"TreeMode", "RememberPosition", "RememberSize", "Left", "Top", "Width", "Height"})
                s.setValue(QStringLiteral("Editor/") + key, QString::fromLatin1(stored));
        }
        {
            TChartEditForm form;
            form.SetChart(chart);
            EXPECT_GE(form.width(), 100);
            EXPECT_GE(form.height(), 100);
            form.show();
            QCoreApplication::processEvents();
            if (form.Tree->isVisible())
                form.Tree->setCurrentItem(form.Tree->topLevelItem(form.Tree->topLevelItemCount() - 1));
            else
                VisitEveryPage(form);
            QTest::keyClick(&form, Qt::Key_Escape);
        }
        // What it stored on closing brings the next dialog back on the screen.
        {
            TChartEditForm again;
            again.SetChart(chart);
            const QRect screen = QGuiApplication::primaryScreen()->availableGeometry();
            EXPECT_GE(again.width(), 100);
            EXPECT_GE(again.height(), 100);
            EXPECT_LE(again.width(), std::max(screen.width(), 100));
            EXPECT_LE(again.height(), std::max(screen.height(), 100));
            if (again.RememberPosition) {
                EXPECT_TRUE(screen.contains(again.pos())) << again.x() << "," << again.y();
            }
        }
        ForgetEditorPlacement();
        for (const char* key : {"RememberPosition", "RememberSize"}) RemoveEditorSetting(key);
    }
}

// The groups list still shows a group that the chart no longer has (freed
// by the program while the dialog was open): dropping a series on its
// entry, ticking it or renaming it adds nothing and leaves the list
// refilled from the chart.
TEST_F(ChartEditorDoors, GroupEntriesPastTheChartsGroups) {
    auto form = Open([](TChartEditForm& f) { f.Options |= ceGroups; });
    // The series list keeps the room beside the groups.
    EXPECT_GT(form->LBSeries->width(), form->Groups->width());
    cb::chart::TChartSeriesList& list = chart->SeriesList();
    list.NewSeriesGroup("A");
    list.NewSeriesGroup("B");
    form->FillGroups();
    ASSERT_EQ(form->Groups->count(), 3);
    list.DeleteSeriesGroup(1);
    cb::chart::TChartSeries* s = chart->SeriesAt(0);
    for (int entry : {INT_MIN, -1, 2, 3, INT_MAX}) {
        SCOPED_TRACE(entry);
        EXPECT_FALSE(form->CanDropSeriesOnGroup(s, entry));
        form->DropSeriesOnGroup(s, entry);
        EXPECT_EQ(list.GroupCount(), 1);
        EXPECT_EQ(list.GroupAt(0)->Series.Count(), 0);
    }
    EXPECT_EQ(form->Groups->count(), 2);
    // An entry ticked, renamed and deleted after the chart lost its group.
    list.NewSeriesGroup("C");
    form->FillGroups();
    list.DeleteSeriesGroup(1);
    form->Groups->setCurrentRow(2);
    form->Groups->item(2)->setCheckState(Qt::Unchecked);
    form->RenameGroup("D");
    form->DeleteGroup();
    EXPECT_EQ(list.GroupCount(), 1);
    EXPECT_EQ(list.GroupAt(0)->Name, "A");
}

// The editor freed while its question whether to delete a group is up (the
// question's loop is a call under way, as a dialog's is) waits for the
// question's end, gone: the group the freed editor asked about stays.
TEST_F(ChartEditorDoors, AnEditorFreedWhileItAsksToDeleteAGroupDeletesNone) {
    QPointer<TChartEditForm> form(Open([](TChartEditForm& f) { f.Options |= ceGroups; }).release());
    cb::chart::TChartSeriesList& list = chart->SeriesList();
    list.NewSeriesGroup("A");
    list.NewSeriesGroup("B");
    form->FillGroups();
    form->Groups->setCurrentRow(1);
    TChartEditForm* doomed = form.data();
    SetConfirmSink([doomed](const std::string&, QWidget*) {
        const cb::rtl::TCallDepth call;
        delete doomed;
        return true;
    });
    form->DeleteGroup();
    SetConfirmSink({});
    EXPECT_EQ(list.GroupCount(), 2) << "the freed editor went on to delete the group";
    EXPECT_TRUE(cbtest::WentOnceCallsAreOver(form));
    delete form.data();
}

}  // namespace
