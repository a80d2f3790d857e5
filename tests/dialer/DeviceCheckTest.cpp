/*
 * Checks hasL2tpVpnDevice against a SimulatedRemoteAccess fed with a chosen device list. Only the
 * L2TP entry of the NetworkManager kind counts. The PPTP entry, the upper-case "VPN"/"L2TP" pair
 * and an empty list all give false, and so does a service whose device enumeration fails.
 */
#include <gtest/gtest.h>

#include "dialer/DeviceCheck.h"
#include "dialer/SimulatedRemoteAccess.h"

namespace corvane {
namespace {

TEST(DeviceCheckTest, NeedsAVpnDeviceNamingL2tp) {
    struct Case {
        std::vector<RasDeviceInfo> devices;
        bool expected;
    };
    const Case cases[] = {
        {{{"vpn", "NetworkManager L2TP (org.freedesktop.NetworkManager.l2tp)"}}, true},
        {{{"vpn", "NetworkManager PPTP (org.freedesktop.NetworkManager.pptp)"}}, false},
        {{{"VPN", "L2TP"}}, false},
        {{}, false},
    };
    for (const Case& c : cases) {
        SimulatedRemoteAccess service;
        // A fresh service for each case, so one case's devices never leak into the next.
        service.setDevices(c.devices);
        EXPECT_EQ(hasL2tpVpnDevice(service), c.expected);
    }
}

TEST(DeviceCheckTest, AServiceThatCannotBeAskedHasNoDevice) {
    SimulatedRemoteAccess service;
    // Enumeration returns error 711 here, and the check must still answer false.
    service.failOperation(SimulatedRemoteAccess::Operation::EnumDevices, 711);
    EXPECT_FALSE(hasL2tpVpnDevice(service));
}

}  // namespace
}  // namespace corvane
