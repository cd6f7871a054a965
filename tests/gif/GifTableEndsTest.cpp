// Colour tables and the image-data encoders at the ends of what they take.
#include "gif/GIFException.h"
#include "gif/GIFImage.h"

#include <gtest/gtest.h>

#include <climits>
#include <string>

using namespace cb::gif;

TEST(GifColorMap, ReadingAnyCountOfEntries) {
    struct Case {
        int Asked;
        int Count;
    };
    // Counts at or below 0 read nothing; above 256 read 256 entries.
    for (const Case c :
         {Case{INT_MIN, 0}, {-1, 0}, {0, 0}, {1, 1}, {255, 255}, {256, 256}, {257, 256}, {INT_MAX, 256}}) {
        SCOPED_TRACE(c.Asked);
        TGIFImage img;
        cb::rtl::TStringStream s(std::string(3 * 300, '\x7f'));
        img.GlobalColorMap().LoadFromStream(s, c.Asked);
        EXPECT_EQ(img.GlobalColorMap().Count(), c.Count);
        EXPECT_EQ(s.Position(), 3 * c.Count);
    }
    TGIFImage img;
    cb::rtl::TStringStream shortOne(std::string(5, '\x7f'));
    try {
        img.GlobalColorMap().LoadFromStream(shortOne, 2);
        ADD_FAILURE() << "a table cut short was read";
    } catch (const GIFException& e) {
        EXPECT_STREQ(e.what(), "Premature end of data");
    }
}

TEST(GifEncoders, APixelOutsideItsTableIsRefused) {
    // A frame of 3 colours (written as 4) with a pixel of index 3, by both encoders.
    for (const TGIFCompressionMethod method : {cmLZW, cmRLE}) {
        SCOPED_TRACE(int(method));
        TGIFImage img;
        img.CompressionMethod = method;
        auto f = std::make_unique<TGIFSubImage>(&img);
        f->SetBounds(0, 0, 2, 2);
        const TGIFColor rgb[] = {{255, 0, 0}, {0, 255, 0}, {0, 0, 255}};
        f->ColorMap().FromColorTable(rgb, 3);
        f->Pixels() = {0, 1, 2, 2};
        TGIFSubImage& frame = *f;
        img.AddFrame(std::move(f));
        cb::rtl::TMemoryStream good;
        img.SaveToStream(good);
        frame.Pixels()[3] = 3;
        cb::rtl::TMemoryStream bad;
        try {
            img.SaveToStream(bad);
            ADD_FAILURE() << "a pixel outside the table was written";
        } catch (const GIFException& e) {
            EXPECT_STREQ(e.what(), "Color not in color table");
        }
    }
}
