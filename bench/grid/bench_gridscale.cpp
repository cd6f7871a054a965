// What scrolling, sorting and folding cost as a grid grows, each figure
// beside its floor from the same run, as min / median / max:
//   scroll  one row scrolled (the grid's TopRow moved on by one, which
//           invalidates the grid as a scroll bar does) and the grid painted,
//           at 10k, 100k, 1M and 4M rows of 8 columns; floor: the grid of
//           10k rows (target: 1M within 2x of it); once with a node row.
//   sort    SortByColumn of 100k and 1M rows x 8 columns by a text column
//           and by a number column (processor time); floor: std::stable_sort
//           of the same keys in plain vectors, the texts compared as texts,
//           the numbers parsed first and compared as numbers (target:
//           within 2x of the floor).
//           The same with a check box graphic in every row (target: 1M
//           within 13x of 100k, beside the plain rows' growth).
//   fold    rows 11 to 20 hidden and shown again (HideRows, UnhideRows),
//           plain, with one cell graphic in the grid's last row, with one
//           row mark near the end and with a cell mark on every 10th row,
//           and a node over them contracted and expanded, alone and with
//           every other node of the grid (one per 10 rows) folded, at 10k,
//           100k, 1M and 4M rows of 8 columns (processor time); floor: the
//           grid of 10k rows (target: 4M within 2x of it), the sizes
//           interleaved round by round.
//           Nested: a node whose group holds ten folded nodes (one such
//           group every 101 rows of the grid) folded and unfolded for the
//           first time; its inner nodes are folded again, untimed, before
//           each run (unfolding brings their rows back too).
//   zoom    one Ctrl+wheel notch towards the user and one back (the font
//           step and every column's width and row's height one step larger
//           and back), at 10k, 100k, 1M and 4M rows of 8 columns (processor
//           time); floor: the grid of 10k rows (target: 4M within 2x of it).
//   heights the same work on rows of varying heights (every row fitted to
//           a height of its own, as auto-sized rows are) beside rows of one
//           height, at 10k and 4M rows of 8 columns (processor time): rows
//           11-20 hidden and shown, a zoom notch in and out, 2,000 rows
//           hidden one by one (every other row from row 11; shown again
//           untimed), and a row moved ten rows down and back (MoveRow).
//           Target: 4M rows of varying heights within 2x of 10k of them.
//   moves   MoveRow of a far row and back (row 2 to the last row, then
//           back), at 10k and 4M rows of 8 columns, plain and with a merged
//           range over the rows between (column 1, rows 10 to the tenth
//           row from the end, whole after every move); and a row moved
//           across such a range at 40k rows (row 5 to the fifth row from the
//           end and back) beside the same move without the range (processor
//           time); floor: the plain grid of 10k rows (target: 4M within 20x
//           of it, with or without the range).
//   bench_gridscale [scroll] [sort] [fold] [zoom] [heights] [moves]  (all without arguments)
#include "bench/BenchTiming.h"
#include "grid/ExtStringGrid.h"

#include <QApplication>
#include <QImage>
#include <QWheelEvent>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <numeric>
#include <random>
#include <string>
#include <vector>

using namespace cb::grid;
using cbbench::CpuSeconds;
using cbbench::Seconds;

namespace {

struct TSpread {
    double Min, Median, Max;
};

TSpread Spread(std::vector<double> runs) {
    std::sort(runs.begin(), runs.end());
    return {runs.front(), runs[runs.size() / 2], runs.back()};
}

void PrintLoad() {
    double load[3] = {0, 0, 0};
    if (getloadavg(load, 3) == 3) std::printf("load average %.2f %.2f %.2f\n", load[0], load[1], load[2]);
}

// ---------------------------------------------------------------------------
// Scrolling

// A grid of rows x 8 columns shown at 800 x 600, every row with text; one
// row scrolled and painted, 25 times from the middle of the grid.
TSpread ScrollRuns(int rows, bool node) {
    TExtStringGrid grid;
    grid.BeginUpdate();
    grid.SetColCount(8);
    grid.SetRowCount(rows);
    grid.SetFixedRows(1);
    for (int r = 0; r < rows; ++r) grid.SetRawCellText(1, r, "row " + std::to_string(r));
    // The node heads the whole grid: every row shown is in its group.
    if (node) {
        grid.CreateCellGraphic(0, 1)->CellType = ctNode;
        grid.CellNode.SetShowTree(true);
    }
    grid.EndUpdate();
    grid.resize(800, 600);
    grid.SetTopRow(rows / 2);
    (void)grid.RenderToImage();
    std::vector<double> runs;
    for (int i = 0; i < 25; ++i)
        runs.push_back(Seconds([&] {
                           grid.SetTopRow(grid.TopRow() + 1);
                           (void)grid.RenderToImage();
                       }) *
                       1e3);
    return Spread(runs);
}

void ScrollFigures() {
    PrintLoad();
    for (bool node : {false, true}) {
        TSpread floor{};
        for (int rows : {10000, 100000, 1000000, 4000000}) {
            const TSpread s = ScrollRuns(rows, node);
            if (rows == 10000) floor = s;
            std::printf("one row scrolled and painted, %7d rows%s: min %.3f / median %.3f / max %.3f ms; %.2f x "
                        "the 10k grid's median %.3f ms (target for 1M: <= 2)\n",
                        rows, node ? " with a node row" : "", s.Min, s.Median, s.Max, s.Median / floor.Median,
                        floor.Median);
        }
    }
}

// ---------------------------------------------------------------------------
// Sorting

struct TGraphicSort {
    int Rows;
    double Plain, Graphic;  // medians
};
std::vector<TGraphicSort> GraphicSorts;

std::string TextCell(std::mt19937& rng) {
    std::string s;
    for (int i = 0; i < 8; ++i) s += char('a' + rng() % 26);
    return s;
}

std::string NumberCell(std::mt19937& rng) {
    char b[32];
    std::snprintf(b, sizeof b, "%.2f", double(rng() % 10000000) / 100);
    return b;
}

void SortFigures() {
    constexpr int kCols = 8, kRuns = 5;
    for (int rows : {100000, 1000000}) {
        std::mt19937 rng(11);
        // Columns 0, 2, 4, 6 hold numbers, the others texts.
        std::vector<std::vector<std::string>> data(static_cast<size_t>(kCols),
                                                   std::vector<std::string>(static_cast<size_t>(rows)));
        for (int r = 0; r < rows; ++r)
            for (int c = 0; c < kCols; ++c) data[size_t(c)][size_t(r)] = c % 2 ? TextCell(rng) : NumberCell(rng);
        const auto filled = [&](bool graphics) {
            auto grid = std::make_unique<TExtStringGrid>();
            grid->BeginUpdate();
            grid->SetColCount(kCols);
            grid->SetRowCount(rows + 1);
            for (int r = 0; r < rows; ++r)
                for (int c = 0; c < kCols; ++c) grid->SetRawCellText(c, r + 1, data[size_t(c)][size_t(r)]);
            if (graphics)
                for (int r = 1; r <= rows; ++r) grid->CreateCellGraphic(7, r)->CellType = ctCheckBox;
            grid->EndUpdate();
            return grid;
        };
        for (int col : {1, 2}) {
            const bool number = col % 2 == 0;
            const std::vector<std::string>& keys = data[size_t(col)];
            std::vector<double> ours, floor;
            for (int run = 0; run < kRuns; ++run) {
                auto grid = filled(false);
                grid->SortSettings.Column = col;
                grid->SortSettings.Direction = sdAscending;
                ours.push_back(CpuSeconds([&] { grid->SortByColumn(); }));
                grid.reset();
                std::vector<int> order(static_cast<size_t>(rows));
                std::iota(order.begin(), order.end(), 0);
                floor.push_back(CpuSeconds([&] {
                    if (number) {
                        std::vector<double> values(keys.size());
                        for (size_t i = 0; i < keys.size(); ++i) values[i] = std::strtod(keys[i].c_str(), nullptr);
                        std::stable_sort(order.begin(), order.end(),
                                         [&](int a, int b) { return values[size_t(a)] < values[size_t(b)]; });
                    } else {
                        std::stable_sort(order.begin(), order.end(),
                                         [&](int a, int b) { return keys[size_t(a)] < keys[size_t(b)]; });
                    }
                }));
            }
            const TSpread o = Spread(ours), f = Spread(floor);
            std::printf("sort %7d rows x 8 columns by a %s column: min %.3f / median %.3f / max %.3f s; "
                        "std::stable_sort of the same %s: min %.3f / median %.3f / max %.3f s; ratio %.2f (target "
                        "<= 2) [processor time, %d runs]\n",
                        rows, number ? "number" : "text", o.Min, o.Median, o.Max, number ? "numbers, parsed" : "texts",
                        f.Min, f.Median, f.Max, o.Median / f.Median, kRuns);
            if (number) continue;
            // The same rows, every one with a check box graphic, beside them.
            std::vector<double> plain, graphic;
            for (int run = 0; run < kRuns; ++run)
                for (bool g : {false, true}) {
                    auto grid = filled(g);
                    grid->SortSettings.Column = col;
                    (g ? graphic : plain).push_back(CpuSeconds([&] { grid->SortByColumn(); }));
                }
            const TSpread p = Spread(plain), gr = Spread(graphic);
            GraphicSorts.push_back({rows, p.Median, gr.Median});
            std::printf(
                "sort %7d rows x 8 columns by a text column, a check box in every row: min %.3f / median %.3f / "
                "max %.3f s; plain rows min %.3f / median %.3f / max %.3f s [processor time, %d runs]\n",
                rows, gr.Min, gr.Median, gr.Max, p.Min, p.Median, p.Max, kRuns);
        }
    }
    if (GraphicSorts.size() == 2)
        std::printf("growth from 100k to 1M rows: with a check box in every row %.1f x (target <= 13), plain rows "
                    "%.1f x\n",
                    GraphicSorts[1].Graphic / GraphicSorts[0].Graphic, GraphicSorts[1].Plain / GraphicSorts[0].Plain);
    PrintLoad();
}

// ---------------------------------------------------------------------------
// Hiding and folding

enum TFold {
    fHide,
    fHideWithGraphic,
    fHideWithMark,
    fHideWithCellMarks,
    fNode,
    fNodeAmongFolded,
    fNested
};

// Nested groups: every 101 rows from row 10 an outer node over ten inner
// nodes, each inner node over the 9 rows below it.
constexpr int kNestedEvery = 101;

// Folds the inner nodes of the nested group at real row outer (untimed
// preparation: unfolding the outer node brings their rows back, the inner
// nodes still marked folded, so each is unfolded first).
void FoldInner(TExtStringGrid& grid, int outer) {
    for (int r = outer + 1; r < outer + kNestedEvery; r += 10) {
        grid.ExpandNode(r);
        grid.ContractNode(r);
    }
}

// A grid of rows x 8 columns, every row with text, placed at 800 x 600.
std::unique_ptr<TExtStringGrid> FoldGrid(int rows, TFold fold) {
    auto grid = std::make_unique<TExtStringGrid>();
    grid->BeginUpdate();
    grid->SetColCount(8);
    grid->SetRowCount(rows);
    for (int r = 0; r < rows; ++r) grid->SetRawCellText(1, r, "row " + std::to_string(r));
    if (fold == fHideWithGraphic) grid->CreateCellGraphic(2, rows - 1)->CellType = ctCheckBox;
    if (fold == fHideWithMark) grid->SetRowSelected(rows - 5, true);
    if (fold == fHideWithCellMarks)
        for (int r = 0; r < rows; r += 10) grid->SetCellSelected(3, r, true);
    if (fold == fNodeAmongFolded) {
        // A node every 10 rows from row 10 on, each over the 9 rows below it.
        for (int r = 10; r + 9 < rows; r += 10) {
            TCellGraphic* node = grid->CreateCellGraphic(0, r);
            node->CellType = ctNode;
            node->CellIndex = 10;
        }
    }
    if (fold == fNested) {
        // The outer node spans itself and its ten inner node rows while they
        // are folded (a span counts the rows shown).
        for (int r = 10; r + kNestedEvery <= rows; r += kNestedEvery) {
            TCellGraphic* outer = grid->CreateCellGraphic(0, r);
            outer->CellType = ctNode;
            outer->CellIndex = 11;
            for (int i = r + 1; i < r + kNestedEvery; i += 10) {
                TCellGraphic* inner = grid->CreateCellGraphic(0, i);
                inner->CellType = ctNode;
                inner->CellIndex = 10;
            }
        }
    }
    if (fold == fNode) {
        // A node at row 10 whose group is rows 11 to 20, and one below it.
        TCellGraphic* node = grid->CreateCellGraphic(0, 10);
        node->CellType = ctNode;
        node->CellIndex = 11;
        grid->CreateCellGraphic(0, 21)->CellType = ctNode;
    }
    grid->EndUpdate();
    grid->resize(800, 600);
    // Every other node but the first folded (real rows: display rows move).
    if (fold == fNodeAmongFolded)
        for (int r = 30; r + 9 < rows; r += 20) grid->ContractNode(r);
    // Every inner node folded: 90 of every 101 rows out of view.
    if (fold == fNested)
        for (int r = 10; r + kNestedEvery <= rows; r += kNestedEvery) FoldInner(*grid, r);
    return grid;
}

// Folds rows 11 to 20 once and checks that ten rows went and came back,
// so that the figures time the work they name.
void CheckFold(TExtStringGrid& grid, TFold fold) {
    const int rows = grid.RowCount();
    const bool node = fold == fNode || fold == fNodeAmongFolded || fold == fNested;
    if (node)
        grid.ContractNode(10);
    else
        grid.HideRows(11, 20);
    const int folded = grid.RowCount();
    if (node)
        grid.ExpandNode(10);
    else
        grid.UnhideRows(11, 20);
    // Unfolding a nested group shows its inner rows too: fold them again.
    const int back = grid.RowCount();
    if (fold == fNested) FoldInner(grid, 10);
    if (folded != rows - (fold == fNodeAmongFolded ? 9 : 10) || back != rows + (fold == fNested ? 90 : 0) ||
        grid.RowCount() != rows) {
        std::fprintf(stderr, "fold: %d rows became %d and %d\n", rows, folded, grid.RowCount());
        std::exit(1);
    }
}

// One fold and unfold of rows 11 to 20, in milliseconds of processor time
// (on a machine other programs share, the figure of the work itself).
double FoldOnce(TExtStringGrid& grid, TFold fold) {
    if (fold == fNested) {
        const double ms = CpuSeconds([&] {
                              grid.ContractNode(10);
                              grid.ExpandNode(10);
                          }) *
                          1e3;
        FoldInner(grid, 10);
        return ms;
    }
    return CpuSeconds([&] {
               if (fold == fNode || fold == fNodeAmongFolded) {
                   grid.ContractNode(10);
                   grid.ExpandNode(10);
               } else {
                   grid.HideRows(11, 20);
                   grid.UnhideRows(11, 20);
               }
           }) *
           1e3;
}

void FoldFigures() {
    PrintLoad();
    constexpr int kSizes[] = {10000, 100000, 1000000, 4000000};
    constexpr int kRounds = 5, kPerRound = 5;
    const char* const names[] = {"rows 11-20 hidden and shown",
                                 "rows 11-20 hidden and shown, one cell graphic",
                                 "rows 11-20 hidden and shown, one row mark near the end",
                                 "rows 11-20 hidden and shown, a cell mark on every 10th row",
                                 "a node of 10 rows contracted and expanded",
                                 "a node contracted and expanded, every other node folded",
                                 "a node holding ten folded nodes folded and unfolded the first time"};
    for (TFold fold : {fHide, fHideWithGraphic, fHideWithMark, fHideWithCellMarks, fNode, fNodeAmongFolded, fNested}) {
        std::vector<std::unique_ptr<TExtStringGrid>> grids;
        for (int rows : kSizes) {
            grids.push_back(FoldGrid(rows, fold));
            CheckFold(*grids.back(), fold);
        }
        // Round by round each size in turn, so that a busy moment of the
        // machine falls on all of them.
        std::vector<std::vector<double>> runs(std::size(kSizes));
        for (int round = 0; round < kRounds; ++round)
            for (size_t i = 0; i < grids.size(); ++i)
                for (int k = 0; k < kPerRound; ++k) runs[i].push_back(FoldOnce(*grids[i], fold));
        const TSpread floor = Spread(runs[0]);
        for (size_t i = 0; i < grids.size(); ++i) {
            const TSpread s = Spread(runs[i]);
            std::printf("%s, %7d rows: min %.4f / median %.4f / max %.4f ms; %.2f x the 10k grid's median %.4f ms "
                        "(target for 4M: <= 2)\n",
                        names[fold], kSizes[i], s.Min, s.Median, s.Max, s.Median / floor.Median, floor.Median);
        }
    }
    PrintLoad();
}

// ---------------------------------------------------------------------------
// Zoom

// One notch of the wheel with Ctrl held (delta 120 away from the user,
// -120 towards), as the window system delivers it.
void CtrlWheel(TExtStringGrid& grid, int delta) {
    const QPointF at(100, 100);
    QWheelEvent wheel(at, at, QPoint(), QPoint(0, delta), Qt::NoButton, Qt::ControlModifier, Qt::NoScrollPhase, false);
    QApplication::sendEvent(&grid, &wheel);
}

void ZoomFigures() {
    PrintLoad();
    constexpr int kSizes[] = {10000, 100000, 1000000, 4000000};
    constexpr int kRounds = 5, kPerRound = 5;
    std::vector<std::unique_ptr<TExtStringGrid>> grids;
    for (int rows : kSizes) {
        auto grid = std::make_unique<TExtStringGrid>();
        grid->BeginUpdate();
        grid->SetColCount(8);
        grid->SetRowCount(rows);
        for (int r = 0; r < rows; ++r) grid->SetRawCellText(1, r, "row " + std::to_string(r));
        // A few rows of their own height, as a fitted header row and a
        // taller row or two are.
        grid->SetRowHeights(0, 30);
        grid->SetRowHeights(rows / 2, 40);
        grid->EndUpdate();
        grid->resize(800, 600);
        grid->WheelScrollLines = 1;
        // Checked once: a notch makes every row one pixel higher.
        const int before = grid->RowHeights(rows - 1);
        CtrlWheel(*grid, -120);
        if (grid->ZoomStep() != 1 || grid->RowHeights(rows - 1) != before + 1 || grid->RowHeights(0) != 31) {
            std::fprintf(stderr, "zoom: step %d, heights %d and %d\n", grid->ZoomStep(), grid->RowHeights(rows - 1),
                         grid->RowHeights(0));
            std::exit(1);
        }
        CtrlWheel(*grid, 120);
        grids.push_back(std::move(grid));
    }
    std::vector<std::vector<double>> runs(std::size(kSizes));
    for (int round = 0; round < kRounds; ++round)
        for (size_t i = 0; i < grids.size(); ++i)
            for (int k = 0; k < kPerRound; ++k)
                runs[i].push_back(CpuSeconds([&] {
                                      CtrlWheel(*grids[i], -120);
                                      CtrlWheel(*grids[i], 120);
                                  }) *
                                  1e3);
    const TSpread floor = Spread(runs[0]);
    for (size_t i = 0; i < grids.size(); ++i) {
        const TSpread s = Spread(runs[i]);
        std::printf("a zoom notch in and out, %7d rows: min %.4f / median %.4f / max %.4f ms; %.2f x the 10k grid's "
                    "median %.4f ms (target for 4M: <= 2)\n",
                    kSizes[i], s.Min, s.Median, s.Max, s.Median / floor.Median, floor.Median);
    }
    PrintLoad();
}

// ---------------------------------------------------------------------------
// Rows of varying heights

// The grid's row heights, written in one piece as a fitting of every row
// writes them.
class THeightsGrid : public TExtStringGrid {
public:
    void SetVaryingHeights() {
        std::vector<int> heights(static_cast<size_t>(RowCount()));
        for (size_t r = 0; r < heights.size(); ++r) heights[r] = 18 + int(r * 7 % 13);
        RowHeightStore().Replace(0, heights);
        SetRowHeights(0, 30);
    }
};

std::unique_ptr<THeightsGrid> HeightsGrid(int rows, bool varying) {
    auto grid = std::make_unique<THeightsGrid>();
    grid->BeginUpdate();
    grid->SetColCount(8);
    grid->SetRowCount(rows);
    for (int r = 0; r < rows; ++r) grid->SetRawCellText(1, r, "row " + std::to_string(r));
    if (varying)
        grid->SetVaryingHeights();
    else
        grid->SetRowHeights(0, 30);
    grid->EndUpdate();
    grid->resize(800, 600);
    grid->WheelScrollLines = 1;
    return grid;
}

enum THeightsWork {
    hwFold,
    hwZoom,
    hwHides,
    hwMove
};

// One run of the work, in milliseconds of processor time; what it changed
// is put back untimed.
double HeightsOnce(THeightsGrid& grid, THeightsWork work) {
    switch (work) {
    case hwFold:
        return CpuSeconds([&] {
                   grid.HideRows(11, 20);
                   grid.UnhideRows(11, 20);
               }) *
               1e3;
    case hwZoom:
        return CpuSeconds([&] {
                   CtrlWheel(grid, -120);
                   CtrlWheel(grid, 120);
               }) *
               1e3;
    case hwHides: {
        // Real rows 11, 13, ... 4009: each hide takes one display row.
        const double ms = CpuSeconds([&] {
                              for (int k = 0; k < 2000; ++k) grid.HideRows(11 + 2 * k, 11 + 2 * k);
                          }) *
                          1e3;
        grid.UnhideAllRows();
        return ms;
    }
    case hwMove:
        return CpuSeconds([&] {
                   grid.MoveRow(10, 20);
                   grid.MoveRow(20, 10);
               }) *
               1e3;
    }
    return 0;
}

void HeightsFigures() {
    PrintLoad();
    constexpr int kSizes[] = {10000, 4000000};
    const char* const names[] = {"rows 11-20 hidden and shown", "a zoom notch in and out",
                                 "2,000 rows hidden one by one", "a row moved 10 rows down and back"};
    std::vector<std::unique_ptr<THeightsGrid>> grids;  // 10k one height, 10k varying, 4M one, 4M varying
    for (int rows : kSizes)
        for (bool varying : {false, true}) grids.push_back(HeightsGrid(rows, varying));
    for (THeightsWork work : {hwFold, hwZoom, hwHides, hwMove}) {
        const int rounds = work == hwHides ? 2 : 5, perRound = work == hwHides ? 1 : 5;
        std::vector<std::vector<double>> runs(grids.size());
        for (int round = 0; round < rounds; ++round)
            for (size_t i = 0; i < grids.size(); ++i)
                for (int k = 0; k < perRound; ++k) runs[i].push_back(HeightsOnce(*grids[i], work));
        const TSpread floor = Spread(runs[1]);
        for (size_t i = 0; i < grids.size(); ++i) {
            const TSpread s = Spread(runs[i]);
            std::printf("%s, %7d rows of %s: min %.4f / median %.4f / max %.4f ms; %.2f x the 10k varying "
                        "grid's median %.4f ms (target for 4M varying: <= 2)\n",
                        names[work], kSizes[i / 2], i % 2 ? "varying heights" : "one height", s.Min, s.Median, s.Max,
                        s.Median / floor.Median, floor.Median);
        }
    }
    // The rows are where they were: the heights follow their rows.
    for (size_t i = 0; i < grids.size(); ++i)
        if (grids[i]->RowHeights(15) != (i % 2 ? 18 + 15 * 7 % 13 : grids[i]->DefaultRowHeight()) ||
            grids[i]->RawCellView(1, 15) != "row 15") {
            std::fprintf(stderr, "heights: row 15 of grid %zu holds height %d\n", i, grids[i]->RowHeights(15));
            std::exit(1);
        }
    PrintLoad();
}

// ---------------------------------------------------------------------------
// Moves

std::unique_ptr<TExtStringGrid> MovesGrid(int rows, bool merged) {
    auto grid = std::make_unique<TExtStringGrid>();
    grid->BeginUpdate();
    grid->SetColCount(8);
    grid->SetRowCount(rows);
    for (int r = 0; r < rows; ++r) grid->SetRawCellText(2, r, "row " + std::to_string(r));
    if (merged) grid->MergeCellRange(1, 10, 1, rows - 20);
    grid->EndUpdate();
    grid->resize(800, 600);
    return grid;
}

void MovesFigures() {
    PrintLoad();
    struct TRun {
        const char* Name;
        int Rows;
        bool Merged;
        int From, To;
    };
    const TRun kRuns[] = {
        {"far row and back, plain", 10000, false, 2, 10000 - 1},
        {"far row and back, plain", 4000000, false, 2, 4000000 - 1},
        {"far row and back, merged range between", 10000, true, 2, 10000 - 1},
        {"far row and back, merged range between", 4000000, true, 2, 4000000 - 1},
        {"across a tall range and back, plain", 40000, false, 5, 40000 - 5},
        {"across a tall range and back, merged", 40000, true, 5, 40000 - 5},
    };
    std::vector<std::unique_ptr<TExtStringGrid>> grids;
    for (const TRun& run : kRuns) grids.push_back(MovesGrid(run.Rows, run.Merged));
    std::vector<std::vector<double>> runs(grids.size());
    // The sizes interleaved round by round.
    for (int round = 0; round < 5; ++round)
        for (size_t i = 0; i < grids.size(); ++i)
            for (int k = 0; k < 3; ++k)
                runs[i].push_back(CpuSeconds([&] {
                                      grids[i]->MoveRow(kRuns[i].From, kRuns[i].To);
                                      grids[i]->MoveRow(kRuns[i].To, kRuns[i].From);
                                  }) *
                                  1e3);
    const TSpread floor = Spread(runs[0]);
    for (size_t i = 0; i < grids.size(); ++i) {
        const TSpread s = Spread(runs[i]);
        std::printf("moves: %s, %7d rows: min %.4f / median %.4f / max %.4f ms; %.2f x the plain 10k grid's "
                    "median %.4f ms (target for 4M: <= 20)\n",
                    kRuns[i].Name, kRuns[i].Rows, s.Min, s.Median, s.Max, s.Median / floor.Median, floor.Median);
        // The rows are back where they were and the range is whole.
        TExtStringGrid& g = *grids[i];
        if (g.RawCellView(2, 5) != "row 5" ||
            g.RawCellView(2, kRuns[i].Rows - 1) != "row " + std::to_string(kRuns[i].Rows - 1) ||
            (kRuns[i].Merged && g.GetMergedSpan(1, 10).Y != kRuns[i].Rows - 21)) {
            std::fprintf(stderr, "moves: grid %zu is not as it was\n", i);
            std::exit(1);
        }
    }
    PrintLoad();
}

}  // namespace

int main(int argc, char** argv) {
    if (!std::getenv("QT_QPA_PLATFORM")) setenv("QT_QPA_PLATFORM", "offscreen", 1);
    QApplication app(argc, argv);
    auto wanted = [&](const char* part) { return cbbench::Wanted(argc, argv, part); };
    if (wanted("scroll")) ScrollFigures();
    if (wanted("sort")) SortFigures();
    if (wanted("fold")) FoldFigures();
    if (wanted("zoom")) ZoomFigures();
    if (wanted("heights")) HeightsFigures();
    if (wanted("moves")) MovesFigures();
    return 0;
}
