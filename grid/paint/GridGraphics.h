#pragma once
// TGridGraphics: the graphics cells hold:
// finding, creating and removing them, the state of check boxes, radio
// groups and buttons, their sizes, and what presses and releases on them
// do (tree nodes fold and unfold, radio items are chosen, in-cell buttons
// are pushed and check boxes toggled). The grid's graphics members forward
// here. Columns are real columns unless named display columns.
#include "grid/CellGraphic.h"
#include "grid/util/GridTypes.h"

#include "platform/gfx/Geometry.h"

#include <cstdint>
#include <string>
#include <vector>

class QMouseEvent;

namespace cb::grid {

class TExtStringGrid;

class TGridGraphics {
public:
    explicit TGridGraphics(TExtStringGrid& grid) : FGrid(grid) {}

    // --- the graphics of cells ----------------------------------------------------
    TCellType GetCellGraphicType(int col, int row) const;
    TCellGraphic* CreateCellGraphic(int col, int row);
    bool RemoveCellGraphic(int col, int row);
    void SetCellImageIndex(int col, int row, int index, TCellHAlign hAlign, TCellVAlign vAlign);
    bool IsCheckBoxCell(int col, int row) const;
    bool IsCheckOrRadioCell(int col, int row) const;
    bool GetCheckBoxState(int col, int row, bool& checked);
    void SetCheckBoxState(int displayCol, int row, bool checked);
    bool ToggleCheckBox(int col, int row, bool ask);
    bool GetRadioIndex(int col, int row, int& index) const;
    const std::vector<std::string>* GetRadioItems(int col, int row) const;
    bool IsRadioCell(int col, int row) const;
    void CycleRadio(int col, int row, bool ask);
    bool IsButtonCell(int col, int row) const;
    bool GetButtonRect(int displayCol, int row, TRect& rect) const;
    bool GetCellComment(int col, int row, std::string& text) const;
    void GetErrorRange(int col, int row, int& start, int& length) const;
    bool GetRotation(int col, int row, int& angle) const;
    const std::vector<int>* GetImageIndexList(int col, int row) const;
    std::intptr_t GetGraphicSortKey(int col, int row) const;

    // --- sizes ----------------------------------------------------------------------
    cb::gfx::TSize GetCellGraphicSize(int col, int row);
    cb::gfx::TSize GetCellGraphicPrintSize(int col, int row, int availWidth, int availHeight, double scale);
    // The size of a graphic by its kind, with its width; a picture fitted
    // into area. Nothing for a radio group: its size comes from its font.
    cb::gfx::TSize GraphicKindSize(const TCellGraphic& graphic, cb::gfx::TSize area) const;

    // --- presses and releases (display columns, at the base cell pressed) -----
    // True when they end the press (release).
    bool PressNodeOrRadio(int col, int row, int x, int y);
    bool PressCellButton(int col, int row, int x, int y);
    bool PressCheckBox(int col, int row);
    // Picks the radio item under an offset inside the cell (real column).
    void ClickRadioItem(int col, int row, int yOffset, int xOffset);
    // Whether the user may change the check box or radio group of a cell
    // (real column): goEditing or RangeSelectAndEdit, then OnCanEditCell.
    bool UserMayEditGraphic(int realCol, int row);
    // Toggles a check box for the user and fires OnCheckBoxClick with the
    // column the caller reports.
    void UserToggleCheckBox(int realCol, int row, int reportedCol);
    bool ReleaseCellButton(QMouseEvent* event);
    void ReleaseCheckOrRadio(int x, int y);

private:
    TExtStringGrid& FGrid;  // owner
    // The in-cell button pressed and not yet released (display column).
    TGridCoord FPressedButton{-1, -1};
};

}  // namespace cb::grid
