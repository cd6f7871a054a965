// JPEG and PNG formats, checked with PIL and pngcheck.
#include "ChartExportTestSupport.h"

#include "chartexport/raster/ChartRaster.h"
#include "chartexport/raster/JPEGExportFormat.h"
#include "chartexport/raster/PNGExportFormat.h"

#include <QJsonArray>

#include <gtest/gtest.h>

#include <climits>
#include <filesystem>
#include <functional>

#include "tests/common/TestSupport.h"

using namespace cb::chartexport;
using namespace cetest;

namespace {

// Each case is written through the export format and read back by PIL; the colour cases are also
// compared with the drawn bitmap, while the grayscale case has none to compare with because its
// mode is L rather than RGB.
TEST(JPEGFormat, DefaultsAndSettingsAsReadByPIL) {
    BarPanel panel(320, 200);
    cbtest::TempDir dir;
    const QImage bitmap = DrawChartImage(panel, 0, 0, 320, 200);
    struct Case {
        const char* name;
        int quality;
        bool gray, progressive;
        const char* mode;
    } cases[] = {
        {"default.jpg", 0, false, false, "RGB"},  // quality 0: leave the format's default
        {"q100.jpg", 100, false, false, "RGB"},
        {"gray.jpg", 95, true, false, "L"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TJPEGExportFormat f;
        f.Panel = &panel;
        // With quality 0 the format keeps the quality it was built with, so default.jpg records
        // that untouched setting and becomes the reference for the loop at the end.
        if (c.quality) f.Quality = c.quality;
        f.GrayScale = c.gray;
        f.SaveToFile(dir.file(c.name));
        const QJsonObject info = ProbeImage(dir.file(c.name), c.gray ? nullptr : &bitmap);
        ASSERT_FALSE(info.contains("error")) << info["error"].toString().toStdString();
        EXPECT_EQ(info["format"].toString(), "JPEG");
        EXPECT_EQ(info["width"].toInt(), 320);
        EXPECT_EQ(info["height"].toInt(), 200);
        EXPECT_EQ(info["mode"].toString(), c.mode);
        // None of these cases turns on progressive encoding, so each file must be baseline;
        // progressive output is covered through the settings in the next test.
        EXPECT_FALSE(info["progressive"].toBool());
        if (!c.gray) {
            EXPECT_LT(info["meandiff"].toDouble(), 3.0);
        }
        if (c.quality == 100) {
            // Every entry of every quantisation table is 1 at quality 100.
            for (const auto& table : info["qtables"].toObject()) EXPECT_EQ(table.toArray(), QJsonArray({1}));
        }
    }
    // Untouched, the format writes quality 95, not the encoder's own 90.
    for (int quality : {95, 90}) {
        // Equal quantisation tables mean equal quality: default.jpg must match the file written at
        // 95 and differ from the one at 90, so the check expects true only on the first pass.
        TJPEGSettings settings;
        settings.Quality = quality;
        const std::string name = "q" + std::to_string(quality) + ".jpg";
        TJPEGImage(bitmap, settings).SaveToFile(dir.file(name));
        EXPECT_EQ(ProbeImage(dir.file("default.jpg"))["qtables"] == ProbeImage(dir.file(name))["qtables"],
                  quality == 95);
    }
}

// Progressive encoding combined with the fast DCT at quality 95 must still read back as
// progressive and stay within a mean difference of 3 of the bitmap.
TEST(JPEGFormat, ProgressiveAndFastDCT) {
    BarPanel panel(200, 120);
    const QImage bitmap = DrawChartImage(panel, 0, 0, 200, 120);
    TJPEGSettings s;
    s.ProgressiveEncoding = true;
    s.Performance = jpBestSpeed;
    s.Quality = 95;
    cbtest::TempDir dir;
    TJPEGImage(bitmap, s).SaveToFile(dir.file("p.jpg"));
    const QJsonObject info = ProbeImage(dir.file("p.jpg"), &bitmap);
    EXPECT_TRUE(info["progressive"].toBool());
    EXPECT_LT(info["meandiff"].toDouble(), 3.0);
}

// A name without an extension gets ".jpg" appended, while any other extension is kept as given. A
// size of zero or below falls back to the panel's size one dimension at a time: width -5 gives 240
// while height 80 is kept. Tables of all ones show this function always writes at quality 100.
TEST(JPEGFormat, SaveChartToJPEGFileNamesAndSizes) {
    BarPanel panel(240, 150);
    cbtest::TempDir dir;
    struct Case {
        std::string given, written;
        int w, h, expectW, expectH;
    } cases[] = {
        {"chart", "chart.jpg", 0, 0, 240, 150},
        {"pic.jpeg", "pic.jpeg", 100, 60, 100, 60},
        {"x.data", "x.data", -5, 80, 240, 80},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.given);
        SaveChartToJPEGFile(panel, dir.file(c.given), c.w, c.h);
        ASSERT_TRUE(std::filesystem::exists(dir.file(c.written)));
        const QJsonObject info = ProbeImage(dir.file(c.written));
        EXPECT_EQ(info["width"].toInt(), c.expectW);
        EXPECT_EQ(info["height"].toInt(), c.expectH);
        for (const auto& table : info["qtables"].toObject()) EXPECT_EQ(table.toArray(), QJsonArray({1}));
    }
}

// The rectangle's far corner must be a number: a corner past INT_MAX is
// refused, any other corner draws the picture at its size.
TEST(JPEGFormat, CreateChartJPEGImageAtTheEndsOfThePosition) {
    BarPanel panel(120, 80);
    TJPEGSettings settings;
    // The picture is 40 by 30, so its far corner is left+40 and top+30. INT_MAX-40 reaches exactly
    // INT_MAX and is accepted, while INT_MAX-39 would need INT_MAX+1 and is refused. INT_MIN is
    // accepted because INT_MIN+40 still fits.
    const struct {
        int left, top;
        bool made;
    } cases[] = {{0, 0, true},
                 {INT_MIN, INT_MIN, true},
                 {INT_MAX - 40, INT_MAX - 30, true},
                 {INT_MAX - 39, 0, false},
                 {0, INT_MAX - 29, false},
                 {INT_MAX, INT_MAX, false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.left) + ", " + std::to_string(c.top));
        std::string error;
        std::unique_ptr<TJPEGImage> image;
        try {
            image = CreateChartJPEGImage(panel, settings, c.left, c.top, 40, 30);
        } catch (const EExportError& e) {
            error = e.what();
        }
        if (c.made) {
            ASSERT_TRUE(image);
            EXPECT_EQ(image->Width(), 40);
            EXPECT_EQ(image->Height(), 30);
        } else {
            EXPECT_NE(error.find("Invalid picture position"), std::string::npos) << error;
        }
    }
}

// The default of 9 is checked on a fresh format before each change, and level 0 (stored,
// uncompressed) must be just as lossless, with maxdiff 0. The pngcheck line confirms 24-bit RGB
// without interlacing.
TEST(PNGFormat, EqualsTheBitmapPixelForPixelAndPassesPngcheck) {
    BarPanel panel(400, 250);
    const QImage bitmap = DrawChartImage(panel, 0, 0, 400, 250);
    cbtest::TempDir dir;
    for (int level : {9, 0}) {
        SCOPED_TRACE(level);
        TPNGExportFormat f;
        EXPECT_EQ(f.CompressionLevel, 9);
        f.CompressionLevel = level;
        f.Panel = &panel;
        const std::string file = dir.file("c" + std::to_string(level) + ".png");
        f.SaveToFile(file);
        const ToolRun check = RunProgram("/usr/bin/pngcheck", {"-v", file});
        EXPECT_EQ(check.code, 0) << check.out << check.err;
        EXPECT_NE(check.out.find("400 x 250 image, 24-bit RGB, non-interlaced"), std::string::npos) << check.out;
        const QJsonObject info = ProbeImage(file, &bitmap);
        EXPECT_EQ(info["mode"].toString(), "RGB");
        EXPECT_EQ(info["maxdiff"].toInt(), 0);
    }
}

TEST(PNGFormat, StripsCompressedOnSeveralThreadsMakeOneValidStream) {
    // Odd sizes, flat areas and noise, so that strips differ and matches
    // reach back across strip boundaries.
    QImage image(641, 777, QImage::Format_RGB32);
    // A linear congruential generator feeds the noise. seed>>8 leaves 24 colour bits and
    // 0xFF000000 makes them opaque. The noisy 40 by 50 tiles fall on every third diagonal band,
    // and the flat areas vary their green with y%7 so that no two neighbouring rows are identical.
    std::uint32_t seed = 12345;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x) {
            seed = seed * 1664525u + 1013904223u;
            const bool noisy = (x / 40 + y / 50) % 3 == 0;
            image.setPixel(x, y, noisy ? 0xFF000000u | (seed >> 8) : qRgb(30, 90 + y % 7, 200));
        }
    cbtest::TempDir dir;
    // The one-thread run comes first in the loop, so its size is set before the 3 and 8 thread
    // runs are measured against it with a 1% margin.
    std::size_t single = 0;
    for (int threads : {1, 3, 8}) {
        SCOPED_TRACE(threads);
        const std::string png = EncodePNG(image, 9, threads);
        if (threads == 1) single = png.size();
        const std::string file = dir.file("s" + std::to_string(threads) + ".png");
        cbtest::writeFile(file, png);
        const ToolRun check = RunProgram("/usr/bin/pngcheck", {"-v", file});
        EXPECT_EQ(check.code, 0) << check.out << check.err;
        const QJsonObject info = ProbeImage(file, &image);
        EXPECT_EQ(info["maxdiff"].toInt(), 0);
        // Each strip starts with the window before it: hardly any loss.
        EXPECT_LT(double(png.size()), single * 1.01);
    }
}

// Blue at the top left and red at the bottom right mean that swapping red and blue, or writing the
// rows bottom first, would give a maxdiff above 0.
TEST(PNGFormat, TinyPictureRowsTopFirstInRGBOrder) {
    QImage image(3, 2, QImage::Format_RGB888);
    image.fill(Qt::white);
    image.setPixelColor(0, 0, QColor(0, 0, 255));  // top-left pure blue
    image.setPixelColor(2, 1, QColor(255, 0, 0));
    cbtest::TempDir dir;
    cbtest::writeFile(dir.file("t.png"), EncodePNG(image, 9));
    const QJsonObject info = ProbeImage(dir.file("t.png"), &image);
    EXPECT_EQ(info["width"].toInt(), 3);
    EXPECT_EQ(info["height"].toInt(), 2);
    EXPECT_EQ(info["maxdiff"].toInt(), 0);
}

// Messages are compared exactly, so each case pins both the library's wording and the "PNG error:"
// or "JPEG error:" prefix added in front of it.
TEST(RasterEncoders, LibraryErrorsBecomeClearExceptions) {
    // Each picture makes the library itself report an error (or is refused
    // before it is called); the process goes on.
    struct Case {
        const char* name;
        std::function<void()> encode;
        const char* message;
    } cases[] = {
        {"empty PNG", [] { EncodePNG(QImage(), 9); }, "PNG error: the picture is empty"},
        {"PNG over the width limit", [] { EncodePNG(QImage(1000001, 1, QImage::Format_RGB888), 9); },
         "PNG error: Invalid IHDR data"},
        {"JPEG over the dimension limit", [] { TJPEGImage(QImage(65501, 1, QImage::Format_RGB888), {}); },
         "JPEG error: Maximum supported image dimension is 65500 pixels"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        try {
            c.encode();
            // This line is reached only when encode returns normally; any other exception type
            // leaves the test as an error.
            ADD_FAILURE() << "no error";
        } catch (const EExportError& e) {
            EXPECT_STREQ(e.what(), c.message);
        }
    }
    // After the three failures, a small valid picture must still encode in both libraries.
    QImage ok(4, 4, QImage::Format_RGB888);
    ok.fill(Qt::red);
    EXPECT_FALSE(EncodePNG(ok, 9).empty());  // the libraries still work afterwards
    EXPECT_FALSE(TJPEGImage(ok, {}).Data().empty());
}

}  // namespace
