// A chart PDF names its fonts after their typefaces: names with PDF's
// delimiters in them are escaped, so qpdf and poppler read the file.
#include "ChartExportTestSupport.h"

#include "chart/component/Chart.h"
#include "chart/series/bar/BarSeries.h"
#include "chartexport/pdf/PDFExportFormat.h"

#include <gtest/gtest.h>

#include "tests/common/TestSupport.h"

using namespace cb::chartexport;
using namespace cetest;

// Two typefaces carry PDF delimiters. In the written names each bracket, parenthesis, slash,
// percent sign and hash becomes # and two hex digits, and the spaces are left out.
TEST(PDFFontNames, DelimitersInTypefacesAreEscaped) {
    cb::chart::TChart chart;
    chart.resize(480, 300);
    chart.Title().SetCaption("Revenue by region");
    chart.Title().Font().SetName("Foo (Bar)");
    chart.LeftAxis().Title().SetCaption("Revenue");
    chart.LeftAxis().Title().Font().SetName("A/B [x] 100% #1");
    auto* series = chart.CreateSeries<cb::chart::TBarSeries>();
    for (const char* region : {"North", "South"}) series->AddValue(100, region);
    cbtest::TempDir dir;
    const std::string file = dir.file("chart.pdf");
    SaveChartToPDFFile(chart, file, 0, 0);

    const ToolRun check = RunProgram("/usr/bin/qpdf", {"--check", file});
    EXPECT_EQ(check.code, 0) << check.out << check.err;
    EXPECT_NE(check.out.find("No syntax or stream encoding errors"), std::string::npos) << check.out;
    const std::string pdf = cbtest::readFile(file);
    // The title's font is sought in /BaseFont and the axis title's font in its descriptor's
    // /FontName, both in the raw bytes.
    EXPECT_NE(pdf.find("/BaseFont /Foo#28Bar#29"), std::string::npos);
    EXPECT_NE(pdf.find("/FontName /A#2FB#5Bx#5D100#25#231"), std::string::npos);
    const ToolRun fonts = RunProgram("/usr/bin/pdffonts", {file});
    // pdffonts undoes the escapes, so its listing shows the typefaces without spaces and without #
    // codes.
    EXPECT_NE(fonts.out.find("Foo(Bar)"), std::string::npos) << fonts.out;
    EXPECT_NE(fonts.out.find("A/B[x]100%#1"), std::string::npos) << fonts.out;
    // The texts must still extract with the escaped fonts.
    const ToolRun text = RunProgram("/usr/bin/pdftotext", {file, "-"});
    for (const char* s : {"Revenue by region", "North", "South"})
        EXPECT_NE(text.out.find(s), std::string::npos) << s << " in " << text.out;
}
