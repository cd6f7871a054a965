/*
 * Splits columns too wide for one page into bands, each starting again with the first repeated
 * columns so every band shows its captions. Widths are forced to at least 1. Captions taking more
 * than half the width are narrowed to a common cap, and other columns are cut to the room left
 * beside the captions. Columns are then filled into bands greedily, in order.
 */
#include "tabexport/core/ColumnBands.h"

#include <algorithm>

namespace cb::tabexport {

TColumnBands ColumnBands(const std::vector<int>& widths, int available, int repeated) {
    const int count = int(widths.size());
    available = std::max(available, 1);
    repeated = std::clamp(repeated, 0, count);
    TColumnBands result;
    result.Widths = widths;
    long long total = 0, leading = 0;
    for (int i = 0; i < count; ++i) {
        result.Widths[size_t(i)] = std::max(result.Widths[size_t(i)], 1);
        total += result.Widths[size_t(i)];
        if (i < repeated) leading += result.Widths[size_t(i)];
    }
    // When everything fits there is one band and no column repeats.
    if (total <= available) repeated = 0, leading = 0;
    // Captions that would take more than half of every band are narrowed,
    // the widest first, down to one width for all those cut: each band
    // keeps them, and room for the columns they head.
    if (leading > available / 2) {
        std::vector<int> sorted(result.Widths.begin(), result.Widths.begin() + repeated);
        std::sort(sorted.begin(), sorted.end());
        // Example: available 100, captions 10, 40, 50: left is 50; the 10 fits (left 40), then 40
        // twice exceeds 40, so cap is 20 and the captions become 10, 20, 20.
        long long left = std::max(available / 2, repeated);
        long long cap = 1;
        for (size_t i = 0; i < sorted.size(); ++i) {
            const long long rest = static_cast<long long>(sorted.size() - i);
            if (sorted[i] * rest > left) {
                cap = std::max<long long>(left / rest, 1);
                break;
            }
            left -= sorted[i];
        }
        leading = 0;
        for (int i = 0; i < repeated; ++i) {
            int& w = result.Widths[size_t(i)];
            w = int(std::min<long long>(w, cap));
            leading += w;
        }
    }
    const int room = int(std::max<long long>(available - leading, 1));
    for (int i = repeated; i < count; ++i) result.Widths[size_t(i)] = std::min(result.Widths[size_t(i)], room);
    result.Lead = repeated;
    std::vector<int> lead;
    for (int i = 0; i < repeated; ++i) lead.push_back(i);
    result.Bands.assign(1, lead);
    long long used = leading;
    for (int i = repeated; i < count; ++i) {
        const int w = result.Widths[size_t(i)];
        // A new band starts only once the current one holds a column beyond the captions, so every
        // column lands in some band, even one it fills alone.
        if (result.Bands.back().size() > lead.size() && used + w > available) {
            result.Bands.push_back(lead);
            used = leading;
        }
        result.Bands.back().push_back(i);
        used += w;
    }
    return result;
}

}  // namespace cb::tabexport
