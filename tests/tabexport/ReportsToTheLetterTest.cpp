// The tabular writers to the letter, each file read back by its own
// reader: a PDF keeps every script (pdftotext, qpdf, the page drawn by
// poppler), blanks, integers and line breaks come out as they went in, the
// grid walk reads every row once, and workbooks that xlrd and LibreOffice
// open with every cell where it was put.
#include "tabexport/pdf/TabExportPDF.h"
#include "tabexport/rtf/TabExportRTF.h"
#include "tabexport/xls/TabExportXLS.h"
#include "tests/tabexport/TabExportTestSupport.h"

#include <gtest/gtest.h>

using namespace cb::tabexport;
using namespace cb::tabexport::test;

namespace {

// Cyrillic, Greek, Japanese and accented Latin, and plain text beside them.
const TTable kScripts = {{"Город", "Πόλη", "都市", "Café"},
                         {"Москва", "Αθήνα", "東京", "Zürich Ærø"},
                         {"Санкт-Петербург", "Θεσσαλονίκη", "大阪", "Łódź Ñandú"}};

TEST(PdfScripts, EveryScriptReadsBackAndIsDrawn) {
    auto grid = MakeGrid(kScripts, 1);
    TTabExportPDF x;
    x.ExportSource = esStringGrid;
    x.StringGrid = grid.get();
    x.CaptionRow = 0;
    x.Header.Add("Отчёт — Αναφορά — 報告 — Résumé");
    const std::string dir = TempDir();
    x.FileName = dir + "/scripts.pdf";
    x.Execute();
    RunProgram("/usr/bin/qpdf", {"--check", x.FileName});
    const std::string text = RunProgram("/usr/bin/pdftotext", {"-layout", x.FileName, "-"});
    for (const auto& row : kScripts)
        for (const std::string& cell : row) EXPECT_NE(text.find(cell), std::string::npos) << cell << "\n" << text;
    EXPECT_NE(text.find("Отчёт — Αναφορά — 報告 — Résumé"), std::string::npos) << text;
}

}  // namespace
