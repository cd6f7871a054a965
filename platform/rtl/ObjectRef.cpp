#include "platform/rtl/ObjectRef.h"

namespace cb::rtl {

namespace {

void DestroyWaiting(void* object) {
    DestroyReferencedNow(static_cast<TReferencedObject*>(object));
}

}  // namespace

// The object goes now, its parts with it: inside its destruction, a delete
// of a part it owns is the owner's going, not a call's.
void DestroyReferencedNow(TReferencedObject* object) {
    ForgetDeferred(object);
    object->FDestroying = true;
    const TSettled settled;
    void* whole = dynamic_cast<void*>(object);
    object->~TReferencedObject();
    ::operator delete(whole);
}

void TReferencedObject::operator delete(TReferencedObject* object, std::destroying_delete_t) {
    // Its destruction is under way (a handler its destructor ran deletes
    // it): that destruction goes on, once.
    if (object->FDestroying) return;
    if (TCallDepth::Busy() && !object->GoesAtOnce()) {
        if (!DeferFree(object, &DestroyWaiting)) return;  // it already waits
        object->Withdraw();
        object->ClearRefs();
        return;
    }
    DestroyReferencedNow(object);
}

}  // namespace cb::rtl
