#pragma once
// Creating, duplicating and converting series the way galleries and
// editors need, and putting one series in another's place.
#include "chart/series/SeriesTypes.h"

#include <memory>
#include <string>

namespace cb::gfx {
class TCanvas;
}

namespace cb::chart {

class TChartSeries;
class TPlotFunction;
class TSeriesChart;

// The series' gallery picture (its class's, else its parent class's) drawn
// unscaled with its top-left corner at (x, y); nothing without a picture.
void DrawSeriesIcon(cb::gfx::TCanvas& canvas, const TChartSeries& series, int x, int y);
// The name of the class the series' class derives from, named as
// SeriesClassName names classes (a registered class by the kind of the
// series); empty for none.
std::string SeriesParentClassName(const TChartSeries& series);

// Empties the series' data sources (the clear of its list of sources): it
// follows them no more, and the points they gave go with them; points
// entered by hand stay.
void ClearDataSources(TChartSeries& series);

// "Series" and the first number no series of the chart is named with.
std::string NewSeriesName(const TSeriesChart* chart);
// A named series of the class in the chart (which owns it), with a new
// function of functionClass attached when one is given.
TChartSeries* CreateSeriesOfClass(TSeriesChart& chart, const TSeriesClass& seriesClass,
                                  const TFunctionClass* functionClass = nullptr);
// A new function of the class attached to the series (which owns it and is
// filled by it); the function the series had before is freed.
TPlotFunction* CreateSeriesFunction(TChartSeries& series, const TFunctionClass& functionClass);
// A copy of the series in its chart; of a series of no chart, a copy of
// no chart, which the caller frees.
TChartSeries* DuplicateSeries(TChartSeries& series);
// Puts newSeries in oldSeries' place: settings, points, handlers, name,
// dependents, tools and list position move over; oldSeries is freed and
// the pointer cleared.
void ReplaceSeries(TChartSeries*& oldSeries, TChartSeries& newSeries);
// Converts the series to another class; the pointer then refers to the
// new series (of no chart for a series of no chart: the old one is freed,
// and whoever held it holds the new one). Nothing happens when the class
// is the same.
void ChangeSeriesClass(TChartSeries*& series, const TSeriesClass& newClass);

}  // namespace cb::chart
