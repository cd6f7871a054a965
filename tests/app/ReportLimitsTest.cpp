// Reports at the edges of what their formats hold, published through the
// dialog from views of small cubes and read back by readers of their own:
// whole numbers past 2^53 to the last digit, and fractions past 15 digits
// with only the digits the double holds, in the grid and in every format
// (poppler, unrtf, LibreOffice, Chromium, xlrd); a caption of one long word
// wrapping in the page (Chromium) and the workbook (LibreOffice) with the
// values beside it, and two such captions sharing half of a browser window;
// a view wider than a sheet going on in further sheets (xlrd, LibreOffice).
// Page pictures are kept in the build's "screenshots".
#include "MainWindowTestSupport.h"
#include "ReportLayoutSupport.h"
#include "app/ui/dialogs/PublishDialog.h"
#include "platform/rtl/Strings.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <map>
#include <set>
#include <sstream>
#include <tuple>

using namespace cb::app;
using cbtest::CubeProgram;
using cbtest::Find;
using cbtest::LaidOut;
using cbtest::Pages;
using cbtest::Publish;
using cbtest::TProgram;
using cbtest::TWord;
using cbtest::Words;

namespace {

std::string Shots() {
    const std::string shots = std::string(CB_BIN_DIR) + "/../screenshots/";
    std::filesystem::create_directories(shots);
    return shots;
}

std::string Output(const std::string& command) {
    std::string out;
    EXPECT_EQ(cbtest::runCommand(command, &out), 0) << command << "\n" << out;
    return out;
}

// The workbook's cells, a line each: sheet, row, column, type (1 text,
// 2 number) and value (a whole number as the exact integer it holds),
// separated by tabs, as xlrd reads them; a line "sheet", name, rows and
// columns begins each sheet.
std::string WorkbookCells(const std::string& book) {
    return Output("/usr/bin/python3 -c \"import sys, xlrd\nb = xlrd.open_workbook(sys.argv[1])\n"
                  "for s in b.sheets():\n  print('sheet', s.name, s.nrows, s.ncols, sep='\\t')\n"
                  "  for r in range(s.nrows):\n    for c in range(s.ncols):\n      t = s.cell_type(r, c); v = "
                  "s.cell_value(r, c)\n      if t == 2 and v == int(v): v = int(v)\n"
                  "      if t in (1, 2): print(s.name, r, c, t, v, sep='\\t')\" '" +
                  book + "'");
}

std::vector<std::string> Fields(const std::string& line) {
    std::vector<std::string> fields;
    std::istringstream in(line);
    for (std::string f; std::getline(in, f, '\t');) fields.push_back(f);
    return fields;
}

double PageWidth(const std::string& pdf) {
    const std::string info = Output("pdfinfo '" + pdf + "'");
    const size_t at = info.find("Page size:");
    return at == std::string::npos ? 0 : std::stod(info.substr(info.find_first_of("0123456789", at)));
}

// The program on a cube of one measure, "Amount" in that picture, by
// "Case", showing every case.
std::unique_ptr<TProgram> CaseView(const std::string& facts, const std::string& picture) {
    auto p = CubeProgram("cube Cases\ndimension Case: Case\nmeasure Amount: sum \"" + picture + "\"\nfacts facts.csv\n",
                         facts);
    auto& dm = *p->DisplayManager;
    dm.EmptyCube();
    dm.AddToAxisWithUnion("[Case].[Case].members", axRows, true);
    dm.AddToAxis("[Measures].[Amount]", axMeasures, true);
    EXPECT_TRUE(p->UI.Informations.empty()) << p->UI.Informations[0];
    return p;
}

// The view of one measure by case, whose picture is picture: each case's
// text (first) in the grid and in the four formats as their readers read
// them (poppler the PDF, unrtf and, laid out, LibreOffice the RTF, Chromium
// the HTML page), and the exact value of the double (second) the
// workbook's number holds, with that picture. The files are named after
// stem, as are their page pictures.
void CheckEveryFormat(TProgram& p, const std::map<std::string, std::pair<std::string, std::string>>& shown,
                      const std::string& picture, const std::string& stem) {
    for (const auto& [name, texts] : shown) {
        const auto [col, row] = p.Cell("[Case].[All].[" + name + "]");
        ASSERT_GE(row, 0) << name;
        EXPECT_EQ(cb::rtl::Trim(p.Grid()->Cells(p.Grid()->ColCount() - 1, row)), texts.first) << name;
    }
    cbtest::TempDir dir;
    const std::string base = dir.file(stem);
    // The RTF under a name of its own: laid out, it becomes a PDF beside it.
    const std::string rtf = dir.file(stem + "-rtf.rtf");
    Publish(p, &TfrmExport::rbPDF, base + ".pdf", false, "Cases");
    Publish(p, &TfrmExport::rbRTF, rtf, false, "Cases");
    Publish(p, &TfrmExport::rbHTML, base + ".html", false, "Cases");
    Publish(p, &TfrmExport::rbExcel, base + ".xls", false, "Cases");
    const std::map<std::string, std::string> read = {
        {"PDF", Output("pdftotext -layout '" + base + ".pdf' -")},
        {"RTF", Output("unrtf --text '" + rtf + "' 2>/dev/null")},
        {"RTF laid out", Output("pdftotext -layout '" + LaidOut(rtf, 1) + "' -")},
        {"HTML",
         Output("chromium --headless --no-sandbox --disable-gpu --dump-dom 'file://" + base + ".html' 2>/dev/null")},
    };
    for (const auto& [format, text] : read)
        for (const auto& [name, texts] : shown)
            EXPECT_NE(text.find(texts.first), std::string::npos) << format << ": " << name << " " << texts.first;
    // The workbook: a line per number cell, its exact value and its picture.
    std::istringstream lines(
        Output("/usr/bin/python3 -c \"import sys, xlrd, decimal\nb = xlrd.open_workbook(sys.argv[1], "
               "formatting_info=True)\ns = b.sheet_by_index(0)\nfor r in range(s.nrows):\n  for c in range(s.ncols):\n"
               "    if s.cell_type(r, c) == 2: print(decimal.Decimal(s.cell_value(r, c)), "
               "b.format_map[b.xf_list[s.cell_xf_index(r, c)].format_key].format_str)\" '" +
               base + ".xls'"));
    std::set<std::string> numbers;
    for (std::string line; std::getline(lines, line);) numbers.insert(line);
    for (const auto& [name, texts] : shown)
        EXPECT_EQ(numbers.count(texts.second + " " + picture), 1u) << name << " " << texts.second;
    LaidOut(base + ".pdf", 1);
}

}  // namespace

TEST(ReportLimits, WholeNumbersPastTwoToThe53KeepEveryDigitInEveryFormat) {
    // Each case sums facts of at most 1e15 into a whole number a double
    // holds exactly: 2^53, 2^53 + 2, 2^60, -(2^53) and the double nearest
    // 12,345,678,901,234,567.
    const std::vector<std::pair<std::string, std::vector<long long>>> cases = {
        {"Two53", {9, 7199254740992}},        {"Two53Plus2", {9, 7199254740994}}, {"Two60", {1152, 921504606846976}},
        {"MinusTwo53", {-9, -7199254740992}}, {"Nearest", {12, 345678901234568}},
    };
    std::string facts = "Case,Amount\n";
    for (const auto& [name, parts] : cases) {
        for (long long k = 0; k < std::llabs(parts[0]); ++k)
            facts += name + "," + (parts[0] < 0 ? "-" : "") + "1000000000000000\n";
        facts += name + "," + std::to_string(parts[1]) + "\n";
    }
    auto p = CaseView(facts, "#,##0");
    const std::map<std::string, std::pair<std::string, std::string>> shown = {
        {"Two53", {"9,007,199,254,740,992", "9007199254740992"}},
        {"Two53Plus2", {"9,007,199,254,740,994", "9007199254740994"}},
        {"Two60", {"1,152,921,504,606,846,976", "1152921504606846976"}},
        {"MinusTwo53", {"-9,007,199,254,740,992", "-9007199254740992"}},
        {"Nearest", {"12,345,678,901,234,568", "12345678901234568"}},
    };
    CheckEveryFormat(*p, shown, "#,##0", "big");
}

TEST(ReportLimits, AWordLongerThanThePageWrapsBesideTheValues) {
    // One caption of a single 200-letter word beside two short ones.
    std::string word;
    while (word.size() < 200) word += "Supercalifragilistic";
    const std::string facts =
        "Name,Amount,Units,Cost\n" + word + ",1234,56,789\nNorth,2345,67,890\nSouth,3456,78,901\n";
    auto p =
        CubeProgram("cube Words\ndimension Name: Name\nmeasure Amount: sum \"#,##0\"\nmeasure Units: sum \"#,##0\"\n"
                    "measure Cost: sum \"#,##0\"\nfacts facts.csv\n",
                    facts);
    auto& dm = *p->DisplayManager;
    dm.EmptyCube();
    dm.AddToAxisWithUnion("[Name].[Name].members", axRows, true);
    for (const char* m : {"Amount", "Units", "Cost"})
        dm.AddToAxis(std::string("[Measures].[") + m + "]", axMeasures, true);
    ASSERT_TRUE(p->UI.Informations.empty()) << p->UI.Informations[0];
    const std::vector<std::string> values = {"1,234", "56", "789", "2,345", "67", "890", "3,456", "78", "901"};
    cbtest::TempDir dir;

    // Printed (a page of Chromium, a workbook of LibreOffice): the word's
    // pieces line after line, none wider than half of the page, and every
    // value right of them on that page.
    auto check = [&](const std::string& pdf) {
        SCOPED_TRACE(pdf);
        const auto words = Words(pdf);
        const double width = PageWidth(pdf);
        ASSERT_GT(width, 0);
        EXPECT_EQ(Pages(words), 1);
        std::vector<TWord> pieces;
        for (const TWord& w : words)
            if (w.Text.size() >= 3 && word.find(w.Text) != std::string::npos) pieces.push_back(w);
        std::stable_sort(pieces.begin(), pieces.end(), [](const TWord& a, const TWord& b) { return a.YMin < b.YMin; });
        std::string joined;
        double captionRight = 0;
        for (const TWord& w : pieces) {
            joined += w.Text;
            EXPECT_LE(w.XMax - w.XMin, width / 2) << w.Text;
            captionRight = std::max(captionRight, w.XMax);
        }
        EXPECT_EQ(joined, word);
        for (const std::string& v : values) {
            const auto found = Find(words, v);
            ASSERT_FALSE(found.empty()) << v;
            EXPECT_GT(found.front().XMin, captionRight) << v;
            EXPECT_LE(found.front().XMax, width) << v;
        }
    };
    // The page in a 1280-pixel window (a picture to look at), and printed.
    const std::string page = dir.file("words.html");
    Publish(*p, &TfrmExport::rbHTML, page, false, "Words");
    Output("chromium --headless --no-sandbox --disable-gpu --window-size=1280,600 --screenshot='" + Shots() +
           "report-long-word-html.png' 'file://" + page + "' 2>/dev/null");
    const std::string printed = dir.file("words-html.pdf");
    Output("chromium --headless --no-sandbox --disable-gpu --no-pdf-header-footer --print-to-pdf='" + printed +
           "' 'file://" + page + "' 2>/dev/null");
    check(printed);

    // The workbook: the caption wraps in a column of at most 50 characters.
    const std::string book = dir.file("words.xls");
    Publish(*p, &TfrmExport::rbExcel, book, false, "Words");
    check(LaidOut(book));
    const std::string wrap =
        Output("/usr/bin/python3 -c \"import sys, xlrd\nb = xlrd.open_workbook(sys.argv[1], formatting_info=True)\n"
               "s = b.sheet_by_index(0)\nfor r in range(s.nrows):\n  v = s.cell_value(r, 0)\n  if len(str(v)) > 100: "
               "print(b.xf_list[s.cell_xf_index(r, 0)].alignment.text_wrapped, s.colinfo_map[0].width // 256)\" '" +
               book + "'");
    int wrapped = 0, characters = 0;
    std::istringstream(wrap) >> wrapped >> characters;
    EXPECT_EQ(wrapped, 1) << wrap;
    EXPECT_LE(characters, 50) << wrap;
}

TEST(ReportLimits, AViewWiderThanASheetGoesOnInFurtherSheets) {
    // 300 items across, two sides down.
    std::string facts = "Side,Item,Amount\n";
    for (int k = 1; k <= 300; ++k)
        for (const char* side : {"Left", "Right"})
            facts += std::string(side) + ",Item" + std::to_string(1000 + k) + "," +
                     std::to_string(k * 10 + (side[0] == 'L' ? 1 : 2)) + "\n";
    auto p = CubeProgram("cube Wide\ndimension Side: Side\ndimension Item: Item\nmeasure Amount: sum \"#,##0\"\n"
                         "facts facts.csv\n",
                         facts);
    auto& dm = *p->DisplayManager;
    dm.EmptyCube();
    dm.AddToAxisWithUnion("[Side].[Side].members", axRows, true);
    dm.AddToAxisWithUnion("[Item].[Item].members", axColumns, true);
    dm.AddToAxis("[Measures].[Amount]", axMeasures, true);
    ASSERT_TRUE(p->UI.Informations.empty()) << p->UI.Informations[0];
    ASSERT_EQ(p->Grid()->ColCount(), 301);

    cbtest::TempDir dir;
    const std::string book = dir.file("wide.xls");
    Publish(*p, &TfrmExport::rbExcel, book, false, "Wide");
    // Two sheets, each beginning with the row captions and headed alike;
    // every item once, with its two values.
    std::vector<std::string> sheets;
    std::map<std::string, int> items;
    std::map<std::string, std::set<std::string>> sides, heads;
    std::set<std::string> numbers;
    std::istringstream lines(WorkbookCells(book));
    for (std::string line; std::getline(lines, line);) {
        const auto f = Fields(line);
        ASSERT_EQ(f.size(), f[0] == "sheet" ? 4u : 5u) << line;
        if (f[0] == "sheet") {
            sheets.push_back(f[1]);
            EXPECT_LE(std::stoi(f[3]), 256) << line;
        } else if (f[3] == "1" && f[4].rfind("Item1", 0) == 0) {
            ++items[f[4]];
        } else if (f[3] == "1" && (f[4] == "Item" || f[4] == "Measures")) {
            heads[f[0]].insert(f[2] + " " + f[4]);
        } else if (f[3] == "1" && f[2] == "0" && (f[4] == "Left" || f[4] == "Right")) {
            sides[f[0]].insert(f[4]);
        } else if (f[3] == "2") {
            numbers.insert(f[4]);
        }
    }
    EXPECT_EQ(sheets, (std::vector<std::string>{"Wide", "Wide (2)"}));
    EXPECT_EQ(items.size(), 300u);
    for (const auto& [item, count] : items) EXPECT_EQ(count, 1) << item;
    for (const std::string& sheet : sheets) EXPECT_EQ(sides[sheet].size(), 2u) << sheet;
    // The column dimensions' names head every sheet where they head the first.
    EXPECT_EQ(heads["Wide (2)"], heads["Wide"]);
    EXPECT_EQ(heads["Wide"].size(), 2u);
    for (int k = 1; k <= 300; ++k)
        for (int side : {1, 2}) EXPECT_EQ(numbers.count(std::to_string(k * 10 + side)), 1u) << k;
    LaidOut(book, 1);
}

TEST(ReportLimits, FractionsPastFifteenDigitsShowTheDoublesOwnDigitsInEveryFormat) {
    // Sums a double holds exactly, past 15 significant digits with two
    // decimals (1000000000000000.25, 2^50 + 0.25), and 0.1 + 0.2, which
    // the picture asks fewer digits of.
    const std::string facts = "Case,Amount\nQuarter,999999999999999.75\nQuarter,0.5\nTwo50,1000000000000000\n"
                              "Two50,125899906842624.25\nTenths,0.1\nTenths,0.2\n";
    auto p = CaseView(facts, "#,##0.00");
    const std::map<std::string, std::pair<std::string, std::string>> shown = {
        {"Quarter", {"1,000,000,000,000,000.25", "1000000000000000.25"}},
        {"Two50", {"1,125,899,906,842,624.25", "1125899906842624.25"}},
        {"Tenths", {"0.30", "0.3000000000000000444089209850062616169452667236328125"}},
    };
    CheckEveryFormat(*p, shown, "#,##0.00", "fractions");
}

namespace {

// The report's cells as Chromium lays them out in a window this wide: a line
// each, "left right text", rows in order.
std::vector<std::tuple<int, int, std::string>> CellBoxes(const std::string& page, int width) {
    const std::string folder = std::filesystem::path(page).parent_path().string();
    const std::string measure = folder + "/measure.html";
    cbtest::writeFile(measure, "<html><body style=\"margin:0\"><iframe id=\"f\" src=\"" +
                                   std::filesystem::path(page).filename().string() +
                                   "\" style=\"width:" + std::to_string(width) +
                                   "px;height:800px;border:0\"></iframe><pre id=\"out\"></pre><script>\n"
                                   "document.getElementById('f').onload = function() {\n"
                                   "  const out = [];\n"
                                   "  for (const td of this.contentDocument.querySelectorAll('td')) {\n"
                                   "    const r = td.getBoundingClientRect();\n"
                                   "    out.push(Math.round(r.left) + ' ' + Math.round(r.right) + ' ' + "
                                   "td.textContent.replace(/\\s/g, ''));\n"
                                   "  }\n"
                                   "  document.getElementById('out').textContent = out.join('\\n');\n"
                                   "};\n</script></body></html>\n");
    const std::string dom = Output("chromium --headless --no-sandbox --disable-gpu --allow-file-access-from-files "
                                   "--virtual-time-budget=5000 --dump-dom 'file://" +
                                   measure + "' 2>/dev/null");
    const size_t from = dom.find("<pre id=\"out\">"), to = dom.find("</pre>");
    EXPECT_NE(from, std::string::npos) << dom;
    std::vector<std::tuple<int, int, std::string>> boxes;
    if (from == std::string::npos || to == std::string::npos) return boxes;
    std::istringstream lines(dom.substr(from + 14, to - from - 14));
    for (std::string line; std::getline(lines, line);) {
        std::istringstream in(line);
        int left = 0, right = 0;
        std::string text;
        in >> left >> right;
        std::getline(in >> std::ws, text);
        boxes.emplace_back(left, right, text);
    }
    return boxes;
}

}  // namespace

TEST(ReportLimits, RowCaptionsTogetherTakeHalfTheWindow) {
    // Two row dimensions, a 200-letter word in each, and three measures.
    std::string word;
    while (word.size() < 200) word += "Supercalifragilistic";
    const std::string facts =
        "Name,Place,Amount,Units,Cost\n" + word + "A," + word + "B,1234,56,789\nNorth,South,2345,67,890\n";
    auto p = CubeProgram("cube Words\ndimension Name: Name\ndimension Place: Place\nmeasure Amount: sum \"#,##0\"\n"
                         "measure Units: sum \"#,##0\"\nmeasure Cost: sum \"#,##0\"\nfacts facts.csv\n",
                         facts);
    auto& dm = *p->DisplayManager;
    dm.EmptyCube();
    dm.AddToAxis("[Name].[All].Children", axRows, true);
    dm.AddToAxis("[Place].[All].Children", axRows, true);
    for (const char* m : {"Amount", "Units", "Cost"})
        dm.AddToAxis(std::string("[Measures].[") + m + "]", axMeasures, true);
    ASSERT_TRUE(p->UI.Informations.empty()) << p->UI.Informations[0];
    cbtest::TempDir dir;
    const std::string page = dir.file("words.html");
    Publish(*p, &TfrmExport::rbHTML, page, false, "Words");
    Output("chromium --headless --no-sandbox --disable-gpu --window-size=1280,600 --screenshot='" + Shots() +
           "report-two-long-captions-html.png' 'file://" + page + "' 2>/dev/null");

    // In a window of 1,280 pixels the captions take at most half of it,
    // and every value stands right of them, inside the window.
    const auto boxes = CellBoxes(page, 1280);
    int captionsLeft = 1 << 20, captionsRight = 0;
    std::set<std::string> values;
    for (const auto& [left, right, text] : boxes) {
        if (text.find("Supercalifragilistic") != std::string::npos || text == "North" || text == "South") {
            captionsLeft = std::min(captionsLeft, left);
            captionsRight = std::max(captionsRight, right);
        }
        if (!text.empty() && std::isdigit(static_cast<unsigned char>(text[0]))) {
            values.insert(text);
            EXPECT_LE(right, 1280) << text;
        }
    }
    EXPECT_GT(captionsRight, 0);
    EXPECT_LE(captionsRight - captionsLeft, 640);
    for (const auto& [left, right, text] : boxes)
        if (!text.empty() && std::isdigit(static_cast<unsigned char>(text[0]))) {
            EXPECT_GE(left, captionsRight) << text;
        }
    EXPECT_EQ(values, (std::set<std::string>{"1,234", "56", "789", "2,345", "67", "890"}));
}
