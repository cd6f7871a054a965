// The workbook's records as a reader meets them: record framing, the
// globals of a plain sheet, fonts taken from the toolkit, cell styles that
// share fonts, the picture store's bitmap entry, link tips and note boxes.
#include "TabExportTestSupport.h"

#include "platform/gfx/GdiObjects.h"
#include "platform/rtl/Exception.h"
#include "tabexport/xls/BiffStream.h"
#include "tabexport/xls/TabExportXLS.h"

#include <QImage>
#include <QJsonArray>

#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <cstring>
#include <functional>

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
    return Records(WorkbookStream(file));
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
        {0, {0}},
        {1, {1}},
        {8220, {8220}},
        {8221, {8220, 1}},
        {16440, {8220, 8220}},
        {20000, {8220, 8220, 3560}},
        // A drawing group past what a 16-bit length holds is written whole.
        {70000, {8220, 8220, 8220, 8220, 8220, 8220, 8220, 8220, 4240}},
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

// The workbook stream record by record: the globals in their order and with
// their values, the built-in cell styles and styles, and each of three
// worksheets from its BOF, which its BOUNDSHEET names by its offset in the
// stream.
TEST(XlsRecordFraming, RecordsInTheirOrder) {
    auto a = MakeGrid({{"a", "1"}}, 0), b = MakeGrid({{"b"}}, 0), c = MakeGrid({{"c"}}, 0);
    const std::string dir = TempDir() + "/";
    TTabExportXLS x;
    x.FileName = dir + "order.xls";
    for (auto* grid : {a.get(), b.get(), c.get()}) {
        TxlsSheet& s = x.Sheets().Add();
        s.ExportSource = esStringGrid;
        s.StringGrid = grid;
        s.AllowCaptions = false;
    }
    x.Execute();
    const std::string stream = WorkbookStream(x.FileName);
    const std::vector<TRecord> recs = Records(stream);
    std::vector<std::size_t> offsets;
    for (std::size_t pos = 0, i = 0; i < recs.size(); ++i) {
        offsets.push_back(pos);
        pos += 4 + recs[i].Body.size();
    }
    std::vector<std::uint16_t> ids;
    for (const TRecord& r : recs) ids.push_back(r.Id);

    // The globals: 17 records, then fonts, cell styles, styles, sheets, country, strings, EOF.
    const std::vector<std::uint16_t> prefix{0x0809, 0x005C, 0x0042, 0x0161, 0x009C, 0x0019, 0x0012, 0x0013, 0x01AF,
                                            0x01BC, 0x003D, 0x0040, 0x008D, 0x0022, 0x000E, 0x01B7, 0x00DA};
    ASSERT_GT(ids.size(), prefix.size());
    EXPECT_EQ(std::vector<std::uint16_t>(ids.begin(), ids.begin() + 17), prefix);
    std::vector<std::uint16_t> block{0x0031, 0x0031, 0x0031, 0x0031};
    block.insert(block.end(), 16, 0x00E0);
    block.insert(block.end(), 6, 0x0293);
    block.insert(block.end(), 3, 0x0085);
    for (std::uint16_t id : {0x008C, 0x00FC, 0x000A}) block.push_back(id);
    ASSERT_GE(ids.size(), 17 + block.size());
    EXPECT_EQ(std::vector<std::uint16_t>(ids.begin() + 17, ids.begin() + 17 + std::ptrdiff_t(block.size())), block);
    EXPECT_EQ(U16(recs[0].Body, 2), 0x0005) << "workbook globals";
    for (auto [index, value] : {std::pair{2, 1252}, {4, 14}, {13, 0}, {14, 1}})
        EXPECT_EQ(U16(recs[std::size_t(index)].Body, 0), value);
    const std::size_t country = 17 + 4 + 16 + 6 + 3;
    EXPECT_EQ(recs[country].Body, std::string("\x01\0\x01\0", 4));

    // The built-in cell styles: font, type and protection, alignment, attributes, colours.
    struct TXF {
        int Index, Font, Type, Attributes;
    } xfs[] = {{0, 0, 0xFFF5, 0x0000}, {1, 1, 0xFFF5, 0xF400}, {2, 1, 0xFFF5, 0xF400},  {3, 2, 0xFFF5, 0xF400},
               {4, 2, 0xFFF5, 0xF400}, {5, 0, 0xFFF5, 0xF400}, {14, 0, 0xFFF5, 0xF400}, {15, 1, 0x0001, 0x0000}};
    for (const TXF& e : xfs) {
        const std::string& xf = recs[17 + 4 + std::size_t(e.Index)].Body;
        ASSERT_EQ(xf.size(), 20u);
        EXPECT_EQ(U16(xf, 0), e.Font) << e.Index;
        EXPECT_EQ(U16(xf, 2), 0) << e.Index;
        EXPECT_EQ(U16(xf, 4), e.Type) << e.Index;
        EXPECT_EQ(std::uint8_t(xf[6]), 0x20) << e.Index;
        EXPECT_EQ(U16(xf, 8), e.Attributes) << e.Index;
        EXPECT_EQ(U16(xf, 18), 0x20C0) << e.Index;
    }
    const std::pair<int, int> styles[] = {{0x8010, 3}, {0x8011, 6}, {0x8012, 4}, {0x8013, 7}, {0x8000, 0}, {0x8014, 5}};
    for (std::size_t k = 0; k < 6; ++k) {
        const std::string& st = recs[17 + 4 + 16 + k].Body;
        EXPECT_EQ(st, std::string({char(styles[k].first & 0xFF), char(styles[k].first >> 8), char(styles[k].second),
                                   char(0xFF)}));
    }

    // Each worksheet where its BOUNDSHEET says, with its records in order.
    const std::vector<std::uint16_t> sheetHead{0x0809, 0x000D, 0x000C, 0x000F, 0x0011, 0x0010, 0x005F, 0x002A, 0x002B,
                                               0x0082, 0x0080, 0x0055, 0x0225, 0x0081, 0x0014, 0x0015, 0x0083, 0x0084};
    const int columns[] = {2, 1, 1};
    for (std::size_t k = 0; k < 3; ++k) {
        const std::uint32_t bof = U32(recs[17 + 4 + 16 + 6 + k].Body, 0);
        const auto at = std::find(offsets.begin(), offsets.end(), std::size_t(bof));
        ASSERT_NE(at, offsets.end()) << "sheet " << k << " at " << bof;
        const std::size_t i = std::size_t(at - offsets.begin());
        ASSERT_LT(i + sheetHead.size() + 3, ids.size());
        EXPECT_EQ(std::vector<std::uint16_t>(ids.begin() + std::ptrdiff_t(i),
                                             ids.begin() + std::ptrdiff_t(i + sheetHead.size())),
                  sheetHead)
            << "sheet " << k;
        EXPECT_EQ(U16(recs[i].Body, 2), 0x0010) << "a worksheet";
        std::size_t j = i + sheetHead.size();
        for (int col = 0; col < columns[k]; ++col) EXPECT_EQ(ids[j++], 0x007D) << "COLINFO of sheet " << k;
        EXPECT_EQ(ids[j], 0x0200) << "DIMENSIONS after the COLINFO records";
        for (auto [offset, value] : {std::pair{2, 100}, {3, 1}, {9, 1}, {11, 8}, {13, 0x04C1}})
            EXPECT_EQ(U16(recs[i + std::size_t(offset)].Body, 0), value) << "sheet " << k << " record " << offset;
        EXPECT_EQ(U16(recs[i + 12].Body, 2), 255) << "rows 12.75 points high";
        double delta = 0;
        std::memcpy(&delta, recs[i + 5].Body.data(), 8);
        EXPECT_DOUBLE_EQ(delta, 0.001);
        // The sheet ends with WINDOW2, SELECTION and EOF.
        const auto end = std::find(ids.begin() + std::ptrdiff_t(j), ids.end(), 0x000A);
        ASSERT_NE(end, ids.end());
        EXPECT_EQ(*(end - 2), 0x023E);
        EXPECT_EQ(*(end - 1), 0x001D);
    }
}

// What xlrd reads of a registered cell style: the fill's pattern and
// colours, every border with its colour, the diagonal, the alignment and
// wrap, and the font's italic, strike-out, colour, script and underline.
TEST(XlsStyles, CellStyleBitsAsReadersSeeThem) {
    auto grid = MakeGrid({{"a"}}, 0);
    const std::string dir = TempDir() + "/";
    TTabExportXLS x;
    Prepare(x, grid.get(), dir + "bits.xls");
    x.AllowCaptions = false;
    auto cell = [&](int col, const std::function<void(TxlsFormat&)>& look) {
        TxlsCell c;
        c.Col = col;
        c.Row = 1;
        c.SetValue(std::string("x"));
        look(c.Format);
        x.Cells.push_back(c);
    };
    cell(2, [](TxlsFormat& f) {
        f.Fill.Background = clrWhite;
        f.Fill.Pattern = ptSolid;
    });
    cell(3, [](TxlsFormat& f) {
        f.Borders.Left = {bstThin, clrRed};
        f.Borders.Right = {bstMedium, clrBlue};
        f.Borders.Top = {bstDashed, clrGreen};
        f.Borders.Bottom = {bstDouble, clrBlack};
        f.Borders.DiagDown = {bstDotted, clrYellow};
        f.Fill.Pattern = ptChess;
        f.Fill.Background = clrGold;
        f.Fill.Foreground = clrPlum;
    });
    cell(4, [](TxlsFormat& f) {
        f.Alignment.Horizontal = halCenter;
        f.Alignment.Vertical = valTop;
        f.Wrap = true;
        f.Borders.DiagUp = {bstHair, clrTeal};
    });
    cell(5, [](TxlsFormat& f) {
        f.Font.Size = 14;
        f.Font.Style = xfsBold | xfsItalic | xfsStrikeOut;
        f.Font.Color = clrRed;
        f.Font.Script = fscSuperscript;
        f.Font.Underline = fulDouble;
    });
    x.Execute();
    const QJsonObject s = DumpXls(x.FileName)["sheets"].toArray()[0].toObject();
    auto at = [&](int c) {
        for (const auto& v : s["cells"].toArray())
            if (v.toObject()["r"].toInt() == 0 && v.toObject()["c"].toInt() == c) return v.toObject();
        ADD_FAILURE() << "no cell in column " << c;
        return QJsonObject();
    };
    EXPECT_EQ(at(1)["fill"].toArray(), QJsonArray({1, 9, 8})) << "white, solid";
    EXPECT_EQ(at(2)["fill"].toArray(), QJsonArray({2, 51, 61})) << "gold over plum, chequered";
    EXPECT_EQ(at(2)["border"].toArray(), QJsonArray({1, 2, 3, 6, 10, 12, 17, 8, 1, 0, 4, 13}));
    EXPECT_EQ(at(3)["border"].toArray(), QJsonArray({0, 0, 0, 0, 0, 0, 0, 0, 0, 1, 7, 21}));
    EXPECT_EQ(at(3)["align"].toArray(), QJsonArray({2, 0, 1}));
    EXPECT_EQ(at(1)["align"].toArray(), QJsonArray({0, 2, 0})) << "general, bottom, no wrap";
    EXPECT_EQ(at(4)["fontx"].toArray(), QJsonArray({1, 1, 10, 1, 2}));
    EXPECT_TRUE(at(4)["bold"].toBool());
    EXPECT_EQ(at(4)["height"].toInt(), 280);
}

// Taking away a picture or a sheet at an index the list does not hold is
// refused, as any list of the export refuses it; the lists stay as they were.
TEST(XlsDrawings, ListsRefuseIndexesTheyDoNotHave) {
    TTabExportXLS x;
    x.Pictures().Add();
    x.Sheets().Add();
    for (int index : {-1, 1, 5, INT_MIN, INT_MAX}) {
        const std::function<void()> removes[] = {[&] { x.Pictures().Delete(index); },
                                                 [&] { x.Sheets().Delete(index); }};
        for (const auto& remove : removes) {
            try {
                remove();
                ADD_FAILURE() << "no error for " << index;
            } catch (const cb::rtl::EListError& e) {
                EXPECT_EQ(std::string(e.what()), "List index out of bounds (" + std::to_string(index) + ")");
            }
        }
    }
    EXPECT_EQ(x.Pictures().Count(), 1);
    EXPECT_EQ(x.Sheets().Count(), 1);
    x.Pictures().Delete(0);
    x.Sheets().Delete(0);
    EXPECT_EQ(x.Pictures().Count(), 0);
    EXPECT_EQ(x.Sheets().Count(), 0);
}

// An exporter's pictures set from another's are copies that belong to it:
// names, files and bytes as they were, its own names kept unique, the
// source's own left alone; replacing them while the workbook is written
// is refused, as clearing them is.
TEST(XlsDrawings, PicturesSetFromAnotherExportersAreCopies) {
    const std::string dir = TempDir() + "/";
    QImage image(30, 20, QImage::Format_RGB888);
    image.fill(Qt::blue);
    image.save(QString::fromStdString(dir + "p.bmp"), "BMP");
    TTabExportXLS a, b;
    a.Pictures().Add().SetFileName(dir + "p.bmp");
    TxlsPicture& logo = a.Pictures().Add();
    logo.SetName("Logo");
    logo.SetData(ReadFile(dir + "p.bmp"));
    b.Pictures().Add().SetFileName(dir + "gone.png");
    b.Pictures().Assign(a.Pictures());
    ASSERT_EQ(b.Pictures().Count(), 2);
    EXPECT_EQ(b.Pictures().GetItem(0).Name(), "Picture_0");
    EXPECT_EQ(b.Pictures().GetItem(0).FileName(), dir + "p.bmp");
    EXPECT_EQ(b.Pictures().GetItem(0).Kind(), 6);
    EXPECT_EQ(b.Pictures().GetItem(1).Name(), "Logo");
    EXPECT_EQ(b.Pictures().GetItem(1).Data(), ReadFile(dir + "p.bmp"));
    EXPECT_THROW(b.Pictures().GetItem(0).SetName("LOGO"), ETabExportError);
    a.Pictures().GetItem(0).SetName("First");
    EXPECT_EQ(b.Pictures().GetItem(0).Name(), "Picture_0");
    EXPECT_EQ(b.Pictures().Add().Name(), "Picture_1");

    auto grid = MakeGrid({{"a"}}, 0);
    Prepare(b, grid.get(), dir + "copied.xls");
    b.Images.Add().PictureName = "logo";
    std::string refused;
    b.OnBeforeExportSheet = [&](TTabExportXLS& x, int) {
        try {
            x.Pictures().Assign(a.Pictures());
        } catch (const ETabExportError& e) {
            refused = e.what();
        }
    };
    b.Execute();
    EXPECT_EQ(refused, "The pictures of a workbook cannot be removed while it is written");
    const QJsonArray anchors = DumpXls(b.FileName)["anchors"].toArray();
    ASSERT_EQ(anchors.size(), 1);
    EXPECT_EQ(anchors[0].toArray()[6].toInt(), 480) << "30 of the column's 64 pixels";
}

// A note's box: right of its cell, from two rows above it (or the top),
// three columns wide and five rows high, without offsets.
TEST(XlsDrawings, NoteAnchors) {
    struct TCase {
        int Col, Row;
        TxlsAnchor Anchor;  // left column and offset, top row and offset, right ..., bottom ...
    } cases[] = {
        {1, 1, {1, 0, 0, 0, 3, 0, 5, 0}},
        {1, 2, {1, 0, 0, 0, 3, 0, 5, 0}},
        {5, 3, {5, 0, 1, 0, 7, 0, 6, 0}},
        {255, 65536, {255, 0, 65534, 0, 255, 0, 65535, 0}},
    };
    for (const TCase& c : cases) {
        TxlsNote n;
        n.Col = c.Col;
        n.Row = c.Row;
        TxlsAnchor a;
        a.LeftOffset = 9;
        n.GetAnchor(a);
        const auto fields = [](const TxlsAnchor& x) {
            return std::vector<int>{x.LeftCol,  x.LeftOffset,  x.TopRow,    x.TopOffset,
                                    x.RightCol, x.RightOffset, x.BottomRow, x.BottomOffset};
        };
        EXPECT_EQ(fields(a), fields(c.Anchor)) << c.Col << ", " << c.Row;
    }
}

// A picture's size in pixels: from its bytes when it holds them, else from
// its file (a GIF's from its header), 0 x 0 when the file is missing.
TEST(XlsDrawings, PicturePixelSizes) {
    const std::string dir = TempDir() + "/";
    QImage image(100, 50, QImage::Format_RGB888);
    image.fill(Qt::red);
    image.save(QString::fromStdString(dir + "p.bmp"), "BMP");
    image.save(QString::fromStdString(dir + "p.png"), "PNG");
    // A GIF header of 300 x 7 and nothing after it.
    WriteFile(dir + "p.gif", std::string("GIF89a\x2C\x01\x07\x00", 10));
    TTabExportXLS x;
    struct TCase {
        std::string File, Data;
        int Height, Width;
    } cases[] = {
        {dir + "p.bmp", "", 50, 100},
        {dir + "p.gif", "", 7, 300},
        {dir + "gone.png", "", 0, 0},
        {dir + "gone.png", ReadFile(dir + "p.png"), 50, 100},
    };
    for (const TCase& c : cases) {
        TxlsPicture& p = x.Pictures().Add();
        p.SetFileName(c.File);
        p.SetData(c.Data);
        int height = -1, width = -1;
        p.GetPixelSize(height, width);
        EXPECT_EQ(height, c.Height) << c.File;
        EXPECT_EQ(width, c.Width) << c.File;
    }
    TxlsPicture& bad = x.Pictures().Add();
    bad.SetFileName(dir + "bad.png");
    WriteFile(bad.FileName(), "not a picture");
    int height = 0, width = 0;
    EXPECT_THROW(bad.GetPixelSize(height, width), ETabExportError);
}
