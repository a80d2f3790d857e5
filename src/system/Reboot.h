// Restarting the computer: the platform's steps behind an interface, and the sequence that
// runs them and tells the user about each step that failed.
#pragma once

#include "base/Prompt.h"

namespace corvane {

// Message ids of the step failures.
inline constexpr unsigned IDS_REBOOT_OPEN_FAILED = 11311;     // "OpenProcessToken failed."
inline constexpr unsigned IDS_REBOOT_ENABLE_FAILED = 11312;   // "AdjustTokenPrivileges enable failed."
inline constexpr unsigned IDS_REBOOT_REQUEST_FAILED = 11313;  // "InitiateSystemShutdown failed."
inline constexpr unsigned IDS_REBOOT_DISABLE_FAILED = 11314;  // "AdjustTokenPrivileges disable failed."

// The platform's steps of a restart; each answers whether it succeeded.
class RebootSteps {
public:
    virtual ~RebootSteps() = default;
    // Gets hold of the system's power management (process token / system bus).
    virtual bool openSession() = 0;
    // Makes sure this process may restart the computer (shutdown privilege / logind's answer).
    virtual bool enablePrivilege() = 0;
    // Asks the system to restart now, without forcing applications closed.
    virtual bool requestReboot() = 0;
    // Gives up the right taken by enablePrivilege.
    virtual bool disablePrivilege() = 0;
};

// Runs the four steps in order. A failed step shows its message with an OK button and the
// sequence goes on, so the restart is always asked for.
void Reboot(RebootSteps& steps, Prompt& prompt);

}  // namespace corvane
