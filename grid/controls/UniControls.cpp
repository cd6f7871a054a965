/*
 * Gives a Qt combo box a wide-string item list: TComboBoxStrings reads and writes the combo's own
 * items through index-checked calls and keeps each item's object pointer as an integer in its item
 * data. TExtGridUniComboBox owns one such list built over itself.
 */
#include "grid/controls/UniControls.h"

#include "platform/rtl/Exception.h"

namespace cb::grid {

// --- TComboBoxStrings ---------------------------------------------------------------

void TComboBoxStrings::Check(int index) const {
    if (index < 0 || index >= FCombo.count())
        throw cb::rtl::EListError("List index out of bounds (" + std::to_string(index) + ")");
}

std::u16string TComboBoxStrings::Get(int index) const {
    Check(index);
    std::u16string text = FCombo.itemText(index).toStdU16String();
    // Cuts the text at its first U+0000, so an item holding "ab\0cd" reads back as "ab".
    if (const size_t nul = text.find(u'\0'); nul != std::u16string::npos) text.resize(nul);
    return text;
}

int TComboBoxStrings::GetCount() const {
    return FCombo.count();
}

void TComboBoxStrings::Clear() {
    // Saved before clear() so that an editable combo keeps the text typed into it.
    const QString text = FCombo.currentText();
    FCombo.clear();
    if (FCombo.isEditable()) FCombo.setEditText(text);
    FCombo.update();
}

void TComboBoxStrings::Delete(int index) {
    Check(index);
    FCombo.removeItem(index);
}

void TComboBoxStrings::Insert(int index, const std::u16string& text) {
    // An index equal to the count appends; any other index out of range raises EOutOfResources
    // rather than EListError.
    if (index < 0 || index > FCombo.count()) throw EOutOfResources("Unable to insert a line");
    FCombo.insertItem(index, QString::fromStdU16String(text));
}

int TComboBoxStrings::Add(const std::u16string& text) {
    FCombo.addItem(QString::fromStdU16String(text));
    return FCombo.count() - 1;
}

void* TComboBoxStrings::GetObject(int index) const {
    Check(index);
    // An item whose data was never set reads back as a null pointer.
    return reinterpret_cast<void*>(FCombo.itemData(index).value<quintptr>());
}

void TComboBoxStrings::PutObject(int index, void* object) {
    Check(index);
    FCombo.setItemData(index, QVariant::fromValue(reinterpret_cast<quintptr>(object)));
}

void TComboBoxStrings::SetUpdateState(bool updating) {
    FCombo.setUpdatesEnabled(!updating);
}

// --- TExtGridUniComboBox --------------------------------------------------------------

TExtGridUniComboBox::TExtGridUniComboBox(QWidget* parent)
    : TExtGridComboBox(parent), FItems(std::make_unique<TComboBoxStrings>(*this)) {}

TExtGridUniComboBox::~TExtGridUniComboBox() = default;

void TExtGridUniComboBox::SetText(const std::u16string& value) {
    const QString text = QString::fromStdU16String(value);
    if (isEditable()) {
        setEditText(text);
        return;
    }
    // A combo that is not editable can only select an existing item, so a text with no match
    // leaves the current item as it was.
    const int index = findText(text);
    if (index >= 0) setCurrentIndex(index);
}

}  // namespace cb::grid
