// The encryption of saved passwords: a triple-DES key derived from the user name's MD5 hash
// (the expansion the Windows CryptoAPI uses for keys longer than the hash), 8-bit cipher
// feedback with a fixed IV, PKCS#5 padding, Base64 in 76-character lines joined by CR LF.
// The key comes from the user name alone, so this keeps passwords out of plain sight in the
// file; the file's own permissions are what protects it.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace corvane::password_cipher {

using Bytes = std::vector<uint8_t>;
using Key = std::array<uint8_t, 24>;

// The fixed initialisation vector of every saved password.
extern const std::array<uint8_t, 8> kIv;

// A UTF-8 text as UTF-16 code units (invalid bytes become U+FFFD).
std::u16string ToUtf16(std::string_view utf8);

// MD5 of the user name as UTF-16 little-endian code units, no terminator.
std::array<uint8_t, 16> UserNameHash(std::string_view userName);
// The three-key triple-DES key from a 16-byte hash: MD5 of (0x36 × 64 XOR hash) followed by
// MD5 of (0x5C × 64 XOR hash), first 24 bytes.
Key DeriveKey(const std::array<uint8_t, 16>& hash);
Key KeyForUser(std::string_view userName);

// The plaintext block of a password: the low 8 bits of each UTF-16 code unit, zero-filled to
// a multiple of 8 bytes.
Bytes PlainBytes(std::string_view password);

// PKCS#5 padding added, then DES-EDE3-CFB8; nothing when the cipher fails.
std::optional<Bytes> Encrypt(const Bytes& plain, const Key& key);
// DES-EDE3-CFB8, then the PKCS#5 padding checked and removed; nothing when the length is not
// a positive multiple of 8 or the padding is wrong.
std::optional<Bytes> Decrypt(const Bytes& cipher, const Key& key);

// Base64 with every 57 input bytes on a line of its own, lines ended by CR LF (a final full
// line too).
std::string Base64Encode(const Bytes& data);
// Decodes Base64, skipping every character outside the alphabet ('=', CR, LF, spaces) and
// ending at a zero character; a last group of two or three characters gives one or two bytes.
Bytes Base64Decode(std::string_view text);

// The stored form of `password` for `userName`; empty when the encryption failed.
std::string EncryptPassword(std::string_view password, std::string_view userName);
// The password, or nothing when the text does not decode or decrypt or the result holds a
// character outside printable ASCII (32–126). The result ends at the first zero byte.
std::optional<std::string> DecryptPassword(std::string_view text, std::string_view userName);

}  // namespace corvane::password_cipher
