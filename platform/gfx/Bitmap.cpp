/*
 * Keeps a raster image in a QImage held through a pointer, together with a canvas made on first
 * use that paints onto that image. Each path that reads or writes the pixels directly (scan lines,
 * Image, copies, BMP output, resizing) first calls releasePainter, which ends the canvas's own
 * painter and flushes its pending drawing into the image. The size limits are checked in SetSize,
 * SetImage and, for BMP data, before Qt decodes anything. The pixel format picks one of two Qt
 * layouts, and changed() calls OnChange after every change to the picture itself.
 */
#include "platform/gfx/Bitmap.h"

#include "platform/rtl/Exception.h"
#include "platform/rtl/FileIO.h"
#include "platform/rtl/LittleEndian.h"

#include <QImage>
#include <QPainter>

#include <cstring>

namespace cb::gfx {

namespace {

QImage::Format qtFormat(TPixelFormat f) {
    // BGR888 stores blue, green and red bytes, and RGB32 stores 32-bit pixels; pfDevice is never
    // stored, because the constructor and SetPixelFormat both turn it into pf32bit.
    return f == pf24bit ? QImage::Format_BGR888 : QImage::Format_RGB32;
}

// Largest bitmap we make or read: 32768 pixels a side, 256 MB of pixels.
constexpr long long kMaxPixels = 64ll * 1024 * 1024;
// Both limits matter: 32768 x 32768 passes the side check but not the pixel count, while 32768 x
// 2048 is exactly kMaxPixels and is allowed.
constexpr int kMaxSide = 32768;

}  // namespace

TBitmap::TBitmap() : FImage(std::make_unique<QImage>()) {}

TBitmap::TBitmap(int width, int height, TPixelFormat format) : TBitmap() {
    // pfDevice is stored as pf32bit, the same mapping SetPixelFormat uses.
    FFormat = format == pfDevice ? pf32bit : format;
    SetSize(width, height);
}

TBitmap::~TBitmap() {
    // The canvas goes first, while the image it paints on still exists.
    FCanvas.reset();
}

int TBitmap::Width() const {
    return FImage->width();
}
int TBitmap::Height() const {
    return FImage->height();
}
void TBitmap::SetWidth(int w) {
    SetSize(w, Height());
}
void TBitmap::SetHeight(int h) {
    SetSize(Width(), h);
}

void TBitmap::releasePainter() const {
    if (FCanvas) FCanvas->ReleasePainter();
}

void TBitmap::SetSize(int w, int h) {
    // Negative sizes count as zero.
    w = std::max(0, w);
    h = std::max(0, h);
    // The product is taken in long long so that w * h cannot overflow an int before it is
    // compared.
    if (w > kMaxSide || h > kMaxSide || (long long)w * h > kMaxPixels)
        throw rtl::Exception("Bitmap of " + std::to_string(w) + " x " + std::to_string(h) + " pixels is too large");
    // The same size with an image already present changes nothing and sends no OnChange; a null
    // image asked for a nonzero size goes on and allocates.
    if (w == Width() && h == Height() && !FImage->isNull()) return;
    // The painter on the old image has to end before that image is replaced.
    releasePainter();
    if (w == 0 || h == 0) {
        *FImage = QImage();
        changed();
        return;
    }
    QImage img(w, h, qtFormat(FFormat));
    img.fill(Qt::white);
    if (!FImage->isNull()) {
        QPainter p(&img);
        // Source mode copies the old pixels as they are, alpha byte included, instead of blending
        // them; drawing at 0,0 keeps the top-left part, so shrinking crops the right and bottom.
        p.setCompositionMode(QPainter::CompositionMode_Source);
        p.drawImage(0, 0, *FImage);
    }
    *FImage = std::move(img);
    changed();
}

void TBitmap::SetPixelFormat(TPixelFormat f) {
    if (f == pfDevice) f = pf32bit;
    if (f == FFormat) return;
    releasePainter();
    FFormat = f;
    // A null image only records the format; the next SetSize builds the image in it.
    if (!FImage->isNull()) *FImage = FImage->convertToFormat(qtFormat(f));
    changed();
}

TCanvas& TBitmap::Canvas() {
    // The canvas gets the image as its device and starts its own painter only when it first draws.
    if (!FCanvas) FCanvas = std::make_unique<TCanvas>(static_cast<QPaintDevice*>(FImage.get()));
    return *FCanvas;
}

std::uint8_t* TBitmap::ScanLine(int row) {
    if (row < 0 || row >= Height()) throw rtl::Exception("Scan line index out of range (" + std::to_string(row) + ")");
    // The caller may write through the pointer, so the painter ends first: earlier canvas drawing
    // is then already in the image, and later canvas drawing begins a new painter.
    releasePainter();
    return FImage->scanLine(row);
}

const std::uint8_t* TBitmap::ScanLine(int row) const {
    if (row < 0 || row >= Height()) throw rtl::Exception("Scan line index out of range (" + std::to_string(row) + ")");
    releasePainter();
    return FImage->constScanLine(row);
}

// Includes the padding Qt keeps at the end of each row, so it can exceed width times bytes per
// pixel.
int TBitmap::BytesPerLine() const {
    return int(FImage->bytesPerLine());
}

TColor TBitmap::TransparentColor() const {
    // A fixed colour is returned even for an empty image.
    if (FTransparentMode == tmFixed) return FTransparentColor;
    if (FImage->isNull()) return clNone;
    releasePainter();
    // tmAuto takes the pixel at x 0 of the last row, the bottom-left corner, without its alpha.
    const QRgb v = FImage->pixel(0, Height() - 1);
    return RGB(qRed(v), qGreen(v), qBlue(v));
}

void TBitmap::SetTransparentColor(TColor c) {
    // Setting the same colour again in fixed mode sends no OnChange.
    if (FTransparentColor == c && FTransparentMode == tmFixed) return;
    FTransparentColor = c;
    FTransparentMode = tmFixed;
    changed();
}

void TBitmap::SetTransparentMode(TTransparentMode m) {
    if (FTransparentMode == m) return;
    FTransparentMode = m;
    changed();
}

void TBitmap::SetTransparent(bool on) {
    if (Transparent() == on) return;
    // The base class records the flag; OnChange fires only when it really changes.
    TGraphic::SetTransparent(on);
    changed();
}

void TBitmap::Assign(const TBitmap& source) {
    if (&source == this) return;
    releasePainter();
    // The source's painter ends too, so drawing done on its canvas is part of the copy.
    source.releasePainter();
    FFormat = source.FFormat;
    *FImage = source.FImage->copy();
    TGraphic::SetTransparent(source.Transparent());
    FTransparentColor = source.FTransparentColor;
    FTransparentMode = source.FTransparentMode;
    changed();
}

void TBitmap::Draw(TCanvas& canvas, const TRect& r) const {
    if (Empty()) return;
    // The canvas is this bitmap's own: the copy keeps DrawImage from reading pixels it is writing
    // at the same moment.
    if (&canvas == FCanvas.get()) {
        // Drawing a bitmap onto itself: from a copy of what the canvas has
        // drawn so far.
        const QImage* drawn = canvas.RasterImage();
        const QImage copy = (drawn ? *drawn : *FImage).copy();
        canvas.DrawImage(r, copy, Rect(0, 0, Width(), Height()));
        return;
    }
    releasePainter();
    // With transparency on, pixels of the key colour are left out; otherwise the image is drawn as
    // it is.
    if (Transparent())
        canvas.StretchDrawTransparent(r, *this, TransparentColor());
    else
        canvas.DrawImage(r, *FImage, Rect(0, 0, Width(), Height()));
}

const QImage& TBitmap::Image() const {
    releasePainter();
    return *FImage;
}

QImage& TBitmap::Image() {
    releasePainter();
    return *FImage;
}

void TBitmap::SetImage(const QImage& image) {
    releasePainter();
    // Only the pixel count is checked here, not each side against kMaxSide.
    if ((long long)image.width() * image.height() > kMaxPixels) throw rtl::Exception("Image is too large");
    *FImage = image.isNull() ? QImage() : image.convertToFormat(qtFormat(FFormat));
    changed();
}

// ---- BMP files ----------------------------------------------------------------

std::vector<std::uint8_t> TBitmap::SaveToBmpBytes() const {
    releasePainter();
    const int w = Width(), h = Height();
    // pfDevice is never stored, so anything other than pf24bit is written with 32 bits.
    const int bpp = FFormat == pf24bit ? 24 : 32;
    // BMP rows are padded to a multiple of four bytes: width 3 at 24 bits gives 9 bytes, padded to
    // 12.
    const int stride = ((w * bpp / 8) + 3) & ~3;
    // The size limits keep this within 32 bits: at most 64M pixels times 4 bytes is 256 MB.
    const std::uint32_t imageSize = std::uint32_t(stride) * std::uint32_t(h);
    std::vector<std::uint8_t> b;
    b.reserve(54 + imageSize);
    b.push_back('B');
    b.push_back('M');
    // File header: total size, a zero reserved field, and the pixel data offset 54, which is the
    // 14-byte file header plus the 40-byte info header.
    cb::rtl::AppendLE32(b, 54 + imageSize);
    cb::rtl::AppendLE32(b, 0);
    cb::rtl::AppendLE32(b, 54);
    // Info header: its size 40, width, height, one plane, and the bit count.
    cb::rtl::AppendLE32(b, 40);
    cb::rtl::AppendLE32(b, std::uint32_t(w));
    cb::rtl::AppendLE32(b, std::uint32_t(h));  // positive: bottom-up
    cb::rtl::AppendLE16(b, 1);
    cb::rtl::AppendLE16(b, unsigned(bpp));
    cb::rtl::AppendLE32(b, 0);  // BI_RGB
    cb::rtl::AppendLE32(b, imageSize);
    cb::rtl::AppendLE32(b, 3780);  // 96 dpi
    cb::rtl::AppendLE32(b, 3780);
    // No palette: zero colours used and zero colours important.
    cb::rtl::AppendLE32(b, 0);
    cb::rtl::AppendLE32(b, 0);
    // Only the pixel bytes of each Qt row are copied; Qt's own row padding is not, and the BMP
    // padding is added separately.
    const int rowBytes = w * bpp / 8;
    // A positive height in the header means the bottom row comes first.
    for (int y = h - 1; y >= 0; --y) {
        const std::uint8_t* row = FImage->constScanLine(y);
        const size_t at = b.size();
        b.insert(b.end(), row, row + rowBytes);
        if (bpp == 32)
            for (int x = 0; x < w; ++x) b[at + size_t(x) * 4 + 3] = 0;
        // Zeros up to the padded BMP stride.
        b.insert(b.end(), size_t(stride - rowBytes), 0);
    }
    return b;
}

void TBitmap::LoadFromBmpBytes(const std::uint8_t* data, std::size_t size) {
    // At least 26 bytes, so reading the header size at 14 and the height at 22 stays inside the
    // buffer.
    if (size < 26 || data[0] != 'B' || data[1] != 'M') throw rtl::EInOutError("Bitmap image is not valid");
    // Check the declared size before Qt allocates anything.
    auto rd32 = [&](size_t at) {
        return std::int32_t(std::uint32_t(data[at]) | (std::uint32_t(data[at + 1]) << 8) |
                            (std::uint32_t(data[at + 2]) << 16) | (std::uint32_t(data[at + 3]) << 24));
    };
    const std::int32_t headerSize = rd32(14);
    // Headers shorter than 40 bytes go unchecked here and load as pf24bit.
    int bitCount = 24;
    if (headerSize >= 40) {
        if (size < 14 + 40) throw rtl::EInOutError("Bitmap image is not valid");  // its header cut short
        // Bit count, a 16-bit little-endian value at offset 28.
        bitCount = data[28] | (data[29] << 8);
        const long long w = rd32(18);
        long long h = rd32(22);
        // A negative height marks a top-down file; only its magnitude is limited, and because it
        // is held in long long, negating the most negative value cannot overflow.
        if (h < 0) h = -h;
        if (w <= 0 || h <= 0 || w > kMaxSide || h > kMaxSide || w * h > kMaxPixels)
            throw rtl::EInOutError("Bitmap image is not valid");
    }
    QImage img;
    if (!img.loadFromData(data, int(size), "BMP") || img.isNull()) throw rtl::EInOutError("Bitmap image is not valid");
    releasePainter();
    // Only 32-bit files become pf32bit; every other depth, palette files included, becomes
    // pf24bit.
    FFormat = bitCount == 32 ? pf32bit : pf24bit;
    *FImage = img.convertToFormat(qtFormat(FFormat));
    changed();
}

void TBitmap::LoadFromFile(const std::string& fileName) {
    std::string data;
    if (!rtl::ReadFileBytes(fileName, data, 512u * 1024u * 1024u))
        throw rtl::EInOutError("Cannot open file \"" + fileName + "\"");
    try {
        LoadFromBmpBytes(reinterpret_cast<const std::uint8_t*>(data.data()), data.size());
    } catch (const rtl::EInOutError& e) {
        throw rtl::EInOutError(e.Message() + ": \"" + fileName + "\"");
    }
}

void TBitmap::SaveToFile(const std::string& fileName) const {
    const auto bytes = SaveToBmpBytes();
    rtl::WriteFileAtomic(fileName, std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size()));
}

}  // namespace cb::gfx
