// The block codec at the ends of its reading and converting: the smallest
// minimum code sizes, a code table that runs in a circle, each refusal or
// warning of an extension block by its text, the progress of a frame built
// from a picture of every depth and reduction, frames built from pictures
// of other kinds, and the rows an interlaced frame is written in.
#include "gif/GIFException.h"
#include "gif/GIFExtensions.h"
#include "gif/GIFImage.h"
#include "platform/gfx/Canvas.h"

#include <QImage>
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <utility>
#include <vector>

using namespace cb::gif;

namespace {

std::string le16(int v) {
    return {char(v & 0xFF), char((v >> 8) & 0xFF)};
}

// Codes (value, width) packed least significant bit first into data
// sub-blocks, with the terminator.
std::string subBlocks(const std::vector<std::pair<int, int>>& codes) {
    std::string bytes;
    std::uint32_t bucket = 0;
    int bits = 0;
    for (const auto& [code, width] : codes) {
        bucket |= std::uint32_t(code) << bits;
        bits += width;
        for (; bits >= 8; bits -= 8, bucket >>= 8) bytes += char(bucket & 0xFF);
    }
    if (bits > 0) bytes += char(bucket & 0xFF);
    std::string out;
    for (std::size_t at = 0; at < bytes.size(); at += 255) {
        const std::string chunk = bytes.substr(at, 255);
        out += char(chunk.size()) + chunk;
    }
    return out + '\0';
}

// A file of one w x h frame over a global table of four colours, with the
// given extension blocks before it and the given minimum code size and data.
std::string frameFile(int w, int h, bool interlaced, const std::string& extensions, int minCodeSize,
                      const std::string& data) {
    std::string g = "GIF89a" + le16(w) + le16(h) + std::string("\x81\x00\x00", 3);
    g += std::string("\x00\x00\x00\xff\x00\x00\x00\xff\x00\x00\x00\xff", 12);
    return g + extensions + "," + le16(0) + le16(0) + le16(w) + le16(h) + char(interlaced ? 0x40 : 0) +
           char(minCodeSize) + data + ";";
}

std::string oneRow(int w, const std::string& extensions, int minCodeSize, const std::string& data) {
    return frameFile(w, 1, false, extensions, minCodeSize, data);
}

// A transparent graphic control block with the given index: the decoder
// fills what it does not reach with it.
std::string transparentFill(int index) {
    return std::string("!\xf9\x04\x01\x00\x00", 6) + char(index) + '\0';
}

struct TLoaded {
    std::unique_ptr<TGIFImage> Image = std::make_unique<TGIFImage>();
    std::string Error;  // the refusal, empty when it loaded
    std::int64_t PositionAfterError = -1;
    std::vector<std::string> Warnings;
};

TLoaded load(const std::string& bytes) {
    TLoaded r;
    r.Image->OnBlockWarning = [&w = r.Warnings](const void*, int severity, const std::string& m) {
        EXPECT_EQ(severity, 1);
        w.push_back(m);
    };
    cb::rtl::TStringStream s(bytes);
    try {
        r.Image->LoadFromStream(s);
    } catch (const GIFException& e) {
        r.Error = e.what();
        r.PositionAfterError = s.Position();
    }
    return r;
}

std::vector<std::uint8_t> pixelsOf(const TLoaded& r) {
    if (!r.Error.empty() || r.Image->FrameCount() == 0) return {};
    return r.Image->Frame(0).Pixels();
}

}  // namespace

// The decoder takes the minimum code size the file names: 1 gives a clear
// code of 2, an end code of 3 and codes of 2 bits that grow to 3 once the
// first table entry is made; 0 gives codes of 1 bit. Sizes whose clear code
// the 4096-entry table cannot hold are refused with a warning, the pixels
// keeping the fill.
TEST(GifBlockCodecRead, EveryMinimumCodeSizeTheTableHoldsDecodes) {
    struct TCase {
        const char* Name;
        int Width;
        int MinCodeSize;
        std::vector<std::pair<int, int>> Codes;
        std::vector<std::uint8_t> Pixels;
        std::vector<std::string> Warnings;
    };
    const TCase cases[] = {
        // clear, 0, 1 (entry 4 = 01, codes now 3 bits), 4 (01), 5 (10), end.
        {"size 1", 6, 1, {{2, 2}, {0, 2}, {1, 2}, {4, 3}, {5, 3}, {3, 3}}, {0, 1, 0, 1, 1, 0}, {}},
        // A clear before every pixel keeps the codes at 2 bits.
        {"size 1, cleared each pixel",
         4,
         1,
         {{2, 2}, {1, 2}, {2, 2}, {0, 2}, {2, 2}, {1, 2}, {2, 2}, {1, 2}, {3, 2}},
         {1, 0, 1, 1},
         {}},
        // clear, 0, 0 (entry 3 = 00, codes now 2 bits), 3 (00), end in 3 bits.
        {"size 0", 4, 0, {{1, 1}, {0, 1}, {0, 1}, {3, 2}, {2, 3}}, {0, 0, 0, 0}, {}},
        {"size 11", 2, 11, {{2048, 12}, {1, 12}, {2, 12}, {2049, 12}}, {1, 2}, {}},
        {"size 12", 2, 12, {{4096, 13}, {1, 13}, {2, 13}, {4097, 13}}, {3, 3}, {"GIF encoded data is corrupt"}},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Name);
        const TLoaded r = load(oneRow(c.Width, transparentFill(3), c.MinCodeSize, subBlocks(c.Codes)));
        EXPECT_EQ(r.Error, "");
        EXPECT_EQ(r.Warnings, c.Warnings);
        EXPECT_EQ(pixelsOf(r), c.Pixels);
    }
}

// A code beyond the table makes an entry whose prefix is itself; following
// it is refused as a corrupt table, and the stream goes back to where
// reading began. A code beyond the table that makes no circle decodes as
// the string of the previous code and its first pixel, and stays the
// previous code for the entry the next code makes.
TEST(GifBlockCodecRead, ACodeTableThatRunsInACircleIsRefused) {
    // Minimum code size 2: clear 4, end 5, first free code 6.
    // 1; 7 (beyond: 1 1, entry 6 = 1 1); 7 (now the next code: its empty
    // entry gives 0, entry 7 = 7 + 0 names itself; codes now 4 bits); 7.
    const std::string circle = oneRow(8, "", 2, subBlocks({{4, 3}, {1, 3}, {7, 3}, {7, 3}, {7, 4}, {5, 4}}));
    const TLoaded r = load(circle);
    EXPECT_EQ(r.Error, "Circular decoder table entry");
    EXPECT_EQ(r.PositionAfterError, 0);
    EXPECT_EQ(r.Image->FrameCount(), 0);

    // Minimum code size 3: clear 8, end 9, first free code 10. 1; 12
    // (beyond: 1 1, entry 10 = 1 1, and 12 stays the previous code); 11 (the
    // next code: the empty entry 12's 0 0, then the first pixel 1); end.
    const TLoaded once = load(oneRow(6, "", 3, subBlocks({{8, 4}, {1, 4}, {12, 4}, {11, 4}, {9, 4}})));
    EXPECT_EQ(once.Error, "");
    EXPECT_EQ(once.Warnings, std::vector<std::string>{});
    EXPECT_EQ(pixelsOf(once), (std::vector<std::uint8_t>{1, 1, 1, 0, 0, 1}));
}

// Each fault of an extension block: a refusal with its text (the stream
// back where reading began, no frame kept) or a warning and the rest read.
TEST(GifBlockCodecRead, ExtensionBlockFaultsByTheirTexts) {
    const std::string loop11("!\xff\x0bNETSCAPE2.0", 14);
    struct TCase {
        const char* Name;
        std::string Blocks;
        const char* Error;
        std::vector<std::string> Warnings;
    };
    const TCase cases[] = {
        {"unregistered label", std::string("!\x42\x00", 3), "Unknown extension type", {}},
        {"application identifier of 10 cut short",
         std::string("!\xff\x0a"
                     "ABC",
                     6),
         "Unknown extension type",
         {}},
        {"application identifier of 11 cut short",
         std::string("!\xff\x0b"
                     "NETSC",
                     8),
         "Premature end of data",
         {}},
        {"application block size 9",
         std::string("!\xff\x09"
                     "ABCDEFGHIJK\x00",
                     15),
         "Unsupported Application Extension block size",
         {}},
        {"loop count block of 2 bytes", loop11 + std::string("\x02\x01\x05\x00", 4), "Invalid GIF data", {}},
        {"buffer size block of 4 bytes", loop11 + std::string("\x04\x02\x01\x02\x03\x00", 6), "Invalid GIF data", {}},
        {"loop sub-block cut short", loop11 + std::string("\x03\x01", 2), "Premature end of data", {}},
        {"plain text header cut short", std::string("!\x01\x0c\x00\x00", 5), "Premature end of data", {}},
        {"comment sub-block cut short",
         std::string("!\xfe\x09"
                     "abc",
                     6),
         "Premature end of data",
         {}},
        {"unknown application sub-block cut short",
         std::string("!\xff\x0b"
                     "ABCDEFGHIJK\x04xy",
                     17),
         "Premature end of data",
         {}},
        {"graphic control of 3 bytes", std::string("!\xf9\x04\x01\x02", 5), nullptr, {"Premature end of data"}},
        {"a stray byte among the blocks",
         std::string("!\xfe\x02hi\x00"
                     "\x07;",
                     8),
         nullptr,
         {"Invalid extension introducer", "Unknown GIF block type", "Invalid Image trailer"}},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Name);
        const std::string head("GIF89a\x01\x00\x01\x00\x80\x00\x00\x00\x00\x00\xff\xff\xff", 19);
        const TLoaded r = load(head + c.Blocks);
        EXPECT_EQ(r.Error, c.Error ? c.Error : "");
        if (c.Error) {
            EXPECT_EQ(r.PositionAfterError, 0);
            EXPECT_EQ(r.Image->FrameCount(), 0);
        }
        EXPECT_EQ(r.Warnings, c.Warnings);
    }
    // An extension handed another block: the label is checked first, then
    // the introducer of the block itself.
    TGIFImage img;
    TGIFSubImage frame(&img);
    struct TDirect {
        std::unique_ptr<TGIFExtension> Extension;
        std::string Bytes;
        const char* Error;
    };
    TDirect direct[] = {
        {std::make_unique<TGIFCommentExtension>(&frame), std::string("!\xf9\x04\x00\x00\x00\x00\x00", 8),
         "Internal error: Extension Instance does not match Extension Label"},
        {std::make_unique<TGIFCommentExtension>(&frame), std::string("?\xfe\x00", 3), "Invalid extension introducer"},
        {std::make_unique<TGIFGraphicControlExtension>(&frame), std::string("!", 1), "Premature end of data"},
    };
    for (TDirect& d : direct) {
        cb::rtl::TStringStream s(d.Bytes);
        try {
            d.Extension->LoadFromStream(s);
            ADD_FAILURE() << "read " << d.Error;
        } catch (const GIFException& e) {
            EXPECT_STREQ(e.what(), d.Error);
        }
    }
}

// An interlaced frame fills its rows in the file's order (0, then 2, then
// 1 for a height of 3): data that ends after two rows leaves row 1 at the
// fill, the transparent index.
TEST(GifBlockCodecRead, AnInterlacedFrameCutShortKeepsTheFillInTheRowsItNeverReached) {
    // clear, 1, 1 (entry 6), 2 (entry 7, codes now 4 bits), 2, end.
    const std::string data = subBlocks({{4, 3}, {1, 3}, {1, 3}, {2, 3}, {2, 4}, {5, 4}});
    const TLoaded r = load(frameFile(2, 3, true, transparentFill(3), 2, data));
    EXPECT_EQ(r.Error, "");
    EXPECT_EQ(r.Warnings, std::vector<std::string>{});
    EXPECT_EQ(pixelsOf(r), (std::vector<std::uint8_t>{1, 1, 3, 3, 2, 2}));
}

// Building a frame from a picture reports every 32 rows, row 0 included,
// whatever the picture's depth and however it is reduced: a true-colour
// picture read as it is, one reduced to a palette first (the default), and
// pictures of 8 and 1 bits a pixel.
TEST(GifBlockCodecConvert, EveryDepthAndReductionReportsItsRows) {
    struct TReport {
        TProgressStage Stage;
        int Percent;
        std::string Text;
        bool operator==(const TReport&) const = default;
    };
    QImage colours(3, 70, QImage::Format_RGB32);
    for (int y = 0; y < 70; ++y)
        for (int x = 0; x < 3; ++x) colours.setPixel(x, y, qRgb(x * 80, y * 3, 7));
    QImage indexed(3, 70, QImage::Format_Indexed8);
    indexed.setColorTable({qRgb(1, 2, 3), qRgb(4, 5, 6), qRgb(7, 8, 9)});
    for (int y = 0; y < 70; ++y)
        for (int x = 0; x < 3; ++x) indexed.setPixel(x, y, uint((x + y) % 3));
    const QImage mono = indexed.convertToFormat(QImage::Format_Mono);
    struct TCase {
        const char* Name;
        const QImage& Picture;
        TGIFReductionKind Reduction;
    };
    const TCase cases[] = {
        {"true colour as it is", colours, rkNone},
        {"true colour to the 216 colours", colours, rkNetscape},
        {"true colour quantised", colours, rkQuantize},
        {"8 bits", indexed, rkNone},
        {"1 bit", mono, rkNetscape},
    };
    const auto start = TProgressStage::psStarting, run = TProgressStage::psRunning, end = TProgressStage::psEnding;
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Name);
        TGIFImage img;
        img.ReductionKind = c.Reduction;
        std::vector<TReport> reports;
        img.OnProgress = [&](const void*, TProgressStage s, int p, bool, const std::string& t) {
            reports.push_back({s, p, t});
        };
        img.AddFrame(c.Picture);
        EXPECT_EQ(reports, (std::vector<TReport>{{start, 0, "Converting..."},
                                                 {run, 0, "Converting..."},
                                                 {run, 45, "Converting..."},
                                                 {run, 91, "Converting..."},
                                                 {end, 100, "Converting..."}}));
    }
}

namespace {

// A picture of a kind the codec does not know, as a caller of the library
// may hand over: a red 2 x 2 square in the middle of a see-through 6 x 4
// area, or nothing at all.
class TSquarePicture : public cb::gfx::TGraphic {
public:
    explicit TSquarePicture(int w = 6, int h = 4) : FWidth(w), FHeight(h) {}
    int Width() const override { return FWidth; }
    int Height() const override { return FHeight; }
    void Draw(cb::gfx::TCanvas& canvas, const cb::gfx::TRect& r) const override {
        ++Draws;
        canvas.Brush().SetColor(cb::gfx::TColor(0x0000FF));
        canvas.FillRect({r.Left + 2, r.Top + 1, r.Left + 4, r.Top + 3});
    }
    void LoadFromFile(const std::string&) override {}
    void SaveToFile(const std::string&) const override {}
    mutable int Draws = 0;

private:
    int FWidth, FHeight;
};

}  // namespace

// A frame built from a picture of another kind draws it at its own size;
// where it lets the background show, the frame has a transparent index.
// A GIF image handed over as a picture gives its composed first frame and
// starts no painter; an image assigned from a picture holds it as its one
// frame, and an empty picture leaves the image empty.
TEST(GifBlockCodecConvert, FramesFromPicturesOfOtherKinds) {
    const TSquarePicture square;
    TGIFImage img;
    img.AddFrame(static_cast<const cb::gfx::TGraphic&>(square));
    ASSERT_EQ(img.FrameCount(), 1);
    EXPECT_GE(square.Draws, 1);
    const TGIFSubImage& f = img.Frame(0);
    ASSERT_EQ(f.Width(), 6);
    ASSERT_EQ(f.Height(), 4);
    ASSERT_TRUE(f.Transparent());
    ASSERT_NE(f.GraphicControlExtension(), nullptr);
    const int clear = f.GraphicControlExtension()->TransparentColorIndex();
    for (int y = 0; y < 4; ++y)
        for (int x = 0; x < 6; ++x) {
            const bool inSquare = x >= 2 && x < 4 && y >= 1 && y < 3;
            const int p = f.Pixel(x, y);
            if (inSquare)
                EXPECT_EQ(f.ActiveColorMap().ColorAt(p), cb::gfx::TColor(0x0000FF)) << x << "," << y;
            else
                EXPECT_EQ(p, clear) << x << "," << y;
        }

    // A GIF image as a picture: two frames, animated by default.
    TGIFImage anim;
    anim.AddFrame(static_cast<const cb::gfx::TGraphic&>(square));
    anim.AddFrame(static_cast<const cb::gfx::TGraphic&>(square));
    TGIFImage fromGif;
    fromGif.AddFrame(static_cast<const cb::gfx::TGraphic&>(anim));
    EXPECT_TRUE(anim.Painters().empty());
    ASSERT_EQ(fromGif.FrameCount(), 1);
    EXPECT_EQ(fromGif.Frame(0).Width(), 6);
    EXPECT_EQ(fromGif.Frame(0).ActiveColorMap().ColorAt(fromGif.Frame(0).Pixel(2, 1)), cb::gfx::TColor(0x0000FF));

    // Assigned as a whole.
    TGIFImage whole;
    whole.Assign(static_cast<const cb::gfx::TGraphic&>(square));
    ASSERT_EQ(whole.FrameCount(), 1);
    EXPECT_EQ(whole.Frame(0).Pixels(), f.Pixels());
    whole.Assign(static_cast<const cb::gfx::TGraphic&>(anim));
    EXPECT_EQ(whole.FrameCount(), 2);
    whole.Assign(static_cast<const cb::gfx::TGraphic&>(TSquarePicture(0, 0)));
    EXPECT_EQ(whole.FrameCount(), 0);
    // Written and read back.
    cb::rtl::TMemoryStream out;
    img.SaveToStream(out);
    out.SetPosition(0);
    TGIFImage back;
    back.LoadFromStream(out);
    ASSERT_EQ(back.FrameCount(), 1);
    EXPECT_EQ(back.Frame(0).Pixels(), f.Pixels());
    EXPECT_TRUE(back.Frame(0).Transparent());
}

// An interlaced frame over the global table keeps its interlace flag and is
// written in the interlace order by both encoders (rows 0, 2, 1, 3 for a
// height of 4): read back with the flag cleared, its rows come in that
// order; read as written, in display order. A frame with colours of its own
// is written without interlacing.
TEST(GifBlockCodecWrite, InterlacedRowsAreWrittenInTheirPassOrder) {
    struct TCase {
        int Height;
        std::vector<int> FileRows;
    };
    const TCase cases[] = {{2, {0, 1}}, {3, {0, 2, 1}}, {4, {0, 2, 1, 3}}, {9, {0, 8, 4, 2, 6, 1, 3, 5, 7}}};
    for (const TGIFCompressionMethod method : {cmLZW, cmRLE})
        for (const TCase& c : cases) {
            SCOPED_TRACE(std::to_string(int(method)) + " height " + std::to_string(c.Height));
            TGIFImage img;
            img.CompressionMethod = method;
            const std::vector<TGIFColor> grey{{0, 0, 0}, {1, 1, 1}, {2, 2, 2}, {3, 3, 3}, {4, 4, 4},
                                              {5, 5, 5}, {6, 6, 6}, {7, 7, 7}, {8, 8, 8}};
            img.GlobalColorMap().FromColorTable(grey.data(), int(grey.size()));
            auto frame = std::make_unique<TGIFSubImage>(&img);
            frame->SetBounds(0, 0, 2, c.Height);
            for (int y = 0; y < c.Height; ++y) frame->ScanLine(y)[0] = frame->ScanLine(y)[1] = std::uint8_t(y);
            frame->SetInterlaced(true);
            img.AddFrame(std::move(frame));
            cb::rtl::TMemoryStream out;
            img.SaveToStream(out);
            std::string bytes(out.View());
            // Header 13, a global table of 16 entries, then the descriptor.
            const std::size_t packed = 13 + 16 * 3 + 9;
            ASSERT_EQ(std::uint8_t(bytes[packed]), 0x40);
            const TLoaded asWritten = load(bytes);
            std::vector<std::uint8_t> display;
            for (int y = 0; y < c.Height; ++y) display.insert(display.end(), 2, std::uint8_t(y));
            EXPECT_EQ(pixelsOf(asWritten), display);
            bytes[packed] = 0;
            std::vector<std::uint8_t> inFile;
            for (const int y : c.FileRows) inFile.insert(inFile.end(), 2, std::uint8_t(y));
            EXPECT_EQ(pixelsOf(load(bytes)), inFile);
        }
    // With a local table the flag goes, and the rows are written in display order.
    TGIFImage img;
    auto frame = std::make_unique<TGIFSubImage>(&img);
    frame->SetBounds(0, 0, 1, 4);
    const std::vector<TGIFColor> four{{0, 0, 0}, {1, 1, 1}, {2, 2, 2}, {3, 3, 3}};
    frame->ColorMap().FromColorTable(four.data(), 4);
    frame->Pixels() = {0, 1, 2, 3};
    frame->SetInterlaced(true);
    img.AddFrame(std::move(frame));
    cb::rtl::TMemoryStream out;
    img.SaveToStream(out);
    const std::string bytes(out.View());
    EXPECT_EQ(std::uint8_t(bytes[13 + 9]), 0x81);
    EXPECT_EQ(pixelsOf(load(bytes)), (std::vector<std::uint8_t>{0, 1, 2, 3}));
}
