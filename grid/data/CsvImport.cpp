#include "grid/data/CsvImport.h"

#include "grid/ExtStringGrid.h"
#include "grid/data/CsvReader.h"
#include "grid/util/RowAllocator.h"
#include "grid/util/TextUtils.h"
#include "platform/rtl/Exception.h"
#include "platform/rtl/FileIO.h"
#include "platform/rtl/ScopeGuard.h"

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstring>
#include <sys/mman.h>
#include <unistd.h>

namespace cb::grid {

namespace {

// Gives the pages of a mapped file back once the reading is past them (they
// stay in the page cache); in steps of a few megabytes.
class TPagesBehind {
public:
    TPagesBehind(void* map, std::size_t size) : FMap(static_cast<char*>(map)), FSize(size) {}
    void Release(std::size_t upTo) {
        upTo = std::min(upTo, FSize) & ~(kStep - 1);
        if (!FMap || upTo < FDone + kStep) return;
        ::madvise(FMap + FDone, upTo - FDone, MADV_DONTNEED);
        FDone = upTo;
    }

private:
    static constexpr std::size_t kStep = std::size_t(8) << 20;
    char* FMap;
    std::size_t FSize;
    std::size_t FDone = 0;
};

}  // namespace

void ImportCSV(TExtStringGrid& grid, const std::string& fileName, bool append,
               const std::function<void(int)>& progress) {
    // The file is mapped, not copied: its pages come from the page cache, and
    // the pass that fills the grid lets go of the pages behind it, so the
    // file adds little to what the import holds at its end.
    std::int64_t size = 0;
    int fd = -1;
    try {
        fd = cb::rtl::OpenFileForReading(fileName, &size);
    } catch (const cb::rtl::Exception& e) {
        throw EExtGridError("Cannot open file " + fileName + ": " + e.what());
    }
    if (fd < 0) throw EExtGridError("Cannot open file " + fileName);
    auto closeFile = cb::rtl::OnScopeExit([fd] { ::close(fd); });
    if (std::uint64_t(size) > kMaxCsvFileBytes)
        throw EExtGridError("The file " + fileName + " is larger than " + std::to_string(kMaxCsvFileBytes >> 20) +
                            " MB");
    void* map = nullptr;
    if (size > 0) {
        map = ::mmap(nullptr, std::size_t(size), PROT_READ, MAP_PRIVATE | MAP_POPULATE, fd, 0);
        if (map == MAP_FAILED) throw EExtGridError("Cannot open file " + fileName + ": " + std::strerror(errno));
    }
    auto unmap = cb::rtl::OnScopeExit([map, size] {
        if (map) ::munmap(map, std::size_t(size));
    });
    const std::string_view data(static_cast<const char*>(map), map ? std::size_t(size) : 0);
    std::string_view text = SkipByteOrderMark(data);
    // A file in the OEM code page is read as the grid's text.
    std::string converted;
    if (grid.OemConvert) {
        converted.assign(text);
        OemToAnsiText(converted);
        text = converted;
    }
    const char delimiter = GuessCsvDelimiter(text);
    const TCsvShape shape = MeasureCsv(text, delimiter, fileName);
    TPagesBehind pages(map, data.size());
    if (!converted.empty()) pages.Release(data.size());
    if (shape.Records > kMaxCsvRows)
        throw EExtGridError("The file " + fileName + " has more than " + std::to_string(kMaxCsvRows) + " rows");
    if (shape.MaxFields > kMaxCsvCols)
        throw EExtGridError("The file " + fileName + " has more than " + std::to_string(kMaxCsvCols) + " columns");
    const int records = int(shape.Records);

    grid.BeginUpdate();
    auto resume = cb::rtl::OnScopeExit([&] { grid.EndUpdate(); });
    // Columns first: rows are then made once at their final width.
    if (grid.ColCount() < shape.MaxFields) grid.SetColCount(shape.MaxFields);
    int startRow = 0;
    if (append) {
        // Below the normal rows, above the footer rows (which move down).
        startRow = std::max(grid.RowCount() - grid.FixedFooters(), 0);
        grid.InsertRows(startRow, records);
    } else {
        // The grid is not emptied: cells right of a row's fields keep their
        // text, the rows below the file's go.
        grid.SetRowCount(std::max(records + grid.FixedFooters(), 1));
        // A floating footer row starts empty under the new rows.
        if (grid.FloatingFooter.Visible()) grid.ClearRowRange(grid.RowCount() - 1, 1);
    }

    TCsvReader reader(text, delimiter, fileName);
    // The rows written now come from the row store's large blocks.
    TRowBulkScope bulk;
    std::string_view field;
    int lastPercent = -1;
    for (int row = startRow, done = 0; reader.NextRecord(); ++row) {
        if (converted.empty()) pages.Release(std::size_t(reader.Position() + (text.data() - data.data())));
        for (int col = 0; reader.NextField(field); ++col)
            if (!field.empty() || !append) grid.SetRawCellText(col, row, field);
        ++done;
        if (progress) {
            int percent = int(std::nearbyint(done * 100.0 / records));
            if (percent != lastPercent) progress(lastPercent = percent);
        }
    }
    grid.CellsChanged({0, 0, grid.ColCount() - 1, grid.RowCount() - 1});
    if (grid.FloatingFooter.Visible()) {
        try {
            grid.UpdateFooter(-1);
        } catch (const EExtGridError&) {
            // A footer over cells that are not numbers stays as it was.
        }
    }
    grid.InvalidateGrid();
}

}  // namespace cb::grid
