#pragma once
// The zip library's lists of objects: a list that may own its items, and a
// sorted list on top of it whose descendants supply the comparison.
#include "platform/rtl/Exception.h"

#include <cstdio>
#include <string>
#include <type_traits>
#include <typeinfo>
#include <vector>

namespace cb::zip {

inline constexpr int kMaxListSize = 536870910;

// The class's own name as its source spells it ("TZipHeaderInfo"), for
// messages: without namespaces, template arguments or the compiler's mangling.
std::string ClassNameOf(const char* mangledName);
inline std::string ClassNameOf(const std::type_info& type) {
    return ClassNameOf(type.name());
}

[[noreturn]] inline void ListIndexError(int index) {
    char msg[64];
    std::snprintf(msg, sizeof msg, "List index out of bounds (%d)", index);
    throw cb::rtl::EListError(msg);
}

// Items are raw pointers; with OwnsObjects the list deletes what it holds
// (when an item is deleted, the list cleared or destroyed).
template <class T>
class TObjectList {
public:
    explicit TObjectList(bool ownsObjects = true) : FOwnsObjects(ownsObjects) {}
    TObjectList(const TObjectList&) = delete;
    TObjectList& operator=(const TObjectList&) = delete;
    virtual ~TObjectList() { Clear(); }

    bool OwnsObjects() const { return FOwnsObjects; }
    int Count() const { return FCount; }
    int Capacity() const { return FCapacity; }
    T* Items(int index) const {
        if (index < 0 || index >= FCount) ListIndexError(index);
        return FItems[static_cast<std::size_t>(index)];
    }
    T* operator[](int index) const { return Items(index); }

    virtual void Put(int index, T* item) {
        if (index < 0 || index >= FCount) ListIndexError(index);
        FItems[static_cast<std::size_t>(index)] = item;
    }
    // Appends; returns the new index.
    virtual int Add(T* item) {
        if (FCount == FCapacity) Grow();
        FItems.push_back(item);
        return FCount++;
    }
    // index 0..Count; later items move up.
    virtual void Insert(int index, T* item) {
        if (index < 0 || index > FCount) ListIndexError(index);
        if (FCount == FCapacity) Grow();
        FItems.insert(FItems.begin() + index, item);
        ++FCount;
    }
    // Removes the item, freeing it when the list owns it.
    void Delete(int index) { FreeObject(Extract(index)); }
    // Removes the item and hands it to the caller.
    T* Extract(int index) {
        T* item = Items(index);
        FItems.erase(FItems.begin() + index);
        --FCount;
        return item;
    }
    // Frees the items it owns; count and capacity become 0.
    // The list is empty before the first item goes: an item whose
    // destructor looks for itself or a sibling in the list finds nothing.
    void Clear() {
        std::vector<T*> items;
        items.swap(FItems);
        FCount = FCapacity = 0;
        for (T* item : items) FreeObject(item);
    }
    // By identity; -1 when absent.
    virtual int IndexOf(const T* item) const {
        for (int i = 0; i < FCount; ++i)
            if (FItems[static_cast<std::size_t>(i)] == item) return i;
        return -1;
    }
    T* First() const { return Items(0); }
    T* Last() const { return Items(FCount - 1); }
    // The item after (forward) or before item; with no item the first or
    // last; nullptr past either end.
    T* Neighbour(const T* item, bool forward) const {
        if (!item) return forward ? First() : Last();
        const int i = IndexOf(item);
        if (i < 0) {
            const std::type_info* type = &typeid(T);
            if constexpr (std::is_polymorphic_v<T>) type = &typeid(*item);
            throw cb::rtl::EListError("tObject " + ClassNameOf(*type) + " not in item list");
        }
        const int j = forward ? i + 1 : i - 1;
        return j >= 0 && j < FCount ? FItems[static_cast<std::size_t>(j)] : nullptr;
    }
    // The capacity is a promise of room: the places are taken as items come.
    void SetCapacity(int newCapacity) {
        if (newCapacity < FCount || newCapacity > kMaxListSize) ListIndexError(newCapacity);
        FCapacity = newCapacity;
    }
    // A larger count fills the new places with nullptr.
    void SetCount(int newCount) {
        if (newCount < 0 || newCount > kMaxListSize) ListIndexError(newCount);
        if (newCount > FCapacity) SetCapacity(newCount);
        // The dropped items leave the list before they go.
        std::vector<T*> dropped;
        if (newCount < FCount) dropped.assign(FItems.begin() + newCount, FItems.end());
        FItems.resize(static_cast<std::size_t>(newCount), nullptr);
        FCount = newCount;
        for (T* item : dropped) FreeObject(item);
    }

protected:
    void Grow() {
        const int delta = FCapacity > 8 ? 16 : (FCapacity > 4 ? 8 : 4);
        SetCapacity(FCapacity + delta);
    }
    void FreeObject(T* item) {
        if (FOwnsObjects) delete item;
    }
    std::vector<T*> FItems;  // part: freed here when it owns its objects, else its user's; Count long

private:
    bool FOwnsObjects;
    int FCount = 0;
    int FCapacity = 0;
};

enum class TDuplicates : unsigned char {
    dupIgnore,
    dupAccept,
    dupError
};

// Kept in the order of Compare. Add places an item at its sorted place.
template <class T>
class TSortedObjectList : public TObjectList<T> {
public:
    TSortedObjectList(bool ownsObjects, TDuplicates duplicates)
        : TObjectList<T>(ownsObjects), FDuplicates(duplicates) {}

    TDuplicates Duplicates() const { return FDuplicates; }

    // Negative places a before b.
    virtual int Compare(const T* a, const T* b) const = 0;

    void Put(int, T*) override { throw cb::rtl::EListError("Cannot <Put> an Object in a sorted list!"); }
    // Returns the index, or -1 when an equal item was there and duplicates
    // are ignored (the caller keeps the item). dupError raises.
    int Add(T* item) override {
        int index;
        if (Find(item, index)) {
            if (FDuplicates == TDuplicates::dupIgnore) return -1;
            if (FDuplicates == TDuplicates::dupError) throw cb::rtl::EListError("Duplicate Object index");
        }
        TObjectList<T>::Insert(index, item);
        return index;
    }
    void Insert(int, T* item) override { Add(item); }
    // By identity, as in any list: the search finds the run of equal items,
    // and the run is walked for this one (duplicates may be accepted).
    int IndexOf(const T* item) const override {
        int index;
        if (!Find(item, index)) return -1;
        for (int i = index; i < this->Count(); ++i) {
            const T* other = this->FItems[static_cast<std::size_t>(i)];
            if (other == item) return i;
            if (Compare(other, item) != 0) break;
        }
        return -1;
    }
    // Binary search; with duplicates accepted the index is the first place
    // of an equal run, so a new equal item goes before the old ones.
    bool Find(const T* key, int& index) const {
        int low = 0, high = this->Count() - 1;
        bool found = false;
        while (low <= high) {
            const int mid = (low + high) / 2;
            const int c = Compare(this->FItems[static_cast<std::size_t>(mid)], key);
            if (c < 0) {
                low = mid + 1;
            } else {
                high = mid - 1;
                if (c == 0) {
                    found = true;
                    if (FDuplicates != TDuplicates::dupAccept) low = mid;
                }
            }
        }
        index = low;
        return found;
    }

private:
    TDuplicates FDuplicates;
};

}  // namespace cb::zip
