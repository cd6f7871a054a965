/*
 * Turns a bitmap into the bytes of a BMP file at a chosen colour depth, returned in a memory
 * stream rewound to its start. BitmapToReducedStream either saves the bitmap unchanged or first
 * copies it into a bottom-up, blue-green-red pixel block. It then packs that block's rows for the
 * target depth (palette matching for 1 and 4 bits, bit packing for 15 and 16, the rows as they
 * stand for 24, colour reduction for 8) and bmpImage wraps them in headers. The integer value of a
 * format serves as its bit depth throughout.
 */
#include "extras/BmpImage.h"
#include "platform/rtl/LittleEndian.h"

#include <QImage>

#include <algorithm>

namespace cb::extras {

using namespace cb::gfx;

// ---- BMP file images -------------------------------------------------------

int BytesPerScanLine(int pixels, int bitsPerPixel, int alignment) {
    // Rounds the bit count up to a multiple of alignment bits before turning it into bytes; an
    // alignment below 1 counts as 1. For 5 pixels at 24 bits aligned to 32: 120 + 31 = 151, less
    // 151 % 32 = 23, gives 128 bits, so 16 bytes.
    alignment = std::max(alignment, 1);
    const long long bits = (long long)pixels * bitsPerPixel + alignment - 1;
    return int((bits - bits % alignment) / 8);
}

TPixelBlock24 BitmapToBlock24(const TBitmap& bitmap) {
    TPixelBlock24 b;
    b.Width = bitmap.Width();
    b.Height = bitmap.Height();
    b.Bits.assign(std::size_t(b.Stride()) * b.Height, 0);
    // Converting to RGB32 lets every pixel be read as one QRgb, whatever the source format.
    const QImage img = bitmap.Image().convertToFormat(QImage::Format_RGB32);
    for (int y = 0; y < b.Height; ++y) {
        const QRgb* src = reinterpret_cast<const QRgb*>(img.constScanLine(y));
        // Image row y goes to block row Height-1-y, so the block holds its rows bottom-up as a BMP
        // stores them, with each pixel's bytes in blue, green, red order.
        std::uint8_t* dst = b.Row(b.Height - 1 - y);
        for (int x = 0; x < b.Width; ++x) {
            dst[3 * x] = std::uint8_t(qBlue(src[x]));
            dst[3 * x + 1] = std::uint8_t(qGreen(src[x]));
            dst[3 * x + 2] = std::uint8_t(qRed(src[x]));
        }
    }
    return b;
}

namespace {

// File header, info header, colour table (or the three channel masks of a
// 16-bit image) and rows.
std::vector<std::uint8_t> bmpImage(int width, int height, int bits, const std::vector<TRGBQuad>& table,
                                   const std::vector<std::uint8_t>& rows, int important,
                                   const std::vector<std::uint32_t>& masks = {}) {
    // 14 bytes of file header, 40 of info header, then 4 bytes for each palette entry and each
    // mask; a 4-bit image with 16 entries gives 118, which is also where the rows start.
    const std::uint32_t headerSize = 14 + 40 + 4 * std::uint32_t(table.size() + masks.size());
    std::vector<std::uint8_t> v;
    v.reserve(headerSize + rows.size());
    v.push_back('B');
    v.push_back('M');
    // File size, two reserved words of zero, then the offset of the pixel rows.
    cb::rtl::AppendLE32(v, headerSize + std::uint32_t(rows.size()));
    cb::rtl::AppendLE32(v, 0);
    cb::rtl::AppendLE32(v, headerSize);
    cb::rtl::AppendLE32(v, 40);
    cb::rtl::AppendLE32(v, std::uint32_t(width));
    cb::rtl::AppendLE32(v, std::uint32_t(height));
    cb::rtl::AppendLE16(v, 1);
    cb::rtl::AppendLE16(v, unsigned(bits));
    cb::rtl::AppendLE32(v, masks.empty() ? 0 : 3);  // BI_RGB or BI_BITFIELDS
    cb::rtl::AppendLE32(v, std::uint32_t(rows.size()));
    cb::rtl::AppendLE32(v, 3780);  // 96 dpi in pixels per metre
    cb::rtl::AppendLE32(v, 3780);
    // The colour count is the table's length, so images written without a table report 0.
    cb::rtl::AppendLE32(v, std::uint32_t(table.size()));
    cb::rtl::AppendLE32(v, std::uint32_t(important));
    // Masks come before any table; the 16-bit call passes masks and no table.
    for (std::uint32_t m : masks) cb::rtl::AppendLE32(v, m);
    for (const TRGBQuad& q : table) {
        v.push_back(q.Blue);
        v.push_back(q.Green);
        v.push_back(q.Red);
        v.push_back(q.Reserved);
    }
    v.insert(v.end(), rows.begin(), rows.end());
    return v;
}

// The standard palettes of 1- and 4-bit images.
std::vector<TRGBQuad> standardPalette(int bits) {
    // Any depth other than 1 gets the 16-entry table.
    if (bits == 1) return {{0, 0, 0, 0}, {255, 255, 255, 0}};
    const std::uint8_t vga[16][3] = {{0, 0, 0},       {128, 0, 0},   {0, 128, 0},   {128, 128, 0},
                                     {0, 0, 128},     {128, 0, 128}, {0, 128, 128}, {128, 128, 128},
                                     {192, 192, 192}, {255, 0, 0},   {0, 255, 0},   {255, 255, 0},
                                     {0, 0, 255},     {255, 0, 255}, {0, 255, 255}, {255, 255, 255}};
    std::vector<TRGBQuad> t;
    for (const auto& c : vga) t.push_back({c[2], c[1], c[0], 0});
    return t;
}

std::vector<std::uint8_t> packedRows(const TPixelBlock24& b, int bits, const std::vector<TRGBQuad>& table) {
    const int stride = BytesPerScanLine(b.Width, bits, 32);
    // Rows start zeroed because indices are ORed into place; each row is padded to a multiple of 4
    // bytes.
    std::vector<std::uint8_t> rows(std::size_t(stride) * b.Height, 0);
    for (int y = 0; y < b.Height; ++y) {
        const std::uint8_t* p = b.Row(y);
        std::uint8_t* out = rows.data() + std::size_t(y) * stride;
        for (int x = 0; x < b.Width; ++x, p += 3) {
            // Finds the nearest table entry by squared distance in red, green and blue. On a tie
            // the earlier index is kept, because only a strictly smaller distance replaces it. The
            // largest distance, 3 × 255², fits a long.
            int best = 0;
            long bestDist = -1;
            for (int k = 0; k < int(table.size()); ++k) {
                const long dr = long(p[2]) - table[k].Red, dg = long(p[1]) - table[k].Green,
                           db = long(p[0]) - table[k].Blue;
                const long d = dr * dr + dg * dg + db * db;
                if (bestDist < 0 || d < bestDist) {
                    bestDist = d;
                    best = k;
                }
            }
            // 1-bit pixels fill each byte from its high bit down (x = 3 lands in bit 4 of byte 0);
            // 4-bit pixels put even x in the high nibble and odd x in the low one.
            if (bits == 1)
                out[x / 8] |= std::uint8_t(best << (7 - x % 8));
            else
                out[x / 2] |= std::uint8_t(x % 2 ? best : best << 4);
        }
    }
    return rows;
}

// 16 bits a pixel: five bits a channel, or five, six and five.
std::vector<std::uint8_t> rows16(const TPixelBlock24& b, bool sixGreen) {
    const int stride = BytesPerScanLine(b.Width, 16, 32);
    std::vector<std::uint8_t> rows(std::size_t(stride) * b.Height, 0);
    for (int y = 0; y < b.Height; ++y) {
        const std::uint8_t* p = b.Row(y);
        std::uint8_t* out = rows.data() + std::size_t(stride) * y;
        for (int x = 0; x < b.Width; ++x, p += 3) {
            // Each channel keeps its top bits: white gives 0x7FFF as 5-5-5 and 0xFFFF as 5-6-5,
            // written low byte first.
            const unsigned v = sixGreen ? ((p[2] >> 3) << 11) | ((p[1] >> 2) << 5) | (p[0] >> 3)
                                        : ((p[2] >> 3) << 10) | ((p[1] >> 3) << 5) | (p[0] >> 3);
            out[2 * x] = std::uint8_t(v);
            out[2 * x + 1] = std::uint8_t(v >> 8);
        }
    }
    return rows;
}

std::unique_ptr<cb::rtl::TMemoryStream> toStream(const std::vector<std::uint8_t>& bytes) {
    auto s = std::make_unique<cb::rtl::TMemoryStream>();
    if (!bytes.empty()) s->WriteBuffer(bytes.data(), bytes.size());
    // Rewound so the caller reads the BMP from its first byte; an empty vector writes nothing.
    s->SetPosition(0);
    return s;
}

}  // namespace

std::unique_ptr<cb::rtl::TMemoryStream> BitmapToReducedStream(const TBitmap& bitmap, TKitPixelFormat format,
                                                              TColorReduction method) {
    // An empty bitmap throws before any conversion.
    if (bitmap.Width() <= 0 || bitmap.Height() <= 0) throw EInvalidGraphic("Bitmap image is not valid");
    // Any pixel format other than 24 bits counts as 32. A request for that same depth is saved
    // unchanged unless grayscale is asked for.
    const int have = bitmap.PixelFormat() == pf24bit ? 24 : 32;
    if (int(format) == have && method != rdGrayscale) return toStream(bitmap.SaveToBmpBytes());
    // 32 bits, and any value that names no format, are not written.
    if (format != kpf1bit && format != kpf4bit && format != kpf8bit && format != kpf15bit && format != kpf16bit &&
        format != kpf24bit)
        NotImplementedStop();
    const TPixelBlock24 block = BitmapToBlock24(bitmap);
    // 15-bit output is written as 16 bits a pixel with no masks, which BMP readers take as five
    // bits a channel; 16-bit adds the three masks that mark the 5-6-5 layout.
    if (format == kpf15bit) return toStream(bmpImage(block.Width, block.Height, 16, {}, rows16(block, false), 0));
    if (format == kpf16bit)
        return toStream(bmpImage(block.Width, block.Height, 16, {}, rows16(block, true), 0, {0xF800, 0x07E0, 0x001F}));
    if (format == kpf24bit) return toStream(bmpImage(block.Width, block.Height, 24, {}, block.Bits, 0));
    // Only 1 and 4 bits reach here, each matched against its fixed palette.
    if (format != kpf8bit) {
        const auto table = standardPalette(int(format));
        return toStream(
            bmpImage(block.Width, block.Height, int(format), table, packedRows(block, int(format), table), 0));
    }
    // 8 bits is the only depth that uses method: ReduceColors supplies the table, the indices
    // already laid out as rows, and the count of important colours.
    const TReducedImage r = ReduceColors(block, method);
    return toStream(bmpImage(r.Width, r.Height, 8, std::vector<TRGBQuad>(r.Table.begin(), r.Table.end()), r.Indices,
                             r.ImportantColors));
}

}  // namespace cb::extras
