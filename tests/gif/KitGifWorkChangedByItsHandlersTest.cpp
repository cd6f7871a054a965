// Progress handlers of the display image that change what the image is
// working on: the stream it writes to freed, the image painted or saved
// while a frame is decoded or encoded, the frame given another picture
// meanwhile. The work ends or starts again on what stands, and a write that
// cannot finish says so; nothing is written as done over a cut or stale
// frame. Every file written is read by gif2rgb and giftext.
#include "gif/GIFException.h"
#include "gif/KitGIFImage.h"
#include "platform/gfx/Canvas.h"
#include "platform/rtl/Abort.h"
#include "platform/rtl/Streams.h"
#include "tests/gif/GifTestSupport.h"

#include <QImage>
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

using namespace cb::gif;

namespace {

// A picture of a few colours, each pixel its own (no reduction changes it).
QImage picture(int w, int h, int shift) {
    QImage p(w, h, QImage::Format_RGB32);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            const int i = (x + y + shift) % 5;
            p.setPixel(x, y, qRgb(i * 50, 250 - i * 40, (i * 90 + shift * 30) % 256));
        }
    return p;
}

std::string bytesOf(cb::rtl::TMemoryStream& m) {
    return {reinterpret_cast<const char*>(m.Memory()), std::size_t(m.DataSize())};
}

// The picture an independent reader sees in the file, after giftext has
// read its blocks.
std::string shownBy(const cbtest::TempDir& dir, const std::string& bytes, const std::string& name) {
    const std::string file = dir.file(name);
    cbtest::writeFile(file, bytes);
    EXPECT_EQ(cbtest::runCommand("/usr/bin/giftext " + file + " >/dev/null 2>&1"), 0) << "giftext reads " << name;
    return giftest::Gif2Rgb(file);
}

}  // namespace

// A handler that frees the stream the image is being written to: the write
// fails, saying why, and touches the stream no more; the image is written
// whole afterwards.
TEST(KitGifWorkChanged, AStreamFreedWhileTheImageIsWrittenFailsTheWrite) {
    using TWrite = std::function<void(TKitGIFImage&, cb::rtl::TStream&)>;
    const std::pair<const char*, TWrite> writes[] = {
        {"WriteGIF", [](TKitGIFImage& img, cb::rtl::TStream& s) { img.WriteGIF(s, false); }},
        {"WriteData", [](TKitGIFImage& img, cb::rtl::TStream& s) { img.WriteData(s); }},
        {"SaveToStream", [](TKitGIFImage& img, cb::rtl::TStream& s) { img.SaveToStream(s); }},
    };
    cbtest::TempDir dir;
    for (const auto& [name, write] : writes)
        for (const TProgressStage at : {TProgressStage::psStarting, TProgressStage::psRunning}) {
            SCOPED_TRACE(std::string(name) + (at == TProgressStage::psStarting ? ", as encoding starts" : ", midway"));
            TKitGIFImage img;
            img.AppendFrame(picture(30, 20, 1));
            auto* out = new cb::rtl::TMemoryStream;
            img.OnProgress = [&](const void*, TProgressStage stage, int, bool, const std::string&) {
                if (stage != at || !out) return;
                delete out;
                out = nullptr;
            };
            try {
                write(img, *out);
                ADD_FAILURE() << "written";
            } catch (const EInvalidGraphicOperation& e) {
                EXPECT_STREQ(e.what(), "GIF image not written: the stream it was written to was freed");
            }
            EXPECT_EQ(out, nullptr);
            img.OnProgress = nullptr;
            cb::rtl::TMemoryStream again;
            img.WriteGIF(again, false);
            EXPECT_TRUE(shownBy(dir, bytesOf(again), "again.gif") == giftest::RgbBytes(picture(30, 20, 1)));
        }
}

// A handler that paints the image while its frame is decoded: the frame is
// decoded once (the paint meanwhile shows nothing of it), and then shows
// its pixels.
TEST(KitGifWorkChanged, PaintingWhileAFrameDecodesDecodesItOnce) {
    const std::string file = giftest::Fixture("pil_basic.gif");
    const std::string bytes = cbtest::readFile(file);
    const auto* data = reinterpret_cast<const std::uint8_t*>(bytes.data());
    TKitGIFImage img;
    img.ReadGIF(data, bytes.size(), false);
    QImage screen(img.CanvasWidth(), img.CanvasHeight(), QImage::Format_ARGB32);
    screen.fill(Qt::white);
    int starts = 0, paints = 0;
    img.OnProgress = [&](const void*, TProgressStage stage, int, bool, const std::string&) {
        if (stage == TProgressStage::psStarting) ++starts;
        if (paints++ > 1000) return;  // a decoding without end stops here
        cb::gfx::TCanvas canvas(&screen);
        img.Draw(canvas, {0, 0, screen.width(), screen.height()});
    };
    img.SetActiveFrame(0);
    {
        cb::gfx::TCanvas canvas(&screen);
        img.Draw(canvas, {0, 0, screen.width(), screen.height()});
    }
    EXPECT_EQ(starts, 1);
    EXPECT_LE(paints, 1000);
    img.OnProgress = nullptr;
    EXPECT_TRUE(giftest::RgbBytes(screen) == giftest::Gif2Rgb(file)) << "the frame as the reader shows it";
}

// A handler that gives the frame being decoded or encoded another picture,
// as the work starts or midway: the frame keeps the picture it was given,
// and the file written shows it.
TEST(KitGifWorkChanged, AFrameGivenAnotherPictureMeanwhileKeepsIt) {
    const std::string file = giftest::Fixture("pil_basic.gif");
    const std::string bytes = cbtest::readFile(file);
    const auto* data = reinterpret_cast<const std::uint8_t*>(bytes.data());
    cbtest::TempDir dir;
    for (const bool decoding : {true, false})
        for (const TProgressStage at : {TProgressStage::psStarting, TProgressStage::psRunning}) {
            SCOPED_TRACE(std::string(decoding ? "decoding" : "encoding") +
                         (at == TProgressStage::psStarting ? ", as it starts" : ", midway"));
            TKitGIFImage img;
            img.ReadGIF(data, bytes.size(), false);
            const int w = img.CanvasWidth(), h = img.CanvasHeight();
            if (!decoding) img.Assign(picture(w, h, 1));
            const QImage given = picture(w, h, 3);
            bool done = false;
            img.OnProgress = [&](const void*, TProgressStage stage, int, bool, const std::string&) {
                if (done || stage != at) return;
                done = true;
                img.FrameAt(0).Assign(given);
            };
            cb::rtl::TMemoryStream out;
            if (decoding) {
                const QImage shown = img.FrameAt(0).FrameBitmap();
                EXPECT_TRUE(giftest::RgbBytes(shown) == giftest::RgbBytes(given))
                    << "the frame shows what it was given";
            }
            img.WriteGIF(out, false);
            EXPECT_TRUE(done);
            EXPECT_TRUE(shownBy(dir, bytesOf(out), "given.gif") == giftest::RgbBytes(given)) << "the file shows it";
        }
}

// A handler that saves the image while a frame of it is encoded: that save
// is refused, saying why, and the write it interrupted finishes whole.
TEST(KitGifWorkChanged, SavingWhileAFrameIsEncodedIsRefused) {
    cbtest::TempDir dir;
    for (const TProgressStage at : {TProgressStage::psStarting, TProgressStage::psRunning}) {
        SCOPED_TRACE(at == TProgressStage::psStarting ? "as encoding starts" : "midway");
        TKitGIFImage img;
        img.AppendFrame(picture(30, 20, 1));
        img.AppendFrame(picture(30, 20, 2));
        std::vector<std::string> refused;
        img.OnProgress = [&](const void*, TProgressStage stage, int, bool, const std::string&) {
            if (!refused.empty() || stage != at) return;
            cb::rtl::TMemoryStream meanwhile;
            try {
                img.WriteGIF(meanwhile, false);
                refused.push_back("written");
            } catch (const EInvalidGraphicOperation& e) {
                refused.push_back(e.what());
            }
        };
        cb::rtl::TMemoryStream out;
        img.WriteGIF(out, false);
        EXPECT_EQ(refused, std::vector<std::string>{"GIF image not written: a frame of it is being encoded"});
        img.OnProgress = nullptr;
        // The reader shows the last frame over the first.
        EXPECT_TRUE(shownBy(dir, bytesOf(out), "out.gif") == giftest::RgbBytes(picture(30, 20, 2)));
        TKitGIFImage back;
        const std::string written = bytesOf(out);
        back.ReadGIF(reinterpret_cast<const std::uint8_t*>(written.data()), written.size(), true);
        ASSERT_EQ(back.FrameCount(), 2);
        for (int i = 0; i < 2; ++i)
            EXPECT_TRUE(giftest::RgbBytes(back.FrameAt(i).FrameBitmap()) == giftest::RgbBytes(picture(30, 20, i + 1)))
                << "frame " << i;
    }
}
