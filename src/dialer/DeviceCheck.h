// The start-up device check: a remote-access device for L2TP VPN connections exists.
#pragma once

#include "dialer/RemoteAccess.h"

namespace corvane {

// True when the service lists a device of type exactly "vpn" whose name contains "L2TP".
// False when there is none or the service cannot be asked (not running).
bool hasL2tpVpnDevice(RemoteAccess& remoteAccess);

}  // namespace corvane
