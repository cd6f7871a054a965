// CSV import checked against two independent readers of the same files:
// Python's csv module and LibreOffice (one conversion run for all files,
// read back with xlrd).
#include "grid/data/CsvImport.h"
#include "grid/ExtStringGrid.h"
#include "grid/data/CsvReader.h"
#include "tests/common/DeferredDeletes.h"
#include "tests/common/TestSupport.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QPointer>
#include <gtest/gtest.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <fstream>
#include <iterator>
#include <random>
#include <string>
#include <string_view>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

using namespace cb::grid;

namespace {

struct CsvFile {
    const char* name;
    const char* data;
};

// Every file uses the comma, so LibreOffice reads them all with one filter.
const CsvFile kFiles[] = {
    {"quotes", "a,\"b,c\",\"d\"\"e\"\r\n1,2,3\r\n\"\",\"x\"\"\",z\r\n"},
    {"newlines", "id,text\n1,\"line one\nline two\"\n2,\"tab\there, comma, too\"\n"},
    {"bom_unicode", "\xEF\xBB\xBFname,city\nJ\xC3\xBCrgen,Z\xC3\xBCrich\n\xE6\x9D\xB1\xE4\xBA\xAC,"
                    "\xD0\x9C\xD0\xBE\xD1\x81\xD0\xBA\xD0\xB2\xD0\xB0\n"},
    {"empty_fields", "a,,c\n,,\n,x,\nlast,,\n"},
    {"ragged", "a\nb,c,d\ne,f\ng,h,i,j,k\n"},
    {"crlf_no_final_break", "h1,h2\r\nv1,v2\r\nv3,\"multi\r\nline\""},
    {"trailing_delimiter", "a,b,\nc,d,\n,,\n"},
    {"trailing_empty_cells", "a,b,c,d\nx,,,\ny\n"},
    {"empty_last_records", "a,b\n,\n\n\"\",\"\"\n"},
};

// The grid's cells as rows of texts, every column of every row, empty rows
// at the end included.
QJsonArray GridRows(TExtStringGrid& grid) {
    QJsonArray rows;
    for (int r = 0; r < grid.RowCount(); ++r) {
        QJsonArray row;
        for (int c = 0; c < grid.ColCount(); ++c) row.append(QString::fromStdString(grid.Cells(c, r)));
        rows.append(row);
    }
    return rows;
}

const char* Checker = R"PY(
import csv, json, sys, xlrd
out = {}
for name in sys.argv[2:]:
    with open(sys.argv[1] + "/" + name + ".csv", newline="", encoding="utf-8-sig") as f:
        py = [r for r in csv.reader(f)]
    book = xlrd.open_workbook(sys.argv[1] + "/lo/" + name + ".xls")
    sh = book.sheet_by_index(0)
    lo = []
    for r in range(sh.nrows):
        row = []
        for c in range(sh.ncols):
            v = sh.cell_value(r, c)
            if isinstance(v, float) and v == int(v): v = str(int(v))
            row.append(str(v))
        lo.append(row)
    # A delimiter that ends a line adds no cell (an empty last field of a
    # record is such a delimiter's unless the file quotes it). Every row as
    # wide as the widest (the grid is a rectangle); no cell or row trimmed.
    with open(sys.argv[1] + "/" + name + ".csv", "rb") as f:
        lines = f.read().splitlines()
    quoted_last = len(lines) == len(py) and [l.endswith(b'""') for l in lines] or [False] * len(py)
    py = [r[:-1] if len(r) > 1 and r[-1] == "" and not q else r for r, q in zip(py, quoted_last)]
    width = max([len(r) for r in py] or [0])
    def norm(rows):
        return [[c.replace("\r\n", "\n") for c in r] + [""] * (width - len(r)) for r in rows]
    # The workbook keeps no empty cell: records of empty fields at the end
    # are missing there, never extra.
    assert len(lo) <= len(py), (name, lo, py)
    lo += [[]] * (len(py) - len(lo))
    out[name] = {"python": norm(py), "lo": norm(lo), "width": width}
print(json.dumps(out))
)PY";

QJsonArray WithoutCR(QJsonArray rows) {
    QJsonArray out;
    for (const auto& row : rows) {
        QJsonArray r;
        for (const auto& c : row.toArray()) r.append(c.toString().replace("\r\n", "\n"));
        out.append(r);
    }
    return out;
}

}  // namespace

TEST(CsvImportTest, AgreesWithPythonAndLibreOffice) {
    cbtest::TempDir dir;
    std::string names;
    std::string paths;
    for (const auto& f : kFiles) {
        cbtest::writeFile(dir.file(std::string(f.name) + ".csv"), f.data);
        names += std::string(" ") + f.name;
        paths += " '" + dir.file(std::string(f.name) + ".csv") + "'";
    }
    // Columns 1 to 12 as text, so that LibreOffice keeps "1" as written.
    std::string formats;
    for (int c = 1; c <= 12; ++c) formats += (c > 1 ? "/" : "") + std::to_string(c) + "/2";
    std::string lo = "cd '" + dir.path().string() +
                     "' && /usr/bin/soffice -env:UserInstallation=" + cbtest::officeProfile(dir.file("lo-profile")) +
                     " --headless --infilter='CSV:44,34,76,1," + formats + "' --convert-to xls --outdir lo" + paths +
                     " >/dev/null 2>&1";
    ASSERT_EQ(cbtest::runCommand(lo), 0) << lo;
    cbtest::writeFile(dir.file("check.py"), Checker);
    std::string json;
    ASSERT_EQ(cbtest::runCommand(
                  "/usr/bin/python3 '" + dir.file("check.py") + "' '" + dir.path().string() + "'" + names, &json),
              0);
    QJsonObject expected = QJsonDocument::fromJson(QByteArray::fromStdString(json)).object();
    ASSERT_FALSE(expected.isEmpty()) << json;

    for (const auto& f : kFiles) {
        SCOPED_TRACE(f.name);
        TExtStringGrid grid;
        grid.SetColCount(1);
        grid.SetRowCount(2);
        grid.SetCells(0, 1, "old");
        ImportCSV(grid, dir.file(std::string(f.name) + ".csv"), false);
        QJsonArray ours = WithoutCR(GridRows(grid));
        QJsonObject theirs = expected[f.name].toObject();
        EXPECT_EQ(grid.ColCount(), theirs["width"].toInt());
        EXPECT_EQ(ours, theirs["python"].toArray()) << QJsonDocument(ours).toJson().toStdString()
                                                    << QJsonDocument(theirs["python"].toArray()).toJson().toStdString();
        EXPECT_EQ(ours, theirs["lo"].toArray()) << QJsonDocument(ours).toJson().toStdString()
                                                << QJsonDocument(theirs["lo"].toArray()).toJson().toStdString();
    }
}

TEST(CsvImportTest, KeepsLineBreaksAndCountsRows) {
    cbtest::TempDir dir;
    cbtest::writeFile(dir.file("a.csv"), "x,\"one\r\ntwo\"\r\ny,z\r\n");
    TExtStringGrid grid;
    grid.SetFixedFooters(1);
    ImportCSV(grid, dir.file("a.csv"), false);
    EXPECT_EQ(grid.Cells(1, 0), "one\r\ntwo");
    EXPECT_EQ(grid.Cells(1, 1), "z");
    EXPECT_EQ(grid.RowCount(), 2 + 1) << "records plus the footer row";
}

TEST(CsvImportTest, TrailingDelimitersAddNoColumnAndOemFilesAreConverted) {
    cbtest::TempDir dir;
    cbtest::writeFile(dir.file("t.csv"), "a;b;\r\nc;d;\r\n");
    TExtStringGrid grid;
    grid.SetColCount(1);
    ImportCSV(grid, dir.file("t.csv"), false);
    EXPECT_EQ(grid.ColCount(), 2) << "a;b; is two columns";
    EXPECT_EQ(grid.Cells(1, 1), "d");

    // Code page 437: "Gr\x81\xE1e" is "Grüße".
    cbtest::writeFile(dir.file("oem.csv"), "Gr\x81\xE1"
                                           "e;\x9C\r\n");
    grid.OemConvert = true;
    ImportCSV(grid, dir.file("oem.csv"), false);
    EXPECT_EQ(grid.Cells(0, 0), "Gr\xC3\xBC\xC3\x9F"
                                "e");
    EXPECT_EQ(grid.Cells(1, 0), "\xC2\xA3");
    grid.OemConvert = false;
    ImportCSV(grid, dir.file("oem.csv"), false);
    EXPECT_EQ(grid.Cells(0, 0), "Gr\x81\xE1"
                                "e")
        << "without the setting the bytes stand";
}

TEST(CsvImportTest, DelimiterGuess) {
    struct Case {
        const char* text;
        char expected;
    } cases[] = {
        {"a;b;c\n1;2;3\n", ';'},
        {"a,b\n1,2\n", ','},
        {"a\tb\tc\n1\t2\t3", '\t'},
        {"a|b\n1|2\n", '|'},
        {"words\nonly\n", kNoCsvDelimiter},
        {"x;y,z\n1;2,3;4\n", ','},
        // One line is compared with an empty second line: the most found wins.
        {",,;", ','},
        {"a;b;c", ';'},
        {"a,b;c\n", ','},
    };
    for (const auto& c : cases) EXPECT_EQ(GuessCsvDelimiter(c.text), c.expected) << c.text;
}

// A file's rows as the grid holds them after a replacing import.
std::vector<std::vector<std::string>> Imported(const std::string& fileName) {
    TExtStringGrid grid;
    grid.SetColCount(1);
    ImportCSV(grid, fileName, false);
    std::vector<std::vector<std::string>> rows(std::size_t(grid.RowCount()));
    for (int r = 0; r < grid.RowCount(); ++r)
        for (int c = 0; c < grid.ColCount(); ++c) rows[std::size_t(r)].push_back(grid.Cells(c, r));
    return rows;
}

// Fields as the reader takes them apart, line by line: a quote that is not
// closed on its line takes the rest of its field on that line and no more;
// text after a closing quote stays in the field; the last field of a line,
// unless quoted whole, loses one trailing quote; a quoted field runs over
// lines only when its closing quote ends the field. No text is lost.
TEST(CsvImportTest, FieldsAroundQuotes) {
    using TRows = std::vector<std::vector<std::string>>;
    struct Case {
        const char* name;
        const char* text;
        TRows rows;
    } cases[] = {
        {"stray quote stays on its line",
         "h,k\na,\"12 inch\nb,\"ok\"\nc,d\n",
         {{"h", "k"}, {"a", "12 inch"}, {"b", "ok"}, {"c", "d"}}},
        {"unclosed quote in the last field", "x,\"open", {{"x", "open"}}},
        {"unclosed quote before a delimiter", "x,\"open,y\nz,w\n", {{"x", "open", "y"}, {"z", "w", ""}}},
        {"unclosed quote at the end of the file", "a,b\nx,\"", {{"a", "b"}, {"x", ""}}},
        {"trailing quote of the last field", "x,abc\"\nx,abc\"\n", {{"x", "abc"}, {"x", "abc"}}},
        {"trailing quote of a field before the delimiter", "abc\",x\nd,e\n", {{"abc\"", "x"}, {"d", "e"}}},
        {"text after the closing quote, last field", "1,\"a\"b\n2,c\n", {{"1", "a\"b"}, {"2", "c"}}},
        {"text after the closing quote, inner field", "\"a\"b,c\nd,e\n", {{"a\"b", "c"}, {"d", "e"}}},
        {"quoted delimiter and text after the quote", "\"a,b\"c,d\n1,2\n", {{"a,b\"c", "d"}, {"1", "2"}}},
        {"doubled quotes inside and outside quotes", "a\"\"b,\"p\"\"q\"\"\"\nd,e\n", {{"a\"b", "p\"q\""}, {"d", "e"}}},
        {"quoted field over two lines",
         "id,text\n1,\"line one\nline two\"\n2,z\n",
         {{"id", "text"}, {"1", "line one\nline two"}, {"2", "z"}}},
        {"quote closed on a later line by text", "a,\"x\ny\"z,w\n", {{"a", "x"}, {"y\"z", "w"}}},
        {"one line, a comma count beside a lone semicolon", ",,;", {{"", "", ";"}}},
        {"no delimiter: each line whole",
         "one\ntwo\nx,y;z\n\"quoted, whole\"\n",
         {{"one"}, {"two"}, {"x,y;z"}, {"quoted, whole"}}},
    };
    cbtest::TempDir dir;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        cbtest::writeFile(dir.file("f.csv"), c.text);
        EXPECT_EQ(Imported(dir.file("f.csv")), c.rows);
    }
}

// A grid whose cells are written through its StoreCellText: it sees every
// field at its real cell; with Truncate the file is cut short by another
// program at the first cell.
class TStoringGrid : public TExtStringGrid {
public:
    void StoreCellText(int col, int row, std::string_view text) override {
        if (!CutFile.empty()) {
            ASSERT_EQ(::truncate(CutFile.c_str(), CutTo), 0);
            CutFile.clear();
        }
        Stored.push_back(std::to_string(col) + "," + std::to_string(row) + "=" + std::string(text));
        TExtStringGrid::StoreCellText(col, row, text);
    }
    std::vector<std::string> Stored;
    std::string CutFile;
    off_t CutTo = 0;
};

TEST(CsvImportTest, EveryCellGoesThroughStoreCellText) {
    cbtest::TempDir dir;
    cbtest::writeFile(dir.file("s.csv"), "a,\"b,c\"\n,d\n");
    TStoringGrid grid;
    grid.ImportCSVFile(dir.file("s.csv"));
    EXPECT_EQ(grid.Stored, (std::vector<std::string>{"0,0=a", "1,0=b,c", "0,1=", "1,1=d"}));
    EXPECT_EQ(grid.Cells(1, 0), "b,c");
}

// Another program shortens the file while the grid reads it (from the
// grid's own hook and from the progress handler): the import reads what
// the file held when it began, whole, and the program goes on.
TEST(CsvImportTest, AFileCutShortWhileReadGivesWhatItHeld) {
    cbtest::TempDir dir;
    // Many pages, so that the reading runs well past the new end.
    std::string text;
    constexpr int kRows = 40000;
    for (int r = 0; r < kRows; ++r) text += "row " + std::to_string(r) + ",\"" + std::string(20, 'x') + "\"\n";
    const std::string file = dir.file("cut.csv");
    struct Case {
        const char* name;
        off_t cutTo;
        bool fromProgress;
    } cases[] = {
        {"emptied from StoreCellText", 0, false},
        {"halved from StoreCellText", off_t(text.size() / 2), false},
        {"emptied from the progress handler", 0, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        cbtest::writeFile(file, text);
        TStoringGrid grid;
        if (c.fromProgress) {
            grid.OnFileProgress = [&](QObject*, int percent) {
                if (percent == 1) {
                    ASSERT_EQ(::truncate(file.c_str(), c.cutTo), 0);
                }
            };
        } else {
            grid.CutFile = file;
            grid.CutTo = c.cutTo;
        }
        grid.ImportCSVFile(file);
        ASSERT_EQ(grid.RowCount(), kRows);
        EXPECT_EQ(grid.Cells(0, kRows - 1), "row " + std::to_string(kRows - 1));
        EXPECT_EQ(grid.Cells(1, kRows - 1), std::string(20, 'x'));
    }
}

// Kernel files say another size than they hold (0 under /proc, a page
// under /sys), and nothing changes while they are read: the grid reads each
// to its end, as it reads any file, and takes every line.
TEST(CsvImportTest, KernelFilesAreReadToTheirEnd) {
    for (const std::string file : {"/proc/self/status", "/proc/cpuinfo", "/sys/devices/system/cpu/online"}) {
        SCOPED_TRACE(file);
        std::ifstream in(file);
        ASSERT_TRUE(in.is_open());
        std::vector<std::string> lines;
        for (std::string line; std::getline(in, line);) lines.push_back(line);
        ASSERT_FALSE(lines.empty());
        for (const bool append : {false, true}) {
            TExtStringGrid grid;
            grid.SetColCount(2);
            grid.SetRowCount(1);
            grid.SetCells(1, 0, "above");
            ImportCSV(grid, file, append);
            const int first = append ? 1 : 0;
            ASSERT_EQ(grid.RowCount(), first + int(lines.size()));
            // Their lines are split at tabs (one of the delimiters guessed).
            for (std::size_t r = 0; r < lines.size(); ++r)
                EXPECT_EQ(grid.Cells(0, first + int(r)), lines[r].substr(0, lines[r].find('\t'))) << "line " << r;
            if (append) {
                EXPECT_EQ(grid.Cells(1, 0), "above");
            }
        }
    }
}

// A file that opens but cannot be read is refused with the reason, and the
// grid keeps what it showed.
TEST(CsvImportTest, AFileThatCannotBeReadSaysWhyAndTheGridIsKept) {
    const std::string file = "/proc/self/mem";  // its first page is never mapped
    TExtStringGrid grid;
    grid.SetColCount(2);
    grid.SetRowCount(2);
    grid.SetCells(1, 1, "keep");
    for (const bool append : {false, true}) {
        try {
            ImportCSV(grid, file, append);
            FAIL() << "no error";
        } catch (const EExtGridError& e) {
            EXPECT_EQ(std::string(e.what()), "Cannot read file " + file + ": " + std::strerror(EIO));
        }
        EXPECT_EQ(grid.RowCount(), 2);
        EXPECT_EQ(grid.ColCount(), 2);
        EXPECT_EQ(grid.Cells(1, 1), "keep");
    }
}

// UTF-16 with its byte order mark in either byte order, or without one,
// and UTF-32 with its mark, are read as text: letters outside ASCII and
// beyond the first plane arrive as UTF-8.
TEST(CsvImportTest, WideFilesAreReadAsText) {
    cbtest::TempDir dir;
    const std::u32string text = U"name;city\r\nJ\u00FCrgen;Z\u00FCrich\n\u6771\u4EAC;\U0001D11E clef\n";
    const struct {
        const char* Name;
        int Width;
        bool Little, Mark;
    } cases[] = {{"UTF-16 little endian", 2, true, true},           {"UTF-16 big endian", 2, false, true},
                 {"UTF-16 little endian, no mark", 2, true, false}, {"UTF-16 big endian, no mark", 2, false, false},
                 {"UTF-32 little endian", 4, true, true},           {"UTF-32 big endian", 4, false, true}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name);
        std::u32string units;
        if (c.Mark) units += U'\uFEFF';
        for (const char32_t ch : text) {
            if (c.Width == 2 && ch > 0xFFFF) {
                units += char32_t(0xD800 + ((ch - 0x10000) >> 10));
                units += char32_t(0xDC00 + ((ch - 0x10000) & 0x3FF));
            } else {
                units += ch;
            }
        }
        std::string bytes;
        for (const char32_t u : units)
            for (int b = 0; b < c.Width; ++b) bytes += char(u >> 8 * (c.Little ? b : c.Width - 1 - b));
        const std::string file = dir.file("wide.csv");
        cbtest::writeFile(file, bytes);
        TExtStringGrid grid;
        ImportCSV(grid, file, false);
        ASSERT_EQ(grid.RowCount(), 3);
        ASSERT_GE(grid.ColCount(), 2);  // a new grid has five columns
        EXPECT_EQ(grid.Cells(0, 0), "name");
        EXPECT_EQ(grid.Cells(1, 0), "city");
        EXPECT_EQ(grid.Cells(0, 1), "J\xC3\xBCrgen");
        EXPECT_EQ(grid.Cells(1, 1), "Z\xC3\xBCrich");
        EXPECT_EQ(grid.Cells(0, 2), "\xE6\x9D\xB1\xE4\xBA\xAC");
        EXPECT_EQ(grid.Cells(1, 2), "\xF0\x9D\x84\x9E clef");
    }
    // A lone surrogate and a last odd byte stand as replacement characters.
    std::string out;
    ASSERT_TRUE(DecodeWideText(std::string("\xFF\xFE"
                                           "a\0\x00\xD8"
                                           "b\0"
                                           "c",
                                           9),
                               out));
    EXPECT_EQ(out, "a\xEF\xBF\xBD"
                   "b\xEF\xBF\xBD");
    EXPECT_FALSE(DecodeWideText("a,b\n", out));
}

// A missing file is refused with its name; the grid stays as it was.
TEST(CsvImportTest, AMissingFileLeavesTheGridAsItWas) {
    cbtest::TempDir dir;
    TExtStringGrid grid;
    grid.SetColCount(3);
    grid.SetRowCount(3);
    grid.SetCells(2, 2, "keep");
    try {
        ImportCSV(grid, dir.file("missing.csv"), false);
        FAIL() << "no error";
    } catch (const EExtGridError& e) {
        EXPECT_EQ(std::string(e.what()), "Cannot open file " + dir.file("missing.csv"));
    }
    EXPECT_EQ(grid.Cells(2, 2), "keep");
    EXPECT_EQ(grid.RowCount(), 3);
}

TEST(CsvImportTest, ReplaceKeepsCellsBeyondTheFieldsAppendKeepsAboveTheFooter) {
    cbtest::TempDir dir;
    cbtest::writeFile(dir.file("two.csv"), "p,q\nr,s\n");
    TExtStringGrid grid;
    grid.SetColCount(4);
    grid.SetRowCount(4);
    grid.SetCells(3, 0, "wide old");
    grid.SetCells(1, 1, "overwritten");
    grid.SetCells(0, 3, "below");
    ImportCSV(grid, dir.file("two.csv"), false);
    EXPECT_EQ(grid.Cells(3, 0), "wide old") << "a cell right of the fields keeps its text";
    EXPECT_EQ(grid.Cells(1, 1), "s");
    EXPECT_EQ(grid.RowCount(), 2) << "the rows below the file's go";

    grid.SetFixedFooters(1);
    grid.SetRowCount(3);
    grid.SetCells(0, 2, "total");
    ImportCSV(grid, dir.file("two.csv"), true);
    ASSERT_EQ(grid.RowCount(), 5);
    EXPECT_EQ(grid.Cells(0, 0), "p");
    EXPECT_EQ(grid.Cells(0, 2), "p") << "appended below the normal rows";
    EXPECT_EQ(grid.Cells(1, 3), "s");
    EXPECT_EQ(grid.Cells(0, 4), "total") << "the footer stays last";
}

TEST(CsvImportTest, ProgressReportsEachPercentOnce) {
    cbtest::TempDir dir;
    std::string text;
    for (int i = 0; i < 200; ++i) text += std::to_string(i) + ",x\n";
    cbtest::writeFile(dir.file("p.csv"), text);
    TExtStringGrid grid;
    std::vector<int> seen;
    ImportCSV(grid, dir.file("p.csv"), false, [&](int p) { seen.push_back(p); });
    ASSERT_EQ(seen.size(), 101u);
    for (int i = 0; i <= 100; ++i) EXPECT_EQ(seen[size_t(i)], i);
    EXPECT_EQ(grid.RowCount(), 200);
}

TEST(CsvImportTest, SizingPassAgreesWithTheReader) {
    // Random short texts over the bytes that matter: the sizing pass counts
    // the records and fields the reader then yields, and every byte of the
    // text but quotes, line ends and delimiters reaches a field.
    std::mt19937 rng(3);
    const std::string alphabet = "a,\"\r\n;";
    for (int round = 0; round < 20000; ++round) {
        const char delimiter = round % 4 == 3 ? kNoCsvDelimiter : ',';
        std::string text(rng() % 14, ' ');
        for (char& c : text) c = alphabet[rng() % alphabet.size()];
        SCOPED_TRACE(::testing::PrintToString(text));
        TCsvShape walked;
        std::size_t letters = 0;
        TCsvReader reader(text, delimiter);
        std::string_view field;
        while (reader.NextRecord()) {
            ++walked.Records;
            int fields = 0;
            while (reader.NextField(field)) {
                ++fields;
                letters += std::size_t(std::count(field.begin(), field.end(), 'a')) +
                           std::size_t(std::count(field.begin(), field.end(), ';'));
            }
            walked.MaxFields = std::max(walked.MaxFields, std::max(fields, 1));
        }
        const TCsvShape sized = MeasureCsv(text, delimiter);
        ASSERT_EQ(sized.Records, walked.Records);
        ASSERT_EQ(sized.MaxFields, walked.MaxFields);
        ASSERT_EQ(letters, std::size_t(std::count(text.begin(), text.end(), 'a')) +
                               std::size_t(std::count(text.begin(), text.end(), ';')));
    }
}

// A progress handler that frees the grid ends the import there, and the
// caller hears that it was cut rather than a normal return; the grid goes
// as the components' objects go.
TEST(CsvImportTest, AProgressHandlerThatFreesTheGridEndsTheImportAsCut) {
    cbtest::TempDir dir;
    std::string text;
    for (int r = 0; r < 200; ++r) text += "row " + std::to_string(r) + ",x\n";
    const std::string file = dir.file("freed.csv");
    cbtest::writeFile(file, text);
    for (const int at : {1, 50, 100}) {
        SCOPED_TRACE(at);
        auto* grid = new TExtStringGrid;
        QPointer<TExtStringGrid> watch(grid);
        grid->OnFileProgress = [&](QObject*, int percent) {
            if (percent == at) delete grid;
        };
        try {
            grid->ImportCSVFile(file);
            ADD_FAILURE() << "the import returned as if whole";
        } catch (const EExtGridError& e) {
            EXPECT_NE(std::string(e.what()).find("freed.csv"), std::string::npos) << e.what();
        }
        EXPECT_TRUE(cbtest::WentOnceCallsAreOver(watch));
    }
}
