#pragma once
// The native chart file: the bytes 60 30 57 01, then the chart with all
// its properties and everything it owns (custom axes, series with their
// settings, functions and, optionally, points; tools), each object keeping
// the properties that differ from a new object's; and its text form, which
// begins with "object".
#include <cstddef>
#include <string>
#include <vector>

namespace cb::rtl {
class TStream;
}
namespace cb::chart {
class TCustomAxisPanel;
class TCustomPlotPanel;
}  // namespace cb::chart

namespace cb::chartexport {

struct TFileObject;
struct TStoredBound;

// With includeData every series keeps its points; asText writes the text
// form instead. A series, function or tool whose class a chart file cannot
// name raises ChartException.
void SaveChartToStream(cb::chart::TCustomAxisPanel& chart, cb::rtl::TStream& stream, bool includeData, bool asText);
// Appends ".dza" to a name without extension; written beside the file and
// renamed into place.
void SaveChartToFile(cb::chart::TCustomAxisPanel& chart, std::string fileName, bool includeData, bool asText);
// A panel that is no chart: the header (none in the text form), then the
// panel as one object of class "TCustomPlotPanel" with its own settings
// that differ from a new panel's (border, margins, bevels, colour, 3D view;
// zoom, panning and background when it has them). A chart is saved whole,
// as SaveChartToStream does. Loading such a file into a chart refuses it.
void SavePanelToStream(cb::chart::TCustomPlotPanel& panel, cb::rtl::TStream& stream, bool asText);
// As SaveChartToFile, for any panel.
void SavePanelToFile(cb::chart::TCustomPlotPanel& panel, std::string fileName, bool asText);
// Replaces the whole chart by the one stored, in either form (series
// classes must be registered); what the file does not name gets its
// default. A file that cannot be read whole raises ChartException
// "Wrong *.dza file format" (followed by what was wrong and where) and
// leaves the chart as it was.
void LoadChartFromStream(cb::chart::TCustomAxisPanel& chart, cb::rtl::TStream& stream);
// The chart as the tree of objects the file holds; with all, every
// property (not only those that differ from a new object's).
TFileObject StoreChartObjects(cb::chart::TCustomAxisPanel& chart, bool includeData, bool all);
// Sets a stored tree on the chart as loading a file does.
void LoadChartObjects(cb::chart::TCustomAxisPanel& chart, const TFileObject& stored);
// Every number the file holds for the chart and what it owns, with the
// range it may take (a file with a number outside it is refused naming the
// property), per stored object: Path is the object's place among the
// stored children (empty: the chart; {2, 0}: the function of the third
// child). Parts the chart makes on first use are made.
struct TStoredObjectBounds {
    std::vector<std::size_t> Path;
    std::vector<TStoredBound> Bounds;
};
std::vector<TStoredObjectBounds> StoredChartBounds(cb::chart::TCustomAxisPanel& chart);
// A native file to its text form; a text form is copied; anything else
// raises ChartException "Wrong *.dza file format".
void ConvertChartStreamToText(cb::rtl::TStream& source, cb::rtl::TStream& target);

}  // namespace cb::chartexport
