#pragma once
// TGridTreeNodes: node rows that fold their groups. A node row holds a
// ctNode graphic in column 0 (its span and whether it is contracted);
// contracting a node hides the rows of its group, expanding brings them
// back. Whether the grid has node rows is known without reading its rows:
// the grid counts the node graphics its cells hold (TBaseGrid::NodeTally,
// kept as graphics come, change kind and go), so a grid without one
// answers at once; in a grid with some, a node row found is checked again,
// and the rows are searched again only once a graphic changed kind or cell
// objects moved (TBaseGrid::CellObjectStamp). A paint, a scroll, costs what
// shows, not the row count; so does finding the node above the rows shown
// for the tree lines.
//
// Owned by the grid's private data; it reaches the grid through its public
// interface and hides rows through the grid's row hider.
#include <cstdint>

namespace cb::grid {

class TExtStringGrid;
class TGridRowHider;

class TGridTreeNodes {
public:
    TGridTreeNodes(TExtStringGrid& grid, TGridRowHider& hider) : FGrid(grid), FHider(hider) {}

    bool IsNodeRow(int row) const;
    bool IsNodeContracted(int row) const;
    int GetNodeSpan(int row) const;
    int NodeCount();
    void Expand(int realRow);
    void Contract(int realRow);
    // 0 no tree line, 1 last row of a group, 2 inner row of a group.
    int TreeLinePosition(int row);
    // Whether the grid has node rows.
    bool PaintHasNodes() { return HasNodes(); }
    bool HasNodes();
    // The indent of a row's text under its node (16 pixels a level).
    int RowIndent(int row);

private:
    // Nearest node row at or above a row (-1: none). What was read is
    // remembered while the rows and their graphics stay, so the rows shown
    // after a scroll read only the rows new to them.
    int NodeRowAbove(int row);
    // The first node row after row, or the end.
    int NextNodeRow(int row, int end) const;

    TExtStringGrid& FGrid;  // owner
    TGridRowHider& FHider;  // owner: the grid's, freed after the nodes
    bool FAboveKnown = false;
    int FAboveNode = -1, FAboveEnd = -1, FAboveFrom = 0;
    std::uint32_t FAboveStamp = 0, FAboveChanges = 0;
    // A node row found (-1: none when last searched), and what the search
    // saw: the tally's changes and the grid's cell object stamp.
    int FNodeRow = -1;
    bool FSearched = false;
    std::uint32_t FSearchedChanges = 0;
    std::uint32_t FSearchedStamp = 0;
};

}  // namespace cb::grid
