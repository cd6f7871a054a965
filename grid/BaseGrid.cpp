// TBaseGrid: construction, the cell store (text, property objects and
// graphics) and merged ranges.
#include "grid/BaseGrid.h"

#include "grid/draw/GridScrollBar.h"
#include "platform/rtl/Event.h"
#include <QPixmap>

#include <algorithm>
#include <cstdint>
#include <unordered_set>

namespace cb::grid {

// The storage starts at 5 by 5 cells. The scroll bars start hidden and take no focus, so keys stay
// with the grid. Moving either bar runs OnScrollBarMoved. A change to the font repaints the whole
// grid.
TBaseGrid::TBaseGrid(QWidget* parent) : QWidget(parent), TFreeableWidget(this) {
    ResizeStorage(5, 5);
    FOptions |= goDrawFocusSelected;
    setFocusPolicy(Qt::StrongFocus);
    setAttribute(Qt::WA_OpaquePaintEvent);
    FHorzBar = new TGridScrollBar(Qt::Horizontal, this);
    FVertBar = new TGridScrollBar(Qt::Vertical, this);
    FHorzBar->hide();
    FVertBar->hide();
    FHorzBar->setFocusPolicy(Qt::NoFocus);
    FVertBar->setFocusPolicy(Qt::NoFocus);
    connect(FHorzBar, &QScrollBar::valueChanged, this, [this](int) { OnScrollBarMoved(); });
    connect(FVertBar, &QScrollBar::valueChanged, this, [this](int) { OnScrollBarMoved(); });
    FFont.OnChange = [this](cb::gfx::TGraphicsObject&) { InvalidateGrid(); };
}

TBaseGrid::~TBaseGrid() {
    // The flag is raised and the font hook dropped before the property objects are freed, so no
    // font change from here on reaches InvalidateGrid.
    FDestroying = true;
    FFont.OnChange = nullptr;
    FreeAllCellObjects();
}

// ---------------------------------------------------------------------------
// Cells

void TBaseGrid::SetRawCellText(int col, int row, std::string_view text) {
    if (text.empty() && !CellIn(col, row)) return;  // a cell never made reads empty already
    // CellAt makes the cell when it is missing and gives null outside the grid, so a write outside
    // the grid is dropped.
    if (TCell* c = CellAt(col, row)) c->SetText(text);
}

void TBaseGrid::SetCells(int col, int row, std::string_view text) {
    // This is the same rule as SetRawCellText: an empty write to a cell that was never made is
    // skipped, so no storage is made for it.
    if (text.empty() && !CellIn(col, row)) return;
    if (TCell* c = CellAt(col, row)) {
        c->SetText(text);
        InvalidateCell(col, row);
    }
}

std::string TBaseGrid::GetCellText(int col, int row) const {
    // A covered cell of a merged range reads its base cell's text.
    const TGridCoord b = FindBaseCell(col, row);
    std::string text(RawCellView(b.X, b.Y));
    // The display hook runs only for rows above the limit. With the default limit of 0, b.Y < 0 is
    // never true, so the stored text is returned unchanged.
    if (b.Y < FDisplayTextRowLimit) GetDisplayText(b.X, b.Y, text);
    return text;
}

void TBaseGrid::SetCellText(int col, int row, const std::string& text) {
    // Only a cell with a property object can belong to a range, because FindBaseCell returns a
    // cell without one as itself. Such a cell writes to its base, and it is repainted only while
    // the grid has a parent. A plain cell goes straight to SetCells.
    if (CellProps(col, row)) {
        int bc = col;
        int br = row;
        ResolveBaseCell(col, row, bc, br);
        SetRawCellText(bc, br, text);
        if (parentWidget()) InvalidateCellArea(col, row);
    } else {
        SetCells(col, row, text);
    }
    // With a fixed footer row, any write to the last row reports through LastRowChanged, even when
    // the text landed in a base cell above it.
    if (FFooterRowFixed && row == RowCount() - 1) LastRowChanged();
}

TCellProperties* TBaseGrid::EnsureCellProperties(int col, int row) {
    TCell* c = CellAt(col, row);
    // CellAt refuses only coordinates outside the grid, so null means "outside".
    if (!c) return nullptr;
    if (!c->Props()) c->SetProps(std::make_unique<TCellProperties>(this, col, row));
    // A writer repaints through the owner: it is where the writer found it.
    TCellProperties* p = c->Props();
    p->OwnerCol = col;
    p->OwnerRow = row;
    return p;
}

TGridCoord TBaseGrid::LocateCellObject(const TCellProperties* object, bool inViewOnly) const {
    // This is the fast path: the recorded owner is checked first. Rows can move without their
    // objects' owners being updated, so the record may be stale.
    if (CellProps(object->OwnerCol, object->OwnerRow) == object) return {object->OwnerCol, object->OwnerRow};
    TGridCoord found{-1, -1};
    const auto look = [&](int c, int r) {
        if (CellProps(c, r) != object) return false;
        found = {c, r};
        return true;
    };
    // VisitCellsInView returns true as soon as look finds the object. With inViewOnly the search
    // stops here, and found stays {-1, -1} when the object is not in view.
    if (VisitCellsInView(look) || inViewOnly) return found;
    int r = 0;
    // The last resort walks every stored cell, row by row. A row holds only the cells it stored,
    // so row.Size() bounds each row.
    for (const TGridRow& row : FRows) {
        for (int c = 0; c < row.Size(); ++c)
            if (row.Cell(c)->Props() == object) return {c, r};
        ++r;
    }
    return found;
}

void TBaseGrid::SetCellObject(int col, int row, std::unique_ptr<TCellProperties> object) {
    ReplaceCellObject(col, row, std::move(object));
}

void TBaseGrid::ReplaceCellObject(int col, int row, std::unique_ptr<TCellProperties> object) {
    // A null object frees whatever the slot holds. Cell(col) is used instead of CellAt, so
    // clearing never makes a cell.
    if (!object) {
        // Freeing makes no cell.
        if (row >= 0 && row < int(FRows.size()))
            if (TCell* c = FRows[size_t(row)].Cell(col)) c->SetProps(nullptr);
        return;
    }
    TCell* c = CellAt(col, row);
    if (!c) return;
    ++FCellObjectStamp;
    // The counts move only when the object comes from another grid or from none. Re-storing an
    // object of this grid leaves them as they are. An object that arrives with both spans set (not
    // -1) means the range work guarded by FRangesMade can no longer be skipped.
    if (object->OwnerGrid != this) {
        if (object->OwnerGrid) object->OwnerGrid->CellObjectCounted(-1);
        CellObjectCounted(1);
        if (object->CellSpanX != -1 && object->CellSpanY != -1) RangeMade();
    }
    object->OwnerGrid = this;
    object->OwnerCol = col;
    object->OwnerRow = row;
    if (object->Graphic) object->Graphic->SetTally(&FNodeTally);
    // The pointer is kept before the move, because object is empty once the cell owns it.
    TCellProperties* stored = object.get();
    c->SetProps(std::move(object));
    stored->Control.SetGrid(this);
}

std::unique_ptr<TCellProperties> TBaseGrid::TakeCellObject(int col, int row) {
    if (row < 0 || row >= int(FRows.size())) return nullptr;
    TCell* c = FRows[size_t(row)].Cell(col);
    // Cell(col) makes no cell: a cell that was never made, or a row outside the grid, yields null.
    std::unique_ptr<TCellProperties> p = c ? c->TakeProps() : nullptr;
    // The object leaves the grid: it no longer repaints or counts here.
    if (p) {
        ++FCellObjectStamp;
        CellObjectCounted(-1);
        p->OwnerGrid = nullptr;
        p->Control.SetGrid(nullptr);
        if (p->Graphic) p->Graphic->SetTally(nullptr);
    }
    return p;
}

TCellGraphic* TBaseGrid::GetCellGraphicObject(int col, int row) const {
    TCellProperties* p = CellProps(col, row);
    return p ? p->Graphic.get() : nullptr;
}

void TBaseGrid::SetCellGraphicObject(int col, int row, std::unique_ptr<TCellGraphic> graphic) {
    SetCellGraphicObject(col, row, graphic.release());
}

void TBaseGrid::SetCellGraphicObject(int col, int row, TCellGraphic* graphic) {
    // held owns the graphic from here on. Every return before it is stored lets held dispose of
    // it, which is how a cell outside the grid disposes of the graphic.
    TCellGraphicPtr held(graphic);
    TCellProperties* p = CellProps(col, row);
    // When the graphic is already the cell's own, held lets go of it so that it is not disposed of
    // while the cell still keeps it.
    if (p && p->Graphic.get() == graphic) {
        (void)held.release();  // already held by the cell
        return;
    }
    p = EnsureCellProperties(col, row);
    if (!p) return;
    ++FCellObjectStamp;
    if (held) held->SetTally(&FNodeTally);
    p->Graphic = std::move(held);
    InvalidateCellArea(col, row);
}

void TBaseGrid::ClearCell(int col, int row) {
    // The text is written first, while the object still stands. For a covered cell of a range,
    // SetCellText therefore clears the base cell's text.
    SetCellText(col, row, std::string());
    ReplaceCellObject(col, row, nullptr);
}

void TBaseGrid::ClearColumnCells(int col) {
    for (int r = 0; r < RowCount(); ++r) {
        // Here the object goes first. SetCellText then finds no properties and writes this cell,
        // not a range's base.
        ReplaceCellObject(col, r, nullptr);
        SetCellText(col, r, std::string());
    }
}

void TBaseGrid::ClearRowCells(int row) {
    for (int c = 0; c < ColCount(); ++c) {
        ReplaceCellObject(c, row, nullptr);
        SetCellText(c, row, std::string());
    }
}

void TBaseGrid::FreeCellObjects(int col1, int row1, int col2, int row2) {
    // Nothing to free when no cell holds an object.
    if (FCellObjects == 0) return;
    // Both ranges are clamped to what is stored. Cells a row never made hold no objects and are
    // not visited.
    for (int r = std::max(row1, 0); r <= row2 && r < int(FRows.size()); ++r) {
        TGridRow& row = FRows[size_t(r)];
        for (int c = std::max(col1, 0); c <= col2 && c < row.Size(); ++c) row.Cell(c)->SetProps(nullptr);
    }
}

void TBaseGrid::FreeAllCellObjects() {
    FreeCellObjects(0, 0, ColCount() - 1, RowCount() - 1);
}

// ---------------------------------------------------------------------------
// Merged ranges

void TBaseGrid::MergeCellRange(int col, int row, int colCount, int rowCount) {
    // A range never reaches past the grid's cells nor shares one with another.
    if (col < 0 || row < 0 || col >= ColCount() || row >= RowCount()) return;
    // Both extents are cut at the grid's edge. For example, with 10 columns, col 8 and colCount 5
    // leave 2 columns. A count of zero or less ends the call at the next check.
    colCount = std::min(colCount, ColCount() - col);
    rowCount = std::min(rowCount, RowCount() - row);
    if (colCount < 1 || rowCount < 1) return;
    SplitRangesInto({col, row, col + colCount - 1, row + rowCount - 1});
    // A one-cell merge is marked as a base with spans of 0. IsInMergedRange needs a span of 1 or
    // more, so such a cell is not in a range.
    if (colCount > 1 || rowCount > 1) {
        MarkRange(col, row, colCount, rowCount);
    } else if (TCellProperties* p = EnsureCellProperties(col, row)) {
        // A range of one cell: its base with no extra columns or rows.
        p->IsBaseCell = true;
        p->CellSpanX = p->CellSpanY = 0;
        InvalidateCellArea(col, row);
    }
    // A control of a cell of the range covers it now.
    PlaceCellControls();
}

void TBaseGrid::SplitTallRanges(int row, bool continuedOnly) {
    // When no range was ever made, no cell can be in one, and the row is not scanned.
    if (!FRangesMade || row < 0 || row >= RowCount()) return;
    for (int c = 0; c < FRows[size_t(row)].Size(); ++c) {
        if (!IsInMergedRange(c, row)) continue;
        const TGridCoord base = FindBaseCell(c, row);
        const TGridCoord span = GetMergedSpan(c, row);
        // With continuedOnly, only ranges whose base lies above this row are split.
        if (span.Y > 0 && (!continuedOnly || base.Y < row)) SplitMergedRange(base.X, base.Y);
    }
}

void TBaseGrid::MarkRange(int col, int row, int colCount, int rowCount) {
    const bool single = colCount == 1 && rowCount == 1;
    // The range as far as it lies on the grid's cells, its base at the
    // first of them: the cells the grid has are walked, not those asked for.
    const std::int64_t left = std::max(col, 0), top = std::max(row, 0);
    // The sum is taken in 64 bits, so a huge count cannot overflow. For example, col -2 and
    // colCount 5 on a 10-column grid clip to left 0 and right 3, which gives 3 columns from column
    // 0.
    const std::int64_t right = std::min<std::int64_t>(std::int64_t(col) + colCount, ColCount());
    const std::int64_t bottom = std::min<std::int64_t>(std::int64_t(row) + rowCount, RowCount());
    if (left >= right || top >= bottom) return;
    col = int(left);
    row = int(top);
    colCount = int(right - left);
    rowCount = int(bottom - top);
    if (FRangesMade) {
        // The ranges with a cell in the block, as their records stand: what
        // is left of each outside the block no longer makes a range, and
        // its cells that still name that base become plain cells.
        const auto inBlock = [&](int x, int y) {
            return x >= col && x < col + colCount && y >= row && y < row + rowCount;
        };
        std::vector<TGridCoord> bases;
        for (int y = row; y < row + rowCount; ++y)
            for (int x = col; x < col + colCount; ++x) {
                if (!IsInMergedRange(x, y)) continue;
                const TGridCoord b = FindBaseCell(x, y);
                if (std::find(bases.begin(), bases.end(), b) == bases.end()) bases.push_back(b);
            }
        for (const TGridCoord& b : bases) {
            const TGridCoord end = MergedRangeEnd(b.X, b.Y);
            for (int y = b.Y; y <= end.Y; ++y)
                for (int x = b.X; x <= end.X; ++x) {
                    // Cells inside the block are rewritten below. A cell that no longer names this
                    // base already belongs to another range. IsInMergedRange being true makes sure
                    // p is not null.
                    if (inBlock(x, y) || !IsInMergedRange(x, y) || !(FindBaseCell(x, y) == b)) continue;
                    TCellProperties* p = CellProps(x, y);
                    p->IsBaseCell = true;
                    p->CellSpanX = p->CellSpanY = -1;
                    InvalidateCellArea(x, y);
                }
        }
    }
    if (!single) RangeMade();
    for (int x = col; x < col + colCount; ++x)
        for (int y = row; y < row + rowCount; ++y) {
            TCellProperties* p = EnsureCellProperties(x, y);
            if (!p) continue;
            p->IsBaseCell = x == col && y == row;
            if (single) {
                p->CellSpanX = p->CellSpanY = -1;
            } else if (p->IsBaseCell) {
                // The base stores the range's extent minus one. A covered cell stores its offset
                // from the base. For a 3 by 2 block at (2,3), the base stores (2,1), and cell
                // (4,4) also stores (2,1), which FindBaseCell maps back to (2,3).
                p->CellSpanX = colCount - 1;
                p->CellSpanY = rowCount - 1;
            } else {
                p->CellSpanX = x - col;
                p->CellSpanY = y - row;
            }
        }
    for (int x = col; x < col + colCount; ++x)
        for (int y = row; y < row + rowCount; ++y) InvalidateCellArea(x, y);
    PlaceCellControls();
}

void TBaseGrid::SplitRangesInto(const TGridRect& block, bool crossingOnly) {
    if (!FRangesMade) return;
    const int left = std::max(block.Left, 0), top = std::max(block.Top, 0);
    const int right = std::min(block.Right, ColCount() - 1), bottom = std::min(block.Bottom, RowCount() - 1);
    if (left > right || top > bottom) return;
    std::vector<TGridCoord> bases;
    const auto look = [&](int c, int r) {
        if (!IsInMergedRange(c, r)) return;
        const TGridCoord b = FindBaseCell(c, r);
        if (crossingOnly) {
            const TGridCoord span = GetMergedSpan(c, r);
            // With crossingOnly, a range lying wholly inside the block is left merged.
            if (b.X >= left && b.Y >= top && b.X + span.X <= right && b.Y + span.Y <= bottom) return;
        }
        if (std::find(bases.begin(), bases.end(), b) == bases.end()) bases.push_back(b);
    };
    for (int r = top; r <= bottom; ++r) {
        const TGridRow& cells = FRows[size_t(r)];
        // Ranges are rectangles. In a row strictly between the top and bottom rows, a range that
        // crosses the block's edge must cover the left or the right column, so only those two
        // columns are read. The top and bottom rows are read whole.
        if (crossingOnly && r != top && r != bottom) {
            // A range that reaches outside crosses the block's edge.
            look(left, r);
            if (right != left) look(right, r);
            continue;
        }
        for (int c = left; c <= right && c < cells.Size(); ++c) look(c, r);
    }
    for (const TGridCoord& b : bases) SplitMergedRange(b.X, b.Y);
}

void TBaseGrid::SplitMergedRange(int col, int row) {
    // Every cell of the range gets a property object and becomes plain. The texts stay where they
    // are. A cell in no range resolves to itself and is marked plain alone.
    TCellProperties* p = EnsureCellProperties(col, row);
    if (!p) return;
    TGridCoord base = FindBaseCell(col, row);
    if (!EnsureCellProperties(base.X, base.Y)) return;
    const TGridCoord end = MergedRangeEnd(base.X, base.Y);
    for (int x = base.X; x <= end.X; ++x)
        for (int y = base.Y; y <= end.Y; ++y)
            if (TCellProperties* q = EnsureCellProperties(x, y)) {
                q->IsBaseCell = true;
                q->CellSpanX = -1;
                q->CellSpanY = -1;
            }
    for (int x = base.X; x <= end.X; ++x)
        for (int y = base.Y; y <= end.Y; ++y) InvalidateCellArea(x, y);
    PlaceCellControls();
}

bool TBaseGrid::ResolveBaseCell(int col, int row, int& baseCol, int& baseRow) const {
    TGridCoord b = FindBaseCell(col, row);
    baseCol = b.X;
    baseRow = b.Y;
    // This is true when the cell is its own base, which includes every plain cell.
    return b.X == col && b.Y == row;
}

bool TBaseGrid::IsBaseCellAt(int col, int row) const {
    TCellProperties* p = CellProps(col, row);
    // A cell without a property object counts as a base.
    return !p || p->IsBaseCell;
}

bool TBaseGrid::IsInMergedRange(int col, int row) const {
    TCellProperties* p = CellProps(col, row);
    // A one-cell range (spans 0) and a plain cell (spans -1) both give false.
    return p && (p->CellSpanX >= 1 || p->CellSpanY >= 1);
}

bool TBaseGrid::IsMergedAcross(int col, int row) const {
    const TGridCoord b = FindBaseCell(col, row);
    return MergedRangeEnd(b.X, b.Y).X > b.X;
}

bool TBaseGrid::IsMergedDown(int col, int row) const {
    const TGridCoord b = FindBaseCell(col, row);
    return MergedRangeEnd(b.X, b.Y).Y > b.Y;
}

TGridCoord TBaseGrid::MergedRangeEnd(int baseCol, int baseRow) const {
    const TCellProperties* p = CellProps(baseCol, baseRow);
    if (!p) return {baseCol, baseRow};
    // A span is cut to the grid, and -1 clamps to 0, so a plain base ends at itself. For example,
    // base column 8 with span 5 on a 10-column grid gives clamp(5, 0, 1) = 1, so the range ends at
    // column 9.
    return {baseCol + std::clamp(p->CellSpanX, 0, std::max(ColCount() - 1 - baseCol, 0)),
            baseRow + std::clamp(p->CellSpanY, 0, std::max(RowCount() - 1 - baseRow, 0))};
}

TGridCoord TBaseGrid::GetMergedSpan(int col, int row) const {
    TCellProperties* p = CellProps(col, row);
    // A plain cell reports {0, 0}. Otherwise the extent is read from the base cell, so it is the
    // same for every cell of the range.
    if (!p || p->CellSpanX == -1 || p->CellSpanY == -1) return {0, 0};
    const TGridCoord b = FindBaseCell(col, row);
    const TGridCoord end = MergedRangeEnd(b.X, b.Y);
    return {end.X - b.X, end.Y - b.Y};
}

bool TBaseGrid::RowsShareMergedRange(int rowA, int rowB) const {
    bool any = false;
    for (int c = 0; c < ColCount(); ++c) {
        // This is true only when at least one column has a tall range on both rows, and every such
        // column's ranges share a base row.
        if (GetMergedSpan(c, rowA).Y > 0 && GetMergedSpan(c, rowB).Y > 0) {
            if (FindBaseCell(c, rowA).Y != FindBaseCell(c, rowB).Y) return false;
            any = true;
        }
    }
    return any;
}

// ---------------------------------------------------------------------------
// Rows changing places

void TBaseGrid::ReorderRows(const std::vector<TIndexMove>& moves, int firstCol, int lastCol, bool heights) {
    if (moves.empty()) return;
    firstCol = std::max(firstCol, 0);
    lastCol = std::min(lastCol, ColCount() - 1);
    // A binary search by From, which needs moves sorted by From. A row that is not named stays
    // where it is.
    const auto where = [&moves](int r) {
        const auto it =
            std::lower_bound(moves.begin(), moves.end(), r, [](const TIndexMove& m, int row) { return m.From < row; });
        return it != moves.end() && it->From == r ? it->To : r;
    };
    // A range a moving cell belongs to stays whole only when all of it moves
    // and its rows land one under the other in their order.
    // Each range is judged once, by the first of its moving cells met: a
    // tall range is walked once, not once for every row of it that moves.
    if (FRangesMade && firstCol <= lastCol) {
        std::vector<TGridCoord> torn;
        std::unordered_set<std::uint64_t> judged;
        for (const TIndexMove& m : moves) {
            if (m.From == m.To) continue;
            const TGridRow& row = FRows[size_t(m.From)];
            for (int c = firstCol; c <= lastCol && c < row.Size(); ++c) {
                if (!IsInMergedRange(c, m.From)) continue;
                const TGridCoord base = FindBaseCell(c, m.From);
                const TGridCoord span = GetMergedSpan(c, m.From);
                // The rest of the range's columns on this row are skipped.
                c = std::max(c, base.X + span.X);
                // The base column and base row are packed into one 64-bit key.
                if (!judged.insert(std::uint64_t(std::uint32_t(base.X)) << 32 | std::uint32_t(base.Y)).second) continue;
                bool whole = base.X >= firstCol && base.X + span.X <= lastCol;
                // For a range on rows 4 and 5, the moves 4→7 and 5→8 keep it whole, while 4→7 and
                // 5→9 tear it.
                for (int y = 1; whole && y <= span.Y; ++y) whole = where(base.Y + y) == where(base.Y) + y;
                if (!whole) torn.push_back(base);
            }
        }
        for (const TGridCoord& b : torn) SplitMergedRange(b.X, b.Y);
    }
    const size_t n = moves.size();
    const int lo = moves.front().From, span = moves.back().From - lo + 1;
    if (firstCol == 0 && lastCol == ColCount() - 1) {
        std::vector<TGridRow> rows;
        rows.reserve(n);
        for (const TIndexMove& m : moves) rows.push_back(std::move(FRows[size_t(m.From)]));
        // Dense case: for example, 30 moves over a span of 100 rows gives 120 ≥ 100, so rows are
        // written lowest first through slot, which maps each target to its move.
        if (n * 4 >= size_t(span)) {
            // Many moves (a sort): the rows are written in order, as the row
            // list is read fastest.
            std::vector<int> slot(size_t(span), -1);
            for (size_t i = 0; i < n; ++i) slot[size_t(moves[i].To - lo)] = int(i);
            for (int k = 0; k < span; ++k)
                if (slot[size_t(k)] >= 0) FRows[size_t(lo + k)] = std::move(rows[size_t(slot[size_t(k)])]);
        } else {
            for (size_t i = 0; i < n; ++i) FRows[size_t(moves[i].To)] = std::move(rows[i]);
        }
    } else {
        std::vector<TGridCell> cells(n);
        for (int c = firstCol; c <= lastCol; ++c) {
            // All source cells of the column are taken out before any target is written, so a row
            // that is both a source and a target is read before it is overwritten.
            for (size_t i = 0; i < n; ++i)
                if (TGridCell* cell = FRows[size_t(moves[i].From)].Cell(c)) cells[i] = std::move(*cell);
            for (size_t i = 0; i < n; ++i) {
                TGridRow& to = FRows[size_t(moves[i].To)];
                // A target cell is made only when there is content to place or the target already
                // exists.
                if (!cells[i].Empty() || to.Cell(c)) to.Make(c, ColCount()) = std::move(cells[i]);
            }
        }
    }
    if (heights) {
        // Rows of one height change nothing; others are written as one block.
        TAxisSizes& sizes = FRowAxis.Sizes;
        const int h = sizes[size_t(moves.front().From)];
        // When every moving row has the height of the first, the heights stay as they are.
        // Otherwise the sizes from lo over span are copied, the targets are overwritten, and the
        // whole block is put back in one Replace.
        if (std::any_of(moves.begin(), moves.end(), [&](const TIndexMove& m) { return sizes[size_t(m.From)] != h; })) {
            std::vector<int> block(static_cast<size_t>(span));
            for (size_t i = 0; i < block.size(); ++i) block[i] = sizes[size_t(lo) + i];
            for (const TIndexMove& m : moves) block[size_t(m.To - lo)] = sizes[size_t(m.From)];
            sizes.Replace(size_t(lo), block);
        }
    }
    // What was remembered of the objects' places is stale.
    ++FCellObjectStamp;
    PlaceCellControls();
}

void TBaseGrid::ShiftRow(int from, int to) {
    const int lo = std::min(from, to), hi = std::max(from, to);
    // From 2 to 6, the values are lo 2, hi 6 and other 6. From 6 to 2, other is 2.
    const int other = from == lo ? hi : lo;
    // The rows between shift by one together: a range among them stays
    // whole. Parted are the ranges over more than one row that hold the
    // moving row, and those that reach past the shifting rows at their
    // other end. Rows from, lo and hi tell them all.
    if (FRangesMade) {
        std::vector<TGridCoord> torn;
        for (const int r : {from, other}) {
            const int cells = std::min(FRows[size_t(r)].Size(), ColCount());
            for (int c = 0; c < cells; ++c) {
                if (!IsInMergedRange(c, r)) continue;
                const TGridCoord base = FindBaseCell(c, r);
                const TGridCoord span = GetMergedSpan(c, r);
                c = std::max(c, base.X + span.X);
                if (span.Y == 0) continue;  // within one row: it goes with its row
                // Any tall range on the moving row is parted. On the other end row, a range is
                // parted when it reaches past the shifting rows. For example, when moving 2 to 6,
                // a range on row 6 running down into row 7 is parted, because row 7 does not
                // shift.
                const bool parted = r == from || (r == lo ? base.Y < lo : base.Y + span.Y > hi);
                if (parted && std::find(torn.begin(), torn.end(), base) == torn.end()) torn.push_back(base);
            }
        }
        for (const TGridCoord& b : torn) SplitMergedRange(b.X, b.Y);
    }
    // One row out and in again: the row list and the heights are held in
    // blocks, so a far move costs a block and the blocks' count, not every
    // row between.
    TGridRow moving = std::move(FRows[size_t(from)]);
    FRows.Erase(size_t(from), 1);
    FRows.Insert(size_t(to), 1);
    FRows[size_t(to)] = std::move(moving);
    // The heights move by the same rule as the rows.
    FRowAxis.Sizes.Move(size_t(from), size_t(to));
    ++FCellObjectStamp;
    PlaceCellControls();
}

void TBaseGrid::SnapToBaseCell() {
    // Only a cell with properties can be covered. A plain current cell is always its own base.
    if (!CellProps(FCol, FRow)) return;
    TGridCoord b = FindBaseCell(FCol, FRow);
    if (b.X == FCol && b.Y == FRow) return;
    // moveAnchor is true, so the selection collapses to the base cell.
    if (b.X >= 0 && b.Y >= 0 && b.X < ColCount() && b.Y < RowCount()) FocusCell(b.X, b.Y, true);
}

// ---------------------------------------------------------------------------
// Hooks

bool TBaseGrid::DrawAsFixed(int, int) {
    // By default, only the fixed rows and columns are drawn as fixed.
    return false;
}

int TBaseGrid::GetRowIndent(int) {
    return 0;
}

bool TBaseGrid::SkipFirstColumnLine() {
    return false;
}

void TBaseGrid::DrawCellContent(TCanvas& canvas, int col, int row, TRect rect, TGridDrawState) {
    // The drawn text goes through GetCellText. A covered cell therefore shows its base's text, and
    // the display hook applies.
    std::string text = GetCellText(col, row);
    canvas.SetBkMode(cb::gfx::TRANSPARENT);
    canvas.DrawText(text, rect, cb::gfx::DT_SINGLELINE | cb::gfx::DT_VCENTER | cb::gfx::DT_CENTER);
}

void TBaseGrid::LastRowChanged() {}

void TBaseGrid::GetCellAppearance(int, int, TGridDrawState&, bool, bool, bool, TBrush&, TFont&, TAlignment&,
                                  TVAlignment&) {}

void TBaseGrid::GetDisplayText(int col, int row, std::string& text) const {
    // The handler takes a non-const sender, hence the cast. CallOut runs the handler as a call
    // under way.
    if (OnGetDisplText) cb::rtl::CallOut(OnGetDisplText, const_cast<TBaseGrid*>(this), col, row, text);
}

}  // namespace cb::grid
