#pragma once
// An ordered list of series that only looks at them.
#include "platform/rtl/ObjectRef.h"

#include <memory>
#include <vector>

namespace cb::chart {

class TChartSeries;

// Series in order; does not own them. Each is held through a guard: a series
// that goes leaves the list.
class TCustomSeriesList {
public:
    TCustomSeriesList() = default;
    // A copy lists the same series (and follows their going on its own).
    TCustomSeriesList(const TCustomSeriesList& other);
    TCustomSeriesList& operator=(const TCustomSeriesList& other);
    virtual ~TCustomSeriesList();
    int Count() const { return int(FItems.size()); }
    TChartSeries* SeriesAt(int index) const;
    TChartSeries* operator[](int index) const { return SeriesAt(index); }
    int IndexOf(const TChartSeries* s) const;
    void Add(TChartSeries* s) { Insert(Count(), s); }
    void Insert(int index, TChartSeries* s);
    void Remove(const TChartSeries* s);
    void Delete(int index);
    void Exchange(int i, int j);
    void Clear() { FItems.clear(); }
    // The series in order, as they are now.
    std::vector<TChartSeries*> Items() const;

protected:
    // Puts series at index in place of the one there.
    void Put(int index, TChartSeries* s);

private:
    using TEntry = std::unique_ptr<cb::rtl::TObjectRef<TChartSeries>>;
    TEntry Entry(TChartSeries* s);

    std::vector<TEntry> FItems;
};

}  // namespace cb::chart
