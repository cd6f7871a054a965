// Hyperlinks, cell notes and embedded charts of a workbook, read back by
// xlrd, LibreOffice and a record reader of our own.
#include "TabExportTestSupport.h"

#include "tabexport/core/CustomSource.h"
#include "tabexport/xls/TabExportXLS.h"
#include "tests/common/TestSupport.h"

#include <QImage>
#include <QJsonArray>

#include <gtest/gtest.h>

#include <map>
#include <set>

using namespace cb::tabexport;
using namespace cb::tabexport::test;

namespace {

// One record of the workbook stream: its 16-bit id and its body, without the 4-byte header that
// held the id and the length.
struct TRecord {
    std::uint16_t Id;
    std::string Body;
};

// Reads a little-endian 16-bit value, so the bytes 0x34 0x12 give 0x1234; s.at throws
// std::out_of_range when the two bytes run past the end, so a short body fails the test instead of
// being read beyond.
std::uint16_t U16(const std::string& s, std::size_t at) {
    return std::uint16_t(std::uint8_t(s.at(at)) | (std::uint8_t(s.at(at + 1)) << 8));
}
// Builds a little-endian 32-bit value from two U16 reads, with the low half first.
std::uint32_t U32(const std::string& s, std::size_t at) {
    return U16(s, at) | (std::uint32_t(U16(s, at + 2)) << 16);
}

// The BIFF records of the workbook stream, which olefile takes out.
std::vector<TRecord> WorkbookRecords(const std::string& file) {
    // The extracted stream sits next to the workbook under the same name plus ".stream", and each
    // call writes it again.
    const std::string stream = file + ".stream";
    RunProgram("/usr/bin/python3", {"-c",
                                    "import olefile,sys\n"
                                    "open(sys.argv[2],'wb').write(olefile.OleFileIO(sys.argv[1]).openstream('Workbook')"
                                    ".read())",
                                    file, stream});
    const std::string data = ReadFile(stream);
    std::vector<TRecord> out;
    // Each record is a 2-byte id, a 2-byte body length and the body, and the loop stops once fewer
    // than 4 bytes remain. substr clips a body whose stated length runs past the end, and pos then
    // passes the size, so the loop ends.
    for (std::size_t pos = 0; pos + 4 <= data.size();) {
        const std::size_t len = U16(data, pos + 2);
        out.push_back({U16(data, pos), data.substr(pos + 4, len)});
        pos += 4 + len;
    }
    return out;
}

// Drawing records (type, instance, body) found in a run of MSODRAWING bytes.
struct TDrawingRec {
    std::uint16_t Type;
    int Instance;
    std::string Body;
};
// Each drawing record has an 8-byte header: a word whose low 4 bits are the version and high 12
// bits the instance, a type word, then a 32-bit length. Container headers are stepped into, not
// over, so nested records come out flat and in file order, and the containers themselves are never
// added to out.
void DrawingRecords(const std::string& data, std::size_t from, std::size_t to, std::vector<TDrawingRec>& out) {
    for (std::size_t pos = from; pos + 8 <= to;) {
        const std::uint16_t verInst = U16(data, pos), type = U16(data, pos + 2);
        const std::uint32_t len = U32(data, pos + 4);
        if ((verInst & 0xF) == 0xF) {  // a container: its children follow
            pos += 8;
            continue;
        }
        // The body is clipped to the bytes left before to, so a length that runs past the range
        // gives a shorter body, and the larger pos then ends the loop.
        out.push_back({type, verInst >> 4, data.substr(pos + 8, std::min<std::size_t>(len, to - pos - 8))});
        pos += 8 + len;
    }
}

// What ReadSheets gathers for one worksheet, each list in record order.
struct TSheetView {
    std::vector<std::uint32_t> ShapeIds;
    std::vector<int> DrawingIds;
    std::vector<std::pair<int, int>> Objects;  // type, id
    std::vector<int> NoteObjects;
    std::vector<std::string> Hlinks;
    // Counts the 0x0809 records of type 0x0020 met while this sheet is the latest one.
    int Charts = 0;
    // The charts' cell references: id, sheet, first and last row, first and last column.
    std::vector<std::vector<int>> References;
};

// Per worksheet: shapes, drawings, objects, notes and links.
std::vector<TSheetView> ReadSheets(const std::vector<TRecord>& recs) {
    std::vector<TSheetView> sheets;
    // depth counts the open 0x0809 records not yet closed by a 0x000A: it is 1 inside the globals
    // or a worksheet, and 2 inside a chart within a worksheet. Sheet data is taken only once a
    // type 0x0010 record has opened a TSheetView, so nothing from the globals is gathered. A chart
    // is credited to the worksheet opened before it.
    int depth = 0;
    for (const TRecord& r : recs) {
        if (r.Id == 0x0809) {
            const std::uint16_t type = U16(r.Body, 2);
            if (type == 0x0010) sheets.emplace_back();
            if (type == 0x0020) ++sheets.back().Charts;
            ++depth;
        } else if (r.Id == 0x000A) {
            --depth;
        } else if (depth == 2 && r.Id == 0x1051 && U16(r.Body, 6) == 11) {
            std::vector<int> ref{r.Body[0]};
            for (std::size_t at = 9; at < 19; at += 2) ref.push_back(U16(r.Body, at));
            sheets.back().References.push_back(ref);
        } else if (depth == 1 && !sheets.empty()) {
            TSheetView& s = sheets.back();
            // Within the sheet's drawing bytes, a 0xF00A body starts with a shape id, and a 0xF008
            // record carries the drawing number in its instance.
            if (r.Id == 0x00EC) {
                std::vector<TDrawingRec> d;
                DrawingRecords(r.Body, 0, r.Body.size(), d);
                for (const auto& x : d) {
                    if (x.Type == 0xF00A) s.ShapeIds.push_back(U32(x.Body, 0));
                    if (x.Type == 0xF008) s.DrawingIds.push_back(x.Instance);
                }
            }
            // The object type is at offset 4 and the id at offset 6; the tests expect 25 for a
            // note, 8 for a picture and 5 for a chart.
            if (r.Id == 0x005D) s.Objects.push_back({U16(r.Body, 4), U16(r.Body, 6)});
            if (r.Id == 0x001C) s.NoteObjects.push_back(U16(r.Body, 6));
            if (r.Id == 0x01B8) s.Hlinks.push_back(r.Body);
        }
    }
    return sheets;
}

// Two columns of five rows: a region and a number.
void FillSource(TqeCustomSource& src) {
    auto& region = src.Columns().Add();
    region.SetColumnName("Region");
    region.Caption = "Region";
    auto& sales = src.Columns().Add();
    sales.SetColumnName("Sales");
    sales.Caption = "Sales";
    sales.ColumnType = ectFloat;
    // eof turns true when rec reaches 5, so records 0 to 4 are read, giving five rows.
    src.OnGetNextRecord = [](TqeCustomSource&, int rec, bool& eof) { eof = rec == 5; };
    src.OnGetColumnValue = [](TqeCustomSource&, int rec, TqeCustomColumn& c, std::string& v) {
        static const char* regions[] = {"North", "South", "East", "West", "Centre"};
        // Region cycles through the five names, and any other column gets 10 times (rec + 1), so
        // Sales runs 10, 20, 30, 40, 50.
        v = c.ColumnName() == "Region" ? regions[rec % 5] : std::to_string(10 * (rec + 1));
    };
}

// A chart with one series drawn from the Sales column and labelled by the Region column.
TxlsChart ColumnChart(const std::string& title) {
    TxlsChart c;
    c.Title = title;
    c.CategoryLabelsColumn = "Region";
    TxlsChartSeries s;
    s.DataColumn = "sales";  // case is ignored
    s.Title = "Sales";
    c.Series.push_back(s);
    return c;
}

// Seven hundred lines, each ending in a line feed and holding non-ASCII letters, so the note's
// text has to continue over several records and still come back whole.
const std::string kLongNote = [] {
    std::string s;
    for (int i = 0; i < 700; ++i) s += "Zeile " + std::to_string(i) + " größer\n";
    return s;
}();

}  // namespace

class XlsItems : public ::testing::Test {
protected:
    // Builds one workbook for every test in the suite and keeps its records in FRecords; no test
    // rewrites items.xls, so the order of the tests does not matter.
    static void SetUpTestSuite() {
        FDir = TempDir();
        FillSource(FSource);
        TTabExportXLS x;
        x.FileName = FDir + "items.xls";
        // Two sheets share one source and each gets its own chart; only sheet 0 then gets the
        // links, the notes and the picture, and sheet 1 gets a single note.
        for (int k = 0; k < 2; ++k) {
            TxlsSheet& s = x.Sheets().Add();
            s.Title = k ? "Second" : "First";
            s.ExportSource = esCustom;
            s.CustomSource = &FSource;
            s.Charts.push_back(ColumnChart(k ? "Second chart" : "Sales by region"));
        }
        TxlsSheet& s = x.Sheets().Items(0);
        // Each link goes to sheet 0 in column 4, in the row given.
        auto link = [&](TxlsHyperlinkStyle style, int row, const std::string& title, const std::string& target,
                        const std::string& tip = {}) {
            TxlsHyperlink& l = s.AddHyperlink();
            l.Style = style;
            l.Col = 4;
            l.Row = row;
            l.Title = title;
            l.Target = target;
            l.ScreenTip = tip;
        };
        link(hlsURL, 1, "Home", "https://example.org/a", "the home page");
        link(hlsLocalFile, 2, "Report", "/tmp/reports/Quarterly report 2024.txt");
        link(hlsURL, 3, "Mail", "mailto:sales@example.org");
        link(hlsCell, 4, "Jump", "Second!A2");
        link(hlsURL, 5, "", "https://example.org/untitled");  // no title: left out
        auto note = [&](int col, int row, const std::string& text) {
            TxlsNote& n = s.AddNote();
            n.Col = col;
            n.Row = row;
            n.Lines.SetText(text);
        };
        note(1, 1, "Short note");
        note(2, 3, kLongNote);
        note(1, 4, "  Größe: 東京\r\nzweite Zeile  ");
        note(256, 2, "beyond the last column: left out");
        // A picture between the notes and the chart.
        QImage image(40, 30, QImage::Format_RGB888);
        image.fill(Qt::red);
        image.save(QString::fromStdString(FDir + "pic.png"), "PNG");
        auto& picture = x.Pictures().Add();
        picture.SetFileName(FDir + "pic.png");
        auto& im = s.Images.Add();
        im.PictureName = picture.Name();
        im.Row = 12;
        // The second sheet's single note makes its drawing hold a note shape next to its chart.
        TxlsNote& other = x.Sheets().Items(1).AddNote();
        other.Col = 2;
        other.Row = 2;
        other.Lines.Add("On the second sheet");
        x.Execute();
        FRecords = WorkbookRecords(x.FileName);
    }
    static std::string FDir;
    static TqeCustomSource FSource;
    static std::vector<TRecord> FRecords;
};
// The static members declared in the class need these definitions outside it.
std::string XlsItems::FDir;
TqeCustomSource XlsItems::FSource;
std::vector<TRecord> XlsItems::FRecords;

TEST_F(XlsItems, ShapeAndObjectIdsAreDistinct) {
    // Every record body must stay within 8224 bytes, including the records that carry the long
    // note.
    for (const TRecord& r : FRecords) EXPECT_LE(r.Body.size(), 8224u) << std::hex << r.Id;
    const auto sheets = ReadSheets(FRecords);
    ASSERT_EQ(sheets.size(), 2u);
    // Each sheet its own drawing, and no shape id twice in the workbook.
    EXPECT_EQ(sheets[0].DrawingIds, std::vector<int>{1});
    EXPECT_EQ(sheets[1].DrawingIds, std::vector<int>{2});
    std::set<std::uint32_t> ids;
    for (const auto& s : sheets)
        for (std::uint32_t id : s.ShapeIds) EXPECT_TRUE(ids.insert(id).second) << "shape id " << id << " twice";
    // Group shape, three notes, the picture, the chart.
    EXPECT_EQ(sheets[0].ShapeIds, (std::vector<std::uint32_t>{1024, 1025, 1026, 1027, 1028, 1029}));
    EXPECT_EQ(sheets[1].ShapeIds, (std::vector<std::uint32_t>{2048, 2049, 2050}));
    // Objects: notes 1-3 (type 25), the picture 4 (type 8), the chart 5 (type 5).
    EXPECT_EQ(sheets[0].Objects, (std::vector<std::pair<int, int>>{{25, 1}, {25, 2}, {25, 3}, {8, 4}, {5, 5}}));
    EXPECT_EQ(sheets[0].NoteObjects, (std::vector<int>{1, 2, 3}));
    EXPECT_EQ(sheets[0].Charts, 1);
    // Values from the Sales column, labels from the Region column, rows 2-6,
    // each on its own sheet.
    EXPECT_EQ(sheets[0].References, (std::vector<std::vector<int>>{{1, 0, 1, 5, 1, 1}, {2, 0, 1, 5, 0, 0}}));
    EXPECT_EQ(sheets[1].References, (std::vector<std::vector<int>>{{1, 1, 1, 5, 1, 1}, {2, 1, 1, 5, 0, 0}}));
    EXPECT_EQ(sheets[1].Objects, (std::vector<std::pair<int, int>>{{25, 1}, {5, 2}}));
    // The drawing group counts every shape of both drawings.
    for (const TRecord& r : FRecords)
        if (r.Id == 0x00EB) {
            std::vector<TDrawingRec> d;
            DrawingRecords(r.Body, 0, r.Body.size(), d);
            for (const auto& x : d)
                if (x.Type == 0xF006) {
                    // 2048 + 3 is one past sheet 1's last id, 2050, and the nine shapes are sheet
                    // 0's six plus sheet 1's three.
                    EXPECT_EQ(U32(x.Body, 0), 2048u + 3);  // next free id
                    EXPECT_EQ(U32(x.Body, 4), 3u);         // clusters + 1
                    EXPECT_EQ(U32(x.Body, 8), 9u);         // shapes
                    EXPECT_EQ(U32(x.Body, 12), 2u);        // drawings
                }
        }
    // A URL link of a 4-character title and a 21-character target.
    ASSERT_EQ(sheets[0].Hlinks.size(), 4u);
    // The link without a title is left out, which leaves four. The size is 60 fixed bytes plus two
    // bytes per UTF-16 character: 60 + 8 + 42 = 110.
    EXPECT_EQ(sheets[0].Hlinks[0].size(), 60u + 2 * 4 + 2 * 21);
}

TEST_F(XlsItems, XlrdReadsLinksAndNotes) {
    const std::string out =
        RunProgram("/usr/bin/python3",
                   {"-c",
                    "import xlrd,sys,json\n"
                    "b=xlrd.open_workbook(sys.argv[1],formatting_info=True)\n"
                    "s=b.sheet_by_index(0)\n"
                    "print(json.dumps({'links':[[h.frowx,h.fcolx,h.type,h.url_or_path,h.textmark,h.desc,h.quicktip] "
                    "for h in s.hyperlink_list],"
                    "'notes':{'%d,%d'%k:v.text for k,v in s.cell_note_map.items()},"
                    "'cells':[s.cell_value(r,3) for r in range(4)],"
                    "'second':{'%d,%d'%k:v.text for k,v in b.sheet_by_index(1).cell_note_map.items()}}))",
                    FDir + "items.xls"});
    const QJsonObject d = QJsonDocument::fromJson(QByteArray::fromStdString(out)).object();
    const QJsonArray links = d["links"].toArray();
    ASSERT_EQ(links.size(), 4) << out;
    // f indexes the Python list: 2 is the type, 3 the URL or path, 4 the text mark and 6 the quick
    // tip.
    auto field = [&](int i, int f) { return links[i].toArray()[f].toVariant().toString().toStdString(); };
    EXPECT_EQ(field(0, 2), "url");
    EXPECT_EQ(field(0, 3), "https://example.org/a");
    EXPECT_EQ(field(0, 6), "the home page");
    EXPECT_EQ(field(1, 2), "local file");
    EXPECT_EQ(field(1, 3), "/tmp/reports/Quarterly report 2024.txt");
    EXPECT_EQ(field(2, 3), "mailto:sales@example.org");
    EXPECT_EQ(field(3, 2), "workbook");
    EXPECT_EQ(field(3, 4), "Second!A2");
    // The links were placed at Col 4 in Rows 1 to 4 and read back from 0-based column 3, rows 0 to
    // 3, each holding its title.
    EXPECT_EQ(d["cells"].toArray(), QJsonArray({"Home", "Report", "Mail", "Jump"}));
    const QJsonObject notes = d["notes"].toObject();
    ASSERT_EQ(notes.size(), 3) << out;
    // Keys are 0-based "row,col": note(1,1) becomes "0,0", note(2,3) becomes "2,1" and note(1,4)
    // becomes "3,0"; the note in column 256 is absent, which leaves three.
    EXPECT_EQ(notes["0,0"].toString().toStdString(), "Short note");
    // Trimmed, line breaks as single line feeds, other scripts kept.
    EXPECT_EQ(notes["3,0"].toString().toStdString(), "Größe: 東京\nzweite Zeile");
    // The long note continues over several records and comes back whole.
    std::string longText = kLongNote.substr(0, kLongNote.size() - 1);
    EXPECT_EQ(notes["2,1"].toString().toStdString(), longText);
    EXPECT_EQ(d["second"].toObject()["1,1"].toString().toStdString(), "On the second sheet");
}

TEST_F(XlsItems, LibreOfficeShowsAnnotationsLinksAndCharts) {
    const std::string out = FDir + "lo/";
    RunProgram("/usr/bin/soffice", {"-env:UserInstallation=" + cbtest::officeProfile(FDir + "lo-profile"), "--headless",
                                    "--convert-to", "ods", "--outdir", out, FDir + "items.xls"});
    const std::string content = RunProgram("/usr/bin/unzip", {"-p", out + "items.ods", "content.xml"});
    // Each search restarts one character after the last match, so overlapping occurrences are
    // counted too.
    auto count = [&](const std::string& what) {
        int n = 0;
        for (std::size_t at = content.find(what); at != std::string::npos; at = content.find(what, at + 1)) ++n;
        return n;
    };
    // Four annotations: the three kept notes of the first sheet and the one note of the second.
    EXPECT_EQ(count("<office:annotation"), 4) << content.substr(0, 4000);
    EXPECT_NE(content.find("Short note"), std::string::npos);
    EXPECT_NE(content.find(">Größe: <"), std::string::npos);
    EXPECT_NE(content.find(">東京<"), std::string::npos);
    EXPECT_NE(content.find("xlink:href=\"https://example.org/a\""), std::string::npos);
    EXPECT_NE(content.find("xlink:href=\"mailto:sales@example.org\""), std::string::npos);
    // The local file path comes back with its spaces written as %20.
    EXPECT_NE(content.find("Quarterly%20report%202024.txt"), std::string::npos);
    // The cell link to Second!A2 appears as an in-document reference starting with #Second.
    EXPECT_NE(content.find("#Second"), std::string::npos);
    // A chart object on each sheet, drawn from the exported cells.
    EXPECT_EQ(count("<draw:object "), 2);
    const std::string list = RunProgram("/usr/bin/unzip", {"-l", out + "items.ods"});
    // The first embedded object is expected to hold the first sheet's chart, with its title and
    // the bar class that the column chart is shown as.
    EXPECT_NE(list.find("Object 1/content.xml"), std::string::npos) << list;
    const std::string chart = RunProgram("/usr/bin/unzip", {"-p", out + "items.ods", "Object 1/content.xml"});
    EXPECT_NE(chart.find("Sales by region"), std::string::npos);
    EXPECT_NE(chart.find("chart:class=\"chart:bar\""), std::string::npos) << chart.substr(0, 3000);
}
