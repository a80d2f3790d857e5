/*
 * Builds the report environment from the running system. The client address is read from the
 * default route each time it is asked for, and a caller's OS-version function replaces the
 * built-in one.
 */
#include "center/ErrorReporter.h"

#include "base/BuildSettings.h"
#include "routing/NetlinkRouteTable.h"
#include "system/OsInfo.h"

namespace corvane {

ReportEnvironment SystemReportEnvironment(std::function<std::string()> osVersion) {
    ReportEnvironment environment;
    environment.clientAddress = [] {
        NetlinkRouteTable table;
        return defaultRouteAddress(table);
    };
    environment.osVersion = osVersion ? std::move(osVersion)
                                      : [] { return WinVerText(OsName(), OsServicePack(), OsBuildNumber()); };
    environment.clientVersion = std::string(build::kProductVersion);
    return environment;
}

}  // namespace corvane
