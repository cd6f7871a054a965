/*
 * Builds an edit with a button at its right edge from three widgets. TExtSpeedButton paints itself
 * and reports the left press. TExtGridEditButton holds it and turns the press into OnClick and a
 * focus move. TExtGridEditBtn lays the container over its own right margin and turns OnClick and
 * F4 into OnClickBtn. Each event passes through TakeEvent, each outgoing handler through CallOut,
 * and the code checks afterwards whether the widget is still there, since any handler may free
 * these widgets.
 */
#include "grid/controls/EditWithButton.h"

#include "grid/controls/AutoSelect.h"
#include "grid/controls/ControlPaint.h"
#include "grid/controls/EditLock.h"
#include "platform/gfx/Canvas.h"
#include "platform/rtl/BoundedStep.h"
#include "platform/rtl/Event.h"

#include <QApplication>
#include <QKeyEvent>
#include <QPainter>
#include <QtDebug>

#include <algorithm>

namespace cb::grid {

// --- TExtSpeedButton ---------------------------------------------------------------

TExtSpeedButton::TExtSpeedButton(QWidget* parent) : TControlButton(parent), TFreeableWidget(this) {
    // Keeps the pointer over the button an arrow rather than a text cursor taken from a parent.
    setCursor(Qt::ArrowCursor);
}

bool TExtSpeedButton::event(QEvent* event) {
    return TakeEvent(event, [&] { return TControlButton::event(event); });
}

void TExtSpeedButton::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setFont(font());
    cb::gfx::TCanvas canvas(&painter);
    TRect r{0, 0, width(), height()};
    // The XP look wins over Flat; with neither set, the push-button frame is drawn.
    TButtonLook look = IsWinXP ? TButtonLook::XP : Flat ? TButtonLook::Flat : TButtonLook::Push;
    TRect inner = DrawButtonFace(canvas, r, look, TThemePart::PushButton, FDown, FMouseInside, isEnabled());
    DrawCentredGlyph(canvas, Glyph, inner, FDown);
    if (!Caption.empty()) {
        painter.setPen(palette().color(isEnabled() ? QPalette::Active : QPalette::Disabled, QPalette::ButtonText));
        // The caption moves one pixel right and down while pressed, as the glyph does.
        int at = FDown ? 3 : 2;
        QRect textRect(at, at, width() - at, height() - at);
        painter.drawText(textRect, Qt::AlignLeft | Qt::AlignTop | Qt::TextSingleLine, QString::fromStdString(Caption));
    }
}

void TExtSpeedButton::mousePressEvent(QMouseEvent* event) {
    if (event->button() != Qt::LeftButton) return;
    // The button fires on mouse-down; the release only lifts the face and fires nothing.
    FDown = true;
    update();
    try {
        // Freed and waiting for the calls to be over, it fires no more.
        if (OnMouseDown && !Gone()) cb::rtl::CallOut(OnMouseDown, this);
    } catch (const std::exception& e) {
        // An exception from the handler is logged and stops here instead of reaching the event
        // loop.
        qWarning("edit button: %s", e.what());
    }
}

void TExtSpeedButton::mouseReleaseEvent(QMouseEvent* event) {
    if (event->button() != Qt::LeftButton) return;
    FDown = false;
    update();
}

// --- TExtGridEditButton -------------------------------------------------------------

TExtGridEditButton::TExtGridEditButton(QWidget* parent) : QWidget(parent), TFreeableWidget(this) {
    setFocusPolicy(Qt::NoFocus);
    FButton = new TExtSpeedButton(this);
    // The container listens to the button's press, so OnClick also fires on the press.
    FButton->OnMouseDown = [this](QObject*) { Pressed(); };
    resize(20, 25);
}

bool TExtGridEditButton::event(QEvent* event) {
    return TakeEvent(event, [&] { return QWidget::event(event); });
}

void TExtGridEditButton::SetGlyph(const cb::gfx::TBitmap& glyph) {
    FButton->Glyph.Assign(glyph);
    FButton->update();
}

void TExtGridEditButton::SetButtonCaption(const std::string& caption) {
    FButton->Caption = caption;
    FButton->update();
}

void TExtGridEditButton::SetFlat(bool value) {
    FButton->Flat = value;
    FButton->update();
}

void TExtGridEditButton::Pressed() {
    // The click's handler may free the button, its edit or the window
    // around them: the press ends there, and a control that went takes no
    // focus.
    if (Gone()) return;
    // alive tells whether the container outlived OnClick; after it is freed, nothing more of this
    // object is touched.
    const cb::desktop::TWidgetAlive<TExtGridEditButton> alive(this);
    if (OnClick) cb::rtl::CallOut(OnClick, this);
    if (!alive) return;
    // A control takes the focus only if it still exists, accepts focus at all, is enabled and
    // shown, and does not already have it.
    auto canFocus = [](QWidget* w) {
        return w && !cb::desktop::IsGone(w) && w->focusPolicy() != Qt::NoFocus && w->isEnabled() && w->isVisible() &&
               !w->hasFocus();
    };
    // The focus control comes first. The container is tried only when no focus control is set, and
    // its own NoFocus policy fails canFocus unless that policy was changed. A set control that
    // cannot take the focus leaves the focus where it is.
    if (canFocus(FFocusControl))
        FFocusControl->setFocus(Qt::MouseFocusReason);
    else if (!FFocusControl && canFocus(this))
        setFocus(Qt::MouseFocusReason);
}

void TExtGridEditButton::resizeEvent(QResizeEvent*) {
    // Never narrower than 15 pixels; the resize event for the new width places the button.
    if (width() < 15) {
        resize(15, height());
        return;
    }
    FButton->setGeometry(0, 0, width(), height());
}

// --- TExtGridEditBtn -----------------------------------------------------------------

TExtGridEditBtn::TExtGridEditBtn(QWidget* parent) : QLineEdit(parent), TFreeableWidget(this) {
    FButton = new TExtGridEditButton(this);
    FButton->resize(18, 18);
    // A press moves the focus back into this edit.
    FButton->SetFocusControl(this);
    FButton->OnClick = [this](QObject* sender) { FireButton(sender); };
    // Read-only as a QLineEdit still takes paste() and insert().
    new TEditLock(*this, [this] { return FReadOnly || !FEditorEnabled; });
    setText("0");
    LayoutButton();
}

TExtGridEditBtn::~TExtGridEditBtn() = default;

bool TExtGridEditBtn::event(QEvent* event) {
    return TakeEvent(event, [&] { return QLineEdit::event(event); });
}

void TExtGridEditBtn::FireButton(QObject* sender) {
    // Freed and waiting for the calls to be over, it fires no more.
    if (OnClickBtn && !Gone()) cb::rtl::CallOut(OnClickBtn, sender);
}

void TExtGridEditBtn::SetButtonWidth(int value) {
    // Pixels: none to the most a widget can be wide (a wider one would run
    // its right edge past the end of int).
    FButtonWidth = cb::rtl::HoldInRange(std::int64_t{value}, 0, QWIDGETSIZE_MAX);
    // Only the width changes; the height stays what LayoutButton last set.
    FButton->resize(FButtonWidth, FButton->height());
    LayoutButton();
}

void TExtGridEditBtn::ApplyEditable() {
    // Read-only when either flag says so; both setters come through here, so neither one overrides
    // the other.
    QLineEdit::setReadOnly(FReadOnly || !FEditorEnabled);
}

void TExtGridEditBtn::SetEditorEnabled(bool value) {
    FEditorEnabled = value;
    ApplyEditable();
}

void TExtGridEditBtn::SetReadOnly(bool value) {
    FReadOnly = value;
    ApplyEditable();
}

void TExtGridEditBtn::SetRightAlign(bool value) {
    FRightAlign = value;
    setAlignment(value ? Qt::AlignRight | Qt::AlignVCenter : Qt::AlignLeft | Qt::AlignVCenter);
}

void TExtGridEditBtn::SetIsWinXP(bool value) {
    FButton->Button().IsWinXP = value;
    FButton->Button().update();
}

int TExtGridEditBtn::MinHeight() const {
    int own = fontMetrics().height();
    int system = QFontMetrics(QApplication::font()).height();
    // Adds a quarter of the smaller of the edit's and the application's font heights: 16 and 13
    // give 16 + 3 = 19.
    return own + std::min(own, system) / 4;
}

void TExtGridEditBtn::LayoutButton() {
    int bw = FButton->width();
    // With a frame, the button sits 3 pixels in from the right and 2 from the top, with its height
    // cut by 5; without one, it sits 1 pixel in from the right at the top edge. Heights never go
    // below 0.
    if (hasFrame())
        FButton->setGeometry(width() - bw - 3, 2, bw, std::max(0, height() - 5));
    else
        FButton->setGeometry(width() - bw - 1, 0, bw, std::max(0, height() - 1));
    // The right text margin keeps typed text clear of the button, the unit space and 3 more
    // pixels: an 18-wide button with no unit space gives 21.
    setTextMargins(hasFrame() ? 0 : 1, 0, bw + FUnitSpace + 3, 0);
}

void TExtGridEditBtn::resizeEvent(QResizeEvent* event) {
    QLineEdit::resizeEvent(event);
    // A too-short edit is raised to MinHeight, and the layout is left to the resize event that
    // follows.
    if (height() < MinHeight()) {
        resize(width(), MinHeight());
        return;
    }
    LayoutButton();
}

void TExtGridEditBtn::keyPressEvent(QKeyEvent* event) {
    try {
        // The edit handles the key first. F4 then fires the button when neither Alt nor Ctrl is
        // held (Shift is allowed), unless handling the key freed the edit.
        QLineEdit::keyPressEvent(event);
        if (event->key() == Qt::Key_F4 && !(event->modifiers() & (Qt::AltModifier | Qt::ControlModifier)) && !Gone())
            FireButton(this);
    } catch (const std::exception& e) {
        qWarning("edit with button: %s", e.what());
    }
}

void TExtGridEditBtn::focusInEvent(QFocusEvent* event) {
    // selectOnMouse is false, so a mouse click into the edit never selects everything.
    FocusInWithAutoSelect(*this, *event, AutoSelect, false, [&] { QLineEdit::focusInEvent(event); });
}

}  // namespace cb::grid
