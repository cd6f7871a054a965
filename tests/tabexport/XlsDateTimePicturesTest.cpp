// Date and time cells of a workbook carry their column's picture as the
// spreadsheet's number format: LibreOffice shows each as the export's own
// formatting shows it, whatever tokens of the picture stand for the minute,
// the milliseconds, the 12-hour marker or the locale's pictures.
#include "TabExportTestSupport.h"

#include "platform/rtl/DateTime.h"
#include "tabexport/xls/TabExportXLS.h"
#include "tests/common/TestSupport.h"

#include <QJsonArray>

#include <gtest/gtest.h>

#include <sstream>

using namespace cb::tabexport;
using namespace cb::tabexport::test;

namespace {

// The cells of the first sheet as LibreOffice shows them, row by row.
std::vector<std::vector<std::string>> Shown(const std::string& dir, const std::string& file) {
    RunProgram("/usr/bin/soffice",
               {"-env:UserInstallation=" + cbtest::officeProfile(dir + "lo-profile"), "--headless", "--convert-to",
                "csv:Text - txt - csv (StarCalc):9,34,76,1,,0,false,true,true", "--outdir", dir + "csv/", file});
    const std::string base = file.substr(file.rfind('/') + 1);
    std::istringstream in(ReadFile(dir + "csv/" + base.substr(0, base.size() - 4) + ".csv"));
    std::vector<std::vector<std::string>> rows;
    for (std::string line; std::getline(in, line);) {
        std::vector<std::string> cells(1);
        for (char c : line) {
            if (c == '\t')
                cells.emplace_back();
            else if (c != '"' && c != '\r')
                cells.back() += c;
        }
        rows.push_back(cells);
    }
    return rows;
}

}  // namespace

TEST(XlsDateTimePictures, CellsShowAsTheExportFormatsThem) {
    struct TCase {
        const char* Picture;  // the column's picture (empty: the exporter's default)
        const char* Value;    // a date-time column's text
        const char* Shown;    // as the spreadsheet shows it
        const char* Format;   // the number format xlrd reads (empty: not checked)
    } cases[] = {
        {"", "25/12/2024 14:30", "25/12/2024 14:30", "dd/mm/yyyy hh:mm"},
        {"yyyy-mm-dd hh:nn:ss", "25/12/2024 14:30:05", "2024-12-25 14:30:05", "yyyy-mm-dd hh:mm:ss"},
        {"d mmm yy, h:nn AM/PM", "25/12/2024 14:07", "25 Dec 24, 2:07 PM", ""},
        {"hh:nn:ss.zzz", "25/12/2024 14:30:05.250", "14:30:05.250", "hh:mm:ss.000"},
        {"dddddd", "25/12/2024 14:30", "Wednesday, 25 December 2024", ""},
        {"c", "25/12/2024 14:30:05", "25/12/2024 14:30:05", ""},
        {"ddddd t", "25/12/2024 14:30", "25/12/2024 14:30", ""},
        {"'Day' d 'of' mmmm, \"at\" hh:nn", "25/12/2024 09:05", "Day 25 of December, at 09:05", ""},
        {"'\xE7\xAC\xAC'd'\xE6\x97\xA5' hh:nn", "25/12/2024 14:30",
         "\xE7\xAC\xAC"
         "25\xE6\x97\xA5 14:30",
         ""},
        {"hh:mm", "25/12/2024 14:30", "14:30", "hh:mm"},
    };
    const int n = int(std::size(cases));
    std::vector<TTabExportColType> types(size_t(n), ectDateTime);
    std::vector<std::string> values;
    for (const TCase& c : cases) values.push_back(c.Value);
    TRows rows(types, {values});
    const std::string dir = TempDir();
    TTabExportXLS x;
    x.ExportSource = esCustom;
    x.CustomSource = &rows.Source;
    x.AllowCaptions = false;
    for (int i = 0; i < n; ++i)
        if (*cases[i].Picture) x.UserFormats.Add(rows.Source.Columns().Items(i).ColumnName() + "=" + cases[i].Picture);
    // An explicit date-time cell in its default picture (the locale's short
    // date and long time) below the data.
    TxlsCell& cell = x.Cells.emplace_back();
    cell.SetCellType(ctDateTime);
    cell.Col = 1;
    cell.Row = 3;
    cell.SetValue(cb::rtl::EncodeDate(2024, 12, 25) + cb::rtl::EncodeTime(14, 30, 5, 0));
    x.FileName = dir + "dates.xls";
    x.Execute();

    const QJsonObject sheet = DumpXls(x.FileName)["sheets"].toArray()[0].toObject();
    for (const auto& v : sheet["cells"].toArray()) {
        const QJsonObject o = v.toObject();
        if (o["r"].toInt() != 0 || !*cases[o["c"].toInt()].Format) continue;
        EXPECT_EQ(o["fmt"].toString().toStdString(), cases[o["c"].toInt()].Format) << cases[o["c"].toInt()].Picture;
        EXPECT_EQ(o["t"].toInt(), 3) << "a date cell";
    }
    const auto shown = Shown(dir, x.FileName);
    ASSERT_GE(shown.size(), 3u);
    ASSERT_EQ(shown[0].size(), size_t(n));
    for (int i = 0; i < n; ++i) EXPECT_EQ(shown[0][size_t(i)], cases[i].Shown) << "picture " << cases[i].Picture;
    EXPECT_EQ(shown[2][0], "25/12/2024 14:30:05");
}

// Columns widened to their texts are as wide as the dates they show, not
// as the texts they were read from: a long picture shows whole, never as
// "###".
TEST(XlsDateTimePictures, WidenedColumnsHoldTheDatesAsShown) {
    TRows rows({ectDateTime, ectDate}, {{"25/12/2024 14:30", "01/02/2025"}, {"26/12/2024 09:05", "02/02/2025"}});
    const std::string dir = TempDir();
    TTabExportXLS x;
    x.ExportSource = esCustom;
    x.CustomSource = &rows.Source;
    x.AllowCaptions = false;
    x.AutoCalcColWidth = true;
    x.UserFormats.Add(rows.Source.Columns().Items(0).ColumnName() + "=dddddd");
    x.UserFormats.Add(rows.Source.Columns().Items(1).ColumnName() + "=dddd d mmmm yyyy");
    x.FileName = dir + "wide.xls";
    x.Execute();
    RunProgram("/usr/bin/soffice", {"-env:UserInstallation=" + cbtest::officeProfile(dir + "lo-profile"), "--headless",
                                    "--convert-to", "pdf", "--outdir", dir + "pdf/", x.FileName});
    const std::string shown = RunProgram("/usr/bin/pdftotext", {"-layout", dir + "pdf/wide.pdf", "-"});
    for (const char* text : {"Wednesday, 25 December 2024", "Thursday, 26 December 2024", "Saturday 1 February 2025",
                             "Sunday 2 February 2025"})
        EXPECT_NE(shown.find(text), std::string::npos) << text << " in\n" << shown;
    EXPECT_EQ(shown.find("###"), std::string::npos) << shown;
}
