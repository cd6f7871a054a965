#pragma once
// The charts the chart file's tests store: one holding an object of every
// class a file names, every part made.
#include "chart/component/Chart.h"
#include "chart/panel/PlotShape.h"
#include "chart/style/PlotFont.h"

#include <memory>

namespace cetest {

// The series, function and tool classes a chart file names, registered.
void RegisterTypes();
// The parts a font or shape makes on first use, made.
void MakeFontParts(cb::chart::TPlotFont& f);
void MakeShapeParts(cb::chart::TPlotCustomShape& s);
// Two custom axes with labels of their own, a series of every registered
// class with points, labels and colours, a series that averages the first
// one, and one tool of every class, everything named; every part the chart
// makes on first use is made, a picture behind the chart and in a brush.
std::unique_ptr<cb::chart::TChart> FullChart();
// FullChart with what shows what the properties multiply: nine points a
// series (the pie's 50, 40, 6, 3, 1), the left axis reaching the top of the
// double range and the bottom one past any calendar once they are not
// automatic, the pie's grouped points with their legend.
std::unique_ptr<cb::chart::TChart> EndsChart();

}  // namespace cetest
