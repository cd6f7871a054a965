/*
 * Keeps a source linked to at most one series and either open or closed. Opening fills the series
 * through FillSeries unless a stored form is loading, and closing empties it unless the source or
 * the series is being destroyed. The link is a TObjectRef whose OnGone handler closes the source
 * when the series goes. LeaveSeries runs on destruction or withdrawal and unlinks both sides. A
 * caller loading a stored form calls BeginLoading and then Loaded, which refills a source that is
 * open.
 */
#include "chart/series/PlotSeriesSource.h"

#include "chart/series/ChartSeries.h"

#include <typeinfo>

namespace cb::chart {

TPlotSeriesSource::TPlotSeriesSource() {
    // When the linked series goes, the source closes through this handler.
    FSeries.OnGone = [this] { Deactivate(); };
}

TPlotSeriesSource::~TPlotSeriesSource() {
    LeaveSeries();
}

void TPlotSeriesSource::Withdraw() {
    LeaveSeries();
}

void TPlotSeriesSource::LeaveSeries() {
    // Set before closing so that the close below skips emptying the series.
    FDestroying = true;
    Deactivate();
    if (FSeries) FSeries->SetSeriesSource(nullptr);
}

void TPlotSeriesSource::SetSeries(TChartSeries* series) {
    if (series == FSeries) return;
    // Closing empties the series, whose handlers may free this source or the
    // series it moves to.
    const cb::rtl::TObjectRef<TPlotSeriesSource> self(this);
    const cb::rtl::TObjectRef<TChartSeries> next(series);
    Deactivate();
    if (!self) return;
    TChartSeries* old = FSeries;
    FSeries = next.Get();
    // The old series is only unlinked when it still names this source as its own.
    if (old && old->SeriesSource() == this) old->SetSeriesSource(nullptr);
    if (next) next->SetSeriesSource(this);
}

void TPlotSeriesSource::SetOpen(bool on) {
    if (on == FOpen) return;
    // Filling or emptying the series calls its handlers, which may free
    // this source.
    const cb::rtl::TObjectRef<TPlotSeriesSource> self(this);
    if (FSeries) {
        if (on) {
            if (!FLoading) FillSeries();
        } else if (!FDestroying && !FSeries->Destroying()) {
            FSeries->RemoveAllPoints();
        }
    }
    if (self) FOpen = on;
}

bool TPlotSeriesSource::MatchesSeriesSource(const TChartSeries& series) const {
    const TPlotSeriesSource* source = series.SeriesSource();
    // Compares dynamic types, so a source of a derived class does not match.
    return source && typeid(*source) == typeid(*this);
}

void TPlotSeriesSource::Deactivate() {
    // While loading, nothing closes and the open state stays as loaded.
    if (!FLoading) SetOpen(false);
}

void TPlotSeriesSource::Reload() {
    if (FOpen && !FLoading) FillSeries();
}

void TPlotSeriesSource::Loaded() {
    FLoading = false;
    Reload();
}

std::vector<TSeriesSourceFactory>& DataSourceStyleList() {
    static std::vector<TSeriesSourceFactory> list;
    return list;
}

}  // namespace cb::chart
