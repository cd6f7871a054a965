// The display image one step past its other tests: every cut of a file,
// handlers that empty or free the image while it reads, decodes or encodes,
// the ends of the sizes a GIF holds and colour counts around a table's.
#include "gif/GIFException.h"
#include "gif/KitGIFImage.h"
#include "platform/gfx/Canvas.h"
#include "platform/rtl/Abort.h"
#include "platform/rtl/Streams.h"
#include "tests/gif/GifTestSupport.h"

#include <QImage>
#include <QMimeData>
#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <functional>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

using namespace cb::gif;

namespace {

std::vector<std::uint8_t> fileBytes(const std::string& file) {
    const std::string text = cbtest::readFile(file);
    return {text.begin(), text.end()};
}

std::vector<std::uint8_t> written(TKitGIFImage& img) {
    cb::rtl::TMemoryStream m;
    img.WriteGIF(m, false);
    return {m.Memory(), m.Memory() + m.DataSize()};
}

void drawEveryFrame(TKitGIFImage& img) {
    QImage screen(40, 40, QImage::Format_ARGB32);
    screen.fill(Qt::white);
    cb::gfx::TCanvas canvas(&screen);
    for (int i = 0; i < img.FrameCount(); ++i) {
        img.SetActiveFrame(i);
        try {
            img.Draw(canvas, {0, 0, 40, 40});
        } catch (const EInvalidGraphicOperation&) {
            // a frame that cannot be decoded says so
        }
    }
}

// Every cut of each file, read with and without damage tolerated: the load
// keeps what it read or says why, every frame kept draws, and what is
// written of it reads back whole.
TEST(KitGifEnds, EveryCutOfAFileLoadsWhatItHoldsOrSaysWhy) {
    const bool tolerated = TKitGIFImage::TolerateDamage;
    for (const char* name : {"anim_restore.gif", "pil_interlaced.gif", "transparent.gif", "anim_full.gif"}) {
        const std::vector<std::uint8_t> bytes = fileBytes(giftest::Fixture(name));
        const std::size_t step = std::max<std::size_t>(1, bytes.size() / 400);
        for (bool tolerate : {true, false}) {
            TKitGIFImage::TolerateDamage = tolerate;
            for (std::size_t n = 0; n <= bytes.size(); n += (n + step > bytes.size() && n < bytes.size()) ? 1 : step) {
                SCOPED_TRACE(std::string(name) + " cut at " + std::to_string(n) + (tolerate ? " tolerated" : ""));
                TKitGIFImage img;
                try {
                    img.ReadGIF(bytes.data(), n, true);
                } catch (const EInvalidGraphicOperation&) {}
                drawEveryFrame(img);
                if (img.FrameCount() == 0) continue;
                std::vector<std::uint8_t> out;
                try {
                    out = written(img);
                } catch (const EInvalidGraphicOperation& e) {
                    // A frame that could not be decoded cannot be written whole.
                    EXPECT_FALSE(tolerate) << e.what();
                    continue;
                }
                TKitGIFImage again;
                TKitGIFImage::TolerateDamage = false;
                EXPECT_NO_THROW(again.ReadGIF(out.data(), out.size(), true));
                TKitGIFImage::TolerateDamage = tolerate;
                EXPECT_EQ(again.FrameCount(), img.FrameCount());
                if (n == bytes.size()) {
                    EXPECT_FALSE(img.Damaged());
                }
            }
        }
    }
    TKitGIFImage::TolerateDamage = tolerated;
}

QImage colours(int w, int h, int count) {
    QImage p(w, h, QImage::Format_RGB32);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            const int i = (y * w + x) % count;
            p.setPixel(x, y, qRgb(i * 7 % 256, i * 13 % 256, i % 256));
        }
    return p;
}

// A handler of the image's progress or change that empties the image, or
// frees it, while the image reads, decodes, encodes or takes clipboard
// data: the call ends (quietly, with the silent abort) without touching what
// went, and the image draws and writes afterwards.
TEST(KitGifEnds, HandlersThatEmptyOrFreeTheImageWhileItWorks) {
    const std::vector<std::uint8_t> file = fileBytes(giftest::Fixture("anim_restore.gif"));
    QMimeData mime;
    {
        TKitGIFImage source;
        source.ReadGIF(file.data(), file.size(), true);
        source.SaveToMimeData(mime);
    }
    ASSERT_TRUE(mime.hasFormat(kGIFImageMime));
    using TCall = std::function<void(TKitGIFImage&)>;
    const std::vector<std::pair<const char*, TCall>> calls = {
        {"draw a frame not yet decoded",
         [](TKitGIFImage& img) {
             img.SetActiveFrame(2);
             QImage screen(24, 24, QImage::Format_ARGB32);
             cb::gfx::TCanvas canvas(&screen);
             img.Draw(canvas, {0, 0, 24, 24});
         }},
        {"write a picture",
         [](TKitGIFImage& img) {
             img.AppendFrame(colours(5, 4, 300));
             written(img);
         }},
        {"take clipboard data", [&mime](TKitGIFImage& img) { img.LoadFromMimeData(mime); }},
        {"load", [&file](TKitGIFImage& img) { img.ReadGIF(file.data(), file.size(), true); }},
    };
    enum class TDo {
        Empty,
        Picture,
        Free
    };
    for (TDo what : {TDo::Empty, TDo::Picture, TDo::Free})
        for (bool progress : {true, false})
            for (const auto& [callName, call] : calls) {
                SCOPED_TRACE(std::string(progress ? "OnProgress" : "OnChange") + " " +
                             (what == TDo::Free    ? "frees"
                              : what == TDo::Empty ? "empties"
                                                   : "replaces") +
                             " the image while it " + callName);
                auto img = std::make_unique<TKitGIFImage>();
                img->ReadGIF(file.data(), file.size(), false);
                bool done = false;
                const auto act = [&] {
                    if (done) return;
                    done = true;
                    if (what == TDo::Free)
                        img.reset();
                    else if (what == TDo::Empty)
                        img->AssignNothing();
                    else
                        img->Assign(colours(3, 3, 2));
                };
                if (progress)
                    img->OnProgress = [&](const void*, TProgressStage, int, bool, const std::string&) { act(); };
                else
                    img->OnChange = act;
                try {
                    call(*img);
                } catch (const cb::rtl::EAbort&) {
                    // Ends quietly once the image, or the frame it worked on, went.
                    EXPECT_TRUE(done);
                } catch (const EInvalidGraphicOperation& e) {
                    ADD_FAILURE() << e.what();
                }
                if (!img) continue;
                img->OnProgress = nullptr;
                img->OnChange = nullptr;
                drawEveryFrame(*img);
                if (img->FrameCount() > 0) {
                    const std::vector<std::uint8_t> out = written(*img);
                    TKitGIFImage again;
                    EXPECT_NO_THROW(again.ReadGIF(out.data(), out.size(), true));
                }
            }
}

// The ends of the sizes a GIF holds: a picture of 65535 pixels a side is
// written and read back; one of 65536 is refused with a reason; and the
// colour counts 1, 2, 255, 256 come back exact through an independent
// reader, 257 reduced to a table of 256.
TEST(KitGifEnds, SizesAndColourCountsAtTheirEnds) {
    cbtest::TempDir dir;
    for (const auto& [w, h] : std::vector<std::pair<int, int>>{{65535, 1}, {1, 65535}, {1, 1}}) {
        SCOPED_TRACE(std::to_string(w) + " x " + std::to_string(h));
        TKitGIFImage img;
        img.AppendFrame(colours(w, h, 3));
        const std::vector<std::uint8_t> out = written(img);
        TKitGIFImage again;
        again.ReadGIF(out.data(), out.size(), true);
        EXPECT_EQ(again.Width(), w);
        EXPECT_EQ(again.Height(), h);
        EXPECT_EQ(again.CanvasWidth(), w);
    }
    for (const auto& [w, h] : std::vector<std::pair<int, int>>{{65536, 1}, {1, 65536}}) {
        TKitGIFImage img;
        img.AppendFrame(colours(w, h, 3));
        EXPECT_THROW(written(img), EInvalidGraphicOperation) << w << " x " << h;
    }
    // A frame placed left of or above the image, or past its end, is
    // refused rather than written at a wrapped place; a frame loaded from
    // a file and moved the same.
    for (const auto& [x, y] : std::vector<std::pair<int, int>>{{-1, 0}, {0, -1}, {INT_MIN, 0}, {65533, 0}}) {
        SCOPED_TRACE(std::to_string(x) + "," + std::to_string(y));
        for (const bool loaded : {false, true}) {
            TKitGIFImage img;
            img.AppendFrame(colours(3, 3, 3));
            if (loaded) {
                const std::vector<std::uint8_t> bytes = written(img);
                img.ReadGIF(bytes.data(), bytes.size(), true);
            }
            img.FrameAt(0).Origin = {x, y};
            EXPECT_THROW(written(img), EInvalidGraphicOperation);
        }
    }
    for (int count : {1, 2, 255, 256, 257}) {
        SCOPED_TRACE(std::to_string(count) + " colours");
        const QImage picture = colours(count > 16 ? 31 : 3, 9, count);
        TKitGIFImage img;
        img.AppendFrame(picture);
        const std::string file = dir.file(std::to_string(count) + ".gif");
        img.SaveToFile(file);
        TKitGIFImage again;
        again.LoadFromFile(file);
        EXPECT_LE(again.FrameAt(0).Item().ColorTable.Count, 256);
        EXPECT_GE(again.FrameAt(0).Item().ColorTable.Count, 2);
        const std::string pil = giftest::PilRgb(file);
        if (count <= 256) {
            EXPECT_EQ(pil, giftest::RgbBytes(picture));
        } else {
            ASSERT_EQ(pil.size(), giftest::RgbBytes(picture).size());
        }
        EXPECT_EQ(pil, giftest::RgbBytes(*again.CurrentBitmap()));
    }
}

// A frame's comment line longer than a sub-block is written whole, in as
// many sub-blocks as it needs, and read back as the same text.
TEST(KitGifEnds, AFrameCommentLongerThanASubBlockIsWrittenWhole) {
    for (std::size_t length : {254u, 255u, 256u, 600u, 100000u}) {
        SCOPED_TRACE(length);
        std::string line;
        for (std::size_t i = 0; i < length; ++i) line += char('a' + i % 26);
        TKitGIFImage img;
        img.AppendFrame(colours(3, 2, 2));
        img.FrameAt(0).FrameComment(true)->Append(line);
        img.FrameAt(0).FrameComment(true)->Append("second");
        const std::vector<std::uint8_t> out = written(img);
        TKitGIFImage again;
        again.ReadGIF(out.data(), out.size(), true);
        const TGIFTextLines* read = again.FrameAt(0).FrameComment(false);
        ASSERT_NE(read, nullptr);
        std::string joined;
        read->ForEach([&](std::string_view b) { joined += b; });
        EXPECT_EQ(joined.size(), length + 6);
        EXPECT_TRUE(joined == line + "second");
    }
}

}  // namespace

// Blocks are read as their sizes say: an application block of fewer
// identifier bytes is read past whole, and is a loop block when they are
// the name's (with part of its code or none); a delay longer than the
// frame's milliseconds hold is written back as read.
TEST(KitGifEnds, BlocksAreReadAsTheirSizesSay) {
    TKitGIFImage source;
    source.AppendFrame(colours(5, 4, 3));
    source.AppendFrame(colours(5, 4, 2));
    const std::vector<std::uint8_t> whole = written(source);
    const auto firstFrame = [&](const std::vector<std::uint8_t>& bytes) {
        TKitGIFImage img;
        img.ReadGIF(bytes.data(), bytes.size(), true);
        return img.FrameAt(0).FrameBitmap().convertToFormat(QImage::Format_RGB32);
    };
    const QImage want = firstFrame(whole);
    // Application blocks before the first frame.
    const std::size_t packed = whole[10];
    const std::size_t at = 13 + (packed & 0x80 ? std::size_t(3) << ((packed & 7) + 1) : 0);
    const struct {
        std::string Identifier;
        bool Loop;
    } blocks[] = {{"NETSCAPE2.0", true}, {"NETSCAPE", true},  {"ANIMEXTS1.", true},
                  {"NETSCAP", false},    {"XMPDATAX", false}, {"ABCDE", false}};
    for (const auto& b : blocks) {
        SCOPED_TRACE(b.Identifier);
        std::vector<std::uint8_t> bytes(whole.begin(), whole.begin() + std::ptrdiff_t(at));
        bytes.insert(bytes.end(), {'!', 0xFF, std::uint8_t(b.Identifier.size())});
        bytes.insert(bytes.end(), b.Identifier.begin(), b.Identifier.end());
        // a sub-block of a loop count of 7, then ',' and '!' bytes a
        // misread would take for blocks
        bytes.insert(bytes.end(), {3, 1, 7, 0, 4, ',', '!', ',', '!', 0});
        bytes.insert(bytes.end(), whole.begin() + std::ptrdiff_t(at), whole.end());
        TKitGIFImage img;
        img.ReadGIF(bytes.data(), bytes.size(), true);
        ASSERT_EQ(img.FrameCount(), 2);
        EXPECT_EQ(img.LoopEnabled(), b.Loop);
        if (b.Loop) EXPECT_EQ(img.LoopCount(), 7);
        EXPECT_EQ(giftest::RgbBytes(img.FrameAt(0).FrameBitmap().convertToFormat(QImage::Format_RGB32)),
                  giftest::RgbBytes(want));
    }
    // The longest delay a file holds, 655.35 s, and one the milliseconds hold.
    for (const int hundredths : {65535, 6553, 7000, 100}) {
        SCOPED_TRACE(hundredths);
        TKitGIFImage img;
        img.AppendFrame(colours(5, 4, 3));
        img.FrameAt(0).DelayMs = 10;
        std::vector<std::uint8_t> bytes = written(img);
        const std::uint8_t gce[] = {'!', 0xF9, 4};
        const auto g = std::search(bytes.begin(), bytes.end(), std::begin(gce), std::end(gce));
        ASSERT_NE(g, bytes.end());
        g[4] = std::uint8_t(hundredths);
        g[5] = std::uint8_t(hundredths >> 8);
        TKitGIFImage again;
        again.ReadGIF(bytes.data(), bytes.size(), true);
        EXPECT_EQ(again.FrameAt(0).DelayMs, std::min(hundredths * 10, 65535));
        const std::vector<std::uint8_t> back = written(again);
        const auto h = std::search(back.begin(), back.end(), std::begin(gce), std::end(gce));
        ASSERT_NE(h, back.end());
        EXPECT_EQ(h[4] | h[5] << 8, hundredths);
    }
}
