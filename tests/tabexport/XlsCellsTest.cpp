// Cells, styles, aggregates, merged ranges and pictures of a sheet, read
// back by xlrd; the shared string plan and the drawing group split, checked
// on the records themselves.
#include "TabExportTestSupport.h"

#include "tabexport/core/CustomSource.h"
#include "tabexport/core/ListView.h"
#include "tabexport/xls/BiffStream.h"
#include "tabexport/xls/SstStrings.h"
#include "tabexport/xls/TabExportXLS.h"
#include "tabexport/xls/XlsDrawing.h"
#include "tests/common/TestSupport.h"

#include <QBuffer>
#include <QImage>
#include <QJsonArray>

#include <cstring>
#include <gtest/gtest.h>

using namespace cb::tabexport;
using namespace cb::tabexport::test;

namespace {

// Searches xlrd's cell list linearly. A cell the dump leaves out gives an empty object, whose "t"
// reads as 0 and "v" as an empty string.
QJsonObject CellAt(const QJsonObject& sheet, int r, int c) {
    for (const auto& v : sheet["cells"].toArray()) {
        QJsonObject o = v.toObject();
        if (o["r"].toInt() == r && o["c"].toInt() == c) return o;
    }
    return {};
}

// One record as split by Records: its id and its body without the 4-byte header.
struct TRecord {
    std::uint16_t Id;
    std::string Body;
};

// Each record is a little-endian 2-byte id, a little-endian 2-byte body length, then the body.
// Parsing stops once fewer than 4 bytes remain, and substr clamps a length that runs past the end.
// Example: bytes FC 00 08 00 followed by eight bytes give id 0x00FC with an 8-byte body.
std::vector<TRecord> Records(const std::string& data) {
    std::vector<TRecord> out;
    for (std::size_t pos = 0; pos + 4 <= data.size();) {
        std::uint16_t id = std::uint16_t(std::uint8_t(data[pos]) | (std::uint8_t(data[pos + 1]) << 8));
        std::size_t len = std::uint8_t(data[pos + 2]) | (std::uint8_t(data[pos + 3]) << 8);
        out.push_back({id, data.substr(pos + 4, len)});
        pos += 4 + len;
    }
    return out;
}

}  // namespace

TEST(XlsCells, ValuesByColumnType) {
    // Each column's type decides how its texts become cells. The float column reads thousands
    // separators, the boolean column reads TRUE, true, no and false, and the date column reads
    // day/month/year.
    TRows rows({ectFloat, ectBoolean, ectDateTime, ectString}, {{"1,234.5", "TRUE", "02/01/1900", "a"},
                                                                {"n/a", "no", "01/03/1900", "b"},
                                                                {"-7", "true", "12:00", "c"},
                                                                {"", "false", "not a date", "   d"},
                                                                {"2", "false", "28/02/1900 12:00", "e"}});
    std::string dir = TempDir();
    TTabExportXLS x;
    x.ExportSource = esCustom;
    x.CustomSource = &rows.Source;
    x.AllowCaptions = false;
    // Texts equal to the null string are written as that text, as case (1,0) shows.
    x.Formats().SetNullString("n/a");
    x.FileName = dir + "types.xls";
    x.Execute();
    QJsonObject s = DumpXls(x.FileName)["sheets"].toArray()[0].toObject();
    // Type codes are xlrd's: 1 text, 2 number, 3 date, 4 boolean, 6 blank. Date serials count 1
    // January 1900 as 1, so 2 January is 2, 28 February is 59 and 1 March is 61, because serial 60
    // is the spreadsheet's nonexistent 29 February. A bare "12:00" is written as the text of day
    // zero.
    struct TCase {
        int R, C, Type;
        double Number;
        const char* Text;
    } cases[] = {
        {0, 0, 2, 1234.5, nullptr},
        {1, 0, 1, 0, "n/a"},
        {2, 0, 2, -7, nullptr},
        {3, 0, 6, 0, nullptr},  // blank
        // dates carry a date format: xlrd types them 3
        {0, 1, 4, 1, nullptr},
        {1, 1, 4, 0, nullptr},
        {2, 1, 4, 1, nullptr},
        {0, 2, 3, 2, nullptr},
        {1, 2, 3, 61, nullptr},
        {4, 2, 3, 59.5, nullptr},  // noon before the spreadsheet's 29 February 1900
        {2, 2, 1, 0, "30/12/1899 12:00"},
        {3, 2, 1, 0, "not a date"},
        {3, 3, 1, 0, "   d"},
    };
    for (const auto& c : cases) {
        QJsonObject cell = CellAt(s, c.R, c.C);
        EXPECT_EQ(cell["t"].toInt(), c.Type) << c.R << "," << c.C;
        if (c.Text) {
            EXPECT_EQ(cell["v"].toString().toStdString(), c.Text) << c.R << "," << c.C;
        } else if (c.Type != 6) {
            EXPECT_DOUBLE_EQ(cell["v"].toDouble(), c.Number) << c.R << "," << c.C;
        }
    }
}

TEST(XlsCells, StylesAreSharedAndNumbered) {
    auto grid = MakeGrid({{"1", "2", "3", "4"}, {"5", "6", "7", "8"}}, 0);
    std::string dir = TempDir();
    TTabExportXLS x;
    x.ExportSource = esStringGrid;
    x.StringGrid = grid.get();
    // Data starts at sheet column 2, so grid columns 0..3 land in sheet columns 2..5 and column 1
    // stays empty. The width checks at the end rely on this.
    x.StartDataCol = 2;
    x.UserFormats.SetText("0=0.000\n1=0.000\n2=0.000");
    // Grid columns 0 and 1 get the same picture and font, so they share one cell style. Column 2
    // adds a thin top border and needs the next style, and column 3 has no field format.
    for (const char* name : {"0", "1", "2"}) {
        auto& f = x.FieldFormats.Add();
        f.FieldName = name;
        f.Font.Name = "Courier New";
        if (std::strcmp(name, "2") == 0) f.Borders.Top.Style = bstThin;
    }
    x.FileName = dir + "styles.xls";
    x.Execute();
    QJsonObject d = DumpXls(x.FileName);
    QJsonObject s = d["sheets"].toArray()[0].toObject();
    // Captions in row 0 (bold), data from row 1, starting in column 2.
    QJsonObject caption = CellAt(s, 0, 2);
    EXPECT_EQ(caption["v"].toString(), "ColNo_0");
    EXPECT_TRUE(caption["bold"].toBool());
    QJsonObject a = CellAt(s, 1, 2), b = CellAt(s, 1, 3), c = CellAt(s, 1, 4), plain = CellAt(s, 1, 5);
    EXPECT_EQ(a["xf"].toInt(), b["xf"].toInt()) << "equal formats share one cell style";
    EXPECT_EQ(c["xf"].toInt(), a["xf"].toInt() + 1);
    EXPECT_EQ(a["fmtkey"].toInt(), 50);
    EXPECT_EQ(a["fmt"].toString(), "0.000");
    EXPECT_EQ(a["fontname"].toString(), "Courier New");
    EXPECT_EQ(a["font"].toInt(), 5);
    // The numbers follow registration order. The unformatted column's style is 15, the column
    // styles come next as 16 (shared by the first two) and 17, and the bold caption style follows
    // as 18.
    EXPECT_EQ(plain["xf"].toInt(), 15);
    EXPECT_EQ(a["xf"].toInt(), 16) << "column styles are registered first";
    EXPECT_EQ(caption["xf"].toInt(), 18);
    QJsonObject widths = s["colwidths"].toObject();
    // Only used columns get a width entry, so column 1, left of the data, has none.
    EXPECT_FALSE(widths.contains("1"));
    EXPECT_TRUE(widths.contains("2"));
    EXPECT_TRUE(widths.contains("5"));
}

TEST(XlsCells, RowStripsAggregatesHeaderRowsAndMergedRanges) {
    TRows rows({ectString, ectFloat}, {{"a", "1"}, {"b", "2"}, {"c", "3"}, {"d", "4"}, {"e", "5"}});
    std::string dir = TempDir();
    TTabExportXLS x;
    x.ExportSource = esCustom;
    x.CustomSource = &rows.Source;
    // The tab splits the header text into two cells of header row 0.
    x.Header.SetText("Title\tsecond piece");
    x.HeaderRows = 3;  // one line and two empty rows
    x.StripType = ssRow;
    x.StripStyles.resize(2);
    x.StripStyles[0].Fill.Pattern = ptSolid;
    x.StripStyles[1].Fill.Pattern = ptChess;
    auto& sum = x.FieldFormats.Add();
    sum.FieldName = "Column1";
    sum.Aggregate = aggSum;
    // These 1100 valid ranges, one per row from row 20 on, need more than one merged-cells record.
    // The invalid range appended after them is dropped, so exactly 1100 are read back.
    for (int i = 0; i < 1100; ++i) x.MergedCells.push_back({1, 20 + i, 2, 20 + i});
    x.MergedCells.push_back({0, 5, 1, 5});  // invalid
    // Explicit cell positions are one-based: Row 2, Col 4 is read back at (1, 3).
    TxlsCell cell;
    cell.Row = 2;
    cell.Col = 4;
    cell.SetCellType(ctNumeric);
    cell.SetValue(std::string("2.5"));
    x.Cells.push_back(cell);
    x.FileName = dir + "strips.xls";
    x.Execute();
    QJsonObject d = DumpXls(x.FileName);
    QJsonObject s = d["sheets"].toArray()[0].toObject();
    EXPECT_EQ(CellAt(s, 0, 1)["v"].toString(), "second piece");
    EXPECT_EQ(CellAt(s, 3, 0)["v"].toString(), "Column0") << "captions below three header rows";
    // Data rows 0..4 sit in sheet rows 4..8 and alternate between the two strip styles, which are
    // read back as patterns 1 and 2.
    for (int r = 0; r < 5; ++r) EXPECT_EQ(CellAt(s, 4 + r, 0)["pattern"].toInt(), r % 2 == 0 ? 1 : 2) << r;
    // The sum covers exactly the data rows 4..8 and sits in row 9.
    EXPECT_EQ(d["formulas"].toArray()[0].toArray(), QJsonArray({9, 1, 4, 8, 4}));
    EXPECT_EQ(s["merged"].toInt(), 1100) << "ranges beyond one record's room go into further records";
    EXPECT_DOUBLE_EQ(CellAt(s, 1, 3)["v"].toDouble(), 2.5);
    // Explicit cells do not widen the used range: rows 0..9, columns 0..1.
    EXPECT_EQ(d["dimensions"].toArray()[0].toArray(), QJsonArray({0, 10, 0, 2}));
}

TEST(XlsCells, EmptySheetKeepsZeroDimensionsAndAnAbortKeepsTheOldFile) {
    // A source with no handlers set yields no rows, and with captions off the sheet is empty.
    TqeCustomSource none;
    std::string dir = TempDir();
    TTabExportXLS x;
    x.ExportSource = esCustom;
    x.CustomSource = &none;
    x.AllowCaptions = false;
    // An empty sheet title falls back to the name Sheet1.
    x.Options.SetSheetTitle("");
    x.FileName = dir + "empty.xls";
    int begins = 0;
    x.OnBeginExport = [&](TTabExport&) { ++begins; };
    x.Execute();
    EXPECT_EQ(begins, 1);
    QJsonObject d = DumpXls(x.FileName);
    EXPECT_EQ(d["dimensions"].toArray()[0].toArray(), QJsonArray({0, 0, 0, 0}));
    EXPECT_EQ(d["sst_counts"].toArray(), QJsonArray({0, 0}));
    EXPECT_EQ(d["sheets"].toArray()[0].toObject()["name"].toString(), "Sheet1");

    // An abort from OnBeginExport must leave the previous run's file unchanged byte for byte.
    std::string before = ReadFile(x.FileName);
    x.OnBeginExport = [](TTabExport& s) { s.Abort(); };
    x.Execute();
    EXPECT_EQ(ReadFile(x.FileName), before);
}

TEST(XlsCells, PictureAnchorAndMissingPicture) {
    std::string dir = TempDir();
    QImage image(100, 50, QImage::Format_RGB888);
    image.fill(Qt::red);
    image.save(QString::fromStdString(dir + "p.bmp"), "BMP");
    auto grid = MakeGrid({{"a", "b"}}, 0);
    TTabExportXLS x;
    x.ExportSource = esStringGrid;
    x.StringGrid = grid.get();
    // Width 8 gives 64-pixel columns here.
    x.ColumnsWidth.SetText("0=8\n1=8");
    x.FileName = dir + "anchor.xls";
    auto& p = x.Pictures().Add();
    p.SetFileName(dir + "p.bmp");
    auto& gone = x.Pictures().Add();
    gone.SetFileName(dir + "missing.png");
    // The second picture and the second image are named Picture_1 and Image_1 without being set.
    EXPECT_EQ(gone.Name(), "Picture_1");
    EXPECT_THROW(gone.SetName("picture_0"), ETabExportError);
    auto& i1 = x.Images.Add();
    i1.PictureName = p.Name();
    i1.Row = 10;
    auto& i2 = x.Images.Add();
    i2.PictureName = gone.Name();
    EXPECT_EQ(i2.Title, "Image_1");
    x.Background.SetFileName(dir + "p.bmp");
    x.Execute();
    QJsonObject d = DumpXls(x.FileName);
    // "0" is 7 pixels wide in 10-point Arial: columns of 64 pixels, rows of
    // 255 twips.
    EXPECT_EQ(d["anchors"].toArray()[0].toArray(), QJsonArray({2, 0, 0, 10, 0, 1, 576, 12, 241}));
    // The image whose file is missing still gets an anchor, so there are two.
    EXPECT_EQ(d["anchors"].toArray().size(), 2);
    // The background: 50 rows of 300 bytes, 8200 in the BITMAP record.
    EXPECT_TRUE(d["record_ids"].toArray().contains(0x00E9));
    // Each row is 100 pixels × 3 bytes = 300 bytes, and 50 rows make 15000 bytes. The BITMAP
    // record holds 8200 of them and a CONTINUE record the remaining 6800.
    EXPECT_TRUE(d["continue_lengths"].toArray().contains(6800));
}

// An image of a picture whose file is gone is placed at its cell, without
// extent; one that names no picture keeps an anchor of zeros.
TEST(XlsCells, AnImageOfAMissingPictureFileStandsAtItsCell) {
    const std::string dir = TempDir();
    auto grid = MakeGrid({{"a"}}, 0);
    TTabExportXLS x;
    x.ExportSource = esStringGrid;
    x.StringGrid = grid.get();
    x.FileName = dir + "gone.xls";
    auto& gone = x.Pictures().Add();
    gone.SetFileName(dir + "gone.png");
    auto& placed = x.Images.Add();
    placed.PictureName = gone.Name();
    placed.Col = 3;
    placed.Row = 7;
    auto& nameless = x.Images.Add();
    nameless.PictureName = "no such picture";
    nameless.Col = 2;
    nameless.Row = 4;
    x.Execute();
    const QJsonArray anchors = DumpXls(x.FileName)["anchors"].toArray();
    ASSERT_EQ(anchors.size(), 2);
    // Start and end are both column 3, row 7 with zero offsets, since there is no file to measure
    // an extent from.
    EXPECT_EQ(anchors[0].toArray(), QJsonArray({2, 3, 0, 7, 0, 3, 0, 7, 0}));
    // A name matching no picture leaves every anchor field at 0, whatever its Col and Row.
    EXPECT_EQ(anchors[1].toArray(), QJsonArray({2, 0, 0, 0, 0, 0, 0, 0, 0}));
}

// A string grid's column of times, typed from its texts, is a time column
// with midnight among them or alone: each time is written in the time
// format, not as a date of 1899; dates stay dates.
TEST(XlsCells, TimeColumnsTypedFromTheirTexts) {
    // Column 1 is all midnight, column 3 mixes times with "00:00:00", and column 4 uses 12-hour
    // texts. Only column 2 holds dates, one of them with a midnight time.
    auto grid = MakeGrid({{"08:30", "00:00", "25/12/2024", "00:00", "1:05 PM"},
                          {"00:00", "00:00", "26/12/2024", "12:15", "12:00 AM"},
                          {"17:45", "00:00", "27/12/2024 00:00", "00:00:00", "11:59 PM"}},
                         0);
    std::string dir = TempDir();
    TTabExportXLS x;
    x.ExportSource = esStringGrid;
    x.StringGrid = grid.get();
    x.AutoCalcStrType = true;
    x.AllowCaptions = false;
    x.Formats().SetDateFormat("dd/mm/yyyy");
    x.Formats().SetTimeFormat("hh:nn");
    x.Formats().SetDateTimeFormat("dd/mm/yyyy hh:nn");
    x.FileName = dir + "times.xls";
    x.Execute();
    QJsonObject s = DumpXls(x.FileName)["sheets"].toArray()[0].toObject();
    // These are the texts expected in the hh:nn time format: "1:05 PM" becomes "13:05", "12:00 AM"
    // and "00:00:00" become "00:00", and nullptr marks a date cell.
    const char* times[3][5] = {{"08:30", "00:00", nullptr, "00:00", "13:05"},
                               {"00:00", "00:00", nullptr, "12:15", "00:00"},
                               {"17:45", "00:00", nullptr, "00:00", "23:59"}};
    for (int r = 0; r < 3; ++r)
        for (int c = 0; c < 5; ++c) {
            SCOPED_TRACE(std::to_string(r) + "," + std::to_string(c));
            QJsonObject cell = CellAt(s, r, c);
            if (times[r][c]) {
                EXPECT_EQ(cell["t"].toInt(), 1);
                EXPECT_EQ(cell["v"].toString().toStdString(), times[r][c]);
            } else {
                EXPECT_EQ(cell["t"].toInt(), 3) << "a date";
                EXPECT_EQ(cell["fmt"].toString().toStdString(), "dd/mm/yyyy");
            }
        }
}

// Texts longer than a shared string record, of characters outside the
// basic plane (two UTF-16 units each), are split between whole
// characters, at the SST record's end and at each CONTINUE record's: xlrd
// and LibreOffice read them back whole.
TEST(XlsCells, LongTextsSplitBetweenWholeCharacters) {
    // Four UTF-8 bytes, two UTF-16 units.
    const std::string grin = "\xF0\x9F\x98\x80";  // U+1F600
    const auto repeat = [](const std::string& s, int n) {
        std::string out;
        for (int i = 0; i < n; ++i) out += s;
        return out;
    };
    // In UTF-16 units the texts are 6001, 18001, 8403 and 6300 long, since é takes one unit and
    // the grin two. At two bytes a unit, each is longer than one 8224-byte record, and the second
    // needs more than four.
    const std::vector<std::string> texts = {
        "a" + repeat(grin, 3000),
        "a" + repeat(grin, 9000),
        "bc" + repeat(grin, 4200) + "z",
        repeat("\xC3\xA9" + grin, 2100),
    };
    auto grid = MakeGrid({{texts[0]}, {texts[1]}, {texts[2]}, {texts[3]}}, 0);
    std::string dir = TempDir();
    TTabExportXLS x;
    x.ExportSource = esStringGrid;
    x.StringGrid = grid.get();
    x.AllowCaptions = false;
    x.FileName = dir + "wide.xls";
    x.Execute();
    QJsonObject d = DumpXls(x.FileName);
    EXPECT_GE(d["continue_lengths"].toArray().size(), 4);
    EXPECT_LE(d["max_record"].toInt(), 8224);
    QJsonObject s = d["sheets"].toArray()[0].toObject();
    for (int r = 0; r < int(texts.size()); ++r)
        EXPECT_EQ(CellAt(s, r, 0)["v"].toString(), QString::fromStdString(texts[std::size_t(r)])) << r;

    const std::string out = dir + "lo/";
    // LibreOffice converts the workbook headless to ODS under a separate user installation. Each
    // text must then appear whole between tags in content.xml.
    RunProgram("/usr/bin/soffice", {"-env:UserInstallation=" + cbtest::officeProfile(dir + "lo-profile"), "--headless",
                                    "--convert-to", "ods", "--outdir", out, x.FileName});
    const std::string content = RunProgram("/usr/bin/unzip", {"-p", out + "wide.ods", "content.xml"});
    for (std::size_t r = 0; r < texts.size(); ++r)
        EXPECT_NE(content.find(">" + texts[r] + "<"), std::string::npos) << r;
}

TEST(XlsRecords, SharedStringPlan) {
    TsstStrings sst;
    // Equal texts get the index of their first Add. Case matters, so "A" counts as a new string.
    EXPECT_EQ(sst.Add("a"), 0u);
    EXPECT_EQ(sst.Add("bb"), 1u);
    EXPECT_EQ(sst.Add("a"), 0u);
    EXPECT_EQ(sst.Add("A"), 2u);
    sst.Add(std::string(3000, 'x'));
    sst.Add(std::string(4000, 'y'));  // does not fit the rest: a record of its own
    sst.Add(std::string(5000, 'z'));  // split over two records
    TBiffMemory out;
    sst.Write(out);
    auto recs = Records(out.Data());
    ASSERT_EQ(recs.size(), 4u);
    EXPECT_EQ(recs[0].Id, 0x00FC);
    EXPECT_EQ(recs[0].Body.substr(0, 8), std::string("\x07\0\0\0\x06\0\0\0", 8));
    // Each string here takes 3 header bytes plus 2 bytes a character: "a" 5, "bb" 7, "A" 5, and
    // the 3000 x's 6003, after 8 bytes of counts. That totals 6028, and the 4000 y's need 8003
    // bytes, more than the 2196 left, so they start the next record.
    EXPECT_EQ(recs[0].Body.size(), 8u + 5 + 7 + 5 + 6003);
    EXPECT_EQ(recs[1].Body.size(), 8003u);
    // The z's start a third record, where 3 header bytes and 4110 characters make 8223 bytes and
    // one more character would pass 8224. The remaining 890 characters follow in a fourth record
    // after a single leading byte.
    EXPECT_EQ(recs[2].Body.size(), 3u + 2 * 4110);
    EXPECT_EQ(recs[3].Body.size(), 1u + 2 * 890);
    EXPECT_EQ(recs[3].Body[0], '\x01');
    for (const auto& r : recs) EXPECT_LE(r.Body.size(), 8224u);
}

TEST(XlsRecords, DrawingGroupSplitsIntoContinueRecords) {
    TxlsBlip blip;
    blip.BlipType = 6;
    blip.Bytes.assign(20000, 'p');
    TBiffMemory out;
    WriteDrawingGroup(out, {{1, 2}}, {&blip}, {1});
    auto recs = Records(out.Data());
    ASSERT_EQ(recs.size(), 3u);
    EXPECT_EQ(recs[0].Id, 0x00EB);
    // The drawing group body is cut into 8220-byte pieces. Its 20167 bytes in all give records of
    // 8220, 8220 and 3727.
    EXPECT_EQ(recs[0].Body.size(), 8220u);
    EXPECT_EQ(recs[1].Id, 0x003C);
    EXPECT_EQ(recs[1].Body.size(), 8220u);
    std::size_t total = 0;
    for (const auto& r : recs) total += r.Body.size();
    // Container, drawing record, store with its entry and picture, options
    // and menu colours.
    EXPECT_EQ(total, 8u + 32 + 8 + 8 + 36 + 8 + 17 + 20000 + 8 + 18 + 8 + 16);
}

TEST(XlsCells, SheetEventsAndSourceErrors) {
    auto grid = MakeGrid({{"a"}, {"b"}, {"c"}}, 0);
    std::string dir = TempDir();
    TTabExportXLS x;
    x.FileName = dir + "events.xls";
    for (int i = 0; i < 2; ++i) {
        auto& s = x.Sheets().Add();
        s.ExportSource = esStringGrid;
        s.StringGrid = grid.get();
    }
    // A sheet with Exported false is left out of the file, so only two sheets are read back.
    x.Sheets().Add().Exported = false;  // left out
    std::vector<std::string> log;
    x.OnBeforeExportSheet = [&](TTabExportXLS&, int i) { log.push_back("before " + std::to_string(i)); };
    x.OnAfterExportSheet = [&](TTabExportXLS&, int i) { log.push_back("after " + std::to_string(i)); };
    // Record numbers run on across sheets, 1..3 then 4..6. They are reported even for rows the
    // handler refuses.
    x.OnExportedRecord = [&](TTabExport&, int n) { log.push_back("record " + std::to_string(n)); };
    // Only sheet 0 accepts its rows, so sheet 1 keeps just its caption row.
    x.OnAdvancedBeforeExportRow = [](TTabExportXLS&, int sheet, TTabExportRow&, bool& accept) { accept = sheet == 0; };
    x.Execute();
    EXPECT_EQ(log, (std::vector<std::string>{"before 0", "record 1", "record 2", "record 3", "after 0", "before 1",
                                             "record 4", "record 5", "record 6", "after 1"}));
    QJsonArray sheets = DumpXls(x.FileName)["sheets"].toArray();
    ASSERT_EQ(sheets.size(), 2);
    EXPECT_EQ(sheets[0].toObject()["name"].toString(), "Sheet 1");
    EXPECT_EQ(sheets[1].toObject()["nrows"].toInt(), 1) << "rows refused by the handler are not written";

    // With sheet 1's grid gone, Execute throws, and the message names the sheet by its one-based
    // default name.
    x.Sheets().Items(1).StringGrid = nullptr;
    try {
        x.Execute();
        ADD_FAILURE() << "no error";
    } catch (const ETabExportError& e) {
        EXPECT_STREQ(e.what(), "Sheet Sheet 2 define with error: Export source (StringGrid) is not assigned");
    }
}

// An abort among a sheet's records ends that sheet's rows: its footer is
// written, the next sheet is written whole and the workbook is finished;
// OnStopExport may let the export go on.
TEST(XlsCells, AnAbortAmongTheRecordsEndsThatSheetsRows) {
    auto grid = MakeGrid({{"a"}, {"b"}, {"c"}, {"d"}}, 0);
    const std::string dir = TempDir();
    for (bool goOn : {false, true}) {
        SCOPED_TRACE(goOn ? "goes on" : "stops");
        TTabExportXLS x;
        x.FileName = dir + (goOn ? "on.xls" : "stopped.xls");
        for (int i = 0; i < 2; ++i) {
            auto& s = x.Sheets().Add();
            s.ExportSource = esStringGrid;
            s.StringGrid = grid.get();
            s.AllowCaptions = false;
            s.Footer.Add("end");
        }
        std::vector<std::string> log;
        // Aborting at record 2 ends sheet 0 after two data rows. Record numbers run on across
        // sheets, so the second sheet's records never reach 2 again and that sheet is written
        // whole.
        x.OnExportedRecord = [](TTabExport& e, int n) {
            if (n == 2) e.Abort();
        };
        x.OnStopExport = [goOn](TTabExport&, bool& canContinue) { canContinue = goOn; };
        x.OnAfterExportSheet = [&](TTabExportXLS&, int i) { log.push_back("after " + std::to_string(i)); };
        x.OnEndExport = [&](TTabExport&) { log.push_back("end"); };
        x.Execute();
        EXPECT_EQ(log, (std::vector<std::string>{"after 0", "after 1", "end"}));
        const QJsonArray sheets = DumpXls(x.FileName)["sheets"].toArray();
        ASSERT_EQ(sheets.size(), 2);
        const QJsonObject first = sheets[0].toObject();
        // When stopped, sheet 0 has two data rows and the footer at row 2. When going on, it has
        // four rows and the footer at row 4.
        EXPECT_EQ(first["nrows"].toInt(), goOn ? 5 : 3);
        EXPECT_EQ(CellAt(first, goOn ? 4 : 2, 0)["v"].toString(), "end");
        EXPECT_EQ(sheets[1].toObject()["nrows"].toInt(), 5);
    }
}

// A sheet's source is kept still from the sheet's start (after
// OnBeforeExportSheet) to its end (before OnAfterExportSheet).
TEST(XlsCells, ASheetsSourceStaysStillWhileTheSheetIsWritten) {
    TListView list;
    list.AddColumn("Region", 80);
    list.AddItem("North");
    list.AddItem("South");
    TTabExportXLS x;
    x.FileName = TempDir() + "still.xls";
    x.ExportSource = esListView;
    x.ListView = &list;
    x.Header.Add("Title");
    x.Footer.Add("end");
    std::vector<std::string> log;
    // UpdateCount is sampled at each event: 0 before and after the sheet, 1 while the header,
    // caption and footer are written, and 0 again once Execute returns.
    auto note = [&](const std::string& what) { log.push_back(what + " " + std::to_string(list.UpdateCount())); };
    x.OnBeforeExportSheet = [&](TTabExportXLS&, int) { note("before sheet"); };
    // Only column 0 is noted, so each header row and footer row logs once.
    x.OnGetHeaderParams = [&](TxlsSheet&, int, int col, int, TxlsFormat&, std::string&) {
        if (col == 0) note("header");
    };
    x.OnGetCaptionParams = [&](TxlsSheet&, int, int, TxlsFormat&, std::string&) { note("caption"); };
    x.OnGetFooterParams = [&](TxlsSheet&, int, int col, int, TxlsFormat&, std::string&) {
        if (col == 0) note("footer");
    };
    x.OnAfterExportSheet = [&](TTabExportXLS&, int) { note("after sheet"); };
    x.Execute();
    EXPECT_EQ(log, (std::vector<std::string>{"before sheet 0", "header 1", "caption 1", "footer 1", "after sheet 0"}));
    EXPECT_EQ(list.UpdateCount(), 0);
}

TEST(XlsCells, PictureFromMemory) {
    // The chart picture can be handed over as bytes, without a file.
    QImage image(300, 200, QImage::Format_RGB888);
    image.fill(Qt::blue);
    QByteArray png;
    QBuffer buffer(&png);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    auto grid = MakeGrid({{"a"}}, 0);
    std::string dir = TempDir();
    TTabExportXLS x;
    x.ExportSource = esStringGrid;
    x.StringGrid = grid.get();
    x.FileName = dir + "memory.xls";
    auto& p = x.Pictures().Add();
    p.SetData(png.toStdString());
    x.Images.Add().PictureName = p.Name();
    x.Execute();
    QJsonObject d = DumpXls(x.FileName);
    ASSERT_EQ(d["anchors"].toArray().size(), 1);
    QJsonArray a = d["anchors"].toArray()[0].toArray();
    // Anchor entries 5 and 7 are the end column and end row. Both are checked only to lie past the
    // start.
    EXPECT_GT(a[5].toInt(), 0) << "a 300-pixel picture spans several columns";
    EXPECT_GT(a[7].toInt(), 5) << "and several rows";

    // Bytes that are not an image make Execute throw.
    x.Pictures().GetItem(0).SetData("not a picture");
    EXPECT_THROW(x.Execute(), ETabExportError);
}

// Whole numbers a number cell cannot hold exactly keep their digits as
// text, whatever type the column is guessed (a float column of IDs with one
// decimal among them, an integer column) and past 64 bits; the numbers it
// holds are numbers.
TEST(XlsCells, WholeNumbersPastADoublesDigitsStayText) {
    auto grid = MakeGrid({{"1234567890123456789", "99999999999999999999"},
                          {"12.5", "1"},
                          {"89014103211118510720", "-9007199254740993"},
                          {"42", "9007199254740991"}},
                         0);
    std::string dir = TempDir();
    TTabExportXLS x;
    x.ExportSource = esStringGrid;
    x.StringGrid = grid.get();
    x.AutoCalcStrType = true;
    x.AllowCaptions = false;
    x.FileName = dir + "ids.xls";
    x.Execute();
    QJsonObject s = DumpXls(x.FileName)["sheets"].toArray()[0].toObject();
    const struct {
        int Row, Col;
        const char* Text;  // nullptr: a number
        double Number;
    } cases[] = {{0, 0, "1234567890123456789", 0},  {1, 0, nullptr, 12.5},
                 {2, 0, "89014103211118510720", 0}, {3, 0, nullptr, 42},
                 {0, 1, "99999999999999999999", 0}, {1, 1, nullptr, 1},
                 {2, 1, "-9007199254740993", 0},    {3, 1, nullptr, 9007199254740991.0}};
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.Row) + "," + std::to_string(c.Col));
        QJsonObject cell = CellAt(s, c.Row, c.Col);
        if (c.Text) {
            EXPECT_EQ(cell["t"].toInt(), 1) << "text";
            EXPECT_EQ(cell["v"].toString().toStdString(), c.Text);
        } else {
            EXPECT_EQ(cell["t"].toInt(), 2) << "a number";
            EXPECT_EQ(cell["v"].toDouble(), c.Number);
        }
    }
}
