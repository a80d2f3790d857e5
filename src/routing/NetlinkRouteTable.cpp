/*
 * Reads and writes the kernel's main IPv4 routing table through one libnl route socket opened in
 * the constructor. Reads dump the kernel's address or route cache into rows and free the cache on
 * return. Writes build a libnl route object from a row and send it, while an error callback stores
 * the errno of the kernel's acknowledgement in lastAckError_, which each request clears first.
 * When the socket could not be opened, reads return empty tables and writes return the stored
 * connection error.
 */
#include "routing/NetlinkRouteTable.h"

#include <arpa/inet.h>
#include <linux/rtnetlink.h>
#include <netlink/addr.h>
#include <netlink/cache.h>
#include <netlink/errno.h>
#include <netlink/netlink.h>
#include <netlink/route/addr.h>
#include <netlink/route/route.h>

#include <algorithm>
#include <bit>
#include <cerrno>
#include <cstring>
#include <map>
#include <memory>

namespace corvane {
namespace {

// Lets unique_ptr free libnl objects with their own release function; a null pointer is never
// passed on.
template <typename T, void (*Free)(T*)>
struct Deleter {
    void operator()(T* p) const { if (p) Free(p); }
};
using CachePtr = std::unique_ptr<nl_cache, Deleter<nl_cache, nl_cache_free>>;
using RoutePtr = std::unique_ptr<rtnl_route, Deleter<rtnl_route, rtnl_route_put>>;
using AddrPtr = std::unique_ptr<nl_addr, Deleter<nl_addr, nl_addr_put>>;

// libnl's own error numbers for the few failures that do not come from the kernel ack.
int errnoOfNlError(int nlError) {
    // Accepts a libnl code of either sign; unmapped codes give -1, which routeErrorText treats as
    // having no system text.
    switch (nlError < 0 ? -nlError : nlError) {
    case NLE_NOMEM: return ENOMEM;
    case NLE_PERM: return EPERM;
    case NLE_NOACCESS: return EACCES;
    case NLE_EXIST: return EEXIST;
    case NLE_OBJ_NOTFOUND: return ESRCH;
    case NLE_NODEV: return ENODEV;
    case NLE_INVAL: return EINVAL;
    case NLE_BAD_SOCK: return EBADF;
    default: return -1;  // no system error number
    }
}

// The kernel's acknowledgement carries a negative errno; it is stored positive (-EEXIST becomes
// EEXIST) in the int given at registration, and processing stops there.
int captureAckError(sockaddr_nl*, nlmsgerr* error, void* arg) {
    *static_cast<int*>(arg) = -error->error;
    return NL_STOP;
}

uint32_t addressOf(nl_addr* addr) {
    // 0 stands for a missing or non-IPv4 address; the bytes are copied unchanged, so the value
    // stays in network byte order.
    if (!addr || nl_addr_get_family(addr) != AF_INET || nl_addr_get_len(addr) != 4) return 0;
    uint32_t value = 0;
    std::memcpy(&value, nl_addr_get_binary_addr(addr), 4);
    return value;
}

uint32_t maskOfPrefix(unsigned prefix) {
    return htonl(prefix == 0 ? 0 : prefix >= 32 ? 0xFFFFFFFFu : ~((1u << (32 - prefix)) - 1));
}

// -1 when the mask is not a run of leading ones.
int prefixOfMask(uint32_t mask) {
    uint32_t host = ntohl(mask);
    uint32_t inverted = ~host;
    if ((inverted & (inverted + 1)) != 0) return -1;
    return std::popcount(host);
}

AddrPtr buildPrefix(uint32_t dest, int prefix) {
    AddrPtr addr(nl_addr_build(AF_INET, &dest, 4));
    if (addr) nl_addr_set_prefixlen(addr.get(), prefix);
    return addr;
}

}  // namespace

NetlinkRouteTable::NetlinkRouteTable() {
    socket_ = nl_socket_alloc();
    if (!socket_) {
        connectError_ = ENOMEM;
        return;
    }
    int rc = nl_connect(socket_, NETLINK_ROUTE);
    if (rc < 0) {
        connectError_ = errnoOfNlError(rc);
        nl_socket_free(socket_);
        socket_ = nullptr;
        return;
    }
    // From here every error acknowledgement on this socket writes into lastAckError_, a member
    // that lives as long as the socket.
    nl_socket_modify_err_cb(socket_, NL_CB_CUSTOM, captureAckError, &lastAckError_);
}

NetlinkRouteTable::~NetlinkRouteTable() {
    if (socket_) nl_socket_free(socket_);
}

std::vector<AddressRow> NetlinkRouteTable::addressTable() {
    std::vector<AddressRow> rows;
    nl_cache* raw = nullptr;
    if (!socket_ || rtnl_addr_alloc_cache(socket_, &raw) < 0) return rows;
    CachePtr cache(raw);
    for (nl_object* obj = nl_cache_get_first(raw); obj; obj = nl_cache_get_next(obj)) {
        auto* addr = reinterpret_cast<rtnl_addr*>(obj);
        // IPv4 only; a row whose local address is missing gets address 0.
        if (rtnl_addr_get_family(addr) != AF_INET) continue;
        rows.push_back({addressOf(rtnl_addr_get_local(addr)), static_cast<uint32_t>(rtnl_addr_get_ifindex(addr))});
    }
    return rows;
}

std::vector<RouteRow> NetlinkRouteTable::forwardTable() {
    std::vector<RouteRow> rows;
    nl_cache* raw = nullptr;
    if (!socket_ || rtnl_route_alloc_cache(socket_, AF_INET, 0, &raw) < 0) return rows;
    CachePtr cache(raw);

    // First local address of each interface, for routes without a gateway.
    std::map<uint32_t, uint32_t> interfaceAddress;
    // try_emplace keeps the first address seen for each interface and ignores later ones.
    for (const AddressRow& a : addressTable()) interfaceAddress.try_emplace(a.ifIndex, a.address);

    for (nl_object* obj = nl_cache_get_first(raw); obj; obj = nl_cache_get_next(obj)) {
        auto* route = reinterpret_cast<rtnl_route*>(obj);
        if (rtnl_route_get_table(route) != RT_TABLE_MAIN) continue;
        RouteRow row;
        nl_addr* dst = rtnl_route_get_dst(route);
        row.dest = addressOf(dst);
        // A route without a destination, such as the default route, reads as dest 0 and mask 0.
        row.mask = maskOfPrefix(dst ? nl_addr_get_prefixlen(dst) : 0);
        row.metric1 = rtnl_route_get_priority(route);
        row.proto = rtnl_route_get_protocol(route) == RTPROT_KERNEL ? kRouteProtoLocal : kRouteProtoNetMgmt;
        uint32_t gateway = 0;
        // Only the first next hop is looked at.
        if (rtnl_route_get_nnexthops(route) > 0) {
            rtnl_nexthop* nh = rtnl_route_nexthop_n(route, 0);
            row.ifIndex = static_cast<uint32_t>(rtnl_route_nh_get_ifindex(nh));
            gateway = addressOf(rtnl_route_nh_get_gateway(nh));
        }
        if (rtnl_route_get_type(route) != RTN_UNICAST) {
            row.type = 2;
        } else if (gateway) {
            row.type = kRouteTypeIndirect;
        } else {
            row.type = kRouteTypeDirect;
        }
        if (gateway) {
            row.nextHop = gateway;
        } else if (uint32_t source = addressOf(rtnl_route_get_pref_src(route))) {
            row.nextHop = source;
        } else if (auto it = interfaceAddress.find(row.ifIndex); it != interfaceAddress.end()) {
            row.nextHop = it->second;
        }
        rows.push_back(row);
    }
    // Sorts by destination, then mask, both compared in host order, then metric. findDestination
    // takes the first row for a destination, which is therefore the one with the shortest mask
    // and, among equal masks, the lowest metric.
    std::sort(rows.begin(), rows.end(), [](const RouteRow& a, const RouteRow& b) {
        if (a.dest != b.dest) return ntohl(a.dest) < ntohl(b.dest);
        if (a.mask != b.mask) return ntohl(a.mask) < ntohl(b.mask);
        return a.metric1 < b.metric1;
    });
    return rows;
}

int NetlinkRouteTable::write(const RouteRow& row, int flags) {
    if (!socket_) return connectError_;
    int prefix = prefixOfMask(row.mask);
    if (prefix < 0) return EINVAL;

    RoutePtr route(rtnl_route_alloc());
    AddrPtr dst = buildPrefix(row.dest, prefix);
    rtnl_nexthop* nh = rtnl_route_nh_alloc();
    // Until it is attached to the route, the next hop must be freed by hand; route and dst free
    // themselves.
    if (!route || !dst || !nh) {
        if (nh) rtnl_route_nh_free(nh);
        return ENOMEM;
    }
    rtnl_route_set_family(route.get(), AF_INET);
    rtnl_route_set_table(route.get(), RT_TABLE_MAIN);
    rtnl_route_set_type(route.get(), RTN_UNICAST);
    rtnl_route_set_protocol(route.get(), RTPROT_STATIC);
    rtnl_route_set_priority(route.get(), row.metric1);
    rtnl_route_set_dst(route.get(), dst.get());

    if (row.ifIndex) rtnl_route_nh_set_ifindex(nh, static_cast<int>(row.ifIndex));
    bool onLink = row.nextHop == 0;
    // Reads the address table again on each write to see whether the next hop is one of the
    // interface's own addresses.
    if (!onLink)
        for (const AddressRow& a : addressTable())
            if (a.address == row.nextHop && a.ifIndex == row.ifIndex) onLink = true;
    if (!onLink) {
        AddrPtr gateway(nl_addr_build(AF_INET, &row.nextHop, 4));
        if (!gateway) {
            rtnl_route_nh_free(nh);
            return ENOMEM;
        }
        rtnl_route_nh_set_gateway(nh, gateway.get());
    }
    rtnl_route_add_nexthop(route.get(), nh);  // the route owns it from here

    // Cleared first, so a stale errno from an earlier request is not taken for this one's.
    lastAckError_ = 0;
    int rc = rtnl_route_add(socket_, route.get(), flags);
    if (rc >= 0) return 0;
    // Returns the kernel's errno when an acknowledgement carried one, else libnl's code mapped
    // through errnoOfNlError.
    return lastAckError_ ? lastAckError_ : errnoOfNlError(rc);
}

int NetlinkRouteTable::remove(const RouteRow& row) {
    int prefix = prefixOfMask(row.mask);
    RoutePtr route(rtnl_route_alloc());
    // A mask that is not contiguous falls back to /32 here instead of failing.
    AddrPtr dst = buildPrefix(row.dest, prefix < 0 ? 32 : prefix);
    if (!route || !dst) return ENOMEM;
    rtnl_route_set_family(route.get(), AF_INET);
    rtnl_route_set_table(route.get(), RT_TABLE_MAIN);
    // Unspecified type, protocol and scope match whatever the existing route has.
    rtnl_route_set_type(route.get(), RTN_UNSPEC);
    rtnl_route_set_protocol(route.get(), RTPROT_UNSPEC);
    rtnl_route_set_scope(route.get(), RT_SCOPE_NOWHERE);
    rtnl_route_set_priority(route.get(), row.metric1);
    rtnl_route_set_dst(route.get(), dst.get());
    if (row.ifIndex) {
        rtnl_nexthop* nh = rtnl_route_nh_alloc();
        if (!nh) return ENOMEM;
        rtnl_route_nh_set_ifindex(nh, static_cast<int>(row.ifIndex));
        rtnl_route_add_nexthop(route.get(), nh);
    }
    lastAckError_ = 0;
    int rc = rtnl_route_delete(socket_, route.get(), 0);
    if (rc >= 0) return 0;
    return lastAckError_ ? lastAckError_ : errnoOfNlError(rc);
}

int NetlinkRouteTable::create(const RouteRow& row) { return write(row, NLM_F_EXCL); }

int NetlinkRouteTable::change(const RouteRow& existing, const RouteRow& row) {
    if (int error = write(row, NLM_F_REPLACE)) return error;
    bool sameRoute = existing.dest == row.dest && existing.mask == row.mask && existing.metric1 == row.metric1;
    // The new route is in place, which is what was asked for: a former route that cannot be
    // removed (or is already gone) stays as it is and does not turn that into a failure.
    if (!sameRoute) remove(existing);
    return 0;
}

std::optional<RouteTable::MetricAnswer> NetlinkRouteTable::queryInterfaceMetric(uint32_t) {
    return std::nullopt;
}

}  // namespace corvane
