// The wide string list as the wide combo keeps it (its only list): the
// operations built on the five the combo answers, objects, the text form,
// the locale's case-blind IndexOf against the exact Equals, assignment to
// and from a UTF-8 string list, and the update notifications.
#include "grid/util/WideStrings.h"
#include "grid/controls/UniControls.h"

#include <QLocale>
#include <QTest>

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace cb::grid;

namespace {

// Copies the items in index order into a vector, so a whole list is compared in one EXPECT_EQ; an
// empty list gives an empty vector.
std::vector<std::u16string> ItemsOf(const TWideStrings& list) {
    std::vector<std::u16string> out;
    for (int i = 0; i < list.Count(); ++i) out.push_back(list[i]);
    return out;
}

TEST(WideStrings, TextFormSplitsLinesAsTheListReadsThem) {
    TExtGridUniComboBox combo;
    TWideStrings& items = combo.Items();
    // A trailing line end adds no empty item ("a\r\n" is one item). CR LF counts as one end, but
    // LF then CR counts as two, which leaves an empty item between them. Nothing after the first
    // U+0000 is read.
    const struct {
        const char* Name;
        std::u16string Text;
        std::vector<std::u16string> Items;
    } cases[] = {
        {"empty", u"", {}},
        {"one letter and CR LF", u"a\r\n", {u"a"}},
        {"CR LF is one end", u"a\r\nb", {u"a", u"b"}},
        {"LF CR are two", u"a\n\rb", {u"a", u"", u"b"}},
        {"vertical tab, form feed, line and paragraph separators",
         u"a\vb\fc\u2028d\u2029e",
         {u"a", u"b", u"c", u"d", u"e"}},
        {"stops at U+0000", std::u16string(u"a\nb") + char16_t(0) + u"c", {u"a", u"b"}},
        {"wide characters", u"\u00E9t\u00E9\r\n\u03A3", {u"\u00E9t\u00E9", u"\u03A3"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name);
        // The cases run in order on the same list, so each SetTextStr must replace what the
        // previous case left; the empty case shows that nothing remains.
        items.SetTextStr(c.Text);
        EXPECT_EQ(ItemsOf(items), c.Items);
        // count() is the Qt widget's own item count, so the items must reach the combo and not
        // only the wide list.
        EXPECT_EQ(combo.count(), int(c.Items.size())) << "kept in the combo";
    }
    // GetTextStr ends every item with CR LF, the last one too: "x\ny" is read as two items and
    // written back as "x\r\ny\r\n".
    items.SetTextStr(u"x\ny");
    EXPECT_EQ(items.GetTextStr(), u"x\r\ny\r\n");
}

TEST(WideStrings, ObjectsTravelWithTheirItems) {
    TExtGridUniComboBox combo;
    TWideStrings& items = combo.Items();
    // The three ints serve only as distinct addresses; every check compares objects by pointer.
    int a = 1, b = 2, c = 3;
    items.AddObject(u"a", &a);
    items.AddObject(u"b", &b);
    // Inserting at 0 shifts a and b to 1 and 2, which gives c, a, b.
    items.InsertObject(0, u"c", &c);
    EXPECT_EQ(ItemsOf(items), (std::vector<std::u16string>{u"c", u"a", u"b"}));
    items.Put(1, u"A");
    EXPECT_EQ(items.GetObject(1), &a) << "Put keeps the object";
    // Exchange swaps texts and objects together: c, A, b becomes b, A, c, with &b now at 0 and &c
    // at 2.
    items.Exchange(0, 2);
    EXPECT_EQ(ItemsOf(items), (std::vector<std::u16string>{u"b", u"A", u"c"}));
    EXPECT_EQ(items.GetObject(0), &b);
    EXPECT_EQ(items.GetObject(2), &c);
    // Move takes the item out of 0 and puts it at 2 while the others shift down one: b, A, c
    // becomes A, c, b.
    items.Move(0, 2);
    EXPECT_EQ(ItemsOf(items), (std::vector<std::u16string>{u"A", u"c", u"b"}));
    EXPECT_EQ(items.GetObject(2), &b);
    items.Move(1, 1);
    EXPECT_EQ(ItemsOf(items), (std::vector<std::u16string>{u"A", u"c", u"b"})) << "to its own place: nothing";
    items.Delete(0);
    EXPECT_EQ(items.GetObject(0), &c);
    // Indexes past the end (5 with two items) or before the start (-1) throw EListError instead of
    // being clamped.
    EXPECT_THROW(items.Delete(5), cb::rtl::EListError);
    EXPECT_THROW(items.Get(-1), cb::rtl::EListError);
}

TEST(WideStrings, AddingAListToItselfAddsEachItemOnce) {
    TExtGridUniComboBox combo;
    TWideStrings& items = combo.Items();
    int a = 1, b = 2;
    items.AddObject(u"a", &a);
    items.AddObject(u"b", &b);
    // The list adds itself. Only the two items present before the call are copied, each with its
    // object, so it ends with four items and not a growing list.
    items.AddStrings(items);
    EXPECT_EQ(ItemsOf(items), (std::vector<std::u16string>{u"a", u"b", u"a", u"b"}));
    EXPECT_EQ(items.GetObject(2), &a);
    EXPECT_EQ(items.GetObject(3), &b);
    items.Assign(items);
    EXPECT_EQ(items.Count(), 4) << "assigning itself keeps the list";
}

TEST(WideStrings, IndexOfIgnoresCaseInTheListsLanguageAndEqualsIsExact) {
    TExtGridUniComboBox combo;
    TWideStrings& items = combo.Items();
    // The language sets the locale whose case rules IndexOf uses; here it must fold non-ASCII
    // letters such as Ä and ä.
    items.SetLanguage(QLocale(QLocale::German, QLocale::Germany));
    items.Add(u"Stra\u00DFe");
    items.Add(u"\u00C4pfel");
    EXPECT_EQ(items.IndexOf(u"\u00E4PFEL"), 1);
    EXPECT_EQ(items.IndexOf(u"stra\u00DFe"), 0);
    EXPECT_EQ(items.IndexOf(u"Birne"), -1);
    TExtGridUniComboBox other;
    other.Items().Add(u"Stra\u00DFe");
    other.Items().Add(u"\u00E4pfel");
    // The other list differs from this one only in the case of Ä, so Equals fails until Put gives
    // it the same capital.
    EXPECT_FALSE(items.Equals(other.Items())) << "case counts for Equals";
    other.Items().Put(1, u"\u00C4pfel");
    EXPECT_TRUE(items.Equals(other.Items()));
}

TEST(WideStrings, AssignsToAndFromStringListsAndHoldsNotificationsInAnUpdate) {
    TExtGridUniComboBox combo;
    // An editable combo has an edit line whose text can differ from every item; the Clear check
    // below relies on it.
    combo.setEditable(true);
    TWideStrings& items = combo.Items();
    int object = 7;
    cb::rtl::TStringList utf8;
    utf8.AddObject("gr\xC3\xBCn", &object);
    utf8.Add("\xCE\xA3");
    items.Assign(utf8);
    EXPECT_EQ(ItemsOf(items), (std::vector<std::u16string>{u"gr\u00FCn", u"\u03A3"}));
    EXPECT_EQ(items.GetObject(0), &object);
    cb::rtl::TStringList back;
    // "old" is already in the target, and the expected result lacks it: AssignTo replaces the
    // list's contents and does not append.
    back.Add("old");
    items.AssignTo(back);
    EXPECT_EQ(back.ToVector(), (std::vector<std::string>{"gr\xC3\xBCn", "\xCE\xA3"}));
    EXPECT_EQ(back.Objects(0), &object);

    // Clear keeps what the combo's edit shows.
    combo.setEditText("typed");
    // Clear empties the items but leaves the edit text the user typed.
    items.Clear();
    EXPECT_EQ(combo.count(), 0);
    EXPECT_EQ(combo.currentText(), "typed");

    // The outermost update holds the combo's repaints back.
    items.BeginUpdate();
    // BeginUpdate nests as a count. Repaints are held from the first call, and only the EndUpdate
    // that matches the outermost BeginUpdate turns them back on.
    items.BeginUpdate();
    EXPECT_FALSE(combo.updatesEnabled());
    items.EndUpdate();
    EXPECT_FALSE(combo.updatesEnabled());
    items.EndUpdate();
    EXPECT_TRUE(combo.updatesEnabled());
}

// Code that fills string lists fills the wide list through its UTF-8 view:
// every read and write goes to the wide items at once (characters above
// U+FFFF too), and assigning a string list to the view replaces the items.
TEST(WideStrings, TheUtf8ViewReadsAndWritesTheWideItems) {
    TExtGridUniComboBox combo;
    TWideStrings& items = combo.Items();
    // The view is bound to this list, so WideStrings() leads back to the same object, which is
    // checked by address.
    TAnsiStringsForWideStrings& view = items.AnsiStrings();
    EXPECT_EQ(&view.WideStrings(), &items);
    view.Add("gr\xC3\xBCn");
    // A four-byte UTF-8 sequence becomes a single character above U+FFFF, which the wide list
    // keeps as two UTF-16 code units.
    view.Add("\xF0\x9F\x98\x80");
    view.Insert(0, "a");
    EXPECT_EQ(ItemsOf(items), (std::vector<std::u16string>{u"a", u"gr\u00FCn", u"\U0001F600"}));
    EXPECT_EQ(combo.count(), 3);
    // An item added on the wide side shows through the view at once, as UTF-8, at index 3.
    items.Add(u"\u03A3");
    ASSERT_EQ(view.Count(), 4);
    EXPECT_EQ(view[3], "\xCE\xA3");
    EXPECT_EQ(view.IndexOf("\xF0\x9F\x98\x80"), 2);
    view.Delete(0);
    EXPECT_EQ(view.ToStringList().ToVector(),
              (std::vector<std::string>{"gr\xC3\xBCn", "\xF0\x9F\x98\x80", "\xCE\xA3"}));
    cb::rtl::TStringList utf8;
    utf8.Add("x");
    utf8.Add("y");
    // SetAnsiStrings replaces the items and does not append, so only x and y remain.
    items.SetAnsiStrings(utf8);
    EXPECT_EQ(ItemsOf(items), (std::vector<std::u16string>{u"x", u"y"}));
    view.Clear();
    EXPECT_EQ(items.Count(), 0);
}

}  // namespace

TEST(WideStrings, TextAsOneStringAndTheStoredProperty) {
    TExtGridUniComboBox combo;
    TWideStrings& items = combo.Items();
    // The text holds an embedded U+0000; everything from it on is dropped.
    items.SetText(u"one\r\ntw\u00F6\0ignored");
    EXPECT_EQ(ItemsOf(items), (std::vector<std::u16string>{u"one", u"tw\u00F6"})) << "up to the first U+0000";
    EXPECT_EQ(items.GetText(), u"one\r\ntw\u00F6\r\n");

    // Stored beside an ancestor only when it differs; an empty list with no
    // ancestor is not stored.
    TExtGridUniComboBox same, other, empty;
    same.Items().Assign(items);
    other.Items().Add(u"one");
    // With an ancestor, ShouldStore is true only when the lists differ. With no ancestor, it is
    // true for a list with items and false for an empty one.
    EXPECT_FALSE(items.ShouldStore(&same.Items()));
    EXPECT_TRUE(items.ShouldStore(&other.Items()));
    EXPECT_TRUE(items.ShouldStore(nullptr));
    EXPECT_FALSE(empty.Items().ShouldStore(nullptr));
    EXPECT_STREQ(TWideStrings::kStoredName, "WideStrings");

    cb::rtl::TMemoryStream stream;
    items.WriteStored(stream);
    // The stream is rewound after writing so that ReadStored starts at the first byte.
    stream.SetPosition(0);
    TExtGridUniComboBox read;
    read.Items().Add(u"replaced");
    // Reading replaces the "replaced" item, so equality shows a full round trip.
    read.Items().ReadStored(stream);
    EXPECT_TRUE(read.Items().Equals(items));

    // 8-bit strings are read widened; a bad value leaves the list as it was.
    cb::rtl::TStringStream bytes(std::string("\x01\x06\x03"
                                             "abc\x0C\x02\0\0\0"
                                             "\xC3\xA4\0",
                                             14));
    // The bytes are built with an explicit length of 14 because they hold null bytes that would
    // otherwise end the string; this read replaces the list with two items.
    read.Items().ReadStored(bytes);
    EXPECT_EQ(ItemsOf(read.Items()), (std::vector<std::u16string>{u"abc", u"\u00E4"}));
    for (const std::string& bad :
         {std::string("\x02", 1), std::string("\x01\x12\xFF\xFF\xFF\x7F", 6), std::string("\x01\x07\x00", 3),
          std::string("\x01\x06\x05"
                      "ab",
                      5)}) {
        cb::rtl::TStringStream in(bad);
        // Each bad value throws EReadError, and the list must still hold the two items from the
        // good read, so a failed read changes nothing.
        EXPECT_THROW(read.Items().ReadStored(in), cb::rtl::EReadError);
        EXPECT_EQ(ItemsOf(read.Items()), (std::vector<std::u16string>{u"abc", u"\u00E4"}));
    }
}

// A move to a place the list does not have is refused before anything
// moves: the item stays where it was.
TEST(WideStrings, AMoveOutOfTheListKeepsTheItem) {
    TExtGridUniComboBox combo;
    TWideStrings& items = combo.Items();
    int a = 1;
    items.AddObject(u"a", &a);
    items.Add(u"b");
    items.Add(u"c");
    // 3 is one past the last index, 4 is further out and -1 is before the start; all three are
    // refused.
    for (int to : {3, 4, -1}) {
        SCOPED_TRACE(to);
        EXPECT_THROW(items.Move(0, to), cb::rtl::EListError);
        EXPECT_EQ(ItemsOf(items), (std::vector<std::u16string>{u"a", u"b", u"c"}));
        EXPECT_EQ(items.GetObject(0), &a);
        // No update is left open after a refused move, so the combo's repaints are not held back.
        EXPECT_FALSE(items.Updating());
    }
    // The last index, 2, is a valid target: a moves there with its object.
    items.Move(0, 2);
    EXPECT_EQ(ItemsOf(items), (std::vector<std::u16string>{u"b", u"c", u"a"}));
    EXPECT_EQ(items.GetObject(2), &a);
}
