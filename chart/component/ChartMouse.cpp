// The chart's answer to the mouse: tools first, then clicks on chart
// parts, the zoom rectangle, panning, undoing a zoom and the wheel.
#include "chart/canvas/Canvas3D.h"
#include "chart/component/CustomChart.h"
#include "chart/core/PlotGeometry.h"
#include "chart/core/PlotHelpers.h"
#include "chart/core/PropertyRanges.h"
#include "platform/rtl/Event.h"
#include "platform/rtl/LiveItems.h"
#include "platform/rtl/ObjectRef.h"

#include <QMouseEvent>
#include <QWheelEvent>

namespace cb::chart {

namespace {
// Wheel scrolling of the vertical axes is on for every chart.
bool GWheelScrolling = true;
// The wheel moves an axis by this share of its range per step.
constexpr double kWheelStep = 3 * 0.01;
// Each animated zoom step moves every axis bound by a third of the distance still left to its
// target, so a minimum going from 0 toward 90 passes 30, then 50, then about 63.
constexpr double kAnimationDivisor = 3.0;

// A mouse point held to the chart's coordinates, so that the tools and the
// zoom rectangle can add and subtract pixels without overflowing.
void HoldPoint(int& x, int& y) {
    x = kCoordinateRange.Hold(x);
    y = kCoordinateRange.Hold(y);
}
}  // namespace

// --- hit test ---

TChartHit TCustomChart::HitTest(int x, int y, bool onlyWithClickHandlers) {
    // Left as constructed when nothing lies under the point; only the chart-rectangle test at the
    // end changes its kind.
    TChartHit hit;
    TChartLegend& legend = *FLegend;
    // A legend at a custom position is tested before the series, while a legend at its usual place
    // is tested only after the axes.
    if (legend.Visible() && legend.CustomPosition()) {
        const int item = legend.ItemAtPoint(x, y);
        if (item != -1) return {cpLegend, item, nullptr, nullptr};
    }
    const auto items = SeriesList().Items();
    // Walked from the last series back, so a later series in the list wins over an earlier one at
    // the same pixel.
    for (auto it = items.rbegin(); it != items.rend(); ++it) {
        TChartSeries* s = *it;
        if (!s->Active()) continue;
        // A chart-wide OnClickSeries makes every active series count, even one with no handler of
        // its own.
        if (onlyWithClickHandlers && !s->OnClick && !s->OnDblClick && !OnClickSeries) continue;
        const int point = s->PointAtPixel(x, y);
        if (point != -1) return {cpSeries, point, s, nullptr};
        // A series' marks are tested after its points but before any earlier series.
        if (s->Marks().Visible()) {
            const int mark = s->Marks().MarkAtPoint(x, y);
            if (mark != -1) return {cpSeriesMarks, mark, s, nullptr};
        }
    }
    for (int i = 0; i < Axes().Count(); ++i)
        if (TChartAxis* a = Axes()[i]; a->HitTest(x, y)) return {cpAxis, -1, nullptr, a};
    if (legend.Visible() && !legend.CustomPosition()) {
        const int item = legend.ItemAtPoint(x, y);
        if (item != -1) return {cpLegend, item, nullptr, nullptr};
    }
    const std::pair<TChartTitle*, TChartClickedPartStyle> titles[4] = {
        {FTitle.get(), cpTitle}, {FSubTitle.get(), cpSubTitle}, {FFoot.get(), cpFoot}, {FSubFoot.get(), cpSubFoot}};
    for (const auto& [t, kind] : titles)
        if (t->ContainsPoint(x, y)) return {kind, -1, nullptr, nullptr};
    // The plot area counts only while some series is active; otherwise the hit keeps its default
    // kind.
    if (RectContainsPoint(ChartRect(), x, y) && ActiveSeriesCount() > 0) hit.Kind = cpChartRect;
    return hit;
}

// Kind 0 maps to down, 1 to move, and any other value to up. The result is false only when a
// handler freed the chart.
bool TCustomChart::NotifyToolsMouse(int kind, TPlotMouseButton button, unsigned shift, int x, int y) {
    HoldPoint(x, y);
    const TPlotMouseEventKind k = kind == 0 ? meDown : kind == 1 ? meMove : meUp;
    // Held by reference: a tool's event handler may free any tool, its own
    // or one still to come, and the chart.
    const cb::desktop::TWidgetAlive<TCustomChart> self(this);
    for (TPlotCustomTool* t : cb::rtl::LiveItems(Tools().Items())) {
        if (!t->Active()) continue;
        t->HandleChartMouse(k, button, shift, x, y);
        if (!self) return false;
        // A tool that sets cancel-mouse keeps the later tools from hearing the event, but the
        // result stays true; callers check CancelMouse themselves.
        if (CancelMouse()) break;
    }
    return true;
}

// --- mouse down ---

// True when the handler took the click, or freed the chart.
bool TCustomChart::BackgroundClick(TPlotMouseButton button, unsigned shift, int x, int y) {
    if (!OnClickBackground) return false;
    const cb::desktop::TWidgetAlive<TCustomChart> self(this);
    // Set before the call, so the handler takes the click unless it clears the flag.
    SetCancelMouse(true);
    cb::rtl::CallOut(OnClickBackground, this, button, shift, x, y);
    return !self || CancelMouse();
}

void TCustomChart::ChartMouseDown(TPlotMouseButton button, unsigned shift, int x, int y) {
    HoldPoint(x, y);
    // No new press is handled while a zoom rectangle is being dragged, while a pan is running, or
    // while an earlier step still holds cancel-mouse.
    if (CancelMouse() || Zoom().Active || Panning().Active) return;
    // Cleared so that the tools start from a clean flag and can set it to stop the chart's own
    // handling.
    SetCancelMouse(false);
    if (!NotifyToolsMouse(0, button, shift, x, y)) return;
    const cb::desktop::TWidgetAlive<TCustomChart> self(this);
    if (!CancelMouse()) HandleMouseDown(button, shift, x, y);
    // Cleared afterwards so that the next press is not refused by the check above.
    if (self) SetCancelMouse(false);
}

void TCustomChart::HandleMouseDown(TPlotMouseButton button, unsigned shift, int x, int y) {
    // Series without any click handler are skipped here, so a click on them reaches the axes,
    // legend or plot area instead.
    const TChartHit hit = HitTest(x, y, true);
    bool handled = false;
    // Any handler below may free the chart: one that did took the click,
    // and nothing of the chart is touched after it.
    const cb::desktop::TWidgetAlive<TCustomChart> self(this);
    // Runs a chart event with cancel-mouse set: a handler that leaves it
    // set took the click.
    auto raise = [&](auto&& call) {
        SetCancelMouse(true);
        call();
        handled = !self || CancelMouse();
    };
    switch (hit.Kind) {
    case cpLegend:
        // A checkbox click counts as handled even before OnClickLegend runs, and a legend click
        // never starts a zoom or pan.
        handled = FLegend->ClickCheckBox(x, y);
        if (!self) return;
        if (OnClickLegend) raise([&] { OnClickLegend(this, button, shift, x, y); });
        break;
    case cpAxis:
        if (OnClickAxis) raise([&] { OnClickAxis(this, hit.Axis, button, shift, x, y); });
        if (!handled) handled = StartZoomOrPan(button, shift, x, y);
        break;
    case cpSeries: {
        // The series' handler uses the opposite convention to raise: it takes the click only by
        // setting cancel-mouse.
        SetCancelMouse(false);
        // The series' handler may free the series: then the click is taken
        // and the chart's handler is not handed it.
        const cb::rtl::TObjectRef<TChartSeries> series(hit.Series);
        // A press carrying ssDouble, as sent by the double-click event, goes to OnDblClick instead
        // of OnClick.
        const TChartSeries::TSeriesClick click = (shift & ssDouble) ? hit.Series->OnDblClick : hit.Series->OnClick;
        if (click) click(hit.Series, hit.Index, button, shift, x, y);
        if (!self || !series) return;
        handled = CancelMouse();
        // When the chart has OnClickSeries, its outcome replaces the one the series' handler gave.
        if (OnClickSeries) raise([&] { OnClickSeries(this, hit.Series, hit.Index, button, shift, x, y); });
        if (!handled) handled = StartZoomOrPan(button, shift, x, y);
        break;
    }
    case cpTitle:
    case cpFoot:
    case cpSubTitle:
    case cpSubFoot: {
        // The cast gives the nested conditional a common TChartTitle pointer type.
        TChartTitle* t = hit.Kind == cpTitle      ? FTitle.get()
                         : hit.Kind == cpSubTitle ? FSubTitle.get()
                         : hit.Kind == cpFoot     ? static_cast<TChartTitle*>(FFoot.get())
                                                  : FSubFoot.get();
        if (OnClickTitle) raise([&] { OnClickTitle(this, t, button, shift, x, y); });
        if (!handled) handled = StartZoomOrPan(button, shift, x, y);
        break;
    }
    case cpChartRect:
        // The background click comes first (once: not again below), and a
        // handler that takes it starts no zoom or pan.
        handled = BackgroundClick(button, shift, x, y);
        if (!handled) StartZoomOrPan(button, shift, x, y);
        return;
    default:
        break;
    }
    // Reached for an unhandled legend, axis, series or title click, and for a point on no part at
    // all.
    if (!handled) BackgroundClick(button, shift, x, y);
}

bool TCustomChart::StartZoomOrPan(TPlotMouseButton button, unsigned shift, int x, int y) {
    // Charts that do not use the axes area neither zoom nor pan.
    if (!UsesAxesArea()) return false;
    bool started = false;
    TPlotZoom& zoom = Zoom();
    const TRect& r = ChartRect();
    // Every bit of KeyShift must be held and extra bits are allowed, so with KeyShift set to shift
    // alone, shift+ctrl still starts a zoom.
    if (zoom.Allow && button == zoom.MouseButton && (shift & zoom.KeyShift) == zoom.KeyShift) {
        // A one-direction zoom pins its rectangle to the full chart width or height: the start
        // goes to the left or top edge, and after Activate the end goes to the opposite edge.
        if (zoom.Direction == tzdVertical) x = r.Left;
        if (zoom.Direction == tzdHorizontal) y = r.Top;
        zoom.Activate(x, y);
        if (zoom.Direction == tzdVertical) zoom.X1 = r.Right;
        if (zoom.Direction == tzdHorizontal) zoom.Y1 = r.Bottom;
        update();
        started = true;
    }
    // Zoom and pan can both start on the same press when they share a button.
    if (AllowPanning() != pmNone && button == FSettings.ScrollMouseButton) {
        Panning().Activate(x, y);
        started = true;
    }
    if (started) setCursor(SavedCursor());
    return started;
}

// --- mouse move ---

void TCustomChart::ChartMouseMove(unsigned shift, int x, int y) {
    HoldPoint(x, y);
    // A freed chart or a tool that set cancel-mouse ends the move here.
    if (!NotifyToolsMouse(1, mbLeft, shift, x, y) || CancelMouse()) return;
    const cb::desktop::TWidgetAlive<TCustomChart> self(this);
    TPlotZoom& zoom = Zoom();
    const TRect& r = ChartRect();
    if (zoom.Active) {
        // Keeps a one-direction rectangle spanning the chart while it is dragged.
        if (zoom.Direction == tzdVertical) x = r.Right;
        if (zoom.Direction == tzdHorizontal) y = r.Bottom;
        // Repaints only when the end corner actually moves.
        if (x != zoom.X1 || y != zoom.Y1) {
            zoom.X1 = x;
            zoom.Y1 = y;
            update();  // the rectangle is drawn over the buffered chart
        }
        return;
    }
    TZoomPanning& pan = Panning();
    if (pan.Active) {
        // Leaving the plot area ends the pan without moving anything.
        if (!RectContainsPoint(r, x, y)) {
            pan.Active = false;
            return;
        }
        if (x == pan.X1 && y == pan.Y1) return;
        // The scales are saved once, before the first pan step, so that an undo can bring them
        // back.
        if (FSavedScales.empty()) {
            SaveAxisScales();
            FScalesRestored = false;
        }
        // Both directions are measured from the previous point before X1 and Y1 move on.
        const bool h = PanDirection(true, x, pan.X1);
        if (!self) return;
        const bool v = PanDirection(false, y, pan.Y1);
        if (!self) return;
        pan.X1 = x;
        pan.Y1 = y;
        if (h || v) {
            if (OnScroll) OnScroll(this);
            Invalidate();
        }
        return;
    }
    // Restores the saved cursor when no series is under the pointer.
    if (!UpdateSeriesHover(x, y)) setCursor(SavedCursor());
}

bool TCustomChart::PanDirection(bool horizontal, int newPos, int oldPos) {
    if (newPos == oldPos) return false;
    const TPanningMode mode = AllowPanning();
    // pmBoth allows either direction; otherwise the mode must match the direction asked for. The
    // result is true whenever the mode allows the move, even if no axis was panned.
    if (mode != pmBoth && mode != (horizontal ? pmHorizontal : pmVertical)) return false;
    // OnAllowScroll may free an axis or the chart; an axis freed before its
    // turn is not panned, and the walk ends with the chart.
    const cb::desktop::TWidgetAlive<TCustomChart> self(this);
    // References are taken up front so that an axis freed by an earlier axis's OnAllowScroll reads
    // as null and is skipped.
    std::vector<cb::rtl::TObjectRef<TChartAxis>> axes(std::size_t(Axes().Count()));
    for (int i = 0; i < Axes().Count(); ++i) axes[std::size_t(i)] = Axes()[i];
    for (const auto& ref : axes) {
        TChartAxis* a = ref.Get();
        if (a && !a->IsDepthAxis() && a->Horizontal() == horizontal) PanAxis(a, oldPos, newPos);
        if (!self) break;
    }
    return true;
}

void TCustomChart::PanAxis(TChartAxis* axis, int oldPos, int newPos) {
    // Value at the old pixel minus value at the new one: if the mouse moves from a pixel worth 10
    // to one worth 12, the range shifts by -2, so the data follows the pointer.
    const double delta = axis->ValueAtPixel(oldPos) - axis->ValueAtPixel(newPos);
    double aMin = axis->Minimum() + delta, aMax = axis->Maximum() + delta;
    bool allow = true;
    if (OnAllowScroll) {
        const cb::desktop::TWidgetAlive<TCustomChart> self(this);
        const cb::rtl::TObjectRef<TChartAxis> held(axis);
        // allow starts true, and the new range is applied unless it comes back false.
        cb::rtl::CallOut(OnAllowScroll, axis, aMin, aMax, allow);
        if (!self || !held) return;
    }
    if (allow) axis->SetManualRange(aMin, aMax);
}

bool TCustomChart::AllowAxisScroll(TChartAxis* axis, double newMinimum, double newMaximum) {
    bool allow = true;
    cb::rtl::CallOut(OnAllowScroll, axis, newMinimum, newMaximum, allow);
    // True unless the handler cleared it; true when no handler is set.
    return allow;
}

// --- mouse up ---

void TCustomChart::ChartMouseUp(TPlotMouseButton button, unsigned shift, int x, int y) {
    HoldPoint(x, y);
    // The zoom's handlers and repaints may free the chart.
    const cb::desktop::TWidgetAlive<TCustomChart> self(this);
    TPlotZoom& zoom = Zoom();
    // Only the zoom's own button finishes the rectangle, while any released button ends a pan
    // below.
    if (zoom.Active && button == zoom.MouseButton) {
        zoom.Active = false;
        const TRect& r = ChartRect();
        zoom.X1 = x;
        zoom.Y1 = y;
        if (zoom.Direction == tzdVertical) {
            zoom.X0 = r.Left;
            zoom.X1 = r.Right;
        } else if (zoom.Direction == tzdHorizontal) {
            zoom.Y0 = r.Top;
            zoom.Y1 = r.Bottom;
        }
        // The comparison is strict: with MinimumPixels at 16, a drag exactly 16 pixels wide only
        // clears the rectangle. The pinned direction always counts as large enough.
        const bool wideEnough = zoom.Direction == tzdVertical || std::abs(zoom.X1 - zoom.X0) > zoom.MinimumPixels;
        const bool tallEnough = zoom.Direction == tzdHorizontal || std::abs(zoom.Y1 - zoom.Y0) > zoom.MinimumPixels;
        if (wideEnough && tallEnough) {
            // Dragging to the right zooms in; dragging leftward undoes the zoom unless UpLeftZooms
            // is set.
            if (zoom.UpLeftZooms || zoom.X1 > zoom.X0)
                ApplyZoomRect();
            else
                UndoZoom();
            if (!self) return;
            Invalidate();
        } else {
            update();  // takes the rectangle away
        }
    }
    // The tools hear the release last, and their result is not used because nothing else follows.
    Panning().Active = false;
    (void)NotifyToolsMouse(2, button, shift, x, y);
}

void TCustomChart::ApplyZoomRect() {
    TPlotZoom& zoom = Zoom();
    zoom.Normalize();
    // The vertical axes take their minimum at Y1 and their maximum at Y0, the reverse of the
    // horizontal ones, because screen rows count downward.
    ZoomAxesToValues(TopAxis().ValueAtPixel(zoom.X0), TopAxis().ValueAtPixel(zoom.X1),
                     BottomAxis().ValueAtPixel(zoom.X0), BottomAxis().ValueAtPixel(zoom.X1),
                     LeftAxis().ValueAtPixel(zoom.Y1), LeftAxis().ValueAtPixel(zoom.Y0),
                     RightAxis().ValueAtPixel(zoom.Y1), RightAxis().ValueAtPixel(zoom.Y0));
}

void TCustomChart::ZoomAxesToValues(double topMin, double topMax, double bottomMin, double bottomMax, double leftMin,
                                    double leftMax, double rightMin, double rightMax) {
    // Only the first zoom after a restore saves the scales, so undo returns to the state before
    // the zooming began.
    if (FSavedScales.empty()) {
        SaveAxisScales();
        FScalesRestored = false;
    }
    FWheelScrolled = false;
    struct Target {
        TChartAxis* Axis;
        double Min, Max;
    };
    const Target targets[4] = {{&LeftAxis(), leftMin, leftMax},
                               {&RightAxis(), rightMin, rightMax},
                               {&TopAxis(), topMin, topMax},
                               {&BottomAxis(), bottomMin, bottomMax}};
    // Steps beyond the editors' range show nothing new (each moves a third
    // of what is left) and would keep the chart repainting for ever.
    const int steps = kZoomStepsRange.Hold(Zoom().AnimatedSteps);
    if (Zoom().Animated)
        for (int step = 1; step < steps; ++step) {
            for (const Target& t : targets)
                t.Axis->SetManualRange(t.Axis->Minimum() + (t.Min - t.Axis->Minimum()) / kAnimationDivisor,
                                       t.Axis->Maximum() - (t.Axis->Maximum() - t.Max) / kAnimationDivisor);
            Invalidate();
            const cb::desktop::TWidgetAlive<TCustomChart> self(this);
            // The repaint runs at once and may call handlers that free the chart.
            repaint();
            if (!self) return;
        }
    for (const Target& t : targets) t.Axis->SetManualRange(t.Min, t.Max);
    SetZoomed(true);
    if (OnZoom) OnZoom(this);
}

void TCustomChart::UndoZoom() {
    // Without saved scales only the base undo runs.
    if (!FSavedScales.empty()) {
        RestoreAxisScales();
        FScalesRestored = true;
    }
    FWheelScrolled = false;
    TAxisPanel::UndoZoom();
}

void TCustomChart::SaveAxisScales() {
    // One entry per axis, indexed by its position; depth axes keep a default entry.
    FSavedScales.assign(std::size_t(Axes().Count()), {});
    for (int i = 0; i < Axes().Count(); ++i) {
        TChartAxis* a = Axes()[i];
        if (a->IsDepthAxis()) continue;
        FSavedScales[std::size_t(i)] = {a->Automatic(), a->AutomaticMinimum(), a->AutomaticMaximum(), a->Minimum(),
                                        a->Maximum()};
    }
}

void TCustomChart::RestoreAxisScales() {
    // Uses the smaller count in case axes were added or removed since the save.
    const int n = std::min(Axes().Count(), int(FSavedScales.size()));
    for (int i = 0; i < n; ++i) {
        TChartAxis* a = Axes()[i];
        if (a->IsDepthAxis()) continue;
        const TAxisSavedScales& s = FSavedScales[std::size_t(i)];
        a->SetAutomatic(s.Automatic);
        a->SetAutomaticMinimum(s.AutomaticMinimum);
        a->SetAutomaticMaximum(s.AutomaticMaximum);
        a->RestoreRange(s.Minimum, s.Maximum);
    }
    // Emptied so that the next zoom, pan or wheel turn saves afresh.
    FSavedScales.clear();
}

// --- wheel ---

void TCustomChart::ScrollVerticalAxes(bool down) {
    if (!GWheelScrolling) return;
    // The scales before the first turn are kept, so that an undo and new
    // data bring the automatic ranges back.
    if (FSavedScales.empty()) {
        SaveAxisScales();
        FScalesRestored = false;
        // Set only when the wheel made this save, not when a zoom or pan did.
        FWheelScrolled = true;
    }
    for (int i = 0; i < Axes().Count(); ++i) {
        TChartAxis* a = Axes()[i];
        if (a->Horizontal()) continue;
        // Three percent of the current range, so an axis showing 0 to 200 moves 6 per wheel event.
        const double step = (a->Maximum() - a->Minimum()) * kWheelStep;
        a->ScrollRange(down ? step : -step, false);
    }
    Invalidate();
}

// --- toolkit events ---

// The panel's listeners and handlers run first; any of them may free the
// chart, which then hears no more of the event.
void TCustomChart::mousePressEvent(QMouseEvent* e) {
    const cb::desktop::TWidgetAlive<TCustomChart> self(this);
    NotifyMouseDown(e, 0);
    if (!self) return;
    const QPoint p = e->position().toPoint();
    // Errors are shown instead of leaving the toolkit's event handler as exceptions.
    try {
        ChartMouseDown(ButtonOf(e->button()), ShiftOf(e->modifiers(), e->buttons()), p.x(), p.y());
    } catch (const std::exception& ex) {
        ShowEngineError(ex.what());
    }
}

void TCustomChart::mouseDoubleClickEvent(QMouseEvent* e) {
    const cb::desktop::TWidgetAlive<TCustomChart> self(this);
    // OnDblClick can stop the double click by setting cancel-mouse.
    SetCancelMouse(false);
    cb::rtl::CallOut(OnDblClick);
    if (!self || CancelMouse()) return;
    NotifyMouseDown(e, ssDouble);
    if (!self) return;
    const QPoint p = e->position().toPoint();
    try {
        ChartMouseDown(ButtonOf(e->button()), ShiftOf(e->modifiers(), e->buttons()) | ssDouble, p.x(), p.y());
    } catch (const std::exception& ex) {
        ShowEngineError(ex.what());
    }
}

void TCustomChart::mouseMoveEvent(QMouseEvent* e) {
    const cb::desktop::TWidgetAlive<TCustomChart> self(this);
    TAxisPanel::mouseMoveEvent(e);
    if (!self) return;
    const QPoint p = e->position().toPoint();
    try {
        ChartMouseMove(ShiftOf(e->modifiers(), e->buttons()), p.x(), p.y());
    } catch (const std::exception& ex) {
        ShowEngineError(ex.what());
    }
}

void TCustomChart::mouseReleaseEvent(QMouseEvent* e) {
    // Cleared first so that a press cancelled earlier still lets its zoom or pan finish here.
    SetCancelMouse(false);
    const cb::desktop::TWidgetAlive<TCustomChart> self(this);
    TAxisPanel::mouseReleaseEvent(e);
    if (!self) return;
    const QPoint p = e->position().toPoint();
    try {
        ChartMouseUp(ButtonOf(e->button()), ShiftOf(e->modifiers(), e->buttons()), p.x(), p.y());
    } catch (const std::exception& ex) {
        ShowEngineError(ex.what());
    }
}

void TCustomChart::wheelEvent(QWheelEvent* e) {
    const cb::desktop::TWidgetAlive<TCustomChart> self(this);
    TAxisPanel::wheelEvent(e);
    if (!self) return;
    const int dy = e->angleDelta().y();
    // A purely horizontal wheel movement scrolls nothing; a negative vertical delta scrolls down.
    if (dy == 0) return;
    try {
        ScrollVerticalAxes(dy < 0);
    } catch (const std::exception& ex) {
        ShowEngineError(ex.what());
    }
    e->accept();
}

}  // namespace cb::chart
