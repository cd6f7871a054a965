// What a frame draws from (its pixels, the colour table it uses, its
// transparency) changed after it was drawn once: it draws as a frame built
// afresh in the new state does, never from the drawing kept of the old one.
// The cases are each colour table operation on the global and on a local
// table, and each change of a frame's transparency.
#include "gif/GIFException.h"
#include "gif/GIFExtensions.h"
#include "gif/GIFImage.h"
#include "platform/gfx/Canvas.h"
#include "platform/rtl/Streams.h"

#include <QImage>
#include <QPainter>
#include <gtest/gtest.h>

#include <cstdlib>
#include <functional>
#include <memory>
#include <string>
#include <vector>

using namespace cb::gif;

namespace {

const TGIFColor kRed{255, 0, 0}, kGreen{0, 255, 0}, kBlue{0, 0, 255}, kYellow{255, 255, 0};
constexpr QRgb kBeneath = 0xFFFF00FF;

TGIFGraphicControlExtension* AddGraphicControl(TGIFSubImage& frame) {
    return static_cast<TGIFGraphicControlExtension*>(
        frame.AddExtension(std::make_unique<TGIFGraphicControlExtension>(&frame)));
}

// A frame of 3 x 1 pixels, a table of its own when one is given, and a
// transparent index when one is given.
TGIFSubImage& AddFrame(TGIFImage& image, const std::vector<std::uint8_t>& pixels, const TGIFPalette& table,
                       int transparent = -1) {
    auto owned = std::make_unique<TGIFSubImage>(&image);
    TGIFSubImage& frame = *owned;
    frame.SetBounds(0, 0, int(pixels.size()), 1);
    frame.Pixels() = pixels;
    if (!table.empty()) frame.ColorMap().FromColorTable(table.data(), int(table.size()));
    image.AddFrame(std::move(owned));
    if (transparent >= 0) {
        TGIFGraphicControlExtension* g = AddGraphicControl(frame);
        g->SetTransparentColorIndex(transparent);
        g->SetTransparent(true);
    }
    return frame;
}

// What the image shows drawn over kBeneath (through the masks, as the
// screen draws it) and its composed picture, or the error it raises.
std::string Look(TGIFImage& image) {
    try {
        QImage screen(image.Width(), image.Height(), QImage::Format_RGB32);
        screen.fill(kBeneath);
        {
            QPainter p(&screen);
            cb::gfx::TCanvas canvas(&p);
            image.Draw(canvas, {0, 0, image.Width(), image.Height()});
        }
        std::string out;
        for (int x = 0; x < screen.width(); ++x) out += QString::number(screen.pixel(x, 0), 16).toStdString() + " ";
        out += "| composed";
        const QImage* composed = image.Bitmap();
        for (int x = 0; composed && x < composed->width(); ++x)
            out += " " + QString::number(composed->pixel(x, 0), 16).toStdString();
        return out;
    } catch (const GIFException& e) {
        return std::string("error: ") + e.what();
    }
}

// With CB_SCREENSHOTS, the image drawn 40 times its size over kBeneath, to
// look at.
void Keep(TGIFImage& image, const std::string& name) {
    const char* dir = std::getenv("CB_SCREENSHOTS");
    if (!dir) return;
    QImage screen(image.Width() * 40, image.Height() * 40, QImage::Format_RGB32);
    screen.fill(kBeneath);
    {
        QPainter p(&screen);
        cb::gfx::TCanvas canvas(&p);
        image.Draw(canvas, {0, 0, screen.width(), screen.height()});
    }
    screen.save(QString::fromStdString(std::string(dir) + "/gif-" + name + ".png"));
}

// The same image built afresh: nothing drawn before.
std::unique_ptr<TGIFImage> Afresh(const TGIFImage& image) {
    auto fresh = std::make_unique<TGIFImage>();
    fresh->PaintOptions = image.PaintOptions;
    const auto& global = image.GlobalColorMap().Entries();
    fresh->GlobalColorMap().FromColorTable(global.data(), int(global.size()));
    for (int i = 0; i < image.FrameCount(); ++i) {
        const TGIFSubImage& f = image.Frame(i);
        const TGIFGraphicControlExtension* g = f.GraphicControlExtension();
        TGIFSubImage& copy = AddFrame(*fresh, f.Pixels(), f.ColorMap().Entries(),
                                      g && f.Transparent() ? g->TransparentColorIndex() : -1);
        if (g && !f.Transparent()) AddGraphicControl(copy)->SetTransparentColorIndex(g->TransparentColorIndex());
    }
    return fresh;
}

struct TChange {
    const char* Name;
    std::function<void(TGIFImage&, TGIFColorMap&)> Apply;
};

// Every operation of a colour table that changes its entries.
const std::vector<TChange>& TableChanges() {
    static const std::vector<TChange> changes = {
        {"Clear", [](TGIFImage&, TGIFColorMap& m) { m.Clear(); }},
        {"LoadFromStream",
         [](TGIFImage&, TGIFColorMap& m) {
             cb::rtl::TMemoryStream s;
             for (const TGIFColor& c : {kBlue, kYellow}) s.WriteBuffer(c.data(), 3);
             s.SetPosition(0);
             m.LoadFromStream(s, 2);
         }},
        {"LoadFromStream of none",
         [](TGIFImage&, TGIFColorMap& m) {
             cb::rtl::TMemoryStream s;
             m.LoadFromStream(s, 0);
         }},
        {"FromColorTable", [](TGIFImage&, TGIFColorMap& m) { m.FromColorTable(&kBlue, 1); }},
        {"FromColorTable of none", [](TGIFImage&, TGIFColorMap& m) { m.FromColorTable(&kBlue, 0); }},
        {"AppendColor", [](TGIFImage&, TGIFColorMap& m) { m.AppendColor(0x00FFFF); }},
        {"RemoveColor", [](TGIFImage&, TGIFColorMap& m) { m.RemoveColor(0); }},
        {"Assign",
         [](TGIFImage& image, TGIFColorMap& m) {
             TGIFImage other;
             other.GlobalColorMap().FromColorTable(&kBlue, 1);
             m.Assign(other.GlobalColorMap());
             (void)image;
         }},
        {"Optimize", [](TGIFImage&, TGIFColorMap& m) { m.Optimize(); }},
    };
    return changes;
}

// Each change of a frame's transparency.
const std::vector<std::pair<const char*, std::function<void(TGIFSubImage&)>>>& TransparencyChanges() {
    static const std::vector<std::pair<const char*, std::function<void(TGIFSubImage&)>>> changes = {
        {"made opaque", [](TGIFSubImage& f) { f.GraphicControlExtension()->SetTransparent(false); }},
        {"another transparent index",
         [](TGIFSubImage& f) { f.GraphicControlExtension()->SetTransparentColorIndex(1); }},
        {"its graphic control deleted", [](TGIFSubImage& f) { f.DeleteExtension(f.GraphicControlExtension()); }},
        {"a pixel written", [](TGIFSubImage& f) { f.ScanLine(0)[0] = 1; }},
        {"the pixels written",
         [](TGIFSubImage& f) {
             f.Pixels() = {1, 1, 0};
         }},
    };
    return changes;
}

}  // namespace

// A frame drawn in green, then its table (the global one for a frame
// without a table of its own, or its own) changed: Clear, LoadFromStream
// and FromColorTable of no colours used to leave it green.
TEST(GifCachedDrawing, EveryChangeOfAColourTableRedrawsFromTheNewTable) {
    for (const bool local : {false, true})
        for (const TChange& change : TableChanges()) {
            SCOPED_TRACE(std::string(local ? "local " : "global ") + change.Name);
            TGIFImage image;
            image.PaintOptions = gpTransparent;
            const TGIFPalette global = local ? TGIFPalette{kRed, kYellow} : TGIFPalette{kGreen, kRed};
            image.GlobalColorMap().FromColorTable(global.data(), int(global.size()));
            TGIFSubImage& frame = AddFrame(image, {0, 0, 1}, local ? TGIFPalette{kGreen, kBlue} : TGIFPalette{});
            AddFrame(image, {1, 0, 0}, {});
            const std::string before = Look(image);
            EXPECT_NE(before.find("ff00ff00"), std::string::npos) << before;  // green
            TGIFColorMap& map = local ? static_cast<TGIFColorMap&>(frame.ColorMap()) : image.GlobalColorMap();
            change.Apply(image, map);
            EXPECT_EQ(Look(image), Look(*Afresh(image)));
        }
}

// A transparent frame drawn through its mask, then its transparency or its
// pixels changed: it used to draw through the old mask.
TEST(GifCachedDrawing, EveryChangeOfTransparencyRedrawsThroughTheRightMask) {
    for (const auto& [name, change] : TransparencyChanges()) {
        SCOPED_TRACE(name);
        TGIFImage image;
        image.PaintOptions = gpTransparent;
        image.GlobalColorMap().FromColorTable(std::vector<TGIFColor>{kRed, kGreen}.data(), 2);
        TGIFSubImage& frame = AddFrame(image, {0, 1, 0}, {}, 0);
        const std::string before = Look(image);
        EXPECT_EQ(before.substr(0, 9), "ffff00ff ") << before;  // left out: what lies beneath shows
        Keep(image, std::string(name) + "-before");
        change(frame);
        const std::string after = Look(image);
        Keep(image, std::string(name) + "-after");
        EXPECT_EQ(after, Look(*Afresh(image)));
        EXPECT_NE(after, before);
    }
}

// Drawn opaquely after it was made opaque, the frame shows its own colour
// where the mask was: StretchDraw masks only a transparent frame.
TEST(GifCachedDrawing, AFrameMadeOpaqueIsDrawnWithoutItsMask) {
    TGIFImage image;
    image.GlobalColorMap().FromColorTable(std::vector<TGIFColor>{kRed, kGreen}.data(), 2);
    TGIFSubImage& frame = AddFrame(image, {0, 1, 0}, {}, 0);
    ASSERT_TRUE(frame.HasMask());
    frame.GraphicControlExtension()->SetTransparent(false);
    QImage screen(3, 1, QImage::Format_RGB32);
    screen.fill(kBeneath);
    {
        QPainter p(&screen);
        cb::gfx::TCanvas canvas(&p);
        frame.StretchDraw(canvas, {0, 0, 3, 1}, false, true);
    }
    EXPECT_EQ(screen.pixel(0, 0), qRgb(255, 0, 0));
    EXPECT_EQ(screen.pixel(1, 0), qRgb(0, 255, 0));
}
