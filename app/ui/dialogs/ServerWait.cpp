#include "app/ui/dialogs/ServerWait.h"

#include "app/ui/dialogs/MDXProgressScreen.h"
#include "olap/xmla/XmlaProvider.h"

#include <QAbstractButton>
#include <QApplication>
#include <QKeyEvent>
#include <QPointer>
#include <QWidget>
#include <QWindow>

#include <memory>

namespace cb::app {

namespace {

// A wait shorter than this shows no window (most answers come sooner).
constexpr long kShowScreenAfterMs = 250;

bool IsInput(QEvent::Type type) {
    switch (type) {
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonRelease:
    case QEvent::MouseButtonDblClick:
    case QEvent::MouseMove:
    case QEvent::Wheel:
    case QEvent::KeyPress:
    case QEvent::KeyRelease:
    case QEvent::ShortcutOverride:
    case QEvent::Shortcut:
    case QEvent::ContextMenu:
    case QEvent::TouchBegin:
    case QEvent::TouchUpdate:
    case QEvent::TouchEnd:
    case QEvent::TabletPress:
    case QEvent::TabletRelease:
    case QEvent::TabletMove:
    case QEvent::DragEnter:
    case QEvent::DragMove:
    case QEvent::Drop:
        return true;
    default:
        return false;
    }
}

// The watch of the user-interface thread's requests. While a request
// waits, pending events are processed through a filter that holds off the
// user's input: windows repaint, timers run, nothing the user does starts
// another change meanwhile.
class TServerWait final : public QObject, public cb::olap::xmla::RequestWatch {
public:
    explicit TServerWait(QWidget* owner) : FOwner(owner) {}
    ~TServerWait() override { Done(); }

    bool Waiting(long waitedMs) override {
        if (FInside) return !FCancelled;  // an event handler's own request
        FInside = true;
        if (!FFiltering) {
            qApp->installEventFilter(this);
            FFiltering = true;
        }
        if (!FScreen && waitedMs >= kShowScreenAfterMs) {
            QWidget* over = QApplication::activeModalWidget();
            if (!over) over = FOwner;
            FScreen = std::make_unique<TfrmMDXProgressScreen>(over);
            FScreen->show();
        }
        QCoreApplication::processEvents(QEventLoop::AllEvents);
        FInside = false;
        return !FCancelled;
    }

    void Done() override {
        if (FInside) return;
        FScreen.reset();
        if (FFiltering) {
            qApp->removeEventFilter(this);
            FFiltering = false;
        }
    }

    // The button's clicks cancel until another (or none) is set.
    void SetCancelButton(QAbstractButton* button) {
        QObject::disconnect(FClicked);
        FCancelButton = button;
        FCancelled = false;
        if (button) FClicked = connect(button, &QAbstractButton::clicked, this, [this] { FCancelled = true; });
    }
    bool Cancelled() const { return FCancelled; }
    bool Active() const { return FFiltering; }

protected:
    bool eventFilter(QObject* target, QEvent* event) override {
        QWidget* cancelWindow = FCancelButton ? FCancelButton->window() : nullptr;
        const bool inCancelWindow =
            cancelWindow && (target == cancelWindow->windowHandle() ||
                             (target->isWidgetType() && static_cast<QWidget*>(target)->window() == cancelWindow));
        // Windows close as they would (the main window itself refuses while
        // it waits); closing the one with the Cancel button cancels too.
        if (event->type() == QEvent::Close) {
            if (inCancelWindow) FCancelled = true;
            return false;
        }
        if (!IsInput(event->type())) return false;
        if (inCancelWindow) {
            if (event->type() == QEvent::KeyPress && static_cast<QKeyEvent*>(event)->key() == Qt::Key_Escape) {
                FCancelled = true;
                return true;
            }
            // The window passes the button's mouse events on to it.
            if (!target->isWidgetType()) return false;
            auto* widget = static_cast<QWidget*>(target);
            if (widget == FCancelButton || FCancelButton->isAncestorOf(widget)) return false;
        }
        event->ignore();
        return true;  // held off
    }

private:
    QPointer<QWidget> FOwner;
    QPointer<QAbstractButton> FCancelButton;
    QMetaObject::Connection FClicked;
    std::unique_ptr<TfrmMDXProgressScreen> FScreen;
    bool FInside = false, FFiltering = false, FCancelled = false;
};

std::unique_ptr<TServerWait> gWait;

}  // namespace

void InstallServerWait(QWidget* owner) {
    RemoveServerWait();
    gWait = std::make_unique<TServerWait>(owner);
    cb::olap::xmla::SetRequestWatch(gWait.get());
}

void RemoveServerWait() {
    if (!gWait) return;
    cb::olap::xmla::SetRequestWatch(nullptr);
    gWait.reset();
}

bool WaitingForServer() {
    return gWait && gWait->Active();
}

TServerRequestCancel::TServerRequestCancel(QAbstractButton* button) {
    if (!gWait) return;
    gWait->SetCancelButton(button);
}

TServerRequestCancel::~TServerRequestCancel() {
    if (!gWait) return;
    gWait->SetCancelButton(nullptr);
}

bool TServerRequestCancel::Cancelled() const {
    return gWait && gWait->Cancelled();
}

}  // namespace cb::app
