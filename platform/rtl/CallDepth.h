#pragma once
// Objects freed while a call into the components is under way.
//
// Any handler, listener, event or overridable virtual the components call
// out to, and any event the toolkit dispatches in the program (to a kit
// widget, a plain window, a timer's function), may free any object
// of the components: the one at hand, its owner, the one walked next, the
// window around them. The code that called out goes on afterwards. So while
// such a call is under way (TCallDepth marks one; calls nest; a turn of the
// toolkit's loop counts as one from its first event to its end, MarkTurn),
// an object of
// the components that is freed is taken away at once (references to it
// clear, a widget hides, an object leaves its owner's lists) and deleted
// later, at rest: once the toolkit's dispatch has returned to its loop
// (the scheduler set by the toolkit's layer), else when the outermost call
// ends. Never sooner: the toolkit's own dispatch may still hold the object
// (an event it hands on to the parent, the rest of a key's press and
// release). Freed at rest, an object goes at once. Whatever still waits when
// the program ends is deleted then (DrainFreedAtExit). One thread, the user
// interface's; another thread's calls count apart.
namespace cb::rtl {

class TCallDepth {
public:
    TCallDepth() noexcept;
    ~TCallDepth();
    TCallDepth(const TCallDepth&) = delete;
    TCallDepth& operator=(const TCallDepth&) = delete;

    // A call is under way on this thread: an object freed now waits.
    static bool Busy();
};

// For the length of the scope, what is under way now is settled: an owner
// is being destroyed now, and the parts its destruction frees go with it.
// A call out inside (a handler its destructor runs) counts again. Events the
// toolkit dispatches meanwhile mark no turn.
class TSettled {
public:
    TSettled() noexcept;
    ~TSettled();
    TSettled(const TSettled&) = delete;
    TSettled& operator=(const TSettled&) = delete;

private:
    int FFloor;
};

// The toolkit dispatches an event: a turn of its loop is under way, as a
// call is, until the drain the scheduler below asks for ends it (DrainFreed).
// Nothing without a scheduler.
void MarkTurn();

// Deletes a waiting object (through its own delete, now at rest).
using TFreeFn = void (*)(void* object);

// Keeps a freed object until it may be deleted; false when it already
// waits.
bool DeferFree(void* object, TFreeFn destroy);
// The object waits to be deleted.
bool FreeDeferred(const void* object);
// The object is deleted now: it no longer waits.
void ForgetDeferred(const void* object);
// Ends the turn and deletes what waits, in the order it was freed (what
// those deletions free follows), unless a call is under way: then it waits
// for the outermost call's end.
void DrainFreed();
// Deletes what waits whatever is under way: the program's end.
void DrainFreedAtExit();

// How the deletions wait for the toolkit's loop: `schedule` asks for one
// DrainFreed once the toolkit's dispatch has returned and answers whether
// it could. Without one, the outermost call's end drains.
using TFreeScheduler = bool (*)();
void SetFreeScheduler(TFreeScheduler schedule);

}  // namespace cb::rtl
