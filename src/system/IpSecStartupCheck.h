// The first start-up step: the IPsec switch must be right before the program may run.
#pragma once

#include "base/Prompt.h"
#include "system/IpSecSwitch.h"
#include "system/Reboot.h"

namespace corvane {

// Checks the switch. Ok → true. Not fixable → its message (11303) with OK, false. Fixable →
// its message (11301) with Yes/No/Cancel: Yes sets the switch and restarts the computer
// (false, the process ends without waiting); No → false; Cancel → true, nothing changed.
bool RunIpSecStartupCheck(IpSecSwitch& ipsec, Prompt& prompt, RebootSteps& reboot);

}  // namespace corvane
