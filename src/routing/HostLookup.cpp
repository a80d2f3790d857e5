/*
 * Resolves a name to IPv4 addresses with the reentrant gethostbyname2_r and keeps the resolver's
 * order. It wraps that resolver, or any resolver it is given, in a lookup that retries temporary
 * failures and sorts the outcome into Found, NotFound or Failed.
 */
#include "routing/HostLookup.h"

#include <netdb.h>
#include <netinet/in.h>
#include <sys/socket.h>

#include <algorithm>
#include <cerrno>
#include <cstring>

namespace corvane {

int ResolveIPv4(const std::string& name, std::vector<uint32_t>& addresses) {
    std::vector<char> buffer(2048);
    hostent entry{};
    hostent* answer = nullptr;
    int hostError = 0;
    for (;;) {
        int rc = gethostbyname2_r(name.c_str(), AF_INET, &entry, buffer.data(), buffer.size(), &answer, &hostError);
        // A buffer too small for the answer is doubled, starting at 2048 bytes, until it reaches a
        // limit of 1 MiB.
        if (rc == ERANGE && buffer.size() < (1u << 20)) {
            buffer.resize(buffer.size() * 2);
            continue;
        }
        break;
    }
    if (answer) {
        for (char** item = answer->h_addr_list; item && *item; ++item) {
            // An answer whose address length is not four bytes adds nothing.
            if (answer->h_length != sizeof(uint32_t)) break;
            uint32_t address = 0;
            std::memcpy(&address, *item, sizeof address);
            if (std::find(addresses.begin(), addresses.end(), address) == addresses.end())
                addresses.push_back(address);
        }
        // A name whose answer lists no addresses counts as unknown.
        return addresses.empty() ? EAI_NONAME : 0;
    }
    switch (hostError) {
    case HOST_NOT_FOUND:
    case NO_DATA: return EAI_NONAME;
    case TRY_AGAIN: return EAI_AGAIN;
    default: return EAI_FAIL;
    }
}

LookupResult lookupHost(const std::string& name) { return lookupHost(name, ResolveIPv4); }

LookupResult lookupHost(const std::string& name, const ResolveFunction& resolve) {
    LookupResult result;
    for (int attempt = 0;; ++attempt) {
        result.addresses.clear();
        int rc = resolve(name, result.addresses);
        if (rc == 0) {
            result.status = result.addresses.empty() ? LookupStatus::NotFound : LookupStatus::Found;
            return result;
        }
        // Drops any addresses a failing resolver left behind, so a failure never returns a partial
        // list.
        result.addresses.clear();
        // With a limit of 3, attempts 0, 1 and 2 each call the resolver; a third EAI_AGAIN falls
        // through and counts as Failed.
        if (rc == EAI_AGAIN && attempt + 1 < kLookupTryAgainLimit) continue;
#ifdef EAI_NODATA
        if (rc == EAI_NODATA) rc = EAI_NONAME;
#endif
        result.status = rc == EAI_NONAME ? LookupStatus::NotFound : LookupStatus::Failed;
        return result;
    }
}

}  // namespace corvane
