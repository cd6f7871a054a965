#pragma once
// Stack bases of stacked series, worked out once per drawing in one pass.
//
// The base of point i of a series S is the sum, over the active series of
// its stack before S in the chart's list that have more than i points, of
// their stack values at i that have the sign of S's own value at i (> 0
// when that is >= 0, < 0 when it is negative); its total is the same sum
// over the whole stack. Asked point by point that walks the list for every
// point of every series: O(points x series) per series, O(points x
// series^2) for the chart's ranges, before a single point is drawn.
//
// Instead FillStackBases walks the list once, in order, keeping for each
// kind of series (series of one kind stack together; a kind may take the
// values of other kinds too) two running sums per point index, one of the
// positive and one of the negative values: a series reads its bases from
// the sums of the kinds it takes before adding its own values, and its
// totals from them at the end. O(points x kinds) for the whole chart. Sums
// of one kind are formed in list order, as the point-by-point walk forms
// them, so the bases are the same numbers.
//
// A drawing keeps what it worked out in a table of its own, by series,
// which the next drawing empties (KeptStackBases). Outside a drawing (a hit
// test, a mark tip, an axis range asked for) a table is kept as well, one
// for the held and one for the drawn points, until something the bases
// are made of changes: the points of any series, the points a paint draws,
// the series of a chart, their order, activity or stacking
// (StackInputsChanged empties it). The pass looks at the drawing's deadline
// and stops when it has passed (the rest of the bases are 0; the drawing
// draws no more then).
#include <cstdint>
#include <functional>
#include <vector>

namespace cb::chart {

class TChartSeries;

struct TStackBases {
    bool Filled = false;        // the bases are worked out
    std::vector<double> Below;  // per point: the base
    std::vector<double> Total;  // per point: the sum over the whole stack
    int Place = -1;             // the series' place in its chart's list, once asked
    bool Holds(int index) const { return Filled && index >= 0 && index < int(Below.size()); }
    double At(int index, bool all) const { return all ? Total[std::size_t(index)] : Below[std::size_t(index)]; }
};

// The entry of the series in the table of the drawing under way, or
// outside a drawing in the table of the points read now (made empty when
// missing). It stays until the next drawing begins, or until the stacks'
// inputs change.
TStackBases* KeptStackBases(const TChartSeries& series);

// Something stack bases are made of changed: the tables kept outside a
// drawing are worked out again when next asked.
void StackInputsChanged();

// How many times stack inputs changed on this thread: what was worked out
// from them holds while this stays.
std::uint64_t StackInputsEpoch();

struct TStackMember {
    TChartSeries* Series;  // local
    int Kind;              // 0..kinds-1
    bool Adds;             // its values count (an active series)
    TStackBases* Bases;    // local: where its bases go
};

// members in the chart's list order; takes(a, b): kind a stacks on the
// values of kind b (a == b always does).
void FillStackBases(const std::vector<TStackMember>& members, int kinds, const std::function<bool(int, int)>& takes);

// The running sums of one series' own points, for a series that stacks its
// points on each other (bar series' self stack): the base of point i is
// the sum of the values before it that have its sign.
void FillSelfStackBases(TChartSeries& series, TStackBases& bases);

// A value's share of its pile in a 100 % stack, the pile's total being that
// of the value's sign: positive values fill 0 to 100 % above the origin,
// negative ones 0 to -100 % below it (a negative share drawn above the origin
// would lie over the positive piles and hide them). An empty pile is 0.
inline double StackShare(double total, double v) {
    return total == 0 ? 0 : v * 100 / (total < 0 ? -total : total);
}

}  // namespace cb::chart
