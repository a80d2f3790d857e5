// IPv4 host-name lookup for route items and server names.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace corvane {

enum class LookupStatus { Found, NotFound, Failed };

struct LookupResult {
    LookupStatus status = LookupStatus::Failed;
    std::vector<uint32_t> addresses;  // network byte order, in the resolver's order
};

// How often a lookup that fails only temporarily (EAI_AGAIN) is asked again before it
// counts as a failure, so a resolver that never settles cannot block the caller forever.
inline constexpr int kLookupTryAgainLimit = 3;

// A resolver: fills `addresses` (network byte order) and returns 0 or a getaddrinfo error
// code (EAI_NONAME, EAI_AGAIN, EAI_FAIL).
using ResolveFunction = std::function<int(const std::string& name, std::vector<uint32_t>& addresses)>;

// The system resolver's IPv4 answer for `name` (hosts file, DNS, … as the system is set up),
// in the order the resolver gave it, without repeats. getaddrinfo is not used: it re-sorts
// the addresses by its destination-selection rules, and the order of the answer decides which
// server is dialed first and in which order routes are made. EAI_NONAME covers an unknown
// name and a name without an IPv4 address.
int ResolveIPv4(const std::string& name, std::vector<uint32_t>& addresses);

// Looks `name` up with ResolveIPv4. "Not found" covers EAI_NONAME and EAI_NODATA; every other
// failure is Failed.
LookupResult lookupHost(const std::string& name);

// Same, over a given resolver.
LookupResult lookupHost(const std::string& name, const ResolveFunction& resolve);

}  // namespace corvane
