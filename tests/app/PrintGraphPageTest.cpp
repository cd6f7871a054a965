// Print Graph as people print it: the chart view's chart printed to a PDF
// file on the sizes people use, each page laid out by poppler and its
// picture measured: the chart fills the printable page.
#include "ChartViewTestSupport.h"
#include "app/ui/views/ChartLegendPager.h"
#include "chart/component/Chart.h"
#include "chartexport/preview/ChartPreview.h"
#include "chartexport/preview/ChartPreviewer.h"
#include "chartexport/raster/ChartRaster.h"

#include <QPageLayout>
#include <QPageSize>
#include <QPrinter>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <gtest/gtest.h>

#include <filesystem>
#include <sstream>

namespace {

class PrintGraphPageTest : public cbtest::ChartViewFixture {
protected:
    void SetUp() override { OpenChartView(); }
    cbtest::TempDir dir;
};

// The box of what is drawn on the page picture, in fractions of the page.
struct TInkBox {
    double Left = 1, Top = 1, Right = 0, Bottom = 0;
};

TInkBox InkOf(const std::string& png) {
    std::string out;
    EXPECT_EQ(cbtest::runCommand("/usr/bin/python3 -c \"import sys; from PIL import Image; im = "
                                 "Image.open(sys.argv[1]).convert('L'); w, h = im.size; b = im.point(lambda v: 255 "
                                 "if v < 245 else 0).getbbox(); print(b[0] / w, b[1] / h, b[2] / w, b[3] / h)\" '" +
                                     png + "'",
                                 &out),
              0)
        << out;
    TInkBox box;
    std::istringstream(out) >> box.Left >> box.Top >> box.Right >> box.Bottom;
    return box;
}

TEST_F(PrintGraphPageTest, TheChartFillsThePrintablePage) {
    struct TPaper {
        const char* Name;
        QPageSize::PageSizeId Size;
        QPageLayout::Orientation Orientation;
    } papers[] = {{"a4-portrait", QPageSize::A4, QPageLayout::Portrait},
                  {"a4-landscape", QPageSize::A4, QPageLayout::Landscape},
                  {"letter-portrait", QPageSize::Letter, QPageLayout::Portrait},
                  {"letter-landscape", QPageSize::Letter, QPageLayout::Landscape}};
    for (const TPaper& paper : papers) {
        SCOPED_TRACE(paper.Name);
        const std::string file = dir.file(std::string(paper.Name) + ".pdf");
        view->chartGraphPreviewer().OnShow = [&](QDialog* form) {
            QTimer::singleShot(0, form, [&, form] {
                auto* preview = static_cast<cb::chartexport::TChartPreview*>(form);
                QPrinter& printer = preview->Printer();
                printer.setOutputFormat(QPrinter::PdfFormat);
                printer.setOutputFileName(QString::fromStdString(file));
                printer.setPageSize(QPageSize(paper.Size));
                printer.setPageOrientation(paper.Orientation);
                preview->BPrint->click();
                form->accept();
            });
        };
        view->tbbPrintClick();
        ASSERT_TRUE(std::filesystem::exists(file));
        // The page as a reader draws it (kept for a person to look at).
        const std::string shots = std::string(CB_BIN_DIR) + "/../screenshots";
        std::filesystem::create_directories(shots);
        const std::string shot = shots + "/print-graph-" + paper.Name;
        std::string out;
        ASSERT_EQ(cbtest::runCommand("pdftoppm -png -r 40 -singlefile '" + file + "' '" + shot + "' 2>&1", &out), 0)
            << out;
        const TInkBox ink = InkOf(shot + ".png");
        // The printer's own margins aside, the chart reaches every edge.
        EXPECT_LT(ink.Left, 0.12);
        EXPECT_LT(ink.Top, 0.12);
        EXPECT_GT(ink.Right, 0.88);
        EXPECT_GT(ink.Bottom, 0.88);
    }
}

}  // namespace

// A legend the chart view shows a page at a time prints that page and says
// which entries it holds, in the chart's top right corner (the screen's
// chart, which has the strip below it, does not).
TEST_F(PrintGraphPageTest, APagedLegendSaysWhichEntriesItPrints) {
    dm->AddToAxisWithUnion("AddCalculatedMembers([Product].[Product].members)", cb::app::axRows, true);
    container->setGeometry(0, 0, 600, 300);
    dm->Refresh();
    QTest::qWait(300);
    auto* pager = view->findChild<cb::app::TChartLegendPager*>();
    ASSERT_NE(pager, nullptr);
    ASSERT_TRUE(pager->HasNext()) << "the legend shows every entry on the screen";
    auto& chart = *dynamic_cast<cb::chart::TChart*>(container->GetChart());
    const int w = chart.width(), h = chart.height();
    // Dark pixels in the top right corner of the chart as drawn.
    auto corner = [&] {
        const QImage image = cb::chartexport::DrawChartImage(chart, 0, 0, w, h);
        int dark = 0;
        for (int y = 0; y < 24; ++y)
            for (int x = w - 160; x < w; ++x) dark += qGray(image.pixel(x, y)) < 128;
        return dark;
    };
    int printed = -1;
    view->chartGraphPreviewer().OnShow = [&](QDialog* form) {
        printed = corner();
        QTimer::singleShot(0, form, [form] { form->accept(); });
    };
    view->tbbPrintClick();
    const int screen = corner();
    EXPECT_GT(printed, screen + 40) << "no mark in the printed chart's corner";
    QTest::qWait(100);
    EXPECT_TRUE(pager->HasNext());
}
