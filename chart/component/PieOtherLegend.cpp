/*
 * Gives a pie series' other slice a legend of its own. OtherSliceLegend installs a
 * TPieOtherChartLegend on the slice unless the slice already has one, then returns its chart
 * legend. That wrapper owns a values legend listing the pie, starts it hidden, rebinds it to the
 * pie before each paint and rebuilds it when the pie moves to another chart.
 */
#include "chart/component/PieOtherLegend.h"

#include "chart/series/pie/PieSeries.h"
#include "chart/tools/CustomAxisPanel.h"
#include "platform/rtl/CallDepth.h"

#include <utility>

namespace cb::chart {

namespace {

class TPieOtherChartLegend : public TPieOtherLegend {
public:
    explicit TPieOtherChartLegend(TPieSeries& owner) : FOwner(owner), FLegend(make(owner.ParentChart())) {
        FLegend->Hide();
    }

    TChartLegend* Legend() override { return FLegend.get(); }
    bool Visible() override { return FLegend->Visible(); }
    void Paint() override {
        FLegend->SetLegendSeries(&FOwner);
        FLegend->Paint();
    }
    void SetChart(TSeriesChart* chart) override {
        // Same chart: the legend is kept as it is.
        if (FLegend->Chart() == chart) return;
        // A legend lists the series of the chart it was made for.
        std::unique_ptr<TChartLegend> moved = make(chart);
        moved->Assign(*FLegend);
        moved->SetLegendSeries(&FOwner);
        // When no call is under way, old is deleted at the end of this scope.
        std::unique_ptr<TChartLegend> old = std::exchange(FLegend, std::move(moved));
        // Moved by a handler of its own paint, the old legend still paints:
        // it is deleted once the calls under way end.
        if (cb::rtl::TCallDepth::Busy())
            cb::rtl::DeferFree(old.release(), [](void* waiting) { delete static_cast<TChartLegend*>(waiting); });
    }
    std::unique_ptr<TPieOtherLegend> Clone(TPieSeries& owner) override {
        auto copy = std::make_unique<TPieOtherChartLegend>(owner);
        copy->FLegend->Assign(*FLegend);
        // Binds the copy to its new pie, not to the pie it was copied from.
        copy->FLegend->SetLegendSeries(&owner);
        return copy;
    }

private:
    std::unique_ptr<TChartLegend> make(TSeriesChart* chart) const {
        auto legend = std::make_unique<TChartLegend>(chart);
        legend->SetLegendStyle(lsValues);
        legend->SetLegendSeries(&FOwner);
        return legend;
    }

    TPieSeries& FOwner;  // owner
    std::unique_ptr<TChartLegend> FLegend;
};

}  // namespace

TChartLegend& OtherSliceLegend(TPieSeries& pie) {
    TPieOtherSlice& slice = pie.OtherSlice();
    // A missing legend or one of another kind is replaced by a new one for this pie.
    if (!dynamic_cast<TPieOtherChartLegend*>(slice.Legend()))
        slice.SetLegend(std::make_unique<TPieOtherChartLegend>(pie));
    return *static_cast<TPieOtherChartLegend*>(slice.Legend())->Legend();
}

}  // namespace cb::chart
