// A warning, progress or change handler that frees the frame whose part
// sent the event (the frame itself, its colour table or one of its
// extensions), or only the extension that sent it. The call that fired the
// event ends with a silent abort and touches nothing that went; the image
// is still drawn and written afterwards. Faults show under the sanitizers.
#include "gif/GIFException.h"
#include "gif/GIFImage.h"
#include "platform/gfx/Canvas.h"
#include "platform/rtl/Abort.h"

#include <QImage>
#include <gtest/gtest.h>

#include <cctype>
#include <climits>
#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

using namespace cb::gif;

namespace {

const TGIFColor kRGB[] = {{255, 0, 0}, {0, 255, 0}, {0, 0, 255}};

// Two frames of 40 x 40 on a 40 x 40 screen; the first has a graphic control block.
std::unique_ptr<TGIFImage> twoFrames() {
    auto img = std::make_unique<TGIFImage>();
    for (int i = 0; i < 2; ++i) {
        auto f = std::make_unique<TGIFSubImage>(img.get());
        f->SetBounds(0, 0, 40, 40);
        f->ColorMap().FromColorTable(kRGB, 3);
        for (std::size_t k = 0; k < f->Pixels().size(); ++k) f->Pixels()[k] = std::uint8_t(k % 3);
        if (i == 0) f->AddExtension(std::make_unique<TGIFGraphicControlExtension>(f.get()));
        img->AddFrame(std::move(f));
    }
    return img;
}

enum class TEvent {
    Warning,
    Progress,
    Change
};

enum class TVictim {
    Frame,     // frame 0, through the image
    Extension  // the graphic control block of frame 0
};

struct TCase {
    const char* Name;
    TEvent Event;
    TVictim Victim;
    std::function<void(TGIFImage&)> Act;  // makes frame 0 (or a part of it) send the event
};

TGIFGraphicControlExtension& gce(TGIFImage& img) {
    return *img.Frame(0).GraphicControlExtension();
}

QImage chart() {
    QImage p(40, 40, QImage::Format_RGB32);
    for (int y = 0; y < 40; ++y)
        for (int x = 0; x < 40; ++x) p.setPixel(x, y, qRgb(x % 4 * 60, y % 4 * 60, 0));
    return p;
}

const TCase kCases[] = {
    {"a frame grown past the screen warns", TEvent::Warning, TVictim::Frame,
     [](TGIFImage& img) { img.Frame(0).SetWidth(60); }},
    {"a frame moved past the screen warns", TEvent::Warning, TVictim::Frame,
     [](TGIFImage& img) { img.Frame(0).SetBounds(30, 30, 40, 40); }},
    {"its colour table warns of an index", TEvent::Warning, TVictim::Frame,
     [](TGIFImage& img) { img.Frame(0).ColorMap().ColorAt(300); }},
    {"its control block warns of an index", TEvent::Warning, TVictim::Frame,
     [](TGIFImage& img) { gce(img).SetTransparentColorIndex(200); }},
    {"its control block warns, the block goes", TEvent::Warning, TVictim::Extension,
     [](TGIFImage& img) { gce(img).SetTransparentColorIndex(200); }},
    {"its rendering reports progress", TEvent::Progress, TVictim::Frame, [](TGIFImage& img) { img.Frame(0).Bitmap(); }},
    {"its conversion from a picture reports progress", TEvent::Progress, TVictim::Frame,
     [](TGIFImage& img) {
         img.ReductionKind = rkNone;  // the exact colours, read row by row
         img.Frame(0).Assign(chart());
     }},
    {"another palette on it changes the image", TEvent::Change, TVictim::Frame,
     [](TGIFImage& img) {
         img.Frame(0).Bitmap();
         img.Frame(0).SetPalette({{0, 0, 255}, {0, 255, 0}});
     }},
};

class GifFrameFreedFromItsEvents : public ::testing::TestWithParam<TCase> {};

TEST_P(GifFrameFreedFromItsEvents, TheCallEndsWithoutTouchingIt) {
    const TCase& c = GetParam();
    std::unique_ptr<TGIFImage> img = twoFrames();
    TGIFImage& image = *img;
    bool freed = false;
    const auto victimise = [&] {
        if (freed) return;
        freed = true;
        if (c.Victim == TVictim::Frame)
            image.DeleteFrame(0);
        else
            image.Frame(0).DeleteExtension(image.Frame(0).GraphicControlExtension());
    };
    switch (c.Event) {
    case TEvent::Warning:
        image.OnBlockWarning = [&](const void*, int, const std::string&) { victimise(); };
        break;
    case TEvent::Progress:
        image.OnProgress = [&](const void* sender, TProgressStage stage, int, bool, const std::string&) {
            if (stage == TProgressStage::psRunning && sender != &image) victimise();
        };
        break;
    case TEvent::Change:
        image.OnChange = [&](const void* sender) {
            if (sender != &image) victimise();
        };
        break;
    }
    try {
        c.Act(image);
    } catch (const cb::rtl::EAbort&) {
        // ended early: what it worked on went
    }
    ASSERT_TRUE(freed);
    EXPECT_EQ(image.FrameCount(), c.Victim == TVictim::Frame ? 1 : 2);
    image.OnBlockWarning = nullptr;
    image.OnProgress = nullptr;
    image.OnChange = nullptr;
    image.PaintOptions &= ~gpAnimate;  // the first frame, drawn at once
    QImage screen(80, 80, QImage::Format_ARGB32);
    screen.fill(Qt::white);
    cb::gfx::TCanvas canvas(&screen);
    image.Draw(canvas, {0, 0, 80, 80});
    cb::rtl::TMemoryStream out;
    image.SaveToStream(out);
    out.SetPosition(0);
    TGIFImage back;
    back.LoadFromStream(out);
    EXPECT_EQ(back.FrameCount(), image.FrameCount());
}

INSTANTIATE_TEST_SUITE_P(Cases, GifFrameFreedFromItsEvents, ::testing::ValuesIn(kCases),
                         [](const ::testing::TestParamInfo<TCase>& info) {
                             std::string n;
                             for (const char* p = info.param.Name; *p; ++p)
                                 if (std::isalnum(static_cast<unsigned char>(*p)))
                                     n += *p;
                                 else if (*p == ' ')
                                     n += '_';
                             return n;
                         });

}  // namespace

// What the image refuses or warns of, as a caller meets it.
TEST(GifImageErrors, RefusedAndWarned) {
    TGIFImage none;
    cb::rtl::TMemoryStream out;
    try {
        none.SaveToStream(out);
        ADD_FAILURE() << "an image without frames was written";
    } catch (const GIFException& e) {
        EXPECT_STREQ(e.what(), "Unsupported GIF version");
    }
    std::unique_ptr<TGIFImage> img = twoFrames();
    TGIFSubImage& f = img->Frame(1);
    for (const auto& [x, y] : {std::pair{-1, 0}, {0, -1}, {40, 0}, {0, 40}, {INT_MAX, INT_MIN}}) {
        try {
            f.Pixel(x, y);
            ADD_FAILURE() << x << "," << y;
        } catch (const GIFException& e) {
            EXPECT_STREQ(e.what(), "Invalid pixel coordinates");
        }
    }
    f.Pixels().clear();
    try {
        f.ScanLine(0);
        ADD_FAILURE() << "a frame without pixels gave a row";
    } catch (const GIFException& e) {
        EXPECT_STREQ(e.what(), "Image is empty");
    }
    // A stray byte between frames ends the frames; the trailer is missed.
    auto two = twoFrames();
    cb::rtl::TMemoryStream m;
    two->SaveToStream(m);
    std::string bytes(reinterpret_cast<const char*>(m.Memory()), m.DataSize());
    two->DeleteFrame(1);
    cb::rtl::TMemoryStream firstOnly;
    two->SaveToStream(firstOnly);
    const std::size_t second = firstOnly.DataSize() - 1;  // where the second frame begins
    ASSERT_EQ(bytes[second], '\x2C');
    bytes.insert(second, 1, 'x');
    TGIFImage back;
    std::vector<std::string> warnings;
    back.OnBlockWarning = [&](const void*, int, const std::string& w) { warnings.push_back(w); };
    cb::rtl::TStringStream s(bytes);
    back.LoadFromStream(s);
    EXPECT_EQ(back.FrameCount(), 1);
    EXPECT_EQ(warnings, (std::vector<std::string>{"Unknown GIF block type", "Invalid Image trailer"}));
}

// A progress handler that resizes the frame being rendered or converted, or
// cuts its pixels short: the work ends (silently) before a row of the old
// size is read or written.
TEST(GifFrameChangedFromItsEvents, RowsOfTheOldSizeAreNotUsed) {
    struct Case {
        const char* Name;
        std::function<void(TGIFSubImage&)> Change;
        std::function<void(TGIFImage&)> Act;
    };
    const auto render = [](TGIFImage& img) { img.Frame(0).Bitmap(); };
    const auto dithered = [](TGIFImage& img) {
        TGIFImage::SetPalettedDisplay(true);
        img.PaintOptions |= gpDither;
        img.Frame(0).Bitmap();
    };
    const auto convert = [](TGIFImage& img) {
        img.ReductionKind = rkNone;
        img.Frame(0).Assign(chart());
    };
    const auto wider = [](TGIFSubImage& f) { f.SetBounds(0, 0, 70, 70); };
    const auto cut = [](TGIFSubImage& f) { f.Pixels().resize(10); };
    const Case cases[] = {
        {"rendering, the frame grows", wider, render},          {"rendering, its pixels are cut", cut, render},
        {"dithering, the frame grows", wider, dithered},        {"dithering, its pixels are cut", cut, dithered},
        {"converting, the frame grows", wider, convert},        {"converting, its pixels are cut", cut, convert},
        {"converting begins, the frame grows", wider, convert},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Name);
        const bool atStart = std::string(c.Name).find("begins") != std::string::npos;
        std::unique_ptr<TGIFImage> img = twoFrames();
        img->GlobalColorMap().FromColorTable(kRGB, 3);  // for a frame left without colours
        bool changed = false;
        img->OnProgress = [&](const void* sender, TProgressStage stage, int, bool, const std::string&) {
            const TProgressStage when = atStart ? TProgressStage::psStarting : TProgressStage::psRunning;
            if (changed || stage != when || sender != &img->Frame(0)) return;
            changed = true;
            c.Change(img->Frame(0));
        };
        try {
            c.Act(*img);
        } catch (const cb::rtl::EAbort&) {
            // the conversion ended: the frame it converted into changed
        }
        TGIFImage::SetPalettedDisplay(false);
        EXPECT_TRUE(changed);
        img->OnProgress = nullptr;
        img->PaintOptions &= ~gpAnimate;
        QImage screen(80, 80, QImage::Format_ARGB32);
        cb::gfx::TCanvas canvas(&screen);
        img->Draw(canvas, {0, 0, 80, 80});
        cb::rtl::TMemoryStream out;
        img->SaveToStream(out);
    }
}
