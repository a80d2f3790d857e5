#include "routing/HostLookup.h"

#include <netdb.h>
#include <netinet/in.h>
#include <sys/socket.h>

#include <algorithm>

namespace corvane {

LookupResult lookupHost(const std::string& name) {
    return lookupHost(name, [](const char* n, const addrinfo* hints, addrinfo** result) {
        return ::getaddrinfo(n, nullptr, hints, result);
    });
}

LookupResult lookupHost(const std::string& name, const GetAddrInfoFunction& getAddrInfo) {
    addrinfo hints{};
    hints.ai_family = AF_INET;
    hints.ai_socktype = SOCK_STREAM;  // one entry per address instead of one per socket type

    LookupResult result;
    for (int attempt = 0;; ++attempt) {
        addrinfo* answer = nullptr;
        int rc = getAddrInfo(name.c_str(), &hints, &answer);
        if (rc == 0) {
            for (const addrinfo* ai = answer; ai; ai = ai->ai_next) {
                if (ai->ai_family != AF_INET || !ai->ai_addr) continue;
                uint32_t address = reinterpret_cast<const sockaddr_in*>(ai->ai_addr)->sin_addr.s_addr;
                if (std::find(result.addresses.begin(), result.addresses.end(), address) ==
                    result.addresses.end())
                    result.addresses.push_back(address);
            }
            if (answer) freeaddrinfo(answer);
            result.status = result.addresses.empty() ? LookupStatus::NotFound : LookupStatus::Found;
            return result;
        }
        if (rc == EAI_AGAIN && attempt + 1 < kLookupTryAgainLimit) continue;
#ifdef EAI_NODATA
        if (rc == EAI_NODATA) rc = EAI_NONAME;
#endif
        result.status = rc == EAI_NONAME ? LookupStatus::NotFound : LookupStatus::Failed;
        return result;
    }
}

}  // namespace corvane
