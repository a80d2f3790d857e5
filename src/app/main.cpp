// varnexcw: the connection wizard's program, dialing through NetworkManager. "--check" ends
// after the start-up checks and the configuration load; "--version" prints the version.
#include <QApplication>
#include <QStringList>

#include <cstdio>
#include <cstring>

#include "app/ProgramMain.h"
#include "dialer/nm/NmRemoteAccess.h"
#include "system/VersionInfo.h"

int main(int argc, char** argv) {
    for (int i = 1; i < argc; ++i)
        if (std::strcmp(argv[i], "--version") == 0) {
            std::printf("%s\n", corvane::VersionLine().c_str());
            return 0;
        }
    corvane::PrepareCheckWithoutDisplay(argc, argv);
    QApplication application(argc, argv);
    corvane::NmRemoteAccess remoteAccess;
    return corvane::RunProgram({remoteAccess, {}});
}
