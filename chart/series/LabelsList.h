#pragma once
// The labels of a series' points.
#include <string>
#include <vector>

namespace cb::chart {

class TChartSeries;

// One optional text per point; shorter than the points until a label is given.
// The list of a series knows the series (a change repaints it); the series
// stays the list's own when texts are copied or moved into it; a copy of
// the list knows none.
class TLabelsList {
public:
    TLabelsList() = default;
    explicit TLabelsList(TChartSeries* owner) : FOwner(owner) {}
    TLabelsList(const TLabelsList& other) : FItems(other.FItems) {}
    TLabelsList(TLabelsList&& other) noexcept : FItems(std::move(other.FItems)) {}
    TLabelsList& operator=(const TLabelsList& other) {
        FItems = other.FItems;
        return *this;
    }
    TLabelsList& operator=(TLabelsList&& other) noexcept {
        FItems = std::move(other.FItems);
        return *this;
    }

    int Count() const { return int(FItems.size()); }
    bool Empty() const { return FItems.empty(); }
    // Empty beyond the end.
    std::string LabelAt(int index) const;
    // Pads with empty slots up to index; an empty text empties the slot.
    // A label is set, inserted or exchanged only at a point the list's series
    // has (any index from 0 for a list of no series).
    void SetLabelText(int index, const std::string& text);
    // An empty text into an empty list changes nothing (no point has a label).
    void InsertText(int index, const std::string& text);
    void RemoveAt(int index, int n = 1);
    void Exchange(int i, int j);
    // Label i becomes the label at from[i].
    void Reorder(const std::vector<int>& from);
    void ClearLabels();
    // Clears, then takes the other list's texts slot by slot (only at points
    // this list's series has).
    void CopyLabels(const TLabelsList& other);

private:
    // True when index names a point of the series (any index from 0 without one).
    bool isPoint(int index) const;
    bool setLabel(int index, const std::string& text);
    void insert(int index, const std::string& text);
    void erase(int index, int n);
    void exchange(int i, int j);

    std::vector<std::string> FItems;
    TChartSeries* FOwner = nullptr;  // owner
};

}  // namespace cb::chart
