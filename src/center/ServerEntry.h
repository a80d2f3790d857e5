// One VPN server name of the center's reply with the IPv4 addresses it resolved to.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace corvane {

// A host-name lookup: fills `addresses` (network byte order, in the answer's order) and
// returns 0 or a getaddrinfo error code (EAI_NONAME, EAI_AGAIN, …).
using HostLookup = std::function<int(const std::string& name, std::vector<uint32_t>& addresses)>;

// The system resolver's IPv4 addresses in the order of its answer (ResolveIPv4).
int SystemHostLookup(const std::string& name, std::vector<uint32_t>& addresses);

class ServerEntry {
public:
    // How often a lookup answered "try again" is repeated before giving up, so a resolver
    // that keeps answering so cannot hold the caller.
    static constexpr int kTryAgainRepeats = 3;

    // Stores `name` and resolves it: every address of the answer in order, the single flag
    // when there is exactly one; on failure the error text 11208 (no such host) or 11209.
    explicit ServerEntry(std::string name, const HostLookup& lookup = SystemHostLookup);

    const std::string& name() const { return name_; }
    const std::vector<uint32_t>& addresses() const { return addresses_; }
    const std::string& errorText() const { return errorText_; }
    bool isSingle() const { return single_; }

    // Set by the server search when it has put the addresses in speed order.
    void setAddresses(std::vector<uint32_t> addresses) { addresses_ = std::move(addresses); }
    void setSingle(bool single) { single_ = single; }

    // The name without the service's own domain suffix (cut only when it starts after the
    // first character).
    std::string displayName() const;

private:
    std::string name_;
    std::vector<uint32_t> addresses_;
    std::string errorText_;
    bool single_ = false;
};

// The display rule on its own, with the suffix given.
std::string ServerDisplayName(std::string_view name, std::string_view domainSuffix);

// Dotted-decimal form of an address in network byte order.
std::string DottedAddress(uint32_t address);

}  // namespace corvane
