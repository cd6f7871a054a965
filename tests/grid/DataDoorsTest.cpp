// The grid's data operations at the ends of what they accept: sort
// columns, sort index entries and merge column lists, drop points and
// dropped texts, CSV imports into grids of odd shapes, and the rows and
// columns inserted, removed and cleared. After each value the grid is
// painted, copied, sorted and streamed, so an overflow or a read out of
// bounds fails the run under the sanitizers; what the grid holds of each
// value is checked beside it.
#include "grid/ExtStringGrid.h"
#include "grid/data/CellStream.h"
#include "grid/data/GridClipboard.h"
#include "grid/settings/Filter.h"
#include "grid/util/IntList.h"
#include "grid/util/SortIndexList.h"
#include "tests/common/TestSupport.h"

#include <QApplication>
#include <QDropEvent>
#include <QMimeData>
#include <QTest>
#include <QUrl>

#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <functional>
#include <memory>
#include <string>
#include <vector>

using namespace cb::grid;

namespace {

constexpr int kEnds[] = {INT_MIN, -1, 0, 1, INT_MAX};

// A 5 x 7 grid: a fixed row and column, numbers and texts, a merged range
// and a check box, shown so that painting runs as for a user.
std::unique_ptr<TExtStringGrid> MakeGrid() {
    auto g = std::make_unique<TExtStringGrid>();
    g->SetColCount(5);
    g->SetRowCount(7);
    for (int c = 0; c < 5; ++c)
        for (int r = 0; r < 7; ++r) g->SetCells(c, r, std::to_string((c * 5 + r * 3) % 7));
    g->MergeCellRange(2, 2, 1, 2);
    g->CreateCellGraphic(3, 4)->CellType = ctCheckBox;
    g->resize(300, 200);
    return g;
}

// What a caller does next: paint, copy, sort every way, stream.
void Exercise(TExtStringGrid& g) {
    g.RenderToImage();
    const TGridRect all{0, 0, g.ColCount() - 1, g.RowCount() - 1};
    TGridClipboard(g).RectAsTabText(all, false);
    g.SortSettings.Column = 1;
    g.SortByColumn();
    g.SortIndexes.Clear();
    g.SortIndexes.AddIndex(2, false);
    g.SortByIndex();
    g.SortNodeGroups();
    ReadCellStream(g, 0, 0, WriteCellStream(g, all, 1), false, false);
    g.RenderToImage();
}

struct TDoor {
    const char* Name;
    std::function<void(TExtStringGrid&, int)> Set;
};

const std::vector<TDoor>& DataDoors() {
    static const std::vector<TDoor> kDoors = {
        {"SortSettings.Column, each sort",
         [](TExtStringGrid& g, int v) {
             g.SortSettings.Column = v;
             g.SortByColumn();
             g.SortSettings.Column = v;
             g.SortNodeGroups();
             g.SortSettings.Full = false;
             g.SortSettings.Column = v;
             g.SortByColumn();
         }},
        {"SortIndexes entries",
         [](TExtStringGrid& g, int v) {
             g.SortIndexes.Clear();
             g.SortIndexes.AddIndex(v, true);
             g.SortIndexes.AddIndex(1, false);
             g.SortIndexes.AddIndex(v, false);
             g.SortIndexes.ToggleIndex(v);
             g.SortIndexes.FindIndex(v);
             g.SortByIndex();
             g.SortSettings.IndexShow = true;
             g.SortSettings.Show = true;
             g.RenderToImage();
         }},
        {"MergeColumnList entries",
         [](TExtStringGrid& g, int v) {
             g.MergeColumnList.Clear();
             g.MergeColumnList.AddValue(v);
             g.MergeColumnList.AddValue(1);
             g.MergeListedColumns();
             g.SplitAllColumnMerges();
         }},
        {"column merges of one column",
         [](TExtStringGrid& g, int v) {
             g.MergeEqualRuns(v, true);
             g.MergeEqualRuns(v, false);
             g.SplitColumnMerges(v);
         }},
        {"ExchangeRows with SingleColumn",
         [](TExtStringGrid& g, int v) {
             g.SortSettings.SingleColumn = true;
             g.SortSettings.Column = v;
             g.ExchangeRows(1, 2);
             g.SortSettings.Column = 1;
             g.ExchangeRows(v, 2);
             g.SortSettings.SingleColumn = false;
         }},
        {"wide texts",
         [](TExtStringGrid& g, int v) {
             g.SetWideCellText(v, 1, u"\u00e9\u4e2d");
             g.SetWideCellText(1, v, u"");
             g.GetWideCellText(v, v);
             g.GetWideCellText(1, 1);
         }},
        {"insert, remove and clear",
         [](TExtStringGrid& g, int v) {
             g.InsertRows(v, 1);
             g.InsertCols(v, 1);
             g.RemoveRows(v, v);
             g.RemoveCols(v, v);
             g.CutRows(v, 1);
             g.CutRows(1, v);
             g.ClearRect(v, v, v, v);
             g.ClearRowRange(v, 2);
             g.ClearColumnRange(1, v);
         }},
        {"removal of marked rows",
         [](TExtStringGrid& g, int v) {
             g.MouseActions.DisjunctRowSelect = true;
             g.SetRowSelected(v, true);
             g.SetRowSelected(2, true);
             g.RemoveSelectedRows();
             g.AppendRow();
         }},
        {"CSV imports into grids of fixed rows and footers",
         [](TExtStringGrid& g, int v) {
             static cbtest::TempDir dir;
             static const std::string file = [] {
                 cbtest::writeFile(dir.file("doors.csv"), "a,\"b\"\"\",c\n1,,3,\n\"x\n");
                 return dir.file("doors.csv");
             }();
             g.SetFixedFooters(v);
             g.SetFixedRows(v);
             g.FloatingFooter.SetVisible(v > 0);
             g.ImportCSV(file, true);
             g.ImportCSV(file, true);
             g.ImportCSVFile(file);
         }},
        {"cell streams and pastes at a cell",
         [](TExtStringGrid& g, int v) {
             g.SetOptions(g.Options() | goEditing);
             g.Navigation.AllowFmtClipboard = true;
             g.Navigation.AllowClipboardColGrow = true;
             g.Navigation.AllowClipboardRowGrow = true;
             const std::string stream = WriteCellStream(g, {1, 1, 2, 3}, 1);
             TGridClipboard clip(g);
             const auto refusedOrTaken = [](const std::function<void()>& paste) {
                 try {
                     paste();
                 } catch (const EExtGridError&) {}
             };
             for (int at : {v, v == INT_MAX ? INT_MAX - 1 : v})
                 for (const auto& [c, r] : {std::pair{at, 1}, std::pair{1, at}, std::pair{at, at}}) {
                     refusedOrTaken([&] { ReadCellStream(g, c, r, stream, true, true); });
                     refusedOrTaken([&] { clip.PasteTabText(c, r, "a\tb\r\nc\td\r\n"); });
                     clip.CopyRectToClipboard({1, 1, 2, 3}, false);
                     refusedOrTaken([&] { clip.PasteFromClipboardAt(c, r); });
                 }
         }},
        {"PermuteRows",
         [](TExtStringGrid& g, int v) {
             g.PermuteRows(v, {1, 0});
             g.PermuteRows(v, {v, v});
             g.PermuteRows(1, {v, 1});
             g.PermuteRows(1, {2, 1, v});
         }},
        {"column sums",
         [](TExtStringGrid& g, int v) {
             g.SumColumnRange(1, v, 3);
             g.AverageColumnRange(1, 1, v);
             g.MinColumnRange(1, 1, v);
             g.MaxColumnRange(1, 1, v);
         }},
    };
    return kDoors;
}

TEST(DataDoors, EveryDataDoorAtTheEndsOfInt) {
    for (const TDoor& door : DataDoors())
        for (int v : kEnds) {
            SCOPED_TRACE(std::string(door.Name) + " = " + std::to_string(v));
            auto g = MakeGrid();
            try {
                door.Set(*g, v);
            } catch (const EExtGridError&) {
                // refused at the door, with a message
            }
            try {
                Exercise(*g);
            } catch (const std::exception& e) {
                ADD_FAILURE() << e.what();
            }
        }
}

// Indexes into the grid's lists (image indexes, merge columns, sort
// indexes, filter conditions) at the ends of int: an index outside the list
// raises EExtGridError naming it, and the list stays as it was.
TEST(DataDoors, ListIndexesOutsideTheListAreRefused) {
    TIntList ints;
    ints.AddValue(7);
    TSortIndexList sorts;
    sorts.AddIndex(3, false);
    TFilter filter;
    filter.Add().Column = 2;
    const std::vector<std::pair<const char*, std::function<void(int)>>> doors = {
        {"TIntList::Item", [&](int i) { ints.Item(i); }},
        {"TIntList::SetItem", [&](int i) { ints.SetItem(i, 1); }},
        {"TIntList::DeleteValue", [&](int i) { ints.DeleteValue(i); }},
        {"TIntList::InsertValue", [&](int i) { ints.InsertValue(i == 1 ? 2 : i, 1); }},
        {"TSortIndexList::Item", [&](int i) { sorts.Item(i); }},
        {"TFilter::Item", [&](int i) { filter.Item(i); }},
        {"TFilter::Delete", [&](int i) { filter.Delete(i); }},
    };
    for (const auto& [name, door] : doors)
        for (int i : {INT_MIN, -1, 1, INT_MAX}) {
            SCOPED_TRACE(std::string(name) + " " + std::to_string(i));
            try {
                door(i);
                ADD_FAILURE() << "taken";
            } catch (const EExtGridError& e) {
                EXPECT_EQ(std::string(e.what()),
                          "List index out of bounds (" +
                              std::to_string(i == 1 && std::string(name) == "TIntList::InsertValue" ? 2 : i) + ")");
            } catch (const std::exception& e) {
                ADD_FAILURE() << e.what();
            }
        }
    // A sort index entry holds a column of 0 or more.
    for (int col : {INT_MIN, -1}) {
        try {
            sorts.AddIndex(col, true);
            ADD_FAILURE() << "sort index column " << col << " taken";
        } catch (const EExtGridError& e) {
            EXPECT_EQ(std::string(e.what()), "Sort index column " + std::to_string(col) + " is not a column");
        }
    }
    sorts.AddIndex(INT_MAX, true);
    EXPECT_EQ(sorts.FindIndex(INT_MAX), 1);
    sorts.DeleteValue(1);
    EXPECT_EQ(ints.Items(), std::vector<int>{7});
    EXPECT_EQ(sorts.Count(), 1);
    ASSERT_EQ(filter.Count(), 1);
    EXPECT_EQ(filter.Item(0).Column, 2);
}

// Sort columns and index entries the grid lacks sort nothing and change
// no cell; the entries the grid has still order the rows.
TEST(DataDoors, SortKeysTheGridLacksChangeNothing) {
    for (int v : {INT_MIN, -1, 5, INT_MAX}) {
        SCOPED_TRACE(v);
        auto g = MakeGrid();
        std::vector<std::string> before;
        for (int r = 0; r < 7; ++r) before.push_back(g->Cells(1, r) + g->Cells(4, r));
        g->SortSettings.Column = v;
        g->SortByColumn();
        std::vector<std::string> after;
        for (int r = 0; r < 7; ++r) after.push_back(g->Cells(1, r) + g->Cells(4, r));
        EXPECT_EQ(after, before);
    }
}

// A paste near the end of int lands as far as the grid reaches: nothing of
// it lies on the grid, which neither grows nor changes, and the block
// reported ends where an int ends.
TEST(DataDoors, PastesNearTheEndOfIntLandNowhere) {
    auto g = MakeGrid();
    g->SetOptions(g->Options() | goEditing);
    g->Navigation.AllowFmtClipboard = true;
    g->Navigation.AllowClipboardColGrow = true;
    g->Navigation.AllowClipboardRowGrow = true;
    const std::string before = TGridClipboard(*g).RectAsTabText({0, 0, 4, 6}, false);
    TGridClipboard clip(*g);
    std::vector<TGridRect> pasted;
    clip.OnPasteNotify = [&](QObject*, TGridCoord, const TGridRect& r, bool) { pasted.push_back(r); };
    const std::string stream = WriteCellStream(*g, {1, 1, 2, 3}, 1);
    for (const auto& [c, r] : {std::pair{1, INT_MAX - 1}, std::pair{INT_MAX - 1, 1}, std::pair{INT_MAX, INT_MAX}}) {
        SCOPED_TRACE(std::to_string(c) + "," + std::to_string(r));
        pasted.clear();
        EXPECT_EQ(clip.PasteTabText(c, r, "a\tb\r\nc\td"), 4);
        ReadCellStream(*g, c, r, stream, true, true);
        clip.CopyRectToClipboard({1, 1, 2, 3}, false);
        EXPECT_EQ(clip.PasteFromClipboardAt(c, r), 6);
        const auto held = [](int first, int more) {
            return int(std::min<long long>((long long)first + more, INT_MAX));
        };
        ASSERT_EQ(pasted.size(), 2u);
        EXPECT_EQ(pasted[0], (TGridRect{c, r, held(c, 1), held(r, 1)})) << "the tab text";
        EXPECT_EQ(pasted[1], (TGridRect{c, r, held(c, 1), held(r, 2)})) << "the own format";
        EXPECT_EQ(g->ColCount(), 5);
        EXPECT_EQ(g->RowCount(), 7);
        EXPECT_EQ(TGridClipboard(*g).RectAsTabText({0, 0, 4, 6}, false), before);
    }
}

// Drops at every point of the widget and past it, of texts at the ends
// of what a drop takes.
TEST(DataDoors, DropsAtTheEndsOfThePointsAndTexts) {
    const std::vector<std::string> texts = {
        "", "\t", "\r\n\r\n", "a\tb\tc\r\n1\t2\t3", std::string(3000, '\t'), std::string(1, '\0') + "x"};
    const QPoint points[] = {{-1, -1}, {0, 0}, {5, 5}, {299, 199}, {300, 200}, {INT_MAX / 2, INT_MAX / 2}};
    for (const std::string& text : texts)
        for (const QPoint at : points) {
            SCOPED_TRACE(std::to_string(text.size()) + " bytes at " + std::to_string(at.x()));
            auto g = MakeGrid();
            g->DragDropSettings.OleDropTarget = true;
            g->DragDropSettings.OleInsertRows = at.x() == 5;
            g->show();
            ASSERT_TRUE(QTest::qWaitForWindowExposed(g.get()));
            QMimeData data;
            data.setText(QString::fromStdString(text));
            const Qt::DropActions actions = Qt::CopyAction | Qt::MoveAction;
            QDragEnterEvent enter(at, actions, &data, Qt::LeftButton, {});
            QApplication::sendEvent(g.get(), &enter);
            QDragMoveEvent move(at, actions, &data, Qt::LeftButton, {});
            QApplication::sendEvent(g.get(), &move);
            QDropEvent drop(QPointF(at), actions, &data, Qt::LeftButton, {});
            QApplication::sendEvent(g.get(), &drop);
            EXPECT_LE(g->ColCount(), 5);
            Exercise(*g);
        }
}

}  // namespace
