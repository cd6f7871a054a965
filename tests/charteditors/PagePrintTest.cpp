// The chart's pages printed from the print preview through its page
// navigator (the chart editor's), to the PDF file chosen in the preview,
// over a file printed before, on a disk that fills up: the print says it
// failed and the file printed before stays as it was, nothing else left
// beside it; with room again the pages replace it, whole.
#include "EditorTestSupport.h"

#include "charteditors/dialog/PagingPage.h"
#include "chartexport/preview/ChartPreview.h"
#include "tests/common/TestSupport.h"

#include <QMessageBox>
#include <QPrintDialog>
#include <QPrinter>
#include <QPushButton>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

using namespace cb::chart;
using namespace cb::charteditors;
using namespace cb::chartexport;

namespace {

// Answers the print dialog as a person printing every page: it starts from
// the preview's printer, so the PDF file chosen there is its destination;
// then takes the text of the message box that may follow.
void PrintEveryPageThenRead(const std::string& file, std::string& shown) {
    cbtest::OnNextModal([file, &shown](QWidget* w) {
        auto* dialog = qobject_cast<QPrintDialog*>(w);
        ASSERT_NE(dialog, nullptr) << w->metaObject()->className();
        EXPECT_EQ(dialog->printer()->outputFileName().toStdString(), file);
        EXPECT_EQ(dialog->fromPage(), 1);
        EXPECT_EQ(dialog->toPage(), 3);
        cbtest::OnNextModal([&shown](QWidget* box) {
            if (auto* message = qobject_cast<QMessageBox*>(box)) {
                shown = message->text().toStdString();
                message->accept();
            }
        });
        dialog->accept();
    });
}

std::vector<std::string> Names(const std::filesystem::path& dir) {
    std::vector<std::string> names;
    for (const auto& e : std::filesystem::directory_iterator(dir)) names.push_back(e.path().filename());
    std::sort(names.begin(), names.end());
    return names;
}

}  // namespace

TEST(PagePrint, AFullDiskKeepsTheFilePrintedBefore) {
    cbtest::SmallFileSystem disk(256 * 1024);
    ASSERT_TRUE(disk.mounted()) << disk.error();
    const std::string target = disk.file("chart.pdf");
    cbtest::writeFile(target, "the chart printed before");
    // Ten points, four to a page: three pages.
    TChart chart;
    chart.resize(400, 300);
    TChartSeries* series = chart.CreateSeries<TChartSeries>();
    for (int i = 0; i < 10; ++i) series->AddValue(i, "P" + std::to_string(i));
    chart.SetMaxPointsPerPage(4);
    TChartPreview form;
    form.SetPageNavigatorClass([](QWidget* parent) { return new TChartPageNavigator(parent); });
    form.PlotPreviewPanel1->SetPanel(&chart);
    form.OnAskPdfFile = [&] { return target; };
    form.show();
    form.CBPrinters->setCurrentIndex(form.CBPrinters->count() - 1);  // Print to PDF File
    ASSERT_NE(form.PageNavigator(), nullptr);
    ASSERT_EQ(form.PageNavigator()->PageCount(), 3);

    disk.fill(4096);
    std::string shown;
    PrintEveryPageThenRead(target, shown);
    form.BPrint->click();
    EXPECT_EQ(shown, "Cannot print to the file " + target +
                         ": it could not be written whole (is the disk full?); the file was left as it was");
    EXPECT_EQ(cbtest::readFile(target), "the chart printed before");
    EXPECT_EQ(Names(disk.path()), (std::vector<std::string>{"chart.pdf", "filler"}));

    std::filesystem::remove(disk.file("filler"));
    shown.clear();
    PrintEveryPageThenRead(target, shown);
    form.BPrint->click();
    EXPECT_EQ(shown, "");
    std::string pages, text;
    EXPECT_EQ(
        cbtest::runCommand("qpdf --check '" + target + "' >/dev/null && qpdf --show-npages '" + target + "'", &pages),
        0);
    EXPECT_EQ(pages, "3\n");
    EXPECT_EQ(cbtest::runCommand("pdftotext -f 3 -l 3 '" + target + "' -", &text), 0);
    EXPECT_NE(text.find("P9"), std::string::npos) << text;
    EXPECT_EQ(Names(disk.path()), std::vector<std::string>{"chart.pdf"});
}
