/*
 * Lets the user choose the series a series tool works on. FormShow refills the combo with a "none"
 * item at index 0 followed by the chart's series, each item carrying its series pointer as data,
 * and watches each listed series. Picking an item hands that pointer to the tool. A watched series
 * that is freed is removed from the list.
 */
#include "charteditors/series/SeriesToolEditor.h"
#include "chart/core/PlotTexts.h"
#include "charteditors/common/EditorHelpers.h"

#include "chart/series/ChartSeries.h"
#include "chart/series/ChartSeriesList.h"
#include "chart/series/SeriesContent.h"
#include "chart/tools/CustomAxisPanel.h"
#include "chart/tools/PlotCustomTool.h"
#include "charteditors/series/SeriesEditorKit.h"

namespace cb::charteditors {

using namespace cb::chart;

TSeriesToolEditor::TSeriesToolEditor(QWidget* owner) : TEditorForm(owner) {
    setWindowTitle("Series");
    TEditorGrid g(this);
    CBSeries = g.Combo("CBSeries", "&Series:", {});
    CBSeries->setMinimumWidth(145);
    g.Layout()->setRowStretch(1, 1);
    connect(CBSeries, &QComboBox::currentIndexChanged, this, [this](int i) {
        // Skips changes made while the combo is being filled, and index -1, which clearing the
        // combo produces.
        if (Filling() || !Tool() || i < 0) return;
        Tool()->SetSeries(static_cast<TChartSeries*>(CBSeries->itemData(i).value<void*>()));
    });
    // A series freed elsewhere leaves the list (the tool drops it itself).
    FListed.OnGone = [this](const void* series) {
        // Keeps the index change below from reaching the tool.
        TFilling filling(*this);
        const int at = CBSeries->findData(QVariant::fromValue(const_cast<void*>(series)));
        if (at < 0) return;
        // Falls back to "none" before removing the current item.
        if (at == CBSeries->currentIndex()) CBSeries->setCurrentIndex(0);
        CBSeries->removeItem(at);
        // The combo stays enabled only while a series remains besides "none".
        CBSeries->setEnabled(CBSeries->count() > 1);
    };
}

TPlotCustomToolSeries* TSeriesToolEditor::Tool() const {
    return Edited().As<TPlotCustomToolSeries>();
}

void TSeriesToolEditor::FormShow() {
    CBSeries->clear();
    FListed.Clear();
    TPlotCustomToolSeries* tool = Tool();
    if (!tool) return;
    std::vector<std::pair<std::string, TChartSeries*>> items;
    if (TCustomAxisPanel* chart = tool->ParentChart()) ListSeriesInStrings(items, chart->SeriesList(), true);
    CBSeries->setEnabled(!items.empty());
    CBSeries->addItem(EngineText(cb::chart::TPlotText::txtNone), QVariant::fromValue<void*>(nullptr));
    for (const auto& [title, series] : items) {
        CBSeries->addItem(QString::fromStdString(title), QVariant::fromValue<void*>(series));
        FListed.Watch(series);
    }
    const int at = CBSeries->findData(QVariant::fromValue<void*>(tool->Series()));
    // A tool series not in the list shows as "none".
    CBSeries->setCurrentIndex(at < 0 ? 0 : at);
}

}  // namespace cb::charteditors
