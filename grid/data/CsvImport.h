#pragma once
// Loads a CSV file into a grid. The file is read and checked whole before
// the grid changes (a bad file leaves it as it was); the grid grows once.
#include <functional>
#include <string>

namespace cb::grid {

class TExtStringGrid;

// Files larger than this are refused.
inline constexpr std::size_t kMaxCsvFileBytes = std::size_t(1) << 30;
// Records and fields beyond these are refused.
inline constexpr long long kMaxCsvRows = 50'000'000;
inline constexpr int kMaxCsvCols = 16384;

// Replace: the records are written over the grid's cells from cell (0, 0),
// fixed cells included (the cells are not emptied: those right of a
// record's fields keep their text); the row count becomes the records plus
// the fixed footer rows. Append: the records go below the last normal row,
// above the fixed footer rows, and earlier cells stay. With the grid's
// OemConvert the file is read in the OEM code page (437); a file that
// begins with a UTF-16 byte order mark is read as UTF-16 text. progress
// receives whole percentages, each once. Every cell goes through the grid's
// StoreCellText. The file is read whole, to its end whatever size it gives,
// before the grid changes. Throws EExtGridError ("Cannot open file " and the
// name; "Cannot read file " with the name and the reason; a file that
// changed while it was read), which leaves the grid as it was.
void ImportCSV(TExtStringGrid& grid, const std::string& fileName, bool append,
               const std::function<void(int percent)>& progress = {});

}  // namespace cb::grid
