/*
 * Answers whether the remote-access service lists an L2TP VPN device, by scanning its device list.
 */
#include "dialer/DeviceCheck.h"

#include <vector>

namespace corvane {

bool hasL2tpVpnDevice(RemoteAccess& remoteAccess) {
    std::vector<RasDeviceInfo> devices;
    // A nonzero result from enumDevices counts as no device.
    if (remoteAccess.enumDevices(devices) != 0) return false;
    for (const RasDeviceInfo& device : devices) {
        if (device.deviceType == "vpn" && device.deviceName.find("L2TP") != std::string::npos) return true;
    }
    return false;
}

}  // namespace corvane
