/*
 * Runs either program from the QApplication onward. It picks how messages are shown and runs the
 * start-up sequence over this platform's steps. It then either loads the configuration for --check
 * and returns, or builds the main window with its tray icon and enters the event loop. Each early
 * return gives its own exit code.
 */
#include "app/ProgramMain.h"

#include <QApplication>
#include <QStringList>

#include <cstdlib>
#include <cstring>

#include "app/CKestoDlg.h"
#include "app/DialerDevices.h"
#include "app/FileInstanceLock.h"
#include "app/LinuxNetworkInterfaces.h"
#include "app/PlatformSteps.h"
#include "app/QtTrayIcon.h"
#include "app/StartupSequence.h"
#include "base/ConsolePrompt.h"
#include "base/Strings.h"
#include "config/ConfigDocument.h"
#include "gui/QtPrompt.h"
#include "gui/Translations.h"
#include "routing/NetlinkRouteTable.h"
#include "wizard/CCorvaneNetWizardSheet.h"

#ifdef CORVANE_HAVE_IPSEC_CHECK
#include "system/IpSecStartupCheck.h"
#include "system/LogindReboot.h"
#endif

namespace corvane {

void PrepareCheckWithoutDisplay(int argc, char** argv) {
    bool check = false;
    // Any "--check" counts, wherever it stands, and a variable set to an empty value counts as not
    // given.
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
    installQtTranslations();
    QApplication::setWindowIcon(QIcon(QStringLiteral(":/icons/varnexcw.svg")));
    // Closing the window only sends it to the tray; the program ends through Exit.
    QApplication::setQuitOnLastWindowClosed(false);
    // Without a screen a box would wait for an answer that never comes.
    const QString platform = QApplication::platformName();
    const bool headless = platform == QStringLiteral("offscreen") || platform == QStringLiteral("minimal");

    QtPrompt boxes;
    ConsolePrompt console;
    // Messages go to the console only for a headless --check; a normal start on a headless
    // platform still gets boxes.
    Prompt& prompt = checkOnly && headless ? static_cast<Prompt&>(console) : boxes;
    XercesXmlLibrary xml;
    DialerDevices devices(options.remoteAccess);
    LinuxNetworkInterfaces network;
    // The lock is held from acquire until this object goes out of scope when RunProgram returns,
    // so it lasts through the whole event loop.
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

    if (checkOnly) {
        // --check loads its own document and never makes the window or the tray icon.
        ConfigDocument config(prompt);
        if (!LoadConfigurationOrReport(config, prompt)) return kConfigLoadFailedExitCode;
        if (options.afterLoad) options.afterLoad(config);
        return 0;
    }

    NetlinkRouteTable routeTable;
    WizardServices services{prompt, options.remoteAccess, routeTable};
    if (options.hostLookup) services.hostLookup = options.hostLookup;
    services.httpOptions.connectTo = options.connectTo;
    QtTrayIcon tray;
    // Constructing the window loads the configuration through its sheet, so the result is checked
    // right after.
    CKestoDlg window(std::move(services), tray);
    ConfigDocument& config = window.sheet().configuration();
    if (!window.configurationLoaded()) {
        ReportConfigurationError(config, prompt);
        return kConfigLoadFailedExitCode;
    }
    // afterLoad runs in both paths, only after a successful load and before the window appears.
    if (options.afterLoad) options.afterLoad(config);

    window.start();
    return QApplication::exec();
}

}  // namespace corvane
