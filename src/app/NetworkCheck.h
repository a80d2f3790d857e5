// Whether the computer has a usable connection to a network: a decision over an interface
// table with the classic interface-MIB type and status codes.
#pragma once

#include <optional>
#include <vector>

namespace corvane {

// Interface types.
inline constexpr unsigned kIfTypeOther = 1;
inline constexpr unsigned kIfTypeEthernet = 6;
inline constexpr unsigned kIfTypeTokenRing = 9;
inline constexpr unsigned kIfTypeFddi = 15;
inline constexpr unsigned kIfTypePpp = 23;
inline constexpr unsigned kIfTypeLoopback = 24;
inline constexpr unsigned kIfTypeSlip = 28;
inline constexpr unsigned kIfTypeIeee80211 = 71;
inline constexpr unsigned kIfTypeTunnel = 131;

// Administrative status.
inline constexpr unsigned kIfAdminUp = 1;
inline constexpr unsigned kIfAdminDown = 2;

// Operational status.
inline constexpr unsigned kIfOperNonOperational = 0;
inline constexpr unsigned kIfOperUnreachable = 1;
inline constexpr unsigned kIfOperDisconnected = 2;
inline constexpr unsigned kIfOperConnecting = 3;
inline constexpr unsigned kIfOperConnected = 4;
inline constexpr unsigned kIfOperOperational = 5;

struct IpStatistics {
    unsigned interfaceCount = 0;
    unsigned addressCount = 0;  // IPv4 addresses
};

struct InterfaceRow {
    unsigned type = kIfTypeOther;
    unsigned adminStatus = kIfAdminDown;
    unsigned operStatus = kIfOperNonOperational;
};

struct NetworkTable {
    std::optional<IpStatistics> statistics;        // nothing: the statistics could not be read
    std::optional<std::vector<InterfaceRow>> rows;  // nothing: the table could not be read
};

// True when the statistics show more than the loopback and at least one interface is up and
// in a working state for its type (LAN types operational, point-to-point links connected,
// "other" either).
bool NetworkCheckPasses(const NetworkTable& table);

}  // namespace corvane
