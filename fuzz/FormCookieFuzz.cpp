// Form fields and cookies: an encoded value decodes to itself and carries no separator.
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "center/CenterAuthenticator.h"
#include "center/FormEncoding.h"

namespace {

// Returns the value of a hex digit in either case, or -1 for anything else, so decode can reject
// bad escapes.
int hexValue(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    return -1;
}

// application/x-www-form-urlencoded decoding; aborts on anything a form parser would
// split or misread.
std::string decode(std::string_view text) {
    std::string out;
    // Example: "a%2Bb+c" decodes to "a+b c". A separator character that is not escaped aborts the
    // run.
    for (size_t i = 0; i < text.size(); ++i) {
        char c = text[i];
        if (c == '&' || c == '=' || c == ';' || c == '\r' || c == '\n' || c == ' ') std::abort();
        if (c == '+') {
            out += ' ';
        } else if (c == '%') {
            // A '%' needs two more characters: "%41" at the end of the text passes, while a
            // trailing "%4" aborts.
            if (i + 2 >= text.size()) std::abort();
            int high = hexValue(text[i + 1]), low = hexValue(text[i + 2]);
            if (high < 0 || low < 0) std::abort();
            out += static_cast<char>(high * 16 + low);
            i += 2;
        } else {
            out += c;
        }
    }
    return out;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    std::string_view input(reinterpret_cast<const char*>(data), size);
    if (decode(corvane::FormEncode(input)) != input) std::abort();
    std::string body = corvane::FormBody({{"username", input}, {"password", input}});
    // The count is the number of '&' plus one. Both values come from the fuzz input, so exactly 2
    // shows that encoding let no '&' in the input through.
    size_t fields = 1;
    for (char c : body) fields += c == '&';
    if (fields != 2) std::abort();
    std::string pair = corvane::CookiePair(input);
    if (pair.find(';') != std::string::npos) std::abort();
    return 0;
}
