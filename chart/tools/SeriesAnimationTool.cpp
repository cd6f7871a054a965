#include "chart/tools/SeriesAnimationTool.h"

#include "chart/core/PlotExceptions.h"
#include "chart/core/PlotTexts.h"
#include "chart/series/ChartSeries.h"

#include <QTimer>

#include <algorithm>
#include <string>

namespace cb::chart {

TSeriesAnimationTool::TSeriesAnimationTool() : FTimer(std::make_unique<QTimer>()) {
    QObject::connect(FTimer.get(), &QTimer::timeout, [this] { step(); });
}

TSeriesAnimationTool::~TSeriesAnimationTool() {
    // The series lives on: it gets its values back.
    if (FRunning) finish(true);
}

std::string TSeriesAnimationTool::DescriptionText() const {
    return PlotText(TPlotText::txtToolSeriesAnimation);
}

void TSeriesAnimationTool::SetSteps(int steps) {
    if (steps < 1)
        throw ChartException("Series animation: Steps must be at least 1, not " + std::to_string(steps) + ".");
    FSteps = steps;
}

void TSeriesAnimationTool::SetSeries(TChartSeries* series) {
    if (series != Series() && FRunning) finish(true);
    TPlotCustomToolSeries::SetSeries(series);
}

void TSeriesAnimationTool::SeriesGone() {
    // The series went: stop without touching it.
    if (FRunning) finish(false);
}

void TSeriesAnimationTool::Play() {
    TChartSeries* s = Series();
    if (!s || FRunning || s->PointCount() == 0) return;
    TChartValueList& list = s->MandatoryList();
    FKept.assign(list.Data(), list.Data() + list.ValueCount());
    FWritten = FKept;
    FYMandatory = s->YMandatory();
    FSeenWrites = list.ValueWrites();
    FSeenLayout = list.LayoutChanges();
    s->HoldUpdates();
    FRunning = true;
    FForward = true;
    startPass();
    FTimer->start(FInterval);
}

bool TSeriesAnimationTool::untouched() {
    TChartSeries* s = Series();
    if (!s || s->YMandatory() != FYMandatory) return false;
    const TChartValueList& list = s->MandatoryList();
    return list.LayoutChanges() == FSeenLayout && list.ValueWrites() == FSeenWrites;
}

void TSeriesAnimationTool::write(int first, int last, double f, double add) {
    TChartValueList& list = Series()->MandatoryList();
    for (int j = first; j < last; ++j) {
        const double v = f * FKept[std::size_t(j)] + add;
        list.SetValue(j, v);
        FWritten[std::size_t(j)] = v;
    }
    FSeenWrites = list.ValueWrites();
}

void TSeriesAnimationTool::startPass() {
    FStart = FStartAtMin ? *std::min_element(FKept.begin(), FKept.end()) : FStartValue;
    write(0, int(FKept.size()), 0, FStart);
    FGroup = 0;
    FStep = 0;
    Series()->InvalidateChart();
}

void TSeriesAnimationTool::step() {
    TChartSeries* s = Series();
    if (!FRunning || !s) return;
    // Changed by someone else since the last step: the animation ends.
    if (!untouched()) {
        finish(true);
        return;
    }
    const int n = int(FKept.size());
    const int size = FDrawEvery == 0 ? n : FDrawEvery;
    const int first = FGroup * size, last = std::min(n, first + size);
    const bool backward = FLoop == salCircular && !FForward;
    const double f = backward ? double(FSteps - FStep) / FSteps : double(FStep) / FSteps;
    write(first, last, f, backward ? 0 : FStart - FStart * f);
    const int e = FStep;
    if (++FStep > FSteps) {
        FStep = 0;
        ++FGroup;
    }
    if (OnStep) {
        // A copy: the handler may free the tool, and the handler with it.
        const TSeriesAnimationStep handler = OnStep;
        const cb::rtl::TObjectRef<TSeriesAnimationTool> alive(this);
        handler(this, e);
        if (!alive) return;
    }
    if (!FRunning) return;  // stopped by the handler, or the series went
    if (!untouched()) {
        finish(true);
        return;
    }
    s->InvalidateChart();
    if (FGroup * size < n && size > 0) return;
    // End of a pass.
    putBack();
    if (FLoop == salNo) {
        finish(true);
        return;
    }
    FForward = !FForward;
    startPass();
}

void TSeriesAnimationTool::putBack() {
    TChartSeries* s = Series();
    if (!s) return;
    TChartValueList& list = s->MandatoryList();
    // Points that came, went or moved: the kept values no longer fit.
    if (s->YMandatory() != FYMandatory || list.LayoutChanges() != FSeenLayout) return;
    // Values set by someone else stay; the tool's own get their real values.
    const bool all = untouched();
    for (int i = 0; i < int(FKept.size()); ++i)
        if (all || list.Value(i) == FWritten[std::size_t(i)]) list.SetValue(i, FKept[std::size_t(i)]);
    FWritten = FKept;
    FSeenWrites = list.ValueWrites();
    s->InvalidateChart();
}

void TSeriesAnimationTool::Stop() {
    if (FRunning) finish(true);
}

void TSeriesAnimationTool::finish(bool touchSeries) {
    FTimer->stop();
    FRunning = false;
    if (touchSeries && Series()) {
        putBack();
        Series()->ReleaseUpdates();
    }
    FKept.clear();
    FWritten.clear();
}

}  // namespace cb::chart
