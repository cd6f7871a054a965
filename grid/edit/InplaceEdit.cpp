#include "grid/edit/InplaceEdit.h"

#include "grid/ExtStringGrid.h"
#include "grid/edit/CharFilter.h"
#include "grid/edit/GridEditPart.h"
#include "grid/edit/LookupCompletion.h"
#include "grid/layout/SizingState.h"
#include "platform/rtl/Event.h"

#include <QApplication>
#include <QClipboard>
#include <QContextMenuEvent>
#include <QInputMethodEvent>
#include <QKeyEvent>
#include <QMenu>
#include <QMimeData>
#include <QTextBlock>

#include <algorithm>
#include <climits>
#include <cstdint>

namespace cb::grid {

namespace {

TEditText EditTextOf(const QPlainTextEdit& edit) {
    const QTextCursor c = edit.textCursor();
    return {edit.toPlainText(), c.selectionStart(), c.selectionEnd() - c.selectionStart()};
}

}  // namespace

TExtInplaceEdit::TExtInplaceEdit(TExtStringGrid& grid, QWidget* parent) : QPlainTextEdit(parent), FGrid(grid) {
    setFrameStyle(QFrame::NoFrame);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setTabChangesFocus(true);
    setLineWrapMode(QPlainTextEdit::NoWrap);
    document()->setDocumentMargin(1);
    hide();
}

TExtInplaceEdit::TExtInplaceEdit(TExtStringGrid& grid) : TExtInplaceEdit(grid, &grid) {}

void TExtInplaceEdit::SetVAlign(bool value) {
    if (value == FVAlign) return;
    FVAlign = value;
    QTextOption option = document()->defaultTextOption();
    option.setAlignment(value ? Qt::AlignRight : Qt::AlignLeft);
    document()->setDefaultTextOption(option);
    // The text laid out before takes the new alignment too.
    document()->markContentsDirty(0, document()->characterCount());
}

void TExtInplaceEdit::FillFromCell(TEditorType kind, const std::string& editText) {
    Kind = kind;
    ApplyGridSettings();
    SetText(QString::fromStdString(editText));
}

void TExtInplaceEdit::ApplyGridSettings() {
    LengthLimit = FGrid.MaxEditLength();
    setLineWrapMode(FGrid.WordWrap() ? QPlainTextEdit::WidgetWidth : QPlainTextEdit::NoWrap);
}

void TExtInplaceEdit::ResetToCell(const std::string& cellText) {
    SetText(QString::fromStdString(cellText));
    CaretToEnd(false);
}

void TExtInplaceEdit::DescribeKeys(TEditorKeyState& s) {
    const QTextCursor c = textCursor();
    const QTextDocument* doc = document();
    s.CaretOnFirstLine = c.block() == doc->firstBlock() &&
                         c.block().layout()->lineForTextPosition(c.positionInBlock()).lineNumber() <= 0;
    const QTextBlock last = doc->lastBlock();
    s.CaretOnLastLine = c.block() == last && (!last.layout() || last.layout()->lineCount() <= 1 ||
                                              last.layout()->lineForTextPosition(c.positionInBlock()).lineNumber() >=
                                                  last.layout()->lineCount() - 1);
    s.CaretAtStart = c.position() == 0;
    s.CaretAtEnd = c.position() == doc->characterCount() - 1;
    s.HasSelection = c.hasSelection();
}

void TExtInplaceEdit::EditorShown() {
    CaretToEnd(FGrid.Navigation.EditSelectAll);
}

bool TExtInplaceEdit::PlaceCaret(const QPoint& global) {
    const QPoint at = mapFromGlobal(global);
    if (!rect().contains(at)) return false;
    setTextCursor(cursorForPosition(viewport()->mapFrom(this, at)));
    return true;
}

void TExtInplaceEdit::SetText(const QString& text) {
    // setPlainText would reset the undo stack and scroll; a plain replace
    // of the document keeps it cheap for a step of a Tab run.
    QTextCursor c(document());
    c.select(QTextCursor::Document);
    c.insertText(text);
    LookupArmed = true;
}

void TExtInplaceEdit::CaretToEnd(bool select) {
    QTextCursor c = textCursor();
    c.movePosition(select ? QTextCursor::Start : QTextCursor::End);
    if (select) c.movePosition(QTextCursor::End, QTextCursor::KeepAnchor);
    setTextCursor(c);
}

bool TExtInplaceEdit::TakesChar(QChar& ch, bool& beep) const {
    beep = false;
    const TEditText state = EditTextOf(*this);
    const ushort u = ch.unicode();
    if (LengthLimit > 0 && state.Text.size() >= LengthLimit && state.SelLength == 0 && u != 8 && u != 27 &&
        !((u == 13 || u == 10) && FGrid.Navigation.AdvanceOnEnter))
        return false;
    const TCharVerdict verdict = FilterTypedChar(Kind, state, ch);
    beep = verdict == TCharVerdict::Beep;
    return verdict == TCharVerdict::Accept;
}

void TExtInplaceEdit::keyPressEvent(QKeyEvent* event) {
    const int key = event->key();
    if (key == Qt::Key_Backspace || key == Qt::Key_Delete)
        LookupArmed = false;
    else
        LookupArmed = true;
    if (event->matches(QKeySequence::Paste)) {
        if (const QMimeData* data = QApplication::clipboard()->mimeData()) insertFromMimeData(data);
        return;
    }
    if (event->matches(QKeySequence::Copy) || event->matches(QKeySequence::Cut)) {
        ClipboardAction(event->matches(QKeySequence::Cut));
        return;
    }
    const QString text = event->text();
    if (!TypesText(*event)) {
        // Not text: a shortcut or a command of the edit.
    } else if (text.size() != 1) {
        // A key that types several units (a character above U+FFFF, a
        // composed sequence) goes in as an input method's text does.
        EnterText(text, EditTextOf(*this));
        return;
    } else {
        QChar ch = text.front();
        // The keypad's decimal key types the locale's decimal separator.
        if (ch == QChar('.') && (event->modifiers() & Qt::KeypadModifier) && FGrid.ExcelStyleDecimalSeparator)
            ch = QChar(cb::rtl::FormatSettings().DecimalSeparator);
        bool beep = false;
        if (!TakesChar(ch, beep)) {
            if (beep) QApplication::beep();
            return;
        }
        if (Kind == edMixedCase) {
            QTextCursor c = textCursor();
            c.insertText(QString(ch));
            const int pos = c.position();
            SetText(MixedCaseText(toPlainText()));
            c = textCursor();
            c.setPosition(std::min(pos, int(toPlainText().size())));
            setTextCursor(c);
            return;
        }
        textCursor().insertText(QString(ch));
        AdvanceWhenFull();
        return;
    }
    if (key == Qt::Key_Return || key == Qt::Key_Enter) {
        // Enter is a line break when the grid asks for one; Ctrl+Enter is
        // one in multi-line cells (the router took every Enter that ends
        // the edit).
        const bool ctrl = event->modifiers() & Qt::ControlModifier;
        if (!FGrid.Navigation.LineFeedOnEnter && !(ctrl && FGrid.Multilinecells())) return;
        // Only the text kinds take a line break: a number has none.
        const bool textKind =
            Kind == edNormal || Kind == edCapital || Kind == edMixedCase || Kind == edLowerCase || Kind == edUpperCase;
        if (!textKind) return;
        if (LengthLimit > 0 && toPlainText().size() >= LengthLimit) return;
        textCursor().insertText(QStringLiteral("\n"));
        if (ctrl && FGrid.SizeWhileTyping.Height) GrowRowToText();
        return;
    }
    QPlainTextEdit::keyPressEvent(event);
}

bool TExtInplaceEdit::TypesText(const QKeyEvent& event) {
    // What the edit itself would type: text, but not under Ctrl alone or
    // Ctrl+Shift (Alt and AltGr type as they are).
    const QString text = event.text();
    if (text.isEmpty()) return false;
    const Qt::KeyboardModifiers mods = event.modifiers() & ~(Qt::KeypadModifier | Qt::GroupSwitchModifier);
    if (mods == Qt::ControlModifier || mods == (Qt::ControlModifier | Qt::ShiftModifier)) return false;
    const QChar c = text.front();
    return c.isPrint() || c.isHighSurrogate() || c.category() == QChar::Other_Format ||
           c.category() == QChar::Other_PrivateUse;
}

void TExtInplaceEdit::EnterText(const QString& text, const TEditText& state) {
    // Through the kind's rules and the length limit as a paste is: all of
    // it or nothing.
    const std::optional<TEditText> next = FilterPaste(Kind, state, text, LengthLimit);
    if (!next) {
        const bool numberKind = Kind == edNumeric || Kind == edPositiveNumeric || Kind == edFloat;
        if (numberKind) QApplication::beep();
        return;
    }
    SetText(next->Text);
    QTextCursor c = textCursor();
    c.setPosition(std::min(next->SelStart + next->SelLength, int(next->Text.size())));
    setTextCursor(c);
    AdvanceWhenFull();
}

void TExtInplaceEdit::inputMethodEvent(QInputMethodEvent* event) {
    const QString commit = event->commitString();
    if (commit.isEmpty() || isReadOnly()) return QPlainTextEdit::inputMethodEvent(event);
    // The committed text replaces the selection, or what the input method
    // names around the caret.
    TEditText state = EditTextOf(*this);
    if (state.SelLength == 0 && event->replacementLength() > 0) {
        const int from = std::clamp(state.SelStart + event->replacementStart(), 0, int(state.Text.size()));
        state.SelLength = std::clamp(event->replacementLength(), 0, int(state.Text.size()) - from);
        state.SelStart = from;
    }
    // The input method's own part (its preedit) goes on; the committed
    // text only through the rules.
    QInputMethodEvent rest(event->preeditString(), event->attributes());
    QPlainTextEdit::inputMethodEvent(&rest);
    event->accept();
    LookupArmed = true;
    EnterText(commit, state);
}

void TExtInplaceEdit::keyReleaseEvent(QKeyEvent* event) {
    // The press of this key ended the edit: its release is the grid's.
    if (!isVisible()) return QPlainTextEdit::keyReleaseEvent(event);
    const int key = event->key();
    // The handlers below (OnEndRowSize) may free the grid with its editor.
    const cb::desktop::TWidgetAlive<TExtStringGrid> alive(&FGrid);
    // Left and Right only move the caret: no completion, no sizing.
    if (key != Qt::Key_Left && key != Qt::Key_Right) {
        QPlainTextEdit::keyReleaseEvent(event);
        if (!event->text().isEmpty()) Complete();
        if (FGrid.SizeWhileTyping.Width && FGrid.Col() >= 0) {
            FGrid.MeasureColumnWidth(FGrid.Col(), true);
            if (alive) GrowColumnToText();
        }
        if (alive && FGrid.SizeWhileTyping.Height && FGrid.WordWrap()) GrowRowToText();
        if (!alive) return;
    }
    // The grid is told where the character before the caret stands.
    const int caret = textCursor().position();
    if (caret <= 0) return;
    QTextCursor before(document());
    before.setPosition(caret - 1);
    const QPoint at = viewport()->mapTo(this, cursorRect(before).topLeft());
    FGrid.EditorNotify(toPlainText().toStdString(), TPoint{at.x(), at.y()}, caret);
}

void TExtInplaceEdit::GrowRowToText() {
    const int row = FGrid.Row();
    if (row < 0 || row >= FGrid.RowCount()) return;
    // Lines as the edit shows them: line breaks and, with wrapping, the
    // wrapped lines.
    int lines = 0;
    for (QTextBlock b = document()->firstBlock(); b.isValid(); b = b.next())
        lines += b.layout() && b.layout()->lineCount() > 0 ? b.layout()->lineCount() : 1;
    const int old = FGrid.RowHeights(row);
    FGrid.SetRowHeightForLines(row, std::max(lines, 1), 2 * HoldTextMargin(FGrid.TextMargin).Y);
    // Typing never shrinks the row.
    if (FGrid.RowHeights(row) < old) FGrid.SetRowHeights(row, old);
    if (FGrid.RowHeights(row) == old) return;
    if (TGridEditPart* part = EditPartOf(FGrid)) part->PlaceEditor();
    ensureCursorVisible();
    if (FGrid.OnEndRowSize) cb::rtl::CallOut(FGrid.OnEndRowSize, &FGrid, row);
}

void TExtInplaceEdit::GrowColumnToText() {
    // Wrapped text grows its row instead.
    if (FGrid.WordWrap()) return;
    const int col = FGrid.Col();
    if (col < 0 || col >= FGrid.ColCount()) return;
    // The text typed is not in the cell yet: its widest line is measured as
    // the grid measures a cell's text (margins and grid lines included).
    const QFontMetrics metrics(font());
    int widest = 0;
    for (const QString& line : toPlainText().split(QChar('\n')))
        widest = std::max(widest, metrics.horizontalAdvance(line));
    const int mx = HoldTextMargin(FGrid.TextMargin).X;
    int width = int(std::min<std::int64_t>(std::int64_t(widest) + 3 * mx + 2 + 2 * FGrid.GridLineWidth(), INT_MAX));
    // Typing never shrinks the column.
    if (FGrid.ColWidths(col) >= width) return;
    // The width's handler may free the grid with its editor, or take the
    // column away.
    const cb::desktop::TWidgetAlive<TExtStringGrid> alive(&FGrid);
    FGrid.UpdateAutoColumnSize(col, width);
    if (!alive || col >= FGrid.ColCount()) return;
    FGrid.SetColWidths(col, TSizingState::ApplyLimits(width, FGrid.MinColumnWidth, FGrid.MaxColumnWidth));
    if (TGridEditPart* part = EditPartOf(FGrid)) part->PlaceEditor();
    ensureCursorVisible();
}

void TExtInplaceEdit::AdvanceWhenFull() {
    // A filled edit (its length limit reached, the caret at the end, no
    // blank typed) moves on as Enter does.
    if (!FGrid.Navigation.AdvanceAuto || LengthLimit <= 0) return;
    const QString text = toPlainText();
    if (text.size() < LengthLimit || textCursor().position() != text.size() || text.contains(QChar(' '))) return;
    // The Enter that leaves the edit (Ctrl+Enter where Enter breaks lines).
    QKeyEvent enter(QEvent::KeyPress, Qt::Key_Return,
                    FGrid.Navigation.LineFeedOnEnter ? Qt::ControlModifier : Qt::NoModifier);
    QCoreApplication::sendEvent(this, &enter);
}

void TExtInplaceEdit::EditorHidden() {
    // With LookupHistory, what was typed joins the lookup items.
    const std::string text = toPlainText().toStdString();
    if (!FGrid.LookupHistory || text.empty()) return;
    auto& items = FGrid.LookupItems;
    if (std::find(items.begin(), items.end(), text) == items.end()) items.push_back(text);
}

void TExtInplaceEdit::Complete() {
    if (!LookupArmed || !FGrid.Lookup || FGrid.LookupItems.empty() || textCursor().hasSelection()) return;
    const int caret = textCursor().position();
    const QString text = toPlainText();
    // Only at the end of the text: the completed text would drop what
    // follows the caret.
    if (caret != text.size()) return;
    const QString prefix = text.left(caret);
    QStringList items;
    items.reserve(qsizetype(FGrid.LookupItems.size()));
    for (const std::string& s : FGrid.LookupItems) items << QString::fromStdString(s);
    const QString done = CompleteFromItems(prefix, items, FGrid.LookupCaseSensitive);
    // Nothing to add: no item starts with the text, or the first that does
    // is the text itself.
    if (done.size() <= prefix.size()) return;
    SetText(done);
    QTextCursor c = textCursor();
    c.setPosition(int(prefix.size()));
    c.setPosition(int(done.size()), QTextCursor::KeepAnchor);
    setTextCursor(c);
}

void TExtInplaceEdit::PasteText(const QString& pasted) {
    std::string text = pasted.toStdString();
    bool allow = true;
    // Either handler may free the grid with its editor: the paste ends.
    const cb::desktop::TWidgetAlive<TExtStringGrid> alive(&FGrid);
    if (FGrid.OnClipboardBeforePasteCell)
        cb::rtl::CallOut(FGrid.OnClipboardBeforePasteCell, this, FGrid.Col(), FGrid.Row(), text, allow);
    if (!allow || !alive) return;
    const QString qtext = QString::fromStdString(text);
    // The limit first (the pasted text alone, then the text it makes), then
    // the grid's event, then the rule of the editor kind.
    const TEditText state = EditTextOf(*this);
    if (LengthLimit > 0 &&
        (qtext.size() > LengthLimit || std::int64_t(state.Text.size()) - state.SelLength + qtext.size() > LengthLimit))
        return;
    if (FGrid.OnClipboardPaste) cb::rtl::CallOut(FGrid.OnClipboardPaste, this, allow);
    if (!allow || !alive) return;
    const std::optional<TEditText> next = FilterPaste(Kind, state, qtext, LengthLimit);
    if (!next) return;
    SetText(next->Text);
    QTextCursor c = textCursor();
    c.setPosition(next->SelStart);
    c.setPosition(next->SelStart + next->SelLength, QTextCursor::KeepAnchor);
    setTextCursor(c);
}

void TExtInplaceEdit::insertFromMimeData(const QMimeData* source) {
    if (source && source->hasText()) PasteText(source->text());
}

void TExtInplaceEdit::ClipboardAction(bool cut) {
    bool allow = true;
    // The handler may free the grid with its editor.
    const cb::desktop::TWidgetAlive<TExtStringGrid> alive(&FGrid);
    if (cut && FGrid.OnClipboardCut) cb::rtl::CallOut(FGrid.OnClipboardCut, this, allow);
    if (!cut && FGrid.OnClipboardCopy) cb::rtl::CallOut(FGrid.OnClipboardCopy, this, allow);
    if (!allow || !alive) return;
    if (cut)
        QPlainTextEdit::cut();
    else
        QPlainTextEdit::copy();
}

void TExtInplaceEdit::contextMenuEvent(QContextMenuEvent* event) {
    QMenu* menu = createStandardContextMenu(event->pos());
    if (!menu) return;
    menu->setAttribute(Qt::WA_DeleteOnClose);
    // The menu's own Cut and Copy would go round the grid's events: each is
    // replaced by one that asks them first.
    for (QAction* standard : menu->actions()) {
        const QString name = standard->objectName();
        const bool cut = name == QLatin1String("edit-cut");
        if (!cut && name != QLatin1String("edit-copy")) continue;
        auto* own = new QAction(standard->text(), menu);
        own->setObjectName(name);
        own->setEnabled(standard->isEnabled());
        connect(own, &QAction::triggered, this, [this, cut] { ClipboardAction(cut); });
        menu->insertAction(standard, own);
        menu->removeAction(standard);
    }
    menu->popup(event->globalPos());
}

void TExtInplaceEdit::mouseDoubleClickEvent(QMouseEvent* event) {
    QPlainTextEdit::mouseDoubleClickEvent(event);
    if (FGrid.OnDblClickCell) cb::rtl::CallOut(FGrid.OnDblClickCell, &FGrid, FGrid.Row(), FGrid.Col());
}

}  // namespace cb::grid
