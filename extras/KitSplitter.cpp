/*
 * Implements a splitter bar that sizes the sibling pane beside it, by mouse drag or from code, and
 * folds or restores that pane through a button painted on the bar. Mouse press, move and release
 * feed SplitterDown, SplitterMove and SplitterUp. These find the pane with FindSizedControl and
 * SiblingAt, clamp its size between FMinSize and MaxSize, and apply it through ApplySize.
 * SetMaximized, SetMinimized and ResizeControlTo replay that same down, move and up sequence, so
 * code-driven sizing keeps the drag limits and fires OnMoved. The button is drawn into a QImage:
 * pixel by pixel for the grip style, or with style title-bar icons for the Windows style. Any
 * handler may delete the splitter, so code after a fired event checks a QPointer before touching
 * members.
 */
#include "extras/KitSplitter.h"

#include <QEnterEvent>
#include <QIcon>
#include <QLayout>
#include <QMouseEvent>
#include <QPainter>
#include <QStyle>

#include <cmath>

namespace cb::extras {

using namespace cb::gfx;

namespace {

// The product is taken in double, so it cannot overflow int, and the result is rounded; a zero
// divisor gives -1. Example: MulDiv(180, 100, 255) = round(70.59) = 71.
int MulDiv(int a, int b, int c) {
    return c == 0 ? -1 : int(std::lround(double(a) * b / c));
}

QRgb Rgb(TColor c) {
    return ToQColor(c).rgb();
}

const int kDragClickLimit = 6;  // a release this close to the press is a click

}  // namespace

// Blends the blue, green and red bytes (shifts 0, 8, 16) one at a time. Example: an active byte of
// 0 and a face byte of 255 give 0 + MulDiv(180, 255, 255) = 180. The clamp keeps each sum within
// one byte before it is shifted back.
TColor KitAutoHighlightColor() {
    const TColor active = ColorToRGB(clActiveCaption), face = ColorToRGB(clBtnFace);
    TColor out = 0;
    for (int shift : {0, 8, 16}) {
        const int a = int(active >> shift & 0xFF), f = int(face >> shift & 0xFF);
        out |= TColor(std::clamp(a + MulDiv(180, f - a, 255), 0, 255)) << shift;
    }
    return out;
}

// Mouse tracking delivers mouseMoveEvent with no button held, which the hover highlight and cursor
// changes rely on. The opaque-paint attribute matches paintEvent, which fills the whole rect.
TKitSplitter::TKitSplitter(QWidget* parent) : QWidget(parent) {
    setMouseTracking(true);
    setAttribute(Qt::WA_OpaquePaintEvent);
    SetAlign(kaLeft);
}

// Only the thickness is fixed; the length is freed so a layout can stretch the bar. kaNone falls
// into the else branch and is sized like a vertical bar.
void TKitSplitter::SetAlign(TKitAlign value) {
    FAlign = value;
    if (Horizontal()) {
        setFixedHeight(FThickness);
        setMinimumWidth(0);
        setMaximumWidth(QWIDGETSIZE_MAX);
    } else {
        setFixedWidth(FThickness);
        setMinimumHeight(0);
        setMaximumHeight(QWIDGETSIZE_MAX);
    }
    setCursor(Horizontal() ? Qt::SplitVCursor : Qt::SplitHCursor);
    update();
}

void TKitSplitter::SetMinSize(int value) {
    FMinSize = std::clamp(value, 1, kMaxSize);
}

// SetAlign is rerun so the new thickness becomes the fixed width or height.
void TKitSplitter::SetThickness(int value) {
    FThickness = std::clamp(value, 1, kMaxThickness);
    SetAlign(FAlign);
}

void TKitSplitter::SetBeveled(bool value) {
    if (FBeveled == value) return;
    FBeveled = value;
    update();
}

void TKitSplitter::SetColor(TColor value) {
    if (FColor == value) return;
    FColor = value;
    update();
}

// Repaints only for a shown grip-style button, since the properties that call this appear only in
// the grip image.
void TKitSplitter::RepaintButton() {
    if (FButtonStyle == bsNetscape && FShowButton) update();
}

// PointOnButton is called only for its side effect of setting the cursor at the current mouse
// position; its result is ignored.
void TKitSplitter::SetAllowDrag(bool value) {
    if (FAllowDrag == value) return;
    FAllowDrag = value;
    const QPoint p = mapFromGlobal(QCursor::pos());
    PointOnButton(p.x(), p.y());
}

void TKitSplitter::SetButtonStyle(TKitButtonStyle value) {
    FButtonStyle = value;
    if (FShowButton) update();
}

void TKitSplitter::SetWindowsButtons(TKitWindowsButtons value) {
    if (FWindowsButtons == value) return;
    FWindowsButtons = value & (wbMin | wbMax | wbClose);
    if (FButtonStyle == bsWindows && FShowButton) update();
}

void TKitSplitter::SetButtonWidthType(TKitButtonWidthType value) {
    if (FButtonWidthType == value) return;
    FButtonWidthType = value;
    // In percentage mode ButtonRect takes FButtonWidth percent of the bar length, so the width is
    // capped at 100.
    if (value == btwPercentage && FButtonWidth > 100) FButtonWidth = 100;
    RepaintButton();
}

void TKitSplitter::SetButtonWidth(int value) {
    value = FButtonWidthType == btwPercentage ? std::clamp(value, 0, 100) : std::max(0, value);
    if (FButtonWidth == value) return;
    FButtonWidth = value;
    RepaintButton();
}

void TKitSplitter::SetShowButton(bool value) {
    if (FShowButton == value) return;
    FShowButton = value;
    update();
}

void TKitSplitter::SetButtonColor(TColor value) {
    if (FButtonColor == value) return;
    FButtonColor = value;
    RepaintButton();
}

void TKitSplitter::SetArrowColor(TColor value) {
    if (FArrowColor == value) return;
    FArrowColor = value;
    RepaintButton();
}

void TKitSplitter::SetButtonHighlightColor(TColor value) {
    if (FButtonHighlightColor == value) return;
    FButtonHighlightColor = value;
    RepaintButton();
}

void TKitSplitter::SetAutoHighlightColor(bool value) {
    if (FAutoHighlightColor == value) return;
    FAutoHighlightColor = value;
    // Turning the option off puts back the same colour as the field's initial value.
    FButtonHighlightColor = value ? KitAutoHighlightColor() : 0xFFCFCF;
    RepaintButton();
}

void TKitSplitter::SetTextureColor1(TColor value) {
    if (FTextureColor1 == value) return;
    FTextureColor1 = value;
    RepaintButton();
}

void TKitSplitter::SetTextureColor2(TColor value) {
    if (FTextureColor2 == value) return;
    FTextureColor2 = value;
    RepaintButton();
}

// A restore size read from storage (non-negative) is kept; one is taken from the pane only when
// none was stored.
void TKitSplitter::Loaded() {
    FLoading = false;
    if (FRestoreSize < 0) TakeRestoreSize();
    update();
}

int TKitSplitter::ControlSize(const QWidget* control) const {
    return Horizontal() ? control->height() : control->width();
}

void TKitSplitter::TakeRestoreSize() {
    if (QWidget* c = FindSizedControl()) FRestoreSize = ControlSize(c);
}

// The first resize or move outside loading that finds a pane records its size, so a later restore
// has a target.
void TKitSplitter::resizeEvent(QResizeEvent*) {
    if (!FLoading && FRestoreSize < 0) TakeRestoreSize();
}

void TKitSplitter::moveEvent(QMoveEvent*) {
    if (!FLoading && FRestoreSize < 0) TakeRestoreSize();
}

// The probe is one pixel past the splitter's edge on the aligned side, at its top-left row or
// column, in parent coordinates. Example: a kaLeft splitter at x=100 probes x=99. kaNone yields
// null, which turns every sizing call into a no-op.
QWidget* TKitSplitter::FindSizedControl() const {
    QWidget* parent = parentWidget();
    if (!parent) return nullptr;
    QPoint probe = pos();
    switch (FAlign) {
    case kaTop:
        probe.ry() -= 1;
        break;
    case kaBottom:
        probe.ry() += height();
        break;
    case kaLeft:
        probe.rx() -= 1;
        break;
    case kaRight:
        probe.rx() += width();
        break;
    default:
        return nullptr;
    }
    return SiblingAt(probe);
}

// room is the parent space beyond the splitter's far side; the pane may take all of it except
// FMinSize. Example: parent 500 wide, kaLeft bar at x=200 and 10 wide, pane 200, FMinSize 30: room
// 290, max 200+290-30 = 460. The result is never below FMinSize, which keeps the clamp in
// SplitterMove valid.
int TKitSplitter::MaxSize(QWidget* control) const {
    const QWidget* parent = parentWidget();
    int room = 0;
    switch (FAlign) {
    case kaLeft:
        room = parent->width() - (x() + width());
        break;
    case kaRight:
        room = x();
        break;
    case kaTop:
        room = parent->height() - (y() + height());
        break;
    case kaBottom:
        room = y();
        break;
    default:
        break;
    }
    return std::max(FMinSize, ControlSize(control) + room - FMinSize);
}

// For a pane in the parent's layout, the fixed size is set and the layout is activated at once, so
// the next ControlSize during the same drag reads the new size.
void TKitSplitter::ApplySize(QWidget* control, int size) {
    QLayout* layout = parentWidget()->layout();
    if (layout && layout->indexOf(control) >= 0) {
        if (Horizontal())
            control->setFixedHeight(size);
        else
            control->setFixedWidth(size);
        layout->activate();
    } else {
        // Without a layout the splitter moves beside the pane and the widget
        // on its other side keeps touching it.
        QWidget* other = SiblingAt(OppositeProbe());
        // The other-side sibling is looked up before any geometry changes, while the probe still
        // lands on it.
        QRect g = control->geometry();
        switch (FAlign) {
        case kaLeft:
            g.setWidth(size);
            move(g.right() + 1, y());
            break;
        case kaRight:
            // A right or bottom pane keeps its far edge and moves its near edge. Example: right
            // 299 and size 100 give left 200, and the bar moves to 200 minus its width.
            g.setLeft(g.right() + 1 - size);
            move(g.left() - width(), y());
            break;
        case kaTop:
            g.setHeight(size);
            move(x(), g.bottom() + 1);
            break;
        case kaBottom:
            g.setTop(g.bottom() + 1 - size);
            move(x(), g.top() - height());
            break;
        default:
            break;
        }
        control->setGeometry(g);
        // The opposite widget is stretched or shrunk so its near edge stays flush with the bar's
        // new position.
        if (other && other != control) {
            QRect o = other->geometry();
            switch (FAlign) {
            case kaLeft:
                o.setLeft(x() + width());
                break;
            case kaRight:
                o.setRight(x() - 1);
                break;
            case kaTop:
                o.setTop(y() + height());
                break;
            case kaBottom:
                o.setBottom(y() - 1);
                break;
            default:
                break;
            }
            other->setGeometry(o);
        }
    }
}

// Mirrors the FindSizedControl probe on the side away from the pane; kaNone gives (-1,-1).
QPoint TKitSplitter::OppositeProbe() const {
    switch (FAlign) {
    case kaTop:
        return pos() + QPoint(0, height());
    case kaBottom:
        return pos() - QPoint(0, 1);
    case kaLeft:
        return pos() + QPoint(width(), 0);
    case kaRight:
        return pos() - QPoint(1, 0);
    default:
        return {-1, -1};
    }
}

// Children are checked in list order and the first match wins. A zero-width or zero-height rect is
// grown one pixel left or up so a fully collapsed pane can still be hit. Example: QRect(100,y,0,h)
// becomes x 99..99, which holds a kaLeft probe at x=99.
QWidget* TKitSplitter::SiblingAt(QPoint probe) const {
    QWidget* parent = parentWidget();
    if (!parent) return nullptr;
    for (QObject* o : parent->children()) {
        auto* w = qobject_cast<QWidget*>(o);
        if (!w || w == this || w->isWindow() || !w->isVisibleTo(parent) || !w->isEnabled()) continue;
        QRect r = w->geometry();
        if (r.width() == 0) r.setLeft(r.left() - 1);
        if (r.height() == 0) r.setTop(r.top() - 1);
        if (r.contains(probe)) return w;
    }
    return nullptr;
}

// Snapshots the pane, press point, starting size and maximum. Later moves measure from these, so
// the size follows the total offset from the press, not each step.
void TKitSplitter::SplitterDown(QPoint pos) {
    FDragControl = FindSizedControl();
    FDragging = FDragControl != nullptr;
    if (!FDragging) return;
    FDownPos = pos;
    FDownSize = ControlSize(FDragControl);
    FDragMax = MaxSize(FDragControl);
}

// Moving toward the pane shrinks it: for kaRight, a move 40 px left turns FDownSize 150 into 190.
// ApplySize runs only when the clamped size differs from the current one.
void TKitSplitter::SplitterMove(QPoint pos) {
    if (!FDragging || !FDragControl) return;
    const QPoint d = pos - FDownPos;
    int size = FDownSize;
    switch (FAlign) {
    case kaLeft:
        size += d.x();
        break;
    case kaRight:
        size -= d.x();
        break;
    case kaTop:
        size += d.y();
        break;
    case kaBottom:
        size -= d.y();
        break;
    default:
        break;
    }
    size = std::clamp(size, FMinSize, FDragMax);
    if (size != ControlSize(FDragControl)) ApplySize(FDragControl, size);
}

// Drag state is cleared before OnMoved, so a handler that starts new sizing finds no drag in
// progress; OnMoved fires even when the size did not change.
void TKitSplitter::SplitterUp(QPoint pos) {
    if (!FDragging) return;
    SplitterMove(pos);
    FDragging = false;
    FDragControl = nullptr;
    Fire(OnMoved);
}

// Converts the wanted size into a bar position and replays a drag from the bar's own coordinate.
// Example, kaLeft: pane x=0 and 200 wide, bar at x=200, newSize 120: target 120, delta -80, size
// 120. Example, kaRight: pane x=300 and 200 wide, bar 10 wide at 290, newSize 150: target 340,
// delta +50, size 150.
void TKitSplitter::ResizeControlTo(int newSize) {
    QWidget* c = FindSizedControl();
    if (!c) return;
    // Positions in the parent's coordinates, as a drag of the bar; a size
    // past what a coordinate holds drags as far as one goes.
    const QPoint own = pos();
    const auto at = [](long long v) { return int(std::clamp<long long>(v, -QWIDGETSIZE_MAX, QWIDGETSIZE_MAX)); };
    QPoint target;
    switch (FAlign) {
    case kaTop:
        target = {0, at((long long)c->y() + newSize)};
        break;
    case kaBottom:
        target = {0, at((long long)c->y() + c->height() - height() - newSize)};
        break;
    case kaLeft:
        target = {at((long long)c->x() + newSize), 0};
        break;
    case kaRight:
        target = {at((long long)c->x() + c->width() - width() - newSize), 0};
        break;
    default:
        return;
    }
    const QPoint start = Horizontal() ? QPoint(0, own.y()) : QPoint(own.x(), 0);
    SplitterDown(start);
    SplitterMove(target);
    const QPointer<TKitSplitter> alive(this);  // OnMoved may free the splitter
    SplitterUp(target);
    if (alive) update();
}

// OnRestore fires only if the pane was folded; the current size becomes the restore size either
// way.
void TKitSplitter::ControlSizedByOwner() {
    QWidget* c = FindSizedControl();
    if (!c) return;
    const bool wasFolded = FMaximized || FMinimized;
    FMaximized = false;
    FMinimized = false;
    FRestoreSize = ControlSize(c);
    const QPointer<TKitSplitter> alive(this);  // OnRestore may free the splitter
    if (wasFolded) Fire(OnRestore);
    if (alive) update();
}

// While loading only the flag is stored. Restoring sizes the pane back to FRestoreSize; a value
// still at -1 clamps to FMinSize. Folding keeps the restore size taken by an earlier minimize,
// otherwise it records the current one. ±3000 goes past the limits and is clamped. Grip style
// always shrinks the pane to FMinSize. Windows style shrinks top and right panes and grows left
// and bottom ones to MaxSize. The flag is set and OnMaximize fired only if the splitter survived.
void TKitSplitter::SetMaximized(bool value) {
    if (FMaximized == value) return;
    if (FLoading) {
        FMaximized = value;
        return;
    }
    if (!FindSizedControl()) return;
    const QPointer<TKitSplitter> alive(this);  // OnMoved may free the splitter
    if (!value) {
        ResizeControlTo(FRestoreSize);
        if (!alive) return;
        FMaximized = false;
        Fire(OnRestore);
        return;
    }
    if (FAlign == kaNone) return;
    if (FMinimized)
        FMinimized = false;
    else
        TakeRestoreSize();
    if (FButtonStyle == bsNetscape)
        ResizeControlTo(-3000);
    else
        ResizeControlTo(FAlign == kaTop || FAlign == kaRight ? -3000 : 3000);
    if (!alive) return;
    FMaximized = true;
    Fire(OnMaximize);
}

// The mirror of SetMaximized with the opposite directions: top and right panes grow to MaxSize,
// left and bottom ones shrink to FMinSize. Here the flag is set before the resize.
void TKitSplitter::SetMinimized(bool value) {
    if (FMinimized == value) return;
    if (FLoading) {
        FMinimized = value;
        return;
    }
    if (!FindSizedControl()) return;
    const QPointer<TKitSplitter> alive(this);  // OnMoved may free the splitter
    if (!value) {
        FMinimized = false;
        ResizeControlTo(FRestoreSize);
        if (alive) Fire(OnRestore);
        return;
    }
    if (FAlign == kaNone) return;
    if (FMaximized)
        FMaximized = false;
    else
        TakeRestoreSize();
    FMinimized = true;
    ResizeControlTo(FAlign == kaTop || FAlign == kaRight ? 3000 : -3000);
    if (alive) Fire(OnMinimize);
}

QRect TKitSplitter::ButtonRect() const {
    if (!FShowButton) return {};
    const int right = width(), bottom = height();
    int l = 0, t = 0, r = 0, b = 0;
    // Windows style: n buttons, each a square as wide as the bar is thick, sharing one pixel.
    // Example: a horizontal bar 400x10 with 3 buttons gives l=373 and r=400, then the 1-px inset
    // gives l=374, t=1, r=399, b=9.
    if (FButtonStyle == bsWindows) {
        int n = 0;
        for (unsigned k : {wbMin, wbMax, wbClose}) n += (FWindowsButtons & k) ? 1 : 0;
        const int th = Horizontal() ? bottom : right;
        if (n * th < 1) return {};
        if (Horizontal())
            l = right - n * th + n, t = 0, r = right, b = bottom;
        else
            l = 0, t = 0, r = right, b = n * th - n;
        l += 1, t += 1, r -= 1, b -= 1;
    } else {
        // Grip style: the button is centred along the bar, and its length is FButtonWidth pixels
        // or percent. Example: a vertical bar 300 high and 10 wide at 100 px gives t=100 and
        // b=200.
        const int len = Horizontal() ? right : bottom;
        const int bl = FButtonWidthType == btwPercentage ? MulDiv(len, FButtonWidth, 100) : FButtonWidth;
        if (bl <= 0) return {};
        const int start = (len - bl) / 2;
        if (Horizontal())
            l = start, t = 1, r = start + bl, b = bottom - 1;
        else
            l = 1, t = start, r = right - 1, b = start + bl;
    }
    // r and b are exclusive up to here and are held one pixel inside the bar. Bevelling takes 3 px
    // off each side across the thickness; a rect that ends up empty means no button.
    l = std::max(l, 1), t = std::max(t, 1), r = std::min(r, right - 1), b = std::min(b, bottom - 1);
    if (FBeveled) {
        if (Horizontal())
            t += 3, b -= 3;
        else
            l += 3, r -= 3;
    }
    if (r <= l || b <= t) return {};
    return QRect(QPoint(l, t), QPoint(r - 1, b - 1));
}

TKitWindowsButton TKitSplitter::CaptionButtonAt(int x, int y) const {
    const QRect br = ButtonRect();
    if (br.isEmpty()) return wbMin;
    const int s = Horizontal() ? br.height() : br.width();
    // Squares run min, max, close along a horizontal bar and close, max, min down a vertical one,
    // matching ButtonImage; disabled buttons take no square.
    const TKitWindowsButton order[3] = {Horizontal() ? wbMin : wbClose, wbMax, Horizontal() ? wbClose : wbMin};
    int i = 0;
    for (TKitWindowsButton k : order) {
        if (!(FWindowsButtons & k)) continue;
        const QRect sq =
            Horizontal() ? QRect(br.left() + i * s, br.top(), s, s) : QRect(br.left(), br.top() + i * s, s, s);
        if (sq.contains(x, y)) return k;
        ++i;
    }
    return wbMin;
}

// along tests only the coordinate along the bar, one pixel past the far end, so the button cursor
// shows across the bar's whole thickness over the button span. With dragging off, the button
// cursor shows everywhere. The result is a strict hit on the rect.
bool TKitSplitter::PointOnButton(int x, int y) {
    const QRect br = ButtonRect();
    const bool on = !br.isEmpty() && br.contains(x, y);
    const bool along =
        !br.isEmpty() && (Horizontal() ? x >= br.left() && x <= br.right() + 1 : y >= br.top() && y <= br.bottom() + 1);
    if (!FAllowDrag || along)
        setCursor(FButtonCursor);
    else
        setCursor(Horizontal() ? Qt::SplitVCursor : Qt::SplitHCursor);
    return on;
}

// Even sizes round down to odd n; the base is 2n-1 wide and each row loses a pixel at both ends.
// Example: n=3 gives rows 5, 3, 1. The direction follows the alignment and flips when maximized. A
// positive offset places the base that far from the near end; otherwise it ends |offset| from the
// far end. Pixels outside the image are skipped.
int TKitSplitter::PaintArrow(QImage& image, const QRect& rect, int offset, int arrowSize, TColor color) const {
    int n = arrowSize % 2 == 0 ? arrowSize - 1 : arrowSize;
    n = std::max(n, 1);
    const int base = 2 * n - 1;
    enum {
        Up,
        Down,
        Left,
        Right
    } dir = Down;
    switch (FAlign) {
    case kaTop:
        dir = FMaximized ? Down : Up;
        break;
    case kaBottom:
        dir = FMaximized ? Up : Down;
        break;
    case kaLeft:
        dir = FMaximized ? Right : Left;
        break;
    case kaRight:
        dir = FMaximized ? Left : Right;
        break;
    default:
        dir = FMaximized ? Up : Down;
        break;
    }
    const bool acrossY = dir == Up || dir == Down;  // rows run along x
    const int thick = acrossY ? rect.height() : rect.width();
    const int nearAcross = acrossY ? rect.top() : rect.left();
    const int nearAlong = acrossY ? rect.left() : rect.top();
    const int farAlong = acrossY ? rect.right() + 1 : rect.bottom() + 1;
    const int acrossStart = nearAcross + (thick - n) / 2;
    const int alongStart = offset > 0 ? nearAlong + offset : farAlong + offset - base;
    const QRgb c = Rgb(color);
    for (int i = 0; i < n; ++i) {  // i: row counted from the base
        const int row = (dir == Up || dir == Left) ? acrossStart + n - 1 - i : acrossStart + i;
        for (int k = i; k < base - i; ++k) {
            const int x = acrossY ? alongStart + k : row, y = acrossY ? row : alongStart + k;
            if (image.rect().contains(x, y)) image.setPixel(x, y, c);
        }
    }
    return base;
}

QImage TKitSplitter::ButtonImage(bool highlight) const {
    const QRect br = ButtonRect();
    QImage img(br.size(), QImage::Format_RGB32);
    if (br.isEmpty()) return img;
    const int w = img.width(), h = img.height();
    // Windows style: each enabled square gets face colour, a grey frame and a title-bar icon; min
    // and max show the normal icon while their state is on.
    if (FButtonStyle == bsWindows) {
        img.fill(Rgb(FColor));
        QPainter p(&img);
        const int s = Horizontal() ? h : w;
        const TKitWindowsButton order[3] = {Horizontal() ? wbMin : wbClose, wbMax, Horizontal() ? wbClose : wbMin};
        int i = 0;
        for (TKitWindowsButton k : order) {
            if (!(FWindowsButtons & k)) continue;
            const QRect sq = Horizontal() ? QRect(i * s, 0, s, s) : QRect(0, i * s, s, s);
            QStyle::StandardPixmap icon = QStyle::SP_TitleBarCloseButton;
            if (k == wbMin) icon = FMinimized ? QStyle::SP_TitleBarNormalButton : QStyle::SP_TitleBarMinButton;
            if (k == wbMax) icon = FMaximized ? QStyle::SP_TitleBarNormalButton : QStyle::SP_TitleBarMaxButton;
            p.fillRect(sq, ToQColor(clBtnFace));
            p.setPen(QColor(0x80, 0x80, 0x80));
            p.drawRect(sq.adjusted(0, 0, -1, -1));
            style()->standardIcon(icon).paint(&p, sq.adjusted(1, 1, -1, -1));
            ++i;
        }
        return img;
    }
    const QRgb fill = Rgb(highlight ? FButtonHighlightColor : FButtonColor);
    // Grip style: a grey outer frame, a white line along the inner top and left, then the fill.
    img.fill(QColor(0x80, 0x80, 0x80).rgb());
    for (int y = 1; y < h - 1; ++y)
        for (int x = 1; x < w - 1; ++x) img.setPixel(x, y, (x == 1 || y == 1) ? qRgb(255, 255, 255) : fill);
    // Images under 4 px in either direction keep only the frame and fill.
    if (w < 4 || h < 4) return img;
    const QRect inner(2, 2, w - 3, h - 3);  // the fill
    const int thick = Horizontal() ? inner.height() : inner.width();
    const QRect arrows = Horizontal() ? inner.adjusted(4, 0, -4, 0) : inner.adjusted(0, 4, 0, -4);
    if (arrows.isEmpty()) return img;
    const int base = PaintArrow(img, arrows, 1, thick, FArrowColor);
    PaintArrow(img, arrows, -1, thick, FArrowColor);
    // The texture stays clear of both arrows plus a 4-px gap. In each 3x3 cell it puts colour 1 at
    // (1,1) and colour 2 at (2,2).
    const int free = base + 4;
    const QRect tex = Horizontal() ? arrows.adjusted(free, 0, -free, 0) : arrows.adjusted(0, free, 0, -free);
    if (tex.width() > 2 && tex.height() > 2) {
        const QRgb t1 = Rgb(FTextureColor1), t2 = Rgb(FTextureColor2);
        for (int y = tex.top(); y <= tex.bottom(); ++y)
            for (int x = tex.left(); x <= tex.right(); ++x) {
                const int cx = (x - tex.left()) % 3, cy = (y - tex.top()) % 3;
                img.setPixel(x, y, cx == 1 && cy == 1 ? t1 : cx == 2 && cy == 2 ? t2 : fill);
            }
    }
    return img;
}

// Only the grip style tracks the highlight; only the button area is repainted.
void TKitSplitter::PaintButton(bool highlight) {
    if (FButtonStyle == bsNetscape) FHighlighted = highlight;
    update(ButtonRect());
}

void TKitSplitter::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.fillRect(rect(), ToQColor(FColor));
    if (!FShowButton || !isEnabled() || !parentWidget()) return;
    // Recomputed on each paint, so changes to the system colours show without a property change.
    if (FAutoHighlightColor) FButtonHighlightColor = KitAutoHighlightColor();
    const QRect br = ButtonRect();
    if (br.isEmpty()) return;
    p.drawImage(br.topLeft(), ButtonImage(FHighlighted));
}

void TKitSplitter::mouseMoveEvent(QMouseEvent* e) {
    if (!FAllowDrag) {
        QWidget::mouseMoveEvent(e);
        return;
    }
    // Drag points are taken in parent coordinates from the global position, because without a
    // layout ApplySize moves the bar itself and its local coordinates would shift under the drag.
    if (FDragging) SplitterMove(parentWidget()->mapFromGlobal(e->globalPosition().toPoint()));
    const QPoint p = e->position().toPoint();
    const bool on = PointOnButton(p.x(), p.y());
    if (FButtonStyle == bsNetscape && on && !FHighlighted)
        PaintButton(true);
    else if ((!on || FButtonStyle == bsWindows) && FHighlighted)
        PaintButton(false);
}

void TKitSplitter::enterEvent(QEnterEvent* e) {
    const QPoint p = e->position().toPoint();
    const bool on = PointOnButton(p.x(), p.y());
    // Unlike mouseMoveEvent, the highlight here also needs dragging allowed.
    if (FAllowDrag && FButtonStyle == bsNetscape && on && !FHighlighted)
        PaintButton(true);
    else if ((!on || FButtonStyle == bsWindows) && FHighlighted)
        PaintButton(false);
}

void TKitSplitter::leaveEvent(QEvent*) {
    if (FButtonStyle == bsNetscape && FHighlighted) PaintButton(false);
    // A release after leaving the bar is handled as the end of a drag, not as a click.
    FPressedOnButton = false;
}

void TKitSplitter::mousePressEvent(QMouseEvent* e) {
    if (e->button() != Qt::LeftButton) {
        QWidget::mousePressEvent(e);
        return;
    }
    const QPoint p = e->position().toPoint();
    if (isEnabled()) {
        FPressedOnButton = PointOnButton(p.x(), p.y());
        if (FPressedOnButton) FPressPoint = e->globalPosition().toPoint();
    }
    // A drag starts even on the button, so pressing there and dragging still sizes the pane.
    if (FAllowDrag && parentWidget()) SplitterDown(parentWidget()->mapFromGlobal(e->globalPosition().toPoint()));
}

void TKitSplitter::mouseReleaseEvent(QMouseEvent* e) {
    if (e->button() != Qt::LeftButton) {
        QWidget::mouseReleaseEvent(e);
        return;
    }
    const QPoint p = e->position().toPoint();
    const QPoint global = e->globalPosition().toPoint();
    const QPointer<TKitSplitter> alive(this);  // each event may free the splitter
    const bool wasPressedOnButton = FPressedOnButton;
    FPressedOnButton = false;
    if (wasPressedOnButton) {
        // Movement is measured across the bar, in the drag direction; under kDragClickLimit px on
        // the button counts as a click. The drag is then dropped without SplitterUp, so OnMoved
        // does not fire.
        const int moved =
            Horizontal() ? std::abs(global.y() - FPressPoint.y()) : std::abs(global.x() - FPressPoint.x());
        if (PointOnButton(p.x(), p.y()) && moved < kDragClickLimit) {
            // A click on the button: the sizing it started is undone.
            if (FDragging && FDragControl && ControlSize(FDragControl) != FDownSize) ApplySize(FDragControl, FDownSize);
            FDragging = false;
            FDragControl = nullptr;
            if (FButtonStyle == bsWindows) {
                switch (CaptionButtonAt(p.x(), p.y())) {
                case wbMin:
                    SetMinimized(!FMinimized);
                    break;
                case wbMax:
                    SetMaximized(!FMaximized);
                    break;
                case wbClose:
                    Fire(OnClose);
                    break;
                }
            } else {
                SetMaximized(!FMaximized);
            }
            if (alive) update();
            return;
        }
    }
    const bool dragged = FDragging;
    if (FAllowDrag && parentWidget()) SplitterUp(parentWidget()->mapFromGlobal(global));
    // Stops if the splitter was freed, or if a press on the button never started a drag.
    if (!alive || (wasPressedOnButton && !dragged)) return;
    if (!FAllowDrag) return;
    QWidget* c = FindSizedControl();
    if (!c || FAlign == kaNone) return;
    const bool wasMax = FMaximized;
    // A drag that ends at or under FMinSize is treated as maximizing: the pane snaps to FMinSize
    // and OnMaximize fires on the change. Otherwise the size becomes the restore size, and
    // OnRestore fires if the pane was maximized. FMinimized is left as it was.
    FMaximized = FMinSize >= ControlSize(c);
    if (FMaximized) {
        ResizeControlTo(FMinSize);  // its OnMoved may free the splitter
        if (!alive) return;
        if (!wasMax) Fire(OnMaximize);
    } else {
        FRestoreSize = ControlSize(c);
        if (wasMax) Fire(OnRestore);
    }
    if (alive) update();
}

}  // namespace cb::extras
