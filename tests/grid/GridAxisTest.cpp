// The grid's axis: sizes kept as runs, checked against plain per-index
// sizes and their sums, and a grid whose rows move keeps each row's height.
#include "grid/layout/GridAxis.h"
#include "grid/ExtStringGrid.h"
#include "grid/data/GridSort.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <random>

using namespace cb::grid;

namespace {

// What the runs must equal: one size per index.
std::vector<int> Plain(const TAxisSizes& sizes) {
    std::vector<int> out;
    for (std::size_t i = 0; i < sizes.size(); ++i) out.push_back(sizes[i]);
    return out;
}

// Every answer of the axis against a scan of the plain sizes.
void ExpectAxisMatches(const TGridAxis& axis, const std::vector<int>& sizes) {
    const int n = int(sizes.size());
    std::vector<int> pos{0};
    for (int s : sizes) pos.push_back(pos.back() + s);
    ASSERT_EQ(Plain(axis.Sizes), sizes);
    for (int i = 0; i <= n; ++i) ASSERT_EQ(axis.Pos(i), pos[size_t(i)]) << "edge " << i;
    auto lower = [&](int v, int from, int to) {
        return int(std::lower_bound(pos.begin() + from, pos.begin() + to, v) - pos.begin());
    };
    auto upper = [&](int v, int from, int to) {
        return int(std::upper_bound(pos.begin() + from, pos.begin() + to, v) - pos.begin());
    };
    for (int v = -2; v <= pos.back() + 2; ++v) {
        const int hit = v >= 0 && v < pos.back() ? upper(v, 0, n + 1) - 1 : -1;
        ASSERT_EQ(axis.IndexAt(v, 0, n), hit) << "at " << v;
        ASSERT_EQ(axis.EndBefore(0, 0, v), lower(v, 0, n)) << "limit " << v;
    }
    for (int first = 0; first < n; ++first)
        for (int avail : {0, 7, 25, 60, 1000}) {
            const int count = std::clamp(upper(pos[size_t(first)] + avail, first, n + 1) - 1 - first, 1, n - first);
            ASSERT_EQ(axis.VisibleCount(first, avail), count) << first << " in " << avail;
            ASSERT_EQ(axis.MaxFirst(first, avail), std::clamp(lower(pos.back() - avail, first, n + 1), first, n - 1))
                << first << " in " << avail;
            for (int index = first; index < n; ++index) {
                const int need = pos[size_t(index) + 1] - avail;
                const int showing = pos[size_t(first)] >= need ? first : lower(need, first, index);
                ASSERT_EQ(axis.FirstShowing(first, index, avail), showing) << first << ", " << index << " in " << avail;
            }
        }
}

struct AxisCase {
    const char* name;
    std::function<void(TAxisSizes&)> change;  // applied to 8 sizes of 10
    std::vector<int> expected;
};

// Listings and failures name the case, not the bytes of its function.
void PrintTo(const AxisCase& c, std::ostream* os) {
    *os << c.name;
}

class GridAxisCase : public testing::TestWithParam<AxisCase> {};

TEST_P(GridAxisCase, MatchesPlainSizes) {
    TGridAxis axis;
    axis.Sizes.resize(8, 10);
    axis.Sizes[2] = 25;
    axis.Sizes[5] = 0;
    GetParam().change(axis.Sizes);
    ExpectAxisMatches(axis, GetParam().expected);
    // Runs are joined as they become equal again.
    std::size_t runs = 0;
    for (std::size_t i = 0; i < GetParam().expected.size(); ++i)
        runs += i == 0 || GetParam().expected[i] != GetParam().expected[i - 1];
    EXPECT_EQ(axis.Sizes.RunCount(), runs);
}

const AxisCase kAxisCases[] = {
    {"AFewExceptions", [](TAxisSizes&) {}, {10, 10, 25, 10, 10, 0, 10, 10}},
    {"SetBackToItsNeighbours", [](TAxisSizes& s) { s[2] = 10; }, {10, 10, 10, 10, 10, 0, 10, 10}},
    {"SetFirstAndLast",
     [](TAxisSizes& s) {
         s[0] = 3;
         s[7] = 40;
     },
     {3, 10, 25, 10, 10, 0, 10, 40}},
    {"FirstOfARunTakesItsPredecessorsSize", [](TAxisSizes& s) { s[3] = 25; }, {10, 10, 25, 25, 10, 0, 10, 10}},
    {"CopiedFromAnother", [](TAxisSizes& s) { s[4] = s[2]; }, {10, 10, 25, 10, 25, 0, 10, 10}},
    {"InsertShiftsTheExceptions",
     [](TAxisSizes& s) { s.Insert(1, 3, 10); },
     {10, 10, 10, 10, 10, 25, 10, 10, 0, 10, 10}},
    {"InsertOfOtherSizesInsideARun", [](TAxisSizes& s) { s.Insert(4, 2, 7); }, {10, 10, 25, 10, 7, 7, 10, 0, 10, 10}},
    {"InsertAtTheEnd", [](TAxisSizes& s) { s.Insert(8, 1, 0); }, {10, 10, 25, 10, 10, 0, 10, 10, 0}},
    {"EraseAcrossExceptions", [](TAxisSizes& s) { s.Erase(2, 4); }, {10, 10, 10, 10}},
    {"EraseJoinsTheRunsAround", [](TAxisSizes& s) { s.Erase(5, 1); }, {10, 10, 25, 10, 10, 10, 10}},
    {"EraseBeyondTheEnd", [](TAxisSizes& s) { s.Erase(6, 50); }, {10, 10, 25, 10, 10, 0}},
    {"EraseMarked",
     [](TAxisSizes& s) {
         s.EraseMarked({0, 0, 1, 0, 0, 1, 0, 1});
     },
     {10, 10, 10, 10, 10}},
    {"MoveDown", [](TAxisSizes& s) { s.Move(2, 6); }, {10, 10, 10, 10, 0, 10, 25, 10}},
    {"MoveUp", [](TAxisSizes& s) { s.Move(5, 0); }, {0, 10, 10, 25, 10, 10, 10, 10}},
    {"Swap", [](TAxisSizes& s) { s.Swap(2, 5); }, {10, 10, 0, 10, 10, 25, 10, 10}},
    {"ReplaceARange",
     [](TAxisSizes& s) {
         s.Replace(1, {4, 4, 10, 10});
     },
     {10, 4, 4, 10, 10, 0, 10, 10}},
    {"GrowWithAnotherSize", [](TAxisSizes& s) { s.resize(11, 30); }, {10, 10, 25, 10, 10, 0, 10, 10, 30, 30, 30}},
    {"ShrinkIntoAnException", [](TAxisSizes& s) { s.resize(3); }, {10, 10, 25}},
    {"GrowByPushBack",
     [](TAxisSizes& s) {
         s.push_back(10);
         s.push_back(12);
     },
     {10, 10, 25, 10, 10, 0, 10, 10, 10, 12}},
    {"FillForgetsTheExceptions", [](TAxisSizes& s) { s.Fill(16); }, {16, 16, 16, 16, 16, 16, 16, 16}},
    {"EmptiedAndGrownAgain",
     [](TAxisSizes& s) {
         s.resize(0);
         s.resize(3, 5);
     },
     {5, 5, 5}},
    {"AllZero", [](TAxisSizes& s) { s.assign(4, 0); }, {0, 0, 0, 0}},
};

INSTANTIATE_TEST_SUITE_P(Sizes, GridAxisCase, testing::ValuesIn(kAxisCases),
                         [](const testing::TestParamInfo<AxisCase>& info) { return std::string(info.param.name); });

// Random edits of a few hundred sizes against a plain vector.
TEST(GridAxis, RandomEditsMatchAPlainVector) {
    std::mt19937 rng(54);
    TGridAxis axis;
    std::vector<int> plain;
    auto pick = [&](int n) { return int(rng() % unsigned(std::max(n, 1))); };
    for (int step = 0; step < 400; ++step) {
        const int n = int(plain.size());
        const int size = 18 + pick(3) * 6;
        switch (pick(7)) {
        case 0:
            if (n) {
                const int i = pick(n);
                axis.Sizes[size_t(i)] = size;
                plain[size_t(i)] = size;
            }
            break;
        case 1: {
            const int at = pick(n + 1), count = 1 + pick(4);
            axis.Sizes.Insert(size_t(at), size_t(count), size);
            plain.insert(plain.begin() + at, size_t(count), size);
            break;
        }
        case 2:
            if (n) {
                const int at = pick(n), count = std::min(1 + pick(3), n - at);
                axis.Sizes.Erase(size_t(at), size_t(count));
                plain.erase(plain.begin() + at, plain.begin() + at + count);
            }
            break;
        case 3:
            if (n) {
                const int from = pick(n), to = pick(n);
                axis.Sizes.Move(size_t(from), size_t(to));
                const int v = plain[size_t(from)];
                plain.erase(plain.begin() + from);
                plain.insert(plain.begin() + to, v);
            }
            break;
        case 4: {
            std::vector<std::uint8_t> gone(plain.size());
            for (auto& g : gone) g = pick(4) == 0;
            axis.Sizes.EraseMarked(gone);
            for (std::size_t i = gone.size(); i-- > 0;)
                if (gone[i]) plain.erase(plain.begin() + std::ptrdiff_t(i));
            break;
        }
        case 5:
            axis.Sizes.resize(size_t(n + pick(5)), size);
            plain.resize(axis.Sizes.size(), size);
            break;
        default:
            if (n > 1) {
                const int at = pick(n - 1), count = 1 + pick(n - at);
                std::vector<int> values(static_cast<std::size_t>(count));
                for (int& v : values) v = 18 + pick(2) * 6;
                axis.Sizes.Replace(size_t(at), values);
                std::copy(values.begin(), values.end(), plain.begin() + at);
            }
        }
        ASSERT_EQ(Plain(axis.Sizes), plain) << "step " << step;
    }
    ExpectAxisMatches(axis, plain);
}

// Forty million rows of one height are one run; hit tests and the far edge
// are arithmetic on it.
TEST(GridAxis, ManyRowsOfOneHeightAreOneRun) {
    TGridAxis axis;
    axis.Sizes.resize(40'000'000, 24);
    axis.Sizes[1000] = 50;
    EXPECT_EQ(axis.Sizes.RunCount(), 3u);
    EXPECT_EQ(axis.Pos(axis.Count()), 40'000'000 * 24 + 26);
    EXPECT_EQ(axis.IndexAt(1000 * 24 + 49, 0, axis.Count()), 1000);
    EXPECT_EQ(axis.IndexAt(1000 * 24 + 50, 0, axis.Count()), 1001);
    EXPECT_EQ(axis.MaxFirst(0, 240), 40'000'000 - 10);
}

// A row taller than the area stays the top row when it gets the focus.
TEST(GridAxis, FocusOnACellLargerThanTheAreaShowsItsStart) {
    TExtStringGrid grid;
    grid.resize(200, 120);
    grid.SetScrollBars(ssNone);
    grid.SetColCount(6);
    grid.SetRowCount(8);
    grid.SetRowHeights(5, 500);
    grid.SetColWidths(4, 900);
    grid.FocusCell(4, 5, true);
    EXPECT_EQ(grid.TopRow(), 5);
    EXPECT_EQ(grid.LeftCol(), 4);
    EXPECT_FALSE(grid.CellRect(4, 5).IsEmpty());
}

// Rows sorted, moved, inserted or removed keep their own heights, and a new
// default height applies to every row.
TEST(GridAxis, RowsKeepTheirHeightsWhenTheyMove) {
    TExtStringGrid grid;
    grid.resize(300, 200);
    grid.SetColCount(2);
    grid.SetRowCount(6);
    grid.SetFixedRows(1);
    const char* texts[] = {"", "d", "b", "e", "a", "c"};
    for (int r = 1; r < 6; ++r) {
        grid.SetCells(0, r, texts[r]);
        grid.SetRowHeights(r, 20 + r);  // d 21, b 22, e 23, a 24, c 25
    }
    auto heightOf = [&](const char* text) {
        for (int r = 1; r < grid.RowCount(); ++r)
            if (grid.Cells(0, r) == text) return grid.RowHeights(r);
        return -1;
    };
    auto expectOwnHeights = [&](const char* when) {
        SCOPED_TRACE(when);
        EXPECT_EQ(heightOf("a"), 24);
        EXPECT_EQ(heightOf("b"), 22);
        EXPECT_EQ(heightOf("c"), 25);
        EXPECT_EQ(heightOf("d"), 21);
        EXPECT_EQ(heightOf("e"), 23);
        int top = grid.RowHeights(0);
        for (int r = 1; r < grid.RowCount(); ++r) {
            EXPECT_EQ(grid.CellRect(0, r).Top, top) << "row " << r;
            top += grid.RowHeights(r);
        }
    };
    grid.SortSettings.Column = 0;
    grid.SortByColumn();
    ASSERT_EQ(grid.Cells(0, 1), "a");
    expectOwnHeights("sorted");
    grid.SortSettings.Direction = sdDescending;
    grid.SortByColumn();
    ASSERT_EQ(grid.Cells(0, 1), "e");
    expectOwnHeights("sorted descending");
    grid.MoveRow(1, 4);
    ASSERT_EQ(grid.Cells(0, 4), "e");
    expectOwnHeights("moved");
    grid.InsertRows(2, 2);
    EXPECT_EQ(grid.RowHeights(2), grid.DefaultRowHeight());
    grid.RemoveRows(2, 2);
    expectOwnHeights("rows inserted and removed");
    grid.SetDefaultRowHeight(30);
    for (int r = 0; r < grid.RowCount(); ++r) EXPECT_EQ(grid.RowHeights(r), 30);
}

}  // namespace
