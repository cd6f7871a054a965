#pragma once
// The per-cell property object: created the first time a writer needs it,
// owned by the grid's cell. Also records merged ranges: the top-left (base)
// cell holds the range's extent, every covered cell its offset from the base.
#include "grid/CellGraphic.h"
#include "grid/util/GridTypes.h"

#include <QPointer>
#include <QWidget>

#include <cstdint>
#include <memory>
#include <string>

namespace cb::grid {

class TBaseGrid;

// Font face names are few and repeat over thousands of cells: each cell keeps
// a pointer to one shared copy. The empty name is the null pointer.
const std::string* InternFontName(const std::string& name);

// The control a cell holds (not owned; empties when it goes). Putting one
// in tells the grid of the property object, which from then on places it
// on its cell while the cell is in view and gives it no size otherwise
// (TBaseGrid::PlaceCellControls). Reads as the widget it holds.
class TCellControl {
public:
    TCellControl() = default;
    // A copy holds the same widget; the grid stays with the holder.
    TCellControl(const TCellControl& other) : FWidget(other.FWidget) {}
    TCellControl& operator=(const TCellControl& other) { return *this = other.FWidget.data(); }
    TCellControl& operator=(QWidget* widget);
    ~TCellControl();

    QWidget* data() const { return FWidget.data(); }
    operator QWidget*() const { return FWidget.data(); }  // NOLINT: reads as the widget it holds
    QWidget* operator->() const { return FWidget.data(); }
    bool operator==(const TCellControl& other) const { return FWidget == other.FWidget; }

    // The grid of the property object that holds it changed.
    void SetGrid(TBaseGrid* grid);

private:
    friend class TCellProperties;
    QPointer<QWidget> FWidget;
    TBaseGrid* FGrid = nullptr;  // owner: the grid that counts the cells holding a control
};

// The settings of a cell that Assign copies whole: everything but the cell
// object, graphic, grid, paint stamp and footer kind.
class TCellPropertiesSettings {
public:
    bool IsBaseCell = true;
    int CellSpanX = -1;
    int CellSpanY = -1;
    int OwnerCol = 0;
    int OwnerRow = 0;
    TAlignment Alignment = taLeftJustify;
    TColor BorderColor = 0;
    int BorderWidth = 0;
    TColor FontColor = clNone;
    int FontSize = 0;
    TFontStyles FontStyle = 0;
    TEditorType Editor = edNormal;
    bool ReadOnly = false;
    int NodeLevel = 0;
    TCellControl Control;
    std::uint8_t BrushStyle = 0;  // cb::gfx::TBrushStyle, bsSolid
    bool operator==(const TCellPropertiesSettings&) const = default;

protected:
    TColor FBrushColor = clNone;
    const std::string* FFontName = nullptr;  // static: an interned name
    TVAlignment FVAlignment = vtaTop;
    bool FWordWrap = false;
};

class TCellProperties : public TCellPropertiesSettings {
public:
    // Counted by the grid while OwnerGrid names it.
    TCellProperties(TBaseGrid* grid, int col, int row);
    TCellProperties(const TCellProperties&) = delete;
    TCellProperties& operator=(const TCellProperties&) = delete;
    ~TCellProperties();

    const TCellPropertiesSettings& Settings() const { return *this; }
    // Copies the settings, then repaints the owner cell.
    void Assign(const TCellProperties& source);

    // Where the object lives: OwnerCol and OwnerRow, checked against the
    // grid and brought up to date when rows or columns moved since they
    // were set ({-1, -1} in no cell the grid shows, as in a hidden row).
    // The grid keeps them only where it writes to the object, so that
    // moving rows costs nothing per object.
    TGridCoord Owner();
    // The base cell of the range this cell belongs to (the cell itself when
    // it is not covered).
    TGridCoord GetBaseCell() const;

    void* CellObject = nullptr;      // tag: the caller's data, handed back
    TBaseGrid* OwnerGrid = nullptr;  // owner
    TCellGraphicPtr Graphic;
    std::uint32_t PaintStamp = 0;
    std::uint8_t FooterCalcKind = 0;

    TColor BrushColor() const { return FBrushColor; }
    void SetBrushColor(TColor value);
    const std::string& FontName() const;
    void SetFontName(const std::string& name) { FFontName = InternFontName(name); }
    const std::string* FontNameRef() const { return FFontName; }
    TVAlignment VAlignment() const { return FVAlignment; }
    void SetVAlignment(TVAlignment value);
    bool WordWrap() const { return FWordWrap; }
    void SetWordWrap(bool value);

private:
    void RepaintOwner();
};

}  // namespace cb::grid
