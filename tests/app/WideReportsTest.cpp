// Reports of real wide and deep views as people see them: the sample cube's
// 3,000 cities by year and six measures published through the dialog, each
// file laid out as the office program does (LibreOffice for RTF and
// workbooks, poppler for PDF) and its words found on the pages; the
// workbook's cells read with xlrd; the chart pictures looked at; and a PDF
// of every script. Page pictures are kept in the build's "screenshots".
#include "MainWindowTestSupport.h"
#include "ReportLayoutSupport.h"
#include "app/core/publish/PublishReport.h"
#include "app/ui/views/ChartLegendPager.h"
#include "app/ui/views/MainGraphDisplay.h"
#include "chart/component/Chart.h"
#include "platform/rtl/Strings.h"

#include <QLabel>

#include <gtest/gtest.h>

#include <filesystem>
#include <map>
#include <set>

using namespace cb::app;
using cbtest::Find;
using cbtest::LaidOut;
using cbtest::Publish;
using cbtest::TProgram;
using cbtest::TWord;
using cbtest::Words;

namespace {

const std::vector<std::string> kYears = {"2022", "2023", "2024"};
const std::vector<std::string> kMeasures = {"Revenue", "Cost", "Units", "Orders", "Profit", "Margin"};
// The header rows above the data: dimension names, years, measures.
constexpr int kHeaderRows = 3;

// Every city down, every year across, each with the six measures.
void ShowCitiesByYear(TProgram& p) {
    auto& dm = *p.DisplayManager;
    dm.AddToAxisWithUnion("AddCalculatedMembers([Customer].[City].members)", axRows, true);
    dm.AddToAxisWithUnion("AddCalculatedMembers([Time].[Year].members)", axColumns, true);
    for (const std::string& m : kMeasures)
        if (m != "Revenue") dm.AddToAxis("[Measures].[" + m + "]", axMeasures, true);
    ASSERT_TRUE(p.UI.Informations.empty()) << p.UI.Informations[0];
    ASSERT_EQ(p.Grid()->ColCount(), 1 + 3 * 6);
    ASSERT_GE(p.Grid()->RowCount(), kHeaderRows + 3000);
}

std::vector<TWord> OnPage(const std::vector<TWord>& words, int page) {
    std::vector<TWord> out;
    for (const TWord& w : words)
        if (w.Page == page) out.push_back(w);
    return out;
}

// Pages whose header rows show measure captions, each caption under a year
// (a year higher on the page starts at or left of it); fails for a caption
// without one.
int PagesWithYearsAboveTheMeasures(const std::vector<TWord>& words) {
    int pages = 0;
    for (int page = 1; page <= cbtest::Pages(words); ++page) {
        const auto on = OnPage(words, page);
        std::vector<TWord> years, measures;
        for (const TWord& w : on) {
            if (std::find(kYears.begin(), kYears.end(), w.Text) != kYears.end()) years.push_back(w);
            if (std::find(kMeasures.begin(), kMeasures.end(), w.Text) != kMeasures.end()) measures.push_back(w);
        }
        if (measures.empty()) continue;
        ++pages;
        for (const TWord& m : measures) {
            bool under = false;
            for (const TWord& y : years) under = under || (y.YMin < m.YMin - 4 && y.XMin <= m.XMin + 2);
            EXPECT_TRUE(under) << m.Text << " on page " << page << " stands under no year";
        }
    }
    return pages;
}

// The words of the view's texts (a cell of several words: its first word).
std::vector<std::string> RowTexts(const cb::grid::TExtStringGrid& grid, int row) {
    std::vector<std::string> texts;
    for (int c = 0; c < grid.ColCount(); ++c) texts.push_back(cb::rtl::Trim(grid.Cells(c, row)));
    return texts;
}

int Count(const std::string& text, const std::string& what) {
    int n = 0;
    for (size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + 1)) ++n;
    return n;
}

// The wide view published in the format into the folder as name.
std::string PublishCitiesByYear(TProgram& p, QRadioButton* TfrmExport::*format, const cbtest::TempDir& dir,
                                const std::string& name) {
    ShowCitiesByYear(p);
    const std::string file = dir.file(name);
    Publish(p, format, file, false, "Wide report");
    return file;
}

}  // namespace

TEST(WideReports, RtfLosesNoColumnOffThePage) {
    TProgram p;
    cbtest::TempDir dir;
    const std::string file = PublishCitiesByYear(p, &TfrmExport::rbRTF, dir, "wide-rtf.rtf");

    // The file: a landscape page, every cell boundary within its printable
    // width, header rows marked to repeat in every band.
    const std::string rtf = cbtest::readFile(file);
    EXPECT_EQ(Count(rtf, "\\landscape"), 1);
    EXPECT_EQ(Count(rtf, "\\paperw16838"), 1);
    // The number after each control word of that name.
    auto values = [&](const std::string& word) {
        std::vector<long> found;
        for (size_t at = rtf.find(word); at != std::string::npos; at = rtf.find(word, at + 1))
            found.push_back(std::atol(rtf.c_str() + at + word.size()));
        return found;
    };
    ASSERT_EQ(values("\\margl").size(), 1u);
    const long printable = 16838 - values("\\margl")[0] - values("\\margr")[0];
    long widest = 0;
    for (long x : values("\\cellx")) widest = std::max(widest, x);
    EXPECT_LE(widest, printable);
    const int bands = Count(rtf, "\\sect") + 1;
    EXPECT_GE(bands, 2);
    EXPECT_EQ(Count(rtf, "\\trhdr"), kHeaderRows * bands);

    // As LibreOffice lays it out: nothing past the page's edge, every
    // column's header and values on some page, each band under its years.
    const auto words = Words(LaidOut(file, 3));
    for (const TWord& w : words) ASSERT_LE(w.XMax, 842) << w.Text << " on page " << w.Page;
    for (int row : {kHeaderRows, p.Grid()->RowCount() - 1}) {
        const auto texts = RowTexts(*p.Grid(), row);
        for (size_t c = 0; c < texts.size(); ++c) EXPECT_FALSE(Find(words, texts[c]).empty()) << texts[c];
    }
    for (const std::string& m : kMeasures) EXPECT_EQ(Find(words, m).size(), 3u) << m;
    EXPECT_GE(PagesWithYearsAboveTheMeasures(words), bands);
    // The row captions begin every band: each band's first row is "All".
    int starts = 0;
    for (const TWord& w : Find(words, "All")) starts += w.XMin < 100 ? 1 : 0;
    EXPECT_EQ(starts, bands);
}

TEST(WideReports, PdfBandsRepeatTheSpanningCaptions) {
    TProgram p;
    cbtest::TempDir dir;
    const std::string file = PublishCitiesByYear(p, &TfrmExport::rbPDF, dir, "wide-pdf.pdf");
    const auto words = Words(LaidOut(file, 2));
    const int pages = cbtest::Pages(words);
    ASSERT_GT(pages, 100);
    // Every page repeats the header rows: each measure under its year.
    EXPECT_EQ(PagesWithYearsAboveTheMeasures(words), pages);
    // Pictures of the first page of each band (its first row is "All").
    int bands = 0;
    for (const TWord& w : Find(words, "All")) {
        if (w.XMin > 100) continue;
        ++bands;
        cbtest::runCommand("pdftoppm -png -r 60 -singlefile -f " + std::to_string(w.Page) + " -l " +
                           std::to_string(w.Page) + " '" + file + "' '" + CB_BIN_DIR +
                           "/../screenshots/report-wide-pdf-band-" + std::to_string(bands) + "'");
    }
    EXPECT_GE(bands, 2);
    for (int row : {kHeaderRows, p.Grid()->RowCount() - 1})
        for (const std::string& text : RowTexts(*p.Grid(), row)) EXPECT_FALSE(Find(words, text).empty()) << text;
}

TEST(WideReports, WorkbookCellsShowTheCubesFormats) {
    TProgram p;
    cbtest::TempDir dir;
    const std::string book = PublishCitiesByYear(p, &TfrmExport::rbExcel, dir, "wide-xls.xls");

    // Each data cell a number with its measure's format, as a spreadsheet reads it.
    std::string cells;
    ASSERT_EQ(cbtest::runCommand("/usr/bin/python3 -c \"import sys, xlrd; b = xlrd.open_workbook(sys.argv[1], "
                                 "formatting_info=True); s = b.sheet_by_index(0); [print(r, c, s.cell_type(r, c), "
                                 "b.format_map[b.xf_list[s.cell_xf_index(r, c)].format_key].format_str) for r in "
                                 "(5, s.nrows - 1) for c in range(1, s.ncols)]\" '" +
                                     book + "'",
                                 &cells),
              0)
        << cells;
    const std::map<std::string, std::string> formats = {{"Revenue", "#,##0.00"}, {"Cost", "#,##0.00"},
                                                        {"Units", "#,##0"},      {"Orders", "#,##0"},
                                                        {"Profit", "#,##0.00"},  {"Margin", "0.0%"}};
    std::istringstream lines(cells);
    int seen = 0;
    for (std::string line; std::getline(lines, line); ++seen) {
        std::istringstream f(line);
        int r = 0, c = 0, type = 0;
        std::string format;
        f >> r >> c >> type >> format;
        const std::string measure = cb::rtl::Trim(p.Grid()->Cells(c, kHeaderRows - 1));
        EXPECT_EQ(type, 2) << line;
        EXPECT_EQ(format, formats.at(measure)) << line;
    }
    EXPECT_EQ(seen, 2 * 18);

    // Laid out, the cells read as the grid shows them.
    const auto words = Words(LaidOut(book, 2));
    for (int row : {kHeaderRows, p.Grid()->RowCount() - 1})
        for (const std::string& text : RowTexts(*p.Grid(), row)) EXPECT_FALSE(Find(words, text).empty()) << text;
}

TEST(WideReports, WorkbookChartLegendHoldsEveryEntry) {
    TProgram p;
    p.DisplayManager->AddToAxisWithUnion("AddCalculatedMembers([Product].[Product].members)", axRows, true);
    p.Window->acShowHideGraph->trigger();
    // More entries than a third of the chart holds: the screen's legend
    // shows them a page at a time.
    QTest::qWait(300);
    auto* chart = dynamic_cast<cb::chart::TChart*>(p.DisplayManager->GetChart());
    ASSERT_NE(chart, nullptr);
    auto* pager = p.Window->findChild<TChartLegendPager*>();
    ASSERT_NE(pager, nullptr);
    p.Shot("wide-reports-chart-view");
    ASSERT_TRUE(pager->HasNext()) << "the screen's legend holds every entry already";
    const int points = p.Grid()->RowCount() - 2;  // All and the products, below the two header rows

    cbtest::TempDir dir;
    const std::string book = dir.file("chart.xls");
    Publish(p, &TfrmExport::rbExcel, book, true, "Chart report");
    // The picture in the workbook, kept for a person to look at.
    const std::string picture = std::string(CB_BIN_DIR) + "/../screenshots/wide-reports-workbook-chart.jpg";
    std::string out;
    ASSERT_EQ(cbtest::runCommand(
                  "/usr/bin/python3 -c \"import sys, struct, olefile; d = olefile.OleFileIO(sys.argv[1])."
                  "openstream('Workbook').read(); i = 0; g = b''; on = False\nwhile i + 4 <= len(d):\n  rid, n = "
                  "struct.unpack_from('<HH', d, i); body = d[i + 4:i + 4 + n]; i += 4 + n\n  if rid == 0xEB: g += "
                  "body; on = True\n  elif rid == 0x3C and on: g += body\n  else: on = False\ns = "
                  "g.find(b'\\xff\\xd8\\xff'); e = g.rfind(b'\\xff\\xd9'); open(sys.argv[2], 'wb').write(g[s:e + 2]); "
                  "from PIL import Image; print(*Image.open(sys.argv[2]).size)\" '" +
                      book + "' '" + picture + "'",
                  &out),
              0)
        << out;
    int width = 0, height = 0;
    std::istringstream(out) >> width >> height;
    ASSERT_GT(width, 100) << out;

    // Drawn as the report draws it, the legend holds every entry from the
    // first, and the picture is as tall as the workbook's.
    {
        TReportChartDressing dressing(*chart, "Chart report");
        const std::string jpeg = ChartJPEGBytes(*chart, width);
        EXPECT_EQ(chart->Legend().FirstValue(), 0);
        EXPECT_EQ(chart->Legend().TotalItems(), points);
        EXPECT_EQ(chart->Legend().LastValue(), points - 1);
        const QImage image = QImage::fromData(reinterpret_cast<const uchar*>(jpeg.data()), int(jpeg.size()));
        EXPECT_EQ(image.size(), QSize(width, height));
    }
    // The screen's legend pages on as before.
    QTest::qWait(100);
    EXPECT_TRUE(pager->HasNext());
}

TEST(WideReports, TwoHtmlReportsInOneFolderAskBeforeSharingTheChart) {
    TProgram p;
    p.DisplayManager->AddToAxisWithUnion("AddCalculatedMembers([Customer].[Region].members)", axRows, true);
    p.Window->acShowHideGraph->trigger();
    cbtest::TempDir dir;
    const std::string first = dir.file("first.html"), second = dir.file("second.html"), picture = dir.file("chart.jpg");
    Publish(p, &TfrmExport::rbHTML, first, true, "First");
    EXPECT_TRUE(p.UI.Questions.empty());
    EXPECT_EQ(ReportChartPictureOwner(picture), "first.html");
    const std::string firstChart = cbtest::readFile(picture);

    // The second report in the folder asks; No writes nothing.
    p.UI.Answer = false;
    cbtest::OnNextModal<TfrmExport>([&](TfrmExport* dialog) {
        dialog->OnOpenFile = [](const std::string&) { return true; };
        dialog->rbHTML->setChecked(true);
        dialog->chkIncludeGraphInExport->setChecked(true);
        dialog->editFilename->setText(QString::fromStdString(second));
        QTest::mouseClick(dialog->btnNext, Qt::LeftButton);
        EXPECT_TRUE(dialog->isVisible()) << "the dialog stays for another name";
        dialog->reject();
    });
    p.Window->acExportCube->trigger();
    ASSERT_EQ(p.UI.Questions.size(), 1u);
    EXPECT_NE(p.UI.Questions[0].find("holds the chart of the report first.html"), std::string::npos)
        << p.UI.Questions[0];
    EXPECT_FALSE(std::filesystem::exists(second));
    EXPECT_EQ(cbtest::readFile(picture), firstChart);

    // Yes: the second report's chart, and that report again asks nothing.
    p.UI.Answer = true;
    p.UI.Questions.clear();
    Publish(p, &TfrmExport::rbHTML, second, true, "Second");
    EXPECT_EQ(p.UI.Questions.size(), 1u);
    EXPECT_EQ(ReportChartPictureOwner(picture), "second.html");
    p.UI.Questions.clear();
    Publish(p, &TfrmExport::rbHTML, second, true, "Second again");
    EXPECT_TRUE(p.UI.Questions.empty());
    // Both pages as a browser shows them (the first one now with the second's chart, as agreed).
    cbtest::runCommand("chromium --headless --no-sandbox --disable-gpu --window-size=1000,900 --screenshot='" +
                       std::string(CB_BIN_DIR) + "/../screenshots/wide-reports-second.png' 'file://" + second +
                       "' >/dev/null 2>&1");
}

TEST(WideReports, PdfShowsEveryScript) {
    // A cube of Cyrillic, Greek, Japanese and accented Latin names.
    auto p = std::make_unique<TProgram>(false, [](const std::string& folder) {
        cbtest::writeFile(folder + "world.cube", "cube Мир\n"
                                                 "dimension Место: Регион, Город\n"
                                                 "measure Ποσό: sum \"#,##0.00\"\n"
                                                 "facts facts.csv\n");
        cbtest::writeFile(folder + "facts.csv", "Регион,Город,Ποσό\n"
                                                "Европа,Москва,12.5\n"
                                                "Ελλάδα,Αθήνα,7\n"
                                                "日本,東京,3\n"
                                                "Schweiz,Zürich Genève,1.25\n");
        std::filesystem::create_directories(folder + "Local Cubes");
        std::string out;
        ASSERT_EQ(cbtest::runCommand(std::string("'") + CB_BIN_DIR + "/cubebuild' '" + folder + "world.cube' '" +
                                         folder + "Local Cubes/Tavo_sample.cub' 2>&1",
                                     &out),
                  0)
            << out;
    });
    auto& dm = *p->DisplayManager;
    dm.AddToAxisWithUnion("AddCalculatedMembers([Место].[Город].members)", axRows, true);
    ASSERT_TRUE(p->UI.Informations.empty()) << p->UI.Informations[0];
    cbtest::TempDir dir;
    const std::string file = dir.file("world.pdf");
    const std::string title = "Отчёт — Αναφορά — 報告 — Résumé";
    Publish(*p, &TfrmExport::rbPDF, file, false, title);
    std::string out;
    EXPECT_EQ(cbtest::runCommand("qpdf --check '" + file + "' 2>&1", &out), 0) << out;
    std::string text;
    ASSERT_EQ(cbtest::runCommand("pdftotext -layout '" + file + "' -", &text), 0);
    for (const char* s : {"Москва", "Αθήνα", "東京", "Zürich Genève", "Место", "Ποσό", "12.50"})
        EXPECT_NE(text.find(s), std::string::npos) << s << "\n" << text;
    EXPECT_NE(text.find(title), std::string::npos) << text;
    LaidOut(file);
}
