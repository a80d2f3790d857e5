#include "app/ProgramMain.h"

#include <QApplication>
#include <QLabel>
#include <QStringList>

#include <cstdlib>
#include <cstring>

#include "app/DialerDevices.h"
#include "app/FileInstanceLock.h"
#include "app/LinuxNetworkInterfaces.h"
#include "app/PlatformSteps.h"
#include "gui/QtPrompt.h"
#include "app/StartupSequence.h"
#include "base/ConsolePrompt.h"
#include "base/Strings.h"
#include "config/ConfigDocument.h"
#include "config/Paths.h"

#ifdef CORVANE_HAVE_IPSEC_CHECK
#include "system/IpSecStartupCheck.h"
#include "system/LogindReboot.h"
#endif

namespace corvane {

void PrepareCheckWithoutDisplay(int argc, char** argv) {
    bool check = false;
    for (int i = 1; i < argc; ++i) check = check || std::strcmp(argv[i], "--check") == 0;
    auto given = [](const char* name) {
        const char* value = std::getenv(name);
        return value && *value;
    };
    if (check && !given("DISPLAY") && !given("WAYLAND_DISPLAY") && !given("QT_QPA_PLATFORM"))
        setenv("QT_QPA_PLATFORM", "offscreen", 1);
}

int RunProgram(ProgramOptions options) {
    const bool checkOnly = QApplication::arguments().contains(QStringLiteral("--check"));
    // Without a screen a box would wait for an answer that never comes.
    const QString platform = QApplication::platformName();
    const bool headless = platform == QStringLiteral("offscreen") || platform == QStringLiteral("minimal");

    QtPrompt boxes;
    ConsolePrompt console;
    Prompt& prompt = checkOnly && headless ? static_cast<Prompt&>(console) : boxes;
    XercesXmlLibrary xml;
    DialerDevices devices(options.remoteAccess);
    LinuxNetworkInterfaces network;
    FileInstanceLock lock;
    StartupEnvironment environment{{}, xml, devices, network, lock};
#ifdef CORVANE_HAVE_IPSEC_CHECK
    environment.ipSecCheck = [](Prompt& ask) {
        LinuxIpSecSwitch ipsec;
        LogindReboot reboot;
        return RunIpSecStartupCheck(ipsec, ask, reboot);
    };
#endif

    // Declared before the configuration so that the XML library outlives the document.
    StartupSequence startup(environment, prompt);
    if (!startup.run()) return kStartupStoppedExitCode;

    ConfigDocument config(prompt);
    if (!LoadConfigurationOrReport(config, prompt)) return kConfigLoadFailedExitCode;
    std::string extra = options.afterLoad ? options.afterLoad(config) : std::string();
    if (checkOnly) return 0;

    // Until the wizard takes its place: a small window saying what was loaded.
    QLabel window(QString::fromStdString(loadString(IDS_APP_TITLE) + "\n\n" +
                                         ConfigFilePath("varnexcw.cfg", false).value_or("") +
                                         "\n" + config.GetCenterHost() + extra));
    window.setWindowTitle(QString::fromStdString(loadString(IDS_APP_TITLE)));
    window.setMargin(24);
    window.show();
    return QApplication::exec();
}

}  // namespace corvane
