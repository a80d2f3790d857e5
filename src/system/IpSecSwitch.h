// The remote-access service's switch that must keep IPsec off for the wizard's plain L2TP
// connection, behind an interface so that the start-up check can be exercised with any answer.
#pragma once

#include <string>

namespace corvane {

inline constexpr unsigned IDS_IPSEC_SETTING_WRONG = 11301;   // Yes/No/Cancel: fix and reboot?
inline constexpr unsigned IDS_IPSEC_ACCESS_FAILED = 11303;   // %1!d!: the system's error code

struct IpSecCheckResult {
    bool ok = true;
    bool fixable = false;  // the setting can be written (then `message` is 11301)
    std::string message;   // the text to show when not ok
};

class IpSecSwitch {
public:
    virtual ~IpSecSwitch() = default;
    virtual IpSecCheckResult CheckProhibitIpSec() = 0;
    virtual void SetProhibitIpSec() = 0;
};

// Linux: there is no system-wide switch; the connection profile itself turns IPsec off, so
// the check is always ok and setting it has nothing to do.
class LinuxIpSecSwitch final : public IpSecSwitch {
public:
    IpSecCheckResult CheckProhibitIpSec() override { return {}; }
    void SetProhibitIpSec() override {}
};

}  // namespace corvane
