/*
 * Reads GIF data into frames that keep their LZW code streams as read and decode them into indexed
 * QImages only when asked, and writes frames back out, encoding any frame that has a picture but
 * no codes. TKitGIFImage holds the copy-on-write screen data (FData), the canvas size, the loop
 * settings and the frames. Each TKitGIFFrame holds a copy-on-write TGIFItem (codes, size, colour
 * table), an optional picture and its extensions. Reading runs ReadOwnCopy, then ReadBlocks, then
 * ReadFrame for each frame; drawing runs Draw, DrawFrame, FrameBitmap and DecodeOnce; writing runs
 * WriteGIF, EncodeAllFrames and SyncExtensions. Progress and change handlers may free the image,
 * canvas or stream, or give a frame other data mid-work, so work checks object refs, compares item
 * pointers, retries up to kWorkTries times and throws EGIFImageGone once the image is gone.
 */
#include "gif/KitGIFImage.h"

#include "gif/GIFDrawArea.h"
#include "gif/GIFException.h"
#include "gif/GIFImage.h"
#include "gif/GIFLzwDecoder.h"
#include "gif/GIFLzwEncoder.h"
#include "gif/GIFReduction.h"
#include "gif/GIFSubBlocks.h"
#include "platform/gfx/Canvas.h"
#include "platform/rtl/LittleEndian.h"
#include "platform/rtl/LiveItems.h"
#include "platform/rtl/ScopeGuard.h"

#include <QBuffer>
#include <QImage>
#include <QMimeData>

#include <algorithm>
#include <cctype>
#include <cstdint>
#include <cstdio>
#include <cstring>

namespace cb::gif {

// Clipboard format private to this code: a 32-bit byte count followed by whole GIF bytes, as
// WriteGIF(m, true) builds them and LoadFromMimeData reads them.
const char* const kGIFImageMime = "application/x-cb-gif-image";
const char* const kGIFFileMime = "image/gif";

// Shared by all images: when true, cut-off or corrupt data marks frames Damaged and reading goes
// on; when false, the same data throws instead.
bool TKitGIFImage::TolerateDamage = true;

namespace {

using EGIF = EInvalidGraphicOperation;

// How often a frame whose progress handlers keep giving it other data is
// decoded or encoded again before the work gives up.
constexpr int kWorkTries = 3;

// A function-local static, so the default is built on first use. The default quantizes to at most
// 8 bits, or maps to grey when the flag is set. The flag is passed by reference, so a reducer can
// set it to say the result is grey.
TKitGIFImage::TReducer& reducerSlot() {
    static TKitGIFImage::TReducer r = [](const QImage& rgb, bool& grey) {
        return Reduce(rgb, grey ? rkGrayScale : rkQuantize, dkNearest, 8);
    };
    return r;
}

// Smallest b of at least 1 with 2^b >= n: 2 gives 1, 16 gives 4, 17 gives 5, 256 gives 8; any n up
// to 2 gives 1.
int bitsForCount(int n) {
    int b = 1;
    while ((1 << b) < n) ++b;
    return b;
}

// Table bits of a table whose count is a power of two from 2 to 256.
int exactBits(int count) {
    for (int b = 1; b <= 8; ++b)
        if ((1 << b) == count) return b;
    throw EGIF("Wrong number of colors; must be a power of 2");
}

// fixed[0] is the application block's size byte. memcmp compares only n bytes, so a size of 8
// matches on the name alone. Only the first sub-block counts, and only when it has at least 3
// bytes and starts with 1; its bytes 1 and 2 are the little-endian loop count. count is left
// untouched when false is returned.
bool isLoopBlock(const std::array<std::uint8_t, 13>& fixed, const TGIFTextLines& blocks, int& count) {
    // The identifier bytes, as many as the block size says: the eight of
    // the name at least, with the authentication code or part of it.
    const std::size_t n = fixed[0];
    if (n < 8 || n > 11) return false;
    const char* id = reinterpret_cast<const char*>(fixed.data() + 1);
    if (std::memcmp(id, "NETSCAPE2.0", n) != 0 && std::memcmp(id, "ANIMEXTS1.0", n) != 0) return false;
    bool loop = false, first = true;
    blocks.ForEach([&](std::string_view b) {
        if (first && b.size() >= 3 && std::uint8_t(b[0]) == 1) {
            loop = true;
            count = cb::rtl::GetLE16(b.data() + 1);
        }
        first = false;
    });
    return loop;
}

// A sub-block end where a frame's codes may stop without their terminator:
// the file position there and the bytes of codes before it.
struct TOpenEnd {
    // At is the position of a sub-block's size byte (or the data end), Joined the number of code
    // bytes in the sub-blocks before it.
    std::size_t At, Joined;
};

// A byte that opens an extension, a frame or the trailer.
bool mayStartBlock(std::uint8_t b) {
    // In the GIF format these are the extension introducer, the image separator and the trailer.
    // ReadFrame uses this to find size bytes that might instead be the start of the next block.
    return b == '!' || b == ',' || b == ';';
}

// Reads sub-blocks, one line each, counting them and their bytes; false
// when the data ends inside them.
bool readSubBlocks(const std::uint8_t* d, std::size_t size, std::size_t& pos, TGIFTextLines& out, std::size_t& blocks,
                   std::size_t& bytes) {
    // Counts are added to what the caller passes, not reset. On true, pos is just past the zero
    // terminator; when a sub-block is cut short, pos is set to size.
    while (pos < size) {
        const std::size_t n = d[pos++];
        if (n == 0) return true;
        if (n > size - pos) {
            pos = size;
            return false;
        }
        out.Append(std::string_view(reinterpret_cast<const char*>(d + pos), n));
        ++blocks;
        bytes += n;
        pos += n;
    }
    return false;
}

// Always 256 entries, so every index an 8-bit image can hold has a colour. Entries past the table
// or past entries stay mid-grey, and every entry is opaque.
QList<QRgb> tableOf(const TRgbTable& t, int entries) {
    QList<QRgb> q(256, qRgb(128, 128, 128));
    for (int i = 0; i < std::min(t.Count, entries); ++i)
        q[i] = qRgb(t.Entries[std::size_t(i)][0], t.Entries[std::size_t(i)][1], t.Entries[std::size_t(i)][2]);
    return q;
}

}  // namespace

void TKitGIFImage::SetReducer(TReducer reducer) {
    // Replaces the reducer for every image, not just one.
    reducerSlot() = std::move(reducer);
}

const TKitGIFImage::TReducer& TKitGIFImage::Reducer() {
    return reducerSlot();
}

// Frame.

TKitGIFFrame::TKitGIFFrame(TKitGIFImage* owner) : FOwner(owner), FItem(std::make_shared<TGIFItem>()) {}

TKitGIFFrame::~TKitGIFFrame() = default;

// A fresh item rather than a cleared one, so any other frame sharing the old item keeps its data.
void TKitGIFFrame::ResetData() {
    FItem = std::make_shared<TGIFItem>();
    FBitmap.reset();
    FExtensions.clear();
    Origin = {0, 0};
    Interlaced = Damaged = Grey = false;
    ClearColor = cb::gfx::clNone;
    TransparentIndex = -1;
    DelayMs = 0;
    DisposalCode = 0;
    OwnColorTable = false;
}

TGIFItem& TKitGIFFrame::MutableItem() {
    // Copy-on-write: when another frame (after Assign) or a running decode or encode shares the
    // item, it gets a copy, so the pointer changes. DecodeOnce and EncodeOnce compare pointers, so
    // any write through here during their handlers counts as a change.
    if (FItem.use_count() > 1) FItem = std::make_shared<TGIFItem>(*FItem);
    return *FItem;
}

int TKitGIFFrame::Width() const {
    // An assigned or decoded picture wins. Without one, a frame with no codes reports 0, whatever
    // its item says.
    if (FBitmap) return FBitmap->width();
    return FItem->CodeStream.empty() ? 0 : FItem->Width;
}

int TKitGIFFrame::Height() const {
    if (FBitmap) return FBitmap->height();
    return FItem->CodeStream.empty() ? 0 : FItem->Height;
}

TGIFTextLines* TKitGIFFrame::FrameComment(bool create) {
    // Kind 3 is the comment extension (label 0xFE in ReadBlocks). The first one found is returned;
    // create appends an empty one. The pointer is into FExtensions, so it goes stale when that
    // vector grows.
    for (TExtension& e : FExtensions)
        if (e.Kind == 3) return &e.SubBlocks;
    if (!create) return nullptr;
    FExtensions.push_back({3, {}, {}});
    return &FExtensions.back().SubBlocks;
}

void TKitGIFFrame::ReadFrame(const std::uint8_t* d, std::size_t size, std::size_t& pos,
                             std::vector<TExtension>&& kept) {
    // Expects pos just past the ',' separator; leaves pos just past the frame. kept holds the
    // extensions read since the last frame, which become this frame's.
    TGIFItem& item = MutableItem();
    try {
        // The image descriptor is 9 bytes: left, top, width and height as 16-bit little-endian
        // values, then the packed byte.
        if (size - pos < 9) {
            pos = size;
            throw EGIF("Stream read error");
        }
        const std::uint8_t* desc = d + pos;
        pos += 9;
        Origin = {cb::rtl::GetLE16(desc), cb::rtl::GetLE16(desc + 2)};
        int w = cb::rtl::GetLE16(desc + 4), h = cb::rtl::GetLE16(desc + 6);
        item.Packed = desc[8];
        Interlaced = desc[8] & 0x40;
        if (desc[8] & 0x80) {
            // Bits 0 to 2 of the packed byte give the local table size as a power of two: a value
            // of 7 gives 256 entries, so 768 bytes of table.
            item.BitsPerPixel = (desc[8] & 7) + 1;
            const int n = 1 << item.BitsPerPixel;
            if (size - pos < std::size_t(n) * 3) {
                pos = size;
                throw EGIF("Stream read error");
            }
            item.ColorTable.Count = n;
            std::memcpy(item.ColorTable.Entries.data(), d + pos, std::size_t(n) * 3);
            pos += std::size_t(n) * 3;
            OwnColorTable = true;
        } else {
            item.ColorTable.Count = 0;
        }
        // The code stream, verbatim. Data that ends before its terminator
        // (inside a sub-block, or between them) leaves the frame damaged,
        // unless the codes up to the end of a whole sub-block give every
        // pixel and the file ends or another block may begin there: the
        // frame is whole then, and ends with that sub-block and a terminator.
        const std::size_t start = pos;
        // The first byte of the code stream is the LZW minimum code size; the sub-blocks follow
        // it.
        if (pos < size) ++pos;  // minimum code size
        bool terminated = false;
        std::vector<TOpenEnd> ends;
        std::size_t joined = 0;
        while (pos < size) {
            const std::size_t n = d[pos];
            if (n == 0) {
                ++pos;
                terminated = true;
                break;
            }
            // cut: the size byte promises more bytes than remain. For example, n of 200 with 50
            // bytes left is cut, and its size byte is still recorded, since the codes before it
            // might already fill the frame.
            const bool cut = n > size - pos - 1;
            // A size byte of 33, 44 or 59 reads as '!', ',' or ';', so the codes might just as
            // well end there with the next block starting.
            if (cut || mayStartBlock(d[pos])) ends.push_back({pos, joined});
            if (cut) {
                pos = size;
                break;
            }
            pos += 1 + n;
            joined += n;
            // Data ending exactly after a whole sub-block is also a possible end.
            if (pos == size) ends.push_back({pos, joined});
        }
        item.CodeStream.assign(d + start, d + std::min(pos, size));
        // Recovery is tried only with a minimum code size from 2 to 9 and at least one possible
        // end.
        if (!ends.empty() && start < size && d[start] >= 2 && d[start] <= 9) {
            // A zero width or height stands for the canvas size, as it does further down.
            const int fw = w ? w : FOwner->FCanvasWidth, fh = h ? h : FOwner->FCanvasHeight;
            const std::uint64_t pixels = std::uint64_t(fw) * std::uint64_t(fh);
            if (pixels > 0 && pixels <= GIFPixelLimit()) {
                std::vector<std::uint8_t> codes;
                // Joins the codes up to the last possible end, skipping the minimum-code-size
                // byte, and asks how many code bytes the pixel count needs. A result of SIZE_MAX
                // is taken as no count.
                JoinSubBlocks(d, ends.back().At, start + 1, codes);
                const std::size_t needed = LZWBytesForPixels(d[start], codes.data(), codes.size(), pixels);
                const auto end =
                    std::find_if(ends.begin(), ends.end(), [&](const TOpenEnd& e) { return e.Joined >= needed; });
                if (needed != SIZE_MAX && end != ends.end()) {
                    item.CodeStream.assign(d + start, d + end->At);
                    item.CodeStream.push_back(0);
                    pos = end->At;
                    terminated = true;
                }
            }
        }
        if (!terminated) Damaged = true;
        // Only stops reading when damage is not tolerated; with tolerance the frame is kept and
        // marked Damaged.
        if (Damaged && !TKitGIFImage::TolerateDamage) throw EGIF("Stream read error");
        if (w == 0) w = FOwner->FCanvasWidth;
        if (h == 0) h = FOwner->FCanvasHeight;
        // Multiplied in 64 bits, so 65535 x 65535 cannot overflow before the limit check.
        if (std::uint64_t(w) * std::uint64_t(h) > GIFPixelLimit()) throw EGIF("GIF image too large");
        item.Width = w;
        item.Height = h;
        // A frame without a local table takes a copy of the global table and bits as they are now;
        // later changes to the global table do not reach it.
        if (!OwnColorTable) {
            item.ColorTable = FOwner->FData->ColorTable;
            item.BitsPerPixel = FOwner->FData->BitsPerPixel;
        }
        DelayMs = 0;
        // Several graphic controls may precede a frame: transparency and disposal come from the
        // last one, and the delay is the largest of them.
        FExtensions = std::move(kept);
        for (const TExtension& e : FExtensions) {
            if (e.Kind != 0) continue;
            // Layout of a graphic control as read: Fixed[0] size byte, Fixed[1] packed (bit 0
            // transparency, bits 2 to 4 disposal), Fixed[2..3] delay in hundredths of a second,
            // Fixed[4] transparent index.
            const std::uint8_t packed = e.Fixed[1];
            if (packed & 1) {
                const int index = e.Fixed[4];
                // An index outside the table is ignored, leaving the values an earlier graphic
                // control set.
                if (index < item.ColorTable.Count) {
                    ClearColor = item.ColorTable.ColorAt(index);
                    TransparentIndex = index;
                }
            } else {
                ClearColor = cb::gfx::clNone;
                TransparentIndex = -1;
            }
            // Milliseconds in 16 bits: a longer delay is held to 65535 ms, not wrapped.
            DelayMs = std::uint16_t(std::min(std::max<int>(10 * cb::rtl::GetLE16(e.Fixed.data() + 2), DelayMs), 65535));
            DisposalCode = (packed >> 2) & 7;
        }
    } catch (...) {
        // A frame that failed leaves no partial codes behind; the exception goes on to the caller.
        FItem->CodeStream.clear();
        throw;
    }
}

void TKitGIFFrame::Report(TProgressStage stage, int percent, const std::string& message) {
    // A progress handler may free this frame along with its image. The ref tests false afterwards,
    // and EGIFImageGone is thrown so no caller touches the freed frame's members.
    const cb::rtl::TObjectRef<TKitGIFFrame> self(this);
    FOwner->ReportProgress(stage, percent, message);
    if (!self) throw EGIFImageGone();
}

const QImage& TKitGIFFrame::FrameBitmap() {
    // A picture already there is returned as it is. Otherwise the frame is decoded, and again
    // whenever a handler gave it other data during the decode, up to kWorkTries times in all. A
    // frame with no codes that is not damaged ends with an empty QImage.
    for (int attempt = 0;; ++attempt) {
        if (FBitmap && !FBitmap->isNull()) return *FBitmap;
        // Asked from a handler of its own decoding: nothing decoded yet.
        if (FDecoding) {
            if (!FBitmap) FBitmap = std::make_unique<QImage>();
            return *FBitmap;
        }
        if (attempt == kWorkTries) throw EGIF("GIF frame not decoded: it changed at every try while it was decoded");
        if (DecodeOnce()) break;
        // Given other data meanwhile: on with what it holds now.
    }
    if (!FBitmap) FBitmap = std::make_unique<QImage>();
    return *FBitmap;
}

bool TKitGIFFrame::DecodeOnce() {
    // Starts from an empty picture, so a picture assigned by a handler during decoding shows as
    // not null and counts as a change.
    FBitmap = std::make_unique<QImage>();
    // Held while the progress handlers run: one may give the frame other
    // data, which the decoding then leaves to it.
    const std::shared_ptr<const TGIFItem> held = FItem;
    const TGIFItem& item = *held;
    // A change is a new item (any MutableItem copy or Assign) or a picture put in meanwhile.
    const auto changed = [&] { return FItem != held || (FBitmap && !FBitmap->isNull()); };
    bool damaged = Damaged;
    // A damaged frame whose codes were cut off whole shows index 0.
    if (item.CodeStream.empty() && !damaged) return true;
    // Bits outside 1 to 8 cannot be a GIF table size and are refused even when damage is
    // tolerated.
    const int bits = item.BitsPerPixel;
    if (bits < 1 || bits > 8) throw EGIF("Wrong number of colors; must be a power of 2");
    // The table width used: bits 1 takes 2 entries, 2 to 4 take 16, and 5 to 8 take 256. For
    // example, bits 3 reads up to 16 entries of the item's table.
    const int depth = bits == 1 ? 1 : (bits <= 4 ? 4 : 8);
    if (item.Width <= 0 || item.Height <= 0)
        throw EGIF("GIF image has no pixels (" + std::to_string(item.Width) + " x " + std::to_string(item.Height) +
                   ")");
    QImage img(item.Width, item.Height, QImage::Format_Indexed8);
    if (img.isNull()) throw EGIF("GIF image too large");
    img.fill(0);
    QList<QRgb> table = tableOf(item.ColorTable, 1 << depth);
    // Left out when drawn transparently, its own colour when drawn opaquely.
    if (TransparentIndex >= 0) table[TransparentIndex] &= 0x00FFFFFFu;
    img.setColorTable(table);
    const cb::rtl::TObjectRef<TKitGIFFrame> self(this);
    // Lets FrameBitmap calls from this decode's handlers return an empty picture rather than
    // decode again. The scope guard clears the flag only if the frame still exists.
    FDecoding = true;
    const auto decoded = cb::rtl::OnScopeExit([&] {
        if (self) FDecoding = false;
    });
    Report(TProgressStage::psStarting, 0, "");
    try {
        // No codes at all decode as codes that end at once.
        int m = item.CodeStream.empty() ? 2 : item.CodeStream[0];
        // Tolerated out-of-range sizes are clamped: 12 decodes as 9, and 1 as 2.
        if (m < 2 || m > 9) {
            if (!TKitGIFImage::TolerateDamage) throw EGIF("GIF code size not in range 2 to 9");
            damaged = true;
            m = std::clamp(m, 2, 9);
        }
        std::vector<std::uint8_t> codes;
        if (!item.CodeStream.empty()) JoinSubBlocks(item.CodeStream.data(), item.CodeStream.size(), 1, codes);
        // Zero-filled, so pixels the codes never reach show index 0.
        std::vector<std::uint8_t> px(std::size_t(item.Width) * std::size_t(item.Height), 0);
        const TLZWDecodeResult r =
            LZWDecode(m, codes.data(), codes.size(), px.data(), px.size(), item.Width, item.Height, Interlaced,
                      [this](int percent) { Report(TProgressStage::psRunning, percent, ""); });
        if (r.Damaged()) {
            if (!TKitGIFImage::TolerateDamage)
                throw EGIF(r.Stop == TLZWStop::OutOfData ? "Stream read error" : "GIF encoded data is corrupt");
            damaged = true;
        }
        // Pixels are masked by the colour table's bits.
        const std::uint8_t mask = std::uint8_t((1 << bits) - 1);
        for (int y = 0; y < item.Height; ++y) {
            std::uint8_t* row = img.scanLine(y);
            const std::uint8_t* in = px.data() + std::size_t(y) * std::size_t(item.Width);
            for (int x = 0; x < item.Width; ++x) row[x] = in[x] & mask;
        }
    } catch (const EGIFImageGone&) {
        throw;
    } catch (const std::exception& e) {
        // The data that failed is no longer the frame's: on with what it holds.
        if (changed()) return false;
        // After a failure no picture is kept, so the next FrameBitmap call tries again. The end of
        // the work is reported with the error text before the rethrow.
        FBitmap.reset();
        FOwner->ReportProgress(TProgressStage::psEnding, 0, e.what());
        throw;
    }
    // Another handler-made change after a whole decode: the picture is dropped and FrameBitmap
    // decodes the new data.
    if (changed()) return false;
    Damaged = damaged;
    // Marks the whole image damaged as well; nothing here ever clears the image's flag.
    if (Damaged) FOwner->FDamaged = true;
    if (!FBitmap) FBitmap = std::make_unique<QImage>();
    *FBitmap = std::move(img);
    Report(TProgressStage::psEnding, 100, "");
    return FItem == held;
}

void TKitGIFFrame::DrawFrame(cb::gfx::TCanvas& canvas, const cb::gfx::TRect& target, bool transparent) {
    const cb::gfx::TRect r = HeldDrawRect(target);
    // An empty target returns before any decoding is done.
    if (r.IsEmpty()) return;
    // Decoding reports progress, whose handler may free the canvas.
    const cb::rtl::TObjectRef<cb::gfx::TCanvas> shownOn(&canvas);
    const QImage& bmp = FrameBitmap();
    if (bmp.isNull() || !shownOn) return;
    const cb::gfx::TRect src{0, 0, bmp.width(), bmp.height()};
    // Indexed pictures carry transparency in their table: the transparent entry has zero alpha.
    // Opaque drawing works on a copy whose entries are all forced to full alpha, so that index
    // shows its own colour.
    if (bmp.format() == QImage::Format_Indexed8) {
        if (transparent) {
            canvas.DrawImage(r, bmp, src);
            return;
        }
        QImage opaque = bmp;
        QList<QRgb> t = opaque.colorTable();
        for (QRgb& c : t) c |= 0xFF000000u;
        opaque.setColorTable(t);
        canvas.DrawImage(r, opaque, src);
        return;
    }
    // From here on the picture is one assigned but not yet encoded, in whatever format it came.
    if (!transparent) {
        canvas.DrawImage(r, bmp.hasAlphaChannel() ? bmp.convertToFormat(QImage::Format_RGB32) : bmp, src);
        return;
    }
    if (ClearColor == cb::gfx::clNone) {
        canvas.DrawImage(r, bmp, src);
        return;
    }
    // A picture not yet encoded leaves out its clear colour.
    QImage keyed = bmp.convertToFormat(QImage::Format_ARGB32);
    // ClearColor holds red in its low byte, then green, then blue. Each pixel whose RGB matches it
    // becomes fully transparent black.
    const QRgb key = qRgb(int(ClearColor & 0xFF), int((ClearColor >> 8) & 0xFF), int((ClearColor >> 16) & 0xFF));
    for (int y = 0; y < keyed.height(); ++y) {
        QRgb* row = reinterpret_cast<QRgb*>(keyed.scanLine(y));
        for (int x = 0; x < keyed.width(); ++x)
            if ((row[x] & 0xFFFFFFu) == (key & 0xFFFFFFu)) row[x] = 0;
    }
    canvas.DrawImage(r, keyed, src);
}

void TKitGIFFrame::AssignNothing() {
    // Leaves the canvas size as it is: RecalcCanvasSize only ever grows it.
    FItem = std::make_shared<TGIFItem>();
    FBitmap.reset();
    if (FOwner) FOwner->RecalcCanvasSize();
}

void TKitGIFFrame::Assign(const TKitGIFFrame& source) {
    // Shares the source's item; MutableItem copies it before either frame writes to it. A frame
    // from another image, or from none, must write its colour table with itself, so OwnColorTable
    // is forced on. Graphic controls are not copied, since SyncExtensions rebuilds them from the
    // fields; only non-empty comments are copied.
    if (&source == this) return;
    FItem = source.FItem;
    OwnColorTable = source.FOwner == FOwner ? source.OwnColorTable : true;
    Origin = source.Origin;
    Interlaced = source.Interlaced;
    FBitmap = source.FBitmap ? std::make_unique<QImage>(*source.FBitmap) : nullptr;
    ClearColor = source.ClearColor;
    TransparentIndex = source.TransparentIndex;
    DelayMs = source.DelayMs;
    DisposalCode = source.DisposalCode;
    Grey = source.Grey;
    Damaged = source.Damaged;
    FExtensions.clear();
    for (const TExtension& e : source.FExtensions)
        if (e.Kind == 3 && !e.SubBlocks.Empty()) FExtensions.push_back(e);
    if (FOwner) FOwner->RecalcCanvasSize();
}

void TKitGIFFrame::Assign(const QImage& source) {
    if (source.isNull()) {
        AssignNothing();
        return;
    }
    // A fresh item without codes, so the picture is encoded at the next write. Origin, delay and
    // disposal are kept, but transparency is cleared.
    FItem = std::make_shared<TGIFItem>();
    FBitmap = std::make_unique<QImage>(source);
    TransparentIndex = -1;
    ClearColor = cb::gfx::clNone;
    if (FOwner) FOwner->RecalcCanvasSize();
}

void TKitGIFFrame::AssignTo(cb::gfx::TBitmap& target) {
    // The target is emptied first, so nothing of its old state remains beside the new picture.
    const QImage picture = FrameBitmap();  // may decode; the target may be drawn from it later
    target.Assign(cb::gfx::TBitmap());
    target.SetImage(picture);
    if (ClearColor != cb::gfx::clNone) {
        target.SetTransparentColor(ClearColor);
        target.SetTransparent(true);
    }
}

void TKitGIFFrame::Assign(const cb::gfx::TBitmap& source) {
    if (source.Empty()) {
        AssignNothing();
        return;
    }
    Assign(source.Image());
    // The mask drops the top byte, leaving only the RGB of the transparent colour.
    if (source.Transparent()) ClearColor = source.TransparentColor() & 0xFFFFFF;
}

void TKitGIFFrame::Assign(const TKitGIFImage& source) {
    if (source.FrameCount() == 0) return;
    // An active frame of -1 (or out of range) is clamped, so frame 0 or the last frame is taken.
    Assign(source.FrameAt(std::clamp(source.ActiveFrame(), 0, source.FrameCount() - 1)));
}

void TKitGIFFrame::Assign(const cb::gfx::TGraphic& source) {
    if (const auto* bitmap = dynamic_cast<const cb::gfx::TBitmap*>(&source)) {
        Assign(*bitmap);
        return;
    }
    if (const auto* image = dynamic_cast<const TKitGIFImage*>(&source)) {
        Assign(*image);
        return;
    }
    if (source.Empty()) {
        AssignNothing();
        return;
    }
    // Pixels the source does not draw keep this fill, red and blue in full. When the source is
    // transparent, the fill becomes the clear colour, and so does any source pixel that happens to
    // have the same colour.
    constexpr cb::gfx::TColor kFill = 0xFF00FF;
    QImage picture(source.Width(), source.Height(), QImage::Format_RGB32);
    if (picture.isNull()) throw EGIF("GIF image too large");
    picture.fill(qRgb(0xFF, 0x00, 0xFF));
    {
        // Scoped, so drawing is finished before the picture is copied into the frame.
        cb::gfx::TCanvas canvas(&picture);
        source.Draw(canvas, {0, 0, picture.width(), picture.height()});
    }
    const bool transparent = source.Transparent();
    Assign(picture);
    if (transparent) ClearColor = kFill;
}

void TKitGIFFrame::EncodeFromBitmap() {
    // Asked from a handler of its own work (the image saved meanwhile): it
    // has no codes yet, nor a picture of them.
    if (FEncoding) throw EGIF("GIF image not written: a frame of it is being encoded");
    if (FDecoding) throw EGIF("GIF image not written: a frame of it is being decoded");
    for (int attempt = 0;; ++attempt) {
        if (attempt == kWorkTries)
            throw EGIF("GIF image not written: a frame changed at every try while it was encoded");
        if (EncodeOnce()) return;
        // Given other data meanwhile: codes given are kept, a picture given is encoded.
        if (!FItem->CodeStream.empty()) return;
    }
}

bool TKitGIFFrame::EncodeOnce() {
    // Returns false when a handler changed the frame during encoding, leaving the result unused.
    if (!FBitmap || FBitmap->isNull()) throw EGIF("No GIF Data to write");
    // The logical screen is 16-bit.
    if (Origin.X + FBitmap->width() > 65535 || Origin.Y + FBitmap->height() > 65535)
        throw EGIF("GIF image encoding error: a GIF holds at most 65535 x 65535 pixels");
    QImage img = *FBitmap;
    // Mono pictures are widened so that every scanline has one byte per pixel.
    if (img.format() == QImage::Format_Mono || img.format() == QImage::Format_MonoLSB)
        img = img.convertToFormat(QImage::Format_Indexed8);
    int transparent = -1;
    if (img.format() != QImage::Format_Indexed8) {
        // Pixels left out (alpha, or the clear colour) keep an index of their own.
        const QImage argb = img.convertToFormat(QImage::Format_ARGB32);
        std::vector<bool> clear(std::size_t(argb.width()) * std::size_t(argb.height()), false);
        bool anyClear = false;
        const QRgb key =
            qRgb(int(ClearColor & 0xFF), int((ClearColor >> 8) & 0xFF), int((ClearColor >> 16) & 0xFF)) & 0xFFFFFF;
        for (int y = 0; y < argb.height(); ++y) {
            const QRgb* row = reinterpret_cast<const QRgb*>(argb.constScanLine(y));
            for (int x = 0; x < argb.width(); ++x) {
                // A pixel counts as left out when it is less than half opaque or matches the clear
                // colour.
                const bool c = qAlpha(row[x]) < 128 || (ClearColor != cb::gfx::clNone && (row[x] & 0xFFFFFF) == key);
                clear[std::size_t(y) * std::size_t(argb.width()) + std::size_t(x)] = c;
                anyClear |= c;
            }
        }
        // The frame says it was made grey when the reduction made it so.
        img = TKitGIFImage::Reducer()(argb.convertToFormat(QImage::Format_RGB32), Grey);
        if (img.isNull() || img.format() != QImage::Format_Indexed8) throw EGIF("GIF image encoding error");
        if (anyClear) {
            // Free the last entry for the left-out pixels, mapping its users to their nearest other colour.
            QList<QRgb> t = img.colorTable();
            // Padded to 256 entries so index 255 exists. Pixels already on 255 move to the entry
            // nearest to it by summed channel difference; then every left-out pixel takes 255, and
            // that entry is set to black.
            t.resize(256, qRgb(0, 0, 0));
            transparent = 255;
            int best = 0, bestD = 1 << 30;
            for (int i = 0; i < 255; ++i) {
                const int d = std::abs(qRed(t[i]) - qRed(t[255])) + std::abs(qGreen(t[i]) - qGreen(t[255])) +
                              std::abs(qBlue(t[i]) - qBlue(t[255]));
                if (d < bestD) bestD = d, best = i;
            }
            for (int y = 0; y < img.height(); ++y) {
                std::uint8_t* row = img.scanLine(y);
                for (int x = 0; x < img.width(); ++x) {
                    if (row[x] == 255) row[x] = std::uint8_t(best);
                    if (clear[std::size_t(y) * std::size_t(img.width()) + std::size_t(x)]) row[x] = 255;
                }
            }
            t[255] = qRgb(0, 0, 0);
            img.setColorTable(t);
        }
    } else {
        // The entry left out: the transparent index, a see-through entry of
        // the picture's table, or the entry of the clear colour.
        const QList<QRgb> t = img.colorTable();
        // Priority: a TransparentIndex inside the table, else the first entry less than half
        // opaque, else the first entry with the clear colour's RGB.
        transparent = TransparentIndex >= 0 && TransparentIndex < t.size() ? TransparentIndex : -1;
        for (int i = 0; transparent < 0 && i < t.size(); ++i)
            if (qAlpha(t[i]) < 128) transparent = i;
        if (transparent >= 0) {
            // Every see-through entry's pixels share the one index.
            for (int y = 0; y < img.height(); ++y) {
                std::uint8_t* row = img.scanLine(y);
                for (int x = 0; x < img.width(); ++x)
                    if (row[x] < t.size() && qAlpha(t[row[x]]) < 128) row[x] = std::uint8_t(transparent);
            }
        } else if (ClearColor != cb::gfx::clNone) {
            const QRgb key =
                qRgb(int(ClearColor & 0xFF), int((ClearColor >> 8) & 0xFF), int((ClearColor >> 16) & 0xFF));
            for (int i = 0; transparent < 0 && i < t.size(); ++i)
                if ((t[i] & 0xFFFFFFu) == (key & 0xFFFFFFu)) transparent = i;
        }
    }
    const QList<QRgb> ct = img.colorTable();
    // Rounded up to 2, 16 or 256 entries. For example, 5 colours take 16 entries, with entries 5
    // to 15 filled with black below.
    const int count = ct.size() <= 2 ? 2 : (ct.size() <= 16 ? 16 : 256);
    const int depth = count == 2 ? 1 : (count == 16 ? 4 : 8);
    // Encoded apart from the frame while the progress handlers run: one may
    // give the frame other data, which the encoding then leaves to it.
    const std::shared_ptr<const TGIFItem> before = FItem;
    // A QImage's cacheKey changes when it is modified or replaced, so a new picture given by a
    // handler is detected.
    const qint64 picture = FBitmap->cacheKey();
    const auto changed = [&] { return FItem != before || !FBitmap || FBitmap->cacheKey() != picture; };
    TGIFItem item;
    item.ColorTable.Count = count;
    for (int i = 0; i < count; ++i) {
        const QRgb c = i < ct.size() ? ct[i] : qRgb(0, 0, 0);
        item.ColorTable.Entries[std::size_t(i)] = {std::uint8_t(qRed(c)), std::uint8_t(qGreen(c)),
                                                   std::uint8_t(qBlue(c))};
    }
    const int w = img.width(), h = img.height();
    std::vector<std::uint8_t> px(std::size_t(w) * std::size_t(h));
    const std::uint8_t mask = std::uint8_t((1 << depth) - 1);
    for (int y = 0; y < h; ++y) {
        const std::uint8_t* row = img.constScanLine(y);
        for (int x = 0; x < w; ++x) px[std::size_t(y) * std::size_t(w) + std::size_t(x)] = row[x] & mask;
    }
    const cb::rtl::TObjectRef<TKitGIFFrame> self(this);
    FEncoding = true;
    const auto encoded = cb::rtl::OnScopeExit([&] {
        if (self) FEncoding = false;
    });
    Report(TProgressStage::psStarting, 0, "");
    try {
        // A depth of 1 is encoded with code size 2, the smallest a GIF allows. Rows are always
        // written in order, never interlaced, which is why Interlaced is cleared below.
        TLZWEncodeParams params{depth == 1 ? 2 : depth, TLZWClearTiming::AfterLastCode, true};
        // Rows done as a percentage: 50 of 200 rows reports 25.
        params.OnRow = [this, h](int rows) { Report(TProgressStage::psRunning, rows * 100 / h, ""); };
        LZWEncode(px.data(), px.size(), w, h, false, 0, params, item.CodeStream);
    } catch (const EGIFImageGone&) {
        throw;
    } catch (const std::exception& e) {
        if (changed()) return false;
        // On failure the frame is left with no codes, so a later write tries to encode it again.
        FItem = std::make_shared<TGIFItem>();
        FOwner->ReportProgress(TProgressStage::psEnding, 0, e.what());
        throw;
    }
    Report(TProgressStage::psEnding, 100, "");
    if (changed()) return false;
    item.BitsPerPixel = bitsForCount(count);
    TGIFData& data = FOwner->MutableData();
    // The first frame encoded in an image without a global table gives its table to the image and
    // uses it; later frames carry their own table.
    if (data.ColorTable.Count == 0) {
        data.ColorTable = item.ColorTable;
        data.BitsPerPixel = item.BitsPerPixel;
        OwnColorTable = false;
    } else {
        OwnColorTable = true;
    }
    item.Width = w;
    item.Height = h;
    Interlaced = false;
    FItem = std::make_shared<TGIFItem>(std::move(item));
    // The left-out index is recorded, and ClearColor is taken from the encoded table so the two
    // agree.
    if (transparent >= 0) {
        TransparentIndex = transparent;
        ClearColor = FItem->ColorTable.ColorAt(transparent);
    }
    // The canvas grows to cover the frame at its origin; it never shrinks here.
    FOwner->FCanvasWidth = std::max(FOwner->FCanvasWidth, Origin.X + w);
    FOwner->FCanvasHeight = std::max(FOwner->FCanvasHeight, Origin.Y + h);
    return true;
}

void TKitGIFFrame::SyncExtensions() {
    // Writes the frame's delay, disposal and transparency into its graphic controls just before
    // writing. One is created only when there is something to say; Fixed[0] = 4 is its block size.
    const bool anyGce =
        std::any_of(FExtensions.begin(), FExtensions.end(), [](const TExtension& e) { return e.Kind == 0; });
    if (!anyGce && (DelayMs != 0 || ClearColor != cb::gfx::clNone || DisposalCode != 0)) {
        TExtension e;
        e.Kind = 0;
        e.Fixed[0] = 4;
        FExtensions.push_back(e);
    }
    int index = -1;
    // The index used is TransparentIndex if its colour is ClearColor, else the first entry with
    // that colour. With none, the transparency flag is cleared.
    if (ClearColor != cb::gfx::clNone) {
        if (TransparentIndex >= 0 && TransparentIndex < FItem->ColorTable.Count &&
            FItem->ColorTable.ColorAt(TransparentIndex) == ClearColor)
            index = TransparentIndex;
        for (int i = 0; index < 0 && i < FItem->ColorTable.Count; ++i)
            if (FItem->ColorTable.ColorAt(i) == ClearColor) index = i;
    }
    // Every graphic control of the frame says the same: a reader takes the
    // largest delay and the last disposal and transparency of them all.
    for (TExtension& gce : FExtensions) {
        if (gce.Kind != 0) continue;
        // A delay longer than DelayMs holds (65.535 s) stays as the file
        // gave it while DelayMs stands at its ceiling.
        const int given = cb::rtl::GetLE16(gce.Fixed.data() + 2);
        // A file delay of 7000 hundredths read as 65535 ms keeps its 7000. Otherwise the delay is
        // milliseconds over 10: 1234 ms gives 123.
        const int delay = DelayMs == 65535 && given * 10 >= 65535 ? given : DelayMs / 10;
        gce.Fixed[2] = std::uint8_t(delay);
        gce.Fixed[3] = std::uint8_t(delay >> 8);
        // 0x1D clears bit 0 (transparency) and bits 2 to 4 (disposal); the other bits of the
        // packed byte stay as read.
        gce.Fixed[1] = std::uint8_t((gce.Fixed[1] & ~0x1D) | ((DisposalCode & 7) << 2) | (index >= 0 ? 1 : 0));
        gce.Fixed[4] = std::uint8_t(index >= 0 ? index : 0);
    }
    // Empty comments are dropped, so no extension without text is written.
    FExtensions.erase(std::remove_if(FExtensions.begin(), FExtensions.end(),
                                     [](const TExtension& e) { return e.Kind == 3 && e.SubBlocks.Empty(); }),
                      FExtensions.end());
    // Extensions exist only in version 89a, so the file is written as 89a.
    if (!FExtensions.empty()) FOwner->FVersion = 2;
}

// Image.

TKitGIFImage::TKitGIFImage() {
    // Transparent drawing is on by default; Transparent() still needs a frame with a clear colour
    // or a see-through picture.
    ResetImage();
    SetTransparent(true);
}

TKitGIFImage::~TKitGIFImage() = default;

void TKitGIFImage::ResetImage() {
    // A fresh FData, so an image sharing the old one keeps its data. The loop starts disabled with
    // a count of 1, and no frame is active.
    FData = std::make_shared<TGIFData>();
    FFrames.clear();
    FActiveFrame = -1;
    FBackdropColor = cb::gfx::clNone;
    FLoopCount = 1;
    FLoopEnabled = false;
    FVersion = 0;
    FDamaged = false;
    FCanvasWidth = FCanvasHeight = 0;
}

TGIFData& TKitGIFImage::MutableData() {
    // Copy-on-write, because Assign(image) shares FData between images.
    if (FData.use_count() > 1) FData = std::make_shared<TGIFData>(*FData);
    return *FData;
}

std::vector<std::string>& TKitGIFImage::MutableComment() {
    return MutableData().Comment;
}

void TKitGIFImage::Changed() {
    if (!OnChange) return;
    // Runs a copy, so the std::function stays alive even if the handler frees the image and its
    // OnChange.
    const std::function<void()> handler = OnChange;  // the handler may free the image
    handler();
}

void TKitGIFImage::ReportProgress(TProgressStage stage, int percent, const std::string& message) {
    if (!OnProgress) return;
    // The handler may free the image: the call that reported then ends.
    const cb::rtl::TObjectRef<TKitGIFImage> self(this);
    const TGIFProgressEvent handler = OnProgress;
    handler(this, stage, percent, false, message);
    if (!self) throw EGIFImageGone();
}

void TKitGIFImage::SetActiveFrame(int index) {
    // -1 means no active frame; any other out-of-range index is ignored.
    if (index >= -1 && index < FrameCount()) FActiveFrame = index;
}

void TKitGIFImage::RecalcCanvasSize() {
    // Only grows the canvas, and caps each side at 65535, the largest a GIF holds.
    int w = 0, h = 0;
    for (const auto& f : FFrames) {
        w = std::max(w, f->Origin.X + f->Width());
        h = std::max(h, f->Origin.Y + f->Height());
    }
    FCanvasWidth = std::max(FCanvasWidth, std::min(w, 65535));
    FCanvasHeight = std::max(FCanvasHeight, std::min(h, 65535));
}

const QImage* TKitGIFImage::CurrentBitmap() {
    // An active frame of -1 is read as frame 0. Getting the picture may decode it, with its
    // handlers.
    if (FFrames.empty()) return nullptr;
    return &FFrames[std::size_t(std::max(FActiveFrame, 0))]->FrameBitmap();
}

int TKitGIFImage::Width() const {
    // Unlike CurrentBitmap, no active frame gives 0 here; otherwise the active frame may be
    // decoded to learn its size.
    if (FFrames.empty() || FActiveFrame < 0 || FActiveFrame >= FrameCount()) return 0;
    return FFrames[std::size_t(FActiveFrame)]->FrameBitmap().width();
}

int TKitGIFImage::Height() const {
    if (FFrames.empty() || FActiveFrame < 0 || FActiveFrame >= FrameCount()) return 0;
    return FFrames[std::size_t(FActiveFrame)]->FrameBitmap().height();
}

void TKitGIFImage::SetWidth(int) {
    throw EGIF("Cannot change the Size of a GIF image");
}

void TKitGIFImage::SetHeight(int) {
    throw EGIF("Cannot change the Size of a GIF image");
}

bool TKitGIFImage::Empty() const {
    // Picks the same frame as CurrentBitmap, and answers from its picture or codes without
    // decoding.
    if (FFrames.empty()) return true;
    const TKitGIFFrame& f = *FFrames[std::size_t(std::max(FActiveFrame, 0))];
    if (f.FBitmap && !f.FBitmap->isNull()) return false;
    return f.FItem->CodeStream.empty();
}

bool TKitGIFImage::Transparent() const {
    // Needs the graphic's own transparency flag on (the constructor sets it) and at least one
    // frame that leaves pixels out.
    if (!TGraphic::Transparent()) return false;
    for (const auto& f : FFrames) {
        if (f->ClearColor != cb::gfx::clNone) return true;
        // A picture not yet encoded whose pixels are see-through.
        if (f->FBitmap && f->FItem->CodeStream.empty() && f->FBitmap->hasAlphaChannel()) return true;
    }
    return false;
}

void TKitGIFImage::Draw(cb::gfx::TCanvas& canvas, const cb::gfx::TRect& r) const {
    if (FActiveFrame < 0 || FActiveFrame >= FrameCount()) return;
    try {
        // Only EGIFImageGone is swallowed; other decoding errors pass to the caller.
        FFrames[std::size_t(FActiveFrame)]->DrawFrame(canvas, r, Transparent());
    } catch (const EGIFImageGone&) {
        // Freed by a handler of the decoding: nothing left to draw.
    }
}

int TKitGIFImage::AppendFrame(const QImage& picture) {
    // The frame is added before Assign, so RecalcCanvasSize already counts it. The version is at
    // least 87a, and 89a once there are two frames.
    auto f = std::make_unique<TKitGIFFrame>(this);
    TKitGIFFrame* frame = f.get();
    FFrames.push_back(std::move(f));
    FActiveFrame = FrameCount() - 1;
    frame->Assign(picture);
    FVersion = std::max<std::uint8_t>(FVersion, FrameCount() >= 2 ? 2 : 1);
    return FActiveFrame;
}

int TKitGIFImage::AppendFrame(const cb::gfx::TBitmap& picture) {
    const int i = AppendFrame(picture.Image());
    // Set after AppendFrame, since Assign clears the clear colour.
    if (picture.Transparent()) FFrames[std::size_t(i)]->ClearColor = picture.TransparentColor() & 0xFFFFFF;
    return i;
}

void TKitGIFFrame::CloseCodeStream() {
    // Rewrites a damaged frame's codes from its picture as shown, so missing pixels are written as
    // index 0.
    if (FEncoding) throw EGIF("GIF image not written: a frame of it is being encoded");
    if (FDecoding) throw EGIF("GIF image not written: a frame of it is being decoded");
    const std::shared_ptr<const TGIFItem> before = FItem;
    const QImage& bmp = FrameBitmap();
    // Given other data while it was decoded: that is what is written.
    if (FItem != before) return;
    // A picture assigned in another format has no table of its own: it is encoded from scratch
    // instead.
    if (bmp.format() != QImage::Format_Indexed8) {
        FItem = std::make_shared<TGIFItem>();
        EncodeFromBitmap();
        Damaged = false;
        return;
    }
    // The pixels as shown, with the frame's table, in its own row order.
    TGIFItem& item = MutableItem();
    const int w = bmp.width(), h = bmp.height();
    std::vector<std::uint8_t> px(std::size_t(w) * std::size_t(h));
    for (int y = 0; y < h; ++y)
        std::memcpy(px.data() + std::size_t(y) * std::size_t(w), bmp.constScanLine(y), std::size_t(w));
    std::vector<std::uint8_t> codes;
    // Same row order as read (interlaced or not), with the item's bits clamped to the GIF range 2
    // to 8.
    LZWEncode(px.data(), px.size(), w, h, Interlaced, 0,
              {std::clamp(item.BitsPerPixel, 2, 8), TLZWClearTiming::AfterLastCode, true}, codes);
    item.CodeStream = std::move(codes);
    Damaged = false;
}

void TKitGIFImage::EncodeAllFrames(bool redecode) {
    // A progress handler may add, remove or change frames meanwhile: the
    // frames still there at their turn are worked on, and again while one
    // still needs it (one given other data, one added), up to a few rounds.
    // One that removes the frame being encoded, or the image, ends the call.
    const auto needsWork = [](const TKitGIFFrame& f) { return f.Damaged || f.FItem->CodeStream.empty(); };
    const cb::rtl::TObjectRef<TKitGIFImage> self(this);
    for (int round = 0;; ++round) {
        for (TKitGIFFrame* f : cb::rtl::LiveItems(FFrames, this)) {
            // A damaged frame is written as it is shown, its code stream whole.
            if (f->Damaged) f->CloseCodeStream();
            if (f->FItem->CodeStream.empty()) {
                f->EncodeFromBitmap();
                // redecode drops the picture and decodes the new codes, so the frame shows exactly
                // what will be written.
                if (redecode) {
                    f->FBitmap.reset();
                    f->FrameBitmap();
                }
            }
        }
        // A handler freed the image during the round.
        if (!self) throw EGIFImageGone();
        if (std::none_of(FFrames.begin(), FFrames.end(), [&](const auto& f) { return needsWork(*f); })) break;
        if (round + 1 == kWorkTries)
            throw EGIF("GIF image not written: its frames changed at every try while they were encoded");
    }
    // Run after every frame is encoded, since it reads each frame's final colour table.
    for (TKitGIFFrame* f : cb::rtl::LiveItems(FFrames, this)) f->SyncExtensions();
}

void TKitGIFImage::ReadGIF(const std::uint8_t* bytes, std::size_t count, bool decodeNow) {
    // Works on its own copy of the bytes.
    ReadOwnCopy(std::vector<std::uint8_t>(bytes, bytes + count), decodeNow);
}

void TKitGIFImage::ReadOwnCopy(std::vector<std::uint8_t> copy, bool decodeNow) {
    // Reset first, so a failed read leaves the frames read before the failure.
    ResetImage();
    // Whoever shows the image hears of the change however the reading ends:
    // empty, whole, or failed part way with the frames read so far.
    try {
        if (!copy.empty()) ReadBlocks(copy, decodeNow);
    } catch (const EGIFImageGone&) {
        throw;
    } catch (...) {
        Changed();
        throw;
    }
    Changed();
}

void TKitGIFImage::ReadBlocks(const std::vector<std::uint8_t>& copy, bool decodeNow) {
    const std::uint8_t* d = copy.data();
    const std::size_t size = copy.size();
    std::size_t pos = 0;
    // Compares 3 bytes case-insensitively against lowercase text, so "GIF89a" and "gif89A" both
    // pass.
    const auto ci = [](const std::uint8_t* a, const char* b) {
        for (int i = 0; i < 3; ++i)
            if (std::tolower(a[i]) != b[i]) return false;
        return true;
    };
    if (size < 6 || !ci(d, "gif")) throw EGIF("Unknown GIF version");
    if (ci(d + 3, "87a"))
        FVersion = 1;
    else if (ci(d + 3, "89a"))
        FVersion = 2;
    else
        throw EGIF("Unknown GIF version");
    // A known version whose screen descriptor is cut short.
    if (size < 13) throw EGIF("Stream read error");
    pos = 6;
    // The logical screen descriptor: width, height, packed byte, background index and aspect
    // ratio.
    FCanvasWidth = cb::rtl::GetLE16(d + pos);
    FCanvasHeight = cb::rtl::GetLE16(d + pos + 2);
    const std::uint8_t packed = d[pos + 4];
    const int background = d[pos + 5];
    TGIFData& data = MutableData();
    data.AspectRatio = d[pos + 6];
    // Packed bits 0 to 2 give the global table size, bits 4 to 6 the colour resolution, and bit 7
    // says whether a global table follows.
    data.BitsPerPixel = (packed & 7) + 1;
    data.ColorResolution = ((packed >> 4) & 7) + 1;
    pos += 7;
    if (packed & 0x80) {
        const int n = 1 << data.BitsPerPixel;
        if (size - pos < std::size_t(n) * 3) throw EGIF("Stream read error");
        data.ColorTable.Count = n;
        std::memcpy(data.ColorTable.Entries.data(), d + pos, std::size_t(n) * 3);
        pos += std::size_t(n) * 3;
        // The backdrop colour is set only when the background index lies inside the table.
        if (background < n) FBackdropColor = data.ColorTable.ColorAt(background);
    }
    // Skips zero bytes between blocks; 0 means the data ended.
    const auto search = [&]() -> std::uint8_t {
        while (pos < size) {
            const std::uint8_t b = d[pos++];
            if (b != 0) return b;
        }
        return 0;
    };
    std::uint8_t sep = search();
    std::vector<TExtension> kept;
    std::uint64_t totalPixels = 0;
    std::size_t blockCount = 0, extensionBytes = 0;
    while (sep != 0 && sep != ';' && pos <= size) {
        while (sep == '!') {
            // A '!' as the last byte is read as the trailer.
            if (pos >= size) {
                sep = ';';
                break;
            }
            const std::uint8_t label = d[pos++];
            TExtension e;
            std::size_t fixed = 0;
            bool blocks = true;
            switch (label) {
            case 0xF9:
                e.Kind = 0;
                // Six fixed bytes: the size byte, four data bytes and the block terminator, so no
                // sub-blocks are read.
                fixed = 6;
                blocks = false;
                break;
            case 0xFE:
                e.Kind = 3;
                break;
            case 0x01:
                e.Kind = 1;
                // The plain-text block's size byte and its 12 data bytes; its text sub-blocks are
                // read and then dropped.
                fixed = 13;
                break;
            case 0xFF:
                e.Kind = 2;
                // The size byte and as many identifier bytes as it says: 11
                // in the blocks this reader knows, another count read past
                // whole rather than into the sub-blocks.
                fixed = pos < size ? 1 + std::size_t(d[pos]) : 12;
                break;
            default: {
                char text[64];
                std::snprintf(text, sizeof text, "Unrecognized extension block: %.2x", label);
                throw EGIF(text);
            }
            }
            // false when the fixed part is cut short; then its sub-blocks are not read.
            bool complete = size - pos >= fixed;
            std::memcpy(e.Fixed.data(), d + pos, std::min({fixed, size - pos, e.Fixed.size()}));
            pos = std::min(size, pos + fixed);
            std::size_t subBlocks = 0;
            if (complete && blocks) complete = readSubBlocks(d, size, pos, e.SubBlocks, subBlocks, extensionBytes);
            blockCount += 1 + subBlocks;
            CheckGIFBlocks(blockCount, extensionBytes);
            if (!complete && !TolerateDamage) throw EGIF("Stream read error");
            // Frames keep only graphic controls and comments. A plain-text block drops those
            // pending, since a graphic control applies to the next graphic block, which is this
            // one. Application blocks are read only for the loop setting.
            if (e.Kind == 1) {
                kept.clear();
            } else if (e.Kind == 2) {
                if (int count = 0; isLoopBlock(e.Fixed, e.SubBlocks, count)) {
                    FLoopEnabled = true;
                    // Capped at 30000.
                    FLoopCount = std::min(count, 30000);
                }
            } else {
                kept.push_back(std::move(e));
            }
            // An extension that reaches the end of the data acts as the trailer.
            sep = pos >= size ? ';' : search();
        }
        if (sep == ',') {
            CheckGIFBlocks(++blockCount, extensionBytes);
            auto f = std::make_unique<TKitGIFFrame>(this);
            // The frame starts with the global table's bits; a count that is not a power of 2
            // throws.
            if (FData->ColorTable.Count > 0) f->MutableItem().BitsPerPixel = exactBits(FData->ColorTable.Count);
            TKitGIFFrame* frame = f.get();
            frame->ReadFrame(d, size, pos, std::move(kept));
            // Cleared so the moved-from vector is known to be empty.
            kept.clear();
            totalPixels += std::uint64_t(frame->Item().Width) * std::uint64_t(frame->Item().Height);
            // The pixel limit applies to all frames together, not each one alone.
            if (totalPixels > GIFPixelLimit()) throw EGIF("GIF image too large");
            FFrames.push_back(std::move(f));
            if (frame->Damaged) FDamaged = true;
            if (pos >= size) {
                sep = ';';
            } else {
                sep = search();
                // Any other byte after a frame ends the loop, so trailing bytes are ignored.
                if (sep != '!' && sep != ',' && sep != ';') sep = 0;
            }
        } else {
            // Reached at the trailer, at the end of the data, or on a byte that is no block.
            // Pending comments with no frame after them become the image comment when it has none
            // yet; each sub-block is a line, and several comments are kept apart by a "\r\n\r\n"
            // line.
            if (FData->Comment.empty() && !kept.empty()) {
                for (const TExtension& e : kept) {
                    if (e.Kind != 3) continue;
                    if (!FData->Comment.empty()) data.Comment.push_back("\r\n\r\n");
                    e.SubBlocks.ForEach([&](std::string_view line) { MutableData().Comment.emplace_back(line); });
                }
                kept.clear();
            } else {
                kept.clear();
                // With no comments to take, an unknown byte is an error.
                if (sep != 0 && sep != ';') throw EGIF("Stream read error");
            }
        }
    }
    if (!FFrames.empty()) {
        // Only the first frame is decoded, and only with decodeNow. If that fails, the frame is
        // removed (unless a handler already took it) and the error goes on.
        FActiveFrame = 0;
        if (decodeNow) {
            const cb::rtl::TObjectRef<TKitGIFFrame> first(FFrames[0].get());
            try {
                first->FrameBitmap();
            } catch (const EGIFImageGone&) {
                throw;
            } catch (...) {
                // The handler told of the failure may have taken the frame already.
                const auto at =
                    std::find_if(FFrames.begin(), FFrames.end(), [&](const auto& f) { return f.get() == first.Get(); });
                if (first && at != FFrames.end()) FFrames.erase(at);
                FActiveFrame = FFrames.empty() ? -1 : 0;
                throw;
            }
        }
    }
}

void TKitGIFImage::WriteGIF(cb::rtl::TStream& s, bool writeLength) {
    // The whole file is built in memory and handed to the stream once, so a failure before that
    // writes nothing to it.
    if (FFrames.empty()) throw EGIF("No GIF Data to write");
    // The stream is the caller's, and the encoding's progress handlers may
    // free it: the write then fails, touching it no more.
    const cb::rtl::TObjectRef<cb::rtl::TStream> stream(&s);
    EncodeAllFrames(false);
    if (!stream) throw EGIF("GIF image not written: the stream it was written to was freed");
    // Handlers during encoding may have removed every frame.
    if (FFrames.empty()) throw EGIF("No GIF Data to write");
    // A frame's place is two 16-bit numbers: one left of or above the image,
    // or past its 65535 pixels, has no place in the file.
    for (const auto& f : FFrames)
        if (f->Origin.X < 0 || f->Origin.Y < 0 || std::int64_t(f->Origin.X) + f->FItem->Width > 65535 ||
            std::int64_t(f->Origin.Y) + f->FItem->Height > 65535)
            throw EGIF("GIF image encoding error: a frame at " + std::to_string(f->Origin.X) + "," +
                       std::to_string(f->Origin.Y) + " lies outside the 65535 x 65535 pixels a GIF holds");
    // Comment extensions need 89a.
    if (!FData->Comment.empty()) FVersion = 2;
    std::vector<std::uint8_t> out;
    out.insert(out.end(), {'G', 'I', 'F'});
    const char* v = FVersion == 2 ? "89a" : "87a";
    out.insert(out.end(), v, v + 3);
    RecalcCanvasSize();
    const auto put16 = [&](int x) { cb::rtl::AppendLE16(out, std::uint16_t(x)); };
    put16(FCanvasWidth);
    put16(FCanvasHeight);
    const TRgbTable& gt = FData->ColorTable;
    if (gt.Count > 0) {
        const int tb = bitsForCount(gt.Count);
        const int bpp = std::clamp(FData->BitsPerPixel, 1, 8);
        // Bit 7 marks the global table, bits 4 to 6 hold tb - 1 and bits 0 to 2 hold bpp - 1. For
        // example, 256 entries with 8 bits gives 128 + 112 + 7 = 247.
        out.push_back(std::uint8_t(128 + (tb - 1) * 16 + (bpp - 1)));
        int bg = 0;
        // The background index is the first entry equal to the backdrop colour, else 0.
        for (int i = 0; i < gt.Count; ++i)
            if (gt.ColorAt(i) == FBackdropColor) {
                bg = i;
                break;
            }
        out.push_back(std::uint8_t(bg));
    } else {
        out.push_back(0);
        out.push_back(0);
    }
    out.push_back(FData->AspectRatio);
    if (gt.Count > 0) {
        const std::uint8_t* p = gt.Entries[0].data();
        out.insert(out.end(), p, p + std::size_t(gt.Count) * 3);
    }
    // The loop block is written only for an animation with looping on; the count goes in
    // little-endian.
    if (FLoopEnabled && FrameCount() > 1) {
        const std::uint8_t loop[] = {'!',
                                     0xFF,
                                     11,
                                     'N',
                                     'E',
                                     'T',
                                     'S',
                                     'C',
                                     'A',
                                     'P',
                                     'E',
                                     '2',
                                     '.',
                                     '0',
                                     3,
                                     1,
                                     std::uint8_t(FLoopCount),
                                     std::uint8_t(FLoopCount >> 8),
                                     0};
        out.insert(out.end(), loop, loop + sizeof loop);
    }
    // Indexed by Kind: 0 graphic control, 1 plain text, 2 application, 3 comment. kFixed is the
    // count of raw Fixed bytes written after the label; for kind 0 those include the terminator.
    static constexpr std::uint8_t kLabels[4] = {0xF9, 0x01, 0xFF, 0xFE};
    static constexpr std::size_t kFixed[4] = {6, 13, 12, 0};
    for (const auto& f : FFrames) {
        for (const TExtension& e : f->FExtensions) {
            out.push_back('!');
            out.push_back(kLabels[e.Kind & 3]);
            out.insert(out.end(), e.Fixed.begin(), e.Fixed.begin() + std::ptrdiff_t(kFixed[e.Kind & 3]));
            if (e.Kind != 0) {
                // A line longer than a sub-block goes whole, in as many as it needs.
                e.SubBlocks.ForEach([&](std::string_view b) {
                    // For example, a 600-byte line goes as sub-blocks of 255, 255 and 90.
                    for (std::size_t p = 0; p < b.size(); p += 255) {
                        const std::size_t n = std::min<std::size_t>(255, b.size() - p);
                        out.push_back(std::uint8_t(n));
                        out.insert(out.end(), b.begin() + std::ptrdiff_t(p), b.begin() + std::ptrdiff_t(p + n));
                    }
                });
                out.push_back(0);
            }
        }
        const TGIFItem& item = *f->FItem;
        out.push_back(',');
        put16(f->Origin.X);
        put16(f->Origin.Y);
        put16(item.Width);
        put16(item.Height);
        std::uint8_t packed = 0;
        // A local table is written only for frames that own one; for 16 entries, packed is 128 +
        // 3.
        if (f->OwnColorTable && item.ColorTable.Count > 0)
            packed = std::uint8_t(128 + bitsForCount(item.ColorTable.Count) - 1);
        if (f->Interlaced) packed |= 64;
        out.push_back(packed);
        if (packed & 128) {
            const std::uint8_t* p = item.ColorTable.Entries[0].data();
            out.insert(out.end(), p, p + std::size_t(item.ColorTable.Count) * 3);
        }
        // Stored codes include the minimum-code-size byte and the terminator.
        out.insert(out.end(), item.CodeStream.begin(), item.CodeStream.end());
    }
    // The image comment goes after the last frame, before the trailer.
    if (!FData->Comment.empty()) {
        out.push_back('!');
        out.push_back(0xFE);
        for (const std::string& line : FData->Comment) {
            for (std::size_t p = 0; p < line.size(); p += 255) {
                const std::size_t n = std::min<std::size_t>(255, line.size() - p);
                out.push_back(std::uint8_t(n));
                out.insert(out.end(), line.begin() + std::ptrdiff_t(p), line.begin() + std::ptrdiff_t(p + n));
            }
        }
        out.push_back(0);
    }
    out.push_back(';');
    // The length prefix is what ReadData and LoadFromMimeData read back.
    if (writeLength) s.WriteU32(std::uint32_t(out.size()));
    s.WriteBuffer(out.data(), out.size());
}

void TKitGIFImage::ReadData(cb::rtl::TStream& s) {
    // The length is checked against what the stream has left before any allocation; the first
    // frame is decoded at once.
    const std::uint32_t n = s.ReadU32();
    const std::int64_t left = s.Size() - s.Position();
    if (std::int64_t(n) > left) throw EGIF("Stream read error");
    std::vector<std::uint8_t> bytes(n);
    s.ReadBuffer(bytes.data(), n);
    ReadOwnCopy(std::move(bytes), true);
}

void TKitGIFImage::WriteData(cb::rtl::TStream& s) {
    WriteGIF(s, true);
}

void TKitGIFImage::LoadFromStream(cb::rtl::TStream& s) {
    const std::int64_t left = s.Size() - s.Position();
    // Reads everything left in the stream, refusing more than 256 MiB.
    if (left > std::int64_t(256) * 1024 * 1024) throw EGIF("GIF image too large");
    std::vector<std::uint8_t> bytes(std::size_t(std::max<std::int64_t>(left, 0)));
    if (!bytes.empty()) s.ReadBuffer(bytes.data(), bytes.size());
    ReadOwnCopy(std::move(bytes), true);
}

void TKitGIFImage::LoadFromFile(const std::string& fileName) {
    cb::rtl::TMemoryStream m;
    m.LoadFromFile(fileName, 64u * 1024u * 1024u);
    LoadFromStream(m);
}

void TKitGIFImage::SaveToFile(const std::string& fileName) const {
    cb::rtl::TAtomicFileStream f(fileName);
    const_cast<TKitGIFImage*>(this)->WriteGIF(f, false);
    // Commit is reached only when WriteGIF returned without throwing.
    f.Commit();
}

void TKitGIFImage::SaveToMimeData(QMimeData& mime) {
    // The clipboard gets the first frame as an opaque RGB picture. The GIF data is added only when
    // every frame already has codes.
    if (FFrames.empty()) return;
    // A bitmap: the transparent index in its own colour.
    QImage picture = FFrames[0]->FrameBitmap();
    if (picture.format() == QImage::Format_Indexed8) {
        QList<QRgb> t = picture.colorTable();
        for (QRgb& c : t) c |= 0xFF000000u;
        picture.setColorTable(t);
    }
    mime.setImageData(picture.convertToFormat(QImage::Format_RGB32));
    for (const auto& f : FFrames)
        if (f->FItem->CodeStream.empty()) return;
    cb::rtl::TMemoryStream m;
    WriteGIF(m, true);
    mime.setData(kGIFImageMime, QByteArray(reinterpret_cast<const char*>(m.Memory()), qsizetype(m.DataSize())));
}

void TKitGIFImage::LoadFromMimeData(const QMimeData& mime) {
    // Tried in order: the private format, then image/gif, then any image.
    if (mime.hasFormat(kGIFImageMime)) {
        const QByteArray bytes = mime.data(kGIFImageMime);
        if (bytes.size() < 4) throw EGIF("Stream read error");
        const auto* p = reinterpret_cast<const std::uint8_t*>(bytes.constData());
        const std::uint32_t n = cb::rtl::GetLE32(p);
        // The count must fit in the bytes after the 4-byte prefix.
        if (n > std::uint32_t(bytes.size() - 4)) throw EGIF("Stream read error");
        // The change handler of the read may free the image.
        const cb::rtl::TObjectRef<TKitGIFImage> self(this);
        ReadGIF(p + 4, n, false);
        if (!self) throw EGIFImageGone();
        FActiveFrame = FFrames.empty() ? -1 : 0;
        // The picture sent alongside becomes frame 0's, so it shows without decoding, since
        // ReadGIF did not decode.
        if (!FFrames.empty() && mime.hasImage()) {
            const QImage img = qvariant_cast<QImage>(mime.imageData());
            if (!img.isNull()) FFrames[0]->FBitmap = std::make_unique<QImage>(img);
        }
        Changed();
        return;
    }
    if (mime.hasFormat(kGIFFileMime)) {
        const QByteArray bytes = mime.data(kGIFFileMime);
        ReadGIF(reinterpret_cast<const std::uint8_t*>(bytes.constData()), std::size_t(bytes.size()), true);
        return;
    }
    if (mime.hasImage()) {
        Assign(qvariant_cast<QImage>(mime.imageData()));
        return;
    }
    throw EGIF("Unsupported clipboard format");
}

void TKitGIFImage::AssignTo(cb::gfx::TBitmap& target) {
    if (Empty()) {
        target.Assign(cb::gfx::TBitmap());
        return;
    }
    // Without an active frame, frame 0's picture is given without its clear colour.
    if (FActiveFrame < 0) {
        const QImage* current = CurrentBitmap();
        const QImage picture = current ? *current : QImage();
        target.Assign(cb::gfx::TBitmap());
        target.SetImage(picture);
        return;
    }
    FrameAt(FActiveFrame).AssignTo(target);
}

void TKitGIFImage::AssignNothing() {
    ResetImage();
    Changed();
}

void TKitGIFImage::Assign(const TKitGIFImage& source) {
    if (&source == this) return;
    // Shares the screen data (copied on write) and each frame's item. OwnColorTable is restored
    // after the frame Assign, because frames of another image would otherwise be forced to carry
    // their own table.
    FData = source.FData;
    FVersion = source.FVersion;
    FBackdropColor = source.FBackdropColor;
    FLoopCount = source.FLoopCount;
    FLoopEnabled = source.FLoopEnabled;
    FDamaged = source.FDamaged;
    FFrames.clear();
    for (const auto& sf : source.FFrames) {
        auto f = std::make_unique<TKitGIFFrame>(this);
        f->Assign(*sf);
        f->OwnColorTable = sf->OwnColorTable;
        FFrames.push_back(std::move(f));
    }
    FCanvasWidth = source.FCanvasWidth;
    FCanvasHeight = source.FCanvasHeight;
    FActiveFrame = source.FActiveFrame;
    Changed();
}

void TKitGIFImage::Assign(const TKitGIFFrame& source) {
    // The source may be a frame of this image: its value is taken before
    // the frames go.
    const std::shared_ptr<TGIFData> screen = source.FOwner ? source.FOwner->FData : nullptr;
    auto f = std::make_unique<TKitGIFFrame>(nullptr);
    f->Assign(source);
    f->OwnColorTable = source.FOwner == this ? source.OwnColorTable : true;
    ResetImage();
    if (screen) {
        TGIFData& d = MutableData();
        d.AspectRatio = screen->AspectRatio;
        d.BitsPerPixel = screen->BitsPerPixel;
        d.ColorResolution = screen->ColorResolution;
        d.ColorTable = screen->ColorTable;
    }
    f->FOwner = this;
    FFrames.push_back(std::move(f));
    RecalcCanvasSize();
    FActiveFrame = 0;
    FVersion = std::max<std::uint8_t>(FVersion, 1);
    Changed();
}

void TKitGIFImage::Assign(const cb::gfx::TBitmap& source) {
    // Taken before the frames go: the bitmap may be drawn from this image.
    cb::gfx::TBitmap picture;
    // The copy is taken before ResetImage, since the source may be drawn from this image.
    picture.Assign(source);
    ResetImage();
    if (!picture.Empty()) AppendFrame(picture);
    Changed();
}

void TKitGIFImage::Assign(const QImage& source) {
    const QImage picture = source;  // may be a frame's picture of this image
    ResetImage();
    if (!picture.isNull()) AppendFrame(picture);
    Changed();
}

}  // namespace cb::gif
