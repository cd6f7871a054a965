// The draw cost model. An element costs
//   its kind's fixed part + pixels x its kind's part per pixel
//   + for each effect it has: the effect's fixed part + pixels x its part per pixel
// where pixels are those the element covers, at most the reference chart's
// 240,000 (drawing cuts an element to the chart). A text costs per
// character, more once its glyphs are too large for the glyph cache and are
// filled as outlines (the part that grows with the height stops at the
// chart's height). The figures, nanoseconds of the optimised build at
// 600 x 400 (bench/chart/bench_drawcost.cpp, which prints each beside what
// it models; the measured figures are medians of a loaded machine, the
// model rounds them up):
//   a flat rectangle (pointer)        600 fixed           0.05 per pixel
//   another figure (ellipse, polygon)  + 2,000, + 60 per pixel of its
//                                     longer side
//   a bar (its sides and outline)   3,500 fixed, 3D 6,000, round 3D 15,000
//   a slice of a pie               10,000, with a gradient + 2,000
//   seen through (a blend over its bounds: the background is copied,
//   the element drawn, the copy mixed back)
//                                   2,000 fixed            2.5 per pixel
//                                     (a 3D solid 7 per pixel);
//                                     an area's column 10,000 fixed
//   a gradient (drawn in bands)     2,000 fixed             50 per pixel of
//                                     its longer side, on each of a 3D
//                                     solid's three faces; on text 3,000
//                                     + 250 per pixel of a glyph's height
//   a 3D solid (a pointer's box)    5,000 fixed           0.02 per pixel
//   a shadow                          the shape again, moved; a smooth one
//                                     adds a line per pixel of its size (300)
//   a character of text               300 fixed; 20 per pixel of height up
//                                     to 64 pixels, 350 above (to 400) or
//                                     when outlined or filled with a
//                                     gradient; of a line wider than the
//                                     chart, the characters past the
//                                     2 + 1000 / height it shows: 300 + 350
//                                     x the height up to 100 pixels,
//                                     350 x 10,000 / height above; placing
//                                     a label 3,000, a legend item 5,000
//   a line (tick, grid line)          300 fixed            0.1 per pixel
//   a point of a series               300 (lines), 150 (fast lines); an
//                                     area's column + 2,000
// Counts are what the chart draws at most: every point of an active
// series (pointers, marks at every DrawEvery-th point), the labels an axis
// has room for (all the series' labels without a gap between labels), the
// legend items that fit, every line of a text.
#include "chart/component/DrawCost.h"

#include "chart/axis/ChartAxes.h"
#include "chart/axis/ChartAxis.h"
#include "chart/component/CustomChart.h"
#include "chart/component/ExtraLegendTool.h"
#include "chart/series/ChartSeries.h"
#include "chart/series/SeriesMarks.h"
#include "chart/series/SeriesPointer.h"
#include "chart/series/bar/CustomBarSeries.h"
#include "chart/series/bubble/BubbleSeries.h"
#include "chart/series/fastline/FastLineSeries.h"
#include "chart/series/gantt/GanttSeries.h"
#include "chart/series/line/CustomSeries.h"
#include "chart/series/pie/PieSeries.h"
#include "chart/series/shape/ShapeSeries.h"
#include "chart/style/PlotFont.h"
#include "chart/style/PlotGradient.h"
#include "chart/style/PlotShadow.h"
#include "chart/tools/AnnotationTool.h"
#include "chart/tools/DrawLineTool.h"
#include "platform/rtl/FormatFloat.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

namespace cb::chart {

namespace {

constexpr double kWidth = kReferenceChartWidth, kHeight = kReferenceChartHeight;
constexpr double kChartPixels = kWidth * kHeight;

struct TCost {
    double Fixed = 0, PerPixel = 0;
    double Of(double pixels) const { return Fixed + pixels * PerPixel; }
};
constexpr TCost kFlat{600, 0.05};
constexpr TCost kSeenThrough{2000, 2.5};
// A gradient is drawn in bands: its cost grows with the longer side. On a
// 3D solid each face is filled with it.
constexpr TCost kGradient{2000, 50};
constexpr double kGradientFaces3D = 3;
// Text filled with a gradient: per glyph, by the height.
constexpr TCost kTextGradient{3000, 250};
constexpr TCost kSolid3D{5000, 0.02};
constexpr TCost kLine{300, 0.1};
constexpr double kBar = 3500, kBar3D = 6000, kRoundBar3D = 15000, kSlice = 10000;
// A figure other than a rectangle (ellipse, polygon): per pixel of its
// longer side.
constexpr TCost kFigure{2000, 60};
// What placing a label or a legend item costs beside its text.
constexpr double kLabel = 3000, kLegendItem = 5000;
// An area's part of a point, beside its fill.
constexpr double kAreaPoint = 2000;
// An area's part of a point seen through: a blend of its column.
constexpr TCost kAreaSeenThrough{10000, 5};
// Seen through as a 3D solid: its faces blended in turn.
constexpr TCost kSeenThrough3D{2000, 7};
constexpr double kShadowLine = 300;
constexpr double kCharacter = 300, kCachedGlyphPixel = 20, kOutlineGlyphPixel = 350;
constexpr int kCachedGlyph = 64;
// A glyph the chart does not show costs as a shown one up to this height,
// and less in proportion to its height above it.
constexpr double kHiddenGlyph = 100;
constexpr double kLinePoint = 300, kFastLinePoint = 150;
// A glyph is this much as wide as high, on average.
constexpr double kGlyphWidth = 0.6;
// Mark texts looked at for their length, and items of marks looked at for
// their box.
constexpr int kSampledTexts = 16;
constexpr int kLookedAtItems = 4096;

// The longer side of a figure, as far as the chart shows it.
double Side(double w, double h) {
    return std::min(std::max(w, h), kWidth);
}

double Cut(double pixels) {
    return std::clamp(pixels, 0.0, kChartPixels);
}

// The pixel height of a font (a height of 0 is the default 11).
double FontPixels(const cb::gfx::TFont& font) {
    const int h = std::abs(font.Height());
    return h == 0 ? 11 : h;
}

// A line of text of chars characters in font, lines times. A glyph up to
// the glyph cache's size is drawn from the cache; a larger one, and every
// glyph of an outlined or gradient-filled text, has its outline made and
// filled, dearer with its height up to the chart's. Of a line wider than
// the chart, the characters past what the chart shows (wherever it stands)
// still have their outlines made and are cut away, which costs the less
// the larger they are.
double TextCost(const cb::gfx::TFont& font, double chars, double lines = 1) {
    const auto* f = dynamic_cast<const TPlotFont*>(&font);
    const bool outlined = f && f->OutLineIfAny() && f->OutLineIfAny()->Visible();
    const bool gradient = f && f->GradientIfAny() && f->GradientIfAny()->Visible();
    const double full = FontPixels(font), h = std::min(full, kHeight);
    double shown = chars, each = kCharacter + kCachedGlyphPixel * h, cut = 0;
    const double hiddenHeight = std::min(full, kHiddenGlyph * kHiddenGlyph / full);
    if (h > kCachedGlyph || outlined || gradient) {
        shown = std::min(chars, 2 + kWidth / (kGlyphWidth * full));
        each = kCharacter + kOutlineGlyphPixel * h;
        cut = kCharacter + kOutlineGlyphPixel * hiddenHeight;
    }
    // An outline, a shadow: the glyphs drawn again; a gradient: the glyphs
    // as a clip of a gradient fill.
    double again = 1;
    if (outlined) again *= 2;
    if (f && f->ShadowIfAny() && f->ShadowIfAny()->Size() != 0) again *= 2;
    each *= again;
    cut *= again;
    if (gradient) {
        each += kTextGradient.Of(h);
        cut += kTextGradient.Of(hiddenHeight);
    }
    return lines * (shown * each + (chars - shown) * cut);
}

double TextWidth(const cb::gfx::TFont& font, double chars) {
    return chars * FontPixels(font) * kGlyphWidth;
}

// The effects a figure of pixels has, and their names.
struct TLook {
    double Cost = 0;
    std::string Names;
    void Add(double cost, const char* name) {
        Cost += cost;
        if (name) Names += std::string(", ") + name;
    }
};

// A shape's box of w x h pixels (nothing when it is transparent).
TLook BoxLook(TPlotCustomShape& s, double w, double h) {
    TLook look;
    if (s.Transparent()) return look;
    const double pixels = Cut(w * h);
    look.Add(kFlat.Of(pixels), nullptr);
    if (s.Transparency() > 0) look.Add(kSeenThrough.Of(pixels), "seen through");
    if (const TPlotGradient* g = s.GradientIfAny(); g && g->Visible()) look.Add(kGradient.Of(Side(w, h)), "a gradient");
    if (const TPlotShadow* sh = s.ShadowIfAny(); sh && sh->Size() != 0) {
        const int size = std::max(std::abs(sh->HorizSize()), std::abs(sh->VertSize()));
        double shadow = kFlat.Of(pixels) + (sh->Smooth() ? size * kShadowLine : 0);
        if (sh->Transparency() > 0 || s.Transparency() > 0) shadow += kSeenThrough.Of(pixels);
        look.Add(shadow, size > 1 ? "a shadow" : nullptr);
    }
    if (s.Bevel() != bcNone) look.Add(4 * s.BevelWidth() * kLine.Of(std::max(w, h)), nullptr);
    return look;
}

std::string Size(double w, double h) {
    char buf[64];
    std::snprintf(buf, sizeof buf, "%.0f x %.0f pixels", std::max(1.0, std::round(w)), std::max(1.0, std::round(h)));
    return buf;
}

class TModel {
public:
    explicit TModel(TCustomAxisPanel& chart) : FChart(chart) {}
    TDrawCost Run();

private:
    void add(std::string element, std::string look, std::int64_t count, double each) {
        if (count > 0 && each > 0) FCost.Items.push_back({std::move(element), std::move(look), count, each});
    }
    void series(TChartSeries& s);
    void points(TChartSeries& s, const std::string& name);
    void pointers(TChartSeries& s, TSeriesPointer& p, const std::string& element, std::int64_t count, bool view3D);
    void marks(TChartSeries& s, const std::string& name);
    void axis(TChartAxis& a, const std::string& name);
    void legend(TCustomChartLegend& l, const std::string& name);
    void lines(const std::vector<std::string>& text, TPlotFont& font, const std::string& element);

    TCustomAxisPanel& FChart;  // local: the model lives within one Run
    TDrawCost FCost;
};

void TModel::pointers(TChartSeries& s, TSeriesPointer& p, const std::string& element, std::int64_t count, bool view3D) {
    const TSeriesPointerStyle style = p.Style();
    if (!p.Visible() || style == psNothing || count <= 0) return;
    // Lines and a dot cover next to nothing.
    const bool area = style != psSmallDot && style != psCross && style != psDiagCross && style != psStar;
    double w = 2.0 * p.HorizSize() + 1, h = 2.0 * p.VertSize() + 1;
    std::string size;
    if (auto* bubble = dynamic_cast<TBubbleSeries*>(&s)) {
        // Bubbles are as large as their radii on the vertical axis, which
        // spans the bubbles.
        TChartValueList& y = s.YValues();
        TChartValueList& r = bubble->RadiusValues();
        double lo = 0, hi = 0, sum = 0;
        for (int i = 0; i < s.PointCount(); ++i) {
            const double radius = std::fabs(r.Value(i));
            lo = i == 0 ? y.Value(i) - radius : std::min(lo, y.Value(i) - radius);
            hi = i == 0 ? y.Value(i) + radius : std::max(hi, y.Value(i) + radius);
        }
        for (int i = 0; i < s.PointCount() && hi > lo; ++i) {
            const double d = 2 * std::fabs(r.Value(i)) / (hi - lo) * kHeight;
            sum += Cut(d * d);
        }
        w = h = std::sqrt(sum / std::max<std::int64_t>(count, 1));
    } else if (auto* gantt = dynamic_cast<TGanttSeries*>(&s)) {
        // Gantt bars run from start to end on the horizontal axis.
        TChartValueList& a = gantt->StartValues();
        TChartValueList& b = gantt->EndValues();
        double lo = 0, hi = 0, sum = 0;
        for (int i = 0; i < s.PointCount(); ++i) {
            lo = std::min({i == 0 ? a.Value(i) : lo, a.Value(i), b.Value(i)});
            hi = std::max({i == 0 ? a.Value(i) : hi, a.Value(i), b.Value(i)});
        }
        for (int i = 0; i < s.PointCount() && hi > lo; ++i)
            sum += std::fabs(b.Value(i) - a.Value(i)) / (hi - lo) * kWidth;
        w = std::max(1.0, sum / std::max<std::int64_t>(count, 1));
    } else if (!p.SizeEditable()) {
        return;
    }
    const double pixels = area ? Cut(w * h) : w + h;
    TLook look;
    look.Add(kFlat.Of(pixels), nullptr);
    if (view3D && p.Draw3D() && area) look.Add(kSolid3D.Of(pixels), "3D");
    if (style != psRectangle && area) look.Add(kFigure.Of(Side(w, h)), nullptr);
    if (p.Gradient().Visible() && area)
        look.Add(kGradient.Of(Side(w, h)) * (view3D && p.Draw3D() ? kGradientFaces3D : 1), "a gradient");
    if (p.Transparency() > 0)
        look.Add((view3D && p.Draw3D() ? kSeenThrough3D : kSeenThrough).Of(pixels), "seen through");
    add(element, "pointers of " + Size(w, h) + look.Names, count, look.Cost);
}

void TModel::points(TChartSeries& s, const std::string& name) {
    const std::int64_t n = s.PointCount();
    const bool view3D = FChart.View3D();
    if (auto* b = dynamic_cast<TCustomBarSeries*>(&s)) {
        // A bar as wide as set, or its share of the chart's width; as high
        // as the chart at most.
        const double w = b->CustomBarSize() > 0 ? b->CustomBarSize()
                                                : std::max(1.0, kWidth * b->BarWidthPercent() / 100.0 / double(n));
        const double pixels = Cut(w * kHeight);
        TLook look;
        const bool round = b->BarStyle() == bsCilinder || b->BarStyle() == bsCone || b->BarStyle() == bsEllipse;
        look.Add(view3D ? (round ? kRoundBar3D : kBar3D) : kBar, nullptr);
        look.Add(pixels * kFlat.PerPixel, nullptr);
        if (b->BarStyle() == bsRectGradient) look.Add(kGradient.Of(Side(w, kHeight)), "a gradient");
        if (b->Transparency() > 0) look.Add(kSeenThrough.Of(pixels), "seen through");
        if (b->BarStyle() == bsBevel) look.Add(4 * b->BevelSize() * kLine.Of(std::max(w, kHeight)), "bevelled");
        add(name + "bars", "bars of " + Size(w, kHeight) + look.Names, n, look.Cost);
        return;
    }
    if (dynamic_cast<TFastLineSeries*>(&s)) return add(name + "points", "points of a line", n, kFastLinePoint);
    if (auto* c = dynamic_cast<TCustomSeries*>(&s)) {
        TLook look;
        const double width = std::max(1, c->LinePen().Width());
        look.Add(kLinePoint + (c->DrawLine() && c->LinePen().Visible() ? kLine.Of(width * kWidth / double(n)) : 0),
                 nullptr);
        if (c->DrawArea()) {
            // An area's columns: together as large as the chart.
            const double column = Cut(kChartPixels / double(n));
            look.Add(kAreaPoint + kFlat.Of(column), nullptr);
            if (c->Gradient().Visible()) look.Add(kGradient.Of(kHeight), "a gradient");
            if (c->GetTransparency() > 0) look.Add(kAreaSeenThrough.Of(std::max(column, kHeight)), "seen through");
        }
        if (c->Shadow().Size() != 0) look.Add(kLinePoint, "a shadow");
        add(name + "points", "points" + look.Names, n, look.Cost);
        return pointers(s, c->Pointer(), name + "Pointer", n, view3D);
    }
    if (auto* p = dynamic_cast<TPieSeries*>(&s)) {
        // Slices share the pie; a gradient fills each slice's bounds.
        TLook look;
        look.Add(kSlice, nullptr);
        if (p->Gradient().Visible()) look.Add(kGradient.Fixed, "a gradient");
        if (p->Shadow().Size() != 0) look.Add(kFlat.Fixed, nullptr);
        add(name + "slices", "slices" + look.Names, n, look.Cost);
        return;
    }
    add(name + "points", "points", n, kBar);
}

void TModel::marks(TChartSeries& s, const std::string& name) {
    TSeriesMarks& m = s.Marks();
    if (!m.Visible()) return;
    const std::int64_t n = s.PointCount();
    const int every = std::max(1, m.DrawEvery());
    const std::int64_t drawn = (n + every - 1) / every;
    if (drawn <= 0) return;
    // The length of a mark's text: the longest of some, and the longest
    // point label.
    double chars = 1, lines = 1;
    auto measure = [&](const std::string& text) {
        double line = 0, count = 1;
        for (char c : text) {
            if (c == '\r') {
                ++count;
                chars = std::max(chars, line);
                line = 0;
            } else if ((static_cast<unsigned char>(c) & 0xC0) != 0x80) {
                ++line;
            }
        }
        chars = std::max(chars, line);
        lines = std::max(lines, count);
    };
    for (int k = 0; k < kSampledTexts && k < n; ++k)
        measure(s.BuildMarkText(int(std::min<std::int64_t>(n - 1, k * std::max<std::int64_t>(1, n / kSampledTexts)))));
    if (m.Style() != smsValue && m.Style() != smsPercent && m.Style() != smsXValue && m.Style() != smsPercentTotal)
        for (int i = 0; i < s.Labels().Count(); ++i) measure(s.PointLabel(i));
    auto cost = [&](TPlotCustomShape& box, TLook& look) {
        const double h = FontPixels(box.Font()) * lines + 4, w = TextWidth(box.Font(), chars) + 6;
        look = BoxLook(box, w, h);
        look.Add(TextCost(box.Font(), chars, lines), nullptr);
        if (m.HasCallout() && (m.Callout().Visible() || m.Callout().Arrow().Visible())) {
            TMarksCallout& c = m.Callout();
            look.Add(kLine.Of(std::max(1, c.Arrow().Width()) * std::abs(c.Length())), nullptr);
        }
        if (m.HasSymbol() && m.Symbol().Visible()) look.Add(BoxLook(m.Symbol(), h, h).Cost, nullptr);
        return Size(w, h);
    };
    TLook look;
    const std::string size = cost(m, look);
    // Points with a box of their own.
    std::int64_t own = 0;
    double ownCost = 0;
    for (int i = 0; i < m.Items().Count() && i < n; i += every)
        if (m.Items().HasItem(i)) {
            ++own;
            TLook item;
            if (own <= kLookedAtItems) {
                // Looked at as stored: a read item stays in its stored form.
                std::unique_ptr<TMarksItem> apart;
                cost(*m.Items().LookAtItem(i, apart), item);
                ownCost = std::max(ownCost, item.Cost);
            }
        }
    add(name + "Marks", "marks of " + size + look.Names, drawn - own, look.Cost);
    add(name + "Marks.Items", "marks of their own look", own, ownCost);
    if (m.HasCallout()) pointers(s, m.Callout(), name + "Marks.Callout", drawn, false);
}

void TModel::series(TChartSeries& s) {
    const std::string name = "series " + (s.Name().empty() ? s.Title() : s.Name()) + ": ";
    points(s, name);
    marks(s, name);
    if (auto* shape = dynamic_cast<TChartShape*>(&s)) lines(shape->Text(), shape->Font(), name + "Text");
}

void TModel::lines(const std::vector<std::string>& text, TPlotFont& font, const std::string& element) {
    double chars = 0;
    for (const std::string& line : text) chars = std::max(chars, double(line.size()));
    add(element, "lines of " + std::to_string(int(FontPixels(font))) + " pixels", std::int64_t(text.size()),
        TextCost(font, chars));
}

void TModel::axis(TChartAxis& a, const std::string& name) {
    if (!a.Visible()) return;
    const double length = a.Horizontal() ? kWidth : kHeight;
    std::int64_t labels = 0;
    if (a.Items().Count() > 0) {
        // Custom labels, each in its own font and box.
        double most = 0;
        for (int i = 0; i < a.Items().Count(); ++i) {
            TAxisItem& item = *a.Items().ItemAt(i);
            const double chars = std::max<double>(1, item.Text().size());
            TLook look = BoxLook(item, TextWidth(item.Font(), chars) + 4, FontPixels(item.Font()) + 2);
            most = std::max(most, kLabel + look.Cost + TextCost(item.Font(), chars));
        }
        add(name + "labels", "custom labels", a.Items().Count(), most);
        labels = a.Items().Count();
    } else if (a.Labels() && a.EffectiveLabelStyle() != talNone) {
        TPlotFont& font = a.LabelsFont();
        const double chars = 12, h = FontPixels(font);
        const bool across = a.Horizontal() ? (a.LabelsAngle() == 90 || a.LabelsAngle() == 270)
                                           : (a.LabelsAngle() == 0 || a.LabelsAngle() == 180);
        const double extent = std::max(1.0, across ? h : TextWidth(font, chars));
        labels = std::int64_t(length / extent) + 1;
        // Without a gap between them, every label of the series is drawn.
        const TAxisLabelStyle style = a.EffectiveLabelStyle();
        if (a.LabelsSeparation() == 0 && (style == talText || style == talMark))
            for (int i = 0; i < FChart.NumberOfSeries(); ++i)
                labels = std::max<std::int64_t>(labels, FChart.SeriesAt(i)->PointCount());
        TLook look = BoxLook(a.Items().LabelFrame(), TextWidth(font, chars) + 4, h + 2);
        add(name + "labels", "labels of " + std::to_string(int(h)) + " pixels" + look.Names, labels,
            kLabel + look.Cost + TextCost(font, chars));
    }
    // A tick, an inner tick and a grid line at each label; minor ones
    // between, one per pixel at most.
    const double across = a.Horizontal() ? kHeight : kWidth;
    auto line = [&](TChartPen& pen, double len) {
        return pen.Visible() ? kLine.Of(std::max(1, pen.Width()) * len) : 0;
    };
    add(name + "ticks", "ticks and grid lines", std::max<std::int64_t>(labels, 1),
        line(a.Ticks(), a.TickLength()) + line(a.TicksInner(), a.TickInnerLength()) + line(a.Grid(), across));
    const std::int64_t minor =
        std::min<std::int64_t>(std::int64_t(length), std::max<std::int64_t>(labels, 1) * (a.MinorTickCount() + 1));
    add(name + "minor ticks", "minor ticks and grid lines", minor,
        line(a.MinorTicks(), a.MinorTickLength()) + line(a.MinorGrid(), across));
}

void TModel::legend(TCustomChartLegend& l, const std::string& name) {
    if (!l.Visible()) return;
    std::int64_t items = 0;
    for (int i = 0; i < FChart.NumberOfSeries(); ++i)
        items = std::max<std::int64_t>(items, l.EffectiveStyle() == lsSeries ? FChart.NumberOfSeries()
                                                                             : FChart.SeriesAt(i)->LegendItemCount());
    // As many rows as fit (at least one), as many columns as fit beside.
    const double h = FontPixels(l.Font());
    const double row = std::max(1.0, h + l.VertSpacing());
    const double chars = 12;
    const double width = TextWidth(l.Font(), chars) + 8 + l.Symbol().Width();
    const std::int64_t fit = std::int64_t(std::max(1.0, kHeight / row)) *
                             (l.IsVertical() ? 1 : std::int64_t(std::max(1.0, kWidth / std::max(1.0, width))));
    const std::int64_t drawn = std::min(items, fit);
    add(name + "items", "items of " + std::to_string(int(h)) + " pixels", drawn,
        kLegendItem + TextCost(l.Font(), chars) + kFlat.Of(Cut(width * row)));
    lines(l.Title().Text(), l.Title().Font(), name + "Title");
}

TDrawCost TModel::Run() {
    for (int i = 0; i < FChart.NumberOfSeries(); ++i)
        if (TChartSeries* s = FChart.SeriesAt(i); s->Active()) series(*s);
    static const char* const kAxes[] = {"BottomAxis", "TopAxis", "LeftAxis", "RightAxis", "DepthAxis", "DepthTopAxis"};
    TChartAxis* axes[] = {&FChart.BottomAxis(), &FChart.TopAxis(),   &FChart.LeftAxis(),
                          &FChart.RightAxis(),  &FChart.DepthAxis(), &FChart.DepthTopAxis()};
    if (FChart.AxisVisible()) {
        for (int i = 0; i < 6; ++i) axis(*axes[i], std::string(kAxes[i]) + ": ");
        for (int i = 0; i < FChart.CustomAxes().Count(); ++i)
            axis(*FChart.CustomAxes().AxisAt(i), "custom axis " + std::to_string(i) + ": ");
    }
    if (auto* c = dynamic_cast<TCustomChart*>(&FChart)) {
        legend(c->Legend(), "Legend: ");
        TChartTitle* titles[] = {&c->Title(), &c->SubTitle(), &c->Foot(), &c->SubFoot()};
        static const char* const kTitles[] = {"Title", "SubTitle", "Foot", "SubFoot"};
        for (int i = 0; i < 4; ++i)
            if (titles[i]->Visible()) lines(titles[i]->Text(), titles[i]->Font(), std::string(kTitles[i]) + ": lines");
    }
    for (TPlotCustomTool* tool : FChart.Tools().Items()) {
        if (!tool->Active()) continue;
        const std::string name = "tool " + tool->Name() + ": ";
        if (auto* d = dynamic_cast<TDrawLineTool*>(tool))
            add(name + "lines", "lines", d->Lines().Count(),
                kLine.Of(std::max(1, d->Pen().Width()) * (kWidth + kHeight)));
        if (auto* e = dynamic_cast<TExtraLegendTool*>(tool); e && e->HasLegend())
            legend(e->Legend(), name + "Legend: ");
        if (auto* a = dynamic_cast<TAnnotationTool*>(tool)) {
            std::vector<std::string> text(1);
            for (char ch : a->Text()) {
                if (ch == '\r')
                    text.emplace_back();
                else
                    text.back().push_back(ch);
            }
            lines(text, a->Shape().Font(), name + "lines");
        }
    }
    return std::move(FCost);
}

std::string Seconds(double ns) {
    char buf[32];
    std::snprintf(buf, sizeof buf, ns >= 1e10 ? "%.0f s" : ns >= 1e8 ? "%.2g s" : "%.2f s", ns / 1e9);
    return buf;
}

}  // namespace

double TDrawCost::Total() const {
    double t = 0;
    for (const TDrawCostItem& i : Items) t += i.Total();
    return t;
}

const TDrawCostItem* TDrawCost::Largest() const {
    const TDrawCostItem* most = nullptr;
    for (const TDrawCostItem& i : Items)
        if (!most || i.Total() > most->Total()) most = &i;
    return most;
}

TDrawCost ChartDrawCost(TCustomAxisPanel& chart) {
    return TModel(chart).Run();
}

std::string DrawCostRefusal(TCustomAxisPanel& chart) {
    const TDrawCost cost = ChartDrawCost(chart);
    const double total = cost.Total();
    if (total <= kDrawCostLimit) return {};
    const TDrawCostItem& most = *cost.Largest();
    // "pointers of 9 x 9 pixels take", "pointers of 9 x 9 pixels, seen through, take"
    const std::string take = most.Look.find(',') == std::string::npos ? " take " : ", take ";
    return most.Element + ": " + std::to_string(most.Count) + " " + most.Look + take + Seconds(most.Total()) +
           " to draw at " + std::to_string(kReferenceChartWidth) + " x " + std::to_string(kReferenceChartHeight) +
           " (the whole chart " + Seconds(total) + ", at most " + Seconds(kDrawCostLimit) + ")";
}

}  // namespace cb::chart
