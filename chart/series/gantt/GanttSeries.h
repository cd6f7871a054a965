#pragma once
// Gantt series: one horizontal bar per task from its start to its end at
// the task's row, and a connecting line from a task to the task it names
// as the next one. NextTask indexes follow their tasks when points are
// inserted, deleted or sorted.
#include "chart/series/line/PointSeries.h"

namespace cb::chart {

class TGanttSeries : public TPointSeries {
public:
    TGanttSeries();

    TChartValueList& StartValues() { return XValues(); }
    TChartValueList& EndValues() { return ShownList(*FEnd); }
    TChartValueList& NextTask() { return ShownList(*FNextTask); }
    // Copy Order, DateTime and ValueSource into the series' own lists.
    void SetStartValues(const TChartValueList& source) { SetXValues(source); }
    void SetEndValues(const TChartValueList& source);
    void SetNextTask(const TChartValueList& source);
    TChartPen& ConnectingPen() { return GetLinePen(); }
    void SetConnectingPen(const TChartPen& pen) { GetLinePen().Assign(pen); }

    // The index of the new task; -1 when OnBeforeAdd refuses it.
    int AddTask(double start, double end, double y, const std::optional<std::string>& label = std::nullopt,
                TColor color = clDefault);
    // New points start without a next task.
    int AddPoint(double x, double y, const std::optional<std::string>& label = std::nullopt,
                 TColor color = clDefault) override;
    // A task inserted before others moves the links to them one place on,
    // before the handlers and the series fed from this one hear of it; a
    // copy of another Gantt series follows its own links alike.
    void PointAdded(TChartSeries* sender, int index) override;
    void DeletePoint(int index) override;
    void DeletePoints(int index, int count, bool renumber = false) override;
    void SwapPoints(int i, int j) override;
    void ReorderPoints(const std::vector<int>& from) override;

    std::string EditorClassName() const override { return "TGanttSeriesEditor"; }
    bool HasInstance(const TCustomChartSeries* s) const override { return dynamic_cast<const TGanttSeries*>(s); }
    void DrawPoint(int index) override;
    void DrawPointMark(int index, const std::string& text, TSeriesMarkPosition& position) override;
    double HighestX() override;
    bool PointerContains(int index, int px, int py, int x, int y) override;
    bool CanCopyFrom(const TChartSeries* source) const override {
        return source != this && dynamic_cast<const TGanttSeries*>(source);
    }
    void AssignSeries(const TChartSeries& source) override;
    // Between 11 and 25 tasks (one for a count of 1) from today on, each
    // joined to the first earlier task that ends before it starts and has
    // no next task yet.
    void AddSampleValues(int count, bool valuesOnly) override;
    // Thin bars with a gradient; a colour per task when coloured.
    void PrepareGallerySample(bool coloured) override;

private:
    // Every stored next-task index i becomes map(i).
    template <class F>
    void renumber(F map);
    // The links after a point inserted at index (none for one appended).
    void followInsert(int index);
    TChartValueList* FEnd;       // part: one of its value lists
    TChartValueList* FNextTask;  // part: one of its value lists
};

}  // namespace cb::chart
