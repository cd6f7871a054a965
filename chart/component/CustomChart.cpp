/*
 * Builds and tears down the chart control with its titles, walls, legend and a series listener,
 * and answers the queries the axis panel's pipeline asks: axis names, whether the axes area is
 * used, legend texts, the panel's back colour and free colours. The legend's rectangle and
 * position callbacks forward to the chart's OnGetLegendRect and OnGetLegendPos. A series add,
 * remove or data change reaches NewDataArrived, which restores scales a wheel scroll fixed.
 * DrawTitlesAndLegend runs before and after the series and paints each title in the call that
 * matches its custom position.
 */
#include "chart/component/CustomChart.h"
#include "platform/rtl/Event.h"

#include "chart/canvas/Canvas3D.h"
#include "chart/core/ColorPalettes.h"
#include "chart/core/PlotTexts.h"
#include "chart/core/PropertyRanges.h"
#include "platform/gfx/Color.h"
#include "platform/rtl/Strings.h"

#include <algorithm>

namespace cb::chart {

namespace {
// Hears the chart's series events: new data ends a wheel scroll.
class TChartDataListener : public TPlotEventListener {
public:
    explicit TChartDataListener(std::function<void()> onNewData) : FOnNewData(std::move(onNewData)) {}
    void HandleEvent(TPlotEvent& event) override {
        // Only series events with the codes add, remove or data changed count; any other event,
        // series or not, is ignored.
        if (auto* e = dynamic_cast<TPlotSeriesEvent*>(&event))
            if (e->Code == seAdd || e->Code == seRemove || e->Code == seDataChanged) FOnNewData();
    }

private:
    std::function<void()> FOnNewData;
};
}  // namespace

TCustomChart::TCustomChart(QWidget* parent) : TAxisPanel(parent) {
    // Auto repaint stays off until the last part exists, so the parts created in between are built
    // without repainting the chart.
    SetAutoRepaint(false);
    FTitle = std::make_unique<TChartTitle>(this);
    FSettings.ScrollMouseButton = mbRight;
    FSubTitle = std::make_unique<TChartTitle>(this);
    FFoot = std::make_unique<TChartFootTitle>(this);
    FSubFoot = std::make_unique<TChartFootTitle>(this);
    FWalls = std::make_unique<TChartWalls>(this);
    FLegend = std::make_unique<TChartLegend>(this);
    // The lambdas read OnGetLegendRect and OnGetLegendPos when the legend calls them, so handlers
    // assigned after construction still take effect; the chart is passed as sender.
    FLegend->OnGetRect = [this](TRect& r) { cb::rtl::CallOut(OnGetLegendRect, this, r); };
    FLegend->OnGetPos = [this](int index, int& x, int& y, int& xColor) {
        cb::rtl::CallOut(OnGetLegendPos, this, index, x, y, xColor);
    };
    // The listener calls back into this chart, so it must leave Listeners() before the chart goes;
    // the destructor removes it.
    FDataListener = std::make_unique<TChartDataListener>([this] { NewDataArrived(); });
    Listeners().Add(FDataListener.get());
    FScalesRestored = true;
    SetAutoRepaint(true);
}

TCustomChart::~TCustomChart() {
    AnnounceGoing();
    // Unhooked before the series are freed, so their removal no longer reaches NewDataArrived on a
    // chart being destroyed.
    Listeners().Remove(FDataListener.get());
    FSavedScales.clear();
    SetAutoRepaint(false);
    // Series go before the parts they may still ask for while leaving.
    FreeSeriesOfClass();
}

void TCustomChart::NewDataArrived() {
    // Scales a wheel turn fixed give way to automatic ranges for new data.
    if (!FWheelScrolled || FSavedScales.empty()) return;
    // Clearing the flag first makes any further data event do nothing until the next wheel scroll.
    FWheelScrolled = false;
    RestoreAxisScales();
    FScalesRestored = true;
    SetZoomed(false);
}

// --- queries ---

std::string TCustomChart::AxisTitleOrName(TChartAxis* axis) {
    // A caption wins over every name; the depth axes are matched before Horizontal(), then
    // OtherSide picks top over bottom and right over left.
    if (!axis) return {};
    if (!axis->Title().Caption().empty()) return axis->Title().Caption();
    if (axis == &DepthAxis()) return PlotText(TPlotText::txtDepthRightAxis);
    if (axis == &DepthTopAxis()) return PlotText(TPlotText::txtDepthTopAxis);
    if (axis->Horizontal()) return PlotText(axis->OtherSide() ? TPlotText::txtTopAxis : TPlotText::txtBottomAxis);
    return PlotText(axis->OtherSide() ? TPlotText::txtRightAxis : TPlotText::txtLeftAxis);
}

// Returns true at the first active series that uses axes. With no active series at all it is also
// true, so an empty chart still draws walls. Example: one active pie and one inactive line gives
// false.
bool TCustomChart::UsesAxesArea() const {
    bool anyActive = false;
    for (TChartSeries* s : const_cast<TCustomChart*>(this)->SeriesList().Items()) {
        if (!s->Active()) continue;
        anyActive = true;
        if (s->UsesAxes()) return true;
    }
    return !anyActive;
}

TChartSeries* FirstActiveSeries(TSeriesChart& panel) {
    for (TChartSeries* s : panel.SeriesList().Items())
        if (s->Active()) return s;
    return nullptr;
}

void TCustomChart::LegendItemText(TCustomChartLegend& legend, int index, std::string& text) {
    text = legend.ItemText(index);
}

void TCustomChart::FireGetLegendText(TLegendStyle style, int index, std::string& text) {
    cb::rtl::CallOut(OnGetLegendText, this, style, index, text);
}

TColor TCustomChart::PanelBackColor() const {
    const TChartBackWall& back = FWalls->Back();
    // A transparent back wall lets the control's own Color show, so that colour is reported
    // instead of the wall's.
    return back.Transparent() ? Color() : back.Color();
}

std::string TCustomChart::LegendTextOfPoint(TChartSeries* series, int index) {
    // No point, no text (-1 asks for the whole series).
    if (!series || index < 0 || index >= series->PointCount()) return {};
    // The series' own legend while it draws, else the chart's.
    auto* own = dynamic_cast<TCustomChartLegend*>(series->LegendInUse());
    std::string text = series->PointLegendText(index, (own ? own : FLegend.get())->TextStyle());
    // Line separators become spaces so a multi-line point text stays on one legend line.
    std::replace(text.begin(), text.end(), kLineSeparator, ' ');
    return text;
}

bool TCustomChart::IsColorFree(TColor color, bool checkBackgrounds, const TChartSeries* except) {
    // A colour is taken when any series other than except uses it, so the series being recoloured
    // doesn't rule out its own colour; with checkBackgrounds it must also differ from Color and
    // the back wall's colour.
    for (TChartSeries* s : SeriesList().Items())
        if (s != except && s->SeriesColor() == color) return false;
    return !checkBackgrounds || (color != Color() && color != FWalls->Back().Color());
}

// --- titles and legend ---

void TCustomChart::DrawTitlesAndLegend(bool beforeSeries) {
    TCanvas3D* c = Canvas();
    if (!c) return;
    // Titles and legend are drawn with rotation off; it is turned back on before the front walls
    // are drawn.
    c->DisableRotation();
    TChartTitle* titles[4] = {FTitle.get(), FSubTitle.get(), FFoot.get(), FSubFoot.get()};
    auto paintTitles = [&](bool custom) {
        for (TChartTitle* t : titles)
            if (t->CustomPosition() == custom) t->PaintTitle();
    };
    const bool shown = FLegend->IsShown();
    // A legend left out of this drawing keeps nothing under the mouse.
    if (beforeSeries && !shown) FLegend->ForgetLayout();
    // Before the series: titles at their default place, with a vertical legend painted before them
    // and a horizontal one after; a custom-placed or hidden legend waits. After the series: a
    // shown custom-placed legend, then the custom-placed titles on top.
    if (beforeSeries) {
        if (FLegend->CustomPosition() || !shown) {
            paintTitles(false);
        } else if (FLegend->IsVertical()) {
            FLegend->Paint();
            paintTitles(false);
        } else {
            paintTitles(false);
            FLegend->Paint();
        }
    } else {
        if (FLegend->CustomPosition() && shown) FLegend->Paint();
        paintTitles(true);
    }
    c->EnableRotation();
    if (!beforeSeries) DrawFrontWalls();
}

// --- stored properties ---

bool TCustomChart::ReadLegacyProperty(const std::string& name, const std::string& value) {
    if (name == "BackColor") {
        FWalls->Back().SetColor(cb::gfx::StringToColor(value));
        // The solid brush is set only for a chart inside a widget that is not loading; while
        // loading, the stored brush style is kept.
        if (parentWidget() && !Loading()) FWalls->Back().Brush().SetStyle(cb::gfx::bsSolid);
        return true;
    }
    if (name == "ColorPaletteIndex") {
        // The raw number is stored first; only 1 and above is applied, and applying may reset it
        // to 0 when it names no palette.
        FSettings.ColorPaletteIndex = cb::rtl::StrToInt(value);
        if (FSettings.ColorPaletteIndex >= 1) ApplyColorPalette(*this, FSettings.ColorPaletteIndex);
        return true;
    }
    return TAxisPanel::ReadLegacyProperty(name, value);
}

void TCustomChart::SetColorPaletteIndex(int v) {
    // Setting the current index again recolours nothing.
    if (v != FSettings.ColorPaletteIndex) ApplyColorPalette(*this, v);
}

std::string TCustomChart::ColorPaletteIndexText() const {
    // 0 and negatives give an empty text, so the default palette is not stored.
    return FSettings.ColorPaletteIndex > 0 ? std::to_string(FSettings.ColorPaletteIndex) : std::string();
}

void TCustomChart::Assign(const TCustomChart& s) {
    if (this == &s) return;
    // FSettings is copied wholesale, so ColorPaletteIndex is copied without applying its palette;
    // the parts follow, then the base class.
    FSettings = s.FSettings;
    FFoot->Assign(*s.FFoot);
    FLegend->Assign(*s.FLegend);
    FSubFoot->Assign(*s.FSubFoot);
    FSubTitle->Assign(*s.FSubTitle);
    FTitle->Assign(*s.FTitle);
    FWalls->Assign(*s.FWalls);
    TAxisPanel::Assign(s);
}

void ApplyColorPalette(TCustomChart& chart, int index) {
    chart.ColorPalette() = ColorPaletteColors(index);
    // Series with automatic colours take theirs from the new palette before the index is recorded;
    // Invalidate then asks for a repaint.
    chart.ReassignAutomaticColors();
    // An index that names no palette gives the default one and is kept as
    // the default's, so that the chart is stored as what it shows.
    chart.FSettings.ColorPaletteIndex = kColorPaletteIndexRange.Holds(index) ? index : 0;
    chart.Invalidate();
}

}  // namespace cb::chart
