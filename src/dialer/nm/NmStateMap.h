// How NetworkManager's VPN activation becomes remote-access dial states and error codes.
//
// Dial states, in the order an L2TP dial reports them:
//   OpenPort(0) PortOpened(1) ConnectDevice(2) DeviceConnected(3) AllDevicesConnected(4)
//   Authenticate(5) AuthProject(10) Projected(18) Authenticated(14) Connected(0x2000)
// A NetworkManager VPN state moves the dial to a point of that road; the states passed on
// the way are reported too, so every dial reports the same road whatever NetworkManager
// skips:
//   VPN state          reported up to
//   (activation asked) OpenPort
//   1 prepare          PortOpened
//   2 need-auth        ConnectDevice
//   3 connect          Authenticate
//   4 ip-config-get    AuthProject
//   5 activated        Connected (through Projected and Authenticated: the addresses are
//                      known before the user counts as authenticated)
//   6 failed, 7 disconnected: the dial fails at the state last reported, with the code of
//                      the reason below; after Connected they end the connection.
//
// Reason (NetworkManager's VPN / active-connection state reason) → error code:
//   0 unknown, 1 none               668 the connection was terminated
//   2 user-disconnected             631 closed by the user
//   3 device-disconnected           668
//   4 service-stopped               629 closed by the remote computer
//   5 ip-config-invalid             720 no usable IP configuration
//   6 connect-timeout               678 the remote computer did not respond
//   7 service-start-timeout         711 the service (plugin) could not be started
//   8 service-start-failed          711
//   9 no-secrets                    703 the password never reached NetworkManager: this
//                                   program's own secret agent failed, which is a fault of
//                                   the program, not of the user's credentials
//   10 login-failed                 691 user name or password not valid
//   11 connection-removed           623 the entry could not be found
//   12 and above                    668
//
// An activation that NetworkManager refuses outright (Refusal below):
//   no network connection up (NetworkManager has no primary connection to carry the VPN)
//                                   769 the server cannot be reached; the user may retry
//   the profile is gone             623
//   the L2TP plugin is missing      711 (fatal: the installation is incomplete)
//   anything else                   711 (NetworkManager cannot start the VPN)
#pragma once

#include <cstdint>
#include <vector>

namespace corvane::nm {

inline constexpr int kVpnPrepare = 1;
inline constexpr int kVpnNeedAuth = 2;
inline constexpr int kVpnConnect = 3;
inline constexpr int kVpnIpConfigGet = 4;
inline constexpr int kVpnActivated = 5;
inline constexpr int kVpnFailed = 6;
inline constexpr int kVpnDisconnected = 7;

// The road of dial states.
const std::vector<int>& dialRoad();

// The index on dialRoad() that a VPN state reaches; -1 for states that do not move the
// dial (unknown, failed, disconnected).
int roadIndexOfVpnState(int vpnState);

// The error code for a failure reason.
std::uint32_t errorCodeOfReason(int reason);

enum class Refusal { NoNetwork, ProfileGone, PluginMissing, Other };

// The error code for an activation NetworkManager refused.
std::uint32_t errorCodeOfRefusal(Refusal refusal);

}  // namespace corvane::nm
