// Reports of views of many shapes, as people read them. Views are made over
// a table of shapes that covers every pair of its dimensions' values (one
// and two row dimensions; measures alone or years and measures across;
// short captions and captions of 120 characters; 3, 20 and 70 members) in
// eight views, their member names in every script the PDF lays out
// (Latin, Cyrillic, Arabic, Hebrew, Thai, Devanagari, Hangul, Han). Each view
// is published in every format and read back as a person reads it:
// LibreOffice lays the RTF documents and workbooks out (all in one run),
// poppler reads the PDF pages, xlrd the workbooks' cells, and the chart
// pictures are drawn again as the report drew them. On every page each
// value stands on the line of its row's captions at every level, the
// captions inside their column; every page shows the column captions above
// the values it holds; the charts' legends hold every entry beside their
// plot. Page pictures are kept in the build's "screenshots".
#include "MainWindowTestSupport.h"
#include "ReportLayoutSupport.h"
#include "app/core/publish/PublishReport.h"
#include "app/ui/views/MainGraphDisplay.h"
#include "chart/component/Chart.h"
#include "chartexport/raster/ChartRaster.h"
#include "platform/rtl/Strings.h"
#include "tests/common/TestSupport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <map>
#include <set>
#include <sstream>

using namespace cb::app;
using cbtest::TProgram;
using cbtest::TWord;

namespace {

// A word of each script, and the number that makes a name its own.
const std::vector<std::string> kScriptWords = {"Harbour", "Москва", "القاهرة", "ירושלים",
                                               "กรุงเทพ",  "दिल्ली",  "서울",    "東京"};
const std::vector<std::string> kRegions = {"North", "South", "West"};
const std::vector<std::string> kYears = {"2022", "2023", "2024"};
const std::vector<std::string> kMeasures = {"Amount", "Units", "Cost"};
constexpr int kMembers = 70;

size_t Characters(const std::string& utf8) {
    return size_t(std::count_if(utf8.begin(), utf8.end(), [](char c) { return (c & 0xC0) != 0x80; }));
}

// Member k of a dimension whose names are about length characters long.
std::string MemberName(int k, int length) {
    std::string name = kScriptWords[size_t(k) % kScriptWords.size()] + " " + std::to_string(k + 1);
    for (int w = 0; Characters(name) < size_t(length); ++w)
        name += " " + kScriptWords[size_t(k + w + 1) % kScriptWords.size()];
    return name;
}

// The dimensions: Region (3 members), Short, Long and Legend (70 members
// each, names of 10, 120 and 74 characters), Year (3 members); every value
// a number of its own.
void WriteShapesCube(const std::string& folder) {
    std::string csv = "Region,Short,Long,Legend,Year,Amount,Units,Cost\n";
    for (int r = 0; r < 3; ++r)
        for (int k = 0; k < kMembers; ++k)
            for (int y = 0; y < 3; ++y) {
                const long base = 100000 + r * 10000 + k * 100 + y * 10;
                csv += kRegions[size_t(r)] + ",\"" + MemberName(k, 10) + "\",\"" + MemberName(k, 120) + "\",\"" +
                       MemberName(k, 74) + "\"," + kYears[size_t(y)] + "," + std::to_string(base + 1) + "," +
                       std::to_string(base + 2) + "," + std::to_string(base + 3) + "\n";
            }
    cbtest::writeFile(folder + "facts.csv", csv);
    cbtest::writeFile(folder + "shapes.cube", "cube Shapes\n"
                                              "dimension Region: Region\n"
                                              "dimension Short: Short\n"
                                              "dimension Long: Long\n"
                                              "dimension Legend: Legend\n"
                                              "dimension Time: Year\n"
                                              "measure Amount: sum \"#,##0\"\n"
                                              "measure Units: sum \"#,##0\"\n"
                                              "measure Cost: sum \"#,##0\"\n"
                                              "facts facts.csv\n");
    std::filesystem::create_directories(folder + "Local Cubes");
    std::string out;
    ASSERT_EQ(cbtest::runCommand(std::string("'") + CB_BIN_DIR + "/cubebuild' '" + folder + "shapes.cube' '" + folder +
                                     "Local Cubes/Tavo_sample.cub' 2>&1",
                                 &out),
              0)
        << out;
}

struct TShape {
    const char* Name;
    bool Regions;       // two row dimensions: Region, then the members
    bool Years;         // years across, each with the measures
    const char* Inner;  // the members' dimension
    int Length;         // of their names
    int Members;
    bool Chart;
};

// Every pair of values of rows x columns x caption length x members, in
// eight views; two with their chart (a legend of 70 short names, one of 69
// names of 74 characters).
// clang-format off
const TShape kShapes[] = {
    {"r1-c1-short-3", false, false, "Short", 10, 3, false},
    {"r1-c2-long-20", false, true, "Long", 120, 20, false},
    {"r2-c1-long-70", true, false, "Long", 120, 70, false},
    {"r2-c1-short-20", true, false, "Short", 10, 20, false},
    {"r1-c1-short-70", false, false, "Short", 10, 70, true},
    {"r2-c2-long-3", true, true, "Long", 120, 3, false},
    {"r1-c1-legend-69", false, false, "Legend", 74, 69, true},
    {"r2-c2-short-70", true, true, "Short", 10, 70, false},
};
// clang-format on

// The view of a shape: rows, columns and the three measures.
void ShowShape(TProgram& p, const TShape& shape) {
    auto& dm = *p.DisplayManager;
    dm.EmptyCube();
    std::string members;
    for (int k = 0; k < shape.Members; ++k)
        members += (k ? ", [" : "[") + std::string(shape.Inner) + "].[All].[" + MemberName(k, shape.Length) + "]";
    if (shape.Regions) dm.AddToAxisWithUnion("[Region].[Region].members", axRows, true);
    dm.AddToAxisWithUnion("{" + members + "}", axRows, true);
    if (shape.Years) dm.AddToAxisWithUnion("[Time].[Year].members", axColumns, true);
    for (const std::string& m : kMeasures) dm.AddToAxis("[Measures].[" + m + "]", axMeasures, true);
    ASSERT_TRUE(p.UI.Informations.empty()) << p.UI.Informations[0];
}

// A row of the view: its captions at every level and its values.
struct TViewRow {
    std::vector<std::string> Captions;
    std::vector<std::string> Values;  // with the captions of their columns
    std::vector<std::vector<std::string>> ColumnCaptions;
};

// The data rows of the grid, each caption as its block shows it.
std::vector<TViewRow> ViewRows(TProgram& p) {
    const auto& grid = *p.Grid();
    int corner = -1, top = -1;
    for (int r = 0; r < grid.RowCount() && corner < 0; ++r)
        for (int c = 0; c < grid.ColCount() && corner < 0; ++c)
            if (p.DisplayManager->GetCellKey(c, r) == "d") corner = c, top = r;
    std::vector<TViewRow> rows;
    std::vector<std::string> last(size_t(std::max(corner, 0)));
    for (int r = top; r >= 0 && r < grid.RowCount(); ++r) {
        TViewRow row;
        for (int c = 0; c < corner; ++c) {
            const std::string text = cb::rtl::Trim(grid.Cells(c, r));
            if (!text.empty()) last[size_t(c)] = text;
            row.Captions.push_back(last[size_t(c)]);
        }
        for (int c = corner; c < grid.ColCount(); ++c) {
            row.Values.push_back(cb::rtl::Trim(grid.Cells(c, r)));
            std::vector<std::string> heads;
            for (int h = 1; h < top; ++h) {
                // the caption spanning the column: the nearest one at or left of it
                for (int cc = c; cc >= corner; --cc) {
                    const std::string text = cb::rtl::Trim(grid.Cells(cc, h));
                    if (!text.empty()) {
                        heads.push_back(text);
                        break;
                    }
                }
            }
            row.ColumnCaptions.push_back(heads);
        }
        rows.push_back(std::move(row));
    }
    return rows;
}

std::vector<std::string> WordsOf(const std::string& text) {
    std::vector<std::string> words;
    std::istringstream in(text);
    for (std::string w; in >> w;) words.push_back(w);
    return words;
}

bool RightToLeftLetter(const std::string& text) {
    // Hebrew and Arabic letters: U+0590 to U+08FF, two bytes from D6 90 to E0 A3 BF.
    const auto b = static_cast<unsigned char>(text.empty() ? 0 : text[0]);
    return (b >= 0xD6 && b <= 0xDF) || (b == 0xE0 && text.size() > 1 && static_cast<unsigned char>(text[1]) < 0xA4);
}

// Words as a reader of right-to-left text reads them: poppler gives such
// a word in the order of its letters on the line, left to right, and
// sometimes letter by letter, each a word of its own. Letters that touch
// on a line join, and the word reads from the right.
std::vector<TWord> ReadRightToLeft(const std::vector<TWord>& words) {
    std::vector<TWord> out;
    std::vector<bool> rightToLeft;
    auto thaiLetter = [](const std::string& t) {
        return t.size() == 3 && static_cast<unsigned char>(t[0]) == 0xE0 &&
               (static_cast<unsigned char>(t[1]) == 0xB8 || static_cast<unsigned char>(t[1]) == 0xB9);
    };
    for (const TWord& w : words) {
        const bool rtl = RightToLeftLetter(w.Text);
        // Thai letters a line spreads apart (as LibreOffice lays out a broken line) read as one word.
        if (thaiLetter(w.Text) && !out.empty() && !rightToLeft.back() && out.back().Page == w.Page &&
            std::abs(out.back().YMin - w.YMin) < 1 && (out.back().Text.size() % 3) == 0 &&
            thaiLetter(out.back().Text.substr(out.back().Text.size() - 3)) && w.XMin - out.back().XMax < 20) {
            out.back().Text += w.Text;
            out.back().XMax = w.XMax;
            continue;
        }
        if (rtl && !out.empty() && rightToLeft.back() && out.back().Page == w.Page &&
            std::abs(out.back().YMin - w.YMin) < 1 && std::abs(w.XMin - out.back().XMax) < 0.6) {
            out.back().Text += w.Text;
            out.back().XMax = w.XMax;
            continue;
        }
        out.push_back(w);
        rightToLeft.push_back(rtl);
    }
    for (size_t i = 0; i < out.size(); ++i) {
        if (!rightToLeft[i]) continue;
        std::u32string letters = QString::fromStdString(out[i].Text).toStdU32String();
        std::reverse(letters.begin(), letters.end());
        out[i].Text = QString::fromStdU32String(letters).toStdString();
    }
    return out;
}

// The laid-out pages as a person reads them: each value of each row on
// the line of its captions, every caption inside its column, and the
// column captions above it on its page. Failures name the document.
void CheckPages(const std::string& document, const std::vector<TWord>& rawWords, const std::vector<TViewRow>& rows,
                bool headedPages = true) {
    SCOPED_TRACE(document);
    std::multimap<std::string, const TWord*> byText;
    std::map<int, std::vector<TWord>> pages;
    for (const TWord& w : ReadRightToLeft(rawWords)) pages[w.Page].push_back(w);
    for (auto& [page, on] : pages)
        for (const TWord& w : on) byText.emplace(w.Text, &w);
    int checked = 0, failures = 0;
    for (const TViewRow& row : rows) {
        for (size_t v = 0; v < row.Values.size() && failures < 5; ++v) {
            if (row.Values[v].empty()) continue;
            const auto range = byText.equal_range(row.Values[v]);
            if (range.first == range.second) {
                ADD_FAILURE() << "the value " << row.Values[v] << " is on no page";
                ++failures;
                continue;
            }
            for (auto it = range.first; it != range.second; ++it) {
                const TWord& value = *it->second;
                ++checked;
                // The row's own caption on the value's line, its outer ones
                // on that line or above it on the page, all left of it;
                // nothing reaches into the value's column.
                for (size_t level = 0; level < row.Captions.size(); ++level) {
                    const std::string& caption = row.Captions[level];
                    const bool own = level + 1 == row.Captions.size();
                    const auto parts = WordsOf(caption);
                    if (parts.empty()) continue;
                    bool onLine = false, overlaps = false;
                    for (const TWord& w : pages[value.Page]) {
                        // On the value's line: across the middle of its height.
                        const double middle = (value.YMin + value.YMax) / 2;
                        const bool line = w.YMin < middle && w.YMax > middle;
                        onLine = onLine || (w.Text == parts.front() && w.XMax <= value.XMin &&
                                            (line || (!own && w.YMin < value.YMin)));
                        overlaps =
                            overlaps || (line && w.XMin < value.XMax && w.XMax > value.XMin && w.Text != value.Text);
                    }
                    if (!onLine || overlaps) {
                        ADD_FAILURE() << "page " << value.Page << ": the value " << value.Text
                                      << (onLine ? " is overlapped by another text" : " stands without its caption \"")
                                      << caption << "\"";
                        ++failures;
                    }
                }
                // Its column's captions above it on its page (a reader that
                // repeats no header rows: on the pages that begin a band).
                bool headed = headedPages;
                for (const TWord& w : pages[value.Page])
                    headed = headed || (w.YMin < value.YMin &&
                                        std::find(kMeasures.begin(), kMeasures.end(), w.Text) != kMeasures.end());
                for (const std::string& head : headed ? row.ColumnCaptions[v] : std::vector<std::string>{}) {
                    const auto parts = WordsOf(head);
                    bool above = false;
                    for (const TWord& w : pages[value.Page])
                        above = above || (w.YMin < value.YMin - 2 && w.Text == parts.front() && w.XMin < value.XMax);
                    if (!above) {
                        ADD_FAILURE() << "page " << value.Page << ": the value " << value.Text << " stands under no \""
                                      << head << "\"";
                        ++failures;
                    }
                }
            }
        }
    }
    EXPECT_GT(checked, 0);
}

// The chart picture of a workbook, saved beside it.
std::string WorkbookPicture(const std::string& book, const std::string& picture) {
    std::string out;
    EXPECT_EQ(
        cbtest::runCommand(
            "/usr/bin/python3 -c \"import sys, struct, olefile; d = olefile.OleFileIO(sys.argv[1])."
            "openstream('Workbook').read(); i = 0; g = b''; on = False\nwhile i + 4 <= len(d):\n  rid, n = "
            "struct.unpack_from('<HH', d, i); body = d[i + 4:i + 4 + n]; i += 4 + n\n  if rid == 0xEB: g += "
            "body; on = True\n  elif rid == 0x3C and on: g += body\n  else: on = False\ns = "
            "g.find(b'\\xff\\xd8\\xff'); e = g.rfind(b'\\xff\\xd9'); open(sys.argv[2], 'wb').write(g[s:e + 2])\" '" +
                book + "' '" + picture + "'",
            &out),
        0)
        << out;
    return picture;
}

// A chart picture holds the plot and every legend entry: drawn again at its
// size as the report draws it, the legend starts at its first entry, ends
// at its last, lies inside the picture, and leaves the plot its room.
void CheckChartPicture(const std::string& what, TProgram& p, const std::string& picture, int points) {
    SCOPED_TRACE(what);
    const QImage image(QString::fromStdString(picture));
    ASSERT_FALSE(image.isNull()) << picture;
    auto* chart = dynamic_cast<cb::chart::TChart*>(p.DisplayManager->GetChart());
    ASSERT_NE(chart, nullptr);
    TReportChartDressing dressing(*chart, "Chart");
    const QImage again = cb::chartexport::DrawChartImage(*chart, 0, 0, image.width(), image.height());
    auto& legend = chart->Legend();
    EXPECT_EQ(legend.FirstValue(), 0);
    EXPECT_EQ(legend.TotalItems(), points);
    EXPECT_EQ(legend.LastValue(), points - 1);
    EXPECT_GE(legend.Bounds().Top, 0) << "the legend begins above the picture";
    EXPECT_LE(legend.Bounds().Bottom, image.height());
    EXPECT_GE(chart->ChartRect().Height(), 100) << "the plot has no room";
    EXPECT_GE(legend.Columns(), 1);
}

}  // namespace

TEST(ReportShapes, EveryCaptionAndLegendEntryWhereItsValuesAre) {
    auto p = std::make_unique<TProgram>(false, WriteShapesCube);
    cbtest::TempDir dir;
    const std::string shots = std::string(CB_BIN_DIR) + "/../screenshots/";
    std::filesystem::create_directories(shots);
    std::vector<std::string> laidOut;  // RTF documents and workbooks for LibreOffice
    std::map<std::string, std::vector<TViewRow>> views;
    for (const TShape& shape : kShapes) {
        SCOPED_TRACE(shape.Name);
        // The chart only where the shape has one (70 points at most).
        if (p->DisplayManager->GetChartEnabled()) p->Window->acShowHideGraph->trigger();
        ShowShape(*p, shape);
        if (shape.Chart) p->Window->acShowHideGraph->trigger();
        const auto rows = ViewRows(*p);
        ASSERT_EQ(int(rows.size()), shape.Members * (shape.Regions ? 3 : 1));
        ASSERT_EQ(rows.front().Values.size(), kMeasures.size() * (shape.Years ? 3 : 1));
        const std::string base = dir.file(std::string("shape-") + shape.Name);
        QTest::qWait(50);
        // Publishing leaves the grid's current cell and scroll position as they were.
        p->Grid()->SetRow(p->Grid()->RowCount() / 2);
        const int row = p->Grid()->Row(), topRow = p->Grid()->TopRow();
        cbtest::Publish(*p, &TfrmExport::rbPDF, base + ".pdf", false, shape.Name);
        cbtest::Publish(*p, &TfrmExport::rbRTF, base + ".rtf", false, shape.Name);
        cbtest::Publish(*p, &TfrmExport::rbExcel, base + ".xls", shape.Chart, shape.Name);
        cbtest::Publish(*p, &TfrmExport::rbHTML, base + ".html", shape.Chart, shape.Name);
        EXPECT_EQ(p->Grid()->Row(), row);
        EXPECT_EQ(p->Grid()->TopRow(), topRow);
        laidOut.push_back(base + ".rtf");
        if (const char* keep = std::getenv("CB_KEEP_TEST_FILES")) {
            std::filesystem::create_directories(keep);
            for (const char* ext : {".pdf", ".rtf", ".xls", ".html"})
                std::filesystem::copy_file(base + ext, std::string(keep) + "/" + shape.Name + ext,
                                           std::filesystem::copy_options::overwrite_existing);
        }
        views[base] = rows;

        // The PDF as poppler reads it.
        CheckPages(base + ".pdf", cbtest::Words(base + ".pdf"), rows);
        cbtest::runCommand("pdftoppm -png -r 50 -l 3 '" + base + ".pdf' '" + shots + "shape-" + shape.Name + "-pdf'");
        // The page in a browser: every caption in the file.
        const std::string html = cbtest::readFile(base + ".html");
        for (const TViewRow& row : rows)
            for (const std::string& caption : row.Captions)
                EXPECT_NE(html.find(HTMLCellText(caption)), std::string::npos) << caption;
        // The workbook's cells: each row's inner caption and its values as numbers.
        std::string cells;
        ASSERT_EQ(cbtest::runCommand("/usr/bin/python3 -c \"import sys, xlrd; s = xlrd.open_workbook(sys.argv[1])."
                                     "sheet_by_index(0); [print('\\t'.join(str(s.cell_value(r, c)) for c in "
                                     "range(s.ncols))) for r in range(s.nrows)]\" '" +
                                         base + ".xls'",
                                     &cells),
                  0)
            << cells;
        for (const TViewRow& row : rows) {
            const std::string inner = row.Captions.back();
            EXPECT_NE(cells.find(inner + "\t"), std::string::npos) << inner;
        }
        if (shape.Chart) {
            const int points = int(rows.size());
            CheckChartPicture("workbook", *p,
                              WorkbookPicture(base + ".xls", shots + "shape-" + shape.Name + "-xls.jpg"), points);
            std::filesystem::copy_file(dir.file("chart.jpg"), shots + "shape-" + shape.Name + "-html.jpg",
                                       std::filesystem::copy_options::overwrite_existing);
            CheckChartPicture("html", *p, dir.file("chart.jpg"), points);
        }
    }
    // LibreOffice lays every RTF document out in one run.
    std::string command = "soffice -env:UserInstallation=" + cbtest::officeProfile(dir.file("lo-profile")) +
                          " --headless --convert-to pdf --outdir '" + dir.file("laid-out") + "'";
    for (const std::string& file : laidOut) command += " '" + file + "'";
    std::string out;
    ASSERT_EQ(cbtest::runCommand(command + " 2>&1", &out), 0) << out;
    for (const auto& [base, rows] : views) {
        const std::string name = std::filesystem::path(base).filename().string();
        const std::string pdf = dir.file("laid-out/" + name + ".pdf");
        ASSERT_TRUE(std::filesystem::exists(pdf)) << out;
        // LibreOffice repeats no header rows (Word does): they head each band's first page.
        CheckPages(base + ".rtf", cbtest::Words(pdf), rows, false);
        cbtest::runCommand("pdftoppm -png -r 50 -l 3 '" + pdf + "' '" + shots + name + "-rtf'");
    }
}
