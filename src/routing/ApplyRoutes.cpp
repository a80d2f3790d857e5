#include "routing/ApplyRoutes.h"

#include <arpa/inet.h>

#include <cerrno>
#include <cstring>

#include "base/MessageFormat.h"
#include "base/Prompt.h"
#include "base/Strings.h"
#include "base/SystemError.h"
#include "routing/RouteItem.h"
#include "routing/RouteTable.h"

namespace corvane {
namespace {

constexpr unsigned IDS_APP_TITLE = 2001;
constexpr unsigned IDS_ROUTE_CHANGE_FAILED = 11281;
constexpr unsigned IDS_ROUTE_INSERT_FAILED = 11282;
constexpr unsigned IDS_ROUTE_NEEDS_CAPABILITY = 15161;
constexpr size_t kMaxReportLength = 2048;

const RouteRow* findDestination(const std::vector<RouteRow>& snapshot, uint32_t dest) {
    for (const RouteRow& row : snapshot)
        if (row.dest == dest) return &row;
    return nullptr;
}

// A fresh row for a route that does not exist yet.
RouteRow newRow(uint32_t dest, uint32_t mask, uint32_t ifIndex, uint32_t metric) {
    RouteRow row;
    row.dest = dest;
    row.mask = mask;
    row.ifIndex = ifIndex;
    row.type = kRouteTypeIndirect;
    row.proto = kRouteProtoNetMgmt;
    row.age = 0xFFFFFFFF;
    row.metric1 = metric;
    return row;
}

// Cuts `text` to at most `limit` bytes without splitting a UTF-8 sequence.
std::string truncateUtf8(std::string text, size_t limit) {
    if (text.size() <= limit) return text;
    size_t end = limit;
    while (end > 0 && (static_cast<unsigned char>(text[end]) & 0xC0) == 0x80) --end;
    text.resize(end);
    return text;
}

enum class Outcome { Done, PassedOver, Shown };

// Shows a refused write when the system can say why; a refusal without text is passed over.
Outcome report(Prompt& prompt, unsigned textId, int error, const std::string& what, const std::string& mask) {
    std::string systemText = routeErrorText(error);
    if (systemText.empty()) return Outcome::PassedOver;
    std::string message = truncateUtf8(formatString(textId, {systemText, what, mask}), kMaxReportLength);
    // A bare "Operation not permitted" leaves the user guessing; say what is missing.
    if (std::string hint = routeCapabilityHint(error); !hint.empty()) message += "\n\n" + hint;
    prompt.ask(message, loadString(IDS_APP_TITLE), PromptButtons::Ok, PromptIcon::None);
    return Outcome::Shown;
}

}  // namespace

std::string routeCapabilityHint(int error) {
    return error == EPERM || error == EACCES ? loadString(IDS_ROUTE_NEEDS_CAPABILITY) : std::string();
}

std::string routeErrorText(int error) {
    if (error <= 0 || !strerrordesc_np(error)) return {};
    return systemErrorText(error);
}

namespace {

// The outcome of writing one route: 0 or the system's error, and the text that goes with it.
struct RouteWrite {
    int error = 0;
    unsigned textId = 0;
};

// Routes dest/mask through the tunnel: nothing when the snapshot already has that route, a
// change of the route found for the destination, else a creation. A changed network route
// takes the interface's metric; a changed host route becomes an indirect one.
RouteWrite writeRoute(RouteTable& table, const std::vector<RouteRow>& snapshot, uint32_t dest, uint32_t mask,
                      uint32_t ifIndex, uint32_t nextHop, bool network) {
    const RouteRow* found = findDestination(snapshot, dest);
    if (found && found->mask == mask && found->ifIndex == ifIndex && found->nextHop == nextHop) return {};
    if (found) {
        RouteRow row = *found;
        row.dest = dest;
        row.mask = mask;
        row.nextHop = nextHop;
        row.ifIndex = ifIndex;
        row.proto = kRouteProtoNetMgmt;
        row.policy = 0;
        if (network) {
            row.metric1 = interfaceMetric(table, ifIndex);
        } else {
            row.type = kRouteTypeIndirect;
        }
        return {table.change(*found, row), IDS_ROUTE_CHANGE_FAILED};
    }
    return {table.create(newRow(dest, mask, ifIndex, interfaceMetric(table, ifIndex))), IDS_ROUTE_INSERT_FAILED};
}

}  // namespace

bool RouteItem::applyRoute(RouteTable& table, Prompt& prompt, const std::vector<RouteRow>& snapshot,
                           uint32_t ifIndex, uint32_t nextHop) const {
    if (isNetwork()) {
        RouteWrite write = writeRoute(table, snapshot, inet_addr(destAddr_.c_str()), inet_addr(netMask_.c_str()),
                                      ifIndex, nextHop, true);
        return write.error == 0 ||
               report(prompt, write.textId, write.error, hostName_, netMask_) != Outcome::Shown;
    }
    for (uint32_t address : addresses_) {
        RouteWrite write = writeRoute(table, snapshot, address, 0xFFFFFFFF, ifIndex, nextHop, false);
        if (write.error != 0 &&
            report(prompt, write.textId, write.error, dottedAddress(address), netMask_) == Outcome::Shown)
            return false;
    }
    return true;
}

void applyRoutesThroughTunnel(RouteTable& table, Prompt& prompt, uint32_t clientTunnelAddress,
                              const std::vector<const RouteItem*>& items) {
    const std::vector<RouteRow> snapshot = table.forwardTable();
    const uint32_t ifIndex = interfaceOfAddress(table.addressTable(), clientTunnelAddress);
    // The snapshot is not refreshed between items: a second item with the same destination
    // asks for a creation again, and the table's answer is handled like any other.
    for (const RouteItem* item : items)
        if (item) item->applyRoute(table, prompt, snapshot, ifIndex, clientTunnelAddress);
}

void applyRoutesIfConnected(RouteTable& table, Prompt& prompt,
                            const std::function<uint32_t()>& clientTunnelAddress,
                            const std::vector<const RouteItem*>& items) {
    uint32_t client = 0;
    try {
        client = clientTunnelAddress();
    } catch (...) {
        return;
    }
    applyRoutesThroughTunnel(table, prompt, client, items);
}

}  // namespace corvane
