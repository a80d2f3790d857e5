// The kernel's IPv4 routing table over rtnetlink (libnl route).
//
// How the forwarding-row values map onto Linux:
//  - table: only the main table (RT_TABLE_MAIN) is read and written; it is the one that
//    holds ordinary unicast routes. Routes for local and broadcast addresses live in the
//    kernel's "local" table and are not part of the snapshot.
//  - dest/mask: the route's prefix. A mask must be contiguous (Linux keeps only a prefix
//    length); a non-contiguous mask is refused with EINVAL without asking the kernel.
//  - nextHop: a gateway. A next hop of 0, or one that is a local address of the route's
//    interface, means the destination is reached directly over that interface (a device
//    route, which is what a point-to-point tunnel needs); the kernel would refuse its own
//    address as a gateway. Read back, a route without gateway shows as next hop its
//    preferred source or the first IPv4 address of its interface, so a route written
//    through the tunnel is recognised as "already in place" on the next run.
//  - ifIndex: the output interface (RTA_OIF); index 0 sends no interface and leaves the
//    refusal to the kernel.
//  - type: 4 (indirect) and 3 (direct) are both unicast routes; the kernel derives the
//    scope from the next hop (universe with a gateway, link without). Read back, unicast
//    routes are 4 with a gateway and 3 without; every other kernel type (blackhole,
//    unreachable, prohibit, …) reads as 2 (invalid).
//  - proto: 3 (set by management) is RTPROT_STATIC. Read back, RTPROT_KERNEL is 2 (local)
//    and every other origin 3.
//  - metric1: the route priority (RTA_PRIORITY). metric2..5, policy, age and next-hop AS
//    have no Linux meaning: they read as unused (0xFFFFFFFF) / 0 and are not written.
//  - create adds with NLM_F_CREATE|NLM_F_EXCL (EEXIST when the same route exists); change
//    writes the new row with NLM_F_CREATE|NLM_F_REPLACE and then removes the old route
//    when it was a different one (other prefix or priority), so a rewritten route does not
//    leave its former self behind. The result is the write's: once the new route is in
//    place the change has succeeded, even when the old route could not be removed.
//  - interface metric: Linux has no per-interface route metric, so the query reports
//    itself unavailable and new routes get metric 1.
// Errors are the kernel's errno values from the netlink acknowledgement.
#pragma once

#include "routing/RouteTable.h"

struct nl_sock;

namespace corvane {

class NetlinkRouteTable : public RouteTable {
public:
    NetlinkRouteTable();
    ~NetlinkRouteTable() override;
    NetlinkRouteTable(const NetlinkRouteTable&) = delete;
    NetlinkRouteTable& operator=(const NetlinkRouteTable&) = delete;

    std::vector<RouteRow> forwardTable() override;
    std::vector<AddressRow> addressTable() override;
    int create(const RouteRow& row) override;
    int change(const RouteRow& existing, const RouteRow& row) override;
    std::optional<MetricAnswer> queryInterfaceMetric(uint32_t ifIndex) override;

private:
    int write(const RouteRow& row, int flags);
    int remove(const RouteRow& row);

    nl_sock* socket_ = nullptr;
    int connectError_ = 0;  // errno of a failed connection, reported by every write
    int lastAckError_ = 0;  // errno of the last netlink acknowledgement
};

}  // namespace corvane
