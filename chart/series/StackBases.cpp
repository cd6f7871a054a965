#include "chart/series/StackBases.h"

#include "chart/core/DrawDeadline.h"
#include "chart/series/ChartSeries.h"

#include <algorithm>
#include <cstdint>
#include <unordered_map>

namespace cb::chart {

namespace {

// The deadline is asked once per this many points: a point costs a few
// additions, a look at the clock more.
constexpr int kPointsPerLook = 4096;

class TDeadlineLook {
public:
    bool Up() {
        if (FUp) return true;
        if (FCount++ % kPointsPerLook == 0) FUp = DrawTimeIsUp();
        return FUp;
    }

private:
    long long FCount = 0;
    bool FUp = false;
};

void Reset(TStackBases& b, int count) {
    b.Filled = true;
    b.Below.assign(std::size_t(std::max(0, count)), 0.0);
    b.Total.assign(std::size_t(std::max(0, count)), 0.0);
}

// The table of the drawing under way on this thread.
struct TKept {
    std::uint64_t Drawing = 0;
    std::unordered_map<const TChartSeries*, TStackBases> Bases;  // tag: the series are keys, never followed
};
thread_local TKept tKept;
// Outside a drawing: one table for the held points, one for the drawn.
thread_local TKept tIdle[2];
thread_local std::uint64_t tInputsEpoch = 0;

}  // namespace

TStackBases* KeptStackBases(const TChartSeries& series) {
    const std::uint64_t drawing = DrawingUnderWay();
    if (drawing == 0) return &tIdle[TDrawnPointsScope::Shown() ? 1 : 0].Bases[&series];
    if (tKept.Drawing != drawing) {
        tKept.Bases.clear();
        tKept.Drawing = drawing;
    }
    return &tKept.Bases[&series];
}

void StackInputsChanged() {
    ++tInputsEpoch;
    // Asked at every change of any point: an empty table costs nothing.
    for (TKept& idle : tIdle)
        if (!idle.Bases.empty()) idle.Bases.clear();
}

std::uint64_t StackInputsEpoch() {
    return tInputsEpoch;
}

void FillStackBases(const std::vector<TStackMember>& members, int kinds, const std::function<bool(int, int)>& takes) {
    // For each kind the kinds whose values it takes.
    std::vector<std::vector<int>> taken(std::size_t(std::max(0, kinds)));
    for (int a = 0; a < kinds; ++a)
        for (int b = 0; b < kinds; ++b)
            if (a == b || takes(a, b)) taken[std::size_t(a)].push_back(b);
    std::vector<std::vector<double>> positive(taken.size()), negative(taken.size());
    TDeadlineLook deadline;
    // What the kinds a series stacks on hold at a point, on the side its value is.
    const auto below = [&](const std::vector<int>& from, bool up, int i) {
        double sum = 0;
        for (int k : from) {
            const std::vector<double>& sums = up ? positive[std::size_t(k)] : negative[std::size_t(k)];
            if (i < int(sums.size())) sum += sums[std::size_t(i)];
        }
        return sum;
    };
    for (const TStackMember& m : members) {
        TChartSeries& s = *m.Series;
        const int n = s.PointCount();
        Reset(*m.Bases, n);
        const std::vector<int>& from = taken[std::size_t(m.Kind)];
        for (int i = 0; i < n && !deadline.Up(); ++i)
            m.Bases->Below[std::size_t(i)] = below(from, s.MandatoryValue(i) >= 0, i);
        if (!m.Adds) continue;
        std::vector<double>& pos = positive[std::size_t(m.Kind)];
        std::vector<double>& neg = negative[std::size_t(m.Kind)];
        if (int(pos.size()) < n) {
            pos.resize(std::size_t(n), 0.0);
            neg.resize(std::size_t(n), 0.0);
        }
        for (int i = 0; i < n && !deadline.Up(); ++i) {
            const double v = s.StackValue(i);
            if (v > 0)
                pos[std::size_t(i)] += v;
            else if (v < 0)
                neg[std::size_t(i)] += v;
        }
    }
    for (const TStackMember& m : members) {
        TChartSeries& s = *m.Series;
        const int n = std::min(s.PointCount(), int(m.Bases->Total.size()));
        const std::vector<int>& from = taken[std::size_t(m.Kind)];
        for (int i = 0; i < n && !deadline.Up(); ++i)
            m.Bases->Total[std::size_t(i)] = below(from, s.MandatoryValue(i) >= 0, i);
    }
}

void FillSelfStackBases(TChartSeries& series, TStackBases& bases) {
    const int n = series.PointCount();
    Reset(bases, n);
    double positive = 0, negative = 0;
    TDeadlineLook deadline;
    for (int i = 0; i < n && !deadline.Up(); ++i) {
        const double v = series.MandatoryValue(i);
        bases.Below[std::size_t(i)] = bases.Total[std::size_t(i)] = v >= 0 ? positive : negative;
        if (v > 0)
            positive += v;
        else if (v < 0)
            negative += v;
    }
}

}  // namespace cb::chart
