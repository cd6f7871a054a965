// TExtStringGrid made and unmade: the constructor makes the grid's parts
// (editing in place from grid/edit, the data operations from grid/data)
// and the destructor lets them go first. These two stand above the parts
// in the grid's order, so the rest of the grid never calls up into them.
#include "grid/ExtStringGridPrivate.h"

#include "grid/FooterPanel.h"

#include <QApplication>
#include <QComboBox>
#include <QLineEdit>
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

TExtStringGrid::~TExtStringGrid() {
    if (ColumnSize.Save) {
        try {
            SaveColumnWidths();
        } catch (const std::exception&) {
            // The widths are not kept when the store cannot be written.
        }
    }
    SetDestroying();
    // The parts go first: they may still call on the grid; so do the
    // in-cell controls.
    for (auto& part : FD->Parts) part.reset();
    delete FD->Input.InlineEdit.data();
    delete FD->Input.InlineCombo.data();
    FD->Input.GridTimer.stop();
    FD->Input.PanTimer.stop();
    if (FD->FForm) FD->FForm->removeEventFilter(this);
    FD->FFixedFont.OnChange = nullptr;
    FD->FActiveCellFont.OnChange = nullptr;
    FreeAllCellObjects();
}

}  // namespace cb::grid
