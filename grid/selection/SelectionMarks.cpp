// TSelectionMarks: marks of rows, columns and cells.
#include "grid/selection/SelectionMarks.h"

#include <algorithm>

namespace cb::grid {

bool TSelectionMarks::Mark(TMarks& marks, int i, bool marked) {
    Grow(marks, i);
    const bool changed = (marks[size_t(i)] != 0) != marked;
    marks[size_t(i)] = marked ? 1 : 0;
    return changed;
}

void TSelectionMarks::ClearMarks(TMarks& marks, const std::function<void(int)>& cleared) {
    for (size_t i = 0; i < marks.size(); ++i)
        if (marks[i]) {
            cleared(int(i));
            marks[i] = 0;
        }
}

int TSelectionMarks::MarkedRowCount() const {
    return int(std::count(FRows.begin(), FRows.end(), 1));
}

int TSelectionMarks::MarkedColCount() const {
    return int(std::count(FCols.begin(), FCols.end(), 1));
}

void TSelectionMarks::Insert(TMarks& marks, int at, int count) {
    if (int(marks.size()) > at) marks.insert(marks.begin() + at, size_t(count), 0);
}

void TSelectionMarks::Erase(TMarks& marks, int at, int count) {
    if (int(marks.size()) > at)
        marks.erase(marks.begin() + at, marks.begin() + std::min<int>(at + count, int(marks.size())));
}

void TSelectionMarks::RowsInserted(int row, int count) {
    Insert(FRows, row, count);
    FCells.Update([&](TGridCoord& c) {
        if (c.Y >= row) c.Y += count;
        return true;
    });
}

void TSelectionMarks::RowsRemoved(int row, int count) {
    Erase(FRows, row, count);
    FCells.Update([&](TGridCoord& c) {
        if (c.Y >= row && c.Y < row + count) return false;
        if (c.Y >= row + count) c.Y -= count;
        return true;
    });
}

void TSelectionMarks::ColsInserted(int col, int count) {
    Insert(FCols, col, count);
    FCells.Update([&](TGridCoord& c) {
        if (c.X >= col) c.X += count;
        return true;
    });
}

void TSelectionMarks::ColsRemoved(int col, int count) {
    Erase(FCols, col, count);
    FCells.Update([&](TGridCoord& c) {
        if (c.X >= col && c.X < col + count) return false;
        if (c.X >= col + count) c.X -= count;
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
    for (const TIndexMove& m : moves) moved.push_back(Marked(marks, m.From) ? 1 : 0);
    for (size_t i = 0; i < moves.size(); ++i) {
        const int to = moves[i].To;
        if (moved[i]) Grow(marks, to);
        if (to < int(marks.size())) marks[size_t(to)] = moved[i];
    }
}

void TSelectionMarks::RowsMoved(const std::vector<TIndexMove>& moves, int firstCol) {
    Move(FRows, moves);
    FCells.Update([&](TGridCoord& c) {
        if (c.X >= firstCol) c.Y = Destination(moves, c.Y);
        return true;
    });
}

void TSelectionMarks::ColsMoved(const std::vector<TIndexMove>& moves) {
    Move(FCols, moves);
    FCells.Update([&](TGridCoord& c) {
        c.X = Destination(moves, c.X);
        return true;
    });
}

void TSelectionMarks::RowsErased(const std::vector<int>& rows) {
    if (rows.empty()) return;
    if (int(FRows.size()) > rows.front()) {
        size_t w = size_t(rows.front());
        auto gone = rows.begin();
        for (size_t r = w; r < FRows.size(); ++r) {
            while (gone != rows.end() && *gone < int(r)) ++gone;
            if (gone != rows.end() && *gone == int(r)) continue;
            FRows[w++] = FRows[r];
        }
        FRows.resize(w);
    }
    FCells.Update([&](TGridCoord& c) {
        const auto at = std::lower_bound(rows.begin(), rows.end(), c.Y);
        if (at != rows.end() && *at == c.Y) return false;
        c.Y -= int(at - rows.begin());
        return true;
    });
}

void TSelectionMarks::RowsPutIn(const std::vector<int>& places) {
    if (places.empty()) return;
    if (int(FRows.size()) > places.front()) {
        // Rebuilt from the first place on: the rows there move down.
        const size_t from = size_t(places.front());
        TMarks tail(FRows.begin() + std::ptrdiff_t(std::min(from, FRows.size())), FRows.end());
        FRows.resize(from);
        auto next = places.begin();
        for (size_t i = 0; i < tail.size();) {
            if (next != places.end() && *next == int(FRows.size())) {
                FRows.push_back(0);
                ++next;
            } else {
                FRows.push_back(tail[i++]);
            }
        }
    }
    // An old row r lands at r + j, j the places p_i with p_i - i <= r.
    std::vector<int> shifted(places.size());
    for (size_t i = 0; i < places.size(); ++i) shifted[i] = places[i] - int(i);
    FCells.Update([&](TGridCoord& c) {
        c.Y += int(std::upper_bound(shifted.begin(), shifted.end(), c.Y) - shifted.begin());
        return true;
    });
}

void TSelectionMarks::RemapRows(const std::vector<int>& map, int newCount) {
    RemapCellRows(map);
    if (newCount < 0) {
        TMarks kept;
        for (size_t r = 0; r < FRows.size() && r < map.size(); ++r)
            if (map[r] >= 0) kept.push_back(FRows[r]);
        FRows = std::move(kept);
        return;
    }
    if (FRows.empty()) return;
    TMarks moved(size_t(newCount), 0);
    for (size_t r = 0; r < map.size(); ++r)
        if (map[r] >= 0 && map[r] < newCount) moved[size_t(map[r])] = r < FRows.size() ? FRows[r] : 0;
    FRows = std::move(moved);
}

void TSelectionMarks::RemapCellRows(const std::vector<int>& map) {
    FCells.Update([&](TGridCoord& c) {
        if (c.Y < 0 || c.Y >= int(map.size())) return true;
        if (map[size_t(c.Y)] < 0) return false;
        c.Y = map[size_t(c.Y)];
        return true;
    });
}

}  // namespace cb::grid
