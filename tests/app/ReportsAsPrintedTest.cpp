// Reports as a person prints them: each file is laid out by LibreOffice
// (RTF and workbooks) or read as it is (PDF), and its words are found where
// they stand on the pages: numbers right-aligned in RTF, member names whole
// in a workbook's columns and its chart within one page's width with its
// values in full, a PDF's row captions and header rows on every page.
#include "MainWindowTestSupport.h"
#include "ReportLayoutSupport.h"
#include "SmallWindowsSupport.h"
#include "app/ui/dialogs/PublishDialog.h"
#include "platform/rtl/Strings.h"

#include <QCheckBox>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>

#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <map>
#include <regex>
#include <sstream>

using namespace cb::app;
using cbtest::Find;
using cbtest::FindOne;
using cbtest::LaidOut;
using cbtest::OnNextModal;
using cbtest::Pages;
using cbtest::Publish;
using cbtest::TProgram;
using cbtest::TWord;
using cbtest::Words;

namespace {

// A small cube of long member names and values finer than they are shown.
const char* const kShopDescription = "cube Shop\n"
                                     "dimension Place: Region, Country\n"
                                     "dimension Time: Year\n"
                                     "measure Price: sum \"#,##0.00\"\n"
                                     "measure Units: sum \"#,##0\"\n"
                                     "facts facts.csv\n";
const char* const kShopFacts = "Region,Country,Year,Price,Units\n"
                               "North America,United States of America,2023,4.75003,12\n"
                               "North America,Canada,2023,1234.5,7\n"
                               "Europe,Federal Republic of Germany,2024,0.125,1\n"
                               "Europe,Principality of Liechtenstein,2024,98765.4321,3\n";

// The program on that cube as its start-up cube.
std::unique_ptr<TProgram> ShopProgram() {
    return cbtest::CubeProgram(kShopDescription, kShopFacts);
}

// Regions drilled, North America and Europe to their countries; both measures.
void ShowCountries(TProgram& p) {
    auto& dm = *p.DisplayManager;
    dm.ToggleDrillDown("[Place].[All]");
    dm.ToggleDrillDown("[Place].[All].[North America]");
    dm.ToggleDrillDown("[Place].[All].[Europe]");
    dm.AddToAxis("[Measures].[Units]", axMeasures, true);
    ASSERT_TRUE(p.UI.Informations.empty()) << p.UI.Informations[0];
    ASSERT_NE(p.Cell("[Place].[All].[Europe].[Principality of Liechtenstein]").first, -1);
}

}  // namespace

TEST(ReportsAsPrinted, RtfNumbersStandRightAligned) {
    auto p = ShopProgram();
    ShowCountries(*p);
    cbtest::TempDir dir;
    Publish(*p, &TfrmExport::rbRTF, dir.file("shop.rtf"), false);
    const auto words = Words(LaidOut(dir.file("shop.rtf")));
    // Price of North America, Canada and Germany: texts of unlike lengths in one column.
    const TWord wide = FindOne(words, "1,239.25");
    const TWord narrow = FindOne(words, "4.75");
    const TWord mid = FindOne(words, "1,234.50");
    EXPECT_NEAR(wide.XMax, narrow.XMax, 1.0);
    EXPECT_NEAR(mid.XMax, narrow.XMax, 1.0);
    EXPECT_GT(narrow.XMin - wide.XMin, 5.0);
    // Captions stay left: a member and the one below it start alike.
    EXPECT_NEAR(FindOne(words, "Canada").XMin, FindOne(words, "United States of America").XMin, 1.0);
}

TEST(ReportsAsPrinted, WorkbookShowsWholeNamesFullValuesAndAChartWithinThePage) {
    auto p = ShopProgram();
    ShowCountries(*p);
    p->Window->acShowHideGraph->trigger();
    ASSERT_TRUE(p->Window->ChartPaneShown());
    cbtest::TempDir dir;
    const std::string book = dir.file("shop.xls");
    Publish(*p, &TfrmExport::rbExcel, book, true);

    // The cells hold the values in full, shown as the grid shows them.
    std::string cells;
    ASSERT_EQ(cbtest::runCommand("/usr/bin/python3 -c \"import sys, xlrd; s = xlrd.open_workbook(sys.argv[1])."
                                 "sheet_by_index(0); [print(repr(s.cell_value(r, c))) for r in range(s.nrows) "
                                 "for c in range(s.ncols) if s.cell_type(r, c) == 2]\" '" +
                                     book + "'",
                                 &cells),
              0);
    for (const char* full : {"4.75003", "1239.25003", "98765.4321", "98765.5571"})
        EXPECT_NE(cells.find(full), std::string::npos) << full << " in\n" << cells;

    const std::string pdf = LaidOut(book);
    const auto words = Words(pdf);
    // Every member's caption whole, left of the first value on its line.
    for (const char* name : {"United States of America", "Federal Republic of Germany", "Principality of Liechtenstein",
                             "North America"}) {
        SCOPED_TRACE(name);
        const TWord caption = FindOne(words, name);
        for (const TWord& w : words)
            if (w.Page == caption.Page && std::abs(w.YMin - caption.YMin) < 2 && w.XMin > caption.XMin &&
                std::isdigit(static_cast<unsigned char>(w.Text[0]))) {
                EXPECT_LT(caption.XMax, w.XMin) << w.Text;
            }
    }
    // The chart prints on the first page, within its width.
    std::string list;
    ASSERT_EQ(cbtest::runCommand("pdfimages -list '" + pdf + "'", &list), 0);
    std::istringstream rows(list);
    std::string line;
    std::getline(rows, line);
    std::getline(rows, line);
    int images = 0;
    for (; std::getline(rows, line); ++images) {
        std::istringstream f(line);
        int page = 0, num = 0, width = 0, height = 0;
        std::string type;
        f >> page >> num >> type >> width >> height;
        EXPECT_EQ(page, 1) << line;
        std::string skip;
        double xppi = 0;
        for (int k = 0; k < 6; ++k) f >> skip;  // color comp bpc enc interp object
        f >> skip >> xppi;                      // id, x-ppi
        ASSERT_GT(xppi, 0) << line;
        EXPECT_LE(width / xppi, 8.5 - 2 * 0.7) << line;  // inches across, within a portrait page's margins
    }
    EXPECT_EQ(images, 1) << list;
}

TEST(ReportsAsPrinted, PdfPagesCarryTheRowCaptionsAndHeaderRows) {
    // The sample cube: every country down, every month across.
    TProgram p;
    auto& dm = *p.DisplayManager;
    dm.AddToAxisWithUnion("AddCalculatedMembers([Customer].[Country].members)", axRows, true);
    dm.AddToAxisWithUnion("AddCalculatedMembers([Time].[Month].members)", axColumns, true);
    ASSERT_TRUE(p.UI.Informations.empty()) << p.UI.Informations[0];
    cbtest::TempDir dir;
    const std::string file = dir.file("wide.pdf");
    Publish(p, &TfrmExport::rbPDF, file, false);
    LaidOut(file);
    const auto words = Words(file);
    const int pages = Pages(words);
    ASSERT_GE(pages, 4) << "wider and longer than a page";
    // The grid's first row caption and a header of its first column.
    const std::string firstCountry = cb::rtl::Trim(p.Grid()->Cells(0, 3));
    const std::string header = p.Grid()->Cells(0, 2);  // the rows' dimension name under the column headers
    ASSERT_FALSE(firstCountry.empty());
    for (int page = 1; page <= pages; ++page) {
        SCOPED_TRACE("page " + std::to_string(page));
        std::vector<TWord> onPage;
        for (const TWord& w : words)
            if (w.Page == page) onPage.push_back(w);
        // Row captions: a country name at the left margin of every page.
        int captions = 0;
        for (const TWord& w : onPage)
            if (w.XMin < 100 && w.Text.size() > 2 && std::isalpha(static_cast<unsigned char>(w.Text[0]))) ++captions;
        EXPECT_GE(captions, 3);
        // Header rows: the measure's name and the rows' dimension name head every page.
        EXPECT_FALSE(Find(onPage, "Revenue").empty());
        EXPECT_FALSE(Find(onPage, header).empty()) << header;
    }
}
