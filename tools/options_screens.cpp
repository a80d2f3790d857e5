// Shows every page of the settings sheet and the host dialog over a sample configuration and
// writes a picture of each into a folder, in the language the string tables pick from the
// environment (LANGUAGE, LC_ALL, LC_MESSAGES, LANG). scripts/options-screenshots.sh runs it
// under Xvfb for the README pictures.
#include <QApplication>
#include <QDir>
#include <QPixmap>
#include <QTabWidget>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>

#include "base/Prompt.h"
#include "base/Strings.h"
#include "config/ConfigDocument.h"
#include "config/XmlPlatform.h"
#include "gui/Translations.h"
#include "options/COptSheet.h"
#include "options/CRouteItem.h"

namespace {

using namespace corvane;

// Nothing to ask while taking pictures.
class SilentPrompt final : public Prompt {
public:
    int ask(const std::string&, const std::string&, PromptButtons, PromptIcon) override { return IDOK; }
};

const char* const kSample =
    "<?xml version=\"1.0\" encoding=\"utf-8\" ?>\n"
    "<!DOCTYPE corvaneconfig SYSTEM \"corvaneconfig.dtd\">\n"
    "<corvaneconfig>\n"
    "  <credencials save=\"true\">\n"
    "    <credencial username=\"kim.minsu\" password=\"\" expires=\"2027-03-31\" last=\"true\"/>\n"
    "    <credencial username=\"lee.jiwoo\" password=\"\" expires=\"2026-12-24\" last=\"false\"/>\n"
    "  </credencials>\n"
    "  <connection policy=\"auto\"><lasthosts save=\"false\"/>"
    "<retry enabled=\"true\" retry-limit=\"3\" alternative=\"false\"/></connection>\n"
    "  <autorun enabled=\"true\" silent=\"true\"/>\n"
    "  <route use=\"true\">\n"
    "    <routeitem hostname=\"10.30.0.5\" netmask=\"255.255.255.0\" dest-addr=\"10.30.0.0\"/>\n"
    "    <routeitem hostname=\"192.0.2.10\" netmask=\"255.255.255.255\" dest-addr=\"192.0.2.10\"/>\n"
    "  </route>\n"
    "  <center host=\"203.0.113.9\" auth-proc=\"/client_auth.php\" clear-proc=\"/client_clearsession.php\" "
    "report-proc=\"/client_report.php\"/>\n"
    "</corvaneconfig>\n";

bool save(QWidget* window, const QString& path) {
    window->show();
    for (int i = 0; i < 5; ++i) QCoreApplication::processEvents();
    const bool saved = window->grab().save(path);
    std::fprintf(saved ? stdout : stderr, "%s %s\n", saved ? "wrote" : "could not write", qPrintable(path));
    return saved;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 3) {
        std::fprintf(stderr, "usage: %s <output folder> <file-name suffix, e.g. \"\" or \"-ko\">\n", argv[0]);
        return 2;
    }
    // A configuration home of its own, so no real settings or auto-start entry are touched.
    std::string home = (std::filesystem::temp_directory_path() / "corvane-screens-XXXXXX").string();
    if (!mkdtemp(home.data())) return 1;
    setenv("XDG_CONFIG_HOME", home.c_str(), 1);
    setenv("XDG_CONFIG_DIRS", (home + "/xdg").c_str(), 1);

    QApplication app(argc, argv);
    installQtTranslations();
    if (InitializeXmlPlatform("en_US")) return 1;
    int status = 0;
    {
        SilentPrompt prompt;
        ConfigDocument config(prompt);
        // The first load creates the folder with its grammar; then the sample replaces the file.
        config.Load();
        std::ofstream(home + "/Corvane/varnexcw.cfg") << kSample;
        if (!config.Load()) return 1;

        const QString folder = QString::fromLocal8Bit(argv[1]);
        const QString suffix = QString::fromLocal8Bit(argv[2]);
        QDir().mkpath(folder);
        const char* const names[] = {"connection", "autostart", "users", "routing", "authserver"};
        for (int page = 0; page < 5; ++page) {
            COptSheet sheet(config, prompt, COptSheet::kAllPages);
            sheet.tabs()->setCurrentIndex(page);
            if (!save(&sheet, QStringLiteral("%1/options-%2%3.png").arg(folder, names[page], suffix))) status = 1;
        }
        const RouteItem network("10.30.0.5", "255.255.255.0", nullptr);
        CRouteItem dialog(prompt, &network);
        if (!save(&dialog, QStringLiteral("%1/options-hostdialog%2.png").arg(folder, suffix))) status = 1;
    }
    TerminateXmlPlatform();
    std::filesystem::remove_all(home);
    return status;
}
