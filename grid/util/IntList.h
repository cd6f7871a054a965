#pragma once
// A list of integers tied to a cell, with a change callback.
#include "platform/rtl/ObjectRef.h"

#include <cstddef>
#include <functional>
#include <string>
#include <vector>

namespace cb::grid {

class TIntList : public cb::rtl::TReferencedObject {
public:
    TIntList(int col = 0, int row = 0) : CellCol(col), CellRow(row) {}
    ~TIntList() override = default;

    int CellCol;
    int CellRow;
    std::function<void(TIntList& list, int col, int row)> OnChange;

    int Count() const { return int(FItems.size()); }
    // An index outside the list raises EExtGridError and changes nothing.
    int Item(int index) const;
    void SetItem(int index, int value);
    void AddValue(int value);
    void DeleteValue(int index);
    void InsertValue(int index, int value);
    void Clear() { FItems.clear(); }
    int IndexOf(int value) const;
    std::string ToCommaText() const;
    // Items that are not integers raise cb::rtl::EConvertError; the ones
    // before stay.
    void FromCommaText(const std::string& text);
    const std::vector<int>& Items() const { return FItems; }

protected:
    void Changed();
    std::size_t Checked(int index) const;
    std::vector<int> FItems;
};

}  // namespace cb::grid
