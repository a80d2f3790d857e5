// What the program and the demo share: the start-up checks, the configuration load and,
// until the wizard window takes its place, a small window about what was loaded.
#pragma once

#include <functional>
#include <string>

namespace corvane {

class ConfigDocument;
class RemoteAccess;

struct ProgramOptions {
    RemoteAccess& remoteAccess;
    // Runs after the configuration loaded; returns extra lines for the window.
    std::function<std::string(ConfigDocument&)> afterLoad;
};

// Needs a QApplication. Returns the process exit code.
int RunProgram(ProgramOptions options);

// "--check" without a display: Qt is told to use its offscreen platform (so the QApplication
// can be made), and RunProgram then writes its messages to standard error instead of showing
// boxes nobody could answer. Call before the QApplication is made.
void PrepareCheckWithoutDisplay(int argc, char** argv);

}  // namespace corvane
