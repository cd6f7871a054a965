// The exporter's item lists as a caller fills them, and ranges given
// corner to corner in either order, read back from the written workbook.
#include "TabExportTestSupport.h"

#include "tabexport/xls/TabExportXLS.h"

#include <QImage>
#include <QJsonArray>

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
