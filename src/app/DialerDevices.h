// The start-up device check answered by the dialer's remote-access service: one device when
// it offers an L2TP VPN device, none otherwise.
#pragma once

#include "app/StartupSteps.h"
#include "dialer/DeviceCheck.h"

namespace corvane {

class DialerDevices final : public RemoteAccessDevices {
public:
    explicit DialerDevices(RemoteAccess& remoteAccess) : remoteAccess_(remoteAccess) {}
    int deviceCount() override { return hasL2tpVpnDevice(remoteAccess_) ? 1 : 0; }

private:
    RemoteAccess& remoteAccess_;
};

}  // namespace corvane
