// The network check's table read from the kernel: links from /sys/class/net, IPv4 addresses
// from getifaddrs, with the Linux link types and operational states mapped onto the
// interface-MIB codes of NetworkCheck.h.
#pragma once

#include <string>
#include <string_view>

#include "app/StartupSteps.h"

namespace corvane {

// ARPHRD_* link type → interface type.
unsigned InterfaceTypeFromLinkType(unsigned linkType);

// The kernel's operstate text and carrier (IFF_RUNNING) → operational status. A working
// link is "connected" for point-to-point types and "operational" for the others, as the
// classic table reports them; "unknown" is a driver that does not track the state, so its
// carrier decides.
unsigned OperStatusFrom(std::string_view operState, bool running, unsigned interfaceType);

class LinuxNetworkInterfaces final : public NetworkInterfaces {
public:
    explicit LinuxNetworkInterfaces(std::string sysClassNet = "/sys/class/net")
        : sysClassNet_(std::move(sysClassNet)) {}
    NetworkTable read() override;

private:
    std::string sysClassNet_;
};

}  // namespace corvane
