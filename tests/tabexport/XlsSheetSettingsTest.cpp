// A sheet as its settings leave it: the fixed record bodies of a written
// sheet byte by byte, the defaults of the sheet options, sheet items and
// explicit cells, and what copying a sheet item takes along.
#include "TabExportTestSupport.h"

#include "platform/desktop/RegionalSettings.h"
#include "platform/rtl/FormatSettings.h"
#include "platform/rtl/IniFile.h"
#include "tabexport/xls/TabExportXLS.h"

#include <QJsonArray>
#include <QLocale>
#include <QStringList>

#include <csignal>
#include <sys/resource.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <tuple>

using namespace cb::tabexport;
using namespace cb::tabexport::test;
using namespace std::string_literals;

namespace {

struct TRecord {
    std::uint16_t Id;
    std::string Body;
};

std::uint16_t U16(const std::string& s, std::size_t at) {
    return std::uint16_t(std::uint8_t(s.at(at)) | (std::uint8_t(s.at(at + 1)) << 8));
}

std::vector<TRecord> Records(const std::string& data) {
    std::vector<TRecord> out;
    for (std::size_t pos = 0; pos + 4 <= data.size();) {
        const std::size_t len = U16(data, pos + 2);
        out.push_back({U16(data, pos), data.substr(pos + 4, len)});
        pos += 4 + len;
    }
    return out;
}

// The body of the n-th record with that id.
std::string Body(const std::vector<TRecord>& recs, std::uint16_t id, int n = 0) {
    for (const TRecord& r : recs)
        if (r.Id == id && n-- == 0) return r.Body;
    ADD_FAILURE() << "no record " << std::hex << id;
    return {};
}

// Little-endian bytes from 16-bit words.
std::string Words(std::initializer_list<int> words) {
    std::string s;
    for (int w : words) {
        s += char(w & 0xFF);
        s += char((w >> 8) & 0xFF);
    }
    return s;
}

std::string Bytes(std::initializer_list<int> bytes) {
    std::string s;
    for (int b : bytes) s += char(b);
    return s;
}

// The process-wide settings put back when the test ends.
struct TKeptSettings {
    cb::rtl::TFormatSettings Kept = cb::rtl::FormatSettings();
    ~TKeptSettings() { cb::rtl::FormatSettings() = Kept; }
};

}  // namespace

TEST(XlsSheetSettings, FixedRecordBodies) {
    auto grid = MakeGrid({{"a", "1"}, {"b", "2"}}, 0);
    const std::string dir = TempDir() + "/";
    TTabExportXLS x;
    x.FileName = dir + "bodies.xls";
    TxlsSheet& s = x.Sheets().Add();
    s.ExportSource = esStringGrid;
    s.StringGrid = grid.get();
    s.AllowCaptions = false;
    s.StartDataCol = 1;
    auto& avg = s.FieldFormats.Add();
    avg.FieldName = "1";
    avg.Aggregate = aggAvg;
    TxlsCell yes;
    yes.Col = 6;
    yes.Row = 9;
    yes.SetCellType(ctBoolean);
    yes.SetValue(true);
    s.Cells.push_back(yes);
    TxlsCell styled;
    styled.Col = 7;
    styled.Row = 9;
    styled.SetCellType(ctNumeric);
    styled.NumericFormat = "0.0%";
    styled.Format.Font = {12, xfsItalic | xfsStrikeOut, clrRed, fscSubscript, fulDoubleAccounting, 0, "Tahoma"};
    s.Cells.push_back(styled);
    x.Execute();
    const auto recs = Records(WorkbookStream(x.FileName));

    const std::string bofTail = Words({0x0DBB, 0x07CC, 0, 0, 0x206, 0});
    const struct {
        const char* Name;
        std::uint16_t Id;
        int Nth;
        std::string Body;
    } cases[] = {
        {"BOF of the globals", 0x0809, 0, Words({0x0600, 0x0005}) + bofTail},
        {"BOF of the sheet", 0x0809, 1, Words({0x0600, 0x0010}) + bofTail},
        {"WINDOW1", 0x003D, 0, Words({120, 120, 23820, 15720, 0x0038, 0, 0, 1, 600})},
        {"WINDOW2", 0x023E, 0, Words({0x06B6, 0, 0, 0, 0, 0, 0, 0, 0})},
        {"SELECTION", 0x001D, 0, Bytes({3, 0, 0, 0, 0, 0, 0, 1, 0, 0, 0, 0, 0, 0, 0, 0})},
        {"GUTS", 0x0080, 0, Words({0, 0, 0, 0})},
        {"COUNTRY", 0x008C, 0, Words({1, 1})},
        {"BOUNDSHEET after its position", 0x0085, 0, "\0\0\x07\x01"s + Words({'S', 'h', 'e', 'e', 't', ' ', '1'})},
        // The average of the data rows 0 and 1 of column 2, in row 2.
        {"FORMULA", 0x0006, 0,
         Words({2, 2, 15, 0, 0, 0, 0, 0x0002, 0, 0, 13}) + Bytes({0x25}) + Words({0, 1}) +
             Bytes({2, 0xC0, 2, 0xC0, 0x42, 1}) + Words({5})},
        // A cell with a format has a style of its own, here the one of the
        // field format's plain look.
        {"BOOLERR of an explicit cell", 0x0205, 0, Words({8, 5, 16}) + Bytes({1, 0})},
        {"DIMENSIONS", 0x0200, 0, Words({0, 0, 3, 0, 1, 3, 0})},
        // The first registered font follows the four default ones.
        {"FONT of arial", 0x0031, 0,
         Words({200, 0, 8, 400, 0}) + Bytes({0, 0, 1, 0, 5, 1}) + Words({'a', 'r', 'i', 'a', 'l'})},
        {"FONT of a cell", 0x0031, 4,
         Words({240, 0x0002 | 0x0008, 10, 400, 2}) + Bytes({0x22, 0, 0, 0, 6, 1}) +
             Words({'T', 'a', 'h', 'o', 'm', 'a'})},
        {"FORMAT of a cell", 0x041E, 0, Words({50, 4}) + Bytes({1}) + Words({'0', '.', '0', '%'})},
        // Registered cell styles, each from a copy of XF 15: fill and
        // alignment always, the font and number format where they have them;
        // white background (9) over black (8).
        {"XF of the plain field format", 0x00E0, 16,
         Words({1, 0, 0x0001}) + Bytes({0x20, 0}) + Words({0x5000, 0, 0, 0, 0, 9 | (8 << 7)})},
        {"XF of a cell with a font and picture", 0x00E0, 17,
         Words({5, 50, 0x0001}) + Bytes({0x20, 0}) + Words({0x5800, 0, 0, 0, 0, 9 | (8 << 7)})},
    };
    for (const auto& c : cases) {
        std::string body = Body(recs, c.Id, c.Nth);
        if (c.Id == 0x0085 && body.size() >= 4) body = body.substr(4);
        EXPECT_EQ(body, c.Body) << c.Name;
    }
    // COLINFO: one column each, the default style, no options.
    for (int k = 0; k < 2; ++k) {
        const std::string info = Body(recs, 0x007D, k);
        ASSERT_EQ(info.size(), 11u);
        EXPECT_EQ(U16(info, 0), 1 + k);
        EXPECT_EQ(U16(info, 2), 1 + k);
        EXPECT_EQ(info.substr(6), Words({15, 0}) + Bytes({0}));
    }
}

TEST(XlsSheetSettings, DefaultsOfOptionsSheetsAndCells) {
    const TXLSOptions o;
    EXPECT_EQ(o.PageHeader, "");
    EXPECT_EQ(o.PageFooter, "Page &P of &N");
    EXPECT_EQ(o.SheetTitle(), "Sheet 1");
    TxlsFormat bold, link;
    bold.Font.Style = xfsBold;
    link.Font.Color = clrBlue;
    link.Font.Underline = fulSingle;
    EXPECT_EQ(o.CaptionsFormat, bold);
    EXPECT_EQ(o.HyperlinkFormat, link);
    for (const TxlsFormat* f : {&o.HeaderFormat, &o.DataFormat, &o.AggregateFormat, &o.FooterFormat})
        EXPECT_TRUE(f->IsDefault());

    TTabExportXLS x;
    x.Sheets().Add();
    const TxlsSheet& s = x.Sheets().Add();
    EXPECT_EQ(x.Sheets().Items(0).Title, "Sheet 1");
    EXPECT_EQ(s.Title, "Sheet 2") << "numbered with the count after adding it";
    EXPECT_EQ(s.ExportSource, esDataSet);
    EXPECT_EQ(s.StripType, ssNone);
    EXPECT_EQ(s.HeaderRows + s.FooterRows + s.StartDataCol + s.ExportRecCount + s.SkipRecCount + s.Tag, 0);
    EXPECT_EQ(s.DefRowHeight, 12.75);
    EXPECT_EQ(s.DefColWidth, 8);
    EXPECT_FALSE(s.AutoCalcColWidth || s.CurrentRecordOnly || s.AutoCalcStrType);
    EXPECT_TRUE(s.AllowCaptions && s.GoToFirstRecord && s.OnlyVisibleFields && s.Exported);
    EXPECT_EQ(s.CaptionRow, -1);
    EXPECT_EQ(s.Options.PageFooter, "Page &P of &N");

    // A cell's date-time picture is the locale's short date and long time.
    const TKeptSettings keep;
    cb::os::LoadRegionalSettings(QLocale(QStringLiteral("de_DE")));
    const TxlsCell c;
    const auto& fs = cb::rtl::FormatSettings();
    EXPECT_EQ(c.DateTimeFormat, fs.ShortDateFormat + " " + fs.LongTimeFormat);
    EXPECT_EQ(c.NumericFormat, "###,###,#0.00");
    EXPECT_EQ(c.CellType(), ctString);
    EXPECT_FALSE(c.Valid());
    // A value that does not read as the cell's type leaves the type's default.
    TxlsCell n;
    n.SetCellType(ctNumeric);
    n.SetValue(2.5);
    n.SetValue("not a number"s);
    EXPECT_EQ(std::get<double>(n.Value()), 0);
    TxlsCell b;
    b.SetCellType(ctBoolean);
    b.SetValue(true);
    b.SetValue("maybe"s);
    EXPECT_FALSE(std::get<bool>(b.Value()));
}

// Copying a sheet item takes every setting but its row height, column
// width, export flag and tag; of its options, the formats only.
TEST(XlsSheetSettings, AssignKeepsRowHeightWidthFlagTagAndPageTexts) {
    TTabExportXLS x;
    TxlsSheet& from = x.Sheets().Add();
    TxlsSheet& to = x.Sheets().Add();
    from.Title = "Costs";
    from.HeaderRows = 2;
    from.StartDataCol = 3;
    from.AllowCaptions = false;
    from.Header.SetText("top");
    from.Options.DataFormat.Fill.Pattern = ptSolid;
    from.Options.PageHeader = "copied header";
    from.Options.PageFooter = "copied footer";
    from.Options.SetSheetTitle("copied title");
    from.DefRowHeight = 30;
    from.DefColWidth = 20;
    from.Exported = false;
    from.Tag = 7;
    to.Assign(from);
    EXPECT_EQ(to.Title, "Costs");
    EXPECT_EQ(to.HeaderRows, 2);
    EXPECT_EQ(to.StartDataCol, 3);
    EXPECT_FALSE(to.AllowCaptions);
    EXPECT_EQ(to.Header.Text(), from.Header.Text());
    EXPECT_EQ(to.Options.DataFormat.Fill.Pattern, ptSolid);
    EXPECT_EQ(to.Options.PageHeader, "");
    EXPECT_EQ(to.Options.PageFooter, "Page &P of &N");
    EXPECT_EQ(to.Options.SheetTitle(), "Sheet 1");
    EXPECT_EQ(to.DefRowHeight, 12.75);
    EXPECT_EQ(to.DefColWidth, 8);
    EXPECT_TRUE(to.Exported);
    EXPECT_EQ(to.Tag, 0);
}

// A disk that fills up while the workbook is written (the file-size limit
// reached), be it in the sheets' records or in the compound file: the error
// names the workbook, and the old one stays.
TEST(XlsSheetSettings, AFullDiskNamesTheWorkbookAndKeepsTheOldOne) {
    const std::string dir = TempDir() + "/", file = dir + "full.xls";
    WriteFile(file, "OLD WORKBOOK");
    const struct {
        const char* Name;
        int Rows;
        rlim_t Limit;
    } cases[] = {
        {"sheet records past the limit", 60000, 300 * 1024},
        {"compound file past the limit", 10, 3 * 1024},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name);
        TqeCustomSource src;
        for (int i = 0; i < 4; ++i) src.Columns().Add();
        const int rows = c.Rows;
        src.OnGetNextRecord = [rows](TqeCustomSource&, int rec, bool& eof) { eof = rec > rows; };
        src.OnGetColumnValue = [](TqeCustomSource&, int rec, TqeCustomColumn&, std::string& v) {
            v = "x" + std::to_string(rec % 5000);
        };
        TTabExportXLS x;
        x.ExportSource = esCustom;
        x.CustomSource = &src;
        x.FileName = file;
        std::string message;
        {
            rlimit saved{};
            ::getrlimit(RLIMIT_FSIZE, &saved);
            const auto oldSignal = ::signal(SIGXFSZ, SIG_IGN);
            rlimit limit{c.Limit, saved.rlim_max};
            ASSERT_EQ(::setrlimit(RLIMIT_FSIZE, &limit), 0);
            try {
                x.Execute();
            } catch (const std::exception& e) {
                message = e.what();
            }
            ::setrlimit(RLIMIT_FSIZE, &saved);
            ::signal(SIGXFSZ, oldSignal);
        }
        EXPECT_EQ(message.rfind("Error writing output file '" + file + "'", 0), 0u) << message;
        EXPECT_EQ(ReadFile(file), "OLD WORKBOOK");
    }
}

// The export ends (OnEndExport) once the workbook is finished, its globals
// in front of its sheets: a workbook that cannot be finished (the disk is
// full) fails without it, and the old file stays.
TEST(XlsSheetSettings, TheExportEndsOnceTheWorkbookIsFinished) {
    const std::string dir = TempDir() + "/", file = dir + "ends.xls";
    TqeCustomSource src;
    for (int i = 0; i < 4; ++i) src.Columns().Add();
    src.OnGetNextRecord = [](TqeCustomSource&, int rec, bool& eof) { eof = rec > 200; };
    src.OnGetColumnValue = [](TqeCustomSource&, int rec, TqeCustomColumn&, std::string& v) {
        v = "x" + std::to_string(rec);
    };
    for (bool full : {true, false}) {
        SCOPED_TRACE(full ? "full disk" : "room enough");
        WriteFile(file, "OLD WORKBOOK");
        TTabExportXLS x;
        x.ExportSource = esCustom;
        x.CustomSource = &src;
        x.FileName = file;
        std::vector<std::string> log;
        x.OnAfterExportSheet = [&](TTabExportXLS&, int) { log.push_back("sheet"); };
        x.OnEndExport = [&](TTabExport&) { log.push_back("end"); };
        x.OnShowResultFile = [&](const std::string&, bool) { log.push_back("shown"); };
        x.ShowFile = true;
        std::string message;
        rlimit saved{};
        ::getrlimit(RLIMIT_FSIZE, &saved);
        const auto oldSignal = ::signal(SIGXFSZ, SIG_IGN);
        rlimit limit{full ? 3 * 1024 : saved.rlim_cur, saved.rlim_max};
        ASSERT_EQ(::setrlimit(RLIMIT_FSIZE, &limit), 0);
        try {
            x.Execute();
        } catch (const std::exception& e) {
            message = e.what();
        }
        ::setrlimit(RLIMIT_FSIZE, &saved);
        ::signal(SIGXFSZ, oldSignal);
        if (full) {
            EXPECT_EQ(message.rfind("Error writing output file '" + file + "'", 0), 0u) << message;
            EXPECT_EQ(log, std::vector<std::string>{"sheet"}) << message;
            EXPECT_EQ(ReadFile(file), "OLD WORKBOOK");
        } else {
            EXPECT_EQ(message, "");
            EXPECT_EQ(log, (std::vector<std::string>{"sheet", "end", "shown"}));
            EXPECT_EQ(DumpXls(file)["sheets"].toArray()[0].toObject()["nrows"].toInt(), 202);
        }
    }
}

// The handlers of a sheet's cells in the order they run, each handed its
// sheet, column and row: the header line, the leading cells and captions,
// per data cell its text handlers and then its style handler, the
// aggregate row (columns counted from the first data column) and the
// footer line. What the handlers give back is what the sheet holds.
TEST(XlsSheetSettings, CellHandlersInTheirOrder) {
    auto grid = MakeGrid({{"a", "1"}, {"b", "2"}}, 0);
    TTabExportXLS x;
    x.FileName = TempDir() + "/handlers.xls";
    TxlsSheet& s = x.Sheets().Add();
    x.Sheets().Add().Exported = false;
    TxlsSheet& t = x.Sheets().Add();
    for (TxlsSheet* sheet : {&s, &t}) {
        sheet->ExportSource = esStringGrid;
        sheet->StringGrid = grid.get();
    }
    s.StartDataCol = 1;
    s.Header.SetText("h1\th2");
    s.Footer.SetText("f1");
    auto& sum = s.FieldFormats.Add();
    sum.FieldName = "1";
    sum.Aggregate = aggSum;
    t.AllowCaptions = false;

    std::vector<std::string> log;
    int headerCalls = 0;
    auto line = [&](const char* what, int sheet, int col, int row, const std::string& text) {
        log.push_back(std::string(what) + " " + std::to_string(sheet) + " " + std::to_string(col) + " " +
                      std::to_string(row) + (text.empty() ? "" : " " + text));
    };
    x.OnGetHeaderParams = [&](TxlsSheet& sender, int sheet, int col, int row, TxlsFormat& format, std::string& text) {
        EXPECT_EQ(&format, &sender.Options.HeaderFormat) << "the options' format itself";
        ++headerCalls;
        if (col < 3) line("header", sheet, col, row, text);
        if (col == 1) format.Font.Style = xfsItalic;  // this cell and those after it
    };
    x.OnGetFooterParams = [&](TxlsSheet& sender, int sheet, int col, int row, TxlsFormat& format, std::string& text) {
        EXPECT_EQ(&format, &sender.Options.FooterFormat);
        if (col < 2) line("footer", sheet, col, row, text);
    };
    x.OnGetBeforeDataParams = [&](TxlsSheet&, int sheet, int col, int row, TxlsFormat& format, std::string& text) {
        EXPECT_TRUE(format.IsDefault()) << "a copy of the data format";
        EXPECT_EQ(text, "");
        line("lead", sheet, col, row, text);
        text = "L" + std::to_string(row);
    };
    x.OnGetCaptionParams = [&](TxlsSheet&, int sheet, int col, TxlsFormat& format, std::string& caption) {
        EXPECT_TRUE(format.Font.Style & xfsBold) << "a copy of the captions' format";
        line("caption", sheet, col, -1, caption);
        if (col == 2) caption = "Amount";
    };
    x.OnGetExportText = [&](TxlsSheet& sender, int col, std::string& text) {
        line("text", -1, col, sender.CurrentRow, text);
    };
    x.OnAdvancedGetExportText = [&](TxlsSheet&, int sheet, int col, std::string& text) {
        line("advanced text", sheet, col, -1, text);
    };
    x.OnGetDataParams = [&](TxlsSheet&, int sheet, int col, int row, TxlsFormat& format, std::string& picture) {
        // The default style's picture is "General"; a field format's style
        // without a number format hands none.
        EXPECT_EQ(picture, sheet == 0 && col == 2 ? "" : "General") << sheet << "," << col;
        EXPECT_TRUE(format.IsDefault());
        line("style", sheet, col, row, "");
        if (sheet == 0 && col == 2) picture = "0.00";
    };
    x.OnGetAggregateParams = [&](TxlsSheet&, int sheet, int col, TxlsFormat&, std::string& picture,
                                 std::string& value) {
        line("aggregate", sheet, col, -1, picture);
        if (col == 0) value = "Total";
    };
    x.Execute();

    const std::vector<std::string> expected = {
        "header 0 0 0 h1",
        "header 0 1 0 h2",
        "header 0 2 0",
        "lead 0 0 1",
        "caption 0 1 -1 ColNo_0",
        "caption 0 2 -1 ColNo_1",
        "lead 0 0 2",
        "text -1 0 2 a",
        "advanced text 0 0 -1 a",
        "style 0 1 2",
        "text -1 1 2 1",
        "advanced text 0 1 -1 1",
        "style 0 2 2",
        "lead 0 0 3",
        "text -1 0 3 b",
        "advanced text 0 0 -1 b",
        "style 0 1 3",
        "text -1 1 3 2",
        "advanced text 0 1 -1 2",
        "style 0 2 3",
        "aggregate 0 0 -1 General",
        "aggregate 0 1 -1 General",
        "footer 0 0 5 f1",
        "footer 0 1 5",
        // The third sheet item (the second is not exported): no captions,
        // no leading cells, no aggregate row.
        "text -1 0 0 a",
        "advanced text 2 0 -1 a",
        "style 2 0 0",
        "text -1 1 0 1",
        "advanced text 2 1 -1 1",
        "style 2 1 0",
        "text -1 0 1 b",
        "advanced text 2 0 -1 b",
        "style 2 0 1",
        "text -1 1 1 2",
        "advanced text 2 1 -1 2",
        "style 2 1 1",
    };
    EXPECT_EQ(log, expected);
    EXPECT_EQ(headerCalls, 256) << "every column of the line";

    const QJsonArray sheets = DumpXls(x.FileName)["sheets"].toArray();
    ASSERT_EQ(sheets.size(), 2);
    const QJsonObject first = sheets[0].toObject();
    auto at = [&](int r, int c) {
        for (const auto& v : first["cells"].toArray())
            if (v.toObject()["r"].toInt() == r && v.toObject()["c"].toInt() == c) return v.toObject();
        return QJsonObject();
    };
    EXPECT_EQ(at(0, 0)["fontx"].toArray()[0].toInt(), 0);
    EXPECT_EQ(at(0, 1)["fontx"].toArray()[0].toInt(), 1) << "italic: the format the handler changed";
    for (auto [r, c, text] : {std::tuple{1, 0, "L1"}, {2, 0, "L2"}, {3, 0, "L3"}, {1, 2, "Amount"}, {4, 1, "Total"}})
        EXPECT_EQ(at(r, c)["v"].toString().toStdString(), text) << r << "," << c;
    EXPECT_EQ(at(2, 2)["fmt"].toString(), "0.00");
    EXPECT_EQ(at(4, 2)["t"].toInt(), 2) << "the sum below the data";
}

// A cell format in a settings store: the keys it writes, colours as colour
// texts, and what a store without a key or with a colour outside the
// palette gives back.
TEST(XlsSheetSettings, FormatInASettingsStore) {
    cb::rtl::TMemIniFile store("");
    TxlsFieldFormat f;
    f.Font.Color = clrBrown;
    f.Font.Style = xfsBold;
    f.Fill.Background = clrRed;
    f.Borders.DiagUp.Style = bstThin;  // not stored
    f.Aggregate = aggMin;
    f.SaveToStore(store, "F");
    std::vector<std::string> keys = store.ReadSection("F");
    std::sort(keys.begin(), keys.end());
    std::vector<std::string> expected = {"Aggregate",
                                         "BorderBottom",
                                         "BorderBottomColor",
                                         "BorderLeft",
                                         "BorderLeftColor",
                                         "BorderRight",
                                         "BorderRightColor",
                                         "BorderTop",
                                         "BorderTopColor",
                                         "FieldName",
                                         "FillBackground",
                                         "FillForeground",
                                         "FillPattern",
                                         "FontBold",
                                         "FontColor",
                                         "FontItalic",
                                         "FontName",
                                         "FontSize",
                                         "FontStrikeOut",
                                         "FontUnderline",
                                         "HorAlignment",
                                         "VertAlignment",
                                         "Width"};
    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(keys, expected);
    EXPECT_EQ(store.ReadString("F", "FontColor", ""), "$00003399");
    EXPECT_EQ(store.ReadString("F", "FillBackground", ""), "clRed");
    EXPECT_TRUE(store.ReadBool("F", "FontBold", false));
    EXPECT_EQ(store.ReadInteger("F", "Aggregate", 0), int(aggMin));

    store.WriteString("G", "FontColor", "$00123456");
    store.WriteString("G", "BorderTopColor", "clBlue");
    TxlsFormat g;
    g.Font.Color = clrGold;
    g.Fill.Background = clrGold;
    g.Alignment.Vertical = valTop;
    g.LoadFromStore(store, "G");
    EXPECT_EQ(g.Font.Color, clrBlack) << "a colour outside the palette";
    EXPECT_EQ(g.Borders.Top.Color, clrBlue);
    EXPECT_EQ(g.Fill.Background, clrWhite) << "no key: the default";
    EXPECT_EQ(g.Alignment.Vertical, valBottom);
    EXPECT_EQ(g.Font.Name, "arial");
    EXPECT_EQ(g.Font.Size, 10);
}

// Strips by column: column i takes strip i mod n, and a field format's look
// gives way to the strips (its aggregate stays); a column of unknown type
// has no cells; the minimum and maximum below the data.
TEST(XlsSheetSettings, ColumnStripsUnknownColumnsAndAggregates) {
    TRows rows({ectFloat, ectFloat, ectFloat, ectUnknown}, {{"1", "2", "3", "4"}, {"5", "6", "7", "8"}});
    TTabExportXLS x;
    x.ExportSource = esCustom;
    x.CustomSource = &rows.Source;
    x.AllowCaptions = false;
    x.FileName = TempDir() + "/strips.xls";
    x.StripType = ssCol;
    x.StripStyles.resize(2);
    x.StripStyles[0].Fill.Pattern = ptSolid;
    x.StripStyles[1].Fill.Pattern = ptChess;
    auto& low = x.FieldFormats.Add();
    low.FieldName = "column1";  // names match ignoring case
    low.Aggregate = aggMin;
    low.Borders.Top.Style = bstThick;
    auto& high = x.FieldFormats.Add();
    high.FieldName = "Column2";
    high.Aggregate = aggMax;
    x.Execute();
    const QJsonObject d = DumpXls(x.FileName);
    const QJsonObject s = d["sheets"].toArray()[0].toObject();
    auto at = [&](int r, int c) {
        for (const auto& v : s["cells"].toArray())
            if (v.toObject()["r"].toInt() == r && v.toObject()["c"].toInt() == c) return v.toObject();
        return QJsonObject();
    };
    for (int r = 0; r < 2; ++r)
        for (int c = 0; c < 3; ++c) {
            EXPECT_EQ(at(r, c)["pattern"].toInt(), c % 2 == 0 ? 1 : 2) << r << "," << c;
            EXPECT_EQ(at(r, c)["border"].toArray()[2].toInt(), 0) << r << "," << c;
        }
    EXPECT_EQ(s["ncols"].toInt(), 3) << "no cell in the column of unknown type";
    EXPECT_EQ(d["formulas"].toArray(), QJsonArray({QJsonArray({2, 1, 0, 1, 6}), QJsonArray({2, 2, 0, 1, 7})}));
}

// Handlers that change the export while a sheet is written: the aggregate
// row keeps the aggregates its columns were marked with, and the workbook
// cannot be written again from within its own writing (the inner call is
// refused, the outer one writes every row).
TEST(XlsSheetSettings, HandlersThatChangeTheExportWhileItIsWritten) {
    const struct {
        const char* Name;
        std::function<void(TTabExportXLS&, std::string&)> Hook;
    } cases[] = {
        {"field formats cleared",
         [](TTabExportXLS& x, std::string&) {
             x.OnGetAggregateParams = [&x](TxlsSheet& s, int, int, TxlsFormat&, std::string&, std::string&) {
                 x.FieldFormats.Clear();
                 s.FieldFormats.Clear();
             };
         }},
        {"aggregate taken away",
         [](TTabExportXLS& x, std::string&) {
             x.OnGetAggregateParams = [](TxlsSheet& s, int, int, TxlsFormat&, std::string&, std::string&) {
                 for (int k = 0; k < s.FieldFormats.Count(); ++k) s.FieldFormats.Items(k).Aggregate = aggNone;
             };
         }},
        {"written again from a handler",
         [](TTabExportXLS& x, std::string& refused) {
             x.OnGetDataParams = [&x, &refused](TxlsSheet&, int, int, int row, TxlsFormat&, std::string&) {
                 if (row != 2) return;
                 try {
                     x.Execute();
                 } catch (const ETabExportError& e) {
                     refused = e.what();
                 }
             };
         }},
    };
    for (const auto& c : cases) {
        for (bool item : {false, true}) {
            SCOPED_TRACE(std::string(c.Name) + (item ? ", sheet item" : ", implicit sheet"));
            auto grid = MakeGrid({{"a", "1"}, {"b", "2"}, {"c", "3"}, {"d", "4"}}, 0);
            TTabExportXLS x;
            x.FileName = TempDir() + "/changed.xls";
            x.ExportSource = esStringGrid;
            x.StringGrid = grid.get();
            x.AllowCaptions = false;
            if (item) {
                TxlsSheet& s = x.Sheets().Add();
                s.ExportSource = esStringGrid;
                s.StringGrid = grid.get();
                s.AllowCaptions = false;
            }
            TxlsFieldFormats& formats = item ? x.Sheets().Items(0).FieldFormats : x.FieldFormats;
            auto& sum = formats.Add();
            sum.FieldName = "1";
            sum.Aggregate = aggSum;
            std::string refused;
            c.Hook(x, refused);
            try {
                x.Execute();
            } catch (const std::exception& e) {
                ADD_FAILURE() << e.what();
                continue;
            }
            const QJsonObject d = DumpXls(x.FileName);
            EXPECT_EQ(d["formulas"].toArray(), QJsonArray({QJsonArray({4, 1, 0, 3, 4})})) << "the sum of the rows";
            const QJsonObject s = d["sheets"].toArray()[0].toObject();
            EXPECT_EQ(s["nrows"].toInt(), 5);
            QStringList texts;
            for (const auto& v : s["cells"].toArray())
                if (v.toObject()["c"].toInt() == 0) texts << v.toObject()["v"].toString();
            EXPECT_EQ(texts.join(","), "a,b,c,d");
            if (std::string(c.Name) == "written again from a handler") {
                EXPECT_EQ(refused,
                          "The workbook '" + x.FileName + "' is being written; it cannot be written again until then");
            }
        }
    }
}

// Letters above U+FFFF take two UTF-16 units: sheet names (31), page texts
// (255) and font names (31) are cut to what the format holds in units,
// between whole letters, and a number format past 255 units is refused.
TEST(XlsSheetSettings, LettersAboveTheBasicPlaneWithinTheFormatsLimits) {
    const std::string grin = "\xF0\x9F\x98\x80";  // U+1F600
    auto times = [](const std::string& s, int n) {
        std::string out;
        for (int i = 0; i < n; ++i) out += s;
        return out;
    };
    auto grid = MakeGrid({{"a"}}, 0);
    TTabExportXLS x;
    x.FileName = TempDir() + "/letters.xls";
    TxlsSheet& s = x.Sheets().Add();
    s.ExportSource = esStringGrid;
    s.StringGrid = grid.get();
    s.AllowCaptions = false;
    s.Title = "a" + times(grin, 40);
    s.Options.PageHeader = times(grin, 300);
    s.Options.PageFooter = "a" + times(grin, 300);
    TxlsCell c;
    c.Col = 2;
    c.Row = 1;
    c.SetValue("x"s);
    c.Format.Font.Name = "a" + times(grin, 40);
    s.Cells.push_back(c);
    x.Execute();
    const auto recs = Records(WorkbookStream(x.FileName));
    // A count of units and the units themselves: within the limit, never
    // ending inside a pair.
    auto check = [](const char* what, std::size_t units, const std::string& utf16, std::size_t most) {
        EXPECT_LE(units, most) << what;
        EXPECT_GE(units, most - 1) << what << ": cut no shorter than needed";
        ASSERT_EQ(utf16.size(), 2 * units) << what;
        const std::uint16_t last = U16(utf16, utf16.size() - 2);
        EXPECT_FALSE(last >= 0xD800 && last <= 0xDBFF) << what << ": half a letter at the end";
    };
    const std::string sheet = Body(recs, 0x0085);
    check("sheet name", std::uint8_t(sheet.at(6)), sheet.substr(8), 31);
    for (std::uint16_t id : {std::uint16_t(0x0014), std::uint16_t(0x0015)}) {
        const std::string page = Body(recs, id);
        check(id == 0x0014 ? "page header" : "page footer", U16(page, 0), page.substr(3), 255);
    }
    const std::string font = Body(recs, 0x0031, 4);
    check("font name", std::uint8_t(font.at(14)), font.substr(16), 31);
    EXPECT_EQ(DumpXls(x.FileName)["sheets"].toArray()[0].toObject()["name"].toString().toStdString(),
              "a" + times(grin, 15));

    TxlsCell wide;
    wide.Col = 3;
    wide.Row = 1;
    wide.SetCellType(ctNumeric);
    wide.NumericFormat = "0" + times(grin, 128);  // 129 letters, 257 units
    s.Cells.push_back(wide);
    try {
        x.Execute();
        ADD_FAILURE() << "a number format of 257 units was written";
    } catch (const ETabExportError& e) {
        EXPECT_NE(std::string(e.what()).find("is longer than 255 characters"), std::string::npos) << e.what();
    }
}
