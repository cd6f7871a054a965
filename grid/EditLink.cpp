#include "grid/EditLink.h"

#include "grid/ExtStringGrid.h"
#include "grid/ExtStringGridPrivate.h"
#include "platform/desktop/FreeableWidget.h"
#include "platform/rtl/Event.h"

#include <QCoreApplication>
#include <QKeyEvent>
#include <QWidget>

namespace cb::grid {

TEditLink::~TEditLink() {
    EndOwnEdit();
}

void TEditLink::Withdraw() {
    EndOwnEdit();
    // An edit it was starting shows its popup no longer.
    if (FPopup) FPopup->hide();
    // Its control is its own: it leaves the grid now, as the grid would hand
    // it back going, since the grid no longer knows the link.
    QWidget* c = EditorControl();
    if (c && FGrid && FGrid->isAncestorOf(c)) {
        c->hide();
        c->setParent(nullptr);
    }
}

void TEditLink::EndOwnEdit() {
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
    const std::string value = ReadValue();
    if (!Editing()) return;
    StoreEditorValue(value);
    if (Editing()) FGrid->HideControlEditor();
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
    if (FKeyExit) {
        const std::string value = ReadValue();
        if (Editing()) StoreEditorValue(value);
    } else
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

namespace {

// The operations are the descendant's: each is a call out, which may free
// the link or its grid (what it frees waits for the calls to be over).
template <class F>
decltype(auto) Operation(const F& op) {
    const cb::rtl::TCallDepth call;
    return op();
}

}  // namespace

std::string TEditLink::ReadValue() {
    return Operation([&] { return ReadEditorValue(); });
}

void TEditLink::WriteValue(const std::string& value) {
    Operation([&] { WriteEditorValue(value); });
}

void TEditLink::Place(const QRect& rect) {
    Operation([&] { PlaceEditor(rect); });
}

void TEditLink::StartEdit(TExtStringGrid& grid, int col, int row, const QRect& cell, cb::gfx::TColor color,
                          const cb::gfx::TFont& font, const std::string& text) {
    FGrid = &grid;
    FCol = col;
    FRow = row;
    // Each operation and the handler may free the link or the grid: the edit
    // goes no further then.
    const cb::rtl::TObjectRef<TEditLink> self(this);
    const auto stands = [&] { return self && FGrid && !cb::desktop::IsGone(FGrid); };
    const auto step = [&](const auto& op) {
        Operation(op);
        return stands();
    };
    if (EditStyle == esPopup) {
        if (AutoPopupWidth) PopupWidth = cell.width();
        FPopup = std::make_unique<QWidget>(nullptr, Qt::Popup | Qt::FramelessWindowHint);
        FPopup->setGeometry(QRect(grid.mapToGlobal(cell.topLeft()), QSize(PopupWidth, PopupHeight)));
        FPopup->show();
        if (!step([&] { BuildEditor(FPopup.get()); })) return;
        if (!step([&] { PlaceEditor(QRect(0, 0, PopupWidth, PopupHeight)); })) return;
    } else {
        if (!step([&] { BuildEditor(&grid); })) return;
        if (!step([&] { PlaceEditor(cell); })) return;
    }
    if (!step([&] { SetEditorVisible(true); })) return;
    if (!step([&] { ApplyCellLook(color, font); })) return;
    if (!step([&] { ApplyEditorSettings(); })) return;
    if (grid.OnGetEditorProp) cb::rtl::CallOut(grid.OnGetEditorProp, &grid, col, row, this);
    if (!stands()) return;
    if (!step([&] { WriteEditorValue(text); })) return;
    Operation([&] { FocusEditor(true); });
}

void TEditLink::EndEdit() {
    const cb::rtl::TObjectRef<TEditLink> self(this);
    if (EditStyle == esInplace) Operation([&] { SetEditorVisible(false); });
    if (!self) return;
    Operation([&] { ReleaseEditor(); });
    if (!self || !FPopup) return;
    // The link's control is the link's: it leaves the popup before the popup
    // goes (a link may show the same control again in the next popup).
    if (QWidget* c = EditorControl(); c && FPopup->isAncestorOf(c)) {
        c->hide();
        c->setParent(nullptr);
    }
    FPopup.reset();
}

}  // namespace cb::grid
