#pragma once
// A table wider than its page is cut into bands of whole columns, each
// printed after the one before; leading columns (a table's row captions)
// may begin every band.
#include <vector>

namespace cb::tabexport {

struct TColumnBands {
    // The column positions of each band; one band when the table fits.
    std::vector<std::vector<int>> Bands;
    // How many leading columns begin every band (0 when none do).
    int Lead = 0;
};

// Bands of the columns of these widths within available. The first
// repeated columns begin every band when the table needs more than one and
// they take at most half of the width; a column wider than the width
// stands in a band of its own.
TColumnBands ColumnBands(const std::vector<int>& widths, int available, int repeated);

}  // namespace cb::tabexport
