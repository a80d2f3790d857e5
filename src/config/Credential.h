// One saved login: what the login page fills in and what a successful login stores.
#pragma once

#include <cstdint>
#include <string>

namespace corvane {

struct Credential {
    std::string userName;
    std::string password;  // plain text in memory only; empty when the stored one could not be decrypted
    int64_t expires = 0;   // end of the paid period, seconds since 1970-01-01 UTC
    bool last = false;     // the credential used most recently
};

}  // namespace corvane
