/*
 * Holds one route entry as lowercased host, mask and destination texts, and derives the address
 * list and destination from them. A host that inet_addr reads as a usable address needs no lookup;
 * any other text goes through lookupHost once, and the result is cached until setHostName resets
 * it. checkNetmask tests a mask against those addresses, and setNetmask stores the mask and
 * recomputes destAddr_; the constructor and setHostName both end by re-applying the mask. Refusals
 * go to lastError_, which makes later mask checks fail until setHostName clears it, and mask
 * explanations go to notice_.
 */
#include "routing/RouteItem.h"

#include <arpa/inet.h>
#include <netinet/in.h>

#include <algorithm>
#include <stdexcept>

#include "base/MessageFormat.h"
#include "base/Strings.h"
#include "routing/HostLookup.h"

namespace corvane {
namespace {

constexpr uint32_t kNone = 0xFFFFFFFF;  // what inet_addr answers for a text it cannot read

// Only ASCII bytes are lowered; bytes from 0x80 up pass unchanged, so UTF-8 sequences stay intact.
std::string lower(std::string_view text) {
    std::string s(text);
    std::transform(s.begin(), s.end(), s.begin(), [](unsigned char c) {
        return c < 0x80 ? char(std::tolower(c)) : char(c);
    });
    return s;
}

// inet_addr on purpose: it also reads the short and octal/hex forms, and refuses
// "255.255.255.255" because that is its error value.
uint32_t parseAddress(const std::string& text) { return ::inet_addr(text.c_str()); }

// The part of a mask text before the first "/" ("255.255.255.0/24 - C Class").
std::string maskPart(std::string_view mask) { return lower(mask.substr(0, mask.find('/'))); }

}  // namespace

std::string dottedAddress(uint32_t address) {
    char text[INET_ADDRSTRLEN] = {};
    in_addr in{};
    in.s_addr = address;
    ::inet_ntop(AF_INET, &in, text, sizeof text);
    return text;
}

RouteItem::RouteItem() = default;

RouteItem::RouteItem(const char* hostName, const char* netMask, const char* destAddr) {
    if (!hostName) throw std::invalid_argument("Parameter input must not be null.");
    hostName_ = lower(hostName);
    netMask_ = netMask ? lower(netMask) : std::string();
    if (netMask_.empty()) netMask_ = kSingleHostMask;
    destAddr_ = destAddr ? lower(destAddr) : std::string();
    if (destAddr_.empty()) destAddr_ = hostName_;

    if (hostName_.empty()) {
        lastError_ = loadString(IDS_ROUTE_NO_ADDRESS);
        return;
    }
    if (checkAddressFormat() || (lastError_.empty() && resolve())) {
        resolve();
        // A stored mask that no longer fits keeps the stored destination; notice says why.
        setNetmask(std::string(netMask_));
    }
}

RouteItem::RouteItem(const RouteItem& other) { copyStoredFrom(other); }

RouteItem& RouteItem::operator=(const RouteItem& other) {
    if (this != &other) copyStoredFrom(other);
    return *this;
}

void RouteItem::copyStoredFrom(const RouteItem& other) {
    hostName_ = other.hostName_;
    destAddr_ = other.destAddr_;
    netMask_ = other.netMask_;
    resolved_ = other.resolved_;
    addresses_ = other.addresses_;
    lastError_ = other.lastError_;
}

bool RouteItem::checkAddressFormat() {
    uint32_t address = parseAddress(hostName_);
    if (address == kNone) {
        bool digitsAndDots = std::all_of(hostName_.begin(), hostName_.end(),
                                         [](char c) { return (c >= '0' && c <= '9') || c == '.'; });
        if (digitsAndDots) lastError_ = loadString(IDS_ROUTE_BAD_FORMAT);
        return false;
    }
    uint32_t host = ntohl(address);
    bool unusable = host == 0 || host == INADDR_LOOPBACK || (host >> 29) == 7 || (host & 0xFF) == 0xFF;
    if (unusable) {
        lastError_ = loadString(IDS_ROUTE_UNUSABLE_ADDRESS);
        return false;
    }
    return true;
}

bool RouteItem::resolve() {
    if (resolved_) return true;
    if (checkAddressFormat()) {
        addresses_.assign(1, parseAddress(hostName_));
        resolved_ = true;
        return true;
    }
    LookupResult answer = lookupHost(hostName_);
    if (answer.status == LookupStatus::Found) {
        addresses_ = std::move(answer.addresses);
        resolved_ = true;
        return true;
    }
    // A failed lookup empties the list, so addressAt answers kNone; NotFound has its own text, and
    // any other status gets the DNS error.
    addresses_.clear();
    resolved_ = false;
    lastError_ = loadString(answer.status == LookupStatus::NotFound ? IDS_ROUTE_HOST_NOT_FOUND
                                                                    : IDS_ROUTE_DNS_ERROR);
    return false;
}

bool RouteItem::validate(bool ignoreError) {
    if (!ignoreError && !lastError_.empty()) return false;
    if (hostName_.empty()) {
        lastError_ = loadString(IDS_ROUTE_NO_ADDRESS);
        return false;
    }
    // A dotted address needs no lookup; a name passes only if no format error was set and it
    // resolves.
    if (checkAddressFormat()) return true;
    return lastError_.empty() ? resolve() : false;
}

uint32_t RouteItem::addressAt(size_t index) {
    if (!resolved_) resolve();
    return index < addresses_.size() ? addresses_[index] : kNone;
}

std::string RouteItem::addressTextAt(size_t index) { return dottedAddress(addressAt(index)); }

bool RouteItem::sameAs(const RouteItem& other) const {
    // Compares texts only, so two names that resolve to the same addresses still differ.
    return destAddr_ == other.destAddr_ && netMask_ == other.netMask_ && hostName_ == other.hostName_;
}

bool RouteItem::nameEquals(std::string_view name) const { return hostName_ == lower(name); }

bool RouteItem::checkNetmask(std::string_view maskText) {
    if (!lastError_.empty()) return false;
    if (hostName_.empty()) {
        lastError_ = loadString(IDS_ROUTE_NO_ADDRESS);
        return false;
    }
    if (!checkAddressFormat() && !(lastError_.empty() && resolve())) return false;

    uint32_t mask = parseAddress(maskPart(maskText));
    if (mask == kNone) return true;  // the single-host mask, or one that cannot be read

    uint32_t first = addressAt(0);
    uint32_t network = first & mask;
    if (addresses_.size() <= 1) {
        if (first == network) {
            notice_ = formatString(IDS_ROUTE_IS_NETWORK, {dottedAddress(network)});
            return false;
        }
        return true;
    }
    // Each address must share the first one's network and must not be a network address itself;
    // the first address that fails sets the notice.
    for (uint32_t address : addresses_) {
        if ((address & mask) != network) {
            notice_ = loadString(IDS_ROUTE_NOT_SAME_NETWORK);
            return false;
        }
        if (address == (address & mask)) {
            notice_ = formatString(IDS_ROUTE_SOME_ARE_NETWORK, {dottedAddress(address & mask)});
            return false;
        }
    }
    return true;
}

bool RouteItem::setNetmask(std::string_view maskText) {
    if (hostName_.empty()) {
        lastError_ = loadString(IDS_ROUTE_NO_HOST);
        return false;
    }
    std::string mask = maskPart(maskText);
    // A repeat of the stored, already applied mask skips the check; setHostName clears
    // maskApplied_ so that its re-application is checked again.
    if (mask == netMask_ && maskApplied_) return true;
    if (!checkNetmask(maskText)) return false;

    netMask_ = mask;
    if (isNetwork()) {
        destAddr_ = dottedAddress(addressAt(0) & parseAddress(netMask_));
    } else if (checkAddressFormat()) {
        destAddr_ = dottedAddress(addressAt(0));
    } else {
        destAddr_ = hostName_;
    }
    maskApplied_ = true;
    return true;
}

bool RouteItem::setHostName(std::string_view name) {
    lastError_.clear();
    notice_.clear();
    hostName_ = lower(name);
    resolved_ = false;
    maskApplied_ = false;
    addresses_.clear();

    if (hostName_.empty()) {
        lastError_ = loadString(IDS_ROUTE_NO_ADDRESS);
        return false;
    }
    if (!checkAddressFormat() && !(lastError_.empty() && resolve())) return false;

    if (!netMask_.empty()) {
        resolve();
        // The single-host mask always passes checkNetmask once the host is good, so the fallback
        // is not refused.
        if (checkNetmask(netMask_))
            setNetmask(std::string(netMask_));
        else
            setNetmask(kSingleHostMask);  // keeps the notice that explains the refusal
    } else {
        setNetmask(kSingleHostMask);
    }
    return true;
}

}  // namespace corvane
