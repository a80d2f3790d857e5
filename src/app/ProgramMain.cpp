#include "app/ProgramMain.h"

#include <QApplication>
#include <QStringList>

#include "app/CKestoDlg.h"
#include "app/DialerDevices.h"
#include "app/FileInstanceLock.h"
#include "app/LinuxNetworkInterfaces.h"
#include "app/PlatformSteps.h"
#include "app/QtTrayIcon.h"
#include "app/StartupSequence.h"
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

int RunProgram(ProgramOptions options) {
    const bool checkOnly = QApplication::arguments().contains(QStringLiteral("--check"));
    installQtTranslations();
    QApplication::setWindowIcon(QIcon(QStringLiteral(":/icons/varnexcw.svg")));
    // Closing the window only sends it to the tray; the program ends through Exit.
    QApplication::setQuitOnLastWindowClosed(false);

    QtPrompt prompt;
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

    if (checkOnly) {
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
    CKestoDlg window(std::move(services), tray);
    ConfigDocument& config = window.sheet().configuration();
    if (!window.configurationLoaded()) {
        ReportConfigurationError(config, prompt);
        return kConfigLoadFailedExitCode;
    }
    if (options.afterLoad) options.afterLoad(config);

    window.start();
    return QApplication::exec();
}

}  // namespace corvane
