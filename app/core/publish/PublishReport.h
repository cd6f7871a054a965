#pragma once
// The published HTML report: the pivot grid's cells with their colours,
// bold styles and alignments as an HTML table, a title above it and the
// chart picture "chart.jpg" below it.
#include "platform/rtl/Event.h"

#include <string>
#include <string_view>
#include <vector>

namespace cb::grid {
class TExtStringGrid;
}
namespace cb::chart {
class TCustomAxisPanel;
class TCustomChart;
class TCustomPlotPanel;
}  // namespace cb::chart

namespace cb::app {

struct THTMLReportOptions {
    bool ShowTitle = true;
    std::string Title;
    bool IncludeChart = false;  // adds <img src="chart.jpg">
    // The grid's row caption columns, which together take at most half of
    // the window's width (0: none known; each caption takes half at most).
    int RowCaptionColumns = 0;
};

// Name of the chart picture beside the report.
inline constexpr const char* kReportChartFile = "chart.jpg";

// The report, one line per entry. Text and title are escaped; a blank cell
// is "&nbsp;" and every blank of a cell's text "&nbsp;". A caption takes at
// most half of the window's width, the row captions together as much; a
// word wider than its share wraps.
std::vector<std::string> BuildHTMLReport(const cb::grid::TExtStringGrid& grid, const THTMLReportOptions& options);
// The attributes of a cell's <td> tag, starting with a blank.
std::string HTMLCellAttributes(const cb::grid::TExtStringGrid& grid, int col, int row);
// "&", "<", ">" and '"' as entities, blanks as "&nbsp;" (a line may break
// after the blanks between two words: "<wbr>"); "&nbsp;" for blank text.
std::string HTMLCellText(const std::string& text);

// The lines, each ended by CR LF.
std::string ReportText(const std::vector<std::string>& lines);
// ReportText written through a temporary file beside fileName; raises when
// it cannot be written (an old file stays as it was).
void SaveReportLines(const std::vector<std::string>& lines, const std::string& fileName);

// Dresses a chart for a report while it lives and restores it after: the
// title shown with title (when one is given), the legend shown from its
// first entry with as many rows as it needs (the chart's draw events, whose
// hooks page it on the screen, are muted), the left axis title hidden and the first tool (the
// annotation) switched off. All but the title's new text comes back.
class TReportChartDressing {
public:
    explicit TReportChartDressing(cb::chart::TCustomPlotPanel& panel, const std::string& title = {});
    ~TReportChartDressing();
    TReportChartDressing(const TReportChartDressing&) = delete;
    TReportChartDressing& operator=(const TReportChartDressing&) = delete;

private:
    cb::chart::TCustomAxisPanel* FChart = nullptr;  // local: none for a panel without axes
    cb::chart::TCustomChart* FFullChart = nullptr;  // local: none for a panel without title and legend
    bool FAxisTitleVisible = false;
    bool FToolActive = false;
    bool FTitleVisible = false;
    bool FLegendVisible = false;
    int FLegendFirst = 0;
    int FLegendRows = 0;
    cb::rtl::TConnection FBeforeDrawMuted, FAfterDrawMuted;
};

// The chart's title in a report: "<cube caption> - <measure's last bracketed name>".
std::string ReportChartTitle(const std::string& cubeCaption, const std::string& measure);

// The panel as a colour JPEG (quality 100) of its own size (at most
// maxWidth pixels wide when that is given: the chart is laid out for the
// narrower picture), in memory, marked by a comment as the chart picture
// of the report reportName. The plot keeps its room and the legend every
// entry: the picture grows (to four times the chart's height, at least
// 2000 pixels), then the legend's text gets smaller (down to 7 points); a
// name wider than the picture is cut with an ellipsis. LeftOut, when
// given, says what the picture left out or cut (empty: nothing). The
// picture is drawn whole, with the limit of exports: past it,
// EDrawingTooLong.
std::string ChartJPEGBytes(cb::chart::TCustomPlotPanel& panel, int maxWidth = 0, const std::string& reportName = {},
                           std::string* leftOut = nullptr);
// A measure's format string as a workbook's number format: the named
// formats as their pictures, quoted texts in double quotes; "" for the
// general format (the cell then takes the picture of its text).
std::string WorkbookNumberFormat(std::string_view measureFormat);

// Whether the file is a chart picture this program wrote for a report.
bool IsReportChartPicture(const std::string& fileName);
// The name of the report that wrote the chart picture (empty: none known).
std::string ReportChartPictureOwner(const std::string& fileName);

}  // namespace cb::app
