/*
 * Draws a bar of flat tool buttons, each a TPlotNavButton owned by a TCustomPlotNavigator, and
 * turns their clicks into calls of BtnClick and OnButtonClicked. A click, a Space key or each tick
 * of a held button's repeat timer reaches BtnClick through ButtonClicked, which runs it under a
 * TCallDepth. A press only moves the focus marker and starts the repeat timer. The navigator lays
 * the buttons out on every resize and listens to a chart panel held in a QPointer. After any step
 * that can call out, the code checks Gone(), because a handler may free the navigator and, with
 * it, its buttons.
 */
#include "chartexport/navigator/PlotNavigator.h"

#include "chart/core/PlotTexts.h"
#include "chart/panel/CustomPlotPanel.h"
#include "platform/rtl/Event.h"

#include <QKeyEvent>
#include <QPainter>
#include <QPolygonF>
#include <QTimer>

#include <algorithm>

namespace cb::chartexport {

namespace {
// Indexed in TPlotNavigateBtn order; InitHints falls back to these texts wherever FHints has no
// non-empty line at that index.
constexpr cb::chart::TPlotText kHintTexts[kPlotNavButtonCount] = {
    cb::chart::TPlotText::txtFirst, cb::chart::TPlotText::txtPrior,  cb::chart::TPlotText::txtNext,
    cb::chart::TPlotText::txtLast,  cb::chart::TPlotText::txtInsert, cb::chart::TPlotText::txtDelete,
    cb::chart::TPlotText::txtEdit,  cb::chart::TPlotText::txtPost,   cb::chart::TPlotText::txtCancel};

// The button's picture, drawn in the palette's text colour (greyed when
// disabled).
void DrawGlyph(QPainter& p, TPlotNavigateBtn kind, const QRectF& r, const QColor& c) {
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QPen(c, 1.6));
    p.setBrush(c);
    const QPointF m = r.center();
    // Each glyph spans half the shorter side; a 20x18 button gives s = 4.5, so a triangle is 9
    // pixels tall.
    const double s = std::min(r.width(), r.height()) / 4;
    // The tip lies at x + d/2 and the base at x - d/2, so left = true points the tip left.
    auto triangle = [&](double x, bool left) {
        const double d = left ? -s : s;
        p.drawPolygon(
            QPolygonF({QPointF(x - d / 2, m.y() - s), QPointF(x + d / 2, m.y()), QPointF(x - d / 2, m.y() + s)}));
    };
    switch (kind) {
    case nbFirst:
        p.drawLine(QPointF(m.x() - s, m.y() - s), QPointF(m.x() - s, m.y() + s));
        triangle(m.x() + s / 3, true);
        break;
    case nbPrior:
        triangle(m.x(), true);
        break;
    case nbNext:
        triangle(m.x(), false);
        break;
    case nbLast:
        triangle(m.x() - s / 3, false);
        p.drawLine(QPointF(m.x() + s, m.y() - s), QPointF(m.x() + s, m.y() + s));
        break;
    case nbInsert:
        p.drawLine(QPointF(m.x() - s, m.y()), QPointF(m.x() + s, m.y()));
        p.drawLine(QPointF(m.x(), m.y() - s), QPointF(m.x(), m.y() + s));
        break;
    case nbDelete:
        p.drawLine(QPointF(m.x() - s, m.y()), QPointF(m.x() + s, m.y()));
        break;
    case nbEdit:
        p.drawLine(QPointF(m.x() - s, m.y() + s), QPointF(m.x() + s, m.y() - s));
        break;
    case nbPost:
        p.drawPolyline(QPolygonF(
            {QPointF(m.x() - s, m.y()), QPointF(m.x() - s / 3, m.y() + s * 0.7), QPointF(m.x() + s, m.y() - s)}));
        break;
    case nbCancel:
        p.drawLine(QPointF(m.x() - s, m.y() - s), QPointF(m.x() + s, m.y() + s));
        p.drawLine(QPointF(m.x() - s, m.y() + s), QPointF(m.x() + s, m.y() - s));
        break;
    }
}
}  // namespace

// --- button ---

TPlotNavButton::TPlotNavButton(TCustomPlotNavigator* navigator, TPlotNavigateBtn index)
    : QToolButton(navigator), FNavigator(navigator), FIndex(index) {
    setAutoRaise(true);
    // The navigator holds keyboard focus, not the buttons; FFocusedButton says which button draws
    // the focus ring.
    setFocusPolicy(Qt::NoFocus);
    // The navigator is the connection's context, so the connection goes away with it.
    connect(this, &QToolButton::clicked, navigator, [this] { FNavigator->ButtonClicked(FIndex); });
}

// An event of a button is a call into its navigator: a handler that frees
// the navigator (and so the button) meanwhile leaves both waiting, gone.
bool TPlotNavButton::event(QEvent* e) {
    // Only events that Counts accepts run under a TCallDepth; if the navigator was freed during
    // the handler, the event is accepted and reported as taken so it goes no further.
    if (!cb::desktop::TFreeableWidget::Counts(e)) return QToolButton::event(e);
    const cb::rtl::TCallDepth call;
    const bool taken = QToolButton::event(e) || FNavigator->Gone();
    if (FNavigator->Gone()) e->accept();
    return taken;
}

void TPlotNavButton::paintEvent(QPaintEvent* e) {
    QToolButton::paintEvent(e);
    QPainter p(this);
    // The glyph takes the button text colour of the enabled or disabled group, so disabled buttons
    // look greyed without a separate picture.
    const QColor c = palette().color(isEnabled() ? QPalette::Active : QPalette::Disabled, QPalette::ButtonText);
    QRectF r = rect();
    // Shifts the glyph one pixel while the button is down, matching how a pressed button looks.
    if (isDown()) r.translate(1, 1);
    DrawGlyph(p, FIndex, r, c);
    if (FNavigator->hasFocus() && FNavigator->FocusedButton() == FIndex) {
        // A dotted ring 3 pixels inside the edges, however the focus came
        // (a style may draw its focus frame only after a key).
        p.setRenderHint(QPainter::Antialiasing, false);
        p.setBrush(Qt::NoBrush);
        // A cosmetic pen, one device pixel wide at any scale.
        QPen dots(c, 0);
        dots.setDashPattern({1, 1});  // every other pixel
        p.setPen(dots);
        // Shifted with the glyph while the button is down.
        p.drawRect(rect().adjusted(3, 3, -4, -4).translated(isDown() ? 1 : 0, isDown() ? 1 : 0));
    }
}

void TPlotNavButton::mousePressEvent(QMouseEvent* e) {
    QToolButton::mousePressEvent(e);
    // The base handler can call out, so the navigator is checked before anything else uses it.
    if (FNavigator->Gone()) return;
    FNavigator->ButtonPressed(FIndex);
    // Any press moves the focus marker, but only a left press on an enabled button repeats.
    if (e->button() != Qt::LeftButton || !isEnabled()) return;
    // The timer is created at the first press and owned by the button through Qt's parent.
    if (!FRepeatTimer) {
        FRepeatTimer = new QTimer(this);
        connect(FRepeatTimer, &QTimer::timeout, this, [this] { Tick(); });
    }
    // The first repeat comes after 400 ms; Tick then drops the interval to 100 ms, so a 650 ms
    // hold ticks at 400, 500 and 600 ms.
    FRepeatTimer->start(400);
}

void TPlotNavButton::mouseReleaseEvent(QMouseEvent* e) {
    // Stopped before the base handler, which emits clicked and so can free the navigator.
    if (FRepeatTimer) FRepeatTimer->stop();
    QToolButton::mouseReleaseEvent(e);
}

void TPlotNavButton::Tick() {
    FRepeatTimer->setInterval(100);
    // A button dragged off or released stops repeating, and so does one disabled by the previous
    // click (for example at the last record).
    if (!isDown() || !isEnabled() || FNavigator->Gone()) {
        FRepeatTimer->stop();
        return;
    }
    try {
        FNavigator->ButtonClicked(FIndex);
    } catch (...) {
        FRepeatTimer->stop();  // an error never repeats; it stays unhandled
        throw;
    }
    // A navigator freed by the click repeats no more.
    if (FNavigator->Gone()) FRepeatTimer->stop();
}

// --- navigator ---

TCustomPlotNavigator::TCustomPlotNavigator(QWidget* parent) : QWidget(parent), TFreeableWidget(this) {
    // StrongFocus lets both Tab and a click focus the bar; ButtonPressed relies on the TabFocus
    // bit.
    setFocusPolicy(Qt::StrongFocus);
    for (int i = 0; i < kPlotNavButtonCount; ++i) {
        auto* b = new TPlotNavButton(this, TPlotNavigateBtn(i));
        b->setGeometry(i * MinBtnSize().width(), 0, MinBtnSize().width(), MinBtnSize().height());
        b->setEnabled(false);
        FButtons[std::size_t(i)] = b;
    }
    // Only the four move buttons show by default.
    for (TPlotNavigateBtn b : {nbInsert, nbDelete, nbEdit, nbPost, nbCancel}) FButtons[b]->setVisible(false);
    InitHints();
    // With four visible buttons and no alignment, AdjustButtons(241, 25) sets FButtonWidth to 60
    // and takes a width of 240.
    resize(241, 25);
    AdjustButtons(241, 25);
}

TCustomPlotNavigator::~TCustomPlotNavigator() {
    // Leaves the panel's listener list and drops the destroyed connection, so the panel never
    // calls a freed listener.
    SetPanel(nullptr);
}

bool TCustomPlotNavigator::event(QEvent* e) {
    return TakeEvent(e, [&] { return QWidget::event(e); });
}

// Detaches just as SetPanel(nullptr) does, but without calling EnableButtons.
void TCustomPlotNavigator::TakenAway() {
    if (!FPanel) return;
    FPanel->RemoveListener(this);
    disconnect(FPanelGone);
    FPanel = nullptr;
}

void TCustomPlotNavigator::SetHints(const std::vector<std::string>& hints) {
    FHints = hints;
    InitHints();
}

void TCustomPlotNavigator::InitHints() {
    for (int i = 0; i < kPlotNavButtonCount; ++i) {
        std::string hint = cb::chart::PlotText(kHintTexts[i]);
        // Lines past the ninth are ignored; an empty line keeps the default hint.
        if (std::size_t(i) < FHints.size() && !FHints[std::size_t(i)].empty()) hint = FHints[std::size_t(i)];
        FButtons[std::size_t(i)]->setToolTip(QString::fromStdString(hint));
    }
}

void TCustomPlotNavigator::SetAligned(bool on) {
    FAligned = on;
    // Relays the buttons at the current size; the size AdjustButtons returns is not applied here.
    AdjustButtons(width(), height());
}

void TCustomPlotNavigator::SetPanel(cb::chart::TCustomPlotPanel* panel) {
    // Re-setting the same panel would otherwise add this listener a second time.
    if (FPanel == panel) return;
    if (FPanel) {
        FPanel->RemoveListener(this);
        disconnect(FPanelGone);
    }
    FPanel = panel;
    if (panel) {
        panel->Listeners().Add(this);
        // A panel that goes away leaves the navigator without one.
        FPanelGone = connect(panel, &QObject::destroyed, this, [this] {
            FPanel = nullptr;
            EnableButtons();
        });
    }
    EnableButtons();
}

void TCustomPlotNavigator::HandleEvent(cb::chart::TPlotEvent& event) {
    if (dynamic_cast<cb::chart::TPlotPanelGoing*>(&event))
        SetPanel(nullptr);
    else
        HandleChartEvent(event);
}

void TCustomPlotNavigator::BtnClick(TPlotNavigateBtn index) {
    // A descendant has already acted, so EnableButtons sees its result; since EnableButtons may
    // free the bar, Gone() is checked before the call out.
    EnableButtons();
    if (Gone()) return;
    cb::rtl::CallOut(OnButtonClicked, index);
}

void TCustomPlotNavigator::ButtonClicked(TPlotNavigateBtn index) {
    if (Gone()) return;
    const cb::rtl::TCallDepth call;
    BtnClick(index);
}

void TCustomPlotNavigator::ButtonPressed(TPlotNavigateBtn index) {
    const TPlotNavigateBtn old = FFocusedButton;
    FFocusedButton = index;
    // Taking focus triggers focusInEvent, which repaints the newly marked button; otherwise the
    // old and new buttons are repainted directly.
    if (!hasFocus() && focusPolicy() & Qt::TabFocus && isEnabled()) {
        setFocus(Qt::MouseFocusReason);
    } else if (old != index) {
        FButtons[old]->update();
        FButtons[index]->update();
    }
}

int TCustomPlotNavigator::VisibleButtons() const {
    int n = 0;
    for (auto* b : FButtons) n += b->isVisibleTo(this) ? 1 : 0;
    // Never below 1, so AdjustButtons never divides by zero and the size hints never shrink to
    // nothing.
    return std::max(n, 1);
}

QSize TCustomPlotNavigator::sizeHint() const {
    // Nine visible buttons need only 180 pixels, so the hint stays at 241.
    return {std::max(241, VisibleButtons() * MinBtnSize().width()), 25};
}

QSize TCustomPlotNavigator::minimumSizeHint() const {
    return {VisibleButtons() * MinBtnSize().width(), MinBtnSize().height()};
}

QSize TCustomPlotNavigator::AdjustButtons(int width, int height) {
    const int n = VisibleButtons();
    // Never narrower than whole minimum buttons, and never lower than their height.
    int w = std::max(width, n * MinBtnSize().width());
    const int h = std::max(height, MinBtnSize().height());
    FButtonWidth = w / n;
    if (!FAligned) w = n * FButtonWidth;
    // When aligned, extra is the remainder after whole buttons; it is handed out one pixel at a
    // time. At 241 wide with n = 4, the widths are 60, 60, 61 and 60.
    const int extra = w - n * FButtonWidth;
    int space = n / 2;
    int x = 0;
    for (auto* b : FButtons) {
        if (!b->isVisibleTo(this)) {
            // Hidden buttons are parked just past the right edge, out of view.
            b->setGeometry(w + 1, 0, FButtonWidth, h);
            continue;
        }
        int add = 0;
        if (extra != 0) {
            space -= extra;
            if (space < 0) {
                space += n;
                add = 1;
            }
        }
        b->setGeometry(x, 0, FButtonWidth + add, h);
        x += FButtonWidth + add;
    }
    return {w, h};
}

void TCustomPlotNavigator::resizeEvent(QResizeEvent* e) {
    QWidget::resizeEvent(e);
    // resize(s) can raise a nested resizeEvent; the flag stops it from laying out again.
    if (FAdjusting) return;
    const QSize s = AdjustButtons(width(), height());
    // An unaligned bar of four buttons resized to 250 is shrunk back to 248.
    if (s != size()) {
        FAdjusting = true;
        resize(s);
        FAdjusting = false;
    }
}

void TCustomPlotNavigator::keyPressEvent(QKeyEvent* e) {
    const TPlotNavigateBtn old = FFocusedButton;
    switch (e->key()) {
    case Qt::Key_Space:
        // click() emits clicked and so reaches ButtonClicked; the return right after means no
        // member is touched if that click freed the bar.
        if (FButtons[FFocusedButton]->isEnabled()) FButtons[FFocusedButton]->click();
        return;
    case Qt::Key_Left:
    case Qt::Key_Right: {
        const int step = e->key() == Qt::Key_Left ? -1 : 1;
        // Skips hidden buttons; at either end the marker stays where it is.
        for (int i = int(old) + step; i >= 0 && i < kPlotNavButtonCount; i += step)
            if (FButtons[std::size_t(i)]->isVisibleTo(this)) {
                FFocusedButton = TPlotNavigateBtn(i);
                break;
            }
        FButtons[old]->update();
        FButtons[FFocusedButton]->update();
        return;
    }
    default:
        QWidget::keyPressEvent(e);
    }
}

void TCustomPlotNavigator::focusInEvent(QFocusEvent* e) {
    QWidget::focusInEvent(e);
    // Repaints so that the focus ring appears.
    FButtons[FFocusedButton]->update();
}

void TCustomPlotNavigator::focusOutEvent(QFocusEvent* e) {
    QWidget::focusOutEvent(e);
    // Repaints so that the focus ring disappears.
    FButtons[FFocusedButton]->update();
}

void TCustomPlotNavigator::changeEvent(QEvent* e) {
    QWidget::changeEvent(e);
    // A change in the bar's own enabled state lets descendants work out each button's state again.
    if (e->type() == QEvent::EnabledChange) EnableButtons();
}

}  // namespace cb::chartexport
