// The graphics cells hold: finding, creating and removing them, the state
// of check boxes, radio groups and buttons, their sizes, and presses and
// releases on them. See GridGraphics.h.
#include "grid/paint/GridGraphics.h"

#include "grid/ExtStringGridPrivate.h"
#include "grid/draw/FilePicture.h"

#include "platform/gfx/Bitmap.h"

#include <QMouseEvent>

#include <algorithm>
#include <cmath>
#include <cstdint>

namespace cb::grid {

using cb::gfx::TSize;

// Returns ctEmpty when the cell holds no graphic, so callers can test the kind without a null
// check first.
TCellType TGridGraphics::GetCellGraphicType(int col, int row) const {
    const TCellGraphic* g = FGrid.GetCellGraphic(col, row);
    return g ? g->CellType : ctEmpty;
}

// Returns nullptr when there is no cell at (col, row). Otherwise it builds a fresh graphic, hands
// ownership to the grid through SetCellGraphicObject, and returns a raw pointer that stays valid
// only while the grid keeps that graphic.
TCellGraphic* TGridGraphics::CreateCellGraphic(int col, int row) {
    if (!FGrid.CellAt(col, row)) return nullptr;
    auto graphic = std::make_unique<TCellGraphic>();
    TCellGraphic* g = graphic.get();
    FGrid.SetCellGraphicObject(col, row, std::move(graphic));
    return g;
}

// Returns false when the cell has no properties or no graphic. InvalidateCellArea takes a display
// column, so the real column is converted before repainting.
bool TGridGraphics::RemoveCellGraphic(int col, int row) {
    TCellProperties* p = FGrid.CellProps(col, row);
    if (!p || !p->Graphic) return false;
    p->Graphic.reset();  // a shared graphic is only let go
    FGrid.InvalidateCellArea(FGrid.DisplColIndex(col), row);
    return true;
}

// Without the grid's image list there is nothing to index into, so the call is ignored. The index
// is stored on a graphic from CreateCellGraphic.
void TGridGraphics::SetCellImageIndex(int col, int row, int index, TCellHAlign hAlign, TCellVAlign vAlign) {
    if (!FGrid.GridImages) return;
    if (TCellGraphic* g = CreateCellGraphic(col, row)) {
        g->SetImageListIndex(index, hAlign, vAlign);
        FGrid.InvalidateCellArea(FGrid.DisplColIndex(col), row);
    }
}

// ---------------------------------------------------------------------------
// Check boxes and radio groups

namespace {
// These are the three check box kinds. ctCheckBox keeps its state in CellBoolean. The other two
// keep it in the cell text, compared with the grid's check-true string.
bool IsCheckType(TCellType t) {
    return t == ctCheckBox || t == ctDataCheckBox || t == ctVirtCheckBox;
}
}  // namespace

// The cell is first mapped to its base cell, so every cell of a merged range answers from the
// graphic held on the base.
bool TGridGraphics::IsCheckBoxCell(int col, int row) const {
    const TGridCoord b = FGrid.FindBaseCell(col, row);
    return IsCheckType(FGrid.GetCellGraphicType(b.X, b.Y));
}

bool TGridGraphics::IsCheckOrRadioCell(int col, int row) const {
    const TGridCoord b = FGrid.FindBaseCell(col, row);
    const TCellType t = FGrid.GetCellGraphicType(b.X, b.Y);
    return IsCheckType(t) || t == ctRadio;
}

// Returns false and leaves checked untouched when the cell has no check graphic. For the
// text-backed kinds, any text other than the check-true string reads as unchecked.
bool TGridGraphics::GetCheckBoxState(int col, int row, bool& checked) {
    const TCellGraphic* g = FGrid.GetCellGraphic(col, row);
    if (!g || !IsCheckType(g->CellType)) return false;
    if (g->CellType == ctCheckBox) {
        checked = g->CellBoolean;
    } else {
        std::string yes;
        FGrid.GetCheckTrue(col, row, yes);
        checked = FGrid.GetCellText(col, row) == yes;
    }
    return true;
}

// Takes a display column. The real column is used to find the graphic and the display column to
// repaint. Only CellBoolean is written; the cell text is left as it is.
void TGridGraphics::SetCheckBoxState(int displayCol, int row, bool checked) {
    if (TCellGraphic* g = FGrid.GetCellGraphic(FGrid.RealColIndex(displayCol), row)) {
        g->CellBoolean = checked;
        FGrid.InvalidateCellArea(displayCol, row);
    }
}

// With ask set, the grid's CanEditCell may veto the toggle before anything changes. Returns true
// only when a toggle was made.
bool TGridGraphics::ToggleCheckBox(int col, int row, bool ask) {
    TCellGraphic* g = FGrid.GetCellGraphic(col, row);
    if (!g || !IsCheckType(g->CellType)) return false;
    if (ask) {
        bool can = true;
        FGrid.CanEditCell(col, row, can);
        if (!can) return false;
        // The event may have taken the check box (or its row) away.
        g = FGrid.GetCellGraphic(col, row);
        if (!g || !IsCheckType(g->CellType)) return false;
    }
    // For the text-backed kinds, text equal to the true string becomes the false string, and any
    // other text becomes the true string. With true "Y" and false "N", an empty cell becomes "Y".
    if (g->CellType == ctCheckBox) {
        g->CellBoolean = !g->CellBoolean;
    } else {
        std::string yes;
        std::string no;
        FGrid.GetCheckTrue(col, row, yes);
        FGrid.GetCheckFalse(col, row, no);
        FGrid.SetCellText(col, row, FGrid.GetCellText(col, row) == yes ? no : yes);
    }
    FGrid.InvalidateCellArea(FGrid.DisplColIndex(col), row);
    return true;
}

// CellIndex is returned as stored. A value of -1 means the group follows the cell text rather than
// an index, as CycleRadio and ClickRadioItem treat it.
bool TGridGraphics::GetRadioIndex(int col, int row, int& index) const {
    const TCellGraphic* g = FGrid.GetCellGraphic(col, row);
    if (!g || g->CellType != ctRadio) return false;
    index = g->CellIndex;
    return true;
}

// The pointer refers into the graphic on the base cell and is valid only while that graphic lives.
const std::vector<std::string>* TGridGraphics::GetRadioItems(int col, int row) const {
    const TGridCoord b = FGrid.FindBaseCell(col, row);
    const TCellGraphic* g = FGrid.GetCellGraphic(b.X, b.Y);
    return g && g->CellType == ctRadio ? &g->RadioItems : nullptr;
}

bool TGridGraphics::IsRadioCell(int col, int row) const {
    const TGridCoord b = FGrid.FindBaseCell(col, row);
    return FGrid.GetCellGraphicType(b.X, b.Y) == ctRadio;
}

void TGridGraphics::CycleRadio(int col, int row, bool ask) {
    // The radio group as it stands; the events asked below may take it (or
    // its row) away, and then nothing changes.
    auto group = [this, col, row]() -> TCellGraphic* {
        // The group must have at least one item, which keeps items[next] below in range.
        TCellGraphic* g = FGrid.GetCellGraphic(col, row);
        return g && g->CellType == ctRadio && !g->RadioItems.empty() ? g : nullptr;
    };
    TCellGraphic* g = group();
    if (!g) return;
    if (ask) {
        bool can = true;
        FGrid.CanEditCell(col, row, can);
        if (!can || !(g = group())) return;
    }
    // The items are copied because the later GetCellText and SetCellText calls can fire events
    // that change or replace the graphic.
    const std::vector<std::string> items = g->RadioItems;
    const int index = g->CellIndex;
    long long next;
    // With items a, b, c, index 2 wraps to 0 and index 0 becomes 1. In text mode, text "b" gives
    // 2, unknown text gives 0, and text "c" gives 3, which the range check below turns into 0.
    if (index >= 0) {
        // An index at or past the last item (any the graphic was given)
        // goes round to the first.
        next = index >= int(items.size()) - 1 ? 0 : index + 1;
    } else {
        const std::string text = FGrid.GetCellText(col, row);
        // Reading the text can fire events, so the group is looked up again before it is written.
        if (!(g = group())) return;
        const auto at = std::find(items.begin(), items.end(), text);
        next = at == items.end() ? 0 : (at - items.begin()) + 1;
    }
    if (next >= (long long)items.size()) next = 0;
    // In index mode both the index and the text are written; in text mode only the text is.
    if (index >= 0) g->CellIndex = int(next);
    FGrid.SetCellText(col, row, items[size_t(next)]);
    FGrid.InvalidateCellArea(FGrid.DisplColIndex(col), row);
}

// ---------------------------------------------------------------------------
// Other kinds

bool TGridGraphics::IsButtonCell(int col, int row) const {
    const TGridCoord b = FGrid.FindBaseCell(col, row);
    const TCellType t = FGrid.GetCellGraphicType(b.X, b.Y);
    return t == ctButton || t == ctBitButton;
}

// Takes a display column and reads the fields of whatever graphic is there. The low 16 bits of
// CellIndex hold the width and the high 16 bits the height. The rounded CellValue holds the x and
// y offsets in the same way. For example, CellIndex 1310800 gives 80 by 20, and CellValue 327685
// places the button 5 pixels right and 5 down from the cell's corner.
bool TGridGraphics::GetButtonRect(int displayCol, int row, TRect& rect) const {
    const TCellGraphic* g = FGrid.GetCellGraphic(FGrid.RealColIndex(displayCol), row);
    if (!g) return false;
    const TRect cell = FGrid.GetMergedCellRect(displayCol, row);
    const unsigned size = unsigned(g->CellIndex);
    const unsigned offset = unsigned(std::lround(g->CellValue));
    rect.Left = cell.Left + int(offset & 0xFFFF);
    rect.Top = cell.Top + int(offset >> 16);
    rect.Right = rect.Left + int(size & 0xFFFF);
    rect.Bottom = rect.Top + int(size >> 16);
    // Full alignment makes the button span the merged cell on that axis, overriding the packed
    // offset and size.
    if (g->CellVAlign == vaFull) {
        rect.Top = cell.Top;
        rect.Bottom = cell.Bottom;
    }
    if (g->CellHAlign == haFull) {
        rect.Left = cell.Left;
        rect.Right = cell.Right;
    }
    return true;
}

// Returns false unless the graphic is a comment.
bool TGridGraphics::GetCellComment(int col, int row, std::string& text) const {
    const TCellGraphic* g = FGrid.GetCellGraphic(col, row);
    if (!g || g->CellType != ctComment) return false;
    text = g->CellText;
    return true;
}

// Both values are 0 when the cell has no graphic. The graphic's kind is not checked.
void TGridGraphics::GetErrorRange(int col, int row, int& start, int& length) const {
    const TCellGraphic* g = FGrid.GetCellGraphic(col, row);
    start = g ? g->CellErrFrom : 0;
    length = g ? g->CellErrLen : 0;
}

// Returns false unless the graphic is a rotated kind.
bool TGridGraphics::GetRotation(int col, int row, int& angle) const {
    const TCellGraphic* g = FGrid.GetCellGraphic(col, row);
    if (!g || g->CellType != ctRotated) return false;
    angle = g->CellAngle;
    return true;
}

// Returns nullptr unless the graphic is the multi-image kind.
const std::vector<int>* TGridGraphics::GetImageIndexList(int col, int row) const {
    const TCellGraphic* g = FGrid.GetCellGraphic(col, row);
    return g && g->CellType == ctImages ? &g->ImageIndexes : nullptr;
}

// Bitmaps and icons sort by the address of their object, so equal keys mean the same object.
// Image-list cells sort by index. All other cells, including empty ones, give -1.
std::intptr_t TGridGraphics::GetGraphicSortKey(int col, int row) const {
    const TCellGraphic* g = FGrid.GetCellGraphic(col, row);
    if (!g) return -1;
    switch (g->CellType) {
    case ctBitmap:
        return reinterpret_cast<std::intptr_t>(g->Bitmap());
    case ctIcon:
        return reinterpret_cast<std::intptr_t>(g->Icon());
    case ctImageList:
        return g->CellIndex;
    default:
        return -1;
    }
}

// ---------------------------------------------------------------------------
// Sizes

namespace {

// A radio group's items measured in the canvas font, side by side or one
// under the other.
TSize RadioGroupSize(TCanvas& canvas, const TCellGraphic& g) {
    // The result is clamped to the range a widget can take, so a long item list cannot overflow
    // int.
    const auto held = [](std::int64_t v) { return int(std::clamp<std::int64_t>(v, 0, QWIDGETSIZE_MAX)); };
    const std::int64_t line = canvas.TextHeight("gh");
    // CellBoolean lays the items side by side. Each item takes its text width plus 12, on one
    // line. Widths 30 and 40 give 94 by one line.
    if (g.CellBoolean) {
        std::int64_t w = 0;
        for (const auto& item : g.RadioItems) w += canvas.TextWidth(item) + 12;
        return {held(w), held(line)};
    }
    // When the items are stacked, the width is the widest item plus 12, and never less than 12.
    // The height is one line per item, so an empty group is 12 by 0.
    int w = 12;
    for (const auto& item : g.RadioItems) w = std::max(w, canvas.TextWidth(item) + 12);
    return {w, held(line * std::int64_t(g.RadioItems.size()))};
}

// The image kinds, whose width counts only when asked for.
bool IsImageKind(TCellType t) {
    // Only these kinds lose their width in GetCellGraphicSize when placed over text.
    return t == ctBitmap || t == ctIcon || t == ctImageList || t == ctDataImage;
}

}  // namespace

// A missing bitmap, icon, or image list gives 0 by 0 rather than failing.
TSize TGridGraphics::GraphicKindSize(const TCellGraphic& g, TSize area) const {
    // No graphic is larger than a window can be: whatever a list, a count or
    // a picture reports, the cell places and measures it within int.
    const auto held = [](std::int64_t w, std::int64_t h) -> TSize {
        return {int(std::clamp<std::int64_t>(w, 0, QWIDGETSIZE_MAX)),
                int(std::clamp<std::int64_t>(h, 0, QWIDGETSIZE_MAX))};
    };
    const THTMLImageList* images = FGrid.GridImages;
    switch (g.CellType) {
    case ctBitmap:
        if (!g.Bitmap()) return {0, 0};
        return held(g.Bitmap()->Width(), g.Bitmap()->Height());
    case ctIcon:
        if (!g.Icon()) return {0, 0};
        return held(g.Icon()->Width(), g.Icon()->Height());
    case ctImageList:
    case ctDataImage:
        if (!images) return {0, 0};
        return held(images->Width(), images->Height());
    case ctCheckBox:
    case ctDataCheckBox:
    case ctVirtCheckBox:
        // A check box is a square whose side is the look's check size.
        return held(HeldGlyphSize(FGrid.ControlLook.CheckSize()), HeldGlyphSize(FGrid.ControlLook.CheckSize()));
    case ctImages: {
        if (!images) return {0, 0};
        const std::int64_t n = std::int64_t(g.ImageIndexes.size());
        // CellBoolean places the listed images side by side, otherwise stacked. Three indexes on a
        // 16×16 list give 48 by 16, or 16 by 48.
        if (g.CellBoolean) return held(n * images->Width(), images->Height());
        return held(images->Width(), n * images->Height());
    }
    case ctPicture:
    case ctFilePicture: {
        const TSize size = g.GetPictureSize(area.cx, area.cy);
        return held(size.cx, size.cy);
    }
    case ctButton:
    case ctBitButton:
        // The button size is unpacked from CellIndex with the same 16-bit split that GetButtonRect
        // uses.
        return {int(unsigned(g.CellIndex) & 0xFFFF), int(unsigned(g.CellIndex) >> 16)};
    case ctProgressPie:
        // A progress pie is always 20 by 20.
        return {20, 20};
    default:
        return {0, 0};
    }
}

// Returns 0 by 0 when no graphic is present, or when the graphic is gone after the text and font
// events.
TSize TGridGraphics::GetCellGraphicSize(int col, int row) {
    if (!FGrid.GetCellGraphic(col, row)) return {0, 0};
    // The text's and the font's events may take the graphic away or put
    // another in: the graphic is read after them.
    const bool emptyText = FGrid.GetCellText(col, row).empty();
    // The canvas is used only to measure a radio group, in the cell's font.
    TCanvas canvas;
    const TCellGraphic* g = FGrid.GetCellGraphic(col, row);
    if (g && g->CellType == ctRadio) {
        FGrid.SelectCellFont(canvas, col, row);
        g = FGrid.GetCellGraphic(col, row);
    }
    if (!g) return {0, 0};
    const TSize merged = FGrid.GetMergedCellSize(FGrid.DisplColIndex(col), row);
    // The graphic's width counts when it sits before or after the text, or when the cell has no
    // text.
    const bool bitmapWidth = g->CellHAlign == haBeforeText || g->CellHAlign == haAfterText || emptyText;
    TSize size;
    if (g->CellType == ctRadio) {
        size = RadioGroupSize(canvas, *g);
    } else {
        size = GraphicKindSize(*g, merged);
        // An image kind aligned over non-empty text reports width 0. For example, a 16×16 bitmap
        // centred in a cell with text gives 0 by 16.
        if (!bitmapWidth && IsImageKind(g->CellType)) size.cx = 0;
    }
    // Full alignment takes the merged cell's height or width.
    if (g->CellVAlign == vaFull) size.cy = merged.cy;
    if (g->CellHAlign == haFull) size.cx = merged.cx;
    return size;
}

// Unlike the screen size, full alignments are not applied here.
TSize TGridGraphics::GetCellGraphicPrintSize(int col, int row, int availWidth, int availHeight, double scale) {
    const TCellGraphic* g = FGrid.GetCellGraphic(col, row);
    if (!g) return {0, 0};
    if (g->CellType == ctRadio) {
        TCanvas canvas;
        FGrid.SelectCellFont(canvas, col, row);
        // The font's events may have taken the group away.
        g = FGrid.GetCellGraphic(col, row);
        return g && g->CellType == ctRadio ? RadioGroupSize(canvas, *g) : TSize{0, 0};
    }
    if (g->CellType == ctPicture || g->CellType == ctFilePicture) {
        const TSize s = g->GetPictureSize(availWidth, availHeight);
        // Picture sizes are divided by the scale. At scale 2, a 200 by 100 picture prints as 100
        // by 50. A scale of 0 or below leaves the size as reported.
        if (scale <= 0) return s;
        return {int(std::lround(s.cx / scale)), int(std::lround(s.cy / scale))};
    }
    const bool emptyText = FGrid.GetCellText(col, row).empty();
    // The text's events may have taken the graphic away.
    g = FGrid.GetCellGraphic(col, row);
    if (!g) return {0, 0};
    const bool bitmapWidth = g->CellHAlign == haBeforeText || g->CellHAlign == haAfterText || emptyText;
    // Only an image of the list leaves its width out beside a text.
    TSize size = GraphicKindSize(*g, {availWidth, availHeight});
    if (!bitmapWidth && g->CellType == ctImageList) size.cx = 0;
    return size;
}

// ---------------------------------------------------------------------------
// Presses and releases: tree nodes fold and unfold, radio items are chosen,
// in-cell buttons are pushed and check boxes toggled.

bool TGridGraphics::PressNodeOrRadio(int col, int row, int x, int y) {
    // Column 0 of a non-fixed node row folds or unfolds that node. IsNodeContracted is given the
    // display row; ExpandNode and ContractNode are given the real row. Both rows go to the event.
    if (row >= FGrid.FixedRows() && col == 0 && FGrid.IsNodeRow(row)) {
        const int real = FGrid.DisplayToRealRow(row);
        if (FGrid.IsNodeContracted(row)) {
            FGrid.ExpandNode(real);
            FGrid.Fire(FGrid.OnExpandNode, &FGrid, row, real);
        } else {
            FGrid.ContractNode(real);
            FGrid.Fire(FGrid.OnContractNode, &FGrid, row, real);
        }
        // The node events may remove rows, so focus moves only to a row that still exists and is
        // not already current. The column is kept at or past the fixed columns.
        if (row < FGrid.RowCount() && row != FGrid.Row())
            FGrid.FocusCell(std::max(FGrid.Col(), FGrid.FixedCols()), row, true);
        return true;
    }
    // A radio press counts only in a non-fixed cell the grid lets be edited. Otherwise it falls
    // through to the return below.
    if (col >= FGrid.FixedCols() && row >= FGrid.FixedRows() && IsRadioCell(col, row)) {
        bool can = true;
        FGrid.CanEditCell(col, row, can);
        if (can) {
            const TRect r = FGrid.GetMergedCellRect(col, row);
            // The offsets are relative to the merged cell's top-left corner. The y offset goes
            // first, matching ClickRadioItem's parameter order.
            ClickRadioItem(FGrid.RealColIndex(col), row, y - r.Top, x - r.Left);
            return true;
        }
    }
    // Column 0 of a tree belongs to the nodes.
    return col == 0 && FGrid.NodeCount() > 0;
}

// The font is selected before measuring, so widths match what the cell draws.
void TGridGraphics::ClickRadioItem(int col, int row, int yOffset, int xOffset) {
    TCanvas canvas;
    FGrid.SelectCellFont(canvas, col, row);
    const TGridCoord b = FGrid.FindBaseCell(col, row);
    TCellGraphic* g = FGrid.GetCellGraphic(b.X, b.Y);
    if (!g || g->CellType != ctRadio) return;
    const int display = FGrid.DisplColIndex(b.X);
    // Focus moves to the group's base cell before an item is chosen.
    if (FGrid.Col() != display || FGrid.Row() != b.Y) {
        FGrid.FocusCell(display, b.Y, true);
        // The selection's events may have taken the group (or its row) away.
        g = FGrid.GetCellGraphic(b.X, b.Y);
        if (!g || g->CellType != ctRadio) return;
    }
    const TControlStyle style = FGrid.ControlLook.ControlStyle();
    // The glyph width comes from the look for the classic and flat styles, and is 16 otherwise.
    const int r = style == csClassic || style == csFlat ? HeldGlyphSize(FGrid.ControlLook.RadioSize()) : 16;
    const auto& items = g->RadioItems;
    int chosen = -1;
    if (g->CellBoolean) {
        std::int64_t sum = 0;
        // Each item spans its text width plus the glyph plus 2, and both ends are excluded. With
        // widths 30 and 40 and glyph 16, item 0 spans 0 to 48 and item 1 spans 48 to 106. An x of
        // 50 chooses item 1; an x of exactly 48 chooses nothing.
        for (int i = 0; i < int(items.size()) && chosen < 0; ++i) {
            const std::int64_t prev = sum;
            sum += canvas.TextWidth(items[size_t(i)]) + r + 2;
            if (prev < xOffset && xOffset < sum) chosen = i;
        }
    } else {
        // A line is at least the glyph's height. With a line of 18, a y offset of 40 chooses item
        // 2, if there are at least three items.
        const int line = std::max(r, canvas.TextHeight("gh"));
        if (yOffset >= 0 && line > 0 && yOffset / line < int(items.size())) chosen = yOffset / line;
    }
    if (chosen < 0) return;
    // A CellIndex of -1 marks a group that follows its text, so the item's text is written instead
    // of an index.
    if (g->CellIndex == -1)
        FGrid.SetCellText(b.X, b.Y, items[size_t(chosen)]);
    else
        g->CellIndex = chosen;
    FGrid.InvalidateCellArea(display, b.Y);
    // The event gets the real column and row of the base cell together with the chosen index.
    FGrid.Fire(FGrid.OnRadioClick, &FGrid, b.X, b.Y, chosen);
}

// Takes a display column. The cell is always selected and OnClickCell always fires, with row
// before column. The button is drawn pressed and remembered only when (x, y) falls inside its
// rectangle.
bool TGridGraphics::PressCellButton(int col, int row, int x, int y) {
    if (!IsButtonCell(FGrid.RealColIndex(col), row)) return false;
    FGrid.SetSelection({col, row, col, row});
    TRect button;
    if (GetButtonRect(col, row, button) && button.Contains({x, y})) {
        if (TCellGraphic* g = FGrid.GetCellGraphic(FGrid.RealColIndex(col), row)) g->CellBoolean = true;
        FGrid.InvalidateCellArea(col, row);
        FPressedButton = {col, row};
    }
    FGrid.Fire(FGrid.OnClickCell, &FGrid, row, col);
    return true;
}

// OnCanEditCell is consulted only when editing or RangeSelectAndEdit already allows the change,
// and it may still refuse.
bool TGridGraphics::UserMayEditGraphic(int realCol, int row) {
    bool can = (FGrid.Options() & goEditing) || FGrid.MouseActions.RangeSelectAndEdit;
    if (can) FGrid.CanEditCell(realCol, row, can);
    return can;
}

// Toggles without asking again, because callers are expected to have checked UserMayEditGraphic.
// The state is read after the toggle and stays false if the check box is gone.
void TGridGraphics::UserToggleCheckBox(int realCol, int row, int reportedCol) {
    ToggleCheckBox(realCol, row, false);
    bool state = false;
    GetCheckBoxState(realCol, row, state);
    FGrid.Fire(FGrid.OnCheckBoxClick, &FGrid, reportedCol, row, state);
}

// Returns false, leaving the press to other handlers, for fixed cells, non-check cells, or cells
// the user may not edit.
bool TGridGraphics::PressCheckBox(int col, int row) {
    if (col < FGrid.FixedCols() || row < FGrid.FixedRows() || !IsCheckBoxCell(FGrid.RealColIndex(col), row))
        return false;
    if (!UserMayEditGraphic(FGrid.RealColIndex(col), row)) return false;
    if (FGrid.focusPolicy() != Qt::NoFocus) FGrid.setFocus(Qt::MouseFocusReason);
    UserToggleCheckBox(FGrid.RealColIndex(col), row, col);
    // OnCheckBoxClick may have taken the cell away.
    const bool there = col < FGrid.ColCount() && row < FGrid.RowCount();
    // Focus moves to the pressed cell unless AlwaysEdit is set or the cell is already current.
    if (there && !FGrid.Navigation.AlwaysEdit && (FGrid.Col() != col || FGrid.Row() != row))
        FGrid.FocusCell(col, row, true);
    if (there && FGrid.HideFocusRect) FGrid.InvalidateCellArea(col, row);
    FGrid.Click();
    FGrid.SuppressClick();
    return true;
}

// The press position is taken in widget coordinates and truncated to int.
bool TGridGraphics::ReleaseCellButton(QMouseEvent* event) {
    const int x = int(event->position().x());
    const int y = int(event->position().y());
    // A pending press is cleared before its event fires, so a handler that calls back here does
    // not see it twice. The button's event fires wherever the release lands.
    if (FPressedButton.X >= 0) {
        const TGridCoord cell = FPressedButton;
        FPressedButton = {-1, -1};
        if (TCellGraphic* g = FGrid.GetCellGraphic(FGrid.RealColIndex(cell.X), cell.Y)) g->CellBoolean = false;
        FGrid.InvalidateCellArea(cell.X, cell.Y);
        // OnButtonClick receives the real column, while FPressedButton holds the display column.
        FGrid.Fire(FGrid.OnButtonClick, &FGrid, FGrid.RealColIndex(cell.X), cell.Y);
        FGrid.SuppressClick();
        FGrid.BaseMouseRelease(event);
        return true;
    }
    // A release on a button that was not pressed does nothing.
    const TGridCoord c = FGrid.MouseCoord(x, y);
    // Returns false when the release is outside any button cell, leaving it to the caller.
    if (c.X < 0 || c.Y < 0 || !IsButtonCell(FGrid.RealColIndex(c.X), c.Y)) return false;
    TRect button;
    if (!GetButtonRect(c.X, c.Y, button) || !button.Contains({x, y})) return false;
    FGrid.SuppressClick();
    FGrid.BaseMouseRelease(event);
    return true;
}

void TGridGraphics::ReleaseCheckOrRadio(int x, int y) {
    const TGridCoord c = FGrid.MouseCoord(x, y);
    // Releases outside the grid or over fixed columns report nothing.
    if (c.X < 0 || c.Y < 0 || c.X < FGrid.FixedCols()) return;
    const int rc = FGrid.RealColIndex(c.X);
    bool state = false;
    int index = 0;
    // A check box takes precedence over a radio group. Both events report the display column.
    if (GetCheckBoxState(rc, c.Y, state)) {
        FGrid.Fire(FGrid.OnCheckBoxMouseUp, &FGrid, c.X, c.Y, state);
    } else if (GetRadioIndex(rc, c.Y, index)) {
        FGrid.Fire(FGrid.OnRadioMouseUp, &FGrid, c.X, c.Y, index);
    }
}

// ---------------------------------------------------------------------------
// The grid's graphics members

TCellGraphic* TExtStringGrid::GetCellGraphic(int col, int row) const {
    // The grid's graphics members forward to FD->Graphics; only GetCellGraphic reads the stored
    // object directly.
    return GetCellGraphicObject(col, row);
}
TCellType TExtStringGrid::GetCellGraphicType(int col, int row) const {
    return FD->Graphics.GetCellGraphicType(col, row);
}
TCellGraphic* TExtStringGrid::CreateCellGraphic(int col, int row) {
    return FD->Graphics.CreateCellGraphic(col, row);
}
bool TExtStringGrid::RemoveCellGraphic(int col, int row) {
    return FD->Graphics.RemoveCellGraphic(col, row);
}
void TExtStringGrid::SetCellImageIndex(int col, int row, int index, TCellHAlign hAlign, TCellVAlign vAlign) {
    FD->Graphics.SetCellImageIndex(col, row, index, hAlign, vAlign);
}
bool TExtStringGrid::IsCheckBoxCell(int col, int row) const {
    return FD->Graphics.IsCheckBoxCell(col, row);
}
bool TExtStringGrid::IsCheckOrRadioCell(int col, int row) const {
    return FD->Graphics.IsCheckOrRadioCell(col, row);
}
bool TExtStringGrid::GetCheckBoxState(int col, int row, bool& checked) {
    return FD->Graphics.GetCheckBoxState(col, row, checked);
}
void TExtStringGrid::SetCheckBoxState(int displayCol, int row, bool checked) {
    FD->Graphics.SetCheckBoxState(displayCol, row, checked);
}
bool TExtStringGrid::ToggleCheckBox(int col, int row, bool ask) {
    return FD->Graphics.ToggleCheckBox(col, row, ask);
}
bool TExtStringGrid::GetRadioIndex(int col, int row, int& index) const {
    return FD->Graphics.GetRadioIndex(col, row, index);
}
const std::vector<std::string>* TExtStringGrid::GetRadioItems(int col, int row) const {
    return FD->Graphics.GetRadioItems(col, row);
}
bool TExtStringGrid::IsRadioCell(int col, int row) const {
    return FD->Graphics.IsRadioCell(col, row);
}
void TExtStringGrid::CycleRadio(int col, int row, bool ask) {
    FD->Graphics.CycleRadio(col, row, ask);
}
bool TExtStringGrid::IsButtonCell(int col, int row) const {
    return FD->Graphics.IsButtonCell(col, row);
}
bool TExtStringGrid::GetButtonRect(int displayCol, int row, TRect& rect) const {
    return FD->Graphics.GetButtonRect(displayCol, row, rect);
}
bool TExtStringGrid::GetCellComment(int col, int row, std::string& text) const {
    return FD->Graphics.GetCellComment(col, row, text);
}
void TExtStringGrid::GetErrorRange(int col, int row, int& start, int& length) const {
    FD->Graphics.GetErrorRange(col, row, start, length);
}
bool TExtStringGrid::GetRotation(int col, int row, int& angle) const {
    return FD->Graphics.GetRotation(col, row, angle);
}
const std::vector<int>* TExtStringGrid::GetImageIndexList(int col, int row) const {
    return FD->Graphics.GetImageIndexList(col, row);
}
std::intptr_t TExtStringGrid::GetGraphicSortKey(int col, int row) const {
    return FD->Graphics.GetGraphicSortKey(col, row);
}
TSize TExtStringGrid::GetCellGraphicSize(int col, int row) {
    return FD->Graphics.GetCellGraphicSize(col, row);
}
TSize TExtStringGrid::GetCellGraphicPrintSize(int col, int row, int availWidth, int availHeight, double scale) {
    return FD->Graphics.GetCellGraphicPrintSize(col, row, availWidth, availHeight, scale);
}
// The column is expected to be a real column; PressNodeOrRadio converts from display before
// calling.
void TExtStringGrid::ClickRadioItem(int col, int row, int yOffset, int xOffset) {
    FD->Graphics.ClickRadioItem(col, row, yOffset, xOffset);
}

}  // namespace cb::grid
