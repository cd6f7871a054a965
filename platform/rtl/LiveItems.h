#pragma once
// The one way to walk objects while calling out: a handler, a listener, an
// event or a virtual that callers override may free what the walk holds
// (the object at hand, one still to come, the walk's holder). The walk holds
// each object by a reference that clears as it goes, and yields an object
// only when it is still there at its turn:
//
//     for (TChartSeries* s : cb::rtl::LiveItems(list.Items())) s->SetActive(on);
//
// Given a holder, the walk also ends as soon as the holder goes (its
// members must not be read then):
//
//     for (TPlotCustomTool* t : cb::rtl::LiveItems(Tools().Items(), this)) ...
//
// The objects derive from TReferencedObject. The list walked is a copy taken
// at the start: objects added during the walk are not reached.
#include "platform/rtl/ObjectRef.h"

#include <cstddef>
#include <iterator>
#include <memory>
#include <type_traits>
#include <vector>

namespace cb::rtl {

namespace live_detail {

template <class P>
auto* Address(const P& p) {
    if constexpr (std::is_pointer_v<P>)
        return p;
    else if constexpr (requires { p.get(); })
        return p.get();  // a smart pointer
    else if constexpr (requires { p.Get(); })
        return p.Get();  // a guard
    else
        return &p;  // the objects themselves
}

}  // namespace live_detail

template <class T>
class TLiveItems {
public:
    template <class Range>
    explicit TLiveItems(const Range& items, const TReferencedObject* holder = nullptr) {
        if (holder) FHolder = std::make_unique<TObjectRef<const TReferencedObject>>(holder);
        FRefs.reserve(std::size(items));
        for (const auto& item : items) FRefs.emplace_back(live_detail::Address(item));
    }
    TLiveItems(const TLiveItems&) = delete;
    TLiveItems& operator=(const TLiveItems&) = delete;

    // The walk's holder went (never, for a walk without one).
    bool HolderGone() const { return FHolder && !FHolder->Get(); }

    class iterator {
    public:
        using value_type = T*;
        using difference_type = std::ptrdiff_t;
        iterator() = default;
        T* operator*() const { return FWalk->FRefs[FAt].Get(); }
        iterator& operator++() {
            ++FAt;
            Skip();
            return *this;
        }
        bool operator==(const iterator& other) const { return FAt == other.FAt; }
        bool operator!=(const iterator& other) const { return FAt != other.FAt; }

    private:
        friend class TLiveItems;
        iterator(const TLiveItems* walk, std::size_t at) : FWalk(walk), FAt(at) { Skip(); }
        // Past what went; to the end once the holder went.
        void Skip() {
            const std::size_t end = FWalk->FRefs.size();
            if (FWalk->HolderGone()) FAt = end;
            while (FAt < end && !FWalk->FRefs[FAt].Get()) ++FAt;
        }
        const TLiveItems* FWalk = nullptr;  // local: the walk outlives its iterators
        std::size_t FAt = 0;
    };

    iterator begin() const { return iterator(this, 0); }
    iterator end() const { return iterator(this, FRefs.size()); }

private:
    std::vector<TObjectRef<T>> FRefs;
    std::unique_ptr<TObjectRef<const TReferencedObject>> FHolder;
};

// A walk over a copy of the items (pointers, smart pointers or guards), with
// an optional holder whose going ends it.
template <class Range>
auto LiveItems(const Range& items, const TReferencedObject* holder = nullptr) {
    using P = decltype(live_detail::Address(*std::begin(items)));
    return TLiveItems<std::remove_pointer_t<P>>(items, holder);
}

}  // namespace cb::rtl
