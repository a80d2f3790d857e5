// Private message numbers exchanged between workers and windows.
#pragma once

#include <cstdint>

namespace corvane {

inline constexpr unsigned MSG_AUTH_RESULT = 0x1400;    // authentication worker → login page
inline constexpr unsigned MSG_REPORT_RESULT = 0x1401;  // error-report worker → progress page
inline constexpr unsigned MSG_CLEAR_RESULT = 0x1402;   // session-clearing worker → page
inline constexpr unsigned MSG_SEARCH_RESULT = 0x0FCD;  // search waiter → progress page
inline constexpr unsigned MSG_TRAY_ICON = 0x465;       // tray icon → main window
inline constexpr unsigned MSG_SET_WIZARD_BUTTONS = 0x470;  // pages → sheet, lParam = flags
inline constexpr unsigned MSG_RETRY_TRACKBAR_ZERO = 0x0FD6;  // connection options page

// The dialer's message ("corvane ras connector"). Registered window messages live in
// 0xC000…0xFFFF; this process registers exactly one, so its number is fixed.
inline constexpr unsigned RasConnectorMessage = 0xC000;

// MSG_SEARCH_RESULT wParam values.
inline constexpr uintptr_t SEARCH_COMPLETED = 0x12;
inline constexpr uintptr_t SEARCH_FAILED = 2;

}  // namespace corvane
