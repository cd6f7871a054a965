#pragma once
// Helpers of the tabular export tests: grids filled from tables, a private
// folder, and the independent readers run as programs.
#include "grid/BaseGrid.h"
#include "tabexport/core/CustomSource.h"

#include <QJsonDocument>
#include <QJsonObject>

#include <memory>
#include <string>
#include <vector>

namespace cb::tabexport::test {

using TTable = std::vector<std::vector<std::string>>;

// A grid of the table's size (no fixed rows unless asked) holding it.
std::unique_ptr<cb::grid::TBaseGrid> MakeGrid(const TTable& cells, int fixedRows = 0);

// A custom source of fixed rows, one column per type.
struct TRows {
    TqeCustomSource Source;
    std::vector<std::vector<std::string>> Rows;
    TRows(std::vector<TTabExportColType> types, std::vector<std::vector<std::string>> data) : Rows(std::move(data)) {
        for (auto t : types) Source.Columns().Add().ColumnType = t;
        Source.OnGetNextRecord = [this](TqeCustomSource&, int rec, bool& eof) { eof = rec >= int(Rows.size()); };
        Source.OnGetColumnValue = [this](TqeCustomSource&, int rec, TqeCustomColumn& c, std::string& v) {
            int col = Source.Columns().IndexOfName(c.ColumnName());
            v = Rows[size_t(rec - 1)][size_t(col)];
        };
    }
};

// A new folder for one test, removed at exit of the test program (kept
// when CB_KEEP_TEST_FILES is set).
std::string TempDir();

// Runs a program; returns its standard output, fails the test on a
// non-zero exit.
std::string RunProgram(const std::string& program, const std::vector<std::string>& args, int timeoutMs = 120000);

// What xlrd and olefile read from a workbook (tests/tabexport/xls_dump.py).
QJsonObject DumpXls(const std::string& fileName, int rowLimit = 200);

// The bytes of a workbook's "Workbook" stream, as olefile takes them out of the file.
std::string WorkbookStream(const std::string& fileName);

std::string ReadFile(const std::string& fileName);
void WriteFile(const std::string& fileName, const std::string& data);

}  // namespace cb::tabexport::test
