#pragma once
// A table wider than its page is cut into bands of whole columns, each
// printed after the one before; leading columns (a table's row captions)
// begin every band.
#include <vector>

namespace cb::tabexport {

struct TColumnBands {
    // The column positions of each band; one band when the table fits.
    std::vector<std::vector<int>> Bands;
    // How many leading columns begin every band (0 when none do).
    int Lead = 0;
    // The columns' widths as the bands print them: where the table needs
    // more than one band, the repeated columns take at most half of the
    // width (narrowed alike) and no column more than what the band leaves
    // it. Text wider than its column wraps inside it.
    std::vector<int> Widths;
};

// Bands of the columns of these widths within available; the first
// repeated columns begin every band when the table needs more than one.
TColumnBands ColumnBands(const std::vector<int>& widths, int available, int repeated);

}  // namespace cb::tabexport
