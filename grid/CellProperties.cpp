/*
 * Ties a cell's property object and its control to the grid that holds them. Each property object
 * counts itself to its grid when made and when destroyed, and the control reports each widget it
 * takes or drops, on both widget and grid changes. Owner, GetBaseCell and RepaintOwner ask the
 * grid where the object lies and update the stored column and row from what they find.
 */
#include "grid/CellProperties.h"

#include "grid/BaseGrid.h"

#include "platform/rtl/Property.h"

#include <algorithm>
#include <memory>
#include <mutex>
#include <unordered_set>

namespace cb::grid {

// Returns one stored copy per distinct name, so cells share it. An empty name gives nullptr, which
// FontName reads as empty. Set elements keep their address across inserts.
const std::string* InternFontName(const std::string& name) {
    if (name.empty()) return nullptr;
    static std::mutex lock;
    static std::unordered_set<std::string> names;
    std::lock_guard<std::mutex> guard(lock);
    return &*names.insert(name).first;
}

TCellControl& TCellControl::operator=(QWidget* widget) {
    // The grid loses the old widget's count before it gains the new one's.
    if (widget == FWidget.data()) return *this;
    if (FGrid && FWidget) FGrid->CellControlCounted(FWidget, -1);
    FWidget = widget;
    if (FGrid && widget) FGrid->CellControlCounted(widget, 1);
    return *this;
}

void TCellControl::SetGrid(TBaseGrid* grid) {
    // The widget's count moves from the old grid to the new one.
    if (grid == FGrid) return;
    if (FGrid && FWidget) FGrid->CellControlCounted(FWidget, -1);
    FGrid = grid;
    if (FGrid && FWidget) FGrid->CellControlCounted(FWidget, 1);
}

TCellControl::~TCellControl() {
    if (FGrid && FWidget) FGrid->CellControlCounted(FWidget, -1);
}

TCellProperties::TCellProperties(TBaseGrid* grid, int col, int row) : OwnerGrid(grid) {
    Control.FGrid = grid;
    OwnerCol = col;
    OwnerRow = row;
    if (OwnerGrid) OwnerGrid->CellObjectCounted(1);
}

TCellProperties::~TCellProperties() {
    if (OwnerGrid) OwnerGrid->CellObjectCounted(-1);
}

void TCellProperties::Assign(const TCellProperties& s) {
    TCellPropertiesSettings::operator=(s);
    // The grid is told of a range only when neither span is -1.
    if (OwnerGrid && CellSpanX != -1 && CellSpanY != -1) OwnerGrid->RangeMade();
    RepaintOwner();
}

TGridCoord TCellProperties::Owner() {
    if (OwnerGrid) {
        const TGridCoord at = OwnerGrid->LocateCellObject(this, false);
        // A negative column means the grid no longer finds the object, and the stored place is
        // kept.
        if (at.X < 0) return at;
        OwnerCol = at.X;
        OwnerRow = at.Y;
    }
    return {OwnerCol, OwnerRow};
}

TGridCoord TCellProperties::GetBaseCell() const {
    const TGridCoord at = OwnerGrid ? OwnerGrid->LocateCellObject(this, false) : TGridCoord{OwnerCol, OwnerRow};
    // For example, an object at (5,3) with spans 2 and 7 has its base at (3,0), because the row
    // offset is clamped to 3.
    if (IsBaseCell || CellSpanX == -1 || CellSpanY == -1 || at.X < 0) return at;
    // Offsets held to the grid, as the grid reads them.
    return {at.X - std::clamp(CellSpanX, 0, at.X), at.Y - std::clamp(CellSpanY, 0, at.Y)};
}

const std::string& TCellProperties::FontName() const {
    static const std::string kEmpty;
    return FFontName ? *FFontName : kEmpty;
}

void TCellProperties::RepaintOwner() {
    // Only a cell in view needs painting: the object is looked for there.
    if (!OwnerGrid) return;
    const TGridCoord at = OwnerGrid->LocateCellObject(this, true);
    // Not in view: nothing is painted and the stored place stays.
    if (at.X < 0) return;
    OwnerCol = at.X;
    OwnerRow = at.Y;
    OwnerGrid->InvalidateCellArea(at.X, at.Y);
}

void TCellProperties::SetBrushColor(TColor value) {
    cb::rtl::SetProperty(FBrushColor, value, [this] { RepaintOwner(); });
}

void TCellProperties::SetVAlignment(TVAlignment value) {
    cb::rtl::SetProperty(FVAlignment, value, [this] { RepaintOwner(); });
}

void TCellProperties::SetWordWrap(bool value) {
    cb::rtl::SetProperty(FWordWrap, value, [this] { RepaintOwner(); });
}

}  // namespace cb::grid
