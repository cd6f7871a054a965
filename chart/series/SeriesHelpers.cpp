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

namespace {

// A name for a function of the series, apart from the functions of the
// series' chart (of the series alone without one).
std::string NewFunctionName(TChartSeries& series) {
    TSeriesChart* chart = series.ParentChart();
    return MakeUniqueComponentName(
        [&](const std::string& name) {
            const std::vector<TChartSeries*> all =
                chart ? chart->SeriesList().Items() : std::vector<TChartSeries*>{&series};
            for (const TChartSeries* s : all)
                if (s->Function() && s->Function()->Name() == name) return true;
            return false;
        },
        "PlotFunction");
}

}  // namespace

TPlotFunction* CreateSeriesFunction(TChartSeries& series, const TFunctionClass& functionClass) {
    if (!functionClass.Create) return nullptr;
    std::unique_ptr<TPlotFunction> function = functionClass.Create();
    function->SetName(NewFunctionName(series));
    series.AttachFunction(std::move(function));
    return series.Function();
}

TChartSeries* DuplicateSeries(TChartSeries& series) {
    const TSeriesClass* c = FindSeriesClassByName(SeriesClassName(series));
    if (!c || !c->IsClassOf(series)) return nullptr;
    TSeriesChart* chart = series.ParentChart();
    TChartSeries* copy = nullptr;
    if (chart) {
        copy = CreateSeriesOfClass(*chart, *c);
    } else {
        copy = c->Create().release();
        copy->SetName(NewSeriesName(nullptr));
    }
    const cb::rtl::TObjectRef<TChartSeries> made(copy);
    copy->AssignSeries(series);
    // The copy's function is one of its own, named as a new one is.
    if (made && copy->Function() && copy->Function()->Name().empty()) copy->Function()->SetName(NewFunctionName(*copy));
    return made.Get();
}

void ReplaceSeries(TChartSeries*& oldSeries, TChartSeries& newSeries) {
    if (!oldSeries || oldSeries == &newSeries) return;
    // The copy, the dependents' refills and the chart's listeners call
    // handlers, which may free either series or their chart. Without the
    // new series the replacement ends and the old one stays; without the old
    // one it goes on with what is left.
    const cb::rtl::TObjectRef<TChartSeries> old(oldSeries), made(&newSeries);
    TSeriesChart* chart = old->ParentChart();
    const std::string name = old->Name();
    const std::string functionName = old->Function() ? old->Function()->Name() : std::string();
    newSeries.AssignSeries(*old);
    if (!made) {
        oldSeries = old.Get();
        return;
    }
    if (old) {
        newSeries.AfterDrawValues = old->AfterDrawValues;
        newSeries.BeforeDrawValues = old->BeforeDrawValues;
        newSeries.OnAfterAdd = old->OnAfterAdd;
        newSeries.OnBeforeAdd = old->OnBeforeAdd;
        newSeries.OnClearValues = old->OnClearValues;
        newSeries.OnClick = old->OnClick;
        newSeries.OnDblClick = old->OnDblClick;
        newSeries.OnGetMarkText = old->OnGetMarkText;
        newSeries.OnGetValueText = old->OnGetValueText;
    }
    while (old && made && !old->Dependents().Items().empty()) {
        const cb::rtl::TObjectRef<TChartSeries> d(old->Dependents().Items().front());
        d->AddDataSource(&newSeries);
        // A dependent that went left the old series' dependents as it went;
        // without the new series a dependent keeps the old one.
        if (d && old && made) d->RemoveDataSource(old.Get());
    }
    if (!made) {
        oldSeries = old.Get();
        return;
    }
    if (chart && old) {
        chart->RetargetSeriesTools(old.Get(), &newSeries);
        chart->SwapSeries(old.Get(), &newSeries);
    }
    if (old) {
        if (chart)
            chart->FreeSeriesOfClass([&old](const TChartSeries* s) { return s == old.Get(); });
        else
            delete old.Get();
    }
    oldSeries = nullptr;
    if (!made) return;
    newSeries.SetName(name);
    // The function that moved over keeps its name.
    if (newSeries.Function() && newSeries.Function()->Name().empty()) newSeries.Function()->SetName(functionName);
    if (chart) chart->BroadcastSeriesEvent(&newSeries, seChangeTitle);
    if (!made) return;
    newSeries.RequestDataRefresh();
    if (made && newSeries.DataSources().empty()) newSeries.NotifyDataChanged();
}

void ChangeSeriesClass(TChartSeries*& series, const TSeriesClass& newClass) {
    if (!series || newClass.IsClassOf(*series)) return;
    TSeriesChart* chart = series->ParentChart();
    // A series of no chart is replaced by a series of no chart, which
    // whoever held the old one holds instead.
    TChartSeries* created = chart ? CreateSeriesOfClass(*chart, newClass) : newClass.Create().release();
    const cb::rtl::TObjectRef<TChartSeries> made(created);
    ReplaceSeries(series, *created);
    // Replaced: the new series, or none when a handler freed it too.
    if (!series) series = made.Get();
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
