#pragma once
// A plain model of the grid, and a run of random operations that applies
// each operation to a grid and to the model and compares the two after
// every step. GridModelTest.cpp runs it with fixed seeds; the fuzz target
// fuzz/fuzz_gridmodel.cpp draws the operations from the fuzzer's bytes.
//
// The model is a table of cells (text, whether the cell has a property
// object, its graphic, its control, its mark) for every row in its real
// order, hidden rows too, each row with its mark; the marked columns; the
// merged ranges as a column span and the real rows they cover; the rows
// out of view; the fixed rows, columns and footer rows; the filter's
// state; the sort's column, direction and index list. What it says is how
// the grid behaves:
// - A cell of a merged range reads and writes the range's base cell (its
//   top-left one). Merging over cells of other ranges splits those first;
//   a merge is held to the grid's cells.
// - Row operations act on the rows shown. A hidden row stays before the
//   shown row it was above; rows appended (inserted at the end, a larger
//   row count) come after every row, hidden ones too.
// - A range over more than one row is split when one of its rows leaves
//   the view and when a row comes back between its rows; a range within
//   one row goes and comes back with its row. Rows inserted inside a range
//   join it; removed rows leave it.
// - Rows change places in one way (MoveRow, ExchangeRows, every sort): a
//   range a moving cell belongs to stays whole when all its cells move and
//   land one under the other in their order, else it is split. Sorts move
//   the normal rows (between the fixed and the footer rows); with
//   SingleColumn only the sort column's cells move, with NormalCellsOnly
//   and fixed columns column 0 stays.
// - Column operations (insert, remove, move, a smaller column count) act on
//   every row, hidden ones too; a range loses the columns that go and
//   gains the columns inserted inside it; a move that would tear a range
//   is refused.
// - Row heights go with their rows wherever rows go (hidden and back,
//   moved, sorted), but for a sort of one column's cells; new rows have
//   the default height.
// - The current cell stands in the grid and the selection holds it, inside
//   the grid, but while no normal row is left (then the selection is put
//   aside, the current cell just past the last cell).
// - Marks follow their rows, columns and cells: moves take them along,
//   removed and hidden rows and removed columns lose theirs, and sorts
//   take them along only with DisjunctRowSelect and MoveRowOnSort (never
//   with SingleColumn).
// - A cell's control stands on its cell's merged range while any cell of
//   the range is in view (CellRect), else it has no size; a control no
//   cell holds has none.
// - Clearing, cutting and pasting a block split the ranges that reach into
//   it, then write their cells; a paste grows the grid first.
// - A filter hides the normal rows that fail it; when none is left an
//   empty row stands in for them above the footer rows, and it goes again
//   with the filter unless something was written into it.
// - An open editor's text is written into its cell before an operation
//   that moves or hides cells, else after the operation.
#include "grid/ExtStringGrid.h"
#include "grid/GridAccess.h"
#include "grid/data/CellStream.h"
#include "grid/data/GridClipboard.h"
#include "grid/rows/HiddenRowRecords.h"
#include "grid/selection/GridSelection.h"

#include <QApplication>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPointer>
#include <QWidget>

#include <algorithm>
#include <cstdint>
#include <functional>
#include <memory>
#include <numeric>
#include <random>
#include <set>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

namespace cb::grid::model {

// Where the run's choices come from.
class TChoices {
public:
    virtual ~TChoices() = default;
    // A number in [0, n), n >= 1.
    virtual int Next(int n) = 0;
    // No more choices: the run ends.
    virtual bool Done() const { return false; }
};

class TRandomChoices : public TChoices {
public:
    explicit TRandomChoices(unsigned seed) : FRng(seed) {}
    int Next(int n) override { return n <= 1 ? 0 : int(FRng() % unsigned(n)); }

private:
    std::mt19937 FRng;
};

// A fuzzer's bytes, one or two a choice.
class TByteChoices : public TChoices {
public:
    TByteChoices(const std::uint8_t* data, std::size_t size) : FData(data), FSize(size) {}
    int Next(int n) override {
        if (n <= 1) return 0;
        unsigned v = Byte();
        if (n > 256) v = v << 8 | Byte();
        return int(v % unsigned(n));
    }
    bool Done() const override { return FPos >= FSize; }

private:
    unsigned Byte() { return FPos < FSize ? FData[FPos++] : 0; }
    const std::uint8_t* FData;
    std::size_t FSize;
    std::size_t FPos = 0;
};

struct TGraphicModel {
    TCellType Kind = ctEmpty;  // ctEmpty: none
    int Span = 0;              // CellIndex
    bool Flag = false;         // CellBoolean: contracted, checked
    bool operator==(const TGraphicModel&) const = default;
};

struct TCellModel {
    std::string Text;
    bool Props = false;
    TGraphicModel Graphic;
    int Control = -1;     // the run's control the cell holds (-1: none)
    bool Marked = false;  // a disjunct cell mark
};

// The cell's property object goes, with its graphic and control.
inline void DropProps(TCellModel& cell) {
    cell.Props = false;
    cell.Graphic = {};
    cell.Control = -1;
}
// Text and property object go; the mark stays.
inline void EmptyCell(TCellModel& cell) {
    cell.Text.clear();
    DropProps(cell);
}

struct TRowModel {
    std::vector<TCellModel> Cells;
    bool Hidden = false;
    bool Marked = false;
    int Height = -1;  // -1: the grid's default
};

// How rows change places (TBaseGrid::ReorderRows): the cells of columns
// FirstCol .. LastCol move (all when LastCol is -1); marks follow or stay.
struct TRowMoveModel {
    int FirstCol = 0;
    int LastCol = -1;
    bool MarksFollow = true;
};

struct TRangeModel {
    int Left = 0, Right = 0;
    std::vector<int> Rows;  // real rows, ascending
};

// The grid as the model sees it.
class TGridModel {
public:
    int Cols = 1;
    std::vector<TRowModel> Rows;
    std::vector<TRangeModel> Ranges;
    std::vector<char> ColMarks = std::vector<char>(1, 0);
    int FixedRows = 0, FixedCols = 0, Footers = 0;
    bool FilterOn = false;
    bool Placeholder = false;
    int FilterFixed = 0;

    std::vector<int> Shown() const {
        std::vector<int> shown;
        for (int r = 0; r < int(Rows.size()); ++r)
            if (!Rows[size_t(r)].Hidden) shown.push_back(r);
        return shown;
    }
    int ShownCount() const { return int(Shown().size()); }
    // The real row of a display row; the row count gives the end.
    int Real(int display) const {
        const std::vector<int> shown = Shown();
        return display < int(shown.size()) ? shown[size_t(display)] : int(Rows.size());
    }
    int Display(int real) const {
        int d = 0;
        for (int r = 0; r < real; ++r)
            if (!Rows[size_t(r)].Hidden) ++d;
        return d;
    }
    TCellModel& Cell(int col, int real) { return Rows[size_t(real)].Cells[size_t(col)]; }
    const TCellModel& Cell(int col, int real) const { return Rows[size_t(real)].Cells[size_t(col)]; }
    int RangeAt(int col, int real) const {
        for (int i = 0; i < int(Ranges.size()); ++i) {
            const TRangeModel& g = Ranges[size_t(i)];
            if (col >= g.Left && col <= g.Right && std::find(g.Rows.begin(), g.Rows.end(), real) != g.Rows.end())
                return i;
        }
        return -1;
    }
    // The base cell (column, real row).
    std::pair<int, int> Base(int col, int real) const {
        const int i = RangeAt(col, real);
        if (i < 0) return {col, real};
        return {Ranges[size_t(i)].Left, Ranges[size_t(i)].Rows.front()};
    }
    const std::string& Displayed(int col, int real) const {
        const auto [c, r] = Base(col, real);
        return Cell(c, r).Text;
    }
    void Write(int col, int real, const std::string& text) {
        const auto [c, r] = Base(col, real);
        Cell(c, r).Text = text;
    }

    // A range dissolved: every cell of it keeps its text and has properties.
    void SplitRange(int i) {
        const TRangeModel g = Ranges[size_t(i)];
        Ranges.erase(Ranges.begin() + i);
        for (int r : g.Rows)
            for (int c = g.Left; c <= g.Right; ++c) Cell(c, r).Props = true;
    }
    void SplitWhere(const std::function<bool(const TRangeModel&)>& test) {
        for (int i = int(Ranges.size()) - 1; i >= 0; --i)
            if (test(Ranges[size_t(i)])) SplitRange(i);
    }
    // The ranges reaching into a block of display rows and columns.
    void SplitInto(int c1, int d1, int c2, int d2) {
        const std::vector<int> shown = Shown();
        std::set<int> rows;
        for (int d = std::max(d1, 0); d <= d2 && d < int(shown.size()); ++d) rows.insert(shown[size_t(d)]);
        SplitWhere([&](const TRangeModel& g) {
            if (g.Right < c1 || g.Left > c2) return false;
            return std::any_of(g.Rows.begin(), g.Rows.end(), [&](int r) { return rows.count(r) > 0; });
        });
    }
    // Makes a range of cells (props for each); one cell is no range.
    void AddRange(int left, int right, std::vector<int> rows) {
        for (int r : rows)
            for (int c = left; c <= right; ++c) Cell(c, r).Props = true;
        if (rows.size() * size_t(right - left + 1) > 1) Ranges.push_back({left, right, std::move(rows)});
    }
    void Merge(int col, int display, int cols, int rows) {
        const std::vector<int> shown = Shown();
        cols = std::min(cols, Cols - col);
        rows = std::min(rows, int(shown.size()) - display);
        if (cols < 1 || rows < 1) return;
        std::vector<int> real(shown.begin() + display, shown.begin() + display + rows);
        SplitInto(col, display, col + cols - 1, display + rows - 1);
        AddRange(col, col + cols - 1, std::move(real));
    }

    // Rows renumbered (map[old]: new, -1: gone); ranges lose the rows that
    // went, and one that keeps a single cell is a plain cell.
    void RemapRows(const std::vector<int>& map) {
        for (int i = int(Ranges.size()) - 1; i >= 0; --i) {
            TRangeModel& g = Ranges[size_t(i)];
            std::vector<int> kept;
            for (int r : g.Rows)
                if (map[size_t(r)] >= 0) kept.push_back(map[size_t(r)]);
            g.Rows = kept;
            if (g.Rows.empty() || (g.Rows.size() == 1 && g.Left == g.Right)) Ranges.erase(Ranges.begin() + i);
        }
    }
    void RemapCols(const std::vector<int>& map) {
        for (int i = int(Ranges.size()) - 1; i >= 0; --i) {
            TRangeModel& g = Ranges[size_t(i)];
            int lo = -1, hi = -1;
            for (int c = g.Left; c <= g.Right; ++c)
                if (map[size_t(c)] >= 0) {
                    if (lo < 0) lo = map[size_t(c)];
                    hi = map[size_t(c)];
                }
            g.Left = lo;
            g.Right = hi;
            if (lo < 0 || (g.Rows.size() == 1 && lo == hi)) Ranges.erase(Ranges.begin() + i);
        }
    }

    void Clamp() {
        FixedRows = std::max(std::min(FixedRows, ShownCount() - 1), 0);
        FixedCols = std::max(std::min(FixedCols, Cols - 1), 0);
    }

    // --- rows --------------------------------------------------------------------
    void InsertRows(int display, int count) {
        const int at = Real(display);
        std::vector<int> map(Rows.size());
        for (int r = 0; r < int(Rows.size()); ++r) map[size_t(r)] = r < at ? r : r + count;
        // A range the new rows land inside (below its first row) takes them.
        std::vector<int> grows;
        for (int i = 0; i < int(Ranges.size()); ++i) {
            const auto& rows = Ranges[size_t(i)].Rows;
            if (std::find(rows.begin() + 1, rows.end(), at) != rows.end()) grows.push_back(i);
        }
        RemapRows(map);
        TRowModel empty;
        empty.Cells.resize(size_t(Cols));
        Rows.insert(Rows.begin() + at, size_t(count), empty);
        for (int i : grows) {
            TRangeModel& g = Ranges[size_t(i)];
            for (int k = 0; k < count; ++k) g.Rows.push_back(at + k);
            std::sort(g.Rows.begin(), g.Rows.end());
            for (int r : g.Rows)
                for (int c = g.Left; c <= g.Right; ++c) Cell(c, r).Props = true;
        }
    }
    // Removes display rows; with keepOne the last of them stays, emptied.
    void RemoveRows(int display, int count, bool keepOne) {
        const std::vector<int> shown = Shown();
        std::set<int> touched(shown.begin() + display, shown.begin() + display + count);
        std::set<int> gone = touched;
        if (keepOne) gone.erase(shown[size_t(display + count - 1)]);
        // The ranges they touch are made again over the rows left.
        std::vector<int> remade;
        for (int i = 0; i < int(Ranges.size()); ++i)
            for (int r : Ranges[size_t(i)].Rows)
                if (touched.count(r)) {
                    remade.push_back(i);
                    break;
                }
        for (int r : touched)
            for (TCellModel& cell : Rows[size_t(r)].Cells) {
                DropProps(cell);
                if (keepOne && !gone.count(r)) cell.Text.clear();
            }
        // The row left of a grid emptied is unmarked, as a new row is.
        if (keepOne)
            for (int r : touched) {
                Rows[size_t(r)].Marked = false;
                for (TCellModel& cell : Rows[size_t(r)].Cells) cell.Marked = false;
            }
        std::vector<int> map(Rows.size());
        int next = 0;
        for (int r = 0; r < int(Rows.size()); ++r) map[size_t(r)] = gone.count(r) ? -1 : next++;
        std::vector<bool> isRemade(Ranges.size(), false);
        for (int i : remade) isRemade[size_t(i)] = true;
        // Ranges that are left keep their index in the list when remapped.
        std::vector<TRangeModel> before = Ranges;
        Ranges.clear();
        std::vector<TRangeModel> again;
        for (size_t i = 0; i < before.size(); ++i) (isRemade[i] ? again : Ranges).push_back(before[i]);
        RemapRows(map);
        std::vector<TRowModel> rows;
        for (int r = 0; r < int(Rows.size()); ++r)
            if (map[size_t(r)] >= 0) rows.push_back(std::move(Rows[size_t(r)]));
        Rows = std::move(rows);
        // Removing every row leaves one empty row, in no range.
        if (keepOne) return;
        for (TRangeModel& g : again) {
            std::vector<int> kept;
            for (int r : g.Rows)
                if (map[size_t(r)] >= 0) kept.push_back(map[size_t(r)]);
            if (!kept.empty()) AddRange(g.Left, g.Right, kept);
        }
    }
    void AppendRows(int count) {
        TRowModel empty;
        empty.Cells.resize(size_t(Cols));
        Rows.insert(Rows.end(), size_t(count), empty);
    }
    void SetRowCount(int count) {
        count = std::max(count, 1);
        const int shown = ShownCount();
        if (count < shown)
            RemoveRows(count, shown - count, false);
        else if (count > shown)
            AppendRows(count - shown);
    }

    // --- columns -----------------------------------------------------------------
    void InsertCols(int col, int count) {
        std::vector<int> map(static_cast<size_t>(Cols));
        for (int c = 0; c < Cols; ++c) map[size_t(c)] = c < col ? c : c + count;
        std::vector<int> grows;
        for (int i = 0; i < int(Ranges.size()); ++i)
            if (Ranges[size_t(i)].Left < col && col <= Ranges[size_t(i)].Right) grows.push_back(i);
        RemapCols(map);
        for (TRowModel& row : Rows) row.Cells.insert(row.Cells.begin() + col, size_t(count), TCellModel{});
        ColMarks.insert(ColMarks.begin() + col, size_t(count), 0);
        Cols += count;
        // The remapping took the range's right edge along already.
        for (int i : grows) {
            TRangeModel& g = Ranges[size_t(i)];
            for (int r : g.Rows)
                for (int c = col; c < col + count; ++c) Cell(c, r).Props = true;
        }
    }
    // Removes columns in every row; with keepOne the last of them stays,
    // emptied.
    void RemoveCols(int col, int count, bool keepOne) {
        const int gone = keepOne ? count - 1 : count;
        for (TRowModel& row : Rows)
            for (int c = col; c < col + count; ++c) {
                TCellModel& cell = row.Cells[size_t(c)];
                cell = {};
            }
        std::vector<int> map(static_cast<size_t>(Cols));
        for (int c = 0; c < Cols; ++c) map[size_t(c)] = c < col ? c : c < col + gone ? -1 : c - gone;
        RemapCols(map);
        // Removing every column leaves one empty column, in no range.
        if (keepOne) Ranges.clear();
        for (TRowModel& row : Rows) row.Cells.erase(row.Cells.begin() + col, row.Cells.begin() + col + gone);
        ColMarks.erase(ColMarks.begin() + col, ColMarks.begin() + col + gone);
        if (keepOne) ColMarks.assign(1, 0);
        Cols -= gone;
        // A range that lost columns is made again over those left.
        for (const TRangeModel& g : Ranges)
            for (int r : g.Rows)
                for (int c = g.Left; c <= g.Right; ++c) Cell(c, r).Props = true;
    }
    void SetColCount(int count) {
        if (count < Cols) {
            RemoveCols(count, Cols - count, false);
        } else if (count > Cols) {
            for (TRowModel& row : Rows) row.Cells.resize(size_t(count));
            ColMarks.resize(size_t(count), 0);
            Cols = count;
        }
    }
    bool MoveColumn(int from, int to) {
        const int lo = std::min(from, to), hi = std::max(from, to);
        for (const TRangeModel& g : Ranges)
            if (g.Right > g.Left && g.Right >= lo && g.Left <= hi) return false;
        std::vector<int> map(static_cast<size_t>(Cols));
        for (int c = 0; c < Cols; ++c) {
            int m = c;
            if (c == from)
                m = to;
            else if (from < c && c <= to)
                m = c - 1;
            else if (to <= c && c < from)
                m = c + 1;
            map[size_t(c)] = m;
        }
        RemapCols(map);
        for (TRowModel& row : Rows) {
            std::vector<TCellModel> cells(row.Cells.size());
            for (int c = 0; c < Cols; ++c) cells[size_t(map[size_t(c)])] = std::move(row.Cells[size_t(c)]);
            row.Cells = std::move(cells);
        }
        std::vector<char> marks(ColMarks.size());
        for (int c = 0; c < Cols; ++c) marks[size_t(map[size_t(c)])] = ColMarks[size_t(c)];
        ColMarks = std::move(marks);
        return true;
    }

    // --- permutations of the shown rows --------------------------------------
    // The shown rows of display first .. first + order.size() - 1 take the
    // order given (order[i]: the display row that goes to first + i), as
    // TBaseGrid::ReorderRows moves them.
    void PermuteShown(int first, const std::vector<int>& order, const TRowMoveModel& how = {}) {
        const std::vector<int> shown = Shown();
        const int lo = how.FirstCol, hi = how.LastCol < 0 ? Cols - 1 : how.LastCol;
        if (lo > hi) return;
        const bool whole = lo == 0 && hi == Cols - 1;
        // New display row of each shown row.
        std::vector<int> place(shown.size());
        std::iota(place.begin(), place.end(), 0);
        for (size_t i = 0; i < order.size(); ++i) place[size_t(order[i])] = first + int(i);
        std::vector<int> display(Rows.size(), -1);
        for (size_t d = 0; d < shown.size(); ++d) display[size_t(shown[d])] = int(d);
        const auto moves = [&](int real) {
            const int d = display[size_t(real)];
            return d >= 0 && place[size_t(d)] != d;
        };
        const auto within = [&](const TRangeModel& g) { return g.Left >= lo && g.Right <= hi; };
        // A range a moving cell belongs to stays whole when all of it moves
        // and its rows land one under the other in their order.
        SplitWhere([&](const TRangeModel& g) {
            if (g.Right < lo || g.Left > hi) return false;
            if (!std::any_of(g.Rows.begin(), g.Rows.end(), moves)) return false;
            if (!within(g)) return true;
            for (size_t k = 0; k < g.Rows.size(); ++k) {
                const int d = display[size_t(g.Rows[k])];
                if (d < 0 || place[size_t(d)] != place[size_t(display[size_t(g.Rows[0])])] + int(k)) return true;
            }
            return false;
        });
        // Marks that stay keep their places: remembered before the move.
        std::vector<TRowModel> before;
        for (int r : shown) before.push_back(Rows[size_t(r)]);
        std::vector<int> map(Rows.size());
        std::iota(map.begin(), map.end(), 0);
        for (size_t d = 0; d < shown.size(); ++d) {
            const int to = shown[size_t(place[d])];
            map[size_t(shown[d])] = to;
            TRowModel& target = Rows[size_t(to)];
            const TRowModel& source = before[d];
            // Heights go with rows that move from their first columns on,
            // not with one column's cells (a grid of one column too).
            const int height = how.LastCol < 0 ? source.Height : target.Height;
            if (whole) {
                target = source;
            } else {
                // The other columns' cells stay, marks and all.
                for (int c = lo; c <= hi; ++c) target.Cells[size_t(c)] = source.Cells[size_t(c)];
                target.Marked = source.Marked;
            }
            target.Height = height;
        }
        if (!how.MarksFollow)
            for (size_t d = 0; d < shown.size(); ++d) {
                TRowModel& row = Rows[size_t(shown[d])];
                row.Marked = before[d].Marked;
                for (int c = 0; c < Cols; ++c) row.Cells[size_t(c)].Marked = before[d].Cells[size_t(c)].Marked;
            }
        // The ranges that moved take their rows' new places.
        for (TRangeModel& g : Ranges)
            if (whole || within(g))
                for (int& r : g.Rows) r = map[size_t(r)];
    }

    // --- hidden rows ---------------------------------------------------------------
    // Takes shown rows (real, ascending) out of view; a grid keeps one row
    // in view (the last asked for stays when all would go).
    void Hide(std::vector<int> rows) {
        rows.erase(std::remove_if(rows.begin(), rows.end(), [&](int r) { return Rows[size_t(r)].Hidden; }), rows.end());
        const int shown = ShownCount();
        if (int(rows.size()) > shown - 1) rows.resize(size_t(std::max(shown - 1, 0)));
        if (rows.empty()) return;
        std::set<int> going(rows.begin(), rows.end());
        SplitWhere([&](const TRangeModel& g) {
            return g.Rows.size() > 1 &&
                   std::any_of(g.Rows.begin(), g.Rows.end(), [&](int r) { return going.count(r) > 0; });
        });
        // Rows out of view lose their marks.
        for (int r : rows) {
            TRowModel& row = Rows[size_t(r)];
            row.Hidden = true;
            row.Marked = false;
            for (TCellModel& cell : row.Cells) cell.Marked = false;
        }
        Clamp();
    }
    void HideReal(int first, int last) {
        if (first < 0 || first >= int(Rows.size()) || Rows[size_t(first)].Hidden) return;
        std::vector<int> rows;
        for (int r = first; r <= last && r < int(Rows.size()); ++r) rows.push_back(r);
        Hide(rows);
    }
    // Brings hidden rows of real first .. last back; nothing unless first
    // is hidden.
    void Unhide(int first, int last) {
        if (first < 0 || first >= int(Rows.size()) || !Rows[size_t(first)].Hidden) return;
        std::vector<int> back;
        for (int r = first; r <= last && r < int(Rows.size()); ++r)
            if (Rows[size_t(r)].Hidden) back.push_back(r);
        SplitWhere([&](const TRangeModel& g) {
            return g.Rows.size() > 1 && std::any_of(back.begin(), back.end(),
                                                    [&](int r) { return r > g.Rows.front() && r < g.Rows.back(); });
        });
        for (int r : back) Rows[size_t(r)].Hidden = false;
    }
    void UnhideAll() {
        const int n = int(Rows.size());
        for (int r = 0; r < n; ++r)
            if (Rows[size_t(r)].Hidden) {
                Unhide(r, n - 1);
                break;
            }
    }

    // --- nodes ---------------------------------------------------------------------
    bool IsNode(int real) const { return Cell(0, real).Graphic.Kind == ctNode; }
    int NodeCount() const {
        int n = 0;
        for (int r : Shown())
            if (IsNode(r)) ++n;
        return n;
    }
    int NextNode(int display, int end) const {
        for (int d = display + 1; d < end; ++d)
            if (IsNode(Real(d))) return d;
        return end;
    }
    void Contract(int real) {
        if (real < 0 || real >= int(Rows.size()) || Rows[size_t(real)].Hidden) return;
        TGraphicModel& g = Cell(0, real).Graphic;
        if (g.Kind != ctNode || g.Flag) return;
        g.Flag = true;
        // The footer rows stay in view.
        const int b = Display(real), end = ShownCount() - Footers;
        const int e = g.Span > 0 ? std::min(b + g.Span, end) : NextNode(b, end);
        if (e <= b + 1) return;
        // The shown rows of its group, whatever is hidden among them already.
        HideReal(Real(b + 1), Real(e) - 1);
    }
    void Expand(int real) {
        if (real < 0 || real >= int(Rows.size()) || Rows[size_t(real)].Hidden) return;
        TGraphicModel& g = Cell(0, real).Graphic;
        if (g.Kind != ctNode || !g.Flag) return;
        g.Flag = false;
        const int b = Display(real);
        const int e = g.Span != 0 ? b + 1 : NextNode(b, ShownCount());
        Unhide(Real(b) + 1, Real(e) - 1);
    }

    // --- clearing ------------------------------------------------------------------
    void ClearCells(int c1, int d1, int c2, int d2) {
        SplitInto(c1, d1, c2, d2);
        const std::vector<int> shown = Shown();
        for (int d = d1; d <= d2 && d < int(shown.size()); ++d)
            for (int c = c1; c <= c2 && c < Cols; ++c) EmptyCell(Cell(c, shown[size_t(d)]));
    }
    void ClearAll() {
        Ranges.clear();
        for (TRowModel& row : Rows)
            for (TCellModel& cell : row.Cells) EmptyCell(cell);
    }
};

// One cell of a copied block.
struct TBlockCell {
    int Col, Row;  // in the block
    std::string Text;
    bool Props;
    bool HasGraphic;
    TGraphicModel Graphic;
};

struct TBlockModel {
    int Cols = 0, Rows = 0;
    bool Full = false;
    std::vector<TBlockCell> Cells;
    std::vector<std::pair<std::pair<int, int>, std::pair<int, int>>> Merges;  // (col, row), (cols, rows)
};

// What the filter's conditions say of a text (the few forms the run uses).
inline bool ConditionHolds(const std::string& condition, const std::string& text) {
    if (condition == "*") return true;
    if (!condition.empty() && condition[0] == '!') return text != condition.substr(1);
    if (!condition.empty() && condition.back() == '*')
        return text.rfind(condition.substr(0, condition.size() - 1), 0) == 0;
    return text == condition;
}

// The run: a grid, its model and the choices.
class TGridModelRun {
public:
    // With editors the grid is shown, and an editor is now and then opened
    // and typed into before an operation.
    TGridModelRun(TChoices& choices, bool editors) : C(choices), FEditors(editors) {
        G = std::make_unique<TExtStringGrid>();
        TExtStringGrid& g = *G;
        M.Cols = 1 + C.Next(6);
        const int rows = 1 + C.Next(10);
        g.SetColCount(M.Cols);
        g.SetRowCount(rows);
        M.AppendRows(rows);
        M.ColMarks.assign(size_t(M.Cols), 0);
        // An error a part reports (a header click's sort) fails the run.
        g.OnDropError = [this](QObject*, const std::string& text) { Fail("the grid reported: " + text); };
        g.SetFixedCols(C.Next(2));
        g.SetFixedRows(C.Next(2));
        M.FixedCols = g.FixedCols() == 0 ? 0 : 1;
        M.FixedRows = g.FixedRows() == 0 ? 0 : 1;
        M.Clamp();
        g.SetOptions(g.Options() | goEditing);
        g.Navigation.AllowClipboardAlways = true;
        g.Navigation.AllowFmtClipboard = true;
        for (int c = 0; c < M.Cols; ++c)
            for (int r = 0; r < rows; ++r)
                if (C.Next(3)) {
                    const std::string t = Text();
                    g.SetCellText(c, r, t);
                    M.Cell(c, r).Text = t;
                }
        if (FEditors) {
            g.resize(700, 500);
            g.show();
            QApplication::setActiveWindow(&g);
            QCoreApplication::processEvents();
            g.setFocus();
        }
        Log("start " + std::to_string(M.Cols) + " x " + std::to_string(rows) + ", fixed " +
            std::to_string(M.FixedCols) + ", " + std::to_string(M.FixedRows));
    }

    TExtStringGrid& Grid() { return *G; }
    const TGridModel& Model() const { return M; }
    // The operations so far, one a line.
    const std::string& Trace() const { return FTrace; }
    // Empty while grid and model agree, else what differs.
    const std::string& Failure() const { return FFailure; }

    // One operation and the comparison after it; false once they differ.
    bool Step() {
        if (!FFailure.empty()) return false;
        const bool edit = FEditors && C.Next(5) == 0 && OpenEditor();
        // The editor edits the cell's base cell, where it was opened.
        const int editCol = FEditCol, editRow = FEditRow;
        ModelOp op = Operation();
        if (!FFailure.empty()) return false;
        if (edit) {
            // The grid says whether the operation ended the edit first.
            const bool closed = !G->EditorShown();
            if (closed) Commit(editCol, editRow);
            op();
            if (!closed) {
                G->HideControlEditor();
                Commit(editCol, editRow);
            }
        } else {
            op();
        }
        M.Clamp();
        return Compare();
    }

private:
    using ModelOp = std::function<void()>;

    std::string Text() {
        static const char* const texts[] = {"", "a", "b", "ab", "ba", "c", "bc"};
        return texts[C.Next(7)];
    }
    void Log(const std::string& line) { FTrace += line + "\n"; }
    void Fail(const std::string& what) {
        if (FFailure.empty()) FFailure = what;
    }
    static std::string Cell(int c, int r) { return "(" + std::to_string(c) + "," + std::to_string(r) + ")"; }

    // Runs a grid operation; an exception fails the run unless expected.
    bool Run(const std::function<void()>& action, bool mayThrow = false) {
        try {
            action();
            return true;
        } catch (const std::exception& e) {
            if (!mayThrow) Fail(std::string("the grid threw: ") + e.what());
            return false;
        }
    }

    // --- editors ---------------------------------------------------------------
    bool OpenEditor() {
        TExtStringGrid& g = *G;
        const int shown = M.ShownCount();
        if (M.Cols <= M.FixedCols || shown <= M.FixedRows) return false;
        const int c = M.FixedCols + C.Next(M.Cols - M.FixedCols);
        const int d = M.FixedRows + C.Next(shown - M.FixedRows);
        g.FocusCell(c, d, true);
        if (g.Col() != c || g.Row() != d) return false;
        g.ShowCellEditor();
        if (!g.EditorShown()) return false;
        FEditText = Text();
        if (FEditText.empty()) FEditText = "e";
        FEditStart = M.Displayed(c, M.Real(d));
        const auto [bc, br] = M.Base(c, M.Real(d));
        FEditCol = bc;
        FEditRow = M.Display(br);
        QWidget* editor = QApplication::focusWidget();
        if (!editor) return false;
        Key(editor, Qt::Key_A, Qt::ControlModifier, {});
        for (char ch : FEditText) Key(editor, Qt::Key_A + (ch - 'a'), {}, QString(QChar(ch)));
        Log("edit " + Cell(c, d) + " typing \"" + FEditText + "\"");
        return true;
    }
    // A key pressed and released on a widget (the typing of a person).
    static void Key(QWidget* widget, int key, Qt::KeyboardModifiers mods, const QString& text) {
        QKeyEvent press(QEvent::KeyPress, key, mods, text);
        QCoreApplication::sendEvent(widget, &press);
        QKeyEvent release(QEvent::KeyRelease, key, mods, text);
        QCoreApplication::sendEvent(widget, &release);
    }
    void Commit(int col, int display) {
        if (FEditText != FEditStart && display < M.ShownCount() && col < M.Cols)
            M.Write(col, M.Real(display), FEditText);
    }

    // --- the operations: each runs on the grid and gives the model's step --------
    ModelOp Operation() {
        TExtStringGrid& g = *G;
        const int shown = M.ShownCount();
        const int cols = M.Cols;
        switch (C.Next(34)) {
        case 0:
        case 1:
        case 2: {
            const int c = C.Next(cols), d = C.Next(shown);
            const std::string t = Text();
            Log("SetCellText" + Cell(c, d) + " \"" + t + "\"");
            Run([&] { g.SetCellText(c, d, t); });
            return [this, c, d, t] { M.Write(c, M.Real(d), t); };
        }
        case 3: {
            const int d = C.Next(shown + 1), n = 1 + C.Next(2);
            if (shown + n > 14) return [] {};
            Log("InsertRows(" + std::to_string(d) + ", " + std::to_string(n) + ")");
            Run([&] { g.InsertRows(d, n); });
            return [this, d, n] { M.InsertRows(d, n); };
        }
        case 4: {
            const int d = C.Next(shown), n = std::min(1 + C.Next(3), shown - d);
            Log("RemoveRows(" + std::to_string(d) + ", " + std::to_string(n) + ")");
            Run([&] { g.RemoveRows(d, n); });
            return [this, d, n, shown] { M.RemoveRows(d, n, n == shown); };
        }
        case 5: {
            const int c = C.Next(cols + 1), n = 1 + C.Next(2);
            if (cols + n > 8) return [] {};
            Log("InsertCols(" + std::to_string(c) + ", " + std::to_string(n) + ")");
            Run([&] { g.InsertCols(c, n); });
            return [this, c, n] { M.InsertCols(c, n); };
        }
        case 6: {
            const int c = C.Next(cols), n = std::min(1 + C.Next(2), cols - c);
            Log("RemoveCols(" + std::to_string(c) + ", " + std::to_string(n) + ")");
            Run([&] { g.RemoveCols(c, n); });
            return [this, c, n, cols] { M.RemoveCols(c, n, n == cols); };
        }
        case 7: {
            const int from = C.Next(cols), to = C.Next(cols);
            if (from == to) return [] {};
            Log("MoveColumn(" + std::to_string(from) + ", " + std::to_string(to) + ")");
            Run([&] { g.MoveColumn(from, to); });
            return [this, from, to] { M.MoveColumn(from, to); };
        }
        case 8: {
            const int from = C.Next(shown), to = C.Next(shown);
            if (from == to) return [] {};
            Log("MoveRow(" + std::to_string(from) + ", " + std::to_string(to) + ")");
            Run([&] { g.MoveRow(from, to); });
            return [this, from, to] {
                const int lo = std::min(from, to), hi = std::max(from, to);
                std::vector<int> order;
                for (int d = lo; d <= hi; ++d) order.push_back(d);
                if (from < to)
                    std::rotate(order.begin(), order.begin() + 1, order.end());
                else
                    std::rotate(order.rbegin(), order.rbegin() + 1, order.rend());
                M.PermuteShown(lo, order);
            };
        }
        case 9: {
            const int n = 1 + C.Next(13);
            Log("SetRowCount(" + std::to_string(n) + ")");
            Run([&] { g.SetRowCount(n); });
            return [this, n] { M.SetRowCount(n); };
        }
        case 10: {
            const int n = 1 + C.Next(7);
            Log("SetColCount(" + std::to_string(n) + ")");
            Run([&] { g.SetColCount(n); });
            return [this, n] { M.SetColCount(n); };
        }
        case 11: {
            const int total = int(M.Rows.size());
            const int first = C.Next(total), last = first + C.Next(3);
            Log("HideRows(" + std::to_string(first) + ", " + std::to_string(last) + ")");
            Run([&] { g.HideRows(first, last); });
            return [this, first, last] { M.HideReal(first, last); };
        }
        case 12: {
            const int total = int(M.Rows.size());
            const int first = C.Next(total), last = first + C.Next(4);
            Log("UnhideRows(" + std::to_string(first) + ", " + std::to_string(last) + ")");
            Run([&] { g.UnhideRows(first, last); });
            return [this, first, last] { M.Unhide(first, last); };
        }
        case 13: {
            Log("UnhideAllRows()");
            Run([&] { g.UnhideAllRows(); });
            return [this] { M.UnhideAll(); };
        }
        case 14: {
            const int c = C.Next(std::min(cols, 2)), d = C.Next(shown);
            Log("CreateCellGraphic" + Cell(c, d));
            Run([&] { g.CreateCellGraphic(c, d); });
            return [this, c, d] {
                TCellModel& cell = M.Cell(c, M.Real(d));
                cell.Props = true;
                cell.Graphic = {ctNone, 0, false};
            };
        }
        case 15: {
            // A cell of the first two columns that holds a graphic.
            std::vector<std::pair<int, int>> held;
            for (int d = 0; d < shown; ++d)
                for (int c = 0; c < std::min(cols, 2); ++c)
                    if (M.Cell(c, M.Real(d)).Graphic.Kind != ctEmpty) held.push_back({c, d});
            if (held.empty()) return [] {};
            const auto picked = held[size_t(C.Next(int(held.size())))];
            const int c = picked.first, d = picked.second;
            static const TCellType kinds[] = {ctNode, ctNode, ctCheckBox, ctNone};
            const TCellType kind = kinds[C.Next(4)];
            const int span = C.Next(4);
            const bool flag = C.Next(2);
            TCellGraphic* graphic = g.GetCellGraphic(c, d);
            if (!graphic) return [] {};
            Log("graphic" + Cell(c, d) + " kind " + std::to_string(int(kind)) + " span " + std::to_string(span) +
                (kind == ctCheckBox && flag ? " checked" : ""));
            graphic->CellType = kind;
            graphic->CellIndex = span;
            if (kind == ctCheckBox) graphic->CellBoolean = flag;
            return [this, c, d, kind, span, flag] {
                TGraphicModel& m = M.Cell(c, M.Real(d)).Graphic;
                m.Kind = kind;
                m.Span = span;
                if (kind == ctCheckBox) m.Flag = flag;
            };
        }
        case 16: {
            const int real = C.Next(int(M.Rows.size()));
            Log("ContractNode(" + std::to_string(real) + ")");
            Run([&] { g.ContractNode(real); });
            return [this, real] { M.Contract(real); };
        }
        case 17: {
            const int real = C.Next(int(M.Rows.size()));
            Log("ExpandNode(" + std::to_string(real) + ")");
            Run([&] { g.ExpandNode(real); });
            return [this, real] { M.Expand(real); };
        }
        case 18:
            return Filter();
        case 19:
        case 20: {
            const int c = C.Next(cols), d = C.Next(shown), w = 1 + C.Next(3), h = 1 + C.Next(3);
            Log("MergeCellRange(" + std::to_string(c) + ", " + std::to_string(d) + ", " + std::to_string(w) + ", " +
                std::to_string(h) + ")");
            Run([&] { g.MergeCellRange(c, d, w, h); });
            return [this, c, d, w, h] { M.Merge(c, d, w, h); };
        }
        case 21: {
            const int c = C.Next(cols), d = C.Next(shown);
            Log("SplitMergedRange" + Cell(c, d));
            Run([&] { g.SplitMergedRange(c, d); });
            return [this, c, d] {
                const int real = M.Real(d);
                const int i = M.RangeAt(c, real);
                if (i >= 0) M.SplitRange(i);
                M.Cell(c, real).Props = true;
            };
        }
        case 22:
            return PastePlain();
        case 23:
            return PasteCells();
        case 24: {
            const int c1 = C.Next(cols), d1 = C.Next(shown);
            const int c2 = std::min(c1 + C.Next(3), cols - 1), d2 = std::min(d1 + C.Next(3), shown - 1);
            const bool cut = C.Next(2);
            Log(std::string(cut ? "CutSelection" : "ClearRect") + Cell(c1, d1) + ".." + Cell(c2, d2));
            if (cut) {
                Run([&] {
                    g.SetSelection({c1, d1, c2, d2});
                    TGridClipboard(g).CutSelection();
                });
            } else {
                Run([&] { g.ClearRect(c1, d1, c2, d2); });
            }
            return [this, c1, d1, c2, d2] { M.ClearCells(c1, d1, c2, d2); };
        }
        case 25:
            return Sort();
        case 26:
            return HeaderSort();
        case 27:
            return Exchange();
        case 28:
        case 29:
            return Mark();
        case 30:
            return Control();
        case 31:
            return Fixed();
        case 32: {
            static const int heights[] = {12, 30, 44};
            const int d = C.Next(shown), h = heights[C.Next(3)];
            Log("SetRowHeights(" + std::to_string(d) + ", " + std::to_string(h) + ")");
            Run([&] { g.SetRowHeights(d, h); });
            return [this, d, h] { M.Rows[size_t(M.Real(d))].Height = h; };
        }
        default: {
            // Nothing but the comparison (the node count after a paint).
            Log("paint");
            (void)g.RenderToImage();
            return [] {};
        }
        }
    }

    ModelOp Filter() {
        TExtStringGrid& g = *G;
        if (g.FilterActive()) {
            Log("SetFilterActive(false)");
            Run([&] { g.SetFilterActive(false); });
            return [this] {
                TGridModel& m = M;
                if (!m.FilterOn) return;
                m.FilterOn = false;
                const int shown = m.ShownCount();
                // The empty row, the one normal row left, above the footer rows.
                const bool placeholder = m.Placeholder && shown == m.FixedRows + m.Footers + 1;
                const int row = placeholder ? m.Real(shown - m.Footers - 1) : -1;
                m.Placeholder = false;
                const int fixed = m.FixedRows;
                m.UnhideAll();
                // It goes unless something was written into it.
                if (placeholder && std::all_of(m.Rows[size_t(row)].Cells.begin(), m.Rows[size_t(row)].Cells.end(),
                                               [](const TCellModel& cell) { return cell.Text.empty() && !cell.Props; }))
                    m.RemoveRows(m.Display(row), 1, m.ShownCount() == 1);
                m.FixedRows = fixed;
                m.Clamp();
            };
        }
        g.Filter.Clear();
        std::vector<std::pair<int, std::string>> conditions;
        static const char* const forms[] = {"a", "b*", "!a", "*", "", "ab", "!b", "c*"};
        const int n = 1 + C.Next(2);
        for (int i = 0; i < n; ++i) {
            TFilterData& f = g.Filter.Add();
            f.Column = C.Next(M.Cols);
            f.Condition = forms[C.Next(8)];
            f.CaseSensitive = true;
            conditions.push_back({f.Column, f.Condition});
        }
        std::string line = "SetFilterActive(true)";
        for (const auto& [col, cond] : conditions) line += " col " + std::to_string(col) + " \"" + cond + "\"";
        Log(line);
        Run([&] { g.SetFilterActive(true); });
        return [this, conditions] {
            TGridModel& m = M;
            m.FilterOn = true;
            const int fixed = m.FixedRows, footers = m.Footers;
            const auto passes = [&](int real) {
                for (const auto& [col, cond] : conditions)
                    if (!ConditionHolds(cond, m.Displayed(col, real))) return false;
                return true;
            };
            std::vector<int> failing;
            const std::vector<int> shown = m.Shown();
            for (int d = fixed; d < int(shown.size()) - footers; ++d)
                if (!passes(shown[size_t(d)])) failing.push_back(shown[size_t(d)]);
            m.Hide(failing);
            int hidden = 0;
            for (const TRowModel& r : m.Rows) hidden += r.Hidden;
            const int now = m.ShownCount();
            const bool oneFailingLeft = now == 1 && fixed == 0 && footers == 0 && hidden > 0 && !passes(m.Real(0));
            m.Placeholder = now == footers + fixed || oneFailingLeft;
            if (m.Placeholder) {
                m.InsertRows(now - footers, 1);
                if (oneFailingLeft) m.Hide({m.Real(0)});
                m.FixedRows = fixed;
                m.Clamp();
            }
        };
    }

    ModelOp PastePlain() {
        TExtStringGrid& g = *G;
        const int c0 = C.Next(M.Cols), d0 = C.Next(M.ShownCount());
        std::vector<std::vector<std::string>> lines(size_t(1 + C.Next(3)));
        for (auto& line : lines) {
            line.resize(size_t(1 + C.Next(3)));
            for (auto& field : line) field = Text();
        }
        const bool endsWithBreak = C.Next(2);
        if (!endsWithBreak && lines.back().size() == 1 && lines.back()[0].empty()) lines.back()[0] = "c";
        std::string text;
        for (size_t i = 0; i < lines.size(); ++i) {
            for (size_t j = 0; j < lines[i].size(); ++j) text += (j ? "\t" : "") + lines[i][j];
            if (i + 1 < lines.size() || endsWithBreak) text += C.Next(2) ? "\r\n" : "\n";
        }
        int cols = 0, fields = 0;
        for (const auto& line : lines) {
            cols = std::max(cols, int(line.size()));
            fields += int(line.size());
        }
        const int rows = int(lines.size());
        if (c0 + cols > 8 || d0 + rows > 14) return [] {};
        std::string shown = text;
        for (char& ch : shown) ch = ch == '\t' ? '|' : ch == '\r' ? 'R' : ch == '\n' ? 'N' : ch;
        Log("PasteTabText" + Cell(c0, d0) + " \"" + shown + "\"");
        int count = 0;
        Run([&] { count = TGridClipboard(g).PasteTabText(c0, d0, text); });
        if (count != fields)
            Fail("PasteTabText counted " + std::to_string(count) + " cells of " + std::to_string(fields));
        return [this, c0, d0, lines, endsWithBreak, cols, rows] {
            TGridModel& m = M;
            if (c0 + cols > m.Cols) m.SetColCount(c0 + cols);
            if (d0 + rows > m.ShownCount()) m.SetRowCount(d0 + rows);
            m.SplitInto(c0, d0, c0 + cols - 1, d0 + rows - 1);
            for (size_t i = 0; i < lines.size(); ++i)
                for (size_t j = 0; j < lines[i].size(); ++j) {
                    const bool last = i + 1 == lines.size() && j + 1 == lines[i].size();
                    if (last && !endsWithBreak && lines[i][j].empty()) continue;
                    m.Write(c0 + int(j), m.Real(d0 + int(i)), lines[i][j]);
                }
        };
    }

    // The grid's own format: a block copied and pasted elsewhere.
    ModelOp PasteCells() {
        TExtStringGrid& g = *G;
        const int shown = M.ShownCount();
        const int c1 = C.Next(M.Cols), d1 = C.Next(shown);
        const bool whole = C.Next(8) == 0;
        const int c2 = whole ? M.Cols - 1 : std::min(c1 + C.Next(3), M.Cols - 1);
        const int d2 = whole ? shown - 1 : std::min(d1 + C.Next(3), shown - 1);
        const TGridRect source = whole ? TGridRect{0, 0, c2, d2} : TGridRect{c1, d1, c2, d2};
        const int c0 = C.Next(M.Cols), d0 = C.Next(shown);
        const int w = source.Right - source.Left + 1, h = source.Bottom - source.Top + 1;
        if (c0 + w > 8 || d0 + h > 14) return [] {};
        Log("copy " + Cell(source.Left, source.Top) + ".." + Cell(source.Right, source.Bottom) +
            ", ReadCellStream at " + Cell(c0, d0));
        Run([&] {
            const std::string data = WriteCellStream(g, source, 1);
            ReadCellStream(g, c0, d0, data, true, true);
        });
        // The copy reads the cells as they stand, an open editor's text not
        // yet written.
        const TBlockModel block = Block(source, w, h);
        return [this, block, c0, d0] {
            TGridModel& m = M;
            const int atCol = block.Full ? 0 : c0, atRow = block.Full ? 0 : d0;
            if (block.Full) {
                m.ClearAll();
            } else {
                if (atCol + block.Cols > m.Cols) m.SetColCount(atCol + block.Cols);
                if (atRow + block.Rows > m.ShownCount()) m.SetRowCount(atRow + block.Rows);
                m.SplitInto(atCol, atRow, atCol + block.Cols - 1, atRow + block.Rows - 1);
            }
            for (const TBlockCell& b : block.Cells) {
                TCellModel& cell = m.Cell(atCol + b.Col, m.Real(atRow + b.Row));
                cell.Text = b.Text;
                if (b.Props) cell.Props = true;
                if (b.HasGraphic) cell.Graphic = b.Graphic;
            }
            for (const auto& [at, size] : block.Merges)
                m.Merge(atCol + at.first, atRow + at.second, size.first, size.second);
        };
    }

    // A block of cells as the model holds it (before a paste).
    TBlockModel Block(const TGridRect& source, int w, int h) const {
        TBlockModel block;
        block.Cols = w;
        block.Rows = h;
        block.Full = w == M.Cols && h == M.ShownCount();
        const std::vector<int> real = M.Shown();
        for (int c = source.Left; c <= source.Right; ++c)
            for (int d = source.Top; d <= source.Bottom; ++d) {
                const TCellModel& cell = M.Cell(c, real[size_t(d)]);
                if (cell.Text.empty() && !cell.Props) continue;
                block.Cells.push_back({c - source.Left, d - source.Top, cell.Text, cell.Props,
                                       cell.Props && cell.Graphic.Kind != ctEmpty, cell.Graphic});
            }
        for (const TRangeModel& r : M.Ranges) {
            if (r.Left < source.Left || r.Right > source.Right || M.Rows[size_t(r.Rows.front())].Hidden) continue;
            const int top = M.Display(r.Rows.front()), bottom = M.Display(r.Rows.back());
            if (top < source.Top || bottom > source.Bottom) continue;
            block.Merges.push_back(
                {{r.Left - source.Left, top - source.Top}, {r.Right - r.Left + 1, bottom - top + 1}});
        }
        return block;
    }

    // --- sorting and rows changing places ------------------------------------------
    // The sort settings a sort, a header click or an exchange runs with
    // (set on the grid before each).
    struct TSortModel {
        int Column = 0;
        bool Descending = false;
        std::vector<std::pair<int, bool>> Index;  // column, descending
        bool Full = true, IgnoreBlanks = false, BlankLast = false, AutoFormat = true;
        bool SingleColumn = false, NormalCellsOnly = false;
        // DisjunctRowSelect and MoveRowOnSort: the marks follow the rows.
        bool MarksFollow = false;
    };
    TSortModel RandomSort() {
        TSortModel s;
        s.Column = C.Next(M.Cols);
        s.Descending = C.Next(2);
        s.Full = C.Next(4) != 0;
        s.IgnoreBlanks = C.Next(3) == 0;
        s.BlankLast = C.Next(2);
        s.AutoFormat = C.Next(4) != 0;
        s.SingleColumn = C.Next(5) == 0;
        s.NormalCellsOnly = C.Next(4) == 0;
        s.MarksFollow = C.Next(2);
        return s;
    }
    static std::string Describe(const TSortModel& s) {
        std::string d = " col " + std::to_string(s.Column) + (s.Descending ? " down" : " up");
        if (!s.Full) d += " partial";
        if (s.IgnoreBlanks) d += s.BlankLast ? " blanks-last" : " blanks-first";
        if (!s.AutoFormat) d += " alphabetic";
        if (s.SingleColumn) d += " single-column";
        if (s.NormalCellsOnly) d += " normal-cells-only";
        if (s.MarksFollow) d += " marks-follow";
        return d;
    }
    void SetSort(const TSortModel& s) {
        TExtStringGrid& g = *G;
        TSortSettings& ss = g.SortSettings;
        ss.Column = s.Column;
        ss.Direction = s.Descending ? sdDescending : sdAscending;
        ss.Full = s.Full;
        ss.IgnoreBlanks = s.IgnoreBlanks;
        ss.BlankPos = s.BlankLast ? blLast : blFirst;
        ss.AutoFormat = s.AutoFormat;
        ss.SingleColumn = s.SingleColumn;
        ss.NormalCellsOnly = s.NormalCellsOnly;
        g.MouseActions.DisjunctRowSelect = s.MarksFollow;
        g.Navigation.MoveRowOnSort = s.MarksFollow;
        g.SortIndexes.Clear();
        for (const auto& [c, down] : s.Index) g.SortIndexes.AddIndex(c, !down);
    }
    // The disjunct row selection changes what cuts and copies take: it is
    // on only for the sorts and exchanges that move marks.
    void ResetMarkSettings() {
        G->MouseActions.DisjunctRowSelect = false;
        G->Navigation.MoveRowOnSort = false;
    }
    // How the sort's rows move: with SingleColumn the sort column's cells
    // alone, with NormalCellsOnly and fixed columns all but column 0.
    TRowMoveModel SortMove(const TSortModel& s) const {
        const int first = s.NormalCellsOnly && M.FixedCols > 0 ? 1 : 0;
        if (s.SingleColumn) {
            if (s.Column < first) return {1, 0, false};  // nothing moves
            return {s.Column, s.Column, false};
        }
        return {first, -1, s.MarksFollow};
    }

    // Two cells of a column (real rows) as the sort compares them, the
    // first after the second when > 0: automatic style (check boxes,
    // empty cells, texts byte by byte) or alphabetic, then the blank rule
    // for the direction the result is applied in (the sort's, or an index
    // entry's).
    int CompareCells(const TSortModel& s, int c, int a, int b, bool descending) const {
        const std::string& ta = M.Displayed(c, a);
        const std::string& tb = M.Displayed(c, b);
        const auto sign = [](int v) { return v < 0 ? -1 : v > 0 ? 1 : 0; };
        int res = 0;
        if (s.AutoFormat) {
            const TGraphicModel& ga = M.Cell(c, a).Graphic;
            const TGraphicModel& gb = M.Cell(c, b).Graphic;
            const auto kind = [](const TGraphicModel& gr, const std::string& t) {
                return gr.Kind == ctCheckBox ? 1 : t.empty() ? 0 : 4;
            };
            const int ka = kind(ga, ta), kb = kind(gb, tb);
            if (ka != kb)
                res = ka < kb ? -1 : 1;
            else if (ka == 1)
                res = int(ga.Flag) - int(gb.Flag);
            else
                res = sign(ta.compare(tb));
        } else {
            res = sign(ta.compare(tb));
        }
        if (s.IgnoreBlanks && ta.empty() != tb.empty()) {
            // Blank cells first (last) in either direction.
            const int emptyFirst = (!s.BlankLast) == !descending ? -1 : 1;
            res = ta.empty() ? emptyFirst : -emptyFirst;
        }
        return res;
    }
    int CompareRows(const TSortModel& s, int c, int a, int b) const {
        for (;; ++c) {
            const int res = CompareCells(s, c, a, b, s.Descending);
            if (res != 0 || !s.Full || c >= M.Cols - 1) return res;
        }
    }
    int CompareIndexed(const TSortModel& s, int a, int b) const {
        for (const auto& [c, down] : s.Index) {
            const int res = CompareCells(s, c, a, b, down);
            if (res != 0) return down ? -res : res;
            if (!s.Full) return 0;
        }
        return 0;
    }
    // The model's rows after a sort: 0 by column, 1 by index, 2 node groups.
    void SortModel(int kind, const TSortModel& s) {
        TGridModel& m = M;
        const int dir = s.Descending ? -1 : 1;
        const std::vector<int> shown = m.Shown();
        const TRowMoveModel how = SortMove(s);
        const auto sortRows = [&](int first, int last, const std::function<bool(int, int)>& less) {
            if (last <= first) return;
            std::vector<int> order;
            for (int d = first; d <= last; ++d) order.push_back(d);
            std::stable_sort(order.begin(), order.end(),
                             [&](int a, int b) { return less(shown[size_t(a)], shown[size_t(b)]); });
            m.PermuteShown(first, order, how);
        };
        const int first = m.FixedRows, end = int(shown.size()) - m.Footers;
        if (kind == 0) {
            sortRows(first, end - 1, [&](int a, int b) { return dir * CompareRows(s, s.Column, a, b) < 0; });
        } else if (kind == 1) {
            sortRows(first, end - 1, [&](int a, int b) { return CompareIndexed(s, a, b) < 0; });
        } else {
            for (int d = 0; d < end; ++d) {
                if (!m.IsNode(shown[size_t(d)])) continue;
                int next = d + 1;
                while (next < end && !m.IsNode(shown[size_t(next)])) ++next;
                if (next - 1 > d + 1)
                    sortRows(d + 1, next - 1, [&](int a, int b) { return dir * CompareRows(s, s.Column, a, b) < 0; });
                d = next - 1;
            }
        }
    }

    ModelOp Sort() {
        TExtStringGrid& g = *G;
        const int kind = C.Next(3);
        TSortModel s = RandomSort();
        if (kind == 1) {
            const int n = C.Next(3);
            for (int i = 0; i < n; ++i) s.Index.push_back({C.Next(M.Cols + 1), C.Next(2) == 1});
        }
        SetSort(s);
        bool refused = false;
        if (kind == 0) {
            Log("SortByColumn" + Describe(s));
            Run([&] { g.SortByColumn(); });
        } else if (kind == 1) {
            std::string line = "SortByIndex";
            for (const auto& [c, down] : s.Index) line += " " + std::to_string(c) + (down ? " down" : " up");
            Log(line + "," + Describe(s));
            refused = !Run([&] { g.SortByIndex(); }, true);
        } else {
            Log("SortNodeGroups" + Describe(s));
            Run([&] { g.SortNodeGroups(); });
        }
        ResetMarkSettings();
        return [this, kind, s, refused] {
            if (kind == 1 && (refused || s.Index.empty())) return;
            SortModel(kind, s);
        };
    }

    // The model's merged columns after a header click (SortSettings'
    // AutoColumnMerge): every column's ranges split, then equal runs of
    // the listed columns merged, the later ones inside the earlier's.
    void SplitColumnMerges(int col) {
        TGridModel& m = M;
        const int last = m.ShownCount() - m.Footers - 2;
        for (int d = 0; d <= last; ++d) {
            const int i = m.RangeAt(col, m.Real(d));
            if (i < 0) continue;
            const TRangeModel& r = m.Ranges[size_t(i)];
            const int base = m.Display(r.Rows.front()), span = int(r.Rows.size()) - 1;
            m.SplitRange(i);
            d = base + span;
        }
    }
    bool RowsShareRange(int a, int b) const {
        const TGridModel& m = M;
        bool any = false;
        for (int c = 0; c < m.Cols; ++c) {
            const int ra = m.RangeAt(c, m.Real(a)), rb = m.RangeAt(c, m.Real(b));
            if (ra < 0 || rb < 0 || m.Ranges[size_t(ra)].Rows.size() < 2 || m.Ranges[size_t(rb)].Rows.size() < 2)
                continue;
            if (m.Ranges[size_t(ra)].Rows.front() != m.Ranges[size_t(rb)].Rows.front()) return false;
            any = true;
        }
        return any;
    }
    void MergeEqualRuns(int col, bool first) {
        TGridModel& m = M;
        const int end = m.ShownCount() - m.Footers;
        int start = m.FixedRows;
        if (start >= end) return;
        for (int a = m.FixedRows + 1; a < end; ++a)
            if (m.Displayed(col, m.Real(a)) != m.Displayed(col, m.Real(a - 1)) ||
                (!first && !RowsShareRange(a, a - 1))) {
                m.Merge(col, start, 1, a - start);
                start = a;
            }
        if (end - start > 1) m.Merge(col, start, 1, end - start);
    }
    void MergeColumns(const std::vector<int>& list) {
        for (int c = 0; c < M.Cols; ++c) SplitColumnMerges(c);
        for (size_t i = 0; i < list.size(); ++i) MergeEqualRuns(list[i], i == 0);
    }

    // A click on the sort row of the header, as a person sorts.
    ModelOp HeaderSort() {
        TExtStringGrid& g = *G;
        // An open editor is committed by the press; here before the merges.
        if (g.EditorShown()) Run([&] { g.HideControlEditor(); });
        TSortModel s = RandomSort();
        const bool indexShow = C.Next(3) == 0, shift = C.Next(2), fixedCols = C.Next(2);
        const int col = C.Next(M.Cols);
        std::vector<int> merge;
        if (C.Next(3) == 0)
            for (int i = 1 + C.Next(2); i > 0; --i) merge.push_back(C.Next(M.Cols));
        if (indexShow)
            for (int i = C.Next(3); i > 0; --i) s.Index.push_back({C.Next(M.Cols), C.Next(2) == 1});
        if (M.FixedRows == 0 || M.ShownCount() <= 2 || (col < M.FixedCols && !fixedCols)) return [] {};
        const TRect cell = g.CellRect(col, 0);
        if (cell.Right <= cell.Left || cell.Bottom <= cell.Top) return [] {};
        std::string line = "click on header " + std::to_string(col) + (shift ? " with Shift" : "") + "," + Describe(s);
        if (indexShow) {
            line += ", index list";
            for (const auto& [c, down] : s.Index) line += " " + std::to_string(c) + (down ? " down" : " up");
        }
        if (!merge.empty()) {
            line += ", merging";
            for (int c : merge) line += " " + std::to_string(c);
        }
        Log(line);
        SetSort(s);
        TSortSettings& ss = g.SortSettings;
        ss.Show = true;
        ss.IndexShow = indexShow;
        ss.FixedCols = fixedCols;
        ss.AutoColumnMerge = !merge.empty();
        // Each column added to the list splits and merges again at once.
        std::vector<std::vector<int>> lists;
        if (!merge.empty()) {
            g.MergeColumnList.Clear();
            for (int c : merge) {
                Run([&] { g.MergeColumnList.AddValue(c); });
                lists.push_back(g.MergeColumnList.Items());
            }
        }
        const QPoint at((cell.Left + cell.Right) / 2, (cell.Top + cell.Bottom) / 2);
        const Qt::KeyboardModifiers mods = shift ? Qt::ShiftModifier : Qt::NoModifier;
        Run([&] {
            QMouseEvent press(QEvent::MouseButtonPress, at, g.mapToGlobal(at), Qt::LeftButton, Qt::LeftButton, mods);
            QCoreApplication::sendEvent(&g, &press);
            QMouseEvent release(QEvent::MouseButtonRelease, at, g.mapToGlobal(at), Qt::LeftButton, Qt::NoButton, mods);
            QCoreApplication::sendEvent(&g, &release);
        });
        ResetMarkSettings();
        return [this, s, indexShow, shift, col, lists] {
            for (const std::vector<int>& list : lists) MergeColumns(list);
            TSortModel now = s;
            if (!lists.empty())
                for (int c = 0; c < M.Cols; ++c) SplitColumnMerges(c);
            if (indexShow) {
                auto& index = now.Index;
                const auto at = std::find_if(index.begin(), index.end(), [&](const auto& e) { return e.first == col; });
                if (shift) {
                    if (at == index.end())
                        index.push_back({col, false});
                    else
                        at->second = !at->second;
                } else if (index.size() == 1 && index[0].first == col) {
                    index[0].second = !index[0].second;
                } else {
                    index = {{col, false}};
                }
                SortModel(1, now);
            } else {
                if (col == now.Column) {
                    now.Descending = !now.Descending;
                } else {
                    now.Column = col;
                    now.Descending = false;
                }
                SortModel(M.NodeCount() > 0 ? 2 : 0, now);
            }
            if (!lists.empty()) {
                const std::vector<int>& list = lists.back();
                for (size_t i = 0; i < list.size(); ++i) MergeEqualRuns(list[i], i == 0);
            }
        };
    }

    // Two rows exchanged as a sort exchanges them.
    ModelOp Exchange() {
        TExtStringGrid& g = *G;
        const int shown = M.ShownCount();
        const int a = C.Next(shown), b = C.Next(shown);
        TSortModel s;
        s.SingleColumn = C.Next(4) == 0;
        s.Column = C.Next(M.Cols);
        s.MarksFollow = C.Next(2);
        if (a == b) return [] {};
        Log("ExchangeRows(" + std::to_string(a) + ", " + std::to_string(b) + ")" + Describe(s));
        SetSort(s);
        Run([&] { g.ExchangeRows(a, b); });
        ResetMarkSettings();
        return [this, a, b, s] {
            const int lo = std::min(a, b), hi = std::max(a, b);
            std::vector<int> order;
            for (int d = lo; d <= hi; ++d) order.push_back(d);
            std::swap(order.front(), order.back());
            M.PermuteShown(lo, order,
                           s.SingleColumn ? TRowMoveModel{s.Column, s.Column, false}
                                          : TRowMoveModel{0, -1, s.MarksFollow});
        };
    }

    // --- marks, controls and fixed parts ------------------------------------------------
    ModelOp Mark() {
        TExtStringGrid& g = *G;
        const int kind = C.Next(3), c = C.Next(M.Cols), d = C.Next(M.ShownCount());
        const bool on = C.Next(3) != 0;
        const std::string state = on ? ", true)" : ", false)";
        if (kind == 0) {
            Log("SetRowSelected(" + std::to_string(d) + state);
            Run([&] { g.SetRowSelected(d, on); });
            return [this, d, on] { M.Rows[size_t(M.Real(d))].Marked = on; };
        }
        if (kind == 1) {
            Log("SetColumnSelected(" + std::to_string(c) + state);
            Run([&] { g.SetColumnSelected(c, on); });
            return [this, c, on] { M.ColMarks[size_t(c)] = on; };
        }
        Log("SetCellSelected(" + std::to_string(c) + ", " + std::to_string(d) + state);
        Run([&] { g.SetCellSelected(c, d, on); });
        return [this, c, d, on] { M.Cell(c, M.Real(d)).Marked = on; };
    }

    ModelOp Control() {
        TExtStringGrid& g = *G;
        const int c = C.Next(M.Cols), d = C.Next(M.ShownCount());
        if (C.Next(4) == 0) {
            Log("SetCellControl" + Cell(c, d) + " none");
            Run([&] { g.SetCellControl(c, d, nullptr); });
            return [this, c, d] {
                TCellModel& cell = M.Cell(c, M.Real(d));
                cell.Control = -1;
            };
        }
        auto* control = new QWidget(&g);  // the grid's child, freed with it
        control->setGeometry(0, 0, 0, 0);
        const int index = int(FControls.size());
        FControls.push_back(control);
        Log("SetCellControl" + Cell(c, d) + " control " + std::to_string(index));
        Run([&] { g.SetCellControl(c, d, control); });
        return [this, c, d, index] {
            TCellModel& cell = M.Cell(c, M.Real(d));
            cell.Props = true;
            cell.Control = index;
        };
    }

    ModelOp Fixed() {
        TExtStringGrid& g = *G;
        const int kind = C.Next(3), n = C.Next(3);
        if (kind == 0) {
            Log("SetFixedRows(" + std::to_string(n) + ")");
            Run([&] { g.SetFixedRows(n); });
            return [this, n] { M.FixedRows = n; };
        }
        if (kind == 1) {
            Log("SetFixedCols(" + std::to_string(n) + ")");
            Run([&] { g.SetFixedCols(n); });
            return [this, n] { M.FixedCols = n; };
        }
        Log("SetFixedFooters(" + std::to_string(n) + ")");
        Run([&] { g.SetFixedFooters(n); });
        return [this, n] { M.Footers = n; };
    }

    // --- the comparison ---------------------------------------------------------
    bool Compare() {
        const TExtStringGrid& g = *G;
        const TGridModel& m = M;
        std::ostringstream out;
        const std::vector<int> shown = m.Shown();
        if (g.RowCount() != int(shown.size())) out << "rows " << g.RowCount() << ", model " << shown.size() << "\n";
        if (g.ColCount() != m.Cols) out << "columns " << g.ColCount() << ", model " << m.Cols << "\n";
        if (g.FixedRows() != m.FixedRows) out << "fixed rows " << g.FixedRows() << ", model " << m.FixedRows << "\n";
        if (g.FixedCols() != m.FixedCols) out << "fixed columns " << g.FixedCols() << ", model " << m.FixedCols << "\n";
        if (!out.str().empty()) return Report(out.str());
        for (int d = 0; d < int(shown.size()); ++d)
            for (int c = 0; c < m.Cols; ++c) {
                const int real = shown[size_t(d)];
                const TCellModel& cell = m.Cell(c, real);
                const std::string at = Cell(c, d);
                if (g.GetRawCellText(c, d) != cell.Text)
                    out << at << " holds \"" << g.GetRawCellText(c, d) << "\", model \"" << cell.Text << "\"\n";
                if (g.GetCellText(c, d) != m.Displayed(c, real))
                    out << at << " reads \"" << g.GetCellText(c, d) << "\", model \"" << m.Displayed(c, real) << "\"\n";
                const auto [bc, br] = m.Base(c, real);
                const TGridCoord base = g.FindBaseCell(c, d);
                if (base.X != bc || base.Y != m.Display(br))
                    out << at << " has base " << Cell(base.X, base.Y) << ", model " << Cell(bc, m.Display(br)) << "\n";
                const int ri = m.RangeAt(c, real);
                TGridCoord span{0, 0};
                if (ri >= 0) {
                    const TRangeModel& r = m.Ranges[size_t(ri)];
                    span = {r.Right - r.Left, int(r.Rows.size()) - 1};
                }
                const TGridCoord gs = g.GetMergedSpan(c, d);
                if (gs.X != span.X || gs.Y != span.Y)
                    out << at << " spans " << gs.X << "," << gs.Y << ", model " << span.X << "," << span.Y << "\n";
                if (g.CellHasProperties(c, d) != cell.Props)
                    out << at << (cell.Props ? " has no property object" : " has a property object") << "\n";
                const int control = cell.Control;
                QWidget* expected = control >= 0 ? FControls[size_t(control)].data() : nullptr;
                if (g.GetCellControl(c, d) != expected)
                    out << at << (expected ? " lost its control " + std::to_string(control) : " holds a control")
                        << "\n";
                if (TGridAccess::Selection(*G).CellMarked(c, d) != cell.Marked)
                    out << at << (cell.Marked ? " is not marked" : " is marked") << "\n";
                const TCellGraphic* gr = g.GetCellGraphic(c, d);
                const TGraphicModel mine =
                    gr ? TGraphicModel{gr->CellType, gr->CellIndex, gr->CellBoolean} : TGraphicModel{};
                if (!(mine == cell.Graphic))
                    out << at << " graphic " << int(mine.Kind) << "/" << mine.Span << "/" << mine.Flag << ", model "
                        << int(cell.Graphic.Kind) << "/" << cell.Graphic.Span << "/" << cell.Graphic.Flag << "\n";
            }
        std::vector<int> hidden;
        for (int r = 0; r < int(m.Rows.size()); ++r)
            if (m.Rows[size_t(r)].Hidden) hidden.push_back(r);
        if (g.HiddenRows().Sorted() != hidden) {
            out << "hidden rows";
            for (int r : g.HiddenRows().Sorted()) out << " " << r;
            out << ", model";
            for (int r : hidden) out << " " << r;
            out << "\n";
        } else {
            g.HiddenRows().ForEach([&](const THiddenRow& item) {
                const TRowModel& row = m.Rows[size_t(item.Idx)];
                for (int c = 0; c < m.Cols; ++c) {
                    const TGridCell* cell = item.Items.Cell(c);
                    const std::string text = cell ? std::string(cell->Text()) : std::string();
                    if (text != row.Cells[size_t(c)].Text)
                        out << "hidden row " << item.Idx << " column " << c << " holds \"" << text << "\", model \""
                            << row.Cells[size_t(c)].Text << "\"\n";
                }
                if (item.Items.Size() > m.Cols)
                    out << "hidden row " << item.Idx << " holds " << item.Items.Size() << " cells\n";
            });
        }
        if (g.NodeCount() != m.NodeCount()) out << "NodeCount " << g.NodeCount() << ", model " << m.NodeCount() << "\n";
        if (g.FixedFooters() != m.Footers) out << "footers " << g.FixedFooters() << ", model " << m.Footers << "\n";
        // Marked rows and columns; no cell mark beyond the cells.
        for (int d = 0; d < int(shown.size()); ++d)
            if (G->IsRowSelected(d) != m.Rows[size_t(shown[size_t(d)])].Marked)
                out << "row " << d << (G->IsRowSelected(d) ? " is marked" : " is not marked") << "\n";
        for (int c = 0; c < m.Cols; ++c)
            if (G->IsColumnSelected(c) != bool(m.ColMarks[size_t(c)]))
                out << "column " << c << (G->IsColumnSelected(c) ? " is marked" : " is not marked") << "\n";
        for (const TGridCoord& mark : TGridAccess::Selection(*G).SelectedCells())
            if (mark.X >= m.Cols || mark.Y >= int(shown.size()))
                out << "mark outside the cells " << Cell(mark.X, mark.Y) << "\n";
        // Each control stands on its cell in view, else has no size.
        for (int i = 0; i < int(FControls.size()); ++i) {
            const QWidget* control = FControls[size_t(i)];
            if (!control) continue;
            QRect want;
            for (int d = 0; d < int(shown.size()) && want.isNull(); ++d)
                for (int c = 0; c < m.Cols; ++c)
                    if (m.Cell(c, shown[size_t(d)]).Control == i) {
                        // It covers its cell's merged range while any cell
                        // of the range is in view.
                        const TRect mr = g.GetMergedCellRect(c, d);
                        const TGridCoord b = g.FindBaseCell(c, d), span = g.GetMergedSpan(c, d);
                        for (int y = b.Y; y <= b.Y + std::max(span.Y, 0) && want.isNull(); ++y)
                            for (int x = b.X; x <= b.X + std::max(span.X, 0); ++x) {
                                const TRect r = g.CellRect(x, y);
                                if (r.Right > r.Left && r.Bottom > r.Top) {
                                    want = QRect(mr.Left, mr.Top, mr.Width(), mr.Height());
                                    break;
                                }
                            }
                        break;
                    }
            if (want.isNull() ? !control->size().isEmpty() : control->geometry() != want)
                out << "control " << i << " stands at " << control->x() << "," << control->y() << " "
                    << control->width() << "x" << control->height() << ", model "
                    << (want.isNull() ? std::string("no size")
                                      : std::to_string(want.x()) + "," + std::to_string(want.y()) + " " +
                                            std::to_string(want.width()) + "x" + std::to_string(want.height()))
                    << "\n";
        }
        if (g.FilterActive() != m.FilterOn) out << "filter " << g.FilterActive() << ", model " << m.FilterOn << "\n";
        // Row heights, the current cell and the selection.
        for (int d = 0; d < int(shown.size()); ++d) {
            const int want = m.Rows[size_t(shown[size_t(d)])].Height;
            const int height = want < 0 ? g.DefaultRowHeight() : want;
            if (g.RowHeights(d) != height)
                out << "row " << d << " is " << g.RowHeights(d) << " high, model " << height << "\n";
        }
        if (int(shown.size()) - m.FixedRows - m.Footers > 0) {
            const TGridRect s = g.Selection();
            const auto inside = [&](int c, int r) { return c >= 0 && c < m.Cols && r >= 0 && r < int(shown.size()); };
            if (!inside(g.Col(), g.Row()))
                out << "the current cell " << Cell(g.Col(), g.Row()) << " stands outside the grid\n";
            else if (!inside(s.Left, s.Top) || !inside(s.Right, s.Bottom) || g.Col() < s.Left || g.Col() > s.Right ||
                     g.Row() < s.Top || g.Row() > s.Bottom)
                out << "the selection " << Cell(s.Left, s.Top) << ".." << Cell(s.Right, s.Bottom)
                    << " does not hold the current cell " << Cell(g.Col(), g.Row()) << " inside the grid\n";
        }
        return out.str().empty() || Report(out.str());
    }
    bool Report(const std::string& what) {
        Fail(what);
        return false;
    }

    TChoices& C;
    bool FEditors;
    std::unique_ptr<TExtStringGrid> G;
    TGridModel M;
    std::string FTrace;
    std::string FFailure;
    std::string FEditText, FEditStart;
    int FEditCol = 0, FEditRow = 0;
    // The controls put into cells, by index (the grid's children).
    std::vector<QPointer<QWidget>> FControls;
};

}  // namespace cb::grid::model
