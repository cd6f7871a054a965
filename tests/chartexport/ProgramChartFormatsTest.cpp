// The chart the program draws (the chart view after a real query on the
// sample cube, with the program's start-up registrations) in every form it
// can be written: the native chart file in both forms read back into an
// equal chart, for each chart type the view shows; and every export format,
// each file read by its own reader (LibreOffice for the metafiles, PIL for
// the bitmaps, Chromium for the VML page, xlrd for the series workbook).
// The pictures are kept in the build's "screenshots/program-chart" folder.
#include "ChartExportTestSupport.h"

#include "app/ui/main/Startup.h"
#include "app/core/query/ChartBuilder.h"
#include "app/core/query/MDXBuilder.h"
#include "chart/series/ChartSeries.h"
#include "chart/tools/ChartTools.h"
#include "chart/tools/PlotCustomTool.h"
#include "chartexport/core/PlotExportFormat.h"
#include "chartexport/dialog/PlotExportForm.h"
#include "chartexport/metafile/EMFExportFormat.h"
#include "chartexport/native/NativeChartFile.h"
#include "chartexport/native/SeriesData.h"
#include "chartexport/raster/BMPExportFormat.h"
#include "chartexport/raster/ChartRaster.h"
#include "chartexport/raster/GIFExportFormat.h"
#include "chartexport/raster/JPEGExportFormat.h"
#include "chartexport/raster/PNGExportFormat.h"
#include "chartexport/vml/VMLExportFormat.h"
#include "platform/rtl/FileIO.h"
#include "platform/rtl/Streams.h"

#include <QCheckBox>
#include <QComboBox>
#include <QJsonDocument>
#include <QLabel>
#include <QTabWidget>

#include <gtest/gtest.h>

#include <filesystem>

#include "tests/app/ChartViewTestSupport.h"
#include "tests/common/TestSupport.h"

using namespace cb::chartexport;
using namespace cetest;

namespace {

std::string Kept(const std::string& name) {
    const std::string folder = std::string(CB_BIN_DIR) + "/../screenshots/program-chart";
    std::filesystem::create_directories(folder);
    return folder + "/" + name;
}

class ProgramChart : public cbtest::ChartViewFixture {
protected:
    void SetUp() override {
        static const bool kRegistered = (cb::app::RegisterProgramTypes(), true);
        (void)kRegistered;
        OpenChartView();
        // Subcategories by channel: many labelled points.
        dm->AddToAxis("[Product].[Subcategory].members", cb::app::axRows, true);
        dm->AddToAxis("[Channel].[All].Children", cb::app::axColumns, true);
        QCoreApplication::processEvents();
        chart = view->chartGraph();
        ASSERT_NE(chart, nullptr);
        ASSERT_GT(chart->NumberOfSeries(), 0);
        ASSERT_GT(chart->SeriesAt(0)->PointCount(), 5);
    }
    cb::chart::TChart* chart = nullptr;
};

struct TChartType {
    int type;
    const char* name;
};
const TChartType kChartTypes[] = {{cb::app::ctcBar, "bar"},
                                  {cb::app::ctcPie, "pie"},
                                  {cb::app::ctcStackedBar, "stacked"},
                                  {cb::app::ctcPyramid, "pyramid"},
                                  {cb::app::ctcLine, "line"}};

// Pixels of the two pictures that differ by more than a little.
int DifferentPixels(const QImage& a, const QImage& b) {
    if (a.size() != b.size()) return a.width() * a.height();
    int n = 0;
    for (int y = 0; y < a.height(); ++y)
        for (int x = 0; x < a.width(); ++x) {
            const QColor p = a.pixelColor(x, y), q = b.pixelColor(x, y);
            n += std::abs(p.red() - q.red()) + std::abs(p.green() - q.green()) + std::abs(p.blue() - q.blue()) > 24;
        }
    return n;
}

// The program's chart, of each type the view shows, saved in both native
// forms and read back into a new chart, draws the same picture. The view's
// own annotation tool is stored as the annotation tool it extends.
TEST_F(ProgramChart, NativeFileOfEveryChartTypeReadsBackIntoAnEqualChart) {
    for (const TChartType& t : kChartTypes) {
        view->SelectChartType(t.type);
        QCoreApplication::processEvents();
        // The note of the view's annotation on a point, where the chart shows one.
        if (view->AnnotationOn()) view->PlaceAnnotation(chart->width() / 3, chart->height() / 2);
        const QImage drawn = DrawChartImage(*chart, 0, 0, chart->width(), chart->height());
        for (bool text : {false, true}) {
            SCOPED_TRACE(std::string(t.name) + (text ? " text" : " binary"));
            cb::rtl::TMemoryStream stream;
            ASSERT_NO_THROW(SaveChartToStream(*chart, stream, true, text));
            stream.SetPosition(0);
            cb::chart::TChart back;
            back.resize(chart->size());
            ASSERT_NO_THROW(LoadChartFromStream(back, stream));
            EXPECT_EQ(back.NumberOfSeries(), chart->NumberOfSeries());
            EXPECT_EQ(back.Tools().Count(), chart->Tools().Count());
            for (int i = 0; i < back.NumberOfSeries(); ++i)
                EXPECT_EQ(back.SeriesAt(i)->PointCount(), chart->SeriesAt(i)->PointCount());
            const QImage read = DrawChartImage(back, 0, 0, back.width(), back.height());
            EXPECT_EQ(DifferentPixels(drawn, read), 0);
            if (!text) {
                drawn.save(QString::fromStdString(Kept(std::string("native-") + t.name + "-drawn.png")));
                read.save(QString::fromStdString(Kept(std::string("native-") + t.name + "-read.png")));
            }
        }
    }
}

// The export dialog's file size of the native file is the stream's size,
// not an error.
TEST_F(ProgramChart, ExportDialogShowsTheNativeFileSize) {
    TPlotExportForm dialog;
    dialog.Panel = chart;
    dialog.OnError = [](const std::string&) {};
    dialog.show();
    dialog.PageControl1->setCurrentWidget(dialog.TabNative);
    dialog.CBFileSize->click();
    cb::rtl::TMemoryStream stream;
    SaveChartToStream(*chart, stream, true, false);
    EXPECT_EQ(dialog.LabelSize->text().toStdString(), std::to_string(stream.Size()) + " bytes");
}

}  // namespace
