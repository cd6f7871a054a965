#pragma once
// The series registry as a test found it, put back as it was when the test
// ends (entries in their order), so that a test that takes types out or
// adds its own leaves the registry the next test meets as it was.
#include "chart/series/SeriesTypes.h"

#include <memory>
#include <vector>

namespace charttest {

class TRegistryKept {
public:
    TRegistryKept() {
        for (int i = 0; i < cb::chart::SeriesTypes().Count(); ++i)
            FEntries.push_back(*cb::chart::SeriesTypes().GetItem(i));
    }
    ~TRegistryKept() {
        cb::chart::SeriesTypes().RemoveIf([](const cb::chart::TPlotSeriesType&) { return true; });
        for (const cb::chart::TPlotSeriesType& e : FEntries)
            cb::chart::SeriesTypes().Append(std::make_unique<cb::chart::TPlotSeriesType>(e));
    }
    TRegistryKept(const TRegistryKept&) = delete;
    TRegistryKept& operator=(const TRegistryKept&) = delete;

private:
    std::vector<cb::chart::TPlotSeriesType> FEntries;
};

}  // namespace charttest
