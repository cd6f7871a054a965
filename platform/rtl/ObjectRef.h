#pragma once
// References to objects the holder does not own (an image list, a picture
// container, a cell checker), cleared when the object goes: an object that
// can be referred to so derives from TReferencedObject, and the holder keeps
// a TObjectRef in place of a raw pointer. A reference reads as the pointer it
// holds (nullptr once the object is gone). One thread, the user interface's.
#include <algorithm>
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
};

class TObjectRefBase {
protected:
    TObjectRefBase() = default;
    ~TObjectRefBase() { Attach(nullptr); }
    // Registers with the object (and leaves the one before).
    void Attach(const TReferencedObject* object) {
        if (object == FTarget) return;
        if (FTarget) {
            auto& refs = FTarget->FRefs;
            refs.erase(std::remove(refs.begin(), refs.end(), this), refs.end());
        }
        FTarget = object;
        if (FTarget) FTarget->FRefs.push_back(this);
    }
    // The object went.
    virtual void Cleared() { FTarget = nullptr; }

private:
    friend class TReferencedObject;
    const TReferencedObject* FTarget = nullptr;
};

inline TReferencedObject::~TReferencedObject() {
    // Each reference clears itself and leaves the list.
    const std::vector<TObjectRefBase*> refs = std::move(FRefs);
    for (TObjectRefBase* ref : refs) ref->Cleared();
}

template <class T>
class TObjectRef : private TObjectRefBase {
public:
    TObjectRef() = default;
    TObjectRef(T* object) { Set(object); }  // NOLINT: reads as the pointer it holds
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

private:
    void Set(T* object) {
        FObject = object;
        Attach(object);
    }
    void Cleared() override {
        TObjectRefBase::Cleared();
        FObject = nullptr;
    }

    T* FObject = nullptr;
};

}  // namespace cb::rtl
