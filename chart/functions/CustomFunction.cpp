#include "chart/functions/CustomFunction.h"

#include "chart/core/PlotExceptions.h"
#include "chart/core/PropertyRanges.h"
#include "chart/series/ChartSeries.h"
#include "platform/rtl/Event.h"

#include <string>

namespace cb::chart {

TCustomPlotFunction::TCustomPlotFunction() {
    SetPeriod(1);
    FNeedsNoSource = true;
}

void TCustomPlotFunction::CheckNumPoints(std::int64_t n) {
    if (!kCustomFunctionPointsRange.Holds(n))
        throw ChartException("The number of points must be from 0 to " +
                             std::to_string(kCustomFunctionPointsRange.High) + ", not " + std::to_string(n) + ".");
}

void TCustomPlotFunction::SetNumPoints(int n) {
    CheckNumPoints(n);
    if (FSettings.NumPoints == n) return;
    FSettings.NumPoints = n;
    Recalculate();
}

void TCustomPlotFunction::SetStartX(double x) {
    x = kValueRange.Hold(x);
    if (FSettings.StartX == x) return;
    FSettings.StartX = x;
    Recalculate();
}

void TCustomPlotFunction::Assign(const TPlotFunction& source) {
    TPlotFunction::Assign(source);
    if (auto* s = dynamic_cast<const TCustomPlotFunction*>(&source)) FSettings = s->FSettings;
}

std::unique_ptr<TPlotFunction> TCustomPlotFunction::Clone() const {
    auto copy = CloneFunction(*this);
    static_cast<TCustomPlotFunction&>(*copy).OnCalculate = OnCalculate;
    return copy;
}

void TCustomPlotFunction::AddPointsFromSource(TChartSeries* source) {
    (void)source;
    TChartSeries* out = ParentSeries();
    if (!OnCalculate || !out || Updating()) return;
    // The handlers may free the filled series or this function, or take the
    // function from its series: the work ends then, reading nothing of
    // either. A handler that changes the settings refills the series anew
    // (a fill of its own, inside): this one ends on what that one left.
    const cb::rtl::TObjectRef<TChartSeries> held(out);
    const cb::rtl::TObjectRef<TCustomPlotFunction> self(this);
    const unsigned fill = ++FFill;
    const auto stands = [&] { return held && self && FFill == fill && ParentSeries() == out; };
    out->RemoveAllPoints();
    if (!stands()) return;
    const int count = FSettings.NumPoints;
    const double step = Period();
    double x = FSettings.StartX;
    for (int i = 0; i < count; ++i) {
        double y = 0;
        const auto calculate = OnCalculate;
        cb::rtl::CallOut(calculate, this, x, y);
        if (!stands()) return;
        if (out->YMandatory())
            out->AddPoint(x, y);
        else
            out->AddPoint(y, x);
        if (!stands()) return;
        x += step;
    }
}

}  // namespace cb::chart
