/*
 * Declares the screen canvas, which carries out the abstract chart drawing operations on an
 * attached platform canvas and projects 3D coordinates onto it. A paint calls BeginDraw, which
 * records bounds and projection settings and, when buffering is on, attaches an owned bitmap and
 * returns the rectangle in its coordinates. The drawing calls follow, then EndDraw, which copies
 * the buffer to the target and reattaches the given canvas. While the buffer is clean,
 * ShowBufferIfValid can redraw from it without painting again. Freeing the buffer during a drawing
 * moves it to FDrawingBuffer, so the drawing still lands on it and EndDraw shows it.
 */
#pragma once
// The screen canvas: draws on a platform canvas, by default through an
// off-screen buffer copied to the window at the end of a paint, and projects
// the chart's 3D view (flat, orthogonal, rotated with perspective and tilt).
// The export canvases derive from it and override the device operations.
#include "chart/canvas/Canvas3D.h"

#include <memory>

namespace cb::gfx {
class TBitmap;
}

namespace cb::chart {

class TPlotCanvas3D : public TCanvas3D {
public:
    TPlotCanvas3D();
    ~TPlotCanvas3D() override;

    // --- projection ---
    void ProjectPoint(int& x, int& y, int z) const;
    // Projects in place through ProjectPoint on the point's own coordinates.
    void ProjectPointPair(TPoint& p, int z) const { ProjectPoint(p.X, p.Y, z); }
    TPoint ProjectCoords(int x, int y, int z) const;
    // Same projection as ProjectCoords, taking x, y and z from the 3D point.
    TPoint ProjectPoint3D(const TPoint3D& p) const { return ProjectCoords(p.X, p.Y, p.Z); }
    TPoint ProjectFloatPoint(double x, double y, int z) const;
    // Fills the rotation terms from the options' angles.
    void CalcRotation();
    // Fills the perspective flag and factor for the chart rectangle.
    void CalcPerspective(const TRect& chartRect);
    // Set from BeginDraw's is3D on every paint.
    bool Is3D() const { return FIs3D; }
    // The zoom percentage divided by 100 for a 3D paint with options; 1 otherwise.
    double ZoomFactor() const { return FZoom; }
    bool HasPerspective() const { return FHasPerspective; }
    TPoint3D ProjectionCenter() const { return {FXCenter, FYCenter, FZCenter}; }
    TPoint ProjectionOffset() const { return {FXOffset, FYOffset}; }

    // --- buffer ---
    virtual void DrawStoredQuad();
    // Destroys the buffer, unless the attached canvas is the buffer's, in which case it is kept in
    // FDrawingBuffer until EndDraw.
    virtual void FreeBuffer();
    // Does nothing for a null target, a copy onto the buffer itself, or a missing or empty buffer.
    virtual void CopyBufferTo(int x, int y, cb::gfx::TCanvas* canvas);
    // Null before the first buffered BeginDraw and after FreeBuffer.
    cb::gfx::TBitmap* Buffer() const { return FBuffer.get(); }
    // True at first and after MarkDirty, a monochrome change or turning buffering off; only a
    // buffered EndDraw clears it.
    bool IsDirty() const { return FDirty; }
    // Repaints the panel after a monochrome change.
    TChangeEvent OnRepaintRequest;

    // --- TPlotCanvas ---
    TColor GetBackgroundColor() override;
    int GetBackgroundMode() override;
    cb::gfx::TCanvas* GetDeviceContext() override;
    // Changed through SetMonochromeMode; pens and fonts then draw black and brushes fill white.
    bool IsMonochrome() override { return FMonochrome; }
    TColor GetPixelColor(int x, int y) override;
    // Never full 3D, so small-dot chart pens get the alternating dot pen here.
    bool IsFull3D() override { return false; }
    unsigned GetTextAlignment() override;
    // Buffering is on by default.
    bool IsBuffered() override { return FBuffered; }
    void SetBackgroundColor(TColor c) override;
    void SetBackgroundMode(int mode) override;
    void SetMonochromeMode(bool on) override;
    void PutPixel(int x, int y, TColor c) override;
    void SetTextAlignment(unsigned flags) override;
    void SetBuffered(bool on) override;
    void DrawArc(int x1, int y1, int x2, int y2, int x3, int y3, int x4, int y4) override;
    void DrawDonutSlice(int xc, int yc, int rx, int ry, double a0, double a1, double holePercent) override;
    void DrawGraphic(int x, int y, const cb::gfx::TGraphic* graphic) override;
    void DrawEllipse(int x1, int y1, int x2, int y2) override;
    void FillRectangle(const TRect& r) override;
    void LineToPoint(int x, int y) override;
    void MoveToPoint(int x, int y) override;
    void DrawPie(int x1, int y1, int x2, int y2, int x3, int y3, int x4, int y4) override;
    void DrawRect(int x0, int y0, int x1, int y1) override;
    void DrawRoundedRect(int x1, int y1, int x2, int y2, int cornerWidth, int cornerHeight) override;
    void StretchGraphic(const TRect& r, const cb::gfx::TGraphic* graphic) override;
    void OutputText(int x, int y, const std::string& text) override;
    void ClipToRect(const TRect& r) override;
    void DrawHorizontalLine(int x0, int x1, int y) override;
    void DrawVerticalLine(int x, int y0, int y1) override;
    void FillBackground(const TRect& r) override;
    void FillGradient(const TRect& r, TColor start, TColor end, TGradientDirection direction, int balance) override;
    void MarkDirty() override { FDirty = true; }
    void DrawLine(int x0, int y0, int x1, int y1) override;
    void DrawPolyline(std::span<const TPoint> points) override;
    void DrawPolygon(std::span<const TPoint> points) override;
    void OutputRotatedText(int x, int y, const std::string& text, double angle) override;
    void RemoveClip() override;

    // --- TCanvas3D ---
    TColor GetPixelColorAtDepth(int x, int y, int z) override;
    bool DrawsTextAtDepth() override { return false; }
    void PutPixelAtDepth(int x, int y, int z, TColor c) override;
    void UnprojectPoint(int& x, int& y, int z) override;
    TPoint ProjectToPoint(int x, int y, int z) override { return ProjectCoords(x, y, z); }
    // Returns the rectangle to draw in: r itself, or the buffer's rectangle from the origin when
    // buffered.
    TRect BeginDraw(cb::gfx::TCanvas* canvas, TView3DOptions* options, TColor background, bool is3D,
                    const TRect& r) override;
    void SetProjectionCenter(int depth, const TRect& bounds, const TRect& chartRect) override;
    void EndDraw(cb::gfx::TCanvas* target, cb::gfx::TCanvas* reattach, const TRect& r) override;
    // False while dirty or without a buffer.
    bool ShowBufferIfValid() override;
    void DrawArrow(bool filled, const TPoint& from, const TPoint& to, int headWidth, int headLength, int z) override;
    void ClipToBox(const TRect& r, int z0, int z1) override;
    void DrawCone(bool vertical, int left, int top, int right, int bottom, int z0, int z1, bool darken,
                  int topPercent) override;
    void DrawBox(int left, int right, int top, int bottom, int z0, int z1, bool darkenSides) override;
    void DrawCylinder(bool vertical, int left, int top, int right, int bottom, int z0, int z1, bool darken) override;
    void Suspend3D() override;
    void DrawEllipseAtDepth(int x1, int y1, int x2, int y2, int z) override;
    void Resume3D() override;
    void DrawHorizontalLineAtDepth(int x0, int x1, int y, int z) override;
    void DrawVerticalLineAtDepth(int x, int y0, int y1, int z) override;
    void DrawDepthLine(int x, int y, int z0, int z1) override;
    void DrawLineAtDepth(int x0, int y0, int x1, int y1, int z) override;
    void MoveToAtDepth(int x, int y, int z) override;
    void LineToAtDepth(int x, int y, int z) override;
    void DrawPieSlice3D(int xc, int yc, int rx, int ry, int z0, int z1, double a0, double a1, bool darken,
                        bool drawSides, int donutPercent, const TCustomPlotGradient* gradient) override;
    void DrawPlaneBetween(const TPoint& p1, const TPoint& p2, int z0, int z1) override;
    void DrawQuadAtDepth(const TPoint& p1, const TPoint& p2, const TPoint& p3, const TPoint& p4, int z) override;
    void DrawQuadWithDepths(const TPoint points[4], int z0, int z1) override;
    void DrawPolygonAtDepth(std::span<const TPoint> points, int z) override;
    void DrawPolylineAtDepth(std::span<const TPoint> points, int z) override;
    void DrawPyramid(bool vertical, int left, int top, int right, int bottom, int z0, int z1, bool darken) override;
    void DrawFrustum(const TRect& base, int z0, int z1, int topHalfWidth, int topHalfDepth) override;
    void DrawRectAtDepth(const TRect& r, int z) override;
    void DrawRectAtY(int x0, int y, int x1, int z0, int z1) override;
    void DrawRectAtX(int x, int y0, int y1, int z0, int z1) override;
    void OutputRotatedTextAtDepth(int x, int y, int z, const std::string& text, double angle) override;
    void DrawCircleAtDepth(int xc, int yc, int z, double radius) override;
    void ReservedOperation(int, int, int, int, int, int) override {}
    void OutputTextAtDepth(int x, int y, int z, const std::string& text) override;
    void DrawColoredTriangle(const TPoint3D& p0, const TPoint3D& p1, const TPoint3D& p2, TColor c) override;
    void DrawTriangleAtDepth(const TPoint& p1, const TPoint& p2, const TPoint& p3, int z) override;

protected:
    // The attached platform canvas as a reference; a canvas must be attached before any call.
    cb::gfx::TCanvas& C();
    // The four points DrawStoredQuad draws (scratch space of the solids).
    TPoint FStoredQuad[4];
    // Projects each corner with ProjectPoint3D into FStoredQuad, overwriting all four.
    void StoreQuad(const TPoint3D& a, const TPoint3D& b, const TPoint3D& c, const TPoint3D& d);
    // The fill of a solid: brush colour when solid, else background colour.
    TColor SolidFillColor();
    void DrawGradientPolygon(std::span<const TPoint> points, const TCustomPlotGradient& gradient);
    void TextWithEffects(int x, int y, const std::string& text);

private:
    void cone(bool vertical, int left, int top, int right, int bottom, int z0, int z1, bool darken, int percent);

    int FXCenter = 0, FYCenter = 0, FZCenter = 0;
    int FXOffset = 0, FYOffset = 0;
    double s1 = 0, s2 = 0, s3 = 0, c1 = 1, c2 = 1, c3 = 1;
    double c2s3 = 0, c2c3 = 1, xx = 1, yx = 0, xz = 0, yz = 0;
    bool FWas3D = false;
    // Owned off-screen bitmap, sized to the last buffered BeginDraw rectangle with negative sizes
    // clamped to zero.
    std::unique_ptr<cb::gfx::TBitmap> FBuffer;
    // The buffer let go while a drawing went to it: kept until EndDraw shows it.
    std::unique_ptr<cb::gfx::TBitmap> FDrawingBuffer;
    // Starts true, so ShowBufferIfValid refuses until a buffered paint has finished.
    bool FDirty = true;
    bool FMonochrome = false;
    bool FHasPerspective = false;
    bool FHasTilt = false;
    // 1, or -1 when the orthogonal angle exceeds 90 degrees.
    double FOrthoX = 1;
    // Tangent of the orthogonal angle after angles over 90 are mirrored, or 1 when its cosine is
    // below 0.01.
    double FOrthoY = 1;
    double FZoomPerspective = 0;
    // Reset to 1 by each BeginDraw before any options apply.
    double FZoom = 1;
    // Copied from the options only on a 3D paint.
    bool FZoomText = true;
    bool FBuffered = true;
    bool FIs3D = false;
};

}  // namespace cb::chart
