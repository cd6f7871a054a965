// CSV: the sizing pass and the reader agree on every text (records and
// widest record), and an import into a grid holds what the reader read,
// row by row. The first
// byte picks the delimiter (or the guess) and whether OemConvert is on.
// Built with Qt, then:
//   ./fuzz_csv corpus_csv /work/main/fuzz/seeds/csv -max_total_time=600 -rss_limit_mb=2048 -timeout=5
#include "fuzz/FuzzApplication.h"
#include "grid/ExtStringGrid.h"
#include "grid/data/CsvImport.h"
#include "grid/data/CsvReader.h"

#include <cstdint>
#include <cstdlib>
#include <string>
#include <sys/mman.h>
#include <unistd.h>
#include <vector>

using namespace cb::grid;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size == 0) return 0;
    const std::uint8_t mode = data[0];
    std::string text(reinterpret_cast<const char*>(data) + 1, size - 1);
    const bool oem = mode & 0x80;
    const char delimiters[] = {0, ',', ';', '\t', '|', '#'};
    // As the import reads it: wide text decoded, the byte order mark
    // skipped, or the OEM code page converted.
    std::string storage;
    bool owns = false;
    const std::string_view body = CsvTextOf(text, oem, storage, owns);
    const char guessed = GuessCsvDelimiter(body);
    const char delimiter = delimiters[(mode & 0x7F) % 6] ? delimiters[(mode & 0x7F) % 6] : guessed;

    // The two passes agree.
    std::vector<std::vector<std::string>> rows;
    TCsvShape walked;
    TCsvReader reader(body, delimiter);
    std::string_view field;
    while (reader.NextRecord()) {
        rows.emplace_back();
        while (reader.NextField(field)) rows.back().emplace_back(field);
        walked.MaxFields = std::max(walked.MaxFields, std::max(int(rows.back().size()), 1));
    }
    walked.Records = (long long)rows.size();
    const TCsvShape sized = MeasureCsv(body, delimiter);
    if (sized.Records != walked.Records || sized.MaxFields != walked.MaxFields) std::abort();

    // The import (which guesses the delimiter itself) holds what the reader
    // reads with the guessed delimiter.
    if (delimiter != guessed) return 0;
    const int fd = memfd_create("fuzz.csv", 0);
    if (fd < 0) return 0;
    if (write(fd, text.data(), text.size()) != ssize_t(text.size())) {
        close(fd);
        return 0;
    }
    const std::string name = "/proc/self/fd/" + std::to_string(fd);
    TExtStringGrid grid;
    grid.OemConvert = oem;
    grid.SetColCount(3);
    grid.SetRowCount(2);
    grid.SetCells(2, 1, "kept");
    try {
        ImportCSV(grid, name, mode & 0x40);
    } catch (const EExtGridError&) {
        std::abort();  // the reader read it
    }
    close(fd);
    const int first = mode & 0x40 ? 2 : 0;
    if (grid.RowCount() != std::max(first + int(rows.size()), 1)) std::abort();
    for (std::size_t r = 0; r < rows.size(); ++r)
        for (std::size_t c = 0; c < rows[r].size(); ++c)
            if (grid.Cells(int(c), first + int(r)) != rows[r][c]) std::abort();
    return 0;
}
