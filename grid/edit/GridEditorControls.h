#pragma once
// The grid's editor controls: for every editor kind that needs more than a
// text edit, a control that knows its grid, filled from the cell and read
// back by the edit part (through TCellControlEditor, CellEditor.h). The
// part routes their keys, validates and writes back; each control adds
// only what its kind needs.
//
//   TGridSpin          edSpinEdit, edFloatSpinEdit, edTimeSpinEdit, edDateSpinEdit
//   TGridCombo         edComboEdit, edComboList (items: the grid's ComboItems)
//   TGridUniCombo      edUniComboEdit, edUniComboList (items: its own wide Items)
//   TGridEditBtn       edEditBtn, edNumericEditBtn, edFloatEditBtn, edUniEditBtn
//   TGridUnitEditBtn   edUnitEditBtn
//   TGridCheckBox      edCheckBox
//   TGridButton        edButton
//   TGridDatePicker    edDateEdit, edDateEditUpDown, edTimeEdit
//   TGridUniEdit       edUniEdit, edUniMemo
//   TGridPasswordEdit  password cells of the text kinds
#include "grid/controls/EditWithButton.h"
#include "grid/controls/FlatCombo.h"
#include "grid/controls/SpinEdit.h"
#include "grid/controls/UniControls.h"
#include "grid/controls/UnitEdit.h"
#include "grid/edit/KeyRouter.h"
#include "platform/desktop/FreeableWidget.h"

#include <QCheckBox>
#include <QPushButton>

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <type_traits>

class QDateTimeEdit;
class QProxyStyle;

namespace cb::grid {

class TExtStringGrid;

// The grid's MaxEditLength on an editor of one line.
void ApplyGridEditLength(QLineEdit& edit, const TExtStringGrid& grid);

class TGridSpin : public TExtGridSpinEdit {
public:
    static constexpr TEditorFamily kFamily = TEditorFamily::Spin;
    explicit TGridSpin(TExtStringGrid& grid);
    // Steps, then the grid's spin event of the type.
    void StepUp() override;
    void StepDown() override;

    void FillFromCell(TEditorType kind, const std::string& text);
    std::optional<std::string> CellValue();
    void ResetToCell(const std::string& text) { setText(QString::fromStdString(text)); }

protected:
    void keyPressEvent(QKeyEvent* event) override;

private:
    void Fire(bool up);
    TExtStringGrid& FGrid;  // owner
    bool FPageKey = false;
};

// The two combos: the list opens on the cell's item (the default item
// when the cell's text is none of them), the wheel steps one item while the
// list is closed, typing completes from the items, Enter fires OnReturnKey.
// Its handlers and the grid's may free it with the grid (FreeableWidget.h).
template <class TBase>
class TGridComboOf : public TBase, public cb::desktop::TFreeableWidget {
public:
    static constexpr TEditorFamily kFamily = TEditorFamily::Combo;
    explicit TGridComboOf(TExtStringGrid& grid);

    // Enter in the combo (after the edit it ended), with the combo.
    std::function<void(QObject* sender)> OnReturnKey;
    // Completion may run after the current key.
    bool LookupArmed = true;
    // The dropped list as wide as the widest item (Navigation.AutoComboDropSize).
    void FitDropWidth();

    void FillFromCell(TEditorType kind, const std::string& text);
    std::optional<std::string> CellValue();
    void ResetToCell(const std::string& text);
    QWidget* FocusWidget();
    void DescribeKeys(TEditorKeyState& state);
    void EditorShown();
    void EditorHidden();
    bool PlaceCaret(const QPoint& global);
    void LeaveKey(int key);
    bool Picked() const { return FPicked; }

    // Closing the list reports OnComboCloseUp.
    void hidePopup() override;

protected:
    bool event(QEvent* event) override;
    void wheelEvent(QWheelEvent* event) override;

    // The wide combo keeps its own items and writes wide text.
    static constexpr bool kWide = std::is_base_of_v<TExtGridUniComboBox, TBase>;
    // The items, filled for an edit.
    void FillItems();
    // The cell text as the items read it (wide text decoded).
    QString ItemText(const std::string& cellText) const;
    void Select(const std::string& cellText);
    void Chosen(int index);
    void Complete();
    TExtStringGrid& FGrid;  // owner
    bool FPicked = false;
    bool FFilling = false;
    int FLastPrefixSize = 0;
};

class TGridCombo : public TGridComboOf<TExtGridComboBox> {
public:
    explicit TGridCombo(TExtStringGrid& grid) : TGridComboOf(grid) {}
};

class TGridUniCombo : public TGridComboOf<TExtGridUniComboBox> {
public:
    explicit TGridUniCombo(TExtStringGrid& grid) : TGridComboOf(grid) {}
};

class TGridEditBtn : public TExtGridEditBtn {
public:
    static constexpr TEditorFamily kFamily = TEditorFamily::EditBtn;
    explicit TGridEditBtn(TExtStringGrid& grid);
    // Typed characters pass the rule of this kind.
    TEditorType Kind = edEditBtn;

    void FillFromCell(TEditorType kind, const std::string& text);
    std::optional<std::string> CellValue() { return text().toStdString(); }
    void ResetToCell(const std::string& text);

protected:
    void keyPressEvent(QKeyEvent* event) override;

private:
    TExtStringGrid& FGrid;  // owner
};

class TGridUnitEditBtn : public TExtGridUnitEditBtn {
public:
    static constexpr TEditorFamily kFamily = TEditorFamily::UnitEditBtn;
    explicit TGridUnitEditBtn(TExtStringGrid& grid);

    // Digits and the characters , - . are the number, the rest its unit.
    void FillFromCell(TEditorType kind, const std::string& text);
    std::optional<std::string> CellValue() { return text().toStdString() + UnitID(); }
    void ResetToCell(const std::string& text) { FillFromCell(edUnitEditBtn, text); }

private:
    TExtStringGrid& FGrid;  // owner
};

// The box is the user's answer, not the cell's text: nothing is written.
class TGridCheckBox : public QCheckBox {
public:
    static constexpr TEditorFamily kFamily = TEditorFamily::CheckBox;
    explicit TGridCheckBox(TExtStringGrid& grid);

    void FillFromCell(TEditorType kind, const std::string& text);
    std::optional<std::string> CellValue() { return std::nullopt; }
    void ResetToCell(const std::string&) {}

private:
    TExtStringGrid& FGrid;  // owner
};

// A push button one pixel larger than the cell on every side; a click
// takes the caption the grid's OnEllipsClick gives.
class TGridButton : public QPushButton {
public:
    static constexpr TEditorFamily kFamily = TEditorFamily::Button;
    explicit TGridButton(TExtStringGrid& grid);

    void FillFromCell(TEditorType, const std::string& text) { setText(QString::fromStdString(text)); }
    std::optional<std::string> CellValue() { return std::nullopt; }
    void ResetToCell(const std::string& text) { setText(QString::fromStdString(text)); }
    void PlaceOverCell(const QRect& cell) { setGeometry(cell.adjusted(-1, -1, 1, 1)); }

private:
    TExtStringGrid& FGrid;  // owner
};

// A date (edDateEdit with a calendar, edDateEditUpDown with arrows) or time
// picker in the grid's short date and long time formats. With the edit
// part's DateCheckBox a date picker shows a check box beside the date:
// unticked, the cell is emptied. An unreadable cell text shows now.
class TGridDatePicker : public QWidget {
public:
    static constexpr TEditorFamily kFamily = TEditorFamily::DatePicker;
    explicit TGridDatePicker(TExtStringGrid& grid);

    QDateTimeEdit& Picker() { return *FEdit; }
    QCheckBox& CheckBox() { return *FCheck; }
    // The calendar is dropped down.
    bool DroppedDown() const;

    void FillFromCell(TEditorType kind, const std::string& text);
    std::optional<std::string> CellValue();
    void ResetToCell(const std::string& text);
    QWidget* FocusWidget();
    void DescribeKeys(TEditorKeyState& state) { state.DroppedDown = DroppedDown(); }
    // Over the cell, but never taller than the picker itself: in a tall
    // cell it keeps its own height.
    void PlaceOverCell(const QRect& cell);

private:
    TExtStringGrid& FGrid;  // owner
    QCheckBox* FCheck;      // part: child
    QDateTimeEdit* FEdit;   // part: child
    bool FTime = false;
    bool FWithCheck = false;
};

// The cell's wide text, written back as wide text; placed inside the cell
// by the text margin and 2 pixels.
class TGridUniEdit : public TExtGridUniEdit {
public:
    static constexpr TEditorFamily kFamily = TEditorFamily::UniEdit;
    explicit TGridUniEdit(TExtStringGrid& grid);

    void FillFromCell(TEditorType kind, const std::string& text);
    std::optional<std::string> CellValue();
    void ResetToCell(const std::string& text);
    void PlaceOverCell(const QRect& cell);
    void DescribeKeys(TEditorKeyState& state);

private:
    TExtStringGrid& FGrid;  // owner
};

// A single line that shows the grid's PasswordChar for each character, for
// edPassword cells and the cells OnIsPasswordCell names; typed characters
// pass the rule of the cell's kind.
class TGridPasswordEdit : public QLineEdit {
public:
    static constexpr TEditorFamily kFamily = TEditorFamily::Inplace;
    explicit TGridPasswordEdit(TExtStringGrid& grid);
    ~TGridPasswordEdit() override;
    TEditorType Kind = edPassword;

    void FillFromCell(TEditorType kind, const std::string& text);
    std::optional<std::string> CellValue() { return text().toStdString(); }
    void ResetToCell(const std::string& text) { setText(QString::fromStdString(text)); }
    void DescribeKeys(TEditorKeyState& state);
    void EditorShown();
    bool PlaceCaret(const QPoint& global);
    void SetVAlign(bool right) { setAlignment((right ? Qt::AlignRight : Qt::AlignLeft) | Qt::AlignVCenter); }

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void keyReleaseEvent(QKeyEvent* event) override;

private:
    TExtStringGrid& FGrid;                // owner
    std::unique_ptr<QProxyStyle> FStyle;  // answers the grid's password character
};

}  // namespace cb::grid
