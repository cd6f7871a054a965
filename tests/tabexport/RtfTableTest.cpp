// The RTF table export, read back by unrtf and LibreOffice and checked for
// balanced groups and table indexes that exist.
#include "tabexport/rtf/TabExportRTF.h"
#include "tests/tabexport/TabExportTestSupport.h"

#include "platform/rtl/Streams.h"
#include "tests/common/TestSupport.h"

#include <gtest/gtest.h>

#include <map>
#include <regex>
#include <set>
#include <sstream>

using namespace cb::tabexport;
using namespace cb::tabexport::test;

namespace {

// Every match of Pattern in Text, as its groups.
std::vector<std::vector<std::string>> AllMatches(const std::string& text, const std::string& pattern) {
    std::vector<std::vector<std::string>> out;
    const std::regex re(pattern);
    for (auto it = std::sregex_iterator(text.begin(), text.end(), re); it != std::sregex_iterator(); ++it) {
        out.emplace_back();
        for (size_t g = 0; g < it->size(); ++g) out.back().push_back((*it)[g]);
    }
    return out;
}

const char* kTitle = "Q1 (draft {x} \\ caf\xC3\xA9";

TTable Sample() {
    return {{"Name", "Amount", "Note"},
            {"North", "12.5", "a\\b"},
            {"South {z}", "7", "\xE2\x82\xAC caf\xC3\xA9"},
            {"East", "3", "plain"}};
}

void Prepare(TTabExportRTF& x, cb::grid::TBaseGrid& grid) {
    x.ExportSource = esStringGrid;
    x.StringGrid = &grid;
    x.CaptionRow = 0;
    x.Header.Add(kTitle);
    x.Header.Add("second line");
    x.Footer.Add("End {y}");
}

// Groups balance, and every \fN and colour index names a table entry;
// colour entries are unique.
void CheckStructure(const std::string& rtf) {
    int depth = 0;
    for (size_t i = 0; i < rtf.size(); ++i) {
        if (rtf[i] == '\\') {
            ++i;  // an escaped character or the first of a control word
            continue;
        }
        if (rtf[i] == '{') ++depth;
        if (rtf[i] == '}') --depth;
        ASSERT_GE(depth, 0) << "at " << i;
        if (depth == 0) {
            ASSERT_EQ(rtf.find_first_not_of("\r\n", i + 1), std::string::npos) << "text after the end";
        }
    }
    EXPECT_EQ(depth, 0);
    std::smatch m;
    ASSERT_TRUE(std::regex_search(rtf, m, std::regex(R"(\{\\fonttbl((?:\{[^}]*\})*)\})")));
    const int fonts = int(AllMatches(rtf, R"(\{\\f\d+\\fnil )").size());
    ASSERT_TRUE(std::regex_search(rtf, m, std::regex(R"(\{\\colortbl([^}]*)\})")));
    std::string table = m[1];
    std::vector<std::string> colours;
    for (const auto& g : AllMatches(table, R"(\\red\d+\\green\d+\\blue\d+;)")) colours.push_back(g[0]);
    EXPECT_EQ(std::set<std::string>(colours.begin(), colours.end()).size(), colours.size()) << table;
    ASSERT_FALSE(colours.empty());
    EXPECT_EQ(colours[0], "\\red0\\green0\\blue0;");
    std::string body = rtf.substr(rtf.find("\\paperw"));
    for (const auto& g : AllMatches(body, R"((?:^|[^\\])\\(f|cf|cbpat|highlight)(\d+))")) {
        int n = std::stoi(g[2]);
        if (g[1] == "f")
            EXPECT_LT(n, fonts) << g[0];
        else
            EXPECT_LT(n, int(colours.size())) << g[0];
    }
}

}  // namespace

TEST(RtfTable, DocumentReadsBackInUnrtfAndLibreOffice) {
    auto grid = MakeGrid(Sample(), 1);
    TTabExportRTF x;
    Prepare(x, *grid);
    std::string dir = TempDir();
    x.FileName = dir + "/table.rtf";
    x.Execute();
    std::string rtf = ReadFile(x.FileName);
    CheckStructure(rtf);
    // the caption and data texts, escaped
    EXPECT_NE(rtf.find("a\\\\b"), std::string::npos);
    EXPECT_NE(rtf.find("South \\{z\\}"), std::string::npos);
    EXPECT_NE(rtf.find("Q1 (draft \\{x\\} \\\\ caf\\'e9"), std::string::npos);
    // every row (caption and three data rows) with its own definition:
    // boundaries grow by width x X x 15 + 10; sizes in positive half-points
    std::vector<long> cellx;
    for (const auto& g : AllMatches(rtf, R"(\\cellx(\d+))")) cellx.push_back(std::stol(g[1]));
    ASSERT_EQ(cellx.size(), 4u * 3u);
    EXPECT_GT(cellx[0], 36 + 10);
    EXPECT_EQ(AllMatches(rtf, R"(\\trowd)").size(), 4u);
    EXPECT_EQ(AllMatches(rtf, R"(\\row\b)").size(), 4u);
    EXPECT_TRUE(AllMatches(rtf, R"(\\fs-)").empty());
    EXPECT_FALSE(AllMatches(rtf, R"(\\fs20\b)").empty());

    std::string text = RunProgram("/usr/bin/unrtf", {"--text", x.FileName});
    for (const char* s : {"Q1 (draft {x} \\ caf", "second line", "End {y}", "South {z}", "a\\b", "North", "12.5"})
        EXPECT_NE(text.find(s), std::string::npos) << s << "\n" << text;

    // As the word processor lays it out: the captions side by side on one
    // line, each data row on a line of its own.
    std::string out = dir + "/pdf";
    RunProgram("/usr/bin/soffice", {"-env:UserInstallation=" + cbtest::officeProfile(dir + "/lo-profile"), "--headless",
                                    "--convert-to", "pdf", "--outdir", out, x.FileName});
    std::string page = RunProgram("/usr/bin/pdftotext", {"-layout", out + "/table.pdf", "-"});
    for (const char* s : {"Q1 (draft {x} \\ caf\xC3\xA9", "End {y}", "\xE2\x82\xAC caf\xC3\xA9"})
        EXPECT_NE(page.find(s), std::string::npos) << s << "\n" << page;
    std::vector<std::string> lines;
    std::istringstream in(page);
    for (std::string line; std::getline(in, line);) lines.push_back(line);
    auto lineOf = [&](const std::vector<std::string>& cells) {
        for (size_t i = 0; i < lines.size(); ++i) {
            size_t at = 0;
            bool all = true;
            for (const std::string& c : cells) {
                at = lines[i].find(c, at);
                if (at == std::string::npos) {
                    all = false;
                    break;
                }
                at += c.size();
            }
            if (all) return int(i);
        }
        return -1;
    };
    const int captions = lineOf({"Name", "Amount", "Note"});
    const int north = lineOf({"North", "12.5", "a\\b"});
    const int south = lineOf({"South {z}", "7", "\xE2\x82\xAC caf\xC3\xA9"});
    const int east = lineOf({"East", "3", "plain"});
    EXPECT_GE(captions, 0) << page;
    EXPECT_GT(north, captions) << page;
    EXPECT_GT(south, north) << page;
    EXPECT_GT(east, south) << page;
}

TEST(RtfTable, CellsWithoutOwnColourUseTheDefaultTextColour) {
    auto grid = MakeGrid(Sample(), 1);
    TTabExportRTF x;
    Prepare(x, *grid);
    x.AllowCaptions = false;
    std::vector<int> rows;
    // as the application does: the grid's colours, none for most cells
    x.OnGetDataStyle = [&](TTabExportRTF&, int row, int col, TrtfStyle& style) {
        if (col == 0) rows.push_back(row);
        bool own = row == 1 && col == 1;
        style.AllowBackground = true;
        style.BackgroundColor = own ? 0xCCCCCC : cb::gfx::clNone;
        style.Font.SetColor(own ? 0x0000FF : cb::gfx::clNone);
        style.Alignment = col == 0 ? talLeft : talRight;  // the handler aligns each cell
    };
    cb::rtl::TStringStream out;
    x.ExportToStream(out);
    std::string rtf = out.DataString();
    CheckStructure(rtf);
    // each record's style once for the colour table, then for its row
    EXPECT_EQ(rows, (std::vector<int>{0, 1, 2, 0, 1, 2}));
    // no white on white: the default colour, no cell background
    EXPECT_NE(rtf.find("\\pard\\intbl\\li30\\ri30\\ql{\\f0\\fs20\\cf0 North}\\cell"), std::string::npos) << rtf;
    std::smatch m;
    ASSERT_TRUE(std::regex_search(
        rtf, m, std::regex(R"(\\pard\\intbl\\li30\\ri30\\cbpat(\d+)\\qr\{\\f0\\fs20\\cf(\d+) 7\}\\cell)")));
    EXPECT_NE(m[1], m[2]);
    // no caption row, no caption font line before the data
    EXPECT_EQ(rtf.find("Name"), std::string::npos);
}

TEST(RtfTable, StripStylesAlternateByRowAndColumn) {
    struct TCase {
        TrtfStripType Type;
        int SkipRecCount;
        std::vector<std::string> FirstCellColours;  // per exported row
        std::vector<std::string> RowOneColours;     // per column of the first row
    };
    const TCase cases[] = {
        {stRow, 0, {"A", "B", "A"}, {"A", "A", "A"}},
        {stRow, 1, {"A", "B"}, {"A", "A", "A"}},
        {stCol, 0, {"A", "A", "A"}, {"A", "B", "A"}},
    };
    for (const auto& c : cases) {
        auto grid = MakeGrid(Sample(), 1);
        TTabExportRTF x;
        Prepare(x, *grid);
        x.AllowCaptions = false;
        x.SkipRecCount = c.SkipRecCount;
        x.Options.StripType = c.Type;
        x.Options.StripStyles.resize(2);
        x.Options.StripStyles[0].BackgroundColor = 0x0000AA;  // A
        x.Options.StripStyles[1].BackgroundColor = 0x00BB00;  // B
        std::vector<int> seenRows;
        x.OnGetDataStyle = [&](TTabExportRTF&, int row, int col, TrtfStyle&) {
            if (col == 0) seenRows.push_back(row);
        };
        cb::rtl::TStringStream out;
        x.ExportToStream(out);
        std::string rtf = out.DataString();
        CheckStructure(rtf);
        std::smatch m;
        ASSERT_TRUE(std::regex_search(rtf, m, std::regex(R"(\{\\colortbl([^}]*)\})")));
        std::string table = m[1];
        auto letter = [&](int index) {
            size_t at = 0;
            for (int k = 0; k < index; ++k) at = table.find(';', at) + 1;
            std::string entry = table.substr(at, table.find(';', at) - at);
            return entry == "\\red170\\green0\\blue0" ? "A" : entry == "\\red0\\green187\\blue0" ? "B" : "?";
        };
        std::vector<std::vector<std::string>> rows;
        std::istringstream lines(rtf);
        for (std::string line; std::getline(lines, line);) {
            if (line.find("\\row") == std::string::npos) continue;
            rows.emplace_back();
            for (const auto& g : AllMatches(line, R"(\\cbpat(\d+))")) rows.back().push_back(letter(std::stoi(g[1])));
        }
        ASSERT_EQ(rows.size(), c.FirstCellColours.size());
        for (size_t r = 0; r < rows.size(); ++r) EXPECT_EQ(rows[r][0], c.FirstCellColours[r]) << "row " << r;
        EXPECT_EQ(rows[0], c.RowOneColours);
        EXPECT_EQ(seenRows.front(), c.SkipRecCount);
    }
}

TEST(RtfTable, AbortedExportWritesTheFooterOnceAndKeepsTheOldFile) {
    auto grid = MakeGrid(Sample(), 1);
    TTabExportRTF x;
    Prepare(x, *grid);
    x.OnExportedRecord = [](TTabExport& sender, int) { sender.Abort(); };
    cb::rtl::TStringStream out;
    x.ExportToStream(out);
    std::string rtf = out.DataString();
    CheckStructure(rtf);
    EXPECT_NE(rtf.find("End \\{y\\}"), std::string::npos);
    EXPECT_EQ(rtf.find("End", rtf.find("End \\{y\\}") + 1), std::string::npos) << rtf;
    EXPECT_EQ(rtf.find("South"), std::string::npos) << "the export stopped after the first row";

    // through a file: the old file stays as it was
    std::string file = TempDir() + "/kept.rtf";
    WriteFile(file, "old");
    x.FileName = file;
    x.Execute();
    EXPECT_EQ(ReadFile(file), "old");
    x.OnExportedRecord = nullptr;
    x.Execute();
    CheckStructure(ReadFile(file));
}

TEST(RtfTable, LandscapePageAndHeaderColoursWithoutHeaderLines) {
    auto grid = MakeGrid(Sample(), 1);
    TTabExportRTF x;
    x.ExportSource = esStringGrid;
    x.StringGrid = grid.get();
    x.Options.PageOrientation = poLandscape;
    x.Options.HeaderStyle.BackgroundColor = 0x123456;
    cb::rtl::TStringStream out;
    x.ExportToStream(out);
    std::string rtf = out.DataString();
    CheckStructure(rtf);
    EXPECT_NE(rtf.find("\\landscape\r\n\\paperw16838\r\n\\paperh11906\r\n"), std::string::npos);
    EXPECT_NE(rtf.find("\\red86\\green52\\blue18;"), std::string::npos);
}

TEST(RtfTable, BooleanTextsAreEscapedToo) {
    auto grid = MakeGrid({{"Flag", "Name"}, {"{yes}", "a"}, {"no\\", "b"}}, 1);
    TTabExportRTF x;
    Prepare(x, *grid);
    x.AutoCalcStrType = true;
    x.Formats().SetBooleanTrue("{yes}");
    x.Formats().SetBooleanFalse("no\\");
    cb::rtl::TStringStream out;
    x.ExportToStream(out);
    std::string rtf = out.DataString();
    CheckStructure(rtf);
    EXPECT_NE(rtf.find("\\{yes\\}"), std::string::npos) << rtf;
}

namespace {

// A memory stream that counts what a writer that only appends never does:
// reading back, and moving before the end.
class TAppendOnlyStream : public cb::rtl::TStringStream {
public:
    std::size_t Read(void* buffer, std::size_t count) override {
        ++Reads;
        return TStringStream::Read(buffer, count);
    }
    std::int64_t Seek(std::int64_t offset, cb::rtl::TSeekOrigin origin) override {
        const std::int64_t end = TStringStream::Seek(0, cb::rtl::TSeekOrigin::soEnd);
        const std::int64_t at = TStringStream::Seek(offset, origin);
        if (at < end) ++MovesBack;
        return at;
    }
    int Reads = 0, MovesBack = 0;
};

}  // namespace

// A table of several bands whose rows bring new colours and a new font late
// (as a themed or coloured grid does): the document is written front to
// back, each record of the first band as it is read and each later band
// from the records read again, and every cell of every kept record stands
// once in its band, where unrtf reads it.
TEST(RtfTable, AWideTableIsWrittenFrontToBackBandByBand) {
    constexpr int kRows = 40, kCols = 30;
    TTable table(1);
    for (int c = 0; c < kCols; ++c) table[0].push_back("Col" + std::to_string(c));
    for (int r = 0; r < kRows; ++r) {
        table.emplace_back();
        for (int c = 0; c < kCols; ++c) table.back().push_back("r" + std::to_string(r) + "c" + std::to_string(c));
    }
    auto grid = MakeGrid(table, 1);
    TTabExportRTF x;
    Prepare(x, *grid);
    for (int c = 0; c < kCols; ++c) x.ColumnsWidth.Add(std::to_string(c) + "=20");
    x.Options.RepeatedColumns = 1;
    x.Options.RepeatedRecords = 1;
    // Record 7 is read and left out.
    x.OnBeforeExportRow = [](TTabExport& sender, TTabExportRow&, bool& accept) {
        accept = sender.RecordCounter() != 7;
    };
    // From record 10 on each record has a background of its own; one cell
    // of record 25 a font of its own.
    x.OnGetDataStyle = [](TTabExportRTF&, int row, int col, TrtfStyle& style) {
        style.AllowBackground = row >= 10;
        style.BackgroundColor = cb::gfx::TColor(0x102030 + row * 0x010101);
        if (row == 25 && col == 3) style.Font.SetName("Courier New");
    };
    TAppendOnlyStream out;
    std::vector<std::int64_t> sizes;
    x.OnExportedRecord = [&](TTabExport&, int) { sizes.push_back(out.Size()); };
    x.ExportToStream(out);
    const std::string rtf = out.DataString();
    CheckStructure(rtf);
    EXPECT_EQ(out.Reads, 0);
    EXPECT_EQ(out.MovesBack, 0);
    ASSERT_EQ(sizes.size(), size_t(kRows - 1));
    for (size_t i = 1; i < sizes.size(); ++i) EXPECT_GT(sizes[i], sizes[i - 1]) << "record " << i << " waited";

    EXPECT_NE(rtf.find("{\\f2\\fnil Courier New;}"), std::string::npos);
    for (int row = 10; row < kRows; ++row) {
        const cb::gfx::TColor c = cb::gfx::TColor(0x102030 + row * 0x010101);
        const std::string entry = "\\red" + std::to_string(c & 0xFF) + "\\green" + std::to_string((c >> 8) & 0xFF) +
                                  "\\blue" + std::to_string((c >> 16) & 0xFF) + ";";
        EXPECT_NE(rtf.find(entry), std::string::npos) << row;
    }
    // The bands: each a section; column 0 begins every one, every other
    // column stands in one band; every kept record once in each band.
    std::vector<std::string> bands;
    for (size_t at = 0;;) {
        const size_t next = rtf.find("\\pard\\sect", at);
        bands.push_back(rtf.substr(at, next == std::string::npos ? std::string::npos : next - at));
        if (next == std::string::npos) break;
        at = next + 1;
    }
    ASSERT_GT(bands.size(), 2u);
    std::vector<int> bandsOf(kCols, 0);
    for (const std::string& band : bands)
        for (int c = 0; c < kCols; ++c) {
            const std::string first = "r0c" + std::to_string(c) + "}";
            if (band.find(first) == std::string::npos) continue;
            ++bandsOf[size_t(c)];
            for (int r = 0; r < kRows; ++r) {
                const std::string cell = "r" + std::to_string(r) + "c" + std::to_string(c) + "}";
                const size_t at = band.find(cell);
                EXPECT_EQ(at != std::string::npos, r != 7) << cell;
                if (at != std::string::npos) {
                    EXPECT_EQ(band.find(cell, at + 1), std::string::npos) << cell;
                }
            }
        }
    EXPECT_EQ(bandsOf[0], int(bands.size()));
    for (int c = 1; c < kCols; ++c) EXPECT_EQ(bandsOf[size_t(c)], 1) << "column " << c;

    const std::string file = TempDir() + "/wide.rtf";
    WriteFile(file, rtf);
    std::istringstream text(RunProgram("/usr/bin/unrtf", {"--text", file}));
    std::map<std::string, int> read;
    for (std::string word; text >> word;) ++read[word];
    for (int r = 0; r < kRows; ++r)
        for (int c = 0; c < kCols; ++c) {
            const std::string cell = "r" + std::to_string(r) + "c" + std::to_string(c);
            EXPECT_EQ(read[cell], r == 7 ? 0 : c == 0 ? int(bands.size()) : 1) << cell;
        }
}

// The pass that gathers the styles before the tables are written asks its
// handlers as the export loop does: an Abort from a style handler ends it
// there, unless OnStopExport lets the export go on.
TEST(RtfTable, AnAbortFromAStyleHandlerEndsTheGatheringPassAsTheLoop) {
    TTable table = {{"Name", "Amount", "Note"}};
    for (int r = 0; r < 2000; ++r) table.push_back({"n" + std::to_string(r), std::to_string(r), "x"});
    for (bool goOn : {false, true}) {
        auto grid = MakeGrid(table, 1);
        TTabExportRTF x;
        Prepare(x, *grid);
        int asked = 0;
        x.OnGetDataStyle = [&](TTabExportRTF& sender, int, int, TrtfStyle&) {
            ++asked;
            sender.Abort();
        };
        x.OnStopExport = [&](TTabExport&, bool& canContinue) { canContinue = goOn; };
        cb::rtl::TStringStream out;
        x.ExportToStream(out);
        const std::string rtf = out.DataString();
        size_t rows = 0;
        for (size_t at = rtf.find("\\row"); at != std::string::npos; at = rtf.find("\\row", at + 1))
            rows += rtf.compare(at, 5, "\\rowd") != 0;
        if (goOn) {
            CheckStructure(rtf);
            EXPECT_EQ(rows, 2001u);  // the captions and every record
        } else {
            EXPECT_EQ(asked, 3) << "one record's cells, then the gathering ends";
            EXPECT_EQ(rows, 0u);
        }
    }
}

// A value holding a CR LF pair is two paragraphs in its cell, as a word
// processor lays it out: the second under the first, in the same cell.
TEST(RtfTable, ALineBreakPairInAValueMakesTwoParagraphsInItsCell) {
    auto grid = MakeGrid({{"Name", "Note"}, {"one\r\ntwo", "x"}, {"three", "y"}}, 1);
    const std::string dir = TempDir();
    TTabExportRTF x;
    x.ExportSource = esStringGrid;
    x.StringGrid = grid.get();
    x.CaptionRow = 0;
    x.FileName = dir + "/pairs.rtf";
    x.Execute();
    const std::string rtf = ReadFile(x.FileName);
    CheckStructure(rtf);
    EXPECT_NE(rtf.find("one \\par two"), std::string::npos) << rtf;
    // the word processor may take its time on a busy machine
    RunProgram("/usr/bin/soffice",
               {"-env:UserInstallation=" + cbtest::officeProfile(dir + "/lo-profile"), "--headless", "--convert-to",
                "pdf", "--outdir", dir + "/pairs", x.FileName},
               600000);
    const std::string page = RunProgram("/usr/bin/pdftotext", {"-layout", dir + "/pairs/pairs.pdf", "-"});
    std::vector<std::string> lines;
    std::istringstream in(page);
    for (std::string line; std::getline(in, line);) lines.push_back(line);
    auto lineWith = [&](const std::string& text) {
        for (size_t i = 0; i < lines.size(); ++i)
            if (lines[i].find(text) != std::string::npos) return int(i);
        return -1;
    };
    const int one = lineWith("one"), two = lineWith("two"), three = lineWith("three");
    ASSERT_GE(one, 0) << page;
    EXPECT_NE(lines[size_t(one)].find('x'), std::string::npos) << page;
    EXPECT_EQ(two, one + 1) << page;
    EXPECT_EQ(lines[size_t(two)].find("two"), lines[size_t(one)].find("one")) << "in the same cell\n" << page;
    EXPECT_GT(three, two) << page;
}

// The header, caption and footer style handlers are asked once each, in the
// order the document is written (the footer after the last record), and
// what they set reaches their blocks; a caption's alignment comes from the
// caption style and CaptionAligns, not from its handler.
TEST(RtfTable, HeaderCaptionAndFooterStylesReachTheirBlocksInOrder) {
    auto grid = MakeGrid(Sample(), 1);
    TTabExportRTF x;
    x.ExportSource = esStringGrid;
    x.StringGrid = grid.get();
    x.CaptionRow = 0;
    x.Header.Add("Title");
    x.Footer.Add("Closing");
    x.Options.CaptionAligns.SetText("1=right\n2=");
    std::vector<std::string> events;
    x.OnBeginExport = [&](TTabExport&) { events.push_back("begin"); };
    x.OnGetHeaderStyle = [&](TTabExportRTF&, TrtfStyle& style) {
        events.push_back("header");
        style.Font.SetColor(0x0000FF);
        style.Font.SetStyle(cb::gfx::fsBold | cb::gfx::fsItalic);
        style.Alignment = talCenter;
    };
    x.OnGetCaptionStyle = [&](TTabExportRTF&, int colNo, TrtfStyle& style) {
        events.push_back("caption " + std::to_string(colNo));
        style.Alignment = talLeft;
        style.AllowHighlight = colNo == 0;
        style.HighlightColor = 0x00FFFF;
        if (colNo == 2) style.Font.SetColor(0x00FF00);
    };
    x.OnExportedRecord = [&](TTabExport&, int recNo) { events.push_back("record " + std::to_string(recNo)); };
    x.OnGetFooterStyle = [&](TTabExportRTF&, TrtfStyle& style) {
        events.push_back("footer");
        style.Font.SetColor(0xFF0000);
        style.Font.SetStyle(cb::gfx::fsUnderline);
        style.Alignment = talRight;
    };
    x.OnEndExport = [&](TTabExport&) { events.push_back("end"); };
    cb::rtl::TStringStream out;
    x.ExportToStream(out);
    const std::string rtf = out.DataString();
    CheckStructure(rtf);
    EXPECT_EQ(events, (std::vector<std::string>{"begin", "header", "caption 0", "caption 1", "caption 2", "record 0",
                                                "record 1", "record 2", "footer", "end"}));

    std::smatch m;
    ASSERT_TRUE(std::regex_search(rtf, m, std::regex(R"(\{\\colortbl([^}]*)\})")));
    const std::string table = m[1];
    auto colour = [&](const std::string& index) {
        std::vector<std::string> entries;
        for (const auto& g : AllMatches(table, R"(\\red\d+\\green\d+\\blue\d+)")) entries.push_back(g[0]);
        const size_t i = std::stoul(index);
        return i < entries.size() ? entries[i] : "none";
    };
    ASSERT_TRUE(std::regex_search(
        rtf, m, std::regex(R"(\{\\qc\\cbpat\d+ \r\n\{\\f0\\fs20\\cf(\d+)\\b\\i Title\}\r\n\\par\r\n\}\r\n)")))
        << rtf;
    EXPECT_EQ(colour(m[1]), "\\red255\\green0\\blue0");
    // the caption style's centre, CaptionAligns' right, centre for an empty
    // entry; a caption's highlight inside its group
    ASSERT_TRUE(std::regex_search(rtf, m,
                                  std::regex(R"(\\qc\{\\highlight(\d+)\\f0\\fs20\\cf0\\b Name\}\\cell.*)"
                                             R"(\\qr\{\\f0\\fs20\\cf0\\b Amount\}\\cell.*)"
                                             R"(\\qc\{\\f0\\fs20\\cf(\d+)\\b Note\}\\cell\\row)")))
        << rtf;
    EXPECT_EQ(colour(m[1]), "\\red255\\green255\\blue0");
    EXPECT_EQ(colour(m[2]), "\\red0\\green255\\blue0");
    ASSERT_TRUE(std::regex_search(
        rtf, m,
        std::regex(
            R"(\\pard\r\n\\par\r\n\{\\qr\\cbpat\d+ \r\n\{\\f0\\fs20\\cf(\d+)\\ul Closing\}\r\n\\par\r\n\}\r\n\}$)")))
        << rtf;
    EXPECT_EQ(colour(m[1]), "\\red0\\green0\\blue255");
}

// A data cell's highlight marks its own text only: the cells after it, the
// next rows and the footer are read without one (LibreOffice's reading,
// saved as a flat document, gives each run of text its background).
TEST(RtfTable, AHighlightStaysInTheCellThatAsksForIt) {
    auto grid = MakeGrid({{"a", "1"}, {"b", "2"}, {"c", "3"}}, 0);
    TTabExportRTF x;
    x.ExportSource = esStringGrid;
    x.StringGrid = grid.get();
    x.AllowCaptions = false;
    x.Footer.Add("foot");
    x.OnGetDataStyle = [](TTabExportRTF&, int row, int col, TrtfStyle& style) {
        style.AllowHighlight = row == 0 && col == 1;
        style.HighlightColor = 0x00FFFF;  // yellow
    };
    const std::string dir = TempDir();
    x.FileName = dir + "/marked.rtf";
    x.Execute();
    RunProgram("/usr/bin/soffice", {"-env:UserInstallation=" + cbtest::officeProfile(dir + "/lo-profile"), "--headless",
                                    "--convert-to", "fodt", "--outdir", dir, x.FileName});
    const std::string flat = ReadFile(dir + "/marked.fodt");
    std::map<std::string, std::string> background;  // text style -> its background
    for (const auto& g : AllMatches(
             flat, R"re(<style:style style:name="([^"]+)" style:family="text"[^>]*>([\s\S]*?)</style:style>)re")) {
        std::smatch m;
        background[g[1]] =
            std::regex_search(g[2], m, std::regex(R"re(fo:background-color="([^"]+)")re")) ? m[1].str() : "";
    }
    std::map<std::string, std::string> marked;  // text -> its background
    for (const auto& g : AllMatches(flat, R"re(<text:span text:style-name="([^"]+)">([^<]*)</text:span>)re"))
        marked[g[2]] = background[g[1]];
    ASSERT_EQ(marked.count("1"), 1u) << flat;
    EXPECT_EQ(marked["1"], "#ffff00");
    for (const char* text : {"a", "b", "2", "c", "3", "foot"}) {
        const std::string bg = marked.count(text) ? marked[text] : "";
        EXPECT_TRUE(bg.empty() || bg == "transparent") << text << " is marked " << bg;
    }
}

// A data cell stands as its column aligns it (numbers to the right) unless
// its style handler sets an alignment of its own: a handler that only
// colours the cell leaves the numbers where they were.
TEST(RtfTable, ADataStyleHandlerAlignsOnlyWhatItSetsTheAlignmentOf) {
    using THandler = std::function<void(TTabExportRTF&, int, int, TrtfStyle&)>;
    const struct {
        const char* Name;
        THandler Handler;
        const char *Text, *Number;
    } cases[] = {
        {"no handler", nullptr, "\\ql", "\\qr"},
        {"colours only", [](TTabExportRTF&, int, int, TrtfStyle& s) { s.BackgroundColor = 0xEEEEEE; }, "\\ql", "\\qr"},
        {"centres", [](TTabExportRTF&, int, int, TrtfStyle& s) { s.Alignment = talCenter; }, "\\qc", "\\qc"},
        {"left", [](TTabExportRTF&, int, int, TrtfStyle& s) { s.Alignment = talLeft; }, "\\ql", "\\ql"},
        {"right", [](TTabExportRTF&, int, int, TrtfStyle& s) { s.Alignment = talRight; }, "\\qr", "\\qr"},
        {"fill", [](TTabExportRTF&, int, int, TrtfStyle& s) { s.Alignment = talFill; }, "\\ql", "\\ql"},
    };
    for (const auto& c : cases) {
        TRows rows({ectString, ectFloat}, {{"a", "1.5"}});
        TTabExportRTF x;
        x.ExportSource = esCustom;
        x.CustomSource = &rows.Source;
        x.AllowCaptions = false;
        x.Options.DataStyle.Alignment = talCenter;  // not used by data cells without a handler
        x.OnGetDataStyle = c.Handler;
        cb::rtl::TStringStream out;
        x.ExportToStream(out);
        const auto cells =
            AllMatches(out.DataString(), R"(\\pard\\intbl\\li30\\ri30\\cbpat\d+(\\q.)\{[^}]* (a|1\.50)\}\\cell)");
        ASSERT_EQ(cells.size(), 2u) << c.Name << "\n" << out.DataString();
        EXPECT_EQ(cells[0][1], c.Text) << c.Name;
        EXPECT_EQ(cells[1][1], c.Number) << c.Name;
    }
}

// Every cell is drawn with its four borders as the word processor reads the
// document (a flat document of LibreOffice's gives each cell's borders).
TEST(RtfTable, EveryCellShowsItsFourBorders) {
    auto grid = MakeGrid(Sample(), 1);
    TTabExportRTF x;
    Prepare(x, *grid);
    const std::string dir = TempDir();
    x.FileName = dir + "/lined.rtf";
    x.Execute();
    RunProgram("/usr/bin/soffice", {"-env:UserInstallation=" + cbtest::officeProfile(dir + "/lo-profile"), "--headless",
                                    "--convert-to", "fodt", "--outdir", dir, x.FileName});
    const std::string flat = ReadFile(dir + "/lined.fodt");
    // cell style -> its borders, each side
    std::map<std::string, std::map<std::string, std::string>> borders;
    for (const auto& g : AllMatches(
             flat,
             R"re(<style:style style:name="([^"]+)" style:family="table-cell"[^>]*>([\s\S]*?)</style:style>)re")) {
        for (const auto& b : AllMatches(g[2], R"re(fo:border(-left|-right|-top|-bottom)?="([^"]+)")re")) {
            if (b[1].empty()) {
                for (const char* side : {"-left", "-right", "-top", "-bottom"}) borders[g[1]][side] = b[2];
            } else {
                borders[g[1]][b[1]] = b[2];
            }
        }
    }
    const auto cells = AllMatches(flat, R"re(<table:table-cell table:style-name="([^"]+)")re");
    ASSERT_EQ(cells.size(), 4u * 3u) << flat;
    for (const auto& c : cells)
        for (const char* side : {"-left", "-right", "-top", "-bottom"}) {
            // Two cells side by side share a line: one of them draws it.
            const std::string& b = borders[c[1]][side];
            EXPECT_NE(b.find("solid"), std::string::npos) << c[1] << side << " " << b;
        }
}

// Letters above the basic plane stay whole in the header, the captions, the
// data and the footer, as the word processor lays the document out.
TEST(RtfTable, LettersAboveTheBasicPlaneStayWholeInEveryPart) {
    const std::string grin = "\xF0\x9F\x98\x80", clef = "\xF0\x9D\x84\x9E";  // U+1F600, U+1D11E
    auto grid = MakeGrid({{"Name " + clef, "V"}, {"a" + grin + "z", clef + clef}}, 1);
    TTabExportRTF x;
    x.ExportSource = esStringGrid;
    x.StringGrid = grid.get();
    x.CaptionRow = 0;
    x.Header.Add("Title " + grin + " caf\xC3\xA9");
    x.Footer.Add("Foot " + clef);
    const std::string dir = TempDir();
    x.FileName = dir + "/astral.rtf";
    x.Execute();
    const std::string rtf = ReadFile(x.FileName);
    EXPECT_NE(rtf.find("\\u-10179?\\u-8704?"), std::string::npos) << "U+1F600 as its two halves";
    std::string out = dir + "/pdf";
    RunProgram("/usr/bin/soffice", {"-env:UserInstallation=" + cbtest::officeProfile(dir + "/lo-profile"), "--headless",
                                    "--convert-to", "pdf", "--outdir", out, x.FileName});
    const std::string page = RunProgram("/usr/bin/pdftotext", {"-layout", out + "/astral.pdf", "-"});
    for (const std::string& s :
         {"Title " + grin + " caf\xC3\xA9", "Name " + clef, "a" + grin + "z", clef + clef, "Foot " + clef})
        EXPECT_NE(page.find(s), std::string::npos) << s << "\n" << page;
}
