// The grid's mouse: presses, releases, double clicks and moves: cell
// events, header and disjunct selections, links and in-cell controls,
// sizing, moving and the start of cell drags. See GridMouse.h.
#include "grid/input/GridMouse.h"

#include "grid/ExtStringGridPrivate.h"
#include "grid/controls/InCellControls.h"
#include "grid/input/GridCursors.h"
#include "grid/input/GridInputState.h"
#include "grid/markup/HTMLControls.h"
#include "grid/markup/HTMLHintWindow.h"
#include "grid/markup/MarkupText.h"
#include "grid/util/TextUtils.h"

#include "platform/desktop/Shell.h"
#include "platform/rtl/BoundedStep.h"

#include <QComboBox>
#include <QGuiApplication>
#include <QLineEdit>
#include <QMouseEvent>
#include <QStyleHints>

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <memory>

namespace cb::grid {

namespace {

bool IsPlainLink(const std::string& text) {
    return text.find("://") != std::string::npos || text.find("mailto:") != std::string::npos;
}

std::string UpperAscii(std::string s) {
    for (char& c : s)
        if (c >= 'a' && c <= 'z') c = char(c - 'a' + 'A');
    return s;
}

}  // namespace

// The state lives in the grid's private data, so the keyboard code sees the same fields. For
// example, both this code and keyReleaseEvent clear LookupText.
TGridInputState& TGridMouse::Input() const {
    return FGrid.FD->Input;
}

// ---------------------------------------------------------------------------
// Press

namespace {

// The event at another point of the grid, otherwise the same.
std::unique_ptr<QMouseEvent> MovedTo(const QMouseEvent& event, const QPoint& at, const QWidget& grid) {
    // Only the local and global positions change. The global point comes from mapToGlobal at the
    // new local point, not from the old global point. Button, buttons, modifiers, device and
    // timestamp are copied. The caller passes .get() into a nested call, and the unique_ptr keeps
    // the event alive until that call returns.
    auto moved = std::make_unique<QMouseEvent>(event.type(), QPointF(at), QPointF(grid.mapToGlobal(at)), event.button(),
                                               event.buttons(), event.modifiers(), event.pointingDevice());
    moved->setTimestamp(event.timestamp());
    return moved;
}

// A grabbed mouse reports points outside the window, never farther than a
// window can be wide: a position beyond that is held to it, so that sums
// with the grid's sizes and offsets stay within int.
constexpr double kMouseReach = QWIDGETSIZE_MAX;

// A NaN coordinate fails both comparisons, so it counts as out of reach and gets held.
bool WithinReach(const QPointF& p) {
    return std::abs(p.x()) <= kMouseReach && std::abs(p.y()) <= kMouseReach;
}

// NaN becomes 0. Any other value is clamped and then truncated toward zero. For example, x = -1e9
// becomes -QWIDGETSIZE_MAX, while x = 12.7 becomes 12.
QPoint HeldWithinReach(const QPointF& p) {
    const auto held = [](double v) { return std::isnan(v) ? 0 : int(std::clamp(v, -kMouseReach, kMouseReach)); };
    return QPoint(held(p.x()), held(p.y()));
}

}  // namespace

// The held event is within reach, so the nested call runs through once and does not recurse again.
void TGridMouse::Press(QMouseEvent* event) {
    if (!WithinReach(event->position())) {
        Press(MovedTo(*event, HeldWithinReach(event->position()), FGrid).get());
        return;
    }
    // The cell under the mouse before the press scrolls it into view, for
    // the double click that may follow.
    TGridInputState& in = Input();
    // Any press that is not a left press clears the remembered cell. A right press between two
    // left clicks therefore breaks the pairing, and SecondClickAt returns nothing.
    in.ClickCell = {-1, -1};
    if (event->button() == Qt::LeftButton) {
        const QPoint p = event->position().toPoint();
        // The cell is taken before PressInCell runs, because that call may scroll the grid. The
        // offset inside the cell lets DoubleClick land on the same spot of that cell after the
        // scroll.
        in.ClickCell = FGrid.MouseCoord(p.x(), p.y());
        const TRect r = FGrid.CellRect(in.ClickCell.X, in.ClickCell.Y);
        in.ClickOffset = QPoint(p.x() - r.Left, p.y() - r.Top);
        in.ClickGlobal = event->globalPosition();
        in.ClickTime = event->timestamp();
    }
    PressInCell(event);
}

// There are three results. nullopt means no remembered cell, or a click too late or too far away;
// the caller then uses the event as it is. (-1, -1) means the cell has no visible part. Otherwise
// the result is the remembered offset inside the cell's current rect, clamped to the part shown.
std::optional<QPoint> TGridMouse::SecondClickAt(const QMouseEvent& event) const {
    const TGridInputState& in = Input();
    const TGridCoord c = in.ClickCell;
    if (c.X < 0 || c.Y < 0 || c.X >= FGrid.ColCount() || c.Y >= FGrid.RowCount()) return std::nullopt;
    // As the toolkit tells a double click.
    const QStyleHints* hints = QGuiApplication::styleHints();
    // A timestamp older than the first click is refused before the unsigned subtraction, which
    // would otherwise wrap to a huge value. A delay equal to the interval already fails.
    if (event.timestamp() < in.ClickTime ||
        event.timestamp() - in.ClickTime >= static_cast<quint64>(hints->mouseDoubleClickInterval()))
        return std::nullopt;
    const QPointF moved = event.globalPosition() - in.ClickGlobal;
    // Distance is checked on each axis separately, not as a straight-line distance.
    if (std::abs(moved.x()) > hints->mouseDoubleClickDistance() ||
        std::abs(moved.y()) > hints->mouseDoubleClickDistance())
        return std::nullopt;
    const TRect r = FGrid.CellRect(c.X, c.Y);
    const TRect area = FGrid.CellArea();
    // Only the right and bottom edges are clipped to the cell area. Example: r.Left 100, r.Right
    // 150, area.Right 130 and offset x 40 give clamp(140, 100, 129) = 129.
    const int right = std::min(r.Right, area.Right), bottom = std::min(r.Bottom, area.Bottom);
    if (right <= r.Left || bottom <= r.Top) return QPoint(-1, -1);
    return QPoint(std::clamp(r.Left + in.ClickOffset.x(), r.Left, right - 1),
                  std::clamp(r.Top + in.ClickOffset.y(), r.Top, bottom - 1));
}

// wasPanning is read before StopPanning. That way, a middle press that ends panning falls through
// to BaseMousePress and starts no new pan. The panning and the hint are ended before the parts are
// offered the press, so a part that takes the press still finds them ended.
void TGridMouse::PressInCell(QMouseEvent* event) {
    // Any press ends panning; a middle press that ends it starts no new one.
    const bool wasPanning = Input().Panning;
    if (wasPanning) FGrid.StopPanning();
    FGrid.HideCellHint();
    if (FGrid.OfferToParts([event](TGridPart& part) { return part.MousePress(*event); })) return;
    const int x = int(event->position().x());
    const int y = int(event->position().y());
    switch (event->button()) {
    case Qt::LeftButton:
        LeftButtonDown(event);
        break;
    case Qt::RightButton: {
        FGrid.BaseMousePress(event);
        const TGridCoord c = FGrid.MouseCoord(x, y);
        // OnRightClickCell gets the row first and then the column, as the other cell events here
        // do.
        FGrid.Fire(FGrid.OnRightClickCell, &FGrid, c.Y, c.X);
        if (FGrid.URLShow() && FGrid.URLEdit && c.X >= FGrid.FixedCols() && c.Y >= FGrid.FixedRows() &&
            c.X < FGrid.ColCount() && c.Y < FGrid.RowCount() && IsPlainLink(StoredText(c.X, c.Y))) {
            const TGridCoord base = FGrid.FindBaseCell(c.X, c.Y);
            // The editor opens only if the cursor really reached the base cell. FocusCell can end
            // elsewhere, for example when a handler refuses the move.
            FGrid.FocusCell(base.X, base.Y, true);
            if (FGrid.Col() == base.X && FGrid.Row() == base.Y) FGrid.ShowCellEditor();
        }
        break;
    }
    case Qt::MiddleButton:
        // Panning needs an IntelliPan mode and at least one row below the fixed rows.
        if (!wasPanning && FGrid.IntelliPan != ipNone && FGrid.RowCount() > FGrid.FixedRows()) {
            FGrid.StartPanning(QPoint(x, y));
            break;
        }
        FGrid.BaseMousePress(event);
        break;
    default:
        FGrid.BaseMousePress(event);
        break;
    }
}

// The steps run in order and many of them can end the press early. The flags of the previous
// gesture are reset first, so that an early return leaves none of them stale.
void TGridMouse::LeftButtonDown(QMouseEvent* event) {
    TGridInputState& in = Input();
    const int x = int(event->position().x());
    const int y = int(event->position().y());
    const bool ctrl = event->modifiers() & Qt::ControlModifier;
    in.MouseDown = true;
    // MouseDown is set before hover tracking, so the hot control cell is repainted in its pressed
    // look.
    TrackControlHover(x, y);
    FGrid.NoteLeftPress(QPoint(x, y));
    if (FGrid.focusPolicy() != Qt::NoFocus) FGrid.setFocus(Qt::MouseFocusReason);
    // This call computes MouseZone and FirstColSizingZone, which the checks below read. askSizing
    // is false, so the owner is not asked about sizing on a press.
    UpdateMouseZone(x, y, false);
    // Clearing the lookup text makes typing after a click start a new row lookup.
    in.LookupText.clear();
    in.PendingSingle = false;
    in.UnmarkOnRelease = false;
    in.PressedHTMLButton = {-1, -1};
    in.SizedByMouse = false;
    in.PressPoint = QPoint(x, y);
    // These values are read before BaseMousePress can scroll. Example: columns 1 to 4 shown whole
    // with LeftCol 1 gives pastCols 5, so a press on the partly shown column 5 counts as past.
    const int leftCol = FGrid.LeftCol();
    // The first column and row past those shown whole, before the press
    // scrolls a cell shown in part into view.
    const int pastCols = leftCol + FGrid.VisibleColCount();
    const int pastRows = FGrid.TopRow() + FGrid.VisibleRowCount();
    TGridCoord c = FGrid.MouseCoord(x, y);
    // PressCell keeps the raw cell under the mouse. c becomes the base cell below, and the
    // merged-range check at the end compares the two.
    in.PressCell = c;

    // Outside every cell.
    if (c.X < 0 || c.Y < 0) {
        FGrid.BaseMousePress(event);
        return;
    }
    c = FGrid.FindBaseCell(c.X, c.Y);
    const int col = c.X;
    const int row = c.Y;
    if (in.FirstColSizingZone) {
        in.FirstColSizing = true;
        in.FirstColSizingX = x;
        FGrid.update();
    }
    // drawnFixed covers only normal cells that draw themselves as fixed. Such cells get
    // OnClickCell but no base press further down.
    const bool fixedByCount = col < FGrid.FixedCols() || row < FGrid.FixedRows();
    const bool drawnFixed = !fixedByCount && FGrid.DrawAsFixed(col, row);

    // Fixed cells look like buttons: pressed until the release.
    if (FGrid.FixedAsButtons && (fixedByCount || drawnFixed) && (FGrid.Options() & goFixedVertLine) &&
        (FGrid.Options() & goFixedHorzLine)) {
        in.PressedFixed = FGrid.GetMergedCellRect(col, row);
        FGrid.update();
    }

    // Nodes, radio items and buttons in cells.
    if (FGrid.FD->Graphics.PressNodeOrRadio(col, row, x, y)) return;

    // A press on a selected cell of a drag source may become a drag.
    const TRect cr = FGrid.CellRect(col, row);
    const bool nearEdge = (FGrid.Options() & goColSizing) && (InSizingZone(x, cr.Left) || InSizingZone(x, cr.Right));
    // The press returns before BaseMousePress, so the current selection stays intact for a drag of
    // all of it. If no drag starts, Move clears PendingSingle after 3 pixels; otherwise
    // LeftReleaseSelects focuses the cell on release.
    if ((FGrid.IsCellSelected(col, row) || (row < FGrid.FixedRows() && !FGrid.EnhRowColMove)) &&
        !(FGrid.Options() & goEditing) && FGrid.DragDropSettings.OleDropSource && !FGrid.MouseActions.ColSelect &&
        !FGrid.MouseActions.AllSelect && !nearEdge) {
        in.PendingSingle = true;
        FGrid.Fire(FGrid.OnClickCell, &FGrid, row, col);
        return;
    }

    if (FGrid.FD->Graphics.PressCellButton(col, row, x, y)) return;

    // Disjunct row and column marks.
    if (row >= FGrid.FixedRows() && FGrid.MouseActions.DisjunctRowSelect) {
        // A press without Ctrl starts a fresh mark drag. A Ctrl press on a row that is already
        // marked defers to the release, which unmarks that row instead of marking it.
        if (!ctrl) {
            FGrid.FD->Selection.SetDragging(true);
            FGrid.ClearRowSelection();
        } else if (FGrid.IsRowSelected(row)) {
            in.UnmarkOnRelease = true;
        }
    }
    if (col >= FGrid.FixedCols() && FGrid.MouseActions.DisjunctColSelect) {
        if (!ctrl) {
            FGrid.FD->Selection.SetDragging(true);
            FGrid.ClearColumnSelection();
        } else if (FGrid.IsColumnSelected(col)) {
            in.UnmarkOnRelease = true;
        }
    }

    // Links and in-cell controls.
    if (FollowLinkOrControl(col, row, x, y)) return;

    // Whole rows, columns or everything from the headers.
    if (FGrid.Options() & goRangeSelect) {
        const int lastCol = FGrid.ColCount() - 1;
        const int lastRow = FGrid.RowCount() - 1;
        if (col < FGrid.FixedCols() && row < FGrid.FixedRows() && FGrid.MouseActions.AllSelect && in.MouseZone == 3) {
            if (FGrid.FixedCols() <= lastCol && FGrid.FixedRows() <= lastRow)
                FGrid.SetSelection({FGrid.FixedCols(), FGrid.FixedRows(), lastCol, lastRow});
        } else if (col < FGrid.FixedCols() && row >= FGrid.FixedRows() && FGrid.MouseActions.RowSelect &&
                   in.MouseZone == 2) {
            if (FGrid.FixedCols() <= lastCol) FGrid.SetSelection({FGrid.FixedCols(), row, lastCol, row});
            in.HeaderAnchor = row;
        } else if (row < FGrid.FixedRows() && col >= FGrid.FixedCols() && FGrid.MouseActions.ColSelect &&
                   in.MouseZone == 1) {
            if (FGrid.FixedRows() <= lastRow) FGrid.SetSelection({col, FGrid.FixedRows(), col, lastRow});
            in.HeaderAnchor = col;
        }
    }
    // The offset is measured inside the base cell's rect, not inside the raw cell that was
    // pressed.
    in.PressOffset = QPoint(x - cr.Left, y - cr.Top);
    in.EnhTarget = -1;
    if (FGrid.FD->Graphics.PressCheckBox(col, row)) return;

    if (drawnFixed) {
        FGrid.Fire(FGrid.OnClickCell, &FGrid, row, col);
        return;
    }
    // With a hidden selection there is no base press, so the press neither moves the cursor nor
    // selects.
    if (!FGrid.FD->Selection.Hidden()) {
        FGrid.BaseMousePress(event);
        // A press on the partly shown last column or row selects no range
        // that the scroll it made would stretch.
        if (FGrid.GridState() == gsSelecting && FGrid.MouseActions.NoAutoRangeScroll &&
            (col >= pastCols || row >= pastRows))
            FGrid.SetGridState(gsNormal);
        if ((FGrid.Options() & goRowSelect) && FGrid.Navigation.KeepHorizScroll) FGrid.SetLeftCol(leftCol);
    }
    // A press inside a merged range selects its base cell only.
    if (FGrid.IsInMergedRange(in.PressCell.X, in.PressCell.Y) && (FGrid.Col() != col || FGrid.Row() != row) &&
        col >= FGrid.FixedCols() && row >= FGrid.FixedRows())
        FGrid.FocusCell(col, row, true);
    FGrid.Fire(FGrid.OnClickCell, &FGrid, row, col);
}

// The link or control of a cell under the mouse: followed or started here.
bool TGridMouse::FollowLinkOrControl(int col, int row, int x, int y) {
    if (!FGrid.URLShow() && !FGrid.EnableHTML) return false;
    const std::string text = FGrid.DrawnCellText(col, row);
    const bool html = FGrid.TextKindOf(text) == ctkHTML;
    std::string anchor;
    if (!html) {
        if (!FGrid.URLShow() || !IsPlainLink(text)) return false;
        anchor = text;
    } else {
        THTMLRenderResult hit;
        if (!HitTestHTMLCell(col, row, x, y, hit)) return false;
        if (!hit.ControlID.empty() || hit.HitTarget == "ctrl") {
            TGridInputState& in = Input();
            // Any control still open is committed first, so its value goes to its own cell before
            // this cell's control takes over.
            CommitInlineControl();
            const std::string type = UpperAscii(hit.ControlType);
            std::string value = hit.ControlValue;
            if (type == "BUTTON") {
                in.PressedHTMLButton = {col, row};
                FGrid.InvalidateCellArea(col, row);
            } else if (type == "CHECK") {
                // The stored text is toggled, not the one the display hook shows.
                std::string stored = StoredText(col, row);
                THTMLControlTag tag;
                if (FindHTMLControl(stored, hit.ControlID, tag)) value = tag.Value;
                value = UpperAscii(value) == "TRUE" ? "FALSE" : "TRUE";
                if (SetHTMLControlValue(stored, hit.ControlID, value)) FGrid.SetCellText(col, row, stored);
            }
            // For a check box, the handler gets the new value.
            FGrid.Fire(FGrid.OnControlClick, &FGrid, row, col, hit.ControlID, type, value);
            const TRect r = hit.ControlRect;
            if (type == "EDIT") {
                // One edit is made and reused for every cell. The grid is its parent, and the
                // QPointer becomes null if it is deleted.
                if (!in.InlineEdit) {
                    auto* edit = new TControlEdit(&FGrid);
                    edit->setFrame(false);
                    edit->OnExit = [this] { CommitInlineControl(); };  // part: a child of the grid
                    in.InlineEdit = edit;
                }
                in.InlineCell = {col, row};
                in.InlineID = hit.ControlID;
                in.InlineType = type;
                in.InlineEdit->setText(QString::fromStdString(value));
                // Example: control rect (10, 20, 60, 40) gives geometry (13, 25, 46, 16). Width
                // and height never go below 8.
                in.InlineEdit->setGeometry(r.Left + 3, r.Top + 5, std::max(r.Right - r.Left - 4, 8),
                                           std::max(r.Bottom - r.Top - 4, 8));
                in.InlineEdit->show();
                in.InlineEdit->raise();
                in.InlineEdit->setFocus();
                // This runs after setGeometry, so the remembered offset is the one the control is
                // shown at.
                RememberInlineStart(col, row, value);
            } else if (type == "COMBO") {
                std::vector<std::string> values;
                bool edit = true;
                // The handler can fill the list, make the combo read-only and change the drop
                // count, which starts at 8 and is held to 1..100.
                int dropCount = 8;
                FGrid.Fire(FGrid.OnControlComboList, &FGrid, row, col, hit.ControlID, type, value, values, edit,
                           dropCount);
                if (!in.InlineCombo) {
                    auto* combo = new TControlCombo(&FGrid);
                    combo->OnExit = [this] { CommitInlineControl(); };  // part: a child of the grid
                    in.InlineCombo = combo;
                }
                in.InlineCell = {col, row};
                in.InlineID = hit.ControlID;
                in.InlineType = type;
                // The XP look applies only when the combo really is a TControlCombo.
                if (auto* look = dynamic_cast<TControlCombo*>(in.InlineCombo.data())) look->SetXPLook(FGrid.XPLook);
                QComboBox* combo = in.InlineCombo;
                combo->clear();
                combo->setEditable(edit);
                for (const auto& v : values) combo->addItem(QString::fromStdString(v));
                const int index = combo->findText(QString::fromStdString(value));
                if (index >= 0) combo->setCurrentIndex(index);
                // An editable combo shows the value even when the list lacks it. A read-only combo
                // keeps the matching item, or none.
                if (edit) combo->setEditText(QString::fromStdString(value));
                combo->setMaxVisibleItems(std::clamp(dropCount, 1, 100));
                combo->setGeometry(r.Left + 3, r.Top + 5, std::max(r.Right - r.Left - 4, 16),
                                   combo->sizeHint().height());
                combo->show();
                combo->raise();
                combo->setFocus();
                RememberInlineStart(col, row, value);
                combo->showPopup();
            }
            return true;
        }
        // A miss, or a hit without a target, leaves the press to the rest of LeftButtonDown.
        if (!hit.Hit || hit.HitTarget.empty()) return false;
        anchor = hit.HitTarget;
    }
    // A handler can set autoHandle to false and take over the anchor itself.
    bool autoHandle = true;
    FGrid.Fire(FGrid.OnAnchorClick, &FGrid, row, col, anchor, autoHandle);
    if (autoHandle) {
        if (UpperAscii(anchor).find("CELL://") != std::string::npos) {
            TGridCoord target;
            // The reference after the first 7 characters is parsed. A target outside the grid or a
            // parse failure does nothing, yet the press still counts as used.
            if (anchor.size() > 7 && ParseRowColRef(std::string_view(anchor).substr(7), target) && target.X >= 0 &&
                target.Y >= 0 && target.X < FGrid.ColCount() && target.Y < FGrid.RowCount()) {
                FGrid.FocusCell(target.X, target.Y, true);
                FGrid.GotoCell(target.X, target.Y);
            }
        } else {
            cb::os::OpenWebOrMailAddress(anchor);
        }
    }
    return true;
}

// The stored text is kept so that CommitInlineControl can tell whether the cell was rewritten
// meanwhile. The offset from the merged cell's corner lets InlineScrolled keep the control on its
// cell.
void TGridMouse::RememberInlineStart(int col, int row, const std::string& value) {
    TGridInputState& in = Input();
    in.InlineCellText = StoredText(col, row);
    in.InlineStartValue = value;
    const TRect cell = FGrid.GetMergedCellRect(col, row);
    if (const QWidget* w = InlineWidget()) in.InlineOffset = w->pos() - QPoint(cell.Left, cell.Top);
}

// The type, not the widget's existence, decides. Once InlineType is cleared this returns null even
// though the widgets remain.
QWidget* TGridMouse::InlineWidget() const {
    const TGridInputState& in = Input();
    if (in.InlineType == "EDIT") return in.InlineEdit;
    if (in.InlineType == "COMBO") return in.InlineCombo;
    return nullptr;
}

std::string TGridMouse::InlineValue() const {
    const TGridInputState& in = Input();
    if (in.InlineType == "EDIT" && in.InlineEdit) return in.InlineEdit->text().toStdString();
    if (in.InlineType == "COMBO" && in.InlineCombo) return in.InlineCombo->currentText().toStdString();
    return {};
}

// With write set and a changed value, the edit is committed. Otherwise it is dropped. InlineType
// is cleared before hide: hiding can move the focus and fire the control's OnExit, and the
// CommitInlineControl that OnExit calls then returns at once. Focus comes back to the grid only if
// the control had it.
void TGridMouse::CloseInlineControl(bool write) {
    TGridInputState& in = Input();
    if (in.InlineType.empty()) return;
    if (write && InlineValue() != in.InlineStartValue) {
        CommitInlineControl();
        return;
    }
    QWidget* w = InlineWidget();
    const bool focused = w && w->hasFocus();
    in.InlineType.clear();
    if (w) w->hide();
    if (focused && FGrid.focusPolicy() != Qt::NoFocus) FGrid.setFocus(Qt::OtherFocusReason);
}

// The open value is written, and only if changed, before the storage changes under it.
void TGridMouse::InlineStorageChanging() {
    CloseInlineControl(true);
}

void TGridMouse::InlineScrolled() {
    TGridInputState& in = Input();
    QWidget* w = InlineWidget();
    if (!w) return;
    const TGridCoord c = in.InlineCell;
    // A cell index that no longer exists drops the edit without writing.
    if (c.X < 0 || c.Y < 0 || c.X >= FGrid.ColCount() || c.Y >= FGrid.RowCount()) return CloseInlineControl(false);
    // In view: the control keeps its place in the cell. A cell scrolled
    // under the fixed cells or out of the grid ends the edit.
    const TRect cell = FGrid.GetMergedCellRect(c.X, c.Y);
    const TRect area = FGrid.CellArea();
    const int left = c.X >= FGrid.FixedCols() ? FGrid.FixedWidth() : 0;
    const int top = c.Y >= FGrid.FixedRows() ? FGrid.FixedHeight() : 0;
    // Example: cell at (200, 40), offset (3, 5) and width 46 give at.right() = 248. With
    // area.Right 240 the control is closed and its value written.
    const QRect at(QPoint(cell.Left, cell.Top) + in.InlineOffset, w->size());
    if (cell.Right <= cell.Left || at.left() < left || at.top() < top || at.right() >= area.Right ||
        at.bottom() >= area.Bottom)
        return CloseInlineControl(true);
    if (w->pos() != at.topLeft()) w->move(at.topLeft());
}

// Span counts the extra cells of the merged range. The test is a rect overlap of base..base+span
// with the changing range, inclusive on both sides.
void TGridMouse::InlineRangeChanging(const TGridRect& rect) {
    const TGridInputState& in = Input();
    if (in.InlineType.empty()) return;
    const TGridCoord c = in.InlineCell;
    if (c.X < 0 || c.Y < 0 || c.X >= FGrid.ColCount() || c.Y >= FGrid.RowCount()) return;
    const TGridCoord base = FGrid.FindBaseCell(c.X, c.Y);
    const TGridCoord span = FGrid.GetMergedSpan(c.X, c.Y);
    const bool meets =
        base.X <= rect.Right && base.X + span.X >= rect.Left && base.Y <= rect.Bottom && base.Y + span.Y >= rect.Top;
    if (meets) CloseInlineControl(true);
}

void TGridMouse::CommitInlineControl() {
    TGridInputState& in = Input();
    if (in.InlineType.empty()) return;
    const TGridCoord cell = in.InlineCell;
    // id and type are copied before InlineType is cleared. A hide that fires OnExit then finds
    // nothing open and does not commit twice.
    const std::string id = in.InlineID;
    const std::string type = in.InlineType;
    in.InlineType.clear();
    std::string value;
    if (type == "EDIT" && in.InlineEdit) {
        value = in.InlineEdit->text().toStdString();
        in.InlineEdit->hide();
    } else if (type == "COMBO" && in.InlineCombo) {
        value = in.InlineCombo->currentText().toStdString();
        in.InlineCombo->hide();
    } else {
        return;
    }
    // A cell that no longer exists just hides the control.
    if (cell.X < 0 || cell.Y < 0 || cell.X >= FGrid.ColCount() || cell.Y >= FGrid.RowCount()) return;
    std::string text = StoredText(cell.X, cell.Y);
    // A cell written meanwhile holds another record (or another version
    // of it): the value is not the cell's to take.
    if (text != in.InlineCellText) {
        if (FGrid.focusPolicy() != Qt::NoFocus) FGrid.setFocus(Qt::OtherFocusReason);
        return;
    }
    // OnControlEditDone fires even when the cell holds no such control to set.
    if (SetHTMLControlValue(text, id, value)) FGrid.SetCellText(cell.X, cell.Y, text);
    FGrid.Fire(FGrid.OnControlEditDone, &FGrid, cell.Y, cell.X, id, type, value);
    if (FGrid.focusPolicy() != Qt::NoFocus) FGrid.setFocus(Qt::OtherFocusReason);
}

// Only mark-up cells whose text holds "<C" or "<c" become hot. The cheap search runs before the
// text kind is checked. The old hot cell is repainted when it changes, and the hot cell is
// repainted on every call, so its pressed look follows MouseDown.
void TGridMouse::TrackControlHover(int x, int y) {
    TGridInputState& in = Input();
    in.MousePoint = QPoint(x, y);
    TGridCoord hot{-1, -1};
    const TGridCoord c = FGrid.MouseCoord(x, y);
    if (c.X >= 0 && c.Y >= 0 && c.X < FGrid.ColCount() && c.Y < FGrid.RowCount() && FGrid.EnableHTML) {
        const TGridCoord base = FGrid.FindBaseCell(c.X, c.Y);
        const std::string text = FGrid.GetCellText(FGrid.RealColIndex(base.X), base.Y);
        if ((text.find("<C") != std::string::npos || text.find("<c") != std::string::npos) &&
            FGrid.TextKindOf(text) == ctkHTML)
            hot = base;
    }
    const TGridCoord old = in.HotControlCell;
    in.HotControlCell = hot;
    if (old.X >= 0 && (old.X != hot.X || old.Y != hot.Y) && old.X < FGrid.ColCount() && old.Y < FGrid.RowCount())
        FGrid.InvalidateCellArea(old.X, old.Y);
    if (hot.X >= 0) FGrid.InvalidateCellArea(hot.X, hot.Y);
}

// The text a cell stores (its base cell's), without the display hook.
std::string TGridMouse::StoredText(int col, int row) const {
    // Merged cells store their text in the base cell, so the base cell's raw text is read.
    const TGridCoord base = FGrid.FindBaseCell(col, row);
    return FGrid.GetRawCellText(base.X, base.Y);
}

// Renders into a scratch canvas with the cell's font and only tests the hit; the result gets the
// control or anchor under (x, y). Text that is not mark-up, or an empty text rect, is a miss.
bool TGridMouse::HitTestHTMLCell(int col, int row, int x, int y, THTMLRenderResult& result) {
    const std::string text = FGrid.GetCellText(col, row);
    if (CellTextKind(text, FGrid.EnableHTML) != ctkHTML) return false;
    const TRect r = FGrid.HTMLCellTextRect(col, row, text);
    if (r.Right <= r.Left) return false;
    TCanvas canvas;
    FGrid.SelectCellFont(canvas, col, row);
    THTMLRenderInput input = FGrid.HTMLPictureInput();
    input.Rect = r;
    input.Point = {x, y};
    input.HitTestOnly = true;
    input.WordWrap = FGrid.WordWrap();
    RenderHTML(canvas, text, input, result);
    return result.Hit;
}

// ---------------------------------------------------------------------------
// Release

void TGridMouse::Release(QMouseEvent* event) {
    // This holds far points as Press does, so the rest works within int.
    if (!WithinReach(event->position())) {
        Release(MovedTo(*event, HeldWithinReach(event->position()), FGrid).get());
        return;
    }
    // A part that takes the release stops everything else, including the left-button handling.
    if (FGrid.OfferToParts([event](TGridPart& part) { return part.MouseRelease(*event); })) return;
    if (event->button() == Qt::LeftButton) {
        LeftButtonUp(event);
        // What the parts do after the release (a fill, a sort) follows
        // OnClick and OnMouseUp.
        FGrid.OfferToParts([event](TGridPart& part) {
            part.MouseReleased(*event);
            return false;
        });
        return;
    }
    // The right button does not end an enhanced move.
    if (event->button() == Qt::RightButton && (FGrid.GridState() == gsColMoving || FGrid.GridState() == gsRowMoving) &&
        FGrid.EnhRowColMove)
        return;
    FGrid.BaseMouseRelease(event);
}

void TGridMouse::LeftButtonUp(QMouseEvent* event) {
    TGridInputState& in = Input();
    const int x = int(event->position().x());
    const int y = int(event->position().y());
    // Disjunct marks drawn during the drag are repainted once the drag ends.
    const bool disjunctDrag = FGrid.FD->Selection.Dragging();
    FGrid.FD->Selection.SetDragging(false);
    if (disjunctDrag) FGrid.InvalidateGrid();
    in.MouseZone = 0;
    in.MouseDown = false;
    // This runs after MouseDown is cleared, so the hot control is repainted unpressed.
    TrackControlHover(x, y);
    in.HeaderAnchor = -1;
    if (FGrid.FD->Graphics.ReleaseCellButton(event)) return;
    if (in.PressedHTMLButton.X >= 0) {
        FGrid.InvalidateCellArea(in.PressedHTMLButton.X, in.PressedHTMLButton.Y);
        in.PressedHTMLButton = {-1, -1};
    }
    if (in.PressedFixed.Right > in.PressedFixed.Left) {
        in.PressedFixed = {};
        FGrid.update();
    }
    if (FGrid.GridState() == gsColMoving || FGrid.GridState() == gsRowMoving) FGrid.EndEnhancedMove();
    FGrid.HideArrows();
    if (in.FirstColSizing) {
        in.FirstColSizing = false;
        // The first column takes the release x as its width, at least 1. A release at x = -20
        // gives width 1.
        FGrid.SetColWidths(0, std::max(x, 1));
        FGrid.update();
    }
    if (in.SizeHintShown) {
        FGrid.HintWindow().hide();
        in.SizeHintShown = false;
    }
    // A release after column sizing makes no click.
    if (FGrid.GridState() == gsColSizing) FGrid.SuppressClick();
    // The sizing state is read before BaseMouseRelease, which can end it. A release after sizing
    // does not toggle a check box or radio item.
    const bool sized = FGrid.GridState() == gsColSizing || FGrid.GridState() == gsRowSizing;
    FGrid.BaseMouseRelease(event);
    if (!sized) FGrid.FD->Graphics.ReleaseCheckOrRadio(x, y);
}

bool TGridMouse::ReleaseMaySort(int x, int y) {
    TGridInputState& in = Input();
    // A column fitted by a double click spends the next release here, so that release does not
    // sort.
    if (in.SizedByDblClick) {
        in.SizedByDblClick = false;
        return false;
    }
    const TGridState state = FGrid.GridState();
    if (state == gsColSizing || state == gsRowSizing || in.FirstColSizing) return false;
    // A move that changed nothing may still sort, as a plain click would.
    if ((state == gsColMoving || state == gsRowMoving) && FGrid.MoveTarget() != FGrid.MoveIndex()) return false;
    const TGridCoord c = FGrid.MouseCoord(x, y);
    if (c.X < 0 || c.Y < 0) return false;
    const TRect r = FGrid.GetPlainCellRect(c.X, c.Y);
    // Row 0 near a column border is sizing ground, not a sort click.
    if (c.Y == 0 && (FGrid.Options() & goColSizing) && (InSizingZone(x, r.Left) || InSizingZone(x, r.Right)))
        return false;
    // The rightmost 16 pixels of a row-0 cell with a filter button belong to the button.
    return !(c.Y == 0 && FGrid.HasColumnFilterButton(FGrid.RealColIndex(c.X)) && std::int64_t(x) >= r.Right - 16);
}

// The selection a left release makes, after FGrid.OnClick: the pressed cell of a
// pending drag that did not start, and the marks of disjunct rows (columns).
void TGridMouse::LeftReleaseSelects(int x, int y) {
    TGridInputState& in = Input();
    TGridCoord c = FGrid.MouseCoord(x, y);
    // A pending drag that never started selects the base cell under the release, and only a normal
    // cell.
    if (in.PendingSingle) {
        in.PendingSingle = false;
        if (c.X >= FGrid.FixedCols() && c.Y >= FGrid.FixedRows()) {
            c = FGrid.FindBaseCell(c.X, c.Y);
            FGrid.FocusCell(c.X, c.Y, true);
        }
    }
    // Disjunct rows (columns): the selection's rows are marked, or the
    // released one unmarked after a Ctrl press on a marked one.
    const bool unmark = in.UnmarkOnRelease;
    in.UnmarkOnRelease = false;
    if (FGrid.MouseActions.DisjunctRowSelect && c.Y >= FGrid.FixedRows()) {
        if (unmark) {
            // Footer rows are left out of unmarking.
            if (c.Y < FGrid.RowCount() - FGrid.FixedFooters()) FGrid.SetRowSelected(c.Y, false);
        } else {
            FGrid.SelectionToRows(false);
        }
    }
    if (FGrid.MouseActions.DisjunctColSelect && c.X >= FGrid.FixedCols()) {
        if (unmark)
            FGrid.SetColumnSelected(c.X, false);
        else
            FGrid.SelectionToColumns(false);
    }
}

// This is reached from the base grid through MouseUp. The selection changes come first, before the
// base handling of the release.
void TGridMouse::GridMouseUp(Qt::MouseButton button, Qt::KeyboardModifiers shift, int x, int y) {
    if (button == Qt::LeftButton) LeftReleaseSelects(x, y);
    // Sizing released beyond the control's edge: the size stays.
    if ((FGrid.GridState() == gsColSizing && x > FGrid.width()) ||
        (FGrid.GridState() == gsRowSizing && y > FGrid.height())) {
        FGrid.SetGridState(gsNormal);
        return;
    }
    // Ctrl toggles the released cell's mark. Without Ctrl, the marks are cleared and then set on
    // the whole selection if it spans more than one cell, or else on the released cell alone.
    // Marks use real column indexes.
    if (FGrid.MouseActions.DisjunctCellSelect && button == Qt::LeftButton) {
        const TGridCoord c = FGrid.MouseCoord(x, y);
        if (c.X >= 0 && c.Y >= 0 && !FGrid.DrawAsFixed(FGrid.RealColIndex(c.X), c.Y) && c.X >= FGrid.FixedCols() &&
            c.Y >= FGrid.FixedRows()) {
            const int rc = FGrid.RealColIndex(c.X);
            if (shift & Qt::ControlModifier) {
                FGrid.SetCellSelected(rc, c.Y, !FGrid.FD->Selection.CellMarked(rc, c.Y));
            } else {
                FGrid.FD->Selection.ClearCellSelection();
                const TGridRect s = FGrid.Selection();
                if (s.Left != s.Right || s.Top != s.Bottom) {
                    for (int r = s.Top; r <= s.Bottom; ++r)
                        for (int cc = s.Left; cc <= s.Right; ++cc)
                            FGrid.SetCellSelected(FGrid.RealColIndex(cc), r, true);
                } else {
                    FGrid.SetCellSelected(rc, c.Y, true);
                }
            }
            // Only the released cell is repainted here.
            FGrid.InvalidateCellArea(c.X, c.Y);
        }
    }
    // The flag is set before TBaseGrid::MouseUp, which can end the sizing state.
    if (FGrid.GridState() == gsColSizing || FGrid.GridState() == gsRowSizing) Input().SizedByMouse = true;
    FGrid.TBaseGrid::MouseUp(button, shift, x, y);
}

// ---------------------------------------------------------------------------
// Double click

void TGridMouse::DoubleClick(QMouseEvent* event) {
    if (!WithinReach(event->position())) {
        DoubleClick(MovedTo(*event, HeldWithinReach(event->position()), FGrid).get());
        return;
    }
    // The double click is the first press's: it goes to the cell that press
    // hit, wherever the press (or anything since) scrolled it.
    if (event->button() == Qt::LeftButton) {
        // The remembered cell is cleared before any redispatch. The nested call then gets nullopt
        // and handles the event at its new point instead of recursing again. A third quick click
        // cannot pair with the same press either.
        const std::optional<QPoint> at = SecondClickAt(*event);
        Input().ClickCell = {-1, -1};
        if (at && at->x() < 0) return;  // that cell is out of view
        if (at && *at != event->position().toPoint()) {
            DoubleClick(MovedTo(*event, *at, FGrid).get());
            return;
        }
    }
    if (FGrid.OfferToParts([event](TGridPart& part) { return part.MouseDoubleClick(*event); })) return;
    const int x = int(event->position().x());
    const int y = int(event->position().y());
    // A quick second right or middle click is a press of its own (a context
    // menu again, the end of panning), and so is any click that ends panning.
    if (event->button() != Qt::LeftButton || Input().Panning) {
        FGrid.mousePressEvent(event);
        return;
    }
    const TGridCoord c = FGrid.MouseCoord(x, y);
    // A double click near a row-0 border fits a column. The left border fits the column before it,
    // and the right border fits this one; fixed columns are never fitted. Example: one fixed
    // column and a double click on column 1's left border give index 0, which is fixed, so nothing
    // is fitted.
    if (c.Y == 0 && c.X >= 0 && (FGrid.Options() & goColSizing)) {
        const TRect r = FGrid.GetPlainCellRect(c.X, c.Y);
        int sized = -1;
        if (InSizingZone(x, r.Left) && c.X - 1 >= FGrid.FixedCols())
            sized = c.X - 1;
        else if (InSizingZone(x, r.Right) && c.X >= FGrid.FixedCols())
            sized = c.X;
        if (sized >= 0) {
            // This makes ReleaseMaySort skip the sort on the release that follows.
            Input().SizedByDblClick = true;
            bool allow = true;
            FGrid.Fire(FGrid.OnColumnSize, &FGrid, sized, allow);
            if (allow) {
                FGrid.FitColumnWidth(sized);
                FGrid.Fire(FGrid.OnEndColumnSize, &FGrid, sized);
            }
            return;
        }
    }
    // OnDblClickCell gets the row first, after the base handling.
    FGrid.BaseMouseDoubleClick(event);
    FGrid.Fire(FGrid.OnDblClickCell, &FGrid, c.Y, c.X);
}

// ---------------------------------------------------------------------------
// Move

void TGridMouse::Move(QMouseEvent* event) {
    if (!WithinReach(event->position())) {
        Move(MovedTo(*event, HeldWithinReach(event->position()), FGrid).get());
        return;
    }
    TGridInputState& in = Input();
    const int x = int(event->position().x());
    const int y = int(event->position().y());
    const bool left = event->buttons() & Qt::LeftButton;
    // While panning, moves do nothing else: no hover, no parts, no base handling.
    if (in.Panning) return;
    // With RangeSelectAndEdit a drag selects: editing goes off while the
    // button is held, and the next typed character switches it on again.
    if (left && FGrid.MouseActions.RangeSelectAndEdit && (FGrid.Options() & goEditing))
        FGrid.SetOptions(FGrid.Options() & ~goEditing);
    TrackControlHover(x, y);
    if (FGrid.OfferToParts([event](TGridPart& part) { return part.MouseMove(*event); })) return;

    // Whole rows or columns dragged along the headers.
    if (left && in.HeaderAnchor >= 0) {
        const TGridCoord c = FGrid.MouseCoord(x, y);
        if (in.MouseZone == 2 && FGrid.MouseActions.RowSelect && c.Y >= 0) {
            const int r = std::max(c.Y, FGrid.FixedRows());
            FGrid.SetSelection(
                {FGrid.FixedCols(), std::min(r, in.HeaderAnchor), FGrid.ColCount() - 1, std::max(r, in.HeaderAnchor)});
        } else if (in.MouseZone == 1 && FGrid.MouseActions.ColSelect && c.X >= 0) {
            const int cc = std::max(c.X, FGrid.FixedCols());
            FGrid.SetSelection({std::min(cc, in.HeaderAnchor), FGrid.FixedRows(), std::max(cc, in.HeaderAnchor),
                                FGrid.RowCount() - 1});
        }
    }

    // First-column sizing.
    if (in.FirstColSizing) {
        in.FirstColSizingX = x;
        FGrid.update();
    }

    // A pressed, selected cell dragged far enough starts a drag of cells.
    if (left && in.PendingSingle && FGrid.DragDropSettings.OleDropSource && FGrid.GridState() != gsColSizing &&
        (std::abs(x - in.PressPoint.x()) > 3 || std::abs(y - in.PressPoint.y()) > 3)) {
        const TGridCoord c = FGrid.MouseCoord(in.PressPoint.x(), in.PressPoint.y());
        in.PendingSingle = false;
        if (c.X >= 0 && c.Y >= 0) {
            FGrid.StartCellDrag(c.X, c.Y);
            return;
        }
    }

    // The zone, the cursor and the hint follow the mouse only while no left button is held. The
    // hint ends once the mouse leaves the hint's cell.
    if (!left) {
        UpdateMouseZone(x, y, true);
        const TGridCoord c = FGrid.MouseCoord(x, y);
        UpdateLinkCursor(c.X, c.Y, x, y);
        if (in.HintCell.X >= 0 && (c.X != in.HintCell.X || c.Y != in.HintCell.Y)) FGrid.HideCellHint();
    }
    FGrid.BaseMouseMove(event);

    // An enhanced move is tracked only after the mouse has left the press point.
    if (left && FGrid.EnhRowColMove && (FGrid.GridState() == gsColMoving || FGrid.GridState() == gsRowMoving) &&
        QPoint(x, y) != in.PressPoint && !in.FirstColSizing)
        FGrid.TrackEnhancedMove(x, y);

    // Size hint while sizing.
    if (FGrid.HintShowSizing && left &&
        (FGrid.GridState() == gsColSizing || FGrid.GridState() == gsRowSizing || in.FirstColSizing)) {
        std::string hint;
        TRect cell;
        if (in.FirstColSizing) {
            hint = "cw=<b>" + std::to_string(in.FirstColSizingX) + "</b>";
            cell = FGrid.GetPlainCellRect(0, 0);
        } else if (FGrid.GridState() == gsColSizing) {
            cell = FGrid.GetPlainCellRect(FGrid.SizingIndex(), 0);
            // The gap between the press and the border is taken off. Example: Left 100, Right 180,
            // press at 182 and x 202 give 202 - 100 - 2 = 100. The value is computed in 64 bits
            // and held to 1..INT_MAX.
            const std::int64_t w = std::int64_t(x) - cell.Left - (std::int64_t(in.PressPoint.x()) - cell.Right);
            hint = "cw=<b>" + std::to_string(cb::rtl::HoldInRange(w, 1, INT_MAX)) + "</b>";
        } else {
            cell = FGrid.GetPlainCellRect(0, FGrid.SizingIndex());
            const std::int64_t h = std::int64_t(y) - cell.Top - (std::int64_t(in.PressPoint.y()) - cell.Bottom);
            hint = "rh=<b>" + std::to_string(cb::rtl::HoldInRange(h, 1, INT_MAX)) + "</b>";
        }
        THTMLHintWindow& w = FGrid.HintWindow();
        w.Font().SetColor(FGrid.Font().Color());
        const QPoint at = FGrid.mapToGlobal(QPoint(cell.Left, cell.Top));
        w.SetColor(FGrid.HintColor);
        // The hint sits at the sized cell's top-left corner on screen, in a rect 200 pixels wide.
        w.ActivateHint({at.x(), at.y(), at.x() + 200, at.y()}, hint);
        in.SizeHintShown = true;
    }
}

// The owner is asked on every move of a column or row move. A refusal ends the move and returns
// before the base handling.
void TGridMouse::GridMouseMove(Qt::KeyboardModifiers shift, int x, int y) {
    if (FGrid.GridState() == gsColMoving) {
        bool allow = true;
        FGrid.Fire(FGrid.OnColumnMove, &FGrid, FGrid.MoveIndex(), allow);
        if (!allow) {
            FGrid.EndEnhancedMove();
            FGrid.SetGridState(gsNormal);
            return;
        }
    } else if (FGrid.GridState() == gsRowMoving) {
        bool allow = true;
        FGrid.Fire(FGrid.OnRowMove, &FGrid, FGrid.MoveIndex(), allow);
        if (!allow) {
            FGrid.EndEnhancedMove();
            FGrid.SetGridState(gsNormal);
            return;
        }
    }
    // A selection drag in a grid with at most one row, or with no normal columns, is reset to
    // gsNormal.
    if (FGrid.GridState() == gsSelecting && (FGrid.RowCount() <= 1 || FGrid.ColCount() <= FGrid.FixedCols()))
        FGrid.SetGridState(gsNormal);
    FGrid.TBaseGrid::MouseMove(shift, x, y);
}

// The sizer notes the start before the owner answers. A refusal turns the state into gsNormal, so
// neither the sizing nor, through UpdateMouseZone, the sizing cursor appears.
void TGridMouse::SizingState(int x, int y, TGridState& state, int& index, int& sizingPos, int& sizingOfs) {
    FGrid.TBaseGrid::CalcSizingState(x, y, state, index, sizingPos, sizingOfs);
    FGrid.FD->Sizer.NoteSizingStart(state, index);
    if (state == gsColSizing) {
        bool allow = true;
        FGrid.Fire(FGrid.OnColumnSize, &FGrid, index, allow);
        if (!allow) state = gsNormal;
    } else if (state == gsRowSizing) {
        bool allow = true;
        FGrid.Fire(FGrid.OnRowSize, &FGrid, index, allow);
        if (!allow) state = gsNormal;
    }
}

void TGridMouse::ColumnMoved(int from, int to) {
    // The sort column and the current column follow the move.
    auto follow = [from, to](int c) {
        // Example: a move from 2 to 5 maps 2 to 5 and 3..5 to 2..4. A move from 5 to 2 maps 5 to 2
        // and 2..4 to 3..5. Other columns stay.
        if (c == from) return to;
        if (from < c && c <= to) return c - 1;
        if (to <= c && c < from) return c + 1;
        return c;
    };
    FGrid.SortSettings.Column = follow(FGrid.SortSettings.Column);
    if (FGrid.SortSettings.IndexShow)
        for (int i = 0; i < FGrid.SortIndexes.Count(); ++i) {
            const int entry = FGrid.SortIndexes.Item(i);
            // Each entry packs a column with a descending bit. Only the column is remapped, and
            // the direction is kept.
            const unsigned direction = unsigned(entry) & TSortIndexList::kDescending;
            FGrid.SortIndexes.SetItem(i, int(unsigned(follow(TSortIndexList::Column(entry))) | direction));
        }
    const int col = follow(FGrid.Col());
    // The cursor becomes a single cell on its column's new index.
    if (col != FGrid.Col() && col >= 0 && col < FGrid.ColCount())
        FGrid.SetSelection({col, FGrid.Row(), col, FGrid.Row()});
}

void TGridMouse::RowMoved(int from, int to) {
    // The current row follows the move.
    int row = FGrid.Row();
    // This is the same mapping as for columns. Example: a move from 4 to 1 with the cursor on row
    // 2 puts the cursor on row 3.
    if (row == from)
        row = to;
    else if (from < to && row > from && row <= to)
        --row;
    else if (from > to && row >= to && row < from)
        ++row;
    if (row != FGrid.Row() && row >= 0 && row < FGrid.RowCount())
        FGrid.SetSelection({FGrid.Col(), row, FGrid.Col(), row});
}

// ---------------------------------------------------------------------------
// Mouse zone and link cursor

int TGridMouse::Zone() const {
    // 0 none, 1 column header, 2 row header, 3 corner, 5 the selection's resize handle.
    return Input().MouseZone;
}

void TGridMouse::UpdateMouseZone(int x, int y, bool askSizing) {
    TGridInputState& in = Input();
    in.MouseZone = 0;
    in.ZoneCursor = -1;
    in.FirstColSizingZone = false;
    const TGridCoord c = FGrid.MouseCoord(x, y);
    if (c.X < 0) return;
    // The zone spans ColWidths(0) ± 2 pixels. Example: width 80 gives x from 78 to 82.
    if (FGrid.MouseActions.SizeFixedCol && FGrid.FixedCols() > 0 && std::abs(std::int64_t(x) - FGrid.ColWidths(0)) < 3)
        in.FirstColSizingZone = true;
    const TRect r = FGrid.GetPlainCellRect(c.X, c.Y);
    const bool colBorder = (FGrid.Options() & goColSizing) && c.Y < FGrid.FixedRows() &&
                           (InSizingZone(x, r.Left) || InSizingZone(x, r.Right));
    const bool rowBorder = (FGrid.Options() & goRowSizing) && c.X < FGrid.FixedCols() &&
                           (InSizingZone(y, r.Top) || InSizingZone(y, r.Bottom));
    // The sizing cursor shows only where a press would size (the owner is
    // asked through FGrid.OnColumnSize and FGrid.OnRowSize).
    TGridState sizing = gsNormal;
    // Only moves ask. CalcSizingState fires OnColumnSize or OnRowSize, so a refused border shows
    // no sizing cursor.
    if (askSizing && (colBorder || rowBorder)) {
        int index = -1;
        int pos = 0;
        int ofs = 0;
        FGrid.CalcSizingState(x, y, sizing, index, pos, ofs);
    }
    const TGridRect s = FGrid.Selection();
    const TRect sr = FGrid.GetPlainCellRect(s.Right, s.Bottom);
    // The handle is the 4×4 pixel square at the bottom-right corner of the selection's last cell.
    // It wins over the header zones.
    if (FGrid.Navigation.AllowSmartClipboard && FGrid.SelectionResizer() && FGrid.SelectionRectangle() &&
        x >= sr.Right - 4 && x < sr.Right && y >= sr.Bottom - 4 && y < sr.Bottom)
        in.MouseZone = 5;
    else if (c.X < FGrid.FixedCols() && c.Y < FGrid.FixedRows() && FGrid.MouseActions.AllSelect)
        in.MouseZone = 3;
    else if (c.Y < FGrid.FixedRows() && c.X >= FGrid.FixedCols() && FGrid.MouseActions.ColSelect && !colBorder)
        in.MouseZone = 1;
    else if (c.X < FGrid.FixedCols() && c.Y >= FGrid.FixedRows() && FGrid.MouseActions.RowSelect && !rowBorder)
        in.MouseZone = 2;
    // Sizing cursors win over the zone cursors. With none of these, ZoneCursor stays -1, which
    // gives the user's cursor back.
    if (in.FirstColSizingZone || sizing == gsColSizing)
        in.ZoneCursor = Qt::SplitHCursor;
    else if (sizing == gsRowSizing)
        in.ZoneCursor = Qt::SplitVCursor;
    else if (in.MouseZone == 1)
        in.ZoneCursor = gcColumnHeader;
    else if (in.MouseZone == 2)
        in.ZoneCursor = gcRowHeader;
    else if (in.MouseZone == 3 || in.MouseZone == 5)
        in.ZoneCursor = gcSelectAll;
}

// While the grid shows a cursor of its own, the user's cursor is only stored. It is restored when
// the grid's cursor ends.
void TGridMouse::SetCursor(const QCursor& cursor) {
    TGridInputState& in = Input();
    if (in.GridCursorActive) {
        in.UserCursor = cursor;
        in.UserCursorSet = true;
    } else {
        FGrid.setCursor(cursor);
    }
}

// Shows a cursor of the grid's own (a code of GridCursor: a zone, a link, a
// move, panning), or gives the user's cursor back (-1).
void TGridMouse::ApplyGridCursor(int code) {
    TGridInputState& in = Input();
    if (code >= 0) {
        // The user's cursor is saved only on the switch to a grid cursor. Later grid cursors do
        // not overwrite it with their own.
        if (!in.GridCursorActive) {
            in.UserCursorSet = FGrid.testAttribute(Qt::WA_SetCursor);
            in.UserCursor = FGrid.cursor();
            in.GridCursorActive = true;
        }
        // setCursor runs only when the code changes, not on every move.
        if (in.ShownCursor != code) FGrid.setCursor(GridCursor(code));
        in.ShownCursor = code;
    } else if (in.GridCursorActive) {
        in.GridCursorActive = false;
        in.ShownCursor = -1;
        // A grid that had no cursor set gets it unset again rather than set to the default.
        if (in.UserCursorSet)
            FGrid.setCursor(in.UserCursor);
        else
            FGrid.unsetCursor();
    }
}

void TGridMouse::UpdateLinkCursor(int col, int row, int x, int y) {
    TGridInputState& in = Input();
    bool hand = false;
    if (col >= 0 && row >= 0) {
        const std::string text = FGrid.GetCellText(col, row);
        if (CellTextKind(text, FGrid.EnableHTML) == ctkHTML) {
            THTMLRenderResult hit;
            // Anchors fire OnAnchorEnter only when the target text changes. A move within the same
            // anchor fires nothing.
            if (HitTestHTMLCell(col, row, x, y, hit) && !hit.HitTarget.empty() && hit.HitTarget != "ctrl") {
                hand = true;
                if (hit.HitTarget != in.HoverAnchor) {
                    in.HoverAnchor = hit.HitTarget;
                    in.HoverAnchorCell = {col, row};
                    FGrid.Fire(FGrid.OnAnchorEnter, &FGrid, row, col, hit.HitTarget);
                }
            }
        } else if (FGrid.URLShow() && IsPlainLink(text)) {
            hand = true;
        }
    }
    if (!hand && !in.HoverAnchor.empty()) {
        in.HoverAnchor.clear();
        // OnAnchorExit gets the cell of the last anchor entered and an empty target.
        FGrid.Fire(FGrid.OnAnchorExit, &FGrid, in.HoverAnchorCell.Y, in.HoverAnchorCell.X, std::string());
    }
    // A link shows the hand; otherwise the zone's cursor shows, or the user's cursor comes back
    // for -1.
    ApplyGridCursor(hand ? int(Qt::PointingHandCursor) : in.ZoneCursor);
}

void TGridMouse::Leave(QEvent* event) {
    // This is the same far point the state starts with: no cell is under it, so the hot cell is
    // cleared and repainted.
    TrackControlHover(-100000, -100000);
    FGrid.HideCellHint();
    FGrid.TBaseGrid::leaveEvent(event);
}

// ---------------------------------------------------------------------------
// The grid's mouse members

void TExtStringGrid::mousePressEvent(QMouseEvent* event) {
    // Each mouse entry point runs inside Gesture, as keyPressEvent does. leaveEvent does not.
    Gesture(this, [&] { FD->Mouse.Press(event); });
}
void TExtStringGrid::mouseMoveEvent(QMouseEvent* event) {
    Gesture(this, [&] { FD->Mouse.Move(event); });
}
void TExtStringGrid::mouseReleaseEvent(QMouseEvent* event) {
    Gesture(this, [&] { FD->Mouse.Release(event); });
}
void TExtStringGrid::mouseDoubleClickEvent(QMouseEvent* event) {
    Gesture(this, [&] { FD->Mouse.DoubleClick(event); });
}
void TExtStringGrid::leaveEvent(QEvent* event) {
    FD->Mouse.Leave(event);
}
// The base grid calls these overrides during its own handling. They route into the mouse state.
void TExtStringGrid::MouseUp(Qt::MouseButton button, Qt::KeyboardModifiers shift, int x, int y) {
    FD->Mouse.GridMouseUp(button, shift, x, y);
}
void TExtStringGrid::MouseMove(Qt::KeyboardModifiers shift, int x, int y) {
    FD->Mouse.GridMouseMove(shift, x, y);
}
void TExtStringGrid::CalcSizingState(int x, int y, TGridState& state, int& index, int& sizingPos, int& sizingOfs) {
    FD->Mouse.SizingState(x, y, state, index, sizingPos, sizingOfs);
}
void TExtStringGrid::ColumnMoved(int from, int to) {
    // The marks of selected columns shift first, then the header list, then the sort and cursor
    // columns.
    FD->Selection.ColsMoved(ShiftMoves(from, to));
    // The headers' list follows the header cells, so that writing it again
    // writes each header over its own column.
    std::vector<std::string>& headers = FD->FColumnHeaders;
    const size_t hi = size_t(std::max(from, to));
    // A list that ends before both columns stays as it is. A shorter list is padded from row 0 as
    // the cells stand after the move. Example: 3 entries and a move from 1 to 4 add the texts now
    // in columns 2 and 3, then move entry 1 to index 4.
    if (size_t(std::min(from, to)) < headers.size()) {
        // A column without an entry keeps its text: the list takes it.
        for (size_t i = headers.size(); i <= hi; ++i) {
            const int now = int(i) == from ? to : from < to ? int(i) - 1 : int(i) + 1;
            headers.push_back(std::string(RawCellView(now, 0)));
        }
        std::string moved = std::move(headers[size_t(from)]);
        headers.erase(headers.begin() + from);
        headers.insert(headers.begin() + to, std::move(moved));
    }
    FD->Mouse.ColumnMoved(from, to);
}
void TExtStringGrid::RowMoved(int from, int to) {
    // The row marks shift first, then the cursor row.
    FD->Selection.RowShifted(from, to);
    FD->Mouse.RowMoved(from, to);
}
int TExtStringGrid::MouseZone() const {
    return FD->Mouse.Zone();
}
void TExtStringGrid::SetCursor(const QCursor& cursor) {
    FD->Mouse.SetCursor(cursor);
}
void TExtStringGrid::CommitInlineControl() {
    FD->Mouse.CommitInlineControl();
}

}  // namespace cb::grid
