#include "chart/panel/PlotButtons.h"

#include "chart/canvas/PlotCanvas3D.h"
#include "platform/gfx/Canvas.h"
#include "platform/rtl/Event.h"

#include <QColorDialog>
#include <QEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QPointer>

#include <vector>

namespace cb::chart {

TPlotButton::TPlotButton(QWidget* parent) : QPushButton(parent), TFreeableWidget(this) {
    resize(75, 25);
}

bool TPlotButton::event(QEvent* e) {
    return TakeEvent(e, [&] { return QPushButton::event(e); });
}

void TPlotButton::LinkProperty(void* instance, TPlotPropertyLink link) {
    FInstance = instance;
    // Unlinked, the button keeps no access to the object.
    FLink = instance ? std::move(link) : TPlotPropertyLink{};
    update();
}

void TPlotButton::DrawSymbol(TPlotCanvas3D&) {}

void TPlotButton::paintEvent(QPaintEvent* e) {
    QPushButton::paintEvent(e);
    if (!FInstance) return;
    QPainter painter(this);
    cb::gfx::TCanvas canvas(&painter);
    TPlotCanvas3D chartCanvas;
    chartCanvas.SetBuffered(false);
    chartCanvas.AttachCanvas(&canvas);
    DrawSymbol(chartCanvas);
}

void TPlotButton::changeEvent(QEvent* e) {
    QPushButton::changeEvent(e);
    if (e->type() == QEvent::EnabledChange) update();
}

TButtonColor::TButtonColor(QWidget* parent) : TPlotButton(parent) {}

TColor TButtonColor::GetColor() const {
    if (OnGetColor) return cb::rtl::CallOut(OnGetColor);
    if (Instance() && Link().Get) return ColorToRGB(Link().Get());
    return clNone;
}

void TButtonColor::DrawSymbol(TPlotCanvas3D& canvas) {
    const TColor c = GetColor();
    // The query's handler may free the button: it draws no more.
    if (c == clNone || Gone()) return;
    canvas.Brush().SetColor(c);
    canvas.Brush().SetStyle(cb::gfx::bsSolid);
    if (!isEnabled()) canvas.Pen().SetStyle(cb::gfx::psClear);
    const int w = width(), h = height();
    canvas.DrawRect(w - 19, h - (h / 4) * 3, w - 6, h - h / 4);
}

void TButtonColor::mouseReleaseEvent(QMouseEvent* e) {
    if (e->button() == Qt::LeftButton && rect().contains(e->position().toPoint()) && Instance() && Link().Set) {
        TColor c = GetColor();
        // The query's handler, the dialog's loop or the link's setter may
        // free the button (it waits, gone) or take its link away.
        if (Gone()) return;
        const cb::desktop::TWidgetAlive<TButtonColor> alive(this);
        const bool changed = EditColorWithDialog(this, c);
        if (!alive) return;
        if (changed && Instance() && Link().Set) {
            cb::rtl::CallOut(Link().Set, c);
            if (Gone()) return;
            update();
        }
        // The dialog took the press from the button: the ordinary click
        // still follows.
        if (!isDown()) {
            TPlotButton::mouseReleaseEvent(e);
            click();
            return;
        }
    }
    TPlotButton::mouseReleaseEvent(e);
}

TComboFlat::TComboFlat(QWidget* parent) : QComboBox(parent) {
    setEditable(false);
    setFrame(false);
    resize(width(), 21);
}

void TComboFlat::enterEvent(QEnterEvent* e) {
    FMouseInside = true;
    setFrame(true);
    QComboBox::enterEvent(e);
}

void TComboFlat::leaveEvent(QEvent* e) {
    FMouseInside = false;
    setFrame(hasFocus());
    QComboBox::leaveEvent(e);
}

void TComboFlat::focusInEvent(QFocusEvent* e) {
    FMouseInside = false;
    setFrame(true);
    QComboBox::focusInEvent(e);
}

void TComboFlat::focusOutEvent(QFocusEvent* e) {
    FMouseInside = false;
    setFrame(false);
    QComboBox::focusOutEvent(e);
}

TColor ShowColorDialog(QWidget* owner, TColor color) {
    // QColorDialog keeps its custom colours for the process, and changes
    // them as the user adds one; they are kept only when the dialog is
    // accepted. The dialog is not on the stack: its owner may go while it
    // is up, and take it along.
    std::vector<QColor> custom(static_cast<std::size_t>(QColorDialog::customCount()));
    for (std::size_t i = 0; i < custom.size(); ++i) custom[i] = QColorDialog::customColor(int(i));
    QPointer<QColorDialog> dialog = new QColorDialog(cb::gfx::ToQColor(ColorToRGB(color)), owner);
    const int result = dialog->exec();
    const QColor chosen = dialog && result == QDialog::Accepted ? dialog->selectedColor() : QColor();
    delete dialog.data();
    if (!chosen.isValid()) {
        for (std::size_t i = 0; i < custom.size(); ++i) QColorDialog::setCustomColor(int(i), custom[i]);
        return color;
    }
    return cb::gfx::FromQColor(chosen);
}

bool EditColorWithDialog(QWidget* owner, TColor& color) {
    const TColor c = ShowColorDialog(owner, color);
    if (c == color) return false;
    color = c;
    return true;
}

}  // namespace cb::chart
