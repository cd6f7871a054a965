#pragma once
// Base of components that fill a series from elsewhere (none in this
// program fills one yet): open and closed, linked to one series, filling
// it when opened and emptying it when closed.
#include "platform/rtl/ObjectRef.h"

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace cb::chart {

class TChartSeries;
class TSeriesChart;

class TPlotSeriesSource : public cb::rtl::TReferencedObject {
public:
    TPlotSeriesSource();
    // Closes the source and unlinks its series.
    virtual ~TPlotSeriesSource();
    TPlotSeriesSource(const TPlotSeriesSource&) = delete;
    TPlotSeriesSource& operator=(const TPlotSeriesSource&) = delete;

    // The linked series (not owned); null once it goes, which closes the
    // source.
    TChartSeries* Series() const { return FSeries; }
    // Closes the source and makes it the new series' source.
    void SetSeries(TChartSeries* series);
    bool Open() const { return FOpen; }
    // Opening fills the series (unless loading); closing empties it.
    virtual void SetOpen(bool on);
    virtual bool SupportsChart(TSeriesChart* chart) const {
        (void)chart;
        return true;
    }
    virtual std::string DisplayText() const { return {}; }
    // The class name of the editor form of the source's settings, as the
    // chart editors find editors by name; empty: the source has none.
    virtual std::string SettingsDialogClass() const { return {}; }
    virtual bool OffersNew() const { return false; }
    // The series' source is of this source's class.
    virtual bool MatchesSeriesSource(const TChartSeries& series) const;
    virtual void Deactivate();
    // Loads the data into the series; nothing here.
    virtual void FillSeries() {}
    virtual void Activate() { SetOpen(true); }
    // Fills again while open.
    void Reload();

    // While loading a stored form, opening does not fill; Loaded reloads.
    bool Loading() const { return FLoading; }
    void BeginLoading() { FLoading = true; }
    void Loaded();

protected:
    // Freed while calls are under way: it closes and leaves its series now.
    void Withdraw() override;

private:
    void LeaveSeries();
    friend class TChartSeries;
    // The series took another source.
    void seriesLeft() { FSeries = nullptr; }

    cb::rtl::TObjectRef<TChartSeries> FSeries;
    bool FOpen = false;
    bool FLoading = false;
    bool FDestroying = false;
};

// Data-source style classes the series editor lists (empty in this program).
using TSeriesSourceFactory = std::function<std::unique_ptr<TPlotSeriesSource>()>;
std::vector<TSeriesSourceFactory>& DataSourceStyleList();

}  // namespace cb::chart
