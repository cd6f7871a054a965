/*
 * Tasks are points whose X value is the start, with the end and the index of a next task held in
 * two extra value lists the series makes for itself. Adding parks the end and a -1 next task on
 * those lists before the base add. Every operation that moves points (insert, delete, swap,
 * reorder) runs the base operation first, then rewrites the stored next-task indexes through
 * renumber so each link keeps naming the same task. Handlers reached from those base calls may
 * free the series, so each one checks a TObjectRef before touching it again. Drawing stretches a
 * pointer shape from the start pixel to the end pixel and joins it to its next task with a
 * three-leg line.
 */
#include "chart/series/gantt/GanttSeries.h"

#include "chart/canvas/Canvas3D.h"
#include "chart/core/PlotTexts.h"
#include "chart/series/SeriesChart.h"
#include "platform/rtl/DateTime.h"
#include "platform/rtl/Event.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <utility>

namespace cb::chart {

TGanttSeries::TGanttSeries() {
    MakeXMandatory();
    SetClickableLine(false);
    FCalcVisiblePoints = false;
    XValues().SetName(PlotText(TPlotText::txtValueStart));
    XValues().SetDefaultDateTime(true);
    // Starts are kept ascending, so a task that starts earlier than others is inserted among them
    // rather than appended, and followInsert then moves the links past it.
    XValues().SetOrder(loAscending);
    TChartSeries::SetColorEachPoint(true);
    FEnd = ValueLists().Make(this, PlotText(TPlotText::txtValueEnd));
    FEnd->SetDefaultDateTime(true);
    FNextTask = ValueLists().Make(this, PlotText(TPlotText::txtValueNextTask));
    Pointer().SetStyle(psRectangle);
    GetLinePen().Show();
}

void TGanttSeries::SetEndValues(const TChartValueList& source) {
    FEnd->Assign(source);
    InvalidateChart();
}

void TGanttSeries::SetNextTask(const TChartValueList& source) {
    FNextTask->Assign(source);
    InvalidateChart();
}

int TGanttSeries::AddTask(double start, double end, double y, const std::optional<std::string>& label, TColor color) {
    // The end is parked before the add so that the new point takes it; AddPoint then parks -1 on
    // the next-task list, so a task added here starts with no link. AddTask(10, 25, 2) adds a
    // point at x 10 and y 2 with end 25.
    FEnd->SetParkedValue(end);
    return AddPoint(start, y, label, color);
}

namespace {
// The task a next-task value names (rounded), or -1 for none: a negative
// value, no number or one past any index.
int TaskIndex(double v) {
    // Rounds to the nearest whole number and keeps it only within 0 to INT_MAX; a NaN fails both
    // comparisons. For example 3.6 gives 4, -1 gives -1 and 3e9 gives -1.
    const double r = std::nearbyint(v);
    return r >= 0 && r <= double(std::numeric_limits<int>::max()) ? int(r) : -1;
}
}  // namespace

template <class F>
void TGanttSeries::renumber(F map) {
    // Only entries that name a task reach map; -1, NaN and out-of-range values are left alone. A
    // map result of -1 clears the link, and only values the map changes are written back.
    for (int k = 0; k < FNextTask->ValueCount(); ++k) {
        const int t = TaskIndex(ShownList(*FNextTask).Value(k));
        if (t < 0) continue;
        const int mapped = map(t);
        if (mapped != t) FNextTask->SetValue(k, mapped);
    }
}

int TGanttSeries::AddPoint(double x, double y, const std::optional<std::string>& label, TColor color) {
    // Parked first so the new point's next-task entry reads as no task.
    FNextTask->SetParkedValue(-1);
    // Held updates tell nobody of the add (PointAdded is not called): the
    // links follow here.
    const bool held = UpdatesHeld();
    // The add's handlers may free the series.
    const cb::rtl::TObjectRef<TChartSeries> self(this);
    const int index = TCustomSeries::AddPoint(x, y, label, color);
    // When updates are not held, PointAdded does the renumbering instead, so doing it here too
    // would shift links twice. A refused add (index -1) is stopped inside followInsert.
    if (self && held) followInsert(index);
    return index;
}

void TGanttSeries::PointAdded(TChartSeries* sender, int index) {
    // Renumbered before the base call, so the handlers and the series fed from this one see links
    // that already match the new places.
    followInsert(index);
    TCustomSeries::PointAdded(sender, index);
}

void TGanttSeries::followInsert(int index) {
    // A negative index is a refused add, and the last index is an append, which moves no task.
    if (index < 0 || index >= PointCount() - 1) return;
    // Tasks at or after the insert moved one place on; the new task's own
    // link already names tasks by their new places.
    const double own = FNextTask->Value(index);
    FNextTask->SetValue(index, -1);
    renumber([index](int t) { return t >= index ? t + 1 : t; });
    FNextTask->SetValue(index, own);
}

void TGanttSeries::DeletePoint(int index) {
    // The dependents' handlers may free the series.
    const cb::rtl::TObjectRef<TChartSeries> self(this);
    TCustomSeries::DeletePoint(index);
    if (!self) return;
    // A link to the deleted task is cleared and links past it drop by one: deleting 2 turns 2 into
    // -1 and 4 into 3, and leaves 1.
    renumber([index](int t) { return t == index ? -1 : t > index ? t - 1 : t; });
}

void TGanttSeries::DeletePoints(int index, int count, bool renumberOthers) {
    // The count is taken before the base call so that removed is what the base really took out,
    // not the count asked for.
    const int n = PointCount();
    const cb::rtl::TObjectRef<TChartSeries> self(this);
    TCustomSeries::DeletePoints(index, count, renumberOthers);
    if (!self) return;
    if (index < 0 || index >= n || count <= 0) return;
    const int removed = n - PointCount();
    // With 10 points, index 3 and 4 removed: links 0 to 2 stay, 3 to 6 become -1, and 7 to 9
    // become 3 to 5. With nothing removed the map gives every value back.
    renumber([index, removed](int t) { return t < index ? t : t < index + removed ? -1 : t - removed; });
}

void TGanttSeries::SwapPoints(int i, int j) {
    const cb::rtl::TObjectRef<TChartSeries> self(this);
    TCustomSeries::SwapPoints(i, j);
    if (!self || i == j) return;
    // A link naming either swapped task follows that task to its new place.
    renumber([i, j](int t) { return t == i ? j : t == j ? i : t; });
}

void TGanttSeries::ReorderPoints(const std::vector<int>& from) {
    const cb::rtl::TObjectRef<TChartSeries> self(this);
    TCustomSeries::ReorderPoints(from);
    // Links are turned round only when the order covers every point; otherwise they stay as they
    // are.
    if (!self || int(from.size()) != PointCount()) return;
    // The next tasks name the points by their new places.
    std::vector<int> to(from.size());
    // from[i] is the old place of the point now at i, so to maps old places to new ones: from {2,
    // 0, 1} gives to {1, 2, 0}, and a link naming old task 2 becomes 0.
    for (std::size_t i = 0; i < from.size(); ++i) to[std::size_t(from[i])] = int(i);
    renumber([&to](int t) { return t < int(to.size()) ? to[std::size_t(t)] : t; });
}

void TGanttSeries::DrawPoint(int i) {
    TSeriesChart* chart = ParentChart();
    if (!chart || !chart->Canvas() || !Pointer().Visible()) return;
    TCanvas3D& c = *chart->Canvas();
    const TColor col = PointColor(i);
    Pointer().ApplyPenAndBrush(c, col);
    const int x0 = ScreenX(i), x1 = XToPixel(ShownList(*FEnd).Value(i)), y = ScreenY(i);
    // Half the bar length. The shape is centred at x0 + h with horizontal size h, so it spans from
    // start to end: start pixel 100 and end 160 give h 30 and centre 130.
    const int h = (x1 - x0) / 2;
    TSeriesPointerStyle style = Pointer().Style();
    if (OnGetPointerStyle) {
        // The handler may free the series.
        const cb::rtl::TObjectRef<TChartSeries> self(this);
        {
            // The pointer-style handler runs with the points held.
            const THeldPointsScope held;
            style = cb::rtl::CallOut(OnGetPointerStyle, this, i);
        }
        if (!self) return;
    }
    Pointer().DrawShape(c, chart->View3D(), x0 + h, y, h, Pointer().VertSize(), col, style);
    const TChartPen& pen = GetLinePen();
    if (!pen.Visible()) return;
    // The connector needs a visible pen and a link that names an existing task.
    const int j = TaskIndex(ShownList(*FNextTask).Value(i));
    if (j < 0 || j >= PointCount()) return;
    c.SelectPen(pen);
    c.Brush().SetStyle(cb::gfx::bsClear);
    // The line leaves the bar's end at its row, turns at m, halfway to the next task's start, goes
    // to that task's row and ends at its start, all at the series' middle depth. End 160 and next
    // start 200 give m 180.
    const int xj = ScreenX(j), yj = ScreenY(j), m = x1 + (xj - x1) / 2, z = MiddleZ();
    c.DrawLineAtDepth(x1, y, m, y, z);
    c.LineToAtDepth(m, yj, z);
    c.LineToAtDepth(xj, yj, z);
}

bool TGanttSeries::PointerContains(int index, int px, int py, int x, int y) {
    // The bar runs between its start and end pixels whichever lies left (an
    // inverted axis, an end before the start): it is hit where it is drawn.
    const int end = XToPixel(ShownList(*FEnd).Value(index));
    // Start 100 and end 160 take x from 100 to 160 inclusive, with y less than VertSize from the
    // row.
    return std::min(px, end) <= x && x <= std::max(px, end) && std::abs(y - py) < Pointer().VertSize();
}

double TGanttSeries::HighestX() {
    // End values count toward the horizontal extent, so the bar that ends last stays inside the
    // axis range.
    return std::max(TCustomSeries::HighestX(), ShownList(*FEnd).Highest());
}

void TGanttSeries::DrawPointMark(int index, const std::string& text, TSeriesMarkPosition& position) {
    // Moves the mark right by half the span from the arrow's start to the bar's end pixel (arrow
    // at 100, end at 160: 30 more) and down by half its own height.
    position.LeftTop.X += (XToPixel(ShownList(*FEnd).Value(index)) - position.ArrowFrom.X) / 2;
    position.LeftTop.Y += position.Height / 2;
    TCustomSeries::DrawPointMark(index, text, position);
}

void TGanttSeries::AddSampleValues(int count, bool) {
    static const TPlotText kNames[10] = {TPlotText::txtGanttDesign,        TPlotText::txtGanttPrototyping,
                                         TPlotText::txtGanttDevelopment,   TPlotText::txtGanttSales,
                                         TPlotText::txtGanttMarketing,     TPlotText::txtGanttTesting,
                                         TPlotText::txtGanttManufacturing, TPlotText::txtGanttDebugging,
                                         TPlotText::txtGanttNewVersion,    TPlotText::txtGanttBanking};
    // A count of 1 gives min(0, ...) + 1, one task; a count of 5 gives 5, since the random part
    // adds at least 10.
    const int tasks = std::min(count - 1, SampleRandom(20) + 10) + 1;
    // OnBeforeAdd may free the series.
    const cb::rtl::TObjectRef<TChartSeries> self(this);
    for (int b = 0; self && b < tasks; ++b) {
        const int shift = SampleRandom(5);
        // Each task starts three units after the one before plus a random shift, ends 9 plus a
        // random amount after its start, and its row cycles through the ten names.
        const double start = cb::rtl::Date() + 3 * b + shift;
        const double end = start + 9 + SampleRandom(16);
        const int g = AddTask(start, end, b % 10, PlotText(kNames[b % 10]));
        if (!self) return;
        if (g < 0) continue;
        // Only earlier tasks are searched. The first one that still has no link and ends before
        // this start gets this task as its next one.
        for (int k = 0; k < g; ++k)
            if (ShownList(*FNextTask).Value(k) == -1 && ShownList(*FEnd).Value(k) < start) {
                FNextTask->SetValue(k, g);
                break;
            }
    }
}

void TGanttSeries::PrepareGallerySample(bool coloured) {
    // The sample values call the series' handlers, which may free it.
    const cb::rtl::TObjectRef<TChartSeries> self(this);
    TPointSeries::PrepareGallerySample(coloured);
    if (!self) return;
    // Set after the base call, so coloured decides over the per-point colours the constructor
    // turned on.
    SetColorEachPoint(coloured);
    Pointer().SetVertSize(3);
    Pointer().Gradient().SetVisible(true);
}

void TGanttSeries::AssignSeries(const TChartSeries& source) {
    // The connecting pen is copied only from another Gantt series, and before the base copy.
    if (auto* g = dynamic_cast<const TGanttSeries*>(&source); g && g != this)
        GetLinePen().Assign(const_cast<TGanttSeries*>(g)->GetLinePen());
    TPointSeries::AssignSeries(source);
}

}  // namespace cb::chart
