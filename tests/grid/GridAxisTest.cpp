// The grid's axis: sizes kept as runs, checked against plain per-index
// sizes and their sums, and a grid whose rows move keeps each row's height.
#include "grid/layout/GridAxis.h"
#include "grid/CellGraphic.h"
#include "grid/ExtStringGrid.h"
#include "grid/data/GridSort.h"

#include <QApplication>
#include <QWheelEvent>

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <random>
#include <string>
#include <utility>
#include <vector>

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
    // Pos is checked at every edge, including edge n at the far end, so the total size is tested
    // as well.
    for (int i = 0; i <= n; ++i) ASSERT_EQ(axis.Pos(i), pos[size_t(i)]) << "edge " << i;
    // lower gives the first edge in [from, to) that is not below v, as an index into pos, or to
    // when every edge in that range lies below v.
    auto lower = [&](int v, int from, int to) {
        return int(std::lower_bound(pos.begin() + from, pos.begin() + to, v) - pos.begin());
    };
    // upper gives the first edge in [from, to) that lies above v, or to when none does.
    auto upper = [&](int v, int from, int to) {
        return int(std::upper_bound(pos.begin() + from, pos.begin() + to, v) - pos.begin());
    };
    // The scan runs two units past each end, so negative values and values beyond the total reach
    // the -1 case too.
    for (int v = -2; v <= pos.back() + 2; ++v) {
        // The hit is the last edge at or below v, so a size of 0 is never hit. Sizes
        // {10,10,25,10,10,0,10,10} give edges 0,10,20,45,55,65,65,75,85, and v=65 finds 75 as the
        // first edge above it, at index 7. That yields index 6, skipping the empty index 5.
        const int hit = v >= 0 && v < pos.back() ? upper(v, 0, n + 1) - 1 : -1;
        ASSERT_EQ(axis.IndexAt(v, 0, n), hit) << "at " << v;
        // The expected limit is the first edge among 0..n-1 at or beyond v, or n when all of them
        // lie below v.
        ASSERT_EQ(axis.EndBefore(0, 0, v), lower(v, 0, n)) << "limit " << v;
    }
    for (int first = 0; first < n; ++first)
        for (int avail : {0, 7, 25, 60, 1000}) {
            // count is how many indices from first fit wholly within avail, clamped to at least 1
            // and at most the rest. With the edges above, first=2 and avail=25 search for the last
            // edge at or below 20+25=45, which is 45 at index 3, so the count is 1. With avail=0
            // the raw count is 0, which the clamp raises to 1.
            const int count = std::clamp(upper(pos[size_t(first)] + avail, first, n + 1) - 1 - first, 1, n - first);
            ASSERT_EQ(axis.VisibleCount(first, avail), count) << first << " in " << avail;
            // MaxFirst is expected to be the lowest index at or after first whose start leaves at
            // most avail to the far end, kept within [first, n-1]. With the edges above and avail
            // 25, 85-25=60 first reaches edge 65 at index 5, and the 20 units from index 5 onward
            // fit.
            ASSERT_EQ(axis.MaxFirst(first, avail), std::clamp(lower(pos.back() - avail, first, n + 1), first, n - 1))
                << first << " in " << avail;
            for (int index = first; index < n; ++index) {
                // need is the lowest start edge from which the far edge of index still falls
                // within avail. For first=0, index=7 and avail=25, need is 85-25=60.
                const int need = pos[size_t(index) + 1] - avail;
                // When first already starts at or past need it stays. Otherwise the search stops
                // at index, so an index larger than avail becomes the first shown. In the example,
                // lower(60) gives 5.
                const int showing = pos[size_t(first)] >= need ? first : lower(need, first, index);
                ASSERT_EQ(axis.FirstShowing(first, index, avail), showing) << first << ", " << index << " in " << avail;
            }
        }
}

// One parameterised case: an edit applied to the starting sizes and the plain sizes it must leave.
struct AxisCase {
    const char* name;
    std::function<void(TAxisSizes&)> change;  // applied to 8 sizes of 10
    std::vector<int> expected;
};

// Listings and failures name the case, not the bytes of its function.
void PrintTo(const AxisCase& c, std::ostream* os) {
    *os << c.name;
}

// Empty fixture, so each case runs through TEST_P with GetParam.
class GridAxisCase : public testing::TestWithParam<AxisCase> {};

TEST_P(GridAxisCase, MatchesPlainSizes) {
    // The start is {10,10,25,10,10,0,10,10}, which forms five runs.
    TGridAxis axis;
    axis.Sizes.resize(8, 10);
    axis.Sizes[2] = 25;
    axis.Sizes[5] = 0;
    GetParam().change(axis.Sizes);
    ExpectAxisMatches(axis, GetParam().expected);
    // Runs are joined as they become equal again.
    std::size_t runs = 0;
    // An index opens a new run when it differs from its predecessor, so the baseline counts 5 and
    // AllZero counts 1.
    for (std::size_t i = 0; i < GetParam().expected.size(); ++i)
        runs += i == 0 || GetParam().expected[i] != GetParam().expected[i - 1];
    // RunCount must equal that count, so equal neighbours left by an edit have to be merged.
    EXPECT_EQ(axis.Sizes.RunCount(), runs);
}

const AxisCase kAxisCases[] = {
    {"AFewExceptions", [](TAxisSizes&) {}, {10, 10, 25, 10, 10, 0, 10, 10}},
    {"SetBackToItsNeighbours", [](TAxisSizes& s) { s[2] = 10; }, {10, 10, 10, 10, 10, 0, 10, 10}},
    {"SetFirstAndLast",
     [](TAxisSizes& s) {
         // Both ends change, which splits the first run and the last run.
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
         // The marks remove the 25, the 0 and the last 10, leaving five 10s that must form a
         // single run.
         s.EraseMarked({0, 0, 1, 0, 0, 1, 0, 1});
     },
     {10, 10, 10, 10, 10}},
    {"MoveDown", [](TAxisSizes& s) { s.Move(2, 6); }, {10, 10, 10, 10, 0, 10, 25, 10}},
    {"MoveUp", [](TAxisSizes& s) { s.Move(5, 0); }, {0, 10, 10, 25, 10, 10, 10, 10}},
    {"Swap", [](TAxisSizes& s) { s.Swap(2, 5); }, {10, 10, 0, 10, 10, 25, 10, 10}},
    {"ReplaceARange",
     [](TAxisSizes& s) {
         // Replace overwrites indices 1 to 4 in place and leaves the count at 8.
         s.Replace(1, {4, 4, 10, 10});
     },
     {10, 4, 4, 10, 10, 0, 10, 10}},
    {"GrowWithAnotherSize", [](TAxisSizes& s) { s.resize(11, 30); }, {10, 10, 25, 10, 10, 0, 10, 10, 30, 30, 30}},
    {"ShrinkIntoAnException", [](TAxisSizes& s) { s.resize(3); }, {10, 10, 25}},
    {"GrowByPushBack",
     [](TAxisSizes& s) {
         // The first 10 extends the last run, and the 12 opens a new one.
         s.push_back(10);
         s.push_back(12);
     },
     {10, 10, 25, 10, 10, 0, 10, 10, 10, 12}},
    {"FillForgetsTheExceptions", [](TAxisSizes& s) { s.Fill(16); }, {16, 16, 16, 16, 16, 16, 16, 16}},
    {"EmptiedAndGrownAgain",
     [](TAxisSizes& s) {
         // After shrinking to nothing, none of the old runs may survive into the new sizes.
         s.resize(0);
         s.resize(3, 5);
     },
     {5, 5, 5}},
    {"AllZero", [](TAxisSizes& s) { s.assign(4, 0); }, {0, 0, 0, 0}},
};

// Each test is named after its case, so the names must be unique and usable as identifiers.
INSTANTIATE_TEST_SUITE_P(Sizes, GridAxisCase, testing::ValuesIn(kAxisCases),
                         [](const testing::TestParamInfo<AxisCase>& info) { return std::string(info.param.name); });

// Random edits of a few hundred sizes against a plain vector.
TEST(GridAxis, RandomEditsMatchAPlainVector) {
    // The fixed seed makes every run replay the same edits.
    std::mt19937 rng(54);
    TGridAxis axis;
    std::vector<int> plain;
    // pick(n) lies in [0, n). The max keeps the modulus from being zero, so pick(0) returns 0.
    auto pick = [&](int n) { return int(rng() % unsigned(std::max(n, 1))); };
    for (int step = 0; step < 400; ++step) {
        const int n = int(plain.size());
        // Sizes are only 18, 24 or 30, so equal neighbours arise often and runs split and merge.
        const int size = 18 + pick(3) * 6;
        // There are seven branches, with the default one doing Replace.
        switch (pick(7)) {
        case 0:
            if (n) {
                const int i = pick(n);
                axis.Sizes[size_t(i)] = size;
                plain[size_t(i)] = size;
            }
            break;
        case 1: {
            // at may equal n, which appends, and count is 1 to 4.
            const int at = pick(n + 1), count = 1 + pick(4);
            axis.Sizes.Insert(size_t(at), size_t(count), size);
            plain.insert(plain.begin() + at, size_t(count), size);
            break;
        }
        case 2:
            if (n) {
                // count is cut so the erased range ends at or before n.
                const int at = pick(n), count = std::min(1 + pick(3), n - at);
                axis.Sizes.Erase(size_t(at), size_t(count));
                plain.erase(plain.begin() + at, plain.begin() + at + count);
            }
            break;
        case 3:
            if (n) {
                // The model of Move removes the value, then inserts it at to in the shortened
                // vector.
                const int from = pick(n), to = pick(n);
                axis.Sizes.Move(size_t(from), size_t(to));
                const int v = plain[size_t(from)];
                plain.erase(plain.begin() + from);
                plain.insert(plain.begin() + to, v);
            }
            break;
        case 4: {
            // About one size in four is marked, and any mask, including an empty one, is applied.
            std::vector<std::uint8_t> gone(plain.size());
            for (auto& g : gone) g = pick(4) == 0;
            axis.Sizes.EraseMarked(gone);
            // Erasing from the back keeps the indices of the marks not yet visited valid.
            for (std::size_t i = gone.size(); i-- > 0;)
                if (gone[i]) plain.erase(plain.begin() + std::ptrdiff_t(i));
            break;
        }
        case 5:
            // The axis only grows here, by 0 to 4, and the model follows the axis's own new count.
            axis.Sizes.resize(size_t(n + pick(5)), size);
            plain.resize(axis.Sizes.size(), size);
            break;
        default:
            if (n > 1) {
                // at is at most n-2 and count is at most n-at, so the replaced range lies inside
                // the sizes.
                const int at = pick(n - 1), count = 1 + pick(n - at);
                std::vector<int> values(static_cast<std::size_t>(count));
                for (int& v : values) v = 18 + pick(2) * 6;
                axis.Sizes.Replace(size_t(at), values);
                std::copy(values.begin(), values.end(), plain.begin() + at);
            }
        }
        // Comparing after each step names the first step that goes wrong.
        ASSERT_EQ(Plain(axis.Sizes), plain) << "step " << step;
    }
    // The full scan of axis answers runs once at the end, because it costs a pass over every
    // value.
    ExpectAxisMatches(axis, plain);
}

// Thousands of sizes that all differ (rows fitted one by one), so that the
// runs fill many blocks: random edits, zooms that meet the limits and long
// replacements against a plain vector, positions and hit tests included.
TEST(GridAxis, EditsOfManyDifferentSizesMatchAPlainVector) {
    std::mt19937 rng(7);
    auto pick = [&](int n) { return int(rng() % unsigned(std::max(n, 1))); };
    std::vector<int> plain(12000);
    // i*7%13 never repeats between neighbours, since each step adds 7 modulo 13, so the 12000
    // sizes start as 12000 runs.
    for (std::size_t i = 0; i < plain.size(); ++i) plain[i] = 1 + int(i * 7 % 13);
    TAxisSizes sizes;
    // The 5s are overwritten completely by the Replace that follows.
    sizes.resize(plain.size(), 5);
    sizes.Replace(0, plain);
    const auto check = [&](int step) {
        ASSERT_EQ(Plain(sizes), plain) << "step " << step;
        // Edges are held in 64 bits.
        std::vector<std::int64_t> pos{0};
        for (int s : plain) pos.push_back(pos.back() + s);
        // Edges are sampled at random strides of 1 to 40 to keep each check short; the last edge
        // is always checked below.
        for (std::size_t e = 0; e < pos.size(); e += 1 + std::size_t(pick(40)))
            ASSERT_EQ(sizes.Pos(e), pos[e]) << "step " << step << " edge " << e;
        ASSERT_EQ(sizes.Pos(plain.size()), pos.back());
        for (int k = 0; k < 60; ++k) {
            // v ranges from -2 to the total plus 1, so the searches are also tried outside the
            // edges.
            const std::int64_t v = pick(int(pos.back()) + 4) - 2;
            const auto lower = std::size_t(std::lower_bound(pos.begin(), pos.end(), v) - pos.begin());
            const auto upper = std::size_t(std::upper_bound(pos.begin(), pos.end(), v) - pos.begin());
            // LowerEdge and UpperEdge must match lower_bound and upper_bound over all edges, in
            // the same way.
            ASSERT_EQ(sizes.LowerEdge(v), lower) << "step " << step << " at " << v;
            ASSERT_EQ(sizes.UpperEdge(v), upper) << "step " << step << " at " << v;
        }
    };
    for (int step = 0; step < 300; ++step) {
        const int n = int(plain.size());
        const int size = 1 + pick(13);
        // There are nine branches, with the default one doing Replace.
        switch (pick(9)) {
        case 0:
            if (n) {
                const int i = pick(n);
                sizes.Set(size_t(i), size);
                plain[size_t(i)] = size;
            }
            break;
        case 1: {
            const int at = pick(n + 1), count = 1 + pick(3000);
            std::vector<int> values(static_cast<std::size_t>(count));
            for (int& v : values) v = 1 + pick(13);
            // Up to 3000 zeros are inserted and then overwritten, so one fresh run breaks into
            // many differing sizes.
            sizes.Insert(size_t(at), size_t(count), 0);
            sizes.Replace(size_t(at), values);
            plain.insert(plain.begin() + at, values.begin(), values.end());
            break;
        }
        case 2:
            if (n) {
                // Half the erases take up to 5 sizes and the rest up to 4000.
                const int at = pick(n), count = std::min(1 + pick(pick(2) ? 5 : 4000), n - at);
                sizes.Erase(size_t(at), size_t(count));
                plain.erase(plain.begin() + at, plain.begin() + at + count);
            }
            break;
        case 3:
            if (n) {
                // Half the moves go at most 20 places forward; the rest go anywhere.
                const int from = pick(n), to = pick(2) ? std::min(n - 1, from + pick(20)) : pick(n);
                sizes.Move(size_t(from), size_t(to));
                const int v = plain[size_t(from)];
                plain.erase(plain.begin() + from);
                plain.insert(plain.begin() + to, v);
            }
            break;
        case 4: {
            // A zoom step in or out: sizes of 1 stay when stepped down.
            const int delta = pick(2) ? 1 : -1;
            // The model adds delta only where the result stays above 0, so Grow(-1) must leave
            // sizes of 1 unchanged.
            sizes.Grow(delta);
            for (int& v : plain)
                if (v + delta > 0) v += delta;
            break;
        }
        case 5:
            // Only one step in six marks anything, because each mask removes about a fifth of the
            // sizes.
            if (pick(6) == 0) {
                std::vector<std::uint8_t> gone(plain.size());
                for (auto& g : gone) g = pick(5) == 0;
                sizes.EraseMarked(gone);
                for (std::size_t i = gone.size(); i-- > 0;)
                    if (gone[i]) plain.erase(plain.begin() + std::ptrdiff_t(i));
            }
            break;
        case 6:
            if (n > 1) {
                const int a = pick(n), b = pick(n);
                sizes.Swap(size_t(a), size_t(b));
                std::swap(plain[size_t(a)], plain[size_t(b)]);
            }
            break;
        case 7:
            // The count changes by -100 to +99 and never goes below 0.
            sizes.resize(size_t(std::max(0, n + pick(200) - 100)), size);
            plain.resize(sizes.size(), size);
            break;
        default:
            if (n > 1) {
                // Replacements reach up to 5000 sizes and stay inside the count.
                const int at = pick(n - 1), count = 1 + pick(std::min(n - at, 5000));
                std::vector<int> values(static_cast<std::size_t>(count));
                // A third of the values repeat this step's size, so equal neighbours appear and
                // merge.
                for (int& v : values) v = pick(3) ? 1 + pick(13) : size;
                sizes.Replace(size_t(at), values);
                std::copy(values.begin(), values.end(), plain.begin() + at);
            }
        }
        check(step);
        // An ASSERT in check returns only from the lambda, so the loop has to stop here.
        if (HasFatalFailure()) return;
        // Equal neighbours are one run, across blocks too.
        std::size_t runs = 0;
        for (std::size_t i = 0; i < plain.size(); ++i) runs += i == 0 || plain[i] != plain[i - 1];
        ASSERT_EQ(sizes.RunCount(), runs) << "step " << step;
        // The same sizes are built a second way, through an empty Replace, a resize with zeros and
        // a full Replace, and must compare equal to sizes.
        TAxisSizes copy;
        copy.Replace(0, {});
        copy.resize(plain.size(), 0);
        copy.Replace(0, plain);
        ASSERT_TRUE(copy == sizes) << "step " << step;
    }
}

// Thousands of rows, each fitted to a height of its own (more runs than
// one block holds): a node folded and unfolded, rows hidden one by one, a
// zoom notch in and out and rows moved keep every row's own height, and the
// rows are painted and hit where those heights put them.
TEST(GridAxis, RowsOfTheirOwnHeightsThroughFoldsZoomsAndMoves) {
    TExtStringGrid grid;
    grid.resize(400, 300);
    grid.SetColCount(2);
    // Neighbouring heights always differ, so the rows hold three times kMaxRuns runs.
    constexpr int kRows = 3 * int(TAxisSizes::kMaxRuns);
    grid.SetRowCount(kRows);
    // rows models the display order that every check compares against.
    std::vector<std::pair<std::string, int>> rows;  // text and height of each display row
    for (int r = 0; r < kRows; ++r) {
        rows.emplace_back("r" + std::to_string(r), 18 + r * 7 % 13);
        grid.SetCells(1, r, rows.back().first);
        grid.SetRowHeights(r, rows.back().second);
    }
    const auto check = [&](const char* when) {
        SCOPED_TRACE(when);
        ASSERT_EQ(grid.RowCount(), int(rows.size()));
        for (int r = 0; r < grid.RowCount(); ++r) {
            ASSERT_EQ(grid.Cells(1, r), rows[size_t(r)].first) << "row " << r;
            ASSERT_EQ(grid.RowHeights(r), rows[size_t(r)].second) << "row " << r;
        }
        // The tops tried are near the start, in the middle and near the end, and the test reads
        // TopRow back in case the grid moved it.
        for (const int top : {1, 15, grid.RowCount() / 2, grid.RowCount() - 20}) {
            grid.SetTopRow(top);
            // Each following row must start where the previous row's own height ends.
            int y = grid.CellRect(1, grid.TopRow()).Top;
            for (int r = grid.TopRow(); r < grid.TopRow() + 5; ++r) {
                const TRect rect = grid.CellRect(1, r);
                EXPECT_EQ(rect.Top, y) << "row " << r;
                // The first and last pixel lines of a row must both hit that row.
                EXPECT_EQ(grid.MouseCoord(rect.Left + 2, rect.Top).Y, r);
                EXPECT_EQ(grid.MouseCoord(rect.Left + 2, rect.Bottom - 1).Y, r);
                y += rows[size_t(r)].second;
            }
        }
    };
    check("fitted");
    // A node over the ten rows below it.
    TCellGraphic* node = grid.CreateCellGraphic(0, 100);
    node->CellType = ctNode;
    node->CellIndex = 11;
    grid.ContractNode(100);
    // The folded rows are kept so the model can put them back at the same place.
    const auto folded = std::vector(rows.begin() + 101, rows.begin() + 111);
    rows.erase(rows.begin() + 101, rows.begin() + 111);
    check("folded");
    grid.ExpandNode(100);
    rows.insert(rows.begin() + 101, folded.begin(), folded.end());
    check("unfolded");
    // Every other row from row 11 on hidden, one by one, and all shown again.
    const auto all = rows;
    for (int k = 0; k < 300; ++k) {
        // HideRows gets 11+2k while the model erases index 11+k. After k rows are hidden, index
        // 11+k holds the row that began at 11+2k; for example, k=1 hides row 13, which now sits at
        // index 12.
        grid.HideRows(11 + 2 * k, 11 + 2 * k);
        rows.erase(rows.begin() + 11 + k);
    }
    check("hidden one by one");
    grid.UnhideAllRows();
    rows = all;
    check("shown again");
    // A zoom notch towards the user makes every row a pixel higher.
    const auto wheel = [&](int delta) {
        // Control plus wheel is the zoom gesture.
        const QPointF at(50, 50);
        QWheelEvent event(at, at, QPoint(), QPoint(0, delta), Qt::NoButton, Qt::ControlModifier, Qt::NoScrollPhase,
                          false);
        QApplication::sendEvent(&grid, &event);
    };
    grid.WheelScrollLines = 1;  // a notch is one step
    // A delta of -120 must give zoom step 1.
    wheel(-120);
    ASSERT_EQ(grid.ZoomStep(), 1);
    for (auto& row : rows) ++row.second;
    check("zoomed in");
    // The opposite notch must restore every row's height.
    wheel(120);
    for (auto& row : rows) --row.second;
    check("zoomed back");
    // Rows moved down and up, near and far.
    for (const auto& [from, to] : {std::pair{10, 20}, {20, 10}, {5, kRows - 3}, {kRows - 100, 2}}) {
        // Each move is modelled as a removal followed by an insertion at to, reaching from near
        // pairs to the far end.
        grid.MoveRow(from, to);
        const auto moved = rows[size_t(from)];
        rows.erase(rows.begin() + from);
        rows.insert(rows.begin() + to, moved);
    }
    check("moved");
}

// Forty million rows of one height are one run; hit tests and the far edge
// are arithmetic on it.
TEST(GridAxis, ManyRowsOfOneHeightAreOneRun) {
    TGridAxis axis;
    // The single 50 splits one run into three: the rows before it, the row itself and the rows
    // after it.
    axis.Sizes.resize(40'000'000, 24);
    axis.Sizes[1000] = 50;
    EXPECT_EQ(axis.Sizes.RunCount(), 3u);
    // The far edge is 40 million times 24, plus 26 extra for the row of 50.
    EXPECT_EQ(axis.Pos(axis.Count()), 40'000'000 * 24 + 26);
    // Row 1000 starts at 24000 and is 50 high, so 24049 is its last pixel and 24050 is the first
    // pixel of row 1001.
    EXPECT_EQ(axis.IndexAt(1000 * 24 + 49, 0, axis.Count()), 1000);
    EXPECT_EQ(axis.IndexAt(1000 * 24 + 50, 0, axis.Count()), 1001);
    // The last ten rows of 24 fill 240 exactly.
    EXPECT_EQ(axis.MaxFirst(0, 240), 40'000'000 - 10);
}

// A row taller than the area stays the top row when it gets the focus.
TEST(GridAxis, FocusOnACellLargerThanTheAreaShowsItsStart) {
    TExtStringGrid grid;
    grid.resize(200, 120);
    // With no scroll bars, the area is the whole 200 by 120 widget.
    grid.SetScrollBars(ssNone);
    grid.SetColCount(6);
    grid.SetRowCount(8);
    // Both the row and the column are larger than that area.
    grid.SetRowHeights(5, 500);
    grid.SetColWidths(4, 900);
    grid.FocusCell(4, 5, true);
    // The cell's start is shown, not its end.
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
    // Row 0 is fixed and is left out of the sort.
    grid.SetFixedRows(1);
    const char* texts[] = {"", "d", "b", "e", "a", "c"};
    for (int r = 1; r < 6; ++r) {
        grid.SetCells(0, r, texts[r]);
        grid.SetRowHeights(r, 20 + r);  // d 21, b 22, e 23, a 24, c 25
    }
    // heightOf finds a row by its text and gives -1 when no row has it.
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
        // Tops start below the fixed row.
        int top = grid.RowHeights(0);
        for (int r = 1; r < grid.RowCount(); ++r) {
            EXPECT_EQ(grid.CellRect(0, r).Top, top) << "row " << r;
            top += grid.RowHeights(r);
        }
    };
    // Sorting column 0 ascending puts "a" first.
    grid.SortSettings.Column = 0;
    grid.SortByColumn();
    ASSERT_EQ(grid.Cells(0, 1), "a");
    expectOwnHeights("sorted");
    grid.SortSettings.Direction = sdDescending;
    grid.SortByColumn();
    ASSERT_EQ(grid.Cells(0, 1), "e");
    expectOwnHeights("sorted descending");
    // "e", the top row after the descending sort, moves to row 4.
    grid.MoveRow(1, 4);
    ASSERT_EQ(grid.Cells(0, 4), "e");
    expectOwnHeights("moved");
    // The inserted rows take the default height, and removing them must restore the heights of the
    // others.
    grid.InsertRows(2, 2);
    EXPECT_EQ(grid.RowHeights(2), grid.DefaultRowHeight());
    grid.RemoveRows(2, 2);
    expectOwnHeights("rows inserted and removed");
    grid.SetDefaultRowHeight(30);
    // Every row gets the new default height, the fixed row and rows with their own heights
    // included.
    for (int r = 0; r < grid.RowCount(); ++r) EXPECT_EQ(grid.RowHeights(r), 30);
}

}  // namespace
