// TGridTreeNodes: node rows, folding their groups and the tree lines.
#include "grid/rows/GridTreeNodes.h"

#include "grid/ExtStringGridPrivate.h"
#include "grid/util/GridLimits.h"

#include <algorithm>
#include <cstdint>

namespace cb::grid {

// ---------------------------------------------------------------------------
// The grid's entry points

bool TExtStringGrid::IsNodeRow(int row) const {
    return FD->TreeNodes.IsNodeRow(row);
}

bool TExtStringGrid::IsNodeContracted(int row) const {
    return FD->TreeNodes.IsNodeContracted(row);
}

int TExtStringGrid::GetNodeSpan(int row) const {
    return FD->TreeNodes.GetNodeSpan(row);
}

int TExtStringGrid::NodeCount() const {
    return FD->TreeNodes.NodeCount();
}

void TExtStringGrid::ExpandNode(int realRow) {
    FD->TreeNodes.Expand(realRow);
}

void TExtStringGrid::ContractNode(int realRow) {
    FD->TreeNodes.Contract(realRow);
}

int TExtStringGrid::GetTreeLinePosition(int row) {
    return FD->TreeNodes.TreeLinePosition(row);
}

int TExtStringGrid::GetRowIndent(int row) {
    return FD->TreeNodes.RowIndent(row);
}

bool TExtStringGrid::SkipFirstColumnLine() {
    return FD->TreeNodes.PaintHasNodes();
}

// ---------------------------------------------------------------------------
// Nodes

bool TGridTreeNodes::IsNodeRow(int row) const {
    return FGrid.GetCellGraphicType(0, row) == ctNode;
}

bool TGridTreeNodes::IsNodeContracted(int row) const {
    const TCellGraphic* g = FGrid.GetCellGraphic(0, row);
    return g && g->CellType == ctNode && g->CellBoolean;
}

int TGridTreeNodes::GetNodeSpan(int row) const {
    const TCellGraphic* g = FGrid.GetCellGraphic(0, row);
    return g && g->CellType == ctNode ? g->CellIndex : -1;
}

int TGridTreeNodes::NodeCount() {
    if (!HasNodes()) return 0;
    int n = 0;
    for (int r = 0; r < FGrid.RowCount(); ++r)
        if (IsNodeRow(r)) ++n;
    return n;
}

bool TGridTreeNodes::HasNodes() {
    // No node graphic in the grid's cells: no node row, known without a look
    // at the rows.
    const TNodeTally& tally = FGrid.NodeTally();
    if (tally.Nodes == 0) return false;
    if (FNodeRow >= 0 && FNodeRow < FGrid.RowCount() && IsNodeRow(FNodeRow)) return true;
    const std::uint32_t stamp = FGrid.CellObjectStamp();
    if (FSearched && FNodeRow < 0 && tally.Changes == FSearchedChanges && stamp == FSearchedStamp) return false;
    FNodeRow = -1;
    for (int r = 0; r < FGrid.RowCount(); ++r)
        if (IsNodeRow(r)) {
            FNodeRow = r;
            break;
        }
    FSearched = true;
    FSearchedChanges = tally.Changes;
    FSearchedStamp = stamp;
    return FNodeRow >= 0;
}

int TGridTreeNodes::RowIndent(int row) {
    const TCellProperties* p = FGrid.GetCellObject(0, row);
    // A level the cell's properties carry is held to what a column can show.
    return p && PaintHasNodes() ? HoldExtent(std::int64_t(p->NodeLevel) * 16) : 0;
}

int TGridTreeNodes::NextNodeRow(int row, int end) const {
    for (int r = row + 1; r < end; ++r)
        if (IsNodeRow(r)) return r;
    return end;
}

// ---------------------------------------------------------------------------
// Folding

void TGridTreeNodes::Expand(int realRow) {
    const THiddenRowRecords& hidden = FHider.Rows();
    // A row out of view is no node to click.
    if (hidden.IsHidden(realRow)) return;
    const int b = hidden.RealToDisplay(realRow);
    TCellGraphic* g = FGrid.GetCellGraphic(0, b);
    if (!g || g->CellType != ctNode || !g->CellBoolean) return;
    g->CellBoolean = false;
    FGrid.InvalidateCellArea(0, b);
    const int e = g->CellIndex != 0 ? b + 1 : NextNodeRow(b, FGrid.RowCount());
    FHider.Unhide(hidden.DisplayToReal(b) + 1, hidden.DisplayToReal(e) - 1);
}

void TGridTreeNodes::Contract(int realRow) {
    // An editor control open on the current cell is closed first, its value
    // in the cell, whatever the fold then hides.
    if (FGrid.EditorShown() && FGrid.EditorKind() != edNormal) {
        const cb::desktop::TWidgetAlive<TExtStringGrid> alive(&FGrid);
        FGrid.HideControlEditor();
        // A handler of the edit's end may have freed the grid.
        if (!alive) return;
    }
    const THiddenRowRecords& hidden = FHider.Rows();
    if (hidden.IsHidden(realRow)) return;
    const int b = hidden.RealToDisplay(realRow);
    TCellGraphic* g = FGrid.GetCellGraphic(0, b);
    if (!g || g->CellType != ctNode || g->CellBoolean) return;
    g->CellBoolean = true;
    FGrid.InvalidateCellArea(0, b);
    // The footer row stays in view.
    const int end = FGrid.RowCount() - FGrid.FixedFooters();
    const int e =
        g->CellIndex > 0 ? int(std::min<std::int64_t>(std::int64_t(b) + g->CellIndex, end)) : NextNodeRow(b, end);
    if (e <= b + 1) return;
    // The shown rows of the group, whatever is out of view among them.
    FHider.Hide(hidden.DisplayToReal(b + 1), hidden.DisplayToReal(e) - 1);
}

// ---------------------------------------------------------------------------
// Tree lines

int TGridTreeNodes::NodeRowAbove(int row) {
    const int from = FGrid.FixedRows();
    if (row < from) return -1;
    // Known: the nearest node at or above row FAboveEnd is FAboveNode (-1:
    // none); it holds while no graphic changed kind and no object or row
    // moved, and the node found is still one.
    const std::uint32_t stamp = FGrid.CellObjectStamp(), changes = FGrid.NodeTally().Changes;
    const bool known = FAboveKnown && FAboveStamp == stamp && FAboveChanges == changes && FAboveFrom == from &&
                       FAboveEnd < FGrid.RowCount() && (FAboveNode < 0 || IsNodeRow(FAboveNode));
    if (known && row > FAboveNode && row <= FAboveEnd) return FAboveNode;
    // Rows below those known are read down to them; others down to the
    // nearest node.
    const int stop = known && row > FAboveEnd ? FAboveEnd + 1 : from;
    int found = stop > from ? FAboveNode : -1;
    for (int r = row; r >= stop; --r)
        if (IsNodeRow(r)) {
            found = r;
            break;
        }
    FAboveKnown = true;
    FAboveStamp = stamp;
    FAboveChanges = changes;
    FAboveFrom = from;
    FAboveNode = found;
    FAboveEnd = row;
    return found;
}

int TGridTreeNodes::TreeLinePosition(int row) {
    // A row the grid does not have has no line.
    if (row < 0 || row >= FGrid.RowCount() || IsNodeRow(row)) return 0;
    if (row == FGrid.RowCount() - FGrid.FixedFooters() - 1) return 1;
    const int n = NodeRowAbove(row);
    if (n < 0) return 0;
    return GetNodeSpan(n) == row - n + 1 && !IsNodeContracted(n) ? 1 : 2;
}

}  // namespace cb::grid
