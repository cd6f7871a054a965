// Bands are about two pixels wide (at most 128 of them, at least 2), which
// is finer than the eye tells apart across the sizes a chart is drawn at.
// The first and last bands reach past the shape so that the pad colours
// cover it whole.
#include "chartexport/metafile/GradientBands.h"

#include <QLineF>

#include <algorithm>
#include <cmath>

namespace cb::chartexport {

namespace {

int BandCount(double length) {
    return std::clamp(int(std::lround(length / 2)), 2, 128);
}

// Joins a band to the previous one when their colours match.
void AddBand(std::vector<TGradientBand>& bands, QRgb color, const QPainterPath& area) {
    if (area.isEmpty()) return;
    if (!bands.empty() && bands.back().Color == color)
        bands.back().Area = bands.back().Area.united(area);
    else
        bands.push_back({color, area});
}

}  // namespace

QRgb GradientColorAt(const QGradient& g, double t) {
    const QGradientStops stops = g.stops();
    if (stops.isEmpty()) return qRgb(0, 0, 0);
    t = std::clamp(t, 0.0, 1.0);
    if (t <= stops.first().first) return stops.first().second.rgb();
    for (qsizetype i = 1; i < stops.size(); ++i)
        if (t <= stops[i].first) {
            const double span = stops[i].first - stops[i - 1].first;
            const double f = span > 0 ? (t - stops[i - 1].first) / span : 1;
            const QColor a = stops[i - 1].second, b = stops[i].second;
            auto mix = [f](int x, int y) { return int(std::lround(x + (y - x) * f)); };
            return qRgb(mix(a.red(), b.red()), mix(a.green(), b.green()), mix(a.blue(), b.blue()));
        }
    return stops.last().second.rgb();
}

std::vector<TGradientBand> GradientBands(const QBrush& brush, const QTransform& matrix, const QPainterPath& shape) {
    std::vector<TGradientBand> bands;
    const QGradient* g = brush.gradient();
    if (!g || g->stops().isEmpty()) {
        AddBand(bands, brush.color().rgb(), shape);
        return bands;
    }
    const QTransform m = brush.transform() * matrix;
    const QRectF box = shape.boundingRect();
    const double reach = std::hypot(box.width(), box.height()) + 2;
    if (g->type() == QGradient::LinearGradient) {
        const auto* l = static_cast<const QLinearGradient*>(g);
        const QPointF p0 = m.map(l->start()), p1 = m.map(l->finalStop());
        const QLineF axis(p0, p1);
        const double length = axis.length();
        if (length < 1) {
            AddBand(bands, GradientColorAt(*g, 0.5), shape);
            return bands;
        }
        const QPointF d = (p1 - p0) / length;  // along the gradient
        const QPointF n(-d.y(), d.x());        // across it
        // Far enough from the start that every band crosses the whole shape.
        const double before = QLineF(p0, box.center()).length() + reach;
        const int count = BandCount(length);
        for (int k = 0; k < count; ++k) {
            const double t0 = k == 0 ? -before / length : double(k) / count;
            const double t1 = k == count - 1 ? 1 + before / length : double(k + 1) / count;
            const QPointF a = p0 + d * (t0 * length), b = p0 + d * (t1 * length);
            const double across = before;
            QPainterPath strip;
            strip.addPolygon(QPolygonF({a - n * across, b - n * across, b + n * across, a + n * across}));
            strip.closeSubpath();
            AddBand(bands, GradientColorAt(*g, (double(k) + 0.5) / count), shape.intersected(strip));
        }
        return bands;
    }
    if (g->type() == QGradient::RadialGradient) {
        const auto* r = static_cast<const QRadialGradient*>(g);
        const QPointF c = m.map(r->center());
        // Rings stay circles: the transforms a chart uses scale evenly.
        const double radius = r->radius() * std::sqrt(std::abs(m.determinant()));
        if (radius < 1) {
            AddBand(bands, GradientColorAt(*g, 1), shape);
            return bands;
        }
        const int count = BandCount(radius);
        QPainterPath inner;
        for (int k = 0; k < count; ++k) {
            const double outerRadius =
                k == count - 1 ? radius + QLineF(c, box.center()).length() + reach : radius * (k + 1) / count;
            QPainterPath outer;
            outer.addEllipse(c, outerRadius, outerRadius);
            AddBand(bands, GradientColorAt(*g, (double(k) + 0.5) / count), shape.intersected(outer.subtracted(inner)));
            inner = outer;
        }
        return bands;
    }
    // A conical gradient (the chart draws none) in the colour of its middle.
    AddBand(bands, GradientColorAt(*g, 0.5), shape);
    return bands;
}

}  // namespace cb::chartexport
