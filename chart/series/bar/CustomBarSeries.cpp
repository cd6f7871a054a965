/*
 * Lays out, stacks and paints what vertical and horizontal bar series have in common. Before a
 * paint, PrepareForPaint reads a per-thread layout table to set each series' bar count, order
 * position and preceding point count. That table is built once per drawing, chart and orientation.
 * ComputeBarSize turns the position axis's pixel size into a bar size, and BarStart, ValueEnd and
 * OriginEnd turn a point into pixel ends. Stacked modes read bases that WorkOutStackBases fills
 * for all same-class series in one pass, and sum values directly when no bases hold the point.
 * shareLayout and SetParentChart keep MultiBar and SideMargins equal across same-class series of a
 * chart.
 */
#include "chart/series/bar/CustomBarSeries.h"

#include "chart/axis/ChartAxis.h"
#include "chart/canvas/Canvas3D.h"
#include "chart/canvas/PlotBlend.h"
#include "chart/canvas/StylePaint.h"
#include "chart/core/DrawDeadline.h"
#include "chart/core/PlotGeometry.h"
#include "chart/core/PlotHelpers.h"
#include "chart/core/PlotTexts.h"
#include "chart/series/ChartSeriesList.h"
#include "chart/series/SeriesChart.h"
#include "chart/series/SeriesContent.h"
#include "chart/series/StackBases.h"
#include "platform/rtl/Event.h"
#include "platform/rtl/LiveItems.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <functional>
#include <typeinfo>
#include <unordered_map>
#include <vector>

namespace cb::chart {

// --- gradient ---

TBarSeriesGradient::TBarSeriesGradient(TChangeEvent onChange) : TCustomPlotGradient(std::move(onChange)) {
    // OnChange is moved out while SetVisible(true) runs, so turning the gradient on during
    // construction reaches no handler; the handler is then put back.
    auto keep = std::move(OnChange);
    SetVisible(true);
    OnChange = std::move(keep);
}

void TBarSeriesGradient::SetRelative(bool on) {
    if (FRelative != on) {
        FRelative = on;
        Changed();
    }
}

void TBarSeriesGradient::Assign(const TCustomPlotGradient& source) {
    // Relative is copied only when the source is also a bar gradient; any other gradient leaves
    // this one's Relative as it was.
    if (auto* g = dynamic_cast<const TBarSeriesGradient*>(&source)) FRelative = g->FRelative;
    TCustomPlotGradient::Assign(source);
}

// --- construction and settings ---

TCustomBarSeries::TCustomBarSeries()
    : FGradient(std::make_unique<TBarSeriesGradient>([this] { InvalidateChart(); })),
      FTickLines(std::make_unique<TChartHiddenPen>([this] { InvalidateChart(); })) {
    // New bar series start with visible marks and a callout length of 20.
    Marks().SetVisible(true);
    Marks().Callout().SetLength(20);
}

TCustomBarSeries::~TCustomBarSeries() = default;

// A bar series counts as an instance only if it grows the same way, so a vertical and a horizontal
// bar series never count as one another's.
bool TCustomBarSeries::HasInstance(const TCustomChartSeries* s) const {
    auto* bars = dynamic_cast<const TCustomBarSeries*>(s);
    return bars && bars->vertical() == vertical();
}

bool TCustomBarSeries::sameClass(const TChartSeries* other) const {
    return IsSameSeriesClass(other);
}

// Returns the series' place in the chart's list, 0 without a chart, or the list's count when the
// series is not in the list. The place is cached in the kept stack bases; a Place below 0 means it
// is not yet known.
int TCustomBarSeries::indexInChart() const {
    TSeriesChart* c = ParentChart();
    if (!c) return 0;
    // Each bar of a self stack asks: a drawing looks it up once.
    TStackBases* kept = KeptStackBases(*this);
    if (kept && kept->Place >= 0) return kept->Place;
    const TChartSeriesList& list = c->SeriesList();
    const int at = list.IndexOf(this);
    const int place = at < 0 ? list.Count() : at;
    if (kept) kept->Place = place;
    return place;
}

// Copies this series' MultiBar and SideMargins to every same-class series of the chart, this one
// included. Only mbSelfStack turns FCalcVisiblePoints off. Without a chart, only this series is
// touched.
void TCustomBarSeries::shareLayout() {
    TSeriesChart* c = ParentChart();
    std::vector<TChartSeries*> all = c ? c->SeriesList().Items() : std::vector<TChartSeries*>{this};
    for (TChartSeries* s : all) {
        if (!sameClass(s)) continue;
        auto* b = static_cast<TCustomBarSeries*>(s);
        b->FSettings.MultiBar = FSettings.MultiBar;
        b->FSettings.SideMargins = FSettings.SideMargins;
        b->FCalcVisiblePoints = FSettings.MultiBar != mbSelfStack;
    }
}

void TCustomBarSeries::SetMultiBar(TMultiBar m) {
    // An unchanged mode returns here, so the other series are not rewritten and nothing is
    // repainted.
    if (FSettings.MultiBar == m) return;
    FSettings.MultiBar = m;
    shareLayout();
    StackInputsChanged();
    InvalidateChart();
}

void TCustomBarSeries::SetStackGroup(int g) {
    // The group passes through kStackGroupRange.Hold before it is stored; stack bases depend on
    // the group, so the stack inputs count as changed.
    StoreIntegerAndRepaint(FSettings.StackGroup, kStackGroupRange.Hold(g));
    StackInputsChanged();
}

void TCustomBarSeries::SetSideMargins(bool on) {
    StoreBooleanAndRepaint(FSettings.SideMargins, on);
    // Unlike SetMultiBar, this shares the layout even when the value did not change.
    shareLayout();
}

void TCustomBarSeries::SetParentChart(TSeriesChart* chart) {
    TChartSeries::SetParentChart(chart);
    if (!ParentChart()) return;
    // On joining a chart, the series takes MultiBar and SideMargins from the first same-class
    // series in the list. That series may be itself, in which case nothing changes.
    for (TChartSeries* s : cb::rtl::LiveItems(ParentChart()->SeriesList().Items()))
        if (sameClass(s)) {
            auto* first = static_cast<TCustomBarSeries*>(s);
            FSettings.MultiBar = first->FSettings.MultiBar;
            FSettings.SideMargins = first->FSettings.SideMargins;
            FCalcVisiblePoints = FSettings.MultiBar != mbSelfStack;
            break;
        }
}

void TCustomBarSeries::AssignSeries(const TChartSeries& source) {
    if (auto* bar = dynamic_cast<const TCustomBarSeries*>(&source))
        Assign(*bar);
    else
        TChartSeries::Assign(source);
}

void TCustomBarSeries::Assign(const TCustomBarSeries& s) {
    // Everything but AutoBarSize, which stays this series' own.
    const bool autoBarSize = FSettings.AutoBarSize;
    FSettings = s.FSettings;
    FSettings.AutoBarSize = autoBarSize;
    FGradient->Assign(*s.FGradient);
    FTickLines->Assign(*s.FTickLines);
    TChartSeries::Assign(s);
}

// --- layout pass ---

namespace {

// The bar series of one orientation in a chart, as the layout pass sees
// them: the active ones in the chart's order with the points of those
// before each, and the stack groups in the order they first appear. Every
// bar series of a paint reads the one table worked out for that paint, so
// the pass walks the chart's series once, not once for every bar series.
struct TBarLayoutTable {
    // Chart and Vertical together pick the table for a chart and orientation.
    const void* Chart = nullptr;  // tag: a key, never followed
    bool Vertical = true;
    // Drawing is the id of the drawing the table belongs to. Inputs is the StackInputsEpoch it was
    // filled at, so a change of stack inputs refills it within the same drawing.
    std::uint64_t Drawing = 0;
    std::uint64_t Inputs = 0;
    struct TPlace {
        int Index = 0;          // among the active bar series of the orientation
        int PreviousCount = 0;  // their points before this one
    };
    std::unordered_map<const TChartSeries*, TPlace> Places;  // tag: the series are keys, never followed
    std::unordered_map<int, int> GroupAt;                    // stack group -> 0-based place in first-seen order
    int Count = 0;
    int AllPoints = 0;
    // The widest point count as the pass takes it, without and with side
    // margins (a margin adds 1 to the count that set the widest).
    int MaxPoints[2] = {-1, -1};
};

// The tables of the paint under way on this thread, one per chart and
// orientation drawn.
thread_local std::vector<TBarLayoutTable> tBarLayouts;

// Resets the table, then walks the members in order. Each member gets its index and the sum of the
// point counts before it, and its stack group is recorded.
void FillBarLayout(TBarLayoutTable& t, const std::vector<TChartSeries*>& members) {
    t.Places.clear();
    t.GroupAt.clear();
    t.Count = 0;
    t.AllPoints = 0;
    t.MaxPoints[0] = t.MaxPoints[1] = -1;
    for (TChartSeries* s : members) {
        const int n = s->PointCount();
        for (int margin = 0; margin < 2; ++margin)
            if (t.MaxPoints[margin] == -1 || t.MaxPoints[margin] < n) t.MaxPoints[margin] = n + margin;
        t.Places[s] = {t.Count, t.AllPoints};
        // A series of a class this one is built on counts as of the first group.
        const auto* bar = dynamic_cast<const TCustomBarSeries*>(s);
        // emplace keeps the first place of a group. Groups 0, 2, 0, 5 give GroupAt {0:0, 2:1,
        // 5:2}.
        t.GroupAt.emplace(bar ? bar->StackGroup() : 0, int(t.GroupAt.size()));
        ++t.Count;
        t.AllPoints += n;
    }
}

}  // namespace

void TCustomBarSeries::PrepareForPaint() {
    TChartSeries::PrepareForPaint();
    // Defaults for a series with no chart or no layout: order position 1, no bars, and no widest
    // count.
    FOrderPos = 1;
    FPreviousCount = 0;
    FNumBars = 0;
    FMaxBarPoints = -1;
    TSeriesChart* c = ParentChart();
    if (!c) return;
    const std::uint64_t drawing = DrawingUnderWay();
    const std::uint64_t inputs = StackInputsEpoch();
    TBarLayoutTable local;
    TBarLayoutTable* t = &local;
    // With a drawing under way, tables of other drawings are dropped, and the one for this chart
    // and orientation is reused by every bar series painted in the drawing. With drawing 0, a
    // local table is filled for each call.
    if (drawing != 0) {
        std::erase_if(tBarLayouts, [drawing](const TBarLayoutTable& k) { return k.Drawing != drawing; });
        auto it = std::find_if(tBarLayouts.begin(), tBarLayouts.end(),
                               [&](const TBarLayoutTable& k) { return k.Chart == c && k.Vertical == vertical(); });
        if (it == tBarLayouts.end()) {
            tBarLayouts.emplace_back();
            it = tBarLayouts.end() - 1;
            // Inputs is set to a value that cannot equal the current epoch, so the check below
            // fills the new table.
            it->Inputs = inputs + 1;  // not yet filled
        }
        t = &*it;
    }
    if (t == &local || t->Inputs != inputs) {
        std::vector<TChartSeries*> members;
        for (TChartSeries* s : c->SeriesList().Items())
            if (s->Active() && sameClass(s)) members.push_back(s);
        FillBarLayout(*t, members);
        t->Chart = c;
        t->Vertical = vertical();
        t->Drawing = drawing;
        t->Inputs = inputs;
    }
    // This series' place; one that is not among them (not active) comes
    // after them all.
    const auto place = t->Places.find(this);
    const bool listed = place != t->Places.end();
    // With no active bar series, FMaxBarPoints stays -1, and ComputeBarSize then gives a size of 0
    // unless a custom size is set.
    if (t->Count > 0) FMaxBarPoints = t->MaxPoints[FSettings.SideMargins ? 1 : 0];
    FPreviousCount = listed ? place->second.PreviousCount : t->AllPoints;
    switch (FSettings.MultiBar) {
    case mbNone:
    case mbSelfStack:
        FNumBars = t->Count > 0 ? 1 : 0;
        break;
    case mbSide:
    case mbSideAll:
        FNumBars = t->Count;
        // Side modes place the series by its 1-based index among the active series. An inactive
        // one goes after all of them, at Count + 1.
        FOrderPos = 1 + (listed ? place->second.Index : t->Count);
        break;
    case mbStacked:
    case mbStacked100:
        // Stacked modes give one bar slot per stack group. Example: groups 0, 2, 5 give FNumBars
        // 3, and a series of group 2 gets FOrderPos 2.
        FNumBars = int(t->GroupAt.size());
        if (auto g = t->GroupAt.find(FSettings.StackGroup); g != t->GroupAt.end())
            FOrderPos = g->second + 1;
        else
            FOrderPos = 1 + FNumBars;
        break;
    }
    // A chart page size overrides the widest count from the table.
    if (c->MaxPointsPerPage() > 0) FMaxBarPoints = c->MaxPointsPerPage();
}

// A nonzero custom size wins. Without points or a position axis the size is 0. Otherwise the axis
// is split into one slot per point, or into range + 2 slots with AutoBarSize. Example: 400 px over
// 4 points gives a slot of 100; at 70% that is 70, shared by 3 bars that is 23, and an odd size is
// raised to 24.
void TCustomBarSeries::ComputeBarSize() {
    TChartAxis* axis = positionAxis();
    if (FSettings.CustomBarSize != 0)
        FBarSize = FSettings.CustomBarSize;
    else if (FMaxBarPoints <= 0 || !axis)
        FBarSize = 0;
    else {
        int slot;
        if (FSettings.AutoBarSize)
            slot = Round(axis->PixelSize() / (axis->WorkingMaximum() - axis->WorkingMinimum() + 2));
        else
            slot = axis->PixelSize() / FMaxBarPoints;
        FBarSize = Round(FSettings.BarWidthPercent * 0.01 * slot) / std::max(1, FNumBars);
        if (FBarSize % 2 == 1) ++FBarSize;
    }
}

void TCustomBarSeries::positionMargins(int& low, int& high) {
    ComputeBarSize();
    // mbSideAll puts one bar at each position; the other modes reserve room for every bar of the
    // group. Example: size 24 with 3 bars gives 72, or 36 per side without side margins.
    int m = FSettings.MultiBar == mbSideAll ? FBarSize : FBarSize * std::max(1, FNumBars);
    if (!FSettings.SideMargins) m /= 2;
    low += m;
    high += m;
}

int TCustomBarSeries::markRoom() {
    if (PointCount() == 0 || !Marks().Visible() || !ParentChart() || !ParentChart()->Canvas()) return 0;
    ParentChart()->Canvas()->AssignFont(Marks().Font());
    // The mark text handler may free the series: it then takes no room.
    const cb::rtl::TObjectRef<TChartSeries> alive(this);
    // The mark text handler runs inside MarkExtent, so the series' liveness is checked right after
    // that call.
    const int extent = MarkExtent(vertical() ? 0 : -1);
    if (!alive) return 0;
    int room = extent + Marks().Callout().Length();
    if (Marks().Frame().Visible()) room += 2 * Marks().Frame().Width();
    // Room is the mark extent plus the callout plus the frame on both sides, with 1 more pixel
    // when positive, else 0.
    return room > 0 ? room + 1 : 0;
}

// --- stacking ---

namespace {

// The stack bases of a bar series (mbStacked, mbStacked100: with those of
// every bar series of the chart that sameClass accepts, in one pass, one
// kind per stack group; mbSelfStack: of its own points): kept for the
// drawing under way, else put in scratch. None in a layout that stacks
// nothing, or when the series is in no chart's list.
const TStackBases* WorkOutStackBases(TCustomBarSeries& self, const std::function<bool(TChartSeries*)>& sameClass,
                                     std::vector<TStackBases>& scratch) {
    // Bases already filled for this drawing are reused as they are.
    TStackBases* kept = KeptStackBases(self);
    if (kept && kept->Filled) return kept;
    if (self.MultiBar() == mbSelfStack) {
        if (!kept) {
            // A self stack without kept bases is filled into a single scratch entry that the
            // caller owns.
            scratch.assign(1, {});
            kept = &scratch.front();
        }
        FillSelfStackBases(self, *kept);
        return kept;
    }
    TSeriesChart* chart = self.ParentChart();
    if (!chart || (self.MultiBar() != mbStacked && self.MultiBar() != mbStacked100)) return nullptr;
    const TChartSeriesList& list = chart->SeriesList();
    // scratch gets one entry per list position, sized once before the loop. Pointers taken into it
    // stay valid while FillStackBases runs and until the caller drops scratch.
    scratch.assign(std::size_t(list.Count()), {});
    std::vector<TStackMember> members;
    std::vector<int> groups;
    const TStackBases* mine = nullptr;
    for (int j = 0; j < list.Count(); ++j) {
        TChartSeries* s = list.SeriesAt(j);
        if (!sameClass(s)) continue;
        const int group = static_cast<TCustomBarSeries*>(s)->StackGroup();
        // Groups are numbered 0, 1, 2… in the order they first appear, the same rule FillBarLayout
        // uses.
        auto at = std::find(groups.begin(), groups.end(), group);
        if (at == groups.end()) {
            groups.push_back(group);
            at = groups.end() - 1;
        }
        TStackBases* bases = KeptStackBases(*s);
        if (!bases) bases = &scratch[std::size_t(j)];
        if (s == &self) mine = bases;
        members.push_back({s, int(at - groups.begin()), s->Active(), bases});
    }
    // Returns null when this series is not among the stacked members, and then the caller sums
    // values itself.
    if (!mine) return nullptr;
    FillStackBases(members, int(groups.size()), [](int, int) { return false; });
    return mine;
}

}  // namespace

double TCustomBarSeries::StackBase(int index, bool all) {
    switch (FSettings.MultiBar) {
    case mbStacked:
    case mbStacked100: {
        // The bases are worked out once for all points, and kept until a
        // drawing ends or the stacks change.
        {
            // scratch lives only in this block, so the pointer from WorkOutStackBases is read
            // before the block ends.
            std::vector<TStackBases> scratch;
            const TStackBases* b = WorkOutStackBases(
                *this, [this](TChartSeries* s) { return sameClass(s); }, scratch);
            if (b && b->Holds(index)) return b->At(index, all);
        }
        double sum = 0;
        TSeriesChart* c = ParentChart();
        if (!c) return 0;
        // A point stacks on the pile of its own sign, and 0 counts as positive. Example:
        // same-group values 3, -2 and then this series' 5 give a base of 3; with all set the loop
        // also takes this series and gives 8.
        const bool positive = MandatoryValue(index) >= 0;
        const TChartSeriesList& list = c->SeriesList();
        for (int j = 0; j < list.Count(); ++j) {
            TChartSeries* s = list.SeriesAt(j);
            // Without all, only the series before this one in the list add to the base; with all,
            // every member of the group adds, which gives the total a 100% stack divides by.
            if (!all && s == this) break;
            if (!s->Active() || !sameClass(s) || s->PointCount() <= index) continue;
            if (static_cast<TCustomBarSeries*>(s)->FSettings.StackGroup != FSettings.StackGroup) continue;
            const double v = s->StackValue(index);
            if (positive ? v > 0 : v < 0) sum += v;
        }
        return sum;
    }
    case mbSelfStack: {
        {
            std::vector<TStackBases> scratch;
            const TStackBases* b = WorkOutStackBases(
                *this, [this](TChartSeries* s) { return sameClass(s); }, scratch);
            if (b && b->Holds(index)) return b->At(index, all);
        }
        // Positive and negative points pile up apart from the origin.
        double sum = 0;
        const bool positive = MandatoryValue(index) >= 0;
        // Example: values 4, -1, 2 give point 2 a base of 4, because -1 lies on the negative pile.
        for (int i = 0; i < index; ++i) {
            const double v = MandatoryValue(i);
            if (positive ? v > 0 : v < 0) sum += v;
        }
        return sum;
    }
    default:
        // Unstacked modes use YOrigin as the base, whether or not UseYOrigin is set.
        return FSettings.YOrigin;
    }
}

int TCustomBarSeries::BarStart(int index) {
    int p;
    switch (FSettings.MultiBar) {
    case mbSideAll:
        // mbSideAll gives every point its own slot after the points of the series before it.
        // mbSelfStack stacks all points at the series' place in the chart.
        p = positionPixel(index + FPreviousCount) - FBarSize / 2;
        break;
    case mbSelfStack:
        p = positionPixel(indexInChart()) - FBarSize / 2;
        break;
    case mbNone:
        p = basePosition(index) - FBarSize / 2;
        break;
    default:
        // Bars of a group sit side by side around the position. Example: 3 bars of 24 px put order
        // 1 at -36, order 2 at -12 and order 3 at +12.
        p = basePosition(index) + Round((FOrderPos - FNumBars * 0.5 - 1) * FBarSize);
        break;
    }
    // Example: an offset of 50% on a 24 px bar shifts it by 12 px.
    if (FSettings.OffsetPercent != 0) p += Round(FSettings.OffsetPercent * FBarSize * 0.01);
    return p;
}

int TCustomBarSeries::ValueEnd(int index) {
    const double v = MandatoryValue(index);
    switch (FSettings.MultiBar) {
    case mbStacked:
    case mbSelfStack:
        return MandatoryToPixel(StackBase(index, false) + v);
    case mbStacked100:
        // A 100% stack passes the total of all members (StackBase with all) and this bar's end to
        // StackShare.
        return MandatoryToPixel(StackShare(StackBase(index, true), StackBase(index, false) + v));
    default:
        return MandatoryToPixel(v);
    }
}

int TCustomBarSeries::OriginEnd(int index) {
    const double b = StackBase(index, false);
    switch (FSettings.MultiBar) {
    case mbStacked:
    case mbSelfStack:
        return MandatoryToPixel(b);
    case mbStacked100:
        return MandatoryToPixel(StackShare(StackBase(index, true), b));
    default:
        // With UseYOrigin, b is YOrigin's pixel. Otherwise vertical bars start at the value axis's
        // end pixel and horizontal ones at its start pixel.
        if (FSettings.UseYOrigin) return MandatoryToPixel(b);
        if (TChartAxis* a = valueAxis()) return vertical() ? a->EndPixel() : a->StartPixel();
        return 0;
    }
}

// The value end of every point of a self stack (its StackBase + value),
// with the two piles summed as they rise: one pass, not one per point.
void TCustomBarSeries::selfStackExtremes(const std::function<void(double)>& each) {
    double positive = 0, negative = 0;
    // The draw deadline is checked every 4096 points, starting at point 0, so a deadline already
    // past yields no points.
    for (int i = 0; i < PointCount() && !(i % 4096 == 0 && DrawTimeIsUp()); ++i) {
        const double v = MandatoryValue(i);
        double& pile = v >= 0 ? positive : negative;
        // Example: values 4, -1, 2, -3 yield tops 4, -1, 6, -4.
        each(pile + v);
        if (v >= 0 ? v > 0 : v < 0) pile += v;
    }
}

double TCustomBarSeries::valueHighest(double e) {
    double r = e;
    std::vector<TStackBases> scratch;
    switch (FSettings.MultiBar) {
    case mbStacked100:
        // A 100% stack always reaches 100, whatever the values.
        return 100;
    case mbStacked:
        // The largest running sum, whatever the signs.
        if (const TStackBases* b = WorkOutStackBases(
                *this, [this](TChartSeries* s) { return sameClass(s); }, scratch)) {
            // Only points that both the series and the bases hold are read.
            const int n = std::min(PointCount(), int(b->Below.size()));
            for (int i = 0; i < n && !(i % 4096 == 0 && DrawTimeIsUp()); ++i)
                r = std::max(r, b->Below[std::size_t(i)] + MandatoryValue(i));
        }
        break;
    case mbSelfStack:
        selfStackExtremes([&r](double top) { r = std::max(r, top); });
        break;
    default:
        break;
    }
    // With UseYOrigin, the range always includes the origin.
    if (FSettings.UseYOrigin && r < FSettings.YOrigin) r = FSettings.YOrigin;
    return r;
}

double TCustomBarSeries::valueLowest(double e) {
    double r = e;
    std::vector<TStackBases> scratch;
    switch (FSettings.MultiBar) {
    case mbStacked100:
        // 0, or the lowest end of a bar below the origin.
        r = 0;
        for (int i = 0; i < PointCount() && !(i % 4096 == 0 && DrawTimeIsUp()); ++i)
            if (const double v = MandatoryValue(i); v < 0)
                r = std::min(r, StackShare(StackBase(i, true), StackBase(i, false) + v));
        return r;
    case mbStacked:
        if (const TStackBases* b = WorkOutStackBases(
                *this, [this](TChartSeries* s) { return sameClass(s); }, scratch)) {
            const int n = std::min(PointCount(), int(b->Below.size()));
            for (int i = 0; i < n && !(i % 4096 == 0 && DrawTimeIsUp()); ++i)
                r = std::min(r, b->Below[std::size_t(i)] + MandatoryValue(i));
        }
        break;
    case mbSelfStack:
        selfStackExtremes([&r](double top) { r = std::min(r, top); });
        break;
    default:
        break;
    }
    if (FSettings.UseYOrigin && r > FSettings.YOrigin) r = FSettings.YOrigin;
    return r;
}

double TCustomBarSeries::positionHighest(double e) {
    // Example: 4 points after 6 earlier points give slots 6 to 9, so the highest position is 9.
    if (FSettings.MultiBar == mbSideAll) return PointCount() + FPreviousCount - 1;
    // A self stack draws at one position, its place in the chart.
    if (FSettings.MultiBar == mbSelfStack) return indexInChart();
    return e;
}

double TCustomBarSeries::positionLowest(double e) {
    if (FSettings.MultiBar == mbSelfStack) return indexInChart();
    return e;
}

// --- depth ---

void TCustomBarSeries::AssignZOrder() {
    TSeriesChart* c = ParentChart();
    // In any mode but mbNone, a bar series takes the depth of the first active same-class series
    // before it, so grouped bars share one depth. The first of them falls through to the default.
    if (FSettings.MultiBar != mbNone && c)
        for (TChartSeries* s : c->SeriesList().Items()) {
            if (s == this) break;
            if (s->Active() && sameClass(s)) {
                SetAutoZOrder(s->EffectiveZOrder());
                return;
            }
        }
    TChartSeries::AssignZOrder();
}

void TCustomBarSeries::ComputeDepthRange() {
    TChartSeries::ComputeDepthRange();
    if (FSettings.DepthPercent != 0) {
        // The remaining percentage is split over the front and the back. Example: a depth of 40 at
        // 50% gives k = 10, which leaves 20.
        const int k = Round((100 - FSettings.DepthPercent) * (EndZ() - StartZ()) * 0.005);
        SetDepthRange(StartZ() + k, EndZ() - k);
    }
}

// --- drawing helpers ---

TBarStyle TCustomBarSeries::StyleOfPoint(int index) {
    TBarStyle style = FSettings.BarStyle;
    if (OnGetBarStyle) {
        const THeldPointsScope held;
        // The handler may change the style for this point; the series' BarStyle stays as it is.
        cb::rtl::CallOut(OnGetBarStyle, this, index, style);
    }
    return style;
}

TColor TCustomBarSeries::barBackground() {
    const TColor own = BarBrush().Color();
    // A default brush colour gives way to the chart's colour.
    if (own != clDefault) return own;
    TSeriesChart* c = ParentChart();
    return c ? c->Color() : clDefault;
}

void TCustomBarSeries::prepareBar() {
    TSeriesChart* c = ParentChart();
    // The chart and its canvas are used without checks, so this runs only while a chart is
    // painting.
    TCanvas3D& canvas = *c->Canvas();
    canvas.SelectPen(BarPen());
    c->SelectBrushOverBackground(FBarColor, BarBrush(), barBackground());
}

void TCustomBarSeries::AdjustLegendBrush(int index, TColor& background, TBrushStyle& style) {
    (void)index;
    // The item has selected BarPen (cleared when hidden) and BarBrush's style.
    style = BarBrush().Style();
    background = barBackground();
}

std::unique_ptr<TPlotBlend> TCustomBarSeries::beginBarTransparency(const TRect& r) {
    if (FSettings.Transparency <= 0) return nullptr;
    TSeriesChart* c = ParentChart();
    TCanvas3D& canvas = *c->Canvas();
    TRect bounds = NormalizeRect(r);
    if (c->View3D()) {
        // In 3D the blended area covers both the front and the back projection of the bar.
        const TRect a = NormalizeRect(canvas.ProjectRect(r, StartZ()));
        const TRect b = NormalizeRect(canvas.ProjectRect(r, EndZ()));
        bounds = {std::min(a.Left, b.Left), std::min(a.Top, b.Top), std::max(a.Right, b.Right),
                  std::max(a.Bottom, b.Bottom)};
    }
    return canvas.BeginTransparency(bounds, FSettings.Transparency);
}

void TCustomBarSeries::drawBarRectangle(int left, int top, int right, int bottom) {
    TCanvas3D& c = *ParentChart()->Canvas();
    const bool solid = c.Brush().Style() == cb::gfx::bsSolid;
    auto penInBrushColour = [&] {
        c.Pen().SetColor(c.Brush().Color());
        if (c.Pen().Style() == cb::gfx::psClear) c.Pen().SetStyle(cb::gfx::psSolid);
    };
    // A solid bar of zero width or height becomes a line in its brush colour, so it still shows.
    if (solid && (left == right || top == bottom)) {
        penInBrushColour();
        c.DrawLine(left, top, right, bottom);
    } else if (solid && (c.Pen().Style() != cb::gfx::psClear &&
                         (c.Pen().Width() > std::abs(right - left) || c.Pen().Width() > std::abs(bottom - top)))) {
        penInBrushColour();
        c.Brush().SetStyle(cb::gfx::bsClear);
    }
    c.DrawRect(left, top, right, bottom);
}

TColor TCustomBarSeries::gradientEndColor(int index) {
    if (!FGradient->Relative()) return FBarColor;
    // Relative gradients scale from the origin (YOrigin, or the lowest value) to the highest
    // value. Example: origin 0, highest 10, value 5 gives r 0.5; a start red of 0 and a bar red of
    // 200 give 100.
    const double o = FSettings.UseYOrigin ? FSettings.YOrigin : MandatoryList().Lowest();
    const double span = MandatoryList().Highest() - o;
    // A flat series has no range to scale by: the start colour.
    if (span == 0) return FGradient->StartColor();
    const double r = (MandatoryValue(index) - o) / span;
    const TColor bar = ColorToRGB(FBarColor), start = ColorToRGB(FGradient->StartColor());
    // r is outside 0..1 for values beyond that range, so each channel is clamped to 0..255.
    auto channel = [r](int b, int s) { return std::clamp(s + Round((b - s) * r), 0, 255); };
    return RGBColor(channel(GetRValue(bar), GetRValue(start)), channel(GetGValue(bar), GetGValue(start)),
                    channel(GetBValue(bar), GetBValue(start)));
}

void TCustomBarSeries::drawGradient(int index, const TRect& r) {
    TSeriesChart* c = ParentChart();
    TCanvas3D& canvas = *c->Canvas();
    // The bar's colour ends the gradient of this drawing only.
    TPlotGradient drawn;
    drawn.Assign(*FGradient);
    drawn.SetEndColor(gradientEndColor(index));
    const int w = BarPen().Visible() ? BarPen().Width() : 0;
    if (c->View3D() && !canvas.IsOrthogonal()) {
        TPoint p[4];
        canvas.ProjectRectCorners(r, StartZ(), p);
        // In a perspective view, each projected corner moves w pixels on both axes, in the
        // directions the signs give, to keep the gradient off the pen.
        if (w > 0) {
            p[0].X += w, p[0].Y += w;
            p[1].X -= w, p[1].Y += w;
            p[2].X -= w, p[2].Y -= w;
            p[3].X += w, p[3].Y -= w;
        }
        PaintGradientQuad(static_cast<TPlotCanvas&>(canvas), drawn, p);
        return;
    }
    TRect g = r;
    if (w > 0) {
        // Flat bars are inset by 1 on the top and left and by the pen width on the right and
        // bottom (one less in 3D) before projection.
        g.Left += 1;
        g.Top += 1;
        g.Right -= c->View3D() ? w - 1 : w;
        g.Bottom -= c->View3D() ? w - 1 : w;
    }
    if (c->View3D()) g = canvas.ProjectRect(g, StartZ());
    PaintGradient(canvas, drawn, NormalizeRect(g));
}

void TCustomBarSeries::drawBevel(const TRect& r) {
    TSeriesChart* c = ParentChart();
    TCanvas3D& canvas = *c->Canvas();
    // No bevel is drawn in a perspective view.
    if (c->View3D() && !canvas.IsOrthogonal()) return;
    TRect b = NormalizeRect(r);
    if (BarPen().Visible()) {
        const int w = BarPen().Width();
        b = {b.Left + w, b.Top + w, b.Right - w, b.Bottom - w};
        if (c->View3D()) {
            b.Right += 1;
            b.Bottom += 1;
        }
    }
    if (c->View3D()) b = NormalizeRect(canvas.ProjectRect(b, StartZ()));
    // The bevel's light edge is FBarColor lightened by 128 and its dark edge is FBarColor darkened
    // by 64.
    canvas.DrawBevelFrame(b, LightenColor(FBarColor, 128), DarkenColor(FBarColor, 64), FSettings.BevelSize);
}

void TCustomBarSeries::drawTickLines(int low, int high, TBarStyle style) {
    TChartAxis* axis = valueAxis();
    if (!FTickLines->Visible() || !axis) return;
    ParentChart()->Canvas()->SelectPen(*FTickLines);
    for (int d : axis->TickPositions()) {
        if (DrawTimeIsUp()) break;
        // Only ticks strictly between the bar's ends are drawn, and the loop stops when draw time
        // is up.
        if (low < d && d < high) DrawTickLine(d, style);
    }
}

// --- hit test ---

int TCustomBarSeries::PointAtPixel(int x, int y) {
    // The points as drawn.
    const TDrawnPointsScope drawing;
    // Returns -1 when nothing is visible; otherwise it returns the first visible point whose bar
    // holds the pixel, so where bars overlap the lower index wins.
    if (FirstVisible() < 0 || LastVisible() < 0) return -1;
    const int last = std::min(LastVisible(), PointCount() - 1);
    // The bar-style handler may free the series: then no bar is hit.
    const cb::rtl::TObjectRef<TChartSeries> self(this);
    for (int i = FirstVisible(); i <= last; ++i) {
        const bool hit = BarContainsPoint(i, {x, y});
        if (!self) return -1;
        if (hit) return i;
    }
    return -1;
}

// --- gallery ---

void TCustomBarSeries::PrepareGallerySample(bool coloured) {
    // The sample values call the series' handlers, which may free it.
    const cb::rtl::TObjectRef<TChartSeries> self(this);
    // The base sample may free the series, and then none of the bar settings below are applied.
    TChartSeries::PrepareGallerySample(coloured);
    if (!self) return;
    SetBarWidthPercent(85);
    SetBarStyle(bsRectGradient);
    Gradient().SetVisible(true);
    SetMultiBar(mbNone);
}

int TCustomBarSeries::DefaultSampleCount() const {
    TSeriesChart* c = ParentChart();
    // A sample matches the point count of another bar series of either orientation that has
    // points; otherwise it uses 6.
    if (c && c->SeriesList().Count() > 1)
        for (TChartSeries* s : c->SeriesList().Items())
            if (s != this && dynamic_cast<TCustomBarSeries*>(s) && s->PointCount() > 0) return s->PointCount();
    return 6;
}

void TCustomBarSeries::AddSampleValues(int count, bool valuesOnly) {
    bool positioned = false;
    if (TSeriesChart* c = ParentChart())
        for (TChartSeries* s : c->SeriesList().Items())
            if (s != this && sameClass(s) && SeriesNeedsXValues(*s)) {
                positioned = true;
                break;
            }
    // valuesOnly is honoured only when another same-class series needs X values; otherwise only
    // values are added.
    TChartSeries::AddSampleValues(count, positioned ? valuesOnly : true);
}

void TCustomBarSeries::ListSubGalleryStyles(const std::function<void(const std::string&)>& add) {
    TChartSeries::ListSubGalleryStyles(add);
    // ApplySubGalleryStyle reads styles 1 to 5 as these five, in this order.
    for (const TPlotText name : {TPlotText::txtStyleColors, TPlotText::txtStylePyramid, TPlotText::txtStyleEllipse,
                                 TPlotText::txtStyleInvPyramid, TPlotText::txtStyleGradient})
        add(PlotText(name));
    // The three stack styles are listed only when OffersStackStyles holds, which shifts the
    // numbers of the two side styles after them.
    if (OffersStackStyles())
        for (const TPlotText name :
             {TPlotText::txtStyleStack, TPlotText::txtStyleStack100, TPlotText::txtStyleSelfStacked})
            add(PlotText(name));
    add(PlotText(TPlotText::txtStyleSides));
    add(PlotText(TPlotText::txtStyleSideAll));
}

void TCustomBarSeries::ApplySubGalleryStyle(TChartSeries* series, int style) {
    auto* bar = dynamic_cast<TCustomBarSeries*>(series);
    if (!bar) return TChartSeries::ApplySubGalleryStyle(series, style);
    switch (style) {
    case 1:
        bar->SetColorEachPoint(true);
        return;
    case 2:
        bar->SetBarStyle(bsPyramid);
        return;
    case 3:
        bar->SetBarStyle(bsEllipse);
        return;
    case 4:
        bar->SetBarStyle(bsInvPyramid);
        return;
    case 5:
        bar->SetBarStyle(bsRectGradient);
        return;
    default:
        break;
    }
    // Without stack styles the index is raised by 3. Example: style 6 (Sides) becomes index 9,
    // which is kModes[3], mbSide. With stack styles, style 6 is mbStacked and style 10 is
    // mbSideAll.
    const int index = style + (OffersStackStyles() ? 0 : 3);
    static const TMultiBar kModes[] = {mbStacked, mbStacked100, mbSelfStack, mbSide, mbSideAll};
    if (index < 6 || index > 10) return TChartSeries::ApplySubGalleryStyle(series, style);
    // A lone series gets a second one to stack or stand beside.
    TSeriesChart* chart = bar->ParentChart();
    // A lone series gets two sample values and a new series of its own class with two values, both
    // without marks. The same style is applied to the new one before this series' mode is set.
    if (style >= 6 && chart && chart->SeriesList().Count() == 1) {
        bar->FillSampleValues(2);
        if (TCustomBarSeries* other = bar->CreateSeriesOfOwnClass()) {
            other->SetTitle("");
            other->FillSampleValues(2);
            other->Marks().SetVisible(false);
            other->SetBarWidthPercent(bar->BarWidthPercent());
            bar->Marks().SetVisible(false);
            bar->ApplySubGalleryStyle(other, style);
        }
    }
    bar->SetMultiBar(kModes[index - 6]);
}

}  // namespace cb::chart
