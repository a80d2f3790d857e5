/*
 * Runs the four restart steps strictly in order. Each step that answers false raises an error
 * prompt with its own message under the program's title, and the remaining steps still run.
 */
#include "system/Reboot.h"

#include "base/Strings.h"

namespace corvane {

namespace {

constexpr unsigned IDS_APP_TITLE = 2001;

void tell(Prompt& prompt, unsigned id) {
    prompt.ask(loadString(id), loadString(IDS_APP_TITLE), PromptButtons::Ok, PromptIcon::Error);
}

}  // namespace

void Reboot(RebootSteps& steps, Prompt& prompt) {
    if (!steps.openSession()) tell(prompt, IDS_REBOOT_OPEN_FAILED);
    if (!steps.enablePrivilege()) tell(prompt, IDS_REBOOT_ENABLE_FAILED);
    if (!steps.requestReboot()) tell(prompt, IDS_REBOOT_REQUEST_FAILED);
    if (!steps.disablePrivilege()) tell(prompt, IDS_REBOOT_DISABLE_FAILED);
}

}  // namespace corvane
