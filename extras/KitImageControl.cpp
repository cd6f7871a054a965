/*
 * Base picture control: it fills its background unless see-through, then hands the picture to
 * PaintImage under the recursive lock, logging anything PaintImage throws.
 */
#include "extras/KitImageControl.h"
#include "platform/rtl/ErrorLog.h"

#include <QPainter>

namespace cb::extras {

TKitImageControl::TKitImageControl(QWidget* parent) : QWidget(parent), TFreeableWidget(this) {
    resize(105, 105);
}

void TKitImageControl::PaintNow() {
    if (isVisible()) repaint();
}

void TKitImageControl::PictureChanged() {
    // Once destruction has begun, a picture change neither refits nor repaints.
    if (FDestroying) return;
    FitToImage();
    update();
}

bool TKitImageControl::event(QEvent* e) {
    if (!Counts(e)) return QWidget::event(e);
    // Events that Counts accepts are dispatched with a TWidgetBusy guard alive for their whole
    // handling.
    const cb::desktop::TWidgetBusy busy(*this);
    return QWidget::event(e);
}

void TKitImageControl::paintEvent(QPaintEvent*) {
    std::lock_guard<std::recursive_mutex> guard(FLock);
    QPainter p(this);
    if (!SeeThrough()) p.fillRect(rect(), palette().window());
    cb::gfx::TCanvas canvas(&p);
    // Drawing() is true only while PaintImage runs.
    FDrawing = true;
    try {
        PaintImage(canvas);
    } catch (...) {
        // A picture that cannot be drawn leaves the background.
        cb::rtl::LogCurrentException("Drawing a picture");
    }
    FDrawing = false;
}

}  // namespace cb::extras
