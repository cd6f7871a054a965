// Pixel blocks handed to the colour reductions that do not hold the picture
// they claim are refused before a byte is read; every method at the ends of
// the block's sizes.
#include "extras/ColorReduction.h"

#include <gtest/gtest.h>

#include <climits>

using namespace cb::extras;

TEST(ReductionBlocks, EveryMethodAtTheEndsOfTheBlockSizes) {
    struct TCase {
        const char* Name;
        int Width, Height;
        long Bytes;  // -1: exactly what the block needs
        bool Refused;
    };
    const TCase cases[] = {
        {"exact", 5, 3, -1, false},
        {"one byte short", 5, 3, 47, true},
        {"padding of the last row missing", 5, 3, 45, true},
        {"empty", 0, 0, 0, false},
        {"no rows", 7, 0, 0, false},
        {"negative width", -1, 2, 64, true},
        {"INT_MIN height", 2, INT_MIN, 64, true},
        {"width INT_MAX", INT_MAX, 1, 64, true},
        {"height INT_MAX", 1, INT_MAX, 64, true},
    };
    for (const TCase& c : cases)
        for (int method = rdPopularity; method <= rdGrayscale; ++method) {
            SCOPED_TRACE(std::string(c.Name) + " / method " + std::to_string(method));
            TPixelBlock24 b;
            b.Width = c.Width;
            b.Height = c.Height;
            b.Bits.assign(c.Bytes < 0 ? b.Stride() * std::size_t(c.Height) : std::size_t(c.Bytes), 0x80);
            b.Bits.shrink_to_fit();
            try {
                const TReducedImage r = ReduceColors(b, TColorReduction(method));
                EXPECT_FALSE(c.Refused);
                EXPECT_EQ(r.Width, c.Width);
                EXPECT_EQ(r.Height, c.Height);
                ASSERT_GE(r.Indices.size(), r.Stride() * std::size_t(c.Height));
                if (c.Width > 0 && c.Height > 0) {
                    EXPECT_EQ(r.Table[r.Index(0, 0)], r.Table[r.Index(c.Height - 1, c.Width - 1)]);
                }
            } catch (const EInvalidGraphic& e) {
                EXPECT_TRUE(c.Refused);
                EXPECT_STREQ(e.what(), "Bitmap image is not valid");
            }
        }
}
