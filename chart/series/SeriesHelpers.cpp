#include "chart/series/SeriesHelpers.h"

#include "chart/core/PlotHelpers.h"
#include "chart/core/PlotResources.h"
#include "chart/series/ChartSeries.h"
#include "chart/series/ChartSeriesList.h"
#include "chart/series/PlotFunction.h"
#include "chart/series/SeriesChart.h"
#include "platform/gfx/Bitmap.h"
#include "platform/gfx/Canvas.h"

namespace cb::chart {

std::string NewSeriesName(const TSeriesChart* chart) {
    return MakeUniqueComponentName(
        [chart](const std::string& name) {
            if (!chart) return false;
            for (const TChartSeries* s : const_cast<TSeriesChart*>(chart)->SeriesList().Items())
                if (s->Name() == name) return true;
            return false;
        },
        "Series");
}

TChartSeries* CreateSeriesOfClass(TSeriesChart& chart, const TSeriesClass& seriesClass,
                                  const TFunctionClass* functionClass) {
    std::unique_ptr<TChartSeries> series = seriesClass.Create();
    series->SetName(NewSeriesName(&chart));
    TChartSeries* adopted = chart.AdoptSeries(std::move(series));
    if (functionClass) CreateSeriesFunction(*adopted, *functionClass);
    return adopted;
}

TPlotFunction* CreateSeriesFunction(TChartSeries& series, const TFunctionClass& functionClass) {
    if (!functionClass.Create) return nullptr;
    series.AttachFunction(functionClass.Create());
    return series.Function();
}

TChartSeries* DuplicateSeries(TChartSeries& series) {
    TSeriesChart* chart = series.ParentChart();
    if (!chart) return nullptr;
    const TSeriesClass* c = FindSeriesClassByName(SeriesClassName(series));
    if (!c || !c->IsClassOf(series)) return nullptr;
    TChartSeries* copy = CreateSeriesOfClass(*chart, *c);
    copy->AssignSeries(series);
    return copy;
}

void ReplaceSeries(TChartSeries*& oldSeries, TChartSeries& newSeries) {
    if (!oldSeries || oldSeries == &newSeries) return;
    TChartSeries& old = *oldSeries;
    newSeries.AssignSeries(old);
    newSeries.AfterDrawValues = old.AfterDrawValues;
    newSeries.BeforeDrawValues = old.BeforeDrawValues;
    newSeries.OnAfterAdd = old.OnAfterAdd;
    newSeries.OnBeforeAdd = old.OnBeforeAdd;
    newSeries.OnClearValues = old.OnClearValues;
    newSeries.OnClick = old.OnClick;
    newSeries.OnDblClick = old.OnDblClick;
    newSeries.OnGetMarkText = old.OnGetMarkText;
    newSeries.OnGetValueText = old.OnGetValueText;
    const std::string name = old.Name();
    while (!old.Dependents().Items().empty()) {
        TChartSeries* d = old.Dependents().Items().front();
        d->AddDataSource(&newSeries);
        d->RemoveDataSource(&old);
    }
    TSeriesChart* chart = old.ParentChart();
    if (chart) {
        chart->RetargetSeriesTools(&old, &newSeries);
        chart->SwapSeries(&old, &newSeries);
        chart->FreeSeriesOfClass([&old](const TChartSeries* s) { return s == &old; });
    } else
        delete oldSeries;
    oldSeries = nullptr;
    newSeries.SetName(name);
    if (chart) chart->BroadcastSeriesEvent(&newSeries, seChangeTitle);
    newSeries.RequestDataRefresh();
    if (newSeries.DataSources().empty()) newSeries.NotifyDataChanged();
}

void ChangeSeriesClass(TChartSeries*& series, const TSeriesClass& newClass) {
    if (!series || newClass.IsClassOf(*series)) return;
    TSeriesChart* chart = series->ParentChart();
    if (!chart) return;
    TChartSeries* created = CreateSeriesOfClass(*chart, newClass);
    ReplaceSeries(series, *created);
    series = created;
}

void ClearDataSources(TChartSeries& series) {
    const bool fed = !series.DataSources().empty();
    series.UnlinkFromSources();
    if (fed && !series.ManualData()) series.RemoveAllPoints();
}

void DrawSeriesIcon(cb::gfx::TCanvas& canvas, const TChartSeries& series, int x, int y) {
    cb::gfx::TBitmap icon;
    if (LoadSeriesClassBitmap(SeriesClassName(series), SeriesParentClassName(series), icon)) canvas.Draw(x, y, icon);
}

}  // namespace cb::chart
