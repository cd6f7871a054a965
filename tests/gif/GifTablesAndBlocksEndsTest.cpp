// Colour tables and extension blocks at the ends of what they accept: the
// capacity steps, the padding of every table size, lookups past the table,
// sorting a shared table, and extension blocks cut, oversized or freed.
#include "gif/GIFColorMap.h"
#include "gif/GIFException.h"
#include "gif/GIFExtensions.h"
#include "gif/GIFImage.h"
#include "tests/common/TestSupport.h"

#include <QColor>
#include <QImage>
#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace cb::gif;
using namespace std::string_literals;

namespace {

TGIFSubImage& addFrame(TGIFImage& img, int w, int h, const std::vector<std::uint8_t>& px,
                       const std::vector<TGIFColor>& table) {
    auto f = std::make_unique<TGIFSubImage>(&img);
    f->SetBounds(0, 0, w, h);
    f->Pixels() = px;
    if (!table.empty()) f->ColorMap().FromColorTable(table.data(), int(table.size()));
    TGIFSubImage& ref = *f;
    img.AddFrame(std::move(f));
    return ref;
}

std::string bytesOf(const TGIFExtension& e) {
    cb::rtl::TMemoryStream s;
    e.SaveToStream(s);
    return std::string(s.View());
}

// A 2 x 2 screen with a 2-entry global table, then the given blocks.
std::unique_ptr<TGIFImage> load(const std::string& blocks, std::vector<std::string>* warnings = nullptr) {
    auto img = std::make_unique<TGIFImage>();
    if (warnings) img->OnBlockWarning = [warnings](const void*, int, const std::string& m) { warnings->push_back(m); };
    const std::string head("GIF89a\x02\x00\x02\x00\x80\x00\x00\x00\x00\x00\xff\xff\xff", 19);
    cb::rtl::TStringStream s(head + blocks);
    img->LoadFromStream(s);
    return img;
}

std::string errorOf(const std::string& blocks) {
    try {
        load(blocks);
    } catch (const GIFException& e) {
        return e.what();
    }
    return "none";
}

// One 2 x 2 frame of colour 0, LZW with 2-bit codes.
const std::string kFrame("\x2c\x00\x00\x00\x00\x02\x00\x02\x00\x00\x02\x02\x44\x01\x00", 15);

}  // namespace

TEST(GifColorMapEnds, CapacityCountsAndPadding) {
    TGIFImage img;
    TGIFSubImage& f = addFrame(img, 1, 1, {0}, {});
    auto& m = f.ColorMap();
    // Capacity: 16 up to 16, else whole steps of 32, never beyond 256; a
    // smaller request keeps what is there.
    const std::vector<std::pair<int, int>> steps{{1, 16},    {16, 16},   {17, 32}, {33, 64},
                                                 {250, 256}, {256, 256}, {5, 256}};
    for (const auto& [n, cap] : steps) {
        m.SetCapacity(n);
        EXPECT_EQ(m.Capacity(), cap) << n;
    }
    m.Clear();
    EXPECT_EQ(m.Capacity(), 0);
    EXPECT_EQ(m.Count(), 0);
    // The padding of each size of table, and its bits per pixel.
    const std::vector<std::pair<int, int>> padded{{1, 2},   {2, 2},    {3, 4},     {5, 8},    {9, 16},
                                                  {17, 32}, {65, 128}, {129, 256}, {256, 256}};
    for (const auto& [n, written] : padded) {
        std::vector<TGIFColor> t(std::size_t(n), TGIFColor{7, 8, 9});
        m.FromColorTable(t.data(), n);
        cb::rtl::TMemoryStream s;
        m.SaveToStream(s);
        ASSERT_EQ(s.Size(), written * 3) << n;
        EXPECT_EQ(s.View().substr(std::size_t(n) * 3), std::string(std::size_t(written - n) * 3, '\0')) << n;
    }
    m.Clear();
    cb::rtl::TMemoryStream empty;
    m.SaveToStream(empty);
    EXPECT_EQ(empty.Size(), 0);
    EXPECT_EQ(TGIFColorMap::BitsForCount(0), 0);
    // The 257th colour is refused and the table is kept.
    for (int i = 0; i < 256; ++i) EXPECT_EQ(m.AppendColor(cb::gfx::TColor(i)), i);
    EXPECT_EQ(m.Capacity(), 256);
    try {
        m.AppendColor(cb::gfx::TColor(0x123456));
        ADD_FAILURE() << "no overflow";
    } catch (const GIFException& e) {
        EXPECT_STREQ(e.what(), "Color table overflow");
    }
    EXPECT_EQ(m.Count(), 256);
    EXPECT_EQ(m.AppendUniqueColor(cb::gfx::TColor(200)), 200);  // found, not appended
    // A read that stops short.
    cb::rtl::TStringStream shortTable(std::string(5, '\x01'));
    EXPECT_THROW(m.LoadFromStream(shortTable, 2), GIFException);
}

TEST(GifColorMapEnds, LookupsAndRemovalsAtTheEnds) {
    TGIFImage img;
    std::vector<std::string> warnings;
    img.OnBlockWarning = [&](const void*, int, const std::string& m) { warnings.push_back(m); };
    const std::vector<TGIFColor> t{{1, 2, 3}, {4, 5, 6}, {7, 8, 9}};
    TGIFSubImage& f = addFrame(img, 1, 1, {0}, t);
    auto& m = f.ColorMap();
    // The colour value has red in the low byte; a lookup compares 3 bytes.
    EXPECT_EQ(m.ColorAt(1), cb::gfx::TColor(0x060504));
    EXPECT_EQ(m.FindColor(cb::gfx::TColor(0x090807)), 2);
    EXPECT_EQ(m.FindColor(cb::gfx::TColor(0x090808)), -1);
    for (int bad : {-1, 3, 300}) {
        warnings.clear();
        EXPECT_EQ(m.ColorAt(bad), cb::gfx::TColor(0x030201)) << bad;
        EXPECT_EQ(warnings, std::vector<std::string>{"Invalid color index"}) << bad;
        try {
            m.RemoveColor(bad);
            ADD_FAILURE() << bad;
        } catch (const GIFException& e) {
            EXPECT_STREQ(e.what(), "Invalid color index");
        }
    }
    m.RemoveColor(0);
    ASSERT_EQ(m.Count(), 2);
    EXPECT_EQ(m.Entry(0), (TGIFColor{4, 5, 6}));
    m.Clear();
    warnings.clear();
    try {
        m.ColorAt(0);
        ADD_FAILURE();
    } catch (const GIFException& e) {
        EXPECT_STREQ(e.what(), "Color table is empty");
    }
    // Assignment takes the capacity, the count and the sorted flag.
    TGIFSubImage& g = addFrame(img, 2, 1, {1, 1}, t);
    EXPECT_TRUE(g.ColorMap().Optimize());
    m.Assign(g.ColorMap());
    EXPECT_EQ(m.Count(), 1);
    EXPECT_TRUE(m.Optimized());
    EXPECT_EQ(m.Capacity(), g.ColorMap().Capacity());
    m.AppendColor(cb::gfx::TColor(0));
    EXPECT_FALSE(m.Optimized());
}

TEST(GifColorMapEnds, SortingTheGlobalTableRenumbersOnlyTheFramesUsingIt) {
    TGIFImage img;
    const std::vector<TGIFColor> global{{10, 0, 0}, {20, 0, 0}, {30, 0, 0}, {40, 0, 0}};
    img.GlobalColorMap().FromColorTable(global.data(), 4);
    EXPECT_EQ(img.FrameCount(), 0);
    // Frames: two on the global table (one transparent), one with its own.
    TGIFSubImage& a = addFrame(img, 3, 1, {3, 3, 1}, {});
    TGIFSubImage& b = addFrame(img, 2, 1, {3, 0}, {});
    TGIFSubImage& own = addFrame(img, 2, 1, {0, 1}, {{1, 1, 1}, {2, 2, 2}});
    auto* gce = new TGIFGraphicControlExtension(&b);
    b.AddExtension(std::unique_ptr<TGIFExtension>(gce));
    gce->SetTransparentColorIndex(0);
    gce->SetTransparent(true);
    EXPECT_TRUE(img.GlobalColorMap().Optimize());
    // Uses: 3 three times, 0 and 1 once each, 2 never: 2 falls off.
    EXPECT_EQ(img.GlobalColorMap().Count(), 3);
    EXPECT_EQ(img.GlobalColorMap().Entry(0), (TGIFColor{40, 0, 0}));
    EXPECT_EQ(a.Pixels()[0], 0);
    EXPECT_EQ(img.GlobalColorMap().Entry(a.Pixels()[2]), (TGIFColor{20, 0, 0}));
    EXPECT_EQ(img.GlobalColorMap().Entry(b.Pixels()[1]), (TGIFColor{10, 0, 0}));
    EXPECT_EQ(img.GlobalColorMap().Entry(gce->TransparentColorIndex()), (TGIFColor{10, 0, 0}));
    EXPECT_EQ(own.Pixels(), (std::vector<std::uint8_t>{0, 1}));  // its own table: untouched
}

TEST(GifExtensionEnds, WrittenBytesOfEachBlock) {
    TGIFImage img;
    TGIFSubImage& f = addFrame(img, 1, 1, {0}, {{0, 0, 0}, {1, 1, 1}});
    TGIFAppExtNSLoop loop(&f);
    EXPECT_EQ(bytesOf(loop), ("\x21\xff\x0bNETSCAPE2.0\x03\x01\x00\x00\x00"s));
    loop.Loops = 0x1234;
    loop.BufferSize = 0x01020304;
    EXPECT_EQ(bytesOf(loop), ("\x21\xff\x0bNETSCAPE2.0\x03\x01\x34\x12\x05\x02\x04\x03\x02\x01\x00"s));
    TGIFGraphicControlExtension gce(&f);
    EXPECT_EQ(f.GraphicControlExtension(), &gce);
    gce.SetDisposal(9);
    gce.SetDelay(300);
    EXPECT_EQ(gce.Disposal(), 1);
    EXPECT_EQ(bytesOf(gce), ("\x21\xf9\x04\x04\x2c\x01\x00\x00"s));
    TGIFCommentExtension c(&f);
    c.Text.Append(std::string(300, 'a'));
    c.Text.Append("");
    c.Text.Append(std::string(255, 'b'));
    const std::string written = bytesOf(c);
    EXPECT_EQ(written, "\x21\xfe\xff" + std::string(255, 'a') + "\x2d" + std::string(45, 'a') + "\xff" +
                           std::string(255, 'b') + std::string(1, '\0'));
    TGIFTextExtension t(&f);
    t.Text.Append("hi");
    EXPECT_EQ(bytesOf(t), ("\x21\x01\x0c"s) + std::string(12, '\0') + "\x02hi" + std::string(1, '\0'));
}

TEST(GifExtensionEnds, ReadingCutAndOddBlocks) {
    const std::vector<std::pair<std::string, std::string>> errors{
        {("!\xff\x09"
          "ABCDEFGHI\x00"s),
         "Unsupported Application Extension block size"},
        {("!\xff\x0bNETSCAPE2.0\x02\x01\x00\x00"s), "Invalid GIF data"},
        {("!\xff\x0bNETSCAPE2.0\x04\x02\x00\x00\x00\x00"s), "Invalid GIF data"},
        {("!\x01\x0c\x00\x00"s), "Premature end of data"},
        {("!\xff\x0a"
          "ABC"s),
         "Unknown extension type"},
        {("!\xff\x0bXXXXXXXXXXX\x05"
          "ab"s),
         "Premature end of data"},
    };
    for (const auto& [blocks, message] : errors) EXPECT_EQ(errorOf(blocks), message) << blocks.size();
    // A loop block read to its end; the buffer size taken; odd sub-blocks skipped.
    auto img = load(("!\xff\x0bNETSCAPE2.0\x05\x01\x07\x00zz\x05\x02\x10\x00\x00\x00\x02\x04q\x00"s) + kFrame + ";");
    ASSERT_EQ(img->FrameCount(), 1);
    auto* loop = dynamic_cast<TGIFAppExtNSLoop*>(img->Frame(0).Extensions().at(0).get());
    ASSERT_NE(loop, nullptr);
    EXPECT_EQ(loop->Loops, 7);
    EXPECT_EQ(loop->BufferSize, 16u);
    // A comment's sub-blocks read back as lines; a graphic control block
    // makes its frame transparent.
    img = load(("!\xfe\x02hi\x01x\x00!\xf9\x04\x01\x00\x00\x01\x00"s) + kFrame + ";");
    ASSERT_EQ(img->FrameCount(), 1);
    auto* c = dynamic_cast<TGIFCommentExtension*>(img->Frame(0).Extensions().at(0).get());
    ASSERT_NE(c, nullptr);
    EXPECT_EQ(c->Text.Lines(), (std::vector<std::string>{"hi", "x"}));
    EXPECT_TRUE(img->Frame(0).Transparent());
    EXPECT_EQ(img->Frame(0).GraphicControlExtension()->TransparentColorIndex(), 1);
    // A stray byte in the list is a warning.
    std::vector<std::string> warnings;
    try {
        load(("!\xfe\x01x\x00\x07"s) + kFrame + ";", &warnings);
    } catch (const std::exception&) {}
    ASSERT_FALSE(warnings.empty());
    EXPECT_EQ(warnings.front(), "Invalid extension introducer");
}

TEST(GifExtensionEnds, FreeingTheGraphicControlReleasesItsFrame) {
    TGIFImage img;
    TGIFSubImage& f = addFrame(img, 1, 1, {0}, {{0, 0, 0}, {1, 1, 1}});
    auto* first =
        static_cast<TGIFGraphicControlExtension*>(f.AddExtension(std::make_unique<TGIFGraphicControlExtension>(&f)));
    auto* second =
        static_cast<TGIFGraphicControlExtension*>(f.AddExtension(std::make_unique<TGIFGraphicControlExtension>(&f)));
    EXPECT_EQ(f.GraphicControlExtension(), first);
    first->SetTransparent(true);
    EXPECT_TRUE(f.Transparent());
    f.DeleteExtension(second);  // not the frame's: nothing changes
    EXPECT_EQ(f.GraphicControlExtension(), first);
    EXPECT_TRUE(f.Transparent());
    f.DeleteExtension(first);
    EXPECT_EQ(f.GraphicControlExtension(), nullptr);
    EXPECT_FALSE(f.Transparent());
    EXPECT_TRUE(f.Extensions().empty());
    // No table: any index is kept.
    TGIFSubImage& bare = addFrame(img, 1, 1, {0}, {});
    TGIFGraphicControlExtension g(&bare);
    g.SetTransparentColorIndex(200);
    EXPECT_EQ(g.TransparentColorIndex(), 200);
}

// Blocks read from a file are written back so that an independent reader
// finds each of them: the comment in its sub-blocks, the loop block under
// the identifier it was read with, an unknown block with an 11-byte
// identifier, the graphic control's fields.
TEST(GifExtensionEnds, ReadBlocksWrittenBackForAnIndependentReader) {
    const std::string blocks = "!\xff\x0b"
                               "ANIMEXTS1.0\x03\x01\x05\x00\x00"
                               "!\xff\x0a"
                               "ABCDEFGHIJ\x02xy\x00"
                               "!\xfe\x03"
                               "abc\x00"
                               "!\xf9\x04\x09\x0a\x00\x01\x00"s;
    auto img = load(blocks + kFrame + ";");
    ASSERT_EQ(img->FrameCount(), 1);
    EXPECT_EQ(img->Frame(0).Extensions().size(), 4u);
    cbtest::TempDir dir;
    const std::string file = dir.file("blocks.gif");
    img->SaveToFile(file);
    std::string text;
    ASSERT_EQ(cbtest::runCommand("giftext " + file, &text), 0) << text;
    const std::string bytes = cbtest::readFile(file);
    EXPECT_NE(bytes.find("!\xff\x0b"
                         "ANIMEXTS1.0\x03\x01\x05\x00\x00"s),
              std::string::npos);
    EXPECT_NE(bytes.find("!\xff\x0b"
                         "ABCDEFGHIJ\x02\x02xy\x00"s),
              std::string::npos);
    std::string info;
    ASSERT_EQ(cbtest::runCommand("gifsicle -I " + file, &info), 0) << info;
    EXPECT_NE(info.find("loop count 5"), std::string::npos) << info;
    EXPECT_NE(info.find("comment abc"), std::string::npos) << info;
    EXPECT_NE(text.find("Transparency on"), std::string::npos) << text;
    EXPECT_NE(text.find("DelayTime: 10"), std::string::npos) << text;
    // Read again by this image: the same blocks in the same order.
    TGIFImage again;
    again.LoadFromFile(file);
    ASSERT_EQ(again.FrameCount(), 1);
    const auto& ext = again.Frame(0).Extensions();
    ASSERT_EQ(ext.size(), 4u);
    EXPECT_NE(dynamic_cast<TGIFAppExtNSLoop*>(ext[0].get()), nullptr);
    EXPECT_NE(dynamic_cast<TGIFUnknownAppExtension*>(ext[1].get()), nullptr);
    EXPECT_EQ(dynamic_cast<TGIFCommentExtension&>(*ext[2]).Text.Lines(), std::vector<std::string>{"abc"});
    EXPECT_EQ(again.Frame(0).GraphicControlExtension()->Delay(), 10);
}

// A frame drawn in the global table checks a transparent index against it;
// a plain text block keeps its 13 bytes and its lines; an application block
// of size 12 is read past its extra byte; a table read with the sort flag
// set and more entries than its pixels use is written back whole, unsorted.
TEST(GifExtensionEnds, OddButReadableFiles) {
    std::vector<std::string> warnings;
    // Global table of 2 entries (size bits 0) with the sort flag (0x08).
    const std::string head("GIF89a\x02\x00\x02\x00\x88\x00\x00\x00\x00\x00\xff\xff\xff", 19);
    const std::string plain = "!\x01\x0c\x01\x00\x02\x00\x03\x00\x04\x00\x05\x06\x01\x00\x02"
                              "ab\x00"s;
    const std::string wide = "!\xff\x0c"
                             "ABCDEFGHIJKL\x01z\x00"s;
    auto img = std::make_unique<TGIFImage>();
    img->OnBlockWarning = [&](const void*, int, const std::string& m) { warnings.push_back(m); };
    cb::rtl::TStringStream in(head + plain + wide + kFrame + ";");
    img->LoadFromStream(in);
    ASSERT_EQ(img->FrameCount(), 1);
    TGIFSubImage& f = img->Frame(0);
    EXPECT_FALSE(img->GlobalColorMap().Optimized());
    ASSERT_EQ(f.Extensions().size(), 2u);
    auto& text = dynamic_cast<TGIFTextExtension&>(*f.Extensions()[0]);
    EXPECT_EQ(text.Header[0], 12);
    EXPECT_EQ(text.Header[11], 1);
    EXPECT_EQ(text.Text.Lines(), std::vector<std::string>{"ab"});
    EXPECT_EQ(bytesOf(text), plain);
    auto* app = dynamic_cast<TGIFApplicationExtension*>(f.Extensions()[1].get());
    ASSERT_NE(app, nullptr);
    EXPECT_EQ(std::string(app->Identifier.begin(), app->Identifier.end()), "ABCDEFGHIJK");
    // The frame uses the global table: index 1 is in it, 2 is not.
    auto* gce =
        static_cast<TGIFGraphicControlExtension*>(f.AddExtension(std::make_unique<TGIFGraphicControlExtension>(&f)));
    gce->SetTransparentColorIndex(1);
    EXPECT_EQ(gce->TransparentColorIndex(), 1);
    EXPECT_TRUE(warnings.empty());
    gce->SetTransparentColorIndex(2);
    EXPECT_EQ(gce->TransparentColorIndex(), 0);
    EXPECT_EQ(warnings, std::vector<std::string>{"Invalid color index"});
    // Written back: the screen's table unsorted, whole.
    cb::rtl::TMemoryStream out;
    img->SaveToStream(out);
    const std::string bytes(out.View());
    EXPECT_EQ(std::uint8_t(bytes[10]) & 0x0F, 0x00);
    EXPECT_EQ(bytes.substr(13, 6), "\x00\x00\x00\xff\xff\xff"s);
    EXPECT_NE(bytes.find(plain), std::string::npos);
}

// A change of a table reaches what was drawn from it: the frame's picture
// and colours follow its local table, and every frame on the global table
// follows that one, whichever change it is.
TEST(GifColorMapEnds, AChangedTableRedrawsItsFrames) {
    TGIFImage img;
    img.PaintOptions &= ~gpAnimate;
    const std::vector<TGIFColor> global{{10, 0, 0}, {20, 0, 0}};
    img.GlobalColorMap().FromColorTable(global.data(), 2);
    TGIFSubImage& own = addFrame(img, 2, 1, {0, 1}, {{1, 1, 1}, {2, 2, 2}});
    TGIFSubImage& shared = addFrame(img, 2, 1, {1, 1}, {});
    const auto firstPixel = [](TGIFSubImage& f) {
        const QImage* b = f.Bitmap();
        return b ? QColor(b->pixel(0, 0)).red() : -1;
    };
    EXPECT_EQ(firstPixel(own), 1);
    EXPECT_EQ(firstPixel(shared), 20);
    own.ColorMap().RemoveColor(0);  // pixel 0 is now {2, 2, 2}
    EXPECT_EQ(firstPixel(own), 2);
    EXPECT_EQ(own.Palette().front(), (TGIFColor{2, 2, 2}));
    img.GlobalColorMap().RemoveColor(0);
    img.GlobalColorMap().AppendColor(cb::gfx::TColor(99));  // pixel 1 is now {99, 0, 0}
    EXPECT_EQ(firstPixel(shared), 99);
    const std::vector<TGIFColor> other{{5, 0, 0}, {6, 0, 0}};
    img.GlobalColorMap().FromColorTable(other.data(), 2);
    EXPECT_EQ(firstPixel(shared), 6);
    TGIFSubImage& third = addFrame(img, 2, 1, {1, 0}, {});
    EXPECT_EQ(firstPixel(third), 6);
    img.GlobalColorMap().Assign(own.ColorMap());  // one entry: {2, 2, 2}
    EXPECT_EQ(QColor(third.Bitmap()->pixel(1, 0)).red(), 2);
}

// A transparent index past the table (files hold such indices; no pixel
// is transparent then) stays as it is when the table is sorted: it is not
// refused and turned into the index of the most used colour.
TEST(GifColorMapEnds, SortingKeepsATransparentIndexPastTheTable) {
    for (const bool global : {false, true}) {
        SCOPED_TRACE(global);
        TGIFImage img;
        std::vector<std::string> warnings;
        img.OnBlockWarning = [&](const void*, int, const std::string& m) { warnings.push_back(m); };
        TGIFSubImage& f = addFrame(img, 4, 1, {1, 1, 1, 0}, {});
        auto* gce = static_cast<TGIFGraphicControlExtension*>(
            f.AddExtension(std::make_unique<TGIFGraphicControlExtension>(&f)));
        gce->SetTransparentColorIndex(5);  // no table yet: taken as it is
        gce->SetTransparent(true);
        const std::vector<TGIFColor> t{{1, 0, 0}, {2, 0, 0}, {3, 0, 0}, {4, 0, 0}};
        TGIFColorMap& table = global ? static_cast<TGIFColorMap&>(img.GlobalColorMap()) : f.ColorMap();
        table.FromColorTable(t.data(), 4);
        ASSERT_EQ(&f.ActiveColorMap(), &table);
        ASSERT_TRUE(table.Optimize());
        EXPECT_EQ(f.Pixels(), (std::vector<std::uint8_t>{0, 0, 0, 1}));
        EXPECT_EQ(gce->TransparentColorIndex(), 5);
        EXPECT_TRUE(warnings.empty());
        // Drawn: every pixel shows (none is left out).
        const QImage* b = f.Bitmap();
        ASSERT_NE(b, nullptr);
        EXPECT_EQ(QColor(b->pixel(0, 0)).red(), 2);
        EXPECT_EQ(f.Mask(), nullptr);
    }
}

// A block read by a class that is not its own, or from a byte that is no
// introducer, is refused with the message for each.
TEST(GifExtensionEnds, ABlockReadByTheWrongClass) {
    TGIFImage img;
    TGIFSubImage& f = addFrame(img, 1, 1, {0}, {{0, 0, 0}, {1, 1, 1}});
    const struct {
        std::string bytes, message;
    } cases[] = {
        {"!\xfe\x01x\x00"s, "Internal error: Extension Instance does not match Extension Label"},
        {"?\xf9\x04\x00\x00\x00\x00\x00"s, "Invalid extension introducer"},
        {"!"s, "Premature end of data"},
    };
    for (const auto& c : cases) {
        TGIFGraphicControlExtension gce(&f);
        cb::rtl::TStringStream s(c.bytes);
        try {
            gce.LoadFromStream(s);
            ADD_FAILURE() << c.message;
        } catch (const GIFException& e) {
            EXPECT_EQ(std::string(e.what()), c.message);
        }
    }
}
