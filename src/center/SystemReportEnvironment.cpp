#include "center/ErrorReporter.h"

#include "base/BuildSettings.h"
#include "routing/NetlinkRouteTable.h"

namespace corvane {

ReportEnvironment SystemReportEnvironment(std::function<std::string()> osVersion) {
    ReportEnvironment environment;
    environment.clientAddress = [] {
        NetlinkRouteTable table;
        return defaultRouteAddress(table);
    };
    environment.osVersion = std::move(osVersion);
    environment.clientVersion = std::string(build::kProductVersion);
    return environment;
}

}  // namespace corvane
