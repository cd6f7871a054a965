// The GIF format, read back with giftext and PIL.
#include "ChartExportTestSupport.h"

#include "chart/canvas/PlotCanvas.h"
#include "chartexport/raster/ChartRaster.h"
#include "chartexport/raster/GIFExportFormat.h"
#include "chartexport/raster/RasterOptions.h"

#include <QComboBox>
#include <QRadioButton>

#include <gtest/gtest.h>

#include "tests/common/TestSupport.h"

using namespace cb::chartexport;
using namespace cetest;

namespace {

// Every column in a colour of its own: far more than 256 colours.
class RainbowPanel : public BarPanel {
public:
    RainbowPanel() : BarPanel(400, 250) {}
    // Each one-pixel column's colour depends only on x, for example x = 1 gives RGB(1, 3, 254), so
    // the GIF writer is given many distinct colours side by side.
    void DrawContents(const TRect& b) override {
        TPlotCanvas& c = *Canvas();
        // The clear pen keeps the outlines off, so only the brush colours the columns.
        c.Pen().SetStyle(cb::gfx::psClear);
        for (int x = 0; x < b.Width(); ++x) {
            c.Brush().SetColor(cb::gfx::RGB(x % 256, (x * 3) % 256, 255 - x % 256));
            c.FillRectangle({x, 0, x + 1, b.Height()});
        }
    }
};

// Each file must pass giftext with the panel's 400 x 250 size. Its pixels are compared with the
// panel drawn straight to an image, within a mean difference of 0.5 for the bars and 12 for the
// rainbow.
TEST(GIFFormat, ChartsOfFewAndManyColoursAreWrittenAndRead) {
    BarPanel bars(400, 250);
    RainbowPanel rainbow;
    struct Case {
        const char* name;
        TCustomPlotPanel* panel;
        double meanDiff;  // exact without reduction, close after quantising
    } cases[] = {{"bars.gif", &bars, 0.5}, {"rainbow.gif", &rainbow, 12}};
    cbtest::TempDir dir;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TGIFExportFormat f;
        EXPECT_EQ(f.Reduction, cb::gif::rkNone);
        EXPECT_EQ(f.Compression, cb::gif::cmLZW);
        EXPECT_EQ(f.Dither, cb::gif::dkNearest);
        f.Panel = c.panel;
        const std::string file = dir.file(c.name);
        f.SaveToFile(file);
        const ToolRun text = RunProgram("/usr/bin/giftext", {file});
        EXPECT_EQ(text.code, 0) << text.err;
        EXPECT_NE(text.out.find("Width = 400, Height = 250"), std::string::npos) << text.out;
        // The reference the decoded GIF is measured against, drawn at the same origin and size as
        // the export.
        const QImage expected = DrawChartImage(*c.panel, 0, 0, 400, 250);
        const QJsonObject info = ProbeImage(file, &expected);
        EXPECT_EQ(info["format"].toString(), "GIF");
        EXPECT_LT(info["meandiff"].toDouble(), c.meanDiff);
    }
}

// The options form starts at LZW, nearest colour and no reduction; RLE
// chosen on it is what the next file holds: the same picture, coded
// otherwise.
TEST(GIFFormat, TheFormsCompressionChoiceIsWritten) {
    BarPanel bars(400, 250);
    TGIFExportFormat f;
    f.Panel = &bars;
    // A null cast means Options returned a form of another type, and the rest of the test can't
    // run.
    auto* form = dynamic_cast<TPlotGIFOptions*>(f.Options(true));
    ASSERT_NE(form, nullptr);
    EXPECT_TRUE(form->RBLZW->isChecked());
    EXPECT_EQ(form->CBDither->currentText(), "Nearest");
    EXPECT_EQ(form->CBReduction->currentText(), "None");
    cbtest::TempDir dir;
    const QImage expected = DrawChartImage(bars, 0, 0, 400, 250);
    f.SaveToFile(dir.file("lzw.gif"));
    // There is no separate apply step: the next save picks up the form's choice.
    form->RBRLE->setChecked(true);
    f.SaveToFile(dir.file("rle.gif"));
    for (const char* name : {"lzw.gif", "rle.gif"}) {
        SCOPED_TRACE(name);
        EXPECT_EQ(RunProgram("/usr/bin/giftext", {dir.file(name)}).code, 0);
        EXPECT_LT(ProbeImage(dir.file(name), &expected)["meandiff"].toDouble(), 0.5);
    }
    // Different bytes show that RLE reached the encoder, while the loop above shows both files
    // decode to the same picture.
    EXPECT_NE(cbtest::readFile(dir.file("rle.gif")), cbtest::readFile(dir.file("lzw.gif")));
}

}  // namespace
