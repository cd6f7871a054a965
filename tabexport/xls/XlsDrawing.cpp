/*
 * Builds the Office drawing records of a workbook as byte strings and writes them through
 * TBiffOut. LoadBlip turns a picture's bytes or file into a TxlsBlip. WriteDrawingGroup then puts
 * the non-null blips and the shape-id clusters of all sheets into one workbook-level container.
 * WriteSheetDrawing writes one sheet's shapes, each followed by its OBJ record plus the note text
 * or chart substream it needs, and ends with the NOTE records. Every record is built by Rec, whose
 * length field can count children written later in other records, so a container's header and the
 * records after it must agree byte for byte. WriteBackground stands apart and turns a picture into
 * a 24-bit bitmap record.
 */
#include "tabexport/xls/XlsDrawing.h"

#include "platform/os/Files.h"
#include "platform/rtl/LittleEndian.h"
#include "platform/rtl/Streams.h"
#include "tabexport/core/TabExportTypes.h"
#include "tabexport/core/Utf.h"
#include "tabexport/xls/BiffStream.h"
#include "tabexport/xls/XlsChart.h"
#include "tabexport/xls/XlsPictures.h"
#include "tabexport/xls/XlsSheetItems.h"

#include <QBuffer>
#include <QByteArray>
#include <QImage>
#include <QImageReader>

#include <algorithm>
#include <iterator>

namespace cb::tabexport {

namespace {

// Pictures larger than this are refused.
constexpr std::size_t kMaxPictureBytes = 64u << 20;
// Width and height must each stay within this. LoadBlip and WriteBackground throw past it, and it
// keeps the 16-bit width and height of the background record in range.
constexpr int kMaxPicturePixels = 16384;

// One drawing record: header and body. extraLength is added to the length
// (children written later, in other records).
std::string Rec(int version, int instance, std::uint16_t type, const std::string& body, std::size_t extraLength = 0) {
    std::string s;
    // Version goes in the low four bits and instance above them, so Rec(3, 2, ...) writes 0x0023.
    // The 16-bit cast keeps only 12 bits of instance.
    cb::rtl::AppendLE16(s, std::uint16_t((version & 0xF) | (instance << 4)));
    cb::rtl::AppendLE16(s, type);
    // extraLength lets a container claim children written in later records. With body.size()
    // alone, a reader would end the container before those children.
    cb::rtl::AppendLE32(s, std::uint32_t(body.size() + extraLength));
    return s + body;
}

// One entry of a property list. An Id with bit 0x8000 set marks a complex property, whose Complex
// text is written instead of Value.
struct TProp {
    std::uint16_t Id;
    std::uint32_t Value;
    std::u16string Complex;
};

// Fixed entries (id, 32-bit value) come first in body, then all complex data in the same order in
// extra. The record's instance is the number of properties.
std::string Opt(const std::vector<TProp>& props) {
    std::string body, extra;
    for (const auto& p : props) {
        cb::rtl::AppendLE16(body, p.Id);
        if (p.Id & 0x8000) {
            // A complex entry's value is its byte length including a zero terminator, so a title
            // "ab" gives 2 * 2 + 2 = 6.
            cb::rtl::AppendLE32(body, std::uint32_t(p.Complex.size() * 2 + 2));
            for (char16_t c : p.Complex) cb::rtl::AppendLE16(extra, std::uint16_t(c));
            cb::rtl::AppendLE16(extra, 0);
        } else {
            cb::rtl::AppendLE32(body, p.Value);
        }
    }
    return Rec(3, int(props.size()), 0xF00B, body + extra);
}

// Data takes precedence over FileName. found is false only when there is no data and the file name
// is empty or names no existing file. Oversized data throws, and the file is read with the same 64
// MB limit passed to LoadFromFile.
std::string ReadPictureBytes(const TxlsGraphic& g, bool& found) {
    found = true;
    if (!g.Data().empty()) {
        if (g.Data().size() > kMaxPictureBytes) throw ETabExportError("A picture is larger than 64 MB");
        return g.Data();
    }
    if (g.FileName().empty() || !cb::os::FileExists(g.FileName())) {
        found = false;
        return {};
    }
    cb::rtl::TMemoryStream m;
    m.LoadFromFile(g.FileName(), kMaxPictureBytes);
    return std::string(m.View());
}

// Whether the picture is a metafile: by its name, or by the signature of
// an enhanced, placeable or plain Windows metafile.
bool IsMetafile(const TxlsGraphic& g, const std::string& bytes) {
    // Kinds 1 and 2 count as metafiles whatever the bytes hold.
    if (g.Kind() == 1 || g.Kind() == 2) return true;
    // at yields 0 past the end, so the signature checks never read beyond a short byte string.
    auto at = [&](size_t i) { return i < bytes.size() ? static_cast<unsigned char>(bytes[i]) : 0u; };
    // An enhanced metafile needs at least 44 bytes: a first 32-bit value of 1 and the text " EMF"
    // at offset 40.
    if (bytes.size() >= 44 && at(0) == 1 && at(1) == 0 && at(2) == 0 && at(3) == 0 && bytes.compare(40, 4, " EMF") == 0)
        return true;
    if (at(0) == 0xD7 && at(1) == 0xCD && at(2) == 0xC6 && at(3) == 0x9A) return true;
    return (at(0) == 1 || at(0) == 2) && at(1) == 0 && at(2) == 9 && at(3) == 0;
}

// What a message calls the picture.
std::string PictureName(const TxlsGraphic& g, const char* otherwise) {
    // Messages name the file when there is one; otherwise they use the given fallback text.
    return g.FileName().empty() ? std::string(otherwise) : "The picture file '" + g.FileName() + "'";
}

}  // namespace

// The steps run in this order: read, skip a missing picture, report a metafile to leftOut and skip
// it, check the size the reader reports, then pick the stored form by signature. Only the last
// branch decodes pixels.
std::optional<TxlsBlip> LoadBlip(const TxlsGraphic& graphic, const TLeftOutEvent& leftOut) {
    bool found = false;
    std::string bytes = ReadPictureBytes(graphic, found);
    if (!found) return std::nullopt;
    std::string what = PictureName(graphic, "A picture");
    if (IsMetafile(graphic, bytes)) {
        if (leftOut) leftOut(what + " is a metafile, which a workbook's picture store cannot hold: it was left out");
        return std::nullopt;
    }
    // fromRawData does not copy, so bytes must stay in place while the reader uses the buffer. The
    // branches that move bytes into the blip do so only after the reader is no longer needed.
    QByteArray qbytes = QByteArray::fromRawData(bytes.data(), qsizetype(bytes.size()));
    QBuffer buffer(&qbytes);
    buffer.open(QIODevice::ReadOnly);
    QImageReader reader(&buffer);
    // reader.size() reads only the header, so an oversized picture is refused before any pixel
    // memory is taken.
    QSize size = reader.size();
    if (!size.isValid()) throw ETabExportError(what + " is not a picture that can be read");
    if (size.width() > kMaxPicturePixels || size.height() > kMaxPicturePixels)
        throw ETabExportError(what + " is larger than 16384 pixels");
    TxlsBlip blip;
    blip.Width = size.width();
    blip.Height = size.height();
    auto starts = [&](const char* sig, std::size_t n) { return bytes.size() >= n && bytes.compare(0, n, sig, n) == 0; };
    // JPEG and PNG go into the store byte for byte.
    if (starts("\xFF\xD8\xFF", 3)) {
        blip.BlipType = 5;
        blip.Bytes = std::move(bytes);
    } else if (starts("\x89PNG", 4)) {
        blip.BlipType = 6;
        blip.Bytes = std::move(bytes);
    } else if (starts("BM", 2) && bytes.size() > 54) {
        blip.BlipType = 7;
        blip.Bytes = bytes.substr(14);  // the store holds no file header
    } else {
        // Any other format the toolkit reads is decoded and saved again as PNG, so BlipType is 6
        // here too.
        QImage image = reader.read();
        if (image.isNull()) throw ETabExportError(what + " is not a picture that can be read");
        QByteArray png;
        QBuffer out(&png);
        out.open(QIODevice::WriteOnly);
        image.save(&out, "PNG");
        blip.BlipType = 6;
        blip.Bytes.assign(png.constData(), std::size_t(png.size()));
    }
    return blip;
}

// The last element of drawings must hold the highest FirstCluster, since the next free id is taken
// from it. refCounts is indexed like blips: a null blip is skipped, but each index still picks its
// own reference count.
void WriteDrawingGroup(TBiffOut& out, const std::vector<TxlsDrawingCluster>& drawings,
                       const std::vector<const TxlsBlip*>& blips, const std::vector<int>& refCounts) {
    std::string dgg;
    int saved = 0, clusters = 0;
    for (const auto& d : drawings) saved += d.ShapeCount, clusters += d.Clusters();
    const TxlsDrawingCluster last = drawings.empty() ? TxlsDrawingCluster{} : drawings.back();
    // The next free shape id, the clusters + 1, the shapes, the drawings;
    // then per cluster its drawing and the ids it uses.
    cb::rtl::AppendLE32(dgg, std::uint32_t(last.FirstCluster * kShapesPerCluster + last.ShapeCount));
    cb::rtl::AppendLE32(dgg, std::uint32_t(clusters + 1));
    cb::rtl::AppendLE32(dgg, std::uint32_t(saved));
    cb::rtl::AppendLE32(dgg, std::uint32_t(drawings.size()));
    for (const auto& d : drawings)
        for (int k = 0; k < d.Clusters(); ++k) {
            cb::rtl::AppendLE32(dgg, std::uint32_t(d.DrawingId));
            // Each cluster entry holds its share of the drawing's shapes: for 1500 shapes, 1024
            // and then 476.
            cb::rtl::AppendLE32(dgg, std::uint32_t(std::min(d.ShapeCount - k * kShapesPerCluster, kShapesPerCluster)));
        }
    std::string children = Rec(0, 0, 0xF006, dgg);
    if (!blips.empty()) {
        std::string store;
        int stored = 0;
        for (size_t i = 0; i < blips.size(); ++i) {
            const TxlsBlip* b = blips[i];
            // stored counts only the entries actually written and becomes the store container's
            // instance.
            if (!b) continue;
            ++stored;
            // The table is indexed by BlipType, so only types 5, 6 and 7 get an instance other
            // than 0. The picture record's type is 0xF018 plus BlipType.
            static const int kInstances[8] = {0, 0, 0, 0, 0, 0x46A, 0x6E0, 0x7A8};
            std::string blipBody(16, '\0');
            // A distinct identifier per picture.
            std::uint32_t h = 2166136261u;
            // A 32-bit hash of the stored bytes: each byte is XORed in, then the result is
            // multiplied. Equal pictures therefore get equal identifiers.
            for (unsigned char c : b->Bytes) h = (h ^ c) * 16777619u;
            for (int k = 0; k < 4; ++k)
                for (int j = 0; j < 4; ++j) blipBody[size_t(k * 4 + j)] = char((h >> (8 * j)) + k);
            // After the identifier comes one byte 0xFF, so the picture starts 17 bytes into the
            // record body.
            blipBody += char(0xFF);
            blipBody += b->Bytes;
            std::string blip = Rec(0, kInstances[b->BlipType], std::uint16_t(0xF018 + b->BlipType), blipBody);
            std::string bse;
            // The entry repeats the type twice and copies the 16-byte identifier of the picture
            // record it holds.
            bse += char(b->BlipType);
            bse += char(b->BlipType);
            bse.append(blipBody, 0, 16);
            cb::rtl::AppendLE16(bse, 0x00FF);
            // This is the size of the whole picture record, including the 8-byte header Rec adds.
            cb::rtl::AppendLE32(bse, std::uint32_t(blip.size()));
            cb::rtl::AppendLE32(bse, std::uint32_t(refCounts[i]));
            cb::rtl::AppendLE32(bse, 0);
            bse += '\0';
            bse += '\0';
            bse += char(0x3E);
            bse += char(0x02);
            // The store entry holds its picture record.
            store += Rec(2, b->BlipType, 0xF007, bse + blip);
        }
        // Version 15, as for every container built here. The instance is the number of stored
        // pictures, not blips.size().
        children += Rec(15, stored, 0xF001, store);
    }
    // The default properties and the list below are fixed values, the same for every workbook.
    children += Opt({{0x00BF, 0x00080008, {}}, {0x0181, 0x08000009, {}}, {0x01C0, 0x08000040, {}}});
    std::string split;
    for (std::uint32_t v : {0x0800000Du, 0x0800000Cu, 0x08000017u, 0x100000F7u}) cb::rtl::AppendLE32(split, v);
    children += Rec(0, 4, 0xF11E, split);
    // LongRecord receives the whole container at once.
    out.LongRecord(biff::kMSODRAWINGGROUP, Rec(15, 0, 0xF000, children));
}

// Unlike LoadBlip, this decodes every picture whatever its format and writes raw pixels. A missing
// picture writes nothing, and a metafile is reported to leftOut.
void WriteBackground(TBiffOut& out, const TxlsGraphic& graphic, const TLeftOutEvent& leftOut) {
    bool found = false;
    std::string bytes = ReadPictureBytes(graphic, found);
    if (!found) return;
    std::string what = PictureName(graphic, "The background picture");
    if (IsMetafile(graphic, bytes)) {
        if (leftOut) leftOut(what + " is a metafile, which a sheet's background cannot hold: it was left out");
        return;
    }
    // fromData takes an int length; the 64 MB limit from ReadPictureBytes keeps the size within
    // it.
    QImage image = QImage::fromData(reinterpret_cast<const uchar*>(bytes.data()), int(bytes.size()));
    if (image.isNull()) throw ETabExportError(what + " is not a picture that can be read");
    if (image.width() > kMaxPicturePixels || image.height() > kMaxPicturePixels)
        throw ETabExportError(what + " is larger than 16384 pixels");
    // RGB888 gives three bytes per pixel in red, green, blue order; the loop below swaps them so
    // blue comes first.
    image = image.convertToFormat(QImage::Format_RGB888);
    // 24-bit rows, bottom-up, blue first, padded to four bytes.
    int w = image.width(), h = image.height();
    // Rounds each row up to a multiple of four bytes: width 5 gives 15 bytes, stored as 16.
    std::size_t stride = (std::size_t(w) * 3 + 3) & ~std::size_t(3);
    std::string pixels(stride * std::size_t(h), '\0');
    for (int y = 0; y < h; ++y) {
        // Output row y comes from image row h - 1 - y, so the bottom row is written first.
        const uchar* src = image.constScanLine(h - 1 - y);
        char* dst = pixels.data() + stride * std::size_t(y);
        for (int x = 0; x < w; ++x) {
            dst[3 * x] = char(src[3 * x + 2]);
            dst[3 * x + 1] = char(src[3 * x + 1]);
            dst[3 * x + 2] = char(src[3 * x]);
        }
    }
    std::string body;
    cb::rtl::AppendLE16(body, 9);
    cb::rtl::AppendLE16(body, 1);
    // The length counts the 12-byte header below plus the pixels: 5 by 2 pixels give 2 * 16 + 12 =
    // 44.
    cb::rtl::AppendLE32(body, std::uint32_t(pixels.size() + 12));
    cb::rtl::AppendLE32(body, 12);
    cb::rtl::AppendLE16(body, std::uint16_t(w));
    cb::rtl::AppendLE16(body, std::uint16_t(h));
    cb::rtl::AppendLE16(body, 1);
    cb::rtl::AppendLE16(body, 24);
    // The first record holds the 20-byte header and at most 8200 pixel bytes. The rest go in
    // CONTINUE records of at most 8212 bytes each.
    std::size_t first = std::min<std::size_t>(pixels.size(), 8200);
    body.append(pixels, 0, first);
    out.Record(0x00E9, body.data(), body.size());
    for (std::size_t pos = first; pos < pixels.size();) {
        std::size_t n = std::min<std::size_t>(pixels.size() - pos, 8212);
        out.Record(biff::kCONTINUE, pixels.data() + pos, n);
        pos += n;
    }
}

namespace {

// A flag word, then the eight 16-bit anchor fields from left column to bottom offset: 18 bytes in
// all.
std::string AnchorRec(std::uint16_t flag, const TxlsAnchor& a) {
    std::string anchor;
    cb::rtl::AppendLE16(anchor, flag);
    for (std::uint16_t v :
         {a.LeftCol, a.LeftOffset, a.TopRow, a.TopOffset, a.RightCol, a.RightOffset, a.BottomRow, a.BottomOffset})
        cb::rtl::AppendLE16(anchor, v);
    return Rec(0, 0, 0xF010, anchor);
}

// The shape type goes in the instance. The body is the 32-bit shape id followed by a constant
// flags word.
std::string SpRec(int shapeType, std::uint32_t id) {
    std::string sp;
    cb::rtl::AppendLE32(sp, id);
    cb::rtl::AppendLE32(sp, 0x0A00);
    return Rec(2, shapeType, 0xF00A, sp);
}

// Fill of a note: solid, or one of the gradients.
void NoteFill(std::vector<TProp>& p, const TxlsNoteFormat& f) {
    // A transparency of 0 writes no opacity property at all.
    const bool opaque = f.Transparency == 0;
    // Transparency is clamped to 0..100 and scaled: 50 gives 65537 - 50 * 656 = 32737.
    const std::uint32_t opacity = std::uint32_t(65537 - std::clamp(f.Transparency, 0, 100) * 656);
    // Shared by every gradient: foreground, then opacity when not opaque, then background.
    auto colours = [&] {
        p.push_back({0x0181, f.ForegroundColor, {}});
        if (!opaque) p.push_back({0x0182, opacity, {}});
        p.push_back({0x0183, f.BackgroundColor, {}});
    };
    // A solid fill writes only the foreground colour and opacity, and returns before the final
    // property that every gradient gets.
    if (f.FillType == nftSolid) {
        p.push_back({0x0181, f.ForegroundColor, {}});
        if (!opaque) p.push_back({0x0182, opacity, {}});
        return;
    }
    switch (f.Gradient) {
    case ngrHorizontal:
        p.push_back({0x0180, 7, {}});
        colours();
        p.push_back({0x018C, 100, {}});
        break;
    case ngrFromCenter:
        p.push_back({0x0180, 6, {}});
        colours();
        p.push_back({0x018B, 0xFFD30000, {}});
        p.push_back({0x018C, 100, {}});
        for (std::uint16_t id : {0x018D, 0x018E, 0x018F, 0x0190}) p.push_back({id, 0x8000, {}});
        break;
    // ngrVertical, ngrDiagonalUp, ngrFromCorner and any other gradient end up here. Only
    // ngrFromCorner takes type 5; vertical and diagonal-up each get their own angle, and the rest
    // share 0xFFD30000.
    default: {
        p.push_back({0x0180, std::uint32_t(f.Gradient == ngrFromCorner ? 5 : 7), {}});
        colours();
        const std::uint32_t angle = f.Gradient == ngrVertical     ? 0xFFA60000
                                    : f.Gradient == ngrDiagonalUp ? 0xFF790000
                                                                  : 0xFFD30000;
        p.push_back({0x018B, angle, {}});
        p.push_back({0x018C, 100, {}});
        break;
    }
    }
    p.push_back({0x0196, 0x009D0000, {}});
}

std::string NoteShape(const TxlsNote& n, int i, std::uint32_t id) {
    // The first property holds i + 1. WriteSheetDrawing gives the note that same number as its
    // object id and writes it in its NOTE record.
    std::vector<TProp> p{{0x0080, std::uint32_t(i + 1), {}}};
    p.push_back({0x007D, 1, {}});
    p.push_back({0x00BF, 0x00080008, {}});
    p.push_back({0x0158, 0, {}});
    NoteFill(p, n.Format);
    p.push_back({0x01BF, 0x00110010, {}});
    p.push_back({0x0201, 0, {}});
    p.push_back({0x023F, 0x00030003, {}});
    p.push_back({0x03BF, 0x000A0002, {}});
    TxlsAnchor anchor;
    n.GetAnchor(anchor);
    // A note shape holds its shape record, properties, anchor with flag 3 and an empty trailing
    // record.
    std::string body = SpRec(202, id) + Opt(p) + AnchorRec(3, anchor) + Rec(0, 0, 0xF011, {});
    // The text box that follows in its own record belongs to this shape.
    return Rec(15, 0, 0xF004, body, 8);
}

std::string PictureShape(const TxlsPictureShape& s, std::uint32_t id) {
    // The title is cut by Utf8Left to 255 before conversion. It is written as two complex
    // properties, so its text appears twice in the record.
    std::u16string title = Utf8ToUtf16(Utf8Left(s.Title, 255));
    // PictureIndex is the picture's 1-based position in the store, written as the property value.
    std::string body = SpRec(75, id) +
                       Opt({{0x007F, 0x00800000, {}},
                            {0x4104, std::uint32_t(s.PictureIndex), {}},
                            {0xC105, 0, title},
                            {0x01BF, 0x00010000, {}},
                            {0x033F, 0x00100000, {}},
                            {0xC380, 0, title},
                            {0x03BF, 0x00080000, {}}}) +
                       AnchorRec(2, s.Anchor) + Rec(0, 0, 0xF011, {});
    return Rec(15, 0, 0xF004, body);
}

std::string ChartShape(const TxlsChartShape& s, std::uint32_t id) {
    // Same layout as a picture shape, with shape type 201, anchor flag 0 and fixed fill and line
    // properties.
    std::string body = SpRec(201, id) +
                       Opt({{0x007F, 0x01040104, {}},
                            {0x00BF, 0x00080008, {}},
                            {0x0181, 0x0800004E, {}},
                            {0x0183, 0x0800004D, {}},
                            {0x01BF, 0x00100010, {}},
                            {0x01C0, 0x0800004D, {}},
                            {0x01FF, 0x00080008, {}},
                            {0x023F, 0x00020000, {}},
                            {0x03BF, 0x00080000, {}}}) +
                       AnchorRec(0, s.Anchor) + Rec(0, 0, 0xF011, {});
    return Rec(15, 0, 0xF004, body);
}

// Writes the common 18-byte object part, then for a note a 22-byte zeroed note part, then an empty
// end part. Callers pass 25 for notes and 5 for charts.
void ObjRecord(TBiffOut& out, std::uint16_t type, int id, bool note) {
    TBiffBody obj;
    obj.U16(0x0015);
    obj.U16(18);
    obj.U16(type);
    obj.U16(std::uint16_t(id));
    obj.U16(0x0011);
    obj.Zeros(12);
    if (note) {
        // The note structure: 16 bytes of identifier, then 6 bytes 0.
        obj.U16(0x000D);
        obj.U16(22);
        obj.Zeros(22);
    }
    obj.U16(0x0000);
    obj.U16(0x0000);
    out.Record(biff::kOBJ, obj);
}

// Any horizontal alignment other than center, right or fill gives 0x0002. Vertical is clamped into
// the four-entry table, so center with Vertical 1 gives 0x0004 | 0x0020 = 0x0024.
std::uint16_t TxoOptions(const TxlsAlignment& a) {
    std::uint16_t h = 0x0002;
    if (a.Horizontal == halCenter) h = 0x0004;
    if (a.Horizontal == halRight) h = 0x0006;
    if (a.Horizontal == halFill) h = 0x0008;
    static const std::uint16_t kVertical[] = {0x0010, 0x0020, 0x0030, 0x0040};
    return std::uint16_t(h | kVertical[std::clamp(int(a.Vertical), 0, 3)]);
}

// TXO, the text in CONTINUE records of at most 8224 bytes (each opens with
// its own flag byte), then the two formatting runs.
void NoteText(TBiffOut& out, const TxlsNoteShape& s) {
    const std::u16string text = Utf8ToUtf16(s.Note->Text());
    // The sheet's writer refuses longer notes before it writes anything.
    if (text.size() > kMaxNoteChars) throw ETabExportError("Internal error: a note is longer than a workbook holds");
    TBiffBody txo;
    txo.U16(TxoOptions(s.Note->Format.Alignment));
    txo.U16(std::uint16_t(std::clamp(int(s.Note->Format.Orientation), 0, 3)));
    txo.Zeros(6);
    txo.U16(std::uint16_t(text.size()));
    txo.U16(16);
    txo.Zeros(4);
    out.Record(0x01B6, txo);
    // One flag byte plus two bytes per unit must fit in kMaxBody, so each record takes (kMaxBody -
    // 1) / 2 units.
    constexpr std::size_t kPerRecord = (biff::kMaxBody - 1) / 2;
    for (std::size_t pos = 0, n = 0; pos < text.size(); pos += n) {
        // Readers decode each record on its own: a letter's two units stay
        // in one record.
        n = std::min(kPerRecord, text.size() - pos);
        // If a chunk ends on a high surrogate and more text follows, the chunk is shortened by
        // one. Example: with a high surrogate at index kPerRecord - 1, the first record takes
        // kPerRecord - 1 units and the pair starts the next.
        if (pos + n < text.size() && text[pos + n - 1] >= 0xD800 && text[pos + n - 1] <= 0xDBFF) --n;
        TBiffBody part;
        part.U8(1);
        part.Utf16(std::u16string_view(text).substr(pos, n));
        out.Record(biff::kCONTINUE, part);
    }
    TBiffBody runs;
    // Two 8-byte formatting runs: the note's font from position 0, and a closing run at the text's
    // length with font 0.
    runs.U16(0);
    runs.U16(s.FontIndex);
    runs.U32(0);
    runs.U16(std::uint16_t(text.size()));
    runs.U16(0);
    runs.U32(0);
    out.Record(biff::kCONTINUE, runs);
}

}  // namespace

// Shape ids use pre-increment, so the first shape gets base + 1 and id ends as the last shape's
// id, which the drawing record stores. The first MSODRAWING carries the drawing, group and first
// shape. Every other shape gets its own record, each followed by that shape's OBJ and extras.
void WriteSheetDrawing(TBiffOut& out, const TxlsSheetDrawing& d) {
    if (d.Empty()) return;
    const std::uint32_t base = std::uint32_t(d.FirstCluster) * kShapesPerCluster;
    std::vector<std::string> shapes;
    std::uint32_t id = base;
    for (size_t i = 0; i < d.Notes.size(); ++i) shapes.push_back(NoteShape(*d.Notes[i].Note, int(i), ++id));
    for (const auto& p : d.Pictures) shapes.push_back(PictureShape(p, ++id));
    for (const auto& c : d.Charts) shapes.push_back(ChartShape(c, ++id));
    // The text boxes of the notes, in records of their own.
    const std::string textBox = Rec(0, 0, 0xF00D, {});
    // Counts every byte written after head in later records: all shapes plus one 8-byte text box
    // per note. head and spgr add it as extraLength, so their lengths cover shapes they do not
    // contain.
    std::size_t shapeBytes = d.Notes.size() * textBox.size();
    for (const auto& s : shapes) shapeBytes += s.size();

    std::string dg;
    cb::rtl::AppendLE32(dg, std::uint32_t(d.ShapeCount()));
    cb::rtl::AppendLE32(dg, id);
    std::string groupSp;
    cb::rtl::AppendLE32(groupSp, base);
    cb::rtl::AppendLE32(groupSp, 0x0005);
    // The group shape takes id base and holds a 16-byte zeroed child record and its shape record
    // with flags 5.
    std::string groupShape = Rec(15, 0, 0xF004, Rec(1, 0, 0xF009, std::string(16, '\0')) + Rec(2, 0, 0xF00A, groupSp));
    std::string spgr = Rec(15, 0, 0xF003, groupShape, shapeBytes);
    std::string head = Rec(15, 0, 0xF002, Rec(0, d.DrawingId, 0xF008, dg) + spgr, shapeBytes);
    for (size_t k = 0; k < shapes.size(); ++k) {
        std::string rec = k == 0 ? head + shapes[0] : shapes[k];
        // Each shape must fit in one record body; nothing splits a shape across CONTINUE records.
        if (rec.size() > biff::kMaxBody) throw ETabExportError("Internal error: a drawing record is too long");
        out.Record(biff::kMSODRAWING, rec.data(), rec.size());
        // Object ids run 1, 2, ... in shape order, so a note's object id is its index plus 1.
        const int objectId = int(k) + 1;
        if (k < d.Notes.size()) {
            ObjRecord(out, 25, objectId, true);
            // The note's text box follows its OBJ in a record of its own: the 8 bytes NoteShape
            // already added to its length.
            out.Record(biff::kMSODRAWING, textBox.data(), textBox.size());
            NoteText(out, d.Notes[k]);
        } else if (k < d.Notes.size() + d.Pictures.size()) {
            // A picture's object is built here rather than by ObjRecord: type 8, other flags, and
            // two extra 2-byte parts before the end part.
            TBiffBody obj;
            obj.U16(0x0015);
            obj.U16(18);
            obj.U16(8);
            obj.U16(std::uint16_t(objectId));
            obj.U16(0x6011);
            obj.Zeros(12);
            obj.U16(0x0007);
            obj.U16(2);
            obj.U16(0xFFFF);
            obj.U16(0x0008);
            obj.U16(2);
            obj.U16(0x0001);
            obj.U16(0x0000);
            obj.U16(0x0000);
            out.Record(biff::kOBJ, obj);
        } else {
            ObjRecord(out, 5, objectId, false);
            // Charts follow notes and pictures, so subtracting both counts gives the chart's own
            // index.
            WriteChartSubstream(out, d.Charts[k - d.Notes.size() - d.Pictures.size()]);
        }
    }
    for (size_t i = 0; i < d.Notes.size(); ++i) {
        TBiffBody note;
        // Row and Col are written one less, so row 1 becomes 0. The object id i + 1 ties each NOTE
        // to its note's OBJ.
        note.U16(std::uint16_t(d.Notes[i].Note->Row - 1));
        note.U16(std::uint16_t(d.Notes[i].Note->Col - 1));
        note.U16(0);
        note.U16(std::uint16_t(i + 1));
        // The author, empty.
        note.U16(0);
        note.U8(0);
        note.U8(0);
        out.Record(0x001C, note);
    }
}

}  // namespace cb::tabexport
