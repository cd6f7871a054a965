/*
 * Reads and writes 16-, 32- and 64-bit unsigned integers and doubles as little-endian bytes, one
 * byte at a time, so the result is the same on any host and p needs no alignment. The wider forms
 * are built from the narrower ones: 64 bits are two 32-bit halves, low half first. A double moves
 * through its 64-bit pattern with memcpy. The Append forms fill a small local array with the
 * matching Set and add it to the end of out.
 */
#pragma once
// Little-endian integers and doubles in byte buffers, as the file formats
// store them whatever the machine's own order. Get reads from p, Set writes
// at p, Append adds to the end of a std::string or a byte vector.
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <type_traits>

namespace cb::rtl {

inline std::uint16_t GetLE16(const void* p) {
    const auto* b = static_cast<const std::uint8_t*>(p);
    // The bytes are promoted to int before the shift, so the bytes 0x34, 0x12 give 0x34 | 0x1200 =
    // 0x1234.
    return static_cast<std::uint16_t>(b[0] | (b[1] << 8));
}

inline std::uint32_t GetLE32(const void* p) {
    const auto* b = static_cast<const std::uint8_t*>(p);
    return std::uint32_t(b[0]) | (std::uint32_t(b[1]) << 8) | (std::uint32_t(b[2]) << 16) | (std::uint32_t(b[3]) << 24);
}

inline std::uint64_t GetLE64(const void* p) {
    const auto* b = static_cast<const std::uint8_t*>(p);
    return std::uint64_t(GetLE32(b)) | (std::uint64_t(GetLE32(b + 4)) << 32);
}

inline double GetLEDouble(const void* p) {
    const std::uint64_t u = GetLE64(p);
    double v;
    // memcpy copies the bit pattern as it is, without breaking aliasing rules.
    std::memcpy(&v, &u, 8);
    return v;
}

inline void SetLE16(void* p, std::uint16_t v) {
    auto* b = static_cast<std::uint8_t*>(p);
    b[0] = static_cast<std::uint8_t>(v);
    b[1] = static_cast<std::uint8_t>(v >> 8);
}

inline void SetLE32(void* p, std::uint32_t v) {
    auto* b = static_cast<std::uint8_t*>(p);
    b[0] = static_cast<std::uint8_t>(v);
    b[1] = static_cast<std::uint8_t>(v >> 8);
    b[2] = static_cast<std::uint8_t>(v >> 16);
    b[3] = static_cast<std::uint8_t>(v >> 24);
}

inline void SetLE64(void* p, std::uint64_t v) {
    auto* b = static_cast<std::uint8_t*>(p);
    SetLE32(b, static_cast<std::uint32_t>(v));
    SetLE32(b + 4, static_cast<std::uint32_t>(v >> 32));
}

inline void SetLEDouble(void* p, double v) {
    std::uint64_t u;
    std::memcpy(&u, &v, 8);
    SetLE64(p, u);
}

// out: std::string or std::vector of a byte type.
template <class Bytes>
void AppendBytes(Bytes& out, const std::uint8_t* b, std::size_t n) {
    // A std::string takes the bytes as char through append; a vector of any other byte type
    // inserts them at its end.
    if constexpr (std::is_same_v<typename Bytes::value_type, char>)
        out.append(reinterpret_cast<const char*>(b), n);
    else
        out.insert(out.end(), b, b + n);
}

template <class Bytes>
void AppendLE16(Bytes& out, std::uint16_t v) {
    std::uint8_t b[2];
    SetLE16(b, v);
    AppendBytes(out, b, 2);
}

template <class Bytes>
void AppendLE32(Bytes& out, std::uint32_t v) {
    std::uint8_t b[4];
    SetLE32(b, v);
    AppendBytes(out, b, 4);
}

template <class Bytes>
void AppendLE64(Bytes& out, std::uint64_t v) {
    std::uint8_t b[8];
    SetLE64(b, v);
    AppendBytes(out, b, 8);
}

template <class Bytes>
void AppendLEDouble(Bytes& out, double v) {
    std::uint8_t b[8];
    SetLEDouble(b, v);
    AppendBytes(out, b, 8);
}

}  // namespace cb::rtl
