/*
 * Helpers shared by the chart export tests. BarPanel is a plain panel with bar geometry the tests
 * can recompute, and RealBarChart and RealPieChart build fuller charts. The other helpers run
 * outside programs (Python scripts, pdftoppm, LibreOffice) through RunProgram and turn their JSON
 * output into objects the tests inspect. Most of them report a non-zero exit code as a gtest
 * failure rather than throwing, so a test goes on and fails on the values it gets back. The last
 * helpers save and load the native chart stream, and DrawAtTheEnds drives a 3D canvas with extreme
 * arguments.
 */
#include "ChartExportTestSupport.h"

#include "chart/canvas/PlotCanvas.h"
#include "chart/series/bar/BarSeries.h"
#include "chart/series/pie/PieSeries.h"
#include "chartexport/native/NativeChartFile.h"
#include "platform/gfx/Canvas.h"
#include "platform/rtl/Streams.h"
#include "tests/common/TestSupport.h"

#include <QApplication>
#include <QFileDialog>
#include <QJsonDocument>
#include <QProcess>
#include <QTemporaryFile>
#include <QTimer>

#include <gtest/gtest.h>

#include <climits>
#include <filesystem>
#include <fstream>
#include <limits>
#include <sstream>

namespace cetest {

BarPanel::BarPanel(int width, int height) {
    SetBevelOuter(bvNone);
    SetColor(clWhite);
    resize(width, height);
    // Each bar is given in percent of the drawing as Left, Top, Right, Bottom, with Bottom 100 so
    // it stands on the baseline. The tests read these three bars, in this order, as red, green and
    // blue.
    bars = {{{10, 30, 25, 100}, 0x0000FF}, {{40, 50, 55, 100}, 0x00C000}, {{70, 10, 85, 100}, 0xFF0000}};
    labels = {"North", "South", "West"};
    title = "Revenue by region";
}

// Maps percent to pixels: x over the full width, y only within the band between height/10 and
// height - height/10. For example, at 240 x 160 the band is 16..144, so h is 128, and the first
// bar comes out as {24, 54, 60, 144}; the integer division truncates 30 * 128 / 100 to 38.
TRect BarPanel::BarRect(const Bar& bar, int width, int height) const {
    // The drawing keeps a 10% band above and below for the texts.
    const int top = height / 10, bottom = height - height / 10;
    const int h = bottom - top;
    return {bar.rect.Left * width / 100, top + bar.rect.Top * h / 100, bar.rect.Right * width / 100,
            top + bar.rect.Bottom * h / 100};
}

// Sizes come from bounds, not from the panel, so the bars scale to whatever rectangle a format
// draws into; this is why the tests recompute bar centres at the export size.
void BarPanel::DrawContents(const TRect& bounds) {
    // The fail flag lets a test make a drawing throw partway through an export.
    if (fail) throw std::runtime_error("drawing failed");
    TPlotCanvas& c = *Canvas();
    const int w = bounds.Width(), h = bounds.Height();
    // The pen is cleared so the bars are filled with no outline; it is set back to solid before
    // the baseline is drawn.
    c.Pen().SetStyle(cb::gfx::psClear);
    c.Brush().SetStyle(cb::gfx::bsSolid);
    for (const Bar& bar : bars) {
        c.Brush().SetColor(bar.color);
        c.FillRectangle(BarRect(bar, w, h));
    }
    c.Pen().SetStyle(cb::gfx::psSolid);
    c.Pen().SetColor(clBlack);
    // The baseline lies at the bottom edge of BarRect's band, and the labels are drawn just below
    // it.
    c.DrawLine(0, h - h / 10, w, h - h / 10);
    c.Font().SetColor(clBlack);
    c.SetBackgroundMode(1);
    c.SetTextAlignment(0);
    if (!title.empty()) c.OutputText(w / 3, 2, title);
    // Draws only as many labels as there are both bars and labels.
    for (std::size_t i = 0; i < bars.size() && i < labels.size(); ++i)
        c.OutputText(BarRect(bars[i], w, h).Left, h - h / 10 + 2, labels[i]);
}

// Builds a chart with two bar series with value marks, the second drawn with a gradient, plus a
// gradient back wall and a rounded gradient legend.
std::unique_ptr<TChart> RealBarChart(int width, int height) {
    auto chart = std::make_unique<TChart>();
    chart->resize(width, height);
    chart->Title().SetCaption("Revenue by region");
    chart->BackWall().Gradient().SetVisible(true);
    chart->BackWall().Gradient().SetStartColor(0xFFFFFF);
    chart->BackWall().Gradient().SetEndColor(0xC08040);
    chart->BackWall().SetTransparent(false);
    const char* regions[] = {"North", "South", "East", "West"};
    const double values[2][4] = {{120, 75, 160, 98}, {90, 110, 60, 140}};
    const char* names[] = {"2023", "2024"};
    const TColor colours[] = {0x0000FF, 0x00A000};
    for (int s = 0; s < 2; ++s) {
        auto* bars = chart->CreateSeries<TBarSeries>();
        bars->SetTitle(names[s]);
        bars->SetSeriesColor(colours[s]);
        bars->Marks().SetVisible(true);
        bars->Marks().SetStyle(smsValue);
        for (int i = 0; i < 4; ++i) bars->AddPoint(i, values[s][i], std::string(regions[i]));
        if (s == 1) {
            // Gradient bars.
            bars->SetBarStyle(bsRectGradient);
            bars->Gradient().SetStartColor(0xFFFFFF);
        }
    }
    chart->Legend().SetShapeStyle(fosRoundRectangle);
    chart->Legend().Gradient().SetVisible(true);
    chart->Legend().Gradient().SetStartColor(0x80FFFF);
    chart->Legend().Gradient().SetEndColor(0xFFFFFF);
    return chart;
}

// The point names include non-ASCII characters, and each slice gets its own colour.
std::unique_ptr<TChart> RealPieChart(int width, int height) {
    auto chart = std::make_unique<TChart>();
    chart->resize(width, height);
    chart->Title().SetCaption("Share of sales");
    auto* pie = chart->CreateSeries<TPieSeries>();
    pie->SetColorEachPoint(true);
    pie->Marks().SetVisible(true);
    const char* names[] = {"Zürich", "Genève", "Basel", "Bern", "Lugano"};
    const double values[] = {35, 25, 18, 14, 8};
    const TColor colours[] = {0x0000FF, 0x00A000, 0xFF0000, 0x00C0FF, 0xC000C0};
    for (int i = 0; i < 5; ++i) pie->AddValue(values[i], std::string(names[i]), colours[i]);
    return chart;
}

ToolRun RunProgram(const std::string& program, const std::vector<std::string>& args) {
    QProcess p;
    QStringList a;
    for (const auto& s : args) a << QString::fromStdString(s);
    p.start(QString::fromStdString(program), a);
    ToolRun r;
    // If the program cannot start, only err is set; code keeps ToolRun's default value.
    if (!p.waitForStarted()) {
        r.err = "cannot start " + program;
        return r;
    }
    // Waits with no timeout.
    p.waitForFinished(-1);  // bounded by the test runner's timeout
    r.out = p.readAllStandardOutput().toStdString();
    r.err = p.readAllStandardError().toStdString();
    // A crash is reported as code -1, so it cannot be mistaken for a normal exit code.
    r.code = p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1;
    return r;
}

// When expected is given, the script also compares the file with that image and must report
// maxdiff.
QJsonObject ProbeImage(const std::string& file, const QImage* expected) {
    std::vector<std::string> args{CB_SOURCE_DIR "/tests/chartexport/image_probe.py", file};
    QTemporaryFile raw;
    if (expected) {
        const QImage rgb = expected->convertToFormat(QImage::Format_RGB888);
        raw.open();
        // Writes each row as exactly width * 3 RGB bytes, leaving out any scanline padding, so the
        // script can read the raw file as a packed width x height image.
        for (int y = 0; y < rgb.height(); ++y)
            raw.write(reinterpret_cast<const char*>(rgb.constScanLine(y)), rgb.width() * 3);
        // Flushing is needed so the script sees every byte. The temporary file is removed when raw
        // goes out of scope, after the script has run.
        raw.flush();
        args.push_back(raw.fileName().toStdString());
        args.push_back(std::to_string(rgb.width()));
        args.push_back(std::to_string(rgb.height()));
    }
    const ToolRun r = RunProgram("/usr/bin/python3", args);
    if (r.code != 0) {
        ADD_FAILURE() << "image_probe.py failed: " << r.err;
        return {};
    }
    QJsonObject info = QJsonDocument::fromJson(QByteArray::fromStdString(r.out)).object();
    if (info.isEmpty() || (expected && !info.contains("maxdiff"))) ADD_FAILURE() << "image_probe.py said: " << r.out;
    return info;
}

QJsonObject ProbeImageAt(const std::string& file, const std::vector<QPoint>& points) {
    std::string at;
    // Points are passed as "x,y;" pairs, each ending with a semicolon, for example "24,99;3,3;".
    for (const QPoint& p : points) at += std::to_string(p.x()) + "," + std::to_string(p.y()) + ";";
    const ToolRun r =
        RunProgram("/usr/bin/python3", {CB_SOURCE_DIR "/tests/chartexport/image_probe.py", "--at", at, file});
    if (r.code != 0) ADD_FAILURE() << "image_probe.py failed: " << r.err;
    // Unlike ProbeImage, the output is parsed even after a failure, and the result is empty if it
    // is not JSON.
    return QJsonDocument::fromJson(QByteArray::fromStdString(r.out)).object();
}

// Reads the whole file as binary; a missing file gives an empty string.
std::string ReadFile(const std::string& fileName) {
    std::ifstream f(fileName, std::ios::binary);
    std::stringstream s;
    s << f.rdbuf();
    return s.str();
}

// Packs the metafile into a minimal ODS spreadsheet with a single drawing frame that embeds the
// picture. The mimetype entry is written first, and the manifest declares image/x-emf for WMF
// files as well.
void PackMetafile(const std::string& file, const std::string& ods, int width, int height) {
    const ToolRun pack = RunProgram("/usr/bin/python3",
                                    {"-c", R"(
import sys, zipfile
ns = ('xmlns:office="urn:oasis:names:tc:opendocument:xmlns:office:1.0" '
      'xmlns:table="urn:oasis:names:tc:opendocument:xmlns:table:1.0" '
      'xmlns:draw="urn:oasis:names:tc:opendocument:xmlns:drawing:1.0" '
      'xmlns:xlink="http://www.w3.org/1999/xlink" '
      'xmlns:svg="urn:oasis:names:tc:opendocument:xmlns:svg-compatible:1.0"')
name = 'Pictures/chart.' + sys.argv[1].rsplit('.', 1)[1]
content = ('<?xml version="1.0" encoding="UTF-8"?><office:document-content ' + ns + ' office:version="1.2">'
           '<office:body><office:spreadsheet><table:table table:name="S"><table:shapes>'
           '<draw:frame svg:x="1cm" svg:y="1cm" svg:width="' + sys.argv[3] + 'cm" svg:height="' + sys.argv[4] + 'cm">'
           '<draw:image xlink:href="' + name + '" xlink:type="simple" xlink:show="embed" xlink:actuate="onLoad"/>'
           '</draw:frame></table:shapes><table:table-row><table:table-cell/></table:table-row></table:table>'
           '</office:spreadsheet></office:body></office:document-content>')
manifest = ('<?xml version="1.0" encoding="UTF-8"?><manifest:manifest '
            'xmlns:manifest="urn:oasis:names:tc:opendocument:xmlns:manifest:1.0" manifest:version="1.2">'
            '<manifest:file-entry manifest:full-path="/" '
            'manifest:media-type="application/vnd.oasis.opendocument.spreadsheet"/>'
            '<manifest:file-entry manifest:full-path="content.xml" manifest:media-type="text/xml"/>'
            '<manifest:file-entry manifest:full-path="' + name + '" manifest:media-type="image/x-emf"/>'
            '</manifest:manifest>')
z = zipfile.ZipFile(sys.argv[2], 'w')
z.writestr(zipfile.ZipInfo('mimetype'), 'application/vnd.oasis.opendocument.spreadsheet')
z.writestr('META-INF/manifest.xml', manifest)
z.writestr('content.xml', content)
z.write(sys.argv[1], name)
z.close()
)",
                                     file, ods, std::to_string(width * 2.54 / 96), std::to_string(height * 2.54 / 96)});
    if (pack.code != 0) ADD_FAILURE() << pack.err;
}

void PrintWithLibreOffice(const std::vector<std::string>& documents, const std::string& dir) {
    // A separate profile under dir keeps the run apart from any user installation.
    std::vector<std::string> args = {"-env:UserInstallation=" + cbtest::officeProfile(dir + "/profile"),
                                     "--headless",
                                     "--convert-to",
                                     "pdf",
                                     "--outdir",
                                     dir};
    // All documents are converted in a single run. Each PDF is named after its document and
    // written to dir, so emf.ods becomes emf.pdf.
    args.insert(args.end(), documents.begin(), documents.end());
    const ToolRun convert = RunProgram("/usr/bin/soffice", args);
    if (convert.code != 0) ADD_FAILURE() << convert.err;
}

QJsonObject ComparePdfPageWithBitmap(const std::string& pdf, const std::string& bitmap, const std::string& kept,
                                     const cb::chart::TRect& plot) {
    const std::string base = pdf.substr(0, pdf.size() - 4);
    // Renders only page 1, at 96 dpi, so that page pixels line up with bitmap pixels; pdftoppm
    // appends "-1" to base for the output name.
    const ToolRun png = RunProgram("/usr/bin/pdftoppm", {"-png", "-r", "96", "-f", "1", "-l", "1", pdf, base});
    if (png.code != 0) {
        ADD_FAILURE() << png.err;
        return {};
    }
    // The plot rectangle is shrunk by 2 px on each side so that edge pixels stay out of the
    // comparison.
    const ToolRun cmp =
        RunProgram("/usr/bin/python3", {CB_SOURCE_DIR "/tests/chartexport/picture_compare.py", base + "-1.png", bitmap,
                                        kept, std::to_string(plot.Left + 2), std::to_string(plot.Top + 2),
                                        std::to_string(plot.Right - 2), std::to_string(plot.Bottom - 2)});
    const QJsonObject seen = QJsonDocument::fromJson(QByteArray::fromStdString(cmp.out)).object();
    // An empty reply or an "error" key counts as a failure even when the exit code is 0.
    if (cmp.code != 0 || seen.isEmpty() || seen.contains("error")) {
        ADD_FAILURE() << "picture_compare.py: " << cmp.out << cmp.err;
        return {};
    }
    return seen;
}

// Prints each row of the first sheet as one line with its cells joined by '|'. The raw ToolRun is
// returned so the caller checks the exit code and parses the output itself.
ToolRun ReadWorkbookRows(const std::string& file) {
    return RunProgram("/usr/bin/python3", {"-c", R"(
import os, sys, xlrd
s = xlrd.open_workbook(sys.argv[1], logfile=open(os.devnull, 'w')).sheet_by_index(0)
for r in range(s.nrows): print('|'.join(str(c.value) for c in s.row(r)))
)",
                                           file});
}

void AnswerSaveDialog(const std::function<void(QFileDialog&)>& answer) {
    // The zero-delay timer runs only once the event loop turns, which happens inside the modal
    // dialog's loop. So this must be called before the code that opens the dialog, and the ASSERT
    // returns only from the lambda.
    QTimer::singleShot(0, [answer] {
        auto* dialog = qobject_cast<QFileDialog*>(QApplication::activeModalWidget());
        ASSERT_NE(dialog, nullptr);
        answer(*dialog);
    });
}

std::string KeptFile(const std::string& folder, const std::string& name) {
    // Kept files go to a screenshots folder beside the build's bin directory; the folder is
    // created if it is not there.
    const std::string path = std::string(CB_BIN_DIR) + "/../screenshots/" + folder;
    std::filesystem::create_directories(path);
    return path + "/" + name;
}

void SaveScreenshot(QWidget& widget, const std::string& name) {
    const std::string folder = std::string(CB_BIN_DIR) + "/../screenshots";
    std::filesystem::create_directories(folder);
    EXPECT_TRUE(widget.grab().save(QString::fromStdString(folder + "/" + name))) << name;
}

// Passes every pair of INT_MIN, -1, 0 and INT_MAX (16 pairs) to each drawing call, with the pen
// width and font size set to INT_MAX and some angles infinite or NaN, so a test can check that the
// canvas copes with these limits.
void DrawAtTheEnds(cb::chart::TCanvas3D& c) {
    c.Pen().SetStyle(cb::gfx::psDash);
    c.Pen().SetWidth(INT_MAX);
    c.Brush().SetStyle(cb::gfx::bsSolid);
    c.Font().SetName("Arial");
    c.Font().SetSize(INT_MAX);
    const int ends[] = {INT_MIN, -1, 0, INT_MAX};
    constexpr double kInf = std::numeric_limits<double>::infinity(), kNaN = std::numeric_limits<double>::quiet_NaN();
    for (int a : ends)
        for (int b : ends) {
            c.SetTextAlignment(6);
            c.DrawArc(a, b, b, a, a, a, b, b);
            c.DrawPie(a, b, b, a, a, a, b, b);
            c.DrawDonutSlice(a, b, a, b, 0, 1, 50);
            c.DrawDonutSlice(a, b, b, a, 0, kInf, kNaN);
            c.DrawDonutSlice(a, b, b, a, kNaN, 1e300, -kInf);
            c.FillRectangle({a, b, b, a});
            c.DrawRect(a, b, b, a);
            c.DrawRoundedRect(a, b, b, a, a, b);
            c.MoveToAtDepth(a, b, 0);
            c.LineToPoint(b, a);
            const cb::chart::TPoint points[] = {{a, b}, {b, a}, {a, a}};
            c.DrawPolyline(points);
            c.DrawPolygon(points);
            c.FillGradient({a, b, b, a}, 0, 0xFFFFFF, cb::chart::gdTopBottom, 0);
            c.DrawEllipseAtDepth(a, b, b, a, a);
            c.OutputTextAtDepth(a, b, b, "x");
            c.SetTextAlignment(2);
            c.OutputRotatedTextAtDepth(a, b, a, "y", 45);
        }
}

std::string SavedChart(TCustomAxisPanel& chart, bool text, bool data) {
    cb::rtl::TMemoryStream m;
    // SaveChartToStream takes data before text, the reverse of this function's parameter order.
    cb::chartexport::SaveChartToStream(chart, m, data, text);
    return std::string(m.View());
}

void LoadChart(TCustomAxisPanel& chart, const std::string& bytes) {
    cb::rtl::TMemoryStream m;
    m.WriteBuffer(bytes);
    m.SetPosition(0);
    cb::chartexport::LoadChartFromStream(chart, m);
}

// Checks a round trip: the bytes are loaded into a fresh chart and saved again with the same text
// flag, and the result must match byte for byte. A load error is recorded as a failure instead of
// ending the test.
void ExpectReadBackAsWritten(const std::string& bytes, bool text, int width, int height) {
    TChart back;
    back.resize(width, height);
    try {
        LoadChart(back, bytes);
    } catch (const cb::rtl::Exception& e) {
        ADD_FAILURE() << "not read back: " << e.what();
        return;
    }
    EXPECT_EQ(SavedChart(back, text), bytes);
}

}  // namespace cetest
