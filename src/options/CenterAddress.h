// The address a user may give for the authentication center instead of a built-in host.
#pragma once

#include <cstdint>
#include <optional>
#include <string_view>

namespace corvane {

// A dotted IPv4 address of exactly four decimal fields of one to three digits, each at most
// 255, as the address control shows it; the address in host byte order, or nothing.
std::optional<uint32_t> parseDottedAddress(std::string_view text);

// Addresses no center can have: 0.0.0.0, 255.255.255.255, 127.0.0.1, the private networks
// 10.0.0.0/8, 172.16.0.0/12 and 192.168.0.0/16, and every address from 224.0.0.0 up.
bool isRefusedCenterAddress(uint32_t address);

// One of the service's built-in center host names (exact, case-sensitive).
bool isBuiltInCenterHost(std::string_view host);

}  // namespace corvane
