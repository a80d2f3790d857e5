/*
 * Maps a DialerSituation to the tray icon with its tip and to menu enablement; the helpers call it
 * connected when a handle is held and the last state is Connected, and connecting when a handle is
 * held and the state is neither Connected nor Disconnected.
 */
#include "app/TrayRules.h"

#include "dialer/RasTypes.h"
#include "wizard/MainWindowLink.h"

namespace corvane {

namespace {

bool isConnected(const DialerSituation& d) { return d.hasConnection && d.lastState == RasState::Connected; }

// A connection exists and is neither up nor ended: it is being made.
bool isConnecting(const DialerSituation& d) {
    return d.hasConnection && d.lastState != RasState::Connected && d.lastState != RasState::Disconnected;
}

}  // namespace

TrayIconState trayIconFor(const DialerSituation& dialer) {
    if (dialer.lastState == RasState::Connected) return {IDI_TRAY_CONNECTED, IDS_TIP_CONNECTED};
    if (isConnecting(dialer)) return {IDI_TRAY_CONNECTING, IDS_TIP_CONNECTING};
    return {IDI_TRAY_DISCONNECTED, IDS_TIP_DISCONNECTED};
}

bool isTrayCommandEnabled(int command, const DialerSituation& dialer) {
    switch (command) {
    case ID_VIEW_NETWORK_STATE: return isConnected(dialer);
    case ID_SETTING:
    // Settings and Exit stay usable when idle or connected; only a connection in progress greys
    // them out.
    case ID_EXIT: return !isConnecting(dialer);
    case ID_EDIT_ROUTING_TABLE: return !isConnecting(dialer) && dialer.routeUse;
    case ID_DISCONNECT: return dialer.hasConnection && dialer.lastState != RasState::Disconnected;
    // Commands not listed, such as Open, Help or About, are always enabled.
    default: return true;
    }
}

}  // namespace corvane
