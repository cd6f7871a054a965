#pragma once
// One column of a series' points: a growable array of doubles with a name,
// an insert order, a date-time flag and lazily computed statistics; and the
// list of a series' columns (0 = X, 1 = Y, then the extra columns).
#include "chart/core/OwnedList.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace cb::chart {

class TChartSeries;

enum TChartListOrder {
    loNone,
    loAscending,
    loDescending
};

// Values the storage grows by when an insert finds it full (process-wide).
int& ValueListGrowStep();

// The most values one list holds (a gigabyte of doubles): a count past it
// raises ChartException instead of asking for memory no chart can use.
inline constexpr int kMaxValueCount = 1 << 27;
// The most one growth adds, whatever the growth step says (8 MB).
inline constexpr int kMaxGrowStep = 1 << 20;

class TChartValueList {
public:
    // Appends itself to the owner's value lists (owner may be nullptr).
    TChartValueList(TChartSeries* owner, const std::string& name);
    TChartValueList(const TChartValueList&) = delete;
    TChartValueList& operator=(const TChartValueList&) = delete;
    virtual ~TChartValueList();

    // --- stored settings ---
    bool DateTime() const { return FDateTime; }
    void SetDateTime(bool on);
    const std::string& Name() const { return FName; }
    void SetName(const std::string& name) { FName = name; }
    TChartListOrder Order() const { return FOrder; }
    // Stored values are not re-sorted.
    void SetOrder(TChartListOrder order) { FOrder = order; }
    const std::string& ValueSource() const { return FValueSource; }
    void SetValueSource(const std::string& source);
    bool IsDateTimeStored() const { return FDateTime != FDefaultDateTime; }
    // DateTime and its unstored default together.
    void SetDefaultDateTime(bool on);

    TChartSeries* Owner() const { return FOwner; }

    // --- values ---
    int ValueCount() const { return FCount; }
    // Grows the storage as needed; new values are 0. Negative, or past
    // kMaxValueCount, raises.
    void SetValueCount(int n);
    int Capacity() const { return int(FValues.size()); }
    // Checked access (ChartException for an index outside 0..count-1).
    double Value(int index) const;
    double operator[](int index) const { return Value(index); }
    // Checked; marks the statistics out of date. A list holds numbers
    // only: a value that is no finite number is stored as 0, and the owner's
    // point at the index becomes a null point.
    void SetValue(int index, double value);
    // The values in use, for bulk reading.
    const double* Data() const { return FValues.data(); }

    // A value that is no finite number enters as 0 (TChartSeries::AddPoint
    // makes the point a null point).
    virtual int AddValue(double value);
    virtual void ClearValues();
    // index may be 0..count; as AddValue.
    virtual void InsertValueAt(int index, double value);
    virtual void DeleteValue(int index);
    void DeleteRange(int index, int n);

    // The value the next ordered insert stores (as AddValue: a value that
    // is no finite number as 0).
    double ParkedValue() const { return FParked; }
    void SetParkedValue(double v) { FParked = v; }
    // Inserts the parked value by Order; returns its index.
    int InsertParkedValue();

    // Raise ChartException on an empty list.
    double FirstValue() const;
    double LastValue() const;
    // First index in first..last holding exactly value, else -1.
    int FindValueBetween(int first, int last, double value) const;
    int FindValue(double value) const { return FindValueBetween(0, FCount - 1, value); }

    // --- statistics (recomputed on first read after a change) ---
    double Highest();
    double Lowest();
    double Sum();
    double SumOfMagnitudes();
    // Replaces the stored sum of magnitudes until the next change (a pie
    // counts the values it grouped once, through its other slice).
    void OverrideSumOfMagnitudes(double v) {
        SumOfMagnitudes();
        FAbsSum = v;
    }
    double Spread() { return Highest() - Lowest(); }
    void RecalcStats();
    bool Modified() const { return FModified; }
    void SetModified(bool on) { FModified = on; }
    // Counts of the changes so far: values written in place (SetValue), and
    // values that came, went or moved. Whoever keeps values of the list
    // across a turn of the event loop tells from these whether they still
    // stand.
    std::uint64_t ValueWrites() const { return FValueWrites; }
    std::uint64_t LayoutChanges() const { return FLayoutChanges; }

    // --- reordering ---
    void ExchangeValues(int i, int j);
    // The values of the two lists trade places (settings and names stay).
    void SwapValues(TChartValueList& other);
    void FillWithIndexes();
    // Every value one place to the front, the first becomes the last.
    void RotateValues();
    int CompareValues(int i, int j) const;
    // Sorts by Order, moving every column, colour and label of the owner
    // at once (points of equal values keep their order); the owner's
    // dependents are told once.
    void SortByOrder();
    // Value i becomes the value at from[i] (from holds each index of the
    // list once); tells no one.
    void Reorder(const std::vector<int>& from);

    // Order, DateTime and ValueSource (not the values, not Name).
    void Assign(const TChartValueList& source);

    // Trades the values for count values of another store (a paint's own
    // points in place of the held ones, and back): no change is counted,
    // the statistics go out of date. values holds at least count values.
    void ExchangeStorage(std::vector<double>& values, int& count);
    // Stored properties that are read and never written ("Multiplier": any
    // value other than 1 shows the obsolete-property error, loading goes
    // on). False for a name that is not one of them.
    bool ReadLegacyProperty(const std::string& name, const std::string& value);

private:
    void checkIndex(int index, int limit) const;
    void grow(int needed);
    // Every change of the values passes here: the statistics go out of
    // date and the change is counted.
    void changed(bool layout) {
        FModified = true;
        ++(layout ? FLayoutChanges : FValueWrites);
    }

    bool FDateTime = false;
    double FHighest = 0;
    double FLowest = 0;
    std::string FName;
    TChartListOrder FOrder = loNone;
    TChartSeries* FOwner = nullptr;  // owner
    double FParked = 0;
    double FSum = 0;
    double FAbsSum = 0;
    std::string FValueSource;
    bool FDefaultDateTime = false;
    int FCount = 0;
    std::vector<double> FValues;
    bool FModified = true;
    std::uint64_t FValueWrites = 0, FLayoutChanges = 0;
};

// The value lists of one series, owned, in creation order. A list made with
// its series as owner joins here; one that is destroyed leaves.
class TChartValueLists {
public:
    TChartValueLists() = default;
    ~TChartValueLists();
    int Count() const { return FItems.Count(); }
    TChartValueList* ValueListAt(int index) const;
    TChartValueList* operator[](int index) const { return ValueListAt(index); }
    void Add(TChartValueList* list);
    // A new list of the series, held here.
    TChartValueList* Make(TChartSeries* owner, const std::string& name);
    // Forgets the list without freeing it (a list that is destroyed).
    void Remove(TChartValueList* list);
    // Frees every list.
    void Clear();

private:
    TOwnedList<TChartValueList> FItems;
};

}  // namespace cb::chart
