#pragma once
// While the program waits for an analysis server on the user-interface
// thread: the windows repaint and their timers run, the "Loading ..."
// window shows once the wait lasts, and the user's input is held off (it
// would change what the request works for), except for Escape, which ends
// the wait, and the one Cancel button that a window offers while it waits.
class QAbstractButton;
class QWidget;

namespace cb::app {

// Watches the calling thread's server requests; the waiting window is
// centred over owner (or the active window). Called on the user-interface
// thread by the main window.
void InstallServerWait(QWidget* owner);
void RemoveServerWait();
// A request of the user-interface thread is waiting for its server (the
// program is somewhere inside a change that must finish first).
bool WaitingForServer();
// Ends the wait under way (as Escape does): its request fails with
// ERequestCancelled, and so does any the program begins before the change
// that waited has unwound (the user next presses a key or a mouse button,
// or the program is idle).
void StopServerWait();

// While it lives, a click on the button or closing its window abandons the
// server request under way (which then fails with ERequestCancelled)
// instead of being held off; Escape stops it as anywhere. A window that
// shows its own progress (ownProgress) gets no "Loading ..." window over it.
class TServerRequestCancel {
public:
    explicit TServerRequestCancel(QAbstractButton* button, bool ownProgress = false);
    ~TServerRequestCancel();
    TServerRequestCancel(const TServerRequestCancel&) = delete;
    TServerRequestCancel& operator=(const TServerRequestCancel&) = delete;

    // The user clicked the button or closed its window since this began
    // (Escape is a stop, not a cancel).
    bool Cancelled() const;
};

}  // namespace cb::app
