#pragma once
// TExtInplaceEdit: the grid's default in-place text editor, a frameless
// multi-line edit over the cell. Typed characters pass the editor kind's
// character filter (the part routes keys before they reach it), pastes are
// filtered as typing is, the text completes from the grid's lookup items,
// and clipboard actions ask the grid's events first.
#include "grid/edit/CharFilter.h"
#include "grid/edit/KeyRouter.h"
#include "grid/util/GridTypes.h"

#include <QPlainTextEdit>

#include <optional>
#include <string>

namespace cb::grid {

class TExtStringGrid;

class TExtInplaceEdit : public QPlainTextEdit {
public:
    static constexpr TEditorFamily kFamily = TEditorFamily::Inplace;
    TExtInplaceEdit(TExtStringGrid& grid, QWidget* parent);
    explicit TExtInplaceEdit(TExtStringGrid& grid);

    // The editor kind whose filter applies.
    TEditorType Kind = edNormal;
    // Maximum length; 0 or less: no limit.
    int LengthLimit = 0;
    // Completion may run after the current key.
    bool LookupArmed = true;

    // Takes the grid's MaxEditLength and WordWrap.
    void ApplyGridSettings();
    QString Text() const { return toPlainText(); }
    void SetText(const QString& text);
    // The caret goes to the end (select: the whole text is selected).
    void CaretToEnd(bool select);
    // Whether the text at the caret would take the character (the filter
    // and the length limit); ch may be changed.
    bool TakesChar(QChar& ch, bool& beep) const;
    // Pastes text as the paste command does (events, limits, filter).
    void PasteText(const QString& text);
    // The text is right-aligned (the cell's alignment is right-justified).
    bool VAlign() const { return FVAlign; }
    void SetVAlign(bool value);

    // As the edit part drives it (CellEditor.h).
    void FillFromCell(TEditorType kind, const std::string& editText);
    std::optional<std::string> CellValue() { return Text().toStdString(); }
    void ResetToCell(const std::string& cellText);
    void DescribeKeys(TEditorKeyState& state);
    // Without EditSelectAll the caret goes to the end, with it the whole
    // text is selected.
    void EditorShown();
    // The edit ended: with the grid's LookupHistory its text joins the
    // lookup items.
    void EditorHidden();
    bool PlaceCaret(const QPoint& global);

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void keyReleaseEvent(QKeyEvent* event) override;
    // An input method's committed text (dead keys, compose, other
    // scripts) goes through the kind's rules and the length limit too.
    void inputMethodEvent(QInputMethodEvent* event) override;
    void insertFromMimeData(const QMimeData* source) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    // The standard menu, whose Cut and Copy ask the grid as their keys do.
    void contextMenuEvent(QContextMenuEvent* event) override;

private:
    // Cut or copy of the selection once the grid's OnClipboardCut or
    // OnClipboardCopy allows it.
    void ClipboardAction(bool cut);
    void Complete();
    // Whether a key types its text into the edit (not a shortcut).
    static bool TypesText(const QKeyEvent& event);
    // Text entered otherwise than one typed character at a time, into the
    // edit as state describes it.
    void EnterText(const QString& text, const TEditText& state);
    // Grows the current row to the edit's lines (SizeWhileTyping.Height).
    void GrowRowToText();
    // Grows the current column to the edit's widest line
    // (SizeWhileTyping.Width).
    void GrowColumnToText();
    // Navigation.AdvanceAuto: a full edit moves on.
    void AdvanceWhenFull();
    TExtStringGrid& FGrid;  // owner
    bool FVAlign = false;
};

}  // namespace cb::grid
