// How quiet and how large the connected program is while it waits in the tray. Starts two
// programs of its own on the offscreen platform and prints, in one run:
//  - wake-ups per second (context switches of all threads, from /proc/PID/task/*/status)
//    of the wizard after a login through the substitute center and a simulated dial, on the
//    notices page sent to the tray, idle; goal: at most 1 per second;
//  - the same for a bare Qt window, as the baseline;
//  - the resident memory of both, and their ratio.
// Runs in a private network namespace when it can (root), so the tunnel echo's packets go
// nowhere. Prints figures only; never fails.
#include <QApplication>
#include <QLineEdit>
#include <QComboBox>
#include <QPushButton>
#include <QTimer>
#include <QWidget>

#include <arpa/inet.h>
#include <sched.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <dirent.h>
#include <filesystem>
#include <fstream>
#include <map>
#include <string>
#include <thread>

#include "app/CKestoDlg.h"
#include "app/TrayIcon.h"
#include "config/XmlPlatform.h"
#include "dialer/SimulatedRemoteAccess.h"
#include "gui/Controls.h"
#include "gui/QtPrompt.h"
#include "routing/NetlinkRouteTable.h"
#include "tools/FakeCenter.h"
#include "wizard/CCorvaneNetWizardSheet.h"
#include "wizard/CCorvaneStartConnection.h"

using namespace corvane;

namespace {

constexpr int kMeasureSeconds = 12;  // longer than the tunnel echo's period of 10 s

// A tray that the desktop would show; the window hides into it.
class BenchTray final : public TrayIcon {
public:
    bool isAvailable() const override { return true; }
    void show(int, const QString&) override {}
    void change(int, const QString&) override {}
    void hide() override {}
    bool supportsMessages() const override { return false; }
    void showMessage(const QString&, const QString&) override {}
};

int runWizard(const std::string& centerHost) {
    int argc = 1;
    char name[] = "idle-bench-wizard";
    char* argv[] = {name, nullptr};
    QApplication application(argc, argv);
    if (InitializeXmlPlatform("en_US")) return 2;
    {
        QtPrompt prompt;
        SimulatedRemoteAccess remoteAccess;
        SimulatedDial dial;
        dial.clientAddress = "10.20.30.40";  // the address the center announces
        remoteAccess.setDefaultDial(dial);
        NetlinkRouteTable routeTable;
        WizardServices services(prompt, remoteAccess, routeTable);
        services.hostLookup = [](const std::string&, std::vector<uint32_t>& addresses) {
            addresses = {inet_addr("127.0.1.1")};
            return 0;
        };
        BenchTray tray;
        CKestoDlg window(std::move(services), tray);
        if (!window.configurationLoaded()) return 3;
        CCorvaneNetWizardSheet& sheet = window.sheet();
        sheet.configuration().SetCenterHost(centerHost);
        window.show();
        findControl<QComboBox>(&window, IDC_USERNAME)->setEditText(QStringLiteral("demo"));
        findControl<QLineEdit>(&window, IDC_PASSWORD)->setText(QStringLiteral("demo"));
        sheet.pressNext();

        // Once connected: OK sends the window to the tray; then nothing of ours ticks.
        QTimer poll;
        QObject::connect(&poll, &QTimer::timeout, [&] {
            if (sheet.activeIndex() != PAGE_NOTICES) return;
            poll.stop();
            sheet.pressNext();
            std::printf("ready\n");
            std::fflush(stdout);
        });
        poll.start(50);
        QApplication::exec();
    }
    TerminateXmlPlatform();
    return 0;
}

int runBareWindow() {
    int argc = 1;
    char name[] = "idle-bench-bare";
    char* argv[] = {name, nullptr};
    QApplication application(argc, argv);
    QWidget window;
    window.resize(400, 300);
    window.show();
    QTimer::singleShot(200, [] {
        std::printf("ready\n");
        std::fflush(stdout);
    });
    return QApplication::exec();
}

// Each thread's context switches so far, by thread id.
std::map<std::string, long> contextSwitches(pid_t pid) {
    std::map<std::string, long> threads;
    const std::string tasks = "/proc/" + std::to_string(pid) + "/task";
    std::error_code error;
    for (const auto& task : std::filesystem::directory_iterator(tasks, error)) {
        std::ifstream status(task.path() / "status");
        std::string line;
        long total = 0;
        while (std::getline(status, line))
            if (line.rfind("voluntary_ctxt_switches:", 0) == 0 || line.rfind("nonvoluntary_ctxt_switches:", 0) == 0)
                total += std::atol(line.substr(line.find(':') + 1).c_str());
        threads[task.path().filename().string()] = total;
    }
    return threads;
}

// The switches of `pid` during `seconds`, sampled often so that threads which end in the
// meantime still count with what they did until their last sample.
long switchesDuring(pid_t pid, int seconds) {
    std::map<std::string, long> first = contextSwitches(pid);
    std::map<std::string, long> last = first;
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(seconds);
    while (std::chrono::steady_clock::now() < end) {
        std::this_thread::sleep_for(std::chrono::milliseconds(250));
        for (const auto& [tid, count] : contextSwitches(pid)) last[tid] = count;
    }
    long total = 0;
    for (const auto& [tid, count] : last) {
        const auto before = first.find(tid);
        total += count - (before == first.end() ? 0 : before->second);
    }
    return total;
}

long residentKiB(pid_t pid) {
    std::ifstream status("/proc/" + std::to_string(pid) + "/status");
    std::string line;
    while (std::getline(status, line))
        if (line.rfind("VmRSS:", 0) == 0) return std::atol(line.substr(6).c_str());
    return 0;
}

struct Figures {
    double wakeupsPerSecond = 0;
    long rssKiB = 0;
    bool ok = false;
};

// Starts this program in `mode`, waits for its "ready", lets it settle and measures it.
Figures measure(const char* self, const std::vector<std::string>& arguments) {
    // Made before the fork: the child of a threaded process only calls what is safe there.
    std::vector<char*> argv{const_cast<char*>(self)};
    for (const std::string& a : arguments) argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    int out[2];
    if (pipe(out) != 0) return {};
    const pid_t pid = fork();
    if (pid == 0) {
        dup2(out[1], STDOUT_FILENO);
        close(out[0]);
        close(out[1]);
        execv("/proc/self/exe", argv.data());
        _exit(127);
    }
    close(out[1]);
    Figures figures;
    char buffer[64] = {};
    FILE* input = fdopen(out[0], "r");
    if (input && std::fgets(buffer, sizeof buffer, input) && std::string(buffer) == "ready\n") {
        std::this_thread::sleep_for(std::chrono::seconds(1));
        figures.wakeupsPerSecond = static_cast<double>(switchesDuring(pid, kMeasureSeconds)) / kMeasureSeconds;
        figures.rssKiB = residentKiB(pid);
        figures.ok = true;
    }
    kill(pid, SIGTERM);
    waitpid(pid, nullptr, 0);
    if (input) std::fclose(input);
    return figures;
}

// A private network namespace with loopback up, when this process may make one.
bool privateNetwork() {
    if (geteuid() != 0 || unshare(CLONE_NEWNET) != 0) return false;
    return std::system("ip link set lo up") == 0;
}

}  // namespace

int main(int argc, char** argv) {
    setenv("QT_QPA_PLATFORM", "offscreen", 0);
    if (argc == 3 && std::string(argv[1]) == "wizard") return runWizard(argv[2]);
    if (argc == 2 && std::string(argv[1]) == "bare") return runBareWindow();

    const bool isolated = privateNetwork();
    // A private configuration folder for the measured wizard.
    char folder[] = "/tmp/corvane-idle-bench-XXXXXX";
    if (!mkdtemp(folder)) return 0;
    setenv("XDG_CONFIG_HOME", folder, 1);
    setenv("XDG_CONFIG_DIRS", (std::string(folder) + "/xdg").c_str(), 1);

    tools::FakeCenter center;
    tools::AddDemoUsers(center);
    if (!center.start("127.0.0.1", 0)) {
        std::printf("idle bench: the substitute center did not start\n");
        return 0;
    }
    std::printf("idle bench: %d s per program, %s network\n", kMeasureSeconds,
                isolated ? "private" : "the host's");
    const Figures wizard = measure(argv[0], {"wizard", center.hostText()});
    const Figures bare = measure(argv[0], {"bare"});
    center.stop();
    std::filesystem::remove_all(folder);

    if (!wizard.ok || !bare.ok) {
        std::printf("idle bench: a program did not get ready (wizard %s, bare window %s)\n", wizard.ok ? "ok" : "failed",
                    bare.ok ? "ok" : "failed");
        return 0;
    }
    std::printf("wake-ups per second, connected wizard in the tray: %.2f (goal <= 1)\n", wizard.wakeupsPerSecond);
    std::printf("wake-ups per second, bare Qt window:                %.2f\n", bare.wakeupsPerSecond);
    std::printf("resident memory, connected wizard: %ld KiB\n", wizard.rssKiB);
    std::printf("resident memory, bare Qt window:   %ld KiB\n", bare.rssKiB);
    std::printf("resident memory ratio wizard / bare window: %.2f\n",
                bare.rssKiB ? static_cast<double>(wizard.rssKiB) / bare.rssKiB : 0.0);
    std::fflush(stdout);
    return 0;
}
