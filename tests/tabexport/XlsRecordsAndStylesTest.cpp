// The workbook's records as a reader meets them: record framing, the
// globals of a plain sheet, fonts taken from the toolkit, cell styles that
// share fonts, the picture store's bitmap entry, link tips and note boxes.
#include "TabExportTestSupport.h"

#include "platform/gfx/GdiObjects.h"
#include "tabexport/xls/BiffStream.h"
#include "tabexport/xls/TabExportXLS.h"

#include <QImage>
#include <QJsonArray>

#include <gtest/gtest.h>

using namespace cb::tabexport;
using namespace cb::tabexport::test;

namespace {

struct TRecord {
    std::uint16_t Id;
    std::string Body;
};

std::uint16_t U16(const std::string& s, std::size_t at) {
    return std::uint16_t(std::uint8_t(s.at(at)) | (std::uint8_t(s.at(at + 1)) << 8));
}
std::uint32_t U32(const std::string& s, std::size_t at) {
    return U16(s, at) | (std::uint32_t(U16(s, at + 2)) << 16);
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

// The records of the workbook stream, which olefile takes out of the file.
std::vector<TRecord> WorkbookRecords(const std::string& file) {
    const std::string stream = file + ".stream";
    RunProgram("/usr/bin/python3", {"-c",
                                    "import olefile,sys\n"
                                    "open(sys.argv[2],'wb').write(olefile.OleFileIO(sys.argv[1]).openstream('Workbook')"
                                    ".read())",
                                    file, stream});
    return Records(ReadFile(stream));
}

int CountOf(const std::vector<TRecord>& recs, std::uint16_t id) {
    int n = 0;
    for (const TRecord& r : recs) n += r.Id == id;
    return n;
}

const TRecord* First(const std::vector<TRecord>& recs, std::uint16_t id) {
    for (const TRecord& r : recs)
        if (r.Id == id) return &r;
    return nullptr;
}

void Prepare(TTabExportXLS& x, cb::grid::TBaseGrid* grid, const std::string& file) {
    x.ExportSource = esStringGrid;
    x.StringGrid = grid;
    x.FileName = file;
}

}  // namespace

TEST(XlsRecordFraming, LongBodiesContinueInPiecesOf8220) {
    struct TCase {
        std::size_t Body;
        std::vector<std::size_t> Pieces;
    } cases[] = {
        {0, {0}}, {1, {1}}, {8220, {8220}}, {8221, {8220, 1}}, {16440, {8220, 8220}}, {20000, {8220, 8220, 3560}},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Body);
        std::string body(c.Body, '\0');
        for (std::size_t i = 0; i < body.size(); ++i) body[i] = char(i * 7);
        TBiffMemory out;
        out.LongRecord(0x00EB, body);
        const auto recs = Records(out.Data());
        ASSERT_EQ(recs.size(), c.Pieces.size());
        std::string joined;
        for (std::size_t k = 0; k < recs.size(); ++k) {
            EXPECT_EQ(recs[k].Id, k == 0 ? 0x00EB : 0x003C);
            EXPECT_EQ(recs[k].Body.size(), c.Pieces[k]);
            joined += recs[k].Body;
        }
        EXPECT_EQ(joined, body);
    }
}

TEST(XlsRecordFraming, PlainSheetGlobalsAndPageTexts) {
    auto grid = MakeGrid({{"a", "b"}, {"c", "d"}}, 0);
    const std::string dir = TempDir() + "/";
    TTabExportXLS x;
    x.FileName = dir + "plain.xls";
    // The page texts of a sheet item (the implicit sheet keeps the default ones).
    TxlsSheet& sheet = x.Sheets().Add();
    sheet.ExportSource = esStringGrid;
    sheet.StringGrid = grid.get();
    sheet.AllowCaptions = false;
    sheet.Options.PageFooter = "";
    sheet.Options.PageHeader = "Größe &D";
    x.Execute();
    const auto recs = WorkbookRecords(x.FileName);
    // Who wrote it: 20 characters of 8 bits, then blanks to 112 bytes.
    const TRecord* who = First(recs, 0x005C);
    ASSERT_TRUE(who);
    EXPECT_EQ(who->Body.size(), 112u);
    EXPECT_EQ(U16(who->Body, 0), 20);
    EXPECT_EQ(who->Body.substr(2, 21), std::string("\0RIV OruvoRoveze 3.10", 21));
    EXPECT_EQ(who->Body.substr(23), std::string(89, ' '));
    // Cells of "General" without a format: the four default fonts, the 16
    // built-in cell styles, six styles, no number format.
    EXPECT_EQ(CountOf(recs, 0x0031), 4);
    EXPECT_EQ(CountOf(recs, 0x00E0), 16);
    EXPECT_EQ(CountOf(recs, 0x0293), 6);
    EXPECT_EQ(CountOf(recs, 0x041E), 0);
    for (int id : {0x01AE, 0x0017, 0x00EB, 0x00EC, 0x01B8}) EXPECT_EQ(CountOf(recs, std::uint16_t(id)), 0) << id;
    for (const TRecord& r : recs) {
        if (r.Id == 0x00FD) {
            EXPECT_EQ(U16(r.Body, 4), 15) << "every cell the default style";
        }
    }
    // An empty footer is a FOOTER record without a body; the header's text
    // keeps every letter.
    EXPECT_EQ(First(recs, 0x0015)->Body.size(), 0u);
    const TRecord* header = First(recs, 0x0014);
    EXPECT_EQ(U16(header->Body, 0), 8);
    EXPECT_EQ(header->Body.size(), 3u + 2 * 8);
    EXPECT_EQ(U16(header->Body, 3 + 2 * 3), 0x00DF) << "ß";
}

TEST(XlsStyles, FontsFromTheToolkitAndSharedStyles) {
    // The toolkit's sixteen basic colours map onto the palette; any other is black.
    struct TCase {
        cb::gfx::TColor Colour;
        TxlsColor Palette;
    } colours[] = {{0x000080, clrDarkRed},       {0x0000FF, clrRed},           {0x008000, clrGreen},
                   {0x008080, clrDarkYellow},    {0x00FF00, clrBrightGreen},   {0x00FFFF, clrYellow},
                   {0x800000, clrDarkBlue},      {0x800080, clrViolet},        {0x808000, clrTeal},
                   {0x808080, clrGray50Percent}, {0xC0C0C0, clrGray25Percent}, {0xFF0000, clrBlue},
                   {0xFF00FF, clrPink},          {0xFFFF00, clrTurquoise},     {0xFFFFFF, clrWhite},
                   {0x000000, clrBlack},         {0x123456, clrBlack}};
    for (const TCase& c : colours) {
        cb::gfx::TFont font;
        font.SetName("Liberation Serif");
        font.SetSize(14);
        font.SetStyle(cb::gfx::fsBold | cb::gfx::fsUnderline | cb::gfx::fsStrikeOut);
        font.SetColor(c.Colour);
        TxlsFont f;
        f.Script = fscSubscript;
        f.AssignFrom(font);
        EXPECT_EQ(f.Color, c.Palette) << std::hex << c.Colour;
        EXPECT_EQ(f.Size, 14);
        EXPECT_EQ(f.Style, unsigned(xfsBold | xfsStrikeOut));
        EXPECT_EQ(f.Underline, fulSingle);
        EXPECT_EQ(f.Script, fscNone);
        EXPECT_EQ(f.Name, "Liberation Serif");
        cb::gfx::TFont back;
        f.Underline = fulDoubleAccounting;
        f.AssignTo(back);
        EXPECT_EQ(back.Color(), c.Colour == 0x123456 ? 0 : c.Colour);
        EXPECT_TRUE(back.Underline()) << "any underline";
        EXPECT_EQ(back.Size(), 14);
    }

    // Bold captions over data whose format is bold too: both stay bold, and
    // a caption format that differs from the data's only in bold shares the
    // one bold font.
    auto grid = MakeGrid({{"Name", "Amount"}, {"a", "1"}}, 1);
    const std::string dir = TempDir() + "/";
    TTabExportXLS x;
    Prepare(x, grid.get(), dir + "bold.xls");
    x.CaptionRow = 0;
    auto& bold = x.FieldFormats.Add();
    bold.FieldName = "1";
    bold.Font.SetStyle(xfsBold, true);
    x.Options.DataFormat.Font.SetStyle(xfsBold, true);
    x.Execute();
    const QJsonObject s = DumpXls(x.FileName)["sheets"].toArray()[0].toObject();
    auto at = [&](int r, int c) {
        for (const auto& v : s["cells"].toArray())
            if (v.toObject()["r"].toInt() == r && v.toObject()["c"].toInt() == c) return v.toObject();
        return QJsonObject();
    };
    EXPECT_TRUE(at(0, 0)["bold"].toBool());
    EXPECT_TRUE(at(1, 1)["bold"].toBool()) << "the data format's font is no reason to drop the bold";
    EXPECT_FALSE(at(1, 0)["bold"].toBool());
    EXPECT_EQ(at(0, 0)["font"].toInt(), 5);
    EXPECT_EQ(at(1, 1)["font"].toInt(), 5) << "one bold font";
    EXPECT_EQ(at(0, 0)["xf"].toInt(), at(0, 1)["xf"].toInt());
}

TEST(XlsDrawings, BitmapStoreLinkTipsNoteBoxesAndNames) {
    const std::string dir = TempDir() + "/";
    QImage image(30, 20, QImage::Format_RGB888);
    image.fill(Qt::yellow);
    image.save(QString::fromStdString(dir + "p.bmp"), "BMP");
    const std::size_t fileSize = ReadFile(dir + "p.bmp").size();
    auto grid = MakeGrid({{"a"}}, 0);
    TTabExportXLS x;
    Prepare(x, grid.get(), dir + "drawn.xls");
    auto& p = x.Pictures().Add();
    p.SetFileName(dir + "p.bmp");
    EXPECT_THROW(p.SetName(""), ETabExportError);
    try {
        x.Pictures().Add().SetName("PICTURE_0");
        ADD_FAILURE() << "a name twice";
    } catch (const ETabExportError& e) {
        EXPECT_STREQ(e.what(), "A picture PICTURE_0 already exists");
    }
    x.Pictures().Delete(1);
    // Image titles take the smallest free number.
    for (int i = 0; i < 3; ++i) x.Images.Add().PictureName = p.Name();
    x.Images.GetItem(0).Title = "Logo";
    EXPECT_EQ(x.Images.Add().Title, "Image_0");
    EXPECT_EQ(x.Images.GetItem(2).Title, "Image_2");
    for (int row : {1, 2}) {
        TxlsHyperlink& l = x.AddHyperlink();
        l.Col = 3;
        l.Row = row;
        l.Title = "link";
        l.Target = "https://example.org/";
        l.ScreenTip = row == 1 ? "the tip" : "";
    }
    TxlsNote& n = x.AddNote();
    n.Col = 1;
    n.Row = 1;
    n.Lines.SetText("first\nsecond");
    x.Execute();
    const auto recs = WorkbookRecords(x.FileName);
    // One tip, for the link that has one, over its cell (row 0, column 2).
    ASSERT_EQ(CountOf(recs, 0x0800), 1);
    const TRecord* tip = First(recs, 0x0800);
    EXPECT_EQ(U16(tip->Body, 0), 0x0800);
    EXPECT_EQ(U16(tip->Body, 2), 0);
    EXPECT_EQ(U16(tip->Body, 6), 2);
    EXPECT_EQ(tip->Body.size(), 10u + 2 * 7 + 2);
    // The note: both lines and a line feed; its box from row 0, column 1 to
    // row 5, column 3.
    EXPECT_EQ(U16(First(recs, 0x01B6)->Body, 10), 12);
    const QJsonObject d = DumpXls(x.FileName);
    EXPECT_EQ(d["anchors"].toArray()[0].toArray(), QJsonArray({3, 1, 0, 0, 0, 3, 0, 5, 0}));
    // The store's bitmap: its record 0xF01F of instance 0x7A8 holds the file
    // without its 14-byte header, and its entry counts the images of it.
    std::string group;
    bool in = false;
    for (const TRecord& r : recs) {
        if (r.Id == 0x00EB)
            in = true, group += r.Body;
        else if (in && r.Id == 0x003C)
            group += r.Body;
        else
            in = false;
    }
    const std::size_t bse = group.find(std::string("\x07\xF0", 2));
    ASSERT_NE(bse, std::string::npos);
    EXPECT_EQ(U16(group, bse - 2) >> 4, 7) << "a bitmap";
    EXPECT_EQ(U32(group, bse + 2 + 4 + 20), fileSize - 14 + 25);
    EXPECT_EQ(U32(group, bse + 2 + 4 + 24), 3u) << "the images that name it";
    const std::size_t blip = bse + 2 + 4 + 36;
    EXPECT_EQ(U16(group, blip), 0x7A8 << 4);
    EXPECT_EQ(U16(group, blip + 2), 0xF01F);
    EXPECT_EQ(U32(group, blip + 4), fileSize - 14 + 17);
    EXPECT_EQ(group.substr(blip + 8 + 17, fileSize - 14), ReadFile(dir + "p.bmp").substr(14));
}
