#include "grid/layout/GridAxis.h"

#include <algorithm>
#include <limits>

namespace cb::grid {

// The edges' positions never fall, so a search over a range of them is the
// search over all of them clamped to the range.
int TGridAxis::Lower(std::int64_t v, int from, int to) const {
    return int(std::clamp<std::int64_t>(std::int64_t(Sizes.LowerEdge(v)), from, to));
}

int TGridAxis::Upper(std::int64_t v, int from, int to) const {
    return int(std::clamp<std::int64_t>(std::int64_t(Sizes.UpperEdge(v)), from, to));
}

int TGridAxis::Pos(int i) const {
    return int(std::min<std::int64_t>(Edge(i), std::numeric_limits<int>::max()));
}

int TGridAxis::IndexAt(std::int64_t v, int from, int to) const {
    if (from >= to || v < Edge(from) || v >= Edge(to)) return -1;
    return Upper(v, from, to) - 1;
}

int TGridAxis::VisibleCount(int first, int avail) const {
    if (first >= Count()) return 0;
    const int lastEdge = Upper(Edge(first) + avail, first, Count() + 1) - 1;  // its edge <= the limit
    return std::clamp(lastEdge - first, 1, Count() - first);
}

int TGridAxis::MaxFirst(int fixed, int avail) const {
    if (fixed >= Count()) return fixed;
    return std::clamp(Lower(Edge(Count()) - avail, fixed, Count() + 1), fixed, Count() - 1);
}

int TGridAxis::FirstShowing(int first, int index, int avail) const {
    if (index < first) return index;
    const std::int64_t need = Edge(index + 1) - avail;
    if (Edge(first) >= need) return first;
    return Lower(need, first, index);
}

int TGridAxis::EndBefore(int from, std::int64_t origin, int limit) const {
    return Lower(std::int64_t(limit) + origin, from, std::max(from, Count()));
}

}  // namespace cb::grid
