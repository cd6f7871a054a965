#pragma once
// TExtStringGridPrivate: the private data of TExtStringGrid (its
// d-pointer), for the grid's own sources only (the parts and tests reach
// the little they need of it through GridAccess.h). The state of the
// grid's looks, painting, scroll bars and hints lives here, the input
// state (input/GridInputState.h), the row filter's state
// (rows/GridRowFilter.h), the row a sort follows, and the objects of each
// concern, with their code in that concern's folder: the disjunct
// selections (selection/GridSelection.h), cell graphics
// (paint/GridGraphics.h), mouse (input/GridMouse.h), hidden rows, tree
// nodes and the row filter (rows/), sizing (layout/GridSizer.h); and the
// parts the grid offers its input events to (GridPart.h).
#include "grid/ExtStringGrid.h"
#include "grid/GridPart.h"
#include "grid/input/GridInputState.h"
#include "grid/input/GridMouse.h"
#include "grid/layout/GridSizer.h"
#include "grid/markup/HTMLHintWindow.h"
#include "grid/paint/GridGraphics.h"
#include "grid/rows/GridRowFilter.h"
#include "grid/rows/GridRowHider.h"
#include "grid/rows/GridTreeNodes.h"
#include "grid/selection/GridSelection.h"

#include "platform/rtl/BoundedStep.h"

#include <QPointer>

#include <algorithm>
#include <array>
#include <climits>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace cb::grid {

class THTMLHintWindow;

class TExtStringGridPrivate {
public:
    explicit TExtStringGridPrivate(TExtStringGrid& grid)
        : Selection(grid), Graphics(grid), Mouse(grid), RowHider(grid), TreeNodes(grid, RowHider),
          RowFilter(grid, RowHider, FilterState), Sizer(grid) {}

    // Before the row filter, which works on it.
    TRowFilterState FilterState;
    TGridSelection Selection;
    TGridGraphics Graphics;
    TGridMouse Mouse;
    TGridRowHider RowHider;
    TGridTreeNodes TreeNodes;
    TGridRowFilter RowFilter;
    TGridSizer Sizer;
    // Indexed by TGridPartKind; offered input in that order.
    std::array<std::unique_ptr<TGridPart>, 2> Parts;

    TGridInputState Input;

    // The row a sort follows (TGridAccess::SortTrackedRow); row exchanges
    // move it with its row.
    int SortTrackedRow = -1;
    // Changes of the cell storage so far (rows or columns added, removed,
    // moved, sorted, hidden): work that asked a handler about a row knows
    // whether the rows stayed where they were.
    std::uint64_t StorageChanges = 0;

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
    int FMaxEditLength = 0;
    bool FMultilinecells = false;
    cb::gfx::TBitmap FRowIndicator;
    THTMLPictureCache FPictureCache;
    THTMLMeasureCache FHTMLMeasure;
    std::unique_ptr<THTMLHintWindow> FHintWindow;

    QPointer<QWidget> FForm;
    int FFormWidth = 0;
    int FFormHeight = 0;

    TFooterPanel* FFooterPanel = nullptr;  // part: owned as a child widget

    TScrollType FScrollType = ssNormal;
    TColor FScrollColor = clNone;
    int FScrollWidth = 16;
    bool FScrollProportional = false;
    bool FFlatScrollActive = false;
    // A dragged thumb's scroll is under way (it sets the thumb again).
    bool FThumbFollowing = false;
    bool FScrollHintShown = false;
    std::unique_ptr<THTMLHintWindow> FScrollHintWindow;
    TBorderStyle FBorderStyle = bsSingle;
};

// What drawing and measuring take of the grid's settings: the text margin
// held to none .. kMaxTextMargin pixels a side, and a cell's font size with
// the zoom step added, held within int.
inline TPoint HeldTextMargin(const TExtStringGrid& grid) {
    return HoldTextMargin(grid.TextMargin);
}

// A check box's or radio item's size as drawn and hit: ControlLook's,
// held to none .. kMaxGlyphSize pixels (the style draws a glyph through an
// image of its size).
inline constexpr int kMaxGlyphSize = 1024;

inline int HeldGlyphSize(int size) {
    return std::clamp(size, 0, kMaxGlyphSize);
}

inline void AddZoomStep(TFont& font, int zoom) {
    if (zoom != 0) font.SetSize(cb::rtl::HoldInRange(std::int64_t(font.Size()) + zoom, INT_MIN, INT_MAX));
}

// The grid's edit part as the grid sees it (nullptr when another part was
// put in place).
inline TGridEditing* EditingOf(const TExtStringGrid& grid) {
    return dynamic_cast<TGridEditing*>(grid.Part(TGridPartKind::Edit));
}

}  // namespace cb::grid
