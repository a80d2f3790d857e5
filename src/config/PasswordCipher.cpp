/*
 * Turns a password into its stored text and back. EncryptPassword widens the password to UTF-16,
 * keeps the low byte of each unit zero-filled to whole 8-byte blocks, derives a 24-byte key from
 * the MD5 of the user name, adds PKCS#5 padding, runs DES-EDE3-CFB8 through OpenSSL with the fixed
 * kIv, and writes Base64 lines. DecryptPassword runs the same steps in reverse and rejects any
 * result whose padding or characters do not fit. No state is shared besides kIv; the key is
 * rebuilt from the user name on each call.
 */
#include "config/PasswordCipher.h"

#include <openssl/evp.h>

#include <memory>

namespace corvane::password_cipher {

// Any fixed value serves; it never changes, or saved passwords could not be read back.
const std::array<uint8_t, 8> kIv = {0x3A, 0x91, 0x5C, 0x07, 0xE2, 0x48, 0xB6, 0x1D};

namespace {

constexpr size_t kBlock = 8;
// 57 bytes are 19 groups of three, which Base64 turns into exactly 76 characters.
constexpr size_t kLineBytes = 57;  // 76 Base64 characters

using CipherContext = std::unique_ptr<EVP_CIPHER_CTX, decltype(&EVP_CIPHER_CTX_free)>;

std::array<uint8_t, 16> md5(const uint8_t* data, size_t size) {
    std::array<uint8_t, 16> digest{};
    unsigned length = 0;
    // The digest length OpenSSL reports is not needed, since MD5 always gives 16 bytes.
    EVP_Digest(data, size, digest.data(), &length, EVP_md5(), nullptr);
    return digest;
}

std::optional<Bytes> runCipher(const Bytes& input, const Key& key, bool encrypt) {
    CipherContext context(EVP_CIPHER_CTX_new(), &EVP_CIPHER_CTX_free);
    if (!context) return std::nullopt;
    if (EVP_CipherInit_ex(context.get(), EVP_des_ede3_cfb8(), nullptr, key.data(), kIv.data(),
                          encrypt ? 1 : 0) != 1)
        return std::nullopt;
    EVP_CIPHER_CTX_set_padding(context.get(), 0);  // padding is ours
    // Room for one extra block for whatever the final call writes; the output is cut to the real
    // length afterwards.
    Bytes output(input.size() + kBlock);
    int written = 0, final = 0;
    if (EVP_CipherUpdate(context.get(), output.data(), &written, input.data(),
                         static_cast<int>(input.size())) != 1 ||
        EVP_CipherFinal_ex(context.get(), output.data() + written, &final) != 1)
        return std::nullopt;
    // In 8-bit feedback mode the output is as long as the input, e.g. 16 bytes in give 16 bytes
    // out.
    output.resize(static_cast<size_t>(written + final));
    return output;
}

bool isBase64Char(char c) {
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '+' ||
           c == '/';
}

}  // namespace

std::u16string ToUtf16(std::string_view utf8) {
    std::u16string out;
    size_t i = 0;
    while (i < utf8.size()) {
        const auto lead = static_cast<uint8_t>(utf8[i]);
        // The lead byte gives the count of continuation bytes: 0xxxxxxx none, 110xxxxx one,
        // 1110xxxx two, 11110xxx three; any other lead, such as a stray continuation byte, is -1
        // and invalid.
        int extra = lead < 0x80 ? 0 : (lead >> 5) == 0x6 ? 1 : (lead >> 4) == 0xE ? 2 : (lead >> 3) == 0x1E ? 3 : -1;
        char32_t cp = extra == 0 ? lead : extra == 1 ? lead & 0x1F : extra == 2 ? lead & 0x0F : lead & 0x07;
        // The whole sequence must fit in the text, so a sequence cut short at the end is invalid.
        bool valid = extra >= 0 && i + static_cast<size_t>(extra) < utf8.size();
        for (int k = 1; valid && k <= extra; ++k) {
            const auto next = static_cast<uint8_t>(utf8[i + static_cast<size_t>(k)]);
            if ((next & 0xC0) != 0x80) valid = false;
            cp = (cp << 6) | (next & 0x3F);
        }
        static constexpr char32_t kMin[] = {0, 0x80, 0x800, 0x10000};
        // Overlong forms, values past U+10FFFF and surrogates are rejected; e.g. C0 80 decodes to
        // 0, below the 0x80 minimum for two bytes.
        if (valid && (cp < kMin[extra] || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF))) valid = false;
        // An invalid sequence costs one U+FFFD and one byte, so decoding picks up again at the
        // very next byte.
        if (!valid) {
            out += u'\uFFFD';
            ++i;
            continue;
        }
        // Code points above the basic plane become a surrogate pair: U+1F600 minus 0x10000 is
        // 0xF600, giving 0xD83D then 0xDE00.
        if (cp >= 0x10000) {
            cp -= 0x10000;
            out += static_cast<char16_t>(0xD800 + (cp >> 10));
            out += static_cast<char16_t>(0xDC00 + (cp & 0x3FF));
        } else {
            out += static_cast<char16_t>(cp);
        }
        i += static_cast<size_t>(extra) + 1;
    }
    return out;
}

std::array<uint8_t, 16> UserNameHash(std::string_view userName) {
    Bytes units;
    for (char16_t unit : ToUtf16(userName)) {
        // Low byte first, so 'A' becomes 41 00.
        units.push_back(static_cast<uint8_t>(unit & 0xFF));
        units.push_back(static_cast<uint8_t>(unit >> 8));
    }
    return md5(units.data(), units.size());
}

Key DeriveKey(const std::array<uint8_t, 16>& hash) {
    std::array<uint8_t, 64> inner, outer;
    inner.fill(0x36);
    outer.fill(0x5C);
    for (size_t i = 0; i < hash.size(); ++i) {
        inner[i] ^= hash[i];
        outer[i] ^= hash[i];
    }
    const auto first = md5(inner.data(), inner.size());
    const auto second = md5(outer.data(), outer.size());
    Key key{};
    // Sixteen bytes from the inner hash and the first eight of the outer hash fill the 24-byte
    // key.
    std::copy(first.begin(), first.end(), key.begin());
    std::copy(second.begin(), second.begin() + (key.size() - first.size()), key.begin() + first.size());
    return key;
}

Key KeyForUser(std::string_view userName) { return DeriveKey(UserNameHash(userName)); }

Bytes PlainBytes(std::string_view password) {
    const std::u16string units = ToUtf16(password);
    // Rounds up to whole 8-byte blocks: "abc" has 3 units and gives 8 bytes, a, b, c and five
    // zeros; an empty password gives no bytes.
    Bytes plain((units.size() + kBlock - 1) / kBlock * kBlock, 0);
    for (size_t i = 0; i < units.size(); ++i) plain[i] = static_cast<uint8_t>(units[i] & 0xFF);
    return plain;
}

std::optional<Bytes> Encrypt(const Bytes& plain, const Key& key) {
    Bytes padded = plain;
    // Always 1 to 8 bytes of padding, each holding the count; an 8-byte plaintext gets a whole
    // extra block of eight 8s, and an empty plaintext becomes one block of 8s.
    const size_t pad = kBlock - plain.size() % kBlock;
    padded.insert(padded.end(), pad, static_cast<uint8_t>(pad));
    return runCipher(padded, key, true);
}

std::optional<Bytes> Decrypt(const Bytes& cipher, const Key& key) {
    if (cipher.empty() || cipher.size() % kBlock != 0) return std::nullopt;
    std::optional<Bytes> plain = runCipher(cipher, key, false);
    // The padding can be checked only on a result of the full length.
    if (!plain || plain->size() != cipher.size()) return std::nullopt;
    const uint8_t pad = plain->back();
    // The last byte must name 1 to 8 padding bytes, and every one of them must hold that value.
    if (pad == 0 || pad > kBlock) return std::nullopt;
    for (size_t i = plain->size() - pad; i < plain->size(); ++i)
        if ((*plain)[i] != pad) return std::nullopt;
    plain->resize(plain->size() - pad);
    return plain;
}

std::string Base64Encode(const Bytes& data) {
    std::string text;
    for (size_t at = 0; at < data.size(); at += kLineBytes) {
        const size_t count = std::min(kLineBytes, data.size() - at);
        // Four characters per started group of three bytes, plus one for the terminating zero that
        // EVP_EncodeBlock writes.
        std::string line(4 * ((count + 2) / 3) + 1, '\0');
        const int length = EVP_EncodeBlock(reinterpret_cast<unsigned char*>(line.data()), data.data() + at,
                                           static_cast<int>(count));
        line.resize(static_cast<size_t>(length));
        text += line;
        // Only full lines end with CR LF; 60 bytes give a 76-character line, CR LF, then 4
        // characters.
        if (count == kLineBytes) text += "\r\n";
    }
    return text;
}

Bytes Base64Decode(std::string_view text) {
    std::string clean;
    for (char c : text) {
        if (c == '\0') break;
        if (isBase64Char(c)) clean += c;
    }
    // Characters left over after whole groups of four: 2 or 3 are padded with '=' and give 1 or 2
    // bytes.
    const size_t rest = clean.size() % 4;
    size_t extraBytes = 0;
    if (rest == 1) clean.pop_back();  // six bits make no byte
    if (rest >= 2) {
        extraBytes = rest - 1;
        clean.append(4 - rest, '=');
    }
    if (clean.empty()) return {};
    Bytes data(clean.size() / 4 * 3);
    const int length = EVP_DecodeBlock(data.data(), reinterpret_cast<const unsigned char*>(clean.data()),
                                       static_cast<int>(clean.size()));
    if (length < 0) return {};
    // EVP_DecodeBlock counts the padded group as three bytes.
    const size_t full = clean.size() / 4 * 3 - (rest >= 2 ? 3 : 0);
    // E.g. "QQ" is padded to "QQ==": full is 3 minus 3, which is 0, and the one extra byte gives a
    // length of 1.
    data.resize(full + extraBytes);
    return data;
}

std::string EncryptPassword(std::string_view password, std::string_view userName) {
    std::optional<Bytes> cipher = Encrypt(PlainBytes(password), KeyForUser(userName));
    return cipher ? Base64Encode(*cipher) : std::string();
}

std::optional<std::string> DecryptPassword(std::string_view text, std::string_view userName) {
    std::optional<Bytes> plain = Decrypt(Base64Decode(text), KeyForUser(userName));
    if (!plain) return std::nullopt;
    std::string password;
    for (uint8_t byte : *plain) {
        if (byte == 0) break;  // the zero fill, or a character whose low byte is zero
        // Any byte outside printable ASCII makes the whole result invalid rather than being
        // skipped.
        if (byte < 32 || byte > 126) return std::nullopt;
        password += static_cast<char>(byte);
    }
    return password;
}

}  // namespace corvane::password_cipher
