// Saved passwords: any stored text decrypts to a password or to nothing, never crashes;
// any password survives the round trip.
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "config/PasswordCipher.h"

using namespace corvane::password_cipher;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    std::string_view input(reinterpret_cast<const char*>(data), size);
    size_t cut = input.find('\n');
    std::string_view user = cut == std::string_view::npos ? std::string_view("user") : input.substr(0, cut);
    std::string_view rest = cut == std::string_view::npos ? input : input.substr(cut + 1);
    Key key = KeyForUser(user);

    // Stored text of any shape.
    Bytes cipher = Base64Decode(rest);
    Decrypt(cipher, key);

    // Round trip of the same bytes as a password.
    auto encrypted = Encrypt(PlainBytes(rest), key);
    if (!encrypted) std::abort();
    Bytes decoded = Base64Decode(Base64Encode(*encrypted));
    if (decoded != *encrypted) std::abort();
    auto plain = Decrypt(decoded, key);
    if (!plain || *plain != PlainBytes(rest)) std::abort();
    return 0;
}
