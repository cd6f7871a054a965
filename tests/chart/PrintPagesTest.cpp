/*
 * Tests for TAxisPanel::PrintPageRange, which prints a paged chart to a PDF file through QPrinter
 * with one chart page per sheet and then puts the chart back on the page it showed. Helpers build
 * a ten-point chart paged four to a page, make a PDF printer, and read the result through the
 * external qpdf and pdftotext commands. The cases cover ranges (0..0 being every page), a range
 * running past the last page, an empty range, a drawing handler that throws, handlers that free
 * the chart mid-print, and a disk that fills up.
 */
#include "chart/component/AxisPanel.h"
#include "chart/core/PlotExceptions.h"
#include "tests/common/DeferredDeletes.h"
#include "tests/common/TestSupport.h"

#include <QPointer>
#include <QPrinter>

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <functional>
#include <string>
#include <utility>
#include <vector>

using namespace cb::chart;

namespace {

// A chart of ten labelled points "P0".."P9", four to a page (three pages).
struct PagedChart {
    TAxisPanel chart;
    TChartSeries* series;
    PagedChart() {
        chart.resize(400, 300);
        series = chart.CreateSeries<TChartSeries>();
        for (int i = 0; i < 10; ++i) series->AddValue(i, "P" + std::to_string(i));
        // With ten points and four per page, page 1 holds P0–P3, page 2 holds P4–P7 and page 3
        // holds P8–P9.
        chart.SetMaxPointsPerPage(4);
        // Starting on page 2 rather than 1 lets each test tell a restored page apart from one
        // reset to the first.
        chart.SetPage(2);
    }
};

// The printer is returned on the heap so that a test can keep querying it (state, file name) after
// a print ends or throws.
std::unique_ptr<QPrinter> PdfPrinter(const std::string& file) {
    auto printer = std::make_unique<QPrinter>(QPrinter::HighResolution);
    printer->setOutputFormat(QPrinter::PdfFormat);
    printer->setOutputFileName(QString::fromStdString(file));
    return printer;
}

int PdfPages(const std::string& file) {
    std::string out;
    // A failing command yields -1, which matches no expected sheet count, so the assertion fails
    // instead of stoi reading empty output.
    if (cbtest::runCommand("qpdf --show-npages '" + file + "'", &out) != 0) return -1;
    return std::stoi(out);
}

std::string PdfPageText(const std::string& file, int page) {
    std::string out;
    const std::string p = std::to_string(page);
    // The same page is used for -f and -l, so only that page's text is extracted, and the trailing
    // "-" sends it to stdout, captured in out.
    EXPECT_EQ(cbtest::runCommand("pdftotext -f " + p + " -l " + p + " '" + file + "' -", &out), 0);
    return out;
}

TEST(PrintPages, EachPageOnItsOwnSheetWithItsLabels) {
    struct Case {
        int from, to;
        int sheets;
        int firstPage;  // the chart page on the first sheet
    };
    // Each case gives the range passed in, the sheets expected and the chart page on sheet 1; in
    // {2, 9}, page 9 lies past page 3, so pages 2 and 3 print once each.
    const Case cases[] = {
        {0, 0, 3, 1},  // every page
        {2, 3, 2, 2},
        {3, 3, 1, 3},
        {2, 9, 2, 2},  // past the last page: not printed twice
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.from) + ".." + std::to_string(c.to));
        PagedChart t;
        cbtest::TempDir dir;
        const std::string file = dir.file("chart.pdf");
        auto printer = PdfPrinter(file);
        t.chart.PrintPageRange(*printer, c.from, c.to);
        EXPECT_EQ(t.chart.Page(), 2);  // restored
        ASSERT_EQ(PdfPages(file), c.sheets);
        for (int sheet = 1; sheet <= c.sheets; ++sheet) {
            // Sheets follow pages in order, e.g. case {2, 3}: sheet 2 holds page 2 + 2 - 1 = 3.
            const int page = c.firstPage + sheet - 1;
            const std::string text = PdfPageText(file, sheet);
            for (int i = 0; i < 10; ++i) {
                const std::string label = "P" + std::to_string(i);
                // Label Pi belongs to page i / 4 + 1, e.g. P5 gives 5 / 4 + 1 = 2, so each label
                // must appear on its own page's sheet and on no other.
                const bool onPage = i / 4 + 1 == page;
                EXPECT_EQ(text.find(label) != std::string::npos, onPage) << "sheet " << sheet << " " << label;
            }
        }
    }
}

TEST(PrintPages, EmptyRangeStartsNoJob) {
    PagedChart t;
    cbtest::TempDir dir;
    const std::string file = dir.file("none.pdf");
    auto printer = PdfPrinter(file);
    // A start past the end is an empty range; the expectation that the file does not exist shows
    // no print job was begun.
    t.chart.PrintPageRange(*printer, 3, 2);
    EXPECT_FALSE(std::filesystem::exists(file));
    EXPECT_EQ(t.chart.Page(), 2);
}

TEST(PrintPages, FailureRestoresThePageAndPropagates) {
    PagedChart t;
    int drawn = 0;
    t.chart.OnBeforeDrawChart = [&](TCustomAxisPanel* c) {
        // Pages draw in order from page 1, so the second drawing is page 2, which the message
        // records.
        if (++drawn == 2) throw ChartException("failed on page " + std::to_string(c->Page()));
    };
    cbtest::TempDir dir;
    auto printer = PdfPrinter(dir.file("failed.pdf"));
    try {
        t.chart.PrintPageRange(*printer, 0, 0);
        FAIL() << "no exception";
    } catch (const ChartException& e) {
        EXPECT_EQ(e.Message(), "failed on page 2");
    }
    EXPECT_EQ(t.chart.Page(), 2);
    // After the exception the printer must not be left in the Active state, so the job was ended.
    EXPECT_NE(printer->printerState(), QPrinter::Active);
}

// A handler that frees the chart while its pages print (OnPageChange, a
// handler of the drawing, a page-change listener) ends the print there:
// it says so, the file printed before stays as it was, and the chart goes
// once the printing is over.
TEST(PrintPages, AHandlerThatFreesTheChartEndsThePrint) {
    struct FreeOnPageChange : TPlotEventListener {
        std::function<void()> free;
        void HandleEvent(TPlotEvent& e) override {
            if (dynamic_cast<TChartChangePage*>(&e)) free();
        }
    };
    enum Way {
        kOnPageChange,
        kDrawing,
        kListener
    };
    for (Way way : {kOnPageChange, kDrawing, kListener}) {
        SCOPED_TRACE(int(way));
        // QPointer clears itself when the panel is destroyed, which lets the test see the deletion
        // without touching freed memory.
        QPointer<TAxisPanel> chart = new TAxisPanel;
        chart->resize(400, 300);
        auto* series = chart->CreateSeries<TChartSeries>();
        for (int i = 0; i < 10; ++i) series->AddValue(i);
        chart->SetMaxPointsPerPage(4);
        chart->SetPage(2);
        bool freed = false;
        const auto free = [&] {
            // std::exchange makes free delete at most once, even if the hook fires again on a
            // later page.
            if (!std::exchange(freed, true)) delete chart.data();
        };
        FreeOnPageChange listener;
        listener.free = free;
        if (way == kListener) chart->Listeners().Add(&listener);
        if (way == kOnPageChange) chart->OnPageChange = [&](TCustomAxisPanel*) { free(); };
        if (way == kDrawing) chart->OnBeforeDrawChart = [&](TCustomAxisPanel*) { free(); };
        cbtest::TempDir dir;
        const std::string file = dir.file("chart.pdf");
        // Content written beforehand shows whether the cancelled print touched the file.
        cbtest::writeFile(file, "the chart printed before");
        auto printer = PdfPrinter(file);
        try {
            chart->PrintPageRange(*printer, 0, 0);
            ADD_FAILURE() << "the print said nothing";
        } catch (const ChartException& e) {
            EXPECT_EQ(e.Message(), "The chart was freed while it printed: the print job was cancelled.");
        }
        EXPECT_TRUE(freed);
        // The chart is expected to be gone only once deferred deletions have run.
        cbtest::RunDeferredDeletes();
        EXPECT_TRUE(chart.isNull());
        EXPECT_EQ(cbtest::readFile(file), "the chart printed before");
        // If the chart survived, the stack-allocated listener is taken off it before the listener
        // goes out of scope.
        if (chart) chart->RemoveListener(&listener);
    }
}

// Printed over a file on a disk that fills up: the print says it failed and
// the file printed before stays as it was, nothing else left beside it;
// with room again the pages replace it, whole.
TEST(PrintPages, AFullDiskKeepsTheFilePrintedBefore) {
    // The small file system has room for only 256 KiB.
    cbtest::SmallFileSystem disk(256 * 1024);
    ASSERT_TRUE(disk.mounted()) << disk.error();
    const std::string file = disk.file("chart.pdf");
    cbtest::writeFile(file, "the chart printed before");
    const auto names = [&] {
        std::vector<std::string> r;
        for (const auto& e : std::filesystem::directory_iterator(disk.path())) r.push_back(e.path().filename());
        std::sort(r.begin(), r.end());
        return r;
    };
    PagedChart t;
    auto printer = PdfPrinter(file);
    // Filling the disk adds the file named filler, so the PDF cannot be written whole.
    disk.fill(4096);
    try {
        t.chart.PrintPageRange(*printer, 0, 0);
        ADD_FAILURE() << "the print said nothing";
    } catch (const std::exception& e) {
        EXPECT_EQ(std::string(e.what()), "Cannot print to the file " + file +
                                             ": it could not be written whole (is the disk full?); the file was "
                                             "left as it was");
    }
    EXPECT_EQ(cbtest::readFile(file), "the chart printed before");
    // Only the old file and the filler remain, so the failed print left no partial or temporary
    // file beside them.
    EXPECT_EQ(names(), (std::vector<std::string>{"chart.pdf", "filler"}));
    EXPECT_EQ(printer->outputFileName().toStdString(), file);
    EXPECT_EQ(t.chart.Page(), 2);

    std::filesystem::remove(disk.file("filler"));
    // The same printer is reused once the filler is removed; its output file name was kept through
    // the failure.
    t.chart.PrintPageRange(*printer, 0, 0);
    EXPECT_EQ(PdfPages(file), 3);
    EXPECT_NE(PdfPageText(file, 3).find("P9"), std::string::npos);
    EXPECT_EQ(names(), std::vector<std::string>{"chart.pdf"});
}

}  // namespace
