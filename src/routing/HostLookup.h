// IPv4 host-name lookup for route items.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

struct addrinfo;

namespace corvane {

enum class LookupStatus { Found, NotFound, Failed };

struct LookupResult {
    LookupStatus status = LookupStatus::Failed;
    std::vector<uint32_t> addresses;  // network byte order, in the resolver's order
};

// How often a lookup that fails only temporarily (EAI_AGAIN) is asked again before it
// counts as a failure, so a resolver that never settles cannot block the caller forever.
inline constexpr int kLookupTryAgainLimit = 3;

using GetAddrInfoFunction =
    std::function<int(const char* name, const addrinfo* hints, addrinfo** result)>;

// Looks `name` up with getaddrinfo, IPv4 only. Duplicate addresses of the answer (one per
// socket type) are dropped, the resolver's order is kept. "Not found" covers EAI_NONAME and
// EAI_NODATA; every other failure is Failed.
LookupResult lookupHost(const std::string& name);

// Same, over a given getaddrinfo (freeaddrinfo must release its results).
LookupResult lookupHost(const std::string& name, const GetAddrInfoFunction& getAddrInfo);

}  // namespace corvane
