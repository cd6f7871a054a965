// The series tab freed while a dialog it opened is up: the Values and
// Percent format dialogs, and the data source editor's question whether to
// apply its changes as another series or page is chosen. The tab's code goes
// on with the tab taken away, the dialog ends with it, and the tab is deleted
// once the calls are over.
#include "EditorTargets.h"
#include "EditorTestSupport.h"
#include "UserActions.h"
#include "tests/common/DeferredDeletes.h"

#include "chart/series/PlotFunction.h"
#include "chart/series/line/LineSeries.h"
#include "charteditors/StandardEditors.h"
#include "charteditors/series/SeriesTab.h"
#include "charteditors/series/SourceEditor.h"
#include "chartexport/native/NativeChartFile.h"
#include "platform/desktop/FreeableWidget.h"
#include "platform/rtl/Streams.h"

#include <QColorDialog>
#include <QComboBox>
#include <QMessageBox>
#include <QPointer>
#include <QPushButton>
#include <QTabWidget>

#include <cstdio>
#include <functional>
#include <memory>
#include <set>
#include <string>
#include <vector>

using namespace cb::chart;
using namespace cb::charteditors;

namespace {

struct TCopy : TPlotFunction {
    std::unique_ptr<TPlotFunction> Clone() const override { return CloneFunction<TCopy>(*this); }
};

void Activate(TFormPlotSeries& tab, const QString& caption) {
    for (int i = 0; i < tab.PageSeries->count(); ++i)
        if (tab.PageSeries->tabText(i) == caption) {
            tab.PageSeries->setCurrentIndex(i);
            return;
        }
    ADD_FAILURE() << "no page " << caption.toStdString();
}

// The data-source editor on the tab's page (the editors carry no meta-object
// of their own, so a toolkit cast would take any widget).
TBaseSourceEditor* SourceEditorOf(QWidget& tab) {
    for (QWidget* w : tab.findChildren<QWidget*>())
        if (auto* editor = dynamic_cast<TBaseSourceEditor*>(w)) return editor;
    return nullptr;
}

// After a dialog of the tab's came up and the tab was freed from it: the tab
// read as gone, is deleted once the calls are over, and left no dialog up.
void ExpectWentWithNoDialogLeft(QPointer<TFormPlotSeries>& tab) {
    if (tab) {
        EXPECT_TRUE(cb::desktop::IsGone(tab.data())) << "the tab reads as gone";
    }
    cbtest::RunDeferredDeletes();
    EXPECT_TRUE(tab.isNull()) << "the tab is deleted once the calls are over";
    delete tab.data();
    EXPECT_EQ(QApplication::activeModalWidget(), nullptr) << "no dialog is left up";
}

}  // namespace

TEST(SeriesTabFreedWhileBusy, FreedWhileADialogItOpenedIsUp) {
    RegisterStandardSeriesTypes();
    RegisterStandardEditors();
    const struct {
        const char* name;
        // Opens the dialog (the tab shows the function series "output").
        std::function<void(TFormPlotSeries&)> open;
    } cases[] = {
        {"values format",
         [](TFormPlotSeries& tab) {
             Activate(tab, "General");
             cbtest::Click(tab.Button1);
         }},
        {"percent format",
         [](TFormPlotSeries& tab) {
             Activate(tab, "General");
             cbtest::Click(tab.Button2);
         }},
        {"apply changes, page",
         [](TFormPlotSeries& tab) {
             Activate(tab, "Data Source");
             auto* editor = SourceEditorOf(tab);
             ASSERT_NE(editor, nullptr);
             editor->BApply->setEnabled(true);  // a change waits
             Activate(tab, "General");
         }},
        {"apply changes, series",
         [](TFormPlotSeries& tab) {
             Activate(tab, "Data Source");
             auto* editor = SourceEditorOf(tab);
             ASSERT_NE(editor, nullptr);
             editor->BApply->setEnabled(true);
             tab.CBSeries->setCurrentIndex(tab.CBSeries->currentIndex() == 0 ? 1 : 0);
         }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        auto chart = std::make_unique<TChart>();
        auto* source = chart->CreateSeries<TLineSeries>();
        source->SetTitle("source");
        for (double v : {5.0, 9.0, 7.0}) source->AddValue(v);
        auto* s = chart->CreateSeries<TLineSeries>();
        s->SetTitle("output");
        s->AttachFunction(std::make_unique<TCopy>());
        s->ConnectDataSource(source, true);
        QPointer<TFormPlotSeries> tab(new TFormPlotSeries);
        tab->resize(460, 520);
        tab->show();
        tab->SetSeries(s);
        tab->SelectSeries();
        bool up = false;
        cbtest::OnNextModal([&up, tab](QWidget*) {
            up = true;
            delete tab.data();
        });
        c.open(*tab);
        EXPECT_TRUE(up) << "the dialog came up";
        ExpectWentWithNoDialogLeft(tab);
    }
}

namespace {

std::string SavedChart(TChart& chart) {
    cb::rtl::TMemoryStream m;
    cb::chartexport::SaveChartToStream(chart, m, true, true);
    return std::string(m.View());
}

// The lines of the chart's text that differ from before's, each with the
// object it stands in.
std::string ChangedLines(const std::string& before, const std::string& after) {
    const QStringList a = QString::fromStdString(before).split("\r\n"), b = QString::fromStdString(after).split("\r\n");
    std::string changed, object;
    for (const QString& line : b) {
        if (line.trimmed().startsWith("object ")) object = line.trimmed().toStdString();
        if (!a.contains(line)) changed += object + ": " + line.trimmed().toStdString() + "\n";
    }
    return changed;
}

// The tab inside a window of the host's, as the chart editor holds it: the
// editors' dialogs belong to that window, not to the tab.
QPointer<TFormPlotSeries> TabOn(QWidget& host, TChartSeries* s) {
    QPointer<TFormPlotSeries> tab(new TFormPlotSeries(&host));
    tab->resize(460, 620);
    host.resize(480, 640);
    host.show();
    tab->show();
    tab->SetSeries(s);
    tab->SelectSeries();
    QCoreApplication::processEvents();
    return tab;
}

// A dialog left up is answered as a person who goes on would: a colour
// chosen, a question declined, a dialog confirmed with its OK.
void AnswerGoingOn(QWidget* w) {
    if (auto* colors = qobject_cast<QColorDialog*>(w)) {
        colors->setCurrentColor(QColor(0x12, 0x9a, 0x56));
        return colors->accept();
    }
    if (auto* box = qobject_cast<QMessageBox*>(w)) return cbtest::editors::TModalHook::Dismiss(box);
    for (QPushButton* b : w->findChildren<QPushButton*>())
        if (b->isVisible() && b->isEnabled() && b->text() == "OK") return b->click();
    if (auto* dialog = qobject_cast<QDialog*>(w)) dialog->accept();
}

}  // namespace

// Every dialog the tab's pages open, found by clicking each button on each
// page and sub-page for a series of every registered type (the tab's own
// pages once), and the colour swatch: the tab freed from inside the dialog's
// loop reads as gone; a dialog of the window's that stays up is answered,
// and nothing is written to the chart for the tab that went; the tab is
// deleted once the calls are over and no dialog is left up.
TEST(SeriesTabFreedWhileBusy, FreedInsideEveryDialogItsPagesOpen) {
    using namespace cbtest::editors;
    RegisterStandardEditors();
    std::vector<std::string> titles;
    {
        const std::unique_ptr<TWorld> world = MakeWorld();
        for (const auto& entry : world->ByType) titles.push_back(entry.first);
    }
    std::set<TPath> seen;
    int dialogs = 0;
    for (const std::string& title : titles) {
        std::vector<TButtonPlace> places;
        {
            const std::unique_ptr<TWorld> world = MakeWorld();
            world->Chart->SetView3D(false);
            QWidget host;
            QPointer<TFormPlotSeries> tab = TabOn(host, world->ByType[title]);
            std::vector<TStep> route;
            CollectButtons(tab, tab, route, places, seen);
            delete tab.data();
            cbtest::RunDeferredDeletes();
        }
        // The swatch beside the combo: once, it is the tab's own.
        if (title == titles.front()) places.push_back({{}, {}, "swatch"});
        for (const TButtonPlace& place : places) {
            SCOPED_TRACE(title + ": " + place.Caption);
            std::unique_ptr<TWorld> world = MakeWorld();
            // In 2D the editors take more of the dialogs' answers over
            // (a line's border colour becomes the series colour).
            world->Chart->SetView3D(false);
            QWidget host;
            QPointer<TFormPlotSeries> tab = TabOn(host, world->ByType[title]);
            for (const TStep& step : place.Route)
                if (auto* tabs = qobject_cast<QTabWidget*>(Find(tab, step.Tabs)))
                    ClickTabOf(tabs->tabBar(), step.Index);
            QWidget* target = place.Button.empty() ? tab->PaintBox1 : Find(tab, place.Button);
            ASSERT_NE(target, nullptr) << "found again";
            // What the click wrote before its dialog came up stays.
            std::string before;
            TModalHook hook;
            bool up = false;
            hook.Arm([&up, &before, &world, tab](QWidget* dialog) {
                up = true;
                before = SavedChart(*world->Chart);
                const QPointer<QWidget> d(dialog);
                delete tab.data();
                if (d && d->isVisible()) AnswerGoingOn(d);
            });
            QTest::mouseClick(target, Qt::LeftButton, {}, QPoint(8, target->height() / 2));
            hook.Disarm();
            if (!up) {
                delete tab.data();
                cbtest::RunDeferredDeletes();
                continue;
            }
            ++dialogs;
            ExpectWentWithNoDialogLeft(tab);
            EXPECT_EQ(ChangedLines(before, SavedChart(*world->Chart)), "") << "nothing was written after the tab went";
        }
    }
    std::printf("%zu series, %d dialogs freed under\n", titles.size(), dialogs);
    EXPECT_GT(dialogs, 20);
}
