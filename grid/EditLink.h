#pragma once
// TEditLink: the base of custom editors for edCustom cells. A descendant
// makes and owns its editor control and answers the operations below; the
// grid calls them in a fixed order when an edit starts and ends. The editor
// sits in the cell (esInplace) or in a borderless popup window below the
// cell's top-left corner (esPopup).
#include "platform/rtl/ObjectRef.h"

#include "platform/gfx/GdiObjects.h"

#include <QPointer>
#include <QRect>
#include <Qt>

#include <memory>
#include <string>

class QKeyEvent;
class QObject;
class QWidget;

namespace cb::grid {

class TExtStringGrid;

enum TEditStyle {
    esInplace,
    esPopup
};

// The link owns its control: the grid hides it between edits and takes it
// back out of a popup window before the window goes, and out of the grid
// before the grid goes. Either may go first: the grid's reference to the
// link empties when the link goes (an edit it shows ends, the cell keeping
// its text), and the link's to the grid when the grid goes.
class TEditLink : public cb::rtl::TReferencedObject {
public:
    virtual ~TEditLink();

    TEditStyle EditStyle = esInplace;
    int PopupWidth = 0;
    int PopupHeight = 0;
    // The popup takes the cell's width.
    bool AutoPopupWidth = false;
    // The editor keeps these keys instead of leaving the cell.
    bool WantKeyLeftRight = false, WantKeyUpDown = false, WantKeyHomeEnd = false;
    bool WantKeyPriorNext = false, WantKeyReturn = false, WantKeyEscape = false;
    int Tag = 0;

    // Set by the grid each time it shows the link's editor (nullptr once
    // the grid went).
    TExtStringGrid* Grid() const;
    int EditCol() const { return FCol; }
    int EditRow() const { return FRow; }
    // The popup window while an esPopup editor is shown (nullptr otherwise).
    QWidget* PopupWindow() const { return FPopup.get(); }

    // The operations a descendant answers.
    virtual QWidget* EditorControl() { return nullptr; }
    virtual void BuildEditor(QWidget* parent) { (void)parent; }
    virtual void ReleaseEditor() {}
    virtual void FocusEditor(bool editor);
    // Places the control at the rectangle less the grid's line width.
    virtual void PlaceEditor(const QRect& rect);
    virtual void SetEditorVisible(bool visible);
    virtual void ApplyEditorSettings() {}
    virtual void ApplyCellLook(cb::gfx::TColor color, const cb::gfx::TFont& font) { (void)color, (void)font; }
    virtual std::string ReadEditorValue() { return {}; }
    virtual void WriteEditorValue(const std::string& value) { (void)value; }

    // Writes text into the edited cell.
    void StoreEditorValue(const std::string& text);
    // A descendant ends its own edit (a double click in its list): the
    // value is stored and the editor closed (a popup with it). Nothing
    // while the link's editor is not shown.
    void CloseEditor();
    void ClosePopupEditor();
    // The key rule of the link's editor, for a descendant's own key
    // handler: Tab, Enter, Escape, Page Up, Page Down, End and the arrows
    // leave the editor unless the link wants them (Home never leaves).
    // A leaving key ends the edit (Escape keeps the cell's text, the others
    // store the value); Enter then advances with AdvanceOnEnter (Shift:
    // backwards) and Up and Down move the grid's cell. key becomes 0 when
    // the edit ended.
    virtual void HandleEditorKey(QObject* sender, int& key, Qt::KeyboardModifiers shift);
    // The popup window lost the activation: the grid's hidden in-place
    // edit takes the value, which is stored, and the editor closed unless
    // a key is ending the edit (HandleEditorKey).
    void PopupDeactivated();
    // Whether a key leaves the editor by the rule above.
    bool LeavesEditor(int key) const;

    // Grid side: the edit starts on (col, row) at the cell rectangle (grid
    // client pixels) with the cell's look and edit text.
    void StartEdit(TExtStringGrid& grid, int col, int row, const QRect& cell, cb::gfx::TColor color,
                   const cb::gfx::TFont& font, const std::string& text);
    // Grid side: the edit ended; the control is hidden, a popup freed.
    void EndEdit();
    // Grid side: the operations of the same names, as calls out.
    std::string ReadValue();
    void WriteValue(const std::string& value);
    void Place(const QRect& rect);

protected:
    // Freed while calls are under way: the edit it shows ends now, the cell
    // keeping its text.
    void Withdraw() override;

private:
    // The link's editor is the grid's open one.
    bool Editing() const;
    void EndOwnEdit();
    bool FKeyExit = false;
    QPointer<TExtStringGrid> FGrid;
    int FCol = -1, FRow = -1;
    std::unique_ptr<QWidget> FPopup;
};

}  // namespace cb::grid
