// Hyperlinks and cell notes at the ends of what a workbook holds: every
// link and note is written whole, read back whole by xlrd and LibreOffice,
// or refused with a message that names it, and the old file stays.
#include "TabExportTestSupport.h"

#include "tabexport/xls/TabExportXLS.h"
#include "tests/common/TestSupport.h"

#include <QJsonArray>

#include <set>

#include <gtest/gtest.h>

using namespace cb::tabexport;
using namespace cb::tabexport::test;

namespace {

// A text of n characters whose end tells where it was cut.
std::string Marked(const std::string& head, std::size_t n, const std::string& tail) {
    std::string s = head;
    for (std::size_t i = 0; s.size() + tail.size() < n; ++i) s += char('a' + i % 26);
    return s + tail;
}

struct TLink {
    TxlsHyperlinkStyle Style;
    std::string Title, Target, Tip;
};

TxlsHyperlink& AddLink(TTabExportXLS& x, int row, int col, const TLink& l) {
    TxlsHyperlink& h = x.AddHyperlink();
    h.Row = row;
    h.Col = col;
    h.Style = l.Style;
    h.Title = l.Title;
    h.Target = l.Target;
    h.ScreenTip = l.Tip;
    return h;
}

// What xlrd reads of the first sheet's links and notes.
QJsonObject LinksAndNotes(const std::string& file) {
    const std::string out = RunProgram(
        "/usr/bin/python3", {"-c",
                             "import xlrd,sys,json\n"
                             "s=xlrd.open_workbook(sys.argv[1],formatting_info=True).sheet_by_index(0)\n"
                             "print(json.dumps({'links':[[h.frowx,h.fcolx,h.type,h.url_or_path,h.textmark,h.desc,"
                             "h.quicktip,s.cell_value(h.frowx,h.fcolx)] for h in s.hyperlink_list],"
                             "'notes':[[k[0],k[1],v.text] for k,v in sorted(s.cell_note_map.items())]}))",
                             file});
    return QJsonDocument::fromJson(QByteArray::fromStdString(out)).object();
}

std::string At(const QJsonArray& row, int i) {
    return row[i].toString().toStdString();
}

std::unique_ptr<cb::grid::TBaseGrid> SmallGrid() {
    return MakeGrid({{"Name"}, {"a"}}, 1);
}

void Prepare(TTabExportXLS& x, cb::grid::TBaseGrid* grid, const std::string& file) {
    x.ExportSource = esStringGrid;
    x.StringGrid = grid;
    x.FileName = file;
}

}  // namespace

// A link record holds 8,224 bytes: a web link 60 bytes and two per
// character of its title and target, a file link 95 bytes, two per
// character of its title and three of its target (the 8-bit name and the
// full one), a place in the workbook 44 and two per character of both.
TEST(XlsLinkLimits, LongLinksAreWrittenWhole) {
    const std::string dir = TempDir();
    auto grid = SmallGrid();
    TTabExportXLS x;
    Prepare(x, grid.get(), dir + "links.xls");
    const std::vector<TLink> links = {
        {hlsURL, "Home", Marked("https://example.org/", 1001, "?end=1001"), "tip"},
        {hlsURL, "Home", Marked("https://example.org/", 1500, "?end=1500"), ""},
        {hlsURL, "Home", Marked("https://example.org/", 3000, "?end=3000"), ""},
        // Title and target together fill the record to its last byte.
        {hlsURL, Marked("T", 1500, "title end"), Marked("https://example.org/", 2582, "?end=2582"), ""},
        {hlsURL, "Mail", Marked("mailto:", 2000, "@example.org"), ""},
        {hlsLocalFile, "File", Marked("/tmp/reports/", 1500, "end.txt"), ""},
        {hlsLocalFile, Marked("F", 10, "!"), Marked("/tmp/reports/", 2703, "end.txt"), ""},
        {hlsCell, "Place", Marked("Sheet 1!A1", 3000, ""), ""},
        {hlsURL, "Tip", "https://example.org/tip", Marked("tip ", 4106, "tip end")},
    };
    for (std::size_t i = 0; i < links.size(); ++i) AddLink(x, int(i) + 3, 2, links[i]);
    x.Execute();
    const QJsonArray read = LinksAndNotes(x.FileName)["links"].toArray();
    ASSERT_EQ(read.size(), int(links.size()));
    for (std::size_t i = 0; i < links.size(); ++i) {
        SCOPED_TRACE(i);
        const QJsonArray r = read[int(i)].toArray();
        const TLink& l = links[i];
        EXPECT_EQ(r[0].toInt(), int(i) + 2);
        EXPECT_EQ(r[1].toInt(), 1);
        EXPECT_EQ(At(r, l.Style == hlsCell ? 4 : 3), l.Target);
        EXPECT_EQ(At(r, 5), l.Title);
        EXPECT_EQ(At(r, 6), l.Tip);
        EXPECT_EQ(At(r, 7), l.Title) << "the cell shows the title";
    }
    // LibreOffice links each cell to the whole address.
    const std::string out = dir + "lo/";
    RunProgram("/usr/bin/soffice", {"-env:UserInstallation=" + cbtest::officeProfile(dir + "lo-profile"), "--headless",
                                    "--convert-to", "ods", "--outdir", out, x.FileName});
    const std::string content = RunProgram("/usr/bin/unzip", {"-p", out + "links.ods", "content.xml"});
    for (const char* end : {"?end=1001\"", "?end=1500\"", "?end=3000\"", "?end=2582\"", "@example.org\""})
        EXPECT_NE(content.find(end), std::string::npos) << end;
}

TEST(XlsLinkLimits, LinksTooLongForTheRecordAreRefused) {
    const std::string dir = TempDir();
    auto grid = SmallGrid();
    struct TCase {
        const char* Name;
        TLink Link;
        const char* Message;
    } cases[] = {
        {"web link one byte over",
         {hlsURL, Marked("T", 1500, "!"), Marked("https://example.org/", 2583, "!"), ""},
         "The hyperlink at column 2, row 3 of the sheet 'Sheet 1' is too long for an XLS workbook: its title "
         "(1,500 characters) and target (2,583 characters) take 8,226 bytes of a link record that holds 8,224"},
        {"web link of 5,000 characters",
         {hlsURL, "Home", Marked("https://example.org/", 5000, "!"), ""},
         "target (5,000 characters) take 10,068 bytes"},
        {"file link one byte over",
         {hlsLocalFile, Marked("F", 10, "!"), Marked("/tmp/", 2704, "!"), ""},
         "8,227 bytes"},
        {"place in the workbook", {hlsCell, "Place", Marked("Sheet 1!A1", 4100, ""), ""}, "take 8,254 bytes"},
        {"title alone", {hlsURL, Marked("T", 4100, "!"), "https://example.org/", ""}, "its title (4,100 characters)"},
        {"screen tip",
         {hlsURL, "Home", "https://example.org/", Marked("tip ", 4107, "!")},
         "The screen tip of the hyperlink at column 2, row 3 of the sheet 'Sheet 1' has 4,107 characters; an XLS "
         "workbook holds at most 4,106"},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Name);
        TTabExportXLS x;
        Prepare(x, grid.get(), dir + "refused.xls");
        WriteFile(x.FileName, "old");
        AddLink(x, 3, 2, c.Link);
        bool begun = false;
        x.OnBeginExport = [&](TTabExport&) { begun = true; };
        try {
            x.Execute();
            ADD_FAILURE() << "no error";
        } catch (const ETabExportError& e) {
            EXPECT_NE(std::string(e.what()).find(c.Message), std::string::npos) << e.what();
        }
        EXPECT_FALSE(begun) << "refused before the export begins";
        EXPECT_EQ(ReadFile(x.FileName), "old");
    }
}

// Places: a link in columns 1-256, a note in 1-255 (its box stands right
// of it); rows 1-65,536. Outside those columns an item is no item and is
// left out; below the sheet's last row it cannot be written and is refused.
TEST(XlsLinkLimits, PlacesAtTheEndsOfTheSheet) {
    const std::string dir = TempDir();
    auto grid = SmallGrid();
    TTabExportXLS x;
    Prepare(x, grid.get(), dir + "places.xls");
    const TLink link{hlsURL, "L", "https://example.org/", ""};
    for (auto [col, row] : {std::pair{256, 65536},
                            {1, 1},
                            {257, 5},
                            {0, 5},
                            {-1, 5},
                            {INT_MIN, 5},
                            {INT_MAX, 5},
                            {3, 0},
                            {3, -1},
                            {3, INT_MIN}})
        AddLink(x, row, col, link);
    auto note = [&](int col, int row, const std::string& text) {
        TxlsNote& n = x.AddNote();
        n.Col = col;
        n.Row = row;
        n.Lines.SetText(text);
    };
    for (auto [col, row] :
         {std::pair{255, 65536}, {1, 1}, {256, 5}, {0, 5}, {INT_MIN, 5}, {INT_MAX, 5}, {3, 0}, {3, INT_MIN}})
        note(col, row, "note " + std::to_string(col) + "," + std::to_string(row));
    note(4, 4, " \r\n\t ");  // nothing left once trimmed: no note
    x.Execute();
    const QJsonObject d = LinksAndNotes(x.FileName);
    const QJsonArray links = d["links"].toArray();
    ASSERT_EQ(links.size(), 2);
    EXPECT_EQ(links[0].toArray()[0].toInt(), 65535);
    EXPECT_EQ(links[0].toArray()[1].toInt(), 255);
    EXPECT_EQ(links[1].toArray()[0].toInt(), 0);
    const QJsonArray notes = d["notes"].toArray();
    ASSERT_EQ(notes.size(), 2);
    EXPECT_EQ(notes[0].toArray(), QJsonArray({0, 0, "note 1,1"}));
    EXPECT_EQ(notes[1].toArray(), QJsonArray({65535, 254, "note 255,65536"}));

    struct TCase {
        const char* Name;
        std::function<void(TTabExportXLS&)> Add;
        const char* Message;
    } cases[] = {
        {"link below the last row", [&](TTabExportXLS& y) { AddLink(y, 65537, 1, link); },
         "The sheet 'Sheet 1' has a hyperlink at column 1, row 65,537; an XLS sheet holds 65,536 rows"},
        {"link far below", [&](TTabExportXLS& y) { AddLink(y, INT_MAX, 1, link); }, "row 2,147,483,647"},
        {"note below the last row",
         [](TTabExportXLS& y) {
             TxlsNote& n = y.AddNote();
             n.Col = 2;
             n.Row = 65537;
             n.Lines.Add("x");
         },
         "The sheet 'Sheet 1' has a note at column 2, row 65,537; an XLS sheet holds 65,536 rows"},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Name);
        TTabExportXLS y;
        Prepare(y, grid.get(), dir + "refused.xls");
        WriteFile(y.FileName, "old");
        c.Add(y);
        try {
            y.Execute();
            ADD_FAILURE() << "no error";
        } catch (const ETabExportError& e) {
            EXPECT_NE(std::string(e.what()).find(c.Message), std::string::npos) << e.what();
        }
        EXPECT_EQ(ReadFile(y.FileName), "old");
    }
}

// A note holds at most 32,767 characters, as a cell's text does in the
// spreadsheet; a longer one is refused, not cut.
TEST(XlsNoteLimits, LongNotesAreWholeOrRefused) {
    const std::string dir = TempDir();
    auto grid = SmallGrid();
    TTabExportXLS x;
    Prepare(x, grid.get(), dir + "notes.xls");
    const std::string longest = Marked("Anfang ", 32767 - 6, " Ende"), wide = Marked("東京 ", 20000, " Ende");
    for (auto [col, text] : {std::pair{1, &longest}, {2, &wide}}) {
        TxlsNote& n = x.AddNote();
        n.Col = col;
        n.Row = col;
        n.Lines.Add(*text);
    }
    x.Execute();
    const QJsonArray notes = LinksAndNotes(x.FileName)["notes"].toArray();
    ASSERT_EQ(notes.size(), 2);
    EXPECT_EQ(At(notes[0].toArray(), 2), longest);
    EXPECT_EQ(At(notes[1].toArray(), 2), wide);

    WriteFile(x.FileName, "old");
    x.Notes[0].Lines.Clear();
    x.Notes[0].Lines.Add(Marked("x", 32768, "!"));
    try {
        x.Execute();
        ADD_FAILURE() << "no error";
    } catch (const ETabExportError& e) {
        EXPECT_STREQ(e.what(),
                     "The note at column 1, row 1 of the sheet 'Sheet 1' has 32,768 characters; an XLS workbook "
                     "holds at most 32,767 in a note");
    }
    EXPECT_EQ(ReadFile(x.FileName), "old");
}

// A note's text continues over records of at most 4,111 UTF-16 units, each
// read on its own: a letter above U+FFFF (two units) stays whole in one of
// them, so every reader reads the note back.
TEST(XlsNoteLimits, LettersAboveTheBasicPlaneStayWholeAcrossRecords) {
    const std::string dir = TempDir();
    auto grid = SmallGrid();
    TTabExportXLS x;
    Prepare(x, grid.get(), dir + "clefs.xls");
    std::string clefs;
    for (int i = 0; i < 2100; ++i) clefs += "\xF0\x9D\x84\x9E";  // U+1D11E
    TxlsNote& n = x.AddNote();
    n.Col = 1;
    n.Row = 1;
    n.Lines.Add(clefs);
    x.Execute();
    const QJsonArray notes = LinksAndNotes(x.FileName)["notes"].toArray();
    ASSERT_EQ(notes.size(), 1);
    EXPECT_EQ(At(notes[0].toArray(), 2), clefs);
}

namespace {

std::uint16_t U16(const std::string& s, std::size_t at) {
    return std::uint16_t(std::uint8_t(s.at(at)) | (std::uint8_t(s.at(at + 1)) << 8));
}
std::uint32_t U32(const std::string& s, std::size_t at) {
    return U16(s, at) | (std::uint32_t(U16(s, at + 2)) << 16);
}

// The shape ids of every sheet's drawing and the drawing group's clusters
// (drawing, ids used), from the workbook stream.
struct TShapes {
    std::vector<std::uint32_t> Ids;
    std::uint32_t NextId = 0;
    std::vector<std::pair<std::uint32_t, std::uint32_t>> Clusters;
};

TShapes ShapesOf(const std::string& file) {
    const std::string stream = file + ".stream";
    RunProgram("/usr/bin/python3", {"-c",
                                    "import olefile,sys\n"
                                    "open(sys.argv[2],'wb').write(olefile.OleFileIO(sys.argv[1]).openstream('Workbook')"
                                    ".read())",
                                    file, stream});
    const std::string data = ReadFile(stream);
    TShapes out;
    auto walk = [&](const std::string& body) {
        for (std::size_t pos = 0; pos + 8 <= body.size();) {
            const std::uint16_t verInst = U16(body, pos), type = U16(body, pos + 2);
            const std::uint32_t len = U32(body, pos + 4);
            if ((verInst & 0xF) == 0xF) {  // a container: its children follow
                pos += 8;
                continue;
            }
            if (type == 0xF00A) out.Ids.push_back(U32(body, pos + 8));
            if (type == 0xF006) {
                out.NextId = U32(body, pos + 8);
                for (std::size_t at = pos + 24; at + 8 <= pos + 8 + len; at += 8)
                    out.Clusters.push_back({U32(body, at), U32(body, at + 4)});
            }
            pos += 8 + len;
        }
    };
    for (std::size_t pos = 0; pos + 4 <= data.size();) {
        const std::uint16_t id = U16(data, pos);
        const std::size_t len = U16(data, pos + 2);
        // The drawing group's first record holds its shape clusters whole.
        if (id == 0x00EC || id == 0x00EB) walk(data.substr(pos + 4, len));
        pos += 4 + len;
    }
    return out;
}

}  // namespace

// A drawing of more than 1,024 shapes takes further clusters of shape ids:
// no id is the same as another sheet's.
TEST(XlsNoteLimits, ManyNotesKeepTheirShapeIdsApart) {
    const std::string dir = TempDir();
    auto grid = SmallGrid();
    TTabExportXLS x;
    Prepare(x, grid.get(), dir + "many.xls");
    x.Sheets().Add().StringGrid = grid.get();
    x.Sheets().Add().StringGrid = grid.get();
    for (int k = 0; k < 2; ++k) {
        TxlsSheet& s = x.Sheets().Items(k);
        s.ExportSource = esStringGrid;
        for (int i = 0; i < (k == 0 ? 2500 : 3); ++i) {
            TxlsNote& n = s.AddNote();
            n.Col = 1 + i % 200;
            n.Row = 1 + i / 200;
            n.Lines.Add("n" + std::to_string(i));
        }
    }
    x.Execute();
    const TShapes shapes = ShapesOf(x.FileName);
    ASSERT_EQ(shapes.Ids.size(), 2501u + 4u);
    std::set<std::uint32_t> distinct(shapes.Ids.begin(), shapes.Ids.end());
    EXPECT_EQ(distinct.size(), shapes.Ids.size()) << "a shape id twice";
    // The first sheet's 2,501 shapes fill clusters 1 to 3, the second's 4 cluster 4.
    EXPECT_EQ(shapes.Ids.front(), 1024u);
    EXPECT_EQ(shapes.Ids[2500], 1024u + 2500);
    EXPECT_EQ(shapes.Ids[2501], 4096u);
    EXPECT_EQ(shapes.NextId, 4096u + 4);
    EXPECT_EQ(shapes.Clusters,
              (std::vector<std::pair<std::uint32_t, std::uint32_t>>{{1, 1024}, {1, 1024}, {1, 453}, {2, 4}}));
    const std::string notes = RunProgram("/usr/bin/python3", {"-c",
                                                              "import xlrd,sys\n"
                                                              "b=xlrd.open_workbook(sys.argv[1],formatting_info=True)\n"
                                                              "print(len(b.sheet_by_index(0).cell_note_map),"
                                                              "b.sheet_by_index(0).cell_note_map[(12,99)].text,"
                                                              "len(b.sheet_by_index(1).cell_note_map))",
                                                              x.FileName});
    EXPECT_EQ(notes, "2500 n2499 3\n");

    // Objects of a sheet are numbered in 16 bits.
    TTabExportXLS y;
    Prepare(y, grid.get(), dir + "objects.xls");
    WriteFile(y.FileName, "old");
    for (int i = 0; i < 5; ++i) y.Images.Add();
    y.Charts.resize(65531);
    try {
        y.Execute();
        ADD_FAILURE() << "no error";
    } catch (const ETabExportError& e) {
        EXPECT_STREQ(e.what(),
                     "The sheet 'Sheet 1' has 65,536 notes, pictures and charts; an XLS sheet holds at most 65,535");
    }
    EXPECT_EQ(ReadFile(y.FileName), "old");
}
