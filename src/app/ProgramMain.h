// What the program and the demo share: the start-up checks, then the main window with the
// wizard, the silent start, and the event loop.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "wizard/WizardServices.h"

namespace corvane {

class ConfigDocument;
class RemoteAccess;

struct ProgramOptions {
    RemoteAccess& remoteAccess;
    // Runs after the configuration loaded (the demo points it at its own center).
    std::function<void(ConfigDocument&)> afterLoad;
    // Resolves the center's server names (empty: the system's resolver).
    HostLookup hostLookup;
    // Sends requests for these host names elsewhere (libcurl CONNECT_TO entries).
    std::vector<std::string> connectTo;
};

// Needs a QApplication. Returns the process exit code.
int RunProgram(ProgramOptions options);

// "--check" without a display: Qt is told to use its offscreen platform (so the QApplication
// can be made), and RunProgram then writes its messages to standard error instead of showing
// boxes nobody could answer. Call before the QApplication is made.
void PrepareCheckWithoutDisplay(int argc, char** argv);

}  // namespace corvane
