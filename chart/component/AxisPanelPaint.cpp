// The axis panel's paint pipeline: layout, depths, axes, walls, series and
// the legend, with the stages tools hear of.
#include "chart/component/AxisPanel.h"

#include "chart/axis/AxisGone.h"
#include "chart/canvas/PlotCanvas3D.h"
#include "chart/core/DrawDeadline.h"
#include "chart/core/PlotHelpers.h"
#include "chart/series/ChartSeries.h"
#include "platform/gfx/Canvas.h"
#include "platform/rtl/LiveItems.h"
#include "platform/rtl/ObjectRef.h"
#include "platform/rtl/ScopeGuard.h"

#include <algorithm>
#include <cmath>
#include <memory>
#include <vector>

namespace cb::chart {

namespace {

// Runs work of an axis; false when a handler it called freed the axis,
// which ends the work.
template <class F>
bool WhileAxisStays(F&& work) {
    try {
        work();
        return true;
    } catch (const TAxisGone&) {
        return false;
    }
}

// The axes in order, as they are now.
std::vector<TChartAxis*> AxesOf(const TChartAxes& axes) {
    std::vector<TChartAxis*> items;
    for (int i = 0; i < axes.Count(); ++i) items.push_back(axes[i]);
    return items;
}

}  // namespace

void TAxisPanel::ComputeZOrder() {
    SetHighestZPosition(0);
    const auto items = FSeriesList->Items();
    if (View3D() && ApplyZOrder()) {
        SetHighestZPosition(-1);
        for (TChartSeries* s : items)
            if (s->Active()) s->AssignZOrder();
        SetHighestZPosition(std::max(HighestZPosition(), 0));
    }
    for (TChartSeries* s : items) {
        if (!s->Active()) continue;
        if (!View3D())
            s->SetZPosition(0);
        else if (FDepthAxis->Inverted())
            s->SetZPosition(s->EffectiveZOrder());
        else
            s->SetZPosition(HighestZPosition() - s->EffectiveZOrder());
    }
}

void TAxisPanel::PlaceAxisEnds() {
    for (TChartAxis* a : cb::rtl::LiveItems(AxesOf(*FAxes))) a->PlaceEnds();
}

void TAxisPanel::LayOutAxes() {
    for (TChartAxis* a : cb::rtl::LiveItems(AxesOf(*FAxes))) {
        a->SetShown(IsAxisShown(a));
        a->RefreshRange();
    }
    PlaceAxisEnds();
    // The end labels of an automatic axis are measured with the others; once
    // the axes have their pixels they may need another increment. A label
    // handler may free a custom axis: the axes are walked by reference, and
    // one that went is skipped.
    auto extendToLabels = [this] {
        for (TChartAxis* a : cb::rtl::LiveItems(AxesOf(*FAxes)))
            if (a->IsShown()) WhileAxisStays([a] { a->ExtendRangeToLabels(); });
    };
    extendToLabels();
    TRect r = ChartRect();
    for (TChartAxis* a : cb::rtl::LiveItems(AxesOf(*FAxes))) {
        if (!a->IsShown()) continue;
        TRect copy = r;
        const bool builtIn = FAxes->IndexOf(a) < 5;
        if (!WhileAxisStays([&] { a->PlaceInRect(copy, builtIn); })) continue;
        if (copy.Left < r.Right && copy.Right > r.Left && copy.Top < r.Bottom && copy.Bottom > r.Top &&
            copy.Left < copy.Right && copy.Top < copy.Bottom)
            r = copy;
    }
    SetChartRect(r);
    NormalizeChartRect();
    PlaceAxisEnds();
    extendToLabels();
}

void TAxisPanel::ComputeSeriesDepths() {
    for (TChartSeries* s : FSeriesList->Items())
        if (s->Active()) s->ComputeDepthRange();
}

void TAxisPanel::ApplyAxisPixelMargins(TChartAxis* axis) {
    int low = 0, high = 0;  // left/bottom and right/top
    for (TChartSeries* s : cb::rtl::LiveItems(FSeriesList->Items())) {
        if (!s->Active() || !s->IsLinkedToAxis(axis)) continue;
        int a = 0, b = 0;
        if (axis->Horizontal()) {
            s->HorizontalMargins(a, b);
            if (axis->AutomaticMinimum()) low = std::max(low, a);
            if (axis->AutomaticMaximum()) high = std::max(high, b);
        } else {
            s->VerticalMargins(a, b);  // top, bottom
            if (axis->AutomaticMaximum()) high = std::max(high, a);
            if (axis->AutomaticMinimum()) low = std::max(low, b);
        }
    }
    low += axis->MinimumOffset();
    high += axis->MaximumOffset();
    if (axis->Inverted()) std::swap(low, high);
    if (low == 0 && high == 0) return;
    if (axis->Horizontal())
        axis->WidenForPixelMargins({low, 0, high, 0});
    else
        axis->WidenForPixelMargins({0, high, 0, low});
}

void TAxisPanel::DrawAxes() {
    if (!AxisVisible()) return;
    FireBeforeDrawAxes();
    // Left to the walls only where they draw it: a chart seen from behind
    // without 3D walls draws it here.
    const bool bottomByWalls = WallsDrawFrontAxes() && DepthPlaneFacesViewer(0);
    for (TChartAxis* a : cb::rtl::LiveItems(AxesOf(*FAxes))) {
        if (!a->IsShown() || (a == FBottomAxis && bottomByWalls)) continue;
        WhileAxisStays([a] { a->Draw(); });
    }
}

void TAxisPanel::DrawSeriesMarks(TChartSeries* s) {
    if (s->PointCount() == 0 || !s->Marks().Visible()) return;
    const bool clip = s->Marks().Clip() && ClipToChartBox();
    s->DrawAllMarks();
    if (clip) Canvas()->RemoveClip();
}

// Series are held by reference across their handlers: a BeforeDrawValues
// or AfterDrawValues handler may free any series of the chart, the one
// drawing included; a series freed is skipped from then on.
using TSeriesRef = cb::rtl::TObjectRef<TChartSeries>;

void TAxisPanel::DrawOneSeries(TChartSeries* series) {
    // The series draw the points they drew at the start of the paint; their
    // handlers read the points they hold.
    const TDrawnPointsScope drawing;
    TCanvas3D* c = Canvas();
    const TSeriesRef self(series);
    if (!View3D() || !series->SharesZOrder()) {
        series->ComputeVisibleRange();
        if (series->FirstVisible() < 0) return;
        series->FireBeforeDrawValues();
        if (!self) return;
        const bool clip = series->UsesAxes() && ClipPoints() && ClipToChartBox();
        series->DrawVisiblePoints();
        if (clip) c->RemoveClip();
        if (!self) return;
        DrawSeriesMarks(series);
        if (!self) return;
        series->FireAfterDrawValues();
        return;
    }
    // A z group: its first series draws the points of all members, index
    // by index, so that nearer parts cover farther ones.
    if (!series->IsFirstOfZGroup()) return;
    const int z = series->EffectiveZOrder();
    const auto items = FSeriesList->Items();
    const auto from = std::find(items.begin(), items.end(), series);
    // The list from this series on, as it stands now.
    const std::vector<TSeriesRef> group(from, items.end());
    int first = -1, last = -1;
    bool clip = false, clipTried = false;
    std::vector<TSeriesRef> drawn;
    for (const TSeriesRef& m : group) {
        if (!m || !m->Active() || m->EffectiveZOrder() != z) continue;
        m->ComputeVisibleRange();
        if (m->FirstVisible() < 0) continue;
        // The group runs over every member's visible points: a member whose
        // points come into view later than another's keeps its earlier ones.
        first = first < 0 ? m->FirstVisible() : std::min(first, m->FirstVisible());
        last = std::max(last, m->LastVisible());
        m->FireBeforeDrawValues();
        if (!m) continue;
        drawn.push_back(m);
        if (!clipTried) {
            clipTried = true;
            clip = ClipPoints() && ClipToChartBox();
        }
    }
    // The series whose order the group follows: this one, or the first
    // member left when a handler freed it.
    auto lead = [&]() -> TChartSeries* {
        if (self) return self;
        for (const TSeriesRef& m : drawn)
            if (m) return m;
        return nullptr;
    };
    if (first >= 0 && lead()) {
        auto drawIndex = [&](int i) {
            TChartSeries* l = lead();
            if (!l) return;
            const bool forward = !(i < l->PointCount() && !l->GroupDrawsForward(i));
            // Each member draws the points it would draw alone: those of its
            // own visible range.
            auto visit = [&](const TSeriesRef& m) {
                if (m && m->Active() && m->EffectiveZOrder() == z && m->PointCount() > i && m->FirstVisible() >= 0 &&
                    i >= m->FirstVisible() && i <= m->LastVisible())
                    m->DrawPoint(i);
            };
            if (forward)
                for (const TSeriesRef& m : group) visit(m);
            else
                for (auto it = group.end(); it != group.begin();) visit(*--it);
        };
        if (lead()->DrawsAscending())
            for (int i = first; i <= last && !DrawTimeIsUp(); ++i) drawIndex(i);
        else
            for (int i = last; i >= first && !DrawTimeIsUp(); --i) drawIndex(i);
    }
    if (clip) c->RemoveClip();
    for (const TSeriesRef& m : drawn) {
        if (m) DrawSeriesMarks(m);
        if (m) m->FireAfterDrawValues();
    }
}

void TAxisPanel::DrawAllSeries() {
    std::vector<TSeriesRef> active;
    for (TChartSeries* s : FSeriesList->Items())
        if (s->Active()) active.emplace_back(s);
    if (FDepthAxis->Inverted() != DepthPlaneFacesViewer(Width3D())) std::reverse(active.begin(), active.end());
    // Solids that cover one another are written once per pixel; their
    // writing keeps the drawing's deadline too.
    cb::gfx::TCanvas* device = Canvas()->ReferenceCanvas();
    if (device) device->BeginPolygonBatch([] { return DrawTimeIsUp(); });
    auto end = cb::rtl::OnScopeExit([device] {
        if (device) device->EndPolygonBatch();
    });
    for (const TSeriesRef& s : active)
        if (s) DrawOneSeries(s);
}

void TAxisPanel::DrawContents(const TRect& bounds) {
    const bool keep = AutoRepaint();
    SetAutoRepaint(false);
    auto restore = cb::rtl::OnScopeExit([&] { SetAutoRepaint(keep); });
    {
        TCanvas3D* c = Canvas();
        const bool full3D = c->IsFull3D();
        ComputeInvertedRotation();
        if (!full3D) DrawPanelBackground(bounds);
        NotifyTools(csStartOfPaint);
        FireBeforeDrawChart();
        const std::vector<TChartSeries*> listed = FSeriesList->Items();
        for (const TSeriesRef& s : std::vector<TSeriesRef>(listed.begin(), listed.end()))
            if (s && s->Active()) s->PrepareForPaint();
        // Each series makes the points it draws from here to the end of the
        // paint (its drawing code reads them, nothing else does); the paint
        // ends however it ends.
        std::vector<std::unique_ptr<cb::rtl::TObjectRef<TChartSeries>>> viewed;
        auto heldBack = cb::rtl::OnScopeExit([&viewed] {
            for (auto& s : viewed)
                if (TChartSeries* series = *s) series->EndDrawingView();
        });
        for (TChartSeries* s : cb::rtl::LiveItems(FSeriesList->Items()))
            if (s->Active()) {
                viewed.push_back(std::make_unique<cb::rtl::TObjectRef<TChartSeries>>(s));
                s->BeginDrawingView();
            }
        // The legend lists the points as drawn.
        auto drawTitlesAndLegend = [this](bool beforeSeries) {
            const TDrawnPointsScope drawing;
            DrawTitlesAndLegend(beforeSeries);
        };
        if (!full3D) drawTitlesAndLegend(true);
        ComputeZOrder();
        NormalizeChartRect();
        ComputeChartArea();
        const TRect area = ChartRect();
        LayOutAxes();
        ComputeSeriesDepths();
        for (int i = 0; i < FAxes->Count(); ++i) ApplyAxisPixelMargins((*FAxes)[i]);
        c->SetProjectionCenter(Width3D(), ChartBounds(), ChartRect());
        if (full3D) {
            const TRect now = ChartRect();
            SetChartRect(area);
            DrawPanelBackground(bounds);
            drawTitlesAndLegend(true);
            SetChartRect(now);
        }
        DrawWalls();
        if (AxisBehind()) {
            NotifyTools(csBeforeAxes);
            DrawAxes();
        }
        NotifyTools(csBeforeSeries);
        FireBeforeDrawSeries();
        DrawAllSeries();
        NotifyTools(csAfterSeries);
        if (!AxisBehind()) {
            NotifyTools(csBeforeAxes);
            DrawAxes();
        }
        drawTitlesAndLegend(false);
        if (ZoomActive()) DrawZoomRectangle();
        NotifyTools(csEndOfPaint);
        if (!PaintingBuffer()) NotifyTools(csOverlay);
        c->RestoreDefaults();
        FireAfterDraw();
    }
}

}  // namespace cb::chart
