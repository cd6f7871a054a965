#pragma once
// TExtRichEdit: the editor of rich-text cells (edRichEdit). It reads the
// cell's rich text into its document and writes it back as rich text; with
// SizeWhileTyping.Height the row grows with the text while the user types
// (never beyond the bottom of the grid, and not while it is being filled).
#include "grid/edit/KeyRouter.h"
#include "grid/util/GridTypes.h"

#include <QTextEdit>

#include <optional>
#include <string>
#include <utility>

namespace cb::grid {

class TExtStringGrid;

class TExtRichEdit : public QTextEdit {
public:
    static constexpr TEditorFamily kFamily = TEditorFamily::RichEdit;
    explicit TExtRichEdit(TExtStringGrid& grid);
    // The size the content last asked for (pixels).
    int ReqWidth() const { return FReqWidth; }
    int ReqHeight() const { return FReqHeight; }
    // While locked, the content does not resize the row.
    void LockSize() { FLocked = true; }
    void UnlockSize() { FLocked = false; }

    // As the edit part drives it (CellEditor.h): the cell's rich text is
    // loaded (not its edit text) and written back as rich text.
    void FillFromCell(TEditorType kind, const std::string& editText);
    std::optional<std::string> CellValue();
    void ResetToCell(const std::string& cellText);
    void EditorShown();

private:
    void ContentResized(const QSizeF& size);
    // Fires the grid's OnRichEditSelectionChange when the selection's ends
    // moved.
    void SelectionMoved();
    TExtStringGrid& FGrid;  // owner
    int FReqWidth = 0;
    int FReqHeight = 0;
    bool FLocked = false;
    std::pair<int, int> FSelection{-1, -1};  // anchor and position last reported
};

}  // namespace cb::grid
