#pragma once
// The two metafile formats as recorders: an enhanced metafile (EMF, 32-bit
// records; styled and wide pens as extended pens, clipping to shapes as
// clip paths) and a plain Windows metafile with its placeable header (WMF,
// 16-bit records, texts in 8 bits, dashes drawn one by one, clipping to the
// rectangle around a shape). Finish() closes the picture and returns the file's bytes.
#include "chartexport/metafile/MetafileRecorder.h"

#include <cstdint>
#include <optional>
#include <string>

namespace cb::chartexport {

class TEmfWriter : public TMetafileRecorder {
public:
    TEmfWriter(int width, int height);
    std::string Finish();
    bool ClipsToShapes() const override { return true; }
    bool DrawsPenStyles() const override { return true; }

    void SetPen(const TMetaPen& pen) override;
    void SetBrush(const TMetaBrush& brush) override;
    void SetClip(const TMetaClip* clip) override;
    void Polygons(const std::vector<TMetaPolygon>& polygons, bool winding) override;
    void Polyline(const TMetaPolygon& points) override;
    void Text(const QPoint& origin, const QString& text, const TMetaFont& font, QRgb color,
              const std::vector<int>& advances) override;
    void Image(const QRect& target, const QImage& image) override;

private:
    void Record(std::uint32_t type, const std::string& body);
    void FillMode(bool winding);
    std::string FData;
    int FRecords = 0;
    int FWidth, FHeight;
    std::optional<TMetaPen> FPen;
    std::optional<TMetaBrush> FBrush;
    std::optional<TMetaFont> FFont;
    std::optional<QRgb> FTextColor;
    std::optional<bool> FWinding;
};

class TWmfWriter : public TMetafileRecorder {
public:
    TWmfWriter(int width, int height);
    std::string Finish();
    bool ClipsToShapes() const override { return false; }
    bool DrawsPenStyles() const override { return false; }

    void SetPen(const TMetaPen& pen) override;
    void SetBrush(const TMetaBrush& brush) override;
    void SetClip(const TMetaClip* clip) override;
    void Polygons(const std::vector<TMetaPolygon>& polygons, bool winding) override;
    void Polyline(const TMetaPolygon& points) override;
    void Text(const QPoint& origin, const QString& text, const TMetaFont& font, QRgb color,
              const std::vector<int>& advances) override;
    void Image(const QRect& target, const QImage& image) override;

private:
    // Slots of the object table: a new object takes the lowest free one.
    enum TKind {
        okPen,
        okBrush,
        okFont
    };
    void Record(std::uint16_t function, const std::string& params);
    void Replace(TKind kind, std::uint16_t function, const std::string& params);
    void Reselect();
    void FillMode(bool winding);
    std::string FData;
    std::uint32_t FMaxRecord = 0;
    int FSlots[3] = {-1, -1, -1};
    std::vector<bool> FUsed;
    std::optional<TMetaPen> FPen;
    std::optional<TMetaBrush> FBrush;
    std::optional<TMetaFont> FFont;
    std::optional<QRgb> FTextColor;
    std::optional<bool> FWinding;
    bool FClipped = false;
    int FWidth, FHeight;
};

}  // namespace cb::chartexport
