#pragma once
// The one way a print job reaches a file: a printer whose output is a file
// writes a temporary file beside it, renamed over it only once the job has
// ended and the file is whole.
#include <functional>

class QPrinter;

namespace cb::gfx {

// Runs print, which paints one job on printer. When the printer writes a
// file (its output file name is set), the job goes into a temporary file
// beside it (cb::rtl::TAtomicReplace) that replaces the file only once
// print has returned and the file ends whole (a PDF's cross-reference table
// and end mark): a print that fails, or that a full disk cut short (which
// the printer does not report), leaves the old file as it was and throws
// (cb::rtl::EWriteError naming the file when the file is not whole). The
// printer's output file name is the same afterwards.
void PrintThroughTemporaryFile(QPrinter& printer, const std::function<void()>& print);

}  // namespace cb::gfx
