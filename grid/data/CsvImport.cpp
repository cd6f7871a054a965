#include "grid/data/CsvImport.h"

#include "grid/ExtStringGrid.h"
#include "grid/data/CsvReader.h"
#include "grid/util/RowAllocator.h"
#include "platform/rtl/Exception.h"
#include "platform/rtl/FileIO.h"
#include "platform/rtl/ScopeGuard.h"

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstring>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

namespace cb::grid {

namespace {

// The file's bytes in memory of the import's own (not a mapping of the
// file: a file that another program shortens while it is read would end
// the program at the first page past its new end), read to the file's end
// whatever size the file gives (a kernel file says 0 or a page). The pages
// are given back once the reading is past them, in steps of a few
// megabytes, so the copy adds little to what the import holds at its end.
class TFileCopy {
public:
    TFileCopy(int fd, std::size_t size, const std::string& fileName) {
        // One byte more than the size given: the read that finds the end
        // then needs no larger copy.
        Reserve(std::min(size, kMaxCsvFileBytes) + 1, fileName);
        for (;;) {
            if (FSize == FCapacity) Reserve(FCapacity * 2, fileName);
            const ssize_t n = ::read(fd, FMap + FSize, std::min(FCapacity - FSize, kStep));
            if (n < 0 && errno == EINTR) continue;
            if (n < 0) throw EExtGridError("Cannot read file " + fileName + ": " + std::strerror(errno));
            if (n == 0) break;
            FSize += std::size_t(n);
            if (FSize > kMaxCsvFileBytes) throw TooLarge(fileName);
        }
    }
    ~TFileCopy() {
        if (FMap) ::munmap(FMap, FCapacity);
    }
    TFileCopy(const TFileCopy&) = delete;
    TFileCopy& operator=(const TFileCopy&) = delete;

    std::string_view Text() const { return {FMap, FSize}; }
    void Release(std::size_t upTo) {
        upTo = std::min(upTo, FSize) & ~(kStep - 1);
        if (!FMap || upTo < FDone + kStep) return;
        ::madvise(FMap + FDone, upTo - FDone, MADV_DONTNEED);
        FDone = upTo;
    }

    static EExtGridError Changed(const std::string& fileName) {
        return EExtGridError("The file " + fileName + " changed while it was read; nothing was imported");
    }
    static EExtGridError TooLarge(const std::string& fileName) {
        return EExtGridError("The file " + fileName + " is larger than " + std::to_string(kMaxCsvFileBytes >> 20) +
                             " MB");
    }

private:
    // Room for capacity bytes (whole pages), the bytes read kept.
    void Reserve(std::size_t capacity, const std::string& fileName) {
        const std::size_t page = std::size_t(::sysconf(_SC_PAGESIZE));
        capacity = std::min(capacity, kMaxCsvFileBytes + 1);
        capacity = (capacity + page - 1) / page * page;
        void* map = FMap ? ::mremap(FMap, FCapacity, capacity, MREMAP_MAYMOVE)
                         : ::mmap(nullptr, capacity, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
        if (map == MAP_FAILED) throw EExtGridError("Cannot open file " + fileName + ": " + std::strerror(errno));
        FMap = static_cast<char*>(map);
        FCapacity = capacity;
    }

    static constexpr std::size_t kStep = std::size_t(8) << 20;
    char* FMap = nullptr;
    std::size_t FCapacity = 0;
    std::size_t FSize = 0;
    std::size_t FDone = 0;
};

// Whether the file is still the one whose state was taken before it was read.
bool SameFile(const struct stat& before, int fd) {
    struct stat after {};
    if (::fstat(fd, &after) != 0) return false;
    return after.st_size == before.st_size && after.st_mtim.tv_sec == before.st_mtim.tv_sec &&
           after.st_mtim.tv_nsec == before.st_mtim.tv_nsec;
}

}  // namespace

void ImportCSV(TExtStringGrid& grid, const std::string& fileName, bool append,
               const std::function<void(int)>& progress) {
    std::int64_t size = 0;
    int fd = -1;
    try {
        fd = cb::rtl::OpenFileForReading(fileName, &size);
    } catch (const cb::rtl::Exception& e) {
        throw EExtGridError("Cannot open file " + fileName + ": " + e.what());
    }
    if (fd < 0) throw EExtGridError("Cannot open file " + fileName);
    auto closeFile = cb::rtl::OnScopeExit([fd] { ::close(fd); });
    struct stat before {};
    if (::fstat(fd, &before) != 0) throw EExtGridError("Cannot open file " + fileName + ": " + std::strerror(errno));
    if (std::uint64_t(size) > kMaxCsvFileBytes) throw TFileCopy::TooLarge(fileName);
    // Read whole before the grid changes; a file that changed meanwhile
    // (shortened, grown, rewritten) is refused rather than read in part.
    TFileCopy copy(fd, std::size_t(size), fileName);
    if (!SameFile(before, fd)) throw TFileCopy::Changed(fileName);
    const std::string_view data = copy.Text();
    // A UTF-16 or UTF-32 file is read as text; a file in the OEM code page
    // as the grid's text.
    std::string converted;
    bool ownText = false;
    const std::string_view text = CsvTextOf(data, grid.OemConvert, converted, ownText);
    const char delimiter = GuessCsvDelimiter(text);
    const TCsvShape shape = MeasureCsv(text, delimiter);
    if (ownText) copy.Release(data.size());
    if (shape.Records > kMaxCsvRows)
        throw EExtGridError("The file " + fileName + " has more than " + std::to_string(kMaxCsvRows) + " rows");
    if (shape.MaxFields > kMaxCsvCols)
        throw EExtGridError("The file " + fileName + " has more than " + std::to_string(kMaxCsvCols) + " columns");
    const int records = int(shape.Records);

    grid.BeginUpdate();
    // A handler of the change may free the grid.
    const cb::desktop::TWidgetAlive<TExtStringGrid> alive(&grid);
    auto resume = cb::rtl::OnScopeExit([&] {
        if (alive) grid.EndUpdate();
    });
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
    // The clearing's change handler may have freed the grid.
    if (!alive) return;

    TCsvReader reader(text, delimiter);
    // The rows written now come from the row store's large blocks.
    TRowBulkScope bulk;
    std::string_view field;
    int lastPercent = -1;
    for (int row = startRow, done = 0; reader.NextRecord(); ++row) {
        if (!ownText) copy.Release(std::size_t(reader.Position() + (text.data() - data.data())));
        for (int col = 0; reader.NextField(field); ++col)
            if (!field.empty() || !append) grid.StoreCellText(col, row, field);
        ++done;
        if (progress) {
            int percent = int(std::nearbyint(done * 100.0 / records));
            if (percent != lastPercent) progress(lastPercent = percent);
            // The progress handler may free the grid: the import ends there,
            // and its caller learns it was cut.
            if (!alive) throw EExtGridError("The import of " + fileName + " ended: the grid was freed");
        }
    }
    grid.CellsChanged({0, 0, grid.ColCount() - 1, grid.RowCount() - 1});
    if (!alive) return;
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
