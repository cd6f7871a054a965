// TExtStringGrid: drag and drop. Drags of the application's own controls
// (by MIME type, decided by the owner), drops of text, rich text, files and
// grid columns where the grid enables them, and drags of cells and columns.
#include "grid/ExtStringGridPrivate.h"
#include "grid/draw/PopupButton.h"
#include "grid/input/GridInputState.h"
#include "grid/util/TabText.h"
#include "grid/util/TextUtils.h"

#include "platform/rtl/Event.h"
#include "platform/rtl/ScopeGuard.h"

#include <QDragEnterEvent>
#include <QFileInfo>
#include <QMimeData>
#include <QUrl>

#include <algorithm>
#include <climits>

namespace cb::grid {

namespace {

// Dropped data is untrusted: texts and rows beyond these are refused.
constexpr qsizetype kMaxDropTextBytes = 16 * 1024 * 1024;
constexpr int kMaxDropRows = 100000;
constexpr int kMaxDropCols = 10000;

std::vector<std::string> LocalFiles(const QMimeData* data) {
    std::vector<std::string> names;
    if (!data->hasUrls()) return names;
    for (const QUrl& url : data->urls())
        if (url.isLocalFile()) names.push_back(url.toLocalFile().toStdString());
    return names;
}

// The rows of a dropped text, each a list of its fields (TAB between
// fields, CR LF, LF or CR between rows, quoted as TabText.h says); a last
// line break ends the text.
std::vector<std::vector<std::string>> SplitTabText(const std::string& text) {
    std::vector<std::vector<std::string>> rows;
    if (text.empty()) return rows;
    ForEachTabField(text, [&rows](int col, int row, std::string_view field, bool last, bool quoted) {
        if (last && !quoted && col == 0 && row > 0 && field.empty()) return;
        if (std::size_t(row) >= rows.size()) rows.emplace_back();
        rows.back().emplace_back(field);
    });
    return rows;
}

std::string UpperExtension(const std::string& name) {
    return QFileInfo(QString::fromStdString(name)).suffix().toUpper().toStdString();
}

Qt::DropAction EffectFor(const QDropEvent* e) {
    const Qt::DropAction wanted = (e->modifiers() & Qt::ControlModifier) ? Qt::CopyAction : Qt::MoveAction;
    if (e->possibleActions() & wanted) return wanted;
    return e->proposedAction();
}

}  // namespace

// ---------------------------------------------------------------------------
// Drop target

bool TExtStringGrid::ControlDropAccepted(const QMimeData* data, int x, int y) {
    bool accept = false;
    if (OnDragOver) {
        accept = true;
        cb::rtl::CallOut(OnDragOver, this, data, x, y, accept);
    }
    return accept;
}

void TExtStringGrid::dragEnterEvent(QDragEnterEvent* event) {
    if (OfferToParts([event](TGridPart& part) { return part.DragMove(*event); })) return;
    TGridInputState& in = FD->Input;
    const QMimeData* data = event->mimeData();
    const int x = int(event->position().x());
    const int y = int(event->position().y());
    in.DropKind = dkNone;
    in.DropFlags = 0;
    in.DropAllowed = false;
    for (const std::string& type : AcceptedDragTypes)
        if (data->hasFormat(QString::fromStdString(type))) in.DropKind = dkControl;
    if (in.DropKind == dkControl) {
        // Accepted for the moves to come; each move and the drop ask again.
        event->accept();
        event->setDropAction(ControlDropAccepted(data, x, y) ? event->proposedAction() : Qt::IgnoreAction);
        return;
    }
    if (!DragDropSettings.OleDropTarget) {
        event->ignore();
        return;
    }
    const bool files = !LocalFiles(data).empty();
    if (data->hasFormat(kGridColumnMimeType)) in.DropFlags |= dfColumn;
    if (files) in.DropFlags |= dfFiles;
    if (DragDropSettings.OleDropRTF && data->hasFormat(kRichTextMimeType)) in.DropFlags |= dfRTF;
    // A file list also comes as the files' addresses in text: it is a file drop.
    if (data->hasText() && !files) in.DropFlags |= dfText;
    in.DropAllowed = ((in.DropFlags & dfText) && DragDropSettings.OleAcceptText) ||
                     ((in.DropFlags & dfFiles) && DragDropSettings.OleAcceptFiles) ||
                     ((in.DropFlags & dfRTF) && DragDropSettings.OleAcceptText) ||
                     ((in.DropFlags & dfColumn) && DragDropSettings.OleColumnDragDrop);
    if (!in.DropAllowed) {
        event->ignore();
        return;
    }
    in.DropKind = dkOle;
    // A move at the same point always follows the entry: that move asks
    // the place (and scrolls, and fires OnOleDragOver), once.
    event->accept();
    event->setDropAction(EffectFor(event));
}

void TExtStringGrid::dragMoveEvent(QDragMoveEvent* event) {
    if (OfferToParts([event](TGridPart& part) { return part.DragMove(*event); })) return;
    TGridInputState& in = FD->Input;
    const int x = int(event->position().x());
    const int y = int(event->position().y());
    bool allow = false;
    Qt::DropAction action = event->proposedAction();
    if (in.DropKind == dkControl) {
        allow = ControlDropAccepted(event->mimeData(), x, y);
    } else if (in.DropKind == dkOle && in.DropAllowed) {
        allow = DragMouseMove(x, y, true);
        action = EffectFor(event);
    }
    if (allow) {
        event->setDropAction(action);
        event->accept();
    } else {
        event->ignore();
    }
}

void TExtStringGrid::dragLeaveEvent(QDragLeaveEvent* event) {
    FD->Input.DropKind = dkNone;
    HideArrows();
    event->accept();
}

// Whether a drop of other programs is allowed at a client point. While the
// drag moves (not at the drop) the grid scrolls when the point is at the top
// or below the last visible row.
bool TExtStringGrid::DragMouseMove(int x, int y, bool scroll) {
    const TGridInputState& in = FD->Input;
    const TGridCoord c = MouseCoord(x, y);
    bool allow = c.X >= 0 && c.Y >= 0;
    const bool column = in.DropFlags & dfColumn;
    if (allow && !column && scroll) {
        if (c.Y == 0 && TopRow() > FixedRows()) SetTopRow(TopRow() - 1);
        if (c.Y == TopRow() + VisibleRowCount() && c.Y < RowCount()) SetTopRow(TopRow() + 1);
    }
    if (allow) {
        if (column)
            allow = c.Y < FixedRows() && c.X >= FixedCols();
        else if (c.Y < FixedRows())
            allow = RowCount() == 1 && FixedRowAlways();
    }
    if (OnOleDragOver) {
        // The handler may free the grid: the drag is then refused.
        cb::desktop::TWidgetAlive<TExtStringGrid> self(this);
        cb::rtl::CallOut(OnOleDragOver, this, c.Y, c.X, allow);
        if (!self) return false;
    }
    ShowDropMarks(x, y, allow, column);
    return allow;
}

void TExtStringGrid::dropEvent(QDropEvent* event) {
    TGridInputState& in = FD->Input;
    const QMimeData* data = event->mimeData();
    const int x = int(event->position().x());
    const int y = int(event->position().y());
    const TDropKind kind = in.DropKind;
    in.DropKind = dkNone;
    // The marks go whatever the drop does, also when a handler freed the
    // grid (it waits for the drop's end); a handler that frees the grid
    // ends the drop there.
    const cb::desktop::TWidgetAlive<TExtStringGrid> self(this);
    auto hideMarks = cb::rtl::OnScopeExit([this] { HideArrows(); });
    if (OfferToParts([event](TGridPart& part) { return part.Drop(*event); })) return;
    try {
        if (kind == dkControl) {
            if (!ControlDropAccepted(data, x, y)) {
                event->ignore();
                return;
            }
            event->acceptProposedAction();
            if (OnDragDrop) cb::rtl::CallOut(OnDragDrop, this, data, x, y);
            return;
        }
        if (kind != dkOle || !in.DropAllowed || !DragMouseMove(x, y, false)) {
            event->ignore();
            return;
        }
        // The effect goes back to the source only when the drop took
        // something: a drop a handler refused, or that wrote nothing, must
        // not have the source empty or remove what it dragged.
        Qt::DropAction effect = EffectFor(event);
        event->ignore();
        bool taken = false;
        const TGridCoord c = MouseCoord(x, y);
        if (in.DropFlags & dfColumn) {
            bool ok = false;
            const int dragged = QString::fromLatin1(data->data(kGridColumnMimeType)).trimmed().toInt(&ok);
            taken = ok && dragged >= 0 && dragged < ColCount();
            if (taken && OnOleDropCol) cb::rtl::CallOut(OnOleDropCol, this, c.Y, c.X, dragged);
        } else if (in.DropFlags & dfRTF) {
            const QByteArray rtf = data->data(kRichTextMimeType);
            if (rtf.size() > kMaxDropTextBytes) throw EExtGridError("The dropped text is too large");
            std::string text(rtf.constData(), size_t(rtf.size()));
            bool allow = true;
            if (OnOleDrop) cb::rtl::CallOut(OnOleDrop, this, c.Y, c.X, text, allow);
            if (!self) return;
            if (allow) EndEditBeforeDrop();
            if (!self) return;
            // The handler may have taken the cell away.
            if (allow && c.X < ColCount() && c.Y < RowCount()) {
                taken = true;
                SetCellText(c.X, c.Y, text);
                CellsChanged({c.X, c.Y, c.X, c.Y});
                if (FD->Input.DragSourceRect.Left >= 0) in.SelfDropped = {c.X, c.Y, c.X, c.Y};
            }
        } else if (in.DropFlags & dfText) {
            const QString text = data->text();
            if (text.size() > kMaxDropTextBytes) throw EExtGridError("The dropped text is too large");
            bool whole = false;
            taken = DropText(x, y, text.toStdString(), whole);
            // Fields that fell outside the grid stay with the source: a
            // move of which only a part landed is a copy.
            if (taken && !whole) effect = Qt::CopyAction;
        }
        if (!self) return;
        // A file is read, never moved: its source keeps it.
        if ((in.DropFlags & dfFiles) && DropFiles(x, y, LocalFiles(data))) {
            if (!self) return;
            event->setDropAction(Qt::CopyAction);
            event->accept();
            return;
        }
        if (!self) return;
        if (taken) {
            event->setDropAction(effect);
            event->accept();
        }
    } catch (const std::exception& e) {
        if (self) ReportError(e);
    }
}

// An open editor ends (its value committed, or refused and closed) before
// a drop writes: left open on a cell the drop wrote, it would write its old
// text over the dropped one when it ends.
void TExtStringGrid::EndEditBeforeDrop() {
    if (EditorShown()) BeforeStorageChange();
}

bool TExtStringGrid::DropText(int x, int y, const std::string& text, bool& whole) {
    whole = false;
    TGridCoord c = MouseCoord(x, y);
    const std::vector<std::vector<std::string>> lines = SplitTabText(text);
    const int rows = int(std::min<size_t>(lines.size(), size_t(kMaxDropRows) + 1));
    if (rows > kMaxDropRows) throw EExtGridError("The dropped text has too many rows");
    int cols = 0;
    for (const auto& line : lines) cols = std::max(cols, int(std::min<size_t>(line.size(), INT_MAX)));
    if (cols > kMaxDropCols) throw EExtGridError("The dropped text has too many columns");
    if (Options() & goRowSelect) c.X = DragDropSettings.OleEntireRows ? 0 : FixedCols();
    bool allow = true;
    if (OnOleDrop) {
        cb::desktop::TWidgetAlive<TExtStringGrid> alive(this);
        cb::rtl::CallOut(OnOleDrop, this, c.Y, c.X, text, allow);
        if (!alive) return false;
    }
    if (allow) {
        cb::desktop::TWidgetAlive<TExtStringGrid> alive(this);
        EndEditBeforeDrop();
        if (!alive) return false;
    }
    TGridRect dropped = Selection();
    // The handler may have taken the drop cell away: nothing is dropped.
    if (c.X >= ColCount() || c.Y >= RowCount()) allow = false;
    bool taken = allow && rows > 0;
    whole = taken;
    if (taken) {
        // Rows inserted above the dragged ones move them down before the
        // source removes them (only inserted rows move anything).
        if (c.Y <= FD->Input.DragSourceRect.Top && DragDropSettings.OleRemoveRows && DragDropSettings.OleInsertRows) {
            FD->Input.DragSourceRect.Top += rows;
            FD->Input.DragSourceRect.Bottom += rows;
        }
        if (c.Y == 0 && RowCount() == 1 && FixedRowAlways()) c.Y = 1;
        // A drop on the grid the drag comes from: the source learns what the
        // drop moved and wrote, so that it removes only its own cells.
        TGridInputState& in = FD->Input;
        const bool self = FD->Input.DragSourceRect.Left >= 0;
        if (DragDropSettings.OleInsertRows) {
            const int top = TopRow();
            InsertRows(c.Y, rows);
            SetTopRow(top > FixedRows() ? top + 1 : top);
            if (self) {
                in.SelfInsertAt = c.Y;
                in.SelfInserted = rows;
            }
        }
        if (self) in.SelfDropped = {c.X, c.Y, c.X + cols - 1, c.Y + rows - 1};
        // As a paste: ranges reaching into the block are split, so that each
        // dropped field shows in its own cell.
        SplitRangesInto({c.X, c.Y, c.X + cols - 1, c.Y + rows - 1});
        int written = 0;
        for (int r = 0; r < rows; ++r) {
            const std::vector<std::string>& fields = lines[size_t(r)];
            for (int f = 0; f < int(fields.size()); ++f) {
                if (c.X + f < ColCount() && c.Y + r < RowCount()) {
                    SetCellText(c.X + f, c.Y + r, fields[size_t(f)]);
                    ++written;
                } else if (!fields[size_t(f)].empty()) {
                    whole = false;
                }
            }
        }
        if (written == 0) taken = false;
        const int left = std::max(c.X, FixedCols());
        const int right = (Options() & goRowSelect) ? left + cols - FixedCols() : left + cols - 1;
        dropped = {left, c.Y, std::max(left, std::min(right, ColCount() - 1)),
                   std::min(c.Y + rows - 1, RowCount() - 1)};
        if (dropped.Left < ColCount() && dropped.Top < RowCount()) {
            SetSelection(dropped);
            CellsChanged(dropped);
        }
    }
    if (OnOleDropped) cb::rtl::CallOut(OnOleDropped, this, dropped);
    return taken;
}

bool TExtStringGrid::DropFiles(int x, int y, const std::vector<std::string>& names) {
    if (names.size() != 1) return false;
    const std::string& name = names.front();
    const TGridCoord c = MouseCoord(x, y);
    bool allow = true;
    // A handler that frees the grid ends the drop.
    cb::desktop::TWidgetAlive<TExtStringGrid> alive(this);
    if (OnOleDropFile) cb::rtl::CallOut(OnOleDropFile, this, c.Y, c.X, name, allow);
    if (!alive || !allow) return false;
    const std::string ext = UpperExtension(name);
    const bool csv = ext == "CSV";
    if (!csv && ext != "XLS" && ext != "XLSX") return false;
    if (OnOleDrop) cb::rtl::CallOut(OnOleDrop, this, -1, -1, name, allow);
    if (!alive || !allow) return false;
    if (csv)
        ImportCSVFile(name);
    else
        ImportWorkbookFile(name);
    return true;
}

void TExtStringGrid::ImportCSVFile(const std::string& fileName) {
    ImportCSV(fileName, false);
}

void TExtStringGrid::ImportCSV(const std::string& fileName, bool append) {
    TGridPart* data = Part(TGridPartKind::Data);
    if (!data || !data->ImportCSV(fileName, append)) throw EExtGridError("CSV import is not available");
}

void TExtStringGrid::ImportWorkbookFile(const std::string& fileName) {
    ImportWorksheet(fileName, {});
}

// No spreadsheet program serves this grid: nothing is read and the grid
// stays as it was.
void TExtStringGrid::ImportWorksheet(const std::string&, const std::string&) {
    throw EExtGridError("Excel OLE server not found");
}

// ---------------------------------------------------------------------------
// Drag source

std::string TExtStringGrid::SelectionAsTabText() const {
    // The marked rows with disjunct row selection, else the block's, in row
    // order; a line break between rows, none after the last.
    const TGridRect s = FD->Input.DragSourceRect;
    std::string text;
    bool first = true;
    for (int r : DraggedRows()) {
        if (!first) text += "\r\n";
        first = false;
        for (int c = s.Left; c <= s.Right && c < ColCount(); ++c) {
            if (c > s.Left) text += '\t';
            AppendTabField(text, CopyCellText(c, r, false));
        }
    }
    return text;
}

std::vector<int> TExtStringGrid::DraggedRows() const {
    const TGridRect s = FD->Input.DragSourceRect;
    const bool marked = MouseActions.DisjunctRowSelect;
    const int first = marked ? FixedRows() : std::max(s.Top, 0);
    const int last = marked ? RowCount() - 1 : std::min(s.Bottom, RowCount() - 1);
    std::vector<int> rows;
    for (int r = first; r <= last; ++r)
        if (!marked || FD->Selection.RowMarked(r)) rows.push_back(r);
    return rows;
}

void TExtStringGrid::StartCellDrag(int col, int row) {
    bool allow = true;
    // The handlers may free the grid, or take the pressed cell away: no drag
    // starts then.
    cb::desktop::TWidgetAlive<TExtStringGrid> self(this);
    const auto gone = [&] { return !self || col >= ColCount() || row >= RowCount(); };
    if (OnOleDrag) cb::rtl::CallOut(OnOleDrag, this, row, col, GetCellText(RealColIndex(col), row), allow);
    if (!self) return;
    if (!allow) {
        if (GridState() == gsNormal) SetGridState(gsSelecting);
        return;
    }
    if (OnOleDragStart) cb::rtl::CallOut(OnOleDragStart, this, row, col);
    if (gone()) return;
    SuppressClick();
    if (row < FixedRows() && DragDropSettings.OleColumnDragDrop) {
        // The header's caption goes with the mouse.
        TPopupButton& caption = MoveCaption();
        caption.Caption = Cells(col, 0);
        caption.resize(ColWidths(col), RowHeights(0));
        SetDragPixmap(caption.grab());
        auto* data = new QMimeData;
        data->setData(kGridColumnMimeType, QByteArray::number(col));
        const Qt::DropAction action = ExecDrag(data, Qt::CopyAction | Qt::MoveAction, Qt::MoveAction);
        if (!self) return;
        if (action != Qt::IgnoreAction && OnOleDragStop) cb::rtl::CallOut(OnOleDragStop, this, action);
        return;
    }
    // With row selection whole rows are dragged.
    FD->Input.DragSourceRect = Selection();
    if (Options() & goRowSelect) {
        FD->Input.DragSourceRect.Left = DragDropSettings.OleEntireRows ? 0 : FixedCols();
        FD->Input.DragSourceRect.Right = ColCount() - 1;
    }
    TGridInputState& in = FD->Input;
    in.SelfInsertAt = -1;
    in.SelfInserted = 0;
    in.SelfDropped = {-1, -1, -1, -1};
    const TGridRect source = FD->Input.DragSourceRect;
    const std::vector<int> sourceRows = DraggedRows();
    auto* data = new QMimeData;
    data->setText(QString::fromStdString(SelectionAsTabText()));
    // Rich text goes with a drag of one cell that holds it: a target that
    // takes rich text in place of the text would otherwise get one cell of
    // a block (and the move empty them all), or plain text as rich text.
    const std::string rtf = GetCellText(RealColIndex(col), row);
    if (DragDropSettings.OleDropRTF && source.Left == source.Right && source.Top == source.Bottom &&
        sourceRows.size() == 1 && CellTextKind(rtf, false) == ctkRichText)
        data->setData(kRichTextMimeType, QByteArray(rtf.data(), qsizetype(rtf.size())));
    // The drag loop runs events: the grid may go while it runs.
    const Qt::DropAction action = ExecDrag(data, Qt::CopyAction | Qt::MoveAction, Qt::MoveAction);
    if (!self) return;
    if (action != Qt::IgnoreAction) {
        if (action == Qt::MoveAction) RemoveDragSource(source, sourceRows);
        if (OnOleDragStop) cb::rtl::CallOut(OnOleDragStop, this, action);
        if (!self) return;
    }
    FD->Input.DragSourceRect = {-1, -1, -1, -1};
    in.SelfDropped = {-1, -1, -1, -1};
}

// After a move: the dragged rows go, or the dragged cells are emptied.
// Where the drop landed on this grid, rows it inserted moved the source
// down and the cells it wrote are the moved copy: those stay.
void TExtStringGrid::RemoveDragSource(const TGridRect& source, const std::vector<int>& sourceRows) {
    const TGridInputState& in = FD->Input;
    const bool self = in.SelfInserted > 0 || in.SelfDropped.Left >= 0;
    const auto moved = [&in](int r) { return in.SelfInserted > 0 && r >= in.SelfInsertAt ? r + in.SelfInserted : r; };
    const TGridRect drop = in.SelfDropped;
    const auto droppedRow = [&drop](int r) { return drop.Left >= 0 && r >= drop.Top && r <= drop.Bottom; };
    const auto dropped = [&](int c, int r) { return droppedRow(r) && c >= drop.Left && c <= drop.Right; };
    if (DragDropSettings.OleRemoveRows && (Options() & goRowSelect)) {
        if (!self && MouseActions.DisjunctRowSelect) {
            RemoveSelectedRows();
            return;
        }
        if (!self) {
            if (source.Top >= FixedRows() && source.Top < RowCount())
                RemoveRows(source.Top, std::min(source.Bottom, RowCount() - 1) - source.Top + 1);
            return;
        }
        std::vector<int> rows;
        for (int r : sourceRows) {
            const int m = moved(r);
            if (m >= FixedRows() && m < RowCount() && !droppedRow(m)) rows.push_back(m);
        }
        // From the bottom up, a run of rows at a time.
        std::sort(rows.begin(), rows.end());
        for (size_t end = rows.size(); end > 0;) {
            size_t begin = end - 1;
            while (begin > 0 && rows[begin - 1] == rows[begin] - 1) --begin;
            RemoveRows(rows[begin], int(end - begin));
            end = begin;
        }
        return;
    }
    if (DragDropSettings.OleCopyAlways) return;
    const int right = std::min(source.Right, ColCount() - 1);
    if (!self) {
        ClearRect(source.Left, source.Top, right, std::min(source.Bottom, RowCount() - 1));
        return;
    }
    for (int r = source.Top; r <= source.Bottom; ++r) {
        const int m = moved(r);
        if (m >= RowCount()) break;
        // The cells of the row outside the drop: at most a run on each side.
        int c = source.Left;
        while (c <= right) {
            if (dropped(c, m)) {
                ++c;
                continue;
            }
            int last = c;
            while (last + 1 <= right && !dropped(last + 1, m)) ++last;
            ClearRect(c, m, last, m);
            c = last + 1;
        }
    }
}

}  // namespace cb::grid
