#pragma once
// The stored properties of a chart and of everything it owns, each named
// once for writing and reading (TPropertyIO). Names follow the chart's
// properties: "Title.Font.Color", "BottomAxis.Grid.Style", "BarStyle".
// References to other objects (a tool's series, the legend's series, a
// series' data sources and custom axes) are stored by series name or axis
// position and resolved once every object exists.
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <typeindex>
#include <typeinfo>
#include <vector>

namespace cb::gfx {
class TBitmap;
class TBrush;
class TFont;
class TPen;
}  // namespace cb::gfx

namespace cb::chart {
class TChartAxis;
class TChartSeries;
class TCustomChartLegend;
class TCustomAxisPanel;
class TCustomPlotGradient;
class TCustomPlotPanel;
class TPlotCustomShape;
class TPlotCustomTool;
class TPlotFunction;
class TPlotShadow;
class TSeriesPointer;
struct TSeriesClass;
}  // namespace cb::chart

namespace cb::chartexport {

class TPropertyIO;

// --- style parts ---
void DescribePen(TPropertyIO& io, cb::gfx::TPen& pen);
void DescribeBrush(TPropertyIO& io, cb::gfx::TBrush& brush);
void DescribeFont(TPropertyIO& io, cb::gfx::TFont& font);
void DescribeGradient(TPropertyIO& io, cb::chart::TCustomPlotGradient& gradient);
void DescribeShadow(TPropertyIO& io, cb::chart::TPlotShadow& shadow);
void DescribeShape(TPropertyIO& io, cb::chart::TPlotCustomShape& shape);
// A picture (none or empty: nothing stored) as the bytes of a BMP file;
// reading sets the picture read, or none when the file has none.
void DescribePicture(TPropertyIO& io, std::string_view name, const cb::gfx::TBitmap* picture,
                     const std::function<void(const cb::gfx::TBitmap*)>& set);

// --- a panel ---
// A panel's own settings: border, margins, printing, shadow, 3D view,
// colour and bevels; zoom, panning and background for a panel that has
// them; a chart's panel settings for a chart.
void DescribePlotPanel(TPropertyIO& io, cb::chart::TCustomPlotPanel& panel);

// --- the chart ---
// The panel, its titles, legend, walls, 3D view and its six axes.
void DescribeChart(TPropertyIO& io, cb::chart::TCustomAxisPanel& chart);
// What names a series ("Legend.Series") or is held to them (the page
// shown): read once the series exist.
void DescribeChartReferences(TPropertyIO& io, cb::chart::TCustomAxisPanel& chart);
// The chart's 3D view ("View3DOptions"), part of DescribeChart: read again
// once the series exist, since a series that joins a chart may set the
// view it prefers (a pie its own).
void DescribeChartView(TPropertyIO& io, cb::chart::TCustomAxisPanel& chart);
void DescribeAxis(TPropertyIO& io, cb::chart::TChartAxis& axis);
void DescribeLegend(TPropertyIO& io, cb::chart::TCustomChartLegend& legend);

// --- series ---
// Every setting of the series' class, and its points ("Data") when
// writing with includeData or reading a file that has them. Custom axes
// are positions in the series' chart's custom axes.
void DescribeSeries(TPropertyIO& io, cb::chart::TChartSeries& series, bool includeData);
// The registered class a file names the series by (see StoredClassOf), or
// none.
const cb::chart::TSeriesClass* SeriesStoredClass(const cb::chart::TChartSeries& series);
// A series' pointer, or a callout (a pointer with an arrow).
void DescribePointer(TPropertyIO& io, cb::chart::TSeriesPointer& pointer);
// The registered name of the function's class (empty: none); the
// function types are registered at start-up.
std::string FunctionClassName(const cb::chart::TPlotFunction& function);
std::unique_ptr<cb::chart::TPlotFunction> CreateFunction(const std::string& className);
void DescribeFunction(TPropertyIO& io, cb::chart::TPlotFunction& function);

// --- tools ---
// The class name of a tool (empty for a class the file cannot name).
std::string ToolClassName(const cb::chart::TPlotCustomTool& tool);
std::unique_ptr<cb::chart::TPlotCustomTool> CreateTool(const std::string& className);
// The tool's settings; its series by name and its axis by position in the
// chart's axes, so the tool must be in its chart and the series loaded.
void DescribeTool(TPropertyIO& io, cb::chart::TPlotCustomTool& tool);

// The class a file names an object by: its own class when registered, else
// the nearest registered class it derives from (a class of the program's
// own is stored as the class it extends); none when there is neither.
template <class C, class O>
const C* StoredClassOf(const std::vector<const C*>& classes, const O& object) {
    const C* nearest = nullptr;
    for (const C* c : classes) {
        if (!c || !c->InstanceOf || !c->InstanceOf(object)) continue;
        if (c->Type == std::type_index(typeid(object))) return c;
        // c is nearer when it derives from the nearest so far.
        if (!nearest || (c->Create && nearest->InstanceOf(*c->Create()))) nearest = c;
    }
    return nearest;
}

// The series of chart named name, or none.
cb::chart::TChartSeries* SeriesNamed(cb::chart::TCustomAxisPanel& chart, const std::string& name);

}  // namespace cb::chartexport
