// The chart the program draws (the chart view after a real query on the
// sample cube, with the program's start-up registrations) in every form it
// can be written: the native chart file in both forms read back into an
// equal chart, for each chart type the view shows; and every export format,
// each file read by its own reader (LibreOffice for the metafiles, PIL for
// the bitmaps, Chromium for the VML page, xlrd for the series workbook).
// The pictures are kept in the build's "screenshots/program-chart" folder.
#include "ChartExportTestSupport.h"

#include "app/core/query/ChartBuilder.h"
#include "app/core/query/MDXBuilder.h"
#include "app/ui/main/Startup.h"
#include "chart/series/ChartSeries.h"
#include "chart/tools/ChartTools.h"
#include "chart/tools/PlotCustomTool.h"
#include "chartexport/core/PlotExportFormat.h"
#include "chartexport/dialog/PlotExportForm.h"
#include "chartexport/metafile/EMFExportFormat.h"
#include "chartexport/native/FileObject.h"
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

#include "platform/rtl/Strings.h"

#include <QCheckBox>
#include <QComboBox>
#include <QJsonDocument>
#include <QLabel>
#include <QMenu>
#include <QTabWidget>
#include <QToolButton>

#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <functional>
#include <set>

#include "tests/app/ChartViewTestSupport.h"
#include "tests/common/TestSupport.h"

using namespace cb::chartexport;
using namespace cetest;

namespace {

std::string Kept(const std::string& name) {
    return KeptFile("program-chart", name);
}

class ProgramChart : public cbtest::ChartViewFixture {
protected:
    // The program's types as the program registers them; the export formats
    // (a list that keeps every registration) only for the test's life, so
    // the other tests of the process find that list as they left it.
    void SetUp() override {
        static const bool kRegistered = (cb::app::RegisterProgramTypes(), UnregisterChartExportFormats(), true);
        (void)kRegistered;
        RegisterChartExportFormats();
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
    void TearDown() override {
        cbtest::ChartViewFixture::TearDown();
        UnregisterChartExportFormats();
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
    const QImage p = a.convertToFormat(QImage::Format_RGB32), q = b.convertToFormat(QImage::Format_RGB32);
    int n = 0;
    for (int y = 0; y < p.height(); ++y) {
        const auto* l = reinterpret_cast<const QRgb*>(p.constScanLine(y));
        const auto* r = reinterpret_cast<const QRgb*>(q.constScanLine(y));
        for (int x = 0; x < p.width(); ++x)
            if (l[x] != r[x])
                n += std::abs(qRed(l[x]) - qRed(r[x])) + std::abs(qGreen(l[x]) - qGreen(r[x])) +
                         std::abs(qBlue(l[x]) - qBlue(r[x])) >
                     24;
    }
    return n;
}

// The chart saved in both forms, which must hold the same stored chart,
// and read back from one of them: the pixels its drawing differs from
// drawn in (the pictures kept under keep when any).
int ReadBackDifference(cb::chart::TChart& chart, const QImage& drawn, bool fromText, const std::string& keep) {
    std::string forms[2];
    for (int text : {0, 1}) {
        cb::rtl::TMemoryStream stream;
        SaveChartToStream(chart, stream, true, text);
        forms[text] = std::string(stream.View());
    }
    EXPECT_TRUE(ReadFileBinary(std::string_view(forms[0]).substr(4)) == ReadFileText(forms[1]))
        << "the two forms hold different charts";
    cb::rtl::TMemoryStream stream;
    stream.WriteBuffer(forms[fromText]);
    stream.SetPosition(0);
    cb::chart::TChart back;
    back.resize(chart.size());
    LoadChartFromStream(back, stream);
    EXPECT_EQ(back.NumberOfSeries(), chart.NumberOfSeries());
    EXPECT_EQ(back.Tools().Count(), chart.Tools().Count());
    const QImage read = DrawChartImage(back, 0, 0, back.width(), back.height());
    const int differ = DifferentPixels(drawn, read);
    if (differ != 0) {
        drawn.save(QString::fromStdString(Kept(keep + "-drawn.png")));
        read.save(QString::fromStdString(Kept(keep + "-read.png")));
    }
    return differ;
}

// A view state a person sets through the chart view's menus and buttons,
// and how to leave it again.
struct TViewState {
    std::string name;
    std::function<void()> set, reset;
};

// The states of the chart view: marks shown, each legend style and each
// grouping of its menus, rows and columns flipped, and turned in 3D.
std::vector<TViewState> ViewStates(cb::app::TfrmMainGraphDisplay& view) {
    std::vector<TViewState> states;
    // Items of a menu other than the one ticked (at most limit of them).
    auto items = [&](QMenu* menu, const char* family, std::size_t limit) {
        QAction* ticked = nullptr;
        for (QAction* a : menu->actions())
            if (a->isChecked()) ticked = a;
        std::size_t n = 0;
        for (QAction* a : menu->actions())
            if (a != ticked && a->isEnabled() && n++ < limit)
                states.push_back({std::string(family) + " " + a->text().remove('&').toStdString(),
                                  [a] { a->trigger(); },
                                  [ticked] {
                                      if (ticked) ticked->trigger();
                                  }});
    };
    items(view.pmMarkType, "marks", 1);
    items(view.pmLegendDisplayText, "legend", SIZE_MAX);
    if (view.tbbGroupBy->isEnabled()) items(view.pmGroupBy, "group by", SIZE_MAX);
    states.push_back({"flipped", [&view] { view.tbbFlipAxisClick(); }, [&view] { view.tbbFlipAxisClick(); }});
    for (int position : {40, 150})
        states.push_back({"turned in 3D at " + std::to_string(position),
                          [&view, position] {
                              view.tbbRotationClick();
                              view.SetRotationPosition(position);
                          },
                          [&view] { view.tbbRotationClick(); }});
    return states;
}

// The program's chart, of each type the view shows in each state the view
// sets, saved in both native forms (which hold the same chart) and read
// back into a new chart from one of them by turns, draws the same picture
// to the pixel. The view's own annotation tool is stored as the annotation
// tool it extends.
TEST_F(ProgramChart, NativeFileOfEveryChartTypeAndViewStateReadsBackTheSamePicture) {
    int states = 0;
    for (const TChartType& t : kChartTypes) {
        view->SelectChartType(t.type);
        QCoreApplication::processEvents();
        for (const TViewState& state : ViewStates(*view)) {
            SCOPED_TRACE(std::string(t.name) + ", " + state.name);
            state.set();
            QCoreApplication::processEvents();
            // The note of the view's annotation on a point, where the chart shows one.
            if (view->AnnotationOn()) view->PlaceAnnotation(chart->width() / 3, chart->height() / 2);
            const QImage drawn = DrawChartImage(*chart, 0, 0, chart->width(), chart->height());
            const std::string keep = std::string("native-") + t.name + "-" + std::to_string(states);
            EXPECT_EQ(ReadBackDifference(*chart, drawn, states % 2 == 1, keep), 0) << keep;
            state.reset();
            QCoreApplication::processEvents();
            ++states;
        }
    }
    EXPECT_GE(states, 5 * 9);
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

// Every format of the program's list (and the plain metafile), each file
// read by its own reader: LibreOffice draws the metafiles as the bitmap
// shows the chart, PIL reads the bitmaps with the chart's pixels, Chromium
// shows the VML page's texts, qpdf and pdftotext read the PDF.
TEST_F(ProgramChart, EveryListedFormatIsReadByItsReader) {
    cbtest::TempDir dir;
    std::string filter;
    std::vector<std::unique_ptr<TPlotExportFormat>> formats;
    TPlotExportFormBase::FillFormats(chart, filter, &formats);
    auto wmf = std::make_unique<TEMFExportFormat>();
    wmf->Enhanced = false;
    formats.push_back(std::move(wmf));
    std::set<std::string> written;
    // At a size a LibreOffice page holds whole.
    const int width = 640, height = 400;
    const QImage drawn = DrawChartImage(*chart, 0, 0, width, height);
    {
        TBMPExportFormat bmp;
        bmp.Panel = chart;
        bmp.Width = width;
        bmp.Height = height;
        bmp.Colors = bc24bit;
        bmp.SaveToFile(dir.file("reference.bmp"));
    }
    std::vector<std::string> metafiles;
    for (const auto& f : formats) {
        f->Panel = chart;
        f->Width = width;
        f->Height = height;
        const std::string ext = QString::fromStdString(f->FileExtension()).toLower().toStdString();
        const std::string file = dir.file("chart." + ext);
        SCOPED_TRACE(file);
        ASSERT_NO_THROW(f->SaveToFile(file));
        written.insert(ext);
        std::filesystem::copy_file(file, Kept("chart." + ext), std::filesystem::copy_options::overwrite_existing);
        if (ext == "emf" || ext == "wmf") {
            metafiles.push_back(ext);
            PackMetafile(file, dir.file(ext + ".ods"), width, height);
        } else if (ext == "bmp" || ext == "png" || ext == "gif" || ext == "jpg") {
            const QJsonObject info = ProbeImage(file, &drawn);
            EXPECT_EQ(info["width"].toInt(), width);
            EXPECT_EQ(info["height"].toInt(), height);
            EXPECT_LE(info["meandiff"].toDouble(), ext == "gif" || ext == "jpg" ? 4 : 0)
                << info["format"].toString().toStdString();
        } else if (ext == "htm") {
            std::filesystem::create_directories(dir.file("chromium"));
            const ToolRun dom = RunProgram("/usr/bin/chromium",
                                           {"--headless", "--no-sandbox", "--disable-gpu",
                                            "--user-data-dir=" + dir.file("chromium"), "--dump-dom", "file://" + file});
            ASSERT_EQ(dom.code, 0) << dom.err;
            // The legend's first entry and a value axis label.
            EXPECT_NE(dom.out.find(chart->SeriesAt(0)->PointLabel(0)), std::string::npos);
            EXPECT_NE(dom.out.find("2,000,000"), std::string::npos);
            RunProgram("/usr/bin/chromium",
                       {"--headless", "--no-sandbox", "--disable-gpu", "--user-data-dir=" + dir.file("chromium"),
                        "--window-size=" + std::to_string(width + 20) + "," + std::to_string(height + 20),
                        "--screenshot=" + Kept("chart-vml-chromium.png"), "file://" + file});
        } else if (ext == "pdf") {
            EXPECT_EQ(RunProgram("/usr/bin/qpdf", {"--check", file}).code, 0);
            const ToolRun text = RunProgram("/usr/bin/pdftotext", {"-layout", file, "-"});
            ASSERT_EQ(text.code, 0) << text.err;
            EXPECT_NE(text.out.find(chart->SeriesAt(0)->PointLabel(0)), std::string::npos);
        } else {
            ADD_FAILURE() << "no reader for " << ext;
        }
    }
    EXPECT_EQ(written, (std::set<std::string>{"bmp", "emf", "wmf", "htm", "gif", "png", "jpg", "pdf"}));
    std::vector<std::string> documents;
    for (const std::string& m : metafiles) documents.push_back(dir.file(m + ".ods"));
    PrintWithLibreOffice(documents, dir.path().string());
    DrawChartImage(*chart, 0, 0, width, height);
    const cb::chart::TRect plot = chart->ChartRect();
    for (const std::string& m : metafiles) {
        SCOPED_TRACE(m);
        const QJsonObject seen = ComparePdfPageWithBitmap(dir.file(m + ".pdf"), dir.file("reference.bmp"),
                                                          Kept("chart-" + m + "-libreoffice.png"), plot);
        ASSERT_FALSE(seen.isEmpty());
        const std::string out = QJsonDocument(seen).toJson(QJsonDocument::Compact).toStdString();
        // The picture is the chart the bitmap shows: a legend of many
        // entries and thin bars differ in their fonts and edges, so the
        // pictures are compared shrunk (a chart without its bars is 12 off).
        EXPECT_LT(seen["coarse"].toDouble(), 7) << out;
        // The dotted grid stays dotted.
        EXPECT_GE(seen["dashes"].toObject()["page"].toInt(), 20) << out;
    }
}

// The series workbook of the program's chart: xlrd reads a header row and
// one row per point with its label and value.
TEST_F(ProgramChart, XlrdReadsTheSeriesWorkbook) {
    cbtest::TempDir dir;
    cb::chart::TChartSeries* series = chart->SeriesAt(0);
    TSeriesDataXLS xls(chart, series);
    xls.IncludeHeader = true;
    const std::string file = dir.file("series.xls");
    cb::rtl::WriteFileAtomic(file, xls.BuildText());
    const ToolRun read = ReadWorkbookRows(file);
    ASSERT_EQ(read.code, 0) << read.err;
    const QStringList rows = QString::fromStdString(read.out).split('\n', Qt::SkipEmptyParts);
    ASSERT_EQ(rows.size(), series->PointCount() + 1);
    EXPECT_EQ(rows[0].toStdString(), "Text|" + series->MandatoryList().Name());
    for (int i = 0; i < series->PointCount(); ++i) {
        const QStringList cells = rows[i + 1].split('|');
        ASSERT_EQ(cells.size(), 2) << i;
        EXPECT_EQ(cells[0].toStdString(), series->PointLabel(i));
        EXPECT_EQ(cells[1].toDouble(), series->MandatoryList().Value(i)) << i;
    }
}

// Series data as text, XML and an HTML table prints each value as the
// general number-to-text conversion does: at most 15 significant digits.
// The cube's sums are exact, so one point gets a value whose last bits
// carry more than 15 digits (as a sum of doubles does).
TEST_F(ProgramChart, SeriesDataPrintsValuesToFifteenDigits) {
    cb::chart::TChartSeries* series = chart->SeriesAt(0);
    ASSERT_GT(series->PointCount(), 0);
    series->MandatoryList().SetValue(0, 0.1 + 0.2);
    int longer = 0;
    for (int i = 0; i < series->PointCount(); ++i)
        longer += cb::rtl::FloatToStr(series->MandatoryList().Value(i)) !=
                  cb::rtl::FloatToStrDigits(series->MandatoryList().Value(i), 15);
    ASSERT_GT(longer, 0) << "every value is short: nothing to round";
    TSeriesDataText text(chart, series);
    TSeriesDataXML xml(chart, series);
    TSeriesDataHTML html(chart, series);
    for (TSeriesData* data : std::initializer_list<TSeriesData*>{&text, &xml, &html}) {
        const std::string out = data->BuildText();
        for (int i = 0; i < series->PointCount(); ++i) {
            const double v = series->MandatoryList().Value(i);
            EXPECT_NE(out.find(cb::rtl::FloatToStrDigits(v, 15)), std::string::npos) << i;
            if (cb::rtl::FloatToStr(v) != cb::rtl::FloatToStrDigits(v, 15)) {
                EXPECT_EQ(out.find(cb::rtl::FloatToStr(v)), std::string::npos) << i;
            }
        }
    }
}

}  // namespace
