/*
 * Pins the tables that map NetworkManager VPN states, failure reasons and refusals onto the
 * dialer's road of states and its numeric error codes.
 */
#include <gtest/gtest.h>

#include "dialer/RasTypes.h"
#include "dialer/nm/NmStateMap.h"

namespace corvane::nm {
namespace {

TEST(NmStateMapTest, VpnStatesMoveAlongTheRoad) {
    const auto& road = dialRoad();
    EXPECT_EQ(road.front(), RasState::OpenPort);
    EXPECT_EQ(road.back(), RasState::Connected);
    struct Case {
        int vpnState;
        int reached;
    };
    // Each VPN state maps to the index of the road state it has reached, for example kVpnPrepare →
    // PortOpened and kVpnActivated → Connected.
    for (const Case c : {Case{kVpnPrepare, RasState::PortOpened}, Case{kVpnNeedAuth, RasState::ConnectDevice},
                         Case{kVpnConnect, RasState::Authenticate}, Case{kVpnIpConfigGet, RasState::AuthProject},
                         Case{kVpnActivated, RasState::Connected}}) {
        int index = roadIndexOfVpnState(c.vpnState);
        ASSERT_GE(index, 0);
        EXPECT_EQ(road[static_cast<std::size_t>(index)], c.reached) << c.vpnState;
    }
    // States not on the road (0, failed, disconnected, and an unknown 99) give -1.
    for (int state : {0, kVpnFailed, kVpnDisconnected, 99}) EXPECT_EQ(roadIndexOfVpnState(state), -1);
}

TEST(NmStateMapTest, FailureReasonsBecomeErrorCodes) {
    struct Case {
        int reason;
        std::uint32_t code;
    };
    // Several reasons share a code: 0 and 14 both give 668, and 7 and 8 both give 711.
    for (const Case c : {Case{0, 668}, Case{2, 631}, Case{4, 629}, Case{5, 720}, Case{6, 678}, Case{7, 711},
                         Case{8, 711}, Case{9, 703}, Case{10, 691}, Case{11, 623}, Case{14, 668}}) {
        EXPECT_EQ(errorCodeOfReason(c.reason), c.code) << c.reason;
    }
}

// Only a missing plugin (or a NetworkManager that cannot start the VPN) is the fatal 711; no
// network is a failure the user can retry once a network is up.
TEST(NmStateMapTest, RefusalsBecomeErrorCodes) {
    struct Case {
        Refusal refusal;
        std::uint32_t code;
    };
    // NoNetwork gives 769 and ProfileGone gives 623, while a missing plugin or any other refusal
    // gives 711.
    for (const Case c : {Case{Refusal::NoNetwork, 769}, Case{Refusal::ProfileGone, 623},
                         Case{Refusal::PluginMissing, 711}, Case{Refusal::Other, 711}}) {
        EXPECT_EQ(errorCodeOfRefusal(c.refusal), c.code) << static_cast<int>(c.refusal);
    }
}

}  // namespace
}  // namespace corvane::nm
