#pragma once
// Objects freed while a call into the components is under way.
//
// Any handler, listener, event or overridable virtual the components call
// out to, and any toolkit event a kit widget takes in, may free any object
// of the components: the one at hand, its owner, the one walked next, the
// window around them. The code that called out goes on afterwards. So while
// such a call is under way (TCallDepth marks one; calls nest), an object of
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

// Deletes a waiting object (through its own delete, now at rest).
using TFreeFn = void (*)(void* object);

// Keeps a freed object until it may be deleted; false when it already
// waits.
bool DeferFree(void* object, TFreeFn destroy);
// The object waits to be deleted.
bool FreeDeferred(const void* object);
// The object is deleted now: it no longer waits.
void ForgetDeferred(const void* object);
// Deletes what waits, in the order it was freed (what those deletions free
// follows), unless a call is under way: then it waits for the outermost
// call's end.
void DrainFreed();
// Deletes what waits whatever is under way: the program's end.
void DrainFreedAtExit();

// How the deletions wait for the toolkit's loop: `schedule` asks for one
// DrainFreed once the toolkit's dispatch has returned and answers whether
// it could. Without one, the outermost call's end drains.
using TFreeScheduler = bool (*)();
void SetFreeScheduler(TFreeScheduler schedule);

}  // namespace cb::rtl
