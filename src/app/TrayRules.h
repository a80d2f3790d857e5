// What the tray shows for the dialer's situation: the icon with its tip, and which menu
// commands are enabled.
#pragma once

#include <cstdint>

namespace corvane {

// Tray menu commands.
inline constexpr int ID_VIEW_NETWORK_STATE = 32780;
inline constexpr int ID_SETTING = 32781;
inline constexpr int ID_EDIT_ROUTING_TABLE = 32782;
inline constexpr int ID_DISCONNECT = 32783;
inline constexpr int ID_CUSTOMER_CENTER = 32787;
inline constexpr int ID_HELP = 32788;
inline constexpr int ID_ABOUT = 32789;
inline constexpr int ID_EXIT = 32790;
inline constexpr int ID_OPEN = 32792;

// The dialer as the tray sees it.
struct DialerSituation {
    bool hasConnection = false;  // a connection handle is held
    int lastState = 0;
    bool routeUse = false;  // route use is on and route items exist
};

struct TrayIconState {
    int icon;
    unsigned tipTextId;
};

// 163 connected, 162 while a connection is being made, 161 otherwise.
TrayIconState trayIconFor(const DialerSituation& dialer);

// Whether the menu command `command` is enabled.
bool isTrayCommandEnabled(int command, const DialerSituation& dialer);

}  // namespace corvane
