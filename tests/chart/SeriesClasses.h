#pragma once
// The series classes the program registers, each once, for tests whose rows
// come from the registry.
#include "chart/component/StandardSeries.h"
#include "chart/series/SeriesTypes.h"

#include <set>
#include <string>
#include <vector>

namespace charttest {

inline std::vector<const cb::chart::TSeriesClass*> RegisteredSeriesClasses() {
    using namespace cb::chart;
    RegisterStandardSeriesTypes();
    RegisterExtendedSeriesTypes();
    std::vector<const TSeriesClass*> out;
    std::set<std::string> seen;
    for (int i = 0; i < SeriesTypes().Count(); ++i)
        if (const TSeriesClass* c = SeriesTypes().GetItem(i)->SeriesClass; c && seen.insert(c->Name).second)
            out.push_back(c);
    return out;
}

}  // namespace charttest
