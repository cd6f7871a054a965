/*
 * Cells are laid out as index times FItemHeight along the stacking direction, in 64-bit arithmetic
 * clamped to int limits. ItemAtPoint and GetItemRect map between points and cells for painting and
 * the mouse handlers. Mouse presses and moves record a tracked cell and look, which paintEvent
 * draws over the normal cells; a release on a cell after a press calls ItemClick. Handlers are
 * called through copies, and mouse ones through fireMouse, which reports whether the panel
 * survived. A drag carries a compact JSON object that DecodeItemsPanelDrag reads back with size
 * and type checks.
 */
#include "extras/KitItemsPanel.h"

#include "platform/gfx/Canvas.h"
#include "platform/rtl/ErrorLog.h"
#include "platform/rtl/Property.h"

#include <QApplication>
#include <QContextMenuEvent>
#include <QDrag>
#include <QJsonDocument>
#include <QJsonObject>
#include <QMenu>
#include <QMimeData>
#include <QMouseEvent>
#include <QPainter>

#include <algorithm>
#include <climits>

namespace cb::extras {

using namespace cb::gfx;

namespace {

// One-pixel bevel: top and left edges in the first colour, right and bottom edges one pixel inside
// in the second. For r = (0,0,10,5) the light line runs (0,4) to (0,0) to (10,0), and the dark one
// (9,0) to (9,4) to (-1,4).
void frame3D(TCanvas& c, const TRect& r, TColor topLeft, TColor bottomRight) {
    if (r.IsEmpty()) return;
    c.Pen().SetStyle(psSolid);
    c.Pen().SetWidth(1);
    c.Pen().SetColor(topLeft);
    c.MoveTo(r.Left, r.Bottom - 1);
    c.LineTo(r.Left, r.Top);
    c.LineTo(r.Right, r.Top);
    c.Pen().SetColor(bottomRight);
    c.MoveTo(r.Right - 1, r.Top);
    c.LineTo(r.Right - 1, r.Bottom - 1);
    c.LineTo(r.Left - 1, r.Bottom - 1);
}

// Single line, vertically centred, no prefix character handling, ending with an ellipsis when the
// text does not fit.
constexpr unsigned kTextFlags = DT_SINGLELINE | DT_VCENTER | DT_NOPREFIX | DT_EDITCONTROL | DT_END_ELLIPSIS;
// Upper limit on the JSON a drop may carry; larger payloads are refused before parsing.
constexpr qsizetype kMaxDragBytes = 64 * 1024;

}  // namespace

const char* ItemsPanelMimeType() {
    return "application/x-cubebrowser-dimension-item";
}

bool DecodeItemsPanelDrag(const QMimeData* mime, TKitItemsPanelDragData& out) {
    if (!mime || !mime->hasFormat(ItemsPanelMimeType())) return false;
    const QByteArray bytes = mime->data(ItemsPanelMimeType());
    if (bytes.isEmpty() || bytes.size() > kMaxDragBytes) return false;
    const QJsonDocument doc = QJsonDocument::fromJson(bytes);
    if (!doc.isObject()) return false;
    const QJsonObject o = doc.object();
    // All three keys must exist with the expected JSON types; the index arrives as a double, as
    // JSON numbers do.
    if (!o.value("source").isString() || !o.value("index").isDouble() || !o.value("text").isString()) return false;
    const double index = o.value("index").toDouble();
    // Range is tested before the cast, so int(index) cannot overflow. 7.0 passes as 7, while 3.5,
    // -1 and 2147483648 fail.
    if (index < 0 || index > 0x7FFFFFFF || index != double(int(index))) return false;
    // out is written only after every check has passed, so a false return leaves it untouched.
    out.SourceName = o.value("source").toString().toStdString();
    out.ItemIndex = int(index);
    out.ItemText = o.value("text").toString().toStdString();
    return true;
}

TKitItemsPanel::TKitItemsPanel(QWidget* parent)
    : QWidget(parent), TFreeableWidget(this), FFont(std::make_unique<TFont>()) {
    // Mouse tracking delivers moves with no button held, which hot tracking needs.
    setMouseTracking(true);
    // paintEvent fills the whole area itself, so Qt need not erase first.
    setAttribute(Qt::WA_OpaquePaintEvent);
    FFont->OnChange = [this](TGraphicsObject&) { update(); };
}

TKitItemsPanel::~TKitItemsPanel() = default;

bool TKitItemsPanel::event(QEvent* e) {
    return TakeEvent(e, [&] { return QWidget::event(e); });
}

void TKitItemsPanel::SetItems(const cb::rtl::TStringList& items) {
    if (&items != &FItems) {  // assigning the panel's own list keeps it
        FItems.Clear();
        FItems.AddStrings(items);
    }
    GrowOrRepaint();
}

void TKitItemsPanel::SetItemHeight(int value) {
    cb::rtl::SetProperty(FItemHeight, value, [this] { GrowOrRepaint(); });
}

void TKitItemsPanel::SetAutoSize(bool value) {
    if (value == FAutoSize) return;
    FAutoSize = value;
    // Turning AutoSize on derives a cell length from the panel length over count + 1, which keeps
    // the divisor above zero for an empty list. For example, 100 px and 4 items give 20.
    // paintEvent later recomputes it as length / count.
    if (value) FItemHeight = along() / (FItems.Count() + 1);
    GrowOrRepaint();
}

void TKitItemsPanel::SetAutoGrow(bool value) {
    if (value == FAutoGrow) return;
    FAutoGrow = value;
    // AutoGrow and AutoSize exclude each other: growing turns AutoSize off, and stopping growth
    // releases the height the panel fixed.
    if (value)
        FAutoSize = false;
    else
        releaseGrowConstraint();
    GrowOrRepaint();
}

void TKitItemsPanel::SetHotTrack(bool value) {
    cb::rtl::SetProperty(FHotTrack, value, [this] { update(); });
}

void TKitItemsPanel::SetHotTrackColor(TColor value) {
    cb::rtl::SetProperty(FHotTrackColor, value, [this] { update(); });
}

void TKitItemsPanel::SetClickable(bool value) {
    cb::rtl::SetProperty(FClickable, value, [this] { update(); });
}

void TKitItemsPanel::SetOrientation(TKitPanelOrientation value) {
    cb::rtl::SetProperty(FOrientation, value, [this] { update(); });
}

void TKitItemsPanel::SetAlignment(TAlignment value) {
    cb::rtl::SetProperty(FAlignment, value, [this] { update(); });
}

void TKitItemsPanel::SetColor(TColor value) {
    cb::rtl::SetProperty(FColor, value, [this] { update(); });
}

int TKitItemsPanel::along() const {
    return FOrientation == poVertical ? height() : width();
}

void TKitItemsPanel::releaseGrowConstraint() {
    // Only heights the panel fixed itself are reset; if it never fixed one, minimum and maximum
    // stay as they were.
    if (!FGrowConstrained) return;
    FGrowConstrained = false;
    setMinimumHeight(0);
    setMaximumHeight(QWIDGETSIZE_MAX);
}

void TKitItemsPanel::GrowOrRepaint() {
    if (FAutoGrow && !FItems.Empty()) {
        // The height is the cells' length, in either orientation. The panel
        // fixes it, so a layout honours it instead of resizing it back on
        // every pass; an unchanged height sets nothing.
        const long long want = (long long)FItems.Count() * FItemHeight;
        // For example, 3 items of 20 give 60. The long long product cannot overflow, and the
        // result is clamped to 0..QWIDGETSIZE_MAX, so a negative item height gives 0.
        const int length = int(std::clamp<long long>(want, 0, QWIDGETSIZE_MAX));
        FGrowConstrained = true;
        setFixedHeight(length);
        updateGeometry();
        update();
        return;
    }
    update();
}

QSize TKitItemsPanel::sizeHint() const {
    // An empty list or a non-positive item height gives 0. The length is then at least 16, and the
    // breadth is a fixed 100 or 50.
    const long long want = FItems.Empty() || FItemHeight <= 0 ? 0 : (long long)FItems.Count() * FItemHeight;
    const int length = int(std::min<long long>(want, QWIDGETSIZE_MAX));
    if (FOrientation == poVertical) return {100, std::max(length, 16)};
    return {std::max(length, 16), 50};
}

int TKitItemsPanel::ItemAtPoint(int x, int y) const {
    // Non-positive heights have no cells, which also keeps the divisions below from dividing by
    // zero.
    if (FItemHeight <= 0) return -1;
    const long long extent = (long long)FItems.Count() * FItemHeight;
    if (FOrientation == poVertical) {
        // Only points inside the cells' extent and the panel's breadth map to a cell. With height
        // 20 and 3 items, y 45 gives 2 and y 60 gives -1.
        if (y < 0 || y >= extent || x < 0 || x >= width()) return -1;
        return y / FItemHeight;
    }
    if (x < 0 || x >= extent || y < 0 || y >= height()) return -1;
    return x / FItemHeight;
}

TRect TKitItemsPanel::GetItemRect(int index) const {
    if (index < 0 || index >= FItems.Count()) return {};
    // Far cells of huge heights stop at the coordinate limit.
    const auto clampInt = [](long long v) { return int(std::clamp<long long>(v, INT_MIN, INT_MAX)); };
    const long long start = (long long)index * FItemHeight;
    if (FOrientation == poVertical) return {0, clampInt(start), width(), clampInt(start + FItemHeight)};
    return {clampInt(start), 0, clampInt(start + FItemHeight), height()};
}

void TKitItemsPanel::ItemClick(int index) {
    if (!OnItemClick) return;
    const TItemClickEvent handler = OnItemClick;  // it may free the panel
    handler(*this, index);
}

namespace {

// Calls a mouse event through a copy; false when the handler freed the
// panel (it waits, gone, for the calls to be over).
bool fireMouse(TKitItemsPanel& panel, const TKitItemsPanel::TMouseEvent& event, Qt::MouseButton button,
               Qt::KeyboardModifiers shift, int x, int y) {
    if (!event) return true;
    // alive is taken before the call so it can be tested after it.
    const cb::desktop::TWidgetAlive<TKitItemsPanel> alive(&panel);
    const TKitItemsPanel::TMouseEvent handler = event;
    handler(panel, button, shift, x, y);
    return bool(alive);
}

}  // namespace

void TKitItemsPanel::resizeEvent(QResizeEvent* e) {
    QWidget::resizeEvent(e);
    // A resize repaints, and under AutoGrow reapplies the fixed height.
    GrowOrRepaint();
}

void TKitItemsPanel::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    TCanvas c(&painter);
    c.Brush().SetColor(FColor);
    c.Brush().SetStyle(bsSolid);
    // Background across the whole panel, which the opaque-paint attribute relies on.
    c.FillRect({0, 0, width(), height()});
    const int count = FItems.Count();
    if (count == 0) return;
    int remainder = 0;
    if (FAutoSize) {
        // AutoSize spreads the panel's length over the cells and gives the leftover to the last
        // one. For example, 100 px over 3 items gives 33 each with remainder 1, so the last cell
        // spans 66..100.
        FItemHeight = along() / count;
        remainder = along() - count * FItemHeight;
    }

    // Draws a cell's bevel by its look, then its text inset by one space on the left and two on
    // the right. The text takes the hot-track colour when the look is not normal and HotTrack is
    // on.
    auto drawCell = [&](int index, TRect r, TLook look) {
        if (index < 0 || index >= count) return;
        switch (look) {
        case TLook::Normal:
            frame3D(c, r, clBtnHighlight, clBtnShadow);
            break;
        case TLook::Pressed:
            frame3D(c, r, clBtnShadow, clBtnHighlight);
            break;
        case TLook::Hot:
            frame3D(c, r, clWhite, clBlack);
            break;
        }
        // Reassigning the font for each cell drops a hot-track colour set by an earlier call.
        c.Font().Assign(*FFont);
        // The text's inset saturates, as cells of the extreme heights reach
        // the ends of the ints.
        r.Left = int(std::clamp<long long>((long long)r.Left + c.TextWidth(" "), INT_MIN, INT_MAX));
        r.Right = int(std::clamp<long long>((long long)r.Right - c.TextWidth("  "), INT_MIN, INT_MAX));
        if (look != TLook::Normal && FHotTrack) c.Font().SetColor(FHotTrackColor);
        unsigned flags = kTextFlags;
        if (FAlignment == taRightJustify)
            flags |= DT_RIGHT;
        else if (FAlignment == taCenter)
            flags |= DT_CENTER;
        // Text is drawn without a background, so the bevel and fill show through.
        c.SetBkMode(TRANSPARENT);
        c.DrawText(FItems[index], r, flags);
    };

    for (int i = 0; i < count; ++i) {
        TRect r = GetItemRect(i);
        if (i == count - 1) {
            if (FOrientation == poVertical)
                r.Bottom = int(std::min<long long>((long long)r.Bottom + remainder, INT_MAX));
            else
                r.Right = int(std::min<long long>((long long)r.Right + remainder, INT_MAX));
        }
        drawCell(i, r, TLook::Normal);
    }
    // The tracked cell is drawn again over the normal cells in its look; a pressed look is drawn
    // only when Clickable.
    if (FTrackedCell.IsEmpty() || FTrackedLook == TLook::Normal) return;
    if (FTrackedLook == TLook::Pressed && !FClickable) return;
    // The index is recovered from a point one pixel inside the tracked rectangle. A cell that no
    // longer exists gives -1, and drawCell skips it.
    const int index =
        FOrientation == poVertical ? ItemAtPoint(1, FTrackedCell.Top + 1) : ItemAtPoint(FTrackedCell.Left + 1, 1);
    drawCell(index, FTrackedCell, FTrackedLook);
}

void TKitItemsPanel::trackCellAt(int x, int y, TLook look) {
    // A point off every cell gives index -1, whose rectangle is empty, so nothing is tracked.
    FTrackedCell = GetItemRect(ItemAtPoint(x, y));
    FTrackedLook = look;
    update();
}

void TKitItemsPanel::mousePressEvent(QMouseEvent* e) {
    const QPoint p = e->position().toPoint();
    // Stops at once if OnMouseDown freed the panel.
    if (!fireMouse(*this, OnMouseDown, e->button(), e->modifiers(), p.x(), p.y())) return;
    if (e->button() != Qt::LeftButton) return;
    FPressed = true;
    FPressPos = p;
    // The pressed item and FPressPos feed the automatic drag test in mouseMoveEvent.
    FPressItem = ItemAtPoint(p.x(), p.y());
    trackCellAt(p.x(), p.y(), TLook::Pressed);
}

void TKitItemsPanel::mouseMoveEvent(QMouseEvent* e) {
    const QPoint p = e->position().toPoint();
    if (!fireMouse(*this, OnMouseMove, Qt::NoButton, e->modifiers(), p.x(), p.y())) return;
    // An automatic drag starts once the left button has moved the platform's drag distance from a
    // press on a cell. The press state is cleared first, so a later release finds no press and
    // fires no click.
    if (FPressed && FDragMode == dmAutomatic && FPressItem >= 0 && (e->buttons() & Qt::LeftButton) &&
        (p - FPressPos).manhattanLength() >= QApplication::startDragDistance()) {
        const int item = FPressItem;
        FPressed = false;
        FPressItem = -1;
        FTrackedCell = {};
        FTrackedLook = TLook::Normal;
        update();
        BeginDrag(item);
        return;
    }
    // While pressed, the pressed look follows the mouse onto other cells; otherwise the hot look
    // does when HotTrack is on.
    if (FPressed)
        trackCellAt(p.x(), p.y(), TLook::Pressed);
    else if (FHotTrack)
        trackCellAt(p.x(), p.y(), TLook::Hot);
}

void TKitItemsPanel::mouseReleaseEvent(QMouseEvent* e) {
    const QPoint p = e->position().toPoint();
    if (!fireMouse(*this, OnMouseUp, e->button(), e->modifiers(), p.x(), p.y())) return;
    // State is reset only if the panel survived OnMouseUp.
    FTrackedLook = TLook::Normal;
    const bool wasPressed = FPressed;
    FPressed = false;
    FPressItem = -1;
    FTrackedCell = {};
    update();
    // A click needs a press on the panel and a release over a cell, which may differ from the
    // pressed cell.
    if (wasPressed) {
        const int index = ItemAtPoint(p.x(), p.y());
        if (index != -1) ItemClick(index);
    }
}

void TKitItemsPanel::mouseDoubleClickEvent(QMouseEvent* e) {
    // A double click is a press as well (the release follows).
    const cb::desktop::TWidgetAlive<TKitItemsPanel> alive(this);  // the press's event may free the panel
    mousePressEvent(e);
    // OnDblClick is copied before the call, as it may free the panel.
    if (alive && OnDblClick) {
        const TNotifyEvent handler = OnDblClick;
        handler(*this);
    }
}

void TKitItemsPanel::leaveEvent(QEvent* e) {
    QWidget::leaveEvent(e);
    FTrackedLook = TLook::Normal;  // the tracked cell stays stored
    update();
}

void TKitItemsPanel::contextMenuEvent(QContextMenuEvent* e) {
    // A set menu pops up at the event's global position and consumes the event. The QPointer
    // becomes null if the menu is deleted.
    if (FPopupMenu) {
        FPopupMenu->popup(e->globalPos());
        e->accept();
        return;
    }
    QWidget::contextMenuEvent(e);
}

QMimeData* TKitItemsPanel::CreateDragData(int index) const {
    if (index < 0 || index >= FItems.Count()) return nullptr;
    QJsonObject o;
    // The source, index and text keys match what DecodeItemsPanelDrag checks. The plain-text copy
    // lets other targets take the caption.
    o.insert("source", objectName());
    o.insert("index", index);
    o.insert("text", QString::fromStdString(FItems[index]));
    auto* mime = new QMimeData;
    mime->setData(ItemsPanelMimeType(), QJsonDocument(o).toJson(QJsonDocument::Compact));
    mime->setText(QString::fromStdString(FItems[index]));
    return mime;
}

Qt::DropAction TKitItemsPanel::BeginDrag(int index) {
    QMimeData* mime = CreateDragData(index);
    if (!mime) return Qt::IgnoreAction;
    // The drag is parented to the panel; exec runs a nested loop, allows move or copy and proposes
    // move.
    auto* drag = new QDrag(this);
    drag->setMimeData(mime);
    return drag->exec(Qt::MoveAction | Qt::CopyAction, Qt::MoveAction);
}

// The drag handlers run through copies: they may free the panel.
void TKitItemsPanel::dragEnterEvent(QDragEnterEvent* e) {
    const QPoint p = e->position().toPoint();
    const TDragOverEvent handler = OnDragOver;
    // Without a handler, or when it answers false, the drag is refused.
    if (handler && handler(*this, e->mimeData(), p.x(), p.y()))
        e->acceptProposedAction();
    else
        e->ignore();
}

void TKitItemsPanel::dragMoveEvent(QDragMoveEvent* e) {
    const QPoint p = e->position().toPoint();
    const TDragOverEvent handler = OnDragOver;
    if (handler && handler(*this, e->mimeData(), p.x(), p.y()))
        e->acceptProposedAction();
    else
        e->ignore();
}

void TKitItemsPanel::dropEvent(QDropEvent* e) {
    const QPoint p = e->position().toPoint();
    const TDragDropEvent handler = OnDragDrop;
    if (!handler) {
        e->ignore();
        return;
    }
    // An exception from the drop handler is logged and the drop is refused, so it does not reach
    // Qt's event loop.
    try {
        handler(*this, e->mimeData(), p.x(), p.y());
        e->acceptProposedAction();
    } catch (...) {
        cb::rtl::LogCurrentException("Dropping on the items panel");
        e->ignore();
    }
}

}  // namespace cb::extras
