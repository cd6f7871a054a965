// TExtStringGrid: the editing operations. The work is done by the edit part
// (grid/edit/GridEditPart.h); these are the grid's entry points to it, and
// the hooks through which the grid's moves, scrolls and row and column
// changes reach an open editor.
#include "grid/EditLink.h"
#include "grid/ExtStringGridPrivate.h"
#include "grid/markup/MarkupText.h"
#include "grid/util/TextUtils.h"
#include "platform/rtl/Event.h"

#include <QMessageBox>

namespace cb::grid {

// Returns false when the grid has no edit part; otherwise it asks the edit part whether an editor
// is open.
bool TExtStringGrid::EditorShown() const {
    const TGridEditing* part = EditingOf(*this);
    return part && part->Editing();
}

bool TExtStringGrid::EditInProgress() const {
    const TGridEditing* part = EditingOf(*this);
    return part && part->EditInProgress();
}

// Without an edit part the kind is edNormal.
TEditorType TExtStringGrid::EditorKind() const {
    const TGridEditing* part = EditingOf(*this);
    return part ? part->EditorKind() : edNormal;
}

void TExtStringGrid::RememberEditCell(int col, int row) {
    if (TGridEditing* part = EditingOf(*this)) part->RememberEditCell(col, row);
}

// Without an edit part every new text is accepted.
bool TExtStringGrid::ValidateEditedCell(const std::string& newText) {
    TGridEditing* part = EditingOf(*this);
    return part ? part->ValidateEditedCell(newText) : true;
}

void TExtStringGrid::RestoreEditText() {
    if (TGridEditing* part = EditingOf(*this)) part->RestoreEditText();
}

// Goes through SetEditText, so col is a display column that is mapped to its real column and
// range-checked there.
void TExtStringGrid::SetEditedCellText(int col, int row, const std::string& text) {
    SetEditText(col, row, text);
}

bool TExtStringGrid::IsCellEditable(int col, int row) {
    const TGridEditing* part = EditingOf(*this);
    return part && part->IsCellEditable(col, row);
}

void TExtStringGrid::AdvanceCell(int col, int row, bool force, bool showEditor, bool forward) {
    if (TGridEditing* part = EditingOf(*this)) part->AdvanceCell(col, row, force, showEditor, forward);
}

void TExtStringGrid::ShowCellEditor() {
    // No editor opens without a current cell, or on a check or radio cell; that test uses the real
    // column behind the current display column.
    if (Col() < 0 || Row() < 0 || IsCheckOrRadioCell(RealColIndex(Col()), Row())) return;
    if (TGridEditing* part = EditingOf(*this)) part->ShowEditor();
}

QPlainTextEdit* TExtStringGrid::GetInplaceEdit() const {
    const TGridEditing* part = EditingOf(*this);
    return part ? part->InplaceEditControl() : nullptr;
}

// Without an edit part there is nothing to commit, so it returns true; otherwise the edit part's
// commit result decides.
bool TExtStringGrid::HideControlEditor() {
    TGridEditing* part = EditingOf(*this);
    return part ? part->CommitEditor() : true;
}

void TExtStringGrid::DoEditingDone() {
    if (OnEditingDone) cb::rtl::CallOut(OnEditingDone, this);
}

void TExtStringGrid::LeaveEditorByKey(int key, Qt::KeyboardModifiers shift) {
    if (TGridEditing* part = EditingOf(*this)) part->LeaveEditorByKey(key, shift);
}

// The handler gets the real column and may rewrite s. The text comes back unchanged when no
// handler is set or there is no current cell.
std::string TExtStringGrid::EllipsClick(const std::string& text) {
    std::string s = text;
    if (OnEllipsClick && Col() >= 0 && Row() >= 0) cb::rtl::CallOut(OnEllipsClick, this, RealColIndex(Col()), Row(), s);
    return s;
}

std::string TExtStringGrid::GetCurrentCellText() {
    if (Col() < 0 || Row() < 0) return {};
    return GetCellText(RealColIndex(Col()), Row());
}

void TExtStringGrid::SetCurrentCellText(const std::string& text) {
    if (Col() < 0 || Row() < 0) return;
    SetCellText(RealColIndex(Col()), Row(), text);
}

// Ignores every argument.
void TExtStringGrid::EditorNotify(const std::string&, TPoint, int) {}

// Maps the display column to its real one; a cell outside the grid gives an empty text.
std::string TExtStringGrid::GetEditText(int col, int row) {
    const int real = RealColIndex(col);
    if (real < 0 || row < 0 || real >= ColCount() || row >= RowCount()) return {};
    // The text the cell stores: a display hook changes what is shown, not
    // what is edited.
    const TGridCoord base = FindBaseCell(real, row);
    std::string text(GetRawCellText(base.X, base.Y));
    // HTML is edited as plain text unless EditWithTags is set.
    if (!EditWithTags && TextKindOf(text) == ctkHTML) text = HTMLToPlainText(text);
    return text;
}

// A column or row outside the grid is ignored without a sign.
void TExtStringGrid::SetEditText(int col, int row, const std::string& text) {
    const int real = RealColIndex(col);
    if (real < 0 || row < 0 || real >= ColCount() || row >= RowCount()) return;
    SetCellText(real, row, text);
}

unsigned TExtStringGrid::GetVersionNumber() {
    // Packs four byte fields, highest first; the top byte is 2, the next 4, then 0, and the low
    // byte 3.
    return (2u << 24) | (4u << 16) | (0u << 8) | 3u;
}

std::string TExtStringGrid::GetVersionText() {
    const unsigned v = GetVersionNumber();
    return std::to_string(v >> 24) + "." + std::to_string((v >> 16) & 0xFF) + "." + std::to_string((v >> 8) & 0xFF) +
           "." + std::to_string(v & 0xFF) + " Jan, 2003";
}

// Without an edit part, callers still get a reference: a shared static list that is emptied on
// every such call, so anything added to it is lost at the next call.
std::vector<std::string>& TExtStringGrid::ComboItems() {
    static std::vector<std::string> none;
    TGridEditing* part = EditingOf(*this);
    if (!part) {
        none.clear();
        return none;
    }
    return part->ComboItems;
}

void TExtStringGrid::SetDefaultComboIndex(int index) {
    if (TGridEditing* part = EditingOf(*this)) part->DefaultComboIndex = index;
}

void TExtStringGrid::SetEditLink(TEditLink* link) {
    TGridEditing* part = EditingOf(*this);
    // Setting the same link again, or having no edit part, changes nothing.
    if (!part || part->EditLink == link) return;
    // The link's edit ends first; its control leaves the grid with it.
    if (part->Editing() && part->EditorKind() == edCustom && !part->CommitEditor()) part->CancelEditor();
    part->ReleaseLinkControl();
    part->EditLink = link;
}

TEditLink* TExtStringGrid::EditLink() const {
    const TGridEditing* part = EditingOf(*this);
    return part ? part->EditLink : nullptr;
}

}  // namespace cb::grid
