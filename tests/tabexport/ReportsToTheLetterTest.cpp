// The tabular writers to the letter, each file read back by its own
// reader: a PDF keeps every script (pdftotext, qpdf, pdffonts, the page
// drawn by poppler), blanks, integers, line breaks and tabs come out as
// they went in, the grid walk reads every row once, and workbooks that
// xlrd and LibreOffice open with every cell where it was put.
#include "tabexport/pdf/TabExportPDF.h"
#include "tabexport/rtf/TabExportRTF.h"
#include "tabexport/xls/TabExportXLS.h"
#include "tests/tabexport/TabExportTestSupport.h"

#include "grid/ExtStringGrid.h"
#include "platform/rtl/Exception.h"
#include "tests/common/TestSupport.h"

#include <QImage>
#include <QJsonArray>

#include <gtest/gtest.h>

#include <functional>

using namespace cb::tabexport;
using namespace cb::tabexport::test;

namespace {

// Cyrillic, Greek, Japanese and accented Latin, plain text beside them,
// and the scripts that join, reorder or run right to left: Arabic, Hebrew,
// Thai, Devanagari, and Hangul.
const TTable kScripts = {{"Город", "Πόλη", "都市", "Café"},
                         {"Москва", "Αθήνα", "東京", "Zürich Ærø"},
                         {"Санкт-Петербург", "Θεσσαλονίκη", "大阪", "Łódź Ñandú"},
                         {"القاهرة الجديدة", "ירושלים", "กรุงเทพมหานคร", "नई दिल्ली"},
                         {"서울 특별시", "北京", "שלום עולם", "हिन्दी भाषा"}};
const char* const kScriptsTitle = "Отчёт — Αναφορά — 報告 — Résumé";

// A PDF or RTF writer over the grid, its first row the captions.
template <class T>
void Prepare(T& x, cb::grid::TBaseGrid& grid, const std::string& file) {
    x.ExportSource = esStringGrid;
    x.StringGrid = &grid;
    x.CaptionRow = 0;
    x.FileName = file;
}

std::string PdfText(const std::string& file) {
    RunProgram("/usr/bin/qpdf", {"--check", file});
    return RunProgram("/usr/bin/pdftotext", {"-layout", file, "-"});
}

QJsonObject CellAt(const QJsonObject& sheet, int r, int c) {
    for (const auto& v : sheet["cells"].toArray())
        if (v.toObject()["r"].toInt() == r && v.toObject()["c"].toInt() == c) return v.toObject();
    return {};
}

QJsonObject FirstSheet(const std::string& file) {
    return DumpXls(file)["sheets"].toArray()[0].toObject();
}

// LibreOffice lays the workbooks out, all in one run; the text of each.
std::vector<std::string> LaidOut(const std::string& dir, const std::vector<std::string>& books) {
    std::vector<std::string> args = {"-env:UserInstallation=" + cbtest::officeProfile(dir + "lo-profile"),
                                     "--headless",
                                     "--convert-to",
                                     "pdf",
                                     "--outdir",
                                     dir};
    args.insert(args.end(), books.begin(), books.end());
    RunProgram("/usr/bin/soffice", args, 300000);
    std::vector<std::string> texts;
    for (const std::string& book : books)
        texts.push_back(RunProgram("/usr/bin/pdftotext", {"-layout", book.substr(0, book.rfind('.')) + ".pdf", "-"}));
    return texts;
}

}  // namespace

TEST(PdfScripts, EveryScriptReadsBackAndIsDrawn) {
    auto grid = MakeGrid(kScripts, 1);
    const std::string dir = TempDir();
    TTabExportPDF x;
    Prepare(x, *grid, dir + "/scripts.pdf");
    x.Header.Add(kScriptsTitle);
    x.ColumnsWidth.SetText("0=18\n1=14\n2=16\n3=12");
    x.Execute();
    const std::string text = PdfText(x.FileName);
    for (const auto& row : kScripts)
        for (const std::string& cell : row) EXPECT_NE(text.find(cell), std::string::npos) << cell << "\n" << text;
    EXPECT_NE(text.find(kScriptsTitle), std::string::npos) << text;
    // The standard font keeps the Western text; a DejaVu subset with a map
    // back to Unicode carries the rest.
    const std::string fonts = RunProgram("/usr/bin/pdffonts", {x.FileName});
    EXPECT_NE(fonts.find("+DejaVuSans"), std::string::npos) << fonts;
    EXPECT_NE(fonts.find("CID TrueType      Identity-H       yes yes yes"), std::string::npos) << fonts;
    EXPECT_NE(fonts.find("Helvetica"), std::string::npos) << fonts;
    // Thai, Devanagari, Hangul and Han from faces that have their glyphs.
    for (const char* face : {"+Loma", "+LohitDevanagari", "+WenQuanYiMicroHei"})
        EXPECT_NE(fonts.find(face), std::string::npos) << face << "\n" << fonts;

    // Drawn: each Cyrillic and Greek caption puts ink where its cell is,
    // as much as the Latin one of like length.
    RunProgram("/usr/bin/pdftoppm", {"-r", "72", "-png", "-singlefile", x.FileName, dir + "/page"});
    const QImage page(QString::fromStdString(dir + "/page.png"));
    ASSERT_FALSE(page.isNull());
    const std::string bbox = RunProgram("/usr/bin/pdftotext", {"-bbox", x.FileName, "-"});
    auto ink = [&](const std::string& word) {
        const size_t at = bbox.find(">" + word + "<");
        if (at == std::string::npos) return -1;
        const size_t open = bbox.rfind("<word", at);
        double x0 = 0, y0 = 0, x1 = 0, y1 = 0;
        std::sscanf(bbox.c_str() + open, "<word xMin=\"%lf\" yMin=\"%lf\" xMax=\"%lf\" yMax=\"%lf\"", &x0, &y0, &x1,
                    &y1);
        int dark = 0;
        for (int y = int(y0); y < int(y1); ++y)
            for (int xx = int(x0); xx < int(x1); ++xx)
                if (qGray(page.pixel(xx, y)) < 128) ++dark;
        return dark;
    };
    const int latin = ink("Café");
    EXPECT_GT(latin, 10);
    for (const char* word : {"Город", "Πόλη", "Москва", "Αθήνα"}) EXPECT_GT(ink(word), latin / 3) << word;

    // Western text alone keeps the standard fonts only.
    auto western = MakeGrid({{"Café", "Zürich"}, {"Ærø", "Ñandú"}}, 1);
    TTabExportPDF w;
    Prepare(w, *western, dir + "/western.pdf");
    w.Execute();
    EXPECT_EQ(RunProgram("/usr/bin/pdffonts", {w.FileName}).find("DejaVu"), std::string::npos);
    EXPECT_NE(PdfText(w.FileName).find("Zürich"), std::string::npos);
}

TEST(ValuesOnTheWayOut, BlanksStayBlankAndIntegersKeepEveryDigit) {
    // Columns guessed as numbers from their first cell, then a blank.
    const TTable table = {{"Whole", "Float", "Name"},
                          {"9007199254740993", "2.5", "a"},
                          {"", "", "b"},
                          {"9223372036854775807", "1,234.5", "c"},
                          {"-9223372036854775808", "-3", "d"}};
    auto grid = MakeGrid(table, 1);
    const std::string dir = TempDir();
    {
        TTabExportPDF x;
        Prepare(x, *grid, dir + "/values.pdf");
        x.AutoCalcStrType = true;
        x.Execute();
        const std::string text = PdfText(x.FileName);
        for (const char* s :
             {"9,007,199,254,740,993", "9,223,372,036,854,775,807", "-9,223,372,036,854,775,808", "1,234.50", "2.50"})
            EXPECT_NE(text.find(s), std::string::npos) << s << "\n" << text;
        // Row "b": its two number cells stay empty.
        std::string b;
        for (std::istringstream lines(text); std::getline(lines, b);)
            if (b.find(" b") != std::string::npos) break;
        EXPECT_EQ(b.find_first_of("0123456789"), std::string::npos) << b;
    }
    {
        TTabExportRTF x;
        Prepare(x, *grid, dir + "/values.rtf");
        x.AutoCalcStrType = true;
        x.Execute();
        const std::string text = RunProgram("/usr/bin/unrtf", {"--text", x.FileName});
        EXPECT_NE(text.find("9,007,199,254,740,993"), std::string::npos) << text;
    }
    {
        // A workbook's number cell holds a double: such integers stay text, digit for digit.
        TTabExportXLS x;
        x.ExportSource = esStringGrid;
        x.StringGrid = grid.get();
        x.CaptionRow = 0;
        x.AutoCalcStrType = true;
        x.FileName = dir + "/values.xls";
        x.Execute();
        const QJsonObject s = FirstSheet(x.FileName);
        EXPECT_EQ(CellAt(s, 1, 0)["v"].toString(), "9007199254740993");
        EXPECT_EQ(CellAt(s, 3, 0)["v"].toString(), "9223372036854775807");
        EXPECT_EQ(CellAt(s, 2, 0)["t"].toInt(), 6) << "a blank";
        EXPECT_DOUBLE_EQ(CellAt(s, 3, 1)["v"].toDouble(), 1234.5);
    }
    // A number past the 64-bit range in an integer column is an error, never another number.
    TRows huge({ectInteger}, {{"5"}, {"1e30"}});
    TTabExportPDF x;
    x.ExportSource = esCustom;
    x.CustomSource = &huge.Source;
    x.FileName = dir + "/huge.pdf";
    try {
        x.Execute();
        ADD_FAILURE() << "no error";
    } catch (const cb::rtl::Exception& e) {
        EXPECT_NE(std::string(e.what()).find("'1e30' is out of the range of 64-bit integers"), std::string::npos)
            << e.what();
    }
}

TEST(ValuesOnTheWayOut, LineBreaksAndTabsInsideACellStay) {
    auto grid = MakeGrid({{"Region", "Note"}, {"North\nAmerica", "a\tb"}, {"  South\r\n", "\tc d "}}, 1);
    const std::string dir = TempDir();
    TTabExportRTF rtf;
    Prepare(rtf, *grid, dir + "/breaks.rtf");
    rtf.Execute();
    const std::string file = ReadFile(rtf.FileName);
    EXPECT_NE(file.find("North\\line America"), std::string::npos);
    EXPECT_NE(file.find("a\\tab b"), std::string::npos);
    // Only the ends are trimmed (leading blanks indent captions and stay).
    EXPECT_NE(file.find("  South}"), std::string::npos);
    EXPECT_NE(file.find(" c d}"), std::string::npos);
    const std::string text = RunProgram("/usr/bin/unrtf", {"--text", rtf.FileName});
    EXPECT_NE(text.find("North\nAmerica"), std::string::npos) << text;

    TTabExportPDF pdf;
    Prepare(pdf, *grid, dir + "/breaks.pdf");
    pdf.ColumnsWidth.Add("0=20");  // room for both words on one line
    pdf.Execute();
    EXPECT_NE(PdfText(pdf.FileName).find("North America"), std::string::npos);

    TTabExportXLS xls;
    xls.ExportSource = esStringGrid;
    xls.StringGrid = grid.get();
    xls.CaptionRow = 0;
    xls.FileName = dir + "/breaks.xls";
    xls.Execute();
    EXPECT_EQ(CellAt(FirstSheet(xls.FileName), 1, 0)["v"].toString(), "North\nAmerica");
}

TEST(GridWalk, EveryRowOnceWhereTheGridRefusesToMove) {
    struct TCase {
        const char* Name;
        std::function<void(cb::grid::TExtStringGrid&)> Set;
    } cases[] = {
        {"a fixed footer", [](cb::grid::TExtStringGrid& g) { g.SetFixedFooters(1); }},
        {"no move allowed",
         [](cb::grid::TExtStringGrid& g) { g.OnRowChanging = [](auto*, int, int, bool& allow) { allow = false; }; }},
    };
    const std::string dir = TempDir();
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Name);
        cb::grid::TExtStringGrid grid;
        grid.SetColCount(1);
        grid.SetRowCount(5);
        grid.SetFixedRows(1);
        for (int r = 0; r < 5; ++r) grid.SetCells(0, r, r == 0 ? "Caption" : "r" + std::to_string(r));
        c.Set(grid);
        TTabExportPDF x;
        Prepare(x, grid, dir + "/walk.pdf");
        x.Execute();
        std::string rows;
        std::istringstream lines(PdfText(x.FileName));
        for (std::string line; lines >> line;)
            if (line.size() == 2 && line[0] == 'r') rows += line + " ";
        EXPECT_EQ(rows, "r1 r2 r3 r4 ");
    }
}

TEST(WorkbooksEveryReaderOpens, CellsPlacesAndTexts) {
    const std::string dir = TempDir() + "/";
    std::vector<std::string> books;
    auto grid = MakeGrid({{"Name", "Amount"}, {"a", "1"}}, 1);
    auto plain = [&](TTabExportXLS& x, const std::string& name) {
        x.ExportSource = esStringGrid;
        x.StringGrid = grid.get();
        x.CaptionRow = 0;
        x.FileName = dir + name;
        books.push_back(x.FileName);
    };

    // An aggregate over no data rows writes no formula (it would refer to itself).
    TqeCustomSource none;
    none.Columns().Add().ColumnType = ectFloat;
    TTabExportXLS sum;
    plain(sum, "sum.xls");
    sum.ExportSource = esCustom;
    sum.CustomSource = &none;
    auto& total = sum.FieldFormats.Add();
    total.FieldName = "Column0";
    total.Aggregate = aggSum;
    sum.Execute();
    EXPECT_TRUE(DumpXls(sum.FileName)["formulas"].toArray().isEmpty());

    // Boolean cells set from text: true and false words in any case, numbers not 0.
    TTabExportXLS booleans;
    plain(booleans, "booleans.xls");
    const std::pair<const char*, bool> words[] = {{"True", true},   {"TRUE", true}, {"1", true},     {"-2.5", true},
                                                  {"false", false}, {"0", false},   {"maybe", false}};
    for (int i = 0; i < int(std::size(words)); ++i) {
        TxlsCell cell;
        cell.Col = 4;
        cell.Row = i + 3;
        cell.SetCellType(ctBoolean);
        cell.SetValue(std::string(words[i].first));
        booleans.Cells.push_back(cell);
    }
    booleans.Execute();
    const QJsonObject b = FirstSheet(booleans.FileName);
    for (int i = 0; i < int(std::size(words)); ++i) {
        EXPECT_EQ(CellAt(b, i + 2, 3)["t"].toInt(), 4) << words[i].first;
        EXPECT_EQ(CellAt(b, i + 2, 3)["v"].toInt(), words[i].second ? 1 : 0) << words[i].first;
    }

    // A first shared text too long for the rest of the string table's own
    // record starts there all the same; long ones after it are whole too.
    const std::string first(4107, 'x'), second(5000, 'y'), third(9000, 'z');
    TTabExportXLS texts;
    plain(texts, "texts.xls");
    texts.Header.Clear();
    for (const std::string* t : {&first, &second, &third}) texts.Header.Add(*t);
    texts.Execute();
    const QJsonObject t = FirstSheet(texts.FileName);
    EXPECT_EQ(CellAt(t, 0, 0)["v"].toString().toStdString(), first);
    EXPECT_EQ(CellAt(t, 1, 0)["v"].toString().toStdString(), second);
    EXPECT_EQ(CellAt(t, 2, 0)["v"].toString().toStdString(), third);

    // A header line of more pieces than the sheet has columns: the first 256.
    TTabExportXLS pieces;
    plain(pieces, "pieces.xls");
    std::string line;
    for (int k = 0; k < 300; ++k) line += "p" + std::to_string(k) + "\t";
    pieces.Header.Add(line);
    pieces.Execute();
    const QJsonObject p = FirstSheet(pieces.FileName);
    EXPECT_EQ(p["ncols"].toInt(), 256);
    EXPECT_EQ(CellAt(p, 0, 255)["v"].toString(), "p255");

    // LibreOffice opens each of them.
    const auto laid = LaidOut(dir, books);
    EXPECT_NE(laid[0].find("Column0"), std::string::npos) << laid[0];
    EXPECT_NE(laid[1].find("Amount"), std::string::npos) << laid[1];
    EXPECT_NE(laid[2].find("xxxxxxxx"), std::string::npos);
    EXPECT_NE(laid[3].find("p0"), std::string::npos);
}

TEST(WorkbooksEveryReaderOpens, PlacesOutsideTheSheetAreRefused) {
    const std::string dir = TempDir() + "/";
    auto grid = MakeGrid({{"Name"}, {"a"}}, 1);
    struct TCase {
        const char* Name;
        std::function<void(TTabExportXLS&)> Set;
        const char* Message;
    } cases[] = {
        {"cell left of the sheet",
         [](TTabExportXLS& x) {
             TxlsCell c;
             c.Col = -1;
             c.Row = 2;
             x.Cells.push_back(c);
         },
         "has a cell at column -1, row 2; columns and rows are counted from 1"},
        {"cell above the sheet",
         [](TTabExportXLS& x) {
             TxlsCell c;
             c.Col = 1;
             c.Row = -3;
             x.Cells.push_back(c);
         },
         "has a cell at column 1, row -3"},
        {"merged cells above the sheet",
         [](TTabExportXLS& x) {
             x.MergedCells.push_back({1, -2, 2, 3});
         },
         "has merged cells at column 1, row -2"},
        {"merged cells past the last row",
         [](TTabExportXLS& x) {
             x.MergedCells.push_back({1, 2, 2, 70000});
         },
         "needs more than 65,536 rows"},
        {"picture below the last row",
         [](TTabExportXLS& x) {
             auto& picture = x.Pictures().Add();
             QImage image(4, 4, QImage::Format_RGB888);
             image.fill(Qt::blue);
             image.save(QString::fromStdString(TempDir() + "/p.png"), "PNG");
             picture.SetFileName(TempDir() + "/p.png");
             auto& i = x.Images.Add();
             i.PictureName = picture.Name();
             i.Row = 65537;
         },
         "The picture 'Image_0' would stand at column 1, row 65538, outside the sheet"},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Name);
        TTabExportXLS x;
        x.ExportSource = esStringGrid;
        x.StringGrid = grid.get();
        x.FileName = dir + "refused.xls";
        WriteFile(x.FileName, "old");
        c.Set(x);
        try {
            x.Execute();
            ADD_FAILURE() << "no error";
        } catch (const ETabExportError& e) {
            EXPECT_NE(std::string(e.what()).find(c.Message), std::string::npos) << e.what();
        }
        EXPECT_EQ(ReadFile(x.FileName), "old");
    }
}

TEST(WorkbooksEveryReaderOpens, MetafilesAreLeftOutAndEveryPictureFormatIsABackground) {
    const std::string dir = TempDir() + "/";
    // A placeable metafile's header, and a PNG.
    WriteFile(dir + "logo.wmf", std::string("\xD7\xCD\xC6\x9A", 4) + std::string(40, '\0'));
    WriteFile(dir + "logo.emf", std::string("\x01\0\0\0", 4) + std::string(36, '\0') + " EMF" + std::string(40, '\0'));
    QImage image(40, 20, QImage::Format_RGB888);
    image.fill(Qt::green);
    image.save(QString::fromStdString(dir + "back.png"), "PNG");
    auto grid = MakeGrid({{"Name"}, {"a"}}, 1);

    TTabExportXLS x;
    x.ExportSource = esStringGrid;
    x.StringGrid = grid.get();
    x.FileName = dir + "pictures.xls";
    auto& metafile = x.Pictures().Add();
    metafile.SetFileName(dir + "logo.wmf");
    x.Images.Add().PictureName = metafile.Name();
    x.Background.SetFileName(dir + "back.png");
    std::vector<std::string> said;
    x.OnPictureLeftOut = [&](TTabExportXLS&, const std::string& message) { said.push_back(message); };
    x.Execute();
    ASSERT_EQ(said.size(), 1u);
    EXPECT_NE(said[0].find("logo.wmf' is a metafile"), std::string::npos) << said[0];
    QJsonObject d = DumpXls(x.FileName);
    EXPECT_TRUE(d["record_ids"].toArray().contains(0x00E9)) << "the PNG background";
    EXPECT_EQ(CellAt(d["sheets"].toArray()[0].toObject(), 1, 0)["v"].toString(), "a");

    // A metafile background is left out the same way.
    x.Images.Clear();
    x.Pictures().Clear();
    x.Background.SetFileName(dir + "logo.emf");
    said.clear();
    x.Execute();
    ASSERT_EQ(said.size(), 1u);
    EXPECT_NE(said[0].find("logo.emf' is a metafile"), std::string::npos) << said[0];
    EXPECT_FALSE(DumpXls(x.FileName)["record_ids"].toArray().contains(0x00E9));
}
