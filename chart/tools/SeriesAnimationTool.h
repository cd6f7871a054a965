#pragma once
// The series animation tool: grows a series' values from a start value to
// their real values, step by step on a timer (the chart paints between
// steps). It animates what the paint draws, never what the series holds:
// functions, dependents, copies and files see the real values throughout.
// It stops when the tool, the series or the chart goes, and a series that
// someone else changed meanwhile (refilled, cleared, a value set) ends the
// animation, showing the series as it now is.
#include "chart/core/PropertyRanges.h"
#include "chart/tools/PlotCustomTool.h"

#include <algorithm>
#include <cstdint>
#include <functional>
#include <limits>
#include <memory>
#include <vector>

class QTimer;

namespace cb::chart {

enum TSeriesAnimationLoop {
    salNo,
    salOneWay,
    salCircular
};

class TSeriesAnimationTool;
using TSeriesAnimationStep = std::function<void(TSeriesAnimationTool* sender, int step)>;

class TSeriesAnimationTool : public TPlotCustomToolSeries {
public:
    TSeriesAnimationTool();
    ~TSeriesAnimationTool() override;

    int Steps() const { return FSteps; }
    // Raises ChartException below 1.
    void SetSteps(int steps);
    bool StartAtMin() const { return FStartAtMin; }
    void SetStartAtMin(bool on) { FStartAtMin = on; }
    double StartValue() const { return FStartValue; }
    // No number is passed over; an infinite one stops at the largest double.
    void SetStartValue(double v) {
        if (v == v)
            FStartValue = std::clamp(v, -std::numeric_limits<double>::max(), std::numeric_limits<double>::max());
    }
    // Points per group; 0 animates all points at once.
    int DrawEvery() const { return FDrawEvery; }
    void SetDrawEvery(int n) { FDrawEvery = kAnimationDrawEveryRange.Hold(n); }
    TSeriesAnimationLoop Loop() const { return FLoop; }
    void SetLoop(TSeriesAnimationLoop l) { FLoop = l; }
    TSeriesAnimationStep OnStep;
    // Pause between steps in milliseconds.
    int StepInterval() const { return FInterval; }
    void SetStepInterval(int ms) { FInterval = kAnimationIntervalRange.Hold(ms); }

    // Starts (with a Series, when idle); returns at once.
    void Play();
    // Puts the real values back and goes idle.
    void Stop();
    bool Running() const { return FRunning; }

    void SetSeries(TChartSeries* series) override;
    std::string DescriptionText() const override;
    std::string EditorClassName() const override { return "TSeriesAnimToolEditor"; }

protected:
    void SeriesGone() override;

private:
    void step();
    void startPass();
    // Sets the drawn values of indexes first .. last - 1: f × value + add.
    void write(int first, int last, double f, double add);
    // Nobody else changed the series since the animation began.
    bool untouched();
    void finish(bool touchSeries);

    int FSteps = 100;
    bool FStartAtMin = true;
    double FStartValue = 0;
    int FDrawEvery = 0;
    TSeriesAnimationLoop FLoop = salNo;
    int FInterval = 10;
    std::unique_ptr<QTimer> FTimer;
    bool FRunning = false;
    // Per point: the drawn value is FFactor × the real value + FAdd; and
    // the value list's change counts when the animation began.
    std::vector<double> FFactor, FAdd;
    std::uint64_t FSeenWrites = 0, FSeenLayout = 0;
    bool FYMandatory = true;
    double FStart = 0;
    bool FForward = true;
    int FGroup = 0, FStep = 0;
};

}  // namespace cb::chart
