#pragma once
// References to objects the holder does not own (a series, a tool, an image
// list, a cell checker), cleared when the object goes: an object that can be
// referred to so derives from TReferencedObject, and the holder keeps a
// TObjectRef in place of a raw pointer. A reference reads as the pointer it
// holds (nullptr once the object is gone); a holder that must act when the
// object goes sets the reference's OnGone. One thread, the user interface's.
//
// Such an object freed while a call into the components is under way
// (platform/rtl/CallDepth.h) waits, whatever its class: it is taken away at
// once (it leaves what lists it, Withdraw, and its references clear) and is
// deleted once the calls are over. Its own delete does this, so an owner's
// unique_ptr or container frees it the same way. Where an owner's own
// destruction reaches it, the owner's going decides: an owner deleted now
// takes its parts along now. An object on the stack or a member goes with
// its scope or its owner, as always. A delete that meets an object whose
// destruction is under way (a handler its destructor runs deleting it) or
// that already waits does nothing more.
#include "platform/rtl/CallDepth.h"

#include <algorithm>
#include <functional>
#include <new>
#include <vector>

namespace cb::rtl {

class TObjectRefBase;

class TReferencedObject {
public:
    TReferencedObject() = default;
    // A copy is another object: the references stay with the original.
    TReferencedObject(const TReferencedObject&) {}
    TReferencedObject& operator=(const TReferencedObject&) { return *this; }
    virtual ~TReferencedObject();

    // Deletes the object, or takes it away now and deletes it later (above).
    static void operator delete(TReferencedObject* object, std::destroying_delete_t);

protected:
    // Taken away while calls are under way: the object leaves its owner's
    // lists and links (what its destructor would undo there), as its
    // deletion waits; its later destruction touches nothing but its own
    // parts. Its references clear afterwards.
    virtual void Withdraw() {}
    // A class whose going must do more at once (a file closed, a stream
    // written out, an item its toolkit owner deletes) answers true: it is
    // destroyed when freed, calls or none. CONTRIBUTING.md lists them.
    virtual bool GoesAtOnce() const { return false; }

private:
    friend class TObjectRefBase;
    friend void DestroyReferencedNow(TReferencedObject* object);
    void ClearRefs();
    mutable std::vector<TObjectRefBase*> FRefs;
    bool FGoing = false;
    bool FDestroying = false;
};

class TObjectRefBase {
protected:
    TObjectRefBase() = default;
    ~TObjectRefBase() { Attach(nullptr); }
    // Registers with the object (and leaves the one before). An object
    // already going takes no new reference: the reference stays empty.
    void Attach(const TReferencedObject* object) {
        if (object && object->FGoing) object = nullptr;
        if (object == FTarget) return;
        if (FTarget) {
            auto& refs = FTarget->FRefs;
            refs.erase(std::remove(refs.begin(), refs.end(), this), refs.end());
        }
        FTarget = object;
        if (FTarget) FTarget->FRefs.push_back(this);
    }
    bool Attached() const { return FTarget != nullptr; }
    // The object went (the reference has already left it).
    virtual void Cleared() = 0;

private:
    friend class TReferencedObject;
    const TReferencedObject* FTarget = nullptr;
};

inline void TReferencedObject::ClearRefs() {
    FGoing = true;
    // One at a time: a reference told may end another one still waiting
    // here, which then leaves the list.
    while (!FRefs.empty()) {
        TObjectRefBase* ref = FRefs.front();
        FRefs.erase(FRefs.begin());
        ref->FTarget = nullptr;
        ref->Cleared();
    }
}

inline TReferencedObject::~TReferencedObject() {
    ClearRefs();
}

template <class T>
class TObjectRef : private TObjectRefBase {
public:
    TObjectRef() = default;
    TObjectRef(T* object) { Set(object); }  // NOLINT: reads as the pointer it holds
    // A copy refers to the same object; OnGone stays with its holder.
    TObjectRef(const TObjectRef& other) : TObjectRefBase() { Set(other.FObject); }
    TObjectRef& operator=(const TObjectRef& other) {
        Set(other.FObject);
        return *this;
    }
    TObjectRef& operator=(T* object) {
        Set(object);
        return *this;
    }
    ~TObjectRef() = default;

    T* Get() const { return FObject; }
    operator T*() const { return FObject; }  // NOLINT: reads as the pointer it holds
    T* operator->() const { return FObject; }

    // Runs once when the object referred to is destroyed, the reference
    // already null; not when the reference is re-pointed or ends first. It
    // may free the holder (and so this reference).
    std::function<void()> OnGone;

private:
    void Set(T* object) {
        Attach(object);
        FObject = Attached() ? object : nullptr;
    }
    void Cleared() override {
        FObject = nullptr;
        if (!OnGone) return;
        const std::function<void()> gone = OnGone;
        gone();
    }

    T* FObject = nullptr;
};

}  // namespace cb::rtl
