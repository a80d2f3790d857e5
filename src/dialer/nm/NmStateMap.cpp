/*
 * Translates NetworkManager VPN states and failure reasons into the remote-access dial states and
 * error codes the dialer reports. dialRoad gives the fixed order of dial states.
 * roadIndexOfVpnState gives the index on that order a VPN state reaches. The two error functions
 * map a reason number or a refusal kind to a RasError code.
 */
#include "dialer/nm/NmStateMap.h"

#include "dialer/RasTypes.h"

namespace corvane::nm {

const std::vector<int>& dialRoad() {
    // A function-local static built once on first call; indexes from roadIndexOfVpnState point
    // into this order. For example, kVpnConnect gives 5, which is Authenticate.
    static const std::vector<int> road = {
        RasState::OpenPort,       RasState::PortOpened,      RasState::ConnectDevice,
        RasState::DeviceConnected, RasState::AllDevicesConnected, RasState::Authenticate,
        RasState::AuthProject,    RasState::Projected,       RasState::Authenticated,
        RasState::Connected};
    return road;
}

int roadIndexOfVpnState(int vpnState) {
    switch (vpnState) {
        case kVpnPrepare: return 1;
        case kVpnNeedAuth: return 2;
        case kVpnConnect: return 5;
        case kVpnIpConfigGet: return 6;
        // Index 9 is the last entry, Connected.
        case kVpnActivated: return 9;
        default: return -1;
    }
}

std::uint32_t errorCodeOfReason(int reason) {
    switch (reason) {
        case 2: return RasError::UserDisconnection;
        case 4: return RasError::PortDisconnected;
        case 5: return RasError::PppNoProtocolsConfigured;
        case 6: return RasError::NoAnswer;
        case 7:
        case 8: return RasError::CannotInitialize;
        case 9: return RasError::InteractiveMode;
        case 10: return RasError::AuthenticationFailure;
        case 11: return RasError::CannotFindPhonebookEntry;
        // Reasons 0, 1 and 3, and every reason from 12 upward, land here.
        default: return RasError::Disconnection;
    }
}

std::uint32_t errorCodeOfRefusal(Refusal refusal) {
    switch (refusal) {
        case Refusal::NoNetwork: return RasError::Unreachable;
        case Refusal::ProfileGone: return RasError::CannotFindPhonebookEntry;
        case Refusal::PluginMissing:
        case Refusal::Other: return RasError::CannotInitialize;
    }
    // Reached only when refusal holds a value outside its enumerators.
    return RasError::CannotInitialize;
}

}  // namespace corvane::nm
