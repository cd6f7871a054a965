// A file or a print a user asked for is drawn whole or not written: the
// exports and prints take a drawing limit of their own, far above the
// screen's, and one that runs past it fails with a message that says so,
// leaving an earlier file as it was. The whole line is read back from the
// PDF by qpdf.
#include "ChartExportTestSupport.h"

#include "chart/component/Chart.h"
#include "chart/core/DrawDeadline.h"
#include "chart/core/PlotExceptions.h"
#include "chart/series/line/LineSeries.h"
#include "chartexport/core/PlotExportFormat.h"
#include "chartexport/pdf/PDFExportFormat.h"
#include "chartexport/raster/JPEGExportFormat.h"
#include "platform/rtl/ScopeGuard.h"
#include "platform/rtl/Streams.h"

#include <QPrinter>
#include <gtest/gtest.h>

#include <cctype>
#include <chrono>
#include <functional>
#include <memory>
#include <string>

#include "tests/chart/DrawLimits.h"
#include "tests/common/TestSupport.h"

using namespace cb::chart;
using namespace cb::chartexport;
using namespace cetest;

namespace {

using TLimits = charttest::TDrawLimits;
constexpr auto kNone = charttest::kNoTime;

// A line of n points that goes up and down across the chart.
std::unique_ptr<TChart> LineChart(int n) {
    auto chart = std::make_unique<TChart>();
    chart->resize(600, 400);
    chart->SetView3D(false);
    chart->Legend().SetVisible(false);
    auto* line = chart->CreateSeries<TLineSeries>();
    line->HoldUpdates();
    for (int i = 0; i < n; ++i) line->AddValue(i % 2 ? 100 + i % 50 : i % 37);
    line->ReleaseUpdates();
    return chart;
}

// The line-to operators ("l") of the PDF's pages, as qpdf unpacks them.
int LineTosInPdf(const std::string& file, const std::string& unpacked) {
    const ToolRun run =
        RunProgram("/usr/bin/qpdf", {"--stream-data=uncompress", "--object-streams=disable", file, unpacked});
    EXPECT_EQ(run.code, 0) << run.out << run.err;
    const std::string text = ReadFile(unpacked);
    auto blank = [&](std::size_t i) { return i >= text.size() || std::isspace((unsigned char)text[i]); };
    int n = 0;
    for (std::size_t i = 1; i + 1 < text.size(); ++i) n += text[i] == 'l' && blank(i - 1) && blank(i + 1);
    return n;
}

std::string ErrorOf(const std::function<void()>& f) {
    try {
        f();
    } catch (const EDrawingTooLong& e) {
        return e.what();
    } catch (const std::exception& e) {
        return std::string("another error: ") + e.what();
    }
    return "(no error)";
}

// The line of 100,000 points that the screen draws within its second is
// in its PDF whole, also when it takes the PDF longer than the screen's
// limit (here none at all).
TEST(WholeExport, ALineOfAHundredThousandPointsIsInItsPdfWhole) {
    auto chart = LineChart(100000);
    cbtest::TempDir dir;
    const std::string file = dir.file("line.pdf");
    const TLimits limits(kNone, kWholeDrawTimeLimit);
    SaveChartToPDFFile(*chart, file, 0, 0);
    EXPECT_FALSE(chart->LastDrawCutShort());
    EXPECT_GE(LineTosInPdf(file, dir.file("unpacked.pdf")), 99999);
    const ToolRun text = RunProgram("/usr/bin/pdftotext", {file, "-"});
    EXPECT_EQ(text.code, 0) << text.err;
    EXPECT_EQ(text.out.find("cut short"), std::string::npos) << text.out;
}

// Each format writes its picture whole with the screen's limit gone; with
// the whole drawings' limit gone it raises the message that says so, and
// the file of that name keeps what it held. A copy to the clipboard fails
// alike.
TEST(WholeExport, EveryFormatWritesItsPictureWholeOrNothing) {
    RegisterChartExportFormats();
    const auto unregister = cb::rtl::OnScopeExit([] { UnregisterChartExportFormats(); });
    auto chart = LineChart(2000);
    cbtest::TempDir dir;
    ASSERT_FALSE(ExportFormatList().empty());
    for (TPlotExportFormatClass cls : ExportFormatList()) {
        std::unique_ptr<TPlotExportFormat> format = cls();
        SCOPED_TRACE(format->Description());
        format->Panel = chart.get();
        const std::string file = dir.file("chart." + format->FileExtension());
        {
            const TLimits limits(kNone, kWholeDrawTimeLimit);
            EXPECT_EQ(ErrorOf([&] { format->SaveToFile(file); }), "(no error)");
            EXPECT_FALSE(chart->LastDrawCutShort());
            EXPECT_GT(ReadFile(file).size(), 100u);
        }
        cbtest::writeFile(file, "the file written before");
        const TLimits limits(kDrawTimeLimit, kNone);
        const std::string error = ErrorOf([&] { format->SaveToFile(file); });
        EXPECT_NE(error.find("takes longer than 0 seconds to draw"), std::string::npos) << error;
        EXPECT_NE(error.find("nothing was written"), std::string::npos) << error;
        EXPECT_EQ(ReadFile(file), "the file written before");
        cb::rtl::TMemoryStream stream;
        EXPECT_NE(ErrorOf([&] { format->SaveToStream(stream); }).find("nothing was written"), std::string::npos);
        if (format->FileExtension() != "pdf") {  // the PDF format copies nothing
            EXPECT_NE(ErrorOf([&] { format->CopyToClipboard(); }).find("nothing was copied"), std::string::npos);
        }
    }
    // The routines the program saves and copies through, and the panel's own.
    {
        const TLimits limits(kNone, kWholeDrawTimeLimit);
        chart->SaveBitmapFile(dir.file("panel.bmp"));
        EXPECT_FALSE(chart->LastDrawCutShort());
        chart->CopyBitmapToClipboard();
        EXPECT_FALSE(chart->LastDrawCutShort());
    }
    const TLimits limits(kDrawTimeLimit, kNone);
    for (auto save :
         {std::function<void(const std::string&)>([&](const std::string& f) { SaveChartToJPEGFile(*chart, f, 0, 0); }),
          std::function<void(const std::string&)>([&](const std::string& f) { SaveChartToPDFFile(*chart, f, 0, 0); }),
          std::function<void(const std::string&)>([&](const std::string& f) { chart->SaveBitmapFile(f); })}) {
        const std::string file = dir.file("routine.out");
        cbtest::writeFile(file, "kept");
        EXPECT_NE(ErrorOf([&] { save(file); }).find("nothing was written"), std::string::npos);
        EXPECT_EQ(ReadFile(file), "kept");
    }
    EXPECT_NE(ErrorOf([&] { chart->CopyBitmapToClipboard(); }).find("nothing was copied"), std::string::npos);
    // The screen draws on within its own limit, and says when it stopped.
    (void)chart->DrawToBitmap(clWhite, chart->PanelRect());
    EXPECT_FALSE(chart->LastDrawCutShort());
}

// A print takes the whole drawings' limit too: the printed PDF holds the
// whole line when the screen's limit is gone, and a print past the limit
// fails, saying nothing was printed, and leaves the earlier file.
TEST(WholeExport, APrintIsWholeOrNotPrinted) {
    auto chart = LineChart(3000);
    cbtest::TempDir dir;
    const std::string file = dir.file("printed.pdf");
    QPrinter printer(QPrinter::ScreenResolution);
    printer.setOutputFormat(QPrinter::PdfFormat);
    printer.setOutputFileName(QString::fromStdString(file));
    {
        const TLimits limits(kNone, kWholeDrawTimeLimit);
        chart->PrintPageRange(printer, 1, 1);
        EXPECT_FALSE(chart->LastDrawCutShort());
    }
    const ToolRun check = RunProgram("/usr/bin/qpdf", {"--check", file});
    EXPECT_EQ(check.code, 0) << check.out << check.err;
    EXPECT_GE(LineTosInPdf(file, dir.file("unpacked.pdf")), 2999);

    cbtest::writeFile(file, "printed before");
    const TLimits limits(kDrawTimeLimit, kNone);
    const std::string error = ErrorOf([&] { chart->PrintPageRange(printer, 1, 1); });
    EXPECT_NE(error.find("nothing was printed"), std::string::npos) << error;
    EXPECT_EQ(ReadFile(file), "printed before");
}

}  // namespace
