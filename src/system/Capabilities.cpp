/*
 * Reads the effective capability set with a raw capget call and maps capability numbers to kernel
 * names.
 */
#include "system/Capabilities.h"

#include <linux/capability.h>
#include <sys/syscall.h>
#include <unistd.h>

namespace corvane {

bool HasCapability(Capability capability) {
    // capget directly: the two 32-bit words of version 3 cover every capability number.
    __user_cap_header_struct header{_LINUX_CAPABILITY_VERSION_3, 0};
    __user_cap_data_struct data[_LINUX_CAPABILITY_U32S_3]{};
    if (::syscall(SYS_capget, &header, data) != 0) return false;
    const int bit = static_cast<int>(capability);
    // Each 32-bit word holds 32 capabilities: NetAdmin (12) is word 0, bit 12; a failed capget
    // reads as lacking it.
    return (data[bit / 32].effective >> (bit % 32)) & 1u;
}

std::string CapabilityName(Capability capability) {
    switch (capability) {
    case Capability::NetAdmin: return "CAP_NET_ADMIN";
    case Capability::NetRaw: return "CAP_NET_RAW";
    }
    return "CAP_" + std::to_string(static_cast<int>(capability));
}

}  // namespace corvane
