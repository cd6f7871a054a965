/*
 * Compares and hashes names as case-folded; when every byte is below 0x80 it folds A to Z byte by
 * byte, and only other names build the fully folded string.
 */
#include "olap/engine/NameFold.h"

#include <algorithm>
#include <cstdint>

namespace cb::olap {

namespace {

bool IsAscii(std::string_view s) {
    return std::all_of(s.begin(), s.end(), [](char c) { return uint8_t(c) < 0x80; });
}

char FoldAscii(char c) {
    return c >= 'A' && c <= 'Z' ? char(c + 32) : c;
}

}  // namespace

bool SameName(std::string_view a, std::string_view b) {
    if (IsAscii(a) && IsAscii(b))
        return a.size() == b.size() &&
               std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) { return FoldAscii(x) == FoldAscii(y); });
    return FoldName(a) == FoldName(b);
}

size_t FoldedNameHash(std::string_view name, size_t seed) {
    // The seed is mixed into the starting state; each folded byte is then xored in and multiplied.
    uint64_t h = 0xCBF29CE484222325ull ^ (uint64_t(seed) * 0x9E3779B97F4A7C15ull);
    auto add = [&](std::string_view s) {
        for (char c : s) h = (h ^ uint8_t(FoldAscii(c))) * 0x100000001B3ull;
    };
    if (IsAscii(name))
        add(name);
    else
        add(FoldName(name));
    // The last shift folds high bits into the low ones.
    return size_t(h ^ (h >> 29));
}

}  // namespace cb::olap
