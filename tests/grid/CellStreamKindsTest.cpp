// The grid's own clipboard format takes back every cell it writes: each kind
// of cell graphic, with its fields at the ends of what that kind holds, is
// copied, pasted into another grid and found there field for field; the
// pasted cells are then painted, measured, clicked, sorted and copied again
// (the second copy is byte for byte the first), under the sanitizers.
#include "grid/ExtStringGrid.h"
#include "grid/data/CellStream.h"
#include "grid/draw/FilePicture.h"
#include "grid/draw/GridImageList.h"
#include "platform/gfx/Bitmap.h"

#include <QImage>
#include <QTest>
#include <gtest/gtest.h>

#include <bit>
#include <cfloat>
#include <climits>
#include <cmath>
#include <cstdint>
#include <limits>
#include <string>
#include <vector>

using namespace cb::grid;

namespace {

// The kinds a cell's graphic may be (ctEmpty is no graphic).
std::vector<TCellType> Kinds() {
    std::vector<TCellType> kinds;
    for (int k = ctBitmap; k <= ctProgressPie; ++k)
        if (k != ctEmpty) kinds.push_back(TCellType(k));
    return kinds;
}

// One set of field values; the sets walk each field through its ends.
struct TEnds {
    int Index, Angle;
    double Value;
    std::int16_t ErrFrom, ErrLen;
    cb::gfx::TColor Color, ColorTo;
    bool Flag;
    TCellHAlign H;
    TCellVAlign V;
    std::string Text;
};

constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();
constexpr double kInf = std::numeric_limits<double>::infinity();

std::vector<TEnds> EndSets() {
    return {
        {INT_MIN, INT_MIN, -kInf, INT16_MIN, INT16_MIN, 0, 0, false, haLeft, vaTop, ""},
        {-1, -1, -DBL_MAX, -1, -1, 0xFFFFFFFF, 0xFFFFFFFF, true, haRight, vaBottom, "c"},
        {0, 0, -0.0, 0, 0, cb::gfx::clNone, cb::gfx::clNone, false, haCenter, vaCenter, std::string(5000, 'w')},
        {1, 1, 1.5, 1, 1, cb::gfx::clWhite, cb::gfx::clBlack, true, haBeforeText, vaUnderText, "a\tb\r\n"},
        {INT_MAX, INT_MAX, DBL_MAX, INT16_MAX, INT16_MAX, 0x00FFFFFF, 0x80000000, false, haAfterText, vaAboveText, "z"},
        {INT_MAX, INT_MIN, kInf, INT16_MIN, INT16_MAX, 1, 2, true, haFull, vaFull, "<b>x</b>"},
        {INT_MIN, INT_MAX, kNaN, INT16_MAX, INT16_MIN, 3, 4, false, haLeft, vaFull, "{\\rtf1 x}"},
        {-1, 255, DBL_MIN, 0, -1, 5, 6, true, haFull, vaTop, "é"},
        // A 300 x 260 button at (7, 9) in its cell; a progress bar with its
        // own text colours (blue and white).
        {260 << 16 | 300, 0xFFFFFF, double(9 << 16 | 7), 0, 0, cb::gfx::clNavy, cb::gfx::clWhite, true, haLeft, vaTop,
         "Go"},
        {0xFF0000, 0xFFFFFF, 42, 0, 0, cb::gfx::clNavy, cb::gfx::clWhite, true, haCenter, vaCenter, ""},
    };
}

std::unique_ptr<cb::gfx::TBitmap> Picture(int w, int h, QRgb color) {
    auto bitmap = std::make_unique<cb::gfx::TBitmap>(w, h);
    bitmap->Image().fill(color);
    return bitmap;
}

// A graphic of the kind with the field values of one set, and the objects
// and lists its kind holds (made by the grid, so that they are copied).
void Give(TExtStringGrid& grid, int col, int row, TCellType kind, const TEnds& e, int n) {
    TCellGraphic* g = grid.CreateCellGraphic(col, row);
    ASSERT_NE(g, nullptr);
    g->CellType = kind;
    g->CellIndex = e.Index;
    g->CellAngle = e.Angle;
    g->CellValue = e.Value;
    g->CellErrFrom = e.ErrFrom;
    g->CellErrLen = e.ErrLen;
    g->CellColor = e.Color;
    g->CellColorTo = e.ColorTo;
    g->CellBoolean = e.Flag;
    g->CellTransparent = !e.Flag;
    g->CellHAlign = e.H;
    g->CellVAlign = e.V;
    g->CellText = e.Text;
    switch (kind) {
    case ctBitmap:
    case ctBitButton:
        g->TakeBitmap(Picture(1 + n % 3, 2, qRgb(200, 0, 0)));
        break;
    case ctIcon:
        g->TakeIcon(Picture(3, 1 + n % 2, qRgb(0, 200, 0)));
        break;
    case ctPicture:
        g->TakePicture(Picture(4, 3, qRgb(0, 0, 200)));
        break;
    case ctFilePicture: {
        auto picture = std::make_unique<TFilePicture>();
        picture->Assign(TFilePicture::TSettings{"/no/such/picture-" + std::to_string(n) + ".png", n, 2 * n});
        g->TakeFilePicture(std::move(picture));
        break;
    }
    case ctRadio:
        g->RadioItems = n % 2 ? std::vector<std::string>{} : std::vector<std::string>{"one", "", "three"};
        break;
    case ctImages:
        g->ImageIndexes = n % 2 ? std::vector<int>{} : std::vector<int>{-1, 0, 1 << 24, 7};
        break;
    default:
        break;
    }
    g->CellCreated = true;
}

// Doubles compared by their bits: a NaN is the NaN written, -0 stays -0.
bool SameSettings(const TCellGraphicSettings& a, const TCellGraphicSettings& b) {
    TCellGraphicSettings x = a, y = b;
    const bool sameValue = std::bit_cast<std::uint64_t>(a.CellValue) == std::bit_cast<std::uint64_t>(b.CellValue);
    x.CellValue = y.CellValue = 0;
    return sameValue && x == y;
}

class CellStreamKinds : public ::testing::Test {
protected:
    void SetUp() override {
        Source.SetOptions(Source.Options() | goEditing);
        Target.SetOptions(Target.Options() | goEditing);
        // Images for the image kinds: their indexes at the ends name none
        // of these, the small ones name one.
        for (int i = 0; i < 8; ++i) {
            QImage image(6, 6, QImage::Format_ARGB32);
            image.fill(qRgb(30 * i, 0, 0));
            Images.Add(image);
        }
        Target.GridImages = &Images;
        Target.resize(500, 400);
        Target.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&Target));
    }
    TGridImageList Images{6, 6};
    TExtStringGrid Source;
    TExtStringGrid Target;
};

TEST_F(CellStreamKinds, EveryKindAtTheEndsOfItsFieldsComesBackAsItWasCopied) {
    const std::vector<TCellType> kinds = Kinds();
    const std::vector<TEnds> sets = EndSets();
    const int cols = int(sets.size()), rows = int(kinds.size());
    // Row 0 stays empty: the block starts at (0, 1), so that node graphics
    // land in column 0, where they make node rows.
    Source.SetColCount(cols);
    Source.SetRowCount(rows + 1);
    for (int r = 0; r < rows; ++r)
        for (int c = 0; c < cols; ++c) {
            Give(Source, c, r + 1, kinds[size_t(r)], sets[size_t(c)], c);
            // Texts that the kinds read: numbers for progress bars and
            // images, items for radio groups, check texts.
            Source.SetCells(c, r + 1, c % 3 == 0 ? "" : std::to_string(sets[size_t(c)].Index));
        }
    const TGridRect block{0, 1, cols - 1, rows};
    const std::string copied = WriteCellStream(Source, block, 77);

    // Pasted where it came from, and two columns and two rows further on.
    for (const TGridCoord at : {TGridCoord{0, 1}, TGridCoord{2, 3}}) {
        Target.SetColCount(1);
        Target.SetRowCount(1);
        Target.ClearAllCells();
        ASSERT_NO_THROW(ReadCellStream(Target, at.X, at.Y, copied, true, true));
        ASSERT_GE(Target.ColCount(), at.X + cols);
        ASSERT_GE(Target.RowCount(), at.Y + rows);
        for (int r = 0; r < rows; ++r)
            for (int c = 0; c < cols; ++c) {
                const TCellGraphic* from = Source.GetCellGraphic(c, r + 1);
                const TCellGraphic* to = Target.GetCellGraphic(at.X + c, at.Y + r);
                const std::string where = "kind " + std::to_string(int(kinds[size_t(r)])) + ", set " +
                                          std::to_string(c) + " at " + std::to_string(at.X);
                ASSERT_NE(to, nullptr) << where;
                EXPECT_TRUE(SameSettings(from->Settings(), to->Settings())) << where;
                EXPECT_EQ(Target.Cells(at.X + c, at.Y + r), Source.Cells(c, r + 1)) << where;
                EXPECT_EQ(to->RadioItems, from->RadioItems) << where;
                EXPECT_EQ(to->ImageIndexes, from->ImageIndexes) << where;
                EXPECT_EQ(bool(to->Bitmap()), bool(from->Bitmap())) << where;
                EXPECT_EQ(bool(to->Icon()), bool(from->Icon())) << where;
                EXPECT_EQ(bool(to->Picture()), bool(from->Picture())) << where;
                EXPECT_EQ(bool(to->FilePicture()), bool(from->FilePicture())) << where;
                if (from->FilePicture()) {
                    EXPECT_EQ(to->FilePicture()->Settings(), from->FilePicture()->Settings()) << where;
                }
            }
        // A copy of the pasted cells is the copy that was pasted.
        if (at.X == 0) {
            EXPECT_TRUE(WriteCellStream(Target, block, 77) == copied);
        }

        // The pasted cells at work: painted, measured, clicked, folded,
        // sorted by their images and check boxes.
        Target.SetDefaultColWidth(40);
        Target.SetDefaultRowHeight(18);
        (void)Target.RenderToImage();
        Target.FitColumnWidths(false, 0);
        for (int r = 0; r < Target.RowCount(); ++r) Target.MeasureRowHeight(r, false);
        (void)Target.RenderToImage();
        for (int r = 0; r < Target.RowCount(); ++r)
            for (int c = 0; c < Target.ColCount(); ++c) {
                (void)Target.GetCellGraphicSize(c, r);
                (void)Target.GetCellGraphicPrintSize(c, r, 100, 50, 1.5);
                cb::gfx::TRect button;
                (void)Target.GetButtonRect(c, r, button);
                Target.CycleRadio(c, r, false);
                Target.ToggleCheckBox(c, r, false);
            }
        for (int r = 0; r < Target.RowCount(); ++r) {
            if (!Target.IsNodeRow(r)) continue;
            Target.ContractNode(r);
            (void)Target.RenderToImage();
            Target.ExpandNode(r);
        }
        for (TSortStyle style : {ssImages, ssCheckBox, ssAutomatic}) {
            Target.OnGetFormat = [style](QObject*, int, TSortStyle& s, std::string&, std::string&) { s = style; };
            for (int c = 0; c < Target.ColCount(); ++c) {
                Target.SortSettings.Column = c;
                Target.SortByColumn();
            }
        }
        Target.OnGetFormat = nullptr;
        (void)Target.RenderToImage();
        (void)WriteCellStream(Target, {0, 0, Target.ColCount() - 1, Target.RowCount() - 1}, 1);
    }
}

}  // namespace
