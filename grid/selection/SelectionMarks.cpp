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
    marks.ForEach([&](std::uint8_t& mark, std::size_t i) {
        if (!mark) return;
        cleared(int(i));
        mark = 0;
    });
}

namespace {

int CountMarks(const TBlockVector<std::uint8_t>& marks) {
    int n = 0;
    marks.ForEach([&](std::uint8_t mark, std::size_t) { n += mark ? 1 : 0; });
    return n;
}

// Runs of consecutive numbers in an ascending list: (first, length).
std::vector<std::pair<int, int>> Runs(const std::vector<int>& sorted) {
    std::vector<std::pair<int, int>> runs;
    for (int v : sorted)
        if (!runs.empty() && runs.back().first + runs.back().second == v)
            ++runs.back().second;
        else
            runs.push_back({v, 1});
    return runs;
}

// Whether one pass over the marks is cheaper than a change per run.
bool OnePass(std::size_t runs, std::size_t marks) {
    return runs * TBlockVector<std::uint8_t>::kBlockItems > marks;
}

}  // namespace

int TSelectionMarks::MarkedRowCount() const {
    return CountMarks(FRows);
}

int TSelectionMarks::MarkedColCount() const {
    return CountMarks(FCols);
}

void TSelectionMarks::Insert(TMarks& marks, int at, int count) {
    if (int(marks.size()) > at) marks.Insert(size_t(at), size_t(count), 0);
}

void TSelectionMarks::Erase(TMarks& marks, int at, int count) {
    if (int(marks.size()) > at) marks.Erase(size_t(at), size_t(count));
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
        const std::vector<std::pair<int, int>> runs = Runs(rows);
        if (OnePass(runs.size(), FRows.size())) {
            std::vector<std::uint8_t> kept;
            kept.reserve(FRows.size());
            auto gone = rows.begin();
            FRows.ForEach([&](std::uint8_t mark, std::size_t r) {
                while (gone != rows.end() && *gone < int(r)) ++gone;
                if (gone == rows.end() || *gone != int(r)) kept.push_back(mark);
            });
            FRows.clear();
            FRows.Insert(0, kept.begin(), kept.end());
        } else {
            // From the bottom up, so that the runs above keep their places.
            for (auto run = runs.rbegin(); run != runs.rend(); ++run) Erase(FRows, run->first, run->second);
        }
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
        const std::vector<std::pair<int, int>> runs = Runs(places);
        if (OnePass(runs.size(), FRows.size())) {
            // Rebuilt from the first place on: the rows there move down.
            std::vector<std::uint8_t> rebuilt;
            rebuilt.reserve(FRows.size() + places.size());
            auto next = places.begin();
            FRows.ForEach([&](std::uint8_t mark, std::size_t) {
                while (next != places.end() && *next == int(rebuilt.size())) {
                    rebuilt.push_back(0);
                    ++next;
                }
                rebuilt.push_back(mark);
            });
            FRows.clear();
            FRows.Insert(0, rebuilt.begin(), rebuilt.end());
        } else {
            // From the top down: each run lands where the rows above it,
            // old and new, already stand.
            for (const auto& [at, length] : runs)
                if (at < int(FRows.size())) FRows.Insert(size_t(at), size_t(length), 0);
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
        std::vector<std::uint8_t> kept;
        FRows.ForEach([&](std::uint8_t mark, std::size_t r) {
            if (r < map.size() && map[r] >= 0) kept.push_back(mark);
        });
        FRows.clear();
        FRows.Insert(0, kept.begin(), kept.end());
        return;
    }
    if (FRows.empty()) return;
    std::vector<std::uint8_t> moved(size_t(newCount), 0);
    for (size_t r = 0; r < map.size(); ++r)
        if (map[r] >= 0 && map[r] < newCount) moved[size_t(map[r])] = r < FRows.size() ? FRows[r] : 0;
    FRows.clear();
    FRows.Insert(0, moved.begin(), moved.end());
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
