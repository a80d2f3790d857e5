// The system's IPv4 routing table as the route editor sees it: a snapshot of the forwarding
// rows and of the local addresses, and two ways of writing a route (create, change).
//
// A row keeps the shape of a classic forwarding-table row (destination, mask, policy, next
// hop, interface index, type, protocol, age, next-hop AS, five metrics; addresses in network
// byte order), so the editing rules do not depend on the platform. How the values map onto
// Linux rtnetlink is described in NetlinkRouteTable.h.
#pragma once

#include <cstdint>
#include <optional>
#include <vector>

namespace corvane {

// Route types and protocols written by the route editor.
inline constexpr uint32_t kRouteTypeDirect = 3;    // the destination is on the link itself
inline constexpr uint32_t kRouteTypeIndirect = 4;  // reached through a next hop
inline constexpr uint32_t kRouteProtoLocal = 2;    // made by the system for its own links
inline constexpr uint32_t kRouteProtoNetMgmt = 3;  // set by management (static route)
inline constexpr uint32_t kMetricUnused = 0xFFFFFFFF;

struct RouteRow {
    uint32_t dest = 0;     // network byte order
    uint32_t mask = 0;     // network byte order
    uint32_t policy = 0;
    uint32_t nextHop = 0;  // network byte order; 0 = none
    uint32_t ifIndex = 0;
    uint32_t type = 0;
    uint32_t proto = 0;
    uint32_t age = 0;
    uint32_t nextHopAS = 0;
    uint32_t metric1 = 0;
    uint32_t metric2 = kMetricUnused;
    uint32_t metric3 = kMetricUnused;
    uint32_t metric4 = kMetricUnused;
    uint32_t metric5 = kMetricUnused;
    bool operator==(const RouteRow&) const = default;
};

// One local IPv4 address and the interface that carries it.
struct AddressRow {
    uint32_t address = 0;  // network byte order
    uint32_t ifIndex = 0;
    bool operator==(const AddressRow&) const = default;
};

class RouteTable {
public:
    virtual ~RouteTable() = default;

    // The forwarding rows, sorted by destination, then mask, then metric (host order). An
    // empty list when the table cannot be read.
    virtual std::vector<RouteRow> forwardTable() = 0;
    // The local IPv4 addresses with their interfaces; empty when they cannot be read.
    virtual std::vector<AddressRow> addressTable() = 0;

    // Adds `row`; refuses when the same route exists. 0 on success, otherwise an errno
    // value, or -1 for a failure that has no system error number.
    virtual int create(const RouteRow& row) = 0;
    // Rewrites the route `existing` (a row of the snapshot) into `row`. Same results: 0 once
    // `row` is in place.
    virtual int change(const RouteRow& existing, const RouteRow& row) = 0;

    // The metric the system gives routes over `ifIndex`. std::nullopt when the platform
    // has no such query at all; otherwise whether the query succeeded and its value.
    struct MetricAnswer {
        bool ok = false;
        uint32_t metric = 0;
    };
    virtual std::optional<MetricAnswer> queryInterfaceMetric(uint32_t ifIndex) = 0;
};

// The metric for new and changed network routes over `ifIndex`: 1 when the platform has no
// interface metric, 65535 when the query fails, otherwise the interface's metric.
uint32_t interfaceMetric(RouteTable& table, uint32_t ifIndex);

// The interface index that carries `address` (network byte order); 0 when none does.
uint32_t interfaceOfAddress(const std::vector<AddressRow>& addresses, uint32_t address);

// The IPv4 address of the interface that carries the default route (the 0.0.0.0/0 row with
// the lowest first metric): that interface's first local address, or 0 when there is no
// default route or its interface has no IPv4 address.
uint32_t defaultRouteAddress(const std::vector<RouteRow>& routes, const std::vector<AddressRow>& addresses);
uint32_t defaultRouteAddress(RouteTable& table);

}  // namespace corvane
