#pragma once
// Charts made of every series kind with its numbers at the ends of what it
// takes: each value list (X, Y and the lists a kind adds: end, next task,
// radius) holding the doubles at the ends of their type beside ordinary
// points, and custom mark places at the ends of an int. The series tests
// draw, save, read back, animate and export them; bench_drawcost draws them
// beside the limit of a drawing.
#include "chart/component/Chart.h"
#include "chart/component/StandardSeries.h"
#include "chart/series/ChartSeries.h"
#include "chart/series/ChartValueList.h"
#include "chart/series/SeriesMarks.h"
#include "chart/series/SeriesTypes.h"
#include "chart/series/shape/ShapeSeries.h"

#include <climits>
#include <cmath>
#include <limits>
#include <memory>
#include <string>
#include <vector>

namespace charttest {

using namespace cb::chart;

// What a series holds, point by point: its mandatory values and its labels.
inline std::vector<double> HeldValues(TChartSeries& s) {
    std::vector<double> v;
    for (int i = 0; i < s.PointCount(); ++i) v.push_back(s.MandatoryList().Value(i));
    return v;
}

inline std::vector<std::string> PointLabels(TChartSeries& s) {
    std::vector<std::string> v;
    for (int i = 0; i < s.PointCount(); ++i) v.push_back(s.PointLabel(i));
    return v;
}

// The doubles at the ends of the type: no number, the infinities, the
// largest and the smallest, and the zero with a sign.
inline const std::vector<double>& EdgeDoubles() {
    using L = std::numeric_limits<double>;
    static const std::vector<double> kValues = {L::quiet_NaN(),  L::infinity(), -L::infinity(), L::max(), -L::max(),
                                                L::denorm_min(), -0.0};
    return kValues;
}

// The ints at the ends of the type and either side of 0.
inline const std::vector<int>& EdgeInts() {
    static const std::vector<int> kValues = {INT_MIN, -1, 0, 1000000, INT_MAX};
    return kValues;
}

// Every series kind the program registers, by its stored class name.
inline const std::vector<std::string>& EdgeSeriesKinds() {
    static const std::vector<std::string> kKinds = {
        "TLineSeries",  "THorizLineSeries", "TAreaSeries",   "THorizAreaSeries", "TPointSeries",
        "TBarSeries",   "THorizBarSeries",  "TPieSeries",    "TFastLineSeries",  "TChartShape",
        "TGanttSeries", "TArrowSeries",     "TBubbleSeries", "TPyramidSeries"};
    return kKinds;
}

inline void RegisterEdgeSeriesKinds() {
    RegisterStandardSeriesTypes();
    RegisterExtendedSeriesTypes();
}

// A series of the registered class, in chart, named "Edge".
inline TChartSeries* AddEdgeSeries(TCustomAxisPanel& chart, const std::string& kind) {
    RegisterEdgeSeriesKinds();
    const TSeriesClass* cls = FindSeriesClassByName(kind);
    if (!cls) return nullptr;
    TChartSeries* s = chart.AdoptSeries(cls->Create());
    s->SetName("Edge");
    return s;
}

// Sets every value of point index (in every value list) to v; a shape
// takes it as a corner.
inline void SetEveryValue(TChartSeries& s, int index, double v) {
    if (index < 0 || index >= s.PointCount()) return;
    for (int k = 0; k < s.ValueLists().Count(); ++k) s.ValueLists()[k]->SetValue(index, v);
}

// The series filled with ordinary points (values 1..n, labels, every value
// list given a value), then point at (counted from 1) holding v in every
// list; a shape holds v at its second corner.
inline void FillWithEdge(TChartSeries& s, int ordinary, int at, double v) {
    if (auto* shape = dynamic_cast<TChartShape*>(&s)) {
        shape->SetX0(10);
        shape->SetY0(20);
        shape->SetX1(v);
        shape->SetY1(v);
        return;
    }
    s.RemoveAllPoints();
    for (int i = 0; i < ordinary; ++i) {
        for (int k = 2; k < s.ValueLists().Count(); ++k) s.ValueLists()[k]->SetParkedValue(1 + i % 3);
        s.AddPoint(i, 1 + i % 7, "point " + std::to_string(i));
    }
    SetEveryValue(s, at, v);
}

// One chart per kind holding each edge double once (one point each among
// ordinary points) and marks at custom places at the ends of an int.
inline void FillWithEveryEdge(TChartSeries& s) {
    const std::vector<double>& edges = EdgeDoubles();
    if (auto* shape = dynamic_cast<TChartShape*>(&s)) {
        shape->SetX0(edges[0]);
        shape->SetY0(edges[1]);
        shape->SetX1(edges[2]);
        shape->SetY1(edges[3]);
        return;
    }
    FillWithEdge(s, 2 * int(edges.size()) + 4, -1, 0);
    for (std::size_t i = 0; i < edges.size(); ++i) SetEveryValue(s, int(2 * i + 1), edges[i]);
    s.Marks().SetVisible(true);
    const std::vector<int>& ints = EdgeInts();
    for (std::size_t i = 0; i < ints.size(); ++i) {
        TSeriesMarkPosition& p = s.Marks().Positions().Ensure(int(i));
        p.Custom = true;
        p.LeftTop = {ints[i], ints[ints.size() - 1 - i]};
        p.ArrowFrom = {ints[i], ints[i]};
        p.ArrowTo = {ints[ints.size() - 1 - i], ints[i]};
        p.Width = ints[i];
        p.Height = ints[ints.size() - 1 - i];
    }
}

}  // namespace charttest
