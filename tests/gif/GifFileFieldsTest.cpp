// Every field of a GIF file at the ends of its range, read by both image
// classes, drawn, written back and read again; what the block codec writes
// is read by PIL as well.
#include "gif/GIFException.h"
#include "gif/GIFImage.h"
#include "gif/GIFLzwEncoder.h"
#include "gif/KitGIFImage.h"
#include "platform/gfx/Canvas.h"
#include "tests/gif/GifTestSupport.h"

#include <QImage>
#include <gtest/gtest.h>

#include <algorithm>

using namespace cb::gif;

namespace {

// The low two bytes in little-endian order; 65535 gives FF FF.
std::string le16(int v) {
    return {char(v & 0xFF), char((v >> 8) & 0xFF)};
}

// A one-frame file; each field can be set on its own.
struct TGifFields {
    // By default, a 4 x 3 screen with a global table of 2 << 1 = 4 entries, and one 4 x 3 frame at
    // 0, 0 coded with 2-bit codes.
    int ScreenW = 4, ScreenH = 3;
    int GlobalBits = 1;      // size field; -1: no global table
    int GlobalEntries = -1;  // entries present in the file; -1: as the field says
    int Background = 0, Aspect = 0;
    std::string Extensions;  // raw blocks before the image
    int Left = 0, Top = 0, W = 4, H = 3;
    int LocalBits = -1;  // size field; -1: no local table
    int LocalEntries = -1;
    bool Interlaced = false;
    int MinCode = 2;   // the byte written
    // MinCode and CodeWith are kept apart, so the byte in the file can disagree with the data
    // (code size 11 over 2-bit data).
    int CodeWith = 2;  // the code size the data is made with
    std::string Data;  // sub-blocks and terminator; empty: the pixels coded
    bool NoImage = false;
    std::string Tail = ";";
    std::size_t Keep = std::string::npos;  // bytes of the file kept
};

// Pixel (x, y) of the picture the data holds: (x + y) mod 2.
std::vector<std::uint8_t> pictureOf(int w, int h) {
    std::vector<std::uint8_t> px(std::size_t(w) * std::size_t(h));
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) px[std::size_t(y) * std::size_t(w) + std::size_t(x)] = std::uint8_t((x + y) % 2);
    return px;
}

// Pixels coded with a clear code before each, so the codes keep the first
// width (minimum code size + 1), then the end code; as sub-blocks.
std::string clearedEachPixel(const std::vector<std::uint8_t>& px, int m) {
    // Codes are packed least significant bit first into bucket. With a clear code before each
    // pixel no table entry is ever added, so every code stays m + 1 bits. With m = 1 the 12 pixels
    // take 4 bits each, and with the 2-bit end code that is 50 bits, written as 7 bytes.
    std::string bytes;
    unsigned bucket = 0;
    int bits = 0;
    const auto put = [&](int code) {
        bucket |= unsigned(code) << bits;
        // Whole bytes leave the bucket as soon as they fill, so at most 7 bits wait there.
        for (bits += m + 1; bits >= 8; bits -= 8, bucket >>= 8) bytes += char(bucket & 0xFF);
    };
    for (const std::uint8_t p : px) {
        put(1 << m);
        put(p);
    }
    put((1 << m) + 1);
    // The last partial byte is written with its high bits zero.
    if (bits > 0) bytes += char(bucket & 0xFF);
    std::string out;
    // The bytes are cut into sub-blocks of at most 255, each led by its length, and closed with
    // the zero terminator.
    for (std::size_t at = 0; at < bytes.size(); at += 255)
        out += char(std::min<std::size_t>(255, bytes.size() - at)) + bytes.substr(at, 255);
    return out + '\0';
}

// Entry i is (i * 40, 255 - i * 40, i * 7), each cut to a byte, so neighbouring entries differ.
std::string table(int entries) {
    std::string t;
    for (int i = 0; i < entries; ++i) t += {char(i * 40), char(255 - i * 40), char(i * 7)};
    return t;
}

std::string buildWhole(const TGifFields& f);
std::string build(const TGifFields& f) {
    // With Keep left at npos the whole file is kept; otherwise it is cut after Keep bytes, to end
    // the file inside a block.
    return buildWhole(f).substr(0, f.Keep);
}
std::string buildWhole(const TGifFields& f) {
    std::string g = "GIF89a" + le16(f.ScreenW) + le16(f.ScreenH);
    // The table flag 0x80 plus the low 3 bits of the size field; with no global table the whole
    // byte is 0.
    const int gPacked = f.GlobalBits < 0 ? 0 : (0x80 | (f.GlobalBits & 7));
    g += {char(gPacked), char(f.Background), char(f.Aspect)};
    // Unless GlobalEntries overrides it, the table holds 2 << bits entries: size field 7 gives
    // 256.
    if (f.GlobalBits >= 0) g += table(f.GlobalEntries >= 0 ? f.GlobalEntries : 2 << f.GlobalBits);
    g += f.Extensions;
    if (f.NoImage) return g + f.Tail;
    g += "," + le16(f.Left) + le16(f.Top) + le16(f.W) + le16(f.H);
    // 0x40 is the descriptor's interlace flag; a local table adds 0x80 and its size, as for the
    // global one.
    int packed = f.Interlaced ? 0x40 : 0;
    if (f.LocalBits >= 0) packed |= 0x80 | (f.LocalBits & 7);
    g += char(packed);
    if (f.LocalBits >= 0) g += table(f.LocalEntries >= 0 ? f.LocalEntries : 2 << f.LocalBits);
    g += char(f.MinCode);
    if (!f.Data.empty()) return g + f.Data + f.Tail;
    // A width or height of 0 is coded at the screen's size, as the cases with frame width 0 or
    // height 0 expect the frame to be read.
    const int w = f.W ? f.W : f.ScreenW, h = f.H ? f.H : f.ScreenH;
    const auto px = pictureOf(w, h);
    std::vector<std::uint8_t> coded;
    LZWEncode(px.data(), px.size(), w, h, f.Interlaced, 0, {f.CodeWith, TLZWClearTiming::OnNextMiss, false}, coded);
    // The encoder's first byte is dropped because the code size byte was already written from
    // MinCode above; this is how the two can differ.
    return g + std::string(coded.begin() + 1, coded.end()) + f.Tail;
}

struct TFieldCase {
    const char* Name;
    TGifFields Fields;
    // When set, LoadFromStream must throw with exactly this text.
    const char* Refusal;                // the block codec's error, or null
    std::vector<std::string> Warnings;  // the block codec's warnings
    // False where the pixels cannot match pictureOf: the data is corrupt, cut short or hand-made.
    bool Picture;                       // the frame holds the coded picture
};

// A graphic control block. Size 4 is the usual one, and other sizes misstate how many bytes
// follow.
std::string gce(int packed, int delay, int index, int size = 4) {
    return std::string("!\xf9", 2) + char(size) + char(packed) + le16(delay) + char(index) + '\0';
}
// The looping application block: a 3-byte sub-block of 1 and the count.
std::string loop(int count) {
    return std::string("!\xff\x0bNETSCAPE2.0\x03\x01", 16) + le16(count) + '\0';
}

std::vector<TFieldCase> cases() {
    std::vector<TFieldCase> c;
    const auto add = [&](const char* name, auto edit, const char* refusal = nullptr,
                         std::vector<std::string> warnings = {}, bool picture = true) {
        TGifFields f;
        edit(f);
        c.push_back({name, f, refusal, std::move(warnings), picture});
    };
    add("plain", [](TGifFields&) {});
    add("screen 0 x 0", [](TGifFields& f) { f.ScreenW = f.ScreenH = 0; });
    add("screen 65535 x 65535", [](TGifFields& f) { f.ScreenW = f.ScreenH = 65535; });
    add("frame at 65535, 65535", [](TGifFields& f) { f.Left = f.Top = 65535; });
    add("frame width 0 takes the screen's", [](TGifFields& f) { f.W = 0; }, nullptr,
        {"Image exceeds Logical Screen size"});
    add("frame height 0 takes the screen's", [](TGifFields& f) { f.H = 0; }, nullptr,
        {"Image exceeds Logical Screen size"});
    add("frame 1 x 1", [](TGifFields& f) { f.W = f.H = 1; });
    add(
        "frame 65535 x 65535",
        [](TGifFields& f) {
            f.W = f.H = 65535;
            // Only two data bytes for 65535 x 65535 pixels; the size alone is refused.
            f.Data = std::string("\x02\x4c\x01\x00", 4);
        },
        "GIF image too large", {}, false);
    add("global table of 256", [](TGifFields& f) {
        f.GlobalBits = 7;
        f.MinCode = f.CodeWith = 8;
    });
    add(
        "global table cut short",
        [](TGifFields& f) {
            f.GlobalBits = 7;
            f.GlobalEntries = 100;
            f.NoImage = true;
            f.Tail = "";
        },
        "Premature end of data", {}, false);
    add("no table anywhere", [](TGifFields& f) { f.GlobalBits = -1; });
    add("local table of 256 over a global one", [](TGifFields& f) {
        f.LocalBits = 7;
        f.MinCode = f.CodeWith = 8;
    });
    add(
        "local table cut short",
        [](TGifFields& f) {
            f.LocalBits = 7;
            f.LocalEntries = 3;
            f.MinCode = 0x3B;
            f.Data = std::string(1, '\0');
            f.Tail = "";
        },
        "Premature end of data", {}, false);
    add("background 255, aspect 255", [](TGifFields& f) { f.Background = f.Aspect = 255; });
    add("code size 1", [](TGifFields& f) {
        f.MinCode = 1;
        f.Data = clearedEachPixel(pictureOf(f.W, f.H), 1);
    });
    for (const int m : {12, 255})
        add(
            m == 12 ? "code size 12" : "code size 255", [m](TGifFields& f) { f.MinCode = m; }, nullptr,
            {"GIF encoded data is corrupt"}, false);
    add(
        "code size 11 over 2-bit data", [](TGifFields& f) { f.MinCode = 11; }, nullptr, {"GIF encoded data is corrupt"},
        false);
    add(
        "no data sub-block", [](TGifFields& f) { f.Data = std::string(1, '\0'); }, nullptr,
        {"Decoder bit buffer under-run"}, false);
    add(
        "file ends after the code size", [](TGifFields& f) { f.Keep = 13 + 12 + 10 + 1; }, nullptr, {}, false);
    add(
        "file ends inside the descriptor", [](TGifFields& f) { f.Keep = 13 + 12 + 5; }, "Premature end of data", {},
        false);
    add(
        "sub-block longer than the file",
        [](TGifFields& f) {
            // The sub-block claims 255 bytes, but only 2 follow before the file ends.
            f.Data = std::string("\xff\x4c\x01", 3);
            f.Tail = "";
        },
        nullptr, {"Premature end of data"}, false);
    add("full 255-byte sub-blocks", [](TGifFields& f) {
        f.ScreenW = f.W = 300;
        f.ScreenH = f.H = 40;
    });
    add("interlaced height 1", [](TGifFields& f) { f.H = f.ScreenH = 1, f.Interlaced = true; });
    add("interlaced height 5", [](TGifFields& f) { f.H = f.ScreenH = 5, f.Interlaced = true; });
    add("delay 0, loop 0", [](TGifFields& f) { f.Extensions = loop(0) + gce(0, 0, 0); });
    add("delay 65535, loop 65535", [](TGifFields& f) { f.Extensions = loop(65535) + gce(0, 65535, 0); });
    add("transparent index 255 of 4 colours", [](TGifFields& f) { f.Extensions = gce(1, 10, 255); });
    add("disposal 7 and user input", [](TGifFields& f) { f.Extensions = gce(0x1F, 10, 0); });
    add("graphic control sizes 0 and 255", [](TGifFields& f) { f.Extensions = gce(0, 1, 0, 0) + gce(0, 1, 0, 255); });
    add("plain text sizes 0 and 255", [](TGifFields& f) {
        for (const char size : {'\0', '\xff'})
            f.Extensions += std::string("!\x01", 2) + size + std::string(12, '\x01') + std::string("\x02hi\x00", 4);
    });
    add(
        "loop sub-block of 1 byte",
        [](TGifFields& f) { f.Extensions = std::string("!\xff\x0bNETSCAPE2.0\x01\x01\x00", 17); }, "Invalid GIF data",
        {}, false);
    add(
        "application size 0", [](TGifFields& f) { f.Extensions = std::string("!\xff\x00\x00", 4); },
        "Unsupported Application Extension block size", {}, false);
    add("application size 255", [](TGifFields& f) {
        f.Extensions = std::string("!\xff\xff", 3) + std::string(255, 'a') + std::string("\x02xy\x00", 4);
    });
    add("comment of 255 and 0 bytes", [](TGifFields& f) {
        // A full 255-byte comment, then a second comment made only of its terminator.
        f.Extensions = std::string("!\xfe\xff", 3) + std::string(255, 'c') + std::string("\x00!\xfe\x00", 4);
    });
    add(
        "comment cut short",
        [](TGifFields& f) {
            f.Extensions = std::string("!\xfe\x40short", 8);
            f.NoImage = true;
            f.Tail = "";
        },
        "Premature end of data", {}, false);
    // A graphic control that no image follows, placed before the trailer.
    add("extensions after the last image", [](TGifFields& f) { f.Tail = gce(0, 5, 0) + ";"; });
    return c;
}

// The frame's pixels as the picture's, where they were decoded.
bool holdsPicture(const TGIFSubImage& f) {
    return f.Pixels() == pictureOf(f.Width(), f.Height());
}

}  // namespace

TEST(GifFileFields, EveryFieldAtItsEnds) {
    std::vector<std::string> written;
    std::vector<std::string> want;
    for (const TFieldCase& c : cases()) {
        SCOPED_TRACE(c.Name);
        std::string bytes = build(c.Fields);
        // The display class reads it too, with damage tolerated or not.
        for (const bool tolerate : {true, false}) {
            TKitGIFImage::TolerateDamage = tolerate;
            try {
                TKitGIFImage kit;
                kit.ReadGIF(reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size(), true);
                // Asking for each bitmap makes the frames decode, not just parse.
                for (int i = 0; i < kit.FrameCount(); ++i) kit.FrameAt(i).FrameBitmap();
                cb::rtl::TMemoryStream out;
                kit.WriteGIF(out, false);
            } catch (const EInvalidGraphicOperation&) {}
        }
        TKitGIFImage::TolerateDamage = true;

        TGIFImage img;
        std::vector<std::string> warnings;
        img.OnBlockWarning = [&](const void*, int, const std::string& m) { warnings.push_back(m); };
        cb::rtl::TStringStream in(bytes);
        try {
            img.LoadFromStream(in);
            EXPECT_EQ(c.Refusal, nullptr) << "loaded";
        } catch (const GIFException& e) {
            ASSERT_NE(c.Refusal, nullptr) << e.what();
            EXPECT_STREQ(e.what(), c.Refusal);
            // A refused file leaves the stream at its start and no frames behind.
            EXPECT_EQ(in.Position(), 0);
            EXPECT_EQ(img.FrameCount(), 0);
            continue;
        }
        EXPECT_EQ(warnings, c.Warnings);
        ASSERT_GE(img.FrameCount(), 1);
        TGIFSubImage& f = img.Frame(0);
        if (c.Picture) {
            EXPECT_TRUE(holdsPicture(f));
        }
        // Drawn, alone and on the screen.
        try {
            // Drawing may fail only for a frame too large or one without any colours; any other
            // error fails the case.
            f.Bitmap();
            img.Bitmap();
        } catch (const GIFException& e) {
            const std::string m = e.what();
            EXPECT_TRUE(m == "GIF image too large" || m == "No global or local color table defined") << m;
        }
        QImage screen(8, 8, QImage::Format_ARGB32);
        {
            cb::gfx::TCanvas canvas(&screen);
            try {
                img.Draw(canvas, {0, 0, 8, 8});
            } catch (const GIFException& e) {
                // Draw may throw only when the frame has no colours to draw with.
                EXPECT_EQ(f.ActiveColorMap().Count(), 0) << e.what();
            }
        }
        // Written and read back the same.
        cb::rtl::TMemoryStream out;
        img.SaveToStream(out);
        out.SetPosition(0);
        TGIFImage back;
        back.LoadFromStream(out);
        ASSERT_EQ(back.FrameCount(), img.FrameCount());
        for (int i = 0; i < img.FrameCount(); ++i) {
            EXPECT_EQ(back.Frame(i).Pixels(), img.Frame(i).Pixels());
            EXPECT_EQ(back.Frame(i).Extensions().size(), img.Frame(i).Extensions().size());
        }
        EXPECT_EQ(back.Width(), img.Width());
        EXPECT_EQ(back.Height(), img.Height());
        // PIL reads what was written, for the pictures it shows whole.
        const bool onScreen = f.Left() + f.Width() <= img.Width() && f.Top() + f.Height() <= img.Height();
        if (c.Picture && onScreen && f.ActiveColorMap().Count() > 1 && !f.Transparent() &&
            std::int64_t(img.Width()) * img.Height() <= 300 * 40) {
            const std::string file = giftest::FixtureDir() + "/fields_" + std::to_string(written.size()) + ".gif";
            cbtest::writeFile(file, std::string(out.View()));
            written.push_back(file);
            std::string rgb;
            const TGIFColorMap& map = f.ActiveColorMap();
            for (int y = 0; y < img.Height(); ++y)
                for (int x = 0; x < img.Width(); ++x) {
                    const bool in =
                        x >= f.Left() && y >= f.Top() && x < f.Left() + f.Width() && y < f.Top() + f.Height();
                    const TGIFColor e =
                        map.Entry(in ? f.Pixel(x - f.Left(), y - f.Top()) : img.Header().BackgroundIndex % map.Count());
                    rgb += {char(e[0]), char(e[1]), char(e[2])};
                }
            want.push_back(rgb);
        }
    }
    ASSERT_FALSE(written.empty());
    // All written files go to PIL in a single call; its results come back in the same order as
    // written.
    const auto pil = giftest::PilRgbAll(written);
    ASSERT_EQ(pil.size(), written.size());
    for (std::size_t i = 0; i < written.size(); ++i) EXPECT_EQ(pil[i], want[i]) << written[i];
}
