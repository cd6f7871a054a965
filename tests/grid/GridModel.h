#pragma once
// A plain model of the grid, and a run of random operations that applies
// each operation to a grid and to the model and compares the two after
// every step. GridModelTest.cpp runs it with fixed seeds; the fuzz target
// fuzz/fuzz_gridmodel.cpp draws the operations from the fuzzer's bytes.
//
// The model is a table of cells (text, whether the cell has a property
// object, its graphic) for every row in its real order, hidden rows too;
// the merged ranges as a column span and the real rows they cover; the
// rows out of view; the fixed rows and columns; the filter's state. What it
// says is how the grid behaves:
// - A cell of a merged range reads and writes the range's base cell (its
//   top-left one). Merging over cells of other ranges splits those first;
//   a merge is held to the grid's cells.
// - Row operations act on the rows shown. A hidden row stays before the
//   shown row it was above; rows appended (inserted at the end, a larger
//   row count) come after every row, hidden ones too.
// - A range over more than one row is split when one of its rows leaves
//   the view, when a row comes back between its rows, and when a sort
//   moves one of its rows; a range within one row goes and comes back with
//   its row. Rows inserted inside a range join it; removed rows leave it.
// - Column operations (insert, remove, move, a smaller column count) act on
//   every row, hidden ones too; a range loses the columns that go and
//   gains the columns inserted inside it; a move that would tear a range
//   is refused.
// - Clearing, cutting and pasting a block split the ranges that reach into
//   it, then write their cells; a paste grows the grid first.
// - A filter hides the normal rows that fail it; when none is left an
//   empty row stands in for them, and it goes again with the filter unless
//   something was written into it.
// - An open editor's text is written into its cell before an operation
//   that moves or hides cells, else after the operation.
#include "grid/ExtStringGrid.h"
#include "grid/data/CellStream.h"
#include "grid/data/GridClipboard.h"
#include "grid/rows/HiddenRowRecords.h"

#include <QApplication>
#include <QKeyEvent>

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
};

struct TRowModel {
    std::vector<TCellModel> Cells;
    bool Hidden = false;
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
    int FixedRows = 0, FixedCols = 0;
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
                cell.Props = false;
                cell.Graphic = {};
                if (keepOne && !gone.count(r)) cell.Text.clear();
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
        return true;
    }

    // --- permutations of the shown rows --------------------------------------
    // The shown rows of display first .. first + order.size() - 1 in the
    // order given (order[i]: the display row that goes to first + i); the
    // ranges over more than one row that lose a row from its place are
    // split first.
    void PermuteShown(int first, const std::vector<int>& order) {
        const std::vector<int> shown = Shown();
        std::set<int> moving;
        for (size_t i = 0; i < order.size(); ++i)
            if (order[i] != first + int(i)) moving.insert(shown[size_t(order[i])]);
        SplitWhere([&](const TRangeModel& g) {
            return g.Rows.size() > 1 &&
                   std::any_of(g.Rows.begin(), g.Rows.end(), [&](int r) { return moving.count(r) > 0; });
        });
        std::vector<int> map(Rows.size());
        std::iota(map.begin(), map.end(), 0);
        std::vector<TRowModel> moved;
        for (int d : order) moved.push_back(Rows[size_t(shown[size_t(d)])]);
        for (size_t i = 0; i < order.size(); ++i) {
            map[size_t(shown[size_t(order[i])])] = shown[size_t(first) + i];
            Rows[size_t(shown[size_t(first) + i])] = std::move(moved[i]);
        }
        RemapRows(map);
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
        for (int r : rows) Rows[size_t(r)].Hidden = true;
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
        const int b = Display(real), end = ShownCount();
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
            for (int c = c1; c <= c2 && c < Cols; ++c) Cell(c, shown[size_t(d)]) = {};
    }
    void ClearAll() {
        Ranges.clear();
        for (TRowModel& row : Rows)
            for (TCellModel& cell : row.Cells) cell = {};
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
        switch (C.Next(27)) {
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
                const std::vector<int> sh = M.Shown();
                for (const TRangeModel& r : M.Ranges)
                    if (r.Rows.size() > 1)
                        for (int d = lo; d <= hi; ++d)
                            if (std::count(r.Rows.begin(), r.Rows.end(), sh[size_t(d)])) return;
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
                const std::vector<int> shown = m.Shown();
                bool placeholder = m.Placeholder && int(shown.size()) == m.FixedRows + 1;
                m.Placeholder = false;
                const int fixed = m.FixedRows;
                m.UnhideAll();
                // The empty row goes unless something was written into it.
                if (placeholder) {
                    const TRowModel& last = m.Rows.back();
                    for (const TCellModel& cell : last.Cells)
                        if (!cell.Text.empty() || cell.Props) placeholder = false;
                    for (const TRangeModel& r : m.Ranges)
                        if (r.Rows.back() == int(m.Rows.size()) - 1) placeholder = false;
                }
                if (placeholder) m.SetRowCount(m.ShownCount() - 1);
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
            const int fixed = m.FixedRows;
            const auto passes = [&](int real) {
                for (const auto& [col, cond] : conditions)
                    if (!ConditionHolds(cond, m.Displayed(col, real))) return false;
                return true;
            };
            std::vector<int> failing;
            const std::vector<int> shown = m.Shown();
            for (int d = fixed; d < int(shown.size()); ++d)
                if (!passes(shown[size_t(d)])) failing.push_back(shown[size_t(d)]);
            m.Hide(failing);
            int hidden = 0;
            for (const TRowModel& r : m.Rows) hidden += r.Hidden;
            const int now = m.ShownCount();
            const bool oneFailingLeft = now == 1 && fixed == 0 && hidden > 0 && !passes(m.Real(0));
            m.Placeholder = now == fixed || oneFailingLeft;
            if (m.Placeholder) {
                m.AppendRows(1);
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

    ModelOp Sort() {
        TExtStringGrid& g = *G;
        const int kind = C.Next(3);
        const int col = C.Next(M.Cols);
        const bool descending = C.Next(2);
        std::vector<std::pair<int, bool>> index;  // column, descending
        if (kind == 1) {
            const int n = C.Next(3);
            for (int i = 0; i < n; ++i) index.push_back({C.Next(M.Cols + 1), C.Next(2) == 1});
        }
        g.SortSettings.Column = col;
        g.SortSettings.Direction = descending ? sdDescending : sdAscending;
        g.SortIndexes.Clear();
        for (const auto& [c, down] : index) g.SortIndexes.AddIndex(c, !down);
        bool refused = false;
        if (kind == 0) {
            Log("SortByColumn col " + std::to_string(col) + (descending ? " down" : " up"));
            Run([&] { g.SortByColumn(); });
        } else if (kind == 1) {
            std::string line = "SortByIndex";
            for (const auto& [c, down] : index) line += " " + std::to_string(c) + (down ? " down" : " up");
            Log(line);
            refused = !Run([&] { g.SortByIndex(); }, true);
        } else {
            Log("SortNodeGroups col " + std::to_string(col) + (descending ? " down" : " up"));
            Run([&] { g.SortNodeGroups(); });
        }
        return [this, kind, col, descending, index, refused] {
            TGridModel& m = M;
            const int s = descending ? -1 : 1;
            // The automatic style: check boxes, then empty cells, then texts
            // byte by byte.
            const auto cellCompare = [&](int c, int a, int b) {
                const auto key = [&](int real) {
                    const TGraphicModel& gr = m.Cell(c, real).Graphic;
                    const std::string& t = m.Displayed(c, real);
                    if (gr.Kind == ctCheckBox) return std::tuple<int, int, std::string>(1, gr.Flag ? 1 : 0, "");
                    return std::tuple<int, int, std::string>(t.empty() ? 0 : 4, 0, t);
                };
                const auto ka = key(a), kb = key(b);
                if (std::get<0>(ka) != std::get<0>(kb)) return std::get<0>(ka) < std::get<0>(kb) ? -1 : 1;
                if (std::get<1>(ka) != std::get<1>(kb)) return std::get<1>(ka) < std::get<1>(kb) ? -1 : 1;
                const int r = std::get<2>(ka).compare(std::get<2>(kb));
                return r < 0 ? -1 : r > 0 ? 1 : 0;
            };
            const auto rowCompare = [&](int c, int a, int b) {
                for (; c < m.Cols; ++c)
                    if (const int r = cellCompare(c, a, b)) return r;
                return 0;
            };
            const std::vector<int> shown = m.Shown();
            const auto sortRows = [&](int first, int last, const std::function<bool(int, int)>& less) {
                if (last <= first) return;
                std::vector<int> order;
                for (int d = first; d <= last; ++d) order.push_back(d);
                std::stable_sort(order.begin(), order.end(),
                                 [&](int a, int b) { return less(shown[size_t(a)], shown[size_t(b)]); });
                m.PermuteShown(first, order);
            };
            const int first = m.FixedRows, last = int(shown.size()) - 1;
            if (kind == 0) {
                sortRows(first, last, [&](int a, int b) { return s * rowCompare(col, a, b) < 0; });
            } else if (kind == 1) {
                if (refused || index.empty()) return;
                sortRows(first, last, [&](int a, int b) {
                    for (const auto& [c, down] : index) {
                        const int r = cellCompare(c, a, b);
                        if (r != 0) return (down ? -r : r) < 0;
                    }
                    return false;
                });
            } else {
                const int end = int(shown.size());
                for (int d = 0; d < end; ++d) {
                    if (!m.IsNode(shown[size_t(d)])) continue;
                    int next = d + 1;
                    while (next < end && !m.IsNode(shown[size_t(next)])) ++next;
                    if (next - 1 > d + 1)
                        sortRows(d + 1, next - 1, [&](int a, int b) { return s * rowCompare(col, a, b) < 0; });
                    d = next - 1;
                }
            }
        };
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
        if (g.FilterActive() != m.FilterOn) out << "filter " << g.FilterActive() << ", model " << m.FilterOn << "\n";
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
};

}  // namespace cb::grid::model
