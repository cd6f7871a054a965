// TExtStringGrid: mouse presses, releases, double clicks and moves: cell
// events, header and disjunct selections, links and in-cell controls,
// sizing, moving and the start of cell drags.
#include "grid/ExtStringGridPrivate.h"
#include "grid/controls/InCellControls.h"
#include "grid/input/GridCursors.h"
#include "grid/input/GridInputState.h"
#include "grid/markup/HTMLControls.h"
#include "grid/markup/HTMLHintWindow.h"
#include "grid/markup/MarkupText.h"
#include "grid/util/TextUtils.h"

#include "platform/desktop/Shell.h"

#include <QComboBox>

#include <QLineEdit>
#include <QMouseEvent>

#include <algorithm>
#include <cstdlib>

namespace cb::grid {

namespace {

bool IsPlainLink(const std::string& text) {
    // The text counts as a link when "://" or "mailto:" appears anywhere in it, not only at its
    // start.
    return text.find("://") != std::string::npos || text.find("mailto:") != std::string::npos;
}

std::string UpperAscii(std::string s) {
    for (char& c : s)
        if (c >= 'a' && c <= 'z') c = char(c - 'a' + 'A');
    return s;
}

}  // namespace

// ---------------------------------------------------------------------------
// Current cell changes

bool TExtStringGrid::SelectCell(int col, int row) {
    // Negative coordinates skip the change events and the commit of an edit, and go straight to
    // the fixed-look check and the base grid.
    if (col >= 0 && row >= 0) {
        bool allow = true;
        const int oldCol = Col();
        const int oldRow = Row();
        // All three handlers share one allow flag. Each one that fires sees, and may overwrite,
        // the answer of the one before it.
        if (row != oldRow && OnRowChanging) OnRowChanging(this, oldRow, row, allow);
        if (col != oldCol && OnColChanging) OnColChanging(this, oldCol, col, allow);
        TGridEditing* edit = EditingOf(*this);
        // OnCellChanging is not raised while the editor advances on its own.
        if ((row != oldRow || col != oldCol) && OnCellChanging && !(edit && edit->Advancing()))
            OnCellChanging(this, oldRow, oldCol, row, col, allow);
        if (!allow) return false;
        // An open edit is committed first; a refused value keeps the cell.
        if (edit && !edit->CellChanging(col, row)) return false;
    }
    // A cell drawn as fixed can never become the current cell.
    if (DrawAsFixed(col, row)) return false;
    bool can = TBaseGrid::SelectCell(col, row);
    // The two preview footers show the current row, so they repaint on every successful change;
    // the last-row footer does not depend on the current cell.
    if (can && FloatingFooter.FooterStyle() != fsFixedLastRow) RepaintFooterPanel();
    return can;
}

// ---------------------------------------------------------------------------
// Press

void TExtStringGrid::mousePressEvent(QMouseEvent* event) {
    // Any press ends panning; a middle press that ends it starts no new one.
    const bool wasPanning = FD->Input.Panning;
    // The panning flag is read before StopPanning clears it; otherwise the middle-button case
    // below would start panning again at once.
    if (wasPanning) StopPanning();
    HideCellHint();
    // Parts get the press first. If one takes it, the grid does nothing more, though panning and
    // the cell hint have already ended.
    if (OfferToParts([event](TGridPart& part) { return part.MousePress(*event); })) return;
    const int x = int(event->position().x());
    const int y = int(event->position().y());
    switch (event->button()) {
    case Qt::LeftButton:
        LeftButtonDown(event);
        break;
    case Qt::RightButton: {
        TBaseGrid::mousePressEvent(event);
        const TGridCoord c = MouseCoord(x, y);
        // The handler takes row then column, hence c.Y before c.X.
        if (OnRightClickCell) OnRightClickCell(this, c.Y, c.X);
        break;
    }
    case Qt::MiddleButton:
        // Panning starts only when it is switched on and at least one row lies below the fixed
        // rows; otherwise the base grid handles the middle press.
        if (!wasPanning && IntelliPan != ipNone && RowCount() > FixedRows()) {
            StartPanning(QPoint(x, y));
            break;
        }
        TBaseGrid::mousePressEvent(event);
        break;
    default:
        TBaseGrid::mousePressEvent(event);
        break;
    }
}

void TExtStringGrid::LeftButtonDown(QMouseEvent* event) {
    TGridInputState& in = FD->Input;
    const int x = int(event->position().x());
    const int y = int(event->position().y());
    const bool ctrl = event->modifiers() & Qt::ControlModifier;
    // Every per-press flag that the release and move handlers read is reset here, so nothing
    // carries over from an earlier press.
    in.MouseDown = true;
    NoteLeftPress(QPoint(x, y));
    if (focusPolicy() != Qt::NoFocus) setFocus(Qt::MouseFocusReason);
    // The zone is worked out without asking the owner about sizing; its MouseZone value then picks
    // the header selection below.
    UpdateMouseZone(x, y, false);
    in.LookupText.clear();
    in.PendingSingle = false;
    in.UnmarkOnRelease = false;
    in.PressedHTMLButton = {-1, -1};
    in.SizedByMouse = false;
    in.PressPoint = QPoint(x, y);
    // LeftCol is saved before the base press, which may scroll; it is put back further down when
    // whole rows are selected and KeepHorizScroll is on.
    const int leftCol = LeftCol();
    TGridCoord c = MouseCoord(x, y);
    // PressCell keeps the raw cell under the mouse, before merging maps it to the base cell; this
    // is how a press inside a merged range is recognised later.
    in.PressCell = c;

    // Outside every cell.
    if (c.X < 0 || c.Y < 0) {
        TBaseGrid::mousePressEvent(event);
        return;
    }
    c = FindBaseCell(c.X, c.Y);
    const int col = c.X;
    const int row = c.Y;
    if (in.FirstColSizingZone) {
        // UpdateMouseZone sets this zone near the right edge of column 0; the moves that follow
        // track FirstColSizingX and the release applies it as the width.
        in.FirstColSizing = true;
        in.FirstColSizingX = x;
        update();
    }
    const bool fixedByCount = col < FixedCols() || row < FixedRows();
    const bool drawnFixed = !fixedByCount && DrawAsFixed(col, row);

    // Fixed cells look like buttons: pressed until the release.
    if (FixedAsButtons && (fixedByCount || drawnFixed) && (Options() & goFixedVertLine) &&
        (Options() & goFixedHorzLine)) {
        // The stored rect makes the fixed cell draw pressed; the release clears it when it is not
        // empty.
        in.PressedFixed = GetMergedCellRect(col, row);
        update();
    }

    // Nodes, radio items and buttons in cells.
    if (PressNodeOrRadio(col, row, x, y)) return;

    // A press on a selected cell of a drag source may become a drag.
    const TRect cr = CellRect(col, row);
    // Within 4 pixels of either column edge, with column sizing on, the press counts as the start
    // of a sizing drag, not of a cell drag.
    const bool nearEdge = (Options() & goColSizing) && (std::abs(x - cr.Left) <= 4 || std::abs(x - cr.Right) <= 4);
    if ((IsCellSelected(col, row) || (row < FixedRows() && !EnhRowColMove)) && !(Options() & goEditing) &&
        DragDropSettings.OleDropSource && !MouseActions.ColSelect && !MouseActions.AllSelect && !nearEdge) {
        // The selection stays as it is for now. The release focuses the cell (LeftReleaseSelects),
        // or a move of more than 3 pixels starts a cell drag instead; OnClickCell fires right
        // away.
        in.PendingSingle = true;
        if (OnClickCell) OnClickCell(this, row, col);
        return;
    }

    if (PressCellButton(col, row, x, y)) return;

    // Disjunct row and column marks.
    if (row >= FixedRows() && MouseActions.DisjunctRowSelect) {
        // Without Ctrl, the press starts a fresh mark drag and clears the marks. With Ctrl on a
        // row that is already marked, the release unmarks that row instead of adding it.
        if (!ctrl) {
            FD->Selection.SetDragging(true);
            ClearRowSelection();
        } else if (IsRowSelected(row)) {
            in.UnmarkOnRelease = true;
        }
    }
    if (col >= FixedCols() && MouseActions.DisjunctColSelect) {
        if (!ctrl) {
            FD->Selection.SetDragging(true);
            ClearColumnSelection();
        } else if (IsColumnSelected(col)) {
            in.UnmarkOnRelease = true;
        }
    }

    // Links and in-cell controls.
    if (FollowLinkOrControl(col, row, x, y)) return;

    // Whole rows, columns or everything from the headers.
    if (Options() & goRangeSelect) {
        const int lastCol = ColCount() - 1;
        const int lastRow = RowCount() - 1;
        // MouseZone 3 is the corner, 2 a row header and 1 a column header, as UpdateMouseZone sets
        // them. The corner selects everything below and right of the fixed cells, if any such cell
        // exists. Example: 5 columns with 1 fixed gives columns 1 .. 4.
        if (col < FixedCols() && row < FixedRows() && MouseActions.AllSelect && in.MouseZone == 3) {
            if (FixedCols() <= lastCol && FixedRows() <= lastRow)
                SetSelection({FixedCols(), FixedRows(), lastCol, lastRow});
        } else if (col < FixedCols() && row >= FixedRows() && MouseActions.RowSelect && in.MouseZone == 2) {
            if (FixedCols() <= lastCol) SetSelection({FixedCols(), row, lastCol, row});
            // HeaderAnchor is the row the header drag started on; mouseMoveEvent stretches the
            // selection from it.
            in.HeaderAnchor = row;
        } else if (row < FixedRows() && col >= FixedCols() && MouseActions.ColSelect && in.MouseZone == 1) {
            if (FixedRows() <= lastRow) SetSelection({col, FixedRows(), col, lastRow});
            in.HeaderAnchor = col;
        }
    }
    // The press point relative to the cell's top-left corner.
    in.PressOffset = QPoint(x - cr.Left, y - cr.Top);
    in.EnhTarget = -1;
    if (PressCheckBox(col, row)) return;

    // A cell drawn as fixed gets a click event but no selection.
    if (drawnFixed) {
        if (OnClickCell) OnClickCell(this, row, col);
        return;
    }
    if (!SelectionHidden()) {
        TBaseGrid::mousePressEvent(event);
        // A press on the partly shown last column or row selects no range
        // that would scroll the grid.
        if (GridState() == gsSelecting && MouseActions.NoAutoRangeScroll &&
            (col >= LeftCol() + VisibleColCount() || row >= TopRow() + VisibleRowCount()))
            SetGridState(gsNormal);
        // Selecting whole rows may scroll to their first column; this puts the horizontal scroll
        // position back.
        if ((Options() & goRowSelect) && Navigation.KeepHorizScroll) SetLeftCol(leftCol);
    }
    // A press inside a merged range selects its base cell only.
    if (IsInMergedRange(in.PressCell.X, in.PressCell.Y) && (Col() != col || Row() != row) && col >= FixedCols() &&
        row >= FixedRows())
        FocusCell(col, row, true);
    // OnClickCell fires after the selection has changed.
    if (OnClickCell) OnClickCell(this, row, col);
}

// The link or control of a cell under the mouse: followed or started here.
bool TExtStringGrid::FollowLinkOrControl(int col, int row, int x, int y) {
    // With neither URLs nor HTML shown, a press never follows a link.
    if (!URLShow() && !EnableHTML) return false;
    const std::string text = DrawnCellText(col, row);
    const bool html = TextKindOf(text) == ctkHTML;
    std::string anchor;
    if (!html) {
        if (!URLShow() || !IsPlainLink(text)) return false;
        // For plain text, the whole cell text is the anchor.
        anchor = text;
    } else {
        THTMLRenderResult hit;
        if (!HitTestHTMLCell(col, row, x, y, hit)) return false;
        if (!hit.ControlID.empty() || hit.HitTarget == "ctrl") {
            TGridInputState& in = FD->Input;
            // An inline editor that is already open is committed before another control takes
            // over.
            CommitInlineControl();
            const std::string type = UpperAscii(hit.ControlType);
            std::string value = hit.ControlValue;
            if (type == "BUTTON") {
                in.PressedHTMLButton = {col, row};
                InvalidateCellArea(col, row);
            } else if (type == "CHECK") {
                // A check toggles: any value other than TRUE (in any case) becomes TRUE. The cell
                // text is rewritten only when SetHTMLControlValue finds the control's id.
                value = UpperAscii(value) == "TRUE" ? "FALSE" : "TRUE";
                std::string cellText = text;
                if (SetHTMLControlValue(cellText, hit.ControlID, value)) SetCellText(col, row, cellText);
            }
            // For a check the handler gets the toggled value; for other controls it gets the value
            // the hit test reported.
            if (OnControlClick) OnControlClick(this, row, col, hit.ControlID, type, value);
            const TRect r = hit.ControlRect;
            if (type == "EDIT") {
                // One line edit is created on first use and reused; CommitInlineControl hides it
                // and stores its text.
                if (!in.InlineEdit) {
                    auto* edit = new TControlEdit(this);
                    edit->setFrame(false);
                    edit->OnExit = [this] { CommitInlineControl(); };
                    in.InlineEdit = edit;
                }
                in.InlineCell = {col, row};
                in.InlineID = hit.ControlID;
                in.InlineType = type;
                in.InlineEdit->setText(QString::fromStdString(value));
                // The editor is inset by 3 and 5 pixels and is at least 8 pixels wide and high.
                // Example: control rect (10, 20, 60, 40) gives an editor at (13, 25), 46 by 16.
                in.InlineEdit->setGeometry(r.Left + 3, r.Top + 5, std::max(r.Right - r.Left - 4, 8),
                                           std::max(r.Bottom - r.Top - 4, 8));
                in.InlineEdit->show();
                in.InlineEdit->raise();
                in.InlineEdit->setFocus();
            } else if (type == "COMBO") {
                std::vector<std::string> values;
                bool edit = true;
                int dropCount = 8;
                // The owner may fill the list, turn editing off and set the drop-down count; the
                // defaults are editable and 8 lines, and the count is clamped to 1 .. 100.
                if (OnControlComboList)
                    OnControlComboList(this, row, col, hit.ControlID, type, value, values, edit, dropCount);
                if (!in.InlineCombo) {
                    auto* combo = new TControlCombo(this);
                    combo->OnExit = [this] { CommitInlineControl(); };
                    in.InlineCombo = combo;
                }
                in.InlineCell = {col, row};
                in.InlineID = hit.ControlID;
                in.InlineType = type;
                QComboBox* combo = in.InlineCombo;
                combo->clear();
                combo->setEditable(edit);
                for (const auto& v : values) combo->addItem(QString::fromStdString(v));
                const int index = combo->findText(QString::fromStdString(value));
                if (index >= 0) combo->setCurrentIndex(index);
                // An editable combo shows the value even when the list lacks it; a fixed one only
                // selects the value if it is listed.
                if (edit) combo->setEditText(QString::fromStdString(value));
                combo->setMaxVisibleItems(std::clamp(dropCount, 1, 100));
                combo->setGeometry(r.Left + 3, r.Top + 5, std::max(r.Right - r.Left - 4, 16),
                                   combo->sizeHint().height());
                combo->show();
                combo->raise();
                combo->setFocus();
                combo->showPopup();
            }
            // A press on a control is used up here and selects no cell.
            return true;
        }
        // HTML with no anchor under the point falls through to the normal press.
        if (!hit.Hit || hit.HitTarget.empty()) return false;
        anchor = hit.HitTarget;
    }
    bool autoHandle = true;
    // The owner may handle the anchor itself by clearing autoHandle.
    if (OnAnchorClick) OnAnchorClick(this, row, col, anchor, autoHandle);
    if (autoHandle) {
        if (UpperAscii(anchor).find("CELL://") != std::string::npos) {
            TGridCoord target;
            if (anchor.size() > 7 && ParseRowColRef(std::string_view(anchor).substr(7), target) && target.X >= 0 &&
                target.Y >= 0 && target.X < ColCount() && target.Y < RowCount()) {
                FocusCell(target.X, target.Y, true);
                GotoCell(target.X, target.Y);
            }
        } else {
            // Every other anchor is passed to the desktop shell to open.
            cb::os::ShellOpen(anchor);
        }
    }
    // The press counts as handled even when the owner took the anchor, so it selects nothing.
    return true;
}

void TExtStringGrid::CommitInlineControl() {
    TGridInputState& in = FD->Input;
    // An empty InlineType means no inline control is open. It is cleared before anything else, so
    // a call made while this one runs returns at once and the value is stored only once.
    if (in.InlineType.empty()) return;
    const TGridCoord cell = in.InlineCell;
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
    // The cell may have gone since the control opened; then neither the text nor OnControlEditDone
    // is touched, though the widget is already hidden.
    if (cell.X < 0 || cell.Y < 0 || cell.X >= ColCount() || cell.Y >= RowCount()) return;
    std::string text = GetCellText(cell.X, cell.Y);
    if (SetHTMLControlValue(text, id, value)) SetCellText(cell.X, cell.Y, text);
    if (OnControlEditDone) OnControlEditDone(this, cell.Y, cell.X, id, type, value);
    // Focus returns to the grid after the control is hidden.
    if (focusPolicy() != Qt::NoFocus) setFocus(Qt::OtherFocusReason);
}

bool TExtStringGrid::HitTestHTMLCell(int col, int row, int x, int y, THTMLRenderResult& result) {
    const std::string text = GetCellText(col, row);
    // Only cells whose text is HTML can be hit.
    if (CellTextKind(text, EnableHTML) != ctkHTML) return false;
    const TRect r = HTMLCellTextRect(col, row, text);
    if (r.Right <= r.Left) return false;
    TCanvas canvas;
    // The cell's own font and wrapping are used so that hit geometry matches the drawn text;
    // HitTestOnly asks only for what lies under the point.
    SelectCellFont(canvas, col, row);
    THTMLRenderInput input = HTMLPictureInput();
    input.Rect = r;
    input.Point = {x, y};
    input.HitTestOnly = true;
    input.WordWrap = WordWrap();
    RenderHTML(canvas, text, input, result);
    return result.Hit;
}

// ---------------------------------------------------------------------------
// Release

void TExtStringGrid::mouseReleaseEvent(QMouseEvent* event) {
    if (OfferToParts([event](TGridPart& part) { return part.MouseRelease(*event); })) return;
    if (event->button() == Qt::LeftButton) {
        LeftButtonUp(event);
        return;
    }
    // The right button does not end an enhanced move.
    if (event->button() == Qt::RightButton && (GridState() == gsColMoving || GridState() == gsRowMoving) &&
        EnhRowColMove)
        return;
    TBaseGrid::mouseReleaseEvent(event);
}

void TExtStringGrid::LeftButtonUp(QMouseEvent* event) {
    TGridInputState& in = FD->Input;
    const int x = int(event->position().x());
    const int y = int(event->position().y());
    // The dragging flag is read before it is cleared; when a mark drag ends, the whole grid
    // repaints.
    const bool disjunctDrag = FD->Selection.Dragging();
    FD->Selection.SetDragging(false);
    if (disjunctDrag) InvalidateGrid();
    in.MouseZone = 0;
    in.MouseDown = false;
    in.HeaderAnchor = -1;
    // A cell button's release ends the handling here, once the basic press state has been reset.
    if (ReleaseCellButton(event)) return;
    if (in.PressedHTMLButton.X >= 0) {
        InvalidateCellArea(in.PressedHTMLButton.X, in.PressedHTMLButton.Y);
        in.PressedHTMLButton = {-1, -1};
    }
    if (in.PressedFixed.Right > in.PressedFixed.Left) {
        in.PressedFixed = {};
        update();
    }
    if (GridState() == gsColMoving || GridState() == gsRowMoving) EndEnhancedMove();
    HideArrows();
    if (in.FirstColSizing) {
        in.FirstColSizing = false;
        // The first column takes the release x as its width, at least 1.
        SetColWidths(0, std::max(x, 1));
        update();
    }
    if (in.SizeHintShown) {
        HintWindow().hide();
        in.SizeHintShown = false;
    }
    if (GridState() == gsColSizing) SuppressClick();
    // The sizing state is read before the base release, which may change it; check boxes and radio
    // items react only to a release that did not size.
    const bool sized = GridState() == gsColSizing || GridState() == gsRowSizing;
    TBaseGrid::mouseReleaseEvent(event);
    if (!sized) ReleaseCheckOrRadio(x, y);
}

// The selection a left release makes, after OnClick: the pressed cell of a
// pending drag that did not start, and the marks of disjunct rows (columns).
void TExtStringGrid::LeftReleaseSelects(int x, int y) {
    TGridInputState& in = FD->Input;
    TGridCoord c = MouseCoord(x, y);
    // A pending press whose drag never started focuses the base cell under the release point, and
    // only outside the fixed cells.
    if (in.PendingSingle) {
        in.PendingSingle = false;
        if (c.X >= FixedCols() && c.Y >= FixedRows()) {
            c = FindBaseCell(c.X, c.Y);
            FocusCell(c.X, c.Y, true);
        }
    }
    // Disjunct rows (columns): the selection's rows are marked, or the
    // released one unmarked after a Ctrl press on a marked one.
    const bool unmark = in.UnmarkOnRelease;
    in.UnmarkOnRelease = false;
    if (MouseActions.DisjunctRowSelect && c.Y >= FixedRows()) {
        if (unmark) {
            // Footer rows are not unmarked; the row must lie above RowCount minus FixedFooters.
            if (c.Y < RowCount() - FixedFooters()) SetRowSelected(c.Y, false);
        } else {
            // Without an unmark, the rows of the current selection become marks.
            SelectionToRows(false);
        }
    }
    if (MouseActions.DisjunctColSelect && c.X >= FixedCols()) {
        if (unmark)
            SetColumnSelected(c.X, false);
        else
            SelectionToColumns(false);
    }
}

void TExtStringGrid::MouseUp(Qt::MouseButton button, Qt::KeyboardModifiers shift, int x, int y) {
    // The release's selection is applied first, so marks are set even when sizing ends beyond the
    // edge below.
    if (button == Qt::LeftButton) LeftReleaseSelects(x, y);
    // Sizing released beyond the control's edge: the size stays.
    if ((GridState() == gsColSizing && x > width()) || (GridState() == gsRowSizing && y > height())) {
        // Returning before the base MouseUp keeps it from acting on the sizing state.
        SetGridState(gsNormal);
        return;
    }
    if (MouseActions.DisjunctCellSelect && button == Qt::LeftButton) {
        const TGridCoord c = MouseCoord(x, y);
        // DrawAsFixed is checked on the real column, while the fixed count is compared with the
        // display index c.X.
        if (c.X >= 0 && c.Y >= 0 && !DrawAsFixed(RealColIndex(c.X), c.Y) && c.X >= FixedCols() && c.Y >= FixedRows()) {
            const int rc = RealColIndex(c.X);
            if (shift & Qt::ControlModifier) {
                // With Ctrl, only the released cell's mark flips.
                SetCellSelected(rc, c.Y, !IsCellSelectedDisjunct(rc, c.Y));
            } else {
                ClearCellSelection();
                const TGridRect s = Selection();
                // A plain click clears the cell marks, then marks every cell of a multi-cell
                // selection, or else just the clicked cell. Example: columns 1 .. 2 and rows 3 ..
                // 4 mark four cells.
                if (s.Left != s.Right || s.Top != s.Bottom) {
                    for (int r = s.Top; r <= s.Bottom; ++r)
                        for (int cc = s.Left; cc <= s.Right; ++cc) SetCellSelected(RealColIndex(cc), r, true);
                } else {
                    SetCellSelected(rc, c.Y, true);
                }
            }
            InvalidateCellArea(c.X, c.Y);
        }
    }
    // SizedByMouse records that this size came from dragging.
    if (GridState() == gsColSizing || GridState() == gsRowSizing) FD->Input.SizedByMouse = true;
    TBaseGrid::MouseUp(button, shift, x, y);
}

// ---------------------------------------------------------------------------
// Double click

void TExtStringGrid::mouseDoubleClickEvent(QMouseEvent* event) {
    if (OfferToParts([event](TGridPart& part) { return part.MouseDoubleClick(*event); })) return;
    const int x = int(event->position().x());
    const int y = int(event->position().y());
    // A quick second right or middle click is a press of its own (a context
    // menu again, the end of panning), and so is any click that ends panning.
    if (event->button() != Qt::LeftButton || FD->Input.Panning) {
        mousePressEvent(event);
        return;
    }
    const TGridCoord c = MouseCoord(x, y);
    // Only row 0 handles border double clicks. Within 4 pixels of a left edge, the column before
    // is sized; near a right edge, the clicked column; fixed columns are never sized.
    if (c.Y == 0 && c.X >= 0 && (Options() & goColSizing)) {
        const TRect r = GetPlainCellRect(c.X, c.Y);
        int sized = -1;
        if (std::abs(x - r.Left) <= 4 && c.X - 1 >= FixedCols())
            sized = c.X - 1;
        else if (std::abs(x - r.Right) <= 4 && c.X >= FixedCols())
            sized = c.X;
        if (sized >= 0) {
            // The flag is set before the owner is asked, and the double click ends here even if
            // the owner refuses.
            FD->Input.SizedByDblClick = true;
            bool allow = true;
            if (OnColumnSize) OnColumnSize(this, sized, allow);
            if (allow) {
                FitColumnWidth(sized);
                if (OnEndColumnSize) OnEndColumnSize(this, sized);
            }
            return;
        }
    }
    TBaseGrid::mouseDoubleClickEvent(event);
    // The base grid handles the double click first; the handler then gets row and column, which
    // may be negative outside the cells.
    if (OnDblClickCell) OnDblClickCell(this, c.Y, c.X);
}

// ---------------------------------------------------------------------------
// Move

void TExtStringGrid::mouseMoveEvent(QMouseEvent* event) {
    TGridInputState& in = FD->Input;
    const int x = int(event->position().x());
    const int y = int(event->position().y());
    const bool left = event->buttons() & Qt::LeftButton;
    // While panning, moves do nothing here.
    if (in.Panning) return;
    if (OfferToParts([event](TGridPart& part) { return part.MouseMove(*event); })) return;

    // Whole rows or columns dragged along the headers.
    if (left && in.HeaderAnchor >= 0) {
        const TGridCoord c = MouseCoord(x, y);
        if (in.MouseZone == 2 && MouseActions.RowSelect && c.Y >= 0) {
            // The row is kept below the headers, and the range covers the rows from the anchor to
            // the mouse. Example: anchor 5 and the mouse on row 2 give rows 2 .. 5.
            const int r = std::max(c.Y, FixedRows());
            SetSelection({FixedCols(), std::min(r, in.HeaderAnchor), ColCount() - 1, std::max(r, in.HeaderAnchor)});
        } else if (in.MouseZone == 1 && MouseActions.ColSelect && c.X >= 0) {
            const int cc = std::max(c.X, FixedCols());
            SetSelection({std::min(cc, in.HeaderAnchor), FixedRows(), std::max(cc, in.HeaderAnchor), RowCount() - 1});
        }
    }

    // First-column sizing.
    if (in.FirstColSizing) {
        in.FirstColSizingX = x;
        update();
    }

    // A pressed, selected cell dragged far enough starts a drag of cells.
    if (left && in.PendingSingle && DragDropSettings.OleDropSource && GridState() != gsColSizing &&
        (std::abs(x - in.PressPoint.x()) > 3 || std::abs(y - in.PressPoint.y()) > 3)) {
        const TGridCoord c = MouseCoord(in.PressPoint.x(), in.PressPoint.y());
        in.PendingSingle = false;
        if (c.X >= 0 && c.Y >= 0) {
            StartCellDrag(c.X, c.Y);
            return;
        }
    }

    if (!left) {
        // Hover work runs only without the left button. The zone is asked with askSizing, so the
        // owner's OnColumnSize and OnRowSize decide the sizing cursor.
        UpdateMouseZone(x, y, true);
        const TGridCoord c = MouseCoord(x, y);
        UpdateLinkCursor(c.X, c.Y, x, y);
        // The cell hint hides once the mouse leaves the hinted cell.
        if (in.HintCell.X >= 0 && (c.X != in.HintCell.X || c.Y != in.HintCell.Y)) HideCellHint();
    }
    TBaseGrid::mouseMoveEvent(event);

    // The enhanced move follows the mouse only after the base grid has handled the move, and only
    // once the mouse has left the press point.
    if (left && EnhRowColMove && (GridState() == gsColMoving || GridState() == gsRowMoving) &&
        QPoint(x, y) != in.PressPoint && !in.FirstColSizing)
        TrackEnhancedMove(x, y);

    // Size hint while sizing.
    if (HintShowSizing && left && (GridState() == gsColSizing || GridState() == gsRowSizing || in.FirstColSizing)) {
        std::string hint;
        TRect cell;
        if (in.FirstColSizing) {
            hint = "cw=<b>" + std::to_string(in.FirstColSizingX) + "</b>";
            cell = GetPlainCellRect(0, 0);
        } else if (GridState() == gsColSizing) {
            cell = GetPlainCellRect(SizingIndex(), 0);
            // The width shown is the mouse position minus the cell's left edge, less the distance
            // between the press and the right edge. Example: cell 100 .. 180, pressed at 182,
            // mouse now at 200 gives 200 - 100 - 2 = 98.
            hint = "cw=<b>" + std::to_string(std::max(x - cell.Left - (in.PressPoint.x() - cell.Right), 1)) + "</b>";
        } else {
            cell = GetPlainCellRect(0, SizingIndex());
            hint = "rh=<b>" + std::to_string(std::max(y - cell.Top - (in.PressPoint.y() - cell.Bottom), 1)) + "</b>";
        }
        THTMLHintWindow& w = HintWindow();
        w.Font().SetColor(Font().Color());
        const QPoint at = mapToGlobal(QPoint(cell.Left, cell.Top));
        w.SetColor(HintColor);
        // The hint is placed at the cell's top-left corner in screen coordinates, with room for
        // 200 pixels.
        w.ActivateHint({at.x(), at.y(), at.x() + 200, at.y()}, hint);
        in.SizeHintShown = true;
    }
}

void TExtStringGrid::MouseMove(Qt::KeyboardModifiers shift, int x, int y) {
    // The owner is asked on every move during a column move; a refusal ends the move and resets
    // the state.
    if (GridState() == gsColMoving) {
        bool allow = true;
        if (OnColumnMove) OnColumnMove(this, MoveIndex(), allow);
        if (!allow) {
            EndEnhancedMove();
            SetGridState(gsNormal);
            return;
        }
    } else if (GridState() == gsRowMoving) {
        bool allow = true;
        if (OnRowMove) OnRowMove(this, MoveIndex(), allow);
        if (!allow) {
            EndEnhancedMove();
            SetGridState(gsNormal);
            return;
        }
    }
    // Range selecting stops when the grid has at most one row or no scrollable columns.
    if (GridState() == gsSelecting && (RowCount() <= 1 || ColCount() <= FixedCols())) SetGridState(gsNormal);
    TBaseGrid::MouseMove(shift, x, y);
}

void TExtStringGrid::CalcSizingState(int x, int y, TGridState& state, int& index, int& sizingPos, int& sizingOfs) {
    TBaseGrid::CalcSizingState(x, y, state, index, sizingPos, sizingOfs);
    // NoteSizingStart sees the base grid's state before the owner is asked; a refusal turns it to
    // gsNormal, so there is neither sizing nor a sizing cursor.
    NoteSizingStart(state, index);
    if (state == gsColSizing) {
        bool allow = true;
        if (OnColumnSize) OnColumnSize(this, index, allow);
        if (!allow) state = gsNormal;
    } else if (state == gsRowSizing) {
        bool allow = true;
        if (OnRowSize) OnRowSize(this, index, allow);
        if (!allow) state = gsNormal;
    }
}

void TExtStringGrid::ColumnMoved(int from, int to) {
    // The sort column and the current column follow the move.
    auto follow = [from, to](int c) {
        if (c == from) return to;
        if (from < c && c <= to) return c - 1;
        if (to <= c && c < from) return c + 1;
        return c;
    };
    SortSettings.Column = follow(SortSettings.Column);
    if (SortSettings.IndexShow)
        for (int i = 0; i < SortIndexes.Count(); ++i) {
            const int entry = SortIndexes.Item(i);
            // Each sort index entry packs a column with a descending bit; the bit is kept while
            // the column is remapped.
            const unsigned direction = unsigned(entry) & TSortIndexList::kDescending;
            SortIndexes.SetItem(i, int(unsigned(follow(TSortIndexList::Column(entry))) | direction));
        }
    const int col = follow(Col());
    // The selection shrinks to the current cell at its new column.
    if (col != Col() && col >= 0 && col < ColCount()) SetSelection({col, Row(), col, Row()});
}

void TExtStringGrid::RowMoved(int, int) {}

// ---------------------------------------------------------------------------
// Mouse zone and link cursor

int TExtStringGrid::MouseZone() const {
    return FD->Input.MouseZone;
}

void TExtStringGrid::UpdateMouseZone(int x, int y, bool askSizing) {
    TGridInputState& in = FD->Input;
    // Zone and cursor are reset on every call; outside the columns they stay 0 and -1.
    in.MouseZone = 0;
    in.ZoneCursor = -1;
    in.FirstColSizingZone = false;
    const TGridCoord c = MouseCoord(x, y);
    if (c.X < 0) return;
    // The first-column sizing zone lies within 2 pixels of x = ColWidths(0), the right edge of
    // column 0 when it starts at x 0.
    if (MouseActions.SizeFixedCol && FixedCols() > 0 && std::abs(x - ColWidths(0)) < 3) in.FirstColSizingZone = true;
    const TRect r = GetPlainCellRect(c.X, c.Y);
    // Column borders count only in the fixed rows, within 4 pixels; row borders only in the fixed
    // columns, within 3 pixels.
    const bool colBorder =
        (Options() & goColSizing) && c.Y < FixedRows() && (std::abs(x - r.Left) <= 4 || std::abs(x - r.Right) <= 4);
    const bool rowBorder =
        (Options() & goRowSizing) && c.X < FixedCols() && (std::abs(y - r.Top) <= 3 || std::abs(y - r.Bottom) <= 3);
    // The sizing cursor shows only where a press would size (the owner is
    // asked through OnColumnSize and OnRowSize).
    TGridState sizing = gsNormal;
    if (askSizing && (colBorder || rowBorder)) {
        int index = -1;
        int pos = 0;
        int ofs = 0;
        CalcSizingState(x, y, sizing, index, pos, ofs);
    }
    const TGridRect s = Selection();
    const TRect sr = GetPlainCellRect(s.Right, s.Bottom);
    // Zone 5 is a 4-pixel square just inside the bottom-right corner of the selection's last cell,
    // and it comes before the header zones.
    if (Navigation.AllowSmartClipboard && SelectionResizer() && SelectionRectangle() && x >= sr.Right - 4 &&
        x < sr.Right && y >= sr.Bottom - 4 && y < sr.Bottom)
        in.MouseZone = 5;
    else if (c.X < FixedCols() && c.Y < FixedRows() && MouseActions.AllSelect)
        in.MouseZone = 3;
    else if (c.Y < FixedRows() && c.X >= FixedCols() && MouseActions.ColSelect && !colBorder)
        in.MouseZone = 1;
    else if (c.X < FixedCols() && c.Y >= FixedRows() && MouseActions.RowSelect && !rowBorder)
        in.MouseZone = 2;
    // Sizing cursors come before zone cursors; any case not listed leaves -1, which gives the
    // user's cursor back.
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

void TExtStringGrid::SetCursor(const QCursor& cursor) {
    TGridInputState& in = FD->Input;
    // While a grid cursor shows, the caller's cursor is stored and applied when the grid cursor
    // goes.
    if (in.GridCursorActive) {
        in.UserCursor = cursor;
        in.UserCursorSet = true;
    } else {
        setCursor(cursor);
    }
}

// Shows a cursor of the grid's own (a code of GridCursor: a zone, a link, a
// move, panning), or gives the user's cursor back (-1).
void TExtStringGrid::ApplyGridCursor(int code) {
    TGridInputState& in = FD->Input;
    if (code >= 0) {
        // The user's cursor is saved only when a grid cursor first takes over; the attribute tells
        // whether one had been set at all.
        if (!in.GridCursorActive) {
            in.UserCursorSet = testAttribute(Qt::WA_SetCursor);
            in.UserCursor = cursor();
            in.GridCursorActive = true;
        }
        // The cursor is set only when the code changes, so repeated moves do not set it again.
        if (in.ShownCursor != code) setCursor(GridCursor(code));
        in.ShownCursor = code;
    } else if (in.GridCursorActive) {
        in.GridCursorActive = false;
        in.ShownCursor = -1;
        if (in.UserCursorSet)
            setCursor(in.UserCursor);
        else
            unsetCursor();
    }
}

void TExtStringGrid::UpdateLinkCursor(int col, int row, int x, int y) {
    TGridInputState& in = FD->Input;
    bool hand = false;
    if (col >= 0 && row >= 0) {
        const std::string text = GetCellText(col, row);
        if (CellTextKind(text, EnableHTML) == ctkHTML) {
            THTMLRenderResult hit;
            // The "ctrl" target marks a control, not a link. OnAnchorEnter fires only when the
            // anchor under the mouse changes.
            if (HitTestHTMLCell(col, row, x, y, hit) && !hit.HitTarget.empty() && hit.HitTarget != "ctrl") {
                hand = true;
                if (hit.HitTarget != in.HoverAnchor) {
                    in.HoverAnchor = hit.HitTarget;
                    in.HoverAnchorCell = {col, row};
                    if (OnAnchorEnter) OnAnchorEnter(this, row, col, hit.HitTarget);
                }
            }
        } else if (URLShow() && IsPlainLink(text)) {
            // Plain links show the hand but raise no enter or exit events.
            hand = true;
        }
    }
    if (!hand && !in.HoverAnchor.empty()) {
        in.HoverAnchor.clear();
        // The exit event gets the last anchor's cell and an empty anchor.
        if (OnAnchorExit) OnAnchorExit(this, in.HoverAnchorCell.Y, in.HoverAnchorCell.X, std::string());
    }
    // The hand wins over the zone cursor; a ZoneCursor of -1 gives the user's cursor back.
    ApplyGridCursor(hand ? int(Qt::PointingHandCursor) : in.ZoneCursor);
}

void TExtStringGrid::leaveEvent(QEvent* event) {
    // Leaving the widget hides the cell hint before the base grid handles the leave.
    HideCellHint();
    TBaseGrid::leaveEvent(event);
}

}  // namespace cb::grid
