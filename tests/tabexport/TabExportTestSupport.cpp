/*
 * Helpers build test inputs and inspect written files from outside the exporter. MakeGrid fills a
 * grid from a table of texts. TempDir hands out fresh folders, which a static object removes when
 * the test program exits. RunProgram launches external tools through QProcess and turns their
 * failures into gtest failures. DumpXls and WorkbookStream use RunProgram to run Python readers
 * over a workbook, and ReadFile and WriteFile move raw bytes.
 */
#include "TabExportTestSupport.h"

#include "platform/os/Files.h"

#include <QProcess>
#include <QStringList>

#include <cstdlib>
#include <fstream>
#include <gtest/gtest.h>
#include <sstream>

namespace cb::tabexport::test {

// The column count is the widest row's length and the row count is the table's length, each at
// least 1, so an empty table still gives a 1×1 grid. Cells past the end of a shorter row stay
// unset, and SetRawCellText takes the column before the row.
std::unique_ptr<cb::grid::TBaseGrid> MakeGrid(const TTable& cells, int fixedRows) {
    auto grid = std::make_unique<cb::grid::TBaseGrid>();
    int cols = 1;
    for (const auto& row : cells) cols = std::max(cols, int(row.size()));
    grid->SetColCount(cols);
    grid->SetRowCount(std::max<int>(int(cells.size()), 1));
    grid->SetFixedCols(0);
    grid->SetFixedRows(fixedRows);
    for (size_t r = 0; r < cells.size(); ++r)
        for (size_t c = 0; c < cells[r].size(); ++c) grid->SetRawCellText(int(c), int(r), cells[r][c]);
    return grid;
}

std::string TempDir() {
    static std::vector<std::string> dirs;
    // The cleanup object is constructed after dirs, so at exit it is destroyed first and can still
    // walk the list. Setting CB_KEEP_TEST_FILES leaves the folders in place.
    static struct TCleanup {
        ~TCleanup() {
            if (std::getenv("CB_KEEP_TEST_FILES")) return;
            for (const auto& d : dirs) cb::os::RemoveDirectoryTree(d);
        }
    } cleanup;
    // Each call creates and records a new folder, so no two tests share one.
    dirs.push_back(cb::os::CreateTempDirectory("cb-tabexport-test-"));
    return dirs.back();
}

std::string RunProgram(const std::string& program, const std::vector<std::string>& arguments, int timeoutMs) {
    QProcess p;
    QStringList args;
    for (const auto& a : arguments) args << QString::fromStdString(a);
    p.start(QString::fromStdString(program), args);
    // A program that cannot start fails the test and yields an empty string.
    if (!p.waitForStarted()) {
        ADD_FAILURE() << "cannot start " << program;
        return {};
    }
    // A timed-out wait is not reported on its own. Only the exit status and code decide failure,
    // and standard error is read only for the failure message.
    p.waitForFinished(timeoutMs);
    std::string out = p.readAllStandardOutput().toStdString();
    if (p.exitStatus() != QProcess::NormalExit || p.exitCode() != 0)
        ADD_FAILURE() << program << " failed: " << p.readAllStandardError().toStdString();
    return out;
}

QJsonObject DumpXls(const std::string& fileName, int rowLimit) {
    // CB_SOURCE_DIR is joined by literal concatenation, so the script is found in the source tree.
    // Output that is not a JSON object gives an empty object.
    std::string out = RunProgram("/usr/bin/python3",
                                 {CB_SOURCE_DIR "/tests/tabexport/xls_dump.py", fileName, std::to_string(rowLimit)});
    return QJsonDocument::fromJson(QByteArray::fromStdString(out)).object();
}

std::string WorkbookStream(const std::string& fileName) {
    const std::string stream = fileName + ".stream";
    // The Python snippet copies the OLE stream named Workbook into fileName plus ".stream", and
    // that copy is then read back as raw bytes.
    RunProgram("/usr/bin/python3", {"-c",
                                    "import olefile,sys\n"
                                    "open(sys.argv[2],'wb').write(olefile.OleFileIO(sys.argv[1]).openstream('Workbook')"
                                    ".read())",
                                    fileName, stream});
    return ReadFile(stream);
}

std::string ReadFile(const std::string& fileName) {
    // Binary mode keeps bytes unchanged, and a file that cannot be opened yields an empty string.
    std::ifstream f(fileName, std::ios::binary);
    std::stringstream s;
    s << f.rdbuf();
    return s.str();
}

void WriteFile(const std::string& fileName, const std::string& data) {
    std::ofstream f(fileName, std::ios::binary);
    f << data;
}

}  // namespace cb::tabexport::test
