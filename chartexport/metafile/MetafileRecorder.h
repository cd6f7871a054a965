#pragma once
// Drawing turned into metafile records. TMetafileDevice is a paint device
// whose engine reduces what a painter draws (paths, polygons, lines,
// rectangles, ellipses, text, images) to a few primitives in device pixels
// and hands them to a recorder; the EMF and WMF writers are recorders.
// The engine names the pen styles the canvas draws with (its dash patterns
// become dash, dot, dash-dot and dash-dot-dot) or, for a format whose
// readers draw every pen solid, draws the dashes themselves; fills
// gradients as bands of solid colour cut to the shape; and passes the
// clipping shape on: a recorder that cannot clip to a shape gets its fills
// already cut to it.
#include <QColor>
#include <QFont>
#include <QImage>
#include <QPaintDevice>
#include <QPoint>
#include <QRect>
#include <QString>

#include <memory>
#include <vector>

namespace cb::chartexport {

enum TMetaPenStyle {
    mpsSolid,
    mpsDash,
    mpsDot,
    mpsDashDot,
    mpsDashDotDot,
    mpsNone
};

struct TMetaPen {
    TMetaPenStyle Style = mpsSolid;
    int Width = 1;  // pixels
    QRgb Color = 0;
    bool operator==(const TMetaPen&) const = default;
};

struct TMetaBrush {
    bool Null = true;
    QRgb Color = 0;
    bool operator==(const TMetaBrush&) const = default;
};

struct TMetaFont {
    QString Family;
    int Height = 12;  // pixels, the character height
    bool Bold = false, Italic = false, Underline = false, StrikeOut = false;
    bool operator==(const TMetaFont&) const = default;
};

using TMetaPolygon = std::vector<QPoint>;

// What drawing is clipped to: a rectangle, or a shape (Polygons, filled
// with the winding rule) within Bounds.
struct TMetaClip {
    QRect Bounds;
    bool IsRectangle = true;
    std::vector<TMetaPolygon> Polygons;
};

// Receives the primitives in drawing order; the current pen, brush and
// font are set before a primitive that uses them.
class TMetafileRecorder {
public:
    virtual ~TMetafileRecorder() = default;
    virtual void SetPen(const TMetaPen& pen) = 0;
    virtual void SetBrush(const TMetaBrush& brush) = 0;
    // The clip (none: nothing is clipped).
    virtual void SetClip(const TMetaClip* clip) = 0;
    // False: the recorder clips to Bounds only, and the engine cuts fills to
    // the shape itself.
    virtual bool ClipsToShapes() const = 0;
    // False: readers of the format draw every pen solid, and the engine
    // draws dashed and dotted lines as their dashes, with a solid pen.
    virtual bool DrawsPenStyles() const = 0;
    // Filled with the brush (winding or alternate), outlined with the pen.
    virtual void Polygons(const std::vector<TMetaPolygon>& polygons, bool winding) = 0;
    virtual void Polyline(const TMetaPolygon& points) = 0;
    // Text on its baseline from origin, in the pen's colour; advances per
    // UTF-16 unit.
    virtual void Text(const QPoint& origin, const QString& text, const TMetaFont& font, QRgb color,
                      const std::vector<int>& advances) = 0;
    virtual void Image(const QRect& target, const QImage& image) = 0;
};

// A paint device of Width x Height pixels (96 dpi) drawing into Recorder
// (not owned).
class TMetafileDevice : public QPaintDevice {
public:
    TMetafileDevice(int width, int height, TMetafileRecorder& recorder);
    ~TMetafileDevice() override;
    QPaintEngine* paintEngine() const override;

protected:
    int metric(PaintDeviceMetric metric) const override;

private:
    int FWidth, FHeight;
    std::unique_ptr<QPaintEngine> FEngine;
};

// The metafile pen style of a Qt pen: the named styles and the canvas' dash
// patterns (in pen widths) by their nearest named style; a pattern of
// single-pixel dots (the chart's small dots) is a dot.
TMetaPenStyle MetaPenStyleOf(const QPen& pen);

// The pieces of points a dashed pen of that pattern draws (lengths on, off,
// on, ... in pixels, the pattern running on across corners).
std::vector<TMetaPolygon> DashesOf(const TMetaPolygon& points, const std::vector<double>& pattern);

}  // namespace cb::chartexport
