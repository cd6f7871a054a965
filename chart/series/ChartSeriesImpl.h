#pragma once
// The private part of TChartSeries: where its points are kept. Only the
// files that implement TChartSeries include this.
#include "chart/series/ChartSeries.h"
#include "chart/series/ChartValueList.h"
#include "chart/series/LabelsList.h"

#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace cb::chart {

struct TChartSeries::TImpl {
    explicit TImpl(TChartSeries* series) : Labels(series) {}
    // X, Y, then the extra lists of the series type.
    TChartValueLists ValueLists;
    TLabelsList Labels;
    // One per point once a point has a colour of its own.
    std::vector<TColor> Colors;
    bool HasColors = false;
    bool ManualData = false;
    bool DontSave = false;
    bool ForceSave = false;
    // "DataSources" read and not yet linked.
    std::optional<std::vector<std::string>> SourceNames;
    // Points added while this is positive come from a source, a function or
    // the sample generator, not by hand.
    int Filling = 0;
    int SampleCount = 0;
    // The points the last paint drew, when they are not the held ones (a
    // pie's other slice, an animation's values): value lists of no series
    // in the order of ValueLists, labels and colours. None: drawing reads
    // the held points.
    struct TDrawn {
        TChartValueLists Lists;
        TLabelsList Labels;
        std::vector<TColor> Colors;
        bool HasColors = false;
    };
    std::unique_ptr<TDrawn> Drawn;
    // From the start of a paint to its end (paints within it counted).
    int Painting = 0;
    // The held points changed during the paint: the drawn ones go at its end.
    bool DrawnOutdated = false;
    // Changes of the points under way, nested.
    int Changing = 0;
    TChartSeries::TDrawnValue DrawnValues;
    unsigned SampleSeed = 0;
};

}  // namespace cb::chart
