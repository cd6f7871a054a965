#pragma once
// SHA-256 (FIPS 180-4), for the upgrade program to know a file by its
// content: a copy of the folder keeps the content, not the inode numbers.
#include <array>
#include <cstddef>
#include <cstdint>
#include <string>

namespace cb::upgrader {

class Sha256 {
public:
    Sha256();
    void Add(const void* data, std::size_t size);
    // The digest as 64 lower-case hex digits; the object is spent.
    std::string HexDigest();

private:
    void Block(const std::uint8_t* block);

    std::array<std::uint32_t, 8> FState;
    std::array<std::uint8_t, 64> FBuffer{};
    std::size_t FBuffered = 0;
    std::uint64_t FLength = 0;  // bytes added
};

}  // namespace cb::upgrader
