/*
 * Checks an address the user types for the authentication center: it parses the dotted text into
 * one number, refuses the address kinds listed in the header, and recognises the built-in host
 * names.
 */
#include "options/CenterAddress.h"

#include <algorithm>

#include "base/BuildSettings.h"

namespace corvane {

std::optional<uint32_t> parseDottedAddress(std::string_view text) {
    uint32_t address = 0;
    int fields = 0;
    size_t i = 0;
    while (fields < 4) {
        size_t digits = 0;
        uint32_t field = 0;
        // At most three digits are read, so "1234" leaves a fourth digit that then fails the dot
        // check; leading zeros pass, so "010" gives 10.
        while (i < text.size() && text[i] >= '0' && text[i] <= '9' && digits < 3) {
            field = field * 10 + static_cast<uint32_t>(text[i] - '0');
            ++i;
            ++digits;
        }
        if (digits == 0 || field > 255) return std::nullopt;
        address = (address << 8) | field;
        if (++fields < 4) {
            if (i >= text.size() || text[i] != '.') return std::nullopt;
            ++i;
        }
    }
    // Anything after the fourth field, such as a trailing dot or space, refuses the whole text.
    if (i != text.size()) return std::nullopt;
    return address;
}

bool isRefusedCenterAddress(uint32_t address) {
    auto in = [address](uint32_t network, int prefix) { return (address >> (32 - prefix)) == (network >> (32 - prefix)); };
    return address == 0 || address == 0xFFFFFFFFu || address == 0x7F000001u || in(0x0A000000u, 8) ||
           in(0xAC100000u, 12) || in(0xC0A80000u, 16) || (address >> 24) >= 224;
}

bool isBuiltInCenterHost(std::string_view host) {
    return std::find(build::kCenterHosts.begin(), build::kCenterHosts.end(), host) != build::kCenterHosts.end();
}

}  // namespace corvane
