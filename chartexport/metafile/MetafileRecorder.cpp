/*
 * Turns Qt painting into calls on a TMetafileRecorder. TMetafileDevice gives QPainter a
 * TMetafileEngine, which follows the transform, pen, brush, font and clip through state updates.
 * It maps each drawing call to device pixels rounded to whole points: lines become polylines,
 * closed or filled shapes become polygons, text becomes runs with per-character advances, and
 * images become RGB32 bitmaps. Some things the recorder cannot do itself: gradient fills, shaped
 * clips when it does not clip to shapes, and dashed pens when it does not draw pen styles. The
 * engine does these by hand, as solid bands, as fills cut to the clip, and as dashes split by
 * DashesOf.
 */
#include "chartexport/metafile/MetafileRecorder.h"

#include "chartexport/metafile/GradientBands.h"

#include <QFontMetricsF>
#include <QLineF>
#include <QLinearGradient>
#include <QPaintEngine>
#include <QPainterPath>
#include <QPixmap>
#include <QTextItem>

#include <cmath>
#include <optional>

namespace cb::chartexport {

TMetaPenStyle MetaPenStyleOf(const QPen& pen) {
    switch (pen.style()) {
    case Qt::NoPen:
        return mpsNone;
    case Qt::DashLine:
        return mpsDash;
    case Qt::DotLine:
        return mpsDot;
    case Qt::DashDotLine:
        return mpsDashDot;
    case Qt::DashDotDotLine:
        return mpsDashDotDot;
    // A custom pattern falls through and is classed by its dash lengths below.
    case Qt::CustomDashLine:
        break;
    default:
        return mpsSolid;
    }
    // The canvas' patterns: dash 18 6, dot 3 3, dash-dot 9 6 3 6,
    // dash-dot-dot 9 3 3 3 3 3, small dots 1 1. A pattern is read by its
    // dashes: long ones are dashes, short ones dots.
    const QList<qreal> p = pen.dashPattern();
    // A pattern without a gap is taken as solid.
    if (p.size() < 2) return mpsSolid;
    int longDashes = 0, dots = 0;
    // Even entries are dashes and odd ones are gaps, and a dash over 6 counts as long. Example: 9
    // 3 3 3 3 3 has the dashes 9, 3 and 3, so one long dash and two dots, giving dash-dot-dot.
    for (qsizetype i = 0; i < p.size(); i += 2) (p[i] > 6 ? longDashes : dots) += 1;
    if (longDashes == 0) return mpsDot;
    if (dots == 0) return mpsDash;
    return dots == 1 ? mpsDashDot : mpsDashDotDot;
}

// Splits a polyline into one polyline per "on" piece of the pattern, which starts on. Fewer than
// two points, a pattern of fewer than two entries, or a total that is not positive returns the
// line whole. Example: (0,0)-(10,0) with {4,2} gives (0,0)-(4,0) and (6,0)-(10,0).
std::vector<TMetaPolygon> DashesOf(const TMetaPolygon& points, const std::vector<double>& pattern) {
    std::vector<TMetaPolygon> out;
    double total = 0;
    for (double d : pattern) total += d;
    if (points.size() < 2 || pattern.size() < 2 || !(total > 0)) {
        out.push_back(points);
        return out;
    }
    std::size_t part = 0;      // the pattern's piece under way
    double left = pattern[0];  // of that piece
    TMetaPolygon dash;
    auto on = [&] { return part % 2 == 0; };
    for (std::size_t i = 1; i < points.size(); ++i) {
        const QPointF a = points[i - 1], b = points[i];
        const double length = QLineF(a, b).length();
        double at = 0;
        // Only the first segment meets an empty dash while on; a dash begun inside a segment
        // already holds its start point.
        if (on() && dash.empty()) dash.push_back(points[i - 1]);
        // A piece ending exactly at the segment's end is not cut here; left becomes 0 and the cut
        // happens at the next segment's start.
        while (length - at > left) {
            at += left;
            const QPoint p = (a + (b - a) * (at / length)).toPoint();
            if (on()) {
                dash.push_back(p);
                out.push_back(std::move(dash));
                dash.clear();
            } else {
                dash = {p};
            }
            part = (part + 1) % pattern.size();
            left = pattern[part];
        }
        // The unused rest of the current piece carries over, so the pattern runs on across corners
        // instead of restarting at each point.
        left -= length - at;
        if (on()) dash.push_back(points[i]);
    }
    // A dash still open at the end is kept only if it spans two points.
    if (on() && dash.size() >= 2) out.push_back(std::move(dash));
    return out;
}

namespace {

// Polygons of fewer than three points enclose nothing and are skipped.
QPainterPath PathOf(const std::vector<TMetaPolygon>& polygons) {
    QPainterPath path;
    path.setFillRule(Qt::WindingFill);
    for (const TMetaPolygon& p : polygons) {
        if (p.size() < 3) continue;
        QPolygonF f;
        for (const QPoint& q : p) f << q;
        path.addPolygon(f);
        path.closeSubpath();
    }
    return path;
}

// Each piece is rounded to whole points, and pieces left with fewer than three points are dropped.
std::vector<TMetaPolygon> PolygonsOf(const QPainterPath& path) {
    std::vector<TMetaPolygon> out;
    for (const QPolygonF& f : path.toFillPolygons()) {
        TMetaPolygon p;
        p.reserve(std::size_t(f.size()));
        for (const QPointF& q : f) p.push_back(q.toPoint());
        if (p.size() >= 3) out.push_back(std::move(p));
    }
    return out;
}

// Keeps the painter's state and sends each drawing call to FRec in device pixels, choosing the pen
// and brush before each call.
class TMetafileEngine : public QPaintEngine {
public:
    // Claiming every feature makes QPainter hand over gradients, transforms and clips as they are
    // instead of emulating them.
    explicit TMetafileEngine(TMetafileRecorder& recorder) : QPaintEngine(AllFeatures), FRec(recorder) {}

    bool begin(QPaintDevice*) override { return true; }
    bool end() override { return true; }
    Type type() const override { return User; }

    void updateState(const QPaintEngineState& s) override {
        const DirtyFlags f = s.state();
        if (f & DirtyTransform) FMatrix = s.transform();
        if (f & DirtyPen) FPen = s.pen();
        if (f & DirtyBrush) FBrush = s.brush();
        if (f & DirtyFont) FFont = s.font();
        // Comes after the transform is taken, so a clip set along with a new transform is mapped
        // by that new transform.
        if (f & (DirtyClipRegion | DirtyClipPath | DirtyClipEnabled)) UpdateClip(s, f);
    }

    void drawPath(const QPainterPath& path) override {
        std::vector<TMetaPolygon> polys;
        for (const QPolygonF& p : path.toSubpathPolygons(FMatrix)) polys.push_back(Round(p));
        if (polys.empty()) return;
        // An open path with no fill is stroked subpath by subpath. Anything closed or filled goes
        // to Fill, which also draws the outline.
        if (path.elementCount() > 0 && !IsClosed(path) && !Filled()) {
            for (const auto& p : polys) Stroke(p);
            return;
        }
        Fill(polys, path.fillRule() == Qt::WindingFill);
    }

    void drawPolygon(const QPointF* points, int count, PolygonDrawMode mode) override {
        QPolygonF poly(count);
        for (int i = 0; i < count; ++i) poly[i] = points[i];
        const TMetaPolygon p = Round(FMatrix.map(poly));
        if (mode == PolylineMode) {
            Stroke(p);
        } else {
            // Convex mode is treated like odd-even.
            Fill({p}, mode == WindingMode);
        }
    }
    void drawPolygon(const QPoint* points, int count, PolygonDrawMode mode) override {
        std::vector<QPointF> f(points, points + count);
        drawPolygon(f.data(), count, mode);
    }

    void drawLines(const QLineF* lines, int count) override {
        for (int i = 0; i < count; ++i) Stroke({Map(lines[i].p1()), Map(lines[i].p2())});
    }
    void drawLines(const QLine* lines, int count) override {
        for (int i = 0; i < count; ++i) {
            QLineF l(lines[i]);
            drawLines(&l, 1);
        }
    }
    void drawPoints(const QPointF* points, int count) override {
        Select(false);
        for (int i = 0; i < count; ++i) {
            const QPoint p = Map(points[i]);
            // A point becomes a one-pixel horizontal line, drawn with the pen alone.
            FRec.Polyline({p, p + QPoint(1, 0)});
        }
    }

    // Rectangles and ellipses go out as the polygons of their outlines, as
    // a recorded picture handed them on.
    void drawRects(const QRectF* rects, int count) override {
        for (int i = 0; i < count; ++i) {
            QPainterPath p;
            p.addRect(rects[i]);
            // addRect ends where it starts, so IsClosed sends even an unfilled rectangle to Fill,
            // which then draws just its outline.
            drawPath(p);
        }
    }
    void drawRects(const QRect* rects, int count) override {
        for (int i = 0; i < count; ++i) {
            QRectF r(rects[i]);
            drawRects(&r, 1);
        }
    }
    void drawEllipse(const QRectF& r) override {
        QPainterPath p;
        p.addEllipse(r);
        drawPath(p);
    }
    void drawEllipse(const QRect& r) override { drawEllipse(QRectF(r)); }

    void drawTextItem(const QPointF& p, const QTextItem& item) override {
        const QString text = item.text();
        // A run of glyphs without its characters (the canvas' laid out
        // lines): their outlines, filled.
        if (text.isEmpty()) return QPaintEngine::drawTextItem(p, item);
        const QFont font = item.font();
        // The font height and advances follow the transform's scale.
        const double scale = Scale();
        TMetaFont f;
        f.Family = font.family();
        // Point sizes are taken at 96 dpi: 9 pt is 12 px, and at a scale of 2 the height is 24.
        const double px = font.pixelSize() > 0 ? font.pixelSize() : font.pointSizeF() * 96.0 / 72.0;
        f.Height = std::max(1, int(std::lround(px * scale)));
        f.Bold = font.weight() >= QFont::DemiBold;
        f.Italic = font.italic();
        f.Underline = font.underline();
        f.StrikeOut = font.strikeOut();
        const QFontMetricsF m(font);
        std::vector<int> advances;
        double x = 0;
        int last = 0;
        // Advances are kept per UTF-16 unit, with 0 for a low surrogate so the list lines up with
        // the text. Rounding the running total keeps errors from adding up: three advances of 5.4
        // round to totals 5, 11 and 16, giving advances of 5, 6 and 5.
        for (int i = 0; i < text.size(); ++i) {
            if (text[i].isLowSurrogate()) {
                advances.push_back(0);
                continue;
            }
            const int len = text[i].isHighSurrogate() && i + 1 < text.size() ? 2 : 1;
            x += m.horizontalAdvance(text.mid(i, len)) * scale;
            const int now = int(std::lround(x));
            advances.push_back(now - last);
            last = now;
        }
        // The text is drawn in the pen's colour.
        FRec.Text(Map(p), text, f, FPen.color().rgb(), advances);
    }

    void drawPixmap(const QRectF& r, const QPixmap& pm, const QRectF& sr) override {
        drawImage(r, pm.toImage(), sr, Qt::AutoColor);
    }
    void drawImage(const QRectF& r, const QImage& image, const QRectF& sr, Qt::ImageConversionFlags) override {
        // Only the source rectangle is cut out; an empty cut draws nothing. The destination goes
        // out as the device box of the mapped rectangle.
        const QImage part = image.copy(sr.toAlignedRect()).convertToFormat(QImage::Format_RGB32);
        if (part.isNull()) return;
        FRec.Image(FMatrix.mapRect(r).toAlignedRect(), part);
    }

private:
    // For an even scale s the determinant is s squared: at scale 2 it is 4, giving 2.
    double Scale() const { return std::sqrt(std::abs(FMatrix.determinant())); }
    QPoint Map(const QPointF& p) const { return FMatrix.map(p).toPoint(); }
    TMetaPolygon Round(const QPolygonF& polygon) const {
        TMetaPolygon r;
        r.reserve(size_t(polygon.size()));
        for (const QPointF& p : polygon) r.push_back(p.toPoint());
        return r;
    }
    static bool IsClosed(const QPainterPath& p) {
        // Compares the path's first and last elements; callers check first that the path has
        // elements.
        const QPainterPath::Element first = p.elementAt(0), last = p.elementAt(p.elementCount() - 1);
        return qFuzzyCompare(first.x, last.x) && qFuzzyCompare(first.y, last.y);
    }
    bool Filled() const { return FBrush.style() != Qt::NoBrush && FBrush.color().alpha() != 0; }
    bool Gradient() const { return FBrush.gradient() && !FBrush.gradient()->stops().isEmpty(); }
    // A shape the recorder's own cannot give: a gradient fill, a clip it
    // cannot follow, a dashed outline it would draw solid.
    bool Special() const { return (Filled() && Gradient()) || CutsFills() || SplitsDashes(); }
    // A rectangle clip never needs cutting by hand.
    bool CutsFills() const { return FClip && !FClip->IsRectangle && !FRec.ClipsToShapes(); }
    bool SplitsDashes() const {
        const TMetaPenStyle s = MetaPenStyleOf(FPen);
        return !FRec.DrawsPenStyles() && s != mpsSolid && s != mpsNone && FPen.color().alpha() != 0;
    }
    // The pen's pattern in pixels: the canvas' own, or the named style's.
    std::vector<double> Pattern(int width) const {
        // A custom pattern is in pen widths and is multiplied out. The named styles use fixed
        // pixels, and a solid pen gets an empty pattern, which DashesOf leaves whole.
        std::vector<double> p;
        if (FPen.style() == Qt::CustomDashLine)
            for (qreal d : FPen.dashPattern()) p.push_back(d * width);
        else
            switch (MetaPenStyleOf(FPen)) {
            case mpsDash:
                p = {18, 6};
                break;
            case mpsDot:
                p = {3, 3};
                break;
            case mpsDashDot:
                p = {9, 6, 3, 6};
                break;
            case mpsDashDotDot:
                p = {9, 3, 3, 3, 3, 3};
                break;
            default:
                break;
            }
        return p;
    }
    // A line with the pen; drawn dash by dash when the recorder would draw
    // the pen solid.
    void Stroke(const TMetaPolygon& points) {
        // Select's pen, remembered in FCurrentPen, gives the width and colour of the solid pen
        // used for the dashes.
        Select(false);
        if (!SplitsDashes()) {
            FRec.Polyline(points);
            return;
        }
        TMetaPen solid = FCurrentPen;
        solid.Style = mpsSolid;
        FRec.SetPen(solid);
        for (const TMetaPolygon& dash : DashesOf(points, Pattern(solid.Width))) FRec.Polyline(dash);
    }
    // Polygons filled with the brush and outlined with the pen: a gradient
    // as bands, and cut to the clip when the recorder cannot clip to it; an
    // outline alone as closed lines (readers leave out polygons without a
    // fill).
    void Fill(std::vector<TMetaPolygon> polys, bool winding) {
        // Three cases. A plain fill is one call with both brush and pen. A special fill is drawn
        // with no pen: as solid polygons when only the dashes made it special, otherwise as pieces
        // cut by the clip, band by band for a gradient. An unfilled shape skips to the outline.
        if (!Special() && Filled()) {
            Select(true);
            FRec.Polygons(polys, winding);
            return;
        }
        if (Filled()) {
            // The fill pieces get no outline; the outline is drawn once below.
            FRec.SetPen({mpsNone, 1, 0});
            if (!Gradient() && !CutsFills()) {
                FRec.SetBrush({false, FBrush.color().rgb()});
                FRec.Polygons(polys, winding);
            } else {
                QPainterPath shape = PathOf(polys);
                shape.setFillRule(winding ? Qt::WindingFill : Qt::OddEvenFill);
                // The clip path is in device pixels, like the shape, since both were mapped by
                // FMatrix.
                if (CutsFills()) shape = shape.intersected(ClipPath());
                const std::vector<TGradientBand> bands =
                    Gradient() ? GradientBands(FBrush, FMatrix, shape)
                               : std::vector<TGradientBand>{{FBrush.color().rgb(), shape}};
                for (const TGradientBand& b : bands) {
                    FRec.SetBrush({false, b.Color});
                    FRec.Polygons(PolygonsOf(b.Area), true);
                }
            }
        }
        // The outline over the fill, as the shape was before it was cut.
        if (FPen.style() != Qt::NoPen && FPen.color().alpha() != 0)
            for (TMetaPolygon p : polys) {
                if (p.empty()) continue;
                // Repeating the first point closes the polygon, so the stroke covers its last edge
                // too.
                p.push_back(p.front());
                Stroke(p);
            }
    }

    void Select(bool withBrush) {
        TMetaPen pen;
        // A fully transparent pen draws nothing.
        pen.Style = FPen.color().alpha() == 0 ? mpsNone : MetaPenStyleOf(FPen);
        if (pen.Style != mpsNone) {
            // A cosmetic pen keeps its width in pixels; others scale, so 1.5 at a scale of 2 gives
            // 3. Widths round to at least 1.
            const double w = FPen.isCosmetic() ? FPen.widthF() : FPen.widthF() * Scale();
            pen.Width = std::max(1, int(std::lround(w)));
            pen.Color = FPen.color().rgb();
        }
        FCurrentPen = pen;
        FRec.SetPen(pen);
        TMetaBrush brush;
        // The brush stays null unless a fill is asked for and the brush shows.
        if (withBrush && Filled()) {
            brush.Null = false;
            brush.Color = FBrush.color().rgb();
        }
        FRec.SetBrush(brush);
    }

    QPainterPath ClipPath() const {
        QPainterPath path = PathOf(FClip->Polygons);
        // A rectangle clip has its polygons cleared, so it is rebuilt from Bounds.
        if (FClip->IsRectangle) path.addRect(FClip->Bounds);
        return path;
    }

    void UpdateClip(const QPaintEngineState& s, DirtyFlags dirty) {
        // Starts from the last clip, so re-enabling clipping without a new region brings that clip
        // back.
        std::optional<QPainterPath> clip = FClipPath;
        // Without a change of the enabled flag, clipping counts as on.
        const bool enabled = (dirty & DirtyClipEnabled) ? s.isClipEnabled() : true;
        if (!enabled) {
            clip.reset();
        } else if (dirty & (DirtyClipRegion | DirtyClipPath)) {
            QPainterPath given;
            given.setFillRule(Qt::WindingFill);
            if (dirty & DirtyClipRegion)
                given.addRegion(FMatrix.map(s.clipRegion()));
            else
                given = FMatrix.map(s.clipPath());
            // NoClip drops the clip, IntersectClip narrows the last one, and any other operation
            // replaces it.
            switch (s.clipOperation()) {
            case Qt::NoClip:
                clip.reset();
                break;
            case Qt::IntersectClip:
                clip = clip ? clip->intersected(given) : given;
                break;
            default:
                clip = given;
            }
        }
        FClipPath = clip;
        if (!clip) {
            FClip.reset();
            FRec.SetClip(nullptr);
            return;
        }
        TMetaClip c;
        c.Polygons = PolygonsOf(*clip);
        const QRectF box = clip->boundingRect();
        c.Bounds = box.toAlignedRect();
        // A shape that fills its bounds is a rectangle.
        double area = 0;
        // Shoelace area of the clip's fill polygons. A 100 by 50 rectangle has area 5000, equal to
        // its box, so it counts as a rectangle; a circle of radius 10 has about 314 against a box
        // of 400, so it does not.
        for (const QPolygonF& f : clip->toFillPolygons()) {
            double twice = 0;
            for (qsizetype i = 0; i < f.size(); ++i) {
                const QPointF& a = f[i];
                const QPointF& b = f[(i + 1) % f.size()];
                twice += a.x() * b.y() - b.x() * a.y();
            }
            area += std::abs(twice) / 2;
        }
        c.IsRectangle = std::abs(area - box.width() * box.height()) < 0.5;
        // A rectangle clip is carried by Bounds alone.
        if (c.IsRectangle) c.Polygons.clear();
        FClip = std::move(c);
        // The recorder gets the engine's own copy, which lives until the next clip change.
        FRec.SetClip(&*FClip);
    }

    TMetafileRecorder& FRec;  // owner
    QTransform FMatrix;
    QPen FPen;
    QBrush FBrush;
    QFont FFont;
    std::optional<QPainterPath> FClipPath;
    std::optional<TMetaClip> FClip;
    TMetaPen FCurrentPen;  // the pen Select chose last
};

}  // namespace

// The engine holds the recorder by reference, so the recorder must outlive the device.
TMetafileDevice::TMetafileDevice(int width, int height, TMetafileRecorder& recorder)
    : FWidth(width), FHeight(height), FEngine(std::make_unique<TMetafileEngine>(recorder)) {}

TMetafileDevice::~TMetafileDevice() = default;

QPaintEngine* TMetafileDevice::paintEngine() const {
    return FEngine.get();
}

int TMetafileDevice::metric(PaintDeviceMetric metric) const {
    switch (metric) {
    case PdmWidth:
        return FWidth;
    case PdmHeight:
        return FHeight;
    case PdmWidthMM:
        // Pixels at 96 dpi in millimetres, truncated: 960 px gives 254 mm.
        return FWidth * 254 / 960;
    case PdmHeightMM:
        return FHeight * 254 / 960;
    case PdmDpiX:
    case PdmDpiY:
    case PdmPhysicalDpiX:
    case PdmPhysicalDpiY:
        return 96;
    case PdmNumColors:
        return INT_MAX;
    case PdmDepth:
        return 32;
    case PdmDevicePixelRatio:
        return 1;
    case PdmDevicePixelRatioScaled:
        return int(devicePixelRatioFScale());
    default:
        return 0;
    }
}

}  // namespace cb::chartexport
