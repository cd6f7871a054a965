// The JPEG, PNG and GIF formats as the export dialog offers them: their
// names, their options forms used with the keyboard and the mouse, and each
// choice on a form as the file written shows it to an independent reader.
#include "ChartExportTestSupport.h"

#include "chartexport/raster/GIFExportFormat.h"
#include "chartexport/raster/JPEGExportFormat.h"
#include "chartexport/raster/PNGExportFormat.h"
#include "chartexport/raster/RasterOptions.h"

#include "platform/rtl/Streams.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QRadioButton>
#include <QSpinBox>
#include <QtTest/QTest>
#include <gtest/gtest.h>

#include <filesystem>
#include <set>

#include "tests/common/TestSupport.h"

using namespace cb::chartexport;
using namespace cetest;

namespace {

// The texts of the labels, buttons and boxes of a form, in order.
std::vector<std::string> TextsOf(QWidget& form) {
    std::vector<std::string> texts;
    for (QObject* o : form.findChildren<QObject*>()) {
        if (auto* l = qobject_cast<QLabel*>(o)) texts.push_back(l->text().toStdString());
        if (auto* b = qobject_cast<QAbstractButton*>(o)) texts.push_back(b->text().toStdString());
        if (auto* g = qobject_cast<QGroupBox*>(o)) texts.push_back(g->title().toStdString());
    }
    return texts;
}

bool Has(const std::vector<std::string>& texts, const std::string& t) {
    return std::find(texts.begin(), texts.end(), t) != texts.end();
}

// The distinct colours of a GIF's picture as gif2rgb reads it, and whether
// all of them are grey.
std::set<std::uint32_t> ColoursOf(const std::string& file, bool* allGrey) {
    const ToolRun run = RunProgram("/usr/bin/gif2rgb", {"-1", "-o", file + ".rgb", file});
    EXPECT_EQ(run.code, 0) << run.err;
    const std::string rgb = cbtest::readFile(file + ".rgb");
    std::set<std::uint32_t> colours;
    *allGrey = true;
    for (std::size_t i = 0; i + 2 < rgb.size(); i += 3) {
        const auto r = std::uint8_t(rgb[i]), g = std::uint8_t(rgb[i + 1]), b = std::uint8_t(rgb[i + 2]);
        colours.insert(std::uint32_t(r << 16 | g << 8 | b));
        *allGrey &= r == g && g == b;
    }
    return colours;
}

}  // namespace

TEST(RasterForms, NamesAndFormTexts) {
    TJPEGExportFormat jpeg;
    TPNGExportFormat png;
    TGIFExportFormat gif;
    EXPECT_EQ(jpeg.Description(), "as &JPEG");
    EXPECT_EQ(jpeg.FileExtension(), "jpg");
    EXPECT_EQ(jpeg.FileFilter(), "JPEG files (*.jpg)|*.jpg");
    EXPECT_EQ(png.Description(), "as &PNG");
    EXPECT_EQ(png.FileExtension(), "PNG");
    EXPECT_EQ(png.FileFilter(), "PNG files (*.png)|*.png");
    EXPECT_EQ(gif.Description(), "as &GIF");
    EXPECT_EQ(gif.FileExtension(), "gif");
    EXPECT_EQ(gif.FileFilter(), "GIF files (*.gif)|*.gif");
    auto* jf = dynamic_cast<TPlotJPEGOptions*>(jpeg.Options(true));
    ASSERT_NE(jf, nullptr);
    const auto jt = TextsOf(*jf);
    for (const char* t : {"&Performance:", "Q&uality", "&Speed", "&Gray scale", "% &Quality:"})
        EXPECT_TRUE(Has(jt, t)) << t;
    EXPECT_TRUE(jf->RBQuality->isChecked());
    EXPECT_FALSE(jf->CBGray->isChecked());
    EXPECT_EQ(jf->EQuality->value(), 95);
    EXPECT_EQ(jf->EQuality->minimum(), 1);
    EXPECT_EQ(jf->EQuality->maximum(), 100);
    auto* pf = dynamic_cast<TPlotPNGOptions*>(png.Options(true));
    ASSERT_NE(pf, nullptr);
    EXPECT_TRUE(Has(TextsOf(*pf), "&Compression level:"));
    EXPECT_EQ(pf->ELevel->value(), 9);
    EXPECT_EQ(pf->ELevel->minimum(), 0);
    EXPECT_EQ(pf->ELevel->maximum(), 9);
    auto* gf = dynamic_cast<TPlotGIFOptions*>(gif.Options(true));
    ASSERT_NE(gf, nullptr);
    const auto gt = TextsOf(*gf);
    for (const char* t : {"&Compression:", "LZW", "RLE", "&Dither:", "&Reduction:"}) EXPECT_TRUE(Has(gt, t)) << t;
    QStringList dithers, reductions;
    for (int i = 0; i < gf->CBDither->count(); ++i) dithers << gf->CBDither->itemText(i);
    for (int i = 0; i < gf->CBReduction->count(); ++i) reductions << gf->CBReduction->itemText(i);
    EXPECT_EQ(dithers,
              QStringList({"Nearest", "Floyd Steinberg", "Stucki", "Sierra", "JaJuNI", "Steve Arche", "Burkes"}));
    EXPECT_EQ(reductions, QStringList({"None", "Windows 20", "Windows 256", "Windows Gray", "Monochrome", "Gray Scale",
                                       "Netscape", "Quantize", "Quantize 256"}));
    // Without a panel the picture is refused with the framework's message.
    for (TPlotExportFormat* f : std::initializer_list<TPlotExportFormat*>{&jpeg, &png, &gif}) {
        cb::rtl::TMemoryStream s;
        try {
            f->SaveToStream(s);
            ADD_FAILURE() << f->Description();
        } catch (const std::exception& e) {
            EXPECT_STREQ(e.what(), "Panel property is not set in Export format") << f->Description();
        }
        EXPECT_EQ(s.Size(), 0);
    }
}

// The PNG level typed into the form is the one written: level 0 stores the
// rows uncompressed (zlib's header says "fastest"), level 9 packs them.
TEST(RasterForms, PNGLevelTypedIsWritten) {
    BarPanel panel(300, 200);
    TPNGExportFormat png;
    png.Panel = &panel;
    auto* pf = static_cast<TPlotPNGOptions*>(png.Options(true));
    cbtest::TempDir dir;
    png.SaveToFile(dir.file("nine.png"));
    pf->ELevel->setFocus();
    pf->ELevel->selectAll();
    QTest::keyClicks(pf->ELevel, "0");
    QTest::keyClick(pf->ELevel, Qt::Key_Tab);
    EXPECT_EQ(png.CompressionLevel, 0);
    png.SaveToFile(dir.file("zero.png"));
    const std::string nine = cbtest::readFile(dir.file("nine.png"));
    const std::string zero = cbtest::readFile(dir.file("zero.png"));
    EXPECT_GT(zero.size(), std::size_t(300 * 200 * 3));
    EXPECT_LT(nine.size(), zero.size() / 10);
    const QImage expected = DrawChartImage(panel, 0, 0, 300, 200);
    for (const char* name : {"nine.png", "zero.png"}) {
        const QJsonObject info = ProbeImage(dir.file(name), &expected);
        ASSERT_FALSE(info.contains("error")) << name;
        EXPECT_EQ(info["format"].toString(), "PNG") << name;
        EXPECT_EQ(info["meandiff"].toDouble(), 0.0) << name;
    }
}

// JPEG: gray scale clicked and a quality typed reach the file.
TEST(RasterForms, JPEGGrayAndQualityChosenOnTheForm) {
    BarPanel panel(300, 200);
    TJPEGExportFormat jpeg;
    jpeg.Panel = &panel;
    auto* jf = static_cast<TPlotJPEGOptions*>(jpeg.Options(true));
    cbtest::TempDir dir;
    jpeg.SaveToFile(dir.file("q95.jpg"));
    QTest::mouseClick(jf->CBGray, Qt::LeftButton, {}, QPoint(4, jf->CBGray->height() / 2));
    jf->EQuality->setFocus();
    jf->EQuality->selectAll();
    QTest::keyClicks(jf->EQuality, "30");
    QTest::keyClick(jf->EQuality, Qt::Key_Tab);
    QTest::mouseClick(jf->RBSpeed, Qt::LeftButton, {}, QPoint(4, jf->RBSpeed->height() / 2));
    EXPECT_EQ(jpeg.Performance, jpBestSpeed);
    jpeg.SaveToFile(dir.file("q30.jpg"));
    const QJsonObject a = ProbeImage(dir.file("q95.jpg"));
    const QJsonObject b = ProbeImage(dir.file("q30.jpg"));
    EXPECT_EQ(a["mode"].toString(), "RGB");
    EXPECT_EQ(b["mode"].toString(), "L");
    EXPECT_NE(a["qtables"], b["qtables"]);
    EXPECT_LT(cbtest::readFile(dir.file("q30.jpg")).size(), cbtest::readFile(dir.file("q95.jpg")).size());
}

// Each reduction chosen on the GIF form (with the keyboard) gives its table,
// and each dither kind a valid picture close to the chart.
TEST(RasterForms, GIFEachReductionAndDitherChosenOnTheForm) {
    BarPanel panel(320, 200);
    TGIFExportFormat gif;
    gif.Panel = &panel;
    auto* gf = static_cast<TPlotGIFOptions*>(gif.Options(true));
    cbtest::TempDir dir;
    const QImage expected = DrawChartImage(panel, 0, 0, 320, 200);
    // The colours each reduction leaves, at most, and whether they are grey.
    const struct {
        std::size_t colours;
        bool grey;
    } reductions[] = {{256, false}, {20, false},  {256, false}, {4, true},   {2, true},
                      {256, true},  {216, false}, {256, false}, {256, false}};
    gf->CBReduction->setFocus();
    for (int r = 0; r < 9; ++r) {
        SCOPED_TRACE(gf->CBReduction->currentText().toStdString());
        ASSERT_EQ(gf->CBReduction->currentIndex(), r);
        EXPECT_EQ(int(gif.Reduction), r);
        const std::string file = dir.file("r" + std::to_string(r) + ".gif");
        gif.SaveToFile(file);
        bool grey = false;
        const std::set<std::uint32_t> colours = ColoursOf(file, &grey);
        EXPECT_GE(colours.size(), 2u);
        EXPECT_LE(colours.size(), reductions[r].colours);
        if (reductions[r].grey) EXPECT_TRUE(grey);
        const QJsonObject info = ProbeImage(file, &expected);
        EXPECT_EQ(info["width"].toInt(), 320);
        EXPECT_LT(info["meandiff"].toDouble(), r == 0 ? 0.001 : 40);
        QTest::keyClick(gf->CBReduction, Qt::Key_Down);
    }
    // Netscape colours with each dither kind.
    gf->CBReduction->setCurrentIndex(6);
    gf->CBDither->setFocus();
    gf->CBDither->setCurrentIndex(0);
    for (int d = 0; d < 7; ++d) {
        SCOPED_TRACE(gf->CBDither->currentText().toStdString());
        EXPECT_EQ(int(gif.Dither), d);
        const std::string file = dir.file("d" + std::to_string(d) + ".gif");
        gif.SaveToFile(file);
        EXPECT_EQ(RunProgram("/usr/bin/giftext", {file}).code, 0);
        EXPECT_LT(ProbeImage(file, &expected)["meandiff"].toDouble(), 40);
        QTest::keyClick(gf->CBDither, Qt::Key_Down);
    }
}

// The names the HTML report and other callers give SaveChartToJPEGFile: a
// dot in a folder's name is no extension, characters beyond Latin-1 and
// beyond 16 bits stay as they are, and a file that cannot be made is an
// error, never a quiet return.
TEST(RasterForms, SaveChartToJPEGFileNamesAtTheEnds) {
    BarPanel panel(120, 80);
    cbtest::TempDir dir;
    std::filesystem::create_directory(dir.path() / "v1.2");
    const struct {
        std::string given, written;
    } cases[] = {
        {"v1.2/chart", "v1.2/chart.jpg"},
        {"Z\xc3\xbcrich \xe2\x9c\x93 \xf0\x9d\x84\x9e", "Z\xc3\xbcrich \xe2\x9c\x93 \xf0\x9d\x84\x9e.jpg"},
        {"v1.2/report.JPEG", "v1.2/report.JPEG"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.given);
        SaveChartToJPEGFile(panel, dir.file(c.given), 0, 0);
        ASSERT_TRUE(std::filesystem::exists(dir.file(c.written)));
        const QJsonObject info = ProbeImage(dir.file(c.written));
        EXPECT_EQ(info["format"].toString(), "JPEG");
        EXPECT_EQ(info["width"].toInt(), 120);
    }
    EXPECT_ANY_THROW(SaveChartToJPEGFile(panel, dir.file("missing/chart"), 0, 0));
    EXPECT_FALSE(std::filesystem::exists(dir.file("missing")));
}
