#pragma once
// Answering the modal windows a test opens (message boxes, dialogs).
#include <QAbstractButton>
#include <QApplication>
#include <QMessageBox>
#include <QPointer>
#include <QTimer>

#include <string>
#include <vector>

namespace cbtest {

// The watches OnNextModal left waiting. The test program's main ends them
// after every test, so that a watch never answers a later test's window with
// what its own test held on its stack.
inline std::vector<QPointer<QTimer>>& PendingModalWatches() {
    static std::vector<QPointer<QTimer>> watches;
    return watches;
}

inline void EndPendingModalWatches() {
    for (const QPointer<QTimer>& watch : PendingModalWatches()) delete watch.data();
    PendingModalWatches().clear();
}

// Polls find every interval milliseconds from the event loop; once it gives
// a window, the watch ends and act runs on it (so that a modal loop act opens
// does not meet the watch again). A watch still waiting when its test ends
// ends with it.
template <class Find, class Act>
void WatchForWindow(int interval, Find find, Act act) {
    auto* timer = new QTimer;
    timer->setInterval(interval);
    QObject::connect(timer, &QTimer::timeout, [timer, find, act]() mutable {
        if (auto* w = find()) {
            timer->stop();
            timer->deleteLater();
            act(w);
        }
    });
    PendingModalWatches().push_back(timer);
    timer->start();
}

// Runs f on the next modal window of type T once it shows: not on the one
// that is up when this is called (the program's timers run while it waits
// for a server, before the window that the wait leads to shows).
template <class T, class F>
void OnNextModal(F f) {
    const QPointer<QWidget> up = QApplication::activeModalWidget();
    WatchForWindow(
        10,
        [up]() -> T* {
            auto* w = dynamic_cast<T*>(QApplication::activeModalWidget());
            return w && w != up ? w : nullptr;
        },
        f);
}

// What a message box showed: its text and how it took it.
struct TShownBox {
    Qt::TextFormat Format = Qt::AutoText;
    std::string Text;
};

// The next message box is read into seen and closed with its first button.
inline void CloseNextMessageBox(TShownBox& seen) {
    OnNextModal<QMessageBox>([&seen](QMessageBox* box) {
        seen.Format = box->textFormat();
        seen.Text = box->text().toStdString();
        box->buttons().front()->click();
    });
}

}  // namespace cbtest
