// The list of formats, filter indices, sizes and saving through a
// temporary file.
#include "ChartExportTestSupport.h"

#include "chartexport/core/PlotExportFormat.h"
#include "chartexport/raster/GIFExportFormat.h"
#include "chartexport/raster/JPEGExportFormat.h"
#include "chartexport/raster/PNGExportFormat.h"
#include "platform/rtl/ScopeGuard.h"
#include "platform/rtl/Streams.h"

#include <gtest/gtest.h>

#include <climits>
#include <filesystem>
#include <fstream>

#include "tests/common/TestSupport.h"

using namespace cb::chartexport;
using namespace cetest;

namespace {

// Notes the size it was asked for; writes a little and fails on demand.
class ProbeFormat : public TPlotExportFormat {
public:
    std::string Description() const override { return "as &Probe"; }
    std::string FileExtension() const override { return "prb"; }
    std::string FileFilter() const override { return "Probe (*.prb)|*.prb"; }
    // Records the width and height the format holds at the moment of encoding, so a test can see
    // what SaveToFile resolved them to. It writes "partial" before the optional throw, so a
    // failure always comes after bytes have already reached the stream.
    void SaveToStream(cb::rtl::TStream& stream) override {
        seenWidth = Width;
        seenHeight = Height;
        stream.WriteBuffer("partial");
        if (fail) throw EExportError("encoder failed");
    }
    void DoCopyToClipboard() override { copied = true; }
    // Stay -1 until SaveToStream runs, so a save that never reached encoding can be told apart
    // from one that encoded a size of 0.
    int seenWidth = -1, seenHeight = -1;
    // With fail set, SaveToStream throws after writing. copied turns true only if
    // DoCopyToClipboard is reached.
    bool fail = false, copied = false;
};

// Registering one class twice lists it twice. Each unregister removes one entry and leaves the
// other as the last one, so the sizes go before + 2, then before + 1, then before, and a third
// unregister changes nothing.
TEST(ExportFormatList, RegisterAndUnregisterKeepOrderAndDuplicates) {
    const std::size_t before = ExportFormatList().size();
    const auto probe = ExportFormatClass<ProbeFormat>();
    RegisterExportFormat(probe);
    RegisterExportFormat(probe);
    ASSERT_EQ(ExportFormatList().size(), before + 2);
    UnregisterExportFormat(probe);
    ASSERT_EQ(ExportFormatList().size(), before + 1);
    EXPECT_EQ(ExportFormatList().back(), probe);
    UnregisterExportFormat(probe);
    UnregisterExportFormat(probe);  // no longer listed: nothing happens
    EXPECT_EQ(ExportFormatList().size(), before);
}

// The formats registered by the test itself: the tail of the list, whatever
// an earlier test of the process (the program's own start-up) left there.
TPlotExportFormats RegisteredHere(std::size_t before) {
    // Copies the entries from index before to the end. before must not exceed the list's size.
    return TPlotExportFormats(ExportFormatList().begin() + static_cast<std::ptrdiff_t>(before),
                              ExportFormatList().end());
}

// The counter is shared by all the formats, and each one takes its next index from it, starting at
// 1. The metafile takes 2 and 3, so VML gets 4 and PDF ends at 8.
TEST(ExportFormatList, StandardFormatsInMenuOrderWithFilterIndices) {
    const std::size_t before = ExportFormatList().size();
    RegisterChartExportFormats();
    const TPlotExportFormats added = RegisteredHere(before);
    std::vector<std::string> names;
    std::vector<int> indices;
    int counter = 0;
    for (auto cls : added) {
        auto f = cls();
        f->AssignFilterIndex(counter);
        names.push_back(f->Description());
        indices.push_back(f->FilterIndex());
        // A format must own the index it reports, including the metafile, which holds two.
        EXPECT_TRUE(f->OwnsFilterIndex(f->FilterIndex()));
    }
    UnregisterChartExportFormats();
    EXPECT_EQ(names, (std::vector<std::string>{"as &Bitmap", "as &Metafile", "as &VML (HTM)", "as &GIF", "as &PNG",
                                               "as &JPEG", "as &PDF"}));
    // The metafile takes two entries (EMF and WMF).
    EXPECT_EQ(indices, (std::vector<int>{1, 2, 4, 5, 6, 7, 8}));
    EXPECT_EQ(ExportFormatList().size(), before);
}

// The missing panel is caught before any file is opened, so neither the target nor a temporary
// file appears, and the clipboard path throws without reaching DoCopyToClipboard.
TEST(ExportFormat, NoPanelIsAnErrorAndWritesNothing) {
    cbtest::TempDir dir;
    ProbeFormat f;
    const std::string file = dir.file("x.prb");
    try {
        f.SaveToFile(file);
        FAIL() << "no error";
    } catch (const EExportError& e) {
        EXPECT_STREQ(e.what(), "Panel property is not set in Export format");
    }
    EXPECT_FALSE(std::filesystem::exists(file));
    EXPECT_THROW(f.CopyToClipboard(), EExportError);
    EXPECT_FALSE(f.copied);
}

// A width or height of 0 is replaced by the panel's own size, each dimension on its own, so {0,
// 120} on a 400 x 250 panel encodes at 400 x 120.
TEST(ExportFormat, SizeZeroMeansThePanels) {
    BarPanel panel(400, 250);
    cbtest::TempDir dir;
    struct Case {
        int w, h, expectW, expectH;
    } cases[] = {{0, 0, 400, 250}, {300, 200, 300, 200}, {0, 120, 400, 120}};
    for (const Case& c : cases) {
        // A fresh format for each case, so no case inherits the sizes the previous one recorded.
        ProbeFormat f;
        f.Panel = &panel;
        f.Width = c.w;
        f.Height = c.h;
        f.SaveToFile(dir.file("s.prb"));
        EXPECT_EQ(f.seenWidth, c.expectW);
        EXPECT_EQ(f.seenHeight, c.expectH);
    }
}

// The bytes go to a temporary file that replaces the target only on success. After the encoder
// throws, old.prb keeps its text and is the directory's only entry. The next successful save then
// replaces it with "partial".
TEST(ExportFormat, FailedExportLeavesTheOldFileAsItWas) {
    BarPanel panel;
    cbtest::TempDir dir;
    const std::string file = dir.file("old.prb");
    cbtest::writeFile(file, "the user's old file");
    ProbeFormat f;
    f.Panel = &panel;
    f.fail = true;
    EXPECT_THROW(f.SaveToFile(file), EExportError);
    EXPECT_EQ(cbtest::readFile(file), "the user's old file");
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir.path()), {}), 1);  // no temporary left
    f.fail = false;
    f.SaveToFile(file);
    EXPECT_EQ(cbtest::readFile(file), "partial");
}

// Here the failure comes from the panel's drawing inside a real encoder rather than from the
// stream, and the old file must still be untouched. Any exception type is accepted.
TEST(ExportFormat, FailingPanelDrawingLeavesTheOldFile) {
    BarPanel panel;
    panel.fail = true;
    cbtest::TempDir dir;
    const std::string file = dir.file("old.jpg");
    cbtest::writeFile(file, "old");
    TJPEGExportFormat jpeg;
    jpeg.Panel = &panel;
    EXPECT_ANY_THROW(jpeg.SaveToFile(file));
    EXPECT_EQ(cbtest::readFile(file), "old");
}

}  // namespace

namespace {

// Every listed format at the ends of the picture size: a size no picture
// can have is refused before anything is written, the smallest and the
// widest pictures are written.
TEST(ExportFormat, EveryFormatAtTheEndsOfThePictureSize) {
    // Refused sizes are below 1 or above 32767 on either side. They must fail with "Invalid
    // picture size" and leave no file, while 1 x 1 and 32767 x 2 in either direction must write a
    // non-empty file.
    const std::size_t before = ExportFormatList().size();
    RegisterChartExportFormats();
    // The scope guard unregisters even when the ASSERT below returns early.
    const auto unregister = cb::rtl::OnScopeExit([] { UnregisterChartExportFormats(); });
    const TPlotExportFormats added = RegisteredHere(before);
    BarPanel panel(200, 120);
    cbtest::TempDir dir;
    const struct {
        int w, h;
        bool written;
    } cases[] = {{INT_MIN, 1, false}, {-1, 1, false},    {1, -1, false},      {1, INT_MIN, false},
                 {32768, 1, false},   {1, 32768, false}, {INT_MAX, 1, false}, {1, INT_MAX, false},
                 {1, 1, true},        {32767, 2, true},  {2, 32767, true}};
    // Seven formats times eleven cases: the checks below rely on every standard format being
    // present.
    ASSERT_EQ(added.size(), 7u);
    for (auto cls : added) {
        for (const auto& c : cases) {
            auto f = cls();
            SCOPED_TRACE(f->Description() + " " + std::to_string(c.w) + " x " + std::to_string(c.h));
            f->Panel = &panel;
            f->Width = c.w;
            f->Height = c.h;
            const std::string file = dir.file("p." + f->FileExtension());
            // Removes the file left by an earlier case, which shares the same name, so a refused
            // case can't pass the not-exists check on stale output.
            std::filesystem::remove(file);
            std::string error;
            try {
                f->SaveToFile(file);
            } catch (const std::exception& e) {
                error = e.what();
            }
            if (c.written) {
                EXPECT_EQ(error, "");
                // A missing file counts as size 0 and fails the check instead of making file_size
                // throw.
                EXPECT_GT(std::filesystem::exists(file) ? std::filesystem::file_size(file) : 0, 0u);
            } else {
                EXPECT_NE(error.find("Invalid picture size"), std::string::npos) << error;
                EXPECT_FALSE(std::filesystem::exists(file));
            }
        }
    }
}

}  // namespace

namespace {

// The raster formats' numbers outside what their option forms offer are
// held to what the encoder takes, and the GIF's kinds (any byte) are taken
// or refused with nothing written.
TEST(ExportFormat, RasterSettingsPastTheirEnds) {
    // A real bar chart rather than the test panel, so the encoders get ordinary chart content.
    auto chart = RealBarChart(160, 100);
    cbtest::TempDir dir;
    const auto save = [&](TPlotExportFormat& f, const std::string& name) {
        f.Panel = chart.get();
        const std::string file = dir.file(name);
        f.SaveToFile(file);
        return cbtest::readFile(file);
    };
    // Each value, down to INT_MIN and up to INT_MAX, must still produce a readable file, judged by
    // its leading signature bytes.
    for (int v : {INT_MIN, -1, 0, 1, 9, 10, 100, 101, INT_MAX}) {
        SCOPED_TRACE(v);
        TPNGExportFormat png;
        png.CompressionLevel = v;
        EXPECT_EQ(save(png, "p.png").substr(0, 8), "\x89PNG\r\n\x1a\n");
        TJPEGExportFormat jpeg;
        jpeg.Quality = v;
        EXPECT_EQ(save(jpeg, "p.jpg").substr(0, 3), "\xFF\xD8\xFF");
    }
    for (int v : {2, 9, 10, 255}) {
        SCOPED_TRACE(v);
        TGIFExportFormat gif;
        // Each integer is cast straight into the enums, so most values name no defined kind.
        gif.Compression = cb::gif::TGIFCompressionMethod(v);
        gif.Dither = cb::gif::TGIFDitherKind(v);
        gif.Reduction = cb::gif::TGIFReductionKind(v);
        // Removed first so that a refused value isn't mistaken for a written one because of a file
        // left by the previous value.
        std::filesystem::remove(dir.file("p.gif"));
        std::string written, error;
        try {
            written = save(gif, "p.gif");
        } catch (const std::exception& e) {
            error = e.what();
        }
        if (error.empty())
            EXPECT_EQ(written.substr(0, 4), "GIF8");
        else
            EXPECT_FALSE(std::filesystem::exists(dir.file("p.gif"))) << error;
    }
}

}  // namespace
