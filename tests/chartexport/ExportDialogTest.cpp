// The chart export dialog driven as a person would: every format saved
// through the save dialog and read back, each options form changing the
// file written, the data and native pages, and sending through a recording
// mail program.
#include "ChartExportTestSupport.h"

#include "chart/component/AxisPanel.h"
#include "chart/component/StandardSeries.h"
#include "chart/core/PlotExceptions.h"
#include "chart/core/PlotHelpers.h"
#include "chart/series/line/LineSeries.h"
#include "chartexport/dialog/MailHandOver.h"
#include "chartexport/dialog/PlotExportForm.h"
#include "chartexport/metafile/EMFOptions.h"
#include "chartexport/native/NativeChartFile.h"
#include "chartexport/raster/BMPExportFormat.h"
#include "chartexport/raster/RasterOptions.h"
#include "platform/rtl/ScopeGuard.h"
#include "platform/rtl/Streams.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QClipboard>
#include <QComboBox>
#include <QFileDialog>
#include <QGuiApplication>
#include <QJsonArray>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMimeData>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QTabWidget>
#include <QTest>

#include <gtest/gtest.h>

#include <filesystem>

#include "tests/common/MailRecorder.h"
#include "tests/common/TestSupport.h"

using namespace cb::chartexport;
using namespace cetest;

namespace {

// The formats listed for the life of the object.
struct Formats {
    Formats() { RegisterChartExportFormats(); }
    ~Formats() { UnregisterChartExportFormats(); }
};

// A shown dialog for panel.
struct Dialog {
    // Errors reach the errors vector through OnError instead of being shown. The handler captures
    // this, so a Dialog must not be copied or moved.
    explicit Dialog(cb::chart::TCustomPlotPanel& panel) {
        form.Panel = &panel;
        form.OnError = [this](const std::string& e) { errors.push_back(e); };
        form.show();
    }
    // Every row is checked, and the row whose format has the extension is selected; the comparison
    // is case-sensitive ("HTM", "PNG"). If no extension matches, the selection is left as it was.
    void Choose(const std::string& extension) {
        for (int i = 0; i < int(form.Formats().size()); ++i)
            if (form.Formats()[size_t(i)]->FileExtension() == extension) form.LBFormat->setCurrentRow(i);
    }
    // Save... answered with fileName.
    void SaveThroughDialog(const std::string& fileName, const QString& filter = {}) {
        // The answer is armed before Save is clicked, because the click opens the dialog. It uses
        // fileName and filter by reference, which holds while the click runs. An empty filter
        // keeps the dialog's own choice.
        AnswerSaveDialog([&](QFileDialog& d) {
            if (!filter.isEmpty()) d.selectNameFilter(filter);
            d.selectFile(QString::fromStdString(fileName));
            QMetaObject::invokeMethod(&d, "accept");
        });
        QTest::mouseClick(form.BSave, Qt::LeftButton);
    }
    // formats is declared before form, so it is constructed first and the formats are registered
    // when the form is built; in destruction the form goes first, before they are unregistered.
    Formats formats;
    TPlotExportForm form;
    std::vector<std::string> errors;
};

// Head returns the first n bytes of the file, or fewer if it is shorter.
std::string Head(const std::string& file, size_t n) {
    return ReadFile(file).substr(0, n);
}

TEST(ExportDialog, EveryFormatIsSavedByItsNameAtTheSizeChosen) {
    BarPanel panel(400, 250);
    Dialog d(panel);
    EXPECT_EQ(d.form.LBFormat->count(), 7);
    EXPECT_EQ(d.form.LBFormat->item(0)->text(), "as Bitmap");
    EXPECT_EQ(d.form.EWidth->value(), 400);
    // The aspect ratio holds: 300 wide is 188 high.
    d.form.PageOptions->setCurrentWidget(d.form.TabSize);
    d.form.EWidth->setValue(300);
    // The height follows the panel's aspect ratio: 300 * 250 / 400 = 187.5, shown rounded to 188.
    EXPECT_EQ(d.form.EHeight->value(), 188);
    SaveScreenshot(d.form, "export-dialog-size.png");

    cbtest::TempDir dir;
    struct Case {
        std::string extension, file, head;
        int at;  // where head is in the file
    };
    // Each case names the signature and its offset. The EMF header's " EMF" signature is at byte
    // 40, while every other signature is at the start of the file.
    for (const Case& c : {Case{"bmp", "chart.bmp", "BM", 0}, Case{"emf", "chart.emf", " EMF", 40},
                          Case{"HTM", "chart.htm", "<html>", 0}, Case{"gif", "chart.gif", "GIF8", 0},
                          Case{"PNG", "chart.png", "\x89PNG", 0}, Case{"jpg", "chart.jpg", "\xFF\xD8\xFF", 0},
                          Case{"pdf", "chart.pdf", "%PDF", 0}}) {
        SCOPED_TRACE(c.file);
        d.Choose(c.extension);
        d.SaveThroughDialog(dir.file(c.file));
        // Enough bytes are read to cover the offset and the signature, and the part from the
        // offset on is compared.
        EXPECT_EQ(Head(dir.file(c.file), size_t(c.at) + c.head.size()).substr(size_t(c.at)), c.head);
    }
    // Each raster file must come out at the chosen 300x188, not at the panel's 400x250.
    for (const char* raster : {"chart.bmp", "chart.gif", "chart.png", "chart.jpg"}) {
        const QJsonObject info = ProbeImage(dir.file(raster));
        EXPECT_EQ(info["width"].toInt(), 300) << raster;
        EXPECT_EQ(info["height"].toInt(), 188) << raster;
    }
    // The name's extension wins over the list: a .gif is a GIF while JPEG is
    // chosen, and a .wmf is a plain metafile.
    d.Choose("jpg");
    d.SaveThroughDialog(dir.file("named.gif"));
    EXPECT_EQ(Head(dir.file("named.gif"), 4), "GIF8");
    d.SaveThroughDialog(dir.file("named.wmf"));
    EXPECT_EQ(Head(dir.file("named.wmf"), 4), "\xD7\xCD\xC6\x9A");  // placeable metafile
    EXPECT_TRUE(d.errors.empty()) << d.errors.front();

    // Without the aspect ratio width and height change apart.
    d.form.CBAspect->setChecked(false);
    d.form.EWidth->setValue(120);
    // With the aspect ratio off, changing the width to 120 leaves the height at 188.
    EXPECT_EQ(d.form.EHeight->value(), 188);
}

TEST(ExportDialog, OptionsFormsChangeTheFileWritten) {
    BarPanel panel(400, 250);
    Dialog d(panel);
    cbtest::TempDir dir;
    const auto size = [&](const std::string& name) { return std::filesystem::file_size(dir.file(name)); };

    d.Choose("jpg");
    auto* jpeg = dynamic_cast<TPlotJPEGOptions*>(d.form.ChosenFormat()->Options(false));
    ASSERT_NE(jpeg, nullptr);
    EXPECT_TRUE(jpeg->isVisible());
    EXPECT_EQ(jpeg->EQuality->value(), 95);
    SaveScreenshot(d.form, "export-dialog-jpeg.png");
    d.SaveThroughDialog(dir.file("q95.jpg"));
    jpeg->EQuality->setValue(20);
    d.SaveThroughDialog(dir.file("q20.jpg"));
    // Lowering the quality from 95 to 20 must make the file smaller.
    EXPECT_LT(size("q20.jpg"), size("q95.jpg"));
    jpeg->CBGray->setChecked(true);
    d.SaveThroughDialog(dir.file("gray.jpg"));
    // With the gray-scale box checked, the probe must see a single-channel "L" image.
    EXPECT_EQ(ProbeImage(dir.file("gray.jpg"))["mode"].toString(), "L");

    d.Choose("PNG");
    auto* png = dynamic_cast<TPlotPNGOptions*>(d.form.ChosenFormat()->Options(false));
    ASSERT_NE(png, nullptr);
    // Choosing PNG hides the JPEG options form.
    EXPECT_FALSE(jpeg->isVisible());
    EXPECT_EQ(png->ELevel->value(), 9);
    d.SaveThroughDialog(dir.file("l9.png"));
    png->ELevel->setValue(0);
    d.SaveThroughDialog(dir.file("l0.png"));
    // Level 0 (no compression) must be more than twice the size of level 9.
    EXPECT_GT(size("l0.png"), 2 * size("l9.png"));

    // Reduced to black and white, the nearest colour draws a grey bar flat
    // and a dither as dots, which compress worse.
    panel.bars[0].color = 0x909090;
    d.Choose("gif");
    auto* gif = dynamic_cast<TPlotGIFOptions*>(d.form.ChosenFormat()->Options(false));
    ASSERT_NE(gif, nullptr);
    SaveScreenshot(d.form, "export-dialog-gif.png");
    gif->CBReduction->setCurrentText("Monochrome");
    d.SaveThroughDialog(dir.file("nearest.gif"));
    gif->CBDither->setCurrentText("Floyd Steinberg");
    d.SaveThroughDialog(dir.file("dither.gif"));
    EXPECT_GT(size("dither.gif"), size("nearest.gif"));
    // Two neighbouring pixels inside the first bar: with the nearest colour they must match, and
    // with dithering at least one of the four in a 2x2 block must differ.
    const QJsonObject flat = ProbeImageAt(dir.file("nearest.gif"), {{60, 150}, {61, 151}});
    const QJsonObject mixed = ProbeImageAt(dir.file("dither.gif"), {{60, 150}, {61, 150}, {60, 151}, {61, 151}});
    EXPECT_EQ(flat["at"].toArray()[0], flat["at"].toArray()[1]);
    const QJsonArray dots = mixed["at"].toArray();
    EXPECT_TRUE(dots[0] != dots[1] || dots[0] != dots[2] || dots[0] != dots[3]) << "a red bar is dithered";

    d.Choose("bmp");
    auto* bmp = dynamic_cast<TBMPOptions*>(d.form.ChosenFormat()->Options(false));
    ASSERT_NE(bmp, nullptr);
    bmp->CBColors->setCurrentText("256 (8 bit)");
    d.SaveThroughDialog(dir.file("c8.bmp"));
    // The 8-bit choice must give a palette image, which the probe reports as mode "P".
    EXPECT_EQ(ProbeImageAt(dir.file("c8.bmp"), {})["mode"].toString(), "P");

    d.Choose("emf");
    auto* emf = dynamic_cast<TEMFOptions*>(d.form.ChosenFormat()->Options(false));
    ASSERT_NE(emf, nullptr);
    // Unchecking Enhanced switches the format to plain metafiles at once, so its extension becomes
    // "wmf" before anything is saved.
    emf->CBEnhanced->setChecked(false);
    EXPECT_EQ(d.form.ChosenFormat()->FileExtension(), "wmf");
    // SaveAs writes the file directly, without the save dialog.
    d.form.SaveAs(dir.file("plain.wmf"));
    EXPECT_EQ(Head(dir.file("plain.wmf"), 4), "\xD7\xCD\xC6\x9A");
    EXPECT_TRUE(d.errors.empty());
}

// Saving under the plain metafile's entry of the save dialog switches the
// format to plain metafiles: the options form on screen says so at once,
// and what Copy then puts on the clipboard is what the box shows.
TEST(ExportDialog, TheEnhancedBoxFollowsTheMetafileEntrySavedWith) {
    BarPanel panel(400, 250);
    Dialog d(panel);
    cbtest::TempDir dir;
    d.Choose("emf");
    auto* emf = dynamic_cast<TEMFOptions*>(d.form.ChosenFormat()->Options(false));
    ASSERT_NE(emf, nullptr);
    ASSERT_TRUE(emf->isVisible());
    ASSERT_TRUE(emf->CBEnhanced->isChecked());
    const struct {
        const char* filter;
        const char* file;
        const char* head;
        bool enhanced;
        const char* copied;
    } steps[] = {{"Metafiles (*.wmf)", "plain.wmf", "\xD7\xCD\xC6\x9A", false, "image/wmf"},
                 {"Enhanced Metafiles (*.emf)", "again.emf", "\x01\0\0\0", true, "image/emf"}};
    for (const auto& s : steps) {
        SCOPED_TRACE(s.file);
        d.SaveThroughDialog(dir.file(s.file), s.filter);
        // The head is built with an explicit length of 4 because "\x01\0\0\0" holds NUL bytes, and
        // a plain C string would stop at the first one.
        EXPECT_EQ(Head(dir.file(s.file), 4), std::string(s.head, 4));
        EXPECT_EQ(emf->CBEnhanced->isChecked(), s.enhanced);
        QGuiApplication::clipboard()->clear();
        // Copy must put the kind of metafile that the Enhanced box now shows on the clipboard.
        QTest::mouseClick(d.form.BCopy, Qt::LeftButton);
        const QMimeData* copied = QGuiApplication::clipboard()->mimeData();
        ASSERT_NE(copied, nullptr);
        EXPECT_TRUE(copied->hasFormat(s.copied)) << copied->formats().join(",").toStdString();
    }
    EXPECT_TRUE(d.errors.empty()) << d.errors.front();
}

// Two series of three points.
struct SeriesChart {
    SeriesChart() {
        cb::chart::RegisterStandardSeriesTypes();  // the native file names them
        chart.resize(400, 250);
        for (const char* title : {"Sales", "Costs"}) {
            auto* s = chart.CreateSeries<cb::chart::TLineSeries>();
            s->SetTitle(title);
            // Each series gets the points (0, 1), (1, 11) and (2, 21), labelled p0, p1 and p2.
            for (int i = 0; i < 3; ++i) s->AddPoint(i, 10 * i + 1, "p" + std::to_string(i));
        }
    }
    cb::chart::TAxisPanel chart;
};

TEST(ExportDialog, DataPageWritesTheFormatChosen) {
    SeriesChart c;
    Dialog d(c.chart);
    d.form.PageControl1->setCurrentWidget(d.form.TabData);
    EXPECT_EQ(d.form.CBSeries->count(), 3);
    EXPECT_EQ(d.form.CBDelim->currentText(), "Tab");
    EXPECT_TRUE(d.form.BCopy->isEnabled());
    SaveScreenshot(d.form, "export-dialog-data.png");
    cbtest::TempDir dir;

    // A custom delimiter with the save dialog's own choice kept is text.
    d.form.CBDelim->setCurrentText("Custom");
    EXPECT_TRUE(d.form.ECustom->isEnabled());
    d.form.ECustom->setText("|");
    d.SaveThroughDialog(dir.file("custom.txt"));
    const std::string text = ReadFile(dir.file("custom.txt"));
    EXPECT_EQ(text.find("<?xml"), std::string::npos) << text;
    EXPECT_NE(text.find("p1|"), std::string::npos) << text;
    // Because the save dialog's own choice was kept, the text choice stays at id 0.
    EXPECT_EQ(d.form.RGText->checkedId(), 0);

    // Delimiters past ASCII are written whole: two of them give two files,
    // each valid UTF-8 with the character between the fields.
    int n = 0;
    // These delimiters take two, two and three bytes in UTF-8, so any split or truncation would
    // show up.
    for (const char* typed : {"\u00a6", "\u00a7", "\u20ac"}) {
        d.form.ECustom->setText(QString::fromUtf8(typed));
        const std::string file = dir.file("custom" + std::to_string(++n) + ".txt");
        d.SaveThroughDialog(file);
        const std::string written = ReadFile(file);
        EXPECT_NE(written.find(std::string("p1") + typed), std::string::npos) << typed << ": " << written;
        // Converting to QString and back reproduces the bytes only if they are valid UTF-8.
        EXPECT_TRUE(QString::fromUtf8(written).toUtf8().toStdString() == written) << typed;
    }

    // The save dialog's XML entry chooses XML.
    d.SaveThroughDialog(dir.file("points.xml"), "XML files (*.xml)");
    EXPECT_EQ(d.form.RGText->checkedId(), 1);
    EXPECT_EQ(RunProgram("/usr/bin/xmllint", {"--noout", dir.file("points.xml")}).code, 0);

    // Excel: no copy, but a save.
    d.form.RGText->button(3)->click();
    EXPECT_FALSE(d.form.BCopy->isEnabled());
    EXPECT_TRUE(d.form.BSave->isEnabled());
    EXPECT_FALSE(d.form.CBDelim->isEnabled());

    // Native: text form copied, file size shown, file saved as .dza.
    d.form.PageControl1->setCurrentWidget(d.form.TabNative);
    EXPECT_FALSE(d.form.BCopy->isEnabled());
    // Only the text form of the native file can be copied; the binary form leaves Copy disabled.
    d.form.CBNativeFormat->setCurrentText("Text");
    EXPECT_TRUE(d.form.BCopy->isEnabled());
    d.form.CBFileSize->setChecked(true);
    EXPECT_TRUE(d.form.LabelSize->text().endsWith(" bytes")) << d.form.LabelSize->text().toStdString();
    d.form.CBNativeFormat->setCurrentText("Binary");
    // Saved under "chart.bin", the file is found as "chart.dza", so the extension is replaced. Its
    // first four bytes are the binary header.
    d.SaveThroughDialog(dir.file("chart.bin"));
    EXPECT_EQ(Head(dir.file("chart.dza"), 4), std::string("\x60\x30\x57\x01", 4));
    EXPECT_TRUE(d.errors.empty()) << d.errors.front();
}

// A panel that is no chart has no data page, and its native file holds the
// panel's own settings.
TEST(ExportDialog, APanelThatIsNoChartStoresItsOwnSettings) {
    BarPanel panel(200, 100);
    // A bevel and a colour are set so that the stored text can be checked for the panel's own
    // settings.
    panel.SetBevelWidth(3);
    panel.SetColor(cb::gfx::clRed);
    Dialog d(panel);
    // A panel that is not a chart gets no data page, but it keeps the native page.
    EXPECT_FALSE(d.form.PageControl1->isTabVisible(d.form.PageControl1->indexOf(d.form.TabData)));
    ASSERT_TRUE(d.form.PageControl1->isTabVisible(d.form.PageControl1->indexOf(d.form.TabNative)));
    d.form.PageControl1->setCurrentWidget(d.form.TabNative);
    EXPECT_FALSE(d.form.CBNativeData->isVisible());
    EXPECT_FALSE(d.form.BCopy->isEnabled());
    EXPECT_TRUE(d.form.BSave->isEnabled());
    d.form.CBFileSize->setChecked(true);
    EXPECT_TRUE(d.form.LabelSize->text().endsWith(" bytes")) << d.form.LabelSize->text().toStdString();

    // The text form is what Copy gives.
    d.form.CBNativeFormat->setCurrentText("Text");
    ASSERT_TRUE(d.form.BCopy->isEnabled());
    QTest::mouseClick(d.form.BCopy, Qt::LeftButton);
    ASSERT_TRUE(d.errors.empty()) << d.errors.front();
    const std::string text = QGuiApplication::clipboard()->text().toStdString();
    // The text form starts with the panel's class line ending in CR LF.
    EXPECT_EQ(text.rfind("object TCustomPlotPanel\r\n", 0), 0u) << text;
    EXPECT_NE(text.find("BevelWidth = 3"), std::string::npos) << text;
    EXPECT_NE(text.find("Color = "), std::string::npos) << text;

    // Saved in binary: the header, then the same panel, which converts to
    // the same text; a chart refuses to load it and stays as it was.
    d.form.CBNativeFormat->setCurrentText("Binary");
    cbtest::TempDir dir;
    d.SaveThroughDialog(dir.file("panel"));
    ASSERT_TRUE(d.errors.empty()) << d.errors.front();
    const std::string bytes = ReadFile(dir.file("panel.dza"));
    EXPECT_EQ(bytes.substr(0, 4), std::string("\x60\x30\x57\x01", 4));
    cb::rtl::TStringStream source(bytes), converted;
    // The binary file, converted to text, must equal the text that Copy gave.
    ConvertChartStreamToText(source, converted);
    EXPECT_EQ(converted.DataString(), text);
    cb::chart::TAxisPanel chart;
    // A bevel of 7 serves as a marker: loading the panel file must throw a ChartException saying
    // "not a chart" and leave the bevel at 7.
    chart.SetBevelWidth(7);
    cb::rtl::TStringStream again(bytes);
    try {
        LoadChartFromStream(chart, again);
        ADD_FAILURE() << "a panel was loaded as a chart";
    } catch (const cb::chart::ChartException& e) {
        EXPECT_NE(std::string(e.what()).find("not a chart"), std::string::npos) << e.what();
    }
    EXPECT_EQ(chart.BevelWidth(), 7);
}

TEST(ExportDialog, SendHandsTheFileOverAndKeepsItForTheMailProgram) {
    BarPanel panel(300, 200);
    {
        // No mail program: no Send.
        Dialog d(panel);
        // With an unknown mail program, switching to another page and back to the picture page
        // must leave Send disabled.
        d.form.MailProgram = "no-such-mail-program";
        d.form.PageControl1->setCurrentWidget(d.form.TabNative);
        d.form.PageControl1->setCurrentWidget(d.form.TabPicture);
        EXPECT_FALSE(d.form.BSend->isEnabled());
    }
    cbtest::TMailRecorder recorder;
    Dialog d(panel);
    d.Choose("PNG");
    ASSERT_TRUE(d.form.BSend->isEnabled());
    QTest::mouseClick(d.form.BSend, Qt::LeftButton);
    ASSERT_TRUE(d.errors.empty()) << d.errors.front();
    const auto args = recorder.Arguments();
    // The recorder saw five arguments: four fixed ones, then the attachment's path.
    ASSERT_EQ(args.size(), 5u);
    EXPECT_EQ(std::vector<std::string>(args.begin(), args.begin() + 4),
              (std::vector<std::string>{"--utf8", "--subject", "DezAvoze", "--attach"}));
    const std::string sent = args[4];
    // The attachment is named "DezAvoze" with the chosen format's extension.
    EXPECT_EQ(std::filesystem::path(sent).filename(), "DezAvoze.PNG");
    // The mail program reads the attachment when it likes: it stays.
    EXPECT_EQ(ProbeImage(sent)["format"].toString(), "PNG");
    // A later hand-over removes it only once it is old.
    const std::string young = NewMailHandOverFolder();
    EXPECT_TRUE(std::filesystem::exists(sent));
    const std::string later = NewMailHandOverFolder(std::chrono::hours(0));
    EXPECT_FALSE(std::filesystem::exists(sent));
    std::filesystem::remove_all(young);
    std::filesystem::remove_all(later);

    // A mail program that refuses: the error names it and nothing is left.
    cbtest::TMailRecorder refusing(3);
    QTest::mouseClick(d.form.BSend, Qt::LeftButton);
    ASSERT_EQ(d.errors.size(), 1u);
    EXPECT_EQ(d.errors[0].rfind("Can not email DezAvoze. ", 0), 0u) << d.errors[0];
    const std::string refused = refusing.Arguments().back();
    EXPECT_FALSE(std::filesystem::exists(std::filesystem::path(refused).parent_path()));
}

TEST(ExportDialog, BitmapOptionsStartFromDefaultAndMonochromeDisablesTheColours) {
    BarPanel panel(240, 160);
    Dialog d(panel);
    cbtest::TempDir dir;
    d.Choose("bmp");
    auto* bmp = dynamic_cast<TBMPOptions*>(d.form.ChosenFormat()->Options(false));
    ASSERT_NE(bmp, nullptr);
    ASSERT_TRUE(bmp->isVisible());
    EXPECT_EQ(bmp->CBColors->currentText(), "Default");
    bmp->CBColors->setCurrentText("16 (4 bit)");
    // Choosing 16 colours and then monochrome checks that monochrome disables the colour box, and
    // the file then holds 1 bit per pixel.
    bmp->CBMono->click();
    EXPECT_TRUE(bmp->CBMono->isChecked());
    EXPECT_FALSE(bmp->CBColors->isEnabled());
    SaveScreenshot(d.form, "export-dialog-bmp-mono.png");
    d.SaveThroughDialog(dir.file("mono.bmp"));
    // Byte 28 of a BMP is the low byte of the bits-per-pixel field in its info header (14-byte
    // file header, then offset 14 in the info header).
    EXPECT_EQ(std::uint8_t(ReadFile(dir.file("mono.bmp"))[28]), 1);
    bmp->CBMono->click();
    EXPECT_TRUE(bmp->CBColors->isEnabled());
    d.SaveThroughDialog(dir.file("c4.bmp"));
    EXPECT_EQ(std::uint8_t(ReadFile(dir.file("c4.bmp"))[28]), 4);
    // Shown again (another format chosen first), the form starts from Default.
    d.Choose("PNG");
    EXPECT_FALSE(bmp->isVisible());
    d.Choose("bmp");
    ASSERT_TRUE(bmp->isVisible());
    EXPECT_EQ(bmp->CBColors->currentText(), "Default");
    d.SaveThroughDialog(dir.file("default.bmp"));
    auto& format = dynamic_cast<TBMPExportFormat&>(*d.form.ChosenFormat());
    // Default writes the bit count the format itself gives for BitsPerPixel(false).
    EXPECT_EQ(std::uint8_t(ReadFile(dir.file("default.bmp"))[28]), format.BitsPerPixel(false));
    EXPECT_TRUE(d.errors.empty()) << d.errors.front();
}

TEST(ExportDialog, FormatWithoutOptionsHidesTheOptionsTab) {
    BarPanel panel(240, 160);
    Dialog d(panel);
    d.Choose("HTM");
    // A format with no options hides the Options tab and shows the Size tab; choosing JPEG shows
    // Options again and makes it current.
    const int options = d.form.PageOptions->indexOf(d.form.TabOptions);
    EXPECT_FALSE(d.form.PageOptions->isTabVisible(options));
    EXPECT_EQ(d.form.PageOptions->currentWidget(), d.form.TabSize);
    SaveScreenshot(d.form, "export-dialog-vml.png");
    d.Choose("jpg");
    EXPECT_TRUE(d.form.PageOptions->isTabVisible(options));
    EXPECT_EQ(d.form.PageOptions->currentWidget(), d.form.TabOptions);
    d.Choose("HTM");
    EXPECT_FALSE(d.form.PageOptions->isTabVisible(options));
    EXPECT_EQ(d.form.PageOptions->currentWidget(), d.form.TabSize);
}

TEST(ExportDialog, TranslationHookReachesTheDialogAndItsOptionsForms) {
    std::vector<QWidget*> translated;
    // The hook is called with each dialog or options form that is built, and it renames the
    // buttons and boxes it finds.
    cb::chart::SetTranslationHook([&](QWidget* w) {
        translated.push_back(w);
        for (QPushButton* b : w->findChildren<QPushButton*>())
            if (b->text() == "&Copy") b->setText("&Kopieren");
        for (QCheckBox* c : w->findChildren<QCheckBox*>())
            if (c->text() == "&Gray scale") c->setText("&Graustufen");
    });
    // The hook is cleared on scope exit because it captures translated by reference and must not
    // outlive it.
    const auto restore = cb::rtl::OnScopeExit([] { cb::chart::SetTranslationHook({}); });
    BarPanel panel(240, 160);
    Dialog d(panel);
    ASSERT_FALSE(translated.empty());
    EXPECT_EQ(translated.back(), &d.form);
    EXPECT_EQ(d.form.BCopy->text(), "&Kopieren");
    d.Choose("jpg");
    auto* jpeg = dynamic_cast<TPlotJPEGOptions*>(d.form.ChosenFormat()->Options(false));
    ASSERT_NE(jpeg, nullptr);
    // Choosing JPEG builds its options form, which must pass through the hook and get the
    // translated box text.
    EXPECT_EQ(translated.back(), jpeg);
    EXPECT_EQ(jpeg->CBGray->text(), "&Graustufen");
}

}  // namespace
