// Copying the chart to the clipboard through each format, and saving it
// through the save dialog as a person would.
#include "ChartExportTestSupport.h"

#include "chart/canvas/PlotCanvas.h"
#include "chartexport/pdf/PDFExportFormat.h"
#include "chartexport/raster/BMPExportFormat.h"
#include "chartexport/raster/ChartRaster.h"
#include "chartexport/raster/GIFExportFormat.h"
#include "chartexport/raster/JPEGExportFormat.h"
#include "chartexport/raster/PNGExportFormat.h"
#include "gif/GIFImage.h"
#include "gif/KitGIFImage.h"

#include <QApplication>
#include <QClipboard>
#include <QFileDialog>
#include <QMimeData>
#include <QTimer>

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>

#include "tests/common/TestSupport.h"

using namespace cb::chartexport;
using namespace cetest;

namespace {

// Mean difference per channel between two pictures of one size, or the
// largest one.
double Difference(const QImage& a, const QImage& b, bool mean) {
    // Both pictures are converted to RGB32 so pixel() gives comparable values whatever format the
    // clipboard or file produced; the loops walk x's size, so b must be at least as large as a.
    const QImage x = a.convertToFormat(QImage::Format_RGB32), y = b.convertToFormat(QImage::Format_RGB32);
    double worst = 0, sum = 0;
    for (int row = 0; row < x.height(); ++row)
        for (int col = 0; col < x.width(); ++col) {
            const QRgb p = x.pixel(col, row), q = y.pixel(col, row);
            // Each pixel adds three channel differences. For example, p = (200, 100, 50) and q =
            // (198, 100, 55) give 2, 0 and 5, so worst becomes at least 5 and sum grows by 7.
            for (int d :
                 {std::abs(qRed(p) - qRed(q)), std::abs(qGreen(p) - qGreen(q)), std::abs(qBlue(p) - qBlue(q))}) {
                worst = std::max(worst, double(d));
                sum += d;
            }
        }
    // The mean divides by every channel of every pixel. For 300x180 that is 162000 channels, so a
    // total difference of 486000 gives 3.0, the JPEG bound used below.
    return mean ? sum / (3.0 * x.width() * x.height()) : worst;
}

TEST(ClipboardCopy, EachFormatPutsTheChartOnTheClipboard) {
    BarPanel panel(300, 180);
    // Reference drawings of the same panel at full and half size, against which each copy is
    // measured.
    const QImage bitmap = DrawChartImage(panel, 0, 0, 300, 180);
    const QImage half = DrawChartImage(panel, 0, 0, 150, 90);
    struct Case {
        const char* name;
        std::function<std::unique_ptr<TPlotExportFormat>()> make;
        bool lossy;  // JPEG: close on average; the others are exact
    } cases[] = {
        {"JPEG", [] { return std::make_unique<TJPEGExportFormat>(); }, true},
        {"PNG", [] { return std::make_unique<TPNGExportFormat>(); }, false},
        {"GIF", [] { return std::make_unique<TGIFExportFormat>(); }, false},
    };
    QClipboard* clipboard = QGuiApplication::clipboard();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto format = c.make();
        clipboard->clear();
        // Without a panel, CopyToClipboard must throw EExportError and leave the just-cleared
        // clipboard without an image.
        EXPECT_THROW(format->CopyToClipboard(), EExportError);  // no panel
        EXPECT_TRUE(clipboard->image().isNull());
        format->Panel = &panel;
        format->CopyToClipboard();
        const QImage copied = clipboard->image();
        ASSERT_EQ(copied.size(), QSize(300, 180));
        // The lossy case compares the mean difference against 3; the exact cases compare the
        // largest difference, which must be 0.
        EXPECT_LE(Difference(copied, bitmap, c.lossy), c.lossy ? 3.0 : 0.0);
        // A size of its own is kept.
        auto small = c.make();
        small->Panel = &panel;
        small->Width = 150;
        small->Height = 90;
        small->CopyToClipboard();
        ASSERT_EQ(clipboard->image().size(), QSize(150, 90));
        EXPECT_LE(Difference(clipboard->image(), half, c.lossy), c.lossy ? 3.0 : 0.0);
    }
    // The PDF format leaves the clipboard as it was.
    clipboard->setText("kept");
    TPDFExportFormat pdf;
    pdf.Panel = &panel;
    pdf.CopyToClipboard();
    EXPECT_EQ(clipboard->text(), "kept");
}

// Every column in a colour of its own: more colours than a reduced
// picture keeps.
class RainbowPanel : public BarPanel {
public:
    RainbowPanel() : BarPanel(200, 120) {}
    // Column x gets red x % 256, green 3x % 256 and blue 255 - x % 256; for example, x = 100 gives
    // (100, 44, 155). The 200 columns thus hold far more colours than 20 colours, black and white,
    // or 16 colours can keep.
    void DrawContents(const TRect& b) override {
        TPlotCanvas& c = *Canvas();
        // A clear pen keeps outlines off, so each one-pixel column is only its fill colour.
        c.Pen().SetStyle(cb::gfx::psClear);
        for (int x = 0; x < b.Width(); ++x) {
            c.Brush().SetColor(cb::gfx::RGB(x % 256, (x * 3) % 256, 255 - x % 256));
            c.FillRectangle({x, 0, x + 1, b.Height()});
        }
    }
};

// A format whose file holds fewer colours than the chart copies the
// picture its file holds, not the chart's own bitmap; the GIF format also
// copies the file itself.
TEST(ClipboardCopy, ReducedFormatsCopyThePictureTheirFileHolds) {
    RainbowPanel panel;
    cbtest::TempDir dir;
    struct Case {
        const char* name;
        std::function<std::unique_ptr<TPlotExportFormat>()> make;
    } cases[] = {
        {"GIF Windows 20",
         [] {
             auto f = std::make_unique<TGIFExportFormat>();
             f->Reduction = cb::gif::rkWindows20;
             return f;
         }},
        {"BMP monochrome",
         [] {
             auto f = std::make_unique<TBMPExportFormat>();
             f->Monochrome = true;
             return f;
         }},
        {"BMP 16 colours",
         [] {
             auto f = std::make_unique<TBMPExportFormat>();
             f->Colors = bc4bit;
             return f;
         }},
    };
    QClipboard* clipboard = QGuiApplication::clipboard();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto format = c.make();
        format->Panel = &panel;
        const std::string file = dir.file("copy." + format->FileExtension());
        format->SaveToFile(file);
        QImage held;
        const bool gif = format->FileExtension() == "gif";
        // A GIF is read back through the program's own GIF reader and its bitmap; the BMP files
        // are read through QImage::load.
        if (gif) {
            cb::gif::TGIFImage image;
            image.LoadFromFile(file);
            ASSERT_NE(image.Bitmap(), nullptr);
            held = *image.Bitmap();
        } else {
            ASSERT_TRUE(held.load(QString::fromStdString(file)));
        }
        clipboard->clear();
        format->CopyToClipboard();
        const QImage copied = clipboard->image();
        ASSERT_EQ(copied.size(), QSize(200, 120));
        ASSERT_EQ(held.size(), QSize(200, 120));
        // The largest difference must be 0, so the copy is exactly the reduced picture in the
        // file. The mean difference against the unreduced drawing must be above 0, so the
        // reduction really changed it.
        EXPECT_EQ(Difference(copied, held, false), 0.0);
        EXPECT_GT(Difference(copied, DrawChartImage(panel, 0, 0, 200, 120), true), 0.0);
        if (gif) {
            // For GIF the clipboard must also carry the written file's bytes, unchanged, under
            // kGIFFileMime.
            const QByteArray bytes = clipboard->mimeData()->data(cb::gif::kGIFFileMime);
            const std::string written = cbtest::readFile(file);
            EXPECT_TRUE(std::string(bytes.constData(), std::size_t(bytes.size())) == written)
                << bytes.size() << " bytes copied, " << written.size() << " written";
        }
    }
}

TEST(SaveDialog, OffersTheFormatsFilterAndSavesTheChosenFile) {
    BarPanel panel(240, 160);
    cbtest::TempDir dir;
    // Cancelled: nothing is written.
    AnswerSaveDialog([](QFileDialog& d) { d.reject(); });
    SaveChartAsFormat(ExportFormatClass<TGIFExportFormat>(), &panel);
    EXPECT_TRUE(std::filesystem::is_empty(dir.path()));

    struct Case {
        TPlotExportFormatClass cls;
        const char* filter;
        const char* typed;
        const char* written;
        const char* kind;
    } cases[] = {
        {ExportFormatClass<TJPEGExportFormat>(), "JPEG files (*.jpg)", "revenue", "revenue.jpg", "JPEG"},
        {ExportFormatClass<TGIFExportFormat>(), "GIF files (*.gif)", "picture.gif", "picture.gif", "GIF"},
        {ExportFormatClass<TPNGExportFormat>(), "PNG files (*.png)", "my chart", "my chart.PNG", "PNG"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.written);
        QStringList filters;
        bool confirmsOverwrite = false;
        AnswerSaveDialog([&](QFileDialog& d) {
            filters = d.nameFilters();
            // Overwrite confirmation counts only if the dialog is in save mode and
            // DontConfirmOverwrite is not set.
            confirmsOverwrite =
                d.acceptMode() == QFileDialog::AcceptSave && !d.testOption(QFileDialog::DontConfirmOverwrite);
            d.selectFile(QString::fromStdString(dir.file(c.typed)));
            QMetaObject::invokeMethod(&d, "accept");
        });
        SaveChartAsFormat(c.cls, &panel);
        EXPECT_EQ(filters, QStringList{c.filter});
        EXPECT_TRUE(confirmsOverwrite);
        // The written file is read by the external probe, which must report the expected kind at
        // the panel's 240x160.
        const QJsonObject info = ProbeImage(dir.file(c.written));
        EXPECT_EQ(info["format"].toString(), c.kind);
        EXPECT_EQ(info["width"].toInt(), 240);
        EXPECT_EQ(info["height"].toInt(), 160);
    }
}

}  // namespace
