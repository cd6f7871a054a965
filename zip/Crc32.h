#pragma once
// CRC-32 of the zip format (reflected polynomial 0xEDB88320).
#include <cstddef>
#include <cstdint>

namespace cb::zip {

// The standard 256-entry table.
const std::uint32_t* Crc32Table();

inline std::uint32_t UpdateCrc32(std::uint32_t crc, std::uint8_t byte) {
    return Crc32Table()[(crc ^ byte) & 0xFF] ^ (crc >> 8);
}
// Running update without the pre- and post-conditioning: start at
// 0xFFFFFFFF and take the complement at the end.
std::uint32_t UpdateCrc32(std::uint32_t crc, const void* data, std::size_t length);
// The finished checksum of a buffer ("abc" gives 0x352441C2).
inline std::uint32_t Crc32(const void* data, std::size_t length) {
    return ~UpdateCrc32(0xFFFFFFFFu, data, length);
}

}  // namespace cb::zip
