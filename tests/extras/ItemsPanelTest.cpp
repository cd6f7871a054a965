/*
 * Checks TKitItemsPanel, a widget that lays a string list out as equal cells, stacked or side by
 * side: hit-testing and cell rectangles, extreme item heights, the AutoGrow and AutoSize modes
 * that tie panel length and cell size together, clicks, text alignment, hot tracking, pressed look
 * and drag data. makePanel builds each panel from orientation, item count, cell size and widget
 * size. The parameterised suites name their cases through the PrintTo overloads.
 */
#include "extras/KitItemsPanel.h"
#include "platform/gfx/Canvas.h"

#include <QImage>
#include <QMimeData>
#include <QTest>
#include <QVBoxLayout>
#include <gtest/gtest.h>

#include "tests/common/CaseNames.h"

#include <climits>
#include <memory>

using namespace cb::extras;
using cb::gfx::TRect;

namespace {

// Items are named "Item 0", "Item 1" and so on, which the drag and rectangle tests rely on.
std::unique_ptr<TKitItemsPanel> makePanel(TKitPanelOrientation o, int count, int itemHeight, int w, int h) {
    auto p = std::make_unique<TKitItemsPanel>();
    p->SetOrientation(o);
    for (int i = 0; i < count; ++i) p->Items().Add("Item " + std::to_string(i));
    p->SetItemHeight(itemHeight);
    p->resize(w, h);
    return p;
}

const char* orientationName(TKitPanelOrientation o) {
    return o == poVertical ? "vertical" : "horizontal";
}

struct PointCase {
    TKitPanelOrientation orientation;
    int count, itemHeight, width, height;
    int x, y;
    int expected;
};

void PrintTo(const PointCase& c, std::ostream* os) {
    *os << orientationName(c.orientation) << " " << c.count << "x" << c.itemHeight << " in " << c.width << "x"
        << c.height << " at " << c.x << "," << c.y;
}

class ItemAtPointTest : public ::testing::TestWithParam<PointCase> {};

TEST_P(ItemAtPointTest, FindsTheCellUnderThePoint) {
    const PointCase& c = GetParam();
    auto p = makePanel(c.orientation, c.count, c.itemHeight, c.width, c.height);
    EXPECT_EQ(p->ItemAtPoint(c.x, c.y), c.expected);
}

// Vertical cells are itemHeight tall across the full width: with 3 of 20, y = 59 is in cell 2 and
// y = 60 in none. The right and bottom edges are outside, and no items or a non-positive height
// leave no cell anywhere. Horizontal cells are itemHeight wide across the full height, so x = 149
// is in cell 2 and x = 150 in none.
INSTANTIATE_TEST_SUITE_P(
    Cases, ItemAtPointTest,
    ::testing::Values(
        // vertical: 3 items of 20 in a 100 x 100 panel
        PointCase{poVertical, 3, 20, 100, 100, 5, 0, 0}, PointCase{poVertical, 3, 20, 100, 100, 5, 59, 2},
        PointCase{poVertical, 3, 20, 100, 100, 5, 60, -1}, PointCase{poVertical, 3, 20, 100, 100, 5, -1, -1},
        PointCase{poVertical, 3, 20, 100, 100, 99, 10, 0},
        PointCase{poVertical, 3, 20, 100, 100, 100, 10, -1},  // the far edge is outside
        PointCase{poVertical, 3, 20, 100, 100, -1, 10, -1}, PointCase{poVertical, 0, 20, 100, 100, 5, 5, -1},
        PointCase{poVertical, 3, 0, 100, 100, 5, 5, -1}, PointCase{poVertical, 3, -4, 100, 100, 5, 5, -1},
        // horizontal: 3 cells of 50 in a 200 x 40 panel
        PointCase{poHorizontal, 3, 50, 200, 40, 0, 5, 0}, PointCase{poHorizontal, 3, 50, 200, 40, 149, 39, 2},
        PointCase{poHorizontal, 3, 50, 200, 40, 150, 5, -1}, PointCase{poHorizontal, 3, 50, 200, 40, 75, 40, -1},
        PointCase{poHorizontal, 3, 50, 200, 40, 75, -1, -1}, PointCase{poHorizontal, 3, 50, 200, 40, -1, 5, -1}),
    cbtest::PrintedCaseName());

// The defaults of a new panel, as the property table gives them.
TEST(ItemsPanel, DefaultsOfTheConstruction) {
    TKitItemsPanel p;
    EXPECT_EQ(p.ItemHeight(), 16);
    EXPECT_FALSE(p.AutoSize());
    EXPECT_FALSE(p.AutoGrow());
    EXPECT_FALSE(p.HotTrack());
    EXPECT_EQ(p.HotTrackColor(), cb::gfx::clHighlight);
    EXPECT_TRUE(p.Clickable());
    EXPECT_EQ(p.Orientation(), poVertical);
    EXPECT_EQ(p.Alignment(), taCenter);
    EXPECT_EQ(p.Color(), cb::gfx::clBtnFace);
    EXPECT_EQ(p.Items().Count(), 0);
    EXPECT_EQ(p.Caption(), "");
    // Empty, it draws only its background and has no cell anywhere.
    p.resize(60, 40);
    const QImage img = p.grab().toImage();
    for (int y = 0; y < img.height(); ++y)
        for (int x = 0; x < img.width(); ++x) ASSERT_EQ(img.pixel(x, y), cb::gfx::ToQColor(cb::gfx::clBtnFace).rgb());
    EXPECT_EQ(p.ItemAtPoint(0, 0), -1);
}

TEST(ItemsPanel, ItemRectFollowsTheOrientation) {
    auto v = makePanel(poVertical, 3, 20, 100, 100);
    // Vertical cell i spans y from i·h to (i+1)·h across the width, so cell 1 of 20 is 0,20 to
    // 100,40; indices out of range give an empty TRect; horizontal cell 2 of 50 spans x 100 to
    // 150.
    EXPECT_EQ(v->GetItemRect(1), (TRect{0, 20, 100, 40}));
    EXPECT_EQ(v->GetItemRect(3), TRect{});
    EXPECT_EQ(v->GetItemRect(-1), TRect{});
    auto h = makePanel(poHorizontal, 3, 50, 200, 40);
    EXPECT_EQ(h->GetItemRect(2), (TRect{100, 0, 150, 40}));

    // The panel's own list assigned to it stays whole.
    v->SetItems(v->Items());
    EXPECT_EQ(v->Items().Count(), 3);
    EXPECT_EQ(v->Items()[2], "Item 2");
    // Far cells of huge heights stop at the coordinate limit.
    v->SetItemHeight(1 << 30);
    // Cell 2 would start at 2 · 2^30 = 2^31, past INT_MAX, so both its top and bottom are held at
    // INT_MAX.
    EXPECT_EQ(v->GetItemRect(2), (TRect{0, INT_MAX, 100, INT_MAX}));
}

// Item heights at the ends of an int, painted in both orientations with
// each alignment: far cells reach the coordinate limit and their text is
// laid out without overflow; the size hint holds the panel's length.
TEST(ItemsPanel, ItemHeightsAtTheEndsPaint) {
    // Heights run from INT_MIN through ordinary values to INT_MAX, where the total length of three
    // cells overflows an int; every combination must give a size hint whose smaller side is at
    // least 16 and must paint.
    for (auto orientation : {poVertical, poHorizontal})
        for (int h : {INT_MIN, -1, 0, 1, 20, 1 << 30, INT_MAX - 1, INT_MAX})
            for (auto align : {taLeftJustify, taCenter, taRightJustify}) {
                auto p = makePanel(orientation, 3, h, 120, 60);
                p->SetAlignment(align);
                p->SetAutoGrow(h == INT_MAX);
                const QSize hint = p->sizeHint();
                EXPECT_GE(std::min(hint.width(), hint.height()), 16) << h;
                EXPECT_FALSE(p->grab().toImage().isNull()) << h;
            }
}

struct GrowCase {
    TKitPanelOrientation orientation;
    int count;
    QSize expected;  // from a 120 x 30 panel with cells of 20
};

void PrintTo(const GrowCase& c, std::ostream* os) {
    *os << orientationName(c.orientation) << " " << c.count << " items";
}

class AutoGrowTest : public ::testing::TestWithParam<GrowCase> {};

TEST_P(AutoGrowTest, GrowsInHeightWhateverTheOrientation) {
    const GrowCase& c = GetParam();
    auto p = makePanel(c.orientation, c.count, 20, 120, 30);
    p->SetAutoGrow(true);
    EXPECT_EQ(p->size(), c.expected);
}

// AutoGrow sets the height to count · ItemHeight in both orientations, 5 · 20 = 100 with the width
// kept at 120; with no items the panel keeps its 30.
INSTANTIATE_TEST_SUITE_P(Cases, AutoGrowTest,
                         ::testing::Values(GrowCase{poVertical, 5, QSize(120, 100)},
                                           GrowCase{poHorizontal, 5, QSize(120, 100)},
                                           GrowCase{poVertical, 0, QSize(120, 30)},
                                           GrowCase{poHorizontal, 0, QSize(120, 30)}),
                         cbtest::PrintedCaseName());

// Turning AutoGrow on switches AutoSize off but keeps the cell size AutoSize chose: 30 div 3 = 10,
// so four items make 40.
TEST(ItemsPanel, AutoGrowFollowsItemsAndSwitchesAutoSizeOff) {
    auto p = makePanel(poVertical, 2, 20, 120, 30);
    p->SetAutoSize(true);
    p->SetAutoGrow(true);
    EXPECT_FALSE(p->AutoSize());
    cb::rtl::TStringList items{"a", "b", "c", "d"};
    p->SetItems(items);
    EXPECT_EQ(p->height(), 40);  // AutoSize left cells of 30 div 3

    // A new item height regrows the panel: 4 · 25 = 100.
    p->SetItemHeight(25);
    EXPECT_EQ(p->height(), 100);
    p->Items().Add("e");  // a change through the list itself resizes nothing
    EXPECT_EQ(p->height(), 100);
    p->Items().Delete(4);
    // A horizontal panel keeps the grown height and its own width.
    p->SetOrientation(poHorizontal);
    EXPECT_EQ(p->size(), QSize(120, 100));
    // Only the height is held; the width stays free.
    EXPECT_EQ(p->maximumWidth(), QWIDGETSIZE_MAX);
    // Off again, the height is the panel's owner's once more.
    p->SetAutoGrow(false);
    EXPECT_EQ(p->maximumHeight(), QWIDGETSIZE_MAX);
}

// With a stretch below it in a layout, the panel keeps 3 · 20 = 60 through a host resize while its
// width follows the host's 170.
TEST(ItemsPanel, AutoGrowHoldsInALayoutWithoutFighting) {
    QWidget host;
    auto* layout = new QVBoxLayout(&host);
    layout->setContentsMargins(0, 0, 0, 0);
    auto* panel = new TKitItemsPanel;
    for (const char* s : {"a", "b", "c"}) panel->Items().Add(s);
    panel->SetItemHeight(20);
    panel->SetAutoGrow(true);
    layout->addWidget(panel);
    layout->addStretch();
    host.resize(150, 300);
    host.show();
    QCoreApplication::processEvents();
    EXPECT_EQ(panel->height(), 60);
    host.resize(170, 400);
    QCoreApplication::processEvents();
    EXPECT_EQ(panel->height(), 60);
    EXPECT_EQ(panel->width(), 170);
}

struct SizeCase {
    TKitPanelOrientation orientation;
    int width, height, count;
    int onSwitch;    // ItemHeight right after AutoSize goes on
    int afterPaint;  // ItemHeight after a paint
};

void PrintTo(const SizeCase& c, std::ostream* os) {
    *os << orientationName(c.orientation) << " " << c.count << " items in " << c.width << "x" << c.height;
}

class AutoSizeTest : public ::testing::TestWithParam<SizeCase> {};

TEST_P(AutoSizeTest, SpreadsTheCellsOverThePanel) {
    const SizeCase& c = GetParam();
    auto p = makePanel(c.orientation, c.count, 16, c.width, c.height);
    p->SetAutoSize(true);
    EXPECT_EQ(p->ItemHeight(), c.onSwitch);
    p->grab();
    EXPECT_EQ(p->ItemHeight(), c.afterPaint);
}

// The cases fit the panel's length divided by count + 1 right after the switch (100 div 4 = 25)
// and by count after a paint (100 div 3 = 33); with no items both give the full 100. The
// horizontal panel uses its width of 100.
INSTANTIATE_TEST_SUITE_P(Cases, AutoSizeTest,
                         ::testing::Values(SizeCase{poVertical, 80, 100, 3, 25, 33},
                                           SizeCase{poHorizontal, 100, 30, 3, 25, 33},
                                           SizeCase{poVertical, 80, 100, 0, 100, 100}),
                         cbtest::PrintedCaseName());

// After the paint the cells are 33 high, rows 0 to 32 for the first, so (40, 32) is the first
// cell's shadow row and the last cell is stretched to end on row 99.
TEST(ItemsPanel, AutoSizeLastCellReachesTheFarEdge) {
    auto p = makePanel(poVertical, 3, 16, 80, 100);
    p->SetColor(cb::gfx::clWhite);
    p->SetAutoSize(true);
    const QImage img = p->grab().toImage();
    // Cell frames: shadow on the last row of each cell; the last cell's
    // bottom line sits on row 99, not 98.
    const QColor shadow = QColor(img.pixel(40, 32));
    EXPECT_NE(shadow, QColor(Qt::white));
    EXPECT_EQ(QColor(img.pixel(40, 99)), shadow);
    EXPECT_EQ(QColor(img.pixel(40, 98)), QColor(Qt::white));
}

// Press at y 30 in cell 1 and release at y 50 in cell 2 reports 2, the cell under the release; a
// release at y 90, below the three 20-pixel cells, reports nothing; only one of the two clicks at
// y 5 adds the final 0.
TEST(ItemsPanel, ClickReportsTheCellUnderTheRelease) {
    auto p = makePanel(poVertical, 3, 20, 100, 100);
    std::vector<int> clicks;
    p->OnItemClick = [&](TKitItemsPanel&, int i) { clicks.push_back(i); };
    p->show();
    QTest::mousePress(p.get(), Qt::LeftButton, {}, QPoint(10, 30));
    QTest::mouseMove(p.get(), QPoint(10, 50));
    QTest::mouseRelease(p.get(), Qt::LeftButton, {}, QPoint(10, 50));
    QTest::mousePress(p.get(), Qt::LeftButton, {}, QPoint(10, 30));
    QTest::mouseRelease(p.get(), Qt::LeftButton, {}, QPoint(10, 90));  // below the cells
    QTest::mouseClick(p.get(), Qt::RightButton, {}, QPoint(10, 5));    // not a press of ours
    p->SetClickable(false);
    QTest::mouseClick(p.get(), Qt::LeftButton, {}, QPoint(10, 5));
    EXPECT_EQ(clicks, (std::vector<int>{2, 0}));
}

// The text sits one blank in from the left, two blanks in from the right or
// in the middle, as Alignment says.
TEST(ItemsPanel, TextFollowsTheAlignment) {
    // Worked example with a blank of 4 and text of 20: left starts at 4, centre at (4 + 200 − 8 −
    // 20) / 2 = 88, right at 200 − 8 − 20 = 172.
    for (auto align : {taLeftJustify, taCenter, taRightJustify}) {
        SCOPED_TRACE(int(align));
        auto p = makePanel(poVertical, 1, 30, 200, 30);
        p->Items().SetStrings(0, "WW");
        p->SetColor(cb::gfx::clWhite);
        p->SetAlignment(align);
        cb::gfx::TCanvas measure;
        measure.Font().Assign(p->Font());
        const int blank = measure.TextWidth(" "), text = measure.TextWidth("WW");
        const QImage img = p->grab().toImage();
        int first = -1, last = -1;
        // Columns and rows 2 pixels in from each edge are skipped so the cell frame is not taken
        // for text.
        for (int x = 2; x < 198; ++x)
            for (int y = 2; y < 28; ++y)
                if (qGray(img.pixel(x, y)) < 128) {
                    if (first < 0) first = x;
                    last = x;
                }
        ASSERT_GE(first, 0);
        // Expected first dark column for each alignment; the checks allow 2 pixels for glyph
        // edges.
        const int start = align == taLeftJustify ? blank
                          : align == taCenter    ? (blank + 200 - 2 * blank - text) / 2
                                                 : 200 - 2 * blank - text;
        EXPECT_NEAR(first, start, 2);
        EXPECT_NEAR(last, start + text - 1, 2);
    }
}

// Red text shows only while the mouse is over the first cell, and a Leave event must repaint it
// plain.
TEST(ItemsPanel, HotLookLeavesWithTheMouse) {
    auto p = makePanel(poVertical, 2, 20, 100, 40);
    p->SetColor(cb::gfx::clWhite);
    p->SetHotTrack(true);
    p->SetHotTrackColor(cb::gfx::clRed);
    p->Items().SetStrings(0, "WWWWWWWW");
    p->SetAlignment(taLeftJustify);
    p->show();
    // Looks inside the first cell's frame for strongly red pixels, the hot-track colour of the
    // text.
    auto redInk = [&]() {
        const QImage img = p->grab().toImage();
        for (int y = 2; y < 18; ++y)
            for (int x = 2; x < 90; ++x) {
                const QColor c = img.pixel(x, y);
                if (c.red() > 200 && c.green() < 80 && c.blue() < 80) return true;
            }
        return false;
    };
    EXPECT_FALSE(redInk());
    QTest::mouseMove(p.get(), QPoint(10, 10));
    EXPECT_TRUE(redInk());
    QEvent leave(QEvent::Leave);
    QCoreApplication::sendEvent(p.get(), &leave);
    EXPECT_FALSE(redInk());
}

// The drag data carries panel name, index and text under ItemsPanelMimeType; an index past the
// items, 2 of 2, gives null.
TEST(ItemsPanel, DragDataNamesTheSource) {
    auto p = makePanel(poVertical, 2, 20, 100, 40);
    p->setObjectName("ipDimensions");
    std::unique_ptr<QMimeData> mime(p->CreateDragData(1));
    ASSERT_TRUE(mime);
    TKitItemsPanelDragData d;
    ASSERT_TRUE(DecodeItemsPanelDrag(mime.get(), d));
    EXPECT_EQ(d.SourceName, "ipDimensions");
    EXPECT_EQ(d.ItemIndex, 1);
    EXPECT_EQ(d.ItemText, "Item 1");
    EXPECT_EQ(p->CreateDragData(2), nullptr);

    // Decoding refuses empty or malformed text, a non-object, a negative or fractional index and a
    // non-string source; data without the panel's type, like plain text, is refused too.
    for (const char* bad : {"", "{", "[1]", R"({"source":"x","index":-1,"text":"t"})",
                            R"({"source":"x","index":1.5,"text":"t"})", R"({"source":3,"index":1,"text":"t"})"}) {
        QMimeData m;
        m.setData(ItemsPanelMimeType(), QByteArray(bad));
        EXPECT_FALSE(DecodeItemsPanelDrag(&m, d)) << bad;
    }
    QMimeData plain;
    plain.setText("Item 1");
    EXPECT_FALSE(DecodeItemsPanelDrag(&plain, d));
}

}  // namespace

namespace {

// A press turns the cell's frame round (shadow above and left, highlight
// below and right) only when the panel is clickable; the release puts it
// back.
TEST(ItemsPanel, PressedLookOnlyWhenClickable) {
    // (50, 0) is the first cell's top frame row and (50, 19) its bottom; a press swaps the two
    // colours only on a clickable panel, and row 20, the second cell's top, keeps its colour.
    for (bool clickable : {true, false}) {
        SCOPED_TRACE(clickable);
        auto p = makePanel(poVertical, 2, 20, 100, 40);
        p->SetClickable(clickable);
        p->show();
        const QImage before = p->grab().toImage();
        const QRgb highlight = before.pixel(50, 0), shadow = before.pixel(50, 19);
        ASSERT_NE(highlight, shadow);
        QTest::mousePress(p.get(), Qt::LeftButton, {}, QPoint(10, 5));
        const QImage pressed = p->grab().toImage();
        EXPECT_EQ(pressed.pixel(50, 0), clickable ? shadow : highlight);
        EXPECT_EQ(pressed.pixel(50, 19), clickable ? highlight : shadow);
        EXPECT_EQ(pressed.pixel(50, 20), before.pixel(50, 20));  // the other cell as it was
        QTest::mouseRelease(p.get(), Qt::LeftButton, {}, QPoint(10, 5));
        EXPECT_EQ(p->grab().toImage().pixel(50, 0), highlight);
    }
}

}  // namespace
