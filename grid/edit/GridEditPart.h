#pragma once
// TGridEditPart: in-place editing of the grid's cells, a part the grid owns
// (GridPart.h). It decides per cell which editor kind to show (the grid's
// OnGetEditorType), shows that editor over the cell, routes the editor's
// keys (KeyRouter.h), validates the value when the edit ends and writes it
// back, and advances to the next editable cell.
//
// An edit starts from typing on the current cell, F2, Enter, a double
// click, a click with MouseActions.DirectEdit, or a move with
// goAlwaysShowEditor. It ends by a leave key (committed through the grid's
// ValidateEditedCell: OnCellValidate, OnCellsChanged, then OnEditingDone),
// Escape (the old text back, OnEditingDone only), the focus going to
// another widget (committed), a move of the current cell (committed; a
// refused value keeps the cell current), a press outside the cells, on a
// fixed cell or on a cell's button, check box or radio group (committed),
// the edited cell scrolled out of view (committed), or a change of the
// grid's rows, columns or order (committed first, so the value never lands
// in another cell). A value is written back only when the user changed the
// editor.
#include "grid/GridPart.h"
#include "grid/edit/CellEditor.h"
#include "grid/util/GridTypes.h"

#include <QObject>
#include <QPoint>
#include <QPointer>

#include <array>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace cb::grid {

class TEditLink;
class TExtInplaceEdit;
class TWideStrings;
class TExtStringGrid;

class TGridEditPart : public QObject, public TGridEditing {
public:
    explicit TGridEditPart(TExtStringGrid& grid);
    ~TGridEditPart() override;

    // --- input offered by the grid ---------------------------------------------
    bool KeyPress(QKeyEvent& event) override;
    bool KeyRelease(QKeyEvent& event) override;
    bool MousePress(QMouseEvent& event) override;
    bool MouseDoubleClick(QMouseEvent& event) override;
    bool MouseRelease(QMouseEvent& event) override;

    // --- the edit ------------------------------------------------------------------
    // An editor is shown for the current cell.
    bool Editing() const override { return FEditor != nullptr; }
    TEditorType EditorKind() const override { return FKind; }
    // The shown editor's control (nullptr when none).
    QWidget* EditorWidget() const;
    // The in-place edit (made at the first edit that needs it).
    TExtInplaceEdit* InplaceEdit() const { return FInplace; }
    QPlainTextEdit* InplaceEditControl() const override;
    void GiveInplaceLinkValue() override;
    // Starts an edit of the current cell; pending: a typed text delivered
    // to the editor. False when the cell may not be edited.
    bool ShowEditor(const QString& pending = {}) override;
    // Ends the edit committing the editor's value; false when the value was
    // refused (the editor stays open on the cell's text).
    bool CommitEditor() override;
    // Ends the edit writing nothing (the cell keeps its text).
    void CancelEditor() override;
    // Escape: the text from before the edit goes back, the edit ends.
    void EscapeEditor();

    // --- the grid's editing operations (the grid forwards to these) ---------
    void RememberEditCell(int col, int row) override;
    bool ValidateEditedCell(const std::string& newText) override;
    void RestoreEditText() override;
    bool IsCellEditable(int col, int row) const override;
    void AdvanceCell(int col, int row, bool force, bool showEditor, bool forward) override;
    void LeaveEditorByKey(int key, Qt::KeyboardModifiers shift) override;
    bool Validating() const { return FValidating; }
    bool EditInProgress() const override { return FEditInProgress; }
    bool Advancing() const override { return FAdvancing; }
    const std::string& EditStartText() const { return FEditStartText; }
    // The current cell is about to move to (col, row): an open edit is
    // committed first; false keeps the cell where it is.
    bool CellChanging(int col, int row) override;
    // The grid scrolled: the editor follows its cell; once the cell is out
    // of view the value is committed and the editor closes (a refused value
    // brings the cell back with the editor open on it).
    void Scrolled() override;
    // Rows, columns or their order are about to change.
    void BeforeStorageChange() override;
    void EditSettingsChanged() override;
    // Places the shown editor over its cell again (the cell changed size).
    void PlaceEditor();
    // Takes the edit link's control out of the grid (it is the link's: the
    // grid going, or another link set, never frees it).
    void ReleaseLinkControl() override;

    // --- settings of the editors ----------------------------------------------------
    // The objects of the combo items, by index (not owned; may be shorter).
    std::vector<void*> ComboObjects;  // tag: the caller's data, handed back
    // A combo item was chosen (clicked or stepped to with the wheel); fired
    // after the grid's OnComboChange, with the item's object.
    std::function<void(QObject* sender, int col, int row, int index, const std::string& text, void* object)>
        OnComboObjectChange;
    // Spin editor ranges.
    int SpinMin = 0, SpinMax = 100, SpinIncrement = 1;
    double SpinFloatMin = 0, SpinFloatMax = 100, SpinFloatIncrement = 0.1;
    // The date pickers show a check box; unticked, the cell is emptied.
    bool DateCheckBox = false;
    // The cell editor of a kind (the password edit for the text kinds of a
    // password cell), made when first asked for; nullptr for a kind without
    // an editor.
    TCellEditor* Editor(TEditorType kind, bool password = false);
    // The control of a kind's editor (TGridCombo for edComboList, ...; see
    // GridEditorControls.h), made when first asked for.
    QWidget* EditorControl(TEditorType kind);
    // The items of the wide combos (edUniComboEdit, edUniComboList): they
    // keep their own, set them in OnGetEditorType.
    TWideStrings& UniComboItems();

    TExtStringGrid& Grid() { return FGrid; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    // A key that leaves the editor, as routed.
    void LeaveByKey(const TKeyRoute& route, const QKeyEvent& key);
    void FocusChanged(QWidget* old, QWidget* now);
    void HideEditorControl();
    bool OwnsWidget(const QWidget* w) const;
    // The text the editor writes back: its value, or the text from before
    // the edit when the user changed nothing.
    std::string EditorValue();
    void DeliverPending(const QString& text);
    // The text a cell stores (its base cell's, no display hook).
    std::string StoredText(int realCol, int row) const;
    // The editor's value written without the cell check (the wide combo's
    // leave keys); the check follows when the cell moves.
    bool WriteBackUnchecked();
    // A value written without the check is checked now (the cell moves or
    // the focus leaves the grid); false when refused.
    bool CheckWrittenValue();
    bool MoveBackToEditedCell();
    // Whether the cell a validation writes to (real column) is gone or
    // moved by its handlers.
    bool CellMovedInValidation(int col, int row) const;
    bool EditedCellInView() const;
    // A left press on the grid outside the edited cell's own controls:
    // outside the cells, on a fixed cell, on a cell's button, check box
    // or radio group.
    bool PressEndsEdit(int x, int y) const;
    // The edit ended: the in-place edit takes the cell's text and the grid
    // is told (EditorNotify), then OnEditingDone.
    void EditEnded();

    TExtStringGrid& FGrid;  // owner
    TEditorType FKind = edNormal;
    TCellEditor* FEditor = nullptr;  // part: the shown one, owned by FEditors
    std::array<std::unique_ptr<TCellEditor>, 40> FEditors;
    TExtInplaceEdit* FInplace = nullptr;  // part: owned by its slot in FEditors
    std::string FEditStartText;
    std::string FFilled;  // the editor's value right after filling
    int FMemoryCol = -1, FMemoryRow = -1;
    std::string FMemoryText;
    // An edit was started and its value is not validated yet.
    bool FEditInProgress = false;
    bool FValidating = false;
    // Rows or columns changed while a validation's handlers ran: the edited
    // cell is no longer where the edit began.
    bool FStorageChangedInValidation = false;
    bool FAdvancing = false;
    bool FEditingSwitchedOff = false;
    bool FLeaving = false;
    // The editor hidden last was the in-place edit.
    bool FEndedInplace = false;
    // Where the click that may open an editor was (screen pixels).
    std::optional<QPoint> FCaretRequest;
};

// The grid's in-place editing part (nullptr when another part was put in
// place).
TGridEditPart* EditPartOf(const TExtStringGrid& grid);

}  // namespace cb::grid
