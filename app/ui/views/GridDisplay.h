#pragma once
// The grid view: the pivot grid of the current view and the gestures that
// change it. A dimension dropped from the left menu goes to the rows or the
// columns, a double click drills into a member or collapses it, a double
// click on a dimension's name opens the member selection, a header dragged
// onto the left menu leaves the view, and the pop-up menu removes a
// dimension, highlights a row or column or shows a summary of the view.
// Every change goes through the display manager.
#include "app/core/settings/AppContext.h"
#include "app/core/theme/Color.h"
#include "app/ui/widgets/ContentForm.h"
#include "platform/rtl/ObjectRef.h"

#include <memory>
#include <string>
#include <vector>

class QAction;
class QLabel;
class QMenu;
class QMimeData;

namespace cb::grid {
class TExtStringGrid;
}

namespace cb::app {

class TDisplayManager;
class TDimensionObject;
class TClickLabel;

// MIME type of a header dragged out of the grid view (the cell's key).
inline constexpr const char* kGridHeaderMimeType = "application/x-cubebrowser-grid-header";

// Members above which the member selection asks before it opens.
inline constexpr int kLargeDimensionMembers = 2500;

class TfrmGridDisplay : public TContentForm {
    Q_OBJECT
public:
    // The display manager is not owned (held through a guard that
    // reads null once it goes); the context shows the messages and the
    // busy cursor.
    TfrmGridDisplay(QWidget* parent, TDisplayManager* displayManager, TAppContext context = {});
    ~TfrmGridDisplay() override;

    void SetCubeName(const std::string& text);
    void SetLastProcessed(const std::string& text);
    const std::string& LastProcessed() const { return FLastProcessed; }
    void ApplyTheme(const TTheme* theme) override;

    // Whether a drag may be dropped: only a dimension or level of the left
    // menu while the display manager holds it as the drag source.
    bool FormDragOver(const QMimeData* data) const;
    // Drops the drag source at y (in the receiving control's coordinates):
    // above the grid's top edge it goes to the columns, else to the rows.
    void FormDragDrop(const QMimeData* data, int y);
    // The axis a drop at y goes to: 2 columns, 1 rows.
    int DropAxis(int y) const;

    // Handlers of the grid's events (row before column, as the grid gives them).
    void gridDisplayMouseDown(Qt::MouseButton button);
    void gridDisplayClickCell(int row, int col);
    void gridDisplayDblClickCell(int row, int col);
    void gridDisplayRightClickCell(int row, int col);
    void pmGridPopup();
    void pmiRemoveFromDisplayClick();
    void pmiRowSelectClick();
    void pmiSelectEntireColumnClick();
    void pmiDescribecurrentdisplayClick();
    void imgHeaderClick();
    // The member selection for the current cell's dimension.
    void SelectMembers();

    bool RowHighlighting() const;
    // The header item of the drag the grid may start; none between drags.
    const TDimensionObject* HeaderDragItem() const { return FHeaderItem.get(); }

    QWidget* panDataDisplay;                // part
    TClickLabel* imgHeader;                 // part
    QLabel* lblCubeName;                    // part
    QLabel* lblLastProcessed;               // part
    cb::grid::TExtStringGrid* gridDisplay;  // part
    QMenu* pmGrid;                          // part
    QAction* pmiRemoveFromDisplay;          // part
    QAction* pmiRowSelect;                  // part
    QAction* pmiSelectEntireColumn;         // part
    QAction* pmiDescribecurrentdisplay;     // part

protected:
    void showEvent(QShowEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dragMoveEvent(QDragMoveEvent* event) override;
    void dropEvent(QDropEvent* event) override;

private:
    std::string CurrentKey() const;
    // Whether the cell is one of the grid's.
    bool InGrid(int col, int row) const;
    // A member's place in the view: the keys of the header cells from the
    // grid's edge to its cell, along its row (a row member) or down its
    // column. A drill inserts rows or columns, the place stays.
    struct TMemberPlace {
        bool InRow = false;
        std::vector<std::string> Path;
    };
    TMemberPlace PlaceOf(int col, int row) const;
    // Makes the cell at the place current; the member's first cell when the
    // place is gone.
    void FocusPlace(const TMemberPlace& place);
    // Gives the grid the release of its last press when it was lost.
    void GiveLostRelease();
    void SetRowHighlighting(bool on);
    // Frees the header item of the last press, and clears the display
    // manager's drag source when it is that item.
    void FreeHeaderItem();
    // Ctrl+wheel: zooms the grid and sizes its rows and columns to the text.
    void gridDisplayZoom(int wheelDelta);
    // The current cell in the theme's selection colour while the grid has
    // the keyboard focus, greyed while it has not.
    void ShowFocusInSelection();

    cb::rtl::TObjectRef<TDisplayManager> FDisplayManager;
    TAppContext FContext;
    std::string FLastProcessed;
    std::unique_ptr<TDimensionObject> FHeaderItem;
    int FZoomRemainder = 0;
    // The grid's last left press has not had its release yet.
    bool FAwaitingRelease = false;
    // The selection colour the theme gives, and the one shown without focus.
    TColor FFocusedSelection = 0;
    TColor FUnfocusedSelection = 0;
};

}  // namespace cb::app
