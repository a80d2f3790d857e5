// varnexcw-demo: the wizard on any desktop, with a substitute authentication center on
// 127.0.0.1 and a simulated VPN service. Its settings live apart from the real program's
// (in $XDG_DATA_HOME/varnexcw-demo, default ~/.local/share/varnexcw-demo), so neither the
// user's saved credentials nor any auto-start entry are touched.
#include <QApplication>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <sys/stat.h>

#include "app/CommandLine.h"
#include "app/ProgramMain.h"
#include "config/ConfigDocument.h"
#include "dialer/SimulatedRemoteAccess.h"
#include "tools/FakeCenter.h"

namespace {

// Points XDG_CONFIG_HOME at the demo's own folder.
void useDemoSettingsFolder() {
    std::string base;
    if (const char* data = std::getenv("XDG_DATA_HOME"); data && *data == '/') {
        base = data;
    } else if (const char* home = std::getenv("HOME"); home && *home) {
        base = std::string(home) + "/.local/share";
    } else {
        base = "/tmp";
    }
    std::string folder = base + "/varnexcw-demo";
    mkdir(base.c_str(), 0700);
    mkdir(folder.c_str(), 0700);
    setenv("XDG_CONFIG_HOME", folder.c_str(), 1);
    // The machine-wide autostart folder as well: the start-up sync must not remove an
    // installed program's system entry on behalf of the demo.
    setenv("XDG_CONFIG_DIRS", (folder + "/xdg").c_str(), 1);
}

}  // namespace

int main(int argc, char** argv) {
    if (auto status = corvane::HandleInfoOptions(argc, argv, corvane::ProgramKind::Demo)) return *status;
    useDemoSettingsFolder();
    corvane::PrepareCheckWithoutDisplay(argc, argv);
    QApplication application(argc, argv);

    corvane::tools::FakeCenter center;
    corvane::tools::AddDemoUsers(center);
    if (!center.start("127.0.0.1", 0)) {
        std::fprintf(stderr, "varnexcw-demo: cannot start the substitute center on 127.0.0.1\n");
        return 1;
    }
    corvane::SimulatedRemoteAccess remoteAccess;
    return corvane::RunProgram({remoteAccess,
                                [&center](corvane::ConfigDocument& config) {
                                    // In memory only: the demo's file keeps the built-in host.
                                    config.SetCenterHost(center.hostText());
                                },
                                [](const std::string& name, std::vector<uint32_t>& addresses) {
                                    const int found = corvane::tools::DemoHostLookup(name, addresses);
                                    return found == 0 ? 0 : corvane::SystemHostLookup(name, addresses);
                                }});
}
