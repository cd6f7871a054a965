// The publishing dialog and its reports, read by independent readers
// (Python's html.parser, headless Chromium, xlrd, pdftotext, unrtf), and
// e-mail through a recording xdg-email.
#include "MDXTestSupport.h"
#include "SaveDialogProbe.h"
#include "app/core/publish/PublishMail.h"
#include "app/core/publish/PublishReport.h"
#include "app/core/query/DisplayManager.h"
#include "app/core/theme/WindowTheme.h"
#include "app/ui/dialogs/Features.h"
#include "app/ui/dialogs/PublishDialog.h"
#include "chart/component/AxisPanel.h"
#include "chart/component/Chart.h"
#include "chart/core/DrawDeadline.h"
#include "chart/panel/CustomPlotPanel.h"
#include "chart/series/line/LineSeries.h"
#include "chart/tools/PlotCustomTool.h"
#include "grid/ExtStringGrid.h"
#include "platform/desktop/KitEmail.h"
#include "platform/desktop/SaveDialog.h"
#include "platform/gfx/Color.h"
#include "platform/rtl/ScopeGuard.h"
#include "tests/chart/DrawLimits.h"
#include "tests/common/MailRecorder.h"

#include <QApplication>
#include <QCheckBox>
#include <QClipboard>
#include <QDir>
#include <QFileDialog>
#include <QImage>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <memory>
#include <optional>
#include <sstream>
#include <thread>

#include <csignal>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

using namespace cb::app;

namespace {

// 2 x 2: a bold white-on-blue header row and a data row, one cell
// right-aligned on green, one without properties holding blanks and mark-up.
void FillGrid(cb::grid::TExtStringGrid& grid) {
    grid.SetColCount(2);
    grid.SetRowCount(2);
    grid.SetGridLineColor(0x808080);
    grid.SetCells(0, 0, "Country");
    grid.SetCells(1, 0, "Sales <&> \"Q1\"");
    for (int c = 0; c < 2; ++c) {
        grid.SetCellBrushColor(c, 0, 0x994D1A);  // RGB 1A4D99
        grid.SetCellFontColor(c, 0, 0xFFFFFF);
        grid.SetCellFontStyle(c, 0, cb::gfx::fsBold);
    }
    grid.SetCells(0, 1, "North  America");
    grid.SetCells(1, 1, "1,234.50");
    grid.SetCellAlignment(1, 1, cb::grid::taRightJustify);
    grid.SetCellBrushColor(1, 1, 0x33CC33);  // RGB 33CC33
    grid.SetCellFontColor(1, 1, 0x000080);   // RGB 800000
}

const char* const kExpectedReport =
    "<html><head><meta charset=\"utf-8\"><style type=\"text/css\"><!--\r\n"
    "body{\tmargin: 0px;\tpadding: 0px;\tborder-left: 15px solid #CCCCCC;\tbackground: #EFEFEF;}\r\n"
    ".header {\tbackground-color: #E4E4E4;\tfont-family: sans-serif, Arial, Verdana, Helvetica, \"Times New "
    "Roman\";\tfont-size: 12px;\tcolor: #000000;\tmax-width: 50vw;\toverflow-wrap: break-word;}\r\n"
    ".main {\tfont-family: sans-serif, Helvetica, Arial;\tfont-size: 12px;\tcolor: #333333;}\r\n"
    ".title {\tfont-family: sans-serif, Helvetica, Arial;\tfont-size: 16px;\tfont-weight: bold;\theight: "
    "40px;\tbackground: #CCCCCC;\tcolor: #333333;\twidth: 100%;\tpadding-top: 10px;}\r\n"
    "hr{  color: #E5E1E1;}\r\n"
    "--></style></head><body bgcolor=\"#EFEFEF\" LEFTMARGIN=\"20\">\r\n"
    "<span class=\"title\">Q1 &lt;Sales&gt; &amp; more</span><br>\r\n"
    "<table border=\"1\" cellpadding=\"2\" cellspacing=\"0\" bordercolor=\"#808080\">\r\n"
    "<tr>\r\n"
    "<td class=\"header\" style=\"background-color: #1A4D99; color: #FFFFFF; font-weight: bold\">Country</td>\r\n"
    "<td class=\"header\" style=\"background-color: #1A4D99; color: #FFFFFF; font-weight: "
    "bold\">Sales&nbsp;<wbr>&lt;&amp;&gt;&nbsp;<wbr>&quot;Q1&quot;</td>\r\n"
    "</tr>\r\n"
    "<tr>\r\n"
    "<td class=\"header\" style=\"background-color: #FFFFFF; color: #000000; font-weight: "
    "normal\">North&nbsp;&nbsp;<wbr>America</td>\r\n"
    "<td align=\"right\" class=\"main\" style=\"background-color: #33CC33; color: #800000; font-weight: "
    "normal\">1,234.50</td>\r\n"
    "</tr>\r\n"
    "</table>\r\n"
    "<br /><br /><br />\r\n"
    "<img src=\"chart.jpg\" border=\"0\" alt=\"\">\r\n"
    "</body></html>\r\n";

// The report as html.parser reads it: one line per cell, "style|text", and
// "ERROR ..." for a style that is not "property: value" pairs with valid colours.
std::string ParseWithPython(const std::string& file) {
    cbtest::TempDir dir;
    cbtest::writeFile(dir.file("check.py"), R"PY(
import re, sys
from html.parser import HTMLParser
class P(HTMLParser):
    def __init__(self):
        super().__init__(convert_charrefs=True); self.cell = None; self.out = []; self.stack = []
    def handle_starttag(self, tag, attrs):
        if tag not in ("br", "img", "meta", "wbr"): self.stack.append(tag)
        if tag == "td":
            style = dict(attrs).get("style", "")
            for part in style.split(";"):
                m = re.fullmatch(r"\s*([a-z-]+)\s*:\s*(.+?)\s*", part)
                if not m: self.out.append("ERROR style " + style); continue
                if "color" in m.group(1) and not re.fullmatch(r"#[0-9A-F]{6}", m.group(2)):
                    self.out.append("ERROR colour " + m.group(2))
            self.cell = [style, ""]
    def handle_startendtag(self, tag, attrs):
        self.handle_starttag(tag, attrs)
        if tag not in ("br", "img", "meta", "wbr"): self.handle_endtag(tag)
    def handle_endtag(self, tag):
        if tag in ("br", "img", "meta", "wbr"): return
        if not self.stack or self.stack.pop() != tag: self.out.append("ERROR unbalanced " + tag)
        if tag == "td": self.out.append(self.cell[0] + "|" + self.cell[1]); self.cell = None
    def handle_data(self, data):
        if self.cell is not None: self.cell[1] += data
p = P(); p.feed(open(sys.argv[1], encoding="utf-8").read()); p.close()
if p.stack: p.out.append("ERROR open " + ",".join(p.stack))
print("\n".join(p.out))
)PY");
    std::string out;
    EXPECT_EQ(cbtest::runCommand("/usr/bin/python3 " + dir.file("check.py") + " '" + file + "'", &out), 0);
    return out;
}

TEST(PublishReport, HTMLOfATwoByTwoGridExactlyAndAsParsed) {
    cb::grid::TExtStringGrid grid;
    FillGrid(grid);
    THTMLReportOptions options;
    options.Title = "Q1 <Sales> & more";
    options.IncludeChart = true;
    cbtest::TempDir dir;
    const std::string file = dir.file("report.html");
    SaveReportLines(BuildHTMLReport(grid, options), file);
    EXPECT_EQ(cbtest::readFile(file), kExpectedReport);

    const std::string nbsp = "\xC2\xA0";
    EXPECT_EQ(ParseWithPython(file), "background-color: #1A4D99; color: #FFFFFF; font-weight: bold|Country\n"
                                     "background-color: #1A4D99; color: #FFFFFF; font-weight: bold|Sales" +
                                         nbsp + "<&>" + nbsp +
                                         "\"Q1\"\n"
                                         "background-color: #FFFFFF; color: #000000; font-weight: normal|North" +
                                         nbsp + nbsp +
                                         "America\n"
                                         "background-color: #33CC33; color: #800000; font-weight: normal|1,234.50\n");

    // Without a title or chart; blank text is a hard blank.
    grid.SetCells(0, 1, "   ");
    options.ShowTitle = false;
    options.IncludeChart = false;
    const auto lines = BuildHTMLReport(grid, options);
    EXPECT_EQ(std::count_if(lines.begin(), lines.end(),
                            [](const std::string& l) { return l.find("title\"") != std::string::npos; }),
              0);
    EXPECT_EQ(std::count_if(lines.begin(), lines.end(),
                            [](const std::string& l) { return l.find("<img") != std::string::npos; }),
              0);
    EXPECT_EQ(HTMLCellText("   "), "&nbsp;");
}

TEST(PublishReport, AReportThatCannotBeWrittenLeavesTheOldFileWhole) {
    // A file anyone may write in a folder only its owner may: a writer that
    // opened the old file in place would truncate it; ours writes beside it.
    cbtest::TempDir dir;
    std::filesystem::permissions(dir.path(), std::filesystem::perms(0755));
    const std::string file = dir.file("report.html");
    cbtest::writeFile(file, "old report");
    std::filesystem::permissions(file, std::filesystem::perms(0666));
    const std::vector<std::string> lines{"<html>", "</html>"};
    const int rc = cbtest::runAsNobody([&] {
        try {
            SaveReportLines(lines, file);
            return 1;
        } catch (const std::exception&) {
            return 0;
        }
    });
    EXPECT_EQ(rc, 0);
    EXPECT_EQ(cbtest::readFile(file), "old report");
}

TEST(PublishReport, ChartIsDressedForTheReportAndRestored) {
    cb::chart::TChart chart;
    chart.resize(160, 100);
    chart.Title().SetCaption("On screen");
    auto* annotation = chart.Tools().AddTool(new cb::chart::TPlotCustomTool);
    EXPECT_EQ(ReportChartTitle("Sales", "[Measures].[Unit Sales]"), "Sales - Unit Sales");
    for (bool before : {true, false}) {
        chart.LeftAxis().Title().SetVisible(before);
        chart.Title().SetVisible(before);
        chart.Legend().SetVisible(before);
        annotation->SetActive(before);
        {
            TReportChartDressing dressing(chart, "Sales - Revenue");
            EXPECT_FALSE(chart.LeftAxis().Title().Visible());
            EXPECT_FALSE(annotation->Active());
            EXPECT_TRUE(chart.Title().Visible());
            EXPECT_EQ(chart.Title().Text(), std::vector<std::string>{"Sales - Revenue"});
            EXPECT_TRUE(chart.Legend().Visible());
            EXPECT_FALSE(ChartJPEGBytes(chart).empty());
        }
        EXPECT_EQ(chart.LeftAxis().Title().Visible(), before);
        EXPECT_EQ(annotation->Active(), before);
        EXPECT_EQ(chart.Title().Visible(), before);
        EXPECT_EQ(chart.Legend().Visible(), before);
        EXPECT_EQ(chart.Title().Text(), std::vector<std::string>{"Sales - Revenue"});  // the text stays
    }
    // A panel without axes or title is drawn as it is.
    cb::chart::TAxisPanel plain;
    plain.resize(80, 60);
    TReportChartDressing dressing(plain, "ignored");
    EXPECT_FALSE(ChartJPEGBytes(plain).empty());
}

TEST(PublishReport, ChromiumShowsTheThemeColours) {
    cb::grid::TExtStringGrid grid;
    FillGrid(grid);
    // Wide cells so the colours fill many pixels.
    grid.SetCells(0, 0, "Country Country Country Country");
    grid.SetCells(1, 1, "1,234.50 1,234.50 1,234.50 1,234.50");
    THTMLReportOptions options;
    options.Title = "Theme";
    cbtest::TempDir dir;
    SaveReportLines(BuildHTMLReport(grid, options), dir.file("report.html"));
    const std::string shot = dir.file("shot.png");
    std::string out;
    ASSERT_EQ(cbtest::runCommand("HOME='" + dir.path().string() +
                                     "' chromium --headless --no-sandbox --disable-gpu --hide-scrollbars "
                                     "--window-size=800,300 --screenshot='" +
                                     shot + "' 'file://" + dir.file("report.html") + "' >/dev/null 2>&1",
                                 &out),
              0);
    ASSERT_TRUE(std::filesystem::exists(shot));
    if (const char* shots = std::getenv("CB_SCREENSHOTS"))
        std::filesystem::copy_file(shot, std::string(shots) + "/report-chromium.png",
                                   std::filesystem::copy_options::overwrite_existing);
    cbtest::writeFile(dir.file("count.py"), R"PY(
import sys
from PIL import Image
im = Image.open(sys.argv[1]).convert("RGB")
colours = im.getcolors(maxcolors=1 << 20)
def near(c, t): return all(abs(a - b) <= 6 for a, b in zip(c, t))
for target in [(0x1A, 0x4D, 0x99), (0x33, 0xCC, 0x33), (0xEF, 0xEF, 0xEF)]:
    print(sum(n for n, c in colours if near(c, target)))
)PY");
    ASSERT_EQ(cbtest::runCommand("/usr/bin/python3 " + dir.file("count.py") + " '" + shot + "'", &out), 0);
    std::istringstream counts(out);
    long header = 0, data = 0, page = 0;
    counts >> header >> data >> page;
    EXPECT_GT(header, 1000) << out;  // the header cells' blue
    EXPECT_GT(data, 500) << out;     // the data cell's green
    EXPECT_GT(page, 10000) << out;   // the page's grey
}

// A chart panel painted in one colour.
class TOrangePanel : public cb::chart::TCustomPlotPanel {
public:
    TOrangePanel() {
        SetColor(0x0080FF);  // RGB FF8000
        resize(200, 120);
    }
    void DrawContents(const cb::chart::TRect&) override {}
};

// A dialog over a display manager showing the fixture grid.
struct TDialogFixture {
    cbtest::TTestContext Context;
    cb::grid::TExtStringGrid Grid;
    TDisplayManager Manager{Context.Context()};
    std::unique_ptr<TfrmExport> Dialog;
    std::vector<std::string> Opened;

    TDialogFixture() {
        FillGrid(Grid);
        Manager.GetGridLayout().SetGrid(&Grid);
        Dialog = std::make_unique<TfrmExport>(&Manager, Context.Context());
        Dialog->OnOpenFile = [this](const std::string& f) {
            Opened.push_back(f);
            return true;
        };
    }
    void Publish(QRadioButton* format, const std::string& file, const std::string& title) {
        format->setChecked(true);
        Dialog->editReportTitle->setText(QString::fromStdString(title));
        Dialog->editFilename->setText(QString::fromStdString(file));
        QTest::mouseClick(Dialog->btnNext, Qt::LeftButton);
    }
};

// "Browse ..." asks for a file of the chosen format, under the format's
// name, and puts a confirmed choice into the file name; a cancelled one
// leaves the name alone.
TEST(PublishDialog, BrowseAsksForTheChosenFormatsFile) {
    cbtest::TempDir dir;
    TDialogFixture f;
    const struct {
        QRadioButton* TfrmExport::*format;
        const char* filter;
        const char* suffix;
    } cases[] = {
        {&TfrmExport::rbHTML, "HTML (*.html *.htm)", "html"},
        {&TfrmExport::rbExcel, "Excel Workbook (*.xls)", "xls"},
        {&TfrmExport::rbPDF, "PDF Document (*.pdf)", "pdf"},
        {&TfrmExport::rbRTF, "RRF Document (*.rtf)", "rtf"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.filter);
        std::string filter, suffix;
        f.Dialog->OnSelectFile = [&](const std::string& asked, const std::string& extension) {
            filter = asked;
            suffix = extension;
            return dir.file("chosen." + extension);
        };
        (f.Dialog.get()->*c.format)->setChecked(true);
        QTest::mouseClick(f.Dialog->btnSelectFile, Qt::LeftButton);
        EXPECT_EQ(filter, c.filter);
        EXPECT_EQ(suffix, c.suffix);
        EXPECT_EQ(f.Dialog->editFilename->text().toStdString(), dir.file(std::string("chosen.") + c.suffix));
    }
    f.Dialog->OnSelectFile = [](const std::string&, const std::string&) { return std::string(); };
    QTest::mouseClick(f.Dialog->btnSelectFile, Qt::LeftButton);
    EXPECT_EQ(f.Dialog->editFilename->text().toStdString(), dir.file("chosen.rtf"));
}

// "Browse ..." starts in the working folder until the user chose a folder
// in a save dialog.
TEST(PublishDialog, DISABLED_BrowseStartsInTheWorkingFolder) {
    TDialogFixture f;
    std::string shown;
    cbtest::OnNextModal<QFileDialog>([&shown](QFileDialog* dialog) {
        shown = dialog->directory().absolutePath().toStdString();
        dialog->reject();
    });
    QTest::mouseClick(f.Dialog->btnSelectFile, Qt::LeftButton);
    EXPECT_EQ(shown, QDir::currentPath().toStdString());
}

// In a program of its own, started in a folder of its own: no folder was
// chosen before.
TEST(PublishDialog, BrowseStartsInTheWorkingFolder) {
    cbtest::TempDir folder;
    char self[4096] = {0};
    ASSERT_GT(::readlink("/proc/self/exe", self, sizeof self - 1), 0);
    std::string out;
    const int rc = cbtest::runCommand("cd '" + folder.path().string() + "' && '" + self +
                                          "' --gtest_also_run_disabled_tests "
                                          "--gtest_filter=PublishDialog.DISABLED_BrowseStartsInTheWorkingFolder 2>&1",
                                      &out);
    EXPECT_EQ(rc, 0) << out;
    EXPECT_NE(out.find("[  PASSED  ] 1 test"), std::string::npos) << out;
}

// "Browse ..." lists no read-only report (it could not be written), still
// lists a read-only folder, and takes no name in a folder that is not there.
TEST(PublishDialog, BrowseHidesReadOnlyFilesAndWantsAFolder) {
    cbtest::TempDir dir;
    TDialogFixture f;
    namespace fs = std::filesystem;
    fs::create_directories(dir.file("sealed"));
    cbtest::writeFile(dir.file("open.html"), "");
    cbtest::writeFile(dir.file("kept.html"), "");
    fs::permissions(dir.file("kept.html"), fs::perms::owner_read | fs::perms::group_read | fs::perms::others_read);
    fs::permissions(dir.file("sealed"), fs::perms::owner_read | fs::perms::owner_exec);
    const cbtest::TSaveDialogSeen seen =
        cbtest::ProbeSaveDialog(f.Dialog->btnSelectFile, dir.file(""), "open.html", dir.file("missing/report.html"));
    fs::permissions(dir.file("sealed"), fs::perms::owner_all);
    ASSERT_TRUE(seen.Shown);
    EXPECT_EQ(seen.Listed, (std::vector<std::string>{"open.html", "sealed"}));
    EXPECT_NE(seen.Refusal.find(dir.file("missing")), std::string::npos) << seen.Refusal;
    EXPECT_TRUE(seen.Reopened);
    EXPECT_TRUE(f.Dialog->editFilename->text().isEmpty());
}

// The title takes at most 200 characters, typed or pasted, and a character
// beyond the 16-bit range counts as one and is never cut in half (a half
// reached the report as "?").
TEST(PublishDialog, TheTitleTakes200WholeCharactersTypedOrPasted) {
    const QString clef = QString::fromUtf8("\xF0\x9D\x84\x9E");  // U+1D11E
    const auto typeText = [](QWidget* edit, const QString& text) {
        QKeyEvent press(QEvent::KeyPress, 0, Qt::NoModifier, text);
        QApplication::sendEvent(edit, &press);
    };
    cbtest::TempDir dir;
    TDialogFixture f;
    QLineEdit* title = f.Dialog->editReportTitle;
    title->clear();
    QTest::keyClicks(title, QString(199, 'a'));
    typeText(title, clef);
    typeText(title, clef);  // one more than the title takes
    QTest::keyClick(title, Qt::Key_X);
    EXPECT_EQ(title->text().toStdString(), (QString(199, 'a') + clef).toStdString());

    // A paste is cut to what is left, at a whole character.
    title->clear();
    QTest::keyClicks(title, QString(49, 'a'));
    QApplication::clipboard()->setText(QString(150, 'b') + clef + QString(100, 'c'));
    QTest::keyClick(title, Qt::Key_V, Qt::ControlModifier);
    EXPECT_EQ(title->text().toStdString(), (QString(49, 'a') + QString(150, 'b') + clef).toStdString());

    const std::string file = dir.file("report.html");
    f.Dialog->rbHTML->setChecked(true);
    f.Dialog->editFilename->setText(QString::fromStdString(file));
    QTest::mouseClick(f.Dialog->btnNext, Qt::LeftButton);
    EXPECT_NE(cbtest::readFile(file).find("<span class=\"title\">" + std::string(49, 'a') + std::string(150, 'b') +
                                          clef.toStdString() + "</span>"),
              std::string::npos);
}

// The cells' looks as the PDF and RTF readers show them: in the PDF every
// cell but a right-aligned one on grey (0xCCCCCC), the data cell on white;
// in the RTF each cell with the grid cell's own colours, data right-aligned.
TEST(PublishDialog, PdfAndRtfCellsTakeTheirLooksFromTheGridCells) {
    cbtest::TempDir dir;
    {
        TDialogFixture f;
        const std::string file = dir.file("report.pdf");
        f.Publish(f.Dialog->rbPDF, file, "Title");
        std::string words;
        ASSERT_EQ(cbtest::runCommand("pdftotext -bbox '" + file + "' - && pdftoppm -r 72 -singlefile -png '" + file +
                                         "' '" + dir.file("page") + "'",
                                     &words),
                  0);
        const QImage page(QString::fromStdString(dir.file("page.png")));
        ASSERT_FALSE(page.isNull());
        // The colour just left of a word, inside its cell.
        const auto beside = [&](const std::string& word) -> TColor {
            const size_t at = words.find(">" + word + "</word>");
            if (at == std::string::npos) return 0xFFFFFFFF;
            const size_t tag = words.rfind("<word", at);
            double xMin = 0, yMin = 0, xMax = 0, yMax = 0;
            std::sscanf(words.c_str() + tag, "<word xMin=\"%lf\" yMin=\"%lf\" xMax=\"%lf\" yMax=\"%lf\"", &xMin, &yMin,
                        &xMax, &yMax);
            return cb::gfx::FromQColor(page.pixelColor(int(xMin) - 3, int((yMin + yMax) / 2)));
        };
        EXPECT_EQ(beside("Country"), 0xCCCCCCu) << words;
        EXPECT_EQ(beside("North"), 0xCCCCCCu);
        EXPECT_EQ(beside("1,234.50"), 0xFFFFFFu);
    }
    {
        TDialogFixture f;
        const std::string file = dir.file("report.rtf");
        f.Publish(f.Dialog->rbRTF, file, "Title");
        const std::string rtf = cbtest::readFile(file);
        // The colour table's index of an RGB colour.
        const auto colour = [&](int r, int g, int b) {
            const size_t table = rtf.find("{\\colortbl");
            const std::string entry =
                "\\red" + std::to_string(r) + "\\green" + std::to_string(g) + "\\blue" + std::to_string(b) + ";";
            const size_t at = rtf.find(entry, table);
            if (table == std::string::npos || at == std::string::npos) return -1;
            return int(std::count(rtf.begin() + long(table), rtf.begin() + long(at), ';'));
        };
        const int blue = colour(0x1A, 0x4D, 0x99), white = colour(255, 255, 255);
        const int green = colour(0x33, 0xCC, 0x33), navy = colour(0x80, 0, 0);
        ASSERT_TRUE(blue >= 0 && white >= 0 && green >= 0 && navy >= 0) << rtf;
        EXPECT_NE(
            rtf.find("\\cbpat" + std::to_string(blue) + "\\ql{\\f0\\fs20\\cf" + std::to_string(white) + " Country}"),
            std::string::npos)
            << rtf;
        EXPECT_NE(
            rtf.find("\\cbpat" + std::to_string(green) + "\\qr{\\f0\\fs20\\cf" + std::to_string(navy) + " 1,234.50}"),
            std::string::npos)
            << rtf;
        // Read back by an independent reader, in its rows.
        std::string text;
        ASSERT_EQ(cbtest::runCommand("unrtf --text '" + file + "' 2>/dev/null", &text), 0);
        EXPECT_NE(text.find("1,234.50"), std::string::npos) << text;
    }
}

TEST(PublishDialog, EachFormatIsWrittenOpenedOnceAndReadBack) {
    cbtest::TempDir dir;
    struct Case {
        const char* name;
        QRadioButton* TfrmExport::*format;
        std::string command;  // prints the document's text
    } cases[] = {
        {"report.html", &TfrmExport::rbHTML, "cat"},
        {"report.xls", &TfrmExport::rbExcel,
         "/usr/bin/python3 -c \"import sys,xlrd; s=xlrd.open_workbook(sys.argv[1]).sheet_by_index(0); "
         "print(s.name); [print(s.cell_value(r,c)) for r in range(s.nrows) for c in range(s.ncols)]\""},
        {"report.pdf", &TfrmExport::rbPDF, "qpdf --check {} >/dev/null && pdftotext -layout {} -"},
        {"report.rtf", &TfrmExport::rbRTF, "unrtf --text"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TDialogFixture f;
        const std::string file = dir.file(c.name);
        f.Publish(f.Dialog.get()->*c.format, file, "Quarterly Report");
        EXPECT_EQ(f.Context.UI.Informations, std::vector<std::string>{"Data successfully exported"});
        EXPECT_EQ(f.Opened, std::vector<std::string>{file});
        EXPECT_TRUE(f.Dialog->isEnabled());
        std::string command = c.command;
        if (command.find("{}") == std::string::npos) command += " {}";
        for (size_t at; (at = command.find("{}")) != std::string::npos;) command.replace(at, 2, "'" + file + "'");
        std::string text;
        ASSERT_EQ(cbtest::runCommand(command + " 2>/dev/null", &text), 0);
        const std::string number = c.format == &TfrmExport::rbExcel ? "1234.5" : "1,234.50";
        for (const std::string& expected : {std::string("Quarterly Report"), std::string("Country"), number})
            EXPECT_NE(text.find(expected), std::string::npos) << expected << " in\n" << text;
        if (c.format == &TfrmExport::rbPDF) {
            // Laid out as a table: a row's cells side by side on one line.
            std::istringstream lines(text);
            int row = 0;
            for (std::string line; std::getline(lines, line);) {
                if (line.find("Country") != std::string::npos && line.find("Sales <&>") != std::string::npos) row |= 1;
                if (line.find("North") != std::string::npos && line.find("1,234.50") != std::string::npos) row |= 2;
            }
            EXPECT_EQ(row, 3) << text;
        }
    }
}

TEST(PublishDialog, WorkbookHoldsNumbersAsNumbersAndIndentsMembers) {
    // A pivot view: captions above, members with their indentation on the
    // left, right-justified data cells.
    TDialogFixture f;
    f.Grid.SetColCount(3);
    f.Grid.SetRowCount(4);
    const char* cells[4][3] = {{"", "Revenue", "2023"},
                               {"2022", "127,994,779.82", "-1,234.5"},
                               {"  Q1", "7", "0.125"},
                               {"    January", "", "Error!!"}};
    for (int r = 0; r < 4; ++r)
        for (int c = 0; c < 3; ++c) {
            f.Grid.SetCells(c, r, cells[r][c]);
            f.Grid.SetCellAlignment(c, r, r > 0 && c > 0 ? cb::grid::taRightJustify : cb::grid::taLeftJustify);
        }
    cbtest::TempDir dir;
    const std::string book = dir.file("pivot.xls");
    f.Dialog->chkReportTitle->setChecked(false);
    f.Publish(f.Dialog->rbExcel, book, "");
    ASSERT_EQ(f.Context.UI.Informations, std::vector<std::string>{"Data successfully exported"});
    std::string out;
    ASSERT_EQ(cbtest::runCommand(
                  "/usr/bin/python3 -c \"import sys, xlrd; b = xlrd.open_workbook(sys.argv[1], formatting_info=True); "
                  "s = b.sheet_by_index(0)\n"
                  "for r in range(s.nrows):\n"
                  "  for c in range(s.ncols):\n"
                  "    x = s.cell(r, c); f = b.xf_list[x.xf_index]\n"
                  "    print(r, c, x.ctype, repr(x.value), b.format_map[f.format_key].format_str, "
                  "f.alignment.indent_level, f.alignment.hor_align)\" '" +
                      book + "'",
                  &out),
              0);
    // type 1 text, 2 number, 0 empty; value, number format, indent, alignment
    // (0 general: numbers right and texts left, 1 left, 3 right): a text in
    // a data cell (a cell the server could not compute) stands as its
    // column's numbers do.
    for (const char* line : {"0 1 1 'Revenue' General 0 0", "0 2 1 '2023' General 0 0", "1 0 1 '2022' General 0 0",
                             "1 1 2 127994779.82 #,##0.00 0 0", "1 2 2 -1234.5 #,##0.0 0 0", "2 0 1 'Q1' General 1 1",
                             "2 1 2 7.0 #,##0 0 0", "2 2 2 0.125 #,##0.000 0 0", "3 0 1 'January' General 2 1",
                             "3 2 1 'Error!!' General 0 3"})
        EXPECT_NE(out.find(std::string(line) + "\n"), std::string::npos) << line << " in\n" << out;
}

TEST(PublishDialog, FailuresKeepTheDialogAndTheUsersFiles) {
    cbtest::TempDir dir;
    {
        // No file name.
        TDialogFixture f;
        f.Publish(f.Dialog->rbHTML, "  ", "t");
        EXPECT_EQ(f.Context.UI.Errors, std::vector<std::string>{"Please Select a Filename to publish to."});
        EXPECT_TRUE(f.Opened.empty());
    }
    {
        // An unwritable target (a folder of that name): the failure and its
        // reason, nothing opened.
        TDialogFixture f;
        std::filesystem::create_directory(dir.file("r.xls"));
        f.Publish(f.Dialog->rbExcel, dir.file("r.xls"), "t");
        ASSERT_EQ(f.Context.UI.Informations.size(), 1u);
        const std::string& said = f.Context.UI.Informations[0];
        EXPECT_EQ(said.rfind("Error during export: ", 0), 0u) << said;
        EXPECT_NE(said.find(dir.file("r.xls")), std::string::npos) << said;
        EXPECT_TRUE(f.Opened.empty());
    }
    {
        // A grid longer than a sheet: the workbook says so.
        TDialogFixture f;
        f.Grid.SetRowCount(70000);
        f.Dialog->chkReportTitle->setChecked(false);
        f.Publish(f.Dialog->rbExcel, dir.file("long.xls"), "t");
        EXPECT_EQ(f.Context.UI.Informations,
                  std::vector<std::string>{"Error during export: The sheet 'Sheet1' needs 70,000 rows; an XLS sheet "
                                           "holds at most 65,536"});
        EXPECT_FALSE(std::filesystem::exists(dir.file("long.xls")));
    }
    {
        // A folder that does not exist, or another format's extension: said
        // before anything is written, the dialog stays.
        TDialogFixture f;
        cbtest::writeFile(dir.file("plain file"), "x");
        f.Publish(f.Dialog->rbExcel, dir.file("plain file") + "/r.xls", "t");
        f.Publish(f.Dialog->rbPDF, dir.file("r.xlsx"), "t");
        ASSERT_EQ(f.Context.UI.Errors.size(), 2u);
        EXPECT_EQ(f.Context.UI.Errors[0].rfind("The folder " + dir.file("plain file"), 0), 0u)
            << f.Context.UI.Errors[0];
        EXPECT_EQ(f.Context.UI.Errors[1].rfind("The name r.xlsx ends in .xlsx", 0), 0u) << f.Context.UI.Errors[1];
        EXPECT_TRUE(f.Opened.empty());
        EXPECT_TRUE(f.Context.UI.Informations.empty());
    }
    {
        // A typed name without a folder or extension: in the folder used
        // last, with the format's extension, shown in the field.
        TDialogFixture f;
        EXPECT_FALSE(f.Dialog->editFilename->isReadOnly());
        cb::os::RememberSaveFolder(dir.file("earlier.pdf"));
        f.Publish(f.Dialog->rbRTF, "typed report", "t");
        EXPECT_EQ(f.Opened, std::vector<std::string>{dir.file("typed report.rtf")});
        EXPECT_EQ(f.Dialog->editFilename->text().toStdString(), dir.file("typed report.rtf"));
        EXPECT_TRUE(std::filesystem::exists(dir.file("typed report.rtf")));
    }
    {
        // No program registered for the type: one message says both that the
        // report was written and where it is; nothing is opened.
        TDialogFixture f;
        f.Dialog->OnHasOpener = [](const std::string&) { return false; };
        f.Publish(f.Dialog->rbPDF, dir.file("nobody.pdf"), "t");
        ASSERT_EQ(f.Context.UI.Informations.size(), 1u);
        EXPECT_EQ(f.Context.UI.Informations[0],
                  "Data successfully exported\r\rThe report was saved as " + dir.file("nobody.pdf") +
                      ", but no program is registered to open PDF files. Open it from your file manager with the "
                      "program of your choice.");
        EXPECT_TRUE(f.Opened.empty());
    }
    {
        // No grid: the error of the report; an old report stays as it was.
        TDialogFixture f;
        f.Manager.GetGridLayout().SetGrid(nullptr);
        cbtest::writeFile(dir.file("old.html"), "old report");
        f.Publish(f.Dialog->rbHTML, dir.file("old.html"), "t");
        ASSERT_EQ(f.Context.UI.Errors.size(), 1u);
        EXPECT_EQ(f.Context.UI.Errors[0].rfind("There is no active display to export.", 0), 0u);
        EXPECT_EQ(cbtest::readFile(dir.file("old.html")), "old report");
        EXPECT_TRUE(f.Dialog->isEnabled());
    }
    {
        // Choosing PDF unticks and disables the chart box; HTML enables it again, unticked.
        TDialogFixture f;
        f.Manager.SetChartEnabled(true);
        TfrmExport dialog(&f.Manager, f.Context.Context());
        TOrangePanel panel;
        dialog.SetChartPanel(&panel);
        TTheme theme;
        dialog.ApplyTheme(&theme);
        if (const char* shots = std::getenv("CB_SCREENSHOTS"))
            dialog.grab().save(QString::fromStdString(std::string(shots) + "/publish-dialog.png"));
        EXPECT_TRUE(dialog.chkIncludeGraphInExport->isChecked());
        dialog.rbPDF->setChecked(true);
        EXPECT_FALSE(dialog.chkIncludeGraphInExport->isChecked());
        EXPECT_FALSE(dialog.chkIncludeGraphInExport->isEnabled());
        dialog.rbHTML->setChecked(true);
        EXPECT_TRUE(dialog.chkIncludeGraphInExport->isEnabled());
        EXPECT_FALSE(dialog.chkIncludeGraphInExport->isChecked());
        // Escape cancels.
        dialog.show();
        QTest::keyClick(&dialog, Qt::Key_Escape);
        EXPECT_FALSE(dialog.isVisible());
        EXPECT_EQ(dialog.result(), QDialog::Rejected);
    }
}

TEST(PublishMail, FileNamesReachTheMailProgramIntact) {
    cbtest::TempDir dir;
    const std::string report = dir.file("Sales, \"Q1\" 'final' Zürich.html");
    const std::string chart = dir.file("chart.jpg");
    cbtest::writeFile(report, "r");
    cbtest::writeFile(chart, "c");
    cbtest::TMailRecorder recorder;
    cbtest::TTestContext context;
    const std::vector<std::string> files{report, chart};
    EXPECT_TRUE(SendEmail("Emailing " + report, "", "", &files, context.Context()));
    EXPECT_TRUE(context.UI.Errors.empty());
    EXPECT_EQ(recorder.Arguments(), (std::vector<std::string>{"--utf8", "--subject", "Emailing " + report, "--attach",
                                                              report, "--attach", chart}));

    // A file gone since the list was made goes without an attachment; the
    // others still go.
    const std::vector<std::string> withGone{dir.file("gone.html"), report, dir.path().string()};
    EXPECT_TRUE(SendEmail("s", "", "", &withGone, context.Context()));
    EXPECT_TRUE(context.UI.Errors.empty());
    EXPECT_EQ(recorder.Arguments(), (std::vector<std::string>{"--utf8", "--subject", "s", "--attach", report}));

    // One recipient, trimmed; a missing file goes without an attachment.
    EXPECT_TRUE(SendFileByEmail("s", "body", "  someone@example.org ", dir.file("gone.cub"), context.Context()));
    EXPECT_EQ(recorder.Arguments(),
              (std::vector<std::string>{"--utf8", "--subject", "s", "--body", "body\r\n", "someone@example.org"}));
}

// The real xdg-email with a recording mail program registered as the
// mailto handler under temporary XDG folders, for the life of the object.
class TMailProgramRecorder {
public:
    TMailProgramRecorder() {
        std::filesystem::create_directories(FDir.path() / "data" / "applications");
        std::filesystem::create_directories(FDir.path() / "config");
        cbtest::writeFile(FDir.file("recorder"), "#!/bin/sh\nprintf '%s' \"$1\" > '" + FDir.file("url.part") +
                                                     "' && mv '" + FDir.file("url.part") + "' '" + FDir.file("url") +
                                                     "'\n");
        std::filesystem::permissions(FDir.file("recorder"), std::filesystem::perms::owner_all);
        cbtest::writeFile(FDir.file("data/applications/recorder.desktop"),
                          "[Desktop Entry]\nType=Application\nName=Recorder\nExec=" + FDir.file("recorder") +
                              " %u\nMimeType=x-scheme-handler/mailto;\n");
        cbtest::writeFile(FDir.file("config/mimeapps.list"),
                          "[Default Applications]\nx-scheme-handler/mailto=recorder.desktop\n");
        Set("XDG_DATA_HOME", FDir.file("data"));
        Set("XDG_CONFIG_HOME", FDir.file("config"));
        Set("XDG_DATA_DIRS", FDir.file("none"));
        Set("DISPLAY", ":99");  // xdg-open asks for a display before it uses a handler
        for (const char* name :
             {"XDG_CURRENT_DESKTOP", "DESKTOP_SESSION", "KDE_FULL_SESSION", "GNOME_DESKTOP_SESSION_ID",
              "MATE_DESKTOP_SESSION_ID", "MAILER", "BROWSER", "DBUS_SESSION_BUS_ADDRESS"})
            Set(name, nullptr);
    }
    ~TMailProgramRecorder() {
        for (auto& [name, value] : FOld)
            if (value)
                setenv(name.c_str(), value->c_str(), 1);
            else
                unsetenv(name.c_str());
    }
    // The mailto address the mail program got, as "key=value" lines decoded.
    // xdg-email may still be on its way when the mail interface stops
    // waiting for it (a busy machine): its answer is awaited here.
    std::string Received() const {
        for (int i = 0; i < 300 && !std::filesystem::exists(FDir.file("url")); ++i)
            std::this_thread::sleep_for(std::chrono::milliseconds(100));
        std::string out;
        EXPECT_EQ(cbtest::runCommand("/usr/bin/python3 -c \"import sys, urllib.parse as u; s = "
                                     "u.urlsplit(open(sys.argv[1], encoding='utf-8').read()); print('to=' + "
                                     "u.unquote(s.path)); [print(k + '=' + v) for k, v in u.parse_qsl(s.query)]\" '" +
                                         FDir.file("url") + "'",
                                     &out),
                  0);
        return out;
    }

private:
    void Set(const std::string& name, const std::optional<std::string>& value) {
        if (!FOld.count(name)) {
            const char* old = std::getenv(name.c_str());
            FOld[name] = old ? std::optional<std::string>(old) : std::nullopt;
        }
        if (value)
            setenv(name.c_str(), value->c_str(), 1);
        else
            unsetenv(name.c_str());
    }
    void Set(const std::string& name, const char* value) {
        Set(name, value ? std::optional<std::string>(value) : std::nullopt);
    }
    cbtest::TempDir FDir;
    std::map<std::string, std::optional<std::string>> FOld;
};

TEST(PublishMail, NamesSurviveXdgEmailIntoTheMailProgram) {
    cbtest::TempDir dir;
    const std::string report = dir.file("Sales, \"Q1\" 'final' Zürich & co.html");
    const std::string chart = dir.file("chart.jpg");
    cbtest::writeFile(report, "r");
    cbtest::writeFile(chart, "c");
    TMailProgramRecorder mailProgram;
    cbtest::TTestContext context;
    const std::vector<std::string> files{report, chart};
    ASSERT_TRUE(SendEmail("Emailing " + report, "", " someone@example.org ", &files, context.Context()));
    EXPECT_TRUE(context.UI.Errors.empty());
    EXPECT_EQ(mailProgram.Received(),
              "to=someone@example.org\nsubject=Emailing " + report + "\nattach=" + report + "\nattach=" + chart + "\n");
}

TEST(PublishMail, MessageRules) {
    cb::os::TKitEmail mail;
    for (auto [given, kept] :
         {std::pair<std::string, std::string>{"hello", "hello\r\n"}, {"hello\r\n", "hello\r\n"}, {"", ""}}) {
        mail.SetBody(given);
        EXPECT_EQ(mail.Body(), kept);
    }
    // No recipients is fine with the compose window, not without it.
    EXPECT_NO_THROW(mail.BuildArguments(true));
    try {
        mail.BuildArguments(false);
        ADD_FAILURE() << "no recipients accepted";
    } catch (const cb::os::EKitMapiError& e) {
        EXPECT_EQ(e.ErrorCode, 25u);
        EXPECT_STREQ(e.what(), "MAPI Error: (25) \"Invalid recipients\"");
    }
    // A missing attachment is refused before anything is started.
    mail.Attachments = {"/nonexistent/report.html"};
    try {
        mail.SendMail(true);
        ADD_FAILURE() << "missing attachment accepted";
    } catch (const cb::os::EKitMapiError& e) {
        EXPECT_EQ(e.ErrorCode, 11u);
        EXPECT_EQ(std::string(e.what()).rfind("MAPI Error: (11) \"A specified attachment was not found\"", 0), 0u);
    }
    // Recipients by kind; an address starting with "-" is not read as an option.
    mail.Attachments.clear();
    mail.SetBody("");
    mail.Recipients.AddRecipient(" a@example.org ");
    mail.Recipients.AddRecipient("c@example.org", "", cb::os::rkCc);
    mail.Recipients.AddRecipient("-x@example.org", "", cb::os::rkBcc);
    EXPECT_EQ(mail.BuildArguments(false), (std::vector<std::string>{"--utf8", "--cc", "c@example.org", "--bcc",
                                                                    "-x@example.org", "a@example.org"}));
    for (const char* bad : {"--help@x", "nobody"}) {
        cb::os::TKitEmail other;
        other.Recipients.AddRecipient(bad);
        try {
            other.BuildArguments(true);
            ADD_FAILURE() << bad;
        } catch (const cb::os::EKitMapiError& e) {
            EXPECT_EQ(e.ErrorCode, 14u);
        }
    }
}

TEST(PublishMail, NoMailProgramGivesAClearError) {
    cbtest::TTestContext context;
    {
        cbtest::TMailRecorder noTool(3);  // xdg-email found no mail program
        EXPECT_FALSE(SendEmail("s", "", "", nullptr, context.Context()));
    }
    const std::string oldPath = std::getenv("PATH");
    cbtest::TempDir empty;
    setenv("PATH", empty.path().c_str(), 1);
    EXPECT_FALSE(SendEmail("s", "", "", nullptr, context.Context()));
    setenv("PATH", oldPath.c_str(), 1);
    ASSERT_EQ(context.UI.Errors.size(), 2u);
    EXPECT_NE(context.UI.Errors[0].find("no mail program is set up"), std::string::npos) << context.UI.Errors[0];
    EXPECT_NE(context.UI.Errors[1].find("xdg-email (from xdg-utils) is not installed"), std::string::npos)
        << context.UI.Errors[1];
}

TEST(PublishDialog, ShownForTheMainWindowWithItsChart) {
    cbtest::TTestContext context;
    cb::grid::TExtStringGrid grid;
    TDisplayManager manager(context.Context());
    manager.GetGridLayout().SetGrid(&grid);
    manager.SetChartEnabled(true);
    QWidget window;
    auto* chart = new TOrangePanel;
    chart->setParent(&window);
    TFeatureContext feature;
    feature.Owner = &window;
    feature.DisplayManager = &manager;
    feature.App = context.Context();
    bool seen = false, chartOffered = false;
    QTimer::singleShot(0, [&] {
        if (auto* dialog = dynamic_cast<TfrmExport*>(QApplication::activeModalWidget())) {
            seen = true;
            chartOffered = dialog->chkIncludeGraphInExport->isChecked();
            dialog->reject();
        }
    });
    ShowPublishDialog(feature);
    EXPECT_TRUE(seen);
    EXPECT_TRUE(chartOffered);
}

// The dialog holds the chart without owning it: a chart that goes before
// the publication is left out of a report and a workbook, which are
// written all the same.
TEST(PublishDialog, AChartGoneBeforePublishingIsLeftOut) {
    for (QRadioButton* TfrmExport::*format : {&TfrmExport::rbHTML, &TfrmExport::rbExcel}) {
        cbtest::TempDir dir;
        TDialogFixture f;
        f.Manager.SetChartEnabled(true);
        auto panel = std::make_unique<TOrangePanel>();
        f.Dialog->SetChartPanel(panel.get());
        EXPECT_TRUE(f.Dialog->chkIncludeGraphInExport->isChecked());
        panel.reset();
        const std::string report = dir.file(format == &TfrmExport::rbHTML ? "report.html" : "report.xls");
        f.Publish((*f.Dialog).*format, report, "Chart gone");
        EXPECT_EQ(f.Context.UI.Informations, std::vector<std::string>{"Data successfully exported"}) << report;
        EXPECT_TRUE(std::filesystem::exists(report));
        EXPECT_FALSE(std::filesystem::exists(dir.file("chart.jpg")));
        if (format == &TfrmExport::rbHTML) {
            EXPECT_EQ(cbtest::readFile(report).find("<img"), std::string::npos);
        }
    }
}

TEST(PublishDialog, ChartPictureBesideTheReportAndInTheWorkbook) {
    cbtest::TempDir dir;
    TOrangePanel panel;
    cbtest::TMailRecorder recorder;
    const std::string report = dir.file("report.html"), picture = dir.file("chart.jpg");
    {
        TDialogFixture f;
        f.Manager.SetChartEnabled(true);
        f.Dialog->SetChartPanel(&panel);
        EXPECT_TRUE(f.Dialog->chkIncludeGraphInExport->isChecked());
        f.Dialog->chkEmailWhenComplete->setChecked(true);
        f.Publish(f.Dialog->rbHTML, report, "With chart");
        EXPECT_EQ(f.Dialog->Attachments(), (std::vector<std::string>{report, picture}));
        EXPECT_NE(cbtest::readFile(report).find("<img src=\"chart.jpg\""), std::string::npos);
        std::string out;
        ASSERT_EQ(
            cbtest::runCommand("/usr/bin/python3 -c \"import sys; from PIL import Image; im = "
                               "Image.open(sys.argv[1]); print(im.format, im.size, im.convert('RGB').getpixel((100, "
                               "60)))\" '" +
                                   picture + "'",
                               &out),
            0);
        EXPECT_EQ(out.substr(0, 16), "JPEG (200, 120) ") << out;
        EXPECT_EQ(recorder.Arguments(), (std::vector<std::string>{"--utf8", "--subject", "Emailing " + report,
                                                                  "--attach", report, "--attach", picture}));
    }
    {
        // Publishing again into the folder replaces the picture the last report wrote, without a question.
        EXPECT_TRUE(IsReportChartPicture(picture));
        cbtest::writeFile(report, "old report");
        TDialogFixture f;
        f.Manager.SetChartEnabled(true);
        f.Dialog->SetChartPanel(&panel);
        f.Publish(f.Dialog->rbHTML, report, "Again");
        EXPECT_TRUE(f.Context.UI.Questions.empty());
        EXPECT_EQ(f.Context.UI.Informations, std::vector<std::string>{"Data successfully exported"});
        EXPECT_NE(cbtest::readFile(report).find("Again"), std::string::npos);
        EXPECT_TRUE(IsReportChartPicture(picture));
    }
    {
        // A picture the program did not write is replaced only when the user
        // agrees; No writes nothing.
        TDialogFixture f;
        f.Manager.SetChartEnabled(true);
        f.Dialog->SetChartPanel(&panel);
        cbtest::writeFile(picture, "someone's picture");
        cbtest::writeFile(report, "old report");
        f.Context.UI.Answer = false;
        f.Publish(f.Dialog->rbHTML, report, "t");
        EXPECT_EQ(f.Context.UI.Questions.size(), 1u);
        EXPECT_FALSE(IsReportChartPicture(picture));
        EXPECT_EQ(cbtest::readFile(picture), "someone's picture");
        EXPECT_EQ(cbtest::readFile(report), "old report");
        EXPECT_TRUE(f.Opened.empty());
        EXPECT_TRUE(f.Dialog->isEnabled());
    }
    {
        // The workbook holds the picture; nothing is left beside it.
        TDialogFixture f;
        f.Manager.SetChartEnabled(true);
        f.Dialog->SetChartPanel(&panel);
        cbtest::TempDir alone;
        const std::string book = alone.file("book.xls");
        f.Publish(f.Dialog->rbExcel, book, "t");
        EXPECT_EQ(f.Context.UI.Informations, std::vector<std::string>{"Data successfully exported"});
        std::string out;
        ASSERT_EQ(cbtest::runCommand("/usr/bin/python3 -c \"import sys, olefile; d = "
                                     "olefile.OleFileIO(sys.argv[1]).openstream('Workbook').read(); "
                                     "print(d.count(bytes([0xFF, 0xD8, 0xFF])))\" '" +
                                         book + "'",
                                     &out),
                  0);
        EXPECT_EQ(out, "1\n");
        EXPECT_EQ(std::distance(std::filesystem::directory_iterator(alone.path()), {}), 1);
    }
}

}  // namespace

TEST(PublishDialog, AWorkbookWithoutRoomBelowTheDataLeavesTheChartOutAndSaysSo) {
    cbtest::TempDir dir;
    TOrangePanel panel;
    TDialogFixture f;
    // Two title lines and the rows fill the sheet to its last row.
    f.Grid.SetRowCount(65534);
    for (int r = 2; r < f.Grid.RowCount(); r += 997) f.Grid.SetCells(0, r, "row " + std::to_string(r));
    f.Manager.SetChartEnabled(true);
    f.Dialog->SetChartPanel(&panel);
    const std::string book = dir.file("full.xls");
    f.Publish(f.Dialog->rbExcel, book, "Full");
    ASSERT_EQ(f.Context.UI.Informations.size(), 1u);
    EXPECT_EQ(f.Context.UI.Informations[0],
              "Data successfully exported\r\rThe chart was left out: the sheet has no rows "
              "left below the data.");
    std::string out;
    ASSERT_EQ(cbtest::runCommand("/usr/bin/python3 -c \"import sys, olefile, xlrd; s = xlrd.open_workbook(sys.argv[1])"
                                 ".sheet_by_index(0); d = olefile.OleFileIO(sys.argv[1]).openstream('Workbook')"
                                 ".read(); print(s.nrows, s.cell_value(64809, 0), d.count(b'\\xff\\xd8\\xff'))\" '" +
                                     book + "'",
                                 &out),
              0)
        << out;
    EXPECT_EQ(out, "64810 row 64807 0\n");  // rows to the last non-blank one, no picture
}

// The report and its chart are one change: a report that cannot be written
// whole (the file-size limit reached after the picture fits) leaves the old
// report and the old picture, never the old report beside a new chart.
TEST(PublishDialog, ReportAndChartAreReplacedTogether) {
    cbtest::TempDir dir;
    TOrangePanel panel;
    const std::string report = dir.file("report.html"), picture = dir.file("chart.jpg");
    // Each publication with a dialog of its own, as the program opens one;
    // rows enough give a report far larger than the picture.
    auto publish = [&](const std::string& title, int rows) {
        TDialogFixture f;
        if (rows > 2) {
            f.Grid.SetRowCount(rows);
            for (int r = 2; r < rows; ++r) f.Grid.SetCells(0, r, "row " + std::to_string(r));
        }
        f.Manager.SetChartEnabled(true);
        f.Dialog->SetChartPanel(&panel);
        f.Publish(f.Dialog->rbHTML, report, title);
        return f.Context.UI.Informations;
    };
    const std::vector<std::string> done{"Data successfully exported"};
    ASSERT_EQ(publish("Old", 2), done);
    const std::string oldReport = cbtest::readFile(report), oldPicture = cbtest::readFile(picture);

    panel.SetColor(0xFF8000);
    constexpr rlim_t kLimit = 64 * 1024;
    ASSERT_LT(oldPicture.size(), kLimit / 2);
    rlimit saved{};
    ::getrlimit(RLIMIT_FSIZE, &saved);
    const auto oldSignal = ::signal(SIGXFSZ, SIG_IGN);
    rlimit limit{kLimit, saved.rlim_max};
    ASSERT_EQ(::setrlimit(RLIMIT_FSIZE, &limit), 0);
    const std::vector<std::string> told = publish("New", 4000);
    ::setrlimit(RLIMIT_FSIZE, &saved);
    ::signal(SIGXFSZ, oldSignal);
    ASSERT_EQ(told.size(), 1u);
    EXPECT_NE(told[0].find("report.html"), std::string::npos) << told[0];
    EXPECT_EQ(cbtest::readFile(report), oldReport);
    EXPECT_EQ(cbtest::readFile(picture), oldPicture) << "the chart was replaced without its report";

    // Without the limit both are replaced.
    EXPECT_EQ(publish("New", 4000), done);
    EXPECT_NE(cbtest::readFile(report).find("3999"), std::string::npos);
    EXPECT_NE(cbtest::readFile(picture), oldPicture);
}

// A report's name may be a symbolic link: to a file beside it ("./real.html"
// is in the same folder, so the pair is one set there), or into another
// folder, where the report and its picture cannot be one set. Either way a
// report that cannot be written (the file-size limit reached, as on a full
// disk) leaves the old report and the old picture, and one that can replaces
// both, the link staying a link.
TEST(PublishDialog, AReportNamedByALinkIsReplacedWithItsChart) {
    struct Case {
        const char* name;
        const char* link;  // the target of report.html, in the folder or in "other/"
    };
    for (const Case c : {Case{"a link beside it", "./real.html"}, Case{"a link into another folder", "other/real.html"},
                         Case{"a plain file", nullptr}}) {
        SCOPED_TRACE(c.name);
        cbtest::TempDir dir;
        TOrangePanel panel;
        std::filesystem::create_directory(dir.file("other"));
        const std::string report = dir.file("report.html"), picture = dir.file("chart.jpg");
        const std::string written = c.link ? dir.file(std::string(c.link).substr(c.link[0] == '.' ? 2 : 0)) : report;
        if (c.link) std::filesystem::create_symlink(c.link, report);
        auto publish = [&](const std::string& title, int rows) {
            TDialogFixture f;
            if (rows > 2) {
                f.Grid.SetRowCount(rows);
                for (int r = 2; r < rows; ++r) f.Grid.SetCells(0, r, "row " + std::to_string(r));
            }
            f.Manager.SetChartEnabled(true);
            f.Dialog->SetChartPanel(&panel);
            f.Publish(f.Dialog->rbHTML, report, title);
            return f.Context.UI.Informations;
        };
        const std::vector<std::string> done{"Data successfully exported"};
        ASSERT_EQ(publish("Old", 2), done);
        const std::string oldReport = cbtest::readFile(written), oldPicture = cbtest::readFile(picture);
        EXPECT_NE(oldReport.find("Old"), std::string::npos);

        panel.SetColor(0xFF8000);
        constexpr rlim_t kLimit = 64 * 1024;
        rlimit saved{};
        ::getrlimit(RLIMIT_FSIZE, &saved);
        const auto oldSignal = ::signal(SIGXFSZ, SIG_IGN);
        rlimit limit{kLimit, saved.rlim_max};
        ASSERT_EQ(::setrlimit(RLIMIT_FSIZE, &limit), 0);
        const std::vector<std::string> told = publish("New", 4000);
        ::setrlimit(RLIMIT_FSIZE, &saved);
        ::signal(SIGXFSZ, oldSignal);
        ASSERT_EQ(told.size(), 1u);
        // It names the report, or the file its name links to.
        EXPECT_TRUE(told[0].find("report.html") != std::string::npos || told[0].find("real.html") != std::string::npos)
            << told[0];
        EXPECT_EQ(cbtest::readFile(written), oldReport);
        EXPECT_EQ(cbtest::readFile(picture), oldPicture) << "the chart was replaced without its report";

        EXPECT_EQ(publish("New", 4000), done);
        EXPECT_NE(cbtest::readFile(written).find("3999"), std::string::npos);
        EXPECT_NE(cbtest::readFile(picture), oldPicture);
        EXPECT_EQ(std::filesystem::is_symlink(report), c.link != nullptr);
        // Nothing of ours is left beside either file.
        for (const std::string& folder : {dir.path().string(), dir.file("other")})
            for (const auto& e : std::filesystem::directory_iterator(folder))
                EXPECT_EQ(e.path().filename().string().find(".tmp-"), std::string::npos) << e.path();
    }
}

// Run by the test below in a child process; does nothing on its own:
// publishes a new report with its chart through report.html, a link into
// another folder.
TEST(PublishDialog, PairAcrossFoldersChild) {
    const char* dir = std::getenv("CB_PAIR_DIR");
    if (!dir) return;
    TOrangePanel panel;
    panel.SetColor(0xFF8000);
    TDialogFixture f;
    f.Grid.SetRowCount(4000);
    for (int r = 2; r < 4000; ++r) f.Grid.SetCells(0, r, "row " + std::to_string(r));
    f.Manager.SetChartEnabled(true);
    f.Dialog->SetChartPanel(&panel);
    f.Publish(f.Dialog->rbHTML, std::string(dir) + "/report.html", "New");
    std::_Exit(3);  // never killed
}

// A report whose name links into another folder, published with its chart
// by a program killed between the picture's rename and the report's: the
// new chart stands beside the old report. The next choice of a file in the
// folder, or the program's next start, finishes the pair, so the report
// shows its own chart, and nothing of the pair is left in either folder.
TEST(PublishDialog, APairAcrossFoldersAKillLeftHalfWayIsFinished) {
    namespace fs = std::filesystem;
    for (const char* by : {"the next choice of a file there", "the program's next start"}) {
        SCOPED_TRACE(by);
        cbtest::TempDir dir;
        const std::string config = dir.file("config");
        const char* oldConfig = std::getenv("XDG_CONFIG_HOME");
        const std::string savedConfig = oldConfig ? oldConfig : "";
        ::setenv("XDG_CONFIG_HOME", config.c_str(), 1);
        const auto restoreConfig = cb::rtl::OnScopeExit([&] {
            if (oldConfig)
                ::setenv("XDG_CONFIG_HOME", savedConfig.c_str(), 1);
            else
                ::unsetenv("XDG_CONFIG_HOME");
        });
        const std::string reports = dir.file("reports"), other = dir.file("other");
        fs::create_directories(reports);
        fs::create_directories(other);
        fs::create_symlink("../other/real.html", reports + "/report.html");
        const std::string picture = reports + "/chart.jpg", written = other + "/real.html";
        {
            TOrangePanel panel;
            TDialogFixture f;
            f.Manager.SetChartEnabled(true);
            f.Dialog->SetChartPanel(&panel);
            f.Publish(f.Dialog->rbHTML, reports + "/report.html", "Old");
            ASSERT_EQ(f.Context.UI.Informations, std::vector<std::string>{"Data successfully exported"});
        }
        const std::string oldReport = cbtest::readFile(written), oldPicture = cbtest::readFile(picture);

        std::vector<std::string> env = {"CB_PAIR_DIR=" + reports,
                                        "CB_KILL_BEFORE_RENAME_TO=" + reports + "/../other/real.html"};
        for (char** e = environ; *e; ++e) env.emplace_back(*e);
        std::vector<char*> envp;
        for (std::string& e : env) envp.push_back(e.data());
        envp.push_back(nullptr);
        std::string self = fs::read_symlink("/proc/self/exe").string();
        std::string filter = "--gtest_filter=PublishDialog.PairAcrossFoldersChild";
        char* argv[] = {self.data(), filter.data(), nullptr};
        std::fflush(nullptr);
        const pid_t child = ::fork();
        if (child == 0) {
            ::execve(argv[0], argv, envp.data());
            std::_Exit(5);
        }
        int status = 0;
        ASSERT_EQ(::waitpid(child, &status, 0), child);
        ASSERT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL) << "not killed between the renames: " << status;
        ASSERT_NE(cbtest::readFile(picture), oldPicture);
        ASSERT_EQ(cbtest::readFile(written), oldReport);

        if (by == std::string("the program's next start")) {
            const fs::path bin(CB_BIN_DIR), program = dir.file("program");
            fs::create_directories(program);
            fs::copy_file(bin / "cubebrowser", program / "cubebrowser");
            fs::copy_file(fs::path(CB_SOURCE_DIR) / "data" / "themes.ini", program / "themes.ini");
            fs::copy(bin / "Local Cubes", program / "Local Cubes", fs::copy_options::recursive);
            ASSERT_EQ(cbtest::runCommand("cd '" + program.string() + "' && XDG_CONFIG_HOME='" + config +
                                         "' CB_QUIT_AFTER_MS=300 QT_QPA_PLATFORM=offscreen ./cubebrowser 2>/dev/null"),
                      0);
        } else {
            TDialogFixture f;
            f.Dialog->OnSelectFile = [&](const std::string&, const std::string&) { return reports + "/report.html"; };
            QTest::mouseClick(f.Dialog->btnSelectFile, Qt::LeftButton);
        }
        EXPECT_NE(cbtest::readFile(written).find("3999"), std::string::npos) << "the old report stayed";
        EXPECT_NE(cbtest::readFile(picture), oldPicture);
        for (const std::string& folder : {reports, other})
            for (const auto& e : fs::directory_iterator(folder)) {
                const std::string name = e.path().filename().string();
                EXPECT_TRUE(name == "report.html" || name == "chart.jpg" || name == "real.html") << name;
            }
    }
}

// Publishes a new report through reports/report.html (a link into
// ../other) with its chart in a child process, killed just before it renames
// a file over the path that killAt gives for its process id.
static void PublishPairKilledAt(const std::string& reports, const std::function<std::string(pid_t)>& killAt) {
    namespace fs = std::filesystem;
    const std::string self = fs::read_symlink("/proc/self/exe").string();
    std::string filter = "--gtest_filter=PublishDialog.PairAcrossFoldersChild";
    std::fflush(nullptr);
    const pid_t child = ::fork();
    if (child == 0) {
        ::setenv("CB_PAIR_DIR", reports.c_str(), 1);
        ::setenv("CB_KILL_BEFORE_RENAME_TO", killAt(::getpid()).c_str(), 1);
        char* argv[] = {const_cast<char*>(self.c_str()), filter.data(), nullptr};
        ::execv(argv[0], argv);
        std::_Exit(5);
    }
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL) << "not killed at its moment: " << status;
}

// A pair is finished once its writer has gone, and that writer is known by
// its process and the moment it started, not by its process id alone: the
// id of a writer killed between the renames, now another running process's,
// does not keep the old report beside the new chart. A writer killed while
// it wrote the pair's journal moved nothing, and the old picture's second
// name it made goes too. Either is finished at the next choice of a file in
// the folder, and nothing of the pair is left.
TEST(PublishDialog, AStoppedPairIsFinishedByItsWritersIdentity) {
    namespace fs = std::filesystem;
    struct Case {
        const char* name;
        bool killedBetweenRenames;  // else while its journal is written
    };
    for (const Case c : {Case{"killed between the renames, its id reused", true},
                         Case{"killed while its journal is written", false}}) {
        SCOPED_TRACE(c.name);
        cbtest::TempDir dir;
        // The notes of the sets go to a settings store of the test's own.
        const std::string config = dir.file("config");
        const char* oldConfig = std::getenv("XDG_CONFIG_HOME");
        const std::string savedConfig = oldConfig ? oldConfig : "";
        ::setenv("XDG_CONFIG_HOME", config.c_str(), 1);
        const auto restoreConfig = cb::rtl::OnScopeExit([&] {
            if (oldConfig)
                ::setenv("XDG_CONFIG_HOME", savedConfig.c_str(), 1);
            else
                ::unsetenv("XDG_CONFIG_HOME");
        });
        const std::string reports = dir.file("reports"), other = dir.file("other");
        fs::create_directories(reports);
        fs::create_directories(other);
        fs::create_symlink("../other/real.html", reports + "/report.html");
        const std::string picture = reports + "/chart.jpg", written = other + "/real.html";
        {
            TOrangePanel panel;
            TDialogFixture f;
            f.Manager.SetChartEnabled(true);
            f.Dialog->SetChartPanel(&panel);
            f.Publish(f.Dialog->rbHTML, reports + "/report.html", "Old");
        }
        const std::string oldReport = cbtest::readFile(written), oldPicture = cbtest::readFile(picture);
        pid_t writer = 0;
        PublishPairKilledAt(reports, [&](pid_t pid) {
            return c.killedBetweenRenames ? reports + "/../other/real.html"
                                          : reports + "/.chart.jpg.pair-" + std::to_string(pid);
        });
        for (const auto& e : fs::directory_iterator(reports)) {
            const std::string name = e.path().filename().string();
            if (name.rfind(".chart.jpg.old-", 0) == 0) writer = std::stoi(name.substr(15));
        }
        ASSERT_GT(writer, 0) << "no second name of the old picture";
        // A process that has the writer's id now: another one, started later.
        pid_t reused = 0;
        if (c.killedBetweenRenames) {
            ASSERT_NE(cbtest::readFile(picture), oldPicture);
            reused = ::fork();
            if (reused == 0) {
                ::execlp("sleep", "sleep", "30", static_cast<char*>(nullptr));
                std::_Exit(5);
            }
            const std::string was = std::to_string(writer), now = std::to_string(reused);
            const std::string journal = reports + "/.chart.jpg.pair-" + was;
            std::string text = cbtest::readFile(journal);
            for (const auto& [from, to] : {std::pair{".old-" + was + "\n", ".old-" + now + "\n"},
                                           std::pair{"writer " + was + " ", "writer " + now + " "}})
                if (const auto at = text.find(from); at != std::string::npos) text.replace(at, from.size(), to);
            cbtest::writeFile(reports + "/.chart.jpg.pair-" + now, text);
            fs::remove(journal);
            fs::rename(reports + "/.chart.jpg.old-" + was, reports + "/.chart.jpg.old-" + now);
        }
        // A file of the person's own that only looks like a second name.
        const std::string own = reports + "/.notes.old-" + std::to_string(writer);
        cbtest::writeFile(own, "mine");
        {
            TDialogFixture f;
            f.Dialog->OnSelectFile = [&](const std::string&, const std::string&) { return reports + "/report.html"; };
            QTest::mouseClick(f.Dialog->btnSelectFile, Qt::LeftButton);
        }
        EXPECT_EQ(cbtest::readFile(own), "mine");
        fs::remove(own);
        if (reused > 0) {
            ::kill(reused, SIGKILL);
            ::waitpid(reused, nullptr, 0);
        }
        if (c.killedBetweenRenames) {
            EXPECT_NE(cbtest::readFile(written).find("3999"), std::string::npos) << "the old report stayed";
            EXPECT_NE(cbtest::readFile(picture), oldPicture);
        } else {
            EXPECT_EQ(cbtest::readFile(written), oldReport);
            EXPECT_EQ(cbtest::readFile(picture), oldPicture);
        }
        for (const auto& e : fs::directory_iterator(reports)) {
            const std::string name = e.path().filename().string();
            EXPECT_TRUE(name == "report.html" || name == "chart.jpg") << name;
        }
    }
}

// A report and its chart published into one folder (the default), by a
// program killed between the chart's rename and the report's, whose process
// id another process (a sleep) has by then: the stopped set is finished by
// its writer's identity, not by its id, at the next publication into the
// folder (here of another report, which takes the chart with the user's
// yes), so report.html is the new report and never the old one beside a
// chart it did not write; nothing of the set is left.
TEST(PublishDialog, AStoppedPairInOneFolderIsFinishedByItsWritersIdentity) {
    namespace fs = std::filesystem;
    cbtest::TempDir dir;
    const std::string config = dir.file("config");
    const char* oldConfig = std::getenv("XDG_CONFIG_HOME");
    const std::string savedConfig = oldConfig ? oldConfig : "";
    ::setenv("XDG_CONFIG_HOME", config.c_str(), 1);
    const auto restoreConfig = cb::rtl::OnScopeExit([&] {
        if (oldConfig)
            ::setenv("XDG_CONFIG_HOME", savedConfig.c_str(), 1);
        else
            ::unsetenv("XDG_CONFIG_HOME");
    });
    const std::string reports = fs::weakly_canonical(dir.file("reports")).string();
    fs::create_directories(reports);
    const std::string report = reports + "/report.html", picture = reports + "/chart.jpg";
    {
        TOrangePanel panel;
        TDialogFixture f;
        f.Manager.SetChartEnabled(true);
        f.Dialog->SetChartPanel(&panel);
        f.Publish(f.Dialog->rbHTML, report, "Old");
        ASSERT_EQ(f.Context.UI.Informations, std::vector<std::string>{"Data successfully exported"});
    }
    const std::string oldReport = cbtest::readFile(report), oldPicture = cbtest::readFile(picture);
    PublishPairKilledAt(reports, [&](pid_t) { return report; });
    ASSERT_NE(cbtest::readFile(picture), oldPicture);
    ASSERT_EQ(cbtest::readFile(report), oldReport);

    // The writer's files, under the id of a process started after it ended.
    std::vector<std::string> left;
    for (const auto& e : fs::directory_iterator(reports))
        if (e.path().filename().string().find(".tmp-") != std::string::npos) left.push_back(e.path().filename());
    ASSERT_FALSE(left.empty()) << "the set left no journal";
    const std::string was = left[0].substr(left[0].find(".tmp-") + 5,
                                           left[0].find('-', left[0].find(".tmp-") + 5) - left[0].find(".tmp-") - 5);
    const pid_t reused = ::fork();
    if (reused == 0) {
        ::execlp("sleep", "sleep", "30", static_cast<char*>(nullptr));
        std::_Exit(5);
    }
    const std::string now = std::to_string(reused);
    const auto moved = [&](std::string text) {
        for (const auto& [from, to] : {std::pair{".tmp-" + was + "-", ".tmp-" + now + "-"},
                                       std::pair{"writer " + was + " ", "writer " + now + " "}})
            for (auto at = text.find(from); at != std::string::npos; at = text.find(from, at + to.size()))
                text.replace(at, from.size(), to);
        return text;
    };
    for (const std::string& name : left) {
        cbtest::writeFile(reports + "/" + moved(name), moved(cbtest::readFile(reports + "/" + name)));
        fs::remove(reports + "/" + name);
    }
    {
        TOrangePanel panel;
        TDialogFixture f;
        f.Manager.SetChartEnabled(true);
        f.Dialog->SetChartPanel(&panel);
        f.Publish(f.Dialog->rbHTML, reports + "/other.html", "Other");
        EXPECT_EQ(f.Context.UI.Informations, std::vector<std::string>{"Data successfully exported"});
    }
    ::kill(reused, SIGKILL);
    ::waitpid(reused, nullptr, 0);
    EXPECT_NE(cbtest::readFile(report).find("3999"), std::string::npos) << "the old report stayed";
    EXPECT_NE(cbtest::readFile(reports + "/other.html").find("Other"), std::string::npos);
    for (const auto& e : fs::directory_iterator(reports)) {
        const std::string name = e.path().filename().string();
        EXPECT_TRUE(name == "report.html" || name == "other.html" || name == "chart.jpg") << name;
    }
}

// The report's chart picture is drawn whole, with the limit of exports
// (the screen's here none at all, as a chart too large for it): the same
// picture as at the usual limits. Past the limit of exports the report is
// not published, the message says why, and the earlier report, its picture
// and an earlier workbook stay as they were.
TEST(PublishDialog, AChartPastTheDrawingLimitIsDrawnWholeOrNotPublished) {
    cbtest::TempDir dir;
    cb::chart::TChart chart;
    chart.resize(400, 250);
    chart.SetView3D(false);
    for (int k = 0; k < 2; ++k) {
        auto* line = chart.CreateSeries<cb::chart::TLineSeries>();
        for (int i = 0; i < 2000; ++i) line->AddValue(i % 2 ? 100 + i % 50 : i % 37 + k);
    }
    const std::string report = dir.file("report.html"), picture = dir.file("chart.jpg"), book = dir.file("book.xls");
    auto publish = [&](QRadioButton* TfrmExport::*format, const std::string& file, const std::string& title) {
        TDialogFixture f;
        f.Manager.SetChartEnabled(true);
        f.Dialog->SetChartPanel(&chart);
        f.Publish((*f.Dialog).*format, file, title);
        return f.Context.UI.Informations;
    };
    const std::vector<std::string> done{"Data successfully exported"};
    ASSERT_EQ(publish(&TfrmExport::rbHTML, report, "Drawn"), done);
    ASSERT_EQ(publish(&TfrmExport::rbExcel, book, "Drawn"), done);
    EXPECT_FALSE(chart.LastDrawCutShort());
    const std::string drawn = cbtest::readFile(picture), oldReport = cbtest::readFile(report),
                      oldBook = cbtest::readFile(book);
    {
        const charttest::TDrawLimits limits(charttest::kNoTime, cb::chart::kWholeDrawTimeLimit);
        EXPECT_EQ(publish(&TfrmExport::rbHTML, report, "Drawn"), done);
        EXPECT_FALSE(chart.LastDrawCutShort());
        EXPECT_TRUE(cbtest::readFile(picture) == drawn) << "the picture differs from the one drawn whole";
    }
    const std::string failed = "Error during export: The chart takes longer than 0 seconds to draw, so it could not "
                               "be drawn whole: nothing was written.";
    const charttest::TDrawLimits limits(cb::chart::kDrawTimeLimit, charttest::kNoTime);
    EXPECT_EQ(publish(&TfrmExport::rbHTML, report, "New"), std::vector<std::string>{failed});
    EXPECT_TRUE(cbtest::readFile(report) == oldReport) << "the report was replaced";
    EXPECT_TRUE(cbtest::readFile(picture) == drawn) << "the picture was replaced";
    EXPECT_EQ(publish(&TfrmExport::rbExcel, book, "New"), std::vector<std::string>{failed});
    EXPECT_TRUE(cbtest::readFile(book) == oldBook) << "the workbook was replaced";
    // A report without its chart does not draw it.
    TDialogFixture f;
    f.Manager.SetChartEnabled(true);
    f.Dialog->SetChartPanel(&chart);
    f.Dialog->chkIncludeGraphInExport->setChecked(false);
    f.Publish(f.Dialog->rbHTML, report, "Plain");
    EXPECT_EQ(f.Context.UI.Informations, done);
    EXPECT_TRUE(cbtest::readFile(picture) == drawn);
}

// A message or question of a publication may free the dialog (its owner
// went) or the chart: the publication ends there, no report is half
// written, and a picture the program did not write stays.
TEST(PublishDialog, ADialogOrChartFreedDuringAMessageEndsThePublication) {
    struct Case {
        const char* name;
        QRadioButton* TfrmExport::*format;
        const char* file;
        bool unwritable;      // a folder stands where the report goes
        bool foreignPicture;  // a chart.jpg of the user's stands beside the report
        bool freeChart;       // the chart goes, not the dialog
        bool written;         // the report is there afterwards
    };
    const Case cases[] = {
        {"the success message", &TfrmExport::rbHTML, "done.html", false, false, false, true},
        {"the success message of a workbook", &TfrmExport::rbExcel, "done.xls", false, false, false, true},
        {"the failure message", &TfrmExport::rbExcel, "folder.xls", true, false, false, false},
        {"the question about the picture", &TfrmExport::rbHTML, "asked.html", false, true, false, false},
        {"the chart gone during the question", &TfrmExport::rbHTML, "chart-gone.html", false, true, true, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        cbtest::TempDir dir;
        const std::string file = dir.file(c.file), picture = dir.file("chart.jpg");
        if (c.unwritable) std::filesystem::create_directory(file);
        if (c.foreignPicture) cbtest::writeFile(picture, "holiday photo");
        auto panel = std::make_unique<TOrangePanel>();
        TDialogFixture f;
        f.Manager.SetChartEnabled(true);
        f.Dialog->SetChartPanel(panel.get());
        f.Context.UI.Answer = true;
        f.Context.UI.OnMessage = [&](const std::string&) {
            if (c.freeChart)
                panel.reset();
            else
                f.Dialog.reset();
        };
        (f.Dialog.get()->*c.format)->setChecked(true);
        f.Dialog->editFilename->setText(QString::fromStdString(file));
        f.Dialog->btnNext->click();
        f.Context.UI.OnMessage = nullptr;
        EXPECT_EQ(std::filesystem::is_regular_file(file), c.written);
        if (c.foreignPicture) {
            EXPECT_EQ(cbtest::readFile(picture), "holiday photo");
        }
        if (c.freeChart) {
            // The dialog stays, enabled; publishing again leaves the chart out.
            ASSERT_TRUE(f.Dialog);
            EXPECT_TRUE(f.Dialog->isEnabled());
            f.Dialog->btnNext->click();
            EXPECT_TRUE(std::filesystem::is_regular_file(file));
            EXPECT_EQ(cbtest::readFile(file).find("chart.jpg"), std::string::npos);
        } else {
            EXPECT_FALSE(f.Dialog);
            EXPECT_TRUE(f.Opened.empty());
        }
    }
}
