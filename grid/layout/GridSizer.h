#pragma once
// TGridSizer: the grid's sizing. It measures what cells need and fits
// columns and rows to it (within the grid's limits and its owner's say),
// keeps the stretch column filling the client area, scales all columns or
// rows when the user sizes one, follows the window's and the form's size,
// keeps whole rows in view with IntegralHeight, and saves and loads the
// column widths in the settings store or an INI file.
//
// Owned by the grid's private data; it reaches the grid through its public
// interface and measures with the grid's cell fonts and mark-up measure (a
// friend of the grid for those).
#include "grid/layout/SizingState.h"
#include "grid/util/GridTypes.h"

#include <cstdint>
#include <vector>

namespace cb::gfx {
class TCanvas;
}

namespace cb::grid {

class TCellGraphic;
class TExtStringGrid;

class TGridSizer {
public:
    explicit TGridSizer(TExtStringGrid& grid) : FGrid(grid) {}

    // Width and height a cell's content needs, margins included.
    cb::gfx::TSize MeasureCellContent(int col, int row, bool wrap);
    void MeasureColumnWidth(int col, bool onlyGrow);
    // Every column from 0 (or from FixedCols), plus extra pixels each.
    void FitColumnWidths(bool fromFirstColumn, int extra);
    void MeasureRowHeight(int row, bool onlyGrow);
    void SetRowHeightForLines(int row, int lines, int extra);
    int RowLineCount(int row);

    bool AutoSize() const { return FState.AutoSize(); }
    // On: every normal column fits its content plus 10 pixels.
    void SetAutoSize(bool value);
    bool IntegralHeight() const { return FState.IntegralHeight(); }
    void SetIntegralHeight(bool value);
    // Places the grid; with IntegralHeight the height shows whole rows.
    void SetBounds(int left, int top, int width, int height);

    // Gives the column (-1: the last) the width the others leave free.
    void StretchColumnToFit(int col);
    bool IsNearSizingEdge(int x, int y) const;
    // A press starts sizing a column or row: its size then is remembered.
    void NoteSizingStart(TGridState state, int index);
    // The user sized a column (row): the others may scale with it.
    void ColumnSized(int col);
    void RowSized(int row);

    // The grid's column widths changed, its widget was resized, its form was.
    void ColWidthsChanged();
    void Resized();
    void FormResized(int oldWidth, int oldHeight, int newWidth, int newHeight);
    // The grid is shown: the stored widths come, once.
    void Shown();

    void SaveColumnWidths();
    // Loading (also a caller's) makes the widths the stored ones' heirs:
    // only widths once loaded are saved.
    void LoadColumnWidths();
    bool WidthsLoaded() const { return FState.WidthsLoaded(); }

private:
    // A cell's content measured in the canvas font.
    cb::gfx::TSize MeasureContentWith(cb::gfx::TCanvas& canvas, int col, int row, bool wrap,
                                      const TCellGraphic* graphic);
    // The widths columns first .. last need for their content.
    std::vector<int> MeasureColumnWidths(int first, int last);
    // A measured width, given to the owner and kept within the limits.
    void ApplyMeasuredWidth(int col, int width, bool onlyGrow);
    // Columns (rows) from first on, except one, take their size times factor.
    void ScaleSizes(bool columns, int first, int except, double factor);
    // The width of every column but col, summed without a pass over them.
    std::int64_t OtherColumnsWidth(int col) const;

    TExtStringGrid& FGrid;  // owner
    TSizingState FState;
};

}  // namespace cb::grid
