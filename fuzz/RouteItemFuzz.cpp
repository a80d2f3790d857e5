// Route items typed or stored: host, mask and destination of any text. Runs in a private
// network namespace so host-name lookups fail at once instead of waiting on a resolver.
#include <sched.h>

#include <cstdint>
#include <cstdlib>
#include <stdexcept>
#include <string>
#include <string_view>

#include "routing/RouteItem.h"

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    if (unshare(CLONE_NEWNET) != 0) std::abort();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    std::string input(reinterpret_cast<const char*>(data), size);
    std::string parts[3];
    size_t part = 0;
    for (char c : input) {
        if (c == '\n' && part < 2) { ++part; continue; }
        if (c != '\0') parts[part] += c;
    }
    corvane::RouteItem stored(parts[0].c_str(), parts[1].c_str(), parts[2].c_str());
    corvane::RouteItem copy(stored);
    copy.validate(true);
    copy.checkNetmask(parts[1]);
    copy.setNetmask(parts[2]);
    copy.addressTextAt(0);
    corvane::RouteItem typed;
    typed.setHostName(parts[2]);
    typed.setNetmask(parts[1]);
    typed = stored;
    typed.sameAs(copy);
    typed.nameEquals(parts[0]);
    return 0;
}
