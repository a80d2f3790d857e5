// One route through the tunnel: a host name or dotted address, its net mask and the
// destination that results from the two.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace corvane {

class RouteItem {
public:
    // Everything empty except the single-host mask "255.255.255.255".
    RouteItem();

    // From stored values (the configuration's hostname, netmask and dest-addr). A null
    // host throws std::invalid_argument("Parameter input must not be null."); a null or
    // empty mask becomes "255.255.255.255", a null or empty destination the host name.
    // Resolves the host and re-applies the mask.
    RouteItem(const char* hostName, const char* netMask, const char* destAddr);

    const std::string& hostName() const { return hostName_; }
    const std::string& destAddr() const { return destAddr_; }
    const std::string& netMask() const { return netMask_; }
    const std::string& lastError() const { return lastError_; }
    const std::string& notice() const { return notice_; }

private:
    std::string hostName_;
    std::string destAddr_;
    std::string netMask_ = "255.255.255.255";
    bool resolved_ = false;
    bool maskApplied_ = false;
    std::vector<uint32_t> addresses_;  // network byte order
    std::string lastError_;
    std::string notice_;
};

}  // namespace corvane
