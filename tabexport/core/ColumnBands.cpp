#include "tabexport/core/ColumnBands.h"

#include <algorithm>

namespace cb::tabexport {

TColumnBands ColumnBands(const std::vector<int>& widths, int available, int repeated) {
    const int count = int(widths.size());
    repeated = std::clamp(repeated, 0, count);
    long long total = 0, leading = 0;
    for (int i = 0; i < count; ++i) {
        total += widths[size_t(i)];
        if (i < repeated) leading += widths[size_t(i)];
    }
    if (total <= available || leading > available / 2) repeated = 0, leading = 0;
    TColumnBands result;
    result.Lead = repeated;
    std::vector<int> lead;
    for (int i = 0; i < repeated; ++i) lead.push_back(i);
    result.Bands.assign(1, lead);
    long long used = leading;
    for (int i = repeated; i < count; ++i) {
        const int w = widths[size_t(i)];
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
