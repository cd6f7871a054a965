// TExtStringGrid made: the constructor makes the grid's parts (editing in
// place from grid/edit, the data operations from grid/data). It stands
// above the parts in the grid's order, so the rest of the grid never calls
// up into it. The destructor lets the parts go through their base class, so
// it stands below them, in grid/ExtStringGrid.cpp, with the vtable and type
// info every part uses.
#include "grid/ExtStringGridPrivate.h"

#include "grid/FooterPanel.h"

#include <QApplication>
#include <QStyle>

#include <algorithm>

namespace cb::grid {

TExtStringGrid::TExtStringGrid(QWidget* parent)
    : TBaseGrid(parent), FD(std::make_unique<TExtStringGridPrivate>(*this)) {
    FD->Parts[size_t(TGridPartKind::Edit)] = MakeGridEditPart(*this);
    FD->Parts[size_t(TGridPartKind::Data)] = MakeGridDataPart(*this);
    FD->FFooterPanel = new TFooterPanel(this);
    auto repaint = [this] { InvalidateGrid(); };
    Bands.OnChange = repaint;
    BackGround.OnChange = repaint;
    ControlLook.OnChange = repaint;
    CellNode.OnChange = repaint;
    FloatingFooter.OnChange = [this] { RepaintFooterPanel(); };
    FloatingFooter.OnLayoutChange = [this] { LayoutFloatingFooter(); };
    MergeColumnList.OnChange = [this](TIntList&, int, int) {
        SplitAllColumnMerges();
        MergeListedColumns();
    };
    ColumnSize.OnStretch = [this] { StretchColumnToFit(ColumnSize.StretchColumn); };
    SortSettings.SetOwner([this] { return FixedRows(); });
    FD->FFixedFont.SetName("Tahoma");
    Font().SetName("Tahoma");
    FD->FFixedFont.OnChange = [this](cb::gfx::TGraphicsObject&) { InvalidateGrid(); };
    FD->FActiveCellFont.SetStyle(cb::gfx::fsBold);
    FD->FActiveCellFont.OnChange = [this](cb::gfx::TGraphicsObject&) { InvalidateGrid(); };
    SetDefaultRowHeight(21);
    FD->FFixedRowHeight = 21;
    FD->FScrollWidth = QApplication::style()->pixelMetric(QStyle::PM_ScrollBarExtent);
    MinRowHeight = DefaultRowHeight();
    ConnectScrollBars();
    WheelScrollLines = std::max(QApplication::wheelScrollLines(), 1);
    setAcceptDrops(true);
    setMouseTracking(true);
    FD->Input.GridTimer.start(500, this);
    WatchForm();
}

}  // namespace cb::grid
