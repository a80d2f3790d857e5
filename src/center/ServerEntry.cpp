/*
 * Resolves a VPN server name to its IPv4 addresses through a replaceable lookup and formats names
 * and addresses for display. The constructor runs the lookup once and leaves either an address
 * list or an error text, never both. displayName applies ServerDisplayName with the build's domain
 * suffix.
 */
#include "center/ServerEntry.h"

#include <arpa/inet.h>
#include <netdb.h>
#include <sys/socket.h>

#include "base/BuildSettings.h"
#include "base/Strings.h"
#include "routing/HostLookup.h"

namespace corvane {

int SystemHostLookup(const std::string& name, std::vector<uint32_t>& addresses) {
    return ResolveIPv4(name, addresses);
}

ServerEntry::ServerEntry(std::string name, const HostLookup& lookup) : name_(std::move(name)) {
    // The lookup takes at most 255 characters of the name.
    std::string query = name_.substr(0, 255);
    int error = 0;
    // At most kTryAgainRepeats + 1 lookups run, which is 4 with 3 repeats. Any answer other than
    // EAI_AGAIN ends the loop, success included.
    for (int attempt = 0; attempt <= kTryAgainRepeats; ++attempt) {
        addresses_.clear();
        error = lookup(query, addresses_);
        if (error != EAI_AGAIN) break;
    }
    // A partly filled list from a failed lookup is dropped, so callers see either addresses or an
    // error text.
    if (error != 0) {
        addresses_.clear();
        errorText_ = loadString(error == EAI_NONAME || error == EAI_NODATA ? 11208 : 11209);
        return;
    }
    single_ = addresses_.size() == 1;
}

std::string ServerEntry::displayName() const { return ServerDisplayName(name_, build::kDomainSuffix); }

std::string ServerDisplayName(std::string_view name, std::string_view domainSuffix) {
    if (domainSuffix.empty()) return std::string(name);
    size_t pos = name.find(domainSuffix);
    // A suffix at position 0 would leave an empty name, so the name stays whole. With the suffix
    // ".srv", "a.srv" gives "a".
    if (pos == std::string_view::npos || pos == 0) return std::string(name);
    return std::string(name.substr(0, pos));
}

std::string DottedAddress(uint32_t address) {
    in_addr in{};
    in.s_addr = address;
    char text[INET_ADDRSTRLEN] = {};
    inet_ntop(AF_INET, &in, text, sizeof text);
    return text;
}

}  // namespace corvane
