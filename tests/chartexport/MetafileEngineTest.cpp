// The metafile engine between a painter and the EMF and WMF writers: the
// canvas' pens by name or dash by dash, gradients as bands cut to their
// shape, clipping to shapes passed on or done on the fills.
#include "chartexport/metafile/GradientBands.h"
#include "chartexport/metafile/MetafileRecorder.h"
#include "chartexport/metafile/MetafileWriters.h"
#include "platform/gfx/Bitmap.h"
#include "platform/gfx/Canvas.h"

#include <QPainter>
#include <QPainterPath>

#include <gtest/gtest.h>

#include <cstring>

using namespace cb::chartexport;

namespace {

// Keeps what it is given.
class TRecording : public TMetafileRecorder {
public:
    explicit TRecording(bool clipsToShapes, bool drawsStyles) : FClips(clipsToShapes), FStyles(drawsStyles) {}
    struct TFill {
        QRgb Color;
        std::vector<TMetaPolygon> Polygons;
    };
    std::vector<TFill> fills;
    std::vector<std::pair<TMetaPen, TMetaPolygon>> lines;
    std::vector<TMetaClip> clips;

    void SetPen(const TMetaPen& p) override { FPen = p; }
    void SetBrush(const TMetaBrush& b) override { FBrush = b; }
    void SetClip(const TMetaClip* c) override {
        if (c) clips.push_back(*c);
    }
    bool ClipsToShapes() const override { return FClips; }
    bool DrawsPenStyles() const override { return FStyles; }
    void Polygons(const std::vector<TMetaPolygon>& p, bool) override {
        if (!FBrush.Null) fills.push_back({FBrush.Color, p});
    }
    void Polyline(const TMetaPolygon& p) override { lines.push_back({FPen, p}); }
    void Text(const QPoint&, const QString&, const TMetaFont&, QRgb, const std::vector<int>&) override {}
    void Image(const QRect&, const QImage&) override {}

private:
    bool FClips, FStyles;
    TMetaPen FPen;
    TMetaBrush FBrush;
};

QRect BoundsOf(const std::vector<TMetaPolygon>& polygons) {
    QRect r;
    for (const auto& p : polygons)
        for (const QPoint& q : p) r = r.united(QRect(q, QSize(1, 1)));
    return r;
}

TEST(MetafileEngine, TheCanvasPensByTheirNames) {
    // The canvas draws its named styles with these patterns (in pen widths).
    struct Case {
        cb::gfx::TPenStyle style;
        TMetaPenStyle meta;
    } cases[] = {{cb::gfx::psSolid, mpsSolid},
                 {cb::gfx::psDash, mpsDash},
                 {cb::gfx::psDot, mpsDot},
                 {cb::gfx::psDashDot, mpsDashDot},
                 {cb::gfx::psDashDotDot, mpsDashDotDot},
                 {cb::gfx::psAlternate, mpsDot},
                 {cb::gfx::psClear, mpsNone}};
    for (const Case& c : cases) {
        SCOPED_TRACE(int(c.style));
        TRecording r(true, true);
        {
            TMetafileDevice device(100, 40, r);
            cb::gfx::TCanvas canvas(&device);
            canvas.Pen().SetStyle(c.style);
            canvas.Pen().SetColor(0x0000FF);
            canvas.MoveTo(5, 20);
            canvas.LineTo(95, 20);
        }
        if (c.meta == mpsNone) {
            EXPECT_TRUE(r.lines.empty() || r.lines[0].first.Style == mpsNone);
            continue;
        }
        ASSERT_EQ(r.lines.size(), 1u);
        EXPECT_EQ(r.lines[0].first.Style, c.meta);
        EXPECT_EQ(r.lines[0].first.Color, qRgb(255, 0, 0));
    }
}

TEST(MetafileEngine, DashesOneByOneForFormatsThatDrawPensSolid) {
    TRecording r(false, false);
    {
        TMetafileDevice device(200, 40, r);
        cb::gfx::TCanvas canvas(&device);
        canvas.Pen().SetStyle(cb::gfx::psDot);
        canvas.MoveTo(0, 20);
        canvas.LineTo(100, 20);
    }
    // A dot is 3 pixels on, 3 off: 100 pixels hold 17 dots, each drawn solid.
    ASSERT_EQ(r.lines.size(), 17u);
    for (const auto& [pen, points] : r.lines) {
        EXPECT_EQ(pen.Style, mpsSolid);
        ASSERT_EQ(points.size(), 2u);
        EXPECT_EQ(points[1].x() - points[0].x(), 3);
    }
    EXPECT_EQ(r.lines[1].second[0].x(), 6);
    // The pattern runs on around a corner.
    const std::vector<TMetaPolygon> pieces = DashesOf({{0, 0}, {4, 0}, {4, 10}}, {6, 2});
    ASSERT_EQ(pieces.size(), 2u);
    EXPECT_EQ(pieces[0], (TMetaPolygon{{0, 0}, {4, 0}, {4, 2}}));
    EXPECT_EQ(pieces[1], (TMetaPolygon{{4, 4}, {4, 10}}));
}

TEST(MetafileEngine, GradientsBecomeBandsCutToTheShape) {
    for (bool radial : {false, true}) {
        SCOPED_TRACE(radial ? "radial" : "linear");
        TRecording r(true, true);
        {
            TMetafileDevice device(300, 200, r);
            QPainter p(&device);
            QGradient g =
                radial ? QGradient(QRadialGradient(150, 100, 100)) : QGradient(QLinearGradient(50, 0, 250, 0));
            g.setColorAt(0, Qt::red);
            g.setColorAt(1, Qt::blue);
            p.setPen(Qt::NoPen);
            p.setBrush(g);
            p.drawEllipse(QRect(50, 50, 200, 100));
        }
        ASSERT_GE(r.fills.size(), 20u);
        int previousBlue = -1;
        for (const auto& f : r.fills) {
            // Every band lies in the ellipse and is of a colour between its ends.
            EXPECT_TRUE(QRect(49, 49, 203, 103).contains(BoundsOf(f.Polygons))) << qBlue(f.Color);
            EXPECT_EQ(qGreen(f.Color), 0);
            EXPECT_EQ(qRed(f.Color) + qBlue(f.Color), 255);
            EXPECT_GT(qBlue(f.Color), previousBlue) << "bands in order, from red to blue";
            previousBlue = qBlue(f.Color);
        }
        if (!radial) {
            // Linear bands run left to right.
            EXPECT_LT(BoundsOf(r.fills.front().Polygons).center().x(), 80);
            EXPECT_GT(BoundsOf(r.fills.back().Polygons).center().x(), 220);
        }
    }
    // The colour between stops.
    QLinearGradient g(0, 0, 1, 0);
    g.setColorAt(0, QColor(0, 0, 0));
    g.setColorAt(0.5, QColor(200, 100, 0));
    g.setColorAt(1, QColor(200, 100, 200));
    EXPECT_EQ(GradientColorAt(g, 0.25), qRgb(100, 50, 0));
    EXPECT_EQ(GradientColorAt(g, 0.75), qRgb(200, 100, 100));
    EXPECT_EQ(GradientColorAt(g, 7), qRgb(200, 100, 200));
}

TEST(MetafileEngine, ClipShapesPassOnOrCutTheFills) {
    auto draw = [](TMetafileRecorder& r) {
        TMetafileDevice device(200, 200, r);
        QPainter p(&device);
        QPainterPath triangle;
        triangle.addPolygon(QPolygonF({QPointF(20, 20), QPointF(180, 20), QPointF(100, 180)}));
        triangle.closeSubpath();
        p.setClipPath(triangle);
        p.fillRect(QRect(0, 0, 200, 200), Qt::green);
        p.setClipRect(QRect(10, 10, 50, 60));
        p.fillRect(QRect(0, 0, 200, 200), Qt::red);
    };
    TRecording shapes(true, true);
    draw(shapes);
    ASSERT_EQ(shapes.clips.size(), 2u);
    EXPECT_FALSE(shapes.clips[0].IsRectangle);
    EXPECT_EQ(shapes.clips[0].Bounds, QRect(20, 20, 160, 160));
    EXPECT_TRUE(shapes.clips[1].IsRectangle);
    EXPECT_EQ(shapes.clips[1].Bounds, QRect(10, 10, 50, 60));
    ASSERT_EQ(shapes.fills.size(), 2u);
    // The whole rectangle's outline, (0, 0) to (200, 200): the reader clips.
    EXPECT_EQ(BoundsOf(shapes.fills[0].Polygons), QRect(QPoint(0, 0), QPoint(200, 200)));

    // A recorder clipping to rectangles only gets the fill cut to the triangle.
    TRecording rectangles(false, true);
    draw(rectangles);
    ASSERT_EQ(rectangles.fills.size(), 2u);
    ASSERT_EQ(rectangles.fills[0].Polygons.size(), 1u);
    EXPECT_LE(rectangles.fills[0].Polygons[0].size(), 5u);
    EXPECT_TRUE(QRect(19, 19, 163, 163).contains(BoundsOf(rectangles.fills[0].Polygons)));

    // The EMF names the clip path; the WMF clips to the rectangle around it.
    TEmfWriter emf(200, 200);
    draw(emf);
    const std::string e = emf.Finish();
    auto hasRecord = [&e](std::uint32_t type) {
        for (std::size_t at = 0; at + 8 <= e.size();) {
            std::uint32_t t, size;
            std::memcpy(&t, e.data() + at, 4);
            std::memcpy(&size, e.data() + at + 4, 4);
            if (t == type) return true;
            if (size < 8) return false;
            at += size;
        }
        return false;
    };
    EXPECT_TRUE(hasRecord(59));  // begin path
    EXPECT_TRUE(hasRecord(67));  // the path becomes the clip
    EXPECT_TRUE(hasRecord(30));  // a rectangle clip
}

}  // namespace
