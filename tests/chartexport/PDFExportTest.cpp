// The PDF export checked with qpdf and poppler, and against the PNG export
// of the same chart.
#include "ChartExportTestSupport.h"

#include "chart/canvas/View3DOptions.h"
#include "chart/component/Chart.h"
#include "chart/series/bar/BarSeries.h"
#include "chart/style/PlotFont.h"
#include "chartexport/pdf/PDFCanvas.h"
#include "chartexport/pdf/PDFExportFormat.h"
#include "chartexport/raster/ChartRaster.h"
#include "chartexport/raster/JPEGExportFormat.h"
#include "chartexport/vml/VMLExportFormat.h"

#include <QImage>

#include <gtest/gtest.h>

#include <algorithm>
#include <regex>
#include <sstream>

#include "tests/common/TestSupport.h"

using namespace cb::chartexport;
using namespace cetest;

namespace {

// Share of the rectangle's pixels within 40 of colour in every channel.
double Coverage(const QImage& image, const TRect& r, TColor colour) {
    int hit = 0, all = 0;
    // Two pixels are skipped on every edge so that anti-aliased borders do not count. A rectangle
    // 10 pixels wide is sampled over 6 columns, and one narrower than 5 is not sampled at all.
    for (int y = r.Top + 2; y < r.Bottom - 2; ++y)
        for (int x = r.Left + 2; x < r.Right - 2; ++x) {
            const QColor c = image.pixelColor(x, y);
            ++all;
            if (std::abs(c.red() - cb::gfx::GetRValue(colour)) < 40 &&
                std::abs(c.green() - cb::gfx::GetGValue(colour)) < 40 &&
                std::abs(c.blue() - cb::gfx::GetBValue(colour)) < 40)
                ++hit;
        }
    // An empty sample gives 0 rather than a division by zero, so a vanished bar fails the 0.95
    // checks.
    return all ? double(hit) / all : 0;
}

// Writes the panel's PDF at its own size, which a request of 0 x 0 gives, and lets outside readers
// judge it: qpdf checks the structure, pdffonts the fonts, pdftotext the texts and pdftoppm the
// drawing.
TEST(PDFExport, ReadersAcceptTheFileAndSeeTheChart) {
    BarPanel panel(400, 250);
    cbtest::TempDir dir;
    const std::string file = dir.file("chart.pdf");
    SaveChartToPDFFile(panel, file, 0, 0);

    // qpdf must exit with 0 and print its clean verdict; its output is attached so that a failure
    // shows what it objected to.
    const ToolRun check = RunProgram("/usr/bin/qpdf", {"--check", file});
    EXPECT_EQ(check.code, 0) << check.out << check.err;
    EXPECT_NE(check.out.find("No syntax or stream encoding errors"), std::string::npos) << check.out;

    // At least one font must be listed as TrueType in WinAnsi encoding, as the font objects are
    // written line by line in the test further down.
    const ToolRun fonts = RunProgram("/usr/bin/pdffonts", {file});
    EXPECT_EQ(fonts.code, 0) << fonts.err;
    EXPECT_NE(fonts.out.find("TrueType"), std::string::npos) << fonts.out;
    EXPECT_NE(fonts.out.find("WinAnsi"), std::string::npos) << fonts.out;

    // With -layout the texts stay in their places, and "-" sends them to standard output, where
    // text.out collects them.
    const ToolRun text = RunProgram("/usr/bin/pdftotext", {"-layout", file, "-"});
    EXPECT_EQ(text.code, 0) << text.err;
    for (const char* s : {"Revenue by region", "North", "South", "West"})
        EXPECT_NE(text.out.find(s), std::string::npos) << s << " in " << text.out;

    // Rendered at 72 dpi one PDF unit is one pixel: each bar covers the same
    // place as in the picture export.
    const ToolRun ppm = RunProgram("/usr/bin/pdftoppm", {"-r", "72", "-png", "-singlefile", file, dir.file("page")});
    // This is an assertion because everything after it reads the rendered file.
    ASSERT_EQ(ppm.code, 0) << ppm.err;
    const QImage page(QString::fromStdString(dir.file("page.png")));
    // At 72 dpi the page in pixels equals the MediaBox, 400 x 250, so the bar rectangles of the
    // picture line up with the page.
    ASSERT_EQ(page.width(), 400);
    ASSERT_EQ(page.height(), 250);
    // The raster export of the same panel is the reference. A bar under 95% on the PNG points at
    // BarRect or the raster, and one under 95% only on the page points at the PDF.
    const QImage png = DrawChartImage(panel, 0, 0, 400, 250);
    for (const Bar& bar : panel.bars) {
        const TRect r = panel.BarRect(bar, 400, 250);
        EXPECT_GT(Coverage(png, r, bar.color), 0.95);
        EXPECT_GT(Coverage(page, r, bar.color), 0.95);
    }
}

// Works on the raw bytes: the MediaBox follows the requested size, or the panel's own size for 0 x
// 0, and every length and offset must be exact to the byte.
TEST(PDFExport, StructureOffsetsAndSizes) {
    BarPanel panel(400, 250);
    cbtest::TempDir dir;
    struct Case {
        int w, h;
        const char* box;
    } cases[] = {{0, 0, "/MediaBox [ 0 0 400 250 ]"}, {800, 500, "/MediaBox [ 0 0 800 500 ]"}};
    for (const Case& c : cases) {
        SaveChartToPDFFile(panel, dir.file("s.pdf"), c.w, c.h);
        const std::string pdf = cbtest::readFile(dir.file("s.pdf"));
        EXPECT_NE(pdf.find(c.box), std::string::npos);
        // /Length counts the bytes between "stream" CR LF and "endstream".
        std::smatch m;
        // Only the first stream in the file is checked. m.position plus m.length is the first byte
        // after "stream" CR LF.
        ASSERT_TRUE(std::regex_search(pdf, m, std::regex("/Length (\\d+) >>\r\nstream\r\n")));
        const std::size_t start = std::size_t(m.position(0) + m.length(0));
        // With /Length 1234, "endstream" must start exactly 1234 bytes later, so any line end
        // before it has to be counted in the length.
        EXPECT_EQ(pdf.compare(start + std::stoul(m[1]), 9, "endstream"), 0);
        // Every offset points at its object; startxref at "xref".
        const std::size_t xref = pdf.rfind("\r\nxref\r\n") + 2;
        // The $ anchors the match at the end of the file, so nothing may follow the final %%EOF CR
        // LF.
        ASSERT_TRUE(std::regex_search(pdf, m, std::regex("startxref\r\n(\\d+)\r\n%%EOF\r\n$")));
        EXPECT_EQ(std::stoul(m[1]), xref);
        // Only in-use entries end in n. The free entry 0 ends in f and is not matched, so the
        // first match is object 1.
        std::regex entry("(\\d{10}) 00000 n\r\n");
        int object = 0;
        // The search starts at the table, so digits earlier in the file cannot match.
        for (auto it = std::sregex_iterator(pdf.begin() + long(xref), pdf.end(), entry); it != std::sregex_iterator();
             ++it) {
            ++object;
            const std::string head = std::to_string(object) + " 0 obj\r\n";
            // Entry k must point at "k 0 obj" CR LF, so the objects are numbered 1 upwards in
            // table order.
            EXPECT_EQ(pdf.compare(std::stoul((*it)[1]), head.size(), head), 0) << "object " << object;
        }
        // A chart without texts writes only six objects, with a table of 0 7, so this count
        // depends on the panel's texts.
        EXPECT_GE(object, 9);  // one font at least: 1 info ... 9 catalogue
    }
}

// Pixels within 40 of colour in every channel.
int CountColour(const QImage& image, TColor colour) {
    // Unlike Coverage, no border is skipped and the result is a count rather than a share, so
    // charts whose bar shapes are not known can still be compared.
    int hit = 0;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x) {
            const QColor c = image.pixelColor(x, y);
            if (std::abs(c.red() - cb::gfx::GetRValue(colour)) < 40 &&
                std::abs(c.green() - cb::gfx::GetGValue(colour)) < 40 &&
                std::abs(c.blue() - cb::gfx::GetBValue(colour)) < 40)
                ++hit;
        }
    return hit;
}

TEST(PDFExport, TheChartComponentAsOnScreen) {
    // A bar chart as the chart view draws one, flat and in 3D: the readers
    // see its texts, and each series covers as much of the page as of the
    // picture.
    const TColor colours[] = {0x3040C0, 0x30A040, 0xC07020};
    // Each view gets a fresh chart, since SetView3D changes how the bars and their texts are
    // drawn.
    for (bool is3D : {false, true}) {
        SCOPED_TRACE(is3D ? "3D" : "2D");
        cb::chart::TChart chart;
        chart.resize(640, 400);
        chart.SetView3D(is3D);
        chart.Title().SetCaption("Revenue by region");
        chart.LeftAxis().Title().SetCaption("Revenue");
        const char* years[] = {"Year 2023", "Year 2024", "Year 2025"};
        for (int s = 0; s < 3; ++s) {
            auto* series = chart.CreateSeries<cb::chart::TBarSeries>();
            series->SetTitle(years[s]);
            series->SetSeriesColor(colours[s]);
            series->Marks().SetVisible(false);
            const char* regions[] = {"North", "South", "West", "East"};
            // The values cycle through 100, 160, 220 and 280, shifted by the series number. Series
            // 1 gets 160, 220, 280, 100, so every series holds a 280, one of the texts sought
            // below.
            for (int i = 0; i < 4; ++i) series->AddValue(100 + 60 * ((i + s) % 4), regions[i]);
        }
        cbtest::TempDir dir;
        const std::string file = dir.file("chart.pdf");
        // At 0 x 0 the page takes the chart's own 640 x 400, as the rendered size confirms.
        SaveChartToPDFFile(chart, file, 0, 0);
        const ToolRun check = RunProgram("/usr/bin/qpdf", {"--check", file});
        EXPECT_EQ(check.code, 0) << check.out << check.err;
        // Without -layout the texts only need to appear in some order.
        const ToolRun text = RunProgram("/usr/bin/pdftotext", {file, "-"});
        for (const char* s : {"Revenue by region", "Revenue", "North", "East", "Year 2024", "280"})
            EXPECT_NE(text.out.find(s), std::string::npos) << s << " in " << text.out;

        const ToolRun ppm =
            RunProgram("/usr/bin/pdftoppm", {"-r", "72", "-png", "-singlefile", file, dir.file("page")});
        ASSERT_EQ(ppm.code, 0) << ppm.err;
        const QImage page(QString::fromStdString(dir.file("page.png")));
        ASSERT_EQ(page.size(), QSize(640, 400));
        const QImage picture = DrawChartImage(chart, 0, 0, 640, 400);
        for (TColor c : colours) {
            const int onPage = CountColour(page, c), inPicture = CountColour(picture, c);
            // More than 3000 pixels proves the series was drawn in its colour, so the comparison
            // has something to compare.
            EXPECT_GT(inPicture, 3000);
            // The tolerance is a tenth of the picture's count: 5000 pixels in the picture allow
            // 4500 to 5500 on the page. std::hex prints the failing colour readably.
            EXPECT_NEAR(onPage, inPicture, inPicture * 0.1) << std::hex << c;
        }
    }
}

// The view's font zoom reaches the page's texts as it reaches the screen's:
// each is written at the size its width was measured with.
TEST(PDFExport, TextsTakeTheViewsFontZoom) {
    auto chart = RealBarChart(400, 250);
    chart->Title().Font().SetSize(20);
    cbtest::TempDir dir;
    for (int zoom : {100, 150}) {
        SCOPED_TRACE(zoom);
        // Both zooms are exported from the same chart, so the size written must follow the current
        // zoom and not the previous export.
        chart->View3DOptions().SetFontZoom(zoom);
        const std::string file = dir.file("zoom.pdf");
        SaveChartToPDFFile(*chart, file, 0, 0);
        const std::string pdf = cbtest::readFile(file);
        // At 150 the title is sought as " 30 Tf ", since 20 * 150 / 100 is 30; at 100 it is sought
        // as " 20 Tf ".
        const std::string title = " " + std::to_string(20 * zoom / 100) + " Tf ";
        EXPECT_NE(pdf.find(title), std::string::npos) << title;
        // At 150 nothing may still be written at 20, so this also fails if any other text of the
        // chart is set at 20.
        if (zoom != 100) {
            EXPECT_EQ(pdf.find(" 20 Tf "), std::string::npos);
        }
    }
}

// A page 300 x 200 with three texts: Arial at 8 and 12 (one font) and
// Arial in bold (a second).
void DrawTwoFontPage(TPlotPDFPage& page) {
    // The page size is set before the canvas draws on it.
    page.PageWidth = 300;
    page.PageHeight = 200;
    {
        // The inner block ends the canvas's life before the function returns and the caller saves
        // the page.
        TPDFCanvas canvas(page.ChartObject());
        cb::chart::TView3DOptions options;
        // Draws on a white background over the whole page, 0, 0, 300, 200.
        canvas.BeginDraw(nullptr, &options, cb::chart::clWhite, false, {0, 0, 300, 200});
        cb::chart::TPlotFont plain, bold;
        plain.SetName("Arial");
        bold.SetName("Arial");
        bold.SetStyle(cb::gfx::fsBold);
        for (int size : {8, 12}) {
            plain.SetSize(size);
            canvas.AssignFont(plain);
            // The y position is 10 times the size: 80 for the size 8 text and 120 for the size 12
            // text.
            canvas.OutputText(10, 10 * size, "plain");
        }
        // Bold is assigned last, so it becomes the second font: F1, object 6.
        canvas.AssignFont(bold);
        canvas.OutputText(10, 150, "bold");
        canvas.EndDraw(nullptr, nullptr, {0, 0, 300, 200});
    }
}

// The objects of a page with two fonts, line by line: information,
// content, each font with its descriptor and widths, resources, page tree,
// page, catalogue, cross-reference table and trailer.
TEST(PDFExport, ObjectsOfAPageWithTwoFontsLineByLine) {
    TPlotPDFPage page;
    DrawTwoFontPage(page);
    cb::rtl::TMemoryStream out;
    page.SaveToStream(out);
    const std::string pdf(out.View());
    std::vector<std::string> lines;
    // Splits the file on CR LF; next + 2 steps over the pair. A file whose last line lacks CR LF
    // fails the assertion.
    for (std::size_t at = 0, next; at < pdf.size(); at = next + 2) {
        next = pdf.find("\r\n", at);
        ASSERT_NE(next, std::string::npos) << "every line ends with CR LF";
        lines.push_back(pdf.substr(at, next - at));
    }
    // Returns up to count lines starting at the first line equal to first, fewer near the end of
    // the file, and none if first is absent, so a missing object compares as an empty vector.
    const auto from = [&](const std::string& first, std::size_t count) {
        const auto it = std::find(lines.begin(), lines.end(), first);
        return it == lines.end() ? std::vector<std::string>{}
                                 : std::vector<std::string>(
                                       it, it + long(std::min<std::size_t>(count, std::size_t(lines.end() - it))));
    };
    EXPECT_EQ(lines[0], "%PDF-1.4");
    // lines[5] is copied from the file because the creation date differs from save to save; its
    // form is checked on the next line.
    EXPECT_EQ(from("1 0 obj", 11),
              (std::vector<std::string>{"1 0 obj", "<<", "/Creator (DezAvoze Pro v7)", "/Producer (DezAvoze Pro v7)",
                                        lines[5], "/ModDate ()", "/Keywords ()", "/Title (TChart Export)", ">>",
                                        "endobj", "2 0 obj"}));
    EXPECT_TRUE(std::regex_match(lines[5], std::regex(R"(/CreationDate \(D:\d{14}\))"))) << lines[5];
    struct Font {
        int object;
        const char* name;
    } fonts[] = {{3, "Arial"}, {6, "Arial,Bold"}};
    for (int n = 0; n < 2; ++n) {
        const Font& f = fonts[n];
        const std::string no = std::to_string(f.object);
        // Thirteen lines, the next object's header included, prove that the descriptor comes
        // straight after the font.
        const auto font = from(no + " 0 obj", 13);
        ASSERT_EQ(font.size(), 13u) << f.name;
        // font[5] and font[6] come from the file and are checked below. /Name counts F0, F1 in
        // order. The descriptor and the widths are the next two objects, for example 4 and 5 for
        // font 3.
        EXPECT_EQ(font, (std::vector<std::string>{no + " 0 obj", "<< /Type /Font", "/Subtype /TrueType",
                                                  std::string("/BaseFont /") + f.name, "/Name /F" + std::to_string(n),
                                                  font[5], font[6], "/Encoding /WinAnsiEncoding",
                                                  "/FontDescriptor " + std::to_string(f.object + 1) + " 0 R",
                                                  "/Widths " + std::to_string(f.object + 2) + " 0 R", ">>", "endobj",
                                                  std::to_string(f.object + 1) + " 0 obj"}));
        const int first = std::stoi(font[5].substr(std::string("/FirstChar ").size()));
        const int last = std::stoi(font[6].substr(std::string("/LastChar ").size()));
        // Rebuilding each line from its parsed number rejects stray text and leading zeros:
        // "/FirstChar 032" would parse as 32 and then mismatch.
        EXPECT_EQ(font[5], "/FirstChar " + std::to_string(first));
        EXPECT_EQ(font[6], "/LastChar " + std::to_string(last));
        // Fifteen lines, from the descriptor's header to the next object's header.
        const auto descriptor = from(std::to_string(f.object + 1) + " 0 obj", 15);
        ASSERT_EQ(descriptor.size(), 15u);
        const char* keys[] = {"<< /Type /FontDescriptor",
                              "/FontName /",
                              "/Flags 32",
                              "/FontBBox [",
                              "/CapHeight ",
                              "/Ascent ",
                              "/Descent ",
                              "/MaxWidth ",
                              "/AvgWidth ",
                              "/ItalicAngle ",
                              "/StemV 0",
                              ">>",
                              "endobj"};
        // rfind(key, 0) == 0 is a prefix test. Line k + 1 must begin with keys[k], and the values
        // after the keys are left free.
        for (int k = 0; k < 13; ++k) EXPECT_EQ(descriptor[std::size_t(k) + 1].rfind(keys[k], 0), 0u) << keys[k];
        EXPECT_EQ(descriptor[2], std::string("/FontName /") + f.name);
        // The bounding box must be exactly four integers, any of which may be negative.
        EXPECT_TRUE(std::regex_match(descriptor[4], std::regex(R"(/FontBBox \[-?\d+ -?\d+ -?\d+ -?\d+\])")));
        // One width a code from the first to the last, a line ending after
        // each code whose remainder modulo 15 is 14.
        auto widths = from(std::to_string(f.object + 2) + " 0 obj", 100);
        ASSERT_GE(widths.size(), 3u);
        ASSERT_EQ(widths[1], "[");
        int code = first;
        std::size_t row = 2;
        // Each row's numbers advance code. If /FirstChar were 32, the first row would hold 32 to
        // 44 and later rows would end after 59, 74 and so on, each ending in a space.
        for (; row < widths.size() && widths[row] != "]"; ++row) {
            std::istringstream numbers(widths[row]);
            for (int w; numbers >> w;) ++code;
            if (code <= last) {
                EXPECT_EQ((code - 1) % 15, 14) << "line " << row << " ends after code " << code - 1;
                EXPECT_EQ(widths[row].back(), ' ');
            }
        }
        // Exactly one width for every code from the first to the last.
        EXPECT_EQ(code, last + 1);
        ASSERT_LT(row + 1, widths.size());
        EXPECT_EQ(widths[row + 1], "endobj");
    }
    // The resources map F0 and F1 to font objects 3 and 6, the order in which the fonts were first
    // assigned.
    EXPECT_EQ(from("9 0 obj", 8), (std::vector<std::string>{"9 0 obj", "<< /ProcSet [/PDF /Text /ImageC]", "/Font << ",
                                                            "/F0 3 0 R", "/F1 6 0 R", ">>", ">>", "endobj"}));
    EXPECT_EQ(from("10 0 obj", 6),
              (std::vector<std::string>{"10 0 obj", "<< /Type /Pages", "/Kids [11 0 R]", "/Count 1", ">>", "endobj"}));
    // The page takes the 300 x 200 set in DrawTwoFontPage and draws content object 2.
    EXPECT_EQ(from("11 0 obj", 8),
              (std::vector<std::string>{"11 0 obj", "<< /Type /Page", "/Parent 10 0 R", "/MediaBox [ 0 0 300 200 ]",
                                        "/Contents 2 0 R", "/Resources 9 0 R", ">>", "endobj"}));
    EXPECT_EQ(from("12 0 obj", 5),
              (std::vector<std::string>{"12 0 obj", "<< /Type /Catalog", "/Pages 10 0 R", ">>", "endobj"}));
    const auto xref = from("xref", 3);
    // The table covers objects 0 to 12, and entry 0 is the free head.
    EXPECT_EQ(xref, (std::vector<std::string>{"xref", "0 13", "0000000000 65535 f"}));
    const auto trailer = from("trailer", 9);
    // Nine lines are asked for but only eight must come, which proves %%EOF is the last line of
    // the file.
    ASSERT_EQ(trailer.size(), 8u);
    // startxref holds the offset of the word xref, found as in the structure test.
    EXPECT_EQ(trailer, (std::vector<std::string>{"trailer", "<< /Size 13", "/Root 12 0 R", "/Info 1 0 R", ">>",
                                                 "startxref", std::to_string(pdf.find("\r\nxref\r\n") + 2), "%%EOF"}));
}

// A page written twice is the same whole file twice (but for its date).
TEST(PDFExport, APageWrittenAgainIsTheSameFile) {
    TPlotPDFPage page;
    DrawTwoFontPage(page);
    cb::rtl::TMemoryStream first, again;
    page.SaveToStream(first);
    page.SaveToStream(again);
    // The date is removed from both copies, since the two saves may fall in different seconds.
    const std::regex date("/CreationDate \\(D:\\d{14}\\)");
    EXPECT_EQ(std::regex_replace(std::string(again.View()), date, ""),
              std::regex_replace(std::string(first.View()), date, ""));
}

TEST(PDFExport, ChartWithoutTextHasNoFontObjects) {
    BarPanel panel(300, 200);
    panel.title.clear();
    panel.labels.clear();
    cbtest::TempDir dir;
    SaveChartToPDFFile(panel, dir.file("n.pdf"), 0, 0);
    const std::string pdf = cbtest::readFile(dir.file("n.pdf"));
    // Without a title or labels the font dictionary is empty and the table lists objects 0 to 6
    // only, with no font objects; qpdf must still accept the file.
    EXPECT_NE(pdf.find("/Font << \r\n>>\r\n"), std::string::npos);
    EXPECT_NE(pdf.find("xref\r\n0 7\r\n"), std::string::npos);
    EXPECT_EQ(RunProgram("/usr/bin/qpdf", {"--check", dir.file("n.pdf")}).code, 0);
}

// A page the picture formats could not draw is refused with their message,
// and nothing is written.
TEST(PDFExport, SizesThePictureFormatsRefuseAreRefused) {
    BarPanel panel(400, 250);
    cbtest::TempDir dir;
    const std::string file = dir.file("old.pdf");
    // An existing file shows that a refused export leaves it as it was.
    cbtest::writeFile(file, "old");
    struct Case {
        int w, h;
    } cases[] = {{-400, 250}, {400, -1}, {40000, 250}, {400, 32768}};
    for (const Case& c : cases) {
        const std::string size = std::to_string(c.w) + " x " + std::to_string(c.h);
        SCOPED_TRACE(size);
        const std::string expected = "Invalid picture size " + size;
        // Returns the error message, or "written" if no error is thrown. JPEG and VML supply the
        // reference message the PDF must match.
        const auto message = [&](TPlotExportFormat& format) {
            format.Panel = &panel;
            format.Width = c.w;
            format.Height = c.h;
            try {
                format.SaveToFile(dir.file("other"));
            } catch (const EExportError& e) {
                return std::string(e.what());
            }
            return std::string("written");
        };
        TJPEGExportFormat jpeg;
        TVMLExportFormat vml;
        EXPECT_EQ(message(jpeg), expected);
        EXPECT_EQ(message(vml), expected);
        try {
            SaveChartToPDFFile(panel, file, c.w, c.h);
            ADD_FAILURE() << "written";
        } catch (const EExportError& e) {
            EXPECT_EQ(std::string(e.what()), expected);
        }
        EXPECT_EQ(cbtest::readFile(file), "old");
    }
    // The largest page still drawn.
    SaveChartToPDFFile(panel, file, 32767, 250);
    // The largest accepted width appears in the MediaBox as given.
    EXPECT_NE(cbtest::readFile(file).find("/MediaBox [ 0 0 32767 250 ]"), std::string::npos);
}

// With fail set the export throws. The panel must then have its earlier canvas and auto repaint
// back, and the old file must be unchanged.
TEST(PDFExport, ThePanelGetsItsOwnCanvasBackAfterAFailure) {
    BarPanel panel;
    auto* before = panel.Canvas();
    panel.fail = true;
    cbtest::TempDir dir;
    cbtest::writeFile(dir.file("old.pdf"), "old");
    EXPECT_ANY_THROW(SaveChartToPDFFile(panel, dir.file("old.pdf"), 0, 0));
    EXPECT_EQ(panel.Canvas(), before);
    EXPECT_TRUE(panel.AutoRepaint());
    EXPECT_EQ(cbtest::readFile(dir.file("old.pdf")), "old");
}

}  // namespace
