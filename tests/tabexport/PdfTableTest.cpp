// The PDF table export and its page options, read back by qpdf, pdfinfo,
// pdffonts, pdftotext and pdftoppm.
#include "tabexport/pdf/TabExportPDF.h"
#include "tests/tabexport/TabExportTestSupport.h"

#include "platform/rtl/Streams.h"

#include <gtest/gtest.h>

#include <clocale>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <map>
#include <regex>
#include <sstream>
#include <unistd.h>

using namespace cb::tabexport;
using namespace cb::tabexport::test;

namespace {

const char* kTitle = "Q1 (draft \\ caf\xC3\xA9";

// A caption row and Rows data rows of Cols columns ("r<row>c<col>").
TTable Numbered(int rows, int cols) {
    TTable t(size_t(rows) + 1);
    for (int c = 0; c < cols; ++c) t[0].push_back("Head" + std::to_string(c));
    for (int r = 1; r <= rows; ++r)
        for (int c = 0; c < cols; ++c) t[size_t(r)].push_back("r" + std::to_string(r) + "c" + std::to_string(c));
    return t;
}

// The application's page: landscape Letter, header font 12, wide columns.
void ApplicationPage(TTabExportPDF& x) {
    auto& p = x.Options.PageOptions;
    p.SetFormat(pfUser);
    p.SetWidth(8.5);
    p.SetHeight(11);
    p.SetOrientation(poLandscape);
    p.SetMarginLeft(0.78);
    p.SetMarginRight(0.78);
    p.SetMarginTop(1.17);
    p.SetMarginBottom(0.57);
    x.Options.HeaderFont.FontSize = 12;
    x.Options.ColSpacing = 5;
    x.Options.GridLineWidth = 2;
}

void Prepare(TTabExportPDF& x, cb::grid::TBaseGrid& grid) {
    x.ExportSource = esStringGrid;
    x.StringGrid = &grid;
    x.CaptionRow = 0;
    x.ColumnsWidth.Add("0=10");
}

int Count(const std::string& text, const std::string& what) {
    int n = 0;
    for (size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + 1)) ++n;
    return n;
}

std::string Export(TTabExportPDF& x) {
    cb::rtl::TStringStream out;
    x.ExportToStream(out);
    return out.DataString();
}

// One pixel of a page rendered at 72 dpi (PPM), top-left origin.
struct TPage {
    int Width = 0, Height = 0;
    std::string Pixels;
    unsigned Rgb(int x, int y) const {
        size_t at = (size_t(y) * size_t(Width) + size_t(x)) * 3;
        return unsigned(uint8_t(Pixels[at])) << 16 | unsigned(uint8_t(Pixels[at + 1])) << 8 | uint8_t(Pixels[at + 2]);
    }
};

TPage Render(const std::string& file, int page) {
    std::string ppm =
        RunProgram("/usr/bin/pdftoppm", {"-r", "72", "-f", std::to_string(page), "-l", std::to_string(page), file});
    TPage p;
    std::smatch m;
    EXPECT_TRUE(std::regex_search(ppm, m, std::regex(R"(^P6\s+(\d+)\s+(\d+)\s+255\s)")));
    p.Width = std::stoi(m[1]);
    p.Height = std::stoi(m[2]);
    p.Pixels = ppm.substr(size_t(m.length(0)));
    EXPECT_EQ(p.Pixels.size(), size_t(p.Width) * size_t(p.Height) * 3);
    return p;
}

}  // namespace

TEST(PdfPageOptions, FormatsUnitsAndOrientation) {
    TTabExportPDFPageOptions p;
    EXPECT_EQ(p.Format(), pfA4);
    auto box = p.GetPrintBox();
    EXPECT_EQ((std::vector<int>{box.Left, box.Bottom, box.Right, box.Top}), (std::vector<int>{84, 56, 552, 784}));

    TTabExportPDF x;
    ApplicationPage(x);
    const auto& a = x.Options.PageOptions;
    EXPECT_EQ(a.WidthPoints(), 792);
    EXPECT_EQ(a.HeightPoints(), 612);
    box = a.GetPrintBox();
    EXPECT_EQ((std::vector<int>{box.Left, box.Bottom, box.Right, box.Top}), (std::vector<int>{56, 41, 735, 527}));

    struct TCase {
        TTabExportUnits Units;
        double Set, Read;
        int Points;
    };
    for (const TCase& c :
         {TCase{unMillimeter, 210, 210, 595}, TCase{unInch, 8.27, 8.26, 595}, TCase{unDot, 300.7, 300, 300}}) {
        TTabExportPDFPageOptions q;
        q.Units = c.Units;
        q.SetWidth(c.Set);
        EXPECT_EQ(q.Format(), pfUser);
        EXPECT_EQ(q.WidthPoints(), c.Points);
        EXPECT_DOUBLE_EQ(q.Width(), c.Read);
    }
    // a format sets its portrait size whatever the orientation; turning
    // swaps the size and turns the margins
    TTabExportPDFPageOptions q;
    q.SetOrientation(poLandscape);
    q.SetFormat(pfLegal);
    EXPECT_EQ(q.WidthPoints(), 612);
    box = q.GetPrintBox();
    EXPECT_EQ((std::vector<int>{box.Left, box.Bottom, box.Right, box.Top}),
              (std::vector<int>{56, 42, 611 - 56, 1007 - 84}));
    q.SetOrientation(poPortrait);
    box = q.GetPrintBox();
    EXPECT_EQ((std::vector<int>{box.Left, box.Bottom, box.Right, box.Top}),
              (std::vector<int>{84, 56, 1007 - 42, 611 - 56}));
}

TEST(PdfTable, SixtyRowsSpreadOverPagesWithTheCaptionOnEach) {
    auto grid = MakeGrid(Numbered(60, 4), 1);
    TTabExportPDF x;
    Prepare(x, *grid);
    ApplicationPage(x);
    x.Header.Add(kTitle);
    x.Header.Add("Sales (by region");
    x.Footer.Add("Total) \\ end");
    std::string dir = TempDir();
    x.FileName = dir + "/table.pdf";
    x.Execute();
    std::string pdf = ReadFile(x.FileName);

    RunProgram("/usr/bin/qpdf", {"--check", x.FileName});
    std::string info = RunProgram("/usr/bin/pdfinfo", {x.FileName});
    // 21 rows below the header, 23 on the next page, 16 on the last
    EXPECT_TRUE(std::regex_search(info, std::regex(R"(Pages:\s+3\n)"))) << info;
    EXPECT_TRUE(std::regex_search(info, std::regex(R"(Page size:\s+792 x 612 pts)"))) << info;
    std::string fonts = RunProgram("/usr/bin/pdffonts", {x.FileName});
    EXPECT_NE(fonts.find("Helvetica"), std::string::npos) << fonts;

    // the header lines at 509 and 491, the table from 485
    EXPECT_NE(pdf.find("56 509 Td (Q1 \\(draft \\\\ caf\xE9) Tj"), std::string::npos);
    EXPECT_NE(pdf.find("56 491 Td (Sales \\(by region) Tj"), std::string::npos);
    EXPECT_NE(pdf.find("56.0 485.0 m"), std::string::npos);

    std::string text = RunProgram("/usr/bin/pdftotext", {"-layout", x.FileName, "-"});
    EXPECT_NE(text.find(kTitle), std::string::npos) << text;
    EXPECT_NE(text.find("Total) \\ end"), std::string::npos) << text;
    EXPECT_EQ(Count(text, "Head0"), 3) << "the caption row on every page";
    std::regex rowLine(R"(r(\d+)c0\s+r\1c1\s+r\1c2\s+r\1c3)");
    int expected = 1;
    for (auto it = std::sregex_iterator(text.begin(), text.end(), rowLine); it != std::sregex_iterator(); ++it)
        EXPECT_EQ(std::stoi((*it)[1]), expected++);
    EXPECT_EQ(expected, 61);
    // page breaks fall after rows 21 and 44
    std::vector<std::string> pages;
    for (size_t at = 0, next; at < text.size(); at = next + 1) {
        next = text.find('\f', at);
        if (next == std::string::npos) next = text.size();
        pages.push_back(text.substr(at, next - at));
    }
    ASSERT_GE(pages.size(), 3u);
    EXPECT_NE(pages[0].find("r21c3"), std::string::npos);
    EXPECT_EQ(pages[0].find("r22c0"), std::string::npos);
    EXPECT_NE(pages[1].find("r44c3"), std::string::npos);
    EXPECT_NE(pages[2].find("r60c3"), std::string::npos);
}

TEST(PdfTable, WideTableContinuesItsColumnsOnFurtherPages) {
    const int cols = 14;
    auto grid = MakeGrid(Numbered(50, cols), 1);
    TTabExportPDF x;
    Prepare(x, *grid);
    for (int c = 0; c < cols; ++c) x.ColumnsWidth.Add(std::to_string(c) + "=12");
    x.Header.Add("Wide");
    std::string file = TempDir() + "/wide.pdf";
    x.FileName = file;
    x.Execute();
    RunProgram("/usr/bin/qpdf", {"--check", file});
    ASSERT_GT(x.Bands().size(), 1u);
    std::string text = RunProgram("/usr/bin/pdftotext", {"-layout", file, "-"});
    for (int c = 0; c < cols; ++c) {
        EXPECT_NE(text.find("Head" + std::to_string(c)), std::string::npos) << c;
        EXPECT_NE(text.find("r50c" + std::to_string(c)), std::string::npos) << c;
    }
    // every column lies inside the page
    const int right = x.Options.PageOptions.GetPrintBox().Right;
    std::string pdf = ReadFile(file);
    const std::regex placed(R"(\r(\d+) -?\d+ Td)");
    for (auto it = std::sregex_iterator(pdf.begin(), pdf.end(), placed); it != std::sregex_iterator(); ++it)
        EXPECT_LT(std::stoi((*it)[1]), right);
    std::string info = RunProgram("/usr/bin/pdfinfo", {file});
    std::smatch m;
    ASSERT_TRUE(std::regex_search(info, m, std::regex(R"(Pages:\s+(\d+))")));
    EXPECT_EQ(std::stoi(m[1]), int(x.Bands().size()) * 2) << "50 rows take two pages per band";
}

// A table wider and longer than a page whose first column and first two
// records are its captions (as a pivot grid's row captions and header
// rows): each band begins with that column and each page with those records.
TEST(PdfTable, RepeatedColumnsAndRecordsHeadEveryBandAndPage) {
    const int cols = 14;
    auto grid = MakeGrid(Numbered(60, cols), 1);
    TTabExportPDF x;
    Prepare(x, *grid);
    ApplicationPage(x);
    x.AllowCaptions = false;
    for (int c = 0; c < cols; ++c) x.ColumnsWidth.Add(std::to_string(c) + "=14");
    x.Options.RepeatedColumns = 1;
    x.Options.RepeatedRecords = 2;
    const std::string file = TempDir() + "/repeated.pdf";
    x.FileName = file;
    x.Execute();
    RunProgram("/usr/bin/qpdf", {"--check", file});
    ASSERT_GT(x.Bands().size(), 2u);
    for (const auto& band : x.Bands()) {
        ASSERT_GT(band.size(), 1u);
        EXPECT_EQ(band.front(), 0);
    }
    const std::string info = RunProgram("/usr/bin/pdfinfo", {file});
    std::smatch m;
    ASSERT_TRUE(std::regex_search(info, m, std::regex(R"(Pages:\s+(\d+))")));
    const int pages = std::stoi(m[1]);
    ASSERT_EQ(pages, int(x.Bands().size()) * 3) << "60 rows take three pages per band";
    for (int page = 1; page <= pages; ++page) {
        SCOPED_TRACE(page);
        const std::string text = RunProgram(
            "/usr/bin/pdftotext", {"-layout", "-f", std::to_string(page), "-l", std::to_string(page), file, "-"});
        // The first two records lead the page, the first column leads each line.
        std::istringstream lines(text);
        std::vector<std::string> rows;
        for (std::string line; std::getline(lines, line);)
            if (line.find_first_not_of(" \f") != std::string::npos) rows.push_back(line);
        ASSERT_GE(rows.size(), 3u);
        EXPECT_EQ(rows[0].substr(rows[0].find_first_not_of(" \f"), 5), "r1c0 ");
        EXPECT_EQ(rows[1].substr(rows[1].find_first_not_of(" \f"), 5), "r2c0 ");
        EXPECT_EQ(Count(text, "r1c0 "), 1);
        for (const std::string& row : rows) EXPECT_EQ(row.substr(row.find_first_not_of(" \f"), 1), "r") << row;
    }
}

// A table of several bands reads its records again for each band after
// the first: every band shows the records the export loop wrote (past the
// skip, within the count, without those the row event dropped, from where
// a source not sent to its first record stood), each record's events fire
// once, and each cell's parameters are asked for once where it prints: a
// repeated column's cells in every band (but those of the records that
// head every page, kept whole).
TEST(PdfTable, EveryBandShowsTheRecordsTheLoopWrote) {
    const int rows = 40, cols = 14;
    struct TCase {
        const char* Name;
        std::function<void(TTabExportPDF&, TRows&)> Set;
        std::function<bool(int row)> Shown;  // source rows from 1
    } cases[] = {
        {"skip and count", [](TTabExportPDF& x, TRows&) { x.SkipRecCount = 3, x.ExportRecCount = 30; },
         [](int r) { return r > 3 && r <= 33; }},
        {"rows dropped",
         [](TTabExportPDF& x, TRows&) {
             x.OnBeforeExportRow = [](TTabExport& s, TTabExportRow&, bool& accept) {
                 accept = s.RecordCounter() % 3 != 1;
             };
         },
         [](int r) { return (r - 1) % 3 != 1; }},
        {"from the source's own record",
         [](TTabExportPDF& x, TRows& source) {
             x.GoToFirstRecord = false;
             source.Source.First();
             for (int i = 0; i < 5; ++i) source.Source.Next();
         },
         [](int r) { return r > 5; }},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Name);
        std::vector<std::vector<std::string>> data;
        for (int r = 1; r <= rows; ++r) {
            data.emplace_back();
            for (int col = 0; col < cols; ++col)
                data.back().push_back("r" + std::to_string(r) + "c" + std::to_string(col));
        }
        TRows source(std::vector<TTabExportColType>(cols, ectString), data);
        TTabExportPDF x;
        x.ExportSource = esCustom;
        x.CustomSource = &source.Source;
        ApplicationPage(x);
        for (int col = 0; col < cols; ++col) x.ColumnsWidth.Add("Column" + std::to_string(col) + "=14");
        x.Options.RepeatedColumns = 1;
        x.Options.RepeatedRecords = 1;
        std::map<std::pair<std::string, int>, int> params;  // (cell text, column) -> calls
        x.OnGetCellParams = [&](TTabExportPDF&, int, int colNo, const std::string& value, TTabExportColAlign&,
                                cb::gfx::TFont&, cb::gfx::TColor&) {
            ++params[{value, colNo}];
        };
        int exported = 0;
        x.OnExportedRecord = [&](TTabExport&, int) { ++exported; };
        c.Set(x, source);
        const std::string file = TempDir() + "/bands.pdf";
        x.FileName = file;
        x.Execute();
        ASSERT_GT(x.Bands().size(), 2u);
        std::map<std::string, int> words;
        std::istringstream text(RunProgram("/usr/bin/pdftotext", {"-layout", file, "-"}));
        for (std::string word; text >> word;) ++words[word];
        int shown = 0, firstShown = 0;
        for (int r = 1; r <= rows; ++r) {
            if (c.Shown(r)) firstShown = firstShown ? firstShown : r;
            shown += c.Shown(r);
        }
        EXPECT_EQ(exported, shown);
        for (int r = 1; r <= rows; ++r)
            for (int col = 0; col < cols; ++col) {
                const std::string cell = "r" + std::to_string(r) + "c" + std::to_string(col);
                // The first record heads every page, the first column every band.
                const int on = words[cell];
                if (!c.Shown(r))
                    EXPECT_EQ(on, 0) << cell;
                else if (r != firstShown && col != 0)
                    EXPECT_EQ(on, 1) << cell;
                else
                    EXPECT_GE(on, 1) << cell;
                const int asked = !c.Shown(r) ? 0 : col == 0 && r != firstShown ? int(x.Bands().size()) : 1;
                EXPECT_EQ((params[{cell, col}]), asked) << cell;
            }
    }
}

TEST(PdfTable, ShadedCellsAndGridLinesOnThePage) {
    auto grid = MakeGrid(Numbered(3, 2), 1);
    TTabExportPDF x;
    Prepare(x, *grid);
    ApplicationPage(x);
    x.ColumnsWidth.Add("1=10");
    x.OnGetCellParams = [](TTabExportPDF&, int recNo, int colNo, const std::string&, TTabExportColAlign& align,
                           cb::gfx::TFont& font, cb::gfx::TColor& background) {
        if (colNo == 0) {
            background = 0xCCCCCC;
            align = ecaLeft;
        } else {
            align = ecaRight;
            if (recNo == 1) font.SetColor(cb::gfx::clNone);  // no own colour: the data font's
        }
    };
    std::string file = TempDir() + "/shade.pdf";
    x.FileName = file;
    x.Execute();
    std::string pdf = ReadFile(file);
    RunProgram("/usr/bin/qpdf", {"--check", file});
    // the fill before the text, the text colour again after it
    EXPECT_NE(pdf.find("0.80 0.80 0.80 rg\r56.0"), std::string::npos);
    EXPECT_NE(pdf.find(" re f\r0.00 0.00 0.00 rg\rBT"), std::string::npos);

    TPage page = Render(file, 1);
    ASSERT_EQ(page.Width, 792);
    // caption from y 527 to 507 (top 85..105), first data row 507..487 (105..125)
    const int col0 = 56, col1 = 56 + PDFCharsWidth(10, 15);
    EXPECT_EQ(page.Rgb(col0 + 4, 612 - 490), 0xCCCCCCu) << "shaded first column";
    EXPECT_EQ(page.Rgb(col1 + 20, 612 - 490), 0xFFFFFFu) << "no fill in the second";
    unsigned line = page.Rgb(col0 + 20, 612 - 507);
    EXPECT_LT(line & 0xFF, 0x80u) << "a black grid line below the caption";
    unsigned vertical = page.Rgb(col1, 612 - 515);
    EXPECT_LT(vertical & 0xFF, 0x80u) << "a column line at " << col1 << ": " << std::hex << vertical;
    std::string text = RunProgram("/usr/bin/pdftotext", {"-layout", file, "-"});
    EXPECT_NE(text.find("r1c1"), std::string::npos);
}

TEST(PdfTable, SameBytesUnderACommaDecimalLocale) {
    auto grid = MakeGrid(Numbered(5, 3), 1);
    auto run = [&] {
        TTabExportPDF x;
        Prepare(x, *grid);
        x.Options.RowSpacing = 1.5;
        x.Options.GridLineWidth = 3;
        x.OnGetCellParams = [](TTabExportPDF&, int, int, const std::string&, TTabExportColAlign&, cb::gfx::TFont&,
                               cb::gfx::TColor& background) { background = 0x336699; };
        return Export(x);
    };
    std::string plain = run();
    // a comma-decimal locale, built for the test
    std::string dir = TempDir();
    const std::string command = "localedef -i de_DE -f UTF-8 '" + dir + "/de_DE.UTF-8' >/dev/null 2>&1";
    ASSERT_EQ(std::system(command.c_str()), 0) << "localedef (libc-bin, locales) is needed";
    ASSERT_EQ(setenv("LOCPATH", dir.c_str(), 1), 0);
    ASSERT_NE(std::setlocale(LC_NUMERIC, "de_DE.UTF-8"), nullptr);
    ASSERT_EQ(std::strtod("1.5", nullptr), 1.0);  // the locale is in force
    std::string comma = run();
    std::setlocale(LC_NUMERIC, "C");
    EXPECT_EQ(plain, comma);
    EXPECT_NE(plain.find("3.0 w"), std::string::npos);
    EXPECT_EQ(plain.find(','), std::string::npos);
}

TEST(PdfTable, EmptyTableDrawsNoLines) {
    auto grid = MakeGrid(Numbered(2, 2), 1);
    TTabExportPDF x;
    Prepare(x, *grid);
    x.AllowCaptions = false;
    x.OnBeforeExportRow = [](TTabExport&, TTabExportRow&, bool& accept) { accept = false; };
    std::string pdf = Export(x);
    EXPECT_EQ(pdf.find(" l \r"), std::string::npos) << pdf.substr(0, 400);
    std::string file = TempDir() + "/empty.pdf";
    WriteFile(file, pdf);
    RunProgram("/usr/bin/qpdf", {"--check", file});
}

// Header lines over a table without rows or captions leave no column
// line stubs below them.
TEST(PdfTable, EmptyTableUnderHeaderLinesDrawsNoLines) {
    auto grid = MakeGrid(Numbered(2, 2), 1);
    TTabExportPDF x;
    Prepare(x, *grid);
    x.AllowCaptions = false;
    x.Options.GridLineWidth = 2;
    x.Header.Add("Title");
    x.Footer.Add("End");
    x.OnBeforeExportRow = [](TTabExport&, TTabExportRow&, bool& accept) { accept = false; };
    const std::string pdf = Export(x);
    EXPECT_EQ(pdf.find(" l \r"), std::string::npos) << pdf.substr(0, 600);
    const std::string file = TempDir() + "/titled.pdf";
    WriteFile(file, pdf);
    const std::string text = RunProgram("/usr/bin/pdftotext", {"-layout", file, "-"});
    EXPECT_NE(text.find("Title"), std::string::npos) << text;
    EXPECT_NE(text.find("End"), std::string::npos) << text;
}

TEST(PdfTable, FileNameWithoutFolderIsWrittenInTheWorkingFolder) {
    auto grid = MakeGrid(Numbered(3, 2), 1);
    std::string dir = TempDir();
    char* old = getcwd(nullptr, 0);
    ASSERT_EQ(chdir(dir.c_str()), 0);
    TTabExportPDF x;
    Prepare(x, *grid);
    x.FileName = "plain.pdf";
    x.Execute();
    ASSERT_EQ(chdir(old), 0);
    free(old);
    RunProgram("/usr/bin/qpdf", {"--check", dir + "/plain.pdf"});
}

// A pivot-like table: a caption column of blocks (its caption only on a
// block's first record, as the grid shows it) wider than half the page,
// two header records, and more columns than a page holds. Every band keeps
// the caption column, narrowed and its text wrapped inside it; every page
// shows the caption of the block it begins inside; no text crosses into
// its neighbour's column.
TEST(PdfTable, WideBlockCaptionsStayOnEveryBandAndPage) {
    const int cols = 12, blocks = 3, perBlock = 30;
    const std::string wide(110, 'w');
    TTable t;
    t.push_back({"Head"});
    for (int c = 1; c < cols; ++c) t[0].push_back("Head" + std::to_string(c));
    t.push_back({"Names"});
    for (int c = 1; c < cols; ++c) t[1].push_back("h" + std::to_string(c));
    for (int b = 0; b < blocks; ++b)
        for (int r = 0; r < perBlock; ++r) {
            std::vector<std::string> row = {r == 0 ? "Block" + std::to_string(b) + " " + wide : ""};
            for (int c = 1; c < cols; ++c)
                row.push_back("b" + std::to_string(b) + "r" + std::to_string(r) + "c" + std::to_string(c));
            t.push_back(row);
        }
    auto grid = MakeGrid(t, 0);
    TTabExportPDF x;
    Prepare(x, *grid);
    ApplicationPage(x);
    x.AllowCaptions = false;
    x.ColumnsWidth.Clear();
    x.ColumnsWidth.Add("0=" + std::to_string(wide.size() + 8));
    for (int c = 1; c < cols; ++c) x.ColumnsWidth.Add(std::to_string(c) + "=12");
    x.Options.RepeatedColumns = 1;
    x.Options.RepeatedRecords = 2;
    x.OnGetRowCaption = [&](TTabExportFormatText&, int recNo, int colNo, std::string& text) {
        for (int r = recNo; r >= 0 && text.empty(); --r) text = grid->Cells(colNo, r);
    };
    x.FileName = TempDir() + "/blocks.pdf";
    x.Execute();
    RunProgram("/usr/bin/qpdf", {"--check", x.FileName});
    ASSERT_GT(x.Bands().size(), 1u);
    for (const auto& band : x.Bands()) EXPECT_EQ(band.front(), 0);
    const std::string info = RunProgram("/usr/bin/pdfinfo", {x.FileName});
    std::smatch m;
    ASSERT_TRUE(std::regex_search(info, m, std::regex(R"(Pages:\s+(\d+))")));
    for (int page = 1; page <= std::stoi(m[1]); ++page) {
        SCOPED_TRACE(page);
        const std::string text = RunProgram(
            "/usr/bin/pdftotext", {"-layout", "-f", std::to_string(page), "-l", std::to_string(page), x.FileName, "-"});
        // The first value row of the page names its block, at the left, apart from the values.
        const size_t value = text.find(" b");
        ASSERT_NE(value, std::string::npos) << text;
        const std::string block = "Block" + text.substr(value + 2, 1);
        const size_t caption = text.find(block);
        ASSERT_NE(caption, std::string::npos) << text;
        EXPECT_LE(caption, value) << text;
        // The caption column wraps: no line of it reaches past half the page.
        std::istringstream lines(text);
        for (std::string line; std::getline(lines, line);) {
            const size_t run = line.find("wwwww");
            if (run == std::string::npos) continue;
            const size_t next = line.find_first_not_of('w', run);
            EXPECT_TRUE(next == std::string::npos || line[next] == ' ') << line;
        }
    }
}

// One row of three columns without captions on the default page, whose
// print box begins at x 84 and ends at y 784: the row is 20 points high with
// its texts 15 points below its top line; a column of 10 characters is as
// wide as 15 average characters with an inset of 2.5; the three alignments
// place their texts from those.
TEST(PdfTable, RowAndColumnGeometry) {
    auto grid = MakeGrid({{"ab", "cd", "ef"}}, 0);
    TTabExportPDF x;
    x.ExportSource = esStringGrid;
    x.StringGrid = grid.get();
    x.AllowCaptions = false;
    x.Options.DataFont.FontSize = 10;
    x.Options.RowSpacing = 1;
    x.Options.ColSpacing = 5;
    x.ColumnsWidth.SetText("0=10\n1=10\n2=10");
    x.ColumnsAlign.SetText("0=left\n1=center\n2=right");
    const std::string pdf = Export(x);
    const int col = PDFCharsWidth(10, 15), pad = PDFCharsWidth(10, 2.5), right = 84 + 3 * col;
    const int w = PDFTextWidth("cd", 10), w2 = PDFTextWidth("ef", 10);
    auto line = [](int x1, double y1, int x2, double y2) {
        auto n = [](double v) {
            char b[32];
            std::snprintf(b, sizeof b, "%.1f", v);
            return std::string(b);
        };
        return n(x1) + " " + n(y1) + " m \r" + n(x2) + " " + n(y2) + " l";
    };
    for (const std::string& expected : {
             line(84, 784, right, 784),                                                             // top line
             std::to_string(84 + pad) + " 769 Td (ab) Tj",                                          // left, 15 below it
             std::to_string(84 + col + pad + (PDFCharsWidth(10, 10) - w) / 2) + " 769 Td (cd) Tj",  // centred
             std::to_string(right - pad - w2) + " 769 Td (ef) Tj",                                  // right
             line(84, 764, right, 764),                                                             // 20 below the top
             line(84, 784.5, 84, 763.5),
             line(84 + col, 784.5, 84 + col, 763.5),  // column lines
             line(right, 784.5, right, 763.5),
         })
        EXPECT_NE(pdf.find(expected), std::string::npos) << expected;
}
