// The cell editors of the edit part: each editor kind's control in a
// TCellControlEditor (CellEditor.h), and the custom editor link, whose
// control is the link's own.
#include "grid/EditLink.h"
#include "grid/ExtStringGrid.h"
#include "grid/GridAccess.h"
#include "grid/edit/GridEditPart.h"
#include "grid/edit/GridEditorControls.h"
#include "grid/edit/InplaceEdit.h"
#include "grid/edit/RichEdit.h"

#include <QWidget>

namespace cb::grid {

namespace {

// ---------------------------------------------------------------------------
// The custom editor link

class TLinkEditor : public TCellEditor {
public:
    // The placeholder lets Widget() return a widget even before any link is set; it is a child of
    // the grid and is held for the editor's lifetime.
    TLinkEditor(TGridEditPart& part) : FPart(part), FHolder(std::make_unique<QWidget>(&part.Grid())) {}
    // The link's control once built; a placeholder before.
    QWidget* Widget() override {
        // The part's link is read again on every call rather than kept, because it can be replaced
        // or cleared between calls.
        TEditLink* link = FPart.EditLink;
        QWidget* c = link ? link->EditorControl() : nullptr;
        return c ? c : FHolder.get();
    }
    TEditorFamily Family() const override { return TEditorFamily::Link; }
    void Fill(TEditorType, const std::string& text) override {
        TEditLink* link = FPart.EditLink;
        TExtStringGrid& g = FPart.Grid();
        if (!link) return;
        // The rectangle covers the whole merged area of the current cell, not just its own column
        // and row.
        const TRect r = g.GetMergedCellRect(g.Col(), g.Row());
        TBrush brush;
        TFont font;
        font.Assign(g.Font());
        // The grid's font and colour are the defaults; EditorLook may change them for the cell's
        // real column index.
        brush.SetColor(g.Color());
        TGridAccess::EditorLook(g, g.RealColIndex(g.Col()), g.Row(), brush, font);
        const cb::desktop::TWidgetAlive<TExtStringGrid> alive(&g);
        // The TRect edges become a QRect origin and size: for example, Left 10 and Right 60 give a
        // width of 50.
        link->StartEdit(g, g.Col(), g.Row(), QRect(r.Left, r.Top, r.Right - r.Left, r.Bottom - r.Top), brush.Color(),
                        font, text);
        // The grid's editor-settings event may free the link or the grid.
        if (!alive || FPart.EditLink != link) return;
        // The filters are installed only after the alive check. They go on the control and on
        // every child it has at this point, so that the part sees their keys.
        if (QWidget* c = link->EditorControl()) {
            c->installEventFilter(&FPart);
            for (QWidget* child : c->findChildren<QWidget*>()) child->installEventFilter(&FPart);
        }
        // A link's popup is a separate window, so it needs its own filter to route its keys
        // through the part.
        if (QWidget* popup = link->PopupWindow()) popup->installEventFilter(&FPart);
    }
    std::optional<std::string> Value() override {
        TEditLink* link = FPart.EditLink;
        // With no link the result is nullopt, and nothing is written back to the cell.
        return link ? std::optional<std::string>(link->ReadValue()) : std::nullopt;
    }
    void Reset(const std::string& text) override {
        if (FPart.EditLink) FPart.EditLink->WriteValue(text);
    }
    // The link placed its control itself.
    void Place(const QRect& cell) override {
        TEditLink* link = FPart.EditLink;
        // Only an in-place link is placed over the cell; for any other edit style the control is
        // left where the link put it.
        if (link && link->EditStyle == esInplace) link->Place(cell);
    }
    void DescribeKeyState(TEditorKeyState& s) override {
        if (TEditLink* link = FPart.EditLink) {
            // The link's key wishes are copied into the router's state; with no link the state
            // stays as the caller passed it.
            s.WantLeftRight = link->WantKeyLeftRight;
            s.WantUpDown = link->WantKeyUpDown;
            s.WantHomeEnd = link->WantKeyHomeEnd;
            s.WantPriorNext = link->WantKeyPriorNext;
            s.WantReturn = link->WantKeyReturn;
            s.WantEscape = link->WantKeyEscape;
        }
    }
    void Hidden() override {
        if (FPart.EditLink) FPart.EditLink->EndEdit();
    }

private:
    TGridEditPart& FPart;              // owner
    std::unique_ptr<QWidget> FHolder;  // stands in while no link is set
};

}  // namespace

// Kinds that share a control get the same type, such as the four spin kinds; the control learns
// the kind when it is filled from the cell.
std::unique_ptr<TCellEditor> MakeCellEditor(TGridEditPart& part, TEditorType kind) {
    TExtStringGrid& grid = part.Grid();
    switch (kind) {
    case edNormal:
        return std::make_unique<TCellControlEditor<TExtInplaceEdit>>(grid);
    case edPassword:
        return std::make_unique<TCellControlEditor<TGridPasswordEdit>>(grid);
    case edSpinEdit:
    case edFloatSpinEdit:
    case edTimeSpinEdit:
    case edDateSpinEdit:
        return std::make_unique<TCellControlEditor<TGridSpin>>(grid);
    case edComboEdit:
    case edComboList:
        return std::make_unique<TCellControlEditor<TGridCombo>>(grid);
    case edUniComboEdit:
    case edUniComboList:
        return std::make_unique<TCellControlEditor<TGridUniCombo>>(grid);
    case edEditBtn:
    case edNumericEditBtn:
    case edFloatEditBtn:
    case edUniEditBtn:
        return std::make_unique<TCellControlEditor<TGridEditBtn>>(grid);
    case edUnitEditBtn:
        return std::make_unique<TCellControlEditor<TGridUnitEditBtn>>(grid);
    case edCheckBox:
        return std::make_unique<TCellControlEditor<TGridCheckBox>>(grid);
    case edButton:
        return std::make_unique<TCellControlEditor<TGridButton>>(grid);
    case edDateEdit:
    case edDateEditUpDown:
    case edTimeEdit:
        return std::make_unique<TCellControlEditor<TGridDatePicker>>(grid);
    case edUniEdit:
    case edUniMemo:
        return std::make_unique<TCellControlEditor<TGridUniEdit>>(grid);
    case edCustom:
        // The custom kind is built from the part, not the grid, because its editor reads the
        // part's EditLink on each call.
        return std::make_unique<TLinkEditor>(part);
    case edRichEdit:
        return std::make_unique<TCellControlEditor<TExtRichEdit>>(grid);
    default:
        // Any kind not listed here gives nullptr, so the caller must handle an editor that is
        // missing.
        return nullptr;
    }
}

}  // namespace cb::grid
