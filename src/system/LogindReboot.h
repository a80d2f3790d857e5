// Restart through systemd-logind on the system bus (org.freedesktop.login1).
#pragma once

#include <memory>
#include <string>

#include "system/Reboot.h"

namespace corvane {

class LogindReboot final : public RebootSteps {
public:
    // `busAddress` empty: the system bus; otherwise the bus at that D-Bus address.
    explicit LogindReboot(std::string busAddress = {});
    ~LogindReboot() override;

    bool openSession() override;       // connects to the bus
    bool enablePrivilege() override;   // CanReboot answers "yes" or "challenge"
    bool requestReboot() override;     // Reboot(interactive = true), polkit may ask the user
    bool disablePrivilege() override;  // nothing is held: always true

private:
    struct Bus;
    std::string busAddress_;
    std::unique_ptr<Bus> bus_;
};

}  // namespace corvane
