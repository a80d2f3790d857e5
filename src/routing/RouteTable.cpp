/*
 * Helpers over a RouteTable: the metric for routes on an interface, the interface that holds a
 * local address, and the local address behind the best default route.
 */
#include "routing/RouteTable.h"

namespace corvane {

uint32_t interfaceMetric(RouteTable& table, uint32_t ifIndex) {
    auto answer = table.queryInterfaceMetric(ifIndex);
    if (!answer) return 1;
    return answer->ok ? answer->metric : 65535;
}

uint32_t interfaceOfAddress(const std::vector<AddressRow>& addresses, uint32_t address) {
    for (const AddressRow& row : addresses)
        if (row.address == address) return row.ifIndex;
    return 0;
}

uint32_t defaultRouteAddress(const std::vector<RouteRow>& routes, const std::vector<AddressRow>& addresses) {
    const RouteRow* best = nullptr;
    for (const RouteRow& row : routes)
        if (row.dest == 0 && row.mask == 0 && (!best || row.metric1 < best->metric1)) best = &row;
    if (!best) return 0;
    for (const AddressRow& row : addresses)
        if (row.ifIndex == best->ifIndex) return row.address;
    return 0;
}

uint32_t defaultRouteAddress(RouteTable& table) {
    return defaultRouteAddress(table.forwardTable(), table.addressTable());
}

}  // namespace corvane
