#pragma once
// TFilter: the row filter's conditions, each a column and a condition on
// its text (rows/GridRowFilter.h applies them).
#include "grid/util/GridTypes.h"

#include <cstddef>
#include <string>
#include <vector>

namespace cb::grid {

struct TFilterData {
    int Column = 0;
    std::string Condition;
    bool CaseSensitive = true;
};

// The row filter conditions, reached by index; an index outside the list
// raises EExtGridError and changes nothing.
class TFilter {
public:
    TFilterData& Add() { return FItems.emplace_back(); }
    int Count() const { return int(FItems.size()); }
    TFilterData& Item(int index) { return FItems[Checked(index)]; }
    const TFilterData& Item(int index) const { return FItems[Checked(index)]; }
    void Delete(int index) { FItems.erase(FItems.begin() + std::ptrdiff_t(Checked(index))); }
    void Clear() { FItems.clear(); }

private:
    std::size_t Checked(int index) const {
        if (index < 0 || index >= Count())
            throw EExtGridError("List index out of bounds (" + std::to_string(index) + ")");
        return std::size_t(index);
    }
    std::vector<TFilterData> FItems;
};

}  // namespace cb::grid
