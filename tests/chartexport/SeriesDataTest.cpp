// Series data exports, read back by independent readers: Python's csv and
// html.parser, xmllint, xlrd, olefile and LibreOffice.
#include "chartexport/native/SeriesData.h"
#include "chart/component/AxisPanel.h"
#include "chart/core/PlotExceptions.h"
#include "chart/series/line/LineSeries.h"
#include "platform/rtl/FileIO.h"
#include "tests/common/TestSupport.h"

#include <gtest/gtest.h>

#include <array>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>

using namespace cb::chart;
using namespace cb::chartexport;

namespace {

// Output of a command (standard output and error) and its exit status.
std::pair<int, std::string> Shell(const std::string& command) {
    std::string out;
    // Standard error is merged into the output. If popen fails, the status is -1 and the output is
    // empty.
    FILE* p = popen((command + " 2>&1").c_str(), "r");
    if (!p) return {-1, out};
    std::array<char, 4096> buf{};
    while (std::size_t n = fread(buf.data(), 1, buf.size(), p)) out.append(buf.data(), n);
    // pclose returns the wait status, so it is 0 only when the command exits with 0.
    return {pclose(p), out};
}

// Writes the bytes as binary and returns the path. For example, "series.csv" in
// TextReadByPythonCsv becomes TempDir plus "TextReadByPythonCsv-series.csv".
std::string Save(const std::string& name, const std::string& bytes) {
    // Tests run in parallel processes: each writes under its own name.
    const auto* test = testing::UnitTest::GetInstance()->current_test_info();
    const std::string path = testing::TempDir() + test->name() + "-" + name;
    // The temporary stream is closed at the end of this statement, so the file is complete before
    // any reader opens it.
    std::ofstream(path, std::ios::binary) << bytes;
    return path;
}

// The script is saved per test as "reader.py" and run on the file. A nonzero exit fails the test,
// and the combined output is returned for exact comparison.
std::string Python(const std::string& script, const std::string& file) {
    const std::string path = Save("reader.py", script);
    auto [status, out] = Shell("/usr/bin/python3 " + path + " " + file);
    EXPECT_EQ(status, 0) << out;
    return out;
}

// Two series of 3 and 5 points; labels that hold the delimiter, quotes and
// mark-up.
struct Fixture {
    TAxisPanel chart;
    // Its three labels hold a comma, quotes and mark-up, so each writer must quote or escape them.
    TLineSeries* a;
    TLineSeries* b;
    Fixture() {
        a = chart.CreateSeries<TLineSeries>();
        a->SetTitle("Sales <2024> & \"more\"");
        a->AddPoint(0, 1.5, std::string("a,b"));
        a->AddPoint(1, -2, std::string("say \"hi\""));
        a->AddPoint(2, 3, std::string("<b>&amp;</b>"));
        b = chart.CreateSeries<TLineSeries>();
        b->SetTitle("Costs");
        // There are five values and no labels, so rows 3 and 4 have no point of a, and every text
        // cell of b is empty.
        for (int i = 0; i < 5; ++i) b->AddValue(i * 10);
    }
};

// Python's csv reader must see four fields in every row. The comma and quote labels come back
// whole, which holds only if the writer quoted them correctly.
TEST(SeriesData, TextReadByPythonCsv) {
    Fixture f;
    TSeriesDataText text(&f.chart, nullptr);
    text.Delimiter = ",";
    text.IncludeHeader = true;
    text.IncludeIndex = true;
    const std::string path = Save("series.csv", text.BuildText());
    const std::string out = Python("import csv,sys\n"
                                   "rows=[r for r in csv.reader(open(sys.argv[1],newline='')) if r]\n"
                                   "for r in rows: print(len(r), '|'.join(r))\n",
                                   path);
    // In rows 3 and 4, a's text and value cells are empty, but the delimiters stay, which keeps
    // four fields.
    EXPECT_EQ(out, "4 Index|Text|Sales <2024> & \"more\"|Costs\n"
                   "4 0|a,b|1.5|0\n"
                   "4 1|say \"hi\"|-2|10\n"
                   "4 2|<b>&amp;</b>|3|20\n"
                   "4 3|||30\n"
                   "4 4|||40\n");
}

TEST(SeriesData, XmlAndHtmlAreWellFormed) {
    Fixture f;
    TSeriesDataXML xml(&f.chart, nullptr);
    xml.IncludeIndex = true;
    const std::string doc = xml.BuildText();
    // rfind with position 0 checks a prefix: the prolog, ending in CRLF, must open the document.
    EXPECT_EQ(doc.rfind("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\r\n", 0), 0u);
    const std::string xmlPath = Save("series.xml", doc);
    auto [status, out] = Shell("xmllint --noout " + xmlPath);
    EXPECT_EQ(status, 0) << out;
    EXPECT_EQ(Python("import sys, xml.etree.ElementTree as E\n"
                     "r=E.parse(sys.argv[1]).getroot()\n"
                     "for s in r: print(s.get('title'), [p.get('text') for p in s.iter('point')])\n",
                     xmlPath),
              "Sales <2024> & \"more\" ['a,b', 'say \"hi\"', '<b>&amp;</b>']\n"
              "Costs ['', '', '', '', '']\n");

    // No index is asked for, so each row is the text and value of a, then the text and value of b:
    // four cells.
    TSeriesDataHTML html(&f.chart, nullptr);
    html.IncludeHeader = true;
    const std::string htmlPath = Save("series.html", html.BuildText());
    auto [hstatus, hout] = Shell("xmllint --html --noout " + htmlPath);
    EXPECT_EQ(hstatus, 0) << hout;
    // Any warning xmllint printed would show here even when the exit status is 0.
    EXPECT_EQ(hout, "");
    EXPECT_EQ(Python("import sys\nfrom html.parser import HTMLParser\n"
                     "class P(HTMLParser):\n"
                     "  rows=[]; cell=False\n"
                     "  def handle_starttag(s,t,a):\n"
                     "    if t=='tr': s.rows.append([])\n"
                     "    if t=='td': s.rows[-1].append(''); s.cell=True\n"
                     "  def handle_endtag(s,t):\n"
                     "    if t=='td': s.cell=False\n"
                     "  def handle_data(s,d):\n"
                     "    if s.cell: s.rows[-1][-1]+=d\n"
                     "p=P(convert_charrefs=True); p.feed(open(sys.argv[1]).read())\n"
                     "for r in p.rows: print(len(r), '|'.join(r))\n",
                     htmlPath),
              "4 Text|Sales <2024> & \"more\"|Text|Costs\n"
              "4 a,b|1.5||0\n"
              "4 say \"hi\"|-2||10\n"
              "4 <b>&amp;</b>|3||20\n"
              "4 |||30\n"
              "4 |||40\n");
}

// The null point gives a its fourth row. xlrd shows type 1 for text, 2 for numbers and 0 for
// empty, so that row has an empty value cell while its text cell is an empty string.
TEST(SeriesData, SpreadsheetReadByXlrdAndLibreOffice) {
    Fixture f;
    f.a->AddNullPoint(3, 0);
    TSeriesDataXLS xls(&f.chart, nullptr);
    xls.IncludeHeader = true;
    xls.IncludeIndex = true;
    // Non-ASCII labels, a 300-character one cut to 255, and one whose cut
    // falls inside a character outside the basic plane (two UTF-16 units):
    // it keeps 255 whole characters.
    f.a->Labels().SetLabelText(0, "Zürich – 東京");
    // A 300-character label; the reader must see 255 characters, all 'x'.
    f.a->Labels().SetLabelText(1, std::string(300, 'x'));
    std::string clef;
    // This label is 300 clefs of four UTF-8 bytes each. Being cut to 255 whole characters, the
    // reader sees 255 characters that are all the same.
    for (int i = 0; i < 300; ++i) clef += "\xF0\x9D\x84\x9E";  // U+1D11E
    f.a->Labels().SetLabelText(2, clef);
    const std::string path = Save("series.xls", xls.BuildText());
    EXPECT_EQ(Python("import os, sys, xlrd\n"
                     "s=xlrd.open_workbook(sys.argv[1], logfile=open(os.devnull, 'w')).sheet_by_index(0)\n"
                     "print(s.nrows, s.ncols)\n"
                     "for r in range(s.nrows): print([(c.ctype, c.value if c.ctype!=1 or len(c.value)<20 else "
                     "(len(c.value), len(set(c.value)))) for c in s.row(r)])\n",
                     path),
              "6 5\n"
              "[(1, 'Index'), (1, 'Text'), (1, 'Y'), (1, 'Text'), (1, 'Y')]\n"
              "[(2, 0.0), (1, 'Zürich – 東京'), (2, 1.5), (1, ''), (2, 0.0)]\n"
              "[(2, 1.0), (1, (255, 1)), (2, -2.0), (1, ''), (2, 10.0)]\n"
              "[(2, 2.0), (1, (255, 1)), (2, 3.0), (1, ''), (2, 20.0)]\n"
              "[(2, 3.0), (1, ''), (0, ''), (1, ''), (2, 30.0)]\n"
              "[(2, 4.0), (1, ''), (0, ''), (1, ''), (2, 40.0)]\n");
    // The compound file as its own reader sees it: one stream "Workbook".
    EXPECT_EQ(Python("import sys, olefile\n"
                     "o=olefile.OleFileIO(sys.argv[1]); print(o.listdir(), o.get_size('Workbook') >= 4096)\n",
                     path),
              "[['Workbook']] True\n");
    // The spreadsheet program reads the same cells (as UTF-8 CSV).
    const std::string dir = testing::TempDir() + "series-xls-lo";
    // Old output is removed first, so a CSV left by an earlier run cannot pass.
    std::filesystem::remove_all(dir);
    auto [status, log] = Shell("/usr/bin/soffice -env:UserInstallation=" + cbtest::officeProfile(dir + "/profile") +
                               " --headless --convert-to 'csv:Text - txt - csv (StarCalc):44,34,76' "
                               "--outdir " +
                               dir + " " + path);
    ASSERT_EQ(status, 0) << log;
    // LibreOffice names the CSV after the input's stem, which Save built from the test's name.
    const std::string csvPath =
        dir + "/" + testing::UnitTest::GetInstance()->current_test_info()->name() + "-series.csv";
    std::ifstream in(csvPath, std::ios::binary);
    const std::string csv((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    ASSERT_FALSE(csv.empty()) << log;
    EXPECT_EQ(csv.substr(0, csv.find('\n')), "Index,Text,Y,Text,Y");
    EXPECT_NE(csv.find("0,Zürich – 東京,1.5,,0\n"), std::string::npos) << csv;
    EXPECT_NE(csv.find("1," + std::string(255, 'x') + ",-2,,10\n"), std::string::npos);
    // 255 clefs of four bytes make 1020 bytes, so the cell must end on a whole character.
    EXPECT_NE(csv.find(clef.substr(0, 255 * 4) + ",3,,20\n"), std::string::npos);

    // Blank cells read as empty (0). Row numbers are 16 bits: more points are refused, never wrapped.
    auto* big = f.chart.CreateSeries<TLineSeries>();
    // With the header, 65535 values make 65536 rows, which is refused. Without it they make 65535
    // rows, which is accepted, so 65535 rows is the most the writer takes.
    for (int i = 0; i < 65535; ++i) big->AddValue(i);
    // The second argument limits the export to that one series, so only big's rows count.
    TSeriesDataXLS tooBig(&f.chart, big);
    tooBig.IncludeHeader = true;
    EXPECT_THROW(tooBig.BuildText(), ChartException);
    tooBig.IncludeHeader = false;
    EXPECT_NO_THROW(tooBig.BuildText());
}

}  // namespace
