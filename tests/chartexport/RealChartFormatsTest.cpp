// The export formats on real charts (3D bars with their dotted grid,
// marks, a gradient series, the legend and a gradient wall; a pie), each file read by its own reader: LibreOffice draws the metafiles
// (compared with the bitmap of the same chart), PIL reads the bitmaps,
// Chromium the VML page, xlrd and LibreOffice the series workbook. The
// pictures LibreOffice and Chromium make are kept in the build's
// "screenshots/real-charts" folder.
#include "ChartExportTestSupport.h"

#include "chart/series/ChartSeries.h"
#include "chartexport/metafile/EMFExportFormat.h"
#include "chartexport/native/SeriesData.h"
#include "chartexport/raster/BMPExportFormat.h"
#include "chartexport/raster/ChartRaster.h"
#include "chartexport/raster/GIFExportFormat.h"
#include "chartexport/raster/JPEGExportFormat.h"
#include "chartexport/raster/PNGExportFormat.h"
#include "chartexport/vml/VMLExportFormat.h"
#include "platform/rtl/FileIO.h"

#include <QJsonArray>
#include <QJsonDocument>

#include <gtest/gtest.h>

#include <filesystem>

#include "tests/common/TestSupport.h"

using namespace cb::chartexport;
using namespace cetest;

namespace {

// Names the copy of an output that is kept in the "real-charts" folder of KeptFile, as opposed to
// the dir.file paths the tests work in.
std::string Kept(const std::string& name) {
    return KeptFile("real-charts", name);
}

// The name is the stem of every file and document made for the chart, and the first test also uses
// it to choose its checks: only "bars" gets the dash and shade checks.
struct Chart {
    std::string name;
    std::unique_ptr<TChart> chart;
};

// Each call builds fresh charts, bars then pie, so no test sees what another test did to them.
std::vector<Chart> RealCharts() {
    std::vector<Chart> all;
    all.push_back({"bars", RealBarChart()});
    all.push_back({"pie", RealPieChart()});
    return all;
}

// Each chart is saved as a 24-bit BMP reference and as two metafiles, each metafile packed into
// its own .ods document. One LibreOffice run prints all four documents, and each printed page is
// then compared with the chart's bitmap.
TEST(RealChartFormats, LibreOfficeDrawsTheMetafilesAsTheBitmapShowsTheChart) {
    cbtest::TempDir dir;
    std::vector<Chart> charts = RealCharts();
    std::vector<std::string> documents;
    std::map<std::string, TRect> plots;
    for (Chart& c : charts) {
        TBMPExportFormat bmp;
        bmp.Panel = c.chart.get();
        bmp.Colors = bc24bit;
        bmp.SaveToFile(dir.file(c.name + ".bmp"));
        // The plot rectangle is taken now, while the chart is at hand, and later tells the
        // comparison where the plot lies on both pictures.
        plots[c.name] = c.chart->ChartRect();
        // The second loop looks for "emf" and "wmf" documents, so FileExtension gives "emf" when
        // Enhanced is true and "wmf" when it is false.
        for (bool enhanced : {true, false}) {
            TEMFExportFormat f;
            f.Panel = c.chart.get();
            f.Enhanced = enhanced;
            const std::string file = dir.file(c.name + "." + f.FileExtension());
            f.SaveToFile(file);
            std::filesystem::copy_file(file, Kept(c.name + "." + f.FileExtension()),
                                       std::filesystem::copy_options::overwrite_existing);
            // Naming the document from chart and extension, e.g. "bars-emf.ods", is what lets the
            // second loop find its printout as "bars-emf.pdf".
            documents.push_back(dir.file(c.name + "-" + f.FileExtension() + ".ods"));
            PackMetafile(file, documents.back(), c.chart->width(), c.chart->height());
        }
    }
    // All documents go through a single LibreOffice run, with the PDFs written into dir.
    PrintWithLibreOffice(documents, dir.path().string());
    for (const Chart& c : charts)
        for (const char* kind : {"emf", "wmf"}) {
            const std::string doc = c.name + "-" + kind;
            SCOPED_TRACE(doc);
            const QJsonObject seen = ComparePdfPageWithBitmap(dir.file(doc + ".pdf"), dir.file(c.name + ".bmp"),
                                                              Kept(doc + "-libreoffice.png"), plots[c.name]);
            // An empty result means nothing could be compared, so the rest of this document's
            // checks are skipped.
            ASSERT_FALSE(seen.isEmpty());
            const std::string out = QJsonDocument(seen).toJson(QJsonDocument::Compact).toStdString();
            // The whole picture is the chart the bitmap shows (fonts,
            // smoothing and the phase of the dashes differ a little).
            EXPECT_LT(seen["meandiff"].toDouble(), 12) << out;
            // The pie has no dotted grid or gradients, so it stops after the overall difference.
            if (c.name != "bars") continue;
            // The dotted grid stays dotted...
            const QJsonObject dashes = seen["dashes"].toObject();
            EXPECT_GE(dashes["bitmap"].toInt(), 20) << out;
            EXPECT_GE(dashes["page"].toInt(), 20) << out;
            // ...and the gradients run through many shades as the bitmap's
            // do, not in one colour.
            const QJsonObject shades = seen["shades"].toObject();
            const QJsonObject page = shades["page"].toObject(), bitmap = shades["bitmap"].toObject();
            // The page needs at least half the bitmap's shades and at least 50 in all, so a
            // gradient flattened into a few bands fails even if the bitmap itself has few shades.
            EXPECT_GE(page["count"].toInt(), bitmap["count"].toInt() / 2) << out;
            EXPECT_GE(page["count"].toInt(), 50) << out;
            // Sums the absolute differences of up to three channels. For example, [200,100,50]
            // against [190,110,50] gives 20, which is within the limit of 40.
            auto apart = [](const QJsonArray& a, const QJsonArray& b) {
                int d = 0;
                for (int i = 0; i < 3 && i < a.size() && i < b.size(); ++i) d += std::abs(a[i].toInt() - b[i].toInt());
                return d;
            };
            EXPECT_LT(apart(page["first"].toArray(), bitmap["first"].toArray()), 40) << out;
            EXPECT_LT(apart(page["last"].toArray(), bitmap["last"].toArray()), 40) << out;
        }
}

// Every bitmap format is saved from the bar chart and read back by PIL through ProbeImage against
// the drawn chart. BMP and PNG must match pixel for pixel, while GIF (with its palette) and JPEG
// (which is lossy) may differ by a mean of 4.
TEST(RealChartFormats, PILReadsEveryBitmapOfTheChart) {
    cbtest::TempDir dir;
    auto chart = RealBarChart();
    const QImage drawn = DrawChartImage(*chart, 0, 0, chart->width(), chart->height());
    struct Case {
        std::unique_ptr<TPlotExportFormat> format;
        const char* reader;  // PIL's name of the format
        double meandiff;     // from the chart's pixels
    };
    std::vector<Case> cases;
    {
        auto bmp = std::make_unique<TBMPExportFormat>();
        // Only the BMP is given a colour depth. The other formats write with their defaults.
        bmp->Colors = bc24bit;
        cases.push_back({std::move(bmp), "BMP", 0});
    }
    cases.push_back({std::make_unique<TPNGExportFormat>(), "PNG", 0});
    cases.push_back({std::make_unique<TGIFExportFormat>(), "GIF", 4});
    cases.push_back({std::make_unique<TJPEGExportFormat>(), "JPEG", 4});
    for (Case& c : cases) {
        c.format->Panel = chart.get();
        // The file takes the format's own extension, so PNG, whose FileExtension is "PNG", writes
        // "chart.PNG".
        const std::string file = dir.file("chart." + c.format->FileExtension());
        SCOPED_TRACE(file);
        c.format->SaveToFile(file);
        const QJsonObject info = ProbeImage(file, &drawn);
        EXPECT_EQ(info["format"].toString(), c.reader);
        EXPECT_EQ(info["width"].toInt(), chart->width());
        EXPECT_EQ(info["height"].toInt(), chart->height());
        EXPECT_LE(info["meandiff"].toDouble(), c.meandiff);
    }
}

// One headless Chromium run dumps the DOM and must contain the chart's texts. A second run only
// takes a screenshot, and only the screenshot file's existence is checked.
TEST(RealChartFormats, ChromiumShowsTheVMLPageTexts) {
    cbtest::TempDir dir;
    auto chart = RealBarChart();
    TVMLExportFormat f;
    f.Panel = chart.get();
    const std::string file = dir.file("chart.htm");
    f.SaveToFile(file);
    // Chromium's profile is kept inside the test's own folder, so runs do not share one.
    std::filesystem::create_directories(dir.file("chromium"));
    const ToolRun dom =
        RunProgram("/usr/bin/chromium", {"--headless", "--no-sandbox", "--disable-gpu",
                                         "--user-data-dir=" + dir.file("chromium"), "--dump-dom", "file://" + file});
    ASSERT_EQ(dom.code, 0) << dom.err;
    // These are the chart's title, two categories, the two series names and one axis label.
    for (const char* text : {"Revenue by region", "North", "West", "2023", "2024", "160"})
        EXPECT_NE(dom.out.find(text), std::string::npos) << text;
    RunProgram("/usr/bin/chromium",
               {"--headless", "--no-sandbox", "--disable-gpu", "--user-data-dir=" + dir.file("chromium"),
                "--window-size=500,340", "--screenshot=" + Kept("bars-vml-chromium.png"), "file://" + file});
    EXPECT_TRUE(std::filesystem::exists(Kept("bars-vml-chromium.png")));
}

// The pie's slices are written as an XLS workbook. Passing nullptr as the series exports every
// series of the chart, as the five columns of the SeriesData fixture show.
TEST(RealChartFormats, XlrdAndLibreOfficeReadTheSeriesWorkbook) {
    cbtest::TempDir dir;
    auto chart = RealPieChart();
    TSeriesDataXLS xls(chart.get(), nullptr);
    xls.IncludeHeader = true;
    const std::string file = dir.file("shares.xls");
    cb::rtl::WriteFileAtomic(file, xls.BuildText());
    const ToolRun read = ReadWorkbookRows(file);
    ASSERT_EQ(read.code, 0) << read.err;
    // xlrd gives every value as a float, so 35 reads as "35.0".
    EXPECT_EQ(read.out, "Text|Pie\nZürich|35.0\nGenève|25.0\nBasel|18.0\nBern|14.0\nLugano|8.0\n");
    // The filter options 44,34,76 ask for commas, double quotes and UTF-8.
    const ToolRun convert =
        RunProgram("/usr/bin/soffice",
                   {"-env:UserInstallation=" + cbtest::officeProfile(dir.file("profile")), "--headless", "--convert-to",
                    "csv:Text - txt - csv (StarCalc):44,34,76", "--outdir", dir.path().string(), file});
    ASSERT_EQ(convert.code, 0) << convert.err;
    // LibreOffice writes whole numbers without a decimal part.
    EXPECT_EQ(ReadFile(dir.file("shares.csv")), "Text,Pie\nZürich,35\nGenève,25\nBasel,18\nBern,14\nLugano,8\n");
}

}  // namespace
