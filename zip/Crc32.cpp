/*
 * Computes the zip CRC-32 with eight lookup tables built on first use. Crc32Table hands the first
 * table to the one-byte inline update in the header, and the buffer form of UpdateCrc32 takes
 * eight bytes per step before finishing the tail byte by byte.
 */
#include "zip/Crc32.h"

#include <array>
#include <bit>
#include <cstring>

namespace cb::zip {

namespace {

// Eight tables: the first is the standard one, the others let the update
// take eight bytes per step.
struct TCrcTables {
    std::array<std::array<std::uint32_t, 256>, 8> T{};
    TCrcTables() {
        for (std::uint32_t n = 0; n < 256; ++n) {
            std::uint32_t c = n;
            // Shifts the byte through eight rounds of polynomial division, one bit per round.
            for (int k = 0; k < 8; ++k) c = (c & 1) ? 0xEDB88320u ^ (c >> 1) : c >> 1;
            T[0][n] = c;
        }
        for (std::uint32_t n = 0; n < 256; ++n)
            for (int k = 1; k < 8; ++k) T[k][n] = T[0][T[k - 1][n] & 0xFF] ^ (T[k - 1][n] >> 8);
    }
};

const TCrcTables& Tables() {
    // A function-local static, so the tables are built once, on the first call from either entry
    // point.
    static const TCrcTables kTables;
    return kTables;
}

}  // namespace

const std::uint32_t* Crc32Table() {
    return Tables().T[0].data();
}

std::uint32_t UpdateCrc32(std::uint32_t crc, const void* data, std::size_t length) {
    const auto& t = Tables().T;
    auto p = static_cast<const std::uint8_t*>(data);
    while (length >= 8) {
        std::uint32_t lo, hi;
        std::memcpy(&lo, p, 4);
        std::memcpy(&hi, p + 4, 4);
        // Swapping on big-endian hosts gives lo and hi their bytes in memory order, so the low
        // byte of lo is the first input byte.
        if constexpr (std::endian::native == std::endian::big) {
            lo = __builtin_bswap32(lo);
            hi = __builtin_bswap32(hi);
        }
        // After the XOR, each of the eight bytes is looked up in the table for its distance from
        // the end: the first byte uses T[7] and the last uses T[0].
        lo ^= crc;
        crc = t[7][lo & 0xFF] ^ t[6][(lo >> 8) & 0xFF] ^ t[5][(lo >> 16) & 0xFF] ^ t[4][lo >> 24] ^ t[3][hi & 0xFF] ^
              t[2][(hi >> 8) & 0xFF] ^ t[1][(hi >> 16) & 0xFF] ^ t[0][hi >> 24];
        p += 8;
        length -= 8;
    }
    while (length--) crc = t[0][(crc ^ *p++) & 0xFF] ^ (crc >> 8);
    return crc;
}

}  // namespace cb::zip
