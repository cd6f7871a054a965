// What the animator shows where a frame was cleared (disposal 2, restore to
// the background) and around its picture, with Transparent on and off, for
// images whose first frame has a clear colour, whose later frame has one
// (the back colour then fills), and that have none: painted over a parent
// whose picture differs from its colour.
#include "extras/KitGIFAnimator.h"
#include "gif/GIFLzwEncoder.h"
#include "gif/KitGIFImage.h"

#include <QApplication>
#include <QImage>
#include <QPainter>
#include <QWidget>
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

using namespace cb::extras;

namespace {

const QRgb kBack = qRgb(10, 20, 30), kRed = qRgb(255, 0, 0), kGreen = qRgb(0, 255, 0), kBlue = qRgb(0, 0, 255);
// The parent's colour and the picture it paints.
const QRgb kParentColour = qRgb(255, 0, 255), kParentPicture = qRgb(255, 255, 0);

class TPaintedParent : public QWidget {
public:
    TPaintedParent() {
        QPalette p = palette();
        p.setColor(QPalette::Window, QColor::fromRgb(kParentColour));
        setPalette(p);
        resize(20, 20);
    }

protected:
    void paintEvent(QPaintEvent*) override { QPainter(this).fillRect(rect(), QColor::fromRgb(kParentPicture)); }
};

// A frame of one colour index, with its graphic control (transparent index
// or -1).
std::string frame(int x, int y, int w, int h, std::uint8_t index, int disposal, int transparent) {
    std::string g("!\xf9\x04", 3);
    g += char((disposal << 2) | (transparent >= 0 ? 1 : 0));
    g += std::string("\x0a\x00", 2);
    g += char(transparent >= 0 ? transparent : 0);
    g += '\0';
    g += ',';
    for (int v : {x, y, w, h}) {
        g += char(v & 0xFF);
        g += char(v >> 8);
    }
    g += '\0';
    const std::vector<std::uint8_t> pixels(std::size_t(w * h), index);
    std::vector<std::uint8_t> codes;
    cb::gif::LZWEncode(pixels.data(), pixels.size(), w, h, false, 4, {2}, codes);
    g.append(codes.begin(), codes.end());
    return g;
}

// A 4 x 4 screen with the back colour at index 0: frame 0 red over all of
// it, frame 1 green at 0,0 (2 x 2) cleared after it, frame 2 one green
// pixel at 3,3. Index 3 (blue) is used by no pixel.
std::string animation(int transparent0, int transparent2) {
    std::string g("GIF89a\x04\x00\x04\x00\x81\x00\x00", 13);
    for (QRgb c : {kBack, kRed, kGreen, kBlue}) {
        g += char(qRed(c));
        g += char(qGreen(c));
        g += char(qBlue(c));
    }
    g += frame(0, 0, 4, 4, 1, 1, transparent0);
    g += frame(0, 0, 2, 2, 2, 2, -1);
    g += frame(3, 3, 1, 1, 2, 1, transparent2);
    return g + ';';
}

}  // namespace

TEST(GifAnimatorClearedAreas, ByTheFirstFramesClearColourAndTheTransparentSetting) {
    struct TCase {
        const char* name;
        int transparent0, transparent2;
        bool transparent;
        QRgb cleared, around;
    };
    const TCase cases[] = {
        // Frame 0's clear colour is left out, or shown when Transparent is off.
        {"first frame clear, on", 3, -1, true, kParentPicture, kParentPicture},
        {"first frame clear, off", 3, -1, false, kBlue, kParentPicture},
        // A transparent image whose first frame is opaque: the back colour.
        {"later frame clear, on", -1, 3, true, kBack, kParentPicture},
        {"later frame clear, off", -1, 3, false, kBack, kParentPicture},
        // An opaque image stands on the control's colour.
        {"no clear colour, on", -1, -1, true, kParentColour, kParentColour},
        {"no clear colour, off", -1, -1, false, kParentColour, kParentColour},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.name);
        TPaintedParent parent;
        TKitGIFAnimator anim(&parent);
        anim.SetAutoSize(false);
        anim.resize(8, 8);
        anim.SetTransparent(c.transparent);
        const std::string bytes = animation(c.transparent0, c.transparent2);
        anim.Image().ReadGIF(reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size(), true);
        ASSERT_EQ(anim.Image().FrameCount(), 3);
        parent.show();
        anim.SetFrameIndex(1);
        parent.grab();
        anim.SetFrameIndex(2);  // steps on from frame 1, clearing its area
        const QImage shot = parent.grab().toImage();
        EXPECT_EQ(shot.pixel(0, 0), c.cleared);
        EXPECT_EQ(shot.pixel(1, 1), c.cleared);
        EXPECT_EQ(shot.pixel(2, 0), kRed);
        EXPECT_EQ(shot.pixel(3, 3), kGreen);
        EXPECT_EQ(shot.pixel(6, 6), c.around);
        // Composed afresh (jumping to the frame) it shows the same.
        anim.SetFrameIndex(0);
        anim.SetFrameIndex(2);
        EXPECT_EQ(parent.grab().toImage().pixel(0, 0), c.cleared);
    }
}
