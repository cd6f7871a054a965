#pragma once
// Per-point integer settings of a pie (explode and height percentages):
// an entry per point index, 0 beyond the end. Entries are held to
// kSliceRange, and an index past kSliceIndexRange is not taken (the
// padding up to it would be the memory of every slice before).
#include "chart/core/PropertyRanges.h"

#include <functional>
#include <vector>

namespace cb::chart {

class TSliceValueList {
public:
    explicit TSliceValueList(std::function<void()> onChange) : FOnChange(std::move(onChange)) {}
    int Count() const { return int(FItems.size()); }
    bool Empty() const { return FItems.empty(); }
    int GetValue(int index) const { return index >= 0 && index < Count() ? FItems[std::size_t(index)] : 0; }
    // Pads up to index; repaints the owner when the value changes.
    void SetValue(int index, int value) {
        if (!kSliceIndexRange.Holds(index)) return;
        value = kSliceRange.Hold(value);
        if (index >= Count()) FItems.resize(std::size_t(index) + 1, 0);
        if (FItems[std::size_t(index)] != value) {
            FItems[std::size_t(index)] = value;
            if (FOnChange) FOnChange();
        }
    }
    void RemoveAt(int index) {
        if (index >= 0 && index < Count()) FItems.erase(FItems.begin() + index);
    }
    void PadTo(int count) {
        if (Count() < count) FItems.resize(std::size_t(count), 0);
    }
    void Exchange(int i, int j) { std::swap(FItems.at(std::size_t(i)), FItems.at(std::size_t(j))); }
    // Entry i becomes the entry at from[i] (padded to from's size first).
    void Reorder(const std::vector<int>& from) {
        PadTo(int(from.size()));
        std::vector<int> items(FItems);
        for (std::size_t i = 0; i < from.size(); ++i) items[i] = FItems[std::size_t(from[i])];
        FItems.swap(items);
    }
    void Clear() { FItems.clear(); }
    void Assign(const TSliceValueList& s) { FItems = s.FItems; }

private:
    std::function<void()> FOnChange;
    std::vector<int> FItems;
};

}  // namespace cb::chart
