#pragma once
// What the grid keeps between a press, the moves and the release, and the
// state of panning, timers, hints, the row lookup and drops.
#include "grid/util/GridTypes.h"

#include <QBasicTimer>
#include <QCursor>
#include <QPoint>
#include <QPointF>
#include <QPointer>

#include <array>
#include <cstdint>
#include <string>

class QComboBox;
class QLineEdit;

namespace cb::grid {

class TArrowWindow;
class TPopupButton;

enum TDropKind {
    dkNone,
    dkControl,  // a drag of the application's own controls
    dkOle       // text, rich text, files or a grid column
};

// Formats a drop offers, as the drop target saw them at entry.
enum TDropFlag : unsigned {
    dfText = 1,
    dfFiles = 2,
    dfColumn = 4,
    dfRTF = 8
};

struct TGridInputState {
    // Press, move and release.
    bool MouseDown = false;
    QPoint PressPoint;
    QPoint PressOffset;  // of the press inside the pressed cell
    TGridCoord PressCell{-1, -1};
    // The last left press, which a double click may follow: the cell under
    // the mouse before the press scrolled anything, the point inside that
    // cell, the screen point and the time. The double click goes to that
    // cell wherever the grid has scrolled it since.
    TGridCoord ClickCell{-1, -1};
    QPoint ClickOffset;
    QPointF ClickGlobal;
    quint64 ClickTime = 0;
    bool PendingSingle = false;
    bool UnmarkOnRelease = false;
    int HeaderAnchor = -1;
    int MouseZone = 0;
    bool SizedByDblClick = false;
    bool SizedByMouse = false;
    bool FirstColSizingZone = false;
    bool FirstColSizing = false;
    int FirstColSizingX = 0;
    TGridCoord PressedHTMLButton{-1, -1};
    // Where the mouse is (far away when it is off the grid) and the
    // mark-up cell with controls under it (base cell; -1, -1: none): its
    // controls are drawn hot, and pressed while the left button is down.
    QPoint MousePoint{-100000, -100000};
    TGridCoord HotControlCell{-1, -1};
    // The anchor under the mouse.
    std::string HoverAnchor;
    TGridCoord HoverAnchorCell{-1, -1};
    // The cursor of the zone under the mouse (-1: none; a code of
    // GridCursor), the grid's own cursor shown (-1: the user's), and the
    // user's cursor while the grid shows one of its own.
    int ZoneCursor = -1;
    int ShownCursor = -1;
    bool GridCursorActive = false;
    bool UserCursorSet = false;
    QCursor UserCursor;

    // A pressed fixed cell drawn sunken (FixedAsButtons); empty when none.
    TRect PressedFixed{};
    // Enhanced moves: the last target, the caption window and the four
    // arrows (up, down, right, left), owned by the grid as Qt children.
    int EnhTarget = -1;
    QPointer<TPopupButton> MoveCaption;
    std::array<QPointer<TArrowWindow>, 4> Arrows;

    // In-cell controls being edited: the cell (its base cell), the control,
    // the cell's stored text and the control's value when the edit began,
    // and the edit's place relative to the cell's top-left corner.
    TGridCoord InlineCell{-1, -1};
    std::string InlineID;
    std::string InlineType;
    std::string InlineCellText;
    std::string InlineStartValue;
    QPoint InlineOffset;
    QPointer<QLineEdit> InlineEdit;
    QPointer<QComboBox> InlineCombo;

    // Row lookup.
    std::string LookupText;

    // Wheel and zoom: the part of a notch the wheel turned so far (within
    // one notch either way), the font steps added to every drawn cell (Zoom).
    std::int64_t WheelRemainder = 0;
    int ZoomStep = 0;

    // Panning with the middle button.
    bool Panning = false;
    QPoint PanAnchor;
    QBasicTimer PanTimer;

    // Hover and blink timer (blinking texts show in one phase); the hint.
    QBasicTimer GridTimer;
    bool BlinkPhase = false;
    TGridCoord HintCell{-1, -1};
    bool SizeHintShown = false;

    // Drags out of this grid: the selection being dragged (Left -1: none).
    TGridRect DragSourceRect{-1, -1, -1, -1};

    // Drops.
    TDropKind DropKind = dkNone;
    unsigned DropFlags = 0;
    bool DropAllowed = false;
    // A drag out of this grid dropped on it: the rows the drop inserted
    // (at SelfInsertAt; 0: none) and the cells it wrote, in the rows as they
    // are after the insert (Left -1: none).
    int SelfInsertAt = -1;
    int SelfInserted = 0;
    TGridRect SelfDropped{-1, -1, -1, -1};
};

}  // namespace cb::grid
