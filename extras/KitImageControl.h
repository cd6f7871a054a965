#pragma once
// A see-through control that shows a picture: it fills its area with its
// colour unless it is transparent, then lets a descendant paint the picture
// (PaintImage). Painting is double-buffered by the toolkit; a lock guards
// the picture's state between a change and a paint.
#include "platform/desktop/FreeableWidget.h"
#include "platform/gfx/Canvas.h"

#include <QWidget>

#include <mutex>

namespace cb::extras {

// Its handlers may free it, even from inside its paint (see
// FreeableWidget.h).
class TKitImageControl : public QWidget, public cb::desktop::TFreeableWidget {
public:
    explicit TKitImageControl(QWidget* parent = nullptr);
    static void operator delete(TKitImageControl* control, std::destroying_delete_t) { Free(control); }

    void Lock() { FLock.lock(); }
    void Unlock() { FLock.unlock(); }
    // Repaints at once.
    void PaintNow();
    // The picture changed: fit the size and repaint.
    void PictureChanged();
    bool Drawing() const { return FDrawing; }

protected:
    virtual void PaintImage(cb::gfx::TCanvas& canvas) = 0;
    // Whether the area beneath shows through (no fill).
    virtual bool SeeThrough() const { return false; }
    virtual void FitToImage() {}
    bool event(QEvent* e) override;
    void paintEvent(QPaintEvent* event) override;
    std::recursive_mutex FLock;
    bool FDestroying = false;

private:
    bool FDrawing = false;
};

}  // namespace cb::extras
