#pragma once
// References to objects the holder does not own (a series, a tool, an image
// list, a cell checker), cleared when the object goes: an object that can be
// referred to so derives from TReferencedObject, and the holder keeps a
// TObjectRef in place of a raw pointer. A reference reads as the pointer it
// holds (nullptr once the object is gone); a holder that must act when the
// object goes sets the reference's OnGone. One thread, the user interface's.
#include <algorithm>
#include <functional>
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

private:
    friend class TObjectRefBase;
    mutable std::vector<TObjectRefBase*> FRefs;
    bool FGoing = false;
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

inline TReferencedObject::~TReferencedObject() {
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
