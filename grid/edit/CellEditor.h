#pragma once
// TCellEditor: one editor control as the edit part drives it. The part
// fills it from the cell's edit text, places and shows it, routes its keys
// (KeyRouter.h) and reads its value back. Each editor kind has one; the
// controls live as long as the part and are hidden between edits.
//
// TCellControlEditor<TControl> is the cell editor of every control class of
// the grid (GridEditorControls.h, the in-place edit, the rich-text editor):
// it owns the control and hands the part's calls to it. A control class
// names its family (static constexpr TEditorFamily kFamily) and answers
//   void FillFromCell(TEditorType kind, const std::string& editText);
//   std::optional<std::string> CellValue();   // nothing: the kind writes none
//   void ResetToCell(const std::string& cellText);
// and, where it differs from the plain rule, any of
//   QWidget* FocusWidget();                   // the control itself
//   void PlaceOverCell(const QRect& cell);    // the control covers the cell
//   void DescribeKeys(TEditorKeyState&);      // nothing to add
//   void EditorShown(); void EditorHidden();  // nothing to do
//   bool PlaceCaret(const QPoint& global);    // no caret to place
//   void SetVAlign(bool right);               // the text keeps its alignment
//   void LeaveKey(int key);                   // nothing to do
//   bool Picked() const;                      // false
#include "grid/edit/KeyRouter.h"
#include "grid/util/GridTypes.h"

#include <QPoint>
#include <QRect>
#include <QWidget>

#include <memory>
#include <optional>
#include <string>
#include <utility>

namespace cb::grid {

class TGridEditPart;

class TCellEditor {
public:
    virtual ~TCellEditor() = default;
    // The control shown over the cell.
    virtual QWidget* Widget() = 0;
    // The widget that takes typed characters and the focus (a combo's line
    // edit, a spin's edit); the control itself by default.
    virtual QWidget* FocusWidget() { return Widget(); }
    virtual TEditorFamily Family() const = 0;
    // Fills the control for kind from the cell's edit text.
    virtual void Fill(TEditorType kind, const std::string& editText) = 0;
    // The text to write back into the cell; nothing: the kind writes none.
    virtual std::optional<std::string> Value() = 0;
    // The control takes a cell text (a refused value, Escape).
    virtual void Reset(const std::string& cellText) = 0;
    // Places the control over the cell's rectangle (client pixels).
    virtual void Place(const QRect& cell) { Widget()->setGeometry(cell); }
    // The router's view of the control at a key (caret, list state).
    virtual void DescribeKeyState(TEditorKeyState&) {}
    // Called after the control is shown and focused.
    virtual void Shown() {}
    // The edit is over: the control is hidden (a popup is closed).
    virtual void Hidden() {}
    // The caret goes to the character under a screen point of the control;
    // false when the point is outside it (or the control has no caret).
    virtual bool PlaceCaret(const QPoint&) { return false; }
    // A key that leaves the editor was handled (the value committed or not).
    virtual void LeaveKey(int) {}
    // The text edits align their text right for a right-justified cell.
    virtual void AlignText(bool) {}
    // The user picked the value the control was filled with (a list combo
    // opened on its default item): it is written as a change.
    virtual bool Picked() const { return false; }
};

template <class TControl>
class TCellControlEditor final : public TCellEditor {
public:
    template <class... TArgs>
    explicit TCellControlEditor(TArgs&&... args) : FControl(std::make_unique<TControl>(std::forward<TArgs>(args)...)) {}

    TControl& Control() { return *FControl; }
    QWidget* Widget() override { return FControl.get(); }
    QWidget* FocusWidget() override {
        if constexpr (requires(TControl & c) { c.FocusWidget(); })
            return FControl->FocusWidget();
        else
            return FControl.get();
    }
    TEditorFamily Family() const override { return TControl::kFamily; }
    void Fill(TEditorType kind, const std::string& editText) override { FControl->FillFromCell(kind, editText); }
    std::optional<std::string> Value() override { return FControl->CellValue(); }
    void Reset(const std::string& cellText) override { FControl->ResetToCell(cellText); }
    void Place(const QRect& cell) override {
        if constexpr (requires(TControl & c) { c.PlaceOverCell(cell); })
            FControl->PlaceOverCell(cell);
        else
            TCellEditor::Place(cell);
    }
    void DescribeKeyState(TEditorKeyState& state) override {
        if constexpr (requires(TControl & c) { c.DescribeKeys(state); }) FControl->DescribeKeys(state);
    }
    void Shown() override {
        if constexpr (requires(TControl & c) { c.EditorShown(); }) FControl->EditorShown();
    }
    void Hidden() override {
        if constexpr (requires(TControl & c) { c.EditorHidden(); }) FControl->EditorHidden();
    }
    bool PlaceCaret(const QPoint& global) override {
        if constexpr (requires(TControl & c) { c.PlaceCaret(global); })
            return FControl->PlaceCaret(global);
        else
            return false;
    }
    void LeaveKey(int key) override {
        if constexpr (requires(TControl & c) { c.LeaveKey(key); }) FControl->LeaveKey(key);
    }
    void AlignText(bool right) override {
        if constexpr (requires(TControl & c) { c.SetVAlign(right); }) FControl->SetVAlign(right);
    }
    bool Picked() const override {
        if constexpr (requires(const TControl& c) { c.Picked(); })
            return FControl->Picked();
        else
            return false;
    }

private:
    // Deleted before the grid deletes its children (the part goes first).
    std::unique_ptr<TControl> FControl;
};

}  // namespace cb::grid
