/*
 * Tests TKitCheckListBox through its API, mouse clicks and key presses on a shown widget. The
 * areas covered are defaults and clamping, state events, toggle cycles, radio rules, hit testing
 * and drawing, the stream format across versions, copying items and ini storage. Fixture builds a
 * 200 by 150 box with numbered items and records every OnStateChange index and OnClickCheck call.
 * Tests that use ini storage point TRegistryStore at a temp folder and reset it at the end.
 */
#include "extras/KitCheckListBox.h"

#include "platform/os/RegistryStore.h"
#include "tests/common/TestSupport.h"

#include <QScrollBar>
#include <QTest>
#include <algorithm>
#include <gtest/gtest.h>
#include <set>

using namespace cb::extras;

namespace {

struct Fixture {
    TKitCheckListBox box;
    std::vector<int> changes;
    int clickChecks = 0;
    // Items are added before the handlers are attached, so filling the list records no changes.
    explicit Fixture(int count, TCheckKind kind = ckCheckBoxes) {
        box.resize(200, 150);
        box.SetCheckKind(kind);
        for (int i = 0; i < count; ++i) box.Items().Add("Item " + std::to_string(i));
        box.OnStateChange = [this](TKitCheckListBox&, int i) { changes.push_back(i); };
        box.OnClickCheck = [this](TKitCheckListBox&) { ++clickChecks; };
        box.show();
    }
    // A point 5 pixels into the item, in its check area, vertically centred.
    QPoint glyph(int index) const {
        const auto r = box.ItemRect(index);
        return {r.Left + 5, r.Top + r.Height() / 2};
    }
    // A point 40 pixels into the item, which the tests use as a click on the text.
    QPoint text(int index) const {
        const auto r = box.ItemRect(index);
        return {r.Left + 40, r.Top + r.Height() / 2};
    }
    // The states are read as ints: 0 is unchecked, 1 is checked and 2 is grayed.
    std::vector<int> states() const {
        std::vector<int> s;
        for (int i = 0; i < box.Items().Count(); ++i) s.push_back(box.GetState(i));
        return s;
    }
};

// The defaults of a new check list box (and what its base list box has
// otherwise), and the setters' rules for out-of-range values.
TEST(CheckListBox, DefaultsOfTheConstruction) {
    TKitCheckListBox box;
    EXPECT_FALSE(box.AllowGrayed());
    EXPECT_EQ(box.CheckKind(), ckCheckBoxes);
    EXPECT_EQ(box.CheckedIndex(), -1);
    EXPECT_EQ(box.IniStorage(), nullptr);
    EXPECT_TRUE(box.AutoScroll());
    EXPECT_EQ(box.BorderStyle(), bsSingle);
    EXPECT_EQ(box.Color(), cb::gfx::clWindow);
    EXPECT_EQ(box.Columns(), 0);
    EXPECT_TRUE(box.ExtendedSelect());
    EXPECT_FALSE(box.GraySelection());
    EXPECT_FALSE(box.IntegralHeight());
    EXPECT_EQ(box.ItemHeight(), 16);
    EXPECT_FALSE(box.MultiSelect());
    EXPECT_FALSE(box.Sorted());
    EXPECT_EQ(box.Style(), lbStandard);
    EXPECT_EQ(box.TabWidth(), 0);
    // The size a new box gets before any resize.
    EXPECT_EQ(box.size(), QSize(121, 97));
    EXPECT_EQ(box.ItemIndex(), -1);
    EXPECT_EQ(box.SelCount(), -1);
    // The plain base list box defaults AutoScroll to false, unlike the check list box.
    EXPECT_FALSE(TKitCustomListBox().AutoScroll());

    // A negative tab width is clamped to 0.
    box.SetTabWidth(-3);
    EXPECT_EQ(box.TabWidth(), 0);
    // Zero and negative item heights are ignored, leaving 16.
    for (int ignored : {0, -1}) {
        box.SetItemHeight(ignored);
        EXPECT_EQ(box.ItemHeight(), 16);
    }
    box.SetCheckKind(ckRadioButtons);
    box.SetAllowGrayed(true);
    EXPECT_FALSE(box.AllowGrayed());  // stored, but not for radio buttons
    // Switching away from radio buttons shows that the true value was kept.
    box.SetCheckKind(ckCheckMarks);
    EXPECT_TRUE(box.AllowGrayed());
}

TEST(CheckListBox, SetCheckedFiresOnlyOnChange) {
    Fixture f(3);
    f.box.SetChecked(1, true);
    f.box.SetChecked(1, true);
    f.box.SetChecked(1, false);
    f.box.SetChecked(2, false);
    // A repeated check and an uncheck of an unchecked item fire nothing, so only the two real
    // changes of item 1 are recorded.
    EXPECT_EQ(f.changes, (std::vector<int>{1, 1}));
    // Between BeginLoading and Loaded, state changes fire no event.
    f.box.BeginLoading();
    f.box.SetChecked(0, true);
    f.box.Loaded();
    EXPECT_EQ(f.changes.size(), 2u);
    EXPECT_TRUE(f.box.GetChecked(0));
    // Out-of-range indexes throw on both the setter and the getter.
    EXPECT_THROW(f.box.SetChecked(3, true), EStringListError);
    EXPECT_THROW(f.box.GetChecked(-1), EStringListError);
    // Changes made in code never count as click checks.
    EXPECT_EQ(f.clickChecks, 0);
}

TEST(CheckListBox, ClickCycleOnTheGlyph) {
    struct Case {
        bool allowGrayed;
        TCheckKind kind;
        std::vector<int> cycle;  // states after successive glyph clicks
    } cases[] = {
        {false, ckCheckBoxes, {1, 0, 1}},
        {true, ckCheckBoxes, {2, 1, 0, 2}},
        {true, ckCheckMarks, {2, 1, 0}},
        {true, ckRadioButtons, {1, 1}},  // a single radio item stays checked
    };
    for (const Case& c : cases) {
        Fixture f(1, c.kind);
        f.box.SetAllowGrayed(c.allowGrayed);
        EXPECT_EQ(f.box.AllowGrayed(), c.allowGrayed && c.kind != ckRadioButtons);
        // Loaded makes a radio list with nothing checked check its first item.
        f.box.Loaded();
        if (c.kind == ckRadioButtons)
            EXPECT_EQ(f.box.GetState(0), cbChecked);
        else
            EXPECT_EQ(f.box.GetState(0), cbUnchecked);
        // With grayed allowed on check boxes, each click moves unchecked to grayed, then checked,
        // then unchecked, then grayed again.
        for (std::size_t k = 0; k < c.cycle.size(); ++k) {
            QTest::mouseClick(f.box.viewport(), Qt::LeftButton, {}, f.glyph(0));
            EXPECT_EQ(f.box.GetState(0), c.cycle[k]) << int(c.kind) << " click " << k;
        }
        // Every glyph click fires OnClickCheck, even on a radio item whose state stays the same.
        EXPECT_EQ(f.clickChecks, int(c.cycle.size()));
    }
}

TEST(CheckListBox, TextClicksAndDisabledItemsDoNotToggle) {
    Fixture f(2);
    // A click on the text selects the item without toggling it.
    QTest::mouseClick(f.box.viewport(), Qt::LeftButton, {}, f.text(0));
    EXPECT_EQ(f.box.ItemIndex(), 0);
    EXPECT_FALSE(f.box.GetChecked(0));
    f.box.SetItemEnabled(1, false);
    // A click on a disabled item's glyph changes nothing and fires no events.
    QTest::mouseClick(f.box.viewport(), Qt::LeftButton, {}, f.glyph(1));
    EXPECT_FALSE(f.box.GetChecked(1));
    EXPECT_EQ(f.clickChecks, 0);
    EXPECT_TRUE(f.changes.empty());
}

TEST(CheckListBox, RadioRules) {
    Fixture f(3, ckRadioButtons);
    // Before Loaded, no radio item is checked.
    EXPECT_EQ(f.box.CheckedIndex(), -1);
    f.box.Loaded();
    EXPECT_EQ(f.states(), (std::vector<int>{1, 0, 0}));
    f.changes.clear();
    f.box.SetChecked(2, true);
    EXPECT_EQ(f.states(), (std::vector<int>{0, 0, 1}));
    // Checking item 2 unchecks item 0 silently; only the index checked is reported.
    EXPECT_EQ(f.changes, (std::vector<int>{2}));
    f.box.SetChecked(2, false);  // the checked radio item stays checked
    EXPECT_EQ(f.box.CheckedIndex(), 2);
    QTest::mouseClick(f.box.viewport(), Qt::LeftButton, {}, f.glyph(2));
    // Clicking the checked radio item keeps it checked but still counts as a click check.
    EXPECT_EQ(f.box.CheckedIndex(), 2);
    EXPECT_EQ(f.clickChecks, 1);
    // A negative index is clamped to the first item.
    f.box.SetCheckedIndex(-5);
    EXPECT_EQ(f.box.CheckedIndex(), 0);
    f.box.SetItemState(1, cbGrayed);
    EXPECT_EQ(f.box.GetState(1), cbUnchecked);  // grayed reads unchecked for radios

    Fixture empty(0, ckRadioButtons);
    // An empty list keeps -1 whatever index is asked for.
    empty.box.SetCheckedIndex(0);
    EXPECT_EQ(empty.box.CheckedIndex(), -1);
}

// Points and rectangles at the ends of the list, and OnDrawItem, which draws
// the text only in an owner-draw style.
TEST(CheckListBox, PointsRectanglesAndWhoDrawsTheText) {
    Fixture f(3);
    const auto last = f.box.ItemRect(2), below = f.box.ItemRect(3);
    // The rectangle one past the last item is the next slot below it.
    EXPECT_EQ(below, (cb::gfx::TRect{last.Left, last.Bottom, last.Right, last.Bottom + last.Height()}));
    // Indexes before the first item or beyond one past the last give an empty rectangle.
    for (int beyond : {-1, 4}) EXPECT_EQ(f.box.ItemRect(beyond), cb::gfx::TRect{}) << beyond;
    const cb::gfx::TPoint blank{5, below.Bottom + 2};
    // Below the items, ItemAtPos returns Count when any position is allowed and -1 when an
    // existing item is required.
    EXPECT_EQ(f.box.ItemAtPos(blank, false), 3);
    EXPECT_EQ(f.box.ItemAtPos(blank, true), -1);
    EXPECT_EQ(f.box.ItemAtPos({-1, 5}, false), -1);
    EXPECT_EQ(f.box.ItemAtPos({5, last.Top}, true), 2);

    int drawn = 0;
    f.box.OnDrawItem = [&drawn](TKitCustomListBox& b, int, const cb::gfx::TRect& r, TOwnerDrawState) {
        ++drawn;
        b.Canvas().Brush().SetColor(cb::gfx::clRed);
        b.Canvas().FillRect(r);
    };
    // Checks the pixel at x 60, two rows into item 0.
    const auto red = [&f] {
        const QImage shot = f.box.viewport()->grab().toImage();
        return QColor(shot.pixel(60, f.box.ItemRect(0).Top + 2)) == QColor(Qt::red);
    };
    // In the standard style the box draws the text itself and OnDrawItem is not called.
    EXPECT_FALSE(red());
    EXPECT_EQ(drawn, 0);
    f.box.SetStyle(lbOwnerDrawFixed);
    EXPECT_TRUE(red());
    EXPECT_GT(drawn, 0);
}

// The glyph in the check area of item 0 in the given state and look.
QImage GlyphOf(TCheckKind kind, TCheckBoxState state, bool enabled) {
    Fixture f(2, kind);
    f.box.SetAllowGrayed(true);
    // Without Loaded, the radio rule cannot force item 0 checked.
    f.box.BeginLoading();  // no radio check: every state is drawn as set
    f.box.SetItemState(0, state);
    f.box.SetItemEnabled(0, enabled);
    const auto r = f.box.ItemRect(0);
    // Crops just the check area of item 0: kCheckWidth wide and one item tall.
    return f.box.viewport()->grab().toImage().copy(r.Left, r.Top, TKitCheckListBox::kCheckWidth, r.Height());
}

// Each kind draws its states in an enabled and a disabled look; a disabled
// item's text is grey (inactive caption text when selected), and a selected
// item shows the button face while the box has no focus with GraySelection.
TEST(CheckListBox, LooksOfGlyphsDisabledItemsAndGraySelection) {
    for (TCheckKind kind : {ckCheckBoxes, ckRadioButtons, ckCheckMarks}) {
        SCOPED_TRACE(int(kind));
        const QImage unchecked = GlyphOf(kind, cbUnchecked, true), checked = GlyphOf(kind, cbChecked, true),
                     grayed = GlyphOf(kind, cbGrayed, true);
        EXPECT_NE(checked, unchecked);
        EXPECT_NE(checked, GlyphOf(kind, cbChecked, false));
        // The radio and check-mark glyphs only need to differ from the checked state, not from
        // each other.
        if (kind == ckRadioButtons)
            EXPECT_EQ(grayed, unchecked);  // grayed reads unchecked
        else
            EXPECT_NE(grayed, checked);
        // Only check boxes must draw grayed unlike unchecked, and must change their unchecked
        // glyph when disabled.
        if (kind == ckCheckBoxes) {
            EXPECT_NE(grayed, unchecked);
            EXPECT_NE(unchecked, GlyphOf(kind, cbUnchecked, false));
        }
    }

    Fixture f(3);
    f.box.SetItemEnabled(0, false);
    f.box.SetItemEnabled(1, false);
    // Long wide text makes the item's text colours cover many of the sampled pixels.
    for (int i = 0; i < 3; ++i) f.box.Items().SetStrings(i, "WWWWWWWW");
    f.box.SetItemIndex(0);
    // Collects every colour right of the check area within the item.
    const auto colours = [&f](int index) {
        const QImage shot = f.box.viewport()->grab().toImage();
        const auto r = f.box.ItemRect(index);
        std::set<cb::gfx::TColor> seen;
        for (int y = r.Top; y < r.Bottom; ++y)
            for (int x = TKitCheckListBox::kCheckWidth + 1; x < r.Right; ++x)
                seen.insert(cb::gfx::FromQColor(QColor(shot.pixel(x, y))));
        return seen;
    };
    const auto rgb = [](cb::gfx::TColor c) { return cb::gfx::ColorToRGB(c); };
    // Item 0 is selected and disabled: inactive caption text on the highlight colour.
    EXPECT_TRUE(colours(0).count(rgb(cb::gfx::clInactiveCaptionText)));
    EXPECT_TRUE(colours(0).count(rgb(cb::gfx::clHighlight)));
    // Item 1 is disabled but not selected: grey text, and no inactive caption text.
    EXPECT_TRUE(colours(1).count(rgb(cb::gfx::clGrayText)));
    EXPECT_FALSE(colours(1).count(rgb(cb::gfx::clInactiveCaptionText)));

    f.box.SetItemEnabled(0, true);
    EXPECT_FALSE(f.box.hasFocus());
    // Without focus and with GraySelection, the selection shows the button face in place of the
    // highlight.
    f.box.SetGraySelection(true);
    EXPECT_TRUE(colours(0).count(rgb(cb::gfx::clBtnFace)));
    EXPECT_FALSE(colours(0).count(rgb(cb::gfx::clHighlight)));
}

TEST(CheckListBox, KeyboardTogglesAndSetsAll) {
    Fixture f(3);
    f.box.setFocus();
    // The first Down selects item 0 from no selection (-1); the second moves to item 1.
    QTest::keyClick(&f.box, Qt::Key_Down);
    QTest::keyClick(&f.box, Qt::Key_Down);
    EXPECT_EQ(f.box.ItemIndex(), 1);
    QTest::keyClick(&f.box, Qt::Key_Space);
    EXPECT_EQ(f.states(), (std::vector<int>{0, 1, 0}));
    f.box.SetItemEnabled(2, false);
    // Plus checks every enabled item, so disabled item 2 stays unchecked.
    QTest::keyClick(&f.box, '+');
    EXPECT_EQ(f.states(), (std::vector<int>{1, 1, 0}));
    QTest::keyClick(&f.box, '-');
    EXPECT_EQ(f.states(), (std::vector<int>{0, 0, 0}));
    // Space, plus and minus each count as one click check.
    EXPECT_EQ(f.clickChecks, 3);
}

TEST(CheckListBox, StoredFormRoundTripsAndReadsOldRecords) {
    Fixture f(3);
    f.box.SetItemState(0, cbGrayed);
    f.box.SetChecked(2, true);
    f.box.SetItemEnabled(1, false);
    cb::rtl::TMemoryStream s;
    f.box.WriteStrings(s);
    s.SetPosition(0);
    Fixture g(0);
    g.box.ReadStrings(s);
    EXPECT_EQ(g.box.Items().ToStringList().ToVector(), f.box.Items().ToStringList().ToVector());
    // Grayed, unchecked and checked come back in order, along with the enabled flags, and reading
    // fires no events.
    EXPECT_EQ(g.states(), (std::vector<int>{2, 0, 1}));
    EXPECT_FALSE(g.box.GetItemEnabled(1));
    EXPECT_TRUE(g.changes.empty());

    // Version 0: text, checked flag, enabled flag.
    cb::rtl::TMemoryStream old;
    // Layout: I32 version, I32 count, then for each item a U32 length, the text bytes and two U8
    // flags.
    old.WriteI32(0);
    old.WriteI32(2);
    for (auto [text, checked, enabled] : {std::tuple{"a", 1, 0}, std::tuple{"b", 0, 1}}) {
        old.WriteU32(1);
        old.WriteBuffer(std::string_view(text));
        old.WriteU8(std::uint8_t(checked));
        old.WriteU8(std::uint8_t(enabled));
    }
    old.SetPosition(0);
    g.box.ReadStrings(old);
    EXPECT_EQ(g.states(), (std::vector<int>{1, 0}));
    EXPECT_FALSE(g.box.GetItemEnabled(0));
    EXPECT_TRUE(g.box.GetItemEnabled(1));

    // Versions 1 to 201: the two flags, then the state; a radio list read
    // with none checked gets its first item checked, without an event.
    cb::rtl::TMemoryStream mid;
    // 150 lies in the 1 to 201 range, so each item carries the two flags followed by an I32 state.
    mid.WriteI32(150);
    mid.WriteI32(2);
    for (auto [text, state] : {std::tuple{"a", 0}, std::tuple{"b", 2}}) {
        mid.WriteU32(1);
        mid.WriteBuffer(std::string_view(text));
        mid.WriteU8(0);
        mid.WriteU8(1);
        mid.WriteI32(state);
    }
    mid.SetPosition(0);
    g.box.ReadStrings(mid);
    EXPECT_EQ(g.states(), (std::vector<int>{0, 2}));
    g.box.SetCheckKind(ckRadioButtons);
    g.changes.clear();
    mid.SetPosition(0);
    g.box.ReadStrings(mid);
    // As radio buttons, item a gets checked because none was, and b's grayed state reads
    // unchecked.
    EXPECT_EQ(g.states(), (std::vector<int>{1, 0}));
    EXPECT_TRUE(g.changes.empty());
    g.box.SetCheckKind(ckCheckBoxes);

    cb::rtl::TMemoryStream bad;
    // A claimed count of a million items with no data behind it throws, and the box keeps its
    // previous two items.
    bad.WriteI32(202);
    bad.WriteI32(1000000);
    bad.SetPosition(0);
    EXPECT_ANY_THROW(g.box.ReadStrings(bad));
    EXPECT_EQ(g.box.Items().Count(), 2);
}

TEST(CheckListBox, StatesTravelWithSortingAndItemMoves) {
    Fixture f(0);
    for (const char* s : {"pear", "Apple", "fig"}) f.box.Items().Add(s);
    f.box.SetChecked(0, true);
    f.box.SetSorted(true);
    // Sorting gives Apple, fig, pear, and the checked state moves with pear to index 2.
    EXPECT_EQ(f.box.Items()[2], "pear");
    EXPECT_TRUE(f.box.GetChecked(2));
    f.box.Items().Add("banana");
    // A later Add is placed in sorted order.
    EXPECT_EQ(f.box.Items()[1], "banana");
    EXPECT_EQ(f.box.HorizontalExtent() > TKitCheckListBox::kCheckWidth, true);
}

TEST(CheckListBox, AssigningItemsOfAnotherBoxCopiesStates) {
    Fixture f(3);
    f.box.SetItemState(0, cbGrayed);
    f.box.SetChecked(2, true);
    f.box.SetItemEnabled(1, false);
    Fixture g(1);
    g.box.SetChecked(0, true);
    g.changes.clear();
    g.box.SetItems(f.box.Items());
    // The copy brings over the states and enabled flags and replaces g's own checked item without
    // events.
    EXPECT_EQ(g.states(), (std::vector<int>{2, 0, 1}));
    EXPECT_FALSE(g.box.GetItemEnabled(1));
    EXPECT_TRUE(g.box.GetItemEnabled(2));
    EXPECT_TRUE(g.changes.empty());
    // A plain list box's items bring no states.
    TKitCustomListBox plain;
    plain.Items().Add("x");
    plain.Items().Add("y");
    g.box.SetItems(plain.Items());
    // Items from a plain list box arrive unchecked and enabled.
    EXPECT_EQ(g.states(), (std::vector<int>{0, 0}));
    EXPECT_TRUE(g.box.GetItemEnabled(0));
    // Sorted: each state stays with its string.
    Fixture h(0);
    h.box.SetSorted(true);
    h.box.SetItems(f.box.Items());
    EXPECT_EQ(h.box.Items()[0], "Item 0");
    f.box.Items().Exchange(0, 2);  // Item 2 (checked) first
    h.box.SetItems(f.box.Items());
    // The source now reads Item 2, Item 1, Item 0, yet sorting puts them back in order, each with
    // its own state.
    EXPECT_EQ(h.states(), (std::vector<int>{2, 0, 1}));
}

TEST(CheckListBox, IniStorageSavesAndRestoresStates) {
    cbtest::TempDir dir;
    // Points the store at the temp folder; it is reset at the end of the test.
    cb::os::TRegistryStore::SetRootPath(dir.path().string());
    const std::string ini = dir.file("states.ini");
    {
        QWidget form;
        auto* p = new TKitFormPlacement(&form);
        p->SetIniFileName(ini);
        auto* box = new TKitCheckListBox(&form);
        box->setObjectName("cblMeasures");
        for (const char* s : {"a", "b", "c"}) box->Items().Add(s);
        box->SetIniStorage(p);
        form.show();
        // States set after show and saved on close: Count=3, and Item2=2 for grayed.
        box->SetItemState(1, cbChecked);
        box->SetItemState(2, cbGrayed);
        form.close();
    }
    cb::rtl::TMemIniFile check(ini);
    EXPECT_EQ(check.ReadInteger("QWidgetcblMeasures", "Count", -1), 3);
    EXPECT_EQ(check.ReadInteger("QWidgetcblMeasures", "Item2", -1), 2);
    {
        QWidget form;
        auto* p = new TKitFormPlacement(&form);
        p->SetIniFileName(ini);
        auto* box = new TKitCheckListBox(&form);
        box->setObjectName("cblMeasures");
        // With only two items now, the first two saved states are restored.
        for (const char* s : {"a", "b"}) box->Items().Add(s);
        box->SetIniStorage(p);
        form.show();
        EXPECT_EQ(box->GetState(0), cbUnchecked);
        EXPECT_EQ(box->GetState(1), cbChecked);
    }
    {
        // Radio buttons stop at the first item restored checked.
        cb::rtl::TMemIniFile edit(ini);
        edit.WriteInteger("QWidgetcblMeasures", "Count", 3);
        // Item1 and Item2 both read checked now.
        edit.WriteInteger("QWidgetcblMeasures", "Item2", 1);
        edit.UpdateFile();
        QWidget form;
        auto* p = new TKitFormPlacement(&form);
        p->SetIniFileName(ini);
        auto* box = new TKitCheckListBox(&form);
        box->setObjectName("cblMeasures");
        box->SetCheckKind(ckRadioButtons);
        for (const char* s : {"a", "b", "c"}) box->Items().Add(s);
        box->SetIniStorage(p);
        form.show();
        // The radio box stops at item 1, the first saved as checked, and leaves item 2 unchecked.
        EXPECT_EQ(box->CheckedIndex(), 1);
        EXPECT_EQ(box->GetState(2), cbUnchecked);
    }
    cb::os::TRegistryStore::SetRootPath("");
}

}  // namespace

// The item height in force: the taller of "Wg" in the font and the glyph,
// and for lbOwnerDrawFixed at least the stored ItemHeight; the vertical
// scroll bar goes while every item fits.
TEST(CheckListBox, ItemHeightFollowsTheFontAndTheGlyph) {
    const struct {
        TListBoxStyle style;
        int points;
    } cases[] = {{lbStandard, 4},       {lbStandard, 8},       {lbStandard, 20},
                 {lbOwnerDrawFixed, 4}, {lbOwnerDrawFixed, 8}, {lbOwnerDrawFixed, 20}};
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.style) + " " + std::to_string(c.points) + "pt");
        Fixture f(3);
        f.box.SetStyle(c.style);
        f.box.Font().SetSize(c.points);
        const int text = f.box.Canvas().TextHeight("Wg");
        // For example, at 4 points the text is shorter than the glyph, so the glyph height wins.
        // Owner-draw fixed also keeps at least the stored 16.
        int expected = std::max(text, TKitCheckListBox::kGlyphHeight);
        if (c.style == lbOwnerDrawFixed) expected = std::max(expected, f.box.ItemHeight());
        EXPECT_EQ(f.box.GetItemHeight(), expected);
        // Item 0 starts at 0, so item 1 starts at exactly one item height.
        EXPECT_EQ(f.box.ItemRect(1).Top, expected);
        // Three items fit in the 150-pixel box at every size tried, so no scroll bar appears.
        EXPECT_FALSE(f.box.verticalScrollBar()->isVisible());
    }
}

// In the store the list keeps its states under the store's own section
// followed by "\" and its default section; a list without a name keeps none.
TEST(CheckListBox, IniStorageSectionFollowsTheStoresSection) {
    cbtest::TempDir dir;
    cb::os::TRegistryStore::SetRootPath(dir.path().string());
    const std::string ini = dir.file("states.ini");
    {
        QWidget form;
        auto* p = new TKitFormPlacement(&form);
        p->SetIniFileName(ini);
        p->SetIniSection("Main");
        auto* named = new TKitCheckListBox(&form);
        named->setObjectName("cbl");
        auto* unnamed = new TKitCheckListBox(&form);
        for (const char* s : {"a", "b"}) {
            named->Items().Add(s);
            unnamed->Items().Add(s);
        }
        named->SetIniStorage(p);
        unnamed->SetIniStorage(p);
        form.show();
        named->SetChecked(1, true);
        unnamed->SetChecked(0, true);
        form.close();
    }
    cb::rtl::TMemIniFile check(ini);
    // The unnamed box writes no section of its own.
    EXPECT_EQ(check.ReadSections(), (std::vector<std::string>{"Main", "Main\\QWidgetcbl"}));
    // The values are the count followed by each item's state as an int.
    EXPECT_EQ(check.ReadSectionValues("Main\\QWidgetcbl"), (std::vector<std::string>{"Count=2", "Item0=0", "Item1=1"}));
    cb::os::TRegistryStore::SetRootPath("");
}
