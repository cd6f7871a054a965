// Colour tables and the image-data encoders at the ends of what they take.
#include "gif/GIFException.h"
#include "gif/GIFImage.h"

#include <gtest/gtest.h>

#include <climits>
#include <string>
#include <vector>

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
        // The stream holds 900 bytes, enough for 300 entries, so only the clamp on the count
        // limits what is read.
        cb::rtl::TStringStream s(std::string(3 * 300, '\x7f'));
        img.GlobalColorMap().LoadFromStream(s, c.Asked);
        EXPECT_EQ(img.GlobalColorMap().Count(), c.Count);
        // Three bytes per entry; asking for 257 reads 256 entries and stops at position 768.
        EXPECT_EQ(s.Position(), 3 * c.Count);
    }
    TGIFImage img;
    cb::rtl::TStringStream shortOne(std::string(5, '\x7f'));
    try {
        // Two entries need 6 bytes, but the stream has only 5.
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
        // The first save must succeed, so that the later refusal comes only from the changed
        // pixel.
        img.SaveToStream(good);
        // frame is still valid after the move because the image owns the same object.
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

TEST(GifDecoder, AStreamCutInsideTheDataKeepsWhatItDecoded) {
    // A transparent frame of 4 colours whose pixels never use its transparent index 3.
    TGIFImage img;
    auto f = std::make_unique<TGIFSubImage>(&img);
    f->SetBounds(0, 0, 16, 16);
    const TGIFColor rgbw[] = {{255, 0, 0}, {0, 255, 0}, {0, 0, 255}, {255, 255, 255}};
    f->ColorMap().FromColorTable(rgbw, 4);
    // (i * 7 / 3) % 3 only ever yields 0 to 2; for example, i = 4 gives 28 / 3 = 9 and 9 % 3 = 0,
    // so the transparent index 3 never appears.
    for (std::size_t i = 0; i < f->Pixels().size(); ++i) f->Pixels()[i] = std::uint8_t((i * 7 / 3) % 3);
    auto* gce = static_cast<TGIFGraphicControlExtension*>(
        f->AddExtension(std::make_unique<TGIFGraphicControlExtension>(f.get())));
    gce->SetTransparentColorIndex(3);
    gce->SetTransparent(true);
    const std::vector<std::uint8_t> pixels = f->Pixels();
    img.AddFrame(std::move(f));
    cb::rtl::TMemoryStream m;
    img.SaveToStream(m);
    const std::string whole(reinterpret_cast<const char*>(m.Memory()), m.DataSize());
    // Header 13, extension 8, descriptor 10, local table 12, code size 1, block size 1.
    const std::size_t data = 13 + 8 + 10 + 12 + 2;
    ASSERT_GT(whole.size(), data + 8);
    std::size_t decodedBefore = 0;
    // The file is cut in steps of 3 bytes, from the start of the data up to the last 3 bytes.
    for (std::size_t keep = data; keep < whole.size() - 3; keep += 3) {
        SCOPED_TRACE(keep);
        TGIFImage back;
        std::vector<std::string> warnings;
        back.OnBlockWarning = [&](const void*, int, const std::string& w) { warnings.push_back(w); };
        cb::rtl::TStringStream s(whole.substr(0, keep));
        ASSERT_NO_THROW(back.LoadFromStream(s));
        ASSERT_EQ(back.FrameCount(), 1);
        EXPECT_EQ(warnings, std::vector<std::string>{"Premature end of data"});
        const std::vector<std::uint8_t>& got = back.Frame(0).Pixels();
        ASSERT_EQ(got.size(), pixels.size());
        std::size_t same = 0;
        while (same < got.size() && got[same] == pixels[same]) ++same;
        // The decoded prefix must never shrink as more bytes are kept.
        EXPECT_GE(same, decodedBefore);
        decodedBefore = same;
        // What was not decoded shows the transparent index.
        for (std::size_t i = same; i < got.size(); ++i) ASSERT_EQ(got[i], 3) << "pixel " << i;
    }
    // At the longest cut, more than half of the 256 pixels must already match.
    EXPECT_GT(decodedBefore, pixels.size() / 2);
}
