/*
 * Keeps a GIF colour table as a vector of three-byte entries and sends every change through
 * Replace, which calls Changed so the owning header or frame can drop what it drew from the old
 * entries. Capacity is tracked apart from the entries and grows in steps of 32 above 16. Optimize
 * asks the subclass for a histogram of uses, sorts the entries by it with a local quicksort, lets
 * the subclass renumber its pixels through the resulting map, and keeps only the used entries.
 */
#include "gif/GIFColorMap.h"

#include "gif/GIFException.h"

#include <algorithm>
#include <utility>

namespace cb::gif {

void TGIFColorMap::Replace(std::vector<TGIFColor> entries, bool optimized) {
    FEntries = std::move(entries);
    FOptimized = optimized;
    Changed();
}

void TGIFColorMap::Clear() {
    FCapacity = 0;
    Replace({}, false);
}

// Capacity only grows and is held to 256: any n up to 16 gives 16, a larger n rounds up to a
// multiple of 32, so 17 gives 32 and 300 gives 256.
void TGIFColorMap::SetCapacity(int n) {
    if (n < FCapacity) return;
    n = std::min(n, 256);
    FCapacity = n <= 16 ? 16 : (n + 31) / 32 * 32;
    FEntries.reserve(std::size_t(FCapacity));
}

// Smallest b of at least 1 with 2^b >= n: 1 and 2 give 1, 3 gives 2, 256 gives 8; 0 or less gives
// 0.
int TGIFColorMap::BitsForCount(int n) {
    if (n <= 0) return 0;
    int b = 1;
    while ((1 << b) < n) ++b;
    return b;
}

void TGIFColorMap::LoadFromStream(cb::rtl::TStream& s, int n) {
    Clear();
    if (n <= 0) return;  // no entries to read
    if (n > 256) n = 256;
    SetCapacity(n);
    auto e = std::vector<TGIFColor>(std::size_t(n));
    if (n > 0 && s.Read(e.data(), std::size_t(n) * 3) != std::size_t(n) * 3)
        throw GIFException("Premature end of data");
    Replace(std::move(e), false);
}

void TGIFColorMap::SaveToStream(cb::rtl::TStream& s) const {
    if (FEntries.empty()) return;
    // The table is padded with zero entries to a power of two: 5 entries need 3 bits, so 8 entries
    // or 24 bytes are written.
    std::vector<std::uint8_t> bytes(std::size_t(3) << BitsPerPixel(), 0);
    std::copy_n(reinterpret_cast<const std::uint8_t*>(FEntries.data()), FEntries.size() * 3, bytes.begin());
    s.WriteBuffer(bytes.data(), bytes.size());
}

// When sorted by use, the first match is the most used of equal entries; otherwise the search runs
// from the end and returns the last match.
int TGIFColorMap::FindColor(cb::gfx::TColor c) const {
    const TGIFColor e{std::uint8_t(c), std::uint8_t(c >> 8), std::uint8_t(c >> 16)};
    const int n = Count();
    if (FOptimized) {
        for (int i = 0; i < n; ++i)
            if (FEntries[std::size_t(i)] == e) return i;
    } else {
        for (int i = n - 1; i >= 0; --i)
            if (FEntries[std::size_t(i)] == e) return i;
    }
    return -1;
}

int TGIFColorMap::AppendColor(cb::gfx::TColor c) {
    if (Count() >= 256) throw GIFException("Color table overflow");
    if (Count() >= FCapacity) SetCapacity(Count() + 1);
    // The entries are copied and changed aside, so the new set reaches Replace whole and Changed
    // runs once.
    std::vector<TGIFColor> entries = FEntries;
    entries.push_back({std::uint8_t(c), std::uint8_t(c >> 8), std::uint8_t(c >> 16)});
    Replace(std::move(entries), false);
    return Count() - 1;
}

int TGIFColorMap::AppendUniqueColor(cb::gfx::TColor c) {
    const int i = FindColor(c);
    return i >= 0 ? i : AppendColor(c);
}

void TGIFColorMap::RemoveColor(int index) {
    if (index < 0 || index >= Count()) throw GIFException("Invalid color index");
    std::vector<TGIFColor> entries = FEntries;
    entries.erase(entries.begin() + index);
    Replace(std::move(entries), false);
}

cb::gfx::TColor TGIFColorMap::ColorAt(int index) const {
    // A bad index only warns and reads entry 0; only an empty table throws.
    if (index < 0 || index >= Count()) {
        Warning(1, "Invalid color index");
        if (FEntries.empty()) throw GIFException("Color table is empty");
        index = 0;
    }
    return ToColor(FEntries[std::size_t(index)]);
}

void TGIFColorMap::FromColorTable(const TGIFColor* entries, int n) {
    Clear();
    if (n <= 0) return;
    n = std::min(n, 256);
    SetCapacity(n);
    Replace(std::vector<TGIFColor>(entries, entries + n), false);
}

void TGIFColorMap::Assign(const TGIFColorMap& source) {
    if (&source == this) return;
    FCapacity = source.FCapacity;
    Replace(source.FEntries, source.FOptimized);
}

void TGIFColorMap::Warning(int, const std::string&) const {}

bool TGIFColorMap::Optimize() {
    return DoOptimize();
}

namespace {

struct TUse {
    int Uses;
    int Index;
};

// Most used first; the middle pair is the pivot, the right part is sorted
// by iteration.
void sortUses(TUse* a, int lo, int hi) {
    // Hoare partition around the middle element's count in descending order; the left part
    // recurses and the loop goes on with the right part.
    while (lo < hi) {
        int i = lo, j = hi;
        const int pivot = a[(lo + hi) / 2].Uses;
        while (i <= j) {
            while (a[i].Uses > pivot) ++i;
            while (a[j].Uses < pivot) --j;
            if (i <= j) {
                std::swap(a[i], a[j]);
                ++i;
                --j;
            }
        }
        if (lo < j) sortUses(a, lo, j);
        lo = i;
    }
}

}  // namespace

bool TGIFColorMap::DoOptimize() {
    const int n = Count();
    if (n <= 1) return false;
    FOptimized = true;
    std::array<int, 256> uses{};
    BuildHistogram(uses);
    auto pairs = std::vector<TUse>(std::size_t(n));
    for (int i = 0; i < n; ++i) pairs[std::size_t(i)] = {uses[std::size_t(i)], i};
    sortUses(pairs.data(), 0, n - 1);
    bool same = true;
    for (int k = 0; k < n; ++k)
        if (pairs[std::size_t(k)].Index != k) same = false;
    // Already in order: the pixels keep their indexes and no entry is dropped.
    if (same) return true;
    // Identity for the values at or above the count, so they stay as they are.
    std::array<std::uint8_t, 256> map{};
    for (int i = 0; i < 256; ++i) map[std::size_t(i)] = std::uint8_t(i);
    // map[old] = new. With uses {2, 5, 0} the sorted pairs are (5,1), (2,0), (0,2), so the map
    // sends 1 to 0, 0 to 1 and 2 to 2, and sorted holds entry 1 then entry 0.
    for (int k = 0; k < n; ++k) map[std::size_t(pairs[std::size_t(k)].Index)] = std::uint8_t(k);
    MapImages(map);
    auto sorted = std::vector<TGIFColor>(std::size_t(n));
    for (int i = 0; i < n; ++i) sorted[map[std::size_t(i)]] = FEntries[std::size_t(i)];
    int count = n;
    // Counts run in descending order, so the first zero ends the used entries; in the example
    // count becomes 2.
    for (int k = 0; k < n; ++k)
        if (pairs[std::size_t(k)].Uses == 0) {
            count = k;
            break;
        }
    sorted.resize(std::size_t(count));
    Replace(std::move(sorted), true);
    return true;
}

}  // namespace cb::gif
