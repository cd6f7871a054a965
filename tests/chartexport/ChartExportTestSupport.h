#pragma once
// A chart panel that draws coloured bars and a few texts, and helpers that
// run the independent readers.
#include "chart/canvas/Canvas3D.h"
#include "chart/component/Chart.h"
#include "chart/panel/CustomPlotPanel.h"

#include <QImage>
#include <QJsonObject>
#include <QWidget>

#include <functional>
#include <memory>

#include <string>
#include <vector>

class QFileDialog;

namespace cetest {

using namespace cb::chart;

struct Bar {
    TRect rect;  // in percent of the chart rectangle
    TColor color;
};

// White panel without bevel; bars are filled rectangles, texts drawn with
// the chart font (title on top, labels under the bars).
class BarPanel : public TCustomPlotPanel {
public:
    BarPanel(int width = 400, int height = 250);
    void DrawContents(const TRect& bounds) override;
    // The bar's rectangle in panel pixels for a drawing of width x height.
    TRect BarRect(const Bar& bar, int width, int height) const;

    std::vector<Bar> bars;
    std::vector<std::string> labels;
    std::string title;
    bool fail = false;
};

// A chart as the program shows one: 3D bars of two series with their
// marks (the second with a gradient), the axes' dotted grid, the legend
// (rounded, with a gradient, drawn through a clip to its shape) and a
// gradient on the back wall.
std::unique_ptr<TChart> RealBarChart(int width = 480, int height = 320);
// A 3D pie of five slices with marks and the legend.
std::unique_ptr<TChart> RealPieChart(int width = 480, int height = 320);

struct ToolRun {
    int code = -1;
    std::string out;
    std::string err;
};
ToolRun RunProgram(const std::string& program, const std::vector<std::string>& args);
// image_probe.py on file; with expected, its pixels are compared too.
QJsonObject ProbeImage(const std::string& file, const QImage* expected = nullptr);
// PIL's RGB at the points (JSON "at": [[r, g, b], ...]).
QJsonObject ProbeImageAt(const std::string& file, const std::vector<QPoint>& points);
std::string ReadFile(const std::string& fileName);
// A spreadsheet document Ods with the metafile File placed on its page at
// Width x Height pixels (96 dpi): LibreOffice lays it out as its drawing
// program draws metafiles.
void PackMetafile(const std::string& file, const std::string& ods, int width = 400, int height = 250);
// The documents printed to PDF beside them by LibreOffice, all in one run
// (its start is the slow part).
void PrintWithLibreOffice(const std::vector<std::string>& documents, const std::string& dir);
// picture_compare.py's JSON for the first page of pdf (made PNG at 96 dpi
// beside it) against the chart's bitmap, whose plot area is plot; the
// picture found on the page is kept as kept. Empty after a failure.
QJsonObject ComparePdfPageWithBitmap(const std::string& pdf, const std::string& bitmap, const std::string& kept,
                                     const cb::chart::TRect& plot);
// The rows of the workbook's first sheet as xlrd reads them: the cells'
// values (Python's str) joined by "|", a line a row.
ToolRun ReadWorkbookRows(const std::string& file);
// Answers the next save dialog with answer(dialog) once it is up.
void AnswerSaveDialog(const std::function<void(QFileDialog&)>& answer);
// The path of name in the build's "screenshots/folder", made when missing:
// where the files a person looks at are kept.
std::string KeptFile(const std::string& folder, const std::string& name);
// Keeps a picture of the widget in the build's "screenshots" folder.
void SaveScreenshot(QWidget& widget, const std::string& name);

// Every drawing operation of canvas with coordinates, sizes, pen widths,
// font sizes and angles at the ends of what they can be (INT_MIN, -1, 0,
// INT_MAX; NaN and infinite angles), for the sanitizers to watch.
void DrawAtTheEnds(cb::chart::TCanvas3D& canvas);

// A chart's stored form (text or binary, with or without its points), and a
// chart read from one.
std::string SavedChart(TCustomAxisPanel& chart, bool text, bool data = true);
void LoadChart(TCustomAxisPanel& chart, const std::string& bytes);
// Reads a stored chart into a new chart of the given size, which must write
// the same bytes again; a chart that is not read is a failure.
void ExpectReadBackAsWritten(const std::string& bytes, bool text, int width, int height);

}  // namespace cetest
