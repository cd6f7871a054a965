/*
 * Key schedule and buffer loops of the traditional zip password cipher. Each plaintext byte moves
 * the keys, so decryption must see the same bytes, in the same order, after the same password.
 */
#include "zip/ZipCipher.h"

#include "zip/Crc32.h"

namespace cb::zip {

void TZipCipher::InitKeys(std::string_view password) {
    FKeys[0] = 0x12345678u;
    FKeys[1] = 0x23456789u;
    FKeys[2] = 0x34567890u;
    for (char c : password) UpdateKeys(static_cast<std::uint8_t>(c));
}

// Both EncryptByte and DecryptByte pass the plaintext byte here, never the ciphertext, so the two
// sides' keys stay in step.
void TZipCipher::UpdateKeys(std::uint8_t plain) {
    FKeys[0] = UpdateCrc32(FKeys[0], plain);
    FKeys[1] = (FKeys[1] + (FKeys[0] & 0xFF)) * 134775813u + 1u;
    FKeys[2] = UpdateCrc32(FKeys[2], static_cast<std::uint8_t>(FKeys[1] >> 24));
}

void TZipCipher::Encrypt(std::uint8_t* buffer, std::size_t length) {
    for (std::size_t i = 0; i < length; ++i) buffer[i] = EncryptByte(buffer[i]);
}

void TZipCipher::Decrypt(std::uint8_t* buffer, std::size_t length) {
    for (std::size_t i = 0; i < length; ++i) buffer[i] = DecryptByte(buffer[i]);
}

}  // namespace cb::zip
