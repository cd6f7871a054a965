// The dithering engines as the reduction drives them: serpentine rows, a
// flat colour of the palette left exact, single columns, and the error
// spread that makes mid grey a mixture.
#include "gif/GIFDither.h"
#include "gif/GIFReduction.h"

#include <QImage>
#include <gtest/gtest.h>

using namespace cb::gif;

TEST(GifDither, EveryEngineWalksServesAndSpreads) {
    for (int kind = dkNearest; kind <= dkBurkes; ++kind) {
        SCOPED_TRACE(kind);
        TMonochromeLookup mono;
        // Serpentine: the second row starts at its last column.
        for (const int width : {1, 2, 7}) {
            auto engine = CreateDitherer(TGIFDitherKind(kind), width, mono);
            ASSERT_NE(engine, nullptr);
            int pr, pg, pb, visited = 0;
            while (engine->Column() >= 0 && engine->Column() < width) {
                engine->Dither(0, 0, 0, pr, pg, pb);
                ++visited;
            }
            EXPECT_EQ(visited, width);
            engine->NextLine();
            EXPECT_EQ(engine->Column(), width - 1);
            EXPECT_EQ(engine->Direction(), -1);
        }
        // A flat area in a palette colour stays that colour; a single column too.
        const std::vector<TGIFColor> palette{{0, 0, 0}, {51, 102, 153}, {255, 255, 255}};
        for (const QSize size : {QSize(9, 6), QSize(1, 9)}) {
            QImage flat(size, QImage::Format_RGB32);
            flat.fill(qRgb(51, 102, 153));
            const QImage out = Reduce(flat, rkCustomPalette, TGIFDitherKind(kind), 8, palette);
            ASSERT_EQ(out.size(), size);
            for (int y = 0; y < size.height(); ++y)
                for (int x = 0; x < size.width(); ++x) ASSERT_EQ(out.pixelIndex(x, y), 1) << x << "," << y;
        }
        // Mid grey in black and white: the plain engine makes it white,
        // every diffusing engine a mixture of about half each.
        QImage grey(16, 16, QImage::Format_RGB32);
        grey.fill(qRgb(128, 128, 128));
        const QImage out = Reduce(grey, rkMonochrome, TGIFDitherKind(kind), 8);
        int white = 0;
        for (int y = 0; y < 16; ++y)
            for (int x = 0; x < 16; ++x) white += out.pixelIndex(x, y);
        if (kind == dkNearest) {
            EXPECT_EQ(white, 256);
        } else {
            EXPECT_NEAR(white, 128, 16);
        }
    }
}

// Each dither kind makes the engine of its name.
TEST(GifDither, EachKindMakesItsEngine) {
    TMonochromeLookup mono;
    const auto is = [&](TGIFDitherKind kind, auto* type) {
        const auto engine = CreateDitherer(kind, 4, mono);
        return dynamic_cast<decltype(type)>(engine.get()) != nullptr;
    };
    EXPECT_TRUE(is(dkFloydSteinberg, static_cast<TFloydSteinbergDitherer*>(nullptr)));
    EXPECT_TRUE(is(dkStucki, static_cast<TStuckiDitherer*>(nullptr)));
    EXPECT_TRUE(is(dkSierra, static_cast<TSierraDitherer*>(nullptr)));
    EXPECT_TRUE(is(dkJaJuNI, static_cast<TJaJuNiDitherer*>(nullptr)));
    EXPECT_TRUE(is(dkSteveArche, static_cast<TSteveArcheDitherer*>(nullptr)));
    EXPECT_TRUE(is(dkBurkes, static_cast<TBurkesDitherer*>(nullptr)));
    for (TGIFDitherKind kind : {dkStucki, dkSierra, dkJaJuNI})
        EXPECT_TRUE(is(kind, static_cast<T5by3Ditherer*>(nullptr)));
    EXPECT_FALSE(is(dkBurkes, static_cast<T5by3Ditherer*>(nullptr)));
    EXPECT_FALSE(is(dkNearest, static_cast<TFloydSteinbergDitherer*>(nullptr)));
    EXPECT_EQ(CreateDitherer(TGIFDitherKind(7), 4, mono), nullptr);
}
