#pragma once
// A gradient fill as bands of solid colour, for pictures that know no
// gradients: straight bands across a linear gradient, rings around a
// radial one (beyond the ends the end colours go on), each band cut to the
// shape filled. Neighbouring bands of one colour are joined.
#include <QBrush>
#include <QPainterPath>
#include <QTransform>

#include <vector>

namespace cb::chartexport {

struct TGradientBand {
    QRgb Color;
    QPainterPath Area;
};

// shape in device pixels; matrix maps the brush's logical coordinates to
// device pixels. A brush without a gradient gives one band.
std::vector<TGradientBand> GradientBands(const QBrush& brush, const QTransform& matrix, const QPainterPath& shape);

// The gradient's colour at t (0 at its start, 1 at its end).
QRgb GradientColorAt(const QGradient& gradient, double t);

}  // namespace cb::chartexport
