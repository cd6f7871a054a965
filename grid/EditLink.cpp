#include "grid/EditLink.h"

#include "grid/ExtStringGrid.h"
#include "grid/ExtStringGridPrivate.h"
#include "platform/rtl/Event.h"

#include <QCoreApplication>
#include <QKeyEvent>
#include <QWidget>

namespace cb::grid {

TEditLink::~TEditLink() {
    // An edit the link shows ends with it: its control is gone, so the cell
    // keeps its text.
    if (Editing())
        if (TGridEditing* part = EditingOf(*FGrid)) part->CancelEditor();
}

TExtStringGrid* TEditLink::Grid() const {
    return FGrid;
}

void TEditLink::FocusEditor(bool editor) {
    if (editor) {
        if (QWidget* c = EditorControl()) c->setFocus(Qt::OtherFocusReason);
    } else if (FGrid) {
        FGrid->setFocus(Qt::OtherFocusReason);
    }
}

void TEditLink::PlaceEditor(const QRect& rect) {
    QWidget* c = EditorControl();
    if (!c) return;
    const int line = FGrid ? FGrid->GridLineWidth() : 0;
    c->setGeometry(rect.left(), rect.top(), std::max(rect.width() - line, 1), std::max(rect.height() - line, 1));
}

void TEditLink::SetEditorVisible(bool visible) {
    if (QWidget* c = EditorControl()) c->setVisible(visible);
}

void TEditLink::StoreEditorValue(const std::string& text) {
    if (FGrid && FGrid->Col() >= 0 && FGrid->Row() >= 0) FGrid->SetEditedCellText(FGrid->Col(), FGrid->Row(), text);
}

bool TEditLink::Editing() const {
    return FGrid && FGrid->EditorShown() && FGrid->EditorKind() == edCustom && FGrid->EditLink() == this;
}

void TEditLink::CloseEditor() {
    if (!Editing()) return;
    StoreEditorValue(ReadEditorValue());
    FGrid->HideControlEditor();
}

void TEditLink::ClosePopupEditor() {
    // The popup goes with the editor (EndEdit).
    CloseEditor();
}

void TEditLink::PopupDeactivated() {
    if (!Editing()) return;
    if (TGridEditing* part = EditingOf(*FGrid)) {
        // The value may free the link or the grid.
        const cb::rtl::TObjectRef<TEditLink> self(this);
        part->GiveInplaceLinkValue();
        if (!self || !Editing()) return;
    }
    if (FKeyExit)
        StoreEditorValue(ReadEditorValue());
    else
        ClosePopupEditor();
}

bool TEditLink::LeavesEditor(int key) const {
    switch (key) {
    case Qt::Key_Tab:
    case Qt::Key_Backtab:
        return true;
    case Qt::Key_Return:
    case Qt::Key_Enter:
        return !WantKeyReturn;
    case Qt::Key_Escape:
        return !WantKeyEscape;
    case Qt::Key_PageUp:
    case Qt::Key_PageDown:
        return !WantKeyPriorNext;
    case Qt::Key_End:
        return !WantKeyHomeEnd;
    case Qt::Key_Left:
    case Qt::Key_Right:
        return !WantKeyLeftRight;
    case Qt::Key_Up:
    case Qt::Key_Down:
        return !WantKeyUpDown;
    default:
        return false;
    }
}

void TEditLink::HandleEditorKey(QObject*, int& key, Qt::KeyboardModifiers shift) {
    if (!Editing() || !LeavesEditor(key)) return;
    TExtStringGrid& grid = *FGrid;
    FKeyExit = true;
    grid.setFocus(Qt::OtherFocusReason);
    FKeyExit = false;
    if (key == Qt::Key_Escape) {
        // Ends the edit writing nothing: the cell keeps its text.
        grid.LeaveEditorByKey(Qt::Key_Escape, shift);
        key = 0;
        return;
    }
    if (!grid.HideControlEditor()) return;  // refused: the edit stays open
    if (key == Qt::Key_Return || key == Qt::Key_Enter) {
        if (grid.Navigation.AdvanceOnEnter)
            grid.AdvanceCell(grid.Col(), grid.Row(), false, false, !(shift & Qt::ShiftModifier));
    } else if (key == Qt::Key_Up || key == Qt::Key_Down) {
        QKeyEvent press(QEvent::KeyPress, key, shift & Qt::ShiftModifier);
        QCoreApplication::sendEvent(&grid, &press);
    }
    key = 0;
}

void TEditLink::StartEdit(TExtStringGrid& grid, int col, int row, const QRect& cell, cb::gfx::TColor color,
                          const cb::gfx::TFont& font, const std::string& text) {
    FGrid = &grid;
    FCol = col;
    FRow = row;
    if (EditStyle == esPopup) {
        if (AutoPopupWidth) PopupWidth = cell.width();
        FPopup = std::make_unique<QWidget>(nullptr, Qt::Popup | Qt::FramelessWindowHint);
        FPopup->setGeometry(QRect(grid.mapToGlobal(cell.topLeft()), QSize(PopupWidth, PopupHeight)));
        FPopup->show();
        BuildEditor(FPopup.get());
        PlaceEditor(QRect(0, 0, PopupWidth, PopupHeight));
    } else {
        BuildEditor(&grid);
        PlaceEditor(cell);
    }
    SetEditorVisible(true);
    ApplyCellLook(color, font);
    ApplyEditorSettings();
    // The handler may free the link or the grid: the edit does not start.
    const cb::rtl::TObjectRef<TEditLink> self(this);
    if (grid.OnGetEditorProp) cb::rtl::CallOut(grid.OnGetEditorProp, &grid, col, row, this);
    if (!self || !FGrid) return;
    WriteEditorValue(text);
    FocusEditor(true);
}

void TEditLink::EndEdit() {
    if (EditStyle == esInplace) SetEditorVisible(false);
    ReleaseEditor();
    if (!FPopup) return;
    // The link's control is the link's: it leaves the popup before the popup
    // goes (a link may show the same control again in the next popup).
    if (QWidget* c = EditorControl(); c && FPopup->isAncestorOf(c)) {
        c->hide();
        c->setParent(nullptr);
    }
    FPopup.reset();
}

}  // namespace cb::grid
