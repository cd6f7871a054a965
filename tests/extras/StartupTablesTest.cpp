/*
 * Checks the start-up tables and the routines that fill them: Windows version codes and the flags
 * set from them, processor names from vendor, family, model, L2 size and brand, clock-speed
 * rounding, and the blend routines. It also checks the global state that KitStartup leaves and
 * that KitShutdown takes away again. The last two tests start the kit up so they can read an icon
 * back from the clipboard and check that GIF writing keeps frequent colours exact. The global
 * info, the alpha table and GIFDefaultReduction are shared between tests, so the GIF test puts the
 * default reduction back after changing it.
 */
#include "extras/KitBlend.h"
#include "extras/KitCpuInfo.h"
#include "extras/KitGIFAnimator.h"
#include "extras/KitStartup.h"
#include "extras/KitSysInfo.h"
#include "platform/gfx/Bitmap.h"
#include "platform/rtl/Exception.h"
#include "platform/rtl/Streams.h"

#include <QBuffer>
#include <QClipboard>
#include <QGuiApplication>
#include <QImage>
#include <QMimeData>
#include <gtest/gtest.h>

#include <memory>

#include <unistd.h>

using namespace cb::extras;

// Each case gives the NT flag, major and minor version, service-pack text and kernel value, and
// the code expected. The service-pack text and the kernel value move a 4.x code up a step: 1
// becomes 2 with " B ", and 4 becomes 5 with a non-zero kernel. Combinations that are not listed,
// such as 4.95, NT 5.2 and NT 6.0, expect 0.
TEST(StartupTables, WindowsVersionCodes) {
    struct Case {
        bool nt;
        int major, minor;
        const char* sp;
        std::uint32_t kernel;
        int code;
    } cases[] = {
        {false, 4, 0, "", 0, 1},
        {false, 4, 0, " B ", 0, 2},
        {false, 4, 10, "", 0, 3},
        {false, 4, 10, "A", 0, 4},
        {false, 4, 10, "A", 4u << 16 | 90, 5},
        {false, 4, 90, "", 0, 5},
        {false, 4, 95, "", 0, 0},
        {true, 3, 10, "", 0, 6},
        {true, 3, 50, "", 0, 7},
        {true, 3, 51, "", 0, 8},
        {true, 4, 0, "", 0, 9},
        {true, 5, 0, "", 0, 10},
        {true, 5, 1, "", 0, 11},
        {true, 5, 2, "", 0, 0},
        {true, 6, 0, "", 0, 0},
    };
    for (const auto& c : cases)
        EXPECT_EQ(WindowsVersionCode(c.nt, c.major, c.minor, c.sp, c.kernel), c.code)
            << c.nt << " " << c.major << "." << c.minor << " " << c.sp;

    // SetVersionFlags sets family flags as well as the exact one: code 7 sets both IsNT35 and
    // IsNT3, and code 11 sets IsXP without IsNT3.
    TKitSystemInfo info;
    SetVersionFlags(info, 7);
    EXPECT_TRUE(info.IsNT35 && info.IsNT3);
    EXPECT_FALSE(info.IsNT4 || info.IsXP);
    TKitSystemInfo xp;
    SetVersionFlags(xp, 11);
    EXPECT_TRUE(xp.IsXP);
    EXPECT_FALSE(xp.IsNT3);
}

// Names depend on more than family and model. L2 size separates Celeron (0 KB) from Pentium II
// Xeon (2048 KB) at Intel 6/5, and brand 0x0B names a family-15 Xeon. Unlisted models fall back to
// text with the model number, as in "P6 (Model 13)", or to "Unknown AMD Model"/"Chip".
TEST(StartupTables, ProcessorNames) {
    struct Case {
        TCpuVendor vendor;
        int family, model, l2, brand;
        const char* name;
    } cases[] = {
        {cvIntel, 4, 1, 0, 0, "Intel 486DX Processor"},
        {cvIntel, 4, 9, 0, 0, "Intel 486 Processor"},
        {cvIntel, 5, 2, 0, 0, "Pentium"},
        {cvIntel, 6, 1, 256, 0, "Pentium Pro"},
        {cvIntel, 6, 5, 0, 0, "Celeron"},
        {cvIntel, 6, 5, 2048, 0, "Pentium II Xeon"},
        {cvIntel, 6, 8, 256, 0, "Pentium III"},
        {cvIntel, 6, 13, 0, 0, "P6 (Model 13)"},
        {cvIntel, 15, 2, 0, 0x0B, "Xeon"},
        {cvIntel, 7, 0, 0, 0, "P7"},
        {cvCyrix, 5, 2, 0, 0, "Cyrix 6x86"},
        {cvCyrix, 3, 0, 0, 0, "3x86"},
        {cvAMD, 5, 2, 0, 0, "AMD-K5 (Model 2)"},
        {cvAMD, 5, 8, 0, 0, "AMD-K6(R) -2"},
        {cvAMD, 5, 12, 0, 0, "Unknown AMD Model"},
        {cvAMD, 6, 0, 0, 0, "Unknown AMD Chip"},
        {cvTransmeta, 5, 4, 0, 0, "Crusoe"},
    };
    for (const auto& c : cases) EXPECT_EQ(CpuName(c.vendor, c.family, c.model, c.l2, c.brand), c.name) << c.name;
    // Vendor strings that are not recognised map to cvUnknown rather than failing.
    EXPECT_EQ(CpuVendorOf("AuthenticAMD"), cvAMD);
    EXPECT_EQ(CpuVendorOf("SomethingElse"), cvUnknown);
    EXPECT_EQ(IntelCacheDescriptorText(0x40), "No L2 cache");
    EXPECT_EQ(IntelCacheDescriptorText(0x0A), "8KB data cache 2-way set associative, 32 byte line size");
    EXPECT_EQ(IntelL2CacheKB(0x43), 512);
    // IntelL2CacheKB gives -1 for a descriptor such as 0x0A, whose text names an L1 data cache and
    // no L2 size.
    EXPECT_EQ(IntelL2CacheKB(0x0A), -1);
    EXPECT_TRUE(FDivCheck());
}

TEST(StartupTables, ClockSpeedRounding) {
    // Rounding snaps to nearby listed speeds rather than to a fixed step: 1004 goes down to 1000
    // but 1010 goes up to 1020, 445 goes to 450, and 70 goes down to 66. Speeds such as 733 and
    // 866 stay as they are.
    const std::pair<int, int> nice[] = {{1999, 2000}, {733, 733}, {866, 866}, {1004, 1000},
                                        {1010, 1020}, {445, 450}, {596, 600}, {70, 66}};
    for (const auto& [in, out] : nice) EXPECT_EQ(NiceMegahertz(in), out) << in;

    // These cases expect two equal rounds not to count as agreement, while the last three of four
    // rounds, spread over 1 MHz, do agree. Three rounds with a 3 MHz spread do not agree.
    EXPECT_FALSE(SpeedRoundsAgree({1000, 1000}));
    EXPECT_TRUE(SpeedRoundsAgree({5, 1000, 1001, 1000}));
    EXPECT_FALSE(SpeedRoundsAgree({1000, 1003, 1000}));

    int raw = 0, reported = 0;
    SpeedFromTotals(2'799'600, 1000, raw, reported);  // 2799.6 MHz
    EXPECT_EQ(raw, 2800);
    EXPECT_EQ(reported, 2800);
    // A total of zero microseconds expects a raw speed of 0.
    SpeedFromTotals(1000, 0, raw, reported);
    EXPECT_EQ(raw, 0);
}

TEST(StartupTables, BlendRoutines) {
    const auto& r = BlendRoutines();
    // A weight of 255 gives all of the first colour and a weight of 0 gives all of the second.
    EXPECT_EQ(r.CombineReg(0x11223344, 0xAABBCCDD, 255), 0x11223344u);
    EXPECT_EQ(r.CombineReg(0x11223344, 0xAABBCCDD, 0), 0xAABBCCDDu);
    // 128 parts of 0xFF and 127 of 0: (0xFF * 128 + 0x80) >> 8 = 128.
    EXPECT_EQ(r.CombineReg(0x00FFFFFF, 0x00000000, 128), 0x00808080u);
    // BlendReg takes the first colour when its top byte is 0xFF and the second when it is 0.
    // BlendRegEx with a third argument of 0 gives the second colour even under 0xFF.
    EXPECT_EQ(r.BlendReg(0xFF102030, 0x00405060), 0xFF102030u);
    EXPECT_EQ(r.BlendReg(0x00102030, 0x00405060), 0x00405060u);
    EXPECT_EQ(r.BlendRegEx(0xFF102030, 0x00405060, 0), 0x00405060u);
    // BlendLine writes over the destination pixel where the source top byte is 0xFF and leaves it
    // alone where that byte is 0.
    std::uint32_t src[2] = {0xFF000000, 0x00FFFFFF}, dst[2] = {0x00FFFFFF, 0x00123456};
    r.BlendLine(src, dst, 2);
    EXPECT_EQ(dst[0], 0xFF000000u);
    EXPECT_EQ(dst[1], 0x00123456u);
}

TEST(StartupTables, StartupLeavesItsState) {
    // KitStartup fills the global system and CPU info that the checks below read.
    KitStartup();
    EXPECT_EQ(KitSystemInfo().PageSize, std::uint32_t(::sysconf(_SC_PAGESIZE)));
    EXPECT_GE(KitSystemInfo().ProcessorCount, 1);
    EXPECT_EQ(KitSystemInfo().VersionCode, 0);
    const TCpuInfo& cpu = KitCpuInfo();
#if defined(__x86_64__)
    EXPECT_TRUE(cpu.CpuIdPresent);
    EXPECT_FALSE(cpu.VendorString.empty());
    EXPECT_FALSE(cpu.Name.empty());
    EXPECT_LE(cpu.Name.size(), 48u);
    EXPECT_TRUE(cpu.MMX);
    // A speed and a timing are only required when bit 4 of Features is set.
    if (cpu.Features >> 4 & 1) {
        EXPECT_GT(cpu.MHz, 0);
        EXPECT_GT(cpu.Microseconds, 0);
    }
#endif
    // The alpha table only exists when MMX is present. Entry 128 holds four copies of 128, and the
    // table must start on an 8-byte boundary.
    if (cpu.MMX) {
        ASSERT_NE(AlphaTable(), nullptr);
        EXPECT_EQ((*AlphaTable())[128], (std::array<std::uint16_t, 4>{128, 128, 128, 128}));
        EXPECT_EQ(reinterpret_cast<std::uintptr_t>(AlphaTable()) % 8, 0u);
    }
    // KitShutdown frees the alpha table, so AlphaTable gives null again afterwards.
    KitShutdown();
    EXPECT_EQ(AlphaTable(), nullptr);

    // The gamma table is checked at its ends and middle and must never decrease.
    const auto& g = GammaTable();
    EXPECT_EQ(g[0], 0);
    EXPECT_EQ(g[1], 5);
    EXPECT_EQ(g[128], 157);
    EXPECT_EQ(g[255], 255);
    EXPECT_TRUE(std::is_sorted(g.begin(), g.end()));
    EXPECT_EQ(IdentityMatrix()[1][1], 1.0L);
    EXPECT_EQ(IdentityMatrix()[0][2], 0.0L);

    EXPECT_EQ(KitCursor(crKitHand).shape(), Qt::PointingHandCursor);
    EXPECT_EQ(KitCursor(crKitDrag).shape(), Qt::DragMoveCursor);
    EXPECT_TRUE(HasFourDigitYear("dd/MM/yyyy"));
    EXPECT_FALSE(HasFourDigitYear("d.m.yy"));
    // FourDigitYear must agree with HasFourDigitYear for the pattern "dd/mm/yyyy".
    EXPECT_EQ(FourDigitYear(), HasFourDigitYear("dd/mm/yyyy"));
}

// After start-up the picture class knows the icon clipboard format: an icon
// put on the clipboard reads back as a picture of the icon's size and
// pixels; clipboard data of no known format reads as none, and data under
// the icon format that is no icon gives an error.
TEST(StartupTables, IconsAreReadFromTheClipboard) {
    KitStartup();
    EXPECT_TRUE(ClipboardPictureFormatRegistered(KitIconClipboardFormat()));
    // One blue pixel at (3,5) on a red icon lets the read-back check the position of a pixel as
    // well as its colour.
    QImage icon(16, 16, QImage::Format_ARGB32);
    icon.fill(qRgb(255, 0, 0));
    icon.setPixel(3, 5, qRgb(0, 0, 255));
    QByteArray bytes;
    {
        // The buffer lives only inside this scope, so writing is finished before the bytes are
        // used.
        QBuffer buffer(&bytes);
        buffer.open(QIODevice::WriteOnly);
        ASSERT_TRUE(icon.save(&buffer, "ICO"));
    }
    // QClipboard::setMimeData takes ownership of the object, so it is not deleted here.
    auto* mime = new QMimeData;
    mime->setData(KitIconClipboardFormat(), bytes);
    QGuiApplication::clipboard()->setMimeData(mime);
    const QMimeData* pasted = QGuiApplication::clipboard()->mimeData();
    ASSERT_NE(pasted, nullptr);
    const std::unique_ptr<cb::gfx::TGraphic> picture = PictureFromMimeData(*pasted);
    ASSERT_NE(picture, nullptr);
    EXPECT_EQ(picture->Width(), 16);
    EXPECT_EQ(picture->Height(), 16);
    auto* bitmap = dynamic_cast<cb::gfx::TBitmap*>(picture.get());
    ASSERT_NE(bitmap, nullptr);
    // The mask drops alpha, so only the RGB values of the decoded pixels are compared.
    EXPECT_EQ(bitmap->Image().pixel(3, 5) & 0xFFFFFF, 0x0000FFu);
    EXPECT_EQ(bitmap->Image().pixel(4, 5) & 0xFFFFFF, 0xFF0000u);

    QMimeData text;
    text.setText("no picture");
    EXPECT_EQ(PictureFromMimeData(text), nullptr);
    QByteArray png;
    {
        QBuffer buffer(&png);
        buffer.open(QIODevice::WriteOnly);
        ASSERT_TRUE(icon.save(&buffer, "PNG"));
    }
    // These inputs are PNG bytes, a truncated icon, empty data and six zero bytes. Each is stored
    // under the icon format and must throw instead of giving null.
    for (const QByteArray& bad : {png, bytes.left(30), QByteArray(), QByteArray(6, '\0')}) {
        QMimeData wrong;
        wrong.setData(KitIconClipboardFormat(), bad);
        EXPECT_THROW(PictureFromMimeData(wrong), cb::rtl::Exception) << bad.size();
    }
    // The clipboard is cleared so no later test reads this icon back.
    QGuiApplication::clipboard()->clear();
    KitShutdown();
}

// After start-up the GIF image writes a picture of more colours than a GIF
// holds through the popularity reduction: its 256 most frequent colours stay
// exact and only the rare ones move. GIFDefaultReduction picks another method.
TEST(StartupTables, GifPicturesAreReducedByPopularity) {
    KitStartup();
    // 256 colours on three or four pixels each, 44 more on one pixel each.
    const auto frequent = [](int i) { return qRgb(i, (i * 37) & 0xFF, (i * 101 + 50) & 0xFF); };
    QImage picture(256, 4, QImage::Format_RGB32);
    for (int x = 0; x < 256; ++x)
        for (int y = 0; y < 4; ++y) picture.setPixel(x, y, y == 3 && x < 44 ? qRgb(5 * x + 1, 7, 200) : frequent(x));
    bool madeGrey = false;
    // Each call writes the picture as one frame and records the frame's Grey flag after WriteGIF.
    // It then returns the frame as decoded from the written bytes.
    const auto written = [&picture, &madeGrey] {
        cb::gif::TKitGIFImage img;
        img.AppendFrame(picture);
        cb::rtl::TMemoryStream m;
        img.WriteGIF(m, false);
        madeGrey = img.FrameAt(0).Grey;
        cb::gif::TKitGIFImage back;
        back.ReadGIF(static_cast<const std::uint8_t*>(m.Memory()), std::size_t(m.DataSize()), true);
        return back.FrameAt(0).FrameBitmap().convertToFormat(QImage::Format_RGB32);
    };
    const QImage popular = written();
    int exact = 0;
    // Row 0 carries frequent(x) in every column, so all 256 must come back exact. The comparison
    // ignores alpha.
    for (int x = 0; x < 256; ++x) exact += (popular.pixel(x, 0) & 0xFFFFFF) == (frequent(x) & 0xFFFFFF);
    EXPECT_EQ(exact, 256);
    EXPECT_FALSE(madeGrey);

    // The grey method as the default makes the frame grey, and it says so.
    GIFDefaultReduction = rdGrayscale;
    const QImage grey = written();
    GIFDefaultReduction = rdPopularity;
    EXPECT_TRUE(madeGrey);
    // Every seventh column is sampled, and each grey pixel must have equal red, green and blue.
    for (int x = 0; x < 256; x += 7)
        EXPECT_TRUE(qRed(grey.pixel(x, 0)) == qGreen(grey.pixel(x, 0)) &&
                    qGreen(grey.pixel(x, 0)) == qBlue(grey.pixel(x, 0)))
            << x;
}
