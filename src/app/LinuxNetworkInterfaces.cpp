/*
 * Builds the network check's table from the running kernel. read takes the address counts from
 * getifaddrs, then walks each entry of the sysfs network folder. For each link it reads the type,
 * flags, carrier and operstate files and turns them into a row through InterfaceTypeFromLinkType
 * and OperStatusFrom. A failed getifaddrs leaves the statistics empty and an unreadable folder
 * leaves the rows empty, and NetworkCheckPasses treats either as failure.
 */
#include "app/LinuxNetworkInterfaces.h"

#include <dirent.h>
#include <ifaddrs.h>
#include <net/if.h>
#include <net/if_arp.h>
#include <netinet/in.h>

#include <cstdlib>
#include <fstream>
#include <memory>

namespace corvane {

namespace {
struct DirCloser {
    void operator()(DIR* dir) const { closedir(dir); }
};
}  // namespace

namespace {

constexpr unsigned kLinkTypeIp6Gre = 823;  // ARPHRD_IP6GRE, missing from the C library header

std::optional<std::string> ReadLine(const std::string& path) {
    std::ifstream in(path);
    std::string line;
    // Only the first line is used; a missing or empty file gives nothing.
    if (!in || !std::getline(in, line)) return std::nullopt;
    return line;
}

std::optional<unsigned long> ReadNumber(const std::string& path, int base) {
    std::optional<std::string> line = ReadLine(path);
    if (!line || line->empty()) return std::nullopt;
    char* end = nullptr;
    unsigned long value = std::strtoul(line->c_str(), &end, base);
    // No digits at the start means no number, and any text after the digits is ignored. In base 16
    // a flags text such as "0x1003" is read with its prefix.
    if (end == line->c_str()) return std::nullopt;
    return value;
}

std::optional<IpStatistics> ReadStatistics() {
    ifaddrs* list = nullptr;
    if (getifaddrs(&list) != 0) return std::nullopt;
    std::unique_ptr<ifaddrs, decltype(&freeifaddrs)> owner(list, &freeifaddrs);
    IpStatistics statistics;
    for (ifaddrs* entry = list; entry; entry = entry->ifa_next) {
        if (!entry->ifa_addr) continue;
        // Each link appears once as an AF_PACKET entry, so this counts links, while AF_INET
        // entries count IPv4 addresses. Entries without an address are skipped above.
        if (entry->ifa_addr->sa_family == AF_PACKET) ++statistics.interfaceCount;
        if (entry->ifa_addr->sa_family == AF_INET) ++statistics.addressCount;
    }
    return statistics;
}

}  // namespace

unsigned InterfaceTypeFromLinkType(unsigned linkType) {
    switch (linkType) {
    case ARPHRD_ETHER:
    case ARPHRD_EETHER:
        return kIfTypeEthernet;
    case ARPHRD_IEEE802:
    case ARPHRD_IEEE802_TR:
        return kIfTypeTokenRing;
    case ARPHRD_FDDI:
        return kIfTypeFddi;
    case ARPHRD_PPP:
        return kIfTypePpp;
    case ARPHRD_SLIP:
    case ARPHRD_CSLIP:
    case ARPHRD_SLIP6:
    case ARPHRD_CSLIP6:
        return kIfTypeSlip;
    case ARPHRD_LOOPBACK:
        return kIfTypeLoopback;
    case ARPHRD_IEEE80211:
    case ARPHRD_IEEE80211_PRISM:
    case ARPHRD_IEEE80211_RADIOTAP:
        return kIfTypeIeee80211;
    case ARPHRD_TUNNEL:
    case ARPHRD_TUNNEL6:
    case ARPHRD_SIT:
    case ARPHRD_IPGRE:
    case kLinkTypeIp6Gre:
        return kIfTypeTunnel;
    default:  // ARPHRD_NONE (tun, WireGuard) and everything else
        return kIfTypeOther;
    }
}

unsigned OperStatusFrom(std::string_view operState, bool running, unsigned interfaceType) {
    bool pointToPoint = interfaceType == kIfTypePpp || interfaceType == kIfTypeSlip;
    // Example: a ppp link with operstate "unknown" and carrier 1 is connected, and an Ethernet
    // link reporting "up" is operational.
    if (operState == "up" || (operState == "unknown" && running))
        return pointToPoint ? kIfOperConnected : kIfOperOperational;
    if (operState == "dormant") return kIfOperConnecting;
    if (operState == "notpresent" || operState == "testing") return kIfOperNonOperational;
    return kIfOperDisconnected;  // down, lowerlayerdown, unknown without carrier
}

NetworkTable LinuxNetworkInterfaces::read() {
    NetworkTable table;
    table.statistics = ReadStatistics();

    std::unique_ptr<DIR, DirCloser> folder(opendir(sysClassNet_.c_str()));
    // When the folder cannot be opened the rows stay unset rather than an empty list, so the check
    // fails. An empty folder gives an empty list.
    if (!folder) return table;
    std::vector<InterfaceRow> rows;
    while (dirent* entry = readdir(folder.get())) {
        std::string name = entry->d_name;
        if (name == "." || name == "..") continue;
        std::string base = sysClassNet_ + "/" + name + "/";
        std::optional<unsigned long> linkType = ReadNumber(base + "type", 10);
        std::optional<unsigned long> flags = ReadNumber(base + "flags", 16);
        if (!linkType || !flags) continue;  // not a link (e.g. bonding_masters)
        InterfaceRow row;
        row.type = InterfaceTypeFromLinkType(static_cast<unsigned>(*linkType));
        // The administrative status comes only from the IFF_UP bit of the flags.
        row.adminStatus = (*flags & IFF_UP) ? kIfAdminUp : kIfAdminDown;
        // The sysfs flags leave out IFF_RUNNING; the carrier file holds it (unreadable while down).
        bool running = ReadNumber(base + "carrier", 10).value_or(0) == 1;
        // A missing operstate file counts as "unknown", so the carrier alone decides.
        row.operStatus = OperStatusFrom(ReadLine(base + "operstate").value_or("unknown"), running, row.type);
        rows.push_back(row);
    }
    table.rows = std::move(rows);
    return table;
}

}  // namespace corvane
