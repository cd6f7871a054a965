/*
 * Edits a rich-text cell in a frameless editor that starts hidden and has no scroll bars, so the
 * row around it must grow to show its text. FillFromCell locks sizing, sets the default font from
 * the grid's font and loads the cell. EditorShown puts the caret at the end and unlocks, so
 * loading a cell never resizes its row. Layout size changes drive the row growth, and caret or
 * selection changes drive the grid's selection event.
 */
#include "grid/edit/RichEdit.h"

#include "grid/ExtStringGrid.h"
#include "grid/markup/RichText.h"
#include "platform/rtl/Event.h"

#include <QAbstractTextDocumentLayout>
#include <QTextCursor>

#include <cmath>

namespace cb::grid {

TExtRichEdit::TExtRichEdit(TExtStringGrid& grid) : QTextEdit(&grid), FGrid(grid) {
    setFrameStyle(QFrame::NoFrame);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setTabChangesFocus(true);
    setAcceptRichText(false);
    document()->setDocumentMargin(2);
    connect(document()->documentLayout(), &QAbstractTextDocumentLayout::documentSizeChanged, this,
            [this](const QSizeF& size) { ContentResized(size); });
    // The caret is an empty selection: a move of either end is reported,
    // once, whichever of the two signals tells of it.
    connect(this, &QTextEdit::cursorPositionChanged, this, [this] { SelectionMoved(); });
    connect(this, &QTextEdit::selectionChanged, this, [this] { SelectionMoved(); });
    hide();
}

// The last reported ends are stored even while locked, so a move made during filling is never
// reported later.
void TExtRichEdit::SelectionMoved() {
    const QTextCursor cursor = textCursor();
    const std::pair<int, int> ends{cursor.anchor(), cursor.position()};
    if (ends == FSelection) return;
    FSelection = ends;
    if (!FLocked && FGrid.OnRichEditSelectionChange) cb::rtl::CallOut(FGrid.OnRichEditSelectionChange, &FGrid);
}

void TExtRichEdit::ContentResized(const QSizeF& size) {
    // The requested size is recorded on every change, locked or not, rounded up: a layout height
    // of 37.2 gives 38.
    FReqWidth = int(std::ceil(size.width()));
    FReqHeight = int(std::ceil(size.height()));
    if (FLocked || !FGrid.SizeWhileTyping.Height || !isVisible()) return;
    const int row = FGrid.Row();
    if (row < 0) return;
    const int h = FReqHeight;
    const TRect cell = FGrid.CellRect(FGrid.Col(), row);
    // The row only grows, and only while the cell's top plus the new height stays above the bottom
    // of the cell area. With a height of 38 and a row of 30, the editor becomes 42 high and the
    // row 43.
    if (FGrid.RowHeights(row) < h && cell.Top + h < FGrid.CellArea().Bottom) {
        resize(width(), h + 4);
        FGrid.SetRowHeights(row, h + 5);
        if (FGrid.OnEndRowSize) cb::rtl::CallOut(FGrid.OnEndRowSize, &FGrid, row);
    }
}

void TExtRichEdit::FillFromCell(TEditorType, const std::string& editText) {
    LockSize();
    document()->setDefaultFont(RichTextFont(FGrid.Font()));
    ResetToCell(editText);
}

std::optional<std::string> TExtRichEdit::CellValue() {
    // An empty document gives an empty string, not an empty rich-text document.
    if (document()->isEmpty()) return std::string();
    return WriteRichText(*document());
}

void TExtRichEdit::ResetToCell(const std::string& text) {
    // An empty text clears the editor. Otherwise IsRichText chooses between parsing the text as
    // rich text and loading it as plain text.
    if (text.empty())
        clear();
    else if (IsRichText(text))
        ReadRichText(text, *document());
    else
        setPlainText(QString::fromStdString(text));
}

void TExtRichEdit::EditorShown() {
    moveCursor(QTextCursor::End);
    UnlockSize();
}

}  // namespace cb::grid
