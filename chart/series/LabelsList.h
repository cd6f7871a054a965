#pragma once
// The labels of a series' points.
#include <string>
#include <utility>
#include <vector>

namespace cb::chart {

class TChartSeries;

// One optional text per point; shorter than the points until a label is given.
class TLabelsList {
public:
    TLabelsList() = default;
    // The texts travel; the series whose points bound the list stays.
    TLabelsList(const TLabelsList& other) : FItems(other.FItems) {}
    TLabelsList& operator=(const TLabelsList& other) {
        FItems = other.FItems;
        return *this;
    }
    TLabelsList& operator=(TLabelsList&& other) noexcept {
        FItems = std::move(other.FItems);
        other.FItems.clear();
        return *this;
    }

    // The series whose points the labels belong to: a label is set, inserted
    // or exchanged only at a point it has. Without one any index from 0 is.
    void SetOwner(const TChartSeries* series) { FOwner = series; }

    int Count() const { return int(FItems.size()); }
    bool Empty() const { return FItems.empty(); }
    // Empty beyond the end.
    std::string Label(int index) const;
    void SetLabel(int index, const std::string& text);
    void Insert(int index, const std::string& text);
    void Delete(int index, int n = 1);
    void Exchange(int i, int j);
    void Clear() { FItems.clear(); }

private:
    // True when index names a point of the owner (any index from 0 without
    // one).
    bool isPoint(int index) const;

    std::vector<std::string> FItems;
    const TChartSeries* FOwner = nullptr;  // owner: the series that keeps this list
};

}  // namespace cb::chart
