#pragma once
// What drawing a chart costs, element by element: the one model by which a
// chart file is held to what a chart draws in a moment (the native chart
// file neither reads nor writes a chart that costs more than
// kDrawCostLimit). Every element a chart draws once per point, per label or
// per line (series points, pointers, marks and their boxes, axis labels,
// ticks and grid lines, legend items, lines of text, drawn lines) costs a
// fixed part and a part per pixel it covers, and each effect it has (seen
// through, a gradient, 3D, a shadow) adds its own; the figures are
// nanoseconds of the optimised build on a chart of the reference size,
// measured by bench/chart/bench_drawcost.cpp (DrawCost.cpp lists them). An
// element larger than the reference chart is cut to it, as drawing cuts it.
#include <cstdint>
#include <string>
#include <vector>

namespace cb::chart {

class TCustomAxisPanel;

// The chart the figures are taken at, and the cost a chart may have there:
// a quarter of a second (a chart at the limit draws in a few seconds in
// the sanitized test build).
inline constexpr int kReferenceChartWidth = 600;
inline constexpr int kReferenceChartHeight = 400;
inline constexpr double kDrawCostLimit = 250e6;

// Count elements of one kind, alike.
struct TDrawCostItem {
    std::string Element;  // "series Dots: Marks", "LeftAxis: labels"
    std::string Look;     // "pointers of 2001 x 2001 pixels, seen through"
    std::int64_t Count = 0;
    double Each = 0;  // nanoseconds
    double Total() const { return double(Count) * Each; }
};

struct TDrawCost {
    std::vector<TDrawCostItem> Items;
    double Total() const;
    // The item that costs most, or none.
    const TDrawCostItem* Largest() const;
};

// The elements of the chart (active series, shown axes, legend, titles,
// tools) and what drawing them costs at the reference size.
TDrawCost ChartDrawCost(TCustomAxisPanel& chart);
// Empty when the chart costs no more than kDrawCostLimit; else why it
// takes too long to draw, naming the element that costs most: "series
// Dots: Marks: 2000 marks of 1800 x 1000 pixels, seen through, take 9.8 s
// to draw at 600 x 400 (the whole chart 9.9 s, at most 0.25 s)".
std::string DrawCostRefusal(TCustomAxisPanel& chart);

}  // namespace cb::chart
