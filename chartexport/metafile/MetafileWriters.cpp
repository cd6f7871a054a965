/*
 * Turns the recorder's primitives into EMF and WMF byte streams. Each writer appends records to
 * FData as it is called, and caches the last pen, brush, font, text colour and fill mode so that
 * an unchanged setting writes nothing. Finish then puts the header in front, because the sizes and
 * counts it holds are only known at the end, and it must be the last call. EMF keeps pen, brush
 * and font in fixed handle slots, deleting and recreating each in place. WMF takes the lowest free
 * slot of the reader's object table and tracks it in FUsed and FSlots; it clips through a saved
 * device context that it restores before the next clip.
 */
#include "chartexport/metafile/MetafileWriters.h"

#include "platform/rtl/LittleEndian.h"

#include <algorithm>
#include <climits>

namespace cb::chartexport {

namespace {

using cb::rtl::AppendLE16;
using cb::rtl::AppendLE32;

// 0x00BBGGRR
std::uint32_t ColorRef(QRgb c) {
    // Red goes in the low byte and blue in the third, so qRgb(0x12, 0x34, 0x56) gives 0x00563412;
    // alpha is dropped.
    return std::uint32_t(qRed(c)) | (std::uint32_t(qGreen(c)) << 8) | (std::uint32_t(qBlue(c)) << 16);
}
// Pads to a 4-byte boundary, as EMF string and record lengths need.
void Pad4(std::string& s) {
    while (s.size() % 4) s += '\0';
}
// A WMF coordinate.
int C16(int v) {
    // WMF coordinates are signed 16-bit words, so larger values are pinned to the edge rather than
    // wrapped.
    return std::clamp(v, -32768, 32767);
}

// A bottom-up 24-bit device-independent bitmap: header and rows.
std::string Dib(const QImage& image, std::string& bits) {
    // Each scanline is read as 32-bit QRgb pixels, so the image must already be in a 32-bit
    // format.
    const int w = image.width(), h = image.height();
    // Rows are 3 bytes per pixel, rounded up to 4 bytes: a width of 5 gives 15 bytes, stored as
    // 16.
    const int stride = (w * 3 + 3) & ~3;
    bits.assign(size_t(stride) * size_t(h), '\0');
    for (int y = 0; y < h; ++y) {
        // Output row 0 is the image's last scanline, which makes the bitmap bottom-up, as a
        // positive height in the header declares.
        const QRgb* row = reinterpret_cast<const QRgb*>(image.constScanLine(h - 1 - y));
        char* out = bits.data() + size_t(stride) * size_t(y);
        for (int x = 0; x < w; ++x) {
            out[3 * x] = char(qBlue(row[x]));
            out[3 * x + 1] = char(qGreen(row[x]));
            out[3 * x + 2] = char(qRed(row[x]));
        }
    }
    std::string head;
    AppendLE32(head, 40);
    AppendLE32(head, w);
    AppendLE32(head, h);
    AppendLE16(head, 1);
    AppendLE16(head, 24);
    AppendLE32(head, 0);
    AppendLE32(head, int(bits.size()));
    // Pixels per metre: 96 dpi divided by 0.0254 m is about 3780.
    AppendLE32(head, 3780);
    AppendLE32(head, 3780);
    AppendLE32(head, 0);
    AppendLE32(head, 0);
    return head;
}

// Builds the inclusive bounding rectangle of every point. With no points it stays at INT_MAX,
// INT_MAX, INT_MIN, INT_MIN.
std::string Bounds(const std::vector<TMetaPolygon>& polys) {
    int l = INT_MAX, t = INT_MAX, r = INT_MIN, b = INT_MIN;
    for (const auto& p : polys)
        for (const QPoint& q : p) {
            l = std::min(l, q.x());
            t = std::min(t, q.y());
            r = std::max(r, q.x());
            b = std::max(b, q.y());
        }
    std::string s;
    for (int v : {l, t, r, b}) AppendLE32(s, v);
    return s;
}

std::string Rect32(const QRect& r) {
    std::string s;
    // QRect's right() and bottom() are inclusive, so 1 is added to each: QRect(10, 20, 30, 40) is
    // written as 10, 20, 40, 60.
    for (int v : {r.left(), r.top(), r.right() + 1, r.bottom() + 1}) AppendLE32(s, v);
    return s;
}

}  // namespace

// --- EMF -----------------------------------------------------------------

namespace {
enum : std::uint32_t {
    EMR_HEADER = 1,
    EMR_POLYLINE = 4,
    EMR_POLYPOLYGON = 8,
    EMR_EOF = 14,
    EMR_INTERSECTCLIPRECT = 30,
    EMR_SETBKMODE = 18,
    EMR_SETPOLYFILLMODE = 19,
    EMR_SETTEXTALIGN = 22,
    EMR_SETTEXTCOLOR = 24,
    EMR_SELECTOBJECT = 37,
    EMR_CREATEPEN = 38,
    EMR_CREATEBRUSHINDIRECT = 39,
    EMR_DELETEOBJECT = 40,
    EMR_BEGINPATH = 59,
    EMR_ENDPATH = 60,
    EMR_SELECTCLIPPATH = 67,
    EMR_EXTSELECTCLIPRGN = 75,
    EMR_STRETCHDIBITS = 81,
    EMR_EXTCREATEFONTINDIRECTW = 82,
    EMR_EXTTEXTOUTW = 84,
    EMR_EXTCREATEPEN = 95,
};
// Stock objects, which the writers select so that their own objects can be deleted while not in
// use.
constexpr std::uint32_t kNullBrush = 0x80000005, kNullPen = 0x80000008, kSystemFont = 0x8000000D;
// Fixed handle slots, one per kind of object; slot 0 is the handle table's own entry, which is why
// Finish declares four handles.
constexpr int kPen = 1, kBrush = 2, kFont = 3;
}  // namespace

// Transparent text background and baseline alignment are set once here, and every later text
// record relies on them.
TEmfWriter::TEmfWriter(int width, int height) : FWidth(width), FHeight(height) {
    Record(EMR_SETBKMODE, std::string("\x01\0\0\0", 4));  // transparent
    std::string align;
    AppendLE32(align, 24);  // on the baseline
    Record(EMR_SETTEXTALIGN, align);
}

void TEmfWriter::Record(std::uint32_t type, const std::string& body) {
    AppendLE32(FData, type);
    // The size counts the 8-byte type and size header as well as the body.
    AppendLE32(FData, std::uint32_t(8 + body.size()));
    FData += body;
    ++FRecords;
}

void TEmfWriter::SetPen(const TMetaPen& pen) {
    if (FPen == pen) return;
    FPen = pen;
    std::string s;
    // The stock null pen is selected before slot 1 is deleted, so that the pen being deleted is
    // never the selected one.
    AppendLE32(s, int(kNullPen));
    Record(EMR_SELECTOBJECT, s);
    s.clear();
    AppendLE32(s, kPen);
    Record(EMR_DELETEOBJECT, s);
    s.clear();
    AppendLE32(s, kPen);
    if (pen.Style == mpsSolid || pen.Style == mpsNone) {
        // A mpsNone pen is written with style 5; a solid pen is written with style 0.
        AppendLE32(s, pen.Style == mpsNone ? 5 : 0);
        AppendLE32(s, pen.Width);
        AppendLE32(s, 0);
        AppendLE32(s, ColorRef(pen.Color));
        Record(EMR_CREATEPEN, s);
    } else {
        // A dashed pen: one pixel wide a cosmetic pen, wider a geometric one
        // with flat ends, so that the dashes stay apart.
        for (int v : {0, 0, 0, 0}) AppendLE32(s, v);  // no pattern bitmap
        // Because the enum's order runs from mpsDash as 1 to mpsDashDotDot as 4, it supplies the
        // style number directly. A 3-pixel dotted pen gives 0x10000 | 0x200 | 2 = 0x10202.
        AppendLE32(s, (pen.Width > 1 ? 0x10000 | 0x200 : 0) | int(pen.Style));
        AppendLE32(s, pen.Width);
        AppendLE32(s, 0);  // solid
        AppendLE32(s, ColorRef(pen.Color));
        AppendLE32(s, 0);
        AppendLE32(s, 0);  // no dash lengths of its own
        Record(EMR_EXTCREATEPEN, s);
    }
    s.clear();
    AppendLE32(s, kPen);
    Record(EMR_SELECTOBJECT, s);
}

void TEmfWriter::SetBrush(const TMetaBrush& brush) {
    if (FBrush == brush) return;
    FBrush = brush;
    std::string s;
    AppendLE32(s, int(kNullBrush));
    Record(EMR_SELECTOBJECT, s);
    // A null brush stops here and leaves the stock null brush selected, so fills draw only the
    // outline.
    if (brush.Null) return;
    s.clear();
    AppendLE32(s, kBrush);
    Record(EMR_DELETEOBJECT, s);
    s.clear();
    AppendLE32(s, kBrush);
    AppendLE32(s, 0);  // solid
    AppendLE32(s, ColorRef(brush.Color));
    AppendLE32(s, 0);
    Record(EMR_CREATEBRUSHINDIRECT, s);
    s.clear();
    AppendLE32(s, kBrush);
    Record(EMR_SELECTOBJECT, s);
}

void TEmfWriter::SetClip(const TMetaClip* clip) {
    // No clip first: a region copied in ends any clip.
    std::string s;
    // Region size 0 with mode 5 (copy) replaces the clip with none.
    AppendLE32(s, 0);
    AppendLE32(s, 5);
    Record(EMR_EXTSELECTCLIPRGN, s);
    if (!clip) return;
    if (clip->IsRectangle) {
        Record(EMR_INTERSECTCLIPRECT, Rect32(clip->Bounds));
        return;
    }
    // Inside the path bracket the polygons become the path instead of being drawn. Polygons also
    // sets the fill mode to winding, and the clip path is then built with that mode.
    Record(EMR_BEGINPATH, {});
    Polygons(clip->Polygons, true);
    Record(EMR_ENDPATH, {});
    s.clear();
    AppendLE32(s, 5);  // the path becomes the clip
    Record(EMR_SELECTCLIPPATH, s);
}

// FWinding caches the last mode written, so repeated fills with the same rule write no extra
// record.
void TEmfWriter::FillMode(bool winding) {
    if (FWinding == winding) return;
    FWinding = winding;
    std::string s;
    AppendLE32(s, winding ? 2 : 1);
    Record(EMR_SETPOLYFILLMODE, s);
}

void TEmfWriter::Polygons(const std::vector<TMetaPolygon>& polys, bool winding) {
    FillMode(winding);
    // Layout: bounds, polygon count, total point count, every polygon's count, then all points as
    // 32-bit x and y pairs.
    std::string s = Bounds(polys);
    std::uint32_t total = 0;
    for (const auto& p : polys) total += std::uint32_t(p.size());
    AppendLE32(s, int(polys.size()));
    AppendLE32(s, total);
    for (const auto& p : polys) AppendLE32(s, int(p.size()));
    for (const auto& p : polys)
        for (const QPoint& q : p) {
            AppendLE32(s, q.x());
            AppendLE32(s, q.y());
        }
    Record(EMR_POLYPOLYGON, s);
}

void TEmfWriter::Polyline(const TMetaPolygon& points) {
    // A pen set to mpsNone would draw nothing, so no line record is written for it.
    if (FPen && FPen->Style == mpsNone) return;
    std::string s = Bounds({points});
    AppendLE32(s, int(points.size()));
    for (const QPoint& q : points) {
        AppendLE32(s, q.x());
        AppendLE32(s, q.y());
    }
    Record(EMR_POLYLINE, s);
}

void TEmfWriter::Text(const QPoint& o, const QString& text, const TMetaFont& font, QRgb color,
                      const std::vector<int>& advances) {
    if (FTextColor != color) {
        FTextColor = color;
        std::string s;
        AppendLE32(s, ColorRef(color));
        Record(EMR_SETTEXTCOLOR, s);
    }
    if (FFont != font) {
        // Before deleting slot 3, the stock system font is selected so that the font being deleted
        // is not the selected one.
        FFont = font;
        std::string s;
        AppendLE32(s, int(kSystemFont));
        Record(EMR_SELECTOBJECT, s);
        s.clear();
        AppendLE32(s, kFont);
        Record(EMR_DELETEOBJECT, s);
        s.clear();
        AppendLE32(s, kFont);
        // A negative height asks for that character height, not the cell height.
        AppendLE32(s, -font.Height);
        AppendLE32(s, 0);
        AppendLE32(s, 0);
        AppendLE32(s, 0);
        AppendLE32(s, font.Bold ? 700 : 400);
        s += char(font.Italic);
        s += char(font.Underline);
        s += char(font.StrikeOut);
        s += char(1);  // default character set
        s += std::string(4, '\0');
        // The face name takes at most 31 UTF-16 units, so at least one of the 32 slots stays 0 and
        // ends the name.
        const std::u16string face = font.Family.left(31).toStdU16String();
        for (int i = 0; i < 32; ++i) AppendLE16(s, i < int(face.size()) ? face[size_t(i)] : 0);
        Record(EMR_EXTCREATEFONTINDIRECTW, s);
        s.clear();
        AppendLE32(s, kFont);
        Record(EMR_SELECTOBJECT, s);
    }
    const std::u16string units = text.toStdU16String();
    int width = 0;
    for (int a : advances) width += a;
    std::string s;
    // The bounds are estimated from the font: height 12 at origin (10, 50) with advances summing
    // to 30 gives 10, 38, 40, 54.
    for (int v : {o.x(), o.y() - font.Height, o.x() + width, o.y() + font.Height / 3}) AppendLE32(s, v);
    AppendLE32(s, 1);  // compatible graphics mode
    AppendLE32(s, 0);
    AppendLE32(s, 0);
    AppendLE32(s, o.x());
    AppendLE32(s, o.y());
    AppendLE32(s, int(units.size()));
    // Offsets count from the start of the record. The 68 bytes are 28 bytes of record fields and
    // 40 bytes of text fields that come before the characters.
    const int offString = 8 + 68;  // record header and the fixed part
    std::string chars;
    for (char16_t c : units) AppendLE16(chars, c);
    Pad4(chars);
    AppendLE32(s, offString);
    AppendLE32(s, 0);  // options
    for (int v : {0, 0, -1, -1}) AppendLE32(s, v);
    // The advances follow the padded characters: "abc" takes 6 bytes padded to 8, so the advances
    // start at offset 84.
    AppendLE32(s, offString + int(chars.size()));
    s += chars;
    for (int a : advances) AppendLE32(s, a);
    Record(EMR_EXTTEXTOUTW, s);
}

void TEmfWriter::Image(const QRect& t, const QImage& image) {
    std::string bits;
    const std::string head = Dib(image, bits);
    std::string s;
    s += Rect32(t);
    for (int v : {t.x(), t.y(), 0, 0, image.width(), image.height()}) AppendLE32(s, v);
    // The record header plus 72 bytes of fixed fields put the bitmap header at offset 80 and the
    // pixel rows at 120.
    const int fixed = 8 + 72;
    for (int v : {fixed, int(head.size()), fixed + int(head.size()), int(bits.size()), 0}) AppendLE32(s, v);
    AppendLE32(s, 0x00CC0020);  // copy
    AppendLE32(s, t.width());
    AppendLE32(s, t.height());
    Record(EMR_STRETCHDIBITS, s + head + bits);
}

std::string TEmfWriter::Finish() {
    std::string eof;
    AppendLE32(eof, 0);
    // The EOF body has no palette, and its last field repeats the record's own length of 20 bytes.
    AppendLE32(eof, 16);
    AppendLE32(eof, 20);
    Record(EMR_EOF, eof);
    std::string h;
    for (int v : {0, 0, FWidth - 1, FHeight - 1}) AppendLE32(h, v);
    // The frame in hundredths of a millimetre at 96 dpi.
    for (int v : {0, 0, (FWidth - 1) * 2540 / 96, (FHeight - 1) * 2540 / 96}) AppendLE32(h, v);
    AppendLE32(h, 0x464D4520);
    AppendLE32(h, 0x00010000);
    // The size and record count both include the 108-byte header record that is only now put in
    // front.
    AppendLE32(h, std::uint32_t(FData.size() + 108));
    AppendLE32(h, FRecords + 1);
    AppendLE16(h, 4);  // handles: the table's own entry, pen, brush, font
    AppendLE16(h, 0);
    AppendLE32(h, 0);
    AppendLE32(h, 0);
    AppendLE32(h, 0);
    // A reference device of 96 dpi.
    for (int v : {9600, 9600, 2540, 2540, 0, 0, 0, 2540000, 2540000}) AppendLE32(h, v);
    std::string head;
    AppendLE32(head, EMR_HEADER);
    AppendLE32(head, 108);
    return head + h + FData;
}

// --- WMF -----------------------------------------------------------------

namespace {
enum : std::uint16_t {
    META_SETBKMODE = 0x0102,
    META_SETPOLYFILLMODE = 0x0106,
    META_SETTEXTALIGN = 0x012E,
    META_SETTEXTCOLOR = 0x0209,
    META_SETWINDOWORG = 0x020B,
    META_SETWINDOWEXT = 0x020C,
    META_SAVEDC = 0x001E,
    META_RESTOREDC = 0x0127,
    META_INTERSECTCLIPRECT = 0x0416,
    META_SELECTOBJECT = 0x012D,
    META_DELETEOBJECT = 0x01F0,
    META_CREATEPENINDIRECT = 0x02FA,
    META_CREATEBRUSHINDIRECT = 0x02FC,
    META_CREATEFONTINDIRECT = 0x02FB,
    META_POLYLINE = 0x0325,
    META_POLYPOLYGON = 0x0538,
    META_EXTTEXTOUT = 0x0A32,
    META_STRETCHDIB = 0x0F43,
};
std::string Words(std::initializer_list<int> values) {
    std::string s;
    for (int v : values) AppendLE16(s, v);
    return s;
}
}  // namespace

TWmfWriter::TWmfWriter(int width, int height) : FWidth(width), FHeight(height) {
    Record(META_SETWINDOWORG, Words({0, 0}));
    // Extent words go height first and match the placeable bounds, so one logical unit is one
    // pixel.
    Record(META_SETWINDOWEXT, Words({C16(height), C16(width)}));
    Record(META_SETBKMODE, Words({1}));
    Record(META_SETTEXTALIGN, Words({24}));
}

void TWmfWriter::Record(std::uint16_t function, const std::string& params) {
    // The size in 16-bit words is 3 header words plus the parameters, so params must have an even
    // byte length; the text record pads for this. FMaxRecord keeps the largest size for the
    // header.
    const std::uint32_t words = std::uint32_t(3 + params.size() / 2);
    AppendLE32(FData, words);
    AppendLE16(FData, function);
    FData += params;
    FMaxRecord = std::max(FMaxRecord, words);
}

// The new object is created and selected before the old one of the same kind is deleted, so the
// two never share a slot.
void TWmfWriter::Replace(TKind kind, std::uint16_t function, const std::string& params) {
    Record(function, params);
    // The new object goes in the lowest free slot, which is where a reader puts the next created
    // object. Example: with the pen in 0 and the brush in 1, a new pen takes 2 and frees 0, and
    // the next font takes 0.
    const auto free = std::find(FUsed.begin(), FUsed.end(), false);
    const int slot = int(free - FUsed.begin());
    if (free == FUsed.end())
        FUsed.push_back(true);
    else
        *free = true;
    Record(META_SELECTOBJECT, Words({slot}));
    // A negative FSlots entry means no object of that kind exists yet.
    if (FSlots[kind] >= 0) {
        Record(META_DELETEOBJECT, Words({FSlots[kind]}));
        FUsed[size_t(FSlots[kind])] = false;
    }
    FSlots[kind] = slot;
}

// After a restore, the device context holds the objects selected at the matching save, and some of
// those may have been deleted since. Selecting every current slot again brings back the present
// pen, brush and font.
void TWmfWriter::Reselect() {
    for (int slot : FSlots)
        if (slot >= 0) Record(META_SELECTOBJECT, Words({slot}));
}

void TWmfWriter::SetPen(const TMetaPen& pen) {
    if (FPen == pen) return;
    FPen = pen;
    const std::uint32_t c = ColorRef(pen.Color);
    // The style numbers are the metafile's own (solid 0 ... none 5).
    Replace(okPen, META_CREATEPENINDIRECT, Words({int(pen.Style), C16(pen.Width), 0, int(c & 0xFFFF), int(c >> 16)}));
}

void TWmfWriter::SetBrush(const TMetaBrush& brush) {
    if (FBrush == brush) return;
    FBrush = brush;
    const std::uint32_t c = ColorRef(brush.Color);
    // Brush style 1 is the null brush, and 0 is solid; the last word is the hatch, which is unused
    // here.
    Replace(okBrush, META_CREATEBRUSHINDIRECT, Words({brush.Null ? 1 : 0, int(c & 0xFFFF), int(c >> 16), 0}));
}

void TWmfWriter::SetClip(const TMetaClip* clip) {
    if (FClipped) {
        // Popping the saved context undoes the earlier intersection, because WMF can only shrink a
        // clip.
        Record(META_RESTOREDC, Words({-1}));
        Reselect();
        FClipped = false;
    }
    if (!clip) return;
    // The format clips to rectangles: a shape clips to the rectangle around
    // it (the engine cuts fills to the shape).
    const QRect& r = clip->Bounds;
    Record(META_SAVEDC, {});
    // Parameters go in reverse order with exclusive right and bottom edges: Bounds (10, 20, 30,
    // 40) gives 60, 40, 20, 10.
    Record(META_INTERSECTCLIPRECT, Words({C16(r.bottom() + 1), C16(r.right() + 1), C16(r.top()), C16(r.left())}));
    FClipped = true;
}

void TWmfWriter::FillMode(bool winding) {
    if (FWinding == winding) return;
    FWinding = winding;
    Record(META_SETPOLYFILLMODE, Words({winding ? 2 : 1}));
}

void TWmfWriter::Polygons(const std::vector<TMetaPolygon>& polys, bool winding) {
    FillMode(winding);
    std::string s;
    AppendLE16(s, int(polys.size()));
    // Each polygon is cut to 32767 points, the largest count a signed 16-bit word holds, and the
    // count and the points written agree.
    for (const auto& p : polys) AppendLE16(s, int(std::min<size_t>(p.size(), 32767)));
    for (const auto& p : polys)
        for (size_t i = 0; i < std::min<size_t>(p.size(), 32767); ++i) {
            AppendLE16(s, C16(p[i].x()));
            AppendLE16(s, C16(p[i].y()));
        }
    Record(META_POLYPOLYGON, s);
}

void TWmfWriter::Polyline(const TMetaPolygon& points) {
    if (FPen && FPen->Style == mpsNone) return;
    std::string s;
    const size_t n = std::min<size_t>(points.size(), 32767);
    AppendLE16(s, int(n));
    for (size_t i = 0; i < n; ++i) {
        AppendLE16(s, C16(points[i].x()));
        AppendLE16(s, C16(points[i].y()));
    }
    Record(META_POLYLINE, s);
}

void TWmfWriter::Text(const QPoint& o, const QString& text, const TMetaFont& font, QRgb color,
                      const std::vector<int>& advances) {
    if (FTextColor != color) {
        FTextColor = color;
        const std::uint32_t c = ColorRef(color);
        Record(META_SETTEXTCOLOR, Words({int(c & 0xFFFF), int(c >> 16)}));
    }
    if (FFont != font) {
        FFont = font;
        std::string s = Words({-C16(font.Height), 0, 0, 0, font.Bold ? 700 : 400});
        s += char(font.Italic);
        s += char(font.Underline);
        s += char(font.StrikeOut);
        s += char(0);  // ANSI
        s += std::string(4, '\0');
        const QByteArray face = font.Family.left(31).toLatin1();
        std::string name(32, '\0');
        std::copy(face.begin(), face.end(), name.begin());
        Replace(okFont, META_CREATEFONTINDIRECT, s + name);
    }
    // Texts are 8-bit here: characters beyond Latin-1 become '?', and a
    // pair of surrogates one '?'.
    std::string chars;
    std::vector<int> dx;
    // One advance per UTF-16 unit is indexed, so advances must be at least as long as text. The
    // loop stops at 32000 characters to keep the record size within bounds.
    for (int i = 0; i < text.size() && chars.size() < 32000; ++i) {
        const char16_t c = text[i].unicode();
        // A low surrogate adds its advance to the '?' of its high surrogate: "a", a surrogate pair
        // and "b" with advances 7, 12, 0, 7 become "a?b" with 7, 12, 7.
        if (QChar::isLowSurrogate(c)) {
            if (!dx.empty()) dx.back() += advances[size_t(i)];
            continue;
        }
        chars += c < 256 ? char(c) : '?';
        dx.push_back(advances[size_t(i)]);
    }
    // Parameters: y before x, the character count, and option flags of 0.
    std::string s = Words({C16(o.y()), C16(o.x()), int(chars.size()), 0});
    s += chars;
    if (chars.size() % 2) s += '\0';
    for (int a : dx) AppendLE16(s, C16(a));
    Record(META_EXTTEXTOUT, s);
}

void TWmfWriter::Image(const QRect& t, const QImage& image) {
    std::string bits;
    const std::string head = Dib(image, bits);
    std::string s;
    AppendLE32(s, 0x00CC0020);
    AppendLE16(s, 0);  // colours in the table are RGB
    // WMF lists these fields in reverse: source height, width, y and x, then target height, width,
    // y and x.
    for (int v : {image.height(), image.width(), 0, 0, t.height(), t.width(), t.y(), t.x()}) AppendLE16(s, C16(v));
    Record(META_STRETCHDIB, s + head + bits);
}

std::string TWmfWriter::Finish() {
    if (FClipped) Record(META_RESTOREDC, Words({-1}));
    // Function 0 with no parameters is the 3-word end record.
    Record(0, {});
    std::string head;
    AppendLE16(head, 1);
    AppendLE16(head, 9);
    AppendLE16(head, 0x0300);
    // The total size in words includes the 18-byte header.
    AppendLE32(head, std::uint32_t((18 + FData.size()) / 2));
    // At least one object slot is declared, even when no object was ever created.
    AppendLE16(head, int(std::max<size_t>(FUsed.size(), 1)));
    AppendLE32(head, FMaxRecord);
    AppendLE16(head, 0);
    // The placeable header: bounds in pixels at 96 units per inch.
    std::string place;
    AppendLE32(place, 0x9AC6CDD7);
    AppendLE16(place, 0);
    for (int v : {0, 0, C16(FWidth), C16(FHeight)}) AppendLE16(place, v);
    AppendLE16(place, 96);
    AppendLE32(place, 0);
    std::uint16_t sum = 0;
    // The checksum is the XOR of the ten 16-bit words before it.
    for (size_t i = 0; i < place.size(); i += 2) sum ^= cb::rtl::GetLE16(place.data() + i);
    AppendLE16(place, sum);
    return place + head + FData;
}

}  // namespace cb::chartexport
