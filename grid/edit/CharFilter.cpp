// The character filter: digits and signs for the number kinds, case for the
// case kinds. A paste runs through the same rules as typing, one character
// at a time, so a paste can never bring in what typing refuses.
#include "grid/edit/CharFilter.h"

#include "grid/util/TextUtils.h"
#include "platform/rtl/FormatSettings.h"

namespace cb::grid {

namespace {

bool IsCommandChar(QChar ch) {
    const ushort u = ch.unicode();
    return u == 8 || u == 9 || u == 10 || u == 13 || u == 27;
}

}  // namespace

TEditText ReplaceSelection(const TEditText& edit, const QString& s) {
    TEditText out;
    out.Text = edit.Text;
    out.Text.replace(edit.SelStart, edit.SelLength, s);
    out.SelStart = edit.SelStart + int(s.size());
    out.SelLength = 0;
    return out;
}

QString MixedCaseText(const QString& text) {
    return QString::fromStdString(CapitaliseName(text.toStdString()));
}

namespace {

// What the filter needs to know of the edit where a character goes in: the
// text as it stands once the selection is replaced, and the selection.
struct TCharPlace {
    bool AtStart = false;
    bool RestHasMinus = false;
    bool RestHasDecimal = false;
    bool SelectionHasMinus = false;
};

TCharPlace PlaceOf(const TEditText& edit, QChar decimal) {
    const QString selected = edit.Text.mid(edit.SelStart, edit.SelLength);
    QString rest = edit.Text;
    rest.remove(edit.SelStart, edit.SelLength);
    return {edit.SelStart == 0, rest.contains(QChar('-')), rest.contains(decimal), selected.contains(QChar('-'))};
}

TCharVerdict FilterCharAt(TEditorType kind, const TCharPlace& at, QChar& ch) {
    if (IsCommandChar(ch)) return TCharVerdict::Accept;
    const cb::rtl::TFormatSettings& fs = cb::rtl::FormatSettings();
    switch (kind) {
    case edNormal:
    case edPassword:
    case edMixedCase:
    case edRichEdit:
    case edUniEdit:
    case edUniComboEdit:
    case edComboEdit:
    case edEditBtn:
    case edUnitEditBtn:
    case edUniEditBtn:
    case edUniMemo:
        return TCharVerdict::Accept;
    case edCapital:
    case edUpperCase:
        ch = QString(ch).toUpper().front();
        return TCharVerdict::Accept;
    case edLowerCase:
        ch = QString(ch).toLower().front();
        return TCharVerdict::Accept;
    case edNumeric:
    case edNumericEditBtn:
    case edSpinEdit:
        if (ch.isDigit() && ch.unicode() < 128) return TCharVerdict::Accept;
        if (ch == QChar('-') && at.AtStart && !at.RestHasMinus) return TCharVerdict::Accept;
        return TCharVerdict::Beep;
    case edPositiveNumeric:
        return ch.isDigit() && ch.unicode() < 128 ? TCharVerdict::Accept : TCharVerdict::Beep;
    case edFloat:
    case edFloatEditBtn:
    case edFloatSpinEdit: {
        if (ch.isDigit() && ch.unicode() < 128) return TCharVerdict::Accept;
        const QChar dec(fs.DecimalSeparator);
        const QChar thousand(fs.ThousandSeparator);
        if (ch == dec) return at.RestHasDecimal ? TCharVerdict::Drop : TCharVerdict::Accept;
        if (ch == thousand) return TCharVerdict::Drop;
        if (ch == QChar('-')) {
            if ((at.AtStart && !at.RestHasMinus) || at.SelectionHasMinus) return TCharVerdict::Accept;
            return TCharVerdict::Beep;
        }
        return TCharVerdict::Drop;
    }
    default:
        // Kinds with editors of their own take no text through this edit.
        return TCharVerdict::Drop;
    }
}

}  // namespace

TCharVerdict FilterTypedChar(TEditorType kind, const TEditText& edit, QChar& ch) {
    if (IsCommandChar(ch)) return TCharVerdict::Accept;
    return FilterCharAt(kind, PlaceOf(edit, QChar(cb::rtl::FormatSettings().DecimalSeparator)), ch);
}

std::optional<TEditText> FilterPaste(TEditorType kind, const TEditText& edit, const QString& pasted, int lengthLimit) {
    const bool numberKind = kind == edNumeric || kind == edPositiveNumeric || kind == edFloat ||
                            kind == edNumericEditBtn || kind == edFloatEditBtn || kind == edSpinEdit ||
                            kind == edFloatSpinEdit;
    // The pasted characters go in one after the other at the caret: what
    // the filter knows of the text is kept up to date as they go, so that a
    // paste costs its length, not its length times the text's.
    const QChar decimal(cb::rtl::FormatSettings().DecimalSeparator);
    TCharPlace at = PlaceOf(edit, decimal);
    QString put;
    put.reserve(pasted.size());
    for (QChar ch : pasted) {
        // Line breaks and tabs are commands when typed; pasted into a
        // number they are refused.
        if (IsCommandChar(ch) && numberKind) return std::nullopt;
        if (FilterCharAt(kind, at, ch) != TCharVerdict::Accept) return std::nullopt;
        put += ch;
        at.AtStart = false;
        at.RestHasMinus = at.RestHasMinus || ch == QChar('-');
        at.RestHasDecimal = at.RestHasDecimal || ch == decimal;
        at.SelectionHasMinus = false;
    }
    TEditText state = ReplaceSelection(edit, put);
    if (lengthLimit > 0 && state.Text.size() > lengthLimit) return std::nullopt;
    if (kind == edMixedCase) state.Text = MixedCaseText(state.Text);
    // The pasted part stays selected when it replaced a selection.
    if (edit.SelLength > 0) {
        state.SelLength = int(pasted.size());
        state.SelStart = edit.SelStart;
    }
    return state;
}

}  // namespace cb::grid
