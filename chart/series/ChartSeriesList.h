#pragma once
// The chart's series in drawing order, with the named series groups.
#include "chart/series/ChartSeries.h"

#include <memory>
#include <string>
#include <vector>

namespace cb::chart {

class TSeriesChart;

enum TSeriesGroupActive {
    gaYes,
    gaNo,
    gaSome
};

// A named group of series. Held through a TObjectRef where it is kept past
// a call (the editors' groups list).
class TSeriesGroup : public cb::rtl::TReferencedObject {
public:
    std::string Name;
    TCustomSeriesList Series;
    // A copy of the given list.
    void SetSeries(const TCustomSeriesList& list) { Series = list; }
    // gaYes when every series is active (also for an empty group), gaNo
    // when none is, else gaSome.
    TSeriesGroupActive Active() const;
    // gaYes and gaNo switch every series; gaSome changes nothing.
    void SetActive(TSeriesGroupActive value);
};

// The groups of one chart, owned, in the order they were made.
class TSeriesGroups {
public:
    int Count() const { return int(FItems.size()); }
    // ChartException for an index outside the groups.
    TSeriesGroup* GroupAt(int index) const;
    // The first group holding the series, -1 when none.
    int GroupIndexOfSeries(const TChartSeries* series) const;
    // A new empty group at the end.
    TSeriesGroup* Add(const std::string& name);
    // Frees the group (ChartException for an index outside the groups);
    // its series stay in the chart.
    void Delete(int index);
    void Clear();
    // The series leaves every group (it left the chart).
    void RemoveSeries(const TChartSeries* series);
    // Two series of one group trade their places in it (the chart
    // exchanged them).
    void ExchangeSeries(const TChartSeries* a, const TChartSeries* b);

private:
    std::vector<std::unique_ptr<TSeriesGroup>> FItems;
};

// The chart's series in drawing order, with the series groups. Only looks at
// the series: the chart owns them.
class TChartSeriesList : public TCustomSeriesList {
public:
    explicit TChartSeriesList(TSeriesChart* chart) : FChart(chart) {}
    TSeriesChart* Chart() const { return FChart; }
    // ChartException for an index outside the list, none, or a series
    // listed at another index.
    void PutSeries(int index, TChartSeries* series);
    void EmptyAllSeries();
    // True for an empty list.
    bool EverySeriesActive() const;
    void SetEverySeriesActive(bool on);
    TSeriesGroups& Groups() { return FGroups; }
    const TSeriesGroups& Groups() const { return FGroups; }
    // Appends a group of that name to the groups and returns it.
    TSeriesGroup* NewSeriesGroup(const std::string& name) { return FGroups.Add(name); }
    // The groups' own operations, here for the chart editors.
    void DeleteSeriesGroup(int index) { FGroups.Delete(index); }
    int GroupCount() const { return FGroups.Count(); }
    TSeriesGroup* GroupAt(int index) const { return FGroups.GroupAt(index); }
    int GroupIndexOfSeries(const TChartSeries* series) const { return FGroups.GroupIndexOfSeries(series); }

private:
    TSeriesChart* FChart;  // owner
    TSeriesGroups FGroups;
};

}  // namespace cb::chart
