/*
 * Turns field lists into form-post bodies, percent-encoding each value byte by byte with
 * upper-case hex.
 */
#include "center/FormEncoding.h"

namespace corvane {

std::string FormEncode(std::string_view value) {
    static constexpr char kHex[] = "0123456789ABCDEF";
    std::string out;
    // Reserved for the worst case, where every byte becomes three characters.
    out.reserve(value.size() * 3);
    for (unsigned char c : value) {
        bool unreserved = (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') ||
                          c == '-' || c == '.' || c == '_' || c == '~';
        if (unreserved) {
            out += static_cast<char>(c);
        } else {
            out += '%';
            // The high and low nibbles pick the two hex digits: '&' (0x26) becomes %26.
            out += kHex[c >> 4];
            out += kHex[c & 0x0F];
        }
    }
    return out;
}

std::string FormBody(const std::vector<std::pair<std::string_view, std::string_view>>& fields) {
    std::string body;
    for (const auto& [name, value] : fields) {
        // The separator goes only between pairs; names are copied unencoded.
        if (!body.empty()) body += '&';
        body += name;
        body += '=';
        body += FormEncode(value);
    }
    return body;
}

}  // namespace corvane
