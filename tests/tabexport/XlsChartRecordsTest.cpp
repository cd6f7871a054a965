// Embedded charts record by record: the chart type of each style, the 3-D
// block, legend and title, the cell references of the series, and where
// the chart is anchored on its sheet.
#include "TabExportTestSupport.h"

#include "tabexport/xls/BiffStream.h"
#include "tabexport/xls/TabExportXLS.h"
#include "tabexport/xls/XlsChart.h"
#include "tabexport/xls/XlsDrawing.h"

#include <QJsonArray>

#include <gtest/gtest.h>

#include <map>

using namespace cb::tabexport;
using namespace cb::tabexport::test;

namespace {

struct TRecord {
    std::uint16_t Id;
    std::string Body;
};

std::uint16_t U16(const std::string& s, std::size_t at) {
    return std::uint16_t(std::uint8_t(s.at(at)) | (std::uint8_t(s.at(at + 1)) << 8));
}

std::vector<TRecord> Records(const std::string& data) {
    std::vector<TRecord> out;
    for (std::size_t pos = 0; pos + 4 <= data.size();) {
        const std::size_t len = U16(data, pos + 2);
        out.push_back({U16(data, pos), data.substr(pos + 4, len)});
        pos += 4 + len;
    }
    return out;
}

std::vector<TRecord> Substream(const TxlsChart& chart, TxlsDataRange values = {}, TxlsDataRange labels = {}) {
    TxlsChartShape shape;
    shape.Chart = &chart;
    shape.SheetIndex = 2;
    shape.Values.assign(chart.Series.size(), values);
    shape.Categories.assign(chart.Series.size(), labels);
    TBiffMemory out;
    WriteChartSubstream(out, shape);
    return Records(out.Data());
}

// The ids from the chart format record (0x1014) to the end.
std::vector<std::uint16_t> FormatBlock(const std::vector<TRecord>& recs) {
    std::vector<std::uint16_t> ids;
    bool in = false;
    for (const TRecord& r : recs) {
        in = in || r.Id == 0x1014;
        if (in) ids.push_back(r.Id);
    }
    return ids;
}

}  // namespace

TEST(XlsChartRecords, EachStyleWritesItsChartType) {
    struct TCase {
        TxlsChartStyle Style;
        std::uint16_t Type;
        std::vector<std::uint16_t> Body;  // the type record's fields
        bool ThreeD;
    } cases[] = {
        {xcsColumn, 0x1017, {0, 150, 0}, false}, {xcsColumn3d, 0x1017, {0, 150, 0}, true},
        {xcsBar, 0x1017, {0, 150, 1}, false},    {xcsBar3d, 0x1017, {0, 150, 1}, true},
        {xcsLine, 0x1018, {0}, false},           {xcsLineMark, 0x1018, {0}, false},
        {xcsLine3d, 0x1018, {0}, true},          {xcsPie, 0x1019, {0, 0, 1}, false},
        {xcsPie3d, 0x1019, {0, 0, 1}, true},     {xcsArea, 0x101A, {0}, false},
        {xcsArea3d, 0x101A, {0}, true},          {xcsSurface, 0x103F, {0}, false},
        {xcsSurface3d, 0x103F, {0}, true},       {xcsRadar, 0x103E, {0}, false},
        {xcsRadarArea, 0x1040, {0}, false},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(int(c.Style));
        TxlsChart chart;
        chart.Style = c.Style;
        chart.ShowLegend = false;
        const auto recs = Substream(chart);
        EXPECT_EQ(recs.front().Id, 0x0809);
        EXPECT_EQ(U16(recs.front().Body, 2), 0x0020) << "a chart substream";
        EXPECT_EQ(recs.back().Id, 0x000A);
        const auto block = FormatBlock(recs);
        // CHARTFORMAT, BEGIN, the type, (CHART3D), then the ends: no title, no legend.
        std::vector<std::uint16_t> expected{0x1014, 0x1033, c.Type};
        if (c.ThreeD) expected.push_back(0x103A);
        for (std::uint16_t id : {0x1034, 0x1034, 0x1034, 0x0200, 0x1065, 0x1065, 0x1065, 0x000A})
            expected.push_back(id);
        EXPECT_EQ(block, expected);
        for (const TRecord& r : recs) {
            if (r.Id == 0x1014) {
                EXPECT_EQ(U16(r.Body, 16), c.Style == xcsPie || c.Style == xcsPie3d ? 1 : 0);
            }
            if (r.Id == c.Type) {
                ASSERT_EQ(r.Body.size(), 2 * c.Body.size());
                for (std::size_t k = 0; k < c.Body.size(); ++k) EXPECT_EQ(U16(r.Body, 2 * k), c.Body[k]);
            }
            if (r.Id == 0x103A) {
                for (auto [at, v] : {std::pair{0, 20}, {2, 15}, {4, 30}, {6, 100}, {8, 100}, {10, 150}, {12, 0x15}})
                    EXPECT_EQ(U16(r.Body, at), v);
            }
        }
    }
}

TEST(XlsChartRecords, LegendTitleSeriesAndReferences) {
    TxlsChart chart;
    chart.Title = "Umsatz";
    chart.LegendPlacement = clpTop;
    chart.AutoColor = false;
    TxlsChartSeries a;
    a.Title = "Nord";
    a.Color = clrRed;
    chart.Series = {a, TxlsChartSeries()};
    const auto recs = Substream(chart, {2, 2, 3, 7}, {});
    // Per series: SERIES, the title only where there is one, and four references.
    std::vector<std::vector<int>> refs;
    int seriesText = 0, legends = 0, links = 0;
    std::vector<int> areaColours;
    for (const TRecord& r : recs) {
        if (r.Id == 0x1051) {
            std::vector<int> ref{std::uint8_t(r.Body[0]), std::uint8_t(r.Body[1]), U16(r.Body, 6)};
            if (U16(r.Body, 6) == 11)
                for (std::size_t at = 9; at < 19; at += 2) ref.push_back(U16(r.Body, at));
            refs.push_back(ref);
        }
        if (r.Id == 0x100D) ++seriesText;
        if (r.Id == 0x1015) {
            ++legends;
            EXPECT_EQ(std::uint8_t(r.Body[16]), 2) << "the legend's place";
        }
        if (r.Id == 0x1027) ++links;
        if (r.Id == 0x100A && U16(r.Body, 8) == 1 && U16(r.Body, 12) != 78 && U16(r.Body, 12) != 22)
            areaColours.push_back(U16(r.Body, 12));
    }
    // Values on the sheet's EXTERNSHEET entry 2, rows 3-7 and column 2 (0-based
    // 2, 6, 1); no labels: every bound 0xFFFF.
    const std::vector<int> values{1, 2, 11, 2, 2, 6, 1, 1}, none{2, 2, 11, 2, 0xFFFF, 0xFFFF, 0xFFFF, 0xFFFF};
    // The text blocks' references (default texts, legend, title) have no range.
    std::vector<std::vector<int>> seriesRefs;
    for (const auto& r : refs)
        if (r[2] == 11 || r[0] == 1 || r[0] == 2) seriesRefs.push_back(r);
    EXPECT_EQ(seriesRefs, (std::vector<std::vector<int>>{values, none, values, none}));
    EXPECT_EQ(seriesText, 2) << "one series title and the chart's";
    EXPECT_EQ(legends, 1);
    EXPECT_EQ(links, 1) << "the title links to the chart";
    EXPECT_EQ(areaColours, (std::vector<int>{10, 49})) << "red, and the default aqua";
}

TEST(XlsChartRecords, ChartOnItsSheet) {
    // Twenty data rows under captions: the cells end in row 20.
    std::vector<std::vector<std::string>> data;
    for (int i = 0; i < 20; ++i) data.push_back({"r" + std::to_string(i), std::to_string(i)});
    TRows rows({ectString, ectFloat}, data);
    const std::string dir = TempDir() + "/";
    auto write = [&](const std::string& name, std::function<void(TTabExportXLS&)> set) {
        TTabExportXLS x;
        x.ExportSource = esCustom;
        x.CustomSource = &rows.Source;
        x.FileName = dir + name;
        set(x);
        x.Execute();
        return DumpXls(x.FileName, 2);
    };
    const QJsonObject plain = write("plain.xls", [](TTabExportXLS&) {});
    for (int id : {0x01AE, 0x0017, 0x00EB}) EXPECT_FALSE(plain["record_ids"].toArray().contains(id)) << std::hex << id;
    EXPECT_TRUE(plain["record_ids"].toArray().contains(0x00FC)) << "the string table is always there";

    const QJsonObject charted = write("chart.xls", [](TTabExportXLS& x) {
        TxlsChart c;
        TxlsChartSeries s;
        s.DataColumn = "no such column";
        c.Series.push_back(s);
        x.Charts.push_back(c);
        c.Position.PositionType = cptCustom;
        c.Position.CustomPosition = {3, 6, 2, 9};
        x.Charts.push_back(c);
    });
    for (int id : {0x01AE, 0x0017, 0x00EB, 0x00EC})
        EXPECT_TRUE(charted["record_ids"].toArray().contains(id)) << std::hex << id;
    const QJsonArray anchors = charted["anchors"].toArray();
    ASSERT_EQ(anchors.size(), 2);
    // Below the cells: from row 21, column 0 to row 31, column 5; and as placed.
    EXPECT_EQ(anchors[0].toArray(), QJsonArray({0, 0, 0, 21, 0, 5, 0, 31, 0}));
    EXPECT_EQ(anchors[1].toArray(), QJsonArray({0, 2, 0, 1, 0, 5, 0, 8, 0}));
    EXPECT_EQ(charted["sheets"].toArray()[0].toObject()["nrows"].toInt(), 21);
}

// A chart names its sheet through the workbook's list of sheets, which
// continues past the 1,370 entries of one record.
TEST(XlsChartRecords, ChartOnTheLastOfManySheets) {
    auto grid = MakeGrid({{"a", "1"}}, 0);
    const std::string dir = TempDir() + "/";
    TTabExportXLS x;
    x.FileName = dir + "many.xls";
    constexpr int kSheets = 1400;
    for (int i = 0; i < kSheets; ++i) {
        TxlsSheet& s = x.Sheets().Add();
        s.ExportSource = esStringGrid;
        s.StringGrid = grid.get();
        s.AllowCaptions = false;
    }
    TxlsChart c;
    TxlsChartSeries series;
    series.DataColumn = "1";
    c.Series.push_back(series);
    x.Sheets().Items(kSheets - 1).Charts.push_back(c);
    x.Execute();
    const QJsonObject d = DumpXls(x.FileName, 1);
    EXPECT_EQ(d["sheets"].toArray().size(), kSheets);
    EXPECT_EQ(d["sheets"].toArray()[kSheets - 1].toObject()["name"].toString(), "Sheet 1400");
    EXPECT_TRUE(d["records_end"].toBool());
    EXPECT_LE(d["max_record"].toInt(), 8224);
    const std::string refs = RunProgram("/usr/bin/python3", {"-c",
                                                             "import xlrd,sys\n"
                                                             "b=xlrd.open_workbook(sys.argv[1],on_demand=True)\n"
                                                             "print(len(b._externsheet_info),b._externsheet_info[-1])",
                                                             x.FileName});
    EXPECT_EQ(refs, "1400 (0, 1399, 1399)\n");
}

// A chart's series refer to the data rows of their columns; a sheet without
// data rows (here every row is dropped) gives its columns no range (every
// bound 0xFFFF), so the chart does not draw the row below the captions (the
// footer) as its values.
TEST(XlsChartRecords, AColumnWithoutDataRowsHasNoRange) {
    const std::string dir = TempDir() + "/";
    struct TCase {
        bool Drop;
        std::vector<int> Values, Labels;  // first row, last row, first column, last column (0-based)
    } cases[] = {
        {false, {1, 2, 1, 1}, {1, 2, 0, 0}},
        {true, {0xFFFF, 0xFFFF, 0xFFFF, 0xFFFF}, {0xFFFF, 0xFFFF, 0xFFFF, 0xFFFF}},
    };
    int n = 0;
    for (const TCase& c : cases) {
        TRows rows({ectString, ectFloat}, {{"north", "1"}, {"south", "2"}});
        TTabExportXLS x;
        x.ExportSource = esCustom;
        x.CustomSource = &rows.Source;
        x.Footer.Add("Total 3");
        if (c.Drop) x.OnBeforeExportRow = [](TTabExport&, TTabExportRow&, bool& accept) { accept = false; };
        x.FileName = dir + "rows" + std::to_string(n++) + ".xls";
        TxlsChart chart;
        chart.CategoryLabelsColumn = "column0";
        TxlsChartSeries series;
        series.DataColumn = "Column1";
        chart.Series.push_back(series);
        x.Charts.push_back(chart);
        x.Execute();
        std::map<int, std::vector<int>> refs;  // by reference id: its bounds
        for (const TRecord& r : Records(WorkbookStream(x.FileName)))
            if (r.Id == 0x1051 && U16(r.Body, 6) == 11)
                for (std::size_t at = 11; at < 19; at += 2) refs[std::uint8_t(r.Body[0])].push_back(U16(r.Body, at));
        EXPECT_EQ(refs[1], c.Values) << (c.Drop ? "rows dropped" : "rows written");
        EXPECT_EQ(refs[2], c.Labels) << (c.Drop ? "rows dropped" : "rows written");
    }
}

// A chart's and a series' title count their length in UTF-16 units, in one
// byte: a title of letters above the basic plane (two units each) is cut to
// 255 units between whole letters, and its length says what follows.
TEST(XlsChartRecords, TitlesOfLettersAboveTheBasicPlaneKeepTheirLengths) {
    std::string clefs;
    for (int i = 0; i < 200; ++i) clefs += "\xF0\x9D\x84\x9E";  // U+1D11E
    TRows rows({ectString, ectFloat}, {{"north", "1"}, {"south", "2"}});
    TTabExportXLS x;
    x.ExportSource = esCustom;
    x.CustomSource = &rows.Source;
    x.FileName = TempDir() + "/clefs.xls";
    TxlsChart chart;
    chart.Title = clefs;
    chart.CategoryLabelsColumn = "Column0";
    TxlsChartSeries series;
    series.DataColumn = "Column1";
    series.Title = clefs;
    chart.Series.push_back(series);
    x.Charts.push_back(chart);
    x.Execute();
    int titles = 0;
    for (const TRecord& r : Records(WorkbookStream(x.FileName)))
        if (r.Id == 0x100D) {
            ++titles;
            ASSERT_GE(r.Body.size(), 4u);
            const std::size_t units = std::uint8_t(r.Body[2]);
            EXPECT_EQ(units, 254u) << "127 whole letters";
            EXPECT_EQ(r.Body.size(), 4 + 2 * units);
        }
    EXPECT_EQ(titles, 2);
}
