// Every value the list box and the check list box take, at the ends of its
// type, through each door that sets it; then the box is painted, hit, keyed
// and stored under the sanitizers.
#include "extras/KitCheckListBox.h"

#include "platform/gfx/Color.h"

#include <QImage>
#include <QTest>
#include <gtest/gtest.h>

#include <climits>
#include <functional>

using namespace cb::extras;

namespace {

// The two ends of int, fed to every setter and index below so each door is tried at its extremes.
constexpr int kMin = INT_MIN, kMax = INT_MAX;

// A check list box of 200 by 120 holding count items, shown so that painting, clicks and keys act
// on a real viewport.
struct Box {
    TKitCheckListBox box;
    explicit Box(int count = 3) {
        box.resize(200, 120);
        // Each text is "Item", a tab and the index, so every painted and measured item goes
        // through the tab stops that TabWidth sets.
        for (int i = 0; i < count; ++i) box.Items().Add("Item\t" + std::to_string(i));
        box.show();
    }
    // What a person and the program do with the box: paint it, point at every
    // corner, click the glyphs, walk it with the keys, store and read it back.
    void exercise() {
        // grab paints the whole box, so a setting that breaks painting fails here before the rest
        // of the walk.
        const QImage shot = box.grab().toImage();
        ASSERT_FALSE(shot.isNull());
        const int count = box.Items().Count();
        // Indexes out of range and at the edges: with three items that is kMin, -1, 0, 2, 3, 4 and
        // kMax, and each rect must keep its Top at or above its Bottom.
        for (int i : {kMin, -1, 0, count - 1, count, count + 1, kMax}) {
            const auto r = box.ItemRect(i);
            EXPECT_LE(r.Top, r.Bottom) << i;
        }
        const QSize vs = box.viewport()->size();
        // Points from the far negative corner through the viewport's own corners to the far
        // positive one; ItemAtPos must answer an index or -1, never less.
        for (QPoint p : {QPoint(kMin, kMin), QPoint(0, 0), QPoint(vs.width() - 1, vs.height() - 1), QPoint(kMax, kMax)})
            EXPECT_GE(box.ItemAtPos({p.x(), p.y()}, false), -1);
        QTest::mouseClick(box.viewport(), Qt::LeftButton, {}, QPoint(4, 4));
        // Keys that move, page and toggle; after the tall-item and many-item doors they run the
        // scroll and index arithmetic at its limits.
        for (Qt::Key k : {Qt::Key_End, Qt::Key_PageUp, Qt::Key_Home, Qt::Key_PageDown, Qt::Key_Space, Qt::Key_Plus,
                          Qt::Key_Minus, Qt::Key_Left, Qt::Key_Right})
            QTest::keyClick(&box, k);
        // Round trip through a memory stream: whatever a door left in the box must be written in a
        // form ReadStrings takes back with the same count.
        cb::rtl::TMemoryStream stream;
        box.WriteStrings(stream);
        stream.SetPosition(0);
        TKitCheckListBox copy;
        copy.ReadStrings(stream);
        EXPECT_EQ(copy.Items().Count(), count);
        // Painted again after the click and keys changed selection, checks and scrolling.
        box.repaint();
    }
};

struct Door {
    const char* name;
    std::function<void(Box&)> set;
    // May be null; then only exercise judges the door.
    std::function<void(Box&)> check;  // what the box holds after the set
};

class ListBoxDoors : public ::testing::TestWithParam<Door> {};

// The check runs before exercise, so it sees what the setter left and not what the click and keys
// later changed.
TEST_P(ListBoxDoors, HeldAndUsable) {
    Box b;
    GetParam().set(b);
    if (GetParam().check) GetParam().check(b);
    b.exercise();
}

// Owner drawing whose handler only fills the item's rect, so the heights and widths set after it
// reach painting through OnDrawItem.
void ownerDraw(Box& b, TListBoxStyle style) {
    b.box.SetStyle(style);
    b.box.OnDrawItem = [](TKitCustomListBox& c, int, const cb::gfx::TRect& r, TOwnerDrawState) {
        c.Canvas().FillRect(r);
    };
}

const Door kDoors[] = {
    {"ItemHeightMin",
     [](Box& b) {
         b.box.SetStyle(lbOwnerDrawFixed);
         // After kMin, -1 and 0 in a row the height still reads 16.
         b.box.SetItemHeight(kMin);
         b.box.SetItemHeight(-1);
         b.box.SetItemHeight(0);
     },
     [](Box& b) { EXPECT_EQ(b.box.ItemHeight(), 16); }},
    {"ItemHeightMax",
     [](Box& b) {
         ownerDraw(b, lbOwnerDrawFixed);
         // INT_MAX is held as kMaxItemHeight, and item 2 starts two such rows down, so the layout
         // uses the held height.
         b.box.SetItemHeight(kMax);
     },
     [](Box& b) {
         EXPECT_EQ(b.box.ItemHeight(), TKitCustomListBox::kMaxItemHeight);
         EXPECT_EQ(b.box.ItemRect(2).Top, 2 * TKitCustomListBox::kMaxItemHeight);
     }},
    {"IntegralHeightWithTallItems",
     [](Box& b) {
         b.box.SetStyle(lbOwnerDrawFixed);
         // With whole items only, the viewport must still grow to hold one item of kMaxItemHeight.
         b.box.SetIntegralHeight(true);
         b.box.SetItemHeight(kMax);
     },
     [](Box& b) { EXPECT_GE(b.box.viewport()->height(), TKitCustomListBox::kMaxItemHeight); }},
    {"MeasuredHeightsMax",
     [](Box& b) {
         ownerDraw(b, lbOwnerDrawVariable);
         // Every item measured at INT_MAX is held at kMaxItemHeight, so item 2 starts at twice it.
         b.box.OnMeasureItem = [](TKitCustomListBox&, int, int& h) { h = kMax; };
         b.box.RemeasureItems();
     },
     [](Box& b) { EXPECT_EQ(b.box.ItemRect(2).Top, 2 * TKitCustomListBox::kMaxItemHeight); }},
    {"MeasuredHeightsMin",
     [](Box& b) {
         ownerDraw(b, lbOwnerDrawVariable);
         // Item 0 measures -1 and item 1 kMin; item 2 starting at 2 shows each such height counts
         // as one pixel.
         b.box.OnMeasureItem = [](TKitCustomListBox&, int i, int& h) { h = i == 1 ? kMin : -1; };
         b.box.RemeasureItems();
     },
     [](Box& b) { EXPECT_EQ(b.box.ItemRect(2).Top, 2); }},
    {"ItemWidthMax",
     [](Box& b) {
         ownerDraw(b, lbOwnerDrawFixed);
         // Widths are held at kMaxItemWidth, and the extent adds kCheckWidth for the glyph.
         b.box.OnGetItemWidth = [](TKitCustomListBox&, int, int& w) { w = kMax; };
         b.box.RecomputeExtent();
     },
     [](Box& b) {
         EXPECT_EQ(b.box.HorizontalExtent(), TKitCustomListBox::kMaxItemWidth + TKitCheckListBox::kCheckWidth);
     }},
    {"ItemWidthMin",
     [](Box& b) {
         ownerDraw(b, lbOwnerDrawFixed);
         // A negative width counts as nothing: the extent is the glyph's width alone.
         b.box.OnGetItemWidth = [](TKitCustomListBox&, int, int& w) { w = kMin; };
         b.box.RecomputeExtent();
     },
     [](Box& b) { EXPECT_EQ(b.box.HorizontalExtent(), TKitCheckListBox::kCheckWidth); }},
    {"ColumnsMax", [](Box& b) { b.box.SetColumns(kMax); }, [](Box& b) { EXPECT_EQ(b.box.Columns(), kMax); }},
    {"ColumnsMin", [](Box& b) { b.box.SetColumns(kMin); }, [](Box& b) { EXPECT_EQ(b.box.Columns(), 0); }},
    {"TabWidthMax", [](Box& b) { b.box.SetTabWidth(kMax); }, [](Box& b) { EXPECT_EQ(b.box.TabWidth(), 0xFFFF); }},
    {"TabWidthMin", [](Box& b) { b.box.SetTabWidth(kMin); }, [](Box& b) { EXPECT_EQ(b.box.TabWidth(), 0); }},
    {"TopAndItemIndexMax",
     [](Box& b) {
         // With three items the top index is held at the last one, 2, and an item index past the
         // end means no selection, -1.
         b.box.SetTopIndex(kMax);
         b.box.SetItemIndex(kMax);
     },
     [](Box& b) {
         EXPECT_EQ(b.box.TopIndex(), 2);
         EXPECT_EQ(b.box.ItemIndex(), -1);
     }},
    {"TopAndItemIndexMin",
     [](Box& b) {
         // A negative top index is held at 0; a negative item index is again -1.
         b.box.SetTopIndex(kMin);
         b.box.SetItemIndex(kMin);
     },
     [](Box& b) {
         EXPECT_EQ(b.box.TopIndex(), 0);
         EXPECT_EQ(b.box.ItemIndex(), -1);
     }},
    {"ItemIndexesRefused",
     [](Box& b) {
         // Each accessor refuses indexes outside 0 to 2 with EStringListError; for Insert the
         // refused set starts at 4, one past Count, and it throws EOutOfResources instead.
         for (int i : {kMin, -1, 3, kMax}) {
             EXPECT_THROW(b.box.Items().Strings(i), EStringListError) << i;
             EXPECT_THROW(b.box.Items().SetObjects(i, nullptr), EStringListError) << i;
             EXPECT_THROW(b.box.Items().Delete(i), EStringListError) << i;
             EXPECT_THROW(b.box.SetItemState(i, cbChecked), EStringListError) << i;
             EXPECT_THROW(b.box.GetItemEnabled(i), EStringListError) << i;
             EXPECT_THROW(b.box.Selected(i), EStringListError) << i;
         }
         for (int i : {kMin, -1, 4, kMax}) EXPECT_THROW(b.box.Items().Insert(i, "x"), EOutOfResources) << i;
     },
     [](Box& b) { EXPECT_EQ(b.box.Items().Count(), 3); }},
    {"StatesOutsideTheirSet",
     [](Box& b) {
         // States cast from values outside the enum read back as cbUnchecked.
         b.box.SetItemState(0, TCheckBoxState(kMax));
         b.box.SetItemState(1, TCheckBoxState(-1));
     },
     [](Box& b) {
         EXPECT_EQ(b.box.GetState(0), cbUnchecked);
         EXPECT_EQ(b.box.GetState(1), cbUnchecked);
     }},
    {"RadioCheckedIndexPastTheEnd",
     [](Box& b) {
         // With radio buttons only one item is checked; an index past the end throws and leaves
         // the earlier choice, 1, in place.
         b.box.SetCheckKind(ckRadioButtons);
         b.box.SetCheckedIndex(1);
         EXPECT_THROW(b.box.SetCheckedIndex(kMax), EStringListError);
         EXPECT_THROW(b.box.SetCheckedIndex(3), EStringListError);
     },
     [](Box& b) { EXPECT_EQ(b.box.CheckedIndex(), 1); }},
    {"RadioCheckedIndexBelowZero",
     [](Box& b) {
         b.box.SetCheckKind(ckRadioButtons);
         b.box.SetCheckedIndex(2);
         // A negative index after 2 leaves CheckedIndex at 0.
         b.box.SetCheckedIndex(kMin);
     },
     [](Box& b) { EXPECT_EQ(b.box.CheckedIndex(), 0); }},
    {"StoredCountBeyondTheData",
     [](Box& b) {
         // A version and an item count with no items after them; each count throws EReadError and
         // the box keeps its three items.
         for (int count : {kMax, kMin, -1}) {
             cb::rtl::TMemoryStream s;
             s.WriteI32(TKitCheckListBox::kStreamVersion);
             s.WriteI32(count);
             s.SetPosition(0);
             EXPECT_THROW(b.box.ReadStrings(s), cb::rtl::EReadError) << count;
         }
     },
     [](Box& b) { EXPECT_EQ(b.box.Items().Count(), 3); }},
    {"StoredStatesOutsideTheirSet",
     [](Box& b) {
         // A stored box as built here: version, count, then for each item a length, its text, a
         // state and one byte; states at the int ends read back as unchecked.
         cb::rtl::TMemoryStream s;
         s.WriteI32(TKitCheckListBox::kStreamVersion);
         s.WriteI32(2);
         for (int state : {kMax, kMin}) {
             s.WriteU32(1);
             s.WriteBuffer(std::string("a"));
             s.WriteI32(state);
             s.WriteU8(1);
         }
         s.SetPosition(0);
         b.box.ReadStrings(s);
     },
     [](Box& b) {
         ASSERT_EQ(b.box.Items().Count(), 2);
         EXPECT_EQ(b.box.GetState(0), cbUnchecked);
         EXPECT_EQ(b.box.GetState(1), cbUnchecked);
     }},
    {"FontHeightMax", [](Box& b) { b.box.Font().SetHeight(kMax); }, nullptr},
    {"FontHeightMin", [](Box& b) { b.box.Font().SetHeight(kMin); }, nullptr},
    {"FontHeightZero", [](Box& b) { b.box.Font().SetHeight(0); }, nullptr},
    {"FontSizeMax", [](Box& b) { b.box.Font().SetSize(kMax); },
     [](Box& b) { EXPECT_LT(b.box.Font().Height(), 0) << "a point size is an em size"; }},
    {"FontSizeMin", [](Box& b) { b.box.Font().SetSize(kMin); }, nullptr},
    {"ManyItems",
     [](Box& b) {
         // The 20,000 adds go between BeginUpdate and EndUpdate; the box then holds 20,003 items.
         b.box.Items().BeginUpdate();
         for (int i = 0; i < 20000; ++i) b.box.Items().Add(std::to_string(i));
         b.box.Items().EndUpdate();
         b.box.SetStyle(lbOwnerDrawFixed);
         b.box.SetItemHeight(kMax);
         // The top index is held at what the rows allow, and item 0 then starts TopIndex rows of
         // kMaxItemHeight above the view.
         b.box.SetTopIndex(kMax);
     },
     [](Box& b) { EXPECT_EQ(b.box.ItemRect(0).Top, -(b.box.TopIndex() * TKitCustomListBox::kMaxItemHeight)); }},
    // Texts: empty, 90,000 bytes with tabs, characters above U+FFFF; each
    // is kept whole.
    {"TextsEmptyHugeAndAboveTheBasicPlane",
     [](Box& b) {
         // Each round of the loop adds nine bytes, a four-byte character, "x", a tab and "abc", so
         // 10,000 rounds give 90,000 bytes; the added item lands at index 3.
         b.box.SetTabWidth(8);
         b.box.Items().SetStrings(0, "");
         std::string huge;
         for (int i = 0; i < 10000; ++i) huge += "\xF0\x9F\x98\x80x\tabc";
         b.box.Items().SetStrings(1, huge);
         b.box.Items().Add("\xF0\x9D\x84\x9E\t\xF0\x9F\x98\x80");
     },
     [](Box& b) {
         EXPECT_EQ(b.box.Items()[0], "");
         EXPECT_EQ(b.box.Items()[1].size(), 90000u);
         EXPECT_EQ(b.box.Items().IndexOf("\xF0\x9D\x84\x9E\t\xF0\x9F\x98\x80"), 3);
         EXPECT_GT(b.box.HorizontalExtent(), 0);
     }},
};

INSTANTIATE_TEST_SUITE_P(Doors, ListBoxDoors, ::testing::ValuesIn(kDoors),
                         [](const auto& info) { return std::string(info.param.name); });

// Right-to-left reading: the glyph is drawn at the right end of the item,
// where a click toggles it, and the text ends beside it.
TEST(CheckListBox, RightToLeftGlyphIsWhereTheClickTogglesIt) {
    // Items 0 and 1 plus a long item 2, whose text makes the extent wider than the viewport.
    Box b(2);
    b.box.Items().Add("A text far wider than the box, so that the box scrolls sideways");
    ASSERT_GT(b.box.HorizontalExtent(), b.box.viewport()->width());
    b.box.setLayoutDirection(Qt::RightToLeft);
    b.box.repaint();
    // Only the viewport is grabbed, so pixel coordinates match those of ItemRect.
    const QImage shot = b.box.viewport()->grab().toImage();
    const auto r = b.box.ItemRect(1);
    // Item 1's right end is held at the viewport's width.
    ASSERT_EQ(r.Right, b.box.viewport()->width()) << "the right ends are out of view";
    const QRgb window = cb::gfx::ToQColor(cb::gfx::clWindow).rgb();
    // Counts the pixels in item 1's rows, between columns left and right, that differ from the
    // window colour.
    const auto inked = [&](int left, int right) {
        int n = 0;
        for (int y = r.Top; y < r.Bottom; ++y)
            for (int x = left; x < right; ++x) n += shot.pixel(x, y) != window;
        return n;
    };
    // Ink in the kCheckWidth band at the right, none in the same band at the left, and text in the
    // 80 pixels before the glyph.
    EXPECT_GT(inked(r.Right - TKitCheckListBox::kCheckWidth, r.Right), 0) << "no glyph at the right";
    EXPECT_EQ(inked(0, TKitCheckListBox::kCheckWidth), 0) << "something drawn at the left";
    EXPECT_GT(inked(r.Right - 80, r.Right - TKitCheckListBox::kCheckWidth), 0) << "no text beside the glyph";
    // A click in the middle of the glyph checks item 1.
    QTest::mouseClick(b.box.viewport(), Qt::LeftButton, {},
                      QPoint(r.Right - TKitCheckListBox::kCheckWidth / 2, r.Top + r.Height() / 2));
    EXPECT_TRUE(b.box.GetChecked(1));
    // A click near the left end, away from the glyph, leaves item 1 checked.
    QTest::mouseClick(b.box.viewport(), Qt::LeftButton, {}, QPoint(5, r.Top + r.Height() / 2));
    EXPECT_TRUE(b.box.GetChecked(1));
}

}  // namespace
