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

// The tunnel's client address the demo's center announces for every subscriber.
constexpr const char* kAnnouncedAddress = "10.20.30.40";

// How the demo's dials go, by subscriber: "drop" loses its first connection after a few
// seconds, "refused" is refused with 691 once, "mismatch" first gets another address than
// the announced one, and nobody reaches vpn0. Everything else connects.
corvane::SimulatedRemoteAccess::DialChooser demoDials() {
    auto dialsOf = std::make_shared<std::map<std::string, int>>();
    return [dialsOf](const corvane::RasDialParams& params) -> std::optional<corvane::SimulatedDial> {
        corvane::SimulatedDial dial;
        dial.stepDelay = std::chrono::milliseconds(400);  // a dial takes a few seconds, as a real one does
        dial.clientAddress = kAnnouncedAddress;
        if (params.phoneNumber.rfind("127.0.9.", 0) == 0) {
            dial.failAtState = corvane::RasState::ConnectDevice;
            dial.failCode = 678;  // the remote computer did not respond
            return dial;
        }
        const int earlier = (*dialsOf)[params.userName]++;
        if (params.userName == "drop" && earlier == 0) dial.dropAfter = std::chrono::seconds(8);
        if (params.userName == "refused" && earlier == 0) {
            dial.failAtState = corvane::RasState::Authenticate;
            dial.failCode = 691;
        }
        if (params.userName == "mismatch" && earlier == 0) dial.clientAddress = "10.20.99.99";
        return dial;
    };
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
    remoteAccess.setDialChooser(demoDials());
    // The server search's probes of the demo's servers reach the substitute center.
    std::vector<std::string> probes;
    for (const char* address : {"127.0.2.1", "127.0.2.2", "127.0.2.3"})
        probes.push_back(std::string(address) + ":80:127.0.0.1:" + std::to_string(center.port()));
    return corvane::RunProgram({remoteAccess,
                                [&center](corvane::ConfigDocument& config) {
                                    // In memory only: the demo's file keeps the built-in host.
                                    config.SetCenterHost(center.hostText());
                                    // Retries on, so the recovery paths can be watched.
                                    config.SetRetryEnabled(true);
                                    config.SetRetryLimit(2);
                                    config.SetRetryAlternative(true);
                                },
                                [](const std::string& name, std::vector<uint32_t>& addresses) {
                                    const int found = corvane::tools::DemoHostLookup(name, addresses);
                                    return found == 0 ? 0 : corvane::SystemHostLookup(name, addresses);
                                },
                                probes});
}
