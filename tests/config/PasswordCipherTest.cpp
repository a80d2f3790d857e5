#include "config/PasswordCipher.h"

#include <gtest/gtest.h>

#include <cstdio>

namespace corvane::password_cipher {
namespace {

std::string hex(const uint8_t* data, size_t size) {
    std::string text;
    char byte[3];
    for (size_t i = 0; i < size; ++i) {
        std::snprintf(byte, sizeof byte, "%02x", data[i]);
        text += byte;
    }
    return text;
}

// Known answers, computed once outside this program: the key with Python's hashlib and the
// ciphertext with the OpenSSL command line:
//   KEY=$(python3 -c "import hashlib
//   h=hashlib.md5('alice'.encode('utf-16-le')).digest()
//   a=bytes(b^0x36 for b in h)+bytes([0x36]*48); b=bytes(x^0x5c for x in h)+bytes([0x5c]*48)
//   print((hashlib.md5(a).digest()+hashlib.md5(b).digest())[:24].hex())")
//   printf 'secret12\x08\x08\x08\x08\x08\x08\x08\x08' |
//     openssl enc -des-ede3-cfb8 -K $KEY -iv 3A915C07E248B61D -nopad | base64
//   printf '\x08\x08\x08\x08\x08\x08\x08\x08' | openssl enc ... (same) | base64
//   printf 'P@ssw0rd-P@ssw0rd-P@ssw0rd-P@ssw0rd-P@ssw0rd-P@ss\0\0\0\0\0\0\0\x08...\x08' |
//     openssl enc ... (same) | base64 -w 76
TEST(PasswordCipher, KnownAnswers) {
    const Key key = KeyForUser("alice");
    EXPECT_EQ(hex(key.data(), key.size()), "7fcc8cc85bd53b7a3e5e032b323ed563709dddbabb87ea6d");
    EXPECT_EQ(hex(kIv.data(), kIv.size()), "3a915c07e248b61d");
    EXPECT_EQ(EncryptPassword("secret12", "alice"), "QjB3zwCgMXv/OK4P6zMG3g==");
    EXPECT_EQ(EncryptPassword("", "alice"), "OXqOFpqr1Ag=");
    EXPECT_EQ(EncryptPassword("P@ssw0rd-P@ssw0rd-P@ssw0rd-P@ssw0rd-P@ssw0rd-P@ss", "alice"),
              "YUV7Sk9Xw2XYWAjmS8DvnvGoejPMppyEu8mWobtNlYIUFLKGBcjnfSjFxeh9YO5wnuaCi4It20s8\r\n"
              "JDZXjVj9Bg==");
}

struct LengthCase {
    size_t passwordLength;
    size_t cipherBytes;
    size_t base64Length;
};

class PasswordLengths : public ::testing::TestWithParam<LengthCase> {};

TEST_P(PasswordLengths, CipherSizeAndRoundTrip) {
    const LengthCase& c = GetParam();
    std::string password;
    for (size_t i = 0; i < c.passwordLength; ++i) password += static_cast<char>('!' + i % 94);
    const std::string text = EncryptPassword(password, "someone");
    EXPECT_EQ(text.size(), c.base64Length);
    EXPECT_EQ(Base64Decode(text).size(), c.cipherBytes);
    EXPECT_EQ(DecryptPassword(text, "someone"), password);
}

INSTANTIATE_TEST_SUITE_P(Table, PasswordLengths,
                         ::testing::Values(LengthCase{0, 8, 12}, LengthCase{1, 16, 24},
                                           LengthCase{7, 16, 24}, LengthCase{8, 16, 24},
                                           LengthCase{9, 24, 32}, LengthCase{48, 56, 76},
                                           // 64 bytes: a full line of 57, CR LF, then 7 bytes
                                           LengthCase{49, 64, 76 + 2 + 12}));

TEST(PasswordCipher, KeyComesFromTheUserName) {
    const std::string forAlice = EncryptPassword("secret12", "alice");
    const std::string forBob = EncryptPassword("secret12", "bob");
    EXPECT_NE(forAlice, forBob);
    EXPECT_NE(EncryptPassword("secret12", "Alice"), forAlice);
    EXPECT_EQ(DecryptPassword(forBob, "bob"), "secret12");
    // Non-ASCII user names hash as UTF-16 and still round-trip.
    EXPECT_EQ(DecryptPassword(EncryptPassword("pw", "김철수"), "김철수"), "pw");
}

TEST(PasswordCipher, DecryptionFailuresGiveNothing) {
    const std::string good = EncryptPassword("secret12", "alice");
    Bytes tampered = Base64Decode(good);
    tampered.back() ^= 0x01;
    struct Case {
        std::string text, user;
    } cases[] = {
        {"", "alice"},
        {"!!!!", "alice"},                              // nothing of the alphabet
        {good.substr(0, 12), "alice"},                  // cut: not whole blocks
        {good, "bob"},                                  // wrong user
        {Base64Encode(tampered), "alice"},              // tampered byte breaks the padding
        {EncryptPassword("ab\tc", "alice"), "alice"},   // control character
        {EncryptPassword("caf\xC3\xA9", "alice"), "alice"},  // é: low byte 0xE9 is not ASCII
    };
    for (const auto& c : cases) EXPECT_EQ(DecryptPassword(c.text, c.user), std::nullopt) << c.text;
}

TEST(PasswordCipher, NonAsciiCharactersKeepOnlyTheirLowByte) {
    struct Case {
        const char* typed;
        const char* back;
    } cases[] = {
        {"abc\xC4\x80" "def", "abc"},  // U+0100: low byte 0 ends the text
        {"x\xC5\x81y", "xAy"},         // U+0141: low byte 0x41 is 'A'
        {"\xEA\xB0\x80", ""},          // Hangul U+AC00: low byte 0, nothing is left
        {"a\xEA\xB0\x80" "b", "a"},
    };
    for (const auto& c : cases) EXPECT_EQ(DecryptPassword(EncryptPassword(c.typed, "u"), "u"), c.back) << c.typed;
}

TEST(PasswordCipher, Base64LinesAndLenientDecoding) {
    const Bytes line(57, 0xAB);
    const std::string one = Base64Encode(line);
    EXPECT_EQ(one.size(), 78u);
    EXPECT_EQ(one.substr(76), "\r\n");
    Bytes two(114, 0x5A);
    const std::string text = Base64Encode(two);
    EXPECT_EQ(text.size(), 156u);
    EXPECT_EQ(text.substr(76, 2), "\r\n");
    EXPECT_EQ(Base64Decode(text), two);

    EXPECT_EQ(Base64Decode("QUJD"), (Bytes{'A', 'B', 'C'}));
    EXPECT_EQ(Base64Decode(" Q U\r\nJ D "), (Bytes{'A', 'B', 'C'}));
    EXPECT_EQ(Base64Decode("QUI="), (Bytes{'A', 'B'}));
    EXPECT_EQ(Base64Decode("QUI"), (Bytes{'A', 'B'}));
    EXPECT_EQ(Base64Decode("QQ"), (Bytes{'A'}));
    EXPECT_EQ(Base64Decode("Q"), Bytes{});
    EXPECT_EQ(Base64Decode(std::string_view("QUJD\0QUJD", 9)), (Bytes{'A', 'B', 'C'}));
}

}  // namespace
}  // namespace corvane::password_cipher
