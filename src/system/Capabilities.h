// The process's own Linux capabilities. The installed program gets CAP_NET_ADMIN (routes) and
// CAP_NET_RAW (raw ICMP) as file capabilities instead of running as root; started any other
// way it may lack them, and the features that need them say so.
#pragma once

#include <string>

namespace corvane {

// Kernel capability numbers (linux/capability.h).
enum class Capability : int {
    NetAdmin = 12,  // CAP_NET_ADMIN: writing the routing table
    NetRaw = 13,    // CAP_NET_RAW: raw ICMP sockets
};

// True when `capability` is in this process's effective set.
bool HasCapability(Capability capability);

// The kernel's name, e.g. "CAP_NET_ADMIN".
std::string CapabilityName(Capability capability);

}  // namespace corvane
