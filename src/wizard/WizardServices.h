// What the program hands the wizard: the services it talks to, and the few settings that
// tests and the demo change (periods of the progress page's timers, HTTP redirections).
#pragma once

#include <QString>

#include <chrono>
#include <functional>

#include "center/ErrorReporter.h"
#include "center/HttpExchange.h"
#include "center/ServerEntry.h"
#include "center/TunnelEcho.h"
#include "options/OptionsResult.h"

class QWidget;

namespace corvane {

class Prompt;
class RemoteAccess;
class RouteTable;

// The periods of the progress page's one-shot timers.
struct ProgressTimerPeriods {
    std::chrono::milliseconds start{100};
    std::chrono::milliseconds connected{500};
    std::chrono::milliseconds retry{1500};
    std::chrono::milliseconds redialAfterLoss{1500};
    std::chrono::milliseconds redialAfterClearing{50};
};

struct WizardServices {
    WizardServices(Prompt& prompt, RemoteAccess& remoteAccess, RouteTable& routeTable)
        : prompt(prompt), remoteAccess(remoteAccess), routeTable(routeTable) {}

    Prompt& prompt;
    RemoteAccess& remoteAccess;
    RouteTable& routeTable;
    // Resolves the server names of the center's reply.
    HostLookup hostLookup = SystemHostLookup;
    // Applied to every center request and server probe.
    HttpOptions httpOptions;
    TunnelEcho::Timing echoTiming;
    // Environment of the error reports (empty: the system's).
    std::function<ReportEnvironment()> reportEnvironment;
    ProgressTimerPeriods timers;
    // Opens an http or https address in the desktop's browser (empty: the system's).
    std::function<bool(const QString& url)> openUrl;
    // Opens the options sheet with the pages of `pageMask` (empty: the settings sheet itself;
    // tests answer for it).
    std::function<OptionsResult(int pageMask, QWidget* owner)> runOptions;
};

}  // namespace corvane
