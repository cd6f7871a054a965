#pragma once
// TExtStringGridPrivate: the private part of TExtStringGrid (its d-pointer),
// for the grid's own sources only. The state of the grid's looks, painting,
// scroll bars and hints lives here. The disjunct selections, cell graphics,
// mouse, hidden rows, tree nodes, row filter and sizing are parts of the
// grid with their state and code (GridSelectionPart.h, GridGraphicsPart.h,
// GridMousePart.h, GridRowHider.h, GridTreeNodes.h, GridRowFilter.h,
// GridSizer.h), and so are the parts the grid offers its input events to
// (GridPart.h).
#include "grid/ExtStringGrid.h"
#include "grid/GridGraphicsPart.h"
#include "grid/GridMousePart.h"
#include "grid/GridPart.h"
#include "grid/GridRowFilter.h"
#include "grid/GridRowHider.h"
#include "grid/GridSelectionPart.h"
#include "grid/GridSizer.h"
#include "grid/GridTreeNodes.h"
#include "grid/input/GridInputState.h"
#include "grid/markup/HTMLHintWindow.h"

#include <QPointer>

#include <array>
#include <memory>
#include <string>
#include <vector>

namespace cb::grid {

class THTMLHintWindow;

class TExtStringGridPrivate {
public:
    explicit TExtStringGridPrivate(TExtStringGrid& grid)
        : Selection(grid), Graphics(grid), Mouse(grid), RowHider(grid), TreeNodes(grid, RowHider),
          RowFilter(grid, RowHider), Sizer(grid) {}

    TGridSelectionPart Selection;
    TGridGraphicsPart Graphics;
    TGridMousePart Mouse;
    TGridRowHider RowHider;
    TGridTreeNodes TreeNodes;
    TGridRowFilter RowFilter;
    TGridSizer Sizer;
    // Indexed by TGridPartKind; offered input in that order.
    std::array<std::unique_ptr<TGridPart>, 2> Parts;

    TGridInputState Input;

    int FFixedRowHeight = 21;
    int FFixedFooters = 0;
    int FFixedRightCols = 0;
    bool FFixedRowAlways = false;
    bool FFixedColAlways = false;

    // Colours of the last cell whose appearance was looked up for painting,
    // before selection colours: its content is drawn from them without a
    // second lookup (see DrawCellContent).
    struct TPaintLook {
        bool Valid = false;
        int Col = 0, Row = 0;
        TColor Brush = 0, FontColor = 0;
    };
    TPaintLook FPaintLook;

    std::vector<std::string> FColumnHeaders;
    std::vector<std::string> FRowHeaders;

    int FRepaintSuspendCount = 0;

    TFont FFixedFont;
    TFont FActiveCellFont;
    bool FActiveCellShow = false;
    TColor FActiveCellColor = cb::gfx::clGray;
    TColor FSelectionColor = cb::gfx::clHighlight;
    TColor FSelectionTextColor = cb::gfx::clHighlightText;
    bool FShowSelection = true;
    bool FSelectionRectangle = false;
    bool FSelectionResizer = false;
    TGridLook FLook = glSoft;
    bool FFlat = false;
    TColor FURLColor = cb::gfx::clBlue;
    bool FURLShow = false;
    bool FURLFull = false;
    TVAlignment FVAlignment = vtaTop;
    bool FWordWrap = false;
    bool FMultilinecells = false;
    cb::gfx::TBitmap FRowIndicator;
    THTMLPictureCache FPictureCache;
    THTMLMeasureCache FHTMLMeasure;
    std::unique_ptr<THTMLHintWindow> FHintWindow;

    QPointer<QWidget> FForm;
    int FFormWidth = 0;
    int FFormHeight = 0;

    TFooterPanel* FFooterPanel = nullptr;  // owned as a child widget

    TScrollType FScrollType = ssNormal;
    TColor FScrollColor = clNone;
    int FScrollWidth = 16;
    bool FScrollProportional = false;
    bool FFlatScrollActive = false;
    bool FScrollHintShown = false;
    std::unique_ptr<THTMLHintWindow> FScrollHintWindow;
    TBorderStyle FBorderStyle = bsSingle;
};

// The grid's edit part as the grid sees it (nullptr when another part was
// put in place).
inline TGridEditing* EditingOf(const TExtStringGrid& grid) {
    return dynamic_cast<TGridEditing*>(grid.Part(TGridPartKind::Edit));
}

}  // namespace cb::grid
