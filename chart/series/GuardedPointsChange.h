#pragma once
// A change of a series' points that calls out on its way (tells the
// dependents, whose handlers may free the series): as TPointsChange, and it
// ends on a series that went with nothing more to end. Gone() says the
// series went, so the change reads none of it from then on.
#include "chart/series/ChartSeries.h"
#include "platform/rtl/ObjectRef.h"

namespace cb::chart {

class TGuardedPointsChange {
public:
    explicit TGuardedPointsChange(TChartSeries* series) : FSeries(series), FHadSeries(series != nullptr) {
        if (FSeries) FSeries->BeginPointsChange();
    }
    ~TGuardedPointsChange() {
        if (FSeries) FSeries->EndPointsChange();
    }
    TGuardedPointsChange(const TGuardedPointsChange&) = delete;
    TGuardedPointsChange& operator=(const TGuardedPointsChange&) = delete;
    // The series went during the change.
    bool Gone() const { return FHadSeries && !FSeries; }

private:
    THeldPointsScope FHeld;
    cb::rtl::TObjectRef<TChartSeries> FSeries;
    bool FHadSeries;
};

}  // namespace cb::chart
