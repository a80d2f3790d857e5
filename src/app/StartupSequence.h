// The process start-up before any window exists: the IPsec check, the locale, the XML library,
// a remote-access device, a working network, the single-instance lock; then the configuration
// load that ends the process with kConfigLoadFailedExitCode when it fails.
#pragma once

#include <sysexits.h>

#include <functional>

#include "app/StartupSteps.h"
#include "base/Prompt.h"

namespace corvane {

class ConfigDocument;

// EX_CONFIG (78): a configuration error, in the 8 bits a parent process receives.
inline constexpr int kConfigLoadFailedExitCode = 78;
static_assert(kConfigLoadFailedExitCode == EX_CONFIG);
// Exit code of a start-up check that stopped the program.
inline constexpr int kStartupStoppedExitCode = 1;

inline constexpr unsigned IDS_OLE_INIT_FAILED = 100;
inline constexpr unsigned IDS_SOCKETS_INIT_FAILED = 103;
inline constexpr unsigned IDS_APP_TITLE = 2001;
inline constexpr unsigned IDS_SETTING_ERROR = 2005;
inline constexpr unsigned IDS_ALREADY_RUNNING = 2006;
inline constexpr unsigned IDS_XML_INIT_FAILED = 11106;
inline constexpr unsigned IDS_NO_RAS_DEVICE = 11401;
inline constexpr unsigned IDS_NO_NETWORK = 11402;

struct StartupEnvironment {
    // The IPsec switch check with its questions; true: go on. Empty: nothing to check.
    std::function<bool(Prompt&)> ipSecCheck;
    XmlLibrary& xml;
    RemoteAccessDevices& devices;
    NetworkInterfaces& network;
    InstanceLock& lock;
};

class StartupSequence {
public:
    StartupSequence(StartupEnvironment environment, Prompt& prompt);
    // Ends the XML library if run() started it (after everything that uses it is gone).
    ~StartupSequence();
    StartupSequence(const StartupSequence&) = delete;
    StartupSequence& operator=(const StartupSequence&) = delete;

    // Runs the checks in order; a failing one shows its message and the result is false (the
    // process ends). The network check always runs: the OS-version rule that skipped it on
    // some Windows versions has no counterpart here.
    bool run();

private:
    void tell(unsigned messageId);

    StartupEnvironment environment_;
    Prompt& prompt_;
    bool xmlStarted_ = false;
};

// Loads the configuration. On failure shows its LastError with the caption
// "Setting Error - Corvane Connection Wizard" and returns false; the caller then ends the
// process with kConfigLoadFailedExitCode.
bool LoadConfigurationOrReport(ConfigDocument& config, Prompt& prompt);

// Shows why the configuration did not load (its LastError) with that caption.
void ReportConfigurationError(const ConfigDocument& config, Prompt& prompt);

}  // namespace corvane
