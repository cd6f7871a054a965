/*
 * Holds a GIF as a header with a global colour table plus a list of frames, each frame owning its
 * extensions, its local table and one byte of colour index per pixel. Loading runs
 * TGIFImage::LoadFromStream over the signature and screen descriptor, then hands each block group
 * to a new TGIFSubImage, which reads its extensions and image data and counts them against the
 * global block, byte and pixel limits. Saving writes the header and global table, then each
 * frame's extensions, descriptor and encoded data, then the trailer. Colour maps reach back into
 * the frames that use them to remap pixels. Writable access to pixels drops cached bitmaps, and
 * every event runs through RunEvent, which turns a handler that freed its sender into
 * EGIFImageGone.
 */
#include "gif/GIFImage.h"

#include "gif/GIFException.h"
#include "gif/GIFLzwDecoder.h"
#include "gif/GIFLzwEncoder.h"
#include "gif/GIFPainter.h"
#include "gif/GIFReduction.h"
#include "gif/GIFRleEncoder.h"
#include "platform/gfx/Canvas.h"
#include "platform/rtl/LittleEndian.h"

#include <QGuiApplication>
#include <QImage>
#include <QScreen>

#include <algorithm>
#include <cstring>
#include <optional>
#include <utility>

namespace cb::gif {

using cb::rtl::TSeekOrigin;
using cb::rtl::TStream;

// Read by LoadFromStream: when set, each non-empty frame builds its bitmap as soon as it is read,
// and the running progress events ask for a redraw.
bool TGIFImage::RenderWhileLoading = false;
// Read by WriteData: when set, the frames are optimized (crop, merge, clean up, sort and reduce
// colours) before they are written.
bool TGIFImage::OptimizeWhenStreamed = false;

namespace {
// Limits shared by every image: total frame pixels of one image, blocks and extension bytes
// counted during one load. 1 << 25 is 33,554,432 pixels, 1 << 18 is 262,144 blocks, 16 << 20 is 16
// MiB.
std::uint64_t gPixelLimit = std::uint64_t(1) << 25;
std::size_t gBlockLimit = std::size_t(1) << 18;
std::size_t gExtensionByteLimit = std::size_t(16) << 20;
}  // namespace

std::size_t GIFBlockLimit() {
    return gBlockLimit;
}

std::size_t GIFExtensionByteLimit() {
    return gExtensionByteLimit;
}

// New limits hold for every later CountLoaded check, including one made partway through a load.
void SetGIFBlockLimits(std::size_t blocks, std::size_t bytes) {
    gBlockLimit = blocks;
    gExtensionByteLimit = bytes;
}

// Both tests are strict, so a count equal to its limit passes: with the default 262,144 blocks,
// block 262,145 throws.
void CheckGIFBlocks(std::size_t blocks, std::size_t bytes) {
    if (blocks > gBlockLimit)
        throw GIFException("GIF file has too many blocks (more than " + std::to_string(gBlockLimit) + ")");
    if (bytes > gExtensionByteLimit)
        throw GIFException("GIF file has too much extension data (more than " + std::to_string(gExtensionByteLimit) +
                           " bytes)");
}

std::uint64_t GIFPixelLimit() {
    return gPixelLimit;
}

// Checked by ResizePixels for each frame, by LoadFromStream for the running total of a file's
// frames, and by Assign from a graphic before it draws.
void SetGIFPixelLimit(std::uint64_t pixels) {
    gPixelLimit = pixels;
}
namespace {
// Unknown until first asked, or until a screen exists to ask.
std::optional<bool> gPalettedDisplay;
}  // namespace

// Asks the primary screen once and caches the answer; a depth of 8 bits or less counts as
// paletted. Before a QGuiApplication or a screen exists it answers false without caching, so a
// later call still asks.
bool TGIFImage::PalettedDisplay() {
    if (!gPalettedDisplay && qGuiApp)
        if (const QScreen* screen = QGuiApplication::primaryScreen()) gPalettedDisplay = screen->depth() < 9;
    return gPalettedDisplay.value_or(false);
}

// Overrides the screen's answer and caches it, so no later call asks the screen.
void TGIFImage::SetPalettedDisplay(bool on) {
    gPalettedDisplay = on;
}

namespace {

// End of stream gives false instead of throwing, for places where running out of data is a normal
// stop.
bool readByte(TStream& s, std::uint8_t& b) {
    return s.Read(&b, 1) == 1;
}

// Throws on a short read, for fixed-size records that must be whole.
void readExact(TStream& s, void* buffer, std::size_t n) {
    if (s.Read(buffer, n) != n) throw GIFException("Premature end of data");
}

// Skips zero bytes; false at the end of the stream, else `b` is the first other byte.
bool skipZeros(TStream& s, std::uint8_t& b) {
    while (readByte(s, b))
        if (b != 0) return true;
    return false;
}

}  // namespace

// Header.

void TGIFHeader::Clear() {
    FColorMap.Clear();
    Width = Height = 0;
    Packed = BackgroundIndex = AspectRatio = 0;
}

// clNone stands for an image without a global table; otherwise the entry at BackgroundIndex.
cb::gfx::TColor TGIFHeader::BackgroundColor() const {
    return FColorMap.Count() > 0 ? FColorMap.ColorAt(BackgroundIndex) : cb::gfx::clNone;
}

// Colour maps that know their owners.

bool TGIFGlobalColorMap::Optimize() {
    // With no frames only the background index would be counted, so nothing is optimized.
    if (!FHeader->Image() || FHeader->Image()->FrameCount() == 0) return false;
    return DoOptimize();
}

void TGIFGlobalColorMap::Warning(int severity, const std::string& message) const {
    if (FHeader->Image()) FHeader->Image()->Warning(this, severity, message);
}

// Adds uses of each index for frames that fall back to this table (those with no local table);
// `uses` is added to, not reset.
void TGIFGlobalColorMap::BuildHistogram(std::array<int, 256>& uses) const {
    const TGIFImage* image = FHeader->Image();
    for (int i = 0; i < image->FrameCount(); ++i) {
        const TGIFSubImage& f = image->Frame(i);
        if (&f.ActiveColorMap() != this) continue;
        for (std::uint8_t p : f.Pixels()) ++uses[p];
    }
    // The background colour is shown where frames are cleared: it stays.
    if (FHeader->BackgroundIndex < Count() && uses[FHeader->BackgroundIndex] == 0) uses[FHeader->BackgroundIndex] = 1;
}

// `map` sends each old index to its new one. The background index and the pixels of every frame
// using this table are rewritten, then that frame's bitmap is dropped.
void TGIFGlobalColorMap::MapImages(const std::array<std::uint8_t, 256>& map) {
    FHeader->BackgroundIndex = map[FHeader->BackgroundIndex];
    TGIFImage* image = FHeader->Image();
    for (int i = 0; i < image->FrameCount(); ++i) {
        TGIFSubImage& f = image->Frame(i);
        if (&f.ActiveColorMap() != this) continue;
        for (std::uint8_t& p : f.Pixels()) p = map[p];
        // An index past the table stays (the map keeps such values); the
        // setter would refuse it and leave out the most used colour.
        if (TGIFGraphicControlExtension* g = f.GraphicControlExtension();
            f.Transparent() && g && g->TransparentColorIndex() < Count())
            g->SetTransparentColorIndex(map[std::size_t(g->TransparentColorIndex())]);
        f.FreeBitmap();
    }
}

// Drops the image's palette so it is rebuilt from the new table, then tells the image its colours
// changed.
void TGIFGlobalColorMap::Changed() {
    if (TGIFImage* image = FHeader->Image()) {
        image->SetPalette({});
        image->ImageColorsChanged();
    }
}

void TGIFLocalColorMap::Warning(int severity, const std::string& message) const {
    if (FFrame->Image()) FFrame->Image()->Warning(this, severity, message);
}

// Counts nothing unless this local table is the one the frame uses, that is, unless it has
// entries.
void TGIFLocalColorMap::BuildHistogram(std::array<int, 256>& uses) const {
    if (&FFrame->ActiveColorMap() != this) return;
    for (std::uint8_t p : FFrame->Pixels()) ++uses[p];
}

// Rewrites every pixel of the owning frame through `map`, with no check of which table is active.
void TGIFLocalColorMap::MapImages(const std::array<std::uint8_t, 256>& map) {
    for (std::uint8_t& p : FFrame->Pixels()) p = map[p];
    // An index past the table stays, as in the global table.
    if (TGIFGraphicControlExtension* g = FFrame->GraphicControlExtension();
        FFrame->Transparent() && g && g->TransparentColorIndex() < Count())
        g->SetTransparentColorIndex(map[std::size_t(g->TransparentColorIndex())]);
}

// Drops the frame's palette and bitmap; for the first frame the composed bitmap goes too.
void TGIFLocalColorMap::Changed() {
    FFrame->SetPalette({});
    FFrame->DrawingSourceChanged();
}

// Frame.

TGIFSubImage::TGIFSubImage(TGIFImage* image) : FImage(image), FColorMap(this) {}

TGIFSubImage::~TGIFSubImage() {
    // The extensions go with the frame: nothing of theirs reaches the image.
    FImage = nullptr;
    FExtensions.clear();
}

// The frame's own bitmap goes first, then, where the frame is the first one, the image's composed
// one.
void TGIFSubImage::DrawingSourceChanged() {
    FreeBitmap();
    ComposedChanged();
}

// Only a change to the first frame frees the image's composed bitmap; a move or edit of any later
// frame leaves it.
void TGIFSubImage::ComposedChanged() {
    if (FImage && FImage->FrameCount() > 0 && &FImage->Frame(0) == this) FImage->FreeBitmap();
}

// The writable view drops cached pictures on every call, since the caller may change any index.
std::vector<std::uint8_t>& TGIFSubImage::Pixels() {
    DrawingSourceChanged();
    return FPixels;
}

void TGIFSubImage::Warning(int severity, const std::string& message) const {
    if (FImage) FImage->Warning(this, severity, message);
}

// 2 (GIF89a) when the table carries the sort flag or the frame has any extension, else 1 (GIF87a).
int TGIFSubImage::Version() const {
    return (FColorMap.Optimized() || !FExtensions.empty()) ? 2 : 1;
}

// Position and the packed descriptor byte stay, so a picture assigned next keeps the frame's place
// and interlace flag.
void TGIFSubImage::Clear() {
    FExtensions.clear();
    FColorMap.Clear();
    FPixels.clear();
    FPixels.shrink_to_fit();
    FWidth = FHeight = 0;
    FTransparent = false;
    FGraphicControl = nullptr;
    FreeBitmap();
    FMaskNeeded = true;
}

// Local table when it has entries, else the image's global one when that has entries, else the
// empty local table.
const TGIFColorMap& TGIFSubImage::ActiveColorMap() const {
    if (FColorMap.Count() > 0) return FColorMap;
    if (FImage && FImage->GlobalColorMap().Count() > 0) return FImage->GlobalColorMap();
    return FColorMap;
}

// Reuses the const lookup; each map it can return belongs to this frame or its image, neither of
// them const here.
TGIFColorMap& TGIFSubImage::ActiveColorMap() {
    return const_cast<TGIFColorMap&>(std::as_const(*this).ActiveColorMap());
}

// Brings a non-empty buffer back to width × height, padding with zeros or cutting: a 4 × 3 frame
// holding 10 bytes gets two zero bytes.
void TGIFSubImage::FitPixels() const {
    const std::size_t n = std::size_t(FWidth) * std::size_t(FHeight);
    if (!FPixels.empty() && FPixels.size() != n) FPixels.resize(n, 0);
}

// Checks the limit before allocating: 8000 × 5000 is 40,000,000, above the default 33,554,432, and
// throws with the old buffer kept.
void TGIFSubImage::ResizePixels() {
    DrawingSourceChanged();
    const std::uint64_t n = std::uint64_t(FWidth) * std::uint64_t(FHeight);
    if (n > GIFPixelLimit()) throw GIFException("GIF image too large");
    FPixels.assign(std::size_t(n), 0);
}

// Negative values clamp to 0. The pixels are reset to zeros only when the size changes; a pure
// move only frees the composed bitmap. With an owner, the logical screen grows to cover the frame.
void TGIFSubImage::SetBounds(int left, int top, int width, int height) {
    left = std::max(left, 0);
    top = std::max(top, 0);
    width = std::max(width, 0);
    height = std::max(height, 0);
    // The logical screen is 16-bit: it cannot grow to hold more.
    if (std::int64_t(left) + width > 65535) throw GIFException("Image width too small for contained frames");
    if (std::int64_t(top) + height > 65535) throw GIFException("Image height too small for contained frames");
    const bool resized = width != FWidth || height != FHeight;
    if (left != FLeft || top != FTop) ComposedChanged();
    FLeft = left;
    FTop = top;
    FWidth = width;
    FHeight = height;
    if (resized) ResizePixels();
    if (!FImage) return;
    TGIFHeader& h = FImage->Header();
    // A header side of 0 counts as not yet set and gives no warning. With a 100-wide screen, a
    // frame at left 90 that is 20 wide warns twice and the screen becomes 110 wide.
    const bool tooWide = h.Width != 0 && FLeft + FWidth > h.Width;
    const bool tooHigh = h.Height != 0 && FTop + FHeight > h.Height;
    if (tooWide) Warning(1, "Image width too small for contained frames");
    if (tooHigh) Warning(1, "Image height too small for contained frames");
    if (tooWide || tooHigh) Warning(1, "Image exceeds Logical Screen size");
    h.Width = std::min(65535, std::max(h.Width, FLeft + FWidth));
    h.Height = std::min(65535, std::max(h.Height, FTop + FHeight));
}

void TGIFSubImage::SetLeft(int v) {
    SetBounds(v, FTop, FWidth, FHeight);
}
void TGIFSubImage::SetTop(int v) {
    SetBounds(FLeft, v, FWidth, FHeight);
}
void TGIFSubImage::SetWidth(int v) {
    SetBounds(FLeft, FTop, v, FHeight);
}
void TGIFSubImage::SetHeight(int v) {
    SetBounds(FLeft, FTop, FWidth, v);
}

// Bit 0x40 of the descriptor's packed byte is the interlace flag; the other bits stay.
void TGIFSubImage::SetInterlaced(bool on) {
    FPacked = std::uint8_t(on ? (FPacked | 0x40) : (FPacked & ~0x40));
}

// Coordinates are checked before emptiness, and pixels are row-major: (x, y) lies at y × width +
// x.
std::uint8_t TGIFSubImage::Pixel(int x, int y) const {
    if (x < 0 || y < 0 || x >= FWidth || y >= FHeight) throw GIFException("Invalid pixel coordinates");
    if (FPixels.empty()) throw GIFException("Image is empty");
    FitPixels();
    return FPixels[std::size_t(y) * std::size_t(FWidth) + std::size_t(x)];
}

const std::uint8_t* TGIFSubImage::ScanLine(int y) const {
    if (y < 0 || y >= FHeight) throw GIFException("Invalid pixel coordinates");
    if (FPixels.empty()) throw GIFException("Image is empty");
    FitPixels();
    return FPixels.data() + std::size_t(y) * std::size_t(FWidth);
}

// The const overload checks the row first, so a bad row throws before any cache is dropped.
std::uint8_t* TGIFSubImage::ScanLine(int y) {
    const std::uint8_t* row = std::as_const(*this).ScanLine(y);
    DrawingSourceChanged();
    return const_cast<std::uint8_t*>(row);
}

// The list owns the extension; its order is the order SaveToStream writes them in.
TGIFExtension* TGIFSubImage::AddExtension(std::unique_ptr<TGIFExtension> e) {
    FExtensions.push_back(std::move(e));
    return FExtensions.back().get();
}

// A pointer not in the list is ignored; a found one is destroyed, so the caller's pointer dies
// with it.
void TGIFSubImage::DeleteExtension(TGIFExtension* e) {
    const auto it = std::find_if(FExtensions.begin(), FExtensions.end(), [e](const auto& p) { return p.get() == e; });
    if (it != FExtensions.end()) FExtensions.erase(it);
}

// Extensions are written even for an empty frame, which then has no descriptor or data. The
// descriptor is the 0x2C separator, left, top, width and height as little-endian 16-bit values,
// then the packed byte.
void TGIFSubImage::SaveToStream(TStream& s) const {
    for (const auto& e : FExtensions) e->SaveToStream(s);
    if (Empty()) return;
    FitPixels();
    std::uint8_t d[10];
    d[0] = 0x2C;
    cb::rtl::SetLE16(d + 1, FLeft);
    cb::rtl::SetLE16(d + 3, FTop);
    cb::rtl::SetLE16(d + 5, FWidth);
    cb::rtl::SetLE16(d + 7, FHeight);
    std::uint8_t packed;
    if (FColorMap.Count() == 0) {
        // Without a local table the table flag, sort flag and size bits are cleared; interlace and
        // the two reserved bits keep their loaded values.
        packed = std::uint8_t(FPacked & ~(0x80 | 0x20 | 0x07));
    } else {
        // The size field is bits - 1: a 16-colour table has 4 bits and stores 3, which
        // LoadFromStream reads back as 2 << 3 = 16 entries. This branch sets only table, size and
        // sort bits, so interlace is off.
        packed = std::uint8_t(0x80 | ((FColorMap.BitsPerPixel() - 1) & 7));
        if (FColorMap.Optimized()) packed |= 0x20;
    }
    d[9] = packed;
    s.WriteBuffer(d, 10);
    FColorMap.SaveToStream(s);
    int bits, colours;
    if (FColorMap.Count() > 0) {
        bits = FColorMap.BitsPerPixel();
        colours = FColorMap.Count();
    } else {
        // Without a local table the bit depth is the image's widest table, at least 1, and every
        // index below 1 << bits is allowed: 8 bits gives 256.
        bits = FImage ? FImage->BitsPerPixel() : 8;
        if (bits < 1) bits = 1;
        colours = 1 << bits;
    }
    std::vector<std::uint8_t> data;
    data.reserve(FPixels.size() / 2 + 64);
    // Taken from the byte just written, so the encoded row order always matches the descriptor.
    const bool interlaced = packed & 0x40;
    // The image's CompressionMethod chooses RLE; otherwise LZW with a minimum code size derived
    // from the bit depth.
    if (FImage && FImage->CompressionMethod == cmRLE)
        RLEEncode(FPixels.data(), FPixels.size(), FWidth, FHeight, interlaced, colours, bits, data);
    else
        LZWEncode(FPixels.data(), FPixels.size(), FWidth, FHeight, interlaced, colours,
                  {LZWMinCodeSizeForBits(bits), TLZWClearTiming::OnNextMiss, false}, data);
    s.WriteBuffer(data.data(), data.size());
}

// Reads extension blocks until an image separator (0x2C) or trailer (0x3B), then the image block.
// An empty stream leaves the frame as it is; any other byte warns and ends the extensions.
void TGIFSubImage::LoadFromStream(TStream& s) {
    // Extensions.
    std::uint8_t b;
    if (!readByte(s, b)) return;
    while (b != 0x2C && b != 0x3B) {
        if (b != 0x21) {
            Warning(1, "Invalid extension introducer");
            break;
        }
        // FindExtensionClass reads the label without moving on; stepping back to the introducer
        // lets the new object read its whole block from 0x21.
        const TGIFExtensionFactory factory = FindExtensionClass(s);
        if (!factory) throw GIFException("Unknown extension type");
        s.Seek(-1, TSeekOrigin::soCurrent);
        std::unique_ptr<TGIFExtension> e = factory(this);
        e->LoadFromStream(s);
        // One block for the extension itself plus its data sub-blocks; going past a limit throws
        // here, before the extension is kept.
        if (FImage) FImage->CountLoaded(1 + e->DataBlocks(), e->DataBytes());
        AddExtension(std::move(e));
        if (!readByte(s, b)) return;
    }
    // Puts the separator or stray byte back: a separator is read again as byte 0 of the
    // descriptor, a trailer or stray byte is left for the image reader.
    s.Seek(-1, TSeekOrigin::soCurrent);
    if (b != 0x2C) return;
    if (FImage) FImage->CountLoaded(1, 0);
    // Descriptor, local table, image data.
    std::uint8_t d[10];
    readExact(s, d, 10);
    FLeft = cb::rtl::GetLE16(d + 1);
    FTop = cb::rtl::GetLE16(d + 3);
    int w = cb::rtl::GetLE16(d + 5), h = cb::rtl::GetLE16(d + 7);
    FPacked = d[9];
    // A zero side takes the logical screen's size; without an owner it stays zero and the frame
    // has no pixels.
    if (w == 0 || h == 0) {
        if (FImage) {
            w = FImage->Header().Width;
            h = FImage->Header().Height;
        }
        Warning(1, "Image exceeds Logical Screen size");
    }
    FWidth = w;
    FHeight = h;
    ResizePixels();
    // A packed size field of 3 means a table of 2 << 3 = 16 entries.
    if (FPacked & 0x80)
        FColorMap.LoadFromStream(s, 2 << (FPacked & 7));
    else
        FColorMap.Clear();
    // Pixels the codes never reach then show the transparent index rather than 0.
    if (FTransparent && FGraphicControl)
        std::fill(FPixels.begin(), FPixels.end(), std::uint8_t(FGraphicControl->TransparentColorIndex()));
    std::uint8_t m;
    // With no minimum-code-size byte the frame keeps its zeroed pixels and returns quietly.
    if (!readByte(s, m)) return;
    std::vector<std::uint8_t> codes;
    bool terminated = false, cut = false;
    // Sub-block ends where the codes may stop without their terminator
    // (the data ends there, or a byte that may open the next block stands
    // there): the stream position and the bytes of codes before it.
    std::vector<std::pair<std::int64_t, std::size_t>> ends;
    std::uint8_t n;
    // Gathers every data sub-block into one buffer until the zero terminator, the end of the
    // stream or a short read.
    for (;;) {
        if (!readByte(s, n)) {
            ends.emplace_back(s.Position(), codes.size());
            break;
        }
        if (n == 0) {
            terminated = true;
            break;
        }
        // A length byte that could also open a block is noted with its own position, so the reader
        // can return to it if the codes end before it.
        if (n == 0x21 || n == 0x2C || n == 0x3B) ends.emplace_back(s.Position() - 1, codes.size());
        const std::size_t at = codes.size();
        codes.resize(at + n);
        const std::size_t got = s.Read(codes.data() + at, n);
        if (got < n) {
            // The noted position is that of this short sub-block's length byte; it is not noted
            // twice when the previous note has the same byte count.
            if (ends.empty() || ends.back().second != at) ends.emplace_back(s.Position() - std::int64_t(got) - 1, at);
            codes.resize(at + got);
            cut = true;
            break;
        }
    }
    // A frame without pixels is not decoded at all.
    const TLZWDecodeResult r = FPixels.empty() ? TLZWDecodeResult{}
                                               : LZWDecode(m, codes.data(), codes.size(), FPixels.data(),
                                                           FPixels.size(), FWidth, FHeight, Interlaced());
    // Codes that give every pixel by the end of a whole sub-block end the
    // frame there, its terminator missing: what follows is the next block.
    if (!FPixels.empty() && r.Stop == TLZWStop::Complete && !ends.empty()) {
        // Takes the first noted end at which all the bytes the decoder used were already read.
        // With 255-byte sub-blocks and a length byte of 0x2C after the first, codes that finish
        // within 200 bytes rewind to that 0x2C, which is then read as the next image.
        const auto end = std::find_if(ends.begin(), ends.end(), [&](const auto& e) { return e.second >= r.Bytes; });
        if (end != ends.end()) {
            s.SetPosition(end->first);
            cut = false;
            terminated = true;
        }
    }
    // A cut that the rewind above took back does not warn.
    if (cut) Warning(1, "Premature end of data");
    if (FPixels.empty()) return;
    // Only a circular table entry is fatal; the other stops below only warn.
    if (r.Stop == TLZWStop::Circular) throw GIFException("Circular decoder table entry");
    // Data that stops between sub-blocks ends the frame quietly; a sub-block
    // cut short warned above, and a terminator before the codes end warns here.
    if (r.Stop == TLZWStop::OutOfData && !cut && terminated)
        Warning(1, "Decoder bit buffer under-run");
    else if (r.Stop == TLZWStop::BadCode)
        Warning(1, "GIF encoded data is corrupt");
}

// Extensions are copied by writing them to a memory stream and reading them back through the
// registry, so each copy is a new object owned by this frame; an unregistered label ends the
// copying. The logical screen grows to cover the frame.
void TGIFSubImage::Assign(const TGIFSubImage& source) {
    if (&source == this) return;
    Clear();
    if (source.Empty()) return;
    FLeft = source.FLeft;
    FTop = source.FTop;
    FWidth = source.FWidth;
    FHeight = source.FHeight;
    FPacked = source.FPacked;
    FPixels = source.FPixels;
    FColorMap.Assign(source.FColorMap);
    cb::rtl::TMemoryStream m;
    for (const auto& e : source.FExtensions) e->SaveToStream(m);
    m.SetPosition(0);
    std::uint8_t b;
    // Each pass reads the introducer, lets FindExtensionClass look at the label, then steps back
    // so LoadFromStream starts at the introducer.
    while (readByte(m, b)) {
        const TGIFExtensionFactory factory = FindExtensionClass(m);
        m.Seek(-1, TSeekOrigin::soCurrent);
        if (!factory) break;
        AddExtension(factory(this))->LoadFromStream(m);
    }
    FTransparent = source.FTransparent;
    if (source.FBitmap) {
        FBitmap = std::make_unique<QImage>(*source.FBitmap);
        FBitmapPalette = source.FBitmapPalette;
        if (source.FMask) FMask = std::make_unique<QImage>(*source.FMask);
        FMaskNeeded = source.FMaskNeeded;
    }
    if (FImage) {
        TGIFHeader& h = FImage->Header();
        h.Width = std::max(h.Width, FLeft + FWidth);
        h.Height = std::max(h.Height, FTop + FHeight);
    }
}

// A bitmap without transparency goes straight through; with it, pixels of the key colour become
// fully transparent black before conversion.
void TGIFSubImage::Assign(const cb::gfx::TBitmap& source) {
    if (source.Empty()) {
        Clear();
        return;
    }
    if (!source.Transparent()) {
        AssignPicture(source.Image(), false);
        return;
    }
    // The transparent colour's pixels are left out.
    QImage img = source.Image().convertToFormat(QImage::Format_ARGB32);
    const cb::gfx::TColor tc = source.TransparentColor();
    // The colour value keeps red in its low byte and blue in the third: 0x0000FF gives qRgb(255,
    // 0, 0).
    const QRgb key = qRgb(int(tc & 0xFF), int((tc >> 8) & 0xFF), int((tc >> 16) & 0xFF));
    for (int y = 0; y < img.height(); ++y) {
        QRgb* row = reinterpret_cast<QRgb*>(img.scanLine(y));
        for (int x = 0; x < img.width(); ++x)
            if ((row[x] & 0xFFFFFF) == (key & 0xFFFFFF)) row[x] = 0;
    }
    AssignPicture(img, true);
}

void TGIFSubImage::Assign(const cb::gfx::TGraphic& source) {
    if (const auto* bitmap = dynamic_cast<const cb::gfx::TBitmap*>(&source)) {
        Assign(*bitmap);
        return;
    }
    // Another GIF is taken as its composed first-frame bitmap; building that is non-const, hence
    // the cast.
    if (const auto* gif = dynamic_cast<const TGIFImage*>(&source)) {
        // Drawing an animation would start a painter on the source.
        const QImage* composed = gif->Empty() ? nullptr : const_cast<TGIFImage*>(gif)->Bitmap();
        if (!composed) {
            Clear();
            return;
        }
        AssignPicture(*composed, false);
        return;
    }
    const int w = source.Width(), h = source.Height();
    if (source.Empty() || w <= 0 || h <= 0) {
        Clear();
        return;
    }
    // Sizes are checked before the two pictures below are allocated.
    if (w > 65535 || h > 65535 || std::uint64_t(w) * std::uint64_t(h) > GIFPixelLimit())
        throw GIFException("GIF image too large");
    // The graphic is drawn over white and over black: a pixel that comes out equal on both is
    // opaque, one that differs becomes fully transparent. An undrawn pixel reads white on one and
    // black on the other, so it is left out.
    QImage onWhite(w, h, QImage::Format_RGB32), onBlack(w, h, QImage::Format_RGB32);
    onWhite.fill(Qt::white);
    onBlack.fill(Qt::black);
    for (QImage* beneath : {&onWhite, &onBlack}) {
        cb::gfx::TCanvas canvas(beneath);
        source.Draw(canvas, {0, 0, w, h});
    }
    QImage picture(w, h, QImage::Format_ARGB32);
    for (int y = 0; y < h; ++y) {
        const QRgb* white = reinterpret_cast<const QRgb*>(onWhite.constScanLine(y));
        const QRgb* black = reinterpret_cast<const QRgb*>(onBlack.constScanLine(y));
        QRgb* out = reinterpret_cast<QRgb*>(picture.scanLine(y));
        for (int x = 0; x < w; ++x) out[x] = white[x] == black[x] ? (white[x] | 0xFF000000u) : 0u;
    }
    AssignPicture(picture, false);
}

// Optimizing first can free table slots. A table of 1 to 255 colours gets a black entry at its end
// for masked pixels: with 200 colours the masked pixels get index 200. If no pixel is masked the
// entry is removed; otherwise a new graphic control extension marks that index transparent.
void TGIFSubImage::ApplyMask(const std::vector<std::uint8_t>& mask) {
    if (FColorMap.Count() > 0) FColorMap.Optimize();
    const int n = FColorMap.Count();
    if (n < 1 || n > 255) return;
    const int index = FColorMap.AppendColor(0);
    bool any = false;
    for (std::size_t i = 0; i < FPixels.size(); ++i)
        if (mask[i]) {
            FPixels[i] = std::uint8_t(index);
            any = true;
        }
    if (!any) {
        FColorMap.RemoveColor(index);
        return;
    }
    auto* gce =
        static_cast<TGIFGraphicControlExtension*>(AddExtension(std::make_unique<TGIFGraphicControlExtension>(this)));
    gce->SetTransparentColorIndex(index);
    gce->SetTransparent(true);
}

// Reports the row as a percentage (row 64 of 200 gives 32). A progress handler that changed the
// frame's size or pixels leaves the caller's row pointers invalid, so the conversion aborts.
void TGIFSubImage::ReportRows(int row, int w, int h, const char* text) {
    if (!FImage) return;
    FImage->Progress(this, TProgressStage::psRunning, row * 100 / std::max(h, 1), false, text);
    if (FWidth != w || FHeight != h || FPixels.size() != std::size_t(w) * std::size_t(h)) throw cb::rtl::EAbort();
}

// Alpha is ignored. On a miss the colour goes into the slot after `last`, overwriting the oldest.
// For red, red, blue: red misses and becomes entry 0 in slot 0, red then hits slot 0, and blue
// finds no match before the empty slot 7, so it becomes entry 1 in slot 1.
void TGIFSubImage::ImportTrueColor(const QImage& rgb) {
    // Colours in order of first appearance; an 8-slot ring of recent colours
    // spares the table search for runs. The ring is searched from the slot
    // used last backwards; an empty slot ends the search.
    struct TSlot {
        QRgb Colour = 0;
        int Index = -1;  // -1: empty
    };
    std::array<TSlot, 8> ring{};
    int last = 7;
    std::vector<TGIFColor> table;
    table.reserve(256);
    for (int y = 0; y < FHeight; ++y) {
        if (y % 32 == 0) ReportRows(y, rgb.width(), rgb.height(), "Converting...");
        const QRgb* in = reinterpret_cast<const QRgb*>(rgb.constScanLine(y));
        std::uint8_t* out = FPixels.data() + std::size_t(y) * std::size_t(FWidth);
        for (int x = 0; x < FWidth; ++x) {
            const QRgb c = in[x] & 0xFFFFFF;
            int index = -1;
            for (int k = 0, slot = last; k < 8 && ring[std::size_t(slot)].Index >= 0; ++k, slot = (slot + 7) & 7)
                if (ring[std::size_t(slot)].Colour == c) {
                    index = ring[std::size_t(slot)].Index;
                    last = slot;
                    break;
                }
            if (index < 0) {
                const TGIFColor e{std::uint8_t(qRed(c)), std::uint8_t(qGreen(c)), std::uint8_t(qBlue(c))};
                const auto it = std::find(table.begin(), table.end(), e);
                if (it != table.end()) {
                    index = int(it - table.begin());
                } else {
                    // A 257th distinct colour throws; AssignPicture catches this and quantizes
                    // instead.
                    if (table.size() >= 256) throw GIFException("Color table overflow");
                    table.push_back(e);
                    index = int(table.size()) - 1;
                }
                last = (last + 1) & 7;
                ring[std::size_t(last)] = {c, index};
            }
            out[x] = std::uint8_t(index);
        }
    }
    // The table keeps first-appearance order, so index 0 is the top-left pixel's colour.
    FColorMap.FromColorTable(table.data(), int(table.size()));
}

void TGIFSubImage::Assign(const QImage& source) {
    AssignPicture(source, false);
}

void TGIFSubImage::AssignPicture(const QImage& given, bool transparentSource) {
    const QImage source = given;  // may be this frame's own picture, which Clear frees
    Clear();
    if (source.isNull() || source.width() <= 0 || source.height() <= 0) return;
    // Keeps the frame's position and allocates zeroed pixels of the picture's size; this can throw
    // on the size limits.
    SetBounds(FLeft, FTop, source.width(), source.height());
    // A starting-progress handler may change the frame, which the size check just below catches.
    if (FImage) FImage->Progress(this, TProgressStage::psStarting, 0, false, "Converting...");
    try {
        if (FWidth != source.width() || FHeight != source.height() ||
            FPixels.size() != std::size_t(FWidth) * std::size_t(FHeight))
            throw cb::rtl::EAbort();  // a handler changed the frame
        std::vector<std::uint8_t> mask;
        bool leftOut = false;
        QImage indexed;
        const QImage::Format f = source.format();
        // One-bit pictures are widened to Qt's 8-bit indexed form and keep their own colour
        // tables.
        if (f == QImage::Format_Indexed8 || f == QImage::Format_Mono || f == QImage::Format_MonoLSB) {
            indexed = f == QImage::Format_Indexed8 ? source : source.convertToFormat(QImage::Format_Indexed8);
        } else {
            // A 32-bit picture is read as it is: a copy would be a fresh
            // picture's worth of memory for every frame.
            const QImage rgb = f == QImage::Format_RGB32 || f == QImage::Format_ARGB32
                                   ? source
                                   : source.convertToFormat(QImage::Format_ARGB32);
            // Alpha below 128 marks a pixel as left out; the conversion below still gives it a
            // colour index.
            if (source.hasAlphaChannel()) {
                mask.assign(FPixels.size(), 0);
                for (int y = 0; y < FHeight; ++y) {
                    const QRgb* in = reinterpret_cast<const QRgb*>(rgb.constScanLine(y));
                    for (int x = 0; x < FWidth; ++x)
                        if (qAlpha(in[x]) < 128) {
                            mask[std::size_t(y) * std::size_t(FWidth) + std::size_t(x)] = 1;
                            leftOut = true;
                        }
                }
            }
            // With no owner the frame keeps exact colours, quantizing to 8 bits with
            // nearest-colour matching if there are too many.
            const TGIFReductionKind kind = FImage ? FImage->ReductionKind : rkNone;
            if (kind == rkNone) {
                try {
                    ImportTrueColor(rgb);
                } catch (const GIFException&) {
                    // More than 256 colours: quantise rather than fail.
                    const int bits = FImage ? FImage->QuantizeBits : 8;
                    const TGIFDitherKind dither = FImage ? FImage->DitherKind : dkNearest;
                    indexed = Reduce(rgb, rkQuantize, dither, bits);
                }
            } else {
                indexed = Reduce(rgb, kind, FImage ? FImage->DitherKind : dkNearest, FImage ? FImage->QuantizeBits : 8,
                                 FImage ? FImage->CustomPalette : std::vector<TGIFColor>{});
                // A reduction kind the reducer cannot handle returns a null picture.
                if (indexed.isNull()) throw GIFException("Invalid reduction method");
            }
        }
        if (!indexed.isNull()) {
            const QList<QRgb> ct = indexed.colorTable();
            std::vector<TGIFColor> table;
            for (QRgb c : ct) table.push_back({std::uint8_t(qRed(c)), std::uint8_t(qGreen(c)), std::uint8_t(qBlue(c))});
            // A picture with no colour table still gets one black entry, and any index past the
            // table reads as 0.
            if (table.empty()) table.push_back({0, 0, 0});
            FColorMap.FromColorTable(table.data(), int(table.size()));
            bool alphaInTable = false;
            for (QRgb c : ct) alphaInTable |= qAlpha(c) < 128;
            if (alphaInTable && mask.empty()) mask.assign(FPixels.size(), 0);
            for (int y = 0; y < FHeight; ++y) {
                if (y % 32 == 0) ReportRows(y, indexed.width(), indexed.height(), "Converting...");
                const std::uint8_t* in = indexed.constScanLine(y);
                std::uint8_t* out = FPixels.data() + std::size_t(y) * std::size_t(FWidth);
                for (int x = 0; x < FWidth; ++x) {
                    const int v = in[x] < table.size() ? in[x] : 0;
                    out[x] = std::uint8_t(v);
                    if (alphaInTable && v < ct.size() && qAlpha(ct[v]) < 128) {
                        mask[std::size_t(y) * std::size_t(FWidth) + std::size_t(x)] = 1;
                        leftOut = true;
                    }
                }
            }
        }
        // Only a picture with pixels left out (or a transparent bitmap) is
        // transparent; an opaque one keeps its colours in order of first appearance.
        if (leftOut || transparentSource) {
            if (mask.empty()) mask.assign(FPixels.size(), 0);
            ApplyMask(mask);
        }
    } catch (const EGIFImageGone&) {
        throw;
    } catch (...) {
        if (FImage) FImage->Progress(this, TProgressStage::psEnding, 0, false, "Converting...");
        throw;
    }
    // Asks for a redraw only when the image reports its palette was modified.
    if (FImage) FImage->Progress(this, TProgressStage::psEnding, 100, FImage->PaletteModified(), "Converting...");
}

// Image.

TGIFImage::TGIFImage() : FHeader(this) {
    Reset();
}

// Painters are let go before the frames they read are freed.
TGIFImage::~TGIFImage() {
    LetPaintersGo();
    FFrames.clear();
}

void TGIFImage::Withdraw() {
    TGraphic::Withdraw();
    LetPaintersGo();
}

// The end events of stopped painters run while the image is going, so their image-gone signal is
// dropped. Painters left in the list are taken out first and then detached from this copy of the
// list.
void TGIFImage::LetPaintersGo() {
    try {
        StopAllPainters();
    } catch (const EGIFImageGone&) {
        // A painter's end event cannot free an image that is going.
    }
    // Synchronous painters still waiting in a caller further up.
    const std::vector<TGIFPainter*> painters = std::exchange(FPainters, {});
    for (TGIFPainter* p : painters) p->Detach();
}

// Each event runs through a copy of its handler, which may free the image
// or the frame (or extension) that sent it: the call that fired it then
// ends with EGIFImageGone.
void TGIFImage::RunEvent(const void* sender, const std::function<void()>& call) const {
    // Each reference turns false when its object is freed. The sender is matched to a frame by the
    // frame itself, its local colour map, or one of its extensions; any other sender (the image or
    // its global table) checks the image alone.
    const cb::rtl::TObjectRef<const TGIFImage> self(this);
    cb::rtl::TObjectRef<const TGIFSubImage> frame;
    cb::rtl::TObjectRef<const TGIFExtension> extension;
    if (sender != this)
        for (const auto& f : FFrames) {
            if (sender == f.get() || sender == &f->ColorMap()) frame = f.get();
            for (const auto& e : f->Extensions())
                if (sender == e.get()) {
                    frame = f.get();
                    extension = e.get();
                }
            if (frame) break;
        }
    const bool fromFrame = frame, fromExtension = extension;
    call();
    if (!self || (fromFrame && !frame) || (fromExtension && !extension)) throw EGIFImageGone();
}

// Nothing runs without a handler; the handler is copied before the call, so it may replace or
// clear itself safely.
void TGIFImage::Warning(const void* sender, int severity, const std::string& message) const {
    if (!OnBlockWarning) return;
    const TGIFWarningEvent handler = OnBlockWarning;
    RunEvent(sender, [&] { handler(sender, severity, message); });
}

void TGIFImage::Progress(const void* sender, TProgressStage stage, int percent, bool redraw,
                         const std::string& message) const {
    if (!OnProgress) return;
    const TGIFProgressEvent handler = OnProgress;
    RunEvent(sender, [&] { handler(sender, stage, percent, redraw, message); });
}

void TGIFImage::Changed(const void* sender) {
    if (!OnChange) return;
    const std::function<void(const void*)> handler = OnChange;
    RunEvent(sender, [&] { handler(sender); });
}

// Painters are stopped before the frames they read are freed.
void TGIFImage::Reset() {
    StopAllPainters();
    FreeBitmap();
    FFrames.clear();
    FHeader.Clear();
    FPalette.clear();
}

// The image takes ownership and becomes the frame's owner. The composed bitmap is dropped, and the
// change event may throw EGIFImageGone after the frame has been added.
int TGIFImage::AddFrame(std::unique_ptr<TGIFSubImage> frame) {
    frame->FImage = this;
    FFrames.push_back(std::move(frame));
    FreeBitmap();
    Changed(this);
    return int(FFrames.size()) - 1;
}

int TGIFImage::AddFrame(const QImage& source) {
    // The new frame already has this image as its owner, so its conversion uses the image's
    // reduction settings and sends progress through it.
    auto f = std::make_unique<TGIFSubImage>(this);
    f->Assign(source);
    return AddFrame(std::move(f));
}

int TGIFImage::AddFrame(const cb::gfx::TBitmap& source) {
    auto f = std::make_unique<TGIFSubImage>(this);
    f->Assign(source);
    return AddFrame(std::move(f));
}

int TGIFImage::AddFrame(const cb::gfx::TGraphic& source) {
    auto f = std::make_unique<TGIFSubImage>(this);
    f->Assign(source);
    return AddFrame(std::move(f));
}

// An index out of range is ignored; painters stop before the frame goes.
void TGIFImage::DeleteFrame(int index) {
    if (index < 0 || index >= FrameCount()) return;
    StopAllPainters();
    FFrames.erase(FFrames.begin() + index);
    FreeBitmap();
}

// Copies the header fields and the painting and reduction settings named below, then each frame
// via frame Assign. Progress goes by whole frames: with 3 frames it reports 33, 66 and 100.
void TGIFImage::Assign(const TGIFImage& source) {
    if (&source == this) return;
    Reset();
    // Our own handlers hear the copy and stay ours.
    Progress(this, TProgressStage::psStarting, 0, false, "Copying...");
    FHeader.ColorMap().Assign(source.FHeader.ColorMap());
    FHeader.Width = source.FHeader.Width;
    FHeader.Height = source.FHeader.Height;
    FHeader.Packed = source.FHeader.Packed;
    FHeader.BackgroundIndex = source.FHeader.BackgroundIndex;
    FHeader.AspectRatio = source.FHeader.AspectRatio;
    PainterPriority = source.PainterPriority;
    PaintBackground = source.PaintBackground;
    PaintOptions = source.PaintOptions;
    ReductionKind = source.ReductionKind;
    DitherKind = source.DitherKind;
    for (int i = 0; i < source.FrameCount(); ++i) {
        auto f = std::make_unique<TGIFSubImage>(this);
        f->Assign(source.Frame(i));
        AddFrame(std::move(f));
        Progress(this, TProgressStage::psRunning, (i + 1) * 100 / source.FrameCount(), false, "Copying...");
    }
    Progress(this, TProgressStage::psEnding, 100, false, "Copying...");
}

void TGIFImage::Assign(const QImage& source) {
    // The copy outlives Reset, which frees any frame bitmap `source` may be.
    const QImage picture = source;  // may be a frame's or the composed picture of this image
    Reset();
    if (picture.isNull()) return;
    AddFrame(picture);
}

void TGIFImage::Assign(const cb::gfx::TBitmap& source) {
    Reset();
    if (source.Empty()) return;
    AddFrame(source);
}

// A GIF is checked first, then a bitmap, then anything else is drawn into a single frame.
void TGIFImage::Assign(const cb::gfx::TGraphic& source) {
    if (const auto* gif = dynamic_cast<const TGIFImage*>(&source)) {
        Assign(*gif);
        return;
    }
    if (const auto* bitmap = dynamic_cast<const cb::gfx::TBitmap*>(&source)) {
        Assign(*bitmap);
        return;
    }
    Reset();
    if (source.Empty()) return;
    AddFrame(source);
}

// The widest table in the image, global or local.
int TGIFImage::BitsPerPixel() const {
    int b = FHeader.ColorMap().BitsPerPixel();
    for (const auto& f : FFrames) b = std::max(b, f->ColorMap().BitsPerPixel());
    return b;
}

// The widest table's bits minus one, never below 0; this fills the screen descriptor's 3-bit
// resolution field.
int TGIFImage::ColorResolution() const {
    int r = FHeader.ColorMap().BitsPerPixel() - 1;
    for (const auto& f : FFrames) r = std::max(r, f->ColorMap().BitsPerPixel() - 1);
    return std::max(r, 0);
}

// 0 means no frames, which SaveToStream refuses; the loop stops at 2, since no frame can raise it
// further.
int TGIFImage::Version() const {
    int v = FFrames.empty() ? 0 : FHeader.Version();
    for (const auto& f : FFrames) {
        v = std::max(v, f->Version());
        if (v == 2) break;
    }
    return v;
}

void TGIFImage::SetWidth(int w) {
    // A frame that would no longer fit throws before anything changes; an unchanged width sends no
    // event.
    w = std::clamp(w, 0, 65535);  // the logical screen is 16 bits a side
    for (const auto& f : FFrames)
        if (f->Left() + f->Width() > w) throw GIFException("Image width too small for contained frames");
    if (w == FHeader.Width) return;
    FHeader.Width = w;
    FreeBitmap();
    Changed(this);
}

void TGIFImage::SetHeight(int h) {
    h = std::clamp(h, 0, 65535);
    for (const auto& f : FFrames)
        if (f->Top() + f->Height() > h) throw GIFException("Image height too small for contained frames");
    if (h == FHeader.Height) return;
    FHeader.Height = h;
    FreeBitmap();
    Changed(this);
}

// Dithering needs gpDither, and with gpAutoDither it also needs a paletted display.
bool TGIFImage::DitheringInEffect() const {
    return (PaintOptions & gpDither) && (!(PaintOptions & gpAutoDither) || PalettedDisplay());
}

void TGIFImage::SaveToStream(TStream& s) {
    Progress(this, TProgressStage::psStarting, 0, false, "Saving...");
    try {
        // Image data as it is; OptimizeFrames runs only through WriteData.
        const int version = Version();
        if (version == 0) throw GIFException("Unsupported GIF version");
        std::uint8_t h[13];
        std::memcpy(h, version == 2 ? "GIF89a" : "GIF87a", 6);
        const TGIFGlobalColorMap& gct = FHeader.ColorMap();
        // Packed byte: 0x80 global table, 0x08 sorted, bits 4 to 6 resolution, bits 0 to 2 size. A
        // sorted 256-colour global table with resolution 7 gives 0x80 | 0x08 | 0x70 | 0x07 = 0xFF.
        std::uint8_t packed = 0;
        if (gct.Count() > 0) {
            packed |= 0x80;
            if (gct.Optimized()) packed |= 0x08;
        }
        packed |= std::uint8_t((ColorResolution() & 7) << 4);
        // Without a global table the size bits still carry the image's widest local depth.
        packed |= std::uint8_t(((gct.Count() > 0 ? gct.BitsPerPixel() : BitsPerPixel()) - 1) & 7);
        // The header keeps the packed byte just written.
        FHeader.Packed = packed;
        cb::rtl::SetLE16(h + 6, FHeader.Width);
        cb::rtl::SetLE16(h + 8, FHeader.Height);
        h[10] = packed;
        h[11] = FHeader.BackgroundIndex;
        h[12] = FHeader.AspectRatio;
        s.WriteBuffer(h, 13);
        if (packed & 0x80) gct.SaveToStream(s);
        for (int i = 0; i < FrameCount(); ++i) {
            FFrames[std::size_t(i)]->SaveToStream(s);
            Progress(this, TProgressStage::psRunning, (i + 1) * 100 / FrameCount(), false, "Saving...");
        }
        s.WriteU8(0x3B);
    } catch (const EGIFImageGone&) {
        throw;
    } catch (...) {
        Progress(this, TProgressStage::psEnding, 0, true, "Saving...");
        throw;
    }
    Progress(this, TProgressStage::psEnding, 100, true, "Saving...");
}

// Totals run over the whole of one load; LoadFromStream zeroes them before it starts.
void TGIFImage::CountLoaded(std::size_t blocks, std::size_t bytes) {
    FLoadedBlocks += blocks;
    FLoadedBytes += bytes;
    CheckGIFBlocks(FLoadedBlocks, FLoadedBytes);
}

// On any error the stream returns to where the image began. Only the first three signature bytes
// are checked, case-insensitively; the version letters are not.
void TGIFImage::LoadFromStream(TStream& s) {
    Progress(this, TProgressStage::psStarting, 0, false, "Loading...");
    Reset();
    FLoadedBlocks = FLoadedBytes = 0;
    const std::int64_t start = s.Position();
    try {
        std::uint8_t sig[6];
        const auto isGif = [&]() {
            return s.Read(sig, 6) == 6 && std::toupper(sig[0]) == 'G' && std::toupper(sig[1]) == 'I' &&
                   std::toupper(sig[2]) == 'F';
        };
        if (!isGif()) {
            // A second try reads the signature 4 bytes after the starting position.
            s.SetPosition(start + 4);
            if (!isGif()) throw GIFException("Invalid GIF signature");
        }
        std::uint8_t d[7];
        readExact(s, d, 7);
        FHeader.Width = cb::rtl::GetLE16(d);
        FHeader.Height = cb::rtl::GetLE16(d + 2);
        FHeader.Packed = d[4];
        FHeader.BackgroundIndex = d[5];
        FHeader.AspectRatio = d[6];
        // As for local tables, a size field of 7 means 2 << 7 = 256 entries.
        if (d[4] & 0x80)
            FHeader.ColorMap().LoadFromStream(s, 2 << (d[4] & 7));
        else
            FHeader.ColorMap().Clear();
        const std::int64_t size = s.Size();
        std::uint64_t pixels = 0;
        std::uint8_t b;
        // Zero bytes between blocks are skipped; `more` is false at the end of the stream.
        bool more = skipZeros(s, b);
        while (more && b != 0x3B) {
            // A byte that is neither introducer nor separator ends the frames; it warns only when
            // more bytes follow it.
            if (b != 0x21 && b != 0x2C) {
                // A last stray byte stands where the trailer belongs.
                if (s.Position() < size) Warning(this, 1, "Unknown GIF block type");
                s.Seek(-1, TSeekOrigin::soCurrent);
                break;
            }
            // Steps back so the frame reads its own introducer or separator.
            s.Seek(-1, TSeekOrigin::soCurrent);
            auto f = std::make_unique<TGIFSubImage>(this);
            // A warning of the frame's blocks may free this image while the
            // frame is still the reader's own: it then forgets the image
            // before it and its blocks go.
            cb::rtl::TObjectRef<TGIFImage> reading(this);
            reading.OnGone = [frame = f.get()] {  // local: the reference lives within this frame's reading
                frame->FImage = nullptr;
            };
            f->LoadFromStream(s);
            // Adds each frame's pixel count to a running total, which is checked against the image
            // limit after the frame is read.
            pixels += f->Pixels().size();
            if (pixels > GIFPixelLimit()) throw GIFException("GIF image too large");
            TGIFSubImage* frame = f.get();
            FFrames.push_back(std::move(f));
            if (RenderWhileLoading && !frame->Empty()) frame->Bitmap();
            Progress(this, TProgressStage::psRunning, size > 0 ? int(s.Position() * 100 / size) : 0, RenderWhileLoading,
                     "Loading...");
            more = skipZeros(s, b);
        }
        // The trailer is put back so the check below reads it. Another byte there warns; a stream
        // that just ends does not.
        if (more && b == 0x3B) s.Seek(-1, TSeekOrigin::soCurrent);
        if (readByte(s, b) && b != 0x3B) Warning(this, 1, "Invalid Image trailer");
    } catch (const EGIFImageGone&) {
        s.SetPosition(start);
        throw;
    } catch (...) {
        s.SetPosition(start);
        Progress(this, TProgressStage::psEnding, 0, true, "Loading...");
        throw;
    }
    Progress(this, TProgressStage::psEnding, 100, true, "Loading...");
    Changed(this);
}

// OptimizeFrames runs first when OptimizeWhenStreamed is set, so writing can change this image.
void TGIFImage::WriteData(TStream& s) {
    if (OptimizeWhenStreamed)
        OptimizeFrames(ofCropFrames | ofMergeFrames | ofCleanUp | ofSortColors | ofReduceColors, rkNone, 8, dkNearest);
    SaveToStream(s);
}

void TGIFImage::LoadFromFile(const std::string& fileName) {
    cb::rtl::TMemoryStream m;
    // The whole file is read into memory (LoadFromFile is given a figure of 64 MiB) and parsed
    // from there.
    m.LoadFromFile(fileName, 64u * 1024u * 1024u);
    LoadFromStream(m);
}

void TGIFImage::SaveToFile(const std::string& fileName) const {
    // Commit runs only after SaveToStream returns; an exception skips it.
    cb::rtl::TAtomicFileStream f(fileName);
    const_cast<TGIFImage*>(this)->SaveToStream(f);
    f.Commit();
}

}  // namespace cb::gif
