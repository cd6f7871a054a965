/*
 * Round-series geometry and shared settings. Before each paint, FireBeforeDrawValues takes the
 * chart rectangle and trims it to an even size. It then shrinks it for marks, squares it to the
 * device's aspect when Circled, and fixes the radii, leaving the centre, size and radii that
 * AngleToPos and PointToAngle use. Circled and the custom radii are copied to the chart's series
 * of this class or an ancestor. The chart's 3D view is saved and replaced when the series joins a
 * chart or turns active, and put back when it leaves, turns inactive or is destroyed.
 */
#include "chart/series/pie/CircledSeries.h"

#include "chart/core/PlotTexts.h"
#include "chart/core/PropertyRanges.h"

#include "chart/canvas/Canvas3D.h"
#include "chart/core/PlotGeometry.h"
#include "chart/series/ChartSeriesList.h"
#include "chart/series/SeriesChart.h"
#include "platform/gfx/Canvas.h"
#include "platform/rtl/ObjectRef.h"

#include <QPaintDevice>

#include <cmath>
#include <numbers>

namespace cb::chart {

TCircledSeries::TCircledSeries() : FGradient(std::make_unique<TPlotGradient>([this] { InvalidateChart(); })) {
    FCalcVisiblePoints = false;
    XValues().SetName(PlotText(TPlotText::txtValueAngle));
}

TCircledSeries::~TCircledSeries() {
    // Set first so the call below takes the restore branch even while the series still reports
    // itself active.
    FDestroyingSeries = true;
    SaveOrRestoreView3D(true);
}

// o->HasInstance(this) holds when this series is of o's class or one derived from it; without a
// chart nothing is visited.
void TCircledSeries::shareWithClass(const std::function<void(TCircledSeries*)>& apply) {
    TSeriesChart* c = ParentChart();
    if (!c) return;
    for (TChartSeries* s : c->SeriesList().Items()) {
        auto* o = dynamic_cast<TCircledSeries*>(s);
        if (o && o != this && o->HasInstance(this)) apply(o);
    }
}

void TCircledSeries::SetCircled(bool on) {
    StoreBooleanAndRepaint(FSettings.Circled, on);
    const bool loading = ParentChart() && ParentChart()->Loading();
    auto apply = [&](TCircledSeries* o) {
        o->FSettings.Circled = on;
        // While the chart loads, the stored radii are kept; otherwise every series touched loses
        // them.
        if (!loading) o->FSettings.CustomXRadius = o->FSettings.CustomYRadius = 0;
    };
    // This series too drops its fixed radii.
    if (ParentChart()) apply(this);
    shareWithClass(apply);
}

void TCircledSeries::SetCustomXRadius(int v) {
    // Held to kRadiusRange before storing, so this series and those it shares with get the same
    // value; 0 lets the radius follow the rectangle.
    v = kRadiusRange.Hold(v);
    StoreIntegerAndRepaint(FSettings.CustomXRadius, v);
    shareWithClass([&](TCircledSeries* o) { o->FSettings.CustomXRadius = v; });
}

void TCircledSeries::SetCustomYRadius(int v) {
    v = kRadiusRange.Hold(v);
    StoreIntegerAndRepaint(FSettings.CustomYRadius, v);
    shareWithClass([&](TCircledSeries* o) { o->FSettings.CustomYRadius = v; });
}

void TCircledSeries::storeRotation(int degrees) {
    // The % operator keeps the sign: 450 stores 90 (pi/2 radians) and -400 stores -40; FRotation
    // is taken from the stored value.
    StoreIntegerAndRepaint(FRotationAngle, degrees % 360);
    FRotation = FRotationAngle * std::numbers::pi / 180;
}

void TCircledSeries::SetRotationAngle(int degrees) {
    storeRotation(degrees);
}

TPoint TCircledSeries::AngleToPos(double angle, double xRadius, double yRadius) const {
    const double a = angle + FRotation;
    // Screen y grows downward, so the sine is subtracted: with centre (100,100), radii 50 and no
    // rotation, angle pi/2 gives (100,50), above the centre.
    return {FCircleXCenter + Round(std::cos(a) * xRadius), FCircleYCenter - Round(std::sin(a) * yRadius)};
}

double TCircledSeries::PointToAngle(int x, int y) const {
    constexpr double kPi = std::numbers::pi;
    double a;
    // A point straight below the centre gives -pi/2, which the wrap turns into 3pi/2; a point
    // straight above it, or the centre itself, gives pi/2.
    if (x == FCircleXCenter)
        a = y > FCircleYCenter ? -kPi / 2 : kPi / 2;
    else if (FXRadius == 0 || FYRadius == 0)
        a = 0;
    else
        a = std::atan2((double(FCircleYCenter) - y) / FYRadius, (double(x) - FCircleXCenter) / FXRadius);
    if (a < 0) a += 2 * kPi;
    a -= FRotation;
    // Either way round: a pie turned back by r puts angles up to 2 pi + r.
    if (a < 0) a += 2 * kPi;
    // The rotation lies within (-2pi, 2pi), so one add or one subtract is enough to bring the
    // angle into [0, 2pi).
    if (a >= 2 * kPi) a -= 2 * kPi;
    return a;
}

void TCircledSeries::NormalizeCircleRect() {
    TRect& r = FCircleRect;
    // An odd width or height loses one pixel so the centre falls on a whole pixel: Left 10 and
    // Right 25 become Right 24, width 14, centre 17. Sides shorter than 4 pixels are widened to 4.
    if ((r.Right - r.Left) % 2 != 0) --r.Right;
    if ((r.Bottom - r.Top) % 2 != 0) --r.Bottom;
    if (r.Right < r.Left + 4) r.Right = r.Left + 4;
    if (r.Bottom < r.Top + 4) r.Bottom = r.Top + 4;
    FCircleWidth = r.Right - r.Left;
    FCircleHeight = r.Bottom - r.Top;
    FCircleXCenter = (r.Left + r.Right) / 2;
    FCircleYCenter = (r.Top + r.Bottom) / 2;
}

void TCircledSeries::ApplyRadii() {
    // A nonzero custom radius overrides the rectangle and resizes the circle. The rectangle is
    // then rebuilt around the unchanged centre: a custom X radius of 30 at centre 100 gives Left
    // 70 and Right 130.
    if (FSettings.CustomXRadius != 0) {
        FXRadius = FSettings.CustomXRadius;
        FCircleWidth = 2 * FSettings.CustomXRadius;
    } else
        FXRadius = FCircleWidth / 2;
    if (FSettings.CustomYRadius != 0) {
        FYRadius = FSettings.CustomYRadius;
        FCircleHeight = 2 * FSettings.CustomYRadius;
    } else
        FYRadius = FCircleHeight / 2;
    FCircleRect = {FCircleXCenter - FXRadius, FCircleYCenter - FYRadius, FCircleXCenter + FXRadius,
                   FCircleYCenter + FYRadius};
}

void TCircledSeries::ReserveMarksRoom() {
    TSeriesChart* c = ParentChart();
    if (!c || !c->Canvas()) return;
    TCanvas3D& canvas = *c->Canvas();
    int l = Marks().Callout().Length();
    if (Marks().Frame().Visible()) l += 2 * Marks().Frame().Width();
    canvas.AssignFont(Marks().Font());
    // Vertical room is the callout length, plus twice the frame width when the frame shows, plus
    // one font height: 8 + 2 + 12 = 22 pixels off the top and off the bottom.
    const int v = l + canvas.FontHeight();
    // Mark texts call out: a handler may free this series or the chart.
    const cb::rtl::TObjectRef<TChartSeries> self(this);
    const int others = c->WidestMarkOfSeries();
    if (!self) return;
    const int own = WidestMarkText();
    if (!self) return;
    // Horizontal room uses the widest mark text of any series in the chart or of this one, plus
    // the width of a W and the callout.
    const int h = canvas.TextWidth("W") + std::max(others, own) + l;
    FCircleRect.Top += v;
    FCircleRect.Bottom -= v;
    FCircleRect.Left += h;
    FCircleRect.Right -= h;
    NormalizeCircleRect();
}

double TCircledSeries::ScreenAspectRatio() const {
    TSeriesChart* c = ParentChart();
    cb::gfx::TCanvas* dc = c && c->Canvas() ? c->Canvas()->GetDeviceContext() : nullptr;
    const QPaintDevice* device = dc ? dc->Device() : nullptr;
    if (!device) return 1.0;
    const int across = device->logicalDpiX(), down = device->logicalDpiY();
    if (across <= 0 || down <= 0) return 1.0;
    // Logical DPI across over down: 96 by 96 gives 1.
    return double(across) / down;
}

void TCircledSeries::MakeCircular() {
    const double f = ScreenAspectRatio();
    // Radii come first so custom radii are counted. a is the Y radius in horizontal pixels, and
    // the longer side is trimmed by the difference at both ends. With f 1 and radii 200 and 150, a
    // = 150 and d = 50, so a 400-wide rectangle shrinks to 300.
    ApplyRadii();
    const int a = Round(FYRadius * f);
    if (a < FXRadius) {
        const int d = FXRadius - a;
        FCircleRect.Left += d;
        FCircleRect.Right -= d;
    } else {
        const int d = FYRadius - Round(FXRadius / f);
        FCircleRect.Top += d;
        FCircleRect.Bottom -= d;
    }
    // The centre and size are recomputed from the trimmed rectangle; FireBeforeDrawValues applies
    // the radii again afterwards.
    NormalizeCircleRect();
}

TColor TCircledSeries::EffectiveBackColor() const {
    if (FSettings.CircleBackColor != clDefault) return FSettings.CircleBackColor;
    TSeriesChart* c = ParentChart();
    if (!c) return clWhite;
    if (c->Printing()) return clWhite;
    // The back wall's colour when it is opaque, else the chart's.
    TColor back = c->PanelBackColor();
    if (back == clDefault) back = c->Color();
    return back == clDefault ? clWhite : back;
}

void TCircledSeries::AdjustLegendBrush(int index, TColor& background, TBrushStyle& style) {
    (void)index;
    (void)style;
    // The legend symbol is drawn over the same colour as the slices; style is left untouched.
    background = EffectiveBackColor();
}

void TCircledSeries::FireBeforeDrawValues() {
    // The handler and the mark texts may free this series.
    const cb::rtl::TObjectRef<TChartSeries> self(this);
    TChartSeries::FireBeforeDrawValues();
    if (!self) return;
    TSeriesChart* c = ParentChart();
    if (!c) return;
    // The order matters: room for the marks comes off the rectangle before it is made circular,
    // and ApplyRadii runs last so custom radii override the fitted size.
    FCircleRect = c->ChartRect();
    NormalizeCircleRect();
    if (Marks().Visible()) ReserveMarksRoom();
    if (!self) return;
    if (FSettings.Circled) MakeCircular();
    ApplyRadii();
}

// --- 3D view switch ---

void TCircledSeries::SaveOrRestoreView3D(bool restore) {
    TSeriesChart* c = ParentChart();
    // Nothing is saved or restored without a chart, or when the canvas is full 3D.
    if (!c || (c->Canvas() && c->Canvas()->IsFull3D())) return;
    // The save branch runs when asked to save, or when asked to restore while the series is still
    // active and not being destroyed. Only the first save copies the chart's options and applies
    // the preferred view; later saves keep that copy.
    if (!restore || (Active() && !FDestroyingSeries)) {
        if (!FSavedView) {
            FSavedView = std::make_unique<TView3DOptions>();
            FSavedView->Assign(c->View3DOptions());
            ApplyPreferredView3D();
        }
    } else
        RestoreView3D();
}

void TCircledSeries::RestoreView3D() {
    // The saved copy is dropped even when there is no chart to give it back to.
    if (!FSavedView) return;
    if (TSeriesChart* c = ParentChart()) c->SetView3DOptions(*FSavedView);
    FSavedView.reset();
}

void TCircledSeries::SetActive(bool on) {
    // The chart's listeners may free this series.
    const cb::rtl::TObjectRef<TChartSeries> self(this);
    TChartSeries::SetActive(on);
    if (!self) return;
    // An active series saves the view and an inactive one restores it.
    SaveOrRestoreView3D(!Active());
}

void TCircledSeries::SetParentChart(TSeriesChart* chart) {
    if (chart == ParentChart()) return;
    // The old chart gets its view back before the move. The new chart has its view saved and
    // replaced, whether or not the series is active.
    if (ParentChart()) RestoreView3D();
    TChartSeries::SetParentChart(chart);
    if (chart) SaveOrRestoreView3D(false);
}

void TCircledSeries::LeftChart() {
    RestoreView3D();
    TChartSeries::LeftChart();
}

void TCircledSeries::AssignSeries(const TChartSeries& source) {
    // Assigning a series to itself does nothing; a source that is not a round series copies only
    // the base series' state.
    if (this == &source) return;
    auto* from = dynamic_cast<const TCircledSeries*>(&source);
    if (!from) {
        TChartSeries::Assign(source);
        return;
    }
    const TCircledSeries& s = *from;
    FSettings = s.FSettings;
    // storeRotation recomputes the rotation in radians and repaints, rather than copying
    // FRotation.
    storeRotation(s.FRotationAngle);
    FGradient->Assign(*s.FGradient);
    TChartSeries::Assign(s);
}

}  // namespace cb::chart
