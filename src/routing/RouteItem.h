// One route through the tunnel: a host name or dotted address, its net mask and the
// destination that results from the two.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace corvane {

class Prompt;
class RouteTable;
struct RouteRow;

// Text ids of the refusals (lastError) and mask notices (notice).
inline constexpr unsigned IDS_ROUTE_NO_HOST = 11201;
inline constexpr unsigned IDS_ROUTE_NOT_SAME_NETWORK = 11202;
inline constexpr unsigned IDS_ROUTE_SOME_ARE_NETWORK = 11203;
inline constexpr unsigned IDS_ROUTE_IS_NETWORK = 11204;
inline constexpr unsigned IDS_ROUTE_NO_ADDRESS = 11205;
inline constexpr unsigned IDS_ROUTE_BAD_FORMAT = 11206;
inline constexpr unsigned IDS_ROUTE_UNUSABLE_ADDRESS = 11207;
inline constexpr unsigned IDS_ROUTE_HOST_NOT_FOUND = 11208;
inline constexpr unsigned IDS_ROUTE_DNS_ERROR = 11209;

inline constexpr std::string_view kSingleHostMask = "255.255.255.255";

// The net masks the host dialog offers; the part before "/" is the mask.
inline constexpr std::array<std::string_view, 10> NetmaskChoices = {
    "255.255.255.255/32 - Single Host", "255.255.255.0/24 - C Class",
    "255.255.255.128/25 - 128 Hosts",   "255.255.255.192/26 - 64 Hosts",
    "255.255.255.224/27 - 32 Hosts",    "255.255.255.240/28 - 16 Hosts",
    "255.255.255.248/29 - 8 Hosts",     "255.255.255.252/30 - 4 Hosts",
    "255.255.0.0/16 - B Class",         "255.0.0.0/8 - A Class",
};

class RouteItem {
public:
    // Everything empty except the single-host mask "255.255.255.255".
    RouteItem();

    // From stored values (the configuration's hostname, netmask and dest-addr). A null
    // host throws std::invalid_argument("Parameter input must not be null."); a null or
    // empty mask becomes "255.255.255.255", a null or empty destination the host name.
    // Resolves the host and re-applies the mask.
    RouteItem(const char* hostName, const char* netMask, const char* destAddr);

    // A copy takes host, destination, mask, lookup state, addresses and lastError; it
    // starts without notice and with the mask not yet applied. Assignment copies the same
    // and keeps the target's notice and mask state.
    RouteItem(const RouteItem& other);
    RouteItem& operator=(const RouteItem& other);

    const std::string& hostName() const { return hostName_; }
    const std::string& destAddr() const { return destAddr_; }
    const std::string& netMask() const { return netMask_; }
    const std::string& lastError() const { return lastError_; }
    const std::string& notice() const { return notice_; }
    bool isResolved() const { return resolved_; }

    // True when hostName is a usable dotted address. A text that does not parse is a host
    // name (false, no error) unless it is made of digits and dots only (11206); a parsed
    // address that cannot be a route target sets 11207.
    bool checkAddressFormat();
    // Fills the address list (once): the address itself, or the lookup of the name.
    bool resolve();
    // Whether the item may be kept; `ignoreError` looks past an earlier refusal.
    bool validate(bool ignoreError);

    size_t addressCount() const { return addresses_.size(); }
    // The address at `index` (looking up first); 0xFFFFFFFF when there is none.
    uint32_t addressAt(size_t index);
    std::string addressTextAt(size_t index);

    bool isNetwork() const { return netMask_ != kSingleHostMask; }
    bool sameAs(const RouteItem& other) const;
    bool nameEquals(std::string_view name) const;

    // Whether `mask` (a NetmaskChoices entry or a dotted mask) fits the addresses.
    bool checkNetmask(std::string_view mask);
    // Takes `mask` and recomputes the destination; false (nothing changed) when it does not fit.
    bool setNetmask(std::string_view mask);
    // Takes a new host, looks it up and re-applies the mask (the single-host mask when the
    // current one no longer fits, with the reason in notice).
    bool setHostName(std::string_view name);

    // Writes this item's routes into `table` through the tunnel interface `ifIndex`: one
    // route for a network, one per address for a host. `snapshot` is the table as read
    // before the first item. A refusal with a system text is shown through `prompt` and
    // gives false (a host's remaining addresses are skipped); one without text is passed over.
    bool applyRoute(RouteTable& table, Prompt& prompt, const std::vector<RouteRow>& snapshot,
                    uint32_t ifIndex, uint32_t nextHop) const;

private:
    void copyStoredFrom(const RouteItem& other);

    std::string hostName_;
    std::string destAddr_;
    std::string netMask_ = std::string(kSingleHostMask);
    bool resolved_ = false;
    bool maskApplied_ = false;
    std::vector<uint32_t> addresses_;  // network byte order
    std::string lastError_;
    std::string notice_;
};

// Dotted form of an address in network byte order.
std::string dottedAddress(uint32_t address);

}  // namespace corvane
