#include "platform/gfx/PrintJob.h"

#include "platform/rtl/AtomicFile.h"
#include "platform/rtl/ScopeGuard.h"
#include "platform/rtl/Streams.h"

#include <QPrinter>

#include <algorithm>
#include <cstdlib>
#include <fstream>
#include <string>

namespace cb::gfx {

namespace {

// Whether a PDF file ends whole: "%%EOF" after its last "startxref", whose
// offset is where its cross-reference table ("xref") begins. A write that
// failed on the way (a full disk) cuts the tail or moves the table, and the
// printer does not report it.
bool IsWholePdf(const std::string& fileName) {
    std::ifstream in(fileName, std::ios::binary | std::ios::ate);
    const std::streamoff size = in ? std::streamoff(in.tellg()) : -1;
    if (size < 32) return false;
    const std::streamoff from = std::max<std::streamoff>(0, size - 1024);
    std::string tail(std::size_t(size - from), '\0');
    in.seekg(from);
    if (!in.read(tail.data(), std::streamsize(tail.size()))) return false;
    const std::size_t at = tail.rfind("startxref");
    if (at == std::string::npos || tail.find("%%EOF", at) == std::string::npos) return false;
    char* end = nullptr;
    const long long xref = std::strtoll(tail.c_str() + at + 9, &end, 10);
    if (end == tail.c_str() + at + 9 || xref < 0 || xref + 4 > size) return false;
    char word[4] = {};
    in.seekg(xref);
    return in.read(word, 4) && std::string(word, 4) == "xref";
}

}  // namespace

void PrintThroughTemporaryFile(QPrinter& printer, const std::function<void()>& print) {
    const QString output = printer.outputFileName();
    if (output.isEmpty()) return print();
    cb::rtl::TAtomicReplace file(output.toStdString());
    printer.setOutputFileName(QString::fromStdString(file.TempName()));
    const auto restore = cb::rtl::OnScopeExit([&] { printer.setOutputFileName(output); });
    print();
    if (!IsWholePdf(file.TempName()))
        throw cb::rtl::EWriteError("Cannot print to the file " + file.FileName() +
                                   ": it could not be written whole (is the disk full?); the file was left as it was");
    file.Commit();
}

}  // namespace cb::gfx
