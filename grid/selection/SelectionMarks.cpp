// TSelectionMarks: marks of rows, columns and cells.
#include "grid/selection/SelectionMarks.h"

#include <algorithm>
#include <numeric>

namespace cb::grid {

// The list grows even when a mark is cleared. With a list of length 3, Mark(marks, 5, false) grows
// it to 6 and returns false.
bool TSelectionMarks::Mark(TMarks& marks, int i, bool marked) {
    Grow(marks, i);
    const bool changed = (marks[size_t(i)] != 0) != marked;
    marks[size_t(i)] = marked ? 1 : 0;
    return changed;
}

// The list keeps its length. Only entries that were set are reported and zeroed.
void TSelectionMarks::ClearMarks(TMarks& marks, const std::function<void(int)>& cleared) {
    marks.ForEach([&](std::uint8_t& mark, std::size_t i) {
        if (!mark) return;
        cleared(int(i));
        mark = 0;
    });
}

namespace {

int CountMarks(const TBlockVector<std::uint8_t>& marks) {
    int n = 0;
    // The count is one pass over every entry.
    marks.ForEach([&](std::uint8_t mark, std::size_t) { n += mark ? 1 : 0; });
    return n;
}

}  // namespace

int TSelectionMarks::MarkedRowCount() const {
    return CountMarks(FRows);
}

int TSelectionMarks::MarkedColCount() const {
    return CountMarks(FCols);
}

void TSelectionMarks::Insert(TMarks& marks, int at, int count) {
    // Indexes past the list are already unmarked, so a list that ends at or before at has nothing
    // to shift.
    if (int(marks.size()) > at) marks.Insert(size_t(at), size_t(count), 0);
}

void TSelectionMarks::Erase(TMarks& marks, int at, int count) {
    if (int(marks.size()) > at) marks.Erase(size_t(at), size_t(count));
}

void TSelectionMarks::RowsInserted(int row, int count) {
    Insert(FRows, row, count);
    // The new rows are row .. row + count - 1. A negative count yields no places.
    std::vector<int> places(static_cast<size_t>(std::max(count, 0)));
    std::iota(places.begin(), places.end(), row);
    FCells.RowsPutIn(places);
}

void TSelectionMarks::RowsRemoved(int row, int count) {
    Erase(FRows, row, count);
    std::vector<int> rows(static_cast<size_t>(std::max(count, 0)));
    std::iota(rows.begin(), rows.end(), row);
    FCells.RowsErased(rows);
}

void TSelectionMarks::ColsInserted(int col, int count) {
    Insert(FCols, col, count);
    // Cell marks in columns at or right of col move right by count. Returning true keeps every
    // mark.
    FCells.UpdateCols([&](int& c) {
        if (c >= col) c += count;
        return true;
    });
}

void TSelectionMarks::ColsRemoved(int col, int count) {
    Erase(FCols, col, count);
    FCells.UpdateCols([&](int& c) {
        // Returning false drops the marks of cells in the removed columns.
        if (c >= col && c < col + count) return false;
        if (c >= col + count) c -= count;
        return true;
    });
}

int TSelectionMarks::Destination(const std::vector<TIndexMove>& moves, int index) {
    const auto it =
        std::lower_bound(moves.begin(), moves.end(), index, [](const TIndexMove& m, int i) { return m.From < i; });
    return it != moves.end() && it->From == index ? it->To : index;
}

void TSelectionMarks::Move(TMarks& marks, const std::vector<TIndexMove>& moves) {
    std::vector<std::uint8_t> moved;
    moved.reserve(moves.size());
    // All source marks are read before any is written. In a permutation one move's target is
    // another's source, so writing in place would read marks already moved.
    for (const TIndexMove& m : moves) moved.push_back(Marked(marks, m.From) ? 1 : 0);
    for (size_t i = 0; i < moves.size(); ++i) {
        const int to = moves[i].To;
        // A target past the list's end grows the list only for a set mark; an unset one is already
        // unmarked there.
        if (moved[i]) Grow(marks, to);
        if (to < int(marks.size())) marks[size_t(to)] = moved[i];
    }
}

void TSelectionMarks::RowsMoved(const std::vector<TIndexMove>& moves, int firstCol) {
    Move(FRows, moves);
    FCells.RowsMoved(moves, firstCol);
}

void TSelectionMarks::RowShifted(int from, int to) {
    std::uint8_t mark = 0;
    // A from past the list carries no mark and erases nothing.
    if (from < int(FRows.size())) {
        mark = FRows[size_t(from)];
        FRows.Erase(size_t(from), 1);
    }
    // Rows past the list are unmarked: a list that ends before to grows
    // only for a mark.
    if (to <= int(FRows.size()))
        FRows.Insert(size_t(to), 1, mark);
    else if (mark)
        Mark(FRows, to, true);
    // Cell marks are remapped only when there are any; ShiftMoves gives the moves for the shift.
    if (!FCells.Empty()) FCells.RowsMoved(ShiftMoves(from, to), 0);
}

void TSelectionMarks::ColsMoved(const std::vector<TIndexMove>& moves) {
    Move(FCols, moves);
    FCells.UpdateCols([&](int& c) {
        c = Destination(moves, c);
        return true;
    });
}

void TSelectionMarks::RowsErased(const std::vector<int>& rows) {
    FRows.EraseEach(rows);
    FCells.RowsErased(rows);
}

void TSelectionMarks::RowsPutIn(const std::vector<int>& places) {
    FRows.InsertEach(places, 0);
    FCells.RowsPutIn(places);
}

void TSelectionMarks::RemapRows(const std::vector<int>& map, int newCount) {
    // Cell marks are remapped on every path, before the row marks.
    RemapCellRows(map);
    if (newCount < 0) {
        std::vector<std::uint8_t> kept;
        FRows.ForEach([&](std::uint8_t mark, std::size_t r) {
            // The kept marks stay in their old order and are not placed at map's new indexes.
            if (r < map.size() && map[r] >= 0) kept.push_back(mark);
        });
        FRows.clear();
        FRows.Insert(0, kept.begin(), kept.end());
        return;
    }
    // An empty list means nothing is marked, and it stays empty.
    if (FRows.empty()) return;
    std::vector<std::uint8_t> moved(size_t(newCount), 0);
    for (size_t r = 0; r < map.size(); ++r)
        if (map[r] >= 0 && map[r] < newCount) moved[size_t(map[r])] = r < FRows.size() ? FRows[r] : 0;
    FRows.clear();
    FRows.Insert(0, moved.begin(), moved.end());
}

void TSelectionMarks::RemapCellRows(const std::vector<int>& map) {
    FCells.RemapRows(map);
}

}  // namespace cb::grid
