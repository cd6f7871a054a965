// Every setting of a workbook at the ends of its type and range, set
// through the exporter (its one implicit sheet) and through a sheet item:
// each workbook is either written so that olefile, xlrd and LibreOffice
// read it (the value held to what a sheet has), or refused with a message
// that names what and where, and the old file stays.
#include "TabExportTestSupport.h"

#include "platform/rtl/IniFile.h"
#include "tabexport/xls/TabExportXLS.h"
#include "tests/common/TestSupport.h"

#include <QImage>
#include <QJsonArray>

#include <gtest/gtest.h>

#include <cfloat>
#include <climits>
#include <cmath>
#include <functional>
#include <limits>

using namespace cb::tabexport;
using namespace cb::tabexport::test;

namespace {

// Neither value is finite; the cases use them as cell numbers and row heights, and each case
// states what the written workbook must read back for them.
constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();
constexpr double kInf = std::numeric_limits<double>::infinity();

// One setting at one value: how it is set, then either the message that
// refuses it or what a reader sees of the written workbook.
struct TDoorCase {
    // Name is the SCOPED_TRACE label and, prefixed by the table name, the label LibreOffice
    // failures are reported under.
    std::string Name;
    // Set runs after RunCases has given the exporter its grid, caption row and file name, and
    // before Execute, so it may override any of them.
    std::function<void(TTabExportXLS&)> Set;
    // Empty means the case must be written; otherwise this text must occur in the thrown
    // ETabExportError's message, and the old file content must survive.
    std::string Refused;
    // Runs only for written workbooks, on that file's object from xls_books.py, after the common
    // checks in RunCases have passed.
    std::function<void(const QJsonObject& book)> Check;
    // Laid out by LibreOffice too (a setting through both doors once).
    bool LayOut = true;
};

using TCases = std::vector<TDoorCase>;

// The sheet the cases write: captions, then two rows.
std::unique_ptr<cb::grid::TBaseGrid>& Grid() {
    // Built once and shared by every case of every test in this file; exporters and sheet items
    // only hold a raw pointer to it.
    static auto grid = MakeGrid({{"Name", "Amount"}, {"a", "1"}, {"b", "2"}}, 1);
    // Returned by reference so the static owner keeps the grid alive for as long as exporters
    // point at it.
    return grid;
}

// The one sheet item of an exporter, over the same grid.
TxlsSheet& Item(TTabExportXLS& x) {
    // Adds the item only on the first call, so a case that calls Item several times (the
    // DefRowHeight cases set a height and then place a picture) works on one sheet item.
    if (x.Sheets().Count() == 0) {
        TxlsSheet& s = x.Sheets().Add();
        s.ExportSource = esStringGrid;
        s.StringGrid = Grid().get();
        s.CaptionRow = 0;
    }
    return x.Sheets().Items(0);
}

// A sheet setting through both doors: the exporter and a sheet item.
template <class F>
void Both(TCases& cases, const std::string& name, F set, const std::string& refused = {},
          std::function<void(const QJsonObject&)> check = {}) {
    // The exporter door is not queued for LibreOffice (LayOut false), so each setting is laid out
    // once, through its sheet door.
    cases.push_back({name + " (exporter)", [set](TTabExportXLS& x) { set(x); }, refused, check, false});
    // Item adds the sheet item inside Set, so the setting lands on the item and not on the
    // exporter; LayOut keeps its default of true.
    cases.push_back({name + " (sheet)", [set](TTabExportXLS& x) { set(Item(x)); }, refused, check});
}

QJsonObject Sheet(const QJsonObject& book) {
    // RunCases expects exactly one sheet in every book, so only the first is read.
    return book["sheets"].toArray()[0].toObject();
}

QJsonObject Cell(const QJsonObject& book, int r, int c) {
    // Linear search over the reader's cell list; r and c are the reader's 0-based row and column.
    for (const auto& v : Sheet(book)["cells"].toArray())
        if (v.toObject()["r"].toInt() == r && v.toObject()["c"].toInt() == c) return v.toObject();
    // An empty object when no cell is there, so a check on an absent cell fails on its value
    // instead of failing to run.
    return {};
}

std::string PngFile() {
    // The immediately invoked lambda runs once per process, so every Picture call shares one 100
    // by 50 file in the temp directory.
    static const std::string file = [] {
        const std::string f = TempDir() + "/p.png";
        QImage image(100, 50, QImage::Format_RGB888);
        image.fill(Qt::darkCyan);
        image.save(QString::fromStdString(f), "PNG");
        return f;
    }();
    return file;
}

// A picture on the sheet, placed with its corner at col, row.
template <class T>
void Picture(TTabExportXLS& x, T& target, int col, int row, int zoom = 100) {
    // The picture is registered on the exporter and placed separately through target's Images, the
    // two linked only by name; target may be the exporter itself or a sheet item.
    auto& p = x.Pictures().Add();
    p.SetFileName(PngFile());
    auto& image = target.Images.Add();
    image.PictureName = p.Name();
    image.Col = col;
    image.Row = row;
    image.Zoom = zoom;
}

// The workbooks written by the tables, laid out together by LibreOffice
// once they are all written (its start is the slow part).
struct TLaidOut {
    // Ends with "/" so file names can be appended directly, and stripped again in
    // TearDownTestSuite.
    std::string Dir;
    std::vector<std::pair<std::string, std::string>> Books;  // case, file
};
// Static so every table in the suite adds to one list, which TearDownTestSuite converts in a
// single LibreOffice run.
TLaidOut& ToLayOut() {
    static TLaidOut books{TempDir() + "/", {}};
    return books;
}

// Writes every case and reads the written ones back in one run of the
// readers.
void RunCases(const std::string& what, const TCases& cases) {
    // All tables write into one temp directory; the table name in each file name keeps their files
    // apart.
    const std::string dir = ToLayOut().Dir;
    std::vector<std::pair<const TDoorCase*, std::string>> written;
    int n = 0;
    for (const TDoorCase& c : cases) {
        SCOPED_TRACE(what + ": " + c.Name);
        TTabExportXLS x;
        x.ExportSource = esStringGrid;
        x.StringGrid = Grid().get();
        x.CaptionRow = 0;
        // n counts refused cases too, so names such as layout-0.xls, layout-1.xls stay unique
        // within a table.
        x.FileName = dir + what + "-" + std::to_string(n++) + ".xls";
        // The file exists before the export so that a refusal can be checked to leave exactly
        // "old" behind.
        WriteFile(x.FileName, "old");
        c.Set(x);
        try {
            x.Execute();
            // A case expected to be refused but written is still read back below, so its workbook
            // gets checked as well.
            if (!c.Refused.empty()) ADD_FAILURE() << "written, not refused";
            written.emplace_back(&c, x.FileName);
        } catch (const ETabExportError& e) {
            if (c.Refused.empty())
                ADD_FAILURE() << "refused: " << e.what();
            else
                EXPECT_NE(std::string(e.what()).find(c.Refused), std::string::npos) << e.what();
            EXPECT_EQ(ReadFile(x.FileName), "old");
        }
    }
    // With no written book there is nothing to read, and starting Python is skipped.
    if (written.empty()) return;
    // One Python run reads all written files; its output is a JSON object keyed by each file path
    // exactly as passed here.
    std::vector<std::string> args{CB_SOURCE_DIR "/tests/tabexport/xls_books.py"};
    for (const auto& w : written) args.push_back(w.second);
    const QJsonObject books =
        QJsonDocument::fromJson(QByteArray::fromStdString(RunProgram("/usr/bin/python3", args))).object();
    for (const auto& [c, file] : written) {
        SCOPED_TRACE(what + ": " + c->Name);
        const QJsonObject book = books[QString::fromStdString(file)].toObject();
        // ASSERT returns from RunCases, so a book the readers could not open stops the remaining
        // checks, and no book of this table is queued for layout.
        ASSERT_FALSE(book.contains("error")) << book["error"].toString().toStdString();
        EXPECT_TRUE(book["whole"].toBool());
        // The reported longest value is held to 8224, the largest record body BIFF8 allows.
        EXPECT_LE(book["longest"].toInt(), 8224);
        EXPECT_EQ(book["sheets"].toArray().size(), 1);
        if (c->Check) c->Check(book);
    }
    // Reached only when every book passed; only cases with LayOut set are queued.
    for (const auto& [c, file] : written)
        if (c->LayOut) ToLayOut().Books.emplace_back(what + ": " + c->Name, file);
}

}  // namespace

class XlsValueRanges : public ::testing::Test {
protected:
    // LibreOffice opens each workbook and lays out its cells.
    static void TearDownTestSuite() {
        const TLaidOut& books = ToLayOut();
        // Nothing to convert when no table queued a book.
        if (books.Books.empty()) return;
        // The user installation is placed in the temp directory, and every PDF is written to
        // laid/.
        std::vector<std::string> lo = {"-env:UserInstallation=" + cbtest::officeProfile(books.Dir + "lo-profile"),
                                       "--headless",
                                       "--convert-to",
                                       "pdf",
                                       "--outdir",
                                       books.Dir + "laid/"};
        // All books go to one conversion, since starting LibreOffice is the slow part.
        for (const auto& b : books.Books) lo.push_back(b.second);
        RunProgram("/usr/bin/soffice", lo, 600000);
        for (const auto& [name, file] : books.Books) {
            // Strips the directory and the 4-character ".xls": Dir + "layout-3.xls" gives
            // "layout-3", whose PDF is laid/layout-3.pdf.
            const std::string base = file.substr(books.Dir.size(), file.size() - books.Dir.size() - 4);
            // Each book's laid-out text must contain the caption "Amount", so a book that converts
            // to an empty page still fails.
            EXPECT_NE(
                RunProgram("/usr/bin/pdftotext", {"-layout", books.Dir + "laid/" + base + ".pdf", "-"}).find("Amount"),
                std::string::npos)
                << name;
        }
    }
};

TEST_F(XlsValueRanges, SheetLayout) {
    TCases cases;
    // Checks that the first data value "a" sits in reader row 1 at the given column, directly
    // under the captions in row 0, so no rows were added above the data.
    auto dataAt = [](int col) {
        return [col](const QJsonObject& b) { EXPECT_EQ(Cell(b, 1, col)["v"].toString(), "a"); };
    };
    Both(
        cases, "StartDataCol 0", [](auto& t) { t.StartDataCol = 0; }, {}, dataAt(0));
    // Two columns from the 255th: the sheet's last two.
    Both(
        cases, "StartDataCol 254", [](auto& t) { t.StartDataCol = 254; }, {},
        [](const QJsonObject& b) {
            EXPECT_EQ(Cell(b, 1, 254)["v"].toString(), "a");
            EXPECT_EQ(Cell(b, 1, 255)["v"].toString(), "1");
        });
    // 255 plus the grid's two columns needs 257, one past the 256 a sheet has.
    Both(
        cases, "StartDataCol 255", [](auto& t) { t.StartDataCol = 255; }, "needs 257 columns");
    // Messages count columns from 1, so StartDataCol 256 is named column 257.
    Both(
        cases, "StartDataCol 256", [](auto& t) { t.StartDataCol = 256; },
        "starts its data in column 257; an XLS sheet has columns 1 to 256");
    Both(
        cases, "StartDataCol -1", [](auto& t) { t.StartDataCol = -1; }, "starts its data in column 0;");
    // The message names the setting plus one: INT_MIN gives -2,147,483,647.
    Both(
        cases, "StartDataCol INT_MIN", [](auto& t) { t.StartDataCol = INT_MIN; }, "column -2,147,483,647;");
    // INT_MAX plus one is 2,147,483,648, past int's range, so the expected text needs that sum
    // formed in a wider type.
    Both(
        cases, "StartDataCol INT_MAX", [](auto& t) { t.StartDataCol = INT_MAX; }, "column 2,147,483,648;");
    // Header rows: the lines there are, or as many rows as asked.
    Both(
        cases, "HeaderRows -1", [](auto& t) { t.HeaderRows = -1; }, {}, dataAt(0));
    // 65,533 header rows, the caption row and two data rows fill 65,536 rows exactly.
    Both(
        cases, "HeaderRows 65533", [](auto& t) { t.HeaderRows = 65533; }, {},
        [](const QJsonObject& b) { EXPECT_EQ(Sheet(b)["nrows"].toInt(), 65536); });
    // One more header row needs 65,537.
    Both(
        cases, "HeaderRows 65534", [](auto& t) { t.HeaderRows = 65534; }, "needs 65,537 rows");
    // INT_MAX plus the caption and two data rows is 2,147,483,650, which the message spells out in
    // full.
    Both(
        cases, "HeaderRows INT_MAX", [](auto& t) { t.HeaderRows = INT_MAX; }, "needs 2,147,483,650 rows");
    Both(
        cases, "FooterRows INT_MAX", [](auto& t) { t.FooterRows = INT_MAX; }, "needs 2,147,483,650 rows");
    // A negative footer count leaves the data at row 1, like a negative header count.
    Both(
        cases, "FooterRows INT_MIN", [](auto& t) { t.FooterRows = INT_MIN; }, {}, dataAt(0));
    // Records skipped and counted: none below 0, at most what there is.
    Both(
        cases, "SkipRecCount INT_MIN", [](auto& t) { t.SkipRecCount = INT_MIN; }, {}, dataAt(0));
    // Skipping more records than exist leaves only the caption row.
    Both(
        cases, "SkipRecCount INT_MAX", [](auto& t) { t.SkipRecCount = INT_MAX; }, {},
        [](const QJsonObject& b) { EXPECT_EQ(Sheet(b)["nrows"].toInt(), 1); });
    // A negative count, like one past the end, exports both records: the caption plus two rows
    // make 3.
    Both(
        cases, "ExportRecCount INT_MIN", [](auto& t) { t.ExportRecCount = INT_MIN; }, {},
        [](const QJsonObject& b) { EXPECT_EQ(Sheet(b)["nrows"].toInt(), 3); });
    Both(
        cases, "ExportRecCount INT_MAX", [](auto& t) { t.ExportRecCount = INT_MAX; }, {},
        [](const QJsonObject& b) { EXPECT_EQ(Sheet(b)["nrows"].toInt(), 3); });
    // Column widths in characters: 0 to 255.
    Both(
        cases, "ColumnsWidth at the ends", [](auto& t) { t.ColumnsWidth.SetText("0=2147483647\n1=-2147483648"); }, {},
        [](const QJsonObject& b) {
            // Widths set past both ends of int read back as 65535 for column 0 and 293 for column
            // 1.
            const QJsonObject widths = Sheet(b)["colwidths"].toObject();
            EXPECT_EQ(widths["0"].toInt(), 65535);
            EXPECT_EQ(widths["1"].toInt(), 293);
        });
    // Columns laid out for a page of any width.
    for (int v : {INT_MIN, -1, 0, INT_MAX}) {
        // Each value goes in once as PrintWidth and once as RepeatedColumns, with AutoCalcColWidth
        // on; with no Refused and no Check, each case must only be written and read back whole.
        Both(cases, "PrintWidth " + std::to_string(v), [v](auto& t) {
            t.AutoCalcColWidth = true;
            t.Options.PrintWidth = v;
            t.Options.RepeatedColumns = 1;
        });
        Both(cases, "RepeatedColumns " + std::to_string(v), [v](auto& t) {
            t.AutoCalcColWidth = true;
            t.Options.PrintWidth = 300;
            t.Options.RepeatedColumns = v;
        });
    }
    // A sheet item's default row height (points) and column width
    // (characters), with a picture placed by them.
    struct THeight {
        // Points is the setting and Twips what the reader must see; a twip is a twentieth of a
        // point, so 12.75 points is 255.
        double Points;
        int Twips;
    };
    // Traced: 409.5 points is 8190 twips, the top; 12.79 gives 255.8 and reads 255; 0.099 gives
    // 1.98 and reads 1; zero, negatives and -inf read 1; +inf and 1e300 read 8190; NaN reads 255.
    for (const THeight& h : {THeight{kNaN, 255},
                             {kInf, 8190},
                             {-kInf, 1},
                             {-1, 1},
                             {0, 1},
                             {409.5, 8190},
                             {1e300, 8190},
                             {12.75, 255},
                             {12.79, 255},
                             {0.099, 1}})
        cases.push_back({"DefRowHeight " + std::to_string(h.Points),
                         [h](TTabExportXLS& x) {
                             // Item is called twice but returns the same sheet item, so the height
                             // and the picture land on one sheet.
                             Item(x).DefRowHeight = h.Points;
                             Picture(x, Item(x), 3, 4);
                         },
                         {},
                         [h](const QJsonObject& b) { EXPECT_EQ(Sheet(b)["rowheight"].toInt(), h.Twips); }});
    // Widths hold to 0..255: INT_MIN, -1 and 0 read 0; 256 and INT_MAX read 255.
    for (auto [width, held] : {std::pair{INT_MIN, 0}, {-1, 0}, {0, 0}, {255, 255}, {256, 255}, {INT_MAX, 255}})
        cases.push_back({"DefColWidth " + std::to_string(width),
                         [width](TTabExportXLS& x) {
                             Item(x).DefColWidth = width;
                             Picture(x, Item(x), 3, 4);
                         },
                         {},
                         [held](const QJsonObject& b) { EXPECT_EQ(Sheet(b)["defcolwidth"].toInt(), held); }});
    // Header rows of a source whose length is known only at its end.
    cases.push_back({"HeaderRows INT_MAX over a custom source",
                     [](TTabExportXLS& x) {
                         // Static so the source outlives this lambda: RunCases calls Execute after
                         // Set returns, while CustomSource still points at it.
                         static TRows rows({ectString}, {{"Name"}});
                         x.ExportSource = esCustom;
                         x.CustomSource = &rows.Source;
                         x.HeaderRows = INT_MAX;
                     },
                     "needs more than 65,536 rows",
                     {}});
    // Settings read from an option store go through the same holds.
    cases.push_back({"stored StartDataCol",
                     [](TTabExportXLS& x) {
                         // An in-memory store; LoadOptions reads the "XLS" section from it.
                         cb::rtl::TMemIniFile ini("");
                         // 1000 is the 0-based setting, so the message names column 1,001.
                         ini.WriteInteger("XLS", "StartDataCol", 1000);
                         x.LoadOptions(ini);
                     },
                     "starts its data in column 1,001",
                     {}});
    cases.push_back({"stored HeaderRows",
                     [](TTabExportXLS& x) {
                         cb::rtl::TMemIniFile ini("");
                         ini.WriteInteger("XLS", "HeaderRows", INT_MAX);
                         x.LoadOptions(ini);
                     },
                     "needs 2,147,483,650 rows",
                     {}});
    RunCases("layout", cases);
}

TEST_F(XlsValueRanges, ExplicitCells) {
    TCases cases;
    // Adds one explicit cell through both doors; columns and rows count from 1, as the last cell
    // at 256 and 65536 shows.
    auto cell = [&](const std::string& name, int col, int row, std::function<void(TxlsCell&)> value,
                    const std::string& refused = {}, std::function<void(const QJsonObject&)> check = {}) {
        Both(
            cases, name,
            [=](auto& t) {
                // A fresh cell on every run of Set, so the exporter case and the sheet case each
                // push their own.
                TxlsCell c;
                c.Col = col;
                c.Row = row;
                value(c);
                t.Cells.push_back(c);
            },
            refused, check);
    };
    auto number = [](double v) {
        return [v](TxlsCell& c) {
            c.SetCellType(ctNumeric);
            c.SetValue(v);
        };
    };
    auto text = [](std::string s) { return [s](TxlsCell& c) { c.SetValue(s); }; };
    // The cell set at column 5, row 6 reads back at the reader's 0-based row 5, column 4; xlrd's
    // type 2 is a number and 5 an error, and only numbers have their value compared.
    auto type = [](int t, double v = 0) {
        return [t, v](const QJsonObject& b) {
            EXPECT_EQ(Cell(b, 5, 4)["t"].toInt(), t);
            if (t == 2) {
                EXPECT_EQ(Cell(b, 5, 4)["v"].toDouble(), v);
            }
        };
    };
    // Places: the sheet's last cell, and past its ends.
    cell("last cell", 256, 65536, text("corner"), {},
         [](const QJsonObject& b) { EXPECT_EQ(Sheet(b)["nrows"].toInt(), 65536); });
    // 257 is one column past the sheet; INT_MAX draws the same message.
    cell("column 257", 257, 1, text("x"), "needs more than 256 columns");
    cell("row 65537", 1, 65537, text("x"), "needs more than 65,536 rows");
    cell("column INT_MAX", INT_MAX, 1, text("x"), "needs more than 256 columns");
    cell("row INT_MAX", 1, INT_MAX, text("x"), "needs more than 65,536 rows");
    // Left of the sheet the message names the place as given, without thousands separators.
    cell("column INT_MIN", INT_MIN, 1, text("x"), "has a cell at column -2147483648, row 1");
    cell("row -1", 1, -1, text("x"), "has a cell at column 1, row -1");
    // Numbers: what is not finite is the spreadsheet's #NUM! (error 0x24).
    cell("NaN", 5, 6, number(kNaN), {}, type(5));
    cell("+inf", 5, 6, number(kInf), {}, type(5));
    cell("-inf", 5, 6, number(-kInf), {}, type(5));
    // The extremes of double and the smallest denormal, 5e-324, must read back unchanged as
    // numbers.
    cell("largest", 5, 6, number(DBL_MAX), {}, type(2, DBL_MAX));
    cell("smallest", 5, 6, number(-DBL_MAX), {}, type(2, -DBL_MAX));
    cell("denormal", 5, 6, number(5e-324), {}, type(2, 5e-324));
    cell(
        "date NaN", 5, 6,
        [](TxlsCell& c) {
            // A date whose value is NaN must read back as the same error as a NaN number.
            c.SetCellType(ctDateTime);
            c.SetValue(kNaN);
        },
        {}, type(5));
    // Texts: a cell holds 65,535 characters.
    cell("text of 65,535", 5, 6, text(std::string(65535, 'x')), {},
         [](const QJsonObject& b) { EXPECT_EQ(Cell(b, 5, 4)["len"].toInt(), 65535); });
    // One character past the 65,535 a cell holds.
    cell("text of 65,536", 5, 6, text(std::string(65536, 'x')), "A cell text of 65536 characters");
    cell(
        "format of 255", 5, 6,
        [](TxlsCell& c) {
            c.SetCellType(ctNumeric);
            // "0.00" and 251 blanks make a format of exactly 255 characters, the longest accepted.
            c.NumericFormat = "0.00" + std::string(251, ' ');
            c.SetValue(2.5);
        },
        {}, type(2, 2.5));
    cell(
        "format of 256", 5, 6,
        [](TxlsCell& c) {
            c.SetCellType(ctNumeric);
            // 252 blanks make 256; no value is set, and the refusal is expected from the format's
            // length alone.
            c.NumericFormat = "0.00" + std::string(252, ' ');
        },
        "is longer than 255 characters");
    RunCases("cells", cases);
}

TEST_F(XlsValueRanges, CellStyles) {
    // The Amount column's field format, one property at one value.
    TCases cases;
    // Each style case adds a field format for the Amount column and checks the reader's row 1,
    // column 1, the first Amount value.
    auto style = [&](const std::string& name, std::function<void(TxlsFormat&)> set,
                     std::function<void(const QJsonObject&)> check) {
        Both(
            cases, name,
            [set](auto& t) {
                auto& f = t.FieldFormats.Add();
                f.FieldName = "1";
                set(f);
            },
            {}, [check](const QJsonObject& b) { check(Cell(b, 1, 1)); });
    };
    // Builds a check comparing one integer property of that cell, naming the key on failure.
    auto is = [](const char* key, int v) {
        return [key, v](const QJsonObject& c) { EXPECT_EQ(c[key].toInt(), v) << key; };
    };
    // Enumerations at the top of what their type holds, past their last
    // value (a value the type cannot hold cannot be set).
    for (auto [size, twips] : {std::pair{INT_MIN, 20}, {-1, 20}, {0, 20}, {409, 8180}, {410, 8180}, {INT_MAX, 8180}})
        style(
            "font size " + std::to_string(size), [size](TxlsFormat& f) { f.Font.Size = size; }, is("height", twips));
    // Font sizes hold to 1..409 points, read as 20..8180 twips (409 × 20); charsets hold to
    // 0..255, so -1 reads 0, while 256 and INT_MAX read 255.
    for (auto [set, read] : {std::pair{-1, 0}, {256, 255}, {INT_MAX, 255}})
        style(
            "charset " + std::to_string(set), [set](TxlsFormat& f) { f.Font.Charset = set; }, is("charset", read));
    style(
        "colour past the palette", [](TxlsFormat& f) { f.Font.Color = TxlsColor(63); }, is("colour", 8));
    style(
        "script past subscript", [](TxlsFormat& f) { f.Font.Script = TxlsFontScript(3); }, is("escapement", 2));
    style(
        "underline past the last", [](TxlsFormat& f) { f.Font.Underline = TxlsFontUnderline(7); },
        is("underline", 0x22));
    // A 300-character name reads back as its first 31 characters.
    style(
        "font name of 300", [](TxlsFormat& f) { f.Font.Name = std::string(300, 'F'); },
        [](const QJsonObject& c) { EXPECT_EQ(c["fontname"].toString(), QString(31, 'F')); });
    // An empty name is written as "arial".
    style(
        "font name empty", [](TxlsFormat& f) { f.Font.Name.clear(); },
        [](const QJsonObject& c) { EXPECT_EQ(c["fontname"].toString(), "arial"); });
    style(
        "border past the last", [](TxlsFormat& f) { f.Borders.Left.Style = TxlsBorderStyle(15); }, is("left", 13));
    style(
        "pattern past the last", [](TxlsFormat& f) { f.Fill.Pattern = TxlsPattern(31); }, is("pattern", 18));
    style(
        "horizontal past the last", [](TxlsFormat& f) { f.Alignment.Horizontal = TxlsHorizontalAlignment(7); },
        is("hor", 4));
    // The indent is set together with left alignment; it holds to 0..15.
    for (auto [indent, read] : {std::pair{INT_MIN, 0}, {-1, 0}, {15, 15}, {16, 15}, {INT_MAX, 15}})
        style(
            "indent " + std::to_string(indent),
            [indent](TxlsFormat& f) {
                f.Alignment.Horizontal = halLeft;
                f.Alignment.Indent = indent;
            },
            is("indent", read));
    // An aggregate of no kind is none: no formula row.
    Both(
        cases, "aggregate past the last",
        [](auto& t) {
            auto& f = t.FieldFormats.Add();
            f.FieldName = "1";
            // 7 is past the last aggregate; nrows 3 means the caption and two rows, with no
            // formula row.
            f.Aggregate = TxlsAggregate(7);
        },
        {}, [](const QJsonObject& b) { EXPECT_EQ(Sheet(b)["nrows"].toInt(), 3); });
    RunCases("styles", cases);
}

TEST_F(XlsValueRanges, PicturesNotesAndCharts) {
    TCases cases;
    // Each zoom places the picture's corner at column 254, row 65534, near the sheet's far corner;
    // the check holds the anchor's values within the limits shown.
    for (int zoom : {INT_MIN, -1, 0, 1, INT_MAX})
        Both(
            cases, "zoom " + std::to_string(zoom),
            [zoom](auto& t) {
                // The exporter's pictures, placed by either door.
                TTabExportXLS* x = nullptr;
                // The picture is registered on the exporter either way: directly, or through the
                // sheet item's Exporter().
                if constexpr (std::is_same_v<std::decay_t<decltype(t)>, TTabExportXLS>)
                    x = &t;
                else
                    x = t.Exporter();
                Picture(*x, t, 254, 65534, zoom);
            },
            {},
            [](const QJsonObject& b) {
                // The first anchor read back; entry 1 must be the column given, and the later
                // entries must stay within the limits checked.
                const QJsonArray a = b["anchors"].toArray()[0].toArray();
                EXPECT_EQ(a[1].toInt(), 254);
                EXPECT_LE(a[5].toInt(), 255);
                EXPECT_LE(a[6].toInt(), 1023);
                EXPECT_LE(a[7].toInt(), 65535);
                EXPECT_LE(a[8].toInt(), 255);
            });
    // A note's look at the ends of each setting; its text still reads back.
    auto note = [&](const std::string& name, std::function<void(TxlsNoteFormat&)> set) {
        Both(
            cases, "note " + name,
            [set](auto& t) {
                // Each note sits at column 3, row 2 with one line of text, so exactly one note
                // must read back whatever its look.
                TxlsNote& n = t.AddNote();
                n.Col = 3;
                n.Row = 2;
                n.Lines.Add("look");
                set(n.Format);
            },
            {}, [](const QJsonObject& b) { EXPECT_EQ(Sheet(b)["notes"].toObject().size(), 1); });
    };
    // Transparency on both sides of 0..100 and at both ends of int.
    for (int v : {INT_MIN, -1, 100, 101, INT_MAX})
        note("transparency " + std::to_string(v), [v](TxlsNoteFormat& f) { f.Transparency = v; });
    note("gradient past the last", [](TxlsNoteFormat& f) {
        f.FillType = nftGradient;
        f.Gradient = TxlsNoteGradient(7);
    });
    note("alignment past the last", [](TxlsNoteFormat& f) { f.Alignment.Horizontal = TxlsHorizontalAlignment(7); });
    // Every colour bit set, together with the largest font size.
    note("colours of every bit", [](TxlsNoteFormat& f) {
        f.BackgroundColor = 0xFFFFFFFF;
        f.ForegroundColor = 0xFFFFFFFF;
        f.Font.Size = INT_MAX;
    });
    // Charts: any position lands on the sheet; ranges are on the sheet or refused.
    auto chart = [&](const std::string& name, std::function<void(TxlsChart&)> set, const std::string& refused = {}) {
        Both(
            cases, "chart " + name,
            [set](auto& t) {
                // Each chart has a title, category labels from "0" and one series from "1" before
                // the case changes one setting.
                TxlsChart c;
                c.Title = "Amounts";
                c.CategoryLabelsColumn = "0";
                TxlsChartSeries s;
                s.DataColumn = "1";
                c.Series.push_back(s);
                set(c);
                t.Charts.push_back(c);
            },
            refused,
            [](const QJsonObject& b) {
                // Wherever the position puts the chart, the anchor entries checked stay at most
                // 255 or 65535.
                const QJsonArray a = b["anchors"].toArray()[0].toArray();
                EXPECT_LE(a[1].toInt(), 255);
                EXPECT_LE(a[3].toInt(), 65535);
                EXPECT_LE(a[5].toInt(), 255);
                EXPECT_LE(a[7].toInt(), 65535);
            });
    };
    for (int v : {INT_MIN, INT_MAX}) {
        const std::string s = std::to_string(v);
        chart("top " + s, [v](TxlsChart& c) { c.Position.AutoPosition.Top = v; });
        chart("left " + s, [v](TxlsChart& c) { c.Position.AutoPosition.Left = v; });
        chart("height " + s, [v](TxlsChart& c) { c.Position.AutoPosition.Height = v; });
        chart("width " + s, [v](TxlsChart& c) {
            // Width is tried with right placement, and Left is set to the same extreme.
            c.Position.AutoPosition.Placement = cpRight;
            c.Position.AutoPosition.Width = v;
            c.Position.AutoPosition.Left = v;
        });
        chart("custom " + s, [v](TxlsChart& c) {
            c.Position.PositionType = cptCustom;
            // All four custom coordinates at the same extreme.
            c.Position.CustomPosition = {v, v, v, v};
        });
    }
    chart("style past the last", [](TxlsChart& c) { c.Style = TxlsChartStyle(15); });
    chart("legend past the last", [](TxlsChart& c) { c.LegendPlacement = TxlsChartLegendPlacement(7); });
    chart("series colour past the palette", [](TxlsChart& c) {
        c.AutoColor = false;
        c.Series[0].Color = TxlsColor(63);
    });
    chart("title of 300", [](TxlsChart& c) { c.Title = std::string(300, 'T'); });
    chart("custom range at the sheet's ends", [](TxlsChart& c) {
        c.Series[0].DataRangeType = rtCustom;
        // Ranges read column from, column to, row from, row to, as the refusal text for {2, 2, 1,
        // 65537} shows; this one is column 256, rows 1 to 65,536, the sheet's whole last column.
        c.Series[0].DataRange = {256, 256, 1, 65536};
    });
    chart(
        "custom range past the last row",
        [](TxlsChart& c) {
            c.Series[0].DataRangeType = rtCustom;
            c.Series[0].DataRange = {2, 2, 1, 65537};
        },
        "refers to cells outside the sheet (columns 2 to 2, rows 1 to 65,537)");
    chart(
        "labels of INT_MIN",
        [](TxlsChart& c) {
            c.CategoryLabelsType = rtCustom;
            // A range starting at column INT_MIN is refused, and its message uses thousands
            // separators.
            c.CategoryLabels = {INT_MIN, 1, 1, 1};
        },
        "refers to cells outside the sheet (columns -2,147,483,648 to 1");
    RunCases("drawn", cases);
}
