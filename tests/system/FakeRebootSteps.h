// Reboot steps that record the calls and fail the chosen ones; nothing is restarted.
#pragma once

#include <string>
#include <vector>

#include "system/Reboot.h"

namespace corvane::testing {

class FakeRebootSteps : public RebootSteps {
public:
    bool failOpen = false, failEnable = false, failRequest = false, failDisable = false;
    std::vector<std::string> calls;

    bool openSession() override { return step("open", failOpen); }
    bool enablePrivilege() override { return step("enable", failEnable); }
    bool requestReboot() override { return step("reboot", failRequest); }
    bool disablePrivilege() override { return step("disable", failDisable); }

private:
    bool step(const char* name, bool fail) {
        calls.push_back(name);
        return !fail;
    }
};

}  // namespace corvane::testing
