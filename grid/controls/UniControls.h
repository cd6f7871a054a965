#pragma once
// The wide-text controls of the grid's Unicode editors: an edit and a flat
// combo box whose texts and items are wide strings. Qt's controls hold
// Unicode text already; these give them the wide interface (Text as a wide
// string, the combo's items as a TWideStrings kept in the combo itself).
#include "grid/controls/FlatCombo.h"
#include "grid/util/WideStrings.h"
#include "platform/rtl/Exception.h"

#include <QLineEdit>

#include <memory>

namespace cb::grid {

// A line the combo's list does not take.
class EOutOfResources : public cb::rtl::Exception {
public:
    using cb::rtl::Exception::Exception;
};

// The items of a combo box, kept in the combo. An item reads up to its
// first U+0000. Clear keeps the combo's edit text; an update holds the
// combo's repaints back; an insert the list refuses (beyond its end)
// raises EOutOfResources "Unable to insert a line".
class TComboBoxStrings : public TWideStrings {
public:
    explicit TComboBoxStrings(QComboBox& combo) : FCombo(combo) {}

    std::u16string Get(int index) const override;
    int GetCount() const override;
    void Clear() override;
    void Delete(int index) override;
    void Insert(int index, const std::u16string& text) override;
    void* GetObject(int index) const override;
    void PutObject(int index, void* object) override;
    int Add(const std::u16string& text) override;
    void SetUpdateState(bool updating) override;

private:
    void Check(int index) const;
    QComboBox& FCombo;  // owner
};

class TExtGridUniEdit : public QLineEdit {
public:
    explicit TExtGridUniEdit(QWidget* parent = nullptr) : QLineEdit(parent) {}
    std::u16string Text() const { return text().toStdU16String(); }
    void SetText(const std::u16string& value) { setText(QString::fromStdU16String(value)); }
};

// The flat combo box with wide items.
class TExtGridUniComboBox : public TExtGridComboBox {
public:
    explicit TExtGridUniComboBox(QWidget* parent = nullptr);
    ~TExtGridUniComboBox() override;

    TWideStrings& Items() { return *FItems; }
    const TWideStrings& Items() const { return *FItems; }
    // Assigns the given items.
    void SetItems(const TWideStrings& items) { FItems->Assign(items); }
    std::u16string Text() const { return currentText().toStdU16String(); }
    void SetText(const std::u16string& value);

private:
    std::unique_ptr<TComboBoxStrings> FItems;
};

}  // namespace cb::grid
