/*
 * Handles a grid's data actions: sorting by a click on a fixed row, CSV import, sort dispatch, the
 * clipboard shortcuts and the fill handle. Mouse work runs in two stages. MouseRelease only
 * records the pending fill or sort and returns false so the grid handles the release;
 * MouseReleased then acts on it. FPress, set on each press, tells a sort click from a drag.
 */
#include "grid/data/GridDataPart.h"

#include "grid/ExtStringGrid.h"
#include "grid/GridAccess.h"
#include "grid/data/CsvImport.h"
#include "grid/input/GridMouse.h"
#include "platform/rtl/Event.h"
#include "platform/rtl/ScopeGuard.h"

#include <QKeyEvent>
#include <QMouseEvent>

#include <utility>

namespace cb::grid {

TGridDataPart::TGridDataPart(TExtStringGrid& grid) : FGrid(grid), FClipboard(grid) {
    // The paste hook goes to the grid's OnClipboardBeforePasteCell, so a handler may change or
    // refuse each pasted value.
    FClipboard.OnClipboardBeforePasteCell = [this](QObject* sender, int col, int row, std::string& value, bool& allow) {
        // A handler that frees the grid ends the paste there (Fire).
        FGrid.Fire(FGrid.OnClipboardBeforePasteCell, sender, col, row, value, allow);
    };
}

void TGridDataPart::ClickSort(int col, bool shift) {
    TExtStringGrid& g = FGrid;
    TSortSettings& ss = g.SortSettings;
    if (ss.AutoColumnMerge) g.SplitAllColumnMerges();
    if (ss.IndexShow) {
        TSortIndexList& list = g.SortIndexes;
        // Shift adds the column as a further ascending index, or flips it when listed. A plain
        // click on the only index flips it; any other plain click resets the list to this column
        // ascending.
        if (shift) {
            if (list.FindIndex(col) < 0)
                list.AddIndex(col, true);
            else
                list.ToggleIndex(col);
        } else if (list.Count() == 1 && TSortIndexList::Column(list.Item(0)) == col) {
            list.ToggleIndex(col);
        } else {
            list.Clear();
            list.AddIndex(col, true);
        }
        g.SortByIndex();
    } else {
        if (col == ss.Column) {
            ss.Direction = ss.Direction == sdAscending ? sdDescending : sdAscending;
        } else {
            ss.Column = col;
            ss.Direction = sdAscending;
        }
        const int left = g.LeftCol();
        // With row select and KeepHorizScroll, the left column is restored after the sort.
        const bool keepLeft = g.Navigation.KeepHorizScroll && (g.Options() & goRowSelect);
        if (g.NodeCount() > 0)
            g.SortNodeGroups();
        else
            g.SortByColumn();
        if (keepLeft) g.SetLeftCol(left);
    }
    if (ss.AutoColumnMerge) g.MergeListedColumns();
    g.InvalidateGrid();
    g.Fire(g.OnClickSort, &g, ss.Column);
}

bool TGridDataPart::ImportCSV(const std::string& fileName, bool append) {
    TExtStringGrid* g = &FGrid;
    cb::grid::ImportCSV(FGrid, fileName, append, [g](int percent) {
        if (g->OnFileProgress) cb::rtl::CallOut(g->OnFileProgress, g, percent);
    });
    return true;
}

bool TGridDataPart::Sort(TGridSortKind kind) {
    switch (kind) {
    case TGridSortKind::ByColumn:
        cb::grid::SortByColumn(FGrid);
        break;
    case TGridSortKind::ByIndex:
        cb::grid::SortByIndex(FGrid);
        break;
    case TGridSortKind::NodeGroups:
        cb::grid::SortNodeGroups(FGrid);
        break;
    }
    return true;
}

bool TGridDataPart::KeyPress(QKeyEvent& event) {
    TExtStringGrid& g = FGrid;
    if (!g.Navigation.AllowClipboardShortCuts) return false;
    // Only Shift, Ctrl and Alt count, and they must match exactly: Ctrl+Shift+C copies nothing.
    const auto mods = event.modifiers() & (Qt::ShiftModifier | Qt::ControlModifier | Qt::AltModifier);
    const int key = event.key();
    enum {
        None,
        Copy,
        Cut,
        Paste
    } what = None;
    if (mods == Qt::ControlModifier && (key == Qt::Key_C || key == Qt::Key_Insert))
        what = Copy;
    else if ((mods == Qt::ControlModifier && key == Qt::Key_X) || (mods == Qt::ShiftModifier && key == Qt::Key_Delete))
        what = Cut;
    else if ((mods == Qt::ControlModifier && key == Qt::Key_V) || (mods == Qt::ShiftModifier && key == Qt::Key_Insert))
        what = Paste;
    if (what == None) return false;
    // An event may set allow to false, but the key is still accepted and reported as handled.
    bool allow = true;
    switch (what) {
    case Copy:
        g.Fire(g.OnClipboardCopy, &g, allow);
        if (allow) FClipboard.CopySelection();
        break;
    case Cut:
        g.Fire(g.OnClipboardCut, &g, allow);
        if (allow) FClipboard.CutSelection();
        break;
    case Paste:
        g.Fire(g.OnClipboardPaste, &g, allow);
        if (allow) FClipboard.PasteSelection();
        break;
    case None:
        break;
    }
    event.accept();
    return true;
}

bool TGridDataPart::MousePress(QMouseEvent& event) {
    TExtStringGrid& g = FGrid;
    const int x = int(event.position().x()), y = int(event.position().y());
    // Recorded for each press, of any button, so MouseRelease can check that a sort click began in
    // the same cell.
    FPress = g.MouseCoord(x, y);
    if (event.button() != Qt::LeftButton || g.MouseZone() != 5) return false;
    // The resize handle: the block is copied now and filled on release.
    FClipboard.CopySelection();
    const TGridRect s = g.Selection();
    FFillFrom = {s.Left, s.Top};
    FFillOnReleased = false;
    FSortOnReleased = -1;
    // Without editing the grid sees the press (OnMouseDown), the selection
    // staying as it was.
    if (!(g.Options() & goEditing)) TGridAccess::ToolkitPressKeepingSelection(g, event);
    FFilling = true;
    return true;
}

bool TGridDataPart::MouseMove(QMouseEvent& event) {
    if (!FFilling) return false;
    TExtStringGrid& g = FGrid;
    const TGridCoord c = g.MouseCoord(int(event.position().x()), int(event.position().y()));
    // The selection grows only right and down from the block's top-left; elsewhere the pointer
    // leaves it as it was.
    if (c.X >= FFillFrom.X && c.Y >= FFillFrom.Y) g.SetSelection({FFillFrom.X, FFillFrom.Y, c.X, c.Y});
    return true;
}

bool TGridDataPart::MouseRelease(QMouseEvent& event) {
    TExtStringGrid& g = FGrid;
    FFillOnReleased = false;
    FSortOnReleased = -1;
    if (FFilling) {
        // The grid ends the press first (OnClick, OnMouseUp), then the
        // block is filled (MouseReleased).
        FFilling = false;
        FFillOnReleased = event.button() == Qt::LeftButton;
        return false;
    }
    const TGridCoord press = FPress;
    FPress = {-1, -1};
    if (event.button() != Qt::LeftButton) return false;
    const int x = int(event.position().x()), y = int(event.position().y());
    const TGridCoord c = g.MouseCoord(x, y);
    const TSortSettings& ss = g.SortSettings;
    // A release that ends sizing, a move or a double click's fit does not sort.
    if (!TGridAccess::Mouse(g).ReleaseMaySort(x, y)) return false;
    // Only a fixed row sorts: a click on a data row never does.
    if (c.X < 0 || c.X != press.X || c.Y != ss.Row() || press.Y != ss.Row() || ss.Row() >= g.FixedRows() || !ss.Show ||
        g.RowCount() <= 2 || (c.X < g.FixedCols() && !ss.FixedCols))
        return false;
    // The sort follows the grid's own handling of the release.
    FSortOnReleased = c.X;
    FSortShift = event.modifiers() & Qt::ShiftModifier;
    return false;
}

void TGridDataPart::MouseReleased(QMouseEvent&) {
    TExtStringGrid& g = FGrid;
    // std::exchange consumes the pending work, so each release acts once.
    const bool fill = std::exchange(FFillOnReleased, false);
    const int sortCol = std::exchange(FSortOnReleased, -1);
    if (fill) {
        // FillMode lets the paste write as if editing were on. PasteSelection pastes the block
        // copied at press and, with AllowSmartClipboard, extends it.
        FClipboard.FillMode = true;
        cb::desktop::TWidgetAlive<TExtStringGrid> alive(&g);
        auto endFill = cb::rtl::OnScopeExit([this, &alive] {
            if (alive) FClipboard.FillMode = false;
        });
        FClipboard.PasteSelection();
        return;
    }
    // The column is checked again, as the grid may have lost columns since the release.
    if (sortCol < 0 || sortCol >= g.ColCount()) return;
    // A handler that frees the grid ends the release there (Fire).
    bool doSort = true;
    g.Fire(g.OnCanSort, &g, sortCol, doSort);
    if (doSort) ClickSort(sortCol, FSortShift);
}

std::unique_ptr<TGridPart> MakeGridDataPart(TExtStringGrid& grid) {
    return std::make_unique<TGridDataPart>(grid);
}

}  // namespace cb::grid
