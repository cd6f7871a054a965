// The grid's in-place editing part: editor choice, showing, key routing,
// validation and write-back, advancing. See GridEditPart.h.
#include "grid/edit/GridEditPart.h"

#include "grid/CellProperties.h"
#include "grid/EditLink.h"
#include "grid/ExtStringGrid.h"
#include "grid/GridAccess.h"
#include "grid/edit/GridEditorControls.h"
#include "grid/edit/InplaceEdit.h"
#include "grid/markup/MarkupText.h"
#include "grid/markup/RichText.h"
#include "grid/util/TextUtils.h"
#include "platform/rtl/Event.h"
#include "platform/rtl/FormatSettings.h"
#include "platform/rtl/ScopeGuard.h"

#include <QApplication>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMouseEvent>

#include <functional>
#include <utility>

namespace cb::grid {

std::unique_ptr<TGridPart> MakeGridEditPart(TExtStringGrid& grid) {
    return std::make_unique<TGridEditPart>(grid);
}

TGridEditPart* EditPartOf(const TExtStringGrid& grid) {
    return dynamic_cast<TGridEditPart*>(grid.Part(TGridPartKind::Edit));
}

namespace {

bool IsTextKind(TEditorType kind) {
    return kind == edNormal || (kind >= edNumeric && kind <= edMixedCase) || kind == edLowerCase || kind == edUpperCase;
}

// The slot of a kind's control, one per control class: the text kinds
// share the in-place edit (the password edit for a password cell), and
// each control serves all the kinds of its family.
int EditorSlot(TEditorType kind, bool password) {
    if (kind == edPassword || (password && IsTextKind(kind))) return int(edPassword);
    if (IsTextKind(kind)) return int(edNormal);
    switch (kind) {
    case edFloatSpinEdit:
    case edTimeSpinEdit:
    case edDateSpinEdit:
        return int(edSpinEdit);
    case edComboList:
        return int(edComboEdit);
    case edUniComboList:
        return int(edUniComboEdit);
    case edNumericEditBtn:
    case edFloatEditBtn:
    case edUniEditBtn:
        return int(edEditBtn);
    case edDateEditUpDown:
    case edTimeEdit:
        return int(edDateEdit);
    case edUniMemo:
        return int(edUniEdit);
    default:
        return int(kind);
    }
}

}  // namespace

// Every kind's cell editor (GridEditors.cpp).
std::unique_ptr<TCellEditor> MakeCellEditor(TGridEditPart& part, TEditorType kind);

TGridEditPart::TGridEditPart(TExtStringGrid& grid) : FGrid(grid) {
    connect(qApp, &QApplication::focusChanged, this, [this](QWidget* old, QWidget* now) { FocusChanged(old, now); });
}

TGridEditPart::~TGridEditPart() {
    // A link's edit still open ends with the grid (its popup closes), and
    // the link keeps its control.
    if (FEditor && FKind == edCustom && EditLink) EditLink->EndEdit();
    ReleaseLinkControl();
}

void TGridEditPart::ReleaseLinkControl() {
    QWidget* control = EditLink ? EditLink->EditorControl() : nullptr;
    if (!control || !FGrid.isAncestorOf(control)) return;
    control->hide();
    control->setParent(nullptr);
}

TCellEditor* TGridEditPart::Editor(TEditorType kind, bool password) {
    const int slot = EditorSlot(kind, password);
    if (slot < 0 || slot >= int(FEditors.size())) return nullptr;
    auto& editor = FEditors[size_t(slot)];
    if (!editor) {
        editor = MakeCellEditor(*this, TEditorType(slot));
        if (!editor) return nullptr;
        if (slot == int(edNormal)) FInplace = &static_cast<TCellControlEditor<TExtInplaceEdit>&>(*editor).Control();
        QWidget* w = editor->Widget();
        w->hide();
        w->installEventFilter(this);
        for (QWidget* child : w->findChildren<QWidget*>()) child->installEventFilter(this);
    }
    return editor.get();
}

QWidget* TGridEditPart::EditorControl(TEditorType kind) {
    TCellEditor* editor = Editor(kind);
    return editor ? editor->Widget() : nullptr;
}

TWideStrings& TGridEditPart::UniComboItems() {
    return static_cast<TCellControlEditor<TGridUniCombo>&>(*Editor(edUniComboEdit)).Control().Items();
}

std::string TGridEditPart::StoredText(int realCol, int row) const {
    if (realCol < 0 || row < 0 || realCol >= FGrid.ColCount() || row >= FGrid.RowCount()) return {};
    const TGridCoord base = FGrid.FindBaseCell(realCol, row);
    return std::string(FGrid.GetRawCellText(base.X, base.Y));
}

QPlainTextEdit* TGridEditPart::InplaceEditControl() const {
    return FInplace;
}

QWidget* TGridEditPart::EditorWidget() const {
    return FEditor ? FEditor->Widget() : nullptr;
}

bool TGridEditPart::OwnsWidget(const QWidget* w) const {
    const QWidget* editor = EditorWidget();
    for (; w && editor; w = w->parentWidget())
        if (w == editor) return true;
    return false;
}

// ---------------------------------------------------------------------------
// Which cells may be edited

bool TGridEditPart::IsCellEditable(int col, int row) const {
    if (!(FGrid.Options() & goEditing) && !FGrid.MouseActions.RangeSelectAndEdit && !FEditingSwitchedOff) return false;
    if (col < 0 || row < 0 || col >= FGrid.ColCount() || row >= FGrid.RowCount()) return false;
    int bc = col, br = row;
    if (!FGrid.ResolveBaseCell(col, row, bc, br)) return false;
    bool fixed = false;
    FGrid.IsFixedCell(col, row, fixed);
    if (fixed || row >= FGrid.RowCount() - FGrid.FixedFooters() || col >= FGrid.ColCount() - FGrid.FixedRightCols())
        return false;
    bool can = true;
    FGrid.CanEditCell(col, row, can);
    return can;
}

// ---------------------------------------------------------------------------
// Starting an edit

bool TGridEditPart::ShowEditor(const QString& pending) {
    if (FValidating || FEditor) return FEditor != nullptr;
    const int col = FGrid.Col();
    const int row = FGrid.Row();
    if (col < 0 || row < 0 || col >= FGrid.ColCount() || row >= FGrid.RowCount()) return false;
    const int realCol = FGrid.RealColIndex(col);
    const TGridCoord base = FGrid.FindBaseCell(realCol, row);
    if (!IsCellEditable(base.X, base.Y)) return false;
    // Check boxes and radio groups are toggled, not edited.
    if (FGrid.IsCheckOrRadioCell(base.X, base.Y)) return false;
    TEditorType kind = edNormal;
    FGrid.GetCellEditor(base.X, base.Y, kind);
    if (kind == edDataCheckBox || (kind == edCustom && !EditLink)) return false;
    TCellEditor* editor = Editor(kind, FGrid.CellIsPassword(base.X, base.Y));
    if (!editor) return false;
    FKind = kind;
    // Editors start from the text the cell stores (not the text a display
    // hook shows), and Escape puts exactly that back.
    FEditStartText = StoredText(base.X, base.Y);
    RememberEditCell(FGrid.DisplColIndex(base.X), base.Y);
    const cb::desktop::TWidgetAlive<TExtStringGrid> alive(&FGrid);
    editor->Fill(kind, FGrid.GetEditText(FGrid.DisplColIndex(base.X), base.Y));
    // A custom editor's start may free the grid (whatever was asked of it
    // ends: nothing more is done), or the link (which then shows nothing).
    if (!alive) return true;
    if (kind == edCustom && !EditLink) return false;
    TVAlignment vAlign = vtaTop;
    editor->AlignText(FGrid.ResolveTextAlignment(base.X, base.Y, vAlign) == taRightJustify);
    FFilled = editor->Value().value_or(std::string());
    FEditor = editor;
    FEditInProgress = true;
    PlaceEditor();
    QWidget* w = editor->Widget();
    QPalette pal = w->palette();
    TBrush brush;
    TFont font;
    font.Assign(FGrid.Font());
    brush.SetColor(FGrid.Color());
    TGridAccess::EditorLook(FGrid, realCol, row, brush, font);
    pal.setColor(QPalette::Base, cb::gfx::ToQColor(brush.Color()));
    pal.setColor(QPalette::Window, cb::gfx::ToQColor(brush.Color()));
    w->setPalette(pal);
    w->setFont(RichTextFont(font));
    w->show();
    w->raise();
    editor->FocusWidget()->setFocus(Qt::OtherFocusReason);
    editor->Shown();
    // A click that started the edit puts the caret under the mouse.
    if (FCaretRequest && editor->PlaceCaret(*FCaretRequest)) FCaretRequest.reset();
    // The pickers, the check box and the button take no typed text: they
    // open on the cell's value and the character is dropped.
    const TEditorFamily family = editor->Family();
    const bool takesText =
        family != TEditorFamily::DatePicker && family != TEditorFamily::CheckBox && family != TEditorFamily::Button;
    if (!pending.isEmpty() && takesText) DeliverPending(pending);
    return true;
}

void TGridEditPart::DeliverPending(const QString& text) {
    if (!FEditor) return;
    QWidget* target = FEditor->FocusWidget();
    for (QChar ch : text) {
        const bool backspace = ch == QChar('\b');
        QKeyEvent press(QEvent::KeyPress, backspace ? Qt::Key_Backspace : 0, Qt::NoModifier, QString(ch));
        QCoreApplication::sendEvent(target, &press);
    }
}

void TGridEditPart::PlaceEditor() {
    if (!FEditor) return;
    const TRect r = FGrid.GetMergedCellRect(FMemoryCol, FMemoryRow);
    const TRect area = FGrid.CellArea();
    const QRect cell(r.Left, r.Top, std::max(r.Right - r.Left - 1, 1), std::max(r.Bottom - r.Top - 1, 1));
    FEditor->Place(cell.intersected(QRect(area.Left, area.Top, area.Right - area.Left, area.Bottom - area.Top)));
}

// ---------------------------------------------------------------------------
// Ending an edit

std::string TGridEditPart::EditorValue() {
    const std::optional<std::string> value = FEditor->Value();
    // Nothing written back, or nothing changed by the user: the cell keeps
    // the text it had (a date or number the editor could not read is not
    // rewritten, a mark-up cell keeps its tags). An item the user picked is
    // written, also the one the list opened on.
    if (!value || (*value == FFilled && !FEditor->Picked())) return FMemoryText;
    return *value;
}

void TGridEditPart::HideEditorControl() {
    TCellEditor* editor = FEditor;
    FEditor = nullptr;
    if (!editor) return;
    FEndedInplace = editor->Family() == TEditorFamily::Inplace;
    QWidget* w = editor->Widget();
    const bool hadFocus = w->isAncestorOf(QApplication::focusWidget()) || w->hasFocus();
    FLeaving = true;
    auto done = cb::rtl::OnScopeExit([this] { FLeaving = false; });
    if (hadFocus) FGrid.setFocus(Qt::OtherFocusReason);
    w->hide();
    editor->Hidden();
}

void TGridEditPart::GiveInplaceLinkValue() {
    if (!FInplace || !EditLink) return;
    const std::string value = EditLink->ReadValue();
    if (FInplace) FInplace->SetText(QString::fromStdString(value));
}

void TGridEditPart::EditEnded() {
    if (std::exchange(FEndedInplace, false) && FInplace) {
        // The in-place edit ends holding the cell's text, and the grid is
        // told it has no caret any more.
        const int col = FGrid.RealColIndex(FMemoryCol);
        std::string text;
        if (col >= 0 && FMemoryRow >= 0 && col < FGrid.ColCount() && FMemoryRow < FGrid.RowCount())
            text = FGrid.GetCellText(col, FMemoryRow);
        FInplace->SetText(QString::fromStdString(text));
        const cb::desktop::TWidgetAlive<TExtStringGrid> alive(&FGrid);
        FGrid.EditorNotify(text, TPoint{-1, -1}, -1);
        if (!alive) return;
    }
    FGrid.DoEditingDone();
}

bool TGridEditPart::CommitEditor() {
    if (!FEditor) return true;
    const std::string value = EditorValue();
    if (!FGrid.ValidateEditedCell(value)) {
        // Refused: the editor shows what the cell holds now.
        if (FEditor) {
            FEditor->Reset(FGrid.GetEditText(FMemoryCol, FMemoryRow));
            FFilled = FEditor->Value().value_or(std::string());
            FEditor->FocusWidget()->setFocus(Qt::OtherFocusReason);
        }
        return false;
    }
    HideEditorControl();
    EditEnded();
    return true;
}

void TGridEditPart::CancelEditor() {
    if (!FEditor) return;
    FEditInProgress = false;
    HideEditorControl();
    EditEnded();
}

bool TGridEditPart::WriteBackUnchecked() {
    if (!FEditor) return true;
    // An editor the user left as it was filled writes nothing: the cell
    // keeps what it holds now, also a text a program wrote meanwhile.
    const std::optional<std::string> own = FEditor->Value();
    const bool untouched = !own || (*own == FFilled && !FEditor->Picked());
    const std::string value = EditorValue();
    const int col = FGrid.RealColIndex(FMemoryCol);
    HideEditorControl();
    if (!untouched && col >= 0 && FMemoryRow >= 0 && col < FGrid.ColCount() && FMemoryRow < FGrid.RowCount()) {
        if (value != StoredText(col, FMemoryRow)) FGrid.SetEditedCellText(FMemoryCol, FMemoryRow, value);
    }
    // Nothing changed: nothing is left to check.
    if (untouched || value == FMemoryText) FEditInProgress = false;
    EditEnded();
    return true;
}

void TGridEditPart::EscapeEditor() {
    if (!FEditor) return;
    FEditor->Reset(FEditStartText);
    FEditInProgress = false;
    HideEditorControl();
    RestoreEditText();
    EditEnded();
}

void TGridEditPart::RememberEditCell(int col, int row) {
    FMemoryCol = col;
    FMemoryRow = row;
    FMemoryText = StoredText(FGrid.RealColIndex(col), row);
}

bool TGridEditPart::ValidateEditedCell(const std::string& newText) {
    if (!FEditInProgress || FValidating) return true;
    FEditInProgress = false;
    FValidating = true;
    FStorageChangedInValidation = false;
    // The validation's handlers may free the grid, and this part with it:
    // the validation ends there (in a gesture of the grid, the gesture too).
    // The part goes only with the grid, whose deletion waits for the calls.
    const cb::desktop::TWidgetAlive<TExtStringGrid> alive(&FGrid);
    auto release = cb::rtl::OnScopeExit([this] { FValidating = false; });
    bool valid = true;
    const int col = FGrid.RealColIndex(FMemoryCol);
    const int row = FMemoryRow;
    if (col < 0 || row < 0 || col >= FGrid.ColCount() || row >= FGrid.RowCount()) return true;
    if (newText != FMemoryText) {
        std::string value = newText;
        // The checker's virtuals are calls out as the handlers are: they may
        // free the grid or the checker.
        TExtStringGridCheck* checker = FGrid.CellChecker;
        if (checker && checker->AutoCorrect) {
            value = cb::rtl::CallOut([&] { return checker->Correct(col, row, value); });
            if (!alive || CellMovedInValidation(col, row)) return valid;
        }
        FGrid.Fire(FGrid.OnCellValidate, &FGrid, col, row, value, valid);
        // The handler may have taken the cell away, or moved the rows or
        // columns so that another cell stands where it stood: nothing is
        // written then.
        if (!alive || CellMovedInValidation(col, row)) return valid;
        checker = FGrid.CellChecker;
        if (checker && checker->AutoMarkError) {
            value = cb::rtl::CallOut([&] { return checker->MarkError(col, row, value); });
            if (!alive || CellMovedInValidation(col, row)) return valid;
        }
        // A refused value leaves the old text, unless the validator gave
        // another value to correct.
        const std::string written = valid || value != newText ? value : FMemoryText;
        // Only a text that really changed is reported, once it is written:
        // the column's footer, then OnCellsChanged.
        const bool changed = written != FMemoryText;
        FGrid.SetCellText(col, row, written);
        if (changed) {
            FGrid.CellChanged(col);
            // Through Fire: a handler that frees the grid in one of its
            // gestures ends the gesture.
            const std::function<void()> report = [&] { FGrid.CellsChanged({col, row, col, row}); };
            FGrid.Fire(report);
            if (!alive || CellMovedInValidation(col, row)) return valid;
        }
        FMemoryText = StoredText(col, row);
        if (!valid) {
            // The user stays in the cell with the editor open.
            FEditInProgress = true;
            MoveBackToEditedCell();
        }
    }
    return valid;
}

bool TGridEditPart::CellMovedInValidation(int col, int row) const {
    return FStorageChangedInValidation || col >= FGrid.ColCount() || row >= FGrid.RowCount();
}

bool TGridEditPart::MoveBackToEditedCell() {
    if (FGrid.Col() == FMemoryCol && FGrid.Row() == FMemoryRow) return true;
    FAdvancing = true;
    auto clear = cb::rtl::OnScopeExit([this] { FAdvancing = false; });
    FGrid.FocusCell(FMemoryCol, FMemoryRow, true);
    return FGrid.Col() == FMemoryCol && FGrid.Row() == FMemoryRow;
}

void TGridEditPart::RestoreEditText() {
    const int col = FGrid.RealColIndex(FMemoryCol);
    if (col < 0 || FMemoryRow < 0 || col >= FGrid.ColCount() || FMemoryRow >= FGrid.RowCount()) return;
    FGrid.SetCellText(col, FMemoryRow, FEditStartText);
    FMemoryText = FEditStartText;
}

// ---------------------------------------------------------------------------
// Keys

bool TGridEditPart::KeyPress(QKeyEvent& event) {
    // An edit the keyboard opens puts no caret under the mouse.
    FCaretRequest.reset();
    // A key the editor left unhandled travels up to the grid: it stays
    // with the editor, it does not move the grid's current cell.
    if (FEditor) return !FGrid.hasFocus();
    // A grid that edits nothing keeps all of its keys.
    if (!(FGrid.Options() & goEditing) && !FGrid.MouseActions.RangeSelectAndEdit && !FEditingSwitchedOff) return false;
    const int key = event.key();
    const Qt::KeyboardModifiers mods = event.modifiers();
    if (key == Qt::Key_Escape) {
        if ((FGrid.Options() & goEditing) && FEditInProgress) RestoreEditText();
        return false;
    }
    if (key == Qt::Key_F2 && !(mods & (Qt::ControlModifier | Qt::AltModifier))) return ShowEditor();
    if ((key == Qt::Key_Return || key == Qt::Key_Enter) && !(mods & (Qt::ControlModifier | Qt::AltModifier))) {
        // Enter opens the editor; a check box or radio cell, which has none,
        // moves on (with AdvanceOnEnter). An open editor's Enter ends the
        // edit and advances (LeaveByKey).
        const int rc = FGrid.RealColIndex(FGrid.Col());
        if (FGrid.Col() >= 0 && FGrid.Row() >= 0 && FGrid.IsCheckOrRadioCell(rc, FGrid.Row())) {
            AdvanceCell(FGrid.Col(), FGrid.Row(), false, false, true);
            return true;
        }
        return ShowEditor();
    }
    QString text = event.text();
    // The keypad's decimal key types the locale's decimal separator, also
    // as the character that opens the editor.
    if (text == QStringLiteral(".") && (mods & Qt::KeypadModifier) && FGrid.ExcelStyleDecimalSeparator)
        text = QString(QChar(cb::rtl::FormatSettings().DecimalSeparator));
    if (text.size() == 1 && text.front().isPrint() && !(mods & (Qt::ControlModifier | Qt::AltModifier)) &&
        key != Qt::Key_Space) {
        // Typing into a cell that may be edited switches editing on for
        // good, as the double click does.
        if (FGrid.MouseActions.RangeSelectAndEdit && !(FGrid.Options() & goEditing) && FGrid.Col() >= 0 &&
            FGrid.Row() >= 0) {
            const TGridCoord base = FGrid.FindBaseCell(FGrid.RealColIndex(FGrid.Col()), FGrid.Row());
            if (IsCellEditable(base.X, base.Y) && !FGrid.IsCheckOrRadioCell(base.X, base.Y))
                FGrid.SetOptions(FGrid.Options() | goEditing);
        }
        return ShowEditor(text);
    }
    // Backspace starts an edit too, and acts in it.
    if (key == Qt::Key_Backspace && !(mods & (Qt::ControlModifier | Qt::AltModifier)))
        return ShowEditor(QString(QChar('\b')));
    if (key == Qt::Key_Space && !(mods & (Qt::ControlModifier | Qt::AltModifier))) {
        const int rc = FGrid.RealColIndex(FGrid.Col());
        if (FGrid.Col() >= 0 && FGrid.Row() >= 0 && !FGrid.IsCheckOrRadioCell(rc, FGrid.Row()) &&
            !FGrid.MouseActions.DisjunctRowSelect && !FGrid.MouseActions.DisjunctColSelect)
            return ShowEditor(text);
    }
    return false;
}

bool TGridEditPart::eventFilter(QObject* watched, QEvent* event) {
    // The editor's events are calls into the grid.
    const cb::rtl::TCallDepth call;
    if (event->type() == QEvent::Hide && FEditor && !FLeaving && FKind == edCustom && EditLink &&
        watched == EditLink->PopupWindow()) {
        // The popup closed by a click elsewhere: the value is committed, as
        // when the focus leaves any editor (once the popup's own event is
        // over, as the commit frees the popup).
        QMetaObject::invokeMethod(
            this,
            [this] {
                if (!FEditor || FKind != edCustom) return;
                try {
                    // As the popup's deactivation does (TEditLink::PopupDeactivated).
                    GiveInplaceLinkValue();
                    if (!FEditor || FKind != edCustom) return;
                    if (!CommitEditor()) CancelEditor();
                } catch (const std::exception& e) {
                    TGridAccess::ReportEditError(FGrid, e);
                }
            },
            Qt::QueuedConnection);
        return QObject::eventFilter(watched, event);
    }
    if (event->type() == QEvent::KeyPress && FEditor && !FLeaving) {
        auto* key = static_cast<QKeyEvent*>(event);
        TEditorKeyState state;
        state.Family = FEditor->Family();
        state.GoTabs = FGrid.Options() & goTabs;
        state.LineFeedOnEnter = FGrid.Navigation.LineFeedOnEnter;
        state.CursorWalkEditor = FGrid.Navigation.CursorWalkEditor;
        state.WordWrapOrMultiline = FGrid.WordWrap() || FGrid.Multilinecells();
        FEditor->DescribeKeyState(state);
        const TKeyRoute route = RouteEditorKey(state, key->key(), key->modifiers());
        if (route.Action == TKeyAction::Editor) return QObject::eventFilter(watched, event);
        TCellEditor* editor = FEditor;
        // The leaving's handlers may free the grid: the key then ends there.
        const cb::desktop::TWidgetAlive<TExtStringGrid> alive(&FGrid);
        // None escapes the editor's event.
        try {
            LeaveByKey(route, *key);
        } catch (const std::exception& e) {
            TGridAccess::ReportEditError(FGrid, e);
        }
        if (!alive) return true;
        try {
            editor->LeaveKey(key->key());
        } catch (const std::exception& e) {
            TGridAccess::ReportEditError(FGrid, e);
        }
        return true;
    }
    return QObject::eventFilter(watched, event);
}

void TGridEditPart::LeaveByKey(const TKeyRoute& route, const QKeyEvent& key) {
    if (route.Action == TKeyAction::Escape) {
        EscapeEditor();
        LeaveEditorByKey(Qt::Key_Escape, key.modifiers());
        return;
    }
    // Enter moves on to the next cell; only a custom link's editor goes back
    // with Shift.
    const bool linkEditor = FEditor && FEditor->Family() == TEditorFamily::Link;
    const bool accepted = route.Action == TKeyAction::Leave ? WriteBackUnchecked() : CommitEditor();
    if (!accepted && !route.MoveOnRefusal) return;
    if (!accepted) CancelEditor();
    const Qt::KeyboardModifiers shift = key.modifiers() & Qt::ShiftModifier;
    if (route.Walk) {
        const TAdvanceDirection kept = FGrid.Navigation.AdvanceDirection;
        FGrid.Navigation.AdvanceDirection = adLeftRight;
        auto restore = cb::rtl::OnScopeExit([this, kept] { FGrid.Navigation.AdvanceDirection = kept; });
        AdvanceCell(FGrid.Col(), FGrid.Row(), true, false, route.WalkForward);
    } else if (route.Advance && linkEditor && shift) {
        LeaveEditorByKey(0, shift);
        if (FGrid.Navigation.AdvanceOnEnter) AdvanceCell(FGrid.Col(), FGrid.Row(), false, false, false);
    } else if (route.Advance) {
        LeaveEditorByKey(Qt::Key_Return, shift);
    } else {
        LeaveEditorByKey(route.GridKey, key.key() == Qt::Key_Backtab ? shift | Qt::ShiftModifier : shift);
    }
    if ((FGrid.Options() & goAlwaysShowEditor) || FGrid.Navigation.AlwaysEdit) ShowEditor();
}

void TGridEditPart::LeaveEditorByKey(int key, Qt::KeyboardModifiers shift) {
    if (FEditor) CancelEditor();
    if (!FGrid.hasFocus()) FGrid.setFocus(Qt::OtherFocusReason);
    switch (key) {
    case Qt::Key_Tab:
    case Qt::Key_Backtab:
        FGrid.TabToNextCell(key == Qt::Key_Backtab || (shift & Qt::ShiftModifier));
        break;
    case Qt::Key_Return:
    case Qt::Key_Enter:
        if (FGrid.Navigation.AdvanceOnEnter) AdvanceCell(FGrid.Col(), FGrid.Row(), false, false, true);
        break;
    case Qt::Key_Escape:
    case 0:
        break;
    default: {
        QKeyEvent press(QEvent::KeyPress, key, shift);
        QCoreApplication::sendEvent(&FGrid, &press);
        break;
    }
    }
}

// ---------------------------------------------------------------------------
// Mouse and focus

bool TGridEditPart::KeyRelease(QKeyEvent& event) {
    // With AlwaysEdit a move by an arrow key, or by Tab, opens the editor on
    // the new cell.
    const int key = event.key();
    const bool arrow = key == Qt::Key_Left || key == Qt::Key_Right || key == Qt::Key_Up || key == Qt::Key_Down;
    const bool tab = (key == Qt::Key_Tab || key == Qt::Key_Backtab) && (FGrid.Options() & goTabs);
    if (!FEditor && FGrid.Navigation.AlwaysEdit && (arrow || tab) && FGrid.hasFocus()) ShowEditor();
    return false;
}

bool TGridEditPart::MousePress(QMouseEvent& event) {
    // With CaretPositioning, an editor the click opens puts its caret at
    // the click when it takes the focus.
    FCaretRequest.reset();
    if (event.button() != Qt::LeftButton) return false;
    if (FGrid.MouseActions.CaretPositioning) FCaretRequest = event.globalPosition().toPoint();
    // A press that does not move the current cell onto another editable
    // cell ends the edit here (a move commits through CellChanging).
    if (FEditor && PressEndsEdit(int(event.position().x()), int(event.position().y()))) CommitEditor();
    return false;
}

bool TGridEditPart::PressEndsEdit(int x, int y) const {
    const TGridCoord c = FGrid.MouseCoord(x, y);
    if (c.X < 0 || c.Y < 0 || c.X >= FGrid.ColCount() || c.Y >= FGrid.RowCount()) return true;
    const TGridCoord base = FGrid.FindBaseCell(FGrid.RealColIndex(c.X), c.Y);
    // Fixed cells, footer rows and the fixed right columns.
    bool fixed =
        base.Y >= FGrid.RowCount() - FGrid.FixedFooters() || base.X >= FGrid.ColCount() - FGrid.FixedRightCols();
    if (!fixed) FGrid.IsFixedCell(base.X, base.Y, fixed);
    if (fixed) return true;
    return FGrid.IsButtonCell(base.X, base.Y) || FGrid.IsCheckOrRadioCell(base.X, base.Y);
}

bool TGridEditPart::MouseDoubleClick(QMouseEvent& event) {
    if (event.button() != Qt::LeftButton || FEditor) return false;
    const TGridCoord c = FGrid.MouseCoord(int(event.position().x()), int(event.position().y()));
    if (c.X != FGrid.Col() || c.Y != FGrid.Row()) return false;
    // With RangeSelectAndEdit a double click on a cell that may be edited
    // switches editing on for good, as typing does.
    if (FGrid.MouseActions.RangeSelectAndEdit && !(FGrid.Options() & goEditing)) {
        const TGridCoord base = FGrid.FindBaseCell(FGrid.RealColIndex(c.X), c.Y);
        if (IsCellEditable(base.X, base.Y) && !FGrid.IsCheckOrRadioCell(base.X, base.Y))
            FGrid.SetOptions(FGrid.Options() | goEditing);
    }
    ShowEditor();
    return false;
}

bool TGridEditPart::MouseRelease(QMouseEvent& event) {
    if (event.button() != Qt::LeftButton || FEditor) return false;
    if (!FGrid.MouseActions.DirectEdit && !(FGrid.Options() & goAlwaysShowEditor)) return false;
    const TGridCoord c = FGrid.MouseCoord(int(event.position().x()), int(event.position().y()));
    // A plain click: the part sees its release while the grid is still
    // selecting; a release that ends a sizing or moving opens nothing.
    const bool click = FGrid.GridState() == gsNormal || FGrid.GridState() == gsSelecting;
    if (!click || c.X != FGrid.Col() || c.Y != FGrid.Row()) return false;
    if (FGrid.MouseActions.DirectEdit && !(FGrid.Options() & goAlwaysShowEditor)) {
        // A click near a cell's left or right edge is left to sizing and
        // selecting, as is one on a check box or radio group.
        const TRect r = FGrid.CellRect(c.X, c.Y);
        const int x = int(event.position().x());
        if (x - r.Left <= 3 || r.Right - x <= 3 || FGrid.IsCheckOrRadioCell(c.X, c.Y)) return false;
    }
    // The grid finishes the click first; the editor then opens on the cell.
    QMetaObject::invokeMethod(
        this,
        [this, c] {
            if (!FEditor && FGrid.Col() == c.X && FGrid.Row() == c.Y) ShowEditor();
        },
        Qt::QueuedConnection);
    return false;
}

void TGridEditPart::FocusChanged(QWidget* old, QWidget* now) {
    if (now == &FGrid && !FEditor && !FLeaving && FGrid.Navigation.AlwaysEdit && !OwnsWidget(old)) {
        // With AlwaysEdit the grid taking the focus opens the editor, once
        // the event that moved the focus (a click on a cell) is done.
        QMetaObject::invokeMethod(
            this,
            [this] {
                if (!FEditor && FGrid.hasFocus() && FGrid.Navigation.AlwaysEdit) ShowEditor();
            },
            Qt::QueuedConnection);
    }
    if (!FEditor && FEditInProgress && old == &FGrid && now && !FGrid.isAncestorOf(now)) {
        // A value written without the check: checked before the focus goes
        // (a refused one gives the cell its old text back).
        try {
            CheckWrittenValue();
            FEditInProgress = false;
        } catch (const std::exception& e) {
            TGridAccess::ReportEditError(FGrid, e);
        }
        return;
    }
    if (!FEditor || FLeaving || !old || !now) return;
    if (!OwnsWidget(old) || OwnsWidget(now)) return;
    // A popup of the editor itself (a combo's list, a calendar) keeps it.
    if (now->window() != FGrid.window() && now->window()->windowType() == Qt::Popup) return;
    // To the grid: a click on a cell moves through CellChanging, which
    // commits; any other widget commits now.
    if (now == &FGrid) return;
    try {
        if (!CommitEditor()) CancelEditor();
    } catch (const std::exception& e) {
        TGridAccess::ReportEditError(FGrid, e);
    }
}

// ---------------------------------------------------------------------------
// The grid moves, scrolls and changes

bool TGridEditPart::CellChanging(int col, int row) {
    if (FAdvancing) return true;
    if (FEditor && !(col == FGrid.Col() && row == FGrid.Row())) {
        if (!CommitEditor()) return false;
    }
    // A value written without the check is checked as the cell moves; a
    // refused one keeps the cell, with the editor open on its old text.
    if (!FEditor && FEditInProgress && !(col == FGrid.Col() && row == FGrid.Row()) && !CheckWrittenValue()) {
        ShowEditor();
        return false;
    }
    // Editing follows the cell: switched off where the cell may not be
    // edited, back on where it may.
    if (col >= 0 && row >= 0 && col < FGrid.ColCount() && row < FGrid.RowCount()) {
        const int rc = FGrid.RealColIndex(col);
        if (!FGrid.IsCheckOrRadioCell(rc, row)) {
            const bool mayEdit = (FGrid.Options() & goEditing) || FEditingSwitchedOff;
            if (mayEdit) {
                bool can = true;
                FGrid.CanEditCell(rc, row, can);
                if (can && FEditingSwitchedOff) {
                    FEditingSwitchedOff = false;
                    FGrid.SetOptions(FGrid.Options() | goEditing);
                } else if (!can && (FGrid.Options() & goEditing)) {
                    FEditingSwitchedOff = true;
                    FGrid.SetOptions(FGrid.Options() & ~goEditing);
                }
            }
        }
    }
    FEditStartText = StoredText(FGrid.RealColIndex(col), row);
    return true;
}

bool TGridEditPart::CheckWrittenValue() {
    if (FEditor || !FEditInProgress || FValidating) return true;
    const int col = FGrid.RealColIndex(FMemoryCol);
    if (col < 0 || FMemoryRow < 0 || col >= FGrid.ColCount() || FMemoryRow >= FGrid.RowCount()) {
        FEditInProgress = false;
        return true;
    }
    return FGrid.ValidateEditedCell(StoredText(col, FMemoryRow));
}

bool TGridEditPart::EditedCellInView() const {
    const TRect r = FGrid.GetMergedCellRect(FMemoryCol, FMemoryRow);
    const TRect area = FGrid.CellArea();
    return r.Right > r.Left && r.Bottom > r.Top && r.Left >= area.Left && r.Top >= area.Top && r.Left < area.Right &&
           r.Top < area.Bottom;
}

void TGridEditPart::Scrolled() {
    if (!FEditor || FValidating) return;
    if (EditedCellInView()) {
        PlaceEditor();
        return;
    }
    // Out of view: the value is committed and the editor closes; with a
    // refused value the cell comes back into view, the editor open on it.
    try {
        if (!CommitEditor() && FEditor) FGrid.FocusCell(FMemoryCol, FMemoryRow, false);
    } catch (const std::exception& e) {
        TGridAccess::ReportEditError(FGrid, e);
    }
}

void TGridEditPart::BeforeStorageChange() {
    if (FValidating) FStorageChangedInValidation = true;
    if (!FEditor || FValidating) return;
    if (!CommitEditor()) CancelEditor();
}

void TGridEditPart::EditSettingsChanged() {
    QWidget* editor = EditorWidget();
    if (!editor) return;
    if (auto* inplace = dynamic_cast<TExtInplaceEdit*>(editor)) return inplace->ApplyGridSettings();
    // The editors of one line that keep to the grid's length.
    if (dynamic_cast<TGridEditBtn*>(editor) || dynamic_cast<TGridUnitEditBtn*>(editor) ||
        dynamic_cast<TGridPasswordEdit*>(editor))
        ApplyGridEditLength(*static_cast<QLineEdit*>(editor), FGrid);
}

// ---------------------------------------------------------------------------
// Advancing

void TGridEditPart::AdvanceCell(int col, int row, bool force, bool showEditor, bool forward) {
    TNavigation& nav = FGrid.Navigation;
    if (!nav.AdvanceOnEnter && !force) return;
    if (FGrid.MouseActions.RangeSelectAndEdit && !(FGrid.Options() & goEditing))
        FGrid.SetOptions(FGrid.Options() | goEditing);
    const int firstCol = FGrid.FixedCols();
    const int firstRow = FGrid.FixedRows();
    int lastCol = FGrid.ColCount() - FGrid.FixedRightCols() - 1;
    int lastRow = FGrid.RowCount() - FGrid.FixedFooters() - 1;
    if (lastCol < firstCol || lastRow < firstRow) return;
    // A start outside the grid's cells names no cell to advance from (and
    // its neighbour would lie past the ends of int).
    if (col < 0 || row < 0 || col >= FGrid.ColCount() || row >= FGrid.RowCount()) return;
    const int oldCol = col;
    const int oldRow = row;
    // The handlers below may free the grid (and this part with it) or take
    // its cells away: the advance ends then.
    const cb::desktop::TWidgetAlive<TExtStringGrid> alive(&FGrid);
    const auto ended = [this, &alive](int c, int r) {
        if (!alive) return true;
        const TExtStringGrid& g = FGrid;
        return c >= g.ColCount() - g.FixedRightCols() || r >= g.RowCount() - g.FixedFooters();
    };
    // One pass over the normal area at most (the cells added on the way
    // included): with no editable cell ahead the current cell stays. A row
    // (column) is added at most once: the search wraps past the end as
    // without AdvanceInsert after that.
    long long bound = (long long)(lastCol - firstCol + 1) * (lastRow - firstRow + 1) + 1;
    bool inserted = false;
    for (long long step = 0; step < bound; ++step) {
        const bool insert = nav.AdvanceInsert && !inserted;
        const TGridCoord span = FGrid.GetMergedSpan(col, row);
        int nc = col, nr = row;
        bool stay = false;
        if (forward && nav.AdvanceDirection == adLeftRight) {
            if (col + span.X >= lastCol) {
                if (row < lastRow) {
                    nc = firstCol;
                    nr = row + 1;
                } else if (insert) {
                    bool allow = true;
                    FGrid.Fire(FGrid.OnCanAddRow, &FGrid, allow);
                    if (ended(col, row)) return;
                    const int before = FGrid.RowCount();
                    // The new row ends the normal area: above the footer
                    // rows, whose texts stay in them. A grid holding the
                    // most rows it can takes none: the cell stays.
                    if (allow) FGrid.InsertRows(before - FGrid.FixedFooters(), 1);
                    if (ended(col, row)) return;
                    if (allow && FGrid.RowCount() > before) {
                        inserted = true;
                        bound += lastCol - firstCol + 1;
                        lastRow = FGrid.RowCount() - FGrid.FixedFooters() - 1;
                        nc = firstCol;
                        nr = row + 1;
                        FGrid.Fire(FGrid.OnAutoAddRow, &FGrid, lastRow);
                        if (ended(nc, nr)) return;
                    } else {
                        stay = true;
                    }
                } else {
                    nc = firstCol;
                    nr = firstRow;
                }
            } else {
                nc = col + span.X + 1;
            }
        } else if (forward) {
            if (row + span.Y >= lastRow) {
                if (col < lastCol) {
                    nc = col + span.X + 1;
                    nr = firstRow;
                    if (nc >= FGrid.ColCount()) nc = firstCol;
                } else if (insert) {
                    // Likewise before the fixed right columns.
                    const int before = FGrid.ColCount();
                    FGrid.InsertCols(before - FGrid.FixedRightCols(), 1);
                    if (ended(col, row)) return;
                    if (FGrid.ColCount() == before) return;
                    inserted = true;
                    bound += lastRow - firstRow + 1;
                    lastCol = FGrid.ColCount() - FGrid.FixedRightCols() - 1;
                    nc = col + span.X + 1;
                    nr = firstRow;
                    FGrid.Fire(FGrid.OnAutoInsertCol, &FGrid, lastCol);
                    if (ended(nc, nr)) return;
                } else {
                    nc = firstCol;
                    nr = firstRow;
                }
            } else {
                nr = row + span.Y + 1;
            }
        } else if (nav.AdvanceDirection == adLeftRight) {
            if (col > firstCol) {
                nc = col - 1;
            } else {
                nc = lastCol;
                nr = row > firstRow ? row - 1 : lastRow;
            }
        } else {
            if (row > firstRow) {
                nr = row - 1;
            } else {
                nr = lastRow;
                nc = col > firstCol ? col - 1 : lastCol;
            }
        }
        if (stay) return;
        col = nc;
        row = nr;
        if (col == oldCol && row == oldRow) return;
        // A covered cell is part of its range, which is visited at its base:
        // the advance goes past it, forward and back alike.
        const TGridCoord base{FGrid.RealColIndex(col), row};
        if (!IsCellEditable(base.X, base.Y)) continue;
        bool allow = true;
        FGrid.Fire(FGrid.OnCellChanging, &FGrid, oldRow, oldCol, row, col, allow);
        if (ended(col, row) || !allow) return;
        {
            FAdvancing = true;
            auto clear = cb::rtl::OnScopeExit([this, &alive] {
                if (alive) FAdvancing = false;
            });
            if (FEditor && !CommitEditor()) return;
            if (ended(col, row)) return;
            if (!CheckWrittenValue()) {
                if (alive) ShowEditor();
                return;
            }
            if (ended(col, row)) return;
            FGrid.FocusCell(col, row, true);
        }
        if (ended(col, row)) return;
        if (!FGrid.IsCheckOrRadioCell(base.X, base.Y)) {
            if (showEditor) ShowEditor();
            return;
        }
        // Onto a check box or radio group from a cell without one: the new
        // cell is clicked near its top-left corner, as the user would.
        const TGridCoord oldBase = FGrid.FindBaseCell(FGrid.RealColIndex(oldCol), oldRow);
        if (!FGrid.IsCheckOrRadioCell(oldBase.X, oldBase.Y)) {
            FAdvancing = true;
            auto clear = cb::rtl::OnScopeExit([this, &alive] {
                if (alive) FAdvancing = false;
            });
            const TRect r = FGrid.GetMergedCellRect(col, row);
            const QPointF at(r.Left + 2, r.Top + 2);
            const QPointF global = FGrid.mapToGlobal(at);
            QMouseEvent press(QEvent::MouseButtonPress, at, global, Qt::LeftButton, Qt::LeftButton, Qt::NoModifier);
            QCoreApplication::sendEvent(&FGrid, &press);
            if (!alive) return;
            QMouseEvent release(QEvent::MouseButtonRelease, at, global, Qt::LeftButton, Qt::NoButton, Qt::NoModifier);
            QCoreApplication::sendEvent(&FGrid, &release);
        }
        if (!alive) return;
        allow = true;
        FGrid.Fire(FGrid.OnCellChanging, &FGrid, oldRow, oldCol, FGrid.Row(), FGrid.Col(), allow);
        return;
    }
}

}  // namespace cb::grid
