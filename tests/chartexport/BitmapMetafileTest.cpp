// Bitmap and metafile formats: BMP read by PIL at every depth, EMF and WMF
// turned into PNG by LibreOffice, the metafiles' records, and the formats'
// filter entries.
#include "ChartExportTestSupport.h"

#include "chart/canvas/Metafile.h"
#include "chart/canvas/PlotCanvas3D.h"
#include "chart/series/line/PointSeries.h"
#include "chartexport/metafile/EMFExportFormat.h"
#include "chartexport/metafile/MetafileWriters.h"
#include "chartexport/raster/BMPExportFormat.h"
#include "chartexport/raster/ChartRaster.h"
#include "platform/rtl/Streams.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QPainter>
#include <QPicture>

#include <gtest/gtest.h>

#include <cstring>
#include <memory>

#include "tests/common/TestSupport.h"

using namespace cb::chartexport;
using namespace cetest;

namespace {

// Centres of the panel's bars in a drawing of width x height.
std::vector<QPoint> BarCentres(const BarPanel& panel, int width, int height) {
    std::vector<QPoint> points;
    for (const Bar& b : panel.bars) {
        const TRect r = panel.BarRect(b, width, height);
        points.push_back({(r.Left + r.Right) / 2, (r.Top + r.Bottom) / 2});
    }
    points.push_back({width - 3, 3});  // background
    return points;
}

QRgb At(const QJsonObject& info, int i) {
    const QJsonArray p = info["at"].toArray()[i].toArray();
    return qRgb(p[0].toInt(), p[1].toInt(), p[2].toInt());
}

// The channel that stands out: 0 red, 1 green, 2 blue, -1 none (grey).
int Dominant(QRgb c) {
    const int v[3] = {qRed(c), qGreen(c), qBlue(c)};
    for (int i = 0; i < 3; ++i)
        if (v[i] >= 96 && v[i] > v[(i + 1) % 3] + 64 && v[i] > v[(i + 2) % 3] + 64) return i;
    return -1;
}

// The bars are red, green and blue, the background white.
void ExpectBarColours(const QJsonObject& info, const std::string& what) {
    SCOPED_TRACE(what);
    ASSERT_EQ(info["at"].toArray().size(), 4);
    EXPECT_EQ(Dominant(At(info, 0)), 0);
    EXPECT_EQ(Dominant(At(info, 1)), 1);
    EXPECT_EQ(Dominant(At(info, 2)), 2);
    EXPECT_GE(qGray(At(info, 3)), 240);
}

// The first page of Pdf as PNG: per bar colour (red, green, blue) the pixels
// of that colour and their mean x, and whether dark text pixels are there.
QJsonObject BarsOnPage(const std::string& pdf) {
    const std::string page = pdf.substr(0, pdf.size() - 4) + "-page";
    const ToolRun png = RunProgram("/usr/bin/pdftoppm", {"-png", "-r", "96", "-f", "1", "-l", "1", pdf, page});
    if (png.code != 0) ADD_FAILURE() << png.err;
    const ToolRun probe = RunProgram("/usr/bin/python3", {"-c", R"(
import json, sys
from PIL import Image
img = Image.open(sys.argv[1]).convert('RGB')
targets = [(255, 0, 0), (0, 192, 0), (0, 0, 255)]
counts, xs, dark = [0, 0, 0], [0, 0, 0], 0
for y in range(img.height):
    for x in range(img.width):
        p = img.getpixel((x, y))
        if max(p) < 80:
            dark += 1
        for i, t in enumerate(targets):
            if all(abs(a - b) <= 40 for a, b in zip(p, t)):
                counts[i] += 1
                xs[i] += x
print(json.dumps({'counts': counts, 'x': [xs[i] / max(counts[i], 1) for i in range(3)], 'text': dark > 200}))
)",
                                                          page + "-1.png"});
    if (probe.code != 0) ADD_FAILURE() << probe.err;
    return QJsonDocument::fromJson(QByteArray::fromStdString(probe.out)).object();
}

}  // namespace

TEST(BMPFormat, EveryDepthAsPILReadsIt) {
    BarPanel panel(240, 160);
    cbtest::TempDir dir;
    const QImage bitmap = DrawChartImage(panel, 0, 0, 240, 160);
    struct Case {
        TBMPColors colors;
        bool mono;
        int bits;
        int maxdiff;  // from the chart's pixels; -1: colours only
    } cases[] = {
        {bc1bit, false, 1, -1},  {bc4bit, false, 4, -1},  {bc8bit, false, 8, -1},  {bc15bit, false, 16, 8},
        {bc16bit, false, 16, 8}, {bc24bit, false, 24, 0}, {bc32bit, false, 32, 0}, {bc24bit, true, 1, -1},
    };
    for (const Case& c : cases) {
        const std::string file = dir.file("chart" + std::to_string(c.colors) + (c.mono ? "m" : "") + ".bmp");
        SCOPED_TRACE(file);
        TBMPExportFormat f;
        f.Panel = &panel;
        f.Colors = c.colors;
        f.Monochrome = c.mono;
        f.SaveToFile(file);
        const std::string bytes = ReadFile(file);
        ASSERT_GT(bytes.size(), 54u);
        EXPECT_EQ(bytes.substr(0, 2), "BM");
        EXPECT_EQ(std::uint8_t(bytes[28]), c.bits);
        if (c.maxdiff >= 0) {
            const QJsonObject info = ProbeImage(file, &bitmap);
            EXPECT_EQ(info["width"].toInt(), 240);
            EXPECT_EQ(info["height"].toInt(), 160);
            EXPECT_LE(info["maxdiff"].toInt(), c.maxdiff);
        }
        const QJsonObject at = ProbeImageAt(file, BarCentres(panel, 240, 160));
        if (c.bits == 1) {
            // Two colours: the bars dark or light by their brightness, the background white.
            EXPECT_EQ(At(at, 3), qRgb(255, 255, 255));
            for (int i = 0; i < 3; ++i) {
                const QRgb p = At(at, i);
                EXPECT_TRUE(p == qRgb(0, 0, 0) || p == qRgb(255, 255, 255));
            }
        } else {
            ExpectBarColours(at, file);
        }
    }
}

TEST(BMPFormat, DefaultIsTheScreensDepthAndSizeFollowsTheFormat) {
    BarPanel panel(200, 100);
    cbtest::TempDir dir;
    TBMPExportFormat f;
    f.Panel = &panel;
    f.Width = 300;
    f.Height = 150;
    f.SaveToFile(dir.file("default.bmp"));
    const std::string bytes = ReadFile(dir.file("default.bmp"));
    ASSERT_GT(bytes.size(), 54u);
    EXPECT_EQ(std::uint8_t(bytes[28]), f.BitsPerPixel(false));
    const QJsonObject at = ProbeImageAt(dir.file("default.bmp"), BarCentres(panel, 300, 150));
    ExpectBarColours(at, "default");
    // A canvas that needs 24-bit bitmaps gets them whatever was chosen.
    f.Colors = bc8bit;
    EXPECT_EQ(f.BitsPerPixel(true), 24);
    f.Monochrome = true;
    EXPECT_EQ(f.BitsPerPixel(false), 1);
}

namespace {

// A canvas that renders a full 3D scene: it asks for 24-bit bitmaps.
class SceneCanvas : public cb::chart::TPlotCanvas3D {
public:
    bool IsFull3D() override { return true; }
};

}  // namespace

// A chart on such a canvas is written as a 24-bit bitmap whatever depth was
// chosen, monochrome too, with its bars in their colours.
TEST(BMPFormat, AFull3DCanvasGivesA24BitFileWhateverWasChosen) {
    BarPanel panel(200, 100);
    panel.ReplaceCanvas(std::make_unique<SceneCanvas>());
    cbtest::TempDir dir;
    for (const bool mono : {false, true}) {
        TBMPExportFormat f;
        f.Panel = &panel;
        f.Colors = bc8bit;
        f.Monochrome = mono;
        const std::string file = dir.file(mono ? "mono.bmp" : "eight.bmp");
        f.SaveToFile(file);
        const std::string bytes = ReadFile(file);
        ASSERT_GT(bytes.size(), 54u);
        EXPECT_EQ(std::uint8_t(bytes[28]), 24) << file;
        ExpectBarColours(ProbeImageAt(file, BarCentres(panel, 200, 100)), file);
    }
}

TEST(MetafileFormat, LibreOfficeDrawsEveryBar) {
    BarPanel panel(400, 250);
    cbtest::TempDir dir;
    // The spreadsheet reader lays each picture out on a page (it draws
    // metafiles the way its drawing program does); the pages become PNGs.
    std::vector<std::string> documents;
    for (bool enhanced : {true, false}) {
        TEMFExportFormat f;
        f.Panel = &panel;
        f.Enhanced = enhanced;
        const std::string name = std::string("chart.") + f.FileExtension();
        SCOPED_TRACE(name);
        f.SaveToFile(dir.file(name));
        const std::string bytes = ReadFile(dir.file(name));
        if (enhanced)
            EXPECT_EQ(bytes.substr(40, 4), " EMF");
        else
            EXPECT_EQ(bytes.substr(0, 4), std::string("\xD7\xCD\xC6\x9A", 4));
        documents.push_back(dir.file(f.FileExtension() + ".ods"));
        PackMetafile(dir.file(name), documents.back());
    }
    PrintWithLibreOffice(documents, dir.path().string());
    for (const char* kind : {"emf", "wmf"}) {
        const std::string name = std::string("chart.") + kind;
        SCOPED_TRACE(name);
        const QJsonObject seen = BarsOnPage(dir.file(std::string(kind) + ".pdf"));
        const QJsonArray counts = seen["counts"].toArray(), xs = seen["x"].toArray();
        ASSERT_EQ(counts.size(), 3) << name;
        // Every series colour is there, in a bar of about its size, left to right.
        for (int i = 0; i < 3; ++i) EXPECT_GT(counts[i].toInt(), 1500) << i;
        EXPECT_LT(xs[0].toDouble(), xs[1].toDouble());
        EXPECT_LT(xs[1].toDouble(), xs[2].toDouble());
        EXPECT_TRUE(seen["text"].toBool()) << "the texts are drawn";
    }
}

// The metafile of a chart recorded as a picture first and played onto the
// writer: what the formats wrote before they drew straight onto it.
template <class W>
std::string RecordedThenPlayed(TCustomPlotPanel& panel, int width, int height) {
    const auto meta = panel.DrawToMetafile(true, {0, 0, width, height});
    W writer(width, height);
    {
        TMetafileDevice device(width, height, writer);
        QPainter painter(&device);
        meta->Picture().play(&painter);
    }
    return writer.Finish();
}

// An EMF's records after its header, each as its bytes, but for a clip
// taken back with nothing drawn before the next clip or the end.
std::vector<std::string> EmfRecordsAfterHeader(const std::string& emf) {
    std::vector<std::string> records;
    for (std::size_t at = 0; at + 8 <= emf.size();) {
        std::uint32_t size = 0;
        std::memcpy(&size, emf.data() + at + 4, 4);
        if (size < 8 || at + size > emf.size()) break;
        if (at > 0) records.push_back(emf.substr(at, size));
        at += size;
    }
    const std::string noClip("\x4B\x00\x00\x00\x10\x00\x00\x00\x00\x00\x00\x00\x05\x00\x00\x00", 16);
    const auto type = [](const std::string& r) { return std::uint8_t(r[0]); };
    for (std::size_t i = 0; i + 1 < records.size();)
        if (records[i] == noClip &&
            (type(records[i + 1]) == 14 || type(records[i + 1]) == 30 || type(records[i + 1]) == 75))
            records.erase(records.begin() + std::ptrdiff_t(i));
        else
            ++i;
    return records;
}

// Drawn straight onto the metafile, a chart gives the records it gave when
// it was recorded as a picture and played back: the WMF to the byte, the
// EMF but for its header's counts and the clips taken back with nothing
// drawn under them, which the played picture has a few more of.
TEST(MetafileFormat, DrawnStraightAsItWasRecordedAndPlayed) {
    std::vector<std::pair<std::string, std::unique_ptr<TChart>>> charts;
    charts.emplace_back("bars", RealBarChart());
    charts.emplace_back("pie", RealPieChart());
    auto points = RealBarChart();
    auto* circles = points->CreateSeries<TPointSeries>();
    circles->Pointer().SetStyle(psCircle);
    for (int i = 0; i < 5; ++i) circles->AddValue(20 + 7 * i, "Genève " + std::to_string(i));
    charts.emplace_back("points", std::move(points));
    for (auto& [name, chart] : charts) {
        SCOPED_TRACE(name);
        const int w = chart->width(), h = chart->height();
        TEMFExportFormat wmf;
        wmf.Panel = chart.get();
        wmf.Enhanced = false;
        cb::rtl::TMemoryStream plain;
        wmf.SaveToStream(plain);
        EXPECT_TRUE(plain.View() == RecordedThenPlayed<TWmfWriter>(*chart, w, h));
        TEMFExportFormat emf;
        emf.Panel = chart.get();
        cb::rtl::TMemoryStream enhanced;
        emf.SaveToStream(enhanced);
        const std::vector<std::string> was = EmfRecordsAfterHeader(RecordedThenPlayed<TEmfWriter>(*chart, w, h));
        const std::vector<std::string> now = EmfRecordsAfterHeader(std::string(enhanced.View()));
        EXPECT_EQ(now.size(), was.size());
        EXPECT_TRUE(now == was);
    }
}

TEST(MetafileFormat, PlainMetafileTakesTheSecondFilterEntry) {
    TEMFExportFormat f;
    int counter = 0;
    f.AssignFilterIndex(counter);
    EXPECT_EQ(counter, 2);
    EXPECT_EQ(f.FilterIndex(), 1);
    EXPECT_EQ(f.FileExtension(), "emf");
    EXPECT_FALSE(f.OwnsFilterIndex(3));
    EXPECT_TRUE(f.Enhanced);
    EXPECT_TRUE(f.OwnsFilterIndex(2));
    EXPECT_FALSE(f.Enhanced);
    EXPECT_EQ(f.FilterIndex(), 2);
    EXPECT_EQ(f.FileExtension(), "wmf");
}
