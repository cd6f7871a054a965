#pragma once
// The private part of TChartSeries: where its points are kept. Only the
// files that implement TChartSeries include this.
#include "chart/series/ChartSeries.h"
#include "chart/series/ChartValueList.h"
#include "chart/series/LabelsList.h"

#include <optional>
#include <string>
#include <vector>

namespace cb::chart {

struct TChartSeries::TImpl {
    explicit TImpl(TChartSeries* series) : Labels(series, &HeldLabels) {}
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
    // While a paint draws its own points: the held ones, per value list
    // with its count, and the held labels and colours. While a change of
    // the points made during the paint lasts, the two trade places: the
    // held points stand in the lists and the paint's wait here
    // (ViewSetAside).
    bool ViewShown = false;
    bool ViewSetAside = false;
    // From the start of a paint to its end.
    bool Painting = false;
    // Changes of the points under way, nested.
    int Changing = 0;
    std::vector<std::vector<double>> HeldValues;
    std::vector<int> HeldCounts;
    TLabelsList HeldLabels;
    std::vector<TColor> HeldColors;
    bool HeldHasColors = false;
    TChartSeries::TDrawnValue DrawnValues;
    // The view takes the lists' place; the lists' points go to the held store.
    void Show(TChartSeries::TPointsView& view);
    // The points in the lists and those in the held store trade places.
    void TradeShownAndHeld();
    void DropHeld();
    unsigned SampleSeed = 0;
};

}  // namespace cb::chart
