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

#include <functional>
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
