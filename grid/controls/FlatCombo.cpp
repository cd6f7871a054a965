/*
 * Draws a combo box either in the toolkit's own look or by hand when flat. The flat look has a
 * fill, a border that turns into a sunken edge while the control is hot and a focus border is
 * asked for, and a drop-down button in a themed or an edge look. Hot means the mouse is inside or
 * the control has the focus; enter, leave, focus and popup changes each repaint, so the border and
 * the button follow. In the flat look the line edit is placed by hand inside the border, left of
 * the button, and a disabled flat combo takes its parent's colour as its base.
 */
#include "grid/controls/FlatCombo.h"

#include "grid/controls/ControlPaint.h"
#include "platform/gfx/Canvas.h"
#include "platform/gfx/Color.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QLineEdit>
#include <QPainter>
#include <QResizeEvent>
#include <QScreen>
#include <QStyle>

namespace cb::grid {

using namespace cb::gfx;

TExtGridCustomCombo::TExtGridCustomCombo(QWidget* parent) : QComboBox(parent) {
    setAttribute(Qt::WA_Hover);
    // Starts from the style's scroll-bar width plus 4, held to the same 14..32 range
    // SetButtonWidth keeps: a 16-pixel extent gives 20.
    FButtonWidth = style()->pixelMetric(QStyle::PM_ScrollBarExtent) + 4;
    FButtonWidth = std::clamp(FButtonWidth, 14, 32);
}

void TExtGridCustomCombo::SetFlat(bool value) {
    FFlat = value;
    PlaceLineEdit();
    update();
}

void TExtGridCustomCombo::SetEtched(bool value) {
    FEtched = value;
    update();
}

void TExtGridCustomCombo::SetFocusBorder(bool value) {
    FFocusBorder = value;
    update();
}

void TExtGridCustomCombo::SetButtonWidth(int value) {
    // Values out of range are ignored, not held to the range: 40 leaves the width as it was.
    if (value < 14 || value > 32) return;
    FButtonWidth = value;
    PlaceLineEdit();
    update();
}

void TExtGridCustomCombo::SetDropWidth(int value) {
    // Read only when the list opens, so no repaint is needed.
    FDropWidth = value;
}

void TExtGridCustomCombo::SetXPLook(bool value) {
    FXPLook = value;
    update();
}

bool TExtGridCustomCombo::Hot() const {
    return FMouseInside || hasFocus();
}

bool TExtGridCustomCombo::ShowsFocusBorder() const {
    return FFocusBorder && Hot();
}

QRect TExtGridCustomCombo::ButtonRect() const {
    // A QRect built from two points includes its corner points, so the area runs to width-3 and
    // height-3.
    return QRect(QPoint(width() - FButtonWidth, 2), QPoint(width() - 3, height() - 3));
}

void TExtGridCustomCombo::showPopup() {
    // Marked as dropped before the toolkit opens the list, so the repaint draws the arrow shifted
    // as pressed.
    FDroppedDown = true;
    update(ButtonRect());
    QComboBox::showPopup();
    // The list is DropWidth wide, never narrower than the control; with
    // DropWidth 0 exactly as wide as the control. It never drops wider than
    // the screen (a list as wide as its widest item may ask for more).
    QWidget* popup = view()->window();
    // Example: a DropWidth of 300 on a 120-wide control on an 800-wide screen gives 300, and a
    // DropWidth of 0 gives 120. The floor of 1 keeps w positive on a screen that reports no area.
    int w = std::max(FDropWidth, width());
    if (const QScreen* s = popup->screen() ? popup->screen() : screen())
        w = std::min(w, std::max(s->availableGeometry().width(), 1));
    if (popup->width() != w) popup->resize(w, popup->height());
    // Kept on the screen when the control stands near its right edge.
    if (const QScreen* s = popup->screen()) {
        const QRect area = s->availableGeometry();
        if (popup->geometry().right() > area.right())
            popup->move(std::max(area.left(), area.right() + 1 - w), popup->y());
    }
}

void TExtGridCustomCombo::hidePopup() {
    QComboBox::hidePopup();
    // Cleared after the toolkit closes the list; the whole control repaints because the border may
    // change too.
    FDroppedDown = false;
    update();
}

void TExtGridCustomCombo::PlaceLineEdit() {
    if (!lineEdit()) return;
    if (FFlat) {
        // The edit sits 3 pixels inside the border and ends 5 pixels short of the button: 120 by
        // 24 with a 20-pixel button gives 95 by 18.
        lineEdit()->setGeometry(3, 3, std::max(0, width() - FButtonWidth - 5), std::max(0, height() - 6));
        return;
    }
    // The toolkit's look places its edit as it lays itself out on a resize.
    QResizeEvent same(size(), size());
    // A resize event with an unchanged size makes the toolkit lay out its own line edit again,
    // which undoes a flat placement after SetFlat(false).
    QComboBox::resizeEvent(&same);
}

void TExtGridCustomCombo::resizeEvent(QResizeEvent* event) {
    QComboBox::resizeEvent(event);
    // The base layout runs first, then the flat placement overrides where it put the edit.
    if (FFlat) PlaceLineEdit();
}

void TExtGridCustomCombo::paintEvent(QPaintEvent* event) {
    if (!FFlat) {
        QComboBox::paintEvent(event);
        return;
    }
    QPainter painter(this);
    TCanvas canvas(&painter);
    int w = width(), h = height();
    // own is the Base colour, which changeEvent sets to the parent's window colour while disabled;
    // parentColor lets the outer border blend into the parent.
    TColor own = FromQColor(palette().color(QPalette::Base));
    TColor parentColor = FromQColor(parentWidget() ? parentWidget()->palette().color(QPalette::Window)
                                                   : palette().color(QPalette::Window));

    canvas.Brush().SetColor(own);
    canvas.FillRect(TRect{0, 0, w, h});

    // An editable combo's line edit shows the text, so the text is drawn here only when the combo
    // is not editable.
    if (!isEditable()) {
        painter.setPen(palette().color(isEnabled() ? QPalette::Active : QPalette::Disabled, QPalette::Text));
        painter.setFont(font());
        painter.drawText(QRect(4, 2, std::max(0, w - FButtonWidth - 6), h - 4),
                         Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine, currentText());
    }

    // The border.
    TRect r{0, 0, w, h};
    TColor frame = ShowsFocusBorder() ? clBtnFace : parentColor;
    canvas.Brush().SetColor(frame);
    // Three rings in all. Hot with a focus border: a sunken edge (BF_ADJUST shrinks r), then a
    // button-face ring, then a base ring. Otherwise: two parent-coloured rings and a base ring, so
    // the control looks borderless.
    if (ShowsFocusBorder()) {
        canvas.DrawEdge(r, BDR_SUNKENOUTER, BF_RECT | BF_ADJUST);
    } else {
        canvas.FrameRect(r);
        r = TRect{r.Left + 1, r.Top + 1, r.Right - 1, r.Bottom - 1};
    }
    canvas.Brush().SetColor(frame);
    canvas.FrameRect(r);
    r = TRect{r.Left + 1, r.Top + 1, r.Right - 1, r.Bottom - 1};
    canvas.Brush().SetColor(own);
    canvas.FrameRect(r);
    // The drop-down button.
    TRect button{w - FButtonWidth, 2, w - 2, h - 2};
    if (FXPLook) {
        // Pressed is read from the global mouse buttons, left or right, and counts only while the
        // mouse is inside.
        bool pressed = QApplication::mouseButtons() & (Qt::LeftButton | Qt::RightButton);
        auto theme = OpenThemeData("COMBOBOX");
        TThemePartState state = !isEnabled()              ? TThemePartState::Disabled
                                : pressed && FMouseInside ? TThemePartState::Pressed
                                : FMouseInside            ? TThemePartState::Hot
                                                          : TThemePartState::Normal;
        DrawThemeBackground(theme.get(), canvas, TThemePart::ComboButton, state, button);
    } else {
        TRect face = button;
        // Without the themed look, a raised or etched edge shows only while hot, drawn flat while
        // the list is open; otherwise a plain face-coloured fill that stops a pixel short at the
        // top, right and bottom.
        if (Hot()) {
            canvas.Brush().SetColor(clBtnFace);
            canvas.DrawEdge(face, FEtched ? EDGE_ETCHED : EDGE_RAISED,
                            BF_RECT | BF_MIDDLE | (FDroppedDown ? unsigned(BF_FLAT) : 0u));
        } else {
            canvas.Brush().SetColor(clBtnFace);
            canvas.FillRect(TRect{face.Left, face.Top + 1, face.Right - 1, face.Bottom - 1});
        }
        TRect arrow{button.Left + 2, button.Top + 2, button.Right - 2, button.Bottom - 2};
        // While the list is open, the arrow shifts one pixel right and down for a pressed look.
        if (FDroppedDown) arrow = TRect{arrow.Left + 1, arrow.Top + 1, arrow.Right + 1, arrow.Bottom + 1};
        DrawArrowGlyph(canvas, arrow, 3, isEnabled());
    }
}

void TExtGridCustomCombo::enterEvent(QEnterEvent* event) {
    QComboBox::enterEvent(event);
    // A disabled control ignores the mouse; the flag check keeps a repeated enter from taking the
    // focus again.
    if (FMouseInside || !isEnabled()) return;
    FMouseInside = true;
    // With AutoFocus, the focus comes with the hover, before any click.
    if (AutoFocus) setFocus(Qt::MouseFocusReason);
    update();
}

void TExtGridCustomCombo::leaveEvent(QEvent* event) {
    QComboBox::leaveEvent(event);
    if (!FMouseInside || !isEnabled()) return;
    FMouseInside = false;
    update();
}

void TExtGridCustomCombo::focusInEvent(QFocusEvent* event) {
    QComboBox::focusInEvent(event);
    update();
}

void TExtGridCustomCombo::focusOutEvent(QFocusEvent* event) {
    QComboBox::focusOutEvent(event);
    update();
}

void TExtGridCustomCombo::changeEvent(QEvent* event) {
    QComboBox::changeEvent(event);
    if (event->type() != QEvent::EnabledChange) return;
    QPalette p = palette();
    // The colour kept while disabled comes back on enabling, also when the
    // flat look was switched off meanwhile.
    if (!isEnabled() && FFlat && !FColorSaved) {
        // The Active Base colour is saved only once; FColorSaved stops a second disable from
        // overwriting it with the parent's colour.
        FSavedColor = p.color(QPalette::Active, QPalette::Base);
        FColorSaved = true;
        QColor parentColor =
            parentWidget() ? parentWidget()->palette().color(QPalette::Window) : p.color(QPalette::Window);
        p.setColor(QPalette::Base, parentColor);
        setPalette(p);
    } else if (isEnabled() && FColorSaved) {
        p.setColor(QPalette::Base, FSavedColor);
        FColorSaved = false;
        setPalette(p);
    }
    // Each enable change also clears the hover flag, so a control enabled under a still mouse
    // draws as not hot until the next enter.
    FMouseInside = false;
    update();
}

}  // namespace cb::grid
