// The series tab freed while a dialog it opened is up: the Values and
// Percent format dialogs, and the data source editor's question whether to
// apply its changes as another series or page is chosen. The tab's code goes
// on with the tab taken away, the dialog ends with it, and the tab is deleted
// once the calls are over.
#include "EditorTestSupport.h"
#include "UserActions.h"
#include "tests/common/DeferredDeletes.h"

#include "chart/series/PlotFunction.h"
#include "chart/series/line/LineSeries.h"
#include "charteditors/StandardEditors.h"
#include "charteditors/series/SeriesTab.h"
#include "charteditors/series/SourceEditor.h"
#include "platform/desktop/FreeableWidget.h"

#include <QComboBox>
#include <QPointer>
#include <QPushButton>
#include <QTabWidget>

#include <functional>
#include <memory>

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
        if (tab) {
            EXPECT_TRUE(cb::desktop::IsGone(tab.data())) << "the tab reads as gone";
        }
        cbtest::RunDeferredDeletes();
        EXPECT_TRUE(tab.isNull()) << "the tab is deleted once the calls are over";
        delete tab.data();
        EXPECT_EQ(QApplication::activeModalWidget(), nullptr) << "no dialog is left up";
    }
}
