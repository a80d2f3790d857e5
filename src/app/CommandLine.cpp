#include "app/CommandLine.h"

#include <algorithm>
#include <cstring>

#include "app/StartupSequence.h"
#include "system/VersionInfo.h"

namespace corvane {
namespace {

const char* programName(ProgramKind kind) {
    // Both the usage line and the version line start with this name, so the demo's texts name the
    // demo program.
    return kind == ProgramKind::Demo ? "varnexcw-demo" : "varnexcw";
}

std::string exitStatusLine(int status, const char* meaning) {
    std::string number = std::to_string(status);
    // Pads the number to at least four columns and always leaves one space after it: status 0
    // gives "0   " and 1234 gives "1234 ", so short codes line up with their meanings.
    number.resize(std::max<size_t>(number.size() + 1, 4), ' ');
    return " " + number + meaning + "\n";
}

}  // namespace

std::string HelpText(ProgramKind kind) {
    const std::string name = programName(kind);
    std::string text = "Usage: " + name + " [OPTION]...\n";
    if (kind == ProgramKind::Demo) {
        text +=
            "Show the Varnex connection wizard at work on any desktop: it logs in at a substitute\n"
            "authentication center on 127.0.0.1 and dials a simulated VPN service. Its settings\n"
            "live in $XDG_DATA_HOME/varnexcw-demo (default ~/.local/share/varnexcw-demo).\n"
            "Demo users: demo/demo, busy/busy, expired/expired, old/old.\n";
    } else {
        text +=
            "Log in at the Varnex authentication center, dial the L2TP VPN through\n"
            "NetworkManager, add the chosen routes through the tunnel and keep it alive.\n"
            "Settings and saved credentials live in ~/.config/Corvane/varnexcw.cfg.\n";
    }
    text +=
        "\n"
        "      --check     run the start-up checks and load the configuration, then exit\n"
        "      --help      display this help and exit\n"
        "      --version   output version information and exit\n"
        "\n"
        "Qt's own options (such as -platform) are accepted too. Texts are in English, Korean\n"
        "or Chinese, after LANGUAGE, LC_ALL, LC_MESSAGES and LANG.\n"
        "\n"
        "Exit status:\n";
    text += exitStatusLine(0, "normal end");
    text += exitStatusLine(kStartupStoppedExitCode, "a start-up check stopped the program");
    text += exitStatusLine(kConfigLoadFailedExitCode, "the configuration could not be loaded");
    return text;
}

std::string VersionText(ProgramKind kind) {
    VersionInfo info;
    info.openBlock(ProgramVersionBlock());
    return std::string(programName(kind)) + " (" + info.productName() + ") " + info.productVersion() +
           "\n" + info.legalCopyright() + "\n";
}

std::optional<int> HandleInfoOptions(int argc, char** argv, ProgramKind kind, std::FILE* out) {
    for (int i = 1; i < argc; ++i) {
        // A "--" ends the scan, so a --help after it is left to the program. The first of the two
        // options found wins: "--version --help" prints only the version.
        if (std::strcmp(argv[i], "--") == 0) break;
        if (std::strcmp(argv[i], "--help") == 0) {
            std::fputs(HelpText(kind).c_str(), out);
            return 0;
        }
        if (std::strcmp(argv[i], "--version") == 0) {
            std::fputs(VersionText(kind).c_str(), out);
            return 0;
        }
    }
    return std::nullopt;
}

}  // namespace corvane
