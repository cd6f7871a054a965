/*
 * Keeps the prefix sums of one axis lazily: FPositions is rebuilt only from the first edge that is
 * no longer valid, and every query reads the sums through Positions. Queries are binary searches
 * over these edges. Index arguments are not range-checked, except in Pos, so callers pass indexes
 * within 0 .. Count().
 */
#include "grid/GridAxis.h"

#include <algorithm>

namespace cb::grid {

const TGridSizes& TGridAxis::Positions() const {
    const std::size_t edges = Sizes.size() + 1;
    // Example: sizes {10, 20, 30} give edges {0, 10, 30, 60}. After InvalidateFrom(2), FValidEdges
    // is 3, so only the edge at [3] is summed again.
    if (FValidEdges >= edges && FPositions.size() == edges) return FPositions;
    FPositions.resize(edges);
    std::size_t from = std::min(FValidEdges, edges);
    if (from == 0) {
        FPositions[0] = 0;
        from = 1;
    }
    for (std::size_t i = from; i < edges; ++i) FPositions[i] = FPositions[i - 1] + Sizes[i - 1];
    FValidEdges = edges;
    return FPositions;
}

int TGridAxis::Pos(int i) const {
    return Positions()[std::size_t(std::clamp(i, 0, Count()))];
}

int TGridAxis::IndexAt(int v, int from, int to) const {
    const auto& pos = Positions();
    if (from >= to || v < pos[std::size_t(from)] || v >= pos[std::size_t(to)]) return -1;
    // upper_bound finds the first edge above v; the index before it holds v. Example: with edges
    // {0, 10, 30, 60}, v = 30 finds 60 at [3], which gives index 2.
    auto it = std::upper_bound(pos.begin() + from, pos.begin() + to + 1, v);
    return int(it - pos.begin()) - 1;
}

int TGridAxis::VisibleCount(int first, int avail) const {
    if (first >= Count()) return 0;
    const auto& pos = Positions();
    int limit = pos[std::size_t(first)] + avail;
    auto it = std::upper_bound(pos.begin() + first, pos.end(), limit);
    // Example: edges {0, 10, 30, 60}, first 0, avail 35 gives limit 35 and lastEdge 2, so 2
    // indexes fit. If even one index does not fit, the clamp still gives 1.
    int lastEdge = int(it - pos.begin()) - 1;  // pos[lastEdge] <= limit
    return std::clamp(lastEdge - first, 1, Count() - first);
}

int TGridAxis::MaxFirst(int fixed, int avail) const {
    if (fixed >= Count()) return fixed;
    const auto& pos = Positions();
    int need = pos[std::size_t(Count())] - avail;
    // need is where the first edge may lie so that everything to the last index fits; the first
    // edge at or beyond it gives the answer.
    auto it = std::lower_bound(pos.begin() + fixed, pos.end(), need);
    return std::clamp(int(it - pos.begin()), fixed, Count() - 1);
}

int TGridAxis::FirstShowing(int first, int index, int avail) const {
    if (index < first) return index;
    const auto& pos = Positions();
    // need is index's right edge minus the available space; an earlier first that already reaches
    // it is kept.
    int need = pos[std::size_t(index) + 1] - avail;
    if (pos[std::size_t(first)] >= need) return first;
    auto it = std::lower_bound(pos.begin() + first, pos.begin() + index, need);
    return int(it - pos.begin());
}

int TGridAxis::EndBefore(int from, int origin, int limit) const {
    const auto& pos = Positions();
    auto it = std::lower_bound(pos.begin() + from, pos.begin() + Count(), limit + origin);
    return int(it - pos.begin());
}

}  // namespace cb::grid
