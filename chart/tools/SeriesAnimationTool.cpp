#include "chart/tools/SeriesAnimationTool.h"

#include "chart/core/PlotExceptions.h"
#include "chart/core/PlotTexts.h"
#include "chart/core/PropertyRanges.h"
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
    FSteps = kAnimationStepsRange.Hold(steps);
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
    const TChartValueList& list = s->MandatoryList();
    FFactor.assign(std::size_t(list.ValueCount()), 1);
    FAdd.assign(std::size_t(list.ValueCount()), 0);
    FYMandatory = s->YMandatory();
    FSeenWrites = list.ValueWrites();
    FSeenLayout = list.LayoutChanges();
    // The series keeps its values and tells of its changes as ever: only
    // what the paint draws moves.
    FRunning = true;
    FForward = true;
    // guarded: finish takes it back, also as the tool goes
    s->SetDrawnValues([this](int index, double value) {
        const std::size_t i = std::size_t(index);
        return index >= 0 && i < FFactor.size() ? FFactor[i] * value + FAdd[i] : value;
    });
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
    for (int j = first; j < last; ++j) {
        FFactor[std::size_t(j)] = f;
        FAdd[std::size_t(j)] = add;
    }
}

void TSeriesAnimationTool::startPass() {
    const TChartValueList& list = Series()->MandatoryList();
    FStart = FStartValue;
    if (FStartAtMin) {
        FStart = list.ValueCount() > 0 ? list.Value(0) : 0;
        for (int i = 1; i < list.ValueCount(); ++i) FStart = std::min(FStart, list.Value(i));
    }
    write(0, int(FFactor.size()), 0, FStart);
    FGroup = 0;
    FStep = 0;
    Series()->InvalidateChart();
}

void TSeriesAnimationTool::step() {
    TChartSeries* s = Series();
    if (!FRunning || !s) return;
    // Changed by someone else since the animation began: it ends.
    if (!untouched()) {
        finish(true);
        return;
    }
    const int n = int(FFactor.size());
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
    // End of a pass: the real values.
    write(0, n, 1, 0);
    if (FLoop == salNo) {
        finish(true);
        return;
    }
    FForward = !FForward;
    startPass();
}

void TSeriesAnimationTool::Stop() {
    if (FRunning) finish(true);
}

void TSeriesAnimationTool::finish(bool touchSeries) {
    FTimer->stop();
    FRunning = false;
    FFactor.clear();
    FAdd.clear();
    if (touchSeries && Series()) Series()->SetDrawnValues(nullptr);
}

}  // namespace cb::chart
