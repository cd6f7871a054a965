#pragma once
// The small "Loading ..." window shown while the pivot grid is filled: an
// endless bar that a timer moves along; it measures nothing.
#include "app/core/query/MDXDisplayManager.h"

#include <QPointer>
#include <QWidget>

class QLabel;
class QProgressBar;
class QTimer;

namespace cb::app {

class TfrmMDXProgressScreen : public QWidget {
public:
    // The window has no owner; it is centred over centreOver's window when
    // one is given (the main window), else over the screen. It has no
    // buttons in its title bar and refuses to be closed: it is the sign that
    // the program works, and its creator frees it when the work is done.
    explicit TfrmMDXProgressScreen(QWidget* centreOver = nullptr);
    ~TfrmMDXProgressScreen() override;

    // The caption strip, and the client area below it that holds the bar.
    QLabel* lblCaption = nullptr;      // part
    QWidget* panClient = nullptr;      // part
    QProgressBar* prStatus = nullptr;  // part
    QTimer* tiTimer = nullptr;         // part

    // One tick: the bar grows by 3 and starts again at 0 once it reaches
    // its maximum; pending messages (but no user input) are then processed.
    void tiTimerTimer();

protected:
    void showEvent(QShowEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    QPointer<QWidget> FCentreOver;
};

// The grid layout's watcher in the windows: this window shows over the
// grid's window while a layout runs, and pending messages (but no user
// input) are processed at each step, so timers and repaints go on.
TLayoutProgressEvent MakeLayoutProgressWindow();

}  // namespace cb::app
