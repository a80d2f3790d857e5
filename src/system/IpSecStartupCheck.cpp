/*
 * Runs the IPsec switch check before start-up and turns the user's answer into whether the program
 * may continue.
 */
#include "system/IpSecStartupCheck.h"

#include "base/Strings.h"

namespace corvane {

namespace {
constexpr unsigned IDS_APP_TITLE = 2001;
}

bool RunIpSecStartupCheck(IpSecSwitch& ipsec, Prompt& prompt, RebootSteps& reboot) {
    const IpSecCheckResult check = ipsec.CheckProhibitIpSec();
    if (check.ok) return true;
    const std::string title = loadString(IDS_APP_TITLE);
    if (!check.fixable) {
        prompt.ask(check.message, title, PromptButtons::Ok, PromptIcon::Error);
        return false;
    }
    // Only Cancel lets the program go on, with the switch unchanged; Yes writes the switch, hands
    // the restart to Reboot and still answers false.
    switch (prompt.ask(check.message, title, PromptButtons::YesNoCancel, PromptIcon::Question)) {
    case IDYES:
        ipsec.SetProhibitIpSec();
        Reboot(reboot, prompt);
        return false;
    case IDCANCEL:
        return true;
    default:  // No, or the box closed some other way
        return false;
    }
}

}  // namespace corvane
