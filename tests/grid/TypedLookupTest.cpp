// The typed row lookup takes characters whole: a backspace drops the last
// character typed, also one outside the Basic Multilingual Plane, and a
// letter whose upper case is longer finds its row.
#include "grid/ExtStringGrid.h"

#include <QApplication>
#include <QKeyEvent>
#include <QTest>

#include <gtest/gtest.h>

#include <utility>
#include <vector>

using namespace cb::grid;

namespace {

void Type(QWidget& w, const QString& text) {
    QKeyEvent press(QEvent::KeyPress, 0, Qt::NoModifier, text);
    QApplication::sendEvent(&w, &press);
}

TEST(TypedLookup, BackspaceDropsAWholeCharacter) {
    TExtStringGrid g;
    g.SetColCount(3);
    g.SetRowCount(4);
    g.SetCells(1, 1, "b\xF0\x9F\x98\x80x");
    g.SetCells(1, 2, "b");
    g.resize(300, 200);
    g.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&g));
    g.Navigation.AutoGotoWhenSorted = true;
    g.Navigation.AutoGotoIncremental = true;
    g.FocusCell(1, 2, true);
    Type(g, "b");
    Type(g, QString::fromUtf8("\xF0\x9F\x98\x80"));
    EXPECT_EQ(g.LookupText(), "b\xF0\x9F\x98\x80");
    EXPECT_EQ(g.Row(), 1);
    QTest::keyClick(&g, Qt::Key_Backspace);
    EXPECT_EQ(g.LookupText(), "b");
    QTest::keyClick(&g, Qt::Key_Backspace);
    EXPECT_EQ(g.LookupText(), "");
    QTest::keyClick(&g, Qt::Key_Backspace);
    EXPECT_EQ(g.LookupText(), "");
}

// Clearing all cells forgets what was typed: the next letter starts a new
// lookup rather than going on from the old text.
TEST(TypedLookup, ClearingAllCellsForgetsTheTypedText) {
    TExtStringGrid g;
    g.SetColCount(3);
    g.SetRowCount(4);
    g.SetCells(1, 1, "ab");
    g.resize(300, 200);
    g.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&g));
    g.Navigation.AutoGotoWhenSorted = true;
    g.Navigation.AutoGotoIncremental = true;
    g.FocusCell(1, 2, true);
    Type(g, "a");
    EXPECT_EQ(g.LookupText(), "a");
    g.ClearAllCells();
    EXPECT_EQ(g.LookupText(), "");
    g.SetCells(1, 3, "b");
    Type(g, "b");
    EXPECT_EQ(g.LookupText(), "b");
    EXPECT_EQ(g.Row(), 3);
}

// Without AutoGotoIncremental each key is the whole lookup text; the
// footer rows are no normal rows to find; a grid that edits looks nothing
// up; with the sort column shown that column is searched.
TEST(TypedLookup, EachKeyAloneFindsANormalRowOfTheSearchedColumn) {
    TExtStringGrid g;
    g.SetColCount(3);
    g.SetRowCount(6);
    g.SetFixedFooters(1);
    for (const auto& [row, text] :
         std::vector<std::pair<int, const char*>>{{1, "apple"}, {2, "banana"}, {3, "berry"}, {5, "zoo"}})
        g.SetCells(1, row, text);
    g.SetCells(2, 4, "Kiwi");
    g.resize(300, 200);
    g.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&g));
    g.Navigation.AutoGotoWhenSorted = true;
    g.FocusCell(2, 4, true);
    Type(g, "b");
    EXPECT_EQ(g.LookupText(), "b");
    EXPECT_EQ(g.Row(), 2);
    Type(g, "e");
    EXPECT_EQ(g.LookupText(), "e");
    EXPECT_EQ(g.Row(), 2) << "no row starts with e: the row stays";
    Type(g, "z");
    EXPECT_EQ(g.Row(), 2) << "the footer row is not searched";
    g.SortSettings.Show = true;
    g.SortSettings.Column = 2;
    Type(g, "K");
    EXPECT_EQ(g.Row(), 4);
    g.SetOptions(g.Options() | goEditing);
    g.FocusCell(1, 1, true);
    g.SetLookupText("");
    Type(g, "k");
    EXPECT_EQ(g.Row(), 1);
    EXPECT_EQ(g.LookupText(), "");
}

TEST(TypedLookup, ALetterWithALongerUpperCaseFindsItsRow) {
    TExtStringGrid g;
    g.SetColCount(3);
    g.SetRowCount(4);
    g.SetCells(1, 1, "apple");
    g.SetCells(1, 2,
               "\xC3\x9F"
               "ach");  // "ßach"
    g.SetCells(1, 3, "strasse");
    EXPECT_EQ(g.FindRowByPrefix("\xC3\x9F"), 2);
    EXPECT_EQ(g.FindRowByPrefix("ss"), 2);
    EXPECT_EQ(g.FindRowByPrefix("stra\xC3\x9F"), 3);
    EXPECT_EQ(g.FindRowByPrefix("\xC3\x9F"
                                "x"),
              -1);
}

}  // namespace
