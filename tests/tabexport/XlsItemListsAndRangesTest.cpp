// The exporter's item lists as a caller fills them, ranges given corner to
// corner in either order, and columns widened for the numbers they show,
// read back from the written workbook.
#include "TabExportTestSupport.h"

#include "tabexport/xls/TabExportXLS.h"
#include "tests/common/TestSupport.h"

#include <QImage>
#include <QJsonArray>

#include <map>
#include <sstream>

#include <gtest/gtest.h>

using namespace cb::tabexport;
using namespace cb::tabexport::test;

namespace {

QJsonObject CellAt(const QJsonObject& sheet, int r, int c) {
    for (const auto& v : sheet["cells"].toArray()) {
        QJsonObject o = v.toObject();
        if (o["r"].toInt() == r && o["c"].toInt() == c) return o;
    }
    return {};
}

}  // namespace

// An item the list handed out stays the caller's to fill while more are
// added, as a picture does: field formats and images taken one after the
// other and filled afterwards all reach the workbook.
TEST(XlsItemLists, ItemsStayWhileMoreAreAdded) {
    const std::string dir = TempDir() + "/";
    auto grid = MakeGrid({{"1", "2", "3"}, {"4", "5", "6"}});
    TTabExportXLS x;
    x.ExportSource = esStringGrid;
    x.StringGrid = grid.get();
    std::vector<TxlsFieldFormat*> formats;
    for (int i = 0; i < 3; ++i) formats.push_back(&x.FieldFormats.Add());
    for (int i = 0; i < 3; ++i) {
        formats[size_t(i)]->FieldName = std::to_string(i);
        formats[size_t(i)]->Fill.Pattern = TxlsPattern(ptSolid + i);
    }
    QImage red(30, 20, QImage::Format_RGB888);
    red.fill(Qt::red);
    ASSERT_TRUE(red.save(QString::fromStdString(dir + "red.bmp"), "BMP"));
    TxlsPicture& picture = x.Pictures().Add();
    picture.SetFileName(dir + "red.bmp");
    std::vector<TxlsImage*> images;
    for (int i = 0; i < 5; ++i) images.push_back(&x.Images.Add());
    for (int i = 0; i < 5; ++i) {
        images[size_t(i)]->PictureName = picture.Name();
        images[size_t(i)]->Row = 4 + 2 * i;
    }
    x.FileName = dir + "lists.xls";
    x.Execute();
    const QJsonObject d = DumpXls(x.FileName);
    const QJsonObject s = d["sheets"].toArray()[0].toObject();
    for (int i = 0; i < 3; ++i) EXPECT_EQ(CellAt(s, 1, i)["pattern"].toInt(), 1 + i) << "column " << i;
    const QJsonArray anchors = d["anchors"].toArray();
    ASSERT_EQ(anchors.size(), 5);
    for (int i = 0; i < 5; ++i) EXPECT_EQ(anchors[i].toArray()[3].toInt(), 4 + 2 * i) << "image " << i;
}

// A merged range is the block between its two corners, whichever order
// they are given in: the record holds it first row and column first, as
// readers take it.
TEST(XlsRanges, MergedRangesFromEitherCorner) {
    struct TCase {
        TxlsMergedCells Given;             // FirstCol, FirstRow, LastCol, LastRow (1-based)
        std::vector<int> FirstLastRowCol;  // as written: first row, last row, first col, last col (0-based)
    } cases[] = {
        {{1, 5, 3, 6}, {4, 5, 0, 2}}, {{3, 6, 1, 5}, {4, 5, 0, 2}}, {{2, 8, 1, 9}, {7, 8, 0, 1}},
        {{1, 9, 2, 8}, {7, 8, 0, 1}}, {{4, 2, 4, 2}, {1, 1, 3, 3}},
    };
    const std::string dir = TempDir() + "/";
    auto grid = MakeGrid({{"a", "b"}});
    TTabExportXLS x;
    x.ExportSource = esStringGrid;
    x.StringGrid = grid.get();
    for (const TCase& c : cases) x.MergedCells.push_back(c.Given);
    x.FileName = dir + "merged.xls";
    x.Execute();
    const std::string data = WorkbookStream(x.FileName);
    std::vector<std::vector<int>> written;
    for (std::size_t pos = 0; pos + 4 <= data.size();) {
        auto u16 = [&](std::size_t at) { return int(std::uint8_t(data[at]) | (std::uint8_t(data[at + 1]) << 8)); };
        const int id = u16(pos), len = u16(pos + 2);
        if (id == 0x00E5)
            for (int k = 0; k < u16(pos + 4); ++k) {
                const std::size_t at = pos + 6 + 8 * std::size_t(k);
                written.push_back({u16(at), u16(at + 2), u16(at + 4), u16(at + 6)});
            }
        pos += 4 + std::size_t(len);
    }
    ASSERT_EQ(written.size(), std::size(cases));
    for (std::size_t i = 0; i < written.size(); ++i) EXPECT_EQ(written[i], cases[i].FirstLastRowCol) << "range " << i;
    EXPECT_EQ(DumpXls(x.FileName)["sheets"].toArray()[0].toObject()["merged"].toInt(), int(std::size(cases)));
}

// A chart placed by its own corners covers the block between them in
// either order; placed below or right of the data with a negative height
// or width, it covers that many rows or columns on the other side of its
// corner. A chart anchored right to left or bottom to top is drawn by no
// reader.
TEST(XlsRanges, ChartCornersInEitherOrder) {
    struct TCase {
        TxlsChartPosition Position;
        std::vector<int> LeftTopRightBottom;  // 0-based columns and rows of the anchor
    } cases[] = {
        {{{}, {3, 8, 6, 20}, cptCustom}, {2, 5, 7, 19}},
        {{{}, {8, 3, 20, 6}, cptCustom}, {2, 5, 7, 19}},
        {{{}, {3, 8, 20, 6}, cptCustom}, {2, 5, 7, 19}},
        {{{cpBottom, -3, 0, 0, 5}, {}, cptAuto}, {0, 1, 5, 4}},  // the data ends in row 3 (0-based)
        {{{cpRight, 10, 0, 0, -2}, {}, cptAuto}, {0, 0, 2, 10}},
    };
    const std::string dir = TempDir() + "/";
    TRows rows({ectString, ectFloat}, {{"a", "1"}, {"b", "3"}, {"c", "2"}});
    int n = 0;
    for (const TCase& c : cases) {
        TTabExportXLS x;
        x.ExportSource = esCustom;
        x.CustomSource = &rows.Source;
        TxlsChart chart;
        chart.CategoryLabelsColumn = "Column0";
        chart.Series.emplace_back().DataColumn = "Column1";
        chart.Position = c.Position;
        x.Charts.push_back(chart);
        x.FileName = dir + "corners" + std::to_string(n) + ".xls";
        x.Execute();
        const QJsonArray anchors = DumpXls(x.FileName)["anchors"].toArray();
        ASSERT_EQ(anchors.size(), 1);
        const QJsonArray a = anchors[0].toArray();
        EXPECT_EQ((std::vector<int>{a[1].toInt(), a[3].toInt(), a[5].toInt(), a[7].toInt()}), c.LeftTopRightBottom)
            << "case " << n;
        ++n;
    }
}

// Columns widened to their cells hold each number as its column's picture
// shows it (grouped thousands, decimals, a currency sign), in the cell's
// own font: LibreOffice shows every number, none as "###".
TEST(XlsRanges, WidenedColumnsHoldTheNumbersAsShown) {
    TRows rows({ectFloat, ectCurrency, ectInteger, ectFloat},
               {{"1234567.25", "1234567", "123456789", "98765432.5"}, {"-1234567890123.5", "7", "-1", "2"}});
    const std::string dir = TempDir() + "/";
    TTabExportXLS x;
    x.ExportSource = esCustom;
    x.CustomSource = &rows.Source;
    x.AllowCaptions = false;
    x.AutoCalcColWidth = true;
    auto& big = x.FieldFormats.Add();
    big.FieldName = rows.Source.Columns().Items(3).ColumnName();
    big.Font.Size = 20;
    x.FileName = dir + "numbers.xls";
    x.Execute();
    RunProgram("/usr/bin/soffice", {"-env:UserInstallation=" + cbtest::officeProfile(dir + "lo-profile"), "--headless",
                                    "--convert-to", "pdf", "--outdir", dir + "pdf/", x.FileName});
    const std::string shown = RunProgram("/usr/bin/pdftotext", {"-layout", dir + "pdf/numbers.pdf", "-"});
    for (const char* text : {"1,234,567.25", "-1,234,567,890,123.50", "$1,234,567.00", "123,456,789", "98,765,432.50"})
        EXPECT_NE(shown.find(text), std::string::npos) << text << " in\n" << shown;
    EXPECT_EQ(shown.find("###"), std::string::npos) << shown;
}

// A row holding text in a font taller than the sheet's rows is as high as
// that font needs, whichever writer put the cell there (header line,
// caption, data, aggregate, footer line, explicit cell): readers lay rows
// out at the height the file gives them, and a taller text would run over
// its neighbours. Rows of the usual font keep the sheet's height.
TEST(XlsRanges, RowsAsHighAsTheirTallestFont) {
    TRows rows({ectString, ectFloat}, {{"a", "1"}, {"b", "2"}});
    const std::string dir = TempDir() + "/";
    TTabExportXLS x;
    x.ExportSource = esCustom;
    x.CustomSource = &rows.Source;
    x.Header.SetText("Title\n");
    x.Options.HeaderFormat.Font.Size = 20;
    x.HeaderRows = 2;
    x.Options.CaptionsFormat.Font.Size = 16;
    auto& big = x.FieldFormats.Add();
    big.FieldName = rows.Source.Columns().Items(1).ColumnName();
    big.Font.Size = 24;
    big.Aggregate = aggSum;
    x.Options.AggregateFormat.Font.Size = 24;
    x.Footer.SetText("small print");
    TxlsCell note;
    note.Col = 1;
    note.Row = 9;
    note.SetValue(std::string("explicit"));
    note.Format.Font.Size = 30;
    x.Cells.push_back(note);
    // A picture 50 pixels (750 twips) high from the header row (510 twips)
    // ends in the empty row below it (255 twips).
    QImage red(100, 50, QImage::Format_RGB888);
    red.fill(Qt::red);
    ASSERT_TRUE(red.save(QString::fromStdString(dir + "red.bmp"), "BMP"));
    TxlsPicture& picture = x.Pictures().Add();
    picture.SetFileName(dir + "red.bmp");
    TxlsImage& image = x.Images.Add();
    image.PictureName = picture.Name();
    image.Col = 3;
    image.Row = 0;
    x.FileName = dir + "heights.xls";
    x.Execute();
    const QJsonArray anchors = DumpXls(x.FileName)["anchors"].toArray();
    ASSERT_EQ(anchors.size(), 1);
    EXPECT_EQ(anchors[0].toArray()[7].toInt(), 1) << "bottom row";
    EXPECT_NEAR(anchors[0].toArray()[8].toInt(), (750 - 510) * 256 / 255, 1) << "bottom offset";
    const std::string out =
        RunProgram("/usr/bin/python3",
                   {"-c",
                    "import sys, xlrd\n"
                    "sh = xlrd.open_workbook(sys.argv[1], formatting_info=True).sheet_by_index(0)\n"
                    "print(' '.join('%d:%d' % (r, sh.rowinfo_map[r].height) for r in sorted(sh.rowinfo_map)))\n",
                    x.FileName});
    std::map<int, int> heights;  // row: twips
    std::istringstream in(out);
    for (std::string pair; in >> pair;) heights[std::stoi(pair)] = std::stoi(pair.substr(pair.find(':') + 1));
    // Rows: 0 header (20 pt), 1 empty header row, 2 captions (16 pt), 3-4 data (24 pt), 5 sum (24 pt),
    // 6 footer; the explicit cell in row 8 (30 pt).
    const std::map<int, int> least = {{0, 510}, {2, 408}, {3, 612}, {4, 612}, {5, 612}, {8, 765}};
    for (const auto& [row, twips] : least) {
        ASSERT_TRUE(heights.count(row)) << "row " << row << " has a height of its own; read: " << out;
        EXPECT_GE(heights[row], twips) << "row " << row;
    }
    for (int row : {1, 6, 7}) EXPECT_FALSE(heights.count(row) && heights[row] != 255) << "row " << row << ": " << out;
    // The captions' and the data rows' heights come before their cells, as
    // a row block has them.
    const std::string data = WorkbookStream(x.FileName);
    std::map<int, std::size_t> rowRecord, firstCell;  // row: record number
    std::size_t n = 0;
    for (std::size_t pos = 0; pos + 4 <= data.size(); ++n) {
        auto u16 = [&](std::size_t at) { return int(std::uint8_t(data[at]) | (std::uint8_t(data[at + 1]) << 8)); };
        const int id = u16(pos), len = u16(pos + 2);
        if (id == 0x0208) rowRecord.emplace(u16(pos + 4), n);
        if (id == 0x00FD || id == 0x0203 || id == 0x0006) firstCell.emplace(u16(pos + 4), n);
        pos += 4 + std::size_t(len);
    }
    for (int row : {2, 3, 4}) {
        ASSERT_TRUE(rowRecord.count(row) && firstCell.count(row)) << "row " << row;
        EXPECT_LT(rowRecord[row], firstCell[row]) << "row " << row;
    }
}
