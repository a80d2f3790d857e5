// varnexcw: the connection wizard's program, dialing through NetworkManager. "--check" ends
// after the start-up checks and the configuration load; "--help" and "--version" print.
#include <QApplication>
#include <QStringList>

#include <cstdio>
#include <cstring>

#include "app/CommandLine.h"
#include "app/ProgramMain.h"
#include "dialer/nm/NmRemoteAccess.h"
#include "system/VersionInfo.h"

int main(int argc, char** argv) {
    if (auto status = corvane::HandleInfoOptions(argc, argv, corvane::ProgramKind::Program)) return *status;
    corvane::PrepareCheckWithoutDisplay(argc, argv);
    QApplication application(argc, argv);
    corvane::NmRemoteAccess remoteAccess;
    return corvane::RunProgram({remoteAccess, {}, {}, {}});
}
